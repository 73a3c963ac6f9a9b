#pragma once
// The world search: genealogists whose shared data hold a last name (each with
// the packed position of their home) and, for the genealogist chosen, the
// individuals of that name, page by page. No windows here.
#include <cstdint>
#include <string>
#include <vector>

#include "core/transport/xmlrecordset.h"

class TWebClient;

class TWorldSearch {
 public:
  TWorldSearch();

  std::string FLastName;
  int32_t FMinYear = 0;      // 0 when the user gave none
  int32_t FMaxYear = 10000;  // 10000 when the user gave none
  bool FVariants = false;    // every spelling sharing a sound code (variants='1')
  TXMLPagedWebRecordset FGenealogists;
  const TXMLRecord* FGenealogistRecord = nullptr;  // a row of FGenealogists, not owned
  TXMLPagedWebRecordset FIndividuals;

  // The genealogists of FLastName; a negative year is sent as no year
  // (0 and 10000). Raises what the exchange raises.
  void SearchGenealogists(TWebClient& client);
  // The individuals of FLastName in FGenealogistRecord's data, years as held.
  // A search for other criteria or another genealogist than the last one
  // starts at page 1; paging the same one keeps FIndividuals.CurrentPage.
  // EConvertError for an accountid that is not a number (nothing is sent).
  void SearchIndividuals(TWebClient& client);
  // The same for the genealogist of account `accountId` without a row of
  // FGenealogists (vesk-cli names the account): page `page` of the list.
  void SearchAccountIndividuals(TWebClient& client, int32_t accountId, uint32_t page);

  // The last name the individuals are searched under: with variants, the
  // spelling of the genealogist's row (the one that matched); else FLastName.
  std::string IndividualLastName() const;
  // The parameter elements the two searches post inside <getrows>.
  std::string GenealogistParams() const;
  std::string IndividualParams() const;  // needs FGenealogistRecord
  std::string IndividualParams(int32_t accountId) const;
};

// The detail lines of an individual row (world and advanced search), each
// ended by a line feed: the name, birth year and place, and the death year
// and place only when one of them is known.
std::string IndividualDetails(const TXMLRecord& individual);

// A year as the lists show it: "?" (message `unknownId`) for the server's
// stand-in `none` ("0" for a lowest year, "9999" for a highest one).
std::string ShownYear(const std::string& year, const char* none, uint16_t unknownId);

// The lines the request page shows about the individual it asks for: the
// full name, an empty line, birth year and place, an empty line, the death
// year and place and an empty line only when one of them is known, and the
// genealogist's login.
std::vector<std::string> RequestDetailLines(const TXMLRecord& individual,
                                            const TXMLRecord& genealogist);
