// Every file of the shared GEDCOM test data: read completely, summarised
// into well-formed XML whose references point into its lists, extracted
// into GEDCOM that reads back with every family link resolving.
#include <gtest/gtest.h>

#include <filesystem>
#include <pugixml.hpp>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include <kintrail/winnow/mfunctions.h>
#include <kintrail/winnow/winnowgedcom.h>

#include "testsupport.h"

using namespace kt::winnow;

namespace {

// The .ged files of the test data folder, sorted because directory_iterator gives no fixed order,
// so every test walks them the same way.
std::vector<std::filesystem::path> GedcomFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(winnowtest::TestDataFile("")))
    if (entry.path().extension() == ".ged") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Number of lines "0 @X@ <kind>" (the record lines of the file).
int32_t RecordLines(const std::string& bytes, std::string_view kind) {
  int32_t n = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    // A last line without a newline runs to the end of the bytes.
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + at, end - at);
    // Dropping a trailing CR counts CRLF and LF files alike.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A UTF-8 byte-order mark before the first line would otherwise hide that line's record.
    if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (line.substr(0, 3) == "0 @") {
      const size_t close = line.find('@', 3);
      // Only an exact " " + kind after the closing @ counts. With kind FAM, "0 @F1@ FAM" counts,
      // but "0 @F1@ FAMILY" and "0 @I1@ INDI" do not.
      if (close != std::string_view::npos && line.substr(close + 1) == std::string(" ") + std::string(kind)) ++n;
    }
    // After a last line without a newline, at passes the size and the loop ends.
    at = end + 1;
  }
  return n;
}

// The counts WinnowGEDCOM reads must equal the record lines counted straight from the bytes, so no
// INDI or FAM record is dropped or added. At least ten files must be found.
TEST(WinnowTestData, EveryFileIsReadCompletely) {
  const auto files = GedcomFiles();
  ASSERT_GE(files.size(), 10u);
  for (const auto& file : files) {
    const std::string bytes = winnowtest::ReadFile(file);
    WinnowGEDCOM w;
    w.AnalyzeGedcom(file.string(), true);
    EXPECT_GT(w.LIndividualsCount, 0) << file;
    EXPECT_EQ(w.LIndividualsCount, RecordLines(bytes, "INDI")) << file;
    EXPECT_EQ(w.LMarriagesCount, RecordLines(bytes, "FAM")) << file;
  }
}

// Returns false on any ASCII lower-case letter and on any byte from 0xC0 up other than the four
// listed; every byte below 0xC0 passes.
bool IsFoldedUpperCase(const std::string& text) {
  for (unsigned char c : text) {
    if (c >= 'a' && c <= 'z') return false;
    if (c >= 0xC0 && c != 0xCE && c != 0xD9 && c != 0xD7 && c != 0xDE) return false;
  }
  return true;
}

TEST(WinnowTestData, AccentedNamesAndPlacesComeOutUpperCaseWithoutAccents) {
  for (const char* name : {"bourbon.ged", "bronte.ged", "bach.ged", "input.ged", "EnglishTudorRoyalFamily.ged"}) {
    WinnowGEDCOM w;
    w.AnalyzeGedcom(winnowtest::TestDataFile(name).string(), false);
    for (int32_t i = 0; i < w.LIndividualsCount; ++i) {
      const auto p = w.getIndiv(i);
      // The last name, first names, birth place and death place of every individual must pass.
      for (const std::string* text : {&p->Name, &p->firstNames, &p->birthPlace, &p->deathPlace})
        EXPECT_TRUE(IsFoldedUpperCase(*text)) << name << " " << p->Id << ": " << *text;
    }
  }
  WinnowGEDCOM w;
  w.AnalyzeGedcom(winnowtest::TestDataFile("bourbon.ged").string(), false);
  w.SynthetizeGedcom();
  // Id 0 is the "-" entry, so a real place is found at 1 or above. The expected names keep empty
  // parts between commas, hence the leading ", ".
  EXPECT_GE(w.FindPlaceId("CHATEAU, SAINT-GERMAIN-EN-LAYE, 78551, YVELINES, \xCELE-DE-FRANCE, FRANCE"), 1);
  EXPECT_GE(w.FindPlaceId(", VALLADOLID, , VALLADOLID, CASTILLE-ET-LEON, ESPAGNE"), 1);
  w.AnalyzeGedcom(winnowtest::TestDataFile("bronte.ged").string(), false);
  ASSERT_GE(w.FindIndiv("I0001"), 0);
  EXPECT_EQ(w.getIndiv(w.FindIndiv("I0001"))->Name, "BRONTE");
}

