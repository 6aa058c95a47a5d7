// SPDX-License-Identifier: MIT
// The airfield as the real main window renders it, compared pixel for pixel
// with reference pictures kept in tests/ui/data: the start view and views in
// flight, at the design's canvas size and a larger one. The references were
// rendered by an earlier, plainer renderer; a faster renderer has to give the
// same pictures.
//
// The X server of the test process (tests/gui_main.cpp) is Xvfb with Mesa's
// software renderer at 96 dots per inch, so the device pixel ratio is 1 and the
// pictures repeat. With TARVOLO_WRITE_REFERENCE_VIEWS set to a directory, the
// test writes the pictures it renders there (to make new references) instead of
// comparing.

#include "tests/support/pictures.h"
#include "tests/support/window_options.h"
#include "ui/frm_main.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QString>

#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>

namespace tarvolo {
namespace {

/// Largest difference per colour channel (0 to 255) allowed between the
/// rendered and the reference picture: a shaded value on the half between two
/// 8-bit steps may round either way.
constexpr int kChannelTolerance = 1;

/// Where the camera is put for a view, from its start-up place: a position in
/// scene coordinates, then turns about its own axes, radians.
struct Pose {
  float x, y, z;
  float headingRad;  // about its own y axis, positive turns +z toward +x
  float pitchRad;    // about its own x axis, positive lowers the nose
  float bankRad;     // about its own z axis
};

struct View {
  const char* name;
  QSize canvasPixels;
  std::optional<Pose> pose;  // none: the place start-up leaves the camera in
};

constexpr QSize kDesignCanvas{651, 291};
constexpr QSize kLargeCanvas{960, 540};
constexpr float kPi = std::numbers::pi_v<float>;

const View kViews[] = {
    {"start_651x291", kDesignCanvas, std::nullopt},
    {"start_960x540", kLargeCanvas, std::nullopt},
    // Raised beside the runway's near end, turned toward it and nose down:
    // runway, stripes, paved strips, slab and block, and the markers far ahead.
    {"flight_651x291", kDesignCanvas, Pose{-40, -50, -110, 0.2f, 0.12f, 0.05f}},
    {"flight_960x540", kLargeCanvas, Pose{-40, -50, -110, 0.2f, 0.12f, 0.05f}},
    // Low beyond the runway's far end, banked, the row of markers ahead.
    {"markers_651x291", kDesignCanvas, Pose{-21, -56.5f, 150, 0.05f, 0.03f, -0.1f}},
    // Over the field's middle, turned back toward the runway's near end.
    {"back_651x291", kDesignCanvas, Pose{0, -45, 60, kPi - 0.3f, 0.2f, 0}},
};

std::string viewName(const ::testing::TestParamInfo<View>& info) { return info.param.name; }

void PrintTo(const View& view, std::ostream* os) { *os << view.name; }

class ReferenceViewTest : public ::testing::TestWithParam<View> {
 protected:
  void SetUp() override {
    form = std::make_unique<frmMain>(testWindowOptions([this](int status) { endStatus = status; }));
    ASSERT_TRUE(form->startUp());
  }

  /// Gives the window the client area that makes the canvas `canvasPixels` big.
  void sizeCanvas(QSize canvasPixels) {
    canvas::RMCanvas& canvas = form->canvasControl();
    const QSize client(canvas.Left() + canvasPixels.width(), canvasPixels.height());
    form->resize(form->size() - form->clientArea().size() + client);
    QCoreApplication::processEvents();
    ASSERT_EQ(canvas.size(), canvasPixels);
  }

  std::optional<int> endStatus;
  std::unique_ptr<frmMain> form;
};

TEST_P(ReferenceViewTest, RendersTheReferencePicture) {
  const View& view = GetParam();
  sizeCanvas(view.canvasPixels);
  scene::Frame& camera = form->canvasControl().CameraFrame();
  if (view.pose) {
    const Pose& p = *view.pose;
    camera.SetPosition(nullptr, p.x, p.y, p.z);
    camera.AddRotation(scene::Combine::Before, 0, 1, 0, p.headingRad);
    camera.AddRotation(scene::Combine::Before, 1, 0, 0, p.pitchRad);
    camera.AddRotation(scene::Combine::Before, 0, 0, 1, p.bankRad);
  }
  const QImage image = form->canvasControl().grabFrame().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.devicePixelRatio(), 1.0);
  ASSERT_EQ(image.size(), view.canvasPixels);
  const QString file = QString::fromLatin1(view.name) + QStringLiteral(".png");

  if (const char* out = std::getenv("TARVOLO_WRITE_REFERENCE_VIEWS")) {
    ASSERT_TRUE(image.save(QString::fromLocal8Bit(out) + QStringLiteral("/") + file));
    GTEST_SKIP() << "wrote " << file.toStdString() << " instead of comparing";
  }

  const QImage reference = QImage(QStringLiteral(TARVOLO_REFERENCE_VIEWS "/") + file)
                               .convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(reference.isNull()) << "no reference picture " << file.toStdString();
  ASSERT_EQ(reference.size(), image.size());
  const ::testing::AssertionResult same = samePixels(image, reference, kChannelTolerance);
  if (!same) {
    image.save(QString::fromLatin1(view.name) + QStringLiteral("-rendered.png"));
  }
  EXPECT_TRUE(same) << "the rendered picture is saved in the test's directory";
}

INSTANTIATE_TEST_SUITE_P(Views, ReferenceViewTest, ::testing::ValuesIn(kViews), viewName);

}  // namespace

}  // namespace tarvolo
