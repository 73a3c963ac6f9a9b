// The installed layout, made by `cmake --install` of this build tree into a
// folder of the test's own: what lands where, that every file the programs
// load from beside themselves in the build tree is installed too, and that
// the installed programs start with their libraries and files found.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct CommandResult {
  int status = -1;
  std::string output;
};

CommandResult RunCommand(const std::string& command) {
  CommandResult run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  size_t got = 0;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    run.output.append(buffer.data(), got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

class InstalledLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Cases may run at once, each in a process of its own: one copy each.
    prefix_ = fs::absolute("prefix-" + std::to_string(getpid()));
    const CommandResult install =
        RunCommand(std::string("'") + KINTRAIL_CMAKE_COMMAND + "' --install " +
                   Quoted(KINTRAIL_BINARY_DIR) + " --prefix " + Quoted(prefix_));
    installed_ = install.status == 0;
    if (!installed_) std::fprintf(stderr, "cmake --install failed:\n%s\n", install.output.c_str());
  }
  static void TearDownTestSuite() { fs::remove_all(prefix_); }
  void SetUp() override { ASSERT_TRUE(installed_); }

  static fs::path prefix_;
  static bool installed_;
};

fs::path InstalledLayout::prefix_;
bool InstalledLayout::installed_ = false;

}  // namespace

TEST_F(InstalledLayout, FilesLandInTheirFolders) {
  const char* const expected[] = {"bin/vesk",
                                  "bin/vesk-cli",
                                  "bin/ktviewer",
                                  "bin/winnow",
                                  "bin/bngt32",
                                  "bin/kintrail-server",
                                  "lib/kintrail/" WINNOW_SONAME,
                                  "lib/kintrail/" BNGT32_SONAME,
                                  "lib/kintrail/" MESSAGEPUMP_SONAME,
                                  "lib/kintrail-server/" WINNOW_SONAME,
                                  "lib/kintrail-server/" MESSAGEPUMP_SONAME,
                                  "share/kintrail/images/WORLD.jpg",
                                  "share/kintrail/images/sendrequest.jpg",
                                  "share/kintrail/en/shared.html",
                                  "share/kintrail/fr/shared.html",
                                  "share/kintrail/de/shared.html",
                                  "share/kintrail/shared.css",
                                  "share/kintrail/logo.jpg",
                                  "share/applications/kintrail-vesk.desktop",
                                  "share/applications/ktviewer.desktop",
                                  "share/mime/packages/kintrail-gedcom.xml",
                                  "share/man/man1/vesk.1.gz",
                                  "share/man/man8/kintrail-server.8.gz",
                                  "share/doc/kintrail/copyright",
                                  "share/doc/kintrail-server/copyright",
                                  "lib/systemd/system/kintrail-server.service"};
  for (const char* file : expected) EXPECT_TRUE(fs::is_regular_file(prefix_ / file)) << file;
  for (const char* icon : {"kintrail", "ktviewer"}) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
      const std::string path = "share/icons/hicolor/" + std::to_string(size) + "x" +
                               std::to_string(size) + "/apps/" + icon + ".png";
      EXPECT_TRUE(fs::is_regular_file(prefix_ / path)) << path;
    }
  }
  // Nothing a developer needs only: no headers, no unversioned library links.
  EXPECT_FALSE(fs::exists(prefix_ / "include"));
  EXPECT_FALSE(fs::exists(prefix_ / "lib/kintrail/libwinnowgedcom.so"));
}

// A picture, page or map added beside the programs in the build tree without
// an install rule would be missing from every installed copy.
TEST_F(InstalledLayout, EveryFileDeliveredBesideTheProgramsIsInstalled) {
  const fs::path bin = fs::path(KINTRAIL_BINARY_DIR) / "bin";
  int delivered = 0;
  // Other tests may write into build/bin meanwhile: a vanishing entry is skipped.
  std::error_code error;
  for (fs::recursive_directory_iterator it(bin, error), end; !error && it != end;
       it.increment(error)) {
    const fs::directory_entry& entry = *it;
    std::error_code ignored;
    if (!entry.is_regular_file(ignored)) continue;
    const fs::path relative = entry.path().lexically_relative(bin);
    const std::string extension = relative.extension().string();
    if (extension != ".jpg" && extension != ".png" && extension != ".html" && extension != ".css")
      continue;
    // The desktop icon is installed into the icon theme instead.
    if (relative == "kintrail.png") continue;
    ++delivered;
    EXPECT_TRUE(fs::is_regular_file(prefix_ / "share/kintrail" / relative)) << relative;
  }
  EXPECT_GE(delivered, 10);
}

TEST_F(InstalledLayout, InstalledProgramsStartWithTheirLibrariesAndFiles) {
  // Exit status 127 or a loader message would mean a library was not found.
  const struct {
    const char* command;
    int status;
  } programs[] = {{"bin/vesk-cli --help", 0},
                  {"bin/winnow", 2},
                  {"bin/bngt32 --help", 0},
                  {"bin/kintrail-server --help", 0}};
  for (const auto& program : programs) {
    const CommandResult run = RunCommand(Quoted(prefix_) + "/" + program.command);
    EXPECT_EQ(run.status, program.status) << program.command << ":\n" << run.output;
    EXPECT_EQ(run.output.find("error while loading shared libraries"), std::string::npos)
        << run.output;
  }
  // The installed server finds the installed gazetteer (when the build has one).
  const fs::path gazetteer = prefix_ / "share/kintrail-server/cities500.txt";
  if (!fs::exists(gazetteer))
    GTEST_SKIP() << "no gazetteer in this build (scripts/bootstrap installs it)";
  fs::remove("installed.db");
  const CommandResult stats =
      RunCommand(Quoted(prefix_ / "bin/kintrail-server") + " --db installed.db stats");
  EXPECT_EQ(stats.status, 0) << stats.output;
  EXPECT_NE(stats.output.find("towns from " + fs::canonical(gazetteer).string()), std::string::npos)
      << stats.output;
  fs::remove("installed.db");
}
