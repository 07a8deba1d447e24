#pragma once
// The program's texts are code page 936 bytes; the W functions of Windows take UTF-16.
// These convert at the edge, whatever code page the Windows they run on uses itself.
#include <optional>
#include <string>
#include <string_view>

std::wstring wideFromCp936(std::string_view bytes);

// Nothing when the text holds a character code page 936 has no bytes for.
std::optional<std::string> cp936FromWide(std::wstring_view text);
