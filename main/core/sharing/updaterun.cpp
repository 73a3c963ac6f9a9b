/*
 * Runs the list exchange, then prepares and uploads each entry that needs it, and reports each
 * step to the front end.
 */
#include "core/sharing/updaterun.h"

#include "core/base/stepprogress.h"
#include "core/base/veskerrors.h"
#include "core/base/veskmessage.h"
#include "core/sharing/gedcom.h"
#include "core/sharing/gedcomupload.h"
#include "core/transport/webclient.h"

namespace {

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
    // Status is read after UploadList, so entries whose ids the server forgot now count as not
    // analysed or not uploaded. Up-to-date entries and missing files are skipped.
    if (!NeedsUpload(entry.GetStatus())) continue;
    TStepProgress& progress = frontEnd.EntryProgress();
    progress.SetStepTexts(steps);
    progress.SetCaption(FormatMessage(msg::AddingFile, entry.FileName.c_str()));
    progress.SetStep(0);
    frontEnd.EntryBegin(entry);
    TEntryUpload upload;
    upload.Progress = &progress;
    try {
      Prepare(entry, upload, winnower);
      Upload(entry, upload, client);
      ++result.Uploaded;
      frontEnd.EntryDone(entry, upload);
    } catch (const EConnectionError&) {
      throw;  // every following entry would meet it too
    } catch (const std::exception& error) {
      // Any other failure is recorded and the loop goes on to the next entry.
      result.Failed.push_back(entry.FileName);
      frontEnd.EntryFailed(entry, error.what());
    }
  }
  return result;
}
