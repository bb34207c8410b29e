#include "app/rx4/platineprogramme.h"

#include "app/acquisition/ficheafficheur.h"
#include "app/main/changementcarte.h"
#include "app/main/controleacquisition.h"
#include "app/main/detectionusb.h"
#include "app/main/fichegraphique.h"
#include "app/main/fichemainbase.h"
#include "app/main/framelistecourbes.h"
#include "app/main/managerplandetravail.h"
#include "app/main/menuprincipal.h"
#include "app/rx4/framecan.h"
#include "app/rx4/framecna.h"
#include "app/rx4/platineadda.h"
#include "core/program/callbackedition.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/fctguid.h"
#include "core/program/configurations.h"
#include "drivers/rx4/rx4.h"
#include "drivers/rx4/transportlibusb.h"
#include "app/graph/framegraphique2d.h"
#include "shared/identifiants_materiel.h"
#include "shared/runtime.h"
#include "sim/horlogesimulee.h"
#include "sim/rx4/boitierrx4simule.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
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
    QPointer<QWidget> racine;
    QPointer<QButtonGroup> pages;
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

// The parameter panel's pages: the curve list, the acquisition (both panels) or the output (the DAC
// panel alone, the board in its DAC-only manual lesson).
enum TPagePlatine { PP_Courbes, PP_Acquisition, PP_Emission };

void MontrePage(TFicheMainBase& fiche, int page) {
    TPlatineADDA* p = PlatineADDA();
    TEtatPlatine& e = Etat();
    if (!p || !e.cna || !e.can) return;
    if (fiche.FrameListeCourbes1) fiche.FrameListeCourbes1->setVisible(page == PP_Courbes);
    e.cna->setVisible(page != PP_Courbes);
    e.can->setVisible(page == PP_Acquisition);
    if (page == PP_Emission) {
        fiche.Execute([p] {
            p->SetModeDacSeul(true);
            p->SetMode(TM_Manuelle);
        });
    } else if (page == PP_Acquisition) {
        fiche.Execute([p] { p->SetModeDacSeul(false); });
    }
    if (auto* colonne = fiche.PanneauParametre ? qobject_cast<QBoxLayout*>(fiche.PanneauParametre->layout()) : nullptr) {
        if (e.racine) colonne->setStretchFactor(e.racine, page == PP_Courbes ? 0 : 1);
        if (fiche.FrameListeCourbes1) colonne->setStretchFactor(fiche.FrameListeCourbes1, page == PP_Courbes ? 1 : 0);
    }
}

// The board's display: a displays window of three digital displays (EA0, EA1, the result) under the
// first graph, a seventh of its width high, and the four curves on that graph (the comparator on the
// secondary ordinate).
void DisposePlatine(TFicheMainBase& fiche, TPlatineADDA& p) {
    TManagerPlanDeTravail* plan = fiche.ManagerPlanDeTravail();
    if (!plan) return;
    TFicheGraphique* graphe = plan->FicheGraphiqueVisible(0);
    if (!graphe) graphe = dynamic_cast<TFicheGraphique*>(plan->AjouterFenetre(TF_Graphique, true));
    auto* afficheur = dynamic_cast<TFicheAfficheur*>(plan->FournirAfficheur());
    if (!afficheur || !afficheur->GetVisible())
        afficheur = dynamic_cast<TFicheAfficheur*>(plan->AjouterFenetre(TF_Afficheur, true));
    if (afficheur) {
        afficheur->Affectation(3, TM_Vertical);
        for (size_t i = 0; i < 3; ++i)
            if (afficheur->FrameDigit[i])
                afficheur->FrameDigit[i]->LieeData(TFctGuid::StringToGuidSecurise(p.ListeGuid()[i]), TD_CourbeY);
    }
    if (QMdiArea* zone = fiche.ZoneTravail(); zone && graphe && afficheur) {
        const QSize t = zone->viewport() ? zone->viewport()->size() : zone->size();
        const int h = t.width() / 7;
        if (t.width() > 0 && t.height() > h) {
            graphe->setGeometry(0, 0, t.width(), t.height() - h);
            afficheur->setGeometry(0, t.height() - h, t.width(), h);
        }
    }
    if (graphe) {
        for (int i = 0; i < 4; ++i) {
            const std::string& idf = p.ListeGuid()[static_cast<size_t>(i)];
            if (!idf.empty()) graphe->FrameGraphique2D1->AjouteAffichage(idf, i != 3, idf, false, false, false);
        }
        graphe->FrameGraphique2D1->AffectePlage(0, 10, -2, 5.5, -0.2, 5.7, true, false);
    }
    if (p.Environnement.Avertir) p.Environnement.Avertir(0, 0, std::string(), 2);
}

