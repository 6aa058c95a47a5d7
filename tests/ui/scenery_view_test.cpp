// SPDX-License-Identifier: MIT
// What the airfield looks like through the canvas: the real main window after start-up,
// its camera's view grabbed off screen and sampled at pixels where known scene points
// appear.
//
// Pixel positions come from the canvas's documented field of view, computed here on its
// own: at unit distance ahead of the eye the view reaches 0.5 to each side along its
// larger side and proportionally less along the other, x to the right and y up. Expected
// colours come from the face colours of the airfield and the canvas's general lighting
// (ambient share plus the fixed light's share along the face's normal); the scene's own
// point light lies out of its range from the whole airfield and adds nothing.

#include "ui/frm_main.h"

#include "scene/scene.h"
#include "scene/view_math.h"
#include "tests/support/window_options.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace tarvolo {

namespace {

/// Largest difference per colour channel (0 to 255) between a sampled pixel and the exact
/// shaded colour: the conversion of the shaded value to 8 bits rounds to either
/// neighbour (0.5 grey is 127.5), and single-precision shading may fall a hair either side.
constexpr double kColorTolerance = 1.0;

/// Where the camera stands: a position in scene coordinates and a pitch about its own x
/// axis, radians (positive lowers the nose: +z turns toward -y).
struct CameraPose {
  glm::vec3 position;
  float pitchRad = 0;
};

/// Where start-up puts the camera: over the runway's centre line, 15 units inside its near
/// end, at ground level, looking along +z.
constexpr CameraPose kStartPose{{-17.5f, -59.5f, -80.0f}, 0.0f};

/// A pixel of the grabbed image: column from the left, row from the top.
struct Pixel {
  int column;
  int row;
};

/// The pixel in which `scenePoint` appears for a camera at `pose`, in an image of `size`
/// device pixels.
Pixel pixelOf(const CameraPose& pose, glm::vec3 scenePoint, QSize size) {
  const float c = std::cos(pose.pitchRad);
  const float s = std::sin(pose.pitchRad);
  const glm::vec3 right{1, 0, 0};
  const glm::vec3 up{0, c, s};
  const glm::vec3 forward{0, -s, c};
  const glm::vec3 d = scenePoint - pose.position;
  const double w = size.width();
  const double h = size.height();
  const double halfX = w >= h ? 0.5 : 0.5 * w / h;
  const double halfY = w >= h ? 0.5 * h / w : 0.5;
  const double depth = glm::dot(d, forward);
  const double acrossX = glm::dot(d, right) / (depth * halfX);  // -1 left edge, +1 right
  const double acrossY = glm::dot(d, up) / (depth * halfY);     // -1 bottom, +1 top
  return {static_cast<int>(std::floor((acrossX + 1) / 2 * w)),
          static_cast<int>(std::floor((1 - acrossY) / 2 * h))};
}

/// A colour with components 0 to 255, not rounded.
struct Rgb {
  double r, g, b;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

/// Directions of a box's faces, in the face order of the canvas: front, back, left,
/// right, top, bottom.
enum class Side { Front, Back, Left, Right, Top, Bottom };

glm::vec3 normalOf(Side side) {
  static constexpr std::array<glm::vec3, 6> kNormals{
      {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}};
  return kNormals[static_cast<std::size_t>(side)];
}

/// How a face of colour (r, g, b) looks when it faces `side`: the ambient share of its
/// colour plus the fixed light's share, scaled so that a face turned straight up shows
/// exactly its own colour.
Rgb shaded(Side side, float r, float g, float b) {
  const glm::vec3 towardSun = glm::normalize(scene::lighting::kTowardSun);
  const double ambient = scene::lighting::kAmbient;
  const double sun = (1.0 - ambient) / towardSun.y;
  const double light =
      ambient + sun * std::max(0.0, static_cast<double>(glm::dot(normalOf(side), towardSun)));
  auto channel = [&](float v) { return std::min(1.0, v * light) * 255.0; };
  return {channel(r), channel(g), channel(b)};
}

// The airfield's colours as they appear on its faces.
const Rgb kSky{0, 255, 255};
const Rgb kGroundTop = shaded(Side::Top, 0.5f, 0.9f, 0.5f);
const Rgb kGreyTop = shaded(Side::Top, 0.5f, 0.5f, 0.5f);  // runway, paved strips
const Rgb kBaseTop = shaded(Side::Top, 0.25f, 0.25f, 0.25f);
const Rgb kWhiteTop = shaded(Side::Top, 1, 1, 1);  // stripes, slab, block, marker tops
const Rgb kWhiteFront = shaded(Side::Front, 1, 1, 1);
const Rgb kWhiteLeft = shaded(Side::Left, 1, 1, 1);
const Rgb kYellowFront = shaded(Side::Front, 1, 1, 0);

/// The median of each channel over the 3 x 3 pixels around `p`: one pixel on a
/// multisampled edge cannot move it.
Rgb medianAround(const QImage& image, Pixel p) {
  std::array<std::vector<int>, 3> channels;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const QColor c = image.pixelColor(p.column + dx, p.row + dy);
      channels[0].push_back(c.red());
      channels[1].push_back(c.green());
      channels[2].push_back(c.blue());
    }
  }
  std::array<double, 3> median{};
  for (std::size_t i = 0; i < 3; ++i) {
    std::nth_element(channels[i].begin(), channels[i].begin() + 4, channels[i].end());
    median[i] = channels[i][4];
  }
  return {median[0], median[1], median[2]};
}

