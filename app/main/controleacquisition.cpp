/*
 * Runs acquisitions for the main window: it builds the frames and their panel, binds the menu
 * items, starts the chosen kind of run and puts the window back afterwards. ActionAcquisition
 * leads to ActionAcquisition_Ex, which calls PreActionAcquisition, InActionAcquisition and
 * PostActionAcquisition under a guard object that restores the window on success and on failure.
 * fParametre carries the values of the controls, fPreparation passes them to the card, and
 * fLancement starts the run through the library's manager. The main window's AcqusitionEnCours
 * flag is shared by all of this: while it is up, a second run is refused and the idle card check
 * stands still. Lire, Ecrire and Nouveau read, write and reset the same settings for the document.
 */
#include "app/main/controleacquisition.h"
#include "app/rx4/platineprogramme.h"

#include "app/acquisition/ficheacquisitionpasapas.h"
#include "app/acquisition/frameacquisition.h"
#include "app/acquisition/frameconsignemoteur.h"
#include "app/acquisition/frameemission.h"
#include "app/acquisition/frameemissionparam.h"
#include "app/acquisition/ficheanimationmoteur.h"
#include "app/capteurs/fichebaseetalonnage.h"
#include "app/main/gestionfiche.h"
#include "app/acquisition/framekordavi.h"
#include "app/acquisition/framestimulationnerf.h"
#include "app/acquisition/outilscarte.h"
#include "app/acquisition/parametreacquisition.h"
#include "app/acquisition/tableaudebord.h"
#include "app/graph/tempsedit.h"
#include "app/main/changementcarte.h"
#include "app/main/crochetsqt.h"
#include "app/main/detectionusb.h"
#include "app/graph/framegraphique2d.h"
#include "app/main/fichegraphique.h"
#include "app/main/fichemainbase.h"
#include "app/main/framelistecourbes.h"
#include "app/main/managerplandetravail.h"
#include "app/main/menuprincipal.h"
#include "app/main/questionneur.h"
#include "app/main/scriptpanneau.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/configurations.h"
#include "core/program/gestionmanager.h"
#include "core/program/instances/receptioninstance.h"
#include "shared/carte_homr.h"
#include "shared/marqueurs.h"
#include "shared/moteurcalcul.h"
#include "shared/runtime.h"
#include "shared/safecall.h"
#include "shared/traitement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
using R = TConfiguration_Fonction_Reseau;

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Whether the text holds the block of that tag: 0 absent, 1 whole (opening and closing tags),
// -1 cut (a reading would change the settings half-way).
int BlocPresent(const std::string& texte, const char* tag) {
    // The tag is sought without its closing bracket, so an opening tag that carries attributes is
    // found too. Text with "<A x>" and a later "</A>" gives 1, the same text cut before "</A>"
    // gives -1.
    const size_t d = texte.find(std::string("<") + tag);
    if (d == std::string::npos) return 0;
    // The search starts at the opening tag, so a closing tag that stands before it does not make
    // the block whole.
    return texte.find(std::string("</") + tag + ">", d) == std::string::npos ? -1 : 1;
}

// Turns a missing library into an error the user can read, so that callers can chain a call on the
// reference without a null test of their own.
IManagerAcquisition& Manager() {
    IManagerAcquisition* m = outilscarte::Manager();
    if (!m) LeveErreurNiveau1(i18n::_("La bibliothèque d'acquisition n'est pas chargée"));
    return *m;
}

// The panel's pages in a vertical scroll area: as wide as the page with the bar beside it, as tall as
// the page where there is room, and scrolled where the screen is too short for it, so that what the
// page shows never makes the main window taller than the screen.
class TDefilementPanneau : public QScrollArea {
public:
    explicit TDefilementPanneau(QWidget* parent) : QScrollArea(parent) {
        setObjectName("DefilementPanneau");
        setFrameShape(QFrame::NoFrame);
        // The page is stretched to the area's width, which lets the horizontal bar be switched
        // off; the size hints below must then leave room for the vertical bar themselves.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    QSize sizeHint() const override {
        const QSize t = widget() ? widget()->sizeHint() : QSize(0, 0);
        // With a page hint of 300, a bar of 16 and a frame width of 0, the area asks for 316, so
        // the page keeps its 300 pixels beside the bar.
        return {Largeur(t.width()), t.height()};
    }
    QSize minimumSizeHint() const override {
        const QSize t = widget() ? widget()->minimumSizeHint() : QSize(0, 0);
        // The minimum height is capped at four text lines. With lines of 15 pixels, a page that
        // needs at least 600 asks for only 60 here and scrolls, while one that needs 40 asks for
        // 40.
        return {Largeur(t.width()), std::min(t.height(), 4 * fontMetrics().height())};
    }

protected:
    bool event(QEvent* e) override {
        // The page's layout changed: the panel follows its hints.
        if (e->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::event(e);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        // QScrollArea installs itself as event filter on the widget it is given, so the page's own
        // layout requests pass here. updateGeometry makes the surrounding layout ask for the hints
        // again.
        if (o == widget() && e->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(o, e);
    }

private:
    int Largeur(int page) const {
        // The bar's width is counted even while the bar is hidden, so that its appearance does not
        // squeeze the page.
        return page + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) +
               2 * frameWidth();
    }
};

// A message that only says the user stopped, never shown nor replaced.
bool EstArret(const EOleSysError& e) {
    // The std::string on the right makes each comparison one of contents rather than of pointers.
    return e.ErrorCode == -4 || e.what() == std::string("Arrêt") || e.what() == std::string("Arrêt par l'utilisateur");
}
} // namespace

// ----- runs -----

void TLancementAcquisition::AutoSet() { OleCheck(Manager().AutoSet()); }

// Returns the number the library writes during the call. The timed run in InActionAcquisition
// hands it to the formula engine as the default point count.
int32_t TLancementAcquisition::Start() {
    int32_t n = 0;
    OleCheck(Manager().Start(&n));
    return n;
}

void TLancementAcquisition::StartEvenementiel(int32_t abscisse, int32_t reference, double variation) {
    OleCheck(Manager().StartEvenementiel(abscisse, reference, variation));
}

void TLancementAcquisition::StartMoindrePoint(double tolerance, double duree, int32_t entree, double niveau,
                                              int32_t sens) {
    OleCheck(Manager().StartMoindrePoint(tolerance, duree, entree, niveau, sens));
}

void TLancementAcquisition::StartTRMS(double tolerance, double duree, int32_t entree, double niveau, int32_t type) {
    OleCheck(Manager().StartTRMS(tolerance, duree, entree, niveau, type));
}

void TLancementAcquisition::PasAPas(int32_t nbClavier, const std::string& unites, int32_t abscisseInstrumentee,
                                    bool titrage, const std::string& uniteAbscisse, const std::string& nomAbscisse) {
    // The acquisition frame is reached through the main window's instance; without a window or a
    // controller the step-by-step window is given a null frame.
    TFicheMainBase* fiche = TFicheMainBase::Instance();
    TControleAcquisition* controle = fiche ? fiche->ControleAcquisition() : nullptr;
    TFicheAcquisitionPasAPas::Execute(controle ? controle->FrameAcquisition() : nullptr, nbClavier, unites,
                                      nomAbscisse, uniteAbscisse, titrage, abscisseInstrumentee);
}

// Does not test whether a run is in progress: ArreteAcquisition and SurBranchement do so before
// they call it.
void DemandeArretAcquisition() { DemandeArretProgramme(); }

// ----- the controller -----

TControleAcquisition::TControleAcquisition(TFicheMainBase& fiche)
    : fFiche(fiche), fLancement(std::make_unique<TLancementAcquisition>()) {
    // Registered before the frames are created, so that a question they put to the host while
    // being built reaches this object.
    SetHoteAcquisition(this);
    // A frame is created only if the flags of the edition ask for it, which is why the methods
    // below test these pointers before use. The nerve and motor frames also require the
    // acquisition frame, because they keep a pointer to it.
    const bool carte = outilscarte::Drapeau(&R::FDEFINE_Carte);
    if (carte && outilscarte::Drapeau(&R::FDEFINE_FrameAcquisition)) fFrameAcquisition = new TFrameAcquisition;
    if (carte && outilscarte::Drapeau(&R::FDEFINE_FrameEmmission)) fFrameEmission = new TFrameEmission;
    if (carte && fFrameAcquisition && outilscarte::Drapeau(&R::FDEFINE_Nerf)) {
        fFrameStimulationNerf = new TFrameStimulationNerf;
        fFrameStimulationNerf->FrameAcquisition = fFrameAcquisition;
        fFrameStimulationNerf->hide();
    }
    if (carte && fFrameAcquisition && outilscarte::Drapeau(&R::FDEFINE_MOTEUR)) {
        fFrameConsigneMoteur = new TFrameConsigneMoteur;
        fFrameConsigneMoteur->FrameAcquisition = fFrameAcquisition;
    }
    if (carte && outilscarte::Drapeau(&R::FDEFINE_GKORDAVI)) fFrameKORDAVI = new TFrameKORDAVI;
    // Help contexts of the panels and of the acquisition frame's pages.
    if (fFrameAcquisition) {
        fFrameAcquisition->setProperty("ContexteAide", 8100);
        fFrameAcquisition->TS_Temporelle->setProperty("ContexteAide", 8140);
        fFrameAcquisition->TS_PasAPas->setProperty("ContexteAide", 8110);
        fFrameAcquisition->TS_XY->setProperty("ContexteAide", 8150);
    }
    if (fFrameEmission) fFrameEmission->setProperty("ContexteAide", 8300);
    // Built after the frames, since it takes their pointers; the acquisition frame then gets the
    // way back to it.
    fParametre = std::make_unique<TParametreAcquisition>(fFrameAcquisition, fFrameEmission);
    if (fFrameAcquisition) fFrameAcquisition->Parametre = fParametre.get();
    fPreparation.FrameEmission = fFrameEmission;
    fCarte = std::make_unique<TChangementCarte>(*this);
    CreeMenus();
    CreePanneau();
    if (fFrameAcquisition) {
        fFrameAcquisition->InitialisationAffichage();
        fFrameAcquisition->ChargeUnite();
        fFrameAcquisition->DetermineEtatCasePermanant();
    }
    if (fFrameEmission) fFrameEmission->InitialisationAffichage();
    fFiche.installEventFilter(this);
}

