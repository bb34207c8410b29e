// The spreadsheet's column list, what its cells show and how typed texts are read (values with
// units, formulas, the formula field) and what a saved document brings back, on the real document
// and processing libraries.
#include "app/processing/valeurstableur.h"
#include "core/base/texte/general.h"
#include "tests/app/tableur_environnement.h"
#include "tests/core/demarrage_processus.h"
#include "tests/core/nombres_separateur.h"

#include <QMenu>
#include <QToolButton>

#include <functional>

namespace {

// Drives a spreadsheet window, fiche, on a live document: the tests create curves, list their
// entries as columns, type into cells or the formula field, and read back curves, stored formulas,
// cell texts and the callback's messages. An entry is one line of text naming a curve and one of
// its sides, and an empty line is an empty column. Columns and rows count from 0. The window and
// the test work on the same curve objects, so a value changed or a curve deleted on one side shows
// on the other. Some tests enter the same formula in two ways and compare the outcomes.
class TableurSaisie : public EnvironnementTableur {};

TEST_F(TableurSaisie, ListeDesColonnes) {
    TManagerTableur& m = fiche->Manager();
    auto a = Courbe("U", {0, 1, 2}, {1, 2, 3});
    auto b = Courbe("W", {0, 1}, {4, 5});
    // Past the end: padded with empty columns.
    EXPECT_TRUE(m.AjouteAffichage(Y(a), 5));
    // Asking for index 5 in an empty list creates columns 0 to 4 as empty ones, hence a width of
    // 6.
    EXPECT_EQ(m.LargeurMinimum(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m.FournirAffichage(i), "") << i;
    EXPECT_EQ(m.FournirAffichage(5), Y(a));
    // A duplicate is refused; an empty column takes the new entry; a filled one shifts right.
    EXPECT_FALSE(m.AjouteAffichage(Y(a), 1));
    // The refused duplicate leaves the list as it was: no column is added or moved.
    EXPECT_EQ(m.LargeurMinimum(), 6);
    EXPECT_TRUE(m.AjouteAffichage(Y(b), 2));
    EXPECT_EQ(m.FournirAffichage(2), Y(b));
    EXPECT_TRUE(m.AjouteAffichage(X(b), 2));
    // Column 2 was filled, so the new entry pushes Y(b) from 2 to 3 and Y(a) from 5 to 6. In the
    // text each column ends with a line break, the empty ones included.
    EXPECT_EQ(m.GetListeCourbe(), "\r\n\r\n" + X(b) + "\r\n" + Y(b) + "\r\n\r\n\r\n" + Y(a) + "\r\n");
    EXPECT_EQ(m.FournirListeAffichage(1, 3, false), "\r\n" + X(b) + "\r\n" + Y(b) + "\r\n");
    // Both bounds of the range count. Columns 7 and 8 do not exist: with false the text stops at
    // the end of the list, with true each missing column adds an empty line.
    EXPECT_EQ(m.FournirListeAffichage(6, 8, false), Y(a) + "\r\n");
    EXPECT_EQ(m.FournirListeAffichage(6, 8, true), Y(a) + "\r\n\r\n\r\n");
    // In a formula an abscissa is written with its curve's name after a dot, while an ordinate
    // goes by the curve's name alone.
    EXPECT_EQ(m.FournirNomFormuleDepuisAffichage(X(b)), "tW.W");
    EXPECT_EQ(m.FournirNomFormuleDepuisAffichage(Y(a)), "U");
    // Moving: an entry, then an empty column from beyond the end.
    m.DeplaceAffichage(6, 0);
    EXPECT_EQ(m.FournirAffichage(0), Y(a));
    // Index 20 is past the end, so an empty column is inserted at 1 and the rest shifts right:
    // X(b) goes from 3 to 4 and Y(b) from 4 to 5.
    m.DeplaceAffichage(20, 1);
    EXPECT_EQ(m.FournirAffichage(1), "");
    EXPECT_EQ(m.FournirAffichage(4), X(b));
    EXPECT_EQ(m.FournirAffichage(5), Y(b));
    m.DeplaceAffichage(9, 10);
    // The insertion brought the width from 7 to 8. The last move has both its indexes past the end
    // and adds nothing.
    EXPECT_EQ(m.LargeurMinimum(), 8);

    // The text round-trips; a deleted curve shows empty, and goes at the next add.
    const std::string texte = m.GetListeCourbe();
    TManagerTableur copie;
    copie.SetListeCourbe(texte);
    // The list ends with empty columns at this point, so the equality also shows that trailing
    // empty columns survive the round trip.
    EXPECT_EQ(copie.GetListeCourbe(), texte);
    // Data pointers are given between OuvreData and FermeData. Even then, the empty column 1 and
    // an index past the end give null.
    copie.OuvreData(-1);
    EXPECT_NE(copie.FournirPtrData(0, false), nullptr);
    EXPECT_EQ(copie.FournirPtrData(1, false), nullptr);
    EXPECT_EQ(copie.FournirPtrData(99, false), nullptr);
    copie.FermeData(-1);
    EXPECT_EQ(copie.FournirPtrData(0, false), nullptr);
    OleCheck(courbes->SupprimerCourbe(b.Get()));
    // The text still names the deleted curve. Column 4 held its abscissa, and must now show an
    // empty header and empty cells instead of failing.
    fiche->SetListeCourbe(texte);
    const int colonneW = 4;
    EXPECT_EQ(fiche->EnteteColonne(colonneW).first, "");
    EXPECT_EQ(fiche->TexteCellule(colonneW, 0), "");
    auto c = Courbe("Z", {0}, {7});
    EXPECT_TRUE(fiche->Manager().AjouteAffichage(Y(c), 20));
    // The add has dropped what was left of the deleted curve, yet Y(a) keeps index 0 and the new
    // entry lands at the index asked for, 20, which makes the width 21.
    EXPECT_EQ(fiche->GetListeCourbe().find(Texte(b)), std::string::npos) << fiche->GetListeCourbe();
    EXPECT_EQ(fiche->Manager().FournirAffichage(0), Y(a));
    EXPECT_EQ(fiche->Manager().FournirAffichage(20), Y(c));
    EXPECT_EQ(fiche->Manager().LargeurMinimum(), 21);

    TManagerTableur vide;
    EXPECT_EQ(vide.FournirListeAffichage(0, 0, false), "");
    // With an empty list, even the padded form gives no text, unlike the range past the end of a
    // filled list above.
    EXPECT_EQ(vide.FournirListeAffichage(0, 0, true), "");
    EXPECT_EQ(vide.HauteurMinimum(), 0);
}

// A column found by its index gives the curve, side and variable its entry's text names, after every
// change of the list: set from a text (an empty line, an abscissa, a bad identifier), added past the
// end, into an empty column and before a filled one, moved, removed, a curve deleted, cleared.
TEST_F(TableurSaisie, ColonneParIndexCommeParSonTexte) {
    TManagerTableur& m = fiche->Manager();
    auto a = Courbe("U", {0, 1, 2}, {1, 2, 3});
    auto b = Courbe("W", {0, 1}, {4, 5});
    auto c = Courbe("Z", {0}, {7});
    struct Etape {
        const char* nom;
        std::function<void()> faire;
    };
    // The order of the steps matters: each one works on the list left by the one before, and
    // a.Get() is deleted only after the steps that add or move its entries.
    const std::vector<Etape> etapes = {
        {"texte", [&] { m.SetListeCourbe(Y(a) + "\r\n\r\n" + X(b) + "\r\nY{pas un identifiant}\r\n" + Y(b)); }},
        {"apres la fin", [&] { m.AjouteAffichage(Y(c), 8); }},
        {"colonne vide", [&] { m.AjouteAffichage(X(a), 1); }},
        {"avant une pleine", [&] { m.AjouteAffichage(X(c), 0); }},
        {"deplacee", [&] { m.DeplaceAffichage(0, 4); }},
        {"deplacee au-dela", [&] { m.DeplaceAffichage(2, 12); }},
        {"vide inseree", [&] { m.DeplaceAffichage(30, 1); }},
        {"retiree", [&] { m.RetireAffichage(X(b)); }},
        {"courbe supprimee", [&] { OleCheck(courbes->SupprimerCourbe(a.Get())); }},
        {"ajout apres suppression", [&] { m.AjouteAffichage(X(b), 2); }},
        {"videe", [&] { m.Clear(); }},
        {"apres videe", [&] { m.AjouteAffichage(Y(c), 3); }},
    };
    for (const Etape& e : etapes) {
        e.faire();
        // Runs from one before the first column to one past the last, so both ways must also agree
        // on indexes outside the list.
        for (int i = -1; i <= m.LargeurMinimum(); ++i) {
            // Both flags start with the same value, so a lookup that finds nothing and leaves its
            // flag alone still compares equal.
            bool x1 = true, x2 = true;
            ComPtr<ICourbe1D> v1, v2;
            const ComPtr<ICourbe2D> c1 = m.CourbeIndex(i, &x1, &v1);
            const ComPtr<ICourbe2D> c2 = TManagerTableur::Courbe(m.FournirAffichage(i), &x2, &v2);
            // Compares the pointers: both ways must reach the same curve object, not just one with
            // equal content.
            EXPECT_EQ(c1.Get(), c2.Get()) << e.nom << " " << i;
            EXPECT_EQ(x1, x2) << e.nom << " " << i;
            EXPECT_EQ(v1.Get(), v2.Get()) << e.nom << " " << i;
            EXPECT_EQ(m.FournirNomFormule(i), m.FournirNomFormuleDepuisAffichage(m.FournirAffichage(i))) << e.nom << " " << i;
        }
    }
    // Two lookups that both found nothing would agree as well; this shows that the index way
    // really finds the curve added at 3.
    EXPECT_EQ(m.CourbeIndex(3).Get(), c.Get());
}

TEST_F(TableurSaisie, HauteursIgnorentLesNaNDeFin) {
    auto a = Courbe("A", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, NAN, NAN, NAN});
    auto b = Courbe("B", {0, 1, 2, 3}, {1, 2, 3, 4});
    fiche->SetListeCourbe(Y(a) + "\r\n\r\n" + Y(b));
    // The first height counts all the points of the longest column, the NaN included: A has ten.
    // The second stops at the last number, row 7 of A, still beyond B's four rows.
    EXPECT_EQ(fiche->Manager().HauteurMinimum(), 10);
    EXPECT_EQ(fiche->Manager().HauteurMinimum_NonVide(), 7);
}

// One table with both decimal separators: the text typed, its unit, the value read.
TEST_F(TableurSaisie, ValeursAvecUnites) {
    ComPtr<IUnite> volt, seconde;
    OleCheck(unites->RetrouveUnite(TFctGuid::StringToGuidSecurise(kVolt), volt.Put()));
    OleCheck(unites->RetrouveUnite(TFctGuid::StringToGuidSecurise(kSeconde), seconde.Put()));
    ComPtr<IUnite> sansUnite;
    OleCheck(unites->RetrouveUnite(TGUID{}, sansUnite.Put()));
    // Powers of ten indexed by the unit library's prefix number, the one given to
    // Get_SymbolePrefixe below. The order of this table must follow that numbering.
    const int puissances[] = {-24, -21, -18, -15, -12, -9, -6, -3, -2, -1, 0,
                              1,   2,   3,   6,   9,   12, 15, 18, 21, 24};
    for (char sep : {',', '.'}) {
        TSeparateurPourTest s(sep);
        struct Cas {
            std::string texte;
            IUnite* unite;
            double valeur;
        };
        // The case of a prefix counts: "1,5 mV" is 0.0015 and "1.5 MV" is 1.5e6, while the unit
        // itself may be typed as "3v". A number alone is taken in the column's unit. Times are
        // turned into seconds: 1,5 h is 1.5 × 3600 = 5400. Comma and point are both accepted
        // whatever the separator in force.
        std::vector<Cas> cas = {
            {"3 kV", volt.Get(), 3000},
            {"3 V", volt.Get(), 3},
            {"3", volt.Get(), 3},
            {"3v", volt.Get(), 3},
            {"1,5 mV", volt.Get(), 0.0015},
            {"1.5 MV", volt.Get(), 1.5e6},
            {"2,5E-3 V", volt.Get(), 0.0025},
            {"1E3", nullptr, 1000},
            {" 7,25 ", nullptr, 7.25},
            {"5 ms", seconde.Get(), 0.005},
            {"2 min", seconde.Get(), 120},
            {"1,5 h", seconde.Get(), 5400},
            {"1 j", seconde.Get(), 86400},
            {"4 k", sansUnite.Get(), 4000},
            {"+ Infinie", nullptr, INFINITY},
            {"- Infinie", nullptr, -INFINITY},
            {"+INF", volt.Get(), INFINITY},
            {"-INF", volt.Get(), -INFINITY},
        };
        for (int i = 0; i < NB_PREFIXES; ++i) {
            if (i == PREFIXE_AUCUN) continue;
            std::string symbole;
            OleCheck(unites->Get_SymbolePrefixe(i, &symbole));
            // Builds one text for each prefix from the library's own symbol, so a prefix read with
            // the wrong power, or taken for another one, is caught.
            cas.push_back({"2,5 " + symbole + "V", volt.Get(), 2.5 * std::pow(10.0, puissances[i])});
        }
        for (const Cas& c : cas) {
            double v = 0;
            ASSERT_TRUE(ValeurDepuisTexte(c.texte, c.unite, v)) << c.texte << " " << sep;
            // Infinities are compared exactly, since the difference of two infinities is NaN and
            // no tolerance can be applied to it.
            if (std::isinf(c.valeur)) {
                EXPECT_EQ(v, c.valeur) << c.texte;
            } else {
                EXPECT_NEAR(v, c.valeur, std::fabs(c.valeur) * 1e-12) << c.texte << " " << sep;
            }
        }
        for (const char* faux : {"abc", "3 xV", "1,2,3", "V", "3 kx"}) {
            // The 42 shows that a refused text leaves the caller's variable untouched. The refused
            // texts have no number, an unknown prefix or unit, or two separators.
            double v = 42;
            EXPECT_FALSE(ValeurDepuisTexte(faux, volt.Get(), v)) << faux;
            EXPECT_EQ(v, 42) << faux;
        }
        // What the cells show: NaN empty, infinities in words without unit, "+INF" with one.
        EXPECT_EQ(TexteValeurTableur(NAN, -1, false, ""), "");
        EXPECT_EQ(TexteValeurTableur(NAN, -1, true, kVolt), "");
        EXPECT_EQ(TexteValeurTableur(INFINITY, -1, false, ""), "+ Infinie");
        EXPECT_EQ(TexteValeurTableur(-INFINITY, -1, false, ""), "- Infinie");
        EXPECT_EQ(TexteValeurTableur(INFINITY, -1, true, kVolt), "+INF");
        EXPECT_EQ(TexteValeurTableur(1.5, -2, false, ""), AvecSeparateur("1,5", sep));
        EXPECT_EQ(TexteValeurTableur(0.0015, -2, true, kVolt), AvecSeparateur("0,0015 V", sep));
        // In engineering notation every digit is written in the prefix's unit.
        OleCheck(ArrondieGraphe()->Applique(0, 0, 4, 3, -3, 4, 1e-300));
        ReglagesGraphe().TypeNotation = 0;
        EXPECT_EQ(TexteValeurTableur(0.0015, -2, true, kVolt), AvecSeparateur("1,5 mV", sep));
        EXPECT_EQ(TexteValeurTableur(2500, -2, true, kVolt), AvecSeparateur("2,5 kV", sep));
        // What a cell shows reads back as its value, in both notations.
        for (int notation : {0, 1}) {
            // Going through 0 and then 1 leaves notation 1 in force at the end of the pass, and
            // the next separator's pass again expects "0,0015 V" rather than "1,5 mV".
            OleCheck(ArrondieGraphe()->Applique(notation, 0, 4, 3, -3, 4, 1e-300));
            ReglagesGraphe().TypeNotation = notation;
            for (double v : {0.0015, 3000.0, -2.5e-7, 123456.789}) {
                double lu = 0;
                const std::string t = TexteValeurTableur(v, -2, true, kVolt);
                ASSERT_TRUE(ValeurDepuisTexte(t, volt.Get(), lu)) << v;
                // The tolerance is relative, so the text must carry enough digits for the smallest
                // value as well as for 123456.789.
                EXPECT_NEAR(lu, v, std::fabs(v) * 1e-12) << t;
            }
        }
    }
}

// A cell's text is the unit library's text without its leading and trailing blanks, the Unicode
// ones included, whatever the unit's symbol holds (none, ASCII, non-ASCII, blanks around it).
TEST_F(TableurSaisie, TexteDeCelluleSansBlancsAutour) {
    // The no-break space and the micro sign begin with the same byte in UTF-8 (C2 A0 and C2 B5),
    // so a trim that looked at that byte alone could not tell them apart. The symbols ending in a
    // blank leave something to trim at the end of the text.
    const std::vector<std::pair<std::string, std::string>> symboles = {
        {"{6F1D2A40-0C3B-4B7E-8A52-1E9C7D3F4A01}", ""},
        {"{6F1D2A40-0C3B-4B7E-8A52-1E9C7D3F4A02}", "Ω"},
        {"{6F1D2A40-0C3B-4B7E-8A52-1E9C7D3F4A03}", "m/s "},
        {"{6F1D2A40-0C3B-4B7E-8A52-1E9C7D3F4A04}", "V\t"},
        {"{6F1D2A40-0C3B-4B7E-8A52-1E9C7D3F4A05}", "V\u00A0"},
        {"{6F1D2A40-0C3B-4B7E-8A52-1E9C7D3F4A06}", "\u00B5g"},
    };
    AjouteUnitesUtilisateur(*unites, symboles, true, true);
    for (int notation : {0, 1}) {
        OleCheck(ArrondieGraphe()->Applique(notation, 0, 4, 3, -3, 4, 1e-300));
        ReglagesGraphe().TypeNotation = notation;
        for (const auto& [idf, symbole] : symboles)
            for (double v : {0.0, 1.5, -0.0015, 2500.0, 1.23456789e10, -4.2e-9})
                for (int32_t precision : {-2, -1, 0, 3}) {
                    std::string brut;
                    // This is the reference text. Its last two flags are derived from the notation
                    // and from whether a digit count is given (0 or 3, not -1 or -2).
                    OleCheck(unites->FormatValeurEx(v, idf, precision, ToWordBool(notation != 0),
                                                    ToWordBool(precision >= 0), &brut));
                    // QString::trimmed also removes Unicode blanks such as the no-break space,
                    // which an ASCII trim would leave.
                    EXPECT_EQ(TexteValeurTableur(v, precision, true, idf),
                              QString::fromStdString(brut).trimmed().toStdString())
                        << "[" << symbole << "] " << v << " " << precision << " " << notation;
                }
    }
}

TEST_F(TableurSaisie, SaisieDansLesCellules) {
    auto a = Courbe("U", {0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}, kVolt, kSeconde);
    fiche->SetListeCourbe(Y(a));
    // Values with units, both separators.
    fiche->ModifierUneData(0, 1, true, "2,5 kV");
    // A point and a comma are both accepted in the same column, and the value is stored in the
    // curve's unit: 7.5 mV becomes 0.0075.
    fiche->ModifierUneData(0, 2, true, "7.5 mV");
    EXPECT_TRUE(MemeValeurs(ValeursColonne(0), {1, 2500, 0.0075, 4, 5}));
    // An invalid text: the message, the cell unchanged.
    try {
        fiche->ModifierUneData(0, 3, true, "trois");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        // The message quotes the text as it was typed; the check after it makes sure that the
        // refused entry did not reach the curve.
        EXPECT_STREQ(e.what(), "Valeur trois incorrecte");
    }
    EXPECT_EQ(ValeursColonne(0)[3], 4);

    // "=" and a formula in a new column: a curve named from "Var", the formula at its row.
    Vide();
    fiche->ModifierUneData(1, 3, true, "=U*2");
    ComPtr<ICourbe2D> var = CourbeColonne(1);
    ASSERT_TRUE(var);
    // rfind with position 0 only tests the start of the name, so whatever follows "Var" is left
    // free.
    EXPECT_EQ(Nom(var).rfind("Var", 0), 0u) << Nom(var);
    EXPECT_EQ(Formule(Y(var), 3), "U*2");
    // The new curve reaches just the row typed, so it has rows 0 to 3 although U has five points.
    // Row 3 holds 4 × 2 = 8.
    EXPECT_EQ(ValeursColonne(1).size(), 4u);
    EXPECT_EQ(ValeursColonne(1)[3], 8);
    const std::vector<int32_t> types = Types();
    // A message of type 5 must come before one of type 4: the second search starts from where the
    // first one stopped.
    const auto cinq = std::find(types.begin(), types.end(), 5);
    ASSERT_NE(cinq, types.end());
    EXPECT_NE(std::find(cinq, types.end(), 4), types.end());
    // A changed source recomputes it.
    fiche->ModifierUneData(0, 3, true, "10");
    // Only U was typed into. Its row 3 is now 10, and the cell that depends on it follows with 10
    // × 2 = 20.
    EXPECT_EQ(ValeursColonne(1)[3], 20);

    // Empty: beyond the points only the formula goes; within, NaN and no formula.
    OleCheck(tableur->Set_FormuleCellule(Y(var), 6, "U+1"));
    // Row 6 is past the curve's four points and its formula was put straight into the store.
    // Emptying the cell must remove that formula without making the curve longer.
    fiche->ModifierUneData(1, 6, true, "");
    EXPECT_EQ(Formule(Y(var), 6), "");
    EXPECT_EQ(ValeursColonne(1).size(), 4u);
    fiche->ModifierUneData(1, 3, true, "");
    EXPECT_EQ(Formule(Y(var), 3), "");
    EXPECT_TRUE(std::isnan(ValeursColonne(1)[3]));

    // What the cells show and edit.
    EXPECT_EQ(fiche->EnteteColonne(0), (std::pair<std::string, std::string>{"U", "V"}));
    EXPECT_EQ(fiche->TexteCellule(0, 1), "2500 V");
    fiche->SetAffichageUnite(false);
    EXPECT_EQ(fiche->TexteCellule(0, 1), "2500");
    fiche->SetAffichageUnite(true);
    EXPECT_EQ(fiche->TexteCellule(0, 10), "");
    fiche->ModifierUneData(1, 2, true, "=U+1");
    // The text offered for editing is the formula with its "=", while the cell goes on showing the
    // computed value until the formula display is switched on.
    EXPECT_EQ(fiche->ValeurCaseEnEdition(1, 2, true), "=U+1");
    EXPECT_NE(fiche->TexteCellule(1, 2), "=U+1");
    fiche->bsSkinSpeedButtonAfficheFormule->click();
    EXPECT_EQ(fiche->TexteCellule(1, 2), "=U+1");
    // With formulas on display, a cell that has none keeps showing its value.
    EXPECT_EQ(fiche->TexteCellule(0, 1), "2500 V");
    fiche->bsSkinSpeedButtonAfficheValeur->click();
    // Written straight into the curve, without going through a cell; the text follows because the
    // window reads the same variable.
    OleCheck(Variable(a, false)->Set_Valeur(INFINITY, 4));
    EXPECT_EQ(fiche->TexteCellule(0, 4), "+INF");
    fiche->SetAffichageUnite(false);
    EXPECT_EQ(fiche->TexteCellule(0, 4), "+ Infinie");
}

TEST_F(TableurSaisie, EntetesEtPrecision) {
    auto a = Courbe("U", {0, 0.5}, {1.23456789, 2}, kVolt, kSeconde);
    fiche->SetListeCourbe(X(a) + "\r\n" + Y(a));
    // The header puts the curve's name in brackets after the abscissa's name, unlike the dotted
    // form used in formulas.
    EXPECT_EQ(fiche->EnteteColonne(0), (std::pair<std::string, std::string>{"tU (U)", "s"}));
    EXPECT_EQ(fiche->EnteteColonne(1), (std::pair<std::string, std::string>{"U", "V"}));
    QAbstractItemModel& m = fiche->StringGridTableur->Modele();
    // The model joins name and unit with a line break, and row headers count from 1, so index 4
    // reads "5".
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "tU (U)\ns");
    EXPECT_EQ(m.headerData(4, Qt::Vertical, Qt::DisplayRole).toString(), "5");

