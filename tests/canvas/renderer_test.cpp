// SPDX-License-Identifier: MIT
// Renders real scenes through the canvas under the test X server and checks the pixels.
#include "canvas/renderer.h"
#include "canvas/rm_canvas.h"

#include "canvas/renderer.h"

#include "tests/support/error_cases.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Takes the canvas's shaders out of the program's resources, and puts them back (the
// registration functions live outside any namespace).
static void withdrawCanvasShaders() { Q_CLEANUP_RESOURCE(canvas_shaders); }
static void restoreCanvasShaders() { Q_INIT_RESOURCE(canvas_shaders); }

namespace canvas {
namespace {

// Colour channels, 0 to 255: the 8-bit rounding of the framebuffer plus single-precision
// arithmetic of the lighting.
constexpr int kChannelTolerance = 2;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// The light a face receives from the canvas's general lighting, worked out by hand: the
// ambient 0.45 plus 0.55 times the face normal's share along the direction toward the
// light, (0.25, 1, -0.5), over the share of a face turned straight up (1). A face turned
// up gets 0.45 + 0.55 = 1, its own colour; toward -z 0.45 + 0.55 * 0.5 = 0.725; toward +x
// 0.45 + 0.55 * 0.25 = 0.5875; a face turned away from the light only the ambient 0.45.
constexpr float kLitUp = 1.0f;
constexpr float kLitFront = 0.725f;
constexpr float kLitRight = 0.5875f;
constexpr float kLitAway = 0.45f;

QColor expected(glm::vec3 c, float light) {
  auto channel = [&](float v) {
    return static_cast<int>(std::lround(std::min(v * light, 1.0f) * 255));
  };
  return QColor(channel(c.r), channel(c.g), channel(c.b));
}

void expectPixel(const QImage& image, int x, int y, const QColor& want) {
  SCOPED_TRACE("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")");
  const QColor got = image.pixelColor(x, y);
  EXPECT_NEAR(got.red(), want.red(), kChannelTolerance);
  EXPECT_NEAR(got.green(), want.green(), kChannelTolerance);
  EXPECT_NEAR(got.blue(), want.blue(), kChannelTolerance);
}

template <class Row>
std::string rowName(const ::testing::TestParamInfo<Row>& row) {
  return row.param.name;
}

const QColor kBackgroundGrey(51, 51, 51);  // SetSceneBackgroundRGB(0.2, 0.2, 0.2)

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas.resize(kWidth, kHeight);
    canvas.StartCanvas();
    canvas.SceneFrame().SetSceneBackgroundRGB(0.2f, 0.2f, 0.2f);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
  }

  // A box of the given size in a new frame under the scene frame at (x, y, z).
  scene::Mesh& addBox(float size, float x, float y, float z) {
    scene::Mesh& mesh = canvas.CreateBox(size, size, size);
    scene::Frame& frame = canvas.Factory().CreateFrame(canvas.SceneFrame());
    frame.SetPosition(nullptr, x, y, z);
    frame.AddVisual(mesh);
    return mesh;
  }

  QImage render() {
    canvas.Update();
    QImage image = canvas.grabFrame();
    EXPECT_EQ(image.size(), QSize(kWidth, kHeight) * canvas.devicePixelRatio());
    return image;
  }

  static CanvasOptions fourSamples() {
    CanvasOptions options;
    options.samples = 4;
    return options;
  }

  // Four samples always: the pictures do not hang on how fast the machine is.
  RMCanvas canvas{nullptr, fourSamples()};
};

// A program without the canvas's shaders stops at StartCanvas, naming the file it missed,
// instead of showing an empty view.
TEST(RendererShaders, AShaderMissingFromTheResourcesStopsStartCanvasWithItsName) {
  withdrawCanvasShaders();
  {
    RMCanvas canvas;
    tarvolo::expectError({"StartCanvas", [&] { canvas.StartCanvas(); },
                          "could not read the shader :/canvas/shaders/box_sun_only.vert.glsl"},
                         tarvolo::MessageMatch::Part);
  }
  restoreCanvasShaders();
  RMCanvas canvas;
  EXPECT_NO_THROW(canvas.StartCanvas());
}

TEST_F(RendererTest, EmptySceneShowsTheBackground) {
  const QImage image = render();
  expectPixel(image, 0, 0, kBackgroundGrey);
  expectPixel(image, kWidth / 2, kHeight / 2, kBackgroundGrey);
}

TEST_F(RendererTest, BackgroundFollowsSetSceneBackgroundRGB) {
  addBox(4, 0, 0, 10);
  canvas.SceneFrame().SetSceneBackgroundRGB(0, 1, 1);
  expectPixel(render(), 0, 0, QColor(0, 255, 255));
}

TEST_F(RendererTest, UpdateRendersIntoTheExposedWindow) {
  const std::uint64_t before = canvas.framesRendered();
  canvas.Update();
  canvas.Update();
  EXPECT_EQ(canvas.framesRendered(), before + 2);
}

