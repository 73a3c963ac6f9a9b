#pragma once
// The primary individuals the user has seen, for Back and Forward: every
// move adds the new primary individual; Back and Forward step through the
// list without adding to it, and a move after Back drops what lay ahead.
#include <cstdint>
#include <optional>
#include <vector>

namespace ktviewer {

class NavigationHistory {
 public:
  // The tree now shows `indiv`; showing the same individual again adds nothing.
  void Visit(int32_t indiv);
  // The individual to show, or nothing at either end.
  std::optional<int32_t> Back();
  std::optional<int32_t> Forward();
  bool CanGoBack() const { return position_ > 0; }
  bool CanGoForward() const { return position_ + 1 < visited_.size(); }
  // A new file: nothing to go back to.
  void Clear();

 private:
  // Long sessions keep their most recent moves only.
  static constexpr size_t kLimit = 1000;
  std::vector<int32_t> visited_;
  size_t position_ = 0;  // index in visited_ of what the tree shows
};

}  // namespace ktviewer