    // The precision popup stores a digit count, or -1 for "Défaut".
    fiche->StringGridTableur->SetCourante(1, 0);
    ReglagesGraphe().TypeNotation = 1;
    // The menu is filled in when it is about to open. Sending the signal by hand does this without
    // showing a popup, and must be done again after each change of notation or column.
    emit fiche->PopupMenu->aboutToShow();
    EXPECT_EQ(fiche->MenuPrecision->title().toStdString(), "Nb. de chiffres après la virgule");
    EXPECT_TRUE(fiche->MenuPrecision->isEnabled());
    EXPECT_TRUE(fiche->MenuPrecision->actions().front()->isChecked()); // "Défaut"
    for (QAction* act : fiche->MenuPrecision->actions())
        if (act->text() == "5") act->trigger();
    // The digit count is kept by the curve's ordinate variable. With 5 digits after the point,
    // 1.23456789 is shown as 1.23457.
    int32_t p = 0;
    OleCheck(Variable(a, false)->Get_PrecisionPourTableur(&p));
    EXPECT_EQ(p, 5);
    fiche->SetAffichageUnite(false);
    EXPECT_EQ(fiche->TexteCellule(1, 0), "1.23457");
    const std::string trois = fiche->TexteCellule(1, 0);
    // The first action, "Défaut", writes -1 back, and the text must then differ from the
    // five-digit one.
    fiche->MenuPrecision->actions().front()->trigger();
    OleCheck(Variable(a, false)->Get_PrecisionPourTableur(&p));
    EXPECT_EQ(p, -1);
    EXPECT_NE(fiche->TexteCellule(1, 0), trois);
    ReglagesGraphe().TypeNotation = 0;
    emit fiche->PopupMenu->aboutToShow();
    EXPECT_EQ(fiche->MenuPrecision->title().toStdString(), "Nb. de chiffres significatifs");
    // An empty column: no precision.
    fiche->StringGridTableur->SetCourante(4, 0);
    emit fiche->PopupMenu->aboutToShow();
    EXPECT_FALSE(fiche->MenuPrecision->isEnabled());
}

