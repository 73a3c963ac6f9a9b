/*
 * Builds a fixed-size About dialog by hand. The constructor places every label, picture, separator
 * and button at fixed pixel positions, connects the buttons and the logo to their actions, and
 * then calls InitAboutCaptions. InitAboutCaptions fills all visible text from the current language
 * table. StartSysInfo looks for a system-information program on PATH and shows a message box when
 * none is found or it cannot be started.
 */
#include "frmabout.h"

#include <QApplication>
#include <QStyle>

#include "deliveredfiles.h"
#include "kintrail/platform_qt/messagebox.h"
#include "sysinfo.h"
#include "texttable.h"
#include "viewersettings.h"

namespace ktviewer {

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  // The 502x348 size matches the layout below: a light band 280 pixels high at the top, a
  // two-pixel separator at 284–285, and the buttons between 298 and 326.
  setFixedSize(502, 348);

  // Created first so the later siblings stack above it. A border width of 0 makes FilledShape
  // paint the whole rectangle in the fill colour.
  auto* background = new FilledShape(QColor(238, 238, 238), QColor(), 0, this);
  background->setGeometry(0, 0, 502, 280);
  picIcon = new QLabel(this);
  picIcon->setObjectName(QStringLiteral("picIcon"));
  picIcon->setGeometry(16, 16, 32, 32);
  // A missing picture gives a null pixmap, and then the style's standard info icon is drawn
  // instead, so the corner is never blank.
  const QPixmap icon = DeliveredPicture(QStringLiteral("ktviewer.png"));
  picIcon->setPixmap(icon.isNull()
                         ? style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(32, 32)
                         : icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  lblTitle = new QLabel(this);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setGeometry(64, 16, 240, 24);
  QFont titleFont = lblTitle->font();
  titleFont.setBold(true);
  titleFont.setPixelSize(18);
  lblTitle->setFont(titleFont);
  lblVersion = new QLabel(this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  lblVersion->setGeometry(64, 44, 240, 18);
  Image1 = new ClickableLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(306, 12, 180, 63);
  // The logo is set unscaled into its 180x63 label.
  Image1->setPixmap(DeliveredPicture(QStringLiteral("logo.jpg")));
  Image1->setCursor(Qt::PointingHandCursor);
  lblDescription = new QLabel(this);
  lblDescription->setObjectName(QStringLiteral("lblDescription"));
  lblDescription->setGeometry(64, 84, 422, 48);
  lblDescription->setWordWrap(true);
  lblDisclaimer = new QLabel(this);
  lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
  lblDisclaimer->setGeometry(16, 136, 470, 136);
  lblDisclaimer->setWordWrap(true);
  lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Two one-pixel lines, grey above white, draw an etched separator between the text band and the
  // buttons.
  auto* greyLine = new FilledShape(QColor(128, 128, 128), QColor(), 0, this);
  greyLine->setGeometry(8, 284, 486, 1);
  auto* whiteLine = new FilledShape(QColor(255, 255, 255), QColor(), 0, this);
  whiteLine->setGeometry(8, 285, 486, 1);
  cmdOK = new QPushButton(this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setGeometry(382, 298, 104, 28);
  // OK is the default button, so Enter accepts. The system-info button is not auto-default, so
  // giving it focus does not move Enter to it.
  cmdOK->setDefault(true);
  cmdOK->setAutoDefault(true);
  cmdSysInfo = new QPushButton(this);
  cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
  cmdSysInfo->setGeometry(262, 298, 112, 28);
  cmdSysInfo->setAutoDefault(false);

  // Enter presses OK as the default button; Esc rejects the dialog, which
  // closes it the same way.
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
  // The lambda captures nothing and reads the home page address each time the logo is clicked.
  connect(Image1, &ClickableLabel::Clicked, this, [] { OpenURL(HomePageUrl()); });
  InitAboutCaptions();
}

// Calling this again re-reads every caption from the current text table.
void frmAbout::InitAboutCaptions() {
  const TextTable& t = Texts();
  cmdOK->setText(t.AboutOkCaption);
  cmdSysInfo->setText(t.AboutSysInfoCaption);
  lblDescription->setText(t.AboutDescription);
  lblTitle->setText(t.AboutTitle);
  lblVersion->setText(t.VersionText);
  QString explanation = t.GedcomExplanation;
  // Each CR LF pair in the text becomes a single LF before it reaches the word-wrapped label.
  lblDisclaimer->setText(explanation.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // The title is the prefix followed directly by the application title; no separator is added
  // here.
  setWindowTitle(t.AboutPrefix + t.AppTitle);
}

void frmAbout::StartSysInfo() {
  const QString program = FindSysInfoProgram(qEnvironmentVariable("PATH"));
  // Returns early only when a program was found and it started. An empty path and a failed start
  // both fall through to the message.
  if (!program.isEmpty() && StartProgram(program)) return;
  // A box with no icon and only an OK button, parented to this dialog and titled with the
  // application title.
  kt::MessageBoxRequest box;
  box.parent = this;
  box.icon = QMessageBox::NoIcon;
  box.caption = Texts().AppTitle;
  box.text = Texts().MsgSysInfoUnavailable;
  box.buttons = QMessageBox::Ok;
  kt::ShowMessageBox(box);
}

}  // namespace ktviewer
