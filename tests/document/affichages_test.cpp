// Displays: searches by graph, curve and side, removals, abscissae, the active graphs, the block
// "BLOC-AFFICHAGES", and the placement of new curves on the graphs.
#include "tests/document/aide_document.h"

#include "core/base/texte/fctguid.h"
#include "shared/affichages.h"

#include <deque>
#include <filesystem>

namespace {

// Exercises the display list of a document: which curve is drawn on which graph, on which side and
// against which abscissa. The fixture opens a document, gives it three graphs and a callback, and
// each test places curves through PlaceCourbe and reads the displays back. When a placement finds
// no suitable graph it sends notification 35, and the callback answers during that call by
// activating the next queued graph, which the placement then uses. Tests therefore queue graphs
// before placing, and clear the recorded notifications before counting them.
TGUID G(const std::string& t) { return TFctGuid::StringToGuidSecurise(t); }

// Written exactly as GuidTexte prints a GUID, with braces and upper-case digits, because the tests
// compare graph identifiers as strings.
const std::string GA = "{A0000000-0000-0000-0000-000000000001}";
const std::string GB = "{B0000000-0000-0000-0000-000000000002}";
const std::string GC = "{C0000000-0000-0000-0000-000000000003}";

// On notification 35 the program shows a new graph window, which activates itself.
class TCallBackGraphiques : public TCallBackEnregistreur {
public:
    // The base class records the notification first, so a 35 is counted even when no graph is left
    // to show. Its result is returned unchanged, whatever the activation gives.
    HRESULT Avertir(int32_t p1, int32_t p2, const std::string& p3, int32_t type) noexcept override {
        HRESULT hr = TCallBackEnregistreur::Avertir(p1, p2, p3, type);
        // One graph is consumed per notification 35. With an empty queue nothing is activated,
        // which is how a test plays a program that shows no window.
        if (type == 35 && Affichages && !AMontrer.empty()) {
            Affichages->ActiveGraphique(G(AMontrer.front()));
            AMontrer.pop_front();
        }
        return hr;
    }
    // Plain pointer that owns nothing. SetUp fills it once the list exists, and TearDown clears it
    // before the fixture lets the list go.
    IAffichages* Affichages = nullptr;
    std::deque<std::string> AMontrer;
};

class AffichagesTest : public DocumentTest {
public:
    // The base class has already initialised the document with its own recorder. Init is called
    // again so that notifications reach the graph callback, and the curves are then fetched anew.
    void SetUp() override {
        DocumentTest::SetUp();
        graphiques = ComPtr<TCallBackGraphiques>(new TCallBackGraphiques);
        OleCheck(edition->Init(nullptr, graphiques.Get()));
        OleCheck(edition->Courbes(courbes.Put()));
        OleCheck(edition->Affichages(affichages.Put()));
        ASSERT_TRUE(affichages);
        graphiques->Affichages = affichages.Get();
        // The order of this table matters: when several active graphs suit, mode 0 takes the first
        // one here, not the first one activated.
        OleCheck(affichages->Set_ListeGraphiques(GA + "\r\n" + GB + "\r\n" + GC));
    }
    void TearDown() override {
        graphiques->Affichages = nullptr;
        affichages = nullptr;
        DocumentTest::TearDown();
    }

