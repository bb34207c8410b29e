// Spreadsheet formulas computed by the real formula engines of the processing library.
#include "document/tableur/tableur.h"
#include "tests/document/aide_document.h"
#include "tests/document/tableur_aide.h"
#include "shared/constantes.h"
#include "shared/feuillecalcul.h"
#include "shared/importexport.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// The same value bit for bit; every NaN alike.
bool Identiques(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A receiver that runs Reaction at each message 4.
class TReceveurReactif : public TExceptionCOM, public ICallBackEdition {
public:
    PIROX_COM_OBJECT(ICallBackEdition)
    HRESULT Avertir(int32_t, int32_t, const std::string&, int32_t type) noexcept override {
        return SafeCall([&] {
            if (type == 4 && Reaction) Reaction();
        });
    }
    HRESULT OnQuestionReponse(int32_t, int32_t, int32_t, const std::string&, int32_t*, WordBool*, std::string*,
                              int32_t*) noexcept override {
        return S_OK;
    }
    HRESULT Test() noexcept override { return S_OK; }
    std::function<void()> Reaction;
};

// Every cell formula and the formula list removed.
void VideLaFeuille(const ComPtr<ITableur>& t) {
    OleCheck(t->Vider());
    static_cast<TTableur*>(t.Get())->SetListeFormuleText("");
}

class TableurReel : public ::testing::Test {
public:
    void SetUp() override {
        d = std::make_unique<DocumentEtTraitement>();
        OleCheck(d->edition->Tableur(t.Put()));
        ASSERT_TRUE(t);
    }
    void TearDown() override {
        t = nullptr;
        d.reset();
    }
    ComPtr<ICourbe2D> Courbe(const std::string& nom, const std::vector<double>& y) {
        ComPtr<ICourbe2D> c;
        OleCheck(d->courbes->CreationCourbe2D(nom, static_cast<int32_t>(y.size()), c.Put()));
        DocumentTest::Remplit(DocumentTest::Y(c), y);
        std::vector<double> x(y.size());
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<double>(i);
        DocumentTest::Remplit(DocumentTest::X(c), x);
        return c;
    }
    static std::string Col(const ComPtr<ICourbe2D>& c) {
        TGUID g;
        OleCheck(c->Get_IDF(&g));
        return "Y" + GuidTexte(g);
    }
    void Remplit(const ComPtr<ICourbe2D>& c, int32_t debut, int32_t fin, const std::string& f) {
        for (int32_t r = fin; r >= debut; --r)
            OleCheck(t->Set_FormuleCellule(Col(c), r, f));
    }
    static std::vector<double> Valeurs(const ComPtr<ICourbe2D>& c) {
        return DocumentTest::Valeurs(DocumentTest::Y(c));
    }
    TTableur& Interne() { return *static_cast<TTableur*>(t.Get()); }

    std::unique_ptr<DocumentEtTraitement> d;
    ComPtr<ITableur> t;
};

TEST_F(TableurReel, ColonnesChaineesCalculeesDansLOrdreApresChaqueChangement) {
    auto a = Courbe("A", {1, 2, 3, 4, 5});
    auto b = Courbe("B", {});
    auto c = Courbe("C", {});
    auto e = Courbe("D", {});
    // Placed from the last column to the first: the order of computing follows the references.
    Remplit(e, 0, 4, "C+1");
    Remplit(c, 0, 4, "B*2");
    Remplit(b, 0, 4, "A*10");
    OleCheck(t->MAJ());
    EXPECT_EQ(Valeurs(b), (std::vector<double>{10, 20, 30, 40, 50}));
    EXPECT_EQ(Valeurs(e), (std::vector<double>{21, 41, 61, 81, 101}));
    // The abscissa of a computed ordinate follows the column read.
    EXPECT_EQ(DocumentTest::Valeurs(DocumentTest::X(e)), (std::vector<double>{0, 1, 2, 3, 4}));

    // One changed value: recomputing its row recomputes everything that depends on it.
    OleCheck(DocumentTest::Y(a)->Set_Valeur(100, 2));
    OleCheck(t->CalculerPlage(Col(a), 2, 2));
    EXPECT_EQ(Valeurs(e), (std::vector<double>{21, 41, 2001, 81, 101}));
    // A changed formula, then a full recalculation.
    OleCheck(t->Set_FormuleCellule(Col(c), 0, "B*3"));
    OleCheck(DocumentTest::Y(a)->Set_Valeur(7, 4));
    OleCheck(t->MAJ());
    EXPECT_EQ(Valeurs(e), (std::vector<double>{31, 41, 2001, 81, 141}));
    OleCheck(t->CalculerPlage(Col(a), -1, 4)); // does nothing
}

TEST_F(TableurReel, GrandesPlagesRecalculeesApresChangementEtInsertion) {
    constexpr int n = 400;
    std::vector<double> va(n);
    for (int i = 0; i < n; ++i)
        va[static_cast<size_t>(i)] = i;
    auto a = Courbe("A", va);
    auto b = Courbe("B", {});
    auto c = Courbe("C", {});
    Remplit(c, 0, n - 1, "B+1");
    Remplit(b, 0, n - 1, "A*10");
    OleCheck(t->MAJ());
    for (int i = 0; i < n; ++i)
        va[static_cast<size_t>(i)] = i + 1000;
    DocumentTest::Remplit(DocumentTest::Y(a), va);
    OleCheck(t->CalculerPlage(Col(a), 0, n - 1));
    auto vc = Valeurs(c);
    ASSERT_EQ(vc.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; i += 37)
        EXPECT_EQ(vc[static_cast<size_t>(i)], (i + 1000) * 10 + 1) << i;

    // Rows inserted in B: the formulas below move down and are recomputed, the new rows have none.
    OleCheck(DocumentTest::Y(b)->InsererPoints(5, 2));
    OleCheck(t->InsererLignes(Col(b), 5, 2));
    std::string f;
    OleCheck(t->Get_FormuleCellule(Col(b), 5, &f));
    EXPECT_EQ(f, "");
    OleCheck(t->Get_FormuleCellule(Col(b), 7, &f));
    EXPECT_EQ(f, "A*10");
    auto vb = Valeurs(b);
    EXPECT_EQ(vb[7], 10070);
    EXPECT_EQ(vb[n - 1], (n - 1 + 1000) * 10);
    // The last formula moved past the end of A: nothing left to read.
    EXPECT_TRUE(std::isnan(vb[n + 1]));
}

TEST_F(TableurReel, ChaineDansUneColonneEtReferenceCirculaireRefusee) {
    auto a = Courbe("A", {1, 2, 3});
    auto b = Courbe("B", {});
    auto s = Courbe("S", {});
    constexpr int n = 2000;
    Remplit(s, 1, n - 1, "S[i-1]+A[i-1]*0+1");
    OleCheck(t->Set_FormuleCellule(Col(s), 0, "5"));
    Remplit(b, 0, 2, "A*10");
    OleCheck(t->MAJ());
    auto v = Valeurs(s);
    ASSERT_EQ(v.size(), static_cast<size_t>(n));
    EXPECT_EQ(v[1], 6);
    EXPECT_EQ(v[2], 7);
    // Rows of A past its end read NaN.
    EXPECT_TRUE(std::isnan(v[n - 1]));

    // A reading B, which reads A: refused, and the cell is left without formula.
    auto [code, texte] = DocumentTest::Echec([&] { return t->Set_FormuleCellule(Col(a), 1, "B+1"); });
    EXPECT_EQ(code, E_UNEXPECTED);
    EXPECT_EQ(texte, "Référence circulaire");
    std::string f;
    OleCheck(t->Get_FormuleCellule(Col(a), 1, &f));
    EXPECT_EQ(f, "");
    OleCheck(t->MAJ());
    EXPECT_EQ(Valeurs(a), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Valeurs(b), (std::vector<double>{10, 20, 30}));
}

// Whole columns computed by blocks of rows give the values of computing every cell on its own, in
// the order of its references: a column reading its own rows above, chains across columns, offsets
// reaching before the first row and past the last, failures.
TEST_F(TableurReel, CalculParBlocsIdentiqueAuCalculCelluleParCellule) {
    constexpr int n = 3000;
    std::vector<double> va(n);
    for (int i = 0; i < n; ++i)
        va[static_cast<size_t>(i)] = 10 * std::sin(i * 0.37) + i * 0.01;
    auto a = Courbe("A", va);
    auto s = Courbe("S", {});
    auto b = Courbe("B", {});
    auto c = Courbe("C", {});
    auto e = Courbe("P", {});
    auto f = Courbe("Q", {});
    auto g = Courbe("R", {});
    struct TPlage {
        ComPtr<ICourbe2D> courbe;
        int debut, fin;
        std::string formule;
    };
    // In an order where each cell comes after every cell it reads. The abscissas copied from the first
    // column read follow the order of computing, not the references: each formula reads first a
    // column computed before it on the same row, or its own.
    const std::vector<TPlage> plages = {
        {s, 0, 0, "1"},
        {s, 1, n - 1, "S[i-1]*0.999+sin(A)"},
        {b, 0, n - 1, "A*2+S"},
        {c, 0, n + 5, "B[i-3]/(A-A[i+2])+exp(-B/100)+ln(A)"},
        {e, 0, n - 1, "cos(P[i-20])+C[i-20]*0.5+P[i-20]*0.25"},
        {f, 0, n - 1, "-Q[i-40]+P[i+1]*2"},
        {g, 100, 100, "5"},
        {g, 0, 99, "R[i+1]+1"},
    };
    for (auto p = plages.rbegin(); p != plages.rend(); ++p)
        Remplit(p->courbe, p->debut, p->fin, p->formule);
    OleCheck(t->MAJ());
    const std::vector<ComPtr<ICourbe2D>> colonnes = {s, b, c, e, f, g};
    std::vector<std::vector<double>> parBlocs;
    for (const auto& col : colonnes) {
        parBlocs.push_back(Valeurs(col));
        parBlocs.push_back(DocumentTest::Valeurs(DocumentTest::X(col)));
        OleCheck(DocumentTest::Y(col)->Set_NbData(0));
        OleCheck(DocumentTest::X(col)->Set_NbData(0));
    }
    EXPECT_EQ(parBlocs[0].size(), static_cast<size_t>(n));
    EXPECT_EQ(parBlocs[10].size(), 101u);

    // Cell by cell, through one engine per formula.
    for (const auto& p : plages) {
        ComPtr<IMoteurCalcul> m;
        OleCheck(d->traitement->CoMoteurCalcul(m.Put()));
        OleCheck(m->Set_ModeTableur(WB_TRUE));
        OleCheck(m->Set_Formule(p.formule));
        const bool descend = p.formule.find("[i+1]+1") != std::string::npos;
        for (int k = 0; k <= p.fin - p.debut; ++k) {
            const int r = descend ? p.fin - k : p.debut + k;
            OleCheck(m->CalculerUnPointXY(r, DocumentTest::Y(p.courbe).Get(), DocumentTest::X(p.courbe).Get()));
        }
    }
    for (size_t k = 0; k < colonnes.size(); ++k) {
        SCOPED_TRACE(k);
        const auto y = Valeurs(colonnes[k]);
        const auto x = DocumentTest::Valeurs(DocumentTest::X(colonnes[k]));
        ASSERT_EQ(y.size(), parBlocs[2 * k].size());
        ASSERT_EQ(x.size(), parBlocs[2 * k + 1].size());
        for (size_t i = 0; i < y.size(); ++i) {
            ASSERT_TRUE(Identiques(y[i], parBlocs[2 * k][i])) << i << ": " << y[i] << " vs " << parBlocs[2 * k][i];
            ASSERT_TRUE(Identiques(x[i], parBlocs[2 * k + 1][i])) << i;
        }
    }
    // The cases above are reached: values before the first row and failures.
    EXPECT_TRUE(std::isnan(parBlocs[4][n + 5]));
    EXPECT_EQ(parBlocs[10][0], 105);
}

// A column filled by typing, by pasting one cell over it, or loaded, is kept as one ranged formula; its
// values, after a full recalculation, after an edited value, an edited formula and that edit undone,
// are those of computing every cell on its own after the cells it reads.
TEST_F(TableurReel, ColonnesRempliesIdentiquesAuCalculCelluleParCellule) {
    constexpr int n = 700;
    std::vector<double> va(n);
    for (int i = 0; i < n; ++i)
        va[static_cast<size_t>(i)] = 3 * std::cos(i * 0.11) + i * 0.002;
    auto a = Courbe("A", va);
    auto s = Courbe("S", {});
    auto b1 = Courbe("B1", {});
    auto b2 = Courbe("B2", {});
    auto b3 = Courbe("B3", {});
    auto m = Courbe("M", {});
    struct TPlage {
        ComPtr<ICourbe2D> courbe;
        int debut, fin;
        std::string formule;
    };
    // In an order where each cell comes after every cell it reads.
    std::vector<TPlage> plages = {
        {s, 0, 0, "1"},
        {s, 1, n - 1, "S[i-1]*0.5+A"},
        {b1, 0, n - 1, "A*2+S"},
        {b2, 0, n - 1, "B1[i-1]*3-S[i+2]"},
        {b3, 0, n - 1, "B2/4+B1+B3[i-2]"},
        {m, 0, n - 1, "B3[i+1]-A[12]"},
    };
    // Typed from the last row up, typed down, pasted from one cell, typed down again.
    Remplit(m, 0, n - 1, "B3[i+1]-A[12]");
    for (int r = 0; r < n; ++r)
        OleCheck(t->Set_FormuleCellule(Col(b3), r, "B2/4+B1+B3[i-2]"));
    OleCheck(t->Set_FormuleCellule(Col(b2), 0, "B1[i-1]*3-S[i+2]"));
    OleCheck(t->Copier(Col(b2), 0, 0));
    OleCheck(t->Coller(Col(b2), 1, n - 1, WB_FALSE));
    OleCheck(t->Coller(Col(b1), 0, n - 1, WB_FALSE));
    Remplit(b1, 0, n - 1, "A*2+S");
    OleCheck(t->Set_FormuleCellule(Col(s), 0, "1"));
    for (int r = 1; r < n; ++r)
        OleCheck(t->Set_FormuleCellule(Col(s), r, "S[i-1]*0.5+A"));
    const std::vector<ComPtr<ICourbe2D>> colonnes = {s, b1, b2, b3, m};
    for (const auto& c : colonnes)
        EXPECT_EQ(Interne().ListePositionFormule.OrdreCalcul().CourbeExistante(Col(c))->Plages().size(),
                  c.Get() == s.Get() ? 2u : 1u);

    // Values of every column, then the same columns emptied and computed cell by cell.
    auto compare = [&](const char* etape) {
        SCOPED_TRACE(etape);
        std::vector<std::vector<double>> calcules;
        for (const auto& c : colonnes) {
            calcules.push_back(Valeurs(c));
            OleCheck(DocumentTest::Y(c)->Set_NbData(0));
            OleCheck(DocumentTest::X(c)->Set_NbData(0));
        }
        for (const auto& p : plages) {
            ComPtr<IMoteurCalcul> e;
            OleCheck(d->traitement->CoMoteurCalcul(e.Put()));
            OleCheck(e->Set_ModeTableur(WB_TRUE));
            OleCheck(e->Set_Formule(p.formule));
            for (int r = p.debut; r <= p.fin; ++r)
                OleCheck(e->CalculerUnPointXY(r, DocumentTest::Y(p.courbe).Get(), DocumentTest::X(p.courbe).Get()));
        }
        for (size_t k = 0; k < colonnes.size(); ++k) {
            const auto y = Valeurs(colonnes[k]);
            ASSERT_EQ(y.size(), calcules[k].size()) << k;
            for (size_t i = 0; i < y.size(); ++i)
                ASSERT_TRUE(Identiques(y[i], calcules[k][i])) << k << " row " << i << ": " << calcules[k][i]
                                                              << " instead of " << y[i];
        }
    };
    OleCheck(t->MAJ());
    compare("recalcul complet");
    std::string avant;
    OleCheck(t->Get_DataXML("BLOC-FORMULETABLEUR", &avant));

    // A changed value recomputes what reads it, through the chains down the columns.
    OleCheck(t->MAJ());
    va[300] = 50;
    va[301] = -7;
    DocumentTest::Remplit(DocumentTest::Y(a), va);
    OleCheck(t->CalculerPlage(Col(a), 300, 301));
    compare("valeur modifiée");

    // A formula changed in the middle of a column, then put back.
    OleCheck(t->MAJ());
    OleCheck(t->Set_FormuleCellule(Col(b1), 400, "A*5"));
    OleCheck(t->CalculerPlage(Col(b1), 400, 400));
    plages[2] = {b1, 0, 399, "A*2+S"};
    plages.insert(plages.begin() + 3, {{b1, 400, 400, "A*5"}, {b1, 401, n - 1, "A*2+S"}});
    compare("formule modifiée");
    OleCheck(t->MAJ());
    OleCheck(t->Set_FormuleCellule(Col(b1), 400, "A*2+S"));
    OleCheck(t->CalculerPlage(Col(b1), 400, 400));
    plages.erase(plages.begin() + 3, plages.begin() + 5);
    plages[2] = {b1, 0, n - 1, "A*2+S"};
    compare("modification défaite");
    // The placements are those before the edit; the formula list keeps the text it learnt.
    std::string apres;
    OleCheck(t->Get_DataXML("BLOC-FORMULETABLEUR", &apres));
    const auto placements = [](const std::string& x) { return x.substr(x.find("<LISTEPOSITIONFORMULE")); };
    EXPECT_EQ(placements(apres), placements(avant));
    EXPECT_NE(apres.find("A*5\r\n</LISTEFORMULETEXT>"), std::string::npos);

    // Read back: the same block, the same values.
    OleCheck(t->Vider());
    OleCheck(t->Set_DataXML("BLOC-FORMULETABLEUR", avant));
    OleCheck(t->Get_DataXML("BLOC-FORMULETABLEUR", &apres));
    EXPECT_EQ(apres, avant);
    OleCheck(t->MAJ());
    compare("relu");
}

// Columns typed down row after row, then recomputed once, give the values and the rows noted of
// typing each cell and computing it at once, whatever rows the formulas read around them.
TEST_F(TableurReel, ColonnesTapeesPuisRecalculeesIdentiquesAuRemplissageCelluleParCellule) {
    constexpr int n = 400;
    std::vector<double> va(n);
    for (int i = 0; i < n; ++i)
        va[static_cast<size_t>(i)] = 2 * std::sin(i * 0.23) + i * 0.01;
    auto a = Courbe("A", va);
    auto s = Courbe("S", {});
    auto b = Courbe("B", {});
    auto c = Courbe("C", {});
    auto e = Courbe("D", {});
    struct TPlage {
        ComPtr<ICourbe2D> courbe;
        int debut, fin;
        std::string formule;
    };
    // Its own rows above, rows below and above another column, past the last row, an absolute row.
    const std::vector<TPlage> plages = {
        {s, 0, 0, "1"},
        {s, 1, n - 1, "S[i-1]*0.5+A"},
        {b, 0, n - 1, "A[i+2]-S[i-1]"},
        {c, 0, n + 3, "B*2+C[i-3]"},
        {e, 0, n - 1, "C[i+1]+A[5]"},
    };
    const std::vector<ComPtr<ICourbe2D>> colonnes = {a, s, b, c, e};
    struct TEtat {
        std::vector<std::vector<double>> valeurs;
        std::vector<int32_t> lignes;
    };
    auto etat = [&] {
        TEtat r;
        for (const auto& col : colonnes) {
            r.valeurs.push_back(Valeurs(col));
            const TCourbeOrdreCalcul* o = Interne().ListePositionFormule.OrdreCalcul().CourbeExistante(Col(col));
            r.lignes.push_back(o ? o->MaxCellule() : -2);
        }
        return r;
    };
    TEtat etats[2];
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "tapées puis recalculées" : "cellule par cellule");
        OleCheck(t->Vider());
        for (size_t m = 1; m < colonnes.size(); ++m) {
            OleCheck(DocumentTest::Y(colonnes[m])->Set_NbData(0));
            OleCheck(DocumentTest::X(colonnes[m])->Set_NbData(0));
        }
        for (const auto& p : plages)
            for (int r = p.debut; r <= p.fin; ++r) {
                OleCheck(t->Set_FormuleCellule(Col(p.courbe), r, p.formule));
                if (k == 1) OleCheck(t->CalculerPlage(Col(p.courbe) + "\r", r, r));
            }
        if (k == 0) {
            // The last column typed is still being lengthened: the recomputation covers all its rows.
            OleCheck(t->MAJ());
            EXPECT_EQ(Interne().ListePositionFormule.OrdreCalcul().CourbeExistante(Col(c))->Plages().size(), 1u);
        }
        etats[k] = etat();
    }
    EXPECT_EQ(etats[0].lignes, etats[1].lignes);
    EXPECT_EQ(etats[0].lignes, (std::vector<int32_t>{n + 1, n - 1, n + 3, n + 3, n - 1}));
    for (size_t m = 0; m < colonnes.size(); ++m) {
        SCOPED_TRACE(m);
        const auto& x = etats[0].valeurs[m];
        const auto& y = etats[1].valeurs[m];
        ASSERT_EQ(x.size(), y.size());
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_TRUE(Identiques(x[i], y[i])) << i << ": " << x[i] << " instead of " << y[i];
    }
    // Reading past the last row of A gives no value; C reads its own rows three above.
    EXPECT_TRUE(std::isnan(etats[0].valeurs[2][n - 1]));
    EXPECT_EQ(etats[0].valeurs[3].size(), static_cast<size_t>(n + 4));
}

