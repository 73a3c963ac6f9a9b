/*
 * Builds and runs a wizard step that shows one page of a paged individual search. The step has a
 * tool bar with previous and next buttons and a page label, a list of the rows found, and a
 * read-only detail pane. Showing the step forward runs the search. Paging changes
 * Individuals.CurrentPage and runs the same search again, which empties the list and the chosen
 * row before refilling them. A derived step supplies Search and ItemTexts, and may supply
 * Searched. The page writes the selected row into the wizard's Chosen member through a reference,
 * and enables the wizard's Next only while a row is selected.
 */
#include "forms/wizardindividualpage.h"

#include <QAction>
#include <QLabel>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

#include "core/base/veskmessage.h"
#include "core/configuration/veskglobals.h"
#include "core/searches/worldsearch.h"
#include "core/transport/connectedwebclient.h"
#include "core/transport/webclientfactory.h"
#include "forms/actionbutton.h"
#include "forms/artwork.h"
#include "forms/errordisplay.h"
#include "forms/form_webprogress.h"
#include "forms/resultlist.h"

// The layout options are copied from TLayout, but `individuals` and `chosen` are held by
// reference, so both must outlive the page.
TWizardIndividualPage::TWizardIndividualPage(TWizard* wizard, TXMLPagedWebRecordset& individuals,
                                             const TXMLRecord*& chosen, const TLayout& layout)
    : TWizardStep(wizard),
      Individuals(individuals),
      Chosen(chosen),
      ShowsProgress(layout.ShowsProgress),
      ForgetsOnDeselect(layout.ForgetsOnDeselect) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  // A CaptionHeight of 0 leaves PanelCaption null, so a Searched override that writes the caption
  // needs a nonzero height.
  if (layout.CaptionHeight) {
    PanelCaption = new QLabel(this);
    PanelCaption->setObjectName("PanelCaption");
    PanelCaption->setFixedHeight(layout.CaptionHeight);
    PanelCaption->setAlignment(Qt::AlignCenter);
    PanelCaption->setWordWrap(true);
    PanelCaption->setFrameShape(QFrame::StyledPanel);
    box->addWidget(PanelCaption);
  }

  ActionPrevious = new QAction(artwork::ToolIcon(artwork::TTool::Previous), "< Pre&vious", this);
  ActionPrevious->setObjectName("ActionPrevious");
  ActionNext = new QAction(artwork::ToolIcon(artwork::TTool::Next), "Ne&xt >", this);
  ActionNext->setObjectName("ActionNext");
  ActionSearch = new QAction("Search", this);
  ActionSearch->setObjectName("ActionSearch");
  connect(ActionPrevious, &QAction::triggered, this,
          [this] { Guarded([this] { ActionPreviousExecute(); }); });
  connect(ActionNext, &QAction::triggered, this,
          [this] { Guarded([this] { ActionNextExecute(); }); });
  connect(ActionSearch, &QAction::triggered, this,
          [this] { Guarded([this] { ActionSearchExecute(); }); });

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
  box->addWidget(ToolBar);

  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setObjectName("Splitter");
  Splitter->setOpaqueResize(true);
  Splitter->setChildrenCollapsible(false);
  List = new TResultList(Splitter, layout.ListName, layout.Columns);
  RichEditDetail = new QTextEdit(Splitter);
  RichEditDetail->setObjectName("RichEditDetail");
  RichEditDetail->setReadOnly(true);
  RichEditDetail->setStyleSheet(
      "QTextEdit { background: palette(tooltip-base); color: palette(tooltip-text); }");
  Splitter->addWidget(List);
  Splitter->addWidget(RichEditDetail);
  // Only the list grows when the splitter is resized; the detail pane keeps its width.
  Splitter->setStretchFactor(0, 1);
  Splitter->setStretchFactor(1, 0);
  // The list starts as wide as its columns added together. For the world search that is
  // 118+148+80+80 = 426, beside a 241-pixel detail pane.
  int listWidth = 0;
  for (const auto& column : layout.Columns) listWidth += column.second;
  Splitter->setSizes({listWidth, layout.DetailWidth});
  box->addWidget(Splitter, 1);

  connect(List, &QTreeWidget::itemSelectionChanged, this, [this] {
    Guarded([this] {
      const auto items = List->selectedItems();
      // A selection change that leaves nothing selected passes null and false, which only
      // refreshes the actions.
      ListSelectItem(items.isEmpty() ? nullptr : items.front(), !items.isEmpty());
    });
  });
  connect(List, &QTreeWidget::itemDoubleClicked, this,
          [this] { Guarded([this] { ListDblClick(); }); });
  // The action states are set through RunWhenIdle rather than by a direct call here.
  RunWhenIdle(this, [this] { ActionListUpdate(); });
}

