#pragma once
// A thin RAII layer over SQLite's C interface.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kt::server {

class SqliteError : public std::runtime_error {
public:
  SqliteError(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }

private:
  int code_;
};

class SqliteStatement {
public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Parameters count from 1.
  SqliteStatement& Bind(int index, int64_t value);
  SqliteStatement& Bind(int index, double value);
  SqliteStatement& Bind(int index, std::string_view text);
  // Binds the text without copying it: it must stay valid and unchanged
  // until the statement is bound again, reset or destroyed.
  SqliteStatement& BindUncopied(int index, std::string_view text);
  SqliteStatement& BindBlob(int index, std::string_view bytes);
  SqliteStatement& BindNull(int index);
  template <typename T>
  SqliteStatement& Bind(int index, const std::optional<T>& value) {
    if (value) return Bind(index, *value);
    return BindNull(index);
  }
  SqliteStatement& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }

  // True while a row is ready.
  bool Step();
  void Run() { while (Step()) {} }
  void Reset();

  // Columns count from 0.
  int64_t Int(int column) const;
  double Double(int column) const;
  std::string Text(int column) const;
  // The column's bytes, valid until the next Step or Reset.
  std::string_view View(int column) const;
  bool IsNull(int column) const;
  std::optional<int64_t> OptionalInt(int column) const;
  std::optional<double> OptionalDouble(int column) const;

private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// How long a write waits for another's to end, by default.
inline constexpr int kBusyTimeoutMs = 10000;

class SqliteConnection {
public:
  explicit SqliteConnection(const std::string& path);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  void Execute(std::string_view sql);
  SqliteStatement Prepare(std::string_view sql) { return SqliteStatement(db_, sql); }
  int64_t LastInsertId() const;
  int Changes() const;
  // How long a statement waits for another connection's write to end.
  void SetBusyTimeout(int milliseconds);
  sqlite3* handle() { return db_; }

private:
  static int WaitWhileBusy(void* connection, int attempts);
  sqlite3* db_ = nullptr;
  int busyTimeoutMs_ = kBusyTimeoutMs;
  int64_t busySinceMs_ = 0;
};

// Writers of this process that wait for the write lock, and a signal when a
// write transaction of this process ends: a waiting writer retries at once
// instead of polling, and a long job written in many short transactions
// (an upload) lets them through between two of its transactions.
namespace write_turns {
// Called when a write transaction of this process ends.
void Ended();
// Waits (at most `maxMs`) until no writer of this process waits for the lock.
void LetWaitersThrough(int maxMs);
}  // namespace write_turns

// A read transaction (BEGIN ... COMMIT): the statements run in it see one
// state of the database, whatever commits meanwhile.
class SqliteReadTransaction {
public:
  explicit SqliteReadTransaction(SqliteConnection& connection);
  ~SqliteReadTransaction();
  SqliteReadTransaction(const SqliteReadTransaction&) = delete;
  SqliteReadTransaction& operator=(const SqliteReadTransaction&) = delete;

private:
  SqliteConnection& connection_;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left without Commit().
class SqliteTransaction {
public:
  explicit SqliteTransaction(SqliteConnection& connection);
  ~SqliteTransaction();
  void Commit();

private:
  SqliteConnection& connection_;
  bool done_ = false;
};

}  // namespace kt::server
