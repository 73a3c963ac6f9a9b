#include "kintrail/wire/name_key.h"

#include <gtest/gtest.h>

using kt::wire::ContainsKey;
using kt::wire::LastNameKey;

TEST(NameKeys, IgnoreCaseAndAccents) {
  EXPECT_EQ(LastNameKey("Dupont"), "DUPONT");
  EXPECT_EQ(LastNameKey("Müller"), "MULLER");
  EXPECT_EQ(LastNameKey("Strauß"), "STRAUSS");
  EXPECT_EQ(ContainsKey("Saint-Étienne"), "SAINT-ETIENNE");
  EXPECT_EQ(ContainsKey("Île-de-France"), "ILE-DE-FRANCE");  // Î stays in last names, not here
  EXPECT_EQ(LastNameKey("Île"), "\xC3\x8ELE");
}

TEST(NameKeys, ContainsKeyFoldsTheLettersLastNamesKeep) {
  const struct {
    const char* in;
    const char* lastName;
    const char* contains;
  } cases[] = {
      {"Ùbe", "\xC3\x99" "BE", "UBE"},
      {"Œuvre", "\xC5\x92UVRE", "OEUVRE"},
      {"Šimon", "\xC5\xA0IMON", "SIMON"},
      {"Žižka", "\xC5\xBDI\xC5\xBDKA", "ZIZKA"},
      {"Ÿves", "\xC5\xB8VES", "YVES"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LastNameKey(c.in), c.lastName) << c.in;
    EXPECT_EQ(ContainsKey(c.in), c.contains) << c.in;
  }
}
