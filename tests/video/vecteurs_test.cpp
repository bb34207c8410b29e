// The mechanics vectors on the real libraries, offscreen: velocity and acceleration of known
// motions, the orthonormal frame and its centring, the scales (automatic and chosen), the arrows on
// a fixed-size picture, the nearest point, the vectors shown one in n, the animation, the norms sent
// to the document, the derivative's failure message, the window's groups, its scale dialog and its
// saved block.
#include "app/graph/imageflicker.h"
#include "app/main/ficheimpression.h"
#include "app/main/gestionfiche.h"
#include "app/processing/fichestraitement.h"
#include "app/processing/fichevecteurs.h"
#include "app/processing/parametreaffichage.h"
#include "core/base/xml/fichierblocs.h"
#include "tests/app/application_test.h"
#include "tests/app/traitement_environnement.h"
#include "tests/core/demarrage_processus.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QRadioButton>

#include <cmath>
#include <filesystem>

namespace {

constexpr const char* kUniteVitesse = "{5D825BB5-3B48-40F2-8CB6-E30F94BC951E}";
constexpr const char* kUniteAcceleration = "{475D5BB1-D856-44A4-9E0C-1BA97BCB7AED}";
constexpr const char* kUniteTemps = "{69405710-DA29-48F9-BF51-15267642CEF1}";

class VecteursTest : public EnvironnementTraitement {
protected:
    void TearDown() override {
        TFicheEchellesVecteur::InstalleRepondeur({});
        parametre.reset();
        image.reset();
        EnvironnementTraitement::TearDown();
    }
    // x(t) and y(t) sampled at t = 0, 1, ... n-1 s.
    void Mouvement(int n, const std::function<double(double)>& x, const std::function<double(double)>& y) {
        std::vector<double> t, vx, vy;
        for (int i = 0; i < n; ++i) {
            t.push_back(i);
            vx.push_back(x(i));
            vy.push_back(y(i));
        }
        cx = Courbe("X", t, vx);
        cy = Courbe("Y", t, vy);
    }
    // The display object alone on a picture of a fixed size.
    TParametreAffichage& Parametre(int largeur = 400, int hauteur = 300) {
        parametre.reset();
        image = std::make_unique<TImageFlicker>();
        image->resize(largeur, hauteur);
        image->Dimensionne();
        parametre = std::make_unique<TParametreAffichage>();
        parametre->SetImageFlickerGraphique(image.get());
        parametre->SetSource(Idf(cx));
        parametre->SetSource2(Idf(cy));
        parametre->AjusteCourbe(true);
        return *parametre;
    }
    TFicheVecteurs* Fenetre(bool deux = true) {
        auto* f = Fiche<TFicheVecteurs>();
        f->PanelSourceDragDrop(Info(cx));
        if (deux) f->PanelSource2DragDrop(Info(cy));
        return f;
    }
    QColor Pixel(int x, int y) { return image->ImageEcran().pixelColor(x, y); }

