// Number texts drawn in a right-to-left layout keep their sign at the left ("-3.355", never "3.355-").
#pragma once

#include <QChar>
#include <QString>

// The text isolated as left-to-right (LRI … PDI) when it reads as a number; any other text unchanged.
inline QString IsoleNombre(const QString& t) {
    if (t.isEmpty()) return t;
    const QChar c = t.front();
    if (!(c.isDigit() || c == '-' || c == '+' || c == '.' || c == ',' || c == QChar(0x2212))) return t;
    return QChar(0x2066) + t + QChar(0x2069);
}