/// Whether every channel of `got` lies within the tolerance of `expected`.
testing::AssertionResult matches(const Rgb& got, const Rgb& expected) {
  if (std::abs(got.r - expected.r) <= kColorTolerance &&
      std::abs(got.g - expected.g) <= kColorTolerance &&
      std::abs(got.b - expected.b) <= kColorTolerance) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "got " << got << ", expected " << expected;
}

/// A scene point on a face of the airfield, chosen well inside the face's picture so that
/// the 3 x 3 pixels around it all show that face, and the colour expected there.
struct Sample {
  const char* what;
  glm::vec3 scenePoint;
  Rgb expected;
};

/// Heights of the tops of the airfield's flat objects.
constexpr float kGroundTopY = -60.995f;
constexpr float kBaseTopY = -59.9875f;
constexpr float kRunwayTopY = -59.95f;
constexpr float kStripeTopY = -59.925f;
constexpr float kPavedTopY = -59.975f;  // paved strips and slab

class SceneryViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<frmMain>(testWindowOptions([this](int status) { endStatus = status; }));
    ASSERT_TRUE(form->startUp());
  }

  /// Moves the camera from its start-up place (unrotated) to `pose`.
  void placeCamera(const CameraPose& pose) {
    scene::Frame& camera = form->canvasControl().CameraFrame();
    camera.SetPosition(nullptr, pose.position.x, pose.position.y, pose.position.z);
    camera.AddRotation(scene::Combine::Before, 1, 0, 0, pose.pitchRad);
  }

  /// Grabs the camera's view and checks every sample in it.
  void expectView(const CameraPose& pose, const std::vector<Sample>& samples) {
    const QImage image = form->canvasControl().grabFrame();
    ASSERT_FALSE(image.isNull());
    for (const Sample& s : samples) {
      const Pixel p = pixelOf(pose, s.scenePoint, image.size());
      SCOPED_TRACE(testing::Message()
                   << s.what << " at pixel (" << p.column << ", " << p.row << ")");
      ASSERT_TRUE(p.column >= 1 && p.column < image.width() - 1 && p.row >= 1 &&
                  p.row < image.height() - 1)
          << "the sample does not lie inside the " << image.width() << " x " << image.height()
          << " view";
      EXPECT_TRUE(matches(medianAround(image, p), s.expected));
    }
  }

  std::optional<int> endStatus;
  std::unique_ptr<frmMain> form;
};

// From the runway's start the view shows sky above mid-height and the field below it.
TEST_F(SceneryViewTest, StartViewHasSkyAboveAndGroundBelowTheHorizon) {
  // The far edge of the ground plane (z 2525) lies within half a pixel of mid-height, so
  // lines of sight 0.008 above and below the level lie in sky and on the ground (187
  // units ahead, beyond the base's far end), about 5 pixels from mid-height.
  constexpr float kAhead = 187;
  const glm::vec3 eye = kStartPose.position;
  auto sky = [&](float acrossX, float up, float ahead) {
    return eye + ahead * glm::vec3{acrossX, up, 1};
  };
  auto ground = [&](float acrossX, float ahead) {
    return glm::vec3{eye.x + acrossX * ahead, kGroundTopY, eye.z + ahead};
  };
  expectView(kStartPose,
             {
                 {"sky, top left", sky(-0.4f, 0.2f, 1000), kSky},
                 {"sky, top centre", sky(0, 0.2f, 1000), kSky},
                 {"sky, top right", sky(0.4f, 0.2f, 1000), kSky},
                 {"sky just above the level, far left", sky(-0.4f, 0.008f, kAhead), kSky},
                 {"ground just below the level, far left", ground(-0.4f, kAhead), kGroundTop},
                 {"sky just above the level, left", sky(-0.2f, 0.008f, kAhead), kSky},
                 {"ground just below the level, left", ground(-0.2f, kAhead), kGroundTop},
             });
}

