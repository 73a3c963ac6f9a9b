/*
 * Implements the report lists: TSortedItem orders rows with CompareCells while keeping unknown
 * cells last, TElidedTipDelegate shows elided texts whole, and TResultList sets up the columns and
 * header-click sorting. SortBy records the column and order that AddRow reapplies after each
 * insertion. Each item stores only its record's address, so Row's pointer is usable only while
 * that record lives.
 */
#include "forms/resultlist.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "core/transport/xmlrecordset.h"

namespace {

// An item ordered by TResultList::CompareCells, with unknown cells last
// whichever way the list is sorted.
class TSortedItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override {
    const QTreeWidget* list = treeWidget();
    // An item not yet in a list has no sort column and compares by column 0.
    const int column = list ? list->sortColumn() : 0;
    const QString a = text(column), b = other.text(column);
    const bool aLast = TResultListUnknown(a), bLast = TResultListUnknown(b);
    if (aLast != bLast) {
      // Sorting descending reverses this answer: keep the unknown ones last.
      const bool descending = list && list->header()->sortIndicatorOrder() == Qt::DescendingOrder;
      // Ascending, the known cell is the lesser, so "1850" precedes "?". Descending, Qt reverses
      // the answer, so returning aLast then puts the unknown cell last again.
      return descending ? aLast : bLast;
    }
    return TResultList::CompareCells(a, b) < 0;
  }
  static bool TResultListUnknown(const QString& text) {
    return text.isEmpty() || text.startsWith(QLatin1Char('?'));
  }
};

// Shows a cell's whole text as a tooltip when the column is too narrow for it.
class TElidedTipDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    const int room = option.rect.width() - 8;  // the padding of the cells
    if (!text.isEmpty() && option.fontMetrics.horizontalAdvance(text) > room) {
      QToolTip::showText(event->globalPos(), text, view);
      return true;
    }
    // A text that fits hides any open tooltip, and the event is still consumed, so no default
    // tooltip appears for it.
    QToolTip::hideText();
    return true;
  }
};

}  // namespace

int TResultList::CompareCells(const QString& a, const QString& b) {
  bool aNumber = false, bNumber = false;
  // Both cells are trimmed first, so " 12" parses as 12; anything that is not a whole integer
  // leaves its flag false.
  const qlonglong x = a.trimmed().toLongLong(&aNumber), y = b.trimmed().toLongLong(&bNumber);
  // Numbers compare by value: "9" precedes "10", which text order would reverse.
  if (aNumber && bNumber) return x < y ? -1 : x > y ? 1 : 0;
  if (aNumber != bNumber) return aNumber ? -1 : 1;  // numbers before texts
  const int folded = a.compare(b, Qt::CaseInsensitive);
  // The case-insensitive order decides; only texts that differ just by case fall back to the
  // case-sensitive compare, so 0 means identical texts.
  return folded != 0 ? folded : a.compare(b);
}

void TResultList::SortBy(int column, Qt::SortOrder order) {
  FSortColumn = column;
  FSortOrder = order;
  header()->setSortIndicatorShown(column >= 0);
  // With a negative column nothing is re-sorted: the rows keep their present order, and AddRow
  // stops sorting new ones.
  if (column < 0) return;
  header()->setSortIndicator(column, order);
  sortItems(column, order);
}

TResultList::TResultList(QWidget* parent, const char* name,
                         const std::vector<std::pair<const char*, int>>& columns)
    : QTreeWidget(parent) {
  setObjectName(name);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAllColumnsShowFocus(true);
  // Grid lines, and the selection drawn the same with or without focus.
  setStyleSheet(
      "QTreeView::item { border-right: 1px solid palette(midlight); border-bottom: 1px solid "
      "palette(midlight); padding: 1px 3px; }"
      "QTreeView::item:selected { background: palette(highlight); color: "
      "palette(highlighted-text); }");
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setItemDelegate(new TElidedTipDelegate(this));
  header()->setSectionsClickable(true);
  // The first click on a column sorts ascending, each further one the other way.
  connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
    SortBy(column, column == FSortColumn && FSortOrder == Qt::AscendingOrder
                       ? Qt::DescendingOrder
                       : Qt::AscendingOrder);
  });
  QStringList captions;
  for (const auto& column : columns) captions << column.first;
  setHeaderLabels(captions);
  header()->setStretchLastSection(false);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    const int width = columns[static_cast<size_t>(i)].second;
    // setStretchLastSection is off, so only the columns given width 0 take up the spare width.
    header()->setSectionResizeMode(i, width ? QHeaderView::Interactive : QHeaderView::Stretch);
    if (width) setColumnWidth(i, width);
  }
}

void TResultList::AddRow(const TXMLRecord& row, const std::vector<std::string>& texts) {
  auto* item = new TSortedItem(this);
  for (int i = 0; i < static_cast<int>(texts.size()); ++i)
    item->setText(i, QString::fromStdString(texts[static_cast<size_t>(i)]));
  // The record's address goes into column 0's user role as a const void*, and Row casts it back;
  // the item holds no copy of the record.
  item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<const void*>(&row)));
  // A page of rows keeps the order the user chose.
  if (FSortColumn >= 0) sortItems(FSortColumn, FSortOrder);
}

const TXMLRecord* TResultList::Row(QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  return static_cast<const TXMLRecord*>(item->data(0, Qt::UserRole).value<const void*>());
}

const TXMLRecord* TResultList::SelectedRow() const {
  const auto items = selectedItems();
  return items.isEmpty() ? nullptr : Row(items.front());
}

std::vector<std::string> TResultList::Texts(int line) const {
  std::vector<std::string> texts;
  const QTreeWidgetItem* item = topLevelItem(line);
  // A line outside the list gives an empty vector.
  if (!item) return texts;
  for (int i = 0; i < columnCount(); ++i) texts.push_back(item->text(i).toStdString());
  return texts;
}
