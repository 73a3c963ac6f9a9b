#pragma once
// Runs the vesk-cli program of this build, as a user would, and keeps what it
// printed.
#include <QProcess>
#include <QStringList>
#include <string>
#include <vector>

struct CliResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

inline CliResult RunVeskCliProgram(const std::string& binary, const std::vector<std::string>& args,
                                   int timeoutMs = 120000) {
  QProcess process;
  QStringList list;
  for (const std::string& arg : args) list << QString::fromStdString(arg);
  process.start(QString::fromStdString(binary), list);
  CliResult result;
  if (!process.waitForStarted(10000)) return result;
  process.closeWriteChannel();
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(5000);
  }
  result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.Out = process.readAllStandardOutput().toStdString();
  result.Err = process.readAllStandardError().toStdString();
  return result;
}

// A configuration naming `server` and, when `login` is not empty, an account.
inline std::string CliConfigText(const std::string& server, const std::string& login,
                                 const std::string& password) {
  std::string text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<veskconfiguration>";
  if (!login.empty())
    text += "<account><login>" + login + "</login><password>" + password + "</password></account>";
  return text + "<server>" + server + "</server></veskconfiguration>\n";
}
