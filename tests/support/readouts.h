// SPDX-License-Identifier: MIT
#pragma once
// The main window's readouts ("Thrust:0.009", "Z:-80"), written and read in the locale the
// window writes them in (a decimal comma in many).

#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QString>

#include <cstring>

namespace tarvolo {

/// A readout as the window shows it: `prefix`, then `number` ("0.009") with the locale's
/// decimal point.
inline QString readoutText(const char* prefix, const char* number) {
  return QString::fromLatin1(prefix) +
         QString::fromLatin1(number).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

/// The number a readout shows after its `prefix`.
inline double readoutNumber(const QLabel& label, const char* prefix) {
  const QString text = label.text();
  EXPECT_TRUE(text.startsWith(QLatin1String(prefix))) << text.toStdString();
  bool read = false;
  const double value =
      QLocale::system().toDouble(text.mid(static_cast<qsizetype>(std::strlen(prefix))), &read);
  EXPECT_TRUE(read) << text.toStdString();
  return value;
}

}  // namespace tarvolo
