#pragma once
// One client per user: the first vesk listens on a local socket; a second
// one asks it to bring its window up and ends, instead of adding a second
// tray icon and a second session.
#include <QObject>
#include <QString>

class QLocalServer;

class TSingleInstance : public QObject {
  Q_OBJECT
 public:
  // `name` is the local socket's name; the default is per user.
  explicit TSingleInstance(QString name = DefaultName(), QObject* parent = nullptr);
  ~TSingleInstance() override;

  // True when another instance answered and was asked to show itself: this
  // one should end. Otherwise this instance now listens (a socket left by a
  // crashed instance is taken over) and returns false.
  bool HandOverToRunningInstance();

  static QString DefaultName();

 signals:
  // A later instance asked this one to show its window.
  void ShowRequested();

 private:
  QString Name_;
  QLocalServer* Server_ = nullptr;
};
