/*
 * Runs a modal window that records measurement points one at a time through the acquisition
 * library. Execute checks the panel, Prepare starts the library's mode and builds the rows, and
 * Termine ends that mode once, whichever way the window goes. Buttons and the Enter key merely
 * raise the Demande_ flags; Tick, driven by a 50 ms timer, carries them out one per tick and
 * otherwise refreshes the live values. FIndexRelatif says whether the rows stand for a new point
 * (0) or an earlier one (negative), and IPrecAbscisse counts the recorded points, so these two
 * must move together with the library's own state.
 */
#include "app/acquisition/ficheacquisitionpasapas.h"

#include "app/acquisition/frameacquisition.h"
#include "app/acquisition/frameentreepasapas.h"
#include "app/acquisition/hoteacquisition.h"
#include "app/acquisition/outilscarte.h"
#include "app/graph/feuillegraphique.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/erreursapplication.h"
#include "app/main/fichegraphique.h"
#include "app/main/fichemainbase.h"
#include "app/main/managerplandetravail.h"
#include "app/main/questionneur.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/lignes.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionreseau.h"
#include "shared/courbes.h"
#include "shared/traitement.h"
#include "shared/unites.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
using R = TConfiguration_Fonction_Reseau;

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

bool CarteConfiguree() { return outilscarte::Drapeau(&R::FDEFINE_Carte); }

// Null when the configuration has no card, so the code below tests the pointer before use and the
// window can still be built without a library.
IManagerAcquisition* Manager() { return CarteConfiguree() ? outilscarte::Manager() : nullptr; }

std::vector<std::string> DecoupeLignes(const std::string& texte) { return LignesTexte(texte); }

// A line past the end reads as empty, which lets a list of units be shorter than the list of names
// it goes with.
std::string Ligne(const std::vector<std::string>& l, size_t i) { return i < l.size() ? l[i] : std::string(); }

int32_t NombreEntreeAnalogique() {
    int32_t n = 0;
    if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) OleCheck(a->Get_OrdreVoie_NombreEntreeAnalogique(&n));
    // The count drives loops over the channel order, so an odd answer is brought back into 0 to
    // 16; without an acquisition object it stays 0.
    return std::clamp(n, 0, 16);
}

// Points recorded so far (the library answers a large count when no step curve exists).
int32_t NbDataActu(IManagerAcquisition* m) {
    if (!m) return 0;
    int32_t n = 0;
    OleCheck(m->NbDataActuPasAPas(&n));
    // An answer of 1000000 or more is read as no points, and a negative one becomes 0, so callers
    // can use the result directly as a count.
    return n >= 1000000 ? 0 : std::max(n, 0);
}

} // namespace

