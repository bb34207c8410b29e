/*
 * Builds and runs the settings panel of a stepper motor board, and gives the acquisition its
 * number of points, sampling period and motor states. Values live twice, in the controls and in
 * fParametre: IHTMToParametre copies one way and ParametreToIHTM the other, with chargement raised
 * during a load so that handlers do not act on half-filled controls. A click on a signal box goes
 * through SignalChange, which stores, marks the document and sends. SetModePC decides between
 * computer control and an autonomous motor, and the later calculations read that choice back from
 * the visibility of the duration list.
 */
#include "app/acquisition/framekordavi.h"

#include "app/acquisition/hoteacquisition.h"
#include "app/acquisition/outilscarte.h"
#include "app/widgets/collage.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "shared/acquisition.h"
#include "shared/safecall.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// The title is translated here, so callers pass the untranslated text, marked with N_ where it has
// to be picked up for translation.
QCheckBox* Case(QWidget* parent, const QString& nom, const char* titre) {
    auto* c = new QCheckBox(Tr(titre), parent);
    c->setObjectName(nom);
    return c;
}

// In seconds, in the same order as the entries of bsSkinComboBoxTempsAcquisition, whose index
// picks the duration in Te.
constexpr double DureesAcquisition[5] = {5, 10, 30, 60, 300};
} // namespace