// Which face of a box the camera sees, turned and placed so that the box lies straight ahead.
struct FaceCase {
  const char* name;
  int face;
  float light;         // the general light on the face, by its outward normal
  glm::vec3 turnAxis;  // the camera's turn, about its own axes
  float turnRad;
  glm::vec3 boxAt;  // the box's centre, scene coordinates
};
void PrintTo(const FaceCase& row, std::ostream* out) { *out << row.name; }

class VisibleFaceTest : public RendererTest, public ::testing::WithParamInterface<FaceCase> {};

// About x +y turns toward +z and +z toward -y; about y +z turns toward +x.
const FaceCase kFaceCases[] = {
    {"Front", 0, kLitFront, {0, 1, 0}, 0, {0, 0, 10}},           // normal -z
    {"Back", 1, kLitAway, {0, 1, 0}, 2 * kHalfPi, {0, 0, -10}},  // +z
    {"Left", 2, kLitAway, {0, 1, 0}, kHalfPi, {10, 0, 0}},       // -x
    {"Right", 3, kLitRight, {0, 1, 0}, -kHalfPi, {-10, 0, 0}},   // +x
    {"Top", 4, kLitUp, {1, 0, 0}, kHalfPi, {0, -10, 0}},         // +y
    {"Bottom", 5, kLitAway, {1, 0, 0}, -kHalfPi, {0, 10, 0}},    // -y
};

const glm::vec3 kFaceColors[scene::Mesh::kFaceCount] = {
    {0.8f, 0.2f, 0.4f}, {0.1f, 0.7f, 0.3f}, {0.9f, 0.6f, 0.1f},
    {0.3f, 0.4f, 0.9f}, {0.5f, 0.9f, 0.5f}, {0.6f, 0.1f, 0.8f},
};

TEST_P(VisibleFaceTest, CentreShowsTheFacingFaceLitByTheGeneralLight) {
  const FaceCase& c = GetParam();
  scene::Mesh& box = addBox(4, c.boxAt.x, c.boxAt.y, c.boxAt.z);
  for (int f = 0; f < scene::Mesh::kFaceCount; ++f) {
    box.GetFace(f).SetColorRGB(kFaceColors[f].r, kFaceColors[f].g, kFaceColors[f].b);
  }
  if (c.turnRad != 0) {
    canvas.CameraFrame().AddRotation(scene::Combine::Before, c.turnAxis.x, c.turnAxis.y,
                                     c.turnAxis.z, c.turnRad);
  }
  const QImage image = render();
  expectPixel(image, kWidth / 2, kHeight / 2, expected(kFaceColors[c.face], c.light));
  expectPixel(image, 0, 0, kBackgroundGrey);
}

INSTANTIATE_TEST_SUITE_P(Faces, VisibleFaceTest, ::testing::ValuesIn(kFaceCases),
                         rowName<FaceCase>);

// Where a small box straight ahead at depth 10 shows, by the view's 0.5 half-width at
// unit distance on its larger side (here the width).
struct PlacementCase {
  const char* name;
  float x;
  float y;
};
void PrintTo(const PlacementCase& row, std::ostream* out) { *out << row.name; }

class PlacementTest : public RendererTest, public ::testing::WithParamInterface<PlacementCase> {};

const PlacementCase kPlacementCases[] = {
    {"Centre", 0, 0}, {"Right", 3, 0}, {"Left", -3, 0}, {"Up", 0, 1.5f}, {"Down", 0, -1.5f},
};

TEST_P(PlacementTest, BoxAppearsWhereTheProjectionPutsIt) {
  const PlacementCase& c = GetParam();
  constexpr float kDepth = 10;
  scene::Mesh& box = addBox(0.5f, c.x, c.y, kDepth + 0.25f);  // front face at depth 10
  box.GetFace(0).SetColorRGB(1, 1, 1);
  const QImage image = render();
  // Front face's centre: x right and y up on the screen, 0.5 at unit distance across
  // half the width; the same scale vertically.
  const float pixelsPerUnit = (kWidth / 2.0f) / (0.5f * kDepth);
  const int px = static_cast<int>(std::floor(kWidth / 2.0f + c.x * pixelsPerUnit));
  const int py = static_cast<int>(std::floor(kHeight / 2.0f - c.y * pixelsPerUnit));
  expectPixel(image, px, py, expected({1, 1, 1}, kLitFront));
  // The mirror place is empty.
  if (c.x != 0 || c.y != 0) {
    const int mx = static_cast<int>(std::floor(kWidth / 2.0f - c.x * pixelsPerUnit));
    const int my = static_cast<int>(std::floor(kHeight / 2.0f + c.y * pixelsPerUnit));
    expectPixel(image, mx, my, kBackgroundGrey);
  }
}

