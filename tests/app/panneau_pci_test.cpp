// The main window on the PCI card kind, over the driver library and its simulated card: the card is
// loaded and seen as present (start-up keeps it), the panel offers the card's ranges under the card's
// own names, the differential pairs and every input as trigger source, the status bar names the card;
// the logic lines window drives the card's ports; a timed run with the output playing a square wave
// (looped back to EA3), an XY run, a step-by-step run and a true-RMS measure fill their curves from
// the simulated signals; a sensor code on a connector of the card is identified and names its input.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/ficheacquisitionpasapas.h"
#include "app/acquisition/fichelogique.h"
#include "app/acquisition/frameentreepasapas.h"
#include "app/acquisition/frameemissionparam.h"
#include "app/acquisition/outilscarte.h"
#include "app/capteurs/ficheetalonnage.h"
#include "app/main/gestionfiche.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include <dlfcn.h>

namespace {

class PanneauPCI : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        if (HasFatalFailure()) return;
        Configuration_Fonction_Local()->SetValue(FctL_TypeCarte,
                                                 TVariantConfig(static_cast<int>(IC_KaltoPCI)));
        fPCI = true;
        controle->Carte().ChangementCarte();
        ASSERT_EQ(IndexCarteCourante(), IC_KaltoPCI);
    }
    void TearDown() override {
        if (fCapteur)
            for (int32_t c = 0; c < 4; ++c) CodeCapteur(c, 0);
        if (fPCI && fiche) {
            Configuration_Fonction_Local()->SetValue(FctL_TypeCarte,
                                                     TVariantConfig(static_cast<int>(IC_KaltoQ7)));
            controle->Carte().ChangementCarte();
        }
        // The registry's windows go with the test (the logic window holds the card).
        GestionFiche().Init();
        LiberePCI();
        PanneauFenetre::TearDown();
    }
    bool fPCI = false;
    bool fCapteur = false; // a sensor code was set on the simulated card

    // The curve's values without its blanks.
    std::vector<double> Colonne(const std::string& idf, bool x) {
        return PanneauFenetre::Colonne(idf, x, true);
    }
    // A sensor code on a connector of the library's simulated card (0: none).
    void CodeCapteur(int32_t connecteur, int32_t code) {
        void* h = dlopen(CheminDriverCarteCourante().c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(h, nullptr);
        auto carte = reinterpret_cast<TFct_BoitierSimule>(dlsym(h, "Fct_BoitierSimule"));
        ASSERT_NE(carte, nullptr);
        TDemandeCapteurSimule d{connecteur, code == 0 ? CS_Aucun : CS_Conductance, static_cast<double>(code)};
        EXPECT_EQ(carte(BS_Capteur, nullptr, &d), 1);
        dlclose(h);
        fCapteur = fCapteur || code != 0;
    }
    // Runs from the panel as the menu does; a run that never ends is stopped through the program's own
    // stop path once it has been under way for a while.
    void Lance(bool trms, int arretMs = -1) {
        QTimer guet;
        QElapsedTimer attente;
        attente.start();
        if (arretMs >= 0) {
            QObject::connect(&guet, &QTimer::timeout, [&] {
                if (!fiche->AcqusitionEnCours && attente.elapsed() < kAttenteEvenement) return;
                guet.stop();
                QTimer::singleShot(arretMs, [] { DemandeArretAcquisition(); });
            });
            guet.start(5);
        }
        fiche->Execute([&] { controle->ActionAcquisition(trms); });
        EXPECT_FALSE(fiche->AcqusitionEnCours);
        EXPECT_TRUE(fiche->menuBar()->isEnabled());
    }
};

