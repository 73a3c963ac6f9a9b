/*
 * Runs a dialog modally, through the test hook whenever a function is installed.
 */
#include "forms/modaldialog.h"

#include <QDialog>

kt::Hook<int(QDialog&)>& ModalDialogHook() {
  static kt::Hook<int(QDialog&)> hook;
  return hook;
}

int ExecModal(QDialog& dialog) {
  if (ModalDialogHook()) return ModalDialogHook()(dialog);
  return dialog.exec();
}
