#pragma once
// The keys under which names and places are matched.
#include <string>
#include <string_view>

namespace kt::server {

// Key of a last name: the analysis library's NormalizeName of the name, so
// that a search typed "Dupont" meets the DUPONT of a summary. UTF-8 in and out.
std::string LastNameKey(std::string_view utf8);

// Key for "contains" filters: case and accents ignored (NormalizeName plus
// the letters it leaves accented), UTF-8 in and out.
std::string ContainsKey(std::string_view utf8);

// Key under which the advanced search groups places: the ContainsKey of the
// place text with every space left out and its empty parts dropped, so that
// "Edinburgh Castle, , Scotland" and "EDINBURGH CASTLE,SCOTLAND" are one
// place. PlaceKeyOfContainsKey does the second step on a ContainsKey (the
// `key` stored with each place); PlaceKeySql is the same step in SQL on a
// column, for SQLite and PostgreSQL alike (runs of up to 16 commas).
std::string PlaceKey(std::string_view utf8);
std::string PlaceKeyOfContainsKey(std::string_view containsKey);
std::string PlaceKeySql(const std::string& column);

}  // namespace kt::server
