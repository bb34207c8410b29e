// The processing memory through a small window over the real document and processing libraries:
// results created once per source and found again, their settings per source, deletions, the saved
// blocks (old and new forms, damaged texts) and where a new result is placed.
#include "app/processing/memorisationtraitement.h"
#include "core/base/texte/fctguid.h"
#include "core/base/xml/fichierblocs.h"
#include "tests/app/traitement_environnement.h"

#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <limits>

namespace {

class MemoireTraitement : public EnvironnementTraitement {
protected:
    TFicheTest* FicheNommee() {
        TFicheTest* f = Fiche();
        f->Memoire().SetNomDefautNouveau("Double de ");
        return f;
    }
};

TEST_F(MemoireTraitement, UnResultatParSourceRetrouveAvecSesReglages) {
    TFicheTest* f = FicheNommee();
    const auto u = Courbe("U", {0, 1, 2, 3}, {1, 2, 3, 4});
    const auto v = Courbe("V", {0, 1, 2}, {5, 6, 7});
    f->PanelSourceDragDrop(Info(u));
    EXPECT_TRUE(f->Memoire().Destination().IsNull());
    const std::string prevu = f->Memoire().FuturNomDestination(false);
    EXPECT_EQ(prevu, "Double de U");
    const int32_t n0 = NbCourbes();

    f->Parametre = "p1";
    f->EffectuerCalcul();
    EXPECT_TRUE(f->NouvelleCourbe);
    ASSERT_EQ(NbCourbes(), n0 + 1);
    const TGUID r1 = f->Memoire().Destination();
    EXPECT_EQ(Nom(CourbeParIDF(r1)), prevu);
    EXPECT_EQ(Valeurs(CourbeParIDF(r1), false), (std::vector<double>{2, 4, 6, 8}));

    // Unchanged: the same result is refreshed.
    f->EffectuerCalcul();
    EXPECT_FALSE(f->NouvelleCourbe);
    EXPECT_EQ(NbCourbes(), n0 + 1);

    // Another source starts from the defaults and gets its own result.
    f->PanelSourceDragDrop(Info(v));
    EXPECT_EQ(f->Parametre, "defaut");
    EXPECT_TRUE(f->Memoire().Destination().IsNull());
    f->Parametre = "p2";
    f->EffectuerCalcul();
    EXPECT_EQ(NbCourbes(), n0 + 2);

    // The first source again: its result and settings, no curve created, nothing calculated.
    const int calculs = f->NbCalculs;
    f->PanelSourceDragDrop(Info(u));
    EXPECT_EQ(f->Memoire().Destination(), r1);
    EXPECT_EQ(f->Parametre, "p1");
    EXPECT_EQ(NbCourbes(), n0 + 2);
    EXPECT_EQ(f->NbCalculs, calculs);
    EXPECT_EQ(f->Memoire().ListeSourceYX().size(), 2u);
}

TEST_F(MemoireTraitement, SuppressionDuResultatPuisDeLaSource) {
    TFicheTest* f = FicheNommee();
    const auto u = Courbe("U", {0, 1, 2}, {1, 2, 3});
    f->PanelSourceDragDrop(Info(u));
    f->EffectuerCalcul();
    const ComPtr<ICourbe2D> r1 = CourbeParIDF(f->Memoire().Destination());
    const std::string texteR1 = Texte(r1);
    OleCheck(courbes->SupprimerCourbe(r1.Get()));
    f->VerifieCourbe(texteR1);

    // The stale entry goes at the next drop; the next calculation makes a fresh result.
    f->PanelSourceDragDrop(Info(u));
    EXPECT_TRUE(f->Memoire().Destination().IsNull());
    const int32_t n = NbCourbes();
    f->EffectuerCalcul();
    EXPECT_TRUE(f->NouvelleCourbe);
    EXPECT_EQ(NbCourbes(), n + 1);
    EXPECT_NE(Texte(CourbeParIDF(f->Memoire().Destination())), texteR1);

    // The source deleted: the window is empty again.
    const std::string texteU = Texte(u);
    OleCheck(courbes->SupprimerCourbe(u.Get()));
    f->VerifieCourbe(texteU);
    EXPECT_TRUE(f->Memoire().Source().IsNull());
    EXPECT_EQ(f->PanelSource->text().toStdString(), "Glisser la courbe source ici...");
    EXPECT_EQ(f->PanelDestination->text().toStdString(), "Glisser la courbe destination ici...");
    EXPECT_FALSE(f->BoutonCalcul->isEnabled());
    EXPECT_TRUE(f->Memoire().ListeSourceYX().empty());
}

TEST_F(MemoireTraitement, BlocsDeLaFenetreRelusTels) {
    TFicheTest* f = FicheNommee();
    const auto u = Courbe("U", {0, 1, 2}, {1, 2, 3});
    f->PanelSourceDragDrop(Info(u));
    const std::string parametre = "si(a<b;1;2) > 0\r\nX[i-1] + Y[i]\r\n& reste";
    f->Parametre = parametre;
    f->EffectuerCalcul();
    const TGUID resultat = f->Memoire().Destination();

    const std::string bloc = f->Memoire().GetDataXML("BLOC-TESTPARAMETRES");
    size_t precedent = 0;
    for (const char* e :
         {"<LISTEDATATEXT>", "<LISTESOURCEYXTEXT>", "<LISTESOURCE2YXTEXT>", "<LISTEDESTINATIONTEXT>",
          "<SOURCETEXT>", "<SOURCEXTEXT>", "<SOURCE2TEXT>", "<SOURCE2XTEXT>", "<DESTINATIONTEXT>",
          "<SOURCE_ISX>", "<SOURCEX_ISY>", "<SOURCE2_ISX>", "<SOURCE2X_ISY>"}) {
        const size_t p = bloc.find(e);
        ASSERT_NE(p, std::string::npos) << e;
        EXPECT_GT(p, precedent) << e;
        precedent = p;
    }

    const std::string fichier =
        (std::filesystem::temp_directory_path() / "pirox-traitement-blocs.pxd").string();
    f->Ecrire(fichier, "BLOC-TEST", true);
    std::string texte;
    uint64_t taille = 0;
    bool bom = false;
    ASSERT_TRUE(fichierblocs::LitTexte(fichier, texte, taille, bom));
    std::filesystem::remove(fichier);
    EXPECT_NE(texte.find("BLOC-TEST FICHE"), std::string::npos);
    EXPECT_NE(texte.find("BLOC-TESTPARAMETRES"), std::string::npos);

    TFicheTest* relue = FicheNommee();
    relue->Lire(texte, "BLOC-TEST");
    EXPECT_EQ(relue->Memoire().Source(), Idf(u));
    EXPECT_EQ(relue->Memoire().Destination(), resultat);
    EXPECT_EQ(relue->Memoire().GetData(), parametre);
    EXPECT_EQ(relue->Parametre, parametre);
    EXPECT_TRUE(relue->BoutonCalcul->isEnabled());
}

TEST_F(MemoireTraitement, FormesAnciennesEtTextesAbimes) {
    // Brackets of the text are escaped before "<" and ">" become brackets.
    EXPECT_EQ(TMemorisationTraitement::EncodeDonnees("X[i-1]<2>"), "X&#91;i-1&#93;[2]");
    EXPECT_EQ(TMemorisationTraitement::DecodeDonnees("X&#91;i-1&#93;[2]"), "X[i-1]<2>");
    // An older document's brackets stand for "<" and ">".
    EXPECT_EQ(TMemorisationTraitement::DecodeDonnees("si(a[b;1;2)]0"), "si(a<b;1;2)>0");

    const auto u = Courbe("U", {0, 1}, {1, 2});
    TMemorisationTraitement m;
    m.FSource = m.FSourceX = Idf(u);
    m.FListeSourceYX = {"k1/", "k2/", GUIDToString(Idf(u)) + "-" + GUIDToString(Idf(u)) + "/"};
    m.FListeSource2YX = {"", "", ""};
    m.FListeDestination = {"", "", ""};
    m.FListeData = {"d1"};
    const std::string bloc = m.GetDataXML("T");

    // A short data list is padded: re-processing the third entry reads and writes within the list.
    TMemorisationTraitement courte;
    courte.SetDataXML("T", bloc);
    EXPECT_EQ(courte.ListeData().size(), 3u);
    EXPECT_EQ(courte.GetData(), "");
    EXPECT_TRUE(courte.ValidationDuTraitement("nouveau", false));
    EXPECT_EQ(courte.ListeData().front(), "nouveau");

    // A damaged GUID text reads as the null GUID, without error.
    std::string abime = bloc;
    const std::string g = GUIDToString(Idf(u));
    for (size_t p = abime.find(g); p != std::string::npos; p = abime.find(g, p + 1))
        abime.replace(p, 5, "{ZZZZ");
    TMemorisationTraitement relue;
    EXPECT_NO_THROW(relue.SetDataXML("T", abime));
    EXPECT_TRUE(relue.Source().IsNull());
    EXPECT_TRUE(relue.SourceX().IsNull());
}

TEST_F(MemoireTraitement, PlacementDuResultat) {
    TFrameGraphique2D* frame = Frame();
    const auto u = Courbe("U", {0, 1, 2}, {1, 2, 3});
    Affiche(frame, u);
    struct Cas {
        const char* nom;
        bool axeDroit, nePasAfficher, nouvelleFenetre;
        int32_t mode, bits;
        std::string texte;
    };
    const std::string graphe = frame->Get_IDF() + "¤0";
    for (const Cas& c : {Cas{"principale", false, false, false, 7, 1, graphe},
                         Cas{"secondaire", true, false, false, 7, 3, graphe},
                         Cas{"nulle part", false, true, false, 0, 0, ""},
                         Cas{"nouvelle fenêtre", false, false, true, 1, 0, "¤0"}}) {
        SCOPED_TRACE(c.nom);
        TFicheTest* f = FicheNommee();
        f->Memoire().FSurAxeDroit = c.axeDroit;
        f->Memoire().FNePASAfficher = c.nePasAfficher;
        f->Memoire().fNouvelleFenetre = c.nouvelleFenetre;
        f->PanelSourceDragDrop(Info(u));
        callback->Recus.clear();
        // The new-window placement is left undone, so that the window places it next to the source.
        auto reaction = callback->Reaction;
        if (c.nouvelleFenetre) callback->Reaction = {};
        f->EffectuerCalcul();
        callback->Reaction = reaction;
        const std::string d = GUIDToString(f->Memoire().Destination());
        const auto places = Recus(48);
        if (c.mode == 0) {
            EXPECT_TRUE(places.empty());
        } else {
            ASSERT_GE(places.size(), 1u);
            EXPECT_EQ(places[0].P1, c.mode);
            EXPECT_EQ(places[0].P2, c.bits);
            EXPECT_EQ(places[0].P3, d + "\r\n" + d + "\r\n" + c.texte + "\r\n");
            if (c.nouvelleFenetre) {
                ASSERT_EQ(places.size(), 2u);
                EXPECT_EQ(places[1].P1, 7);
                EXPECT_EQ(places[1].P2, 1);
                EXPECT_EQ(places[1].P3, d + "\r\n" + d + "\r\n" + graphe + "\r\n");
            }
        }
        // Then message 4, after the placement.
        ASSERT_FALSE(callback->Recus.empty());
        EXPECT_EQ(callback->Recus.back().Type, 4);
        EXPECT_EQ(callback->Recus.back().P3, "");
    }
    // The first result is drawn on the graph that shows the source, on its main ordinate.
    int32_t n = 0;
    OleCheck(affichages->NbAffichageOrdonneePrincipale(TFctGuid::StringToGuidSecurise(frame->Get_IDF()), &n));
    EXPECT_GE(n, 2);
    OleCheck(affichages->NbAffichageOrdonneeSecondaire(TFctGuid::StringToGuidSecurise(frame->Get_IDF()), &n));
    EXPECT_EQ(n, 1);
}

// The sorted, NaN-free copy of the source is built once per calculation cycle: every request of the
// cycle gets that copy (the same values and CRC as a copy built alone); outside a cycle each request
// builds its own, so later changes of the source are seen.
TEST_F(MemoireTraitement, CopieDeLaSourceUneFoisParCycle) {
    struct TFicheCompte : TFicheTest {
        void Calcul() override {
            Vues.push_back(Memoire().FournirSource().Get());
            Vues.push_back(Memoire().FournirSource().Get());
            TFicheTest::Calcul();
        }
        std::vector<ICourbe2D*> Vues;
    };
    auto* f = Fiche<TFicheCompte>();
    f->Memoire().fTrier = true;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto u = Courbe("U", {3, 1, nan, 2, 1}, {30, 10, 99, 20, 11});
    f->PanelSourceDragDrop(Info(u));
    TMemorisationTraitement& m = f->Memoire();

    const ComPtr<ICourbe2D> a = m.FournirSource(), b = m.FournirSource();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(Valeurs(a, true), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Valeurs(a, false)[1], 20);
    const uint32_t crc = m.CRC_Source();
    {
        const TMemorisationTraitement::TSourceRetenue retenue(m);
        const ComPtr<ICourbe2D> c = m.FournirSource();
        EXPECT_EQ(m.FournirSource().Get(), c.Get());
        EXPECT_EQ(Valeurs(c, true), Valeurs(a, true));
        EXPECT_EQ(Valeurs(c, false), Valeurs(a, false));
        EXPECT_EQ(m.CRC_Source(), crc);
        // Another request (unsorted) is not answered with the held copy.
        m.fTrier = false;
        EXPECT_EQ(Valeurs(m.FournirSource(), true).size(), 4u);
        m.fTrier = true;
    }

    f->EffectuerCalcul();
    ASSERT_EQ(f->Vues.size(), 2u);
    EXPECT_EQ(f->Vues[0], f->Vues[1]);
    std::vector<double> r = Valeurs(CourbeParIDF(m.Destination()), false);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1], 2 * 20);
    EXPECT_EQ(r[2], 2 * 30);

    // A change of the source between two cycles reaches the next one.
    OleCheck(Variable(u, false)->Set_Valeur(40, 0));
    f->EffectuerCalcul();
    r = Valeurs(CourbeParIDF(m.Destination()), false);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2], 2 * 40);
    EXPECT_NE(m.CRC_Source(), crc);
}

