// The calibration windows of the Q7 box's smart sensors, behind the main window on the simulated box:
// a sensor plugged into slot 1 (input 4) gives the hardware identifier, and a scripted sensor runs the
// script steps and logs the calls (PasseValeur, ValideEtape, Etalonne, Etalonnage), so that each
// window's calls, messages, refusals and closing are seen.
#include "app/acquisition/outilscarte.h"
#include "app/capteurs/choixmodecapteur.h"
#include "app/capteurs/etatetalonnage.h"
#include "app/capteurs/ficheetalonnagebolrin_q7.h"
#include "app/capteurs/ficheetalonnagegruma_q7.h"
#include "app/capteurs/ficheetalonnagegrumax_q7.h"
#include "app/capteurs/ficheetalonnagekivoq7.h"
#include "app/capteurs/ficheetalonnagekrz_q7.h"
#include "app/capteurs/ficheetalonnagemirvo_q7.h"
#include "app/capteurs/fichechoixcptq7.h"
#include "app/capteurs/ficheetalonnagemolk_q7.h"
#include "app/capteurs/ficheetalonnagepavri_q7.h"
#include "app/capteurs/ficheetalonnageredox_q7.h"
#include "app/capteurs/ficheetalonnagevolz_q7.h"
#include "app/capteurs/ficheetalonnagevudex_q7.h"
#include "app/capteurs/gestionetalonnage.h"
#include "app/widgets/afficheurdigital.h"
#include "core/program/configurations.h"
#include "shared/runtime.h"
#include "sim/capteurq7scripte.h"
#include "tests/app/panneau_environnement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>

#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Document sensor GUIDs handed to Document(). kMOLK is the default of Ouvre and is not the GUID of
// the MOLK row in the window table below, so changing one leaves the other untouched.
constexpr const char* kKRZ = "{B85A1A65-DCFA-43BB-988C-57A2B2B1D569}";
constexpr const char* kMOLK = "{4C7C188E-104D-414B-8D54-606089B58A6E}";
constexpr const char* kBOLRIN = "{33AB73C1-A5FE-40F3-A628-37A307E30B59}";
constexpr const char* kGRUMA = "{D1B8888F-1A56-47FA-8B6C-81B43B971F7E}";
constexpr const char* kKIVO = "{6A6D4183-5236-4356-85D7-A9D201BB538E}";
// Compared whole, with the "2:" prefix of the recorded message. The force window ends its own text
// with " !", so its test spells the message out instead of using this constant.
const std::string kTermine = "2:Etalonnage terminé";

using TFabrique = std::function<TFicheEtalonnageBaseCPT_Q7*(int32_t)>;
// Turns a window class into a runtime value, so that one table can drive several windows. The
// window has no parent: it goes when it closes and deletes itself, or when the test deletes it.
template <class F> TFabrique Fabrique() {
    return [](int32_t e) { return new F(nullptr, e); };
}

// Fixture that replaces two static hooks of the calibration windows, the script folder and the
// sensor source, and plugs a simulated sensor so that input 4 has a real identifier. A test opens
// a window with Ouvre, presses its button with Clic, reads the calls from capteur and the messages
// from Vus, then asks Ferme whether the window is gone. The hooks are static and point into the
// fixture, so TearDown must empty them before the fixture dies.
class EtalonnageQ7 : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this test the
        // next line would use a controller that may not have been created.
        if (HasFatalFailure()) return;
        // GoogleTest still runs TearDown after a skip, which is why unplugging there depends on
        // fBranche.
        if (controle->Carte().Detection().BoitierSimule(BS_Etat) != 1) GTEST_SKIP() << "pas de boîtier simulé";
        dossier = Chemin("etalonnage");
        fs::create_directories(dossier);
        // The folder is returned with its trailing slash. The lambda reads dossier through this,
        // so the hook is valid only as long as the fixture lives.
        TFicheEtalonnageBaseCPT_Q7::DossierEtalonnageCPT_Q7 = [this] { return dossier.string() + "/"; };
        capteur = ComPtr<TCapteurQ7Scripte>(new TCapteurQ7Scripte);
        // The input number is ignored: the windows of a test share this one scripted sensor. Its
        // journal, readings and planned failures therefore carry over from one window to the next
        // until the test resets them.
        TFicheEtalonnageBaseCPT_Q7::SourceCapteurQ7 = [this](int32_t) { return ComPtr<ICapteur_Q7>(capteur.Get()); };
        Brancher(CS_MOLK);
        // Reading input 0 lets the card identify the sensors again.
        outilscarte::IDFCapteur(0);
        // This identifier is used twice: it is part of the script's file name, and Document()
        // stamps it on the sensor so that the window's timer finds the sensor it was opened for.
        id = outilscarte::IDFCapteur(4);
        ASSERT_GT(id, 0);
    }
    // Undoes the global state first, then unplugs while the main window and its driver are still
    // there, and only then lets the base class tear them down.
    void TearDown() override {
        TFicheEtalonnageBaseCPT_Q7::DossierEtalonnageCPT_Q7 = {};
        TFicheEtalonnageBaseCPT_Q7::SourceCapteurQ7 = {};
        TChoixModeCapteur::Choix = {};
        // These marks are global and indexed by input. One left set would make a later ethanol
        // window switch its sensor's mode on closing.
        ModeEtalonnageBOLRIN.fill(false);
        // The gauge value enters the force calculation: the expected 1000.62 and 400.248 hold only
        // for a 5 N gauge.
        ValeurJauge = 5.0;
        // False when nothing was plugged, or when a test has closed the main window or changed the
        // card and the simulated box can no longer be reached.
        if (fBranche) {
            Brancher(CS_Aucun);
            outilscarte::IDFCapteur(0);
        }
        PanneauFenetre::TearDown();
    }

    // Plugs a sensor of that kind into slot 1 of the library's simulated box.
    void Brancher(int32_t genre, double grandeur = 0, int32_t mode = -1) {
        // RTLD_NOLOAD gives a handle only if the driver is already in memory. The request thus
        // reaches the very instance the application uses, and a driver that is not loaded gives
        // null instead of a second start.
        void* h = dlopen(CheminDriverCarteCourante().c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(h, nullptr);
        auto boitier = reinterpret_cast<TFct_BoitierSimule>(dlsym(h, "Fct_BoitierSimule"));
        ASSERT_NE(boitier, nullptr);
        TDemandeCapteurSimule d{0, genre, grandeur, mode};
        EXPECT_EQ(boitier(BS_Capteur, nullptr, &d), 1);
        // Gives back only the reference taken by the dlopen above; the application's own reference
        // keeps the driver loaded.
        dlclose(h);
        // Set on unplugging too, since CS_Aucun goes through the same path; a test that drops the
        // driver must clear it afterwards.
        fBranche = true;
    }
    // Fetches the document sensor from the main window's manager, so fiche must still exist. The
    // result may be empty, and the caller then opens a window without a sensor.
    ComPtr<ICapteur> Document(const char* guid, int32_t idf) {
        ComPtr<ICapteur> c;
        OleCheck(fiche->GestionManager()->FManagerCapteur()->RetrouveCapteurEx(TFctGuid::StringToGuidSecurise(guid),
                                                                                c.Put()));
        // The document sensor gets the identifier of the plugged one. The unplug tests change this
        // same value to make the window believe that its sensor has gone.
        if (c) OleCheck(c->Set_IDF(idf));
        return c;
    }
    // A window for input 4 with the document sensor of that GUID, shown.
    template <class F> QPointer<F> Ouvre(const char* guid = kMOLK) {
        // The QPointer turns null when the window deletes itself, which is how the tests tell a
        // closed window from an open one.
        QPointer<F> f = new F(nullptr, 4);
        // Set before show(), so that whatever the window does on being shown already finds its
        // sensor.
        f->Capteur = Document(guid, id);
        f->show();
        QCoreApplication::processEvents();
        return f;
    }
    // click() does nothing on a disabled button, so a window that left its button disabled would
    // show up here as a missing call.
    static void Clic(TFicheEtalonnageBaseCPT_Q7& f) { f.bsSkinButton1->click(); }
    // True if the window has been deleted. Pending events run first, then the deferred deletions
    // are sent explicitly, because processEvents alone may leave them queued. Calling it on an
    // open window is harmless and returns false.
    static bool Ferme(QPointer<TFicheEtalonnageBaseCPT_Q7> f) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return f.isNull();
    }
    bool VuMessage(const std::string& debut) const {
        return std::any_of(Vus.begin(), Vus.end(), [&](const std::string& v) { return v.rfind(debut, 0) == 0; });
    }
    using Appels = std::vector<std::string>;

    fs::path dossier;
    ComPtr<TCapteurQ7Scripte> capteur;
    int32_t id = 0;
    // Whether TearDown has a sensor to unplug: Brancher sets it, and a test clears it before
    // making the driver unreachable.
    bool fBranche = false;
};

