// scripts/run-system as a user starts it, in a temporary home: the real server
// on a free loopback port, seeded with the demo network through demo/seed and
// vesk-cli. The program folder holds the server and vesk-cli but no vesk, so
// the script keeps the server running until Ctrl-C instead of opening windows.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "clirunner.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::vector<std::string>> Rows(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    rows.push_back(fields);
  }
  return rows;
}

int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

CliResult RunProgram(const std::string& program, const QStringList& args,
                     const QByteArray& input = {}) {
  QProcess process;
  process.start(QString::fromStdString(program), args);
  CliResult result;
  if (!process.waitForStarted(10000)) return result;
  process.write(input);
  process.closeWriteChannel();
  process.waitForFinished(60000);
  result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.Out = process.readAllStandardOutput().toStdString();
  result.Err = process.readAllStandardError().toStdString();
  return result;
}

const char* const Ready = "the server keeps running until Ctrl-C";

// One temporary home: its data folder (the state folder below it), a program
// folder, a port. Start runs scripts/run-system in its own process group, as
// a terminal would, so Interrupt is the user's Ctrl-C.
class DemoHome {
 public:
  DemoHome() {
    fs::create_directories(Path("bin"));
    fs::create_symlink(KINTRAIL_SERVER_BINARY, Path("bin/kintrail-server"));
    fs::create_symlink(VESK_CLI_BINARY, Path("bin/vesk-cli"));
    Port_ = FreePort();
  }
  ~DemoHome() { Stop(); }

  std::string Path(const std::string& name) const {
    return Folder_.filePath(QString::fromStdString(name)).toStdString();
  }
  std::string State() const { return Path("data/kintrail-server"); }
  std::string Database() const { return State() + "/kintrail.db"; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port_); }
  const std::string& Output() const { return Output_; }

  // Starts the script and waits until its server runs (or `until` shows, or it ends).
  void Start(const QStringList& args = {}, const std::string& testdata = KINTRAIL_TESTDATA_DIR,
             const std::string& until = Ready) {
    Stop();
    Output_.clear();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", Folder_.path());
    env.insert("XDG_DATA_HOME", QString::fromStdString(Path("data")));
    env.insert("KINTRAIL_LISTEN", QString::fromStdString("127.0.0.1:" + std::to_string(Port_)));
    env.insert("KINTRAIL_TESTDATA", QString::fromStdString(testdata));
    Process_.setProcessEnvironment(env);
    Process_.setProcessChannelMode(QProcess::MergedChannels);
    Process_.setChildProcessModifier([] { ::setpgid(0, 0); });
    Process_.start(KINTRAIL_SOURCE_DIR "/scripts/run-system",
                   QStringList{QString::fromStdString(Path("bin"))} + args);
    Process_.waitForStarted(10000);
    WaitFor(until);
  }
  // Waits up to two minutes for `text` in the output; false when it never came.
  bool WaitFor(const std::string& text) {
    QElapsedTimer clock;
    clock.start();
    while (Output_.find(text) == std::string::npos && clock.elapsed() < 120000) {
      if (Process_.state() == QProcess::NotRunning) {
        Output_ += Process_.readAll().toStdString();
        return Output_.find(text) != std::string::npos;
      }
      Process_.waitForReadyRead(100);
      Output_ += Process_.readAll().toStdString();
    }
    return Output_.find(text) != std::string::npos;
  }
  bool Running() const { return Process_.state() != QProcess::NotRunning; }
  int ExitCode() const { return Process_.exitCode(); }
  // Ctrl-C to the script, its server and whatever it runs; waits for the end.
  void Interrupt() {
    if (!Running()) return;
    ::kill(-static_cast<pid_t>(Process_.processId()), SIGINT);
    if (!Process_.waitForFinished(30000))
      ::kill(-static_cast<pid_t>(Process_.processId()), SIGKILL);
    Process_.waitForFinished(5000);
    Output_ += Process_.readAll().toStdString();
  }
  void Stop() { Interrupt(); }

  // The database's accounts, by login (the server's own administration command).
  std::set<std::string> Logins() const {
    const CliResult list = RunProgram(
        KINTRAIL_SERVER_BINARY,
        {"--db", QString::fromStdString(Database()), "--gazetteer", "none", "user", "list"});
    std::set<std::string> logins;
    for (const auto& row : Rows(list.Out))
      if (row.size() > 1) logins.insert(row[1]);
    return logins;
  }
  // Adds an account of our own and its configuration; its path.
  std::string AddVisitor(const std::string& login) const {
    const CliResult added =
        RunProgram(KINTRAIL_SERVER_BINARY,
                   {"--db", QString::fromStdString(Database()), "--gazetteer", "none", "user",
                    "add", QString::fromStdString(login), "--password-stdin", "--town", "Oslo",
                    "--country", "NO", "--lat", "59.91", "--lon", "10.75"},
                   "visitor-password\n");
    EXPECT_EQ(added.ExitCode, 0) << added.Err;
    const std::string config = Path(login + ".xml");
    QFile file(QString::fromStdString(config));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(CliConfigText(Url(), login, "visitor-password").c_str());
    return config;
  }
  // vesk-cli under the user's own configuration (account demo).
  CliResult AsUser(const std::vector<std::string>& args) const {
    std::vector<std::string> words{"config=" + State() + "/vesk-config.xml"};
    words.insert(words.end(), args.begin(), args.end());
    return RunVeskCliProgram(VESK_CLI_BINARY, words);
  }

 private:
  QTemporaryDir Folder_;
  QProcess Process_;
  int Port_ = 0;
  std::string Output_;
};

