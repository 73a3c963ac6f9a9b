#pragma once
// The place key of the advanced search (kt::wire::PlaceKeyOfContainsKey) in SQL.
#include <string>

namespace kt::server {

// PlaceKeyOfContainsKey as an SQL expression on `column`, which holds a
// ContainsKey, for SQLite and PostgreSQL alike (runs of up to 16 commas).
std::string PlaceKeySql(const std::string& column);

}  // namespace kt::server
