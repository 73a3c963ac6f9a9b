/*
 * Links push buttons to QActions and runs an update function repeatedly on a timer owned by a
 * widget.
 */
#include "forms/actionbutton.h"

#include <QAbstractButton>
#include <QAction>
#include <QTimer>
#include <QWidget>

void BindButton(QAbstractButton* button, QAction* action) {
  auto follow = [button, action] {
    button->setText(action->text());
    button->setEnabled(action->isEnabled());
    // A tooltip that only repeats the caption is cleared.
    button->setToolTip(action->toolTip() == action->text() ? QString() : action->toolTip());
  };
  follow();
  QObject::connect(action, &QAction::changed, button, follow);
  QObject::connect(button, &QAbstractButton::clicked, action, [action] {
    // A click is ignored while the action is disabled, even if the button itself is still enabled.
    if (action->isEnabled()) action->trigger();
  });
}

void RunWhenIdle(QWidget* owner, std::function<void()> update) {
  // The timer is a child of owner, so it stops with it; it fires every 50 ms, and update runs only
  // while owner is visible.
  auto* timer = new QTimer(owner);
  timer->setInterval(50);
  QObject::connect(timer, &QTimer::timeout, owner, [owner, update] {
    if (owner->isVisible()) update();
  });
  timer->start();
}
