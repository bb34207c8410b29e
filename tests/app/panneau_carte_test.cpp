// The card and its box: the simulated Q7 box seen as a plugged box, an unplug during a run that ends
// it with a clear message and keeps the points, a replug that makes it usable again, the kinds of
// the maker's USB devices, the kind a plug event leads to, and the panel without a card.
#include "tests/app/panneau_environnement.h"

#include <QTimer>

namespace {

TEST(PanneauDetection, TypesDesBoitiersUSB) {
    struct Cas {
        uint16_t vendeur, produit;
        const char* description;
        int32_t type;
    };
    const Cas cas[] = {
        {0x0403, 0x6001, "Kalto-Q7", IC_KaltoQ7},   {0x0403, 0x6001, "Kalto-Q7-B", IC_KaltoQ7B},
        {0x0403, 0x6001, "FT232R USB UART", 0},     {0x04B4, 0x1004, "", IC_KaltoRX4},
        {0x04B4, 0x8613, "", IC_KaltoRX4},          {0x1234, 0x6001, "Kalto-Q7", 0},
    };
    for (const Cas& k : cas)
        EXPECT_EQ(TDetectionUSB::TypeDepuisUSB(k.vendeur, k.produit, k.description), k.type) << k.description;
}

// Which kind a plug event leads to, from the kinds seen and allowed (the order of preference is
// RX4, Q7, Q7B, ZELK, PCI).
TEST(PanneauDetection, TypeDeCarteApresUnEvenement) {
    const auto sauf = [](std::set<int32_t> refusees) {
        return [refusees](int32_t t) { return refusees.count(t) == 0; };
    };
    struct Cas {
        const char* nom;
        bool avecSender;
        int32_t type;
        bool branche;
        int32_t courant;
        std::set<int32_t> vus;
        std::set<int32_t> refusees;
        int32_t attendu;
    };
    const Cas cas[] = {
        {"démarrage, la carte configurée est là", false, 0, false, IC_KaltoQ7, {IC_KaltoQ7, IC_KaltoRX4}, {}, IC_KaltoQ7},
        {"démarrage, la première vue prend sa place", false, 0, false, IC_KaltoQ7, {IC_KaltoQ7B, IC_KaltoRX4}, {},
         IC_KaltoRX4},
        {"démarrage, une vue mais refusée", false, 0, false, IC_KaltoQ7, {IC_KaltoRX4}, {IC_KaltoRX4}, 0},
        {"démarrage, rien de branché", false, 0, false, IC_KaltoQ7, {}, {}, 0},
        {"branchement d'une sorte autorisée", true, IC_KaltoRX4, true, IC_KaltoQ7, {IC_KaltoQ7, IC_KaltoRX4}, {},
         IC_KaltoRX4},
        {"branchement d'une sorte refusée", true, IC_KaltoRX4, true, IC_KaltoQ7, {IC_KaltoQ7, IC_KaltoRX4},
         {IC_KaltoRX4}, IC_KaltoQ7},
        {"branchement de la carte configurée mais refusée", true, IC_KaltoQ7, true, IC_KaltoQ7,
         {IC_KaltoQ7, IC_KaltoQ7B}, {IC_KaltoQ7}, IC_KaltoQ7B},
        {"Q7 configuré débranché, RX4 branché", true, IC_KaltoQ7, false, IC_KaltoQ7, {IC_KaltoRX4}, {}, IC_KaltoRX4},
        {"débranchement d'une autre sorte", true, IC_KaltoRX4, false, IC_KaltoQ7, {IC_KaltoQ7}, {}, IC_KaltoQ7},
        {"carte configurée débranchée, plus rien", true, IC_KaltoQ7, false, IC_KaltoQ7, {}, {}, 0},
    };
    for (const Cas& k : cas)
        EXPECT_EQ(TChangementCarte::TypeApresEvenement(k.avecSender, k.type, k.branche, k.courant, k.vus,
                                                       sauf(k.refusees)),
                  k.attendu)
            << k.nom;
}

class PanneauCarte : public PanneauFenetre {};

TEST_F(PanneauCarte, BoitierSimuleVuBrancheEtPlageParDefaut) {
    EXPECT_EQ(IndexCarteCourante(), IC_KaltoQ7);
    EXPECT_TRUE(controle->Carte().Detection().Vu(IC_KaltoQ7));
    EXPECT_TRUE(controle->CartePresente());
    EXPECT_TRUE(f->isEnabled());
    // The default box is a "Q7+" model: new graphs get -10..10.
    EXPECT_DOUBLE_EQ(ReglagesGraphe().PlageCapteurMinDefaut, -10);
    EXPECT_DOUBLE_EQ(ReglagesGraphe().PlageCapteurMaxDefaut, 10);
    EXPECT_TRUE(Vus.empty()) << Vus.front();
}

TEST_F(PanneauCarte, DebrancherPendantUneMesurePuisRebrancher) {
    TDetectionUSB& d = controle->Carte().Detection();
    Entrees({0, 1});
    // A minute of points: unplugged once the run is under way and has recorded a point, however long
    // that takes on a loaded machine.
    PointsEtTe("60000", "1 ms");
    ASSERT_EQ(f->TypeCadencementActuel(false), 2);
    QTimer guet;
    QObject::connect(&guet, &QTimer::timeout, [&] {
        if (!fiche->AcqusitionEnCours || NbPoints(IDFCourbe(0)) <= 0) return;
        guet.stop();
        d.BoitierSimule(BS_Debrancher);
    });
    guet.start(5);
    std::string message;
    try {
        controle->ActionAcquisition(false);
    } catch (const std::exception& ex) {
        message = ex.what();
    }
    EXPECT_EQ(message, "Le boîtier d'acquisition a été débranché pendant l'acquisition. Les points déjà mesurés "
                       "sont conservés.");
    EXPECT_FALSE(fiche->AcqusitionEnCours);
    EXPECT_TRUE(fiche->menuBar()->isEnabled());
    const int32_t gardes = NbPoints(IDFCourbe(0));
    EXPECT_GT(gardes, 0);
    EXPECT_LT(gardes, 60000);
    EXPECT_TRUE(Attends([&] { return !controle->CartePresente(); }));
    controle->SurveilleEtatCarte();
    EXPECT_FALSE(f->isEnabled());

    // Plugged back: usable again without restarting.
    d.BoitierSimule(BS_Rebrancher);
    EXPECT_TRUE(Attends([&] { return controle->CartePresente(); }));
    controle->SurveilleEtatCarte();
    EXPECT_TRUE(f->isEnabled());
    Entrees({0, 1});
    PointsEtTe("100", "1 ms");
    f->CaseAjout->click();
    controle->ActionAcquisition(false);
    EXPECT_EQ(NbPoints(IDFCourbe(0)), 100);
}

// The box unplugged by itself at a given point of its stream, after a recording of 100 points: a run
// that kept no point or one counts as not started (the recording as it was, the message says that
// nothing was recorded), one that kept two keeps them; the run is over and the panel usable once the
// box is back. A true-RMS run's points are blocks of 800 stream points, each checked; its run lasts
// a minute, so that only the unplug ends it, however slow the blocks come.
TEST_F(PanneauCarte, DebrancheApresUnOuDeuxPoints) {
    TDetectionUSB& d = controle->Carte().Detection();
    const std::string rien = "Le boîtier d'acquisition a été débranché pendant l'acquisition. Aucun point n'a été "
                             "enregistré.",
                      conserves = "Le boîtier d'acquisition a été débranché pendant l'acquisition. Les points déjà "
                                  "mesurés sont conservés.";
    struct TCas {
        const char* nom;
        bool trms;
        int32_t point, apres;
        const std::string& message;
        int32_t points;
    };
    const TCas cas[] = {
        {"flux, dès le premier point", false, 0, 0, rien, 100},
        {"flux, après un point", false, 1, 0, rien, 100},
        {"valeur efficace, dès le premier bloc", true, 0, 0, rien, 100},
        {"valeur efficace, après un bloc", true, 0, 800, rien, 100},
        {"valeur efficace, après deux blocs", true, 0, 1600, conserves, 2},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.nom);
        Entrees({0});
        PointsEtTe("100", "1 ms");
        controle->ActionAcquisition(false);
        ASSERT_EQ(NbPoints(IDFCourbe(0)), 100);
        TDemandeFauteSimule faute{"Debranchement", c.point, 1, 0, c.apres};
        ASSERT_NE(d.BoitierSimule(BS_Faute, &faute), -2);
        if (c.trms) PointsEtTe("100", "600 ms");
        std::string message;
        try {
            controle->ActionAcquisition(c.trms);
        } catch (const std::exception& ex) {
            message = ex.what();
        }
        EXPECT_EQ(message, c.message);
        EXPECT_FALSE(fiche->AcqusitionEnCours);
        EXPECT_EQ(NbPoints(IDFCourbe(0)), c.points);
        EXPECT_TRUE(Attends([&] { return !controle->CartePresente(); }));
        d.BoitierSimule(BS_Rebrancher);
        ASSERT_TRUE(Attends([&] { return controle->CartePresente(); }));
        // The plug event handled now, so that the next unplug is not grouped with it.
        d.TraiteChangementEnAttente();
        controle->SurveilleEtatCarte();
        ASSERT_TRUE(f->isEnabled());
    }
}

