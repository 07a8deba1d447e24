#pragma once
// Which picture service a lookup asks. The classic service is one plain HTTP GET to
// the face hosts; the current one is today's HTTPS avatar service. With both, the
// classic answer comes first and the current service is asked only when that answer
// holds no picture.
#include "lookup/PictureKind.h"

#include <optional>
#include <string>
#include <string_view>

enum class PictureService { Classic, Current, Both };

// "classic", "current" or "both"; nothing for any other text.
std::optional<PictureService> pictureServiceNamed(std::string_view name);

// The current service's address of the kind's picture for the typed number, at its
// largest size (640 pixels).
std::string currentServiceAddress(PictureKind kind, const std::string& text);

// The service of this process's lookups: both until start-up says otherwise.
void usePictureService(PictureService service);
PictureService pictureServiceInUse();
