#pragma once
// vesk-cli's commands for the shared GEDCOM files.
#include <vector>

#include "cli/clicommand.h"

std::vector<TCliCommand> SharingCommands();
