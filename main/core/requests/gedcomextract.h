#pragma once
// Answers to requests: the extract retrieved from the server (TGedcomExtract),
// and the extract the user's client writes from a shared file to answer a
// received request (Extract, AnswerFromEntry).
#include <memory>
#include <string>
#include <string_view>

#include "core/base/veskerrors.h"
#include "core/base/xmlpersist.h"
#include "core/requests/answercheck.h"

namespace kt::winnow {
class WinnowGEDCOM;
}
class TGedcom;
class TGedcoms;
class TOtherGedcomQuestion;
class TStepProgress;
class TWebClient;

// The request's file is no longer among the shared entries (message 1542).
class EGedcomNotSharedError : public EVeskError {
 public:
  EGedcomNotSharedError();
};

// The asked-for individual is no longer in the shared file (message 1551).
class EIndividualNotFoundError : public EVeskError {
 public:
  EIndividualNotFoundError(const std::string& individualId, const std::string& fileName);
};

// The reply to a request for an answer holds no extract (message 1550).
class EAnswerUnreadableError : public EVeskError {
 public:
  EAnswerUnreadableError();
};

// `text` with every line ending in CR LF exactly once: an LF that does not
// follow a CR gets one, an LF that does stays as it is.
std::string WithCrLfLineEnds(std::string_view text);

class TGedcomExtract : public TXMLLoadObject {
 public:
  // EAnswerUnreadableError when `element` is empty or holds no CDATA.
  explicit TGedcomExtract(pugi::xml_node element);

  std::string Text;  // the GEDCOM file's bytes, lines ending in CR LF

  // The element's CDATA sections (a reply may split one over several) turned
  // back into the bytes the answer was made of.
  void LoadFromXML(pugi::xml_node element) override;
  // Creates or replaces `path` with Text; std::system_error on failure, and
  // an existing file then stays as it was.
  void SaveToFile(const std::string& path) const;
};

// The shared entry a received request is about; EGedcomNotSharedError.
TGedcom& SharedEntryOf(const TOtherGedcomQuestion& question, const TGedcoms& gedcoms);

// "extract_" + the file-name part of the entry's file + ".xml", beside the
// summaries (the folder of the configuration file).
std::string ExtractFileName(const TGedcom& entry);

// Writes the extract document for `question` from `entry`'s file with
// `winnower` and returns it. Reports into `progress` from its current step:
// the analysis there, then one step on the extraction. Leaves `winnower`
// empty whatever happens; EIndividualNotFoundError when the file no longer
// holds the individual, EAnswerRefusedError when it holds someone else under
// that identifier or a living person (CheckRequestedIndividual). `preview`,
// when given, receives what the extract holds.
std::string Extract(TGedcom& entry, kt::winnow::WinnowGEDCOM& winnower,
                    const TOtherGedcomQuestion& question, TStepProgress& progress,
                    TAnswerPreview* preview = nullptr);

// Accept without its windows: names the three steps, extracts, asks
// `confirm` (when given) with what the answer holds, and posts the answer
// through `client`. Nothing is posted when the extraction fails or `confirm`
// says no; returns whether the answer was posted.
bool AnswerFromEntry(TGedcom& entry, kt::winnow::WinnowGEDCOM& winnower,
                     const TOtherGedcomQuestion& question, TWebClient& client,
                     TStepProgress& progress, const TAnswerConfirm& confirm = {});
