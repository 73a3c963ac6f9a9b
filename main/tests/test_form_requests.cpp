// The requests window, started as the program starts it, against a loopback
// server playing the request pages: the two lists, the actions the selection
// allows, sorting, and each operation with its questions and windows.
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "core/requests/gedcomextract.h"
#include "core/requests/questions.h"
#include "core/requests/requestchecker.h"
#include "core/sharing/gedcom.h"
#include "forms/featurepages.h"
#include "forms/form_progress.h"
#include "kintrail/platform/atomicfile.h"
#include "kintrail/testing/screenshot.h"
#include "windowfixture.h"

namespace {

namespace fs = std::filesystem;

// Builds one <row> of the question list the server returns. Account id 9 and the full name 'Paul
// Root' are fixed. The default gedcom id "17" matches the file registered in StartOnline, and the
// default individual "P" is the one in FamilyGedcom. For example, Row(true, 1, "zoe", 0, 0, ...)
// gives mine='1' questionid='1' status='0' gedcom_type='0'.
std::string Row(bool mine, int id, const char* login, int status, int type, const char* posted,
                const char* answered = "", const char* gedcomId = "17",
                const char* individual = "P") {
  // Answered date and gedcom id may be empty strings; rows for carl and ivan use an empty gedcom
  // id to give a request with no data behind it.
  return std::string("<row mine='") + (mine ? "1" : "0") + "' questionid='" + std::to_string(id) +
         "' accountid='9' login='" + login + "' posteddate='" + posted + "' answereddate='" +
         answered + "' status='" + std::to_string(status) + "' gedcom_type='" +
         std::to_string(type) + "' gedcom_gedcomid='" + gedcomId + "' gedcom_gedcomindividualid='" +
         individual + "' gedcom_individualfullname='Paul Root'/>";
}

// Requests in every status, in both lists.
const std::string AllRows =
    Row(true, 1, "zoe", 0, 0, "2026-11-02T09:15:00") +
    Row(true, 2, "Bob", 1, 1, "2026-11-05T14:30:00", "2026-11-06T08:00:00") +
    Row(true, 3, "amy", 2, 2, "2026-10-28T18:45:00", "2026-10-29T10:10:00") +
    Row(true, 4, "carl", 3, 0, "2026-11-01T07:00:00", "", "") +
    Row(false, 11, "dave", 0, 2, "2026-11-07T11:00:00") +
    Row(false, 12, "eve", 1, 0, "2026-11-03T16:20:00", "2026-11-03T17:00:00") +
    Row(false, 13, "fred", 2, 1, "2026-11-04T12:00:00", "2026-11-04T13:00:00") +
    Row(false, 14, "gina", 0, 1, "2026-11-08T10:00:00", "", "18") +
    Row(false, 16, "ivan", 3, 0, "2026-11-09T09:30:00", "", "");

// Two dead men, father G1 and son P, joined by family F1. This is why Accept reports 2 people, 0
// living and 1 family. The CRLF line ends are kept because the file is written in binary mode.
const char* const FamilyGedcom =
    "0 HEAD\r\n1 CHAR ANSI\r\n"
    "0 @G1@ INDI\r\n1 NAME Gus /Root/\r\n1 SEX M\r\n1 DEAT Y\r\n1 FAMS @F1@\r\n"
    "0 @P@ INDI\r\n1 NAME Paul /Root/\r\n1 SEX M\r\n1 DEAT Y\r\n1 FAMC @F1@\r\n"
    "0 @F1@ FAM\r\n1 HUSB @G1@\r\n1 CHIL @P@\r\n0 TRLR\r\n";

// Runs the requests window against the recording server. Each page target gets a canned body from
// Replies, and the test can swap that body between steps.
class VeskRequestsWindowTest : public VeskWindowTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first, so Server and the windows exist before the handler and replies
    // are installed.
    VeskWindowTest::SetUp();
    // One folder per test: the tests of this executable may run at once.
    Folder = fs::absolute(std::string("requests-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Folder);
    // The file is named smith.ged so the received list can show "(smith.ged)" after the requests
    // for gedcom 17.
    Gedcom = (Folder / "smith.ged").string();
    { std::ofstream(Gedcom, std::ios::binary) << FamilyGedcom; }
    // The default list holds all nine rows, so every test starts with both lists filled.
    Replies[page::GetQuestions] = "<questions><rows>" + AllRows + "</rows></questions>";
    // The handler reads Replies under Mutex because SetReply changes it from the test while
    // requests are being served.
    Server.SetHandler([this](const RecordedRequest& request) {
      // Connect always gets a fixed reply with a session cookie, whatever Replies holds, so
      // logging in never depends on the test's replies.
      if (request.Target == page::Connect)
        return RecordingServer::Reply("<connect><news><![CDATA[about:blank]]></news></connect>",
                                      200, "OK", {"Set-Cookie: SID=42; path=/"});
      std::lock_guard lock(Mutex);
      const auto reply = Replies.find(request.Target);
      // Targets with no canned reply, such as refuse, delete and answer, get a bare "<question/>".
      return RecordingServer::Reply(reply == Replies.end() ? "<question/>" : reply->second);
    });
  }
  void TearDown() override {
    // The base TearDown runs before the folder is removed, so the windows are gone before their
    // files are deleted.
    VeskWindowTest::TearDown();
    fs::remove_all(Folder);
  }
  void SetReply(const std::string& page, const std::string& body) {
    std::lock_guard lock(Mutex);
    Replies[page] = body;
  }
  // Starts the windows, logs in and fetches the list with Update.
  void StartOnline() {
    Start();
    // Registers smith.ged with id 17. Rows naming gedcom 17 resolve to this file. A row naming 18,
    // like gina's, resolves to no file, which gives "Unknown gedcom" and the "not shared" refusal
    // on Accept.
    Config().Gedcoms->push_back(std::make_unique<TGedcom>(Gedcom)).GedcomId = 17;
    // The session gets its server URL and account before Connect, which uses both.
    CopySettings();
    Session().Connect();
    FormRequests->ActionUpdate->trigger();
  }
  void CopySettings() {
    Session().Server = Server.Url();
    Session().Account = Config().Account.get();
  }
  // Returns one column's texts in the current display order, so sorting can be checked by
  // comparing lists.
  std::vector<std::string> Column(QTreeWidget* list, int column) const {
    std::vector<std::string> texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      texts.push_back(list->topLevelItem(i)->text(column).toStdString());
    return texts;
  }
  // Clears the list's selection first, so after the loop only rows whose login column matches are
  // selected. A login that matches no row leaves nothing selected.
  void Select(QTreeWidget* list, const char* login) {
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(0) == login) list->topLevelItem(i)->setSelected(true);
  }
  struct Actions {
    bool SaveAs, Delete, Accept, Refuse;
    // The defaulted equality lets EXPECT_EQ compare all four enabled states at once.
    bool operator==(const Actions&) const = default;
  };
  // Reads the four actions' enabled states in the same order as the fields of Actions.
  Actions Enabled() const {
    return {FormRequests->ActionSaveAs->isEnabled(),
            FormRequests->ActionDeleteMyQuestion->isEnabled(),
            FormRequests->ActionAccept->isEnabled(), FormRequests->ActionRefuse->isEnabled()};
  }