bool TControleAcquisition::eventFilter(QObject* objet, QEvent* e) {
    // The card is loaded at the window's first show, once the show itself is over.
    if (objet == &fFiche && e->type() == QEvent::Show && fPremierAffichage)
        QTimer::singleShot(0, this, [this] { PremierAffichage(); });
    return QObject::eventFilter(objet, e);
}

double TControleAcquisition::DureeEchantillonnage() const {
    double te = 0;
    // The caller gets 0 both when there is no acquisition object and when the call fails, so 0
    // means that the duration is not known.
    if (ComPtr<IAcquisition> a = outilscarte::Acquisition())
        if (Failed(a->Get_DureeEchantillonnage(&te))) te = 0;
    return te;
}

TControleAcquisition::~TControleAcquisition() {
    // The actions bound in CreeMenus capture this object; they are emptied first, so that the
    // menu, which belongs to the main window, cannot call into a destroyed controller.
    if (TMenuPrincipal* m = fFiche.MenuPrincipal())
        for (const char* c : {"AcquisitionEntre1", "Modefrquencemtre1", "AcquisitionTRMS1", "WattJoule1",
                              "Impulsionnerveuse1", "Rotationdumoteur1", "EtudedelaBascule1", "Etudedutransitr1"})
            m->DefinitAction(c, {});
    fFiche.removeEventFilter(this);
    // Only its own registration is withdrawn: another controller that took the place meanwhile
    // stays registered.
    if (&HoteAcquisition() == this) SetHoteAcquisition(nullptr);
    // Goes before the card is released: its destructor closes the service console, and with it go
    // the USB detection and the events that could load a driver again.
    fCarte.reset();
    // The calibration windows let their sensors go while the libraries are still loaded.
    TFicheBaseEtalonnage::FermeToutes();
    // The card goes before the libraries it was handed to.
    try {
        // A destructor must not let an exception out, so a failing release is swallowed and the
        // rest of the clean-up still runs.
        LibereCarte();
    } catch (const std::exception&) {
    }
    // The frame lives a little longer than the parameters, so its pointer to them is cleared
    // before they are destroyed.
    if (fFrameAcquisition) fFrameAcquisition->Parametre = nullptr;
    fParametre.reset();
    // The panel's frames hold objects of the libraries the main window unloads after this: they go now,
    // not with the main window's children.
    const QPointer<QWidget> cadres[] = {fFrameAcquisition, fFrameEmission, fFrameStimulationNerf,
                                        fFrameConsigneMoteur, fFrameKORDAVI};
    delete fRacine.data();
    for (const QPointer<QWidget>& c : cadres) delete c.data();
    fFrameAcquisition = nullptr;
    fFrameEmission = nullptr;
    fFrameStimulationNerf = nullptr;
    fFrameConsigneMoteur = nullptr;
    fFrameKORDAVI = nullptr;
}

void TControleAcquisition::CreeMenus() {
    if (!outilscarte::Drapeau(&R::FDEFINE_Carte)) return;
    // The items of the main menu's table that run here.
    TMenuPrincipal* m = fFiche.MenuPrincipal();
    if (!m) return;
    // The actions are kept because their state is the state of the modes: ModeFrequencemetre,
    // AcquisitionTRMSActif and WattJouleActif read visible and checked from them rather than from
    // a variable of their own.
    ActionAcquisitionEntrees = m->Action("AcquisitionEntre1");
    Modefrquencemtre1 = m->Action("Modefrquencemtre1");
    AcquisitionTRMS1 = m->Action("AcquisitionTRMS1");
    WattJoule1 = m->Action("WattJoule1");
    Logique1 = m->Action("Testlogique1");
    m->DefinitAction("AcquisitionEntre1", [this] { ActionAcquisition(false); });
    m->DefinitAction("Modefrquencemtre1", [this] { Modefrquencemtre1Click(); });
    m->DefinitAction("AcquisitionTRMS1", [this] { AcquisitionTRMS1Click(); });
    // Shares the handler of the TRMS item, which looks at both items to decide what changed.
    m->DefinitAction("WattJoule1", [this] { AcquisitionTRMS1Click(); });
    Logique1->setVisible(false);
    Impulsionnerveuse1 = m->Action("Impulsionnerveuse1");
    if (outilscarte::Drapeau(&R::FDEFINE_Nerf))
        m->DefinitAction("Impulsionnerveuse1", [this] { ModeEtudeDesNerf(Impulsionnerveuse1->isChecked()); });
    if (fFrameKORDAVI) {
        m->DefinitAction("Rotationdumoteur1", [this] { fFrameKORDAVI->ActiveSignauxDeRotationMoteur(); });
        m->DefinitAction("EtudedelaBascule1", [this] { fFrameKORDAVI->ActiveSignauxDeBascule(); });
        m->DefinitAction("Etudedutransitr1", [this] { fFrameKORDAVI->ActiveSignauxDeTransistor(); });
        fFrameKORDAVI->EtudedelaBascule1 = m->Action("EtudedelaBascule1");
        fFrameKORDAVI->EtudedelaBascule1->setEnabled(fFrameKORDAVI->CheckBoxUCLR->isEnabled());
    }
    // The mode items stay hidden until ChangementCarte has loaded a card and calls this again.
    MenusModes(false);
}

void TControleAcquisition::CreePanneau() {
    if (!fFrameAcquisition && !fFrameEmission && !fFrameKORDAVI) return;
    // The stepper-motor module's frame takes the place of the acquisition panel.
    QWidget* acquisition = fFrameAcquisition ? static_cast<QWidget*>(fFrameAcquisition) : fFrameKORDAVI;
    // The parameter panel of the main window: the curve list, the acquisition page or the output page,
    // one at a time, chosen by three buttons.
    QWidget* parametres = fFiche.PanneauParametre;
    // Given the window itself as parent when there is no parameter panel; the dock made further
    // down then takes it over.
    auto* racine = new QWidget(parametres ? parametres : static_cast<QWidget*>(&fFiche));
    fRacine = racine;
    auto* v = new QVBoxLayout(racine);
    v->setContentsMargins(0, 0, 0, 0);
    // One above the other: the panel stays narrow and each text has the panel's whole width.
    auto* boutons = new QVBoxLayout;
    boutons->setSpacing(2);
    auto* bCourbes = new QPushButton(Tr("Liste des Courbes"), racine);
    bCourbes->setObjectName("BoutonListeCourbes");
    auto* bAcq = new QPushButton(Tr("Paramétrage de l'Acquisition"), racine);
    bAcq->setObjectName("BoutonParametrageAcquisition");
    auto* bEmi = new QPushButton(Tr("Paramétrage de l'émission"), racine);
    bEmi->setObjectName("BoutonParametrageEmission");
    for (QPushButton* b : {bCourbes, bAcq, bEmi}) {
        b->setCheckable(true);
        // Auto-exclusive buttons under one parent behave as a group: pressing one releases the
        // others, so the pressed button tells which page is shown.
        b->setAutoExclusive(true);
        boutons->addWidget(b);
    }
    v->addLayout(boutons);
    auto* defilement = new TDefilementPanneau(racine);
    fPages = new QStackedWidget;
    if (acquisition) fPages->addWidget(acquisition);
    if (fFrameEmission) fPages->addWidget(fFrameEmission);
    // The motor edition's set-point takes the place of the outputs.
    QWidget* sorties = fFrameEmission ? static_cast<QWidget*>(fFrameEmission) : fFrameConsigneMoteur;
    if (fFrameConsigneMoteur) fPages->addWidget(fFrameConsigneMoteur);
    // The scroll area takes ownership of the page stack, which was created without a parent.
    defilement->setWidget(fPages);
    v->addWidget(defilement, 1);
    if (fFrameStimulationNerf) v->addWidget(fFrameStimulationNerf);
    QWidget* liste = fFiche.FrameListeCourbes1;
    if (parametres && parametres->layout()) {
        // The cast is not checked: the parameter panel's layout has to be a vertical box. Index 0
        // puts the buttons and pages above the curve list.
        auto* l = static_cast<QVBoxLayout*>(parametres->layout());
        l->insertWidget(0, racine, acquisition ? 1 : 0);
    } else {
        Panneau = new QDockWidget(&fFiche);
        Panneau->setObjectName("PanneauAcquisition");
        Panneau->setFeatures(QDockWidget::NoDockWidgetFeatures);
        Panneau->setWidget(racine);
        // The dock now owns the inner widget, so the destructor has to delete the dock and not its
        // content.
        fRacine = Panneau;
        fFiche.addDockWidget(Qt::LeftDockWidgetArea, Panneau);
        bCourbes->hide();
    }
    auto* colonne = parametres ? qobject_cast<QBoxLayout*>(parametres->layout()) : nullptr;
    // Shows one page, or the curve list when the page is null. Clicking a button calls it, and so
    // does the end of this method for the first display.
    auto montre = [this, liste, racine, colonne, defilement](QWidget* page) {
        if (liste) liste->setVisible(page == nullptr);
        fPages->setVisible(page != nullptr);
        defilement->setVisible(page != nullptr);
        if (page) fPages->setCurrentWidget(page);
        // The height of the panel goes to what is shown: the page, or else the curve list.
        if (colonne && liste) {
            colonne->setStretchFactor(racine, page ? 1 : 0);
            colonne->setStretchFactor(liste, page ? 0 : 1);
        }
    };
    connect(bCourbes, &QPushButton::clicked, this, [this, montre] {
        montre(nullptr);
        DocumentModifie();
    });
    connect(bAcq, &QPushButton::clicked, this, [this, montre, acquisition] {
        if (acquisition) montre(acquisition);
        DocumentModifie();
    });
    connect(bEmi, &QPushButton::clicked, this, [this, montre, sorties] {
        // Sent by hand so that a point count still being typed on the acquisition page is taken
        // over before the output page replaces it.
        if (fFrameAcquisition) emit fFrameAcquisition->EditNbPoint->editingFinished();
        if (sorties) montre(sorties);
        DocumentModifie();
    });
    bEmi->setVisible(sorties != nullptr);
    fBoutonAcquisition = bAcq;
    BoutonEmission = sorties ? bEmi : nullptr;
    // The output page given up for the curve list (or, docked without one, the acquisition page).
    fQuitteEmission = [bCourbes, bAcq, liste] {
        // isHidden tells whether the button itself was hidden, which stays meaningful while the
        // window is not on screen. Using click rather than a direct change of page also releases
        // the output button.
        if (liste && !bCourbes->isHidden())
            bCourbes->click();
        else
            bAcq->click();
    };
    // The acquisition settings first, as a new user needs them.
    bAcq->setChecked(true);
    if (acquisition) montre(acquisition);
}

