// vesk-cli's search commands against the real server: genealogists sharing
// the test files from different towns, small pages.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "cli/clidispatcher.h"
#include "searchserver.h"

namespace {

// Splits output into lines and each line into tab-separated cells; an empty line gives an empty
// cell list, and a trailing tab adds no empty cell because getline fails at the end.
std::vector<std::vector<std::string>> Lines(const std::string& out) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    lines.push_back(fields);
  }
  return lines;
}

class CliSearchTest : public ::testing::Test {
 protected:
  // One server for the whole suite: three genealogists in different towns, each sharing one file,
  // with pages of three rows; if the binary is missing, Started stays false and every test skips.
  static void SetUpTestSuite() {
    Server = new SearchServer(KINTRAIL_SERVER_BINARY, VESK_CLI_BINARY);
    if (!Server->Available()) return;
    Started = Server->Start({{"ann", "Paris", 48.85341, 2.3488, {"kennedy.ged"}},
                             {"bob", "Lyon", 45.75, 4.85, {"EnglishTudorRoyalFamily.ged"}},
                             {"cat", "London", 51.5085, -0.1257, {"bach.ged"}}},
                            3);
  }
  // Deleting the server stops its process through SearchServer's destructor.
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    if (!Server->Available()) GTEST_SKIP() << "kintrail-server is not built in this tree";
    // A failed Start fails every test with the reason saved in Error.
    ASSERT_TRUE(Started) << Server->Error;
  }
  static SearchServer* Server;
  static bool Started;
};
SearchServer* CliSearchTest::Server = nullptr;
bool CliSearchTest::Started = false;

TEST_F(CliSearchTest, GenealogistsAndTheirIndividualsPageByPage) {
  // Searching as cat: a header, then one row for each genealogist whose files hold the surname.
  const CliResult search = Server->Run("cat", {"search", "Kennedy"});
  ASSERT_EQ(search.ExitCode, 0) << search.Err;
  const auto rows = Lines(search.Out);
  ASSERT_EQ(rows.size(), 3u) << search.Out;
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"LOGIN", "TOWN", "NAME", "FROM", "TO", "COUNT", "ACCOUNT"}));
  // The last column, the account identifier, is left out because the server assigns its value.
  EXPECT_EQ(std::vector<std::string>(rows[1].begin(), rows[1].end() - 1),
            (std::vector<std::string>{"ann", "Paris", "KENNEDY", "1823", "1999", "21"}));
  EXPECT_EQ(std::vector<std::string>(rows[2].begin(), rows[2].end() - 1),
            (std::vector<std::string>{"bob", "Lyon", "KENNEDY", "?", "?", "2"}))
      << "no years known: ?; two of the four undated Kennedys have no dated relative and are "
         "left out as living";
  // ann's account identifier, needed to list her individuals.
  const std::string ann = rows[1][6];

  // A year range that neither genealogist's Kennedys fall in gives the no-results line.
  EXPECT_EQ(Server->Run("cat", {"search", "Kennedy", "--years", "1500-1600"}).Out,
            "Your search returned no results.\n");

  const CliResult first = Server->Run("cat", {"individuals", "Kennedy", ann});
  ASSERT_EQ(first.ExitCode, 0) << first.Err;
  auto lines = Lines(first.Out);
  // Pages of three: header, three individuals and the page line make five lines.
  ASSERT_EQ(lines.size(), 5u) << first.Out;
  EXPECT_EQ(lines[0][0], "INDIVIDUAL");
  EXPECT_EQ(lines[1][1], "KENNEDY");
  // 21 individuals at three a page make 7 pages.
  EXPECT_EQ(lines[4][0], "Page 1 of 7");
  const CliResult second = Server->Run("cat", {"individuals", "Kennedy", ann, "--page", "2"});
  lines = Lines(second.Out);
  ASSERT_EQ(lines.size(), 5u) << second.Out;
  EXPECT_EQ(lines[4][0], "Page 2 of 7");
  // Different first identifiers on pages 1 and 2 show that --page moves through the list.
  EXPECT_NE(Lines(first.Out)[1][0], lines[1][0]) << "another page, other people";
  // A page past the end is clamped to the last, 7.
  EXPECT_EQ(
      Lines(Server->Run("cat", {"individuals", "Kennedy", ann, "--page", "99"}).Out).back()[0],
      "Page 7 of 7")
      << "past the end: the last page";
}

