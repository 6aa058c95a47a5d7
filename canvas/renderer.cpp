// SPDX-License-Identifier: MIT
#include "canvas/renderer.h"

#include "canvas/driver_messages.h"
#include "scene/view_math.h"

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>
#include <QOpenGLVertexArrayObject>
#include <QThread>
#include <QWindow>

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace canvas {
namespace {

constexpr int kMaxLights = 8;

// Both shader programs share the fragment shader. POINT_LIGHTS is defined for the program
// that adds the scene's point lights; the other leaves the loop out altogether, since a
// loop over no lights still costs every fragment. The program with point lights takes a
// box's transforms and colours as uniforms, a box a draw; the one without takes them as
// instance attributes, so that a run of such boxes is one draw. The instances are kept on
// the driver's side between frames and loaded again only for boxes that moved or changed.
// Only each box's clip transform follows the camera: it is the product of the camera's and
// the box's kept transform, formed here in the same order as for the program with point
// lights (so faces at equal depth meet the same way whichever program draws them), and
// loaded for every frame, 64 bytes a box. The shaders are files of the canvas's resources
// (canvas/shaders/).

/// A box as the program without point lights gets it, one an instance, but for its clip
/// transform (a buffer of its own): a column-major matrix and the faces' colours in the
/// face order of Mesh.
struct BoxInstance {
  std::array<float, 9> worldNormalFromBox;
  std::array<float, 3 * Mesh::kFaceCount> faceColors;
  std::array<float, 3 * Mesh::kFaceCount> litColors;  // under the ambient and the sun
};

// Where the instance attributes lie: a mat4 takes four locations, a mat3 three and the
// colours one a face, after the unit box's position, normal and face.
constexpr GLuint kClipFromBoxLocation = 3;
constexpr GLuint kFaceColorsLocation = kClipFromBoxLocation + 4;
constexpr GLuint kAttributeCount = kFaceColorsLocation + Mesh::kFaceCount;
// Every OpenGL 3.3 driver offers at least 16 vertex attributes.
static_assert(kAttributeCount <= 16);

/// A shader's source: the file `name` of the canvas's shaders with, after its version line,
/// the array sizes and attribute locations from the constants that fill them and whether
/// point lights are drawn. Throws Error when the program carries no such file.
QByteArray shaderSource(const char* name, bool pointLights) {
  QFile file(QStringLiteral(":/canvas/shaders/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) {
    throw Error("OpenGL: could not read the shader " + file.fileName().toStdString() +
                " from the program's resources (" + file.errorString().toStdString() + ")");
  }
  QByteArray source = file.readAll();
  QByteArray definitions = "#define FACE_COUNT " + QByteArray::number(Mesh::kFaceCount) +
                           "\n#define MAX_LIGHTS " + QByteArray::number(kMaxLights) +
                           "\n#define CLIP_FROM_BOX " + QByteArray::number(kClipFromBoxLocation) +
                           "\n#define FACE_COLORS " + QByteArray::number(kFaceColorsLocation) +
                           "\n";
  if (pointLights) {
    definitions += "#define POINT_LIGHTS\n";
  }
  // GLSL allows only comments before the version line, so the definitions follow it.
  return source.insert(source.indexOf('\n') + 1, definitions);
}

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
bool mayReach(const SceneLight& light, const glm::mat4& worldFromBox) {
  if (light.range < 0) {
    return true;
  }
  const glm::vec3 centre(worldFromBox[3]);
  glm::vec3 halfExtent(0);
  for (int axis = 0; axis < 3; ++axis) {
    halfExtent += 0.5f * glm::abs(glm::vec3(worldFromBox[axis]));
  }
  const glm::vec3 nearest = glm::clamp(light.position, centre - halfExtent, centre + halfExtent);
  const float reach = light.range * 1.001f + 0.001f;
  const glm::vec3 d = light.position - nearest;
  return glm::dot(d, d) <= reach * reach;
}

struct BoxVertex {
  std::array<float, 3> position;  // unit box, -0.5 to 0.5
  std::array<float, 3> normal;
  std::int32_t face;
};

static_assert(kFaceNormals.size() == Mesh::kFaceCount);

// The unit box, for the vertex buffer: each corner with its face's outward normal.
std::vector<BoxVertex> unitBox() {
  std::vector<BoxVertex> vertices;
  for (const UnitBoxCorner& corner : unitBoxTriangles()) {
    const glm::vec3 p = corner.position;
    const glm::vec3 n = kFaceNormals[static_cast<std::size_t>(corner.face)];
    vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, corner.face});
  }
  return vertices;
}

/// A box placed by `worldFromBox` with `mesh`'s colours.
BoxInstance instanceOf(const Mesh& mesh, const glm::mat4& worldFromBox) {
  BoxInstance box{};
  const glm::mat3 worldNormalFromBox = glm::transpose(glm::inverse(glm::mat3(worldFromBox)));
  std::copy_n(glm::value_ptr(worldNormalFromBox), box.worldNormalFromBox.size(),
              box.worldNormalFromBox.begin());
  for (int f = 0; f < Mesh::kFaceCount; ++f) {
    const glm::vec3 color = toGlm(mesh.GetFace(f).color());
    const glm::vec3 normal = glm::normalize(worldNormalFromBox * kFaceNormals[f]);
    const glm::vec3 lit = lighting::litColor(color, normal);
    std::copy_n(glm::value_ptr(color), 3, box.faceColors.begin() + 3 * f);
    std::copy_n(glm::value_ptr(lit), 3, box.litColors.begin() + 3 * f);
  }
  return box;
}

std::string glErrorName(GLenum error) {
  switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "error 0x" + QString::number(error, 16).toStdString();
  }
}

