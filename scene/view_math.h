// SPDX-License-Identifier: MIT
#pragma once
// The camera's projection and the canvas's general lighting: the numbers the renderer
// hands to OpenGL, kept apart so that their meaning can be checked without a display.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <vector>

namespace scene {

/// Half the view's width and height at unit distance from the eye: 0.5 on the larger
/// side, the other in proportion to the view's sides (any unit, both positive).
glm::vec2 viewHalfExtents(float width, float height);

/// OpenGL clip coordinates from OpenGL eye coordinates (right-handed, looking along -z)
/// for a view of `width` by `height` (any unit, both positive) that shows what lies
/// between `front` and `back` scene units ahead of the eye.
glm::mat4 clipFromEye(float width, float height, float front, float back);

/// OpenGL eye coordinates from scene coordinates for a camera frame with that transform.
/// The scene is left-handed with the camera looking along its own +z; OpenGL's eye looks
/// along -z, so the camera's z is turned around.
glm::mat4 eyeFromWorld(const glm::mat4& worldFromCamera);

/// The outward normals of a box's six faces, in the face order of Mesh: -z, +z, -x, +x, +y,
/// -y.
inline constexpr std::array<glm::vec3, 6> kFaceNormals{
    {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}};

/// A corner of a triangle of the unit box, and the face it belongs to.
struct UnitBoxCorner {
  glm::vec3 position;  // -0.5 to 0.5 on each axis
  int face;
};

/// The unit box, two triangles a face, in the face order of kFaceNormals. Each triangle
/// (a, b, c) has (b - a) x (c - a) along the face's outward normal in the scene's
/// coordinates; the view's turn of z makes them run clockwise on the screen.
std::vector<UnitBoxCorner> unitBoxTriangles();

/// The canvas's general lighting, the same for every scene. A face receives the ambient
/// share of its colour plus the fixed directional light's share; a face turned straight
/// up receives exactly its own colour.
namespace lighting {
/// Share of a face's colour that the ambient term gives.
inline constexpr float kAmbient = 0.45f;
/// Direction toward the fixed light, scene coordinates, not normalised: mostly from
/// above, a little from the right and from behind a camera that looks along +z.
inline constexpr glm::vec3 kTowardSun{0.25f, 1.0f, -0.5f};
/// Unit direction toward the fixed light, scene coordinates.
glm::vec3 towardSun();
/// Strength of the fixed light: kAmbient + sunStrength() * towardSun().y == 1.
float sunStrength();
/// `color` as the general lighting shows it on a face whose outward normal in the scene is
/// `normal` (unit length): the ambient share plus the fixed light's, each component at
/// most 1.
glm::vec3 litColor(glm::vec3 color, glm::vec3 normal);
}  // namespace lighting

}  // namespace scene