// Pasting one formula over a column stops at the first cell that would close a cycle, as pasting
// cell by cell does; clearing a block removes every formula of it.
TEST_F(TableurReel, CollerSurUneColonneArreteAuCycle) {
    auto a = Courbe("A", {});
    auto b = Courbe("B", {});
    auto colonne = [&](const ComPtr<ICourbe2D>& c, int debut, int fin) {
        std::string r;
        for (int i = debut; i <= fin; ++i) {
            std::string f;
            OleCheck(t->Get_FormuleCellule(Col(c), i, &f));
            r += f.empty() ? "." : f == "B+1" ? "f" : "?";
        }
        return r;
    };
    OleCheck(t->Set_FormuleCellule(Col(b), 5, "A*2"));
    OleCheck(t->Set_FormuleCellule(Col(a), 20, "B+1"));
    OleCheck(t->Copier(Col(a), 20, 20));
    auto [code, texte] = DocumentTest::Echec([&] { return t->Coller(Col(a), 0, 9, WB_FALSE); });
    EXPECT_EQ(texte, "Référence circulaire");
    EXPECT_EQ(colonne(a, 0, 9), "fffff.....");
    // Without the cell that read back, the paste goes through at once.
    OleCheck(t->Set_FormuleCellule(Col(b), 5, ""));
    OleCheck(t->Coller(Col(a), 0, 9, WB_FALSE));
    EXPECT_EQ(colonne(a, 0, 9), "ffffffffff");
    EXPECT_EQ(Interne().ListePositionFormule.Count(), 1);
    OleCheck(t->Effacer(Col(a), 3, 4));
    EXPECT_EQ(colonne(a, 0, 9), "fff....fff");
    OleCheck(t->Effacer(Col(a), 0, 30));
    EXPECT_EQ(Interne().ListePositionFormule.Count(), 0);
    EXPECT_TRUE(Interne().ListePositionFormule.OrdreCalcul().CourbeExistante(Col(a))->Plages().empty());
}