TFrameKORDAVI::TFrameKORDAVI(QWidget* parent) : QWidget(parent), fParametre(std::make_unique<TParametreKORDAVI>()) {
    // Stays raised while the controls are built, so that ChangementPage and IHTMToParametre return
    // at once. The ParametreToIHTM call at the end leaves it lowered.
    chargement = true;
    setObjectName("FrameKORDAVI");
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    auto* moteur = new QGroupBox(Tr("Moteur pas à pas "), this);
    racine->addWidget(moteur);
    auto* vm = new QVBoxLayout(moteur);
    GroupeCommande = new QGroupBox(Tr("Commande du moteur"), moteur);
    vm->addWidget(GroupeCommande);
    auto* vc = new QVBoxLayout(GroupeCommande);
    bsSkinPageControlCommandeMoteur = new QTabWidget(GroupeCommande);
    bsSkinPageControlCommandeMoteur->setObjectName("bsSkinPageControlCommandeMoteur");
    auto* automatique = new QWidget;
    auto* ha = new QHBoxLayout(automatique);
    auto* gMode = new QGroupBox(Tr("Mode de fonctionnement"), automatique);
    gMode->setObjectName("bsSkinRadioGroupModeFonctionnemenr");
    auto* vMode = new QVBoxLayout(gMode);
    const char* modes[3] = {N_("Biphasé"), N_("Demi pas"), N_("Monophasé")};
    // The button's position is cast to TModeAutomatique when read back, so this order must follow
    // that enumeration.
    for (int i = 0; i < 3; ++i) {
        ModesFonctionnement[i] = new QRadioButton(Tr(modes[i]), gMode);
        ModesFonctionnement[i]->setObjectName(QString("Mode%1").arg(i));
        vMode->addWidget(ModesFonctionnement[i]);
    }
    auto* gSens = new QGroupBox(Tr("Sens"), automatique);
    gSens->setObjectName("bsSkinRadioGroupSensRotation");
    auto* vSens = new QVBoxLayout(gSens);
    const char* sens[2] = {N_("Horaire"), N_("Anti-Horaire")};
    for (int i = 0; i < 2; ++i) {
        SensRotation[i] = new QRadioButton(Tr(sens[i]), gSens);
        SensRotation[i]->setObjectName(QString("Sens%1").arg(i));
        vSens->addWidget(SensRotation[i]);
    }
    ha->addWidget(gMode);
    ha->addWidget(gSens);
    bsSkinPageControlCommandeMoteur->addTab(automatique, Tr("Automatique"));
    bsSkinMemoSequence = new TEditeurTexteBrut;
    bsSkinMemoSequence->setObjectName("bsSkinMemoSequence");
    bsSkinMemoSequence->installEventFilter(this);
    bsSkinPageControlCommandeMoteur->addTab(bsSkinMemoSequence, Tr("Séquence"));
    vc->addWidget(bsSkinPageControlCommandeMoteur);

    auto* g = new QGridLayout;
    LabelNombrePas = new QLabel(Tr("Nombre de pas"), GroupeCommande);
    bsSkinSpinEditNombrePas = new QSpinBox(GroupeCommande);
    bsSkinSpinEditNombrePas->setObjectName("bsSkinSpinEditNombrePas");
    // The field accepts a wider range than the motor settings do; IHTMToParametre brings the value
    // within 4 to 600, and the speed below within 30 to 600.
    bsSkinSpinEditNombrePas->setRange(0, 100000);
    bsSkinSpinEditNombrePas->setSingleStep(4);
    LabelNombrePasMinute = new QLabel(Tr("Nombre de pas par minute"), GroupeCommande);
    bsSkinSpinEditNombrePasMinute = new QSpinBox(GroupeCommande);
    bsSkinSpinEditNombrePasMinute->setObjectName("bsSkinSpinEditNombrePasMinute");
    bsSkinSpinEditNombrePasMinute->setRange(0, 100000);
    bsSkinSpinEditNombrePasMinute->setSingleStep(10);
    LabelTempsAcquisition = new QLabel(Tr("Acquérir pendant"), GroupeCommande);
    bsSkinComboBoxTempsAcquisition = new QComboBox(GroupeCommande);
    bsSkinComboBoxTempsAcquisition->setObjectName("bsSkinComboBoxTempsAcquisition");
    for (const char* t : {N_("5 secondes"), N_("10 secondes"), N_("30 secondes"), N_("1 minute"), N_("5 minutes ")})
        bsSkinComboBoxTempsAcquisition->addItem(Tr(t));
    g->addWidget(LabelNombrePas, 0, 0);
    g->addWidget(bsSkinSpinEditNombrePas, 0, 1);
    g->addWidget(LabelNombrePasMinute, 1, 0);
    g->addWidget(bsSkinSpinEditNombrePasMinute, 1, 1);
    g->addWidget(LabelTempsAcquisition, 2, 0);
    g->addWidget(bsSkinComboBoxTempsAcquisition, 2, 1);
    vc->addLayout(g);
    bsSkinMemo1 = new QPlainTextEdit(GroupeCommande);
    bsSkinMemo1->setObjectName("bsSkinMemo1");
    bsSkinMemo1->setReadOnly(true);
    vc->addWidget(bsSkinMemo1);

    auto* signaux = new QGroupBox(Tr("Signaux à acquerir"), this);
    racine->addWidget(signaux);
    auto* gs = new QGridLayout(signaux);
    gs->addWidget(new QLabel(Tr("Bobine"), signaux), 0, 0);
    gs->addWidget(new QLabel(Tr("Commande"), signaux), 1, 0);
    for (int i = 0; i < 4; ++i) {
        const QString chiffre = QString::number(i + 1);
        CheckBoxUBobine[i] = new QCheckBox(chiffre, signaux);
        CheckBoxUBobine[i]->setObjectName("CheckBoxUBobine" + chiffre);
        CheckBoxUCommande[i] = new QCheckBox(chiffre, signaux);
        CheckBoxUCommande[i]->setObjectName("CheckBoxUCommande" + chiffre);
        gs->addWidget(CheckBoxUBobine[i], 0, i + 1);
        gs->addWidget(CheckBoxUCommande[i], 1, i + 1);
    }
    gs->addWidget(new QLabel(Tr("Bascule"), signaux), 2, 0);
    CheckBoxUD1 = Case(signaux, "CheckBoxUD1", "D1");
    CheckBoxUD2 = Case(signaux, "CheckBoxUD2", "D2");
    CheckBoxUCLR = Case(signaux, "CheckBoxUCLR", "CLR");
    CheckBoxUHorloge = Case(signaux, "CheckBoxUHorloge", N_("Horloge"));
    gs->addWidget(CheckBoxUD1, 2, 1);
    gs->addWidget(CheckBoxUD2, 2, 2);
    gs->addWidget(CheckBoxUCLR, 2, 3);
    gs->addWidget(CheckBoxUHorloge, 2, 4);
    CheckBoxUInverseur = Case(signaux, "CheckBoxUInverseur", N_("Inverseur"));
    CheckBoxUVitesse = Case(signaux, "CheckBoxUVitesse", "Position");
    // Hidden, but still loaded and read back like the others, so the stored SignauxUVitesse
    // survives a pass through the panel.
    CheckBoxUVitesse->hide();
    CheckBoxVCE = Case(signaux, "CheckBoxVCE", N_("VCE de Q4"));
    gs->addWidget(CheckBoxUInverseur, 3, 1, 1, 2);
    gs->addWidget(CheckBoxVCE, 3, 3, 1, 2);
    CaseAjout = Case(this, "CaseAjout", "Ajouter les courbes");
    racine->addWidget(CaseAjout);
    racine->addStretch(1);

    // clicked is emitted for the user's action and not by setChecked, so loading the parameters
    // does not send them again. The spin boxes, mode buttons and sequence are not connected here:
    // their values are picked up by the next IHTMToParametre.
    for (QCheckBox* c : {CheckBoxUD1, CheckBoxUD2, CheckBoxUCLR, CheckBoxUHorloge, CheckBoxUInverseur,
                         CheckBoxUVitesse, CheckBoxVCE, CaseAjout, CheckBoxUBobine[0], CheckBoxUBobine[1],
                         CheckBoxUBobine[2], CheckBoxUBobine[3], CheckBoxUCommande[0], CheckBoxUCommande[1],
                         CheckBoxUCommande[2], CheckBoxUCommande[3]})
        connect(c, &QCheckBox::clicked, this, [this] { SignalChange(); });
    connect(bsSkinPageControlCommandeMoteur, &QTabWidget::currentChanged, this, [this] { ChangementPage(); });

    // The order matters: the default values first, then the two modes, because ParametreToIHTM
    // ticks the two-phase boxes according to whether SetModeBiphase has enabled them.
    fParametre->InitValeur();
    SetModePC(false);
    SetModeBiphase(false);
    ParametreToIHTM();
}

