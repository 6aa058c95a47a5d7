// SPDX-License-Identifier: MIT
#include "scene/scene.h"

#include "base/checked_math.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>
// glm::orthonormalize lives among GLM's extensions.
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/orthonormalize.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace scene {
namespace {

/// A frame's new origin must be a place: a move that overflows the single range is an
/// error, and the frame keeps its old origin.
void requireFiniteOrigin(glm::vec3 origin, const char* operation) {
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) {
    throw Error(std::string(operation) + ": the frame's new origin (" +
                tarvolo::errorNumberText(origin.x) + ", " + tarvolo::errorNumberText(origin.y) +
                ", " + tarvolo::errorNumberText(origin.z) + ") is not a finite place");
  }
}

// Returns the axis with its length unchanged; glm::rotate normalizes it later. The length is
// tested as computed in single precision, so components near 1e-30, whose squares vanish, and near
// 1e20, whose squares overflow, are refused too.
glm::vec3 checkedAxis(float ax, float ay, float az, const char* operation) {
  const glm::vec3 axis{ax, ay, az};
  const float length = glm::length(axis);
  if (!(length > 0.0f) || !std::isfinite(length)) {
    throw Error(std::string(operation) + ": rotation axis has zero length");
  }
  return axis;
}

/// A turn by `angleRad` about `axis` (any length but zero), in the sense of the scene.
glm::mat4 turn(float angleRad, glm::vec3 axis) {
  return glm::rotate(glm::mat4(1.0f), angleRad, axis);
}

/// Axes orthonormal up to this (the largest entry of |B^T B - I|, 2^-19) are left as they
/// are. One turn of orthonormal axes in single precision leaves at most about a dozen ulps
/// of 1, so a frame that is still a rotation keeps its bits, while the drift of a long
/// flight is taken out as soon as it outgrows rounding.
constexpr double kOrthonormalTolerance =
    16 * static_cast<double>(std::numeric_limits<float>::epsilon());

/// The largest entry of |B^T B - I| for the axes x, y and z.
double orthonormalityError(const glm::dvec3& x, const glm::dvec3& y, const glm::dvec3& z) {
  // B^T B is symmetric, so three squared lengths and three dot products cover all nine entries.
  return std::max({std::abs(glm::dot(x, x) - 1), std::abs(glm::dot(y, y) - 1),
                   std::abs(glm::dot(z, z) - 1), std::abs(glm::dot(x, y)), std::abs(glm::dot(x, z)),
                   std::abs(glm::dot(y, z))});
}

}  // namespace

void Face::SetColorRGB(float r, float g, float b) {
  tarvolo::requireFiniteArguments({r, g, b}, "SetColorRGB");
  color_ = {r, g, b};
  // The root is set by the Mesh constructor; a face outside a mesh has none and no revision to
  // count.
  if (root_ != nullptr) {
    root_->changed();
  }
}

Mesh::Mesh(const Root& root, float width, float height, float depth)
    : root_(&root), size_(width, height, depth) {
  // The negated comparison refuses NaN as well. Throwing here means CreateBox adds nothing to the
  // root's list.
  for (float s : {width, height, depth}) {
    if (!(s > 0.0f) || !std::isfinite(s)) {
      throw Error("CreateBox: box size " + tarvolo::errorNumberText(width) + " x " +
                  tarvolo::errorNumberText(height) + " x " + tarvolo::errorNumberText(depth) +
                  " is not positive and finite");
    }
  }
  // Each face needs the root so that a later colour change can raise the revision. Making the box
  // does not raise it: nothing is drawn until AddVisual.
  for (Face& face : faces_) {
    face.root_ = root_;
  }
}

// The index check lives in the const overload alone; the cast gives back the write access that
// this non-const object already has.
Face& Mesh::GetFace(int index) { return const_cast<Face&>(std::as_const(*this).GetFace(index)); }

const Face& Mesh::GetFace(int index) const {
  if (index < 0 || index >= kFaceCount) {
    throw Error("GetFace: face index " + std::to_string(index) + " is outside 0 to 5");
  }
  return faces_[static_cast<std::size_t>(index)];
}

Light::Light(const Root& root, glm::vec3 color) : root_(&root), color_(color) {
  tarvolo::requireFiniteArguments({color.r, color.g, color.b}, "CreateLightRGB");
}

void Light::SetRange(float distance) {
  tarvolo::requireFiniteArguments({distance}, "SetRange");
  if (distance < 0.0f) {
    throw Error("SetRange: range " + tarvolo::errorNumberText(distance) + " is negative");
  }
  range_ = distance;
  root_->changed();
}

