// Two genealogists against the real Kintrail server, each with its own
// configuration, through vesk-cli processes: A shares kennedy.ged,
// B asks, A checks and answers or refuses, B checks, saves and deletes. The
// saved answers are read back by the analysis library and compared with the
// extract the library writes for the same request.
#include <gtest/gtest.h>

#include <kintrail/winnow/factory.h>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <set>
#include <sstream>

#include <QFileDialog>
#include <QMessageBox>
#include <QTreeWidget>

#include "cli/clidispatcher.h"
#include "cli/requestcommands.h"
#include "clirunner.h"
#include "core/base/xmlparser.h"
#include "core/configuration/shell.h"
#include "core/configuration/veskconfig.h"
#include "core/configuration/veskglobals.h"
#include "core/requests/questions.h"
#include "core/sharing/gedcom.h"
#include "core/transport/account.h"
#include "core/transport/connectedwebclient.h"
#include "core/transport/veskserver.h"
#include "core/transport/webclientfactory.h"
#include "core/transport/xmlrecordset.h"
#include "core/transport/xmlresponse.h"
#include "forms/application.h"
#include "forms/featurepages.h"
#include "forms/form_main.h"
#include "forms/modaldialog.h"
#include "kintrail/platform/atomicfile.h"
#include "kintrail/platform_qt/messagebox.h"
#include "kintrail/testing/screenshot.h"
#include "realserver.h"
#include "recordingserver.h"

namespace {

namespace fs = std::filesystem;
// Binary paths come from compile-time definitions.
const char* const ServerBinary = KINTRAIL_SERVER_BINARY;
const char* const CliBinary = VESK_CLI_BINARY;

// The individuals of a GEDCOM text read by the analysis library (stubs apart),
// every family link of every record resolving to a record of the text.
std::set<std::string> IndividualsOf(const std::string& gedcom,
                                    std::set<std::string>* stubs = nullptr) {
  // Reads the text with the analysis library. Individuals named "..." go to `stubs` when it is
  // given and are left out of the returned ids; every other individual's id is returned.
  auto reader = kt::winnow::CreateWinnowGEDCOM();
  reader->AnalyzeGedcomData(gedcom, true);
  std::set<std::string> ids;
  // Family links (the extract's links); source and media pointers are
  // copied with the records but their records are not part of an extract.
  auto resolves = [&](const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      // Only level-1 family links are checked, by their first seven characters including the
      // trailing space.
      const std::string tag = line.substr(0, 7);
      if (tag != "1 FAMC " && tag != "1 FAMS " && tag != "1 HUSB " && tag != "1 WIFE " &&
          tag != "1 CHIL ")
        continue;
      // The pointer is the text between the first two '@' signs. If there is no second '@', the
      // assertion returns from the lambda only, and the test goes on marked as failed.
      const size_t at = line.find('@'), end = line.find('@', at + 1);
      ASSERT_NE(end, std::string::npos) << line;
      const std::string id = line.substr(at + 1, end - at - 1);
      // A non-negative index from either lookup counts as found, so each link must name an
      // individual or a family of the same text.
      EXPECT_TRUE(reader->FindIndiv(id) >= 0 || reader->FindFam(id) >= 0) << line;
    }
  };
  for (int i = 0; i < reader->LIndividualsCount; ++i) {
    const auto individual = reader->getIndiv(i);
    if (individual->Name == "...") {
      if (stubs) stubs->insert(individual->Id);
    } else {
      ids.insert(individual->Id);
    }
    resolves(individual->gedcomString);
  }
  // Family records are checked the same way as individuals.
  for (int i = 0; i < reader->LMarriagesCount; ++i) resolves(reader->getMarri(i)->gedcomString);
  return ids;
}

// The GEDCOM inside an extract document.
std::string GedcomOf(const std::string& document) {
  // Nine is the length of the CDATA opener. The text runs up to the first "]]>" in the document.
  const size_t begin = document.find("<![CDATA[") + 9;
  return document.substr(begin, document.find("]]>") - begin);
}

class VeskRequestsRealServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a built server binary the whole fixture is skipped instead of failing.
    if (!Server.Available())
      GTEST_SKIP() << "kintrail-server is not built in this tree (configure with the server "
                      "component, or -DKINTRAIL_SERVER_BINARY=<path>)";
    ASSERT_TRUE(Folder.isValid());
    for (const char* who : {"anna", "bert"})
      ASSERT_TRUE(Server.AddUser(who, std::string(who) + "-secret")) << Server.Error();
    ASSERT_TRUE(Server.Start()) << Server.Error();
    for (const char* who : {"anna", "bert"}) {
      const std::string path = Folder.filePath(QString(who) + ".xml").toStdString();
      // Each genealogist gets a configuration file of their own in the temporary folder, pointing
      // at the server this fixture started.
      kt::WriteFileAtomically(path, CliConfigText(Server.Url(), who, std::string(who) + "-secret"));
      Configs[who] = path;
    }
    Kennedy = Folder.filePath("kennedy.ged").toStdString();
    // The test data is copied so that a test can rewrite the shared file without touching the
    // source tree.
    fs::copy_file(std::string(KINTRAIL_TESTDATA_DIR) + "/gedcom/kennedy.ged", Kennedy);
  }

  // Clears the in-process session objects that the in-process searches and window tests create.
  void TearDown() override { DestroyVeskObjects(); }

  // vesk-cli config=<who's file> WORDS, as genealogist `who` runs it.
  CliResult Cli(const std::string& who, const std::vector<std::string>& words) {
    // The configuration argument always comes first, so each command runs as `who`.
    std::vector<std::string> args{"config=" + Configs.at(who)};
    args.insert(args.end(), words.begin(), words.end());
    return RunVeskCliProgram(CliBinary, args);
  }

  // A shares the file as a user does: vesk-cli share, then update.
  void ShareKennedyAsAnna() {
    const CliResult share = Cli("anna", {"share", Kennedy});
    ASSERT_EQ(share.ExitCode, 0) << share.Err;
    // Sharing alone is followed by update, which the test expects to send the shared file to the
    // server before anyone searches.
    const CliResult update = Cli("anna", {"update"});
    ASSERT_EQ(update.ExitCode, 0) << update.Err;
  }

  // B's search for Joseph Patrick Kennedy, born 1888, in A's data: his
  // server identifier and A's account.
  std::pair<std::string, std::string> FindJosephPatrickAsBert() {
    // The in-process objects are destroyed first so Config() and the session are rebuilt from
    // bert's configuration. Params must be set before Config() loads.
    DestroyVeskObjects();
    Params().Arguments = {"config=" + Configs.at("bert")};
    TVeskConfig& config = Config();
    config.Load(Globals().Parser.get());
    TWebClientFactory& session = *Globals().WebClientFactory;
    session.Server = config.Server;
    session.Account = config.Account.get();
    session.Connect();
    // The search runs in-process, not through vesk-cli, to get the account and individual
    // identifiers the ask command needs.
    TXMLPagedWebRecordset results(page::AdvancedSearchIndividuals);
    for (const char* field :
         {"individualid", "lastname", "firstname", "birthyear", "accountid", "login"})
      results.AddField(field);
    results.Params = "<params lastname='Kennedy' firstname='Joseph Patrick'/>";
    results.Open(*session.CreateWebClient());
    std::pair<std::string, std::string> found;
    // If several rows match, the last one wins; if none match, both strings stay empty, which the
    // callers assert against.
    for (size_t i = 0; i < results.Count(); ++i)
      if (results.Record(i).Field("birthyear") == "1888" &&
          results.Record(i).Field("login") == "anna")
        found = {results.Record(i).Field("accountid"), results.Record(i).Field("individualid")};
    session.Disconnect();
    // Destroyed again so a later session starts from a fresh configuration.
    DestroyVeskObjects();
    return found;
  }

  // The extract the library writes from A's file for `kind` of I105.
  std::string ExpectedExtract(int kind) {
    const std::string out = Folder.filePath("expected.xml").toStdString();
    auto winnower = kt::winnow::CreateWinnowGEDCOM();
    winnower->SetFilename(out);
    winnower->AnalyzeGedcom(Kennedy, true);
    if (kind == 0) winnower->GetASCE("I105", "0");
    if (kind == 1) winnower->GetDESC("I105", "0");
    if (kind == 2) winnower->GetFamily("I105", "0");
    return GedcomOf(kt::ReadWholeFile(out));
  }

  RealServer Server{ServerBinary};
  QTemporaryDir Folder;
  std::map<std::string, std::string> Configs;
  std::string Kennedy;
};

