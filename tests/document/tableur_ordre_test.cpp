// Engines of the spreadsheet, calculation order of cell formulas, placements and clipboard, with
// a recording engine.
#include "document/tableur/managerordrecalcul.h"
#include "document/tableur/tableur.h"
#include "tests/document/aide_document.h"
#include "tests/document/tableur_aide.h"

#include <algorithm>
#include <cctype>

namespace {

std::string MessageDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(MoteursTableur, UnMoteurParTexteSansCasseEtRenommageExact) {
    auto j = std::make_shared<TJournalMoteur>();
    TManagerDesMoteurDeCalCul m(FabriqueEnregistreur(j));
    m.Ajoute("x*2");
    m.Ajoute("X*2");
    m.Ajoute("");
    EXPECT_EQ(m.Nombre(), 1);
    EXPECT_EQ(j->Crees, 1);
    IMoteurCalcul* e = m.RetrouveMoteur("X*2");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e, m.RetrouveMoteur("x*2"));
    auto* brut = static_cast<TMoteurEnregistreur*>(e);
    EXPECT_TRUE(brut->Tableur);

    m.Ajoute("a+1");
    IMoteurCalcul* a = m.RetrouveMoteur("a+1");
    m.ModifierFormule("A+1", "c+1"); // differs only in letter case: nothing changes
    EXPECT_EQ(m.RetrouveMoteur("c+1"), nullptr);
    m.ModifierFormule("a+1", "b+1");
    EXPECT_EQ(m.RetrouveMoteur("b+1"), a);
    EXPECT_EQ(m.RetrouveMoteur("a+1"), nullptr);
    EXPECT_EQ(static_cast<TMoteurEnregistreur*>(a)->Formule, "b+1");

    // A formula that does not compile stays registered; its error reaches the caller.
    EXPECT_EQ(MessageDe([&] { m.Ajoute("ERREUR+1"); }), "Erreur dans la formule");
    EXPECT_NE(m.RetrouveMoteur("erreur+1"), nullptr);
    m.Clear();
    EXPECT_EQ(m.RetrouveMoteur("b+1"), nullptr);
}

// Row intervals: what an addition brings that was not there, and what is left after a removal.
TEST(IntervallesTableur, AjoutsEtRetraits) {
    using P = std::vector<TIntervalles::TPaire>;
    auto texte = [](const TIntervalles& i) {
        std::string r;
        for (auto [a, b] : i.Intervalles())
            r += std::to_string(a) + "-" + std::to_string(b) + " ";
        return r;
    };
    TIntervalles i;
    P nouvelles;
    i.Ajoute(10, 20, &nouvelles);
    i.Ajoute(30, 40, &nouvelles);
    EXPECT_EQ(nouvelles, (P{{10, 20}, {30, 40}}));
    nouvelles.clear();
    // Across both, and touching: one interval, only the gaps are new.
    i.Ajoute(5, 41, &nouvelles);
    EXPECT_EQ(nouvelles, (P{{5, 9}, {21, 29}, {41, 41}}));
    EXPECT_EQ(texte(i), "5-41 ");
    i.Ajoute(42, 42);
    EXPECT_EQ(texte(i), "5-42 ");
    i.Retire(10, 12);
    i.Retire(40, 100);
    i.Retire(0, 5);
    EXPECT_EQ(texte(i), "6-9 13-39 ");
    EXPECT_EQ(i.Premier(0, 100), 6);
    EXPECT_EQ(i.Premier(10, 12), -1);
    EXPECT_EQ(i.Premier(11, 20), 13);
    EXPECT_EQ(i.Premier(15, 15), 15);
    EXPECT_TRUE(i.Contient(39));
    EXPECT_FALSE(i.Contient(40));
    nouvelles.clear();
    i.Ajoute(7, 8, &nouvelles);
    EXPECT_TRUE(nouvelles.empty());
    i.Retire(0, TManagerOrdreCalcul::kLigneMax);
    EXPECT_TRUE(i.Vide());
}

// Columns of real curves in a document without processing root; values by the recording engine.
class OrdreCalculTest : public DocumentTest {
public:
    void SetUp() override {
        DocumentTest::SetUp();
        j = std::make_shared<TJournalMoteur>();
        ordre = std::make_unique<TManagerOrdreCalcul>(FabriqueEnregistreur(j));
        for (const char* nom : {"A", "B", "C"}) {
            auto c = Cree(nom, 0);
            TGUID g;
            OleCheck(c->Get_IDF(&g));
            col[nom] = "Y" + GuidTexte(g);
            curves[nom] = c;
        }
    }
    void TearDown() override {
        ordre.reset();
        curves.clear();
        DocumentTest::TearDown();
    }
    // Places formula f (its reference list given) on a cell.
    void Place(const std::string& colonne, int32_t ligne, const std::string& f, const std::string& liens) {
        j->Liens[f] = liens;
        ordre->ManagerDesMoteurDeCalCul().Ajoute(f);
        ordre->AjouteLiaison(colonne, ligne, liens, f);
    }
    TCelluleOrdreCalcul* Cellule(const std::string& colonne, int32_t ligne) {
        TCourbeOrdreCalcul* c = ordre->CourbeExistante(colonne);
        return c ? c->CelluleExistante(ligne) : nullptr;
    }
    std::string Ref(const char* nom, char lettre, int n) {
        return col[nom] + lettre + std::to_string(n) + "\r";
    }

