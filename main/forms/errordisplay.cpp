/*
 * Routes exceptions that no handler caught: to the installed hook when one is set, otherwise to a
 * message box showing the exception's text.
 */
#include "forms/errordisplay.h"

#include <stdexcept>

#include "core/base/veskerrors.h"
#include "forms/messageboxes.h"

kt::Hook<void(std::exception_ptr)>& ApplicationExceptionHook() {
  static kt::Hook<void(std::exception_ptr)> hook;
  return hook;
}

void HandleApplicationException(std::exception_ptr error) {
  // The hook's boolean test decides whether a display is installed; only one of the two displays
  // runs.
  if (ApplicationExceptionHook())
    ApplicationExceptionHook()(error);
  else
    ShowStandardExceptionDisplay(error);
}

void ShowStandardExceptionDisplay(std::exception_ptr error) {
  try {
    // Rethrowing lets the catch clauses pick by type. Any exception type not caught below falls to
    // the fixed "Unknown error" text.
    std::rethrow_exception(error);
  } catch (const EVeskError& e) {
    // The client's failures carry the text the user is shown.
    ShowErrorMessage(std::string(e.what()));
  } catch (const std::exception& e) {
    ShowErrorMessage(std::string(e.what()));
  } catch (...) {
    ShowErrorMessage(std::string("Unknown error"));
  }
}
