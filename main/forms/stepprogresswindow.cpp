/*
 * Puts a core operation's step progress into a TFormProgress, turning each text into QString and
 * driving the window's progress bar.
 */
#include "forms/stepprogresswindow.h"

#include <QProgressBar>
#include <algorithm>
#include <climits>

#include "forms/form_progress.h"
#include "forms/progressbar.h"

void TStepProgressWindow::SetCaption(const std::string& caption) {
  Window.setWindowTitle(QString::fromStdString(caption));
}

void TStepProgressWindow::SetStepTexts(const std::vector<std::string>& texts) {
  // Every text is passed on, one index per text, whatever the window's number of steps.
  for (size_t i = 0; i < texts.size(); ++i)
    Window.SetStepText(static_cast<int>(i), QString::fromStdString(texts[i]));
}

void TStepProgressWindow::SetStep(int index) {
  Window.SetStep(index);
}

int TStepProgressWindow::CurrentStep() const {
  return Window.CurrentStep();
}

void TStepProgressWindow::SetText(const std::string& text) {
  Window.SetText(QString::fromStdString(text));
}

void TStepProgressWindow::SetBarMaximum(uint32_t maximum) {
  // A transfer may have left a negative minimum (the reply half): the
  // operation's own ranges start at 0.
  Window.ProgressBar->setMinimum(0);
  // Clamped to INT_MAX, because QProgressBar's range is int.
  Window.ProgressBar->setMaximum(static_cast<int>(std::min<uint32_t>(maximum, INT_MAX)));
  // repaint draws the bar at once instead of waiting for the event loop.
  Window.ProgressBar->repaint();
}

void TStepProgressWindow::SetBarPosition(uint32_t position) {
  ::SetBarPosition(*Window.ProgressBar, position);
}