// A new lesson's curves and display, the board's values reset and its set-up written again.
void LeconNeuve(TFicheMainBase& fiche, TPlatineADDA& p) {
    p.CreationDesCourbe();
    DisposePlatine(fiche, p);
    p.InitValeur();
    p.SetValeurCNAModeActu(0);
    p.ForcemajCarte();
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
                    l.push_back({materiel::RX4_ID_VENDEUR, materiel::RX4_ID_PRODUIT, N_("Kalto RX4 (simulé)")});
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
    // Three buttons above them choose the curve list, the acquisition page or the output page.
    auto* racine = new QWidget(fiche.PanneauParametre);
    racine->setObjectName("PanneauPlatine");
    auto* v = new QVBoxLayout(racine);
    v->setContentsMargins(0, 0, 0, 0);
    auto* boutons = new QHBoxLayout;
    auto* groupe = new QButtonGroup(racine);
    const struct {
        const char* nom;
        const char* texte;
        TPagePlatine page;
    } pages[] = {{"BoutonListeCourbes", "Liste des Courbes", PP_Courbes},
                 {"BoutonParametrageAcquisition", "Paramétrage de l'Acquisition", PP_Acquisition},
                 {"BoutonParametrageEmission", "Paramétrage de l'émission", PP_Emission}};
    for (const auto& pg : pages) {
        auto* b = new QPushButton(QString::fromStdString(i18n::_(pg.texte)), racine);
        b->setObjectName(pg.nom);
        b->setCheckable(true);
        groupe->addButton(b, pg.page);
        boutons->addWidget(b);
    }
    groupe->setExclusive(true);
    v->addLayout(boutons);
    auto* cna = new TFrameCNA(racine);
    auto* can = new TFrameCAN(racine);
    v->addWidget(cna);
    v->addWidget(can, 1);
    if (auto* l = fiche.PanneauParametre ? qobject_cast<QVBoxLayout*>(fiche.PanneauParametre->layout()) : nullptr)
        l->insertWidget(0, racine, 1);
    QObject::connect(groupe, &QButtonGroup::idClicked, &fiche, [&fiche](int page) {
        MontrePage(fiche, page);
        // As any change of page, the document is to be saved.
        if (!fiche.fLectureEnCours && !fiche.fInitEnCours) fiche.fSauvegardeOk = false;
    });
    Etat().racine = racine;
    Etat().pages = groupe;
    p->SetFrameCNA(cna);
    p->SetFrameCAN(can);
    p->SetModeDacSeul(false);
    Etat().cna = cna;
    Etat().can = can;
    // The acquisition page first.
    groupe->button(PP_Acquisition)->setChecked(true);
    MontrePage(fiche, PP_Acquisition);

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
    fiche.Execute([&fiche, p] {
        LeconNeuve(fiche, *p);
        p->LectureEtatVorsa(false);
    });
    // The new lesson is no change of the document.
    fiche.RejoueMessagesDifferes();
}

void AvantNouveauDocumentPlatine(TFicheMainBase& fiche) {
    TPlatineADDA* p = PlatineADDAExistante();
    if (!p) return;
    // The data is closed while its curves still exist.
    fiche.Execute([p] { p->SetMachineConvertion(MC_Idle); });
}

void NouveauDocumentPlatine(TFicheMainBase& fiche, bool aTotalite) {
    TPlatineADDA* p = PlatineADDA();
    // A document about to be read brings its own curves: the board finds them once it is read.
    if (!p || !aTotalite) return;
    // The board read at once: the panels never show it absent until the next poll.
    fiche.Execute([&fiche, p] {
        LeconNeuve(fiche, *p);
        p->LectureEtatVorsa(false);
    });
}

void DocumentLuPlatine(TFicheMainBase& fiche) {
    TPlatineADDA* p = PlatineADDA();
    if (!p) return;
    fiche.Execute([&fiche, p] {
        // A document of another edition has no board curves: they are made and shown as in a new one.
        if (p->RetrouveLesCourbes()) DisposePlatine(fiche, *p);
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