INSTANTIATE_TEST_SUITE_P(Screen, PlacementTest, ::testing::ValuesIn(kPlacementCases),
                         rowName<PlacementCase>);

// What lies nearer than the front (1) or farther than the back distance is not drawn.
struct ClipCase {
  const char* name;
  float back;
  float size;
  float depth;  // of the box's centre, straight ahead
  bool drawn;
};
void PrintTo(const ClipCase& row, std::ostream* out) { *out << row.name; }

class ClipTest : public RendererTest, public ::testing::WithParamInterface<ClipCase> {};

const ClipCase kClipCases[] = {
    {"InsideBack", 50, 2, 48, true},
    {"BeyondBack", 50, 2, 52, false},
    {"FarInsideLongBack", 9000, 100, 8900, true},
    {"WithinAUnitOfTheEye", 50, 0.1f, 0.25f, false},
    {"JustBeyondAUnit", 50, 0.1f, 1.2f, true},
};

TEST_P(ClipTest, ClippingDistancesDecide) {
  const ClipCase& c = GetParam();
  canvas.Viewport().SetBack(c.back);
  scene::Mesh& box = addBox(c.size, 0, 0, c.depth);
  box.GetFace(0).SetColorRGB(1, 0, 0);
  const QColor want = c.drawn ? expected({1, 0, 0}, kLitFront) : kBackgroundGrey;
  expectPixel(render(), kWidth / 2, kHeight / 2, want);
}

INSTANTIATE_TEST_SUITE_P(Viewport, ClipTest, ::testing::ValuesIn(kClipCases), rowName<ClipCase>);

// A point light at the eye adds to the face straight ahead only within its range.
struct LightCase {
  const char* name;
  std::optional<float> range;
  bool lit;
};
void PrintTo(const LightCase& row, std::ostream* out) { *out << row.name; }

class PointLightTest : public RendererTest, public ::testing::WithParamInterface<LightCase> {};

const LightCase kLightCases[] = {
    {"InRange", 20.0f, true}, {"OutOfRange", 5.0f, false}, {"Unlimited", std::nullopt, true}};

TEST_P(PointLightTest, AddsItsColorWithinRange) {
  const LightCase& c = GetParam();
  const glm::vec3 face{0.3f, 0.3f, 0.3f};
  scene::Mesh& box = addBox(4, 0, 0, 11);  // front face 9 ahead
  box.GetFace(0).SetColorRGB(face.r, face.g, face.b);
  scene::Light& light = canvas.Factory().CreateLightRGB(scene::LightType::Point, 0.5f, 0, 0);
  if (c.range) {
    light.SetRange(*c.range);
  }
  canvas.Factory().CreateFrame(canvas.SceneFrame()).AddLight(light);
  // Straight ahead the face looks right at the light: it adds its full colour.
  const QColor want(static_cast<int>(std::lround(face.r * (kLitFront + (c.lit ? 0.5f : 0)) * 255)),
                    static_cast<int>(std::lround(face.g * kLitFront * 255)),
                    static_cast<int>(std::lround(face.b * kLitFront * 255)));
  expectPixel(render(), kWidth / 2, kHeight / 2, want);
}

INSTANTIATE_TEST_SUITE_P(Lights, PointLightTest, ::testing::ValuesIn(kLightCases),
                         rowName<LightCase>);

// A light whose range reaches only the right end of a long box lights that end and no
// other part; the box is turned so that its long side runs across the view, so only its
// placed and turned bounds, not its own extents, show that the light reaches it.
TEST_F(RendererTest, LightReachingOneEndOfATurnedBoxLightsThatEndOnly) {
  constexpr float kFaceZ = 11.5f;  // the face toward the camera, a unit deep box at z 12
  const glm::vec3 face{0.3f, 0.3f, 0.3f};
  scene::Mesh& bar = canvas.CreateBox(1, 1, 8);
  for (int f = 0; f < scene::Mesh::kFaceCount; ++f) {
    bar.GetFace(f).SetColorRGB(face.r, face.g, face.b);
  }
  scene::Frame& barFrame = canvas.Factory().CreateFrame(canvas.SceneFrame());
  barFrame.AddVisual(bar);
  barFrame.SetPosition(nullptr, 0, 0, kFaceZ + 0.5f);
  barFrame.AddRotation(scene::Combine::Before, 0, 1, 0,
                       kHalfPi);  // its 8 long side now runs along x, -4 to 4
  const glm::vec3 lightAt{6, 0, 9.5f};
  constexpr float kRange = 3;
  scene::Light& light = canvas.Factory().CreateLightRGB(scene::LightType::Point, 0.5f, 0, 0);
  light.SetRange(kRange);
  scene::Frame& lightFrame = canvas.Factory().CreateFrame(canvas.SceneFrame());
  lightFrame.AddLight(light);
  lightFrame.SetPosition(nullptr, lightAt.x, lightAt.y, lightAt.z);

  const QImage image = render();
  const float general = kLitFront;
  // The scene point seen at the centre of pixel column `px` on the middle row.
  const float unitsPerPixel = 2 * 0.5f * kFaceZ / kWidth;
  auto pointAt = [&](int px) {
    return glm::vec3((static_cast<float>(px) + 0.5f - kWidth / 2.0f) * unitsPerPixel, 0, kFaceZ);
  };
  // Near the right end the face lies within the light's range and turned toward it by the
  // cosine of the angle between the face's normal and the direction to the light.
  const int litColumn = static_cast<int>(kWidth / 2.0f + 3.8f / unitsPerPixel);
  const glm::vec3 lit = pointAt(litColumn);
  const glm::vec3 toLight = lightAt - lit;
  const float distance = std::sqrt(glm::dot(toLight, toLight));
  ASSERT_LT(distance, kRange);
  const float facing = -toLight.z / distance;
  expectPixel(image, litColumn, kHeight / 2,
              QColor(static_cast<int>(std::lround(face.r * (general + 0.5f * facing) * 255)),
                     static_cast<int>(std::lround(face.g * general * 255)),
                     static_cast<int>(std::lround(face.b * general * 255))));
  // The middle of the bar lies beyond the light's range.
  expectPixel(image, kWidth / 2, kHeight / 2, expected(face, general));
}

