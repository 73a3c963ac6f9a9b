/*
 * Builds the small tree around one primary individual directly from the raw record text the
 * document holds. SetInfos fills the ancestor slots by Sosa number through each first FAMC family,
 * collects the unions from FAMS lines and their children from CHIL lines, then places the current
 * union's children into six places. PreviousUnion, NextUnion and OtherChildren change only
 * currentUnion_ and firstChildShown_ and rerun ShowChildren, so they work on whatever the last
 * SetInfos loaded. Each move method ends in SetInfos, which rebuilds the whole tree.
 */
#include "familytree.h"

#include "gedcomdate.h"
#include "gedcomrecord.h"
#include "rawrecord.h"
#include "texttable.h"

namespace ktviewer {

namespace {

// Each line of `record` that starts with `tag`, by plain substring search, in
// order; `visit` gets the line (up to its CR LF or the end of the record).
template <typename Visit>
void ForEachTagLine(std::string_view record, std::string_view tag, Visit visit) {
  // The search is a plain substring search, so each hit is taken at whatever offset the tag text
  // occurs.
  size_t found = record.find(tag);
  while (found != std::string_view::npos) {
    const std::string_view line = LineAt(record, found);
    // A visitor that returns false stops the walk, which is how the union and child limits end it
    // early.
    if (!visit(line)) return;
    const size_t next = found + line.size();
    // Searching resumes after the visited line, so a line is never visited twice.
    if (next >= record.size()) return;
    found = record.find(tag, next);
  }
}

}  // namespace

FamilyTree::FamilyTree(const ViewerDocument& document) : document_(document) {
  Reset();
}

void FamilyTree::Reset() {
  // -1 marks an empty ancestor slot.
  ascendants_.fill(-1);
  unions_.fill(UnionRecord{});
  children_.fill(ChildRecord{});
  numberOfUnions_ = 0;
  numberOfChildren_ = 0;
  currentUnion_ = -1;
  childrenOfUnion_ = 0;
  firstChildShown_ = 0;
  shownChildren_.fill(-1);
  childPlacesFilled_ = 0;
}

TreeResult FamilyTree::SetInfos(int32_t indiv) {
  // An empty document reports NoFileLoaded before the range check, so the window can ask for a
  // file.
  if (document_.IndividualCount() == 0) return TreeResult::NoFileLoaded;
  if (indiv < 0 || indiv >= document_.IndividualCount()) return TreeResult::Ignored;
  // Clearing first keeps no ancestor of the previous primary in a slot the new one cannot fill.
  ascendants_.fill(-1);
  getASCEtree(1, indiv);
  LoadUnions(indiv);
  firstChildShown_ = 0;
  ShowChildren();
  return TreeResult::Done;
}

// The parents of slot n go to 2n and 2n+1, for example primary 1, father 2, mother 3, paternal
// grandparents 4 and 5. Recursion stops past slot 8, and a missing parent (-1) leaves its whole
// branch at -1.
void FamilyTree::getASCEtree(int sosa, int32_t indi) {
  if (indi < 0 || sosa > kAncestorSlots) return;
  ascendants_[sosa - 1] = indi;
  const int32_t family = getParentFamily(indi);
  if (family < 0) return;
  const MarriagePtr marriage = document_.Marriage(family);
  if (!marriage) return;
  getASCEtree(2 * sosa, document_.FindIndiv(marriage->husbandID));
  getASCEtree(2 * sosa + 1, document_.FindIndiv(marriage->WifeID));
}

int32_t FamilyTree::getParentFamily(int32_t indiv) const {
  const IndividualPtr individual = document_.Individual(indiv);
  if (!individual) return -1;
  const std::string_view record = individual->gedcomString;
  // Only the first FAMC line is used, so a person in several parent families shows the first.
  const size_t found = record.find("1 FAMC");
  if (found == std::string_view::npos) return -1;
  const int32_t family = document_.FindFam(getPointerFromGedcomLine(LineAt(record, found)));
  return family >= 0 ? family : -1;
}

void FamilyTree::LoadUnions(int32_t indiv) {
  unions_.fill(UnionRecord{});
  children_.fill(ChildRecord{});
  numberOfUnions_ = 0;
  numberOfChildren_ = 0;
  const IndividualPtr primary = document_.Individual(indiv);
  if (!primary) {
    currentUnion_ = -1;
    return;
  }
  // A FAMS line naming no family is dropped: there is nothing to show for it,
  // and fetching marriage -1 would read outside the library's list.
  ForEachTagLine(primary->gedcomString, "1 FAMS", [&](std::string_view line) {
    // At most 51 unions are kept, and later FAMS lines are ignored.
    if (numberOfUnions_ >= kMaxUnions) return false;
    const int32_t marriage = document_.FindFam(getPointerFromGedcomLine(line));
    if (marriage >= 0) unions_[numberOfUnions_++].marriageIndex = marriage;
    return true;
  });
  currentUnion_ = numberOfUnions_ == 0 ? -1 : 0;

  // Any nonzero Sex counts as a woman, whose spouse is read from HUSB; otherwise from WIFE.
  const bool woman = primary->Sex != 0;
  const std::string_view spouseTag = woman ? "HUSB" : "WIFE";
  for (int u = 0; u < numberOfUnions_; ++u) {
    const MarriagePtr marriage = document_.Marriage(unions_[u].marriageIndex);
    if (!marriage) continue;
    const std::string_view record = marriage->gedcomString;
    unions_[u].spouseIndex =
        document_.FindIndiv(getPointerFromGedcomLine(getTagLines(record, spouseTag)));
    ForEachTagLine(record, "1 CHIL", [&](std::string_view line) {
      // The 201 places are shared by the children of all unions, and further CHIL lines are
      // dropped.
      if (numberOfChildren_ >= kMaxChildren) return false;
      ChildRecord& child = children_[numberOfChildren_++];
      // A pointer matching nobody gives -1 but still takes a place, so it shows as an empty box.
      child.childIndex = document_.FindIndiv(getPointerFromGedcomLine(line));
      child.unionIndex = u;
      child.fatherIndex = woman ? unions_[u].spouseIndex : indiv;
      child.motherIndex = woman ? indiv : unions_[u].spouseIndex;
      return true;
    });
  }
}

TreeResult FamilyTree::ShowChildren() {
  if (document_.IndividualCount() == 0) return TreeResult::NoFileLoaded;
  shownChildren_.fill(-1);
  childrenOfUnion_ = 0;
  // The alias makes the count of filled places readable after the loop through
  // childPlacesFilled().
  int& nextBox = childPlacesFilled_;
  nextBox = 0;
  for (int c = 0; c < numberOfChildren_; ++c) {
    if (children_[c].unionIndex != currentUnion_) continue;
    ++childrenOfUnion_;
    // childrenOfUnion_ counts every child of the union. With firstChildShown_ at 6, children 1 to
    // 6 are skipped and children 7 to 12 fill the six places.
    if (childrenOfUnion_ > firstChildShown_ && nextBox < kChildPlaces)
      shownChildren_[nextBox++] = children_[c].childIndex;
  }
  return TreeResult::Done;
}

int32_t FamilyTree::spouseShown() const {
  return currentUnion_ >= 0 ? unions_[currentUnion_].spouseIndex : -1;
}

QString FamilyTree::ShowIndividual(int32_t indiv) const {
  const IndividualPtr ind = indiv >= 0 ? document_.Individual(indiv) : nullptr;
  if (!ind) return {};
  const std::string_view record = ind->gedcomString;
  const QString lineEnd = QStringLiteral("\r\n");
  // A stub yields only the "not in this file" line, not the four lines.
  if (IsAnswerStub(record)) return Texts().NotInFileLabel + lineEnd;
  const GedcomLine lines = ReadRecord(record);
  const DisplayName name = document_.NameOf(*ind);
  // The date comes from the level-1 event tag's date. The place comes from the first of the listed
  // tags that has one.
  auto event = [&](std::string_view tag, std::initializer_list<std::string_view> placeTags) {
    return DateForReader(document_.RawText(getEventDate(record, 1, tag)), Texts()) +
           QStringLiteral(" - ") + document_.RawText(getEventPlace(lines, placeTags)).simplified() +
           lineEnd;
  };
  // The library takes a baptism's place for a birth without one, a burial's
  // for a death; the box does as well.
  return u' ' + name.surname + lineEnd + name.givenNames + lineEnd +
         event("BIRT", {"BIRT", "BAPM", "CHR"}) + event("DEAT", {"DEAT", "BURI"});
}

bool FamilyTree::IsOutsideFile(int32_t indiv) const {
  const IndividualPtr ind = indiv >= 0 ? document_.Individual(indiv) : nullptr;
  return ind && IsAnswerStub(ind->gedcomString);
}

QString FamilyTree::UnionCounterText() const {
  // The counter is 1-based, for example union index 1 of 3 reads "Union 2/3". With no union it
  // reads "Union 0/0".
  return QStringLiteral("Union ") + QString::number(currentUnion_ + 1) + u'/' +
         QString::number(numberOfUnions_);
}

TreeResult FamilyTree::MoveToAncestor(int k) {
  // Box 0 is the primary itself and slot 7 is never shown, so only 1 to 6 move.
  if (k < 1 || k >= kShownAncestors) return TreeResult::Ignored;
  if (ascendants_[k] < 0) return TreeResult::Ignored;
  return SetInfos(ascendants_[k]);
}

TreeResult FamilyTree::MoveToSpouse() {
  // With no union there is nobody to move; a loaded file makes the old
  // "load a file first" message meaningless, so nothing happens.
  if (document_.IndividualCount() == 0) return TreeResult::NoFileLoaded;
  const int32_t spouse = spouseShown();
  if (spouse < 0) return TreeResult::Ignored;
  return SetInfos(spouse);
}

TreeResult FamilyTree::MoveToChild(int box) {
  if (box < 0 || box >= kChildPlaces || shownChildren_[box] < 0) return TreeResult::Ignored;
  return SetInfos(shownChildren_[box]);
}

TreeResult FamilyTree::MoveToFirstIndividual() {
  if (document_.individualNumber() <= 0) return TreeResult::Ignored;
  return SetInfos(0);
}

TreeResult FamilyTree::StepUnion(int delta) {
  // The union index stops at the first and last unions and does not wrap; each step restarts the
  // children at the first page.
  if (delta < 0 && currentUnion_ >= 1) --currentUnion_;
  if (delta > 0 && currentUnion_ < numberOfUnions_ - 1) ++currentUnion_;
  firstChildShown_ = 0;
  return ShowChildren();
}

TreeResult FamilyTree::PreviousUnion() {
  return StepUnion(-1);
}
TreeResult FamilyTree::NextUnion() {
  return StepUnion(+1);
}

TreeResult FamilyTree::OtherChildren() {
  // Pages forward by six and wraps to the first page. With 14 children the first shown goes 0, 6,
  // 12, then back to 0.
  firstChildShown_ = firstChildShown_ + 6 < childrenOfUnion_ ? firstChildShown_ + 6 : 0;
  return ShowChildren();
}

}  // namespace ktviewer