TEST(VeskRequestCommands, UsageErrorsNeedNoServer) {
  const struct {
    std::vector<std::string> Words;
    const char* Err;
  } cases[] = {
      {{"ask", "12", "5"}, "usage: vesk-cli [config=PATH] ask ACCOUNTID INDIVIDUALID"},
      {{"ask", "12", "5", "cousins"}, "usage: vesk-cli [config=PATH] ask ACCOUNTID INDIVIDUALID"},
      {{"accept"}, "usage: vesk-cli [config=PATH] accept QID"},
      {{"refuse", "x"}, "vesk-cli: 'x' is not a request identifier"},
      {{"delete", "-3"}, "vesk-cli: '-3' is not a request identifier"},
      {{"answer", "4"}, "usage: vesk-cli [config=PATH] answer QID FILE.ged"},
      {{"requests", "all"}, "usage: vesk-cli [config=PATH] requests"},
      {{"check", "now"}, "usage: vesk-cli [config=PATH] check"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    // Each malformed command returns 2 before any connection, writes its usage or argument message
    // at the start of the error stream, and prints nothing on the output stream.
    EXPECT_EQ(RunCliCommandLine(c.Words, out, err), 2) << c.Words[0];
    EXPECT_EQ(err.str().rfind(c.Err, 0), 0u) << err.str();
    EXPECT_EQ(out.str(), "");
  }
  std::ostringstream out, err;
  // Help exits 0 and lists every request command with its arguments.
  EXPECT_EQ(RunCliCommandLine({"--help"}, out, err), 0);
  for (const char* usage :
       {"  requests", "  ask ACCOUNTID INDIVIDUALID ascendants|descendants|family", "  accept QID",
        "  refuse QID", "  delete QID", "  answer QID FILE.ged", "  check"})
    EXPECT_NE(out.str().find(usage), std::string::npos) << usage;
}

int IdOf(const CliResult& result) {
  // Reads the leading number of the output; text that does not start with a number gives 0, which
  // the `> 0` checks reject.
  return std::atoi(result.Out.c_str());
}

// The line of `requests` output for request `id`.
std::string LineOf(const std::string& listing, int id) {
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(std::to_string(id) + "\t", 0) == 0) return line;
  return {};
}

