// SPDX-License-Identifier: MIT
#include "canvas/view_math.h"

#include "canvas/error.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <cmath>
#include <string>

namespace canvas {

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

namespace lighting {

glm::vec3 towardSun() { return glm::normalize(kTowardSun); }

float sunStrength() { return (1.0f - kAmbient) / towardSun().y; }

}  // namespace lighting

}  // namespace canvas
