#include "forms/form_requests.h"

#include <kintrail/winnow/factory.h>
#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/veskmessage.h"
#include "core/configuration/veskconfig.h"
#include "core/configuration/veskglobals.h"
#include "core/requests/gedcomextract.h"
#include "core/requests/questions.h"
#include "core/requests/requestchecker.h"
#include "core/transport/webclientfactory.h"
#include "forms/errordisplay.h"
#include "forms/form_main.h"
#include "forms/form_progress.h"
#include "forms/form_webprogress.h"
#include "forms/messageboxes.h"
#include "forms/modaldialog.h"
#include "forms/stepprogresswindow.h"
#include "kintrail/platform_qt/qtdatetime.h"

TFormRequests* FormRequests = nullptr;

namespace {

// Items carry the request's identifier, not the object: a refresh (the
// checker's too) replaces the objects, and an item must never outlive one.
constexpr int QuestionIdRole = Qt::UserRole;

TQuestions& Questions() {
  return *Config().Questions;
}

QString DateText(kt::DateTime date) {
  if (date == kt::DateTime()) return QString();
  const QDateTime value = kt::ToQDateTime(date);
  const QLocale locale = QLocale::system();
  return locale.toString(value.date(), QLocale::ShortFormat) + " " +
         locale.toString(value.time(), QLocale::ShortFormat);
}

constexpr int ColumnWidths[] = {60, 0, 100, 100, 70};

QTreeWidget* MakeList(QWidget* parent, const char* name, const QStringList& captions) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  list->setHeaderLabels(captions);
  list->setSortingEnabled(false);  // sorted by the window's own comparison
  QHeaderView* header = list->header();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(1, QHeaderView::Stretch);
  for (int i : {0, 2, 3, 4}) list->setColumnWidth(i, ColumnWidths[i]);
  return list;
}

// The default widths, widened where the texts (dates in the user's format,
// longer logins) would otherwise be cut.
void FitColumns(QTreeWidget* list) {
  const QFontMetrics metrics = list->fontMetrics();
  for (int i : {0, 2, 3, 4}) {
    int width = std::max(ColumnWidths[i], list->header()->sectionSizeHint(i));
    for (int row = 0; row < list->topLevelItemCount(); ++row)
      width = std::max(width, metrics.horizontalAdvance(list->topLevelItem(row)->text(i)) + 16);
    list->setColumnWidth(i, width);
  }
}

QToolButton* MakeButton(QWidget* parent, const char* name, QAction* action) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setMinimumWidth(90);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

QAction* MakeAction(QWidget* owner, const char* name, const char* caption, bool enabled) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  action->setEnabled(enabled);
  return action;
}

// One tab: the label at the top, the list, the buttons' panel at the right.
QWidget* MakeTab(QTabWidget* pages, const char* name, const char* caption, QLabel*& label,
                 const char* labelName, const char* labelText, QTreeWidget* list, QWidget*& panel,
                 const char* panelName) {
  auto* tab = new QWidget(pages);
  tab->setObjectName(name);
  auto* layout = new QVBoxLayout(tab);
  label = new QLabel(labelText, tab);
  label->setObjectName(labelName);
  label->setAlignment(Qt::AlignHCenter);
  layout->addWidget(label);
  auto* row = new QHBoxLayout;
  list->setParent(tab);
  row->addWidget(list, 1);
  panel = new QWidget(tab);
  panel->setObjectName(panelName);
  new QVBoxLayout(panel);
  row->addWidget(panel);
  layout->addLayout(row, 1);
  pages->addTab(tab, caption);
  return tab;
}

// Runs when it goes out of scope, whatever happened before.
template <typename F>
class TFinally {
 public:
  explicit TFinally(F f) : F_(std::move(f)) {}
  ~TFinally() { F_(); }

 private:
  F F_;
};

}  // namespace

