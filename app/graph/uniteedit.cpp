/*
 * Edits a physical quantity as text: a number, an optional prefix and a unit symbol, with the
 * value held in the unit itself. Keys are filtered as they are typed; on Enter, on loss of focus
 * or when the value is read, ValiderTexte splits the text, scales the number and rewrites the
 * field through TexteValeur. The unrounded value is kept beside the displayed text and survives as
 * long as that text is unchanged. The unit manager supplies prefixes and powers, so it is needed
 * before a unit can offer its prefixes.
 */
#include "app/graph/uniteedit.h"

#include "app/graph/servicesgraphe.h"
#include "app/graph/unitesgraphe.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "shared/arrondie.h"
#include "shared/runtime.h"
#include "shared/unites.h"

#include <QKeyEvent>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

// These three are static, hence common to all fields: validating one field changes the prefix
// memory that the next one starts from.
QString TbsSkinUniteEdit::TexteAvantValidation;
std::string TbsSkinUniteEdit::MotPrefixeMemorise;
int TbsSkinUniteEdit::IndexPrefixeMemorise = PREFIXE_AUCUN;

namespace {
const TGUID IDF_Temps = IDF_UniteSeconde;

// A number written with the program's decimal separator (nothing else accepted).
bool LitNombre(const std::string& t, double& v) {
    if (t.empty()) return false;
    std::string s = t;
    const char sep = PiroxSeparateurDecimal();
    // With a comma as separator, "1,5" becomes "1.5" for strtod, while a typed "1.5" is refused.
    for (char& c : s)
        if (c == sep) c = '.';
        else if (c == '.' && sep != '.') return false;
    char* fin = nullptr;
    v = std::strtod(s.c_str(), &fin);
    // strtod stops at the first character it cannot read, so stopping before the end means stray
    // text; infinities are refused too.
    return fin && *fin == '\0' && std::isfinite(v);
}

bool MotDuree(const QString& m) {
    const QString l = m.toLower();
    return l == QString::fromStdString(MsgUniteMinute()) || l == QString::fromStdString(i18n::_("h")) ||
           l == QString::fromStdString(i18n::_("j"));
}

// Call only after MotDuree has accepted the word, because anything other than the minute and hour
// words counts as a day.
double FacteurDuree(const QString& m) {
    const QString l = m.toLower();
    if (l == QString::fromStdString(MsgUniteMinute())) return 60;
    if (l == QString::fromStdString(i18n::_("h"))) return 3600;
    return 86400;
}

// Prefix index written before the gram symbol for a value held in kilograms, and back.
int VersGramme(int i) {
    if (i >= 1 && i <= 7) return i - 1;
    if (i == 10) return 7;
    if (i == 13) return 10;
    if (i >= 14 && i <= 20) return i - 1;
    return i;
}
// Reverses VersGramme for the indexes it moves: 10 becomes 7 there and 7 becomes 10 here. Reading
// text uses VersGramme to find the power, writing uses this one to choose the symbol.
int DepuisGramme(int i) {
    if (i >= 0 && i <= 6) return i + 1;
    if (i == 7) return 10;
    if (i == 10) return 13;
    if (i >= 13 && i <= 19) return i + 1;
    return i;
}
} // namespace

// Writes five significant digits with an exponent that is a multiple of 3. For 12345.678, p is 3
// and s is 12.345678; two integer digits leave three decimals, giving 12, the separator, then
// 346E3. Zero is handled first because its logarithm is infinite.
std::string NotationIngenieurChiffres(double v) {
    if (v != v) return std::string();
    if (v == 0) return "0";
    const double m = std::fabs(v);
    int p = static_cast<int>(std::floor(std::log10(m) / 3.0)) * 3;
    double s = m / std::pow(10.0, p);
    // Corrects p when floating-point error in the logarithm or the division puts s just outside 1
    // to 1000.
    if (s >= 1000) {
        s /= 1000;
        p += 3;
    } else if (s < 1) {
        s *= 1000;
        p -= 3;
    }
    long long i = static_cast<long long>(s);
    const int chiffres = i >= 100 ? 3 : (i >= 10 ? 2 : 1);
    const int d = 5 - chiffres;
    const long long echelle = static_cast<long long>(std::pow(10.0, d));
    long long f = std::llround((s - static_cast<double>(i)) * static_cast<double>(echelle));
    // Rounding the decimals can carry: 999.999 gives i = 999 and f = 100 for a scale of 100, so i
    // becomes 1000, then 1 with p raised by 3, written 1E3.
    if (f >= echelle) {
        ++i;
        f = 0;
    }
    if (i >= 1000) {
        i = 1;
        p += 3;
    }
    std::string frac = std::to_string(f);
    // Leading zeros must be restored before trailing ones are dropped: for 1.05, f is 500, padded
    // to 0500, then cut to 05.
    frac = std::string(static_cast<size_t>(std::max(0, d - static_cast<int>(frac.size()))), '0') + frac;
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    std::string r = std::to_string(i);
    if (!frac.empty()) r += std::string(1, PiroxSeparateurDecimal()) + frac;
    if (p != 0) r += "E" + std::to_string(p);
    return v < 0 ? "-" + r : r;
}