TEST_F(TableurReel, CollerGardeLeDecalageDesReferences) {
    auto a = Courbe("A", {1, 2, 3, 4, 5, 6});
    auto b = Courbe("B", {0, 0});
    auto c = Courbe("C", {});
    OleCheck(t->Set_FormuleCellule(Col(b), 1, "A[i-1]*100"));
    OleCheck(t->Copier(Col(b), 1, 1));
    OleCheck(t->Coller(Col(c), 3, 4, WB_FALSE));
    OleCheck(t->CalculerPlage(Col(c), 3, 4));
    auto v = Valeurs(c);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[3], 300);
    EXPECT_EQ(v[4], 400);
    std::string f;
    OleCheck(t->Get_FormuleCellule(Col(c), 4, &f));
    EXPECT_EQ(f, "A[i-1]*100");
}

TEST_F(TableurReel, BlocEnregistreRelu) {
    auto a = Courbe("A", {1, 2, 3, 4});
    auto b = Courbe("B", {});
    Remplit(b, 0, 1, "si(A<3;1;2)");
    Remplit(b, 3, 3, "A*2");
    OleCheck(t->Set_FormuleCellule(Col(b), 2, "A*3"));
    std::string xml;
    OleCheck(t->Get_DataXML("BLOC-FORMULETABLEUR", &xml));
    EXPECT_EQ(xml.find("<BLOC-FORMULETABLEUR"), 0u);
    EXPECT_LT(xml.find("<LISTEFORMULETEXT"), xml.find("<LISTEPOSITIONFORMULE"));
    EXPECT_NE(xml.find("<PositionFormuleItem"), std::string::npos);
    EXPECT_NE(xml.find("<DebutFinItem"), std::string::npos);
    EXPECT_NE(xml.find("si(A&lt;3;1;2)"), std::string::npos);
    std::string avant, apres;
    OleCheck(t->Extraction(&avant));

    OleCheck(t->Vider());
    OleCheck(t->Set_DataXML("BLOC-FORMULETABLEUR", xml));
    OleCheck(t->Extraction(&apres));
    EXPECT_EQ(apres, avant);
    // Loading computes nothing; the recalculation afterwards does.
    EXPECT_TRUE(Valeurs(b).empty());
    OleCheck(t->MAJ());
    EXPECT_EQ(Valeurs(b)[2], 9);
    EXPECT_EQ(Valeurs(b)[3], 8);

    // A file written and read back.
    const std::string fichier = ::testing::TempDir() + "tableur_bloc.xml";
    OleCheck(t->Write(fichier, "BLOC-FORMULETABLEUR", WB_TRUE));
    OleCheck(t->Set_FormuleCellule(Col(b), 7, "A"));
    OleCheck(t->Read(fichier, "BLOC-FORMULETABLEUR"));
    OleCheck(t->Extraction(&apres));
    EXPECT_EQ(apres, avant);
    std::remove(fichier.c_str());
}

