#pragma once
// Reading the raw GEDCOM record texts that the analysis library keeps for
// every individual and marriage (Windows-1252 bytes, lines ending in CR LF).
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ktviewer {

// Date text of the first "<level> <tag>" event line: its "<level+1> DATE"
// line among the lines below it, as written; empty when the event is missing
// or has no date of its own.
std::string getEventDate(std::string_view record, int level, std::string_view tag);

// Every line of `record` that contains `tag`, each followed by CR LF.
std::string getTagLines(std::string_view record, std::string_view tag);

// The first "1 NAME" line of a record split as the file writes it: the
// surname between slashes and the given names around it, spaces trimmed and
// runs of spaces made single. `found` is false without a NAME line.
struct WrittenName {
  std::string givenNames;
  std::string surname;
  bool found = false;
};
WrittenName getWrittenName(std::string_view record);

// Cross-reference identifier of a GEDCOM line such as "1 FAMS @F12@": the text
// from the 7th character on without "@", CR, LF and surrounding spaces.
std::string getPointerFromGedcomLine(std::string_view line);

// The record with its pointers spelled out for reading: a "n NOTE @N1@" line
// becomes the note's text (its further lines as "n+1 CONT" lines), and a
// "n HUSB|WIFE|CHIL @I1@" line gets the person's name before the pointer
// ("1 HUSB Jean Dupont (@I1@)"). The look-ups get the identifier without "@"
// and give the text, or nothing when the pointer leads nowhere.
using PointerLookup = std::function<std::optional<std::string>(const std::string& id)>;
std::string SpellOutPointers(std::string_view record, const PointerLookup& noteText,
                             const PointerLookup& personName);

// The line of `record` that starts at `position`, up to its line end.
std::string_view LineAt(std::string_view record, size_t position);

// The record indented by level (two spaces per level, levels 1 to 20) for
// display; empty when no space follows the first character.
std::string FormatRawGedcomString(std::string_view record);

// "  ( o 1850 + 1920)": the years of a list entry; 0 and 9999 stand for none.
QString FormatLifeYears(int birth, int death);

// First letter of every word upper case, the other letters lower case.
QString ProperCase(const QString& text);

// Windows-1252 bytes of the library to Qt text.
QString FromWinnowText(std::string_view bytes);

}  // namespace ktviewer
