/*
 * Wraps one libpq connection and the values that travel with it. PgParams collects each parameter
 * next to the "$n" it returns for the SQL text. Query prepares each distinct SQL text once per
 * connection, runs it with those values and hands back a PgResult, which clears the libpq result
 * when it goes. Every failure becomes a PgError carrying the server's SQLSTATE. CopyRows builds
 * COPY's text form for BeginCopy, PutCopy and EndCopy, and PgTransaction brackets statements with
 * BEGIN and COMMIT, rolling back when left without Commit.
 */
#include "postgres_connection.h"

#include <libpq-fe.h>

#include "kintrail/platform/text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace kt::server {
namespace {

// Prefers the result's own message over the connection's last one. Only the first 60 characters of
// `what` are kept, so a long statement shows only its start before the message.
[[noreturn]] void Fail(const PGresult* result, pg_conn* conn, std::string_view what) {
  std::string state;
  std::string message = conn ? PQerrorMessage(conn) : "";
  if (result) {
    if (const char* s = PQresultErrorField(result, PG_DIAG_SQLSTATE)) state = s;
    if (const char* m = PQresultErrorMessage(result); m && *m) message = m;
  }
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  throw PgError(std::string(what.substr(0, 60)) + ": " + message, state);
}

// PGRES_COPY_IN counts as success, so a statement that opens a COPY is not reported as an error.
bool Succeeded(const PGresult* result) {
  const auto status = PQresultStatus(result);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN;
}

}  // namespace

// ---- parameters

std::string PgParams::Next() { return "$" + std::to_string(values_.size()); }

// Next() counts after the push, so the first Add of a PgParams yields "$1" and the second "$2".
std::string PgParams::Add(int64_t value) {
  values_.emplace_back(std::to_string(value));
  formats_.push_back(0);
  return Next();
}

std::string PgParams::Add(double value) {
  char text[32];
  // 17 significant digits are enough to bring back the same double, e.g. 0.1 is sent as
  // 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.17g", value);
  values_.emplace_back(text);
  formats_.push_back(0);
  return Next();
}

std::string PgParams::Add(std::string_view text) {
  values_.emplace_back(std::string(text));
  formats_.push_back(0);
  return Next();
}

// The empty value turns into a null pointer in Pointers, which libpq sends as SQL NULL.
std::string PgParams::AddNull() {
  values_.emplace_back(std::nullopt);
  formats_.push_back(0);
  return Next();
}

std::string PgParams::AddBytes(std::string_view bytes) {
  values_.emplace_back(std::string(bytes));
  // Format 1 is binary: the bytes go as they are, with no escaping, and their length comes from
  // Lengths, so NUL bytes get through.
  formats_.push_back(1);
  return Next();
}

std::vector<const char*> PgParams::Pointers() const {
  std::vector<const char*> out;
  // The pointers point into values_, so they stay valid only while this PgParams lives unchanged.
  for (const auto& v : values_) out.push_back(v ? v->data() : nullptr);
  return out;
}

std::vector<int> PgParams::Lengths() const {
  std::vector<int> out;
  for (const auto& v : values_) out.push_back(v ? static_cast<int>(v->size()) : 0);
  return out;
}

// ---- results

PgResult::~PgResult() { PQclear(result_); }

int PgResult::Rows() const { return PQntuples(result_); }

// PQcmdTuples gives an empty string for commands that report no count; that reads as 0.
int64_t PgResult::Affected() const {
  const char* n = PQcmdTuples(result_);
  return n && *n ? std::stoll(n) : 0;
}

bool PgResult::IsNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

std::string PgResult::Text(int row, int column) const {
  // Copying by the reported length keeps NUL bytes, which a binary bytea result may hold.
  return std::string(PQgetvalue(result_, row, column), static_cast<size_t>(PQgetlength(result_, row, column)));
}

// from_chars leaves the value at 0 when the text is empty or not a number, so a NULL column reads
// as 0.
int64_t PgResult::Int(int row, int column) const {
  const char* text = PQgetvalue(result_, row, column);
  const char* end = text + PQgetlength(result_, row, column);
  int64_t value = 0;
  std::from_chars(text, end, value);
  return value;
}