std::string formatText(const QSurfaceFormat& format) {
  const char* profile = format.profile() == QSurfaceFormat::CoreProfile            ? "core"
                        : format.profile() == QSurfaceFormat::CompatibilityProfile ? "compatibility"
                                                                                   : "no";
  return std::to_string(format.majorVersion()) + "." + std::to_string(format.minorVersion()) + " " +
         profile + " profile";
}

}  // namespace

/// One compiled shader program and where its uniforms are.
struct BoxProgram {
  std::unique_ptr<QOpenGLShaderProgram> program;
  // Only in the program with point lights:
  GLint clipFromBox = -1, worldNormalFromBox = -1, faceColors = -1, worldFromBox = -1;
  GLint lightCount = -1, lightPositions = -1, lightColors = -1, lightRanges = -1;
};

/// A box of the scene as the renderer keeps it, in scene order (its instance has the same
/// index).
struct KeptBox {
  const Mesh* mesh;
  glm::mat4 worldFromBox;
  bool lit;  // a point light may reach it
};

/// One draw: `count` boxes from box `first` on, with or without the point lights.
struct Draw {
  std::size_t first;
  std::size_t count;
  bool lit;
};

/// The scene as last drawn: the boxes' instances (on the driver's side too) and the draws,
/// kept while nothing but frames' places changes; a moved frame makes only the boxes under
/// it again.
struct KeptScene {
  const Root* root = nullptr;
  std::uint64_t revision = 0;
  std::vector<KeptBox> boxes;
  std::vector<BoxInstance> instances;
  std::vector<glm::mat4> clipFromBox;  // this frame's, by box
  std::unordered_map<const Frame*, std::pair<std::size_t, std::size_t>> boxesOf;  // first, count
  std::vector<const Frame*> lightFrames;  // frames that carry lights, in scene order
  std::vector<Draw> draws;
  std::size_t uploadedBoxes = 0;  // the buffer's size, boxes
};

struct Renderer::Impl {
  // The context goes after the surface, so it is destroyed before the surface it may be
  // current on.
  QOffscreenSurface offscreen;
  QOpenGLContext context;
  QOpenGLFunctions_3_3_Core* gl = nullptr;
  QString driver;
  QSize maximumRenderSize;
  BoxProgram sunOnly;   // ambient and the fixed light: boxes no point light reaches
  BoxProgram pointLit;  // and the scene's point lights
  QOpenGLBuffer vertexBuffer{QOpenGLBuffer::VertexBuffer};
  QOpenGLBuffer instanceBuffer{QOpenGLBuffer::VertexBuffer};  // the kept BoxInstances
  QOpenGLBuffer clipBuffer{QOpenGLBuffer::VertexBuffer};      // the boxes' clip transforms
  std::unique_ptr<QOpenGLVertexArrayObject> vertexArray;
  GLsizei vertexCount = 0;
  KeptScene kept;
  // The view's own multisample picture, resolved into the window at each frame; only while
  // the view is drawn with more than one sample.
  std::unique_ptr<QOpenGLFramebufferObject> multisampled;
  int drawnSamples = 0;  // read back from the framebuffer the last frame was drawn into

