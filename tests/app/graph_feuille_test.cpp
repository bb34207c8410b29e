// Scales and the graph sheet: orthonormal frame, range setters with zero concordance, wheel and
// drag zoom, loading order, the "Graph" element, the tools' protocol and mouse routing.
#include "app/graph/ensembleadaptation.h"
#include "app/graph/feuillegraphique.h"
#include "app/graph/imageflicker.h"
#include "tests/app/graph_environnement.h"

#include <QPainter>
#include <cmath>

namespace {

using Echelles = EnvironnementGraphe;

TEST_F(Echelles, OrthonormalFrameAndConversions) {
    TEnsembleAdaptation a;
    a.SetTailleSansPanneau(200, 100);
    a.FRepereOrthonorme = true;
    // The main ordinate wins only when its real span is at least the abscissa's.
    a.ModifPlage(0, 10, 0, 5, 0, 5, PO_Maximum);
    // 10 units over 200 pixels and 5 over 100 are both 0.05 unit a pixel, so the frame is already
    // orthonormal and the ranges pass unchanged.
    EXPECT_DOUBLE_EQ(Min1(a.OrdonneePrincipale.Get()), 0.0);
    EXPECT_DOUBLE_EQ(Max1(a.OrdonneePrincipale.Get()), 5.0);
    EXPECT_DOUBLE_EQ(Max1(a.Abscisse.Get()), 10.0);
    a.ModifPlage(0, 10, 0, 20, 0, 20, PO_Maximum); // now the ordinate wins: u = 0.2
    // 20 units over 100 pixels are 0.2 a pixel; the abscissa then needs 0.2 x 200 = 40 units, laid
    // around its middle 5: -15 to 25.
    EXPECT_DOUBLE_EQ(Min1(a.Abscisse.Get()), 5 - 20.0);
    EXPECT_DOUBLE_EQ(Max1(a.Abscisse.Get()), 5 + 20.0);
    // Zero concordance: the secondary takes exactly the main range.
    a.FConcordanceZEro = true;
    // The secondary is given 100 to 200 on purpose: with the main ordinate as reference those
    // values must be dropped.
    a.ModifPlage(0, 10, -3, 7, 100, 200, PO_OrdonneePrincipale);
    EXPECT_DOUBLE_EQ(Min1(a.OrdonneeSecondaire.Get()), Min1(a.OrdonneePrincipale.Get()));
    EXPECT_DOUBLE_EQ(Max1(a.OrdonneeSecondaire.Get()), Max1(a.OrdonneePrincipale.Get()));
    // A logarithmic abscissa takes the ranges unchanged.
    OleCheck(a.Abscisse->Set_EchelleLog(WB_TRUE));
    // A logarithmic axis has no constant number of units per pixel, so there is nothing to
    // equalise although the orthonormal flag is still set.
    a.ModifPlage(1, 1000, 0, 5, 0, 5, PO_Maximum);
    EXPECT_DOUBLE_EQ(Max1(a.OrdonneePrincipale.Get()), 5.0);
    EXPECT_DOUBLE_EQ(Min1(a.Abscisse.Get()), 1.0);
    OleCheck(a.Abscisse->Set_EchelleLog(WB_FALSE));
    a.FRepereOrthonorme = false;
    // Ten units over 200 pixels again, 0.05 a pixel: 5 falls on pixel 100. The ordinate has 20
    // units over 100 pixels.
    a.ModifPlage(0, 10, -10, 10, -10, 10, PO_Abscisse);
    EXPECT_EQ(a.AbscisseReelToPixel(5), 100);
    EXPECT_EQ(a.AbscisseReelToPixel(0.025), 0);  // 0.5 pixel: halves go to the even neighbour
    EXPECT_EQ(a.AbscisseReelToPixel(0.075), 2);  // 1.5 pixel
    // Far values stop at the largest int, on either side, instead of overflowing the conversion.
    // For the ordinate the sign turns round, as its pixels are counted downwards from the maximum.
    EXPECT_EQ(a.AbscisseReelToPixel(1e300), 2147483647);
    EXPECT_EQ(a.AbscisseReelToPixel(-1e300), -2147483647);
    EXPECT_EQ(a.OrdonneeReelToPixel(1e300, true), -2147483647);
    EXPECT_EQ(a.OrdonneeReelToPixel(10, true), 0);
    EXPECT_DOUBLE_EQ(a.OrdonneePixelToReel(100, true), -10.0);
}

using Feuille = EnvironnementGraphe;

TEST_F(Feuille, RangeSettersOrderIgnoreAndLoad) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    s.ModifiePlageAbscisse(0, 10);
    s.SetMinAbscisse(50); // keeps the maximum, then ordered
    EXPECT_DOUBLE_EQ(s.MinAbscisse(), 10);
    EXPECT_DOUBLE_EQ(s.MaxAbscisse(), 50);
    s.ModifiePlageAbscisse(3, 3);
    s.ModifiePlageAbscisse(NaNGraphe(), 4);
    EXPECT_DOUBLE_EQ(s.MinAbscisse(), 10); // equal or NaN bounds are ignored
    // While loading, a minimum waits for its maximum (a bound plus one is the bound beyond 2^53).
    s.Chargement = true;
    // Alone, 50 would meet the maximum of 50 and make an empty range. It is held until
    // SetMaxAbscisse brings 80, and the two are applied together.
    s.SetMinAbscisse(50);
    EXPECT_DOUBLE_EQ(s.MinAbscisse(), 10);
    EXPECT_DOUBLE_EQ(s.MaxAbscisse(), 50);
    s.SetMaxAbscisse(80);
    s.Chargement = false;
    EXPECT_DOUBLE_EQ(s.MinAbscisse(), 50);
    EXPECT_DOUBLE_EQ(s.MaxAbscisse(), 80);
    // Ranges narrower than 5e-9 are ignored by AffectePlage.
    f->AffectePlage(0, 1e-9, -1, 1, -1, 1, false, false);
    EXPECT_DOUBLE_EQ(s.MinAbscisse(), 50);
}

