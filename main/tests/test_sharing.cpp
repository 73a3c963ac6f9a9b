// Sharing, below the windows: an entry's status from real file times, its
// summary names, the list exchange, the summary's preparation through the real
// analysis and compression libraries, the upload, and the Update run.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/base/stepprogress.h"
#include "core/base/xmlparser.h"
#include "core/sharing/gedcom.h"
#include "core/sharing/gedcomupload.h"
#include "core/sharing/gzip.h"
#include "core/sharing/updaterun.h"
#include "core/transport/webclient.h"
#include "kintrail/platform/atomicfile.h"
#include "kintrail/platform/datetime.h"
#include "kintrail/winnow/factory.h"
#include "recordingserver.h"

namespace fs = std::filesystem;

namespace {

// What the operation reported, one line per call.
class RecordingProgress : public TStepProgress {
 public:
  // Each progress call is logged as one line, in call order, so tests can compare the exact
  // sequence of captions, steps and bar maximums.
  void SetCaption(const std::string& caption) override { Log.push_back("caption " + caption); }
  // One empty label per step text, which clears labels from an earlier run; with the five usual
  // texts, labels 0 to 4 exist.
  void SetStepTexts(const std::vector<std::string>& texts) override {
    Texts = texts;
    Labels.assign(texts.size(), "");
  }
  // Out-of-range steps are clamped to the last label, or to 4 when there are no labels. With five
  // texts, SetStep(5) stays at 4, so an operation that advances past the end logs "step 4" twice.
  void SetStep(int index) override {
    Current = std::clamp(index, 0, static_cast<int>(Labels.empty() ? 4 : Labels.size() - 1));
    Log.push_back("step " + std::to_string(Current));
  }
  int CurrentStep() const override { return Current; }
  void SetText(const std::string& text) override {
    // Grows the labels when the current step has none yet, so text set before any SetStepTexts
    // call is kept.
    if (Labels.size() <= static_cast<size_t>(Current)) Labels.resize(Current + 1);
    Labels[Current] = text;
  }
  void SetBarMaximum(uint32_t maximum) override { Log.push_back("max " + std::to_string(maximum)); }
  // Bar positions are ignored, so the log holds only the changes the tests check.
  void SetBarPosition(uint32_t) override {}

  // The step changes only.
  std::vector<std::string> Steps() const {
    // Keeps the lines that start with "step ". rfind at position 0 only matches a prefix.
    std::vector<std::string> steps;
    for (const auto& line : Log)
      if (line.rfind("step ", 0) == 0) steps.push_back(line);
    return steps;
  }

  // Caption, step and maximum lines, in call order. Tests clear it after their own setup calls.
  std::vector<std::string> Log;
  std::vector<std::string> Texts;
  // Starts with five empty labels, so Labels[0] can be read even when SetStepTexts was never
  // called.
  std::vector<std::string> Labels{5};
  int Current = 0;
};

// Decompresses a whole gzip member in memory and fails the test unless the stream ends properly.
std::string Gunzip(const std::string& bytes) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of a zlib
  // one.
  inflateInit2(&stream, 16 + MAX_WBITS);
  std::string out;
  char buffer[65536];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  int status = Z_OK;
  // Each pass fills at most 64 KiB. The bytes produced are the buffer size minus what is left
  // free. Any status other than Z_OK ends the loop.
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  inflateEnd(&stream);
  // Truncated or corrupt input stops before Z_STREAM_END, so the test fails while the decoded
  // prefix is still returned.
  EXPECT_EQ(status, Z_STREAM_END);
  return out;
}

// Two individuals and one family, with CRLF line ends. Jean's birth place is the only place, and
// it shows up uppercased in the summary.
const char* const SmallGedcom =
    "0 HEAD\r\n1 CHAR ANSI\r\n"
    "0 @I1@ INDI\r\n1 NAME Jean /Dupont/\r\n1 BIRT\r\n2 DATE 12 MAR 1850\r\n2 PLAC Paris\r\n"
    "0 @I2@ INDI\r\n1 NAME Marie /Martin/\r\n1 SEX F\r\n"
    "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n"
    "0 TRLR\r\n";