TFicheAcquisitionPasAPas::TFicheAcquisitionPasAPas(QWidget* parent)
    : TFicheBaseSkin(parent), fAssistantTitrage(std::make_unique<TAssistantTitrage>()) {
    // Execute owns the window and frees it when the run ends.
    CacherALaFermeture = true;
    setWindowTitle(Tr("Acquisition pas à pas"));
    setObjectName("FicheAcquisitionPasAPas");
    auto* l = new QVBoxLayout(this);
    bsSkinPanelEntree = new QWidget(this);
    auto* entrees = new QVBoxLayout(bsSkinPanelEntree);
    entrees->setContentsMargins(2, 2, 2, 2);
    entrees->setSpacing(0);
    l->addWidget(bsSkinPanelEntree);

    auto* commande = new QWidget(this);
    auto* c = new QGridLayout(commande);
    bsSkinButtonAcquerir = new QPushButton(Tr("Acquérir"), commande);
    bsSkinButtonAcquerir->setObjectName("bsSkinButtonAcquerir");
    BoutonPrecedent = new QPushButton(Tr("Précédent"), commande);
    bsSkinButtonSuivant = new QPushButton(Tr("Suivant"), commande);
    // In a dialog, Enter would trigger an auto-default button. Here Enter belongs to the rows,
    // whose ToucheEntree signal leads to Suivant, so the three buttons must not take it as well.
    for (QPushButton* b : {bsSkinButtonAcquerir, BoutonPrecedent, bsSkinButtonSuivant}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    bsSkinLabelPoint = new QLabel(Tr("Point Acquis : "), commande);
    bsSkinCheckTrie = new QCheckBox(Tr("Trier par abscisse croissante"), commande);
    bsSkinCheckTrie->setChecked(true);
    bsSkinCheckRadioBoxTRMS = new QCheckBox(Tr("TRMS"), commande);
    bsSkinCheckRadioBoxMoyenne = new QCheckBox(Tr("Moyenne"), commande);
    c->addWidget(BoutonPrecedent, 0, 0);
    c->addWidget(bsSkinButtonAcquerir, 0, 1);
    c->addWidget(bsSkinButtonSuivant, 0, 2);
    c->addWidget(bsSkinLabelPoint, 1, 0, 1, 3);
    c->addWidget(bsSkinCheckTrie, 2, 0, 1, 3);
    c->addWidget(bsSkinCheckRadioBoxTRMS, 3, 0);
    c->addWidget(bsSkinCheckRadioBoxMoyenne, 3, 1);
    l->addWidget(commande);
    BoutonPrecedent->hide();
    bsSkinButtonSuivant->hide();
    // Stays disabled until ValideBoutonAcquerir finds text in all the editable rows.
    bsSkinButtonAcquerir->setEnabled(false);

    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, [this] { Tick(); });
    // The buttons only post requests; the timer carries them out.
    connect(bsSkinButtonAcquerir, &QPushButton::clicked, this, [this] {
        if (bsSkinButtonAcquerir->isEnabled()) Demande_Acq = true;
    });
    connect(bsSkinButtonSuivant, &QPushButton::clicked, this, [this] { Demande_Suivant = true; });
    connect(BoutonPrecedent, &QPushButton::clicked, this, [this] { Demande_Prec = true; });
    // clicked is emitted for a user's click but not for setChecked, so code that changes this box
    // must call CaseTRMSClick itself, as showEvent does.
    connect(bsSkinCheckRadioBoxTRMS, &QCheckBox::clicked, this, [this] { Action([this] { CaseTRMSClick(); }); });
    connect(bsSkinCheckRadioBoxMoyenne, &QCheckBox::clicked, this, [this] {
        Action([this] {
            if (IManagerAcquisition* m = Manager())
                OleCheck(m->Set_PasApas_Moyenne(ToWordBool(bsSkinCheckRadioBoxMoyenne->isChecked())));
        });
    });
}

// The rows are child widgets, destroyed later by the QWidget base, so their sensor settings can
// still be read here. An exception must not leave a destructor, hence the catch.
TFicheAcquisitionPasAPas::~TFicheAcquisitionPasAPas() {
    Timer1->stop();
    try {
        AppliquerModeAcqDUMIQ7();
    } catch (const std::exception&) {
    }
}

// Without a panel or a configured card there is nothing to check and the empty result lets the
// window open. The first failing check decides the message.
std::string TFicheAcquisitionPasAPas::Verifie(TFrameAcquisition* aPanneau, int32_t aNbClavier) {
    if (!aPanneau || !CarteConfiguree()) return {};
    if (aPanneau->CaseAbscisseClavier->isChecked() && aPanneau->EditNomAbscisse->text().trimmed().isEmpty())
        return i18n::_("Le nom de l'abscisse doit préalablement être renseigné");
    if (aPanneau->CaseAbscisseInstrumente->isChecked()) {
        if (aPanneau->ComboBoxAbscisseInstrumente->count() == 0 ||
            aPanneau->ComboBoxAbscisseInstrumente->currentIndex() < 0)
            return i18n::_("l'abscisse instrumentée doit préalablement être renseignée");
        // An instrumented abscissa uses up one channel. With one analogue input and no keyboard
        // entry the sum is 1 and nothing is left to plot against it; with two inputs, or one input
        // and one keyboard entry, the sum is 2 and the check passes.
        if (NombreEntreeAnalogique() + aNbClavier == 1) return i18n::_("Une ordonnée doit être définie");
    }
    return {};
}

void TFicheAcquisitionPasAPas::Execute(TFrameAcquisition* aPanneau, int32_t aNbClavier,
                                       const std::string& aUniteEntreesClavier, const std::string& aNomAbscisse,
                                       const std::string& aUniteAbscisse, bool aTitrage,
                                       int32_t aIndexAbscisseInstrumente) {
    const std::string refus = Verifie(aPanneau, aNbClavier);
    if (!refus.empty()) {
        TQuestionneur::Informe(TTypeDialogue::Information, refus);
        return;
    }
    auto fiche = std::make_unique<TFicheAcquisitionPasAPas>();
    // The mode ends however the window ends, an error of the set-up included.
    struct Fin {
        TFicheAcquisitionPasAPas& f;
        ~Fin() {
            f.Timer1->stop();
            try {
                f.Termine();
            } catch (const std::exception&) {
            }
        }
    } fin{*fiche};
    fiche->Prepare(aNbClavier, aUniteEntreesClavier, aNomAbscisse, aUniteAbscisse, aTitrage,
                   aIndexAbscisseInstrumente);
    fiche->Timer1->start();
    // The run's hourglass is not the cursor of a window waiting for the user.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    fiche->exec();
    QApplication::restoreOverrideCursor();
    fiche->Timer1->stop();
    // Called in the open so that an error in ending the mode reaches the caller. The guard's later
    // call then does nothing, since fTermine is already set. If closeEvent has ended the mode,
    // this call returns at once too.
    fiche->Termine();
}