// The rows of one section of `vesk-cli requests`: "Requests made" or "Requests received".
std::vector<std::vector<std::string>> RequestRows(const CliResult& list,
                                                  const std::string& section) {
  std::vector<std::vector<std::string>> rows;
  bool inside = false;
  for (const auto& row : Rows(list.Out)) {
    if (row.size() == 1 && row[0].rfind("Requests ", 0) == 0)
      inside = row[0] == section;
    else if (inside)
      rows.push_back(row);
  }
  return rows;
}

// login -> town of a world search by surname, as another genealogist sees it.
std::map<std::string, std::string> Genealogists(const std::string& config,
                                                const std::string& surname) {
  const CliResult search =
      RunVeskCliProgram(VESK_CLI_BINARY, {"config=" + config, "search", surname});
  EXPECT_EQ(search.ExitCode, 0) << search.Err;
  std::map<std::string, std::string> found;
  for (const auto& row : Rows(search.Out))
    if (row.size() == 7 && row[0] != "LOGIN") found[row[0]] = row[1];
  return found;
}

const std::vector<std::string> DemoGenealogists = {"margaret", "henri",  "rose",
                                                   "sophia",   "johann", "thandi"};

// What a seeded network must show: every demo genealogist found by a visitor
// where the demo network places them, a request waiting for the user and
// one of the user's answered.
void ExpectSeededNetwork(DemoHome& home, const std::string& visitor) {
  const std::vector<std::pair<std::string, std::map<std::string, std::string>>> searches = {
      {"Stuart", {{"margaret", "Edinburgh"}, {"henri", "Québec"}, {"sophia", "Sydney"}}},
      {"Kennedy", {{"margaret", "Edinburgh"}, {"rose", "Boston"}}},
      {"Washington", {{"rose", "Boston"}}},
      {"Bach", {{"johann", "Leipzig"}}},
      {"Branwell", {{"thandi", "Cape Town"}}},
      {"Shakespeare", {{"demo", "Paris"}}},
  };
  for (const auto& [surname, expected] : searches)
    EXPECT_EQ(Genealogists(visitor, surname), expected) << "search " << surname;

  // One request of each kind, not two: id, other party, subject, sent, answered, status.
  struct Request {
    const char* Section;
    const char* Other;
    const char* Person;
    const char* Status;
  };
  const CliResult list = home.AsUser({"requests"});
  for (const Request& expected :
       {Request{"Requests received", "thandi", "WILLIAM SHAKESPEARE", "Waiting"},
        Request{"Requests made", "johann", "JOHANN SEBASTIAN BACH", "Accepted"}}) {
    const auto rows = RequestRows(list, expected.Section);
    ASSERT_EQ(rows.size(), 1u) << expected.Section << "\n" << list.Out;
    ASSERT_EQ(rows[0].size(), 6u);
    EXPECT_EQ(rows[0][1], expected.Other);
    EXPECT_NE(rows[0][2].find(expected.Person), std::string::npos) << rows[0][2];
    EXPECT_EQ(rows[0][5], expected.Status);
  }
}

