// On the main window over the simulated Q7 box (or the test card as the RX4 kind): the drop
// counter's count and what "Fermer" writes, the dissolved CO2 follow-up's zero and the pH input given
// back, the accelerometer's faces and the axes written, and the older CO2 sensor's paced readings.
#include "app/capteurs/choixmodecapteur.h"
#include "app/capteurs/etalonnageaccelerometre.h"
#include "app/capteurs/etalonnageglavq7.h"
#include "app/capteurs/etalonnagegruma3.h"
#include "app/capteurs/etalonnagekivomodeco2.h"
#include "app/capteurs/etatetalonnage.h"
#include "app/capteurs/gestionetalonnage.h"
#include "app/capteurs/utilitairesentrees.h"
#include "app/acquisition/outilscarte.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "tests/app/panneau_environnement.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QToolButton>

#include <cmath>
#include <deque>
#include <dlfcn.h>
#include <filesystem>

namespace {

constexpr const char* kGLAV = "{C579EBDD-8EF9-466A-80AE-B2AE2CF96DB2}";
constexpr const char* kPH = "{207ACC8E-0B8E-4702-9D97-75A27C47BB43}";
constexpr const char* kAccelerometre = "{69AA008A-A686-49A4-947F-5FA223AD2B0C}";
// Serves below as the second axis of the accelerometer: the calibration window opened on
// kAccelerometre is expected to write the Y coefficients into this sensor.
constexpr const char* kPendule = "{9E89EEE1-3C6A-4CD4-9A61-FE367D3C46E7}";
constexpr const char* kGRUMA3 = "{C9AD183C-AA66-429F-A72D-6C9E0656D7FB}";

// A smart sensor that records the calibration calls it gets.
class TCapteurQ7Journal : public TInterface_Object, public ICapteur_Q7 {
public:
    PIROX_COM_OBJECT(ICapteur_Q7)
    std::vector<std::string> Journal;
    // When set, ValideEtape fails after logging its call, so a test can check that the window
    // stops there and does not go on to Etalonne.
    bool EchecEtape = false;

