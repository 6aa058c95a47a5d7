// SPDX-License-Identifier: MIT
#include "bench/floor.h"

#include "canvas/kept_scene.h"
#include "canvas/renderer.h"
#include "flight/airfield.h"
#include "flight/scenery.h"
#include "scene/view_math.h"

#include <QCoreApplication>
#include <QOpenGLVersionFunctionsFactory>
#include <QTest>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace bench {

namespace {

// Draws the airfield with as little work per picture as it can, as a yardstick for the program's
// own rendering. The constructor opens the window, makes the context and uploads one vertex
// buffer, in which floorScene has already worked out scene positions and lit colours; after that a
// picture takes one matrix and one draw call. frame and grab both draw through drawScene, which
// writes to the framebuffer that is bound, so each makes the context current and binds its target
// first. differingPixels compares two finished pictures.
constexpr const char* kFloorVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;  // scene coordinates
layout(location = 1) in vec3 aColor;     // the face's colour, lit
uniform mat4 uClipFromWorld;
flat out vec3 vColor;
void main() {
  vColor = aColor;
  gl_Position = uClipFromWorld * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFloorFragmentShader = R"(#version 330 core
flat in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Position and colour lie side by side, six floats or 24 bytes a vertex; the constructor hands
// this size to OpenGL as the stride, with the colour at offset 12.
struct FloorVertex {
  std::array<float, 3> position;
  std::array<float, 3> color;
};

/// The airfield as the floor draws it: BuildScenery's boxes in scene order (those on the
/// camera lie nearer than the front clipping distance and are left out), each triangle in
/// scene coordinates with its face's colour under the ambient and the sun. The program's
/// one point light reaches none of them.
std::vector<FloorVertex> floorScene() {
  scene::Root root;
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  tarvolo::Scenery scenery;
  tarvolo::BuildScenery(scenery, root, camera, [] { return true; });
  const std::vector<scene::UnitBoxCorner> unitBox = scene::unitBoxTriangles();
  std::vector<FloorVertex> vertices;
  for (const auto& frame : root.frames()) {
    // Only the direct parent is tested, so the camera frame itself and frames further below it are
    // not left out.
    if (frame->parent() == &camera) {
      continue;
    }
    const glm::mat4 worldFromLocal = frame->worldFromLocal();
    for (const scene::Mesh* mesh : frame->visuals()) {
      // glm::scale multiplies on the right, so the unit box takes the mesh's size first and the
      // frame's rotation and place after it.
      const glm::mat4 worldFromBox = glm::scale(worldFromLocal, mesh->size());
      // The faces' colours as the canvas works them out for boxes no point light reaches.
      const canvas::FaceColors faceColors = canvas::litFaceColors(*mesh, worldFromBox);
      for (const scene::UnitBoxCorner& corner : unitBox) {
        // The colour is picked by face, so the corners of one triangle agree and it does not
        // matter which of them the flat shader takes.
        const glm::vec3 color = faceColors[static_cast<std::size_t>(corner.face)];
        const glm::vec3 p(worldFromBox * glm::vec4(corner.position, 1.0f));
        vertices.push_back({{p.x, p.y, p.z}, {color.r, color.g, color.b}});
      }
    }
  }
  return vertices;
}

}  // namespace

// The order of steps matters: the format is set before the window is shown, the window is exposed
// before the context is made current on it, and the context is current before the first OpenGL
// object is created.
Floor::Floor(QSize pixels, QPoint place, FloorKind kind) : size(pixels) {
  host.move(place);
  host.resize(size);
  window->setSurfaceType(QSurface::OpenGLSurface);
  QSurfaceFormat format = canvas::Renderer::requestedFormat(false);
  // A resolved floor smooths in its own framebuffer, so its window takes no samples, just like the
  // one-sample floor.
  format.setSamples(kind == FloorKind::FourSampleWindow ? 4 : 0);
  window->setFormat(format);
  // The container takes ownership of the window and is itself a child of host, so destroying host
  // deletes both; window needs no delete of its own.
  QWidget* container = QWidget::createWindowContainer(window, &host);
  container->setGeometry(QRect(QPoint(0, 0), size));
  host.show();
  // The host can be exposed before the native window inside it, and it is the inner one that the
  // context draws to, so both are waited for.
  if (!QTest::qWaitForWindowExposed(&host) ||
      !QTest::qWaitFor([&] { return window->isExposed(); })) {
    throw std::runtime_error("the floor's window was not exposed");
  }
  context.setFormat(window->requestedFormat());
  if (!context.create() || !context.makeCurrent(window)) {
    throw std::runtime_error("no OpenGL context for the floor's window");
  }
  gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(&context);
  if (gl == nullptr || !gl->initializeOpenGLFunctions() ||
      !program.addShaderFromSourceCode(QOpenGLShader::Vertex, kFloorVertexShader) ||
      !program.addShaderFromSourceCode(QOpenGLShader::Fragment, kFloorFragmentShader) ||
      !program.link() || !vertexArray.create()) {
    throw std::runtime_error("the floor's shader program or vertex array failed");
  }
  clipFromWorld = program.uniformLocation("uClipFromWorld");
  const std::vector<FloorVertex> vertices = floorScene();
  vertexCount = static_cast<GLsizei>(vertices.size());
  // Bound before the buffer and the attributes are set up, so that it records them; drawScene then
  // has to bind the vertex array alone.
  vertexArray.bind();
  if (!buffer.create() || !buffer.bind()) {
    throw std::runtime_error("the floor's vertex buffer failed");
  }
  buffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
  // The buffer receives a copy, so the local vector may go when the constructor ends.
  buffer.allocate(vertices.data(), static_cast<int>(vertices.size() * sizeof(FloorVertex)));
  for (GLuint at : {0u, 1u}) {
    gl->glEnableVertexAttribArray(at);
    gl->glVertexAttribPointer(
        at, 3, GL_FLOAT, GL_FALSE, sizeof(FloorVertex),
        reinterpret_cast<const void*>(at == 0 ? offsetof(FloorVertex, position)
                                              : offsetof(FloorVertex, color)));
  }
  if (kind == FloorKind::Resolved) {
    multisampled = std::make_unique<QOpenGLFramebufferObject>(size, fourSamples());
  }
}

QOpenGLFramebufferObjectFormat Floor::fourSamples() {
  QOpenGLFramebufferObjectFormat format;
  format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  format.setSamples(4);
  format.setInternalTextureFormat(GL_RGBA8);
  return format;
}

void Floor::drawScene(const scene::Frame& camera, const scene::Viewport& viewport) {
  // The product applies from right to left: scene to eye by the camera, then eye to clip. The
  // proportions come from size, so the bound target must have that size too.
  const glm::mat4 clip =
      scene::clipFromEye(static_cast<float>(size.width()), static_cast<float>(size.height()),
                         viewport.front(), viewport.back()) *
      scene::eyeFromWorld(camera.worldFromLocal());
  canvas::beginBoxFrame(*gl, size, tarvolo::kSkyColor);
  program.bind();
  gl->glUniformMatrix4fv(clipFromWorld, 1, GL_FALSE, glm::value_ptr(clip));
  vertexArray.bind();
  gl->glDrawArrays(GL_TRIANGLES, 0, vertexCount);
}

void Floor::frame(const scene::Frame& camera, const scene::Viewport& viewport,
                  canvas::FramePacer* pacer) {
  // Events run before makeCurrent, because a handler of another window may leave its own context
  // current.
  QCoreApplication::processEvents();
  if (!context.makeCurrent(window)) {
    throw std::runtime_error("makeCurrent failed on the floor's window");
  }
  if (multisampled) {
    multisampled->bind();
    drawScene(camera, viewport);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled->handle());
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context.defaultFramebufferObject());
    // OpenGL resolves samples only between rectangles of equal size, hence the same corners twice.
    gl->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Leaves the window's framebuffer bound for reading and drawing alike, as the other branch
    // does.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, context.defaultFramebufferObject());
  } else {
    gl->glBindFramebuffer(GL_FRAMEBUFFER, context.defaultFramebufferObject());
    drawScene(camera, viewport);
  }
  if (pacer != nullptr) {
    // The wait stands between drawing and swap, so drawing time is taken out of the wait. A time
    // already past makes sleep_until return at once.
    std::this_thread::sleep_until(pacer->presentAt(canvas::FramePacer::Clock::now()));
  }
  context.swapBuffers(window);
}