    ComPtr<ICourbe2D> cx, cy;
    std::unique_ptr<TImageFlicker> image;
    std::unique_ptr<TParametreAffichage> parametre;
};

// x = 2t, y = t²: v = (2, 2t), a = (0, 2) at the inner points, through the processing library.
TEST_F(VecteursTest, VitesseEtAccelerationDuMouvement) {
    Mouvement(11, [](double t) { return 2 * t; }, [](double t) { return t * t; });
    TParametreAffichage& p = Parametre();
    ASSERT_EQ(p.NombreDePoints(), 11);
    EXPECT_EQ(p.TabVecteur.size(), 11u);
    for (int i : {3, 5, 8}) {
        p.SetPointCourant(i);
        EXPECT_DOUBLE_EQ(p.PositionT, i);
        EXPECT_DOUBLE_EQ(p.PositionX, 2 * i);
        EXPECT_DOUBLE_EQ(p.PositionY, i * i);
        EXPECT_NEAR(p.NormeVitesseX, 2, 1e-9) << i;
        EXPECT_NEAR(p.NormeVitesseY, 2 * i, 1e-9) << i;
        EXPECT_NEAR(p.NormeVitesse, std::hypot(2, 2 * i), 1e-9) << i;
        EXPECT_NEAR(p.NormeAccelerationX, 0, 1e-9) << i;
        EXPECT_NEAR(p.NormeAccelerationY, 2, 1e-9) << i;
        EXPECT_NEAR(p.NormeAcceleration, 2, 1e-9) << i;
        const TypeVecteur v = p.DonneVecteurVitesse(i);
        EXPECT_EQ(v.Point, i);
        EXPECT_DOUBLE_EQ(v.X, 2 * i);
        EXPECT_NEAR(v.NormeY, 2 * i, 1e-9);
    }
    // Outside the points, and with curves of 2 points or fewer: no values.
    p.SetPointCourant(11);
    EXPECT_TRUE(std::isnan(p.PositionT));
    EXPECT_TRUE(std::isnan(p.NormeAcceleration));
    Mouvement(2, [](double t) { return t; }, [](double t) { return t; });
    TParametreAffichage& court = Parametre();
    EXPECT_FALSE(court.CourbesValides());
    EXPECT_EQ(court.NombreDePoints(), 0);
    EXPECT_TRUE(std::isnan(court.PositionX));
    EXPECT_EQ(court.CherchePoint(200, 150), -1);
}

// A trajectory twice as wide as high in a square area fills 80 % of the width, centred both ways;
// the frame is orthonormal and y grows upwards.
TEST_F(VecteursTest, RepereOrthonormeCentre) {
    Mouvement(5, [](double t) { return 2 * t; }, [](double t) { return t; });
    const TParametreAffichage& mesure = Parametre();
    ASSERT_GT(mesure.BordGauche, 0);
    ASSERT_EQ(mesure.BordGauche % 25, 0);
    ASSERT_EQ(mesure.BordBas % 25, 0);
    // A drawing area of 300 x 300 pixels.
    const int L = mesure.BordGauche + 300, H = mesure.BordBas + 300;
    TParametreAffichage& p = Parametre(L, H);
    EXPECT_DOUBLE_EQ(p.TX.ampli, p.TY.ampli);
    EXPECT_DOUBLE_EQ(p.TX.ampli, 0.8 * 300 / 8);
    // Centred: the same space on both sides of the trajectory.
    EXPECT_NEAR(p.TX.Pixel(0) - p.BordGauche, L - p.TX.Pixel(8), 1);
    EXPECT_NEAR(p.TY.Pixel(0) - p.BordBas, H - p.TY.Pixel(4), 1);
    EXPECT_EQ(p.TY.Pixel(0) - p.BordBas, 90);
    QPoint a, b;
    ASSERT_TRUE(p.PositionEcran(0, a));
    ASSERT_TRUE(p.PositionEcran(4, b));
    EXPECT_LT(b.y(), a.y());
    EXPECT_GT(b.x(), a.x());
}

TEST_F(VecteursTest, EchellesAutomatiquesArrondies) {
    struct Cas {
        double calcule, attendu;
    } cas[] = {{0.0456, 0.0456}, {3.217, 4}, {0.12345, 0.123}, {1, 1}, {123.4, 124}, {0.99951, 1}};
    for (const Cas& c : cas) EXPECT_DOUBLE_EQ(ArrondiEchelleVecteur(c.calcule), c.attendu) << c.calcule;
    // The longest velocity spans at most a third of the drawing, the acceleration half.
    Mouvement(11, [](double t) { return 2 * t; }, [](double t) { return t * t; });
    TParametreAffichage& p = Parametre();
    const double W = 400 - p.BordGauche, H = 300 - p.BordBas;
    const double s = p.TX.ampli;
    double vxmax = 0, vymax = 0, axmax = 0, aymax = 0;
    for (int i = 0; i < 11; ++i) {
        p.SetPointCourant(i);
        vxmax = std::max(vxmax, std::fabs(p.NormeVitesseX));
        vymax = std::max(vymax, std::fabs(p.NormeVitesseY));
        axmax = std::max(axmax, std::fabs(p.NormeAccelerationX));
        aymax = std::max(aymax, std::fabs(p.NormeAccelerationY));
    }
    EXPECT_DOUBLE_EQ(p.EchelleVecteurVit(), ArrondiEchelleVecteur(std::max(s * vxmax / (W / 3), s * vymax / (H / 3))));
    EXPECT_DOUBLE_EQ(p.EchelleVecteurAcc(), ArrondiEchelleVecteur(std::max(s * axmax / (W / 2), s * aymax / (H / 2))));
    // Chosen scales are taken only with the automatic scales off.
    p.SetEchelleVecteurVit(7);
    EXPECT_NE(p.EchelleVecteurVit(), 7);
    p.SetEchelleVecteurAuto(false);
    p.SetEchelleVecteurVit(7);
    EXPECT_EQ(p.EchelleVecteurVit(), 7);
}

// x = 2t, y constant: a velocity of 2 m/s at a chosen scale of 2 is an arrow of 1 m of the frame;
// an acceleration of 0 draws nothing; a point outside the drawing area draws no arrow.
TEST_F(VecteursTest, FlecheALEchelleChoisie) {
    Mouvement(6, [](double t) { return 2 * t; }, [](double) { return 1; });
    TParametreAffichage& p = Parametre();
    p.SetEchelleVecteurAuto(false);
    p.SetEchelleVecteurVit(2);
    p.SetPointCourant(1);
    p.PeindreFond();
    p.Peindre();
    QPoint debut;
    ASSERT_TRUE(p.PositionEcran(1, debut));
    const int longueur = p.TX.Pixel(3) - p.TX.Pixel(2); // 1 m
    ASSERT_GT(longueur, 20);
    const QColor bleu = p.CouleurVecteurVit, rouge = p.CouleurVecteurAcc;
    // Past the point's circle the shaft is blue up to the end, the barbs point back from it.
    for (int x = debut.x() + 5; x <= debut.x() + longueur; ++x) EXPECT_EQ(Pixel(x, debut.y()), bleu) << x;
    EXPECT_NE(Pixel(debut.x() + longueur + 2, debut.y()), bleu);
    EXPECT_EQ(Pixel(debut.x() + longueur - 6, debut.y() - 3), bleu);
    EXPECT_EQ(Pixel(debut.x() + longueur - 6, debut.y() + 3), bleu);
    const QImage e = image->ImageEcran();
    for (int y = 0; y < e.height(); ++y)
        for (int x = 0; x < e.width(); ++x) ASSERT_NE(e.pixelColor(x, y), rouge) << x << ' ' << y;
    // The vectors of a point are drawn when chosen or current: none at point 4 before.
    QPoint q4;
    ASSERT_TRUE(p.PositionEcran(4, q4));
    EXPECT_NE(Pixel(q4.x() + longueur / 2, q4.y()), bleu);
    p.MemoriseVecteur(true, 1);
    EXPECT_EQ(Pixel(q4.x() + longueur / 2, q4.y()), bleu);
    // A scale of 0 draws no vector of that kind.
    p.SetEchelleVecteurVit(0);
    p.Peindre();
    EXPECT_NE(Pixel(q4.x() + longueur / 2, q4.y()), bleu);
}

TEST_F(VecteursTest, LigneClippeeSurLeRectangle) {
    const QRect r(QPoint(10, 0), QPoint(100, 80));
    struct Cas {
        QPointF a, b;
        bool dedans, premiere;
        QPointF ra, rb;
    } cas[] = {
        {{20, 20}, {50, 40}, true, false, {20, 20}, {50, 40}},
        {{0, 40}, {50, 40}, true, true, {10, 40}, {50, 40}},
        {{50, 40}, {150, 40}, true, false, {50, 40}, {100, 40}},
        {{0, 90}, {5, 200}, false, false, {}, {}},
        {{120, 10}, {130, 70}, false, false, {}, {}},
    };
    for (const Cas& c : cas) {
        QPointF a = c.a, b = c.b;
        bool premiere = false;
        ASSERT_EQ(TParametreAffichage::LigneClippee(r, a, b, &premiere), c.dedans) << c.a.x();
        if (!c.dedans) continue;
        EXPECT_EQ(premiere, c.premiere);
        EXPECT_EQ(a, c.ra);
        EXPECT_EQ(b, c.rb);
    }
}

TEST_F(VecteursTest, PointLePlusProche) {
    Mouvement(6, [](double t) { return 2 * t; }, [](double t) { return t; });
    TParametreAffichage& p = Parametre();
    QPoint q;
    ASSERT_TRUE(p.PositionEcran(3, q));
    EXPECT_EQ(p.CherchePoint(q.x(), q.y()), 3);
    EXPECT_EQ(p.CherchePoint(q.x(), q.y() - 12), 3);
    EXPECT_EQ(p.CherchePoint(q.x() + 12, q.y()), 3);
    // Far from every point: nothing.
    QPoint q0;
    ASSERT_TRUE(p.PositionEcran(0, q0));
    EXPECT_EQ(p.CherchePoint(q0.x(), q0.y() + 13), -1);
    EXPECT_EQ(p.CherchePoint(0, 0), -1);
}

TEST_F(VecteursTest, NormesVersLeDocument) {
    Mouvement(11, [](double t) { return 2 * t; }, [](double t) { return t * t; });
    TParametreAffichage& p = Parametre();
    const int32_t avant = NbCourbes();
    p.EnvoyerVersTableur();
    ASSERT_EQ(NbCourbes(), avant + 2);
    ComPtr<ICourbe2D> v, a;
    OleCheck(courbes->Get_Courbe(avant, v.Put()));
    OleCheck(courbes->Get_Courbe(avant + 1, a.Put()));
    EXPECT_EQ(Nom(v).rfind("Norme Vecteurs Vitesse", 0), 0u) << Nom(v);
    EXPECT_EQ(Nom(a).rfind("Norme Vecteurs Accélération", 0), 0u) << Nom(a);
    EXPECT_EQ(Unite(v), kUniteVitesse);
    EXPECT_EQ(Unite(a), kUniteAcceleration);
    std::string ux;
    OleCheck(Variable(v, true)->Get_Unite(&ux));
    EXPECT_EQ(ux, kUniteTemps);
    const auto t = Valeurs(v, true), nv = Valeurs(v, false), na = Valeurs(a, false);
    ASSERT_EQ(nv.size(), 11u);
    ASSERT_EQ(na.size(), 11u);
    for (int i : {2, 5, 7}) {
        EXPECT_DOUBLE_EQ(t[static_cast<size_t>(i)], i);
        EXPECT_NEAR(nv[static_cast<size_t>(i)], std::hypot(2, 2 * i), 1e-9);
        EXPECT_NEAR(na[static_cast<size_t>(i)], 2, 1e-9);
    }
}

// Without the processing service the derivative fails: one message per series of failures, always
// one when forced, none once it works again.
TEST_F(VecteursTest, EchecDuCalculSignaleUneFoisParSerie) {
    Mouvement(11, [](double t) { return t; }, [](double t) { return t; });
    TParametreAffichage& p = Parametre();
    ASSERT_TRUE(Messages.empty());
    LibereGestionObjetCOM();
    p.AjusteCourbe(false);
    p.AjusteCourbe(false);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Texte.rfind("Tracé de vecteurs en mécanique\r\n", 0), 0u) << Messages[0].Texte;
    p.AjusteCourbe(true);
    EXPECT_EQ(Messages.size(), 2u);
    CreationGestionObjetCOM(traitement.Get());
    p.AjusteCourbe(false);
    LibereGestionObjetCOM();
    p.AjusteCourbe(false);
    EXPECT_EQ(Messages.size(), 3u);
    CreationGestionObjetCOM(traitement.Get());
}

