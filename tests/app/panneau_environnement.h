// The main window over the real libraries and the simulated Q7 box, with its acquisition panel,
// output frame and card loaded as at the first show; prompts are answered and recorded.
#pragma once

#include "app/acquisition/frameacquisition.h"
#include "app/acquisition/frameemission.h"
#include "app/acquisition/frameemissionparam.h"
#include "app/acquisition/parametreacquisition.h"
#include "app/graph/tempsedit.h"
#include "app/graph/uniteedit.h"
#include "app/main/changementcarte.h"
#include "app/main/controleacquisition.h"
#include "app/main/crochetsqt.h"
#include "app/main/detectionusb.h"
#include "app/main/fichemainbase.h"
#include "app/main/questionneur.h"
#include "core/base/texte/fctguid.h"
#include "core/program/cartes.h"
#include "core/program/configurations.h"
#include "core/program/document/fichierdocument.h"
#include "app/graph/servicesgraphe.h"
#include "shared/affichages.h"
#include "shared/capteurs.h"
#include "shared/courbes.h"
#include "core/program/configurationfonctionlocal.h"
#include "tests/acquisition/fixtures/carte_factice.h"
#include "tests/app/application_test.h"
#include "tests/attente_evenements.h"
#include "tests/core/config_environnement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>

class PanneauFenetre : public EnvironnementConfig {
protected:
    void SetUp() override {
        EnvironnementConfig::SetUp();
        AssureApplication();
        ChargeConfigurations({}, Edition());
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue t, const std::string& texte, uint32_t) {
            Vus.push_back(std::to_string(static_cast<int>(t)) + ":" + texte);
            if (Reponses.empty()) return reponse::Oui;
            const int32_t r = Reponses.front();
            Reponses.pop_front();
            return r;
        });
        // Events pumped and Escape followed during runs, as in the program.
        InstalleCrochetsQt();
        fiche = std::make_unique<TFicheMainBase>();
        ActiveGraphe();
        controle = fiche->ControleAcquisition();
        ASSERT_NE(controle, nullptr);
        controle->PremierAffichage();
        ASSERT_NE(GetInstanceCarte(), nullptr);
        f = controle->FrameAcquisition();
        e = controle->FrameEmission();
        ASSERT_NE(f, nullptr);
        if (AvecEmission()) {
            ASSERT_NE(e, nullptr);
        }
        // The simulated box may have been left unplugged by an earlier failure.
        if (controle->Carte().Detection().BoitierSimule(BS_Etat) == 0) {
            controle->Carte().Detection().BoitierSimule(BS_Rebrancher);
            Attends([] { return false; }, 50);
            controle->Carte().ChangementCarte();
        }
    }
    void TearDown() override {
        if (fRX4 && fiche) {
            Factice = nullptr;
            TConfiguration_Fonction_Local* l = Configuration_Fonction_Local();
            l->SetValue(FctL_TypeCarte, TVariantConfig(static_cast<int>(IC_KaltoQ7)));
            l->SetValue(FctL_DLL_RX4, TVariantConfig(std::string()));
            l->ChargementNomDLLForce();
            controle->Carte().ChangementCarte();
        }
        fiche.reset();
        RetireCrochetsQt();
        TQuestionneur::InstalleRepondeur({});
        EnvironnementConfig::TearDown();
    }

    // The edition the program runs as (empty: the professional one).
    virtual std::string Edition() const { return {}; }
    // The edition has the outputs frame.
    virtual bool AvecEmission() const { return true; }

    // Serves events until the condition holds (at most ms milliseconds).
    static bool Attends(const std::function<bool()>& condition, int ms = kAttenteEvenement) {
        return ServirJusqua(condition, ms);
    }

    // The card of the acquisition tests loaded as the RX4 kind (Factice); the Q7 kind comes back at
    // TearDown.
    void ChargeRX4() {
        TConfiguration_Fonction_Local* l = Configuration_Fonction_Local();
        ASSERT_NE(l, nullptr);
        l->SetValue(FctL_DLL_RX4, TVariantConfig(std::string(CHEMIN_CARTE_FACTICE)));
        l->SetValue(FctL_TypeCarte, TVariantConfig(static_cast<int>(IC_KaltoRX4)));
        l->ChargementNomDLLForce();
        fRX4 = true;
        SuitCarte();
        ASSERT_EQ(IndexCarteCourante(), IC_KaltoRX4);
        ASSERT_TRUE(Factice);
    }

    // The window follows the card again. The card's library is unloaded and loaded again on the way:
    // the handle on the RX4 kind is dropped first and taken again on the new card.
    void SuitCarte() {
        Factice = nullptr;
        controle->Carte().ChangementCarte();
        if (!fRX4 || IndexCarteCourante() != IC_KaltoRX4) return;
        Factice = ComPtr<ICarte>(GetInstanceCarte()).As<ICarteFactice>();
        if (Factice) OleCheck(Factice->Regle("KALTO-RX4", 8));
    }

    // A graph shown, as the work plan's graph window registers it: the inputs' curves go there.
    void ActiveGraphe() {
        OleCheck(fiche->Affichages()->ActiveGraphique(TFctGuid::StringToGuidSecurise(kGraphe)));
    }
    static constexpr const char* kGraphe = "{5D0C8D7E-0F7B-4E4A-9C43-2B1F6A5E9D31}";

    // The user's actions on the panel.
    void Entrees(std::initializer_list<int> entrees) {
        for (int i = 0; i < 8; ++i) {
            const bool voulu = std::find(entrees.begin(), entrees.end(), i) != entrees.end();
            if (f->PanelEA[static_cast<size_t>(i)]->isChecked() != voulu && f->PanelEA[static_cast<size_t>(i)]->isEnabled())
                f->PanelEA[static_cast<size_t>(i)]->click();
        }
    }
    void PointsEtTe(const QString& points, const QString& te) {
        f->EditNbPoint->setText(points);
        emit f->EditNbPoint->editingFinished();
        f->bsSkinTempsEditTe->setText(te);
        f->bsSkinTempsEditTe->SeparationValeurUnite(te);
        f->bsSkinTempsEditTe->DoExit();
    }
    void Page(QWidget* page) { f->PageControl_Cadencement->setCurrentWidget(page); }
    // A curve of the document by its identifier, nil when there is none.
    ComPtr<ICourbe2D> CourbeParIDF(const std::string& idf) {
        ComPtr<ICourbe2D> c;
        OleCheck(fiche->GestionManager()->FManagerCourbe2D()->RechercherCourbeParIDF(
            TFctGuid::StringToGuidSecurise(idf), c.Put()));
        return c;
    }
    // The values of a curve's abscissa (x) or ordinate, without the blank ones when sansVides; none
    // when there is no such curve.
    std::vector<double> Colonne(const std::string& idf, bool x, bool sansVides = false) {
        std::vector<double> r;
        ComPtr<ICourbe2D> c = CourbeParIDF(idf);
        if (!c) return r;
        ComPtr<ICourbe1D> v;
        OleCheck(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
        int32_t n = 0;
        OleCheck(v->Get_NbData(&n));
        for (int32_t i = 0; i < n; ++i) {
            double d = 0;
            OleCheck(v->Get_Valeur(i, &d));
            if (!sansVides || !std::isnan(d)) r.push_back(d);
        }
        return r;
    }
    int32_t NbPoints(const std::string& idf) {
        ComPtr<ICourbe2D> c = CourbeParIDF(idf);
        if (!c) return -1;
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        int32_t n = 0;
        OleCheck(y->NbDataSansNan(&n));
        return n;
    }
    // A sensor of the sensors' manager, by its GUID.
    ComPtr<ICapteur> Capteur(const char* guid) {
        ComPtr<ICapteur> c;
        OleCheck(fiche->GestionManager()->FManagerCapteur()->RetrouveCapteurEx(TFctGuid::StringToGuidSecurise(guid),
                                                                                c.Put()));
        return c;
    }
    // A sensor's direct or inverse coefficients, "name=value;" each, with that many significant digits.
    static std::string Coefficients(ICapteur& c, bool inverse, int chiffres = 6) {
        int32_t n = 0;
        OleCheck(inverse ? c.Get_NbCoeffInverse(&n) : c.Get_NbCoeff(&n));
        std::string r;
        for (int32_t i = 0; i < n; ++i) {
            std::string nom;
            double v = 0;
            OleCheck(inverse ? c.Get_CoeffInverse(i, &nom, &v) : c.Get_Coeff(i, &nom, &v));
            r += nom + "=" + QString::number(v, 'g', chiffres).toStdString() + ";";
        }
        return r;
    }
    std::string IDFCourbe(int32_t entree) {
        std::string idf;
        OleCheck(fiche->GestionManager()->FManagerAcquisition->IDFCourbe(entree, &idf));
        return idf;
    }

    std::unique_ptr<TFicheMainBase> fiche;
    TControleAcquisition* controle = nullptr;
    TFrameAcquisition* f = nullptr;
    TFrameEmission* e = nullptr;
    std::vector<std::string> Vus;
    std::deque<int32_t> Reponses;
    bool fRX4 = false;
    ComPtr<ICarteFactice> Factice;
};
