/*
 * Wraps SQLite's C interface: statements bind parameters and read columns, connections open a
 * database and run SQL, and two scope-bound classes run BEGIN ... COMMIT around their lifetime.
 * Each failing call is turned into a SqliteError that carries SQLite's result code. A process-wide
 * count of ended write transactions is raised by SqliteTransaction when it commits or rolls back.
 * This count lets the busy handler of a connection waiting for the write lock wake as soon as a
 * write of this process ends. LetWaitersThrough lets a job made of many short transactions pause
 * until those waiters have got in.
 */
#include "sqlite_connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kt::server {
namespace {

// Steady clock, so a busy deadline does not move when the wall clock is set.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One instance is shared by all connections through Turns(). `ended` only grows, and only under
// `mutex`; `waiting` is atomic because LetWaitersThrough first reads it without the lock.
struct WriteTurns {
  std::mutex mutex;
  std::condition_variable changed;
  uint64_t ended = 0;  // write transactions ended so far
  std::atomic<int> waiting{0};
};

WriteTurns& Turns() {
  static WriteTurns turns;
  return turns;
}

// A non-null `db` gives the connection's own message; otherwise only the generic text for `code`
// is available.
[[noreturn]] void Fail(sqlite3* db, int code, std::string_view what) {
  throw SqliteError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)), code);
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) Fail(db, rc, "prepare " + std::string(sql.substr(0, 60)));
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}
SqliteStatement& SqliteStatement::Bind(int index, double value) {
  sqlite3_bind_double(stmt_, index, value);
  return *this;
}
SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the viewed string may end as soon as Bind
  // returns.
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}
SqliteStatement& SqliteStatement::BindUncopied(int index, std::string_view text) {
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  return *this;
}
SqliteStatement& SqliteStatement::BindBlob(int index, std::string_view bytes) {
  sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  return *this;
}
SqliteStatement& SqliteStatement::BindNull(int index) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}

// Any other code throws, including SQLITE_BUSY once the busy handler has given up.
bool SqliteStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(db_, rc, "step");
}