// The window: groups enabled with both curves only, the point spin edit bounded by the points.
TEST_F(VecteursTest, FenetreActiveAvecLesDeuxCourbes) {
    Mouvement(11, [](double t) { return 2 * t; }, [](double t) { return t * t; });
    TFicheVecteurs* seule = Fenetre(false);
    EXPECT_FALSE(seule->GroupeCommandes->isEnabled());
    EXPECT_FALSE(seule->GroupeOptions->isEnabled());
    EXPECT_FALSE(seule->SpinEditPoint->isEnabled());
    EXPECT_EQ(seule->EditT->text().toStdString(), "-");
    TFicheVecteurs* f = Fenetre();
    EXPECT_TRUE(f->GroupeCommandes->isEnabled());
    EXPECT_TRUE(f->GroupeOptions->isEnabled());
    EXPECT_TRUE(f->SpinEditPoint->isEnabled());
    EXPECT_EQ(f->SpinEditPoint->maximum(), 10);
    f->SpinEditPoint->setValue(4);
    EXPECT_EQ(f->ParametreAffichage().PointCourant(), 4);
    EXPECT_NE(f->EditT->text().toStdString(), "-");
    // Unchecking a vector kind hides its values.
    f->show();
    QApplication::processEvents();
    f->CaseVitesse->setChecked(false);
    EXPECT_FALSE(f->EditVx->isVisible());
    EXPECT_FALSE(f->ParametreAffichage().AfficheVecteurVit());
    EXPECT_TRUE(f->LabelVx->isVisible());
    f->hide();
}