    // The getters use the comma operator: the output is assigned first, then S_OK becomes the
    // returned value.
    HRESULT Get_ReglageAmpliUser(int32_t, int32_t* out) noexcept override { return *out = 0, S_OK; }
    HRESULT Get_ReglageOffsetUser(int32_t, int32_t* out) noexcept override { return *out = 0, S_OK; }
    HRESULT Get_ModeAcqToByte(int32_t, int32_t* out) noexcept override { return *out = 0, S_OK; }
    HRESULT Get_ModeAcq(int32_t* out) noexcept override { return *out = 0, S_OK; }
    HRESULT Set_ModeAcq(int32_t) noexcept override { return S_OK; }
    HRESULT Get_ValeurEntier(int32_t* out) noexcept override { return *out = 0, S_OK; }
    HRESULT Get_ValeurReel(double* out) noexcept override { return *out = 0, S_OK; }
    HRESULT Get_NS(int32_t* out) noexcept override { return *out = 1, S_OK; }
    HRESULT Set_NS(int32_t) noexcept override { return S_OK; }
    // The doubles go through QString::number, whose default is six significant digits in the
    // shorter of plain or exponent form. The expected journals depend on it: 0.00005 is logged as
    // "5e-05", but 0.0005 as "0.0005".
    HRESULT Etalonnage(int32_t v, double g, double o) noexcept override {
        Journal.push_back("Etalonnage " + std::to_string(v) + " " + QString::number(g).toStdString() + " " +
                          QString::number(o).toStdString());
        return S_OK;
    }
    HRESULT EnvoieModeAcq() noexcept override { return S_OK; }
    HRESULT PasseValeur(int32_t i, double v) noexcept override {
        Journal.push_back("PasseValeur " + std::to_string(i) + " " + QString::number(v).toStdString());
        return S_OK;
    }
    // The call is logged before the failure, so a refused step still leaves its line in the
    // journal. The throw stays inside SafeCall because an exception leaving a noexcept method
    // would terminate the program.
    HRESULT ValideEtape(int32_t i) noexcept override {
        Journal.push_back("ValideEtape " + std::to_string(i));
        return SafeCall([&] {
            if (EchecEtape) throw EOleSysError("étape refusée", CODE_ERREUR);
        });
    }
    HRESULT Etalonne() noexcept override { return Journal.push_back("Etalonne"), S_OK; }
    HRESULT ChargeFichierEtalonnage(const std::string& f) noexcept override {
        return Journal.push_back("Charge " + f), S_OK;
    }
    HRESULT ValeurAnalogiqueEtalonnage(int32_t, double* out) noexcept override { return *out = 0, S_OK; }
    HRESULT ChargeDataEtalonnage(const std::string&) noexcept override { return S_OK; }
    HRESULT InitReglageUsine(int32_t) noexcept override { return S_OK; }
    HRESULT ProgrammeSegmentB(int32_t, WordBool, WordBool, WordBool, WordBool, WordBool, WordBool) noexcept override {
        return S_OK;
    }
    HRESULT RecupereValeur(int32_t, double*) noexcept override { return S_OK; }
    HRESULT InitConstante() noexcept override { return S_OK; }
    HRESULT PasseConstante(const std::string&, double) noexcept override { return S_OK; }
};

// Shared base of the calibration tests. It opens the windows through TGestionEtalonnage and
// replaces what they would read or ask by static hooks. These are shared by the whole process and
// outlive a test, hence the long list of resets in TearDown; a hook newly used by a test belongs
// in that list too.
class EtalonnageFenetres : public PanneauFenetre {
protected:
    // Many hooks capture locals of the test by reference, so one left in place would let a later
    // window call into a stack frame that is gone. The slot is emptied before the base class's
    // TearDown because Brancher needs the driver library still loaded.
    void TearDown() override {
        TFicheEtalonnageGLAV_Q7::LectureBrute = {};
        TFicheEtalonnageGLAV_Q7::CapteurQ7 = {};
        TficheEtalonnageKIVO_ModeCO2::Lecture = {};
        TFicheEtalonnageGRUMA3::Mesure = {};
        TFicheEtalonnageAccelerometre::Mesure = {};
        TFicheEtalonnageAccelerometre::OublieFacePrecedente();
        EtatReglageCO2 = 0;
        ConversionPhCO2Test = {};
        TChoixModeCapteur::ChoixPhCO2 = {};
        TChoixModeCapteur::ReglageCO2 = {};
        if (fSlotBranche >= 0) Brancher(fSlotBranche, CS_Aucun);
        PanneauFenetre::TearDown();
    }
    ComPtr<ICapteur> Capteur(const char* guid) {
        ComPtr<ICapteur> c;
        OleCheck(fiche->GestionManager()->FManagerCapteur()->RetrouveCapteurEx(TFctGuid::StringToGuidSecurise(guid),
                                                                                c.Put()));
        return c;
    }
    // The document sensor, made the one the card reports on the input (so the window stays open).
    ComPtr<ICapteur> CapteurSurEntree(const char* guid, int32_t entree) {
        ComPtr<ICapteur> c = Capteur(guid);
        // The identifier is read from the card once, at this moment. A test that plugs a simulated
        // sensor must therefore call Brancher before CapteurSurEntree.
        if (c) OleCheck(c->Set_IDF(outilscarte::IDFCapteur(entree)));
        return c;
    }
    // Opens the sensor's window through the calibration management; `regle` runs while it is shown.
    template <class F> bool Ouvre(ICapteur* c, int32_t entree, const std::function<void(F&)>& regle) {
        // The result tells whether a window of class F was shown: the CO2 test without adjustment
        // relies on getting false. Etalonne runs as the action given to PendantFenetreModale, and
        // `regle` then acts on the window from inside that call.
        return PendantFenetreModale<F>([&] { TGestionEtalonnage::Etalonne(c, entree, false, false, -1); }, regle);
    }
    // Plugs a ready-made sensor into a slot of the simulated box and lets the card identify it.
    bool Brancher(int32_t slot, int32_t genre, double grandeur = 0) {
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so the order
        // reaches the very box the program is using. Without a loaded driver the result is false
        // and nothing is plugged.
        void* h = dlopen(CheminDriverCarteCourante().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!h) return false;
        auto boitier = reinterpret_cast<TFct_BoitierSimule>(dlsym(h, "Fct_BoitierSimule"));
        TDemandeCapteurSimule d{slot, genre, grandeur};
        // An absent symbol makes dlsym return null; the && then gives false instead of calling
        // through a null pointer.
        const bool ok = boitier && boitier(BS_Capteur, nullptr, &d) == 1;
        // This gives back only the reference taken by the dlopen above; the program's own hold on
        // the driver keeps it loaded.
        dlclose(h);
        // The slot is remembered even if the box refused the sensor, so TearDown still empties it.
        // Unplugging, with CS_Aucun, sets the field back to -1.
        fSlotBranche = genre == CS_Aucun ? -1 : slot;
        outilscarte::IDFCapteur(0);
        return ok;
    }
    // Slot that TearDown must empty, or -1 for none. It holds a single slot, so a test that plugs
    // two sensors has to unplug the first one itself.
    int32_t fSlotBranche = -1;
};

// ---------------------------------------------------------------- drop counter

class EtalonnageCompteGouttes : public EtalonnageFenetres {
protected:
    // Raw readings handed out in turn, the last one repeated.
    void Lectures(std::deque<int32_t> v) {
        // The list must hold at least one value, since the hook calls front() without a check. The
        // last value is never removed, so the hook can be called any number of times afterwards.
        fLectures = std::move(v);
        TFicheEtalonnageGLAV_Q7::LectureBrute = [this](int32_t) {
            ++fAppels;
            const int32_t r = fLectures.front();
            if (fLectures.size() > 1) fLectures.pop_front();
            return r;
        };
    }
    // A count over those readings: started, run until they are used up, stopped.
    void Compte(TFicheEtalonnageGLAV_Q7& f, std::deque<int32_t> v) {
        // The readings are installed before the click, so that the count starts on the first value
        // of the new list and not on what the previous list left.
        Lectures(std::move(v));
        f.bsSkinBoutonAcquisition->click();
        EXPECT_TRUE(f.AcquisitionStart);
        EXPECT_FALSE(f.BoutonFermer->isEnabled());
        EXPECT_FALSE(f.BoutonEtalonner->isEnabled());
        // One value left means that the last but one has been read, but the last perhaps not yet.
        // The wait for four further calls makes sure the final level reaches the window before the
        // count is stopped; repeating it adds no drop.
        EXPECT_TRUE(Attends([&] { return fLectures.size() == 1; }));
        // A few more readings of the last value.
        const int64_t appels = fAppels;
        EXPECT_TRUE(Attends([&] { return fAppels >= appels + 4; }));
        // The same button starts and stops the count; closing is possible again only after this
        // second click.
        f.bsSkinBoutonAcquisition->click();
        EXPECT_FALSE(f.AcquisitionStart);
        EXPECT_TRUE(f.BoutonFermer->isEnabled());
    }
    // n drops of the light gate: each new level is read, then read again.
    static std::deque<int32_t> Gouttes(int n) {
        // The list starts at 100, then holds two copies of each new level. For n = 2 it is 100,
        // 900, 900, 100, 100, whose quotients by 600 are 0, 1, 1, 0, 0: two changes, so two drops,
        // the repeated values counting for nothing.
        std::deque<int32_t> v{100};
        for (int i = 1; i <= n; ++i) v.insert(v.end(), 2, i % 2 ? 900 : 100);
        return v;
    }
    std::deque<int32_t> fLectures;
    // Total of hook calls, not reset between counts; Compte compares it with the value it noted
    // itself.
    int64_t fAppels = 0;
};

// What counts is the integer quotient of the reading by 600. 1199 then 1200 goes from 1 to 2 and
// makes one drop, while 1200, 1799, 1250, 1799 stays at 2 and makes none. In the third case the
// quotients 0, 0, 1, 1, 1, 2 make two drops, so 5 mL / 2 * 1000 = 2500 µL. The first reading
// merely sets the starting level.
TEST_F(EtalonnageCompteGouttes, EachChangeOfTheRawValueDiv600IsADrop) {
    ComPtr<ICapteur> c = CapteurSurEntree(kGLAV, 7);
    ASSERT_TRUE(c);
    struct {
        std::deque<int32_t> Lectures;
        int32_t Gouttes;
        const char* Volume; // µL, for 5 mL
    } const cas[] = {
        {{1199, 1200}, 1, "5000"},
        {{1200, 1799, 1250, 1799}, 0, "0"},
        {{0, 599, 600, 600, 1199, 1200}, 2, "2500"},
        {Gouttes(100), 100, "50"},
        {{300}, 0, "0"},
    };
    bool vu = Ouvre<TFicheEtalonnageGLAV_Q7>(c.Get(), 7, [&](TFicheEtalonnageGLAV_Q7& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), i18n::_("Compte gouttes"));
        EXPECT_FALSE(f.bsSkinPanelEtalonnage->isVisible());
        f.BoutonEtalonner->click();
        EXPECT_TRUE(f.bsSkinPanelEtalonnage->isVisible());
        EXPECT_EQ(f.BoutonEtalonner->text().toStdString(), i18n::_("Etalonner <<"));
        // Shown on the Q7 box only.
        EXPECT_TRUE(f.CaseMasquerBoite->isVisible());
        // The cases run one after the other in the same window, so they also check that a new
        // count starts again from zero. With no drop the volume is shown as 0 and no division
        // takes place on screen.
        for (const auto& k : cas) {
            Compte(f, k.Lectures);
            EXPECT_EQ(f.NombreGouttes(), k.Gouttes) << k.Volume;
            EXPECT_EQ(f.LabelNbGoutte->text().toStdString(), "Nombre de gouttes comptées : " + std::to_string(k.Gouttes));
            EXPECT_EQ(f.NumEditVolumeGoutte->text().toStdString(), k.Volume);
        }
        // A total that is not a volume gives no drop volume, and says so.
        f.NumEditVolumeTotal->setText("abc");
        // Messages of the earlier counts are dropped, so that the single one expected below can
        // come only from this count.
        Vus.clear();
        Compte(f, Gouttes(4));
        EXPECT_EQ(f.VolumeGoute, 0);
        EXPECT_EQ(Vus.size(), 1u);
    });
    EXPECT_TRUE(vu);
}