// The unplug seen by the program (which stops the run) before the run's reading fails: the run ends
// as one cut by the unplug, not as one the user stopped, with its message and its points.
TEST_F(PanneauCarte, ArretPourDebranchementNEstPasCeluiDeLUtilisateur) {
    TDetectionUSB& d = controle->Carte().Detection();
    struct TCas {
        const char* nom;
        bool trms;
        const char *points, *te;
    };
    // Each run lasts a minute: only the unplug ends it.
    const TCas cas[] = {
        {"flux", false, "60000", "1 ms"},
        {"valeur efficace", true, "100", "600 ms"},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.nom);
        Entrees({0});
        PointsEtTe(c.points, c.te);
        QTimer guet;
        QObject::connect(&guet, &QTimer::timeout, [&] {
            if (!fiche->AcqusitionEnCours || NbPoints(IDFCourbe(0)) < 2) return;
            guet.stop();
            controle->SurBranchement(IndexCarteCourante(), false);
            d.BoitierSimule(BS_Debrancher);
        });
        guet.start(5);
        std::string message;
        try {
            controle->ActionAcquisition(c.trms);
        } catch (const std::exception& ex) {
            message = ex.what();
        }
        guet.stop();
        EXPECT_EQ(message, "Le boîtier d'acquisition a été débranché pendant l'acquisition. Les points déjà "
                           "mesurés sont conservés.");
        EXPECT_FALSE(fiche->AcqusitionEnCours);
        EXPECT_GE(NbPoints(IDFCourbe(0)), 2);
        d.BoitierSimule(BS_Rebrancher);
        ASSERT_TRUE(Attends([&] { return controle->CartePresente(); }));
        d.TraiteChangementEnAttente();
        controle->SurveilleEtatCarte();
        ASSERT_TRUE(f->isEnabled());
    }
}

} // namespace

