/*
 * Keeps vesk-cli's configuration and login state for the commands. SetCliConfigFile puts the
 * chosen file into the global parameters and marks the configuration unloaded, LoadCliConfig loads
 * it on first use, and OpenCliSession logs in with the saved account unless the session is already
 * connected. Failures while connecting are rethrown as ECliError texts that name the server, and
 * CliErrorText turns any failure into the line a command prints.
 */
#include "cli/clisession.h"

#include "core/base/veskmessage.h"
#include "core/configuration/veskconfig.h"
#include "core/configuration/veskglobals.h"
#include "core/transport/account.h"
#include "core/transport/connectedwebclient.h"
#include "core/transport/webclient.h"
#include "core/transport/webclientfactory.h"

namespace {
// Set by LoadCliConfig and cleared by SetCliConfigFile, so the next load reads the file just
// named.
bool ConfigLoaded = false;
}

void SetCliConfigFile(const std::string& path) {
  Params().Arguments.clear();
  // An empty path leaves the arguments empty, so Load reads its default file.
  if (!path.empty()) Params().Arguments.push_back("config=" + path);
  ConfigLoaded = false;
}

TVeskConfig& LoadCliConfig() {
  if (!ConfigLoaded) {
    Config().Load(Globals().Parser.get());
    ConfigLoaded = true;
  }
  return Config();
}

void OpenCliSession() {
  TWebClientFactory& session = *Globals().WebClientFactory;
  if (session.IsConnected()) return;
  const TVeskConfig& config = LoadCliConfig();
  if (config.Account->Login.empty())
    throw ECliError("no account is saved in " + config.FileName +
                    " (log in once with vesk, or add <account><login>..</login><password>..</password>"
                    "</account> to the file)");
  // The saved settings are copied into the session before Connect, which uses them.
  config.CopyToSession(session);
  try {
    session.Connect();
  } catch (const ECouldNotConnectError&) {
    throw ECliError(LoadMessage(msg::UnableToLogIn) + " (login '" + config.Account->Login +
                    "' on " + config.Server + ")");
  } catch (const EUpdateNeededError&) {
    throw ECliError(LoadMessage(msg::Disconnected));
  } catch (const ESocketError& error) {
    throw ECliError(LoadMessage(msg::CouldNotConnect) + " to " + config.Server + ": " + error.what());
  } catch (const EHttpError& error) {
    throw ECliError(LoadMessage(msg::CouldNotConnect) + " to " + config.Server + ": HTTP " +
                    std::to_string(error.StatusCode) + " " + error.what());
  } catch (const TWebClient::EInvalidXMLError&) {
    throw ECliError(LoadMessage(msg::CouldNotConnect) + " to " + config.Server +
                    ": the reply is not a Kintrail server's");
  }
}

std::unique_ptr<TConnectedWebClient> CliWebClient() {
  OpenCliSession();
  return Globals().WebClientFactory->CreateWebClient();
}

std::string CliErrorText(std::exception_ptr error) {
  // The specific session cases are caught first so that they get their own texts ahead of the
  // general messages.
  try {
    std::rethrow_exception(error);
  } catch (const ENotConnectedError&) {
    return "the server ended the session (log in again)";
  } catch (const EUpdateNeededError&) {
    return LoadMessage(msg::Disconnected);
  } catch (const EVeskError& failure) {
    return failure.what();
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "unknown error";
  }
}
