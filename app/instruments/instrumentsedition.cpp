/*
 * Builds the instrument side of the main window for the edition flags that are set, and takes it
 * apart again. For a set flag the constructor loads the drivers, the edition manager and the
 * device managers, then creates a panel that holds plain pointers to them and reaches the main
 * window through callbacks. The destructor therefore goes the other way: menu command, panels,
 * managers, drivers, libraries. An acquisition command goes from the menu to the panel present;
 * the chemistry and spectrometry panels run inside Enveloppe, which recomputes the document's
 * formulas. One instance exists at most, reached through InstrumentsEdition.
 */
#include "app/instruments/instrumentsedition.h"
#include "core/base/langue/marquetexte.h"

#include "app/graph/servicesgraphe.h"
#include "app/instruments/frameacquisitionchim.h"
#include "app/instruments/ficheconcentrationdeduite.h"
#include "app/instruments/frameacquisitionspec.h"
#include "app/instruments/frameoscilloscope.h"
#include "app/main/gestionfiche.h"
#include "app/main/managerplandetravail.h"
#include "app/main/fichemainbase.h"
#include "app/main/menuprincipal.h"
#include "core/program/callbackedition.h"
#include "core/program/chargeinterface.h"
#include "core/program/configurations.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/gestionmanager.h"
#include "core/program/nomsprocessus.h"
#include "shared/edition.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QThread>
#include <QVBoxLayout>

namespace {
// The holder is a local static, built on first use, and stays empty until CreeInstrumentsEdition
// fills it.
std::unique_ptr<TInstrumentsEdition>& Instance() {
    static std::unique_ptr<TInstrumentsEdition> i;
    return i;
}

// Document notifications and questions raised by a driver on its worker thread are handled on the
// window thread, which serves its events while it waits for the driver.
bool ExecuteSurFilPrincipal(const std::function<void()>& f) {
    // False means that f has not been run. This is the answer on the window thread itself, where a
    // blocking queued call would wait for its own event loop and never return.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) return false;
    // The call blocks until the window thread has run f, which is why f can be captured by
    // reference.
    QMetaObject::invokeMethod(app, [&f] { f(); }, Qt::BlockingQueuedConnection);
    return true;
}
} // namespace

// Loads the library, has it create its root object and takes over the reference received. An
// exception at either step unloads the library again and gives an empty pointer, so an edition can
// start without its manager: the constructor tests the pointer before it uses it.
ComPtr<IUnknown> ChargeManagerEdition(const std::string& nomFichier) {
    const std::string chemin = Noms().RepertoireObjetCOM + nomFichier;
    try {
        CoChargeInterface::Charge(chemin, "Fct_Create", false);
        IUnknown* racine = nullptr;
        CoChargeInterface::Create(&racine, chemin, std::string());
        return ComPtr<IUnknown>::Attach(racine);
    } catch (const std::exception&) {
        CoChargeInterface::Decharge(chemin);
        return nullptr;
    }
}

