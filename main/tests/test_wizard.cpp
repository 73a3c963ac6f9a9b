// The wizard frame: captions, the finish caption, GoingBack as the steps see
// it, Previous's enabled state, Cancel, and the buttons' distances from the
// right edge.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include "core/base/veskerrors.h"
#include "forms/modaldialog.h"
#include "forms/wizard.h"
#include "kintrail/testing/screenshot.h"

namespace {

// A step that writes down what it saw in its show and hide handlers.
class RecordingStep : public TWizardStep {
 public:
  RecordingStep(TWizard* wizard, std::vector<std::string>& log, std::string name)
      : TWizardStep(wizard), Log(log), Name(std::move(name)) {}
  void FormShow() override { Write("show"); }
  void FormHide() override { Write("hide"); }
  void Write(const char* what) {
    Log.push_back(Name + " " + what + (Wizard->GoingBack ? " back" : "") + " " +
                  Wizard->windowTitle().toStdString() + " [" +
                  Wizard->ActionNext->text().toStdString() + "]");
  }
  std::vector<std::string>& Log;
  std::string Name;
};

class VeskWizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Wizard.Title = "Test wizard";
    for (const char* name : {"A", "B", "C"}) Wizard.AddPage(new RecordingStep(&Wizard, Log, name));
  }
  void TearDown() override { ModalDialogHook().Reset(); }

  // Shows the wizard and runs `drive` while it is "modal"; the dialog's result.
  int Run(const std::function<void()>& drive) {
    ModalDialogHook().Set([&](QDialog& dialog) {
      dialog.show();
      drive();
      return dialog.result();
    });
    return Wizard.ShowModal();
  }

  TWizard Wizard{nullptr};
  std::vector<std::string> Log;
};

TEST_F(VeskWizardTest, CaptionsFinishCaptionAndGoingBack) {
  const int result = Run([&] {
    EXPECT_FALSE(Wizard.ActionPrevious->isEnabled());
    EXPECT_THROW(Wizard.ActionPreviousExecute(), EAssertionFailed);
    Wizard.ButtonNext->click();
    Wizard.ActionListUpdate();
    EXPECT_TRUE(Wizard.ButtonPrevious->isEnabled());
    Wizard.ButtonNext->click();
    EXPECT_EQ(Wizard.ButtonNext->text(), "Finish");
    kt::testing::SaveScreenshot(Wizard, "main_wizard_last_step");
    Wizard.ButtonPrevious->click();
    EXPECT_EQ(Wizard.ButtonNext->text(), "&Next >");  // Alt+N
    Wizard.ButtonPrevious->click();
    Wizard.ActionListUpdate();
    EXPECT_FALSE(Wizard.ButtonPrevious->isEnabled()) << "also after going back to step 1";
    Wizard.ButtonNext->click();
    Wizard.ButtonNext->click();
    EXPECT_TRUE(Wizard.isVisible());
    Wizard.ButtonNext->click();  // Finish
  });
  EXPECT_EQ(result, QDialog::Accepted);
  const std::vector<std::string> expected = {
      "A show Test wizard (1/3) [&Next >]",      "A hide Test wizard (1/3) [&Next >]",
      "B show Test wizard (1/3) [&Next >]",  // the caption changes after the show
      "B hide Test wizard (2/3) [&Next >]",      "C show Test wizard (2/3) [&Next >]",
      "C hide back Test wizard (3/3) [Finish]", "B show back Test wizard (3/3) [Finish]",
      "B hide back Test wizard (2/3) [&Next >]", "A show back Test wizard (2/3) [&Next >]",
      "A hide Test wizard (1/3) [&Next >]",      "B show Test wizard (1/3) [&Next >]",
      "B hide Test wizard (2/3) [&Next >]",      "C show Test wizard (2/3) [&Next >]",
      "C hide Test wizard (3/3) [Finish]",  // the last step is hidden before the dialog closes
  };
  EXPECT_EQ(Log, expected);
  EXPECT_FALSE(Wizard.isVisible());
}

TEST_F(VeskWizardTest, CancelAndEscapeHideNoStep) {
  EXPECT_EQ(Run([&] {
              Wizard.ButtonNext->click();
              Wizard.ButtonNext->click();
              Log.clear();
              Wizard.ButtonCancel->click();
            }),
            QDialog::Rejected);
  EXPECT_TRUE(Log.empty()) << Log.front();

  // A second run starts again at step 1 with "Next >".
  EXPECT_EQ(Run([&] {
              EXPECT_EQ(Wizard.windowTitle(), "Test wizard (1/3)");
              EXPECT_EQ(Wizard.ButtonNext->text(), "&Next >");  // Alt+N
              Log.clear();
              Wizard.reject();  // Escape or the close button
            }),
            QDialog::Rejected);
  EXPECT_TRUE(Log.empty());
}

TEST_F(VeskWizardTest, NextFollowsTheStepsAndButtonsKeepTheirDistances) {
  Run([&] {
    Wizard.EnableNext(false);
    EXPECT_FALSE(Wizard.ButtonNext->isEnabled());
    Wizard.DoNext();
    EXPECT_EQ(Wizard.FCurrentPage, 0) << "DoNext does nothing while Next is disabled";
    Wizard.EnableNext(true);
    Wizard.DoNext();
    EXPECT_EQ(Wizard.FCurrentPage, 1);

    const int right = Wizard.width();
    const int cancel = right - Wizard.ButtonCancel->x();
    const int next = Wizard.ButtonCancel->x() - Wizard.ButtonNext->x();
    const int previous = Wizard.ButtonNext->x() - Wizard.ButtonPrevious->x();
    EXPECT_GT(next, Wizard.ButtonNext->width()) << "Cancel stands apart";
    EXPECT_EQ(previous, Wizard.ButtonPrevious->width());
    for (int width : {800, 500, 630}) {
      Wizard.resize(width, 390);
      QApplication::processEvents();
      EXPECT_EQ(Wizard.width() - Wizard.ButtonCancel->x(), cancel) << width;
      EXPECT_EQ(Wizard.ButtonCancel->x() - Wizard.ButtonNext->x(), next) << width;
      EXPECT_EQ(Wizard.ButtonNext->x() - Wizard.ButtonPrevious->x(), previous) << width;
      EXPECT_LE(Wizard.ButtonCancel->geometry().right(), width);
    }
    // The captions fit their buttons.
    for (QPushButton* button : {Wizard.ButtonPrevious, Wizard.ButtonNext, Wizard.ButtonCancel})
      EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
    Wizard.ActionNext->setText(Wizard.FinishCaption);
    EXPECT_LE(Wizard.ButtonNext->sizeHint().width(), Wizard.ButtonNext->width());
    Wizard.reject();
  });
}

}  // namespace