void SqliteStatement::Reset() {
  // Reset alone keeps the bindings. Clearing them sets every parameter to NULL until it is bound
  // again and drops the pointers handed over by BindUncopied.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
double SqliteStatement::Double(int column) const { return sqlite3_column_double(stmt_, column); }
std::string SqliteStatement::Text(int column) const {
  // The column is read as a blob so embedded zero bytes are kept. A NULL or empty value gives a
  // null pointer, and so an empty string.
  const void* data = sqlite3_column_blob(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}
std::string_view SqliteStatement::View(int column) const {
  const void* data = sqlite3_column_blob(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  return data ? std::string_view(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string_view();
}
bool SqliteStatement::IsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}
std::optional<int64_t> SqliteStatement::OptionalInt(int column) const {
  if (IsNull(column)) return std::nullopt;
  return Int(column);
}
std::optional<double> SqliteStatement::OptionalDouble(int column) const {
  if (IsNull(column)) return std::nullopt;
  return Double(column);
}

namespace {

// Memory statistics put one process-wide mutex around every allocation of
// SQLite; the server's threads would queue on it. Must precede initialisation.
void ConfigureOnce() {
  // A function-local static runs the lambda once, even when several threads open connections at
  // the same time.
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_initialize();
    return true;
  }();
  (void)configured;
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path) {
  ConfigureOnce();
  // With NOMUTEX, SQLite does not lock the connection itself, so only one thread at a time may use
  // it.
  const int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    // A failed open may still return a handle that holds the message. It is closed here because
    // the destructor does not run when a constructor throws.
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError("open " + path + ": " + message, rc);
  }
  sqlite3_busy_handler(db_, &SqliteConnection::WaitWhileBusy, this);
  sqlite3_extended_result_codes(db_, 1);
}

SqliteConnection::~SqliteConnection() { sqlite3_close(db_); }

void SqliteConnection::Execute(std::string_view sql) {
  char* message = nullptr;
  // The copy supplies the terminating zero that a string_view may lack. sqlite3_exec runs every
  // statement in the text in turn, which Migrate relies on.
  const std::string text(sql);
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    const std::string what = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw SqliteError("exec: " + what, rc);
  }
}

int64_t SqliteConnection::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int SqliteConnection::Changes() const { return sqlite3_changes(db_); }

void SqliteConnection::SetBusyTimeout(int milliseconds) { busyTimeoutMs_ = milliseconds; }

// SQLite's busy handler: true to try again. A write of another process is
// polled every 20 ms; one of this process wakes the waiter when it ends.
int SqliteConnection::WaitWhileBusy(void* context, int attempts) {
  auto* self = static_cast<SqliteConnection*>(context);
  const int64_t now = NowMs();
  // `attempts` is 0 on the first call of each busy episode, so the timeout counts from there. For
  // example, with 10000 ms from t=5000, a call at 14990 waits at most 10 ms, and one at 15000
  // returns 0, so SQLite reports SQLITE_BUSY.
  if (attempts == 0) self->busySinceMs_ = now;
  const int64_t left = self->busySinceMs_ + self->busyTimeoutMs_ - now;
  if (left <= 0) return 0;
  WriteTurns& turns = Turns();
  std::unique_lock lock(turns.mutex);
  // `seen` is taken under the lock, so any write of this process ending after this point wakes the
  // waiter early.
  const uint64_t seen = turns.ended;
  turns.waiting.fetch_add(1);
  turns.changed.wait_for(lock, std::chrono::milliseconds(std::min<int64_t>(left, 20)),
                         [&] { return turns.ended != seen; });
  turns.waiting.fetch_sub(1);
  // After leaving the count, wakes LetWaitersThrough, which waits on the same condition variable
  // for `waiting` to reach 0.
  turns.changed.notify_all();
  return 1;
}

namespace write_turns {

void Ended() {
  WriteTurns& turns = Turns();
  {
    std::lock_guard lock(turns.mutex);
    // The increment happens under the lock, so a waiter between reading `seen` and starting to
    // wait cannot miss it.
    ++turns.ended;
  }
  turns.changed.notify_all();
}

void LetWaitersThrough(int maxMs) {
  WriteTurns& turns = Turns();
  if (turns.waiting.load() == 0) return;
  // A woken waiter leaves the count before it takes the lock: a short pause
  // once nobody waits lets it take it (or come back to wait again).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  std::unique_lock lock(turns.mutex);
  // wait_until returns true once nobody waits before the deadline. After a 1 ms pause without the
  // lock, the function returns if the count is still 0; otherwise it waits again for the time
  // left. It returns false at the deadline, which ends the loop.
  while (turns.changed.wait_until(lock, deadline, [&] { return turns.waiting.load() == 0; })) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock.lock();
    if (turns.waiting.load() == 0) return;
  }
}

}  // namespace write_turns

SqliteReadTransaction::SqliteReadTransaction(SqliteConnection& connection) : connection_(connection) {
  // A plain BEGIN is deferred: the transaction's single view of the database starts at its first
  // read.
  connection_.Execute("BEGIN");
}

SqliteReadTransaction::~SqliteReadTransaction() {
  try {
    connection_.Execute("COMMIT");
  } catch (...) {
    // A destructor must not throw, so a failed COMMIT falls back to ROLLBACK and any error is
    // swallowed.
    try {
      connection_.Execute("ROLLBACK");
    } catch (...) {
    }
  }
}

SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : connection_(connection) {
  // IMMEDIATE takes the write lock at once, so any waiting happens here in the busy handler,
  // before the first statement.
  connection_.Execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
  // `done_` stays false when Commit was never called or its COMMIT threw. Either way Ended runs
  // exactly once per constructed transaction: here or in Commit.
  if (!done_) {
    try {
      connection_.Execute("ROLLBACK");
    } catch (...) {
    }
    write_turns::Ended();
  }
}

void SqliteTransaction::Commit() {
  connection_.Execute("COMMIT");
  // Set only after COMMIT succeeds, so a failed commit is rolled back by the destructor.
  done_ = true;
  write_turns::Ended();
}

}  // namespace kt::server
