// Comments and arrows: defaults, renaming of variables in comment texts, slopes and intercepts,
// removal by graph, and the blocks "BLOC-COMMENTAIRES" and "BLOC-FLECHES".
#include "tests/document/aide_document.h"

#include "core/base/texte/fctguid.h"
#include "shared/commentaires.h"

#include <filesystem>

namespace {
// Two distinct graph identifiers in text form. Comments take this text as it is, while arrows need
// it turned into a TGUID first.
const std::string GA = "{A0000000-0000-0000-0000-000000000001}";
const std::string GB = "{B0000000-0000-0000-0000-000000000002}";

// Fixture holding the comment and arrow managers of one edition, so that the tests add elements,
// act on the whole list and then look at single elements through the pointers they kept.
class AnnotationsTest : public DocumentTest {
public:
    void SetUp() override {
        // The base goes first because edition, used on the next line, belongs to it.
        DocumentTest::SetUp();
        OleCheck(edition->Commentaires(commentaires.Put()));
        OleCheck(edition->Fleches(fleches.Put()));
        ASSERT_TRUE(commentaires);
        ASSERT_TRUE(fleches);
    }
    void TearDown() override {
        // Both managers are released before the base takes down its own part, in the reverse order
        // of SetUp.
        commentaires = nullptr;
        fleches = nullptr;
        DocumentTest::TearDown();
    }
    // Ajoute only gives back the index of the new element, so a second call fetches its interface.
    // The pointer designates the element held by the manager, not a copy: a later RenommerVariable
    // shows through it.
    ComPtr<ICommentaire> NouveauCommentaire() {
        int32_t i;
        OleCheck(commentaires->Ajoute(&i));
        ComPtr<ICommentaire> c;
        OleCheck(commentaires->Get_Commentaire(i, c.Put()));
        return c;
    }
    // Works like NouveauCommentaire, then sets both ends. The zero defaults serve the tests where
    // the position does not matter.
    ComPtr<IFleche> NouvelleFleche(double x1 = 0, double y1 = 0, double x2 = 0, double y2 = 0) {
        int32_t i;
        OleCheck(fleches->Ajoute(&i));
        ComPtr<IFleche> f;
        OleCheck(fleches->Get_Fleche(i, f.Put()));
        OleCheck(f->Set_X1(x1));
        OleCheck(f->Set_Y1(y1));
        OleCheck(f->Set_X2(x2));
        OleCheck(f->Set_Y2(y2));
        return f;
    }
    static std::string Texte(const ComPtr<ICommentaire>& c) {
        std::string s;
        OleCheck(c->Get_Texte(&s));
        return s;
    }
    static std::string Fichier(const char* nom) {
        return FichierTemporaire(nom);
    }
    ComPtr<ICommentaires> commentaires;
    ComPtr<IFleches> fleches;
};
} // namespace

TEST_F(AnnotationsTest, NouveauCommentaireEtNouvelleFleche) {
    auto c = NouveauCommentaire();
    ComPtr<IPolice> p;
    OleCheck(c->Get_Police(p.Put()));
    std::string nom;
    OleCheck(p->Get_Nom(&nom));
    EXPECT_EQ(nom, "Verdana");
    int32_t n;
    OleCheck(p->Get_Taille(&n));
    EXPECT_EQ(n, 10);
    TColor couleur;
    OleCheck(c->Get_CouleurPolice(&couleur));
    EXPECT_EQ(couleur, 8388608u);
    OleCheck(c->Get_CouleurFond(&couleur));
    EXPECT_EQ(couleur, 16777215u);
    WordBool b;
    OleCheck(c->Get_AvecFond(&b));
    EXPECT_EQ(b, WB_FALSE);
    OleCheck(c->Get_TypeCommentaire(&n));
    EXPECT_EQ(n, 1);
    // A new comment belongs to no graph, which reads as the text of the null identifier rather
    // than as an empty string.
    std::string g;
    OleCheck(c->Get_IDFGraphique(&g));
    EXPECT_EQ(g, GuidNulTexte);
    // The font handed out is the comment's own.
    OleCheck(p->Set_Couleur(255));
    OleCheck(c->Get_CouleurPolice(&couleur));
    EXPECT_EQ(couleur, 255u);
    auto f = NouvelleFleche();
    OleCheck(f->Get_Couleur(&couleur));
    EXPECT_EQ(couleur, 5517840u);
    ComPtr<ICommentaire> rien;
    // Only index 0 exists. An index past the end, or a negative one for the arrows below, is not a
    // failure: the call succeeds and hands out a null pointer, which callers have to test.
    OleCheck(commentaires->Get_Commentaire(1, rien.Put()));
    EXPECT_FALSE(rien);
    ComPtr<IFleche> aucune;
    OleCheck(fleches->Get_Fleche(-1, aucune.Put()));
    EXPECT_FALSE(aucune);
}

