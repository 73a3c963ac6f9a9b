// A raw record read into its lines: continued values, places as written,
// the stubs an extract adds.
#include <gtest/gtest.h>

#include "gedcomrecord.h"

namespace ktviewer {
namespace {

TEST(ReadRecord, LinesValuesAndContinuations) {
  // As the library keeps an individual: from level 1 on, CR LF line ends.
  const GedcomLine record = ReadRecord(
      "1 NAME Jean /Dupont/\r\n1 BIRT\r\n2 DATE 1 JAN 1900\r\n2 PLAC  Saint-Bauzile, Lozère \r\n"
      "1 NOTE First line\r\n2 CONT second line\r\n2 CONC , the end\r\n"
      "1 FAMS @f1@\r\nnot a line\r\n1 deat Y\r\n3 PLAC Lyon\r\n");
  EXPECT_TRUE(record.tag.empty());
  ASSERT_EQ(record.children.size(), 5u);
  EXPECT_EQ(record.children[0].tag, "NAME");
  EXPECT_EQ(record.ChildValue("NAME"), "Jean /Dupont/");
  EXPECT_EQ(record.Child("BIRT")->ChildValue("PLAC"), " Saint-Bauzile, Lozère ");
  EXPECT_EQ(record.ChildValue("NOTE"), "First line\nsecond line, the end");
  EXPECT_EQ(record.Child("FAMS")->Pointer(), "F1");
  EXPECT_EQ(record.Child("NOTE")->Pointer(), "");
  // Tags are upper-cased; a level that jumps hangs under the line before.
  ASSERT_NE(record.Child("DEAT"), nullptr);
  EXPECT_EQ(record.Child("DEAT")->ChildValue("PLAC"), "Lyon");

  const GedcomLine whole = ReadRecord("0 @n1@ NOTE Text\n1 CONT more\n");
  EXPECT_EQ(whole.tag, "NOTE");
  EXPECT_EQ(whole.xref, "N1");
  EXPECT_EQ(whole.value, "Text\nmore");
}

TEST(GetEventPlace, FirstEventWithAPlace) {
  const GedcomLine record = ReadRecord(
      "1 BIRT\r\n2 DATE 1900\r\n1 CHR\r\n2 PLAC St. Mary's\r\n1 BAPM\r\n2 PLAC Notre-Dame\r\n"
      "1 DEAT\r\n2 PLAC MA, USA\r\n");
  EXPECT_EQ(getEventPlace(record, {"BIRT", "BAPM", "CHR"}), "Notre-Dame");
  EXPECT_EQ(getEventPlace(record, {"BIRT", "CHR"}), "St. Mary's");
  EXPECT_EQ(getEventPlace(record, {"DEAT", "BURI"}), "MA, USA");
  EXPECT_EQ(getEventPlace(record, {"BURI"}), "");
}

TEST(IsAnswerStub, OnlyDotsAndFamilyLinks) {
  struct Case {
    const char* record;
    bool stub;
  };
  const Case cases[] = {
      {"1 NAME .../.../\r\n1 FAMS @F1@\r\n", true},
      {"1 NAME .../.../\r\n1 FAMC @F1@\r\n1 FAMS @F2@\r\n", true},
      {"1 NAME ... /.../\r\n", true},
      {"1 NAME .../.../\r\n1 SEX M\r\n", false},        // something of the person
      {"1 NAME .../Dupont/\r\n1 FAMS @F1@\r\n", false},  // a name
      {"1 NAME //\r\n1 FAMS @F1@\r\n", false},           // no name, but no stub either
      {"1 FAMS @F1@\r\n", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAnswerStub(c.record), c.stub) << c.record;
}

}  // namespace
}  // namespace ktviewer
