#include "core/configuration/shell.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include "core/configuration/veskconfig.h"
#include "core/configuration/veskglobals.h"
#include "core/transport/veskserver.h"

namespace {

// A desktop opener that fails does so at once; a failure reported after this
// long is a browser that ran and ended badly, not one that never came up.
constexpr qint64 OpenFailureWindowMs = 15000;

void ReportOpenFailure(const std::string& target) {
  if (OpenFailureHook()) OpenFailureHook()(target);
}

}  // namespace

kt::Hook<void(const std::string&, const std::string&)>& ShellHook() {
  static kt::Hook<void(const std::string&, const std::string&)> hook;
  return hook;
}

kt::Hook<void(const std::string&)>& OpenFailureHook() {
  static kt::Hook<void(const std::string&)> hook;
  return hook;
}

void RunProgram(const std::string& target) {
  if (ShellHook()) {
    ShellHook()(target, "");
    return;
  }
  // xdg-open itself rather than QDesktopServices, which cannot tell whether
  // a browser came up: its exit status can.
  const QString address = QUrl::fromUserInput(QString::fromStdString(target)).toString();
  auto* opener = new QProcess(QCoreApplication::instance());
  QElapsedTimer clock;
  clock.start();
  QObject::connect(opener, &QProcess::errorOccurred, opener,
                   [opener, target](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     ReportOpenFailure(target);
                     opener->deleteLater();
                   });
  QObject::connect(opener, &QProcess::finished, opener,
                   [opener, clock, target](int exitCode, QProcess::ExitStatus status) {
                     if ((status != QProcess::NormalExit || exitCode != 0) &&
                         clock.elapsed() < OpenFailureWindowMs)
                       ReportOpenFailure(target);
                     opener->deleteLater();
                   });
  opener->setProcessChannelMode(QProcess::ForwardedChannels);
  opener->start(QStringLiteral("xdg-open"), {address});
}

void StartProgram(const std::string& program, const std::string& parameters) {
  if (ShellHook()) {
    ShellHook()(program, parameters);
    return;
  }
  QStringList arguments;
  if (!parameters.empty()) arguments << QString::fromStdString(parameters);
  QProcess::startDetached(QString::fromStdString(program), arguments);
}

void OpenWebFolder(const std::string& folder) {
  std::string address = Config().Server + page::SoftLinks + folder;
  // An https server keeps its scheme too; any other start gets "http://".
  if (address.compare(0, 7, "http://") != 0 && address.compare(0, 8, "https://") != 0)
    address = "http://" + address;
  RunProgram(address);
}
