// gzip members compressed on several threads: read back by every reader, the
// thread-count setting, callbacks on the calling thread, cancelling, failures.
#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "gzipformat.h"
#include "kintrail/platform/messagepump.h"
#include "paralleldeflate.h"
#include "streams.h"
#include "testsupport.h"

namespace bngt32test {
namespace {

using namespace bngt32;

// Half of kParallelBlockSize (128 KiB), so the tests cut modest data into many blocks; 5 * kBlock
// is 327680 bytes, five blocks.
constexpr size_t kBlock = 64 * 1024;

// The fixed seed gives the same bytes on every run, and random bytes barely compress, unlike
// Repetitive.
std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

std::string Repetitive(size_t size) {
  // SummaryLikeXml keeps adding lines until it reaches k * 1024 bytes, so asking for size / 1024 +
  // 1 kilobytes always yields at least size bytes and substr cuts to exactly size; for 65537 bytes
  // it asks for 65 KiB, which is 66560 bytes or more.
  std::string text = SummaryLikeXml(size / 1024 + 1);
  return text.substr(0, size);
}

// Builds what a reader must restore when lfToCrlf is set: every LF gets a CR before it, even an LF
// already preceded by a CR.
std::string WithCrlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Shared by the one-thread reference and the threaded runs; the fixed stored name and mtime make
// their headers comparable byte for byte.
GzipWriteOptions Options(int threads, size_t blockSize) {
  GzipWriteOptions o;
  o.storedName = "data.xml";
  o.mtime = 1600000000;
  o.level = 9;
  o.threads = threads;
  o.blockSize = blockSize;
  o.parallelFrom = 0;  // every size goes to the threads
  return o;
}

// The member of `data` as written on the calling thread alone.
std::string SerialMember(const std::string& data, bool crlf = false) {
  // One thread gives the reference member; threaded members must match its header and trailer, not
  // its deflate body.
  GzipWriteOptions o = Options(1, kBlock);
  o.lfToCrlf = crlf;
  MemorySource source(data.data(), data.size());
  StringSink sink;
  EXPECT_EQ(WriteGzipMember(source, sink, o), 0);
  return sink.bytes;
}

// Hands out the data, then fails every read.
class FailingSource : public ByteSource {
public:
  FailingSource(std::string data, size_t limit) : data_(std::move(data)), limit_(limit) {}
  ptrdiff_t Read(void* buffer, size_t size) override {
    if (pos_ >= limit_) return -1;  // the end of the data reads as 0 only below the limit
    // n is bounded by the request, by what is left before the limit and by what is left of the
    // data, so with limit 10 * kBlock + 5 a read at position 655360 gets at most 5 bytes and the
    // next read gets -1.
    const size_t n = std::min({size, limit_ - pos_, data_.size() - pos_});
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return static_cast<ptrdiff_t>(n);
  }

private:
  std::string data_;
  size_t limit_;
  size_t pos_ = 0;
};

// Accepts whole writes until the running total would pass limit_; a write that does not fit is
// refused entirely and leaves written_ unchanged.
class FailingSink : public ByteSink {
public:
  explicit FailingSink(size_t limit) : limit_(limit) {}
  bool Write(const void*, size_t size) override {
    // Comparing with limit_ - written_ instead of written_ + size cannot overflow when limit_ is
    // SIZE_MAX, and written_ never exceeds limit_, so the subtraction never wraps.
    if (size > limit_ - written_) return false;
    written_ += size;
    return true;
  }

private:
  size_t limit_;
  size_t written_ = 0;
};

// TearDown clears BNGT32_THREADS so one test's setting does not pick the thread count in the next
// test.
class Bngt32ParallelGzip : public TempFolderTest {
protected:
  void TearDown() override {
    ::unsetenv("BNGT32_THREADS");
    TempFolderTest::TearDown();
  }

