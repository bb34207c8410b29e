/*
 * Applies the library's Bezier smoothing with the slider's value as strength. That value is also
 * the data kept for a source: it is written as plain text, read back into the slider, and reset to
 * 3 for a source without data. A slider move updates the hidden label and recalculates when the
 * memory already holds data.
 */
#include "app/processing/fichelissage.h"

#include "app/processing/gestionobjetcom.h"
#include "app/processing/glissiere.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "shared/safecall.h"
#include "shared/traitementcourbes.h"

#include <QLabel>
#include <QSlider>

TFicheLissage::TFicheLissage(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Lissage d'une courbe")));
    TrackBarModulo = Glissiere(*LayoutSpecifique, ZoneSpecifique, 3, 20, 3, "Régler ici le modulo du lissage",
                               {"Faible", "Fort"});
    TrackBarModulo->setObjectName("TrackBarModulo");
    LabelModulo = new QLabel(QString::number(TrackBarModulo->value()), ZoneSpecifique);
    LabelModulo->setVisible(false);
    connect(TrackBarModulo, &QSlider::valueChanged, this,
            [this] { ExecuteAction([this] { TrackBarModuloChange(); }); });
    Memoire().SetNomDefautNouveau(MsgLissageDe());
    HelpContext = 1200;
}

void TFicheLissage::Calcul() {
    OleCheck(Objets().fTraitementCourbe2D->Bezier(
        Memoire().SourceEnPlace().Get(), Memoire().FournirDestination().Get(), TrackBarModulo->value()));
}

std::string TFicheLissage::GetDataTraitementSpecifique() {
    return std::to_string(TrackBarModulo->value());
}

void TFicheLissage::SetDataTraitementSpecifique(const std::string& aData) {
    // The current position is the fallback for text that cannot be read, and the slider itself
    // clamps to its range: "25" ends at 20.
    TrackBarModulo->setValue(EntierTexte(aData, TrackBarModulo->value()));
}

void TFicheLissage::InitDataTraitementSpecifique() {
    // The pointer is tested because a reset may come before the constructor has made the slider.
    if (TrackBarModulo) TrackBarModulo->setValue(3);
}

void TFicheLissage::TrackBarModuloChange() {
    LabelModulo->setText(QString::number(TrackBarModulo->value()));
    if (!Memoire().GetData().empty()) EffectuerCalcul();
}
