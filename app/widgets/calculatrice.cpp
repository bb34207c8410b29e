/*
 * Runs a pocket-calculator dialog whose display text is also its current operand. Button clicks
 * and keyboard input both end in Touche, which edits that text or calls Calcule to combine it with
 * the accumulator through the pending operation. Valeur turns the text back into a number, giving
 * NaN for the error text. Execute wraps the whole exchange for a caller, either as a modal dialog
 * or through an installed handler that drives the form.
 */
#include "app/widgets/calculatrice.h"

#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "shared/runtime.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {
// One handler shared by the whole process, created on first use; as long as it tests false,
// Execute runs the dialog modally.
TFicheCalculatrice::TRepondeur& Repondeur() {
    static TFicheCalculatrice::TRepondeur r;
    return r;
}
QString Separateur() {
    return QString(QChar(PiroxSeparateurDecimal()));
}
// Doubles as a state: Valeur and Touche recognise an error by comparing the display with this
// exact text.
const QString kErreur = "Erreur";
// Object name of a key's button ("Calculatrice7", "CalculatricePlus"...).
QString NomTouche(const QString& t) {
    static const std::map<QString, QString> noms = {{"C", "Efface"}, {"←", "Retour"}, {"±", "Signe"},
                                                    {"/", "Divise"}, {"*", "Fois"},   {"-", "Moins"},
                                                    {"+", "Plus"},   {",", "Virgule"}, {"=", "Egal"}};
    const auto i = noms.find(t);
    return i == noms.end() ? t : i->second;
}
} // namespace

TFicheCalculatrice::TFicheCalculatrice(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Calculatrice")));
    auto* l = new QVBoxLayout(this);
    Affichage = new QLineEdit("0", this);
    Affichage->setObjectName("AffichageCalculatrice");
    Affichage->setReadOnly(true);
    Affichage->setAlignment(Qt::AlignRight);
    // Neither the display nor the keypad takes the focus, so typed characters reach the dialog's
    // keyPressEvent.
    Affichage->setFocusPolicy(Qt::NoFocus);
    l->addWidget(Affichage);
    auto* g = new QGridLayout;
    const char* const touches[5][4] = {{"C", "←", "±", "/"},
                                       {"7", "8", "9", "*"},
                                       {"4", "5", "6", "-"},
                                       {"1", "2", "3", "+"},
                                       {"0", ",", "=", nullptr}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            if (!touches[r][c]) continue;
            const QString t = QString::fromUtf8(touches[r][c]);
            // Only the caption follows the decimal separator; the object name, the map key and the
            // value sent to Touche stay ",".
            auto* b = new QPushButton(t == "," ? Separateur() : t, this);
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoDefault(false);
            b->setObjectName("Calculatrice" + NomTouche(t));
            g->addWidget(b, r, c);
            Boutons[t] = b;
            connect(b, &QPushButton::clicked, this, [this, t] { Touche(t); });
        }
    l->addLayout(g);
    auto* bas = new QHBoxLayout;
    auto* ok = new QPushButton(QString::fromStdString(i18n::_("OK")), this);
    ok->setObjectName("BoutonOKCalculatrice");
    auto* annuler = new QPushButton(QString::fromStdString(i18n::_("Annuler")), this);
    // Without auto-default buttons, Enter is left to keyPressEvent, where it means "=" and does
    // not close the dialog.
    ok->setAutoDefault(false);
    annuler->setAutoDefault(false);
    bas->addStretch(1);
    bas->addWidget(ok);
    bas->addWidget(annuler);
    l->addLayout(bas);
    Boutons["OK"] = ok;
    connect(ok, &QPushButton::clicked, this, [this] {
        // Finishes a pending operation first, so 2 + 3 then OK yields 5; an error keeps the dialog
        // open.
        Calcule();
        FOperation.clear();
        if (std::isfinite(Valeur())) accept();
    });
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

double TFicheCalculatrice::Valeur() const {
    if (Affichage->text() == kErreur) return std::numeric_limits<double>::quiet_NaN();
    QString t = Affichage->text();
    t.replace(Separateur(), ".");
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}

// With no pending operation the display is simply loaded into the accumulator. Division by zero
// gives NaN, and any non-finite result, overflow included, shows as the error text.
void TFicheCalculatrice::Calcule() {
    const double v = Valeur();
    double r = v;
    if (FOperation == "+") r = FAccumulateur + v;
    else if (FOperation == "-") r = FAccumulateur - v;
    else if (FOperation == "*") r = FAccumulateur * v;
    else if (FOperation == "/") r = v == 0 ? std::numeric_limits<double>::quiet_NaN() : FAccumulateur / v;
    FAccumulateur = r;
    Affichage->setText(std::isfinite(r) ? QString::fromStdString(FloatToStr(r)) : kErreur);
    // The result stays visible, but the next digit replaces it instead of being appended.
    FNouveauNombre = true;
}

void TFicheCalculatrice::Touche(const QString& t) {
    QString texte = Affichage->text();
    if (t == "C") {
        FAccumulateur = 0;
        FOperation.clear();
        Affichage->setText("0");
        FNouveauNombre = true;
        return;
    }
    // After an error only a clear or a new number goes on.
    if (texte == kErreur && !(t.size() == 1 && t[0].isDigit())) return;
    if (t.size() == 1 && t[0].isDigit()) {
        // Dropping a lone "0" avoids leading zeros: 0 then 7 shows 7.
        if (FNouveauNombre || texte == "0" || texte == kErreur) texte.clear();
        Affichage->setText(texte + t);
        FNouveauNombre = false;
    } else if (t == "," || t == ".") {
        if (FNouveauNombre) texte = "0";
        if (!texte.contains(Separateur())) texte += Separateur();
        Affichage->setText(texte);
        FNouveauNombre = false;
    } else if (t == "←") {
        // A result cannot be shortened digit by digit, only a number being typed.
        if (FNouveauNombre) return;
        texte.chop(1);
        if (texte.isEmpty() || texte == "-") texte = "0";
        Affichage->setText(texte);
    } else if (t == "±") {
        Affichage->setText(texte.startsWith('-') ? texte.mid(1) : texte == "0" ? texte : "-" + texte);
    } else if (t == "+" || t == "-" || t == "*" || t == "/") {
        // Chained left to right, as on a pocket calculator.
        if (!FNouveauNombre || FOperation.isEmpty()) Calcule();
        FOperation = t;
    } else if (t == "=") {
        Calcule();
        FOperation.clear();
    }
}

void TFicheCalculatrice::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Touche("=");
        return;
    }
    // Backspace and Delete are matched by key code, before the test on printable text.
    if (e->key() == Qt::Key_Backspace) {
        Touche("←");
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        Touche("C");
        return;
    }
    if (t.size() == 1 && (t[0].isDigit() || QString("+-*/=,.").contains(t[0]))) {
        Touche(t);
        return;
    }
    // Other keys keep the QDialog behaviour, such as Escape to reject.
    QDialog::keyPressEvent(e);
}

bool TFicheCalculatrice::Execute(QWidget* parent, double& valeur) {
    TFicheCalculatrice f(parent);
    bool ok = false;
    if (Repondeur()) {
        f.show();
        ok = Repondeur()(f);
    } else {
        ok = f.exec() == QDialog::Accepted;
    }
    // The caller's variable is left untouched when the dialog is cancelled or the handler returns
    // false.
    if (ok) valeur = f.Valeur();
    return ok && std::isfinite(valeur);
}

void TFicheCalculatrice::InstalleRepondeur(TRepondeur r) {
    Repondeur() = std::move(r);
}
