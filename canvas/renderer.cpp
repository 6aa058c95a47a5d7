#include "canvas/renderer.h"

#include "canvas/view_math.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QWindow>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace canvas {
namespace {

constexpr int kMaxLights = 8;

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in int aFace;
uniform mat4 uClipFromBox;
uniform mat4 uWorldFromBox;
uniform mat3 uWorldNormalFromBox;
uniform vec3 uFaceColors[6];
out vec3 vWorldPosition;
flat out vec3 vNormal;
flat out vec3 vColor;
void main() {
  vWorldPosition = (uWorldFromBox * vec4(aPosition, 1.0)).xyz;
  vNormal = normalize(uWorldNormalFromBox * aNormal);
  vColor = uFaceColors[aFace];
  gl_Position = uClipFromBox * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vWorldPosition;
flat in vec3 vNormal;
flat in vec3 vColor;
uniform float uAmbient;
uniform vec3 uTowardSun;
uniform float uSunStrength;
uniform int uLightCount;
uniform vec3 uLightPositions[8];
uniform vec3 uLightColors[8];
uniform float uLightRanges[8];
out vec4 fragColor;
void main() {
  vec3 light = vec3(uAmbient + uSunStrength * max(dot(vNormal, uTowardSun), 0.0));
  for (int i = 0; i < uLightCount; ++i) {
    vec3 toLight = uLightPositions[i] - vWorldPosition;
    float distance = length(toLight);
    if (uLightRanges[i] < 0.0 || distance <= uLightRanges[i]) {
      float facing = distance > 0.0 ? max(dot(vNormal, toLight / distance), 0.0) : 1.0;
      light += uLightColors[i] * facing;
    }
  }
  fragColor = vec4(min(vColor * light, vec3(1.0)), 1.0);
}
)";

struct BoxVertex {
  std::array<float, 3> position;  // unit box, -0.5 to 0.5
  std::array<float, 3> normal;
  std::int32_t face;
};

// The unit box, two triangles a face, in the face order of Mesh: -z, +z, -x, +x, +y, -y.
// Each triangle (a, b, c) has (b - a) x (c - a) along the face's outward normal in the
// scene's coordinates; the view's turn of z makes them run clockwise on the screen.
std::vector<BoxVertex> unitBox() {
  struct FaceAxes {
    glm::vec3 normal;
    glm::vec3 u;
  };
  const std::array<FaceAxes, Mesh::kFaceCount> faces{{
      {{0, 0, -1}, {1, 0, 0}},
      {{0, 0, 1}, {1, 0, 0}},
      {{-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 1}},
      {{0, -1, 0}, {0, 0, 1}},
  }};
  std::vector<BoxVertex> vertices;
  for (int face = 0; face < Mesh::kFaceCount; ++face) {
    const glm::vec3 n = faces[static_cast<std::size_t>(face)].normal;
    const glm::vec3 u = faces[static_cast<std::size_t>(face)].u;
    const glm::vec3 v = glm::cross(n, u);  // so that u x v == n
    auto corner = [&](float su, float sv) {
      const glm::vec3 p = 0.5f * n + 0.5f * su * u + 0.5f * sv * v;
      return BoxVertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, face};
    };
    for (const auto& [su, sv] : std::array<std::pair<float, float>, 6>{
             {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}}}) {
      vertices.push_back(corner(su, sv));
    }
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

struct Renderer::Impl {
  // The context goes first, before the surfaces it may be current on.
  QOffscreenSurface offscreen;
  QOpenGLContext context;
  QOpenGLFunctions_3_3_Core* gl = nullptr;
  QString driver;
  GLuint program = 0;
  GLuint vertexArray = 0;
  GLuint vertexBuffer = 0;
  GLsizei vertexCount = 0;
  struct {
    GLint clipFromBox, worldFromBox, worldNormalFromBox, faceColors;
    GLint ambient, towardSun, sunStrength;
    GLint lightCount, lightPositions, lightColors, lightRanges;
  } uniform{};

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

