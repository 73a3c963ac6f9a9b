/*
 * Stores the process-wide terminating flag, false until someone sets it.
 */
#include "core/base/applicationstate.h"

namespace {
bool Terminating = false;
}

bool ApplicationTerminating() {
  return Terminating;
}

void SetApplicationTerminating(bool terminating) {
  Terminating = terminating;
}
