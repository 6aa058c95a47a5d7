// SPDX-License-Identifier: MIT
// A short run of the main window that ends by returning from main, so that LeakSanitizer
// checks the whole heap at exit (the program itself ends with _Exit, and the other GUI
// tests turn the check off). Only the libraries named in lsan.supp may leave blocks behind.
#include "help/frm_help.h"
#include "tests/support/named_child.h"
#include "tests/support/private_display.h"
#include "tests/support/window_options.h"
#include "ui/frm_main.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <optional>

namespace {

// Qt and Mesa unload some modules (plugins, the DRI driver) as the application ends; the
// blocks they keep would then be reported from an unknown module, which no suppression can
// name. Marked never to be unloaded, every library keeps its name in the reports.
void keepLibrariesLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  PrivateDisplay display;
  setenv("DISPLAY", display.name().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication app(argc, argv);
  std::optional<int> endStatus;
  {
    tarvolo::frmMain form(tarvolo::testWindowOptions([&](int status) { endStatus = status; }));
    if (!form.startUp()) {
      std::fprintf(stderr, "leak run: start-up failed\n");
      return 1;
    }
    for (int i = 0; i < 50; ++i) {
      form.tick();
    }
    QTest::keyClick(form.windowHandle(), Qt::Key_Home);
    form.help().show();
    QTest::keyClicks(&namedChild<QPlainTextEdit>(*form.help().window(), "Text1"),
                     QStringLiteral("leak"));
    for (int i = 0; i < 50; ++i) {
      form.tick();
    }
    form.close();
    form.tick();
  }
  keepLibrariesLoaded();
  if (endStatus != 0) {
    std::fprintf(stderr, "leak run: the close did not end the program with status 0\n");
    return 1;
  }
  return 0;
}
