#pragma once
// openLink: opens a link's address with the user's default handler; when the shell
// cannot open it, with the browser registered for web pages. Plain C++, no Qt.
#include "platform/Shell.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class LinkKind { EMail = 0, WebPage = 1 };

struct LinkSettings {
    LinkKind kind = LinkKind::WebPage;
    std::string emailAddress;
    std::string webAddress;
};

// The maker's page, the target of the window's link.
inline constexpr char makerPageAddress[] = "https://orvinta.example/";
LinkSettings makerPageLink();

// The registered browser command is read into a buffer of this many bytes (its end
// included); the fallback command line is built in one of this many.
inline constexpr std::size_t registeredCommandBufferBytes = 260;
inline constexpr std::size_t commandLineBufferBytes = 520;

// The address the link opens: the web address, or "mailto:" and the e-mail address.
// Empty when the address it is made from is empty.
std::string linkAddress(const LinkSettings& link);

// The fallback command line: the registered command cut before its "%1" placeholder
// (before the quote of a quoted "%1"), one space and the address. Nothing when the
// command line and its end would not fit the command line buffer.
std::optional<std::string> fallbackCommandLine(std::string_view registeredCommand,
                                               std::string_view address);

// Opens the link's address; true when a program was started for it.
bool openLink(const LinkSettings& link, shell::Shell& shell, int showCommand);
