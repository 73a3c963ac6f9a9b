// The progress window's gauge, the splash tick by tick and the about box.
#include <QApplication>
#include <QKeyEvent>

#include "fprogress.h"
#include "frmabout.h"
#include "frmsplash.h"
#include "kintrail/testing/screenshot.h"
#include "texttable.h"
#include "windowtesting.h"

namespace ktviewer {
namespace {

class OtherWindowsTest : public testing::WindowTest {};

// With GaugeMin equal to GaugeMax the range is zero, so a value of 5 still gives a bar width of 0
// rather than a division by the empty range.
TEST_F(OtherWindowsTest, ProgressGauge) {
  SetLanguageTexts(kEnglish);
  FProgress progress;
  EXPECT_EQ(progress.windowTitle(), "Progress...");
  progress.GaugeMin() = 0;
  progress.GaugeMax() = 0;
  progress.SetValue(5);  // no range: nothing drawn
  EXPECT_EQ(progress.BarWidth(), 0);
  progress.GaugeMax() = 100;
  progress.SetValue(50);
  EXPECT_EQ(progress.BarWidth(), 337 / 2 + 0);  // 168.5 rounds to the even 168
  // A value past GaugeMax is clamped: the bar fills its whole width of 337 and the stored gauge
  // value becomes 100, not 1000.
  progress.SetValue(1000);
  EXPECT_EQ(progress.BarWidth(), 337);
  EXPECT_EQ(progress.GaugeValue(), 100);
  progress.LInfo->setText("Loading file /tmp/royal92.ged");
  progress.show();
  kt::testing::SaveScreenshot(progress, "viewer_progress");
}

// The splash is driven by hand: by tick 50 the presenting text has reached orange, by tick 100 the
// product name has its final colour and the version label has appeared, and only the 150th tick
// hides the window and stops the timer.
TEST_F(OtherWindowsTest, SplashFadesAndClosesAtTick150) {
  SetLanguageTexts(kEnglish);
  frmSplash splash;
  splash.show();
  EXPECT_EQ(splash.size(), QSize(656, 359));
  EXPECT_TRUE(splash.Timer1->isActive());
  EXPECT_EQ(splash.Timer1->interval(), 60);
  EXPECT_EQ(splash.BClose->text(), "OK");
  EXPECT_FALSE(splash.lblVersion->isVisibleTo(&splash));
  splash.Timer1->stop();  // the test drives the ticks
  for (int t = 1; t <= 50; ++t) splash.Timer1Timer();
  EXPECT_EQ(splash.POrvanePresents->TextColour(), QColor(255, 153, 0));
  for (int t = 51; t <= 75; ++t) splash.Timer1Timer();
  kt::testing::SaveScreenshot(splash, "viewer_splash_tick75");
  for (int t = 76; t <= 100; ++t) splash.Timer1Timer();
  EXPECT_EQ(splash.PProductName->TextColour(), QColor(42, 139, 158));
  EXPECT_TRUE(splash.lblVersion->isVisibleTo(&splash));
  EXPECT_EQ(splash.lblVersion->text(), "Version " + ProgramVersion());
  kt::testing::SaveScreenshot(splash, "viewer_splash_tick100");
  // Ticks 101 to 149 must leave the window open, so tick 150 alone is shown to close it.
  for (int t = 101; t < 150; ++t) splash.Timer1Timer();
  EXPECT_TRUE(splash.isVisible());
  splash.Timer1Timer();
  EXPECT_FALSE(splash.isVisible());
  EXPECT_FALSE(splash.Timer1->isActive());
  EXPECT_EQ(splash.Ticks(), 150);
}

TEST_F(OtherWindowsTest, SplashClosesEarly) {
  SetLanguageTexts(kEnglish);
  {
    frmSplash splash;
    splash.show();
    splash.Timer1->stop();
    // A space key press before any tick closes the splash with Ticks still 0, and the presenting
    // text still has the background colour, so it has not started to show.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&splash, &key);  // before the first tick
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(splash.Ticks(), 0);
    EXPECT_EQ(splash.POrvanePresents->TextColour(), splash.POrvanePresents->Background());
  }
  // After one tick, a click on any of these five children closes the splash and stops its timer;
  // the name is streamed into each failure message.
  for (const char* name : {"Frame1", "imgLogo", "POrvanePresents", "PProductName", "BClose"}) {
    frmSplash splash;
    splash.show();
    splash.Timer1Timer();
    QTest::mouseClick(splash.findChild<QWidget*>(name), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(splash.isVisible()) << name;
    EXPECT_FALSE(splash.Timer1->isActive()) << name;
  }
}

TEST_F(OtherWindowsTest, AboutBox) {
  SetLanguageTexts(kFrench);
  frmAbout about;
  EXPECT_EQ(about.windowTitle(), QString::fromUtf8("A propos de Kintrail Viewer"));
  EXPECT_EQ(about.cmdSysInfo->text(), QString::fromUtf8("&Infos système..."));
  EXPECT_EQ(about.lblTitle->text(), "Kintrail Viewer");
  EXPECT_TRUE(about.lblDisclaimer->text().contains("\nCe format est devenu"));
  EXPECT_TRUE(about.cmdOK->isDefault());
  about.show();
  kt::testing::SaveScreenshot(about, "viewer_about_french");

  SetLanguageTexts(kEnglish);
  // Captions are set at construction, so after switching the language they are only re-read
  // through InitAboutCaptions.
  about.InitAboutCaptions();
  kt::testing::SaveScreenshot(about, "viewer_about_english");
  // No system information program: the message, in the interface's
  // language, without icon.
  const QByteArray path = qgetenv("PATH");
  // PATH pointing at a missing directory means no system information program can be found.
  qputenv("PATH", "/nonexistent");
  about.cmdSysInfo->click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "System information is not available at the moment");
  EXPECT_EQ(messages[0].icon, QMessageBox::NoIcon);
  SetLanguageTexts(kFrench);
  about.cmdSysInfo->click();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].text, "Les informations système ne sont pas disponibles actuellement");
  // Dropping the French message leaves exactly one, so the counts below show whether a click adds
  // another.
  messages.pop_back();
  SetLanguageTexts(kEnglish);

  // One on PATH is started; one that fails to start gives the message too.
  QTemporaryDir bin;
  // An empty file with owner execute permission, in a directory that becomes the whole PATH, is
  // enough to be found as the program; the hook then records the path instead of starting it and
  // returns `starts`.
  QFile program(bin.path() + "/hardinfo");
  ASSERT_TRUE(program.open(QIODevice::WriteOnly));
  program.close();
  program.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  qputenv("PATH", bin.path().toLocal8Bit());
  QStringList started;
  bool starts = true;
  ProgramStarterHook().Set([&](const QString& p, const QStringList&) {
    started << p;
    return starts;
  });
  about.cmdSysInfo->click();
  EXPECT_EQ(started, QStringList({bin.path() + "/hardinfo"}));
  // A start that succeeds adds no message; once the hook returns false the message is shown again.
  EXPECT_EQ(messages.size(), 1u);
  starts = false;
  about.cmdSysInfo->click();
  EXPECT_EQ(messages.size(), 2u);
  qputenv("PATH", path);

  // A click on the image opens this address, recorded in urls instead of a browser.
  QTest::mouseClick(about.Image1, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0], "http://127.0.0.1:8080/");
  about.cmdOK->click();
  EXPECT_EQ(about.result(), QDialog::Accepted);
  EXPECT_FALSE(about.isVisible());
}

}  // namespace
}  // namespace ktviewer