  void makeCurrent(QSurface& surface, const char* purpose) {
    if (!context.makeCurrent(&surface)) {
      throw Error(std::string("OpenGL: could not make the context current on the ") + purpose +
                  " (" + driver.toStdString() + ")");
    }
  }

  void check(const std::string& what) {
    std::string errors;
    for (GLenum e = gl->glGetError(); e != GL_NO_ERROR; e = gl->glGetError()) {
      errors += (errors.empty() ? "" : ", ") + glErrorName(e);
    }
    if (!errors.empty()) {
      throw Error("OpenGL: " + what + " failed: the driver reported " + errors + " (" +
                  driver.toStdString() + ")");
    }
  }

  BoxProgram buildProgram(bool pointLights) {
    const char* name = pointLights ? "shader program with point lights" : "shader program";
    BoxProgram built;
    built.program = std::make_unique<QOpenGLShaderProgram>();
    QOpenGLShaderProgram& program = *built.program;
    auto add = [&](QOpenGLShader::ShaderType type, const char* stage, const char* file) {
      if (!program.addShaderFromSourceCode(type, shaderSource(file, pointLights))) {
        throw Error(std::string("OpenGL: the ") + stage + " shader of the " + name +
                    " did not compile: " + program.log().toStdString());
      }
    };
    add(QOpenGLShader::Vertex, "vertex",
        pointLights ? "box_point_lit.vert.glsl" : "box_sun_only.vert.glsl");
    add(QOpenGLShader::Fragment, "fragment", "box.frag.glsl");
    if (!program.link()) {
      throw Error(std::string("OpenGL: the ") + name +
                  " did not link: " + program.log().toStdString());
    }
    auto location = [&](const char* uniform) {
      const GLint at = program.uniformLocation(uniform);
      if (at < 0) {
        throw Error(std::string("OpenGL: the ") + name + " has no uniform " + uniform);
      }
      return at;
    };
    if (pointLights) {
      built.clipFromBox = location("uClipFromBox");
      built.worldNormalFromBox = location("uWorldNormalFromBox");
      built.faceColors = location("uFaceColors");
      built.worldFromBox = location("uWorldFromBox");
      built.lightCount = location("uLightCount");
      built.lightPositions = location("uLightPositions");
      built.lightColors = location("uLightColors");
      built.lightRanges = location("uLightRanges");
    }
    if (!program.bind()) {
      throw Error(std::string("OpenGL: the ") + name + " could not be bound");
    }
    if (pointLights) {
      gl->glUniform1f(location("uAmbient"), lighting::kAmbient);
      gl->glUniform3fv(location("uTowardSun"), 1, glm::value_ptr(lighting::towardSun()));
      gl->glUniform1f(location("uSunStrength"), lighting::sunStrength());
    }
    check(std::string("building the ") + name);
    return built;
  }