// The camera stands on the runway's centre line: the runway is centred in the view, the
// base lies beside it, and the airfield (base, block) extends to its right, the ground to
// its left.
TEST_F(SceneryViewTest, StartViewIsCentredOnTheRunway) {
  // z -80 to -75 and -70 to -65 lie between stripe rows 1 and 2, and 2 and 3, so the
  // runway shows there without stripes.
  constexpr float kGapZ = -67.5f;
  expectView(kStartPose,
             {
                 {"runway, bottom centre", {-17.5f, kRunwayTopY, -77.9f}, kGreyTop},
                 {"runway, 0.75 inside its left edge", {-19.25f, kRunwayTopY, kGapZ}, kGreyTop},
                 {"runway, 0.75 inside its right edge", {-15.75f, kRunwayTopY, kGapZ}, kGreyTop},
                 {"base, 0.75 left of the runway", {-20.75f, kBaseTopY, kGapZ}, kBaseTop},
                 {"base, 0.75 right of the runway", {-14.25f, kBaseTopY, kGapZ}, kBaseTop},
                 // The ground lies a unit below the base, whose edge hides it close by; 80
                 // ahead it shows left of the base. The base sample lies on the mirrored
                 // line of sight.
                 {"ground, left of the base", {-47.5f, kGroundTopY, 0}, kGroundTop},
                 {"base, right of the runway", {-7.7f, kBaseTopY, -53.9f}, kBaseTop},
                 {"block's front, at the right edge", {11, -57.5f, -20}, kWhiteFront},
                 {"block's left side", {10, -57.5f, -12.5f}, kWhiteLeft},
             });
}

// Raised over the runway's near end and looking down at the field: stripes on the runway,
// the paved strips, the slab with the block and the base around them.
TEST_F(SceneryViewTest, ViewFromAboveShowsTheAirfieldsParts) {
  const CameraPose pose{{-5, -40, -100}, 0.35f};
  placeCamera(pose);
  constexpr float kRow3Z = -62.5f;  // stripe row 3, z -65 to -60
  expectView(
      pose,
      {
          {"stripe, column 0 of row 3", {-19.2f, kStripeTopY, kRow3Z}, kWhiteTop},
          {"stripe, column 2 of row 3", {-17.6f, kStripeTopY, kRow3Z}, kWhiteTop},
          {"stripe, column 4 of row 3", {-16.0f, kStripeTopY, kRow3Z}, kWhiteTop},
          {"runway between columns 1 and 2 of row 3", {-18.0f, kRunwayTopY, kRow3Z}, kGreyTop},
          {"runway between stripe rows 3 and 4", {-17.5f, kRunwayTopY, -57.5f}, kGreyTop},
          {"paved strip A", {0, kPavedTopY, -42.5f}, kGreyTop},
          {"paved strip B", {17.5f, kPavedTopY, -35}, kGreyTop},
          {"slab", {0, kPavedTopY, 0}, kWhiteTop},
          {"block's top", {15, -55, -12.5f}, kWhiteTop},
          {"block's front", {15, -57.5f, -20}, kWhiteFront},
          {"block's left side", {10, -57.5f, -12.5f}, kWhiteLeft},
          {"base short of paved strip A", {5, kBaseTopY, -65}, kBaseTop},
          {"base left of the runway", {-22.5f, kBaseTopY, -40}, kBaseTop},
      });
}

// Just behind and above the first marker box: its front face is yellow, its top white,
// and the next marker shows beyond it over the ground.
TEST_F(SceneryViewTest, MarkerBoxesShowYellowFronts) {
  const CameraPose pose{{-17.5f, -56, 170}, 0.2f};
  placeCamera(pose);
  expectView(pose, {
                       {"marker 0, front", {-17.5f, -58, 179.5f}, kYellowFront},
                       {"marker 0, top", {-17.5f, -57.75f, 180}, kWhiteTop},
                       {"marker 1, front", {-17.5f, -58, 219.5f}, kYellowFront},
                       {"ground left of marker 0", {-22.5f, kGroundTopY, 185}, kGroundTop},
                       {"ground right of marker 0", {-12.5f, kGroundTopY, 185}, kGroundTop},
                   });
}

// The sight cube, 0.2 to 0.3 ahead of the eye, lies wholly nearer than the front clipping
// distance, so it never shows: that is the design's, not a fault to mend. With the nose
// raised the view's middle, where the cube's white front face would cover half the view's
// width, shows the sky.
TEST_F(SceneryViewTest, TheSightCubeLiesNearerThanTheFrontClippingDistanceAndNeverShows) {
  const scene::Frame& sight = *form->scenery().sightFrame;
  const float sightFarZ = sight.GetPosition(nullptr).z + form->scenery().sightMesh->size().z / 2;
  EXPECT_FLOAT_EQ(sightFarZ, 0.3f);
  EXPECT_GT(form->canvasControl().Viewport().front(), sightFarZ);

  const CameraPose pose{{-17.5f, -59.5f, -80.0f}, -0.6f};
  placeCamera(pose);
  const glm::vec3 forward{0, std::sin(0.6f), std::cos(0.6f)};
  const glm::vec3 up{0, std::cos(0.6f), -std::sin(0.6f)};
  auto ahead = [&](float acrossX, float acrossY) {
    return pose.position + 1000.0f * (forward + acrossX * glm::vec3{1, 0, 0} + acrossY * up);
  };
  expectView(pose, {
                       {"the view's centre", ahead(0, 0), kSky},
                       {"left of the centre", ahead(-0.1f, 0), kSky},
                       {"right of the centre", ahead(0.1f, 0), kSky},
                       {"above the centre", ahead(0, 0.05f), kSky},
                       {"below the centre", ahead(0, -0.05f), kSky},
                   });
}

}  // namespace

}  // namespace tarvolo
