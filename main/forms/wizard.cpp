/*
 * Builds the wizard dialog and moves it through its steps. The constructor lays out the image,
 * page and button panels, ties each button to an action, and records the buttons' distances from
 * the right edge for FormResize. ShowModal starts at step 0; Next and Previous call the current
 * step's FormHide before the neighbour's FormShow, while Cancel only ends the dialog.
 */
#include "forms/wizard.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/base/veskerrors.h"
#include "core/base/veskmessage.h"
#include "forms/actionbutton.h"
#include "forms/errordisplay.h"
#include "forms/modaldialog.h"

namespace {
constexpr int ButtonWidth = 88;
constexpr int ButtonHeight = 26;
}  // namespace

TWizardStep::TWizardStep(TWizard* wizard) : QWidget(wizard), Wizard(wizard) {
  // Qt::Widget keeps the step embedded rather than a window of its own; it stays hidden until the
  // wizard shows it.
  setWindowFlags(Qt::Widget);
  hide();
}

TWizard::TWizard(QWidget* owner) : QDialog(owner) {
  setObjectName("Wizard");
  setWindowTitle("[Caption will change on execution]");

  ActionPrevious = new QAction("< &Previous", this);
  ActionPrevious->setObjectName("ActionPrevious");
  ActionPrevious->setEnabled(false);
  ActionNext = new QAction("&Next >", this);
  ActionNext->setObjectName("ActionNext");
  ActionCancel = new QAction("&Cancel", this);
  ActionCancel->setObjectName("ActionCancel");
  connect(ActionPrevious, &QAction::triggered, this,
          [this] { Guarded([this] { ActionPreviousExecute(); }); });
  connect(ActionNext, &QAction::triggered, this,
          [this] { Guarded([this] { ActionNextExecute(); }); });
  connect(ActionCancel, &QAction::triggered, this, [this] { ActionCancelExecute(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* top = new QHBoxLayout;
  top->setSpacing(0);
  PanelImage = new QFrame(this);
  PanelImage->setObjectName("PanelImage");
  PanelImage->setFixedWidth(169);
  auto* imageLayout = new QVBoxLayout(PanelImage);
  imageLayout->setContentsMargins(0, 0, 0, 0);
  Image = new QLabel(PanelImage);
  Image->setObjectName("Image");
  Image->setScaledContents(true);
  imageLayout->addWidget(Image);
  top->addWidget(PanelImage);
  PageArea = new QWidget(this);
  PageArea->setObjectName("PageArea");
  auto* pageLayout = new QVBoxLayout(PageArea);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  top->addWidget(PageArea, 1);
  layout->addLayout(top, 1);

  PanelButtons = new QFrame(this);
  PanelButtons->setObjectName("PanelButtons");
  PanelButtons->setFixedHeight(48);
  Bevel1 = new QFrame(PanelButtons);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  layout->addWidget(PanelButtons);

  ButtonPrevious = new QPushButton(PanelButtons);
  ButtonPrevious->setObjectName("ButtonPrevious");
  ButtonNext = new QPushButton(PanelButtons);
  ButtonNext->setObjectName("ButtonNext");
  ButtonCancel = new QPushButton(PanelButtons);
  ButtonCancel->setObjectName("ButtonCancel");
  BindButton(ButtonPrevious, ActionPrevious);
  BindButton(ButtonNext, ActionNext);
  BindButton(ButtonCancel, ActionCancel);
  ButtonPrevious->setAutoDefault(false);
  ButtonCancel->setAutoDefault(false);
  ButtonNext->setDefault(true);  // Enter presses Next; Escape rejects (Cancel)

  // The positions at the default width; the offsets are measured
  // from them, so the buttons keep their distances from the right edge.
  constexpr int designWidth = 630;
  // Centres the 26-pixel buttons in the 48-pixel panel, one pixel lower: (48 - 26) / 2 + 1 = 12.
  const int buttonTop = (48 - ButtonHeight) / 2 + 1;
  // At width 630 Cancel sits at 630 - 88 - 12 = 530, Next at 530 - 88 - 12 = 430, Previous right
  // against Next at 430 - 88 = 342.
  ButtonCancel->setGeometry(designWidth - ButtonWidth - 12, buttonTop, ButtonWidth, ButtonHeight);
  ButtonNext->setGeometry(ButtonCancel->x() - ButtonWidth - 12, buttonTop, ButtonWidth,
                          ButtonHeight);
  ButtonPrevious->setGeometry(ButtonNext->x() - ButtonWidth, buttonTop, ButtonWidth, ButtonHeight);
  // That gives OffsetCancel 100, OffsetNext 100 and OffsetPrevious 88.
  OffsetCancel = designWidth - ButtonCancel->x();
  OffsetNext = ButtonCancel->x() - ButtonNext->x();
  OffsetPrevious = ButtonNext->x() - ButtonPrevious->x();

  NextCaption = ActionNext->text();
  FinishCaption = QString::fromStdString(LoadMessage(msg::WizardFinish));
  resize(designWidth, 390);
  RunWhenIdle(this, [this] { ActionListUpdate(); });
}

void TWizard::AddPage(TWizardStep* form) {
  // The step fills the page area through its layout; Pages keeps only the pointer.
  form->setParent(PageArea);
  form->hide();
  PageArea->layout()->addWidget(form);
  Pages.push_back({form});
}

QString TWizard::CaptionText() const {
  // FCurrentPage counts from 0: the second of three pages titled "Search" reads "Search (2/3)".
  return Title + " (" + QString::number(FCurrentPage + 1) + "/" + QString::number(Pages.size()) +
         ")";
}

void TWizard::UpdateCaption() {
  setWindowTitle(CaptionText());
}

void TWizard::ShowStep(int index) {
  // The index is not checked, so it must name an existing page; FormShow runs once the step is
  // visible.
  TWizardStep* step = Pages[static_cast<size_t>(index)].Form;
  step->show();
  step->FormShow();
}

int TWizard::ShowModal() {
  FCurrentPage = 0;
  GoingBack = false;
  // With a single page, Next already ends the dialog, so it carries the finish caption from the
  // start.
  ActionNext->setText(Pages.size() == 1 ? FinishCaption : NextCaption);
  UpdateCaption();
  if (!Pages.empty()) ShowStep(0);
  ActionListUpdate();
  return ExecModal(*this);
}

void TWizard::EnableNext(bool enabled) {
  ActionNext->setEnabled(enabled);
}

void TWizard::DoNext() {
  // Runs the same handler as the button, and does nothing while Next is disabled.
  if (ActionNext->isEnabled()) ActionNext->trigger();
}

void TWizard::ActionNextExecute() {
  GoingBack = false;
  TWizardStep* step = Pages[static_cast<size_t>(FCurrentPage)].Form;
  // The step's hide handler runs before anything else changes (the request
  // page sends its request here).
  step->FormHide();
  step->hide();
  ++FCurrentPage;
  // Leaving the last step: after its FormHide the dialog closes with Accepted and no step is
  // shown, FCurrentPage now equalling Pages.size().
  if (FCurrentPage == static_cast<int>(Pages.size())) {
    done(QDialog::Accepted);
    return;
  }
  ShowStep(FCurrentPage);
  if (FCurrentPage == static_cast<int>(Pages.size()) - 1) ActionNext->setText(FinishCaption);
  UpdateCaption();
  ActionListUpdate();
}

void TWizard::ActionPreviousExecute() {
  // ActionListUpdate disables Previous on step 0, so getting here breaks that rule and raises
  // EAssertionFailed.
  if (FCurrentPage <= 0) throw EAssertionFailed("FCurrentPage>0");
  // GoingBack stays true until the next Next or ShowModal, so both this step's FormHide and the
  // earlier step's FormShow run with it set.
  GoingBack = true;
  TWizardStep* step = Pages[static_cast<size_t>(FCurrentPage)].Form;
  step->FormHide();
  step->hide();
  --FCurrentPage;
  ShowStep(FCurrentPage);
  ActionNext->setText(NextCaption);
  UpdateCaption();
  ActionListUpdate();
}

// The steps are not hidden one by one: no step's hide handler runs, so a
// cancelled wizard sends nothing.
void TWizard::ActionCancelExecute() {
  done(QDialog::Rejected);
}

void TWizard::ActionListUpdate() {
  ActionPrevious->setEnabled(FCurrentPage != 0);
}

void TWizard::FormResize() {
  const int width = PanelButtons->width();
  Bevel1->setGeometry(0, 0, width, 2);
  // Each button is placed from the panel's current width less its offset: at 800, Cancel moves to
  // 700, Next to 600, Previous to 512.
  ButtonCancel->move(width - OffsetCancel, ButtonCancel->y());
  ButtonNext->move(ButtonCancel->x() - OffsetNext, ButtonNext->y());
  ButtonPrevious->move(ButtonNext->x() - OffsetPrevious, ButtonPrevious->y());
}

void TWizard::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Activating the layout first gives PanelButtons its new width before FormResize reads it.
  layout()->activate();
  FormResize();
}

void TWizard::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormResize();
}