    TGUID Idf(const ComPtr<ICourbe2D>& c) {
        TGUID g;
        OleCheck(c->Get_IDF(&g));
        return g;
    }
    // A display made by hand: mode 7 on a named graph.
    ComPtr<IAffichage> Sur(const std::string& graphique, const ComPtr<ICourbe2D>& c, bool principale = true) {
        ComPtr<IAffichage> a;
        // The sixth argument asks for the secondary ordinate, hence the negation: principale =
        // true passes false. The curve is given twice, so it serves as its own abscissa.
        OleCheck(affichages->PlaceCourbe(Idf(c), Idf(c), 7, graphique, WB_FALSE, ToWordBool(!principale), WB_FALSE,
                                         WB_FALSE, a.Put()));
        return a;
    }
    // An empty result means the call succeeded but made no display. A failing call raises in
    // OleCheck, so tests that expect a failure call PlaceCourbe directly.
    ComPtr<IAffichage> Place(const ComPtr<ICourbe2D>& c, int32_t mode, const std::string& texte, bool f1 = false,
                             bool f2 = false) {
        ComPtr<IAffichage> a;
        OleCheck(affichages->PlaceCourbe(Idf(c), Idf(c), mode, texte, ToWordBool(f1), ToWordBool(f2), WB_FALSE,
                                         WB_FALSE, a.Put()));
        return a;
    }
    static std::string Graphique(const ComPtr<IAffichage>& a) {
        TGUID g;
        OleCheck(a->Get_IDFGraphique(&g));
        return GuidTexte(g);
    }
    static bool Principale(const ComPtr<IAffichage>& a) {
        WordBool b;
        OleCheck(a->Get_OrdonneePrincipale(&b));
        return b != 0;
    }
    int32_t Nb() {
        int32_t n = 0;
        OleCheck(affichages->Get_NbElement(&n));
        return n;
    }
    void Active(const std::string& g) { OleCheck(affichages->ActiveGraphique(G(g))); }
    // Counts the requests for a new graph since Recues was last cleared, or since SetUp if it
    // never was.
    int Nb35() {
        int n = 0;
        for (auto& r : graphiques->Recues) n += r.Type == 35;
        return n;
    }
    // The range is set on the ordinate. The bounds may be NaN, which one test uses for a curve
    // without a usable range.
    static void Plage(const ComPtr<ICourbe2D>& c, double mini, double maxi) {
        OleCheck(Y(c)->Set_MinPlageCapteur(mini));
        OleCheck(Y(c)->Set_MaxPlageCapteur(maxi));
    }

    ComPtr<TCallBackGraphiques> graphiques;
    ComPtr<IAffichages> affichages;
};

} // namespace

TEST_F(AffichagesTest, NouvelAffichageVide) {
    // Starting from -1 here, and from 5 for the prefix below, makes an output left unwritten show
    // up as a failure.
    int32_t i = -1;
    OleCheck(affichages->Ajoute(&i));
    ComPtr<IAffichage> a;
    OleCheck(affichages->Get_Affichage(i, a.Put()));
    ASSERT_TRUE(a);
    TGUID g;
    OleCheck(a->Get_IDFCourbe2D(&g));
    EXPECT_TRUE(g.IsNull());
    OleCheck(a->Get_IDFGraphique(&g));
    EXPECT_TRUE(g.IsNull());
    EXPECT_FALSE(Principale(a));
    int32_t p = 5;
    OleCheck(a->Get_PrefixeUnite(&p));
    EXPECT_EQ(p, 0);
    // The list holds one display, so index 1 is past the end: the call still succeeds and gives
    // back an empty pointer.
    OleCheck(affichages->Get_Affichage(1, a.Put()));
    EXPECT_FALSE(a);
}

TEST_F(AffichagesTest, RecherchesParGraphiqueCourbeEtCote) {
    auto u = Cree("U"), v = Cree("V"), w = Cree("W");
    auto a1 = Sur(GA, u, true);
    auto a2 = Sur(GA, v, false);
    auto a3 = Sur(GA, w, false);
    // A display of U on another graph, so that the counts for A (1 principal + 2 secondary = 3)
    // would be wrong if the graph were ignored.
    Sur(GB, u, true);
    TGUID r;
    OleCheck(affichages->RechercherAffichage(G(GA), Idf(v), &r));
    TGUID i2;
    OleCheck(a2->Get_IDF(&i2));
    EXPECT_EQ(r, i2);
    // Curve first: nothing.
    OleCheck(affichages->RechercherAffichage(Idf(v), G(GA), &r));
    EXPECT_TRUE(r.IsNull());
    ComPtr<IAffichage> a;
    // The index counts only the displays of the side asked for: V is second on graph A but has
    // index 0 among the secondary ones.
    OleCheck(affichages->Get_AffichageGraphiqueSecondaire(G(GA), 0, a.Put()));
    EXPECT_EQ(a.Get(), a2.Get());
    OleCheck(affichages->Get_AffichageGraphiqueSecondaire(G(GA), 1, a.Put()));
    EXPECT_EQ(a.Get(), a3.Get());
    // Only U is on the principal side of A, so index 1 is out of range. Like the negative index
    // below, it gives an empty pointer and no error.
    OleCheck(affichages->Get_AffichageGraphiquePrincipale(G(GA), 1, a.Put()));
    EXPECT_FALSE(a);
    OleCheck(affichages->Get_AffichageGraphique(G(GA), -1, a.Put()));
    EXPECT_FALSE(a);
    // Displays of one curve are numbered across graphs in list order: index 0 is U on A, index 1
    // is U on B.
    OleCheck(affichages->Get_AffichageCourbe(Idf(u), 1, a.Put()));
    ASSERT_TRUE(a);
    EXPECT_EQ(Graphique(a), GB);
    OleCheck(affichages->Get_AffichageParIDF(i2, a.Put()));
    EXPECT_EQ(a.Get(), a2.Get());
    int32_t n = 0;
    OleCheck(affichages->NbAffichageOrdonneePrincipale(G(GA), &n));
    EXPECT_EQ(n, 1);
    OleCheck(affichages->NbAffichageOrdonneeSecondaire(G(GA), &n));
    EXPECT_EQ(n, 2);
    OleCheck(affichages->NbAffichage(G(GA), &n));
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(a1);
}

