/*
 * Builds the controls for the measure type and the number of points, and turns their state into
 * what the base calculation reads. The checked radio button is the one store of the choice: id 1
 * is the mean, and ModeMoyenne() tests for it. PreEffectuerCalcul() hands that choice to the
 * memory before a run, and bsSkinRadioGroupTypeMesureClick() shows or hides the panels after a
 * click, a load or a reset. The slider acts through TrackBarNbPointChange(), which refreshes the
 * label and may start a calculation.
 */
#include "app/processing/fichefrequencebase.h"

#include "app/processing/glissiere.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

TFicheFrequenceBase::TFicheFrequenceBase(QWidget* parent, int aDebut) : TFicheTraitementBase(parent) {
    bsSkinRadioGroupTypeMesure = GroupeRadio(*LayoutSpecifique, ZoneSpecifique, N_("Type de mesure"),
                                             {N_("Instantanée"), N_("Moyenne (constante)")}, 1, 0, &CadreTypeMesure);
    PanneauPrecision = new QWidget(ZoneSpecifique);
    auto* l = new QVBoxLayout(PanneauPrecision);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QString::fromStdString(i18n::_("Précision :")), PanneauPrecision));
    TrackBarNbPoint = Glissiere(*l, PanneauPrecision, 1, 10, aDebut,
                                N_("Régler ici le nombre de points pour le traitement"), {N_("Min"), N_("Max")});
    TrackBarNbPoint->setObjectName("TrackBarNbPoint");
    bsSkinStdLabel2 = new QLabel(PanneauPrecision);
    l->addWidget(bsSkinStdLabel2);
    LayoutSpecifique->addWidget(PanneauPrecision);
    connect(bsSkinRadioGroupTypeMesure, &QButtonGroup::idClicked, this,
            [this] { bsSkinRadioGroupTypeMesureClick(); });
    connect(TrackBarNbPoint, &QSlider::valueChanged, this,
            [this] { ExecuteAction([this] { TrackBarNbPointChange(true); }); });
}

bool TFicheFrequenceBase::ModeMoyenne() const {
    return bsSkinRadioGroupTypeMesure->checkedId() == 1;
}

// The mean always uses 1 point. Otherwise the slider value is capped by the size of the source:
// position 8 on a curve of 5 points gives 5.
int32_t TFicheFrequenceBase::NbPoint() {
    if (ModeMoyenne()) return 1;
    int32_t n = TrackBarNbPoint->value();
    if (ComPtr<ICourbe2D> s = Memoire().FournirSource()) n = std::min(n, NbDataCourbe(s));
    return n;
}

void TFicheFrequenceBase::PreEffectuerCalcul() {
    NePasCreerLaCourbe = ModeMoyenne();
    // checkedId() is -1 when no button is checked, so the maximum turns that case into "0". The
    // supplement is set before the base method runs, which then works with the right entry.
    Memoire().SetSupplement(std::to_string(std::max(0, bsSkinRadioGroupTypeMesure->checkedId())));
    TFicheTraitementBase::PreEffectuerCalcul();
}

void TFicheFrequenceBase::bsSkinRadioGroupTypeMesureClick() {
    const bool instantanee = !ModeMoyenne();
    bsSkinPanelDestination->setVisible(instantanee);
    LabelDestination->setVisible(instantanee);
    PanneauPrecision->setVisible(instantanee);
}

void TFicheFrequenceBase::Lire(const std::string& aTexte, const std::string& aTag) {
    TFicheTraitementBase::Lire(aTexte, aTag);
    bsSkinRadioGroupTypeMesureClick();
}

std::string TFicheFrequenceBase::GetDataTraitementSpecifique() {
    return std::to_string(std::max(0, bsSkinRadioGroupTypeMesure->checkedId()));
}

void TFicheFrequenceBase::SetDataTraitementSpecifique(const std::string& aData) {
    // button() returns null for an id the group does not hold, and the current choice then stays.
    if (QAbstractButton* b = bsSkinRadioGroupTypeMesure->button(EntierTexte(aData, 0))) b->setChecked(true);
    // setChecked() from code emits no click signal, so the panels are brought in line by hand.
    bsSkinRadioGroupTypeMesureClick();
}

void TFicheFrequenceBase::InitDataTraitementSpecifique() {
    if (!bsSkinRadioGroupTypeMesure) return;
    bsSkinRadioGroupTypeMesure->button(0)->setChecked(true);
    bsSkinRadioGroupTypeMesureClick();
}

void TFicheFrequenceBase::TrackBarNbPointChange(bool aDepuisGlissiere) {
    bsSkinStdLabel2->setText(QString::number(NbPoint()));
    if (aDepuisGlissiere && !Memoire().GetData().empty()) EffectuerCalcul();
}

void TFicheFrequenceBase::showEvent(QShowEvent* e) {
    TFicheTraitementBase::showEvent(e);
    TrackBarNbPointChange(false);
}