TEST(WinnowTestData, AnselNamesOfRoyal92) {
  WinnowGEDCOM w;
  w.AnalyzeGedcom(winnowtest::TestDataFile("royal92.ged").string(), true);
  EXPECT_EQ(w.CharSet(), "ANSEL");
  int checked = 0;
  for (int32_t i = 0; i < w.LIndividualsCount; ++i) {
    const auto p = w.getIndiv(i);
    const std::string& text = p->gedcomString;
    const size_t at = text.find("1 NAME");
    if (at == std::string::npos) continue;
    // The raw NAME line, up to its CRLF or the end of the record text, is converted from ANSEL and
    // reduced to a normalized surname. The stored Name must equal that.
    const std::string line = MFunctions::AnselToAnsi(text.substr(at, text.find("\r\n", at) - at));
    EXPECT_EQ(p->Name, MFunctions::NormalizeName(MFunctions::Surname(line))) << p->Id;
    EXPECT_TRUE(IsFoldedUpperCase(p->Name)) << p->Id;
    ++checked;
  }
  // More than 3000 compared names keeps the loop from passing on almost nothing.
  EXPECT_GT(checked, 3000);
  ASSERT_GE(w.FindIndiv("I1"), 0);
  const auto victoria = w.getIndiv(w.FindIndiv("I1"));
  EXPECT_EQ(victoria->firstNames, "VICTORIA");
  EXPECT_EQ(victoria->Name, "HANOVER");
}

