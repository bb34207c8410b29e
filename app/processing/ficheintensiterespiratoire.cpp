/*
 * Adds a mass field to the rate window and feeds two source curves, the mass and the number of
 * points to the library. The field's text is both the input and the data kept for the source, so
 * saving and restoring go through it directly. Masse() turns that text into a number, and a mass
 * of 0 blocks the calculation with its own message. Typing in the field re-evaluates the button at
 * each change.
 */
#include "app/processing/ficheintensiterespiratoire.h"

#include "app/processing/gestionobjetcom.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/general.h"
#include "shared/safecall.h"
#include "shared/traitementspecifique.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>

#include <algorithm>
#include <cmath>

TFicheIntensiteRespiratoire::TFicheIntensiteRespiratoire(QWidget* parent) : TFicheFrequenceBase(parent, 1) {
    setWindowTitle(QString::fromStdString(i18n::_("Calcul de l'Intensité respiratoire")));
    LabelSource->setText(QString::fromStdString(i18n::_("O2 :")));
    // The choice between curve and mean has no use here; NbPoint() and the methods that store data
    // are overridden so that they do not depend on it.
    CadreTypeMesure->setVisible(false);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(QString::fromStdString(i18n::_("Masse :")), ZoneSpecifique));
    bsSkinEditMasse = new QLineEdit(ZoneSpecifique);
    bsSkinEditMasse->setObjectName("bsSkinEditMasse");
    // The validator limits the characters, not the form: "1e" or "1,2,3" can still be typed.
    // Masse() therefore has to cope with text that is no number.
    bsSkinEditMasse->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9,.Ee]*"), bsSkinEditMasse));
    ligne->addWidget(bsSkinEditMasse);
    ligne->addWidget(new QLabel(QString::fromStdString(i18n::_("kg")), ZoneSpecifique));
    LayoutSpecifique->insertLayout(0, ligne);
    connect(bsSkinEditMasse, &QLineEdit::textChanged, this,
            [this] { BoutonCalcul->setEnabled(BoutonCalculValide()); });
    TMemorisationTraitement& m = Memoire();
    m.SetNomDefautNouveau(i18n::_("Intensité respiratoire"));
    m.FNePASAfficher = true;
    m.FXSpecifique = true;
    m.FNomFixe = true;
    FSource2Active = true;
    Source2Visible(true);
    LabelSource2->setText(QString::fromStdString(i18n::_("Volume :")));
    HelpContext = 1053;
}

double TFicheIntensiteRespiratoire::Masse() const {
    const double m = StrToFloatSecurise(bsSkinEditMasse->text().toStdString());
    return std::isnan(m) ? 0 : m;
}

bool TFicheIntensiteRespiratoire::BoutonCalculValide() {
    // The field is tested for null because the check may be asked for before the constructor has
    // created it.
    return TFicheTraitementBase::BoutonCalculValide() && bsSkinEditMasse && Masse() != 0;
}

std::string TFicheIntensiteRespiratoire::RaisonCalculImpossible() {
    // The mass is blamed only when the base finds nothing else missing; otherwise the general
    // reason is given.
    if (TFicheTraitementBase::BoutonCalculValide() && bsSkinEditMasse && Masse() == 0)
        return i18n::_("Le calcul ne peut pas commencer : la masse du sujet n'a pas été indiquée.");
    return TFicheFrequenceBase::RaisonCalculImpossible();
}

int32_t TFicheIntensiteRespiratoire::NbPoint() {
    int32_t n = TrackBarNbPoint->value();
    // A short source limits the slider: position 10 on 4 points gives 4. Unlike the base version,
    // this one does not look at the measure type.
    if (ComPtr<ICourbe2D> s = Memoire().FournirSource()) n = std::min(n, NbDataCourbe(s));
    return n;
}

std::string TFicheIntensiteRespiratoire::GetDataTraitementSpecifique() {
    return bsSkinEditMasse->text().toStdString();
}
void TFicheIntensiteRespiratoire::SetDataTraitementSpecifique(const std::string& aData) {
    bsSkinEditMasse->setText(QString::fromStdString(aData));
}
void TFicheIntensiteRespiratoire::InitDataTraitementSpecifique() {
    if (bsSkinEditMasse) bsSkinEditMasse->clear();
}

void TFicheIntensiteRespiratoire::Calcul() {
    ComPtr<ICourbe2D> resultat = Memoire().FournirDestination();
    double valeur = 0;
    OleCheck(Objets().fTraitementSpecifique->IntensiteRespiratoire(
        Memoire().FournirSource().Get(), Memoire().FournirSource2().Get(), resultat.Get(), Masse(), NbPoint(),
        &valeur));
    // The style is set when the curve is created, so a recalculation leaves the style of an
    // existing curve alone.
    if (NouvelleCourbe && resultat) OleCheck(VariableTraitement(resultat, false)->Set_Style(6));
}
