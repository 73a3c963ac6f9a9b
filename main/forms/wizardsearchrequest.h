#pragma once
// The last step of the search wizards: what kind of extract to ask for about
// the chosen individual, sent to the genealogist who shares it when the step
// is left forward (the wizard's "Send").
#include "forms/wizard.h"

class QFrame;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTextEdit;
class TXMLRecord;

class TWizardSearchRequest : public TWizardStep {
  Q_OBJECT
 public:
  // `individual` and `genealogist` are the wizard's members holding the
  // chosen rows (read when the step is shown and left); not owned.
  TWizardSearchRequest(TWizard* wizard, const TXMLRecord* const& individual,
                       const TXMLRecord* const& genealogist);

  QFrame* Panel1;
  QLabel* Image1;
  QFrame* Bevel1;
  QWidget* Panel2;
  QGroupBox* RadioGroupRequest;
  std::vector<QRadioButton*> RequestItems;  // close family, ascendant, descendant
  QTextEdit* RichEditDetails;

  void FormShow() override;
  void FormHide() override;
  void RadioGroupRequestClick();
  // The request type of the selected kind (2 close family, 0 ascendants,
  // 1 descendants); -1 when none is selected.
  int RequestType() const;

 private:
  const TXMLRecord* const& Individual;
  const TXMLRecord* const& Genealogist;
};
