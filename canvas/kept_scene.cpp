// SPDX-License-Identifier: MIT
#include "canvas/kept_scene.h"

#include "canvas/error.h"

#include "scene/view_math.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <string>

namespace canvas {

// Keeps a flat list of the scene's boxes, with their placement, lit colours and draws, in step
// with the scene. A refresh rebuilds all of it when the root or its revision differs; otherwise it
// walks down from the moved frames and places their boxes again. The box list, the lit colours and
// the index ranges in boxesOf_ share one numbering, so they change together. Draws follow from the
// boxes' lit flags and are remade after those change.
static_assert(scene::kFaceNormals.size() == scene::Mesh::kFaceCount);

bool mayReach(const SceneLight& light, const glm::mat4& worldFromBox) {
  if (light.range < 0) {
    return true;
  }
  const glm::vec3 centre(worldFromBox[3]);
  glm::vec3 halfExtent(0);
  for (int axis = 0; axis < 3; ++axis) {
    // Half the absolute axes added up give the bounds of a turned box: one of 2 x 1 x 1 turned 45
    // degrees about z reaches 0.5 * (1.414 + 0.707) = 1.06 along x.
    halfExtent += 0.5f * glm::abs(glm::vec3(worldFromBox[axis]));
  }
  // The point of the bounds closest to the light; it is the light's own position when that lies
  // inside, which makes the distance zero.
  const glm::vec3 nearest = glm::clamp(light.position, centre - halfExtent, centre + halfExtent);
  const float reach = light.range * 1.001f + 0.001f;
  const glm::vec3 d = light.position - nearest;
  return glm::dot(d, d) <= reach * reach;
}

namespace {

// The inverse transpose keeps normals at right angles to their faces under the box's unequal
// scaling. It needs a matrix that can be inverted, so no side of the box may be zero.
glm::mat3 normalFromBox(const glm::mat4& worldFromBox) {
  return glm::transpose(glm::inverse(glm::mat3(worldFromBox)));
}

FaceColors litFaceColors(const scene::Mesh& mesh, const glm::mat3& worldNormalFromBox) {
  FaceColors lit{};
  for (int f = 0; f < scene::Mesh::kFaceCount; ++f) {
    const glm::vec3 normal = glm::normalize(worldNormalFromBox * scene::kFaceNormals[f]);
    lit[static_cast<std::size_t>(f)] = scene::lighting::litColor(mesh.GetFace(f).color(), normal);
  }
  return lit;
}

}  // namespace

FaceColors litFaceColors(const scene::Mesh& mesh, const glm::mat4& worldFromBox) {
  return litFaceColors(mesh, normalFromBox(worldFromBox));
}

std::vector<SceneLight> KeptScene::lights() const {
  std::vector<SceneLight> lights;
  for (const scene::Frame* frame : lightFrames_) {
    const glm::vec3 at = glm::vec3(frame->worldFromLocal()[3]);
    for (const scene::Light* light : frame->lights()) {
      // Tested before adding, so exactly kMaxLights lights pass and the next one throws.
      if (lights.size() == static_cast<std::size_t>(kMaxLights)) {
        throw Error("render: the scene carries more than " + std::to_string(kMaxLights) +
                    " lights, more than the canvas draws");
      }
      // A light without a range gets -1, which mayReach takes as reaching everywhere.
      lights.push_back({at, light->color(), light->range().value_or(-1.0f)});
    }
  }
  return lights;
}

/// Places the boxes of `frame`, which `worldFromLocal` maps into the scene; true when a
/// box's light changed.
bool KeptScene::placeBoxesOf(const scene::Frame& frame, const glm::mat4& worldFromLocal,
                             const std::vector<SceneLight>& lights) {
  const auto found = boxesOf_.find(&frame);
  if (found == boxesOf_.end()) {
    return false;
  }
  bool relit = false;
  const auto [first, count] = found->second;
  for (std::size_t b = first; b < first + count; ++b) {
    KeptBox& box = boxes_[b];
    // The size goes into the box's own matrix only, so child frames do not inherit it.
    box.worldFromBox = glm::scale(worldFromLocal, box.mesh->size());
    box.worldNormalFromBox = normalFromBox(box.worldFromBox);
    for (int f = 0; f < scene::Mesh::kFaceCount; ++f) {
      box.faceColors[static_cast<std::size_t>(f)] = box.mesh->GetFace(f).color();
    }
    litColors_[b] = litFaceColors(*box.mesh, box.worldNormalFromBox);
    const bool lit = std::any_of(lights.begin(), lights.end(), [&](const SceneLight& l) {
      return mayReach(l, box.worldFromBox);
    });
    // Compared before box.lit is overwritten, since a changed flag is what tells refresh that the
    // draws no longer fit.
    relit = relit || lit != box.lit;
    box.lit = lit;
  }
  return relit;
}

/// Boxes are drawn in the scene's order whichever program draws them: where two faces lie
/// at the same depth, the first drawn stays. Each run of boxes that no light reaches is one
/// draw.
void KeptScene::makeDraws() {
  draws_.clear();
  for (std::size_t b = 0; b < boxes_.size(); ++b) {
    const bool lit = boxes_[b].lit;
    // Only unlit neighbours merge; a lit box gets a draw of its own. Flags unlit, unlit, lit, lit,
    // unlit give four draws, with counts 2, 1, 1, 1.
    if (!lit && !draws_.empty() && !draws_.back().lit) {
      ++draws_.back().count;
    } else {
      draws_.push_back({b, 1, lit});
    }
  }
}

/// Every box of `root` made anew, in scene order.
void KeptScene::rebuild(const scene::Root& root, const std::vector<SceneLight>& lights) {
  boxes_.clear();
  boxesOf_.clear();
  for (const auto& frame : root.frames()) {
    if (frame->visuals().empty()) {
      continue;
    }
    // The range is noted before the frame's boxes are appended, so the current size is its first
    // index.
    boxesOf_[frame.get()] = {boxes_.size(), frame->visuals().size()};
    for (const scene::Mesh* mesh : frame->visuals()) {
      boxes_.push_back({mesh, glm::mat4(1), glm::mat3(1), FaceColors{}, false});
    }
  }
  // Must come before the placing, which writes litColors_ by index. The map's order does not
  // matter there, as each frame fills only its own range.
  litColors_.resize(boxes_.size());
  for (const auto& [frame, range] : boxesOf_) {
    placeBoxesOf(*frame, frame->worldFromLocal(), lights);
  }
  makeDraws();
}

BoxReload KeptScene::refresh(const scene::Root& root) {
  const std::vector<const scene::Frame*> moved = root.takeMovedFrames();
  if (root_ != &root || revision_ != root.revision()) {
    root_ = &root;
    revision_ = root.revision();
    lightFrames_.clear();
    for (const auto& frame : root.frames()) {
      if (!frame->lights().empty()) {
        lightFrames_.push_back(frame.get());
      }
    }
    rebuild(root, lights());
    return {true, 0, boxes_.size()};
  }
  if (moved.empty()) {
    return {};
  }
  const std::vector<SceneLight> sceneLights = lights();
  // The frames under the moved ones, each with its transform into the scene.
  std::vector<std::pair<const scene::Frame*, glm::mat4>> pending;
  for (const scene::Frame* frame : moved) {
    pending.emplace_back(frame, frame->worldFromLocal());
  }
  // Starts as an empty range, so moved frames without boxes end with low >= high and report
  // nothing to load.
  std::size_t low = boxes_.size();
  std::size_t high = 0;
  bool relit = false;
  while (!pending.empty()) {
    const auto [frame, worldFromLocal] = pending.back();
    pending.pop_back();
    if (!frame->lights().empty()) {
      // This also catches a light carried by a descendant of a moved frame. Boxes placed so far
      // are discarded, as boxes outside the moved frames may have gained or lost the light.
      rebuild(root, sceneLights);  // the boxes a light reaches may have changed
      return {true, 0, boxes_.size()};
    }
    if (const auto found = boxesOf_.find(frame); found != boxesOf_.end()) {
      // The call stands left of the || so that it runs every time; the other way round, boxes
      // would stay unplaced once relit is true.
      relit = placeBoxesOf(*frame, worldFromLocal, sceneLights) || relit;
      low = std::min(low, found->second.first);
      high = std::max(high, found->second.first + found->second.second);
    }
    for (const scene::Frame* child : frame->children()) {
      // The child's place is built from the parent's transform carried on the stack, so the walk
      // needs no order among siblings.
      pending.emplace_back(child, worldFromLocal * child->parentFromLocal());
    }
  }
  if (relit) {
    makeDraws();
  }
  if (low >= high) {
    return {};
  }
  // One span covers all that was placed: boxes 2 to 3 and box 7 give first 2 and count 6, with the
  // unmoved boxes between them loaded again too.
  return {false, low, high - low};
}

}  // namespace canvas
