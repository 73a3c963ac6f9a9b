/*
 * Keeps the request list as a recordset of the server's page and builds request objects from its
 * rows. Refresh and LoadFromXML both fill the rows and then call Rebuild. Rebuild picks the made
 * or received class from each row's mine field, and the received class also needs Gedcoms. Lookups
 * scan Items in order, and CompareQuestions orders two requests by a window column.
 */
#include "core/requests/questions.h"

#include <QString>

#include "core/base/veskerrors.h"
#include "core/transport/veskserver.h"
#include "kintrail/wire/documents.h"

TQuestions::TQuestions(TGedcoms& gedcoms)
    : TXMLWebRecordset(page::GetQuestions), Gedcoms(&gedcoms) {
  using namespace kt::wire::doc::field;
  // These are the columns the recordset keeps from each row.
  for (const char* field : {kMine, kQuestionId, kAccountId, kLogin, kPostedDate, kReadDate, kAnsweredDate,
                            kStatus, kQuestionType, kQuestionGedcomId, kQuestionIndividualId,
                            kQuestionFullName})
    AddField(field);
}

void TQuestions::Refresh(TWebClient& client) {
  Open(client);
  Rebuild();
}

void TQuestions::Rebuild() {
  // Clearing first destroys every object from before. If a row fails to convert, only the objects
  // built before it remain.
  Items.clear();
  for (size_t i = 0; i < Count(); ++i) {
    const TXMLRecord& record = Record(i);
    if (record.FieldAsBoolean("mine"))
      Items.push_back(std::make_unique<TMyGedcomQuestion>(record));
    else
      Items.push_back(std::make_unique<TOtherGedcomQuestion>(record, *Gedcoms));
  }
}

void TQuestions::LoadFromXML(pugi::xml_node element) {
  TXMLWebRecordset::LoadFromXML(element);
  try {
    // Only EConvertError is swallowed, so a bad saved row does not fail the load. Any other
    // exception still propagates.
    Rebuild();
  } catch (const EConvertError&) {
    // The rows stay as saved; the next refresh replaces them.
  }
}

void TQuestions::Clear() {
  Items.clear();
  // The objects go first, then the rows they were built from.
  TXMLWebRecordset::Clear();
}

TMyGedcomQuestion* TQuestions::FindMine(int32_t questionId) const {
  for (const auto& item : Items)
    if (item->IsMine() && item->QuestionId == questionId)
      return static_cast<TMyGedcomQuestion*>(item.get());
  return nullptr;
}

TOtherGedcomQuestion* TQuestions::FindOther(int32_t questionId) const {
  for (const auto& item : Items)
    if (!item->IsMine() && item->QuestionId == questionId)
      return static_cast<TOtherGedcomQuestion*>(item.get());
  return nullptr;
}

namespace {
int CompareTexts(const std::string& a, const std::string& b) {
  // Qt's case-insensitive comparison; it returns a negative, zero or positive value.
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
}
int CompareDates(kt::DateTime a, kt::DateTime b) {
  // Equal dates give 0.
  return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

int CompareQuestions(const TGedcomQuestion& a, const TGedcomQuestion& b, int column) {
  switch (column) {
    case 0:
      return CompareTexts(a.Login, b.Login);
    case 1:
      return CompareTexts(a.Subject, b.Subject);
    case 2:
      return CompareDates(a.PostedDate, b.PostedDate);
    case 3:
      return CompareDates(a.AnsweredDate, b.AnsweredDate);
    case 4:
      // Statuses are ordered by their shown text, not by their numeric values.
      return CompareTexts(StatusText(a), StatusText(b));
    default:
      return 0;
  }
}
