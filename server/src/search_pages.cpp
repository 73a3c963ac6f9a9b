// The world search and the advanced search, paged.
#include <algorithm>
#include <cstring>
#include <limits>

#include "kintrail/wire/name_key.h"
#include "packed_coordinate.h"
#include "pages.h"
#include "reply_writer.h"

namespace kt::server {
namespace {

// A <getrows page='N'><params .../></getrows> document.
struct GetRows {
  RequestDocument document;
  pugi::xml_node params;
  int64_t page = 1;
};

// Parses the request body as a getrows document and returns it with its params node and page
// number. On any failure it fills `error` and returns nothing, and the caller hands `error` back
// as the reply. The page attribute defaults to 1 when absent, and any value below 1 becomes 1, so
// both page='0' and page='-3' ask for page 1.
std::optional<GetRows> ReadGetRows(PageContext& context, PageResponse& error) {
  auto document = ParseXmlBody(context, error);
  if (!document) return std::nullopt;
  const pugi::xml_node root = document->Root();
  const pugi::xml_node params = root.child(doc::kParams);
  // The lastname attribute must be present but may be empty. An empty key reaches the search
  // handlers, which then skip storage and reply with no rows.
  if (std::strcmp(root.name(), doc::kGetRows) != 0 || !params || !RequestDocument::Has(params, field::kLastName)) {
    error = XmlError(errors::kMalformedRequest, "Expected <getrows page=''><params lastname=''/></getrows>");
    return std::nullopt;
  }
  const int64_t page = RequestDocument::Integer(root, doc::kPage).value_or(1);
  return GetRows{std::move(*document), params, page < 1 ? 1 : page};
}

// Reads the year bounds from params. An absent minyear becomes 0 and an absent maxyear becomes
// 10000. Each bound is clamped to -100000..100000 before the narrowing cast, so
// maxyear='5000000000' becomes 100000 instead of wrapping in the int.
YearRange Years(const pugi::xml_node params) {
  YearRange years;
  auto clamp = [](int64_t v) { return static_cast<int>(v < -100000 ? -100000 : v > 100000 ? 100000 : v); };
  years.min = clamp(RequestDocument::Integer(params, field::kMinYear).value_or(0));
  years.max = clamp(RequestDocument::Integer(params, field::kMaxYear).value_or(10000));
  return years;
}

// With variants='1', every stored surname key sharing a sound code with the
// searched key, that key first; else none (an exact search).
std::vector<std::string> VariantKeys(PageContext& context, const pugi::xml_node params, const std::string& key) {
  // Only the exact text "1" turns variants on, so variants='true' still gives an exact search. An
  // empty key gets no variants either.
  if (key.empty() || std::strcmp(params.attribute(field::kVariants).value(), "1") != 0) return {};
  std::vector<std::string> keys{key};
  for (std::string& other : context.storage.SurnameKeysWithCodes(wire::SurnameCodes(key))) {
    // Storage may return the searched key among its matches; skipping it here keeps that key
    // listed once, in first place.
    if (other != key) keys.push_back(std::move(other));
  }
  return keys;
}

// An unknown birth or death year is written as an empty attribute, while the min and max years in
// the other replies fall back to 0 and 9999.
std::string YearText(const std::optional<int>& year) { return year ? std::to_string(*year) : std::string(); }

// Runs `search` for the page asked; a page past the end gives the last one,
// whose number the reply carries (the client takes the server's number).
template <typename Row, typename Search>
PageOf<Row> RunPaged(PageContext& context, int64_t& page, int64_t& pageCount, Search search) {
  // `size` is the divisor in the clamp and the page count below, so it must be positive.
  const int64_t size = context.options.pageSize;
  // A page number whose offset would not fit is past any end there can be.
  page = std::min(page, std::numeric_limits<int64_t>::max() / size);
  // The first query asks for the requested page as given.
  PageOf<Row> result = search((page - 1) * size, size);
  // Rounds up: a total of 101 rows with a size of 50 gives 3 pages.
  pageCount = (result.total + size - 1) / size;
  // Asking for page 7 with 101 rows of 50 returns no rows. The page is set to 3 and the search
  // runs a second time at offset 100, which yields the last row. In that case storage is queried
  // twice.
  if (result.rows.empty() && pageCount > 0 && page > pageCount) {
    page = pageCount;
    result = search((page - 1) * size, size);
  }
  // With no matches the reply carries page 0 and a page count of 0 rather than the page that was
  // asked for.
  if (pageCount == 0) page = 0;
  return result;
}

// Opens the rows element carrying the page and page count that RunPaged settled on. Each caller
// writes its rows and then closes the element itself.
void OpenRows(ReplyWriter& writer, int64_t page, int64_t pageCount) {
  const std::string p = std::to_string(page), c = std::to_string(pageCount);
  writer.Open(doc::kRows, {{doc::kPage, p}, {doc::kPageCount, c}});
}

}  // namespace

// Searches genealogists by last-name key, with optional sound variants, a year range and the
// current privacy. An empty key skips storage and returns an empty page. Each row gives the
// genealogist's position, login, town, surname, year span and how many people carry that surname.
PageResponse SearchGenealogistsPage(PageContext& context) {
  PageResponse error;
  auto request = ReadGetRows(context, error);
  if (!request) return error;
  GenealogistQuery query;
  query.lastNameKey = wire::LastNameKey(request->document.Value(request->params.attribute(field::kLastName)));
  query.variantKeys = VariantKeys(context, request->params, query.lastNameKey);
  query.years = Years(request->params);
  query.privacy = CurrentPrivacy(context.now);
  int64_t page = request->page, pageCount = 0;
  auto result = RunPaged<GenealogistRow>(context, page, pageCount, [&](int64_t offset, int64_t limit) {
    return query.lastNameKey.empty() ? PageOf<GenealogistRow>{}
                                     : context.storage.SearchGenealogists(query, offset, limit);
  });
  ReplyWriter writer(doc::kGenealogists);
  OpenRows(writer, page, pageCount);
  for (const GenealogistRow& r : result.rows) {
    // A missing coordinate is written as "0". Missing year bounds are written as 0 and 9999, so
    // the span then reads as open.
    const std::string latitude = r.latitude ? PackedCoordinate(*r.latitude) : "0";
    const std::string longitude = r.longitude ? PackedCoordinate(*r.longitude) : "0";
    const std::string accountId = std::to_string(r.accountId);
    const std::string minYear = r.minYear ? std::to_string(*r.minYear) : "0";
    const std::string maxYear = r.maxYear ? std::to_string(*r.maxYear) : "9999";
    const std::string count = std::to_string(r.count);
    writer.Empty(doc::kRow, {{field::kLatitude, latitude},
                         {field::kLongitude, longitude},
                         {field::kAccountId, accountId},
                         {field::kLogin, r.login},
                         {field::kTown, r.town},
                         {field::kLastName, r.lastName},
                         {field::kMinYear, minYear},
                         {field::kMaxYear, maxYear},
                         {field::kLastNameCount, count}});
  }
  writer.Close(doc::kRows);
  return XmlResponse(writer.Finish());
}

// Searches the individuals of the one genealogist named by the accountid param, using the same
// last-name, variant, year and privacy filters as the genealogist search. When Integer gives no
// account id, the request is refused before any query runs.
PageResponse WorldSearchIndividualsPage(PageContext& context) {
  PageResponse error;
  auto request = ReadGetRows(context, error);
  if (!request) return error;
  const auto accountId = RequestDocument::Integer(request->params, field::kAccountId);
  if (!accountId) return XmlError(errors::kMalformedRequest, "The search names no genealogist");
  IndividualQuery query;
  query.lastNameKey = wire::LastNameKey(request->document.Value(request->params.attribute(field::kLastName)));
  query.variantKeys = VariantKeys(context, request->params, query.lastNameKey);
  query.accountId = *accountId;
  query.years = Years(request->params);
  query.privacy = CurrentPrivacy(context.now);
  int64_t page = request->page, pageCount = 0;
  auto result = RunPaged<IndividualRow>(context, page, pageCount, [&](int64_t offset, int64_t limit) {
    return query.lastNameKey.empty() ? PageOf<IndividualRow>{}
                                     : context.storage.SearchIndividuals(query, offset, limit);
  });
  ReplyWriter writer(doc::kIndividuals);
  OpenRows(writer, page, pageCount);
  for (const IndividualRow& r : result.rows) {
    const std::string birth = YearText(r.birthYear), death = YearText(r.deathYear);
    const std::string id = std::to_string(r.individualId);
    writer.Empty(doc::kRow, {{field::kLastName, r.lastName},
                         {field::kFirstName, r.firstNames},
                         {field::kBirthYear, birth},
                         {field::kBirthLocation, r.birthPlace},
                         {field::kDeathYear, death},
                         {field::kDeathLocation, r.deathPlace},
                         {field::kIndividualId, id}});
  }
  writer.Close(doc::kRows);
  return XmlResponse(writer.Finish());
}

// Lists places where the searched surname occurs. On top of the common filters it adds first-name
// and place substring keys and a minimum number of individuals, which defaults to 0. Each row
// gives the place, its year span and its count.
PageResponse SearchLocationsPage(PageContext& context) {
  PageResponse error;
  auto request = ReadGetRows(context, error);
  if (!request) return error;
  const pugi::xml_node params = request->params;
  LocationQuery query;
  query.lastNameKey = wire::LastNameKey(request->document.Value(params.attribute(field::kLastName)));
  query.variantKeys = VariantKeys(context, params, query.lastNameKey);
  query.firstNamesContain = wire::ContainsKey(request->document.Value(params.attribute(field::kFirstName)));
  query.placeContains = wire::ContainsKey(request->document.Value(params.attribute(field::kLocation)));
  query.minIndividuals = RequestDocument::Integer(params, field::kNbIndividuals).value_or(0);
  query.years = Years(params);
  query.privacy = CurrentPrivacy(context.now);
  int64_t page = request->page, pageCount = 0;
  auto result = RunPaged<LocationRow>(context, page, pageCount, [&](int64_t offset, int64_t limit) {
    return query.lastNameKey.empty() ? PageOf<LocationRow>{}
                                     : context.storage.SearchLocations(query, offset, limit);
  });
  ReplyWriter writer(doc::kLocations);
  OpenRows(writer, page, pageCount);
  for (const LocationRow& r : result.rows) {
    const std::string minYear = r.minYear ? std::to_string(*r.minYear) : "0";
    const std::string maxYear = r.maxYear ? std::to_string(*r.maxYear) : "9999";
    const std::string count = std::to_string(r.count);
    writer.Empty(doc::kRow, {{field::kLocation, r.place},
                         {field::kMinYear, minYear},
                         {field::kMaxYear, maxYear},
                         {field::kNbIndividuals, count}});
  }
  writer.Close(doc::kRows);
  return XmlResponse(writer.Finish());
}

// Searches individuals across all accounts, so no account id is needed. Each row also carries the
// owner's account id and login, so the client can tell whose tree a person comes from.
PageResponse AdvancedSearchIndividualsPage(PageContext& context) {
  PageResponse error;
  auto request = ReadGetRows(context, error);
  if (!request) return error;
  const pugi::xml_node params = request->params;
  IndividualQuery query;
  query.lastNameKey = wire::LastNameKey(request->document.Value(params.attribute(field::kLastName)));
  query.variantKeys = VariantKeys(context, params, query.lastNameKey);
  query.firstNamesContain = wire::ContainsKey(request->document.Value(params.attribute(field::kFirstName)));
  // The place filter is set only when the attribute is present and non-empty. An empty location
  // therefore means no place filter rather than a match on an empty place.
  if (RequestDocument::Has(params, field::kLocation)) {
    const std::string location = request->document.Value(params.attribute(field::kLocation));
    if (!location.empty()) query.place = location;
  }
  query.years = Years(params);
  query.privacy = CurrentPrivacy(context.now);
  int64_t page = request->page, pageCount = 0;
  auto result = RunPaged<IndividualRow>(context, page, pageCount, [&](int64_t offset, int64_t limit) {
    return query.lastNameKey.empty() ? PageOf<IndividualRow>{}
                                     : context.storage.SearchIndividuals(query, offset, limit);
  });
  ReplyWriter writer(doc::kIndividuals);
  OpenRows(writer, page, pageCount);
  for (const IndividualRow& r : result.rows) {
    const std::string birth = YearText(r.birthYear), death = YearText(r.deathYear);
    const std::string id = std::to_string(r.individualId);
    const std::string accountId = std::to_string(r.accountId);
    writer.Empty(doc::kRow, {{field::kIndividualId, id},
                         {field::kLastName, r.lastName},
                         {field::kFirstName, r.firstNames},
                         {field::kBirthYear, birth},
                         {field::kBirthLocation, r.birthPlace},
                         {field::kDeathYear, death},
                         {field::kDeathLocation, r.deathPlace},
                         {field::kAccountId, accountId},
                         {field::kLogin, r.login}});
  }
  writer.Close(doc::kRows);
  return XmlResponse(writer.Finish());
}

}  // namespace kt::server
