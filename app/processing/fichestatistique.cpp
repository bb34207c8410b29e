/*
 * Turns a slider position into a block size and has the processing library compute the chosen
 * statistic for each block. NbPoint makes that conversion for both the label and Calcul, so the
 * two agree. What is saved is the statistic's number and the slider position; AppliqueData puts
 * them back, silently or with the slider's change signal. Moving the slider runs the calculation
 * again once saved data exist.
 */
#include "app/processing/fichestatistique.h"

#include "app/processing/datapourstatistique.h"
#include "app/processing/gestionobjetcom.h"
#include "app/processing/glissiere.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/fctlin.h"
#include "shared/safecall.h"
#include "shared/traitementcourbes.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

TFicheStatistique::TFicheStatistique(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Statistique")));
    LayoutSpecifique->addWidget(
        new QLabel(QString::fromStdString(i18n::_("Nombre de points")), ZoneSpecifique));
    TrackBarNbPoint = Glissiere(*LayoutSpecifique, ZoneSpecifique, 0, 1000, 100,
                                "Régler ici le nombre de points pour le traitement", {});
    TrackBarNbPoint->setObjectName("TrackBarNbPoint");
    LabelNbpointTraitement = new QLabel(ZoneSpecifique);
    LayoutSpecifique->addWidget(LabelNbpointTraitement);
    bsSkinRadioGroupTypeStatistique =
        GroupeRadio(*LayoutSpecifique, ZoneSpecifique, N_("Type de statistiques"),
                    {"Minimum", "Maximum", "Moyenne", N_("Ecart type"), N_("Variance"), N_("Variance totale"),
                     N_("Norme euclidienne"), N_("Somme"), N_("Somme des carrés")},
                    2, 2);
    connect(TrackBarNbPoint, &QSlider::valueChanged, this,
            [this] { ExecuteAction([this] { TrackBarNbPointChange(); }); });
    TMemorisationTraitement& m = Memoire();
    m.SetNomDefautNouveau(MsgStatistiqueDe());
    m.FXSpecifique = true;
    m.class_traitement = TFctGuid::StringToGuidSecurise("{6E4A1B59-3265-447E-9837-4BD1C0B82BBB}");
    HelpContext = 1050;
    LabelNbpointTraitement->setText(QString::number(NbPoint()));
}

// The block size is a fraction of the number of source points: a factor of 0.01 on 10000 points
// gives 100. A result below 3 becomes 2. Without a source, 50 points are assumed, so that the
// label has something to show.
int32_t TFicheStatistique::NbPoint() {
    const double l = TFctLin::LinToLnClassique(TrackBarNbPoint->value() / 1000.0);
    ComPtr<ICourbe2D> s = Memoire().FournirSource();
    if (!s) return ArrondiPair(50 * l);
    const int32_t n = ArrondiPair(NbDataCourbe(s) * l);
    return n < 3 ? 2 : n;
}

void TFicheStatistique::Calcul() {
    ComPtr<ICourbe2D> resultat = Memoire().FournirDestination();
    OleCheck(Objets().fTraitementCourbe2D->Statistique(Memoire().FournirSource().Get(), resultat.Get(),
                                                       bsSkinRadioGroupTypeStatistique->checkedId(),
                                                       NbPoint()));
    // Only a curve just created gets this style; one that existed before keeps its own.
    if (NouvelleCourbe && resultat) OleCheck(VariableTraitement(resultat, false)->Set_Style(6));
}

std::string TFicheStatistique::GetDataTraitementSpecifique() {
    // The slider position is saved, not the number of points, so the block size follows the length
    // of the source it is applied to.
    return TDataPourStatistique::GetData(bsSkinRadioGroupTypeStatistique->checkedId(),
                                         TrackBarNbPoint->value());
}

void TFicheStatistique::AppliqueData(bool avecChangement) {
    // Starting values, which stand wherever SetData leaves them as they are.
    int32_t type = 2, position = 500;
    TDataPourStatistique::SetData(Memoire().GetData(), type, position);
    if (avecChangement) {
        TrackBarNbPoint->setValue(position);
    } else {
        // Without the blocker setValue would send valueChanged, and TrackBarNbPointChange could
        // start a calculation while the settings are only being put back.
        const QSignalBlocker bloque(TrackBarNbPoint);
        TrackBarNbPoint->setValue(position);
    }
    // A number without a button leaves the current choice as it is.
    if (QAbstractButton* b = bsSkinRadioGroupTypeStatistique->button(type)) b->setChecked(true);
}

// The argument is not read: AppliqueData takes the text from Memoire().
void TFicheStatistique::SetDataTraitementSpecifique(const std::string&) {
    AppliqueData(false);
}

void TFicheStatistique::InitDataTraitementSpecifique() {
    // Does nothing as long as the constructor has not made the slider.
    if (!TrackBarNbPoint) return;
    bsSkinRadioGroupTypeStatistique->button(2)->setChecked(true);
    TrackBarNbPoint->setValue(100);
}

void TFicheStatistique::PanelSourceDragDrop(const TInfoDragDrop& aInfo) {
    TFicheTraitementBase::PanelSourceDragDrop(aInfo);
    AppliqueData(true);
}

void TFicheStatistique::TrackBarNbPointChange() {
    LabelNbpointTraitement->setText(QString::number(NbPoint()));
    // Until data have been saved, a move of the slider changes only the label.
    if (!Memoire().GetData().empty()) EffectuerCalcul();
}
