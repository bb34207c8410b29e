/*
 * Holds the settings of one analog output: wave type, bounds, period count or frequency, duty
 * cycle, or a curve of the document. The pressed button is the wave type, with no separate field,
 * so TypeSelectionne reads the buttons and SelectionneType sets them. User choices go through
 * BoutonsortieSinusClick, which settles the buttons, shows the controls that fit and ends with
 * MAJGBF. The curve menu belongs to the owner: the panel emits DemandeCourbes and gets the answer
 * through ChoisirCourbe.
 */
#include "app/acquisition/frameemissionparam.h"

#include "app/acquisition/hoteacquisition.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/fctguid.h"
#include "core/program/gestionmanager.h"
#include "shared/safecall.h"
#include "shared/courbes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }
} // namespace

TFrameEmissionParam::TFrameEmissionParam(QWidget* parent) : QWidget(parent) {
    IDFCourbeUtilisateur = GUIDToString(GUID_NULL);
    auto* v = new QVBoxLayout(this);
    CaseSortieActive = new QCheckBox(Tr(" Sortie active"), this);
    CaseSortiePermanent = new QCheckBox(Tr(" Permanent"), this);
    CaseSortiePermanent->hide();
    v->addWidget(CaseSortieActive);
    v->addWidget(CaseSortiePermanent);
    bsSkinPanelSortie = new QWidget(this);
    v->addWidget(bsSkinPanelSortie);
    v->addStretch();
    auto* g = new QGridLayout(bsSkinPanelSortie);
    auto bouton = [&](const char* texte, int ligne, int col) {
        auto* b = new QPushButton(Tr(texte), bsSkinPanelSortie);
        b->setCheckable(true);
        g->addWidget(b, ligne, col);
        return b;
    };
    BoutonsortieSinus = bouton("Sinus", 0, 0);
    BoutonsortieCarre = bouton(N_("Carré"), 0, 1);
    BoutonsortieRampe = bouton("Rampe", 0, 2);
    BoutonsortieConstante = bouton("Constante", 1, 0);
    BoutonsortieTriangle = bouton(N_("Triangle"), 1, 1);
    BoutonsortieUtilisateur = bouton("Courbes", 1, 2);
    fGroupe = new QButtonGroup(this);
    // Qt refuses to uncheck the checked button of an exclusive group, and the code below has to
    // release buttons one by one, so the handlers keep a single one pressed themselves.
    fGroupe->setExclusive(false);
    for (QPushButton* b : {BoutonsortieSinus, BoutonsortieCarre, BoutonsortieRampe, BoutonsortieConstante,
                           BoutonsortieTriangle, BoutonsortieUtilisateur})
        fGroupe->addButton(b);
    BoutonsortieSinus->setChecked(true);

    LabelMinimumSortie = new QLabel(Tr("Minimum"), bsSkinPanelSortie);
    TrackBarMinimumSortie = new QDoubleSpinBox(bsSkinPanelSortie);
    TrackBarMinimumSortie->setRange(-10, 10);
    TrackBarMinimumSortie->setSingleStep(1);
    TrackBarMinimumSortie->setValue(-5);
    LabelMaximumSortie = new QLabel(Tr("Maximum"), bsSkinPanelSortie);
    TrackBarMaximumSortie = new QDoubleSpinBox(bsSkinPanelSortie);
    TrackBarMaximumSortie->setRange(-10, 10);
    TrackBarMaximumSortie->setSingleStep(1);
    TrackBarMaximumSortie->setValue(5);
    LabelNbPeriodeSortie = new QLabel(Tr("Nb. de  Périodes"), bsSkinPanelSortie);
    TrackEditNbPeriodeSortie = new QSpinBox(bsSkinPanelSortie);
    TrackEditNbPeriodeSortie->setRange(1, 10);
    TrackEditNbPeriodeSortie->setValue(1);
    bsSkinSpinEditFrequence = new QSpinBox(bsSkinPanelSortie);
    bsSkinSpinEditFrequence->setRange(1, 500000);
    bsSkinSpinEditFrequence->setSingleStep(100);
    bsSkinSpinEditFrequence->setValue(1000);
    bsSkinSpinEditFrequence->hide();
    bsSkinStdLabelRapportCyclique = new QLabel(Tr("Rapport cyclique en %"), bsSkinPanelSortie);
    bsSkinSpinEditRapportCyclique = new QSpinBox(bsSkinPanelSortie);
    bsSkinSpinEditRapportCyclique->setRange(1, 99);
    bsSkinSpinEditRapportCyclique->setValue(50);
    bsSkinStdLabelRapportCyclique->hide();
    bsSkinSpinEditRapportCyclique->hide();
    g->addWidget(LabelMinimumSortie, 2, 0);
    g->addWidget(TrackBarMinimumSortie, 2, 1, 1, 2);
    g->addWidget(LabelMaximumSortie, 3, 0);
    g->addWidget(TrackBarMaximumSortie, 3, 1, 1, 2);
    g->addWidget(LabelNbPeriodeSortie, 4, 0);
    g->addWidget(TrackEditNbPeriodeSortie, 4, 1);
    g->addWidget(bsSkinSpinEditFrequence, 4, 2);
    g->addWidget(bsSkinStdLabelRapportCyclique, 5, 0);
    g->addWidget(bsSkinSpinEditRapportCyclique, 5, 1, 1, 2);
    bsSkinPanelSortie->hide();

    // The boxes and buttons are connected to clicked, which setChecked does not emit: code that
    // changes them must call the update itself.
    connect(CaseSortieActive, &QCheckBox::clicked, this, [this] { CaseSortieActiveClick(); });
    connect(CaseSortiePermanent, &QCheckBox::clicked, this, [this] { BoutonsortieSinusClick(CaseSortiePermanent); });
    // A click on the button already pressed has just released it; the loop presses it again, so
    // the wave type is never lost.
    for (QPushButton* b : {BoutonsortieSinus, BoutonsortieCarre, BoutonsortieRampe, BoutonsortieConstante,
                           BoutonsortieTriangle})
        connect(b, &QPushButton::clicked, this, [this, b] {
            // One member of the group stays pressed.
            for (QAbstractButton* a : fGroupe->buttons()) a->setChecked(a == b);
            BoutonsortieSinusClick(b);
            Modifie();
        });
    // Qt has toggled the button before this runs, so the inversion restores its former state. If
    // the menu is closed without a choice, the previous wave stays selected.
    connect(BoutonsortieUtilisateur, &QPushButton::clicked, this, [this] {
        // The button shows the curve menu; the pressed state follows the choice.
        BoutonsortieUtilisateur->setChecked(!BoutonsortieUtilisateur->isChecked());
        emit DemandeCourbes(QCursor::pos());
    });
    // The test is on the panel's own signals: blocking them silences all five fields at once.
    auto maj = [this] {
        if (!signalsBlocked()) HoteAcquisition().MAJGBF();
    };
    connect(TrackBarMinimumSortie, &QDoubleSpinBox::valueChanged, this, maj);
    connect(TrackBarMaximumSortie, &QDoubleSpinBox::valueChanged, this, maj);
    connect(TrackEditNbPeriodeSortie, &QSpinBox::valueChanged, this, maj);
    connect(bsSkinSpinEditFrequence, &QSpinBox::valueChanged, this, maj);
    connect(bsSkinSpinEditRapportCyclique, &QSpinBox::valueChanged, this, maj);
}

