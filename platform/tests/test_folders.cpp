#include "kintrail/platform/folders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A throw-away tree under the test's working folder.
class FolderTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::absolute("folder-tree-" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }
  void Touch(const std::string& relative) const {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    std::ofstream(Path(relative)) << "x";
  }

  fs::path root_;
};

}  // namespace

TEST(Folders, ProgramFolderHoldsTheExecutable) {
  const std::string folder = kt::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(folder + "platform_test_folders"));
}

TEST(Folders, DataFolderIsTheWritableProgramFolder) {
  // The build tree is writable, as a portable install is.
  EXPECT_EQ(kt::DataFolder(), kt::ProgramFolder());
}

TEST(Folders, XdgVariablesAndTheirDefaults) {
  setenv("HOME", "/home/ann", 1);
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(kt::XdgDataHome(), "/home/ann/.local/share/");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(kt::XdgDataHome(), "/home/ann/.local/share/");
  setenv("XDG_STATE_HOME", "/var/state", 1);
  EXPECT_EQ(kt::XdgStateHome(), "/var/state/");
}

// Where a delivered file is found: beside the program (build tree, portable
// install) first, then in the installed layout's share folder.
TEST_F(FolderTree, DeliveredFilesBesideTheProgramOrInTheInstalledLayout) {
  const std::string bin = Path("bin") + "/";
  const std::string share = Path("share/kintrail") + "/";
  fs::create_directories(bin);
  // Build tree: no share folder, files beside the program; a missing file
  // still names the program folder.
  Touch("bin/images/WORLD.jpg");
  EXPECT_EQ(kt::DeliveredFolderFrom(bin, "images/WORLD.jpg"), bin);
  EXPECT_EQ(kt::DeliveredFolderFrom(bin, "en/shared.html"), bin);

  // Installed layout: found under ../share/kintrail, which also stands for a
  // missing file so that a message names the place it belongs.
  Touch("share/kintrail/en/shared.html");
  Touch("share/kintrail-server/cities500.txt");
  const struct {
    const char* name;
    const char* share;
    std::string expected;
  } cases[] = {
      {"images/WORLD.jpg", "kintrail", bin},  // beside the program wins
      {"en/shared.html", "kintrail", share},
      {"fr/shared.html", "kintrail", share},  // missing, installed layout
      {"cities500.txt", "kintrail-server", Path("share/kintrail-server") + "/"},
      {"cities500.txt", "kintrail", share},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kt::DeliveredFolderFrom(bin, c.name, c.share), c.expected)
        << c.name << " in " << c.share;
  }
  // The folder is given without "bin/..", as a user would write it.
  EXPECT_EQ(kt::DeliveredFolderFrom(bin, "en/shared.html").find(".."), std::string::npos);
}

TEST_F(FolderTree, DeliveredFileOfTheRunningProgram) {
  // The test runs from the build tree, where the files lie beside it.
  EXPECT_EQ(kt::DeliveredFile("platform_test_folders"),
            kt::ProgramFolder() + "platform_test_folders");
}

// Where a program writes its data: beside itself only in a writable portable
// folder; an installed program (even run as root) or a read-only folder
// writes under $XDG_DATA_HOME/kintrail/.
TEST_F(FolderTree, DataFolderChoice) {
  setenv("XDG_DATA_HOME", Path("xdg").c_str(), 1);
  const std::string xdg = Path("xdg") + "/kintrail/";

  fs::create_directories(Path("portable"));
  EXPECT_EQ(kt::DataFolderFrom(Path("portable") + "/"), Path("portable") + "/");

  fs::create_directories(Path("usr/bin"));
  fs::create_directories(Path("usr/share/kintrail"));
  EXPECT_EQ(kt::DataFolderFrom(Path("usr/bin") + "/"), xdg);
  EXPECT_TRUE(fs::is_directory(xdg)) << "created on demand";

  // A folder that cannot be written (checked by a missing one, since the
  // tests may run as root).
  EXPECT_EQ(kt::DataFolderFrom(Path("gone") + "/"), xdg);
  if (geteuid() != 0) {
    fs::create_directories(Path("readonly"));
    fs::permissions(Path("readonly"), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(kt::DataFolderFrom(Path("readonly") + "/"), xdg);
    fs::permissions(Path("readonly"), fs::perms::owner_all);
  }
}
