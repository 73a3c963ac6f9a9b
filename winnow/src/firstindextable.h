#pragma once
// Hash table from a text key to the lowest index of a list element carrying
// it. The table stores only indexes and hashes; the keys are read from the
// list through a callback, so it never holds a copy of a text.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace kt::winnow {

class FirstIndexTable {
 public:
  void Clear() {
    slots_.clear();
    used_ = 0;
  }

  void Reserve(size_t count) {
    size_t want = 16;
    while (want < count * 2) want *= 2;
    if (want > slots_.size()) Rehash(want);
  }

  // Lowest index recorded for key, or -1. keyOf(index) returns the element's
  // current key, or nullptr when the slot is empty.
  template <class KeyOf>
  int32_t Find(std::string_view key, KeyOf&& keyOf) const {
    if (slots_.empty()) return -1;
    const uint32_t hash = Hash(key);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.index < 0) return -1;
      if (slot.hash == hash) {
        const std::string* current = keyOf(slot.index);
        if (current != nullptr && SameKey(*current, key)) return slot.index;
      }
    }
  }

  // For a lookup to come: asks the slot where the search for a key of this
  // hash starts into the cache.
  void Prefetch(uint32_t hash) const {
#if defined(__GNUC__)
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
#else
    (void)hash;
#endif
  }

  // Records index for key, keeping the lower index when the key is there.
  template <class KeyOf>
  void Insert(std::string_view key, int32_t index, KeyOf&& keyOf) {
    InsertHashed(key, Hash(key), index, keyOf);
  }
  // The same with the key's Hash() already known.
  template <class KeyOf>
  void InsertHashed(std::string_view key, uint32_t hash, int32_t index, KeyOf&& keyOf) {
    if ((used_ + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 16 : slots_.size() * 2);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.index < 0) {
        slot = {hash, index};
        ++used_;
        return;
      }
      if (slot.hash == hash) {
        const std::string* current = keyOf(slot.index);
        if (current != nullptr && SameKey(*current, key)) {
          if (index < slot.index) slot.index = index;
          return;
        }
      }
    }
  }

  // The key's hash, eight bytes at a time (FNV-1a, a multiply per byte, made
  // the summary's lookups of places of a few dozen bytes its main cost),
  // mixed so that the low bits, which pick the slot, depend on every byte.
  static uint32_t Hash(std::string_view key) {
    const char* p = key.data();
    size_t n = key.size();
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n >= 8; p += 8, n -= 8) h = Mix(h ^ Load<uint64_t>(p));
    if (n >= 4) {
      h = Mix(h ^ (Load<uint32_t>(p) | static_cast<uint64_t>(Load<uint32_t>(p + n - 4)) << 32));
    } else if (n > 0) {
      const auto byte = [p](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(p[i])); };
      h = Mix(h ^ (byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16));
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
  }

 private:
  // a == b, compared here eight bytes at a time rather than by a call to
  // memcmp: every lookup compares the key it finds.
  static bool SameKey(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n >= 8) {
      for (size_t i = 0; i + 8 < n; i += 8)
        if (Load<uint64_t>(p + i) != Load<uint64_t>(q + i)) return false;
      return Load<uint64_t>(p + n - 8) == Load<uint64_t>(q + n - 8);
    }
    if (n >= 4) return Load<uint32_t>(p) == Load<uint32_t>(q) && Load<uint32_t>(p + n - 4) == Load<uint32_t>(q + n - 4);
    for (size_t i = 0; i < n; ++i)
      if (p[i] != q[i]) return false;
    return true;
  }

  template <class Word>
  static uint64_t Load(const char* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  static uint64_t Mix(uint64_t h) {
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
  }

  struct Slot {
    uint32_t hash;
    int32_t index;  // -1: free
  };

  void Rehash(size_t size) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{0, -1});
    const size_t mask = size - 1;
    for (const Slot& s : old) {
      if (s.index < 0) continue;
      size_t i = s.hash & mask;
      while (slots_[i].index >= 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace kt::winnow