  std::mutex Mutex;
  // Maps a page target to the body served for it, and is always accessed under Mutex.
  std::map<std::string, std::string> Replies;
  fs::path Folder;
  std::string Gedcom;
};

TEST_F(VeskRequestsWindowTest, ListsShowEveryStatusAndActionsFollowTheSelection) {
  StartOnline();
  FormMain->ShowPage(FormRequests);
  QTreeWidget* made = FormRequests->ListViewMyQuestions;
  QTreeWidget* received = FormRequests->ListViewOtherQuestions;
  EXPECT_EQ(FormRequests->PageControl->currentWidget(), FormRequests->TabSheetMyQuestions);
  EXPECT_EQ(FormRequests->PageControl->tabText(0), "Requests made");
  EXPECT_EQ(FormRequests->PageControl->tabText(1), "Requests received");
  EXPECT_EQ(made->headerItem()->text(2), "Sent date");
  EXPECT_EQ(received->headerItem()->text(3), "Replied date");

  // Sorted by the posted date, oldest first.
  EXPECT_EQ(Column(made, 0), (std::vector<std::string>{"amy", "carl", "zoe", "Bob"}));
  // Statuses 2, 3, 0 and 1 read Refused, Unavailable, Waiting and Accepted, following the
  // posted-date order amy, carl, zoe, Bob.
  EXPECT_EQ(Column(made, 4),
            (std::vector<std::string>{"Refused", "Unavailable", "Waiting", "Accepted"}));
  // Row 1 is carl, with status 3 and an empty gedcom id.
  EXPECT_EQ(Column(made, 1)[1], "Unavailable data");
  // Row 3 is Bob, of type 1. The made list gives no file name after the description.
  EXPECT_EQ(Column(made, 1)[3], "Descendants of Paul Root");
  // Received rows sorted by posted date are eve, fred, dave, gina, ivan. Eve's type 0 request on
  // gedcom 17 names smith.ged.
  EXPECT_EQ(Column(received, 1)[0], "Ascendants of Paul Root (smith.ged)");
  // Row 3 is gina, whose gedcom 18 is not registered.
  EXPECT_EQ(Column(received, 1)[3], "Descendants of Paul Root (Unknown gedcom)");
  // The expected text is built from the system locale's short date and time, so the check holds in
  // any locale. Bob's date 2026-11-05T14:30 must come out as the short date, a space, and the
  // short time.
  const QLocale locale = QLocale::system();
  EXPECT_EQ(made->topLevelItem(3)->text(2),
            locale.toString(QDate(2026, 11, 5), QLocale::ShortFormat) + " " +
                locale.toString(QTime(14, 30), QLocale::ShortFormat));
  // Row 2 is zoe, whose answered date is empty.
  EXPECT_EQ(made->topLevelItem(2)->text(3), "") << "no answer yet: no date";
  kt::testing::SaveScreenshot(*FormMain, "main_requests_made");
  FormRequests->PageControl->setCurrentIndex(1);
  kt::testing::SaveScreenshot(*FormMain, "main_requests_received");

  // With nothing selected in either list, every action is off.
  EXPECT_EQ(Enabled(), (Actions{false, false, false, false})) << "nothing selected";
  // Each entry selects one row and lists the actions that row must enable. Delete is on for every
  // selected row in both lists.
  const struct {
    QTreeWidget* List;
    const char* Login;
    Actions Expected;
  } selections[] = {
      {made, "Bob", {true, true, false, false}},        // accepted: save as and delete
      {made, "zoe", {false, true, false, false}},       // waiting: only delete
      {made, "amy", {false, true, false, false}},       // refused
      {received, "dave", {false, true, true, true}},    // waiting: accept and refuse
      {received, "fred", {false, true, false, false}},  // refused: neither
      {received, "eve", {false, true, false, false}},   // accepted
  };
  // Select clears only the list it is given, so a selection left in the other list may stay in
  // place.
  for (const auto& s : selections) {
    Select(s.List, s.Login);
    EXPECT_EQ(Enabled(), s.Expected) << s.Login;
  }

  // Sorting: "Sent date" twice gives newest first; "To" then sorts by login.
  auto click = [&](int column) { emit made->header()->sectionClicked(column); };
  // The list already starts sorted by Sent date ascending, so the first click on that header
  // reverses it.
  click(2);
  EXPECT_EQ(Column(made, 0), (std::vector<std::string>{"Bob", "zoe", "carl", "amy"}));
  click(2);
  EXPECT_EQ(Column(made, 0), (std::vector<std::string>{"amy", "carl", "zoe", "Bob"}));
  // The third click makes the order descending again, and the click on column 0 then sorts by
  // login ascending.
  click(2);
  click(0);
  EXPECT_EQ(Column(made, 0), (std::vector<std::string>{"amy", "Bob", "carl", "zoe"}))
      << "logins without regard to case";
  // Carl and zoe both lack an answered date and may come in either order, so only the set of the
  // first two rows is checked. Amy (10-29) then comes before Bob (11-06).
  click(3);
  const auto byAnswer = Column(made, 0);
  EXPECT_EQ(std::set<std::string>(byAnswer.begin(), byAnswer.begin() + 2),
            (std::set<std::string>{"carl", "zoe"}))
      << "missing answered dates first";
  EXPECT_EQ(byAnswer[2], "amy");
  EXPECT_EQ(byAnswer[3], "Bob");
  click(4);
  // The status column sorts by its shown text. The status numbers 0 to 3 would have put Waiting
  // first.
  EXPECT_EQ(Column(made, 4),
            (std::vector<std::string>{"Accepted", "Refused", "Unavailable", "Waiting"}));
  // Amy was the last row Select picked in the made list, in the loop above.
  EXPECT_EQ(made->selectedItems().size(), 1) << "the selection survives a sort";
  EXPECT_EQ(made->selectedItems()[0]->text(0), "amy");

  // An update with nothing selected disables everything again.
  made->clearSelection();
  received->clearSelection();
  // Update runs with both selections cleared, and afterwards every action must be off.
  FormRequests->ActionUpdate->trigger();
  EXPECT_EQ(Enabled(), (Actions{false, false, false, false}));
}

