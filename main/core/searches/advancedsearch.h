#pragma once
// The advanced search: the places where individuals of a last name are found
// (filtered by part of a first name, years, part of a place name and a
// minimum count), then the individuals of that name at one place across all
// shared data, each with the genealogist who shares it. No windows here.
#include <cstdint>
#include <string>

#include "core/transport/xmlrecordset.h"

class TWebClient;

class TAdvancedSearch {
 public:
  TAdvancedSearch();

  std::string FLastName;
  std::string FFirstName;       // part of a first name; may be empty
  int32_t FMinYear = 0;         // 0 when none is given
  int32_t FMaxYear = 10000;     // 10000 when none is given
  int32_t FNbIndividuals = 0;   // minimum count per place; 0 when none is given
  std::string FLocationFilter;  // part of a place name; may be empty
  std::string FLocation;        // the place chosen, as the server wrote it
  bool FVariants = false;       // every spelling sharing a sound code (variants='1')
  TXMLPagedWebRecordset FLocationResults;
  TXMLPagedWebRecordset FIndividuals;

  // Both post their criteria as held and raise what the exchange raises. A
  // search whose criteria differ from the last one of its set starts at page
  // 1; asking again with the same criteria keeps CurrentPage (paging).
  void SearchLocations(TWebClient& client);
  void SearchIndividuals(TWebClient& client);

  // The parameter elements the two searches post inside <getrows>.
  std::string LocationParams() const;
  std::string IndividualParams() const;
};

// Sets `set`'s Params; a change of criteria sends it back to page 1.
void SetSearchParams(TXMLPagedWebRecordset& set, const std::string& params);