// ----- host -----

bool TControleAcquisition::LectureEnCours() const { return fFiche.fLectureEnCours; }
bool TControleAcquisition::InitEnCours() const { return fFiche.fInitEnCours; }
bool TControleAcquisition::FermetureEnCours() const { return fFiche.fFermetureEnCours; }
bool TControleAcquisition::AcquisitionEnCours() const { return fFiche.AcqusitionEnCours; }
void TControleAcquisition::DocumentModifie() {
    // Changes made by the program while it reads a document or initialises the window do not count
    // as the user's, so they leave the saved state alone.
    if (!fFiche.fLectureEnCours && !fFiche.fInitEnCours) fFiche.fSauvegardeOk = false;
}
bool TControleAcquisition::ModeFrequencemetre() const {
    // A mode counts only while its item is visible. MenusModes hides the items when there is no
    // card, which switches the mode off in effect although the tick is kept.
    return Modefrquencemtre1 && Modefrquencemtre1->isVisible() && Modefrquencemtre1->isChecked() &&
           outilscarte::Drapeau(&R::FAcq_Frequencemetre);
}
void TControleAcquisition::SetModeFrequencemetre(bool v) {
    // Without this early return a call that changes nothing would still send the mode to the card
    // and redraw the curves.
    if (!Modefrquencemtre1 || Modefrquencemtre1->isChecked() == v) return;
    Modefrquencemtre1->setChecked(v);
    // Setting the tick from code does not trigger the action, so its handler is called explicitly.
    Modefrquencemtre1Click();
}
bool TControleAcquisition::AcquisitionTRMSActif() const {
    return AcquisitionTRMS1 && AcquisitionTRMS1->isVisible() && AcquisitionTRMS1->isChecked() &&
           outilscarte::Drapeau(&R::FAcq_Temporel_TRMS);
}
bool TControleAcquisition::WattJouleActif() const {
    return WattJoule1 && WattJoule1->isVisible() && WattJoule1->isChecked() &&
           outilscarte::Drapeau(&R::FAcq_Wattmetre);
}
bool TControleAcquisition::DetectionAutorisee() const {
    return DetectionCapteurAutorisee() && fFiche.FDetectionAutoriser;
}
bool TControleAcquisition::OngletSortieDisponnible() const {
    using RR = R;
    // The order decides when several flags are set: the editions listed here refuse the output
    // page first, then the motor edition accepts it, and only after that does the acquisition
    // frame answer for the card.
    if (outilscarte::Drapeau(&RR::FDEFINE_GKORDAVI) || outilscarte::Drapeau(&RR::FDEFINE_SPEC) ||
        outilscarte::Drapeau(&RR::FDEFINE_CHIM) || outilscarte::Drapeau(&RR::FDEFINE_SCOPE))
        return false;
    if (outilscarte::Drapeau(&RR::FDEFINE_MOTEUR)) return true;
    return fFrameAcquisition && (fFrameAcquisition->SortieDispo() || fFrameAcquisition->SortieDispoUniquementGBF());
}

void TControleAcquisition::VerifSiSortieDispo() {
    if (BoutonEmission) {
        const bool dispo = OngletSortieDisponnible();
        // If the output page is on display when the outputs go away, it is left first; otherwise
        // the user would face a page whose button has just disappeared.
        if (!dispo && !BoutonEmission->isHidden() && fPages && !fPages->isHidden() &&
            fPages->currentWidget() != fFrameAcquisition && fQuitteEmission)
            fQuitteEmission();
        BoutonEmission->setVisible(dispo);
    }
    if (!fFrameAcquisition || !fFrameEmission) return;
    QCheckBox* gbf = fFrameEmission->CaseModeGBF;
    if (fFrameAcquisition->SortieDispoUniquementGBF()) {
        // Keeps the user's choice before the box is forced: -1 for ticked, -2 for unticked. It is
        // noted only while the box is still enabled, since on later passes the box shows the
        // forced tick. Example: an unticked box gives -2 and is then ticked; when the lock goes,
        // -2 with a ticked box unticks it.
        if (gbf->isEnabled()) gbf->setProperty("tag", gbf->isChecked() ? -1 : -2);
        gbf->setChecked(true);
        gbf->setEnabled(false);
    } else {
        gbf->setEnabled(true);
        // A property that was never set reads as 0, so a box that was never forced is left as it
        // is.
        const int tag = gbf->property("tag").toInt();
        if ((tag == -1 && !gbf->isChecked()) || (tag == -2 && gbf->isChecked())) {
            gbf->setChecked(tag == -1);
            fFrameAcquisition->ModifPanelSynchroVisible();
        }
    }
}

void TControleAcquisition::MAJGBF() {
    // Nothing is sent while either output's settings are being loaded, because the controls then
    // hold a mixture of old and new values.
    if (fStopMAJGBF || !fFrameEmission || !fParametre || fParametre->ChargementSA1EnCours || fParametre->ChargementSA2EnCours) return;
    ICarte* carte = GetInstanceCarte();
    auto infos = outilscarte::Infos();
    if (!carte || !infos || infos->NombreSortie < 1) return;
    // The controls are read into fParametre first, as the preparation below works from the
    // parameters and not from the controls.
    fParametre->IHMToParametreAcquisition(!fFiche.fInitEnCours, false);
    fPreparation.MAJGBF(carte, *fParametre, fFrameEmission->CaseModeGBF->isChecked());
}

void TControleAcquisition::SortieActiveChange() {
    if (!fFrameAcquisition || !fParametre) return;
    // The parameters are read from the controls before the refreshes that follow, which would
    // otherwise run on the previous state of the outputs.
    fParametre->IHMToParametreAcquisition(false, false);
    fFrameAcquisition->ModifPanelSynchroVisible();
    fFrameAcquisition->ActualiserHint();
    fFrameAcquisition->ActualiseLesCourbes(false);
}

void TControleAcquisition::TrioRecalcule() {
    if (fFrameAcquisition) fFrameAcquisition->GereTrioPourCalculTeOuTempsTotal(nullptr);
}

void TControleAcquisition::Avertir(int32_t type, int32_t p1, int32_t p2, const std::string& texte) {
    fFiche.Distribue(p1, p2, texte, type);
}

