#pragma once
// One command of vesk-cli: its name, its usage line and summary for --help,
// and the function that runs it. Each feature keeps its commands in its own
// file and hands them over as a list (SharingCommands(), RequestCommands(), ...).
#include <iosfwd>
#include <string>
#include <vector>

struct TCliCommand {
  std::string Name;     // the first word after the options, e.g. "share"
  std::string Usage;    // e.g. "share FILE"
  std::string Summary;  // one line
  // Runs with the words that follow the name. Results go to `out`; messages,
  // errors and progress to `err`. Returns the process exit code.
  int (*Run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};
