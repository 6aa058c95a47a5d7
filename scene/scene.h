// SPDX-License-Identifier: MIT
#pragma once
// The retained-mode scene: a tree of frames carrying box meshes and lights, a viewport
// and the root that makes them. Plain C++: no window system, no OpenGL.
//
// Scene coordinates are left-handed: x to the right, y up, z forward into the view.
// Lengths are scene units, angles radians, colour components 0 to 1, all single
// precision. A positive angle about x turns +y toward +z, about y turns +z toward +x,
// about z turns +x toward +y.

#include "scene/error.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scene {

/// Three single-precision coordinates x, y and z: the vector GetPosition returns. It is
/// GLM's, the one vector type of the scene's interface (colours too are glm::vec3, red,
/// green and blue as r, g and b).
using Vector3 = glm::vec3;

class Root;

/// How AddTranslation and AddRotation combine a new transform with the frame's own: before
/// it, so that the motion follows the frame's own axes (1, the one way the canvas has).
enum class Combine { Before = 1 };

/// The kinds of light: a point light (1) is the one kind the canvas has.
enum class LightType { Point = 1 };

/// One face of a box mesh. A new face is white.
class Face {
 public:
  /// Sets the face's colour; components must be finite.
  void SetColorRGB(float r, float g, float b);
  glm::vec3 color() const { return color_; }

 private:
  friend class Mesh;
  const Root* root_ = nullptr;
  glm::vec3 color_{1, 1, 1};
};

/// A six-faced box centred on the origin of the frame it is added to: `width` along x,
/// `height` along y, `depth` along z. Faces 0 and 1 face along -z and +z (front, back),
/// 2 and 3 along -x and +x, 4 and 5 along +y and -y (top, bottom).
class Mesh {
 public:
  Mesh(const Root& root, float width, float height, float depth);
  /// The face with that 0-based index (0 to 5); any other index is an error.
  Face& GetFace(int index);
  const Face& GetFace(int index) const;
  glm::vec3 size() const { return size_; }
  const Root& root() const { return *root_; }

  static constexpr int kFaceCount = 6;

 private:
  const Root* root_;
  glm::vec3 size_;
  std::array<Face, kFaceCount> faces_{};
};

/// A point light. It has no effect beyond its range.
class Light {
 public:
  Light(const Root& root, glm::vec3 color);
  /// Distance in scene units beyond which the light has no effect; must be >= 0.
  void SetRange(float distance);
  glm::vec3 color() const { return color_; }
  /// Unset until SetRange: unlimited.
  std::optional<float> range() const { return range_; }
  const Root& root() const { return *root_; }

 private:
  const Root* root_;
  glm::vec3 color_;
  std::optional<float> range_;
};

/// The camera's view: what lies farther than the back distance is not drawn.
class Viewport {
 public:
  /// Back clipping distance in scene units; must be finite and greater than the front.
  void SetBack(float distance);
  float back() const { return back_; }
  /// Front clipping distance: nothing nearer to the eye is drawn.
  float front() const { return front_; }

 private:
  float back_ = 100;
  float front_ = 1;
};

/// A node of the scene tree: a position and orientation relative to its parent, the
/// meshes and lights it carries, and a spin that every scene step applies.
class Frame {
 public:
  Frame(Root& root, Frame* parent);
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  /// Draws `mesh` in this frame's coordinates.
  void AddVisual(Mesh& mesh);
  /// Places `light` at this frame's origin.
  void AddLight(Light& light);

  /// Moves the origin to (x, y, z) in `reference`'s coordinates; no reference means the
  /// parent's, and the frame itself as reference moves it by (x, y, z) along its own axes.
  void SetPosition(const Frame* reference, float x, float y, float z);
  /// The origin in `reference`'s coordinates; no reference means the parent's.
  Vector3 GetPosition(const Frame* reference) const;

  /// Moves the frame by (x, y, z) along its own axes.
  void AddTranslation(Combine combine, float x, float y, float z);
  /// Where AddTranslation(Combine::Before, x, y, z) would put the origin, in the parent's
  /// coordinates, computed as it does; not finite where that move would fail.
  glm::vec3 originAfterTranslation(float x, float y, float z) const;
  /// Turns the frame by `angle` radians about its own origin, around the axis
  /// (ax, ay, az) of its own coordinates.
  /// Like every turn, it leaves the axes orthonormal: rounding drift is taken out.
  void AddRotation(Combine combine, float ax, float ay, float az, float angle);
  /// From now on every scene step turns the frame by `angle` radians about its own
  /// origin, around the axis given in `reference`'s coordinates (none: the parent's).
  /// Replaces the previous setting.
  void SetRotation(const Frame* reference, float ax, float ay, float az, float angle);
  /// Puts the frame back as it was made: at its parent's origin, unrotated, with no
  /// rotation set by SetRotation.
  void ResetPlacement();