    std::shared_ptr<TJournalMoteur> j;
    std::unique_ptr<TManagerOrdreCalcul> ordre;
    std::map<std::string, std::string> col;
    std::map<std::string, ComPtr<ICourbe2D>> curves;
};

TEST_F(OrdreCalculTest, UneChaineDeLignesCalculeeUneFoisDansLOrdre) {
    Place(col["A"], 3, "f3", Ref("A", 'R', -1));
    Place(col["A"], 2, "f2", Ref("A", 'R', -1));
    // Row 1 holds a plain value that row 2 reads: it counts as computed once its causes (none) are.
    Cellule(col["A"], 1)->InitVerifieSiCalculOK();
    EXPECT_FALSE(Cellule(col["A"], 3)->fVerifieSiCalculOK);
    TContexteCalcul contexte(ordre->ManagerDesMoteurDeCalCul(), courbes.Get());
    Cellule(col["A"], 1)->Calcul(contexte);
    EXPECT_EQ(j->Appels, (std::vector<std::string>{"f2@2", "f3@3"}));
    // The destination grew to the computed row.
    EXPECT_EQ(Valeurs(Y(curves["A"])).size(), 4u);

    // The whole pass computes each cell once, in dependency order, whatever the naming order.
    j->Appels.clear();
    Place(col["B"], 0, "g", Ref("C", 'R', 0));
    Place(col["C"], 0, "h", Ref("A", 'A', 3));
    ordre->CalculTout(courbes.Get());
    EXPECT_EQ(j->Appels, (std::vector<std::string>{"f2@2", "f3@3", "h@0", "g@0"}));
}

// A column is found by its text whatever its case, the one asked last as any other; after Clear
// none is found until placed again.
TEST_F(OrdreCalculTest, ColonneRetrouveeSansCasseEtOublieeParClear) {
    Place(col["A"], 0, "f", "");
    Place(col["B"], 0, "g", "");
    auto minuscules = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    TCourbeOrdreCalcul* a = ordre->CourbeExistante(col["A"]);
    TCourbeOrdreCalcul* b = ordre->CourbeExistante(col["B"]);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    const std::pair<std::string, TCourbeOrdreCalcul*> cas[] = {
        {col["A"], a}, {col["A"], a}, {minuscules(col["A"]), a}, {col["B"], b}, {minuscules(col["B"]), b},
        {col["C"], nullptr}, {col["A"], a}, {col["A"] + " ", nullptr}, {col["B"], b},
    };
    for (const auto& [texte, attendue] : cas)
        EXPECT_EQ(ordre->CourbeExistante(texte), attendue) << texte;
    ordre->Clear();
    EXPECT_EQ(ordre->CourbeExistante(col["B"]), nullptr);
    EXPECT_EQ(ordre->CourbeExistante(col["A"]), nullptr);
    Place(col["B"], 1, "g", "");
    TCourbeOrdreCalcul* b2 = ordre->CourbeExistante(col["B"]);
    ASSERT_NE(b2, nullptr);
    EXPECT_NE(b2->CelluleExistante(1), nullptr);
    EXPECT_EQ(ordre->NbCourbes(), 1);
    EXPECT_EQ(ordre->CourbeExistante(col["A"]), nullptr);
}

// Two columns reading each other row after row: no cycle, each cell computed once after what it
// reads, past the sweeps by runs.
TEST_F(OrdreCalculTest, ColonnesEntrelaceesCalculeesApresLeursCauses) {
    constexpr int n = 300;
    j->Liens["a"] = Ref("B", 'R', -1);
    j->Liens["b"] = Ref("A", 'R', 0);
    ordre->ManagerDesMoteurDeCalCul().Ajoute("a");
    ordre->ManagerDesMoteurDeCalCul().Ajoute("b");
    ordre->AjouteLiaisonPlage(col["B"], 0, n - 1, j->Liens["b"], "b");
    ordre->AjouteLiaisonPlage(col["A"], 0, n - 1, j->Liens["a"], "a");
    EXPECT_EQ(ordre->CourbeExistante(col["A"])->Plages().size(), 1u);
    ordre->CalculTout(courbes.Get());
    ASSERT_EQ(j->Appels.size(), 2u * n);
    std::map<std::string, size_t> rang;
    for (size_t k = 0; k < j->Appels.size(); ++k)
        EXPECT_TRUE(rang.emplace(j->Appels[k], k).second) << j->Appels[k];
    for (int i = 0; i < n; ++i) {
        const std::string s = std::to_string(i);
        EXPECT_LT(rang["a@" + s], rang["b@" + s]) << i;
        if (i > 0) {
            EXPECT_LT(rang["b@" + std::to_string(i - 1)], rang["a@" + s]) << i;
        }
    }
    // Closing the loop on one row is refused; the ranges stay as they were.
    EXPECT_EQ(MessageDe([&] { Place(col["A"], 200, "boucle", Ref("B", 'R', 0)); }), "Référence circulaire");
    EXPECT_EQ(Cellule(col["A"], 199)->Formule(), "a");
    EXPECT_TRUE(Cellule(col["A"], 200)->Causes().empty());
    EXPECT_EQ(Cellule(col["A"], 201)->Causes().Liste(), std::vector<TCelluleOrdreCalcul*>{Cellule(col["B"], 200)});
}

