// Two genealogists over the real Kintrail server, through the real programs.
// Anna, in Paris, shares kennedy.ged with vesk-cli. Bert, in Montreal, finds
// her on the world map of his window and asks for the ancestors of Joseph
// Patrick Kennedy. The server is killed and started again on the same
// database under his open window; through the advanced search he asks for the
// close family of another Kennedy. The server is killed again. Anna's checker
// (vesk-cli check) announces the requests; in her window she accepts the
// first. The server is killed once more. Bert's window comes online; while it
// is open Anna refuses the second request from vesk-cli, and his window's
// checker announces it. He saves the extract and lets the viewer open it:
// ktviewer, started as its own process, shows Joseph Patrick as its primary
// individual. Each step leaves a screenshot under <build>/screenshots/
// (e2e_*.png).
#include <gtest/gtest.h>

#include <kintrail/winnow/factory.h>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "clirunner.h"
#include "core/configuration/shell.h"
#include "core/configuration/veskconfig.h"
#include "core/configuration/veskglobals.h"
#include "core/requests/requestchecker.h"
#include "core/transport/webclientfactory.h"
#include "forms/application.h"
#include "forms/featurepages.h"
#include "forms/form_advancedsearch.h"
#include "forms/form_main.h"
#include "forms/form_requests.h"
#include "forms/form_sharedgedcoms.h"
#include "forms/form_worldsearch.h"
#include "forms/modaldialog.h"
#include "forms/resultlist.h"
#include "forms/wizardadvancedsearch.h"
#include "forms/wizardsearchrequest.h"
#include "forms/wizardworldsearch.h"
#include "kintrail/activemap/activemap2.h"
#include "kintrail/platform/atomicfile.h"
#include "kintrail/platform_qt/messagebox.h"
#include "kintrail/testing/screenshot.h"
#include "mapgeometry.h"
#include "realserver.h"
#include "recordingserver.h"