// On a NULL column the value is an empty string, which strtod reads as 0.0.
double PgResult::Double(int row, int column) const { return std::strtod(PQgetvalue(result_, row, column), nullptr); }

std::optional<int64_t> PgResult::OptionalInt(int row, int column) const {
  if (IsNull(row, column)) return std::nullopt;
  return Int(row, column);
}

std::optional<double> PgResult::OptionalDouble(int row, int column) const {
  if (IsNull(row, column)) return std::nullopt;
  return Double(row, column);
}

std::optional<int> PgResult::OptionalYear(int row, int column) const {
  if (IsNull(row, column)) return std::nullopt;
  return static_cast<int>(Int(row, column));
}

// ---- connection

PgConnection::PgConnection(const std::string& conninfo) {
  conn_ = PQconnectdb(conninfo.c_str());
  if (PQstatus(conn_) != CONNECTION_OK) {
    std::string message = PQerrorMessage(conn_);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    // conn_ is cleared so the destructor does not finish the connection a second time.
    PQfinish(conn_);
    conn_ = nullptr;
    // A fixed SQLSTATE lets callers tell a failed connection apart through the same sqlState() as
    // a failed statement.
    throw PgError("cannot connect to PostgreSQL: " + message, "08001");
  }
  // Notices (a table already there, say) are not the server's log's business.
  PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  // Prepared statements are planned for each run's values: a common surname
  // and a rare one want different plans. A statement whose client has gone
  // (a server process killed in the middle of an upload) is stopped within
  // a second instead of running on with the account's lock held.
  Execute("SET client_encoding = 'UTF8'; SET plan_cache_mode = force_custom_plan; "
          "SET client_connection_check_interval = 1000");
}

PgConnection::~PgConnection() { PQfinish(conn_); }

PgResult PgConnection::Query(std::string_view sql, const PgParams& params, bool binaryResult) {
  const std::string text(sql);
  const auto values = params.Pointers();
  const auto lengths = params.Lengths();
  const auto formats = params.Formats();
  // A bounded number of statements is kept prepared; past it (SQL made of
  // values, which the code avoids) they run unprepared.
  constexpr size_t kMaxPrepared = 256;
  auto found = prepared_.find(text);
  if (found == prepared_.end() && prepared_.size() < kMaxPrepared) {
    // Names follow the map's size, k0, k1 and so on; the map never shrinks, so no name is given
    // twice.
    const std::string name = "k" + std::to_string(prepared_.size());
    // No parameter types are given, so the server infers them from the SQL; hence casts such as
    // ::bigint where a NULL could leave a type open.
    PgResult made(PQprepare(conn_, name.c_str(), text.c_str(), params.Count(), nullptr));
    if (!Succeeded(made.raw())) Fail(made.raw(), conn_, sql);
    found = prepared_.emplace(text, name).first;
  }
  PGresult* raw = found != prepared_.end()
                      ? PQexecPrepared(conn_, found->second.c_str(), params.Count(), values.data(), lengths.data(),
                                       formats.data(), binaryResult ? 1 : 0)
                      : PQexecParams(conn_, text.c_str(), params.Count(), nullptr, values.data(), lengths.data(),
                                     formats.data(), binaryResult ? 1 : 0);
  // Owning the result before the check means Fail's throw still clears it.
  PgResult result(raw);  // cleared on every way out
  if (!Succeeded(raw)) Fail(raw, conn_, sql);
  return result;
}

void PgConnection::Execute(std::string_view sql) {
  const std::string text(sql);
  PgResult result(PQexec(conn_, text.c_str()));
  if (!Succeeded(result.raw())) Fail(result.raw(), conn_, sql);
}

void PgConnection::CopyIn(std::string_view sql, std::string_view data) {
  BeginCopy(sql);
  PutCopy(data);
  EndCopy();
}

void PgConnection::BeginCopy(std::string_view sql) {
  const std::string text(sql);
  PgResult start(PQexec(conn_, text.c_str()));
  // Anything other than COPY_IN, an error included, throws before any data is sent.
  if (PQresultStatus(start.raw()) != PGRES_COPY_IN) Fail(start.raw(), conn_, sql);
  // Reset for each COPY, so a failure in an earlier COPY does not stop this one.
  copyFailed_ = false;
}

