/*
 * Keeps the loaded card driver, the configured card kind and the acquisition and output frames in
 * agreement. A plug event enters through Branche, which queues it during a run and otherwise
 * passes it to Detection_Tavomirel_Event; there TypeApresEvenement picks the kind, and
 * ChangementCarte reloads the driver through InitialiseCarte when needed. SurveilleEtatCarte
 * compares the card's presence with the last one seen and lets DesactiveSiPasDeCarte adjust the
 * frames on a change.
 */
#include "app/main/changementcarte.h"

#include "app/capteurs/fichebaseetalonnage.h"
#include "app/capteurs/fichecapteur.h"
#include "app/main/gestionfiche.h"

#include "app/acquisition/frameacquisition.h"
#include "app/acquisition/frameemission.h"
#include "app/acquisition/frameemissionparam.h"
#include "app/acquisition/outilscarte.h"
#include "app/acquisition/parametreacquisition.h"
#include "app/console/ficheconsoleq7.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/controleacquisition.h"
#include "app/main/detectionusb.h"
#include "app/main/erreursapplication.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionlocal.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/configurations.h"
#include "core/program/lignecommande.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTabWidget>

namespace {
using R = TConfiguration_Fonction_Reseau;

bool AvecCarte() { return outilscarte::Drapeau(&R::FDEFINE_Carte); }

bool Autorisee(int32_t type) { return PositionCarteAutorisee(type) >= 0; }

bool SuiviUSB() {
    TConfiguration_Fonction_Local* l = Configuration_Fonction_Local();
    return l && l->GetValueBoolean(FctL_SuiviUSB);
}
} // namespace

TChangementCarte::TChangementCarte(TControleAcquisition& controle)
    : fControle(controle), fDetection(std::make_unique<TDetectionUSB>()) {
    // The allowed kinds are loaded before detection is switched on below, so that the first plug
    // event is already judged against them.
    if (TConfiguration_Fonction_Reseau* r = outilscarte::Config()) ChargeCartesAutorisees(r->GetValueString(Fct_CarteValide));
    QObject::connect(fDetection.get(), &TDetectionUSB::Evenement, fDetection.get(),
                     [this](int32_t type, bool branche) { Branche(type, branche); });
    fDetection->SetActif(true);
}

TChangementCarte::~TChangementCarte() {
    // The console asks this window whether a run is under way.
    consoleq7::FermeConsole();
    fDetection->SuitBoitierSimule(std::string());
}

void TChangementCarte::InitialiseCarte() {
    if (!AvecCarte()) return;
    TConfiguration_Fonction_Local* l = Configuration_Fonction_Local();
    fDetection->SuitBoitierSimule(std::string());
    // The calibration windows hold sensors of the card about to be unloaded.
    TFicheBaseEtalonnage::FermeToutes();
    // The kind comes from the local configuration, so a caller that wants another kind must write
    // it there first, as Detection_Tavomirel_Event does.
    ChangeCarte(l ? l->TypeCarte() : IC_Aucune);
    if (GetInstanceCarte()) fDetection->SuitBoitierSimule(CheminDriverCarteCourante());
    fControle.MenuLogique(outilscarte::Drapeau(&R::FModuleLogique) &&
                          (TIndexCarteEstPCI() || TIndexCarteEstRX4() || TIndexCarteEstZELK()));
    // The default sensor range is set again at each load, so that the wider one of a Q7 does not
    // outlive a change of card. It ends at -25 to 25 for a Q7 or Q7B, and at -10 to 10 for the
    // other kinds and for a model whose name starts with "Q7+".
    TReglagesGraphe& g = ReglagesGraphe();
    g.PlageCapteurMinDefaut = -10;
    g.PlageCapteurMaxDefaut = 10;
    if (TIndexCarteEstQ7OuQ7B()) {
        outilscarte::Presente();
        if (ModeBE())
            // The service console; its failure does not stop the card's set-up.
            ExecuteRapporte([this] {
                consoleq7::OuvreConsole(GetInstanceCarte(), [this] { return fControle.AcquisitionEnCours(); });
            });
        g.PlageCapteurMinDefaut = -25;
        g.PlageCapteurMaxDefaut = 25;
        if (ComPtr<ICarte_Q7> q7 = ComPtr<ICarte>(GetInstanceCarte()).As<ICarte_Q7>()) {
            std::string modele;
            OleCheck(q7->DonneTypeCarte(&modele));
            // rfind with position 0 can match only at the start of the text, which makes this a
            // prefix test.
            if (modele.rfind("Q7+", 0) == 0) {
                g.PlageCapteurMinDefaut = -10;
                g.PlageCapteurMaxDefaut = 10;
            }
        }
    }
    fControle.AfficheTexteRepos();
    if (TFrameAcquisition* f = fControle.FrameAcquisition()) {
        f->InitCarte();
        DesactiveSiPasDeCarte();
        if (TFrameEmission* e = fControle.FrameEmission()) e->InitCarte();
    }
    // The sensor editor lists the maker's sensors of the new card's kind.
    if (auto* editeur = qobject_cast<TFicheCapteur*>(GestionFiche().Existante(0))) editeur->RafraichirListe();
}

