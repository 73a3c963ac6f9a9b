// PostgresStorage: the searches, the individual a request names, the
// surnames of the news page. Answers, their order and their totals are those
// of the SQLite storage: NULL years sort first, texts byte by byte.
#include <algorithm>
#include <climits>
#include <map>

#include "kintrail/wire/name_key.h"
#include "place_key_sql.h"
#include "packed_years.h"
#include "postgres_storage.h"

namespace kt::server {
namespace {

// The condition on a surname key column: equal to the one key, or to any of
// a search's variants.
std::string KeyCondition(PgParams& p, const std::string& column, const std::vector<std::string>& keys) {
  if (keys.size() == 1) return column + " = " + p.Add(keys[0]);
  return column + " = ANY(" + p.Add(PgTextArray(keys)) + "::text[])";
}

// The shared filter of every search: name, privacy and years.
std::string IndividualFilter(PgParams& p, const std::vector<std::string>& keys, const YearRange& years,
                             PrivacyRule privacy) {
  std::string where = KeyCondition(p, "i.last_name_key", keys) + " AND (i.birth_year IS NULL OR i.birth_year <= " +
                      p.Add(privacy.bornAfter) + " OR i.death_year IS NOT NULL)";
  if (!years.IsAll()) {
    const std::string lo = p.Add(years.min), hi = p.Add(years.max);
    where += " AND (i.birth_year BETWEEN " + lo + " AND " + hi + " OR NULLIF(i.death_year, 0) BETWEEN " + lo +
             " AND " + hi + ")";
  }
  return where;
}

// Earliest and latest of birth and death years over two MIN and two MAX columns.
void YearSpan(const PgResult& r, int row, int first, std::optional<int>& minYear, std::optional<int>& maxYear) {
  for (int c : {first, first + 1}) {
    if (auto y = r.OptionalYear(row, c)) minYear = minYear ? std::min(*minYear, *y) : *y;
  }
  for (int c : {first + 2, first + 3}) {
    if (auto y = r.OptionalYear(row, c)) maxYear = maxYear ? std::max(*maxYear, *y) : *y;
  }
}

// A page asked past the last row carries no row to read the total from: it
// is counted apart, so the client still learns how many pages there are.
template <class Row>
void CountWhenPastTheEnd(PgConnection& c, PageOf<Row>& page, int64_t offset, const std::string& countSql,
                         const PgParams& p) {
  if (!page.rows.empty() || offset <= 0) return;
  page.total = c.Query(countSql, p).Int(0, 0);
}

// LIMIT and OFFSET as parameters of their own, after the filter's.
std::string Paging(PgParams& p, int64_t limit, int64_t offset) {
  return " LIMIT " + p.Add(limit) + " OFFSET " + p.Add(offset);
}

}  // namespace

// The world search with a year range: the surname's packed years, one row
// per account and spelling, counted here. An individual counts once when
// born or dead (with a year) in the range, unless hidden as living. With
// variants, an account has a row per surname key.
PageOf<GenealogistRow> PostgresStorage::SearchGenealogistsByYears(PgConnection& c, const GenealogistQuery& q,
                                                                 int64_t offset, int64_t limit) {
  struct Account {
    int64_t n = 0;
    std::string lastName;
    int minYear = INT_MAX, maxYear = INT_MIN;
  };
  std::map<std::pair<Id, std::string>, Account> accounts;
  PgParams p;
  const auto r = c.Query("SELECT account_id, last_name, years, last_name_key FROM account_name_years WHERE " +
                             KeyCondition(p, "last_name_key", SearchedKeys(q)),
                         p, true);
  for (int row = 0; row < r.Rows(); ++row) {
    const std::string id = r.Text(row, 0);
    if (id.size() != 8) throw PgError("unexpected account identifier in account_name_years", "");
    Id accountId = 0;
    for (unsigned char byte : id) accountId = static_cast<Id>((static_cast<uint64_t>(accountId) << 8) | byte);
    const PeopleCount counted = CountPeople(r.Text(row, 2), q.years, q.privacy);
    if (counted.n == 0) continue;
    Account& account = accounts[{accountId, r.Text(row, 3)}];
    account.n += counted.n;
    account.minYear = std::min(account.minYear, counted.minYear);
    account.maxYear = std::max(account.maxYear, counted.maxYear);
    const std::string lastName = r.Text(row, 1);
    if (account.lastName.empty() || lastName < account.lastName) account.lastName = lastName;
  }
  std::vector<std::pair<Id, const Account*>> ranked;
  for (const auto& [id, account] : accounts) ranked.emplace_back(id.first, &account);
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (a.second->n != b.second->n) return a.second->n > b.second->n;
    return a.first != b.first ? a.first < b.first : a.second->lastName < b.second->lastName;
  });
  PageOf<GenealogistRow> page;
  page.total = static_cast<int64_t>(ranked.size());
  if (offset < 0 || offset >= page.total) return page;
  const auto end = std::min<int64_t>(page.total, offset + std::max<int64_t>(limit, 0));
  std::string ids = "{";
  for (int64_t i = offset; i < end; ++i) ids += (ids.size() > 1 ? "," : "") + std::to_string(ranked[i].first);
  // (an account twice in the list, with variants, is found once)
  PgParams a;
  const auto found =
      c.Query("SELECT id, login, town, latitude, longitude FROM accounts WHERE id = ANY(" + a.Add(ids + "}") +
                  "::bigint[])",
              a);
  std::map<Id, int> rowOf;
  for (int row = 0; row < found.Rows(); ++row) rowOf[found.Int(row, 0)] = row;
  for (int64_t i = offset; i < end; ++i) {
    const auto at = rowOf.find(ranked[i].first);
    if (at == rowOf.end()) continue;  // an account removed meanwhile
    const Account& account = *ranked[i].second;
    GenealogistRow g;
    g.accountId = ranked[i].first;
    g.login = found.Text(at->second, 1);
    g.town = found.Text(at->second, 2);
    g.latitude = found.OptionalDouble(at->second, 3);
    g.longitude = found.OptionalDouble(at->second, 4);
    g.lastName = account.lastName;
    if (account.minYear != INT_MAX) g.minYear = account.minYear;
    if (account.maxYear != INT_MIN) g.maxYear = account.maxYear;
    g.count = account.n;
    page.rows.push_back(std::move(g));
  }
  return page;
}

