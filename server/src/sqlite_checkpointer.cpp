#include "sqlite_checkpointer.h"

#include <sqlite3.h>

#include <memory>

#include "sqlite_connection.h"

namespace kt::server {

SqliteCheckpointer::SqliteCheckpointer(std::string path, int pages)
    : path_(std::move(path)), pages_(pages), thread_([this] { Run(); }) {}

SqliteCheckpointer::~SqliteCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wanted_.notify_all();
  thread_.join();
}

void SqliteCheckpointer::Attach(SqliteConnection& connection) {
  // Replaces the hook through which SQLite checkpoints after a commit.
  sqlite3_wal_hook(connection.handle(), &SqliteCheckpointer::OnCommit, this);
}

int SqliteCheckpointer::OnCommit(void* self, sqlite3*, const char*, int pages) {
  auto* checkpointer = static_cast<SqliteCheckpointer*>(self);
  if (pages < checkpointer->pages_) return SQLITE_OK;
  {
    std::lock_guard lock(checkpointer->mutex_);
    checkpointer->pending_ = true;
  }
  checkpointer->wanted_.notify_one();
  return SQLITE_OK;
}

void SqliteCheckpointer::Run() {
  std::unique_ptr<SqliteConnection> connection;
  std::unique_lock lock(mutex_);
  for (;;) {
    wanted_.wait(lock, [&] { return stopping_ || pending_; });
    if (stopping_) return;
    pending_ = false;
    lock.unlock();
    try {
      if (!connection) {
        connection = std::make_unique<SqliteConnection>(path_);
        // A connection knows the database is in WAL mode once it has read it.
        connection->Execute("PRAGMA journal_mode=WAL");
      }
      // Passive: copies what no reader still needs and waits for no one.
      sqlite3_wal_checkpoint_v2(connection->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } catch (...) {
      // Left to the next commit that fills the log.
    }
    lock.lock();
  }
}

}  // namespace kt::server