// Moving a light changes which boxes it reaches from the next frame on, and a box out of
// its reach beside a lit one stays as it was.
TEST_F(RendererTest, LightMovedIntoRangeLightsTheBoxAtTheNextFrame) {
  const glm::vec3 face{0.3f, 0.3f, 0.3f};
  scene::Mesh& ahead = addBox(4, 0, 0, 11);  // front face 9 ahead
  ahead.GetFace(0).SetColorRGB(face.r, face.g, face.b);
  scene::Mesh& aside = addBox(4, 9, 0, 30);  // front face 28 ahead, seen right of the first
  aside.GetFace(0).SetColorRGB(face.r, face.g, face.b);
  scene::Light& light = canvas.Factory().CreateLightRGB(scene::LightType::Point, 0.5f, 0, 0);
  light.SetRange(12);
  scene::Frame& lightFrame = canvas.Factory().CreateFrame(canvas.SceneFrame());
  lightFrame.AddLight(light);
  lightFrame.SetPosition(nullptr, 0, 0, -100);
  const float general = kLitFront;
  const QColor unlit = expected(face, general);
  const QColor lit(static_cast<int>(std::lround(face.r * (general + 0.5f) * 255)),
                   static_cast<int>(std::lround(face.g * general * 255)),
                   static_cast<int>(std::lround(face.b * general * 255)));
  // Where the second box's front face shows: 9 right at depth 28.
  const int asideColumn = static_cast<int>(kWidth / 2.0f + 9 * (kWidth / 2.0f) / (0.5f * 28));

  QImage image = render();
  expectPixel(image, kWidth / 2, kHeight / 2, unlit);
  expectPixel(image, asideColumn, kHeight / 2, unlit);

  lightFrame.SetPosition(nullptr, 0, 0, 0);  // at the eye, 9 from the first face
  image = render();
  expectPixel(image, kWidth / 2, kHeight / 2, lit);
  expectPixel(image, asideColumn, kHeight / 2, unlit);
}

// Boxes whose front faces lie in one plane overlap in pairs; where two overlap, the one
// made first shows, also where a box that a light reaches, drawn on its own, lies between
// boxes that no light reaches, drawn together.
TEST_F(RendererTest, FirstMadeOfFacesAtEqualDepthShowsWhicheverProgramDrawsThem) {
  constexpr float kFaceZ = 10;  // every front face; exact, so the depths are equal
  struct Slab {
    float width, height, x, y;
    glm::vec3 color;
  };
  const Slab kLeft{3, 2, -1.5f, 0, {0.8f, 0.2f, 0.2f}};  // x -3 to 0, y -1 to 1
  const Slab kTall{2, 4, 0, 1, {0.4f, 0.8f, 0.4f}};      // x -1 to 1, y -1 to 3, lit at its top
  const Slab kRight{3, 2, 1.5f, 0, {0.2f, 0.2f, 0.8f}};  // x 0 to 3, y -1 to 1
  for (const Slab& slab : {kLeft, kTall, kRight}) {
    scene::Mesh& mesh = canvas.CreateBox(slab.width, slab.height, 4);
    mesh.GetFace(0).SetColorRGB(slab.color.r, slab.color.g, slab.color.b);
    scene::Frame& frame = canvas.Factory().CreateFrame(canvas.SceneFrame());
    frame.AddVisual(mesh);
    frame.SetPosition(nullptr, slab.x, slab.y, kFaceZ + 2);
  }
  // A red light 1 in front of the tall box's face near its top; its range reaches the tall
  // box's bounds but neither of the others' (their nearest point, (0, 1, 10), lies 1.8 away).
  scene::Light& light = canvas.Factory().CreateLightRGB(scene::LightType::Point, 1, 0, 0);
  light.SetRange(1.5f);
  scene::Frame& lightFrame = canvas.Factory().CreateFrame(canvas.SceneFrame());
  lightFrame.AddLight(light);
  lightFrame.SetPosition(nullptr, 0, 2.5f, kFaceZ - 1);

  const QImage image = render();
  // Scene x and y on the faces to pixels: half the width spans 0.5 * kFaceZ units.
  constexpr float kPixelsPerUnit = kWidth / kFaceZ;
  auto column = [&](float x) { return static_cast<int>(kWidth / 2.0f + x * kPixelsPerUnit); };
  auto row = [&](float y) { return static_cast<int>(kHeight / 2.0f - y * kPixelsPerUnit); };
  expectPixel(image, column(-2), row(0.5f), expected(kLeft.color, kLitFront));
  expectPixel(image, column(-0.5f), row(0.5f), expected(kLeft.color, kLitFront));
  expectPixel(image, column(0.5f), row(0.5f), expected(kTall.color, kLitFront));
  expectPixel(image, column(2), row(0.5f), expected(kRight.color, kLitFront));
  // The tall box is drawn with the light: its top is redder than the general light alone makes it.
  const QColor unlitTop = expected(kTall.color, kLitFront);
  EXPECT_GT(image.pixelColor(column(0), row(2.5f)).red(), unlitTop.red() + 60);
  EXPECT_NEAR(image.pixelColor(column(0), row(2.5f)).green(), unlitTop.green(), kChannelTolerance);
}

