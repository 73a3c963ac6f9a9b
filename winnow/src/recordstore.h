#pragma once
// Storage for the records of one kind: objects made in blocks that never
// move, so that reading a file costs no allocation and no reference count per
// record. A host's shared_ptr to one object shares its block, which outlives
// the store while the host holds it.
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
// there, or none. Four bytes a slot where a pointer takes eight; reading
// gives the object's address.
template <class T>
class SlotArray {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  explicit SlotArray(const RecordStore<T>& store) : store_(store), places_(1, kNone) {}

  T* operator[](size_t i) const {
    const uint32_t place = places_[i];
    return place == kNone ? nullptr : store_.At(place);
  }
  bool Empty(size_t i) const { return places_[i] == kNone; }
  void Set(size_t i, uint32_t place) { places_[i] = place; }
  size_t size() const { return places_.size(); }
  void resize(size_t n) { places_.resize(n, kNone); }
  void Reset() {
    places_.clear();
    places_.shrink_to_fit();
    places_.resize(1, kNone);
  }
  // For prefetching: where slot i is held.
  const uint32_t* Address(size_t i) const { return &places_[i]; }

 private:
  const RecordStore<T>& store_;
  std::vector<uint32_t> places_;
};

}  // namespace kt::winnow
