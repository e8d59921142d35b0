#pragma once

#include <QString>
#include <QTest>

// Types `text` into `widget` key by key, as a person would. QTest::keyClick takes ASCII only;
// other characters (ö, full-width digits, Chinese) arrive as the text of a key without a code, as
// an input method delivers them.
inline void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
