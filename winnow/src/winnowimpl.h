#pragma once
// State of a WinnowGEDCOM object behind its public properties, shared by the
// units that read, summarise and extract.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <kintrail/winnow/winnowgedcom.h>

#include "firstindextable.h"
#include "prefetch.h"
#include "recordstore.h"

namespace kt::winnow {

// A list of the object model: slots that grow in designed steps, the count
// kept by the owner (a public, host-writable property), and an index from Id
// to the lowest slot. The index is brought up to date by the lookups, so that
// reading a file does not pay for it. The objects live in the store.
template <class T>
struct RecordList {
  RecordList() = default;
  RecordList(const RecordList&) = delete;  // the slots refer to the store
  RecordList& operator=(const RecordList&) = delete;

  RecordStore<T> store;
  SlotArray<T> slots{store};
  FirstIndexTable index;
  size_t indexedSlots = 0;  // slots below this are in the index
  bool indexStale = false;  // an indexed slot was overwritten: rebuild

  const std::string* IdAt(int32_t i) const {
    const T* p = slots[static_cast<size_t>(i)];
    return p ? &p->Id : nullptr;
  }
  T* At(int32_t i, int32_t count) const {
    if (i < 0 || i >= count || static_cast<size_t>(i) >= slots.size()) return nullptr;
    return slots[static_cast<size_t>(i)];
  }
  std::shared_ptr<T> Share(int32_t i, int32_t count) const { return store.Share(At(i, count)); }
  // Slots visited by a loop from 0 to count - 1 (those beyond the list are empty).
  int32_t Bound(int32_t count) const {
    if (count <= 0) return 0;
    return static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(count), slots.size()));
  }
  void Reset() {
    slots.Reset();
    store.Clear();
    index.Clear();
    indexedSlots = 0;
    indexStale = false;
  }
  // Appends at index count with the designed growth (count + 51 slots when
  // the highest index is below the count); returns the new count.
  // `place` is where the store made the item.
  int32_t Append(uint32_t place, int32_t count, int32_t growth) {
    if (count < 0) count = 0;
    const auto at = static_cast<size_t>(count);
    if (slots.size() - 1 < at) slots.resize(at + static_cast<size_t>(growth) + 1);
    if (at < indexedSlots) {
      // Only when a host lowered the count: keep the index exact.
      if (!slots.Empty(at)) {
        indexStale = true;
      } else {
        slots.Set(at, place);
        index.Insert(slots[at]->Id, count, [this](int32_t i) { return IdAt(i); });
        return count + 1;
      }
    }
    slots.Set(at, place);
    return count + 1;
  }
  int32_t Find(std::string_view id, int32_t count) {
    if (indexStale || indexedSlots < slots.size()) BuildIndex(0, [](T*) {});
    const int32_t found = index.Find(id, [this](int32_t i) { return IdAt(i); });
    return found >= 0 && found < count ? found : -1;
  }

  // Calls f(record) for the records of the slots below `bound`, in order,
  // and brings the index up to date in the same pass: a walk over the whole
  // list that lookups follow (an extraction clears every mark, then looks
  // up) reads each record once. The records ahead are asked into the cache
  // (they are far apart, a page holds 17 individuals), and so are the index
  // slots they will be written to.
  template <class F>
  void BuildIndex(size_t bound, F&& f) {
    if (indexStale) {
      index.Clear();
      indexedSlots = 0;
      indexStale = false;
    }
    const size_t n = slots.size();
    const size_t from = indexedSlots;
    if (from < n) index.Reserve(n);
    const size_t end = std::max(std::min(bound, n), from < n ? n : 0);
    constexpr size_t kRecordAhead = 16;
    constexpr size_t kSlotAhead = 8;  // a power of 2: the hashes wait in a ring
    std::array<uint32_t, kSlotAhead> hashes{};
    const size_t start = bound > 0 ? 0 : from;
    for (size_t i = start; i < std::min(end, start + kSlotAhead); ++i)
      if (const T* p = slots[i]; p != nullptr && i >= from) hashes[i % kSlotAhead] = FirstIndexTable::Hash(p->Id);
    for (size_t i = start; i < end; ++i) {
      if (i + kRecordAhead < end) PrefetchRecordForWrite(slots[i + kRecordAhead]);
      T* p = slots[i];
      const uint32_t hash = hashes[i % kSlotAhead];
      if (const size_t j = i + kSlotAhead; j < end && j >= from) {
        if (const T* ahead = slots[j]) {
          hashes[j % kSlotAhead] = FirstIndexTable::Hash(ahead->Id);
          index.Prefetch(hashes[j % kSlotAhead]);
        }
      }
      if (p == nullptr) continue;
      if (i < bound) f(p);
      if (i >= from) index.InsertHashed(p->Id, hash, static_cast<int32_t>(i), [this](int32_t k) { return IdAt(k); });
    }
    if (from < n) indexedSlots = n;
  }
};

// A table of distinct texts in order of first appearance.
struct TextTable {
  std::vector<std::string> entries;
  FirstIndexTable index;

  const std::string* At(int32_t i) const { return &entries[static_cast<size_t>(i)]; }
  int32_t Find(std::string_view text) const {
    return index.Find(text, [this](int32_t i) { return At(i); });
  }
  int32_t Add(std::string text) {
    const auto i = static_cast<int32_t>(entries.size());
    entries.push_back(std::move(text));
    index.Insert(entries.back(), i, [this](int32_t k) { return At(k); });
    return i;
  }
  void Reset() {
    entries.clear();
    entries.shrink_to_fit();
    index.Clear();
  }
};

