#pragma once
// The read-only report lists of the search windows: grid lines, whole-row
// selection kept visible without focus, fixed column widths; each item
// carries the record-set row it shows. A click on a column's header sorts
// the rows by it (again: the other way); rows come in the server's order
// until then. Long texts end in an ellipsis, shown whole in a tooltip.
#include <QTreeWidget>
#include <string>
#include <utility>
#include <vector>

class TXMLRecord;

class TResultList : public QTreeWidget {
  Q_OBJECT
 public:
  // Columns as (caption, width); a width of 0 fills what the others leave.
  TResultList(QWidget* parent, const char* name,
              const std::vector<std::pair<const char*, int>>& columns);

  void AddRow(const TXMLRecord& row, const std::vector<std::string>& texts);
  const TXMLRecord* Row(QTreeWidgetItem* item) const;
  const TXMLRecord* SelectedRow() const;  // nullptr without selection
  // The texts of one line, for tests and screenshots.
  std::vector<std::string> Texts(int line) const;

  // Sorts by `column` (what a header click does); -1 goes back to no order.
  void SortBy(int column, Qt::SortOrder order);
  int SortColumn() const { return FSortColumn; }

  // How two cells of a column compare: numbers as numbers (before texts),
  // texts case-insensitively. Negative when `a` comes first in ascending
  // order. Cells that are empty or begin with "?" (an unknown year) come
  // after every other in either order.
  static int CompareCells(const QString& a, const QString& b);

 private:
  int FSortColumn = -1;
  Qt::SortOrder FSortOrder = Qt::AscendingOrder;
};
