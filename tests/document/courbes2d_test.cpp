// The curve manager: names and index numbers, colours, searches, copies, removal, notifications.
#include "tests/document/aide_document.h"

namespace {
// The numbered name is held by the ordinate variable, so it is read through Y and not from the
// curve.
std::string NomIndex(const ComPtr<ICourbe2D>& c) {
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    std::string s;
    OleCheck(y->Get_NomAvecIndex(&s));
    return s;
}
TGUID Idf(IElementBase* e) {
    TGUID g;
    OleCheck(e->Get_IDF(&g));
    return g;
}
} // namespace

TEST_F(DocumentTest, DeuxCourbesDuMemeNomSontNumeroteesEtRetrouvees) {
    auto c1 = Cree("U");
    auto c2 = Cree("U");
    // The first curve gains its index just when a second "U" arrives; alone it would read plain
    // "U".
    EXPECT_EQ(NomIndex(c1), "U{1}");
    EXPECT_EQ(NomIndex(c2), "U{2}");
    ComPtr<ICourbe2D> r;
    // Letter case is ignored, and without an index the highest number wins, here the second curve.
    OleCheck(courbes->RechercherCourbe("u", r.Put()));
    EXPECT_EQ(r.Get(), c2.Get());
    OleCheck(courbes->RechercherCourbe("U{1}", r.Put()));
    EXPECT_EQ(r.Get(), c1.Get());
    WordBool b = 0;
    OleCheck(courbes->NomEnDouble("U", &b));
    EXPECT_TRUE(b);
    OleCheck(courbes->NomUnique("U", &b));
    EXPECT_FALSE(b);
    std::string liste;
    OleCheck(courbes->ListeNoms(&liste));
    EXPECT_EQ(liste, "U{1}\r\nU{2}");

    // Removing the second: the first is "U" again; notification 3 with its identifier, then 5.
    cb->Recues.clear();
    // The identifier is taken before the removal so that the notification about the removed curve
    // can be compared with it.
    const std::string id2 = GuidTexte(Idf(c2.Get()));
    OleCheck(courbes->SupprimerCourbe(c2.Get()));
    EXPECT_EQ(NomIndex(c1), "U");
    ComPtr<ICourbe1D> y1 = Y(c1);
    int32_t numero = 0;
    OleCheck(y1->Get_NumeroIndex(&numero));
    EXPECT_EQ(numero, 1);
    // The display manager reports first that the curve's displays are gone.
    ASSERT_EQ(cb->Recues.size(), 3u);
    EXPECT_EQ(cb->Recues[0], (TNotification{0, 0, "", 1}));
    EXPECT_EQ(cb->Recues[1], (TNotification{0, 0, id2, 3}));
    EXPECT_EQ(cb->Recues[2], (TNotification{0, 0, "", 5}));
}

// A name asks for the curve that bears it with its index, else the highest index among the curves of
// that name; nothing for any other text.
TEST_F(DocumentTest, RechercheParNomAvecOuSansIndex) {
    auto u1 = Cree("U");
    auto v = Cree("V");
    auto u2 = Cree("U");
    struct Cas {
        const char* nom;
        ICourbe2D* attendue;
    };
    // An index counts just while a name is shared: V is alone, so "V{1}" finds nothing although
    // "U{1}" does. An incomplete or doubled brace is not trimmed to a usable name, and a bare
    // index without a name finds nothing.
    const Cas cas[] = {
        {"U", u2.Get()},   {"u", u2.Get()},   {"U{1}", u1.Get()}, {"u{2}", u2.Get()}, {"U{3}", nullptr},
        {"V", v.Get()},    {"v", v.Get()},    {"V{1}", nullptr},  {"U{", nullptr},    {"{1}", nullptr},
        {"U{1}}", nullptr}, {"", nullptr},    {"W", nullptr},
    };
    for (const Cas& c : cas) {
        ComPtr<ICourbe2D> r;
        OleCheck(courbes->RechercherCourbe(c.nom, r.Put()));
        EXPECT_EQ(r.Get(), c.attendue) << c.nom;
    }
}