// A total volume out of its range (not a number, not positive, below a hundredth of a millilitre or
// above a litre) gives no drop volume, and the message names the field and its range.
TEST_F(EtalonnageCompteGouttes, TotalVolumeOutOfItsRangeIsRefusedWithIt) {
    ComPtr<ICapteur> c = CapteurSurEntree(kGLAV, 7);
    ASSERT_TRUE(c);
    // The lower bound is formatted by FloatToStrGeneral and not typed in, so the expected text
    // follows the decimal mark that function gives.
    const std::string plage = "Le champ \"Volume\" doit être compris entre " + FloatToStrGeneral(0.01, 6) + " et 1000 mL.";
    const std::string positif = "Le volume total doit être un nombre positif.\r\n";
    struct {
        const char* Total;
        std::string Message;  // empty: taken
        const char* Goutte;   // µL, for 2 drops
    } const cas[] = {
        {"abc", positif + plage, "0"},    {"0", positif + plage, "0"},     {"-2", positif + plage, "0"},
        {"1e-320", plage, "0"},           {"0.001", plage, "0"},           {"1e300", plage, "0"},
        {"1000.5", plage, "0"},           {"1000", "", "500000"},          {"0.01", "", "5"},
    };
    // Three outcomes are covered. Text that is no number, zero or a negative gives both sentences.
    // A positive total outside 0.01 to 1000 gives the range alone, even 1e-320, which is tiny but
    // still above zero. The two bounds themselves are taken: 1000 mL over 2 drops is 500000 µL,
    // and 0.01 mL is 5 µL.
    bool vu = Ouvre<TFicheEtalonnageGLAV_Q7>(c.Get(), 7, [&](TFicheEtalonnageGLAV_Q7& f) {
        f.BoutonEtalonner->click();
        for (const auto& k : cas) {
            SCOPED_TRACE(k.Total);
            f.NumEditVolumeTotal->setText(k.Total);
            Vus.clear();
            Compte(f, Gouttes(2));
            // A refused total does not touch the count: the two drops stay counted and only the
            // volume per drop is put to 0.
            EXPECT_EQ(f.NombreGouttes(), 2);
            EXPECT_EQ(f.NumEditVolumeGoutte->text().toStdString(), k.Goutte);
            if (k.Message.empty()) {
                EXPECT_TRUE(Vus.empty()) << Vus.front();
            } else {
                EXPECT_EQ(f.VolumeGoute, 0);
                // The whole list is compared, so a second message for the same count would fail
                // the test as well.
                EXPECT_EQ(Vus, std::vector<std::string>{"0:" + k.Message});
            }
        }
    });
    EXPECT_TRUE(vu);
}

