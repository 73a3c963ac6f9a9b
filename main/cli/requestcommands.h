#pragma once
// vesk-cli's request commands: list, ask, accept, refuse, delete, retrieve
// an answer, and one run of the request check.
#include <vector>

#include "cli/clicommand.h"

std::vector<TCliCommand> RequestCommands();
