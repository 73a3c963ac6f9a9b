/*
 * Re-fetches the request list on a timer and detects changes. Each Check takes a snapshot of the
 * made requests' ids and statuses and the received requests' ids. It then refreshes the list
 * through a client of the session and marks Changes bits in CompareWithSnapshots. Running blocks a
 * second check, and the snapshots are emptied after each one. OnStarted, OnFinished and then
 * OnChanged fire in that order, unless the application is terminating.
 */
#include "core/requests/requestchecker.h"

#include <QCoreApplication>
#include <algorithm>

#include "core/base/applicationstate.h"
#include "core/requests/questions.h"
#include "core/transport/webclientfactory.h"

TRequestChecker::TRequestChecker(TQuestions& questions) : Questions(&questions) {
  // The timer ticks once a minute until SetIntervalMinutes sets a period.
  Timer.setInterval(60000);
  connect(&Timer, &QTimer::timeout, this, &TRequestChecker::Check);
}

void TRequestChecker::SetEnabled(bool enabled) {
  Enabled_ = enabled;
  // Without an application (configuration tools and tests) nothing ticks.
  if (enabled && QCoreApplication::instance())
    Timer.start();
  else
    Timer.stop();
}

void TRequestChecker::SetIntervalMinutes(int minutes) {
  // For example, 5 minutes is stored as 300000 ms, while 0 is stored as 0 but the timer still gets
  // 60000.
  IntervalMs_ = minutes * 60000;
  // A period of 0 would check without pause and flood the server.
  Timer.setInterval(std::max(IntervalMs_, 60000));
}

void TRequestChecker::LoadFromXML(pugi::xml_node autoupdate) {
  // The interval is set before enabling, so a started timer already runs on the configured period.
  SetIntervalMinutes(GetChildInt(autoupdate, "interval", DefaultIntervalMinutes));
  SetEnabled(!FindChild(autoupdate, "disabled"));
}

void TRequestChecker::SaveToXML(pugi::xml_node autoupdate) const {
  // A disabled element is written only when the checker is off, matching LoadFromXML, which treats
  // its absence as on.
  if (!Enabled()) autoupdate.append_child("disabled");
  SetChildInt(autoupdate, "interval", IntervalMinutes());
}

void TRequestChecker::Fire(void (TRequestChecker::*signal)()) {
  if (!ApplicationTerminating()) emit(this->*signal)();
}

void TRequestChecker::Check() {
  // Factory takes precedence over FindSession. With neither set, the check does nothing.
  TWebClientFactory* session = Factory ? Factory : FindSession ? FindSession() : nullptr;
  if (Running || !session || !session->IsConnected()) return;
  TWebClientFactory& factory = *session;
  Running = true;
  Fire(&TRequestChecker::OnStarted);

  // The snapshot must come before Refresh, because Refresh destroys these objects.
  for (const auto& question : Questions->Items) {
    if (question->IsMine())
      MySavedQuestions_.push_back({question->QuestionId, question->Status});
    else
      OtherSavedQuestions_.push_back(static_cast<uint32_t>(question->QuestionId));
  }
  // Reset before the fetch, so a check that fails reports no change and keeps no stale error.
  Changes = 0;
  LastError.clear();
  try {
    auto client = factory.CreateWebClient();
    Questions->Refresh(*client);
    CompareWithSnapshots();
  } catch (const std::exception& error) {
    // Quietly: the next tick checks again.
    Changes = 0;
    LastError = error.what();
  }
  // Emptied on both paths, so the next check starts from a fresh snapshot.
  MySavedQuestions_.clear();
  OtherSavedQuestions_.clear();
  Running = false;
  Fire(&TRequestChecker::OnFinished);
  // OnChanged fires after OnFinished, and only when a bit is set.
  if (Changes != 0) Fire(&TRequestChecker::OnChanged);
}

void TRequestChecker::CompareWithSnapshots() {
  for (const auto& question : Questions->Items) {
    if (question->IsMine()) {
      const auto saved = std::find_if(
          MySavedQuestions_.begin(), MySavedQuestions_.end(),
          [&](const TMySavedQuestion& s) { return s.QuestionId == question->QuestionId; });
      // Only a status change counts. For example, a snapshot of {42, waiting} followed by 42
      // accepted sets bit 1. A made request that was not in the snapshot is not a change.
      if (saved != MySavedQuestions_.end() && saved->Status != question->Status)
        Changes |= MyQuestionChanged;
    } else if (std::find(OtherSavedQuestions_.begin(), OtherSavedQuestions_.end(),
                         static_cast<uint32_t>(question->QuestionId)) ==
               OtherSavedQuestions_.end()) {
      // Any received id missing from the snapshot sets bit 2. After an empty list, every received
      // request therefore counts as new.
      Changes |= NewOtherQuestion;
    }
  }
}