TEST_F(Feuille, WheelZoomsAroundTheMiddle) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    struct Cas {
        int delta;
        double mn, mx;
    };
    for (const Cas& c : {Cas{120, 1, 9}, Cas{-120, -1, 11}}) {
        // Set again at each pass, or the second zoom would start from the first one's result. A
        // notch of 120 moves each bound by a tenth of the span of 10, inwards or outwards.
        f->AffectePlage(0, 10, 0, 10, 0, 10, false, false);
        bool traite = false;
        s.GestionWheel(c.delta, traite);
        EXPECT_NEAR(s.MinAbscisse(), c.mn, 1e-12) << c.delta;
        EXPECT_NEAR(s.MaxAbscisse(), c.mx, 1e-12) << c.delta;
        EXPECT_NEAR(s.MinOrdonneePrincipale(), c.mn, 1e-12) << c.delta;
        EXPECT_NEAR(s.MaxOrdonneePrincipale(), c.mx, 1e-12) << c.delta;
    }
    // No zoom while a copy rectangle is being dragged.
    s.CopieGraphique()->Execute(true);
    s.CopieGraphique()->SourisDown(Qt::LeftButton, 5, 5);
    bool traite = false;
    s.GestionWheel(120, traite);
    // -1 is what the last pass left; a zoom in would have brought the minimum to 0.2.
    EXPECT_NEAR(s.MinAbscisse(), -1, 1e-12);
}

