#pragma once

#include <QEvent>
#include <QObject>

// Counts the paint events a widget receives; install it as the widget's event filter.
class CPaintCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};
