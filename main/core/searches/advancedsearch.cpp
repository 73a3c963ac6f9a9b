/*
 * Builds the two advanced-search parameter elements from the held criteria and opens the matching
 * paged recordset. SetSearchParams compares each new element with the set's previous one, so only
 * a change of criteria resets paging. The location search adds the place filter and minimum count;
 * the individual search adds the chosen place.
 */
#include "core/searches/advancedsearch.h"

#include "core/transport/veskserver.h"

void SetSearchParams(TXMLPagedWebRecordset& set, const std::string& params) {
  // The comparison is on the whole string. Identical criteria keep page 3 at 3, but any
  // difference, even the variants flag alone, gives page 1.
  if (params != set.Params) set.CurrentPage = 1;
  set.Params = params;
}

TAdvancedSearch::TAdvancedSearch()
    : FLocationResults(page::SearchLocations), FIndividuals(page::AdvancedSearchIndividuals) {
  for (const char* field : {"location", "minyear", "maxyear", "nbindividuals"})
    FLocationResults.AddField(field);
  for (const char* field : {"individualid", "lastname", "firstname", "birthyear", "birthlocation",
                            "deathyear", "deathlocation", "accountid", "login"})
    FIndividuals.AddField(field);
}

std::string TAdvancedSearch::LocationParams() const {
  return "<params lastname=" + QuoteAttribute(FLastName) +
         " firstname=" + QuoteAttribute(FFirstName) + " minyear='" + std::to_string(FMinYear) +
         "' maxyear='" + std::to_string(FMaxYear) +
         "' location=" + QuoteAttribute(FLocationFilter) + " nbindividuals='" +
         std::to_string(FNbIndividuals) + "'" + (FVariants ? " variants='1'" : "") + "/>";
}

std::string TAdvancedSearch::IndividualParams() const {
  return "<params lastname=" + QuoteAttribute(FLastName) +
         " firstname=" + QuoteAttribute(FFirstName) + " minyear='" + std::to_string(FMinYear) +
         "' maxyear='" + std::to_string(FMaxYear) + "' location=" + QuoteAttribute(FLocation) +
         (FVariants ? " variants='1'" : "") + "/>";
}

void TAdvancedSearch::SearchLocations(TWebClient& client) {
  SetSearchParams(FLocationResults, LocationParams());
  FLocationResults.Open(client);
}

void TAdvancedSearch::SearchIndividuals(TWebClient& client) {
  SetSearchParams(FIndividuals, IndividualParams());
  FIndividuals.Open(client);
}
