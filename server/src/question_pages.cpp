// Requests: ask, list, refuse, answer, delete, get the answer.
#include <cstring>

#include "pages.h"
#include "reply_writer.h"

namespace kt::server {
namespace {

// The `questionid` of a <params> document, or an error reply.
std::optional<Id> QuestionIdParam(PageContext& context, PageResponse& error) {
  // On a failed parse this returns at once and leaves `error` as ParseXmlBody left it; every
  // caller returns `error` whenever no identifier comes back.
  auto document = ParseXmlBody(context, error);
  if (!document) return std::nullopt;
  const auto id = RequestDocument::Integer(document->Root(), field::kQuestionId);
  // Integer gives nothing for an absent or non-numeric attribute, so <params questionid='x'/> and
  // a wrong root both get the same malformed-request reply.
  if (std::strcmp(document->Root().name(), doc::kParams) != 0 || !id) {
    error = XmlError(errors::kMalformedRequest, "Expected <params questionid='...'/>");
    return std::nullopt;
  }
  return *id;
}

// The request when `account` is its asker (asker = true) or its addressee;
// another account is told the same as for a request that does not exist.
std::optional<QuestionRecord> OwnQuestion(PageContext& context, Id id, bool asker, PageResponse& error) {
  // `asker` picks which party must be the session's account; for example, question 7 asked by
  // account 3 of account 5, looked up by account 5 with asker = true, compares 3 with 5 and is
  // reported missing.
  auto question = context.storage.FindQuestion(id);
  const Id account = context.session->accountId;
  if (!question || (asker ? question->askerId : question->addresseeId) != account) {
    error = XmlError(errors::kUnknownRequest, "No such request");
    return std::nullopt;
  }
  return question;
}

// An absent time becomes an empty string, so the row still carries the attribute, only empty.
std::string OptionalDate(const std::optional<int64_t>& time) {
  return time ? ServerDateTimeText(*time) : std::string();
}

}  // namespace

PageResponse GetQuestionsPage(PageContext& context) {
  const auto items = context.storage.ListQuestions(context.session->accountId, context.now);
  ReplyWriter writer(doc::kQuestions);
  writer.Open(doc::kRows);
  for (const QuestionListItem& item : items) {
    const QuestionRecord& q = item.question;
    // Each value is kept in a named string because Attributes holds string_views, which must
    // outlive the Empty call below.
    const std::string questionId = std::to_string(q.id);
    const std::string accountId = std::to_string(item.otherAccountId);
    const std::string posted = ServerDateTimeText(q.posted);
    const std::string read = OptionalDate(q.read);
    const std::string answered = OptionalDate(q.answered);
    const std::string status = std::to_string(static_cast<int>(q.status));
    const std::string type = std::to_string(q.type);
    // A question may have no file, and then the attribute is written empty.
    const std::string gedcomId = q.gedcomId ? std::to_string(*q.gedcomId) : std::string();
    writer.Empty(doc::kRow, {{field::kMine, item.mine ? "1" : "0"},
                         {field::kQuestionId, questionId},
                         {field::kAccountId, accountId},
                         {field::kLogin, item.otherLogin},
                         {field::kPostedDate, posted},
                         {field::kReadDate, read},
                         {field::kAnsweredDate, answered},
                         {field::kStatus, status},
                         {field::kQuestionType, type},
                         {field::kQuestionGedcomId, gedcomId},
                         {field::kQuestionIndividualId, q.xref},
                         {field::kQuestionFullName, q.fullName}});
  }
  writer.Close(doc::kRows);
  return XmlResponse(writer.Finish());
}

PageResponse AskQuestionPage(PageContext& context) {
  PageResponse error;
  auto document = ParseXmlBody(context, error);
  if (!document) return error;
  const pugi::xml_node params = document->Root();
  const auto addressee = RequestDocument::Integer(params, field::kDstId);
  const auto type = RequestDocument::Integer(params, field::kType);
  const auto individualId = RequestDocument::Integer(params, field::kIndividualId);
  // All three attributes and the <params> root are required together; any one missing gives the
  // same reply.
  if (std::strcmp(params.name(), doc::kParams) != 0 || !addressee || !type || !individualId) {
    return XmlError(errors::kMalformedRequest, "Expected <params dstid='' type='' individualid=''/>");
  }
  // Asking oneself is refused before any lookup.
  if (*addressee == context.session->accountId) return XmlError(errors::kAskToSelf, "Can't ask to self");
  // Only types 0, 1 and 2 are accepted.
  if (*type < 0 || *type > 2) return XmlError(errors::kBadRequestType, "Unknown kind of request");
  // Someone the searches hide as living is answered exactly as someone who
  // does not exist: asking tells nothing the searches do not show.
  const auto individual = context.storage.FindIndividual(*individualId);
  // An individual held by another account is refused with the same error as a missing or hidden
  // one.
  if (!individual || individual->accountId != *addressee ||
      CurrentPrivacy(context.now).Hides(individual->birthYear, individual->dead)) {
    return XmlError(errors::kUnknownIndividual, "This individual is not shared by this genealogist");
  }
  QuestionRecord question;
  question.askerId = context.session->accountId;
  question.addresseeId = *addressee;
  question.gedcomId = individual->gedcomId;
  question.xref = individual->xref;
  question.fullName = individual->fullName;
  question.type = static_cast<int>(*type);
  question.posted = context.now;
  const HandlerOptions& o = context.options;
  // Storage applies the three limits and reports which one, if any, stopped the request.
  const AskResult asked =
      context.storage.CreateQuestion(question, {o.maxRequestsMade, o.maxRequestsReceived, o.asksPerMinute});
  // Only Created goes on to the reply carrying the new identifier; each limit has its own error
  // code and message.
  switch (asked.outcome) {
    case AskOutcome::Created: break;
    case AskOutcome::TooManyMade:
      return XmlError(errors::kTooManyRequestsMade, "You have " + std::to_string(o.maxRequestsMade) +
                                                        " requests already; delete some before asking more");
    case AskOutcome::TooManyReceived:
      return XmlError(errors::kTooManyRequestsReceived,
                      "This genealogist has too many requests waiting; try again later");
    case AskOutcome::TooFast:
      return XmlError(errors::kAskingTooFast, "More than " + std::to_string(o.asksPerMinute) +
                                                  " requests in a minute; try again later");
  }
  const std::string text = std::to_string(asked.id);
  return XmlResponse(ReplyWriter(doc::kQuestion, {{field::kQuestionId, text}}).Finish());
}

PageResponse DeleteQuestionPage(PageContext& context) {
  PageResponse error;
  const auto id = QuestionIdParam(context, error);
  // Either failure has already set `error`; only the asker may delete.
  if (!id || !OwnQuestion(context, *id, true, error)) return error;
  context.storage.DeleteQuestion(*id);
  return XmlResponse(EmptyReply(doc::kQuestion));
}

PageResponse RefuseQuestionPage(PageContext& context) {
  PageResponse error;
  const auto id = QuestionIdParam(context, error);
  // Only the addressee may refuse, and storage declines unless the request is still waiting.
  if (!id || !OwnQuestion(context, *id, false, error)) return error;
  if (!context.storage.RefuseQuestion(*id, context.now)) {
    return XmlError(errors::kRequestState, "Only a waiting request can be refused");
  }
  return XmlResponse(EmptyReply(doc::kQuestion));
}

PageResponse AnswerQuestionPage(PageContext& context) {
  PageResponse error;
  auto document = ParseXmlBody(context, error);
  if (!document) return error;
  const pugi::xml_node result = document->Root();
  const auto id = RequestDocument::Integer(result, field::kQuestionId);
  // A bad root or identifier here is reported as a bad extract, not as a malformed request.
  if (std::strcmp(result.name(), doc::kResult) != 0 || !id) {
    return XmlError(errors::kBadExtract, "Expected <result questionid='...'>");
  }
  // Only a CDATA child of <data> counts; plain text there is treated as no data.
  const auto extract = RequestDocument::RawCData(result.child(doc::kData));
  if (!extract) return XmlError(errors::kBadExtract, "The answer holds no GEDCOM data");
  // Ownership is checked only after the body is known to be well-formed, so a malformed answer is
  // reported as such even for another's request.
  if (!OwnQuestion(context, *id, false, error)) return error;
  if (!context.storage.AnswerQuestion(*id, *extract, context.now)) {
    return XmlError(errors::kRequestState, "This request can no longer be answered");
  }
  return XmlResponse(EmptyReply(doc::kQuestion));
}

PageResponse GetAnswerPage(PageContext& context) {
  PageResponse error;
  const auto id = QuestionIdParam(context, error);
  if (!id) return error;
  const auto question = OwnQuestion(context, *id, true, error);
  if (!question) return error;
  // Storage is read only for an accepted request; any other status gets the same error as an
  // answer that is not found.
  const auto extract = question->status == QuestionStatus::Accepted
                           ? context.storage.QuestionAnswer(*id)
                           : std::nullopt;
  if (!extract) return XmlError(errors::kRequestState, "This request has no answer");
  ReplyWriter writer(doc::kAnswer);
  // The extract goes back byte for byte, except for the control bytes RawCData drops.
  writer.Open(doc::kGedcomExtract).RawCData(*extract).Close(doc::kGedcomExtract);
  return XmlResponse(writer.Finish());
}

}  // namespace kt::server