// Each test gets a new temporary folder and a "summaries" folder inside it. TearDown clears the
// summary folder setting so no later code writes into a removed folder.
class SharingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Folder.isValid());
    Root = Folder.path().toStdString() + "/";
    SetSummaryFolder(Root + "summaries");
    fs::create_directories(Root + "summaries");
    Winnower = kt::winnow::CreateWinnowGEDCOM();
    ASSERT_TRUE(Winnower);
  }
  void TearDown() override { SetSummaryFolder(""); }

  // Writes in binary mode so the CRLF line ends reach the disk unchanged. Creates any missing
  // parent folders and returns the full path.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = Root + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Sets a file's modification time to local time `t` (seconds).
  static void Touch(const std::string& path, std::time_t t) {
    // from_sys converts the system-clock time point into the file clock that last_write_time
    // expects.
    fs::last_write_time(path, fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(t)));
  }
  // Every case is on the same day, so only the time of day separates file times from upload dates.
  static std::time_t Local(int h, int m, int s) {
    return kt::DateTime::FromFields(2024, 5, 10, h, m, s).ToTimeT();
  }

  QTemporaryDir Folder;
  std::string Root;
  // One analyser is shared by every Prepare call in a test. Tests check it is emptied after each
  // call.
  std::shared_ptr<kt::winnow::WinnowGEDCOM> Winnower;
};

// The five states, from the files' times as the file system gives them
// (packed DOS times: two-second steps, rounded down).
TEST_F(SharingTest, StatusFromFileTimes) {
  const kt::DateTime noon = kt::DateTime::FromFields(2024, 5, 10, 12, 0, 0);
  // Days() counts days with a fraction, so 0.5 / 86400 adds half a second: the upload is at
  // 12:00:00.5.
  const kt::DateTime noonAndAHalf(noon.Days() + 0.5 / 86400);
  struct Case {
    const char* what;
    int32_t id;
    kt::DateTime uploaded;
    std::time_t fileTime;
    std::time_t gzTime;  // 0: no compressed summary
    TGedcomStatus expected;
  };
  // Worked rounding: a file at 12:00:03 falls in the 12:00:02 step, later than a noon upload, so
  // it is modified. A file at 12:00:01 and an upload at 12:00:00.5 share the 12:00:00 step, so it
  // is up to date. A summary at 12:00:03 and a file at 12:00:02 share a step, so the summary is
  // not newer.
  const Case cases[] = {
      {"never uploaded, no summary", 0, {}, Local(12, 0, 0), 0, gsNotAnalyzed},
      {"never uploaded, summary newer", 0, {}, Local(12, 0, 0), Local(12, 0, 10), gsAnalyzedNotUploaded},
      {"never uploaded, summary older", 0, {}, Local(12, 0, 10), Local(12, 0, 0), gsNotAnalyzed},
      {"never uploaded, summary in the same two seconds", 0, {}, Local(12, 0, 2), Local(12, 0, 3), gsNotAnalyzed},
      {"written three seconds after the upload", 17, noon, Local(12, 0, 3), 0, gsModifiedSinceUpload},
      {"written before the upload", 17, noon, Local(11, 59, 0), Local(12, 0, 10), gsUpToDate},
      {"written one second later, same two-second step", 17, noonAndAHalf, Local(12, 0, 1), 0, gsUpToDate},
      {"uploaded, summary missing", 17, noon, Local(12, 0, 0), 0, gsUpToDate},
  };
  // Every case reuses one file and first removes the compressed summary, so no case sees the
  // previous case's summary.
  for (const Case& c : cases) {
    TGedcom entry(Write("status.ged", SmallGedcom));
    entry.GedcomId = c.id;
    entry.UploadDate = c.uploaded;
    Touch(entry.FileName, c.fileTime);
    fs::remove(entry.CompressedSummaryFileName());
    if (c.gzTime) {
      // Only the placeholder's modification time matters to the status, not its content. The path
      // is relative because Write prefixes Root.
      Write("summaries/" + fs::path(entry.CompressedSummaryFileName()).filename().string(), "x");
      Touch(entry.CompressedSummaryFileName(), c.gzTime);
    }
    EXPECT_EQ(entry.GetStatus(), c.expected) << c.what;
  }
  // A known identifier does not help when the file itself is absent: the status is "file not
  // found".
  TGedcom missing(Root + "gone.ged");
  missing.GedcomId = 17;
  EXPECT_EQ(missing.GetStatus(), gsFileNotFound);
  EXPECT_EQ(GedcomStatusText(gsFileNotFound), "File not found");
  EXPECT_EQ(GedcomStatusText(gsAnalyzedNotUploaded), "Analyzed, not uploaded");
}

