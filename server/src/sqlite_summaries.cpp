// SqliteStorage: shared files, their individuals and the rows derived from
// them (the only writer of the surname_ tables).
//
// An upload is stored as a batch: a range of individual ids reserved for it,
// its individuals and derived rows written a short transaction at a time
// while the searches leave the batch out, then shown in one short
// transaction that hides the file's previous batch, which is deleted after,
// again in short transactions. Other writers (logins, requests) get the
// write lock between two of them, and a failure or a crash at any point
// leaves the file as it was.
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "kintrail/wire/name_key.h"
#include "sqlite_storage_parts.h"

namespace kt::server {
namespace {

enum BatchState : int64_t { kWriting = 0, kShown = 1, kReplaced = 2 };

// Rows written (or deleted) by one transaction of an upload.
constexpr size_t kRowsPerTransaction = 20000;
// A batch still being written after this long was left by a process that
// died; it is deleted by the next upload or start.
constexpr int64_t kAbandonedAfterSeconds = 600;
// How long an upload waits, between two of its transactions, for the other
// writers of this process that wait for the lock.
constexpr int kLetThroughMs = 50;

// gedcoms.pending: a new file whose first batch is being written, or a file
// being forgotten; neither is listed nor counted.
constexpr int64_t kNewFile = 1;
constexpr int64_t kForgotten = 2;

// Runs `write` in write transactions of about kRowsPerTransaction rows:
// `write(i)` writes the i-th of `count` pieces of `rowsEach` rows.
template <class Write>
void InShortTransactions(SqliteConnection& c, size_t count, Write write, size_t rowsEach = 1) {
  const size_t perTransaction = std::max<size_t>(1, kRowsPerTransaction / rowsEach);
  for (size_t start = 0; start < count; start += perTransaction) {
    {
      SqliteTransaction transaction(c);
      const size_t end = std::min(count, start + perTransaction);
      for (size_t i = start; i < end; ++i) write(i);
      transaction.Commit();
    }
    write_turns::LetWaitersThrough(kLetThroughMs);
  }
}

// The rows of a batch that are not needed for its durability are written
// without waiting for the disk; the transaction that shows the batch waits
// for it (and, the log being written in order, for them).
class WithoutSyncing {
public:
  explicit WithoutSyncing(SqliteConnection& c) : c_(c) { c_.Execute("PRAGMA synchronous=NORMAL"); }
  ~WithoutSyncing() {
    try {
      c_.Execute("PRAGMA synchronous=FULL");
    } catch (...) {
    }
  }

private:
  SqliteConnection& c_;
};

// Hands out `count` individual ids no other batch will use.
Id ReserveIndividualIds(SqliteConnection& c, int64_t count) {
  auto seq = c.Prepare("SELECT seq FROM sqlite_sequence WHERE name = 'individuals'");
  if (seq.Step()) {
    const Id last = seq.Int(0);
    seq.Reset();
    auto update = c.Prepare("UPDATE sqlite_sequence SET seq = ?1 WHERE name = 'individuals'");
    update.Bind(1, last + count);
    update.Run();
    return last + 1;
  }
  seq.Reset();
  auto insert = c.Prepare("INSERT INTO sqlite_sequence(name, seq) VALUES ('individuals', ?1)");
  insert.Bind(1, count);
  insert.Run();
  return 1;
}

// Deletes a batch's rows, a short transaction at a time, then the batch.
// `pause`, when given, is called between two of its transactions.
void DeleteBatch(SqliteConnection& c, Id first, Id last, const std::function<void()>& pause = {}) {
  WithoutSyncing unsynced(c);
  {
    auto hide = c.Prepare("UPDATE batches SET state = ?2 WHERE first_id = ?1 AND state <> ?2");
    hide.Bind(1, first).Bind(2, static_cast<int64_t>(kReplaced));
    hide.Run();
  }
  auto individuals = c.Prepare("DELETE FROM individuals WHERE id BETWEEN ?1 AND ?2");
  for (Id from = first; from <= last; from += static_cast<Id>(kRowsPerTransaction)) {
    {
      SqliteTransaction transaction(c);
      individuals.Reset();
      individuals.Bind(1, from).Bind(2, std::min<Id>(last, from + static_cast<Id>(kRowsPerTransaction) - 1));
      individuals.Run();
      transaction.Commit();
    }
    write_turns::LetWaitersThrough(kLetThroughMs);
    if (pause) pause();
  }
  for (const char* table : {"surname_years", "surname_places"}) {
    auto derived = c.Prepare(std::string("DELETE FROM ") + table + " WHERE batch = ?1 AND last_name_key IN (" +
                             "SELECT last_name_key FROM " + table + " WHERE batch = ?1 LIMIT ?2)");
    for (;;) {
      int changed = 0;
      {
        SqliteTransaction transaction(c);
        derived.Reset();
        derived.Bind(1, first).Bind(2, static_cast<int64_t>(kRowsPerTransaction));
        derived.Run();
        changed = c.Changes();
        transaction.Commit();
      }
      write_turns::LetWaitersThrough(kLetThroughMs);
    if (pause) pause();
      if (changed == 0) break;
    }
  }
  auto batch = c.Prepare("DELETE FROM batches WHERE first_id = ?1");
  batch.Bind(1, first);
  batch.Run();
}

// Deletes the batches left behind (replaced ones whose deletion stopped,
// and ones abandoned while written), other than those of `queued` (first
// ids, the background deleter's), then the files left without a batch.
void SweepBatches(SqliteConnection& c, int64_t now, const std::vector<Id>& queued) {
  std::vector<std::pair<Id, Id>> left;
  {
    auto s = c.Prepare("SELECT first_id, last_id FROM batches WHERE state = ?1 OR (state = ?2 AND started < ?3)");
    s.Bind(1, static_cast<int64_t>(kReplaced)).Bind(2, static_cast<int64_t>(kWriting));
    s.Bind(3, now - kAbandonedAfterSeconds);
    while (s.Step()) {
      if (std::find(queued.begin(), queued.end(), s.Int(0)) == queued.end()) left.emplace_back(s.Int(0), s.Int(1));
    }
  }
  for (const auto& [first, last] : left) DeleteBatch(c, first, last);
  auto orphans = c.Prepare(
      "SELECT id FROM gedcoms g WHERE pending <> 0 AND NOT EXISTS (SELECT 1 FROM batches b WHERE b.gedcom_id = g.id)");
  std::vector<Id> files;
  while (orphans.Step()) files.push_back(orphans.Int(0));
  for (Id id : files) {
    auto drop = c.Prepare("DELETE FROM gedcoms WHERE id = ?1 AND pending <> 0");
    drop.Bind(1, id);
    drop.Run();
  }
}

// Deletes a batch that will not be shown, and its file when it was new;
// what a failure leaves stays hidden until the next upload deletes it.
void DiscardQuietly(SqliteConnection& c, Id first, Id last, int64_t now, const std::vector<Id>& queued) {
  try {
    DeleteBatch(c, first, last);
    SweepBatches(c, now, queued);
  } catch (...) {
  }
}

// The sums per account over the shown batches, in surname_accounts, of the
// rows in surname_years: the count, the surname's spelling of the first
// batch counting someone, the years, the earliest birth of those left out.
const char* const kAccountSums =
    "SELECT c.last_name_key, c.account_id, COALESCE(MIN(CASE WHEN c.n > 0 THEN c.last_name END), "
    "MIN(c.last_name)), SUM(c.n), MIN(c.min_year), MAX(c.max_year), MIN(c.hidden_min_birth) "
    "FROM surname_years c JOIN batches b ON b.first_id = c.batch AND b.state = 1 ";

// Makes the sums of `accountId` follow its shown batches again for the
// surnames of `batches` (just shown or just hidden), in the caller's
// transaction.
void RefreshAccountSums(SqliteConnection& c, Id accountId, const std::vector<Id>& batches) {
  if (batches.empty()) return;
  std::string list;
  for (Id batch : batches) list += (list.empty() ? "" : ", ") + std::to_string(batch);
  const std::string keys = "(SELECT last_name_key FROM surname_years WHERE batch IN (" + list + "))";
  auto drop = c.Prepare("DELETE FROM surname_accounts WHERE account_id = ?1 AND last_name_key IN " + keys);
  drop.Bind(1, accountId);
  drop.Run();
  auto add = c.Prepare(std::string("INSERT INTO surname_accounts(last_name_key, account_id, last_name, n, min_year, "
                                   "max_year, hidden_min_birth) ") +
                       kAccountSums + "WHERE c.account_id = ?1 AND c.last_name_key IN " + keys +
                       " GROUP BY c.last_name_key");
  add.Bind(1, accountId);
  add.Run();
}

// The rows derived from one batch's individuals, per surname: the count and
// years of those shown today with the years of each, packed (surname_years),
// and the places of each, packed (surname_places).
class DerivedRows {
public:
  DerivedRows(Id batch, Id accountId, PrivacyRule privacy) : batch_(batch), accountId_(accountId), privacy_(privacy) {}