TEST_F(VeskRequestsRealServerTest, TwoGenealogistsAskAnswerRefuseSaveAndDelete) {
  ShareKennedyAsAnna();
  const auto [anna, joseph] = FindJosephPatrickAsBert();
  ASSERT_FALSE(joseph.empty()) << "the search finds A's Joseph Patrick Kennedy";

  const char* kinds[] = {"ascendants", "descendants", "family"};
  int asked[3];
  // Three requests for the same person, one of each kind, in the order ExpectedExtract numbers
  // them.
  for (int kind = 0; kind < 3; ++kind) {
    const CliResult ask = Cli("bert", {"ask", anna, joseph, kinds[kind]});
    ASSERT_EQ(ask.ExitCode, 0) << ask.Err;
    asked[kind] = IdOf(ask);
    ASSERT_GT(asked[kind], 0) << ask.Out;
  }
  // Asking from anna's own account for anna's own person is rejected with exit code 1.
  const CliResult self = Cli("anna", {"ask", anna, joseph, "family"});
  EXPECT_EQ(self.ExitCode, 1);
  EXPECT_EQ(self.Err, "vesk-cli: You can't send a request to yourself.\n");

  CliResult check = Cli("anna", {"check"});
  EXPECT_EQ(check.ExitCode, 0) << check.Err;
  EXPECT_EQ(check.Out, "You received a new request.\n");
  check = Cli("anna", {"check"});
  EXPECT_EQ(check.Out, "No new request or answer.\n") << "the last check is the baseline";

  const CliResult listing = Cli("anna", {"requests"});
  // The listing line starts with the id, the asker's login, the kind and name of the person, and
  // the shared file's name, separated by tabs.
  EXPECT_EQ(LineOf(listing.Out, asked[0])
                .find(std::to_string(asked[0]) + "\tbert\tAscendants of JOSEPH PATRICK KENNEDY "
                                                 "(kennedy.ged)\t"),
            0u)
      << listing.Out;
  for (int id : asked) {
    const CliResult accept = Cli("anna", {"accept", std::to_string(id)});
    EXPECT_EQ(accept.ExitCode, 0) << accept.Err;
    // Extraction progress goes to the error stream, and the summary of what was sent goes to the
    // output.
    EXPECT_NE(accept.Err.find("Create temporary GEDCOM file to transfer: Extraction done"),
              std::string::npos)
        << accept.Err;
    // What was sent, without a question: Joseph Patrick's descendants hold living people.
    EXPECT_EQ(accept.Out.rfind("The answer holds ", 0), 0u) << accept.Out;
    EXPECT_NE(accept.Out.find(" of them living, sent as \"Living\""), std::string::npos) << accept.Out;
  }

  check = Cli("bert", {"check"});
  // Three requests answered still give one singular message, so the check reports that answers
  // arrived, not how many.
  EXPECT_EQ(check.Out, "One of your request has been answered.\n") << check.Err;

  for (int kind = 0; kind < 3; ++kind) {
    const std::string path = Folder.filePath(QString("answer-%1.ged").arg(kind)).toStdString();
    const CliResult answer = Cli("bert", {"answer", std::to_string(asked[kind]), path});
    ASSERT_EQ(answer.ExitCode, 0) << answer.Err;
    EXPECT_EQ(answer.Out, path + "\n");
    const std::string saved = kt::ReadWholeFile(path);
    std::set<std::string> savedStubs, expectedStubs;
    const auto individuals = IndividualsOf(saved, &savedStubs);
    // Individuals and stubs are compared as sets first, so a failure names the difference before
    // the byte-for-byte check below.
    EXPECT_EQ(individuals, IndividualsOf(ExpectedExtract(kind), &expectedStubs)) << kinds[kind];
    EXPECT_EQ(savedStubs, expectedStubs) << kinds[kind];
    EXPECT_TRUE(individuals.count("I105")) << kinds[kind];
    EXPECT_GT(individuals.size(), 2u) << kinds[kind];
    // A doubled CR before LF would mean line ends were converted twice on saving.
    EXPECT_EQ(saved.find("\r\r\n"), std::string::npos) << "CR LF written once";
    EXPECT_EQ(saved, ExpectedExtract(kind)) << "byte for byte what A's library wrote";
  }

  // A refuses a fourth request; B sees it refused, then deletes it.
  const int fourth = IdOf(Cli("bert", {"ask", anna, joseph, "ascendants"}));
  EXPECT_EQ(Cli("anna", {"refuse", std::to_string(fourth)}).ExitCode, 0);
  std::string made = Cli("bert", {"requests"}).Out;
  // The status column reads Refused for the refused request and Accepted for an answered one.
  EXPECT_NE(LineOf(made, fourth).find("\tRefused"), std::string::npos) << made;
  EXPECT_NE(LineOf(made, asked[1]).find("\tAccepted"), std::string::npos) << made;
  EXPECT_EQ(Cli("bert", {"delete", std::to_string(fourth)}).ExitCode, 0);
  made = Cli("bert", {"requests"}).Out;
  EXPECT_EQ(LineOf(made, fourth), "") << made;

  // The other party's pages refuse what they may not touch.
  const CliResult notMine = Cli("anna", {"delete", std::to_string(asked[0])});
  EXPECT_EQ(notMine.ExitCode, 1);
  EXPECT_EQ(notMine.Err,
            "vesk-cli: no request " + std::to_string(asked[0]) + " among the requests made\n");
  EXPECT_EQ(Cli("bert", {"refuse", std::to_string(asked[0])}).ExitCode, 1);
  // The server-side check is tested directly: anna's session posts to the delete and answer pages
  // with bert's request id, bypassing the client-side checks.
  DestroyVeskObjects();
  Params().Arguments = {"config=" + Configs.at("anna")};
  Config().Load(Globals().Parser.get());
  TWebClientFactory& session = *Globals().WebClientFactory;
  session.Server = Config().Server;
  session.Account = Config().Account.get();
  session.Connect();
  const std::string params = "<params questionid='" + std::to_string(asked[0]) + "'/>";
  for (const char* page : {page::DeleteQuestion, page::GetGedcomAnswer}) {
    auto client = session.CreateWebClient();
    client->Post(page, params, true);
    const auto reply = client->ReceivedDataToXMLDocument();
    try {
      // Building a response from an error reply throws, so reaching the next line means the server
      // accepted the call. Each page must refuse it with code 1003.
      TXMLResponse response(*reply);
      ADD_FAILURE() << page << " let the addressee touch the asker's request";
    } catch (const EXMLResponseError& error) {
      EXPECT_EQ(error.Code, 1003) << page;
    }
  }
  session.Disconnect();
}

