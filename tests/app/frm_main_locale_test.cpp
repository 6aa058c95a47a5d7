// The readouts under a locale whose decimal separator is a comma (this test runs with
// LC_ALL=de_DE.UTF-8).
#include "app/frm_main.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>

namespace {

TEST(FrmMainLocale, ReadoutsUseTheLocalesDecimalSeparator) {
  ASSERT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
  frmMainOptions options;
  options.showStartMessage = [] {};
  options.endProgram = [](int) {};
  frmMain form(options);
  ASSERT_TRUE(form.StartUp());
  form.canvasControl().CameraFrame().SetPosition(nullptr, -17.5f, -58.2f, -80.25f);
  form.state().thrust = 0.003;
  ASSERT_TRUE(form.Tick());
  EXPECT_EQ(form.altitudeLabel().text(), QStringLiteral("Alt:1,3"));
  EXPECT_EQ(form.zLabel().text(), QStringLiteral("Z:-80,25"));
  EXPECT_EQ(form.thrustLabel().text(), QStringLiteral("Thrust:0,003"));
}

}  // namespace
