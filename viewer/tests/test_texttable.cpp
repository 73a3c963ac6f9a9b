// The text table in both languages.
#include <gtest/gtest.h>

#include "texttable.h"

namespace ktviewer {
namespace {

// Texts() returns one table that SetLanguageTexts refills, so t is taken once and still shows the
// French entries after the switch.
TEST(TextTable, EnglishAndFrenchEntries) {
  SetLanguageTexts(kEnglish);
  const TextTable& t = Texts();
  EXPECT_EQ(t.AppTitle, "Kintrail Viewer");
  EXPECT_EQ(t.MenuBrowse, "&Browse");
  // The leading space here and the double space in the tooltip are part of the expected entries,
  // which are compared character for character.
  EXPECT_EQ(t.RoleLabels[0], " Current Primary Individual");
  EXPECT_EQ(t.RoleTooltips[3], "Click on the grandfather to  move him to the primary position");
  EXPECT_EQ(t.ChildLabels[0], "Child #1");
  EXPECT_EQ(t.ChildLabels[5], "Child #6");
  // Index 0 is the whole-list group and index 21 is the last group, "W-Z;~", which is the same in
  // both languages.
  EXPECT_EQ(t.LetterGroups[0], "All");
  EXPECT_EQ(t.LetterGroups[9], "I-J");
  EXPECT_EQ(t.LetterGroups[21], "W-Z;~");
  // VersionText is compared against ProgramVersion() rather than a literal, so the test holds
  // whatever version the program reports.
  EXPECT_EQ(t.VersionText, "Version " + ProgramVersion());
  EXPECT_EQ(t.CreatingListText, "Creating list...");

  SetLanguageTexts(kFrench);
  EXPECT_EQ(t.AppTitle, "Kintrail Viewer");
  EXPECT_EQ(t.MenuAbout, "&A &propos");
  // The accented French entries are built from UTF-8 literals, so the table must hold the same
  // characters.
  EXPECT_EQ(t.SpouseLabel, QString::fromUtf8("Epoux / épouse"));
  EXPECT_EQ(t.ChildLabels[2], QString::fromUtf8("Enfant n°3"));
  EXPECT_EQ(t.LetterGroups[0], "Tout");
  EXPECT_EQ(t.LetterGroups[21], "W-Z;~");
  EXPECT_EQ(t.LanguageNames[1], QString::fromUtf8("Français"));
  // The explanation keeps CR LF line ends inside its text.
  EXPECT_TRUE(t.GedcomExplanation.contains("\r\nCe format est devenu"));
  EXPECT_EQ(t.PresentsLine, QString::fromUtf8("Orvane présente"));
  // Only non-emptiness is checked for the French creating-list text.
  EXPECT_FALSE(t.CreatingListText.isEmpty());
  EXPECT_EQ(t.VersionText, "Version " + ProgramVersion());

  // Any index other than 1 is English.
  SetLanguageTexts(7);
  EXPECT_EQ(t.MenuFile, "&File");
}

// Each language is loaded in turn and its table is read again through Texts(): plain entries, date
// patterns, event names and every array entry must be filled.
TEST(TextTable, EveryEntryFilledInBothLanguages) {
  for (int language : {kEnglish, kFrench}) {
    SetLanguageTexts(language);
    const TextTable& t = Texts();
    // Pointers let one loop check all these entries; a TextTable entry is checked here only if it
    // is listed.
    const QString* plain[] = {&t.SeeAllInfoCaption,
                              &t.SeeUnionInfoCaption,
                              &t.OtherChildrenCaption,
                              &t.MenuFile,
                              &t.MenuOpen,
                              &t.MenuSaveAs,
                              &t.MenuQuit,
                              &t.MenuBrowse,
                              &t.MenuFirstIndividual,
                              &t.MenuList,
                              &t.MenuLanguage,
                              &t.MenuHelp,
                              &t.MenuAbout,
                              &t.MenuOnlineHelp,
                              &t.SpouseLabel,
                              &t.ChildTooltip,
                              &t.SpouseTooltip,
                              &t.MsgLoadFileFirst,
                              &t.MsgSelectIndividual,
                              &t.MsgNoCurrentFile,
                              &t.MsgNotGedcom,
                              &t.MsgSysInfoUnavailable,
                              &t.OpenDialogTitle,
                              &t.SaveDialogTitle,
                              &t.ProgressCaption,
                              &t.LoadingFilePrefix,
                              &t.ListCaption,
                              &t.ListPickCaption,
                              &t.ListCloseCaption,
                              &t.IndividualsSuffix,
                              &t.UnionsSuffix,
                              &t.InfoCaptionPrefix,
                              &t.InfoHelpCaption,
                              &t.InfoCloseCaption,
                              &t.RawIndividualCaption,
                              &t.RawUnionCaption,
                              &t.AboutPrefix,
                              &t.AboutOkCaption,
                              &t.AboutSysInfoCaption,
                              &t.AboutDescription,
                              &t.AboutTitle,
                              &t.GedcomExplanation,
                              &t.PresentsLine,
                              &t.ProductTitle,
                              &t.SplashCloseCaption,
                              &t.PlatformText,
                              &t.NoticeText,
                              &t.LocaleName,
                              &t.DateAbout,
                              &t.DateCalculated,
                              &t.DateEstimated,
                              &t.DateBefore,
                              &t.DateAfter,
                              &t.DateBetween,
                              &t.DateFrom,
                              &t.DateTo,
                              &t.DateFromTo,
                              &t.DateBeforeChrist,
                              &t.NotInFileLabel,
                              &t.NotInFileTooltip,
                              &t.MenuBack,
                              &t.MenuForward,
                              &t.MenuFind,
                              &t.MenuFather,
                              &t.MenuMother,
                              &t.MenuSpouse,
                              &t.MenuFirstChild,
                              &t.SearchPlaceholder,
                              &t.DialogOpenButton,
                              &t.DialogSaveButton,
                              &t.DialogCancelButton,
                              &t.DialogFileNameLabel,
                              &t.DialogFileTypeLabel,
                              &t.DialogLookInLabel,
                              &t.PageNames,
                              &t.PageEvents,
                              &t.PageFamilies,
                              &t.PageParents,
                              &t.PageSpouse,
                              &t.PageChildren,
                              &t.PageNotes,
                              &t.PageSources,
                              &t.PageShowRaw,
                              &t.PageHideRaw,
                              &t.PageUnknownPerson};
    // The language index goes into the failure message, because an empty entry says nothing about
    // which table it came from.
    for (const QString* entry : plain) EXPECT_FALSE(entry->isEmpty()) << language;
    // The date words take their dates where the language puts them.
    for (const QString* words : {&t.DateAbout, &t.DateBefore, &t.DateAfter, &t.DateFrom, &t.DateTo})
      EXPECT_TRUE(words->contains("%1") && !words->contains("%2")) << words->toStdString();
    // DateBetween and DateFromTo take two dates, so each must hold both %1 and %2, while each
    // single-date word above holds %1 and no %2.
    for (const QString* words : {&t.DateBetween, &t.DateFromTo})
      EXPECT_TRUE(words->contains("%1") && words->contains("%2")) << words->toStdString();
    // The person page names every event of the box and the common ones.
    for (const char* tag : {"BIRT", "DEAT", "BAPM", "CHR", "BURI", "MARR", "OCCU", "RESI"})
      EXPECT_FALSE(t.EventNames.value(tag).isEmpty()) << tag;
    // The arrays are walked in full, so an empty entry at any index fails, although the first test
    // checks only a few indexes by value.
    for (const QString& entry : t.RoleLabels) EXPECT_FALSE(entry.isEmpty());
    for (const QString& entry : t.RoleTooltips) EXPECT_FALSE(entry.isEmpty());
    for (const QString& entry : t.LetterGroups) EXPECT_FALSE(entry.isEmpty());
  }
}

}  // namespace
}  // namespace ktviewer
