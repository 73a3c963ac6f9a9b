// The shared GEDCOMs page as the program builds it: Add, Remove and the
// statuses offline, Update through its five steps against the real server.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEngineView>
#include <filesystem>
#include <fstream>

#include "core/sharing/gedcom.h"
#include "forms/featurepages.h"
#include "forms/form_progress.h"
#include "kintrail/platform/atomicfile.h"
#include "kintrail/testing/screenshot.h"
#include "realserver.h"
#include "windowfixture.h"

namespace fs = std::filesystem;

namespace {

// Finds a descendant widget by object name. A missing one fails the check with the name, and the
// pointer is returned either way.
template <typename T>
T* Find(QWidget& root, const char* name) {
  T* child = root.findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Runs the shared GEDCOMs page with the file dialog replaced by a queue of picks. Each test gets
// its own folder of copied test files.
class SharedGedcomsWindowTest : public VeskWindowTest {
 protected:
  void SetUp() override {
    VeskWindowTest::SetUp();
    Folder = fs::absolute(std::string("trees-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left from an earlier run before recreating the folder.
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    // Each file dialog records its filter and returns the next queued pick. When the queue is
    // empty it returns an empty string, which the tests treat as a cancelled dialog.
    kt::FileDialogHook().Set([this](const kt::FileDialogRequest& request) {
      FileDialogFilters.push_back(request.filter.toStdString());
      if (Picks.empty()) return QString();
      const std::string pick = Picks.front();
      Picks.pop_front();
      return QString::fromStdString(pick);
    });
  }
  void TearDown() override {
    VeskWindowTest::TearDown();
    // The hook is reset after the base TearDown, so the windows are torn down while it is still
    // installed.
    kt::FileDialogHook().Reset();
  }

  // Copies a test file into the folder, under another name if one is given, and returns the copy's
  // path.
  std::string Copy(const std::string& name, const std::string& as = "") {
    const fs::path target = Folder / (as.empty() ? name : as);
    fs::create_directories(target.parent_path());
    fs::copy_file(std::string(KINTRAIL_TESTDATA_DIR) + "/gedcom/" + name, target,
                  fs::copy_options::overwrite_existing);
    // Adds owner write permission so the test can change the copy's time or delete it later.
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    return target.string();
  }

  // The rows of the list: file name and status.
  std::vector<std::pair<std::string, std::string>> Rows() const {
    std::vector<std::pair<std::string, std::string>> rows;
    QTreeWidget* list = FormSharedGedcoms->ListViewGedcoms;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      rows.emplace_back(list->topLevelItem(i)->text(0).toStdString(),
                        list->topLevelItem(i)->text(1).toStdString());
    return rows;
  }

  // Shows the main window and opens the shared page through its button.
  void ShowSharedPage() {
    FormMain->show();
    FormMain->SpeedButtonSharedGedcoms->click();
  }

  fs::path Folder;
  std::deque<std::string> Picks;
  // The filter of each file dialog opened, in order.
  std::vector<std::string> FileDialogFilters;
};

TEST_F(SharedGedcomsWindowTest, LaidOutAsDesigned) {
  Start();
  TFormSharedGedcoms& form = *FormSharedGedcoms;
  EXPECT_EQ(form.windowTitle(), "Shared gedcoms");
  EXPECT_EQ(Find<QWidget>(form, "Panel1")->width(), 96);
  for (const auto& [name, caption] : std::vector<std::pair<const char*, const char*>>{
           {"ButtonUpdate", "&Update"}, {"ButtonAdd", "&Add..."}, {"ButtonRemove", "&Remove"}})
    EXPECT_EQ(Find<QPushButton>(form, name)->text(), caption);
  EXPECT_FALSE(form.ButtonRemove->isEnabled());
  EXPECT_FALSE(form.ActionRemove->isEnabled());
  QTreeWidget* list = Find<QTreeWidget>(form, "ListViewGedcoms");
  EXPECT_EQ(list->headerItem()->text(0), "File name");
  EXPECT_EQ(list->headerItem()->text(1), "Status");
  // The headers can't be clicked, so the list keeps the order the files were added in.
  EXPECT_FALSE(list->header()->sectionsClickable());
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(Find<QSplitter>(form, "Splitter1")->orientation(), Qt::Vertical);
  QMenu* menu = Find<QMenu>(form, "PopupMenu");
  // The popup holds Update, a separator, Add and Remove, in that order.
  ASSERT_EQ(menu->actions().size(), 4);
  EXPECT_EQ(menu->actions()[0], form.ActionUpdate);
  EXPECT_TRUE(menu->actions()[1]->isSeparator());
  EXPECT_EQ(menu->actions()[2], form.ActionAdd);
  EXPECT_EQ(menu->actions()[3], form.ActionRemove);
  const QUrl page = Find<QWebEngineView>(form, "WebBrowser")->url();
  // The help page is a local file inside the folder of the current language.
  EXPECT_TRUE(page.toLocalFile().endsWith(QString::fromStdString("/" + Globals().Language + "/shared.html")))
      << page.toString().toStdString();
  EXPECT_TRUE(fs::exists(page.toLocalFile().toStdString())) << "delivered beside the program";
}

TEST_F(SharedGedcomsWindowTest, AddTwiceWarnsAndKeepsOneEntry) {
  Start();
  const std::string bach = Copy("bach.ged");
  // Two picks of the same file, one for each Add.
  Picks = {bach, bach};
  Answers = {QMessageBox::No};  // not now
  FormSharedGedcoms->ButtonAdd->click();
  EXPECT_EQ(FileDialogFilters.at(0), "Gedcom files (*.ged);;All files (*)");
  EXPECT_EQ(Rows(), (std::vector<std::pair<std::string, std::string>>{{bach, "Not analyzed, not uploaded"}}));
  // Only the first Add asks about uploading. The duplicate Add warns and does not ask.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Do you want to upload your gedcom summaries on the server now ?"});
  // Saved at once, with the new entry.
  EXPECT_NE(kt::ReadWholeFile(Path).find("<filename>" + bach + "</filename>"), std::string::npos);

  FormSharedGedcoms->ActionAdd->trigger();
  EXPECT_EQ(Boxes.back().Text, "This file has already been added");
  EXPECT_EQ(Boxes.back().Icon, QMessageBox::Warning);
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Config().Gedcoms->size(), 1u);

  // With no picks left, the dialog returns nothing and Add changes nothing.
  Picks = {};  // cancelled: nothing
  FormSharedGedcoms->ActionAdd->trigger();
  EXPECT_EQ(Config().Gedcoms->size(), 1u);
}

TEST_F(SharedGedcomsWindowTest, RemovingTheOnlyEntryEmptiesTheListAndDisablesRemove) {
  Start();
  Picks = {Copy("bronte.ged")};
  Answers = {QMessageBox::No};
  FormSharedGedcoms->ActionAdd->trigger();
  QTreeWidget* list = FormSharedGedcoms->ListViewGedcoms;
  // Making the row current is what enables Remove.
  list->setCurrentItem(list->topLevelItem(0));
  EXPECT_TRUE(FormSharedGedcoms->ButtonRemove->isEnabled());

  Answers = {QMessageBox::No};  // not sure after all
  FormSharedGedcoms->ButtonRemove->click();
  EXPECT_EQ(Boxes.back().Text, "Are you sure you want to remove this gedcom ?");
  EXPECT_EQ(Rows().size(), 1u);

  Answers = {QMessageBox::Yes};
  FormSharedGedcoms->ButtonRemove->click();
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Config().Gedcoms->empty());
  EXPECT_FALSE(FormSharedGedcoms->ButtonRemove->isEnabled());
  // The settings file is saved again without the removed file.
  EXPECT_EQ(kt::ReadWholeFile(Path).find("bronte.ged"), std::string::npos) << "saved without it";
}

// Runs the page against the real server binary, with a user ann whose password is "right". The
// settings point at that server.
class SharedGedcomsRealServerTest : public SharedGedcomsWindowTest {
 protected:
  void SetUp() override {
    SharedGedcomsWindowTest::SetUp();
    // Skips every test of this fixture when the server binary is not available.
    if (!Real.Available()) GTEST_SKIP() << "kintrail-server is not built in this tree";
    ASSERT_TRUE(Real.AddUser("ann", "right")) << Real.Error();
    ASSERT_TRUE(Real.Start()) << Real.Error();
    WriteConfig("<account><login>ann</login><password>right</password></account><server>" + Real.Url() +
                "</server>");
  }
  void Connect() {
    // The session takes its account and server from the settings before connecting.
    Config().CopyToSession(Session());
    Session().Connect();
    ASSERT_TRUE(Session().IsConnected());
  }
  RealServer Real{KINTRAIL_SERVER_BINARY};
};

// Update: the list exchange, then each file through the five steps; a file
// deleted from disk shows "File not found" and is left alone.
TEST_F(SharedGedcomsRealServerTest, UpdateRunsTheFiveStepsAndEndsUpToDate) {
  const std::string kennedy = Copy("kennedy.ged");
  const std::string gone = Copy("bach.ged");
  Start();
  Picks = {kennedy, gone};
  // One No for the upload question of each Add.
  Answers = {QMessageBox::No, QMessageBox::No};
  FormSharedGedcoms->ActionAdd->trigger();
  FormSharedGedcoms->ActionAdd->trigger();
  fs::remove(gone);
  // RefreshList recomputes the statuses after the file was deleted.
  FormSharedGedcoms->RefreshList();
  EXPECT_EQ(Rows().at(1), std::make_pair(gone, std::string("File not found")));

  Connect();  // the main window has the page run the list exchange
  // Connecting alone has caused exactly one list upload.
  EXPECT_EQ(Real.Count("POST /uploadgedcom/uploadlist.asp 200"), 1u) << Real.Log();
  ShowSharedPage();

  // What the step window shows while the run pumps messages.
  QString caption;
  std::vector<QString> labels;
  bool grabbed = false;
  QTimer watch;
  // With an interval of 0, the timer ticks whenever the event loop is idle during the run.
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* progress = qobject_cast<TFormProgress*>(widget);
      if (!progress || !progress->isVisible()) continue;
      caption = progress->windowTitle();
      labels.clear();
      for (QLabel* label : progress->Steps) labels.push_back(label->text());
      // Takes a single screenshot, as soon as the first step has text.
      if (!grabbed && !labels[0].isEmpty()) {
        kt::testing::SaveScreenshot(*progress, "main_shared_update_progress");
        grabbed = true;
      }
    }
  });
  watch.start();
  FormSharedGedcoms->ButtonUpdate->click();
  watch.stop();

  // The two boxes are the upload questions from the two Adds. Update adds none.
  EXPECT_TRUE(Boxes.size() == 2) << "no warning: " << (Boxes.empty() ? "" : Boxes.back().Text);
  // The caption names only kennedy, the one file that exists.
  EXPECT_EQ(caption.toStdString(), "Adding file " + kennedy + ".");
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_TRUE(labels[0].startsWith("Analysis done (total: ")) << labels[0].toStdString();
  EXPECT_TRUE(labels[1].startsWith("Synthesis done (total ")) << labels[1].toStdString();
  EXPECT_TRUE(labels[2].startsWith("Summary file created.(kennedy.ged.")) << labels[2].toStdString();
  EXPECT_TRUE(labels[3].startsWith("Summary file compressed.(kennedy.ged.")) << labels[3].toStdString();
  EXPECT_EQ(Rows(), (std::vector<std::pair<std::string, std::string>>{{kennedy, "Up to date"},
                                                                      {gone, "File not found"}}));
  // The server logs a request once its reply is sent, and the log comes
  // through a pipe the event loop reads: wait a little for the last line.
  for (int i = 0; i < 100 && (Real.Count("POST /uploadgedcom/uploadfile.asp 200") < 1 ||
                              Real.Count("POST /uploadgedcom/uploadlist.asp 200") < 2);
       ++i)
    QTest::qWait(20);
  // Only kennedy is uploaded. The deleted file is skipped.
  EXPECT_EQ(Real.Count("POST /uploadgedcom/uploadfile.asp 200"), 1u) << "the missing file is skipped";
  EXPECT_EQ(Real.Count("POST /uploadgedcom/uploadlist.asp 200"), 2u);
  // The server has given the uploaded file gedcom id 1, and that id is also written to the
  // settings file.
  EXPECT_NE(Config().Gedcoms->FindByGedcomId(1), nullptr);
  EXPECT_NE(kt::ReadWholeFile(Path).find("<gedcomid>1</gedcomid>"), std::string::npos) << "saved";
  // Both buttons are enabled again once the run ends.
  EXPECT_TRUE(FormSharedGedcoms->ButtonUpdate->isEnabled());
  EXPECT_TRUE(FormSharedGedcoms->ButtonAdd->isEnabled());
}