TEST_F(VeskRequestsWindowTest, UpdateWhileOfflineOffersTheLoginAndCancellingChangesNothing) {
  Start();
  // Taken before Update, so the check below proves that Update sent nothing while offline.
  const size_t before = Server.RequestCount();
  FormRequests->ActionUpdate->trigger();
  // Dialogs records each dialog shown. The login window is the only one.
  EXPECT_EQ(Dialogs, std::vector<std::string>{"FormConnect"});
  EXPECT_EQ(Server.RequestCount(), before);
  EXPECT_EQ(FormRequests->ListViewMyQuestions->topLevelItemCount(), 0);
}

TEST_F(VeskRequestsWindowTest, RefuseAndDeleteAskFirstThenRefreshTheLists) {
  StartOnline();
  Select(FormRequests->ListViewOtherQuestions, "dave");
  Answers = {QMessageBox::No};
  FormRequests->ActionRefuse->trigger();
  // BoxTexts holds the text of each message box shown, and the question is its last entry.
  EXPECT_EQ(BoxTexts().back(), "Are you sure you want to refuse this question ?");
  EXPECT_TRUE(Server.RequestsFor(page::RefuseQuestion).empty()) << "No sends nothing";

  // After the refusal the server lists only dave, now with status 2, so the refreshed list proves
  // the window reloads it.
  SetReply(page::GetQuestions, "<questions><rows>" +
                                   Row(false, 11, "dave", 2, 2, "2026-11-07T11:00:00") +
                                   "</rows></questions>");
  Answers = {QMessageBox::Yes};
  FormRequests->ActionRefuse->trigger();
  ASSERT_EQ(Server.RequestsFor(page::RefuseQuestion).size(), 1u);
  // The refuse request carries only the question id of the selected row.
  EXPECT_EQ(Server.RequestsFor(page::RefuseQuestion)[0].Body, "<params questionid='11'/>");
  EXPECT_EQ(Column(FormRequests->ListViewOtherQuestions, 4), std::vector<std::string>{"Refused"})
      << "the list shows the server's new state without an Update";
  // A refused request can no longer be refused.
  EXPECT_FALSE(FormRequests->ActionRefuse->isEnabled());

  // Restores the full list, so Update brings zoe back for the delete case.
  SetReply(page::GetQuestions, "<questions><rows>" + AllRows + "</rows></questions>");
  FormRequests->ActionUpdate->trigger();
  Select(FormRequests->ListViewMyQuestions, "zoe");
  Answers = {QMessageBox::No};
  FormRequests->ActionDeleteMyQuestion->trigger();
  EXPECT_EQ(BoxTexts().back(), "Are you sure you want to delete this question ?");
  EXPECT_TRUE(Server.RequestsFor(page::DeleteQuestion).empty());
  // After the deletion the server answers with an empty list, which empties the made list.
  SetReply(page::GetQuestions, "<questions><rows/></questions>");
  Answers = {QMessageBox::Yes};
  FormRequests->ActionDeleteMyQuestion->trigger();
  ASSERT_EQ(Server.RequestsFor(page::DeleteQuestion).size(), 1u);
  // Zoe's question id is 1.
  EXPECT_EQ(Server.RequestsFor(page::DeleteQuestion)[0].Body, "<params questionid='1'/>");
  EXPECT_EQ(FormRequests->ListViewMyQuestions->topLevelItemCount(), 0);
  EXPECT_FALSE(FormRequests->ActionDeleteMyQuestion->isEnabled());
}

