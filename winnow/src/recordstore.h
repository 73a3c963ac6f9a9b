#pragma once
// Storage for the records of one kind: objects made in blocks that never
// move, so that reading a file costs no allocation and no reference count per
// record. A host's shared_ptr to one object shares its block, which outlives
// the store while the host holds it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kt::winnow {

template <class T>
class RecordStore {
 public:
  static constexpr size_t kBlockObjects = 4096;

  // A new object moved from `value`, valid until Clear() (or, once shared
  // or pinned, longer). Returns its place: the objects are numbered from 0
  // in the order they are made, and At(place) gives the object back.
  uint32_t New(T&& value) {
    if (current_ == nullptr || current_->size() == kBlockObjects) {
      auto block = std::make_shared<Block>();
      // Reserved, not constructed: pages of the block are touched only as
      // objects are made in them.
      block->reserve(kBlockObjects);
      current_ = block.get();
      starts_.push_back(block->data());
      blocks_.emplace(block->data(), std::move(block));
    }
    current_->emplace_back(std::move(value));
    return static_cast<uint32_t>((starts_.size() - 1) * kBlockObjects + current_->size() - 1);
  }

  T* At(uint32_t place) const { return starts_[place / kBlockObjects] + place % kBlockObjects; }

  // A shared_ptr to an object of this store that keeps its block alive.
  std::shared_ptr<T> Share(T* object) const {
    if (object == nullptr) return nullptr;
    auto it = blocks_.upper_bound(object);
    if (it == blocks_.begin()) return nullptr;
    --it;
    return std::shared_ptr<T>(it->second, object);
  }

  void Clear() {
    if (pins_ > 0) {
      for (auto& entry : blocks_) retired_.push_back(std::move(entry.second));
    }
    blocks_.clear();
    starts_.clear();
    current_ = nullptr;
  }

  // While pinned, Clear() keeps the objects until the last Unpin(): a walk
  // holding pointers to them may raise events in which a host empties the
  // model.
  void Pin() { ++pins_; }
  void Unpin() {
    if (--pins_ == 0) retired_.clear();
  }

 private:
  using Block = std::vector<T>;
  // Blocks by the address of their first object, to find an object's block.
  std::map<const T*, std::shared_ptr<Block>, std::less<>> blocks_;
  std::vector<T*> starts_;  // the first object of each block, in the order made
  Block* current_ = nullptr;
  int pins_ = 0;
  std::vector<std::shared_ptr<Block>> retired_;
};

}  // namespace kt::winnow

namespace kt::winnow {

// The slots of a list: for each index, the place in the store of the object
// there, or none. While every object went to the slot of its own place (a
// reading that no host disturbed: slot i holds the i-th object made), the
// slots are that rule and hold no memory; the first slot set otherwise turns
// them into a table of 32-bit places.
template <class T>
class SlotArray {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  explicit SlotArray(const RecordStore<T>& store) : store_(store) {}

  T* operator[](size_t i) const {
    if (identity_) return i < identityCount_ ? store_.At(static_cast<uint32_t>(i)) : nullptr;
    const uint32_t place = places_[i];
    return place == kNone ? nullptr : store_.At(place);
  }
  bool Empty(size_t i) const { return identity_ ? i >= identityCount_ : places_[i] == kNone; }
  // The place in the store of the object in slot i; kNone for an empty slot.
  uint32_t Place(size_t i) const {
    if (identity_) return i < identityCount_ ? static_cast<uint32_t>(i) : kNone;
    return places_[i];
  }
  void Set(size_t i, uint32_t place) {
    if (identity_) {
      if (i == identityCount_ && place == i) {
        ++identityCount_;
        return;
      }
      MakeTable();
    }
    places_[i] = place;
  }
  size_t size() const { return size_; }
  void resize(size_t n) {
    size_ = n;
    if (identity_) {
      identityCount_ = std::min(identityCount_, n);
    } else {
      places_.resize(n, kNone);
    }
  }
  void Reset() {
    places_.clear();
    places_.shrink_to_fit();
    identity_ = true;
    identityCount_ = 0;
    size_ = 1;
  }
  // For prefetching: where slot i is held (nullptr while the slots are the rule).
  const uint32_t* Address(size_t i) const { return identity_ ? nullptr : &places_[i]; }

 private:
  void MakeTable() {
    places_.assign(size_, kNone);
    for (size_t k = 0; k < identityCount_; ++k) places_[k] = static_cast<uint32_t>(k);
    identity_ = false;
  }

  const RecordStore<T>& store_;
  bool identity_ = true;
  size_t identityCount_ = 0;  // while identity_: slots 0 .. identityCount_ - 1 hold places 0 ..
  size_t size_ = 1;
  std::vector<uint32_t> places_;  // once !identity_
};

}  // namespace kt::winnow
