/*
 * Runs a chain of library passes that turn the source into a smooth resampled curve. Calcul()
 * first sorts and copies the source into a temporary curve, so the passes that work in place do
 * not touch the recorded data. The slider's strength decides whether smoothing passes frame the
 * interpolation. Moving the slider reruns the chain when the calculation button is enabled.
 */
#include "app/processing/ficheinterpolation.h"

#include "app/processing/gestionobjetcom.h"
#include "app/processing/glissiere.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/langue/messages.h"
#include "shared/safecall.h"
#include "shared/traitementcourbes.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

TFicheInterpolation::TFicheInterpolation(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Interpolation d'une courbe")));
    LayoutSpecifique->addWidget(new QLabel(QString::fromStdString(i18n::_("Lissage")), ZoneSpecifique));
    TrackBarModulo = Glissiere(*LayoutSpecifique, ZoneSpecifique, 2, 20, 2, N_("Régler ici le modulo du lissage"),
                               {N_("Faible"), N_("Fort")});
    TrackBarModulo->setObjectName("TrackBarModulo");
    LabelModulo = new QLabel(QString::number(TrackBarModulo->value()), ZoneSpecifique);
    LabelModulo->setVisible(false);
    connect(TrackBarModulo, &QSlider::valueChanged, this,
            [this] { ExecuteAction([this] { TrackBarModuloChange(); }); });
    TMemorisationTraitement& m = Memoire();
    m.SetNomDefautNouveau(MsgInterpolationDe() + " ");
    m.FSurAxeDroit = false;
    m.CopierUnite = true;
}

void TFicheInterpolation::Calcul() {
    ITraitementCourbe2D& t = *Objets().fTraitementCourbe2D;
    const int m = TrackBarModulo->value();
    ComPtr<ICourbe2D> source = Memoire().FournirSource(), resultat = Memoire().FournirDestination();
    ComPtr<ICourbe2D> travail = CourbeDeTravail();
    // Ties the working curve to this scope, so it is released as well when a failed pass leaves
    // through OleCheck().
    TLiberationCourbe liberation(travail);
    OleCheck(t.ValidationUniqueTrie(source.Get(), travail.Get()));
    // At strength 2, the slider's start, neither smoothing pass runs; at 3 the curve is smoothed
    // here and again after the spline.
    if (m >= 3) OleCheck(t.Bezier(travail.Get(), travail.Get(), m));
    OleCheck(t.InterpolationSegmentSouple(travail.Get(), travail.Get()));
    OleCheck(t.InterpolationSegmentSouple(travail.Get(), resultat.Get()));
    OleCheck(t.InterpolationSegmentSouple(resultat.Get(), resultat.Get()));
    // The spline starts from travail, not from the passes just written into resultat, which is its
    // target here.
    OleCheck(t.BCubicSpline(travail.Get(), resultat.Get()));
    if (m >= 3) OleCheck(t.Bezier(resultat.Get(), resultat.Get(), m));
}

void TFicheInterpolation::TrackBarModuloChange() {
    LabelModulo->setText(QString::number(TrackBarModulo->value()));
    if (BoutonCalcul->isEnabled()) EffectuerCalcul();
}
