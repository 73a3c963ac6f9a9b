// Whatever the input bytes, the summary and the extracts are well-formed XML
// that pugixml reads back: random bytes, random GEDCOM-like lines, and every
// byte value in names, places and identifiers under each character set.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <kintrail/platform/text.h>
#include <kintrail/winnow/winnowgedcom.h>

#include "testsupport.h"
#include "wellformed.h"

using kt::winnow::WinnowGEDCOM;

namespace {

// The client's declaration: every byte from 32 up is a character.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

struct Outputs {
  std::filesystem::path file = winnowtest::FreshFolder() / "out.xml";
  std::string questionId = "7";

  // Reads `bytes`, writes the summary and the three extracts of up to
  // `people` individuals; the first problem found, or "".
  std::string ProblemOf(const std::string& bytes, int people = 3, WinnowGEDCOM* keep = nullptr) {
    WinnowGEDCOM own;
    WinnowGEDCOM& w = keep ? *keep : own;
    w.SetFilename(file.string());
    w.SetStringAtBeginning(kDeclaration);
    w.AnalyzeGedcomData(bytes, true);
    w.SynthetizeGedcom();
    Fresh();
    w.GetXMLindividuals(1);
    if (std::string problem = winnowtest::SummaryProblem(winnowtest::ReadFile(file)); !problem.empty())
      return "summary: " + problem;
    for (int32_t i = 0; i < w.LIndividualsCount && i < people; ++i) {
      const std::string id = w.getIndiv(i)->Id;
      for (int kind = 0; kind < 3; ++kind) {
        Fresh();
        if (kind == 0) w.GetASCE(id, questionId);
        else if (kind == 1) w.GetDESC(id, questionId);
        else w.GetFamily(id, questionId);
        if (std::string problem = winnowtest::ExtractProblem(winnowtest::ReadFile(file)); !problem.empty())
          return "extract " + std::to_string(kind) + " of " + id + ": " + problem;
      }
    }
    return "";
  }

  // A file emptied by truncation is flushed to disk when closed (ext4):
  // thousands of outputs go faster to a new file each time.
  void Fresh() const { std::filesystem::remove(file); }
};

std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

TEST(WinnowWellFormed, RandomBytes) {
  std::mt19937 random(17);
  Outputs outputs;
  for (int round = 0; round < 400; ++round) {
    std::string bytes(random() % 300, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    // Half of them inside a record, so that they reach the fields.
    if (round % 2 == 1) bytes = "0 @I1@ INDI\r\n1 NAME " + bytes + "\r\n0 TRLR\r\n";
    const std::string problem = outputs.ProblemOf(bytes);
    ASSERT_EQ(problem, "") << Printable(bytes);
  }
}

// A line of a GEDCOM-like file: known levels, tags and links, values of
// random bytes.
std::string RandomLine(std::mt19937& random) {
  auto pick = [&](std::initializer_list<const char*> from) { return std::string(from.begin()[random() % from.size()]); };
  auto bytes = [&](size_t most) {
    std::string text(random() % (most + 1), '\0');
    for (char& c : text) c = static_cast<char>(random() % 4 == 0 ? random() % 32 : random());
    return text;
  };
  auto id = [&] { return random() % 5 == 0 ? bytes(4) : pick({"I1", "I2", "I3", "F1", "F2"}); };
  switch (random() % 4) {
    case 0: return "0 @" + id() + "@ " + pick({"INDI", "INDI", "FAM", "HEAD", "NOTE"});
    case 1: {
      const std::string tag = pick({"NAME", "SEX", "FAMC", "FAMS", "HUSB", "WIFE", "CHIL", "BIRT", "CHR", "DEAT", "OCCU",
                                    "CHAR", "NOTE"});
      if (tag == "CHAR") return "1 CHAR " + pick({"ANSEL", "UTF-8", "IBMPC", "ANSI", "ASCII"});
      if (random() % 2 == 0) return "1 " + tag + " @" + id() + "@";
      return "1 " + tag + " " + bytes(12) + "/" + bytes(6) + "/" + bytes(4);
    }
    case 2: return pick({"2 DATE ", "2 PLAC ", "3 DATE "}) + bytes(16);
    default: return bytes(20);
  }
}

TEST(WinnowWellFormed, RandomGedcomLikeLines) {
  std::mt19937 random(23);
  Outputs outputs;
  for (int round = 0; round < 400; ++round) {
    std::string bytes = round % 7 == 0 ? "\xEF\xBB\xBF" : "";
    bytes += "0 HEAD\r\n";
    for (int n = 3 + static_cast<int>(random() % 40); n > 0; --n) bytes += RandomLine(random) + (random() % 3 ? "\r\n" : "\n");
    bytes += "0 TRLR\r\n";
    if (round % 11 == 0) {  // as UTF-16: each byte a code unit
      std::string wide;
      for (char c : bytes) wide += {c, '\0'};
      bytes = wide;
    }
    const std::string problem = outputs.ProblemOf(bytes);
    ASSERT_EQ(problem, "") << Printable(bytes);
  }
}

TEST(WinnowWellFormed, EveryByteValueInNamesPlacesAndIdentifiers) {
  Outputs outputs;
  // The last one is no character set: the file's own words are carried
  // into the extracts' header.
  for (const char* charSet : {"ANSI", "ANSEL", "UTF-8", "IBMPC", "ANS]]>EL"}) {
    for (int value = 0; value < 256; ++value) {
      const std::string b(1, static_cast<char>(value));
      const std::string bytes = "0 HEAD\r\n1 CHAR " + std::string(charSet) + "\r\n0 @I" + b + "@ INDI\r\n1 NAME A" + b +
                                "B /C" + b + b + "D/\r\n1 BIRT\r\n2 PLAC P" + b + "\r\n1 FAMS @F" + b +
                                "@\r\n0 @J@ INDI\r\n1 NAME " + b + " /" + b + "/\r\n1 FAMS @F" + b + "@\r\n0 @F" + b +
                                "@ FAM\r\n1 HUSB @I" + b + "@\r\n1 WIFE @J@\r\n0 TRLR\r\n";
      const std::string what = std::string(charSet) + " byte " + std::to_string(value);
      WinnowGEDCOM w;
      // The texts a host passes through go in too.
      outputs.questionId = "q'" + b + "<&";
      w.SupplementaryLinks = "S" + b + "]]>";
      ASSERT_EQ(outputs.ProblemOf(bytes, 2, &w), "") << what;
      w.headerGEDCOM = "0 HEAD\r\n1 NOTE ]]>" + b;
      outputs.Fresh();
      w.GetFamily("J", outputs.questionId);
      ASSERT_EQ(winnowtest::ExtractProblem(winnowtest::ReadFile(outputs.file)), "") << what;

      // Nothing but control bytes is lost: the last names read back are the
      // model's (tabs read back as spaces, as XML reads attributes).
      outputs.Fresh();
      w.GetXMLindividuals(1);
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_file(outputs.file.c_str())) << what;
      std::vector<std::string> names;
      for (pugi::xml_node ln : doc.child("gedcom").child("lnames").children("ln")) names.push_back(ln.attribute("txt").value());
      ASSERT_EQ(names.size(), w.LastNames().size()) << what;
      for (size_t i = 0; i < names.size(); ++i) {
        std::string expected = kt::Win1252ToUtf8(w.LastNames()[i]);
        for (char& c : expected)
          if (c == '\t') c = ' ';
        EXPECT_EQ(names[i], expected) << what;
      }
    }
  }
}

}  // namespace
