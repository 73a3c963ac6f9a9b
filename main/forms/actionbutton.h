#pragma once
// Buttons bound to actions, as the windows' action lists bind them: the
// button takes the action's caption and enabled state and triggers it; and
// an action list's update handler run when the window is idle.
#include <QObject>
#include <functional>

class QAbstractButton;
class QAction;
class QWidget;

// `button` follows `action` (text, enabled state) and triggers it when clicked.
void BindButton(QAbstractButton* button, QAction* action);

// Runs `update` whenever the event loop is idle after `owner`'s events, at
// most every 50 ms, while `owner` lives (the action list's OnUpdate).
void RunWhenIdle(QWidget* owner, std::function<void()> update);