TEST_F(SharingTest, StoredEntriesWithUnreadableValuesCountAsNeverUploaded) {
  TXMLParser parser;
  struct Case {
    const char* xml;
    int32_t id;
  };
  // An identifier only counts together with a readable upload date. A bad date, a non-numeric
  // identifier or a missing date all give identifier 0.
  const Case cases[] = {
      {"<gedcom><filename>/a.ged</filename><gedcomid>17</gedcomid><uploaddate>not a date</uploaddate></gedcom>", 0},
      {"<gedcom><filename>/a.ged</filename><gedcomid>abc</gedcomid><uploaddate>x</uploaddate></gedcom>", 0},
      {"<gedcom><filename>/a.ged</filename><gedcomid>17</gedcomid></gedcom>", 0},
  };
  for (const Case& c : cases) {
    auto document = parser.Parse(c.xml);
    TGedcom entry(document->document_element());
    EXPECT_EQ(entry.FileName, "/a.ged");
    EXPECT_EQ(entry.GedcomId, c.id) << c.xml;
  }
}

TEST_F(SharingTest, EachSharedFileHasItsOwnSummary) {
  // a and a2 name the same path; b has the same base name in another folder. The summary name must
  // follow the full path, not just the base name.
  const TGedcom a("/home/ann/tree/smith.ged"), b("/home/ann/old/smith.ged"), a2("/home/ann/tree/smith.ged");
  EXPECT_NE(a.SummaryFileName(), b.SummaryFileName());
  EXPECT_EQ(a.SummaryFileName(), a2.SummaryFileName());
  const std::string name = fs::path(a.SummaryFileName()).filename().string();
  EXPECT_EQ(name.substr(0, 10), "smith.ged.");
  // Base name, a dot, eight characters, then ".xml". The literal only fixes the expected length.
  EXPECT_EQ(name.size(), std::string("smith.ged.12345678.xml").size());
  EXPECT_EQ(fs::path(a.SummaryFileName()).parent_path(), fs::path(Root + "summaries"));
  EXPECT_EQ(a.CompressedSummaryFileName(), a.SummaryFileName() + ".gz");
  // Quotes and wildcards would be read by the compression library's item list.
  const std::string odd = fs::path(TGedcom("/x/a\"b*c?.ged").SummaryFileName()).filename().string();
  // `a"b*c?.ged` becomes `a_b_c_.ged`: each of the three characters is replaced by an underscore.
  EXPECT_EQ(odd.substr(0, 10), "a_b_c_.ged");
}

TEST_F(SharingTest, ListDocumentNamesUpToDateAndModifiedEntries) {
  TGedcoms list;
  // An empty list still produces the root element, with no children.
  EXPECT_EQ(UploadListDocument(list), "<gedcoms></gedcoms>");
  const auto add = [&](const std::string& file, int32_t id, kt::DateTime uploaded) {
    TGedcom& entry = list.push_back(std::make_unique<TGedcom>(file));
    entry.GedcomId = id;
    entry.UploadDate = uploaded;
  };
  const std::string file = Write("list.ged", SmallGedcom);
  Touch(file, Local(12, 0, 0));
  // Only entries with an identifier whose file is up to date or modified are listed, in list
  // order. Never-uploaded and missing files are left out.
  add(file, 0, {});                                                  // never uploaded
  add(file, 17, kt::DateTime::FromFields(2024, 5, 10, 13, 0, 0));    // up to date
  add(Root + "gone.ged", 5, kt::DateTime::FromFields(2024, 5, 10, 13, 0, 0));  // file not found
  add(file, 23, kt::DateTime::FromFields(2024, 5, 10, 11, 0, 0));    // modified
  EXPECT_EQ(UploadListDocument(list), "<gedcoms><gedcom id='17'/><gedcom id='23'/></gedcoms>");
}

