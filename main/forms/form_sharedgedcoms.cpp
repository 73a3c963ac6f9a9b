/*
 * Builds the shared-files window: a list of the configured GEDCOM entries with their status above
 * a local help page, and a button column and context menu that drive three actions. Each row
 * stores a raw pointer to its entry in Config().Gedcoms. Add appends an entry and rebuilds the
 * list, while Remove deletes the row together with its entry, so no row ever keeps a pointer to an
 * entry that is gone. Update runs RunUpdate over all entries through a window front end that shows
 * the transfer and step progress, and SetRunning keeps the actions disabled for that time. The
 * analysis component is created on first use and kept for later runs.
 */
#include "forms/form_sharedgedcoms.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <filesystem>

#include "core/base/veskmessage.h"
#include "core/configuration/veskconfig.h"
#include "core/configuration/veskglobals.h"
#include "core/sharing/gedcom.h"
#include "core/sharing/gedcomupload.h"
#include "core/sharing/updaterun.h"
#include "core/transport/connectedwebclient.h"
#include "core/transport/webclientfactory.h"
#include "forms/errordisplay.h"
#include "forms/form_progress.h"
#include "forms/form_webprogress.h"
#include "forms/messageboxes.h"
#include "forms/stepprogresswindow.h"
#include "kintrail/platform/folders.h"
#include "kintrail/platform_qt/messagebox.h"
#include "kintrail/winnow/factory.h"

TFormSharedGedcoms* FormSharedGedcoms = nullptr;

namespace {

// Fixed width of the button column, in pixels.
constexpr int PanelWidth = 96;
constexpr int BrowserHeight = 150;
// Number of steps passed to the per-file progress window.
constexpr int StepCount = 5;

// The Update run shown by the window: the transfer window around the list
// exchange, the five-step window for the files, a warning for a file that
// could not be shared.
class TWindowFrontEnd : public TUpdateRunFrontEnd {
 public:
  // The client is held by reference and must outlive this object; ActionUpdateExecute declares the
  // client first, so it is destroyed last.
  TWindowFrontEnd(QWidget* owner, TWebClient& client) : Owner(owner), Client(client) {}

  // Each exchange gets a new transfer window that follows the client's signals from construction;
  // ListExchangeEnd destroys it.
  void ListExchangeBegin() override {
    WebProgress = std::make_unique<TFormWebProgress>(Owner, Client);
  }
  void ListExchangeEnd() override { WebProgress.reset(); }
  // The progress window and its step adapter are made on the first call and reused for every later
  // entry of the run. EntryBegin dereferences Window, so it relies on this having been called at
  // least once before.
  TStepProgress& EntryProgress() override {
    if (!Window) {
      Window = std::make_unique<TFormProgress>(Owner, StepCount, Client);
      Progress = std::make_unique<TStepProgressWindow>(*Window);
    }
    return *Progress;
  }
  // repaint draws the window at once, without waiting for the event loop, before the entry's work
  // starts.
  void EntryBegin(TGedcom&) override {
    Window->show();
    Window->repaint();
  }
  void EntryFailed(TGedcom&, const std::string& message) override { ShowWarningMessage(message); }