// A's file renumbered after sharing (I105 and I1 swapped, as a program
// that sorts its records may do): Accept looks I105 up in the file as it is
// now, finds someone else, and sends nothing.
TEST_F(VeskRequestsRealServerTest, AcceptRefusesAPersonRenumberedSinceSharing) {
  ShareKennedyAsAnna();
  const auto [anna, joseph] = FindJosephPatrickAsBert();
  ASSERT_FALSE(joseph.empty());
  const int id = IdOf(Cli("bert", {"ask", anna, joseph, "family"}));
  ASSERT_GT(id, 0);

  const std::string original = kt::ReadWholeFile(Kennedy);
  std::string renumbered = original;
  // The swap goes through a placeholder so that I105 and I1 exchange instead of both ending as I1.
  // The '@' signs on both sides keep ids such as @I10@ or @I105@ from matching @I1@.
  for (const auto& [from, to] : {std::pair{"@I105@", "@SWAP@"}, {"@I1@", "@I105@"}, {"@SWAP@", "@I1@"}})
    for (size_t at = renumbered.find(from); at != std::string::npos; at = renumbered.find(from, at + 1))
      renumbered.replace(at, std::string(from).size(), to);
  kt::WriteFileAtomically(Kennedy, renumbered);
  const CliResult refused = Cli("anna", {"accept", std::to_string(id)});
  EXPECT_EQ(refused.ExitCode, 1);
  // Accept compares the person in the file now with the name the request carries. On a mismatch it
  // exits 1 and explains on the error stream.
  EXPECT_NE(refused.Err.find("individual I105 of " + Kennedy + " is now "), std::string::npos) << refused.Err;
  EXPECT_NE(refused.Err.find("not JOSEPH PATRICK KENNEDY as the request says"), std::string::npos) << refused.Err;
  EXPECT_NE(refused.Err.find("Update first"), std::string::npos) << refused.Err;
  EXPECT_EQ(refused.Out, "");
  // The request stays Waiting, which shows that no answer was sent.
  EXPECT_NE(LineOf(Cli("bert", {"requests"}).Out, id).find("\tWaiting"), std::string::npos) << "nothing sent";

  // The file as it was shared: Accept sends, and says what.
  kt::WriteFileAtomically(Kennedy, original);
  const CliResult accepted = Cli("anna", {"accept", std::to_string(id)});
  EXPECT_EQ(accepted.ExitCode, 0) << accepted.Err;
  EXPECT_EQ(accepted.Out.rfind("The answer holds ", 0), 0u) << accepted.Out;
  EXPECT_NE(LineOf(Cli("bert", {"requests"}).Out, id).find("\tAccepted"), std::string::npos);
}

