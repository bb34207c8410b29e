// The calculation sheet run by the real formula engine: assignments to constants and curves,
// repeated blocks, comments, and an error on one line while the following lines still run; the
// notices of the constants and curves a loop changes go with the grouped "EXECUTE" notices.
#include "shared/constantes.h"
#include "shared/feuillecalcul.h"
#include "shared/runtime.h"
#include "tests/document/aide_document.h"
#include "tests/document/tableur_aide.h"

#include <algorithm>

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

// The program's clock as the sheet reads it: 10 ms go by with each result the sheet sends.
unsigned long long gMicro = 0;

class TCallBackHorloge : public TCallBackEnregistreur {
public:
    HRESULT Avertir(int32_t p1, int32_t p2, const std::string& p3, int32_t type) noexcept override {
        Instants.push_back(gMicro);
        if (type == 56) gMicro += 10'000;
        // What a receiver of the constants' notice reads.
        if (type == 39 && Constantes) Constantes->Get_ValeurParNom("x", &XLu);
        return TCallBackEnregistreur::Avertir(p1, p2, p3, type);
    }
    std::vector<unsigned long long> Instants;
    IConstantes* Constantes = nullptr;
    double XLu = 0;
};

bool Execute(const TNotification& n) { return n.Type == 4 && n.P3 == "EXECUTE"; }
// A notice of changed constants or curves.
bool Changement(const TNotification& n) {
    return n.Type == 39 || n.Type == 1 || n.Type == 2 || n.Type == 5 || n.Type == 6 || (n.Type == 4 && !Execute(n));
}

