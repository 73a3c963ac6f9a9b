#pragma once
// A raw GEDCOM record (as the analysis library keeps it) read into its lines
// and their sub-lines, for the parts of the viewer that show what a record
// says rather than its text: the place of an event as written, the person
// page.
#include <string>
#include <string_view>
#include <vector>

namespace ktviewer {

struct GedcomLine {
  int level = 0;
  std::string xref;   // "@I1@" of "0 @i1@ INDI", without the "@"s, upper case
  std::string tag;    // upper case as written ("BIRT", "_MILT")
  std::string value;  // with its CONT lines joined by "\n" and CONC lines appended
  std::vector<GedcomLine> children;

  // The first sub-line with `tag`, or null.
  const GedcomLine* Child(std::string_view childTag) const;
  // The value of the first sub-line with `tag`, or "".
  std::string ChildValue(std::string_view childTag) const;
  // The pointer of the value ("@F1@" gives "F1"), or "" when the value is
  // not a pointer.
  std::string Pointer() const;
};

// The record's first line with everything below it; a record kept without
// its level-0 line (as the library keeps individuals and families) gets an
// empty first line with no tag. Lines that do not start with a level are
// skipped; a line whose level jumps (1 then 3) is taken as the child of the
// line before it.
GedcomLine ReadRecord(std::string_view record);

// The place of the first event among `tags` that has a PLAC line, as the
// file writes it; "" when none has one.
std::string getEventPlace(const GedcomLine& record, std::initializer_list<std::string_view> tags);

// Whether an individual record is one of the stubs an extract adds so that
// its links resolve: a name made only of dots and slashes (".../.../") and
// nothing but family links besides. Its person is outside the answer.
bool IsAnswerStub(std::string_view record);

}  // namespace ktviewer
