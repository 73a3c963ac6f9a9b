/*
 * A resizable dialog that shows one raw record as read-only, unwrapped, fixed-width text, with a
 * help button and a close button. The owner puts text in with SetRecordText and then shows the
 * dialog. InitInfoCaptions reads the current text table each time it runs, so calling it again
 * refreshes the button and window captions.
 */
#include "finfosviewer.h"

#include <QFontDatabase>
#include <QGridLayout>

#include "deliveredfiles.h"
#include "texttable.h"
#include "viewersettings.h"

namespace ktviewer {

FInfosViewer::FInfosViewer(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FInfosViewer"));
  // Closing only hides the dialog and does not delete it, so its owner can keep the object and
  // show it again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  TInfos = new QPlainTextEdit(this);
  TInfos->setObjectName(QStringLiteral("TInfos"));
  TInfos->setReadOnly(true);
  TInfos->setLineWrapMode(QPlainTextEdit::NoWrap);
  TInfos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TInfos->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A fixed-width font keeps the columns of the record lines aligned.
  TInfos->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  BOnlineHelp = new QPushButton(this);
  BOnlineHelp->setObjectName(QStringLiteral("BOnlineHelp"));
  BOnlineHelp->setMinimumWidth(117);
  BClose = new QPushButton(this);
  BClose->setObjectName(QStringLiteral("BClose"));
  BClose->setMinimumWidth(89);
  // The default button, so Enter closes the dialog.
  BClose->setDefault(true);

  // The default arrangement at the default size (417 x 330); the record
  // text takes whatever the window gains.
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setVerticalSpacing(4);
  layout->addWidget(Label1, 0, 0, 1, 2);
  layout->addWidget(TInfos, 1, 0, 1, 2);
  layout->addWidget(BOnlineHelp, 2, 0, Qt::AlignLeft);
  layout->addWidget(BClose, 2, 1, Qt::AlignRight);
  layout->setRowStretch(1, 1);
  setSizeGripEnabled(true);
  resize(417, 330);
  connect(BOnlineHelp, &QPushButton::clicked, this, &FInfosViewer::BOnlineHelpClick);
  connect(BClose, &QPushButton::clicked, this, &FInfosViewer::BCloseClick);
  InitInfoCaptions();
}

void FInfosViewer::InitInfoCaptions() {
  BOnlineHelp->setText(Texts().InfoHelpCaption);
  BClose->setText(Texts().InfoCloseCaption);
  setWindowTitle(Texts().AppTitle);
}

void FInfosViewer::SetRecordText(const QString& record) {
  QString shown = record;
  // Records end their lines with CR LF; removing each '\r' leaves one line feed per line, and
  // QPlainTextEdit splits on line feeds.
  shown.remove(u'\r');
  TInfos->setPlainText(shown);
}

void FInfosViewer::BOnlineHelpClick() {
  // The help page is on the configured web host and goes through OpenURL, so a hook can catch it.
  OpenURL(SoftLinkUrl(QStringLiteral("ktviewer/infowindowhelp.asp")));
}

void FInfosViewer::BCloseClick() {
  // Hides the dialog and, when it runs under exec, ends it with Accepted.
  accept();
}

}  // namespace ktviewer