TInstrumentsEdition::TInstrumentsEdition(TFicheMainBase& fiche) : fFiche(fiche) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    // Without a configuration nothing is created: the panel pointers stay null, which Acquisition
    // and the destructor both test or tolerate.
    if (!r) return;
    // Installed before any driver is loaded and removed at the very end of the destructor, so it
    // covers the drivers' whole life.
    TCallBackEdition::ExecuteurFilPrincipal() = &ExecuteSurFilPrincipal;
    EnumererPortsCOM();
    IEdition* edition = fiche.GestionManager() ? fiche.GestionManager()->Edition() : nullptr;
    // The order matters: the device manager receives a plain pointer to the driver set, and the
    // panel a plain pointer to the device manager. Each must exist before the next and outlive it.
    if (r->FDEFINE_SCOPE) {
        FGestionAppaeilSerie = std::make_unique<TGestionDLLAppareil>("Fct_Create");
        FGestionAppaeilSerie->ChargerLesDLLAppareils("5.0.1.0");
        FManagerCourbePiroScope = ChargeManagerEdition(NomManagerCourbePiroScope).As<IManagerCourbePiroScope>();
        if (FManagerCourbePiroScope) OleCheck(FManagerCourbePiroScope->Set_Edition(edition));
        FGestionPiloteAppareilSerie = std::make_unique<TGestionPiloteScope>(
            "Oscilloscope", false, FGestionAppaeilSerie.get(), ComPtr<IUnknown>(FManagerCourbePiroScope));
        FrameOscilloscope = new TFrameOscilloscope(FGestionPiloteAppareilSerie.get());
        // These callbacks hold a reference to the main window; the destructor empties them before
        // it deletes the panel.
        FrameOscilloscope->AfficheStatut = [&fiche](const std::string& t) { fiche.AfficheStatut(t); };
        FrameOscilloscope->ActiverMenus = [&fiche](bool e) { fiche.Activer(e); };
        FrameOscilloscope->Executeur = [&fiche](const std::function<void()>& f) { fiche.Execute(f); };
        Place(FrameOscilloscope);
    }
    if (r->FDEFINE_CHIM) {
        FGestionAppaeilSerie = std::make_unique<TGestionDLLAppareil>("Fct_Create");
        FGestionAppaeilSerie->ChargerLesDLLAppareils("5.0.1.0");
        FManagerAcquisitionPiroxChim =
            ChargeManagerEdition(NomManagerAcquisitionPiroxChim).As<IManagerAcquisitionPiroxChim>();
        if (FManagerAcquisitionPiroxChim) OleCheck(FManagerAcquisitionPiroxChim->Set_Edition(edition));
        const std::string chimie = N_("Appareils de chimie");
        // Two managers are built over the same category, so that each of the two measuring roles
        // keeps its own device. The controlled device has a category of its own.
        FGestionPiloteAppareilSerie0 =
            std::make_unique<TGestionPiloteAppareilSerie>(chimie, true, FGestionAppaeilSerie.get());
        FGestionPiloteAppareilSerie1 =
            std::make_unique<TGestionPiloteAppareilSerie>(chimie, true, FGestionAppaeilSerie.get());
        FGestionPiloteAppareilSerieCommande = std::make_unique<TGestionPiloteAppareilSerie>(
            N_("Appareils de contrôle chimie"), true, FGestionAppaeilSerie.get());
        FrameAcquisitionChim =
            new TFrameAcquisitionChim(FGestionPiloteAppareilSerie0.get(), FGestionPiloteAppareilSerie1.get(),
                                      FGestionPiloteAppareilSerieCommande.get());
        FrameAcquisitionChim->ManagerAcquisitionPiroxChim = FManagerAcquisitionPiroxChim;
        // The work plan is asked for at each call instead of being kept, and its absence counts as
        // no visible graph.
        FrameAcquisitionChim->NombreGraphesVisibles = [&fiche] {
            TManagerPlanDeTravail* p = fiche.ManagerPlanDeTravail();
            return p ? p->NombreFicheGraphiqueVisible() : 0;
        };
        FrameAcquisitionChim->FermerFenetreVide = [&fiche] {
            TManagerPlanDeTravail* p = fiche.ManagerPlanDeTravail();
            return p && p->FermerFenetreVideResultat();
        };
        FrameAcquisitionChim->MosaiqueAuto = [&fiche] {
            if (TManagerPlanDeTravail* p = fiche.ManagerPlanDeTravail()) p->MosaiqueAuto();
        };
        FrameAcquisitionChim->AvertirDocument = [](int32_t type, const std::string& texte) {
            AvertirGraphe(0, 0, texte, type);
        };
        Place(FrameAcquisitionChim);
        // Clear runs through the main window's handler, which shows a failure. An exception
        // leaving the constructor would lose the whole object. It comes last, once the callbacks
        // are set and the panel is placed.
        fiche.Execute([this] { FrameAcquisitionChim->Clear(); });
    }
    if (r->FDEFINE_SPEC) {
        FGestionAppaeilSerie = std::make_unique<TGestionDLLAppareil>("Fct_Create");
        FGestionAppaeilSerie->ChargerLesDLLAppareils("5.0.5.0");
        ManagerAcquisitionPiroSpec =
            ChargeManagerEdition(NomManagerAcquisitionPiroSpec).As<IManagerAcquisitionPiroSpec>();
        if (ManagerAcquisitionPiroSpec) OleCheck(ManagerAcquisitionPiroSpec->Set_Edition(edition));
        FGestionPiloteAppareilSerie2 =
            std::make_unique<TGestionPiloteAppareilSerie>("Spectrophotomètre", false, FGestionAppaeilSerie.get());
        EnregistreFichesSpectro();
        FrameAcquisitionSpec = new TFrameAcquisitionSpec(FGestionPiloteAppareilSerie2.get());
        FrameAcquisitionSpec->ManagerAcquisitionPiroSpec = ManagerAcquisitionPiroSpec;
        // This shared context holds plain pointers to the panel, the device manager and the
        // edition manager. The destructor empties it before any of the three goes.
        ContexteSpectro() = TContexteSpectro{FrameAcquisitionSpec, FGestionPiloteAppareilSerie2.get(),
                                             ManagerAcquisitionPiroSpec.Get()};
        TMenuPrincipal* menu = fiche.MenuPrincipal();
        if (menu) menu->MAJDisponibilite();
        // The helper is copied into the callbacks below, since they outlive this constructor.
        // Without a menu it gives a null action, and the callbacks then do nothing or answer
        // false.
        auto action = [menu](const char* champ) { return menu ? menu->Action(champ) : nullptr; };
        FrameAcquisitionSpec->ActiverConcentrationDeduite = [action](bool e) {
            if (QAction* a = action("ConcentrationDeduite")) a->setEnabled(e);
        };
        FrameAcquisitionSpec->ConcentrationDeduiteActive = [action] {
            QAction* a = action("ConcentrationDeduite");
            return a && a->isEnabled();
        };
        FrameAcquisitionSpec->ActiverSpectrographie = [action](bool e) {
            if (QAction* a = action("MenuSpectrographie")) a->setEnabled(e);
        };
        FrameAcquisitionSpec->FicheConcentrationDeduiteVisible = [] {
            TFicheBaseSkin* f = GestionFiche().Existante(47);
            return f && f->isVisible();
        };
        FrameAcquisitionSpec->FinAcquisition = [&fiche] { fiche.AfficheStatut("---"); };
        FrameAcquisitionSpec->OuvreSipper = [] {
            if (TFicheBaseSkin* f = GestionFiche().FicheParIndex(45)) f->exec();
        };
        Place(FrameAcquisitionSpec);
        // The loading flag is lowered first, so that Clear runs with the panel in its normal
        // state.
        fiche.Execute([this] {
            FrameAcquisitionSpec->Chargement = false;
            FrameAcquisitionSpec->Clear();
        });
    }
    // The command captures this object, so the destructor has to replace it with an empty one.
    if (TMenuPrincipal* m = fiche.MenuPrincipal())
        if (r->FDEFINE_SCOPE || r->FDEFINE_CHIM || r->FDEFINE_SPEC)
            m->DefinitAction("AcquisitionEntre1", [this] { Acquisition(); });
    // The frame decides the spectrometry items from now on.
    if (FrameAcquisitionSpec) fiche.Execute([this] { FrameAcquisitionSpec->AfficheNomSpectro(); });
    // A separate Execute call: a failure while the name is shown does not skip this step.
    if (FrameAcquisitionSpec) fiche.Execute([this] { FrameAcquisitionSpec->GestionParametreAcquisition(false); });
}

