/*
 * Checks a request against the owner's analysed file and sums up an extract.
 * CheckRequestedIndividual finds the individual by identifier, compares the summary-style name and
 * any years the request's name carries, and refuses living people. PreviewOfExtract reads the
 * counts from the winnower after an extraction, and TAnswerPreview::Text puts them into one
 * message.
 */
#include "core/requests/answercheck.h"

#include <kintrail/winnow/winnowgedcom.h>

#include <cctype>
#include <optional>

#include "core/requests/gedcomextract.h"
#include "core/requests/gedcomquestion.h"
#include "core/base/veskmessage.h"
#include "kintrail/platform/text.h"

namespace {

// Spaces at both ends gone and runs of spaces made one, letters compared in
// upper case: the server builds the name from the same summary fields.
std::string Comparable(const std::string& name) {
  // Example: "  jean   Dupont " gives "JEAN DUPONT". Only the space character is collapsed; tabs
  // stay as they are.
  std::string out;
  for (const char c : name) {
    if (c == ' ') {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

struct TRequestedName {
  std::string Name;
  std::optional<int> Birth, Death;  // when the request names years: "NAME (1750-1820)"
};

// "NAME" or "NAME (BIRTH-DEATH)", either year possibly missing.
TRequestedName ParseRequestedName(const std::string& fullName) {
  TRequestedName r{fullName, std::nullopt, std::nullopt};
  // The last '(' is used, and the dash is looked for after it. Without both, and a final ')', the
  // whole text is the name.
  const size_t open = fullName.rfind('(');
  const size_t dash = fullName.find('-', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || dash == std::string::npos || fullName.back() != ')') return r;
  auto year = [](const std::string& text) -> std::optional<int> {
    if (text.empty() || text.size() > 4) return std::nullopt;
    for (const char c : text)
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::stoi(text);
  };
  // For "Jean Dupont (1750-1820)", open is 12 and dash is 17. Birth is "1750", and death is the
  // four characters between the dash and ')', "1820". The name keeps its trailing space, which
  // Comparable drops.
  const std::string birth = fullName.substr(open + 1, dash - open - 1);
  const std::string death = fullName.substr(dash + 1, fullName.size() - dash - 2);
  // A part that is not one to four digits, as in "Smith (Jr-Sr)", makes the whole text the name.
  // An empty part means that year is not compared.
  if ((!birth.empty() && !year(birth)) || (!death.empty() && !year(death))) return r;
  r.Name = fullName.substr(0, open);
  r.Birth = year(birth);
  r.Death = year(death);
  return r;
}

std::string WithYears(const std::string& name, int birth, int death) {
  std::string text = name;
  // A birth of 0 or less and a death of 9999 or more are left out: (Jean, 1750, 9999) gives "Jean
  // (1750-)", and with neither year no parentheses are added.
  if (birth > 0 || death < 9999)
    text += " (" + (birth > 0 ? std::to_string(birth) : "") + "-" + (death < 9999 ? std::to_string(death) : "") + ")";
  return text;
}

}  // namespace

std::string TAnswerPreview::Text() const {
  return FormatMessage(msg::AnswerSummary, People, Living, Families, Sources, Notes, Others);
}

std::string SummaryFullName(const std::string& firstNames, const std::string& lastName) {
  const std::string first = kt::Win1252ToUtf8(firstNames);
  const std::string last = kt::Win1252ToUtf8(lastName);
  return first.empty() ? last : last.empty() ? first : first + " " + last;
}

int32_t CheckRequestedIndividual(kt::winnow::WinnowGEDCOM& winnower, const TGedcomQuestion& question,
                                 const std::string& id, const std::string& fileName) {
  const int32_t index = winnower.FindIndiv(id);
  if (index < 0) throw EIndividualNotFoundError(id, fileName);
  const auto person = winnower.getIndiv(index);
  const std::string found = SummaryFullName(person->firstNames, person->Name);
  const TRequestedName asked = ParseRequestedName(question.IndividualFullName);
  // Years are compared only when the request names them, as whole numbers against the file's
  // values.
  const bool yearsDiffer = (asked.Birth && *asked.Birth != person->birthDate) ||
                           (asked.Death && *asked.Death != person->deathDate);
  if (Comparable(found) != Comparable(asked.Name) || yearsDiffer)
    throw EAnswerRefusedError(FormatMessage(msg::AnswerPersonChanged, id.c_str(), fileName.c_str(),
                                            WithYears(found, person->birthDate, person->deathDate).c_str(),
                                            question.IndividualFullName.c_str()));
  // The living check comes after the identity check, so a changed person is reported as changed
  // even when living.
  if (winnower.IsLiving(index))
    throw EAnswerRefusedError(FormatMessage(msg::AnswerPersonLiving, id.c_str(), fileName.c_str()));
  return index;
}

TAnswerPreview PreviewOfExtract(const kt::winnow::WinnowGEDCOM& winnower) {
  TAnswerPreview p;
  p.People = winnower.ExtractedIndividuals();
  p.Living = winnower.ExtractedLiving();
  p.Families = winnower.ExtractedFamilies();
  p.Sources = winnower.ExtractedCarried("SOUR");
  // Notes count both NOTE and SNOTE records; Others sums REPO, OBJE and SUBM.
  p.Notes = winnower.ExtractedCarried("NOTE") + winnower.ExtractedCarried("SNOTE");
  p.Others = winnower.ExtractedCarried("REPO") + winnower.ExtractedCarried("OBJE") + winnower.ExtractedCarried("SUBM");
  return p;
}
