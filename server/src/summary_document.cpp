/*
 * Turns a parsed summary request into a Summary. The root must be <gedcom> with a non-negative id,
 * and its last-name and place tables are loaded into maps by id. Each <i> element then resolves
 * its lnid and pid references through those maps, on two threads when the summary is large. Field
 * sizes and the individual count are checked against the limits, and the first error is reported
 * with which limit, if any, was passed. NameIndexOrder gives the order in which the read
 * individuals sort by surname key, birth, death, name and first names.
 */
#include "summary_document.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <future>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "kintrail/wire/name_key.h"

namespace kt::server {
namespace {

// Shared by the table and individual checks; callers also set the over-limit kind to FieldBytes.
std::string FieldTooLong(size_t maxBytes) {
  return "A name, place or identifier of the summary is longer than " + std::to_string(maxBytes) + " bytes";
}

// Fills `out` by id, building each Value from the text. For LastName this folds the key once per
// table entry. An absent list node has no children, so it yields an empty map and success.
template <class Value>
bool ReadIndexed(const RequestDocument& document, pugi::xml_node list, const char* childName,
                 std::unordered_map<int64_t, Value>& out, std::string& error, size_t maxBytes,
                 SummaryOverLimit& overLimit) {
  for (pugi::xml_node entry : list.children(childName)) {
    const auto id = RequestDocument::Integer(entry, "id");
    const pugi::xml_attribute txt = entry.attribute("txt");
    if (!id || txt.empty()) {
      error = std::string("A <") + childName + "> element lacks its id or txt attribute";
      return false;
    }
    std::string value = document.Value(txt);
    if (value.size() > maxBytes) {
      error = FieldTooLong(maxBytes);
      overLimit = SummaryOverLimit::FieldBytes;
      return false;
    }
    // A repeated id overwrites the earlier entry.
    out[*id] = Value(std::move(value));
  }
  return true;
}

// A last name of the summary's table with its key, folded once for all who
// bear it.
struct LastName {
  LastName() = default;
  explicit LastName(std::string text) : name(std::move(text)), key(wire::LastNameKey(name)) {}
  std::string name, key;
};

// The first error met while reading individuals, by position.
struct Failure {
  // SIZE_MAX means no failure was met.
  size_t at = SIZE_MAX;
  std::string error;
  SummaryOverLimit overLimit = SummaryOverLimit::No;
};

// Individuals from this many on are read on two threads.
constexpr size_t kReadInTwoFrom = 20000;

}  // namespace

std::optional<Summary> ReadSummary(const RequestDocument& document, std::string& error,
                                   const SummaryLimits& limits, SummaryOverLimit* overLimitOut) {
  SummaryOverLimit ignored = SummaryOverLimit::No;
  // Binding to a local when the caller passes null lets every later write skip a null check.
  SummaryOverLimit& overLimit = overLimitOut ? *overLimitOut : ignored;
  overLimit = SummaryOverLimit::No;
  const pugi::xml_node root = document.Root();
  if (std::strcmp(root.name(), "gedcom") != 0) {
    error = "The summary's root element is not <gedcom>";
    return std::nullopt;
  }
  Summary summary;
  const auto gedcomId = RequestDocument::Integer(root, "id");
  // Negative ids are refused, as is a missing or non-integer one.
  if (!gedcomId || *gedcomId < 0) {
    error = "The <gedcom> element lacks a valid id";
    return std::nullopt;
  }
  summary.gedcomId = *gedcomId;
  std::unordered_map<int64_t, LastName> lastNames;
  std::unordered_map<int64_t, std::string> places;
  if (!ReadIndexed(document, root.child("lnames"), "ln", lastNames, error, limits.maxFieldBytes, overLimit) ||
      !ReadIndexed(document, root.child("places"), "p", places, error, limits.maxFieldBytes, overLimit)) {
    return std::nullopt;
  }
  const pugi::xml_node indivs = root.child("indivs");
  if (!indivs) {
    error = "The summary has no <indivs> element";
    return std::nullopt;
  }

  // Up to one past the limit, so that passing it is seen.
  std::vector<pugi::xml_node> elements;
  for (pugi::xml_node i : indivs.children("i")) {
    // Stops one past the limit: with a limit of 3 and five <i> elements, four are kept in
    // `elements` and `kept` is 3.
    if (elements.size() > limits.maxIndividuals) break;
    elements.push_back(i);
  }
  const size_t kept = std::min(elements.size(), limits.maxIndividuals);
  summary.individuals.resize(kept);

  // Place 0 is "-": a year without a known place.
  auto placeOf = [&](pugi::xml_node event, std::string& place) -> bool {
    // A missing pid or an id absent from the table fails. Pid 0 succeeds and leaves the place
    // empty.
    const auto pid = RequestDocument::Integer(event, "pid");
    if (!pid) return false;
    if (*pid == 0) return true;
    auto found = places.find(*pid);
    if (found == places.end()) return false;
    place = found->second;
    return true;
  };

  // Reads elements [from, to) into the summary's individuals, stopping with
  // `failure` set at the first that is wrong.
  auto readRange = [&](size_t from, size_t to, Failure& failure) {
    for (size_t k = from; k < to; ++k) {
      const pugi::xml_node i = elements[k];
      // The vector was sized before any thread starts, and each range writes only its own slots,
      // so the two halves need no lock.
      SummaryIndividual& individual = summary.individuals[k];
      auto fail = [&](std::string message, SummaryOverLimit kind = SummaryOverLimit::No) {
        failure = {k, std::move(message), kind};
      };
      const pugi::xml_attribute id = i.attribute("id");
      const auto lnid = RequestDocument::Integer(i, "lnid");
      const pugi::xml_attribute fn = i.attribute("fn");
      if (id.empty() || !lnid || fn.empty()) return fail("An <i> element lacks its id, lnid or fn attribute");
      individual.xref = document.Value(id);
      // The individual keeps an empty last name but still gets the key of an empty name.
      if (*lnid != -1) {  // -1: the writer found no last-name table
        auto name = lastNames.find(*lnid);
        if (name == lastNames.end()) {
          return fail("An <i> element names an unknown last name " + std::to_string(*lnid));
        }
        individual.lastName = name->second.name;
        individual.lastNameKey = name->second.key;
      } else {
        individual.lastNameKey = wire::LastNameKey("");
      }
      individual.firstNames = document.Value(fn);
      if (individual.xref.size() > limits.maxFieldBytes || individual.firstNames.size() > limits.maxFieldBytes) {
        return fail(FieldTooLong(limits.maxFieldBytes), SummaryOverLimit::FieldBytes);
      }
      if (const pugi::xml_node birth = i.child("birth")) {
        const auto y = RequestDocument::Integer(birth, "y");
        // Years must fit a signed 16-bit range. A birth y of 0 leaves birthYear unset.
        if (!y || *y < -32768 || *y > 32767 || !placeOf(birth, individual.birthPlace)) {
          return fail("A <birth> element lacks a valid pid or y attribute");
        }
        if (*y != 0) individual.birthYear = static_cast<int>(*y);
      }
      if (const pugi::xml_node death = i.child("death")) {
        const auto y = RequestDocument::Integer(death, "y");
        if (!y || *y < -32768 || *y > 32767 || !placeOf(death, individual.deathPlace)) {
          return fail("A <death> element lacks a valid pid or y attribute");
        }
        // A death y of 9999 leaves deathYear unset.
        if (*y != 9999) individual.deathYear = static_cast<int>(*y);
      }
      // Computed last, once every check on this element has passed.
      individual.firstNamesKey = wire::ContainsKey(individual.firstNames);
    }
  };

  // The document and the tables are only read: the two halves share them.
  Failure first, second;
  // For example, 30000 individuals on a multi-core machine give half = 15000, and the second
  // thread reads 15000 to 29999. Below 20000, or on one core, half equals kept and no thread
  // starts.
  const size_t half = kept >= kReadInTwoFrom && std::thread::hardware_concurrency() > 1 ? kept / 2 : kept;
  std::future<void> secondHalf;
  if (half < kept) secondHalf = std::async(std::launch::async, [&] { readRange(half, kept, second); });
  readRange(0, half, first);
  // Waits before `second` is read and before the captured locals go out of scope. get() also
  // rethrows anything the thread threw.
  if (secondHalf.valid()) secondHalf.get();
  // The first half precedes the second, so preferring its failure reports the earliest bad element
  // in document order.
  const Failure& failure = first.at != SIZE_MAX ? first : second;
  if (failure.at != SIZE_MAX) {
    error = failure.error;
    overLimit = failure.overLimit;
    return std::nullopt;
  }
  // Checked after the elements, so a bad element among the first maxIndividuals is reported
  // instead of the count.
  if (elements.size() > limits.maxIndividuals) {
    error = "The summary holds more than " + std::to_string(limits.maxIndividuals) + " individuals";
    overLimit = SummaryOverLimit::Individuals;
    return std::nullopt;
  }
  return summary;
}

// The strings are ranked once so that the sort compares numbers.
std::vector<size_t> NameIndexOrder(const std::vector<SummaryIndividual>& individuals) {
  // Maps each distinct value to its position in sorted order. The string_views point into
  // `individuals`, which stays unchanged meanwhile.
  auto ranks = [&](std::string SummaryIndividual::*field) {
    std::unordered_map<std::string_view, uint32_t> distinct;
    for (const SummaryIndividual& i : individuals) distinct.emplace(i.*field, 0);
    std::vector<std::string_view> sorted;
    sorted.reserve(distinct.size());
    for (const auto& entry : distinct) sorted.push_back(entry.first);
    std::sort(sorted.begin(), sorted.end());
    // For example, values "b", "a", "b" sort to a, b and give ranks 1, 0, 1.
    for (size_t r = 0; r < sorted.size(); ++r) distinct[sorted[r]] = static_cast<uint32_t>(r);
    std::vector<uint32_t> out(individuals.size());
    for (size_t k = 0; k < individuals.size(); ++k) out[k] = distinct.at(individuals[k].*field);
    return out;
  };
  // The given names, the most varied, are ranked on a second thread.
  auto givenNames = std::async(std::launch::async, ranks, &SummaryIndividual::firstNamesKey);
  // Both last-name rankings run on this thread while the given names are ranked on the other.
  const std::vector<uint32_t> keyRank = ranks(&SummaryIndividual::lastNameKey);
  const std::vector<uint32_t> nameRank = ranks(&SummaryIndividual::lastName);
  const std::vector<uint32_t> firstNamesRank = givenNames.get();
  struct Entry {
    uint32_t key;
    int32_t birth, death;
    uint32_t name, firstNames;
    uint32_t index;
  };
  // Missing years sort before every real year.
  constexpr int32_t kNoYear = INT32_MIN;  // below every year, as NULL in the index
  std::vector<Entry> entries(individuals.size());
  for (size_t k = 0; k < individuals.size(); ++k) {
    const SummaryIndividual& i = individuals[k];
    entries[k] = {keyRank[k], i.birthYear.value_or(kNoYear), i.deathYear.value_or(kNoYear), nameRank[k],
                  firstNamesRank[k], static_cast<uint32_t>(k)};
  }
  // The index, compared last, breaks every tie, so equal individuals keep their input order and
  // the result is deterministic.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.key, a.birth, a.death, a.name, a.firstNames, a.index) <
           std::tie(b.key, b.birth, b.death, b.name, b.firstNames, b.index);
  });
  std::vector<size_t> order(entries.size());
  // order[k] is the position in `individuals` of the k-th individual in sorted order.
  for (size_t k = 0; k < entries.size(); ++k) order[k] = entries[k].index;
  return order;
}


}  // namespace kt::server