// Puts the panel at the top of the parameter panel, whose layout must be a QVBoxLayout as the cast
// is not checked. Without that layout the main window becomes the parent. Either way Qt has a
// parent for the widget, and the explicit delete in the destructor detaches it.
void TInstrumentsEdition::Place(QWidget* frame) {
    if (QWidget* p = fFiche.PanneauParametre; p && p->layout())
        static_cast<QVBoxLayout*>(p->layout())->insertWidget(0, frame);
    else
        frame->setParent(&fFiche);
}

TInstrumentsEdition::~TInstrumentsEdition() {
    // The command goes first, so that the menu can no longer start an acquisition on a panel being
    // deleted.
    if (TMenuPrincipal* m = fFiche.MenuPrincipal()) m->DefinitAction("AcquisitionEntre1", {});
    if (FrameOscilloscope) {
        FrameOscilloscope->AfficheStatut = {};
        FrameOscilloscope->ActiverMenus = {};
        FrameOscilloscope->Executeur = {};
        delete FrameOscilloscope;
        FrameOscilloscope = nullptr;
    }
    delete FrameAcquisitionChim;
    FrameAcquisitionChim = nullptr;
    if (FrameAcquisitionSpec) {
        // The windows that reach the spectrophotometer are closed first.
        for (int n : {45, 46, 47})
            if (TFicheBaseSkin* f = GestionFiche().Existante(n)) f->hide();
        // Emptied once the windows are hidden and before the panel is deleted, so that nothing
        // finds a stale pointer through it.
        ContexteSpectro() = TContexteSpectro{};
        delete FrameAcquisitionSpec;
        FrameAcquisitionSpec = nullptr;
    }
    // The device managers go after the panels that use them and before the driver set they point
    // to.
    FGestionPiloteAppareilSerie2.reset();
    // The edition is withdrawn before the reference is released, so a manager still held elsewhere
    // does not keep it. The result is not checked here, because a destructor must not throw.
    if (ManagerAcquisitionPiroSpec) ManagerAcquisitionPiroSpec->Set_Edition(nullptr);
    ManagerAcquisitionPiroSpec = nullptr;
    FGestionPiloteAppareilSerie.reset();
    FGestionPiloteAppareilSerie0.reset();
    FGestionPiloteAppareilSerie1.reset();
    FGestionPiloteAppareilSerieCommande.reset();
    if (FManagerAcquisitionPiroxChim) FManagerAcquisitionPiroxChim->Set_Edition(nullptr);
    FManagerAcquisitionPiroxChim = nullptr;
    if (FManagerCourbePiroScope) FManagerCourbePiroScope->Set_Edition(nullptr);
    FManagerCourbePiroScope = nullptr;
    // The driver set goes only now that no device manager refers to it.
    FGestionAppaeilSerie.reset();
    // The libraries are unloaded after the last interface has been released, since releasing an
    // object runs code of its library. The three names are passed whichever edition was built.
    CoChargeInterface::Decharge(Noms().RepertoireObjetCOM + NomManagerCourbePiroScope);
    CoChargeInterface::Decharge(Noms().RepertoireObjetCOM + NomManagerAcquisitionPiroxChim);
    CoChargeInterface::Decharge(Noms().RepertoireObjetCOM + NomManagerAcquisitionPiroSpec);
    TCallBackEdition::ExecuteurFilPrincipal() = nullptr;
}