TEST_F(AnnotationsTest, RenommerUneVariableDansLesTextes) {
    auto c = NouveauCommentaire();
    auto d = NouveauCommentaire();
    auto e = NouveauCommentaire();
    // Only a whole name between two # signs is a reference, and case is ignored: #Vitesse# and
    // #VITESSE# both change, while the plain word at the start and the longer name #vitesse2#
    // stay.
    OleCheck(c->Set_Texte("Vitesse : #Vitesse# et #VITESSE#, pas #vitesse2#"));
    // A text made only of blanks reads back as empty once the renaming has gone through the list.
    OleCheck(d->Set_Texte("   "));
    // The two spaces inside the first name must match the single space given to RenommerVariable
    // below.
    OleCheck(e->Set_Texte("#temps  de vol# et #(a)#"));
    OleCheck(commentaires->RenommerVariable("vitesse", "v"));
    EXPECT_EQ(Texte(c), "Vitesse : #v# et #v#, pas #vitesse2#");
    EXPECT_EQ(Texte(d), "");
    // Names are taken literally. In a regular expression, $1 in the new name would stand for a
    // group and the parentheses of (a) would form one, so either would spoil the result.
    OleCheck(commentaires->RenommerVariable("temps de vol", "t$1"));
    OleCheck(commentaires->RenommerVariable("(a)", "b"));
    EXPECT_EQ(Texte(e), "#t$1# et #b#");
}

TEST_F(AnnotationsTest, PenteEtOrdonneeALOrigine) {
    struct Cas {
        double x1, y1, x2, y2;
        bool log;
        double pente, origine;
    };
    // Row 1: the slope is (6-2)/(3-1) = 2 and the intercept 2-2*1 = 0. Row 3 uses decimal
    // logarithms of x: (3-1)/(2-1) = 2, then 1-2*1 = -1. Row 2 is vertical and row 4 has a
    // negative x, which has no logarithm: the slope is then NaN and the expected intercept equals
    // x1.
    const Cas cas[] = {
        {1, 2, 3, 6, false, 2, 0},
        {2, 1, 2, 5, false, NAN, 2},
        {10, 1, 100, 3, true, 2, -1},
        {-1, 1, 100, 3, true, NAN, -1},
    };
    for (const Cas& k : cas) {
        auto f = NouvelleFleche(k.x1, k.y1, k.x2, k.y2);
        double p, o;
        // The flag must select the same scale for both calls, since the intercept is derived from
        // the slope on that scale.
        OleCheck(k.log ? f->Get_PenteLog(&p) : f->Get_Pente(&p));
        OleCheck(k.log ? f->Get_OrdonneeOrigineLog(&o) : f->Get_OrdonneeOrigine(&o));
        // NaN differs from everything, itself included, so EXPECT_NEAR could not accept it.
        if (std::isnan(k.pente))
            EXPECT_TRUE(std::isnan(p));
        else
            EXPECT_NEAR(p, k.pente, 1e-12);
        // The expected intercept is a finite number in every row, even where the slope is NaN.
        EXPECT_NEAR(o, k.origine, 1e-12);
    }
}