void Viewport::SetBack(float distance) {
  tarvolo::requireFiniteArguments({distance}, "SetBack");
  // The front distance is 1, so a back distance of 1 is refused and 1.5 is taken.
  if (!(distance > front_)) {
    throw Error("SetBack: back distance " + tarvolo::errorNumberText(distance) +
                " is not beyond the front distance " + tarvolo::errorNumberText(front_));
  }
  back_ = distance;
}

Frame::Frame(Root& root, Frame* parent) : root_(&root), parent_(parent) {}

void Frame::checkReference(const Frame* reference, const char* operation) const {
  if (reference != nullptr && reference->root_ != root_) {
    throw Error(std::string(operation) + ": reference frame belongs to another scene");
  }
}

void Frame::AddVisual(Mesh& mesh) {
  if (&mesh.root() != root_) {
    throw Error("AddVisual: mesh belongs to another scene");
  }
  // Only a pointer is kept, as the root owns the mesh. One mesh may hang in several frames, and
  // adding it twice to one frame lists it twice.
  visuals_.push_back(&mesh);
  root_->changed();
}

void Frame::AddLight(Light& light) {
  if (&light.root() != root_) {
    throw Error("AddLight: light belongs to another scene");
  }
  lights_.push_back(&light);
  root_->changed();
}

// Together with worldFromLocal this climbs to the scene frame on every call; nothing is cached, so
// the result follows a parent's latest move.
glm::mat4 Frame::worldFromParent() const {
  return parent_ != nullptr ? parent_->worldFromLocal() : glm::mat4(1.0f);
}

glm::mat4 Frame::worldFromLocal() const { return worldFromParent() * parentFromLocal_; }

void Frame::noteMoved() {
  // The flag keeps a frame from being listed twice; takeMovedFrames clears it when it empties the
  // list.
  if (!listedMoved_) {
    listedMoved_ = true;
    root_->moved_.push_back(this);
  }
}

void Frame::setOrigin(glm::vec3 point) {
  parentFromLocal_[3] = glm::vec4(point, 1.0f);
  noteMoved();
}

void Frame::turnAboutOwnAxis(float angleRad, glm::vec3 axis) {
  // Multiplying on the right applies the turn first, in the frame's own coordinates, so the origin
  // column is unaffected.
  parentFromLocal_ = parentFromLocal_ * turn(angleRad, axis);
  orthonormalize();
  noteMoved();
}

void Frame::turnAboutParentAxis(float angleRad, glm::vec3 axis) {
  // Multiplying on the left also swings the origin about the parent's: (1, 0, 0) turned 90 degrees
  // about y would land at (0, 0, -1). The origin is therefore saved and put back.
  const glm::vec4 origin = parentFromLocal_[3];
  parentFromLocal_ = turn(angleRad, axis) * parentFromLocal_;
  parentFromLocal_[3] = origin;
  orthonormalize();
  noteMoved();
}

void Frame::orthonormalize() {
  const glm::dmat3 axes{glm::mat3(parentFromLocal_)};
  if (orthonormalityError(axes[0], axes[1], axes[2]) <= kOrthonormalTolerance) {
    return;
  }
  // Gram-Schmidt in double precision: x keeps its direction, y its plane with x.
  const glm::mat3 orthonormal(glm::orthonormalize(axes));
  // Only the three axis columns are rewritten; column 3, the origin, keeps its bits.
  for (int axis = 0; axis < 3; ++axis) {
    parentFromLocal_[axis] = glm::vec4(orthonormal[axis], 0.0f);
  }
}

void Frame::SetPosition(const Frame* reference, float x, float y, float z) {
  tarvolo::requireFiniteArguments({x, y, z}, "SetPosition");
  checkReference(reference, "SetPosition");
  const glm::vec3 point{x, y, z};
  if (reference == nullptr || reference == parent_) {
    // Stored as given, so reading it back with no reference returns the same bits.
    setOrigin(point);
    return;
  }
  // The point goes from the reference to the scene and on to the parent. With no rotations, (1, 0,
  // 0) in a reference at (0, 0, 5) is (1, 0, 5) in the scene, and (-9, 0, 5) under a parent at
  // (10, 0, 0).
  const glm::vec4 inWorld = reference->worldFromLocal() * glm::vec4(point, 1.0f);
  const glm::vec3 inParent(glm::inverse(worldFromParent()) * inWorld);
  requireFiniteOrigin(inParent, "SetPosition");
  setOrigin(inParent);
}

