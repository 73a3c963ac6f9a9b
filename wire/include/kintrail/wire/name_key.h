#pragma once
// The keys under which names and places are matched, made by the analysis
// library's folding so that a search and the summaries it searches agree.
#include <string>
#include <string_view>
#include <vector>

namespace kt::wire {

// Key of a last name: the analysis library's NormalizeName of the name, so
// that a search typed "Dupont" meets the DUPONT of a summary. UTF-8 in and out.
std::string LastNameKey(std::string_view utf8);

// Key for "contains" filters: case and every accent ignored (the library's
// NormalizeNameFully), UTF-8 in and out.
std::string ContainsKey(std::string_view utf8);

// The sound codes of a last name or key (the analysis library's
// DaitchMokotoffCodes), each six-digit code as its number: spellings that
// share one are variants of each other. None for a text without letters.
std::vector<int> SurnameCodes(std::string_view utf8);

// Key under which the advanced search groups places: the ContainsKey of the
// place text with every space left out and its empty parts dropped, so that
// "Edinburgh Castle, , Scotland" and "EDINBURGH CASTLE,SCOTLAND" are one
// place. PlaceKeyOfContainsKey does the second step on a ContainsKey (the
// key stored with each place).
std::string PlaceKey(std::string_view utf8);
std::string PlaceKeyOfContainsKey(std::string_view containsKey);

}  // namespace kt::wire