  /// The driver's log of a shader or program, read with that object's pair of calls.
  std::string infoLog(GLuint object,
                      void (QOpenGLFunctions_3_3_Core::*getParameter)(GLuint, GLenum, GLint*),
                      void (QOpenGLFunctions_3_3_Core::*getLog)(GLuint, GLsizei, GLsizei*,
                                                                GLchar*)) {
    GLint length = 0;
    (gl->*getParameter)(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    (gl->*getLog)(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.c_str();
  }

  GLuint compile(GLenum type, const char* source, const char* name) {
    const GLuint shader = gl->glCreateShader(type);
    if (shader == 0) {
      check(std::string("creating the ") + name);
      throw Error(std::string("OpenGL: creating the ") + name + " failed");
    }
    gl->glShaderSource(shader, 1, &source, nullptr);
    gl->glCompileShader(shader);
    GLint ok = GL_FALSE;
    gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
      throw Error(std::string("OpenGL: the ") + name + " did not compile: " +
                  infoLog(shader, &QOpenGLFunctions_3_3_Core::glGetShaderiv,
                          &QOpenGLFunctions_3_3_Core::glGetShaderInfoLog));
    }
    return shader;
  }

  void buildProgram() {
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader, "vertex shader");
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader, "fragment shader");
    program = gl->glCreateProgram();
    gl->glAttachShader(program, vertex);
    gl->glAttachShader(program, fragment);
    gl->glLinkProgram(program);
    gl->glDeleteShader(vertex);
    gl->glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    gl->glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      throw Error("OpenGL: the shader program did not link: " +
                  infoLog(program, &QOpenGLFunctions_3_3_Core::glGetProgramiv,
                          &QOpenGLFunctions_3_3_Core::glGetProgramInfoLog));
    }
    auto location = [&](const char* name) {
      const GLint at = gl->glGetUniformLocation(program, name);
      if (at < 0) {
        throw Error(std::string("OpenGL: the shader program has no uniform ") + name);
      }
      return at;
    };
    uniform.clipFromBox = location("uClipFromBox");
    uniform.worldFromBox = location("uWorldFromBox");
    uniform.worldNormalFromBox = location("uWorldNormalFromBox");
    uniform.faceColors = location("uFaceColors");
    uniform.ambient = location("uAmbient");
    uniform.towardSun = location("uTowardSun");
    uniform.sunStrength = location("uSunStrength");
    uniform.lightCount = location("uLightCount");
    uniform.lightPositions = location("uLightPositions");
    uniform.lightColors = location("uLightColors");
    uniform.lightRanges = location("uLightRanges");

    gl->glUseProgram(program);
    gl->glUniform1f(uniform.ambient, lighting::kAmbient);
    gl->glUniform3fv(uniform.towardSun, 1, glm::value_ptr(lighting::towardSun()));
    gl->glUniform1f(uniform.sunStrength, lighting::sunStrength());
    check("building the shader program");
  }

  void loadBox() {
    const std::vector<BoxVertex> vertices = unitBox();
    vertexCount = static_cast<GLsizei>(vertices.size());
    gl->glGenVertexArrays(1, &vertexArray);
    gl->glBindVertexArray(vertexArray);
    gl->glGenBuffers(1, &vertexBuffer);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(BoxVertex)),
                     vertices.data(), GL_STATIC_DRAW);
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
    check("loading the box geometry");
  }

  void draw(const SceneView& view, QSize devicePixels) {
    const glm::mat4 clipFromWorld = clipFromEye(static_cast<float>(devicePixels.width()),
                                                static_cast<float>(devicePixels.height()),
                                                view.viewport.front(), view.viewport.back()) *
                                    eyeFromWorld(view.camera.worldFromLocal());

    gl->glViewport(0, 0, devicePixels.width(), devicePixels.height());
    const Color sky = view.root.background();
    gl->glClearColor(sky.r, sky.g, sky.b, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glEnable(GL_CULL_FACE);
    gl->glCullFace(GL_BACK);
    gl->glFrontFace(GL_CW);
    gl->glUseProgram(program);
    gl->glBindVertexArray(vertexArray);

    std::array<glm::vec3, kMaxLights> lightPositions{};
    std::array<glm::vec3, kMaxLights> lightColors{};
    std::array<float, kMaxLights> lightRanges{};
    int lightCount = 0;
    for (const auto& frame : view.root.frames()) {
      if (frame->lights().empty()) {
        continue;
      }
      const glm::vec3 at = glm::vec3(frame->worldFromLocal()[3]);
      for (const Light* light : frame->lights()) {
        if (lightCount == kMaxLights) {
          throw Error("render: the scene carries more than " + std::to_string(kMaxLights) +
                      " lights, more than the canvas draws");
        }
        const auto i = static_cast<std::size_t>(lightCount++);
        lightPositions[i] = at;
        lightColors[i] = toGlm(light->color());
        lightRanges[i] = light->range().value_or(-1.0f);
      }
    }
    gl->glUniform1i(uniform.lightCount, lightCount);
    gl->glUniform3fv(uniform.lightPositions, kMaxLights, glm::value_ptr(lightPositions[0]));
    gl->glUniform3fv(uniform.lightColors, kMaxLights, glm::value_ptr(lightColors[0]));
    gl->glUniform1fv(uniform.lightRanges, kMaxLights, lightRanges.data());

    std::array<float, 3 * Mesh::kFaceCount> faceColors{};
    for (const auto& frame : view.root.frames()) {
      if (frame->visuals().empty()) {
        continue;
      }
      const glm::mat4 worldFromLocal = frame->worldFromLocal();
      for (const Mesh* mesh : frame->visuals()) {
        const glm::mat4 worldFromBox = glm::scale(worldFromLocal, mesh->size());
        const glm::mat4 clipFromBox = clipFromWorld * worldFromBox;
        const glm::mat3 worldNormalFromBox = glm::transpose(glm::inverse(glm::mat3(worldFromBox)));
        for (int f = 0; f < Mesh::kFaceCount; ++f) {
          const Color c = mesh->face(f).color();
          const auto at = static_cast<std::size_t>(3 * f);
          faceColors[at] = c.r;
          faceColors[at + 1] = c.g;
          faceColors[at + 2] = c.b;
        }
        gl->glUniformMatrix4fv(uniform.clipFromBox, 1, GL_FALSE, glm::value_ptr(clipFromBox));
        gl->glUniformMatrix4fv(uniform.worldFromBox, 1, GL_FALSE, glm::value_ptr(worldFromBox));
        gl->glUniformMatrix3fv(uniform.worldNormalFromBox, 1, GL_FALSE,
                               glm::value_ptr(worldNormalFromBox));
        gl->glUniform3fv(uniform.faceColors, Mesh::kFaceCount, faceColors.data());
        gl->glDrawArrays(GL_TRIANGLES, 0, vertexCount);
      }
    }
  }
};

