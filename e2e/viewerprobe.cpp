// Preloaded into a ktviewer process started by the end-to-end test
// (LD_PRELOAD), so that the real program, unchanged, tells the test what it
// shows. With KINTRAIL_VIEWER_PROBE=<path without extension> set, it waits
// until the main window's title names KINTRAIL_VIEWER_PROBE_FILE (the file is
// loaded and shown), then writes <path>.txt (the title and every named
// label's text, one "objectName<TAB>text" a line, line ends as \n), grabs the
// window into <path>.png and quits through the File menu's Quit command.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace {

QWidget* MainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QLatin1String("FPrincipal") && widget->isVisible()) return widget;
  return nullptr;
}

bool Report(QWidget& window, const QString& path) {
  QString text = QStringLiteral("windowTitle\t") + window.windowTitle() + u'\n';
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (label->objectName().isEmpty()) continue;
    QString shown = label->text();
    shown.replace(u'\r', QString()).replace(u'\n', QStringLiteral("\\n"));
    text += label->objectName() + u'\t' + shown + u'\n';
  }
  QFile file(path + QStringLiteral(".txt"));
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(text.toUtf8());
  return window.grab().save(path + QStringLiteral(".png"));
}

void StartProbe() {
  const QString path = qEnvironmentVariable("KINTRAIL_VIEWER_PROBE");
  const QString expected = qEnvironmentVariable("KINTRAIL_VIEWER_PROBE_FILE");
  if (path.isEmpty() || expected.isEmpty()) return;
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(100);
  // Seen once loaded; reported at the next tick so that the boxes are painted.
  auto seen = std::make_shared<bool>(false);
  QObject::connect(timer, &QTimer::timeout, [timer, path, expected, seen] {
    QWidget* window = MainWindow();
    if (!window || !window->windowTitle().contains(expected)) return;
    if (!*seen) {
      *seen = true;
      return;
    }
    timer->stop();
    Report(*window, path);
    if (auto* quit = window->findChild<QAction*>(QStringLiteral("MQuit")))
      quit->trigger();
    else
      QCoreApplication::exit(3);
  });
  timer->start();
}

}  // namespace

// Runs as the application object is made, before main() goes on.
Q_COREAPP_STARTUP_FUNCTION(StartProbe)