void TChangementCarte::ChangementCarte() {
    if (!AvecCarte()) return;
    InitialiseCarte();
    ICarte* carte = GetInstanceCarte();
    if (TIndexCarteEstRX4() && carte) {
        const int32_t n = outilscarte::Infos()->NombreSortie;
        // A newly loaded RX4 starts with permanent mode off on each output the card reports.
        for (int32_t i = 0; i < n; ++i)
            if (ComPtr<ISorties> s = outilscarte::Sortie(i)) OleCheck(s->Set_ModePermanent(WB_FALSE));
    }
    if (carte) {
        TParametreAcquisition& p = fControle.Parametre();
        const int32_t n = outilscarte::Infos()->NombreSortie;
        if (n >= 1) p.SortieActive = false;
        if (n >= 2) p.SortieActive2 = false;
        if (TFrameEmission* e = fControle.FrameEmission())
            for (int32_t i = 0; i < 2; ++i) e->Panneau(i)->CaseSortieActive->setChecked(false);
    }
    fControle.MenusModes(carte != nullptr);
    if (TFrameAcquisition* f = fControle.FrameAcquisition()) {
        // Starts as false, so without a manager the frame's page and trigger panel are not
        // refreshed.
        WordBool presente = WB_FALSE;
        if (IManagerAcquisition* m = outilscarte::Manager()) OleCheck(m->Get_CartePresente(&presente));
        if (carte && presente) {
            f->PageControl_CadencementChange();
            f->ModifPanelSynchroVisible();
        }
    }
}

// Without a loaded card the answer is immediate. Otherwise the manager decides, and a failing call
// counts as an absent card; only without a manager is outilscarte::Presente() asked instead.
bool TChangementCarte::PasDeCarte() const {
    if (!GetInstanceCarte()) return true;
    IManagerAcquisition* m = outilscarte::Manager();
    WordBool presente = WB_FALSE;
    if (m) {
        if (Failed(m->Get_CartePresente(&presente))) return true;
        return !presente;
    }
    return !outilscarte::Presente();
}

void TChangementCarte::DesactiveSiPasDeCarte() {
    if (!AvecCarte()) return;
    const bool sans = PasDeCarte();
    TFrameAcquisition* f = fControle.FrameAcquisition();
    if (f) {
        if (fControle.ModePASAPASSansCarte()) {
            // The frame is enabled before PanelEntree is tested: a Qt child widget reports itself
            // disabled while its parent is, so the test would otherwise fail for the wrong reason.
            f->setEnabled(true);
            if (sans && f->PanelEntree->isEnabled()) {
                const int pap = f->PageControl_Cadencement->indexOf(f->TS_PasAPas);
                if (f->PageControl_Cadencement->isTabVisible(pap)) {
                    // Chosen by the program: the user's change of page, refused without a card, does not apply.
                    {
                        const QSignalBlocker b(f->PageControl_Cadencement);
                        f->PageControl_Cadencement->setCurrentIndex(pap);
                    }
                    // The blocked signal leaves the page handler unrun, so the remembered page and
                    // the curves are brought up to date by hand.
                    f->prec = pap;
                    f->ActualiseLesCourbes(false);
                }
                f->PanelEntree->setEnabled(false);
                f->PanelSynchro->setEnabled(false);
                f->CaseAbscisseInstrumente->setEnabled(false);
                f->CaseAbscisseInstrumente->setChecked(false);
                f->CaseAbscisseClavier->setChecked(true);
                // Remembers that the inputs were switched off here, so that the branch for a card
                // that is present restores them once. Without that condition each call would
                // enable the panels again and rerun the page handlers.
                fEntreesDesactivees = true;
            }
        } else if (sans) {
            f->setEnabled(false);
        } else {
            f->setEnabled(true);
            if (!f->PanelEntree->isEnabled() || fEntreesDesactivees) {
                f->PageControl_CadencementChange();
                f->ModifPanelSynchroVisible();
                f->PanelEntree->setEnabled(true);
                f->PanelSynchro->setEnabled(true);
                f->CaseAbscisseInstrumente->setEnabled(true);
                fControle.VerifSiSortieDispo();
                if (TFrameEmission* e = fControle.FrameEmission()) e->setEnabled(true);
                fEntreesDesactivees = false;
            }
        }
    }
    if (TFrameEmission* e = fControle.FrameEmission()) e->setEnabled(!sans);
}

