#include "core/sharing/updaterun.h"

#include "core/base/stepprogress.h"
#include "core/base/veskmessage.h"
#include "core/sharing/gedcom.h"
#include "core/sharing/gedcomupload.h"
#include "core/transport/connectedwebclient.h"
#include "core/transport/webclient.h"

namespace {

// Failures that concern the session or the connection, not one file: every
// following entry would meet them too.
bool EndsTheRun(const std::exception& error) {
  return dynamic_cast<const ENotConnectedError*>(&error) ||
         dynamic_cast<const EUpdateNeededError*>(&error) ||
         dynamic_cast<const ESocketError*>(&error) || dynamic_cast<const EHttpError*>(&error) ||
         dynamic_cast<const EHttpBusyError*>(&error);
}

bool NeedsUpload(TGedcomStatus status) {
  return status == gsNotAnalyzed || status == gsModifiedSinceUpload ||
         status == gsAnalyzedNotUploaded;
}

}  // namespace

TUpdateRunResult RunUpdate(TGedcoms& list, TWebClient& client,
                           kt::winnow::WinnowGEDCOM& winnower, TUpdateRunFrontEnd& frontEnd) {
  frontEnd.ListExchangeBegin();
  try {
    UploadList(list, client);
  } catch (...) {
    frontEnd.ListExchangeEnd();
    throw;
  }
  frontEnd.ListExchangeEnd();

  TUpdateRunResult result;
  const std::vector<std::string> steps = {
      LoadMessage(msg::StepAnalysis), LoadMessage(msg::StepSynthesis),
      LoadMessage(msg::StepCreateFile), LoadMessage(msg::StepZipFile),
      LoadMessage(msg::StepSendFile)};
  for (const auto& held : list) {
    TGedcom& entry = *held;
    if (!NeedsUpload(entry.GetStatus())) continue;
    TStepProgress& progress = frontEnd.EntryProgress();
    progress.SetStepTexts(steps);
    progress.SetCaption(FormatMessage(msg::AddingFile, entry.FileName.c_str()));
    progress.SetStep(0);
    frontEnd.EntryBegin(entry);
    entry.ProgressWindow = &progress;
    try {
      Prepare(entry, winnower);
      Upload(entry, client);
      ++result.Uploaded;
      frontEnd.EntryDone(entry);
    } catch (const std::exception& error) {
      entry.ProgressWindow = nullptr;
      entry.CompressedSummary.clear();
      if (EndsTheRun(error)) throw;
      result.Failed.push_back(entry.FileName);
      frontEnd.EntryFailed(entry, error.what());
      continue;
    }
    entry.ProgressWindow = nullptr;
    entry.CompressedSummary.clear();  // on disk still; no need to hold it
  }
  return result;
}
