// The viewer's settings in the per-user store.
#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include "kintrail/platform/folders.h"
#include "viewersettings.h"

namespace ktviewer {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  // SetUp points the user-scope INI store at the fixture's temporary folder, so each test starts
  // with an empty store and never reads or writes the real per-user settings.
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.path());
  }
  // Store writes into the same organisation and application store that ViewerSettings reads,
  // without going through its setters, so a test can plant raw or invalid text.
  void Store(const QString& key, const QString& value) {
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Kintrail", "KTViewer")
        .setValue(key, value);
  }
  QTemporaryDir folder_;
};

TEST_F(SettingsTest, LanguageDefaultsAndLimits) {
  EXPECT_EQ(ViewerSettings::Language(), 0);
  // Each stored text with the language expected back: 7 reads as 1, while -2, a non-number and
  // empty text all read as 0.
  const std::pair<QString, int> cases[] = {{"1", 1},  {"0", 0},   {"7", 1},
                                           {"-2", 0}, {"abc", 0}, {"", 0}};
  for (const auto& [stored, expected] : cases) {
    Store("options/language", stored);
    EXPECT_EQ(ViewerSettings::Language(), expected) << stored.toStdString();
  }
  ViewerSettings::SetLanguage(1);
  EXPECT_EQ(ViewerSettings::Language(), 1);
  // The store is the INI file of application KTViewer under organisation Kintrail.
  EXPECT_TRUE(QFile::exists(folder_.path() + "/Kintrail/KTViewer.ini"));
}

TEST_F(SettingsTest, GedPathIsTheLastFolderElseHome) {
  const QString home = QDir::homePath() + u'/';
  EXPECT_EQ(ViewerSettings::GedPath(), home);
  // The stored folder with a trailing slash, as long as it exists.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ViewerSettings::SetGedPath(folder.path());
  EXPECT_EQ(ViewerSettings::GedPath(), folder.path() + u'/');
  ViewerSettings::SetGedPath(folder.path() + u'/');
  EXPECT_EQ(ViewerSettings::GedPath(), folder.path() + u'/');
  // A stored folder that no longer exists falls back to the home folder with its slash.
  ViewerSettings::SetGedPath(folder.path() + "/gone");
  EXPECT_EQ(ViewerSettings::GedPath(), home);
}

TEST_F(SettingsTest, WebAddressesFromOneSetting) {
  EXPECT_EQ(HomePageUrl(), "http://127.0.0.1:8080/");
  EXPECT_EQ(SoftLinkUrl("ktviewer/help.asp"),
            "http://127.0.0.1:8080/web/_client/softlinks.asp?folder=ktviewer/help.asp");
  // Changing the one webhost setting moves every soft link to the new host, and the path after the
  // host stays the same.
  Store("options/webhost", "https://kintrail.example.org/");
  EXPECT_EQ(
      SoftLinkUrl("ktviewer/infowindowhelp.asp"),
      "https://kintrail.example.org/web/_client/softlinks.asp?folder=ktviewer/infowindowhelp.asp");
}

}  // namespace
}  // namespace ktviewer
