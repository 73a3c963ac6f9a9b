// vesk-cli: the command line (help, usage errors, config=), the progress
// line it draws, and login against the real server.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "cli/clidispatcher.h"
#include "cli/terminalprogress.h"
#include "clirunner.h"
#include "realserver.h"
#include "recordingserver.h"

namespace {

const std::string CliBinary = VESK_CLI_BINARY;

// RunCliCommandLine runs in process with string streams, so each case checks only the exit code
// and a fragment of standard output or standard error: 0 for help, 2 for every usage error.
TEST(CliCommandLine, HelpAndUsageErrors) {
  struct Case {
    std::vector<std::string> words;
    int exitCode;
    std::string inOut, inErr;
  };
  // Help after config= still prints the command list, and "login --help" prints that command's own
  // help; a config= with nothing after it is a usage error of its own.
  const Case cases[] = {
      {{"--help"}, 0, "usage: vesk-cli [config=PATH] COMMAND", ""},
      {{"config=/tmp/x.xml", "--help"}, 0, "  login", ""},
      {{}, 2, "", "usage: vesk-cli"},
      {{"config=/tmp/x.xml"}, 2, "", "usage: vesk-cli"},
      {{"config="}, 2, "", "config= needs a path"},
      {{"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
      {{"login", "extra"}, 2, "", "usage: vesk-cli [config=PATH] login"},
      {{"login", "--help"}, 0, "check the saved account", ""},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    // The streamed word count only tells which case failed.
    EXPECT_EQ(RunCliCommandLine(c.words, out, err), c.exitCode) << c.words.size();
    // An empty expected fragment means that stream is not checked at all, not that it must be
    // empty.
    if (!c.inOut.empty()) {
      EXPECT_NE(out.str().find(c.inOut), std::string::npos) << out.str();
    }
    if (!c.inErr.empty()) {
      EXPECT_NE(err.str().find(c.inErr), std::string::npos) << err.str();
    }
  }
}

// Off a terminal, each step left writes one line with its last text; steps
// skipped or without text write nothing.
TEST(TerminalProgress, PlainLinesOffATerminal) {
  std::ostringstream out;
  {
    // false: not a terminal, so each finished step is written as a plain line instead of being
    // redrawn.
    TTerminalProgress progress(out, false);
    progress.SetCaption("Adding file /data/smith.ged.");
    progress.SetStepTexts({"Analysis", "Synthesis", "Create File", "Zip File", "Send File"});
    progress.SetStep(0);
    progress.SetText("Analysing gedcom : individual #31, family #0");
    progress.SetText("Analysis done (total: 40 individuals, 12 families).");
    progress.SetBarMaximum(52);
    progress.SetBarPosition(52);
    // Two advances go from Analysis through Synthesis to Create File, so Synthesis, which never
    // got text, writes no line.
    progress.Advance();
    progress.Advance();  // Synthesis had no text
    progress.SetText("Summary file created.(smith.ged.xml)");
    // Step 9 of five steps is clamped to index 4, Send File, which also skips Zip File without a
    // line.
    progress.SetStep(9);  // beyond the last: the last
    EXPECT_EQ(progress.CurrentStep(), 4);
    progress.SetText("OK");
    // Only a step's last text is printed, so "OK" is replaced; leaving the block destroys
    // progress, which writes the Send File line.
    progress.SetText("File successfully uploaded");
  }
  EXPECT_EQ(out.str(),
            "Adding file /data/smith.ged.\n"
            "  Analysis: Analysis done (total: 40 individuals, 12 families).\n"
            "  Create File: Summary file created.(smith.ged.xml)\n"
            "  Send File: File successfully uploaded\n");
}

// On a terminal, one line is redrawn: never wider than the terminal, the bar
// at its end, a long text cut (not inside a UTF-8 character).
TEST(TerminalProgress, OneLineRedrawnOnATerminal) {
  std::ostringstream out;
  // A 60-column terminal: draws are separated by carriage returns and each ends with a
  // clear-to-end-of-line sequence.
  TTerminalProgress progress(out, true, 60);
  progress.SetStepTexts({"Analysis", "Synthesis"});
  progress.SetStep(0);
  progress.SetBarMaximum(200);
  progress.SetBarPosition(100);
  progress.SetStep(1);
  // 30 bytes, then four two-byte characters (8 bytes), then 40 bytes: 78 bytes, too long for the
  // line, so it must be cut with "...".
  progress.SetText(std::string(30, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9" + std::string(40, 'y'));
  progress.Finish();
  const std::string text = out.str();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // Only Finish ends the line; every draw before it returns with a carriage return.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "a single line";
  std::istringstream draws(text.substr(0, text.size() - 1));
  std::string draw;
  int count = 0;
  while (std::getline(draws, draw, '\r')) {
    if (draw.empty()) continue;
    ++count;
    // Everything before the clear sequence is what one draw shows.
    const std::string shown = draw.substr(0, draw.find("\033[K"));
    // 59 columns, plus up to six bytes because each two-byte character fills one column.
    EXPECT_LE(shown.size(), 59u + 6u) << shown;  // bytes: the e-acute takes two
    // The first draw belongs to step 1 of 2, every later one to step 2 of 2.
    EXPECT_EQ(shown.substr(0, 5), count == 1 ? "[1/2]" : "[2/2]") << shown;
  }
  EXPECT_GE(count, 2);
  const std::string last = text.substr(text.rfind('\r') + 1);
  EXPECT_NE(last.find("[2/2] Synthesis: xxx"), std::string::npos) << last;
  EXPECT_NE(last.find("...") , std::string::npos) << last;
  // The bar set to 100 of 200 during step 0 does not carry into step 1: the last draw shows 0%.
  EXPECT_NE(last.find("] 0%"), std::string::npos) << last;
  // The byte just before "..." must not begin a two-byte character, so the cut falls between
  // characters.
  EXPECT_TRUE(std::string(last.substr(0, last.find("..."))).back() != '\xc3');
}

// Each test gets a fresh real server with one account and skips when the server binary is absent.
class CliRealServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Server.Available())
      GTEST_SKIP() << "kintrail-server is not built in this tree (configure with the server "
                      "component, or -DKINTRAIL_SERVER_BINARY=<path>)";
    ASSERT_TRUE(Folder.isValid());
    ASSERT_TRUE(Server.AddUser("tester", "secret123")) << Server.Error();
    ASSERT_TRUE(Server.Start()) << Server.Error();
  }

  // Always writes the same config.xml, so each call overwrites the last; the failure loop relies
  // on this to keep the same config= argument.
  std::string WriteConfig(const std::string& server, const std::string& login,
                          const std::string& password) {
    const std::string path = Folder.filePath("config.xml").toStdString();
    std::ofstream(path) << CliConfigText(server, login, password);
    return path;
  }

  QTemporaryDir Folder;
  RealServer Server{KINTRAIL_SERVER_BINARY};
};

TEST_F(CliRealServerTest, LoginChecksTheSavedAccount) {
  const std::string config = WriteConfig(Server.Url(), "tester", "secret123");
  CliResult result = RunVeskCliProgram(CliBinary, {"config=" + config, "login"});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(result.Out, "Logged in as tester on " + Server.Url() + "\n");
  // WaitUntil polls until exactly one disconnect request has reached the server after the login.
  EXPECT_TRUE(WaitUntil([&] { return Server.Count("GET /disconnect.asp") == 1; })) << Server.Log();

  struct Case {
    std::string server, login, password, message;
  };
  // A wrong password, no saved account, and a port where nothing listens: each must exit 1 with
  // empty standard output and a message prefixed "vesk-cli: ".
  const Case failures[] = {
      {Server.Url(), "tester", "wrong", "Unable to log in with given data (login 'tester' on "},
      {Server.Url(), "", "", "no account is saved in " + config},
      {"http://127.0.0.1:1", "tester", "secret123", "Could not connect to http://127.0.0.1:1: "},
  };
  for (const Case& c : failures) {
    WriteConfig(c.server, c.login, c.password);
    result = RunVeskCliProgram(CliBinary, {"config=" + config, "login"});
    EXPECT_EQ(result.ExitCode, 1) << c.message;
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find("vesk-cli: " + c.message), std::string::npos) << result.Err;
  }
}

}  // namespace