void TControleAcquisition::EmettreSorties() {
    ICarte* carte = GetInstanceCarte();
    const QString texte = fFiche.statusBar()->currentMessage();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    fFiche.AfficheStatut(MsgEmissionEnCours());
    // Lets the message and the wait cursor be drawn before the work below holds the event loop.
    QCoreApplication::processEvents();
    // Placed before the preparation, so that any failure from there on, as well as the normal end,
    // brings the outputs to zero, gives back the cursor and the status text and enables the
    // window. The inner try is needed because an exception that leaves a destructor during
    // unwinding ends the program.
    struct Fin {
        TControleAcquisition& c;
        ICarte* carte;
        QString texte;
        ~Fin() {
            try {
                TPreparationCarte::SortiesAZero(carte, *c.fParametre);
            } catch (const std::exception&) {
            }
            QApplication::restoreOverrideCursor();
            c.fFiche.AfficheStatut(texte.toStdString());
            c.fFiche.Activer(true);
        }
    } fin{*this, carte, texte};
    fParametre->IHMToParametreAcquisition(true, false);
    PreparationAcquisition(true);
    fFiche.Activer(false);
    OleCheck(Manager().SartOnlySA());
}

// ----- starting -----

void TControleAcquisition::PreparationAcquisition(bool SortieSeul) {
    bool valide = false;
    // The parameter's total duration serves as the fallback; a valid value in the frame's duration
    // field replaces it.
    fPreparation.DureeTotale = fParametre->TempsTotalCadencementTemporelle;
    if (fFrameAcquisition && fFrameAcquisition->EditDureeTotal->Valide()) {
        fPreparation.DureeTotale = fFrameAcquisition->EditDureeTotal->Value();
        valide = true;
    }
    (void)valide;
    fPreparation.PreparationAcquisition(GetInstanceCarte(), *fParametre, SortieSeul);
}

void TControleAcquisition::MAJTableauDeBord() {
    MAJMenuTableauDeBord();
    ActualiseTableauDeBord();
}

void TControleAcquisition::MAJMenuTableauDeBord() {
    TMenuPrincipal* m = fFiche.MenuPrincipal();
    QAction* a = m ? m->Action("TableauDeBord1") : nullptr;
    // Hidden in this edition: nothing to decide (and the card is not asked at every idle pass).
    if (!a || !a->isVisible()) return;
    bool permis = false;
    if (fFrameAcquisition && outilscarte::Carte()) {
        int actives = 0;
        bool autreQueTrois = false;
        // Limited to 8, the range over which the input buttons are looked up here, whatever number
        // the card reports.
        const int32_t n = std::min<int32_t>(outilscarte::NombreEntree(), 8);
        for (int32_t i = 0; i < n; ++i)
            if (QPushButton* b = fFrameAcquisition->PanelEA[static_cast<size_t>(i)]; b && b->isChecked()) {
                ++actives;
                if (i != 3) autreQueTrois = true;
            }
        WordBool frequencemetre = WB_FALSE;
        if (ComPtr<IAcquisition> acq = outilscarte::Acquisition())
            if (Failed(acq->Get_ModeFrequencemetre(&frequencemetre))) frequencemetre = WB_FALSE;
        // The card's state as the idle work last found it.
        permis = actives > 0 && (!frequencemetre || autreQueTrois) && !AcquisitionTRMSActif() && CartePresente();
    }
    a->setEnabled(permis);
}

void TControleAcquisition::ActionAcquisition(bool aForceTRMS) {
    // An open dashboard closes first; the acquisition starts once it is gone.
    if (TableauDeBordRetientAcquisition(aForceTRMS)) return;
    ActionAcquisition_Ex(aForceTRMS);
}

void TControleAcquisition::ActionAcquisition_Ex(bool aForceTRMS) {
    if (fFiche.AcqusitionEnCours) {
        // Asked again while one runs: said, not ignored in silence.
        fFiche.AfficheStatut(i18n::_("Une acquisition est déjà en cours"));
        return;
    }
    // Raised before the first call that processes events: a second start command delivered by one
    // of them then finds the run in progress and is refused above.
    fFiche.AcqusitionEnCours = true;
    // A key still down from the command that started the run does not stop it.
    PiroxDebutTravail();
    // Clears what a box unplugged during an earlier run left behind, so that a failure of this run
    // is not blamed on it.
    fDebrancheEnCours = false;
    PiroxSetArretDebranchement(false);
    const QString texte = fFiche.statusBar()->currentMessage();
    bool fini = false;
    // Puts the window back however the run ends. PostActionAcquisition is called here only if the
    // normal path did not complete it. Its exceptions, like those of the queued plug events, are
    // caught because the destructor may be running during unwinding.
    struct Fin {
        TControleAcquisition& c;
        QString texte;
        bool& fini;
        ~Fin() {
            if (!fini) {
                try {
                    c.PostActionAcquisition();
                } catch (const std::exception&) {
                }
            }
            QApplication::restoreOverrideCursor();
            c.fFiche.fFlag_Acquisition = false;
            if (c.fFiche.TimerMiniChronometre) c.fFiche.TimerMiniChronometre->stop();
            c.AfficheTexteRepos();
            // The resting text is shown first, and the text that stood there before the run then
            // replaces it unless it was empty.
            if (!texte.isEmpty()) c.fFiche.AfficheStatut(texte.toStdString());
            // Runs while the flag is still up: a plug event delivered here is queued and dealt
            // with a few lines below, and a start command is refused.
            QCoreApplication::processEvents();
            c.fFiche.Activer(true);
            c.fFiche.AcqusitionEnCours = false;
            PiroxSetArretDebranchement(false);
            try {
                // Comes last, once the run is no longer marked as in progress, because these
                // events may load another driver.
                c.fCarte->TraiteEvenementsEnAttente();
            } catch (const std::exception&) {
            }
        }
    } fin{*this, texte, fini};
    TManagerPlanDeTravail* plan = fFiche.ManagerPlanDeTravail();
    // Noted before the run so that FermerGraphesVides can tell the windows already open from those
    // the run's preparation opens.
    const std::vector<TFicheBaseSkinPlanDeTravail*> fenetres =
        plan ? plan->FichesVisibles() : std::vector<TFicheBaseSkinPlanDeTravail*>{};
    // The graphs' scales before the run: a run put back for keeping no point leaves them so.
    std::vector<std::pair<QPointer<TFicheGraphique>, TPlageXY>> echelles;
    for (TFicheBaseSkinPlanDeTravail* f : fenetres)
        if (auto* g = dynamic_cast<TFicheGraphique*>(f))
            echelles.emplace_back(g, g->FrameGraphique2D1->FeuilleGraphique->Plages());
    // The count before the start: a different count after the fields have been left shows that a
    // value was refused now, not on an earlier occasion.
    const int32_t refus = fFrameAcquisition ? fFrameAcquisition->NombreRefus : 0;
    try {
        if (IManagerAcquisition* m = outilscarte::Manager())
            OleCheck(m->Set_DetectionCapteurActive(ToWordBool(DetectionCapteurAutorisee())));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::string statut = i18n::_("Acquisition en cours...");
        if (fFrameAcquisition) {
            const int32_t t = fFrameAcquisition->TypeCadencementActuel(aForceTRMS);
            // The hint on prolonging is given for cadence types 5 and 6, the ones started by
            // StartMoindrePoint and StartTRMS.
            if (t == 5 || t == 6) statut += i18n::_(" (F10 pour prolonger)");
        }
        fFiche.fFlag_Acquisition = true;
        fFiche.AfficheStatut(statut);
        QCoreApplication::processEvents();
        fFiche.Activer(false);
        // The field F9 was pressed in, left now, refused its value: its message said so, no run.
        if (fFrameAcquisition && fFrameAcquisition->NombreRefus != refus) LeveArret();
        PreActionAcquisition(aForceTRMS);
        fFiche.Dispatcheur().DebutMiniChronometre = fFiche.TickCount();
        InActionAcquisition(aForceTRMS);
        fFiche.Distribue(0, 0, std::string(), 4);
        PostActionAcquisition();
        // Set only after PostActionAcquisition has returned; until then the guard takes it as
        // still to be done.
        fini = true;
    } catch (const std::exception& e) {
        // A box pulled out during the run (the run may have been stopped for it): the points already
        // recorded stay, the message says why; a run put back for keeping fewer than two says so. Its plug event may still wait in the queue, or in
        // the grouping of device changes when the run noticed the silent box first.
        QCoreApplication::processEvents();
        if (fCarte) fCarte->Detection().TraiteChangementEnAttente();
        // A graph the run's preparation opened and its failure left empty closes again.
        if (plan) {
            try {
                plan->FermerGraphesVides(fenetres);
            } catch (const std::exception&) {
            }
        }
        const std::string message = e.what(), rien = i18n::_(" Aucun point n'a été enregistré.");
        // Tests whether the message ends with the sentence. The length is compared first, because
        // with a shorter message the subtraction of unsigned sizes would wrap round. The sentence
        // goes through the translation here too, so it must be the same entry that the run's
        // message was built with.
        const bool rienEnregistre = message.size() >= rien.size() &&
                                    message.compare(message.size() - rien.size(), rien.size(), rien) == 0;
        // The points the run drew before it was put back widened the scales: they go back too.
        if (rienEnregistre)
            for (const auto& [g, plages] : echelles)
                if (g) {
                    try {
                        g->FrameGraphique2D1->FeuilleGraphique->RetablitPlages(plages);
                    } catch (const std::exception&) {
                    }
                }
        // The unplugging replaces whatever error the run ended with, in two wordings according to
        // whether points were kept. Without it the original exception goes on unchanged. The guard
        // declared before the try still restores the window in both cases.
        if (fDebrancheEnCours) {
            if (rienEnregistre)
                LeveErreurNiveau1(i18n::_("Le boîtier d'acquisition a été débranché pendant l'acquisition. Aucun "
                                          "point n'a été enregistré."));
            LeveErreurNiveau1(i18n::_("Le boîtier d'acquisition a été débranché pendant l'acquisition. Les points "
                                      "déjà mesurés sont conservés."));
        }
        throw;
    }
}

