#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// A movement over `widget` as the system reports it, with the buttons and keys held during it
// (QTest's movements carry no keys).
inline void SendMouseMove(QWidget* widget, QPoint pos, Qt::MouseButtons buttons,
                          Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}
