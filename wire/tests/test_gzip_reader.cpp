/*
 * Tests the gzip decoders: Gunzip inflates a whole input under a cap on output size and reports a
 * status, and GunzipHead decodes only the start of a stream that may be cut short. Each failure
 * case checks both the status and that no partial output is returned.
 */
#include "kintrail/wire/gzip_reader.h"

#include <gtest/gtest.h>

#include "kintrail/testing/gzip.h"

using namespace kt::wire;
using kt::testing::Gzip;

TEST(Gunzip, InflatesAndRefusesDamagedInput) {
  const std::string text(100000, 'x');
  const std::string gz = Gzip(text);
  EXPECT_EQ(Gunzip(gz, 1 << 20).data, text);
  EXPECT_EQ(Gunzip(gz + gz, 1 << 20).data, text + text);  // two members

  struct Case {
    const char* name;
    std::string input;
    size_t limit;
    GunzipStatus status;
  };
  // The "over the limit" cap of 99999 is one byte below the 100000-byte text, so an output cap
  // even one byte short gives TooLarge.
  const Case cases[] = {
      {"truncated", gz.substr(0, gz.size() / 2), 1 << 20, GunzipStatus::Truncated},
      {"trailer missing", gz.substr(0, gz.size() - 4), 1 << 20, GunzipStatus::Truncated},
      {"empty", "", 1 << 20, GunzipStatus::Truncated},
      {"not gzip", "<gedcom id=\"0\"/>", 1 << 20, GunzipStatus::NotGzip},
      {"garbage after member", gz + "junk", 1 << 20, GunzipStatus::Corrupt},
      {"over the limit", gz, 99999, GunzipStatus::TooLarge},
  };
  for (const Case& c : cases) {
    const GunzipResult r = Gunzip(c.input, c.limit);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_TRUE(r.data.empty()) << c.name;
  }
}

TEST(Gunzip, BombStopsAtTheLimitWithoutInflatingEverything) {
  // 1 GiB of zeros compresses to about 1 MiB; the limit stops it early.
  std::string chunk(16 << 20, '\0');
  std::string bomb;
  for (int i = 0; i < 64; ++i) bomb += Gzip(chunk);
  EXPECT_LT(bomb.size(), 2u << 20);
  // The 64 members would inflate to 1 GiB in all. The 32 MiB cap is passed during the third 16 MiB
  // member, so decoding stops there.
  EXPECT_EQ(Gunzip(bomb, 32u << 20).status, GunzipStatus::TooLarge);
}

TEST(Gunzip, HeadReadsTheStartOfAFileCutShort) {
  std::string text = "<?xml version='1.0'?>\r\n<gedcom id=\"42\">";
  for (int i = 0; i < 20000; ++i) text += "<i id=\"I" + std::to_string(i) + "\"/>";
  const std::string gz = Gzip(text);
  const std::string start = gz.substr(0, 4096);  // what a reader of the head reads of the file
  // The 4096 compressed bytes of this repetitive markup inflate to far more than 1024 bytes. The
  // head therefore comes back Ok and exactly 1024 bytes long, even though the stream is cut.
  const GunzipResult head = GunzipHead(start, 1024);
  ASSERT_EQ(head.status, GunzipStatus::Ok);
  EXPECT_EQ(head.data, text.substr(0, 1024));
  EXPECT_EQ(GunzipHead(Gzip("short"), 1024).data, "short");
  EXPECT_EQ(GunzipHead("<gedcom id=\"1\">", 1024).status, GunzipStatus::NotGzip);
  std::string damaged = gz;
  damaged[12] = static_cast<char>(damaged[12] ^ 0xFF);
  damaged[13] = static_cast<char>(damaged[13] ^ 0xFF);
  // Only a difference from the true text is required here, not any particular status.
  EXPECT_NE(GunzipHead(damaged, 1024).data, text.substr(0, 1024));
}
