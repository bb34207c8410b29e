#include "app/instruments/instrumentsedition.h"

#include "app/instruments/frameoscilloscope.h"
#include "app/main/fichemainbase.h"
#include "app/main/menuprincipal.h"
#include "core/program/callbackedition.h"
#include "core/program/chargeinterface.h"
#include "core/program/configurations.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/gestionmanager.h"
#include "core/program/nomsprocessus.h"
#include "shared/edition.h"

#include <QCoreApplication>
#include <QThread>
#include <QVBoxLayout>

namespace {
std::unique_ptr<TInstrumentsEdition>& Instance() {
    static std::unique_ptr<TInstrumentsEdition> i;
    return i;
}

// Document notifications and questions raised by a driver on its worker thread are handled on the
// window thread, which serves its events while it waits for the driver.
bool ExecuteSurFilPrincipal(const std::function<void()>& f) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) return false;
    QMetaObject::invokeMethod(app, [&f] { f(); }, Qt::BlockingQueuedConnection);
    return true;
}
} // namespace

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
    if (!r) return;
    TCallBackEdition::ExecuteurFilPrincipal() = &ExecuteSurFilPrincipal;
    EnumererPortsCOM();
    IEdition* edition = fiche.GestionManager() ? fiche.GestionManager()->Edition() : nullptr;
    if (r->FDEFINE_SCOPE) {
        FGestionAppaeilSerie = std::make_unique<TGestionDLLAppareil>("Fct_Create");
        FGestionAppaeilSerie->ChargerLesDLLAppareils("5.0.1.0");
        FManagerCourbePiroScope = ChargeManagerEdition(NomManagerCourbePiroScope).As<IManagerCourbePiroScope>();
        if (FManagerCourbePiroScope) OleCheck(FManagerCourbePiroScope->Set_Edition(edition));
        FGestionPiloteAppareilSerie = std::make_unique<TGestionPiloteScope>(
            "Oscilloscope", false, FGestionAppaeilSerie.get(), ComPtr<IUnknown>(FManagerCourbePiroScope));
        FrameOscilloscope = new TFrameOscilloscope(FGestionPiloteAppareilSerie.get());
        FrameOscilloscope->AfficheStatut = [&fiche](const std::string& t) { fiche.AfficheStatut(t); };
        FrameOscilloscope->ActiverMenus = [&fiche](bool e) { fiche.Activer(e); };
        FrameOscilloscope->Executeur = [&fiche](const std::function<void()>& f) { fiche.Execute(f); };
        if (QWidget* p = fiche.PanneauParametre; p && p->layout())
            static_cast<QVBoxLayout*>(p->layout())->insertWidget(0, FrameOscilloscope);
        else
            FrameOscilloscope->setParent(&fiche);
    }
    if (TMenuPrincipal* m = fiche.MenuPrincipal())
        if (r->FDEFINE_SCOPE) m->DefinitAction("AcquisitionEntre1", [this] { Acquisition(); });
}

TInstrumentsEdition::~TInstrumentsEdition() {
    if (TMenuPrincipal* m = fFiche.MenuPrincipal()) m->DefinitAction("AcquisitionEntre1", {});
    if (FrameOscilloscope) {
        FrameOscilloscope->AfficheStatut = {};
        FrameOscilloscope->ActiverMenus = {};
        FrameOscilloscope->Executeur = {};
        delete FrameOscilloscope;
        FrameOscilloscope = nullptr;
    }
    FGestionPiloteAppareilSerie.reset();
    if (FManagerCourbePiroScope) FManagerCourbePiroScope->Set_Edition(nullptr);
    FManagerCourbePiroScope = nullptr;
    FGestionAppaeilSerie.reset();
    CoChargeInterface::Decharge(Noms().RepertoireObjetCOM + NomManagerCourbePiroScope);
    TCallBackEdition::ExecuteurFilPrincipal() = nullptr;
}

void TInstrumentsEdition::Acquisition() {
    if (FrameOscilloscope) FrameOscilloscope->Acquisition();
}

TInstrumentsEdition* InstrumentsEdition() { return Instance().get(); }

void CreeInstrumentsEdition(TFicheMainBase& fiche) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    if (!r || !r->DEFINE_ModuleSerie()) return;
    Instance() = std::make_unique<TInstrumentsEdition>(fiche);
}

void LibereInstrumentsEdition() { Instance().reset(); }