TEST_F(SharingTest, ListExchangeForgetsWhatTheServerReturns) {
  // The reply names 17 and an unreadable "x"; the "x" row matches no entry.
  std::string reply = "<gedcoms><rows><row gedcomid='17'/><row gedcomid='x'/></rows></gedcoms>";
  RecordingServer server([&](const RecordedRequest&) { return RecordingServer::Reply(reply); });
  TXMLParser parser;
  TWebClient client;
  client.SetBaseURL(server.Url());
  client.XMLParser = &parser;
  TGedcoms list;
  const std::string file = Write("list.ged", SmallGedcom);
  Touch(file, Local(12, 0, 0));
  // Two entries share identifier 17, and the request body lists both, duplicates included.
  for (int32_t id : {17, 23, 17}) {
    TGedcom& entry = list.push_back(std::make_unique<TGedcom>(file));
    entry.GedcomId = id;
    entry.UploadDate = kt::DateTime::FromFields(2024, 5, 10, 13, 0, 0);
  }
  UploadList(list, client);
  ASSERT_EQ(server.RequestsFor("/uploadgedcom/uploadlist.asp").size(), 1u);
  EXPECT_EQ(server.Requests()[0].Body,
            "<gedcoms><gedcom id='17'/><gedcom id='23'/><gedcom id='17'/></gedcoms>");
  std::vector<int32_t> ids;
  for (const auto& entry : list) ids.push_back(entry->GedcomId);
  EXPECT_EQ(ids, (std::vector<int32_t>{0, 23, 17})) << "only the first entry with 17 forgets it";

  // An error reply raises EGedcomUploadError with a fixed message, and no identifier is cleared.
  reply = "<response><error code='10' vbcode='0'>Malformed</error></response>";
  try {
    UploadList(list, client);
    FAIL() << "an error reply raises";
  } catch (const EGedcomUploadError& error) {
    EXPECT_STREQ(error.what(), "Error uploading gedcom list");
  }
  EXPECT_EQ(list.FindByGedcomId(23)->GedcomId, 23) << "nothing forgotten";
}

TEST(AnalysisBar, TenRecordsPerKilobyteIn32Bits) {
  // Size times 10, divided by 1024, in unsigned 32-bit arithmetic. 1,000,000 gives 9765 (9765.6
  // rounded down), and 1023 gives 9.
  EXPECT_EQ(AnalysisBarMaximum(1000000), 9765u);
  EXPECT_EQ(AnalysisBarMaximum(0), 0u);
  EXPECT_EQ(AnalysisBarMaximum(1023), 9u);
  // 5,000,000,000 wraps to 705,032,704, which divided by 1024 gives 688,508. The expected
  // expression wraps the same way.
  EXPECT_EQ(AnalysisBarMaximum(500000000), (500000000u * 10u) / 1024u);  // 32-bit arithmetic wraps
}

