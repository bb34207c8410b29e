// On the main window over the simulated Q7 box: the dashboard (one display per active input, named and
// coloured after its curve, refreshed every second, sizes following the inputs, readings held during
// a calibration, closed when the box is gone, an acquisition asked for while it is open started once
// it has closed), and the automatic measures following a live acquisition.
#include "app/acquisition/mesureautomatique.h"
#include "app/acquisition/mesureentrees.h"
#include "app/acquisition/outilscarte.h"
#include "app/acquisition/tableaudebord.h"
#include "app/widgets/afficheurdigital.h"
#include "tests/app/panneau_environnement.h"

#include <QTimer>

#include <thread>

#include <cmath>

namespace {

class TableauDeBord : public PanneauFenetre {
protected:
    // Readings of the box's inputs replaced by known values (input i reads 1.5 + i), so that what
    // the dashboard shows does not hang on the box's state left by earlier runs.
    void SetUp() override {
        PanneauFenetre::SetUp();
        TFicheTableauDeBord::Environnement().Lecture = [this](int32_t entree, bool, double, int32_t) {
            ++Lectures;
            return 1.5 + entree;
        };
    }
    int Lectures = 0;
    void TearDown() override {
        TFicheTableauDeBord::Environnement() = TFicheTableauDeBord::EnvironnementParDefaut();
        if (TFicheTableauDeBord* t = TFicheTableauDeBord::Instance()) {
            TFicheTableauDeBord::FermetureAutorisee = true;
            t->close();
            delete t;
        }
        QCoreApplication::processEvents();
        PanneauFenetre::TearDown();
    }
    static TAfficheurDigital* Afficheur(TFicheTableauDeBord* t, int i) {
        return t->ListeFrameTDB[static_cast<size_t>(i)]->AfficheurDigitalAutoSize1->AfficheurDigital();
    }
    std::string NomBouton(int i) { return f->NumeroToBouton(i)->text().remove("(+)").toStdString(); }
};

class MesuresAutoLive : public PanneauFenetre {};

TEST_F(MesuresAutoLive, RunningValuesDuringAnAcquisitionOfTheBox) {
    Entrees({0});
    PointsEtTe("200", "1 ms");
    controle->ActionAcquisition(false);
    const std::string idf = IDFCourbe(0);
    ASSERT_EQ(NbPoints(idf), 200);
    TFicheMesureAutomatique* m = ManagerMesureAuto().AjouterMesureAuto();
    m->DeposeCourbe(idf);
    // A minute of points, stopped once read: a loaded machine that serves the events late still
    // reads during the run.
    PointsEtTe("60000", "1 ms");
    int32_t pris = -1;
    bool tirets = false, valeurs = false;
    // Read once the run has taken its first hundred points, however long it takes to start.
    QTimer sonde;
    QObject::connect(&sonde, &QTimer::timeout, [&] {
        if (pris > 0) return;
        m->AfficheMaintenant();
        const int32_t n = m->PointsPris();
        if (n < 100) return;
        pris = n;
        tirets = m->EditFrequence->text() == "---" && !m->EditFrequence->isEnabled() &&
                 m->EditEfficace->text() == "---";
        valeurs = m->EditMini->isEnabled() && m->EditMaxi->text() != "---";
        DemandeArretAcquisition();
    });
    sonde.start(20);
    controle->ActionAcquisition(false);
    sonde.stop();
    EXPECT_GT(pris, 0);
    EXPECT_LT(pris, 60000);
    EXPECT_TRUE(tirets);
    EXPECT_TRUE(valeurs);
    ASSERT_GT(NbPoints(IDFCourbe(0)), 0);
    QCoreApplication::processEvents();
    // The end of the run measures the whole curve.
    fiche->RejoueMessagesDifferes();
    EXPECT_EQ(m->IDF(), IDFCourbe(0));
    EXPECT_FALSE(std::isnan(m->FMin));
    LibereManagerMesureAuto();
}

TEST_F(TableauDeBord, OneDisplayPerActiveInputReadEverySecond) {
    Entrees({0, 2});
    TFicheTableauDeBord* t = TFicheTableauDeBord::Ouvre();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(TableauDeBordOuvert());
    EXPECT_EQ(t->NombreFramesVisibles(), 2);
    const int h = t->height();
    EXPECT_EQ(t->ListeFrameTDB[0]->height(), h / 2);
    EXPECT_EQ(t->ListeFrameTDB[2]->y(), h / 2);
    EXPECT_FALSE(t->ListeFrameTDB[1]->isVisibleTo(t));
    // Input 1 switched on from the panel: the window grows by one third.
    f->PanelEA[1]->click();
    EXPECT_EQ(t->NombreFramesVisibles(), 3);
    EXPECT_EQ(t->height(), static_cast<int>(std::nearbyint(h / 2.0 * 3)));
    f->PanelEA[1]->click();
    EXPECT_EQ(t->NombreFramesVisibles(), 2);
    EXPECT_EQ(t->height(), h);

    ASSERT_TRUE(Attends([t] { return t->NombreLectures >= 1; }));
    for (int i : {0, 2}) {
        const std::string entete = Afficheur(t, i)->Texte();
        EXPECT_EQ(entete.rfind(NomBouton(i), 0), 0u) << entete;
        EXPECT_DOUBLE_EQ(Afficheur(t, i)->Valeur(), 1.5 + i);
    }
    // Each display wears its input's curve colour.
    ComPtr<ICourbe2D> c;
    OleCheck(fiche->GestionManager()->FManagerCourbe2D()->RechercherCourbeParIDF(
        TFctGuid::StringToGuidSecurise(IDFCourbe(2)), c.Put()));
    if (c) {
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        TColor couleur = 0;
        OleCheck(y->Get_Couleur(&couleur));
        EXPECT_EQ(Afficheur(t, 2)->CouleurDigit(), couleur);
    }
    // A calibration holds the readings.
    t->EtalonnageEnCours = true;
    const int lectures = t->NombreLectures;
    t->TimerEntreesTimer();
    EXPECT_EQ(t->NombreLectures, lectures);
    t->EtalonnageEnCours = false;
    t->TimerEntreesTimer();
    EXPECT_EQ(t->NombreLectures, lectures + 1);
}

TEST_F(TableauDeBord, HeaderWithoutUnitAndFrequencyMeterInputs) {
    Entrees({0, 3});
    TFicheTableauDeBord* t = TFicheTableauDeBord::Ouvre();
    ASSERT_NE(t, nullptr);
    // A blank unit gives no " en ".
    ComPtr<ICourbe2D> c;
    OleCheck(fiche->GestionManager()->FManagerCourbe2D()->RechercherCourbeParIDF(
        TFctGuid::StringToGuidSecurise(IDFCourbe(0)), c.Put()));
    ASSERT_TRUE(c);
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    OleCheck(y->Set_Unite(""));
    t->TimerEntreesTimer();
    EXPECT_EQ(Afficheur(t, 0)->Texte(), NomBouton(0));
    const std::string entete3 = Afficheur(t, 3)->Texte();
    EXPECT_NE(entete3.find(" en "), std::string::npos) << entete3;
    // In frequency-meter mode inputs 3 and 7 are never shown.
    const ComPtr<IAcquisition> a = outilscarte::Acquisition();
    OleCheck(a->Set_ModeFrequencemetre(WB_TRUE));
    EXPECT_TRUE(t->EntreeExclue(3));
    EXPECT_FALSE(t->EntreeExclue(0));
    t->ActualiserLesEntrees();
    EXPECT_FALSE(t->ListeFrameTDB[3]->isVisibleTo(t));
    OleCheck(a->Set_ModeFrequencemetre(WB_FALSE));
}

TEST_F(TableauDeBord, AcquisitionAskedWhileOpenStartsAfterItCloses) {
    Entrees({0});
    PointsEtTe("200", "1 ms");
    TFicheTableauDeBord* t = TFicheTableauDeBord::Ouvre();
    ASSERT_NE(t, nullptr);
    controle->ActionAcquisition(false);
    EXPECT_TRUE(TableauDeBordOuvert()); // recorded, the dashboard still open until its tick
    EXPECT_FALSE(fiche->AcqusitionEnCours);
    ASSERT_TRUE(Attends([] { return !TableauDeBordOuvert(); }));
    ASSERT_TRUE(Attends([this] { return NbPoints(IDFCourbe(0)) == 200 && !fiche->AcqusitionEnCours; }));
    // A close asked during a reading waits for the tick's end.
    t = TFicheTableauDeBord::Ouvre();
    ASSERT_NE(t, nullptr);
    t->LectureEnCours = true;
    t->close();
    EXPECT_TRUE(TableauDeBordOuvert());
    t->LectureEnCours = false;
    ASSERT_TRUE(Attends([] { return !TableauDeBordOuvert(); }));
}

TEST_F(TableauDeBord, AveragingReadingKeepsTheChannelOrder) {
    Entrees({0, 1});
    const ComPtr<IAcquisition> a = outilscarte::Acquisition();
    OleCheck(a->OrdreVoie_Vide());
    OleCheck(a->OrdreVoie_Ajoute(1));
    OleCheck(a->OrdreVoie_Ajoute(0));
    EXPECT_TRUE(std::isfinite(MesureMoyenneEntree(outilscarte::Carte(), 0, true, 100.0, 4)));
    int32_t n = 0, premiere = -1;
    OleCheck(a->Get_OrdreVoie_NombreTotal(&n));
    OleCheck(a->Get_OrdreVoie_Liste(0, &premiere));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(premiere, 1);
    EXPECT_EQ(MesureMoyenneEntree(nullptr, 0, true, 100.0, 16), 0);
}

// The box read by the dashboard right after a timed run and some seconds later (the box's idle
// checks of the Escape key come every 2 s): every reading answers, nothing is reported.
TEST_F(TableauDeBord, TheBoxAnswersReadingsAfterATimedRun) {
    TFicheTableauDeBord::Environnement() = TFicheTableauDeBord::EnvironnementParDefaut();
    Entrees({0, 2});
    for (const char* points : {"200", "1000"})
        for (int attente : {0, 2500}) {
            SCOPED_TRACE(std::string(points) + " points, " + std::to_string(attente) + " ms");
            PointsEtTe(points, "1 ms");
            controle->ActionAcquisition(false);
            ASSERT_EQ(NbPoints(IDFCourbe(0)), std::stoi(points));
            Attends([] { return false; }, attente);
            std::string erreur;
            double v = std::nan("");
            try {
                v = MesureMoyenneEntree(outilscarte::Carte(), 0, true, 100.0, 1);
            } catch (const std::exception& e) {
                erreur = e.what();
            }
            EXPECT_EQ(erreur, "");
            EXPECT_TRUE(std::isfinite(v));
        }
    // The dashboard opened after a run, then asked for a run that closes it, and opened again.
    Vus.clear();
    TFicheTableauDeBord* t = TFicheTableauDeBord::Ouvre();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(Attends([t] { return t->NombreLectures >= 3; }));
    controle->ActionAcquisition(false);
    ASSERT_TRUE(Attends([] { return !TableauDeBordOuvert(); }));
    ASSERT_TRUE(Attends([this] { return NbPoints(IDFCourbe(0)) == 1000 && !fiche->AcqusitionEnCours; }));
    Attends([] { return false; }, 2500);
    t = TFicheTableauDeBord::Ouvre();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(Attends([t] { return t->NombreLectures >= 3; }));
    EXPECT_TRUE(TableauDeBordOuvert());
    EXPECT_TRUE(Vus.empty()) << Vus.front();
}

TEST_F(TableauDeBord, ClosedWhenTheBoxIsGone) {
    Entrees({0});
    TFicheTableauDeBord* t = TFicheTableauDeBord::Ouvre();
    ASSERT_NE(t, nullptr);
    controle->Carte().Detection().BoitierSimule(BS_Debrancher);
    ASSERT_TRUE(Attends([] { return !outilscarte::Presente(); }));
    ASSERT_TRUE(Attends([] { return !TableauDeBordOuvert(); }));
    controle->Carte().Detection().BoitierSimule(BS_Rebrancher);
    Attends([] { return false; }, 100);
    controle->Carte().ChangementCarte();
}

} // namespace