// ---- searches

PageOf<GenealogistRow> PostgresStorage::SearchGenealogists(const GenealogistQuery& q, int64_t offset,
                                                           int64_t limit) {
  PgBorrowed c(*this);
  PageOf<GenealogistRow> page;
  auto readRows = [&](const PgResult& r) {
    for (int row = 0; row < r.Rows(); ++row) {
      GenealogistRow g;
      g.accountId = r.Int(row, 0);
      g.login = r.Text(row, 1);
      g.town = r.Text(row, 2);
      g.latitude = r.OptionalDouble(row, 3);
      g.longitude = r.OptionalDouble(row, 4);
      g.lastName = r.Text(row, 5);
      YearSpan(r, row, 6, g.minYear, g.maxYear);
      g.count = r.Int(row, 10);
      page.total = r.Int(row, 11);
      page.rows.push_back(std::move(g));
    }
  };
  const std::vector<std::string> keys = SearchedKeys(q);
  // With variants, an account has a row per surname key, the least spelling
  // first among its rows of one count.
  const bool variants = keys.size() > 1;
  if (q.years.IsAll()) {
    // Without years the counts kept per account answer, unless they were
    // made under a later cut-off or someone they leave out as living may
    // have become visible since (then the individuals are counted afresh).
    PgParams s;
    const auto summary = c->Query("SELECT COUNT(*) FILTER (WHERE n > 0), MIN(hidden_min_birth), MAX(cutoff) "
                                  "FROM account_name_counts WHERE " + KeyCondition(s, "last_name_key", keys),
                                  s);
    const bool stale = (!summary.IsNull(0, 1) && summary.Int(0, 1) <= q.privacy.bornAfter) ||
                       (!summary.IsNull(0, 2) && summary.Int(0, 2) > q.privacy.bornAfter);
    if (!stale) {
      const int64_t total = summary.Int(0, 0);
      PgParams k;
      const std::string sql =
          "SELECT g.account_id, a.login, a.town, a.latitude, a.longitude, g.last_name, g.min_birth, g.min_death, "
          "g.max_birth, g.max_death, g.n, " + k.Add(total) + "::bigint FROM account_name_counts g "
          "JOIN accounts a ON a.id = g.account_id WHERE " + KeyCondition(k, "g.last_name_key", keys) +
          " AND g.n > 0 ORDER BY g.n DESC, g.account_id" + (variants ? ", g.last_name" : "") +
          Paging(k, limit, offset);
      readRows(c->Query(sql, k));
      page.total = total;
      return page;
    }
  }
  if (!q.years.IsAll()) return SearchGenealogistsByYears(*c, q, offset, limit);
  PgParams p;
  const std::string columns = std::string("SELECT i.account_id, i.last_name, i.birth_year, i.death_year") +
                              (variants ? ", i.last_name_key" : "") + " FROM individuals i WHERE ";
  const std::string matched = columns + IndividualFilter(p, keys, q.years, q.privacy);
  const std::string groups = variants ? "m.account_id, m.last_name_key" : "m.account_id";
  const PgParams filterOnly = p;
  // Grouped first, joined after: the accounts are looked up once a row of
  // the result, not once an individual.
  const auto r = c->Query(
      "SELECT g.account_id, a.login, a.town, a.latitude, a.longitude, g.last_name, g.min_birth, g.min_death, "
      "g.max_birth, g.max_death, g.n, COUNT(*) OVER () FROM (SELECT m.account_id, MIN(m.last_name) AS last_name, "
      "MIN(m.birth_year) AS min_birth, MIN(NULLIF(m.death_year, 0)) AS min_death, MAX(m.birth_year) AS max_birth, "
      "MAX(NULLIF(m.death_year, 0)) AS max_death, COUNT(*) AS n FROM (" + matched + ") m GROUP BY " + groups + ") g "
      "JOIN accounts a ON a.id = g.account_id ORDER BY g.n DESC, g.account_id" + (variants ? ", g.last_name" : "") +
          Paging(p, limit, offset),
      p);
  readRows(r);
  CountWhenPastTheEnd(*c, page, offset, "SELECT COUNT(DISTINCT (" + groups + ")) FROM (" + matched + ") m",
                      filterOnly);
  return page;
}

