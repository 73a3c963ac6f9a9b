#pragma once
// The real kintrail-server on loopback for the search tests: genealogists in
// different towns, each sharing test GEDCOM files through vesk-cli (share,
// then update), and a small page size so that lists have several pages.
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "clirunner.h"
#include "recordingserver.h"

struct SearchGenealogist {
  std::string Login, Town;
  double Latitude, Longitude;
  std::vector<std::string> Files;  // under testdata/gedcom
};

class SearchServer {
 public:
  SearchServer(std::string server, std::string cli)
      : Binary(std::move(server)), Cli(std::move(cli)) {}
  ~SearchServer() {
    if (Process.state() != QProcess::NotRunning) {
      Process.terminate();
      if (!Process.waitForFinished(5000)) Process.kill();
      Process.waitForFinished(5000);
    }
  }

  bool Available() const { return !Binary.empty() && std::filesystem::exists(Binary); }

  // Adds the accounts, starts the server with `pageSize` rows a page and has
  // each genealogist share their files; false with the reason in Error.
  bool Start(const std::vector<SearchGenealogist>& genealogists, int pageSize) {
    if (!Folder.isValid()) return Fail("no temporary folder");
    Root = Folder.path().toStdString() + "/";
    const QString database = QString::fromStdString(Root + "kintrail.sqlite");
    for (const auto& g : genealogists) {
      QProcess add;
      add.start(
          QString::fromStdString(Binary),
          {"--db", database, "--gazetteer", "none", "user", "add", QString::fromStdString(g.Login),
           "--password-stdin", "--town", QString::fromStdString(g.Town), "--country", "FR", "--lat",
           QString::number(g.Latitude), "--lon", QString::number(g.Longitude)});
      add.write("secret123");
      add.closeWriteChannel();
      if (!add.waitForFinished(30000) || add.exitCode() != 0)
        return Fail("user add " + g.Login + ": " + add.readAllStandardError().toStdString());
    }
    {
      RecordingServer probe;  // a port that is free now
      Port = probe.Port();
    }
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.start(QString::fromStdString(Binary),
                  {"--listen", QString("127.0.0.1:%1").arg(Port), "--db", database, "--gazetteer",
                   "none", "--page-size", QString::number(pageSize)});
    if (!Process.waitForStarted(10000)) return Fail("the server did not start");
    if (!WaitUntil([&] { return Log().find("listening") != std::string::npos; },
                   std::chrono::seconds(20)))
      return Fail("the server did not listen: " + Log());
    for (const auto& g : genealogists) {
      for (const auto& file : g.Files) {
        const CliResult share =
            Run(g.Login, {"share", std::string(KINTRAIL_TESTDATA_DIR) + "/gedcom/" + file});
        if (share.ExitCode != 0) return Fail("share " + file + ": " + share.Err);
      }
      const CliResult update = Run(g.Login, {"update"});
      if (update.ExitCode != 0) return Fail("update for " + g.Login + ": " + update.Err);
    }
    return true;
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port); }

  // vesk-cli as `login`, with a configuration of its own.
  CliResult Run(const std::string& login, std::vector<std::string> args) {
    const std::string config = Root + login + ".xml";
    if (!std::filesystem::exists(config))
      std::ofstream(config) << CliConfigText(Url(), login, "secret123");
    args.insert(args.begin(), "config=" + config);
    return RunVeskCliProgram(Cli, args);
  }

  // The shared files of `login` as its vesk-cli configuration lists them: a
  // window started as the same user must list them too, or its connection's
  // shared-list exchange makes the server forget them.
  std::string SharedGedcomsOf(const std::string& login) const {
    std::ifstream in(Root + login + ".xml");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t begin = text.find("<gedcoms>");
    const size_t end = text.find("</gedcoms>");
    if (begin == std::string::npos || end == std::string::npos) return {};
    return text.substr(begin, end + 10 - begin);
  }

  const std::string& Log() {
    LogText += Process.readAll().toStdString();
    return LogText;
  }

  std::string Error;

 private:
  bool Fail(const std::string& why) {
    Error = why;
    return false;
  }

  std::string Binary, Cli, Root, LogText;
  QTemporaryDir Folder;
  QProcess Process;
  int Port = 0;
};