TEST_F(RendererTest, SceneStepTurnsTheViewBeforeRendering) {
  // A spin of a quarter turn a step about the camera's vertical axis brings a box on the
  // right (+x) straight ahead after one Update.
  scene::Mesh& box = addBox(4, 10, 0, 0);
  box.GetFace(2).SetColorRGB(0, 0, 1);
  canvas.CameraFrame().SetRotation(nullptr, 0, 1, 0, kHalfPi);
  expectPixel(render(), kWidth / 2, kHeight / 2, expected({0, 0, 1}, kLitAway));
}

// The sample count is chosen from the time a frame's work takes, so render returns only
// once the driver has drawn the frame: a fence set right after it is already signalled.
// (On a processor-drawn driver every call waits anyway; a GPU draws after the call.)
TEST(RendererFinish, RenderReturnsOnceTheDriverHasDrawnTheFrame) {
  QWindow window;
  window.setSurfaceType(QSurface::OpenGLSurface);
  window.setFormat(Renderer::requestedFormat(false));
  window.resize(1280, 720);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Renderer renderer(window.requestedFormat());
  // Enough to keep a driver busy for a while: boxes filling the view, four samples.
  scene::Root root;
  scene::Mesh& box = root.CreateBox(1, 1, 1);
  for (int i = 0; i < 200; ++i) {
    scene::Frame& frame = root.CreateFrame(root.SceneFrame());
    frame.SetPosition(nullptr, 0, 0, 2 + 0.01f * static_cast<float>(i));
    frame.AddVisual(box);
  }
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  const scene::Viewport viewport;
  for (int frame = 0; frame < 5; ++frame) {
    SCOPED_TRACE(frame);
    renderer.render(window, SceneView{root, camera, viewport}, QSize(1280, 720), 4);
    QOpenGLContext* context = QOpenGLContext::currentContext();
    ASSERT_NE(context, nullptr);
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context);
    ASSERT_NE(gl, nullptr);
    GLsync fence = gl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    const GLenum waited = gl->glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
    gl->glDeleteSync(fence);
    EXPECT_EQ(waited, static_cast<GLenum>(GL_ALREADY_SIGNALED));
    renderer.present(window);
  }
}

// The renderer keeps the scene between frames; whatever changes after a frame is drawn
// shows in the next. Each case draws a frame, makes one change, and looks at the middle of
// the view, where a box of size 4 at (0, 0, 10) shows its front face.
struct ChangeCase {
  const char* name;
  /// Made before the first frame; returns the change, made after it.
  std::function<std::function<void()>(RMCanvas&, scene::Frame& scene)> before;
  std::optional<QColor> middle;  // none: the background
};
void PrintTo(const ChangeCase& row, std::ostream* out) { *out << row.name; }

class KeptSceneTest : public RendererTest, public ::testing::WithParamInterface<ChangeCase> {};

