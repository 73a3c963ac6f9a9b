#pragma once
// The small widgets the viewer's windows are drawn with: text boxes that
// report clicks and mouse movement, filled rectangles (frames, connectors,
// bands) and clickable pictures.
#include <QColor>
#include <QLabel>
#include <QWidget>

namespace ktviewer {

// A text label showing an individual; reports clicks and mouse movement.
class TreeBox : public QLabel {
  Q_OBJECT
 public:
  explicit TreeBox(QWidget* parent = nullptr);

  // Plain text with CR LF line ends, as the tree logic writes it.
  void SetBoxText(const QString& text);
  // The highlight: italic text in RGB(64, 64, 128), or regular black.
  void SetHighlighted(bool on);
  // Whether every line shows whole: it fits the width, or the box is tall
  // enough to wrap the lines that do not.
  bool ShowsWhole() const;
  // The box's own tooltip (what a click does). When the text is cut, the
  // tooltip shows the whole text first.
  void SetRoleTooltip(const QString& tip);
  // A person an answer names without holding: the box says so in grey.
  void SetOutsideFile(bool outside, const QString& tip);
  bool IsOutsideFile() const { return outside_; }

 signals:
  void Clicked();
  void MouseMoved();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  // A summary shows its four lines whole when they fit, wrapped when the box
  // is tall enough, else each cut with "..."; a role text wraps.
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateTooltip();
  bool highlighted_ = false;
  bool outside_ = false;
  QString roleTip_;
  QString outsideTip_;
};

// A filled rectangle with an optional border, drawn inside its geometry.
class FilledShape : public QWidget {
  Q_OBJECT
 public:
  explicit FilledShape(QColor fill, QColor border = QColor(), int borderWidth = 0,
                       QWidget* parent = nullptr);
  void SetColours(QColor fill, QColor border);
  QColor FillColour() const { return fill_; }
  QColor BorderColour() const { return border_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_, border_;
  int borderWidth_;
};

// A picture (or text) label that reports clicks.
class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// The background of a window: reports mouse movement over itself.
class Canvas : public QWidget {
  Q_OBJECT
 public:
  explicit Canvas(QColor background, QWidget* parent = nullptr);
 signals:
  void MouseMoved();
  void Resized();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace ktviewer
