/*
 * Implements the search commands of vesk-cli. Each handler copies its words, takes out the
 * --variants flag, splits the rest into positional words and known options, and answers a wrong
 * shape with the usage line and status 2. The search itself runs inside RunCliGuarded: the
 * criteria are filled into a TWorldSearch or TAdvancedSearch, the search runs on a fresh
 * CliWebClient, and the returned records become rows for PrintTable. Paged lists end with the
 * recordset's page line, and SearchCommands lists the four handlers with their usage and help
 * text.
 */
#include "cli/searchcommands.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <ostream>

#include "cli/clisession.h"
#include "core/base/veskerrors.h"
#include "core/base/veskmessage.h"
#include "core/searches/advancedsearch.h"
#include "core/searches/worldsearch.h"
#include "core/transport/connectedwebclient.h"

namespace {

// The words of a command line: positional arguments and "--name value" options.
struct TArguments {
  // Words that do not start with "--", in the order given.
  std::vector<std::string> Positional;
  // Each known option with its value; a repeated option keeps its last value.
  std::map<std::string, std::string> Options;
};

// Splits `args`; false for an option not in `known` or one without its value.
bool ParseArguments(const std::vector<std::string>& args, const std::vector<std::string>& known,
                    TArguments& parsed, std::string& problem) {
  // "--" on its own has only two characters, so it is not an option and lands among the positional
  // words. An option takes the next word whatever it looks like, so "--page --years" makes
  // "--years" the page value.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
      bool isKnown = false;
      for (const std::string& name : known) isKnown = isKnown || name == word;
      if (!isKnown) {
        problem = "unknown option " + word;
        return false;
      }
      if (i + 1 == args.size()) {
        problem = word + " needs a value";
        return false;
      }
      parsed.Options[word] = args[++i];
    } else {
      parsed.Positional.push_back(word);
    }
  }
  return true;
}

// Takes `flag` (an option without a value) out of `args`; true when it was there.
bool TakeFlag(std::vector<std::string>& args, const char* flag) {
  // Only the first occurrence is removed. With "--variants --variants", one copy is left for
  // ParseArguments, which rejects it as unknown.
  const auto found = std::find(args.begin(), args.end(), flag);
  if (found == args.end()) return false;
  args.erase(found);
  return true;
}

// Parses the whole text with TryParseInt. A failure becomes an ECliError naming `what` and the
// text, which stops the command.
int Number(const std::string& text, const char* what) {
  int value = 0;
  if (!TryParseInt(text, value)) throw ECliError(std::string(what) + " must be a number: " + text);
  return value;
}

// "FROM-TO", either side may be left out ("1700-", "-1800"); a negative year
// is written with its sign after the dash ("-50--1" is -50 to -1).
void ParseYears(const std::string& text, int32_t& from, int32_t& to) {
  // The search starts at index 1 so that a leading minus belongs to the first year. "-50--1" finds
  // the dash at index 3 and gives "-50" and "-1"; "1700-" gives "1700" and an empty second part. A
  // side left empty keeps the value the search already had.
  const size_t dash = text.find('-', 1);
  if (dash == std::string::npos) throw ECliError("--years takes FROM-TO: " + text);
  const std::string first = text.substr(0, dash);
  const std::string second = text.substr(dash + 1);
  if (!first.empty()) from = Number(first, "--years");
  if (!second.empty()) to = Number(second, "--years");
}

// Without --page this is the first page; "0" or a negative number is refused rather than sent.
uint32_t PageNumber(const TArguments& args) {
  const auto found = args.Options.find("--page");
  if (found == args.Options.end()) return 1;
  const int page = Number(found->second, "--page");
  if (page < 1) throw ECliError("--page starts at 1");
  return static_cast<uint32_t>(page);
}

// Rows as aligned columns on a terminal, tab-separated otherwise (for
// scripts); a blank line and "Page N of M" close a paged list.
void PrintTable(std::ostream& out, const std::vector<std::string>& headers,
                const std::vector<std::vector<std::string>>& rows) {
  // The aligned layout is used only for std::cout on a terminal; any other stream gets the tab
  // form.
  const bool terminal = &out == &std::cout && ::isatty(STDOUT_FILENO) == 1;
  if (!terminal) {
    // The header line, then each row, with cells joined by tabs and no padding.
    for (const auto* line : {&headers}) {
      for (size_t i = 0; i < line->size(); ++i) out << (i ? "\t" : "") << (*line)[i];
      out << "\n";
    }
    for (const auto& row : rows) {
      for (size_t i = 0; i < row.size(); ++i) out << (i ? "\t" : "") << row[i];
      out << "\n";
    }
    return;
  }
  // Widths in characters, not bytes, so accented names keep the columns.
  auto width = [](const std::string& text) {
    size_t count = 0;
    // Counts every byte except UTF-8 continuation bytes (10xxxxxx), so "Zoë" is four bytes but
    // three characters.
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
  };
  // There is one width per header column, each the widest of the header and its cells.
  std::vector<size_t> widths(headers.size());
  for (size_t i = 0; i < headers.size(); ++i) widths[i] = width(headers[i]);
  for (const auto& row : rows)
    for (size_t i = 0; i < row.size() && i < widths.size(); ++i)
      widths[i] = std::max(widths[i], width(row[i]));
  auto print = [&](const std::vector<std::string>& line) {
    for (size_t i = 0; i < line.size(); ++i) {
      out << line[i];
      // Pads each cell to its column width plus two spaces; the last cell gets no padding. With a
      // width of 5, "abc" is followed by 4 spaces.
      if (i + 1 < line.size()) out << std::string(widths[i] - width(line[i]) + 2, ' ');
    }
    out << "\n";
  };
  print(headers);
  for (const auto& row : rows) print(row);
}