// An operation that only reads its source works on the document's curve itself when that curve is
// already its own combined copy; otherwise, and when the result is the source, on the copy.
TEST_F(MemoireTraitement, SourceEnPlaceSeulementQuandLaCopieNeChangeraitRien) {
    TFicheTest* f = Fiche();
    TMemorisationTraitement& m = f->Memoire();
    m.fTrier = true;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Cas {
        const char* nom;
        std::vector<double> x, y;
        bool enPlace;
    };
    const Cas cas[] = {
        {"triée, sans NaN", {0, 1, 2, 3}, {5, 6, 7, 8}, true},
        {"abscisses désordonnées", {0, 2, 1, 3}, {5, 6, 7, 8}, false},
        {"abscisse répétée", {0, 1, 1, 3}, {5, 6, 7, 8}, false},
        {"NaN en ordonnée", {0, 1, 2, 3}, {5, nan, 7, 8}, false},
        {"infini en abscisse", {0, 1, 2, inf}, {5, 6, 7, 8}, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto u = Courbe(std::string("S") + std::to_string(&c - cas), c.x, c.y);
        f->PanelSourceDragDrop(Info(u));
        const ComPtr<ICourbe2D> s = m.SourceEnPlace();
        ASSERT_TRUE(s);
        EXPECT_EQ(s.Get() == u.Get(), c.enPlace);
        EXPECT_EQ(Valeurs(s, true), Valeurs(m.FournirSource(), true));
        EXPECT_EQ(Valeurs(s, false), Valeurs(m.FournirSource(), false));
    }
    // Unsorted requests take abscissas in any order.
    m.fTrier = false;
    const auto v = Courbe("V", {0, 2, 1}, {5, 6, 7});
    f->PanelSourceDragDrop(Info(v));
    EXPECT_EQ(m.SourceEnPlace().Get(), v.Get());
    // A result written over its source, and another curve as abscissa, need the copy.
    TGUID gv{};
    OleCheck(v->Get_IDF(&gv));
    m.SetDestination(gv);
    EXPECT_NE(m.SourceEnPlace().Get(), v.Get());
    const auto w = Courbe("W", {0, 1, 2}, {1, 2, 3});
    f->PanelSourceDragDrop(Info(v, w));
    EXPECT_NE(m.SourceEnPlace().Get(), v.Get());
    EXPECT_NE(m.SourceEnPlace().Get(), w.Get());
}

} // namespace