TEST_F(EtalonnageCompteGouttes, FermerGivesAPositiveVolumeToTheQ7Sensor) {
    ComPtr<ICapteur> c = CapteurSurEntree(kGLAV, 7);
    ASSERT_TRUE(c);
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    r->SetValue(Fct_Afficher_Etalonnage_GLAVQ7, TVariantConfig(true));
    ComPtr<TCapteurQ7Journal> capteur(new TCapteurQ7Journal);
    // The window gets this recording sensor in place of the one on the card, and the hook checks
    // that it asks for the input it was opened on.
    TFicheEtalonnageGLAV_Q7::CapteurQ7 = [&](int32_t e) {
        EXPECT_EQ(e, 7);
        return ComPtr<ICapteur_Q7>(capteur.Get());
    };
    // The order of the cases matters, because the kept volume passes from one to the next: 50 µL
    // comes from the first case and must survive the two that write nothing. The sensor receives
    // litres: 5 mL over 100 drops is 50 µL, passed as 5e-05, and a typed 40 µL is passed as 4e-05.
    struct {
        const char* Nom;
        std::function<void(TFicheEtalonnageGLAV_Q7&)> Action;
        std::vector<std::string> Appels;
        double VolumeGarde;
    } const cas[] = {
        {"100 gouttes pour 5 mL",
         [&](TFicheEtalonnageGLAV_Q7& f) { Compte(f, Gouttes(100)); },
         {"PasseValeur 0 5e-05", "ValideEtape 0", "Etalonne"},
         50},
        {"aucune goutte", [&](TFicheEtalonnageGLAV_Q7& f) { Compte(f, {700}); }, {}, 50},
        {"volume tapé négatif",
         [](TFicheEtalonnageGLAV_Q7& f) {
             // QLineEdit::setText does not emit textEdited, which Qt keeps for typing by the user.
             // The signal is therefore emitted by hand; without it the window would not take the
             // text as a typed volume.
             f.NumEditVolumeGoutte->setText("-3");
             emit f.NumEditVolumeGoutte->textEdited("-3");
         },
         {},
         50},
        {"volume tapé",
         [](TFicheEtalonnageGLAV_Q7& f) {
             f.NumEditVolumeGoutte->setText("40");
             emit f.NumEditVolumeGoutte->textEdited("40");
         },
         {"PasseValeur 0 4e-05", "ValideEtape 0", "Etalonne"},
         40},
    };
    for (const auto& k : cas) {
        capteur->Journal.clear();
        // A QPointer turns null when the window is destroyed, which shows after the closing that
        // the window is really gone and not just hidden.
        QPointer<TFicheEtalonnageGLAV_Q7> fenetre;
        EXPECT_TRUE(Ouvre<TFicheEtalonnageGLAV_Q7>(c.Get(), 7, [&](TFicheEtalonnageGLAV_Q7& f) {
            fenetre = &f;
            // The volume kept in the options comes back.
            EXPECT_EQ(f.VolumeGoute, r->GetValueDouble(Fct_VolumeGoute)) << k.Nom;
            f.BoutonEtalonner->click();
            k.Action(f);
            f.CaseMasquerBoite->setChecked(true);
            f.BoutonFermer->click();
        })) << k.Nom;
        // The deletion of a closed window can still be waiting in the event queue, so pending
        // events are run before the pointer is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(fenetre.isNull()) << k.Nom;
        EXPECT_EQ(capteur->Journal, k.Appels) << k.Nom;
        EXPECT_EQ(r->GetValueDouble(Fct_VolumeGoute), k.VolumeGarde) << k.Nom;
        // The box ticked: not shown automatically any more.
        EXPECT_FALSE(r->GetValueBoolean(Fct_Afficher_Etalonnage_GLAVQ7)) << k.Nom;
        // The ticked box has just cleared this option; it is set again so that the next case
        // starts from the same state.
        r->SetValue(Fct_Afficher_Etalonnage_GLAVQ7, TVariantConfig(true));
    }
    // A failing script step: nothing written into the sensor, the window stays with the error.
    capteur->Journal.clear();
    // From here the recorder refuses ValideEtape, the step between passing the value and Etalonne.
    capteur->EchecEtape = true;
    Vus.clear();
    Ouvre<TFicheEtalonnageGLAV_Q7>(c.Get(), 7, [&](TFicheEtalonnageGLAV_Q7& f) {
        f.BoutonEtalonner->click();
        Compte(f, Gouttes(10));
        f.BoutonFermer->click();
        EXPECT_TRUE(f.isVisible());
    });
    // 5 mL over 10 drops is 500 µL, that is 0.0005 L. The journal ends at the refused step: the
    // missing "Etalonne" is what shows that the calibration was not written.
    EXPECT_EQ(capteur->Journal, (std::vector<std::string>{"PasseValeur 0 0.0005", "ValideEtape 0"}));
    EXPECT_EQ(Vus.size(), 1u);
}

TEST_F(EtalonnageCompteGouttes, FermerMakesTheSensorLinearOnTheRX4Box) {
    ChargeRX4();
    // A fatal assertion inside ChargeRX4 leaves only that helper, so the test has to look at the
    // result itself before it uses the card.
    ASSERT_FALSE(HasFatalFailure());
    OleCheck(Factice->SetIdCapteur(2, 265));
    ComPtr<ICapteur> c = Capteur(kGLAV);
    ASSERT_TRUE(c);
    // The sensor is first made non-linear, so that the linear state found at the end can only come
    // from "Fermer".
    OleCheck(c->Set_Lineaire(WB_FALSE));
    EXPECT_TRUE(Ouvre<TFicheEtalonnageGLAV_Q7>(c.Get(), 2, [&](TFicheEtalonnageGLAV_Q7& f) {
        EXPECT_FALSE(f.CaseMasquerBoite->isVisible());
        f.BoutonEtalonner->click();
        f.NumEditVolumeTotal->setText("2");
        Compte(f, Gouttes(4));
        // 2 mL over 4 drops: 2 / 4 * 1000 = 500 µL.
        EXPECT_EQ(f.VolumeGoute, 500);
        f.BoutonFermer->click();
    }));
    WordBool lineaire = WB_FALSE;
    OleCheck(c->Get_Lineaire(&lineaire));
    EXPECT_TRUE(lineaire);
    std::string formule;
    OleCheck(c->Get_Formule(&formule));
    EXPECT_EQ(formule, "x*Ampli+Décalage");
    // The gain is the volume of a drop in litres, so the formula turns a number of drops into a
    // volume: 4 * 0.0005 + 0 = 0.002 L, the 2 mL typed above. Both sets of coefficients, chosen by
    // the second argument, must agree.
    EXPECT_EQ(Coefficients(*c, false, 12), "Ampli=0.0005;Décalage=0;");
    EXPECT_EQ(Coefficients(*c, true, 12), "Ampli=0.0005;Décalage=0;");
    EXPECT_EQ(Configuration_Fonction_Reseau()->GetValueDouble(Fct_VolumeGoute), 500);
    OleCheck(Factice->SetIdCapteur(2, 0));
}

TEST_F(EtalonnageCompteGouttes, CountsTheDropsOfTheSimulatedBox) {
    // A driver without the simulated box skips the test and does not fail it.
    if (controle->Carte().Detection().BoitierSimule(BS_Etat) != 1) GTEST_SKIP() << "pas de boîtier simulé";
    // The sensor goes into slot 3 but is read on input 7, the second input of that pair (3 + 4).
    // No LectureBrute hook is set here, so the count runs on what the simulated box delivers.
    ASSERT_TRUE(Brancher(3, CS_CompteGouttes, 20.0));
    ASSERT_EQ(outilscarte::IDFCapteur(7), 806);
    ComPtr<ICapteur> c = CapteurSurEntree(kGLAV, 7);
    ASSERT_TRUE(c);
    EXPECT_TRUE(Ouvre<TFicheEtalonnageGLAV_Q7>(c.Get(), 7, [&](TFicheEtalonnageGLAV_Q7& f) {
        f.BoutonEtalonner->click();
        f.bsSkinBoutonAcquisition->click();
        EXPECT_TRUE(Attends([&] { return f.NombreGouttes() >= 4; })) << f.NombreGouttes();
        f.bsSkinBoutonAcquisition->click();
        // The count is read again after the stop, because further drops can fall between the end
        // of the wait and the click. The expected volume is worked out from this n, not from the 4
        // waited for.
        const int32_t n = f.NombreGouttes();
        // This keeps the division below away from zero; a failure leaves only the lambda, not the
        // whole test.
        ASSERT_GT(n, 0);
        EXPECT_DOUBLE_EQ(f.VolumeGoute, 5.0 / n * 1000);
        // Leaves the window without going through BoutonFermer, the button whose click writes the
        // volume.
        f.reject();
    }));
}

