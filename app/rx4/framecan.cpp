/*
 * Builds the panel that drives the analogue-to-digital converter and output SA1, and keeps it in
 * step with a TPlatineADDA, which holds the real state. User actions go through ActionFiche, which
 * turns the sending widget into one call on the board. In the other direction the MAJ methods read
 * the board and set the widgets, with fMAJ raised where a widget's signal would otherwise send the
 * value back. The frame stores no settings of its own, so a MAJ method can be called at any time
 * and simply does little or nothing without a board.
 */
#include "app/rx4/framecan.h"

#include "app/widgets/vrled.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "shared/runtime.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cstdio>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// A group of radio items in two columns, each named after the group and its index.
QGroupBox* Groupe(const char* nom, const char* titre, std::initializer_list<const char*> items, int colonnes,
                  QButtonGroup*& boutons, QWidget* parent) {
    auto* g = new QGroupBox(Tr(titre), parent);
    g->setObjectName(nom);
    // The button group is handed back through the reference parameter but belongs to the box, so
    // it is destroyed with it.
    boutons = new QButtonGroup(g);
    auto* l = new QGridLayout(g);
    int i = 0;
    for (const char* t : items) {
        auto* r = new QRadioButton(Tr(t), g);
        r->setObjectName(QString("%1_%2").arg(nom).arg(i));
        // The id is the item's position in the list. ActionFiche casts it straight to an
        // enumeration value, and the MAJ methods look buttons up by that value.
        boutons->addButton(r, i);
        // Items fill row by row: with 2 columns, item 2 lands in row 1, column 0.
        l->addWidget(r, i / colonnes, i % colonnes);
        ++i;
    }
    return g;
}

QLabel* Etiquette(const char* nom, const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(nom);
    return l;
}
} // namespace

