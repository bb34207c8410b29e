/*
 * Holds a duration as two texts, a number and a unit, and converts between them and seconds.
 * Leaving the field or pressing Enter splits the typed text, rewrites it in its normal form and
 * then calls OnExit, so a handler can already read the new value. Until that split, Value and
 * Valide answer for the previous content, not for what is being typed.
 */
#include "app/graph/tempsedit.h"

#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/general.h"
#include "shared/runtime.h"

#include <QKeyEvent>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {
QString T(const char* s) {
    return QString::fromStdString(i18n::_(s));
}
// Accepts only the decimal separator in force: with a comma, "1,5" gives 1.5 and "1.5" is refused.
// The whole text must be read, so "1-2" fails, and infinite results are refused too.
bool LitNombre(const QString& t, double& v) {
    if (t.isEmpty()) return false;
    std::string s = t.toStdString();
    const char sep = PiroxSeparateurDecimal();
    for (char& c : s)
        if (c == sep) c = '.';
        else if (c == '.' && sep != '.') return false;
    char* fin = nullptr;
    v = std::strtod(s.c_str(), &fin);
    return fin && *fin == '\0' && std::isfinite(v);
}
} // namespace

TbsSkinTempsEdit::TbsSkinTempsEdit(QWidget* parent) : QLineEdit(parent), FTexteUnite(T("µs")) {}

bool TbsSkinTempsEdit::TexteUniteCorrecte(const QString& u) {
    return u == T("ns") || u == T("µs") || u == T("ms") || u == T("s") || u == "min" || u == "h";
}

bool TbsSkinTempsEdit::TexteValeurCorrecte() const {
    if (FTexteValeur.trimmed().isEmpty()) return fVideValide;
    double v = 0;
    return LitNombre(FTexteValeur.trimmed(), v);
}

// The number is the leading run of digits, signs, separators and E; the rest is the unit. Short
// forms are completed: "20 m" becomes 20 ms, not minutes, which are written "mn" or "min".
void TbsSkinTempsEdit::SeparationValeurUnite(const QString& aTexte) {
    FTexteUser = aTexte.trimmed();
    int k = 0;
    while (k < FTexteUser.size() && QString("+,-.0123456789Ee").contains(FTexteUser.at(k))) ++k;
    FTexteValeur = FTexteUser.left(k).trimmed();
    QString u = FTexteUser.mid(k).trimmed();
    if (u == "n") u = T("ns");
    else if (u == QString(QChar(0xB5))) u = T("µs");
    else if (u == "m") u = T("ms");
    else if (u == "mn") u = T("min");
    // A missing or unknown unit keeps the one already held, so typing "5" over "3 ms" gives 5 ms.
    if (TexteUniteCorrecte(u)) FTexteUnite = u;
}

// An invalid entry is shown as typed, so that the user can correct it.
QString TbsSkinTempsEdit::TexteAffiche() const {
    if (!Valide()) return FTexteUser;
    if (FTexteValeur.trimmed().isEmpty()) return QString();
    return FTexteValeur + " " + FTexteUnite;
}

void TbsSkinTempsEdit::SetValue(double v) {
    if (v != v) {
        FTexteValeur.clear();
        FTexteUnite.clear();
        FTexteUser.clear();
        setText(QString());
        return;
    }
    const QString t = QString::fromStdString(DureeEnTexteUniteAdaptee(true, v));
    const int k = t.indexOf(' ');
    FTexteValeur = k < 0 ? t : t.left(k);
    FTexteUnite = k < 0 ? QString() : t.mid(k + 1).trimmed();
    FTexteUser = t;
    setText(TexteAffiche());
}

// Converts to seconds: 250 ms gives 250/1000 = 0.25 and 2 min gives 120. An empty field that is
// allowed to be empty gives 0.
double TbsSkinTempsEdit::Value() const {
    if (!Valide()) {
        std::string m = i18n::_("Le champ \"%s\" n'est pas valide");
        const size_t k = m.find("%s");
        if (k != std::string::npos) m.replace(k, 2, FNomDuChampPourErreur);
        throw std::invalid_argument(m);
    }
    double v = 0;
    if (!LitNombre(FTexteValeur.trimmed(), v)) return 0;
    if (FTexteUnite == T("ns")) return v / 1e9;
    if (FTexteUnite == T("µs")) return v / 1e6;
    if (FTexteUnite == T("ms")) return v / 1000;
    if (FTexteUnite == "min") return v * 60;
    if (FTexteUnite == "h") return v * 3600;
    return v;
}

// May change the character it is given: unit capitals become small letters, and a comma or point
// becomes the separator that LitNombre accepts.
bool TbsSkinTempsEdit::FiltreTouche(QChar& c) const {
    if (QString("HIMNS").contains(c)) c = c.toLower();
    if (!(c == '\b' || c == '\r' || c == '\n' || c == QChar(27) || c == ' ' || c == ',' || c == '-' || c == '.' ||
          c.isDigit() || QString("Eehimns").contains(c) || c == QChar(0xB5)))
        return false;
    if (c == ',' || c == '.') c = QChar(PiroxSeparateurDecimal());
    return true;
}

void TbsSkinTempsEdit::DoExit() {
    SeparationValeurUnite(text());
    setText(TexteAffiche());
    if (OnExit) OnExit();
}

void TbsSkinTempsEdit::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        DoExit();
        return;
    }
    const QString t = e->text();
    // Keys without a single printable character, such as arrows and shortcuts, keep the standard
    // behaviour and bypass the filter.
    if (t.size() != 1 || !t.at(0).isPrint()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (isReadOnly()) return;
    QChar c = t.at(0);
    if (FiltreTouche(c)) insert(QString(c));
}

void TbsSkinTempsEdit::focusOutEvent(QFocusEvent* e) {
    DoExit();
    QLineEdit::focusOutEvent(e);
}
