// The spreadsheet's new columns (names not yet used, none left by a formula that fails), the units
// its results carry (a formula's, a derivative's) and its time columns (as many digits as their
// period needs), on the real document and processing libraries.
#include "shared/traitementcourbes.h"
#include "tests/app/tableur_environnement.h"

#include <set>

namespace {

class TableurColonnes : public EnvironnementTableur {
protected:
    int32_t NbCourbes() {
        int32_t n = 0;
        OleCheck(courbes->Get_NbElement(&n));
        return n;
    }
    std::string Erreur(int colonne, int ligne, const std::string& texte) {
        try {
            fiche->ModifierUneData(colonne, ligne, true, texte);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
    // The symbol of a variable's unit ("" for none).
    std::string Symbole(const ComPtr<ICourbe1D>& v) {
        std::string idf, s;
        OleCheck(v->Get_Unite(&idf));
        if (idf.empty() || TFctGuid::StringToGuidSecurise(idf).IsNull()) return {};
        ComPtr<IUnite> u;
        OleCheck(unites->RetrouveUnite(TFctGuid::StringToGuidSecurise(idf), u.Put()));
        OleCheck(u->Get_SymboleComplet(&s));
        return s;
    }
};

// Two new columns, each named with the next free number: the second reads the first by its name; a
// formula that fails (unknown function, operand missing, a reference to its own new column) says
// why and leaves neither a column nor a curve behind.
TEST_F(TableurColonnes, NomsLibresEtFormuleEnEchecSansColonne) {
    auto u = Courbe("EA1", {0, 1, 2, 3}, {1, 2, 3, 4}, kVolt, kSeconde);
    fiche->SetListeCourbe(Y(u));
    fiche->ModifierUneData(1, 0, true, "=EA1*2");
    fiche->ModifierUneData(2, 0, true, "=Var1+1");
    EXPECT_EQ(Nom(CourbeColonne(1)), "Var1");
    EXPECT_EQ(Nom(CourbeColonne(2)), "Var2");
    EXPECT_EQ(ValeursColonne(1), (std::vector<double>{2}));
    EXPECT_EQ(ValeursColonne(2), (std::vector<double>{3}));
    // The formula's unit: EA1's.
    EXPECT_EQ(Symbole(Variable(CourbeColonne(1), false)), "V");

    const int32_t courbesAvant = NbCourbes();
    const int largeurAvant = fiche->Manager().LargeurMinimum();
    struct TCas {
        const char* texte;
        std::string attendu;
    } cas[] = {
        {"=sinn(EA1)", "Erreur dans la formule : fonction inconnue « sinn », position 1"},
        {"=EA1*2+", "Erreur dans la formule : opérande attendu, position 7"},
        {"=EA1*(2", "Il manque une parenthèse dans l'expression : parenthèse fermante attendue, position 7"},
        {"=ZZ+1", "Erreur dans la formule : variable inconnue « ZZ », position 1"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(Erreur(3, 0, c.texte), c.attendu) << c.texte;
        EXPECT_FALSE(CourbeColonne(3)) << c.texte;
        EXPECT_EQ(fiche->Manager().LargeurMinimum(), largeurAvant) << c.texte;
        EXPECT_EQ(NbCourbes(), courbesAvant) << c.texte;
    }
    // Its own name: the new column would read itself.
    EXPECT_FALSE(Erreur(3, 0, "=Var3+1").empty());
    EXPECT_FALSE(CourbeColonne(3));
    EXPECT_EQ(NbCourbes(), courbesAvant);
    // The same through a whole column.
    fiche->StringGridTableur->SelectionneColonne(3);
    fiche->bsSkinEditFormule->setText("=sinn(EA1)");
    EXPECT_THROW(fiche->ValiderSaisie(), std::exception);
    EXPECT_FALSE(CourbeColonne(3));
    EXPECT_EQ(NbCourbes(), courbesAvant);
    // A column that failed leaves its number free: the next one is Var3.
    fiche->ModifierUneData(3, 0, true, "=Var2*2");
    EXPECT_EQ(Nom(CourbeColonne(3)), "Var3");
    EXPECT_EQ(ValeursColonne(3), (std::vector<double>{6}));
}

// A derivative carries the ordinate's unit over the abscissa's; a formula the unit its units give
// (a product of units theirs combined), none when they cannot tell it.
TEST_F(TableurColonnes, UnitesDesResultats) {
    auto u = Courbe("EA1", {0, 0.001, 0.002, 0.003, 0.004}, {0, 1, 4, 9, 16}, kVolt, kSeconde);
    ComPtr<ITraitementCourbe2D> t;
    OleCheck(traitement->CoTraitementCourbe2D(t.Put()));
    ComPtr<ICourbe2D> d, d2;
    OleCheck(courbes->CreationCourbe2DEx("dEA1", "t", "", kSeconde, 0, WB_FALSE, WB_TRUE, d.Put()));
    OleCheck(t->Deriver(u.Get(), d.Get(), 0));
    EXPECT_EQ(Symbole(Variable(d, false)), "V/s");
    OleCheck(courbes->CreationCourbe2DEx("d2EA1", "t", "", kSeconde, 0, WB_FALSE, WB_TRUE, d2.Put()));
    OleCheck(t->DeriveeSeconde(u.Get(), d2.Get(), 0));
    EXPECT_EQ(Symbole(Variable(d2, false)), "V/s²");
    // The derivative of the derivative: the unit made once is found again.
    ComPtr<ICourbe2D> d3;
    OleCheck(courbes->CreationCourbe2DEx("ddEA1", "t", "", kSeconde, 0, WB_FALSE, WB_TRUE, d3.Put()));
    OleCheck(t->Deriver(d.Get(), d3.Get(), 0));
    std::string a, b;
    OleCheck(Variable(d2, false)->Get_Unite(&a));
    OleCheck(Variable(d3, false)->Get_Unite(&b));
    EXPECT_EQ(a, b);

    fiche->SetListeCourbe(Y(u));
    struct TCas {
        const char* formule;
        const char* symbole;
    } cas[] = {
        {"=EA1*2", "V"},       {"=-EA1/4+EA1", "V"}, {"=abs(EA1)-1", "V"},  {"=EA1.max", "V"},
        {"=EA1/EA1", ""},      {"=EA1*EA1", "V²"},     {"=sin(EA1)", ""},     {"=EA1+EA1.x", ""},
        {"=deriv(EA1)", "V/s"}, {"=EA1/EA1.x", "V/s"},
    };
    int colonne = 1;
    for (const auto& c : cas) {
        fiche->ModifierUneData(colonne, 0, true, c.formule);
        ASSERT_TRUE(CourbeColonne(colonne)) << c.formule;
        EXPECT_EQ(Symbole(Variable(CourbeColonne(colonne), false)), c.symbole) << c.formule;
        ++colonne;
    }
}

// A time column shows as many digits as its period needs: no two neighbours read the same, at
// 500 µs and at 1 µs, with and without units; a chosen number of digits stays the user's.
TEST_F(TableurColonnes, TempsSansVoisinsEgaux) {
    for (const double periode : {500e-6, 1e-6}) {
        std::vector<double> t, y;
        for (int i = 0; i < 3000; ++i) {
            t.push_back(i * periode);
            y.push_back(i);
        }
        auto c = Courbe("EA1", t, y, kVolt, kSeconde);
        fiche->SetListeCourbe(X(c));
        for (const bool unite : {true, false}) {
            fiche->SetAffichageUnite(unite);
            std::string avant = fiche->TexteCellule(0, 0);
            for (int i = 1; i < 3000; ++i) {
                const std::string texte = fiche->TexteCellule(0, i);
                ASSERT_NE(texte, avant) << periode << " " << unite << " " << i;
                avant = texte;
            }
        }
        OleCheck(Variable(c, true)->Set_PrecisionPourTableur(2));
        fiche->SetAffichageUnite(false);
        EXPECT_EQ(fiche->TexteCellule(0, 2001), fiche->TexteCellule(0, 2002)) << periode;
        OleCheck(courbes->SupprimerCourbe(c.Get()));
    }
}

} // namespace