TEST_F(TableurSaisie, ChampDeFormule) {
    auto a = Courbe("U", {0, 1, 2, 3, 4}, {1, 2, 3, 4, 5});
    fiche->SetListeCourbe(Y(a));
    TGrilleTableur& g = *fiche->StringGridTableur;
    // A whole column: as many rows as the formula gives.
    g.SelectionneColonne(1);
    EXPECT_EQ(g.FNumeroColonneSelectionne, 1);
    fiche->bsSkinEditFormule->setText("=U*10");
    fiche->ValiderSaisie();
    // The column did not exist before. The formula gives five values because U has five points,
    // and every row stores the formula, not just the first.
    EXPECT_TRUE(MemeValeurs(ValeursColonne(1), {10, 20, 30, 40, 50}));
    ComPtr<ICourbe2D> var = CourbeColonne(1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Formule(Y(var), i), "U*10") << i;
    // A block: the value in every cell; a single cell moves one row down.
    g.SetSelection({0, 1, 1, 3});
    fiche->bsSkinEditFormule->setText("7");
    fiche->ValiderSaisie();
    // The rectangle is left, top, right, bottom: columns 0 to 1 and rows 1 to 3. Rows 0 and 4 of
    // both columns stay as they were.
    EXPECT_TRUE(MemeValeurs(ValeursColonne(0), {1, 7, 7, 7, 5}));
    EXPECT_TRUE(MemeValeurs(ValeursColonne(1), {10, 7, 7, 7, 50}));
    // A plain value typed over a computed cell also removes its formula.
    EXPECT_EQ(Formule(Y(var), 2), "");
    g.SetSelection({0, 4, 0, 4});
    fiche->bsSkinEditFormule->setText("8");
    fiche->ValiderSaisie();
    EXPECT_EQ(ValeursColonne(0)[4], 8);
    // The single cell was row 4, the last one with a point, and the current row still moves on to
    // 5.
    EXPECT_EQ(g.Row(), 5);
    // The field shows the current cell's edit text.
    g.SetCourante(1, 0);
    // Row 0 lay outside the block filled with 7, so it still has its formula.
    EXPECT_EQ(fiche->bsSkinEditFormule->text(), "=U*10");
}

