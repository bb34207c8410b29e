/*
 * Converts spreadsheet values to cell text and typed text back to values, and works out how many
 * digits a time column needs. Formatting goes through the rounding or unit services and gives an
 * empty string when they are missing or fail. Reading tries infinities first, then a bare number
 * when there is no unit, and otherwise a number followed by a unit, a prefix or a time word. A
 * refused text returns false and leaves the caller's value untouched.
 */
#include "app/processing/valeurstableur.h"

#include "app/graph/servicesgraphe.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/utf8.h"
#include "shared/arrondie.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Power of ten for each prefix index: index 10 is 10^0, index 13 is 10^3 and index 18 is 10^18.
// The order must match the one in which the unit manager numbers its prefix symbols.
constexpr std::array<int, NB_PREFIXES> kPuissances = {-24, -21, -18, -15, -12, -9, -6, -3, -2, -1, 0,
                                                      1,   2,   3,   6,   9,   12, 15, 18, 21, 24};

bool Egal(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The three time words ("min", "h", "j"): their factor in seconds, 0 for anything else.
double FacteurTemps(const QString& t) {
    if (Egal(t, QString::fromStdString(MsgUniteMinute()))) return 60;
    if (Egal(t, QString::fromStdString(i18n::_("h")))) return 3600;
    if (Egal(t, QString::fromStdString(i18n::_("j")))) return 86400;
    return 0;
}

// The text without its leading and trailing blanks, as QString::trimmed reads them; a plain ASCII
// text is trimmed in place.
std::string Rogne(std::string t) {
    if (!EstAscii(t)) return QString::fromStdString(t).trimmed().toStdString();
    const auto blanc = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t fin = t.size();
    while (fin > 0 && blanc(t[fin - 1])) --fin;
    size_t debut = 0;
    while (debut < fin && blanc(t[debut])) ++debut;
    // The tail is cut first because fin was counted on the full text: "  5 s " has debut 2 and fin
    // 5, and cutting the front first would shift the end.
    t.erase(fin);
    t.erase(0, debut);
    return t;
}

bool Nombre(const QString& t, double& v) {
    return TexteVersFlottant(t.trimmed().toStdString(), v);
}

} // namespace

std::string TexteValeurTableur(double valeur, int32_t precision, bool avecUnite,
                               const std::string& idfUnite) {
    if (std::isnan(valeur)) return {};
    std::string r;
    if (!avecUnite) {
        if (std::isinf(valeur)) return valeur > 0 ? MsgPlusInfinie() : MsgMoinsInfinie();
        // A negative precision sets the third argument to 0 and any other sets it to 1. Without
        // the rounding service, or when it fails, the cell text is empty.
        IArrondie* a = ArrondieGraphe();
        if (!a || Failed(a->Notation_AvecPrecision(valeur, precision, precision >= 0 ? 1 : 0, &r))) return {};
        return r;
    }
    ComPtr<IUnites> u = ManagerUnites();
    if (!u ||
        Failed(u->FormatValeurEx(valeur, idfUnite, precision, ToWordBool(ReglagesGraphe().TypeNotation != 0),
                                 ToWordBool(precision >= 0), &r)))
        return {};
    return Rogne(std::move(r));
}

int32_t PrecisionTemps(ICourbe1D* variable, const std::string& idfUnite, int32_t typeNotation, int32_t defaut) {
    // -1 is the answer for a column that is not in seconds, and again below when no step can be
    // found.
    if (!variable || TFctGuid::StringToGuidSecurise(idfUnite) != IDF_UniteSeconde) return -1;
    int32_t n = 0;
    OleCheck(variable->Get_NbData(&n));
    // The step read on the first times (a recording's period), the largest on the last one.
    double pas = INFINITY, precedent = NAN, plusGrand = 0;
    for (int32_t i = 0; i < std::min(n, 1000); ++i) {
        double v = NAN;
        OleCheck(variable->Get_Valeur(i, &v));
        if (!std::isfinite(v)) continue;
        // precedent is NaN until a first finite time is met, and equal neighbours are skipped, so
        // a repeated time cannot bring the step down to 0.
        if (std::isfinite(precedent) && v != precedent) pas = std::min(pas, std::abs(v - precedent));
        precedent = v;
        plusGrand = std::max(plusGrand, std::abs(v));
    }
    // The loop above stops after 1000 values, so the last one is read apart; in an increasing
    // column it is the largest.
    if (n > 0) {
        double v = NAN;
        OleCheck(variable->Get_Valeur(n - 1, &v));
        if (std::isfinite(v)) plusGrand = std::max(plusGrand, std::abs(v));
    }
    // A single time, or only equal ones, leaves the step infinite, and no precision can be drawn
    // from it.
    if (!std::isfinite(pas) || pas <= 0) return -1;
    // A small margin keeps 10^-k steps from asking one digit more through rounding.
    const double decimales = std::ceil(-std::log10(pas) - 1e-9);
    // With a step of 0.001 and a largest time of 2.5, decimales is 3 and significatifs is
    // ceil(log10(2500)) + 1 = 5.
    const double significatifs = std::ceil(std::log10(std::max(plusGrand, pas) / pas) - 1e-9) + 1;
    const double voulu = typeNotation != 0 ? decimales : significatifs;
    // The result is at least 1 and at least defaut, and is capped at 9: a step of 0.5 asks for 1
    // decimal, which becomes 3 when defaut is 3.
    return static_cast<int32_t>(std::clamp(voulu, static_cast<double>(std::max(defaut, 1)), 9.0));
}

