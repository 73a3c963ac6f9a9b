/*
 * Controls one kintrail-server process for integration tests. Its database lives in a temporary
 * folder owned by the object, and accounts are added by running the same binary's user add
 * command. The server runs on a loopback port chosen once and reused on restarts. Its merged
 * output builds up in LogText_, which Start and Count read to see "listening". Destruction stops
 * the server.
 */
#include "realserver.h"

#include <filesystem>

#include "recordingserver.h"

RealServer::RealServer(std::string binary) : Binary_(std::move(binary)) {
  // Standard output and error are merged, so Log holds both.
  Process_.setProcessChannelMode(QProcess::MergedChannels);
}

RealServer::~RealServer() {
  Stop();
}

bool RealServer::Available() const {
  // Folder_ is invalid when the temporary folder could not be made.
  return !Binary_.empty() && std::filesystem::exists(Binary_) && Folder_.isValid();
}

std::string RealServer::DatabasePath() const {
  return Folder_.filePath("kintrail.sqlite").toStdString();
}

bool RealServer::AddUser(const std::string& login, const std::string& password,
                         const AccountPlace& place) {
  QProcess add;
  add.start(QString::fromStdString(Binary_),
            {"--db", QString::fromStdString(DatabasePath()), "--gazetteer", "none", "user", "add",
             QString::fromStdString(login), "--password-stdin", "--town",
             QString::fromStdString(place.Town), "--country", QString::fromStdString(place.Country),
             "--lat", QString::number(place.Latitude), "--lon", QString::number(place.Longitude)});
  // The password goes on standard input for --password-stdin, without a trailing newline.
  add.write(password.c_str());
  add.closeWriteChannel();
  // A timeout or a nonzero exit fails, and the reason is taken from the command's error output.
  if (!add.waitForFinished(30000) || add.exitCode() != 0) {
    Error_ = "user add " + login + ": " + add.readAllStandardError().toStdString();
    return false;
  }
  return true;
}

bool RealServer::Start() {
  if (Port_ == 0) {
    // The probe's port is read, and the probe closes at the end of this block, so the port is free
    // but not reserved; restarts keep Port_.
    RecordingServer probe;  // a port that is free now
    Port_ = probe.Port();
  }
  // A restart's log follows the first run's: wait for one more "listening".
  const size_t listening = Count("listening");
  Process_.start(QString::fromStdString(Binary_),
                 {"--listen", QString("127.0.0.1:%1").arg(Port_), "--db",
                  QString::fromStdString(DatabasePath()), "--gazetteer", "none"});
  if (!Process_.waitForStarted(10000)) {
    Error_ = "the server did not start";
    return false;
  }
  // For a second start after one earlier "listening", this waits for a count of 2.
  if (!WaitUntil([&] { return Count("listening") > listening; }, std::chrono::seconds(20))) {
    Error_ = "the server did not listen: " + Log();
    return false;
  }
  return true;
}

void RealServer::Stop() {
  if (Process_.state() == QProcess::NotRunning) return;
  Process_.terminate();
  // The server is asked to end, and is killed when it has not finished within 5 seconds.
  if (!Process_.waitForFinished(5000)) Process_.kill();
  Process_.waitForFinished(5000);
}

void RealServer::Kill() {
  if (Process_.state() == QProcess::NotRunning) return;
  Process_.kill();
  Process_.waitForFinished(5000);
}

std::string RealServer::Url() const {
  return "http://127.0.0.1:" + std::to_string(Port_);
}

const std::string& RealServer::Log() {
  // Each call adds what the process has written since the last read.
  if (Process_.isOpen()) LogText_ += Process_.readAll().toStdString();
  return LogText_;
}

size_t RealServer::Count(const std::string& text) {
  const std::string& log = Log();
  size_t count = 0;
  // The search resumes one past each match, so it counts occurrences, overlapping ones included.
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}
