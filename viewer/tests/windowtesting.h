/*
 * Fixture for window tests: it sends the user settings to a temporary folder and swaps the
 * message-box, file-dialog, modal-runner, URL-opener and splash hooks for recorders, so no real
 * dialog appears. Each hook appends its request to a public vector or counts the splash, and the
 * test inspects them afterwards. TearDown resets the hooks, because their lambdas capture this.
 */
#pragma once
// What the window tests share: hooks that answer boxes, dialogs, modal
// windows, URLs and the splash, and a settings store of their own.
#include <QDialog>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "deliveredfiles.h"
#include "fprincipal.h"
#include "kintrail/platform_qt/messagebox.h"

namespace ktviewer::testing {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(settingsFolder_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
    // Every message box is recorded and answered Ok, so code that asks a question always takes the
    // Ok branch.
    kt::MessageBoxHook().Set([this](const kt::MessageBoxRequest& box) {
      messages.push_back(box);
      return QMessageBox::Ok;
    });
    kt::FileDialogHook().Set([this](const kt::FileDialogRequest& dialog) {
      dialogs.push_back(dialog);
      // The planted name answers one dialog only: the next dialog gets an empty name unless the
      // test sets nextFileName again.
      const QString answer = nextFileName;
      nextFileName.clear();
      return answer;
    });
    ModalRunnerHook().Set([this](QDialog& dialog) {
      // onModal runs first, letting a test act on the dialog, and every modal dialog then reports
      // Accepted.
      if (onModal) onModal(dialog);
      modalNames.push_back(dialog.objectName());
      return int(QDialog::Accepted);
    });
    UrlOpenerHook().Set([this](const QString& url) { urls.push_back(url); });
    FPrincipal::SplashHook().Set([this] { ++splashes; });
  }
  void TearDown() override {
    kt::MessageBoxHook().Reset();
    kt::FileDialogHook().Reset();
    ModalRunnerHook().Reset();
    UrlOpenerHook().Reset();
    ProgramStarterHook().Reset();
    FPrincipal::SplashHook().Reset();
  }

  void StoreSetting(const QString& key, const QString& value) {
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Kintrail", "KTViewer")
        .setValue(key, value);
  }
  QString Setting(const QString& key) {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Kintrail", "KTViewer")
        .value(key)
        .toString();
  }

  // A box's lines as the window shows them.
  static QStringList Lines(const QLabel* box) { return box->text().split(u'\n'); }
  // Shown drops every CR and one trailing LF, so "a\r\nb\r\n" becomes "a\nb", as the box shows it.
  static QString Shown(const QString& summary) {
    QString text = summary;
    text.remove(u'\r');
    if (text.endsWith(u'\n')) text.chop(1);
    return text;
  }

  std::vector<kt::MessageBoxRequest> messages;
  std::vector<kt::FileDialogRequest> dialogs;
  std::vector<QString> modalNames;
  std::vector<QString> urls;
  std::function<void(QDialog&)> onModal;
  QString nextFileName;
  int splashes = 0;

 private:
  QTemporaryDir settingsFolder_;
};

}  // namespace ktviewer::testing
