#pragma once
// What a long operation of the client (sharing a file, answering a request)
// reports while it runs: named steps, the current one, a text on that step
// and a bar. The windows implement it over TFormProgress, vesk-cli with a
// terminal line; the operations themselves only see this interface.
#include <cstdint>
#include <string>
#include <vector>

class TStepProgress {
 public:
  virtual ~TStepProgress() = default;

  virtual void SetCaption(const std::string& caption) = 0;
  // Names the steps; the count of names is the count of steps.
  virtual void SetStepTexts(const std::vector<std::string>& texts) = 0;
  // Beyond the last step means the last.
  virtual void SetStep(int index) = 0;
  virtual int CurrentStep() const = 0;
  // Replaces the text of the current step.
  virtual void SetText(const std::string& text) = 0;
  virtual void SetBarMaximum(uint32_t maximum) = 0;
  // Shows the new position at once, even while the thread is busy.
  virtual void SetBarPosition(uint32_t position) = 0;

  void Advance() { SetStep(CurrentStep() + 1); }
};