TEST_F(OrdreCalculTest, ReferenceAvantLaPremiereLigneIgnoreeEtAutoReferenceRefusee) {
    Place(col["A"], 2, "cinq", Ref("A", 'R', -5));
    EXPECT_TRUE(Cellule(col["A"], 2)->Causes().empty());
    EXPECT_EQ(Cellule(col["A"], 2)->Formule(), "cinq");

    EXPECT_EQ(MessageDe([&] { Place(col["B"], 4, "moi", Ref("B", 'R', 0)); }), "Référence circulaire");
    EXPECT_TRUE(Cellule(col["B"], 4)->Causes().empty());
    EXPECT_TRUE(Cellule(col["B"], 4)->Formule().empty());
    // No mark is left behind by the search.
    EXPECT_FALSE(Cellule(col["B"], 4)->FlagDeReferanceCirculaire);
    EXPECT_FALSE(Cellule(col["B"], 4)->FReferenceCirculaireCalculer);
}

TEST_F(OrdreCalculTest, CycleRefuseQuelQueSoitLOrdreDesFormules) {
    for (bool bDabord : {true, false}) {
        SCOPED_TRACE(bDabord);
        ordre->Clear();
        auto aLitB = [&] { Place(col["A"], 0, "a", Ref("B", 'R', 0)); };
        auto bLitC = [&] { Place(col["B"], 0, "b", Ref("C", 'A', 0)); };
        if (bDabord) {
            bLitC();
            aLitB();
        } else {
            aLitB();
            bLitC();
        }
        // C had a formula reading B: it loses every cause with the refused one.
        Place(col["C"], 0, "ancienne", Ref("A", 'A', 7));
        EXPECT_EQ(MessageDe([&] { Place(col["C"], 0, "c", Ref("A", 'R', 0)); }), "Référence circulaire");
        TCelluleOrdreCalcul* c = Cellule(col["C"], 0);
        EXPECT_TRUE(c->Causes().empty());
        EXPECT_EQ(c->Formule(), "ancienne");
        // The graph stays consistent: the cell of A row 7 no longer lists C among its consequences.
        EXPECT_TRUE(Cellule(col["A"], 7)->Consequences().empty());
        EXPECT_EQ(Cellule(col["A"], 0)->Consequences().size(), 0u);
    }
}

TEST_F(OrdreCalculTest, CausesRemplaceesDansLesDeuxSensDuGraphe) {
    using L = std::vector<TCelluleOrdreCalcul*>;
    Place(col["C"], 0, "trois", Ref("A", 'R', 0) + Ref("B", 'R', 0) + Ref("A", 'A', 4));
    TCelluleOrdreCalcul* c = Cellule(col["C"], 0);
    TCelluleOrdreCalcul* a4 = Cellule(col["A"], 4);
    EXPECT_EQ(c->Causes().Liste(), (L{Cellule(col["A"], 0), Cellule(col["B"], 0), a4}));
    for (TCelluleOrdreCalcul* x : c->Causes())
        EXPECT_EQ(x->Consequences().Liste(), L{c});
    // Kept causes stay in place, dropped ones forget the cell, new ones are appended.
    Place(col["C"], 0, "deux", Ref("A", 'A', 4) + Ref("B", 'R', 1));
    EXPECT_EQ(c->Causes().Liste(), (L{a4, Cellule(col["B"], 1)}));
    EXPECT_TRUE(Cellule(col["A"], 0)->Consequences().empty());
    EXPECT_TRUE(Cellule(col["B"], 0)->Consequences().empty());
    Place(col["B"], 2, "b", Ref("A", 'A', 4));
    EXPECT_EQ(a4->Consequences().Liste(), (L{c, Cellule(col["B"], 2)}));
    ordre->EffaceCellule(col["C"], 0);
    EXPECT_EQ(a4->Consequences().Liste(), L{Cellule(col["B"], 2)});
    EXPECT_TRUE(c->Causes().empty());
}

