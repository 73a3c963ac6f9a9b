/*
 * Builds what the individuals list shows and searches. It picks the letter group the list opens
 * with and tests whether a surname falls in a group. It makes each entry's display text, its sort
 * key and its search key, and folds the typed words so they compare with the library's folded
 * names.
 */
#include "individuallist.h"

#include <kintrail/winnow/mfunctions.h>

#include "gedcomrecord.h"
#include "rawrecord.h"
#include "texttable.h"

namespace ktviewer {

// Only "all" (0) is changed: with 40000 individuals it becomes group 1, and with exactly 31000 it
// stays 0.
int EffectiveLetterGroup(int requested, int32_t individualCount) {
  return requested == 0 && individualCount > kAllGroupLimit ? 1 : requested;
}

bool InLetterGroup(const QString& surname, int group, const QString& groupText) {
  if (group == 0) return true;
  // The test is case sensitive, so the group text must list every letter form it accepts.
  const QChar first = surname.isEmpty() ? QChar(u'~') : surname.front();
  return groupText.contains(first, Qt::CaseSensitive);
}

QString ListEntryText(const ViewerDocument& document,
                      const kt::winnow::TCGedcomIndividual& individual) {
  const DisplayName name = document.NameOf(individual);
  // A stub shows the not-in-file label where other entries show life years.
  if (IsAnswerStub(individual.gedcomString))
    return name.surname + u' ' + name.givenNames + QStringLiteral("  (") + Texts().NotInFileLabel +
           u')';
  return name.surname + u' ' + name.givenNames +
         FormatLifeYears(individual.birthDate, individual.deathDate);
}

QString ListSortKey(const kt::winnow::TCGedcomIndividual& individual) {
  return FromWinnowText(individual.Name) + u' ' + ProperCase(FromWinnowText(individual.firstNames)) +
         FormatLifeYears(individual.birthDate, individual.deathDate);
}

QString SearchKey(const kt::winnow::TCGedcomIndividual& individual) {
  return FromWinnowText(individual.Name) + u' ' + FromWinnowText(individual.firstNames);
}

QStringList FoldedSearchWords(const QString& typed) {
  const QByteArray utf8 = typed.toUtf8();
  const std::string folded = kt::winnow::MFunctions::NormalizeNameUtf8(
      std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
  // Splitting after folding drops runs of spaces, so a blank box gives no words, and MatchesSearch
  // then accepts every key.
  return QString::fromUtf8(folded.data(), static_cast<qsizetype>(folded.size()))
      .split(u' ', Qt::SkipEmptyParts);
}

bool MatchesSearch(const QString& key, const QStringList& foldedWords) {
  for (const QString& word : foldedWords)
    if (!key.contains(word)) return false;
  return true;
}

}  // namespace ktviewer