void TFrameEmissionParam::Modifie() { HoteAcquisition().DocumentModifie(); }

// setRange clamps the present values: with a card from 0 to 5, a minimum of -5 becomes 0. The
// blocker keeps that from calling MAJGBF. Availability has its own field because a widget's
// isVisible is also false when a parent is hidden.
void TFrameEmissionParam::InitCarte(bool aModePermanentDispo, double aValeurMin, double aValeurMax) {
    CaseSortiePermanent_visible = aModePermanentDispo;
    CaseSortiePermanent->setVisible(aModePermanentDispo);
    for (QDoubleSpinBox* s : {TrackBarMinimumSortie, TrackBarMaximumSortie}) {
        const QSignalBlocker b(s);
        s->setRange(aValeurMin, aValeurMax);
    }
}

// Back to an inactive sine from -5 to 5 with one period, without calling MAJGBF. The values are
// still clamped to the range set by InitCarte.
void TFrameEmissionParam::InitialisationAffichage() {
    CaseSortieActive->setChecked(false);
    bsSkinPanelSortie->hide();
    SelectionneType(TS_Sinus);
    const QSignalBlocker b1(TrackBarMinimumSortie), b2(TrackBarMaximumSortie), b3(TrackEditNbPeriodeSortie);
    TrackBarMinimumSortie->setValue(-5);
    TrackBarMaximumSortie->setValue(5);
    TrackEditNbPeriodeSortie->setValue(1);
}

void TFrameEmissionParam::CaseSortieActiveClick() {
    bsSkinPanelSortie->setVisible(CaseSortieActive->isChecked());
    THoteAcquisition& h = HoteAcquisition();
    h.DocumentModifie();
    h.SortieActiveChange();
    h.MAJGBF();
}