// Defined here, where TParametreKORDAVI is a complete type, as the unique_ptr needs to delete it.
TFrameKORDAVI::~TFrameKORDAVI() = default;

bool TFrameKORDAVI::eventFilter(QObject* objet, QEvent* e) {
    if (objet == bsSkinMemoSequence && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Lets through digits, ";", Backspace and Enter, which is what a list such as 3;6;12;9
        // needs. Returning true swallows any other key press, including keys without text.
        const bool passe = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                           (k->text().size() == 1 && (k->text()[0].isDigit() || k->text() == ";"));
        if (!passe) return true;
    }
    return QWidget::eventFilter(objet, e);
}

void TFrameKORDAVI::IHTMToParametre() {
    // During a load the controls hold a mix of old and new values, which would overwrite the
    // parameters being shown.
    if (chargement) return;
    TParametreKORDAVI& p = *fParametre;
    for (int i = 0; i < 4; ++i) {
        (i == 0 ? p.SignauxUBobine1 : i == 1 ? p.SignauxUBobine2 : i == 2 ? p.SignauxUBobine3 : p.SignauxUBobine4) =
            CheckBoxUBobine[i]->isChecked();
        (i == 0   ? p.SignauxUCommande1
         : i == 1 ? p.SignauxUCommande2
         : i == 2 ? p.SignauxUCommande3
                  : p.SignauxUCommande4) = CheckBoxUCommande[i]->isChecked();
    }
    p.SignauxUD1 = CheckBoxUD1->isChecked();
    p.SignauxUD2 = CheckBoxUD2->isChecked();
    p.SignauxUCLR = CheckBoxUCLR->isChecked();
    p.SignauxUInverseur = CheckBoxUInverseur->isChecked();
    p.SignauxUHorloge = CheckBoxUHorloge->isChecked();
    p.SignauxUVitesse = CheckBoxUVitesse->isChecked();
    p.SignauxVCE = CheckBoxVCE->isChecked();
    // Out-of-range counts are brought within their bounds and shown so.
    p.NombrePas = std::clamp(bsSkinSpinEditNombrePas->value(), 4, 600);
    bsSkinSpinEditNombrePas->setValue(p.NombrePas);
    p.NombrePasMinute = std::clamp(bsSkinSpinEditNombrePasMinute->value(), 30, 600);
    bsSkinSpinEditNombrePasMinute->setValue(p.NombrePasMinute);
    p.CommandeMoteur = bsSkinPageControlCommandeMoteur->currentIndex() == 1 ? CM_Sequence : CM_Automatique;
    // If no button is checked, ModeAutomatique keeps its previous value.
    for (int i = 0; i < 3; ++i)
        if (ModesFonctionnement[i]->isChecked()) p.ModeAutomatique = static_cast<TModeAutomatique>(i);
    p.SensRotation = SensRotation[1]->isChecked() ? SR_AntiHoraire : SR_Horaire;
    p.AjouterLesCourbes = CaseAjout->isChecked();
    p.Sequence = bsSkinMemoSequence->toPlainText().toStdString();
    p.IndexTempsAcquisition = bsSkinComboBoxTempsAcquisition->currentIndex();
}