QImage Floor::grab(const scene::Frame& camera, const scene::Viewport& viewport) {
  if (!context.makeCurrent(window)) {
    throw std::runtime_error("makeCurrent failed on the floor's window");
  }
  // The picture has four samples whatever the kind of this floor, so a grab does not depend on how
  // the window itself is drawn.
  QOpenGLFramebufferObject drawn(size, fourSamples());
  QOpenGLFramebufferObjectFormat resolvedFormat;
  resolvedFormat.setInternalTextureFormat(GL_RGBA8);
  QOpenGLFramebufferObject resolved(size, resolvedFormat);
  drawn.bind();
  drawScene(camera, viewport);
  // The samples are averaged into a plain framebuffer first, since one with several samples cannot
  // be read back directly.
  QOpenGLFramebufferObject::blitFramebuffer(&resolved, &drawn, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  QImage image = resolved.toImage().convertToFormat(QImage::Format_RGB32);
  QOpenGLFramebufferObject::bindDefault();
  return image;
}

// Takes the largest difference among red, green and blue and ignores alpha. (10, 20, 30) against
// (10, 21, 30) counts in the first number only; against (10, 20, 33) it counts in both. The loops
// follow the size of a, so b must be at least as large.
std::pair<int, int> differingPixels(const QImage& a, const QImage& b) {
  int any = 0;
  int more = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
      any += d > 0 ? 1 : 0;
      more += d > 1 ? 1 : 0;
    }
  }
  return {any, more};
}

}  // namespace bench