TEST_F(PanneauPCI, CarteChargeeEtPanneau) {
    ICarte* carte = GetInstanceCarte();
    ASSERT_NE(carte, nullptr);
    TInfos infos;
    OleCheck(carte->Infos(&infos));
    EXPECT_EQ(infos.Nom, "Kalto-PCI");
    EXPECT_TRUE(controle->CartePresente());
    EXPECT_TRUE(controle->Carte().Detection().Vu(IC_KaltoPCI));
    // Start-up's detection keeps the configured card.
    controle->Carte().Detection_Tavomirel_Event(false, IC_KaltoPCI, false);
    EXPECT_EQ(IndexCarteCourante(), IC_KaltoPCI);
    EXPECT_EQ(controle->TexteStatusBarre(), "Kalto-PCI - Tavomirel");
    EXPECT_TRUE(f->isEnabled());

    // Eight inputs, the differential pairs, every checked input as trigger source.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(f->PanelEA[static_cast<size_t>(i)]->isHidden()) << i;
    EXPECT_FALSE(f->CaseDiffs[0]->isHidden());
    Entrees({0, 1, 2});
    f->RemplirTypeDeclanchement();
    QStringList sources;
    for (int k = 0; k < f->ComboBoxSynchro->count(); ++k)
        sources << f->ComboBoxSynchro->itemText(k);
    EXPECT_EQ(f->ComboBoxSynchro->count(), 5) << sources.join(", ").toStdString();

    // The range menu of an input sets the card's range.
    f->TagMenuEntree = 1;
    f->bsSkinPopupMenu_EntreePopup();
    for (QAction* a : f->ItemsCalibre)
        EXPECT_TRUE(a->isVisible());
    // The card's own names of its ranges.
    QStringList noms;
    for (QAction* a : f->ItemsCalibre)
        noms << a->text();
    EXPECT_EQ(noms.join(" | ").toStdString(), "-10/+10 | -5/+5 | -2.5/+2.5 | -1/+1");
    f->ItemsCalibre[2]->setChecked(true);
    f->SelectionCalibreEntree();
    IEntrees* e = nullptr;
    OleCheck(carte->Entrees(1, &e));
    int32_t calibre = -1;
    OleCheck(e->Get_IndexCalibreActif(&calibre));
    EXPECT_EQ(calibre, 2);
    std::string nom;
    ICalibres* c = nullptr;
    OleCheck(e->CalibreActif(&c));
    OleCheck(c->Get_Nom(&nom));
    EXPECT_EQ(nom, "-2.5/+2.5");
    EXPECT_TRUE(Vus.empty()) << Vus.front();

    // The two-point calibration window lists the same names, the card's.
    TFicheEtalonnage etalonnage;
    etalonnage.FormShow();
    EXPECT_FALSE(etalonnage.ListeCalibre->isHidden());
    QStringList liste;
    for (int k = 0; k < etalonnage.ListeCalibre->count(); ++k)
        liste << etalonnage.ListeCalibre->itemText(k);
    EXPECT_EQ(liste, noms);
    etalonnage.FormClose();
}

TEST_F(PanneauPCI, LignesLogiquesPilotentLesPortsDeLaCarte) {
    auto* w = dynamic_cast<TFicheLogique*>(GestionFiche().FicheParIndex(23));
    ASSERT_NE(w, nullptr);
    w->show();
    EXPECT_TRUE(w->GroupBoxPortB->isEnabled());
    w->CaseSensPortBBit03->click();
    w->CaseSensPortBBit47->click();
    for (int i = 0; i < 8; ++i)
        w->CasePortBBit[static_cast<size_t>(i)]->setChecked(i == 0 || i == 2 || i == 7);
    w->CasePortBBit[0]->click();
    w->CasePortBBit[0]->click();
    // The card's port B, read back through its input register.
    ICarte* carte = GetInstanceCarte();
    for (const auto& [port, valeur] : {std::pair{0, 5}, {1, 8}}) {
        ILogiques* l = nullptr;
        OleCheck(carte->Logiques(port, &l));
        int32_t v = -1;
        OleCheck(l->Get_Direction(&v));
        EXPECT_EQ(v, 1) << port;
        OleCheck(l->Get_Valeur(&v));
        EXPECT_EQ(v, valeur) << port;
    }
    w->close();
}

