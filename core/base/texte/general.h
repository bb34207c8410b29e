// General routines shared by every deliverable: safe number reading, NaN-aware comparisons and
// clamps, condition selectors, duration texts, unit-family labels, coding of Greek letters in names,
// file versions, the system, and waiting with the Escape key.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// A text that does not convert to a number (the run time's conversion error).
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- Numbers

// Never raises: empty or "NAN" gives NaN, "INF"/"+INF" plus infinity, "-INF" minus infinity (any
// letter case); otherwise "," and "." are both the decimal separator and blanks are removed; a text
// that still does not convert gives NaN.
double StrToFloatSecurise(std::string_view texte);
// "," and "." are both the decimal separator; a bad text raises EConvertError.
double StrToFloatPointOuVirgule(std::string_view texte);

bool EstNanOuInfini(double v);
bool EstMoinsInfini(double v);
bool EstPlusInfini(double v);

// The smaller of a and b, a NaN or plus infinity being passed over, minus infinity winning; a when
// both are passed over.
double MinSansNaN(double a, double b);
// The larger of a and b, a NaN or minus infinity being passed over, plus infinity winning; a when
// both are passed over.
double MaxSansNaN(double a, double b);

// min when max < min, otherwise the value brought into [min, max].
int32_t BorneEntier(int32_t valeur, int32_t min, int32_t max);
int64_t BorneInt64(int64_t valeur, int64_t min, int64_t max);
double BorneReel(double valeur, double min, double max);

// The line through (x1, y1) and (x2, y2); a vertical line gets slope 1000000 through (x1, y1).
void DroiteParDeuxPoints(double x1, double x2, double y1, double y2, double& pente, double& ordonnee);

template <class T> inline T IfThen(bool condition, const T& a, const T& b) { return condition ? a : b; }
template <class T> inline T IfThenVariant(bool c, const T& a, const T& b) { return c ? a : b; }
inline double IfThenDouble(bool c, double a, double b) { return c ? a : b; }
inline int32_t IfThenInteger(bool c, int32_t a, int32_t b) { return c ? a : b; }
inline std::string IfThenWideString(bool c, const std::string& a, const std::string& b) { return c ? a : b; }
template <class T> inline T* IfThenObjet(bool c, T* a, T* b) { return c ? a : b; }
template <class P> inline P IfThenInterface(bool c, const P& a, const P& b) { return c ? a : b; }
template <class T> inline T* IfThenPopupMenu(bool c, T* a, T* b) { return c ? a : b; }

// ---- Texts

// Minutes, seconds, milli-, micro- and nanoseconds of a duration, each non-zero one as
// "<count> <unit> "; empty for a duration not above zero.
std::string DureeEnTexteDetaille(double secondes);
// A duration in one adapted unit. Rounded form (time fields): whole minutes from 300 s or near a
// whole minute up to 5, else 3 significant digits. Exact form: the largest unit in which the value is
// whole. `sansMinutes` leaves the minutes out of both forms.
std::string DureeEnTexteUniteAdaptee(bool arrondi, double secondes, bool sansMinutes = false);
// "(L)" -> "(mL - L)", "(Pa)" -> "(Pa - hPa)", "(g)" -> "(g - kg)", "(m)" -> "(mm - cm - m)",
// "(mol/L)" -> "(µmol/L - mmol/L - mol/L)", in that order, letter case ignored.
std::string AjouteFamilleUnites(const std::string& libelle);
// Each Greek letter (code 913..969) becomes "z" + its decimal code + "z".
std::string CodeLettresGrecques(const std::string& nom);
// Inverse of CodeLettresGrecques; "deltazzz" and "tauzzz" are read as capital delta and small tau.
std::string RemplaceLettresGrecquesCodees(const std::string& nom);
// A plain text as a regular expression tolerant of spacing: blank runs -> \s+, braces escaped.
std::string TexteVersExpressionReguliere(const std::string& texte);
inline void TraceDebug(const char*, ...) {}

// ---- Files, versions and the system

// prefix + major.minor, or major.minor.release.build without the short form; the program's own
// version when the name is empty; zeros for a file that carries no version.
std::string TexteVersionFichier(bool formeCourte, const std::string& prefixe, const std::string& nomFichier);
// "major.minor.release.build" of a file ("0.0.0.0" when it carries no version).
std::string LireVersionFichier(const std::string& nomFichier);
// Raises an error whose text is `formatMessage` with the minimum in place of its "%s" when
// `version` is lower than `minimum` (dotted versions of up to four integers).
void VerifieVersionMinimale(const std::string& version, const std::string& minimum,
                            const std::string& formatMessage);
int32_t VersionWindows();
bool EstWindowsNT();
bool EstWindows9x();
bool EstModeRestreint();
// Folder of the program file, with a final separator.
std::string CheminExe();
// The user's temporary folder, with a final separator.
std::string DossierTemporaire();

// ---- Keyboard and waiting

bool EchapEnfonce();
void AttendRelachementEchap();
// Raises the silent stop (code -4, "Arrêt") when Escape is down; false otherwise.
bool TestArretEchap();
// Processes pending events until `millisecondes` have passed (with Escape checking when asked).
void Attendre(uint32_t millisecondes, bool avecEchap);
