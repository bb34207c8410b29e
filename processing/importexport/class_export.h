// Writing document curves to a text file: one column per variable, one line per point.
#pragma once

#include <string>

class TClass_Export {
public:
    // aListeCourbe: curve identifiers, one a line (identifiers of no curve are passed over). The first
    // line holds the names (a name holding the separator is quoted), then one row per point, the
    // values written with the decimal character aDecimalSeparator, empty past a curve's end.
    static void ExportTXT(const std::string& aNomFichier, char aDecimalSeparator, char aCourbeSeparator,
                          const std::string& aListeCourbe);
    static void ExportCSV(const std::string& aNomFichier, char aDecimalSeparator, char aCourbeSeparator,
                          const std::string& aListeCourbe) {
        ExportTXT(aNomFichier, aDecimalSeparator, aCourbeSeparator, aListeCourbe);
    }
    // The text of one value: general form, 15 significant digits, the given decimal mark; "NAN",
    // "INF", "-INF".
    static std::string TexteValeur(double v, const std::string& decimale);
};