TEST_F(TableurReel, BlocsEndommagesOuCirculairesRefuses) {
    auto a = Courbe("A", {1, 2});
    auto b = Courbe("B", {});
    auto bloc = [&](const std::string& formules,
                    const std::vector<std::tuple<std::string, int, int, int>>& items) {
        std::string x =
            "<BLOC-FORMULETABLEUR TYPE=\"TTableur\">\r\n<LISTEFORMULETEXT>" + formules +
            "</LISTEFORMULETEXT>\r\n<LISTEPOSITIONFORMULE TYPE=\"TCollectionPositionFormule\">\r\n";
        for (auto [col, index, debut, fin] : items)
            x += "<PositionFormuleItem TYPE=\"TPositionFormuleItem\">\r\n<IDFCOURBE>" + col +
                 "</IDFCOURBE>\r\n<INDEXFORMULE>" + std::to_string(index) +
                 "</INDEXFORMULE>\r\n<LISTEDEBUTFIN TYPE=\"TCollectionDebutFin\">\r\n<DebutFinItem "
                 "TYPE=\"TDebutFinItem\">\r\n<INDEXDEBUT>" +
                 std::to_string(debut) + "</INDEXDEBUT>\r\n<INDEXFIN>" + std::to_string(fin) +
                 "</INDEXFIN>\r\n</DebutFinItem>\r\n</LISTEDEBUTFIN>\r\n</PositionFormuleItem>\r\n";
        return x + "</LISTEPOSITIONFORMULE>\r\n</BLOC-FORMULETABLEUR>\r\n";
    };
    // The reader itself is sound: a good block loads.
    OleCheck(t->Set_DataXML("BLOC-FORMULETABLEUR", bloc("A*2\r\n", {{Col(b), 0, 0, 1}})));
    std::string f;
    OleCheck(t->Get_FormuleCellule(Col(b), 1, &f));
    EXPECT_EQ(f, "A*2");

    struct TCas {
        const char* nom;
        std::string xml;
        std::string message;
    } cas[] = {
        {"cycle", bloc("B\r\nA\r\n", {{Col(a), 0, 0, 0}, {Col(b), 1, 0, 0}}), "Référence circulaire"},
        {"formule hors de la liste", bloc("A*2\r\n", {{Col(b), 3, 0, 1}}),
         "Les formules du tableur sont endommagées : elles ne peuvent pas être lues"},
        {"plage immense", bloc("A*2\r\n", {{Col(b), 0, 0, 2000000000}}),
         "Les formules du tableur sont endommagées : elles ne peuvent pas être lues"},
        {"ligne négative", bloc("A*2\r\n", {{Col(b), 0, -4, 1}}),
         "Les formules du tableur sont endommagées : elles ne peuvent pas être lues"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        auto [code, texte] =
            DocumentTest::Echec([&] { return t->Set_DataXML("BLOC-FORMULETABLEUR", c.xml); });
        EXPECT_EQ(code, E_UNEXPECTED);
        EXPECT_EQ(texte, c.message);
    }
}

// A formula given to rows of a column in one call leaves the sheet as typing it into each row from
// the last up does: formulas, saved block, report, rows named, changed rows, error, and the values
// computed, bit for bit.
TEST_F(TableurReel, FormuleSurUnePlageCommeCelluleParCellule) {
    constexpr int n = 300;
    std::vector<double> va(n);
    for (int i = 0; i < n; ++i)
        va[static_cast<size_t>(i)] = 1.5 * std::sin(i * 0.17) + i * 0.003;
    auto a = Courbe("A", va);
    const std::vector<ComPtr<ICourbe2D>> cibles = {Courbe("B", {}), Courbe("C", {}), Courbe("D", {})};
    const auto& b = cibles[0];
    const auto& c = cibles[1];
    const auto& e = cibles[2];
    struct TRemplissage {
        ComPtr<ICourbe2D> courbe;
        int debut, fin;
        std::string formule;
    };
    struct TCas {
        const char* nom;
        std::vector<TRemplissage> avant;
        TRemplissage plage;
        bool erreur;
    };
    const TCas cas[] = {
        {"sa propre ligne précédente", {{b, 0, 0, "1"}}, {b, 1, n - 1, "B[i-1]*0.5+A"}, false},
        {"colonnes enchaînées", {{b, 0, n - 1, "A*2"}, {c, 0, n - 1, "B[i-1]+A[i+1]"}},
         {e, 0, n - 1, "C*2-B[i+2]+D[i-3]"}, false},
        {"ligne fixe d'une autre colonne", {{b, 0, n - 1, "A*3"}}, {c, 0, n - 1, "B[7]+A+C[i-1]"}, false},
        {"ligne fixe de la colonne", {}, {b, 0, n - 1, "B[3]+A"}, true},
        {"après la dernière ligne", {}, {b, 0, n + 5, "A[i+2]*2"}, false},
        {"colonne déjà remplie", {{b, 0, n - 1, "B[i-1]+A"}}, {b, 0, n - 1, "B[i+1]-A"}, false},
        {"en partie de la même formule", {{b, 100, 150, "A+1"}, {b, 200, 210, "A*2"}, {b, 0, 5, "A+1"}},
         {b, 0, n - 1, "A+1"}, false},
        {"jointe au-dessus et au-dessous", {{b, 40, 49, "A-1"}, {b, 121, 130, "A-1"}}, {b, 50, 120, "A-1"}, false},
        {"lue au-dessus par une autre colonne", {{c, 0, n - 1, "B[i+4]"}}, {b, 0, n - 1, "B[i-1]+A"}, false},
        {"cycle entre colonnes", {{c, 10, 10, "B*2"}}, {b, 0, 20, "C"}, true},
        {"formule fausse", {{b, 0, 3, "A"}}, {b, 0, 50, "A+*"}, true},
        {"texte vide", {{b, 0, 20, "A"}}, {b, 5, 10, ""}, false},
        {"texte vide sur des lignes éparses", {{b, 3, 7, "A"}, {b, 30, 40, "A*2"}, {b, 100, 100, "A+1"}, {c, 50, 60, "A"}},
         {b, 0, 200, ""}, false},
        {"la même formule par morceaux", {{b, 0, 50, "A+1"}, {b, 51, 60, "A*2"}, {b, 61, 200, "A+1"}, {b, 230, 240, "A+1"}},
         {b, 0, n - 1, "A+1"}, false},
    };
    struct TEtat {
        std::vector<std::string> formules;
        std::string bloc, rapport, erreur, erreurRecalcul;
        std::vector<int32_t> lignes;
        int32_t premier = -1, dernier = -1;
        std::vector<std::vector<double>> valeurs;
    };
    ComPtr<ITableurPlage> plage = t.As<ITableurPlage>();
    ASSERT_TRUE(plage);
    for (const TCas& k : cas) {
        SCOPED_TRACE(k.nom);
        TEtat etats[2];
        for (int voie = 0; voie < 2; ++voie) {
            OleCheck(t->Vider());
            Interne().SetListeFormuleText("");
            for (const auto& col : cibles) {
                OleCheck(DocumentTest::Y(col)->Set_NbData(0));
                OleCheck(DocumentTest::X(col)->Set_NbData(0));
            }
            for (const TRemplissage& r : k.avant)
                Remplit(r.courbe, r.debut, r.fin, r.formule);
            const TRemplissage& p = k.plage;
            const std::string col = Col(p.courbe);
            TEtat& et = etats[voie];
            if (voie == 0) {
                for (int r = p.fin; r >= p.debut; --r) {
                    std::string f;
                    OleCheck(t->Get_FormuleCellule(col, r, &f));
                    if (f == p.formule) continue;
                    auto [code, texte] =
                        DocumentTest::Echec([&] { return t->Set_FormuleCellule(col, r, p.formule); });
                    if (code != S_OK) {
                        et.erreur = texte;
                        break;
                    }
                    et.premier = r;
                    if (et.dernier < 0) et.dernier = r;
                }
            } else {
                et.erreur = DocumentTest::Echec([&] {
                                return plage->Set_FormulePlage(col, p.debut, p.fin, p.formule, WB_FALSE, &et.premier,
                                                               &et.dernier);
                            }).second;
            }
            for (int r = 0; r < n + 10; ++r)
                for (const auto& x : cibles) {
                    std::string f;
                    OleCheck(t->Get_FormuleCellule(Col(x), r, &f));
                    et.formules.push_back(f);
                }
            OleCheck(t->Get_DataXML("BLOC-FORMULETABLEUR", &et.bloc));
            OleCheck(t->Extraction(&et.rapport));
            for (const auto& x : cibles) {
                const TCourbeOrdreCalcul* o = Interne().ListePositionFormule.OrdreCalcul().CourbeExistante(Col(x));
                et.lignes.push_back(o ? o->MaxCellule() : -2);
            }
            // The changed rows computed, as the program does, then everything.
            if (et.premier >= 0) OleCheck(t->CalculerPlage(col + "\r", et.premier, et.dernier));
            for (const auto& x : cibles)
                et.valeurs.push_back(Valeurs(x));
            et.erreurRecalcul = DocumentTest::Echec([&] { return t->MAJ(); }).second;
            for (const auto& x : cibles)
                et.valeurs.push_back(Valeurs(x));
        }
        const TEtat& x = etats[0];
        const TEtat& y = etats[1];
        EXPECT_EQ(y.erreur, x.erreur);
        EXPECT_EQ(!x.erreur.empty(), k.erreur) << x.erreur;
        EXPECT_EQ(y.premier, x.premier);
        EXPECT_EQ(y.dernier, x.dernier);
        EXPECT_EQ(y.lignes, x.lignes);
        EXPECT_EQ(y.rapport, x.rapport);
        EXPECT_EQ(y.bloc, x.bloc);
        EXPECT_EQ(y.erreurRecalcul, x.erreurRecalcul);
        ASSERT_EQ(y.formules, x.formules);
        ASSERT_EQ(y.valeurs.size(), x.valeurs.size());
        for (size_t m = 0; m < x.valeurs.size(); ++m) {
            ASSERT_EQ(y.valeurs[m].size(), x.valeurs[m].size()) << m;
            for (size_t i = 0; i < x.valeurs[m].size(); ++i)
                ASSERT_TRUE(Identiques(y.valeurs[m][i], x.valeurs[m][i]))
                    << m << " row " << i << ": " << y.valeurs[m][i] << " instead of " << x.valeurs[m][i];
        }
    }
    // The range given at once: a column reading its own previous row is one ranged formula.
    const TCourbeOrdreCalcul* o = Interne().ListePositionFormule.OrdreCalcul().CourbeExistante(Col(b));
    ASSERT_NE(o, nullptr);
    OleCheck(t->Vider());
    int32_t premier = 0, dernier = 0;
    OleCheck(plage->Set_FormulePlage(Col(b), 0, n - 1, "B[i-1]+A", WB_FALSE, &premier, &dernier));
    EXPECT_EQ(premier, 0);
    EXPECT_EQ(dernier, n - 1);
    o = Interne().ListePositionFormule.OrdreCalcul().CourbeExistante(Col(b));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Plages().size(), 1u);
}