TEST_F(TableurSaisie, ChampDeFormuleRemplitDuBas) {
    auto u = Courbe("U", {0, 1, 2, 3}, {1, 2, 3, 4});
    auto v = Courbe("V", {0, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7});
    fiche->SetListeCourbe(Y(v) + "\r\n" + Y(u));
    TGrilleTableur& g = *fiche->StringGridTableur;
    // At each cell's message 4: the first row holding the formula, and the column's point count.
    int colonne = 0;
    std::string formule;
    std::vector<std::pair<int, size_t>> vus;
    callback->Reaction = [&](const TAvertissement& a) {
        if (a.Type != 4) return;
        // Looked up again at each message, because a new column has no entry until the filling has
        // created its curve; the scan is skipped while the entry is empty.
        const std::string entree = fiche->Manager().FournirAffichage(colonne);
        int premiere = -1;
        for (int i = 0; i < 10 && premiere < 0 && !entree.empty(); ++i)
            if (Formule(entree, i) == formule) premiere = i;
        vus.emplace_back(premiere, ValeursColonne(colonne).size());
    };
    // The engine gives U's four points: rows 3, 2, 1 then 0 are written, a new column grows once;
    // the rows below keep their values.
    const struct {
        int Colonne;
        const char* Formule;
        std::vector<double> Valeurs;
        size_t Points;
    } cas[] = {
        {0, "U+10", {11, 12, 13, 14, 5, 6, 7}, 7},
        {2, "U*2", {2, 4, 6, 8}, 4},
    };
    for (const auto& c : cas) {
        colonne = c.Colonne;
        formule = c.Formule;
        vus.clear();
        g.SelectionneColonne(c.Colonne);
        fiche->bsSkinEditFormule->setText(QString("=") + c.Formule);
        fiche->ValiderSaisie();
        // The first message already sees the full point count with the formula on row 3 alone. A
        // new column has its four points from the start, and the formula's first row then goes up
        // one at a time.
        EXPECT_EQ(vus, (std::vector<std::pair<int, size_t>>{{3, c.Points}, {2, c.Points}, {1, c.Points}, {0, c.Points}}))
            << c.Formule;
        EXPECT_TRUE(MemeValeurs(ValeursColonne(c.Colonne), c.Valeurs)) << c.Formule;
        const std::string entree = fiche->Manager().FournirAffichage(c.Colonne);
        // V has seven points and U four: rows 0 to 3 become 11 to 14 with the formula, and rows 4
        // to 6 keep 5, 6 and 7 without one.
        for (int i = 0; i < static_cast<int>(c.Valeurs.size()); ++i)
            EXPECT_EQ(Formule(entree, i), i < 4 ? c.Formule : "") << c.Formule << ' ' << i;
    }
    // The lambda refers to local variables of this test, so it must not stay installed after they
    // are gone.
    callback->Reaction = {};
}