void TControleAcquisition::PreActionAcquisition(bool aForceTRMS) {
    // These editions skip the common preparation; the one with fFrameKORDAVI prepares its card in
    // InActionAcquisition just before the start.
    if (outilscarte::Drapeau(&R::FDEFINE_VORSA) || outilscarte::Drapeau(&R::FDEFINE_GKORDAVI)) return;
    // The nerve study has its own parameters and its own card preparation, so the ordinary
    // controls are not read.
    if (EtudeDesNerfActif()) {
        fFrameStimulationNerf->IHTMToParametre();
        PreparationAcquisitionEtudeDesNerf(false);
        return;
    }
    // The controls must be read before PreparationAcquisition, which works from fParametre.
    fParametre->IHMToParametreAcquisition(true, aForceTRMS);
    PreparationAcquisition(false);
    if (fFrameConsigneMoteur) fFrameConsigneMoteur->GestionSortie(true);
}

// Holds back sensors that suit only some kinds of run, before the start. The types compared are
// those of the switch in InActionAcquisition: 3 step by step, 4 XY, 5 automatic timed. Example:
// identifier 806 on active input 5 of a Q7 with type 2 raises the first warning; with type 4 it
// passes.
void TControleAcquisition::VerifieCapteurs(int32_t type) {
    if (!GetInstanceCarte()) return;
    bool glav = false, krz = false;
    if (TIndexCarteEstQ7OuQ7B()) {
        // On a Q7 or Q7B inputs 4 to 7 are examined; the PCI and RX4 cards use another identifier
        // and all eight inputs.
        for (int32_t e = 4; e <= 7; ++e) {
            const int32_t id = outilscarte::IDFCapteur(e);
            if (id == 801 || id == 1057) krz = true;
            if (id == 806 && fParametre->VoieActive(e)) glav = true;
        }
    } else if (TIndexCarteEstPCI() || TIndexCarteEstRX4()) {
        for (int32_t e = 0; e <= 7; ++e)
            if (outilscarte::IDFCapteur(e) == 265 && fParametre->VoieActive(e)) glav = true;
    }
    if (glav && type != 4)
        LeverAvertissement(i18n::_("Le capteur GLAV ne peut être utilisé qu'en ") + "\"" + i18n::_("Acquisition XY") +
                           "\"");
    // Types 3, 4 and 5 pass, which are the three kinds the message names.
    if (krz && (type < 3 || type > 5))
        LeverAvertissement(i18n::_("Le capteur KRZ-Q7 ne peut être utilisé qu'en ") + "\"" +
                           i18n::_("Acquisition XY") + "\", \"" + i18n::_("temporelle auto") + "\" " +
                           i18n::_("et") + " \"" + i18n::_("Pas à pas") + "\"");
}

void TControleAcquisition::InActionAcquisition(bool aForceTRMS) {
    // True means that the run has been dealt with there, so nothing more is started.
    if (ActionAcquisitionPlatine()) return;
    if (outilscarte::Drapeau(&R::FDEFINE_SCOPE) || outilscarte::Drapeau(&R::FDEFINE_SPEC) ||
        outilscarte::Drapeau(&R::FDEFINE_CHIM) || !outilscarte::Drapeau(&R::FDEFINE_Carte))
        return;
    if (fFrameKORDAVI) {
        // The motor board's sequence is prepared right before its start; no cadence type is chosen
        // on this path.
        PreparationAcquisitionKORDAVI();
        fLancement->Start();
        return;
    }
    TParametreAcquisition& p = *fParametre;
    VerifieCapteurs(p.TypeCadencement());
    PreActionAcquisition(aForceTRMS);
    MarqueursEnDebutDAcquisition();
    // The synchronised capture records the timed runs: prepared now, started by the run's start event.
    if (outilscarte::Drapeau(&R::fCapture_Video))
        if (TManagerPlanDeTravail* plan = fFiche.ManagerPlanDeTravail())
            if (IFicheAvancePlan* avance = plan->FicheAvancePlan(); avance && avance->CaptureVideoActive()) {
                // The nerve study counts as type 2, a timed run, whatever page the acquisition
                // frame shows. The first argument tells whether the run is one of the timed types
                // 2, 5 and 6.
                const int32_t t = EtudeDesNerfActif() ? 2 : p.TypeCadencement();
                avance->PrepareCaptureVideo(t == 2 || t == 5 || t == 6, p.TempsTotalCadencementTemporelle);
            }
    ComPtr<IAcquisition> acq = outilscarte::Acquisition();
    // The trigger the card was given, for the runs that pass it on.
    auto declenchement = [&] {
        TDeclanchement d;
        // Input -1 stands for no trigger and remains the answer when there is no acquisition
        // object to ask.
        d.Entree = -1;
        if (acq) OleCheck(acq->Get_Declanchement(&d));
        return d;
    };
    {
        // The mini-chronometer counts down the runs of a known duration.
        const bool nerf = EtudeDesNerfActif();
        const int32_t t = nerf ? 2 : p.TypeCadencement();
        // A reference, so the assignments below write the end time straight into the dispatcher.
        int32_t& fin = fFiche.Dispatcheur().FinMiniChronometre;
        if (t == 2 || t == 5 || t == 6) {
            // The end is held in milliseconds. The parameters give seconds, so 2.5 becomes 2500,
            // while the nerve study's total is taken without conversion. A duration that is not
            // finite gives 0, and a finite one is clamped to the range of a 32-bit integer, since
            // converting a larger double would be undefined.
            const double ms =
                std::round(nerf ? fFrameStimulationNerf->Parametre().TempsTotal : p.TempsTotalCadencementTemporelle * 1000);
            fin = std::isfinite(ms) ? static_cast<int32_t>(std::clamp(ms, 0.0, 2147483647.0)) : 0;
        } else if (t == 0 || t == 3 || t == 4) {
            // These runs have no duration known in advance; 0 also removes the end time left by an
            // earlier timed run.
            fin = 0;
        }
        if (t != 1 && t <= 6 && outilscarte::Drapeau(&R::FMinichronometre)) fFiche.TimerMiniChronometreTimer();
    }
    // The nerve study records one timed run over its own duration.
    const int32_t typeCadencement = EtudeDesNerfActif() ? 2 : p.TypeCadencement();
    // Each case passes the parameters in the form its start call expects. A type without a case,
    // such as 1, starts nothing and goes on to the line that zeroes the outputs.
    switch (typeCadencement) {
    case 0:
        if (fFrameAcquisition) fFrameAcquisition->GestionTroisParametre_ModeTe = false;
        fLancement->AutoSet();
        break;
    case 2:
        try {
            // Returns the point count, used below as the default of the formula engine. The engine
            // is reached through the hub, and is left alone when the hub or its processing object
            // is missing.
            const int32_t n = fLancement->Start();
            // Formulas without a point count of their own take the run's.
            if (TGestionManager* hub = GetGestionManager(); hub && hub->FTraitement) {
                ComPtr<IMoteurCalcul> moteur;
                OleCheck(hub->FTraitement->CoMoteurCalcul(moteur.Put()));
                if (moteur) OleCheck(moteur->Set_NbPointDefaut(n));
            }
        } catch (const EOleSysError& e) {
            // Only the points that cannot be stored call for fewer points: any other failure says its own cause.
            if (outilscarte::Drapeau(&R::FDEFINE_PRO) && e.ErrorCode == -3 && !EstArret(e) && !fDebrancheEnCours &&
                EstPlusDeMemoire(e.what()))
                LeverInformation(i18n::_("Veuillez diminuer le nombre de points \r\nou augmenter la durée totale de "
                                         "l'acquisition \r\nou bien la valeur du Te."));
            throw;
        }
        break;
    case 3: {
        std::string unites;
        // Without a manager the units stay empty, and the step-by-step window is opened all the
        // same.
        if (IManagerAcquisition* m = outilscarte::Manager()) OleCheck(m->FournirUniteEntreeClavier(&unites));
        fLancement->PasAPas(p.NbEntreeClavierCadencementPasAPas, unites, p.IndexAbscisseInstrumentePasas, p.Titrage,
                            p.UniteAbscisseCadencementPasAPas, p.NomAbscisseCadencementPasAPas);
        break;
    }
    case 4: {
        // The start call takes indexes, whereas the parameters hold channel numbers, hence the
        // conversion by the frame; 0 is used when there is no frame.
        const int32_t abscisse = fFrameAcquisition ? fFrameAcquisition->NumeroVoieToIndex(p.NumeroVoieAbscisse) : 0;
        const int32_t reference = fFrameAcquisition ? fFrameAcquisition->NumeroVoieToIndex(p.NumeroVoieReference) : 0;
        fLancement->StartEvenementiel(abscisse, reference, p.VariationCadencementXY);
        break;
    }
    case 5: {
        const TDeclanchement d = declenchement();
        int32_t entree = p.NumeroVoieDeclanchement, sens = d.Sens;
        // With a direction of 2 or -2 the input becomes -1 but the direction is passed on. With no
        // trigger input at all, both are neutralised: -1 and 0. Otherwise the channel number goes
        // with the card's direction, so channel 3 with direction 1 is passed as 3 and 1.
        if (d.Sens == 2 || d.Sens == -2)
            entree = -1;
        else if (d.Entree == -1) {
            entree = -1;
            sens = 0;
        }
        fLancement->StartMoindrePoint(1.0, p.TempsTotalCadencementTemporelle, entree, d.Niveau, sens);
        break;
    }
    case 6: {
        const TDeclanchement d = declenchement();
        // Type 0 with input -1 means no trigger. With a trigger, direction 1 gives type 1 and
        // every other direction gives type 2; a direction of -1, for example, is passed as 2.
        int32_t entree = -1, type = 0;
        if (d.Entree != -1) {
            entree = p.NumeroVoieDeclanchement;
            type = d.Sens == 1 ? 1 : 2;
        }
        fLancement->StartTRMS(1.0, p.TempsTotalCadencementTemporelle, entree, d.Niveau, type);
        break;
    }
    default: break;
    }
    TPreparationCarte::SortiesAZero(GetInstanceCarte(), p);
}

