#pragma once
// What an operation that runs the analysis library on a shared file needs
// around it: the library's progress shown in the operation's window, and
// the analyser attached, then detached and emptied whatever happens.
#include <kintrail/winnow/winnowgedcom.h>

#include "core/base/stepprogress.h"
#include "core/base/veskmessage.h"

// How far the analysis of one file has come; -1 before it starts.
struct TAnalysisCounts {
  int32_t Individuals = -1;
  int32_t Families = -1;
};

// The analysis library's progress, into the operation's counts and its
// progress window. Both belong to the operation that runs the analysis.
class TAnalysisProgress : public kt::winnow::WinnowGEDCOMEvents {
 public:
  TAnalysisProgress(TAnalysisCounts& counts, TStepProgress& progress)
      : Counts(counts), Progress(progress) {
    Counts.Individuals = 0;
    Counts.Families = 0;
  }

  void OnAddIndividual(int32_t count, int32_t status) override {
    Counts.Individuals = count;
    Show(status);
  }
  void OnAddMarriage(int32_t count, int32_t status) override {
    Counts.Families = count;
    Show(status);
  }

 private:
  void Show(int32_t status) {
    // Statuses without a text (any but 2 to 5, 10 and 11) empty the label.
    const uint16_t id = static_cast<uint16_t>(msg::AnalysisStatusBase + status);
    Progress.SetText(status >= 0 && status <= 100
                         ? FormatMessage(id, Counts.Individuals, Counts.Families)
                         : std::string());
    Progress.SetBarPosition(static_cast<uint32_t>(Counts.Individuals + Counts.Families));
  }

  TAnalysisCounts& Counts;
  TStepProgress& Progress;
};

// Attached while the analysis runs; detached, emptied and reset whatever
// happens, so the analyser holds nothing of this file afterwards.
class TAnalyserUse {
 public:
  TAnalyserUse(kt::winnow::WinnowGEDCOM& winnower, kt::winnow::WinnowGEDCOMEvents& sink)
      : Winnower(winnower), Cookie(winnower.Advise(&sink)) {}
  ~TAnalyserUse() {
    Winnower.Unadvise(Cookie);
    Winnower.removeAll();
    Winnower.SetStringAtBeginning("");
  }

 private:
  kt::winnow::WinnowGEDCOM& Winnower;
  uint32_t Cookie;
};