  void loadBox() {
    const std::vector<BoxVertex> vertices = unitBox();
    vertexCount = static_cast<GLsizei>(vertices.size());
    vertexArray = std::make_unique<QOpenGLVertexArrayObject>();
    if (!vertexArray->create()) {
      throw Error("OpenGL: could not make a vertex array object (" + driver.toStdString() + ")");
    }
    vertexArray->bind();
    if (!vertexBuffer.create() || !vertexBuffer.bind()) {
      throw Error("OpenGL: could not make the box's vertex buffer (" + driver.toStdString() + ")");
    }
    vertexBuffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    vertexBuffer.allocate(vertices.data(), static_cast<int>(vertices.size() * sizeof(BoxVertex)));
    constexpr auto stride = static_cast<GLsizei>(sizeof(BoxVertex));
    gl->glEnableVertexAttribArray(0);
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(BoxVertex, position)));
    gl->glEnableVertexAttribArray(1);
    gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(BoxVertex, normal)));
    gl->glEnableVertexAttribArray(2);
    gl->glVertexAttribIPointer(2, 1, GL_INT, stride,
                               reinterpret_cast<const void*>(offsetof(BoxVertex, face)));
    if (!instanceBuffer.create() || !instanceBuffer.bind()) {
      throw Error("OpenGL: could not make the boxes' instance buffer (" + driver.toStdString() +
                  ")");
    }
    instanceBuffer.setUsagePattern(QOpenGLBuffer::DynamicDraw);
    if (!clipBuffer.create()) {
      throw Error("OpenGL: could not make the boxes' clip transform buffer (" +
                  driver.toStdString() + ")");
    }
    clipBuffer.setUsagePattern(QOpenGLBuffer::StreamDraw);
    for (GLuint at = kClipFromBoxLocation; at < kAttributeCount; ++at) {
      gl->glEnableVertexAttribArray(at);
      gl->glVertexAttribDivisor(at, 1);
    }
    pointInstancesAt(0);
    vertexArray->release();
    check("loading the box geometry");
  }

  /// Points the instance attributes at box `first` of the instance and clip transform
  /// buffers; the vertex array is bound.
  void pointInstancesAt(std::size_t first) {
    clipBuffer.bind();
    for (GLuint c = 0; c < 4; ++c) {
      gl->glVertexAttribPointer(
          kClipFromBoxLocation + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
          reinterpret_cast<const void*>(first * sizeof(glm::mat4) + c * sizeof(glm::vec4)));
    }
    instanceBuffer.bind();
    constexpr auto stride = static_cast<GLsizei>(sizeof(BoxInstance));
    auto at = [&](std::size_t offset, GLuint column, std::size_t columnFloats) {
      return reinterpret_cast<const void*>(first * sizeof(BoxInstance) + offset +
                                           column * columnFloats * sizeof(float));
    };
    for (GLuint f = 0; f < static_cast<GLuint>(Mesh::kFaceCount); ++f) {
      gl->glVertexAttribPointer(kFaceColorsLocation + f, 3, GL_FLOAT, GL_FALSE, stride,
                                at(offsetof(BoxInstance, litColors), f, 3));
    }
  }

  /// Frees the OpenGL objects with the context current, as they were made; the context
  /// itself goes with the Impl.
  void cleanup() noexcept {
    if (!context.isValid() || !context.makeCurrent(&offscreen)) {
      return;  // the context takes its objects with it
    }
    multisampled.reset();
    sunOnly.program.reset();
    pointLit.program.reset();
    if (vertexArray) {
      vertexArray->destroy();
      vertexArray.reset();
    }
    vertexBuffer.destroy();
    instanceBuffer.destroy();
    clipBuffer.destroy();
    context.doneCurrent();
  }

  /// Clears to `sky` and sets the state every box is drawn with.
  void beginFrame(QSize devicePixels, Color sky) {
    beginBoxFrame(*gl, devicePixels, sky);
    vertexArray->bind();
  }

  void bind(const BoxProgram& program) {
    if (!program.program->bind()) {
      throw Error("OpenGL: a shader program could not be bound (" + driver.toStdString() + ")");
    }
  }

  std::vector<SceneLight> lightsOf(const std::vector<const Frame*>& frames) const {
    std::vector<SceneLight> lights;
    for (const Frame* frame : frames) {
      const glm::vec3 at = glm::vec3(frame->worldFromLocal()[3]);
      for (const Light* light : frame->lights()) {
        if (lights.size() == static_cast<std::size_t>(kMaxLights)) {
          throw Error("render: the scene carries more than " + std::to_string(kMaxLights) +
                      " lights, more than the canvas draws");
        }
        lights.push_back({at, toGlm(light->color()), light->range().value_or(-1.0f)});
      }
    }
    return lights;
  }

  /// Places the boxes of `frame`, which `worldFromLocal` maps into the scene, into the
  /// kept vertices; true when a box's light changed.
  bool placeBoxesOf(const Frame& frame, const glm::mat4& worldFromLocal,
                    const std::vector<SceneLight>& lights) {
    const auto found = kept.boxesOf.find(&frame);
    if (found == kept.boxesOf.end()) {
      return false;
    }
    bool relit = false;
    const auto [first, count] = found->second;
    for (std::size_t b = first; b < first + count; ++b) {
      KeptBox& box = kept.boxes[b];
      const glm::mat4 worldFromBox = glm::scale(worldFromLocal, box.mesh->size());
      box.worldFromBox = worldFromBox;
      kept.instances[b] = instanceOf(*box.mesh, worldFromBox);
      const bool lit = std::any_of(lights.begin(), lights.end(),
                                   [&](const SceneLight& l) { return mayReach(l, worldFromBox); });
      relit = relit || lit != box.lit;
      box.lit = lit;
    }
    return relit;
  }

  /// Boxes are drawn in the scene's order whichever program draws them: where two faces
  /// lie at the same depth, the first drawn stays. Each run of boxes that no light
  /// reaches is one draw.
  void makeDraws() {
    kept.draws.clear();
    for (std::size_t b = 0; b < kept.boxes.size(); ++b) {
      const bool lit = kept.boxes[b].lit;
      if (!lit && !kept.draws.empty() && !kept.draws.back().lit) {
        ++kept.draws.back().count;
      } else {
        kept.draws.push_back({b, 1, lit});
      }
    }
  }

  /// Every box of `root` made anew, in scene order, and the whole buffer loaded.
  void rebuild(const Root& root, const std::vector<SceneLight>& lights) {
    kept.boxes.clear();
    kept.boxesOf.clear();
    for (const auto& frame : root.frames()) {
      if (frame->visuals().empty()) {
        continue;
      }
      kept.boxesOf[frame.get()] = {kept.boxes.size(), frame->visuals().size()};
      for (const Mesh* mesh : frame->visuals()) {
        kept.boxes.push_back({mesh, glm::mat4(1), false});
      }
    }
    kept.instances.resize(kept.boxes.size());
    kept.clipFromBox.resize(kept.boxes.size());
    for (const auto& [frame, range] : kept.boxesOf) {
      placeBoxesOf(*frame, frame->worldFromLocal(), lights);
    }
    makeDraws();
    instanceBuffer.bind();
    instanceBuffer.allocate(kept.instances.data(),
                            static_cast<int>(kept.instances.size() * sizeof(BoxInstance)));
    kept.uploadedBoxes = kept.boxes.size();
  }

  /// Brings the kept scene up to `root`: made anew when anything but a place changed (or a
  /// light moved), else only the boxes under the frames that moved, and only those loaded.
  void refresh(const Root& root) {
    const std::vector<const Frame*> moved = root.takeMovedFrames();
    const bool sameScene = kept.root == &root && kept.revision == root.revision();
    if (!sameScene) {
      kept.root = &root;
      kept.revision = root.revision();
      kept.lightFrames.clear();
      for (const auto& frame : root.frames()) {
        if (!frame->lights().empty()) {
          kept.lightFrames.push_back(frame.get());
        }
      }
      rebuild(root, lightsOf(kept.lightFrames));
      return;
    }
    if (moved.empty()) {
      return;
    }
    const std::vector<SceneLight> lights = lightsOf(kept.lightFrames);
    // The frames under the moved ones, each with its transform into the scene.
    std::vector<std::pair<const Frame*, glm::mat4>> pending;
    for (const Frame* frame : moved) {
      pending.emplace_back(frame, frame->worldFromLocal());
    }
    std::size_t low = kept.boxes.size();
    std::size_t high = 0;
    bool relit = false;
    while (!pending.empty()) {
      const auto [frame, worldFromLocal] = pending.back();
      pending.pop_back();
      if (!frame->lights().empty()) {
        rebuild(root, lights);  // the boxes a light reaches may have changed
        return;
      }
      if (const auto found = kept.boxesOf.find(frame); found != kept.boxesOf.end()) {
        relit = placeBoxesOf(*frame, worldFromLocal, lights) || relit;
        low = std::min(low, found->second.first);
        high = std::max(high, found->second.first + found->second.second);
      }
      for (const Frame* child : frame->children()) {
        pending.emplace_back(child, worldFromLocal * child->parentFromLocal());
      }
    }
    if (relit) {
      makeDraws();
    }
    if (low < high) {
      instanceBuffer.bind();
      instanceBuffer.write(static_cast<int>(low * sizeof(BoxInstance)), &kept.instances[low],
                           static_cast<int>((high - low) * sizeof(BoxInstance)));
    }
  }

  void draw(const SceneView& view, QSize devicePixels) {
    const glm::mat4 clipFromWorld = clipFromEye(static_cast<float>(devicePixels.width()),
                                                static_cast<float>(devicePixels.height()),
                                                view.viewport.front(), view.viewport.back()) *
                                    eyeFromWorld(view.camera.worldFromLocal());
    beginFrame(devicePixels, view.root.background());
    refresh(view.root);
    check("loading the scene");
    if (kept.boxes.empty()) {
      return;
    }
    const bool anyLit =
        std::any_of(kept.draws.begin(), kept.draws.end(), [](const Draw& d) { return d.lit; });
    if (anyLit) {
      const std::vector<SceneLight> lights = lightsOf(kept.lightFrames);
      std::array<glm::vec3, kMaxLights> positions{};
      std::array<glm::vec3, kMaxLights> colors{};
      std::array<float, kMaxLights> ranges{};
      for (std::size_t i = 0; i < lights.size(); ++i) {
        positions[i] = lights[i].position;
        colors[i] = lights[i].color;
        ranges[i] = lights[i].range;
      }
      bind(pointLit);
      gl->glUniform1i(pointLit.lightCount, static_cast<GLint>(lights.size()));
      gl->glUniform3fv(pointLit.lightPositions, kMaxLights, glm::value_ptr(positions[0]));
      gl->glUniform3fv(pointLit.lightColors, kMaxLights, glm::value_ptr(colors[0]));
      gl->glUniform1fv(pointLit.lightRanges, kMaxLights, ranges.data());
    }
    for (std::size_t b = 0; b < kept.boxes.size(); ++b) {
      kept.clipFromBox[b] = clipFromWorld * kept.boxes[b].worldFromBox;
    }
    clipBuffer.bind();
    clipBuffer.allocate(kept.clipFromBox.data(),
                        static_cast<int>(kept.clipFromBox.size() * sizeof(glm::mat4)));
    bind(sunOnly);
    bool sunOnlyBound = true;
    for (const Draw& d : kept.draws) {
      if (d.lit == sunOnlyBound) {
        bind(d.lit ? pointLit : sunOnly);
        sunOnlyBound = !d.lit;
      }
      if (d.lit) {
        drawPointLit(kept.boxes[d.first], kept.instances[d.first], kept.clipFromBox[d.first]);
      } else {
        pointInstancesAt(d.first);
        gl->glDrawArraysInstanced(GL_TRIANGLES, 0, vertexCount, static_cast<GLsizei>(d.count));
      }
    }
  }

  /// Draws `box` with the program with point lights, which is bound.
  void drawPointLit(const KeptBox& box, const BoxInstance& instance, const glm::mat4& clipFromBox) {
    gl->glUniformMatrix4fv(pointLit.clipFromBox, 1, GL_FALSE, glm::value_ptr(clipFromBox));
    gl->glUniformMatrix4fv(pointLit.worldFromBox, 1, GL_FALSE, glm::value_ptr(box.worldFromBox));
    gl->glUniformMatrix3fv(pointLit.worldNormalFromBox, 1, GL_FALSE,
                           instance.worldNormalFromBox.data());
    gl->glUniform3fv(pointLit.faceColors, Mesh::kFaceCount, instance.faceColors.data());
    gl->glDrawArrays(GL_TRIANGLES, 0, vertexCount);
  }

  /// Draws a small frame off screen with both programs and waits for it, so that the
  /// driver's compilation of what a frame needs is done before the first real frame.
  void warmUp() {
    makeCurrent(offscreen, "off-screen surface");
    // Into the surface's own framebuffer, of the window's format, so that the driver
    // compiles what the window's frames need.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, context.defaultFramebufferObject());
    // Two boxes, the lamp's range reaching one of them: both programs draw.
    Root root;
    Mesh& box = root.CreateBox(1, 1, 1);
    for (const float x : {-1.0f, 1.0f}) {
      Frame& frame = root.CreateFrame(root.SceneFrame());
      frame.SetPosition(nullptr, x, 0, 4);
      frame.AddVisual(box);
    }
    Frame& lamp = root.CreateFrame(root.SceneFrame());
    lamp.SetPosition(nullptr, 1, 0, 4);
    Light& light = root.CreateLightRGB(Light::kPoint, 1, 1, 1);
    light.SetRange(1);
    lamp.AddLight(light);
    Frame& camera = root.CreateFrame(root.SceneFrame());
    draw(SceneView{root, camera, Viewport{}}, QSize(16, 16));
    gl->glFinish();
    kept = KeptScene{};  // the scene above is gone
    check("drawing a first frame off screen");
  }

  /// A framebuffer like the window's picture: colour and 24-bit depth, `samples` deep.
  static QOpenGLFramebufferObjectFormat framebufferFormat(int samples) {
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setSamples(samples > 1 ? samples : 0);
    format.setInternalTextureFormat(GL_RGBA8);
    return format;
  }
};