TFormRequests::TFormRequests(QWidget* parent) : QWidget(parent) {
  setObjectName("FormRequests");
  setWindowTitle("Requests");

  ActionSaveAs = MakeAction(this, "ActionSaveAs", "Save as...", false);
  ActionDeleteMyQuestion = MakeAction(this, "ActionDeleteMyQuestion", "Delete...", false);
  ActionUpdate = MakeAction(this, "ActionUpdate", "Update", true);
  ActionAccept = MakeAction(this, "ActionAccept", "Accept...", false);
  ActionRefuse = MakeAction(this, "ActionRefuse", "Refuse...", false);
  const std::pair<QAction*, void (TFormRequests::*)()> handlers[] = {
      {ActionSaveAs, &TFormRequests::ActionSaveAsExecute},
      {ActionDeleteMyQuestion, &TFormRequests::ActionDeleteMyQuestionExecute},
      {ActionUpdate, &TFormRequests::ActionUpdateExecute},
      {ActionAccept, &TFormRequests::ActionAcceptExecute},
      {ActionRefuse, &TFormRequests::ActionRefuseExecute}};
  for (const auto& [action, handler] : handlers)
    connect(action, &QAction::triggered, this,
            [this, handler = handler] { Guarded([this, handler] { (this->*handler)(); }); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  PageControl->tabBar()->setAttribute(Qt::WA_Hover);  // tabs highlighted under the mouse
  layout->addWidget(PageControl);

  ListViewMyQuestions = MakeList(this, "ListViewMyQuestions",
                                 {"To", "Object", "Sent date", "Answered date", "Status"});
  TabSheetMyQuestions =
      MakeTab(PageControl, "TabSheetMyQuestions", "Requests made", Label1, "Label1",
              "List of data you've requested", ListViewMyQuestions, Panel1, "Panel1");
  ButtonSaveAs = MakeButton(Panel1, "ButtonSaveAs", ActionSaveAs);
  ButtonDelete = MakeButton(Panel1, "ButtonDelete", ActionDeleteMyQuestion);
  ButtonMyUpdate = MakeButton(Panel1, "ButtonMyUpdate", ActionUpdate);

  ListViewOtherQuestions = MakeList(this, "ListViewOtherQuestions",
                                    {"From", "Object", "Received date", "Replied date", "Status"});
  TabSheetOtherQuestions =
      MakeTab(PageControl, "TabSheetOtherQuestions", "Requests received", Label2, "Label2",
              "List of requests posted to you", ListViewOtherQuestions, Panel2, "Panel2");
  ButtonOtherUpdate = MakeButton(Panel2, "ButtonOtherUpdate", ActionUpdate);
  ButtonAccept = MakeButton(Panel2, "ButtonAccept", ActionAccept);
  ButtonRefuse = MakeButton(Panel2, "ButtonRefuse", ActionRefuse);
  for (QWidget* panel : {Panel1, Panel2}) {
    auto* buttons = static_cast<QVBoxLayout*>(panel->layout());
    buttons->setContentsMargins(4, 0, 0, 0);
    for (QToolButton* button : panel->findChildren<QToolButton*>()) buttons->addWidget(button);
    buttons->addStretch(1);
  }
  PageControl->setCurrentIndex(0);

  PopupMenuMyQuestions = new QMenu(this);
  PopupMenuMyQuestions->setObjectName("PopupMenuMyQuestions");
  PopupMenuMyQuestions->addAction(ActionUpdate);
  PopupMenuMyQuestions->addSeparator();
  PopupMenuMyQuestions->addAction(ActionSaveAs);
  PopupMenuMyQuestions->addAction(ActionDeleteMyQuestion);
  PopupMenuOtherQuestions = new QMenu(this);
  PopupMenuOtherQuestions->setObjectName("PopupMenuOtherQuestions");
  PopupMenuOtherQuestions->addAction(ActionUpdate);
  PopupMenuOtherQuestions->addSeparator();
  PopupMenuOtherQuestions->addAction(ActionAccept);
  PopupMenuOtherQuestions->addAction(ActionRefuse);

  SaveDialog = new QFileDialog(this);
  SaveDialog->setObjectName("SaveDialog");
  SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog->setFileMode(QFileDialog::AnyFile);  // the folder must exist; the file may not
  SaveDialog->setDefaultSuffix("ged");
  SaveDialog->setNameFilters({"Gedcom files (*.ged)", "All files (*.*)"});
  SaveDialog->setOption(QFileDialog::ReadOnly, false);
  SaveDialog->setSizeGripEnabled(true);

  Winnower = kt::winnow::CreateWinnowGEDCOM();

  connect(ListViewMyQuestions, &QTreeWidget::itemSelectionChanged, this,
          [this] { Guarded([this] { ListViewMyQuestionsClick(); }); });
  connect(ListViewOtherQuestions, &QTreeWidget::itemSelectionChanged, this,
          [this] { Guarded([this] { ListViewOtherQuestionsClick(); }); });
  connect(ListViewMyQuestions, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { Guarded([&] { ListViewMyQuestionsContextPopup(at); }); });
  connect(ListViewOtherQuestions, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { Guarded([&] { ListViewOtherQuestionsContextPopup(at); }); });
  connect(ListViewMyQuestions->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { Guarded([&] { ListViewMyQuestionsColumnClick(column); }); });
  connect(ListViewOtherQuestions->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { Guarded([&] { ListViewOtherQuestionsColumnClick(column); }); });

  // Every check replaces the request objects, also one that found no change,
  // so the lists are repainted after each one, not only on changes.
  TRequestChecker* checker = Config().RequestChecker.get();
  connect(checker, &TRequestChecker::OnChanged, this,
          [this] { Guarded([this] { RefreshViews(); }); });
  connect(checker, &TRequestChecker::OnFinished, this,
          [this] { Guarded([this] { RefreshViews(); }); });
  FillLists();
}

TFormRequests::~TFormRequests() = default;

void TFormRequests::RefreshRequests(TWebClient& client) {
  Questions().Refresh(client);
  RefreshViews();
}

void TFormRequests::RefreshViews() {
  FillLists();
  UpdateMyActions();
  UpdateOtherActions();
}

void TFormRequests::FillList(QTreeWidget* list, bool mine, const TSortState& sort) {
  const QList<QTreeWidgetItem*> selection = list->selectedItems();
  const QVariant selected =
      selection.isEmpty() ? QVariant() : selection.first()->data(0, QuestionIdRole);
  std::vector<const TGedcomQuestion*> questions;
  for (const auto& question : Questions().Items)
    if (question->IsMine() == mine) questions.push_back(question.get());
  std::stable_sort(questions.begin(), questions.end(),
                   [&](const TGedcomQuestion* a, const TGedcomQuestion* b) {
                     const int order = CompareQuestions(*a, *b, sort.Column);
                     return sort.Ascending ? order < 0 : order > 0;
                   });
  const QSignalBlocker blocker(list);
  list->clear();
  for (const TGedcomQuestion* question : questions) {
    auto* item = new QTreeWidgetItem(
        list, {QString::fromStdString(question->Login), QString::fromStdString(question->Subject),
               DateText(question->PostedDate), DateText(question->AnsweredDate),
               QString::fromStdString(StatusText(*question))});
    item->setData(0, QuestionIdRole, question->QuestionId);
    item->setToolTip(1, item->text(1));
    if (selected.isValid() && selected.toInt() == question->QuestionId) {
      list->setCurrentItem(item);
      item->setSelected(true);
    }
  }
  list->header()->setSortIndicator(sort.Column,
                                   sort.Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  FitColumns(list);
}

void TFormRequests::FillLists() {
  FillList(ListViewMyQuestions, true, MySort);
  FillList(ListViewOtherQuestions, false, OtherSort);
}

TMyGedcomQuestion* TFormRequests::SelectedMyQuestion() const {
  const QList<QTreeWidgetItem*> items = ListViewMyQuestions->selectedItems();
  return items.isEmpty() ? nullptr
                         : Questions().FindMine(items.first()->data(0, QuestionIdRole).toInt());
}

TOtherGedcomQuestion* TFormRequests::SelectedOtherQuestion() const {
  const QList<QTreeWidgetItem*> items = ListViewOtherQuestions->selectedItems();
  return items.isEmpty() ? nullptr
                         : Questions().FindOther(items.first()->data(0, QuestionIdRole).toInt());
}

void TFormRequests::UpdateMyActions() {
  const TMyGedcomQuestion* selected = SelectedMyQuestion();
  ActionDeleteMyQuestion->setEnabled(CanDeleteQuestion(selected));
  ActionSaveAs->setEnabled(CanSaveAnswer(selected));
}

void TFormRequests::UpdateOtherActions() {
  const bool enabled = CanAcceptOrRefuse(SelectedOtherQuestion());
  ActionAccept->setEnabled(enabled);
  ActionRefuse->setEnabled(enabled);
}

void TFormRequests::ListViewMyQuestionsClick() {
  UpdateMyActions();
}

void TFormRequests::ListViewOtherQuestionsClick() {
  UpdateOtherActions();
}

void TFormRequests::ListViewMyQuestionsContextPopup(const QPoint& position) {
  UpdateMyActions();
  PopupMenuMyQuestions->popup(ListViewMyQuestions->viewport()->mapToGlobal(position));
}

void TFormRequests::ListViewOtherQuestionsContextPopup(const QPoint& position) {
  UpdateOtherActions();
  PopupMenuOtherQuestions->popup(ListViewOtherQuestions->viewport()->mapToGlobal(position));
}

namespace {
void ClickColumn(TFormRequests::TSortState& sort, int column) {
  if (column == sort.Column) {
    sort.Ascending = !sort.Ascending;
  } else {
    sort.Column = column;
    sort.Ascending = true;
  }
}

int Compare(const QTreeWidgetItem& a, const QTreeWidgetItem& b,
            const TFormRequests::TSortState& sort, bool mine) {
  const int idA = a.data(0, QuestionIdRole).toInt();
  const int idB = b.data(0, QuestionIdRole).toInt();
  const TGedcomQuestion* qa = mine ? static_cast<const TGedcomQuestion*>(Questions().FindMine(idA))
                                   : Questions().FindOther(idA);
  const TGedcomQuestion* qb = mine ? static_cast<const TGedcomQuestion*>(Questions().FindMine(idB))
                                   : Questions().FindOther(idB);
  if (!qa || !qb) return 0;
  const int order = CompareQuestions(*qa, *qb, sort.Column);
  return sort.Ascending ? order : -order;
}
}  // namespace

void TFormRequests::ListViewMyQuestionsColumnClick(int column) {
  ClickColumn(MySort, column);
  FillList(ListViewMyQuestions, true, MySort);
}

void TFormRequests::ListViewOtherQuestionsColumnClick(int column) {
  ClickColumn(OtherSort, column);
  FillList(ListViewOtherQuestions, false, OtherSort);
}

int TFormRequests::ListViewMyQuestionsCompare(const QTreeWidgetItem& a,
                                              const QTreeWidgetItem& b) const {
  return Compare(a, b, MySort, true);
}

int TFormRequests::ListViewOtherQuestionsCompare(const QTreeWidgetItem& a,
                                                 const QTreeWidgetItem& b) const {
  return Compare(a, b, OtherSort, false);
}

void TFormRequests::ActionUpdateExecute() {
  TWebClientFactory& session = *Globals().WebClientFactory;
  if (!session.IsConnected()) {
    if (FormMain) FormMain->ActionConnectExecute();
    if (!session.IsConnected()) return;  // the dialog was cancelled
  }
  auto client = session.CreateWebClient();
  RefreshRequests(*client);
}

void TFormRequests::ActionAcceptExecute() {
  const TOtherGedcomQuestion* selected = SelectedOtherQuestion();
  if (!selected) return;
  // A copy: a check running while the extraction processes messages
  // replaces the list's objects.
  const TOtherGedcomQuestion question = *selected;
  TGedcom* entry = nullptr;
  try {
    entry = &SharedEntryOf(question, *Config().Gedcoms);
  } catch (const EGedcomNotSharedError&) {
    ShowErrorMessage(msg::GedcomNotShared);
    return;
  }
  ActionAccept->setEnabled(false);
  TFinally updateActions([this] { UpdateOtherActions(); });
  auto client = Globals().WebClientFactory->CreateWebClient();
  TFormProgress window(this->window(), 3, *client);
  TStepProgressWindow progress(window);
  window.show();
  // Like Refuse, Accept asks first, showing what the answer will send.
  AnswerFromEntry(*entry, *Winnower, question, *client, progress, [](const TAnswerPreview& preview) {
    return AskYesNo(preview.Text() + "\n\n" + LoadMessage(msg::AnswerSendQuestion));
  });
  Questions().Refresh(*client);
  FillLists();
}

void TFormRequests::ActionRefuseExecute() {
  const TOtherGedcomQuestion* selected = SelectedOtherQuestion();
  if (!selected) return;
  const TOtherGedcomQuestion question = *selected;
  if (!AskYesNo(msg::RefuseQuestionQuestion)) return;
  ActionRefuse->setEnabled(false);
  TFinally updateActions([this] { UpdateOtherActions(); });
  auto client = Globals().WebClientFactory->CreateWebClient();
  TFormWebProgress window(this->window(), *client);
  window.show();
  question.Refuse(*client);
  Questions().Refresh(*client);
  FillLists();
}

void TFormRequests::ActionDeleteMyQuestionExecute() {
  const TMyGedcomQuestion* selected = SelectedMyQuestion();
  if (!selected) return;
  const TMyGedcomQuestion question = *selected;
  if (!AskYesNo(msg::DeleteQuestionQuestion)) return;
  ActionDeleteMyQuestion->setEnabled(false);
  TFinally updateActions([this] { UpdateMyActions(); });
  auto client = Globals().WebClientFactory->CreateWebClient();
  TFormWebProgress window(this->window(), *client);
  window.show();
  question.Delete(*client);
  Questions().Refresh(*client);
  FillLists();
}

void TFormRequests::ActionSaveAsExecute() {
  const TMyGedcomQuestion* selected = SelectedMyQuestion();
  if (!selected) return;
  const TMyGedcomQuestion question = *selected;
  SaveDialog->selectFile(QString::fromStdString(question.Subject + ".ged"));
  if (ExecModal(*SaveDialog) != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) return;
  const std::string path = SaveDialog->selectedFiles().first().toStdString();
  {
    auto client = Globals().WebClientFactory->CreateWebClient();
    TFormWebProgress window(this->window(), *client);
    window.show();
    std::unique_ptr<TGedcomExtract> extract;
    try {
      extract = question.GetAnswer(*client);
    } catch (const EAnswerUnreadableError&) {
      ShowErrorMessage(msg::AnswerUnreadable);
      return;
    }
    extract->SaveToFile(path);
  }
  if (AskYesNo(msg::ViewGedcomNow)) Globals().LaunchViewer(path);
}