TEST_F(AffichagesTest, RetraitsEtNotifications) {
    auto u = Cree("U"), v = Cree("V");
    Sur(GA, u);
    Sur(GA, v);
    auto b = Sur(GB, v);
    // v drawn against u's abscissa on graph B.
    OleCheck(b->Set_IDFAbscisee(Idf(u)));
    graphiques->Recues.clear();
    // Graph A holds two displays, so three notifications of type 1 are expected: two for the
    // removals and the closing one. The display on B stays.
    OleCheck(affichages->RetirerGraphique(G(GA)));
    EXPECT_EQ(Nb(), 1);
    // One per removed display, then one more.
    EXPECT_EQ(graphiques->Recues, (std::vector<TNotification>(3, TNotification{0, 0, "", 1})));
    graphiques->Recues.clear();
    // Removing the curve that serves as abscissa removes the display too, with one notification.
    OleCheck(affichages->RetirerCourbe(Idf(u)));
    EXPECT_EQ(Nb(), 0);
    EXPECT_EQ(graphiques->Recues, (std::vector<TNotification>{{0, 0, "", 1}}));
    // Deleting a curve of the document removes its displays.
    Sur(GC, v);
    OleCheck(courbes->SupprimerCourbe(v.Get()));
    EXPECT_EQ(Nb(), 0);
}

// A graph closed that showed nothing (of the plan, or unknown) changes nothing: no notification (it
// would mark the document modified), and the other graphs' displays stay.
TEST_F(AffichagesTest, UnGraphiqueVideRetireNeNotifieRien) {
    Sur(GA, Cree("U"));
    for (const std::string& graphique : {GB, std::string("{D0000000-0000-0000-0000-000000000004}")}) {
        graphiques->Recues.clear();
        OleCheck(affichages->RetirerGraphique(G(graphique)));
        EXPECT_EQ(graphiques->Recues, std::vector<TNotification>{}) << graphique;
        EXPECT_EQ(Nb(), 1) << graphique;
    }
}

TEST_F(AffichagesTest, AbscissesDifferentesEtRetour) {
    auto u = Cree("U"), v = Cree("V"), x = Cree("X");
    auto a1 = Sur(GA, u, true);
    auto a2 = Sur(GA, v, false);
    Sur(GB, u);
    // The flag picks which half of X serves as abscissa, and IsY reads back as its opposite: true
    // gives IsY false, false gives IsY true.
    for (bool flagX : {true, false}) {
        OleCheck(affichages->AbscisseDifferente(G(GA), Idf(x), ToWordBool(flagX)));
        for (auto& a : {a1, a2}) {
            TGUID g;
            OleCheck(a->Get_IDFAbscisee(&g));
            EXPECT_EQ(g, Idf(x));
            WordBool y;
            OleCheck(a->Get_IDFAbscisee_IsY(&y));
            EXPECT_EQ(y != 0, !flagX);
        }
    }
    TGUID ancien;
    // The identifier is kept now because going back to the ordinary abscissa replaces the displays
    // instead of editing them.
    OleCheck(a1->Get_IDF(&ancien));
    OleCheck(affichages->RetireAbscisseDifferente(G(GA)));
    ASSERT_EQ(Nb(), 3);
    ComPtr<IAffichage> premier, dernier;
    // The list was U on A, V on A, U on B. The two displays of A are made again at the end, so B
    // moves to index 0, followed by the new U and V.
    OleCheck(affichages->Get_Affichage(0, premier.Put()));
    EXPECT_EQ(Graphique(premier), GB);
    OleCheck(affichages->Get_Affichage(1, premier.Put()));
    OleCheck(affichages->Get_Affichage(2, dernier.Put()));
    TGUID g;
    OleCheck(premier->Get_IDF(&g));
    EXPECT_NE(g, ancien);
    OleCheck(premier->Get_IDFCourbe2D(&g));
    EXPECT_EQ(g, Idf(u));
    OleCheck(premier->Get_IDFAbscisee(&g));
    EXPECT_EQ(g, Idf(u));
    // The rebuilt displays keep their sides, U principal and V secondary, while each curve becomes
    // its own abscissa again.
    EXPECT_TRUE(Principale(premier));
    EXPECT_FALSE(Principale(dernier));
    WordBool y;
    OleCheck(premier->Get_IDFAbscisee_IsY(&y));
    EXPECT_EQ(y, WB_FALSE);
}