// Each summary must parse with pugixml. Every lnid must index the lnames list, and every event's
// pid the places list. as_int(-1) turns a missing attribute into -1, which fails the range check.
TEST(WinnowTestData, SummariesAreWellFormedAndTheirReferencesPointIntoTheLists) {
  for (const auto& file : GedcomFiles()) {
    WinnowGEDCOM w;
    const auto out = winnowtest::FreshFolder() / "summary.xml";
    w.SetFilename(out.string());
    w.SetStringAtBeginning("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    w.AnalyzeGedcom(file.string(), false);
    w.SynthetizeGedcom();
    w.GetXMLindividuals(9);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(out.c_str());
    ASSERT_TRUE(parsed) << file << ": " << parsed.description() << " at " << parsed.offset;
    const pugi::xml_node gedcom = doc.child("gedcom");
    EXPECT_EQ(gedcom.attribute("id").as_int(), 9);
    // std::distance over the child range counts the list entries.
    const auto lastNames = std::distance(gedcom.child("lnames").begin(), gedcom.child("lnames").end());
    const auto places = std::distance(gedcom.child("places").begin(), gedcom.child("places").end());
    EXPECT_EQ(lastNames, static_cast<long>(w.LastNames().size()));
    EXPECT_EQ(gedcom.child("places").first_child().attribute("txt").as_string(), std::string("-"));
    int individuals = 0;
    for (pugi::xml_node i : gedcom.child("indivs").children("i")) {
      ++individuals;
      const int lnid = i.attribute("lnid").as_int(-1);
      EXPECT_TRUE(lnid >= 0 && lnid < lastNames) << file << " " << i.attribute("id").as_string();
      for (pugi::xml_node event : i.children()) {
        const int pid = event.attribute("pid").as_int(-1);
        EXPECT_TRUE(pid >= 0 && pid < places) << file << " " << i.attribute("id").as_string();
      }
    }
    // Living people are left out, and counted.
    EXPECT_EQ(individuals + w.LivingLeftOut(), w.LIndividualsCount) << file;
    for (pugi::xml_node i : gedcom.child("indivs").children("i"))
      EXPECT_FALSE(w.IsLiving(w.FindIndiv(i.attribute("id").as_string()))) << file << " " << i.attribute("id").as_string();
  }
}

struct ExtractFile {
  std::string gedcom;  // the GEDCOM carried in the CDATA section
  std::string stats;   // the Stats element
};

// gedcom is the text between the CDATA opening and "]]></data>". stats is everything after that,
// which StatsText spells as the Stats element, the closing result tag and a CRLF.
ExtractFile SplitExtract(const std::string& file) {
  const std::string open = "<data><![CDATA[", close = "]]></data>";
  const size_t begin = file.find(open) + open.size();
  const size_t end = file.find(close);
  return {file.substr(begin, end - begin), file.substr(end + close.size())};
}

// Built byte for byte, including the two spaces after Stats, because it is compared as a whole
// string.
std::string StatsText(int indi, int fam, int minYear, int maxYear) {
  return "<Stats  nbindi='" + std::to_string(indi) + "' nbfam='" + std::to_string(fam) + "' minYear='" +
         std::to_string(minYear) + "' maxYear='" + std::to_string(maxYear) + "' /></result>\r\n";
}

// The Stats of an extract without stubs and link-only records, from its
// records: the years of the dates of life events (not of changes).
std::string StatsOfRecords(const WinnowGEDCOM& back) {
  // An extract with no dated life event keeps these starting values as its years.
  int minYear = 9999, maxYear = -9999;
  // Only DATE lines under these level-1 tags count; a change record's date does not.
  const std::set<std::string> events = {"BIRT", "CHR",  "BAPM", "DEAT", "BURI", "CREM", "ADOP", "BARM", "BASM",
                                        "BLES", "CHRA", "CONF", "FCOM", "ORDN", "NATU", "EMIG", "IMMI", "CENS",
                                        "PROB", "WILL", "GRAD", "RETI", "EVEN", "RESI", "MARR", "MARB", "MARC",
                                        "MARL", "MARS", "ENGA", "DIV",  "DIVF", "ANUL"};
  auto scan = [&](const std::string& text) {
    std::string event;
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      const std::string line = text.substr(at, end - at);
      // Each level-1 line sets the current tag. "1 DEAT Y" gives DEAT. "1 BIRT" gives BIRT,
      // because find sees no second space and the rest of the line is taken.
      if (line.rfind("1 ", 0) == 0) event = line.substr(2, line.find(' ', 2) - 2);
      if (line.rfind("2 DATE", 0) == 0 && events.count(event) > 0) {
        const std::string y = MFunctions::FirstYear(line);
        // An empty or zero year, as from "2 DATE ?", leaves the range unchanged.
        const int year = y.empty() ? 0 : std::stoi(y);
        if (year > 0) {
          minYear = std::min(minYear, year);
          maxYear = std::max(maxYear, year);
        }
      }
      at = end + 2;
    }
  };
  for (int32_t i = 0; i < back.LIndividualsCount; ++i) scan(back.getIndiv(i)->gedcomString);
  for (int32_t i = 0; i < back.LMarriagesCount; ++i) scan(back.getMarri(i)->gedcomString);
  return StatsText(back.LIndividualsCount, back.LMarriagesCount, minYear, maxYear);
}

