// Operations on lists of curve references (copy, paste, cut, row operations) and detached curves.
#include "tests/document/aide_document.h"

namespace {
class References : public DocumentTest {
public:
    std::string Ref(char c, const ComPtr<ICourbe2D>& courbe) {
        TGUID g;
        OleCheck(courbe->Get_IDF(&g));
        return std::string(1, c) + GuidTexte(g);
    }
    ComPtr<ICourbe2D> Avec(const std::string& nom, const std::vector<double>& x, const std::vector<double>& y) {
        auto c = Cree(nom);
        Remplit(X(c), x);
        Remplit(Y(c), y);
        return c;
    }
    int32_t NbCourbes() {
        int32_t n = 0;
        OleCheck(courbes->Get_NbElement(&n));
        return n;
    }
    // Detached curves hold the manager: told to let it go before their release.
    static void Libere(ComPtr<ICourbe2D>& c) {
        if (c) OleCheck(c->CleanBeforeDestroy());
        c = nullptr;
    }
};
} // namespace

TEST_F(References, CopierEtCouperDesColonnes) {
    auto c = Avec("A", {0, 1, 2, 3, 4, 5}, {5, 6, 7, 8, 9, 10});
    auto d = Avec("B", {0, 1}, {20, NAN});
    std::string t;
    OleCheck(courbes->CopierCourbes(Ref('X', c) + "\r\n" + Ref('Y', c), 0, 1, WB_FALSE, &t));
    EXPECT_EQ(t, "0\t5\r\n1\t6\r\n");
    // A malformed line, a removed curve and an unknown letter address nothing.
    auto e = Avec("E", {1}, {1});
    const std::string refE = Ref('Y', e);
    OleCheck(courbes->SupprimerCourbe(e.Get()));
    OleCheck(courbes->CopierCourbes("Y{pas un guid}\r\n" + refE + "\r\nZ" + Ref('Y', c).substr(1) + "\r\n" + Ref('Y', d),
                                    0, 1, WB_TRUE, &t));
    EXPECT_EQ(t, "20\r\n\r\n") << "with the flag a NaN is an empty cell";

    // Cutting rows 2 to 4 removes three rows of the referenced ordinate only.
    OleCheck(courbes->CouperCourbes(Ref('Y', c), 2, 4, &t));
    EXPECT_EQ(t, "7\r\n8\r\n9\r\n");
    EXPECT_EQ(Valeurs(Y(c)), (std::vector<double>{5, 6, 10}));
    EXPECT_EQ(Valeurs(X(c)).size(), 6u) << "the abscissa was not referenced";

    OleCheck(courbes->InsererPointsCourbes(Ref('X', c), 1, 2));
    EXPECT_EQ(Valeurs(X(c)).size(), 8u);
    OleCheck(courbes->EffacerCourbes(Ref('Y', c), 0, 1));
    EXPECT_TRUE(std::isnan(Valeurs(Y(c))[0]));
    OleCheck(courbes->SupprimerPointsCourbes(Ref('X', c) + "\r\n" + Ref('Y', c), 0, 1));
    EXPECT_EQ(Valeurs(X(c)).size(), 7u);
    EXPECT_EQ(Valeurs(Y(c)), (std::vector<double>{6, 10}));
}