void beginBoxFrame(QOpenGLFunctions_3_3_Core& gl, QSize devicePixels, Color sky) {
  gl.glViewport(0, 0, devicePixels.width(), devicePixels.height());
  gl.glClearColor(sky.r, sky.g, sky.b, 1.0f);
  gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.glEnable(GL_DEPTH_TEST);
  gl.glDepthFunc(GL_LESS);
  gl.glEnable(GL_CULL_FACE);
  gl.glCullFace(GL_BACK);
  gl.glFrontFace(GL_CW);
}

QSurfaceFormat Renderer::requestedFormat(bool vsync, int samples) {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setDepthBufferSize(24);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  // Far runway stripes are thinner than a pixel; multisampling keeps them from flickering.
  // (A count of 1 asks for none.)
  format.setSamples(samples > 1 ? samples : 0);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setSwapInterval(vsync ? 1 : 0);
  return format;
}

Renderer::Renderer(const QSurfaceFormat& format) : impl_(std::make_unique<Impl>()) {
  Impl& r = *impl_;
  r.context.setFormat(format);
  DriverMessages driverMessages("OpenGL: making a context of version " + formatText(format));
  const bool created = r.context.create();
  const std::string reported = driverMessages.finish(created);
  if (!created) {
    throw Error("OpenGL: could not make a context of version " + formatText(format) +
                (reported.empty()
                     ? "; the window system offers none (an OpenGL 3.3 core driver is needed)"
                     : "; the driver reported: " + reported));
  }
  const QSurfaceFormat made = r.context.format();
  if (made.renderableType() != QSurfaceFormat::OpenGL || made.version() < std::make_pair(3, 3) ||
      made.profile() != QSurfaceFormat::CoreProfile) {
    throw Error("OpenGL: the driver made a context of version " + formatText(made) +
                "; the canvas needs OpenGL 3.3 core");
  }
  r.offscreen.setFormat(made);
  r.offscreen.create();
  if (!r.offscreen.isValid()) {
    throw Error("OpenGL: could not make an off-screen surface for the context");
  }
  r.makeCurrent(r.offscreen, "off-screen surface");
  r.gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(&r.context);
  if (r.gl == nullptr || !r.gl->initializeOpenGLFunctions()) {
    throw Error("OpenGL: the driver does not provide the OpenGL 3.3 core functions");
  }
  auto text = [&](GLenum name) {
    const GLubyte* s = r.gl->glGetString(name);
    return s ? QString::fromLatin1(reinterpret_cast<const char*>(s)) : QStringLiteral("?");
  };
  r.driver = text(GL_RENDERER) + QStringLiteral(", OpenGL ") + text(GL_VERSION);
  r.check("reading the driver's description");
  GLint renderbuffer = 0;
  GLint viewport[2] = {0, 0};
  r.gl->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  r.gl->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  r.check("reading the driver's largest picture size");
  r.maximumRenderSize =
      QSize(std::min(renderbuffer, viewport[0]), std::min(renderbuffer, viewport[1]));
  r.sunOnly = r.buildProgram(false);
  r.pointLit = r.buildProgram(true);
  r.loadBox();
}

