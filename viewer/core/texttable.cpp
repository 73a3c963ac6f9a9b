/*
 * Fills the single program-wide text table for the chosen language. SetLanguageTexts writes the
 * language-independent entries, then every entry of one language, then VersionText from the
 * running program's version. The English and French setters assign the same set of entries, so
 * calling it again to switch language overwrites each caption of the previous one. Windows read
 * these entries through Texts(), which hands out the same table on every call.
 */
#include "texttable.h"

namespace ktviewer {

namespace {

// Entries that read the same in every language: letter groups 1 to 21, language names, titles, a
// few button captions and the notice. Group 0 is left to the language setters because its word is
// translated ("All", "Tout").
void SetCommonTexts(TextTable& t) {
  // One label per list group after group 0, hence kLetterGroupCount - 1 (21) entries; some letters
  // share a group (I-J, P-Q), and the last group takes W to Z plus ";" and "~".
  static const char* const kGroups[kLetterGroupCount - 1] = {
      "A", "B", "C", "D",   "E", "F", "G", "H", "I-J", "K",    "L",
      "M", "N", "O", "P-Q", "R", "S", "T", "U", "V",   "W-Z;~"};
  // The index is shifted by one: g = 1 takes kGroups[0] ("A") and g = 21 takes kGroups[20]
  // ("W-Z;~"), so LetterGroups[0] is never written here. Latin-1 decoding is enough because every
  // label is ASCII.
  for (int g = 1; g < kLetterGroupCount; ++g)
    t.LetterGroups[g] = QString::fromLatin1(kGroups[g - 1]);
  // Each language's name in its own language, indexed like kEnglish (0) and kFrench (1).
  t.LanguageNames = {QStringLiteral("English"), QStringLiteral("Français")};
  t.AppTitle = QStringLiteral("Kintrail Viewer");
  t.ProductTitle = QStringLiteral("Kintrail Viewer");
  // Copies AppTitle's current value, so this must stay after that assignment; a later change to
  // AppTitle does not reach AboutTitle.
  t.AboutTitle = t.AppTitle;
  t.AboutOkCaption = QStringLiteral("OK");
  t.SplashCloseCaption = QStringLiteral("OK");
  t.MenuHelp = QStringLiteral("?");
  t.NoticeText = QStringLiteral("© 2026 Orvane. All rights reserved.");
}

// Assigns every language-dependent entry, LetterGroups[0] included, and touches none of the
// entries SetCommonTexts writes.
void SetEnglishTexts(TextTable& t) {
  t.SeeAllInfoCaption = QStringLiteral("See all info");
  t.SeeUnionInfoCaption = QStringLiteral("See all info about union");
  t.OtherChildrenCaption = QStringLiteral("other children");
  // An "&" marks the next letter as the Qt access key of the menu entry or button and is not
  // shown.
  t.MenuFile = QStringLiteral("&File");
  t.MenuOpen = QStringLiteral("&Open");
  t.MenuSaveAs = QStringLiteral("&Save as");
  t.MenuQuit = QStringLiteral("&Quit");
  t.MenuBrowse = QStringLiteral("&Browse");
  t.MenuFirstIndividual = QStringLiteral("&First individual in the file");
  t.MenuList = QStringLiteral("&List");
  t.MenuLanguage = QStringLiteral("Language");
  t.MenuAbout = QStringLiteral("&About");
  t.MenuOnlineHelp = QStringLiteral("Online &Help");

  // Seven texts in tree order: primary individual, father, mother, paternal grandfather and
  // grandmother, maternal grandfather and grandmother; RoleTooltips follows the same order.
  t.RoleLabels = {QStringLiteral(" Current Primary Individual"),
                  QStringLiteral("The father of the current primary individual"),
                  QStringLiteral("The mother of the current primary individual"),
                  QStringLiteral("The paternal grandfather of the current primary individual"),
                  QStringLiteral("The paternal grandmother of the current primary individual"),
                  QStringLiteral("The maternal grandfather of the current primary individual"),
                  QStringLiteral("The maternal grandmother of the current primary individual")};
  t.SpouseLabel = QStringLiteral("Spouse of the current primary individual");
  // Six child boxes numbered from 1 for display: b = 0 gives "Child #1" and b = 5 gives "Child
  // #6".
  for (int b = 0; b < 6; ++b) t.ChildLabels[b] = QStringLiteral("Child #") + QString::number(b + 1);
  t.RoleTooltips = {
      QStringLiteral("Primary individual"),
      QStringLiteral("Click on the father to move him to the primary position"),
      QStringLiteral("Click on the mother to move her to the primary position"),
      QStringLiteral("Click on the grandfather to  move him to the primary position"),
      QStringLiteral("Click on the grandmother to move her to the primary position"),
      QStringLiteral("Click on the grandfather to  move him to the primary position"),
      QStringLiteral("Click on the grandmother to  move her to the primary position")};
  t.ChildTooltip = QStringLiteral("Click on this child to move him/her to the primary position");
  t.SpouseTooltip = QStringLiteral("Click on the spouse to move him/her to the primary position");

  t.MsgLoadFileFirst = QStringLiteral("Please load a file first");
  t.MsgSelectIndividual = QStringLiteral("Please select first an individual in the list");
  t.MsgNoCurrentFile = QStringLiteral("No current file");
  t.MsgNotGedcom = QStringLiteral("This file is not a GEDCOM file:");
  t.MsgSysInfoUnavailable = QStringLiteral("System information is not available at the moment");
  t.OpenDialogTitle = QStringLiteral("Select a GEDCOM file (genealogical file) you want to see...");
  t.SaveDialogTitle = QStringLiteral("Save in GEDCOM format as ...");
  t.ProgressCaption = QStringLiteral("Progress...");
  // The loader appends a shortened path, so the text ends with a space; a 60-character path is cut
  // to 46 characters.
  t.LoadingFilePrefix = QStringLiteral("Loading file ");
  t.CreatingListText = QStringLiteral("Creating list...");

  t.ListCaption = QStringLiteral("List of individuals");
  t.ListPickCaption = QStringLiteral("Pick individual");
  t.ListCloseCaption = QStringLiteral("Close");
  t.IndividualsSuffix = QStringLiteral(" individual(s)");
  t.UnionsSuffix = QStringLiteral(" union(s)/family(ies)");
  // The only translated letter group; groups 1 to 21 come from SetCommonTexts.
  t.LetterGroups[0] = QStringLiteral("All");
  t.InfoCaptionPrefix = QStringLiteral("GEDCOM data for ");
  t.InfoHelpCaption = QStringLiteral("Online &Help");
  t.InfoCloseCaption = QStringLiteral("&Close");
  t.RawIndividualCaption = QStringLiteral("Raw GEDCOM information for current individual");
  t.RawUnionCaption = QStringLiteral("Raw GEDCOM information for current union");

  t.AboutPrefix = QStringLiteral("About ");
  t.AboutSysInfoCaption = QStringLiteral("&system info");
  t.AboutDescription = QStringLiteral(
      "Kintrail Viewer is a tool that allows you to visualize easily what your GEDCOM files "
      "contain.");
  t.GedcomExplanation = QStringLiteral(
      "GEDCOM is a genealogical file format standard. It was created by the Church of Jesus "
      "Christ of Latter-Day Saints because they wanted a standard format so that people can "
      "exchange data easily between different software.");
  t.PresentsLine = QStringLiteral("Orvane presents");
  t.PlatformText = QStringLiteral("for Windows");

  t.LocaleName = QStringLiteral("en_US");
  // Templates filled with dates: %1 is the first date, and %2, used only by DateBetween and
  // DateFromTo, the second; "between %1 and %2" with 1850 and 1860 gives "between 1850 and 1860".
  t.DateAbout = QStringLiteral("about %1");
  t.DateCalculated = QStringLiteral("calculated %1");
  t.DateEstimated = QStringLiteral("estimated %1");
  t.DateBefore = QStringLiteral("before %1");
  t.DateAfter = QStringLiteral("after %1");
  t.DateBetween = QStringLiteral("between %1 and %2");
  t.DateFrom = QStringLiteral("from %1");
  t.DateTo = QStringLiteral("to %1");
  t.DateFromTo = QStringLiteral("from %1 to %2");
  // Starts with a space because it is appended straight to the year: 44 becomes "44 BC".
  t.DateBeforeChrist = QStringLiteral(" BC");

  t.NotInFileLabel = QStringLiteral("Not in this file");
  t.NotInFileTooltip = QStringLiteral(
      "This person is named in the file but their data is not in it (outside the answer you "
      "received)");

  t.MenuBack = QStringLiteral("&Back");
  t.MenuForward = QStringLiteral("F&orward");
  t.MenuFind = QStringLiteral("Fin&d a person...");
  t.MenuFather = QStringLiteral("To the fa&ther");
  t.MenuMother = QStringLiteral("To the &mother");
  t.MenuSpouse = QStringLiteral("To the &spouse");
  t.MenuFirstChild = QStringLiteral("To the first &child");
  t.SearchPlaceholder = QStringLiteral("Search a name");

  t.DialogOpenButton = QStringLiteral("&Open");
  t.DialogSaveButton = QStringLiteral("&Save");
  t.DialogCancelButton = QStringLiteral("Cancel");
  t.DialogFileNameLabel = QStringLiteral("File &name:");
  t.DialogFileTypeLabel = QStringLiteral("Files of type:");
  t.DialogLookInLabel = QStringLiteral("Look in:");

  t.PageNames = QStringLiteral("Names");
  t.PageEvents = QStringLiteral("Events");
  t.PageFamilies = QStringLiteral("Families");
  t.PageParents = QStringLiteral("Parents");
  t.PageSpouse = QStringLiteral("Spouse");
  t.PageChildren = QStringLiteral("Children");
  t.PageNotes = QStringLiteral("Notes");
  t.PageSources = QStringLiteral("Sources");
  t.PageShowRaw = QStringLiteral("Show the GEDCOM lines");
  t.PageHideRaw = QStringLiteral("Hide the GEDCOM lines");
  t.PageUnknownPerson = QStringLiteral("(unknown)");
  // Reader names keyed by the GEDCOM tag in upper case, as the map's look-up is case-sensitive;
  // "MARR" shows as "Marriage".
  t.EventNames = {{"BIRT", "Birth"}, {"CHR", "Christening"}, {"BAPM", "Baptism"},
                  {"DEAT", "Death"}, {"BURI", "Burial"}, {"CREM", "Cremation"},
                  {"MARR", "Marriage"}, {"DIV", "Divorce"}, {"ENGA", "Engagement"},
                  {"MARB", "Marriage banns"}, {"MARC", "Marriage contract"},
                  {"OCCU", "Occupation"}, {"RESI", "Residence"}, {"TITL", "Title"},
                  {"EDUC", "Education"}, {"RELI", "Religion"}, {"NATI", "Nationality"},
                  {"CONF", "Confirmation"}, {"ADOP", "Adoption"}, {"EMIG", "Emigration"},
                  {"IMMI", "Immigration"}, {"NATU", "Naturalisation"}, {"CENS", "Census"},
                  {"PROB", "Probate"}, {"WILL", "Will"}, {"GRAD", "Graduation"},
                  {"RETI", "Retirement"}, {"EVEN", "Event"}, {"FACT", "Fact"}};
}

// The same set of entries as SetEnglishTexts assigns, so switching language in either direction
// replaces them all.
void SetFrenchTexts(TextTable& t) {
  t.SeeAllInfoCaption = QStringLiteral("Voir toutes les données");
  t.SeeUnionInfoCaption = QStringLiteral("Voir info sur l'union");
  t.OtherChildrenCaption = QStringLiteral("autres enfants...");
  t.MenuFile = QStringLiteral("&Fichier");
  t.MenuOpen = QStringLiteral("&Ouvrir");
  t.MenuSaveAs = QStringLiteral("&Sauver sous");
  t.MenuQuit = QStringLiteral("&Quitter");
  t.MenuBrowse = QStringLiteral("&Navigation");
  t.MenuFirstIndividual = QStringLiteral("&Premier individu du fichier");
  t.MenuList = QStringLiteral("&Liste");
  t.MenuLanguage = QStringLiteral("Langue");
  t.MenuAbout = QStringLiteral("&A &propos");
  t.MenuOnlineHelp = QStringLiteral("&Aide en ligne");

  // Same seven-entry order as the English role texts, but the French labels name only the
  // relation.
  t.RoleLabels = {QStringLiteral("Personne principale"),
                  QStringLiteral("Père"),
                  QStringLiteral("Mère"),
                  QStringLiteral("Grand-père paternel"),
                  QStringLiteral("Grand-mère paternelle"),
                  QStringLiteral("Grand-père maternel"),
                  QStringLiteral("Grand-mère maternelle")};
  t.SpouseLabel = QStringLiteral("Epoux / épouse");
  // "Enfant n°1" to "Enfant n°6", numbered like the English labels.
  for (int b = 0; b < 6; ++b)
    t.ChildLabels[b] = QStringLiteral("Enfant n°") + QString::number(b + 1);
  // Same seven-entry order as RoleLabels; index 0 gives no click hint because the primary
  // individual is already in place.
  t.RoleTooltips = {
      QStringLiteral("Personne principale"),
      QStringLiteral("Cliquez sur le père pour le placer au centre de l'arbre"),
      QStringLiteral("Cliquez sur la mère pour la placer au centre de l'arbre"),
      QStringLiteral("Cliquez sur le grand-père pour le placer au centre de l'arbre"),
      QStringLiteral("Cliquez sur la grand-mère pour la placer au centre de l'arbre"),
      QStringLiteral("Cliquez sur le grand-père pour le placer au centre de l'arbre"),
      QStringLiteral("Cliquez sur le grand-mère pour le placer au centre de l'arbre")};
  t.ChildTooltip = QStringLiteral("Cliquez sur cet enfant pour le placer au centre de l'arbre");
  t.SpouseTooltip = QStringLiteral(
      "Cliquez sur le conjoint pour le placer au centre de l'arbre, à la place de la personne "
      "principale");

  t.MsgLoadFileFirst = QStringLiteral("Veuillez d'abord ouvrir un fichier");
  t.MsgSelectIndividual = QStringLiteral("Veuillez choisir un individu dans la liste");
  t.MsgNoCurrentFile = QStringLiteral("Pas de fichier ouvert");
  t.MsgNotGedcom = QStringLiteral("Ce fichier n'est pas un fichier GEDCOM :");
  t.MsgSysInfoUnavailable =
      QStringLiteral("Les informations système ne sont pas disponibles actuellement");
  t.OpenDialogTitle =
      QStringLiteral("Sélectionnez le fichier GEDCOM (fichier généalogique) à ouvrir");
  t.SaveDialogTitle = QStringLiteral("Indiquez un nom de fichier pour l'enregistrement");
  t.ProgressCaption = QStringLiteral("Progression...");
  t.LoadingFilePrefix = QStringLiteral("Lecture du fichier ");
  // The French table never had this entry; an empty progress label helped nobody.
  t.CreatingListText = QStringLiteral("Création de la liste...");

  t.ListCaption = QStringLiteral("Liste des individus du fichier");
  t.ListPickCaption = QStringLiteral("Prendre individu");
  t.ListCloseCaption = QStringLiteral("Fermer");
  t.IndividualsSuffix = QStringLiteral(" individu(s)");
  t.UnionsSuffix = QStringLiteral(" union(s)/famille(s)");
  t.LetterGroups[0] = QStringLiteral("Tout");
  t.InfoCaptionPrefix = QStringLiteral("Données GEDCOM pour ");
  t.InfoHelpCaption = QStringLiteral("&Aide en ligne");
  t.InfoCloseCaption = QStringLiteral("&Fermer");
  t.RawIndividualCaption = QStringLiteral("Informations GEDCOM complètes pour l'individu actuel");
  t.RawUnionCaption = QStringLiteral("Informations GEDCOM complètes pour l'union actuelle");

  t.AboutPrefix = QStringLiteral("A propos de ");
  t.AboutSysInfoCaption = QStringLiteral("&Infos système...");
  t.AboutDescription = QStringLiteral(
      "Le Visualisateur Kintrail est un outil simple et puissant pour voir le contenu de vos "
      "fichiers GEDCOM.");
  // The only entry with a line break: "\r\n" splits the explanation into two paragraphs.
  t.GedcomExplanation = QStringLiteral(
      "GEDCOM est l'abréviation de GEnealogical Data COMmunication. C'est un format de fichier "
      "défini initialement par l'Eglise des Mormons pour permettre les échanges de données "
      "généalogiques informatisées.\r\n"
      "Ce format est devenu aujourd'hui le standard international des échanges d'informations "
      "entre la quasi-totalité des logiciels de généalogie.");
  t.PresentsLine = QStringLiteral("Orvane présente");
  t.PlatformText = QStringLiteral("pour Windows");

  t.LocaleName = QStringLiteral("fr_FR");
  // Same placeholders as the English templates: only the words around %1 and %2 change, so callers
  // fill both languages alike.
  t.DateAbout = QStringLiteral("vers %1");
  t.DateCalculated = QStringLiteral("calculé %1");
  t.DateEstimated = QStringLiteral("estimé %1");
  t.DateBefore = QStringLiteral("avant %1");
  t.DateAfter = QStringLiteral("après %1");
  t.DateBetween = QStringLiteral("entre %1 et %2");
  t.DateFrom = QStringLiteral("depuis %1");
  t.DateTo = QStringLiteral("jusqu'à %1");
  t.DateFromTo = QStringLiteral("de %1 à %2");
  // The leading space again keeps the year and the suffix apart: "44 av. J.-C.".
  t.DateBeforeChrist = QStringLiteral(" av. J.-C.");

  t.NotInFileLabel = QStringLiteral("Absent de ce fichier");
  t.NotInFileTooltip = QStringLiteral(
      "Cette personne est citée dans le fichier mais ses données n'y sont pas (hors de la "
      "réponse reçue)");

  t.MenuBack = QStringLiteral("Pré&cédent");
  t.MenuForward = QStringLiteral("&Suivant");
  t.MenuFind = QStringLiteral("&Chercher une personne...");
  t.MenuFather = QStringLiteral("Vers le p&ère");
  t.MenuMother = QStringLiteral("Vers la &mère");
  t.MenuSpouse = QStringLiteral("Vers le c&onjoint");
  t.MenuFirstChild = QStringLiteral("Vers le premier &enfant");
  t.SearchPlaceholder = QStringLiteral("Chercher un nom");

  t.DialogOpenButton = QStringLiteral("&Ouvrir");
  t.DialogSaveButton = QStringLiteral("&Enregistrer");
  t.DialogCancelButton = QStringLiteral("Annuler");
  t.DialogFileNameLabel = QStringLiteral("&Nom du fichier :");
  t.DialogFileTypeLabel = QStringLiteral("Type de fichier :");
  t.DialogLookInLabel = QStringLiteral("Dossier :");

  t.PageNames = QStringLiteral("Noms");
  t.PageEvents = QStringLiteral("Evénements");
  t.PageFamilies = QStringLiteral("Familles");
  t.PageParents = QStringLiteral("Parents");
  t.PageSpouse = QStringLiteral("Conjoint");
  t.PageChildren = QStringLiteral("Enfants");
  t.PageNotes = QStringLiteral("Notes");
  t.PageSources = QStringLiteral("Sources");
  t.PageShowRaw = QStringLiteral("Voir les lignes GEDCOM");
  t.PageHideRaw = QStringLiteral("Cacher les lignes GEDCOM");
  t.PageUnknownPerson = QStringLiteral("(inconnu)");
  // The keys match the English table tag for tag; CHR and BAPM both read "Baptême", so in French
  // the two events share one name.
  t.EventNames = {{"BIRT", "Naissance"}, {"CHR", "Baptême"}, {"BAPM", "Baptême"},
                  {"DEAT", "Décès"}, {"BURI", "Inhumation"}, {"CREM", "Crémation"},
                  {"MARR", "Mariage"}, {"DIV", "Divorce"}, {"ENGA", "Fiançailles"},
                  {"MARB", "Bans de mariage"}, {"MARC", "Contrat de mariage"},
                  {"OCCU", "Profession"}, {"RESI", "Résidence"}, {"TITL", "Titre"},
                  {"EDUC", "Etudes"}, {"RELI", "Religion"}, {"NATI", "Nationalité"},
                  {"CONF", "Confirmation"}, {"ADOP", "Adoption"}, {"EMIG", "Emigration"},
                  {"IMMI", "Immigration"}, {"NATU", "Naturalisation"}, {"CENS", "Recensement"},
                  {"PROB", "Homologation"}, {"WILL", "Testament"}, {"GRAD", "Diplôme"},
                  {"RETI", "Retraite"}, {"EVEN", "Evénement"}, {"FACT", "Fait"}};
}

}  // namespace

// A function-local static: built empty on the first call, with initialisation thread-safe since
// C++11, then shared by every caller until the program ends.
TextTable& Texts() {
  static TextTable table;
  return table;
}

// KTVIEWER_VERSION must expand to a string literal, since QStringLiteral accepts only literals.
QString ProgramVersion() {
  return QStringLiteral(KTVIEWER_VERSION);
}

// Any index other than kFrench (1) selects English, kEnglish and out-of-range values alike.
void SetLanguageTexts(int languageIndex) {
  TextTable& t = Texts();
  // The common and language entries do not overlap, so their order does not change the table; each
  // call rewrites both.
  SetCommonTexts(t);
  if (languageIndex == kFrench)
    SetFrenchTexts(t);
  else
    SetEnglishTexts(t);
  // Both languages show the running program's version: a fixed number in one
  // language would soon be wrong.
  t.VersionText = QStringLiteral("Version ") + ProgramVersion();
}

}  // namespace ktviewer