// ---------------------------------------------------------------- dissolved CO2

class EtalonnageCO2 : public EtalonnageFenetres {
protected:
    // The pH sensor chosen in CO2 mode, adjusted (1) or not (2).
    void ModeCO2(bool reglage) {
        ConversionPhCO2Test = [] { return true; };
        TChoixModeCapteur::ChoixPhCO2 = [](int32_t) { return 1; };
        // `reglage` is captured by value because the hook is called long after ModeCO2 has
        // returned; a reference would point to a dead parameter.
        TChoixModeCapteur::ReglageCO2 = [reglage](int32_t) { return reglage; };
    }
    // Takes the number of the pair, not the input that is read: the offset of pair 1 belongs to
    // readings made on input 5.
    double Decalage(int32_t paire) {
        double d = 0;
        OleCheck(outilscarte::Manager()->Get_Decalage_CO2(paire, &d));
        return d;
    }
};

TEST_F(EtalonnageCO2, TerminerPutsTheZeroSoTheReadingShows0005) {
    ComPtr<ICapteur> c = CapteurSurEntree(kPH, 1);
    ASSERT_TRUE(c);
    std::vector<int32_t> lues;
    TficheEtalonnageKIVO_ModeCO2::Lecture = [&](int32_t e) {
        lues.push_back(e);
        return 0.12;
    };
    ModeCO2(true);
    OleCheck(outilscarte::Manager()->Set_Decalage_CO2(1, -0.4));
    EXPECT_TRUE(Ouvre<TficheEtalonnageKIVO_ModeCO2>(c.Get(), 1, [&](TficheEtalonnageKIVO_ModeCO2& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), i18n::_("Suivi CO2 dissous"));
        EXPECT_EQ(f.AfficheurDigital1->Texte(), i18n::_("CO2 dissous"));
        // The timer's handler is called directly, so the first reading takes place at a known
        // point and not when the timer happens to fire.
        f.Timer1Timer();
        EXPECT_FALSE(f.PremierPassage);
        EXPECT_DOUBLE_EQ(f.AfficheurDigital1->Valeur(), 0.12);
        // Only "Terminer" changes the offset.
        EXPECT_DOUBLE_EQ(Decalage(1), -0.4);
        f.bsSkinButton1->click();
    }));
    // The new offset is the old one plus the reading shown minus the target: -0.4 + 0.12 - 0.005 =
    // -0.285. Adding to the old offset matters, since the 0.12 was obtained with -0.4 already in
    // force.
    EXPECT_NEAR(Decalage(1), -0.285, 1e-12);
    // The pair's second input (1 + 4) is read.
    ASSERT_FALSE(lues.empty());
    for (int32_t e : lues) EXPECT_EQ(e, 5);
    EXPECT_EQ(EtatReglageCO2, 1);
}

TEST_F(EtalonnageCO2, WithoutAdjustmentTheOffsetIsSetAndNothingIsShown) {
    ComPtr<ICapteur> c = CapteurSurEntree(kPH, 2);
    ASSERT_TRUE(c);
    int lectures = 0;
    TficheEtalonnageKIVO_ModeCO2::Lecture = [&](int32_t) { return ++lectures, 0.3; };
    ModeCO2(false);
    OleCheck(outilscarte::Manager()->Set_Decalage_CO2(2, 0.7));
    // False is the expected result here: the management settles the offset by itself and no window
    // comes up for the lambda to act on.
    EXPECT_FALSE(Ouvre<TficheEtalonnageKIVO_ModeCO2>(c.Get(), 2, [](TficheEtalonnageKIVO_ModeCO2&) {}));
    EXPECT_EQ(EtatReglageCO2, 2);
    EXPECT_EQ(lectures, 1);
    // The offset starts at 0.7 so that the change can be seen. The rule used by "Terminer" would
    // have given 0.7 + 0.3 - 0.005 = 0.995; here it is simply set to -0.4.
    EXPECT_DOUBLE_EQ(Decalage(2), -0.4);
    QCoreApplication::processEvents();
    // Also makes sure that no window was created and then left behind unseen.
    EXPECT_EQ(TFicheBaseEtalonnage::NombreOuvertes(), 0);
}

TEST_F(EtalonnageCO2, FirstReadingGivesThePhInputBackOutsideTheQ7) {
    // Plus and Moins are the two panel channels concerned. On the Q7 box, opened on input 1, they
    // are 1 and 5; on the RX4 kind, opened on input 4, they are 5 and 4. Rx4 is also the expected
    // state in the first two checks: given back there, left as it was on the Q7.
    struct {
        bool Rx4;
        int32_t Entree, Plus, Moins;
    } const cas[] = {{false, 1, 1, 5}, {true, 4, 5, 4}};
    for (const auto& k : cas) {
        if (k.Rx4) {
            ChargeRX4();
            ASSERT_FALSE(HasFatalFailure());
            OleCheck(Factice->SetIdCapteur(k.Entree, 304));
        }
        ComPtr<ICapteur> c = CapteurSurEntree(kPH, k.Entree);
        ASSERT_TRUE(c);
        TficheEtalonnageKIVO_ModeCO2::Lecture = [](int32_t) { return 0.0; };
        // The pH input taken by the CO2 mode: blocked, its partner off.
        f->ModifierBlocageVoie(k.Plus, false);
        f->ModifierActiviteVoie(k.Moins, false, false);
        // The window is built directly, without the modal opening, so the input list and the
        // sensor are filled in by hand before the first reading. The QPointer watches the window
        // but does not own it.
        QPointer<TficheEtalonnageKIVO_ModeCO2> w = new TficheEtalonnageKIVO_ModeCO2(nullptr, k.Entree);
        RemplirListeEntreesCarte(*w->bsSkinComboBoxListeEntree, k.Entree);
        w->Capteur = c;
        w->toto();
        EXPECT_EQ(f->PanelEA[static_cast<size_t>(k.Plus)]->isEnabled(), k.Rx4) << k.Rx4;
        EXPECT_EQ(f->PanelEA[static_cast<size_t>(k.Moins)]->isChecked(), k.Rx4) << k.Rx4;
        // Later readings leave the panel alone.
        f->ModifierBlocageVoie(k.Plus, false);
        // The channel was blocked once more just before this second reading; finding it still
        // blocked proves that the panel is given back at the first reading alone.
        w->toto();
        EXPECT_FALSE(f->PanelEA[static_cast<size_t>(k.Plus)]->isEnabled()) << k.Rx4;
        w->close();
        QCoreApplication::processEvents();
    }
}