TEST_F(VecteursTest, MenusUnSurNSelonLeNombreDePoints) {
    struct Cas {
        int points;
        const char* tous;
        const char* unSur3;
        int pasTous, pasUnSur3;
    } cas[] = {{60, "Afficher 1 vecteur sur 5", "Afficher 1 vecteur sur 15", 5, 15},
               {50, "Afficher tous les vecteurs", "Afficher 1 vecteur sur 3", 1, 3}};
    for (const Cas& c : cas) {
        Mouvement(c.points, [](double t) { return t; }, [](double t) { return std::sin(t); });
        TFicheVecteurs* f = Fenetre();
        f->PreparePopup();
        EXPECT_EQ(f->SMenuAfficherTous->text().toStdString(), c.tous);
        EXPECT_EQ(f->SMenuAfficher1sur3->text().toStdString(), c.unSur3);
        auto montres = [&] {
            std::vector<int> r;
            const auto& t = f->ParametreAffichage().TabVecteur;
            for (size_t i = 0; i < t.size(); ++i)
                if (t[i]) r.push_back(static_cast<int>(i));
            return r;
        };
        auto attendus = [&](int pas) {
            std::vector<int> r;
            for (int i = 0; i < c.points; i += pas) r.push_back(i);
            return r;
        };
        f->SMenuAfficherTous->trigger();
        EXPECT_EQ(montres(), attendus(c.pasTous)) << c.points;
        f->SMenuAfficher1sur3->trigger();
        EXPECT_EQ(montres(), attendus(c.pasUnSur3)) << c.points;
        f->SMenuEffacerTous->trigger();
        EXPECT_TRUE(montres().empty());
    }
}

