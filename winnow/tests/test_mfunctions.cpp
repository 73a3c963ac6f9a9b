// The text helpers used by reading: tables of inputs and expected results.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include <kintrail/platform/text.h>
#include <kintrail/winnow/mfunctions.h>

using namespace kt::winnow::MFunctions;

namespace {

struct Case {
  std::string input;
  std::string expected;
};

TEST(WinnowMFunctions, TagValue) {
  for (const Case& c : std::vector<Case>{{"1 NAME", ""},
                                         {"1 SEX F", ""},  // 7 characters
                                         {"1 SEX  F", "F"},
                                         {"2 DATE 12 MAR 1850", "12 MAR 1850"},
                                         {"2 PLAC   Paris  ", "Paris"},
                                         {"2 PLAC         ", ""}})
    EXPECT_EQ(TagValue(c.input), c.expected) << c.input;
}

TEST(WinnowMFunctions, XrefIdAndSurnameTakeTheFirstPairTrimmed) {
  EXPECT_EQ(XrefId("0 @I1@ INDI"), "I1");
  EXPECT_EQ(XrefId("0 @ i1 @ INDI"), "i1");
  EXPECT_EQ(XrefId("1 HUSB @I1"), "");
  EXPECT_EQ(XrefId("1 NOTE @A@B@"), "A");
  EXPECT_EQ(Surname("1 NAME John /Smith/ Jr"), "Smith");
  EXPECT_EQ(Surname("1 NAME John / de la Tour /"), "de la Tour");
  EXPECT_EQ(Surname("1 NAME John Smith"), "");
  EXPECT_EQ(Surname("1 NAME John /Smith"), "");
  EXPECT_EQ(TextBetween("a/ b /c", '/'), " b ");
  EXPECT_EQ(TextBetween("a/b", '/'), "");
}

TEST(WinnowMFunctions, GivenNames) {
  for (const Case& c : std::vector<Case>{{"1 NAME John /Smith/ Jr", "John  Jr"},
                                         {"1 NAME John Smith", "John Smith"},
                                         {"1 NAME /Smith/", ""},
                                         {"1 NAME Jean /Dupont/", "Jean"},
                                         {"1 NAME A /X/ B /X/ C", "A  B  C"},
                                         {"1 NAME A // B", "A  B"},
                                         {"1 SEX F", ""}})
    EXPECT_EQ(GivenNames(c.input), c.expected) << c.input;
}

TEST(WinnowMFunctions, Years) {
  struct YearCase {
    std::string text, first, last;
  };
  for (const YearCase& c : std::vector<YearCase>{{"12 JAN 1850", "1850", "1850"},
                                                 {"ABT 850", "850", "850"},
                                                 {"12345", "1234", "2345"},
                                                 {"5 MAY 12", "", ""},
                                                 {"BET 1850 AND 1860", "1850", "1860"},
                                                 {"", "", ""},
                                                 {"1850/51", "1850", "1850"},
                                                 {"12 34", "", ""}}) {
    EXPECT_EQ(FirstYear(c.text), c.first) << c.text;
    EXPECT_EQ(LastYear(c.text), c.last) << c.text;
  }
}

// FirstYear by its rule, one character at a time: a non-digit ends the
// scan once the run has three digits and empties the run otherwise; the
// scan ends as soon as the run has four.
std::string FirstYearByTheRule(const std::string& text) {
  std::string run;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      run += c;
      if (run.size() > 3) break;
    } else if (run.size() > 2) {
      break;
    } else {
      run.clear();
    }
  }
  return run.size() == 3 || run.size() == 4 ? run : "";
}

TEST(WinnowMFunctions, FirstYearFollowsItsRuleOnRandomDates) {
  const std::string alphabet = "0123456789 /-ABC";
  std::mt19937 random(1850);
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 16, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    ASSERT_EQ(FirstYear(text), FirstYearByTheRule(text)) << text;
  }
}

TEST(WinnowMFunctions, TagValueAndNamesTrimTabsLikeSpaces) {
  EXPECT_EQ(TagValue("2 PLAC \tParis\t "), "Paris");
  EXPECT_EQ(Surname("1 NAME Ida /OF BAMBROUGH\t/"), "OF BAMBROUGH");
  EXPECT_EQ(GivenNames("1 NAME \tIda\t/X/"), "Ida");
  EXPECT_EQ(XrefId("1 FAMC @\tF1@"), "F1");
  EXPECT_EQ(TagValue("2 NOTE a\tb"), "a\tb");  // inside, a tab stays
}

