// The sound codes of names: the examples published with the coding chart
// (Avotaynu, JewishGen) and the cases each rule of the coding decides.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <kintrail/winnow/daitchmokotoff.h>

using kt::winnow::DaitchMokotoffCodes;
using kt::winnow::DaitchMokotoffCodesUtf8;

namespace {

struct Case {
  std::string name;
  std::vector<std::string> codes;  // in the order given
};

TEST(DaitchMokotoff, PublishedExamplesAndRules) {
  for (const Case& c : std::vector<Case>{
           // Examples published with the chart.
           {"AUERBACH", {"097500", "097400"}},
           {"OHRBACH", {"097500", "097400"}},
           {"LIPSHITZ", {"874400"}},
           {"LIPPSZYC", {"874500", "874400"}},
           {"LEWINSKY", {"876450"}},
           {"LEVINSKI", {"876450"}},
           {"SZLAMAWICZ", {"486740"}},
           {"SHLAMOVITZ", {"486740"}},
           {"MOSKOWITZ", {"645740"}},
           {"MOSKOVITZ", {"645740"}},
           {"PETERS", {"739400", "734000"}},
           {"PETERSON", {"739460", "734600"}},
           {"SCHWARZENEGGER", {"474659", "479465"}},
           // Letters that sound alike, adjacent, are one digit; MN and NM are two.
           {"TOPF", {"370000"}},
           {"BESST", {"743000"}},
           {"KLEINMAN", {"586660"}},
           {"MINTZ", {"664000"}},
           // A group not coded separates equal digits.
           {"KOKOT", {"553000"}},
           // First letter: vowels are 0 (1 for the groups that start with a Y
           // sound); H is coded at the start and before a vowel only.
           {"ALICE", {"085000", "084000"}},
           {"IAKOV", {"157000"}},
           {"HOROWITZ", {"597400"}},
           {"BOHM", {"760000"}},
           // Groups at the start, before a vowel, elsewhere.
           {"STEIN", {"260000"}},
           {"RUBINSTEIN", {"976436"}},
           {"AUGUST", {"054300"}},
           {"KAUFMAN", {"576600"}},
           // J is a vowel or a consonant, and the letter before it is coded to match.
           {"JACKSON", {"154600", "145460", "454600", "445460"}},
           // Long branching: every reading of CH and C.
           {"ROSOCHOWACIEC",
            {"945755", "945754", "945745", "945744", "944755", "944754", "944745", "944744"}},
           // Several words are coded as one; characters other than letters are left out.
           {"BEN ARON", {"769600"}},
           {"O'BRIEN", {"079600"}},
           {"d'Angelo", {"365800"}},
           {"Jackson-Jackson",
            {"154654", "154645", "154644", "145465", "145464", "454654", "454645", "454644", "445465", "445464"}},
           // Folding: lower case and accents as the last-name key folds them.
           {"Schmidt", {"463000"}},
           {"M\xFCller", {"689000"}},  // Müller, Windows-1252
           // Nothing to code.
           {"", {}},
           {"'- ", {}},
           {"1850", {}},
       }) {
    EXPECT_EQ(DaitchMokotoffCodes(c.name), c.codes) << c.name;
  }
}

TEST(DaitchMokotoff, SpellingsOfOneNameShareACode) {
  const std::vector<std::vector<std::string>> families = {
      {"SCHMIDT", "SCHMITT", "SCHMID", "SMITH"},
      {"KOHN", "KAHN", "COHN"},
      {"LEWINSKY", "LEVINSKI"},
  };
  for (const auto& family : families) {
    const std::vector<std::string> first = DaitchMokotoffCodes(family[0]);
    for (const std::string& name : family) {
      const std::vector<std::string> codes = DaitchMokotoffCodes(name);
      EXPECT_TRUE(std::any_of(codes.begin(), codes.end(),
                              [&](const std::string& c) { return std::find(first.begin(), first.end(), c) != first.end(); }))
          << family[0] << " and " << name;
    }
  }
  EXPECT_NE(DaitchMokotoffCodes("SCHMIDT"), DaitchMokotoffCodes("SCHNEIDER"));
}

TEST(DaitchMokotoff, Utf8TextIsFoldedAsWindows1252) {
  EXPECT_EQ(DaitchMokotoffCodesUtf8("M\xC3\xBCller"), DaitchMokotoffCodes("MULLER"));
  EXPECT_EQ(DaitchMokotoffCodesUtf8("\xC3\x8Ele"), DaitchMokotoffCodes("ILE"));  // Î folds for coding
  EXPECT_TRUE(DaitchMokotoffCodesUtf8("\xE2\x80\x94").empty());
}

}  // namespace
