/*
 * Turns link settings into an address and opens it, first through the shell's default handler,
 * then by starting the registered browser command with the address appended. The fallback checks
 * the registered command against the registry buffer and the built line against the command line
 * buffer, and gives up rather than cutting either one short.
 */
#include "ui/OpenLink.h"

LinkSettings makerPageLink() {
    return LinkSettings{
        .kind = LinkKind::WebPage, .emailAddress = {}, .webAddress = makerPageAddress};
}

std::string linkAddress(const LinkSettings& link) {
    if (link.kind == LinkKind::EMail)
        return link.emailAddress.empty() ? std::string() : "mailto:" + link.emailAddress;
    return link.webAddress;
}

std::optional<std::string> fallbackCommandLine(std::string_view registeredCommand,
                                               std::string_view address) {
    std::string_view kept = registeredCommand;
    // A quoted placeholder is looked for first so its opening quote is cut too: "b.exe" "%1" keeps
    // "b.exe" with its trailing space, then another space and the address follow. With no
    // placeholder the whole command is kept.
    if (const auto quoted = kept.find("\"%1\""); quoted != std::string_view::npos)
        kept = kept.substr(0, quoted);
    else if (const auto bare = kept.find("%1"); bare != std::string_view::npos)
        kept = kept.substr(0, bare);
    // The command, a space, the address and the end byte must fit the buffer.
    if (address.size() >= commandLineBufferBytes ||
        kept.size() + 1 + address.size() + 1 > commandLineBufferBytes)
        return std::nullopt;
    std::string commandLine(kept);
    commandLine += ' ';
    commandLine += address;
    return commandLine;
}

bool openLink(const LinkSettings& link, shell::Shell& shell, int showCommand) {
    const std::string address = linkAddress(link);
    if (address.empty())
        return false;
    if (shell.openAddress(address, showCommand))
        return true;
    const std::optional<std::string> registered = shell.registeredBrowserCommand();
    // A value that does not fit the registry buffer cannot be read.
    if (!registered || registered->size() + 1 > registeredCommandBufferBytes)
        return false;
    const std::optional<std::string> commandLine = fallbackCommandLine(*registered, address);
    return commandLine && shell.startCommandLine(*commandLine, showCommand);
}
