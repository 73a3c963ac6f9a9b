#pragma once
// The periodic check for new requests and answers: while the session is
// open, fetches the request list again at each tick of its timer, compares
// it with the list before the fetch and tells the windows what changed.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/xmlpersist.h"

class TQuestions;
class TWebClientFactory;

struct TMySavedQuestion {
  int32_t QuestionId;
  uint8_t Status;
};
using TMySavedQuestions = std::vector<TMySavedQuestion>;
using TOtherSavedQuestions = std::vector<uint32_t>;

class TRequestChecker : public QObject {
  Q_OBJECT

 public:
  static constexpr int DefaultIntervalMinutes = 5;
  // Bits of Changes.
  static constexpr uint8_t MyQuestionChanged = 1;
  static constexpr uint8_t NewOtherQuestion = 2;

  explicit TRequestChecker(TQuestions& questions);

  TQuestions* Questions;  // not owned
  // The session the check runs in; when null, the one FindSession gives (the
  // configuration points it at the program's session). Not owned.
  TWebClientFactory* Factory = nullptr;
  std::function<TWebClientFactory*()> FindSession;
  // Ticks every period while enabled; bound to Check.
  QTimer Timer;
  bool Running = false;
  // Result of the last check: MyQuestionChanged, NewOtherQuestion.
  uint8_t Changes = 0;
  // Why the last check failed (it stays quiet about it); empty when it did not.
  std::string LastError;

  bool Enabled() const { return Enabled_; }
  void SetEnabled(bool enabled);
  // The configured period in milliseconds (0 until the configuration gives
  // one); the timer itself never ticks more than once a minute.
  int IntervalMs() const { return IntervalMs_; }
  int IntervalMinutes() const { return IntervalMs_ / 60000; }
  void SetIntervalMinutes(int minutes);

  // From `autoupdate`: on unless it has a `disabled` child; `interval` in
  // minutes, 5 when missing or not a number.
  void LoadFromXML(pugi::xml_node autoupdate);
  void SaveToXML(pugi::xml_node autoupdate) const;

  // One check (the timer's tick): nothing while one runs or while offline.
  // Never raises: a failing fetch ends the check quietly.
  void Check();

 signals:
  void OnChanged();
  void OnStarted();
  void OnFinished();

 private:
  void Fire(void (TRequestChecker::*signal)());
  void CompareWithSnapshots();

  bool Enabled_ = false;
  int IntervalMs_ = 0;
  TMySavedQuestions MySavedQuestions_;
  TOtherSavedQuestions OtherSavedQuestions_;
};
