#include "forms/wizardadvancedsearch.h"

#include <QFrame>
#include <QHeaderView>

#include "core/base/veskmessage.h"
#include "core/searches/advancedsearch.h"
#include "forms/resultlist.h"
#include "forms/wizardsearchrequest.h"

TWizardAdvancedSearchIndividual::TWizardAdvancedSearchIndividual(TWizardAdvancedSearch* wizard)
    : TWizardIndividualPage(wizard, wizard->FAdvancedSearch.FIndividuals, wizard->FIndividualRecord,
                            {"ListViewResults",
                             {{"Last name", 86},
                              {"First name", 172},
                              {"Birth year", 86},
                              {"Death year", 86},
                              {"Source", 86}},
                             227,
                             0,
                             true,
                             true}),
      FAdvancedSearch(wizard->FAdvancedSearch) {
  setObjectName("WizardAdvancedSearchIndividual");
  // Two rows of one name from two genealogists differ first by who shares
  // them: the "Source" column comes first on the screen (the columns' order
  // in the rows stays as designed).
  List->header()->moveSection(4, 0);
}

void TWizardAdvancedSearchIndividual::Search(TWebClient& client) {
  FAdvancedSearch.SearchIndividuals(client);
}

std::vector<std::string> TWizardAdvancedSearchIndividual::ItemTexts(const TXMLRecord& row) const {
  return {row.Field("lastname"), row.Field("firstname"), row.Field("birthyear"),
          row.Field("deathyear"), row.Field("login")};
}

TWizardAdvancedSearch::TWizardAdvancedSearch(QWidget* owner, TAdvancedSearch& search)
    : TWizard(owner), FAdvancedSearch(search) {
  setObjectName("WizardAdvancedSearch");
  Title = QString::fromStdString(LoadMessage(msg::AdvancedWizardTitle));
  PanelImage->hide();
  resize(630, 390);
  FinishCaption = QString::fromStdString(LoadMessage(msg::WizardSend));
  PageIndividual = new TWizardAdvancedSearchIndividual(this);
  AddPage(PageIndividual);
  // One row names both the individual and the genealogist who shares it.
  PageRequest = new TWizardSearchRequest(this, FIndividualRecord, FIndividualRecord);
  AddPage(PageRequest);
}