// The order matters: the library's mode is started first, then the names and units it supplies are
// read, and the rows are built last from those lists and from the titration assistant's curve.
void TFicheAcquisitionPasAPas::Prepare(int32_t aNbClavier, const std::string& aUniteEntreesClavier,
                                       const std::string& aNomAbscisse, const std::string& aUniteAbscisse,
                                       bool aTitrage, int32_t aIndexAbscisseInstrumente) {
    FNbClavier = std::max(aNbClavier, 0);
    IManagerAcquisition* m = Manager();
    if (m) {
        if (GetInstanceCarte()) {
            // The library is put in step with the TRMS box, which starts unchecked; showEvent may
            // turn both on afterwards.
            OleCheck(m->Set_PasApas_TRMS(WB_FALSE));
            OleCheck(m->Set_PasApas_Moyenne(ToWordBool(bsSkinCheckRadioBoxMoyenne->isChecked())));
        }
        const int32_t analogiques = NombreEntreeAnalogique();
        // Titration needs a card and at least one analogue input, because the curve followed below
        // is the one tied to the first channel in the order list.
        fTitrage = aTitrage && GetInstanceCarte() && analogiques >= 1;
        OleCheck(m->PreparePasAPas(aNbClavier, aNomAbscisse, aUniteAbscisse, aIndexAbscisseInstrumente));
        // Set straight after the library accepts the mode, so that a failure further down still
        // makes Termine close it.
        fPrepare = true;
        fTermine = false;
        if (fTitrage) {
            int32_t premiere = -1;
            OleCheck(outilscarte::Acquisition()->Get_OrdreVoie_Liste(0, &premiere));
            std::string idf;
            OleCheck(m->IDFCourbe(premiere, &idf));
            ComPtr<ICourbe2D> courbe;
            TGUID g{};
            // If the identifier is not a valid GUID or there is no curve manager, the curve stays
            // null and CreationFrame leaves the proposed abscissa at 0.
            if (ComPtr<ICourbes2D> courbes = ManagerCourbes(); courbes && TryStringToGUID(idf, g))
                OleCheck(courbes->RechercherCourbeParIDF(g, courbe.Put()));
            fAssistantTitrage->CourbeTitrage = courbe;
            if (ITraitement* t = TraitementGraphe()) {
                ComPtr<ITraitementCourbe2D> tc;
                if (!Failed(t->CoTraitementCourbe2D(tc.Put()))) fAssistantTitrage->TraitementCourbe = tc;
            }
            // The first argument is the index of the last recorded point: 5 points give 4, and an
            // empty run gives 0 rather than -1.
            fAssistantTitrage->InitAcquisitionPasAPas(std::max(NbDataActu(m) - 1, 0), 0.1);
        }
        OleCheck(m->FournirNomClavier(&NomClavier));
        OleCheck(m->FournirNomCourbeLieeEntreeActive(WB_TRUE, &NomEntree));
        std::string unites;
        OleCheck(m->FournirUniteCourbeLieeEntreeActive(&unites));
        fUnitesEntrees = DecoupeLignes(unites);
        // Averaging and TRMS act on measured inputs, so both boxes are greyed when no card is
        // present or no input is active.
        const bool options = outilscarte::Presente() && !DecoupeLignes(NomEntree).empty();
        bsSkinCheckRadioBoxMoyenne->setEnabled(options);
        bsSkinCheckRadioBoxTRMS->setEnabled(options);
    }
    CreationDesFrames(aUniteEntreesClavier, aNomAbscisse, aUniteAbscisse, aIndexAbscisseInstrumente);
    adjustSize();
}

// The flag is raised before the library is called, so a failing call is not repeated by the guard
// in Execute or by closeEvent. The marker is taken off the graphs first.
void TFicheAcquisitionPasAPas::Termine() {
    if (!fPrepare || fTermine) return;
    fTermine = true;
    setmarqueur(NAN, -1);
    if (IManagerAcquisition* m = Manager()) OleCheck(m->TerminePasApas());
}

