/*
 * Advanced search page: a criteria panel, a paging tool bar, a list of matched places and a View
 * button. Search copies the edits into the owned TAdvancedSearch and restarts at page 1; Previous
 * and Next only move the page. All three go through RunSearch, which fetches the page with a new
 * web client under a progress dialog and refills the list. ActionListUpdate derives the enabled
 * states after each search, on selection changes and every 50 ms while visible.
 */
#include "forms/form_advancedsearch.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/veskerrors.h"
#include "core/base/veskmessage.h"
#include "core/configuration/veskconfig.h"
#include "core/configuration/veskglobals.h"
#include "core/searches/worldsearch.h"
#include "core/transport/connectedwebclient.h"
#include "core/transport/webclientfactory.h"
#include "forms/actionbutton.h"
#include "forms/artwork.h"
#include "forms/errordisplay.h"
#include "forms/form_webprogress.h"
#include "forms/messageboxes.h"
#include "forms/resultlist.h"
#include "forms/wizardadvancedsearch.h"

// Assigned when the application creates its windows.
TFormAdvancedSearch* FormAdvancedSearch = nullptr;

namespace {

// Empty or non-numeric text gives def; for example, "abc" in the max year reads as 10000.
int EditNumber(const QLineEdit* edit, int def) {
  int value = def;
  return TryParseInt(edit->text().toStdString(), value) ? value : def;
}

// A label whose underlined letter (Alt and the letter) goes to `buddy`.
QLabel* Caption(QWidget* parent, const char* name, const char* text, QWidget* buddy) {
  // In the text, & marks the underlined letter, and the buddy receives the focus.
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setBuddy(buddy);
  return label;
}

QLineEdit* Edit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

}  // namespace

