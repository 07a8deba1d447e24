/*
 * Maps service names to PictureService values, builds the current service's addresses and holds
 * the service this process has chosen.
 */
#include "lookup/PictureService.h"

#include <atomic>

namespace {

// Atomic, so one thread may set the service while another reads it; the value is Both until it is
// set.
std::atomic<PictureService> processService{PictureService::Both};

}  // namespace

std::optional<PictureService> pictureServiceNamed(std::string_view name) {
    if (name == "classic")
        return PictureService::Classic;
    if (name == "current")
        return PictureService::Current;
    if (name == "both")
        return PictureService::Both;
    return std::nullopt;
}

std::string currentServiceAddress(PictureKind kind, const std::string& text) {
    if (kind == PictureKind::Avatar)
        return "https://q1.qlogo.cn/g?b=qq&nk=" + text + "&s=640";
    // A group icon's address carries the number twice.
    return "https://p.qlogo.cn/gh/" + text + "/" + text + "/640";
}

void usePictureService(PictureService service) { processService = service; }

PictureService pictureServiceInUse() { return processService; }
