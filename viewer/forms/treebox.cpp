/*
 * Implements the small widgets declared in treebox.h. TreeBox keeps its text and two tooltip
 * parts, and every change to text, size, highlight or outside state recomputes the tooltip through
 * UpdateTooltip. UpdateTooltip asks ShowsWhole whether the text fits. paintEvent uses the same fit
 * test to choose between word-wrapped lines and lines cut with "...". FilledShape paints an
 * optional border with an inset fill, ClickableLabel emits Clicked on a left press, and Canvas
 * passes on its mouse moves and resizes as signals.
 */
#include "treebox.h"

#include <QMouseEvent>
#include <QPainter>

namespace ktviewer {

TreeBox::TreeBox(QWidget* parent) : QLabel(parent) {
  setMouseTracking(true);
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTextFormat(Qt::PlainText);
  setAutoFillBackground(true);
  QPalette colours = palette();
  // The box background takes the palette's Base colour instead of the window colour, and the text
  // starts black.
  colours.setColor(QPalette::Window, palette().color(QPalette::Base));
  colours.setColor(QPalette::WindowText, QColor(0, 0, 0));
  setPalette(colours);
  // The margins shrink contentsRect, which both ShowsWhole and paintEvent measure against.
  setContentsMargins(2, 1, 2, 1);
}

void TreeBox::SetBoxText(const QString& text) {
  QString shown = text;
  // Removing every CR and one trailing LF turns "a\r\nb\r\n" into "a\nb". Splitting in paint then
  // gives two lines and no empty last row.
  shown.remove(u'\r');
  if (shown.endsWith(u'\n')) shown.chop(1);
  setText(shown);
  UpdateTooltip();
}

void TreeBox::SetRoleTooltip(const QString& tip) {
  roleTip_ = tip;
  UpdateTooltip();
}

void TreeBox::SetOutsideFile(bool outside, const QString& tip) {
  outside_ = outside;
  outsideTip_ = tip;
  UpdateTooltip();
  update();
}

void TreeBox::UpdateTooltip() {
  // An outside-file box always leads with its outside note. Otherwise the role tip stands alone,
  // unless the text is cut; then the full text comes first so hovering reveals it.
  QString tip = outside_ ? outsideTip_ + QStringLiteral("\n\n") + roleTip_ : roleTip_;
  if (!outside_ && !ShowsWhole()) tip = text() + QStringLiteral("\n\n") + roleTip_;
  // The comparison avoids setting an identical tooltip again on every resize.
  if (tip != toolTip()) setToolTip(tip);
}

void TreeBox::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  // A new size can change whether the text fits, so the tooltip is recomputed after the base
  // handling.
  UpdateTooltip();
}

void TreeBox::SetHighlighted(bool on) {
  highlighted_ = on;
  QFont boxFont = font();
  boxFont.setItalic(on);
  setFont(boxFont);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, on ? QColor(64, 64, 128) : QColor(0, 0, 0));
  setPalette(colours);
  UpdateTooltip();  // italic letters are wider
}

namespace {

// Rows a line takes when wrapped at word boundaries into `width`.
int WrappedRows(const QFontMetrics& metrics, const QString& line, int width) {
  // An empty line also counts as one row, so blank lines still take vertical space.
  if (line.isEmpty() || metrics.horizontalAdvance(line) <= width) return 1;
  const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 100000),
                                            Qt::AlignLeft | Qt::TextWordWrap, line);
  // Rounds the wrapped height up to whole rows: 37 pixels with 16-pixel rows gives (37 + 15) / 16
  // = 3. The 100000 height leaves the probe rectangle unbounded in practice.
  return std::max(1, (bounds.height() + metrics.height() - 1) / metrics.height());
}

}  // namespace