TFormAdvancedSearch::TFormAdvancedSearch(QWidget* parent)
    : QWidget(parent), FAdvancedSearch(std::make_unique<TAdvancedSearch>()) {
  setObjectName("FormAdvancedSearch");
  setWindowTitle("Advanced search");

  ActionSearch = new QAction(artwork::ToolIcon(artwork::TTool::Search), "&Search", this);
  ActionSearch->setObjectName("ActionSearch");
  ActionPrevious = new QAction(artwork::ToolIcon(artwork::TTool::Previous), "< &Previous", this);
  ActionPrevious->setObjectName("ActionPrevious");
  ActionNext = new QAction(artwork::ToolIcon(artwork::TTool::Next), "Nex&t >", this);
  ActionNext->setObjectName("ActionNext");
  ActionView = new QAction(artwork::ToolIcon(artwork::TTool::View), "&View...", this);
  ActionView->setObjectName("ActionView");
  // Each action runs inside Guarded, so an exception reaches the application's error display
  // instead of escaping the signal.
  connect(ActionSearch, &QAction::triggered, this,
          [this] { Guarded([this] { ActionSearchExecute(); }); });
  connect(ActionPrevious, &QAction::triggered, this,
          [this] { Guarded([this] { ActionPreviousExecute(); }); });
  connect(ActionNext, &QAction::triggered, this,
          [this] { Guarded([this] { ActionNextExecute(); }); });
  connect(ActionView, &QAction::triggered, this,
          [this] { Guarded([this] { ActionViewExecute(); }); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(137);
  auto* grid = new QGridLayout(Panel1);
  grid->setContentsMargins(12, 10, 12, 10);
  grid->setHorizontalSpacing(8);
  EditLastName = Edit(Panel1, "EditLastName");
  EditFirstNameContains = Edit(Panel1, "EditFirstNameContains");
  EditMinYear = Edit(Panel1, "EditMinYear");
  EditMaxYear = Edit(Panel1, "EditMaxYear");
  EditNbIndividuals = Edit(Panel1, "EditNbIndividuals");
  EditLocationContains = Edit(Panel1, "EditLocationContains");
  for (QLineEdit* year : {EditMinYear, EditMaxYear, EditNbIndividuals}) year->setMaximumWidth(80);
  // The last name is required: its label is bold and its edit says so.
  QLabel* required = Caption(Panel1, "Label1", "&Last name :", EditLastName);
  QFont bold = required->font();
  bold.setBold(true);
  required->setFont(bold);
  EditLastName->setPlaceholderText("required");
  EditLastName->setToolTip("Required: the last name searched");
  grid->addWidget(required, 0, 0);
  grid->addWidget(EditLastName, 0, 1);
  grid->addWidget(Caption(Panel1, "Label2", "First name &contains :", EditFirstNameContains), 1, 0);
  grid->addWidget(EditFirstNameContains, 1, 1);
  grid->addWidget(Caption(Panel1, "Label6", "Locat&ion contains :", EditLocationContains), 2, 0);
  grid->addWidget(EditLocationContains, 2, 1);
  grid->addWidget(Caption(Panel1, "Label3", "Min &year :", EditMinYear), 0, 2);
  grid->addWidget(EditMinYear, 0, 3);
  grid->addWidget(Caption(Panel1, "Label4", "Ma&x year :", EditMaxYear), 1, 2);
  grid->addWidget(EditMaxYear, 1, 3);
  grid->addWidget(Caption(Panel1, "Label5", "Mini&mal number of\nindividuals :", EditNbIndividuals), 2, 2);
  grid->addWidget(EditNbIndividuals, 2, 3);
  // The button's caption and enabled state come from ActionSearch, so disabling the action during
  // RunSearch greys the button.
  ButtonSearch = new QPushButton(Panel1);
  ButtonSearch->setObjectName("ButtonSearch");
  BindButton(ButtonSearch, ActionSearch);
  ButtonSearch->setMinimumWidth(88);
  grid->addWidget(ButtonSearch, 0, 5);
  CheckBoxVariants = new QCheckBox("Spelling variants", Panel1);
  CheckBoxVariants->setObjectName("CheckBoxVariants");
  CheckBoxVariants->setChecked(Config().SpellingVariants);
  // The setting is written to the configuration on each toggle, not when a search runs.
  connect(CheckBoxVariants, &QCheckBox::toggled, this, [](bool on) { Config().SpellingVariants = on; });
  grid->addWidget(CheckBoxVariants, 1, 5);
  grid->setColumnStretch(1, 1);
  // Column 4 stays empty as a 16-pixel gap before the button column.
  grid->setColumnMinimumWidth(4, 16);
  layout->addWidget(Panel1);
  setTabOrder(EditLastName, EditFirstNameContains);
  setTabOrder(EditFirstNameContains, EditMinYear);
  setTabOrder(EditMinYear, EditMaxYear);
  setTabOrder(EditMaxYear, EditNbIndividuals);
  setTabOrder(EditNbIndividuals, EditLocationContains);
  setTabOrder(EditLocationContains, ButtonSearch);
  // The filter makes Return or Enter in any of the six edits start a search.
  for (QLineEdit* edit : {EditLastName, EditFirstNameContains, EditMinYear, EditMaxYear,
                          EditNbIndividuals, EditLocationContains})
    edit->installEventFilter(this);

  ToolBar = new QToolBar(this);
  ToolBar->setObjectName("ToolBar");
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolBar->setIconSize(QSize(16, 16));
  ToolBar->addAction(ActionPrevious);
  LabelPages = new QLabel("Page 0/0", ToolBar);
  LabelPages->setObjectName("LabelPages");
  LabelPages->setMinimumWidth(90);
  LabelPages->setAlignment(Qt::AlignCenter);
  ToolBar->addWidget(LabelPages);
  ToolBar->addAction(ActionNext);
  layout->addWidget(ToolBar);

  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  // The four columns match the four texts that RunSearch gives AddRow for each row.
  ListViewResults = new TResultList(
      this, "ListViewResults",
      {{"Locations", 0}, {"Min year", 100}, {"Max year", 100}, {"Number of individuals", 150}});
  body->addWidget(ListViewResults, 1);
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedWidth(86);
  auto* side = new QVBoxLayout(Panel2);
  side->setContentsMargins(6, 6, 6, 6);
  Button1 = new QPushButton(Panel2);
  Button1->setObjectName("Button1");
  BindButton(Button1, ActionView);
  side->addWidget(Button1);
  side->addStretch();
  body->addWidget(Panel2);
  layout->addLayout(body, 1);
  // A double-click opens the wizard like View; a selection change refreshes the action states at
  // once instead of waiting for the timer.
  connect(ListViewResults, &QTreeWidget::itemDoubleClicked, this,
          [this] { Guarded([this] { ActionViewExecute(); }); });
  connect(ListViewResults, &QTreeWidget::itemSelectionChanged, this,
          [this] { ActionListUpdate(); });

  // Sets the states immediately, before the first 50 ms tick.
  ActionListUpdate();
  RunWhenIdle(this, [this] { ActionListUpdate(); });
}

TFormAdvancedSearch::~TFormAdvancedSearch() = default;

void TFormAdvancedSearch::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Typing goes to the last name when the page comes up.
  if (!isAncestorOf(QApplication::focusWidget())) EditLastName->setFocus();
}

bool TFormAdvancedSearch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Unlike the world search, the action's enabled state is not looked at.
      Guarded([this] { ActionSearchExecute(); });
      // Returning true consumes the key so the edit does not handle it as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFormAdvancedSearch::ActionSearchExecute() {
  // The test uses isEmpty, so a name made only of spaces is still sent.
  if (EditLastName->text().isEmpty()) {
    // Nothing is sent; the places of an earlier search go with the warning,
    // so that no list stands beside criteria it does not answer.
    ListViewResults->clear();
    EditLastName->setFocus();
    ShowWarningMessage(msg::AdvancedNeedsLastName);
    return;
  }
  TAdvancedSearch& search = *FAdvancedSearch;
  search.FLastName = EditLastName->text().toStdString();
  search.FFirstName = EditFirstNameContains->text().toStdString();
  // Empty or invalid edits give 0, 10000 and 0.
  search.FMinYear = EditNumber(EditMinYear, 0);
  search.FMaxYear = EditNumber(EditMaxYear, 10000);
  search.FNbIndividuals = EditNumber(EditNbIndividuals, 0);
  search.FLocationFilter = EditLocationContains->text().toStdString();
  search.FVariants = CheckBoxVariants->isChecked();
  // New criteria always restart at the first page.
  search.FLocationResults.CurrentPage = 1;
  RunSearch();
}

