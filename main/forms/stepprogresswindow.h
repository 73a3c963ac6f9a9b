#pragma once
// The step progress of a long operation shown in a TFormProgress: the core's
// operations report through TStepProgress, this puts it on the screen.
#include "core/base/stepprogress.h"

class TFormProgress;

class TStepProgressWindow : public TStepProgress {
 public:
  explicit TStepProgressWindow(TFormProgress& window) : Window(window) {}

  void SetCaption(const std::string& caption) override;
  void SetStepTexts(const std::vector<std::string>& texts) override;
  void SetStep(int index) override;
  int CurrentStep() const override;
  void SetText(const std::string& text) override;
  void SetBarMaximum(uint32_t maximum) override;
  void SetBarPosition(uint32_t position) override;

  TFormProgress& Window;
};