TEST_F(References, CollerCreeLesCourbesEtRepeteLesColonnes) {
    std::string liste;
    OleCheck(courbes->CollerCourbes(&liste, 0, 1, "1\t2\r\n3\t4\r\n", 2, WB_FALSE));
    ASSERT_EQ(NbCourbes(), 2);
    const auto lignes = std::vector<std::string>{liste.substr(0, liste.find("\r\n")),
                                                 liste.substr(liste.find("\r\n") + 2, 39)};
    ComPtr<ICourbe2D> c1, c2;
    OleCheck(courbes->Get_Courbe(0, c1.Put()));
    OleCheck(courbes->Get_Courbe(1, c2.Put()));
    EXPECT_EQ(liste, Ref('Y', c1) + "\r\n" + Ref('Y', c2) + "\r\n");
    // Names not yet used, so that a formula can tell them apart.
    EXPECT_EQ(Nom(Y(c1)), "Var1");
    EXPECT_EQ(Nom(Y(c2)), "Var2");
    EXPECT_EQ(Valeurs(Y(c1)), (std::vector<double>{1, 3}));
    EXPECT_EQ(Valeurs(Y(c2)), (std::vector<double>{2, 4}));

    // One column onto three targets fills all three; two columns onto three fill two.
    auto a = Avec("a", {}, {}), b = Avec("b", {}, {}), c = Avec("c", {}, {});
    std::string trois = Ref('Y', a) + "\r\n" + Ref('Y', b) + "\r\n" + Ref('Y', c);
    OleCheck(courbes->CollerCourbes(&trois, 0, 0, "7", 3, WB_FALSE));
    for (const auto& k : {a, b, c}) EXPECT_EQ(Valeurs(Y(k)), (std::vector<double>{7}));
    OleCheck(courbes->CollerCourbes(&trois, 1, 1, "8\t9", 3, WB_FALSE));
    EXPECT_EQ(Valeurs(Y(a)), (std::vector<double>{7, 8}));
    EXPECT_EQ(Valeurs(Y(b)), (std::vector<double>{7, 9}));
    EXPECT_EQ(Valeurs(Y(c)), (std::vector<double>{7})) << "two columns fill two targets";
    // An empty text pastes nothing and leaves the list.
    const std::string avant = trois;
    OleCheck(courbes->CollerCourbes(&trois, 0, 0, "", 3, WB_FALSE));
    EXPECT_EQ(trois, avant);
}

TEST_F(References, CourbesDetachees) {
    auto c = Avec("C", {1, 2, NAN}, {10, NAN, 30});
    TGUID g;
    OleCheck(c->Get_IDF(&g));
    ComPtr<ICourbe2D> d;
    OleCheck(courbes->RechercherCourbeParIDFText(GuidTexte(g), d.Put()));
    ASSERT_TRUE(d);
    EXPECT_EQ(Valeurs(X(d)), (std::vector<double>{1}));
    EXPECT_EQ(Valeurs(Y(d)), (std::vector<double>{10}));
    OleCheck(Y(d)->Set_Valeur(99, 0));
    EXPECT_TRUE(MemeValeurs(Valeurs(Y(c)), {10, NAN, 30})) << "the document is unchanged";
    EXPECT_EQ(NbCourbes(), 1) << "not in the document's list";
    Libere(d);

    // The ordinate of one curve against the ordinate of another (abscissa taken from Y).
    auto t = Avec("T", {0, 1, 2}, {100, 200, 300});
    TGUID gt;
    OleCheck(t->Get_IDF(&gt));
    OleCheck(courbes->RechercherCourbeParIDFXY(GuidTexte(g), GuidTexte(gt), WB_FALSE, WB_TRUE, d.Put()));
    ASSERT_TRUE(d);
    EXPECT_EQ(Valeurs(X(d)), (std::vector<double>{100, 300}));
    EXPECT_EQ(Valeurs(Y(d)), (std::vector<double>{10, 30}));
    Libere(d);

    // An unknown curve gives none and succeeds; a malformed text fails.
    OleCheck(courbes->RechercherCourbeParIDFXY(GuidTexte(g), "{12345678-1234-1234-1234-123456789012}", WB_FALSE,
                                               WB_FALSE, d.Put()));
    EXPECT_FALSE(d);
    auto [code, texte] = Echec([&] { return courbes->RechercherCourbeParIDFText("pas un guid", d.Put()); });
    EXPECT_EQ(code, E_UNEXPECTED);
    EXPECT_EQ(texte, "'pas un guid' n'est pas une valeur GUID correcte");
    // The sorted form needs the processing root.
    EXPECT_NE(courbes->RechercherCourbeParIDFXYEx(GuidTexte(g), GuidTexte(g), WB_FALSE, WB_FALSE, WB_TRUE, d.Put()),
              S_OK);
}
