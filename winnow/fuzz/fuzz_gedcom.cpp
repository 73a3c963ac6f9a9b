// Reads arbitrary bytes as a GEDCOM file, then summarises it and writes the
// three extracts of a few of the individuals it found. Every document must
// be well-formed XML: the target stops on the first one that is not.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include <kintrail/winnow/winnowgedcom.h>

#include "../tests/wellformed.h"

namespace {

std::string ReadOutput(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void Check(const std::string& problem, const char* what) {
  if (problem.empty()) return;
  std::fprintf(stderr, "ill-formed %s: %s\n", what, problem.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string output = "/dev/shm/winnow_fuzz_" + std::to_string(::getpid()) + ".out";
  kt::winnow::WinnowGEDCOM w;
  w.SetFilename(output);
  w.SetStringAtBeginning("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
  w.AnalyzeGedcomData(std::string_view(reinterpret_cast<const char*>(data), size), true);
  w.SynthetizeGedcom();
  w.GetXMLindividuals(1);
  Check(winnowtest::SummaryProblem(ReadOutput(output)), "summary");
  const int32_t count = w.LIndividualsCount;
  for (int32_t i = 0; i < count && i < 3; ++i) {
    const std::string id = w.getIndiv(i)->Id;
    w.GetASCE(id, "q");
    Check(winnowtest::ExtractProblem(ReadOutput(output)), "ancestors");
    w.GetDESC(id, "q");
    Check(winnowtest::ExtractProblem(ReadOutput(output)), "descendants");
    w.GetFamily(id, "q");
    Check(winnowtest::ExtractProblem(ReadOutput(output)), "family");
  }
  return 0;
}