TEST_F(EtalonnageQ7, EachSensorGetsItsWindowWithItsScriptNameAndKey) {
    // One row for each sensor GUID: the class expected, the root of its script's file name and the
    // configuration key of its display. Two GUIDs lead to the KRZ window, and the pH and redox
    // windows have roots that differ only by " pH".
    struct {
        const char* Guid;
        const char* Classe;
        const char* Racine;
        TTypeFonction Cle;
    } const cas[] = {
        {"{D1B8888F-1A56-47FA-8B6C-81B43B971F7E}", "TFicheEtalonnageGRUMA_Q7", "GRUMA-Q7", Fct_Afficher_Etalonnage_GRUMAQ7},
        {"{1B14BC7E-25D3-4E37-920C-6EAD5E8BBD16}", "TFicheEtalonnageGRUMAX_Q7", "GRUMAX-Q7", Fct_Afficher_Etalonnage_GRUMAXQ7},
        {"{35E5D8B4-855E-4F37-8D32-CC71DC82072C}", "TFicheEtalonnageVUDEX_Q7", "VUDEX-Q7", Fct_Afficher_Etalonnage_VUDEXQ7},
        {"{C53DB4E7-1E32-4547-AE74-5C63AB265B97}", "TFicheEtalonnageVOLZ_Q7", "VOLZ-Q7", Fct_Afficher_Etalonnage_VOLZQ7},
        {"{079D0F26-30CB-4C4D-988F-61DCFA35A47A}", "TFicheEtalonnageMOLK_Q7", "MOLK-Q7", Fct_Afficher_Etalonnage_MOLKQ7},
        {kBOLRIN, "TFicheEtalonnageBOLRIN_Q7", "BOLRIN-Q7", Fct_Afficher_Etalonnage_BOLRINQ7},
        {"{8C3EFE9E-2BAB-455A-AE5A-C4F3FF9DA3E4}", "TFicheEtalonnagePAVRI_Q7", "PAVRI-Q7", Fct_Afficher_Etalonnage_PAVRIQ7},
        {kKRZ, "TFicheEtalonnageKRZ_Q7", "KRZ-Q7", Fct_Afficher_Etalonnage_KRZQ7},
        // The catalogue's conductimeter in conductivity mode.
        {"{D3DAA642-8700-58A9-BBE0-751402FABE8B}", "TFicheEtalonnageKRZ_Q7", "KRZ-Q7", Fct_Afficher_Etalonnage_KRZQ7},
        {"{2CEE1035-02FB-4320-A4A1-5BE24C18462E}", "TFicheEtalonnageMIRVO_Q7", "MIRVO-Q7", Fct_Afficher_Etalonnage_MIRVOQ7},
        {"{6A6D4183-5236-4356-85D7-A9D201BB538E}", "TFicheEtalonnageKIVOQ7", "KIVO-Q7 pH", Fct_Afficher_Etalonnage_KIVOQ7},
        {"{1F2B6C6A-B14C-4718-913B-9257AEC2F7FD}", "TFicheEtalonnageRedox_Q7", "KIVO-Q7", Fct_Afficher_Etalonnage_REDOXQ7},
    };
    for (const auto& c : cas) {
        EXPECT_TRUE(TGestionEtalonnage::AvecFicheDediee(c.Guid)) << c.Guid;
        // Returns a description of the class, with its name and a Create function, not a window;
        // the window is built three lines below.
        const TMetaFicheBaseEtalonnage* m = TGestionEtalonnage::ObtenirFicheEtalonnage(c.Guid, 4);
        ASSERT_NE(m, nullptr) << c.Guid;
        EXPECT_EQ(m->Nom, c.Classe);
        QPointer<TFicheBaseEtalonnage> f = m->Create(nullptr, 4);
        auto* q7 = qobject_cast<TFicheEtalonnageBaseCPT_Q7*>(f.data());
        ASSERT_NE(q7, nullptr) << c.Classe;
        // The root is the start of the script's name. With identifier 12, "KRZ-Q7" gives "KRZ-Q7
        // (12).ec7", so a changed root would leave existing scripts unread.
        EXPECT_EQ(q7->NomFichierBase, c.Racine);
        EXPECT_EQ(q7->Cle, c.Cle) << c.Classe;
        // The list shows the input given to Create and is locked on it.
        EXPECT_EQ(q7->bsSkinComboBoxListeEntree->currentIndex(), 4);
        EXPECT_FALSE(q7->bsSkinComboBoxListeEntree->isEnabled());
        EXPECT_EQ(q7->bsSkinButton3->text().toStdString(), "Fermer");
        // The window was not shown or closed, so nothing else would delete it.
        delete f.data();
    }
    // The calibration management shows the window modally for the input.
    bool vu = PendantFenetreModale<TFicheEtalonnageKRZ_Q7>(
        [&] { TGestionEtalonnage::Etalonne(Document(kKRZ, id).Get(), 4, false, false, -1); },
        [](TFicheEtalonnageKRZ_Q7& f) { EXPECT_EQ(f.EntreeSelectionnee(), 4); });
    // Guards the callback above: if no window had appeared, its expectation would not have run and
    // the test would pass without checking anything.
    EXPECT_TRUE(vu);
}

