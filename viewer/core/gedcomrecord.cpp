/*
 * Reads GEDCOM record text into a tree of GedcomLine values. SplitLine breaks one physical line
 * into level, cross-reference, tag and value. ReadRecord keeps a stack of open lines so that each
 * new line hangs under the nearest line of lower level, and it folds CONT and CONC lines into
 * their parent's value. Child, ChildValue and Pointer query that tree, and getEventPlace and
 * IsAnswerStub build on it.
 */
#include "gedcomrecord.h"

#include <cctype>

namespace ktviewer {

const GedcomLine* GedcomLine::Child(std::string_view childTag) const {
  for (const GedcomLine& child : children)
    if (child.tag == childTag) return &child;
  return nullptr;
}

std::string GedcomLine::ChildValue(std::string_view childTag) const {
  const GedcomLine* child = Child(childTag);
  return child ? child->value : std::string();
}

std::string GedcomLine::Pointer() const {
  // Only a value wrapped in @ with at least one character inside counts; the id is upper-cased
  // like xref, so "@f1@" and "@F1@" give the same id.
  if (value.size() < 3 || value.front() != '@' || value.back() != '@') return {};
  std::string id = value.substr(1, value.size() - 2);
  for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return id;
}

namespace {

// "2 DATE 1 JAN 1900" split; false when the line does not start with a level.
bool SplitLine(std::string_view text, GedcomLine* line) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const size_t digits = i;
  int level = 0;
  // At most three digits are read, so "1234 NAME" stops at the fourth digit, fails the space check
  // below, and the line is skipped.
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - digits < 3)
    level = level * 10 + (text[i++] - '0');
  if (i == digits || i >= text.size() || text[i] != ' ') return false;
  while (i < text.size() && text[i] == ' ') ++i;
  // An @ with no closing @ is left in place, so it is read as the start of the tag.
  if (i < text.size() && text[i] == '@') {
    const size_t close = text.find('@', i + 1);
    if (close != std::string_view::npos) {
      line->xref = std::string(text.substr(i + 1, close - i - 1));
      for (char& c : line->xref) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      i = close + 1;
      while (i < text.size() && text[i] == ' ') ++i;
    }
  }
  const size_t tagEnd = std::min(text.find(' ', i), text.size());
  line->level = level;
  line->tag = std::string(text.substr(i, tagEnd - i));
  for (char& c : line->tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The value keeps its inner and trailing spaces (a CONC may join inside a word).
  line->value = tagEnd < text.size() ? std::string(text.substr(tagEnd + 1)) : std::string();
  return !line->tag.empty();
}

}  // namespace

GedcomLine ReadRecord(std::string_view record) {
  GedcomLine root;
  bool haveRoot = false;
  // Before each line is placed, entries at its level or deeper are popped, so the back of the
  // stack is always the nearest line that can be its parent.
  std::vector<GedcomLine*> open;  // the chain from the root to the last line
  size_t position = 0;
  while (position < record.size()) {
    size_t end = record.find_first_of("\r\n", position);
    if (end == std::string_view::npos) end = record.size();
    const std::string_view text = record.substr(position, end - position);
    position = end;
    while (position < record.size() && (record[position] == '\r' || record[position] == '\n'))
      ++position;
    GedcomLine line;
    if (!SplitLine(text, &line)) continue;
    if (!haveRoot) {
      haveRoot = true;
      open.push_back(&root);
      // When the first line is "1 NAME A /B/", the root gets level 0 with no tag, and NAME becomes
      // its child at level 1.
      if (line.level == 0) {
        root = std::move(line);
        continue;
      }
      // The library keeps an individual's lines from level 1 on: the record
      // line itself is left out.
      root.level = line.level - 1;
    }
    while (open.size() > 1 && open.back()->level >= line.level) open.pop_back();
    GedcomLine* parent = open.back();
    // A CONT or CONC joins only a line above it: "1 NOTE a" followed by "2 CONT b" gives the note
    // the value "a\nb". A continuation at the root's own level falls through and is kept as a
    // child.
    if (line.tag == "CONT" || line.tag == "CONC") {
      if (line.level > parent->level) {
        parent->value += (line.tag == "CONT" ? "\n" : "") + line.value;
        continue;
      }
    }
    // A line that is not deeper than its parent can only reach this point at the root, for example
    // a second level-0 line; it is stored as a child of the root.
    if (line.level <= parent->level) line.level = parent->level + 1;  // a second level 0
    parent->children.push_back(std::move(line));
    open.push_back(&parent->children.back());
  }
  return root;
}

// The order of `tags` wins over the order of lines: with {BIRT, BAPM}, a BIRT place is returned
// even when BAPM comes first in the record. An empty PLAC value is passed over.
std::string getEventPlace(const GedcomLine& record, std::initializer_list<std::string_view> tags) {
  for (std::string_view tag : tags)
    for (const GedcomLine& event : record.children)
      if (event.tag == tag)
        if (const GedcomLine* place = event.Child("PLAC"); place && !place->value.empty())
          return place->value;
  return {};
}

bool IsAnswerStub(std::string_view record) {
  const GedcomLine individual = ReadRecord(record);
  // An empty tag is accepted because records kept from level 1 on give a root with no tag.
  if (!individual.tag.empty() && individual.tag != "INDI") return false;
  bool named = false;
  for (const GedcomLine& line : individual.children) {
    if (line.tag == "NAME") {
      // The name is rejected when it has any character other than dot, slash and space, or when it
      // has no dot at all, so "//" alone is not a stub.
      if (line.value.find_first_not_of("./ ") != std::string::npos ||
          line.value.find('.') == std::string::npos)
        return false;
      named = true;
    } else if (line.tag != "FAMS" && line.tag != "FAMC") {
      return false;
    }
  }
  // A record with no NAME line is not a stub.
  return named;
}

}  // namespace ktviewer
