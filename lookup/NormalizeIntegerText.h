#pragma once
// The text a number box holds once it loses the focus: the leading integer of the
// text, clamped to 32 bits and written in plain decimal; zero and no number give "".
#include <string>
#include <string_view>

std::string normalizeIntegerText(std::string_view text);
