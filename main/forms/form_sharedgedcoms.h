#pragma once
// The shared GEDCOMs page: the shared files with their status, Add, Remove
// and Update (the summary and upload of every file that needs it), and a
// local page under the list that says what sharing means.
#include <QWidget>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QWebEngineView;
class TGedcom;
class TWebClient;
namespace kt::winnow {
class WinnowGEDCOM;
}

class TFormSharedGedcoms : public QWidget {
  Q_OBJECT

 public:
  explicit TFormSharedGedcoms(QWidget* parent = nullptr);
  ~TFormSharedGedcoms() override;

  QWidget* Panel1;
  QPushButton* ButtonUpdate;
  QPushButton* ButtonAdd;
  QPushButton* ButtonRemove;
  QTreeWidget* ListViewGedcoms;
  QSplitter* Splitter1;
  QWebEngineView* WebBrowser;
  QAction* ActionAdd;
  QAction* ActionRemove;
  QAction* ActionUpdate;
  QMenu* PopupMenu;

  // One row per shared file, in list order, with its status read now.
  void RefreshList();
  // When a session opens: the shared-list exchange through `client`, then
  // RefreshList, then the configuration is saved.
  void UploadListAndRefresh(TWebClient& client);
  // The main window's name for UploadListAndRefresh.
  void Refresh(TWebClient& client) { UploadListAndRefresh(client); }

  // The analysis component, created on first use and reused.
  kt::winnow::WinnowGEDCOM& Winnower();

  void ActionAddExecute();
  void ActionRemoveExecute();
  void ActionUpdateExecute();
  void ListViewGedcomsClick();
  void ListViewGedcomsContextPopup(const QPoint& position);

  // The entry shown on a row (the list does not own it).
  static TGedcom* EntryOf(int row, const QTreeWidget& list);

 private:
  void SetRunning(bool running);
  std::shared_ptr<kt::winnow::WinnowGEDCOM> Winnower_;
  bool Running_ = false;
};

extern TFormSharedGedcoms* FormSharedGedcoms;