TEST_F(OrdreCalculTest, InsertionEtSuppressionDeLignesDeplacentLesFormules) {
    Place(col["A"], 3, "p", Ref("A", 'R', -1));
    Place(col["A"], 5, "p", Ref("A", 'R', -1));
    Place(col["B"], 0, "abs", Ref("A", 'A', 5)); // read by row, not by formula
    ordre->Insere(col["A"], 3, 2);
    for (int r : {3, 4})
        EXPECT_TRUE(Cellule(col["A"], r)->Formule().empty()) << r;
    EXPECT_EQ(Cellule(col["A"], 5)->Formule(), "p");
    EXPECT_EQ(Cellule(col["A"], 7)->Formule(), "p");
    EXPECT_EQ(Cellule(col["A"], 5)->Causes().Liste(),
              std::vector<TCelluleOrdreCalcul*>{Cellule(col["A"], 4)});
    EXPECT_EQ(Cellule(col["A"], 7)->Causes().Liste(),
              std::vector<TCelluleOrdreCalcul*>{Cellule(col["A"], 6)});
    EXPECT_EQ(Cellule(col["B"], 0)->Causes().Liste(),
              std::vector<TCelluleOrdreCalcul*>{Cellule(col["A"], 5)});

    // Rows 8 and 9 are the last two: deleting 10 from row 8 deletes 2.
    ordre->Clear();
    Place(col["A"], 8, "h", "");
    Place(col["A"], 9, "h", "");
    Place(col["A"], 1, "k", "");
    ordre->Supprime(col["A"], 8, 10);
    EXPECT_TRUE(Cellule(col["A"], 8)->Formule().empty());
    EXPECT_TRUE(Cellule(col["A"], 9)->Formule().empty());
    EXPECT_EQ(Cellule(col["A"], 1)->Formule(), "k");
    // Deleting row 1 moves the formulas below it up.
    Place(col["A"], 4, "q", Ref("A", 'R', -1));
    ordre->Supprime(col["A"], 1, 2);
    EXPECT_EQ(Cellule(col["A"], 2)->Formule(), "q");
    EXPECT_EQ(Cellule(col["A"], 2)->Causes().Liste(),
              std::vector<TCelluleOrdreCalcul*>{Cellule(col["A"], 1)});
    EXPECT_TRUE(Cellule(col["A"], 4)->Formule().empty());
    EXPECT_TRUE(Cellule(col["A"], 1)->Formule().empty());
}

TEST_F(OrdreCalculTest, ReferencesMalFormeesEtCourbeDisparue) {
    for (const std::string& liens : {col["A"] + "R1.5\r", col["A"] + "R\r", std::string("sansaccolade\r")}) {
        SCOPED_TRACE(liens);
        EXPECT_NE(MessageDe([&] {
                      ordre->AjouteLiaison(col["B"], 0, liens, "f");
                  }).find("n'est pas une valeur entière"),
                  std::string::npos);
    }
    // A column whose curve is gone is not computed, and neither is what reads it.
    Place(col["A"], 0, "fa", "");
    Place(col["B"], 0, "fb", Ref("A", 'R', 0));
    OleCheck(courbes->SupprimerCourbe(curves["A"].Get()));
    ordre->CalculTout(courbes.Get());
    EXPECT_TRUE(j->Appels.empty());
    EXPECT_FALSE(Cellule(col["B"], 0)->fVerifieSiCalculOK);
}

// Recomputing some rows computes what they reach; cells left out of date by a vanished curve stay
// as they are.
TEST_F(OrdreCalculTest, RecalculDePlageSansLesCellulesBloquees) {
    j->Liens["fb"] = Ref("A", 'R', 0);
    for (int r = 0; r < 1000; ++r)
        Place(col["B"], r, "fb", j->Liens["fb"]);
    Place(col["C"], 0, "fc", Ref("B", 'A', 999));
    const ComPtr<ICourbe2D> a = curves["A"];
    OleCheck(courbes->SupprimerCourbe(a.Get()));
    ordre->CalculTout(courbes.Get());
    EXPECT_TRUE(j->Appels.empty());
    Place(col["C"], 1, "seule", "");
    ordre->CalculPlage(col["C"], 1, 1, courbes.Get());
    EXPECT_EQ(j->Appels, std::vector<std::string>{"seule@1"});
    EXPECT_FALSE(Cellule(col["B"], 5)->fVerifieSiCalculOK);
    EXPECT_FALSE(Cellule(col["C"], 0)->fVerifieSiCalculOK);
}

TEST_F(OrdreCalculTest, LongueChaineSansDebordementDePile) {
    constexpr int n = 50000;
    OleCheck(Y(curves["A"])->Set_NbData(n));
    j->Ecrit = false;
    j->Liens["s"] = Ref("A", 'R', -1);
    ordre->ManagerDesMoteurDeCalCul().Ajoute("s");
    for (int r = n - 1; r >= 0; --r)
        ordre->AjouteLiaison(col["A"], r, j->Liens["s"], "s");
    ordre->CalculTout(courbes.Get());
    ASSERT_EQ(j->Appels.size(), static_cast<size_t>(n));
    EXPECT_EQ(j->Appels.back(), "s@" + std::to_string(n - 1));
    // The same chain cell by cell from its first cell: marked out of date, then computed in one call.
    j->Appels.clear();
    Cellule(col["A"], 0)->InitVerifieSiCalculOK();
    EXPECT_FALSE(Cellule(col["A"], n - 1)->fVerifieSiCalculOK);
    TContexteCalcul contexte(ordre->ManagerDesMoteurDeCalCul(), courbes.Get());
    Cellule(col["A"], 0)->Calcul(contexte);
    ASSERT_EQ(j->Appels.size(), static_cast<size_t>(n));
    EXPECT_EQ(j->Appels[1], "s@1");
    EXPECT_EQ(j->Appels.back(), "s@" + std::to_string(n - 1));
    // Closing the loop at the far end is found across the whole chain.
    EXPECT_EQ(MessageDe([&] { ordre->AjouteLiaison(col["A"], 0, Ref("A", 'A', n - 1), "s"); }),
              "Référence circulaire");
}

