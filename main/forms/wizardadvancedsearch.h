#pragma once
// The advanced search wizard: the individuals of the searched name at the
// chosen place, page by page, then the request page.
#include "forms/wizard.h"
#include "forms/wizardindividualpage.h"

class TAdvancedSearch;
class TWizardSearchRequest;
class TXMLRecord;

class TWizardAdvancedSearch;

class TWizardAdvancedSearchIndividual : public TWizardIndividualPage {
  Q_OBJECT
 public:
  explicit TWizardAdvancedSearchIndividual(TWizardAdvancedSearch* wizard);

 protected:
  void Search(TWebClient& client) override;
  std::vector<std::string> ItemTexts(const TXMLRecord& row) const override;

 private:
  TAdvancedSearch& FAdvancedSearch;
};

class TWizardAdvancedSearch : public TWizard {
  Q_OBJECT
 public:
  TWizardAdvancedSearch(QWidget* owner, TAdvancedSearch& search);

  TAdvancedSearch& FAdvancedSearch;               // not owned
  const TXMLRecord* FIndividualRecord = nullptr;  // a row of its individuals, not owned
  TWizardAdvancedSearchIndividual* PageIndividual;
  TWizardSearchRequest* PageRequest;
};