void TChangementCarte::SurveilleEtatCarte() {
    if (!AvecCarte()) return;
    const bool absence = PasDeCarte();
    if (!absence) fControle.SetModePASAPASSansCarte(false);
    // fAbsenceVue starts as false, so a first check that finds no card already counts as a change
    // and disables the frames.
    if (absence != fAbsenceVue) ChangementEtatCarte(absence);
    fAbsenceVue = absence;
}

void TChangementCarte::ChangementEtatCarte(bool aPasDeCarte) {
    if (!aPasDeCarte) fControle.SetModePASAPASSansCarte(false);
    DesactiveSiPasDeCarte();
}

// Chooses a kind from the arguments alone. At start-up the current kind stays if it was seen
// plugged. A plugged kind that is allowed wins, even over a current one still present. Unplugging
// another kind changes nothing; unplugging the current one moves to the first allowed kind seen.
// Example: with IC_KaltoQ7 current and unplugged, the result is IC_KaltoRX4 if that one is seen
// and allowed, and 0 if nothing else is.
int32_t TChangementCarte::TypeApresEvenement(bool avecSender, int32_t type, bool branche, int32_t courant,
                                              const std::set<int32_t>& vus,
                                              const std::function<bool(int32_t)>& autorisee) {
    auto premierVu = [&] {
        // The order of this list is the order of preference when several allowed boxes are
        // plugged.
        for (int32_t t : {IC_KaltoRX4, IC_KaltoQ7, IC_KaltoQ7B, IC_KaltoZELK, IC_KaltoPCI})
            if (autorisee(t) && vus.count(t)) return static_cast<int32_t>(t);
        return 0;
    };
    if (!avecSender) return vus.count(courant) ? courant : premierVu();
    if (branche) {
        if (autorisee(type)) return type;
        return type == courant ? premierVu() : courant;
    }
    return type == courant ? premierVu() : courant;
}

void TChangementCarte::Detection_Tavomirel_Event(bool avecSender, int32_t type, bool branche) {
    // SuiviUSB is false without a local configuration, which is why l is used below without a
    // test.
    if (!SuiviUSB() || !AvecCarte()) return;
    TConfiguration_Fonction_Local* l = Configuration_Fonction_Local();
    const int32_t courant = l ? l->TypeCarte() : 0;
    const int32_t nouveau = TypeApresEvenement(avecSender, type, branche, courant, fDetection->TypesVus(), Autorisee);
    if (nouveau != 0 && nouveau != courant) {
        // Written before the reload, because InitialiseCarte reads the kind back from the
        // configuration.
        l->SetValue(FctL_TypeCarte, nouveau);
        ChangementCarte();
        fControle.AppliqueOptions();
    } else if (nouveau != 0 && IndexCarteCourante() != courant && !CartePretee()) {
        // The kind configured (chosen in the options) is there but another one is loaded.
        ChangementCarte();
        fControle.AppliqueOptions();
    } else if (avecSender && branche && type == courant && PasDeCarte()) {
        // The box that went away is back: its link is opened again, so that it is usable at once.
        ChangementCarte();
    }
    SurveilleEtatCarte();
}

void TChangementCarte::Branche(int32_t type, bool branche) {
    // The service console talks to the box only while it is plugged.
    if (!branche && (type == CT_Q7 || type == CT_Q7_B)) consoleq7::FermeConsole();
    // Told before the run is tested: this call may ask the run to stop, but the run is still
    // marked as in progress, so the event is queued and handled at the run's end.
    fControle.SurBranchement(type, branche);
    // The card is not changed under a run.
    if (fControle.AcquisitionEnCours()) {
        fEnAttente.emplace_back(type, branche);
        return;
    }
    Detection_Tavomirel_Event(true, type, branche);
}

void TChangementCarte::TraiteEvenementsEnAttente() {
    // The queue is moved out before the events are handled, so that one queued meanwhile goes into
    // a fresh list and not into the one being walked.
    const auto evenements = std::move(fEnAttente);
    fEnAttente.clear();
    for (const auto& [type, branche] : evenements) Detection_Tavomirel_Event(true, type, branche);
}