// With no button pressed the answer is TS_Sinus, which BoutonsortieSinusClick uses to spot that
// case.
TTypeSortie TFrameEmissionParam::TypeSelectionne() const {
    if (BoutonsortieSinus->isChecked()) return TS_Sinus;
    if (BoutonsortieTriangle->isChecked()) return TS_Triangle;
    if (BoutonsortieCarre->isChecked()) return TS_Carre;
    if (BoutonsortieConstante->isChecked()) return TS_Constante;
    if (BoutonsortieRampe->isChecked()) return TS_Rampe;
    if (BoutonsortieUtilisateur->isChecked()) return TS_Utilisateur;
    return TS_Sinus;
}

// Moves the buttons only; the visible fields and the generator are updated by
// BoutonsortieSinusClick.
void TFrameEmissionParam::SelectionneType(TTypeSortie t) {
    BoutonsortieSinus->setChecked(t == TS_Sinus);
    BoutonsortieCarre->setChecked(t == TS_Carre);
    BoutonsortieRampe->setChecked(t == TS_Rampe);
    BoutonsortieConstante->setChecked(t == TS_Constante);
    BoutonsortieTriangle->setChecked(t == TS_Triangle);
    BoutonsortieUtilisateur->setChecked(t == TS_Utilisateur);
}

// The identifier must be stored before the last call, which looks the curve up to decide which
// fields to show.
void TFrameEmissionParam::ChoisirCourbe(const std::string& idf, const std::string& nom, uint32_t crc) {
    BoutonsortieUtilisateur->setText(QString::fromStdString(nom));
    IDFCourbeUtilisateur = idf;
    fCRC_DATA = crc;
    BoutonsortieSinusClick(BoutonsortieUtilisateur);
}

// Sender selects one of three cases: the curve button releases the five waves, any other object
// releases the curve button, and null leaves the buttons as they are. The display and the
// generator are refreshed in all three.
void TFrameEmissionParam::BoutonsortieSinusClick(QObject* Sender) {
    if (Sender == BoutonsortieUtilisateur) {
        for (QPushButton* b : {BoutonsortieSinus, BoutonsortieCarre, BoutonsortieRampe, BoutonsortieConstante,
                               BoutonsortieTriangle})
            b->setChecked(false);
        BoutonsortieUtilisateur->setChecked(true);
    } else if (Sender) {
        BoutonsortieUtilisateur->setChecked(false);
        // Clicking Permanent while a curve is chosen releases the curve button and leaves nothing
        // pressed; the sine then takes over.
        if (TypeSelectionne() == TS_Sinus && !BoutonsortieSinus->isChecked()) BoutonsortieSinus->setChecked(true);
    }
    const bool permanent = CaseSortiePermanent->isChecked();
    LabelNbPeriodeSortie->setText(permanent ? Tr("Fréquence") : Tr("Nb. de Périodes"));
    const bool carre = BoutonsortieCarre->isChecked();
    bsSkinStdLabelRapportCyclique->setVisible(carre);
    bsSkinSpinEditRapportCyclique->setVisible(carre);
    const bool courbe = BoutonsortieUtilisateur->isChecked();
    const bool constante = BoutonsortieConstante->isChecked();
    // Stays false when the curve is not found: a failed search is tolerated here.
    bool avecX = false;
    if (courbe && !TFctGuid::StringGuidisNull(IDFCourbeUtilisateur)) {
        if (TGestionManager* hub = GetGestionManager()) {
            ComPtr<ICourbe2D> c;
            if (!Failed(hub->FManagerCourbe2D()->RechercherCourbeParIDF(
                    TFctGuid::StringToGuidSecurise(IDFCourbeUtilisateur), c.Put())) &&
                c) {
                WordBool x = WB_FALSE;
                OleCheck(c->Get_AvecX(&x));
                avecX = x != WB_FALSE;
            }
        }
    }
    const bool maximum = !constante && !courbe;
    LabelMaximumSortie->setVisible(maximum);
    TrackBarMaximumSortie->setVisible(maximum);
    // Visible exactly when one of the two fields it names is. A sine has the period count or the
    // frequency, a constant neither, and a curve only the frequency, in permanent mode and if
    // avecX is false.
    LabelNbPeriodeSortie->setVisible(!(avecX || (!maximum && (!permanent || constante))));
    TrackEditNbPeriodeSortie->setVisible(maximum && !permanent);
    bsSkinSpinEditFrequence->setVisible(permanent && !constante && !avecX);
    LabelMinimumSortie->setVisible(!courbe);
    TrackBarMinimumSortie->setVisible(!courbe);
    // A constant has one level, entered in the minimum field under another caption.
    LabelMinimumSortie->setText(constante ? Tr("Valeur") : Tr("Minimum"));
    HoteAcquisition().MAJGBF();
}
