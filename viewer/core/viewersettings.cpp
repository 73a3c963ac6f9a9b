/*
 * Reads and writes the viewer's settings through a new QSettings object for each call, so every
 * getter sees what any earlier setter wrote and no store object is kept between calls. The getters
 * repair what they read: the language is clamped to a range, the folder falls back to the home
 * folder and always ends with '/', and the host loses its trailing slashes. The two URL helpers
 * build their addresses on WebHost.
 */
#include "viewersettings.h"

#include <QDir>
#include <QSettings>
#include <algorithm>

#include "kintrail/platform/folders.h"

namespace ktviewer {

namespace {

// Each call opens the same per-user INI store; returning by value relies on guaranteed copy
// elision, since QSettings cannot be copied.
QSettings Store() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kintrail"),
                   QStringLiteral("KTViewer"));
}

QString WithTrailingSlash(QString folder) {
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

}  // namespace

int ViewerSettings::Language(int lastLanguage) {
  bool ok = false;
  const int stored = Store()
                         .value(QStringLiteral("options/language"), QStringLiteral("0"))
                         .toString()
                         .trimmed()
                         .toInt(&ok);
  // Trimmed first, so " 1 " counts as 1; with lastLanguage 1, "7" gives 1, "-2" gives 0, and "abc"
  // fails toInt and gives 0.
  return ok ? std::clamp(stored, 0, lastLanguage) : 0;
}

void ViewerSettings::SetLanguage(int languageIndex) {
  Store().setValue(QStringLiteral("options/language"), QString::number(languageIndex));
}

QString ViewerSettings::GedPath() {
  // The folder of the last file opened; the home folder at first, or when
  // that folder is gone (the program's own folder holds no user's file).
  const QString folder = Store().value(QStringLiteral("path/gedpath")).toString();
  // A value never set reads as empty, so the first run and a deleted folder both give the home
  // folder.
  if (folder.isEmpty() || !QDir(folder).exists()) return WithTrailingSlash(QDir::homePath());
  return WithTrailingSlash(folder);
}

void ViewerSettings::SetGedPath(const QString& folder) {
  Store().setValue(QStringLiteral("path/gedpath"), folder);
}

QString ViewerSettings::WebHost() {
  QString host = Store()
                     .value(QStringLiteral("options/webhost"), QString::fromLatin1(kDefaultWebHost))
                     .toString();
  while (host.endsWith(u'/')) host.chop(1);
  return host.isEmpty() ? QString::fromLatin1(kDefaultWebHost) : host;
}

QString HomePageUrl() {
  return ViewerSettings::WebHost() + u'/';
}

QString SoftLinkUrl(const QString& keyword) {
  return ViewerSettings::WebHost() + QStringLiteral("/web/_client/softlinks.asp?folder=") + keyword;
}

}  // namespace ktviewer