// Three files in three states, for a look at the page.
TEST_F(SharedGedcomsRealServerTest, ScreenshotOfThreeStates) {
  const std::string washington = Copy("washington.ged");
  const std::string royal = Copy("royal92.ged");
  const std::string shakespeare = Copy("shakespeare.ged");
  Start();
  Connect();
  Picks = {washington, royal};
  Answers = {QMessageBox::No, QMessageBox::No};
  FormSharedGedcoms->ActionAdd->trigger();
  FormSharedGedcoms->ActionAdd->trigger();
  // The update marks both files up to date before their states are changed below.
  FormSharedGedcoms->ActionUpdate->trigger();  // both up to date
  // Moving royal's modification time 5 minutes ahead makes it newer than its upload, so it shows
  // as modified.
  fs::last_write_time(royal, fs::file_time_type::clock::now() + std::chrono::minutes(5));
  Picks = {shakespeare};
  Answers = {QMessageBox::No};
  FormSharedGedcoms->ActionAdd->trigger();
  fs::remove(washington);
  FormSharedGedcoms->RefreshList();
  EXPECT_EQ(Rows(), (std::vector<std::pair<std::string, std::string>>{
                        {washington, "File not found"},
                        {royal, "Modified since last upload"},
                        {shakespeare, "Not analyzed, not uploaded"}}));
  ShowSharedPage();
  QTreeWidget* list = FormSharedGedcoms->ListViewGedcoms;
  // Selects royal, the middle row, for the screenshot.
  list->setCurrentItem(list->topLevelItem(1));
  // The condition is never true, so this always waits the full 1.5 s for the page to load.
  WaitUntil([] { return false; }, std::chrono::milliseconds(1500));  // the page loads
  kt::testing::SaveScreenshot(*FormMain, "main_shared_gedcoms");
}

}  // namespace