// Prints the page numbers as the recordset holds them after the search.
void PrintPage(std::ostream& out, const TXMLPagedWebRecordset& set) {
  out << "Page " << set.CurrentPage << " of " << set.PageCount << "\n";
}

// The problem line is printed only when there is one; a wrong number of positional words leaves it
// empty. Status 2 marks a wrong command line.
int Usage(std::ostream& err, const char* usage, const std::string& problem = {}) {
  if (!problem.empty()) err << "vesk-cli: " << problem << "\n";
  err << "usage: vesk-cli [config=PATH] " << usage << "\n";
  return 2;
}

const char* const SearchUsage = "search SURNAME [--years FROM-TO] [--variants]";
const char* const IndividualsUsage =
    "individuals SURNAME ACCOUNTID [--years FROM-TO] [--page N] [--variants]";
const char* const PlacesUsage =
    "places SURNAME [--given TEXT] [--years FROM-TO] [--place TEXT] [--min N] [--page N] [--variants]";
const char* const PeopleUsage =
    "people SURNAME PLACE [--given TEXT] [--years FROM-TO] [--page N] [--variants]";

// Finds genealogists sharing a surname. Only the first page of results is shown, with no page
// line.
int Search(const std::vector<std::string>& given, std::ostream& out, std::ostream& err) {
  std::vector<std::string> words = given;
  TArguments args;
  std::string problem;
  const bool variants = TakeFlag(words, "--variants");
  if (!ParseArguments(words, {"--years"}, args, problem) || args.Positional.size() != 1)
    return Usage(err, SearchUsage, problem);
  return RunCliGuarded(err, [&] {
    TWorldSearch search;
    search.FLastName = args.Positional[0];
    search.FVariants = variants;
    if (args.Options.count("--years"))
      ParseYears(args.Options["--years"], search.FMinYear, search.FMaxYear);
    auto client = CliWebClient();
    search.FGenealogists.CurrentPage = 1;
    search.SearchGenealogists(*client);
    // Finding no genealogist is a success: the message goes to standard output and the status is
    // 0.
    if (search.FGenealogists.Count() == 0) {
      out << LoadMessage(msg::WorldNoResults) << "\n";
      return 0;
    }
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < search.FGenealogists.Count(); ++i) {
      const TXMLRecord& row = search.FGenealogists.Record(i);
      // ShownYear gets the sentinel each side uses for an unknown year ("0" for the first, "9999"
      // for the last) and the message to show in its place.
      rows.push_back({row.Field("login"), row.Field("town"), row.Field("lastname"),
                      ShownYear(row.Field("minyear"), "0", msg::WorldUnknownMinYear),
                      ShownYear(row.Field("maxyear"), "9999", msg::WorldUnknownMaxYear), row.Field("lastnamecount"),
                      row.Field("accountid")});
    }
    PrintTable(out, {"LOGIN", "TOWN", "NAME", "FROM", "TO", "COUNT", "ACCOUNT"}, rows);
    return 0;
  });
}

// Lists the individuals of a surname in one account's data, one page at a time. ACCOUNTID and
// --page are checked inside the guarded run, so a bad number is reported as an error, not as a
// usage problem.
int Individuals(const std::vector<std::string>& given, std::ostream& out, std::ostream& err) {
  std::vector<std::string> words = given;
  TArguments args;
  std::string problem;
  const bool variants = TakeFlag(words, "--variants");
  if (!ParseArguments(words, {"--years", "--page"}, args, problem) || args.Positional.size() != 2)
    return Usage(err, IndividualsUsage, problem);
  return RunCliGuarded(err, [&] {
    TWorldSearch search;
    search.FLastName = args.Positional[0];
    search.FVariants = variants;
    if (args.Options.count("--years"))
      ParseYears(args.Options["--years"], search.FMinYear, search.FMaxYear);
    const int accountId = Number(args.Positional[1], "ACCOUNTID");
    const uint32_t page = PageNumber(args);
    search.SearchAccountIndividuals(*CliWebClient(), accountId, page);
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < search.FIndividuals.Count(); ++i) {
      const TXMLRecord& r = search.FIndividuals.Record(i);
      rows.push_back({r.Field("individualid"), r.Field("lastname"), r.Field("firstname"),
                      r.Field("birthyear"), r.Field("birthlocation"), r.Field("deathyear"),
                      r.Field("deathlocation")});
    }
    // An empty page still prints the header row and the page line.
    PrintTable(
        out,
        {"INDIVIDUAL", "LAST NAME", "FIRST NAME", "BORN", "BIRTH PLACE", "DIED", "DEATH PLACE"},
        rows);
    PrintPage(out, search.FIndividuals);
    return 0;
  });
}