TEST_F(TableurSaisie, ColonneEntiereCommeCelluleParCellule) {
    auto u = Courbe("U", {0, 1, 2, 3}, {1, 2, 4, 8});
    auto w = Courbe("W", {0, 1, 2, 3, 4}, {3, 5, 7, 11, 13});
    fiche->SetListeCourbe(Y(u) + "\r\n" + Y(w));
    TGrilleTableur& g = *fiche->StringGridTableur;
    // Two columns take each formula: one typed cell by cell from the last row up, each cell computed
    // and announced at once, the other through the formula field. "@" is the column's own name,
    // "$" the column filled by the previous case the same way.
    const char* cas[] = {"U[n-1]+W[n+1]", "@[n-1]+U", "$[n+1]*2-@[n-1]", "W[n-2]+$"};
    std::string precedents[2];
    for (int k = 0; k < static_cast<int>(std::size(cas)); ++k) {
        struct Etat {
            std::vector<double> Valeurs;
            std::vector<std::string> Textes, Formules, Grille;
            size_t Messages = 0;
        } etats[2];
        for (int voie = 0; voie < 2; ++voie) {
            // Each case takes two neighbouring columns, even for cell by cell and odd for the
            // formula field: 2 and 3 for the first case, 8 and 9 for the last.
            const int colonne = 2 + 2 * k + voie;
            // A value first, so the column has its name; then the whole column's formula.
            fiche->ModifierUneData(colonne, 3, true, "100");
            const std::string nom = fiche->FournirNomCourbe(colonne);
            std::string formule = cas[k];
            // Replaces every marker with a real curve name. The inner loop ends only if the name
            // does not hold the marker itself. The first two cases have no "$", so the names still
            // empty at that point are not used.
            for (const auto& [marque, par] : {std::pair<std::string, std::string>{"@", nom}, {"$", precedents[voie]}})
                for (size_t p; (p = formule.find(marque)) != std::string::npos;)
                    formule.replace(p, 1, par);
            Vide();
            if (voie == 0) {
                for (int r = 3; r >= 0; --r)
                    fiche->ModifierUneData(colonne, r, true, "=" + formule);
                // Typing through ModifierUneData is followed by a full refresh of the grid, so
                // that its displayed texts can be compared with those of the other way.
                g.MiseAJourTotaleTableau();
            } else {
                g.SelectionneColonne(colonne);
                fiche->bsSkinEditFormule->setText(QString::fromStdString("=" + formule));
                fiche->ValiderSaisie();
            }
            Etat& e = etats[voie];
            for (int32_t t : Types())
                e.Messages += t == 4;
            e.Valeurs = ValeursColonne(colonne);
            const std::string entree = fiche->Manager().FournirAffichage(colonne);
            for (int r = 0; r < 5; ++r) {
                std::string f = Formule(entree, r);
                // The two columns have different curve names in their formulas. Each stored
                // formula is replaced by the case's own text, so what is compared is which rows
                // have one.
                if (!f.empty()) f = cas[k];
                e.Formules.push_back(f);
                e.Textes.push_back(fiche->TexteCellule(colonne, r));
                // Read through the grid's model, to check that what is on screen agrees with the
                // text computed directly by TexteCellule.
                e.Grille.push_back(g.Modele().data(g.Modele().index(r, colonne), Qt::DisplayRole).toString().toStdString());
            }
            precedents[voie] = nom;
        }
        EXPECT_TRUE(MemeValeurs(etats[1].Valeurs, etats[0].Valeurs)) << cas[k];
        EXPECT_EQ(etats[1].Valeurs.size(), 4u) << cas[k];
        EXPECT_EQ(etats[1].Textes, etats[0].Textes) << cas[k];
        EXPECT_EQ(etats[1].Grille, etats[0].Grille) << cas[k];
        EXPECT_EQ(etats[1].Grille, etats[1].Textes) << cas[k];
        EXPECT_EQ(etats[1].Formules, etats[0].Formules) << cas[k];
        EXPECT_EQ(etats[1].Formules, (std::vector<std::string>{cas[k], cas[k], cas[k], cas[k], ""})) << cas[k];
        // Filling a whole column must send as many messages of type 4 as typing its cells one by
        // one.
        EXPECT_EQ(etats[1].Messages, etats[0].Messages) << cas[k];
    }
    // The first case's values, worked out by hand: U[n-1]+W[n+1], a row before the first reading 0.
    EXPECT_TRUE(MemeValeurs(ValeursColonne(3), {0 + 5, 1 + 7, 2 + 11, 4 + 13}));
}

