/*
 * Helpers shared by the winnow tests: a per-test scratch folder, binary file reading and writing,
 * fixtures built line by line, and a checker that scans a GEDCOM text once for structural faults.
 * AnswerFaults collects record identifiers and pointer values during that single pass, then
 * matches them only at the end.
 */
#include "testsupport.h"

#include <cctype>
#include <fstream>
#include <set>
#include <vector>
#include <gtest/gtest.h>
#include <sstream>

namespace winnowtest {

// The folder is named after the running test, with '/' turned into '_' so that a parameterized
// test name stays one folder. It is wiped before being recreated, so files from an earlier run
// never leak in. Outside a test it is named "folder".
std::filesystem::path FreshFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "folder";
  for (char& c : name)
    if (c == '/') c = '_';
  const auto folder = std::filesystem::current_path() / "tmp" / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string Lines(std::initializer_list<std::string_view> lines, std::string_view lineEnd) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    text.append(lineEnd);
  }
  return text;
}

std::filesystem::path TestDataFile(std::string_view name) {
  return std::filesystem::path(KINTRAIL_TESTDATA_DIR) / "gedcom" / name;
}

// What would keep a GEDCOM text from importing cleanly into a genealogy
// program: a line that is no GEDCOM line, a line more than one level below
// the line before it, a record written twice, a pointer to no record of the
// text (compared exactly, as the importing program does). Empty when none.
std::string AnswerFaults(const std::string& gedcom, bool version7) {
  std::set<std::string> records;
  std::vector<std::string> pointers;
  int previous = -1;
  // Lines are split on CR LF only, so a lone LF stays inside a line and makes it fail the checks
  // below.
  for (size_t at = 0; at < gedcom.size();) {
    size_t end = gedcom.find("\r\n", at);
    if (end == std::string::npos) end = gedcom.size();
    const std::string line = gedcom.substr(at, end - at);
    at = end + 2;
    size_t p = 0;
    int level = 0;
    while (p < line.size() && p < 2 && std::isdigit(static_cast<unsigned char>(line[p]))) level = level * 10 + (line[p++] - '0');
    if (p == 0 || p >= line.size() || line[p] != ' ') return "not a GEDCOM line: " + line;
    // previous starts at -1, so the first line must be level 0; after a level-1 line, a level-3
    // line is a jump.
    if (level > previous + 1) return "level jumps: " + line;
    previous = level;
    ++p;
    if (line[p] == '@') {
      const size_t close = line.find('@', p + 1);
      if (level != 0 || close == std::string::npos) return "cross-reference below level 0: " + line;
      // The identifier is the text between the two '@', so "@I1@" registers "I1".
      if (!records.insert(line.substr(p + 1, close - p - 1)).second) return "record twice: " + line;
      continue;
    }
    const size_t space = line.find(' ', p);
    if (space == std::string::npos) continue;
    const std::string value = line.substr(space + 1);
    // A pointer is a value that is exactly "@id@" with no other '@'; "@@..." and "@#..." are
    // escapes, not pointers. "@I1@" yields "I1".
    if (value.size() >= 3 && value.front() == '@' && value.back() == '@' && value[1] != '@' && value[1] != '#' &&
        value.find('@', 1) == value.size() - 1) {
      const std::string id = value.substr(1, value.size() - 2);
      if (!(version7 && id == "VOID")) pointers.push_back(id);
    }
  }
  // Pointers are resolved only after every line has been read, so a pointer may name a record that
  // appears later.
  for (const std::string& id : pointers)
    if (records.count(id) == 0) return "pointer to no record: @" + id + "@";
  return "";
}

}  // namespace winnowtest
