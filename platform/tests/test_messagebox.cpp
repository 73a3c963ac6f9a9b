/*
 * Checks that ShowMessageBox and ShowFileDialog hand their request to a hook when one is set, and
 * run the real dialog otherwise. A hook answers synchronously, so a click that asks a question
 * finishes before click() returns, and its result can be asserted at once. The fixture resets both
 * hooks after every test, so an answer installed in one test never reaches the next.
 */
#include "kintrail/platform_qt/messagebox.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "kintrail/testing/screenshot.h"

namespace {

// A tiny window whose button asks a question, as program windows do.
class AskingWindow : public QWidget {
public:
  // The widgets are parented to the window, which deletes them with itself.
  AskingWindow() {
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel("no answer yet", this);
    button_ = new QPushButton("Ask", this);
    button_->setObjectName("ButtonAsk");
    layout->addWidget(label_);
    layout->addWidget(button_);
    // The click handler calls ShowMessageBox directly and writes the answer into the label, so a
    // test can see what the box returned.
    QObject::connect(button_, &QPushButton::clicked, this, [this] {
      const auto answer = kt::ShowMessageBox({this, QMessageBox::Question, "Kintrail", "Go on?",
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
      label_->setText(answer == QMessageBox::Yes ? "yes" : "no");
    });
  }
  QLabel* label_;
  QPushButton* button_;
};

class MessageBoxTest : public ::testing::Test {
protected:
  void TearDown() override {
    kt::MessageBoxHook().Reset();
    kt::FileDialogHook().Reset();
  }
};

}  // namespace

TEST_F(MessageBoxTest, ModalBoxIsAnsweredByTheHook) {
  AskingWindow window;
  window.show();
  std::vector<QString> asked;
  kt::MessageBoxHook().Set([&](const kt::MessageBoxRequest& request) {
    asked.push_back(request.caption + "|" + request.text);
    EXPECT_EQ(request.defaultButton, QMessageBox::No);
    return QMessageBox::Yes;
  });
  // With the hook set, click() runs the handler and the hook without any event loop, so the
  // assertions below see the result immediately.
  window.findChild<QPushButton*>("ButtonAsk")->click();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Kintrail|Go on?");
  EXPECT_EQ(window.label_->text(), "yes");

  // This only checks that a non-empty image file was written.
  const QString shot = kt::testing::SaveScreenshot(window, "platform_asking_window");
  EXPECT_TRUE(QFileInfo(shot).size() > 0);
}

TEST_F(MessageBoxTest, RealBoxReturnsItsButton) {
  // Without a hook the real box runs; it is closed from inside its event loop.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(QMessageBox::No)->click();
  });
  const auto answer = kt::ShowMessageBox(
      {nullptr, QMessageBox::Question, "Kintrail", "Real?", QMessageBox::Yes | QMessageBox::No});
  EXPECT_EQ(answer, QMessageBox::No);
}

TEST_F(MessageBoxTest, FileDialogHookGivesThePath) {
  kt::FileDialogHook().Set([](const kt::FileDialogRequest& request) {
    // Save requests get a path; any other kind gets an empty string.
    return request.kind == kt::FileDialogRequest::Save ? QString("/tmp/out.ged") : QString();
  });
  EXPECT_EQ(kt::ShowFileDialog({kt::FileDialogRequest::Save}), "/tmp/out.ged");
  EXPECT_TRUE(kt::ShowFileDialog({kt::FileDialogRequest::Open}).isEmpty());
}

// A scoped answer holds for its block and puts back what was installed
// before (nested tests, or a fixture's answer around one case's own).
TEST_F(MessageBoxTest, ScopedHookPutsThePreviousAnswerBack) {
  const kt::MessageBoxRequest request{nullptr, QMessageBox::Question, "Kintrail", "Go on?",
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
  kt::MessageBoxHook().Set([](const kt::MessageBoxRequest&) { return QMessageBox::No; });
  {
    // Scoped installs its answer for this block and, when destroyed, puts back the hook that was
    // set before it.
    kt::Hook<QMessageBox::StandardButton(const kt::MessageBoxRequest&)>::Scoped yes(
        kt::MessageBoxHook(), [](const kt::MessageBoxRequest&) { return QMessageBox::Yes; });
    EXPECT_EQ(kt::ShowMessageBox(request), QMessageBox::Yes);
  }
  EXPECT_EQ(kt::ShowMessageBox(request), QMessageBox::No) << "the fixture's answer is back";
  kt::MessageBoxHook().Reset();
  // After Reset the hook converts to false, meaning no answer is installed.
  EXPECT_FALSE(kt::MessageBoxHook());
}
