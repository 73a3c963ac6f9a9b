#pragma once
// What an operation that runs the analysis library on a shared entry needs
// around it: the library's progress shown in the entry's progress window, and
// the analyser attached, then detached and emptied whatever happens.
#include <kintrail/winnow/winnowgedcom.h>

#include "core/base/stepprogress.h"
#include "core/base/veskmessage.h"
#include "core/sharing/gedcom.h"

// The analysis library's progress, into the entry and its progress window.
class TAnalysisProgress : public kt::winnow::WinnowGEDCOMEvents {
 public:
  explicit TAnalysisProgress(TGedcom& entry) : Entry(entry) {}

  void OnAddIndividual(int32_t count, int32_t status) override {
    Entry.IndividualCount = count;
    Show(status);
  }
  void OnAddMarriage(int32_t count, int32_t status) override {
    Entry.FamilyCount = count;
    Show(status);
  }

 private:
  void Show(int32_t status) {
    TStepProgress& progress = *Entry.ProgressWindow;
    // Statuses without a text (any but 2 to 5, 10 and 11) empty the label.
    const uint16_t id = static_cast<uint16_t>(msg::AnalysisStatusBase + status);
    progress.SetText(status >= 0 && status <= 100
                         ? FormatMessage(id, Entry.IndividualCount, Entry.FamilyCount)
                         : std::string());
    progress.SetBarPosition(static_cast<uint32_t>(Entry.IndividualCount + Entry.FamilyCount));
  }

  TGedcom& Entry;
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
