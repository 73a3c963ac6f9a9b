#pragma once
// The advanced search page: places where individuals of a last name are
// found (with a part of a first name, years, a part of a place name and a
// minimum count), page by page; "View..." opens the wizard on one place.
#include <QWidget>
#include <memory>

#include "core/searches/advancedsearch.h"

class QAction;
class QKeyEvent;
class QLabel;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolBar;
class TResultList;

class TFormAdvancedSearch : public QWidget {
  Q_OBJECT
 public:
  explicit TFormAdvancedSearch(QWidget* parent = nullptr);
  ~TFormAdvancedSearch() override;

  QWidget* Panel1;
  QLineEdit* EditLastName;
  QLineEdit* EditFirstNameContains;
  QLineEdit* EditMinYear;
  QLineEdit* EditMaxYear;
  QCheckBox* CheckBoxVariants;  // every spelling sharing a sound code, remembered
  QLineEdit* EditNbIndividuals;
  QLineEdit* EditLocationContains;
  QPushButton* ButtonSearch;
  QToolBar* ToolBar;
  QLabel* LabelPages;
  TResultList* ListViewResults;
  QWidget* Panel2;
  QPushButton* Button1;
  QAction* ActionSearch;
  QAction* ActionPrevious;
  QAction* ActionNext;
  QAction* ActionView;

  std::unique_ptr<TAdvancedSearch> FAdvancedSearch;

  // A new search: the criteria of the edits, from page 1.
  void ActionSearchExecute();
  // The next or previous page of the places last searched, with their
  // criteria (not what the edits hold now).
  void ActionNextExecute();
  void ActionPreviousExecute();
  void ActionViewExecute();
  void ActionListUpdate();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;  // EditKeyDown
  void showEvent(QShowEvent* event) override;

 private:
  void RunSearch();
};

extern TFormAdvancedSearch* FormAdvancedSearch;