TEST_F(Feuille, DragMovesTheRangesInMovingWindowMode) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    f->AffectePlage(0, 10, 0, 10, 0, 10, false, false);
    // Data units covered by one pixel, read from the real width, since the plotting area is
    // narrower than the frame.
    const double parPixelX = 10.0 / f->ImageFlickerCentre->width();
    s.GestionGlisser(Qt::NoModifier, Qt::LeftButton, 100, 50); // the press: no step yet
    EXPECT_FALSE(s.GestionGlisser(Qt::NoModifier, Qt::LeftButton, 90, 50)); // not in moving-window mode
    f->SetFenetreMouvante(true);
    EXPECT_TRUE(s.GestionGlisser(Qt::NoModifier, Qt::LeftButton, 80, 50));
    // Ten pixels and not twenty: the call at 90, though refused, still moved the reference point
    // on from 100.
    EXPECT_NEAR(s.MinAbscisse(), 10 * parPixelX, 1e-9); // dragged left by 10 pixels: the view goes right
    EXPECT_NEAR(s.MaxAbscisse(), 10 + 10 * parPixelX, 1e-9);
    EXPECT_FALSE(s.GestionGlisser(Qt::NoModifier, Qt::NoButton, 70, 50));
}

TEST_F(Feuille, ZeroConcordanceOfTheTwoOrdinates) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    s.ModifiePlageOrdonneePrincipale(-1, 4);
    s.ModifiePlageOrdonneeSecondaire(0, 10);
    s.FOrdonneeSecondaireActive = true;
    s.FConcordanceGrilleDroite = CG_Zero;
    s.ModifiePlageOrdonneePrincipale(-2, 8);
    // The secondary spanned 10 against 5 for the main one. That ratio of 2 is kept, so -2 to 8
    // gives -4 to 16 with both zeros at the same height.
    EXPECT_DOUBLE_EQ(s.MinOrdonneeSecondaire(), -4);
    EXPECT_DOUBLE_EQ(s.MaxOrdonneeSecondaire(), 16);
    // Dragging one end of the right axis changes the ratio by at least 5 %.
    const double avant = (s.MaxOrdonneeSecondaire() - s.MinOrdonneeSecondaire()) /
                         (s.MaxOrdonneePrincipale() - s.MinOrdonneePrincipale());
    // The request alone would raise the ratio from 2 to 20.1 / 10 = 2.01, half a percent; the
    // smallest step brings it to at least 2.1.
    s.ModifiePlageOrdonneeSecondaire(-4.1, 16);
    const double apres = (s.MaxOrdonneeSecondaire() - s.MinOrdonneeSecondaire()) /
                         (s.MaxOrdonneePrincipale() - s.MinOrdonneePrincipale());
    EXPECT_GE(apres / avant, 1.05 - 1e-12);
    // Both ranges at once: zero stays aligned and a zero bound is never divided by.
    for (auto [y1, y2, y3, y4] : {std::array<double, 4>{0, 5, -2, 10}, std::array<double, 4>{-5, 0, -10, 0},
                                  std::array<double, 4>{-1, 4, 0, 10}}) {
        s.ModifiePlageOrdonnee1et2(y1, y2, y3, y4);
        const double m1 = s.MinOrdonneePrincipale(), M1 = s.MaxOrdonneePrincipale();
        const double m2 = s.MinOrdonneeSecondaire(), M2 = s.MaxOrdonneeSecondaire();
        ASSERT_TRUE(std::isfinite(m1) && std::isfinite(M1) && std::isfinite(m2) && std::isfinite(M2)) << y1;
        // Equality of m1 / M1 and m2 / M2 written as products, so it can be tested with a zero
        // bound. For -1 to 4 and 0 to 10, a secondary of -2.5 to 10 meets it: both products are
        // -10.
        EXPECT_NEAR(m1 * M2, M1 * m2, 1e-9) << y1; // zero at the same height
        // Alignment may only widen the ranges asked for, not hide part of them.
        EXPECT_LE(m1, y1 + 1e-12);
        EXPECT_GE(M1, y2 - 1e-12);
        EXPECT_LE(m2, y3 + 1e-12);
        EXPECT_GE(M2, y4 - 1e-12);
    }
}

TEST_F(Feuille, SubstitutedEnumerationValues) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    // Both settings accept a value that reads back as another one, so a caller must not expect to
    // find what it set.
    s.SetConcordanceGrilleDroite(CG_Echelle);
    EXPECT_EQ(s.GetConcordanceGrilleDroite(), CG_Aucune);
    s.SetAspectGrilleDroite(AG_Reduite);
    EXPECT_EQ(s.GetAspectGrilleDroite(), AG_ZeroComplet);
}

