// SPDX-License-Identifier: MIT
// A bare Qt OpenGL window: cleared to cyan at every frame, as fast as the window system lets
// it present, its caption "bare WIDTHxHEIGHT". Nothing of the program: it tells what a window
// system does to any Qt OpenGL window from what it does to the program's
// (scripts/sway-resize-storm.sh).
#include <QGuiApplication>
#include <QOpenGLFunctions>
#include <QOpenGLWindow>

namespace {

class BareWindow : public QOpenGLWindow {
 protected:
  void paintGL() override {
    QOpenGLFunctions* gl = context()->functions();
    gl->glClearColor(0, 1, 1, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    setTitle(QStringLiteral("bare %1x%2").arg(width()).arg(height()));
    update();  // the next frame
  }
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  BareWindow window;
  window.resize(755, 310);  // the main window's design size with its menu bar
  window.show();
  return QGuiApplication::exec();
}