namespace {

// Without a card, in the step-by-step mode without card: the panel stays usable on the page "Pas à
// pas" with the keyboard abscissa, inputs and trigger disabled; the card back, they are enabled again.
TEST_F(PanneauCarte, SansCarteLePanneauPasseAuPasAPasClavier) {
    TDetectionUSB& d = controle->Carte().Detection();
    Entrees({0, 1});
    ASSERT_EQ(f->PageControl_Cadencement->currentWidget(), f->TS_Temporelle);
    f->CaseAbscisseClavier->setChecked(false);
    f->CaseAbscisseInstrumente->setChecked(true);
    controle->SetModePASAPASSansCarte(true);
    d.BoitierSimule(BS_Debrancher);
    ASSERT_TRUE(Attends([&] { return !controle->CartePresente(); }));
    controle->SurveilleEtatCarte();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(f->PageControl_Cadencement->currentWidget(), f->TS_PasAPas);
    EXPECT_EQ(f->TypeCadencementActuel(false), 3);
    EXPECT_FALSE(f->PanelEntree->isEnabled());
    EXPECT_FALSE(f->PanelSynchro->isEnabled());
    EXPECT_FALSE(f->CaseAbscisseInstrumente->isEnabled());
    EXPECT_FALSE(f->CaseAbscisseInstrumente->isChecked());
    EXPECT_TRUE(f->CaseAbscisseClavier->isChecked());

    d.BoitierSimule(BS_Rebrancher);
    ASSERT_TRUE(Attends([&] { return controle->CartePresente(); }));
    controle->SurveilleEtatCarte();
    EXPECT_FALSE(controle->ModePASAPASSansCarte());
    EXPECT_TRUE(f->PanelEntree->isEnabled());
    EXPECT_TRUE(f->PanelSynchro->isEnabled());
    EXPECT_TRUE(f->CaseAbscisseInstrumente->isEnabled());
}

} // namespace