TEST_F(AffichagesTest, ListeDesAbscissesParticulieres) {
    auto u = Cree("U"), x = Cree("X");
    auto a = Sur(GA, u);
    auto b = Sur(GB, u);
    Sur(GC, x);
    for (auto& d : {a, b}) {
        OleCheck(d->Set_IDFAbscisee(Idf(x)));
        OleCheck(d->Set_IDFAbscisee_IsY(WB_TRUE));
    }
    std::string t;
    OleCheck(affichages->Get_ListeAffichageText(GUID_NULL, &t));
    TGUID ia;
    OleCheck(a->Get_IDF(&ia));
    // One line only: b pairs the same curve and abscissa as a and adds nothing, and X drawn
    // against itself on C is not listed. The line carries the identifier of the first display of
    // the pair.
    EXPECT_EQ(t, GuidTexte(ia) + "¤" + GuidTexte(Idf(u)) + "¤" + GuidTexte(Idf(x)) + "¤0¤1\r\n");
}

TEST_F(AffichagesTest, GraphiquesActifsEtTypeDeCapteur) {
    auto u = Cree("U"), v = Cree("V");
    OleCheck(u->Set_IDFCapteur("{11111111-0000-0000-0000-000000000000}"));
    Sur(GA, u);
    std::string t;
    OleCheck(affichages->TypeCapteurGraphique(G(GA), &t));
    // Being inactive comes before the contents: the graph already shows U, whose sensor is known,
    // yet the answer is INACTIF until it is activated.
    EXPECT_EQ(t, "INACTIF");
    Active(GA);
    // Activating twice must count once: the single DesactiveGraphique further down has to be
    // enough to make A inactive again.
    Active(GA);
    OleCheck(affichages->TypeCapteurGraphique(G(GA), &t));
    EXPECT_EQ(t, "{11111111-0000-0000-0000-000000000000}");
    // V has no sensor yet, so it does not disturb the type given by U. MULTIPLE appears only once
    // V has a different sensor.
    Sur(GA, v);
    OleCheck(affichages->TypeCapteurGraphique(G(GA), &t));
    EXPECT_EQ(t, "{11111111-0000-0000-0000-000000000000}");
    OleCheck(v->Set_IDFCapteur("{22222222-0000-0000-0000-000000000000}"));
    OleCheck(affichages->TypeCapteurGraphique(G(GA), &t));
    EXPECT_EQ(t, "MULTIPLE");
    Active(GB);
    OleCheck(affichages->TypeCapteurGraphique(G(GB), &t));
    // An active graph without displays answers VIERGE, which keeps it apart from an inactive one.
    EXPECT_EQ(t, "VIERGE");
    OleCheck(affichages->DesactiveGraphique(G(GA)));
    OleCheck(affichages->TypeCapteurGraphique(G(GA), &t));
    EXPECT_EQ(t, "INACTIF");
    // Nine graphs are refused; the table keeps what it had.
    std::string neuf;
    for (int i = 0; i < 9; ++i) neuf += GA + "\n";
    EXPECT_NE(affichages->Set_ListeGraphiques(neuf), S_OK);
}

