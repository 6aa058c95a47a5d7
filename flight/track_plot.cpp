// SPDX-License-Identifier: MIT
#include "flight/track_plot.h"

#include "flight/airfield.h"
#include "flight/scenery.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace tarvolo {

namespace {

/// A box of the airfield seen from above: its extent in x and z and its colour.
struct Patch {
  float minX, maxX, minZ, maxZ;
  glm::vec3 color;
};

/// The airfield's boxes as BuildScenery places them, but the ground plane (the picture's
/// background) and the sight on the camera.
std::vector<Patch> airfieldPatches() {
  scene::Root root;
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  Scenery scenery;
  BuildScenery(scenery, root, camera, [] { return true; });
  std::vector<Patch> patches;
  for (const auto& frame : root.frames()) {
    if (frame.get() == scenery.groundFrame || frame->parent() == &camera ||
        frame.get() == &camera) {
      continue;
    }
    const glm::vec3 origin(frame->worldFromLocal()[3]);
    for (const scene::Mesh* mesh : frame->visuals()) {
      glm::vec3 color{1, 1, 1};
      for (int face = 0; face < scene::Mesh::kFaceCount; ++face) {
        if (mesh->GetFace(face).color() != glm::vec3{1, 1, 1}) {
          color = mesh->GetFace(face).color();
          break;
        }
      }
      const glm::vec3 half = mesh->size() / 2.0f;
      patches.push_back(
          {origin.x - half.x, origin.x + half.x, origin.z - half.z, origin.z + half.z, color});
    }
  }
  return patches;
}

std::string number(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  return std::string(text, end.ptr);
}

std::string colorText(glm::vec3 color) {
  std::string text = "rgb(";
  for (int i = 0; i < 3; ++i) {
    text += std::to_string(static_cast<int>(std::lround(color[i] * 255))) + (i < 2 ? "," : ")");
  }
  return text;
}

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters have no place in XML 1.0.
        out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    }
  }
  return out;
}

/// Maps a range of values onto a range of picture coordinates.
struct Axis {
  double from, to;       // values
  double start, length;  // picture units; a negative length runs backward
  double operator()(double value) const { return start + (value - from) / (to - from) * length; }
};

constexpr double kWidth = 1000;
constexpr double kMargin = 40;
constexpr double kPlanHeight = 560;
constexpr double kProfileHeight = 220;
constexpr glm::vec3 kGrass{0.5f, 0.9f, 0.5f};

}  // namespace

void Track::add(std::uint64_t tick, const StepReadings& readings) {
  ticks_ = tick + 1;
  TrackPoint point{tick, readings.position, last_.distance};
  // A jump back to the start is a restart (R, or the reset of a flight out of bounds).
  point.restarted = started_ && readings.position == kCameraStart && last_.position != kCameraStart;
  if (started_ && !point.restarted) {
    point.distance += std::hypot(static_cast<double>(readings.position.x - last_.position.x),
                                 static_cast<double>(readings.position.z - last_.position.z));
  }
  last_ = point;
  if (readings.touchdown) {
    touchdowns_.emplace_back(*readings.touchdown, point);
  }
  // The last point stays only until the next one is far enough from the point before it.
  if (provisional_) {
    points_.pop_back();
  }
  const bool far =
      points_.empty() ||
      std::hypot(point.distance - points_.back().distance,
                 static_cast<double>(point.position.y - points_.back().position.y)) >= spacing_;
  started_ = true;
  points_.push_back(point);
  provisional_ = !far && !readings.touchdown && !point.restarted;
  if (points_.size() > kMaxPoints) {
    const TrackPoint newest = points_.back();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < points_.size(); i += 2) {
      points_[kept++] = points_[i];
    }
    points_.resize(kept);
    if (points_.back().tick != newest.tick) {
      points_.push_back(newest);
    }
    provisional_ = false;
    spacing_ *= 2;
  }
}

