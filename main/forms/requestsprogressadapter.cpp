/*
 * Forwards each TStepProgress call to the wrapped TFormProgress, turning std::string into QString;
 * the bar calls go to the window's progress bar.
 */
#include "forms/requestsprogressadapter.h"

#include <QProgressBar>
#include <climits>

#include "forms/form_progress.h"
#include "forms/progressbar.h"

void TRequestsProgressAdapter::SetCaption(const std::string& caption) {
  Window.setWindowTitle(QString::fromStdString(caption));
}

void TRequestsProgressAdapter::SetStepTexts(const std::vector<std::string>& texts) {
  // Texts beyond the window's number of steps are dropped rather than passed on.
  for (size_t i = 0; i < texts.size() && i < Window.Steps.size(); ++i)
    Window.SetStepText(static_cast<int>(i), QString::fromStdString(texts[i]));
}

void TRequestsProgressAdapter::SetStep(int index) {
  Window.SetStep(index);
}

int TRequestsProgressAdapter::CurrentStep() const {
  return Window.CurrentStep();
}

void TRequestsProgressAdapter::SetText(const std::string& text) {
  Window.SetText(QString::fromStdString(text));
}

void TRequestsProgressAdapter::SetBarMaximum(uint32_t maximum) {
  // QProgressBar takes an int, so larger values are clamped: 3000000000 becomes INT_MAX,
  // 2147483647.
  Window.ProgressBar->setMaximum(static_cast<int>(std::min<uint32_t>(maximum, INT_MAX)));
}

void TRequestsProgressAdapter::SetBarPosition(uint32_t position) {
  ::SetBarPosition(*Window.ProgressBar, position);
  Window.ProgressBar->repaint();
}