TEST_F(AffichagesTest, BlocAffichagesAllerRetour) {
    auto u = Cree("U"), x = Cree("X");
    std::vector<TGUID> ids;
    // Twelve displays take the index to two digits, so an order by text (0, 1, 10, 11, 2) would be
    // caught. Each property follows from the index: i = 4 gives graph B, secondary side, prefix 1.
    // The prefixes run from -3 to 8 and so cover negative values.
    for (int i = 0; i < 12; ++i) {
        auto a = Sur(i % 2 ? GA : GB, u, i % 3 == 0);
        OleCheck(a->Set_PrefixeUnite(i - 3));
        // Only the last display differs in abscissa and in the IsX flag, so a value leaking from
        // one display to another on reading would be seen.
        if (i == 11) {
            OleCheck(a->Set_IDFAbscisee(Idf(x)));
            OleCheck(a->Set_IDFCourbe2D_IsX(WB_TRUE));
        }
        TGUID g;
        OleCheck(a->Get_IDF(&g));
        ids.push_back(g);
    }
    const std::string fichier = FichierTemporaire("pirox_affichages_test.xml");
    std::filesystem::remove(fichier);
    OleCheck(affichages->Write(fichier, "BLOC-AFFICHAGES", WB_TRUE));
    // Emptied before reading, so that what is checked afterwards can only come from the file.
    OleCheck(affichages->Vider());
    EXPECT_EQ(Nb(), 0);
    OleCheck(affichages->Read(fichier, "BLOC-AFFICHAGES"));
    std::filesystem::remove(fichier);
    ASSERT_EQ(Nb(), 12);
    for (int i = 0; i < 12; ++i) {
        ComPtr<IAffichage> a;
        OleCheck(affichages->Get_Affichage(i, a.Put()));
        TGUID g;
        OleCheck(a->Get_IDF(&g));
        EXPECT_EQ(g, ids[static_cast<size_t>(i)]);
        EXPECT_EQ(Graphique(a), i % 2 ? GA : GB);
        EXPECT_EQ(Principale(a), i % 3 == 0);
        int32_t p;
        OleCheck(a->Get_PrefixeUnite(&p));
        EXPECT_EQ(p, i - 3);
        WordBool b;
        OleCheck(a->Get_IDFCourbe2D_IsX(&b));
        EXPECT_EQ(b != 0, i == 11);
        OleCheck(a->Get_IDFAbscisee(&g));
        EXPECT_EQ(g, i == 11 ? Idf(x) : Idf(u));
    }
}

TEST_F(AffichagesTest, EcrireLaListeAvecZeroOuSansGuillemets) {
    auto u = Cree("U");
    Sur(GA, u);
    Sur(GB, u);
    // The element has no Nb attribute, so there is no count to apply: the call succeeds and both
    // displays stay.
    OleCheck(affichages->Set_DataXML("L", "<L TYPE=\"TAffichages\"><LISTEAFFICHAGETEXT><AFFICHAGE sans></AFFICHAGE></LISTEAFFICHAGETEXT></L>"));
    EXPECT_EQ(Nb(), 2);
    graphiques->Recues.clear();
    // A count of 0 is valid and empties the list, with one notification per display and no closing
    // one, unlike RetirerGraphique.
    OleCheck(affichages->Set_DataXML("L", "<L TYPE=\"TAffichages\"><LISTEAFFICHAGETEXT><AFFICHAGE Nb=\"0\"></AFFICHAGE></LISTEAFFICHAGETEXT></L>"));
    EXPECT_EQ(Nb(), 0);
    EXPECT_EQ(graphiques->Recues.size(), 2u);
}

// A count the list cannot hold (above the elements present, negative, not a number) is damage: the
// read fails, and nothing of the list is made or removed.
TEST_F(AffichagesTest, UnNombreImpossibleEndommageLaListe) {
    auto u = Cree("U");
    Sur(GA, u);
    const std::string element = "<AFFICHAGE0 TYPE=\"TAffichage\"></AFFICHAGE0>";
    // One element is present, so 2 is already too many. 2147483647 is the largest 32-bit signed
    // value and 9999999999 goes beyond it, while 1e3 must not be read as 1 or as 1000.
    for (const char* nb : {"2", "999999", "2147483647", "-1", "1e3", "9999999999"}) {
        SCOPED_TRACE(nb);
        const std::string texte = std::string("<L TYPE=\"TAffichages\"><LISTEAFFICHAGETEXT><AFFICHAGE Nb=\"") + nb +
                                  "\">" + element + "</AFFICHAGE></LISTEAFFICHAGETEXT></L>";
        EXPECT_NE(affichages->Set_DataXML("L", texte), S_OK);
        EXPECT_EQ(Nb(), 1);
    }
}

// ---- Placing