// May run at the normal end or from the guard after a failure, even one that came before the
// start. It therefore assumes nothing about how far the run went and tests each object it uses.
void TControleAcquisition::PostActionAcquisition() {
    // The motor has stopped: its animation shows state 0.
    if (fFrameKORDAVI)
        if (auto* f = dynamic_cast<TFicheAnimationMoteur*>(GestionFiche().Existante(29))) f->Etat(0);
    // A run stopped or failed ends its recording too (a finished one has ended it already).
    if (TManagerPlanDeTravail* plan = fFiche.ManagerPlanDeTravail())
        if (IFicheAvancePlan* avance = plan->FicheAvancePlan()) avance->ActionCaptureVideo(false);
}

// ----- nerve study -----

bool TControleAcquisition::EtudeDesNerfActif() const {
    // Active needs the item visible and ticked, whereas EtudeDesNerfPossible asks for visible and
    // enabled: a study can be possible without being on.
    return fFrameStimulationNerf && Impulsionnerveuse1 && Impulsionnerveuse1->isVisible() &&
           Impulsionnerveuse1->isChecked();
}

bool TControleAcquisition::EtudeDesNerfPossible() const {
    return fFrameStimulationNerf && Impulsionnerveuse1 && Impulsionnerveuse1->isVisible() &&
           Impulsionnerveuse1->isEnabled();
}

void TControleAcquisition::SetEtudeDesNerfPossible(bool possible) {
    if (!fFrameStimulationNerf || !Impulsionnerveuse1) return;
    Impulsionnerveuse1->setEnabled(possible);
    // A mode that is no longer possible is left properly through ModeEtudeDesNerf, so that the
    // frame, the output button and the curves follow.
    if (!possible && Impulsionnerveuse1->isChecked()) ModeEtudeDesNerf(false);
}

void TControleAcquisition::ModeEtudeDesNerf(bool actif) {
    if (!fFrameStimulationNerf || !Impulsionnerveuse1) return;
    // The frame is shown while the mode is on (the menu item is ticked before its action runs).
    const bool etait = !fFrameStimulationNerf->isHidden();
    Impulsionnerveuse1->setChecked(actif);
    // The visibility follows the computed state and not the argument: asking for the mode while
    // its menu item is hidden does not show the frame.
    fFrameStimulationNerf->setVisible(EtudeDesNerfActif());
    // The visibility before and after is compared, so a repeated request stops here without a
    // change of page or a redraw.
    if (etait == EtudeDesNerfActif()) return;
    // Entering the mode goes to the acquisition page through its button, so that the pressed
    // button and the page shown agree.
    if (fBoutonAcquisition && fFrameAcquisition && EtudeDesNerfActif()) fBoutonAcquisition->click();
    VerifSiSortieDispo();
    fFrameStimulationNerf->bsSkinSpinEditDureeTotalChange();
    // While a document is being read the curves are not refreshed from here, as its settings are
    // still arriving.
    if (!EtudeDesNerfActif() && fFrameAcquisition && !fFiche.fLectureEnCours)
        fFrameAcquisition->ActualiseLesCourbes(false);
}

std::string TControleAcquisition::DataTextEtudeNerf() {
    // An edition without the nerve frame gives an empty text, and SetDataTextEtudeNerf ignores
    // what it receives.
    return fFrameStimulationNerf ? fFrameStimulationNerf->GetDataText() : std::string();
}

void TControleAcquisition::SetDataTextEtudeNerf(const std::string& texte) {
    if (fFrameStimulationNerf) fFrameStimulationNerf->SetDataText(texte);
}

void TControleAcquisition::PreparationAcquisitionEtudeDesNerf(bool nouvelleSortie) {
    // Reading a document can change the nerve settings; the card is not prepared for those
    // intermediate values.
    if (!fFrameStimulationNerf || !fFrameAcquisition || fFiche.fLectureEnCours) return;
    ICarte* carte = GetInstanceCarte();
    if (!carte) return;
    fPreparation.PreparationAcquisitionEtudeDesNerf(carte, fFrameStimulationNerf->Parametre(),
                                                   fFrameAcquisition->ByteVoieActive(), nouvelleSortie);
}

void TControleAcquisition::MarqueursEnDebutDAcquisition() {
    if (!outilscarte::Drapeau(&R::FMarqueur_Acquisition)) return;
    TGestionManager* hub = GetGestionManager();
    ComPtr<IMarqueurs> marqueurs = hub ? hub->FManagerMarqueurAcquisition() : ComPtr<IMarqueurs>();
    if (!marqueurs) return;
    // Curves added to the old ones keep the old runs' markers: they lose only their last-run flag.
    if (fParametre->AjouterLesCourbes) OleCheck(marqueurs->InitDerniereAcquisition());
    // Called in both cases, and the order matters: once the line above has taken the last-run flag
    // from the old markers, this call no longer finds them. Without added curves the flag is still
    // there, and the markers of the last run go.
    OleCheck(marqueurs->EffacerDerniereAcquisition());
}

// ----- document -----

void TControleAcquisition::Ecrire(const std::string& aNomFichier) {
    // The motor board edition does not write the common block; its own one is written by
    // SaveSpecifique.
    if (outilscarte::Drapeau(&R::FDEFINE_Carte) && !outilscarte::Drapeau(&R::FDEFINE_GKORDAVI))
        fParametre->Ecrire(aNomFichier, TParametreAcquisition::Tag, false);
    SaveSpecifique(aNomFichier);
}

void TControleAcquisition::SaveSpecifique(const std::string& aNomFichier) {
    if (fFrameKORDAVI) {
        // The frame's controls are read first, so that the file holds what is on screen.
        fFrameKORDAVI->IHTMToParametre();
        fFrameKORDAVI->Parametre().Ecrire(aNomFichier, TParametreKORDAVI::Tag, false);
    }
    if (fFrameConsigneMoteur)
        fFrameConsigneMoteur->Parametre().Ecrire(aNomFichier, TParametreConsigneMoteur::Tag, false);
}

// Builds the entry for a part whose values were corrected, or nothing if there was no correction.
// With the line "L" and the corrections "a" and "b" separated by a line break, the result is "L"
// followed by the indented lines "- a" and "- b".
std::string LigneCorrigee(const std::string& ligne, const std::string& corrections) {
    if (corrections.empty()) return {};
    std::string t = ligne + "\r\n";
    size_t debut = 0;
    while (debut < corrections.size()) {
        size_t fin = corrections.find("\r\n", debut);
        if (fin == std::string::npos) fin = corrections.size();
        t += "   - " + corrections.substr(debut, fin - debut) + "\r\n";
        // Skips the two characters of the separator. After the last piece this lies at or beyond
        // the end, so the loop stops, and a separator at the very end adds no empty entry.
        debut = fin + 2;
    }
    return t;
}

