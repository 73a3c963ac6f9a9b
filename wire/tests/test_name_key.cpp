#include "kintrail/wire/name_key.h"

#include <gtest/gtest.h>

using kt::wire::ContainsKey;
using kt::wire::LastNameKey;
using kt::wire::PlaceKey;
using kt::wire::PlaceKeyOfContainsKey;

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

// The advanced search groups places by this key: letter case, accents,
// spaces and empty parts do not tell places apart; their words and parts do.
TEST(NameKeys, PlaceKeyIgnoresEmptyPartsSpacesAndCase) {
  const struct {
    const char* text;
    const char* key;
  } cases[] = {
      {"EDINBURGH CASTLE,,SCOTLAND", "EDINBURGHCASTLE,SCOTLAND"},
      {"Edinburgh Castle, , Scotland", "EDINBURGHCASTLE,SCOTLAND"},
      {"  edinburgh  castle ,scotland, ", "EDINBURGHCASTLE,SCOTLAND"},
      {"EDINBURGH CASTLE", "EDINBURGHCASTLE"},  // a part fewer: another place
      {", , , , IRELAND", "IRELAND"},
      {"BOSTON, , SUFFOLK COUNTY, MA, USA", "BOSTON,SUFFOLKCOUNTY,MA,USA"},
      {"Saint-Étienne,Loire", "SAINT-ETIENNE,LOIRE"},
      {" , ,", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceKey(c.text), c.key) << c.text;
    // The stored key (a ContainsKey) squashed gives the same.
    EXPECT_EQ(PlaceKeyOfContainsKey(ContainsKey(c.text)), c.key) << c.text;
  }
}