TEST_F(AffichagesTest, Mode0DemandeUnGraphiquePuisPrendLePremierDuPlan) {
    auto u = Cree("U");
    // No graph is active yet, so mode 0 has to ask for one, and the callback activates C while
    // PlaceCourbe is still running.
    graphiques->AMontrer = {GC};
    graphiques->Recues.clear();
    auto a = Place(u, 0, "");
    EXPECT_EQ(Nb35(), 1);
    EXPECT_EQ(graphiques->Recues.size(), 1u);
    ASSERT_TRUE(a);
    EXPECT_EQ(Graphique(a), GC);
    // Activated C then A: the table order wins.
    Active(GA);
    // The last argument, flag 2, puts the curve on the secondary ordinate, as in Sur.
    auto b = Place(u, 0, "", false, true);
    EXPECT_EQ(Graphique(b), GA);
    EXPECT_FALSE(Principale(b));
}

TEST_F(AffichagesTest, Mode1CoteLibre) {
    auto u = Cree("U"), v = Cree("V"), w = Cree("W");
    Active(GA);
    Active(GB);
    Sur(GA, u);
    graphiques->Recues.clear();
    // A's principal side is taken by U. Its secondary side is free, but without flag 1 only
    // principal sides are searched, so V goes to B and no new graph is asked for.
    auto a = Place(v, 1, "");
    EXPECT_EQ(Graphique(a), GB);
    EXPECT_TRUE(Principale(a));
    EXPECT_TRUE(graphiques->Recues.empty());
    // Only A shown, flag 1: A's secondary ordinate.
    OleCheck(affichages->DesactiveGraphique(G(GB)));
    auto b = Place(w, 1, "", true);
    EXPECT_EQ(Graphique(b), GA);
    EXPECT_FALSE(Principale(b));
    // Nothing free: a new graph.
    graphiques->AMontrer = {GC};
    // W already fills the secondary side of A, the only active graph, so the same request now
    // finds nothing free and C is opened.
    auto c = Place(w, 1, "", true);
    EXPECT_EQ(Graphique(c), GC);
    EXPECT_EQ(Nb35(), 1);
}

TEST_F(AffichagesTest, Mode1EtMode2AupresDUneReference) {
    auto r = Cree("R"), v = Cree("V"), x = Cree("X");
    Active(GA);
    Sur(GA, r, false);
    auto d = Sur(GB, r, true);
    OleCheck(d->Set_IDFAbscisee(Idf(x)));
    const int32_t avant = Nb();
    // The text names a reference curve, and V is placed beside each of its displays, on the same
    // graph and side. R has two, so the count goes from 2 to 4, and the display returned is the
    // last one made. B takes part although it was never activated.
    auto a = Place(v, 1, GuidTexte(Idf(r)));
    EXPECT_EQ(Nb(), avant + 2);
    ASSERT_TRUE(a);
    EXPECT_EQ(Graphique(a), GB);
    EXPECT_TRUE(Principale(a));
    ComPtr<IAffichage> premier;
    OleCheck(affichages->Get_AffichageCourbe(Idf(v), 0, premier.Put()));
    EXPECT_EQ(Graphique(premier), GA);
    EXPECT_FALSE(Principale(premier));
    TGUID g;
    OleCheck(premier->Get_IDFAbscisee(&g));
    EXPECT_EQ(g, Idf(v));
    // The reference drawn against another abscissa: that one is taken.
    OleCheck(a->Get_IDFAbscisee(&g));
    EXPECT_EQ(g, Idf(x));
    // The reference placed beside itself ends, one display more per display.
    auto b = Place(r, 2, GuidTexte(Idf(r)));
    EXPECT_TRUE(b);
    EXPECT_EQ(Nb(), avant + 4);
    // A reference without display: nil, nothing made.
    auto c = Place(v, 2, GuidTexte(Idf(x)));
    EXPECT_FALSE(c);
    EXPECT_EQ(Nb(), avant + 4);
}