 private:
  QWidget* Owner;
  TWebClient& Client;
  std::unique_ptr<TFormWebProgress> WebProgress;
  std::unique_ptr<TFormProgress> Window;
  std::unique_ptr<TStepProgressWindow> Progress;
};

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

TFormSharedGedcoms::TFormSharedGedcoms(QWidget* parent) : QWidget(parent) {
  setObjectName("FormSharedGedcoms");
  setWindowTitle("Shared gedcoms");
  resize(536, 467);

  // Each action calls its member handler through Guarded. Handlers such as ActionUpdateExecute
  // rethrow their failures and rely on that wrapper being their caller.
  const auto makeAction = [this](const char* name, const char* caption, void (TFormSharedGedcoms::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this,
            [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    return action;
  };
  ActionUpdate = makeAction("ActionUpdate", "&Update", &TFormSharedGedcoms::ActionUpdateExecute);
  ActionAdd = makeAction("ActionAdd", "&Add...", &TFormSharedGedcoms::ActionAddExecute);
  ActionRemove = makeAction("ActionRemove", "&Remove", &TFormSharedGedcoms::ActionRemoveExecute);
  // Remove stays disabled until ListViewGedcomsClick finds a selected row.
  ActionRemove->setEnabled(false);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Splitter1 = new QSplitter(Qt::Vertical, this);
  Splitter1->setObjectName("Splitter1");
  Splitter1->setOpaqueResize(true);
  Splitter1->setChildrenCollapsible(false);

  ListViewGedcoms = new QTreeWidget(Splitter1);
  ListViewGedcoms->setObjectName("ListViewGedcoms");
  ListViewGedcoms->setColumnCount(2);
  ListViewGedcoms->setHeaderLabels({"File name", "Status"});
  ListViewGedcoms->setRootIsDecorated(false);
  ListViewGedcoms->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListViewGedcoms->setSelectionMode(QAbstractItemView::SingleSelection);
  ListViewGedcoms->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Headers cannot be clicked, so the rows keep the order of the configured collection.
  ListViewGedcoms->header()->setSectionsClickable(false);
  // Both columns sized automatically: the status fits its text, the path
  // takes the rest and is shortened in its middle when it must be.
  ListViewGedcoms->header()->setStretchLastSection(false);
  ListViewGedcoms->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  ListViewGedcoms->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  ListViewGedcoms->setTextElideMode(Qt::ElideMiddle);
  // The popup is shown by ListViewGedcomsContextPopup at the click point, not by Qt's default
  // handling.
  ListViewGedcoms->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListViewGedcoms, &QTreeWidget::itemSelectionChanged, this,
          &TFormSharedGedcoms::ListViewGedcomsClick);
  connect(ListViewGedcoms, &QTreeWidget::customContextMenuRequested, this,
          &TFormSharedGedcoms::ListViewGedcomsContextPopup);

  WebBrowser = new QWebEngineView(Splitter1);
  WebBrowser->setObjectName("WebBrowser");
  WebBrowser->setMinimumHeight(40);
  Splitter1->addWidget(ListViewGedcoms);
  Splitter1->addWidget(WebBrowser);
  // On resize the list takes any change in height; the help page keeps its size.
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  Splitter1->setSizes({467 - BrowserHeight, BrowserHeight});
  layout->addWidget(Splitter1, 1);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedWidth(PanelWidth);
  auto* buttons = new QVBoxLayout(Panel1);
  buttons->setContentsMargins(8, 8, 8, 8);
  // Each button copies its action's text and enabled state and follows the action's changed
  // signal, so SetRunning and ListViewGedcomsClick only need to change the actions.
  const auto makeButton = [this, buttons](const char* name, QAction* action) {
    auto* button = new QPushButton(action->text(), Panel1);
    button->setObjectName(name);
    button->setEnabled(action->isEnabled());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button, [button, action] {
      button->setEnabled(action->isEnabled());
      button->setText(action->text());
    });
    buttons->addWidget(button);
    return button;
  };
  ButtonUpdate = makeButton("ButtonUpdate", ActionUpdate);
  ButtonAdd = makeButton("ButtonAdd", ActionAdd);
  ButtonRemove = makeButton("ButtonRemove", ActionRemove);
  buttons->addStretch(1);
  layout->addWidget(Panel1);

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName("PopupMenu");
  PopupMenu->addAction(ActionUpdate);
  PopupMenu->addSeparator();
  PopupMenu->addAction(ActionAdd);
  PopupMenu->addAction(ActionRemove);

  // Fills the list before the window is shown; its final ListViewGedcomsClick also sets Remove's
  // initial state.
  RefreshList();
  // The help page depends on the language setting: Language "en" opens "en/shared.html" among the
  // delivered files.
  const QString page = Q(kt::DeliveredFile(Globals().Language + "/shared.html"));
  WebBrowser->setUrl(QUrl::fromLocalFile(page));
}

TFormSharedGedcoms::~TFormSharedGedcoms() = default;

kt::winnow::WinnowGEDCOM& TFormSharedGedcoms::Winnower() {
  // On a failed creation Winnower_ stays empty, so the next call tries again.
  if (!Winnower_) {
    Winnower_ = kt::winnow::CreateWinnowGEDCOM();
    if (!Winnower_) throw std::runtime_error("The GEDCOM analysis library cannot be created");
  }
  return *Winnower_;
}

TGedcom* TFormSharedGedcoms::EntryOf(int row, const QTreeWidget& list) {
  // topLevelItem returns nullptr for a row out of range, and so does this method.
  const QTreeWidgetItem* item = list.topLevelItem(row);
  return item ? static_cast<TGedcom*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

void TFormSharedGedcoms::RefreshList() {
  // clear deletes every row and drops the selection. The rows are rebuilt in collection order, and
  // the closing ListViewGedcomsClick then disables Remove.
  ListViewGedcoms->clear();
  for (const auto& entry : *Config().Gedcoms) {
    auto* item = new QTreeWidgetItem(ListViewGedcoms);
    item->setText(0, Q(entry->FileName));
    item->setText(1, Q(GedcomStatusText(entry->GetStatus())));
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(entry.get())));
  }
  ListViewGedcomsClick();
}

