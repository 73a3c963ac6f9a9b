// The `winnow` command line, through the function its main() calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "testsupport.h"
#include "winnowcommand.h"

using kt::winnow::RunWinnowCommand;

namespace {

// Holds the exit code and everything the command wrote to each stream.
struct CommandRun {
  int code;
  std::string out, err;
};

// The command writes to the streams it is given, so a test can read its output without starting a
// process.
CommandRun Winnow(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = RunWinnowCommand(args, out, err);
  return {code, out.str(), err.str()};
}

TEST(WinnowCli, StatsCountsAndCharacterSet) {
  const CommandRun r = Winnow({"stats", winnowtest::TestDataFile("royal92.ged").string()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("charset: ANSEL\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("individuals: 3010\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("marriages: 1422\n"), std::string::npos) << r.out;
}

TEST(WinnowCli, SummaryWithIdAndBeginning) {
  const auto out = winnowtest::FreshFolder() / "s.xml";
  const CommandRun r = Winnow({"summary", winnowtest::TestDataFile("basic.ged").string(), "-o", out.string(), "--id", "42",
                        "--begin", "<?xml version=\"1.0\"?>"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The first 39 characters are the 21-character --begin text, CR LF, and the 16-character opening
  // element that carries the --id value.
  EXPECT_EQ(winnowtest::ReadFile(out).substr(0, 39), "<?xml version=\"1.0\"?>\r\n<gedcom id=\"42\">");
}

TEST(WinnowCli, Extracts) {
  const auto folder = winnowtest::FreshFolder();
  for (const char* kind : {"ascendants", "descendants", "family"}) {
    const auto out = folder / (std::string(kind) + ".xml");
    const CommandRun r = Winnow({"extract", kind, winnowtest::TestDataFile("kennedy.ged").string(), "I1", "--question", "77",
                          "-o", out.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string file = winnowtest::ReadFile(out);
    // The 27 characters are CR LF and the start of the result element carrying the --question
    // value, up to the opening of its first child.
    EXPECT_EQ(file.substr(0, 27), "\r\n<result questionid='77'><") << kind;
    EXPECT_NE(file.find("0 @I1@ INDI\r\n"), std::string::npos) << kind;
  }
}

// One line per text, in order: key, then codes; a text without letters has
// its key (maybe empty) and no code; texts that look like options are names.
TEST(WinnowCli, NameKeysAndSoundCodes) {
  // "-" is taken as a name with no letters, so its line holds only its key. The UTF-8 text keys as
  // MULLER.
  const CommandRun r = Winnow({"name", "Peters", "Schwarzenegger", "O'Brien", "-", "M\xC3\xBCller", "Jackson"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "PETERS 739400 734000\n"
            "SCHWARZENEGGER 474659 479465\n"
            "O'BRIEN 079600\n"
            "-\n"
            "MULLER 689000\n"
            "JACKSON 154600 145460 454600 445460\n");
}

TEST(WinnowCli, ARequestAboutALivingPersonWritesNothing) {
  const auto folder = winnowtest::FreshFolder();
  const auto ged = folder / "family.ged";
  winnowtest::WriteFile(ged, winnowtest::Lines({"0 HEAD", "0 @I1@ INDI", "1 NAME Ann /Lee/", "1 BIRT", "2 DATE 1990",
                                                "0 @I2@ INDI", "1 NAME Bob /Lee/", "1 DEAT Y", "0 TRLR"}));
  const auto out = folder / "answer.xml";
  // The file's spelling, lower case and the @-wrapped form all name the living I1. Each attempt
  // fails with code 1, and no answer file may be created.
  for (const char* id : {"I1", "i1", "@I1@"}) {
    const CommandRun r = Winnow({"extract", "descendants", ged.string(), id, "--question", "5", "-o", out.string()});
    EXPECT_EQ(r.code, 1) << id;
    EXPECT_NE(r.err.find("is a living person"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << id;
  }
  // The stats command reports how many individuals the living rule holds back.
  const CommandRun stats = Winnow({"stats", ged.string()});
  EXPECT_NE(stats.out.find("living: 1\n"), std::string::npos) << stats.out;
  // I2 has a death line, so the same extraction about him succeeds.
  EXPECT_EQ(Winnow({"extract", "family", ged.string(), "I2", "--question", "5", "-o", out.string()}).code, 0);
}

TEST(WinnowCli, UsageAndFailures) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string inErr;
  };
  const std::string ged = winnowtest::TestDataFile("basic.ged").string();
  // Code 2 marks a usage error and code 1 a file that cannot be read or written. In each case the
  // message must contain the given text or path.
  for (const Case& c : std::vector<Case>{
           {{}, 2, "usage"},
           {{"frobnicate", ged}, 2, "usage"},
           {{"summary", ged}, 2, "usage"},  // no -o
           {{"summary", ged, "-o"}, 2, "needs a value"},
           {{"summary", ged, "-o", "x.xml", "--id", "12a"}, 2, "number"},
           {{"extract", "cousins", ged, "I1", "--question", "1", "-o", "x.xml"}, 2, "unknown extract"},
           {{"extract", "family", ged, "I1", "-o", "x.xml"}, 2, "usage"},  // no --question
           {{"name"}, 2, "usage"},
           {{"stats", "/no/such/file.ged"}, 1, "/no/such/file.ged"},
           {{"summary", ged, "-o", "/no/such/folder/x.xml"}, 1, "/no/such/folder/x.xml"},
       }) {
    const CommandRun r = Winnow(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
  }
}

}  // namespace