TEST_F(VecteursTest, AnimationEtSouris) {
    struct Cas {
        int position, intervalle;
    } cas[] = {{1000, 1}, {500, 91}, {1, 996}};
    for (const Cas& c : cas) EXPECT_EQ(IntervalleAnimationVecteurs(c.position), c.intervalle) << c.position;
    Mouvement(11, [](double t) { return 2 * t; }, [](double t) { return t * t; });
    TFicheVecteurs* f = Fenetre();
    EXPECT_EQ(f->TimerAnimation->interval(), 250);
    f->TrackBarVitesseAnimation->setValue(1000);
    EXPECT_EQ(f->TimerAnimation->interval(), 1);
    f->show();
    QApplication::processEvents();
    TParametreAffichage& p = f->ParametreAffichage();
    // The mouse on a point makes it current; a press inverts its vectors; far away nothing.
    QPoint q;
    ASSERT_TRUE(p.PositionEcran(6, q));
    auto souris = [&](QEvent::Type type, QPoint pos) {
        QMouseEvent e(type, QPointF(pos), f->ImageFlickerGraphique->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->ImageFlickerGraphique, &e);
    };
    souris(QEvent::MouseMove, q);
    EXPECT_EQ(f->SpinEditPoint->value(), 6);
    souris(QEvent::MouseButtonPress, q);
    EXPECT_TRUE(p.TabVecteur[6]);
    souris(QEvent::MouseButtonPress, QPoint(1, 1));
    EXPECT_EQ(f->SpinEditPoint->value(), 6);
    EXPECT_TRUE(p.TabVecteur[6]);
    EXPECT_FALSE(p.TabVecteur[0]);
    // Running: the mouse changes nothing, the vector entries are off, the last point wraps to 0.
    f->BoutonAnimation->click();
    EXPECT_TRUE(p.Animation);
    EXPECT_TRUE(f->TimerAnimation->isActive());
    EXPECT_TRUE(f->BoutonAnimation->isChecked());
    EXPECT_EQ(f->BoutonAnimation->text().toStdString(), "Commencer");
    f->PreparePopup();
    EXPECT_FALSE(f->SMenuAfficherTous->isEnabled());
    EXPECT_FALSE(f->SMenuEffacerTous->isEnabled());
    EXPECT_FALSE(f->SMenuAfficher1sur3->isEnabled());
    EXPECT_TRUE(f->SMenuAnimation->isChecked());
    QPoint q2;
    ASSERT_TRUE(p.PositionEcran(2, q2));
    f->TimerAnimation->stop();
    f->SpinEditPoint->setValue(10);
    souris(QEvent::MouseMove, q2);
    souris(QEvent::MouseButtonPress, q2);
    EXPECT_EQ(f->SpinEditPoint->value(), 10);
    EXPECT_FALSE(p.TabVecteur[2]);
    f->PasAnimation();
    EXPECT_EQ(f->SpinEditPoint->value(), 0);
    EXPECT_EQ(p.PointCourant(), 0);
    f->PasAnimation();
    EXPECT_EQ(p.PointCourant(), 1);
    f->SMenuAnimation->trigger();
    EXPECT_FALSE(p.Animation);
    EXPECT_FALSE(f->TimerAnimation->isActive());
    EXPECT_FALSE(f->BoutonAnimation->isChecked());
    f->hide();
}

