#pragma once
// The world search page: a last name and a range of years; the genealogists
// found appear on the map where they live.
#include <QWidget>

class TFormWorldSearch : public QWidget {
  Q_OBJECT
 public:
  explicit TFormWorldSearch(QWidget* parent = nullptr);
};

extern TFormWorldSearch* FormWorldSearch;
