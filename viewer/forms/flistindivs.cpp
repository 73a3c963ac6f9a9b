/*
 * A non-modal list of the document's individuals. FillList fills it with one letter group of
 * surnames, and the search box filters it. Each entry stores the individual's document index under
 * Qt::UserRole, plus a folded sort key and a folded search key. Picking an entry passes its index
 * to the pick handler. Filling runs the event loop as it goes, so a generation counter and a
 * guarded pointer let a newer fill, or the window's deletion, stop an older fill.
 */
#include "flistindivs.h"

#include <QApplication>
#include <QGridLayout>
#include <QPointer>

#include "fprogress.h"
#include "individuallist.h"
#include "kintrail/platform_qt/messagebox.h"
#include "rawrecord.h"
#include "texttable.h"

namespace ktviewer {

namespace {

// Roles after Qt::UserRole, which holds the individual's index in the document.
constexpr int kSortKeyRole = Qt::UserRole + 1;
constexpr int kSearchKeyRole = Qt::UserRole + 2;

// An entry shows the names as written and is ordered by the folded ones.
class ListEntry : public QListWidgetItem {
 public:
  using QListWidgetItem::QListWidgetItem;
  // A sorting QListWidget calls this as entries are inserted; QString comparison orders the keys
  // by UTF-16 code unit.
  bool operator<(const QListWidgetItem& other) const override {
    return data(kSortKeyRole).toString() < other.data(kSortKeyRole).toString();
  }
};

}  // namespace

FListIndivs::FListIndivs(const ViewerDocument& document, PickHandler pick, QWidget* parent)
    : QDialog(parent), document_(document), pick_(std::move(pick)) {
  setObjectName(QStringLiteral("FListIndivs"));
  setModal(false);
  // Closing deletes the window, so a plain pointer kept to it is left dangling.
  setAttribute(Qt::WA_DeleteOnClose);
  ESearch = new QLineEdit(this);
  ESearch->setObjectName(QStringLiteral("ESearch"));
  ESearch->setClearButtonEnabled(true);
  LIndivs = new QListWidget(this);
  LIndivs->setObjectName(QStringLiteral("LIndivs"));
  // With sorting on, each added entry is placed by ListEntry::operator<.
  LIndivs->setSortingEnabled(true);
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setMinimumWidth(65);
  LNumOfIndiv = new QLabel(this);
  LNumOfIndiv->setObjectName(QStringLiteral("LNumOfIndiv"));
  LNumOfUnion = new QLabel(this);
  LNumOfUnion->setObjectName(QStringLiteral("LNumOfUnion"));
  BSeeIndiv = new QPushButton(this);
  BSeeIndiv->setObjectName(QStringLiteral("BSeeIndiv"));
  BClose = new QPushButton(this);
  BClose->setObjectName(QStringLiteral("BClose"));

  // The default arrangement at the default size (266 x 370); the list takes
  // whatever the window gains.
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setHorizontalSpacing(8);
  layout->setVerticalSpacing(3);
  layout->addWidget(ESearch, 0, 0, 1, 2);
  layout->addWidget(LIndivs, 1, 0, 1, 2);
  layout->addWidget(LNumOfIndiv, 2, 0);
  layout->addWidget(Combo1, 2, 1, Qt::AlignRight);
  layout->addWidget(LNumOfUnion, 3, 0, 1, 2);
  layout->addWidget(BSeeIndiv, 4, 0, Qt::AlignLeft);
  layout->addWidget(BClose, 4, 1, Qt::AlignRight);
  layout->setRowStretch(1, 1);
  BSeeIndiv->setMinimumWidth(129);
  BClose->setMinimumWidth(89);
  setSizeGripEnabled(true);
  resize(266, 370);

  InitListCaptions();
  // The groups are added before currentIndexChanged is connected, so the first entry becoming
  // current triggers no fill; FillList(0) below then fills once.
  for (int g = 0; g < kLetterGroupCount; ++g) Combo1->addItem(Texts().LetterGroups[g]);
  connect(Combo1, &QComboBox::currentIndexChanged, this, &FListIndivs::Combo1Click);
  connect(LIndivs, &QListWidget::itemDoubleClicked, this, &FListIndivs::LIndivsDblClick);
  connect(BSeeIndiv, &QPushButton::clicked, this, &FListIndivs::BSeeIndivClick);
  connect(BClose, &QPushButton::clicked, this, &FListIndivs::BCloseClick);
  connect(ESearch, &QLineEdit::textChanged, this, &FListIndivs::ApplySearch);
  // Enter in the search box picks the first entry left.
  connect(ESearch, &QLineEdit::returnPressed, this, [this] {
    // Entries hidden by the search are skipped; when all are hidden, Enter does nothing.
    for (int row = 0; row < LIndivs->count(); ++row)
      if (!LIndivs->item(row)->isHidden()) {
        LIndivs->setCurrentRow(row);
        BSeeIndivClick();
        return;
      }
  });
  FillList(0);
}

void FListIndivs::InitListCaptions() {
  setWindowTitle(Texts().ListCaption);
  BSeeIndiv->setText(Texts().ListPickCaption);
  BClose->setText(Texts().ListCloseCaption);
  ESearch->setPlaceholderText(Texts().SearchPlaceholder);
}

void FListIndivs::FocusSearch() {
  ESearch->setFocus(Qt::ShortcutFocusReason);
  ESearch->selectAll();
}

void FListIndivs::ApplySearch() {
  const QStringList words = FoldedSearchWords(ESearch->text());
  QListWidgetItem* firstShown = nullptr;
  for (int row = 0; row < LIndivs->count(); ++row) {
    QListWidgetItem* entry = LIndivs->item(row);
    // Each entry's stored folded key is tested against the folded words of the box.
    const bool shown = MatchesSearch(entry->data(kSearchKeyRole).toString(), words);
    entry->setHidden(!shown);
    if (shown && !firstShown) firstShown = entry;
  }
  // The list only scrolls; the current row stays as it was.
  if (firstShown) LIndivs->scrollToItem(firstShown);
}

void FListIndivs::Combo1Click(int index) {
  // The combo reports -1 when it is emptied, and that is ignored.
  if (index >= 0) FillList(index);
}

void FListIndivs::FillList(int indexForFirstLetter) {
  // The group actually filled can differ from the one asked for, depending on the individual
  // count. When it does, the combo is moved to that group so its signal refills the list, or the
  // fill is called directly when the combo already shows it.
  const int group = EffectiveLetterGroup(indexForFirstLetter, document_.individualNumber());
  if (group != indexForFirstLetter) {
    if (Combo1->currentIndex() != group)
      Combo1->setCurrentIndex(group);  // fills the list for that group
    else
      FillList(group);
    return;
  }
  // A fill started later, for example a group chosen while processEvents runs below, raises the
  // counter, and this loop stops at its next check.
  const int generation = ++fillGeneration_;
  // processEvents can let the window close and be deleted; the guarded pointer then reads null and
  // the loop stops without touching any member.
  QPointer<FListIndivs> self(this);

  FProgress progress(parentWidget());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  progress.GaugeMin() = 0;
  progress.GaugeMax() = document_.individualNumber();
  progress.SetValue(0);
  progress.LInfo->setText(Texts().CreatingListText);
  progress.show();

  LIndivs->clear();
  LNumOfIndiv->setText(QString::number(document_.individualNumber()) + Texts().IndividualsSuffix);
  LNumOfUnion->setText(QString::number(document_.unionNumber()) + Texts().UnionsSuffix);
  // Hidden while filling, so each addition is not redrawn on its own.
  LIndivs->setVisible(false);

  const QString groupText = Texts().LetterGroups[group];
  for (int32_t i = 0; i < document_.IndividualCount(); ++i) {
    // With 100 individuals, the progress bar and events are updated at i = 15, 31, 47, 63, 79 and
    // 95.
    if (i % 16 == 15) {
      progress.SetValue(i);
      QApplication::processEvents();
      QApplication::processEvents();
    }
    if (!self || generation != fillGeneration_) break;
    // Individual returns null for an index outside the library's list; that index is skipped.
    if (const IndividualPtr individual = document_.Individual(i)) {
      const QString surname = FromWinnowText(individual->Name);
      if (InLetterGroup(surname, group, groupText)) {
        auto* entry = new ListEntry(ListEntryText(document_, *individual));
        // Keeping the document index means that sorting and hiding do not change what is picked.
        entry->setData(Qt::UserRole, i);
        entry->setData(kSortKeyRole, ListSortKey(*individual));
        entry->setData(kSearchKeyRole, SearchKey(*individual));
        LIndivs->addItem(entry);
      }
    }
    if (group > 0) QApplication::processEvents();
    if (!self || generation != fillGeneration_) break;
  }
  // Every break reaches this line, and the call is static, so the wait cursor is restored even
  // after the window is deleted.
  QApplication::restoreOverrideCursor();
  // A deleted window or a newer fill leaves the list to that newer fill, and the list stays hidden
  // here.
  if (!self || generation != fillGeneration_) return;
  // New entries are added as shown, so the current search is applied again.
  if (!ESearch->text().isEmpty()) ApplySearch();
  LIndivs->setVisible(true);
}

void FListIndivs::BSeeIndivClick() {
  QListWidgetItem* selected = LIndivs->currentItem();
  // A current item that is not selected counts as no choice and brings up the warning.
  if (!selected || !selected->isSelected()) {
    kt::MessageBoxRequest box;
    box.parent = this;
    box.icon = QMessageBox::Warning;
    box.caption = Texts().AppTitle;
    box.text = Texts().MsgSelectIndividual;
    kt::ShowMessageBox(box);
    return;
  }
  // The handler gets the document index, not the list row.
  pick_(selected->data(Qt::UserRole).toInt());
}

void FListIndivs::LIndivsDblClick(QListWidgetItem* item) {
  // Made current first, so the picked entry is the one that was double-clicked.
  if (item) LIndivs->setCurrentItem(item);
  BSeeIndivClick();
}

void FListIndivs::BCloseClick() {
  close();
}

}  // namespace ktviewer