TEST_F(VeskRequestsWindowTest, SaveAsWritesTheAnswerAndOffersTheViewer) {
  StartOnline();
  Select(FormRequests->ListViewMyQuestions, "Bob");
  // The target path contains spaces, so the viewer command below must carry it whole.
  const std::string path = fs::absolute("answer from bob.ged").string();
  // Removes a file left by an earlier run, so the read below sees only this run's output.
  fs::remove(path);
  QString proposed;
  // Instead of showing the file dialog, records the file name it proposes, replaces it with the
  // test path and accepts.
  OnDialog = [&](QDialog& dialog) {
    auto& files = static_cast<QFileDialog&>(dialog);
    proposed = files.selectedFiles().value(0);
    files.selectFile(QString::fromStdString(path));
    return int(QDialog::Accepted);
  };
  // The reply declares ISO-8859-1 and carries a non-ASCII byte. The file check below expects that
  // same byte, so the extract is written without recoding.
  SetReply(page::GetGedcomAnswer,
           "<?xml version='1.0' encoding='ISO-8859-1'?><answer><gedcomextract><![CDATA[0 HEAD\r\n"
           "1 NAME Ren\xe9 /Root/\r\n0 TRLR\r\n]]></gedcomextract></answer>");
  // Answers Yes to the offer to open the viewer.
  Answers = {QMessageBox::Yes};
  FormRequests->ActionSaveAs->trigger();
  // The proposed name is the request's description with .ged added.
  EXPECT_EQ(fs::path(proposed.toStdString()).filename(), "Descendants of Paul Root.ged");
  // Question id 2 is Bob's accepted request.
  EXPECT_EQ(Server.RequestsFor(page::GetGedcomAnswer).back().Body, "<params questionid='2'/>");
  EXPECT_EQ(kt::ReadWholeFile(path), "0 HEAD\r\n1 NAME Ren\xe9 /Root/\r\n0 TRLR\r\n");
  EXPECT_EQ(BoxTexts().back(), "Do you want to view the gedcom now ?");
  // Shell records each command launched. There is exactly one, the viewer started on the saved
  // path.
  ASSERT_EQ(Shell.size(), 1u);
  EXPECT_NE(Shell[0].find("ktviewer " + path), std::string::npos) << Shell[0];

  // A reply without its extract: a clear message and no file.
  fs::remove(path);
  // An empty gedcomextract element counts as no extract.
  SetReply(page::GetGedcomAnswer, "<answer><gedcomextract/></answer>");
  FormRequests->ActionSaveAs->trigger();
  EXPECT_EQ(BoxTexts().back(), "The answer could not be read from the server's reply");
  EXPECT_FALSE(fs::exists(path));
  // No file and no viewer offer, so Shell still holds only the first launch.
  EXPECT_EQ(Shell.size(), 1u);

  // Cancelling the dialog asks nothing of the server.
  const size_t asked = Server.RequestsFor(page::GetGedcomAnswer).size();
  // A rejected file dialog must stop Save as before any request to the server.
  OnDialog = [](QDialog&) { return int(QDialog::Rejected); };
  FormRequests->ActionSaveAs->trigger();
  EXPECT_EQ(Server.RequestsFor(page::GetGedcomAnswer).size(), asked);
}

