// SPDX-License-Identifier: MIT
#pragma once
// The kept scene: what the renderer keeps of a scene between frames, in plain C++ (no
// OpenGL, no window system). Each box's transform into the scene, its faces' colours as set
// and as the general lighting shows them, whether a point light may reach it, and the draws
// that follow from that. A refresh after frames moved places again only the boxes under
// them and says which boxes the renderer must load again.

#include "scene/scene.h"

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace canvas {

/// The most point lights a scene may carry; the shader program with point lights has room
/// for this many.
inline constexpr int kMaxLights = 8;

/// A point light as the shader gets it: scene coordinates; a negative range reaches
/// everywhere.
struct SceneLight {
  glm::vec3 position;
  glm::vec3 color;
  float range;
};

/// Whether `light` may add to any point of the box `worldFromBox` maps the unit box onto:
/// the light's sphere of reach against the box's bounds in scene coordinates, widened a
/// little so that rounding never leaves out a box that a fragment of it could see lit.
bool mayReach(const SceneLight& light, const glm::mat4& worldFromBox);

/// One colour a face, in the face order of Mesh.
using FaceColors = std::array<glm::vec3, scene::Mesh::kFaceCount>;

/// The faces of `mesh`, placed by `worldFromBox`, as the general lighting (ambient and sun)
/// shows them.
FaceColors litFaceColors(const scene::Mesh& mesh, const glm::mat4& worldFromBox);

/// A box of the scene as the renderer keeps it.
struct KeptBox {
  const scene::Mesh* mesh;
  /// Maps the unit box (-0.5 to 0.5) onto the box in scene coordinates.
  glm::mat4 worldFromBox;
  /// Maps the unit box's normals into scene directions (not normalised).
  glm::mat3 worldNormalFromBox;
  /// The faces' colours as set, for the program with point lights, which lights them itself.
  FaceColors faceColors;
  /// A point light may reach it: it is drawn with the point lights.
  bool lit;
};

/// One draw: `count` boxes from box `first` on, with or without the point lights.
struct Draw {
  std::size_t first;
  std::size_t count;
  bool lit;
};

/// The boxes that a refresh changed and the renderer must load again: `count` from box
/// `first` on; `all` when the boxes were made anew (their number may have changed).
struct BoxReload {
  bool all = false;
  std::size_t first = 0;
  std::size_t count = 0;
};

/// The scene as last drawn: its boxes in scene order (frames in the order made, each
/// frame's meshes in the order added), kept while nothing but frames' places changes.
class KeptScene {
 public:
  /// Brings the kept scene up to `root`: made anew when anything but a place changed (or a
  /// frame that carries a light moved), else only the boxes under the frames that moved are
  /// placed again. Throws Error when the scene carries more than kMaxLights lights.
  BoxReload refresh(const scene::Root& root);
  /// Forgets the scene kept: the next refresh makes it anew.
  void clear() { *this = KeptScene{}; }

  /// The boxes, in scene order.
  const std::vector<KeptBox>& boxes() const { return boxes_; }
  /// By box, its faces' colours under the general lighting: what the program without point
  /// lights reads, one box an instance.
  const std::vector<FaceColors>& litColors() const { return litColors_; }
  /// The draws in scene order; each run of boxes that no light reaches is one draw.
  const std::vector<Draw>& draws() const { return draws_; }
  /// The scene's point lights where their frames now are. Throws Error when there are more
  /// than kMaxLights.
  std::vector<SceneLight> lights() const;

 private:
  void rebuild(const scene::Root& root, const std::vector<SceneLight>& lights);
  bool placeBoxesOf(const scene::Frame& frame, const glm::mat4& worldFromLocal,
                    const std::vector<SceneLight>& lights);
  void makeDraws();

  const scene::Root* root_ = nullptr;
  std::uint64_t revision_ = 0;
  std::vector<KeptBox> boxes_;
  std::vector<FaceColors> litColors_;
  std::unordered_map<const scene::Frame*, std::pair<std::size_t, std::size_t>>
      boxesOf_;                                   // first, count
  std::vector<const scene::Frame*> lightFrames_;  // frames that carry lights, in scene order
  std::vector<Draw> draws_;
};

}  // namespace canvas
