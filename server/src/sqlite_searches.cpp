// SqliteStorage: the searches, the individual a request names, the surnames
// of the news page.
#include <algorithm>
#include <climits>
#include <unordered_map>

#include "kintrail/wire/name_key.h"
#include "place_key_sql.h"
#include "packed_years.h"
#include "sqlite_storage_parts.h"

namespace kt::server {

std::optional<int> OptionalYear(const SqliteStatement& s, int column) {
  if (s.IsNull(column)) return std::nullopt;
  return static_cast<int>(s.Int(column));
}

namespace {

// Earliest and latest of birth and death years over two MIN and two MAX columns.
void YearSpan(const SqliteStatement& s, int first, std::optional<int>& minYear,
              std::optional<int>& maxYear) {
  for (int c : {first, first + 1}) {
    if (auto y = OptionalYear(s, c)) minYear = minYear ? std::min(*minYear, *y) : *y;
  }
  for (int c : {first + 2, first + 3}) {
    if (auto y = OptionalYear(s, c)) maxYear = maxYear ? std::max(*maxYear, *y) : *y;
  }
}

// Parameters from this number on hold a search's keys after the first.
constexpr int kMoreKeys = 21;

// The shared filter of every search: name, privacy and years, with their
// parameters numbered from `first`; the keys after the first from kMoreKeys.
std::string IndividualFilter(const YearRange& years, int first, size_t keyCount = 1) {
  const std::string n = std::to_string(first);
  std::string where = "i.last_name_key = ?" + n;
  if (keyCount > 1) {
    where = "i.last_name_key IN (?" + n;
    for (size_t k = 1; k < keyCount; ++k) where += ", ?" + std::to_string(kMoreKeys + static_cast<int>(k) - 1);
    where += ")";
  }
  where += " AND (i.birth_year IS NULL OR i.birth_year <= ?" + std::to_string(first + 1) + " OR i.death_year IS NOT NULL)";
  if (!years.IsAll()) {
    const std::string lo = std::to_string(first + 2), hi = std::to_string(first + 3);
    where += " AND (i.birth_year BETWEEN ?" + lo + " AND ?" + hi + " OR NULLIF(i.death_year, 0) BETWEEN ?" + lo +
             " AND ?" + hi + ")";
  }
  return where;
}

void BindFilter(SqliteStatement& s, const std::vector<std::string>& keys, const YearRange& years,
                PrivacyRule privacy, int first) {
  s.Bind(first, keys[0]).Bind(first + 1, privacy.bornAfter);
  for (size_t k = 1; k < keys.size(); ++k) s.Bind(kMoreKeys + static_cast<int>(k) - 1, keys[k]);
  if (!years.IsAll()) s.Bind(first + 2, years.min).Bind(first + 3, years.max);
}

// A page asked past the last row carries no row to read the total from: it
// is counted apart, so the client still learns how many pages there are.
template <class Row, class Bind>
void CountWhenPastTheEnd(SqliteConnection& c, PageOf<Row>& page, int64_t offset,
                         const std::string& countSql, Bind bind) {
  if (!page.rows.empty() || offset <= 0) return;
  auto count = c.Prepare(countSql);
  bind(count);
  count.Step();
  page.total = count.Int(0);
}

}  // namespace

// ---- searches

namespace {

// One row of the world search before its account is read: an account's
// individuals of one surname key.
struct GenealogistCount {
  Id account = 0;
  std::string lastName;
  int64_t n = 0;
  std::optional<int> minYear, maxYear;
};

// The rows of one surname key, in no order.
void CountGenealogists(SqliteConnection& c, const GenealogistQuery& q, const std::string& key,
                       std::optional<HiddenBatches>& hiddenBatches, std::vector<GenealogistCount>& out) {
  if (q.years.IsAll()) {
    // Without years the sums kept per account answer, unless someone left
    // out of them as living may show by now.
    std::vector<GenealogistCount> kept;
    bool stale = false;
    auto s = c.Prepare(
        "SELECT account_id, last_name, n, min_year, max_year, hidden_min_birth FROM surname_accounts "
        "WHERE last_name_key = ?1");
    s.Bind(1, key);
    while (s.Step()) {
      if (!s.IsNull(5) && s.Int(5) <= q.privacy.bornAfter) {
        stale = true;
        break;
      }
      if (s.Int(2) > 0) kept.push_back({s.Int(0), s.Text(1), s.Int(2), OptionalYear(s, 3), OptionalYear(s, 4)});
    }
    if (!stale) {
      out.insert(out.end(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
      return;
    }
  }
  if (!hiddenBatches) hiddenBatches = ReadHiddenBatches(c);
  const HiddenBatches& hidden = *hiddenBatches;
  // Else summed per account here from the surname's rows, one a file:
  // without years, from the count kept in surname_years unless someone left
  // out of it as living may show by now; else from the years of its
  // individuals, packed in surname_years, with today's rule for the living.
  struct Sum {
    std::string lastName;
    int64_t n = 0;
    int minYear = INT_MAX, maxYear = INT_MIN;
  };
  std::unordered_map<Id, Sum> sums;
  sums.reserve(1024);
  auto add = [&](Id account, std::string_view lastName, const Sum& sum) {
    if (sum.n == 0) return;
    Sum& total = sums[account];
    if (total.n == 0 || lastName < total.lastName) total.lastName = lastName;
    total.n += sum.n;
    total.minYear = std::min(total.minYear, sum.minYear);
    total.maxYear = std::max(total.maxYear, sum.maxYear);
  };
  auto countPeople = [&](std::string_view years, Sum& sum) {
    const PeopleCount counted = CountPeople(years, q.years, q.privacy);
    sum.n = counted.n;
    sum.minYear = counted.minYear;
    sum.maxYear = counted.maxYear;
  };
  if (q.years.IsAll()) {
    auto s = c.Prepare(
        "SELECT batch, account_id, last_name, n, min_year, max_year, hidden_min_birth FROM surname_years "
        "WHERE last_name_key = ?1" + hidden.BatchesOtherThan("batch"));
    auto packed = c.Prepare(
        "SELECT years FROM surname_years WHERE last_name_key = ?1 AND account_id = ?2 AND batch = ?3");
    s.Bind(1, key);
    while (s.Step()) {
      Sum sum;
      if (s.IsNull(6) || s.Int(6) > q.privacy.bornAfter) {
        sum.n = s.Int(3);
        if (!s.IsNull(4)) sum.minYear = static_cast<int>(s.Int(4));
        if (!s.IsNull(5)) sum.maxYear = static_cast<int>(s.Int(5));
      } else {
        packed.Reset();
        packed.Bind(1, key).Bind(2, s.Int(1)).Bind(3, s.Int(0));
        if (!packed.Step()) continue;
        countPeople(packed.View(0), sum);
      }
      add(s.Int(1), s.View(2), sum);
    }
  } else {
    auto s = c.Prepare("SELECT account_id, last_name, years FROM surname_years WHERE last_name_key = ?1" +
                       hidden.BatchesOtherThan("batch"));
    s.Bind(1, key);
    while (s.Step()) {
      Sum sum;
      countPeople(s.View(2), sum);
      add(s.Int(0), s.View(1), sum);
    }
  }
  out.reserve(out.size() + sums.size());
  for (auto& [account, sum] : sums) {
    out.push_back({account, std::move(sum.lastName), sum.n,
                   sum.minYear != INT_MAX ? std::optional<int>(sum.minYear) : std::nullopt,
                   sum.maxYear != INT_MIN ? std::optional<int>(sum.maxYear) : std::nullopt});
  }
}

}  // namespace

PageOf<GenealogistRow> SqliteStorage::SearchGenealogists(const GenealogistQuery& q, int64_t offset,
                                                         int64_t limit) {
  BorrowedConnection c(*this);
  SqliteReadTransaction snapshot(*c);
  PageOf<GenealogistRow> page;
  offset = std::max<int64_t>(offset, 0);
  // Each key read as an exact search reads it: with variants, an account
  // has a row per spelling it keeps.
  std::vector<GenealogistCount> counts;
  std::optional<HiddenBatches> hidden;
  for (const std::string& key : SearchedKeys(q)) CountGenealogists(*c, q, key, hidden, counts);
  page.total = static_cast<int64_t>(counts.size());
  if (offset >= page.total) return page;
  const int64_t end = std::min(page.total, offset + std::max<int64_t>(limit, 0));
  // Only the ranks up to the page's last are put in order.
  std::partial_sort(counts.begin(), counts.begin() + end, counts.end(),
                    [](const GenealogistCount& a, const GenealogistCount& b) {
                      if (a.n != b.n) return a.n > b.n;
                      return a.account != b.account ? a.account < b.account : a.lastName < b.lastName;
                    });
  auto account = c->Prepare("SELECT login, town, latitude, longitude FROM accounts WHERE id = ?1");
  for (int64_t k = offset; k < end; ++k) {
    GenealogistCount& row = counts[static_cast<size_t>(k)];
    account.Reset();
    account.Bind(1, row.account);
    if (!account.Step()) continue;  // an account removed meanwhile
    GenealogistRow r;
    r.accountId = row.account;
    r.login = account.Text(0);
    r.town = account.Text(1);
    r.latitude = account.OptionalDouble(2);
    r.longitude = account.OptionalDouble(3);
    r.lastName = std::move(row.lastName);
    r.minYear = row.minYear;
    r.maxYear = row.maxYear;
    r.count = row.n;
    page.rows.push_back(std::move(r));
  }
  return page;
}

PageOf<IndividualRow> SqliteStorage::SearchIndividuals(const IndividualQuery& q, int64_t offset,
                                                       int64_t limit) {
  BorrowedConnection c(*this);
  SqliteReadTransaction snapshot(*c);
  const std::vector<std::string> keys = SearchedKeys(q);
  std::string where = IndividualFilter(q.years, 1, keys.size()) + ReadHiddenBatches(*c).IndividualsOutside("i.id");
  if (q.accountId) where += " AND i.account_id = ?5";
  if (!q.firstNamesContain.empty()) where += " AND instr(i.first_names_key, ?6) > 0";
  if (q.place) {
    // The place chosen stands for every place of its key.
    const std::string ids = "(SELECT id FROM places WHERE " + PlaceKeySql("key") + " = ?7)";
    where += " AND (i.birth_place_id IN " + ids + " OR i.death_place_id IN " + ids + ")";
  }
  auto bind = [&](SqliteStatement& s) {
    BindFilter(s, keys, q.years, q.privacy, 1);
    if (q.accountId) s.Bind(5, *q.accountId);
    if (!q.firstNamesContain.empty()) s.Bind(6, q.firstNamesContain);
    if (q.place) s.Bind(7, wire::PlaceKey(*q.place));
  };
  PageOf<IndividualRow> page;
  auto s = c->Prepare(
      "SELECT i.id, i.account_id, a.login, i.last_name, i.first_names, i.birth_year, bp.text, "
      "i.death_year, dp.text, COUNT(*) OVER () FROM individuals i JOIN accounts a ON a.id = i.account_id "
      "LEFT JOIN places bp ON bp.id = i.birth_place_id LEFT JOIN places dp ON dp.id = i.death_place_id "
      "WHERE " + where + " ORDER BY i.first_names, i.birth_year, i.id LIMIT ?8 OFFSET ?9");
  bind(s);
  s.Bind(8, limit).Bind(9, offset);
  while (s.Step()) {
    IndividualRow r;
    r.individualId = s.Int(0);
    r.accountId = s.Int(1);
    r.login = s.Text(2);
    r.lastName = s.Text(3);
    r.firstNames = s.Text(4);
    r.birthYear = OptionalYear(s, 5);
    r.birthPlace = s.Text(6);
    r.deathYear = OptionalYear(s, 7);
    r.deathPlace = s.Text(8);
    page.total = s.Int(9);
    page.rows.push_back(std::move(r));
  }
  CountWhenPastTheEnd(*c, page, offset, "SELECT COUNT(*) FROM individuals i WHERE " + where, bind);
  return page;
}

PageOf<LocationRow> SqliteStorage::SearchLocations(const LocationQuery& q, int64_t offset,
                                                   int64_t limit) {
  BorrowedConnection c(*this);
  SqliteReadTransaction snapshot(*c);
  const HiddenBatches hidden = ReadHiddenBatches(*c);
  auto readRow = [](SqliteStatement& s, PageOf<LocationRow>& page) {
    LocationRow r;
    r.place = s.Text(0);
    YearSpan(s, 1, r.minYear, r.maxYear);
    r.count = s.Int(5);
    page.total = s.Int(6);
    page.rows.push_back(std::move(r));
  };
  if (q.firstNamesContain.empty()) {
    // Without a given name, the years and places of the surname's
    // individuals, packed per file, are counted per place here.
    struct Place {
      int64_t n = 0;
      int minBirth = INT_MAX, maxBirth = INT_MIN, minDeath = INT_MAX, maxDeath = INT_MIN;
      std::string text;  // the first in order of the texts of its key
    };
    // Places are grouped by their key; a place id's key (empty: left out by
    // the place filter) is read once.
    std::unordered_map<std::string, Place> places;
    std::unordered_map<Id, const std::string*> keyOfId;
    auto lookup = c->Prepare("SELECT text, key FROM places WHERE id = ?1");
    const std::string none;
    auto keyOf = [&](Id id) -> const std::string& {
      auto [at, fresh] = keyOfId.try_emplace(id, &none);
      if (!fresh) return *at->second;
      lookup.Reset();
      lookup.Bind(1, id);
      if (!lookup.Step()) return none;
      const std::string key = lookup.Text(1);
      if (!q.placeContains.empty() && key.find(q.placeContains) == std::string::npos) return none;
      const std::string text = lookup.Text(0);
      auto [group, added] = places.try_emplace(wire::PlaceKeyOfContainsKey(key));
      if (added || text < group->second.text) group->second.text = text;
      at->second = &group->first;
      return group->first;
    };
    {
      auto s = c->Prepare(
          "SELECT y.years, p.places FROM surname_years y JOIN surname_places p ON p.last_name_key = y.last_name_key "
          "AND p.batch = y.batch WHERE y.last_name_key = ?1" + hidden.BatchesOtherThan("y.batch"));
      const bool anyYear = q.years.IsAll();
      // With variants, each key's rows in turn: its individuals are others.
      for (const std::string& key : SearchedKeys(q)) {
        s.Reset();
        s.Bind(1, key);
        while (s.Step()) {
          ForEachPerson(s.View(0), s.View(1), [&](const PackedPerson& p) {
            if (p.Hidden(q.privacy) || (!anyYear && !p.In(q.years))) return;
            // An individual counts once at a place, whether born or dead there
            // or both; its years count when the search asked for them (all of
            // them without a range).
            const bool birthShown =
                p.HasBirth() && (anyYear || (p.birth >= q.years.min && p.birth <= q.years.max));
            const bool deathShown =
                p.HasDeathYear() && (anyYear || (p.death >= q.years.min && p.death <= q.years.max));
            auto add = [&](const std::string& placeKey) {
              Place& at = places[placeKey];
              ++at.n;
              if (birthShown) at.minBirth = std::min(at.minBirth, p.birth), at.maxBirth = std::max(at.maxBirth, p.birth);
              if (deathShown) at.minDeath = std::min(at.minDeath, p.death), at.maxDeath = std::max(at.maxDeath, p.death);
            };
            const std::string& birthKey = p.birthPlace != 0 ? keyOf(p.birthPlace) : none;
            const std::string& deathKey = p.deathPlace != 0 ? keyOf(p.deathPlace) : none;
            if (!birthKey.empty()) add(birthKey);
            if (!deathKey.empty() && deathKey != birthKey) add(deathKey);
          });
        }
      }
    }
    const int64_t least = std::max<int64_t>(q.minIndividuals, 1);
    std::vector<const Place*> kept;
    for (const auto& [key, place] : places)
      if (place.n >= least) kept.push_back(&place);
    std::sort(kept.begin(), kept.end(), [](const Place* a, const Place* b) {
      return a->n != b->n ? a->n > b->n : a->text < b->text;
    });
    PageOf<LocationRow> page;
    page.total = static_cast<int64_t>(kept.size());
    const int64_t from = std::max<int64_t>(offset, 0);
    const int64_t to = std::min(page.total, from + std::max<int64_t>(limit, 0));
    for (int64_t k = from; k < to; ++k) {
      const Place& place = *kept[static_cast<size_t>(k)];
      LocationRow r;
      r.place = place.text;
      const int minYear = std::min(place.minBirth, place.minDeath), maxYear = std::max(place.maxBirth, place.maxDeath);
      if (minYear != INT_MAX) r.minYear = minYear;
      if (maxYear != INT_MIN) r.maxYear = maxYear;
      r.count = place.n;
      page.rows.push_back(std::move(r));
    }
    return page;
  }
  const std::vector<std::string> keys = SearchedKeys(q);
  std::string where = IndividualFilter(q.years, 1, keys.size()) + hidden.IndividualsOutside("i.id");
  if (!q.firstNamesContain.empty()) where += " AND instr(i.first_names_key, ?5) > 0";
  const std::string placeFilter = q.placeContains.empty() ? "" : " WHERE instr(p.key, ?6) > 0";
  // The years a row shows are those the search asked for: without a range
  // all of them, with one only those within it.
  std::string birth = "l.birth_year", death = "NULLIF(l.death_year, 0)";
  if (!q.years.IsAll()) {
    birth = "CASE WHEN l.birth_year BETWEEN ?3 AND ?4 THEN l.birth_year END";
    death = "CASE WHEN NULLIF(l.death_year, 0) BETWEEN ?3 AND ?4 THEN l.death_year END";
  }
  // Places are grouped by their key; an individual counts once at a place,
  // whether born or dead there or both, under whichever texts.
  const std::string grouped =
      "WITH kept AS (SELECT i.id, i.birth_year, i.death_year, i.birth_place_id, i.death_place_id "
      "FROM individuals i WHERE " + where + "), "
      "located AS (SELECT k.id, " + PlaceKeySql("p.key") + " AS pkey, MIN(p.text) AS text, k.birth_year, "
      "k.death_year FROM kept k JOIN places p ON p.id = k.birth_place_id OR p.id = k.death_place_id" +
      placeFilter + " GROUP BY k.id, pkey, k.birth_year, k.death_year) "
      "SELECT MIN(l.text), MIN(" + birth + "), MIN(" + death + "), MAX(" + birth + "), MAX(" + death + "), "
      "COUNT(*), COUNT(*) OVER () FROM located l GROUP BY l.pkey HAVING COUNT(*) >= ?7";
  auto bind = [&](SqliteStatement& s) {
    BindFilter(s, keys, q.years, q.privacy, 1);
    if (!q.firstNamesContain.empty()) s.Bind(5, q.firstNamesContain);
    if (!q.placeContains.empty()) s.Bind(6, q.placeContains);
    s.Bind(7, std::max<int64_t>(q.minIndividuals, 1));
  };
  PageOf<LocationRow> page;
  auto s = c->Prepare(grouped + " ORDER BY COUNT(*) DESC, MIN(l.text) LIMIT ?8 OFFSET ?9");
  bind(s);
  s.Bind(8, limit).Bind(9, offset);
  while (s.Step()) readRow(s, page);
  CountWhenPastTheEnd(*c, page, offset, "SELECT COUNT(*) FROM (" + grouped + ")", bind);
  return page;
}

std::optional<IndividualRef> SqliteStorage::FindIndividual(Id individualId) {
  BorrowedConnection c(*this);
  auto s = c->Prepare(
      "SELECT id, gedcom_id, account_id, xref, first_names, last_name, birth_year, death_year IS NOT NULL "
      "FROM individuals WHERE id = ?1 AND NOT EXISTS (SELECT 1 FROM batches WHERE state <> 1 AND "
      "?1 BETWEEN first_id AND last_id)");
  s.Bind(1, individualId);
  if (!s.Step()) return std::nullopt;
  IndividualRef r;
  r.individualId = s.Int(0);
  r.gedcomId = s.Int(1);
  r.accountId = s.Int(2);
  r.xref = s.Text(3);
  const std::string first = s.Text(4), last = s.Text(5);
  r.fullName = first.empty() ? last : last.empty() ? first : first + " " + last;
  r.birthYear = OptionalYear(s, 6);
  r.dead = s.Int(7) != 0;
  return r;
}

std::vector<std::string> SqliteStorage::SurnameKeysWithCodes(const std::vector<int>& codes) {
  std::vector<std::string> keys;
  if (codes.empty()) return keys;
  BorrowedConnection c(*this);
  std::string list;
  for (size_t k = 0; k < codes.size(); ++k) list += (k ? ", ?" : "?") + std::to_string(k + 1);
  auto s = c->Prepare("SELECT DISTINCT last_name_key FROM surname_codes WHERE code IN (" + list +
                      ") ORDER BY last_name_key");
  for (size_t k = 0; k < codes.size(); ++k) s.Bind(static_cast<int>(k + 1), static_cast<int64_t>(codes[k]));
  while (s.Step()) keys.push_back(s.Text(0));
  return keys;
}

std::vector<SurnameCount> SqliteStorage::TopSurnames(int limit, PrivacyRule privacy) {
  BorrowedConnection c(*this);
  SqliteReadTransaction snapshot(*c);
  const HiddenBatches hidden = ReadHiddenBatches(*c);
  auto s = c->Prepare(
      "SELECT MIN(last_name), COUNT(*) FROM individuals i WHERE i.last_name_key <> '' AND "
      "(i.birth_year IS NULL OR i.birth_year <= ?1 OR i.death_year IS NOT NULL)" + hidden.IndividualsOutside("i.id") +
      " GROUP BY last_name_key ORDER BY COUNT(*) DESC, MIN(last_name) LIMIT ?2");
  s.Bind(1, privacy.bornAfter).Bind(2, limit);
  std::vector<SurnameCount> out;
  while (s.Step()) out.push_back({s.Text(0), s.Int(1)});
  return out;
}

}  // namespace kt::server
