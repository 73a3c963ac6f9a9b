#pragma once
// Every dialog of the client is shown modally through here, so that window
// tests can drive it (fill fields, click buttons) instead of a real loop.
#include "kintrail/platform_qt/hook.h"

class QDialog;

// The dialog's result (QDialog::Accepted or Rejected).
int ExecModal(QDialog& dialog);

// Test hook: called instead of QDialog::exec while a function is installed.
kt::Hook<int(QDialog&)>& ModalDialogHook();