// ---- placements and clipboard

class PlacementsTest : public ::testing::Test {
public:
    std::shared_ptr<TJournalMoteur> j = std::make_shared<TJournalMoteur>();
    ComPtr<TTableur> t{new TTableur(nullptr, FabriqueEnregistreur(j))};
    const std::string A = "Y{00000000-0000-0000-0000-00000000000A}";
    const std::string B = "Y{00000000-0000-0000-0000-00000000000B}";
    const std::string C = "Y{00000000-0000-0000-0000-00000000000C}";

    void Place(const std::string& col, int32_t ligne, const std::string& f) {
        OleCheck(t->Set_FormuleCellule(col, ligne, f));
    }
    std::string F(const std::string& col, int32_t ligne) {
        std::string s;
        OleCheck(t->Get_FormuleCellule(col, ligne, &s));
        return s;
    }
    // "start-end" of each range of the item of (column, formula), sorted.
    std::vector<std::string> Plages(const std::string& col, const std::string& f) {
        std::vector<std::string> r;
        auto& l = t->ListePositionFormule;
        for (int i = 0; i < l.Count(); ++i) {
            TPositionFormuleItem* p = l.Position(i);
            if (p->IDFCourbe != col || l.TexteFormule(*p) != f) continue;
            for (int k = 0; k < p->ListeDebutFin.Count(); ++k)
                r.push_back(std::to_string(p->ListeDebutFin.DebutFin(k)->IndexDebut) + "-" +
                            std::to_string(p->ListeDebutFin.DebutFin(k)->IndexFin));
        }
        std::sort(r.begin(), r.end());
        return r;
    }
    // Formulas of rows debut..fin of a column, "." for none.
    std::string Colonne(const std::string& col, int32_t debut, int32_t fin) {
        std::string r;
        for (int32_t i = debut; i <= fin; ++i)
            r += F(col, i).empty() ? "." : F(col, i);
        return r;
    }
};

TEST_F(PlacementsTest, PlagesFusionneesEtDecoupees) {
    for (int r : {2, 0, 1})
        Place(A, r, "f");
    EXPECT_EQ(Plages(A, "f"), (std::vector<std::string>{"0-2"}));
    EXPECT_EQ(t->ListePositionFormule.Count(), 1);
    Place(A, 1, "");
    EXPECT_EQ(Plages(A, "f"), (std::vector<std::string>{"0-0", "2-2"}));
    Place(A, 0, "");
    Place(A, 2, " ");
    EXPECT_EQ(t->ListePositionFormule.Count(), 0);

    // Another formula in the middle of a range splits it; letter case finds the same text.
    for (int r = 0; r < 5; ++r)
        Place(B, r, "f");
    Place(B, 2, "g");
    EXPECT_EQ(Plages(B, "f"), (std::vector<std::string>{"0-1", "3-4"}));
    Place(B, 2, "F");
    EXPECT_EQ(Plages(B, "f"), (std::vector<std::string>{"0-4"}));
    EXPECT_EQ(Plages(B, "g"), std::vector<std::string>{});
    EXPECT_EQ(Colonne(B, 0, 5), "fffff.");
    // The column is compared exactly.
    EXPECT_EQ(F("y" + B.substr(1), 0), "");
}

TEST_F(PlacementsTest, MemeFormuleNeChangeRienEtErreursDePlacement) {
    Place(A, 0, "f");
    const int crees = j->Crees;
    const std::vector<std::string> liste = t->ListePositionFormule.ListeFormule;
    Place(A, 0, "f");
    EXPECT_EQ(j->Crees, crees);
    EXPECT_EQ(t->ListePositionFormule.ListeFormule, liste);

    // A formula that reads its own cell leaves the cell without formula, even one it had before.
    j->Liens["moi"] = A + "R0\r";
    EXPECT_EQ(MessageDe([&] { Place(A, 0, "moi"); }), "Référence circulaire");
    EXPECT_EQ(F(A, 0), "");
    EXPECT_EQ(t->ListePositionFormule.Count(), 0);

    // A formula that does not compile keeps its placement; its error is returned.
    EXPECT_EQ(MessageDe([&] { Place(A, 3, "ERREUR"); }), "Erreur dans la formule");
    EXPECT_EQ(F(A, 3), "ERREUR");
    EXPECT_NE(MessageDe([&] { Place(A, -2, "f"); }), "");
}