namespace {

/// A view from above: the scene's x and z between these bounds, drawn into the picture's
/// rectangle at (left, top) of the given size, one scale for both, clipped to it.
struct PlanView {
  double minX, maxX, minZ, maxZ;
  double left, top, width, height;
  std::string clipId;
};

/// The track as blue polylines, a new one after each restart, each point placed on the
/// picture by `place` (picture x, y).
template <class Place>
std::string trackLines(const Track& track, const Place& place) {
  std::string svg;
  std::string line;
  const auto endLine = [&] {
    if (!line.empty()) {
      svg += "<polyline points=\"" + line +
             "\" fill=\"none\" stroke=\"blue\" stroke-width=\"1.5\"/>\n";
      line.clear();
    }
  };
  for (const TrackPoint& point : track.points()) {
    if (point.restarted) {
      endLine();
    }
    const auto [x, y] = place(point);
    line += number(x) + "," + number(y) + " ";
  }
  endLine();
  return svg;
}

std::string planPanel(const PlanView& view, const std::vector<Patch>& patches, const Track& track) {
  const double scale =
      std::min(view.width / (view.maxX - view.minX), view.height / (view.maxZ - view.minZ));
  const double centreX = (view.minX + view.maxX) / 2, centreZ = (view.minZ + view.maxZ) / 2;
  // x to the right and z (down the runway) up the page.
  const Axis across{centreX, centreX + 1, view.left + view.width / 2, scale};
  const Axis up{centreZ, centreZ + 1, view.top + view.height / 2, -scale};
  const std::string frame = "x=\"" + number(view.left) + "\" y=\"" + number(view.top) +
                            "\" width=\"" + number(view.width) + "\" height=\"" +
                            number(view.height) + "\"";
  std::string svg = "<clipPath id=\"" + view.clipId + "\"><rect " + frame + "/></clipPath>\n";
  svg += "<rect " + frame + " fill=\"" + colorText(kGrass) + "\"/>\n";
  svg += "<g clip-path=\"url(#" + view.clipId + ")\">\n";
  for (const Patch& patch : patches) {
    svg += "<rect x=\"" + number(across(patch.minX)) + "\" y=\"" + number(up(patch.maxZ)) +
           "\" width=\"" + number(std::max(0.5, (patch.maxX - patch.minX) * scale)) +
           "\" height=\"" + number(std::max(0.5, (patch.maxZ - patch.minZ) * scale)) +
           "\" fill=\"" + colorText(patch.color) + "\"/>\n";
  }
  svg += trackLines(track, [&](const TrackPoint& point) {
    return std::pair{across(point.position.x), up(point.position.z)};
  });
  if (!track.points().empty()) {
    const TrackPoint& first = track.points().front();
    const TrackPoint& last = track.points().back();
    svg += "<circle cx=\"" + number(across(first.position.x)) + "\" cy=\"" +
           number(up(first.position.z)) + "\" r=\"4\" fill=\"blue\"/>\n";
    svg += "<rect x=\"" + number(across(last.position.x) - 4) + "\" y=\"" +
           number(up(last.position.z) - 4) +
           "\" width=\"8\" height=\"8\" fill=\"none\" stroke=\"blue\" stroke-width=\"2\"/>\n";
  }
  for (const auto& [touchdown, point] : track.touchdowns()) {
    svg += "<circle cx=\"" + number(across(point.position.x)) + "\" cy=\"" +
           number(up(point.position.z)) + "\" r=\"6\" fill=\"none\" stroke=\"" +
           (touchdown.onRunway ? "green" : "red") + "\" stroke-width=\"2.5\"/>\n";
  }
  return svg + "</g>\n<rect " + frame + " fill=\"none\" stroke=\"black\"/>\n";
}

const char* gradeName(TouchdownGrade grade) {
  switch (grade) {
    case TouchdownGrade::Smooth: return "smooth";
    case TouchdownGrade::Firm: return "firm";
    case TouchdownGrade::Hard: return "hard";
  }
  return "";
}

}  // namespace

