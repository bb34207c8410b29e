#include "app/rx4/platineprogramme.h"

#include "app/main/changementcarte.h"
#include "app/main/controleacquisition.h"
#include "app/main/detectionusb.h"
#include "app/main/fichemainbase.h"
#include "app/main/menuprincipal.h"
#include "app/rx4/framecan.h"
#include "app/rx4/framecna.h"
#include "app/rx4/platineadda.h"
#include "core/program/callbackedition.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/configurations.h"
#include "drivers/rx4/rx4.h"
#include "drivers/rx4/transportlibusb.h"
#include "shared/identifiants_materiel.h"
#include "shared/runtime.h"
#include "sim/horlogesimulee.h"
#include "sim/rx4/boitierrx4simule.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The program's simulated box, paced by the real clock, the study board plugged on its ports.
struct TBoitierProgramme {
    THorlogeSimulee horloge{true};
    TBoitierRX4Simule boitier{horloge, true};
    TBoitierProgramme() {
        // A long lesson would otherwise keep every request.
        boitier.JournalActif(false);
        TPlatineADDASimulee p;
        p.Branchee = true;
        boitier.DefinirPlatine(p);
    }
};

std::unique_ptr<TBoitierProgramme>& Simule() {
    static std::unique_ptr<TBoitierProgramme> s;
    return s;
}

struct TEtatPlatine {
    QPointer<TFrameCNA> cna;
    QPointer<TFrameCAN> can;
    QPointer<QTimer> timer;
};
TEtatPlatine& Etat() {
    static TEtatPlatine e;
    return e;
}

bool SimuleAutorise() {
    const char* v = std::getenv("PIROX_BOITIER_SIMULE");
    return !(v && std::strcmp(v, "0") == 0);
}

// A real box on the bus, under either of its identifier pairs.
bool BoitierReelPresent() {
    TTransportLibUSB t;
    return t.Peripherique_Present(materiel::RX4_ID_VENDEUR, materiel::RX4_ID_PRODUIT) ||
           t.Peripherique_Present(materiel::RX4_ID_VENDEUR, materiel::RX4_ID_PRODUIT_VIERGE);
}

} // namespace

TBoitierRX4Simule* BoitierRX4SimuleProgramme() { return Simule() ? &Simule()->boitier : nullptr; }

void InstallePlatineADDA(TFicheMainBase& fiche) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    if (!r || !r->FDEFINE_VORSA) return;
    if (!BoitierReelPresent() && SimuleAutorise()) {
        Simule() = std::make_unique<TBoitierProgramme>();
        DefinirFabriqueDriverRX4([] {
            TReglagesRX4 reglages;
            return std::make_unique<TRX4_Driver>(Simule()->boitier, Simule()->boitier, Simule()->horloge, reglages);
        });
        // The plug detection lists it as a plugged RX4 box.
        if (TControleAcquisition* c = fiche.ControleAcquisition())
            c->Carte().Detection().DefinirSourceSimulee([] {
                std::vector<TPeripherique> l;
                if (Simule() && Simule()->boitier.Branche())
                    l.push_back({materiel::RX4_ID_VENDEUR, materiel::RX4_ID_PRODUIT, "Kalto RX4 (simulé)"});
                return l;
            });
    }
    TPlatineADDA* p = PlatineADDA();
    if (!p) return;
    TEnvironnementPlatine& e = p->Environnement;
    e.Courbes = [&fiche] {
        TGestionManager* hub = fiche.GestionManager();
        return hub ? hub->FManagerCourbe2D() : ComPtr<ICourbes2D>();
    };
    e.Avertir = [&fiche](int32_t p1, int32_t p2, const std::string& p3, int32_t type) {
        TGestionManager* hub = fiche.GestionManager();
        if (hub && hub->fManagerMessage) hub->fManagerMessage->AvertirProgramme(p1, p2, p3, type);
    };
    e.TraitementInactif = [&fiche] { fiche.RejoueMessagesDifferes(); };
    e.TraiterMessages = [p] {
        QCoreApplication::processEvents();
        const TMachineConvertion m = p->MachineConvertion();
        if (PiroxEscapeEnfonce() && (m == MC_Debut || m == MC_EnCours)) p->SetMachineConvertion(MC_FinSouhaite);
    };
    e.AfficheStatut = [&fiche](const std::string& t) { fiche.AfficheStatut(t); };
    // The board counts as acquiring while a conversion runs.
    e.ChangementEtat = [&fiche](TMachineConvertion m) { fiche.fFlag_Acquisition = m != MC_Idle; };

    // "E&xécuter" is hidden; the two panels go in the parameter panel.
    if (TMenuPrincipal* m = fiche.MenuPrincipal())
        if (QMenu* executer = m->Menu("E&xécuter")) executer->menuAction()->setVisible(false);
    auto* cna = new TFrameCNA(fiche.PanneauParametre);
    auto* can = new TFrameCAN(fiche.PanneauParametre);
    if (auto* l = fiche.PanneauParametre ? qobject_cast<QVBoxLayout*>(fiche.PanneauParametre->layout()) : nullptr) {
        l->insertWidget(0, can);
        l->insertWidget(0, cna);
    }
    p->SetFrameCNA(cna);
    p->SetFrameCAN(can);
    p->SetModeDacSeul(false);
    Etat().cna = cna;
    Etat().can = can;

    // The board's state every 400 ms while no conversion runs.
    auto* timer = new QTimer(&fiche);
    timer->setObjectName("TimerEtatVorsa");
    timer->setInterval(400);
    QObject::connect(timer, &QTimer::timeout, &fiche, [&fiche, timer] {
        TPlatineADDA* b = PlatineADDA();
        if (!b) {
            timer->stop();
            return;
        }
        timer->stop();
        if (b->MachineConvertion() == MC_Idle && !fiche.AcqusitionEnCours && !fiche.fFermetureEnCours)
            fiche.Execute([b] { b->LectureEtatVorsa(false); });
        if (!fiche.fFermetureEnCours) timer->start();
    });
    timer->start();
    Etat().timer = timer;
}

void PremierAffichagePlatine(TFicheMainBase& fiche) {
    TPlatineADDA* p = PlatineADDA();
    if (!p) return;
    fiche.Execute([p] {
        p->CreationDesCourbe();
        p->InitValeur();
        p->SetValeurCNAModeActu(0);
        p->ForcemajCarte();
        p->LectureEtatVorsa(false);
    });
}

bool ActionAcquisitionPlatine() {
    TPlatineADDA* p = PlatineADDA();
    if (!p) return false;
    if (p->MachineConvertion() == MC_Idle) {
        if (Etat().can)
            Etat().can->ActionFiche(Etat().can->bsSkinButtonStart);
        else
            p->StartStopNextSequence();
    }
    return true;
}

void FermeturePlatine() {
    TPlatineADDA* p = PlatineADDA();
    if (!p) return;
    if (Etat().timer) Etat().timer->stop();
    try {
        p->SetMachineConvertion(MC_Idle);
    } catch (const std::exception&) {
    }
}

void LiberePlatineProgramme() {
    if (Etat().timer) Etat().timer->stop();
    delete Etat().cna.data();
    delete Etat().can.data();
    LiberePlatineADDA();
    if (Simule()) {
        DefinirFabriqueDriverRX4({});
        Simule().reset();
    }
}
