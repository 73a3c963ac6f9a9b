// PostgresStorage: shared files and their individuals.
#include <algorithm>
#include <future>
#include <map>
#include <string_view>
#include <utility>
#include <unordered_map>

#include "kintrail/wire/name_key.h"
#include "packed_years.h"
#include "postgres_storage.h"
#include "summary_document.h"

namespace kt::server {
namespace {

std::string IdArray(const std::vector<Id>& ids) {
  std::string text = "{";
  for (Id id : ids) text += (text.size() > 1 ? "," : "") + std::to_string(id);
  return text + "}";
}

// One account's individuals as a derived table `i`, read through its files'
// ranges of identifiers from the primary key rather than the whole table.
// The planner cannot tell how few rows a range join keeps, and read the
// whole table for an account of three files; a subquery per file that it
// may not flatten (OFFSET 0) is always a range scan of the primary key.
std::string AccountIndividualsSql(PgParams& p, Id accountId) {
  return "(SELECT f.* FROM gedcoms g CROSS JOIN LATERAL (SELECT * FROM individuals i WHERE i.id BETWEEN "
         "g.first_individual AND g.last_individual AND i.gedcom_id = g.id OFFSET 0) f WHERE g.account_id = " +
         p.Add(accountId) + ") i";
}

}  // namespace

void AddSurnameCodes(PgConnection& c, const std::vector<std::string>& keys) {
  std::vector<std::pair<int, std::string_view>> rows;
  for (const std::string& key : keys) {
    for (const int code : wire::SurnameCodes(key)) rows.emplace_back(code, key);
  }
  if (rows.empty()) return;
  // In the primary key's order, so that uploads adding the same rows
  // together wait on each other rather than deadlock.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<Id> codes;
  std::vector<std::string> names;
  for (const auto& [code, key] : rows) codes.push_back(code), names.emplace_back(key);
  PgParams p;
  c.Query("INSERT INTO surname_codes(code, last_name_key) SELECT * FROM unnest(" + p.Add(IdArray(codes)) +
              "::integer[], " + p.Add(PgTextArray(names)) + "::text[]) ON CONFLICT DO NOTHING",
          p);
}

void FillSurnameCodes(PgConnection& c) {
  const auto r = c.Query("SELECT DISTINCT last_name_key FROM account_name_counts");
  std::vector<std::string> keys;
  for (int row = 0; row < r.Rows(); ++row) keys.push_back(r.Text(row, 0));
  AddSurnameCodes(c, keys);
}

void RefreshAccountNameCounts(PgConnection& c, std::optional<Id> accountId, int cutoff) {
  {
    PgParams p;
    c.Query("DELETE FROM account_name_years" + (accountId ? " WHERE account_id = " + p.Add(*accountId) : ""), p);
    PgParams y;
    c.Query("INSERT INTO account_name_years(last_name_key, account_id, last_name, years) SELECT last_name_key, "
            "account_id, last_name, string_agg(" + std::string(kPackedYearsSql) + ", ''::bytea) FROM " +
                (accountId ? AccountIndividualsSql(y, *accountId) : "individuals i") +
                " GROUP BY last_name_key, account_id, last_name",
            y);
  }
  PgParams p;
  c.Query("DELETE FROM account_name_counts" + (accountId ? " WHERE account_id = " + p.Add(*accountId) : ""), p);
  PgParams f;
  const std::string cut = f.Add(cutoff);
  const std::string visible = "(i.birth_year IS NULL OR i.birth_year <= " + cut + " OR i.death_year IS NOT NULL)";
  c.Query("INSERT INTO account_name_counts(last_name_key, account_id, last_name, n, min_birth, min_death, max_birth, "
          "max_death, hidden_min_birth, cutoff) SELECT i.last_name_key, i.account_id, MIN(i.last_name), COUNT(*) FILTER (WHERE " + visible + "), "
              "MIN(i.birth_year) FILTER (WHERE " + visible + "), MIN(NULLIF(i.death_year, 0)) FILTER (WHERE " + visible +
              "), MAX(i.birth_year) FILTER (WHERE " + visible + "), MAX(NULLIF(i.death_year, 0)) FILTER (WHERE " +
              visible + "), MIN(i.birth_year) FILTER (WHERE NOT " + visible + "), " + cut +
              " FROM " + (accountId ? AccountIndividualsSql(f, *accountId) : "individuals i") +
              " GROUP BY i.account_id, i.last_name_key",
          f);
}

// The rows RefreshAccountNameCounts makes for an account, made here from
// `individuals` when they are all the account has (its only file): the
// same packed years per surname and spelling, the same counts per surname,
// without reading the rows just written back out of the table.
void WriteAccountNameRows(PgConnection& c, Id accountId, const std::vector<SummaryIndividual>& individuals,
                          int cutoff) {
  struct Counts {
    std::string lastName;  // the least spelling, as MIN(last_name)
    int64_t n = 0;
    std::optional<int> minBirth, minDeath, maxBirth, maxDeath, hiddenMinBirth;
  };
  std::map<std::pair<std::string_view, std::string_view>, std::string> years;
  std::map<std::string_view, Counts> counts;
  auto least = [](std::optional<int>& to, int year) { to = to ? std::min(*to, year) : year; };
  auto most = [](std::optional<int>& to, int year) { to = to ? std::max(*to, year) : year; };
  for (const SummaryIndividual& i : individuals) {
    AppendPackedYears(years[{i.lastNameKey, i.lastName}], i.birthYear, i.deathYear);
    auto [found, created] = counts.try_emplace(i.lastNameKey);
    Counts& k = found->second;
    if (created || i.lastName < k.lastName) k.lastName = i.lastName;
    const bool visible = !i.birthYear || *i.birthYear <= cutoff || i.deathYear;
    if (!visible) {
      least(k.hiddenMinBirth, *i.birthYear);
      continue;
    }
    ++k.n;
    if (i.birthYear) least(k.minBirth, *i.birthYear), most(k.maxBirth, *i.birthYear);
    if (i.deathYear && *i.deathYear != 0) least(k.minDeath, *i.deathYear), most(k.maxDeath, *i.deathYear);
  }
  PgParams p;
  const std::string account = p.Add(accountId);
  c.Query("DELETE FROM account_name_years WHERE account_id = " + account, p);
  c.Query("DELETE FROM account_name_counts WHERE account_id = " + account, p);
  static constexpr char kHex[] = "0123456789abcdef";
  CopyRows rows;
  for (const auto& [name, packed] : years) {
    std::string hex = "\\x";
    hex.reserve(2 + 2 * packed.size());
    for (unsigned char byte : packed) hex += kHex[byte >> 4], hex += kHex[byte & 0xF];
    rows.Text(name.first).Int(accountId).Text(name.second).Text(hex);
    rows.EndRow();
  }
  if (!rows.Empty()) c.CopyIn("COPY account_name_years(last_name_key, account_id, last_name, years) FROM STDIN", rows.Data());
  rows.Clear();
  auto year = [](const std::optional<int>& y) { return y ? std::optional<int64_t>(*y) : std::nullopt; };
  for (const auto& [key, k] : counts) {
    rows.Text(key).Int(accountId).Text(k.lastName).Int(k.n).Int(year(k.minBirth)).Int(year(k.minDeath));
    rows.Int(year(k.maxBirth)).Int(year(k.maxDeath)).Int(year(k.hiddenMinBirth)).Int(cutoff);
    rows.EndRow();
  }
  if (!rows.Empty()) {
    c.CopyIn("COPY account_name_counts(last_name_key, account_id, last_name, n, min_birth, min_death, max_birth, "
             "max_death, hidden_min_birth, cutoff) FROM STDIN",
             rows.Data());
  }
}

// ---- shared files

// The summary's new places are added first and their identifiers read
// back, in short statements of their own; the individuals are then copied
// into individuals in one transaction that holds only this account's lock,
// so other accounts' uploads, logins and searches never wait on it and
// readers see the old file until the commit.
StoreResult PostgresStorage::StoreSummary(Id accountId, Id requestedId,
                                          const std::vector<SummaryIndividual>& individuals, int64_t now,
                                          PrivacyRule privacy, int64_t maxFiles) {
  // Sorted here while the database adds the places.
  auto ordered = std::async(std::launch::async, [&] { return NameIndexOrder(individuals); });
  PgBorrowed c(*this);
  c->Execute(
      "CREATE TEMP TABLE IF NOT EXISTS summary_places(text text COLLATE \"C\", key text COLLATE \"C\");"
      "TRUNCATE summary_places");
  struct Cleared {
    PgConnection& c;
    ~Cleared() {
      try {
        if (c.Reusable()) c.Execute("TRUNCATE summary_places");
      } catch (...) {
      }
    }
  } cleared{*c};

  std::unordered_map<std::string, Id> placeIds;
  for (const SummaryIndividual& i : individuals) {
    for (const std::string* place : {&i.birthPlace, &i.deathPlace}) {
      if (!place->empty()) placeIds.emplace(*place, 0);
    }
  }
  if (!placeIds.empty()) {
    CopyRows placeRows;
    for (const auto& [place, id] : placeIds) {
      placeRows.Text(place).Text(wire::ContainsKey(place));
      placeRows.EndRow();
    }
    c->CopyIn("COPY summary_places(text, key) FROM STDIN", placeRows.Data());
    // Places are shared and never removed: added apart, committed at once.
    c->Execute(
        "INSERT INTO places(text, key) SELECT s.text, s.key FROM summary_places s WHERE NOT EXISTS "
        "(SELECT 1 FROM places p WHERE md5(p.text) = md5(s.text) AND p.text = s.text) "
        "ORDER BY s.text ON CONFLICT ((md5(text))) DO NOTHING");
    const auto ids = c->Query(
        "SELECT s.text, p.id FROM summary_places s JOIN places p ON md5(p.text) = md5(s.text) AND p.text = s.text");
    for (int row = 0; row < ids.Rows(); ++row) placeIds[ids.Text(row, 0)] = ids.Int(row, 1);
  }
  auto placeId = [&](const std::string& place) -> std::optional<int64_t> {
    if (place.empty()) return std::nullopt;
    return placeIds.at(place);
  };

  const std::vector<size_t> order = ordered.get();

  {
    // The sound codes of the file's surnames, shared like places and never
    // removed: a code whose spelling has no individual left finds nothing.
    std::vector<std::string> keys;
    for (const SummaryIndividual& i : individuals) {
      if (!i.lastNameKey.empty()) keys.push_back(i.lastNameKey);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    AddSurnameCodes(*c, keys);
  }

  PgTransaction transaction(*c);
  StoreResult result;
  c->Execute(AccountLockSql(AccountLock::Files, accountId));
  if (requestedId > 0) {
    PgParams p;
    const auto owner = c->Query(
        "SELECT account_id, first_individual, last_individual FROM gedcoms WHERE id = " + p.Add(requestedId), p);
    if (owner.Rows()) {
      if (owner.Int(0, 0) != accountId) {
        result.outcome = StoreOutcome::OtherAccount;
        return result;  // rolled back: nothing was written
      }
      result.outcome = StoreOutcome::Replaced;
      result.gedcomId = requestedId;
      PgParams d;
      c->Query("DELETE FROM individuals WHERE id BETWEEN " + d.Add(owner.Int(0, 1)) + " AND " +
                   d.Add(owner.Int(0, 2)) + " AND gedcom_id = " + d.Add(requestedId),
               d);
    }
  }
  const auto count = static_cast<int64_t>(individuals.size());
  if (result.outcome == StoreOutcome::Replaced) {
    PgParams u;
    c->Query("UPDATE gedcoms SET uploaded = " + u.Add(now) + ", individual_count = " + u.Add(count) +
                 " WHERE id = " + u.Add(result.gedcomId),
             u);
  } else {
    PgParams p;
    if (c->Query("SELECT COUNT(*) FROM gedcoms WHERE account_id = " + p.Add(accountId), p).Int(0, 0) >= maxFiles) {
      result.outcome = StoreOutcome::TooManyFiles;
      return result;  // rolled back: nothing was written
    }
    PgParams i;
    result.gedcomId = c->Query("INSERT INTO gedcoms(account_id, uploaded, individual_count) VALUES (" +
                                   i.Add(accountId) + ", " + i.Add(now) + ", " + i.Add(count) + ") RETURNING id",
                               i)
                          .Int(0, 0);
    result.outcome = StoreOutcome::Created;
  }
  // In the name index's order, with identifiers following it as in SQLite.
  // Every identifier given from here on is above the sequence's last value
  // now, and this connection's last one is the file's highest: the range
  // holds all of the file's individuals (and maybe others', told apart by
  // gedcom_id).
  const int64_t firstIndividual =
      c->Query("SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END FROM individuals_id_seq").Int(0, 0);
  c->BeginCopy(
      "COPY individuals(gedcom_id, account_id, xref, last_name, last_name_key, first_names, first_names_key, "
      "birth_year, birth_place_id, death_year, death_place_id) FROM STDIN");
  CopyRows rows;
  for (size_t k : order) {
    const SummaryIndividual& i = individuals[k];
    rows.Int(result.gedcomId).Int(accountId);
    rows.Text(i.xref).Text(i.lastName).Text(i.lastNameKey).Text(i.firstNames).Text(i.firstNamesKey);
    rows.Int(i.birthYear ? std::optional<int64_t>(*i.birthYear) : std::nullopt);
    rows.Int(placeId(i.birthPlace));
    rows.Int(i.deathYear ? std::optional<int64_t>(*i.deathYear) : std::nullopt);
    rows.Int(placeId(i.deathPlace));
    rows.EndRow();
    if (rows.Size() >= (1u << 20)) {
      c->PutCopy(rows.Data());
      rows.Clear();
    }
  }
  c->PutCopy(rows.Data());
  c->EndCopy();
  if (!individuals.empty()) {
    PgParams r;
    c->Query("UPDATE gedcoms SET first_individual = " + r.Add(firstIndividual) +
                 ", last_individual = currval('individuals_id_seq') WHERE id = " + r.Add(result.gedcomId),
             r);
  } else if (result.outcome == StoreOutcome::Replaced) {
    PgParams r;
    c->Query("UPDATE gedcoms SET first_individual = 1, last_individual = 0 WHERE id = " + r.Add(result.gedcomId), r);
  }
  PgParams files;
  if (c->Query("SELECT COUNT(*) FROM gedcoms WHERE account_id = " + files.Add(accountId), files).Int(0, 0) == 1) {
    WriteAccountNameRows(*c, accountId, individuals, privacy.bornAfter);
  } else {
    c->Execute("SET LOCAL work_mem = '64MB'");
    RefreshAccountNameCounts(*c, accountId, privacy.bornAfter);
  }
  transaction.Commit();
  return result;
}

std::vector<Id> PostgresStorage::GedcomIds(Id accountId) {
  PgBorrowed c(*this);
  PgParams p;
  const auto r = c->Query("SELECT id FROM gedcoms WHERE account_id = " + p.Add(accountId) + " ORDER BY id", p);
  std::vector<Id> out;
  for (int row = 0; row < r.Rows(); ++row) out.push_back(r.Int(row, 0));
  return out;
}

void PostgresStorage::ForgetGedcomsExcept(Id accountId, const std::vector<Id>& keep) {
  PgBorrowed c(*this);
  PgTransaction transaction(*c);
  c->Execute(AccountLockSql(AccountLock::Files, accountId));
  PgParams p;
  const std::string forgotten = "SELECT id FROM gedcoms WHERE account_id = " + p.Add(accountId) +
                                " AND NOT (id = ANY(" + p.Add(IdArray(keep)) + "::bigint[]))";
  PgParams q = p;
  c->Query("UPDATE questions SET status = " + q.Add(static_cast<int64_t>(QuestionStatus::Unavailable)) +
               ", gedcom_id = NULL WHERE status = " + q.Add(static_cast<int64_t>(QuestionStatus::Waiting)) +
               " AND gedcom_id IN (" + forgotten + ")",
           q);
  // Its individuals go with the file (the trigger gedcoms_deleted).
  if (c->Query("DELETE FROM gedcoms WHERE id IN (" + forgotten + ")", p).Affected() > 0) {
    // Counted again under the cut-off they were counted with (the earliest,
    // which hides the most: never more shown than the searches allow).
    PgParams k;
    const auto cutoff =
        c->Query("SELECT MIN(cutoff) FROM account_name_counts WHERE account_id = " + k.Add(accountId), k);
    if (!cutoff.IsNull(0, 0)) RefreshAccountNameCounts(*c, accountId, static_cast<int>(cutoff.Int(0, 0)));
  }
  transaction.Commit();
}

}  // namespace kt::server
