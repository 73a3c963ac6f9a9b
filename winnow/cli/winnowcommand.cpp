/*
 * Command-line front end of the winnow library. RunWinnowCommand parses the arguments into Options
 * and checks that the command has the positional arguments and options it needs. It then builds a
 * WinnowGEDCOM and hands it to Stats, Summary or Extract. The name command skips option parsing
 * and prints a key and sound codes for each text. Exit code 2 means a usage or number error, and 1
 * means a living person or a library exception.
 */
#include "winnowcommand.h"

#include <charconv>
#include <exception>
#include <optional>

#include <kintrail/winnow/daitchmokotoff.h>
#include <kintrail/winnow/factory.h>
#include <kintrail/winnow/mfunctions.h>
#include <kintrail/winnow/winnowgedcom.h>

namespace kt::winnow {
namespace {

constexpr const char* kUsage =
    "usage: winnow stats FILE.ged\n"
    "       winnow summary FILE.ged -o OUT.xml [--id N] [--begin TEXT]\n"
    "       winnow extract ascendants|descendants|family FILE.ged ID --question Q -o OUT.xml\n"
    "           [--max-gen N] [--max-indiv N] [--links TEXT]\n"
    "       winnow name TEXT...\n";

struct Options {
  std::vector<std::string> positional;
  std::optional<std::string> output, id, begin, question, maxGen, maxIndiv, links;
};

// Parsing starts at index 1 because args[0] is the command; a repeated option keeps its last
// value.
std::optional<Options> Parse(const std::vector<std::string>& args, std::ostream& err) {
  Options o;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // value takes args[++i], so the loop skips the option's value; when no argument is left, it
    // reports the error and fails.
    auto value = [&](std::optional<std::string>& slot) {
      if (i + 1 >= args.size()) {
        err << "winnow: " << a << " needs a value\n";
        return false;
      }
      slot = args[++i];
      return true;
    };
    bool ok = true;
    // A lone "-" has size 1, so it is kept as a positional argument rather than taken as an
    // option.
    if (a == "-o" || a == "--output") ok = value(o.output);
    else if (a == "--id") ok = value(o.id);
    else if (a == "--begin") ok = value(o.begin);
    else if (a == "--question") ok = value(o.question);
    else if (a == "--max-gen") ok = value(o.maxGen);
    else if (a == "--max-indiv") ok = value(o.maxIndiv);
    else if (a == "--links") ok = value(o.links);
    else if (a.size() > 1 && a[0] == '-') {
      err << "winnow: unknown option " << a << "\n";
      return std::nullopt;
    } else {
      o.positional.push_back(a);
    }
    if (!ok) return std::nullopt;
  }
  return o;
}

// Only the whole text is accepted as a base-10 int32: "12" gives 12, while "12x", "", "+3" and
// values beyond int32 give nullopt.
std::optional<int32_t> Number(const std::string& text) {
  int32_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

int Stats(WinnowGEDCOM& w, const Options& o, std::ostream& out) {
  // Record lines are not kept here, and SynthetizeGedcom runs before LastNames() and Places() are
  // read, the same order Summary uses.
  w.AnalyzeGedcom(o.positional[0], false);
  w.SynthetizeGedcom();
  out << "file: " << o.positional[0] << "\n"
      << "charset: " << w.CharSet() << "\n"
      << "record-charset: " << w.RecordTextCharSet() << "\n"
      << "individuals: " << w.LIndividualsCount << "\n"
      << "marriages: " << w.LMarriagesCount << "\n"
      << "last-names: " << w.LastNames().size() << "\n"
      << "places: " << w.Places().size() << "\n";
  int32_t living = 0;
  // Individuals are visited by index, from 0 to LIndividualsCount - 1.
  for (int32_t i = 0; i < w.LIndividualsCount; ++i) living += w.IsLiving(i) ? 1 : 0;
  out << "living: " << living << "\n";
  return 0;
}

int Summary(WinnowGEDCOM& w, const Options& o, std::ostream& err) {
  // Without --id, the summary is requested with id 0.
  int32_t gedcomId = 0;
  if (o.id) {
    const auto n = Number(*o.id);
    if (!n) {
      err << "winnow: --id needs a number\n";
      return 2;
    }
    gedcomId = *n;
  }
  // The output is present, because RunWinnowCommand rejects summary without -o.
  w.SetFilename(*o.output);
  w.SetStringAtBeginning(o.begin.value_or(""));
  w.AnalyzeGedcom(o.positional[0], false);
  w.SynthetizeGedcom();
  w.GetXMLindividuals(gedcomId);
  return 0;
}

int Extract(WinnowGEDCOM& w, const Options& o, std::ostream& err) {
  const std::string& kind = o.positional[0];
  if (kind != "ascendants" && kind != "descendants" && kind != "family") {
    err << "winnow: unknown extract " << kind << "\n" << kUsage;
    return 2;
  }
  // Each pair ties an option's text to the WinnowGEDCOM field it sets, so one loop parses both,
  // and a bad number returns 2 before the file is read.
  for (auto [text, slot] : {std::pair{&o.maxGen, &w.MaxGen}, std::pair{&o.maxIndiv, &w.MaxIndivToRetrieve}}) {
    if (!*text) continue;
    const auto n = Number(**text);
    if (!n) {
      err << "winnow: --max-gen and --max-indiv need a number\n";
      return 2;
    }
    *slot = *n;
  }
  if (o.links) w.SupplementaryLinks = *o.links;
  w.SetFilename(*o.output);
  w.SetStringAtBeginning(o.begin.value_or(""));
  // Record lines are kept (true) here, unlike in Stats and Summary.
  w.AnalyzeGedcom(o.positional[1], true);
  const std::string& id = o.positional[2];
  const std::string question = o.question.value_or("");
  // A request about a living person gets no answer at all.
  // (The extracts find the person without regard to case; ids are held upper case.)
  std::string held;
  // Every '@' is dropped and a-z is upper-cased, so "@i12@" becomes "I12" for the lookup.
  for (char c : id)
    if (c != '@') held += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (w.IsLiving(w.FindIndiv(held))) {
    err << "winnow: " << id << " is a living person: no answer is written about the living\n";
    return 1;
  }
  // The extracts receive the id as typed, not the upper-cased form.
  if (kind == "ascendants") w.GetASCE(id, question);
  else if (kind == "descendants") w.GetDESC(id, question);
  else w.GetFamily(id, question);
  return 0;
}

// One line per text: its last-name key, then its sound codes.
int Names(const std::vector<std::string>& texts, std::ostream& out) {
  for (const std::string& text : texts) {
    out << MFunctions::NormalizeNameUtf8(text);
    for (const std::string& code : DaitchMokotoffCodesUtf8(text)) out << ' ' << code;
    out << '\n';
  }
  return 0;
}

}  // namespace

int RunWinnowCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] == "-h" || args[0] == "--help") {
    (args.empty() ? err : out) << kUsage;
    return args.empty() ? 2 : 0;
  }
  // Names are texts, never options: "-" and "--x" are coded too.
  if (args[0] == "name") {
    // "name" with no text after it has nothing to code.
    if (args.size() < 2) {
      err << kUsage;
      return 2;
    }
    return Names(std::vector<std::string>(args.begin() + 1, args.end()), out);
  }
  const auto options = Parse(args, err);
  if (!options) return 2;
  const std::string& command = args[0];
  // extract needs its kind, the file and the id, while stats and summary need only the file.
  const size_t needed = command == "extract" ? 3 : 1;
  // Every command except stats must have -o, and extract must also have --question.
  if ((command != "stats" && command != "summary" && command != "extract") || options->positional.size() != needed ||
      (command != "stats" && !options->output) || (command == "extract" && !options->question)) {
    err << kUsage;
    return 2;
  }
  auto w = CreateWinnowGEDCOM();
  // Any std::exception raised while reading or writing is printed with its message and becomes
  // exit code 1.
  try {
    if (command == "stats") return Stats(*w, *options, out);
    if (command == "summary") return Summary(*w, *options, err);
    return Extract(*w, *options, err);
  } catch (const std::exception& e) {
    err << "winnow: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace kt::winnow
