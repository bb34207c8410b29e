// Curves dropped on a graph window of the work plan, over the real document library: the zone each
// pane gives, the ordinate they land on, calibration of the first curve only, the abscissa pane, the
// automatic filling of a curve's own abscissa, and the whole chain from the curve list.
#include "app/graph/imageflicker.h"
#include "app/main/fichegraphique.h"
#include "app/main/framelistecourbes.h"
#include "app/main/listedetailcourbe.h"
#include "tests/app/fichegraphe_environnement.h"

namespace {

using Zone = TFicheGraphique::TZoneDepot;

class DepotGraphique : public EnvironnementFicheGraphique {
protected:
    static TInfoDragDrop Info(TOnClickSur kind, const ComPtr<ICourbe2D>& c, bool isX = false, bool isY = false) {
        TInfoDragDrop i;
        i.OnClickSur = kind;
        i.IDF1 = i.IDF2 = Idf(c);
        i.IDF1_IsX = isX;
        i.IDF2_IsY = isY;
        return i;
    }
    int32_t Nb(bool principale) {
        int32_t n = 0;
        const TGUID g = fiche->IDFGraphique();
        OleCheck(principale ? affichages->NbAffichageOrdonneePrincipale(g, &n)
                            : affichages->NbAffichageOrdonneeSecondaire(g, &n));
        return n;
    }
    int Centre() const { return frame->ImageFlickerCentre->width() / 2; }

};

TEST_F(DepotGraphique, ZoneSelonLePanneau) {
    const int w = frame->ImageFlickerCentre->width();
    ASSERT_GT(w, 100);
    struct Cas {
        TImageFlicker* pane;
        int x;
        Zone zone;
    } cas[] = {
        {frame->ImageFlickerCentre, 10, Zone::Centre},
        {frame->ImageFlickerCentre, w - 50, Zone::Centre},
        {frame->ImageFlickerCentre, w - 49, Zone::OrdonneeSecondaire},
        {frame->ImageFlickerGauche, 5, Zone::OrdonneePrincipale},
        {frame->ImageFlickerDroite, 0, Zone::OrdonneeSecondaire},
        {frame->ImageFlickerBas, w, Zone::Abscisse},
        {frame->ImageFlickerHaut, 5, Zone::Aucune},
    };
    for (const Cas& c : cas) EXPECT_EQ(fiche->ZoneDepot(c.pane, c.x), c.zone) << c.pane->objectName().toStdString() << c.x;
}

TEST_F(DepotGraphique, PremiereCourbeCalibreeEtDerniers50PixelsSurLaSecondaire) {
    const auto u = Courbe("U", {0, 1, 2}, {100, 150, 200});
    fiche->Graphique2D1DragDrop(frame->ImageFlickerCentre, Info(OCS_Courbe, u), Centre(), 50);
    EXPECT_EQ(Nb(true), 1);
    double xmin, xmax, y1min, y1max, y2min, y2max;
    bool y2 = false;
    frame->RecuperePlage(xmin, xmax, y1min, y1max, y2min, y2max, y2);
    EXPECT_LE(y1min, 100);
    EXPECT_GE(y1max, 200);

    // Later curves on the same ordinate leave the ranges alone.
    frame->AffectePlage(0, 2, 0, 1, y2min, y2max, y2, false);
    const auto i = Courbe("I", {0, 1, 2}, {500, 600, 700});
    fiche->Graphique2D1DragDrop(frame->ImageFlickerGauche, Info(OCS_Courbe, i), 3, 50);
    EXPECT_EQ(Nb(true), 2);
    frame->RecuperePlage(xmin, xmax, y1min, y1max, y2min, y2max, y2);
    EXPECT_DOUBLE_EQ(y1min, 0);
    EXPECT_DOUBLE_EQ(y1max, 1);

    const auto p = Courbe("P", {0, 1, 2}, {1, 2, 3});
    fiche->Graphique2D1DragDrop(frame->ImageFlickerCentre, Info(OCS_Courbe, p),
                                frame->ImageFlickerCentre->width() - 10, 50);
    EXPECT_EQ(Nb(false), 1);
    EXPECT_EQ(Nb(true), 2);
}

TEST_F(DepotGraphique, SurLAxeDesAbscissesAucunAffichageAjoute) {
    const auto u = Courbe("U", {0, 1, 2}, {1, 2, 3});
    const auto t = Courbe("T", {0, 1, 2}, {5, 6, 7});
    Affiche(frame, u);
    callback->Recus.clear();
    fiche->Graphique2D1DragDrop(frame->ImageFlickerBas, Info(OCS_Courbe, t), 10, 5);
    EXPECT_EQ(Nb(true), 1);
    ComPtr<IAffichage> a;
    OleCheck(affichages->Get_AffichageGraphique(fiche->IDFGraphique(), 0, a.Put()));
    TGUID abscisse{};
    OleCheck(a->Get_IDFAbscisee(&abscisse));
    EXPECT_EQ(abscisse, Idf(t));
    bool cinq = false;
    for (const TAvertissement& r : callback->Recus) cinq = cinq || r.Type == 5;
    EXPECT_TRUE(cinq);
    // Kinds the graph does not take add nothing.
    fiche->Graphique2D1DragDrop(frame->ImageFlickerCentre, Info(OCS_Constante, t), Centre(), 5);
    fiche->Graphique2D1DragDrop(frame->ImageFlickerCentre, Info(OCS_PageNextCourbe, t), Centre(), 5);
    EXPECT_EQ(Nb(true), 1);
}

TEST_F(DepotGraphique, AbscissePropreCompleteeAuPas) {
    // Without a reference display: X continues from its last value with a step of 1.
    const auto c = Courbe("C", {0, 1, 2}, {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(Valeurs(c, true).size(), 3u);
    fiche->Graphique2D1DragDrop(frame->ImageFlickerCentre, Info(OCS_Courbe, c), Centre(), 5);
    EXPECT_EQ(Valeurs(c, true), (std::vector<double>{0, 1, 2, 3, 4, 5}));

    // With a reference display on that ordinate: its X is copied, then extended with its last step.
    const auto d = Courbe("D", {7, 8}, {1, 2, 3, 4, 5, 6, 7});
    fiche->Graphique2D1DragDrop(frame->ImageFlickerGauche, Info(OCS_Courbe, d), 3, 5);
    EXPECT_EQ(Valeurs(d, true), (std::vector<double>{0, 1, 2, 3, 4, 5, 6}));

    // An abscissa longer than the ordinate is cut to it.
    const auto e = Courbe("E", {0, 1, 2, 3, 4}, {1, 2});
    fiche->RemplissageAutoDesX(Texte(e), false);
    EXPECT_EQ(Valeurs(e, true), (std::vector<double>{0, 1}));
}

TEST_F(DepotGraphique, AbscisseCommuneDesOrdonnees) {
    EXPECT_TRUE(fiche->AbscisseCommune(true).IsNull());
    EXPECT_TRUE(fiche->AbscisseCommune(false).IsNull());
    const auto u = Courbe("U", {0, 1}, {1, 2});
    Affiche(frame, u);
    // Main ordinate: every display has its abscissa: the first one's.
    EXPECT_EQ(fiche->AbscisseCommune(true), Idf(u));
    const auto v = Courbe("V", {0, 1}, {3, 4});
    Affiche(frame, v, false);
    // Secondary ordinate: every display on its own X of the same name and unit: the first curve.
    EXPECT_EQ(fiche->AbscisseCommune(false), Idf(v));
    EXPECT_FALSE(fiche->AbscisseYPresente());
}

TEST_F(DepotGraphique, CourbeGlisseeDepuisLaListe) {
    TFrameListeCourbes liste;
    TFrameListeCourbes::SetPrincipale(&liste);
    liste.resize(250, 500);
    liste.show();
    liste.fListeDetailCourbe->Resize();
    const auto u = Courbe("U", {0, 1, 2}, {1, 2, 3});
    liste.fListeDetailCourbe->Rafraichir();
    const TInfoGestion& g = liste.fListeDetailCourbe->InfoGestion(TG_Courbe);
    const QPoint depart(20, g.PositionY + g.HauteurTitre + 2);

    TMonDragControlObjectEx objet(liste.ImageFlicker1);
    objet.Depart = liste.ImageFlicker1->mapToGlobal(depart);
    constexpr TEnsembleOnClickSur kinds = EnsembleOnClickSur({OCS_Courbe, OCS_Abscisse, OCS_Representation});
    EXPECT_TRUE(DragCourbeAccepte(&objet, kinds));
    TInfoDragDrop info;
    InfoDragDrop(&objet, info);
    EXPECT_EQ(info.OnClickSur, OCS_Courbe);
    EXPECT_EQ(info.IDF1, Idf(u));
    fiche->Graphique2D1DragDrop(frame->ImageFlickerCentre, info, Centre(), 5);
    EXPECT_EQ(Nb(true), 1);

    // A drag from anywhere else designates nothing and is refused.
    QMimeData autre;
    autre.setText("U");
    EXPECT_FALSE(DragCourbeAccepte(&autre, kinds));
    InfoDragDrop(&autre, info);
    EXPECT_EQ(info.OnClickSur, OCS_Rien);
    EXPECT_TRUE(info.IDF1.IsNull());
    TFrameListeCourbes::SetPrincipale(nullptr);
}

} // namespace
