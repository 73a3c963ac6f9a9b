/*
 * Sends desktop actions (opening a URL, starting a program, running a dialog modally) through a
 * hook when one is set, and through the Qt call otherwise. It also finds files and pictures
 * delivered beside the program. Each hook is a function-local static, created on first use and
 * shared by every caller.
 */
#include "deliveredfiles.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "kintrail/platform/folders.h"

namespace ktviewer {

kt::Hook<void(const QString& url)>& UrlOpenerHook() {
  static kt::Hook<void(const QString& url)> hook;
  return hook;
}

kt::Hook<bool(const QString& program, const QStringList& arguments)>& ProgramStarterHook() {
  static kt::Hook<bool(const QString& program, const QStringList& arguments)> hook;
  return hook;
}

kt::Hook<int(QDialog&)>& ModalRunnerHook() {
  static kt::Hook<int(QDialog&)> hook;
  return hook;
}

QString DeliveredFile(const QString& name) {
  return QString::fromStdString(kt::DeliveredFile(name.toStdString()));
}

QPixmap DeliveredPicture(const QString& name) {
  const QString path = DeliveredFile(name);
  return QFileInfo::exists(path) ? QPixmap(path) : QPixmap();
}

QCursor SelectCursor() {
  const QPixmap picture = DeliveredPicture(QStringLiteral("select.png"));
  // A missing or unreadable select.png gives a null pixmap; otherwise the hot spot is pixel (1,1).
  if (picture.isNull()) return QCursor(Qt::PointingHandCursor);
  return QCursor(picture, 1, 1);
}

void OpenURL(const QString& url) {
  // A set hook replaces the desktop call entirely; QDesktopServices is not reached.
  if (UrlOpenerHook()) {
    UrlOpenerHook()(url);
    return;
  }
  QDesktopServices::openUrl(QUrl(url));
}

bool StartProgram(const QString& program, const QStringList& arguments) {
  if (ProgramStarterHook()) return ProgramStarterHook()(program, arguments);
  return QProcess::startDetached(program, arguments);
}

int RunModal(QDialog& dialog) {
  if (ModalRunnerHook()) return ModalRunnerHook()(dialog);
  return dialog.exec();
}

}  // namespace ktviewer
