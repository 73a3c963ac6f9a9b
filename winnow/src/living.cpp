// The living rule: who must not leave the owner's disk in full. One rule for
// the summary (living people are left out of it) and the extracts (living
// people are written as stubs); see README.md, "Living people".
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textscan.h"
#include "winnowimpl.h"

namespace kt::winnow {
namespace {

// A person's own birth (or christening) more than this many years ago: dead.
constexpr int kOwnAge = 100;
// Without dates of their own, a relative's birth this many years ago shows
// the person dead: the same 100 years, shifted by the usual distance in age
// (a parent 45 years older, a spouse up to 40, a child 15 years younger at
// least, a grandchild 30).
constexpr int kParentAge = 145;
constexpr int kSpouseAge = 140;
constexpr int kChildAge = 85;
constexpr int kGrandchildAge = 70;

int CurrentYear() {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int>(std::chrono::year_month_day(today).year());
}

// Calls f(id) for each identifier of an arena range ("A1\0B2\0"); with
// `kind` set, only those preceded by that byte.
template <class F>
void ForEachLink(std::string_view links, char kind, F&& f) {
  size_t at = 0;
  while (at < links.size()) {
    size_t end = links.find('\0', at);
    if (end == std::string_view::npos) end = links.size();
    std::string_view id = links.substr(at, end - at);
    at = end + 1;
    if (kind != 0) {
      if (id.empty() || id[0] != kind) continue;
      id.remove_prefix(1);
    }
    f(id);
  }
}

}  // namespace

bool WinnowGEDCOM::Impl::IsLiving(int32_t k) {
  const int32_t bound = individuals.Bound(self.LIndividualsCount);
  if (k < 0 || k >= bound) return false;
  if (living.size() != static_cast<size_t>(bound)) {
    living.assign(static_cast<size_t>(bound), 0);
    livingYear = CurrentYear();
  }
  uint8_t& verdict = living[static_cast<size_t>(k)];
  if (verdict != 0) return verdict == 2;

  const TCGedcomIndividual* p = individuals.slots[static_cast<size_t>(k)];
  const uint32_t place = individuals.slots.Place(static_cast<size_t>(k));
  const int now = livingYear;
  auto bornBefore = [now](const TCGedcomIndividual* q, int years) {
    return q != nullptr && q->birthDate > 0 && now - q->birthDate > years;
  };
  auto decide = [&verdict](bool dead) {
    verdict = dead ? 1 : 2;
    return !dead;
  };
  if (p == nullptr) return decide(true);
  const bool deathRecorded = (place < kinship.deathRecorded.size() && kinship.deathRecorded[place] != 0) ||
                             p->deathDate != 9999;
  if (deathRecorded) return decide(true);
  if (p->birthDate > 0) return decide(now - p->birthDate > kOwnAge);

  // No dates of their own: the family around them.
  auto person = [this](std::string_view id) {
    const int32_t i = FindIndiv(id);
    return i >= 0 ? individuals.slots[static_cast<size_t>(i)] : nullptr;
  };
  auto family = [this](std::string_view id) {
    const int32_t i = FindFam(id);
    return i >= 0 ? marriages.slots[static_cast<size_t>(i)] : nullptr;
  };
  auto children = [this](std::string_view familyId) {
    const int32_t i = FindFam(familyId);
    return i >= 0 ? Kinship::Range(kinship.familyChildren, kinship.familyChildrenEnd,
                                   marriages.slots.Place(static_cast<size_t>(i)))
                  : std::string_view();
  };
  const std::string_view own = Kinship::Range(kinship.personLinks, kinship.personLinksEnd, place);
  bool dead = false;
  ForEachLink(own, 'C', [&](std::string_view famc) {
    if (const TCGedcomMarriage* f = family(famc))
      dead = dead || bornBefore(person(f->husbandID), kParentAge) || bornBefore(person(f->WifeID), kParentAge);
  });
  // The spouses and children first, then the grandchildren: each found born
  // long enough ago ends the search.
  std::vector<int32_t> childIndexes;
  const std::string ownId = p->Id;
  ForEachLink(own, 'S', [&](std::string_view fams) {
    if (dead) return;
    if (const TCGedcomMarriage* f = family(fams)) {
      const std::string& other = f->husbandID == ownId ? f->WifeID : f->husbandID;
      dead = bornBefore(person(other), kSpouseAge);
    }
    ForEachLink(children(fams), 0, [&](std::string_view childId) {
      if (dead) return;
      const int32_t i = FindIndiv(childId);
      if (i < 0) return;
      dead = bornBefore(individuals.slots[static_cast<size_t>(i)], kChildAge);
      childIndexes.push_back(i);
    });
  });
  for (size_t c = 0; c < childIndexes.size() && !dead; ++c) {
    const std::string_view links = Kinship::Range(kinship.personLinks, kinship.personLinksEnd,
                                                  individuals.slots.Place(static_cast<size_t>(childIndexes[c])));
    ForEachLink(links, 'S', [&](std::string_view childFamily) {
      ForEachLink(children(childFamily), 0, [&](std::string_view grandchild) {
        dead = dead || bornBefore(person(grandchild), kGrandchildAge);
      });
    });
  }
  return decide(dead);
}

namespace {
// The identifier as the lookups hold it: upper case (a copy only when needed).
std::string_view UpperKey(std::string_view link, std::string& buffer) {
  for (char c : link) {
    if (c >= 'a' && c <= 'z') {
      textscan::UpperCase(link, buffer);
      return buffer;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      textscan::UpperCase(link, buffer);
      return buffer;
    }
  }
  return link;
}
}  // namespace

// Links nearly always write the identifier as the lookups hold it: that
// lookup comes first, the upper-cased one only when it finds nothing.
int32_t WinnowGEDCOM::Impl::FindIndivLink(std::string_view link) {
  if (const int32_t found = FindIndiv(link); found >= 0) return found;
  std::string buffer;
  const std::string_view key = UpperKey(link, buffer);
  return key.data() == link.data() ? -1 : FindIndiv(key);
}

int32_t WinnowGEDCOM::Impl::FindFamLink(std::string_view link) {
  if (const int32_t found = FindFam(link); found >= 0) return found;
  std::string buffer;
  const std::string_view key = UpperKey(link, buffer);
  return key.data() == link.data() ? -1 : FindFam(key);
}

std::string_view WinnowGEDCOM::Impl::PersonSpelling(int32_t k) {
  const TCGedcomIndividual* p = individuals.slots[static_cast<size_t>(k)];
  if (!kinship.personSpelling.empty()) {
    const auto it = kinship.personSpelling.find(individuals.slots.Place(static_cast<size_t>(k)));
    if (it != kinship.personSpelling.end()) return it->second;
  }
  return p->Id;
}

std::string_view WinnowGEDCOM::Impl::FamilySpelling(int32_t k) {
  const TCGedcomMarriage* f = marriages.slots[static_cast<size_t>(k)];
  if (!kinship.familySpelling.empty()) {
    const auto it = kinship.familySpelling.find(marriages.slots.Place(static_cast<size_t>(k)));
    if (it != kinship.familySpelling.end()) return it->second;
  }
  return f->Id;
}

}  // namespace kt::winnow