// Positional[0] must exist, which each caller checks first. `args` is not const because the option
// map is read with operator[]. Options left out keep the search's own defaults.
void ReadAdvancedCriteria(TArguments& args, bool variants, TAdvancedSearch& search) {
  search.FLastName = args.Positional[0];
  search.FVariants = variants;
  if (args.Options.count("--given")) search.FFirstName = args.Options["--given"];
  if (args.Options.count("--years"))
    ParseYears(args.Options["--years"], search.FMinYear, search.FMaxYear);
  if (args.Options.count("--place")) search.FLocationFilter = args.Options["--place"];
  if (args.Options.count("--min")) search.FNbIndividuals = Number(args.Options["--min"], "--min");
}

int Places(const std::vector<std::string>& given, std::ostream& out, std::ostream& err) {
  std::vector<std::string> words = given;
  TArguments args;
  std::string problem;
  const bool variants = TakeFlag(words, "--variants");
  if (!ParseArguments(words, {"--given", "--years", "--place", "--min", "--page"}, args, problem) ||
      args.Positional.size() != 1)
    return Usage(err, PlacesUsage, problem);
  return RunCliGuarded(err, [&] {
    TAdvancedSearch search;
    ReadAdvancedCriteria(args, variants, search);
    // LocationParams is read after every criterion is filled in and before the page is set.
    search.FLocationResults.Params = search.LocationParams();  // paging these criteria
    search.FLocationResults.CurrentPage = PageNumber(args);
    search.SearchLocations(*CliWebClient());
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < search.FLocationResults.Count(); ++i) {
      const TXMLRecord& r = search.FLocationResults.Record(i);
      rows.push_back({r.Field("location"), ShownYear(r.Field("minyear"), "0", msg::AdvancedUnknownMinYear),
                      ShownYear(r.Field("maxyear"), "9999", msg::AdvancedUnknownMaxYear), r.Field("nbindividuals")});
    }
    // Unlike Individuals, an empty result replaces the table with a message; the page line follows
    // either way.
    if (rows.empty())
      out << LoadMessage(msg::AdvancedNoResults) << "\n";
    else
      PrintTable(out, {"PLACE", "FROM", "TO", "COUNT"}, rows);
    PrintPage(out, search.FLocationResults);
    return 0;
  });
}

int People(const std::vector<std::string>& given, std::ostream& out, std::ostream& err) {
  std::vector<std::string> words = given;
  TArguments args;
  std::string problem;
  const bool variants = TakeFlag(words, "--variants");
  if (!ParseArguments(words, {"--given", "--years", "--page"}, args, problem) ||
      args.Positional.size() != 2)
    return Usage(err, PeopleUsage, problem);
  return RunCliGuarded(err, [&] {
    TAdvancedSearch search;
    ReadAdvancedCriteria(args, variants, search);
    // FLocation is set before IndividualParams() is called, so every criterion, the place
    // included, is already set when the parameters are read.
    search.FLocation = args.Positional[1];
    search.FIndividuals.Params = search.IndividualParams();
    search.FIndividuals.CurrentPage = PageNumber(args);
    search.SearchIndividuals(*CliWebClient());
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < search.FIndividuals.Count(); ++i) {
      const TXMLRecord& r = search.FIndividuals.Record(i);
      rows.push_back({r.Field("individualid"), r.Field("lastname"), r.Field("firstname"),
                      r.Field("birthyear"), r.Field("deathyear"), r.Field("login"),
                      r.Field("accountid")});
    }
    PrintTable(out, {"INDIVIDUAL", "LAST NAME", "FIRST NAME", "BORN", "DIED", "LOGIN", "ACCOUNT"},
               rows);
    PrintPage(out, search.FIndividuals);
    return 0;
  });
}

}  // namespace

// Name, usage line, help text and handler for each search command. The usage strings are the same
// ones printed for a wrong command line.
std::vector<TCliCommand> SearchCommands() {
  return {
      {"search", SearchUsage, "genealogists whose shared data hold a surname", Search},
      {"individuals", IndividualsUsage, "the individuals of a surname in one genealogist's data",
       Individuals},
      {"places", PlacesUsage, "places where individuals of a surname are found", Places},
      {"people", PeopleUsage, "individuals of a surname at one place, with who shares them",
       People},
  };
}
