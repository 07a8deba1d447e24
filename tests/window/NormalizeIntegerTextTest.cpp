#include "lookup/NormalizeIntegerText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {
struct Case {
    std::string text;
    std::string normalised;
};

// Test names show the text typed (its bytes escaped by the printer).
void PrintTo(const Case& c, std::ostream* out) { *out << testing::PrintToString(c.text); }

class NormalizeIntegerTextTest : public testing::TestWithParam<Case> {};

TEST_P(NormalizeIntegerTextTest, GivesTheTextABoxHoldsAfterLosingTheFocus) {
    EXPECT_EQ(normalizeIntegerText(GetParam().text), GetParam().normalised)
        << "text: \"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Examples, NormalizeIntegerTextTest,
    testing::Values(
        // Plain numbers and signs.
        Case{"123", "123"}, Case{"-5", "-5"}, Case{"+5", "5"}, Case{"007", "7"},
        Case{"-007", "-7"},
        // No number, or zero: the empty text.
        Case{"", ""}, Case{"0", ""}, Case{"-0", ""}, Case{"000", ""}, Case{"--5", ""},
        Case{"-", ""}, Case{"+", ""}, Case{"abc", ""}, Case{"+-5", ""}, Case{"\xC8\xBA", ""},
        // Leading white space is skipped; the number ends at the first non-digit.
        Case{" 42abc", "42"}, Case{"\t\n\v\f\r 9", "9"}, Case{"1-2", "1"}, Case{"12 3", "12"},
        Case{" - 5", ""}, Case{"5\xC8\xBA", "5"},
        // Clamped to 32 bits.
        Case{"2147483647", "2147483647"}, Case{"2147483648", "2147483647"},
        Case{"3000000000", "2147483647"}, Case{"99999999999", "2147483647"},
        Case{"-2147483648", "-2147483648"}, Case{"-2147483649", "-2147483648"},
        // Accumulated in 64 bits, wrapping: 2^64 - 1 is -1; 2^63 is the lowest value;
        // 20 nines wrap to a large positive value.
        Case{"18446744073709551615", "-1"}, Case{"18446744073709551616", ""},
        Case{"9223372036854775808", "-2147483648"}, Case{"-9223372036854775808", "-2147483648"},
        Case{"99999999999999999999", "2147483647"}, Case{"-18446744073709551615", "1"}));
}  // namespace