const ChangeCase kChangeCases[] = {
    {"AFrameMovedIntoTheView",
     [](RMCanvas& c, scene::Frame& scene) -> std::function<void()> {
       scene::Frame& moved = c.Factory().CreateFrame(scene);
       moved.SetPosition(nullptr, -100, 0, 10);
       moved.AddVisual(c.CreateBox(4, 4, 4));
       return [&moved] { moved.SetPosition(nullptr, 0, 0, 10); };
     },
     expected({1, 1, 1}, kLitFront)},
    {"AFrameMovedOutOfTheView",
     [](RMCanvas& c, scene::Frame& scene) -> std::function<void()> {
       scene::Frame& moved = c.Factory().CreateFrame(scene);
       moved.SetPosition(nullptr, 0, 0, 10);
       moved.AddVisual(c.CreateBox(4, 4, 4));
       return [&moved] { moved.AddTranslation(scene::Combine::Before, 0, 0, -20); };
     },
     std::nullopt},
    {"AParentMovedTakesItsChildsBox",
     [](RMCanvas& c, scene::Frame& scene) -> std::function<void()> {
       scene::Frame& moved = c.Factory().CreateFrame(scene);
       moved.SetPosition(nullptr, -100, 0, 0);
       scene::Frame& child = c.Factory().CreateFrame(moved);
       child.SetPosition(nullptr, 0, 0, 10);
       child.AddVisual(c.CreateBox(4, 4, 4));
       return [&moved] { moved.SetPosition(nullptr, 0, 0, 0); };
     },
     expected({1, 1, 1}, kLitFront)},
    {"AParentTurnedShowsTheChildsOtherFace",
     [](RMCanvas& c, scene::Frame& scene) -> std::function<void()> {
       scene::Frame& moved = c.Factory().CreateFrame(scene);
       moved.SetPosition(nullptr, 0, 0, 10);
       scene::Frame& child = c.Factory().CreateFrame(moved);
       scene::Mesh& box = c.CreateBox(4, 4, 4);
       box.GetFace(3).SetColorRGB(0, 1, 0);  // +x
       child.AddVisual(box);
       // A quarter turn about y (+z toward +x) brings the +x face round to face the camera.
       return [&moved] { moved.AddRotation(scene::Combine::Before, 0, 1, 0, kHalfPi); };
     },
     expected({0, 1, 0}, kLitFront)},
    {"ABoxAfterAnotherTurnedShowsItsOtherFace",
     [](RMCanvas& c, scene::Frame& scene) -> std::function<void()> {
       // A box before it in the scene, out of sight: the turned box's colours are loaded
       // again in its own place, not in the first box's.
       scene::Frame& still = c.Factory().CreateFrame(scene);
       still.SetPosition(nullptr, -100, 0, 10);
       still.AddVisual(c.CreateBox(4, 4, 4));
       scene::Frame& moved = c.Factory().CreateFrame(scene);
       moved.SetPosition(nullptr, 0, 0, 10);
       scene::Mesh& box = c.CreateBox(4, 4, 4);
       box.GetFace(3).SetColorRGB(0, 1, 0);  // +x
       moved.AddVisual(box);
       return [&moved] { moved.AddRotation(scene::Combine::Before, 0, 1, 0, kHalfPi); };
     },
     expected({0, 1, 0}, kLitFront)},
    {"AFaceRecolored",
     [](RMCanvas& c, scene::Frame& scene) -> std::function<void()> {
       scene::Frame& frame = c.Factory().CreateFrame(scene);
       frame.SetPosition(nullptr, 0, 0, 10);
       scene::Mesh& box = c.CreateBox(4, 4, 4);
       frame.AddVisual(box);
       return [&box] { box.GetFace(0).SetColorRGB(1, 0, 0); };
     },
     expected({1, 0, 0}, kLitFront)},
    {"ABoxAdded",
     [](RMCanvas& c, scene::Frame&) -> std::function<void()> {
       return [&c] {
         scene::Frame& frame = c.Factory().CreateFrame(c.SceneFrame());
         frame.SetPosition(nullptr, 0, 0, 10);
         scene::Mesh& box = c.CreateBox(4, 4, 4);
         box.GetFace(0).SetColorRGB(0, 0, 1);
         frame.AddVisual(box);
       };
     },
     expected({0, 0, 1}, kLitFront)},
    {"AFrameSpunByTheSceneStep",
     [](RMCanvas& c, scene::Frame& scene) -> std::function<void()> {
       scene::Frame& moved = c.Factory().CreateFrame(scene);
       moved.SetPosition(nullptr, 0, 0, 10);
       scene::Mesh& box = c.CreateBox(4, 4, 4);
       box.GetFace(3).SetColorRGB(1, 1, 0);  // +x
       moved.AddVisual(box);
       return [&moved] { moved.SetRotation(nullptr, 0, 1, 0, kHalfPi); };
     },
     expected({1, 1, 0}, kLitFront)},
};

TEST_P(KeptSceneTest, AChangeAfterAFrameShowsInTheNext) {
  const ChangeCase& row = GetParam();
  const std::function<void()> change = row.before(canvas, canvas.SceneFrame());
  render();
  change();
  expectPixel(render(), kWidth / 2, kHeight / 2, row.middle.value_or(kBackgroundGrey));
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptSceneTest, ::testing::ValuesIn(kChangeCases),
                         rowName<ChangeCase>);