// Widgets get their starting values first and their connections last, so setting up the sliders
// does not write to the board. The frame is not filled from the board here; that takes calls to
// the MAJ methods.
TFrameCAN::TFrameCAN(QWidget* parent, TPlatineADDA* platine) : QFrame(parent), fPlatine(platine) {
    setObjectName("FrameCAN");
    auto* fond = new QVBoxLayout(this);
    fond->setContentsMargins(0, 0, 0, 0);
    bsSkinPanel1 = new QFrame(this);
    bsSkinPanel1->setObjectName("bsSkinPanel1");
    fond->addWidget(bsSkinPanel1);
    auto* l = new QVBoxLayout(bsSkinPanel1);

    bsSkinGroupBoxMiseEnOeuvre = new QGroupBox(Tr("Mise en oeuvre du C.A.N."), bsSkinPanel1);
    bsSkinGroupBoxMiseEnOeuvre->setObjectName("bsSkinGroupBoxMiseEnOeuvre");
    auto* m = new QGridLayout(bsSkinGroupBoxMiseEnOeuvre);
    // The order of the items must follow the numeric values of TMode, since ids and modes are cast
    // into each other. The same holds for the algorithms and TAlgorithme, and for the output types
    // and TTypeSortie_VORSA.
    bsSkinRadioGroupMode = Groupe("bsSkinRadioGroupMode", N_("Mode"), {"Manuel", "Pas à pas", "Automatique"}, 2,
                                  GroupeMode, bsSkinGroupBoxMiseEnOeuvre);
    bsSkinRadioGroupAlgorithme = Groupe("bsSkinRadioGroupAlgorithme", N_("Algorithme"), {N_("Simple rampe"), N_("Approximations")},
                                        2, GroupeAlgorithme, bsSkinGroupBoxMiseEnOeuvre);
    bsSkinLabelVitesseProcessus = Etiquette("bsSkinLabelVitesseProcessus", Tr("Vitesse du processus"), bsSkinGroupBoxMiseEnOeuvre);
    bsSkinLabelMoins = Etiquette("bsSkinLabelMoins", "-", bsSkinGroupBoxMiseEnOeuvre);
    bsSkinLabelPlus = Etiquette("bsSkinLabelPlus", "+", bsSkinGroupBoxMiseEnOeuvre);
    bsSkinTrackBarVitesse = new QSlider(Qt::Horizontal, bsSkinGroupBoxMiseEnOeuvre);
    bsSkinTrackBarVitesse->setObjectName("bsSkinTrackBarVitesse");
    bsSkinTrackBarVitesse->setRange(0, 100);
    bsSkinTrackBarVitesse->setValue(50);
    bsSkinCheckRadioBoxModePermanent = new QCheckBox(Tr("Mode Permanent"), bsSkinGroupBoxMiseEnOeuvre);
    bsSkinCheckRadioBoxModePermanent->setObjectName("bsSkinCheckRadioBoxModePermanent");
    bsSkinCheckRadioBox1 = new QCheckBox(Tr("Ajouter les courbes"), bsSkinGroupBoxMiseEnOeuvre);
    bsSkinCheckRadioBox1->setObjectName("bsSkinCheckRadioBox1");
    bsSkinCheckRadioBox1->hide();
    bsSkinLabel1 = Etiquette("bsSkinLabel1", Tr("Comparateur"), bsSkinGroupBoxMiseEnOeuvre);
    VrLedComparateur = new TVrLed(QString(), bsSkinGroupBoxMiseEnOeuvre);
    VrLedComparateur->setObjectName("VrLedComparateur");
    bsSkinButtonStart = new QPushButton(Tr("Démarrer"), bsSkinGroupBoxMiseEnOeuvre);
    bsSkinButtonStart->setObjectName("bsSkinButtonStart");
    bsSkinButtonRAZ = new QPushButton(Tr("R.A.Z."), bsSkinGroupBoxMiseEnOeuvre);
    bsSkinButtonRAZ->setObjectName("bsSkinButtonRAZ");
    m->addWidget(bsSkinRadioGroupMode, 0, 0, 1, 4);
    m->addWidget(bsSkinRadioGroupAlgorithme, 1, 0, 1, 4);
    m->addWidget(bsSkinLabelVitesseProcessus, 2, 0, 1, 4);
    m->addWidget(bsSkinLabelMoins, 3, 0);
    m->addWidget(bsSkinTrackBarVitesse, 3, 1, 1, 2);
    m->addWidget(bsSkinLabelPlus, 3, 3);
    m->addWidget(bsSkinCheckRadioBoxModePermanent, 4, 0, 1, 2);
    m->addWidget(bsSkinCheckRadioBox1, 4, 2, 1, 2);
    m->addWidget(bsSkinLabel1, 5, 0);
    m->addWidget(VrLedComparateur, 5, 1);
    m->addWidget(bsSkinButtonStart, 5, 2);
    m->addWidget(bsSkinButtonRAZ, 5, 3);
    l->addWidget(bsSkinGroupBoxMiseEnOeuvre);

    bsSkinGroupBoxSA1 = new QGroupBox("SA1", bsSkinPanel1);
    bsSkinGroupBoxSA1->setObjectName("bsSkinGroupBoxSA1");
    auto* s = new QGridLayout(bsSkinGroupBoxSA1);
    bsSkinRadioGroupTypeSortie = Groupe("bsSkinRadioGroupTypeSortie", "Type", {"Constante", "Sinus", "Triangle"}, 1,
                                        GroupeTypeSortie, bsSkinGroupBoxSA1);
    bsSkinLabelValeurSortie = Etiquette("bsSkinLabelValeurSortie", Tr("Valeur :"), bsSkinGroupBoxSA1);
    bsSkinLabelMoinsSA1 = Etiquette("bsSkinLabelMoinsSA1", "-", bsSkinGroupBoxSA1);
    bsSkinLabelPlusSA1 = Etiquette("bsSkinLabelPlusSA1", "+", bsSkinGroupBoxSA1);
    bsSkinTrackBarValeurSA1 = new QSlider(Qt::Horizontal, bsSkinGroupBoxSA1);
    bsSkinTrackBarValeurSA1->setObjectName("bsSkinTrackBarValeurSA1");
    bsSkinTrackBarValeurSA1->setRange(0, 10000);
    bsSkinCheckRadioBoxSortieRapide = new QCheckBox(Tr("Fréquence x 20"), bsSkinGroupBoxSA1);
    bsSkinCheckRadioBoxSortieRapide->setObjectName("bsSkinCheckRadioBoxSortieRapide");
    s->addWidget(bsSkinRadioGroupTypeSortie, 0, 0, 1, 3);
    s->addWidget(bsSkinLabelValeurSortie, 1, 0, 1, 3);
    s->addWidget(bsSkinLabelMoinsSA1, 2, 0);
    s->addWidget(bsSkinTrackBarValeurSA1, 2, 1);
    s->addWidget(bsSkinLabelPlusSA1, 2, 2);
    s->addWidget(bsSkinCheckRadioBoxSortieRapide, 3, 0, 1, 3);
    l->addWidget(bsSkinGroupBoxSA1);
    l->addStretch(1);

    // idClicked answers to user clicks and not to setChecked, so ticking a radio button from a MAJ
    // method does not come back here. The group box, not the button group, is passed as the
    // sender, because ActionFiche compares against the box.
    connect(GroupeMode, &QButtonGroup::idClicked, this, [this] { ActionFiche(bsSkinRadioGroupMode); });
    connect(GroupeAlgorithme, &QButtonGroup::idClicked, this, [this] { ActionFiche(bsSkinRadioGroupAlgorithme); });
    connect(GroupeTypeSortie, &QButtonGroup::idClicked, this, [this] { ActionFiche(bsSkinRadioGroupTypeSortie); });
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{bsSkinButtonStart, bsSkinButtonRAZ,
                                                                      bsSkinCheckRadioBoxModePermanent,
                                                                      bsSkinCheckRadioBoxSortieRapide})
        connect(b, &QAbstractButton::clicked, this, [this, b] { ActionFiche(b); });
    // Unlike clicked, valueChanged also fires when the code calls setValue; this is why the MAJ
    // methods raise fMAJ around it.
    for (QSlider* t : {bsSkinTrackBarVitesse, bsSkinTrackBarValeurSA1})
        connect(t, &QSlider::valueChanged, this, [this, t] { ActionFiche(t); });
}