// The same cycle through the windows, as each genealogist's program runs
// them: the connection-time refresh, Accept and Refuse on A's side, Save as
// (with the viewer) and Delete on B's.
class VeskRequestsWindowsRealServerTest : public VeskRequestsRealServerTest {
 protected:
  void SetUp() override {
    VeskRequestsRealServerTest::SetUp();
    // Every message box text is recorded. Boxes offering Yes get Yes, others get Ok, so every
    // confirmation in the windows is accepted.
    kt::MessageBoxHook().Set([this](const kt::MessageBoxRequest& request) {
      Boxes.push_back(request.text.toStdString());
      if (request.text.startsWith("The answer holds ")) {
        // The box as the user sees it, for the screenshot.
        QMessageBox box(request.icon, request.caption, request.text, request.buttons);
        box.show();
        kt::testing::SaveScreenshot(box, "main_requests_accept_preview");
      }
      return (request.buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    ModalDialogHook().Set([this](QDialog& dialog) {
      // A file dialog gets SaveTo selected and is accepted; any other modal dialog is rejected.
      if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
        files->selectFile(QString::fromStdString(SaveTo));
        return int(QDialog::Accepted);
      }
      return int(QDialog::Rejected);
    });
    // Shell launches are recorded as target and parameters instead of run.
    ShellHook().Set([this](const std::string& target, const std::string& parameters) {
      Shell.push_back(target + " " + parameters);
    });
  }
  void TearDown() override {
    // Windows are destroyed while the hooks are still set, then the hooks are reset, and the base
    // teardown runs last.
    DestroyApplicationWindows();
    kt::MessageBoxHook().Reset();
    ModalDialogHook().Reset();
    ShellHook().Reset();
    VeskRequestsRealServerTest::TearDown();
  }
  // `who`'s program started and connected; the main window refreshes the
  // requests window as the session opens.
  void StartAs(const std::string& who) {
    DestroyApplicationWindows();
    DestroyVeskObjects();
    Params().Arguments = {"config=" + Configs.at(who)};
    CreateApplicationWindows();
    FormMain->FirstActivation = false;
    TWebClientFactory& session = *Globals().WebClientFactory;
    session.Server = Config().Server;
    session.Account = Config().Account.get();
    // Connecting is what makes the main window refresh the requests page, so the lists are filled
    // before ShowPage.
    session.Connect();
    FormMain->ShowPage(FormRequests);
  }
  void Stop() {
    Globals().WebClientFactory->Disconnect();
    DestroyApplicationWindows();
    DestroyVeskObjects();
  }
  QTreeWidgetItem* Item(QTreeWidget* list, int id) {
    // Items carry their request id as user data in column 0; nullptr means the id is not listed.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == id) return list->topLevelItem(i);
    return nullptr;
  }
  void Select(QTreeWidget* list, int id) {
    // The selection is cleared first so the actions below act on exactly one request.
    list->clearSelection();
    QTreeWidgetItem* item = Item(list, id);
    ASSERT_NE(item, nullptr) << id;
    item->setSelected(true);
  }

  std::vector<std::string> Boxes;
  std::vector<std::string> Shell;
  std::string SaveTo;
};

TEST_F(VeskRequestsWindowsRealServerTest, AcceptRefuseSaveAsAndDeleteThroughTheWindows) {
  ShareKennedyAsAnna();
  const auto [anna, joseph] = FindJosephPatrickAsBert();
  ASSERT_FALSE(joseph.empty());
  const int family = IdOf(Cli("bert", {"ask", anna, joseph, "family"}));
  const int refused = IdOf(Cli("bert", {"ask", anna, joseph, "descendants"}));
  // The server numbers requests in the order they are made, so the later ask has the larger id.
  ASSERT_GT(refused, family);

  StartAs("anna");
  QTreeWidget* received = FormRequests->ListViewOtherQuestions;
  ASSERT_EQ(received->topLevelItemCount(), 2) << "refreshed when the session opened";
  Select(received, family);
  ASSERT_TRUE(FormRequests->ActionAccept->isEnabled());
  FormRequests->ActionAccept->trigger();
  // Accept asked first, with what the answer sends.
  ASSERT_FALSE(Boxes.empty());
  EXPECT_EQ(Boxes.back().rfind("The answer holds ", 0), 0u) << Boxes.back();
  EXPECT_NE(Boxes.back().find("Send this answer?"), std::string::npos) << Boxes.back();
  // Column 4 is the status column; it changes in place after the action, without a reload.
  EXPECT_EQ(Item(received, family)->text(4), "Accepted");
  Select(received, refused);
  FormRequests->ActionRefuse->trigger();
  EXPECT_EQ(Boxes.back(), "Are you sure you want to refuse this question ?");
  EXPECT_EQ(Item(received, refused)->text(4), "Refused");
  // Switches the page control to index 1 for the screenshot.
  FormRequests->PageControl->setCurrentIndex(1);
  kt::testing::SaveScreenshot(*FormMain, "main_requests_realserver_received");
  Stop();

  StartAs("bert");
  QTreeWidget* made = FormRequests->ListViewMyQuestions;
  ASSERT_EQ(made->topLevelItemCount(), 2);
  EXPECT_EQ(Item(made, refused)->text(4), "Refused");
  Select(made, family);
  ASSERT_TRUE(FormRequests->ActionSaveAs->isEnabled());
  SaveTo = Folder.filePath("close family.ged").toStdString();
  FormRequests->ActionSaveAs->trigger();
  // Save as writes exactly the family extract the library produces from anna's file.
  EXPECT_EQ(kt::ReadWholeFile(SaveTo), ExpectedExtract(2));
  EXPECT_EQ(Boxes.back(), "Do you want to view the gedcom now ?");
  ASSERT_EQ(Shell.size(), 1u);
  // After saving, the viewer is offered and launched from the program folder with the saved path.
  EXPECT_EQ(Shell[0], Globals().ProgramFolder + "ktviewer " + SaveTo);
  Select(made, refused);
  FormRequests->ActionDeleteMyQuestion->trigger();
  // Deleting removes the refused request from the list at once, leaving the family request.
  EXPECT_EQ(made->topLevelItemCount(), 1);
  EXPECT_EQ(Item(made, refused), nullptr);
  kt::testing::SaveScreenshot(*FormMain, "main_requests_realserver_made");
  Stop();
}

}  // namespace