TEST_F(AnnotationsTest, SuppressionParGraphique) {
    auto a = NouveauCommentaire();
    auto b = NouveauCommentaire();
    OleCheck(a->Set_IDFGraphique(GA));
    // A text that is not an identifier is accepted without a failure, and the comment ends up with
    // the null graph.
    OleCheck(b->Set_IDFGraphique("pas un guid"));
    std::string g;
    OleCheck(b->Get_IDFGraphique(&g));
    EXPECT_EQ(g, GuidNulTexte);
    // No comment belongs to GB yet, so nothing may go, not even the comment with the null graph.
    OleCheck(commentaires->SupprimerCommentairesGraphique(TFctGuid::StringToGuidSecurise(GB)));
    int32_t n;
    OleCheck(commentaires->Get_NbElement(&n));
    EXPECT_EQ(n, 2);
    // Only the first comment carries GA, so the count falls from 2 to 1.
    OleCheck(commentaires->SupprimerCommentairesGraphique(TFctGuid::StringToGuidSecurise(GA)));
    OleCheck(commentaires->Get_NbElement(&n));
    EXPECT_EQ(n, 1);
    auto f1 = NouvelleFleche(), f2 = NouvelleFleche(), f3 = NouvelleFleche();
    OleCheck(f1->Set_IDFGraphique(TFctGuid::StringToGuidSecurise(GB)));
    // The first and third arrows match and the middle one does not, so the removal has to cope
    // with indexes that shift as elements go.
    OleCheck(f3->Set_IDFGraphique(TFctGuid::StringToGuidSecurise(GB)));
    OleCheck(fleches->SupprimerFlechesGraphique(TFctGuid::StringToGuidSecurise(GB)));
    OleCheck(fleches->Get_NbElement(&n));
    ASSERT_EQ(n, 1);
    ComPtr<IFleche> reste;
    OleCheck(fleches->Get_Fleche(0, reste.Put()));
    // Comparing pointers shows that the survivor is the very same object, moved from index 1 to
    // index 0.
    EXPECT_EQ(reste.Get(), f2.Get());
}

TEST_F(AnnotationsTest, BlocCommentairesAllerRetour) {
    auto c = NouveauCommentaire();
    OleCheck(c->Set_Texte("Pic à #t#"));
    OleCheck(c->Set_IDFGraphique(GA));
    // 1.5 and -2.25 are exact in binary, and the test compares them without a tolerance after the
    // round trip.
    OleCheck(c->Set_X(1.5));
    OleCheck(c->Set_Y(-2.25));
    OleCheck(c->Set_AvecFond(WB_TRUE));
    OleCheck(c->Set_CouleurFond(0x00123456));
    OleCheck(c->Set_XFin(17));
    OleCheck(c->Set_Alignement(2));
    OleCheck(c->Set_TypeCommentaire(3));
    ComPtr<IPolice> p;
    OleCheck(c->Get_Police(p.Put()));
    OleCheck(p->Set_Nom("Arial"));
    OleCheck(p->Set_Taille(14));
    OleCheck(p->Set_Style(5));
    // This second comment keeps its defaults. It brings the count to 2 and later receives the font
    // of the first.
    NouveauCommentaire();
    const std::string fichier = Fichier("pirox_commentaires_test.xml");
    // A file left by an interrupted run must not mix with the block about to be written.
    std::filesystem::remove(fichier);
    OleCheck(commentaires->Write(fichier, "BLOC-COMMENTAIRES", WB_TRUE));
    // The list is emptied so that whatever is found after Read can only come from the file.
    OleCheck(commentaires->Vider());
    OleCheck(commentaires->Read(fichier, "BLOC-COMMENTAIRES"));
    std::filesystem::remove(fichier);
    int32_t n;
    OleCheck(commentaires->Get_NbElement(&n));
    ASSERT_EQ(n, 2);
    ComPtr<ICommentaire> l;
    OleCheck(commentaires->Get_Commentaire(0, l.Put()));
    EXPECT_EQ(Texte(l), "Pic à #t#");
    std::string g;
    OleCheck(l->Get_IDFGraphique(&g));
    EXPECT_EQ(g, GA);
    double v;
    OleCheck(l->Get_X(&v));
    EXPECT_EQ(v, 1.5);
    OleCheck(l->Get_Y(&v));
    EXPECT_EQ(v, -2.25);
    WordBool b;
    OleCheck(l->Get_AvecFond(&b));
    // True is checked as any nonzero value, not as one particular number.
    EXPECT_NE(b, 0);
    TColor couleur;
    OleCheck(l->Get_CouleurFond(&couleur));
    EXPECT_EQ(couleur, 0x00123456u);
    int32_t i;
    OleCheck(l->Get_XFin(&i));
    EXPECT_EQ(i, 17);
    OleCheck(l->Get_Alignement(&i));
    EXPECT_EQ(i, 2);
    OleCheck(l->Get_TypeCommentaire(&i));
    EXPECT_EQ(i, 3);
    ComPtr<IPolice> q;
    OleCheck(l->Get_Police(q.Put()));
    std::string nom;
    OleCheck(q->Get_Nom(&nom));
    EXPECT_EQ(nom, "Arial");
    OleCheck(q->Get_Taille(&i));
    EXPECT_EQ(i, 14);
    OleCheck(q->Get_Style(&i));
    EXPECT_EQ(i, 5);
    // The font is copied into another comment.
    OleCheck(commentaires->Get_Commentaire(1, l.Put()));
    OleCheck(l->Set_Police(q.Get()));
    OleCheck(l->Get_Police(p.Put()));
    OleCheck(p->Get_Nom(&nom));
    EXPECT_EQ(nom, "Arial");
}