TEST_F(PlacementsTest, InsertionEtSuppressionDeLignesDansLesPlages) {
    struct TCas {
        const char* nom;
        std::vector<std::pair<int, int>> plages;
        bool insertion;
        std::vector<std::string> attendu;
    } cas[] = {
        {"insertion dans une plage", {{2, 10}, {12, 14}}, true, {"13-15", "2-4", "6-11"}},
        {"insertion au début d'une plage", {{5, 7}}, true, {"6-8"}},
        {"suppression dans une plage", {{2, 10}}, false, {"2-9"}},
        {"suppression de la seule ligne", {{5, 5}}, false, {}},
        {"suppression entre deux plages", {{2, 4}, {6, 8}}, false, {"2-7"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        OleCheck(t->Vider());
        for (auto [d, f] : c.plages)
            for (int r = d; r <= f; ++r)
                Place(A, r, "f");
        if (c.insertion)
            OleCheck(t->InsererLignes(A + "\r\n", 5, 1));
        else
            OleCheck(t->SupprimerLignes(A + "\r\n", 5, 1));
        EXPECT_EQ(Plages(A, "f"), c.attendu);
        if (c.attendu.empty()) {
            EXPECT_EQ(t->ListePositionFormule.Count(), 0);
        }
        // The calculation order moved alike.
        TCourbeOrdreCalcul* col = t->ListePositionFormule.OrdreCalcul().CourbeExistante(A);
        for (int r = 0; r < 20; ++r) {
            TCelluleOrdreCalcul* cell = col ? col->CelluleExistante(r) : nullptr;
            EXPECT_EQ(cell ? cell->Formule() : "", F(A, r)) << r;
        }
    }
}

// A formula typed row after row down a column: one range in the placements and in the calculation
// order, and the refusals and joins of typing cell by cell where the rows below hold something.
TEST_F(PlacementsTest, FormuleTapeeLigneApresLigne) {
    struct TCas {
        const char* nom;
        std::function<void()> avant;
        std::string attendu;               // rows 0 to 9 of column A
        std::vector<std::string> plages;   // of "f" in column A
        std::vector<int> refusees;         // rows whose typing fails
    };
    const std::vector<TCas> cas = {
        {"seule", [] {}, "ffffffffff", {"0-9"}, {}},
        {"lit sa propre ligne 4", [&] { j->Liens["f"] = A + "A4\r"; }, "ffff.fffff", {"0-3", "5-9"}, {4}},
        {"la ligne 7 lue par B0 que f lit",
         [&] {
             j->Liens["f"] = B + "A0\r";
             j->Liens["g"] = A + "A7\r";
             Place(B, 0, "g");
         },
         "fffffff.ff", {"0-6", "8-9"}, {7}},
        {"déjà en ligne 6", [&] { Place(A, 6, "f"); }, "ffffffffff", {"0-9"}, {}},
        {"une autre formule en ligne 3", [&] { Place(A, 3, "g"); }, "ffffffffff", {"0-9"}, {}},
        {"lit la ligne suivante", [&] { j->Liens["f"] = A + "R1\r"; }, "ffffffffff", {"0-9"}, {}},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.nom);
        OleCheck(t->Vider());
        j->Liens.clear();
        c.avant();
        std::vector<int> refusees;
        for (int r = 0; r < 10; ++r)
            if (!MessageDe([&] { Place(A, r, "f"); }).empty()) refusees.push_back(r);
        EXPECT_EQ(refusees, c.refusees);
        EXPECT_EQ(Colonne(A, 0, 9), c.attendu);
        EXPECT_EQ(Plages(A, "f"), c.plages);
        // The calculation order holds the same ranges.
        std::vector<std::string> ordre;
        for (const auto& [debut, p] : t->ListePositionFormule.OrdreCalcul().CourbeExistante(A)->Plages())
            if (p.formule && *p.formule == "f") ordre.push_back(std::to_string(p.debut) + "-" + std::to_string(p.fin));
        std::sort(ordre.begin(), ordre.end());
        EXPECT_EQ(ordre, c.plages);
    }

    // Typing goes on after the formula list is renamed, and after rows are inserted above.
    OleCheck(t->Vider());
    for (int r = 0; r < 3; ++r)
        Place(A, r, "U*2");
    OleCheck(t->RenommerVariable("U", "V", WB_FALSE));
    Place(A, 3, "V*2");
    OleCheck(t->InsererLignes(A, 0, 2));
    Place(A, 6, "V*2");
    Place(A, 4, "U*2");
    EXPECT_EQ(Colonne(A, 0, 7), "..V*2V*2U*2V*2V*2.");
    EXPECT_EQ(Plages(A, "V*2"), (std::vector<std::string>{"2-3", "5-6"}));
}

// Typing a formula down a column gives the placements, calculation order and refusals of placing
// each cell on its own, whatever the rows that other cells or the formula itself read.
TEST_F(PlacementsTest, FormuleTapeeCommeCelluleParCellule) {
    struct TCas {
        const char* nom;
        std::map<std::string, std::string> liens;
        std::vector<std::pair<int32_t, std::string>> colonneB; // rows of B placed first
        std::string attendu;                                   // rows 0 to 15 of column A
    };
    const std::string f16(16, 'f');
    const std::vector<TCas> cas = {
        {"une autre colonne", {{"f", B + "R0\r"}}, {}, f16},
        {"sa ligne précédente", {{"f", A + "R-1\r"}}, {}, f16},
        {"sa ligne 9 et la précédente", {{"f", A + "A9\r" + A + "R-1\r"}}, {}, "fffffffff.ffffff"},
        {"deux lignes plus bas", {{"f", A + "R2\r"}}, {}, f16},
        {"elle-même", {{"f", A + "R0\r"}}, {}, std::string(16, '.')},
        {"B0 à B3 lisent A8 à A11 sans cycle", {{"f", C + "R0\r"}, {"g", A + "R8\r"}},
         {{0, "g"}, {1, "g"}, {2, "g"}, {3, "g"}}, f16},
        {"B0 à B3 lisent A8 à A11 que f lit en retour", {{"f", B + "R-8\r"}, {"g", A + "R8\r"}},
         {{0, "g"}, {1, "g"}, {2, "g"}, {3, "g"}}, "ffffffff....ffff"},
        {"B12 lit A5, lu par A12", {{"f", B + "A12\r"}, {"g", A + "A5\r"}}, {{12, "g"}}, "fffff.ffffffffff"},
        {"B2 lit sa colonne, A20 plus bas", {{"f", B + "A2\r"}, {"g", B + "R-1\r" + A + "A20\r"}},
         {{2, "g"}}, f16},
    };
    ComPtr<TTableur> seule{new TTableur(nullptr, FabriqueEnregistreur(j))};
    auto etat = [&](TTableur& tab) {
        std::string r;
        for (int32_t ligne = 0; ligne < 16; ++ligne) {
            std::string v;
            OleCheck(tab.Get_FormuleCellule(A, ligne, &v));
            r += v.empty() ? "." : v;
        }
        for (const auto& [debut, p] : tab.ListePositionFormule.OrdreCalcul().CourbeExistante(A)->Plages())
            r += " " + std::to_string(p.debut) + "-" + std::to_string(p.fin) + (p.formule ? *p.formule : "~");
        // The placements' ranges, in their own order.
        auto& l = tab.ListePositionFormule;
        for (int i = 0; i < l.Count(); ++i)
            for (int k = 0; k < l.Position(i)->ListeDebutFin.Count(); ++k)
                r += " " + l.Position(i)->IDFCourbe.substr(37, 1) + std::to_string(l.Position(i)->ListeDebutFin.DebutFin(k)->IndexDebut) +
                     ":" + std::to_string(l.Position(i)->ListeDebutFin.DebutFin(k)->IndexFin);
        return r;
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::vector<int> refusees[2];
        TTableur* tableurs[2] = {t.Get(), seule.Get()};
        for (int k = 0; k < 2; ++k) {
            TTableur& tab = *tableurs[k];
            OleCheck(tab.Vider());
            j->Liens = c.liens;
            for (const auto& [ligne, g] : c.colonneB)
                OleCheck(tab.Set_FormuleCellule(B, ligne, g));
            for (int32_t ligne = 0; ligne < 16; ++ligne) {
                // The second sheet forgets the cell last typed: every cell is placed on its own.
                if (k == 1) tab.ListePositionFormule.OublieItems();
                if (tab.Set_FormuleCellule(A, ligne, "f") != S_OK) refusees[k].push_back(ligne);
            }
        }
        EXPECT_EQ(etat(*t.Get()).substr(0, 16), c.attendu);
        EXPECT_EQ(etat(*t.Get()), etat(*seule.Get()));
        EXPECT_EQ(refusees[0], refusees[1]);
    }
}

// The row under the cell last typed, with a formula text or a column that differs from the last ones
// by a single byte, wherever that byte lies: the cell gets its own text, the range is not lengthened.
TEST_F(PlacementsTest, LigneSuivanteDontLeTexteOuLaColonneDifferentDUnOctet) {
    for (size_t n : {1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 39, 40, 47, 48, 49}) {
        const std::string f(n, 'a');
        for (size_t k = 0; k < n; ++k) {
            SCOPED_TRACE("formule de " + std::to_string(n) + " octets, octet " + std::to_string(k));
            std::string g = f;
            g[k] = 'b';
            OleCheck(t->Vider());
            Place(A, 0, f);
            Place(A, 1, f);
            Place(A, 2, g);
            EXPECT_EQ(F(A, 1), f);
            EXPECT_EQ(F(A, 2), g);
            EXPECT_EQ(Plages(A, f), (std::vector<std::string>{"0-1"}));
        }
    }
    for (size_t k = 0; k < A.size(); ++k) {
        SCOPED_TRACE("colonne, octet " + std::to_string(k));
        std::string X = A;
        // Another curve, or the abscissa of the same one.
        const char autre = X[k] == '0' ? '1' : X[k] == 'A' ? 'B' : X[k] == 'Y' ? 'X' : 0;
        if (!autre) continue;
        X[k] = autre;
        OleCheck(t->Vider());
        Place(A, 0, "f");
        Place(A, 1, "f");
        Place(X, 2, "f");
        EXPECT_EQ(F(A, 2), "");
        EXPECT_EQ(F(X, 2), "f");
        EXPECT_EQ(Plages(A, "f"), (std::vector<std::string>{"0-1"}));
    }
}

TEST_F(PlacementsTest, RapportEtRenommage) {
    std::string r;
    OleCheck(t->Extraction(&r));
    const std::string vide = "------   Formule   ------\r\n\r\n----------------\r\n\r\n";
    EXPECT_EQ(r, vide + "\r\n--------------------------------------\r\n\r\n" + vide);

    Place(A, 0, "U*2");
    Place(A, 1, "U*2");
    Place(A, 5, "U*2");
    std::string attendu = "------   Formule   ------\r\n   U*2\r\n\r\n----------------\r\n\r\n------  " + A +
                          "  ------\r\n        U*2\r\n            De :0\r\n            A  :1\r\n"
                          "            De :5\r\n            A  :5\r\n";
    EXPECT_EQ(t->ListePositionFormule.Extraction(), attendu);

    OleCheck(t->RenommerVariable("U", "V", WB_FALSE));
    EXPECT_EQ(F(A, 5), "V*2");
    EXPECT_NE(t->ListePositionFormule.OrdreCalcul().ManagerDesMoteurDeCalCul().RetrouveMoteur("V*2"),
              nullptr);
    EXPECT_EQ(t->ListePositionFormule.OrdreCalcul().CourbeExistante(A)->CelluleExistante(1)->Formule(),
              "V*2");

    // Emptying keeps the formula list until the next load.
    OleCheck(t->Vider());
    EXPECT_EQ(t->ListeFormuleText(), "V*2\r\n");
    EXPECT_EQ(F(A, 0), "");
    EXPECT_EQ(t->Reserve(1, 2, 3, 4), S_OK);
}

TEST_F(PlacementsTest, CollerRepeteLeBlocCopie) {
    Place(A, 2, "a2");
    Place(A, 3, "a3");
    Place(B, 2, "b2");
    const std::string trois = A + "\r\n" + B + "\r\n" + C;
    struct TCas {
        const char* nom;
        std::string source;
        std::string cibles;
        int debut, fin;
        bool force;
        std::vector<std::string> attendu; // rows 9..16 of A, B, C
    } cas[] = {
        {"hauteur multiple", A, trois, 10, 15, false, {".a2a3a2a3a2a3.", ".a2a3a2a3a2a3.", ".a2a3a2a3a2a3."}},
        {"hauteur non multiple", A, trois, 10, 14, false, {".a2a3.....", ".a2a3.....", ".a2a3....."}},
        {"hauteur forcée", A, trois, 10, 14, true, {".a2a3a2a3a2..", ".a2a3a2a3a2..", ".a2a3a2a3a2.."}},
        {"deux colonnes sur trois",
         A + "\r\n" + B,
         trois,
         10,
         11,
         false,
         {".a2a3.....", ".b2......", "........"}},
        {"deux colonnes sur une", A + "\r\n" + B, C, 10, 11, false, {"........", "........", ".a2a3....."}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        OleCheck(t->Effacer(trois, 9, 8));
        OleCheck(t->Copier(c.source, 2, 3));
        OleCheck(t->Coller(c.cibles, c.debut, c.fin, ToWordBool(c.force)));
        EXPECT_EQ(Colonne(A, 9, 16), c.attendu[0]);
        EXPECT_EQ(Colonne(B, 9, 16), c.attendu[1]);
        EXPECT_EQ(Colonne(C, 9, 16), c.attendu[2]);
    }
    // A copied cell without formula clears its target.
    Place(C, 20, "x");
    Place(C, 21, "y");
    OleCheck(t->Copier(B, 2, 3));
    OleCheck(t->Coller(C, 20, 21, WB_FALSE));
    EXPECT_EQ(Colonne(C, 20, 21), "b2.");
    // Pasting after a copy of nothing pastes nothing.
    ComPtr<TTableur> neuf(new TTableur(nullptr, FabriqueEnregistreur(j)));
    OleCheck(neuf->Coller(A, 0, 5, WB_TRUE));
    EXPECT_EQ(neuf->ListePositionFormule.Count(), 0);
}

TEST_F(PlacementsTest, EffacerCouperEtCollageArreteParUnCycle) {
    for (int r = 0; r < 10; ++r)
        Place(A, r, "f");
    OleCheck(t->Effacer(A, 4, 3));
    EXPECT_EQ(Colonne(A, 0, 9), "ffff...fff");
    // Cutting clears the rows it copied, and they can be pasted again.
    OleCheck(t->Couper(A, 0, 1));
    EXPECT_EQ(Colonne(A, 0, 9), "..ff...fff");
    OleCheck(t->Coller(B, 5, 6, WB_FALSE));
    EXPECT_EQ(Colonne(B, 4, 7), ".ff.");

    // A paste that closes a cycle stops at that cell: cells before keep their formulas.
    OleCheck(t->Vider());
    j->Liens["litB"] = B + "R0\r";
    j->Liens["litA"] = A + "R0\r";
    Place(A, 0, "litB");
    Place(A, 1, "litB");
    Place(C, 0, "litA");
    Place(C, 1, "litA");
    Place(B, 0, "z");
    Place(B, 1, "z");
    OleCheck(t->Copier(C, 0, 0));
    // B row 0 would read A row 0, which reads B row 0.
    EXPECT_EQ(MessageDe([&] { OleCheck(t->Coller(B, 0, 1, WB_TRUE)); }), "Référence circulaire");
    EXPECT_EQ(Colonne(B, 0, 1), ".z");
}

} // namespace