Vector3 Frame::GetPosition(const Frame* reference) const {
  checkReference(reference, "GetPosition");
  const glm::vec4 origin = parentFromLocal_[3];
  if (reference == nullptr || reference == parent_) {
    return glm::vec3(origin);
  }
  return glm::vec3(glm::inverse(reference->worldFromLocal()) * (worldFromParent() * origin));
}

void Frame::AddTranslation(Combine /*always before*/, float x, float y, float z) {
  tarvolo::requireFiniteArguments({x, y, z}, "AddTranslation");
  // The step follows the frame's own axes: after a 90 degree turn about y its z axis lies along
  // the parent's +x, so z = 2 adds (2, 0, 0) to the origin.
  const glm::mat4 moved = parentFromLocal_ * glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z));
  // Finite arguments can still overflow in the product, so the result is checked before it is
  // stored.
  requireFiniteOrigin(glm::vec3(moved[3]), "AddTranslation");
  parentFromLocal_ = moved;
  noteMoved();
}

glm::vec3 Frame::originAfterTranslation(float x, float y, float z) const {
  return glm::vec3((parentFromLocal_ * glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)))[3]);
}

void Frame::AddRotation(Combine /*always before*/, float ax, float ay, float az, float angle) {
  tarvolo::requireFiniteArguments({ax, ay, az, angle}, "AddRotation");
  turnAboutOwnAxis(angle, checkedAxis(ax, ay, az, "AddRotation"));
}

void Frame::SetRotation(const Frame* reference, float ax, float ay, float az, float angle) {
  tarvolo::requireFiniteArguments({ax, ay, az, angle}, "SetRotation");
  checkReference(reference, "SetRotation");
  // Nothing turns yet. The reference is kept as a pointer and read at each step, so the axis
  // follows that frame as it turns.
  spin_ = Spin{reference, checkedAxis(ax, ay, az, "SetRotation"), angle};
}

void Frame::ResetPlacement() {
  parentFromLocal_ = glm::mat4(1.0f);
  spin_.reset();
  noteMoved();
}

void Frame::applySpin() {
  // A zero angle returns early, so a frame at rest is not listed as moved on every step.
  if (!spin_ || spin_->angleRad == 0.0f) {
    return;
  }
  glm::vec3 axis = spin_->axis;
  if (spin_->reference != nullptr && spin_->reference != parent_) {
    // The axis is a direction in the reference's coordinates: bring it into the parent's.
    const glm::mat3 parentFromReference =
        glm::mat3(glm::inverse(worldFromParent()) * spin_->reference->worldFromLocal());
    axis = parentFromReference * axis;
  }
  turnAboutParentAxis(spin_->angleRad, axis);
}

void Frame::SetSceneBackgroundRGB(float r, float g, float b) {
  tarvolo::requireFiniteArguments({r, g, b}, "SetSceneBackgroundRGB");
  root_->background_ = {r, g, b};
}

// The scene frame must stay the first element: SceneFrame() returns the front of this list.
Root::Root() { frames_.push_back(std::make_unique<Frame>(*this, nullptr)); }

Frame& Root::CreateFrame(Frame& parent) {
  if (&parent.root() != this) {
    throw Error("CreateFrame: parent frame belongs to another scene");
  }
  // Frames are held by pointer, so their addresses stay the same when the vector grows; parents,
  // children and the moved list keep raw pointers to them.
  frames_.push_back(std::make_unique<Frame>(*this, &parent));
  Frame& frame = *frames_.back();
  parent.children_.push_back(&frame);
  changed();
  return frame;
}

std::vector<const Frame*> Root::takeMovedFrames() const {
  // Copied before the list is emptied, so a second call with no move in between returns nothing.
  // The call uses up the list, which is why a second reader would miss moves.
  std::vector<const Frame*> taken(moved_.begin(), moved_.end());
  for (Frame* frame : moved_) {
    frame->listedMoved_ = false;
  }
  moved_.clear();
  return taken;
}

Light& Root::CreateLightRGB(LightType /*always a point light*/, float r, float g, float b) {
  lights_.push_back(std::make_unique<Light>(*this, glm::vec3{r, g, b}));
  return *lights_.back();
}

Mesh& Root::CreateBox(float width, float height, float depth) {
  meshes_.push_back(std::make_unique<Mesh>(*this, width, height, depth));
  return *meshes_.back();
}

void Root::Update() {
  // A parent is always made before its children, so it has already turned when a child's spin is
  // worked out. A reference made later than the frame is still read as the previous step left it.
  for (const auto& frame : frames_) {
    frame->applySpin();
  }
}

}  // namespace scene