  int32_t Gunzip(const std::string& gz, const std::string& destination) {
    UGTCMDSTRUCT s = QuietUgt(UGT_FUNCTION_GUNZIP);
    s.lpszGTFile = gz.c_str();
    s.lpszDestination = destination.c_str();
    s.bOverWriteFlag = 1;
    return ugt(&s);
  }
};

// Each case is written with 2 and 3 threads; the cases sit on block edges, and block size 1000 is
// far below 32 KiB, so each block's preceding 32 KiB spans about 33 earlier blocks.
TEST_F(Bngt32ParallelGzip, EveryReaderRestoresEverySize) {
  struct Case {
    const char* name;
    std::string data;
    size_t blockSize;
    bool crlf;
  } cases[] = {
      {"empty", "", kBlock, false},
      {"one byte", "x", kBlock, false},
      {"exactly one block", Repetitive(kBlock), kBlock, false},
      {"one block and one byte", Repetitive(kBlock + 1), kBlock, false},
      {"exactly five blocks", Repetitive(5 * kBlock), kBlock, false},
      {"random blocks", RandomBytes(3 * kBlock + 123, 7), kBlock, false},
      {"zero blocks", std::string(4 * kBlock, '\0'), kBlock, false},
      {"blocks smaller than the window", Repetitive(200 * 1024 + 5), 1000, false},
      {"random then repetitive", RandomBytes(kBlock + 99, 8) + Repetitive(2 * kBlock), kBlock, false},
      {"line ends translated", Repetitive(3 * kBlock), kBlock, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = c.crlf ? WithCrlf(c.data) : c.data;
    const std::string serial = SerialMember(c.data, c.crlf);
    for (int threads : {2, 3}) {
      SCOPED_TRACE(threads);
      const std::string gz = Path("data.xml.gz");
      {
        GzipWriteOptions o = Options(threads, c.blockSize);
        o.lfToCrlf = c.crlf;
        MemorySource source(c.data.data(), c.data.size());
        const int fd = ::open(gz.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        FileSink sink(fd);
        ASSERT_EQ(WriteGzipMember(source, sink, o), 0);
        ::close(fd);
      }
      const std::string bytes = ReadFile(gz);
      // Same header (FLG, MTIME, name) and same trailer (CRC-32, ISIZE) as one thread writes.
      ASSERT_GE(bytes.size(), 27u);
      // 19 bytes are the 10-byte fixed gzip header plus "data.xml" and its terminating zero; with
      // the 8-byte trailer this gives the 27 checked above.
      EXPECT_EQ(bytes.substr(0, 19), serial.substr(0, 19));
      // CRC-32 and ISIZE depend only on the translated data, so they must match even where the
      // deflate bodies differ.
      EXPECT_EQ(bytes.substr(bytes.size() - 8), serial.substr(serial.size() - 8));
      WriteFile(Path("expected"), expected);
      EXPECT_EQ(ReadersDisagreeing(gz, Path("expected")), "");
      // Removing out first keeps a file left by the previous iteration from passing the comparison
      // below.
      fs::remove_all(Path("out"));
      ASSERT_EQ(Gunzip(gz, Path("out")), 0);
      EXPECT_TRUE(ReadFile(Path("out/data.xml")) == expected) << "ugt restored other bytes";
    }
  }
}

TEST_F(Bngt32ParallelGzip, SizeStaysCloseToOneStream) {
  const std::string data = Repetitive(4 * 1024 * 1024);
  const size_t serial = SerialMember(data).size();
  GzipWriteOptions o = Options(2, kParallelBlockSize);
  MemorySource source(data.data(), data.size());
  StringSink sink;
  ASSERT_EQ(WriteGzipMember(source, sink, o), 0);
  // The threaded member may be at most 0.2% larger than the one-thread member; a 500000-byte
  // serial member allows 501000 bytes.
  EXPECT_LE(static_cast<double>(sink.bytes.size()), serial * 1.002);
}

TEST_F(Bngt32ParallelGzip, FailuresAndCancellingStopTheWorkers) {
  const std::string data = Repetitive(24 * kBlock + 17);  // 25 blocks
  // whole is the complete member's size with the same three threads; a write limit of whole - 4
  // leaves no room for the last four bytes, so the write carrying them is refused.
  size_t whole = 0;
  {
    MemorySource source(data.data(), data.size());
    StringSink sink;
    ASSERT_EQ(WriteGzipMember(source, sink, Options(3, kBlock)), 0);
    whole = sink.bytes.size();
  }
  // readLimit 0 fails the first read, and data.size() fails only the read that would report the
  // end; a header write failure is expected as 13, later write failures as 10; cancelAt 25 needs
  // at least 25 progress calls.
  struct Case {
    const char* name;
    size_t readLimit;
    size_t writeLimit;
    int cancelAt;  // progress call that cancels; 0 never
    int32_t expected;
  } cases[] = {
      {"read fails at once", 0, SIZE_MAX, 0, 9},
      {"read fails in the middle", 10 * kBlock + 5, SIZE_MAX, 0, 9},
      {"read fails at the end", data.size(), SIZE_MAX, 0, 9},
      {"write fails on the header", SIZE_MAX, 5, 0, 13},
      {"write fails in the middle", SIZE_MAX, 20000, 0, 10},
      {"write fails on the trailer", SIZE_MAX, whole - 4, 0, 10},
      {"cancelled on the first block", SIZE_MAX, SIZE_MAX, 1, 5},
      {"cancelled in the middle", SIZE_MAX, SIZE_MAX, 12, 5},
      {"cancelled on the last block", SIZE_MAX, SIZE_MAX, 25, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FailingSource source(data, c.readLimit);
    FailingSink sink(c.writeLimit);
    int calls = 0;
    // calls is incremented before the comparison, so cancelAt 0 never matches and cancelAt n
    // cancels on exactly the nth call.
    const int32_t code = WriteGzipMember(source, sink, Options(3, kBlock), [&](uint64_t) {
      return ++calls == c.cancelAt;
    });
    EXPECT_EQ(code, c.expected);
    if (c.cancelAt != 0) {
      EXPECT_EQ(calls, c.cancelAt) << "no progress after cancelling";
    }
  }
}

TEST_F(Bngt32ParallelGzip, ThreadsSettingChoosesThePath) {
  const std::string source = Path("big/data.xml");
  const std::string data = Repetitive(3 * 1024 * 1024);
  WriteFile(source, data);
  // The source is named data.xml with mtime 1600000000, and ClientGzip uses level 9, all as in
  // Options, so with one thread gt's member can equal SerialMember's byte for byte.
  struct utimbuf times{1600000000, 1600000000};
  ASSERT_EQ(::utime(source.c_str(), &times), 0);
  const std::string serial = SerialMember(data);
  const std::string item = "\"" + source + "\"", target = "\"" + source + ".gz\"";
  struct Case {
    const char* setting;  // nullptr: unset
    bool oneThread;
  } cases[] = {{"1", true}, {"2", false}, {"4", false}, {"0", false}, {"many", false}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "unset");
    if (c.setting != nullptr) {
      ::setenv("BNGT32_THREADS", c.setting, 1);
    } else {
      ::unsetenv("BNGT32_THREADS");
    }
    GTCMDSTRUCT s = ClientGzip(item, target);
    s.bAllQuiet = 1;
    ASSERT_EQ(gt(&s), 0);
    const std::string gz = ReadFile(source + ".gz");
    EXPECT_EQ(ReadersDisagreeing(source + ".gz", source), "");
    if (c.oneThread) {
      EXPECT_TRUE(gz == serial) << "1 keeps the single-threaded stream";
    } else {
      EXPECT_EQ(gz.substr(0, 19), serial.substr(0, 19));
      EXPECT_EQ(gz.substr(gz.size() - 8), serial.substr(serial.size() - 8));
      // The default can be one thread on a single-core machine, where the stream would equal the
      // serial one, so a difference is required only when more than one thread is chosen.
      if (CompressionThreads() > 1) {
        EXPECT_FALSE(gz == serial) << "compressed in blocks";
      }
    }
  }
  // "17" is capped at kMaxCompressionThreads; the twenty-digit value, zero, a negative number,
  // trailing letters and the empty string all give the default measured below with the variable
  // unset.
  struct Parsed {
    const char* setting;
    int threads;  // 0: the default
  } parsed[] = {{"1", 1}, {"3", 3}, {"16", 16}, {"17", 16}, {"99999999999999999999", 0},
                {"0", 0}, {"-2", 0}, {"two", 0}, {"2x", 0}, {"", 0}};
  ::unsetenv("BNGT32_THREADS");
  const int byDefault = CompressionThreads();
  EXPECT_GE(byDefault, 1);
  EXPECT_LE(byDefault, kMaxCompressionThreads);
  for (const Parsed& p : parsed) {
    SCOPED_TRACE(p.setting);
    ::setenv("BNGT32_THREADS", p.setting, 1);
    EXPECT_EQ(CompressionThreads(), p.threads == 0 ? byDefault : p.threads);
  }
}

// What the client's callbacks saw, and on which thread.
struct Seen {
  std::thread::id caller;
  std::vector<std::string> events;  // "major TEXT", "minor NAME PERCENT", "pump"
  std::vector<int32_t> percents;
  // Set once any callback runs off the calling thread; OR-ing keeps it set for the rest of the
  // test.
  bool otherThread = false;
  int cancelAt = 0;  // minor call that answers "cancel"; 0 never
  int minorCalls = 0;
  std::string item, nestedTarget;
  // -1 means the nested call has not been tried; only the first minor callback makes it, and the
  // value is never reset, so later Run calls skip it.
  int32_t nestedCode = -1;
};

class Bngt32ParallelCallbacks : public Bngt32ParallelGzip {
protected:
  void SetUp() override {
    Bngt32ParallelGzip::SetUp();
    ::setenv("BNGT32_THREADS", "4", 1);  // more workers than cores, to mix the finishing order
    source = Path("in/data.xml");
    // 3 * 1024 kilobytes plus the closing tag is at least 3145739 bytes, just over 24 * 131072, so
    // the file splits into 25 blocks of 128 KiB.
    WriteFile(source, SummaryLikeXml(3 * 1024));
    item = "\"" + source + "\"";
    target = "\"" + source + ".gz\"";
    seen.caller = std::this_thread::get_id();
    seen.item = item;
    seen.nestedTarget = Path("nested.gz");
    // Logs each pump as "pump" and flags a pump off the calling thread, just as the status
    // callbacks in Run do.
    kt::SetProcessMessagesCallback([](void* data) {
      auto* seen = static_cast<Seen*>(data);
      seen->otherThread |= std::this_thread::get_id() != seen->caller;
      seen->events.push_back("pump");
    }, &seen);
  }
  void TearDown() override {
    // Cleared so that no pump reaches seen after this fixture is destroyed.
    kt::SetProcessMessagesCallback(nullptr);
    Bngt32ParallelGzip::TearDown();
  }

  int32_t Run(uint32_t subOptions = 0) {
    GTCMDSTRUCT s = ClientGzip(item, target);
    s.bAllQuiet = 1;
    s.dwGTSubOptions = subOptions;
    s.lpMajorUserData = &seen;
    s.lpMajorStatus = [](const char* text, int32_t, int32_t, void* data) -> int32_t {
      auto* seen = static_cast<Seen*>(data);
      seen->otherThread |= std::this_thread::get_id() != seen->caller;
      seen->events.push_back(std::string("major ") + text);
      return 0;
    };
    s.lpMinorUserData = &seen;
    s.lpMinorStatus = [](const char* name, int32_t percent, int32_t, void* data) -> int32_t {
      auto* seen = static_cast<Seen*>(data);
      seen->otherThread |= std::this_thread::get_id() != seen->caller;
      seen->events.push_back(std::string("minor ") + name);
      seen->percents.push_back(percent);
      // Made while the outer gt is still compressing; ArriveOnTheCallingThreadInOrder expects
      // GT_BUSY and no nested.gz.
      if (seen->nestedCode == -1) {
        // The busy rule holds while the workers run.
        GTCMDSTRUCT nested = Quiet(GT_FUNCTION_GZIP);
        nested.lpszItemList = seen->item.c_str();
        nested.lpszGTFile = seen->nestedTarget.c_str();
        seen->nestedCode = gt(&nested);
      }
      // Answers 1 on exactly the cancelAt-th minor call; with cancelAt 0 it always answers 0.
      return ++seen->minorCalls == seen->cancelAt ? 1 : 0;
    };
    return gt(&s);
  }

  // Files left in the source's folder besides the source.
  std::vector<std::string> Leftovers() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Path("in"))) {
      if (e.path().filename() != "data.xml") names.push_back(e.path().filename().string());
    }
    return names;
  }

