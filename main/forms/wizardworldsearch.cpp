/*
 * Implements the three steps of the world search wizard. The genealogist step lists the wizard's
 * Genealogists rows and records the selected one in FWorldSearch.FGenealogistRecord. The
 * individual step, a TWizardIndividualPage over FWorldSearch.FIndividuals, searches that
 * genealogist's data and stores the chosen row in FIndividualRecord. The request step reads both
 * rows. The wizard's constructor adds the pages in that order and gives the finish button the send
 * caption.
 */
#include "forms/wizardworldsearch.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "core/base/veskmessage.h"
#include "core/searches/worldsearch.h"
#include "forms/errordisplay.h"
#include "forms/resultlist.h"
#include "forms/wizardsearchrequest.h"

TWizardWorldSearchGenealogist::TWizardWorldSearchGenealogist(TWizardWorldSearch* wizard)
    : TWizardStep(wizard), Owner(*wizard) {
  setObjectName("WizardWorldSearchGenealogist");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  PanelCaption = new QLabel(this);
  PanelCaption->setObjectName("PanelCaption");
  PanelCaption->setFixedHeight(70);
  PanelCaption->setAlignment(Qt::AlignCenter);
  PanelCaption->setWordWrap(true);
  // The caption font is 1.2 times the label's default size.
  QFont big = PanelCaption->font();
  big.setPointSizeF(big.pointSizeF() * 1.2);
  PanelCaption->setFont(big);
  layout->addWidget(PanelCaption);
  LabelNbGenealogists = new QLabel(this);
  LabelNbGenealogists->setObjectName("LabelNbGenealogists");
  LabelNbGenealogists->setFixedHeight(30);
  LabelNbGenealogists->setAlignment(Qt::AlignCenter);
  layout->addWidget(LabelNbGenealogists);
  ListViewGenealogists = new TResultList(this, "ListViewGenealogists",
                                         {{"Last name", 148},
                                          {"Min year", 98},
                                          {"Max year", 98},
                                          {"Count", 98},
                                          {"Genealogist", 98},
                                          {"Genealogist city", 148}});
  layout->addWidget(ListViewGenealogists, 1);
  connect(ListViewGenealogists, &QTreeWidget::itemSelectionChanged, this, [this] {
    // The selected row pointer converts to bool, so this passes true only while a row is selected.
    Guarded([this] { ListViewGenealogistsSelectItem(ListViewGenealogists->SelectedRow()); });
  });
  connect(ListViewGenealogists, &QTreeWidget::itemDoubleClicked, this,
          [this] { Guarded([this] { ListViewGenealogistsDblClick(); }); });
}

void TWizardWorldSearchGenealogist::FormShow() {
  // Returning from the next step keeps the list and its selection; Next follows whether a row is
  // still selected.
  if (Wizard->GoingBack) {
    Wizard->EnableNext(ListViewGenealogists->SelectedRow() != nullptr);
    return;
  }
  const int n = static_cast<int>(Owner.Genealogists.size());
  // The list is rebuilt with nothing selected, so Next starts off.
  Wizard->EnableNext(false);
  PanelCaption->setText(
      QString::fromStdString(FormatMessage(msg::PeopleOfTheArea, Owner.FWorldSearch.FLastName.c_str())));
  // One message is used for 0 or 1 genealogists and another for 2 or more.
  LabelNbGenealogists->setText(QString::fromStdString(FormatMessage(n < 2 ? 3597 : 3596, n)));
  ListViewGenealogists->clear();
  for (const TXMLRecord* row : Owner.Genealogists)
    ListViewGenealogists->AddRow(
        *row, {row->Field("lastname"), ShownYear(row->Field("minyear"), "0", 3600),
               ShownYear(row->Field("maxyear"), "9999", 3601), row->Field("lastnamecount"),
               row->Field("login"), row->Field("town")});
}

void TWizardWorldSearchGenealogist::ListViewGenealogistsSelectItem(bool selected) {
  // A deselection keeps the last recorded genealogist but turns Next off.
  if (selected) Owner.FWorldSearch.FGenealogistRecord = ListViewGenealogists->SelectedRow();
  Wizard->EnableNext(selected);
}

void TWizardWorldSearchGenealogist::ListViewGenealogistsDblClick() {
  const TXMLRecord* row = ListViewGenealogists->SelectedRow();
  // Without a selected row, the double click only disables Next.
  Wizard->EnableNext(row != nullptr);
  if (row) Wizard->DoNext();
}

// The layout is four columns, a 241-pixel detail pane, a 50-pixel caption, no transfer window, and
// a chosen individual kept on deselection.
TWizardWorldSearchIndividual::TWizardWorldSearchIndividual(TWizardWorldSearch* wizard)
    : TWizardIndividualPage(
          wizard, wizard->FWorldSearch.FIndividuals, wizard->FIndividualRecord,
          {"ListViewIndividuals",
           {{"Last name", 118}, {"First name", 148}, {"Birth year", 80}, {"Death year", 80}},
           241,
           50,
           false,
           false}),
      FWorldSearch(wizard->FWorldSearch) {
  setObjectName("WizardWorldSearchIndividual");
}

void TWizardWorldSearchIndividual::Search(TWebClient& client) {
  // Another genealogist than the last search's starts at page 1 (core).
  FWorldSearch.SearchIndividuals(client);
}

std::vector<std::string> TWizardWorldSearchIndividual::ItemTexts(const TXMLRecord& row) const {
  return {row.Field("lastname"), row.Field("firstname"), row.Field("birthyear"),
          row.Field("deathyear")};
}

// This reads FGenealogistRecord, which the genealogist step set when a row was selected there,
// before Next could be used.
void TWizardWorldSearchIndividual::Searched() {
  PanelCaption->setText(QString::fromStdString(
      FormatMessage(msg::NameInTheData, FWorldSearch.IndividualLastName().c_str(),
                    FWorldSearch.FGenealogistRecord->Field("login").c_str())));
}

TWizardWorldSearch::TWizardWorldSearch(QWidget* owner, TWorldSearch& search)
    : TWizard(owner), FWorldSearch(search) {
  setObjectName("WizardWorldSearch");
  Title = QString::fromStdString(LoadMessage(msg::WorldWizardTitle));
  PanelImage->hide();
  resize(630, 390);
  // The last step's finish button carries the send caption, since leaving the request page forward
  // sends the request.
  FinishCaption = QString::fromStdString(LoadMessage(msg::WizardSend));
  PageGenealogist = new TWizardWorldSearchGenealogist(this);
  AddPage(PageGenealogist);
  PageIndividual = new TWizardWorldSearchIndividual(this);
  AddPage(PageIndividual);
  // The request page reads the wizard's FIndividualRecord and the search's FGenealogistRecord, the
  // two rows chosen on the earlier steps.
  PageRequest = new TWizardSearchRequest(this, FIndividualRecord, FWorldSearch.FGenealogistRecord);
  AddPage(PageRequest);
}
