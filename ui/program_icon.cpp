// SPDX-License-Identifier: MIT
#include "ui/program_icon.h"

#include <QCoreApplication>
#include <QString>

namespace tarvolo {

QIcon programIcon() {
  // Qt finds theme icons only where a theme's index.theme lies (hicolor-icon-theme's)
  // under XDG_DATA_DIRS; the installed picture is always at the same place from the binary.
  const QString installed =
      QCoreApplication::applicationDirPath() + QStringLiteral("/" TARVOLO_ICON_FROM_BINARY);
  return QIcon::fromTheme(QStringLiteral(TARVOLO_APP_ID), QIcon(installed));
}

}  // namespace tarvolo