std::string trackPicture(const Track& track, const std::string& title) {
  const std::vector<Patch> patches = airfieldPatches();
  // The close-up: the base with the runway, and a little grass around it.
  PlanView close{-35, 35, -110, 110, 0, 0, 0, 0, "close"};
  PlanView whole{close.minX, close.maxX, close.minZ, close.maxZ, 0, 0, 0, 0, "whole"};
  for (const Patch& patch : patches) {
    whole.minX = std::min(whole.minX, static_cast<double>(patch.minX));
    whole.maxX = std::max(whole.maxX, static_cast<double>(patch.maxX));
    whole.minZ = std::min(whole.minZ, static_cast<double>(patch.minZ));
    whole.maxZ = std::max(whole.maxZ, static_cast<double>(patch.maxZ));
  }
  double maxHeight = 1, maxDistance = 1;
  for (const TrackPoint& point : track.points()) {
    whole.minX = std::min(whole.minX, static_cast<double>(point.position.x));
    whole.maxX = std::max(whole.maxX, static_cast<double>(point.position.x));
    whole.minZ = std::min(whole.minZ, static_cast<double>(point.position.z));
    whole.maxZ = std::max(whole.maxZ, static_cast<double>(point.position.z));
    maxHeight = std::max(maxHeight, static_cast<double>(point.position.y - kGroundLevelY));
    maxDistance = std::max(maxDistance, point.distance);
  }
  const double margin = (whole.maxX - whole.minX + whole.maxZ - whole.minZ) / 40;
  whole.minX -= margin;
  whole.maxX += margin;
  whole.minZ -= margin;
  whole.maxZ += margin;
  const double planTop = kMargin + 30;
  const double closeWidth = kPlanHeight * (close.maxX - close.minX) / (close.maxZ - close.minZ);
  whole.left = kMargin;
  whole.top = planTop;
  whole.width = kWidth - 3 * kMargin - closeWidth;
  whole.height = kPlanHeight;
  close.left = kWidth - kMargin - closeWidth;
  close.top = planTop;
  close.width = closeWidth;
  close.height = kPlanHeight;
  const double profileTop = planTop + kPlanHeight + 50;
  const double profileWidth = kWidth - 2 * kMargin;
  const Axis distanceAxis{0, maxDistance, kMargin, profileWidth};
  const Axis heightAxis{0, maxHeight * 1.05, profileTop + kProfileHeight, -kProfileHeight};
  const double height = profileTop + kProfileHeight + 40;
  const auto text = [](double x, double y, const std::string& words,
                       const std::string& attributes = "") {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\"" + attributes + ">" +
           escaped(words) + "</text>\n";
  };

  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      number(kWidth) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(kWidth) +
      " " + number(height) +
      "\" font-family=\"sans-serif\" font-size=\"13\">\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += text(kMargin, 24, title, " font-size=\"16\"");
  svg += text(kMargin, planTop - 24,
              "From above, down the runway up the page: the start a dot, the end a square; " +
                  std::to_string(track.touchdowns().size()) +
                  " touchdowns, green on the runway, red off it.");
  svg += text(whole.left, planTop - 6, "The whole flight");
  svg += text(close.left, planTop - 6, "The runway");
  svg += planPanel(whole, patches, track);
  svg += planPanel(close, patches, track);
  svg += text(kMargin, profileTop - 6,
              "Height above the runway over the distance flown (" + number(maxDistance) +
                  " units flown, highest " + number(maxHeight) + ")");
  svg += "<rect x=\"" + number(kMargin) + "\" y=\"" + number(profileTop) + "\" width=\"" +
         number(profileWidth) + "\" height=\"" + number(kProfileHeight) +
         "\" fill=\"none\" stroke=\"black\"/>\n";
  svg += trackLines(track, [&](const TrackPoint& point) {
    return std::pair{distanceAxis(point.distance), heightAxis(point.position.y - kGroundLevelY)};
  });
  for (const auto& [touchdown, point] : track.touchdowns()) {
    const std::string color = touchdown.onRunway ? "green" : "red";
    const double x = distanceAxis(point.distance);
    const double y = heightAxis(point.position.y - kGroundLevelY);
    svg += "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) +
           "\" r=\"6\" fill=\"none\" stroke=\"" + color + "\" stroke-width=\"2.5\"/>\n";
    svg +=
        text(x + 4, y - 10,
             std::string(touchdown.onRunway ? "on" : "off") + " the runway, " +
                 gradeName(touchdown.grade) + ", climb " + number(touchdown.climb),
             " fill=\"" + color + "\" text-anchor=\"" + (x > kWidth / 2 ? "end" : "start") + "\"");
  }
  return svg + "</svg>\n";
}

}  // namespace tarvolo