// Smoothing with one sample: a box turned about the view's axis, in front of a larger box
// turned the other way, on a grey background (slanted edges against the background and
// against another face), drawn with one sample, smoothed and not, and with 16 samples (one
// sample at four times the size a side, each pixel the mean of its 4 x 4).
class SmoothingTest : public ::testing::Test {
 protected:
  static constexpr QSize kSize{96, 72};
  static constexpr int kSuper = 4;

  void SetUp() override {
    root.SceneFrame().SetSceneBackgroundRGB(0.2f, 0.2f, 0.2f);
    camera = &root.CreateFrame(root.SceneFrame());
    scene::Mesh& front = root.CreateBox(2, 2, 2);
    front.GetFace(0).SetColorRGB(1, 0.9f, 0.2f);
    scene::Frame& near = root.CreateFrame(root.SceneFrame());
    near.SetPosition(nullptr, -0.4f, 0.2f, 8);
    near.AddRotation(scene::Combine::Before, 0, 0, 1, 0.3f);
    near.AddVisual(front);
    scene::Mesh& back = root.CreateBox(4, 3, 1);
    back.GetFace(0).SetColorRGB(0.1f, 0.3f, 0.9f);
    scene::Frame& far = root.CreateFrame(root.SceneFrame());
    far.SetPosition(nullptr, 0.8f, -0.3f, 12);
    far.AddRotation(scene::Combine::Before, 0, 0, 1, -0.2f);
    far.AddVisual(back);
  }

  SceneView view() const { return {root, *camera, viewport}; }

  /// The 16-sample picture, a channel value as a float (r, g, b a pixel), and which pixels
  /// have samples that differ (edge pixels).
  void supersample(Renderer& renderer) {
    const QImage big = renderer.grab(view(), kSize * kSuper, 1, false);
    for (int y = 0; y < kSize.height(); ++y) {
      for (int x = 0; x < kSize.width(); ++x) {
        std::array<double, 3> sum{};
        bool alike = true;
        for (int s = 0; s < kSuper * kSuper; ++s) {
          const QRgb c = big.pixel(x * kSuper + s % kSuper, y * kSuper + s / kSuper);
          alike = alike && c == big.pixel(x * kSuper, y * kSuper);
          sum[0] += qRed(c);
          sum[1] += qGreen(c);
          sum[2] += qBlue(c);
        }
        for (double& v : sum) {
          reference.push_back(v / (kSuper * kSuper));
        }
        edge.push_back(!alike);
      }
    }
  }

  /// Mean error a channel of `image` against the 16-sample picture over its edge pixels.
  double edgeError(const QImage& image) const {
    double sum = 0;
    int count = 0;
    for (int i = 0; i < kSize.width() * kSize.height(); ++i) {
      if (!edge[static_cast<std::size_t>(i)]) {
        continue;
      }
      const QRgb c = image.pixel(i % kSize.width(), i / kSize.width());
      const double* r = &reference[static_cast<std::size_t>(i) * 3];
      sum += std::abs(qRed(c) - r[0]) + std::abs(qGreen(c) - r[1]) + std::abs(qBlue(c) - r[2]);
      ++count;
    }
    return sum / (3.0 * count);
  }

  /// Whether pixel (x, y) and its eight neighbours all have alike samples.
  bool farFromEdges(int x, int y) const {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = std::clamp(x + dx, 0, kSize.width() - 1);
        const int ny = std::clamp(y + dy, 0, kSize.height() - 1);
        if (edge[static_cast<std::size_t>(ny * kSize.width() + nx)]) {
          return false;
        }
      }
    }
    return true;
  }

  scene::Root root;
  scene::Frame* camera = nullptr;
  scene::Viewport viewport;
  std::vector<double> reference;
  std::vector<bool> edge;
};

// Each edge pixel takes the share of the face across the edge, as 16 samples do: the error
// over the edge pixels is a small part of one sample's and no more than four samples'.
TEST_F(SmoothingTest, OneSampleSmoothedComesCloseToSixteenSamplesAtTheEdges) {
  Renderer renderer(Renderer::requestedFormat(false));
  supersample(renderer);
  const double one = edgeError(renderer.grab(view(), kSize, 1, false));
  const double smoothed = edgeError(renderer.grab(view(), kSize, 1));
  const double four = edgeError(renderer.grab(view(), kSize, 4));
  EXPECT_GT(one, 20.0);  // the edges are there, and one sample gets them wrong
  EXPECT_LT(smoothed, 0.25 * one) << "one sample " << one << ", four samples " << four;
  EXPECT_LE(smoothed, four) << "one sample " << one;
}

// A slab seen from just above it, as the runway is: its faces recede steeply in depth, and
// its far edges must still pass the depth test from the pixels whose centres lie on it.
class GrazingSmoothingTest : public SmoothingTest {
 protected:
  /// Where the slab's centre lies ahead of the eye; it is 60 long.
  virtual float slabCentre() const { return 35; }

