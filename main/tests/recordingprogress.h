#pragma once
// A TStepProgress that keeps what an operation reported, for the tests.
#include <string>
#include <vector>

#include "core/base/stepprogress.h"

class RecordingProgress : public TStepProgress {
 public:
  std::string Caption;
  std::vector<std::string> StepTexts;
  int Step = 0;
  std::vector<std::pair<int, std::string>> Texts;  // (step, text) in order
  uint32_t BarMaximum = 0;
  uint32_t BarPosition = 0;

  void SetCaption(const std::string& caption) override { Caption = caption; }
  void SetStepTexts(const std::vector<std::string>& texts) override { StepTexts = texts; }
  void SetStep(int index) override {
    const int last = StepTexts.empty() ? 0 : static_cast<int>(StepTexts.size()) - 1;
    Step = index > last ? last : index;
  }
  int CurrentStep() const override { return Step; }
  void SetText(const std::string& text) override { Texts.emplace_back(Step, text); }
  void SetBarMaximum(uint32_t maximum) override { BarMaximum = maximum; }
  void SetBarPosition(uint32_t position) override { BarPosition = position; }

  // Whether some text shown on `step` starts with `prefix`.
  bool Showed(int step, const std::string& prefix) const {
    for (const auto& [at, text] : Texts)
      if (at == step && text.rfind(prefix, 0) == 0) return true;
    return false;
  }
};