TbsSkinUniteEdit::TbsSkinUniteEdit(QWidget* parent) : QLineEdit(parent), FValueNonArrondi(NaNGraphe()) {
    SetValue(NaNGraphe());
}

TbsSkinUniteEdit::~TbsSkinUniteEdit() {
    Clear();
}

void TbsSkinUniteEdit::Clear() {
    FIDFUnite = GUID_NULL;
    FListePrefixe.clear();
    FManagerUnite = nullptr;
    GestionArrondie = nullptr;
    FUnite = nullptr;
}

void TbsSkinUniteEdit::SetManagerUnite(IUnites* m) {
    FManagerUnite = ComPtr<IUnites>(m);
    // Without a resolved unit, this resets the identifier to null, so one that did not resolve
    // earlier has to be set again after the manager.
    if (!FUnite) SetIDFUnite(GUID_NULL);
}

TGUID TbsSkinUniteEdit::IDFUnite() const {
    return FUnite ? FIDFUnite : GUID_NULL;
}

void TbsSkinUniteEdit::SetIDFUnite(const TGUID& g) {
    FIDFUnite = g;
    FUnite = UniteDe(FManagerUnite.Get(), g);
    FListePrefixe.clear();
    if (FUnite && FManagerUnite)
        for (int i = 0; i < NB_PREFIXES; ++i) {
            WordBool a = 0;
            if (FUnite->Get_PrefixeAutorise(i, &a) == S_OK && a) {
                std::string s;
                OleCheck(FManagerUnite->Get_SymbolePrefixe(i, &s));
                FListePrefixe << QString::fromStdString(s);
            }
        }
    // A held value is displayed again with the new unit, its number unconverted; with NaN the text
    // is left alone.
    const double v = FValueNonArrondi;
    if (v == v) SetValue(v);
}

bool TbsSkinUniteEdit::EstTemps() const {
    return FUnite && FIDFUnite == IDF_Temps;
}
bool TbsSkinUniteEdit::EstKilogramme() const {
    return FUnite && (FIDFUnite == IDF_UniteKilogramme || FIDFUnite == IDF_UniteKilogrammeParMetreCube);
}
bool TbsSkinUniteEdit::EstNulle() const {
    return !FUnite || FIDFUnite.IsNull();
}
std::string TbsSkinUniteEdit::Symbole() const {
    return SymboleUnite(FUnite.Get());
}

// Decides whether a typed character may enter, and may rewrite it through the reference: the case
// follows the unit symbol, and comma or point becomes the program's separator, the one LitNombre
// accepts.
bool TbsSkinUniteEdit::FiltreTouche(QChar& c) const {
    // Capitals of the duration words become small, unless the unit writes them so (mega stays mega).
    if (QString("HIJMNS").contains(c) && !FListePrefixe.contains(QString(c)) &&
        !QString::fromStdString(Symbole()).contains(c))
        c = c.toLower();
    const bool accepte = [&] {
        if (c == '\b' || c == '\r' || c == '\n' || c == QChar(27) || c == ' ' || c == ',' || c == '-' || c == '.' ||
            c.isDigit() || c == 'E' || c == 'e')
            return true;
        // Time returns here, so its prefixes and symbol are not consulted for acceptance.
        if (EstTemps()) return QString("hijmns").contains(c) || c == QChar(0xB5);
        for (const QString& p : FListePrefixe)
            if (p.size() == 1 && p.compare(QString(c), Qt::CaseInsensitive) == 0) return true;
        const QString s = QString::fromStdString(Symbole());
        for (QChar x : s)
            if (QString(x).compare(QString(c), Qt::CaseInsensitive) == 0) {
                c = x;
                return true;
            }
        return false;
    }();
    if (!accepte) return false;
    if (c == ',' || c == '.') c = QChar(PiroxSeparateurDecimal());
    return true;
}

