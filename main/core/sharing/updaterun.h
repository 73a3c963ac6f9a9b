#pragma once
// The Update run of the shared GEDCOM files, one implementation for the window
// and for vesk-cli: the shared-list exchange, then the summary and upload of
// every entry that needs it. The front end shows it.
#include <string>
#include <vector>

class TGedcom;
class TGedcoms;
class TStepProgress;
class TWebClient;
struct TEntryUpload;
namespace kt::winnow {
class WinnowGEDCOM;
}

class TUpdateRunFrontEnd {
 public:
  virtual ~TUpdateRunFrontEnd() = default;
  // Around the list exchange (the window shows its transfer window).
  virtual void ListExchangeBegin() {}
  virtual void ListExchangeEnd() {}
  // The five-step progress of the entries; asked for at the first entry.
  virtual TStepProgress& EntryProgress() = 0;
  // The progress is set up for `entry` (caption, steps, step 0): show it.
  virtual void EntryBegin(TGedcom& entry) { (void)entry; }
  // The entry is shared; `upload` holds what its run counted.
  virtual void EntryDone(TGedcom& entry, const TEntryUpload& upload) {
    (void)entry;
    (void)upload;
  }
  // The entry was skipped; `message` names its file. The run goes on.
  virtual void EntryFailed(TGedcom& entry, const std::string& message) = 0;
};

struct TUpdateRunResult {
  int Uploaded = 0;
  std::vector<std::string> Failed;  // the files of the entries that failed
};

// Runs the list exchange (its failure ends the run), then, in list order,
// each entry whose status — read when the loop reaches it — is not analysed,
// modified since its upload or analysed but not uploaded. A failure of one
// entry (unreadable file, compression, an error reply, a reply that is not an
// identifier) is reported and the next entry follows; a failure of the
// session or the connection (EConnectionError) ends the run.
TUpdateRunResult RunUpdate(TGedcoms& list, TWebClient& client,
                           kt::winnow::WinnowGEDCOM& winnower, TUpdateRunFrontEnd& frontEnd);
