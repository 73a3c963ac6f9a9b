#pragma once
// Sharing a GEDCOM file with the server: the shared-list exchange, the
// summary (analysis, synthesis, summary XML, gzip) and its upload.
#include <cstdint>
#include <optional>
#include <string>

#include "core/base/veskerrors.h"
#include "core/sharing/analysisprogress.h"

class TGedcom;
class TGedcoms;
class TStepProgress;
class TWebClient;
namespace kt::winnow {
class WinnowGEDCOM;
}

// A failure of the list exchange or of sharing one file; the text names the
// file, Code is the server's when the server refused.
class EGedcomUploadError : public EVeskError {
 public:
  using EVeskError::EVeskError;
};

// Sharing one entry, from its summary to the server's identifier: what the
// work carries while it runs. The run holds it, never the persisted entry,
// so nothing of one run stays on the configuration's list.
struct TEntryUpload {
  TStepProgress* Progress = nullptr;  // not owned; Prepare needs one
  std::string CompressedSummary;      // the .gz bytes, posted as they are
  TAnalysisCounts Counts;             // -1 when this run did not analyse the file
};

// "<gedcoms><gedcom id='N'/>...</gedcoms>": the identifiers of the entries
// that are up to date or modified since their upload, in list order.
std::string UploadListDocument(const TGedcoms& list);

// Posts the list to the server and forgets every identifier the server
// returns (it no longer holds that summary for this account). Raises
// EGedcomUploadError ("Error uploading gedcom list") on an error reply.
void UploadList(TGedcoms& list, TWebClient& client);

// Makes the entry's compressed summary and loads it into
// upload.CompressedSummary, reporting to upload.Progress (set, on its first
// step) and counting into upload.Counts. The analysis is skipped when a
// compressed summary newer than the file exists and carries the entry's
// identifier. The summary and its .gz are replaced whole or not at all.
// Raises EGedcomUploadError naming the file on any failure.
void Prepare(const TGedcom& entry, TEntryUpload& upload, kt::winnow::WinnowGEDCOM& winnower);

// Posts upload.CompressedSummary as it is; on success stores the identifier
// of the reply and the current time in the entry. Raises EGedcomUploadError
// ("Error uploading gedcom '<file>'" and the server's message) on an error
// reply or a reply without a valid identifier; the entry is then unchanged.
void Upload(TGedcom& entry, const TEntryUpload& upload, TWebClient& client);

// The identifier written in a compressed summary file (its <gedcom id=...>),
// or nothing when the file is missing or not a summary.
std::optional<int32_t> CompressedSummaryId(const std::string& path);

// The progress bar's maximum for reading a file of `size` bytes: ten records
// per kilobyte, in 32-bit unsigned arithmetic.
uint32_t AnalysisBarMaximum(uint64_t size);