TEST(WinnowMFunctions, NormalizeNameUpperCasesAndFoldsAccents) {
  for (const Case& c : std::vector<Case>{
           {"Dupont", "DUPONT"},
           {"\xE9lo\xEFse", "ELOISE"},                              // éloïse
           {"\xC6sa \xDF", "AESA SS"},                               // Æsa ß
           {"\xE0\xE1\xE2\xE3\xE4\xE5\xE7\xF1\xF8\xFD", "AAAAAACNOY"},  // àáâãäåçñøý
           {"\xEE\xF9", "\xCE\xD9"},                                 // î ù become Î Ù and stay
           {"\xF0", "D"},                                            // ð
           {"o'brien", "O'BRIEN"}})
    EXPECT_EQ(NormalizeName(c.input), c.expected) << c.input;
  EXPECT_EQ(NormalizeNameUtf8("Chemill\xC3\xA9"), "CHEMILLE");
  EXPECT_EQ(NormalizeNameUtf8("\xC3\xAEle"), "\xC3\x8ELE");  // Île stays accented
}

TEST(WinnowMFunctions, AnselToAnsiReadsTheWholeAnselSetAndPadsWithSpaces) {
  for (const Case& c : std::vector<Case>{
           {"Jos\xE2" "e", "Jos\xE9 "},
           {"plain", "plain"},
           // Marks go before their letter; Windows-1252 letters where it has them.
           {"\xE8y\xE2y\xE8Y", "\xFF\xFD\x9F   "},                    // ÿ ý Ÿ
           {"\xE3U\xEA" "A\xF0" "c\xEA" "a", "\xDB\xC5\xE7\xE5    "},  // Û Å ç å
           {"\xE9S\xE9z", "\x8A\x9E  "},                             // Š ž
           // Letters Windows-1252 lacks keep their plain letter, no stray byte.
           {"\xE2S\xE9" "C\xE2x\xF1" "a", "SCxa    "},  // Ś Č x́ ą
           {"\xE3\xE2" "e", "\xEA  "},                  // ế: the first mark that fits
           {"\xE2", " "},                               // a mark on nothing
           // The spacing letters: ø æ đ ł ı œ þ ð ß (both codes) and capitals.
           {"\xB2\xB5\xB3\xB1\xB8\xB6\xB4\xBA\xC7\xCF", "\xF8\xE6" "dli\x9C\xFE\xF0\xDF\xDF"},
           {"\xA2\xA5\xA1\xA3\xA6\xA4\xAC\xAD\xBC\xBD", "\xD8\xC6LD\x8C\xDEOUou"},
           {"\xE2\xB2", "\xF8 "},          // a mark on a spacing letter
           {"\xA7\xAE\xB0\xB7", "''''"},  // soft sign, alif, ayn, hard sign
           {"\xB9\xC0\xC3\xC5\xC6\xAA\xAB\xA8\xC8", "\xA3\xB0\xA9\xBF\xA1\xAE\xB1\xB7\x80"},
           {"\x80\xA0\xBB\xD5\xFC", "\x80\xA0\xBB\xD5\xFC"}})  // bytes ANSEL leaves undefined
    EXPECT_EQ(AnselToAnsi(c.input), c.expected) << c.input;
  // Read like the same name in UTF-8: Ślón łódźı.
  EXPECT_EQ(NormalizeName(AnselToAnsi("\xE2Sl\xE2on \xB1\xE2od\xE2z\xB8")) + "",
            NormalizeName(kt::Utf8ToWin1252("\xC5\x9Al\xC3\xB3n \xC5\x82\xC3\xB3\x64\xC5\xBA\xC4\xB1")) + "    ");
}

TEST(WinnowMFunctions, IbmPcToAnsi) {
  EXPECT_EQ(IbmPcToAnsi("\x80\x81\x82\x87\x8E\x90\xA4\x86 x"), "\xC7\xFC\xE9\xE7\xC4\xC9\xF1\x86 x");
}

}  // namespace