  void SetUp() override {
    root.SceneFrame().SetSceneBackgroundRGB(0.2f, 0.2f, 0.2f);
    camera = &root.CreateFrame(root.SceneFrame());
    scene::Mesh& slab = root.CreateBox(6, 0.2f, 60);
    slab.GetFace(4).SetColorRGB(0.9f, 0.9f, 0.9f);
    scene::Frame& frame = root.CreateFrame(root.SceneFrame());
    frame.SetPosition(nullptr, 0.5f, -1.5f, slabCentre());
    frame.AddRotation(scene::Combine::Before, 0, 1, 0, 0.15f);
    frame.AddVisual(slab);
  }
};

TEST_F(GrazingSmoothingTest, OneSampleSmoothedComesCloseToSixteenSamplesAtTheEdges) {
  Renderer renderer(Renderer::requestedFormat(false));
  supersample(renderer);
  const double one = edgeError(renderer.grab(view(), kSize, 1, false));
  const double smoothed = edgeError(renderer.grab(view(), kSize, 1));
  EXPECT_GT(one, 20.0);
  EXPECT_LT(smoothed, 0.25 * one) << "one sample " << one;
}

/// Checks that every pixel of `smoothed` lies, channel by channel, within what `one` shows
/// around it: smoothing only blends a pixel with its neighbours.
void expectBlendsOfNeighbours(const QImage& one, const QImage& smoothed) {
  int outside = 0;
  for (int y = 0; y < one.height(); ++y) {
    for (int x = 0; x < one.width(); ++x) {
      std::array<int, 3> low{255, 255, 255};
      std::array<int, 3> high{0, 0, 0};
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const QRgb c = one.pixel(std::clamp(x + dx, 0, one.width() - 1),
                                   std::clamp(y + dy, 0, one.height() - 1));
          const std::array<int, 3> v{qRed(c), qGreen(c), qBlue(c)};
          for (std::size_t k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], v[k]);
            high[k] = std::max(high[k], v[k]);
          }
        }
      }
      const QRgb c = smoothed.pixel(x, y);
      const std::array<int, 3> v{qRed(c), qGreen(c), qBlue(c)};
      for (std::size_t k = 0; k < 3; ++k) {
        outside += v[k] < low[k] - 1 || v[k] > high[k] + 1 ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(outside, 0);
}

TEST_F(SmoothingTest, EverySmoothedPixelIsABlendOfItsNeighbours) {
  Renderer renderer(Renderer::requestedFormat(false));
  expectBlendsOfNeighbours(renderer.grab(view(), kSize, 1, false), renderer.grab(view(), kSize, 1));
}

// The slab reaching from behind the eye: its edges are cut at the near plane.
class NearGrazingSmoothingTest : public GrazingSmoothingTest {
 protected:
  float slabCentre() const override { return 25; }
};

TEST_F(NearGrazingSmoothingTest, EverySmoothedPixelIsABlendOfItsNeighbours) {
  Renderer renderer(Renderer::requestedFormat(false));
  expectBlendsOfNeighbours(renderer.grab(view(), kSize, 1, false), renderer.grab(view(), kSize, 1));
}

// Its long edges are smoothed too (its one-pixel sides, where two edges cross a pixel, are
// not: the error stays a third of one sample's).
TEST_F(NearGrazingSmoothingTest, OneSampleSmoothedComesCloseToSixteenSamplesAtTheEdges) {
  Renderer renderer(Renderer::requestedFormat(false));
  supersample(renderer);
  const double one = edgeError(renderer.grab(view(), kSize, 1, false));
  const double smoothed = edgeError(renderer.grab(view(), kSize, 1));
  EXPECT_GT(one, 20.0);
  EXPECT_LT(smoothed, one / 3) << "one sample " << one;
}

// Away from the edges the smoothing changes nothing: the faces keep their colours exactly.
TEST_F(SmoothingTest, PixelsAwayFromTheEdgesKeepTheirColours) {
  Renderer renderer(Renderer::requestedFormat(false));
  supersample(renderer);
  const QImage one = renderer.grab(view(), kSize, 1, false);
  const QImage smoothed = renderer.grab(view(), kSize, 1);
  int compared = 0;
  for (int y = 0; y < kSize.height(); ++y) {
    for (int x = 0; x < kSize.width(); ++x) {
      if (farFromEdges(x, y)) {
        ++compared;
        ASSERT_EQ(smoothed.pixel(x, y), one.pixel(x, y)) << x << ", " << y;
      }
    }
  }
  EXPECT_GT(compared, kSize.width() * kSize.height() / 2);
  // The edges leave nothing behind for the frames after them.
  EXPECT_EQ(renderer.grab(view(), kSize, 1, false), one);
  EXPECT_EQ(renderer.grab(view(), kSize, 1), smoothed);
}

}  // namespace
}  // namespace canvas