  std::string source, item, target;
  Seen seen;
};

TEST_F(Bngt32ParallelCallbacks, ArriveOnTheCallingThreadInOrder) {
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(ReadersDisagreeing(source + ".gz", source), "");
  EXPECT_FALSE(seen.otherThread);
  EXPECT_EQ(seen.nestedCode, GT_BUSY);
  EXPECT_FALSE(fs::exists(seen.nestedTarget));
  // Each callback is followed by the pump; after "Item 1 of 1" comes one minor per block.
  ASSERT_EQ(seen.events.size() % 2, 0u);
  std::vector<std::string> calls;
  for (size_t i = 0; i < seen.events.size(); i += 2) {
    calls.push_back(seen.events[i]);
    EXPECT_EQ(seen.events[i + 1], "pump");
  }
  const auto item = std::find(calls.begin(), calls.end(), "major Item 1 of 1");
  ASSERT_NE(item, calls.end());
  // Rounds up: (3145739 + 131071) / 131072 gives 25 for this file.
  const size_t blocks = (fs::file_size(source) + kParallelBlockSize - 1) / kParallelBlockSize;
  EXPECT_EQ(static_cast<size_t>(calls.end() - item - 1), blocks);
  EXPECT_TRUE(std::all_of(item + 1, calls.end(), [](const std::string& e) { return e == "minor data.xml"; }));
  EXPECT_EQ(seen.percents.size(), blocks);
  EXPECT_TRUE(std::is_sorted(seen.percents.begin(), seen.percents.end()));
  // The first report already counts a written block, so its percent is above 0.
  EXPECT_GT(seen.percents.front(), 0);
  EXPECT_EQ(seen.percents.back(), 100);
}

TEST_F(Bngt32ParallelCallbacks, CancelledAtAnyPointLeavesNoFile) {
  ASSERT_EQ(Run(), 0);
  // The uncancelled run has one minor call per block, 25 here, so the cancel points are calls 1,
  // 2, 12 and 25.
  const int calls = seen.minorCalls;
  ASSERT_GT(calls, 3);
  // Removed so that Leftovers only sees what the cancelled runs leave.
  fs::remove(source + ".gz");
  for (int at : {1, 2, calls / 2, calls}) {
    SCOPED_TRACE(at);
    seen.events.clear();
    seen.minorCalls = 0;
    seen.cancelAt = at;
    EXPECT_EQ(Run(GT_SUBOPT_MINOR_CANCELS), GT_ABORTED);
    EXPECT_EQ(seen.minorCalls, at) << "no progress after the cancel";
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "no output, no temporary file";
  }
  // Without sub-option bit 1 the answer is ignored.
  seen.minorCalls = 0;
  seen.cancelAt = 1;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadersDisagreeing(source + ".gz", source), "");
}

}  // namespace
}  // namespace bngt32test