TEST_F(Feuille, GraphElementRoundTripInItsOrder) {
    TFrameGraphique2D* a = Frame();
    TFeuilleGraphique& s = *a->FeuilleGraphique;
    s.SetRepereOrthonorme(false);
    a->AffectePlage(-50, 150, 2, 3, -7, 9, false, false);
    s.ModifiePlageOrdonneeSecondaire(-7, 9);
    s.FAspectGrilleDroite = AG_Complet;
    const std::string xml = a->Get_DataXML();
    const char* ordre[] = {"IDFText", "AbscisseEchelleLog", "RepereOrthonorme", "MinAbscisse", "MaxAbscisse",
                           "MinOrdonneePrincipale", "MaxOrdonneePrincipale", "MinOrdonneeSecondaire",
                           "MaxOrdonneeSecondaire", "OrdonneeSecondaireActive", "AspectGrilleDroite",
                           "ConcordanceGrilleDroite"};
    size_t pos = 0;
    for (const char* p : ordre) {
        // The search starts at the tag found before, so a tag written out of order is not found
        // and the test fails. The tags are the names in capitals.
        const size_t k = xml.find("<" + QString(p).toUpper().toStdString() + ">", pos);
        ASSERT_NE(k, std::string::npos) << p << "\n" << xml;
        pos = k;
    }
    TFrameGraphique2D* b = Frame();
    b->Set_DataXML(xml);
    TFeuilleGraphique& t = *b->FeuilleGraphique;
    EXPECT_EQ(t.GetIDFText(), s.GetIDFText());
    EXPECT_DOUBLE_EQ(t.MinAbscisse(), -50);
    EXPECT_DOUBLE_EQ(t.MaxAbscisse(), 150);
    EXPECT_DOUBLE_EQ(t.MinOrdonneePrincipale(), 2);
    EXPECT_DOUBLE_EQ(t.MaxOrdonneePrincipale(), 3);
    EXPECT_DOUBLE_EQ(t.MinOrdonneeSecondaire(), -7);
    EXPECT_DOUBLE_EQ(t.MaxOrdonneeSecondaire(), 9);
    EXPECT_EQ(t.GetAspectGrilleDroite(), AG_Complet);
    // Left true, the flag would make later minimums wait for a maximum, as in
    // RangeSettersOrderIgnoreAndLoad.
    EXPECT_FALSE(t.Chargement);
    // A logarithmic abscissa survives too.
    s.SetAbscisseEchelleLog(true);
    a->AffectePlage(1, 1000, 2, 3, -7, 9, false, false);
    b->Set_DataXML(a->Get_DataXML());
    EXPECT_TRUE(t.GetAbscisseEchelleLog());
    EXPECT_DOUBLE_EQ(t.MaxAbscisse(), 1000);
    // A damaged text loses nothing of the graph.
    try {
        // The text stops inside an element. Whether the load throws or returns is left open; what
        // counts is that the flag is cleared and the range 1 to 1000 stays.
        b->Set_DataXML("<Graph><MINABSCISSE>");
    } catch (const std::exception&) {
    }
    EXPECT_FALSE(t.Chargement);
    EXPECT_DOUBLE_EQ(t.MinAbscisse(), 1);
    EXPECT_DOUBLE_EQ(t.MaxAbscisse(), 1000);
}

