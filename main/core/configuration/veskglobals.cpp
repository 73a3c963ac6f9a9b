/*
 * Holds the process-wide objects in file-scope pointers. Each accessor builds its object on first
 * call and returns that same object until DestroyVeskObjects resets them all; after that, a call
 * builds a new one.
 */
#include "core/configuration/veskglobals.h"

#include <QLocale>
#include <chrono>

#include "core/base/versinfo.h"
#include "core/base/xmlparser.h"
#include "core/configuration/shell.h"
#include "core/configuration/veskconfig.h"
#include "core/transport/curldriver.h"
#include "core/transport/webclientfactory.h"
#include "kintrail/platform/folders.h"
#include "kintrail/platform_qt/qtdatetime.h"

namespace {
std::unique_ptr<TVeskGlobals> GlobalsInstance;
std::unique_ptr<TVeskParams> ParamsInstance;
std::unique_ptr<TVeskConfig> ConfigInstance;
constexpr auto LogoutGrace = std::chrono::seconds(2);
}  // namespace

TVeskGlobals::TVeskGlobals() {
  Language = kt::UserLanguageCode(QLocale()).toStdString();
  Parser = std::make_unique<TXMLParser>();
  VersInfo = std::make_unique<TVersInfo>();
  // The factory receives raw pointers to the parser and version object, so those are made first
  // and the destructor releases the factory before them.
  WebClientFactory = std::make_unique<TWebClientFactory>(Parser.get(), VersInfo.get());
  ProgramFolder = kt::ProgramFolder();
  // Ensures a trailing '/': "/opt/kt" becomes "/opt/kt/", so LaunchViewer starts
  // "/opt/kt/ktviewer"; an empty folder becomes "/".
  if (ProgramFolder.empty() || ProgramFolder.back() != '/') ProgramFolder += '/';
}

TVeskGlobals::~TVeskGlobals() {
  WebClientFactory.reset();
  Parser.reset();
  VersInfo.reset();
}

void TVeskGlobals::LaunchViewer(const std::string& parameters) const {
  StartProgram(ProgramFolder + "ktviewer", parameters);
}

TVeskGlobals& Globals() {
  if (!GlobalsInstance) GlobalsInstance = std::make_unique<TVeskGlobals>();
  return *GlobalsInstance;
}

TVeskParams& Params() {
  if (!ParamsInstance) ParamsInstance = std::make_unique<TVeskParams>();
  return *ParamsInstance;
}

TVeskConfig& Config() {
  if (!ConfigInstance) ConfigInstance = std::make_unique<TVeskConfig>();
  return *ConfigInstance;
}

void DestroyVeskObjects() {
  ConfigInstance.reset();
  GlobalsInstance.reset();
  ParamsInstance.reset();
  // Detached transfers are given LogoutGrace, two seconds.
  TCurlDriver::Instance().FinishDetached(LogoutGrace);
  SetApplicationTerminating(false);
}
