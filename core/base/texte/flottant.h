// Text forms of floating-point numbers as the rest of the system writes and reads them: the general
// form with a number of significant digits, the fixed form with a number of decimals, and a strict
// reader. None depends on the C locale; the decimal separator is passed in (default: the user's,
// PiroxSeparateurDecimal()).
#pragma once

#include <string>
#include <string_view>

// General form (shortest of fixed and exponent forms) with `precision` significant digits (1..18):
// 0.0001 -> "0.0001", 0.00001 -> "1E-5", 1e15 -> "1E15"; "NAN", "INF", "-INF" for the non-finite.
// The value is first taken to 18 significant digits, then rounded half away from zero.
std::string FloatToStrGeneral(long double valeur, int precision, char separateur);
std::string FloatToStrGeneral(long double valeur, int precision);

// The general form with 15 significant digits (the default text of a value).
std::string FloatToStr(long double valeur, char separateur);
std::string FloatToStr(long double valeur);

// Fixed form: the value rounded to `precision` significant digits and to `decimales` decimals
// (0..18), half away from zero, written with exactly `decimales` decimals. A value with more than
// `precision` integer digits is written in the general form instead.
std::string FloatToStrFixed(long double valeur, int precision, int decimales, char separateur);
std::string FloatToStrFixed(long double valeur, int precision, int decimales);

// Strict reading of a decimal text: blanks around, optional sign, digits with one optional
// separator ("." or ","), optional exponent. False (and `resultat` untouched) for anything else or
// a value beyond the range of a double. "NAN", "INF", "+INF", "-INF" are not read here.
bool TexteVersFlottant(std::string_view texte, double& resultat);
bool TexteVersFlottant(std::string_view texte, long double& resultat);