// Bounds read from a graph's text, on each axis: a pair the axis can draw is kept as written (beyond
// 2^53 too, where a bound plus one is the bound); what the axis field would refuse (beyond its widest,
// not a number, an empty range) is brought into a drawable range and reported, one line per axis.
TEST_F(Feuille, BoundsReadKeptOrBroughtIntoRange) {
    TFrameGraphique2D* a = Frame();
    a->AffectePlage(-50, 150, 2, 3, -7, 9, false, false);
    a->FeuilleGraphique->ModifiePlageOrdonneeSecondaire(-7, 9);
    const std::string xml = a->Get_DataXML();
    struct Cas {
        const char* quoi;
        const char* min;
        const char* max;
        bool garde;
    };
    const Cas cas[] = {
        {"beyond 2^53", "5.9E23", "6.1E23", true},
        {"negative beyond 2^53", "-6.1E23", "-5.9E23", true},
        {"tiny", "1E-30", "3E-30", true},
        {"the widest the field takes", "-1E100", "1E100", true},
        {"beyond the field", "-1E308", "1E308", false},
        {"one bound beyond", "0", "1E300", false},
        {"minimum not a number", "NAN", "5", false},
        {"both not a number", "NAN", "NAN", false},
        {"equal", "3", "3", false},
        {"equal beyond 2^53", "6E23", "6E23", false},
    };
    // For each axis, the tags of its two bounds and the name that opens its line in the report.
    const char* axes[][3] = {{"MINABSCISSE", "MAXABSCISSE", "Abscisse"},
                             {"MINORDONNEEPRINCIPALE", "MAXORDONNEEPRINCIPALE", "Ordonnée principale"},
                             {"MINORDONNEESECONDAIRE", "MAXORDONNEESECONDAIRE", "Ordonnée secondaire"}};
    TFrameGraphique2D* b = Frame();
    TFeuilleGraphique& t = *b->FeuilleGraphique;
    for (int axe = 0; axe < 3; ++axe)
        for (const Cas& c : cas) {
            SCOPED_TRACE(std::string(axes[axe][2]) + ", " + c.quoi);
            // A fresh copy of the good text, so that only one axis is altered at a time.
            std::string texte = xml;
            for (int k = 0; k < 2; ++k) {
                const std::string o = std::string("<") + axes[axe][k] + ">", f = std::string("</") + axes[axe][k] + ">";
                const size_t p = texte.find(o);
                ASSERT_NE(p, std::string::npos) << texte;
                // Replaces what lies between the two tags. With an opening tag of 3 characters at
                // 0 and the closing one at 5, 5 - 0 - 3 = 2 characters go.
                texte.replace(p + o.size(), texte.find(f, p) - p - o.size(), k == 0 ? c.min : c.max);
            }
            b->Set_DataXML(texte);
            const double mn = axe == 0 ? t.MinAbscisse() : axe == 1 ? t.MinOrdonneePrincipale() : t.MinOrdonneeSecondaire();
            const double mx = axe == 0 ? t.MaxAbscisse() : axe == 1 ? t.MaxOrdonneePrincipale() : t.MaxOrdonneeSecondaire();
            if (c.garde) {
                EXPECT_DOUBLE_EQ(mn, std::strtod(c.min, nullptr));
                EXPECT_DOUBLE_EQ(mx, std::strtod(c.max, nullptr));
                // The same frame is loaded again and again, and the kept pairs of the next axis
                // follow refused ones, so the report must be emptied at each load.
                EXPECT_EQ(t.CorrectionsLecture(), "");
            } else {
                // rfind from 0 is a test of the start of the text. With no line end in it there is
                // a single line, so the other two axes were not reported.
                EXPECT_EQ(t.CorrectionsLecture().rfind(std::string(axes[axe][2]) + " : [", 0), 0u) << t.CorrectionsLecture();
                EXPECT_EQ(t.CorrectionsLecture().find("\r\n"), std::string::npos) << t.CorrectionsLecture();
                EXPECT_TRUE(std::isfinite(mn) && std::isfinite(mx) && mn < mx) << mn << " " << mx;
                EXPECT_LE(std::fabs(mn), kBorneAxe);
                EXPECT_LE(std::fabs(mx), kBorneAxe);
            }
            // The other axes as they were written.
            if (axe != 0) EXPECT_DOUBLE_EQ(t.MaxAbscisse(), 150);
            if (axe != 1) EXPECT_DOUBLE_EQ(t.MaxOrdonneePrincipale(), 3);
            EXPECT_FALSE(t.Chargement);
        }
}