// A whole-column formula refused at a row (a cell of another column reads that row back): the same
// error, formulas and values as typing the rows from the last up; the row placed before it is
// computed and announced, then the first row's message.
TEST_F(TableurSaisie, ColonneEntiereRefuseeCommeCelluleParCellule) {
    auto u = Courbe("U", {0, 1, 2, 3}, {1, 2, 4, 8});
    fiche->SetListeCourbe(Y(u));
    TGrilleTableur& g = *fiche->StringGridTableur;
    struct Etat {
        std::string Erreur;
        std::vector<double> Valeurs;
        std::vector<std::string> Formules;
        size_t Messages = 0;
    } etats[2];
    for (int voie = 0; voie < 2; ++voie) {
        // Each way has its own pair of columns, 1 and 2 then 3 and 4, so the first way's failure
        // leaves nothing behind in the second's cells.
        const int colonne = 1 + 2 * voie, lecteur = colonne + 1;
        fiche->ModifierUneData(colonne, 3, true, "100");
        fiche->ModifierUneData(lecteur, 3, true, "5");
        // This closes the loop at row 2 only: the reader's row 2 depends on the column, and the
        // formula below makes the column depend on the reader. Row 3 of the reader is the plain
        // value 5, so that row can be computed.
        fiche->ModifierUneData(lecteur, 2, true, "=" + fiche->FournirNomCourbe(colonne) + "*2");
        const std::string formule = fiche->FournirNomCourbe(lecteur) + "+U";
        Etat& e = etats[voie];
        Vide();
        try {
            if (voie == 0) {
                for (int r = 3; r >= 0; --r)
                    fiche->ModifierUneData(colonne, r, true, "=" + formule);
            } else {
                g.SelectionneColonne(colonne);
                fiche->bsSkinEditFormule->setText(QString::fromStdString("=" + formule));
                fiche->ValiderSaisie();
            }
        } catch (const std::exception& x) {
            // The error is kept instead of ending the test, so that what each way leaves behind
            // can be compared.
            e.Erreur = x.what();
        }
        for (int32_t t : Types())
            e.Messages += t == 4;
        e.Valeurs = ValeursColonne(colonne);
        const std::string entree = fiche->Manager().FournirAffichage(colonne);
        for (int r = 0; r < 5; ++r)
            e.Formules.push_back(Formule(entree, r).empty() ? "" : "f");
    }
    EXPECT_EQ(etats[0].Erreur, "Référence circulaire");
    EXPECT_EQ(etats[1].Erreur, etats[0].Erreur);
    // Filling goes from row 3 up and stops at row 2: row 3 keeps its formula, row 2 gets none, and
    // rows 1 and 0 are not reached.
    EXPECT_EQ(etats[1].Formules, (std::vector<std::string>{"", "", "", "f", ""}));
    EXPECT_EQ(etats[1].Formules, etats[0].Formules);
    EXPECT_TRUE(MemeValeurs(etats[1].Valeurs, etats[0].Valeurs));
    ASSERT_EQ(etats[1].Valeurs.size(), 4u);
    // Row 3 adds the reader's 5 to U's 8, replacing the 100 typed to create the column.
    EXPECT_EQ(etats[1].Valeurs[3], 5 + 8);
    // Row 3 placed and announced, then its computation's message.
    EXPECT_EQ(etats[0].Messages, 1u);
    EXPECT_EQ(etats[1].Messages, 2u);
}