void TFrameKORDAVI::ParametreToIHTM(bool aPage) {
    chargement = true;
    const TParametreKORDAVI& p = *fParametre;
    CheckBoxVCE->setChecked(p.SignauxVCE);
    CheckBoxUVitesse->setChecked(p.SignauxUVitesse);
    // The two-phase signals only while the board is in two-phase mode.
    CheckBoxUInverseur->setChecked(p.SignauxUInverseur && CheckBoxUInverseur->isEnabled());
    CheckBoxUCLR->setChecked(p.SignauxUCLR && CheckBoxUCLR->isEnabled());
    CheckBoxUHorloge->setChecked(p.SignauxUHorloge && CheckBoxUHorloge->isEnabled());
    CheckBoxUD1->setChecked(p.SignauxUD1 && CheckBoxUD1->isEnabled());
    CheckBoxUD2->setChecked(p.SignauxUD2 && CheckBoxUD2->isEnabled());
    const bool bobines[4] = {p.SignauxUBobine1, p.SignauxUBobine2, p.SignauxUBobine3, p.SignauxUBobine4};
    const bool commandes[4] = {p.SignauxUCommande1, p.SignauxUCommande2, p.SignauxUCommande3, p.SignauxUCommande4};
    for (int i = 0; i < 4; ++i) {
        CheckBoxUBobine[i]->setChecked(bobines[i]);
        CheckBoxUCommande[i]->setChecked(commandes[i]);
    }
    bsSkinSpinEditNombrePas->setValue(p.NombrePas);
    bsSkinSpinEditNombrePasMinute->setValue(p.NombrePasMinute);
    // Clamping keeps an unexpected stored value from indexing outside the three buttons: 7 would
    // select the last one. Checking one radio button unchecks its neighbours in the same group
    // box.
    ModesFonctionnement[std::clamp(static_cast<int>(p.ModeAutomatique), 0, 2)]->setChecked(true);
    SensRotation[p.SensRotation == SR_AntiHoraire ? 1 : 0]->setChecked(true);
    bsSkinComboBoxTempsAcquisition->setCurrentIndex(std::clamp(p.IndexTempsAcquisition, 0, 4));
    // With aPage false the user stays on the current tab, whatever CommandeMoteur says;
    // ActiveSignaux uses this.
    if (aPage) bsSkinPageControlCommandeMoteur->setCurrentIndex(p.CommandeMoteur == CM_Sequence ? 1 : 0);
    bsSkinMemoSequence->setPlainText(QString::fromStdString(p.Sequence));
    CaseAjout->setChecked(p.AjouterLesCourbes);
    chargement = false;
    // Tab changes made during the load were ignored, so the step count's visibility is settled
    // once here, after the flag is lowered.
    ChangementPage();
}

void TFrameKORDAVI::ChangementPage() {
    if (chargement) return;
    // The step count belongs to the automatic tab. The label's enabled state serves as the memory
    // of computer control, set by SetModePC; it also reads false while SetCarteMoteur has the
    // whole group disabled.
    const bool pas = bsSkinPageControlCommandeMoteur->currentIndex() == 0 && LabelNombrePas->isEnabled();
    LabelNombrePas->setVisible(pas);
    bsSkinSpinEditNombrePas->setVisible(pas);
}

// The active channel comes from fParametre but the "add the curves" choice comes from the check
// box, so both must be up to date before the call. Without an acquisition manager, only the host
// is notified.
void TFrameKORDAVI::EnvoieParametres() {
    if (IManagerAcquisition* m = outilscarte::Manager())
        OleCheck(m->ParametreAcquisition(fParametre->VoieActive(), 2, 0, 0, 0, WB_FALSE, std::string(), std::string(),
                                         -1, CaseAjout->isChecked(), 0));
    HoteAcquisition().Avertir(5, 0, 0, std::string());
}

void TFrameKORDAVI::SignalChange() {
    if (chargement) return;
    // Stored first, because EnvoieParametres works out the active channel from the parameters and
    // not from the boxes.
    IHTMToParametre();
    HoteAcquisition().DocumentModifie();
    EnvoieParametres();
}

void TFrameKORDAVI::ActiveSignaux(int jeu) {
    chargement = true;
    fParametre->ActiveSignaux(jeu);
    chargement = false;
    // Sends from a destructor so that the parameters go out after ParametreToIHTM has refreshed
    // CaseAjout, and even if that refresh throws. Exceptions are stopped inside, since one leaving
    // a destructor would end the program.
    struct Envoi {
        TFrameKORDAVI& f;
        ~Envoi() {
            try {
                f.EnvoieParametres();
            } catch (const std::exception&) {
            }
        }
    } envoi{*this};
    ParametreToIHTM(false);
}

