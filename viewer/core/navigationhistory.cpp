/*
 * Keeps the visited individuals as a list with a cursor: Visit cuts off what lies past the cursor
 * before it appends, while Back and Forward only move the cursor.
 */
#include "navigationhistory.h"

namespace ktviewer {

void NavigationHistory::Visit(int32_t indiv) {
  if (!visited_.empty() && visited_[position_] == indiv) return;
  // Example: [A,B,C] after two Backs sits at A, and visiting D leaves [A,D].
  if (!visited_.empty()) visited_.resize(position_ + 1);
  visited_.push_back(indiv);
  // Dropping the oldest entry shifts every index down by one; setting position_ to the last index
  // afterwards keeps the cursor valid.
  if (visited_.size() > kLimit) visited_.erase(visited_.begin());
  position_ = visited_.size() - 1;
}

std::optional<int32_t> NavigationHistory::Back() {
  if (!CanGoBack()) return std::nullopt;
  return visited_[--position_];
}

std::optional<int32_t> NavigationHistory::Forward() {
  if (!CanGoForward()) return std::nullopt;
  return visited_[++position_];
}

void NavigationHistory::Clear() {
  visited_.clear();
  position_ = 0;
}

}  // namespace ktviewer