// Columns entered one after the other over their whole height, each computed over the rows it changed
// as the spreadsheet window does, give the values of computing every cell on its own after the cells it
// reads: chains across columns, a column reading its own previous row, a column read before it is
// entered, two columns reading each other row after row, and an entry refused midway by a cycle.
TEST_F(TableurReel, ColonnesEntreesPuisCalculeesCommeCelluleParCellule) {
    constexpr int n = 300;
    std::vector<double> va(n), ve(n), abscisses(n);
    for (int i = 0; i < n; ++i) {
        va[static_cast<size_t>(i)] = 2 * std::sin(i * 0.29) + i * 0.01;
        ve[static_cast<size_t>(i)] = std::cos(i * 0.13) - 4;
        abscisses[static_cast<size_t>(i)] = i;
    }
    auto a = Courbe("A", va);
    auto s = Courbe("S", {});
    auto b = Courbe("B", {});
    auto c = Courbe("C", {});
    auto p = Courbe("P", {});
    auto q = Courbe("Q", {});
    auto f = Courbe("F", {});
    auto e = Courbe("E", ve);
    struct TEntree {
        ComPtr<ICourbe2D> courbe;
        int debut, fin;
        std::string formule;
    };
    // In the order they are entered. The abscissas come from the first column read, computed first.
    const std::vector<TEntree> entrees = {
        {s, 0, 0, "1"},
        {s, 1, n - 1, "S[i-1]*0.5+A"},
        {c, 0, n - 1, "2*S-B[i-1]*3"},
        {b, 0, n - 1, "A*2+S[i+1]"},
        {p, 0, n - 1, "A+Q[i-1]"},
        {q, 0, n - 1, "P*2-1"},
        {f, 0, n - 1, "A+E[50]"},
        // Row 50 would read itself through F: refused there, the rows below it kept.
        {e, 0, n - 1, "F*2"},
    };
    ComPtr<ITableurPlage> plage = t.As<ITableurPlage>();
    for (const TEntree& x : entrees) {
        int32_t premier = -1, dernier = -1;
        const auto [code, texte] = DocumentTest::Echec([&] {
            return plage->Set_FormulePlage(Col(x.courbe), x.debut, x.fin, x.formule, WB_FALSE, &premier, &dernier);
        });
        const bool refusee = x.courbe.Get() == e.Get();
        EXPECT_EQ(code != S_OK, refusee) << x.formule << ": " << texte;
        EXPECT_EQ(premier, refusee ? 51 : x.debut) << x.formule;
        EXPECT_EQ(dernier, x.fin) << x.formule;
        if (premier >= 0) OleCheck(t->CalculerPlage(Col(x.courbe) + "\r", premier, dernier));
    }
    const std::vector<ComPtr<ICourbe2D>> colonnes = {s, b, c, p, q, f, e};
    std::vector<std::vector<double>> remplies;
    for (const auto& col : colonnes) {
        remplies.push_back(Valeurs(col));
        remplies.push_back(DocumentTest::Valeurs(DocumentTest::X(col)));
        if (col.Get() == e.Get()) {
            DocumentTest::Remplit(DocumentTest::Y(col), ve);
            DocumentTest::Remplit(DocumentTest::X(col), abscisses);
        } else {
            OleCheck(DocumentTest::Y(col)->Set_NbData(0));
            OleCheck(DocumentTest::X(col)->Set_NbData(0));
        }
    }
    EXPECT_EQ(remplies[0].size(), static_cast<size_t>(n));

    // Cell by cell: S whole first (B reads its next row), then row after row.
    auto moteur = [&](const std::string& formule) {
        ComPtr<IMoteurCalcul> m;
        OleCheck(d->traitement->CoMoteurCalcul(m.Put()));
        OleCheck(m->Set_ModeTableur(WB_TRUE));
        OleCheck(m->Set_Formule(formule));
        return m;
    };
    auto calcule = [&](const ComPtr<IMoteurCalcul>& m, const ComPtr<ICourbe2D>& col, int r) {
        OleCheck(m->CalculerUnPointXY(r, DocumentTest::Y(col).Get(), DocumentTest::X(col).Get()));
    };
    calcule(moteur(entrees[0].formule), s, 0);
    const ComPtr<IMoteurCalcul> ms = moteur(entrees[1].formule);
    for (int r = 1; r < n; ++r)
        calcule(ms, s, r);
    std::vector<ComPtr<IMoteurCalcul>> moteurs;
    for (size_t k = 2; k < entrees.size(); ++k)
        moteurs.push_back(moteur(entrees[k].formule));
    const std::vector<size_t> parLigne = {3, 2, 4, 5, 6, 7};
    for (int r = 0; r < n; ++r)
        for (size_t k : parLigne)
            if (entrees[k].courbe.Get() != e.Get() || r >= 51) calcule(moteurs[k - 2], entrees[k].courbe, r);

    for (size_t k = 0; k < colonnes.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<double> parCellule[2] = {Valeurs(colonnes[k]),
                                                   DocumentTest::Valeurs(DocumentTest::X(colonnes[k]))};
        for (size_t v = 0; v < 2; ++v) {
            const std::vector<double>& r = remplies[2 * k + v];
            ASSERT_EQ(r.size(), parCellule[v].size()) << v;
            for (size_t i = 0; i < r.size(); ++i)
                ASSERT_TRUE(Identiques(r[i], parCellule[v][i]))
                    << v << " row " << i << ": " << r[i] << " instead of " << parCellule[v][i];
        }
    }
    // The rows above the refused one kept their values.
    EXPECT_EQ(Valeurs(e)[50], ve[50]);
}