// Under computer control the command tabs and step fields show; otherwise the message and the
// duration list replace them. VerifieSequence, Nb and Te test whether that list is hidden to know
// the mode, so its visibility must not be changed for another reason.
void TFrameKORDAVI::SetModePC(bool v) {
    bsSkinMemo1->setPlainText(Tr("La platine n'est pas dans le mode \"Commande par ordinateur\". Le moteur est autonome"));
    bsSkinPageControlCommandeMoteur->setVisible(v);
    LabelNombrePas->setEnabled(v);
    LabelNombrePas->setVisible(v);
    bsSkinSpinEditNombrePas->setVisible(v);
    LabelNombrePasMinute->setVisible(v);
    bsSkinSpinEditNombrePasMinute->setVisible(v);
    bsSkinMemo1->setVisible(!v);
    LabelTempsAcquisition->setVisible(!v);
    bsSkinComboBoxTempsAcquisition->setVisible(!v);
    // The lines above showed the step count whatever the tab; this hides it again when the
    // sequence tab is current.
    ChangementPage();
}

// Leaving two-phase mode disables and unticks these boxes, without touching fParametre. Coming
// back enables them but does not tick them: ParametreToIHTM has to run for the stored choices to
// show.
void TFrameKORDAVI::SetModeBiphase(bool v) {
    for (QCheckBox* c : {CheckBoxUCLR, CheckBoxUD1, CheckBoxUD2, CheckBoxUInverseur, CheckBoxUHorloge}) {
        c->setEnabled(v);
        if (!v) {
            chargement = true;
            c->setChecked(false);
            chargement = false;
        }
    }
    // The constructor calls this method without having created the action, hence the test.
    if (EtudedelaBascule1) EtudedelaBascule1->setEnabled(v);
}

void TFrameKORDAVI::SetCarteMoteur(bool v) { GroupeCommande->setEnabled(v); }

void TFrameKORDAVI::VerifieSequence() const {
    // An autonomous motor or the automatic command needs no sequence. The test reads fParametre,
    // so IHTMToParametre must have stored the typed text and the current tab beforehand.
    if (!bsSkinComboBoxTempsAcquisition->isHidden() || fParametre->CommandeMoteur != CM_Sequence) return;
    if (fParametre->FournirSequence().empty())
        LeverAvertissement(i18n::_("La séquence tapée ne contient aucun état du moteur : tapez des entiers séparés par "
                                   "\";\", par exemple 3;6;12;9."));
}

// An autonomous motor gives a fixed 501 points, that is 500 intervals; under computer control
// there are ten points per motor step, so 48 steps give 480. isHidden reflects SetModePC's choice
// even while the window is not on screen, which isVisible would not.
int32_t TFrameKORDAVI::Nb() const {
    if (!bsSkinComboBoxTempsAcquisition->isHidden()) return 501;
    return fParametre->NombreDePasAcquis() * 10;
}

// Sampling period in microseconds. For 5 seconds it is 5000000 / 500 = 10000, so the last of the
// 501 points falls exactly at the end of the duration.
double TFrameKORDAVI::Te() const {
    if (!bsSkinComboBoxTempsAcquisition->isHidden()) {
        const int i = bsSkinComboBoxTempsAcquisition->currentIndex();
        const double t = i >= 0 && i < 5 ? DureesAcquisition[i] : 0;
        return t * 1000000 / (Nb() - 1);
    }
    // Ten points per step: at 120 steps per minute a step lasts 500000 microseconds and the period
    // is 50000. NombrePasMinute must not be zero; IHTMToParametre stores at least 30.
    return 60000000.0 / (fParametre->NombrePasMinute * 10);
}

// Hands out the motor states one per call and starts again at the end: with Sequence "36C9", calls
// return 3, 6, 12, 9, then 3. Gives 0 when the command tabs are hidden or the sequence is empty.
int32_t TFrameKORDAVI::fournirEtatSuivant() {
    if (bsSkinPageControlCommandeMoteur->isHidden() || Sequence.empty()) return 0;
    // IndexEtatSuivant counts from 1. A position outside the text, for instance after a shorter
    // sequence has been set, restarts at the first state.
    if (IndexEtatSuivant < 1 || IndexEtatSuivant > static_cast<int32_t>(Sequence.size())) IndexEtatSuivant = 1;
    const char c = Sequence[static_cast<size_t>(IndexEtatSuivant - 1)];
    ++IndexEtatSuivant;
    if (IndexEtatSuivant > static_cast<int32_t>(Sequence.size())) IndexEtatSuivant = 1;
    // One character is one state, written as a hexadecimal digit in either case, so 12 is "C".
    // Another character gives 0 but still uses up its turn.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}
