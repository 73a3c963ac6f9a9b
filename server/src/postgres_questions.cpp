// PostgresStorage: requests between genealogists.
#include <algorithm>

#include "postgres_storage.h"

namespace kt::server {
namespace {

// The column order fixes the indexes ReadQuestion reads, 0 to 10. ListQuestions appends the other
// party's id and login at 11 and 12.
constexpr const char* kQuestionColumns =
    "q.id, q.asker_id, q.addressee_id, q.gedcom_id, q.xref, q.full_name, q.type, q.status, q.posted, q.read, "
    "q.answered";

// The gedcom id and the read and answered times may be NULL, and then become empty optionals.
QuestionRecord ReadQuestion(const PgResult& r, int row) {
  QuestionRecord q;
  q.id = r.Int(row, 0);
  q.askerId = r.Int(row, 1);
  q.addresseeId = r.Int(row, 2);
  q.gedcomId = r.OptionalInt(row, 3);
  q.xref = r.Text(row, 4);
  q.fullName = r.Text(row, 5);
  q.type = static_cast<int>(r.Int(row, 6));
  q.status = static_cast<QuestionStatus>(r.Int(row, 7));
  q.posted = r.Int(row, 8);
  q.read = r.OptionalInt(row, 9);
  q.answered = r.OptionalInt(row, 10);
  return q;
}

// Question statuses are stored as their integer values.
int64_t Status(QuestionStatus status) { return static_cast<int64_t>(status); }

}  // namespace

// ---- requests

AskResult PostgresStorage::CreateQuestion(const QuestionRecord& q, const AskLimits& limits) {
  PgBorrowed c(*this);
  PgTransaction transaction(*c);
  // The counts and the insert are atomic across processes: the asker's and
  // the addressee's locks, always taken in the same order.
  for (Id id : {std::min(q.askerId, q.addresseeId), std::max(q.askerId, q.addresseeId)}) {
    c->Execute(AccountLockSql(AccountLock::Asks, id));
  }
  AskResult result;
  PgParams p;
  const std::string asker = p.Add(q.askerId);
  // Three counts in one round trip: questions made by the asker, received by the addressee, and
  // made by the asker in the last minute. For example, posted at 1000 counts those posted after
  // 940.
  const auto counts = c->Query("SELECT (SELECT COUNT(*) FROM questions WHERE asker_id = " + asker +
                                   "), (SELECT COUNT(*) FROM questions WHERE addressee_id = " + p.Add(q.addresseeId) +
                                   "), (SELECT COUNT(*) FROM questions WHERE asker_id = " + asker + " AND posted > " +
                                   p.Add(q.posted - 60) + ")",
                               p);
  // The limits are checked in this order, and the first one reached decides the outcome.
  if (counts.Int(0, 0) >= limits.maxMade) result.outcome = AskOutcome::TooManyMade;
  else if (counts.Int(0, 1) >= limits.maxReceived) result.outcome = AskOutcome::TooManyReceived;
  else if (counts.Int(0, 2) >= limits.perMinute) result.outcome = AskOutcome::TooFast;
  // Returning here without Commit rolls the transaction back, which releases both locks.
  if (result.outcome != AskOutcome::Created) return result;
  PgParams i;
  result.id = c->Query("INSERT INTO questions(asker_id, addressee_id, gedcom_id, xref, full_name, type, status, "
                       "posted) VALUES (" + i.Add(q.askerId) + ", " + i.Add(q.addresseeId) + ", " +
                           i.Add(q.gedcomId) + "::bigint, " + i.Add(q.xref) + ", " + i.Add(q.fullName) + ", " +
                           i.Add(q.type) + ", " + i.Add(Status(q.status)) + ", " + i.Add(q.posted) + ") RETURNING id",
                       i)
                  .Int(0, 0);
  // The insert and the counts it depends on become visible together.
  transaction.Commit();
  return result;
}

std::optional<QuestionRecord> PostgresStorage::FindQuestion(Id id) {
  PgBorrowed c(*this);
  PgParams p;
  const auto r = c->Query(std::string("SELECT ") + kQuestionColumns + " FROM questions q WHERE q.id = " + p.Add(id), p);
  if (r.Rows() == 0) return std::nullopt;
  return ReadQuestion(r, 0);
}

std::vector<QuestionListItem> PostgresStorage::ListQuestions(Id accountId, int64_t now) {
  PgBorrowed c(*this);
  PgTransaction transaction(*c);
  PgParams m;
  // Received questions not yet read are marked read at `now` in the same transaction, so the list
  // that follows already shows them as read.
  c->Query("UPDATE questions SET read = " + m.Add(now) + " WHERE addressee_id = " + m.Add(accountId) +
               " AND read IS NULL",
           m);
  PgParams p;
  const std::string account = p.Add(accountId);
  // The join picks the other party: the addressee for the account's own questions, the asker for
  // received ones.
  const auto r = c->Query(std::string("SELECT ") + kQuestionColumns +
                              ", other.id, other.login FROM questions q JOIN accounts other ON other.id = "
                              "CASE WHEN q.asker_id = " + account + " THEN q.addressee_id ELSE q.asker_id END "
                              "WHERE q.asker_id = " + account + " OR q.addressee_id = " + account +
                              " ORDER BY q.posted DESC, q.id DESC",
                          p);
  std::vector<QuestionListItem> out;
  for (int row = 0; row < r.Rows(); ++row) {
    QuestionListItem item;
    item.question = ReadQuestion(r, row);
    item.mine = item.question.askerId == accountId;
    item.otherAccountId = r.Int(row, 11);
    item.otherLogin = r.Text(row, 12);
    out.push_back(std::move(item));
  }
  transaction.Commit();
  return out;
}

bool PostgresStorage::RefuseQuestion(Id id, int64_t now) {
  PgBorrowed c(*this);
  PgParams p;
  // Only a waiting question is refused; a missing, refused or accepted one leaves the result
  // false.
  return c->Query("UPDATE questions SET status = " + p.Add(Status(QuestionStatus::Refused)) + ", answered = " +
                      p.Add(now) + " WHERE id = " + p.Add(id) + " AND status = " +
                      p.Add(Status(QuestionStatus::Waiting)),
                  p)
             .Affected() > 0;
}

bool PostgresStorage::AnswerQuestion(Id id, const std::string& extract, int64_t now) {
  PgBorrowed c(*this);
  PgParams p;
  const std::string accepted = p.Add(Status(QuestionStatus::Accepted));
  // Both a waiting and an accepted question take the answer, so an accepted one can be answered
  // again and its extract replaced; a refused one cannot.
  return c->Query("UPDATE questions SET status = " + accepted + ", answered = " + p.Add(now) + ", extract = " +
                      p.AddBytes(extract) + "::bytea WHERE id = " + p.Add(id) + " AND status IN (" +
                      p.Add(Status(QuestionStatus::Waiting)) + ", " + accepted + ")",
                  p)
             .Affected() > 0;
}

std::optional<std::string> PostgresStorage::QuestionAnswer(Id id) {
  PgBorrowed c(*this);
  PgParams p;
  // The one bytea column, read in binary form: the bytes as they were given.
  const auto r = c->Query("SELECT extract FROM questions WHERE id = " + p.Add(id) + " AND extract IS NOT NULL", p,
                          /*binaryResult=*/true);
  if (r.Rows() == 0) return std::nullopt;
  // Text copies by length, so bytes holding NUL come back whole.
  return r.Text(0, 0);
}

void PostgresStorage::DeleteQuestion(Id id) {
  PgBorrowed c(*this);
  PgParams p;
  c->Query("DELETE FROM questions WHERE id = " + p.Add(id), p);
}

}  // namespace kt::server
