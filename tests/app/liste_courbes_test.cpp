// The curve list of the main window over the real document library: zones laid out by the height,
// pages and their arrows, what lies under a point (curve, abscissa line, constant, arrow, nothing),
// the Shift block and its deletion, what a drag carries and the name of what is dragged; read from its
// right in a language written from right to left.
#include "app/graph/imageflicker.h"
#include "app/main/framelistecourbes.h"
#include "app/main/listedetailcourbe.h"
#include "app/main/questionneur.h"
#include "shared/constantes.h"
#include "tests/app/graph_environnement.h"
#include "tests/app/liste_courbes_environnement.h"

#include <QGuiApplication>
#include <QImage>

namespace {

class ListeCourbes : public EnvironnementListeCourbes<EnvironnementGraphe> {
protected:
    void SetUp() override {
        EnvironnementListeCourbes::SetUp();
        // Every question is kept and answered Yes at once, so a deletion goes through without a
        // dialog waiting for the user.
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue, const std::string& texte, uint32_t) {
            Questions.push_back(texte);
            return reponse::Oui;
        });
    }
    void TearDown() override {
        // The answering function holds a pointer to this fixture, so it is taken away before
        // anything else is torn down.
        TQuestionneur::InstalleRepondeur({});
        EnvironnementListeCourbes::TearDown();
    }
    // Both results start as "nothing", so a search that leaves them untouched reads as index -1
    // and OCS_Rien.
    std::pair<int, TOnClickSur> Sous(QPoint p) {
        int index = -1;
        TOnClickSur kind = OCS_Rien;
        liste->TrouveElement(p.x(), p.y(), index, kind);
        return {index, kind};
    }
    ComPtr<IConstantes> Constantes() {
        ComPtr<IConstantes> c;
        OleCheck(edition->Constantes(c.Put()));
        return c;
    }

    std::vector<std::string> Questions;
};