// What the reading keeps of each record beside the public fields, whether
// or not the record lines are kept: the family links and the deaths the
// living rule needs, the spelling of identifiers that are not upper case,
// and the records other than individuals and families (notes, sources,
// repositories, media, submitters) that an extract carries when the records
// it copies point to them. Indexed by the place of a record in its store.
struct Kinship {
  // Upper-cased identifiers, each ended by '\0'. For an individual, each is
  // preceded by 'C' (a FAMC line) or 'S' (a FAMS line); for a family they
  // are its children (CHIL lines).
  std::string personLinks;
  std::vector<uint32_t> personLinksEnd;  // by place: end of the individual's links
  std::string familyChildren;
  std::vector<uint32_t> familyChildrenEnd;
  std::vector<uint8_t> deathRecorded;    // by place: a DEAT, BURI or CREM line
  // By place: a kept line of the record is not in the form an answer can
  // carry as it is (records read without their lines are never).
  std::vector<uint8_t> personMalformed;
  std::vector<uint8_t> familyMalformed;
  // The file's own spelling of identifiers with lower-case letters.
  std::unordered_map<uint32_t, std::string> personSpelling;
  std::unordered_map<uint32_t, std::string> familySpelling;

  struct Other {
    std::string tag;   // NOTE, SOUR, REPO, OBJE, SUBM, SNOTE ...
    std::string text;  // every line of the record, the level-0 line included, each followed by CR LF
  };
  std::vector<Other> others;                           // records with lines kept only
  std::unordered_map<std::string, int32_t> otherIndex; // upper-cased identifier -> others
  std::string version;                                 // the header's GEDC VERS

  // The links of the individual or family at `place`: [begin, end) of the arena.
  static std::string_view Range(const std::string& arena, const std::vector<uint32_t>& ends, uint32_t place) {
    if (place >= ends.size()) return {};
    const uint32_t begin = place == 0 ? 0 : ends[place - 1];
    return std::string_view(arena).substr(begin, ends[place] - begin);
  }
  void Clear() { *this = Kinship(); }
};

// Processes the calling thread's pending messages `times` times; nothing to
// do (and no call) when the host installed no callback on this thread.
void PumpMessages(int times = 1);

struct WinnowGEDCOM::Impl {
  explicit Impl(WinnowGEDCOM& owner) : self(owner) {}

  WinnowGEDCOM& self;
  RecordList<TCGedcomIndividual> individuals;
  RecordList<TCGedcomMarriage> marriages;
  TextTable lastNames;
  TextTable places;
  Kinship kinship;
  // The living rule's verdict per individual slot: 0 not yet decided, 1 dead,
  // 2 living (see living.cpp). Emptied by every reading.
  std::vector<uint8_t> living;
  int livingYear = 0;          // the year the verdicts were made in
  uint32_t clears = 0;         // how many times the model was emptied
  int32_t livingLeftOut = 0;   // individuals the last summary left out as living
  int32_t extractedLiving = 0; // individuals of the last extract reduced to a stub as living
  std::vector<std::pair<std::string, int32_t>> extractedCarried;  // records carried, by tag
  int32_t status = 0;
  std::string charSet;
  std::string recordTextCharSet;
  int32_t extractedIndividuals = 0;
  int32_t extractedFamilies = 0;
  int16_t extractMinYear = 0;
  int16_t extractMaxYear = 0;
  // Where the last search of each kind stopped (-1 after a reset).
  int32_t indivSearchPosition = -1;
  int32_t famSearchPosition = -1;
  int32_t placeSearchPosition = -1;
  int32_t lastNameSearchPosition = -1;

  struct Sink {
    uint32_t cookie;
    WinnowGEDCOMEvents* events;
  };
  std::vector<Sink> sinks;
  uint32_t nextCookie = 1;

  void RaiseAddIndividual(int32_t number, int32_t statusCode);
  void RaiseAddMarriage(int32_t number, int32_t statusCode);

  void Clear();  // empties the model and both tables
  void AddIndividual(uint32_t place);  // the place in individuals.store
  void AddMarriage(uint32_t place);
  int32_t FindIndiv(std::string_view id);
  int32_t FindFam(std::string_view id);
  int32_t FindLastName(const std::string& name);
  int32_t FindPlaceId(const std::string& name);
  int32_t RegisterPlace(const std::string& name);

  // The living rule (living.cpp): whether the individual in slot k must not
  // leave the owner's disk in full.
  bool IsLiving(int32_t k);
  // Lookups of a link as the file writes it: identifiers are compared
  // without regard to case.
  int32_t FindIndivLink(std::string_view link);
  int32_t FindFamLink(std::string_view link);
  // The file's spelling of the identifier of the record in slot k.
  std::string_view PersonSpelling(int32_t k);
  std::string_view FamilySpelling(int32_t k);

};

// Keeps the model's records alive for a scope that holds pointers to them
// across events and pumped messages (see RecordStore::Pin).
class RecordsPinned {
 public:
  explicit RecordsPinned(WinnowGEDCOM::Impl& model) : model_(model) {
    model_.individuals.store.Pin();
    model_.marriages.store.Pin();
  }
  ~RecordsPinned() {
    model_.individuals.store.Unpin();
    model_.marriages.store.Unpin();
  }
  RecordsPinned(const RecordsPinned&) = delete;
  RecordsPinned& operator=(const RecordsPinned&) = delete;

 private:
  WinnowGEDCOM::Impl& model_;
};

}  // namespace kt::winnow
