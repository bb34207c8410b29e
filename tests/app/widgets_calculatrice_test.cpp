// The calculator dialog: keys chained left to right, decimal mark, sign, correction, division by
// zero, keyboard; OK gives the number, Annuler nothing.
#include "app/widgets/calculatrice.h"
#include "tests/app/application_test.h"

#include <QKeyEvent>
#include <QApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace {

void Clavier(QWidget* w, const QString& texte, int touche = 0) {
    auto envoie = [w](int k, const QString& t) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, t);
        QApplication::sendEvent(w, &e);
    };
    if (touche) envoie(touche, {});
    for (QChar ch : texte) envoie(0, QString(ch));
}

void Touches(TFicheCalculatrice& c, const std::vector<QString>& touches) {
    for (const QString& t : touches) c.Boutons.at(t)->click();
}

TEST(Calculatrice, OperationsEnchaineesEtErreurs) {
    AssureApplication();
    TFicheCalculatrice c;
    // (12 + 3) × 2, then − 0.5, chained as typed.
    Touches(c, {"1", "2", "+", "3", "*", "2", "="});
    EXPECT_EQ(c.Valeur(), 30);
    Touches(c, {"-", "0", ",", "5", "="});
    EXPECT_EQ(c.Valeur(), 29.5);
    // A second operator replaces the first; the sign and the correction key.
    Touches(c, {"C", "9", "*", "/", "4", "="});
    EXPECT_EQ(c.Valeur(), 2.25);
    Touches(c, {"C", "1", "2", "5", "←", "±"});
    EXPECT_EQ(c.Valeur(), -12);
    // Division by zero: an error, no value, only a clear or a new number goes on.
    Touches(c, {"/", "0", "="});
    EXPECT_TRUE(std::isnan(c.Valeur()));
    Touches(c, {"+", "="});
    EXPECT_TRUE(std::isnan(c.Valeur()));
    c.Boutons.at("OK")->click();
    EXPECT_NE(c.result(), QDialog::Accepted);
    Touches(c, {"C"});
    EXPECT_EQ(c.Valeur(), 0);
    // The keyboard, both decimal marks.
    Clavier(&c, "1.5*4");
    Clavier(&c, {}, Qt::Key_Return);
    EXPECT_EQ(c.Valeur(), 6);
    Clavier(&c, "+2,25=");
    EXPECT_EQ(c.Valeur(), 8.25);
}

TEST(Calculatrice, ExecuteDonneLaValeurConfirmee) {
    AssureApplication();
    TFicheCalculatrice::InstalleRepondeur([](TFicheCalculatrice& c) {
        Touches(c, {"7", "*", "6"});
        c.Boutons.at("OK")->click();
        return c.result() == QDialog::Accepted;
    });
    double v = 0;
    EXPECT_TRUE(TFicheCalculatrice::Execute(nullptr, v));
    EXPECT_EQ(v, 42);
    TFicheCalculatrice::InstalleRepondeur([](TFicheCalculatrice& c) {
        Touches(c, {"5"});
        c.reject();
        return false;
    });
    v = 1;
    EXPECT_FALSE(TFicheCalculatrice::Execute(nullptr, v));
    EXPECT_EQ(v, 1);
    TFicheCalculatrice::InstalleRepondeur({});
}

} // namespace