// The identifiers of the records of a GEDCOM text, in order.
std::vector<std::string> RecordIds(const std::string& gedcom) {
  std::vector<std::string> ids;
  // Searching for "\n0 @" finds every record line except one on the very first line. Each id runs
  // from after its @ to the next @.
  for (size_t at = gedcom.find("\n0 @"); at != std::string::npos; at = gedcom.find("\n0 @", at + 1))
    ids.push_back(gedcom.substr(at + 4, gedcom.find('@', at + 4) - at - 4));
  return ids;
}

// Every answer to every individual of every file imports cleanly: every
// pointer resolves, levels step by at most one, no record comes twice.
TEST(WinnowTestData, EveryAnswerOfEveryIndividualIsSelfContained) {
  for (const auto& file : GedcomFiles()) {
    WinnowGEDCOM w;
    const auto out = winnowtest::FreshFolder() / "answer.xml";
    w.SetFilename(out.string());
    w.AnalyzeGedcom(file.string(), true);
    int faults = 0;
    // Once five answers of a file have faulted, its remaining individuals are skipped, keeping one
    // broken file from flooding the output.
    for (int32_t i = 0; i < w.LIndividualsCount && faults < 5; ++i) {
      const std::string id = w.getIndiv(i)->Id;
      for (int kind = 0; kind < 3; ++kind) {
        // Each call rewrites answer.xml, which is read back before the next call.
        if (kind == 0) w.GetASCE(id, "1");
        else if (kind == 1) w.GetDESC(id, "1");
        else w.GetFamily(id, "1");
        const std::string gedcom = SplitExtract(winnowtest::ReadFile(out)).gedcom;
        // "1 GEDC" followed by "2 VERS 7." in the header tells AnswerFaults to check the text as
        // GEDCOM 7.
        const std::string fault = winnowtest::AnswerFaults(gedcom, gedcom.find("\r\n1 GEDC\r\n2 VERS 7.") != std::string::npos);
        if (!fault.empty()) ++faults;
        EXPECT_EQ(fault, "") << file.filename() << " " << id << " kind " << kind;
      }
    }
  }
}

// Every FAMC and FAMS pointer of an individual must name a family of back, and every HUSB, WIFE
// and CHIL pointer of a family must name an individual. Tags are found anywhere in the record
// text, and XrefId reads the id from the rest of that line.
void ExpectLinksResolve(WinnowGEDCOM& back, const std::string& what) {
  auto check = [&](const std::string& text, std::initializer_list<const char*> tags, bool toFamily) {
    for (const char* tag : tags) {
      for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
        const std::string id = MFunctions::XrefId(text.substr(at, text.find("\r\n", at) - at));
        const int32_t found = toFamily ? back.FindFam(id) : back.FindIndiv(id);
        EXPECT_GE(found, 0) << what << ": " << tag << " " << id;
      }
    }
  };
  for (int32_t i = 0; i < back.LIndividualsCount; ++i) check(back.getIndiv(i)->gedcomString, {"1 FAMC", "1 FAMS"}, true);
  for (int32_t i = 0; i < back.LMarriagesCount; ++i)
    check(back.getMarri(i)->gedcomString, {"1 HUSB", "1 WIFE", "1 CHIL"}, false);
}