void TWizardIndividualPage::FormShow() {
  // Coming back from a later step keeps the current page and list, so the earlier choice is not
  // searched away.
  if (!Wizard->GoingBack) ActionSearch->trigger();
}

void TWizardIndividualPage::ActionSearchExecute() {
  auto client = Globals().WebClientFactory->CreateWebClient();
  // The items refer to the rows the search replaces: they go first.
  RichEditDetail->clear();
  List->clear();
  // Chosen points into the same rows, so it is cleared too; Next stays off until a row of the new
  // page is selected.
  Chosen = nullptr;
  // A record set that has never been searched is at page 0, so it asks for page 1.
  if (Individuals.CurrentPage == 0) Individuals.CurrentPage = 1;
  std::unique_ptr<TFormWebProgress> progress;
  // The transfer window lives only while Search runs. Reset closes it before the rows are added,
  // and the unique_ptr also frees it if Search throws.
  if (ShowsProgress) progress = std::make_unique<TFormWebProgress>(this, *client);
  Search(*client);
  progress.reset();
  for (size_t i = 0; i < Individuals.Count(); ++i)
    List->AddRow(Individuals.Record(i), ItemTexts(Individuals.Record(i)));
  Searched();
  // The label shows the page and page count that the search left in Individuals.
  LabelPages->setText(QString::fromStdString(FormatMessage(
      3591, static_cast<int>(Individuals.CurrentPage), static_cast<int>(Individuals.PageCount))));
  ActionListUpdate();
}

void TWizardIndividualPage::ActionNextExecute() {
  // The page number changes before the search. ActionListUpdate keeps this button enabled only
  // below PageCount.
  ++Individuals.CurrentPage;
  ActionSearchExecute();
}

void TWizardIndividualPage::ActionPreviousExecute() {
  // This button is enabled only above page 1, so the page cannot drop below 1 from here.
  --Individuals.CurrentPage;
  ActionSearchExecute();
}

void TWizardIndividualPage::ActionListUpdate() {
  // On page 1 of 3, Previous is off and Next is on; on page 3 of 3, Next is off. With 0 of 0, both
  // are off.
  ActionPrevious->setEnabled(Individuals.CurrentPage > 1u);
  ActionNext->setEnabled(Individuals.CurrentPage < Individuals.PageCount);
  const TXMLRecord* selected = List->SelectedRow();
  // A selected row becomes the choice. With nothing selected, the choice is kept unless
  // ForgetsOnDeselect is set.
  if (selected)
    Chosen = selected;
  else if (ForgetsOnDeselect)
    Chosen = nullptr;
  // Next follows the list's selection, not Chosen, so a kept choice alone does not enable it.
  Wizard->EnableNext(selected != nullptr);
}

void TWizardIndividualPage::ListSelectItem(QTreeWidgetItem* item, bool selected) {
  if (!selected) {
    ActionListUpdate();
    return;
  }
  const TXMLRecord* row = List->Row(item);
  // The detail pane shows the newly selected row before Chosen and the actions are updated.
  RichEditDetail->setPlainText(QString::fromStdString(IndividualDetails(*row)));
  Chosen = row;
  ActionListUpdate();
}

// A double click picks the selected row and moves on at once: Next is enabled first, then the
// wizard is asked to advance.
void TWizardIndividualPage::ListDblClick() {
  const TXMLRecord* row = List->SelectedRow();
  if (!row) return;
  Chosen = row;
  Wizard->EnableNext(true);
  Wizard->DoNext();
}
