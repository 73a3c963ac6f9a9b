// SqliteStorage: shared files, their individuals and the counts kept of them
// (the only writer of the count tables).
#include <algorithm>
#include <unordered_map>

#include "name_keys.h"
#include "sqlite_storage_parts.h"

namespace kt::server {

// Sums the account's per-file counts into account_name_counts (all accounts
// when `accountWhere` is empty).
void RefreshAccountCounts(SqliteConnection& c, const std::string& accountWhere) {
  c.Execute("DELETE FROM account_name_counts " + accountWhere);
  c.Execute(
      "INSERT INTO account_name_counts(last_name_key, account_id, last_name, n, min_birth, min_death, "
      "max_birth, max_death, hidden_min_birth) SELECT last_name_key, account_id, MIN(last_name), SUM(n), "
      "MIN(min_birth), MIN(min_death), MAX(max_birth), MAX(max_death), MIN(hidden_min_birth) FROM name_counts " +
      accountWhere + " GROUP BY last_name_key, account_id");
}

// Fills place_counts for the individuals chosen by `where` (an individual
// counts once at a place, whether born or dead there or both).
std::string PlaceCountsFill(const std::string& where, const std::string& cutoff) {
  const std::string visible = "(birth_year IS NULL OR birth_year <= " + cutoff + " OR death_year IS NOT NULL)";
  const std::string and_ = where.empty() ? " WHERE " : " " + where + " AND ";
  return "INSERT INTO place_counts(last_name_key, place_id, gedcom_id, n, min_birth, min_death, max_birth, "
         "max_death, hidden_min_birth) SELECT last_name_key, pid, gedcom_id, SUM(" + visible + "), "
         "MIN(CASE WHEN " + visible + " THEN birth_year END), MIN(CASE WHEN " + visible + " THEN NULLIF(death_year, 0) END), "
         "MAX(CASE WHEN " + visible + " THEN birth_year END), MAX(CASE WHEN " + visible + " THEN NULLIF(death_year, 0) END), "
         "MIN(CASE WHEN NOT " + visible + " THEN birth_year END) FROM (SELECT id, last_name_key, gedcom_id, "
         "birth_place_id AS pid, birth_year, death_year FROM individuals" + and_ + "birth_place_id IS NOT NULL "
         "UNION SELECT id, last_name_key, gedcom_id, death_place_id, birth_year, death_year FROM individuals" +
         and_ + "death_place_id IS NOT NULL) GROUP BY last_name_key, pid, gedcom_id";
}

// Fills name_counts for the individuals chosen by `where`, `cutoff` being the
// birth year after which an individual without death is hidden.
std::string NameCountsFill(const std::string& where, const std::string& cutoff) {
  const std::string visible = "(birth_year IS NULL OR birth_year <= " + cutoff + " OR death_year IS NOT NULL)";
  return "INSERT INTO name_counts(gedcom_id, account_id, last_name_key, last_name, n, min_birth, min_death, "
         "max_birth, max_death, hidden_min_birth) SELECT gedcom_id, MIN(account_id), last_name_key, "
         "MIN(last_name), SUM(" + visible + "), MIN(CASE WHEN " + visible + " THEN birth_year END), "
         "MIN(CASE WHEN " + visible + " THEN NULLIF(death_year, 0) END), MAX(CASE WHEN " + visible + " THEN birth_year END), "
         "MAX(CASE WHEN " + visible + " THEN NULLIF(death_year, 0) END), MIN(CASE WHEN NOT " + visible +
         " THEN birth_year END) FROM individuals " + where + " GROUP BY gedcom_id, last_name_key";
}

// ---- shared files

StoreResult SqliteStorage::StoreSummary(Id accountId, Id requestedId,
                                        const std::vector<SummaryIndividual>& individuals, int64_t now,
                                        PrivacyRule privacy, int64_t maxFiles) {
  BorrowedConnection c(*this);
  SqliteTransaction transaction(*c);
  StoreResult result;
  if (requestedId > 0) {
    auto owner = c->Prepare("SELECT account_id FROM gedcoms WHERE id = ?1");
    owner.Bind(1, requestedId);
    if (owner.Step()) {
      if (owner.Int(0) != accountId) {
        result.outcome = StoreOutcome::OtherAccount;
        return result;  // rolled back: nothing was written
      }
      result.outcome = StoreOutcome::Replaced;
      result.gedcomId = requestedId;
    }
  }
  if (result.outcome == StoreOutcome::Replaced) {
    for (const char* sql : {"DELETE FROM individuals WHERE gedcom_id = ?1",
                            "DELETE FROM name_counts WHERE gedcom_id = ?1",
                            "DELETE FROM place_counts WHERE gedcom_id = ?1"}) {
      auto wipe = c->Prepare(sql);
      wipe.Bind(1, result.gedcomId);
      wipe.Run();
    }
    auto update = c->Prepare("UPDATE gedcoms SET uploaded = ?2, individual_count = ?3 WHERE id = ?1");
    update.Bind(1, result.gedcomId).Bind(2, now).Bind(3, static_cast<int64_t>(individuals.size()));
    update.Run();
  } else {
    auto count = c->Prepare("SELECT COUNT(*) FROM gedcoms WHERE account_id = ?1");
    count.Bind(1, accountId);
    count.Step();
    if (count.Int(0) >= maxFiles) {
      result.outcome = StoreOutcome::TooManyFiles;
      return result;  // rolled back: nothing was written
    }
    auto insert = c->Prepare("INSERT INTO gedcoms(account_id, uploaded, individual_count) VALUES (?1, ?2, ?3)");
    insert.Bind(1, accountId).Bind(2, now).Bind(3, static_cast<int64_t>(individuals.size()));
    insert.Run();
    result.outcome = StoreOutcome::Created;
    result.gedcomId = c->LastInsertId();
  }

  auto findPlace = c->Prepare("SELECT id FROM places WHERE text = ?1");
  auto addPlace = c->Prepare("INSERT INTO places(text, key) VALUES (?1, ?2)");
  std::unordered_map<std::string, Id> placeIds;
  auto placeId = [&](const std::string& place) -> std::optional<Id> {
    if (place.empty()) return std::nullopt;
    if (auto found = placeIds.find(place); found != placeIds.end()) return found->second;
    Id id = 0;
    findPlace.Reset();
    findPlace.Bind(1, place);
    if (findPlace.Step()) {
      id = findPlace.Int(0);
    } else {
      addPlace.Reset();
      addPlace.Bind(1, place).Bind(2, ContainsKey(place));
      addPlace.Run();
      id = c->LastInsertId();
    }
    placeIds.emplace(place, id);
    return id;
  };

  auto insert = c->Prepare(
      "INSERT INTO individuals(gedcom_id, account_id, xref, last_name, last_name_key, first_names, "
      "first_names_key, birth_year, birth_place_id, death_year, death_place_id) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
  for (const SummaryIndividual& i : individuals) {
    insert.Reset();
    insert.Bind(1, result.gedcomId).Bind(2, accountId).Bind(3, i.xref).Bind(4, i.lastName);
    insert.Bind(5, i.lastNameKey).Bind(6, i.firstNames).Bind(7, i.firstNamesKey);
    insert.Bind(8, i.birthYear ? std::optional<int64_t>(*i.birthYear) : std::nullopt);
    insert.Bind(9, placeId(i.birthPlace));
    insert.Bind(10, i.deathYear ? std::optional<int64_t>(*i.deathYear) : std::nullopt);
    insert.Bind(11, placeId(i.deathPlace));
    insert.Run();
  }
  c->Execute(NameCountsFill("WHERE gedcom_id = " + std::to_string(result.gedcomId),
                            std::to_string(privacy.bornAfter)));
  RefreshAccountCounts(*c, "WHERE account_id = " + std::to_string(accountId));
  c->Execute(PlaceCountsFill("WHERE gedcom_id = " + std::to_string(result.gedcomId),
                             std::to_string(privacy.bornAfter)));
  transaction.Commit();
  return result;
}

std::vector<Id> SqliteStorage::GedcomIds(Id accountId) {
  BorrowedConnection c(*this);
  auto s = c->Prepare("SELECT id FROM gedcoms WHERE account_id = ?1 ORDER BY id");
  s.Bind(1, accountId);
  std::vector<Id> out;
  while (s.Step()) out.push_back(s.Int(0));
  return out;
}

void SqliteStorage::ForgetGedcomsExcept(Id accountId, const std::vector<Id>& keep) {
  BorrowedConnection c(*this);
  SqliteTransaction transaction(*c);
  std::vector<Id> forget;
  {
    auto s = c->Prepare("SELECT id FROM gedcoms WHERE account_id = ?1");
    s.Bind(1, accountId);
    while (s.Step()) {
      const Id id = s.Int(0);
      if (std::find(keep.begin(), keep.end(), id) == keep.end()) forget.push_back(id);
    }
  }
  auto questions = c->Prepare(
      "UPDATE questions SET status = ?2, gedcom_id = NULL WHERE gedcom_id = ?1 AND status = ?3");
  // Its individuals and their counts go with the file (ON DELETE CASCADE).
  auto gedcom = c->Prepare("DELETE FROM gedcoms WHERE id = ?1");
  for (Id id : forget) {
    questions.Reset();
    questions.Bind(1, id).Bind(2, static_cast<int64_t>(QuestionStatus::Unavailable));
    questions.Bind(3, static_cast<int64_t>(QuestionStatus::Waiting));
    questions.Run();
    gedcom.Reset();
    gedcom.Bind(1, id);
    gedcom.Run();
  }
  if (!forget.empty()) RefreshAccountCounts(*c, "WHERE account_id = " + std::to_string(accountId));
  transaction.Commit();
}

}  // namespace kt::server
