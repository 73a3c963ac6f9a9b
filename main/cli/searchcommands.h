#pragma once
// vesk-cli's searches: genealogists by surname, their individuals, places of
// a surname and the people at one place.
#include <vector>

#include "cli/clicommand.h"

std::vector<TCliCommand> SearchCommands();