QSurfaceFormat Renderer::requestedFormat(bool vsync) {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setDepthBufferSize(24);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  // Far runway stripes are thinner than a pixel; multisampling keeps them from flickering.
  format.setSamples(4);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setSwapInterval(vsync ? 1 : 0);
  return format;
}

Renderer::Renderer(const QSurfaceFormat& format) : impl_(std::make_unique<Impl>()) {
  Impl& r = *impl_;
  r.context.setFormat(format);
  if (!r.context.create()) {
    throw Error("OpenGL: could not make a context of version " + formatText(format) +
                "; the window system offers none (an OpenGL 3.3 core driver is needed)");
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
  r.buildProgram();
  r.loadBox();
}

// The context takes its objects with it.
Renderer::~Renderer() = default;

void Renderer::present(QWindow& window, const SceneView& view, QSize devicePixels) {
  Impl& r = *impl_;
  if (window.handle() == nullptr) {
    throw Error("OpenGL: the canvas window has not been made by the window system");
  }
  r.makeCurrent(window, "canvas window");
  r.gl->glBindFramebuffer(GL_FRAMEBUFFER, r.context.defaultFramebufferObject());
  r.draw(view, devicePixels);
  r.check("drawing the scene");
  r.context.swapBuffers(&window);
  r.check("presenting the frame");
}

QImage Renderer::grab(const SceneView& view, QSize devicePixels) {
  Impl& r = *impl_;
  auto& gl = *r.gl;
  r.makeCurrent(r.offscreen, "off-screen surface");
  const int width = devicePixels.width();
  const int height = devicePixels.height();
  GLint maxSamples = 0;
  gl.glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  const GLsizei samples = std::clamp(r.context.format().samples(), 0, maxSamples);

  // Draw into a framebuffer like the window's (same samples), then resolve into a plain one.
  std::array<GLuint, 2> framebuffers{};
  std::array<GLuint, 3> renderbuffers{};
  gl.glGenFramebuffers(2, framebuffers.data());
  gl.glGenRenderbuffers(3, renderbuffers.data());
  auto release = [&] {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteRenderbuffers(3, renderbuffers.data());
    gl.glDeleteFramebuffers(2, framebuffers.data());
  };
  try {
    auto attach = [&](GLuint framebuffer, GLuint colour, GLuint depth, GLsizei count) {
      gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      gl.glBindRenderbuffer(GL_RENDERBUFFER, colour);
      gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, count, GL_RGBA8, width, height);
      gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
      if (depth != 0) {
        gl.glBindRenderbuffer(GL_RENDERBUFFER, depth);
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, count, GL_DEPTH_COMPONENT24, width,
                                            height);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
      }
      r.check("making a " + std::to_string(width) + " x " + std::to_string(height) +
              " framebuffer for the frame grab");
      const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
      if (status != GL_FRAMEBUFFER_COMPLETE) {
        throw Error("OpenGL: the frame grab's framebuffer is incomplete: status 0x" +
                    QString::number(status, 16).toStdString());
      }
    };
    attach(framebuffers[1], renderbuffers[2], 0, 0);
    attach(framebuffers[0], renderbuffers[0], renderbuffers[1], samples);
    r.draw(view, devicePixels);
    r.check("drawing the scene for the frame grab");
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
    gl.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
    QImage image(width, height, QImage::Format_RGBA8888);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    r.check("reading back the frame grab");
    release();
    r.check("releasing the frame grab's framebuffers");
    // OpenGL's rows run bottom to top.
    return image.mirrored().convertToFormat(QImage::Format_RGB32);
  } catch (...) {
    release();
    throw;
  }
}

QSurfaceFormat Renderer::format() const { return impl_->context.format(); }

const QString& Renderer::driverDescription() const { return impl_->driver; }

}  // namespace canvas