void TFormAdvancedSearch::ActionNextExecute() {
  // Paging reuses the criteria stored by the last Search, so edits typed since then are not sent.
  // Previous is enabled only above page 1.
  ++FAdvancedSearch->FLocationResults.CurrentPage;
  RunSearch();
}

void TFormAdvancedSearch::ActionPreviousExecute() {
  --FAdvancedSearch->FLocationResults.CurrentPage;
  RunSearch();
}

void TFormAdvancedSearch::RunSearch() {
  // Each run uses a new client, which is released on both the success and failure paths before
  // Search is enabled again.
  auto client = Globals().WebClientFactory->CreateWebClient();
  ActionSearch->setEnabled(false);
  TXMLPagedWebRecordset& places = FAdvancedSearch->FLocationResults;
  // A page number of 0 is treated as page 1.
  if (places.CurrentPage == 0) places.CurrentPage = 1;
  try {
    // The progress dialog lives for the try block, so it is gone before either path below
    // re-enables Search.
    TFormWebProgress progress(this, *client);
    // The items refer to the rows the search replaces: they go first.
    ListViewResults->clear();
    FAdvancedSearch->SearchLocations(*client);
    for (size_t i = 0; i < places.Count(); ++i) {
      const TXMLRecord& row = places.Record(i);
      // Each item keeps its row, which View reads later; the year markers "0" and "9999" are shown
      // as messages 516 and 517.
      ListViewResults->AddRow(
          row, {row.Field("location"), ShownYear(row.Field("minyear"), "0", 516),
                ShownYear(row.Field("maxyear"), "9999", 517), row.Field("nbindividuals")});
    }
    // An empty page is reported, and the cleared list stays empty.
    if (places.Count() == 0) ShowWarningMessage(msg::AdvancedNoResults);
  } catch (...) {
    // On failure the client is released and Search re-enabled, then the exception goes on to
    // Guarded; the page label and action states keep their earlier values.
    client.reset();
    ActionSearch->setEnabled(true);
    throw;
  }
  client.reset();
  ActionSearch->setEnabled(true);
  // The page numbers are passed as int, as the variadic formatter reads them with printf rules.
  LabelPages->setText(QString::fromStdString(FormatMessage(
      515, static_cast<int>(places.CurrentPage), static_cast<int>(places.PageCount))));
  ActionListUpdate();
}

void TFormAdvancedSearch::ActionListUpdate() {
  const TXMLPagedWebRecordset& places = FAdvancedSearch->FLocationResults;
  // For example, page 2 of 3 enables both Previous and Next, page 1 of 1 enables neither, and View
  // follows the selection.
  ActionNext->setEnabled(places.CurrentPage < places.PageCount);
  ActionPrevious->setEnabled(places.CurrentPage > 1u);
  ActionView->setEnabled(ListViewResults->SelectedRow() != nullptr);
}

void TFormAdvancedSearch::ActionViewExecute() {
  const TXMLRecord* row = ListViewResults->SelectedRow();
  // With no row selected, nothing happens.
  if (!row) return;
  FAdvancedSearch->FLocation = row->Field("location");
  // The wizard gets the search object with the chosen location and runs modally until it is
  // closed.
  TWizardAdvancedSearch wizard(this, *FAdvancedSearch);
  wizard.ShowModal();
}
