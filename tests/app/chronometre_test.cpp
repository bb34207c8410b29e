// The chronometer window: its six digits, the layout of its panel, runs adding up under a clock of
// the test's own, reset, close and new document, the elapsed time saved and read back, and, over the
// main window and the simulated Q7 box, "Départ et Acquisition" without input and "Stop" ending a run.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/fichechronometre.h"
#include "app/acquisition/fichesoutilsboitier.h"
#include "app/main/gestionfiche.h"
#include "app/widgets/afficheurdigital.h"
#include "app/widgets/panneauhorloge.h"
#include "core/base/langue/i18n.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/configurationfonctionreseau.h"
#include "tests/core/demarrage_processus.h"

#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

class Chronometre : public ::testing::Test {
protected:
    void SetUp() override {
        AssureApplication();
        EnregistreFichesOutilsBoitier();
        c = std::make_unique<TFicheChronometre>();
        c->TickCount = [this] { return Maintenant; };
    }
    void TearDown() override { c.reset(); }
    void Clic(QPushButton* b) { b->click(); }
    std::array<int, 6> Affiche(uint64_t ms) {
        c->Maj(ms);
        return c->Chiffres();
    }
    uint64_t Maintenant = 1000;
    std::unique_ptr<TFicheChronometre> c;
};

TEST_F(Chronometre, ChiffresDuTemps) {
    struct Cas {
        uint64_t ms;
        std::array<int, 6> chiffres;
    };
    const Cas cas[] = {
        {0, {0, 0, 0, 0, 0, 0}},          {999, {0, 0, 0, 0, 0, 0}},        {3723000, {0, 1, 0, 2, 0, 3}},
        {59999, {0, 0, 0, 0, 5, 9}},      {45296999, {1, 2, 3, 4, 5, 6}},   {86399000, {2, 3, 5, 9, 5, 9}},
        {3600000 * 99ULL + 1000, {9, 9, 0, 0, 0, 1}},
    };
    for (const Cas& k : cas) EXPECT_EQ(Affiche(k.ms), k.chiffres) << k.ms;
}

TEST_F(Chronometre, DispositionDuPanneau) {
    c->show();
    struct Cas {
        int W, H;
        bool parHauteur;
    };
    // A wide panel: digits as high as H / 1.2; a narrow one: digits W / 7 wide.
    const Cas cas[] = {{700, 120, true}, {140, 200, false}, {423, 77, true}};
    for (const Cas& k : cas) {
        c->pnl1->setFixedSize(k.W, k.H);
        c->pnl1Resize();
        const int h = c->Digit7Segment[0]->height(), w = c->Digit7Segment[0]->width();
        if (k.parHauteur)
            EXPECT_EQ(h, static_cast<int>(std::nearbyint(k.H / 1.2))) << k.W;
        else
            EXPECT_EQ(w, static_cast<int>(std::nearbyint(k.W / 7.0))) << k.W;
        const double b = (k.W - 6.0 * w) / 4;
        int x[6];
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(c->Digit7Segment[i]->y(), (k.H - h) / 2) << k.W;
            EXPECT_EQ(c->Digit7Segment[i]->height(), h);
            x[i] = c->Digit7Segment[i]->x();
        }
        // Pairs touching, and four equal gaps (to a pixel): left, two colons, right.
        for (int p = 0; p < 3; ++p) EXPECT_EQ(x[2 * p + 1], x[2 * p] + w) << k.W;
        const int gaps[4] = {x[0], x[2] - x[1] - w, x[4] - x[3] - w, k.W - x[5] - w};
        for (int g : gaps) EXPECT_NEAR(g, b, 1.0) << k.W;
        const int cote = static_cast<int>(std::nearbyint(std::min(h / 10.0, w / 5.0)));
        for (int i = 0; i < 4; ++i) {
            const QRect r = c->Shape[static_cast<size_t>(i)]->geometry();
            EXPECT_EQ(r.width(), cote);
            EXPECT_EQ(r.height(), cote);
            // Dots 1 and 3 after digit 2, dots 2 and 4 after digit 4, centred in the gap.
            const int apres = (i % 2 == 0) ? x[1] + w : x[3] + w;
            EXPECT_NEAR(r.x(), apres + (b - cote) / 2, 1.0) << k.W << " dot " << i;
        }
        EXPECT_EQ(c->Shape[0]->y(), c->Shape[1]->y());
        EXPECT_EQ(c->Shape[2]->y(), c->Shape[3]->y());
        EXPECT_NEAR(c->Shape[2]->y() - c->Shape[0]->y(), (h - 2.0 * cote) / 3 + cote, 1.0);
    }
}