TEST_F(DocumentTest, RetirerLaPremiereRendLeNomSimpleALaSeconde) {
    auto c1 = Cree("U");
    auto c2 = Cree("U");
    // The remaining curve is renumbered from 2 to 1 and loses its visible index. The test still
    // holds c1, so the pointer stays valid for the second removal below.
    OleCheck(courbes->SupprimerCourbe(c1.Get()));
    EXPECT_EQ(NomIndex(c2), "U");
    int32_t numero = 0;
    OleCheck(Y(c2)->Get_NumeroIndex(&numero));
    EXPECT_EQ(numero, 1);
    // A curve the manager does not hold: nothing happens.
    OleCheck(courbes->SupprimerCourbe(c1.Get()));
    int32_t n = 0;
    OleCheck(courbes->Get_NbElement(&n));
    EXPECT_EQ(n, 1);
}

TEST_F(DocumentTest, CouleursAutomatiquesEnCycleEtRemiseAZeroParVider) {
    // Ten colours are handed out in order of creation, and the eleventh curve gets the first one
    // again. Emptying the manager restarts the cycle, so the next curve is 0x00FF0000 rather than
    // the second colour.
    const std::vector<TColor> attendues = {0x00FF0000, 0x000000FF, 0x00FF00FF, 0x00008000, 0x00800080, 0x00000080,
                                           0x00800000, 0x00008080, 0x00808000, 0x00808080, 0x00FF0000};
    for (size_t i = 0; i < attendues.size(); ++i) {
        TColor c = 0;
        OleCheck(Y(Cree("C" + std::to_string(i)))->Get_Couleur(&c));
        EXPECT_EQ(c, attendues[i]) << i;
    }
    OleCheck(courbes->Vider());
    TColor c = 0;
    OleCheck(Y(Cree("N"))->Get_Couleur(&c));
    EXPECT_EQ(c, 0x00FF0000u);
}