// A tool that counts the calls it receives.
class Espion : public TOutilsDeBase {
public:
    using TOutilsDeBase::TOutilsDeBase;
    // Moves still go through the base class, while presses and releases are only counted.
    void SourisMove(int X, int Y) override {
        TOutilsDeBase::SourisMove(X, Y);
        ++moves;
    }
    void SourisDown(Qt::MouseButton, int, int) override { ++downs; }
    void SourisUp(Qt::MouseButton, int, int) override { ++ups; }
    int moves = 0, downs = 0, ups = 0;
};

TEST_F(Feuille, MouseRoutingToTheTools) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    // Plain pointers for reading the counters: the sheet owns the tools through TabOutils.
    std::vector<Espion*> espions;
    for (int i : {0, 1, 2, 3, 7, 8, 9, 10, 11}) {
        auto e = std::make_unique<Espion>(&s);
        espions.push_back(e.get());
        s.TabOutils[static_cast<size_t>(i)] = std::move(e);
    }
    s.SourisDown(Qt::LeftButton, 3, 3); // always reaches every tool
    s.SourisUp(Qt::LeftButton, 3, 3);   // no tool active: reaches none
    s.SourisMove(Qt::NoButton, 5, 5);   // no tool active: none
    for (Espion* e : espions) {
        EXPECT_EQ(e->downs, 1);
        EXPECT_EQ(e->ups, 0);
        EXPECT_EQ(e->moves, 0);
    }
    // One active tool is enough for moves and releases to reach all nine, not just that tool.
    espions[0]->Execute(true);
    s.SourisMove(Qt::NoButton, 6, 6);
    s.SourisMove(Qt::NoButton, 6, 6); // the same pixel twice: the tools once
    s.SourisUp(Qt::LeftButton, 6, 6);
    for (Espion* e : espions) {
        EXPECT_EQ(e->moves, 1);
        EXPECT_EQ(e->ups, 1);
    }
}

TEST_F(Feuille, ToolActivationCursorAndPopup) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    TCopieGraphique* c = s.CopieGraphique();
    // Taken before the tool is used, then compared with the tool active and after it is left: its
    // cursor must leave nothing in the list.
    const std::vector<int16_t> pile = s.FGestionCurseur->ListeIndice();
    c->Execute(true);
    EXPECT_TRUE(c->Actif());
    EXPECT_TRUE(s.MoveFenetreBloque()); // the copy tool refuses dragging
    // The copy tool's own cursor picture while it is active.
    EXPECT_EQ(f->ImageFlickerCentre->cursor().pixmap().toImage(),
              TGestionCurseur::Curseur(CuSelectionPoints + 1).pixmap().toImage());
    c->Execute(true); // twice: nothing
    EXPECT_EQ(s.FGestionCurseur->ListeIndice(), pile);
    c->Execute(false);
    EXPECT_FALSE(c->Actif());
    EXPECT_EQ(f->ImageFlickerCentre->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(f->ImageFlickerCentre->PopupMenu, f->PopupMenuGeneral);
    EXPECT_EQ(s.FGestionCurseur->ListeIndice(), pile);
    c->Execute(false); // inactive: nothing
    // A manager on which nothing was applied has no earlier cursor: it gives 0 rather than
    // failing.
    TGestionCurseur g(5);
    EXPECT_EQ(g.AncienCurseur(), 0);
    EXPECT_TRUE(g.ListeIndice().empty());
    EXPECT_EQ(g.Applique(CuLoupe), 4);
}