// ---------------------------------------------------------------- accelerometer

class EtalonnageAccelerometre : public EtalonnageFenetres {
protected:
    void SetUp() override {
        EtalonnageFenetres::SetUp();
        if (HasFatalFailure()) return;
        ChargeRX4();
        // The previous face is remembered outside the window. Left over from another test, it
        // would change the number of ticks before a face is recorded.
        TFicheEtalonnageAccelerometre::OublieFacePrecedente();
    }
};

TEST_F(EtalonnageAccelerometre, FaceOfAReading) {
    struct {
        double X, Y;
        TFaceAccelerometre Face;
    } const cas[] = {
        {2.80, 2.50, FaceYHaut},   {2.7362, 2.4709, FaceYHaut}, {2.8562, 2.5909, FaceYHaut},
        {2.80, 3.00, FaceYBas},    {2.80, 2.92, FaceYBas},      {2.43, 2.80, FaceXHaut},
        {2.3736, 2.92, FaceXHaut}, {3.12, 2.80, FaceXBas},      {3.18035, 2.74, FaceXBas},
        {3.19, 2.80, FaceAucune},  {2.80, 2.60, FaceAucune},    {2.80, 2.80, FaceAucune},
        {0, 0, FaceAucune},        {NAN, NAN, FaceAucune},
    };
    // Each face is a small rectangle of the X and Y voltages, and the gaps between them belong to
    // no face. For FaceYHaut, (2.7362, 2.4709) and (2.8562, 2.5909) are still accepted, while Y =
    // 2.60 already falls outside. NaN gives no face either, as comparisons with it are false.
    for (const auto& k : cas)
        EXPECT_EQ(TFicheEtalonnageAccelerometre::Face(k.X, k.Y), k.Face) << k.X << ' ' << k.Y;
}

