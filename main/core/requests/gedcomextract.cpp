/*
 * Handles answers in two directions. For a received answer, TGedcomExtract joins the CDATA of the
 * reply and restores its single-byte bytes when the reply declared such an encoding. It also ends
 * its lines in CR LF before SaveToFile writes it. For a received request, SharedEntryOf finds the
 * shared entry, and Extract analyses its file, checks the individual, has the winnower write the
 * extract for the request type and reads that file back. AnswerFromEntry adds the step texts and
 * the owner's confirmation before posting.
 */
#include "core/requests/gedcomextract.h"

#include <kintrail/winnow/winnowgedcom.h>
#include <filesystem>

#include "core/base/stepprogress.h"
#include "core/base/veskerrors.h"
#include "core/base/veskmessage.h"
#include "core/base/xmlparser.h"
#include "core/requests/gedcomquestion.h"
#include "core/sharing/analysisprogress.h"
#include "core/sharing/gedcom.h"
#include "core/sharing/gedcomupload.h"
#include "kintrail/platform/atomicfile.h"
#include "kintrail/platform/text.h"

EGedcomNotSharedError::EGedcomNotSharedError()
    : EVeskError(LoadMessage(msg::GedcomNotShared)) {}

EIndividualNotFoundError::EIndividualNotFoundError(const std::string& individualId,
                                                   const std::string& fileName)
    : EVeskError(
          FormatMessage(msg::IndividualNotFound, individualId.c_str(), fileName.c_str())) {}

EAnswerUnreadableError::EAnswerUnreadableError()
    : EVeskError(LoadMessage(msg::AnswerUnreadable)) {}

std::string WithCrLfLineEnds(std::string_view text) {
  std::string out;
  // The check looks at the output, not the input, so "a\nb\r\nc" becomes "a\r\nb\r\nc" and the
  // existing CR is not doubled. A lone CR stays as it is. The reserve allows for one added CR
  // every sixteen bytes.
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
    out += c;
  }
  return out;
}

TGedcomExtract::TGedcomExtract(pugi::xml_node element) {
  LoadFromXML(element);
}

void TGedcomExtract::LoadFromXML(pugi::xml_node element) {
  std::string text;
  bool found = false;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    // Only CDATA children count; plain text beside them is ignored. An empty CDATA section still
    // counts as found and gives an empty Text.
    if (child.type() != pugi::node_cdata) continue;
    found = true;
    text += child.value();
  }
  if (!found) throw EAnswerUnreadableError();
  // The document model holds UTF-8: a reply declared single-byte carried the
  // answer's bytes as Windows-1252 characters, so they go back to those bytes.
  const pugi::xml_node declaration = element.root().first_child();
  if (declaration.type() == pugi::node_declaration &&
      IsSingleByteWesternEncoding(declaration.attribute("encoding").value()))
    text = kt::Utf8ToWin1252(text);
  Text = WithCrLfLineEnds(text);
}

void TGedcomExtract::SaveToFile(const std::string& path) const {
  kt::WriteFileAtomically(path, Text);
}

TGedcom& SharedEntryOf(const TOtherGedcomQuestion& question, const TGedcoms& gedcoms) {
  int id = 0;
  // An empty or non-numeric identifier is treated like one that no entry has.
  TGedcom* entry = question.SharedGedcomId.empty() || !TryParseInt(question.SharedGedcomId, id)
                       ? nullptr
                       : gedcoms.FindByGedcomId(id);
  if (!entry) throw EGedcomNotSharedError();
  return *entry;
}

std::string ExtractFileName(const TGedcom& entry) {
  // For an entry "/home/u/tree.ged" this gives SummaryFolder() + "extract_tree.ged.xml".
  return SummaryFolder() + "extract_" + std::filesystem::path(entry.FileName).filename().string() +
         ".xml";
}

std::string Extract(TGedcom& entry, kt::winnow::WinnowGEDCOM& winnower,
                    const TOtherGedcomQuestion& question, TStepProgress& progress,
                    TAnswerPreview* preview) {
  TAnalysisCounts counts;
  TAnalysisProgress sink(counts, progress);
  const TAnalyserUse use(winnower, sink);

  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(entry.FileName, error);
  progress.SetBarPosition(0);
  // Without a readable file size, the bar maximum is computed from 0.
  progress.SetBarMaximum(AnalysisBarMaximum(error ? 0 : size));
  const std::string extractFile = ExtractFileName(entry);
  progress.SetText(FormatMessage(msg::CreateTemporaryFile, extractFile.c_str()));

  winnower.SetFilename(extractFile);
  // The texts around the output are per thread: whatever another caller left
  // there would end up in front of the answer.
  winnower.SetStringAtBeginning("");
  winnower.SetStringAtEnd("");
  winnower.AnalyzeGedcom(entry.FileName, true);
  progress.Advance();
  progress.SetBarPosition(0);

  std::string id;
  // Every '@' is dropped, so "@I42@" is looked up as "I42".
  for (const char c : question.IndividualId)
    if (c != '@') id += c;
  // The identifier names whom the request is about in today's file: it must
  // still be the person the request names, and not a living one.
  CheckRequestedIndividual(winnower, question, id, entry.FileName);

  const std::string questionId = std::to_string(question.QuestionId);
  switch (question.RequestType) {
    case rtAscendants:
      winnower.GetASCE(id, questionId);
      break;
    case rtDescendants:
      winnower.GetDESC(id, questionId);
      break;
    case rtCloseFamily:
      winnower.GetFamily(id, questionId);
      break;
    default:
      // Any other request type stops before anything is extracted for it.
      throw EConvertError("Unknown kind of request");
  }
  // The preview is read before removeAll empties the winnower.
  if (preview) *preview = PreviewOfExtract(winnower);
  winnower.removeAll();
  progress.Advance();
  // The extract is returned as read back from the file just written; the file itself is not
  // removed here.
  return kt::ReadWholeFile(extractFile);
}

bool AnswerFromEntry(TGedcom& entry, kt::winnow::WinnowGEDCOM& winnower,
                     const TOtherGedcomQuestion& question, TWebClient& client,
                     TStepProgress& progress, const TAnswerConfirm& confirm) {
  progress.SetStepTexts({LoadMessage(msg::AcceptStepAnalysis),
                         LoadMessage(msg::AcceptStepCreateExtract),
                         LoadMessage(msg::AcceptStepUploadExtract)});
  progress.SetCaption(FormatMessage(msg::ExtractingFrom, entry.FileName.c_str()));
  progress.SetStep(0);
  TAnswerPreview preview;
  const std::string text = Extract(entry, winnower, question, progress, &preview);
  // Without a confirm function the answer is posted unasked. A refusal returns false, while
  // failures of the extraction propagate as exceptions.
  if (confirm && !confirm(preview)) return false;
  question.Answer(client, text);
  return true;
}
