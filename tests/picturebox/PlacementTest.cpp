// Where a picture lands in a box's client area, for each display mode.
#include "picture/decode/Placement.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct PlacementCase {
    const char* name;
    DisplayMode mode;
    int width, height;              // picture
    int clientWidth, clientHeight;  // box's client area
    PlacedRect expected;
};

std::ostream& operator<<(std::ostream& out, const PlacementCase& c) { return out << c.name; }

class PlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, PlacesPicture) {
    const PlacementCase& c = GetParam();
    const PlacedRect r = placePicture(c.mode, c.width, c.height, c.clientWidth, c.clientHeight);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
}

constexpr auto Fit = DisplayMode::Fit;
constexpr auto Normal = DisplayMode::Normal;
constexpr auto Stretch = DisplayMode::Stretch;

INSTANTIATE_TEST_SUITE_P(
    Box70x54, PlacementTest,
    testing::Values(
        // Fit: natural size when it fits, centred with halves rounded down.
        PlacementCase{"FitSmallCentred", Fit, 40, 40, 70, 54, {15, 7, 40, 40}},
        PlacementCase{"FitIcon32", Fit, 32, 32, 70, 54, {19, 11, 32, 32}},
        PlacementCase{"FitIcon48", Fit, 48, 48, 70, 54, {11, 3, 48, 48}},
        PlacementCase{"FitOddSlackRoundsDown", Fit, 41, 41, 70, 54, {14, 6, 41, 41}},
        PlacementCase{"FitExactlyClient", Fit, 70, 54, 70, 54, {0, 0, 70, 54}},
        PlacementCase{"FitOnePixelPicture", Fit, 1, 1, 70, 54, {34, 26, 1, 1}},
        // Fit: scaled down by the smaller ratio, truncated, centred in the clipped extent.
        PlacementCase{"FitSquareLarge", Fit, 100, 100, 70, 54, {8, 0, 54, 54}},
        PlacementCase{"FitWideOnlyTooWide", Fit, 120, 30, 70, 54, {0, 18, 70, 17}},
        PlacementCase{"FitTallOnlyTooTall", Fit, 30, 80, 70, 54, {25, 0, 20, 54}},
        PlacementCase{"FitOnePixelTooWide", Fit, 71, 54, 70, 54, {0, 0, 70, 53}},
        // The odd leftover of the clipped width halves down too: x = (70 - 31) / 2 +
        // (31 - 20) / 2 = 19 + 5. (Across, 120 x 30 above: y = 12 + (30 - 17) / 2.)
        PlacementCase{"FitTallOddLeftoverRoundsDown", Fit, 31, 80, 70, 54, {24, 0, 20, 54}},
        // Exact scaled sizes with a fraction of .5 or more are truncated, not rounded:
        // 35 x 0.5 = 17.5, 75 x 0.25 = 18.75.
        PlacementCase{"FitHalfHeightTruncated", Fit, 140, 35, 70, 54, {0, 18, 70, 17}},
        PlacementCase{"FitThreeQuarterHeightTruncated", Fit, 280, 75, 70, 54, {0, 18, 70, 18}},
        PlacementCase{"FitHalfWidthTruncated", Fit, 35, 108, 70, 54, {26, 0, 17, 54}},
        PlacementCase{"FitHuge", Fit, 2000, 2000, 70, 54, {8, 0, 54, 54}},
        PlacementCase{"FitVeryWideStripKeepsZeroHeight", Fit, 1000, 1, 70, 54, {0, 26, 70, 0}},
        // Normal: natural size at the corner, even when larger than the client area.
        PlacementCase{"NormalSmall", Normal, 40, 40, 70, 54, {0, 0, 40, 40}},
        PlacementCase{"NormalLarge", Normal, 100, 100, 70, 54, {0, 0, 100, 100}},
        // Stretch: the whole client area whatever the picture's proportions.
        PlacementCase{"StretchSmall", Stretch, 40, 40, 70, 54, {0, 0, 70, 54}},
        PlacementCase{"StretchLarge", Stretch, 120, 30, 70, 54, {0, 0, 70, 54}},
        // Nothing to place.
        PlacementCase{"EmptyPicture", Fit, 0, 40, 70, 54, {0, 0, 0, 0}},
        PlacementCase{"NegativeSize", Stretch, -5, 40, 70, 54, {0, 0, 0, 0}},
        PlacementCase{"NoClientArea", Fit, 40, 40, 0, 0, {0, 0, 0, 0}}),
    [](const testing::TestParamInfo<PlacementCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(BoxSettingsTest, OutOfRangeValuesClampToNearestEnd) {
    EXPECT_EQ(clampBorderStyle(-1), BorderStyle::NoFrame);
    EXPECT_EQ(clampBorderStyle(3), BorderStyle::ThinSunken);
    EXPECT_EQ(clampBorderStyle(99), BorderStyle::SingleLine);
    EXPECT_EQ(clampDisplayMode(-7), DisplayMode::Normal);
    EXPECT_EQ(clampDisplayMode(1), DisplayMode::Stretch);
    EXPECT_EQ(clampDisplayMode(3), DisplayMode::Fit);
}

}  // namespace