  void Add(const std::string& key, const std::string& lastName, std::optional<int> birth, std::optional<int> death,
           std::optional<Id> birthPlace, std::optional<Id> deathPlace) {
    auto [found, created] = surnames_.try_emplace(key);
    Surname& s = found->second;
    if (created || lastName < s.lastName) s.lastName = lastName;
    AppendPerson(s.years, s.places, birth, death, birthPlace, deathPlace);
    // Those shown today, counted; the earliest birth of those left out.
    if (privacy_.Hides(birth, death.has_value())) {
      if (!s.hiddenMinBirth || *birth < *s.hiddenMinBirth) s.hiddenMinBirth = birth;
      return;
    }
    ++s.n;
    for (const std::optional<int>& year : {birth, death && *death != 0 ? death : std::nullopt}) {
      if (!year) continue;
      if (!s.minYear || *year < *s.minYear) s.minYear = year;
      if (!s.maxYear || *year > *s.maxYear) s.maxYear = year;
    }
  }

  size_t Count() const { return surnames_.size(); }

  // Writes the i-th surname's rows (of Count()), in the order of the tables' key.
  void Write(SqliteConnection& c, size_t i) {
    if (!years_) {
      years_ = std::make_unique<SqliteStatement>(
          c.handle(),
          "INSERT INTO surname_years(last_name_key, account_id, batch, last_name, n, min_year, max_year, "
          "hidden_min_birth, years) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
      places_ = std::make_unique<SqliteStatement>(
          c.handle(), "INSERT INTO surname_places(last_name_key, batch, places) VALUES (?1, ?2, ?3)");

      for (const auto& entry : surnames_) order_.push_back(&entry);
      std::sort(order_.begin(), order_.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    }
    const auto& [key, s] = *order_[i];
    years_->Reset();
    years_->Bind(1, key).Bind(2, accountId_).Bind(3, batch_).Bind(4, s.lastName);
    years_->Bind(5, s.n).Bind(6, s.minYear).Bind(7, s.maxYear).Bind(8, s.hiddenMinBirth).BindBlob(9, s.years);
    years_->Run();
    places_->Reset();
    places_->Bind(1, key).Bind(2, batch_).BindBlob(3, s.places);
    places_->Run();
  }

  void Finish() {
    years_.reset();
    places_.reset();
  }

private:
  struct Surname {
    std::string lastName, years, places;
    int64_t n = 0;
    std::optional<int> minYear, maxYear, hiddenMinBirth;
  };
  Id batch_, accountId_;
  PrivacyRule privacy_;
  std::unordered_map<std::string, Surname> surnames_;
  std::vector<const std::pair<const std::string, Surname>*> order_;
  std::unique_ptr<SqliteStatement> years_, places_;
};

// Individuals per INSERT statement: one statement for many rows saves the
// per-statement work (among it the id sequence's row, written back by every
// statement on a table with AUTOINCREMENT).
constexpr size_t kIndividualsPerInsert = 64;
constexpr int kIndividualColumns = 12;

std::string IndividualsInsert(size_t rows) {
  std::string sql =
      "INSERT INTO individuals(id, gedcom_id, account_id, xref, last_name, last_name_key, first_names, "
      "first_names_key, birth_year, birth_place_id, death_year, death_place_id) VALUES ";
  for (size_t r = 0; r < rows; ++r) {
    sql += r == 0 ? "(" : ", (";
    for (int k = 1; k <= kIndividualColumns; ++k) {
      sql += (k == 1 ? "?" : ", ?") + std::to_string(r * kIndividualColumns + static_cast<size_t>(k));
    }
    sql += ")";
  }
  return sql;
}

// Writes `individuals` in `order`, the k-th with id first + k, in short
// transactions.
template <class PlaceId>
void InsertIndividuals(SqliteConnection& c, const std::vector<SummaryIndividual>& individuals,
                       const std::vector<size_t>& order, Id first, Id gedcomId, Id accountId, PlaceId placeId) {
  SqliteStatement full(c.handle(), IndividualsInsert(kIndividualsPerInsert));
  std::optional<SqliteStatement> tail;
  const size_t statements = (order.size() + kIndividualsPerInsert - 1) / kIndividualsPerInsert;
  InShortTransactions(c, statements, [&](size_t n) {
    const size_t from = n * kIndividualsPerInsert;
    const size_t rows = std::min(kIndividualsPerInsert, order.size() - from);
    SqliteStatement* insert = &full;
    if (rows < kIndividualsPerInsert) insert = &tail.emplace(c.handle(), IndividualsInsert(rows));
    insert->Reset();
    for (size_t r = 0; r < rows; ++r) {
      const size_t k = from + r;
      const SummaryIndividual& i = individuals[order[k]];
      const int p = static_cast<int>(r) * kIndividualColumns;
      insert->Bind(p + 1, first + static_cast<Id>(k)).Bind(p + 2, gedcomId).Bind(p + 3, accountId);
      insert->BindUncopied(p + 4, i.xref).BindUncopied(p + 5, i.lastName).BindUncopied(p + 6, i.lastNameKey);
      insert->BindUncopied(p + 7, i.firstNames).BindUncopied(p + 8, i.firstNamesKey);
      insert->Bind(p + 9, i.birthYear).Bind(p + 10, placeId(i.birthPlace));
      insert->Bind(p + 11, i.deathYear).Bind(p + 12, placeId(i.deathPlace));
    }
    insert->Run();
  }, kIndividualsPerInsert);
}

}  // namespace

// ---- hidden batches

HiddenBatches ReadHiddenBatches(SqliteConnection& c) {
  HiddenBatches hidden;
  auto s = c.Prepare("SELECT first_id, last_id FROM batches WHERE state <> 1");
  while (s.Step()) hidden.ranges.emplace_back(s.Int(0), s.Int(1));
  return hidden;
}

std::string HiddenBatches::IndividualsOutside(const std::string& idColumn) const {
  std::string out;
  for (const auto& [first, last] : ranges) {
    out += " AND " + idColumn + " NOT BETWEEN " + std::to_string(first) + " AND " + std::to_string(last);
  }
  return out;
}

std::string HiddenBatches::BatchesOtherThan(const std::string& batchColumn) const {
  if (ranges.empty()) return "";
  std::string out = " AND " + batchColumn + " NOT IN (";
  for (size_t i = 0; i < ranges.size(); ++i) out += (i ? ", " : "") + std::to_string(ranges[i].first);
  return out + ")";
}

void FillDerivedTables(SqliteConnection& c, PrivacyRule privacy) {
  c.Execute("DELETE FROM surname_years");
  c.Execute("DELETE FROM surname_places");
  auto s = c.Prepare(
      "SELECT b.first_id, i.account_id, i.last_name_key, i.last_name, i.birth_year, i.death_year, "
      "i.birth_place_id, i.death_place_id FROM batches b JOIN individuals i ON i.gedcom_id = b.gedcom_id "
      "AND i.id BETWEEN b.first_id AND b.last_id WHERE b.state = 1 ORDER BY b.first_id");
  std::optional<DerivedRows> rows;
  Id batch = 0;
  auto flush = [&] {
    if (!rows) return;
    for (size_t i = 0; i < rows->Count(); ++i) rows->Write(c, i);
    rows->Finish();
  };
  while (s.Step()) {
    if (!rows || s.Int(0) != batch) {
      flush();
      batch = s.Int(0);
      rows.emplace(batch, s.Int(1), privacy);
    }
    rows->Add(s.Text(2), s.Text(3), OptionalYear(s, 4), OptionalYear(s, 5), s.OptionalInt(6), s.OptionalInt(7));
  }
  flush();
  c.Execute("DELETE FROM surname_accounts");
  c.Execute(std::string("INSERT INTO surname_accounts(last_name_key, account_id, last_name, n, min_year, max_year, "
                        "hidden_min_birth) ") +
            kAccountSums + "GROUP BY c.last_name_key, c.account_id");
}

namespace {

// The statement adding the sound codes of a surname key (those known left).
class SurnameCodeWriter {
public:
  explicit SurnameCodeWriter(SqliteConnection& c)
      : add_(c.Prepare("INSERT OR IGNORE INTO surname_codes(code, last_name_key) VALUES (?1, ?2)")) {}
  void Add(const std::string& key) {
    for (const int code : wire::SurnameCodes(key)) {
      add_.Reset();
      add_.Bind(1, code).Bind(2, key);
      add_.Run();
    }
  }

private:
  SqliteStatement add_;
};

}  // namespace

void FillSurnameCodes(SqliteConnection& c) {
  auto keys = c.Prepare("SELECT DISTINCT last_name_key FROM surname_years");
  SurnameCodeWriter codes(c);
  while (keys.Step()) codes.Add(keys.Text(0));
}

// ---- shared files

StoreResult SqliteStorage::StoreSummary(Id accountId, Id requestedId,
                                        const std::vector<SummaryIndividual>& individuals, int64_t now,
                                        PrivacyRule privacy, int64_t maxFiles) {
  storing_.fetch_add(1);
  struct Stored {
    std::atomic<int>& storing;
    ~Stored() { storing.fetch_sub(1); }
  } stored{storing_};
  BorrowedConnection c(*this);
  SweepBatches(*c, now, QueuedDeletions());
  StoreResult result;
  const int64_t count = static_cast<int64_t>(individuals.size());
  Id first = 0;
  {
    SqliteTransaction transaction(*c);
    if (requestedId > 0) {
      auto owner = c->Prepare("SELECT account_id, pending FROM gedcoms WHERE id = ?1");
      owner.Bind(1, requestedId);
      if (owner.Step()) {
        if (owner.Int(0) != accountId) {
          result.outcome = StoreOutcome::OtherAccount;
          return result;  // rolled back: nothing was written
        }
        if (owner.Int(1) == 0) {
          result.outcome = StoreOutcome::Replaced;
          result.gedcomId = requestedId;
        }
      }
    }
    if (result.outcome != StoreOutcome::Replaced) {
      auto files = c->Prepare("SELECT COUNT(*) FROM gedcoms WHERE account_id = ?1 AND pending <> ?2");
      files.Bind(1, accountId).Bind(2, kForgotten);
      files.Step();
      if (files.Int(0) >= maxFiles) {
        result.outcome = StoreOutcome::TooManyFiles;
        return result;  // rolled back: nothing was written
      }
      auto insert = c->Prepare(
          "INSERT INTO gedcoms(account_id, uploaded, individual_count, pending) VALUES (?1, ?2, ?3, ?4)");
      insert.Bind(1, accountId).Bind(2, now).Bind(3, count).Bind(4, kNewFile);
      insert.Run();
      result.outcome = StoreOutcome::Created;
      result.gedcomId = c->LastInsertId();
    }
    // An empty summary still takes one id, so that every batch has its own.
    first = ReserveIndividualIds(*c, std::max<int64_t>(count, 1));
    auto batch = c->Prepare(
        "INSERT INTO batches(first_id, last_id, gedcom_id, state, started) VALUES (?1, ?2, ?3, ?4, ?5)");
    batch.Bind(1, first).Bind(2, first + std::max<int64_t>(count, 1) - 1).Bind(3, result.gedcomId);
    batch.Bind(4, static_cast<int64_t>(kWriting)).Bind(5, now);
    batch.Run();
    transaction.Commit();
  }
  const Id last = first + std::max<int64_t>(count, 1) - 1;

  std::optional<std::pair<Id, Id>> replaced;
  bool tooManyFiles = false;
  try {
    {
      WithoutSyncing unsynced(*c);
      // Places: the texts are shared by every file, found or added.
      std::vector<const std::string*> texts;
      std::unordered_map<std::string, Id> placeIds;
      for (const SummaryIndividual& i : individuals) {
        for (const std::string* place : {&i.birthPlace, &i.deathPlace}) {
          if (!place->empty() && placeIds.emplace(*place, 0).second) texts.push_back(place);
        }
      }
      {
        auto find = c->Prepare("SELECT id FROM places WHERE text = ?1");
        auto add = c->Prepare("INSERT INTO places(text, key) VALUES (?1, ?2)");
        InShortTransactions(*c, texts.size(), [&](size_t k) {
          const std::string& text = *texts[k];
          find.Reset();
          find.Bind(1, text);
          if (find.Step()) {
            placeIds[text] = find.Int(0);
            return;
          }
          add.Reset();
          add.Bind(1, text).Bind(2, wire::ContainsKey(text));
          add.Run();
          placeIds[text] = c->LastInsertId();
        });
      }
      auto placeId = [&](const std::string& place) -> std::optional<Id> {
        if (place.empty()) return std::nullopt;
        return placeIds.at(place);
      };

      // Written in the name index's order with ids following it, each entry
      // goes right after the previous one: each transaction writes into few
      // of the index's pages and splits none but at its end.
      const std::vector<size_t> order = NameIndexOrder(individuals);
      // The derived rows are gathered on a second thread while the
      // individuals are written.
      DerivedRows derived(first, accountId, privacy);
      auto gathered = std::async(std::launch::async, [&] {
        for (const SummaryIndividual& i : individuals) {
          derived.Add(i.lastNameKey, i.lastName, i.birthYear, i.deathYear, placeId(i.birthPlace),
                      placeId(i.deathPlace));
        }
      });
      InsertIndividuals(*c, individuals, order, first, result.gedcomId, accountId, placeId);
      gathered.get();
      InShortTransactions(*c, derived.Count(), [&](size_t k) { derived.Write(*c, k); });
      derived.Finish();
      // The sound codes of the file's surnames: shared, never removed (a
      // code whose spelling has no individual left finds nothing).
      std::vector<std::string> keys;
      for (const SummaryIndividual& i : individuals) keys.push_back(i.lastNameKey);
      std::sort(keys.begin(), keys.end());
      keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
      SurnameCodeWriter codes(*c);
      InShortTransactions(*c, keys.size(), [&](size_t k) { codes.Add(keys[k]); });
    }

    // Shown, and the file's previous batch hidden, in one short transaction.
    SqliteTransaction transaction(*c);
    auto state = c->Prepare("SELECT state FROM batches WHERE first_id = ?1");
    state.Bind(1, first);
    if (!state.Step() || state.Int(0) != kWriting) throw std::runtime_error("The upload's batch was abandoned");
    state.Reset();
    if (result.outcome == StoreOutcome::Created) {
      auto files = c->Prepare("SELECT COUNT(*) FROM gedcoms WHERE account_id = ?1 AND pending = 0");
      files.Bind(1, accountId);
      files.Step();
      tooManyFiles = files.Int(0) >= maxFiles;
    } else {
      auto file = c->Prepare("SELECT 1 FROM gedcoms WHERE id = ?1 AND pending = 0");
      file.Bind(1, result.gedcomId);
      if (!file.Step()) throw std::runtime_error("The file was forgotten while it was uploaded");
      auto previous = c->Prepare("SELECT first_id, last_id FROM batches WHERE gedcom_id = ?1 AND state = ?2");
      previous.Bind(1, result.gedcomId).Bind(2, static_cast<int64_t>(kShown));
      if (previous.Step()) replaced.emplace(previous.Int(0), previous.Int(1));
      previous.Reset();
      auto hide = c->Prepare("UPDATE batches SET state = ?3 WHERE gedcom_id = ?1 AND state = ?2");
      hide.Bind(1, result.gedcomId).Bind(2, static_cast<int64_t>(kShown)).Bind(3, static_cast<int64_t>(kReplaced));
      hide.Run();
    }
    if (!tooManyFiles) {
      auto file = c->Prepare("UPDATE gedcoms SET uploaded = ?2, individual_count = ?3, pending = 0 WHERE id = ?1");
      file.Bind(1, result.gedcomId).Bind(2, now).Bind(3, count);
      file.Run();
      auto show = c->Prepare("UPDATE batches SET state = ?2 WHERE first_id = ?1");
      show.Bind(1, first).Bind(2, static_cast<int64_t>(kShown));
      show.Run();
      std::vector<Id> changed{first};
      if (replaced) changed.push_back(replaced->first);
      RefreshAccountSums(*c, accountId, changed);
      transaction.Commit();
    }
  } catch (...) {
    DiscardQuietly(*c, first, last, now, QueuedDeletions());
    throw;
  }
  if (tooManyFiles) {
    DiscardQuietly(*c, first, last, now, QueuedDeletions());
    return {StoreOutcome::TooManyFiles, 0};
  }
  // Hidden already: deleted after the upload is answered.
  if (replaced) DeleteLater({{*replaced}, 0});
  return result;
}

void SqliteStorage::DeleteLater(Deletion deletion) {
  std::lock_guard lock(deletionsMutex_);
  deletions_.push_back(std::move(deletion));
  if (!deleter_.joinable()) deleter_ = std::thread([this] { DeleteInBackground(); });
  deletionsChanged_.notify_all();
}

void SqliteStorage::DeleteInBackground() {
  std::unique_lock lock(deletionsMutex_);
  for (;;) {
    deletionsChanged_.wait(lock, [&] { return stopping_ || !deletions_.empty(); });
    if (stopping_) return;
    const Deletion deletion = deletions_.front();
    lock.unlock();
    try {
      BorrowedConnection c(*this);
      // Uploads go first: the deletion waits while one is stored.
      auto pause = [&] {
        while (storing_.load() > 0) {
          {
            std::lock_guard stopped(deletionsMutex_);
            if (stopping_) return;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      };
      for (const auto& [first, last] : deletion.batches) DeleteBatch(*c, first, last, pause);
      if (deletion.forgottenFile != 0) {
        // What is left of it (individuals of a batch being written) goes
        // with the file (ON DELETE CASCADE).
        auto gedcom = c->Prepare("DELETE FROM gedcoms WHERE id = ?1 AND pending = ?2");
        gedcom.Bind(1, deletion.forgottenFile).Bind(2, kForgotten);
        gedcom.Run();
      }
    } catch (...) {
      // Hidden already; the next upload deletes it.
    }
    lock.lock();
    deletions_.pop_front();
    deletionsChanged_.notify_all();
  }
}

std::vector<Id> SqliteStorage::QueuedDeletions() {
  std::lock_guard lock(deletionsMutex_);
  std::vector<Id> out;
  for (const Deletion& deletion : deletions_) {
    for (const auto& range : deletion.batches) out.push_back(range.first);
  }
  return out;
}

void SqliteStorage::FinishDeletions() {
  std::unique_lock lock(deletionsMutex_);
  deletionsChanged_.wait(lock, [&] { return deletions_.empty() || stopping_; });
}

std::vector<Id> SqliteStorage::GedcomIds(Id accountId) {
  BorrowedConnection c(*this);
  auto s = c->Prepare("SELECT id FROM gedcoms WHERE account_id = ?1 AND pending = 0 ORDER BY id");
  s.Bind(1, accountId);
  std::vector<Id> out;
  while (s.Step()) out.push_back(s.Int(0));
  return out;
}

void SqliteStorage::ForgetGedcomsExcept(Id accountId, const std::vector<Id>& keep) {
  BorrowedConnection c(*this);
  std::vector<Id> forget;
  {
    SqliteTransaction transaction(*c);
    {
      auto s = c->Prepare("SELECT id FROM gedcoms WHERE account_id = ?1 AND pending = 0");
      s.Bind(1, accountId);
      while (s.Step()) {
        const Id id = s.Int(0);
        if (std::find(keep.begin(), keep.end(), id) == keep.end()) forget.push_back(id);
      }
    }
    if (forget.empty()) return;
    // Gone at once for the searches and the lists; the rows are deleted after.
    auto questions = c->Prepare(
        "UPDATE questions SET status = ?2, gedcom_id = NULL WHERE gedcom_id = ?1 AND status = ?3");
    auto gedcom = c->Prepare("UPDATE gedcoms SET pending = ?2 WHERE id = ?1");
    auto batches = c->Prepare("UPDATE batches SET state = ?2 WHERE gedcom_id = ?1");
    auto shown = c->Prepare("SELECT first_id FROM batches WHERE gedcom_id = ?1 AND state = ?2");
    std::vector<Id> hidden;
    for (Id id : forget) {
      shown.Reset();
      shown.Bind(1, id).Bind(2, static_cast<int64_t>(kShown));
      while (shown.Step()) hidden.push_back(shown.Int(0));
      questions.Reset();
      questions.Bind(1, id).Bind(2, static_cast<int64_t>(QuestionStatus::Unavailable));
      questions.Bind(3, static_cast<int64_t>(QuestionStatus::Waiting));
      questions.Run();
      gedcom.Reset();
      gedcom.Bind(1, id).Bind(2, kForgotten);
      gedcom.Run();
      batches.Reset();
      batches.Bind(1, id).Bind(2, static_cast<int64_t>(kReplaced));
      batches.Run();
    }
    RefreshAccountSums(*c, accountId, hidden);
    transaction.Commit();
  }
  // Deleted after the exchange is answered.
  for (Id id : forget) {
    Deletion deletion{{}, id};
    auto s = c->Prepare("SELECT first_id, last_id FROM batches WHERE gedcom_id = ?1");
    s.Bind(1, id);
    while (s.Step()) deletion.batches.emplace_back(s.Int(0), s.Int(1));
    DeleteLater(std::move(deletion));
  }
}

}  // namespace kt::server