TEST_F(DocumentTest, ValidationDesNoms) {
    // Braces, underscores, inner spaces, accented letters and the Greek alpha pass. Blank names,
    // the hyphen, the point and the final sigma are refused, and so is a lone lead byte that is
    // not complete UTF-8.
    struct Cas {
        const char* nom;
        bool valide;
    } cas[] = {{"   ", false}, {"", false}, {"a-b", false}, {"a.b", false}, {"U{2}", true},
               {"Copie de U_2", true}, {"α_1", true}, {"Température", true}, {"ς", false}, {"a\xC3", false}};
    for (const auto& c : cas) {
        WordBool ok = 0;
        auto [code, texte] = Echec([&] { return courbes->ValideNom(c.nom, WB_FALSE, &ok); });
        if (c.valide) {
            EXPECT_EQ(code, S_OK) << c.nom;
            EXPECT_TRUE(ok) << c.nom;
        } else {
            EXPECT_EQ(code, CODE_INFORMATION) << c.nom;
            EXPECT_EQ(texte, "Nom invalide") << c.nom;
        }
    }
    // A creation with an invalid name makes nothing.
    ComPtr<ICourbe2D> c;
    // The name is checked before anything is built: the list stays empty and no notification goes
    // out, not even the one that usually follows a creation.
    EXPECT_EQ(Echec([&] { return courbes->CreationCourbe2D("a/b", 2, c.Put()); }).second, "Nom invalide");
    int32_t n = -1;
    OleCheck(courbes->Get_NbElement(&n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(cb->Recues.empty());
}

TEST_F(DocumentTest, CreationNommeLOrdonneeEtLAbscisse) {
    // The spaces around the name are removed first, and the abscissa name is then derived from the
    // result with the suffix "_X". The second argument is the number of points, which exist from
    // the start.
    auto c = Cree("  T  ", 4);
    std::string s;
    OleCheck(Y(c)->Get_Nom(&s));
    EXPECT_EQ(s, "T");
    OleCheck(X(c)->Get_Nom(&s));
    EXPECT_EQ(s, "T_X");
    int32_t n = 0;
    OleCheck(c->NbData(&n));
    EXPECT_EQ(n, 4);
    WordBool cx = 0;
    OleCheck(X(c)->Get_CourbeX(&cx));
    EXPECT_TRUE(cx);
    ASSERT_EQ(cb->Recues.size(), 1u);
    EXPECT_EQ(cb->Recues[0].Type, 5);
}

TEST_F(DocumentTest, CreationExDUneCourbeAcquiseNotifieEtPrendLeStyleParDefaut) {
    // The default style must be set before the creation, since the new curve takes it at that
    // moment.
    OleCheck(courbes->Set_StyleDefaut(3));
    ComPtr<ICourbe2D> c;
    // The arguments give the ordinate and abscissa names, their units, the point count, then the
    // acquired flag and the own-abscissa flag. Two notifications come from the curve while it is
    // being set up, and type 5 closes the creation.
    OleCheck(courbes->CreationCourbe2DEx("EA0", "temps", "V", "s", 10, WB_TRUE, WB_FALSE, c.Put()));
    std::vector<TNotification> attendues = {
        {0, 0, GuidNulTexte, 1}, // own-abscissa flag
        {0, 0, GuidNulTexte, 2}, // the style, while notifications are on
        {0, 0, "", 5}};
    EXPECT_EQ(cb->Recues, attendues);
    int32_t style = 0;
    OleCheck(Y(c)->Get_Style(&style));
    EXPECT_EQ(style, 3);
    std::string u;
    OleCheck(X(c)->Get_Unite(&u));
    EXPECT_EQ(u, "s");
    WordBool b = 0;
    OleCheck(c->Get_Acquise(&b));
    EXPECT_TRUE(b);
    OleCheck(c->Get_AvecX(&b));
    EXPECT_FALSE(b);
    ComPtr<ICourbe2D> r;
    // This search goes by the abscissa name, "temps", and ignores letter case as well.
    OleCheck(courbes->RechercherCourbeEx("TEMPS", r.Put()));
    EXPECT_EQ(r.Get(), c.Get());
}

TEST_F(DocumentTest, RechercheParIdentifiant) {
    auto a = Cree("A");
    auto b = Cree("B");
    ComPtr<ICourbe2D> r;
    OleCheck(courbes->RechercherCourbeParIDF(Idf(b.Get()), r.Put()));
    EXPECT_EQ(r.Get(), b.Get());
    // The null identifier matches nothing, and the pointer that held B from the search before must
    // come back empty.
    OleCheck(courbes->RechercherCourbeParIDF(GUID_NULL, r.Put()));
    EXPECT_FALSE(r);
    int32_t i = -2;
    OleCheck(courbes->IndexIDF(Idf(a.Get()), &i));
    EXPECT_EQ(i, 0);
    OleCheck(courbes->IndexElement(b.Get(), &i));
    EXPECT_EQ(i, 1);
    OleCheck(courbes->IndexIDF(GuidLiteral("{11111111-2222-3333-4444-555555555555}"), &i));
    EXPECT_EQ(i, -1);
    // Two elements of one identifier: the higher index wins.
    OleCheck(a->Set_IDF(Idf(b.Get())));
    OleCheck(courbes->IndexIDF(Idf(b.Get()), &i));
    EXPECT_EQ(i, 1);
    // Removal outside the list does nothing.
    OleCheck(courbes->Supprime(7));
    OleCheck(courbes->Get_NbElement(&i));
    EXPECT_EQ(i, 2);
}

TEST_F(DocumentTest, NomComplexeSuitLaCourbeReferenceeEtDevientInvalideQuandElleDisparait) {
    auto u = Cree("U");
    // The reference is a Y identifier followed by an X one. The X identifier here belongs to
    // neither variable of U, and the reference still resolves to "U", so the Y part decides.
    const std::string ref = "Y" + GuidTexte(Idf(u.Get())) + "X{12345678-1234-1234-1234-123456789ABC}";
    std::string r;
    OleCheck(courbes->NomComplexToNomSimple("dérivée de " + ref, "défaut", &r));
    EXPECT_EQ(r, "dérivée de U");
    OleCheck(courbes->NomComplexToNomSimple_Enrichissment(ref, "défaut", &r));
    EXPECT_EQ(r, "#U#");
    WordBool valide = 0;
    OleCheck(courbes->NomComplexValide(ref, &valide));
    EXPECT_TRUE(valide);

    // A variable named by the complex name follows renames of U.
    auto d = Cree("D");
    // The variable keeps the reference itself and resolves it at each read, which is why renaming
    // U to V turns "dU" into "dV" without touching D.
    OleCheck(Y(d)->Set_Nom("d" + ref));
    std::string s;
    OleCheck(Y(d)->Get_Nom(&s));
    EXPECT_EQ(s, "dU");
    OleCheck(Y(u)->Set_Nom("V"));
    OleCheck(Y(d)->Get_Nom(&s));
    EXPECT_EQ(s, "dV");

    // The test still holds the curve, but the reference stops resolving as soon as the manager no
    // longer lists it. The caller's default text is then returned.
    OleCheck(courbes->SupprimerCourbe(u.Get()));
    OleCheck(courbes->NomComplexToNomSimple(ref, "défaut", &r));
    EXPECT_EQ(r, "défaut");
    OleCheck(courbes->NomComplexValide(ref, &valide));
    EXPECT_FALSE(valide);
    OleCheck(courbes->NomComplexValide("   ", &valide));
    EXPECT_FALSE(valide);
}

TEST_F(DocumentTest, DupliquerCopieNomsUnitesEtValeurs) {
    auto a = Cree("U");
    auto b = Cree("U");
    Remplit(X(b), {0, 1, 2});
    Remplit(Y(b), {5, NaNPirox, HUGE_VAL});
    OleCheck(Y(b)->Set_Unite("V"));
    OleCheck(X(b)->Set_Unite("s"));
    cb->Recues.clear();
    // The source shows as "U{2}", and its index enters the copy's name as "_2", giving "Copie de
    // U_2" without braces. The abscissa keeps its plain name. The copy goes to the end of the
    // list, here index 2.
    OleCheck(courbes->Dupliquer(b.Get()));
    ComPtr<ICourbe2D> copie;
    OleCheck(courbes->Get_Courbe(2, copie.Put()));
    EXPECT_EQ(NomIndex(copie), "Copie de U_2");
    std::string s;
    OleCheck(X(copie)->Get_Nom(&s));
    EXPECT_EQ(s, "U_X");
    OleCheck(Y(copie)->Get_Unite(&s));
    EXPECT_EQ(s, "V");
    EXPECT_TRUE(MemeValeurs(Valeurs(Y(copie)), {5, NaNPirox, HUGE_VAL}));
    EXPECT_TRUE(MemeValeurs(Valeurs(X(copie)), {0, 1, 2}));
    // The check stops the test on an empty list, where back() would be undefined. Just the last
    // notification is compared, because copying sends others before the closing type 5.
    ASSERT_FALSE(cb->Recues.empty());
    EXPECT_EQ(cb->Recues.back(), (TNotification{0, 0, "", 5}));
    EXPECT_EQ(Echec([&] { return courbes->Dupliquer(nullptr); }).second, "Pas de courbe à traiter");
}

TEST_F(DocumentTest, ListeDesAbscissesSansLesMasquees) {
    auto a = Cree("A");
    auto b = Cree("B");
    OleCheck(b->Set_MasquerX(WB_TRUE));
    std::string s;
    // The flag asks for hidden abscissas too: WB_FALSE leaves out B, WB_TRUE lists both. Each line
    // also names the owning curve, and the last line has no line break after it.
    OleCheck(courbes->FournirListeAbscisse(WB_FALSE, &s));
    EXPECT_EQ(s, "A_X  (de A)");
    OleCheck(courbes->FournirListeAbscisse(WB_TRUE, &s));
    EXPECT_EQ(s, "A_X  (de A)\r\nB_X  (de B)");
    OleCheck(courbes->Vider());
    OleCheck(courbes->ListeNoms(&s));
    EXPECT_EQ(s, "");
}

TEST_F(DocumentTest, ProchainNumeroIndexListe) {
    Cree("U");
    Cree("U");
    Cree("W");
    int32_t n = 0;
    // One number must suit every name in the list, so the highest wins: two curves named U make 3
    // the next free one, more than W or the unused Z needs. An empty list starts at 1.
    OleCheck(courbes->ProchainNumeroIndexListe("W\r\nU\r\nZ", &n));
    EXPECT_EQ(n, 3);
    OleCheck(courbes->ProchainNumeroIndexListe("", &n));
    EXPECT_EQ(n, 1);
}

TEST_F(DocumentTest, CourbesDeTravailHorsDeLaListe) {
    ComPtr<ICourbe2D> c;
    // Working curves never enter the list and send no creation notification, yet they take points
    // like others. As the manager does not hold them, the test calls CleanBeforeDestroy on both
    // before letting them go.
    OleCheck(courbes->NouvelleCourbe2D(c.Put()));
    ComPtr<ICourbe1D> v;
    OleCheck(courbes->NouvelleCourbe1D(v.Put()));
    ASSERT_TRUE(c && v);
    int32_t n = -1;
    OleCheck(courbes->Get_NbElement(&n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(cb->Recues.empty());
    OleCheck(c->Set_Point(1, 2, 0, WB_FALSE));
    OleCheck(c->CleanBeforeDestroy());
    OleCheck(v->CleanBeforeDestroy());
}