TEST_F(EtalonnageAccelerometre, StillFacesAreRecordedOnTheThirdStableTickAndBothAxesWritten) {
    OleCheck(Factice->SetIdCapteur(0, 4000));
    ComPtr<ICapteur> x = Capteur(kAccelerometre), y = Capteur(kPendule);
    ASSERT_TRUE(x && y);
    OleCheck(x->Set_IDF(4000));
    OleCheck(y->Set_IDF(4256));
    // The hook returns this variable through a reference, so `tics` changes what the window
    // measures just by assigning it.
    TMesureDeuxVoies lecture;
    std::vector<std::pair<int32_t, int32_t>> paires;
    TFicheEtalonnageAccelerometre::Mesure = [&](int32_t p, int32_t m) {
        paires.push_back({p, m});
        return lecture;
    };
    QPointer<TFicheEtalonnageAccelerometre> fenetre;
    std::vector<std::string> consignes;
    std::vector<std::string> faces;
    EXPECT_TRUE(Ouvre<TFicheEtalonnageAccelerometre>(x.Get(), 0, [&](TFicheEtalonnageAccelerometre& f) {
        fenetre = &f;
        EXPECT_FALSE(f.bsSkinButton1->isEnabled());
        EXPECT_EQ(f.bsSkinButton1->text().toStdString(), i18n::_("Terminer"));
        // With the timer stopped, only the explicit calls to MesureFace count as ticks, and the
        // numbers below are exact.
        f.Timer1.stop();
        auto tics = [&](double X, double Y, int n, double ecart = 0) {
            lecture = {X, Y, ecart, ecart};
            // MesureFace can close and destroy the window when the last face is taken. The
            // QPointer is therefore tested before each tick and again before the label is read.
            for (int i = 0; i < n && fenetre; ++i) {
                f.MesureFace();
                if (fenetre) consignes.push_back(f.LabelTimming->text().toStdString());
            }
        };
        // One digit per face, in the order Y up, Y down, X up, X down: "1000" means that only Y up
        // is recorded.
        auto enregistrees = [&] {
            return std::to_string(f.YHautCalibrer) + std::to_string(f.YBasCalibrer) + std::to_string(f.XHautCalibrer) +
                   std::to_string(f.XBasCalibrer);
        };
        // Another face, then Y up still: recorded at its fourth tick; the next one asks for another face.
        tics(3.12, 2.80, 1);
        // The first tick on a new face only notes the change, and the following ones count as
        // stable. Three ticks therefore make two stable ones, and nothing is recorded yet.
        tics(2.80, 2.50, 3);
        EXPECT_EQ(enregistrees(), "0000");
        tics(2.80, 2.50, 1);
        EXPECT_EQ(enregistrees(), "1000");
        EXPECT_TRUE(f.SpeedButtonYHaut->isChecked());
        EXPECT_DOUBLE_EQ(f.VYHaut, 2.50);
        tics(2.80, 2.50, 1);
        EXPECT_EQ(consignes, (std::vector<std::string>{"Poser le capteur sur une face", "Poser le capteur sur une face",
                                                       "Rester immobile", "Rester immobile", "Rester immobile",
                                                       "Changer de Face"}));
        // A face button forgets its face; it is taken again.
        f.SpeedButtonYHaut->click();
        EXPECT_EQ(enregistrees(), "0000");
        EXPECT_FALSE(f.SpeedButtonYHaut->isChecked());
        // The sensor has not left this face, so no tick is spent on a change and three are enough.
        // The new reading of 2.51 replaces the forgotten 2.50 and is the one used in the Y gain
        // below.
        tics(2.80, 2.51, 3);
        EXPECT_DOUBLE_EQ(f.VYHaut, 2.51);
        // Between two faces, or moving: nothing recorded.
        tics(2.80, 2.70, 6);
        // The position is that of a valid face, but the spread of 0.03 counts as movement, so six
        // ticks record nothing.
        tics(2.80, 3.00, 6, 0.03);
        EXPECT_EQ(enregistrees(), "1000");
        // Four ticks per face: one for the change and three stable.
        tics(2.80, 3.00, 4);
        tics(2.43, 2.80, 4);
        EXPECT_EQ(enregistrees(), "1110");
        // The last face ends the calibration at once.
        tics(3.12, 2.80, 4);
    }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(fenetre.isNull());
    // X on the pair's first input, Y on its second.
    ASSERT_FALSE(paires.empty());
    EXPECT_EQ(paires.front(), (std::pair<int32_t, int32_t>{0, 1}));
    // The line through two points that brings the "haut" reading to -1 and the "bas" reading to
    // +1. For X the gain is 2 / 0.69, about 2.899, and the offset 1 - a * 3.12: at 3.12 this gives
    // 1, at 2.43 it gives 1 - 2 = -1.
    const double ax = 2 / (3.12 - 2.43), ay = 2 / (3.00 - 2.51);
    auto attendu = [](double a, double d) {
        return "Ampli=" + QString::number(a, 'g', 12).toStdString() + ";Décalage=" +
               QString::number(d, 'g', 12).toStdString() + ";";
    };
    EXPECT_EQ(Coefficients(*x, false, 12), attendu(ax, 1 - ax * 3.12));
    EXPECT_EQ(Coefficients(*x, true, 12), attendu(ax, 1 - ax * 3.12));
    EXPECT_EQ(Coefficients(*y, false, 12), attendu(ay, 1 - ay * 3.00));
    WordBool lineaire = WB_FALSE;
    OleCheck(y->Get_Lineaire(&lineaire));
    EXPECT_TRUE(lineaire);
    // Both saved in their files.
    for (ICapteur* c : {x.Get(), y.Get()}) {
        std::string fichier;
        OleCheck(c->NomFichier(&fichier));
        EXPECT_TRUE(!fichier.empty() && std::filesystem::exists(fichier)) << fichier;
    }
}

TEST_F(EtalonnageAccelerometre, CoefficientThatIsNotFiniteIsRefused) {
    OleCheck(Factice->SetIdCapteur(0, 4000));
    ComPtr<ICapteur> x = Capteur(kAccelerometre);
    ASSERT_TRUE(x);
    OleCheck(x->Set_IDF(4000));
    // Kept to show at the end that the refused calibration left the sensor unchanged.
    const std::string avant = Coefficients(*x, false, 12);
    Vus.clear();
    EXPECT_TRUE(Ouvre<TFicheEtalonnageAccelerometre>(x.Get(), 0, [&](TFicheEtalonnageAccelerometre& f) {
        f.Timer1.stop();
        // Equal X readings make the gain 2 / 0, which is infinite, while the Y pair is a valid
        // one. The refusal must therefore come from X alone.
        f.VXBas = f.VXHaut = 3.1;
        f.VYBas = 3.0;
        f.VYHaut = 2.5;
        f.XBasCalibrer = true;
        // The handler is called directly because the button is not enabled when the window opens.
        f.bsSkinButton1Click();
        EXPECT_TRUE(f.isVisible());
        // The face is forgotten after the refusal, so the window can go on and take it again.
        EXPECT_FALSE(f.XBasCalibrer);
    }));
    ASSERT_EQ(Vus.size(), 1u);
    EXPECT_NE(Vus[0].find(i18n::_("Etalonnage impossible")), std::string::npos) << Vus[0];
    EXPECT_EQ(Coefficients(*x, false, 12), avant);
}

TEST_F(EtalonnageAccelerometre, TwoInputsReadTogetherKeepTheChannelOrder) {
    ComPtr<IAcquisition> a = outilscarte::Acquisition();
    ASSERT_TRUE(a);
    OleCheck(a->OrdreVoie_Vide());
    // An unusual channel order and a point count of 500 stand for the user's settings. The
    // measurement works on this same acquisition object and has to put both back.
    for (int32_t v : {3, 2}) OleCheck(a->OrdreVoie_Ajoute(v));
    OleCheck(a->Set_NombreDePoint(500));
    Factice->AjouteLecture(TTab8Double{{2.0, 3.0}});
    Factice->AjouteLecture(TTab8Double{{2.4, 2.9}});
    const TMesureDeuxVoies m = TFicheEtalonnageAccelerometre::MesureDeuxVoiesAccelerometre(0, 1, true, 4, 5);
    // The mean covers four readings, the first queued value once and the second, repeated, three
    // times: (2.0 + 3 * 2.4) / 4 = 2.3. The spread is the largest minus the smallest reading, here
    // 2.4 - 2.0 = 0.4.
    EXPECT_NEAR(m.MoyenneP, (2.0 + 3 * 2.4) / 4, 1e-12);
    EXPECT_NEAR(m.MoyenneM, (3.0 + 3 * 2.9) / 4, 1e-12);
    EXPECT_NEAR(m.EcartP, 0.4, 1e-12);
    EXPECT_NEAR(m.EcartM, 0.1, 1e-12);
    int32_t n = 0, v0 = -1, v1 = -1, points = 0;
    OleCheck(a->Get_OrdreVoie_NombreTotal(&n));
    OleCheck(a->Get_OrdreVoie_Liste(0, &v0));
    OleCheck(a->Get_OrdreVoie_Liste(1, &v1));
    OleCheck(a->Get_NombreDePoint(&points));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(v0, 3);
    EXPECT_EQ(v1, 2);
    EXPECT_EQ(points, 500);
    // A card that does not answer: nothing read, nothing recognised.
    OleCheck(Factice->ReglePresent(WB_FALSE));
    const TMesureDeuxVoies rien = TFicheEtalonnageAccelerometre::MesureDeuxVoiesAccelerometre(0, 1, true, 4, 5);
    EXPECT_EQ(rien.MoyenneP, 0);
    EXPECT_EQ(rien.EcartM, 0);
    // The card answers again before the teardown, which would otherwise work on an absent one.
    OleCheck(Factice->ReglePresent(WB_TRUE));
}

// ---------------------------------------------------------------- older CO2 sensor

class EtalonnageGRUMA3 : public EtalonnageFenetres {};

TEST_F(EtalonnageGRUMA3, ReadingsArePacedByTheirDuration) {
    struct {
        int64_t Duree;
        int Intervalle;
    } const cas[] = {{0, 250}, {120, 130}, {200, 50}, {300, 50}, {-5, 250}};
    // A reading and the pause after it aim at 250 ms in total, with a pause of at least 50 ms. 120
    // ms leaves 130; 300 ms would leave -50 and is raised to 50. A negative duration counts as
    // zero and gives the full 250.
    for (const auto& k : cas)
        EXPECT_EQ(TFicheEtalonnageGRUMA3::IntervalleApresLecture(k.Duree), k.Intervalle) << k.Duree;

    ComPtr<ICapteur> c = CapteurSurEntree(kGRUMA3, 2);
    ASSERT_TRUE(c);
    std::vector<bool> configurations;
    TFicheEtalonnageGRUMA3::Mesure = [&](int32_t e, bool configurer) {
        EXPECT_EQ(e, 2);
        configurations.push_back(configurer);
        // More than 200 ms on purpose: the pause is then at its floor of 50 ms, and a sleep that
        // lasts longer than asked does not change the result.
        QThread::msleep(210);
        return 0.47;
    };
    EXPECT_TRUE(Ouvre<TFicheEtalonnageGRUMA3>(c.Get(), 2, [&](TFicheEtalonnageGRUMA3& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), i18n::_("CO2 en %"));
        // Stopped first, so that finding the timer active afterwards proves that the reading
        // itself started it again.
        f.Timer1.stop();
        f.Timer1Timer();
        EXPECT_FALSE(f.First);
        EXPECT_DOUBLE_EQ(f.AfficheurDigital1->Valeur(), 0.47);
        EXPECT_EQ(f.Timer1.interval(), 50);
        EXPECT_TRUE(f.Timer1.isActive());
    }));
    // On the Q7 box the channel setup is renewed at every reading.
    ASSERT_FALSE(configurations.empty());
    for (bool b : configurations) EXPECT_TRUE(b);
}

