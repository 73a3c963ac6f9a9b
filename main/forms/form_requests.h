#pragma once
// The requests window: the requests the user made and those the user
// received, in two lists, with the operations the selected request allows.
#include <QWidget>
#include <memory>

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMyGedcomQuestion;
class TOtherGedcomQuestion;
class TWebClient;
namespace kt::winnow {
class WinnowGEDCOM;
}

class TFormRequests : public QWidget {
  Q_OBJECT

 public:
  explicit TFormRequests(QWidget* parent = nullptr);
  ~TFormRequests() override;

  QTabWidget* PageControl;
  QWidget* TabSheetMyQuestions;
  QLabel* Label1;
  QWidget* Panel1;
  QToolButton* ButtonSaveAs;
  QToolButton* ButtonDelete;
  QToolButton* ButtonMyUpdate;
  QTreeWidget* ListViewMyQuestions;
  QWidget* TabSheetOtherQuestions;
  QLabel* Label2;
  QTreeWidget* ListViewOtherQuestions;
  QWidget* Panel2;
  QToolButton* ButtonOtherUpdate;
  QToolButton* ButtonAccept;
  QToolButton* ButtonRefuse;
  QAction* ActionSaveAs;
  QAction* ActionDeleteMyQuestion;
  QAction* ActionUpdate;
  QAction* ActionAccept;
  QAction* ActionRefuse;
  QFileDialog* SaveDialog;
  QMenu* PopupMenuMyQuestions;
  QMenu* PopupMenuOtherQuestions;
  std::shared_ptr<kt::winnow::WinnowGEDCOM> Winnower;

  // Sorted column (0 to 4) and direction of one list.
  struct TSortState {
    int Column = 2;
    bool Ascending = true;
  };
  TSortState MySort;
  TSortState OtherSort;

  // Fetches the request list through `client` (a session client), then RefreshViews.
  void RefreshRequests(TWebClient& client);
  void RefreshViews();
  // Both lists again from the request objects, each sorted by its state;
  // the selected request stays selected.
  void FillLists();

  void ActionSaveAsExecute();
  void ActionDeleteMyQuestionExecute();
  void ActionUpdateExecute();
  void ActionAcceptExecute();
  void ActionRefuseExecute();
  void ListViewMyQuestionsClick();
  void ListViewOtherQuestionsClick();
  void ListViewMyQuestionsContextPopup(const QPoint& position);
  void ListViewOtherQuestionsContextPopup(const QPoint& position);
  void ListViewMyQuestionsColumnClick(int column);
  void ListViewOtherQuestionsColumnClick(int column);
  // The comparison of two items by the list's sort state.
  int ListViewMyQuestionsCompare(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const;
  int ListViewOtherQuestionsCompare(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const;

  // The request of the selected item, or nullptr.
  TMyGedcomQuestion* SelectedMyQuestion() const;
  TOtherGedcomQuestion* SelectedOtherQuestion() const;
  void UpdateMyActions();
  void UpdateOtherActions();

 private:
  void FillList(QTreeWidget* list, bool mine, const TSortState& sort);
};

extern TFormRequests* FormRequests;