Renderer::~Renderer() { impl_->cleanup(); }

void Renderer::warmUp() { impl_->warmUp(); }

void Renderer::moveToThread(QThread* thread) {
  Impl& r = *impl_;
  r.context.doneCurrent();
  r.context.moveToThread(thread);
  // The context's share group was made with the context; it goes when the context does.
  r.context.shareGroup()->moveToThread(thread);
  r.offscreen.moveToThread(thread);
  for (BoxProgram* p : {&r.sunOnly, &r.pointLit}) {
    p->program->moveToThread(thread);
  }
  r.vertexArray->moveToThread(thread);
  // (No framebuffer of the view exists yet: the first present makes it.)
}

void Renderer::render(QWindow& window, const SceneView& view, QSize devicePixels, int samples) {
  Impl& r = *impl_;
  if (window.handle() == nullptr) {
    throw Error("OpenGL: the canvas window has not been made by the window system");
  }
  r.makeCurrent(window, "canvas window");
  const GLuint windowFramebuffer = r.context.defaultFramebufferObject();
  if (samples > 1) {
    // The samples live in a framebuffer of the view's own, so a change of count never
    // needs a new native window, and the window system need not offer a multisample
    // format at all.
    if (!r.multisampled || r.multisampled->size() != devicePixels ||
        r.multisampled->format().samples() != samples) {
      r.multisampled.reset();  // the old buffers go before the new ones are made
      r.multisampled = std::make_unique<QOpenGLFramebufferObject>(devicePixels,
                                                                  Impl::framebufferFormat(samples));
      if (!r.multisampled->isValid()) {
        r.multisampled.reset();
        r.check("making the view's framebuffer");
        throw Error("OpenGL: could not make the view's " + std::to_string(devicePixels.width()) +
                    " x " + std::to_string(devicePixels.height()) + " framebuffer of " +
                    std::to_string(samples) + " samples (" + r.driver.toStdString() + ")");
      }
    }
    r.gl->glBindFramebuffer(GL_FRAMEBUFFER, r.multisampled->handle());
  } else {
    r.multisampled.reset();
    r.gl->glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer);
  }
  GLint drawn = 0;
  r.gl->glGetIntegerv(GL_SAMPLES, &drawn);
  r.drawnSamples = std::max(1, static_cast<int>(drawn));
  r.draw(view, devicePixels);
  r.check("drawing the scene");
  if (r.multisampled) {
    r.gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, r.multisampled->handle());
    r.gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, windowFramebuffer);
    r.gl->glBlitFramebuffer(0, 0, devicePixels.width(), devicePixels.height(), 0, 0,
                            devicePixels.width(), devicePixels.height(), GL_COLOR_BUFFER_BIT,
                            GL_NEAREST);
    r.gl->glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer);
    r.check("resolving the view's samples into the window");
  }
  // The frame's work is done when the driver has drawn it, not when it was asked to: what
  // the present then takes is the window system's (a copy, or the wait for the display).
  r.gl->glFinish();
}