TEST_F(TableurSaisie, DocumentEnregistreEtRelu) {
    auto u = Courbe("U", {0, 0.5, 1, 1.5}, {1.23456789, 2, 3, 4}, kVolt, kSeconde);
    auto w = Courbe("W", {0, 1, 2}, {5.5, 6.25, 7.125});
    // W, an empty column, U's abscissa then U, and a formula column.
    fiche->SetListeCourbe(Y(w) + "\r\n\r\n" + X(u) + "\r\n" + Y(u));
    TGrilleTableur& g = *fiche->StringGridTableur;
    // The list has columns 0 to 3, so the formula creates a new curve in column 4.
    g.SelectionneColonne(4);
    fiche->bsSkinEditFormule->setText("=U*2+W[n+1]");
    fiche->ValiderSaisie();
    ASSERT_TRUE(CourbeColonne(4));
    // The digit counts differ from one column to the next, so a value lost or given to the wrong
    // column in the file shows up in the comparison.
    OleCheck(Variable(w, false)->Set_PrecisionPourTableur(4));
    OleCheck(Variable(CourbeColonne(4), false)->Set_PrecisionPourTableur(1));
    OleCheck(Variable(u, false)->Set_PrecisionPourTableur(-1)); // "Défaut"
    OleCheck(Variable(u, true)->Set_PrecisionPourTableur(2));

    struct Etat {
        std::string Plan;
        std::vector<std::pair<std::string, std::string>> Entetes;
        std::vector<std::vector<std::string>> Textes, Formules;
        std::vector<int32_t> Precisions;
        bool operator==(const Etat&) const = default;
    };
    const auto etat = [&] {
        // DonneesPlan is the sheet's own description. It is not written to the file here but kept
        // in the state and given back to the new window by SetDonneesPlan.
        Etat e{fiche->DonneesPlan(), {}, {}, {}, {}};
        for (int k = 0; k < 5; ++k) {
            e.Entetes.push_back(fiche->EnteteColonne(k));
            std::vector<std::string> textes, formules;
            const std::string entree = fiche->Manager().FournirAffichage(k);
            for (int i = 0; i < 5; ++i) {
                textes.push_back(fiche->TexteCellule(k, i));
                formules.push_back(entree.empty() ? "" : Formule(entree, i));
            }
            e.Textes.push_back(textes);
            e.Formules.push_back(formules);
            bool x = false;
            ComPtr<ICourbe1D> v;
            TManagerTableur::Courbe(entree, &x, &v);
            // -99 marks a column with no variable behind it, so it cannot be confused with -1,
            // which stands for "Défaut".
            int32_t p = -99;
            if (v) OleCheck(v->Get_PrecisionPourTableur(&p));
            e.Precisions.push_back(p);
        }
        return e;
    };
    const Etat avant = etat();
    EXPECT_EQ(avant.Formules[4][0], "U*2+W[n+1]");
    // In column order: W with 4, the empty column, U's abscissa with 2, U on its default, and the
    // formula column with 1.
    EXPECT_EQ(avant.Precisions, (std::vector<int32_t>{4, -99, 2, -1, 1}));
    EXPECT_EQ(avant.Entetes[1].first, "");

    TDossierTemporaire tmp;
    const std::string doc = tmp / "tableur.pxd";
    // Both blocks go into one file and both are read back below, so the second write must keep
    // what the first one put there; the flag passed differs between the two.
    OleCheck(courbes.As<IFichierXML>()->Write(doc, "BLOC-COURBES", WB_TRUE));
    OleCheck(tableur.As<IFichierXML>()->Write(doc, "BLOC-FORMULETABLEUR", WB_FALSE));

    // A fresh spreadsheet on an emptied document, read back from the file.
    fiche.reset();
    // The window is destroyed first, so no sheet is displaying the curves while the formulas and
    // then the curves are removed.
    OleCheck(tableur->Vider());
    while (NbCourbes() > 0) {
        ComPtr<ICourbe2D> c;
        // Takes index 0 each time, because the remaining curves move down after a deletion; the
        // loop ends when the count reaches zero.
        OleCheck(courbes->Get_Courbe(0, c.Put()));
        OleCheck(courbes->SupprimerCourbe(c.Get()));
    }
    // Releases the test's own references to the old curves, so that what is compared afterwards
    // comes from the file.
    u = w = nullptr;
    OleCheck(courbes.As<IFichierXML>()->Read(doc, "BLOC-COURBES"));
    OleCheck(tableur.As<IFichierXML>()->Read(doc, "BLOC-FORMULETABLEUR"));
    // U, W and the curve created by the formula in column 4; the empty column has no curve.
    EXPECT_EQ(NbCourbes(), 3);
    fiche = std::make_unique<TFicheTableur>();
    fiche->resize(900, 500);
    fiche->show();
    // Given once the curves are back in the document, because the column entries refer to curves
    // that must be found there.
    fiche->SetDonneesPlan(avant.Plan);
    QApplication::processEvents();
    const Etat apres = etat();
    // Compared part by part, so that a failure tells whether the plan, headers, texts, formulas or
    // digit counts were lost.
    EXPECT_EQ(apres.Plan, avant.Plan);
    EXPECT_EQ(apres.Entetes, avant.Entetes);
    EXPECT_EQ(apres.Textes, avant.Textes);
    EXPECT_EQ(apres.Formules, avant.Formules);
    EXPECT_EQ(apres.Precisions, avant.Precisions);
}

} // namespace