// In a language written from right to left the list reads from its right: the curve's colour square
// and its name lie at the right edge, as they lie at the left otherwise.
TEST_F(ListeCourbes, LueDepuisSaDroiteDeDroiteAGauche) {
    const ComPtr<ICourbe2D> c = Courbe("U", {0, 1}, {1, 2});
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    // Red is the low byte of the colour, so this is the pure red looked for in the pixels below.
    OleCheck(y->Set_Couleur(0x0000FF));
    for (const Qt::LayoutDirection sens : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(sens);
        // The direction belongs to the whole application, so the list must be laid out and drawn
        // again after the change, and the usual direction put back at the end of the test.
        QGuiApplication::setLayoutDirection(sens);
        Taille(400);
        liste->Rafraichir();
        const QImage& image = *frame->ImageFlicker1->GetCalque(0);
        const TInfoGestion& g = liste->InfoGestion(TG_Courbe);
        const int haut = g.PositionY + g.HauteurTitre, bas = haut + g.HauteurLigne;
        // The square's red columns, and the columns of the name's ink on the row.
        int rougeMin = image.width(), rougeMax = -1, encreMin = image.width(), encreMax = -1;
        for (int py = haut; py < bas && py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px) {
                const QColor k = image.pixelColor(px, py);
                if (k.alpha() == 0) continue;
                // Red has to be tested before the ink: pure red has a grey level of 255 * 11 / 32
                // = 87, which lies between 40 and 110 and would be counted as part of the name.
                if (k.red() > 200 && k.green() < 60 && k.blue() < 60) {
                    rougeMin = std::min(rougeMin, px);
                    rougeMax = std::max(rougeMax, px);
                } else if (qGray(k.rgb()) > 40 && qGray(k.rgb()) < 110) {
                    // The name's ink (dark grey), not the square's border nor the list's frame.
                    encreMin = std::min(encreMin, px);
                    encreMax = std::max(encreMax, px);
                }
            }
        // A maximum still at -1 means that no such pixel was found. The minimum would then still
        // be the image width, and the right-hand checks on it would pass for nothing.
        ASSERT_GE(rougeMax, 0);
        ASSERT_GE(encreMax, 0);
        const int w = image.width();
        if (sens == Qt::LeftToRight) {
            EXPECT_LE(rougeMax, 12);
            EXPECT_LE(encreMin, 20);
            EXPECT_LT(encreMax, w / 2);
        } else {
            // The left-hand limits mirrored: column 12 from the left becomes w - 1 - 12 = w - 13,
            // and column 20 becomes w - 21.
            EXPECT_GE(rougeMin, w - 13);
            EXPECT_GE(encreMax, w - 21);
            EXPECT_GT(encreMin, w / 2);
        }
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(ListeCourbes, ZonesSelonLaHauteur) {
    struct Cas {
        int h, zoneBasse;
    } cas[] = {{200, 50}, {400, 80}, {1000, 150}};
    for (const Cas& c : cas) {
        Taille(c.h);
        EXPECT_EQ(liste->InfoGestion(TG_Constante).Hauteur, c.zoneBasse) << c.h;
        EXPECT_EQ(liste->InfoGestion(TG_Representation).Hauteur, c.zoneBasse) << c.h;
        EXPECT_EQ(liste->InfoGestion(TG_Constante).PositionY, c.h - c.zoneBasse);
        // The two lower zones have the same height and the curves take the rest: at 400, 400 - 2 *
        // 80 = 240.
        EXPECT_EQ(liste->InfoGestion(TG_Courbe).Hauteur, c.h - 2 * c.zoneBasse);
    }
}

TEST_F(ListeCourbes, PagesEtFleches) {
    for (int i = 0; i < 25; ++i) Courbe("C" + std::to_string(i), {0, 1}, {1, 2});
    Taille(400);
    // A reference and not a copy: the page number read after each click is the list's current one.
    const TInfoGestion& g = liste->InfoGestion(TG_Courbe);
    const int parPage = g.NbLigneParPage;
    ASSERT_GT(parPage, 1);
    ASSERT_LT(parPage, 25);
    // Division rounded up: with 10 rows a page, (25 + 9) / 10 gives 3 pages, the last one partly
    // filled.
    EXPECT_EQ(g.NbPage, (25 + parPage - 1) / parPage);
    const QPoint suivant = g.RectSuivant.center(), precedent = g.RectPrecedent.center();
    EXPECT_EQ(Sous(suivant).second, OCS_PageNextCourbe);
    // On the first page the place of the previous arrow designates something else; it becomes an
    // arrow from the second page on.
    EXPECT_NE(Sous(precedent).second, OCS_PagePrevCourbe);
    EXPECT_EQ(Sous(Ligne(TG_Courbe, 0)), std::make_pair(0, OCS_Courbe));

    liste->Flicker_Click(suivant.x(), suivant.y());
    EXPECT_EQ(g.PageCourante, 1);
    // The index counts from the start of the whole list, not of the page: the top row of the
    // second page is curve number parPage.
    EXPECT_EQ(Sous(Ligne(TG_Courbe, 0)).first, parPage);
    EXPECT_EQ(Sous(precedent).second, OCS_PagePrevCourbe);
    while (g.PageCourante < g.NbPage - 1) liste->Flicker_Click(suivant.x(), suivant.y());
    // On the last page the next arrow is gone: a click at its place does nothing.
    EXPECT_NE(Sous(suivant).second, OCS_PageNextCourbe);
    const int derniere = g.PageCourante;
    liste->Flicker_Click(suivant.x(), suivant.y());
    EXPECT_EQ(g.PageCourante, derniere);
    // Rows past the last curve designate nothing.
    const int surLaPage = 25 - derniere * parPage;
    // A full last page has no free row to try: 5 rows a page leave 25 - 4 * 5 = 5 curves on it.
    // With 10 a page, 5 curves remain and row 5 is the first empty one.
    if (surLaPage < parPage) {
        EXPECT_EQ(Sous(Ligne(TG_Courbe, surLaPage)).second, OCS_Rien);
    }
}

TEST_F(ListeCourbes, LigneDAbscisseSeulementPourUneCourbeAvecX) {
    Courbe("U", {0, 1}, {1, 2});
    ComPtr<ICourbe2D> sansX;
    OleCheck(courbes->CreationCourbe2DEx("V", "tV", "", "", 2, WB_FALSE, WB_FALSE, sansX.Put()));
    Taille(500);
    // Distance from the top of a row to a point just below the curve's name, where the abscissa
    // line is. Ligne points one pixel inside the row, hence the - 1 where this is added.
    const int e = TListeDetailCourbe::HauteurTexteNom + 2;
    QPoint p = Ligne(TG_Courbe, 0);
    EXPECT_EQ(Sous({20, p.y() - 1 + e}), std::make_pair(0, OCS_Abscisse));
    p = Ligne(TG_Courbe, 1);
    // The same place under a curve without abscissa still designates the curve itself.
    EXPECT_EQ(Sous({20, p.y() - 1 + e}), std::make_pair(1, OCS_Courbe));
}

TEST_F(ListeCourbes, BlocShiftSupprimeDuDernierAuPremier) {
    for (int i = 0; i < 6; ++i) Courbe("C" + std::to_string(i), {0, 1}, {1, 2});
    Taille(600);
    std::vector<std::string> supprimees;
    // Called before each deletion, so the curve can still be found in the document by its
    // identifier and its name read.
    liste->OnAvantSuppressionCourbe = [&](const std::string& idf) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(idf), c.Put()));
        std::string nom;
        OleCheck(Variable(c, false)->Get_Nom(&nom));
        supprimees.push_back(nom);
    };
    QPoint p = Ligne(TG_Courbe, 2);
    liste->Flicker_MouseMove(p.x(), p.y(), Qt::ShiftModifier);
    p = Ligne(TG_Courbe, 5);
    liste->Flicker_MouseMove(p.x(), p.y(), Qt::ShiftModifier);
    EXPECT_EQ(liste->IndexFocused(), 5);
    // The count is signed and includes the focused row: from row 5, -4 covers rows 5, 4, 3 and 2.
    EXPECT_EQ(liste->NbFocused(), -4);
    liste->Flicker_KeyDown(Qt::Key_Delete);
    EXPECT_EQ(Questions, (std::vector<std::string>{"Voulez vous supprimer ces courbes ?"}));
    // Deleting from the last to the first leaves the indexes of the curves still to be deleted
    // unchanged.
    EXPECT_EQ(supprimees, (std::vector<std::string>{"C5", "C4", "C3", "C2"}));
    int32_t n = 0;
    OleCheck(courbes->Get_NbElement(&n));
    EXPECT_EQ(n, 2);

    // One constant, without Shift.
    OleCheck(Constantes()->AjouteConstante("k", 2.5));
    // The constant was added straight to the document, so the list is refreshed before its row is
    // pointed at.
    liste->Rafraichir();
    p = Ligne(TG_Constante, 0);
    liste->Flicker_MouseMove(p.x(), p.y(), Qt::NoModifier);
    liste->Flicker_KeyDown(Qt::Key_Delete);
    // A single element is named in the question, unlike a block. The last question is read because
    // the one about the curves is still in the list.
    EXPECT_EQ(Questions.back(), "Voulez vous supprimer le scalaire : k");
    int32_t k = 0;
    OleCheck(Constantes()->Get_NbConstante(&k));
    EXPECT_EQ(k, 0);
}

