// SPDX-License-Identifier: MIT
#pragma once
// Turns and poses worked out in double precision, independently of the scene's own
// single-precision arithmetic, for tests to compare frames with.

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <glm/vec3.hpp>

#include <cmath>

namespace exact {

/// Turns `v` by `angleRad` about the unit `axis`, in the scene's sense (about y, +z toward
/// +x): v cos a + (axis x v) sin a + axis (axis . v)(1 - cos a).
inline glm::dvec3 turned(glm::dvec3 v, glm::dvec3 axis, double angleRad) {
  return v * std::cos(angleRad) + glm::cross(axis, v) * std::sin(angleRad) +
         axis * glm::dot(axis, v) * (1 - std::cos(angleRad));
}

/// The turn about `axis` (any length but zero) as a matrix whose columns are the turned
/// unit axes.
inline glm::dmat3 turn(glm::dvec3 axis, double angleRad) {
  axis = glm::normalize(axis);
  return {turned({1, 0, 0}, axis, angleRad), turned({0, 1, 0}, axis, angleRad),
          turned({0, 0, 1}, axis, angleRad)};
}

/// A frame's place: its own axes (columns) and origin in the coordinates it is placed in.
struct Pose {
  glm::dmat3 axes{1.0};
  glm::dvec3 origin{0.0};

  glm::dvec3 point(glm::dvec3 local) const { return axes * local + origin; }
  glm::dvec3 direction(glm::dvec3 local) const { return axes * local; }
  /// The axes are orthonormal, so the inverse turn is the transpose.
  glm::dvec3 localPoint(glm::dvec3 outer) const { return glm::transpose(axes) * (outer - origin); }
  /// `inner`, placed in this pose's coordinates, in the coordinates this pose is placed in.
  Pose of(const Pose& inner) const { return {axes * inner.axes, point(inner.origin)}; }
};

/// The largest entry of |B^T B - I| for the axes B, columns given in single precision.
inline double orthonormalityError(const glm::mat3& axes) {
  const glm::dmat3 b(axes);
  const glm::dmat3 e = glm::transpose(b) * b - glm::dmat3(1.0);
  double largest = 0;
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      largest = std::fmax(largest, std::abs(e[c][r]));
    }
  }
  return largest;
}

}  // namespace exact
