#pragma once
// FPersonPage: the primary individual for a reader (names, events with
// dates and places, families, notes and sources), with the raw GEDCOM lines
// one click away. A person's link moves the tree and the page to them.
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <functional>

#include "viewerdocument.h"

namespace ktviewer {

class FPersonPage : public QDialog {
  Q_OBJECT
 public:
  // Makes an individual primary in the main window.
  using MoveHandler = std::function<void(int32_t individual)>;
  FPersonPage(const ViewerDocument& document, MoveHandler move, QWidget* parent = nullptr);

  // Shows individual `indiv`; the raw lines stay shown or hidden as they were.
  void ShowPerson(int32_t indiv);
  int32_t person() const { return person_; }

  QTextBrowser* TPage;
  QPushButton* BRawLines;
  QPlainTextEdit* TInfos;  // the raw record, indented by level
  QPushButton* BClose;

  // A click on a link of the page.
  void TPageLinkClick(const QUrl& link);
  void BRawLinesClick();

 private:
  void InitCaptions();
  const ViewerDocument& document_;
  MoveHandler move_;
  int32_t person_ = -1;
};

}  // namespace ktviewer
