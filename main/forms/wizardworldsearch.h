#pragma once
// The world search wizard, opened by a click on the map: the genealogists
// under the click, the individuals of the name in the chosen genealogist's
// data page by page, then the request page.
#include <vector>

#include "forms/wizard.h"
#include "forms/wizardindividualpage.h"

class QLabel;
class TResultList;
class TWizardSearchRequest;
class TWizardWorldSearch;
class TWorldSearch;
class TXMLRecord;

class TWizardWorldSearchGenealogist : public TWizardStep {
  Q_OBJECT
 public:
  explicit TWizardWorldSearchGenealogist(TWizardWorldSearch* wizard);

  QLabel* PanelCaption;
  QLabel* LabelNbGenealogists;
  TResultList* ListViewGenealogists;

  void FormShow() override;
  void ListViewGenealogistsSelectItem(bool selected);
  void ListViewGenealogistsDblClick();

 private:
  TWizardWorldSearch& Owner;
};

class TWizardWorldSearchIndividual : public TWizardIndividualPage {
  Q_OBJECT
 public:
  explicit TWizardWorldSearchIndividual(TWizardWorldSearch* wizard);

 protected:
  void Search(TWebClient& client) override;
  std::vector<std::string> ItemTexts(const TXMLRecord& row) const override;
  void Searched() override;

 private:
  TWorldSearch& FWorldSearch;
};

class TWizardWorldSearch : public TWizard {
  Q_OBJECT
 public:
  TWizardWorldSearch(QWidget* owner, TWorldSearch& search);

  TWorldSearch& FWorldSearch;                     // not owned
  std::vector<const TXMLRecord*> Genealogists;    // rows under the click, not owned
  const TXMLRecord* FIndividualRecord = nullptr;  // not owned
  TWizardWorldSearchGenealogist* PageGenealogist;
  TWizardWorldSearchIndividual* PageIndividual;
  TWizardSearchRequest* PageRequest;
};
