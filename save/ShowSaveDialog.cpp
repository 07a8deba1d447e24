/*
 * Turns SaveDialogSettings into the SaveFileRequest the platform dialog takes, and copies the
 * chosen path back. buildSaveFileRequest maps the five flags to option bits, the bar-separated
 * filter to a NUL-separated type list, and the name into a fixed buffer. showSaveDialog hands that
 * request to the dialog function and, only when it returns true, reads the buffer up to its first
 * NUL into fileName. Code page 936 text is walked by character, so a bar byte that is the second
 * byte of a double-byte character is kept.
 */
#include "save/ShowSaveDialog.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// In code page 936, a byte from 0x81 to 0xFE opens a two-byte character.
bool isLeadByte(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x81 && value <= 0xFE;
}

// Where each character of a code page 936 text starts.
std::vector<std::size_t> characterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    // A lead byte in the last position counts as a one-byte character. For "a\xB1|" the starts are
    // {0, 1}: the '|' at 2 is a trail byte, not a start.
    for (std::size_t at = 0; at < text.size();
         at += isLeadByte(text[at]) && at + 1 < text.size() ? 2 : 1)
        starts.push_back(at);
    return starts;
}

bool isSpace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' ||
           byte == '\f';
}

bool isBarAt(const std::string& text, std::size_t at) {
    return text[at] == '|';
}

// Both final bytes must be character starts. For "a\xB1||" the starts are {0, 1, 3}, and starts[1]
// is not 2, so this gives false and "||" is appended.
bool endsInTwoBars(const std::string& text, const std::vector<std::size_t>& starts) {
    const std::size_t count = starts.size();
    return count >= 2 && starts[count - 1] == text.size() - 1 &&
           starts[count - 2] == text.size() - 2 && isBarAt(text, text.size() - 1) &&
           isBarAt(text, text.size() - 2);
}

// Hide-read-only, explorer, sizing and hook are set whatever the settings say.
std::uint32_t optionsOf(const SaveDialogSettings& settings) {
    std::uint32_t options = ofnHideReadOnly;
    if (settings.createPrompt)
        options |= ofnCreatePrompt;
    if (settings.fileMustExist)
        options |= ofnFileMustExist;
    if (settings.overwritePrompt)
        options |= ofnOverwritePrompt;
    if (settings.pathMustExist)
        options |= ofnPathMustExist;
    if (settings.noChangeDirectory)
        options |= ofnNoChangeDir;
    return options | ofnExplorer | ofnEnableSizing | ofnEnableHook;
}

std::optional<std::string> textOrNull(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<std::string> buildTypeList(const std::string& filter) {
    std::string list = filter;
    while (!list.empty() && isSpace(list.back()))
        list.pop_back();
    if (list.empty())
        return std::nullopt;
    if (!endsInTwoBars(list, characterStarts(list)))
        list += "||";
    // The starts are computed again because the appended bars changed the text.
    for (const std::size_t at : characterStarts(list)) {
        if (isBarAt(list, at))
            list[at] = '\0';
    }
    list.push_back('\0');
    return list;
}

SaveFileRequest buildSaveFileRequest(const SaveDialogSettings& settings) {
    SaveFileRequest request;
    request.structSize = saveFileRequestSize;
    request.flags = optionsOf(settings);
    request.filter = buildTypeList(settings.filter);
    // The index is clamped at 0 and made one-based: 0 gives 1, -3 gives 1, 2 gives 3. With no type
    // list it is 0.
    request.filterIndex =
        request.filter ? static_cast<std::uint32_t>(std::max(settings.filterIndex, 0)) + 1 : 0;
    // At most 259 bytes are copied, so the zero-filled array still ends in a NUL.
    const std::size_t kept = std::min(settings.fileName.size(), fileBufferSize - 1);
    std::memcpy(request.file.data(), settings.fileName.data(), kept);
    request.maxFile = fileBufferSize;
    request.maxFileTitle = fileTitleBufferSize;
    // An empty text becomes absent, as the Windows request holds a null pointer for it.
    request.defaultExtension = textOrNull(settings.defaultExtension);
    request.title = textOrNull(settings.title);
    request.initialDir = textOrNull(settings.initialDirectory);
    return request;
}

bool showSaveDialog(SaveDialogSettings& settings, const SaveFileDialog& dialog) {
    SaveFileRequest request = buildSaveFileRequest(settings);
    if (!dialog(request))
        return false;
    // If the dialog fills every byte, find returns end and all 260 bytes are read.
    const auto end = std::find(request.file.begin(), request.file.end(), '\0');
    settings.fileName.assign(request.file.begin(), end);
    return true;
}