TEST_F(EtalonnageQ7, ScriptLoadedOnlyFromItsFolderUnderItsName) {
    // The name depends on the identifier read in SetUp, so a script belongs to one physical sensor
    // and not to a kind of sensor.
    const std::string nom = "KRZ-Q7 (" + std::to_string(id) + ").ec7";
    // Keeps only the loading calls and empties the whole journal, so that each use reports what
    // happened since the previous one.
    auto charges = [&] {
        Appels r;
        for (const std::string& l : capteur->Journal)
            if (l.rfind("ChargeFichierEtalonnage", 0) == 0) r.push_back(l);
        capteur->Journal.clear();
        return r;
    };
    // Building the window is enough to look for the script; it is deleted at once, without being
    // shown or given a document sensor.
    auto ouvre = [&] { delete new TFicheEtalonnageKRZ_Q7(nullptr, 4); };
    // No file: nothing asked of the sensor.
    ouvre();
    EXPECT_TRUE(charges().empty());
    // Another identifier's script, or a folder under the name: nothing either.
    std::ofstream(dossier / ("KRZ-Q7 (" + std::to_string(id + 1) + ").ec7")) << "x";
    // Exists under the exact name, so a test of existence alone would accept it; the window must
    // also see that it is not a file.
    fs::create_directories(dossier / nom);
    ouvre();
    EXPECT_TRUE(charges().empty());
    // Works because the folder is empty, and must come before the link is created under the same
    // name.
    fs::remove(dossier / nom);
    // A name that leads out of the folder through a link is not followed.
    const fs::path dehors = Chemin("ailleurs.ec7");
    std::ofstream(dehors) << "x";
    // The target is a real, readable file outside the folder. Only a check on the resolved path
    // can tell it from a script lying inside.
    fs::create_symlink(dehors, dossier / nom);
    ouvre();
    EXPECT_TRUE(charges().empty());
    // Removes the link and not its target, which frees the name for the real script.
    fs::remove(dossier / nom);
    // The script under its name: passed to the sensor with its whole path.
    std::ofstream(dossier / nom) << "x";
    ouvre();
    // The expected path is resolved too, since the test folder may itself be reached through a
    // link.
    EXPECT_EQ(charges(), Appels{"ChargeFichierEtalonnage " + fs::weakly_canonical(dossier / nom).string()});
    // A script the driver refuses: the user is told why, the window still opens.
    capteur->RefusChargement = "Fichier d'étalonnage refusé : fichier trop grand";
    Vus.clear();
    QPointer<TFicheEtalonnageKRZ_Q7> f = Ouvre<TFicheEtalonnageKRZ_Q7>(kKRZ);
    // Exactly one message: the refusal must not be repeated when the window is shown after being
    // built.
    ASSERT_EQ(Vus.size(), 1u);
    EXPECT_NE(Vus[0].find("1:Le fichier d'étalonnage " + nom + " n'a pas été chargé"), std::string::npos) << Vus[0];
    // The driver's own reason must appear in the message, not just the fact that loading failed.
    EXPECT_NE(Vus[0].find("fichier trop grand"), std::string::npos) << Vus[0];
    EXPECT_TRUE(f && f->isVisible());
    delete f.data();
}

TEST_F(EtalonnageQ7, ForceSensorTwoClicksWriteScriptGainAndOffset) {
    QPointer<TFicheEtalonnageMOLK_Q7> f = Ouvre<TFicheEtalonnageMOLK_Q7>();
    EXPECT_EQ(f->windowTitle().toStdString(), "Etape n°1");
    EXPECT_FALSE(f->NumericEditPoids->isVisible());
    EXPECT_EQ(f->bsSkinButton1->text().toStdString(), "Suivant");
    // Raw readings for the two clicks: 100 for the first step and 600 for the second. Their
    // difference, 500, divides the force to give the gain.
    capteur->ValeursEntier = {100, 600};
    // The mode set here comes back as the first argument of the final Etalonnage call.
    capteur->ModeAcq = 1;
    Clic(*f);
    // 500 g on a 5 N gauge: 0.5 × 9.81 / 5 × 1020.
    EXPECT_EQ(capteur->Appels(), (Appels{"PasseValeur 1 1000.62", "ValideEtape 0", "ValideEtape 1", "ValideEtape 2"}));
    EXPECT_EQ(Vus, (Appels{"2:Etape n°1 terminée !"}));
    // The first click only moves the window on to its second step, so it must still be open here.
    ASSERT_FALSE(Ferme(f.data()));
    EXPECT_EQ(f->windowTitle().toStdString(), "Etape n°2");
    EXPECT_TRUE(f->NumericEditPoids->isVisible());
    EXPECT_EQ(f->bsSkinButton1->text().toStdString(), "Etalonner");
    capteur->Journal.clear();
    Vus.clear();
    // The value passed for 200 g is 0.2 × 9.81 / 5 × 1020 = 400.248, by the same formula as in the
    // first step.
    f->NumericEditPoids->setText("200");
    Clic(*f);
    // Gain 0.2 × 9.81 / (600 - 100), offset -100 × gain, for the sensor's mode.
    EXPECT_EQ(capteur->Appels(),
              (Appels{"PasseValeur 1 400.248", "ValideEtape 3", "Etalonne", "Etalonnage 1 0.003924 -0.3924"}));
    EXPECT_EQ(Vus, (Appels{"2:Etalonnage terminé !"}));
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_TRUE(Ferme(f.data()));
}