// Rows are created in a fixed order: measured inputs, keyboard ordinates, then the typed abscissa.
// MettreAjourUnite relies on the inputs coming first, and ActionAcquerir sends the keyboard values
// in row order.
void TFicheAcquisitionPasAPas::CreationDesFrames(const std::string& aUniteEntreesClavier,
                                                 const std::string& aNomAbscisse, const std::string& aUniteAbscisse,
                                                 int32_t aIndexAbscisseInstrumente) {
    std::vector<bool> haut, bas;
    std::vector<int32_t> entrees;
    if (TIndexCarteEstQ7OuQ7B())
        if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) {
            const int32_t n = NombreEntreeAnalogique();
            for (int32_t i = 0; i < n; ++i) {
                int32_t entree = -1;
                OleCheck(a->Get_OrdreVoie_Liste(i, &entree));
                // haut, bas and entrees grow together, one entry per channel, so index i means the
                // same input in all three. On other cards they stay empty and the bounds tests
                // below give false.
                const int32_t id = outilscarte::IDFCapteur(entree);
                entrees.push_back(entree);
                haut.push_back(id == 1067);
                bas.push_back(id == 811);
            }
        }
    const std::vector<std::string> noms = DecoupeLignes(NomEntree);
    for (size_t i = 0; i < noms.size(); ++i) {
        const bool h = i < haut.size() && haut[i], b = i < bas.size() && bas[i];
        // entrees[i] is read only when h or b is true, which already proves that i is inside the
        // list; other rows get -1, the value AppliquerModeAcqDUMIQ7 skips.
        CreationFrame(noms[i], Ligne(fUnitesEntrees, i), true, false, h, b, h || b ? entrees[i] : -1);
    }
    const std::vector<std::string> clavier = DecoupeLignes(NomClavier);
    const std::vector<std::string> unitesClavier = DecoupeLignes(aUniteEntreesClavier);
    for (size_t i = 0; i < clavier.size(); ++i)
        CreationFrame(clavier[i], Ligne(unitesClavier, i), false, false, false, false, -1);
    IsAbscisseInstrumentee = aIndexAbscisseInstrumente >= 0;
    // An instrumented abscissa is measured by the card, so it gets no typed row, and code looking
    // for a row with FrameAbbscisse then finds none.
    if (!IsAbscisseInstrumentee) CreationFrame(aNomAbscisse, aUniteAbscisse, false, true, false, false, -1);
    MAJ_LargeurFrame();
}

TFrameEntreePasAPas* TFicheAcquisitionPasAPas::CreationFrame(const std::string& aNom, const std::string& aUnite,
                                                             bool aReadOnly, bool x, bool aIsDUmiQ7Haut,
                                                             bool aIsDUmiQ7Bas, int32_t aIndexDUMIQ7) {
    auto* ligne = new TFrameEntreePasAPas(bsSkinPanelEntree);
    ligne->setObjectName(QString("Frame%1").arg(FListeFrameEntree.size()));
    ligne->bsSkinEditValeur->setObjectName(QString("EditFrame%1").arg(FListeFrameEntree.size()));
    ligne->Initialise(aNom, aUnite, aReadOnly, x, aIsDUmiQ7Haut, aIsDUmiQ7Bas, aIndexDUMIQ7);
    bsSkinPanelEntree->layout()->addWidget(ligne);
    // The list holds plain pointers; the Qt parent owns the rows. The row must be listed before
    // ProposeAbscisse is called below, because that method searches this list.
    FListeFrameEntree.push_back(ligne);
    connect(ligne, &TFrameEntreePasAPas::ToucheEntree, this, [this] { Suivant(); });
    connect(ligne, &TFrameEntreePasAPas::ToucheRelachee, this, [this] { ValideBoutonAcquerir(); });
    // A value pasted or set without a key counts as typed.
    connect(ligne->bsSkinEditValeur, &QLineEdit::textChanged, this, [this] { ValideBoutonAcquerir(); });
    ligne->OnLargeur = [this] { MAJ_LargeurFrame(); };
    if (fTitrage && x) {
        ligne->SetTexte("0");
        ComPtr<ICourbe2D>& c = fAssistantTitrage->CourbeTitrage;
        if (c) {
            int32_t n = 0;
            OleCheck(c->NbData(&n));
            // The curve's last abscissa is used only if its point count equals that of the step
            // run. With 4 points in both, the value at index 3 becomes the starting point; if the
            // counts differ, the row keeps 0.
            if (n > 0 && n == NbDataActu(Manager())) {
                ComPtr<ICourbe1D> vx;
                OleCheck(c->Get_X(vx.Put()));
                double dernier = NAN;
                OleCheck(vx->Get_Valeur(n - 1, &dernier));
                ProposeAbscisse(dernier);
            }
        }
    }
    return ligne;
}

