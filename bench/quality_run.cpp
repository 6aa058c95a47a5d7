// SPDX-License-Identifier: MIT
#include "bench/quality_run.h"

#include "canvas/renderer.h"
#include "flight/airfield.h"
#include "flight/scenery.h"

#include <QImage>
#include <QSize>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace bench {

namespace {

/// The camera's place for a view, from its start: a position, then turns about its own
/// y, x and z axes, radians (as the reference pictures' test places it).
struct Pose {
  float x, y, z, heading, pitch, bank;
};

struct View {
  const char* name;
  QSize pixels;
  std::optional<Pose> pose;
};

constexpr float kPi = std::numbers::pi_v<float>;
const View kViews[] = {
    {"start_651x291", {651, 291}, std::nullopt},
    {"start_960x540", {960, 540}, std::nullopt},
    {"flight_651x291", {651, 291}, Pose{-40, -50, -110, 0.2f, 0.12f, 0.05f}},
    {"flight_960x540", {960, 540}, Pose{-40, -50, -110, 0.2f, 0.12f, 0.05f}},
    {"markers_651x291", {651, 291}, Pose{-21, -56.5f, 150, 0.05f, 0.03f, -0.1f}},
    {"back_651x291", {651, 291}, Pose{0, -45, 60, kPi - 0.3f, 0.2f, 0}},
    {"start_1920x1080", {1920, 1080}, std::nullopt},
};

/// The supersampling factor a side: 4 x 4 = 16 samples a pixel.
constexpr int kSuper = 4;

/// The airfield as the program builds it, the camera at its start.
struct Airfield {
  scene::Root root;
  scene::Frame* camera = nullptr;
  scene::Viewport viewport;
  tarvolo::Scenery scenery;

  Airfield() {
    camera = &root.CreateFrame(root.SceneFrame());
    viewport.SetBack(tarvolo::kBackClipDistance);
    root.SceneFrame().SetSceneBackgroundRGB(tarvolo::kSkyColor.r, tarvolo::kSkyColor.g,
                                            tarvolo::kSkyColor.b);
    tarvolo::BuildScenery(scenery, root, *camera, [] { return true; });
    camera->SetPosition(camera, tarvolo::kCameraStart.x, tarvolo::kCameraStart.y,
                        tarvolo::kCameraStart.z);
  }

  void place(const Pose& p) {
    camera->SetPosition(nullptr, p.x, p.y, p.z);
    camera->AddRotation(scene::Combine::Before, 0, 1, 0, p.heading);
    camera->AddRotation(scene::Combine::Before, 1, 0, 0, p.pitch);
    camera->AddRotation(scene::Combine::Before, 0, 0, 1, p.bank);
  }

  canvas::SceneView view() const { return {root, *camera, viewport}; }
};

/// A picture as floats, three channels a pixel, and which pixels lie on an edge.
struct Picture {
  QSize size;
  std::vector<float> rgb;
  std::vector<bool> edge;
};

/// Saves `image` as NAME.png in the directory TARVOLO_QUALITY_PICTURES names, if it is set.
void keep(const QImage& image, const std::string& name) {
  if (const char* dir = std::getenv("TARVOLO_QUALITY_PICTURES")) {
    image.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
  }
}

Picture fromImage(const QImage& image) {
  Picture p{image.size(), {}, {}};
  p.rgb.reserve(static_cast<std::size_t>(image.width() * image.height() * 3));
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      p.rgb.push_back(static_cast<float>(qRed(line[x])));
      p.rgb.push_back(static_cast<float>(qGreen(line[x])));
      p.rgb.push_back(static_cast<float>(qBlue(line[x])));
    }
  }
  return p;
}

/// The 16-sample picture: drawn with one sample at four times the size a side, each pixel
/// the mean of its 4 x 4 samples; an edge pixel is one whose samples are not all alike.
Picture supersampled(canvas::Renderer& renderer, const canvas::SceneView& view, QSize size) {
  const QImage big = renderer.grab(view, size * kSuper, 1, false);
  Picture p{size, std::vector<float>(static_cast<std::size_t>(size.width() * size.height() * 3)),
            std::vector<bool>(static_cast<std::size_t>(size.width() * size.height()))};
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      std::array<float, 3> sum{};
      const QRgb first = big.pixel(x * kSuper, y * kSuper);
      bool alike = true;
      for (int sy = 0; sy < kSuper; ++sy) {
        const auto* line = reinterpret_cast<const QRgb*>(big.constScanLine(y * kSuper + sy));
        for (int sx = 0; sx < kSuper; ++sx) {
          const QRgb s = line[x * kSuper + sx];
          alike = alike && (s & 0xffffff) == (first & 0xffffff);
          sum[0] += static_cast<float>(qRed(s));
          sum[1] += static_cast<float>(qGreen(s));
          sum[2] += static_cast<float>(qBlue(s));
        }
      }
      const std::size_t at = static_cast<std::size_t>(y * size.width() + x);
      for (int c = 0; c < 3; ++c) {
        p.rgb[at * 3 + c] = sum[static_cast<std::size_t>(c)] / (kSuper * kSuper);
      }
      p.edge[at] = !alike;
    }
  }
  return p;
}

/// The ways the canvas can draw a view, and the one candidate drawn here only: four samples
/// at half the size a side, scaled up linearly.
enum class Way { OneSample, EdgePass, FourSamples, FourSamplesHalfScale };
constexpr std::array<Way, 4> kWays{Way::OneSample, Way::EdgePass, Way::FourSamples,
                                   Way::FourSamplesHalfScale};