// However a loop ends, the program hears of the constants and curves it changes only together with
// the "EXECUTE" notices, at most every 50 ms of the program's clock and once after the last line,
// never once per pass; the values are those of every pass run. A sheet of one assignment, one line
// run alone and a change outside a run are told at once.
TEST(FeuilleCalculReelle, ConstantesEtCourbesDitesAuPlusToutesLes50ms) {
    ComPtr<TCallBackHorloge> retour(new TCallBackHorloge);
    DocumentEtTraitement d(retour.Get());
    ComPtr<IFeuilleCalcul> f;
    OleCheck(d.edition->FeuilleCalcul(f.Put()));
    ComPtr<IConstantes> constantes;
    OleCheck(d.edition->Constantes(constantes.Put()));
    retour->Constantes = constantes.Get();
    ComPtr<ICourbe2D> t;
    OleCheck(d.courbes->CreationCourbe2D("t", 3, t.Put()));
    DocumentTest::Remplit(DocumentTest::Y(t), {1, 2, 3});
    PiroxSetHorlogeHook([] { return gMicro; });
    static int appels, arret;

    struct TCas {
        const char* nom;
        std::vector<std::string> lignes;
        HRESULT fin;
        int arretApres; // Escape read down from this read on; 0: never
        double x;       // the constant x afterwards (NaN: as its line's last result says)
        bool w;         // a curve W made by the loop
    } cas[] = {
        {"boucle sur une constante", {"x = 0", "REPETER 1000", "x = x+1", "FIN", "y = x"}, S_OK, 0, 1000, false},
        {"boucle sur une courbe et une constante",
         {"x = 0", "REPETER 400", "x = x+1", "W = t*x", "FIN"},
         S_OK,
         0,
         400,
         true},
        {"boucle arrêtée par Échap", {"x = 0", "REPETER 1000", "x = x+1", "FIN"}, CODE_ARRET, 601, NAN, false},
        {"boucle suivie d'une erreur de compte",
         {"x = 0", "REPETER 700", "x = x+1", "W = t+x", "FIN", "REPETER deux"},
         E_UNEXPECTED,
         0,
         700,
         true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        OleCheck(f->Vider());
        for (size_t i = 0; i < c.lignes.size(); ++i)
            OleCheck(f->Set_Ligne(static_cast<int32_t>(i), c.lignes[i]));
        retour->Recues.clear();
        retour->Instants.clear();
        appels = 0;
        arret = c.arretApres;
        PiroxSetEscapeHook([] { return arret > 0 && ++appels >= arret; });
        const HRESULT fin = f->Calculer();
        PiroxSetEscapeHook(nullptr);
        EXPECT_EQ(fin, c.fin);

        const auto& r = retour->Recues;
        size_t changements = 0, executes = 0, resultats = 0;
        ptrdiff_t dernierExecute = -1, dernierResultat = -1;
        std::string xMontre;
        unsigned long long instantExecute = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            if (r[i].Type == 56) ++resultats, dernierResultat = static_cast<ptrdiff_t>(i);
            if (r[i].Type == 56 && r[i].P1 == 2) xMontre = r[i].P3;
            if (Execute(r[i])) {
                // Never closer than 50 ms, but for the one after the last line.
                if (executes > 0 && i + 1 < r.size())
                    EXPECT_GE(retour->Instants[i] - instantExecute, 50'000u) << i;
                instantExecute = retour->Instants[i];
                ++executes;
                dernierExecute = static_cast<ptrdiff_t>(i);
            }
            if (!Changement(r[i])) continue;
            ++changements;
            // Each change is told in a group that ends with an "EXECUTE", never twice in a group.
            size_t j = i + 1;
            while (j < r.size() && Changement(r[j])) {
                EXPECT_FALSE(r[j] == r[i]) << i << " " << j;
                ++j;
            }
            ASSERT_LT(j, r.size()) << i;
            EXPECT_TRUE(Execute(r[j])) << i << " suivi de " << r[j].Type << " " << r[j].P3;
        }
        EXPECT_GT(resultats, 500u);
        EXPECT_GE(executes, 2u);
        EXPECT_LE(executes, 2 + resultats * 10 / 50);
        EXPECT_LE(changements, 3 * executes);
        // The program is told once more after the last line ran, and what it reads then is the end.
        EXPECT_GE(dernierExecute, dernierResultat - 1);
        double x = 0;
        OleCheck(constantes->Get_ValeurParNom("x", &x));
        EXPECT_EQ(retour->XLu, x);
        if (c.x == c.x) {
            EXPECT_EQ(x, c.x);
        } else {
            EXPECT_GT(x, 10);
            EXPECT_EQ(xMontre, "x = " + std::to_string(static_cast<int>(x)));
        }
        ComPtr<ICourbe2D> w;
        OleCheck(d.courbes->RechercherCourbe("W", w.Put()));
        EXPECT_EQ(static_cast<bool>(w), c.w);
        if (w) OleCheck(d.courbes->SupprimerCourbe(w.Get()));
        // The curve's own notices went with the others.
        EXPECT_EQ(std::any_of(r.begin(), r.end(), [](const TNotification& n) { return Changement(n) && n.Type != 39; }),
                  c.w);
    }

    // One assignment: its constant, then "EXECUTE", then its result, at once.
    OleCheck(f->Vider());
    OleCheck(f->Set_Ligne(0, "k = 3"));
    retour->Recues.clear();
    OleCheck(f->Calculer());
    EXPECT_EQ(retour->Recues, (std::vector<TNotification>{{0, 0, "", 39}, {0, 0, "EXECUTE", 4}, {0, 0, "k = 3", 56}}));
    retour->Recues.clear();
    std::string resultat;
    OleCheck(f->CalculerLigne(0, &resultat));
    EXPECT_EQ(retour->Recues, (std::vector<TNotification>{{0, 0, "", 39}, {0, 0, "EXECUTE", 4}, {0, 0, "k = 3", 56}}));
    // Outside a run nothing waits.
    retour->Recues.clear();
    OleCheck(constantes->AjouteConstante("k", 4));
    EXPECT_EQ(retour->Recues, (std::vector<TNotification>{{0, 0, "", 39}}));
    PiroxSetHorlogeHook(nullptr);
}

} // namespace
