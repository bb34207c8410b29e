// Acquisition markers: free and last markers, the start of an acquisition, hidden graphs, and the
// block "BLOC-MARQUEURACQUISITION" (older property name, times written with a comma).
#include "tests/document/aide_document.h"

#include "shared/marqueurs.h"
#include "shared/runtime.h"

#include <filesystem>

namespace {
// Base of the marker tests: SetUp takes the marker list from the edition object, and the helpers
// turn its output parameters into return values. The tests compare the raw pointers of two results
// to know whether they are the same marker, not merely an equal one.
class MarqueursTest : public DocumentTest {
public:
    void SetUp() override {
        DocumentTest::SetUp();
        OleCheck(edition->Marqueurs(marqueurs.Put()));
        ASSERT_TRUE(marqueurs);
    }
    void TearDown() override {
        // Reverse order of SetUp: the list is let go before the base class takes down what it was
        // obtained from.
        marqueurs = nullptr;
        DocumentTest::TearDown();
    }
    // This can change the list: when no marker is free one is added, otherwise the first free one
    // is returned. A marker is free while it has no finite time.
    ComPtr<IMarqueur> Libre() {
        ComPtr<IMarqueur> m;
        OleCheck(marqueurs->MarqueurLibre(m.Put()));
        return m;
    }
    // The marker just before the first free one, or null if the list is empty or its first marker
    // is free.
    ComPtr<IMarqueur> Dernier() {
        ComPtr<IMarqueur> m;
        OleCheck(marqueurs->DernierMarqueur(m.Put()));
        return m;
    }
    // Indexes start at 0. One outside the list gives a null pointer, not an error, so tests check
    // the count before using the result.
    ComPtr<IMarqueur> A(int32_t i) {
        ComPtr<IMarqueur> m;
        OleCheck(marqueurs->Get_Marqueur(i, m.Put()));
        return m;
    }
    // NaN stands for a marker without a time, so callers test it with isnan and not by equality.
    static double Temps(const ComPtr<IMarqueur>& m) {
        double t;
        OleCheck(m->Get_Temps(&t));
        return t;
    }
    int32_t Nb() {
        int32_t n;
        OleCheck(marqueurs->Get_NbElement(&n));
        return n;
    }
    ComPtr<IMarqueurs> marqueurs;
};
} // namespace

TEST_F(MarqueursTest, PremierMarqueurLibre) {
    EXPECT_FALSE(Dernier());
    auto m = Libre();
    ASSERT_TRUE(m);
    EXPECT_EQ(Nb(), 1);
    std::string nom;
    OleCheck(m->Get_Nom(&nom));
    EXPECT_EQ(nom, "Nouveau marqueur");
    WordBool d;
    OleCheck(m->Get_DerniereAcquisition(&d));
    EXPECT_NE(d, 0);
    EXPECT_TRUE(std::isnan(Temps(m)));
    // The marker exists but has no time yet, so it does not count as the last one.
    EXPECT_FALSE(Dernier());
    OleCheck(m->Set_Temps(2.5));
    EXPECT_EQ(Dernier().Get(), m.Get());
    EXPECT_FALSE(A(1));
    EXPECT_FALSE(A(-1));
}

TEST_F(MarqueursTest, LibreEtDernierDansLaListe) {
    auto a = Libre();
    OleCheck(a->Set_Temps(1.5));
    auto b = Libre();
    EXPECT_NE(a.Get(), b.Get());
    OleCheck(b->Set_Temps(3));
    auto c = Libre();
    EXPECT_EQ(Nb(), 3);
    // c still has no time, so asking again returns it and the count stays at 3.
    EXPECT_EQ(Libre().Get(), c.Get());
    EXPECT_EQ(Dernier().Get(), b.Get());
    // The first free: none, whatever follows.
    OleCheck(a->EffacerTemps());
    EXPECT_FALSE(Dernier());
    // Both a and c are free now; the one earlier in the list is taken first.
    EXPECT_EQ(Libre().Get(), a.Get());
    // An infinite time is free too.
    OleCheck(a->Set_Temps(INFINITY));
    EXPECT_EQ(Libre().Get(), a.Get());
    TGUID g;
    OleCheck(b->Get_IDF(&g));
    ComPtr<IMarqueur> r;
    OleCheck(marqueurs->RechercherMarqueur(g, r.Put()));
    EXPECT_EQ(r.Get(), b.Get());
    // r still holds b from the search before, so this also shows that a failed search empties the
    // result.
    OleCheck(marqueurs->RechercherMarqueur(GUID_NULL, r.Put()));
    EXPECT_FALSE(r);
}

TEST_F(MarqueursTest, DebutDAcquisition) {
    auto a = Libre();
    OleCheck(a->Set_Temps(1));
    auto b = Libre();
    OleCheck(b->Set_Temps(2));
    // Curves added: the old markers stay.
    OleCheck(marqueurs->InitDerniereAcquisition());
    OleCheck(marqueurs->EffacerDerniereAcquisition());
    EXPECT_EQ(Temps(a), 1);
    EXPECT_EQ(Temps(b), 2);
    // Created after the call above, c alone belongs to the last acquisition.
    auto c = Libre();
    OleCheck(c->Set_Temps(5));
    // New curves: only the last acquisition's markers are freed and reused in order.
    OleCheck(marqueurs->EffacerDerniereAcquisition());
    EXPECT_EQ(Temps(a), 1);
    EXPECT_TRUE(std::isnan(Temps(c)));
    EXPECT_EQ(Libre().Get(), c.Get());
}