void TFicheAcquisitionPasAPas::ProposeAbscisse(double dernier) {
    for (TFrameEntreePasAPas* l : FListeFrameEntree)
        if (l->FrameAbbscisse) {
            // The sum is divided by the row's power of ten to suit the displayed prefix: a last
            // value of 0.010, an increment of 0.002 and an Exposant of -3 give 12. A NaN result
            // blanks the row, which in turn disables the record button.
            const double v = (dernier + fAssistantTitrage->PointSuivantPasAPas(dernier)) / std::pow(10.0, l->Exposant);
            l->SetTexte(std::isfinite(v) ? QString::fromStdString(FloatToStrFixed(v, 4, 2)) : QString());
        }
}

std::vector<TFrameEntreePasAPas*> TFicheAcquisitionPasAPas::LignesEditables() const {
    std::vector<TFrameEntreePasAPas*> r;
    for (TFrameEntreePasAPas* l : FListeFrameEntree)
        if (l->Editable()) r.push_back(l);
    return r;
}

// Stops exceptions here so that they do not travel through Qt's signal and event dispatch, which
// does not support them. A failed action is reported and the window goes on running.
void TFicheAcquisitionPasAPas::Action(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        RapporteErreur(AnalyseErreur(e), false, {});
    }
}

namespace {
// Shared by all windows of the process and never reset, so a reader should compare two readings
// rather than expect a count from zero.
int gDemandesTraitees = 0;
} // namespace

int TFicheAcquisitionPasAPas::DemandesTraitees() { return gDemandesTraitees; }

void TFicheAcquisitionPasAPas::Tick() {
    // The timer is stopped and this flag raised because the work below can run the event loop
    // again, through processEvents for instance. A nested tick would otherwise start a second
    // request inside the first.
    if (fTickEnCours) return;
    fTickEnCours = true;
    Timer1->stop();
    ++fCompteurTick;
    const bool demande = Demande_Acq || Demande_Suivant || Demande_Prec;
    if (Demande_Acq) {
        Action([this] { ActionAcquerir(); });
        // Cleared after the action, so clicks made while it was running are dropped rather than
        // queued. A Demande_Suivant raised by the action survives and is served on the next tick.
        Demande_Acq = false;
        ValideBoutonAcquerir();
    } else if (Demande_Suivant) {
        Action([this] { ActionSuivantOuPrec(1); });
        Demande_Suivant = false;
        ValideBoutonAcquerir();
    } else if (Demande_Prec) {
        Action([this] { ActionSuivantOuPrec(-1); });
        Demande_Prec = false;
        ValideBoutonAcquerir();
    } else if (fCompteurTick * Timer1->interval() > 500) {
        Apercu();
        fCompteurTick = 0;
    }
    if (demande) ++gDemandesTraitees;
    // A closed window does not restart its timer, which ends the cycle.
    if (isVisible()) Timer1->start();
    fTickEnCours = false;
}

void TFicheAcquisitionPasAPas::Apercu() {
    try {
        RaffraichirApercu();
        fApercuEnPanne = false;
    } catch (const std::exception& e) {
        AfficheApercu({});
        // Later failures in a row still blank the values but raise no new message; otherwise one
        // would appear about twice a second.
        if (fApercuEnPanne) return;
        fApercuEnPanne = true;
        RapporteErreur(AnalyseErreur(e), false, {});
    }
}

void TFicheAcquisitionPasAPas::RaffraichirApercu() {
    IManagerAcquisition* m = Manager();
    if (!m) return;
    // Lets waiting input be handled before the library is asked for values. This can run
    // closeEvent and therefore Termine, hence the second test.
    QCoreApplication::processEvents();
    // The window may have been closed meanwhile, ending the mode.
    if (fTermine) return;
    std::string valeurs;
    OleCheck(m->ValeurEntreePasAPas(ToWordBool(bsSkinCheckRadioBoxTRMS->isChecked()), &valeurs));
    AfficheApercu(valeurs);
}

