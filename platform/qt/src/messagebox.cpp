/*
 * Shows message boxes and file dialogs, each first asking its process-wide hook: when a test has
 * installed a function, that function answers and nothing is shown. Each hook is a function-local
 * static, created on first use and shared by every caller. File dialogs use the toolkit's one-call
 * functions unless the request carries some label of its own, in which case a QFileDialog is built
 * so the labels can be set.
 */
#include "kintrail/platform_qt/messagebox.h"

#include <QFileDialog>

namespace kt {

Hook<QMessageBox::StandardButton(const MessageBoxRequest&)>& MessageBoxHook() {
  static Hook<QMessageBox::StandardButton(const MessageBoxRequest&)> hook;
  return hook;
}

Hook<QString(const FileDialogRequest&)>& FileDialogHook() {
  static Hook<QString(const FileDialogRequest&)> hook;
  return hook;
}

QMessageBox::StandardButton ShowMessageBox(const MessageBoxRequest& request) {
  // With a function installed, the box is never constructed and the function's button is returned
  // as it is.
  if (MessageBoxHook()) return MessageBoxHook()(request);
  QMessageBox box(request.icon, request.caption, request.text, request.buttons, request.parent);
  if (request.defaultButton != QMessageBox::NoButton) box.setDefaultButton(request.defaultButton);
  // exec returns the clicked standard button as an int.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString ShowFileDialog(const FileDialogRequest& request) {
  if (FileDialogHook()) return FileDialogHook()(request);
  QString start = request.folder;
  // Folder "/home/a" and name "x.ged" give "/home/a/x.ged"; with no folder the name alone is the
  // starting path.
  if (!request.fileName.isEmpty())
    start = start.isEmpty() ? request.fileName : start + "/" + request.fileName;
  const FileDialogRequest::Labels& labels = request.labels;
  // Any one non-empty label is enough to take the own-dialog path below.
  const bool ownLabels = !labels.accept.isEmpty() || !labels.reject.isEmpty() ||
                         !labels.fileName.isEmpty() || !labels.fileType.isEmpty() ||
                         !labels.lookIn.isEmpty();
  if (!ownLabels) {
    if (request.kind == FileDialogRequest::Open)
      return QFileDialog::getOpenFileName(request.parent, request.caption, start, request.filter);
    return QFileDialog::getSaveFileName(request.parent, request.caption, start, request.filter);
  }
  QFileDialog dialog(request.parent, request.caption, start, request.filter);
  if (request.kind == FileDialogRequest::Open) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Open allows only a file that exists; Save, below, allows a new name.
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  }
  // An empty text leaves the toolkit's label in place.
  auto label = [&dialog](QFileDialog::DialogLabel which, const QString& text) {
    if (!text.isEmpty()) dialog.setLabelText(which, text);
  };
  label(QFileDialog::Accept, labels.accept);
  label(QFileDialog::Reject, labels.reject);
  label(QFileDialog::FileName, labels.fileName);
  label(QFileDialog::FileType, labels.fileType);
  label(QFileDialog::LookIn, labels.lookIn);
  // Cancelling returns an empty string; value(0) also gives an empty string when nothing was
  // selected.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

}  // namespace kt
