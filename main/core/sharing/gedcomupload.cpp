/*
 * Builds, compresses, checks and posts the summary of one shared GEDCOM file, and exchanges the
 * list of shared identifiers. Prepare must run before Upload: Prepare either reuses a .gz that is
 * still current or runs WriteSummary and then Compress, and it leaves the bytes in TEntryUpload
 * for Upload to post. WriteSummary writes to a ".part" file that is renamed only at the end, so a
 * failed run keeps the previous summary. Errors other than server refusals are wrapped with the
 * file's name.
 */
#include "core/sharing/gedcomupload.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/base/stepprogress.h"
#include "core/base/veskerrors.h"
#include "core/base/veskmessage.h"
#include "core/sharing/analysisprogress.h"
#include "core/sharing/gedcom.h"
#include "core/sharing/gzip.h"
#include "core/transport/exchange.h"
#include "core/transport/veskserver.h"
#include "core/transport/xmlresponse.h"
#include "kintrail/platform/atomicfile.h"
#include "kintrail/platform/datetime.h"
#include "kintrail/winnow/winnowgedcom.h"
#include "kintrail/wire/gzip_reader.h"
#include "kintrail/wire/documents.h"

namespace {

std::string FilePart(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// A temporary file removed unless it was renamed into place.
class TPartFile {
 public:
  explicit TPartFile(std::string path) : Path(std::move(path)) {}
  // The destructor also runs while an exception is unwinding, so any failure before RenameTo
  // deletes the partial file.
  ~TPartFile() {
    std::error_code ignored;
    if (!Kept) std::filesystem::remove(Path, ignored);
  }
  void RenameTo(const std::string& target) {
    // If the rename throws, Kept stays false and the destructor removes the part file.
    std::filesystem::rename(Path, target);
    Kept = true;
  }
  const std::string Path;

 private:
  bool Kept = false;
};

uint64_t FileSize(const std::string& path) {
  // The stream is opened at its end, so tellg gives the size in bytes; an unopenable file throws,
  // and Prepare wraps that error.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
  return static_cast<uint64_t>(file.tellg());
}

// Analysis, synthesis and summary XML into S, replaced only when complete.
void WriteSummary(const TGedcom& entry, TEntryUpload& upload, kt::winnow::WinnowGEDCOM& winnower,
                  const std::string& summary) {
  TStepProgress& progress = *upload.Progress;
  TPartFile part(summary + ".part");
  TAnalysisProgress sink(upload.Counts, progress);
  TAnalyserUse use(winnower, sink);
  winnower.SetFilename(part.Path);
  progress.SetBarMaximum(AnalysisBarMaximum(FileSize(entry.FileName)));
  winnower.SetStringAtBeginning(LoadMessage(msg::SummaryDeclaration));
  // The summary needs no record lines: not keeping them halves the memory.
  winnower.AnalyzeGedcom(entry.FileName, false);
  progress.Advance();
  // The synthesis bar counts the individuals and families that the analysis just reported into
  // upload.Counts.
  progress.SetBarMaximum(static_cast<uint32_t>(upload.Counts.Individuals + upload.Counts.Families));
  winnower.SynthetizeGedcom();
  progress.Advance();
  winnower.GetXMLindividuals(entry.GedcomId);
  // The rename comes only after analysis, synthesis and XML all succeed, so an existing summary is
  // never left half written.
  part.RenameTo(summary);
  progress.SetText(LoadMessage(msg::SummaryCreated) + "(" + FilePart(summary) + ")");
  progress.Advance();
}

void Compress(TStepProgress& progress, const std::string& summary) {
  TGZip gzip;
  // The lambda holds progress by reference; that is valid because gzip, and with it every
  // callback, ends inside this function.
  gzip.OnProgress = [&progress](TGZip& sender) {
    progress.SetBarPosition(static_cast<uint32_t>(sender.Percent));
  };
  gzip.SetFile(summary);
  progress.SetBarPosition(0);
  progress.SetBarMaximum(100);
  // gt writes the .gz through a temporary file that it moves into place.
  const int32_t result = gzip.Execute();
  // A nonzero code becomes a runtime_error, which Prepare turns into EGedcomUploadError naming the
  // file.
  if (result != 0)
    throw std::runtime_error("the compression failed (code " + std::to_string(result) + ")");
}

}  // namespace

uint32_t AnalysisBarMaximum(uint64_t size) {
  // Example: a 2048-byte file gives 2048 * 10 / 1024 = 20.
  return (static_cast<uint32_t>(size) * 10u) / 1024u;
}

std::string UploadListDocument(const TGedcoms& list) {
  std::string document = "<gedcoms>";
  for (const auto& entry : list) {
    const TGedcomStatus status = entry->GetStatus();
    // Only entries that hold an identifier and whose file exists can have these statuses. For
    // example, ids 12 (up to date) and 7 (file missing) give "<gedcoms><gedcom
    // id='12'/></gedcoms>".
    if (status == gsUpToDate || status == gsModifiedSinceUpload)
      document += "<gedcom id='" + std::to_string(entry->GedcomId) + "'/>";
  }
  return document + "</gedcoms>";
}

void UploadList(TGedcoms& list, TWebClient& client) {
  std::unique_ptr<pugi::xml_document> reply;
  try {
    reply = Exchange(client, page::UploadList, UploadListDocument(list));
  } catch (const EXMLResponseError& error) {
    // Only server refusals are converted here; other exceptions, such as connection errors, pass
    // through unchanged for RunUpdate to end the run.
    throw EGedcomUploadError(LoadMessage(msg::ErrorUploadingList), error.Code);
  }
  const pugi::xml_node rows = FindChild(reply->document_element(), kt::wire::doc::kRows);
  for (pugi::xml_node row = rows.first_child(); row; row = row.next_sibling()) {
    // Whitespace and comment nodes between rows are skipped.
    if (row.type() != pugi::node_element) continue;
    int id = 0;
    // Unparsable ids and zero are ignored, so entries that were never uploaded, which have id 0,
    // are never matched.
    if (TryParseInt(row.attribute(kt::wire::doc::field::kGedcomId).value(), id) && id != 0) list.ForgetGedcomId(id);
  }
}

void Prepare(const TGedcom& entry, TEntryUpload& upload, kt::winnow::WinnowGEDCOM& winnower) {
  // Checked first, because every following step reports progress through this pointer.
  if (!upload.Progress) throw std::logic_error("Prepare needs the entry's progress window");
  TStepProgress& progress = *upload.Progress;
  const std::string summary = entry.SummaryFileName();
  const std::string compressed = summary + ".gz";
  const std::string compressedText =
      LoadMessage(msg::SummaryCompressed) + "(" + FilePart(compressed) + ")";
  try {
    // A compressed summary newer than the file is sent again as it is, but
    // only if it carries the entry's identifier: one made before the server
    // forgot the file (or under another account) would be refused or stored
    // under a stale identifier.
    const bool skip = kt::FileDosDateTime(compressed) > kt::FileDosDateTime(entry.FileName) &&
                      CompressedSummaryId(compressed) == entry.GedcomId;
    if (skip) {
      // The skip path jumps the bar forward and goes straight to reading the existing .gz.
      progress.SetStep(progress.CurrentStep() + 4);
      progress.SetText(compressedText);
    } else {
      WriteSummary(entry, upload, winnower, summary);
      Compress(progress, summary);
    }
    progress.SetText(compressedText);
    progress.Advance();
    upload.CompressedSummary = kt::ReadWholeFile(compressed);
  } catch (const EGedcomUploadError&) {
    throw;
  } catch (const std::exception& error) {
    throw EGedcomUploadError("Could not prepare the summary of '" + entry.FileName +
                             "': " + error.what());
  }
}

void Upload(TGedcom& entry, const TEntryUpload& upload, TWebClient& client) {
  std::unique_ptr<pugi::xml_document> reply;
  try {
    reply = Exchange(client, page::UploadFile, upload.CompressedSummary);
  } catch (const EXMLResponseError& error) {
    throw EGedcomUploadError(
        FormatMessage(msg::ErrorUploadingGedcom, entry.FileName.c_str(), error.what()), error.Code);
  }
  int id = 0;
  const char* text = reply->document_element().attribute(kt::wire::doc::field::kGedcomId).value();
  // An identifier of zero or less is refused, because 0 means "not uploaded" in TGedcom.
  if (!TryParseInt(text, id) || id <= 0)
    throw EGedcomUploadError(FormatMessage(
        msg::ErrorUploadingGedcom, entry.FileName.c_str(),
        ("the server's reply carries no valid identifier ('" + std::string(text) + "')").c_str()));
  // The entry changes only after the reply is validated; GetStatus later compares the file's time
  // with this UploadDate.
  entry.GedcomId = id;
  entry.UploadDate = kt::DateTime::Now();
  if (upload.Progress) upload.Progress->SetText(LoadMessage(msg::FileUploaded));
}

std::optional<int32_t> CompressedSummaryId(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  char in[4096];
  // Only the first 4096 compressed bytes are read, since the identifier appears right after the
  // opening declaration.
  file.read(in, sizeof in);
  const std::streamsize got = file.gcount();
  const kt::wire::GunzipResult head = kt::wire::GunzipHead(std::string_view(in, static_cast<size_t>(got)), 1024);
  if (head.status != kt::wire::GunzipStatus::Ok) return std::nullopt;
  // The summary opens with its declaration, a line end and <gedcom id="N">.
  const std::string key = "<gedcom id=\"";
  const size_t at = head.data.find(key);
  if (at == std::string::npos) return std::nullopt;
  // Example: data containing <gedcom id="42"> gives at = the key's offset and end = the next
  // quote, so "42" is parsed as 42. A missing closing quote gives nothing.
  const size_t end = head.data.find('"', at + key.size());
  int id = 0;
  if (end == std::string::npos ||
      !TryParseInt(head.data.substr(at + key.size(), end - at - key.size()), id))
    return std::nullopt;
  return id;
}