void TFormSharedGedcoms::UploadListAndRefresh(TWebClient& client) {
  // The order is exchange, then display, then save, so the saved configuration holds whatever the
  // exchange changed.
  UploadList(*Config().Gedcoms, client);
  RefreshList();
  Config().Save();
}

void TFormSharedGedcoms::ListViewGedcomsClick() {
  // During a run, Remove is left as SetRunning set it. Both conditions are checked because a
  // current item can remain after the selection is cleared.
  if (!Running_) ActionRemove->setEnabled(ListViewGedcoms->currentItem() != nullptr &&
                                          !ListViewGedcoms->selectedItems().isEmpty());
}

void TFormSharedGedcoms::ListViewGedcomsContextPopup(const QPoint& position) {
  // Remove is re-evaluated first, so the menu matches the row under the click.
  ListViewGedcomsClick();
  PopupMenu->popup(ListViewGedcoms->viewport()->mapToGlobal(position));
}

void TFormSharedGedcoms::ActionAddExecute() {
  kt::FileDialogRequest request;
  request.kind = kt::FileDialogRequest::Open;
  request.parent = this;
  request.caption = "Open";
  request.filter = "Gedcom files (*.ged);;All files (*)";
  const QString path = kt::ShowFileDialog(request);
  // An empty path means the dialog was cancelled.
  if (path.isEmpty()) return;
  // A path already listed, compared as text with the file-name column, is refused with a warning
  // and nothing is changed or saved.
  for (int row = 0; row < ListViewGedcoms->topLevelItemCount(); ++row) {
    if (ListViewGedcoms->topLevelItem(row)->text(0) == path) {
      ShowWarningMessage(msg::AlreadyAdded);
      return;
    }
  }
  Config().Gedcoms->push_back(std::make_unique<TGedcom>(path.toStdString()));
  // The list is rebuilt so the new row carries a pointer to the new entry.
  RefreshList();
  if (AskYesNo(msg::AskUploadNow)) ActionUpdate->trigger();
  // This save also stores the new entry when the user declines the upload.
  Config().Save();
}

void TFormSharedGedcoms::ActionRemoveExecute() {
  QTreeWidgetItem* item = ListViewGedcoms->currentItem();
  // Nothing happens without a current row or when the user declines.
  if (!item || !AskYesNo(msg::AskRemoveGedcom)) return;
  auto* entry = static_cast<TGedcom*>(item->data(0, Qt::UserRole).value<void*>());
  // The entry's summaries are its own (named after its path): a file shared
  // again later must not send a summary made under an old identifier.
  std::error_code ignored;
  // The error_code overloads make a missing or undeletable summary file no obstacle to removal.
  std::filesystem::remove(entry->SummaryFileName(), ignored);
  std::filesystem::remove(entry->CompressedSummaryFileName(), ignored);
  // The row is deleted right after the entry, so its stored pointer is never read again.
  Config().Gedcoms->erase(entry);
  delete item;
  Config().Save();
  ActionRemove->setEnabled(false);
}

void TFormSharedGedcoms::SetRunning(bool running) {
  // On false, Remove is left as it is; the RefreshList that follows in ActionUpdateExecute
  // recomputes it.
  Running_ = running;
  ActionUpdate->setEnabled(!running);
  ActionAdd->setEnabled(!running);
  if (running) ActionRemove->setEnabled(false);
}

void TFormSharedGedcoms::ActionUpdateExecute() {
  // A second trigger while a run is under way returns at once.
  if (Running_) return;
  // If creating the client throws, the actions have not yet been disabled.
  std::unique_ptr<TConnectedWebClient> client = Globals().WebClientFactory->CreateWebClient();
  // The progress windows get the top-level window as parent, so the transfer window centres on it.
  QWidget* owner = window();
  TWindowFrontEnd frontEnd(owner, *client);
  SetRunning(true);
  // Whatever ends the run, the list shows what was done and it is saved.
  try {
    RunUpdate(*Config().Gedcoms, *client, Winnower(), frontEnd);
  } catch (...) {
    SetRunning(false);
    RefreshList();
    try {
      // A failure to save is swallowed here so the run's exception is the one rethrown.
      Config().Save();
    } catch (const std::exception&) {
      // The run's own failure is the one to show.
    }
    throw;
  }
  SetRunning(false);
  RefreshList();
  Config().Save();
}