TEST_F(AffichagesTest, Mode3PlagesDeCapteur) {
    const std::string capteur = "{33333333-0000-0000-0000-000000000000}";
    struct Cas {
        double mini, maxi;
        bool convient;
    };
    // U spans 10. The extents may differ by a factor of 100 either way, limits included: 1000 and
    // 0.1 are accepted, 1001 and 0.05 (a factor of 200) are refused.
    for (Cas cas : {Cas{0, 0.05, false}, Cas{0, 1000, true}, Cas{0, 1001, false}, Cas{0, 0.1, true}}) {
        SCOPED_TRACE(cas.maxi);
        // Each case gets a fresh document. This TearDown closes the one opened by the framework or
        // by the previous turn, and the last one is left to the framework.
        AffichagesTest::TearDown();
        AffichagesTest::SetUp();
        auto u = Cree("U"), v = Cree("V");
        // The sensor first: setting it resets the range of a curve that was not acquired.
        OleCheck(u->Set_IDFCapteur(capteur));
        Plage(u, 0, 10);
        Plage(v, cas.mini, cas.maxi);
        Active(GA);
        Sur(GA, u);
        // Queued for every case, but used only when A does not suit. A refusal thus shows as a
        // placement on B and not as an error.
        graphiques->AMontrer = {GB};
        auto a = Place(v, 3, capteur);
        ASSERT_TRUE(a);
        EXPECT_EQ(Graphique(a), cas.convient ? GA : GB);
    }
}

TEST_F(AffichagesTest, Mode3EtenduePriseSurLesPlagesFinies) {
    auto u = Cree("U"), w = Cree("W"), v = Cree("V");
    Plage(u, NAN, NAN);
    Plage(w, 5, 10);
    Plage(v, 0, 0.06);
    Active(GA);
    Sur(GA, u);
    Sur(GA, w);
    // The NaN range of U is left out, so the side spans 10 - 5 = 5 and 5 / 0.06 is about 83,
    // within the factor of 100. Measured from zero, 10 / 0.06 would be about 167 and A would be
    // refused.
    auto a = Place(v, 3, "");
    EXPECT_EQ(Graphique(a), GA);
}

TEST_F(AffichagesTest, Modes3Et4SansGraphiqueQuiConvient) {
    auto u = Cree("U"), v = Cree("V"), r = Cree("R");
    OleCheck(u->Set_IDFCapteur("{44444444-0000-0000-0000-000000000000}"));
    Active(GA);
    Sur(GA, u);
    graphiques->Recues.clear();
    // The text has two parts, a sensor and then a reference curve, split by the ¤ sign. R exists
    // but is shown nowhere.
    const std::string texte = "{55555555-0000-0000-0000-000000000000}¤" + GuidTexte(Idf(r));
    // The sensor given differs from U's, so A does not suit. With a reference named, mode 3 then
    // gives an empty result and sends no notification.
    auto a = Place(v, 3, texte);
    EXPECT_FALSE(a);
    EXPECT_TRUE(graphiques->Recues.empty());
    // Mode 4 compares classes: U's class differs from the one given, so a new graph is asked for.
    graphiques->AMontrer = {GB};
    auto b = Place(v, 4, texte);
    ASSERT_TRUE(b);
    EXPECT_EQ(Graphique(b), GB);
    EXPECT_EQ(Nb35(), 1);
    // With flag 1, the secondary side of A, empty, matches.
    auto c = Place(v, 3, "{55555555-0000-0000-0000-000000000000}", true);
    EXPECT_EQ(Graphique(c), GA);
    EXPECT_FALSE(Principale(c));
}

TEST_F(AffichagesTest, Mode7EtModesInconnus) {
    auto u = Cree("U");
    // Mode 7 takes the graph from the text, active or not: C was never activated here. A number
    // after ¤ is the unit prefix, and without it the prefix is 0.
    auto a = Place(u, 7, GC);
    EXPECT_EQ(Graphique(a), GC);
    int32_t p = -1;
    OleCheck(a->Get_PrefixeUnite(&p));
    EXPECT_EQ(p, 0);
    auto b = Place(u, 7, GC + "¤-3");
    OleCheck(b->Get_PrefixeUnite(&p));
    EXPECT_EQ(p, -3);
    const int32_t avant = Nb();
    ComPtr<IAffichage> c;
    // An unreadable graph identifier is an error whose message quotes the text, whereas the
    // unknown modes below succeed with an empty result. Neither may leave a display behind.
    auto e = Echec([&] {
        return affichages->PlaceCourbe(Idf(u), Idf(u), 7, "pas un guid", 0, 0, 0, 0, c.Put());
    });
    EXPECT_NE(e.first, S_OK);
    EXPECT_NE(e.second.find("pas un guid"), std::string::npos);
    EXPECT_NE(affichages->PlaceCourbe(Idf(u), Idf(u), 7, GC + "¤x2", 0, 0, 0, 0, c.Put()), S_OK);
    EXPECT_EQ(Nb(), avant);
    for (int32_t mode : {5, 6, 8, -1}) {
        EXPECT_FALSE(Place(u, mode, GC));
        EXPECT_EQ(Nb(), avant);
    }
}

