#pragma once
// Moves the pages of a WAL database's log into the database file on a thread
// of its own, so that the connection whose commit fills the log (an upload
// in the middle of its transactions, a login) never waits for it.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace kt::server {

class SqliteConnection;

class SqliteCheckpointer {
public:
  // Checkpoints `path` whenever a commit leaves at least `pages` pages in
  // its log (SQLite's own threshold by default).
  explicit SqliteCheckpointer(std::string path, int pages = 1000);
  ~SqliteCheckpointer();
  SqliteCheckpointer(const SqliteCheckpointer&) = delete;
  SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

  // Hands the checkpoints of `connection`'s commits to this thread instead
  // of running them in the committing one. The connection must not outlive
  // this object.
  void Attach(SqliteConnection& connection);

private:
  static int OnCommit(void* self, sqlite3* db, const char* name, int pages);
  void Run();

  std::string path_;
  int pages_;
  std::mutex mutex_;
  std::condition_variable wanted_;
  bool pending_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kt::server