TEST_F(Chronometre, CoursesCumuleesEtMiseAZero) {
    Clic(c->BoutonGo);
    EXPECT_TRUE(c->EnMarche());
    EXPECT_EQ(c->BoutonGo->text().toStdString(), i18n::_("Stop"));
    EXPECT_TRUE(c->BoutonGoAvecAcquisition->isHidden());
    Maintenant += 5000;
    Clic(c->BoutonGo);
    EXPECT_FALSE(c->EnMarche());
    EXPECT_EQ(c->BoutonGo->text().toStdString(), i18n::_("Départ"));
    EXPECT_FALSE(c->BoutonGoAvecAcquisition->isHidden());
    Maintenant += 60000; // stopped: nothing counts
    Clic(c->BoutonGo);
    Maintenant += 3000;
    c->tmr1Timer();
    EXPECT_EQ(c->Chiffres(), (std::array<int, 6>{0, 0, 0, 0, 0, 8}));
    Clic(c->BoutonGo);
    EXPECT_EQ(c->Actu, 8000u);
    EXPECT_EQ(c->Chiffres(), (std::array<int, 6>{0, 0, 0, 0, 0, 8}));
    // "Mise à zéro" while running: it goes on from zero.
    Clic(c->BoutonGo);
    Maintenant += 4000;
    Clic(c->bsSkinButton1);
    EXPECT_EQ(c->Chiffres(), (std::array<int, 6>{0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(c->EnMarche());
    Maintenant += 2500;
    c->tmr1Timer();
    EXPECT_EQ(c->Chiffres(), (std::array<int, 6>{0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(c->Ecoule(), 2500u);
}

TEST_F(Chronometre, FermetureEtNouveauDocument) {
    c->CacherALaFermeture = true;
    c->show();
    c->Actu = 7000;
    c->close();
    EXPECT_EQ(c->Actu, 7000u);
    c->show();
    Clic(c->BoutonGo);
    Maintenant += 1500;
    c->close();
    EXPECT_FALSE(c->isVisible());
    EXPECT_FALSE(c->EnMarche());
    EXPECT_EQ(c->Actu, 8500u);
    EXPECT_EQ(c->BoutonGo->text().toStdString(), i18n::_("Départ"));
    c->show();
    Clic(c->BoutonGo);
    Maintenant += 1000;
    c->Clear();
    EXPECT_FALSE(c->EnMarche());
    EXPECT_EQ(c->Actu, 0u);
    EXPECT_EQ(c->Debut, 0u);
    EXPECT_EQ(c->Chiffres(), (std::array<int, 6>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c->BoutonGo->text().toStdString(), i18n::_("Départ"));
}

TEST_F(Chronometre, TempsEnregistreEtRelu) {
    TDossierTemporaire dossier;
    const std::string fichier = dossier / "chrono.txt";
    Clic(c->BoutonGo);
    Maintenant += 42000;
    c->Ecrire(fichier, "BLOC CHRONOMETRE", true);
    EXPECT_TRUE(c->EnMarche());
    std::string texte;
    uint64_t taille = 0;
    bool bom = false;
    ASSERT_TRUE(fichierblocs::LitTexte(fichier, texte, taille, bom));
    ASSERT_NE(texte.find("42000"), std::string::npos) << texte;

    TFicheChronometre relu;
    relu.TickCount = [this] { return Maintenant; };
    relu.Lire(texte, "BLOC CHRONOMETRE");
    EXPECT_FALSE(relu.EnMarche());
    EXPECT_EQ(relu.Actu, 42000u);
    EXPECT_EQ(relu.Chiffres(), (std::array<int, 6>{0, 0, 0, 0, 4, 2}));
    Maintenant += 5000;
    EXPECT_EQ(relu.Ecoule(), 42000u);

    // A saved time that is not a whole number is refused and named in the reading report.
    for (const char* mauvais : {"41.5", "-3", "douze", "4e4"}) {
        std::string t = texte;
        t.replace(t.find("42000"), 5, mauvais);
        TFicheChronometre f;
        f.Actu = 1234;
        EXPECT_THROW(f.Lire(t, "BLOC CHRONOMETRE"), std::exception) << mauvais;
        EXPECT_EQ(f.Actu, 1234u) << mauvais;
        TGestionFiche registre;
        EXPECT_NE(registre.Lire(t).find(i18n::_("Le chronomètre")), std::string::npos) << mauvais;
    }
}

class ChronometreAcquisition : public PanneauFenetre {
protected:
    void TearDown() override {
        GestionFiche().Init();
        PanneauFenetre::TearDown();
    }
    TFicheChronometre* Chrono() {
        auto* ch = dynamic_cast<TFicheChronometre*>(GestionFiche().FicheParIndex(14));
        if (ch) ch->show();
        return ch;
    }
};

TEST_F(ChronometreAcquisition, SansVoieActiveArreteAZero) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    ASSERT_NE(r, nullptr);
    const bool avant = r->FMinichronometre;
    r->FMinichronometre = true;
    Entrees({});
    TFicheChronometre* ch = Chrono();
    ASSERT_NE(ch, nullptr);
    ch->BoutonGoAvecAcquisition->click();
    r->FMinichronometre = avant;
    EXPECT_FALSE(ch->EnMarche());
    EXPECT_EQ(ch->Actu, 0u);
    EXPECT_EQ(ch->Chiffres(), (std::array<int, 6>{0, 0, 0, 0, 0, 0}));
    bool vu = false;
    for (const std::string& v : Vus) vu = vu || v.find("Aucune voie active") != std::string::npos;
    EXPECT_TRUE(vu);
}

TEST_F(ChronometreAcquisition, StopTermineLAcquisition) {
    Entrees({0, 1});
    Page(f->TS_XY);
    ASSERT_EQ(f->TypeCadencementActuel(false), 4);
    f->bsSkinEditVariation->SetValue(0.01);
    TFicheChronometre* ch = Chrono();
    ASSERT_NE(ch, nullptr);
    bool enCours = false, enMarche = false, secours = false;
    // The timers die with the test.
    QObject garde;
    // An XY run only ends when stopped: "Stop" once the run is under way and has its first point,
    // however long that takes on a loaded machine.
    QTimer guet;
    QObject::connect(&guet, &QTimer::timeout, [&] {
        if (!fiche->AcqusitionEnCours || NbPoints(IDFCourbe(1)) <= 0) return;
        guet.stop();
        QTimer::singleShot(600, &garde, [&] {
            enCours = fiche->AcqusitionEnCours;
            enMarche = ch->EnMarche();
            ch->BoutonGo->click();
        });
    });
    guet.start(5);
    // Should "Stop" fail to end it, the test still ends.
    QTimer::singleShot(kAttenteEvenement, &garde, [&] {
        if (!fiche->AcqusitionEnCours) return;
        secours = true;
        DemandeArretAcquisition();
    });
    ch->BoutonGoAvecAcquisition->click();
    EXPECT_TRUE(enCours);
    EXPECT_TRUE(enMarche);
    EXPECT_FALSE(fiche->AcqusitionEnCours);
    EXPECT_FALSE(ch->EnMarche());
    EXPECT_FALSE(secours);
    EXPECT_GE(ch->Actu, 500u);
    EXPECT_GT(NbPoints(IDFCourbe(1)), 0);
}

TEST_F(ChronometreAcquisition, MiniChronometreDecompte) {
    ASSERT_NE(fiche->MiniChronometre, nullptr);
    TDispatcheurNotifications& d = fiche->Dispatcheur();
    d.FinMiniChronometre = 90000;
    struct Cas {
        uint64_t ecouleMs;
        bool decompte;
        std::array<int, 6> chiffres;
    };
    // A 90 s run counts down to zero and stays there; without "Décompte" the time since the start.
    const Cas cas[] = {
        {300, true, {0, 0, 0, 1, 3, 0}},     {30300, true, {0, 0, 0, 1, 0, 0}},  {89300, true, {0, 0, 0, 0, 0, 1}},
        {90300, true, {0, 0, 0, 0, 0, 0}},   {500300, true, {0, 0, 0, 0, 0, 0}}, {30300, false, {0, 0, 0, 0, 3, 0}},
        {3725300, false, {0, 1, 0, 2, 0, 5}},
    };
    for (const Cas& k : cas) {
        fiche->CaseDecompte->setChecked(k.decompte);
        d.DebutMiniChronometre = fiche->TickCount() - k.ecouleMs;
        fiche->TimerMiniChronometreTimer();
        EXPECT_EQ(fiche->MiniChronometre->Chiffres(), k.chiffres) << k.ecouleMs << ' ' << k.decompte;
    }
    // A new document: restarted at zero, counting down.
    fiche->CaseDecompte->setChecked(false);
    fiche->Init(false, false);
    EXPECT_TRUE(fiche->CaseDecompte->isChecked());
    EXPECT_EQ(d.FinMiniChronometre, 0);
    EXPECT_EQ(fiche->MiniChronometre->Chiffres(), (std::array<int, 6>{0, 0, 0, 0, 0, 0}));
}

} // namespace