TEST(WinnowTestData, ExtractsReadBackWithEveryLinkResolving) {
  for (const auto& file : GedcomFiles()) {
    WinnowGEDCOM w;
    const auto out = winnowtest::FreshFolder() / "extract.xml";
    w.SetFilename(out.string());
    w.AnalyzeGedcom(file.string(), true);
    const int32_t n = w.LIndividualsCount;
    // Five individuals spread over the file: first, a third, half, two thirds and last. With n = 1
    // every pick is 0.
    for (int32_t pick : {0, n / 3, n / 2, 2 * n / 3, n - 1}) {
      const std::string id = w.getIndiv(pick)->Id;
      for (int kind = 0; kind < 3; ++kind) {
        const std::string what = file.filename().string() + " " + id + " kind " + std::to_string(kind);
        // Each call overwrites extract.xml, so the file is split right after its extraction.
        auto run = [&] {
          if (kind == 0) w.GetASCE(id, "1");
          else if (kind == 1) w.GetDESC(id, "1");
          else w.GetFamily(id, "1");
          return SplitExtract(winnowtest::ReadFile(out));
        };
        // Without stubs the extract holds exactly what its Stats count.
        w.SupplementaryLinks = "";
        const ExtractFile walk = run();
        WinnowGEDCOM back;
        back.AnalyzeGedcomData(walk.gedcom, true);
        // back re-reads the extract. Its Stats must equal those recomputed from its records, so
        // counts and years describe exactly what was written.
        EXPECT_EQ(walk.stats, StatsOfRecords(back)) << what;
        EXPECT_EQ(back.RecordTextCharSet(), w.RecordTextCharSet()) << what;

        // With stubs and link-only families every link resolves.
        w.SupplementaryLinks = ".../.../";
        const ExtractFile full = run();
        EXPECT_EQ(full.stats, walk.stats) << what;
        // The same records of the walk come first (without stubs, their links
        // to records outside the extract are left out).
        const auto records = static_cast<size_t>(w.ExtractedIndividuals() + w.ExtractedFamilies());
        std::vector<std::string> walked = RecordIds(walk.gedcom);
        std::vector<std::string> all = RecordIds(full.gedcom);
        walked.resize(std::min(records, walked.size()));
        all.resize(std::min(records, all.size()));
        EXPECT_EQ(all, walked) << what;
        // back now holds the extract with stubs. Every pointer in it must resolve, and the chosen
        // individual must be present.
        back.AnalyzeGedcomData(full.gedcom, true);
        ExpectLinksResolve(back, what);
        EXPECT_GE(back.FindIndiv(id), 0) << what;
      }
    }
  }
}

}  // namespace

namespace {

// Damaged copies of real files (bytes changed, lines cut, links broken) go
// through reading, summary and the three extracts; under the sanitizer build
// this catches what the fuzz target would, on every CI run.
TEST(WinnowTestData, DamagedFilesAreReadSummarisedAndExtracted) {
  // A fixed seed makes the damaged inputs the same on every run.
  std::mt19937 random(2024);
  const std::string sources[] = {winnowtest::ReadFile(winnowtest::TestDataFile("bronte.ged")),
                                 winnowtest::ReadFile(winnowtest::TestDataFile("basic.ged")),
                                 winnowtest::ReadFile(winnowtest::TestDataFile("shakespeare.ged"))};
  // Bytes that shape GEDCOM lines (line breaks, pointer marks, level digits, separators), plus a
  // NUL and three high bytes.
  const char replacements[] = {'\r', '\n', '@', '0', '1', '2', ' ', '/', '"', '\0', '\xE2', '\xC3', '\xFF'};
  const auto out = winnowtest::FreshFolder() / "out.xml";
  for (int round = 0; round < 150; ++round) {
    std::string bytes = sources[round % 3];
    const int edits = 1 + static_cast<int>(random() % 40);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const size_t at = random() % bytes.size();
      // The four edit kinds are: overwrite a byte, erase up to 63 bytes (erase stops at the end of
      // the string), insert a byte, or cut the rest. at is below the size, so each edit is valid,
      // and the loop stops once nothing is left.
      switch (random() % 4) {
        case 0: bytes[at] = replacements[random() % sizeof replacements]; break;
        case 1: bytes.erase(at, random() % 64); break;
        case 2: bytes.insert(at, 1, replacements[random() % sizeof replacements]); break;
        case 3: bytes.resize(at); break;
      }
    }
    WinnowGEDCOM w;
    w.SetFilename(out.string());
    // MaxGen takes values from 0 to 3.
    w.MaxGen = static_cast<int32_t>(random() % 4);
    // Every fifth round passes false as the second argument, and on those rounds the answer check
    // below is skipped.
    w.AnalyzeGedcomData(bytes, round % 5 != 0);
    w.SynthetizeGedcom();
    w.GetXMLindividuals(round);
    for (int32_t i = 0; i < w.LIndividualsCount && i < 4; ++i) {
      const std::string id = w.getIndiv(i)->Id;
      w.GetASCE(id, "1");
      w.GetDESC(id, "1");
      w.GetFamily(id, "1");
      // Whatever the damage, the answer's GEDCOM holds together.
      if (round % 5 != 0) {
        EXPECT_EQ(winnowtest::AnswerFaults(SplitExtract(winnowtest::ReadFile(out)).gedcom), "") << round << " " << id;
      }
    }
    // The boolean factors pick a single status. With LIndividualsCount 0 this is 0 *
    // StatusExtractionDone + 1 * StatusSynthesisDone; with any individual it is
    // StatusExtractionDone alone.
    EXPECT_EQ(w.Status(), StatusExtractionDone * (w.LIndividualsCount > 0) +
                              StatusSynthesisDone * (w.LIndividualsCount == 0));
  }
}

}  // namespace

