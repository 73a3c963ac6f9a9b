#pragma once
// The read-only report lists of the search windows: grid lines, whole-row
// selection kept visible without focus, fixed column widths; each item
// carries the record-set row it shows.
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
};