TEST_F(ListeCourbes, CeQueTransporteUnGlisser) {
    const auto u = Courbe("U", {0, 1}, {1, 2});
    OleCheck(Constantes()->AjouteConstante("k", 2.5));
    Taille(500);
    TInfoDragDrop info;
    QPoint p = Ligne(TG_Courbe, 0);
    liste->DetermineIDFDrag(p.x(), p.y(), info);
    EXPECT_EQ(info.OnClickSur, OCS_Courbe);
    EXPECT_EQ(info.IDF1, Idf(u));
    // A curve's row gives the same identifier twice; the abscissa line below tells the two apart
    // by its flags, X first, then Y.
    EXPECT_EQ(info.IDF2, Idf(u));
    EXPECT_FALSE(info.IDF1_IsX);

    const int e = TListeDetailCourbe::HauteurTexteNom + 2;
    liste->DetermineIDFDrag(20, p.y() - 1 + e, info);
    EXPECT_EQ(info.OnClickSur, OCS_Abscisse);
    EXPECT_TRUE(info.IDF1_IsX);
    EXPECT_TRUE(info.IDF2_IsY);

    p = Ligne(TG_Constante, 0);
    liste->DetermineIDFDrag(p.x(), p.y(), info);
    EXPECT_EQ(info.OnClickSur, OCS_Constante);
    std::string idf;
    OleCheck(Constantes()->Get_IDF(0, &idf));
    EXPECT_EQ(GUIDToString(info.IDF1), idf);
    // The same structure serves for all the calls, so this also shows that the second identifier
    // left by the curve is cleared.
    EXPECT_TRUE(info.IDF2.IsNull());

    liste->DetermineIDFDrag(200, 2, info);
    EXPECT_EQ(info.OnClickSur, OCS_Rien);
    EXPECT_TRUE(info.IDF1.IsNull());

    // The names a target reads: the ordinate's, "X.Y" for the abscissa line, the constant's.
    TMonDragControlObjectEx objet(frame->ImageFlicker1);
    std::string nom;
    // The start of a drag is kept in screen coordinates, so the points of the list are converted
    // before they are stored.
    objet.Depart = frame->ImageFlicker1->mapToGlobal(QPoint(20, Ligne(TG_Courbe, 0).y() - 1 + e));
    NomObjetDrag(&objet, nom);
    EXPECT_EQ(nom, "tU.U");
    objet.Depart = frame->ImageFlicker1->mapToGlobal(Ligne(TG_Courbe, 0));
    NomObjetDrag(&objet, nom);
    EXPECT_EQ(nom, "U");
    ComPtr<ICourbe2D> c;
    CourbeDragDrop(&objet, c);
    EXPECT_EQ(Idf(c), Idf(u));
    objet.Depart = frame->ImageFlicker1->mapToGlobal(Ligne(TG_Constante, 0));
    NomObjetDrag(&objet, nom);
    EXPECT_EQ(nom, "k");
    CourbeDragDrop(&objet, c);
    // The variable still held U from the call above: a constant must empty it, not leave the
    // previous curve there.
    EXPECT_FALSE(c);
}

TEST_F(ListeCourbes, SansRepresentationNiConstanteLesZonesRestentVides) {
    Courbe("U", {0, 1}, {1, 2});
    Taille(500);
    EXPECT_EQ(liste->InfoGestion(TG_Representation).NbElement, 0);
    EXPECT_EQ(liste->InfoGestion(TG_Constante).NbElement, 0);
    const QImage& calque = *frame->ImageFlicker1->GetCalque(0);
    // From the top of the representations down to the bottom of the image, which takes in the
    // constants' zone too.
    const int haut = liste->InfoGestion(TG_Representation).PositionY;
    int dessines = 0;
    for (int y = haut; y < calque.height(); ++y)
        for (int x = 0; x < calque.width(); ++x) dessines += Brut(calque, x, y) != TImageFlicker::Transparent;
    // An empty zone draws nothing at all, not even a title: every pixel keeps the transparent
    // value.
    EXPECT_EQ(dessines, 0);
    // The curve itself is drawn, with its name.
    int courbe = 0;
    for (int y = 0; y < haut; ++y)
        for (int x = 0; x < calque.width(); ++x) courbe += Brut(calque, x, y) != TImageFlicker::Transparent;
    EXPECT_GT(courbe, 50);
}

} // namespace