void TbsSkinUniteEdit::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        ValiderTexte();
        return;
    }
    const QString t = e->text();
    // Editing keys and control combinations have no single printable character and keep the
    // standard behaviour.
    if (t.size() != 1 || !t.at(0).isPrint()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // insert() changes the text even in a read-only field, so this test has to come first.
    if (isReadOnly()) return;
    QChar c = t.at(0);
    if (!FiltreTouche(c)) return;
    insert(QString(c));
}

void TbsSkinUniteEdit::focusOutEvent(QFocusEvent* e) {
    ValiderTexte();
    QLineEdit::focusOutEvent(e);
}

void TbsSkinUniteEdit::ValiderTexte() {
    TexteAvantValidation = text();
    // Text still as displayed is not parsed again, since that would replace the held value by its
    // rounded form.
    if (FEdit_OK && FValueNonArrondi == FValueNonArrondi && text() == FTexteAffiche) return;
    const QString w = text().trimmed();
    FEdit_OK = true;
    const QString symbole = QString::fromStdString(Symbole());
    const bool temps = EstTemps();
    const QString mn = QString::fromStdString(MsgUniteMinute()), h = QString::fromStdString(i18n::_("h")),
                  j = QString::fromStdString(i18n::_("j"));
    // Finds where the number ends, at the first character that is a one-letter prefix, starts the
    // symbol or is a duration word: "12 kV" splits into "12" and "kV" when k is allowed.
    int pos = 0;
    for (; pos < w.size(); ++pos) {
        const QString c(w.at(pos));
        bool arret = false;
        for (const QString& p : FListePrefixe)
            if (!p.isEmpty() && p.compare(c, Qt::CaseInsensitive) == 0) arret = true;
        if (!symbole.isEmpty() && c == symbole.at(0)) arret = true;
        if (temps && (c == mn || c == h || c == j)) arret = true;
        if (arret) break;
    }
    const QString nombre = w.left(pos).trimmed();
    const QString partie = w.mid(pos).trimmed();
    const bool uniteSeule = (!symbole.isEmpty() && partie.compare(symbole, Qt::CaseInsensitive) == 0) ||
                            (temps && MotDuree(partie));
    QString mot = partie;
    if (!symbole.isEmpty()) {
        const int k = mot.indexOf(symbole, 0, Qt::CaseInsensitive);
        if (k >= 0) mot.remove(k, symbole.size());
    }
    mot = mot.trimmed();
    bool connu = (temps && MotDuree(mot)) || (EstNulle() && mot.isEmpty());
    for (const QString& p : FListePrefixe)
        if (p.compare(mot, Qt::CaseInsensitive) == 0) connu = true;
    // A unit written without prefix, or an unknown word, cancels the remembered prefix, so "5 V"
    // is not scaled by an earlier kilo.
    if (!connu || uniteSeule) {
        IndexPrefixeMemorise = PREFIXE_AUCUN;
        MotPrefixeMemorise = mot.toStdString();
    } else {
        int idx = PREFIXE_AUCUN;
        if (FManagerUnite)
            for (int i = 0; i < NB_PREFIXES; ++i) {
                std::string s;
                OleCheck(FManagerUnite->Get_SymbolePrefixe(i, &s));
                if (QString::fromStdString(s) == mot) idx = i;
            }
        // A recognised prefix replaces the memory. When none is found, the remembered one stays
        // and scales this number.
        if ((idx != PREFIXE_AUCUN || IndexPrefixeMemorise == PREFIXE_AUCUN) && !(temps && MotDuree(mot)))
            IndexPrefixeMemorise = idx;
        // A time without unit takes the last remembered word: after "2 h", typing "3" gives 10800
        // seconds if the allowed prefixes include an empty symbol.
        if (temps && mot.isEmpty()) mot = QString::fromStdString(MotPrefixeMemorise);
    }
    int index = IndexPrefixeMemorise;
    // A prefix typed with the unit applies to grams while the value is in kilograms, hence the
    // shift; a bare number keeps its index.
    if (EstKilogramme() && !partie.isEmpty()) index = VersGramme(index);
    double v = NaNGraphe();
    bool ok = false;
    if (temps && MotDuree(mot)) {
        if (!nombre.isEmpty()) {
            try {
                v = StrToFloatPointOuVirgule(nombre.toStdString()) * FacteurDuree(mot);
                ok = std::isfinite(v);
            } catch (const std::exception&) {
                ok = false;
            }
        }
    } else if (!nombre.isEmpty()) {
        ok = LitNombre(nombre.toStdString(), v);
        if (ok && FManagerUnite) v *= std::pow(10.0, PuissancePrefixe(FManagerUnite.Get(), index));
    }
    // A failure raises nothing here, as key and focus events also arrive by this route. The typed
    // text stays for correction, and FEdit_OK makes Value() throw.
    if (!ok) {
        FEdit_OK = false;
        FValueNonArrondi = NaNGraphe();
        setText(TexteAvantValidation);
        return;
    }
    FValueNonArrondi = v;
    if (temps && v >= 60)
        setText(QString::fromStdString(DureeEnTexteUniteAdaptee(false, v)));
    else
        setText(QString::fromStdString(TexteValeur(v)));
    // Read back from the widget, because the next validation compares it with text().
    FTexteAffiche = text();
}