TEST_F(EtalonnageQ7, ForceSensorRefusalsWriteNothing) {
    // Lectures holds the readings of the two clicks, Echecs the steps made to fail, and Attendus
    // the calls allowed at the second click. A bad mass is refused before any call, while equal
    // readings are found only after step 3, when the gain would need a division by 100 - 100 = 0.
    struct {
        const char* Cas;
        const char* Masse;
        std::deque<int32_t> Lectures;
        std::set<int32_t> Echecs;
        const char* Message;
        Appels Attendus;
    } const cas[] = {
        {"masse nulle", "0", {100, 600}, {}, "1:Attention, la masse ne peut être nulle !", {}},
        {"lectures égales", "200", {100, 100}, {}, "1:Etalonnage impossible\r\nLe capteur donne la même mesure",
         {"PasseValeur 1 400.248", "ValideEtape 3"}},
        {"étape en échec", "200", {100, 600}, {3}, "1:Echec de l'étape 3", {"PasseValeur 1 400.248", "ValideEtape 3"}},
        {"masse illisible", "abc", {100, 600}, {}, "0:La masse est incorrecte", {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        // A new window for each case, since the force calibration starts at its first step only in
        // a fresh one.
        QPointer<TFicheEtalonnageMOLK_Q7> f = Ouvre<TFicheEtalonnageMOLK_Q7>();
        capteur->ValeursEntier = c.Lectures;
        Clic(*f);
        capteur->Journal.clear();
        // Set after the first click, so that the planned failure concerns the second click alone.
        capteur->Echecs = c.Echecs;
        Vus.clear();
        f->NumericEditPoids->setText(c.Masse);
        Clic(*f);
        EXPECT_EQ(capteur->Appels(), c.Attendus);
        EXPECT_EQ(capteur->EcrituresScript, 0);
        EXPECT_TRUE(capteur->GainsEcrits.empty());
        ASSERT_EQ(Vus.size(), 1u);
        // Compared by its beginning only: some messages go on with more text after the part given
        // in the table.
        EXPECT_EQ(Vus[0].rfind(c.Message, 0), 0u) << Vus[0];
        ASSERT_FALSE(Ferme(f.data()));
        EXPECT_TRUE(f->bsSkinButton1->isEnabled());
        // The timer must still run after a refusal, so that the display stays live while the user
        // corrects the entry.
        EXPECT_TRUE(f->Timer1.isActive());
        capteur->Echecs.clear();
        delete f.data();
    }
}

TEST_F(EtalonnageQ7, OneClickWindowsRunTheirStepsThenWrite) {
    // Calls expected from a single click, in order. The number of steps depends on the window,
    // Etalonne comes last, and only the GRUMA window first passes a reference, its default 0.04,
    // which lies within its sensor's 0 to 1 % scale.
    struct {
        const char* Nom;
        TFabrique Cree;
        Appels Attendus;
    } const cas[] = {
        {"Redox", Fabrique<TFicheEtalonnageRedox_Q7>(), {"ValideEtape 0", "Etalonne"}},
        {"VOLZ", Fabrique<TFicheEtalonnageVOLZ_Q7>(), {"ValideEtape 0", "Etalonne"}},
        {"GRUMAX", Fabrique<TFicheEtalonnageGRUMAX_Q7>(), {"ValideEtape 0", "Etalonne"}},
        {"MIRVO", Fabrique<TFicheEtalonnageMIRVO_Q7>(), {"ValideEtape 0", "Etalonne"}},
        {"VUDEX", Fabrique<TFicheEtalonnageVUDEX_Q7>(), {"ValideEtape 0", "ValideEtape 1", "ValideEtape 2", "Etalonne"}},
        {"BOLRIN", Fabrique<TFicheEtalonnageBOLRIN_Q7>(), {"ValideEtape 0", "ValideEtape 1", "ValideEtape 2", "Etalonne"}},
        {"GRUMA", Fabrique<TFicheEtalonnageGRUMA_Q7>(), {"PasseValeur 0 0.04", "ValideEtape 0", "Etalonne"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The scripted sensor is shared by the cases, so the calls of the previous window must go
        // first.
        capteur->Journal.clear();
        Vus.clear();
        QPointer<TFicheEtalonnageBaseCPT_Q7> f = c.Cree(4);
        // The CO2 window's reference lies in its sensor's scale.
        f->Capteur = Document(std::string(c.Nom) == "GRUMA" ? kGRUMA : kBOLRIN, id);
        f->show();
        Clic(*f);
        EXPECT_EQ(capteur->Appels(), c.Attendus);
        // The only message of the whole run: the steps of these windows are not announced one by
        // one.
        EXPECT_EQ(Vus, Appels{kTermine});
        EXPECT_EQ(f->result(), QDialog::Accepted);
        EXPECT_TRUE(Ferme(f));
    }
}

TEST_F(EtalonnageQ7, FailedStepEndsTheCalibrationWithNothingWritten) {
    // The multi-step window stops at the failing step; a later click may run the steps again.
    capteur->Echecs = {1};
    QPointer<TFicheEtalonnageVUDEX_Q7> f = Ouvre<TFicheEtalonnageVUDEX_Q7>();
    Clic(*f);
    // Step 2 is not tried after step 1 fails, and Etalonne is not reached, so the sensor keeps its
    // former calibration.
    EXPECT_EQ(capteur->Appels(), (Appels{"ValideEtape 0", "ValideEtape 1"}));
    EXPECT_EQ(capteur->EcrituresScript, 0);
    EXPECT_EQ(Vus, (Appels{"1:Echec de l'étape 1"}));
    ASSERT_FALSE(Ferme(f.data()));
    EXPECT_TRUE(f->bsSkinButton1->isEnabled());
    EXPECT_TRUE(f->bsSkinButton3->isEnabled());
    capteur->Echecs.clear();
    Clic(*f);
    EXPECT_EQ(capteur->EcrituresScript, 1);
    // The first 0 comes from the failed run, whose step 1 is not recorded. The second run starts
    // again from step 0 instead of resuming at the failed one, hence 0, 1, 2 after it.
    EXPECT_EQ(capteur->EtapesEcrites, (std::vector<int32_t>{0, 0, 1, 2}));
    EXPECT_TRUE(Ferme(f.data()));
}

TEST_F(EtalonnageQ7, PHWindowWritesOnlyAtTheSecondClick) {
    QPointer<TFicheEtalonnageKIVOQ7> f = Ouvre<TFicheEtalonnageKIVOQ7>();
    EXPECT_FALSE(f->EditTampon->isVisible());
    EXPECT_EQ(f->bsSkinButton1->text().toStdString(), "Etalonner");
    Clic(*f);
    EXPECT_EQ(capteur->Appels(), (Appels{"ValideEtape 0"}));
    // Unlike the force window, this one moves to its second step without a message.
    EXPECT_TRUE(Vus.empty());
    ASSERT_FALSE(Ferme(f.data()));
    // The window's state decides what the next click does: here it waits for the pH of the buffer
    // solution.
    EXPECT_EQ(f->fEtatEtalonnage, EE_phx);
    EXPECT_TRUE(f->EditTampon->isVisible());
    EXPECT_EQ(f->bsSkinButton1->text().toStdString(), "Suivant");
    f->EditTampon->setText("9.18");
    Clic(*f);
    // The journal was not cleared between the clicks, so the first ValideEtape 0 is still in
    // front.
    EXPECT_EQ(capteur->Appels(), (Appels{"ValideEtape 0", "PasseValeur 7 9.18", "ValideEtape 1", "Etalonne"}));
    EXPECT_EQ(Vus, Appels{kTermine});
    EXPECT_TRUE(Ferme(f.data()));
}

TEST_F(EtalonnageQ7, OxygenProbeTwoStepsAndItsConditioningFailureGoesOn) {
    // Readings by acquisition mode: the first step displays mode 2, the second mode 4.
    capteur->ValeursMode = {{2, 8.5}, {4, 20.9}};
    QPointer<TFicheEtalonnagePAVRI_Q7> f = Ouvre<TFicheEtalonnagePAVRI_Q7>();
    // The tick is called directly, so the test does not wait for the real timer.
    f->Timer1Timer();
    EXPECT_DOUBLE_EQ(f->AfficheurDigital1->Valeur(), 8.5);
    EXPECT_EQ(f->AfficheurDigital1->Texte(), "O2 dissous en mg/L");
    Clic(*f);
    EXPECT_EQ(capteur->Appels(), (Appels{"ValideEtape 0", "ValideEtape 1"}));
    EXPECT_EQ(Vus, (Appels{"2:Etape n°1 terminée !"}));
    ASSERT_FALSE(Ferme(f.data()));
    EXPECT_EQ(f->windowTitle().toStdString(), "Etape n°2");
    EXPECT_EQ(f->bsSkinButton1->text().toStdString(), "Etalonner");
    f->Timer1Timer();
    EXPECT_DOUBLE_EQ(f->AfficheurDigital1->Valeur(), 20.9);
    capteur->Journal.clear();
    Vus.clear();
    // Step 4 is the one whose failure does not stop this window: the user is warned, then steps 5
    // to 7 and Etalonne still run. A failing step in the VUDEX window ends the calibration
    // instead.
    capteur->Echecs = {4};
    Clic(*f);
    EXPECT_EQ(capteur->Appels(), (Appels{"ValideEtape 2", "ValideEtape 3", "ValideEtape 4", "ValideEtape 5",
                                         "ValideEtape 6", "ValideEtape 7", "Etalonne"}));
    // The order matters: the warning comes at step 4, before the message that ends the
    // calibration.
    EXPECT_EQ(Vus, (Appels{"1:Etalonnage impossible\r\nRevoir le conditionnement de la sonde \r\nou contacter le SAV si "
                           "le problème persiste.",
                           kTermine}));
    EXPECT_TRUE(Ferme(f.data()));
}

TEST_F(EtalonnageQ7, ConductimeterCoefficientAndItsRefusals) {
    ComPtr<IAcquisition> a = outilscarte::Acquisition();
    ASSERT_TRUE(a);
    // Gives the library a known coefficient before the window opens, since the window takes its
    // CoefK from there.
    OleCheck(a->Set_k_KRZ(0, 0.5));
    // Mode 0 gives the conductance, which divides the mode 1 reading: the ratio is 0.25 / 0.5 =
    // 0.5.
    capteur->ValeursMode = {{0, 0.5}, {1, 0.25}};
    QPointer<TFicheEtalonnageKRZ_Q7> f = Ouvre<TFicheEtalonnageKRZ_Q7>(kKRZ);
    // Shown and activated, the display still names the unit of its value, not the sensor's S/m.
    EXPECT_EQ(f->AfficheurDigital1->Texte(), "Conductivité en µS/cm");
    f->FormActivate();
    EXPECT_EQ(f->AfficheurDigital1->Texte(), "Conductivité en µS/cm");
    EXPECT_DOUBLE_EQ(f->CoefK, 0.5);
    f->Timer1Timer();
    // Ratio × coefficient × 1e6, to go from S/cm to µS/cm: 0.5 × 0.5 × 1e6 = 250000.
    EXPECT_DOUBLE_EQ(f->AfficheurDigital1->Valeur(), 0.25 / 0.5 * 0.5 * 1e6);
    Clic(*f);
    // 1413 µS/cm over a ratio of 0.5: the coefficient the acquisition library receives.
    double k = 0;
    OleCheck(a->Get_k_KRZ(0, &k));
    EXPECT_NEAR(k, 1413e-6 / 0.5, 1e-12);
    // Success shows no message and leaves the window open, unlike the script-based windows: the
    // new coefficient is seen at once on the display.
    EXPECT_TRUE(Vus.empty());
    ASSERT_FALSE(Ferme(f.data()));
    EXPECT_TRUE(f->Timer1.isActive());
    f->Timer1Timer();
    // With the new coefficient 0.002826, the same readings give 0.5 × 0.002826 × 1e6 = 1413, the
    // value of the buffer.
    EXPECT_NEAR(f->AfficheurDigital1->Valeur(), 1413, 1e-6);
    static constexpr const char* kPlage =
        "0:Le champ \"Valeur du tampon en µS/cm\" doit être compris entre 0 et 2000 µS/cm (échelle du capteur), sans "
        "être nul.";
    // The first row has a valid buffer value, so only the zero conductance can cause its refusal;
    // the other rows keep a good conductance and vary the text. For unreadable text the range
    // sentence follows another one, so its "0:" prefix is skipped with + 2.
    struct {
        const char* Cas;
        double Conductance;
        const char* Tampon;
        std::string Message;
    } const refus[] = {
        {"conductance nulle", 0.0, "1413", "1:Etalonnage impossible\r\nLa conductance mesurée est nulle"},
        // The sensor's scale, 0 to 0.2 S/m, is 0 to 2000 µS/cm.
        {"tampon nul", 0.5, "0", kPlage},
        {"tampon négatif", 0.5, "-3", kPlage},
        {"tampon illisible", 0.5, "abc", std::string("0:La valeur du tampon est incorrecte\r\n") + (kPlage + 2)},
        {"tampon 1e300", 0.5, "1e300", kPlage},
        {"au-delà de l'échelle", 0.5, "2001", kPlage},
    };
    // The same window serves for all the refusals, which also shows that a refusal does not
    // prevent the next attempt.
    for (const auto& r : refus) {
        SCOPED_TRACE(r.Cas);
        Vus.clear();
        capteur->ValeursMode[0] = r.Conductance;
        f->EditTampon->setText(r.Tampon);
        Clic(*f);
        ASSERT_EQ(Vus.size(), 1u);
        // Messages starting with "0:" are known in full and compared whole; the other is checked
        // by its beginning only.
        if (r.Message.rfind("0:", 0) == 0)
            EXPECT_EQ(Vus[0], r.Message);
        else
            EXPECT_EQ(Vus[0].rfind(r.Message, 0), 0u) << Vus[0];
        OleCheck(a->Get_k_KRZ(0, &k));
        EXPECT_NEAR(k, 1413e-6 / 0.5, 1e-12);
        // Both copies of the coefficient are checked, the library's and the window's: a refusal
        // that changed just one would make the display disagree with the acquisition.
        EXPECT_NEAR(f->CoefK, 1413e-6 / 0.5, 1e-12);
    }
    // No conductance: the display shows 0, not an infinite value.
    capteur->ValeursMode[0] = 0;
    f->Timer1Timer();
    EXPECT_EQ(f->AfficheurDigital1->Valeur(), 0);
    delete f.data();
}

TEST_F(EtalonnageQ7, SensorLetGoBeforeItsLibrariesAreUnloaded) {
    // Closed: the window, deleted later by the event loop, already holds no sensor.
    QPointer<TFicheEtalonnageKRZ_Q7> f = Ouvre<TFicheEtalonnageKRZ_Q7>(kKRZ);
    // Counted with the window open, so the later checks compare with this number and not with an
    // assumed 1.
    const int ouvertes = TFicheBaseEtalonnage::NombreOuvertes();
    ASSERT_TRUE(f->Capteur);
    f->close();
    ASSERT_FALSE(f.isNull());
    // The reference must go on closing and not in the destructor. The deletion comes later, and
    // releasing a COM object whose library has been unloaded would call code no longer in memory.
    EXPECT_FALSE(f->Capteur);
    EXPECT_TRUE(Ferme(f.data()));
    // Open when the card is changed: closed first, its sensor let go.
    f = Ouvre<TFicheEtalonnageKRZ_Q7>(kKRZ);
    // Same count as with the first window open: that one has left the count and the new one has
    // entered it.
    ASSERT_EQ(TFicheBaseEtalonnage::NombreOuvertes(), ouvertes);
    // Reloads the card's libraries, so any sensor still held by a window would outlive the code
    // behind it.
    controle->Carte().ChangementCarte();
    ASSERT_NE(GetInstanceCarte(), nullptr);
    ASSERT_FALSE(f.isNull());
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->Capteur);
    EXPECT_EQ(TFicheBaseEtalonnage::NombreOuvertes(), ouvertes - 1);
    EXPECT_TRUE(Ferme(f.data()));
    // Open when the main window closes: its deletion, after the libraries are unloaded, releases
    // nothing of theirs. (The sensor stays plugged, as each test plugs it.)
    f = Ouvre<TFicheEtalonnageKRZ_Q7>(kKRZ);
    ASSERT_TRUE(f->Capteur);
    // The next line takes the main window away, so TearDown must not try to reach the simulated
    // box through it.
    fBranche = false;
    fiche.reset();
    ASSERT_FALSE(f.isNull());
    EXPECT_FALSE(f->Capteur);
    EXPECT_TRUE(Ferme(f.data()));
}

TEST_F(EtalonnageQ7, ReferenceThatIsNotANumberIsRefused) {
    // Opened on the GRUMA document sensor because the refusal also names the range, which comes
    // from the sensor's scale.
    QPointer<TFicheEtalonnageGRUMA_Q7> f = Ouvre<TFicheEtalonnageGRUMA_Q7>(kGRUMA);
    f->bsSkinEditValeurEtalon->setText("abc");
    Clic(*f);
    EXPECT_TRUE(capteur->Appels().empty());
    ASSERT_EQ(Vus.size(), 1u);
    EXPECT_EQ(Vus[0].rfind("0:La valeur étalon est incorrecte\r\nLe champ ", 0), 0u) << Vus[0];
    ASSERT_FALSE(Ferme(f.data()));
    // The edit takes only a number's keys, "," and "." as the decimal separator.
    f->bsSkinEditValeurEtalon->clear();
    f->bsSkinEditValeurEtalon->setFocus();
    for (QChar c : QString("0x,5z")) {
        // The key code is 0: only the text of the event carries the character, as the edit's
        // filter looks at it.
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(f->bsSkinEditValeurEtalon, &k);
    }
    // "x" and "z" are dropped, and the comma becomes the program's decimal separator, so the field
    // reads "0,5" or "0.5" depending on that setting.
    EXPECT_EQ(f->bsSkinEditValeurEtalon->text(), QString("0") + QChar(PiroxSeparateurDecimal()) + "5");
    delete f.data();
}

// A reference value typed for a calibration must lie within the sensor's scale, in the window's own
// unit, and be above 0: zero, negative, text, 1e300 and a value past the scale are refused with the
// range named, and nothing reaches the sensor.
TEST_F(EtalonnageQ7, ReferenceOutsideTheSensorsScaleIsRefused) {
    // Edit finds the window's reference field, DeuxClics tells that the field is used only at the
    // second click, and Dehors is a number just past the scale. MessageZero is empty when zero
    // gets the ordinary range message.
    struct TFenetre {
        const char* Nom;
        const char* Guid;
        TFabrique Cree;
        std::function<QLineEdit*(TFicheEtalonnageBaseCPT_Q7&)> Edit;
        bool DeuxClics;
        std::string Plage;
        const char* Incorrect;
        const char* Dehors;
        std::string MessageZero;
    };
    // The casts in the Edit functions are unchecked: they hold because each row creates the very
    // class it casts to. A row's two classes must be changed together.
    const TFenetre fenetres[] = {
        {"pH", kKIVO, Fabrique<TFicheEtalonnageKIVOQ7>(),
         [](TFicheEtalonnageBaseCPT_Q7& f) { return static_cast<TFicheEtalonnageKIVOQ7&>(f).EditTampon; }, true,
         "0:Le champ \"pH de la solution Tampon\" doit être compris entre 0 et 14 (échelle du capteur), sans être nul.",
         "0:Le pH de la solution tampon est incorrect\r\n", "14.5", std::string()},
        {"CO2", kGRUMA, Fabrique<TFicheEtalonnageGRUMA_Q7>(),
         [](TFicheEtalonnageBaseCPT_Q7& f) { return static_cast<TFicheEtalonnageGRUMA_Q7&>(f).bsSkinEditValeurEtalon; },
         false, "0:Le champ \"Valeur étalon en %\" doit être compris entre 0 et 1 % (échelle du capteur), sans être nul.",
         "0:La valeur étalon est incorrecte\r\n", "1.5", std::string()},
        // 50 N is 5096.84 g.
        {"force", kMOLK, Fabrique<TFicheEtalonnageMOLK_Q7>(),
         [](TFicheEtalonnageBaseCPT_Q7& f) { return static_cast<TFicheEtalonnageMOLK_Q7&>(f).NumericEditPoids; }, true,
         "0:Le champ \"Masse (en g)\" doit être compris entre 0 et 5096" + std::string(1, PiroxSeparateurDecimal()) +
             "84 g (échelle du capteur), sans être nul.",
         "0:La masse est incorrecte\r\n", "6000", "1:Attention, la masse ne peut être nulle !"},
    };
    for (const TFenetre& w : fenetres) {
        for (const char* texte : {"0", "-3", "abc", "1e300", w.Dehors}) {
            SCOPED_TRACE(std::string(w.Nom) + " " + texte);
            QPointer<TFicheEtalonnageBaseCPT_Q7> f = w.Cree(4);
            f->Capteur = Document(w.Guid, id);
            f->show();
            capteur->ValeursEntier = {100, 600};
            // Brings the window to its second step; the calls and messages of that click are then
            // cleared so that only the refusal is counted.
            if (w.DeuxClics) Clic(*f);
            capteur->Journal.clear();
            Vus.clear();
            w.Edit(*f)->setText(texte);
            Clic(*f);
            const std::string t = texte;
            // Unreadable text gives its own sentence followed by the range without its "0:"
            // prefix. Zero gives the window's special message if there is one, as for the force
            // window. Everything else gives the range alone.
            const std::string attendu = t == "abc"                        ? w.Incorrect + w.Plage.substr(2)
                                        : t == "0" && !w.MessageZero.empty() ? w.MessageZero
                                                                              : w.Plage;
            EXPECT_EQ(Vus, Appels{attendu});
            // Not even PasseValeur or a step is allowed: the entry must be checked before the
            // first call to the sensor.
            EXPECT_TRUE(capteur->Appels().empty()) << ::testing::PrintToString(capteur->Appels());
            EXPECT_EQ(capteur->EcrituresScript, 0);
            ASSERT_FALSE(Ferme(f.data()));
            EXPECT_TRUE(f->bsSkinButton1->isEnabled());
            delete f.data();
        }
    }
}

TEST_F(EtalonnageQ7, UnplugClosesAtTheNextTickExceptVOLZAndGRUMAX) {
    struct {
        const char* Nom;
        TFabrique Cree;
        // True for the two windows that stay open when their sensor has gone.
        bool Reste;
    } const cas[] = {
        {"MOLK", Fabrique<TFicheEtalonnageMOLK_Q7>(), false},   {"KIVO", Fabrique<TFicheEtalonnageKIVOQ7>(), false},
        {"Redox", Fabrique<TFicheEtalonnageRedox_Q7>(), false}, {"VUDEX", Fabrique<TFicheEtalonnageVUDEX_Q7>(), false},
        {"PAVRI", Fabrique<TFicheEtalonnagePAVRI_Q7>(), false}, {"KRZ", Fabrique<TFicheEtalonnageKRZ_Q7>(), false},
        {"GRUMA", Fabrique<TFicheEtalonnageGRUMA_Q7>(), false}, {"BOLRIN", Fabrique<TFicheEtalonnageBOLRIN_Q7>(), false},
        {"MIRVO", Fabrique<TFicheEtalonnageMIRVO_Q7>(), false}, {"VOLZ", Fabrique<TFicheEtalonnageVOLZ_Q7>(), true},
        {"GRUMAX", Fabrique<TFicheEtalonnageGRUMAX_Q7>(), true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        QPointer<TFicheEtalonnageBaseCPT_Q7> f = c.Cree(4);
        // One document sensor is enough for all the windows, as only its identifier matters in
        // this test.
        f->Capteur = Document(kMOLK, id);
        f->show();
        // A first tick with the right identifier must leave the window open; otherwise the closing
        // below would prove nothing.
        f->Timer1Timer();
        ASSERT_FALSE(Ferme(f));
        // The sensor on the input is no longer the one the window was opened for.
        OleCheck(f->Capteur->Set_IDF(id + 256));
        f->Timer1Timer();
        EXPECT_EQ(Ferme(f), !c.Reste);
        // Deletes the windows that stayed; for the others the pointer is already null and delete
        // does nothing.
        delete f.data();
    }
}

TEST_F(EtalonnageQ7, EthanolSensorBackToItsModeAndItsModeAskedOnUnplug) {
    std::vector<std::string> choix;
    // Stands in for the question asked of the user: it notes the mode, the input and the mark, and
    // answers false, meaning no switch. It holds a local variable by reference until TearDown
    // empties the hook, so no window may ask after the end of the test body.
    TChoixModeCapteur::Choix = [&](TChoixMode m, int32_t e, bool marque) {
        choix.push_back(std::to_string(static_cast<int>(m)) + " " + std::to_string(e) + (marque ? " marque" : ""));
        return false;
    };
    // Switched for the calibration: back to mode 2 on close, the mark cleared.
    ModeEtalonnageBOLRIN[4] = true;
    QPointer<TFicheEtalonnageBOLRIN_Q7> f = Ouvre<TFicheEtalonnageBOLRIN_Q7>(kBOLRIN);
    EXPECT_EQ(f->windowTitle().toStdString(), "Ethanol");
    f->close();
    // The last call of all: restoring the mode must come after anything else the window asks of
    // the sensor.
    EXPECT_EQ(capteur->Journal.back(), "Set_ModeAcq 2");
    EXPECT_FALSE(ModeEtalonnageBOLRIN[4]);
    // Closing by hand restores the mode without asking the user.
    EXPECT_TRUE(choix.empty());
    // Not switched: the mode stays.
    capteur->Journal.clear();
    f = Ouvre<TFicheEtalonnageBOLRIN_Q7>(kBOLRIN);
    f->close();
    // The whole journal is checked, so an unwanted Set_ModeAcq would be seen here.
    EXPECT_TRUE(capteur->Journal.empty());
    // Unplugged while switched: the mode is asked again (no switch), then the window closes.
    ModeEtalonnageBOLRIN[4] = true;
    f = Ouvre<TFicheEtalonnageBOLRIN_Q7>(kBOLRIN);
    OleCheck(f->Capteur->Set_IDF(id + 1));
    f->Timer1Timer();
    // Asked once only, for input 4 and without the mark.
    EXPECT_EQ(choix, (std::vector<std::string>{std::to_string(static_cast<int>(TChoixMode::Bolrin)) + " 4"}));
    EXPECT_TRUE(Ferme(f.data()));
}

TEST_F(EtalonnageQ7, CloseButtonResults) {
    // "Fermer" confirms, except on the magnetic-field window where it cancels.
    QPointer<TFicheEtalonnageBaseCPT_Q7> f = Ouvre<TFicheEtalonnageRedox_Q7>().data();
    f->bsSkinButton3->click();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_TRUE(Ferme(f));
    f = Ouvre<TFicheEtalonnageMIRVO_Q7>().data();
    EXPECT_EQ(f->windowTitle().toStdString(), "Réglage du zéro");
    f->bsSkinButton3->click();
    // The two windows give opposite results for the same button, so code that reads the result
    // cannot treat them alike.
    EXPECT_EQ(f->result(), QDialog::Rejected);
    EXPECT_TRUE(Ferme(f));
    // Opening and closing both windows asked no calibration step of the sensor.
    EXPECT_TRUE(capteur->Appels().empty());
}

TEST_F(EtalonnageQ7, CheckBoxWritesTheKeyAndQ7BTKeepsIt) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    ASSERT_NE(r, nullptr);
    // The box means "hide", so the key is its opposite: a key that is true opens it unticked, and
    // closing writes back the reverse of the tick. In the last row a false key with the tick kept
    // stays false.
    struct {
        bool Cle;
        bool Coche; // ticked by the user before closing
        bool Attendu;
    } const cas[] = {{true, false, true}, {true, true, false}, {false, false, true}, {false, true, false}};
    for (const auto& c : cas) {
        r->SetValue(Fct_Afficher_Etalonnage_MIRVOQ7, TVariantConfig(c.Cle));
        QPointer<TFicheEtalonnageMIRVO_Q7> f = Ouvre<TFicheEtalonnageMIRVO_Q7>();
        EXPECT_TRUE(f->CaseMasquerBoite->isVisible());
        EXPECT_EQ(f->CaseMasquerBoite->isChecked(), !c.Cle);
        f->CaseMasquerBoite->setChecked(c.Coche);
        f->close();
        EXPECT_EQ(r->GetValueBoolean(Fct_Afficher_Etalonnage_MIRVOQ7), c.Attendu) << c.Cle << ' ' << c.Coche;
    }
    // On the wireless box the box is hidden and the key written back as it was.
    // (No driver for that box here: the kind is current without a card.)
    fBranche = false;
    // The change throws for want of a driver, but the card's kind is already set by then, and that
    // is all this part needs; the assertion after the try confirms it.
    try {
        ChangeCarte(IC_KaltoQ7BT);
    } catch (const std::exception&) {
    }
    ASSERT_TRUE(TIndexCarteEstQ7BT());
    for (bool cle : {true, false}) {
        r->SetValue(Fct_Afficher_Etalonnage_MIRVOQ7, TVariantConfig(cle));
        // Built directly and without a sensor: only the box and the key are looked at here.
        QPointer<TFicheEtalonnageMIRVO_Q7> f = new TFicheEtalonnageMIRVO_Q7(nullptr, 4);
        f->show();
        EXPECT_FALSE(f->CaseMasquerBoite->isVisible());
        // Ticked while the key is true, which on the wired box would write false. The key must
        // keep its value, showing that the hidden box is ignored.
        f->CaseMasquerBoite->setChecked(cle);
        f->close();
        EXPECT_EQ(r->GetValueBoolean(Fct_Afficher_Etalonnage_MIRVOQ7), cle);
    }
    // The kind of card is global, so it is set back for the tests that follow.
    ChangeCarte(IC_KaltoQ7);
}

// Outside the fixture because the ring is static: neither a window nor a card is needed.
TEST(AnneauDebitmetre, MeanOfTheTenLatestReadingsAndItsZeroBand) {
    TFicheEtalonnageVUDEX_Q7::ViderAnneau();
    // The cases run in order on one ring, and each starts from what the previous one left. In the
    // fourth, five readings of -0.31 remain beside five of 1.0: (-1.55 + 5) / 10 = 0.345, which is
    // outside the band and shown as it is.
    struct {
        double Valeur;
        int Fois;
        double Affiche;
    } const cas[] = {
        {0.25, 10, 0.0},  // a mean of 0.25 shows 0
        {0.3, 10, 0.0},   // the band's edges included
        {-0.31, 10, -0.31},
        {1.0, 5, 0.345},  // half the ring renewed
        {1.0, 5, 1.0},    // the ring wrapped: only the ten latest count
    };
    for (const auto& c : cas) {
        double v = 0;
        // Only the value returned by the last entry is kept, once the case has put in all its
        // readings.
        for (int i = 0; i < c.Fois; ++i) v = TFicheEtalonnageVUDEX_Q7::EntreeAnneau(c.Valeur);
        EXPECT_NEAR(v, c.Affiche, 1e-12) << c.Valeur << " x" << c.Fois;
    }
    // The ring outlives the test, so it is emptied for the flowmeter windows opened afterwards.
    TFicheEtalonnageVUDEX_Q7::ViderAnneau();
}

} // namespace