PageOf<IndividualRow> PostgresStorage::SearchIndividuals(const IndividualQuery& q, int64_t offset, int64_t limit) {
  PgBorrowed c(*this);
  PgParams p;
  std::string where = IndividualFilter(p, SearchedKeys(q), q.years, q.privacy);
  if (q.accountId) where += " AND i.account_id = " + p.Add(*q.accountId);
  if (!q.firstNamesContain.empty()) where += " AND strpos(i.first_names_key, " + p.Add(q.firstNamesContain) + ") > 0";
  if (q.place) {
    // The place chosen stands for every place of its key.
    const std::string ids = "(SELECT id FROM places WHERE " + PlaceKeySql("key") + " = " + p.Add(wire::PlaceKey(*q.place)) + ")";
    where += " AND (i.birth_place_id IN " + ids + " OR i.death_place_id IN " + ids + ")";
  }
  const PgParams filterOnly = p;
  const auto r = c->Query(
      "SELECT i.id, i.account_id, a.login, i.last_name, i.first_names, i.birth_year, bp.text, i.death_year, "
      "dp.text, COUNT(*) OVER () FROM individuals i JOIN accounts a ON a.id = i.account_id "
      "LEFT JOIN places bp ON bp.id = i.birth_place_id LEFT JOIN places dp ON dp.id = i.death_place_id WHERE " +
          where + " ORDER BY i.first_names, i.birth_year NULLS FIRST, i.id" + Paging(p, limit, offset),
      p);
  PageOf<IndividualRow> page;
  for (int row = 0; row < r.Rows(); ++row) {
    IndividualRow i;
    i.individualId = r.Int(row, 0);
    i.accountId = r.Int(row, 1);
    i.login = r.Text(row, 2);
    i.lastName = r.Text(row, 3);
    i.firstNames = r.Text(row, 4);
    i.birthYear = r.OptionalYear(row, 5);
    i.birthPlace = r.Text(row, 6);
    i.deathYear = r.OptionalYear(row, 7);
    i.deathPlace = r.Text(row, 8);
    page.total = r.Int(row, 9);
    page.rows.push_back(std::move(i));
  }
  CountWhenPastTheEnd(*c, page, offset, "SELECT COUNT(*) FROM individuals i WHERE " + where, filterOnly);
  return page;
}

