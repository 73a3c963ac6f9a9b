#pragma once
// The wizard step that lists, page by page, the individuals a search found:
// its own paging tool bar, the list, a splitter and the detail of the
// individual selected. The world search and the advanced search derive their
// individual steps from it.
#include <string>
#include <utility>
#include <vector>

#include "forms/wizard.h"

class QLabel;
class QSplitter;
class QTextEdit;
class QToolBar;
class QTreeWidgetItem;
class TResultList;
class TWebClient;
class TXMLPagedWebRecordset;
class TXMLRecord;

class TWizardIndividualPage : public TWizardStep {
  Q_OBJECT
 public:
  struct TLayout {
    const char* ListName;
    std::vector<std::pair<const char*, int>> Columns;
    int DetailWidth;
    int CaptionHeight;       // 0: no caption panel
    bool ShowsProgress;      // a transfer window around the search
    bool ForgetsOnDeselect;  // deselecting clears the chosen individual
  };

  // `individuals` is the search's record set; `chosen` the wizard's member
  // holding the chosen individual row.
  TWizardIndividualPage(TWizard* wizard, TXMLPagedWebRecordset& individuals,
                        const TXMLRecord*& chosen, const TLayout& layout);

  QLabel* PanelCaption = nullptr;
  QToolBar* ToolBar;
  QAction* ActionPrevious;
  QAction* ActionNext;
  QAction* ActionSearch;
  QLabel* LabelPages;
  QSplitter* Splitter;
  TResultList* List;
  QTextEdit* RichEditDetail;

  void FormShow() override;
  void ActionSearchExecute();
  void ActionNextExecute();
  void ActionPreviousExecute();
  void ActionListUpdate();
  void ListSelectItem(QTreeWidgetItem* item, bool selected);
  void ListDblClick();

 protected:
  virtual void Search(TWebClient& client) = 0;
  // The texts of a row's columns, in column order.
  virtual std::vector<std::string> ItemTexts(const TXMLRecord& row) const = 0;
  // Run after a search that succeeded (captions).
  virtual void Searched() {}

  TXMLPagedWebRecordset& Individuals;
  const TXMLRecord*& Chosen;

 private:
  bool ShowsProgress;
  bool ForgetsOnDeselect;
};
