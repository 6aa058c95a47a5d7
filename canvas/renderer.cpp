// SPDX-License-Identifier: MIT
#include "canvas/renderer.h"

#include "canvas/driver_messages.h"
#include "canvas/error.h"
#include "canvas/kept_scene.h"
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

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace canvas {
namespace {

// Both shader programs share the fragment shader. POINT_LIGHTS is defined for the program
// that adds the scene's point lights; the other leaves the loop out altogether, since a
// loop over no lights still costs every fragment. The program with point lights takes a
// box's transforms and colours as uniforms, a box a draw; the one without takes each box's
// clip transform and its faces' colours, already lit by the ambient and the sun, as
// instance attributes, so that a run of such boxes is one draw. The lit colours come from
// the kept scene (kept_scene.h); they stay on the driver's side between frames and are
// loaded again only for the boxes that the kept scene says moved or changed. Only each
// box's clip transform follows the camera: it is the product of the camera's and the box's
// kept transform, formed here in the same order as for the program with point lights (so
// faces at equal depth meet the same way whichever program draws them), and loaded for
// every frame, 64 bytes a box. The shaders are files of the canvas's resources
// (canvas/shaders/).

// Where the instance attributes lie: the clip transform, a mat4, takes four locations and
// the lit colours one a face, after the unit box's position, normal and face.
constexpr GLuint kClipFromBoxLocation = 3;
constexpr GLuint kFaceColorsLocation = kClipFromBoxLocation + 4;
constexpr GLuint kAttributeCount = kFaceColorsLocation + scene::Mesh::kFaceCount;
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
  QByteArray definitions = "#define FACE_COUNT " + QByteArray::number(scene::Mesh::kFaceCount) +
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

struct BoxVertex {
  std::array<float, 3> position;  // unit box, -0.5 to 0.5
  std::array<float, 3> normal;
  std::int32_t face;
};

// The unit box, for the vertex buffer: each corner with its face's outward normal.
std::vector<BoxVertex> unitBox() {
  std::vector<BoxVertex> vertices;
  for (const scene::UnitBoxCorner& corner : scene::unitBoxTriangles()) {
    const glm::vec3 p = corner.position;
    const glm::vec3 n = scene::kFaceNormals[static_cast<std::size_t>(corner.face)];
    vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, corner.face});
  }
  return vertices;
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
  QOpenGLBuffer instanceBuffer{QOpenGLBuffer::VertexBuffer};  // the kept scene's lit colours
  QOpenGLBuffer clipBuffer{QOpenGLBuffer::VertexBuffer};      // the boxes' clip transforms
  std::unique_ptr<QOpenGLVertexArrayObject> vertexArray;
  GLsizei vertexCount = 0;
  KeptScene kept;
  std::vector<glm::mat4> clipFromBox;  // this frame's, by box
  // The view's own multisample picture, resolved into the window at each frame; only while
  // the view is drawn with more than one sample.
  std::unique_ptr<QOpenGLFramebufferObject> multisampled;
  // A copy of the view drawn with one sample, which the edge pass reads; only while the
  // view is drawn with one sample.
  std::unique_ptr<QOpenGLFramebufferObject> single;
  std::unique_ptr<QOpenGLShaderProgram> edgePass;
  GLint edgePixels = -1;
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
      gl->glUniform1f(location("uAmbient"), scene::lighting::kAmbient);
      gl->glUniform3fv(location("uTowardSun"), 1, glm::value_ptr(scene::lighting::towardSun()));
      gl->glUniform1f(location("uSunStrength"), scene::lighting::sunStrength());
    }
    check(std::string("building the ") + name);
    return built;
  }

  void buildEdgePass() {
    edgePass = std::make_unique<QOpenGLShaderProgram>();
    for (const auto& [type, file] : {std::pair{QOpenGLShader::Vertex, "edge.vert.glsl"},
                                     std::pair{QOpenGLShader::Geometry, "edge.geom.glsl"},
                                     std::pair{QOpenGLShader::Fragment, "edge.frag.glsl"}}) {
      if (!edgePass->addShaderFromSourceCode(type, shaderSource(file, false))) {
        throw Error(std::string("OpenGL: the edge pass's shader ") + file +
                    " did not compile: " + edgePass->log().toStdString());
      }
    }
    if (!edgePass->link()) {
      throw Error("OpenGL: the edge pass did not link: " + edgePass->log().toStdString());
    }
    if (!edgePass->bind()) {
      throw Error("OpenGL: the edge pass could not be bound");
    }
    edgePixels = edgePass->uniformLocation("uPixels");
    if (edgePixels < 0) {
      throw Error("OpenGL: the edge pass has no uniform uPixels");
    }
    edgePass->setUniformValue("uPicture", 0);
    check("building the edge pass");
  }

  /// `buffer` made anew when it is not `devicePixels` big with `samples` samples (1: a
  /// picture of colours the edge pass reads, linearly filtered). Throws Error when the driver
  /// cannot make it.
  void fit(std::unique_ptr<QOpenGLFramebufferObject>& buffer, QSize devicePixels, int samples) {
    if (buffer && buffer->size() == devicePixels &&
        std::max(1, buffer->format().samples()) == std::max(1, samples)) {
      return;
    }
    buffer.reset();  // the old buffers go before the new ones are made
    QOpenGLFramebufferObjectFormat format = framebufferFormat(samples);
    if (samples == 1) {
      format.setAttachment(QOpenGLFramebufferObject::NoAttachment);  // a copy of colours
    }
    buffer = std::make_unique<QOpenGLFramebufferObject>(devicePixels, format);
    if (!buffer->isValid()) {
      buffer.reset();
      check("making the view's framebuffer");
      throw Error("OpenGL: could not make the view's " + std::to_string(devicePixels.width()) +
                  " x " + std::to_string(devicePixels.height()) + " framebuffer of " +
                  std::to_string(samples) + " samples (" + driver.toStdString() + ")");
    }
    if (samples == 1) {
      gl->glBindTexture(GL_TEXTURE_2D, buffer->texture());
      gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
  }

  /// The pixels (OpenGL's, from the bottom row) within which the boxes' edges, as this
  /// frame's clip transforms place them and cut at the near plane, and their neighbours lie.
  QRect edgeReach(QSize devicePixels) const {
    float left = std::numeric_limits<float>::max();
    float bottom = left;
    float right = std::numeric_limits<float>::lowest();
    float top = right;
    auto add = [&](const glm::vec4& clip) {
      const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(devicePixels.width());
      const float y = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(devicePixels.height());
      left = std::min(left, x);
      right = std::max(right, x);
      bottom = std::min(bottom, y);
      top = std::max(top, y);
    };
    for (const glm::mat4& transform : clipFromBox) {
      std::array<glm::vec4, 8> corners;
      for (int c = 0; c < 8; ++c) {
        corners[static_cast<std::size_t>(c)] =
            transform * glm::vec4((c & 1) != 0 ? 0.5f : -0.5f, (c & 2) != 0 ? 0.5f : -0.5f,
                                  (c & 4) != 0 ? 0.5f : -0.5f, 1.0f);
      }
      // The box's twelve edges: corners that differ in one axis.
      for (int a = 0; a < 8; ++a) {
        for (const int axis : {1, 2, 4}) {
          if ((a & axis) != 0) {
            continue;
          }
          glm::vec4 p = corners[static_cast<std::size_t>(a)];
          glm::vec4 q = corners[static_cast<std::size_t>(a | axis)];
          const float dp = p.z + p.w;
          const float dq = q.z + q.w;
          if (dp < 0 && dq < 0) {
            continue;
          }
          if (dp < 0) {
            p = glm::mix(p, q, dp / (dp - dq));
          } else if (dq < 0) {
            q = glm::mix(q, p, dq / (dq - dp));
          }
          if (p.w <= 0 || q.w <= 0) {
            return QRect(QPoint(0, 0), devicePixels);  // on the eye: all of the view
          }
          add(p);
          add(q);
        }
      }
    }
    if (left > right) {
      return {};
    }
    // A pixel's margin and one of rounding.
    const QRect all(QPoint(0, 0), devicePixels);
    return QRect(
               QPoint(static_cast<int>(std::floor(left)) - 2,
                      static_cast<int>(std::floor(bottom)) - 2),
               QPoint(static_cast<int>(std::ceil(right)) + 2, static_cast<int>(std::ceil(top)) + 2))
        .intersected(all);
  }

  /// Draws `view` into the framebuffer `target` (with depth) at `devicePixels`: with more
  /// than one sample into `multisample`, resolved; with one straight into `target`, then,
  /// unless `plain`, the boxes' edges smoothed from a copy in `picture`.
  void drawInto(GLuint target, const SceneView& view, QSize devicePixels, int samples,
                std::unique_ptr<QOpenGLFramebufferObject>& multisample,
                std::unique_ptr<QOpenGLFramebufferObject>& picture, bool plain = false) {
    if (samples > 1) {
      fit(multisample, devicePixels, samples);
      gl->glBindFramebuffer(GL_FRAMEBUFFER, multisample->handle());
      draw(view, devicePixels);
      check("drawing the scene");
      gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, multisample->handle());
      gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
      gl->glBlitFramebuffer(0, 0, devicePixels.width(), devicePixels.height(), 0, 0,
                            devicePixels.width(), devicePixels.height(), GL_COLOR_BUFFER_BIT,
                            GL_NEAREST);
      gl->glBindFramebuffer(GL_FRAMEBUFFER, target);
      check("resolving the view's samples");
      return;
    }
    gl->glBindFramebuffer(GL_FRAMEBUFFER, target);
    draw(view, devicePixels);
    check("drawing the scene");
    if (plain || kept.boxes().empty()) {
      return;
    }
    fit(picture, devicePixels, 1);
    // The copy is a pass over every pixel it takes, as dear as the scene's own: only the
    // part of the view the boxes' edges can reach is copied (the sky above them is not).
    const QRect reach = edgeReach(devicePixels);
    if (reach.isEmpty()) {
      return;
    }
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture->handle());
    gl->glBlitFramebuffer(reach.left(), reach.top(), reach.right() + 1, reach.bottom() + 1,
                          reach.left(), reach.top(), reach.right() + 1, reach.bottom() + 1,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, target);
    // Every box's edges from the clip transforms draw just loaded, each a line over the
    // pixels it crosses; only those the depth test finds in sight change.
    gl->glDepthFunc(GL_LEQUAL);
    gl->glDepthMask(GL_FALSE);
    gl->glDisable(GL_CULL_FACE);
    gl->glEnable(GL_BLEND);
    gl->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    edgePass->bind();
    gl->glUniform2f(edgePixels, static_cast<float>(devicePixels.width()),
                    static_cast<float>(devicePixels.height()));
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, picture->texture());
    pointInstancesAt(0);
    gl->glDrawArraysInstanced(GL_TRIANGLES, 0, vertexCount,
                              static_cast<GLsizei>(kept.boxes().size()));
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glDisable(GL_BLEND);
    gl->glDepthMask(GL_TRUE);
    check("smoothing the boxes' edges");
  }

  /// Frees the copy the edge pass read. Mesa 25 keeps the view of the texture a draw last
  /// sampled until a later draw's program samples again, so a deleted copy's memory (tens of
  /// megabytes at a large size) stayed while four samples drew: a draw of the edge pass with
  /// no texture and the rasteriser off lets it go first.
  void dropPicture(std::unique_ptr<QOpenGLFramebufferObject>& picture) {
    if (!picture) {
      return;
    }
    vertexArray->bind();
    edgePass->bind();
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glEnable(GL_RASTERIZER_DISCARD);
    gl->glDrawArrays(GL_TRIANGLES, 0, 3);
    gl->glDisable(GL_RASTERIZER_DISCARD);
    picture.reset();
    check("freeing the edge pass's copy");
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
    constexpr auto stride = static_cast<GLsizei>(sizeof(FaceColors));
    for (GLuint f = 0; f < static_cast<GLuint>(scene::Mesh::kFaceCount); ++f) {
      gl->glVertexAttribPointer(
          kFaceColorsLocation + f, 3, GL_FLOAT, GL_FALSE, stride,
          reinterpret_cast<const void*>(first * sizeof(FaceColors) + f * sizeof(glm::vec3)));
    }
  }

  /// Frees the OpenGL objects with the context current, as they were made; the context
  /// itself goes with the Impl.
  void cleanup() noexcept {
    if (!context.isValid() || !context.makeCurrent(&offscreen)) {
      return;  // the context takes its objects with it
    }
    multisampled.reset();
    single.reset();
    edgePass.reset();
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
  void beginFrame(QSize devicePixels, glm::vec3 sky) {
    beginBoxFrame(*gl, devicePixels, sky);
    vertexArray->bind();
  }

  void bind(const BoxProgram& program) {
    if (!program.program->bind()) {
      throw Error("OpenGL: a shader program could not be bound (" + driver.toStdString() + ")");
    }
  }

  /// Brings the kept scene up to `root` and loads the lit colours of the boxes it changed.
  void refresh(const scene::Root& root) {
    const BoxReload reload = kept.refresh(root);
    const std::vector<FaceColors>& colors = kept.litColors();
    if (reload.all) {
      instanceBuffer.bind();
      instanceBuffer.allocate(colors.data(), static_cast<int>(colors.size() * sizeof(FaceColors)));
    } else if (reload.count > 0) {
      instanceBuffer.bind();
      instanceBuffer.write(static_cast<int>(reload.first * sizeof(FaceColors)),
                           &colors[reload.first],
                           static_cast<int>(reload.count * sizeof(FaceColors)));
    }
  }

  void draw(const SceneView& view, QSize devicePixels) {
    const glm::mat4 clipFromWorld =
        scene::clipFromEye(static_cast<float>(devicePixels.width()),
                           static_cast<float>(devicePixels.height()), view.viewport.front(),
                           view.viewport.back()) *
        scene::eyeFromWorld(view.camera.worldFromLocal());
    beginFrame(devicePixels, view.root.background());
    refresh(view.root);
    check("loading the scene");
    const std::vector<KeptBox>& boxes = kept.boxes();
    if (boxes.empty()) {
      return;
    }
    const std::vector<Draw>& draws = kept.draws();
    const bool anyLit =
        std::any_of(draws.begin(), draws.end(), [](const Draw& d) { return d.lit; });
    if (anyLit) {
      const std::vector<SceneLight> lights = kept.lights();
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
    clipFromBox.resize(boxes.size());
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      clipFromBox[b] = clipFromWorld * boxes[b].worldFromBox;
    }
    clipBuffer.bind();
    clipBuffer.allocate(clipFromBox.data(),
                        static_cast<int>(clipFromBox.size() * sizeof(glm::mat4)));
    bind(sunOnly);
    bool sunOnlyBound = true;
    for (const Draw& d : draws) {
      if (d.lit == sunOnlyBound) {
        bind(d.lit ? pointLit : sunOnly);
        sunOnlyBound = !d.lit;
      }
      if (d.lit) {
        drawPointLit(boxes[d.first], clipFromBox[d.first]);
      } else {
        pointInstancesAt(d.first);
        gl->glDrawArraysInstanced(GL_TRIANGLES, 0, vertexCount, static_cast<GLsizei>(d.count));
      }
    }
  }

  /// Draws `box` with the program with point lights, which is bound.
  void drawPointLit(const KeptBox& box, const glm::mat4& boxClipFromBox) {
    gl->glUniformMatrix4fv(pointLit.clipFromBox, 1, GL_FALSE, glm::value_ptr(boxClipFromBox));
    gl->glUniformMatrix4fv(pointLit.worldFromBox, 1, GL_FALSE, glm::value_ptr(box.worldFromBox));
    gl->glUniformMatrix3fv(pointLit.worldNormalFromBox, 1, GL_FALSE,
                           glm::value_ptr(box.worldNormalFromBox));
    gl->glUniform3fv(pointLit.faceColors, scene::Mesh::kFaceCount,
                     glm::value_ptr(box.faceColors[0]));
    gl->glDrawArrays(GL_TRIANGLES, 0, vertexCount);
  }

  /// Draws a small frame off screen with both programs and waits for it, so that the
  /// driver's compilation of what a frame needs is done before the first real frame.
  void warmUp() {
    makeCurrent(offscreen, "off-screen surface");
    // Into the surface's own framebuffer, of the window's format, so that the driver
    // compiles what the window's frames need.
    // Two boxes, the lamp's range reaching one of them: both programs draw.
    scene::Root root;
    scene::Mesh& box = root.CreateBox(1, 1, 1);
    for (const float x : {-1.0f, 1.0f}) {
      scene::Frame& frame = root.CreateFrame(root.SceneFrame());
      frame.SetPosition(nullptr, x, 0, 4);
      frame.AddVisual(box);
    }
    scene::Frame& lamp = root.CreateFrame(root.SceneFrame());
    lamp.SetPosition(nullptr, 1, 0, 4);
    scene::Light& light = root.CreateLightRGB(scene::LightType::Point, 1, 1, 1);
    light.SetRange(1);
    lamp.AddLight(light);
    scene::Frame& camera = root.CreateFrame(root.SceneFrame());
    // Both ways a frame is drawn: four samples resolved, one with its edges smoothed.
    for (const int samples : {4, 1}) {
      drawInto(context.defaultFramebufferObject(), SceneView{root, camera, scene::Viewport{}},
               QSize(16, 16), samples, multisampled, single);
    }
    gl->glFinish();
    multisampled.reset();
    dropPicture(single);
    kept.clear();  // the scene above is gone
    check("drawing a first frame off screen");
  }

  /// A framebuffer like the window's picture: colour and depth, `samples` deep.
  static QOpenGLFramebufferObjectFormat framebufferFormat(int samples) {
    QOpenGLFramebufferObjectFormat format;
    // Depth alone: nothing is drawn with a stencil, and without one the driver tests and
    // stores less for every sample.
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setSamples(samples > 1 ? samples : 0);
    format.setInternalTextureFormat(GL_RGBA8);
    return format;
  }
};