// The sheet is brought up to date before the automatic calculation that follows, and its window is
// redrawn last, if one is open, so that it shows the final values.
void TInstrumentsEdition::RecalculeFormules() {
    fFiche.TableurMAJ();
    if (fFiche.LanceCalculAuto()) fFiche.ExecuterCalcul();
    if (TManagerPlanDeTravail* p = fFiche.ManagerPlanDeTravail(); p && p->AFenetreTableur()) p->RafraichirTableur();
}

// The oscilloscope panel is called directly, as it has its own callbacks for the menus and for
// errors. The other two get these from Enveloppe.
void TInstrumentsEdition::Acquisition() {
    if (FrameOscilloscope) FrameOscilloscope->Acquisition();
    if (FrameAcquisitionChim) Enveloppe([this] { FrameAcquisitionChim->Acquisition(); });
    if (FrameAcquisitionSpec)
        Enveloppe([this] {
            FrameAcquisitionSpec->Acquisition();
            // Reached only if the acquisition did not throw. isHidden tells whether the box itself
            // was hidden, so a box whose parent is not on screen still counts as available.
            QCheckBox* precedente = FrameAcquisitionSpec->CaseLBPrecedante;
            if (!precedente->isHidden() && precedente->isEnabled()) precedente->setChecked(true);
        });
}

void TInstrumentsEdition::Enveloppe(const std::function<void()>& acquisition) {
    // The main window's wrapper: hourglass, menus off while it runs, the document's formulas
    // computed again afterwards (also after a failure: points may have been taken).
    fFiche.Activer(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard is destroyed while the exception leaves this lambda, before Execute handles it. An
    // error is therefore shown with the normal cursor and the menus active again.
    fFiche.Execute([this, &acquisition] {
        struct TFin {
            TFicheMainBase& f;
            ~TFin() {
                QApplication::restoreOverrideCursor();
                f.Activer(true);
            }
        } fin{fFiche};
        // After a failed acquisition the formulas are still computed, then the bare throw passes
        // on the first exception, even if a second one was caught in between.
        try {
            acquisition();
        } catch (...) {
            try {
                RecalculeFormules();
            } catch (const std::exception&) {
                // The acquisition's own failure is the one reported.
            }
            throw;
        }
        // After a successful acquisition a failure of the computation is not swallowed: it goes to
        // Execute like any other.
        RecalculeFormules();
    });
}

TInstrumentsEdition* InstrumentsEdition() { return Instance().get(); }

void CreeInstrumentsEdition(TFicheMainBase& fiche) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    if (!r || !r->DEFINE_ModuleSerie()) return;
    // The instance is stored once its constructor has returned, so code called from the
    // constructor does not yet get it from InstrumentsEdition.
    Instance() = std::make_unique<TInstrumentsEdition>(fiche);
}

// The holder is cleared before the destructor runs, so InstrumentsEdition already gives null while
// the parts are being freed.
void LibereInstrumentsEdition() { Instance().reset(); }
