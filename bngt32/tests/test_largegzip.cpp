// A 1 GB sparse file gzipped by the client's call on several threads and read
// back by every reader (label "slow": a minute or so on a loaded machine).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "testsupport.h"

namespace bngt32test {
namespace {

class Bngt32LargeGzip : public TempFolderTest {
protected:
  void TearDown() override {
    ::unsetenv("BNGT32_THREADS");
    TempFolderTest::TearDown();
  }
};

TEST_F(Bngt32LargeGzip, OneGigabyteSparseFile) {
  ::setenv("BNGT32_THREADS", "2", 1);
  const std::string source = Path("big/sparse.bin");
  fs::create_directories(Path("big"));
  const off_t size = off_t{1} << 30;
  {
    const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    // A few bytes at the start, inside a block in the middle and at the very end,
    // so that a block out of place shows.
    ASSERT_EQ(::pwrite(fd, "start", 5, 0), 5);
    ASSERT_EQ(::pwrite(fd, "middle", 6, size / 2 + 12345), 6);
    ASSERT_EQ(::pwrite(fd, "end", 3, size - 3), 3);
    ::close(fd);
  }
  const std::string item = "\"" + source + "\"", target = "\"" + source + ".gz\"";
  GTCMDSTRUCT s = ClientGzip(item, target);
  std::vector<int32_t> percents;
  s.lpMinorUserData = &percents;
  s.lpMinorStatus = [](const char*, int32_t percent, int32_t, void* data) -> int32_t {
    static_cast<std::vector<int32_t>*>(data)->push_back(percent);
    return 0;
  };
  ASSERT_EQ(gt(&s), 0);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);

  const std::string gz = ReadFile(source + ".gz");
  ASSERT_GT(gz.size(), 18u);
  EXPECT_EQ(gz.substr(10, 11), std::string("sparse.bin\0", 11));
  EXPECT_EQ(gz.substr(gz.size() - 4), std::string("\0\0\0\x40", 4)) << "ISIZE 2^30";
  EXPECT_EQ(ReadersDisagreeing(source + ".gz", source), "");

  UGTCMDSTRUCT test = QuietUgt(UGT_FUNCTION_GUNZIP);
  const std::string gzPath = source + ".gz";
  test.lpszGTFile = gzPath.c_str();
  test.TestFlag = 1;
  EXPECT_EQ(ugt(&test), 0) << "ugt checks the CRC-32 and length";
}

}  // namespace
}  // namespace bngt32test
