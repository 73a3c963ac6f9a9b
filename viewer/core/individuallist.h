#pragma once
// The entries of the individuals list: letter groups of surnames and the
// text of each entry.
#include <QString>
#include <cstdint>

#include "viewerdocument.h"

namespace ktviewer {

// Above this many individuals the "all" group is refused (group 1 instead).
inline constexpr int32_t kAllGroupLimit = 31000;

// The group the list opens for `requested` with `individualCount` individuals.
int EffectiveLetterGroup(int requested, int32_t individualCount);

// Whether a surname belongs to group `group` (0 is "all"): its first
// character, "~" for an empty surname, occurs in the group's text.
bool InLetterGroup(const QString& surname, int group, const QString& groupText);

// "Surname Given Names  ( o 1850 + 1920)", the names as the file writes them;
// a stub of an answer says that its person is not in the file.
QString ListEntryText(const ViewerDocument& document,
                      const kt::winnow::TCGedcomIndividual& individual);

// The text the list is ordered by: the library's folded names ("SURNAME
// Given Names" and the years), so that accents and letter case do not move
// an entry away from its neighbours.
QString ListSortKey(const kt::winnow::TCGedcomIndividual& individual);

// What the search box matches: the library's folded "SURNAME GIVEN NAMES".
QString SearchKey(const kt::winnow::TCGedcomIndividual& individual);

// The words typed in the search box, folded the way the library folds names
// (upper case, accents and ligatures to plain letters).
QStringList FoldedSearchWords(const QString& typed);

// Whether every typed word occurs in the key; no word matches everything.
bool MatchesSearch(const QString& key, const QStringList& foldedWords);

}  // namespace ktviewer
