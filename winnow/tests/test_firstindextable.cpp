// The lookup table from a text to the lowest index carrying it: keys of every
// length that differ in one byte anywhere (the hash and the comparison read
// eight, four or one byte at a time) are told apart, and the lowest index wins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firstindextable.h"

namespace {

using kt::winnow::FirstIndexTable;

TEST(WinnowFirstIndexTable, KeysDifferingInOneByteAnywhereAreToldApart) {
  std::vector<std::string> keys;
  for (size_t length = 0; length <= 20; ++length) {
    const std::string base(length, 'a');
    keys.push_back(base);
    for (size_t at = 0; at < length; ++at) {
      std::string other = base;
      other[at] = 'b';
      keys.push_back(other);
    }
  }
  FirstIndexTable table;
  const auto keyOf = [&keys](int32_t i) { return &keys[static_cast<size_t>(i)]; };
  for (size_t i = 0; i < keys.size(); ++i) table.Insert(keys[i], static_cast<int32_t>(i), keyOf);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(table.Find(keys[i], keyOf), static_cast<int32_t>(i)) << keys[i];
  EXPECT_EQ(table.Find("c", keyOf), -1);
  EXPECT_EQ(table.Find(std::string(21, 'a'), keyOf), -1);

  // The same key again at a higher index keeps the lower one.
  keys.push_back(keys[5]);
  table.Insert(keys.back(), static_cast<int32_t>(keys.size() - 1), keyOf);
  EXPECT_EQ(table.Find(keys[5], keyOf), 5);
}

}  // namespace
