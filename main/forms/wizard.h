#pragma once
// The modal dialog that walks the user through a short sequence of steps:
// one embedded step form shown at a time, numbered in the caption, with
// Previous, Next and Cancel; Next on the last step carries the finish caption
// and closes the dialog with the OK result.
#include <QDialog>
#include <QString>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;
class TWizard;

// A step of a wizard: a borderless form that fills the page area. The wizard
// calls FormShow when the step comes into view and FormHide when it leaves it
// for another step or because Next finished the wizard (never on Cancel).
class TWizardStep : public QWidget {
  Q_OBJECT
 public:
  explicit TWizardStep(TWizard* wizard);
  TWizard* Wizard;  // not owned

  virtual void FormShow() {}
  virtual void FormHide() {}
};

class TWizard : public QDialog {
  Q_OBJECT
 public:
  struct TWizardPage {
    TWizardStep* Form;  // owned by the wizard as a child
  };

  explicit TWizard(QWidget* owner);

  std::vector<TWizardPage> Pages;
  int FCurrentPage = 0;
  QString Title;
  QString FinishCaption;
  QString NextCaption;
  bool GoingBack = false;

  QFrame* PanelButtons;
  QFrame* Bevel1;
  QPushButton* ButtonPrevious;
  QPushButton* ButtonNext;
  QPushButton* ButtonCancel;
  QFrame* PanelImage;
  QLabel* Image;
  QWidget* PageArea;
  QAction* ActionPrevious;
  QAction* ActionNext;
  QAction* ActionCancel;

  void AddPage(TWizardStep* form);
  // Shows step 0 and runs the dialog; QDialog::Accepted after Next on the
  // last step, QDialog::Rejected after Cancel or closing the window.
  int ShowModal();
  void EnableNext(bool enabled);
  // Next, as if pressed, when it is enabled (a step's double-click).
  void DoNext();

  void ActionNextExecute();
  void ActionPreviousExecute();  // EAssertionFailed "FCurrentPage>0" on the first step
  void ActionCancelExecute();
  void ActionListUpdate();
  void FormResize();
  // "Title (n/N)"
  QString CaptionText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowStep(int index);
  void UpdateCaption();
  int OffsetCancel, OffsetNext, OffsetPrevious;
};
