// The clock line's date and time: every worked example, the dropped zero fields and the
// numbers without leading zeros.
#include "ui/FormatDateTime.h"
#include "Cp936Text.h"

#include <gtest/gtest.h>

namespace {
struct Example {
    DateTime time;
    const char* line; // UTF-8, as the label shows it
};

void PrintTo(const Example& example, std::ostream* out) {
    *out << example.line;
}

const std::string prefix = cp936("现在时间：");

class ClockLine : public testing::TestWithParam<Example> {};

TEST_P(ClockLine, IsThePrefixAndTheFormattedTime) {
    const Example& example = GetParam();
    EXPECT_EQ(prefix + formatDateTime(example.time), cp936(example.line));
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ClockLine,
    testing::Values(Example{{2010, 2, 25, 8, 19, 19}, "现在时间：2010年2月25日8时19分19秒"},
                    Example{{2010, 2, 25, 8, 19, 0}, "现在时间：2010年2月25日8时19分"},
                    Example{{2010, 2, 25, 8, 0, 0}, "现在时间：2010年2月25日8时"},
                    Example{{2010, 2, 25, 8, 0, 7}, "现在时间：2010年2月25日8时0分7秒"},
                    Example{{2010, 2, 25, 0, 0, 0}, "现在时间：2010年2月25日"},
                    Example{{2010, 2, 25, 0, 0, 5}, "现在时间：2010年2月25日0时0分5秒"},
                    Example{{2010, 2, 25, 0, 5, 0}, "现在时间：2010年2月25日0时5分"},
                    Example{{2010, 12, 31, 23, 59, 59}, "现在时间：2010年12月31日23时59分59秒"}));

INSTANTIATE_TEST_SUITE_P(EdgeCases, ClockLine,
                         testing::Values(
                             // One second after midnight the time is back, zeros written out.
                             Example{{2010, 2, 25, 0, 0, 1}, "现在时间：2010年2月25日0时0分1秒"},
                             // No leading zeros anywhere, no fixed widths.
                             Example{{2010, 2, 5, 9, 3, 7}, "现在时间：2010年2月5日9时3分7秒"},
                             Example{{2038, 1, 1, 1, 1, 1}, "现在时间：2038年1月1日1时1分1秒"},
                             // Hours run to 23, with no morning or afternoon mark.
                             Example{{2010, 2, 25, 23, 0, 0}, "现在时间：2010年2月25日23时"},
                             Example{{2010, 2, 25, 12, 30, 0}, "现在时间：2010年2月25日12时30分"},
                             // A zero hour is written when minutes or seconds follow.
                             Example{{1999, 10, 10, 0, 10, 0}, "现在时间：1999年10月10日0时10分"}));

TEST(FormatDateTime, HoldsOnlyTheDateAndTimeBytes) {
    // Midnight: the date part alone, 2010 年 2 月 25 日.
    EXPECT_EQ(formatDateTime({2010, 2, 25, 0, 0, 0}), std::string("2010\xC4\xEA"
                                                                  "2\xD4\xC2"
                                                                  "25\xC8\xD5"));
}
} // namespace