namespace {

// The links of a GEDCOM file, read from its lines without the library.
struct Links {
  struct Person {
    bool female = false;
    std::vector<std::string> famc, fams;
  };
  struct Family {
    std::vector<std::string> husb, wife, chil;
  };
  std::map<std::string, Person> people;
  std::map<std::string, Family> families;

  // Each level-0 line starts a record. An INDI or FAM record gets a map entry that its later lines
  // fill; any other record clears both pointers, so its lines are ignored. Pointers into std::map
  // stay valid as entries are added.
  explicit Links(const std::string& bytes) {
    Person* person = nullptr;
    Family* family = nullptr;
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // xref is the text between the line's first two @, or empty with fewer than two: "1 FAMC
      // @F2@" gives F2. With no @ at all, at + 1 wraps to 0 and close is npos.
      const size_t at = line.find('@'), close = line.find('@', at + 1);
      const std::string xref = close == std::string::npos ? "" : line.substr(at + 1, close - at - 1);
      if (line.rfind("0 ", 0) == 0) {
        person = line.ends_with(" INDI") ? &people[xref] : nullptr;
        family = line.ends_with(" FAM") ? &families[xref] : nullptr;
      } else if (person && line.rfind("1 SEX F", 0) == 0) {
        person->female = true;
      } else if (person && line.rfind("1 FAMC", 0) == 0) {
        person->famc.push_back(xref);
      } else if (person && line.rfind("1 FAMS", 0) == 0) {
        person->fams.push_back(xref);
      } else if (family && line.rfind("1 HUSB", 0) == 0) {
        family->husb.push_back(xref);
      } else if (family && line.rfind("1 WIFE", 0) == 0) {
        family->wife.push_back(xref);
      } else if (family && line.rfind("1 CHIL", 0) == 0) {
        family->chil.push_back(xref);
      }
    }
  }

  // Generation of everyone reachable from `root` (1), by the shortest route
  // through `next`, up to `limit`.
  template <class Next>
  std::map<std::string, int> Generations(const std::string& root, int limit, Next&& next) const {
    // Breadth first: the root is generation 1, and each pass adds the next generation while g <
    // limit. With limit 3, passes 1 and 2 reach generations 2 and 3. emplace keeps the first
    // generation given, which this order makes the lowest, so someone reached by several routes
    // counts once. people.at throws if root is not in the file.
    std::map<std::string, int> gen{{root, 1}};
    std::vector<std::string> current{root};
    for (int g = 1; g < limit && !current.empty(); ++g) {
      std::vector<std::string> following;
      for (const std::string& id : current)
        for (const std::string& other : next(people.at(id)))
          if (people.count(other) && gen.emplace(other, g + 1).second) following.push_back(other);
      current = std::move(following);
    }
    return gen;
  }

