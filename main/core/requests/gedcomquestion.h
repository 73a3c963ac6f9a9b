#pragma once
// One request of the user's list: one the user made (TMyGedcomQuestion) or
// one the user received (TOtherGedcomQuestion), built from a row of the
// request list, with the exchanges each kind may make with the server.
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "kintrail/platform/datetime.h"

class TGedcomExtract;
class TGedcoms;
class TWebClient;
class TXMLRecord;

enum TQuestionStatus : uint8_t { qsWaiting = 0, qsAccepted = 1, qsRefused = 2, qsUnavailable = 3 };

// The kinds of extract; rtUnknown stands for any other number the server sends.
enum TRequestType : uint8_t {
  rtAscendants = 0,
  rtDescendants = 1,
  rtCloseFamily = 2,
  rtUnknown = 255
};

class TGedcomQuestion {
 public:
  // EConvertError when `questionid` or `gedcom_type` is not a decimal integer.
  explicit TGedcomQuestion(const TXMLRecord& record);
  virtual ~TGedcomQuestion() = default;

  int32_t QuestionId = 0;
  std::string Login;  // the other party
  std::string Subject;
  kt::DateTime PostedDate;    // 0 when empty or not of the server's form
  kt::DateTime AnsweredDate;  // likewise
  TQuestionStatus Status = qsWaiting;
  std::string SharedGedcomId;  // empty when the server no longer has the file
  std::string IndividualId;
  std::string IndividualFullName;  // as the server names the individual
  TRequestType RequestType = rtUnknown;

  // A request the user made.
  virtual bool IsMine() const = 0;

 protected:
  // <params questionid='N'/>
  std::string ParamsDocument() const;
};

class TMyGedcomQuestion : public TGedcomQuestion {
 public:
  using TGedcomQuestion::TGedcomQuestion;
  bool IsMine() const override { return true; }

  void Delete(TWebClient& client) const;
  // The answer of an accepted request; EAnswerUnreadableError when the reply
  // holds no `gedcomextract` with its CDATA.
  std::unique_ptr<TGedcomExtract> GetAnswer(TWebClient& client) const;
};

class TOtherGedcomQuestion : public TGedcomQuestion {
 public:
  // The subject names the user's own file the request is about; EConvertError
  // when a non-empty `gedcom_gedcomid` is not a decimal integer.
  TOtherGedcomQuestion(const TXMLRecord& record, const TGedcoms& gedcoms);
  bool IsMine() const override { return false; }

  void Refuse(TWebClient& client) const;
  // Posts the extract document `text` unchanged as the answer.
  void Answer(TWebClient& client, const std::string& text) const;
};

// "Waiting", "Accepted", "Refused" or "Unavailable".
std::string StatusText(const TGedcomQuestion& question);