// Reads the blocks of the special frames and returns the list of parts that were damaged or
// corrected, empty when there is nothing to say. An absent block is no damage: it leaves the
// settings unchanged.
std::string TControleAcquisition::OpenSpecifique(const std::string& texte) {
    std::string echecs;
    if (const int bloc = BlocPresent(texte, TParametreKORDAVI::Tag); fFrameKORDAVI && bloc != 0) {
        TParametreKORDAVI lu;
        try {
            // A cut block is thrown into the same handler as a block that fails to read, before
            // anything has touched the settings in use.
            if (bloc < 0) throw std::runtime_error(TParametreKORDAVI::Tag);
            lu.SetDataXML(TParametreKORDAVI::Tag, texte);
            fFrameKORDAVI->Parametre().SetDataXML(TParametreKORDAVI::Tag, texte);
            fFrameKORDAVI->ParametreToIHTM();
            echecs += LigneCorrigee(i18n::_("Le réglage des acquistions"), fFrameKORDAVI->Parametre().CorrectionsLecture);
        } catch (const std::exception&) {
            echecs += i18n::_("Le réglage des acquistions") + "\r\n";
        }
    }
    if (const int bloc = BlocPresent(texte, TParametreConsigneMoteur::Tag); fFrameConsigneMoteur && bloc != 0) {
        // Read into a copy first: a damaged block leaves the set-point as it was.
        TParametreConsigneMoteur lu;
        try {
            if (bloc < 0) throw std::runtime_error(TParametreConsigneMoteur::Tag);
            lu.SetDataXML(TParametreConsigneMoteur::Tag, texte);
            TParametreConsigneMoteur& p = fFrameConsigneMoteur->Parametre();
            p.SetDataXML(TParametreConsigneMoteur::Tag, texte);
            fFrameConsigneMoteur->ParametreToIHTM();
            echecs += LigneCorrigee(i18n::_("La consigne du frein"), p.CorrectionsLecture);
        } catch (const std::exception&) {
            echecs += i18n::_("La consigne du frein") + "\r\n";
        }
    }
    return echecs;
}

void TControleAcquisition::InitSpecifique() {
    if (fFrameKORDAVI) {
        fFrameKORDAVI->Parametre().InitValeur();
        // The controls are filled again from the reset parameters; SaveSpecifique would otherwise
        // read the old values back from the screen.
        fFrameKORDAVI->ParametreToIHTM();
    }
    if (fFrameConsigneMoteur) fFrameConsigneMoteur->Clear();
}

void TControleAcquisition::AfterOpen() {
    if (fFrameConsigneMoteur) fFrameConsigneMoteur->GestionSortie(false);
}

void TControleAcquisition::DeplaceLesPointLoiCouple(const std::string& texte) {
    if (fFrameConsigneMoteur) fFrameConsigneMoteur->DeplaceLesPointLoiCouple(texte);
}

void TControleAcquisition::PreparationAcquisitionKORDAVI() {
    if (!fFrameKORDAVI) return;
    fFrameKORDAVI->IHTMToParametre();
    // The sequence is checked after the controls are read and before the card is prepared with it.
    fFrameKORDAVI->VerifieSequence();
    fFrameKORDAVI->Sequence = fPreparation.PreparationAcquisitionKORDAVI(
        GetInstanceCarte(), fFrameKORDAVI->Parametre(), fFrameKORDAVI->Nb(), fFrameKORDAVI->Te());
    // Follows the assignment of Sequence, so that the first next state is worked out from the new
    // sequence and not from that of the previous run.
    fFrameKORDAVI->InitEtatSuivant();
}

void TControleAcquisition::LitEtatModuleMoteur() {
    // The board is not questioned while a run is using it.
    if (!fFrameKORDAVI || fFiche.AcqusitionEnCours) return;
    ComPtr<ICarte_HOMR> platine;
    // As gives a null pointer when the loaded card is not of this kind; the frame is told so, and
    // the switches are not read.
    if (ICarte* carte = GetInstanceCarte()) platine = ComPtr<ICarte>(carte).As<ICarte_HOMR>();
    fFrameKORDAVI->SetCarteMoteur(platine != nullptr);
    if (!platine) return;
    WordBool pc = WB_FALSE, biphase = WB_FALSE;
    OleCheck(platine->Get_ModePC(&pc));
    OleCheck(platine->Get_ModeBiphase(&biphase));
    // Only a change is applied: the frame keeps what the user typed meanwhile.
    if (fFrameKORDAVI->bsSkinPageControlCommandeMoteur->isHidden() == (pc != WB_FALSE)) fFrameKORDAVI->SetModePC(pc);
    if (fFrameKORDAVI->CheckBoxUCLR->isEnabled() != (biphase != WB_FALSE)) fFrameKORDAVI->SetModeBiphase(biphase);
}

void TControleAcquisition::PrePreparationAcquisition() { fPreparation.PrePreparationAcquisition(GetInstanceCarte()); }

void TControleAcquisition::CadencementPanneau(bool valide) {
    // Ignored while a document is read or a run goes on, when the output must not follow changes
    // of the panel.
    if (!fFrameConsigneMoteur || fFiche.fLectureEnCours || fFiche.AcqusitionEnCours) return;
    // The output follows the panel: no change of the document of its own.
    struct Garde {
        TFicheMainBase& f;
        bool sauve;
        ~Garde() { f.fSauvegardeOk = sauve; }
    } garde{fFiche, fFiche.fSauvegardeOk};
    if (valide)
        fFrameConsigneMoteur->GestionSortie(false);
    else
        fFrameConsigneMoteur->MasqueLesPointLoiCouple();
}

// Puts the document's acquisition settings into the parameters and returns the list of damaged or
// corrected parts for the caller to show. Editions with a block of their own, and documents
// without the common one, go straight to OpenSpecifique.
std::string TControleAcquisition::Lire(const std::string& texte, bool inhibeEntrees) {
    if (!outilscarte::Drapeau(&R::FDEFINE_Carte) || outilscarte::Drapeau(&R::FDEFINE_CHIM) ||
        outilscarte::Drapeau(&R::FDEFINE_SCOPE) || outilscarte::Drapeau(&R::FDEFINE_SPEC) ||
        outilscarte::Drapeau(&R::FDEFINE_GKORDAVI))
        return OpenSpecifique(texte);
    if (texte.find(std::string("<") + TParametreAcquisition::Tag) == std::string::npos) return OpenSpecifique(texte);
    try {
        fParametre->NomEntreeEnAbscisseFichier.clear();
        // Applies to this one reading: it is lowered again on the normal path and in the handler,
        // so that a damaged block does not leave the inputs inhibited for the next one.
        fParametre->inhibeEntree = inhibeEntrees;
        if (IManagerAcquisition* m = outilscarte::Manager())
            for (int32_t i = 0; i < 8; ++i)
                OleCheck(m->Get_CapteurUtilisateur(i, &fParametre->TableauCptUser[static_cast<size_t>(i)]));
        // Emptied first, so that the list returned names the corrections of this document alone.
        fParametre->CorrectionsLecture.clear();
        fParametre->SetDataXML(TParametreAcquisition::Tag, texte);
        fParametre->inhibeEntree = false;
    } catch (const std::exception&) {
        fParametre->inhibeEntree = false;
        // A failure of the common block does not stop the special ones from being read; its name
        // comes first in the list returned.
        return i18n::_("Le réglage des acquistions") + "\r\n" + OpenSpecifique(texte);
    }
    // Values out of range were brought into it: the block is listed among the damaged parts. Recorded
    // with another card: the card message alone is shown.
    const std::string corrige =
        inhibeEntrees ? std::string() : LigneCorrigee(i18n::_("Le réglage des acquistions"), fParametre->CorrectionsLecture);
    // The page handler runs after the reading, so that the frame's display follows the values just
    // loaded.
    if (fFrameAcquisition) fFrameAcquisition->PageControl_CadencementChange();
    return corrige + OpenSpecifique(texte);
}

void TControleAcquisition::Nouveau() {
    if (outilscarte::Drapeau(&R::FDEFINE_CHIM) || outilscarte::Drapeau(&R::FDEFINE_SCOPE) ||
        outilscarte::Drapeau(&R::FDEFINE_SPEC) || outilscarte::Drapeau(&R::FDEFINE_GKORDAVI)) {
        InitSpecifique();
        return;
    }
    if (fFrameAcquisition) fFrameAcquisition->Clear();
    if (fFrameStimulationNerf) {
        // The mode is left before its frame is reset, so the output button and the page return to
        // the ordinary state first.
        ModeEtudeDesNerf(false);
        fFrameStimulationNerf->Init();
    }
    if (fFrameEmission) fFrameEmission->InitialisationAffichage();
    // Comes after the frames have been cleared and before the page handler, which then works on
    // the initial parameters.
    fParametre->Init();
    if (fFrameAcquisition) fFrameAcquisition->PageControl_CadencementChange();
    InitSpecifique();
}

// ----- card -----

void TControleAcquisition::PremierAffichage() {
    // A window shown more than once before the event loop came back may have queued several calls;
    // the first does the work and the others leave here.
    if (!fPremierAffichage) return;
    fPremierAffichage = false;
    // Setting the panel up for the card is no change of the document.
    struct Garde {
        TFicheMainBase& f;
        bool sauve;
        ~Garde() { f.fSauvegardeOk = sauve; }
    } garde{fFiche, fFiche.fSauvegardeOk};
    // The driver is loaded before the units, the parameters and the curves below, which are set up
    // for the card in place.
    fFiche.Execute([this] { fCarte->ChangementCarte(); });
    if (fFrameAcquisition) {
        fFrameAcquisition->Chargement = false;
        fFrameAcquisition->ChargeUnite();
        fFiche.Execute([this] {
            fParametre->Init();
            fFrameAcquisition->ActualiseLesCourbes(false);
        });
    }
    // The start-up check, without a sender: the configured kind stays if its box was seen plugged,
    // otherwise the first allowed kind seen replaces it.
    fFiche.Execute([this] { fCarte->Detection_Tavomirel_Event(false, 0, false); });
    if (fFrameConsigneMoteur) fFiche.Execute([this] { fFrameConsigneMoteur->GestionSortie(false); });
    // The board's switches are known before the user's first action.
    if (fFrameKORDAVI) fFiche.Execute([this] { LitEtatModuleMoteur(); });
    PremierAffichagePlatine(fFiche);
    // Delayed until this method has returned, so a requested script starts only after the guard
    // above has put the saved state back.
    QTimer::singleShot(0, this, [this] { TScriptPanneau::LanceSiDemande(fFiche, this); });
}