TEST_F(MarqueursTest, MasqueSurUnGraphique) {
    auto m = Libre();
    const std::string g = "{A0000000-0000-0000-0000-00000000000A}";
    OleCheck(m->Set_AfficheSurGraphique(g, WB_FALSE));
    // The same graph in lower case: identifiers are compared without regard to case, so no second
    // entry is stored. The search in the XML below checks this, and a single call then shows the
    // marker again.
    OleCheck(m->Set_AfficheSurGraphique("{a0000000-0000-0000-0000-00000000000a}", WB_FALSE));
    WordBool b;
    OleCheck(m->AfficheSurGraphique(g, &b));
    EXPECT_EQ(b, WB_FALSE);
    // A graph never mentioned shows the marker: only hidden graphs need recording.
    OleCheck(m->AfficheSurGraphique("{B0000000-0000-0000-0000-00000000000B}", &b));
    EXPECT_NE(b, 0);
    std::string xml;
    OleCheck(m->Get_DataXML("Q0", &xml));
    EXPECT_EQ(xml.find("a0000000"), std::string::npos);
    OleCheck(m->Set_AfficheSurGraphique(g, WB_TRUE));
    OleCheck(m->AfficheSurGraphique(g, &b));
    EXPECT_NE(b, 0);
}

TEST_F(MarqueursTest, BlocAllerRetourAncienNomEtVirgule) {
    auto a = Libre();
    OleCheck(a->Set_Temps(1.25));
    // A second marker, left without a time, to check that the absence of a time also survives the
    // file.
    Libre();
    OleCheck(a->Set_Nom("Chauffage"));
    OleCheck(a->Set_Description("début"));
    OleCheck(a->Set_AfficheSurGraphique("{A0000000-0000-0000-0000-00000000000A}", WB_FALSE));
    OleCheck(marqueurs->InitDerniereAcquisition());
    const std::string fichier = FichierTemporaire("pirox_marqueurs_test.xml");
    std::filesystem::remove(fichier);
    OleCheck(marqueurs->Write(fichier, "BLOC-MARQUEURACQUISITION", WB_TRUE));
    std::string xml;
    // Taken before the list is emptied; the altered blocks below are made from this text.
    OleCheck(marqueurs->Get_DataXML("BLOC-MARQUEURACQUISITION", &xml));
    OleCheck(marqueurs->Vider());
    OleCheck(marqueurs->Read(fichier, "BLOC-MARQUEURACQUISITION"));
    std::filesystem::remove(fichier);
    ASSERT_EQ(Nb(), 2);
    std::string s;
    OleCheck(A(0)->Get_Nom(&s));
    EXPECT_EQ(s, "Chauffage");
    OleCheck(A(0)->Get_Description(&s));
    EXPECT_EQ(s, "début");
    EXPECT_EQ(Temps(A(0)), 1.25);
    EXPECT_TRUE(std::isnan(Temps(A(1))));
    WordBool w;
    OleCheck(A(0)->AfficheSurGraphique("{A0000000-0000-0000-0000-00000000000A}", &w));
    EXPECT_EQ(w, WB_FALSE);
    // The pointer a outlives the emptied list, so its identifier can be compared with that of the
    // marker read back.
    TGUID ga, gb;
    OleCheck(a->Get_IDF(&ga));
    OleCheck(A(0)->Get_IDF(&gb));
    EXPECT_EQ(ga, gb);

    // The older property name, and a time written with the other separator.
    const char autre = PiroxSeparateurDecimal() == ',' ? '.' : ',';
    std::string ancien = xml;
    for (auto [de, par] : {std::pair<std::string, std::string>{"<LESMARQUEURS>", "<LESMARQUEURACQUISITIONS>"},
                           {"</LESMARQUEURS>", "</LESMARQUEURACQUISITIONS>"}})
        for (size_t p = ancien.find(de); p != std::string::npos; p = ancien.find(de, p + par.size()))
            ancien.replace(p, de.size(), par);
    // Without a real replacement the test would only read the current name a second time.
    ASSERT_NE(ancien, xml);
    const size_t p = ancien.find(std::string("1") + PiroxSeparateurDecimal() + "25");
    ASSERT_NE(p, std::string::npos);
    // p is at the "1" of 1.25, so p + 1 is the separator, and the length does not change.
    ancien[p + 1] = autre;
    OleCheck(marqueurs->Vider());
    OleCheck(marqueurs->Set_DataXML("BLOC-MARQUEURACQUISITION", ancien));
    ASSERT_EQ(Nb(), 2);
    EXPECT_EQ(Temps(A(0)), 1.25);

    // The block among the other blocks of a document, with the older name on both sides of it.
    const std::string autour = "<BLOC-X a=\"1\"><LESMARQUEURACQUISITIONS>z</LESMARQUEURACQUISITIONS></BLOC-X>\r\n";
    // The neighbours contain the older name too, so a reader must look for it inside its own
    // block. The second text loses the last four characters of the block: the call still succeeds
    // but no marker is read.
    for (const auto& [texte, nb] : {std::pair<std::string, int>{autour + ancien + "\r\n" + autour, 2},
                                    {autour + ancien.substr(0, ancien.size() - 4) + autour, 0}}) {
        // Emptied on each pass, so the two markers of the first text cannot be mistaken for a
        // result of the second.
        OleCheck(marqueurs->Vider());
        OleCheck(marqueurs->Set_DataXML("BLOC-MARQUEURACQUISITION", texte));
        ASSERT_EQ(Nb(), nb);
        if (nb) {
            EXPECT_EQ(Temps(A(0)), 1.25);
        }
    }
}