TFrameCAN::~TFrameCAN() {
    // Withdraws the frame from the board, which would otherwise keep a dangling pointer. The
    // comparison matters: if another frame has since been registered, that one must stay. The
    // board is looked up through PlatineADDAExistante here instead of Platine(), and may be null.
    if (TPlatineADDA* p = fPlatine ? fPlatine : PlatineADDAExistante(); p && p->FrameCAN() == this) p->SetFrameCAN(nullptr);
}

// A board given to the constructor takes precedence; otherwise PlatineADDA() is asked anew at each
// call and its result is not kept.
TPlatineADDA* TFrameCAN::Platine() const { return fPlatine ? fPlatine : PlatineADDA(); }

void TFrameCAN::MAJComparateur() {
    if (TPlatineADDA* p = Platine()) VrLedComparateur->SetActive(p->Comparateur());
}

void TFrameCAN::MAJVitesse() {
    TPlatineADDA* p = Platine();
    if (!p || bsSkinTrackBarVitesse->value() == p->Vitesse()) return;
    fMAJ = true;
    bsSkinTrackBarVitesse->setValue(p->Vitesse());
    fMAJ = false;
}

void TFrameCAN::MAJPresent() {
    TPlatineADDA* p = Platine();
    // Without a present board the conversion controls are greyed out; the SA1 box is left as it
    // is.
    bsSkinGroupBoxMiseEnOeuvre->setEnabled(p && p->Present());
}

// Shows the controls that suit the mode. Manual: reset, without algorithm, speed or start. Step by
// step: algorithm, start and reset. Automatic: algorithm, speed, permanent mode and start, without
// reset.
void TFrameCAN::MAJModeEtAlgorithme() {
    TPlatineADDA* p = Platine();
    if (!p) return;
    const TMode mode = p->Mode();
    const bool automatique = mode == TM_Automatique;
    bsSkinRadioGroupAlgorithme->setVisible(mode != TM_Manuelle);
    for (QWidget* w : std::initializer_list<QWidget*>{bsSkinTrackBarVitesse, bsSkinLabelMoins, bsSkinLabelPlus,
                                                      bsSkinLabelVitesseProcessus, bsSkinCheckRadioBoxModePermanent})
        w->setVisible(automatique);
    bsSkinButtonRAZ->setVisible(!automatique);
    bsSkinButtonStart->setVisible(mode != TM_Manuelle);
    fMAJ = true;
    // button() returns null for an id that has no item, so a value added to the enumeration needs
    // its radio button in the constructor too.
    if (GroupeMode->checkedId() != mode) GroupeMode->button(mode)->setChecked(true);
    if (GroupeAlgorithme->checkedId() != p->Algorithme()) GroupeAlgorithme->button(p->Algorithme())->setChecked(true);
    fMAJ = false;
    // The start button's caption depends on the mode as well as on the machine's state, so a mode
    // change has to refresh it.
    MAJMachineEtat();
}

