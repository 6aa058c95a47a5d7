// SPDX-License-Identifier: MIT
// The main window and the help window on a high-density screen (QT_SCALE_FACTOR=2, in a
// child process) beside the same checks at scale factor 1: the windows, the readouts and
// the radar keep the design's proportions at twice the pixels, and the view is rendered
// at the device pixel ratio, so the runway's edges stay as sharp as at scale 1 rather
// than being an enlarged picture. Everything is read off the X server's screen.
#include "ui/frm_main.h"

#include "flight/readout_list.h"
#include "help/frm_help.h"
#include "tests/support/named_child.h"
#include "tests/support/private_display.h"
#include "tests/support/test_environment.h"
#include "tests/support/window_options.h"
#include "ui/attitude_indicator.h"
#include "ui/picture_box.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvolo {

namespace {

/// Channel tolerance when telling the base's and the runway's greys apart.
constexpr int kGreyTolerance = 6;
/// How far (device pixels) a row's blend from base to runway may reach beyond what the
/// edge's own slant covers: about one pixel of multisampled blend and one of rounding.
constexpr double kEdgeBlendPixels = 2.0;
/// How far (device pixels, per unit of scale) the readouts' ink may differ from the
/// font's glyph height: hinting at each pixel size rounds glyph heights by a pixel or two.
constexpr int kInkSlackPixels = 2;
/// Design sizes in pixels at scale factor 1.
constexpr QSize kClientSize(755, 291);
constexpr QSize kHelpSize(393, 270);

const QColor kBaseGrey(64, 64, 64);
const QColor kRunwayGrey(128, 128, 128);
const QColor kRadarBack(128, 255, 128);

struct ScaleRow {
  const char* name;
  int factor;
};
void PrintTo(const ScaleRow& row, std::ostream* out) { *out << row.name; }

bool near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

/// What the X server shows of `widget`, in device pixels.
QImage onScreen(const QWidget& widget) {
  const QPoint at = widget.mapToGlobal(QPoint(0, 0));
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, at.x(), at.y(), widget.width(), widget.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

/// The smallest rectangle holding every pixel of `image` for which `match` holds.
template <typename Match>
QRect boundingBox(const QImage& image, Match match) {
  QRect box;
  for (int row = 0; row < image.height(); ++row) {
    for (int column = 0; column < image.width(); ++column) {
      if (match(image.pixelColor(column, row))) {
        box |= QRect(column, row, 1, 1);
      }
    }
  }
  return box;
}

/// The runway's left edge in a view of the start: for each row where the dark base lies
/// left of the runway, the pixels that blend the two, and the edge's slant.
struct EdgeSharpness {
  int rows = 0;
  double meanBlendPixels = 0;  // per row, between the last base and the first runway pixel
  double slantPixels = 0;      // columns the edge moves per row
};

EdgeSharpness runwayEdge(const QImage& view) {
  std::vector<double> centres;
  std::vector<double> rowsAt;
  double blend = 0;
  for (int row = view.height() / 2; row < view.height() * 2 / 3; ++row) {
    int column = 0;
    while (column < view.width() &&
           !near(view.pixelColor(column, row), kBaseGrey, kGreyTolerance)) {
      ++column;
    }
    while (column < view.width() && near(view.pixelColor(column, row), kBaseGrey, kGreyTolerance)) {
      ++column;
    }
    const int firstBlend = column;
    while (column < view.width() &&
           !near(view.pixelColor(column, row), kRunwayGrey, kGreyTolerance)) {
      ++column;
    }
    if (column >= view.width() || firstBlend == 0 || column - firstBlend > view.width() / 8) {
      continue;
    }
    blend += column - firstBlend;
    centres.push_back((firstBlend + column) / 2.0);
    rowsAt.push_back(row);
  }
  EdgeSharpness edge;
  edge.rows = static_cast<int>(centres.size());
  if (edge.rows < 2) {
    return edge;
  }
  edge.meanBlendPixels = blend / edge.rows;
  edge.slantPixels =
      std::abs((centres.back() - centres.front()) / (rowsAt.back() - rowsAt.front()));
  return edge;
}

class HighDensityTest : public ::testing::TestWithParam<ScaleRow> {
 protected:
  /// True when this run is the parent of a child that runs the test at its scale factor.
  bool runsInAChild() {
    if (GetParam().factor == 1 || inChildProcess()) {
      return false;
    }
    // A screen large enough for the main window at twice its pixels.
    runInChildProcess({{"QT_SCALE_FACTOR", QString::number(GetParam().factor)},
                       {kScreenVariable, QStringLiteral("2560x2048x24")}});
    return true;
  }

  void startMainWindow() {
    form = std::make_unique<frmMain>(testWindowOptions([this](int status) { endStatus = status; }));
    ASSERT_TRUE(form->startUp());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_EQ(form->devicePixelRatioF(), GetParam().factor);
    // Until the view has been presented a few times, the screen may not show it yet.
    while (form->canvasControl().framesRendered() < 5) {
      ASSERT_TRUE(form->tick());
    }
  }

  std::optional<int> endStatus;
  std::unique_ptr<frmMain> form;
};

TEST_P(HighDensityTest, WindowReadoutsAndRadarAreTheDesignAtTheScale) {
  if (runsInAChild()) return;
  startMainWindow();
  const int factor = GetParam().factor;
  EXPECT_EQ(form->clientArea().size(), kClientSize);
  EXPECT_EQ(onScreen(form->clientArea()).size(), kClientSize * factor);

  // The radar's picture fills its design place, twice as many pixels each way.
  const QImage radar = onScreen(namedChild<PictureBox>(*form, "picPos"));
  EXPECT_EQ(radar.size(), QSize(100, 97) * factor);
  EXPECT_EQ(boundingBox(radar, [](QColor c) { return c == kRadarBack; }), radar.rect());
  // The aircraft's mark at the start, heading 0: 7 pixels wide and 9 tall at the design
  // size (tests/ui/radar_test.cpp), each pixel a factor x factor block.
  const QRect mark = boundingBox(radar, [](QColor c) { return c == QColor(Qt::black); });
  EXPECT_EQ(mark.size(), QSize(7, 9) * factor);

  // The attitude indicator's face fills its place at the device's pixels: level, the sky
  // above the middle and the ground below.
  const AttitudeIndicator& indicator = namedChild<AttitudeIndicator>(*form, "picAttitude");
  const QImage face = onScreen(indicator);
  EXPECT_EQ(face.size(), QSize(45, 45) * factor);
  EXPECT_EQ(indicator.image().size(), QSize(45, 45) * factor);
  EXPECT_EQ(face.pixelColor(face.width() - 1, 0), AttitudeIndicator::kSkyColor);
  EXPECT_EQ(face.pixelColor(face.width() - 1, face.height() - 1), AttitudeIndicator::kGroundColor);

  // The readouts' text is drawn at the device's resolution: its ink is as tall, in device
  // pixels, as the font's glyphs at the scale.
  for (const Readout& readout : kReadouts) {
    QLabel* label = &namedChild<QLabel>(*form, std::string(readout.name).c_str());
    SCOPED_TRACE(label->text().toStdString());
    ASSERT_TRUE(label->text().startsWith(
        QString::fromUtf8(readout.prefix.data(), static_cast<qsizetype>(readout.prefix.size()))));
    const QImage text = onScreen(*label);
    EXPECT_EQ(text.size(), label->size() * factor);
    // Left of the view, which lies over the wider labels.
    const int clear = std::min(form->canvasControl().x() - label->x(), label->width()) * factor;
    const QRect ink = boundingBox(text.copy(0, 0, clear, text.height()), [](QColor c) {
      return c.red() < 128 && c.green() < 128 && c.blue() < 128;
    });
    const int glyphs = QFontMetrics(label->font()).tightBoundingRect(label->text()).height();
    EXPECT_NEAR(ink.height(), glyphs * factor, kInkSlackPixels * factor);
  }
}

TEST_P(HighDensityTest, ViewIsRenderedAtTheDevicePixelRatio) {
  if (runsInAChild()) return;
  startMainWindow();
  const int factor = GetParam().factor;
  canvas::RMCanvas& view = form->canvasControl();
  const QImage shown = onScreen(view);
  ASSERT_EQ(shown.size(), view.size() * factor);
  EXPECT_EQ(view.grabFrame().size(), view.size() * factor);

  const EdgeSharpness edge = runwayEdge(shown);
  ASSERT_GE(edge.rows, 10 * factor) << "the runway's left edge was not found";
  // A slanted edge blends over about as many columns as it moves per row, plus about one;
  // an enlarged picture would blend over twice that.
  EXPECT_LE(edge.meanBlendPixels, edge.slantPixels + kEdgeBlendPixels)
      << "slant " << edge.slantPixels << " columns per row";

  if (factor > 1) {
    // The measure tells an enlarged picture: the same view at scale 1, enlarged.
    const QImage enlarged =
        shown.scaled(shown.size() / factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const EdgeSharpness blurred = runwayEdge(enlarged);
    EXPECT_GT(blurred.meanBlendPixels, blurred.slantPixels + kEdgeBlendPixels);
  }
}

TEST_P(HighDensityTest, HelpWindowIsTheDesignAtTheScale) {
  if (runsInAChild()) return;
  startMainWindow();
  const int factor = GetParam().factor;
  form->help().show();
  help::frmHelp* help = form->help().window();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
  EXPECT_EQ(help->size(), kHelpSize);
  EXPECT_EQ(help->devicePixelRatioF(), factor);
  QCoreApplication::processEvents();
  EXPECT_EQ(onScreen(*help).size(), kHelpSize * factor);
  EXPECT_EQ(onScreen(namedChild<QPushButton>(*help, "OKButton")).size(),
            namedChild<QPushButton>(*help, "OKButton").size() * factor);
}

const ScaleRow kScales[] = {{"ScaleFactorOne", 1}, {"ScaleFactorTwo", 2}};

INSTANTIATE_TEST_SUITE_P(, HighDensityTest, ::testing::ValuesIn(kScales),
                         [](const ::testing::TestParamInfo<ScaleRow>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace

}  // namespace tarvolo