PageOf<LocationRow> PostgresStorage::SearchLocations(const LocationQuery& q, int64_t offset, int64_t limit) {
  PgBorrowed c(*this);
  PgParams p;
  std::string where = IndividualFilter(p, SearchedKeys(q), q.years, q.privacy);
  if (!q.firstNamesContain.empty()) where += " AND strpos(i.first_names_key, " + p.Add(q.firstNamesContain) + ") > 0";
  const std::string placeFilter =
      q.placeContains.empty() ? "" : " WHERE strpos(p.key, " + p.Add(q.placeContains) + ") > 0";
  // The years a row shows are those the search asked for: without a range
  // all of them, with one only those within it.
  std::string birth = "l.birth_year", death = "NULLIF(l.death_year, 0)";
  if (!q.years.IsAll()) {
    const std::string lo = p.Add(q.years.min), hi = p.Add(q.years.max);
    birth = "CASE WHEN l.birth_year BETWEEN " + lo + " AND " + hi + " THEN l.birth_year END";
    death = "CASE WHEN NULLIF(l.death_year, 0) BETWEEN " + lo + " AND " + hi + " THEN l.death_year END";
  }
  // Places are grouped by their key; an individual counts once at a place,
  // whether born or dead there or both, under whichever texts.
  const std::string grouped =
      "WITH kept AS (SELECT i.id, i.birth_year, i.death_year, i.birth_place_id, i.death_place_id "
      "FROM individuals i WHERE " + where + "), "
      "located AS (SELECT k.id, " + PlaceKeySql("p.key") + " AS pkey, MIN(p.text COLLATE \"C\") AS text, k.birth_year, "
      "k.death_year FROM kept k JOIN places p ON p.id = k.birth_place_id OR p.id = k.death_place_id" +
      placeFilter + " GROUP BY k.id, 2, k.birth_year, k.death_year) "
      "SELECT MIN(l.text COLLATE \"C\"), MIN(" + birth + "), MIN(" + death + "), MAX(" + birth + "), MAX(" + death + "), "
      "COUNT(*), COUNT(*) OVER () FROM located l GROUP BY l.pkey HAVING COUNT(*) >= " +
      p.Add(std::max<int64_t>(q.minIndividuals, 1));
  const PgParams filterOnly = p;
  const auto r = c->Query(grouped + " ORDER BY COUNT(*) DESC, MIN(l.text)" + Paging(p, limit, offset), p);
  PageOf<LocationRow> page;
  for (int row = 0; row < r.Rows(); ++row) {
    LocationRow l;
    l.place = r.Text(row, 0);
    YearSpan(r, row, 1, l.minYear, l.maxYear);
    l.count = r.Int(row, 5);
    page.total = r.Int(row, 6);
    page.rows.push_back(std::move(l));
  }
  CountWhenPastTheEnd(*c, page, offset, "SELECT COUNT(*) FROM (" + grouped + ") g", filterOnly);
  return page;
}

std::optional<IndividualRef> PostgresStorage::FindIndividual(Id individualId) {
  PgBorrowed c(*this);
  PgParams p;
  const auto r = c->Query(
      "SELECT id, gedcom_id, account_id, xref, first_names, last_name, birth_year, death_year IS NOT NULL "
      "FROM individuals WHERE id = " + p.Add(individualId),
      p);
  if (r.Rows() == 0) return std::nullopt;
  IndividualRef ref;
  ref.individualId = r.Int(0, 0);
  ref.gedcomId = r.Int(0, 1);
  ref.accountId = r.Int(0, 2);
  ref.xref = r.Text(0, 3);
  const std::string first = r.Text(0, 4), last = r.Text(0, 5);
  ref.fullName = first.empty() ? last : last.empty() ? first : first + " " + last;
  ref.birthYear = r.OptionalYear(0, 6);
  ref.dead = r.Bool(0, 7);
  return ref;
}

std::vector<std::string> PostgresStorage::SurnameKeysWithCodes(const std::vector<int>& codes) {
  std::vector<std::string> keys;
  if (codes.empty()) return keys;
  PgBorrowed c(*this);
  std::string list = "{";
  for (const int code : codes) list += (list.size() > 1 ? "," : "") + std::to_string(code);
  PgParams p;
  const auto r = c->Query("SELECT DISTINCT last_name_key FROM surname_codes WHERE code = ANY(" + p.Add(list + "}") +
                              "::integer[]) ORDER BY last_name_key",
                          p);
  for (int row = 0; row < r.Rows(); ++row) keys.push_back(r.Text(row, 0));
  return keys;
}

std::vector<SurnameCount> PostgresStorage::TopSurnames(int limit, PrivacyRule privacy) {
  PgBorrowed c(*this);
  PgParams p;
  const auto r = c->Query(
      "SELECT MIN(last_name), COUNT(*) FROM individuals i WHERE i.last_name_key <> '' AND (i.birth_year IS NULL OR "
      "i.birth_year <= " + p.Add(privacy.bornAfter) + " OR i.death_year IS NOT NULL) GROUP BY last_name_key "
      "ORDER BY COUNT(*) DESC, MIN(last_name) LIMIT " + p.Add(limit),
      p);
  std::vector<SurnameCount> out;
  for (int row = 0; row < r.Rows(); ++row) out.push_back({r.Text(row, 0), r.Int(row, 1)});
  return out;
}

}  // namespace kt::server