void TFicheAcquisitionPasAPas::AfficheApercu(const std::string& valeurs) {
    const std::vector<std::string> l = DecoupeLignes(valeurs);
    size_t i = 0;
    for (TFrameEntreePasAPas* ligne : FListeFrameEntree) {
        // i advances on read-only rows alone, so the first line of text goes to the first measured
        // input however the editable rows are placed.
        if (ligne->Editable()) continue;
        const std::string t = Ligne(l, i++);
        double v = NAN;
        // Text that is "---", missing or not a number leaves the row blank. ActionAcquerir uses
        // that blank to refuse a TRMS point.
        if (t == "---" || !TexteVersFlottant(t, v))
            ligne->SetTexte(QString());
        else
            ligne->AfficheValeurSansPrefixe(v, true);
    }
}

// Gathers and checks the rows before sending anything, then either adds a point or replaces the
// one being revisited. An error raised on the way is reported by Action, and the typed text stays
// for correction because the rows are cleared only after the checks.
void TFicheAcquisitionPasAPas::ActionAcquerir() {
    if (bsSkinCheckRadioBoxTRMS->isChecked())
        for (TFrameEntreePasAPas* l : FListeFrameEntree)
            if (!l->Editable() && l->Texte().trimmed().isEmpty())
                LeverAvertissement(i18n::_("Acquisition TRMS impossible - Signal non périodique"));
    IManagerAcquisition* m = Manager();
    if (!m) return;
    std::string clavier, abscisse;
    double valeurAbscisse = NAN;
    for (TFrameEntreePasAPas* l : FListeFrameEntree) {
        if (!l->Editable()) continue;
        double v = 0;
        if (!l->ValeurSansPrefixe(v)) {
            std::string message = i18n::_("La valeur %s est invalide");
            const size_t p = message.find("%s");
            if (p != std::string::npos) message.replace(p, 2, l->bsSkinLabelNom->text().toStdString());
            LeveErreurNiveau1(message);
        }
        if (l->FrameAbbscisse) {
            abscisse = FloatToStr(v);
            // Compared as the library will store it, from its text.
            if (!TexteVersFlottant(abscisse, valeurAbscisse)) valeurAbscisse = NAN;
        } else {
            // One line per keyboard row, in row order and without the abscissa: values 3 and 7
            // become "3\r\n7\r\n".
            clavier += FloatToStr(v) + "\r\n";
        }
    }
    // The prefix choice is locked from the first attempt to record; ActionSuivantOuPrec unlocks it
    // when it lands on position 0.
    EnableChoixUnite(false);
    if (fTitrage && !IsAbscisseInstrumentee && !fAssistantTitrage->ValidePointSuivantPasAPas(valeurAbscisse))
        LeverAvertissement(i18n::_("Il n'est pas possible d'avoir une abscisse égale ou inferieure à la précédente"));
    ViderLignesEditables();
    const WordBool trie = ToWordBool(bsSkinCheckTrie->isChecked());
    // A negative index means an earlier point is being retaken. The library replaces it,
    // IPrecAbscisse does not change, and the posted request moves on to the following point at the
    // next tick.
    if (FIndexRelatif < 0) {
        OleCheck(m->PrecedantPasAPas(clavier, abscisse, trie, FIndexRelatif));
        Demande_Suivant = true;
    } else {
        int32_t index = -1;
        OleCheck(m->SuivantPasAPas(clavier, abscisse, trie, &index));
        // Nothing written (no curve to write to): no point counted.
        if (index >= 0) {
            // The library's index starts at 0 and the label at 1: index 4 is shown as point 5.
            PointPAPenCours = index;
            bsSkinLabelPoint->setText(QString::fromStdString(i18n::_("Point Acquis : %d"))
                                          .replace("%d", QString::number(PointPAPenCours + 1)));
            ++IPrecAbscisse;
        }
        MAJBoutonsNavigation();
    }
    // Notifications start once the last added point has index 2, that is with the third point, and
    // are also sent when a point is retaken after that.
    if (PointPAPenCours > 1 && TEnvironnementFenetres::Notifie) {
        TEnvironnementFenetres::Notifie(57, "PASAPAS");
        TEnvironnementFenetres::Notifie(40, "PASAPAS");
    }
    const std::vector<TFrameEntreePasAPas*> editables = LignesEditables();
    if (!editables.empty()) editables.front()->bsSkinEditValeur->setFocus();
    // Comes after the rows were cleared, otherwise the proposal would be wiped out.
    if (fTitrage) ProposeAbscisse(valeurAbscisse);
}

