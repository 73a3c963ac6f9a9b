#pragma once
// The user's requests, made and received: the rows of the last request list
// fetched from the server (kept in the configuration file) and the request
// objects built from them.
#include "core/base/pointercontainers.h"
#include "core/requests/gedcomquestion.h"
#include "core/transport/xmlrecordset.h"

class TGedcoms;

class TQuestions : public TXMLWebRecordset {
 public:
  explicit TQuestions(TGedcoms& gedcoms);

  TGedcoms* Gedcoms;  // not owned
  // The request objects, in the order of the rows. A refresh deletes them:
  // nobody keeps one across a refresh.
  pointerlist<TGedcomQuestion> Items;

  // Fetches the list through `client` (a session client), then Rebuild. A
  // failing exchange raises and leaves rows and objects as they were.
  void Refresh(TWebClient& client);
  // New objects from the rows; EConvertError on a row that does not convert
  // (the objects built before it stay).
  void Rebuild();
  // The `saved` rows, then Rebuild; a row that does not convert ends the
  // objects there without failing the load.
  void LoadFromXML(pugi::xml_node element);
  void Clear();

  // The request of that identifier and kind, or nullptr.
  TMyGedcomQuestion* FindMine(int32_t questionId) const;
  TOtherGedcomQuestion* FindOther(int32_t questionId) const;
};

// Order of two requests in the requests window's lists by `column`: 0 the
// logins and 1 the subjects as texts without regard to case, 2 the posted
// and 3 the answered dates (no date first), 4 the status texts. Negative,
// 0 or positive.
int CompareQuestions(const TGedcomQuestion& a, const TGedcomQuestion& b, int column);

// What the requests window offers for the selected request (nullptr: none).
inline bool CanDeleteQuestion(const TMyGedcomQuestion* selected) {
  return selected != nullptr;
}
inline bool CanSaveAnswer(const TMyGedcomQuestion* selected) {
  return selected && selected->Status == qsAccepted;
}
inline bool CanAcceptOrRefuse(const TOtherGedcomQuestion* selected) {
  return selected && selected->Status == qsWaiting;
}
