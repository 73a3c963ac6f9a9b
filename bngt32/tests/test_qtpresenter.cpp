// The Qt presenter: message boxes through the platform hook, the overwrite
// dialog's layout and answers, the rename dialog, driven through ugt.
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "bngt32/qtpresenter.h"
#include "kintrail/platform_qt/messagebox.h"
#include "kintrail/testing/screenshot.h"
#include "testsupport.h"

namespace bngt32test {
namespace {

// Installs the Qt presenter before each test and resets all three hooks in TearDown, because the
// hooks set in the tests capture locals of the test body by reference.
class Bngt32QtPresenter : public TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    bngt32qt::InstallQtPresenter();
  }
  void TearDown() override {
    bngt32qt::OverwriteDialogHook().Reset();
    bngt32qt::RenameDialogHook().Reset();
    kt::MessageBoxHook().Reset();
    TempFolderTest::TearDown();
  }

  // Extracts a gzip file over an existing output, asking through the presenter.
  int32_t ExtractOverExisting() {
    WriteFile(Path("src/a.txt"), "new");
    const std::string item = Path("src/a.txt"), gz = Path("a.txt.gz");
    GTCMDSTRUCT s = Quiet(GT_FUNCTION_GZIP);
    s.lpszItemList = item.c_str();
    s.lpszGTFile = gz.c_str();
    // The member is written without directory names, so it restores as out/a.txt, where "old" is
    // waiting.
    s.bNoDirectoryNames = 1;
    EXPECT_EQ(gt(&s), 0);
    WriteFile(Path("out/a.txt"), "old");
    // Unlike QuietUgt, this structure is not quiet and sets no overwrite flag, so the existing
    // file leads to the presenter's overwrite question.
    UGTCMDSTRUCT u{};
    u.ulugtStructSize = UGTCMDSTRUCT_SIZE;
    u.lFunction = UGT_FUNCTION_GUNZIP;
    const std::string destination = Path("out");
    u.lpszGTFile = gz.c_str();
    u.lpszDestination = destination.c_str();
    return ugt(&u);
  }
};

TEST_F(Bngt32QtPresenter, OverwriteDialogLayout) {
  bngt32qt::TOverwriteDialog dialog("/x/a.txt exists, do you want to overwrite it?",
                                    "Brennet-GT Warning");
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Brennet-GT Warning");
  EXPECT_EQ(dialog.LabelQuestion->text(), "/x/a.txt exists, do you want to overwrite it?");
  const std::vector<std::pair<const char*, const char*>> buttons = {
      {"ButtonYes", "&Yes"},       {"ButtonYesToAll", "Yes to &All"}, {"ButtonRename", "&Rename"},
      {"ButtonNo", "&No"},         {"ButtonCancel", "&Cancel"}};
  // Starts at -1 so a first button at x 0 still passes; each later button must lie to the right of
  // the one before.
  int previousX = -1;
  for (const auto& [name, text] : buttons) {
    auto* button = dialog.findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->text(), text);
    EXPECT_GT(button->x(), previousX) << name << " left to right";
    EXPECT_GT(button->y(), dialog.LabelQuestion->y());
    previousX = button->x();
  }
  EXPECT_TRUE(dialog.ButtonNo->isDefault());
  const QFontMetrics metrics(dialog.font());
  // The size scales with the font: with an average character width of 7 and a line height of 16,
  // width is 278 * 7 / 4 = 486 after integer division and height is 86 * 16 / 8 = 172.
  EXPECT_EQ(dialog.width(), 278 * metrics.averageCharWidth() / 4);
  EXPECT_EQ(dialog.height(), 86 * metrics.height() / 8);
  kt::testing::SaveScreenshot(dialog, "bngt32_overwrite_dialog");
}

TEST_F(Bngt32QtPresenter, OverwriteAnswersThroughTheDialog) {
  struct Case {
    const char* button;
    int32_t expected;
    const char* content;
  } cases[] = {
      {"ButtonYes", 0, "new"},
      {"ButtonYesToAll", 0, "new"},
      {"ButtonNo", UGT_FILE_SKIPPED, "old"},
      {"ButtonCancel", GT_ABORTED, "old"},
  };
  // Any message box is answered Ok at once, so none waits for a user during these cases.
  kt::MessageBoxHook().Set([](const kt::MessageBoxRequest&) { return QMessageBox::Ok; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    std::string question;
    // Records the question, clicks the case's button and returns the result that the click set as
    // the dialog's answer.
    bngt32qt::OverwriteDialogHook().Set([&](bngt32qt::TOverwriteDialog& dialog) {
      question = dialog.LabelQuestion->text().toStdString();
      dialog.findChild<QPushButton*>(c.button)->click();
      return dialog.result();
    });
    EXPECT_EQ(ExtractOverExisting(), c.expected);
    EXPECT_EQ(ReadFile(Path("out/a.txt")), c.content);
    EXPECT_EQ(question, Path("out/a.txt") + " exists, do you want to overwrite it?");
  }
}

TEST_F(Bngt32QtPresenter, RenameWritesUnderTheChosenName) {
  bngt32qt::OverwriteDialogHook().Set([](bngt32qt::TOverwriteDialog& dialog) {
    dialog.ButtonRename->click();
    return dialog.result();
  });
  std::string original, title;
  // The test never creates renamed/, so reading "new" there shows the extraction wrote under the
  // chosen path while out/a.txt kept "old".
  const std::string chosen = Path("renamed/b.txt");
  bngt32qt::RenameDialogHook().Set([&](QFileDialog& dialog) {
    original = dialog.findChild<QLineEdit*>("EditOriginal")->text().toStdString();
    title = dialog.windowTitle().toStdString();
    return QString::fromStdString(chosen);
  });
  EXPECT_EQ(ExtractOverExisting(), 0);
  EXPECT_EQ(original, Path("out/a.txt"));
  EXPECT_EQ(title, "Brennet-GT Rename Request");
  EXPECT_EQ(ReadFile(Path("out/a.txt")), "old");
  EXPECT_EQ(ReadFile(chosen), "new");
}

TEST_F(Bngt32QtPresenter, ErrorsAreMessageBoxes) {
  std::vector<kt::MessageBoxRequest> shown;
  kt::MessageBoxHook().Set([&](const kt::MessageBoxRequest& r) {
    shown.push_back(r);
    return QMessageBox::Ok;
  });
  // Built without bAllQuiet, so the error reaches the presenter and through it the message-box
  // hook, which must see exactly one box.
  GTCMDSTRUCT s{};
  s.ulgtStructSize = GTCMDSTRUCT_SIZE;
  s.lFunction = GT_FUNCTION_GZIP;
  const std::string missing = Path("missing.xml"), target = Path("missing.xml.gz");
  s.lpszItemList = missing.c_str();
  s.lpszGTFile = target.c_str();
  EXPECT_EQ(gt(&s), GT_NO_MATCH);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Brennet-GT Error");
  EXPECT_EQ(shown[0].text, "ItemList does not match any file names");
  EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
  EXPECT_EQ(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

}  // namespace
}  // namespace bngt32test