TEST(DemoRun, FirstStartSeedsANetworkThatOthersFind) {
  DemoHome home;
  home.Start();
  ASSERT_TRUE(home.Running()) << home.Output();
  const std::string& out = home.Output();
  for (const std::string& login : DemoGenealogists)
    EXPECT_NE(out.find("seed: " + login + " in "), std::string::npos)
        << "a progress line for " << login;
  for (const char* line :
       {"run: Kintrail server on " /* what started */, "log in as demo, password kintrail-demo",
        "run: try first: World search: type Stuart", "Ctrl-C"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  EXPECT_EQ(out.find("failed"), std::string::npos) << out;

  ExpectSeededNetwork(home, home.AddVisitor("visitor"));
  // The files are shared where they are, not copied.
  const CliResult shared = home.AsUser({"shared"});
  EXPECT_NE(shared.Out.find("Up to date"), std::string::npos) << shared.Out;
  // The folder as the seed names it, or with its links resolved (in a
  // worktree, ../shared is a link).
  const std::string named = fs::path(KINTRAIL_TESTDATA_DIR).lexically_normal().string();
  const std::string resolved = fs::canonical(KINTRAIL_TESTDATA_DIR).string();
  EXPECT_TRUE(shared.Out.find(named) != std::string::npos || shared.Out.find(resolved) != std::string::npos)
      << shared.Out;
  // The answer waiting for the user is johann's extract of his file.
  const std::string id = RequestRows(home.AsUser({"requests"}), "Requests made").at(0).at(0);
  const std::string saved = home.Path("answer.ged");
  const CliResult answer = home.AsUser({"answer", id, saved});
  ASSERT_EQ(answer.ExitCode, 0) << answer.Err;
  QFile extract(QString::fromStdString(saved));
  ASSERT_TRUE(extract.open(QIODevice::ReadOnly));
  const std::string gedcom = extract.readAll().toStdString();
  EXPECT_NE(gedcom.find("Johann Sebastian /Bach/"), std::string::npos);
  EXPECT_NE(gedcom.find("Carl Philipp Emanuel /Bach/"), std::string::npos)
      << "a son, among the descendants";
  EXPECT_FALSE(fs::exists(home.State() + "/demo/seed.log")) << "nothing left of a finished seeding";
  EXPECT_EQ(fs::status(home.State() + "/demo/rose.xml").permissions() & fs::perms::others_read,
            fs::perms::none)
      << "configurations hold passwords";
}

TEST(DemoRun, SecondStartReusesWhatExists) {
  DemoHome home;
  home.Start();
  ASSERT_TRUE(home.Running()) << home.Output();
  home.Stop();
  const auto logins = home.Logins();
  ASSERT_EQ(logins.size(), DemoGenealogists.size() + 1) << "the genealogists and demo";

  home.Start();
  ASSERT_TRUE(home.Running()) << home.Output();
  EXPECT_EQ(home.Output().find("seed"), std::string::npos) << home.Output();
  EXPECT_NE(home.Output().find("run: try first:"), std::string::npos) << home.Output();
  EXPECT_EQ(home.Logins(), logins);
  ExpectSeededNetwork(home, home.AddVisitor("visitor"));
}

TEST(DemoRun, SeedingCutShortIsCompletedByTheNextStart) {
  DemoHome home;
  // Ctrl-C while the second genealogist is being seeded.
  home.Start({}, KINTRAIL_TESTDATA_DIR, "seed: henri");
  ASSERT_TRUE(home.Running()) << home.Output();
  home.Interrupt();
  ASSERT_FALSE(fs::exists(home.State() + "/demo/seeded")) << home.Output();

  home.Start();
  ASSERT_TRUE(home.Running()) << home.Output();
  EXPECT_NE(home.Output().find("seed: thandi asks you"), std::string::npos) << home.Output();
  EXPECT_EQ(home.Output().find("failed"), std::string::npos) << home.Output();
  EXPECT_EQ(home.Logins().size(), DemoGenealogists.size() + 1);
  ExpectSeededNetwork(home, home.AddVisitor("visitor"));

  // Seeding again over a finished network adds nothing twice.
  home.Stop();
  fs::remove(home.State() + "/demo/seeded");
  home.Start();
  ASSERT_TRUE(home.Running()) << home.Output();
  EXPECT_NE(home.Output().find("(sent before)"), std::string::npos) << home.Output();
  ExpectSeededNetwork(home, home.Path("visitor.xml"));
}

TEST(DemoRun, FreshStartsFromAnEmptyDatabase) {
  DemoHome home;
  home.Start();
  ASSERT_TRUE(home.Running()) << home.Output();
  home.AddVisitor("visitor");

  // Refused while the earlier start still runs: its database stays.
  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", QString::fromStdString(home.Path("data")));
  env.insert("KINTRAIL_LISTEN", QString::fromStdString(home.Url().substr(7)));
  second.setProcessEnvironment(env);
  second.setProcessChannelMode(QProcess::MergedChannels);
  second.start(KINTRAIL_SOURCE_DIR "/scripts/run-system",
               {QString::fromStdString(home.Path("bin")), "--fresh"});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_NE(second.readAll().toStdString().find("--fresh needs the running server stopped"),
            std::string::npos);
  EXPECT_TRUE(home.Logins().count("visitor"));
  home.Stop();

  // Without the test data: an empty database holding the demo account alone.
  home.Start({"--fresh"}, home.Path("no-shared-folder"));
  ASSERT_TRUE(home.Running()) << home.Output();
  EXPECT_NE(home.Output().find("no demo network, the demo account starts alone"), std::string::npos)
      << home.Output();
  EXPECT_EQ(home.Logins(), std::set<std::string>{"demo"});
  EXPECT_FALSE(fs::exists(home.State() + "/demo/rose.xml")) << "fresh demo configurations";
  EXPECT_EQ(home.AsUser({"shared"}).Out, "No GEDCOM file is shared.\n");
  home.Stop();

  // The next start, with the test data there, seeds the network.
  home.Start();
  ASSERT_TRUE(home.Running()) << home.Output();
  ExpectSeededNetwork(home, home.AddVisitor("visitor"));
}

}  // namespace