namespace {

namespace fs = std::filesystem;

const AccountPlace Paris{"Paris", "FR", 48.85341, 2.3488};
const AccountPlace Montreal{"Montreal", "CA", 45.50884, -73.58781};

// Request kinds as the wizard offers them (its radio buttons, in order).
enum RequestKind { CloseFamily = 0, Ascendants = 1 };

// The lines of a tree box as the viewer's probe reports them ("\n" between
// lines), each without the spaces around it.
std::vector<std::string> BoxLines(const std::string& reported) {
  std::vector<std::string> lines;
  for (const QString& line : QString::fromStdString(reported).split(QStringLiteral("\\n")))
    lines.push_back(line.trimmed().toStdString());
  return lines;
}

template <class T>
T* Named(const QObject& root, const char* name) {
  return root.findChild<T*>(QString::fromLatin1(name));
}

class TwoGenealogistsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Server.Available())
      GTEST_SKIP() << "kintrail-server is not built in this tree (configure with the server "
                      "component, or -DKINTRAIL_SERVER_BINARY=<path>)";
    ASSERT_TRUE(Folder.isValid());
    ASSERT_TRUE(Server.AddUser("anna", "anna-secret", Paris)) << Server.Error();
    ASSERT_TRUE(Server.AddUser("bert", "bert-secret", Montreal)) << Server.Error();
    ASSERT_TRUE(Server.Start()) << Server.Error();
    for (const char* who : {"anna", "bert"}) {
      const std::string path = Folder.filePath(QString(who) + ".xml").toStdString();
      kt::WriteFileAtomically(path, CliConfigText(Server.Url(), who, std::string(who) + "-secret"));
      Configs[who] = path;
    }
    Kennedy = Folder.filePath("kennedy.ged").toStdString();
    fs::copy_file(std::string(KINTRAIL_TESTDATA_DIR) + "/gedcom/kennedy.ged", Kennedy);

    kt::MessageBoxHook().Set([this](const kt::MessageBoxRequest& request) {
      Boxes.push_back(request.text.toStdString());
      return (request.buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    ModalDialogHook().Set([this](QDialog& dialog) {
      Dialogs.push_back(dialog.objectName().toStdString());
      return OnDialog ? OnDialog(dialog) : int(QDialog::Rejected);
    });
    ShellHook().Set([this](const std::string& target, const std::string& parameters) {
      Started.push_back({target, parameters});
    });
  }

  void TearDown() override {
    DestroyApplicationWindows();
    DestroyVeskObjects();
    kt::MessageBoxHook().Reset();
    ModalDialogHook().Reset();
    ShellHook().Reset();
  }

  CliResult Cli(const std::string& who, const std::vector<std::string>& words) {
    std::vector<std::string> args{"config=" + Configs.at(who)};
    args.insert(args.end(), words.begin(), words.end());
    return RunVeskCliProgram(VESK_CLI_BINARY, args);
  }

  // `who`'s program started on its configuration; the login dialog is
  // answered with the saved account, as a user presses Connect.
  void StartWindowsAs(const std::string& who) {
    DestroyApplicationWindows();
    DestroyVeskObjects();
    Params().Arguments = {"config=" + Configs.at(who)};
    CreateApplicationWindows();
    FormMain->FirstActivation = false;
    ShowMainWindowAtStart();
    OnDialog = [](QDialog& dialog) {
      Named<QPushButton>(dialog, "ButtonConnect")->click();
      return dialog.result();
    };
    FormMain->ActionConnect->trigger();
    OnDialog = nullptr;
    ASSERT_TRUE(Globals().WebClientFactory->IsConnected()) << who;
    ASSERT_TRUE(WaitUntil([] { return FormMain->StatusText(0) == "Online"; }));
    Boxes.clear();
    Dialogs.clear();
  }

  // What Quit does: the configuration saved (with the request list, the
  // checker's baseline), the session closed, the windows gone.
  void QuitWindows() {
    Config().Save();
    Globals().WebClientFactory->Disconnect();
    DestroyApplicationWindows();
    DestroyVeskObjects();
  }

  // The server dies without warning and comes back on the same database and port.
  void CrashAndRestartServer() {
    Server.Kill();
    ASSERT_TRUE(Server.Start()) << Server.Error();
  }

  static QTreeWidgetItem* RowOf(QTreeWidget& list, int questionId) {
    for (int i = 0; i < list.topLevelItemCount(); ++i)
      if (list.topLevelItem(i)->data(0, Qt::UserRole).toInt() == questionId)
        return list.topLevelItem(i);
    return nullptr;
  }
  static void Select(QTreeWidget& list, int questionId) {
    list.clearSelection();
    QTreeWidgetItem* row = RowOf(list, questionId);
    ASSERT_NE(row, nullptr) << questionId;
    row->setSelected(true);
  }
  // Request identifiers of a list, in its order.
  static std::vector<int> IdsOf(QTreeWidget& list) {
    std::vector<int> ids;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
      ids.push_back(list.topLevelItem(i)->data(0, Qt::UserRole).toInt());
    return ids;
  }

  // The line of one result list whose columns `column` and `other` read as given.
  static int LineWith(TResultList& list, size_t column, const std::string& text, size_t other,
                      const std::string& otherText) {
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
      const auto texts = list.Texts(i);
      if (texts.size() > std::max(column, other) && texts[column] == text &&
          texts[other] == otherText)
        return i;
    }
    return -1;
  }

  // The GEDCOM of the extract the analysis library writes from Anna's file
  // for the ancestors of `individual`.
  std::string AncestorsExtract(const std::string& individual) {
    const std::string out = Folder.filePath("expected.xml").toStdString();
    auto winnower = kt::winnow::CreateWinnowGEDCOM();
    winnower->SetFilename(out);
    winnower->AnalyzeGedcom(Kennedy, true);
    winnower->GetASCE(individual, "0");
    const std::string document = kt::ReadWholeFile(out);
    const size_t begin = document.find("<![CDATA[");
    const size_t end = document.find("]]>");
    if (begin == std::string::npos || end == std::string::npos) return {};
    return document.substr(begin + 9, end - begin - 9);
  }

  // Runs `command` as the desktop would, with the viewer's probe preloaded;
  // returns what the probe reported (objectName -> text), empty on failure.
  std::map<std::string, std::string> RunViewer(const std::string& program,
                                               const std::string& file) {
    const QString probe = QStringLiteral(KINTRAIL_SCREENSHOT_DIR) + "/e2e_5_view";
    QFile::remove(probe + ".txt");
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LD_PRELOAD", VIEWER_PROBE_LIBRARY);
    // Under the sanitizers the probe is preloaded ahead of their runtime.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    env.insert("KINTRAIL_VIEWER_PROBE", probe);
    env.insert("KINTRAIL_VIEWER_PROBE_FILE", QString::fromStdString(fs::path(file).filename()));
    // Its settings (language, last folder) in the test's folder, not the user's.
    env.insert("XDG_CONFIG_HOME", Folder.filePath("viewer-config"));
    viewer.setProcessEnvironment(env);
    viewer.setProcessChannelMode(QProcess::MergedChannels);
    viewer.start(QString::fromStdString(program), {QString::fromStdString(file)});
    EXPECT_TRUE(viewer.waitForStarted(10000)) << program;
    const bool finished = viewer.waitForFinished(60000);
    const std::string output = viewer.readAll().toStdString();
    if (!finished) {
      viewer.kill();
      viewer.waitForFinished(5000);
    }
    EXPECT_TRUE(finished) << "the viewer ends through File > Quit\n" << output;
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(viewer.exitCode(), 0) << output;
    std::map<std::string, std::string> shown;
    QFile report(probe + ".txt");
    if (!report.open(QIODevice::ReadOnly)) return shown;
    for (const QByteArray& line : report.readAll().split('\n')) {
      const int tab = line.indexOf('\t');
      if (tab > 0) shown[line.left(tab).toStdString()] = line.mid(tab + 1).toStdString();
    }
    return shown;
  }

  RealServer Server{KINTRAIL_SERVER_BINARY};
  QTemporaryDir Folder;
  std::map<std::string, std::string> Configs;
  std::string Kennedy;
  std::vector<std::string> Boxes;
  std::vector<std::string> Dialogs;
  std::function<int(QDialog&)> OnDialog;
  std::vector<std::pair<std::string, std::string>> Started;
};

