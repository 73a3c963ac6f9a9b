#pragma once
// The summary document a client uploads: last names, places, individuals.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "request_document.h"

namespace kt::server {

struct SummaryIndividual {
  std::string xref;          // identifier of the individual inside its GEDCOM file
  std::string lastName;      // as written in the summary (UTF-8)
  std::string lastNameKey;   // LastNameKey(lastName)
  std::string firstNames;
  std::string firstNamesKey; // ContainsKey(firstNames)
  std::optional<int> birthYear, deathYear;  // a death year of 0: died, year unknown
  std::string birthPlace, deathPlace;  // empty when unknown
};

struct Summary {
  int64_t gedcomId = 0;  // the `id` the client gave: 0 for a new file
  std::vector<SummaryIndividual> individuals;
};

// What one account may store in one summary.
struct SummaryLimits {
  size_t maxIndividuals = SIZE_MAX;
  size_t maxFieldBytes = SIZE_MAX;  // each name, place and identifier
};

enum class SummaryOverLimit { No, Individuals, FieldBytes };

// Reads and checks the whole document; nullopt with `error` set when an
// element lacks an attribute, an identifier does not resolve or a number is
// not a number, or (with `overLimit` telling which) when it passes one of
// `limits`. Nothing of a rejected summary is kept.
std::optional<Summary> ReadSummary(const RequestDocument& document, std::string& error,
                                   const SummaryLimits& limits = {}, SummaryOverLimit* overLimit = nullptr);

// The order in which the storages write, and number, a summary's
// individuals: that of the name index's key (last name key, birth year,
// death year, last name, given names key; no year before any year, strings
// byte by byte), ties in summary order. Positions in `individuals`.
std::vector<size_t> NameIndexOrder(const std::vector<SummaryIndividual>& individuals);

}  // namespace kt::server
