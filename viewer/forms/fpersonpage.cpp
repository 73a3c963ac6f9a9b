/*
 * A dialog that shows one individual's page as HTML above that individual's raw record, in a
 * vertical splitter; the raw-lines button shows or hides the record. ShowPerson fills both parts
 * from the document by index. When a link in the page leads to another individual, the move
 * handler is called and the dialog then shows that individual.
 */
#include "fpersonpage.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QSplitter>

#include "personpage.h"
#include "texttable.h"

namespace ktviewer {

FPersonPage::FPersonPage(const ViewerDocument& document, MoveHandler move, QWidget* parent)
    : QDialog(parent), document_(document), move_(std::move(move)) {
  setObjectName(QStringLiteral("FPersonPage"));
  TPage = new QTextBrowser(this);
  TPage->setObjectName(QStringLiteral("TPage"));
  // The browser does not follow links itself; anchorClicked hands them to TPageLinkClick.
  TPage->setOpenLinks(false);
  TInfos = new QPlainTextEdit(this);
  TInfos->setObjectName(QStringLiteral("TInfos"));
  TInfos->setReadOnly(true);
  TInfos->setLineWrapMode(QPlainTextEdit::NoWrap);
  TInfos->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The raw record starts hidden, and the button caption follows that state.
  TInfos->hide();
  BRawLines = new QPushButton(this);
  BRawLines->setObjectName(QStringLiteral("BRawLines"));
  BClose = new QPushButton(this);
  BClose->setObjectName(QStringLiteral("BClose"));
  BClose->setDefault(true);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(TPage);
  split->addWidget(TInfos);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(split, 0, 0, 1, 2);
  layout->addWidget(BRawLines, 1, 0, Qt::AlignLeft);
  layout->addWidget(BClose, 1, 1, Qt::AlignRight);
  layout->setRowStretch(0, 1);
  setSizeGripEnabled(true);
  resize(480, 420);

  connect(TPage, &QTextBrowser::anchorClicked, this, &FPersonPage::TPageLinkClick);
  connect(BRawLines, &QPushButton::clicked, this, &FPersonPage::BRawLinesClick);
  connect(BClose, &QPushButton::clicked, this, &QDialog::accept);
  InitCaptions();
}

void FPersonPage::InitCaptions() {
  // The caption depends on whether the raw text is visible, so calling InitCaptions after the
  // toggle names the next action.
  BRawLines->setText(TInfos->isHidden() ? Texts().PageShowRaw : Texts().PageHideRaw);
  BClose->setText(Texts().InfoCloseCaption);
}

void FPersonPage::ShowPerson(int32_t indiv) {
  const IndividualPtr individual = document_.Individual(indiv);
  // An index outside the list leaves the page, the title and person_ unchanged.
  if (!individual) return;
  person_ = indiv;
  setWindowTitle(Texts().InfoCaptionPrefix + document_.FullNameOf(*individual));
  TPage->setHtml(PersonPageHtml(document_, indiv, Texts()));
  QString raw = document_.RecordForDisplay(individual->gedcomString);
  // Removing each '\r' leaves a single line feed at the end of each CR LF line.
  raw.remove(u'\r');
  TInfos->setPlainText(raw);
}

void FPersonPage::TPageLinkClick(const QUrl& link) {
  const int32_t target = PersonOfLink(link);
  // Individual gives null for any index outside the list, so a link that names no individual does
  // nothing.
  if (!document_.Individual(target)) return;
  // The move handler may be empty; this page is updated either way.
  if (move_) move_(target);
  ShowPerson(target);
}

void FPersonPage::BRawLinesClick() {
  TInfos->setHidden(!TInfos->isHidden());
  InitCaptions();
}

}  // namespace ktviewer