TEST_F(EtalonnageGRUMA3, ClosingWaitsForTheRunningReading) {
    ComPtr<ICapteur> c = CapteurSurEntree(kGRUMA3, 2);
    ASSERT_TRUE(c);
    QPointer<TFicheEtalonnageGRUMA3> fenetre;
    bool ouverteApresClic = false;
    int lectures = 0;
    TFicheEtalonnageGRUMA3::Mesure = [&](int32_t, bool) {
        ++lectures;
        // "Terminer" clicked while the reading runs: the window stays until the reading ends.
        fenetre->bsSkinButton1->click();
        // The pointer is tested first: had the click destroyed the window, the result would be
        // false and not an access to a dead object.
        ouverteApresClic = fenetre && fenetre->isVisible() && fenetre->MesureEnCours;
        return 1.5;
    };
    EXPECT_TRUE(Ouvre<TFicheEtalonnageGRUMA3>(c.Get(), 2, [&](TFicheEtalonnageGRUMA3& f) {
        // Must be set before the handler is called, since the hook clicks the button through this
        // pointer.
        fenetre = &f;
        f.Timer1.stop();
        f.Timer1Timer();
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(lectures, 1);
    EXPECT_TRUE(ouverteApresClic);
    EXPECT_TRUE(fenetre.isNull());
}

// ---------------------------------------------------------------- calibration management

TEST_F(EtalonnageFenetres, EachWindowOpensThroughTheCalibrationManagement) {
    // The answers and readings are fixed in advance, so no question stops the openings and no CO2
    // or accelerometer window depends on the card for its values.
    ConversionPhCO2Test = [] { return true; };
    TChoixModeCapteur::ChoixPhCO2 = [](int32_t) { return 1; };
    TChoixModeCapteur::ReglageCO2 = [](int32_t) { return true; };
    TficheEtalonnageKIVO_ModeCO2::Lecture = [](int32_t) { return 0.0; };
    TFicheEtalonnageGRUMA3::Mesure = [](int32_t, bool) { return 0.0; };
    TFicheEtalonnageAccelerometre::Mesure = [](int32_t, int32_t) { return TMesureDeuxVoies{}; };
    struct {
        const char* Guid;
        int32_t Entree;
        const char* Classe;
    } const cas[] = {
        {kGLAV, 7, "TFicheEtalonnageGLAV_Q7"},
        {"{6626C102-E2CF-4EAF-A2C6-5A2C28CB39B0}", 6, "TFicheEtalonnageGLAV_Q7"},
        {kPH, 1, "TficheEtalonnageKIVO_ModeCO2"},
        {kAccelerometre, 0, "TFicheEtalonnageAccelerometre"},
        {kGRUMA3, 2, "TFicheEtalonnageGRUMA3"},
    };
    for (const auto& k : cas) {
        ComPtr<ICapteur> c = CapteurSurEntree(k.Guid, k.Entree);
        ASSERT_TRUE(c) << k.Guid;
        std::string classe;
        int32_t entree = -1;
        // The base class is asked for, so a window of the wrong kind is still caught and closed;
        // its real class is then compared by name.
        EXPECT_TRUE(Ouvre<TFicheBaseEtalonnage>(c.Get(), k.Entree, [&](TFicheBaseEtalonnage& f) {
            // Copied into locals because the window no longer exists when the comparisons are
            // made.
            classe = f.metaObject()->className();
            entree = f.EntreeSelectionnee();
            // The input was imposed by the caller, so the list shows it but does not let it be
            // changed.
            EXPECT_FALSE(f.bsSkinComboBoxListeEntree->isEnabled());
        })) << k.Guid;
        EXPECT_EQ(classe, k.Classe);
        EXPECT_EQ(entree, k.Entree);
        // Lets a pending deletion take place, so that the count of open windows is back to zero
        // before the next kind is opened.
        QCoreApplication::processEvents();
        EXPECT_EQ(TFicheBaseEtalonnage::NombreOuvertes(), 0) << k.Classe;
    }
}

} // namespace