const char* wayName(Way w) {
  switch (w) {
    case Way::OneSample: return "1 sample";
    case Way::EdgePass: return "1 sample + edge pass";
    case Way::FourSamples: return "4 samples";
    case Way::FourSamplesHalfScale: return "4 samples at half scale";
  }
  return "?";
}

Picture drawn(canvas::Renderer& renderer, const canvas::SceneView& view, QSize size, Way way) {
  switch (way) {
    case Way::OneSample: return fromImage(renderer.grab(view, size, 1, false));
    case Way::EdgePass: return fromImage(renderer.grab(view, size, 1, true));
    case Way::FourSamples: return fromImage(renderer.grab(view, size, 4));
    case Way::FourSamplesHalfScale:
      return fromImage(renderer.grab(view, size / 2, 4)
                           .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB32));
  }
  return {};
}

QImage toImage(const Picture& p) {
  QImage image(p.size, QImage::Format_RGB32);
  for (int y = 0; y < p.size.height(); ++y) {
    for (int x = 0; x < p.size.width(); ++x) {
      const std::size_t at = static_cast<std::size_t>(y * p.size.width() + x) * 3;
      image.setPixel(x, y,
                     qRgb(static_cast<int>(std::lround(p.rgb[at])),
                          static_cast<int>(std::lround(p.rgb[at + 1])),
                          static_cast<int>(std::lround(p.rgb[at + 2]))));
    }
  }
  return image;
}

/// Mean absolute error a channel of `p` against `reference` over the reference's edge
/// pixels.
double edgeError(const Picture& p, const Picture& reference, int* edges = nullptr) {
  double sum = 0;
  int count = 0;
  for (std::size_t i = 0; i < reference.edge.size(); ++i) {
    if (!reference.edge[i]) {
      continue;
    }
    ++count;
    for (std::size_t c = 0; c < 3; ++c) {
      sum += std::abs(p.rgb[i * 3 + c] - reference.rgb[i * 3 + c]);
    }
  }
  if (edges != nullptr) {
    *edges = count;
  }
  return count > 0 ? sum / (3.0 * count) : 0;
}

}  // namespace

void qualityRun() {
  canvas::Renderer renderer(canvas::Renderer::requestedFormat(false));
  auto field = std::make_unique<Airfield>();
  std::printf("| view | edge pixels |");
  for (const Way w : kWays) {
    std::printf(" %s |", wayName(w));
  }
  std::printf("\n|---|---|---|---|---|---|\n");
  for (const View& v : kViews) {
    field = std::make_unique<Airfield>();
    if (v.pose) {
      field->place(*v.pose);
    }
    const Picture reference = supersampled(renderer, field->view(), v.pixels);
    int edges = 0;
    edgeError(reference, reference, &edges);
    std::printf("| %s | %d |", v.name, edges);
    keep(toImage(reference), std::string(v.name) + "-16");
    for (const Way w : kWays) {
      const Picture picture = drawn(renderer, field->view(), v.pixels, w);
      keep(toImage(picture), std::string(v.name) + "-" + std::to_string(static_cast<int>(w)));
      std::printf(" %.2f |", edgeError(picture, reference));
    }
    std::printf("\n");
    std::fflush(stdout);
  }

  // Rolling down the runway: the camera moves forward a little each frame. Flicker: how much
  // a way's frame-to-frame change differs from the supersampled pictures', a channel, over
  // the pixels where either changes.
  constexpr int kFrames = 40;
  constexpr float kStep = 0.35f;  // scene units a frame, about 21 a second at 60 Hz
  for (const QSize size : {QSize(651, 291), QSize(1920, 1080)}) {
    std::array<double, kWays.size()> flicker{};
    std::array<double, kWays.size() + 1> change{};  // and the supersampled pictures'
    std::optional<Picture> lastReference;
    std::array<std::optional<Picture>, kWays.size()> last;
    double counted = 0;
    field = std::make_unique<Airfield>();
    for (int f = 0; f < kFrames; ++f) {
      scene::Frame& camera = *field->camera;
      camera.SetPosition(&camera, 0, 0, kStep);
      Picture reference = supersampled(renderer, field->view(), size);
      std::array<Picture, kWays.size()> now;
      for (std::size_t w = 0; w < kWays.size(); ++w) {
        now[w] = drawn(renderer, field->view(), size, kWays[w]);
      }
      if (lastReference) {
        for (std::size_t i = 0; i < reference.rgb.size(); ++i) {
          const double dr = reference.rgb[i] - lastReference->rgb[i];
          change[kWays.size()] += std::abs(dr);
          for (std::size_t w = 0; w < kWays.size(); ++w) {
            const double d = now[w].rgb[i] - last[w]->rgb[i];
            change[w] += std::abs(d);
            flicker[w] += std::abs(d - dr);
          }
        }
        counted += static_cast<double>(reference.rgb.size());
      }
      lastReference = std::move(reference);
      for (std::size_t w = 0; w < kWays.size(); ++w) {
        last[w] = std::move(now[w]);
      }
    }
    std::printf("\nRolling %d frames at %dx%d, %.2f units a frame: mean a channel and pixel\n",
                kFrames, size.width(), size.height(), static_cast<double>(kStep));
    std::printf("| way | frame-to-frame change | differs from the supersampled change |\n");
    std::printf("|---|---|---|\n");
    for (std::size_t w = 0; w < kWays.size(); ++w) {
      std::printf("| %s | %.3f | %.3f |\n", wayName(kWays[w]), change[w] / counted,
                  flicker[w] / counted);
    }
    std::printf("| 16 samples | %.3f | 0 |\n", change[kWays.size()] / counted);
    std::fflush(stdout);
  }
}

}  // namespace bench
