#include "cli/sharingcommands.h"

std::vector<TCliCommand> SharingCommands() {
  return {};
}