bool TreeBox::ShowsWhole() const {
  const QString shown = text();
  const QFontMetrics metrics(font());
  const QRect area = contentsRect();
  if (shown.isEmpty()) return true;
  if (!shown.contains(u'\n')) {
    // A role text wraps at words.
    const QRect needed = metrics.boundingRect(QRect(0, 0, area.width(), 100000),
                                              Qt::AlignLeft | Qt::TextWordWrap, shown);
    // Width is checked as well, since an unbreakable word makes the wrapped bounding box wider
    // than the area.
    return needed.height() <= area.height() && needed.width() <= area.width();
  }
  int rows = 0;
  for (const QString& line : shown.split(u'\n')) {
    const int lineRows = WrappedRows(metrics, line, area.width());
    // A single word wider than the box cannot be wrapped.
    if (lineRows == 1 && metrics.horizontalAdvance(line) > area.width()) return false;
    rows += lineRows;
  }
  // Example: four lines, one of them wrapping to two rows, at 15 pixels per row need 75 pixels of
  // contents height.
  return rows * metrics.height() <= area.height();
}

void TreeBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  const QRect area = contentsRect();
  const QString shown = text();
  // Outside-file boxes skip the fit test and the per-line layout entirely.
  if (outside_) {
    // A stub of an answer: a grey, centred note instead of a person.
    QFont note = font();
    note.setItalic(true);
    painter.setFont(note);
    painter.setPen(QColor(110, 110, 110));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, shown);
    return;
  }
  if (!shown.contains(u'\n')) {
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
    return;
  }
  const QFontMetrics metrics(font());
  // A box made taller than designed has room to wrap a long place; otherwise
  // each line is cut with "...".
  const bool wrap = ShowsWhole();
  // Each line gets its own rectangle, stacked downward by that rectangle's height, so wrapped and
  // cut lines keep their order.
  int y = area.top();
  for (const QString& line : shown.split(u'\n')) {
    const int rows = wrap ? WrappedRows(metrics, line, area.width()) : 1;
    const QRect rect(area.left(), y, area.width(), rows * metrics.height());
    if (wrap)
      painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line);
    else
      painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop,
                       metrics.elidedText(line, Qt::ElideRight, area.width()));
    y += rect.height();
  }
}

void TreeBox::mousePressEvent(QMouseEvent* event) {
  // The press is accepted for every button so it does not reach the parent; only the left button
  // emits Clicked.
  event->accept();
  if (event->button() == Qt::LeftButton) emit Clicked();
}

void TreeBox::mouseMoveEvent(QMouseEvent* event) {
  // Taken here: passed on, the window background would remove the highlight.
  event->accept();
  emit MouseMoved();
}

FilledShape::FilledShape(QColor fill, QColor border, int borderWidth, QWidget* parent)
    : QWidget(parent), fill_(fill), border_(border), borderWidth_(borderWidth) {
  // Mouse events pass through to the widgets beneath, so shapes drawn over boxes or the canvas do
  // not block their clicks.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FilledShape::SetColours(QColor fill, QColor border) {
  fill_ = fill;
  border_ = border;
  update();
}

void FilledShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // With a border, the whole rectangle is painted in the border colour, then an inset of
  // borderWidth_ on each side is painted in the fill colour. A 10x10 shape with width 2 gets a 6x6
  // fill.
  painter.fillRect(rect(), borderWidth_ > 0 ? border_ : fill_);
  if (borderWidth_ > 0)
    painter.fillRect(rect().adjusted(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_),
                     fill_);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit Clicked();
  // Unlike TreeBox, the press is still passed on to QLabel after the signal.
  QLabel::mousePressEvent(event);
}

Canvas::Canvas(QColor background, QWidget* parent) : QWidget(parent) {
  // Mouse tracking delivers moves without a button held, which MouseMoved relies on.
  setMouseTracking(true);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, background);
  setPalette(colours);
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMoved();
  QWidget::mouseMoveEvent(event);
}

void Canvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Emitted after the base class has applied the new size.
  emit Resized();
}

}  // namespace ktviewer
