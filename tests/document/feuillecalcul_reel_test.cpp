// The calculation sheet run by the real formula engine: assignments to constants and curves,
// repeated blocks, comments, and an error on one line while the following lines still run.
#include "shared/constantes.h"
#include "shared/feuillecalcul.h"
#include "tests/document/aide_document.h"
#include "tests/document/tableur_aide.h"

namespace {

TEST(FeuilleCalculReelle, AffectationsBlocsEtErreurParLigne) {
    DocumentEtTraitement d;
    ComPtr<IFeuilleCalcul> f;
    OleCheck(d.edition->FeuilleCalcul(f.Put()));
    ASSERT_TRUE(f);
    ComPtr<ICourbe2D> t;
    OleCheck(d.courbes->CreationCourbe2D("t", 3, t.Put()));
    DocumentTest::Remplit(DocumentTest::Y(t), {0.5, 1, 1.5});

    const std::vector<std::string> lignes = {
        "k = 2",        "REPETER 3", "k = k+1", "FIN",   "m = k*10 // dix fois",
        "si(k>=5;1;2)", "W = t*2",   "x = 1/(", "n = k",
    };
    for (size_t i = 0; i < lignes.size(); ++i)
        OleCheck(f->Set_Ligne(static_cast<int32_t>(i), lignes[i]));
    OleCheck(f->Calculer());
    auto resultat = [&](int32_t i) {
        std::string s;
        OleCheck(f->Get_Resultat(i, &s));
        return s;
    };
    EXPECT_EQ(resultat(0), "k = 2");
    EXPECT_EQ(resultat(2), "k = 5");
    EXPECT_EQ(resultat(4), "m = 50");
    EXPECT_EQ(resultat(5), "1");
    EXPECT_EQ(resultat(6), "[3]");
    const std::string erreur = resultat(7);
    EXPECT_FALSE(erreur.empty());
    EXPECT_EQ(erreur.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(resultat(8), "n = 5");

    ComPtr<IConstantes> constantes;
    OleCheck(d.edition->Constantes(constantes.Put()));
    double k = 0;
    OleCheck(constantes->Get_ValeurParNom("k", &k));
    EXPECT_EQ(k, 5);
    ComPtr<ICourbe2D> w;
    OleCheck(d.courbes->RechercherCourbe("W", w.Put()));
    ASSERT_TRUE(w);
    EXPECT_EQ(DocumentTest::Valeurs(DocumentTest::Y(w)), (std::vector<double>{1, 2, 3}));

    // A constant renamed is renamed in the sheet's lines.
    int32_t index = -1;
    OleCheck(constantes->IndexConstante("k", &index));
    OleCheck(constantes->Renommer(index, "masse"));
    std::string ligne;
    OleCheck(f->Get_Ligne(8, &ligne));
    EXPECT_EQ(ligne, "n = masse");
}

// A long loop gives every line's result in order, pass after pass, and ends with the counts it
// should, whatever how often the program is told its curves changed.
TEST(FeuilleCalculReelle, BoucleLongueResultatsParPasse) {
    ComPtr<TCallBackEnregistreur> retour(new TCallBackEnregistreur);
    DocumentEtTraitement d(retour.Get());
    ComPtr<IFeuilleCalcul> f;
    OleCheck(d.edition->FeuilleCalcul(f.Put()));
    const std::vector<std::string> lignes = {"x = 0", "REPETER 900", "x = x+1", "FIN", "y = x/3", "W = x"};
    for (size_t i = 0; i < lignes.size(); ++i)
        OleCheck(f->Set_Ligne(static_cast<int32_t>(i), lignes[i]));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        retour->Recues.clear();
        OleCheck(f->Calculer());
        std::vector<std::string> attendu = {"0:x = 0"};
        for (int k = 1; k <= 900; ++k) {
            attendu.push_back("1:REPETER : " + std::to_string(k) + "/900");
            attendu.push_back("2:x = " + std::to_string(k));
        }
        attendu.push_back("4:y = 300");
        attendu.push_back("5:W = 900");
        std::vector<std::string> recus;
        for (const auto& n : retour->Recues)
            if (n.Type == 56) recus.push_back(std::to_string(n.P1) + ":" + n.P3);
        ASSERT_EQ(recus.size(), attendu.size());
        for (size_t i = 0; i < recus.size(); ++i)
            ASSERT_EQ(recus[i], attendu[i]) << i;
        // The program is told once more after the last line ran (at once, or after its result).
        ptrdiff_t execute = -1, resultat = -1;
        for (size_t i = 0; i < retour->Recues.size(); ++i) {
            const auto& n = retour->Recues[i];
            if (n.Type == 4 && n.P3 == "EXECUTE") execute = static_cast<ptrdiff_t>(i);
            if (n.Type == 56) resultat = static_cast<ptrdiff_t>(i);
        }
        EXPECT_GE(execute, resultat - 1);
    }
    ComPtr<IConstantes> constantes;
    OleCheck(d.edition->Constantes(constantes.Put()));
    double y = 0;
    OleCheck(constantes->Get_ValeurParNom("y", &y));
    EXPECT_EQ(y, 300);
}

} // namespace
