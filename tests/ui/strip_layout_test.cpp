// SPDX-License-Identifier: MIT
#include "ui/strip_layout.h"

#include <gtest/gtest.h>

namespace tarvolo {

namespace {

struct ZoomCase {
  const char* name;
  QSize client;
  int zoom;
};

// The design's client area is 755 x 291 pixels.
const ZoomCase kZoomCases[] = {
    {"the design", {755, 291}, 1},
    {"smaller than the design", {300, 200}, 1},
    {"no area at all", {0, 0}, 1},
    {"twice as wide only", {1510, 581}, 1},
    {"twice as tall only", {1509, 582}, 1},
    {"twice both ways", {1510, 582}, 2},
    {"a 1920 x 1080 screen less a menu bar", {1920, 1057}, 2},
    {"a 2560 x 1440 screen", {2560, 1417}, 3},
    {"a 3840 x 2160 screen", {3840, 2137}, 5},
    {"very wide and low", {7680, 800}, 2},
};

// The zoom is the smaller of width / 755 and height / 291, rounded down, and at least 1. For 1509
// x 582 the height allows 2, but 1509 / 755 is just below 2, so it stays 1. For 7680 x 800 the
// width allows 10 and the height 2.
TEST(StripLayoutTest, ZoomIsTheWholeDesignClientAreasThatFitBothWays) {
  for (const ZoomCase& c : kZoomCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stripZoom(c.client), c.zoom);
  }
}

TEST(StripLayoutTest, PlacesGrowFromTheDesignsPixels) {
  // The radar: 1500 x 1455 twips at 1440 down, 100 x 97 pixels at 96.
  EXPECT_EQ(zoomedPlace(0, 1440, 1500, 1455, 1), QRect(0, 96, 100, 97));
  EXPECT_EQ(zoomedPlace(0, 1440, 1500, 1455, 2), QRect(0, 192, 200, 194));
  // A pixel is 15 twips: 405 / 15 = 27, times 3 is 81.
  EXPECT_EQ(zoomedPlace(405, 3690, 675, 675, 3), QRect(81, 738, 135, 135));
}

}  // namespace

}  // namespace tarvolo
