#pragma once
// The viewer's program-wide text table: every caption, tooltip and message of
// its windows, filled for the chosen language by SetLanguageTexts.
#include <QMap>
#include <QString>
#include <array>

namespace ktviewer {

inline constexpr int kEnglish = 0;
inline constexpr int kFrench = 1;
inline constexpr int kLetterGroupCount = 22;

struct TextTable {
  // Main window captions and menus.
  QString AppTitle;
  QString SeeAllInfoCaption;
  QString SeeUnionInfoCaption;
  QString OtherChildrenCaption;
  QString MenuFile;
  QString MenuOpen;
  QString MenuSaveAs;
  QString MenuQuit;
  QString MenuBrowse;
  QString MenuFirstIndividual;
  QString MenuList;
  QString MenuLanguage;
  std::array<QString, 2> LanguageNames;
  QString MenuHelp;
  QString MenuAbout;
  QString MenuOnlineHelp;

  // Tree boxes: role texts shown while no file is loaded, and tooltips.
  std::array<QString, 7> RoleLabels;
  QString SpouseLabel;
  std::array<QString, 6> ChildLabels;
  std::array<QString, 7> RoleTooltips;
  QString ChildTooltip;
  QString SpouseTooltip;

  // Messages, dialogs, progress.
  QString MsgLoadFileFirst;
  QString MsgSelectIndividual;
  QString MsgNoCurrentFile;
  QString MsgNotGedcom;           // followed by a line with the file's path
  QString MsgSysInfoUnavailable;
  QString OpenDialogTitle;
  QString SaveDialogTitle;
  QString ProgressCaption;
  QString LoadingFilePrefix;
  QString CreatingListText;

  // List and raw data windows.
  QString ListCaption;
  QString ListPickCaption;
  QString ListCloseCaption;
  QString IndividualsSuffix;
  QString UnionsSuffix;
  std::array<QString, kLetterGroupCount> LetterGroups;
  QString InfoCaptionPrefix;
  QString InfoHelpCaption;
  QString InfoCloseCaption;
  QString RawIndividualCaption;
  QString RawUnionCaption;

  // About box and splash.
  QString AboutPrefix;
  QString AboutOkCaption;
  QString AboutSysInfoCaption;
  QString AboutDescription;
  QString AboutTitle;
  QString VersionText;
  QString GedcomExplanation;
  QString PresentsLine;
  QString ProductTitle;
  QString SplashCloseCaption;
  QString PlatformText;
  QString NoticeText;

  // Dates for a reader: the locale whose month names are used ("en_US",
  // "fr_FR") and the words around a date; %1 and %2 are the dates.
  QString LocaleName;
  QString DateAbout;
  QString DateCalculated;
  QString DateEstimated;
  QString DateBefore;
  QString DateAfter;
  QString DateBetween;
  QString DateFrom;
  QString DateTo;
  QString DateFromTo;
  QString DateBeforeChrist;  // appended to the year

  // A person an answer names without holding their record.
  QString NotInFileLabel;
  QString NotInFileTooltip;

  // History, keys and finding a person.
  QString MenuBack;
  QString MenuForward;
  QString MenuFind;
  QString MenuFather;
  QString MenuMother;
  QString MenuSpouse;
  QString MenuFirstChild;
  QString SearchPlaceholder;

  // File dialogs' own buttons and labels.
  QString DialogOpenButton;
  QString DialogSaveButton;
  QString DialogCancelButton;
  QString DialogFileNameLabel;
  QString DialogFileTypeLabel;
  QString DialogLookInLabel;

  // The person page.
  QString PageNames;
  QString PageEvents;
  QString PageFamilies;
  QString PageParents;
  QString PageSpouse;
  QString PageChildren;
  QString PageNotes;
  QString PageSources;
  QString PageShowRaw;
  QString PageHideRaw;
  QString PageUnknownPerson;
  // Event and attribute names by GEDCOM tag; a tag missing here is shown as is.
  QMap<QString, QString> EventNames;
};

// The program-wide table; every entry is empty until SetLanguageTexts runs.
TextTable& Texts();

// Fills Texts() for a language: 1 is French, any other value English.
void SetLanguageTexts(int languageIndex);

// The running program's version as major.minor.revision ("0.2.1").
QString ProgramVersion();


}  // namespace ktviewer