TEST_F(TwoGenealogistsTest, ShareFindAskAnswerAndViewAcrossServerRestarts) {
  // 1. Anna shares her file with vesk-cli, then looks at it in her window.
  const CliResult share = Cli("anna", {"share", Kennedy});
  ASSERT_EQ(share.ExitCode, 0) << share.Err;
  const CliResult update = Cli("anna", {"update"});
  ASSERT_EQ(update.ExitCode, 0) << update.Err;
  StartWindowsAs("anna");
  FormMain->ShowPage(FormSharedGedcoms);
  auto* shared = Named<QTreeWidget>(*FormSharedGedcoms, "ListViewGedcoms");
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(shared->topLevelItemCount(), 1);
  EXPECT_EQ(shared->topLevelItem(0)->text(0).toStdString(), Kennedy);
  EXPECT_EQ(shared->topLevelItem(0)->text(1).toStdString(), "Up to date");
  kt::testing::SaveScreenshot(*FormMain, "e2e_1_share");
  QuitWindows();

  // 2. Bert searches Kennedy on the world map: one marker, Anna's, in Paris.
  StartWindowsAs("bert");
  FormMain->ShowPage(FormWorldSearch);
  FormWorldSearch->TimerBlink->stop();  // a still picture
  Named<QLineEdit>(*FormWorldSearch, "EditName")->setText("Kennedy");
  Named<QPushButton>(*FormWorldSearch, "ButtonSearch")->click();
  ASSERT_TRUE(Boxes.empty()) << Boxes.front();
  TActiveMap2& map = *Named<TActiveMap2>(*FormWorldSearch, "ActiveMap2");
  ASSERT_EQ(map.Locations().size(), 1u);
  const auto paris = kt::activemap::GeoToClient(map.View(), map.width(), map.height(),
                                                float(Paris.Longitude), float(Paris.Latitude));
  ASSERT_NE(map.GetLocationAtPos(paris.X, paris.Y), nullptr) << "Anna's marker is on Paris";
  EXPECT_EQ(map.GetLocationAtPos(paris.X, paris.Y)->LocationName, "anna");
  kt::testing::SaveScreenshot(*FormMain, "e2e_2_map");

  // A click on the marker opens the wizard: Anna, then Joseph Patrick
  // Kennedy (born 1888), then the ancestors.
  OnDialog = [&](QDialog& dialog) {
    auto& wizard = dynamic_cast<TWizardWorldSearch&>(dialog);
    wizard.show();
    TResultList& genealogists = *wizard.PageGenealogist->ListViewGenealogists;
    EXPECT_EQ(genealogists.topLevelItemCount(), 1);
    genealogists.setCurrentItem(genealogists.topLevelItem(0));
    wizard.ButtonNext->click();
    TWizardWorldSearchIndividual& people = *wizard.PageIndividual;
    const int joseph = LineWith(*people.List, 1, "JOSEPH PATRICK", 2, "1888");
    EXPECT_GE(joseph, 0) << "Joseph Patrick Kennedy, born 1888, among Anna's Kennedys";
    if (joseph < 0) return int(QDialog::Rejected);
    people.List->setCurrentItem(people.List->topLevelItem(joseph));
    people.ActionListUpdate();
    wizard.ButtonNext->click();
    const std::string details = wizard.PageRequest->RichEditDetails->toPlainText().toStdString();
    EXPECT_NE(details.find("Genealogist : anna"), std::string::npos) << details;
    wizard.PageRequest->RequestItems[Ascendants]->click();
    kt::testing::SaveScreenshot(wizard, "e2e_3_request");
    wizard.ButtonNext->click();  // Send
    return wizard.result();
  };
  QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, QPoint(paris.X, paris.Y));
  EXPECT_EQ(Dialogs, std::vector<std::string>{"WizardWorldSearch"});
  EXPECT_EQ(Boxes, std::vector<std::string>{"Gedcom request has been sent"});

  // The server dies under Bert's open window and comes back on its
  // database: his session goes on. The advanced search finds the Kennedys of
  // Brookline; he asks for the close family of the first one shown.
  CrashAndRestartServer();
  Boxes.clear();
  Dialogs.clear();
  FormMain->ShowPage(FormAdvancedSearch);
  Named<QLineEdit>(*FormAdvancedSearch, "EditLastName")->setText("Kennedy");
  Named<QLineEdit>(*FormAdvancedSearch, "EditLocationContains")->setText("Brookline");
  Named<QPushButton>(*FormAdvancedSearch, "ButtonSearch")->click();
  ASSERT_TRUE(Boxes.empty()) << Boxes.front();
  TResultList& places = *Named<TResultList>(*FormAdvancedSearch, "ListViewResults");
  ASSERT_GE(places.topLevelItemCount(), 1);
  EXPECT_NE(places.Texts(0)[0].find("BROOKLINE"), std::string::npos) << places.Texts(0)[0];
  kt::testing::SaveScreenshot(*FormMain, "e2e_2_advanced_search");
  places.setCurrentItem(places.topLevelItem(0));
  std::string familyOf;
  OnDialog = [&](QDialog& dialog) {
    auto& wizard = dynamic_cast<TWizardAdvancedSearch&>(dialog);
    wizard.show();
    TResultList& people = *wizard.PageIndividual->List;
    EXPECT_GE(people.topLevelItemCount(), 1);
    if (people.topLevelItemCount() < 1) return int(QDialog::Rejected);
    people.setCurrentItem(people.topLevelItem(0));
    wizard.PageIndividual->ActionListUpdate();
    familyOf = people.Texts(0)[1] + " " + people.Texts(0)[0];
    EXPECT_EQ(people.Texts(0)[4], "anna");
    wizard.ButtonNext->click();
    wizard.PageRequest->RequestItems[CloseFamily]->click();
    wizard.ButtonNext->click();  // Send
    return wizard.result();
  };
  Named<QPushButton>(*FormAdvancedSearch, "Button1")->click();
  EXPECT_EQ(Dialogs, std::vector<std::string>{"WizardAdvancedSearch"});
  EXPECT_EQ(Boxes, std::vector<std::string>{"Gedcom request has been sent"});

  // Bert's requests page lists both, waiting; he quits.
  FormMain->ShowPage(FormRequests);
  FormRequests->ActionUpdate->trigger();
  QTreeWidget& made = *FormRequests->ListViewMyQuestions;
  ASSERT_EQ(made.topLevelItemCount(), 2);
  std::vector<int> asked = IdsOf(made);
  std::sort(asked.begin(), asked.end());
  const int ancestors = asked[0], family = asked[1];
  EXPECT_NE(RowOf(made, ancestors)->text(1).toStdString().find("JOSEPH PATRICK KENNEDY"),
            std::string::npos)
      << RowOf(made, ancestors)->text(1).toStdString();
  EXPECT_EQ(RowOf(made, family)->text(1).toStdString().rfind("Close family of " + familyOf, 0), 0u)
      << RowOf(made, family)->text(1).toStdString();
  QuitWindows();

  // 3. The server dies; started again on its database, it has lost nothing.
  CrashAndRestartServer();

  // Anna's checker announces the requests; her window lists them.
  CliResult check = Cli("anna", {"check"});
  EXPECT_EQ(check.ExitCode, 0) << check.Err;
  EXPECT_EQ(check.Out, "You received a new request.\n");
  StartWindowsAs("anna");
  FormMain->ShowPage(FormRequests);
  FormRequests->PageControl->setCurrentIndex(1);
  QTreeWidget& received = *FormRequests->ListViewOtherQuestions;
  ASSERT_EQ(received.topLevelItemCount(), 2) << "both requests outlived the crash";
  EXPECT_EQ(RowOf(received, ancestors)->text(0).toStdString(), "bert");

  // She accepts the first: the extract is made from her file and sent.
  Select(received, ancestors);
  ASSERT_TRUE(FormRequests->ActionAccept->isEnabled());
  FormRequests->ActionAccept->trigger();
  EXPECT_EQ(RowOf(received, ancestors)->text(4).toStdString(), "Accepted");
  EXPECT_EQ(RowOf(received, family)->text(4).toStdString(), "Waiting");
  kt::testing::SaveScreenshot(*FormMain, "e2e_4_answer");
  QuitWindows();

  CrashAndRestartServer();

  // 4. Bert's window comes online and shows the accepted request. While it is
  // open Anna refuses the other one from vesk-cli; his checker's next tick
  // announces it and his list shows it.
  StartWindowsAs("bert");
  FormMain->ShowPage(FormRequests);
  QTreeWidget& answered = *FormRequests->ListViewMyQuestions;
  ASSERT_EQ(answered.topLevelItemCount(), 2);
  EXPECT_EQ(RowOf(answered, ancestors)->text(4).toStdString(), "Accepted");
  EXPECT_EQ(RowOf(answered, family)->text(4).toStdString(), "Waiting");
  const CliResult refuse = Cli("anna", {"refuse", std::to_string(family)});
  EXPECT_EQ(refuse.ExitCode, 0) << refuse.Err;
  Config().RequestChecker->Check();
  EXPECT_EQ(Boxes, std::vector<std::string>{"One of your request has been answered."});
  ASSERT_EQ(answered.topLevelItemCount(), 2);
  EXPECT_EQ(RowOf(answered, ancestors)->text(4).toStdString(), "Accepted");
  EXPECT_EQ(RowOf(answered, family)->text(4).toStdString(), "Refused");
  kt::testing::SaveScreenshot(*FormMain, "e2e_4_answered");

  // He saves the extract and lets the viewer open it.
  const std::string saved = Folder.filePath("Joseph Patrick ancestors.ged").toStdString();
  OnDialog = [&](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    if (!files) return int(QDialog::Rejected);
    files->selectFile(QString::fromStdString(saved));
    return int(QDialog::Accepted);
  };
  Select(answered, ancestors);
  ASSERT_TRUE(FormRequests->ActionSaveAs->isEnabled());
  FormRequests->ActionSaveAs->trigger();
  EXPECT_EQ(Boxes.back(), "Do you want to view the gedcom now ?");
  ASSERT_TRUE(fs::exists(saved));
  // Byte for byte what Anna's analysis library wrote for Joseph Patrick
  // (I105 in her file), through two crashes of the server that kept it.
  EXPECT_EQ(kt::ReadWholeFile(saved), AncestorsExtract("I105"));
  ASSERT_EQ(Started.size(), 1u);
  EXPECT_EQ(Started[0].first, Globals().ProgramFolder + "ktviewer");
  EXPECT_EQ(Started[0].second, saved);
  QuitWindows();

  // 5. ktviewer, as the desktop starts it, shows Joseph Patrick in the centre.
  const auto shown = RunViewer(Started[0].first, Started[0].second);
  ASSERT_TRUE(shown.count("LIndiv(0)")) << "the viewer reported what it showed";
  EXPECT_NE(shown.at("windowTitle").find("Joseph Patrick ancestors.ged"), std::string::npos);
  // A box reads: surname, given names, birth, death.
  const std::vector<std::string> primary = BoxLines(shown.at("LIndiv(0)"));
  ASSERT_EQ(primary.size(), 4u) << shown.at("LIndiv(0)");
  EXPECT_EQ(primary[0], "Kennedy");
  EXPECT_EQ(primary[1], "Joseph Patrick");
  // The date as the viewer writes it in English, from the file's 6 SEP 1888.
  EXPECT_EQ(primary[2].rfind("6 Sep 1888 - East Boston", 0), 0u) << primary[2];
  // His ancestors came with him: father and mother, then the father's parents.
  const struct {
    const char* Box;
    const char* Surname;
    const char* Given;
  } ancestorsShown[] = {{"LIndiv(1)", "Kennedy", "Patrick Joseph"},
                        {"LIndiv(2)", "Hickey", "Mary Augusta"},
                        {"LIndiv(3)", "Kennedy", "Patrick"},
                        {"LIndiv(4)", "Murphy", "Bridget"}};
  for (const auto& a : ancestorsShown) {
    const std::vector<std::string> lines = BoxLines(shown.count(a.Box) ? shown.at(a.Box) : "");
    ASSERT_GE(lines.size(), 2u) << a.Box;
    EXPECT_EQ(lines[0], a.Surname) << a.Box;
    EXPECT_EQ(lines[1], a.Given) << a.Box;
  }

  // And nothing was lost on the way: Anna is still found, her file still shared.
  const CliResult search = Cli("bert", {"search", "Kennedy"});
  EXPECT_EQ(search.ExitCode, 0) << search.Err;
  EXPECT_NE(search.Out.find("anna"), std::string::npos) << search.Out;
}

}  // namespace