std::string TbsSkinUniteEdit::TexteValeur(double v) const {
    if (v != v) return std::string();
    if (!GestionArrondie) return NotationIngenieurChiffres(v);
    auto Hybride = [&](bool force, int p) {
        std::string t;
        // A forced power writes the value divided by 10^p, without exponent.
        OleCheck(GestionArrondie->NotationHybride(v, 10, -1, 4, ToWordBool(force), p, ToWordBool(!force), &t));
        return t;
    };
    if (!FManagerUnite) return Hybride(false, 0);
    int32_t q = 0;
    OleCheck(GestionArrondie->QuelPuissance(v, &q));
    // Zero has no meaningful power, so it is written without one.
    const int p = v == 0 ? 0 : -q;
    const int brut = IndexPrefixePuissance(FManagerUnite.Get(), p);
    const int index = EstKilogramme() ? DepuisGramme(brut) : brut;
    std::string prefixe;
    WordBool autorise = 0;
    // No prefix has that power, or the unit does not allow it: the power is written out.
    if (!(brut == PREFIXE_AUCUN && p != 0) && FUnite && FUnite->Get_PrefixeAutorise(index, &autorise) == S_OK &&
        autorise)
        OleCheck(FManagerUnite->Get_SymbolePrefixe(index, &prefixe));
    else
        prefixe = "1E" + std::to_string(p);
    // "1E6" becomes "E6 " and a symbol gets a space in front; the first character then tells the
    // two cases apart.
    if (prefixe.rfind("1E", 0) == 0)
        prefixe = prefixe.substr(1) + " ";
    else
        prefixe = " " + prefixe;
    const std::string symbole = Symbole();
    // A real prefix divides the value: 5000 with p = 3 gives 5, then " k" and the symbol. An empty
    // prefix or a written power takes the unforced notation below, except for kilograms at p = -3,
    // where 0.005 still gives 5.
    if ((prefixe.size() > 1 && prefixe[0] == ' ') || (EstKilogramme() && p == -3))
        return Hybride(true, p) + prefixe + symbole;
    return Hybride(false, 0) + " " + symbole;
}

// Validates pending text first, then throws std::invalid_argument naming the field if it holds no
// valid number; an empty field throws too.
double TbsSkinUniteEdit::Value() {
    ValiderTexte();
    if (FEdit_OK) return FValueNonArrondi;
    std::string m = i18n::_("Le champ %s n'est pas valide");
    const size_t k = m.find("%s");
    if (k != std::string::npos) m.replace(k, 2, FNomDuChampPourErreur);
    throw std::invalid_argument(m);
}

void TbsSkinUniteEdit::SetValue(double v) {
    // Forgetting the displayed text makes ValiderTexte parse the new one instead of returning
    // early.
    FTexteAffiche.clear();
    setText(QString::fromStdString(TexteValeur(v)));
    if (v == v) ValiderTexte();
    // Assigned last, because validation has just stored the value read from the rounded text:
    // 1.23456789 may have come back as 1.2346.
    FValueNonArrondi = v;
}