TEST_F(CliSearchTest, PlacesAndThePeopleOfAPlace) {
  const CliResult places =
      Server->Run("cat", {"places", "Kennedy", "--given", "john", "--years", "1800-2000"});
  ASSERT_EQ(places.ExitCode, 0) << places.Err;
  auto lines = Lines(places.Out);
  // Header, three places and the page line.
  ASSERT_EQ(lines.size(), 5u) << places.Out;
  EXPECT_EQ(lines[0], (std::vector<std::string>{"PLACE", "FROM", "TO", "COUNT"}));
  EXPECT_EQ(lines[1],
            (std::vector<std::string>{"BOSTON, , SUFFOLK COUNTY, MA, USA", "1854", "1855", "1"}));
  // Two pages of three, so four to six places match these filters.
  EXPECT_EQ(lines[4][0], "Page 1 of 2");
  lines = Lines(Server
                    ->Run("cat", {"places", "Kennedy", "--given", "john", "--years", "1800-2000",
                                  "--page", "2"})
                    .Out);
  EXPECT_EQ(lines.back()[0], "Page 2 of 2");
  // --min 8 keeps places with at least 8 people: header, one place, page line.
  EXPECT_EQ(Lines(Server->Run("cat", {"places", "Kennedy", "--min", "8"}).Out).size(), 3u)
      << "one place with at least 8, and the page line";

  // The place is named exactly as the places command prints it.
  const CliResult people =
      Server->Run("cat", {"people", "Kennedy", "BOSTON, , SUFFOLK COUNTY, MA, USA"});
  ASSERT_EQ(people.ExitCode, 0) << people.Err;
  lines = Lines(people.Out);
  ASSERT_EQ(lines.size(), 5u) << people.Out;
  EXPECT_EQ(lines[0], (std::vector<std::string>{"INDIVIDUAL", "LAST NAME", "FIRST NAME", "BORN",
                                                "DIED", "LOGIN", "ACCOUNT"}));
  // Each row starts with a numeric individual identifier, and the test expects every one to belong
  // to ann.
  for (size_t i = 1; i <= 3; ++i) {
    EXPECT_TRUE(std::regex_match(lines[i][0], std::regex("[0-9]+"))) << lines[i][0];
    EXPECT_EQ(lines[i][5], "ann");
  }
  // Two pages, so four to six Kennedys are in Boston.
  EXPECT_EQ(lines[4][0], "Page 1 of 2");
}

// --variants: every spelling sharing a sound code; each row names the
// spelling it was found through.
TEST_F(CliSearchTest, SpellingVariantsOnEverySearch) {
  // Without --variants the misspelling finds nothing.
  EXPECT_EQ(Server->Run("cat", {"search", "Kenedy"}).Out, "Your search returned no results.\n");
  const CliResult search = Server->Run("cat", {"search", "--variants", "Kenedy"});
  ASSERT_EQ(search.ExitCode, 0) << search.Err;
  const auto rows = Lines(search.Out);
  ASSERT_EQ(rows.size(), 3u) << search.Out;
  // Found through the variant, the row shows KENNEDY with the same count, 21, as a search for
  // Kennedy.
  EXPECT_EQ(rows[1][2], "KENNEDY");
  EXPECT_EQ(rows[1][5], "21");
  const std::string ann = rows[1][6];
  // The misspelled surname with --variants pages through the same 7 pages.
  const auto individuals = Lines(Server->Run("cat", {"individuals", "Kenedy", ann, "--variants"}).Out);
  ASSERT_EQ(individuals.size(), 5u);
  EXPECT_EQ(individuals[1][1], "KENNEDY");
  EXPECT_EQ(individuals[4][0], "Page 1 of 7");
  const auto places =
      Lines(Server->Run("cat", {"places", "Kenedy", "--variants", "--min", "8"}).Out);
  EXPECT_EQ(places.size(), 3u) << "as for Kennedy itself";
  const auto people = Lines(
      Server->Run("cat", {"people", "Kenedy", "BOSTON, , SUFFOLK COUNTY, MA, USA", "--variants"}).Out);
  ASSERT_EQ(people.size(), 5u);
  EXPECT_EQ(people[1][1], "KENNEDY");
}

// Exit 2 for errors found while reading the words (missing arguments, unknown options, an option
// without its value), 1 for values rejected afterwards: non-numbers, a year range without a dash,
// or page 0.
TEST_F(CliSearchTest, WrongWordsAndValues) {
  const struct {
    std::vector<std::string> Args;
    int ExitCode;
    const char* Err;
  } cases[] = {
      {{"search"}, 2, "usage: vesk-cli [config=PATH] search SURNAME [--years FROM-TO]"},
      {{"search", "Kennedy", "--colour", "red"}, 2, "unknown option --colour"},
      {{"places", "Kennedy", "--page"}, 2, "--page needs a value"},
      {{"people", "Kennedy"}, 2, "usage: vesk-cli [config=PATH] people"},
      {{"individuals", "Kennedy", "12x"}, 1, "ACCOUNTID must be a number: 12x"},
      {{"search", "Kennedy", "--years", "19x0-2000"}, 1, "--years must be a number: 19x0"},
      {{"search", "Kennedy", "--years", "1900"}, 1, "--years takes FROM-TO: 1900"},
      {{"places", "Kennedy", "--page", "0"}, 1, "--page starts at 1"},
  };
  for (const auto& c : cases) {
    const CliResult r = Server->Run("cat", c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Err;
    // Only a fragment of standard error is matched.
    EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
  }
}

}  // namespace
