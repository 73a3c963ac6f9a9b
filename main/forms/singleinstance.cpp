#include "forms/singleinstance.h"

#include <unistd.h>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr int HandOverTimeoutMs = 2000;
constexpr char ShowCommand[] = "show\n";
}  // namespace

TSingleInstance::TSingleInstance(QString name, QObject* parent)
    : QObject(parent), Name_(std::move(name)) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::DefaultName() {
  return QStringLiteral("kintrail-vesk-%1").arg(::getuid());
}

bool TSingleInstance::HandOverToRunningInstance() {
  {
    QLocalSocket running;
    running.connectToServer(Name_);
    if (running.waitForConnected(HandOverTimeoutMs)) {
      running.write(ShowCommand);
      running.waitForBytesWritten(HandOverTimeoutMs);
      running.disconnectFromServer();
      return true;
    }
  }
  // Nobody answers: a socket file left by an instance that crashed is stale.
  QLocalServer::removeServer(Name_);
  Server_ = new QLocalServer(this);
  Server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!Server_->listen(Name_)) return false;  // run alone rather than not at all
  connect(Server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = Server_->nextPendingConnection()) {
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        // Only the one command exists; anything else is ignored.
        if (peer->readAll().startsWith(ShowCommand)) emit ShowRequested();
      });
    }
  });
  return false;
}
