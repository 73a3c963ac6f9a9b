#pragma once
// vesk-cli's session commands: login.
#include <vector>

#include "cli/clicommand.h"

std::vector<TCliCommand> SessionCommands();
