#pragma once
// What vesk-cli's commands share: the configuration (config.xml of the data
// folder, or the file named by config=PATH) and a session opened with the
// account saved there.
#include <exception>
#include <memory>
#include <ostream>
#include <string>

#include "core/base/veskerrors.h"

class TConnectedWebClient;
class TVeskConfig;

// A failure told to the user as it is; the command exits with 1.
class ECliError : public EVeskError {
 public:
  using EVeskError::EVeskError;
};

// Names the configuration file (empty: the default); call before the first
// LoadCliConfig.
void SetCliConfigFile(const std::string& path);

// Loads the configuration once and returns it.
TVeskConfig& LoadCliConfig();

// Logs in with the saved account, server and proxy unless the session is
// open already. Raises ECliError naming the server for a missing account, a
// refused login, an unreachable server or a client that must be updated.
void OpenCliSession();

// A client of the session (opened first when needed).
std::unique_ptr<TConnectedWebClient> CliWebClient();

// The text a failure of a command shows the user: the failure's message
// (EVeskError's, or any other exception's), the end of the session named.
std::string CliErrorText(std::exception_ptr error);

// Runs `body` (returning an exit code); any failure becomes
// "vesk-cli: <text>" on `err` and exit code 1.
template <typename F>
int RunCliGuarded(std::ostream& err, F&& body) {
  try {
    return body();
  } catch (const std::exception&) {
    err << "vesk-cli: " << CliErrorText(std::current_exception()) << "\n";
    return 1;
  }
}