TEST_F(AffichagesTest, SansGraphiqueMontreLePlacementEchoue) {
    auto u = Cree("U");
    ComPtr<IAffichage> a;
    // The queue is empty, so the callback shows nothing in answer to the request. The placement
    // must then fail with an error, not succeed with an empty result.
    EXPECT_NE(affichages->PlaceCourbe(Idf(u), Idf(u), 1, "", 0, 0, 0, 0, a.Put()), S_OK);
    EXPECT_FALSE(a);
    EXPECT_EQ(Nb(), 0);
}

// A side of a graph whose curves are drawn against another abscissa unit (a spectrum's frequency)
// never receives a time curve by sensor (mode 3, as a run places its curves; mode 4 shares the rule);
// an empty side or a curve of unknown unit still does. With a reference curve no longer shown and no graph of its abscissa left, mode 3
// asks for a new graph.
TEST_F(AffichagesTest, Mode3SurUnCoteDeMemeAbscisse) {
    const std::string secondes = "{69405710-DA29-48F9-BF51-15267642CEF1}";
    const std::string hertz = "{A1A1A1A1-0000-0000-0000-000000000001}";
    for (const std::string& texte : {std::string(), std::string("¤reference")}) {
        {
            const int32_t mode = 3;
            SCOPED_TRACE(texte);
            AffichagesTest::TearDown();
            AffichagesTest::SetUp();
            auto spectre = Cree("S"), temps = Cree("T"), r = Cree("R");
            OleCheck(X(spectre)->Set_Unite(hertz));
            OleCheck(X(temps)->Set_Unite(secondes));
            OleCheck(X(r)->Set_Unite(secondes));
            // The reference text in the loop is only a marker: the curve exists once SetUp has
            // run, so its identifier is put in here. The part before ¤, the sensor, stays empty.
            const std::string t = texte.empty() ? texte : "¤" + GuidTexte(Idf(r));
            Active(GB);
            Sur(GB, spectre);
            graphiques->AMontrer = {GA};
            graphiques->Recues.clear();
            // B is active but its principal side is drawn in the other unit, so the time curve
            // cannot join it. One request is sent and A is opened.
            auto a = Place(temps, mode, t);
            ASSERT_TRUE(a);
            EXPECT_EQ(Graphique(a), GA);
            EXPECT_EQ(Nb35(), 1);
            // The new time graph takes the next time curve, the spectrum's graph the next spectrum.
            auto t2 = Cree("T2"), s2 = Cree("S2");
            OleCheck(X(t2)->Set_Unite(secondes));
            OleCheck(X(s2)->Set_Unite(hertz));
            EXPECT_EQ(Graphique(Place(t2, mode, t, true)), GA);
            EXPECT_EQ(Graphique(Place(s2, mode, "")), GB);
            // Still one request, which shows that both curves found their place on graphs already
            // open.
            EXPECT_EQ(Nb35(), 1);
        }
    }
    // A curve whose abscissa has no unit suits whatever the unit; a free side takes any abscissa
    // (the synthesis puts its spectrum under the time result).
    AffichagesTest::TearDown();
    AffichagesTest::SetUp();
    auto spectre = Cree("S"), sansUnite = Cree("U"), temps = Cree("T");
    OleCheck(X(spectre)->Set_Unite(hertz));
    OleCheck(X(sansUnite)->Set_Unite(""));
    OleCheck(X(temps)->Set_Unite(secondes));
    Active(GA);
    Active(GB);
    Sur(GA, spectre);
    // From here on no graph is queued, so a placement that asked for a new one would raise and
    // fail the test.
    EXPECT_EQ(Graphique(Place(sansUnite, 3, "")), GA);
    // A's principal side holds the spectrum, so the time curve passes over it and takes the empty
    // principal side of B.
    auto b = Place(temps, 3, "");
    EXPECT_EQ(Graphique(b), GB);
    EXPECT_TRUE(Principale(b));
    auto c = Place(spectre, 3, "", true);
    EXPECT_EQ(Graphique(c), GA);
}