void TFicheAcquisitionPasAPas::ActionSuivantOuPrec(int32_t aPas) {
    IManagerAcquisition* m = Manager();
    if (!m) return;
    // The position runs from -IPrecAbscisse, the first point, to 0, a new point. With 5 points
    // recorded, one step back gives -1 and p = 4, and the marker gets number 5. With none recorded
    // both bounds are 0 and nothing moves.
    FIndexRelatif = std::clamp(FIndexRelatif + aPas, -IPrecAbscisse, 0);
    const int32_t p = IPrecAbscisse + FIndexRelatif;
    EnableChoixUnite(p == 0);
    // Back at the new point: there are no values to reload, so the rows are emptied and the marker
    // removed.
    if (FIndexRelatif == 0) {
        ViderLignesEditables();
        setmarqueur(NAN, -1);
        MAJBoutonsNavigation();
        ValideBoutonAcquerir();
        return;
    }
    std::string clavier, abscisse;
    OleCheck(m->ValeurPrecedantPasAPas(&clavier, &abscisse, FIndexRelatif));
    double x = NAN;
    if (!TexteVersFlottant(abscisse, x)) x = NAN;
    setmarqueur(x, p + 1);
    const std::vector<std::string> valeurs = DecoupeLignes(clavier);
    const std::vector<TFrameEntreePasAPas*> editables = LignesEditables();
    size_t k = 0;
    for (TFrameEntreePasAPas* l : editables) {
        double v = NAN;
        if (l->FrameAbbscisse)
            v = x;
        else if (!TexteVersFlottant(Ligne(valeurs, k++), v))
            v = NAN;
        l->AfficheValeurSansPrefixe(v, false);
    }
    MAJBoutonsNavigation();
    ValideBoutonAcquerir();
}

void TFicheAcquisitionPasAPas::Suivant() {
    const std::vector<TFrameEntreePasAPas*> editables = LignesEditables();
    if (editables.empty()) return;
    // If no row has the focus, the last one is assumed, so Enter then asks for a recording instead
    // of moving the cursor.
    size_t i = editables.size() - 1;
    for (size_t k = 0; k < editables.size(); ++k)
        if (editables[k]->bsSkinEditValeur->hasFocus()) i = k;
    if (i + 1 < editables.size()) {
        editables[i + 1]->bsSkinEditValeur->setFocus();
        return;
    }
    ValideBoutonAcquerir();
    if (bsSkinButtonAcquerir->isEnabled()) Demande_Acq = true;
}

// Tests for text, not for a valid number, which ActionAcquerir checks later. With no editable row
// at all, as with an instrumented abscissa and no keyboard entry, the button is enabled.
void TFicheAcquisitionPasAPas::ValideBoutonAcquerir() {
    bool ok = true;
    for (TFrameEntreePasAPas* l : LignesEditables())
        if (l->Texte().trimmed().isEmpty()) ok = false;
    bsSkinButtonAcquerir->setEnabled(ok);
}

// Passes the marker to all visible graph windows. The point number counts from 1; NAN with -1 is
// the pair used when no earlier point is shown.
void TFicheAcquisitionPasAPas::setmarqueur(double avalue, int32_t n) {
    TFicheMainBase* main = TFicheMainBase::Instance();
    TManagerPlanDeTravail* plan = main ? main->ManagerPlanDeTravail() : nullptr;
    if (!plan) return;
    for (int i = 0; i < plan->NombreFicheGraphiqueVisible(); ++i) {
        TFicheGraphique* g = plan->FicheGraphiqueVisible(i);
        if (!g || !g->FrameGraphique2D1 || !g->FrameGraphique2D1->FeuilleGraphique) continue;
        g->FrameGraphique2D1->FeuilleGraphique->SetMarqueurPasAPas(avalue);
        g->FrameGraphique2D1->FeuilleGraphique->SetMarqueurPasAPasNumeroPoint(n);
        g->FrameGraphique2D1->TraceMarqueur();
    }
}

void TFicheAcquisitionPasAPas::MettreAjourUnite() {
    IManagerAcquisition* m = Manager();
    if (!m) return;
    std::string unites;
    OleCheck(m->FournirUniteCourbeLieeEntreeActive(&unites));
    fUnitesEntrees = DecoupeLignes(unites);
    ComPtr<IUnites> catalogue = ManagerUnites();
    // Units and rows are matched by position, which holds because measured inputs are created
    // first. An identifier that cannot be resolved gives an empty symbol rather than a raw GUID on
    // screen.
    for (size_t i = 0; i < fUnitesEntrees.size() && i < FListeFrameEntree.size(); ++i) {
        std::string symbole;
        TGUID g{};
        ComPtr<IUnite> u;
        if (catalogue && TryStringToGUID(fUnitesEntrees[i], g) && !Failed(catalogue->RetrouveUnite(g, u.Put())) && u)
            if (Failed(u->Get_SymboleComplet(&symbole))) symbole.clear();
        FListeFrameEntree[i]->SetUniteTexte(QString::fromStdString(symbole));
    }
}