void beginBoxFrame(QOpenGLFunctions_3_3_Core& gl, QSize devicePixels, glm::vec3 sky) {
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
  r.buildEdgePass();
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
  r.edgePass->moveToThread(thread);
  // (No framebuffer of the view exists yet: the first present makes it.)
}

void Renderer::render(QWindow& window, const SceneView& view, QSize devicePixels, int samples) {
  Impl& r = *impl_;
  if (window.handle() == nullptr) {
    throw Error("OpenGL: the canvas window has not been made by the window system");
  }
  r.makeCurrent(window, "canvas window");
  // The picture lives in a framebuffer of the view's own, so a change of count never needs
  // a new native window, and the window system need not offer a multisample format at all.
  if (samples > 1) {
    r.dropPicture(r.single);
  } else {
    r.multisampled.reset();
  }
  r.drawInto(r.context.defaultFramebufferObject(), view, devicePixels, samples, r.multisampled,
             r.single);
  r.drawnSamples = 1;
  if (samples > 1) {
    GLint drawn = 0;
    r.gl->glBindFramebuffer(GL_FRAMEBUFFER, r.multisampled->handle());
    r.gl->glGetIntegerv(GL_SAMPLES, &drawn);
    r.gl->glBindFramebuffer(GL_FRAMEBUFFER, r.context.defaultFramebufferObject());
    r.drawnSamples = std::max(1, static_cast<int>(drawn));
  }
  r.check("drawing the scene");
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

QImage Renderer::grab(const SceneView& view, QSize devicePixels, int samples, bool smoothed) {
  Impl& r = *impl_;
  r.makeCurrent(r.offscreen, "off-screen surface");
  const std::string size =
      std::to_string(devicePixels.width()) + " x " + std::to_string(devicePixels.height());
  // Drawn like the window (the same samples, depth and edges) into a plain picture.
  QOpenGLFramebufferObject resolved(devicePixels, Impl::framebufferFormat(1));
  if (!resolved.isValid()) {
    r.check("making the " + size + " framebuffer for the frame grab");
    throw Error("OpenGL: could not make the " + size + " framebuffer for the frame grab (" +
                r.driver.toStdString() + ")");
  }
  std::unique_ptr<QOpenGLFramebufferObject> multisample;
  std::unique_ptr<QOpenGLFramebufferObject> picture;
  r.drawInto(resolved.handle(), view, devicePixels, samples, multisample, picture,
             samples == 1 && !smoothed);
  r.check("drawing the scene for the frame grab");
  const QImage image = resolved.toImage();
  multisample.reset();
  r.dropPicture(picture);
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