TEST_F(VecteursTest, DialogueDesEchelles) {
    Mouvement(11, [](double t) { return 2 * t; }, [](double t) { return t * t; });
    TFicheVecteurs* f = Fenetre();
    TParametreAffichage& p = f->ParametreAffichage();
    const double vit = p.EchelleVecteurVit(), acc = p.EchelleVecteurAcc();
    // Cancel: nothing changes, whatever was typed.
    TFicheEchellesVecteur::InstalleRepondeur([&](TFicheEchellesVecteur& d) {
        EXPECT_TRUE(d.bsSkinCheckRadioBoxEchellesAuto->isChecked());
        EXPECT_FALSE(d.PanelVitesse->isEnabled());
        EXPECT_DOUBLE_EQ(d.EditVitesse->text().toDouble(), vit);
        d.bsSkinCheckRadioBoxEchellesAuto->setChecked(false);
        EXPECT_TRUE(d.PanelVitesse->isEnabled());
        d.EditVitesse->setText("2");
        return false;
    });
    f->BoutonEchelles->click();
    EXPECT_TRUE(p.EchelleVecteurAuto());
    EXPECT_EQ(p.EchelleVecteurVit(), vit);
    EXPECT_EQ(p.EchelleVecteurAcc(), acc);
    // OK with manual scales: both taken ("," as the decimal separator too).
    TFicheEchellesVecteur::InstalleRepondeur([](TFicheEchellesVecteur& d) {
        d.bsSkinCheckRadioBoxEchellesAuto->setChecked(false);
        d.EditVitesse->setText("2");
        d.EditAcceleration->setText("0,5");
        return true;
    });
    f->BoutonEchelles->click();
    EXPECT_FALSE(p.EchelleVecteurAuto());
    EXPECT_EQ(p.EchelleVecteurVit(), 2);
    EXPECT_EQ(p.EchelleVecteurAcc(), 0.5);
    // Automatic again: computed anew.
    TFicheEchellesVecteur::InstalleRepondeur([](TFicheEchellesVecteur& d) {
        d.bsSkinCheckRadioBoxEchellesAuto->setChecked(true);
        return true;
    });
    f->BoutonEchelles->click();
    EXPECT_TRUE(p.EchelleVecteurAuto());
    EXPECT_EQ(p.EchelleVecteurVit(), vit);
}

