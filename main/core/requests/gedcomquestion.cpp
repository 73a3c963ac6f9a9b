/*
 * Builds request objects from one row of the request list and carries out their exchanges with the
 * server. The base constructor reads the row's fields and replaces out-of-range values with no
 * date, a waiting status or an unknown type, then composes the subject. The received-request
 * constructor adds the name of the user's matching shared file. Delete, GetAnswer and Refuse post
 * the same params element naming the question id, while Answer posts the caller's text instead.
 */
#include "core/requests/gedcomquestion.h"

#include <filesystem>

#include "core/base/veskerrors.h"
#include "core/base/veskmessage.h"
#include "core/requests/gedcomextract.h"
#include "core/sharing/gedcom.h"
#include "core/transport/exchange.h"
#include "core/transport/veskserver.h"
#include "core/transport/xmlrecordset.h"

namespace {

// ServerDateTime gets the default DateTime as its second argument, and a conversion error also
// ends in that default.
kt::DateTime DateField(const TXMLRecord& record, const char* name) {
  try {
    return ServerDateTime(record.Field(name), kt::DateTime());
  } catch (const EConvertError&) {
    return kt::DateTime();  // an impossible date shows as no date rather than losing the row
  }
}

// Relies on qsWaiting being 0 and the other statuses running 1 to 3: 2 gives qsRefused, while 7 or
// -1 give qsWaiting.
TQuestionStatus StatusOf(int value) {
  return value >= qsAccepted && value <= qsUnavailable ? static_cast<TQuestionStatus>(value)
                                                       : qsWaiting;
}

// Only 0 to 2 are kept, so 5 gives rtUnknown (255).
TRequestType RequestTypeOf(int value) {
  return value >= rtAscendants && value <= rtCloseFamily ? static_cast<TRequestType>(value)
                                                         : rtUnknown;
}

// rtUnknown falls to the default and the subject is the bare name.
std::string SubjectOf(TRequestType type, const std::string& fullName) {
  switch (type) {
    case rtAscendants:
      return FormatMessage(msg::SubjectAscendants, fullName.c_str());
    case rtDescendants:
      return FormatMessage(msg::SubjectDescendants, fullName.c_str());
    case rtCloseFamily:
      return FormatMessage(msg::SubjectCloseFamily, fullName.c_str());
    default:
      return fullName;
  }
}

}  // namespace

// Status is read with a default of 0 (waiting), unlike questionid and gedcom_type, which are read
// without a default.
TGedcomQuestion::TGedcomQuestion(const TXMLRecord& record)
    : QuestionId(record.FieldAsInteger("questionid")),
      Login(record.Field("login")),
      PostedDate(DateField(record, "posteddate")),
      AnsweredDate(DateField(record, "answereddate")),
      Status(StatusOf(record.FieldAsIntegerDef("status", 0))),
      SharedGedcomId(record.Field("gedcom_gedcomid")),
      IndividualId(record.Field("gedcom_gedcomindividualid")),
      IndividualFullName(record.Field("gedcom_individualfullname")),
      RequestType(RequestTypeOf(record.FieldAsInteger("gedcom_type"))) {
  // An empty SharedGedcomId replaces the individual's name with the unavailable-data message.
  Subject = SharedGedcomId.empty()
                ? LoadMessage(msg::UnavailableData)
                : SubjectOf(RequestType, record.Field("gedcom_individualfullname"));
}

// For example, QuestionId 42 gives <params questionid='42'/>. The value is an integer, so it needs
// no escaping.
std::string TGedcomQuestion::ParamsDocument() const {
  return "<params questionid='" + std::to_string(QuestionId) + "'/>";
}

void TMyGedcomQuestion::Delete(TWebClient& client) const {
  Exchange(client, page::DeleteQuestion, ParamsDocument());
}

std::unique_ptr<TGedcomExtract> TMyGedcomQuestion::GetAnswer(TWebClient& client) const {
  const auto reply = Exchange(client, page::GetGedcomAnswer, ParamsDocument());
  // The extract is looked for as a child of the reply's root element.
  return std::make_unique<TGedcomExtract>(FindChild(reply->document_element(), "gedcomextract"));
}

TOtherGedcomQuestion::TOtherGedcomQuestion(const TXMLRecord& record, const TGedcoms& gedcoms)
    : TGedcomQuestion(record) {
  // Without a file, the subject stays the unavailable-data message, and ParseInt is never run on
  // an empty id.
  if (SharedGedcomId.empty()) return;
  // For example, an entry whose FileName is trees/smith.ged appends " (smith.ged)". A missing
  // entry appends the unknown-file message in the brackets.
  const TGedcom* entry = gedcoms.FindByGedcomId(ParseInt(SharedGedcomId));
  Subject += " (" +
             (entry ? std::filesystem::path(entry->FileName).filename().string()
                    : LoadMessage(msg::UnknownGedcom)) +
             ")";
}

void TOtherGedcomQuestion::Refuse(TWebClient& client) const {
  Exchange(client, page::RefuseQuestion, ParamsDocument());
}

void TOtherGedcomQuestion::Answer(TWebClient& client, const std::string& text) const {
  // This is the only exchange here that posts the caller's text rather than ParamsDocument. The
  // question id is not added here.
  Exchange(client, page::AnswerGedcomQuestion, text);
}

std::string StatusText(const TGedcomQuestion& question) {
  // Uses message ids that follow the status order: status 2 (refused) loads StatusWaiting + 2.
  return LoadMessage(static_cast<uint16_t>(msg::StatusWaiting + question.Status));
}
