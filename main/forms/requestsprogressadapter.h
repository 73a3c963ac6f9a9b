#pragma once
// The requests window's bridge from an operation's TStepProgress to the step
// window TFormProgress (Accept's three steps). Kept apart so that one shared
// adapter can replace it.
#include <string>
#include <vector>

#include "core/stepprogress.h"

class TFormProgress;

class TRequestsProgressAdapter : public TStepProgress {
 public:
  explicit TRequestsProgressAdapter(TFormProgress& window) : Window(window) {}

  void SetCaption(const std::string& caption) override;
  void SetStepTexts(const std::vector<std::string>& texts) override;
  void SetStep(int index) override;
  int CurrentStep() const override;
  void SetText(const std::string& text) override;
  void SetBarMaximum(uint32_t maximum) override;
  void SetBarPosition(uint32_t position) override;

 private:
  TFormProgress& Window;
};