TEST_F(VeskRequestsWindowTest, AcceptExtractsFromTheSharedFileOrSaysWhyNot) {
  StartOnline();
  FormRequests->PageControl->setCurrentIndex(1);
  QTreeWidget* received = FormRequests->ListViewOtherQuestions;

  // The file of request 14 is not shared: message 1542, nobody contacted.
  Select(received, "gina");
  // Gina's request names gedcom 18, which is not registered here. The check below proves Accept
  // refuses before contacting the server.
  const size_t before = Server.RequestCount();
  FormRequests->ActionAccept->trigger();
  EXPECT_EQ(BoxTexts().back(),
            "Can't accept request, gedcom is not shared anymore or has been updated");
  EXPECT_EQ(Server.RequestCount(), before);

  // Accept asks, like Refuse: answered No, nothing goes up.
  Select(received, "dave");
  FormRequests->ActionAccept->trigger();
  // The confirmation starts with the counts read from FamilyGedcom. No Yes is queued, and no
  // answer is posted.
  EXPECT_EQ(BoxTexts().back().rfind("The answer holds 2 people", 0), 0u) << BoxTexts().back();
  EXPECT_TRUE(Server.RequestsFor(page::AnswerGedcomQuestion).empty());

  // The progress window shows the three steps while the answer goes up.
  Answers.push_back(QMessageBox::Yes);
  Select(received, "dave");
  std::vector<std::string> steps;
  QString caption;
  // The timer fires only while Accept processes events. Each tick overwrites caption and steps
  // with the visible progress window's state, so the last snapshot taken before the window closes
  // is what remains.
  auto* timer = new QTimer(FormRequests);
  QObject::connect(timer, &QTimer::timeout, [&] {
    for (auto* window : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<TFormProgress*>(window);
          progress && progress->isVisible()) {
        caption = progress->windowTitle();
        // Cleared on each tick so the steps from an older snapshot don't pile up.
        steps.clear();
        for (QLabel* label : progress->Steps) steps.push_back(label->text().toStdString());
        kt::testing::SaveScreenshot(*progress, "main_requests_accept_progress");
      }
  });
  timer->start(1);
  FormRequests->ActionAccept->trigger();
  timer->stop();
  // Like Refuse, Accept asked first, with what the answer sends.
  EXPECT_EQ(BoxTexts().back(),
            "The answer holds 2 people (0 of them living, sent as \"Living\" with their family links only), "
            "1 families, 0 sources, 0 notes and 0 other records\n\nSend this answer?");
  ASSERT_EQ(Server.RequestsFor(page::AnswerGedcomQuestion).size(), 1u);
  const std::string answer = Server.RequestsFor(page::AnswerGedcomQuestion)[0].Body;
  // The posted body starts with CRLF and a result element for question 11 (dave). The extract
  // follows as CDATA starting with the GEDCOM header.
  EXPECT_EQ(answer.find("\r\n<result questionid='11'><data><![CDATA[0 HEAD\r\n"), 0u) << answer;
  // The requested individual P is part of the extract.
  EXPECT_NE(answer.find("0 @P@ INDI\r\n"), std::string::npos);
  // The progress caption names the full path of the shared file.
  EXPECT_EQ(caption.toStdString(), "Extracting data from " + Gedcom);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0], "Analysis done (total: 2 individuals, 0 families).");
  // Only the start of the second step is checked. The third step's text is not checked.
  EXPECT_EQ(steps[1].rfind("Extraction done (total : 2 individuals", 0), 0u) << steps[1];
  // The progress window must be hidden again once Accept returns.
  for (auto* window : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<TFormProgress*>(window) && window->isVisible())
        << "the progress window is closed";

  // The individual is gone from the file: a clear message, no answer posted,
  // the request still waiting and Accept offered again.
  SetReply(page::GetQuestions,
           "<questions><rows>" +
               Row(false, 15, "hank", 0, 0, "2026-11-09T10:00:00", "", "17", "GONE") +
               "</rows></questions>");
  // Update loads the list with hank's request, which names individual GONE in gedcom 17.
  FormRequests->ActionUpdate->trigger();
  Select(received, "hank");
  FormRequests->ActionAccept->trigger();
  EXPECT_EQ(BoxTexts().back(),
            "Can't accept request, individual GONE is not in " + Gedcom + " anymore");
  // The count is still the one answer posted for dave.
  EXPECT_EQ(Server.RequestsFor(page::AnswerGedcomQuestion).size(), 1u);
  // The request stays waiting, so Accept stays enabled.
  EXPECT_TRUE(FormRequests->ActionAccept->isEnabled());
  for (auto* window : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<TFormProgress*>(window) && window->isVisible());
}

