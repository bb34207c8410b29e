// Number texts drawn in a right-to-left layout keep their sign at the left ("-3.355", never "3.355-").
#pragma once

#include <QChar>
#include <QString>

// The text reads as a number (a sign, a digit or a decimal separator first): it is laid out left to right.
inline bool TexteNombre(const QString& t) {
    if (t.isEmpty()) return false;
    const QChar c = t.front();
    return c.isDigit() || c == '-' || c == '+' || c == '.' || c == ',' || c == QChar(0x2212);
}