bool ValeurDepuisTexte(const std::string& texte, IUnite* unite, double& valeur) {
    const QString t = QString::fromStdString(texte).trimmed();
    if (t.isEmpty()) return false;
    // Infinities as the cells show them.
    if (Egal(t, QString::fromStdString(MsgPlusInfinie()))) {
        valeur = INFINITY;
        return true;
    }
    if (Egal(t, QString::fromStdString(MsgMoinsInfinie()))) {
        valeur = -INFINITY;
        return true;
    }
    // The word boundary keeps out longer words that begin with INF, while whatever follows the
    // word is ignored: "-INF s" gives minus infinity.
    static const QRegularExpression infini(QStringLiteral("^([+-]?)\\s*INF\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = infini.match(t); m.hasMatch()) {
        valeur = m.captured(1) == QLatin1String("-") ? -INFINITY : INFINITY;
        return true;
    }
    if (!unite) {
        double v = 0;
        if (!Nombre(t, v)) return false;
        valeur = v;
        return true;
    }

    ComPtr<IUnites> unites = ManagerUnites();
    std::array<QString, NB_PREFIXES> symboles;
    std::array<bool, NB_PREFIXES> candidat{};
    for (int i = 0; i < NB_PREFIXES; ++i) {
        std::string s;
        if (unites) OleCheck(unites->Get_SymbolePrefixe(i, &s));
        symboles[static_cast<size_t>(i)] = QString::fromStdString(s);
        candidat[static_cast<size_t>(i)] = true;
    }
    WordBool autorise = WB_TRUE;
    // Index 18 is the prefix for 10^18. A unit may refuse it, and its letter then no longer counts
    // as the start of a unit text.
    OleCheck(unite->Get_PrefixeAutorise(18, &autorise));
    if (!autorise) candidat[18] = false;
    auto estCandidat = [&](const QString& s) {
        for (int i = 0; i < NB_PREFIXES; ++i)
            if (candidat[static_cast<size_t>(i)] && Egal(symboles[static_cast<size_t>(i)], s)) return true;
        return false;
    };
    std::string complet;
    OleCheck(unite->Get_SymboleComplet(&complet));
    const QString symbole = QString::fromStdString(complet);
    TGUID idf{};
    OleCheck(unite->Get_IDF(&idf));
    const bool temps = TFctGuid::GuidIdentique(idf, IDF_UniteSeconde);

    // The number comes first, exponent included (so that "1E-5" is not read as 1 exa...).
    static const QRegularExpression nombre(
        QStringLiteral("^[+-]?\\s*(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch mn = nombre.match(t);
    if (!mn.hasMatch()) return false;
    qsizetype p = mn.capturedEnd();
    // Moves p to where the unit text starts: a prefix symbol, the unit's first letter or, for
    // times, "h" or "j". Characters passed over stay in the number part, which must still convert
    // as a whole.
    for (; p < t.size(); ++p) {
        const QString c = t.mid(p, 1);
        if (c.trimmed().isEmpty()) continue;
        if (estCandidat(c)) break;
        if (!symbole.isEmpty() && Egal(c, symbole.left(1))) break;
        if (temps && (c == QLatin1String("h") || c == QLatin1String("j"))) break;
    }
    double v = 0;
    if (!Nombre(t.left(p), v)) return false;
    const QString partieUnite = t.mid(p).trimmed();
    // The time words belong to the time unit only: elsewhere "h" is hecto.
    const bool nu = Egal(partieUnite, symbole) || (temps && FacteurTemps(partieUnite) != 0);
    // Taking the unit's symbol out leaves the prefix: for "5 mm" in metres, "mm" loses its first m
    // and the m that remains is milli.
    QString prefixe = partieUnite;
    if (!symbole.isEmpty())
        if (const qsizetype i = prefixe.indexOf(symbole, 0, Qt::CaseInsensitive); i >= 0)
            prefixe.remove(i, symbole.size());
    prefixe = prefixe.trimmed();
    const bool valide = estCandidat(prefixe) || (temps && FacteurTemps(prefixe) != 0) ||
                        (TFctGuid::GuidisNull(idf) && prefixe.isEmpty());
    // A unit text that is neither the unit nor a prefix of it is refused rather than ignored.
    if (!valide && !nu) return false;
    // Time words are tried before the prefixes, so "2 min" in seconds gives 2 * 60 = 120.
    if (const double f = temps ? FacteurTemps(prefixe) : 0; f != 0) {
        valeur = v * f;
        return true;
    }
    // A text that is the unit itself skips the prefix search, so "5 m" in metres stays 5 and its m
    // is not read as milli. The search compares with case, which keeps m and M apart.
    int index = PREFIXE_AUCUN;
    if (valide && !nu)
        for (int i = 0; i < NB_PREFIXES; ++i)
            if (symboles[static_cast<size_t>(i)] == prefixe) index = i;
    const int puissance = kPuissances[static_cast<size_t>(index)];
    // Negative powers divide because 1000 is exact in a double and 0.001 is not: "5 mm" gives 5 /
    // 1000 = 0.005.
    valeur = puissance >= 0 ? v * std::pow(10.0, puissance) : v / std::pow(10.0, -puissance);
    return true;
}
