/*
 * Builds the world-search parameter elements and opens the genealogist and individual recordsets.
 * The genealogist search passes its years through UnsignedRoundTrip. The individual search takes
 * the account id from FGenealogistRecord, or from a given number, and takes the spelling and the
 * variants flag from that row. The free functions format an individual row for display: a text
 * block, a year with its unknown marker, and the request page's lines.
 */
#include "core/searches/worldsearch.h"

#include "core/base/veskerrors.h"
#include "core/base/veskmessage.h"
#include "core/searches/advancedsearch.h"
#include "core/transport/veskserver.h"
#include "kintrail/wire/documents.h"

using namespace kt::wire::doc::field;

namespace {

// The genealogist search writes its years as unsigned numbers and reads them
// back as signed ones: a negative year does not read back and takes the
// default, every other year is kept.
int32_t UnsignedRoundTrip(int32_t year, int32_t def) {
  // def is what comes back whenever parsing fails.
  int value = def;
  // For example, -5 becomes 4294967291, which does not fit in an int, so def is returned; 1850
  // comes back as 1850.
  return TryParseInt(std::to_string(static_cast<uint32_t>(year)), value) ? value : def;
}

}  // namespace

TWorldSearch::TWorldSearch()
    : FGenealogists(page::SearchGenealogists), FIndividuals(page::WorldSearchIndividuals) {
  for (const char* field : {kLatitude, kLongitude, kAccountId, kLogin, kTown, kLastName, kMinYear,
                            kMaxYear, kLastNameCount})
    FGenealogists.AddField(field);
  for (const char* field : {kLastName, kFirstName, kBirthYear, kBirthLocation, kDeathYear,
                            kDeathLocation, kIndividualId})
    FIndividuals.AddField(field);
}

std::string TWorldSearch::GenealogistParams() const {
  // A negative minimum year is sent as 0 and a negative maximum as 10000.
  return "<params lastname=" + QuoteAttribute(FLastName) + " minyear='" +
         std::to_string(UnsignedRoundTrip(FMinYear, 0)) + "' maxyear='" +
         std::to_string(UnsignedRoundTrip(FMaxYear, 10000)) + "'" + (FVariants ? " variants='1'" : "") +
         "/>";
}

std::string TWorldSearch::IndividualLastName() const {
  // The row's spelling is used only with variants on and a non-empty field. For example, FLastName
  // Smith with a row spelled Smyth searches Smyth.
  if (FVariants && FGenealogistRecord && !FGenealogistRecord->Field("lastname").empty())
    return FGenealogistRecord->Field("lastname");
  return FLastName;
}

std::string TWorldSearch::IndividualParams() const {
  // Without a row, there is no account to search.
  if (!FGenealogistRecord) throw EAssertionFailed("FGenealogistRecord");
  // FieldAsInteger raises before any element is built, so nothing is posted.
  return IndividualParams(FGenealogistRecord->FieldAsInteger(kAccountId));
}

std::string TWorldSearch::IndividualParams(int32_t accountId) const {
  // The spelling that matched is searched exactly; without a row that names
  // one (a genealogist given by number), the variants are asked for.
  const std::string lastName = IndividualLastName();
  // A spelling taken from the row turns variants off so that spelling is searched exactly. With
  // the same spelling, or no row, the user's variants choice is kept.
  const bool variants = FVariants && lastName == FLastName;
  return "<params lastname=" + QuoteAttribute(lastName) + " accountid='" +
         std::to_string(accountId) + "' minyear='" + std::to_string(FMinYear) + "' maxyear='" +
         std::to_string(FMaxYear) + "'" + (variants ? " variants='1'" : "") + "/>";
}

void TWorldSearch::SearchGenealogists(TWebClient& client) {
  // Unlike the individual search, Params is set directly here, so CurrentPage is not reset.
  FGenealogists.Params = GenealogistParams();
  FGenealogists.Open(client);
}

void TWorldSearch::SearchIndividuals(TWebClient& client) {
  SetSearchParams(FIndividuals, IndividualParams());
  FIndividuals.Open(client);
}

void TWorldSearch::SearchAccountIndividuals(TWebClient& client, int32_t accountId,
                                            uint32_t page) {
  // The given page replaces CurrentPage whatever the previous criteria were.
  FIndividuals.Params = IndividualParams(accountId);
  FIndividuals.CurrentPage = page;
  FIndividuals.Open(client);
}

std::string IndividualDetails(const TXMLRecord& individual) {
  // The last name comes first here, while RequestDetailLines puts the first name first.
  std::string text = individual.Field("lastname") + " " + individual.Field("firstname") + "\n";
  text += LoadMessage(msg::BirthYearLabel) + individual.Field("birthyear") + "\n";
  text += LoadMessage(msg::BirthPlaceLabel) + individual.Field("birthlocation") + "\n";
  // The death lines appear when either the year or the place is non-empty. An empty field still
  // shows its label.
  if (!individual.Field("deathyear").empty() || !individual.Field("deathlocation").empty()) {
    text += LoadMessage(msg::DeathYearLabel) + individual.Field("deathyear") + "\n";
    text += LoadMessage(msg::DeathPlaceLabel) + individual.Field("deathlocation") + "\n";
  }
  return text;
}

std::string ShownYear(const std::string& year, const char* none, uint16_t unknownId) {
  // Exact string comparison: with none "9999", the year "9999" loads the unknown message, while
  // "1999" is returned as is.
  return year == none ? LoadMessage(unknownId) : year;
}

std::vector<std::string> RequestDetailLines(const TXMLRecord& individual,
                                            const TXMLRecord& genealogist) {
  // The empty strings become blank lines on the request page.
  std::vector<std::string> lines = {
      individual.Field("firstname") + " " + individual.Field("lastname"), "",
      LoadMessage(msg::BirthYearLabel) + individual.Field("birthyear"),
      LoadMessage(msg::BirthPlaceLabel) + individual.Field("birthlocation"), ""};
  if (!individual.Field("deathyear").empty() || !individual.Field("deathlocation").empty()) {
    lines.push_back(LoadMessage(msg::DeathYearLabel) + individual.Field("deathyear"));
    lines.push_back(LoadMessage(msg::DeathPlaceLabel) + individual.Field("deathlocation"));
    lines.push_back("");
  }
  // Only the login comes from the genealogist's row.
  lines.push_back(LoadMessage(msg::GenealogistLabel) + genealogist.Field("login"));
  return lines;
}