void TFicheAcquisitionPasAPas::AppliquerModeAcqDUMIQ7() {
    for (TFrameEntreePasAPas* l : FListeFrameEntree)
        if (l->IndexDUMIQ7 >= 0)
            if (ComPtr<ICapteur_Q7> c = outilscarte::CapteurQ7Entree(l->IndexDUMIQ7))
                OleCheck(c->Set_ModeAcq(l->MemCalibreDumiHaut ? 1 : 0));
}

// Two passes: find the widest minimum, at least 145, then give it to all rows. Minimums of 150,
// 180 and 160 all become 180, which keeps the column aligned.
void TFicheAcquisitionPasAPas::MAJ_LargeurFrame() {
    int largeur = 145;
    for (TFrameEntreePasAPas* l : FListeFrameEntree) largeur = std::max(largeur, l->bsSkinEditValeur->minimumWidth());
    for (TFrameEntreePasAPas* l : FListeFrameEntree) l->bsSkinEditValeur->setMinimumWidth(largeur);
    adjustSize();
}

void TFicheAcquisitionPasAPas::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    Action([this] {
        if (IManagerAcquisition* m = Manager()) {
            // Counts points already present in the library, so that they can be revisited with the
            // previous button.
            IPrecAbscisse = NbDataActu(m);
            MAJBoutonsNavigation();
        }
        const bool trms = outilscarte::Drapeau(&R::FAcq_Temporel_TRMS);
        bsSkinCheckRadioBoxTRMS->setVisible(trms);
        if (trms && HoteAcquisition().AcquisitionTRMSActif() && !bsSkinCheckRadioBoxTRMS->isChecked()) {
            bsSkinCheckRadioBoxTRMS->setChecked(true);
            // setChecked does not emit clicked, so the library would not learn of the change
            // without this call.
            CaseTRMSClick();
        }
        ValideBoutonAcquerir();
        const std::vector<TFrameEntreePasAPas*> editables = LignesEditables();
        if (!editables.empty()) editables.front()->bsSkinEditValeur->setFocus();
    });
}

void TFicheAcquisitionPasAPas::closeEvent(QCloseEvent* e) {
    TFicheBaseSkin::closeEvent(e);
    // The base class may refuse the close; the mode must then go on.
    if (e->isAccepted()) Action([this] { Termine(); });
}

void TFicheAcquisitionPasAPas::MAJBoutonsNavigation() {
    // With 3 points, the previous button shows at positions 0, -1 and -2 and disappears at -3, the
    // first point. Titration hides both buttons, so its position stays at 0.
    BoutonPrecedent->setVisible(!fTitrage && std::abs(FIndexRelatif) < IPrecAbscisse);
    bsSkinButtonSuivant->setVisible(!fTitrage && FIndexRelatif < 0);
}

void TFicheAcquisitionPasAPas::ViderLignesEditables() {
    for (TFrameEntreePasAPas* l : LignesEditables()) l->SetTexte(QString());
}

void TFicheAcquisitionPasAPas::EnableChoixUnite(bool actif) {
    for (TFrameEntreePasAPas* l : FListeFrameEntree) l->ComboBoxUnite->setEnabled(actif);
}

// TRMS and averaging exclude each other: turning TRMS on clears averaging in the library and in
// the box, then greys the box. The library is switched before the units are read again, so the
// rows show those of the new mode.
void TFicheAcquisitionPasAPas::CaseTRMSClick() {
    IManagerAcquisition* m = Manager();
    const bool trms = bsSkinCheckRadioBoxTRMS->isChecked();
    if (m) {
        OleCheck(m->Set_PasApas_TRMS(ToWordBool(trms)));
        OleCheck(m->RefreshCourbe_PAP_TRMS());
    }
    MettreAjourUnite();
    if (trms) {
        if (m) OleCheck(m->Set_PasApas_Moyenne(WB_FALSE));
        bsSkinCheckRadioBoxMoyenne->setChecked(false);
        bsSkinCheckRadioBoxMoyenne->setEnabled(false);
    } else {
        bsSkinCheckRadioBoxMoyenne->setEnabled(true);
    }
    MettreAjourUnite();
}