// The receiver of the messages sent row after row may change the sheet: what it does lands where it
// would between two rows typed one after the other.
TEST(TableurAnnonces, ReceveurQuiChangeLaFeuillePendantLaPlage) {
    ComPtr<TReceveurReactif> retour = TExceptionCOM::Create<TReceveurReactif>();
    DocumentEtTraitement d(retour.Get());
    ComPtr<ITableur> t;
    OleCheck(d.edition->Tableur(t.Put()));
    constexpr int n = 40;
    std::vector<double> va(n);
    for (int i = 0; i < n; ++i)
        va[static_cast<size_t>(i)] = i * 0.5 - 3;
    ComPtr<ICourbe2D> a, b;
    OleCheck(d.courbes->CreationCourbe2D("A", n, a.Put()));
    DocumentTest::Remplit(DocumentTest::Y(a), va);
    OleCheck(d.courbes->CreationCourbe2D("B", 0, b.Put()));
    TGUID g;
    OleCheck(b->Get_IDF(&g));
    const std::string col = "Y" + GuidTexte(g);
    const std::string formule = "A*2+B[i-1]";
    struct TEtat {
        std::vector<int> premieres;
        std::vector<std::string> formules;
        std::string bloc;
        std::vector<double> valeurs;
    } etats[2];
    for (int voie = 0; voie < 2; ++voie) {
        VideLaFeuille(t);
        OleCheck(DocumentTest::Y(b)->Set_NbData(0));
        TEtat& e = etats[voie];
        retour->Reaction = [&] {
            int premiere = -1;
            for (int r = 0; r < n && premiere < 0; ++r) {
                std::string f;
                OleCheck(t->Get_FormuleCellule(col, r, &f));
                if (f == formule) premiere = r;
            }
            e.premieres.push_back(premiere);
            // Another formula under the rows placed, then the last row cleared.
            if (e.premieres.size() == 3) OleCheck(t->Set_FormuleCellule(col, 5, "A*7"));
            if (e.premieres.size() == 10) OleCheck(t->Set_FormuleCellule(col, n - 1, ""));
        };
        if (voie == 0) {
            for (int r = n - 1; r >= 0; --r) {
                std::string f;
                OleCheck(t->Get_FormuleCellule(col, r, &f));
                if (f == formule) continue;
                OleCheck(t->Set_FormuleCellule(col, r, formule));
                if (r > 0) retour->Reaction();
            }
        } else {
            int32_t premier = -1, dernier = -1;
            OleCheck(t.As<ITableurPlage>()->Set_FormulePlage(col, 0, n - 1, formule, WB_TRUE, &premier, &dernier));
            EXPECT_EQ(premier, 0);
            EXPECT_EQ(dernier, n - 1);
        }
        retour->Reaction = {};
        for (int r = 0; r < n; ++r) {
            std::string f;
            OleCheck(t->Get_FormuleCellule(col, r, &f));
            e.formules.push_back(f);
        }
        OleCheck(t->Get_DataXML("BLOC-FORMULETABLEUR", &e.bloc));
        OleCheck(t->MAJ());
        e.valeurs = DocumentTest::Valeurs(DocumentTest::Y(b));
    }
    EXPECT_EQ(etats[0].premieres.size(), static_cast<size_t>(n - 1));
    EXPECT_EQ(etats[1].premieres, etats[0].premieres);
    EXPECT_EQ(etats[1].formules, etats[0].formules);
    EXPECT_EQ(etats[0].formules[n - 1], "");
    EXPECT_EQ(etats[0].formules[5], formule);
    EXPECT_EQ(etats[1].bloc, etats[0].bloc);
    ASSERT_EQ(etats[1].valeurs.size(), etats[0].valeurs.size());
    for (size_t i = 0; i < etats[0].valeurs.size(); ++i)
        EXPECT_TRUE(Identiques(etats[1].valeurs[i], etats[0].valeurs[i])) << i;
}

// Over a column holding the same text in pieces, other texts, or nothing, the receiver is told of the
// same rows, and finds the same formulas in the column at each message, as when each row is typed from
// the last; an empty text clears the rows holding something.
TEST(TableurAnnonces, CeQueLeReceveurVoitAChaqueMessage) {
    ComPtr<TReceveurReactif> retour = TExceptionCOM::Create<TReceveurReactif>();
    DocumentEtTraitement d(retour.Get());
    ComPtr<ITableur> t;
    OleCheck(d.edition->Tableur(t.Put()));
    constexpr int n = 60;
    ComPtr<ICourbe2D> a, b;
    OleCheck(d.courbes->CreationCourbe2D("A", n, a.Put()));
    OleCheck(d.courbes->CreationCourbe2D("B", 0, b.Put()));
    TGUID g;
    OleCheck(b->Get_IDF(&g));
    const std::string col = "Y" + GuidTexte(g);
    struct TMorceau {
        int debut, fin;
        const char* formule;
    };
    const struct {
        const char* nom;
        std::vector<TMorceau> avant;
        int debut, fin;
        std::string formule;
    } cas[] = {
        {"même texte par morceaux", {{0, 9, "A+1"}, {10, 14, "A*2"}, {15, 40, "A+1"}, {50, 52, "A+1"}}, 0, n - 1, "A+1"},
        {"sa propre ligne précédente", {{20, 30, "B[i-1]+A"}, {40, 45, "A"}}, 5, n - 1, "B[i-1]+A"},
        {"déjà entièrement", {{0, n - 1, "A-1"}}, 0, n - 1, "A-1"},
        {"texte vide", {{3, 7, "A"}, {20, 25, "A*3"}, {40, 40, "A+1"}}, 0, n - 1, ""},
        {"texte vide sur une colonne vide", {}, 0, n - 1, ""},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.nom);
        std::vector<std::string> vus[2];
        std::string blocs[2];
        int32_t premiers[2] = {-1, -1}, derniers[2] = {-1, -1};
        for (int voie = 0; voie < 2; ++voie) {
            retour->Reaction = {};
            VideLaFeuille(t);
            for (const TMorceau& m : k.avant)
                for (int r = m.fin; r >= m.debut; --r)
                    OleCheck(t->Set_FormuleCellule(col, r, m.formule));
            // Every row's formula, as the receiver finds them.
            retour->Reaction = [&] {
                std::string etat;
                for (int r = 0; r < n; ++r) {
                    std::string f;
                    OleCheck(t->Get_FormuleCellule(col, r, &f));
                    etat += f + ";";
                }
                vus[voie].push_back(etat);
            };
            if (voie == 0) {
                for (int r = k.fin; r >= k.debut; --r) {
                    std::string f;
                    OleCheck(t->Get_FormuleCellule(col, r, &f));
                    if (f == k.formule) continue;
                    OleCheck(t->Set_FormuleCellule(col, r, k.formule));
                    premiers[0] = r;
                    if (derniers[0] < 0) derniers[0] = r;
                    if (r > k.debut) retour->Reaction();
                }
            } else {
                OleCheck(t.As<ITableurPlage>()->Set_FormulePlage(col, k.debut, k.fin, k.formule, WB_TRUE, &premiers[1],
                                                                 &derniers[1]));
            }
            retour->Reaction = {};
            OleCheck(t->Get_DataXML("BLOC-FORMULETABLEUR", &blocs[voie]));
        }
        EXPECT_EQ(premiers[1], premiers[0]);
        EXPECT_EQ(derniers[1], derniers[0]);
        EXPECT_EQ(blocs[1], blocs[0]);
        ASSERT_EQ(vus[1].size(), vus[0].size());
        for (size_t m = 0; m < vus[0].size(); ++m)
            ASSERT_EQ(vus[1][m], vus[0][m]) << "message " << m;
    }
}