// "BLOC-VECTEURS": the sources, the vectors shown, the current point and the kinds shown come back;
// an animation saved running comes back stopped.
TEST_F(VecteursTest, BlocEnregistreEtRelu) {
    Mouvement(11, [](double t) { return 2 * t; }, [](double t) { return t * t; });
    TFicheVecteurs* f = Fenetre();
    TParametreAffichage& p = f->ParametreAffichage();
    f->SpinEditPoint->setValue(7);
    p.MemoriseVecteur(true, 3);
    f->CaseAcceleration->setChecked(false);
    f->BasculeAnimation();
    TDossierTemporaire dossier;
    const std::string document = dossier / "vecteurs.blocs";
    f->Ecrire(document, "BLOC-VECTEURS", true);
    f->BasculeAnimation();
    std::string texte;
    uint64_t taille = 0;
    bool bom = false;
    ASSERT_TRUE(fichierblocs::LitTexte(document, texte, taille, bom));
    EXPECT_NE(texte.find("BLOC-VECTEURSPARAMETRES"), std::string::npos);
    auto* relue = Fiche<TFicheVecteurs>();
    relue->Lire(texte, "BLOC-VECTEURS");
    const TParametreAffichage& r = relue->ParametreAffichage();
    EXPECT_EQ(r.Source(), p.Source());
    EXPECT_EQ(r.Source2(), p.Source2());
    EXPECT_EQ(r.VecteurAfficher(), p.VecteurAfficher());
    EXPECT_EQ(r.VecteurAfficher(), "10010010010");
    EXPECT_EQ(r.PointCourant(), 7);
    EXPECT_EQ(relue->SpinEditPoint->value(), 7);
    EXPECT_FALSE(r.AfficheVecteurAcc());
    EXPECT_TRUE(r.AfficheVecteurVit());
    EXPECT_FALSE(r.Animation);
    EXPECT_FALSE(relue->TimerAnimation->isActive());
    EXPECT_TRUE(relue->GroupeCommandes->isEnabled());
}

// "Imprimer": the print window gets the drawing as it shows, printed here to a PDF file.
TEST_F(VecteursTest, ImpressionDuDessin) {
    Mouvement(11, [](double t) { return 2 * t; }, [](double t) { return t * t; });
    TFicheVecteurs* f = Fenetre();
    f->show();
    QApplication::processEvents();
    TDossierTemporaire dossier;
    const std::string pdf = dossier / "vecteurs.pdf";
    TImprimantes::Liste = [] { return QStringList{"Imprimante PDF"}; };
    TImprimantes::ParDefaut = [] { return QStringLiteral("Imprimante PDF"); };
    TImprimantes::Prepare = [&](QPrinter& p, const QString&) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
    };
    const QSize taille = f->ImageFlickerGraphique->size();
    bool modeVecteurs = false;
    const bool vu = PendantFenetreModale<TFicheImpression>([&] { f->BoutonImprimer->click(); },
                                                           [&](TFicheImpression& d) {
                                                               modeVecteurs = !d.CasePlanDeTravail->isVisibleTo(&d) &&
                                                                              d.RadioPaysage->isVisibleTo(&d);
                                                               d.BoutonImprimer->click();
                                                           });
    TImprimantes::Liste = {};
    TImprimantes::ParDefaut = {};
    TImprimantes::Prepare = {};
    ASSERT_TRUE(vu);
    EXPECT_TRUE(modeVecteurs);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    // The picture handed over is the drawing's, kept in the surface's memory layer.
    const QImage m = f->ImageFlickerGraphique->BitmapMemoire();
    EXPECT_EQ(m.size(), taille);
    EXPECT_EQ(m, f->ImageFlickerGraphique->Composite());
    f->hide();
}

// The video study's transfer: the vectors window of the registry gets both curves and shows.
TEST_F(VecteursTest, TransfertDepuisLEtudeVideo) {
    Mouvement(11, [](double t) { return 2 * t; }, [](double t) { return t * t; });
    EnregistreFichesTraitement();
    TransfertVersFicheVecteurs(GUIDToString(Idf(cx)), GUIDToString(Idf(cy)));
    auto* f = static_cast<TFicheVecteurs*>(GestionFiche().Existante(31));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->GroupeCommandes->isEnabled());
    EXPECT_EQ(f->ParametreAffichage().NombreDePoints(), 11);
    EXPECT_EQ(f->Memoire().Source(), Idf(cx));
    EXPECT_EQ(f->Memoire().Source2(), Idf(cy));
    LibereGestionFiche();
}

} // namespace
