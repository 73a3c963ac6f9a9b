#pragma once
// Modal boxes and file dialogs through one hook each, so that window tests
// answer them without a screen or a timer.
#include <QMessageBox>
#include <QString>
#include <functional>

#include "kintrail/platform_qt/hook.h"

class QWidget;

namespace kt {

struct MessageBoxRequest {
  QWidget* parent = nullptr;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString caption;
  QString text;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Shows a modal box (or asks the installed handler) and returns the button.
QMessageBox::StandardButton ShowMessageBox(const MessageBoxRequest& request);

// Answers the box instead of a person while a function is installed.
Hook<QMessageBox::StandardButton(const MessageBoxRequest&)>& MessageBoxHook();

struct FileDialogRequest {
  enum Kind { Open, Save } kind = Open;
  QWidget* parent = nullptr;
  QString caption;
  QString folder;   // initial folder
  QString fileName; // initial name
  QString filter;   // "GEDCOM files (*.ged);;All files (*)"
  // The dialog's own buttons and labels in the program's language; an empty
  // text keeps the toolkit's.
  struct Labels {
    QString accept, reject, fileName, fileType, lookIn;
  } labels;
};

// The chosen path, or an empty string when cancelled.
QString ShowFileDialog(const FileDialogRequest& request);

// Chooses the path instead of a person while a function is installed.
Hook<QString(const FileDialogRequest&)>& FileDialogHook();

}  // namespace kt