void PgConnection::PutCopy(std::string_view data) {
  // Data goes in 1 MiB pieces, which keeps each length within the int that PQputCopyData takes.
  constexpr size_t kPiece = 1 << 20;
  for (size_t at = 0; at < data.size() && !copyFailed_; at += kPiece) {
    const size_t n = std::min(kPiece, data.size() - at);
    // Once a piece fails, the remaining pieces are skipped.
    copyFailed_ = PQputCopyData(conn_, data.data() + at, static_cast<int>(n)) != 1;
  }
}

void PgConnection::EndCopy() {
  // A non-null message makes the server abort the COPY, so rows already sent are not kept.
  PQputCopyEnd(conn_, copyFailed_ ? "sending failed" : nullptr);
  PgResult end(PQgetResult(conn_));
  while (PGresult* rest = PQgetResult(conn_)) PQclear(rest);
  if (PQresultStatus(end.raw()) != PGRES_COMMAND_OK) Fail(end.raw(), conn_, "COPY");
}

bool PgConnection::Reusable() const {
  return conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

std::vector<PgConnection::Notification> PgConnection::Notifications() {
  // Reads whatever the socket already holds without blocking; a lost connection throws through
  // Fail with no result.
  if (PQconsumeInput(conn_) != 1 || PQstatus(conn_) != CONNECTION_OK) Fail(nullptr, conn_, "notifications");
  std::vector<Notification> out;
  while (PGnotify* notify = PQnotifies(conn_)) {
    // Missing channel or payload strings become empty.
    out.push_back({notify->relname ? notify->relname : "", notify->extra ? notify->extra : "", notify->be_pid});
    PQfreemem(notify);
  }
  return out;
}

int PgConnection::Socket() const { return PQsocket(conn_); }

CopyRows& CopyRows::Null() {
  // A tab separates fields; the first field of a row gets none.
  if (rowStarted_) data_ += '\t';
  rowStarted_ = true;
  // \N is COPY's marker for NULL. A text field holding a backslash and N is written with a doubled
  // backslash, so the two stay distinct.
  data_ += "\\N";
  return *this;
}

CopyRows& CopyRows::Text(std::string_view value) {
  if (rowStarted_) data_ += '\t';
  rowStarted_ = true;
  for (char c : value) {
    switch (c) {
      case '\\': data_ += "\\\\"; break;
      case '\t': data_ += "\\t"; break;
      case '\n': data_ += "\\n"; break;
      case '\r': data_ += "\\r"; break;
      default: data_ += c;
    }
  }
  return *this;
}

// An empty optional is written as NULL, a number as its decimal text.
CopyRows& CopyRows::Int(std::optional<int64_t> value) {
  if (!value) return Null();
  return Text(std::to_string(*value));
}

CopyRows& CopyRows::Real(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return Text(text);
}

void CopyRows::EndRow() {
  data_ += '\n';
  rowStarted_ = false;
}

bool PgStorableText(std::string_view text) {
  // Both checks must pass; a NUL byte fails even inside otherwise valid UTF-8.
  return text.find('\0') == std::string_view::npos && kt::IsValidUtf8(text);
}

// ---- transactions

PgTransaction::PgTransaction(PgConnection& connection) : connection_(connection) { connection_.Execute("BEGIN"); }

// Errors from ROLLBACK are swallowed: the destructor may run while an exception unwinds, and
// throwing then would terminate the program.
PgTransaction::~PgTransaction() {
  if (done_) return;
  try {
    connection_.Execute("ROLLBACK");
  } catch (...) {
  }
}

void PgTransaction::Commit() {
  // done_ is set only after COMMIT succeeds; if COMMIT throws, the destructor still tries
  // ROLLBACK.
  connection_.Execute("COMMIT");
  done_ = true;
}

// Every element is quoted, with quotes and backslashes escaped, so empty texts and commas survive.
// For example a and b"c give {"a","b\"c"}, and no texts give {}.
std::string PgTextArray(const std::vector<std::string>& texts) {
  std::string out = "{";
  for (const std::string& t : texts) {
    out += out.size() > 1 ? ",\"" : "\"";
    for (char ch : t) {
      if (ch == '"' || ch == '\\') out += '\\';
      out += ch;
    }
    out += '"';
  }
  return out + "}";
}

}  // namespace kt::server