// True RMS values over a total duration: the 5 V sine of input 0 gives 5 / sqrt(2).
TEST_F(PanneauPCI, ValeursEfficaces) {
    Entrees({0});
    f->EditNbPoint->clear();
    f->EditDureeTotal->SetValue(1);
    f->EditDureeTotal->DoExit();
    Lance(true);
    EXPECT_TRUE(Vus.empty()) << Vus.front();
    const std::vector<double> y = Colonne(IDFCourbe(0), false);
    ASSERT_GE(y.size(), 2u);
    for (double v : y) EXPECT_NEAR(v, 5 / std::sqrt(2.0), 0.05);
}

// A timed run with output 0 playing a square wave: EA0 records the 5 V sine, EA3 the output looped
// back, one sample behind.
TEST_F(PanneauPCI, AcquisitionTemporelleAvecLaSortieBouclee) {
    Entrees({0, 3});
    PointsEtTe("200", "1 ms");
    ASSERT_NE(e, nullptr);
    TFrameEmissionParam* s = e->Panneau(0);
    ASSERT_NE(s, nullptr);
    if (!s->CaseSortieActive->isChecked()) s->CaseSortieActive->click();
    s->BoutonsortieCarre->click();
    s->TrackBarMinimumSortie->setValue(-4);
    s->TrackBarMaximumSortie->setValue(4);
    s->TrackEditNbPeriodeSortie->setValue(4);
    ASSERT_TRUE(controle->SortieActiveEtOk(controle->Parametre(), 0));
    Lance(false);
    EXPECT_TRUE(Vus.empty()) << Vus.front();
    TGUID idfSortie{};
    OleCheck(fiche->GestionManager()->FManagerAcquisition->IDF_CourbeSortie(0, &idfSortie));
    const std::vector<double> sortie = Colonne(GUIDToString(idfSortie), false);
    const std::vector<double> sinus = Colonne(IDFCourbe(0), false), boucle = Colonne(IDFCourbe(3), false);
    ASSERT_EQ(sortie.size(), 200u);
    ASSERT_EQ(sinus.size(), 200u);
    ASSERT_EQ(boucle.size(), 200u);
    // Four periods of a square between -4 and 4 V.
    int hauts = 0;
    for (double v : sortie) {
        EXPECT_NEAR(std::fabs(v), 4, 1e-9);
        if (v > 0) ++hauts;
    }
    EXPECT_EQ(hauts, 100);
    for (size_t r = 1; r < 200; ++r) EXPECT_NEAR(boucle[r], sortie[r - 1], 0.01) << r;
    // Twenty samples a period of the 50 Hz sine, at any phase: the peaks read at least 5·cos 9°.
    EXPECT_NEAR(*std::max_element(sinus.begin(), sinus.end()), 5, 0.07);
    EXPECT_NEAR(*std::min_element(sinus.begin(), sinus.end()), -5, 0.07);
    // Sampled every millisecond.
    const std::vector<double> t = Colonne(IDFCourbe(0), true);
    ASSERT_EQ(t.size(), 200u);
    EXPECT_NEAR(t[199] - t[0], 0.199, 1e-9);
}

// An XY run: EA1's square (±3 V) against EA2's ramp (±4 V at 1 Hz), the ramp being the reference,
// until the program stops it. The card reads a point every 20 ms: EA0's 50 Hz sine would give the
// same value at every point and never pass the variation.
TEST_F(PanneauPCI, AcquisitionXY) {
    Entrees({1, 2});
    Page(f->TS_XY);
    ASSERT_EQ(f->TypeCadencementActuel(false), 4);
    f->bsSkinComboBoxAbscisse->setCurrentIndex(1);
    emit f->bsSkinComboBoxAbscisse->activated(1);
    f->bsSkinComboBoxReference->setCurrentIndex(1);
    emit f->bsSkinComboBoxReference->activated(1);
    f->bsSkinEditVariation->SetValue(0.01);
    Lance(false, 500);
    for (const std::string& v : Vus) EXPECT_EQ(v.find("Arrêt"), std::string::npos) << v;
    EXPECT_TRUE(Vus.empty()) << Vus.front();
    const std::vector<double> x = Colonne(IDFCourbe(1), true), y = Colonne(IDFCourbe(1), false);
    // About 25 points in 500 ms; a loaded machine reads fewer.
    ASSERT_GE(y.size(), 5u);
    ASSERT_EQ(x.size(), y.size());
    for (double v : y) EXPECT_NEAR(std::fabs(v), 3, 0.02);
    for (double v : x) EXPECT_LE(std::fabs(v), 4.05);
    // Each point past the variation of the reference: the ramp moves 0.16 V every 20 ms.
    for (size_t k = 1; k < x.size(); ++k) EXPECT_GE(std::fabs(x[k] - x[k - 1]), 0.01) << k;
}

