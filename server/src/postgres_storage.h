#pragma once
// The server database storage: PostgreSQL through libpq, shared by any
// number of server processes. Sessions, settings and every count live in the
// database, so any process serves any request.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "postgres_connection.h"
#include "postgres_session_cache.h"
#include "storage.h"

namespace kt::server {

class PostgresStorage final : public Storage {
public:
  // Connects with `conninfo` (postgresql://... or a libpq keyword string),
  // creates or brings the schema forward, and keeps at most `maxConnections`
  // connections open; more concurrent operations wait for one to be free.
  explicit PostgresStorage(const std::string& conninfo, int maxConnections = 8);
  ~PostgresStorage() override;

  static int SchemaVersion();
  static bool IsConnectionString(const std::string& text);

  std::optional<Id> CreateAccount(const AccountRecord& account) override;
  std::optional<AccountRecord> FindAccountByLogin(const std::string& login) override;
  std::optional<AccountRecord> FindAccount(Id id) override;
  std::vector<AccountRecord> ListAccounts() override;
  std::vector<AccountRecord> RecentAccounts(int limit) override;

  void CreateSession(const SessionRecord& session) override;
  std::optional<SessionRecord> FindSession(const std::string& tokenDigest) override;
  void TouchSession(const std::string& tokenDigest, int64_t now) override;
  void DeleteSession(const std::string& tokenDigest) override;
  void DeleteSessionsIdleSince(int64_t lastSeenBefore) override;

  std::optional<std::string> Setting(const std::string& name) override;
  void SetSetting(const std::string& name, const std::string& value) override;
  std::optional<SessionRecord> KeptSession(const std::string& tokenDigest) override;
  std::optional<std::optional<std::string>> KeptSetting(const std::string& name) override;

  StoreResult StoreSummary(Id accountId, Id requestedId,
                           const std::vector<SummaryIndividual>& individuals, int64_t now,
                           PrivacyRule privacy, int64_t maxFiles = INT64_MAX) override;
  std::vector<Id> GedcomIds(Id accountId) override;
  void ForgetGedcomsExcept(Id accountId, const std::vector<Id>& keep) override;

  PageOf<GenealogistRow> SearchGenealogists(const GenealogistQuery& query, int64_t offset,
                                            int64_t limit) override;
  PageOf<IndividualRow> SearchIndividuals(const IndividualQuery& query, int64_t offset,
                                          int64_t limit) override;
  PageOf<LocationRow> SearchLocations(const LocationQuery& query, int64_t offset,
                                      int64_t limit) override;
  std::optional<IndividualRef> FindIndividual(Id individualId) override;
  std::vector<std::string> SurnameKeysWithCodes(const std::vector<int>& codes) override;
  std::vector<SurnameCount> TopSurnames(int limit, PrivacyRule privacy) override;

  AskResult CreateQuestion(const QuestionRecord& question, const AskLimits& limits = {}) override;
  std::optional<QuestionRecord> FindQuestion(Id id) override;
  std::vector<QuestionListItem> ListQuestions(Id accountId, int64_t now) override;
  bool RefuseQuestion(Id id, int64_t now) override;
  bool AnswerQuestion(Id id, const std::string& extract, int64_t now) override;
  std::optional<std::string> QuestionAnswer(Id id) override;
  void DeleteQuestion(Id id) override;

  int64_t TownCount() override;
  void AddTowns(const std::vector<Town>& towns) override;
  std::optional<Town> FindTown(const std::string& nameKey, const std::string& country) override;

  Statistics Stats() override;

private:
  friend class PgBorrowed;
  std::unique_ptr<PgConnection> Acquire();
  void Release(std::unique_ptr<PgConnection> connection);
  void Migrate(PgConnection& connection);
  PageOf<GenealogistRow> SearchGenealogistsByYears(PgConnection& c, const GenealogistQuery& query, int64_t offset,
                                                   int64_t limit);

  std::string conninfo_;
  int maxConnections_;
  std::mutex poolMutex_;
  std::condition_variable poolFree_;
  std::vector<std::unique_ptr<PgConnection>> idle_;
  int open_ = 0;  // connections made and not yet dropped, idle or lent
  // Sessions and settings kept in this process, with one more connection
  // of its own (made at the first session lookup) that listens for changes.
  std::unique_ptr<PgSessionCache> sessionCache_;
};

// A connection taken from the pool for one operation and given back after.
class PgBorrowed {
public:
  explicit PgBorrowed(PostgresStorage& storage) : storage_(storage), connection_(storage.Acquire()) {}
  ~PgBorrowed() { storage_.Release(std::move(connection_)); }
  PgBorrowed(const PgBorrowed&) = delete;
  PgBorrowed& operator=(const PgBorrowed&) = delete;
  PgConnection& operator*() { return *connection_; }
  PgConnection* operator->() { return connection_.get(); }

private:
  PostgresStorage& storage_;
  std::unique_ptr<PgConnection> connection_;
};

// Counts again the account's individuals (every account's without one) by
// surname into account_name_counts, and packs their years into
// account_name_years, hiding as living those born after
// `cutoff` without a death. Run inside the transaction that changed them,
// under the account's lock.
void RefreshAccountNameCounts(PgConnection& c, std::optional<Id> accountId, int cutoff);
// Adds the sound codes of these surname keys to surname_codes (those known
// are left).
void AddSurnameCodes(PgConnection& c, const std::vector<std::string>& keys);
// The sound codes of every surname key counted in account_name_counts.
void FillSurnameCodes(PgConnection& c);

// Sets every file's range of individuals' identifiers (first_individual,
// last_individual) from the rows there: 1 and 0 for a file without any.
inline constexpr const char* kIndividualRangesSql =
    "UPDATE gedcoms g SET first_individual = COALESCE(r.lo, 1), last_individual = COALESCE(r.hi, 0) FROM gedcoms f "
    "LEFT JOIN (SELECT gedcom_id, MIN(id) AS lo, MAX(id) AS hi FROM individuals GROUP BY gedcom_id) r "
    "ON r.gedcom_id = f.id WHERE f.id = g.id";

// One individual's years as account_name_years packs them, as the SQLite
// storage does (packed_years.h): little-endian 16-bit birth year (0: none)
// and death year (9999: none, 0: died in an unknown year).
inline constexpr const char* kPackedYearsSql =
    "substr(int4send(COALESCE(birth_year, 0)), 4, 1) || substr(int4send(COALESCE(birth_year, 0)), 3, 1) || "
    "substr(int4send(COALESCE(death_year, 9999)), 4, 1) || substr(int4send(COALESCE(death_year, 9999)), 3, 1)";

// The advisory locks that serialise one account's writes across every
// process, held to the end of the transaction.
enum class AccountLock : int64_t { Files = 1, Asks = 2 };
inline std::string AccountLockSql(AccountLock kind, Id accountId) {
  return "SELECT pg_advisory_xact_lock(" +
         std::to_string((static_cast<int64_t>(kind) << 48) | (accountId & ((int64_t{1} << 48) - 1))) + ")";
}

}  // namespace kt::server
