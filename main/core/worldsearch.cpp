/*
 * Builds the parameter documents for the two steps of the world search and turns result rows into
 * display text. SearchGenealogists opens the genealogist recordset for the typed name and year
 * range. SearchIndividuals needs FGenealogistRecord set to a chosen genealogist row; it asks for
 * that account's individuals, using the spelling that matched when variants are on.
 * IndividualDetails and RequestDetailLines assemble labelled text from an individual row.
 */
#include "core/worldsearch.h"

#include "core/advancedsearch.h"
#include "core/veskerrors.h"
#include "core/veskmessage.h"
#include "core/veskserver.h"

namespace {

// The genealogist search writes its years as unsigned numbers and reads them
// back as signed ones: a negative year does not read back and takes the
// default, every other year is kept.
int32_t UnsignedRoundTrip(int32_t year, int32_t def) {
  // For example, -5 is written as "4294967291" and falls back to the default, while 1850 comes
  // back as 1850.
  int value = def;
  return TryParseInt(std::to_string(static_cast<uint32_t>(year)), value) ? value : def;
}

}  // namespace

TWorldSearch::TWorldSearch()
    : FGenealogists(page::SearchGenealogists), FIndividuals(page::WorldSearchIndividuals) {
  // Each recordset is given the names of its row fields; the lookups below, such as
  // Field("lastname") and FieldAsInteger("accountid"), use these names.
  for (const char* field : {"latitude", "longitude", "accountid", "login", "town", "lastname",
                            "minyear", "maxyear", "lastnamecount"})
    FGenealogists.AddField(field);
  for (const char* field : {"lastname", "firstname", "birthyear", "birthlocation", "deathyear",
                            "deathlocation", "individualid"})
    FIndividuals.AddField(field);
}

std::string TWorldSearch::GenealogistParams() const {
  // Only this step sends its years through the round trip, with 0 and 10000 as the defaults; the
  // variants attribute is written only when variants are on.
  return "<params lastname=" + QuoteAttribute(FLastName) + " minyear='" +
         std::to_string(UnsignedRoundTrip(FMinYear, 0)) + "' maxyear='" +
         std::to_string(UnsignedRoundTrip(FMaxYear, 10000)) + "'" + (FVariants ? " variants='1'" : "") +
         "/>";
}

std::string TWorldSearch::IndividualLastName() const {
  // With variants on, the spelling stored in the chosen row replaces the typed name, unless that
  // field is empty.
  if (FVariants && FGenealogistRecord && !FGenealogistRecord->Field("lastname").empty())
    return FGenealogistRecord->Field("lastname");
  return FLastName;
}

std::string TWorldSearch::IndividualParams() const {
  // Precondition: a genealogist row must have been chosen before individuals are searched.
  if (!FGenealogistRecord) throw EAssertionFailed("FGenealogistRecord");
  const int accountId = FGenealogistRecord->FieldAsInteger("accountid");
  // The spelling that matched is searched exactly; without a row that names
  // one (a genealogist given by number), the variants are asked for.
  const std::string lastName = IndividualLastName();
  // For example, typed "Martin" with a row spelled "Martyn" sends "Martyn" without the variants
  // attribute. The years here are sent as stored, without the unsigned round trip.
  const bool variants = FVariants && lastName == FLastName;
  return "<params lastname=" + QuoteAttribute(lastName) + " accountid='" +
         std::to_string(accountId) + "' minyear='" + std::to_string(FMinYear) + "' maxyear='" +
         std::to_string(FMaxYear) + "'" + (variants ? " variants='1'" : "") + "/>";
}

void TWorldSearch::SearchGenealogists(TWebClient& client) {
  FGenealogists.Params = GenealogistParams();
  FGenealogists.Open(client);
}

void TWorldSearch::SearchIndividuals(TWebClient& client) {
  SetSearchParams(FIndividuals, IndividualParams());
  FIndividuals.Open(client);
}

std::string IndividualDetails(const TXMLRecord& individual) {
  std::string text = individual.Field("lastname") + " " + individual.Field("firstname") + "\n";
  // Each line is a loaded label followed by the field's value; the two death lines appear only
  // when either death field is non-empty.
  text += LoadMessage(3587) + individual.Field("birthyear") + "\n";
  text += LoadMessage(3588) + individual.Field("birthlocation") + "\n";
  if (!individual.Field("deathyear").empty() || !individual.Field("deathlocation").empty()) {
    text += LoadMessage(3589) + individual.Field("deathyear") + "\n";
    text += LoadMessage(3590) + individual.Field("deathlocation") + "\n";
  }
  return text;
}

// A year equal to the marker `none` is shown as message unknownId instead; the advanced search
// passes "0" with 516 and "9999" with 517.
std::string ShownYear(const std::string& year, const char* none, uint16_t unknownId) {
  return year == none ? LoadMessage(unknownId) : year;
}

std::vector<std::string> RequestDetailLines(const TXMLRecord& individual,
                                            const TXMLRecord& genealogist) {
  // Unlike IndividualDetails, the name is first name then last name, empty strings stand for blank
  // lines, and the genealogist's login always comes last.
  std::vector<std::string> lines = {
      individual.Field("firstname") + " " + individual.Field("lastname"), "",
      LoadMessage(3587) + individual.Field("birthyear"),
      LoadMessage(3588) + individual.Field("birthlocation"), ""};
  if (!individual.Field("deathyear").empty() || !individual.Field("deathlocation").empty()) {
    lines.push_back(LoadMessage(3589) + individual.Field("deathyear"));
    lines.push_back(LoadMessage(3590) + individual.Field("deathlocation"));
    lines.push_back("");
  }
  lines.push_back(LoadMessage(3592) + genealogist.Field("login"));
  return lines;
}