// The gzip call: level 9, the name without folder, into the same name + ".gz".
TEST_F(SharingTest, GzipCallStoresTheNameAtLevelNine) {
  std::string text;
  // Two thousand near-identical elements, so the output is clearly smaller than the input and the
  // bar reports several percents.
  for (int i = 0; i < 2000; ++i) text += "<i id=\"I" + std::to_string(i) + "\" lnid=\"3\" fn=\"JEAN\"></i>";
  const std::string path = Write("sub/smith.ged.xml", text);
  TGZip gzip;
  std::vector<int32_t> percents;
  // Each progress callback receives the compressor itself, and its Percent is recorded. The last
  // value must be 100.
  gzip.OnProgress = [&](TGZip& sender) { percents.push_back(sender.Percent); };
  gzip.SetFile(path);
  // SetFile fills the command before Execute runs, so its fields can be checked first. Both paths
  // are wrapped in double quotes.
  const GTCMDSTRUCT& command = gzip.Command();
  EXPECT_EQ(command.ulgtStructSize, GTCMDSTRUCT_SIZE);
  EXPECT_EQ(command.lCompFactor, 9);
  EXPECT_EQ(command.bNoDirectoryNames, 1);
  EXPECT_EQ(command.bAllQuiet, 0);
  EXPECT_EQ(std::string(command.lpszItemList), "\"" + path + "\"");
  EXPECT_EQ(std::string(command.lpszGTFile), "\"" + path + ".gz\"");
  // With no destination and no temporary path, the output goes beside the input.
  EXPECT_EQ(command.lpszDestination, nullptr);
  EXPECT_EQ(command.lpszTempPath, nullptr);
  ASSERT_EQ(gzip.Execute(), 0);
  EXPECT_EQ(command.lFunction, GT_FUNCTION_GZIP);
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);

  const std::string gz = kt::ReadWholeFile(path + ".gz");
  ASSERT_GT(gz.size(), 30u);
  // The gzip magic 1F 8B, then compression method 8 (deflate).
  EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1F);
  EXPECT_EQ(static_cast<unsigned char>(gz[1]), 0x8B);
  EXPECT_EQ(gz[2], 8);
  // Flag 0x08 alone means a stored file name follows the header, with no extra field, comment or
  // header CRC.
  EXPECT_EQ(gz[3], 0x08) << "FNAME only";
  // The fixed header is 10 bytes long. The stored name runs from there to its terminating zero and
  // has no folder part.
  const std::string stored = gz.substr(10, gz.find('\0', 10) - 10);
  EXPECT_EQ(stored, "smith.ged.xml");
  EXPECT_EQ(Gunzip(gz), text);
  // The data is zlib's raw deflate at level 9, byte for byte.
  z_stream stream{};
  // Negative window bits give raw deflate with no zlib wrapper: the same data gzip embeds. Level 9
  // and memory level 8 must match the compressor for byte equality.
  deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives an output size large enough for one Z_FINISH call to finish. The unused
  // tail is cut off afterwards.
  std::string expected(deflateBound(&stream, text.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(text.data());
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(expected.data());
  stream.avail_out = static_cast<uInt>(expected.size());
  deflate(&stream, Z_FINISH);
  expected.resize(expected.size() - stream.avail_out);
  deflateEnd(&stream);
  // Data starts after the 10-byte header, the name and its zero byte. The last 8 bytes of the file
  // are the CRC-32 and the input size, so they are excluded.
  const size_t dataStart = 10 + stored.size() + 1;
  EXPECT_EQ(gz.substr(dataStart, gz.size() - dataStart - 8), expected);
}

TEST_F(SharingTest, PrepareAnalysesCompressesAndLoadsTheSummary) {
  TGedcom entry(Write("tree/smith.ged", SmallGedcom));
  RecordingProgress progress;
  progress.SetStepTexts({"Analysis", "Synthesis", "Create File", "Zip File", "Send File"});
  // Log is cleared after this setup call, so only Prepare's own calls are compared.
  progress.SetStep(0);
  progress.Log.clear();
  TEntryUpload upload;
  upload.Progress = &progress;
  Prepare(entry, upload, *Winnower);

  EXPECT_EQ(progress.Steps(), (std::vector<std::string>{"step 1", "step 2", "step 3", "step 4"}));
  // The first call sets the bar for the analysis from the file's byte count, before any step
  // change.
  EXPECT_EQ(progress.Log.front(), "max " + std::to_string(AnalysisBarMaximum(std::strlen(SmallGedcom))));
  EXPECT_EQ(progress.Log[1], "step 1");
  EXPECT_EQ(progress.Log[2], "max 2") << "individuals and families counted by the events";
  const std::string xml = fs::path(entry.SummaryFileName()).filename().string();
  EXPECT_EQ(progress.Labels[0], "Analysis done (total: 2 individuals, 0 families).");
  EXPECT_EQ(progress.Labels[1], "Synthesis done (total 2 individuals, 0 families)");
  EXPECT_EQ(progress.Labels[2], "Summary file created.(" + xml + ")");
  EXPECT_EQ(progress.Labels[3], "Summary file compressed.(" + xml + ".gz)");
  // Prepare stops on "Zip File"; the fifth step, "Send File", is left for the upload.
  EXPECT_EQ(progress.CurrentStep(), 4);
  EXPECT_EQ(upload.Counts.Individuals, 2);

  EXPECT_EQ(upload.CompressedSummary, kt::ReadWholeFile(entry.CompressedSummaryFileName()));
  const std::string summary = Gunzip(upload.CompressedSummary);
  EXPECT_EQ(summary, kt::ReadWholeFile(entry.SummaryFileName()));
  // Latin-1 XML declaration and CRLF, then the entry's identifier: 0, because this entry was never
  // uploaded.
  const std::string head = "<?xml version='1.0' encoding='iso-8859-1'?>\r\n<gedcom id=\"0\"><lnames>";
  EXPECT_EQ(summary.substr(0, head.size()), head);
  EXPECT_NE(summary.find("<p id=\"1\" txt=\"PARIS\" />"), std::string::npos) << summary;
  // The identifier can be read back out of the compressed file. The skip test relies on this.
  EXPECT_EQ(CompressedSummaryId(entry.CompressedSummaryFileName()), 0);
  // No partial output may remain next to the summary after a successful run.
  EXPECT_FALSE(fs::exists(entry.SummaryFileName() + ".part"));
  EXPECT_EQ(Winnower->LIndividualsCount, 0) << "the analyser is emptied";
}

// The bar's first range: ten records per kilobyte of the file read.
TEST_F(SharingTest, AMillionByteFileGivesABarOf9765) {
  const std::string text = SmallGedcom;
  const std::string note = "1 NOTE " + std::string(90, 'n') + "\r\n";
  std::string padded = text.substr(0, text.find("0 @I2@"));
  const std::string rest = text.substr(text.find("0 @I2@"));
  while (padded.size() + rest.size() + note.size() <= 1000000) padded += note;
  padded += "1 NOTE " + std::string(1000000 - padded.size() - rest.size() - 9, 'x') + "\r\n";
  padded += rest;
  ASSERT_EQ(padded.size(), 1000000u);
  TGedcom entry(Write("big/million.ged", padded));
  RecordingProgress progress;
  progress.SetStepTexts({"Analysis", "Synthesis", "Create File", "Zip File", "Send File"});
  progress.Log.clear();
  TEntryUpload upload;
  upload.Progress = &progress;
  Prepare(entry, upload, *Winnower);
  EXPECT_EQ(progress.Log.at(0), "max 9765");
  EXPECT_EQ(upload.Counts.Individuals, 2);
}

// A compressed summary newer than the file is sent again without analysis,
// as long as it carries the entry's identifier.
TEST_F(SharingTest, PrepareSkipsTheAnalysisOnlyForASummaryOfThisIdentifier) {
  TGedcom entry(Write("tree/smith.ged", SmallGedcom));
  TEntryUpload upload;
  // Each run gets a fresh progress and upload. upload.Progress is reset before the local progress
  // is destroyed, so the upload never points at a dead object.
  const auto prepare = [&] {
    RecordingProgress progress;
    progress.SetStepTexts({"Analysis", "Synthesis", "Create File", "Zip File", "Send File"});
    progress.SetStep(0);
    progress.Log.clear();
    upload = TEntryUpload();
    upload.Progress = &progress;
    Prepare(entry, upload, *Winnower);
    upload.Progress = nullptr;
    return progress;
  };
  entry.GedcomId = 17;
  prepare();
  EXPECT_EQ(CompressedSummaryId(entry.CompressedSummaryFileName()), 17);
  // The file is set an hour back, so the compressed summary just written is newer than the file.
  Touch(entry.FileName, std::time(nullptr) - 3600);
  const std::string before = upload.CompressedSummary;
  // The summary's time is kept to prove the skipped run does not rewrite it.
  const auto gzTime = fs::last_write_time(entry.CompressedSummaryFileName());

  RecordingProgress skipped = prepare();
  // Four steps on at once; the closing advance stays on the last step.
  EXPECT_EQ(skipped.Steps(), (std::vector<std::string>{"step 4", "step 4"}));
  const std::string gzName = fs::path(entry.CompressedSummaryFileName()).filename().string();
  EXPECT_EQ(skipped.Labels[4], "Summary file compressed.(" + gzName + ")");
  EXPECT_EQ(upload.CompressedSummary, before);
  EXPECT_EQ(fs::last_write_time(entry.CompressedSummaryFileName()), gzTime);

  // Forgotten by the server: the summary says 17, the entry 0. Analysed again.
  entry.GedcomId = 0;
  // By file times alone the summary still looks usable. Only its identifier (17, against the
  // entry's 0) forces the new analysis.
  EXPECT_EQ(entry.GetStatus(), gsAnalyzedNotUploaded);
  RecordingProgress again = prepare();
  EXPECT_EQ(again.Steps(), (std::vector<std::string>{"step 1", "step 2", "step 3", "step 4"}));
  // The summary written again carries the entry's new identifier, 0.
  EXPECT_EQ(CompressedSummaryId(entry.CompressedSummaryFileName()), 0);
}

// A file that cannot be read, an output that cannot be written, a failing
// compression: one clear error naming the file, and no summary left behind
// that would pass for a complete one.
TEST_F(SharingTest, PrepareFailuresNameTheFileAndLeaveNoSummary) {
  struct Case {
    const char* what;
    std::function<void(TGedcom&)> arrange;
    std::string inMessage;
  };
  const Case cases[] = {
      {"missing file", [&](TGedcom& e) { e.FileName = Root + "missing.ged"; }, "missing.ged"},
      {"summary folder gone", [&](TGedcom&) { SetSummaryFolder(Root + "no/such/folder"); }, "smith.ged"},
      {"compressed summary cannot be replaced",
       [&](TGedcom& e) { fs::create_directories(e.CompressedSummaryFileName() + "/blocked"); },
       "the compression failed"},
  };
  for (const Case& c : cases) {
    // The second case points the summary folder elsewhere, so every case restores it and empties
    // the folder first.
    SetSummaryFolder(Root + "summaries");
    fs::remove_all(Root + "summaries");
    fs::create_directories(Root + "summaries");
    TGedcom entry(Write("tree/smith.ged", SmallGedcom));
    c.arrange(entry);
    RecordingProgress progress;
    progress.SetStepTexts({"Analysis", "Synthesis", "Create File", "Zip File", "Send File"});
    TEntryUpload upload;
    upload.Progress = &progress;
    try {
      Prepare(entry, upload, *Winnower);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EGedcomUploadError& error) {
      const std::string text = error.what();
      // The entry's file name, in single quotes, must appear in every message.
      EXPECT_NE(text.find("'" + entry.FileName + "'"), std::string::npos) << text;
      EXPECT_NE(text.find(c.inMessage), std::string::npos) << text;
    }
    EXPECT_TRUE(upload.CompressedSummary.empty()) << c.what;
    // The blocking directory remains, so the check is that no regular file exists there, not that
    // the path is free.
    EXPECT_FALSE(fs::is_regular_file(entry.CompressedSummaryFileName())) << c.what;
    EXPECT_FALSE(fs::exists(entry.SummaryFileName() + ".part")) << c.what;
    EXPECT_EQ(Winnower->LIndividualsCount, 0) << c.what;
  }
}

TEST_F(SharingTest, UploadPostsTheBytesAndReadsTheIdentifier) {
  std::string reply = "<gedcom gedcomid=\"42\"><individuals count=\"2\"/></gedcom>";
  RecordingServer server([&](const RecordedRequest&) { return RecordingServer::Reply(reply); });
  TXMLParser parser;
  TWebClient client;
  client.SetBaseURL(server.Url());
  client.XMLParser = &parser;
  TGedcom entry(Root + "smith.ged");
  TEntryUpload upload;
  // Built with an explicit length of 16, so the bytes after the first zero stay in the string and
  // must reach the server unchanged.
  upload.CompressedSummary = std::string("\x1f\x8b\x08\x08\0\0\0\0\0\0a\0\x01\x02\0\xff", 16);
  RecordingProgress progress;
  upload.Progress = &progress;
  const kt::DateTime before = kt::DateTime::Now();
  Upload(entry, upload, client);
  EXPECT_EQ(server.Requests().at(0).Body, upload.CompressedSummary) << "zero bytes included";
  EXPECT_EQ(entry.GedcomId, 42);
  // The upload date is set when the reply is read, so it is no earlier than the time taken before
  // the call.
  EXPECT_GE(entry.UploadDate, before);
  EXPECT_EQ(progress.Labels[0], "File successfully uploaded");

  struct Case {
    std::string reply, message;
  };
  const Case failures[] = {
      {"<response><error code='22' vbcode='0'>Not yours</error></response>",
       "Error uploading gedcom '" + entry.FileName + "'\nError : 22\nServer error : 0\nDescription : Not yours"},
      {"<gedcom gedcomid=\"forty\"/>", "Error uploading gedcom '" + entry.FileName +
                                           "'\nthe server's reply carries no valid identifier ('forty')"},
      {"<gedcom/>", "no valid identifier ('')"},
  };
  for (const Case& c : failures) {
    reply = c.reply;
    try {
      Upload(entry, upload, client);
      ADD_FAILURE() << c.reply;
    } catch (const EGedcomUploadError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    // Failed uploads leave the identifier from the last successful upload.
    EXPECT_EQ(entry.GedcomId, 42) << "unchanged";
  }
}

// The run against a scripted server: the list exchange first, then only the
// entries that need it; a failing entry is reported and the next one goes on.
TEST_F(SharingTest, UpdateRunGoesOnAfterAFailedEntry) {
  int nextId = 100;
  RecordingServer server([&](const RecordedRequest& request) {
    if (request.Target == "/uploadgedcom/uploadlist.asp")
      return RecordingServer::Reply("<gedcoms><rows/></gedcoms>");
    // Uploads are numbered from 100 in arrival order. The list exchange returns no rows, so no
    // identifier is cleared.
    return RecordingServer::Reply("<gedcom gedcomid=\"" + std::to_string(nextId++) + "\"/>");
  });
  TXMLParser parser;
  TWebClient client;
  client.SetBaseURL(server.Url());
  client.XMLParser = &parser;
  TGedcoms list;
  const std::string good = Write("a/one.ged", SmallGedcom);
  list.push_back(std::make_unique<TGedcom>(good));
  // The missing file gets no begin, done or failed event: it is skipped without a report.
  TGedcom& gone = list.push_back(std::make_unique<TGedcom>(Root + "gone.ged"));
  TGedcom& broken = list.push_back(std::make_unique<TGedcom>(Write("b/two.ged", SmallGedcom)));
  // A directory at the compressed summary's path makes the second entry fail during preparation.
  fs::create_directories(broken.CompressedSummaryFileName() + "/blocked");  // gt cannot write it
  list.push_back(std::make_unique<TGedcom>(Write("c/three.ged", SmallGedcom)));

  struct FrontEnd : TUpdateRunFrontEnd {
    // One progress object serves every entry; EntryProgress returns it each time.
    RecordingProgress Progress;
    std::vector<std::string> Events;
    void ListExchangeBegin() override { Events.push_back("list begin"); }
    void ListExchangeEnd() override { Events.push_back("list end"); }
    TStepProgress& EntryProgress() override { return Progress; }
    void EntryBegin(TGedcom& e) override { Events.push_back("begin " + fs::path(e.FileName).filename().string()); }
    // Records the identifier given after upload and the individuals counted for that entry.
    void EntryDone(TGedcom& e, const TEntryUpload& upload) override {
      Events.push_back("done " + std::to_string(e.GedcomId));
      Counted.push_back(upload.Counts.Individuals);
    }
    std::vector<int32_t> Counted;
    void EntryFailed(TGedcom& e, const std::string& message) override {
      Events.push_back("failed " + fs::path(e.FileName).filename().string());
      Message = message;
    }
    std::string Message;
  } frontEnd;
  const TUpdateRunResult result = RunUpdate(list, client, *Winnower, frontEnd);
  // The list exchange comes before any entry. two.ged fails between two successes, and three.ged
  // still gets the next identifier, 101.
  EXPECT_EQ(frontEnd.Events, (std::vector<std::string>{"list begin", "list end", "begin one.ged", "done 100",
                                                       "begin two.ged", "failed two.ged", "begin three.ged",
                                                       "done 101"}));
  EXPECT_EQ(result.Uploaded, 2);
  EXPECT_EQ(result.Failed, (std::vector<std::string>{broken.FileName}));
  EXPECT_NE(frontEnd.Message.find(broken.FileName), std::string::npos) << frontEnd.Message;
  EXPECT_EQ(gone.GedcomId, 0);
  EXPECT_EQ(broken.GedcomId, 0);
  EXPECT_EQ(frontEnd.Progress.Texts,
            (std::vector<std::string>{"Analysis", "Synthesis", "Create File", "Zip File", "Send File"}));
  // The caption with the first entry's full path is the first thing logged.
  EXPECT_EQ(frontEnd.Progress.Log.front(), "caption Adding file " + good + ".");
  // Only the two successful entries reached the upload page.
  EXPECT_EQ(server.RequestsFor("/uploadgedcom/uploadfile.asp").size(), 2u);
  // The run's state (progress, counts, the summary's bytes) is the run's:
  // the persisted entries have no field for it, so none points at the
  // progress once the run is over. What each entry counted reached its front end.
  EXPECT_EQ(frontEnd.Counted, (std::vector<int32_t>{2, 2}));
}

}  // namespace
