// The extraction's tag search against std::string_view::find: the same
// answer for every tag it searches, from every position, on random record
// text made of the bytes the tags are made of (so that near misses abound).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "textscan.h"

namespace {

using kt::winnow::textscan::FindTag;

TEST(WinnowTextScan, FindTagFindsWhatFindFinds) {
  const std::string_view tags[] = {"1 FAM", "1 FAMS", "1 FAMC", "1 CHIL", "1 HUSB", "1 WIFE", "1 CHIL ", "1 HUSB ",
                                   "1 WIFE ", "DATE", "]]>", "1 C", "1C"};
  const std::string_view alphabet = "1 2FAMSCHILUBWE@\r\n";
  std::mt19937 random(17);
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    for (std::string_view tag : tags)
      for (size_t pos = 0; pos <= text.size() + 1; ++pos)
        ASSERT_EQ(FindTag(text, tag, pos), std::string_view(text).find(tag, pos))
            << "text '" << text << "' tag '" << tag << "' from " << pos;
  }
}

TEST(WinnowTextScan, FindTagKnownCases) {
  struct Case {
    std::string_view text;
    std::string_view tag;
    size_t pos;
    size_t found;
  };
  constexpr size_t none = std::string_view::npos;
  const Case cases[] = {
      {"1 FAMS @F1@\r\n", "1 FAMS", 0, 0},
      {"2 DATE 1 FAMS\r\n1 FAMS @F2@", "1 FAMS", 0, 7},  // inside a line, as find has it
      {"2 DATE 1 FAMS\r\n1 FAMS @F2@", "1 FAMS", 8, 15},
      {"1 FAMC @F1@\r\n", "1 FAMS", 0, none},
      {"1 CHIL", "1 CHIL", 0, 0},  // the tag fills the text
      {"1 CHI", "1 CHIL", 0, none},
      {"@I1C2@\r\n1 CHAN\r\n1 CHIL @I2C2@", "1 CHIL", 0, 16},
      {"1 HUSB", "1 HUSB", 1, none},
      {"", "1 WIFE", 0, none},
  };
  for (const Case& c : cases) EXPECT_EQ(FindTag(c.text, c.tag, c.pos), c.found) << c.text << " / " << c.tag;
}

}  // namespace