// Row after row, every changed row but the first is announced to the receiver, whatever the length
// of the run; a receiver failing at one of them stops the run there with its error, the rows placed
// before it staying; without a receiver or without announcing, the rows are placed silently.
TEST(TableurAnnonces, UnMessageParLigneChangeeJusquAUnEchec) {
    class TRetour : public TExceptionCOM, public ICallBackEdition {
    public:
        PIROX_COM_OBJECT(ICallBackEdition)
        HRESULT Avertir(int32_t p1, int32_t p2, const std::string& p3, int32_t type) noexcept override {
            ++Recus;
            if (p1 != 0 || p2 != 0 || !p3.empty() || type != 4) ++Autres;
            return Recus == Echec ? E_UNEXPECTED : S_OK;
        }
        HRESULT OnQuestionReponse(int32_t, int32_t, int32_t, const std::string&, int32_t*, WordBool*, std::string*,
                                  int32_t*) noexcept override {
            return S_OK;
        }
        HRESULT Test() noexcept override { return S_OK; }
        int Recus = 0, Autres = 0, Echec = -1;
    };
    const struct {
        bool Receveur, Annonce;
        int32_t Lignes, Deja, Echec;
        int Recus;
        int32_t Premier;
    } cas[] = {
        {true, true, 5000, 0, -1, 4999, 0},
        // The rows already holding the formula (the last 1000) are neither placed nor announced.
        {true, true, 5000, 1000, -1, 3999, 0},
        {true, true, 1, 0, -1, 0, 0},
        {true, true, 5000, 0, 7, 7, 4993},
        {true, false, 5000, 0, -1, 0, 0},
        {false, true, 5000, 0, -1, 0, 0},
    };
    for (const auto& c : cas) {
        ComPtr<TRetour> retour = TExceptionCOM::Create<TRetour>();
        DocumentEtTraitement d(c.Receveur ? retour.Get() : nullptr);
        ComPtr<ITableur> t;
        OleCheck(d.edition->Tableur(t.Put()));
        ComPtr<ICourbe2D> a, b;
        OleCheck(d.courbes->CreationCourbe2D("A", c.Lignes, a.Put()));
        OleCheck(d.courbes->CreationCourbe2D("B", c.Lignes, b.Put()));
        TGUID g;
        OleCheck(b->Get_IDF(&g));
        const std::string col = "Y" + GuidTexte(g);
        int32_t premier = -1, dernier = -1;
        auto plage = t.As<ITableurPlage>();
        if (c.Deja > 0)
            OleCheck(plage->Set_FormulePlage(col, c.Lignes - c.Deja, c.Lignes - 1, "A+1", WB_FALSE, &premier, &dernier));
        // Only the placement's messages are counted, not those of the curves made above.
        retour->Recus = retour->Autres = 0;
        retour->Echec = c.Echec;
        const HRESULT r = plage->Set_FormulePlage(col, 0, c.Lignes - 1, "A+1", c.Annonce ? WB_TRUE : WB_FALSE,
                                                  &premier, &dernier);
        const std::string quoi = std::to_string(c.Lignes) + " " + std::to_string(c.Deja) + " " +
                                 std::to_string(c.Echec) + (c.Receveur ? " R" : "") + (c.Annonce ? " A" : "");
        EXPECT_EQ(Failed(r), c.Echec > 0) << quoi;
        EXPECT_EQ(retour->Recus, c.Recus) << quoi;
        EXPECT_EQ(retour->Autres, 0) << quoi;
        EXPECT_EQ(premier, c.Premier) << quoi;
        EXPECT_EQ(dernier, c.Lignes - 1 - c.Deja) << quoi;
        for (int32_t ligne : {0, c.Premier - 1, c.Premier, c.Lignes - 1}) {
            if (ligne < 0) continue;
            std::string f;
            OleCheck(t->Get_FormuleCellule(col, ligne, &f));
            EXPECT_EQ(f, ligne >= c.Premier ? "A+1" : "") << quoi << " ligne " << ligne;
        }
    }
}

TEST_F(TableurReel, CourbeSupprimeeQuitteLOrdreDeCalculMaisGardeSesFormules) {
    auto a = Courbe("A", {1, 2, 3});
    auto b = Courbe("B", {});
    Remplit(b, 0, 2, "A*2");
    const std::string colB = Col(b);
    OleCheck(d->courbes->SupprimerCourbe(b.Get()));
    OleCheck(t->MAJ());
    std::string f;
    OleCheck(t->Get_FormuleCellule(colB, 1, &f));
    EXPECT_EQ(f, "A*2");
    TCourbeOrdreCalcul* col = Interne().ListePositionFormule.OrdreCalcul().CourbeExistante(colB);
    ASSERT_NE(col, nullptr);
    for (const auto& [ligne, cellule] : col->Cellules())
        EXPECT_EQ(cellule->Formule(), "") << ligne;
}

// A curve that formulas read, deleted: the columns reading it, directly or through another, are
// named beforehand; afterwards each formula that named it gives its error and NaN instead of its old
// values, what reads those gives NaN, the rest is computed, and recomputing fails no more. A curve
// made again under that name takes the error away.
TEST_F(TableurReel, CourbeLueSupprimeeDonneLErreurDesFormulesQuiLaLisent) {
    auto a = Courbe("A", {1, 2, 3});
    auto b = Courbe("B", {});
    auto c = Courbe("C", {});
    auto e = Courbe("E", {});
    auto f = Courbe("F", {});
    Remplit(b, 0, 2, "A*2");
    Remplit(c, 0, 2, "B+1");
    Remplit(e, 0, 2, "B*C");
    Remplit(f, 0, 2, "A+100");
    OleCheck(t->MAJ());
    ASSERT_EQ(Valeurs(e), (std::vector<double>{6, 20, 42}));
    auto l = t.As<ITableurLecteurs>();
    ASSERT_TRUE(l);
    auto lectrices = [&](const std::string& colonnes) {
        std::string r;
        OleCheck(l->ColonnesLectrices(colonnes, &r));
        return r;
    };
    EXPECT_EQ(lectrices(Col(b) + "\r\n"), Col(c) + "\r\n" + Col(e) + "\r\n");
    EXPECT_EQ(lectrices(Col(a) + "\r\n"), Col(b) + "\r\n" + Col(f) + "\r\n" + Col(c) + "\r\n" + Col(e) + "\r\n");
    EXPECT_EQ(lectrices(Col(e) + "\r\n"), "");
    EXPECT_EQ(lectrices(Col(c) + "\r\n" + Col(b) + "\r\n"), Col(e) + "\r\n");

    const std::string colC = Col(c), colE = Col(e);
    OleCheck(d->courbes->SupprimerCourbe(b.Get()));
    OleCheck(t->MAJ());
    for (const std::string& col : {colC, colE})
        for (int32_t r = 0; r < 3; ++r) {
            std::string erreur;
            OleCheck(l->Get_ErreurCellule(col, r, &erreur));
            EXPECT_NE(erreur.find("variable inconnue « B »"), std::string::npos) << erreur;
        }
    for (const auto& x : {c, e})
        for (double v : Valeurs(x)) {
            EXPECT_TRUE(std::isnan(v)) << v;
            // The documents' own missing value, so that a saved column reads the same everywhere.
            EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(NaNPirox));
        }
    std::string erreur;
    OleCheck(l->Get_ErreurCellule(Col(f), 0, &erreur));
    EXPECT_EQ(erreur, "");
    // A value typed in the curve read: its readers computed, nothing failing.
    OleCheck(DocumentTest::Y(a)->Set_Valeur(7, 0));
    OleCheck(t->CalculerPlage(Col(a) + "\r", 0, 0));
    EXPECT_EQ(Valeurs(f), (std::vector<double>{107, 102, 103}));
    // A curve of that name again: the formulas compile, their error is gone.
    auto b2 = Courbe("B", {10, 20, 30});
    OleCheck(t->MAJ());
    OleCheck(l->Get_ErreurCellule(colC, 1, &erreur));
    EXPECT_EQ(erreur, "");
}

