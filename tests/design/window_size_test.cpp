// SPDX-License-Identifier: MIT
// Where a top-level window opens: the design's size where it fits, centred, else shrunk, and
// never off the screen's area.
#include "design/window_size.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvolo {

namespace {

struct PlaceRow {
  const char* name;
  QRect available;
  QSize design;
  QMargins frame;
  QSize minimum;
  QRect client;  // worked out by hand: (room - outer size) / 2 for a centred frame
};

void PrintTo(const PlaceRow& row, std::ostream* out) { *out << row.name; }

// A frame of 2 pixels, with a title bar of 20.
constexpr QMargins kFrame(2, 20, 2, 2);

const PlaceRow kPlaceRows[] = {
    // (1280 - 756) / 2 = 262, (1024 - 312) / 2 = 356.
    {"FitsUnframed", {0, 0, 1280, 1024}, {756, 312}, {}, {}, {262, 356, 756, 312}},
    // The frame is 760 x 334: (1280 - 760) / 2 = 260, (1024 - 334) / 2 = 345.
    {"FitsFramed", {0, 0, 1280, 1024}, {756, 312}, kFrame, {}, {262, 365, 756, 312}},
    // 1280 x 1026 at a scale of 3: too narrow, so the frame spans the width, 426 - 4 wide;
    // (342 - 334) / 2 = 4 from the top.
    {"ScaledThreeTimes", {0, 0, 426, 342}, {756, 312}, kFrame, {}, {2, 24, 422, 312}},
    {"ATinyScreen", {0, 0, 200, 100}, {756, 312}, kFrame, {}, {2, 20, 196, 78}},
    // A window that cannot be smaller than the screen keeps its title bar at the top.
    {"ALargerMinimum", {0, 0, 200, 100}, {756, 312}, kFrame, {150, 90}, {2, 20, 196, 90}},
    {"AMinimumThatFits", {0, 0, 1280, 1024}, {756, 312}, {}, {100, 50}, {262, 356, 756, 312}},
    // A second screen to the right, a panel of 30 pixels at its top: 1280 + (1920 - 756) / 2,
    // 30 + (1050 - 312) / 2.
    {"AnAreaOffTheOrigin", {1280, 30, 1920, 1050}, {756, 312}, {}, {}, {1862, 399, 756, 312}},
    {"ASmallAreaOffTheOrigin", {1280, 30, 200, 100}, {756, 312}, {}, {}, {1280, 30, 200, 100}},
    // (1280 - 760) / 2 = 260 for the frame.
    {"TooTallOnly", {0, 0, 1280, 200}, {756, 312}, kFrame, {}, {262, 20, 756, 178}},
};

class OpeningPlaceTest : public ::testing::TestWithParam<PlaceRow> {};

TEST_P(OpeningPlaceTest, IsTheDesignCentredWhereItFitsAndWithinTheAreaAlways) {
  const PlaceRow& row = GetParam();
  const QRect client = openingPlace(row.available, row.design, row.frame, row.minimum);
  EXPECT_EQ(client, row.client);
  const QRect outer = client.marginsAdded(row.frame);
  EXPECT_TRUE(row.available.contains(outer.topLeft())) << "the title bar is off the area";
  const QSize least = row.minimum.grownBy(row.frame);
  if (least.width() <= row.available.width() && least.height() <= row.available.height()) {
    EXPECT_TRUE(row.available.contains(outer)) << "the frame reaches off the area";
  }
}

INSTANTIATE_TEST_SUITE_P(, OpeningPlaceTest, ::testing::ValuesIn(kPlaceRows),
                         [](const ::testing::TestParamInfo<PlaceRow>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace

}  // namespace tarvolo