void Renderer::present(QWindow& window) {
  Impl& r = *impl_;
  r.context.swapBuffers(&window);
  r.check("presenting the frame");
}

int Renderer::drawnSamples() const { return impl_->drawnSamples; }

QImage Renderer::grab(const SceneView& view, QSize devicePixels, int samples) {
  Impl& r = *impl_;
  r.makeCurrent(r.offscreen, "off-screen surface");
  const std::string size =
      std::to_string(devicePixels.width()) + " x " + std::to_string(devicePixels.height());
  // Drawn like the window (the same samples and depth), then resolved into a plain one.
  QOpenGLFramebufferObject drawn(devicePixels, Impl::framebufferFormat(samples));
  QOpenGLFramebufferObject resolved(devicePixels, Impl::framebufferFormat(1));
  if (!drawn.isValid() || !resolved.isValid()) {
    r.check("making the " + size + " framebuffers for the frame grab");
    throw Error("OpenGL: could not make the " + size + " framebuffers for the frame grab (" +
                r.driver.toStdString() + ")");
  }
  if (!drawn.bind()) {
    throw Error("OpenGL: could not bind the frame grab's framebuffer");
  }
  r.draw(view, devicePixels);
  r.check("drawing the scene for the frame grab");
  QOpenGLFramebufferObject::blitFramebuffer(&resolved, &drawn, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  r.check("resolving the frame grab");
  const QImage image = resolved.toImage();
  QOpenGLFramebufferObject::bindDefault();
  r.check("reading back the frame grab");
  if (image.isNull()) {
    throw Error("OpenGL: reading back the " + size + " frame grab gave no picture");
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

QSize Renderer::maximumRenderSize() const { return impl_->maximumRenderSize; }

QSurfaceFormat Renderer::format() const { return impl_->context.format(); }

}  // namespace canvas