// A name that formulas read, gone and there again: a curve recorded, computed by the calculation
// sheet or imported under that name, or a constant typed again. The columns reading it, directly and
// down a chain, are computed from the new one at the next recalculation, with no formula typed again,
// and a changed value of it is followed from then on; with or without a recalculation in between.
TEST_F(TableurReel, NomLuRefaitCalculeSesLecteursSansRetaperLesFormules) {
    const std::vector<double> nouvelles = {10, 20, 30, 40, 50};
    const std::string fichier = FichierTemporaire("nom_lu_refait.txt");
    {
        std::ofstream f(fichier, std::ios::binary);
        f << "t;EA1\r\n";
        for (size_t i = 0; i < nouvelles.size(); ++i) f << i << ';' << nouvelles[i] << "\r\n";
    }
    ComPtr<IConstantes> constantes;
    OleCheck(d->edition->Constantes(constantes.Put()));
    auto supprimeCourbe = [&](const std::string& nom) {
        ComPtr<ICourbe2D> c;
        OleCheck(d->courbes->RechercherCourbe(nom, c.Put()));
        ASSERT_TRUE(c) << nom;
        OleCheck(d->courbes->SupprimerCourbe(c.Get()));
    };
    struct TCas {
        const char* nom;
        // The name read is the constant k (EA1 stays), otherwise the curve EA1.
        bool constante;
        std::function<void()> refait;
    };
    const TCas cas[] = {
        {"courbe enregistrée", false, [&] { Courbe("EA1", nouvelles); }},
        {"courbe calculée", false,
         [&] {
             Courbe("T", {1, 2, 3, 4, 5});
             ComPtr<IFeuilleCalcul> f;
             OleCheck(d->edition->FeuilleCalcul(f.Put()));
             OleCheck(f->Set_Ligne(0, "EA1 = T*10"));
             OleCheck(f->Calculer());
         }},
        {"courbe importée", false,
         [&] {
             ComPtr<IImport> import;
             OleCheck(d->traitement->CoImport(import.Put()));
             std::string faites;
             OleCheck(import->Import(fichier, &faites, "t\r\nEA1\r\n", "0\r\n1\r\n", WB_FALSE, WB_FALSE));
         }},
        {"constante tapée", true, [&] { OleCheck(constantes->AjouteConstante("k", 2)); }},
    };
    auto l = t.As<ITableurLecteurs>();
    ASSERT_TRUE(l);
    for (const TCas& c : cas)
        for (const bool recalculApresSuppression : {true, false}) {
            SCOPED_TRACE(std::string(c.nom) + (recalculApresSuppression ? ", recalculé entre deux" : ""));
            VideLaFeuille(t);
            for (const char* nom : {"EA1", "T", "Var1", "Var2", "Var3"}) {
                ComPtr<ICourbe2D> x;
                OleCheck(d->courbes->RechercherCourbe(nom, x.Put()));
                if (x) OleCheck(d->courbes->SupprimerCourbe(x.Get()));
            }
            OleCheck(constantes->Vider());
            // Before: EA1 and k give other values than after.
            Courbe("EA1", c.constante ? nouvelles : std::vector<double>{1, 2, 3, 4, 5});
            OleCheck(constantes->AjouteConstante("k", c.constante ? 5 : 2));
            auto v1 = Courbe("Var1", {}), v2 = Courbe("Var2", {}), v3 = Courbe("Var3", {});
            Remplit(v1, 0, 4, "EA1*k");
            Remplit(v2, 0, 4, "Var1+1");
            Remplit(v3, 1, 4, "EA1[i-1]+Var2*k/2");
            OleCheck(t->MAJ());
            ASSERT_FALSE(std::isnan(Valeurs(v3)[4]));

            if (c.constante) {
                int32_t index = -1;
                OleCheck(constantes->IndexConstante("k", &index));
                OleCheck(constantes->Supprime(index));
            } else {
                supprimeCourbe("EA1");
            }
            if (recalculApresSuppression) {
                OleCheck(t->MAJ());
                for (const auto& v : {v1, v2, v3})
                    for (int32_t r = 1; r < 5; ++r)
                        EXPECT_TRUE(std::isnan(Valeurs(v)[static_cast<size_t>(r)])) << r;
            }
            c.refait();
            OleCheck(t->MAJ());
            EXPECT_EQ(Valeurs(v1), (std::vector<double>{20, 40, 60, 80, 100}));
            EXPECT_EQ(Valeurs(v2), (std::vector<double>{21, 41, 61, 81, 101}));
            const std::vector<double> y3 = Valeurs(v3);
            ASSERT_EQ(y3.size(), 5u);
            EXPECT_EQ(std::vector<double>(y3.begin() + 1, y3.end()), (std::vector<double>{51, 81, 111, 141}));
            for (const auto& v : {v1, v2, v3}) {
                std::string erreur;
                OleCheck(l->Get_ErreurCellule(Col(v), 2, &erreur));
                EXPECT_EQ(erreur, "");
            }
            // The new EA1 is the one read: a value changed in it reaches the chain.
            ComPtr<ICourbe2D> ea1;
            OleCheck(d->courbes->RechercherCourbe("EA1", ea1.Put()));
            ASSERT_TRUE(ea1);
            OleCheck(DocumentTest::Y(ea1)->Set_Valeur(100, 2));
            OleCheck(t->CalculerPlage(Col(ea1), 2, 2));
            EXPECT_EQ(Valeurs(v2), (std::vector<double>{21, 41, 201, 81, 101}));
            EXPECT_EQ(Valeurs(v3)[3], 100 + 81);
            EXPECT_EQ(Valeurs(v3)[2], 20 + 201);
        }
    std::remove(fichier.c_str());
}

// A curve made again under a name read by a formula, as a column that reads that formula's column:
// the formula would close a cycle. It keeps its text, gives "Référence circulaire" and NaN instead of
// values, recalculations end, and once the cycle is broken it is computed again.
TEST_F(TableurReel, NomRefaitQuiFermeraitUnCycleDitLaReferenceCirculaire) {
    auto ea1 = Courbe("EA1", {1, 2, 3});
    auto v1 = Courbe("Var1", {});
    auto v2 = Courbe("Var2", {});
    Remplit(v1, 0, 2, "EA1*2");
    Remplit(v2, 0, 2, "Var1+1");
    OleCheck(t->MAJ());
    ASSERT_EQ(Valeurs(v2), (std::vector<double>{3, 5, 7}));
    OleCheck(d->courbes->SupprimerCourbe(ea1.Get()));
    OleCheck(t->MAJ());
    auto nouvelle = Courbe("EA1", {});
    // Var1 reads nothing while EA1 is unknown: the formula is taken.
    Remplit(nouvelle, 0, 2, "Var2*10");
    auto l = t.As<ITableurLecteurs>();
    ASSERT_TRUE(l);
    for (int passe = 0; passe < 2; ++passe) {
        SCOPED_TRACE(passe);
        OleCheck(t->MAJ());
        for (int32_t r = 0; r < 3; ++r) {
            std::string formule, erreur;
            OleCheck(t->Get_FormuleCellule(Col(v1), r, &formule));
            EXPECT_EQ(formule, "EA1*2");
            OleCheck(l->Get_ErreurCellule(Col(v1), r, &erreur));
            EXPECT_EQ(erreur, "Référence circulaire");
        }
        for (const auto& v : {v1, v2, nouvelle})
            for (double y : Valeurs(v)) EXPECT_TRUE(std::isnan(y)) << y;
    }
    // EA1 given values instead of its formula: the chain is computed from it.
    for (int32_t r = 0; r < 3; ++r) OleCheck(t->Set_FormuleCellule(Col(nouvelle), r, ""));
    DocumentTest::Remplit(DocumentTest::Y(nouvelle), {4, 5, 6});
    OleCheck(t->MAJ());
    EXPECT_EQ(Valeurs(v1), (std::vector<double>{8, 10, 12}));
    EXPECT_EQ(Valeurs(v2), (std::vector<double>{9, 11, 13}));
    std::string erreur;
    OleCheck(l->Get_ErreurCellule(Col(v1), 0, &erreur));
    EXPECT_EQ(erreur, "");
}

} // namespace
