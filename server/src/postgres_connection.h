#pragma once
// A thin RAII layer over libpq: one connection, parameters built next to the
// SQL that uses them, results read by row and column.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kt::server {

class PgError : public std::runtime_error {
public:
  PgError(const std::string& what, std::string sqlState)
      : std::runtime_error(what), sqlState_(std::move(sqlState)) {}
  // The five-character SQLSTATE, empty when the server sent none.
  const std::string& sqlState() const { return sqlState_; }

private:
  std::string sqlState_;
};

// Parameters of one statement: Add() keeps the value and gives the "$n" to
// write into the SQL, so numbering never drifts from the text.
class PgParams {
public:
  std::string Add(int64_t value);
  std::string Add(int value) { return Add(static_cast<int64_t>(value)); }
  std::string Add(double value);
  std::string Add(std::string_view text);
  std::string Add(const std::string& text) { return Add(std::string_view(text)); }
  std::string Add(const char* text) { return Add(std::string_view(text)); }
  template <typename T>
  std::string Add(const std::optional<T>& value) {
    if (value) return Add(*value);
    return AddNull();
  }
  std::string AddNull();
  // Raw bytes for a bytea column.
  std::string AddBytes(std::string_view bytes);

  int Count() const { return static_cast<int>(values_.size()); }
  std::vector<const char*> Pointers() const;
  std::vector<int> Lengths() const;
  std::vector<int> Formats() const { return formats_; }

private:
  std::string Next();
  std::vector<std::optional<std::string>> values_;
  std::vector<int> formats_;
};

// A text[] literal of these texts, for a parameter cast to text[].
std::string PgTextArray(const std::vector<std::string>& texts);

class PgResult {
public:
  explicit PgResult(pg_result* result) : result_(result) {}
  ~PgResult();
  PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
  PgResult& operator=(PgResult&&) = delete;
  PgResult(const PgResult&) = delete;

  int Rows() const;
  // Rows touched by an INSERT, UPDATE or DELETE.
  int64_t Affected() const;
  bool IsNull(int row, int column) const;
  std::string Text(int row, int column) const;
  int64_t Int(int row, int column) const;
  double Double(int row, int column) const;
  bool Bool(int row, int column) const { return Text(row, column) == "t"; }
  std::optional<int64_t> OptionalInt(int row, int column) const;
  std::optional<double> OptionalDouble(int row, int column) const;
  std::optional<int> OptionalYear(int row, int column) const;
  pg_result* raw() const { return result_; }

private:
  pg_result* result_;
};

class PgConnection {
public:
  // `conninfo` is a libpq connection string or postgresql:// URI.
  explicit PgConnection(const std::string& conninfo);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // One statement with parameters; rows in text form, or in binary form
  // when `binaryResult` (for a lone bytea column).
  PgResult Query(std::string_view sql, const PgParams& params = {}, bool binaryResult = false);
  // Statements without parameters, separated by semicolons.
  void Execute(std::string_view sql);
  // COPY ... FROM STDIN with `data` in COPY's text form (see CopyRows).
  void CopyIn(std::string_view sql, std::string_view data);
  // The same in pieces: BeginCopy, any number of PutCopy, EndCopy.
  void BeginCopy(std::string_view sql);
  void PutCopy(std::string_view data);
  void EndCopy();
  // False once the connection is lost or left inside a transaction.
  bool Reusable() const;
  // The notifications (LISTEN) that have arrived, read without waiting and
  // without a round trip; throws once the connection is lost.
  struct Notification {
    std::string channel, payload;
    int senderPid = 0;  // the database server process that sent it
  };
  std::vector<Notification> Notifications();
  // The socket, to wait on for notifications.
  int Socket() const;

private:
  pg_conn* conn_ = nullptr;
  bool copyFailed_ = false;
  // Statements prepared on this connection, by their SQL: each is parsed
  // once, and planned afresh for its parameters at every run.
  std::unordered_map<std::string, std::string> prepared_;
};

// Whether PostgreSQL can hold `text` in a text column: valid UTF-8 without
// NUL. Whatever is not can match nothing stored.
bool PgStorableText(std::string_view text);

// Rows in COPY's text form: fields escaped, \N for no value.
class CopyRows {
public:
  CopyRows& Text(std::string_view value);
  CopyRows& Int(std::optional<int64_t> value);
  CopyRows& Real(double value);
  CopyRows& Null();
  void EndRow();
  const std::string& Data() const { return data_; }
  size_t Size() const { return data_.size(); }
  void Clear() { data_.clear(); }
  bool Empty() const { return data_.empty(); }

private:
  std::string data_;
  bool rowStarted_ = false;
};

// BEGIN ... COMMIT, rolled back when left without Commit().
class PgTransaction {
public:
  explicit PgTransaction(PgConnection& connection);
  ~PgTransaction();
  void Commit();

private:
  PgConnection& connection_;
  bool done_ = false;
};

}  // namespace kt::server