// The thirteen graph cursors are thirteen different pictures, each with its outline and its fill.
TEST_F(Feuille, ThirteenCursorPictures) {
    std::vector<QImage> vues;
    for (int16_t n = 1; n <= 13; ++n) {
        const QCursor c = TGestionCurseur::Curseur(n);
        // One format for all pictures, so that the comparison at the end looks at pixels and alpha
        // alone.
        const QImage i = c.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(i.size(), QSize(32, 32)) << n;
        EXPECT_EQ(c.shape(), Qt::BitmapCursor) << n;
        int noirs = 0, blancs = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb p = i.pixel(x, y);
                if (qAlpha(p) == 255 && qGray(p) == 0) ++noirs;
                if (qAlpha(p) == 255 && qGray(p) == 255) ++blancs;
            }
        EXPECT_GT(noirs, 20) << n;
        EXPECT_GT(blancs, 10) << n;
        EXPECT_TRUE(QRect(0, 0, 32, 32).contains(c.hotSpot())) << n;
        // Cursor n is compared with those before it and added only afterwards, so it does not meet
        // itself; k + 1 is the number of the earlier one, as the numbering starts at 1.
        for (size_t k = 0; k < vues.size(); ++k) EXPECT_NE(vues[k], i) << n << " like " << k + 1;
        vues.push_back(i);
    }
}

TEST_F(Feuille, CopyRectangleEitherWay) {
    TFrameGraphique2D* f = Frame();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    s.TraceTotal();
    s.Actualise();
    TCopieGraphique* c = s.CopieGraphique();
    const QImage a = c->GetImageFiche(QPoint(10, 20), QPoint(60, 50), false);
    const QImage b = c->GetImageFiche(QPoint(60, 50), QPoint(10, 20), false);
    // The far corner is not counted: 60 - 10 by 50 - 20. The corners are put in order, whichever
    // is given first.
    EXPECT_EQ(a.size(), QSize(50, 30));
    EXPECT_EQ(a, b);
    // The last argument asks for the whole frame, and the two points no longer matter.
    const QImage tout = c->GetImageFiche(QPoint(), QPoint(), true);
    EXPECT_EQ(tout.size(), f->size());
}

TEST(LignesOutils, DottedAndDashedStrokes) {
    AssureApplication();
    QImage i(50, 50, QImage::Format_ARGB32_Premultiplied);
    // Positions of the black pixels along row 3 or column 3, where the strokes are drawn.
    auto Noirs = [&](bool horizontal) {
        std::vector<int> r;
        for (int k = 0; k < 50; ++k)
            if ((Brut(i, horizontal ? k : 3, horizontal ? 3 : k) & 0xFFFFFF) == 0) r.push_back(k);
        return r;
    };
    // Keeps the first position of each unbroken run: 0, 1, 2, 6, 7 gives 0 and 6.
    auto Debuts = [](const std::vector<int>& v) {
        std::vector<int> r;
        for (size_t k = 0; k < v.size(); ++k)
            if (k == 0 || v[k] != v[k - 1] + 1) r.push_back(v[k]);
        return r;
    };
    struct Cas {
        bool horizontal;
        int style;
        std::vector<int> debuts;
    };
    // The starts give the period of the pattern: 18 pixels across and 12 down for style 1, 6
    // across for style 0. They count from 0 though the horizontal stroke is given from 40, so the
    // direction does not shift the pattern.
    for (const Cas& c : {Cas{true, 1, {0, 18, 36}}, Cas{false, 1, {0, 12, 24, 36}}, Cas{true, 0, {0, 6, 12, 18, 24, 30, 36}}}) {
        i.fill(Qt::white);
        {
            QPainter p(&i);
            if (c.horizontal)
                TFctGraphique::Ligne(p, 40, 3, 0, 3, Qt::black, 1, c.style); // given right to left
            else
                TFctGraphique::Ligne(p, 3, 0, 3, 40, Qt::black, 1, c.style);
        }
        EXPECT_EQ(Debuts(Noirs(c.horizontal)), c.debuts) << c.horizontal << c.style;
    }
    QPainter p(&i);
    try {
        TFctGraphique::Ligne(p, 0, 0, 1, 1, Qt::black, 1, 3);
        // Reached only if Ligne returns; it records a failure without throwing, so the handler
        // below does not hide it.
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Erreur dans TFctGraphique.Ligne : 1");
    }
}

} // namespace