// A step-by-step run: two points of EA0's sine against a typed abscissa.
TEST_F(PanneauPCI, AcquisitionPasAPas) {
    Entrees({0});
    Page(f->TS_PasAPas);
    f->EditNomAbscisse->setText("Volume");
    std::string echec = "pas de fenêtre";
    QTimer guet;
    QElapsedTimer attente;
    attente.start();
    QObject::connect(&guet, &QTimer::timeout, [&] {
        TFicheAcquisitionPasAPas* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TFicheAcquisitionPasAPas*>(t); p && p->isVisible()) w = p;
        if (!w) {
            if (attente.elapsed() > kAttenteEvenement) guet.stop();
            return;
        }
        guet.stop();
        echec.clear();
        TFrameEntreePasAPas* x = w->Lignes().back();
        for (int n = 1; n <= 2 && echec.empty(); ++n) {
            x->SetTexte(QString::number(n));
            w->ValideBoutonAcquerir();
            w->bsSkinButtonAcquerir->click();
            if (!Attends([&] { return w->IPrecAbscisse == n; })) echec = "point " + std::to_string(n);
        }
        w->close();
    });
    guet.start(10);
    fiche->Execute([&] { controle->ActionAcquisition(false); });
    guet.stop();
    EXPECT_EQ(echec, "");
    EXPECT_FALSE(fiche->AcqusitionEnCours);
    EXPECT_TRUE(Vus.empty()) << Vus.front();
    EXPECT_EQ(Colonne(IDFCourbe(0), true), (std::vector<double>{1, 2}));
    const std::vector<double> y = Colonne(IDFCourbe(0), false);
    ASSERT_EQ(y.size(), 2u);
    for (double v : y) EXPECT_LE(std::fabs(v), 5.05);
}

// A temperature sensor (code 1) on connector 0 of the card: the acquisition library's search finds it
// on inputs 0 and 4 (identifiers 257 and 513), tells the program (notification 8) and names input 0
// after it; unplugged, the input takes its own name back.
TEST_F(PanneauPCI, CapteurIdentifieEtNommeSurSonEntree) {
    IManagerAcquisition* m = fiche->GestionManager()->FManagerAcquisition.Get();
    ASSERT_NE(m, nullptr);
    // As the program sets it when sensor detection is allowed.
    OleCheck(m->Set_DetectionCapteurActive(WB_TRUE));
    CodeCapteur(0, 1);
    OleCheck(m->ChercheCapteur());
    EXPECT_EQ(outilscarte::IDFCapteur(0), 257);
    EXPECT_EQ(outilscarte::IDFCapteur(4), 513);
    EXPECT_EQ(outilscarte::IDFCapteur(1), 0);
    std::string nom;
    OleCheck(outilscarte::Entree(0)->Get_Nom(&nom));
    EXPECT_EQ(nom, "T");
    f->InitCarte();
    EXPECT_EQ(f->PanelEA[0]->text().toStdString(), "T");
    CodeCapteur(0, 0);
    OleCheck(m->ChercheCapteur());
    EXPECT_EQ(outilscarte::IDFCapteur(0), 0);
    OleCheck(outilscarte::Entree(0)->Get_Nom(&nom));
    EXPECT_EQ(nom, "EA0");
}

} // namespace