  /// Colour behind all geometry of the scene this frame belongs to.
  void SetSceneBackgroundRGB(float r, float g, float b);

  /// The frame's transform: maps this frame's coordinates into its parent's. Always a
  /// rotation (orthonormal axes, up to rounding) plus an origin.
  const glm::mat4& parentFromLocal() const { return parentFromLocal_; }
  /// Maps this frame's coordinates into the scene's (the top of the tree).
  glm::mat4 worldFromLocal() const;

  Frame* parent() const { return parent_; }
  const std::vector<Frame*>& children() const { return children_; }
  const std::vector<Mesh*>& visuals() const { return visuals_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const Root& root() const { return *root_; }

 private:
  friend class Root;

  struct Spin {
    const Frame* reference;
    glm::vec3 axis;
    float angleRad;
  };

  void checkReference(const Frame* reference, const char* operation) const;
  /// Applies the spin set by SetRotation once (Root::Update does, for every frame).
  void applySpin();
  /// The parent's transform into the scene's coordinates (identity for the scene frame).
  glm::mat4 worldFromParent() const;
  /// Moves the origin to `point`, in the parent's coordinates.
  void setOrigin(glm::vec3 point);
  /// Turns about the frame's own origin, around `axis` of its own coordinates.
  void turnAboutOwnAxis(float angleRad, glm::vec3 axis);
  /// Turns about the frame's own origin, around `axis` of the parent's coordinates.
  void turnAboutParentAxis(float angleRad, glm::vec3 axis);
  /// Brings the rotation part back to orthonormal axes once it has drifted from them.
  void orthonormalize();
  /// Lists the frame among those moved since the renderer last looked (once).
  void noteMoved();

  Root* root_;
  Frame* parent_;
  std::vector<Frame*> children_;
  std::vector<Mesh*> visuals_;
  std::vector<Light*> lights_;
  glm::mat4 parentFromLocal_{1.0f};
  std::optional<Spin> spin_;
  bool listedMoved_ = false;
};

/// The retained-mode root: makes frames, lights and box meshes, owns them all for its
/// whole life, and holds the scene frame at the top of the tree.
class Root {
 public:
  Root();
  Root(const Root&) = delete;
  Root& operator=(const Root&) = delete;

  /// A new frame, child of `parent`, at the parent's origin.
  Frame& CreateFrame(Frame& parent);
  /// A new light of the given type (a point light) and colour.
  Light& CreateLightRGB(LightType type, float r, float g, float b);
  /// A new box mesh; each size must be positive and finite.
  Mesh& CreateBox(float width, float height, float depth);

  /// The top of the tree: it has no parent.
  Frame& SceneFrame() { return *frames_.front(); }
  const Frame& SceneFrame() const { return *frames_.front(); }
  /// The colour behind all geometry, as Frame::SetSceneBackgroundRGB last set it; black
  /// until then.
  glm::vec3 background() const { return background_; }

  /// One scene step: every frame's set rotation is applied once.
  void Update();

  /// Every frame, in the order made (the scene frame first).
  const std::vector<std::unique_ptr<Frame>>& frames() const { return frames_; }

  /// Counts the changes to what is drawn other than frames moving: frames made, meshes and
  /// lights added to frames, face colours, light ranges. The renderer keeps what it built
  /// while this stays the same.
  std::uint64_t revision() const { return revision_; }
  /// The frames moved or turned since the last call, each once, in the order they first
  /// moved (their children moved with them). The kept scene of the one renderer that draws
  /// the scene calls it.
  std::vector<const Frame*> takeMovedFrames() const;

 private:
  friend class Frame;
  friend class Face;
  friend class Light;

  void changed() const { ++revision_; }

  std::vector<std::unique_ptr<Frame>> frames_;
  std::vector<std::unique_ptr<Mesh>> meshes_;
  std::vector<std::unique_ptr<Light>> lights_;
  glm::vec3 background_{0, 0, 0};
  // What the renderer has yet to see; kept beside the scene, not part of it.
  mutable std::uint64_t revision_ = 0;
  mutable std::vector<Frame*> moved_;
};

}  // namespace scene
