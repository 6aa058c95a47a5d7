// SPDX-License-Identifier: MIT
#pragma once
// The environment of a test process and of the programs it starts, and a test run again in
// a child process with settings of its own.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <string>
#include <utility>
#include <vector>

/// Gives this test process, and so every program it starts, what the program needs of its
/// environment whatever ran the tests (scripts/test.sh, `ctest` in the build directory,
/// `xvfb-run ctest`): a private runtime directory (XDG_RUNTIME_DIR, mode 0700, removed when
/// the process ends), a private settings directory (XDG_CONFIG_HOME, the same, so that no
/// test reads or writes the user's settings), a private state folder (XDG_STATE_HOME, likewise,
/// so that no flight of a test replaces the user's last flight), the UTF-8 locale C.UTF-8 (kept as
/// it is in a child of runInChildProcess, which sets its own), Mesa's software OpenGL and no
/// Wayland display. Call in main, before the QApplication; the display is the caller's to set.
void setTestEnvironment();
/// This test process's private runtime directory (mode 0700), made on first use.
const std::string& privateRuntimeDirectory();
/// This test process's private settings directory (XDG_CONFIG_HOME), made on first use.
const std::string& privateConfigDirectory();
/// This test process's private state folder (XDG_STATE_HOME), made on first use.
const std::string& privateStateHome();
/// The environment a test starts the program in: this process's, with the private runtime
/// directory and the test locale where it names none, the private settings directory and
/// state folder, and Mesa's software OpenGL.
QProcessEnvironment programEnvironment();

/// Standard error without the lines that Qt writes, not the program, when the environment
/// names no runtime directory ("QStandardPaths: XDG_RUNTIME_DIR not set, ...").
QByteArray withoutQtsRuntimeNotice(const QByteArray& errors);

/// True in a test process that runInChildProcess started.
bool inChildProcess();
/// Runs the current test again in a child process with `environment` added (settings
/// that must be in place before the QApplication starts); the child has an X server of
/// its own. The calling test passes when the child's run of it passed.
void runInChildProcess(const std::vector<std::pair<QString, QString>>& environment);
