// SPDX-License-Identifier: MIT
#include "scene/view_math.h"

#include "scene/error.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace scene {

glm::vec2 viewHalfExtents(float width, float height) {
  if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height))) {
    throw Error("view: size " + tarvolo::errorNumberText(width) + " x " +
                tarvolo::errorNumberText(height) + " has no area");
  }
  // The canvas's one field of view: at unit distance the larger side spans -0.5 to 0.5
  // (about 53 degrees) and the smaller side its share of that, so a pixel covers the same
  // angle across as down and no window shape stretches the picture.
  constexpr float kField = 0.5f;
  if (width >= height) {
    return {kField, kField * height / width};
  }
  return {kField * width / height, kField};
}

glm::mat4 clipFromEye(float width, float height, float front, float back) {
  if (!(front > 0 && back > front && std::isfinite(back))) {
    throw Error("view: clipping distances front " + tarvolo::errorNumberText(front) + ", back " +
                tarvolo::errorNumberText(back) + " are not 0 < front < back");
  }
  const glm::vec2 half = viewHalfExtents(width, height) * front;
  return glm::frustum(-half.x, half.x, -half.y, half.y, front, back);
}

glm::mat4 eyeFromWorld(const glm::mat4& worldFromCamera) {
  const glm::mat4 glEyeFromCamera = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
  return glEyeFromCamera * glm::inverse(worldFromCamera);
}

std::vector<UnitBoxCorner> unitBoxTriangles() {
  // A first axis in each face's plane; the second is normal x u.
  constexpr std::array<glm::vec3, kFaceNormals.size()> faceU{
      {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}}};
  std::vector<UnitBoxCorner> corners;
  for (std::size_t face = 0; face < kFaceNormals.size(); ++face) {
    const glm::vec3 n = kFaceNormals[face];
    const glm::vec3 u = faceU[face];
    const glm::vec3 v = glm::cross(n, u);  // so that u x v == n
    for (const auto& [su, sv] : std::array<std::pair<float, float>, 6>{
             {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}}}) {
      corners.push_back({0.5f * n + 0.5f * su * u + 0.5f * sv * v, static_cast<int>(face)});
    }
  }
  return corners;
}

namespace lighting {

glm::vec3 towardSun() { return glm::normalize(kTowardSun); }

float sunStrength() { return (1.0f - kAmbient) / towardSun().y; }

glm::vec3 litColor(glm::vec3 color, glm::vec3 normal) {
  const float light = kAmbient + sunStrength() * std::max(glm::dot(normal, towardSun()), 0.0f);
  return glm::min(color * light, 1.0f);
}

}  // namespace lighting

}  // namespace scene