TEST_F(VeskRequestsWindowTest, TheCheckersNoticesRepaintTheLists) {
  StartOnline();
  // A check that finds nothing new still replaces the request objects: the
  // lists follow, the selection stays and its actions still work.
  Select(FormRequests->ListViewOtherQuestions, "dave");
  // Takes the message box count, so the check below proves an unchanged list adds no notice.
  const size_t boxes = Boxes.size();
  // Runs one check by hand. The list it reads is unchanged from the one Update loaded.
  Config().RequestChecker->Check();
  EXPECT_EQ(Boxes.size(), boxes);
  // The selection of dave must survive the checker replacing the request objects.
  ASSERT_EQ(FormRequests->ListViewOtherQuestions->selectedItems().size(), 1);
  EXPECT_TRUE(FormRequests->ActionRefuse->isEnabled());
  Answers = {QMessageBox::No};
  FormRequests->ActionRefuse->trigger();
  EXPECT_EQ(BoxTexts().back(), "Are you sure you want to refuse this question ?");

  // Adds ivy's waiting request with id 20, a received request the lists have not shown yet.
  SetReply(page::GetQuestions, "<questions><rows>" + AllRows +
                                   Row(false, 20, "ivy", 0, 0, "2026-11-10T10:00:00") +
                                   "</rows></questions>");
  Config().RequestChecker->Check();
  EXPECT_EQ(BoxTexts().back(), "You received a new request.");
  // The five received rows of AllRows (ids 11, 12, 13, 14, 16) plus ivy make six.
  EXPECT_EQ(FormRequests->ListViewOtherQuestions->topLevelItemCount(), 6);
}

}  // namespace
