#include "forms/resultlist.h"

#include <QHeaderView>

#include "core/transport/xmlrecordset.h"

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
  QStringList captions;
  for (const auto& column : columns) captions << column.first;
  setHeaderLabels(captions);
  header()->setStretchLastSection(false);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    const int width = columns[static_cast<size_t>(i)].second;
    header()->setSectionResizeMode(i, width ? QHeaderView::Interactive : QHeaderView::Stretch);
    if (width) setColumnWidth(i, width);
  }
}

void TResultList::AddRow(const TXMLRecord& row, const std::vector<std::string>& texts) {
  auto* item = new QTreeWidgetItem(this);
  for (int i = 0; i < static_cast<int>(texts.size()); ++i)
    item->setText(i, QString::fromStdString(texts[static_cast<size_t>(i)]));
  item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<const void*>(&row)));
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
  if (!item) return texts;
  for (int i = 0; i < columnCount(); ++i) texts.push_back(item->text(i).toStdString());
  return texts;
}