// The start button has three captions: "Démarrer" when idle and, during a conversion, "Pas
// Suivant" step by step or "Stopper" in the other modes.
void TFrameCAN::MAJMachineEtat() {
    TPlatineADDA* p = Platine();
    if (!p) return;
    const bool enCours = p->MachineConvertion() != MC_Idle;
    if (p->Mode() == TM_PasAPas)
        bsSkinButtonStart->setText(enCours ? Tr("Pas Suivant") : Tr("Démarrer"));
    else
        bsSkinButtonStart->setText(enCours ? Tr("Stopper") : Tr("Démarrer"));
    // The mode cannot be changed from the panel while a conversion is under way.
    bsSkinRadioGroupMode->setEnabled(!enCours);
}

void TFrameCAN::MAJSortie() {
    TPlatineADDA* p = Platine();
    if (!p) return;
    fMAJ = true;
    const TTypeSortie_VORSA type = p->TypeSortie();
    bsSkinCheckRadioBoxSortieRapide->setVisible(type != TSP_Constante);
    // The slider sets the level of a constant output, so it is locked for the other types, yet it
    // still follows the board's value on the next line.
    bsSkinTrackBarValeurSA1->setEnabled(type == TSP_Constante);
    if (bsSkinTrackBarValeurSA1->value() != p->ValeurSA1Numerique()) bsSkinTrackBarValeurSA1->setValue(p->ValeurSA1Numerique());
    bsSkinRadioGroupTypeSortie->setEnabled(p->ModePermanent());
    char texte[64];
    // printf writes the decimal mark of the C locale, which may be a point or a comma, so both are
    // replaced. With a comma as the program's separator, 2.5 is printed as "2.50" and shown as
    // "2,50".
    std::snprintf(texte, sizeof texte, "%2.2f", p->ValeurSA1());
    for (char* c = texte; *c; ++c)
        if (*c == '.' || *c == ',') *c = PiroxSeparateurDecimal();
    // The translated format with the number in the program's decimal notation.
    bsSkinLabelValeurSortie->setText(Tr("Valeur : %2.2f Volt").replace("%2.2f", QString::fromLatin1(texte)));
    if (GroupeTypeSortie->checkedId() != type) GroupeTypeSortie->button(type)->setChecked(true);
    bsSkinCheckRadioBoxSortieRapide->setChecked(p->SortieRapide());
    fMAJ = false;
}

// Passes one user action to the board; nothing here refreshes the panel. Calls made while fMAJ is
// set come from the panel's own updates and are dropped.
void TFrameCAN::ActionFiche(QObject* Sender) {
    TPlatineADDA* p = Platine();
    if (fMAJ || !p) return;
    if (Sender == bsSkinRadioGroupTypeSortie) {
        // checkedId() is -1 when no item is checked; the max turns that into item 0 rather than an
        // invalid enumeration value.
        p->SetTypeSortie(static_cast<TTypeSortie_VORSA>(std::max(0, GroupeTypeSortie->checkedId())));
    } else if (Sender == bsSkinCheckRadioBoxSortieRapide) {
        p->SetSortieRapide(bsSkinCheckRadioBoxSortieRapide->isChecked());
    } else if (Sender == bsSkinButtonRAZ) {
        p->SetMachineConvertion(MC_Idle);
        p->InitSequenceComplete();
    } else if (Sender == bsSkinButtonStart) {
        // One call serves for starting, stopping and the next step; the board decides which from
        // its own state.
        p->StartStopNextSequence();
    } else if (Sender == bsSkinRadioGroupMode) {
        p->SetMode(static_cast<TMode>(std::max(0, GroupeMode->checkedId())));
    } else if (Sender == bsSkinRadioGroupAlgorithme) {
        p->SetAlgorithme(static_cast<TAlgorithme>(std::max(0, GroupeAlgorithme->checkedId())));
    } else if (Sender == bsSkinTrackBarVitesse) {
        p->SetVitesse(bsSkinTrackBarVitesse->value());
    } else if (Sender == bsSkinTrackBarValeurSA1) {
        p->SetValeurSA1Numerique(bsSkinTrackBarValeurSA1->value());
    } else if (Sender == bsSkinCheckRadioBoxModePermanent) {
        p->SetModePermanent(bsSkinCheckRadioBoxModePermanent->isChecked());
    }
}