TEST_F(AnnotationsTest, BlocFlechesAllerRetourEtGraphiqueIllisible) {
    auto f = NouvelleFleche(1, 2, 3.5, -4);
    OleCheck(f->Set_IDFGraphique(TFctGuid::StringToGuidSecurise(GA)));
    OleCheck(f->Set_Couleur(0x00ABCDEF));
    OleCheck(f->Set_Epaisseur(3));
    OleCheck(f->Set_Style(2));
    OleCheck(f->Set_Droite(WB_TRUE));
    OleCheck(f->Set_FlecheDouble(WB_TRUE));
    auto f2 = NouvelleFleche(5, 6, 7, 8);
    OleCheck(f2->Set_IDFGraphique(TFctGuid::StringToGuidSecurise(GB)));
    std::string xml;
    OleCheck(fleches->Get_DataXML("BLOC-FLECHES", &xml));
    // Vider drops the manager's references, but f still holds its own, so the original identifier
    // can be read further down and compared with the reloaded one.
    OleCheck(fleches->Vider());
    OleCheck(fleches->Set_DataXML("BLOC-FLECHES", xml));
    int32_t n;
    OleCheck(fleches->Get_NbElement(&n));
    ASSERT_EQ(n, 2);
    ComPtr<IFleche> l;
    OleCheck(fleches->Get_Fleche(0, l.Put()));
    TGUID g, ga;
    OleCheck(l->Get_IDF(&g));
    OleCheck(f->Get_IDF(&ga));
    // The arrow's own identifier survives the round trip; reading does not draw a new one.
    EXPECT_EQ(g, ga);
    OleCheck(l->Get_IDFGraphique(&g));
    EXPECT_EQ(GuidTexte(g), GA);
    double v;
    OleCheck(l->Get_X2(&v));
    EXPECT_EQ(v, 3.5);
    OleCheck(l->Get_Y2(&v));
    EXPECT_EQ(v, -4);
    TColor c;
    OleCheck(l->Get_Couleur(&c));
    EXPECT_EQ(c, 0x00ABCDEFu);
    int32_t i;
    OleCheck(l->Get_Style(&i));
    EXPECT_EQ(i, 2);
    OleCheck(l->Get_Epaisseur(&i));
    EXPECT_EQ(i, 3);
    WordBool b;
    OleCheck(l->Get_Droite(&b));
    EXPECT_NE(b, 0);
    OleCheck(l->Get_FlecheDouble(&b));
    EXPECT_NE(b, 0);

    // One unreadable graph identifier: that arrow gets the null graph, the other keeps its own.
    const size_t p = xml.find(GA);
    ASSERT_NE(p, std::string::npos);
    xml.replace(p, GA.size(), "illisible");
    OleCheck(fleches->Vider());
    OleCheck(fleches->Set_DataXML("BLOC-FLECHES", xml));
    OleCheck(fleches->Get_NbElement(&n));
    // Both arrows are still there: a bad graph identifier costs the link to the graph, not the
    // arrow.
    ASSERT_EQ(n, 2);
    OleCheck(fleches->Get_Fleche(0, l.Put()));
    OleCheck(l->Get_IDFGraphique(&g));
    EXPECT_TRUE(g.IsNull());
    OleCheck(fleches->Get_Fleche(1, l.Put()));
    OleCheck(l->Get_IDFGraphique(&g));
    EXPECT_EQ(GuidTexte(g), GB);
}
