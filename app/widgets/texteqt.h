// The project's texts (UTF-8 std::string) as Qt's.
#pragma once

#include <QString>

#include <string>

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