void TControleAcquisition::SurveilleEtatCarte() {
    // During a run the presence is left alone: a reaction could disable the frames in the middle
    // of it, and an unplugged box is handled by SurBranchement.
    if (fFiche.AcqusitionEnCours) return;
    fCarte->SurveilleEtatCarte();
    MAJMenuTableauDeBord();
}

bool TControleAcquisition::CartePresente() const { return !fCarte->PasDeCarte(); }

std::string TControleAcquisition::TexteStatusBarre() const {
    if (!outilscarte::Drapeau(&R::FDEFINE_Carte)) return {};
    // The text about the card's loan has priority over the library's description. If the library's
    // call fails, whatever it may have written is dropped and the text is empty.
    std::string t = TexteCartePretee();
    if (!t.empty()) return t;
    if (IManagerAcquisition* m = outilscarte::Manager()) {
        if (Failed(m->Get_InfoCarte(&t))) t.clear();
    }
    return t;
}

void TControleAcquisition::AfficheTexteRepos() { fFiche.AfficheStatut(TexteStatusBarre()); }

void TControleAcquisition::MenuLogique(bool visible) {
    if (Logique1) Logique1->setVisible(visible);
}

void TControleAcquisition::MenusModes(bool carte) {
    // Each item needs both a card and its edition flag. Hiding it also ends the mode for the
    // methods that test visibility, without touching the tick.
    if (Modefrquencemtre1) Modefrquencemtre1->setVisible(carte && outilscarte::Drapeau(&R::FAcq_Frequencemetre));
    if (WattJoule1) WattJoule1->setVisible(carte && outilscarte::Drapeau(&R::FAcq_Wattmetre));
    if (AcquisitionTRMS1) AcquisitionTRMS1->setVisible(carte && outilscarte::Drapeau(&R::FAcq_Temporel_TRMS));
}

void TControleAcquisition::LanceAcquisition() {
    if (!fFrameAcquisition || !outilscarte::Drapeau(&R::FDEFINE_Carte)) return;
    // Passes through the main window's Execute like the steps of the first display, rather than
    // letting an error go straight to the caller.
    fFiche.Execute([this] { ActionAcquisition(false); });
}

void TControleAcquisition::ArreteAcquisition() {
    // Only a run in progress: a stop asked between runs must not end the next one.
    if (fFiche.AcqusitionEnCours) DemandeArretAcquisition();
}

void TControleAcquisition::RendFocus() { fFiche.activateWindow(); }

bool TControleAcquisition::ModePASAPASSansCarte() const { return fFiche.ModePASAPASSansCarte; }
void TControleAcquisition::SetModePASAPASSansCarte(bool v) { fFiche.ModePASAPASSansCarte = v; }
void TControleAcquisition::AppliqueOptions() { fFiche.RepercuteOptionSurPirox(false, false); }

void TControleAcquisition::SurBranchement(int32_t type, bool branche) {
    // Only the box of the loaded card stops the run; pulling out another one has no effect here.
    // The flag is raised before the stop is requested, so that when the run ends with an error,
    // ActionAcquisition_Ex already finds the reason for its message.
    if (!branche && fFiche.AcqusitionEnCours && type == IndexCarteCourante()) {
        fDebrancheEnCours = true;
        PiroxSetArretDebranchement(true);
        DemandeArretAcquisition();
    }
}

// ----- menu modes -----

void TControleAcquisition::Modefrquencemtre1Click() {
    // Read through ModeFrequencemetre and not from the tick alone, so a hidden item or an edition
    // without the mode gives false.
    const bool mode = ModeFrequencemetre();
    // The RX4 is also told through its acquisition object; the manager is told for every kind of
    // card.
    if (TIndexCarteEstRX4())
        if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) OleCheck(a->Set_ModeFrequencemetre(ToWordBool(mode)));
    if (IManagerAcquisition* m = outilscarte::Manager()) OleCheck(m->Set_ModeFrequence(ToWordBool(mode)));
    if (TFrameAcquisition* f = fFrameAcquisition) {
        f->PanelEA[3]->setVisible(!mode);
        // Input 7 is shown only on cards with more than four inputs, and it is withdrawn together
        // with input 3 while the mode is on.
        const bool huit = outilscarte::NombreEntree() > 4;
        f->PanelEA[7]->setVisible(!mode && huit);
        if (mode && huit) f->PanelEA[7]->setChecked(false);
        // The box of pair 3 comes back only if that of pair 2 is shown, so leaving the mode does
        // not reveal it where the differential boxes are hidden.
        f->CaseDiffs[3]->setVisible(!mode && !f->CaseDiffs[2]->isHidden());
        if (mode) {
            f->CaseDiffs[3]->setChecked(false);
            f->CaseDiffs[3]->setEnabled(false);
        } else {
            // Pair 3 is usable again once input 3 is given back.
            f->CaseDiffs[3]->setEnabled(f->Ena[3]);
        }
        // Input 3 is switched on although its button is hidden, which makes it the active input of
        // the mode; leaving the mode switches it off again.
        f->PanelEA[3]->setChecked(mode);
        f->ActualiseLesCourbes(false);
        if (mode) ModifierCalibrageAuto();
    }
    MAJMenuTableauDeBord();
}

void TControleAcquisition::AcquisitionTRMS1Click() {
    if (IManagerAcquisition* m = outilscarte::Manager())
        OleCheck(m->Set_PasApas_TRMS(ToWordBool(AcquisitionTRMSActif())));
    // TRMS and WattJoule are treated as one state, and the fields are saved or restored only when
    // it changes. Example: TRMS is on and WattJoule is ticked as well: both values are true and
    // nothing is saved again. A second save would keep the emptied fields in place of the user's
    // texts.
    const bool actif = WattJouleActif() || AcquisitionTRMSActif();
    const bool precedent = fWattPrecedent || fTRMSPrecedent;
    fWattPrecedent = WattJouleActif();
    fTRMSPrecedent = AcquisitionTRMSActif();
    TFrameAcquisition* f = fFrameAcquisition;
    if (f && actif != precedent) {
        if (actif) {
            // Saved before the fields are emptied and the boxes disabled below; the other branch
            // gives these same four values back.
            fTextePoints = f->EditNbPoint->text();
            fTexteTe = f->bsSkinTempsEditTe->text();
            fPermanentActif = f->CasePermanant->isEnabled();
            fPeriodiqueActif = f->CasePeriodique->isEnabled();
            f->EditNbPoint->clear();
            f->bsSkinTempsEditTe->clear();
            f->CasePermanant->setChecked(false);
            f->CasePeriodique->setChecked(false);
            f->CasePermanant->setEnabled(false);
            f->CasePeriodique->setEnabled(false);
        } else {
            f->EditNbPoint->setText(fTextePoints);
            f->bsSkinTempsEditTe->setText(fTexteTe);
            // The restored text is also split into value and unit, so that the field's number
            // agrees with what it shows before the total time is worked out from it.
            f->bsSkinTempsEditTe->SeparationValeurUnite(fTexteTe);
            f->CasePermanant->setEnabled(fPermanentActif);
            f->CasePeriodique->setEnabled(fPeriodiqueActif);
            f->GereTrioPourCalculTempsTotal(nullptr);
            VerifSiSortieDispo();
        }
        // Runs on entering as well as on leaving, once the fields have their new content, so the
        // timed page is laid out for the state just reached.
        f->GereCasePermanent();
        f->ModeTemporelleRefresh();
        f->GESTION_IHM_OngletTemporelle();
    }
    if (f) f->DetermineEtatCasePermanant();
    MAJMenuTableauDeBord();
}

void TControleAcquisition::PageXYChoisie(bool xy) {
    if (!AcquisitionTRMS1) return;
    if (!xy) {
        // Away from the XY page the item is usable again, provided the edition has the mode.
        AcquisitionTRMS1->setEnabled(outilscarte::Drapeau(&R::FAcq_Temporel_TRMS));
        return;
    }
    if (AcquisitionTRMS1->isChecked()) {
        TQuestionneur::Informe(TTypeDialogue::Avertissement, i18n::_("Le mode TRMS est désactivé en acquisition XY."));
        // Unticked before the handler is called, since the handler works out the new state from
        // the items; this is also what restores the fields saved when the mode was entered.
        AcquisitionTRMS1->setChecked(false);
        // The library's flag and the kept timing follow the item.
        AcquisitionTRMS1Click();
    }
    // Disabled as long as the XY page is chosen, so that the mode cannot be turned on there.
    AcquisitionTRMS1->setEnabled(false);
}

void TControleAcquisition::ModifierCalibrageAuto() {
    if (IPlanDeTravailNotifie* plan = fFiche.PlanDeTravail()) plan->ModifierCalibrageAuto(1);
}
