/*
 * Implements the login command: with no arguments it opens the session and prints the saved login
 * and server; any argument prints the usage line and returns 2.
 */
#include "cli/sessioncommands.h"

#include <ostream>

#include "cli/clisession.h"
#include "core/configuration/veskconfig.h"
#include "core/transport/account.h"

namespace {

int Login(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) {
    err << "usage: vesk-cli [config=PATH] login\n";
    return 2;
  }
  return RunCliGuarded(err, [&] {
    OpenCliSession();
    const TVeskConfig& config = LoadCliConfig();
    out << "Logged in as " << config.Account->Login << " on " << config.Server << "\n";
    return 0;
  });
}

}  // namespace

std::vector<TCliCommand> SessionCommands() {
  return {
      {"login", "login", "check the saved account against the server", Login},
  };
}