  // Individuals and families of the ancestors extract: everyone within the
  // limit, and the first family each of them below the limit is a child of.
  std::pair<size_t, size_t> Ancestors(const std::string& root, int limit) const {
    // Only the first FAMC counts, and only if that family is in the file.
    auto parentsFamily = [&](const Person& p) -> const Family* {
      if (p.famc.empty() || !families.count(p.famc[0])) return nullptr;
      return &families.at(p.famc[0]);
    };
    const auto gen = Generations(root, limit, [&](const Person& p) {
      std::vector<std::string> parents;
      if (const Family* f = parentsFamily(p)) {
        if (!f->husb.empty()) parents.push_back(f->husb[0]);
        if (!f->wife.empty()) parents.push_back(f->wife[0]);
      }
      return parents;
    });
    std::set<std::string> fams;
    for (const auto& [id, g] : gen)
      if (g < limit && parentsFamily(people.at(id))) fams.insert(people.at(id).famc[0]);
    return {gen.size(), fams.size()};
  }

  // Individuals and families of the descendants extract: everyone within the
  // limit, each of their families, and the other spouse of each.
  std::pair<size_t, size_t> Descendants(const std::string& root, int limit) const {
    // Children come from every FAMS family found in the file.
    const auto gen = Generations(root, limit, [&](const Person& p) {
      std::vector<std::string> children;
      for (const std::string& f : p.fams)
        if (families.count(f))
          for (const std::string& c : families.at(f).chil) children.push_back(c);
      return children;
    });
    // Besides each reached person, each of their FAMS families in the file counts, even for people
    // at the limit. So does that family's first WIFE for a man, or first HUSB for a woman, if that
    // person is in the file.
    std::set<std::string> individuals, fams;
    for (const auto& [id, g] : gen) {
      individuals.insert(id);
      const Person& p = people.at(id);
      for (const std::string& f : p.fams) {
        if (!families.count(f)) continue;
        fams.insert(f);
        const auto& spouses = p.female ? families.at(f).husb : families.at(f).wife;
        if (!spouses.empty() && people.count(spouses[0])) individuals.insert(spouses[0]);
      }
    }
    return {individuals.size(), fams.size()};
  }
};

// WinnowGEDCOM's extract counts must equal those Links derives independently from the same bytes,
// for each root, direction and MaxGen. SupplementaryLinks is empty, so no stubs are counted.
TEST(WinnowTestData, ExtractsHoldEveryoneWithinTheGenerationLimit) {
  // Royal lines marry cousins: many ancestors are reached by several routes
  // of different lengths.
  const std::string bytes = winnowtest::ReadFile(winnowtest::TestDataFile("royal92.ged"));
  const Links links(bytes);
  WinnowGEDCOM w;
  const auto out = winnowtest::FreshFolder() / "extract.xml";
  w.SetFilename(out.string());
  w.AnalyzeGedcomData(bytes, true);
  w.SupplementaryLinks = "";
  struct Case {
    const char* who;
    const char* id;
    bool ancestors;
  };
  for (const Case& c : {Case{"Elizabeth II", "I52", true}, Case{"Victoria", "I1", false}, Case{"Victoria", "I1", true},
                        Case{"Edward III", "I1229", false}}) {
    for (int limit : {3, 6, 10, 15, 99}) {
      w.MaxGen = limit;
      if (c.ancestors) w.GetASCE(c.id, "1");
      else w.GetDESC(c.id, "1");
      const auto [individuals, families] = c.ancestors ? links.Ancestors(c.id, limit) : links.Descendants(c.id, limit);
      const std::string what = std::string(c.who) + (c.ancestors ? " ancestors " : " descendants ") + std::to_string(limit);
      EXPECT_EQ(w.ExtractedIndividuals(), static_cast<int32_t>(individuals)) << what;
      EXPECT_EQ(w.ExtractedFamilies(), static_cast<int32_t>(families)) << what;
    }
  }
}

}  // namespace
