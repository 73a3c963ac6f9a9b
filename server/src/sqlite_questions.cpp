// SqliteStorage: requests between genealogists.
#include "sqlite_storage_parts.h"

namespace kt::server {
namespace {

// Column positions follow kQuestionColumns, and the two must change together. Columns 3, 9 and 10
// may be NULL. ListQuestions reads its extra columns from 11 on.
QuestionRecord ReadQuestion(SqliteStatement& s) {
  QuestionRecord q;
  q.id = s.Int(0);
  q.askerId = s.Int(1);
  q.addresseeId = s.Int(2);
  q.gedcomId = s.OptionalInt(3);
  q.xref = s.Text(4);
  q.fullName = s.Text(5);
  q.type = static_cast<int>(s.Int(6));
  q.status = static_cast<QuestionStatus>(s.Int(7));
  q.posted = s.Int(8);
  q.read = s.OptionalInt(9);
  q.answered = s.OptionalInt(10);
  return q;
}

constexpr const char* kQuestionColumns =
    "q.id, q.asker_id, q.addressee_id, q.gedcom_id, q.xref, q.full_name, q.type, q.status, q.posted, "
    "q.read, q.answered";

}  // namespace

// ---- requests

AskResult SqliteStorage::CreateQuestion(const QuestionRecord& q, const AskLimits& limits) {
  BorrowedConnection c(*this);
  // The counts and the insert share one write transaction, so two concurrent requests cannot both
  // pass the limits on the same counts.
  SqliteTransaction transaction(*c);
  AskResult result;
  auto counts = c->Prepare(
      "SELECT (SELECT COUNT(*) FROM questions WHERE asker_id = ?1), "
      "(SELECT COUNT(*) FROM questions WHERE addressee_id = ?2), "
      "(SELECT COUNT(*) FROM questions WHERE asker_id = ?1 AND posted > ?3)");
  // The third count covers the asker's rows with `posted` strictly after q.posted - 60; for
  // example, posted 1000 counts the rows after 940.
  counts.Bind(1, q.askerId).Bind(2, q.addresseeId).Bind(3, q.posted - 60);
  counts.Step();
  // The limits are checked in this order and the first one reached decides the outcome. For
  // example, an asker at maxMade gets TooManyMade even if the addressee is also full.
  if (counts.Int(0) >= limits.maxMade) result.outcome = AskOutcome::TooManyMade;
  else if (counts.Int(1) >= limits.maxReceived) result.outcome = AskOutcome::TooManyReceived;
  else if (counts.Int(2) >= limits.perMinute) result.outcome = AskOutcome::TooFast;
  // Leaving without Commit makes the transaction's destructor roll back, so a refused request
  // writes nothing.
  if (result.outcome != AskOutcome::Created) return result;
  counts.Reset();
  auto s = c->Prepare(
      "INSERT INTO questions(asker_id, addressee_id, gedcom_id, xref, full_name, type, status, posted) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  s.Bind(1, q.askerId).Bind(2, q.addresseeId).Bind(3, q.gedcomId).Bind(4, q.xref).Bind(5, q.fullName);
  s.Bind(6, q.type).Bind(7, static_cast<int64_t>(q.status)).Bind(8, q.posted);
  s.Run();
  // Read on the same connection before the commit, so the id is this insert's.
  result.id = c->LastInsertId();
  transaction.Commit();
  return result;
}

std::optional<QuestionRecord> SqliteStorage::FindQuestion(Id id) {
  BorrowedConnection c(*this);
  auto s = c->Prepare(std::string("SELECT ") + kQuestionColumns + " FROM questions q WHERE q.id = ?1");
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  return ReadQuestion(s);
}

std::vector<QuestionListItem> SqliteStorage::ListQuestions(Id accountId, int64_t now) {
  BorrowedConnection c(*this);
  SqliteTransaction transaction(*c);
  // Marks the addressee's unread requests as read at `now`, inside the same transaction, so the
  // list below already shows those times.
  auto mark = c->Prepare("UPDATE questions SET read = ?2 WHERE addressee_id = ?1 AND read IS NULL");
  mark.Bind(1, accountId).Bind(2, now);
  mark.Run();
  // The other account is the addressee for requests the account made and the asker for the rest.
  // The inner join drops a request whose other account row is missing.
  auto s = c->Prepare(std::string("SELECT ") + kQuestionColumns +
                      ", other.id, other.login FROM questions q JOIN accounts other ON other.id = "
                      "CASE WHEN q.asker_id = ?1 THEN q.addressee_id ELSE q.asker_id END "
                      "WHERE q.asker_id = ?1 OR q.addressee_id = ?1 ORDER BY q.posted DESC, q.id DESC");
  s.Bind(1, accountId);
  std::vector<QuestionListItem> out;
  while (s.Step()) {
    QuestionListItem item;
    item.question = ReadQuestion(s);
    item.mine = item.question.askerId == accountId;
    item.otherAccountId = s.Int(11);
    item.otherLogin = s.Text(12);
    out.push_back(std::move(item));
  }
  transaction.Commit();
  return out;
}

bool SqliteStorage::RefuseQuestion(Id id, int64_t now) {
  BorrowedConnection c(*this);
  // Only a Waiting request can be refused. Changes() is 0 for an unknown id or a request already
  // decided.
  auto s = c->Prepare("UPDATE questions SET status = ?2, answered = ?3 WHERE id = ?1 AND status = ?4");
  s.Bind(1, id).Bind(2, static_cast<int64_t>(QuestionStatus::Refused)).Bind(3, now);
  s.Bind(4, static_cast<int64_t>(QuestionStatus::Waiting));
  s.Run();
  return c->Changes() > 0;
}

bool SqliteStorage::AnswerQuestion(Id id, const std::string& extract, int64_t now) {
  BorrowedConnection c(*this);
  // Matching Accepted as well as Waiting lets an accepted request be answered again, replacing its
  // extract and its answered time. A refused request is left unchanged.
  auto s = c->Prepare(
      "UPDATE questions SET status = ?2, answered = ?3, extract = ?4 WHERE id = ?1 AND status IN (?5, ?2)");
  s.Bind(1, id).Bind(2, static_cast<int64_t>(QuestionStatus::Accepted)).Bind(3, now);
  s.BindBlob(4, extract).Bind(5, static_cast<int64_t>(QuestionStatus::Waiting));
  s.Run();
  return c->Changes() > 0;
}

std::optional<std::string> SqliteStorage::QuestionAnswer(Id id) {
  BorrowedConnection c(*this);
  // Gives nullopt both for an unknown id and for a request without an extract.
  auto s = c->Prepare("SELECT extract FROM questions WHERE id = ?1 AND extract IS NOT NULL");
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  return s.Text(0);
}

void SqliteStorage::DeleteQuestion(Id id) {
  BorrowedConnection c(*this);
  auto s = c->Prepare("DELETE FROM questions WHERE id = ?1");
  // Deleting an id that does not exist changes nothing and is not an error.
  s.Bind(1, id);
  s.Run();
}

}  // namespace kt::server
