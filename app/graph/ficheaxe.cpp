/*
 * Builds and runs the dialog that edits an axis's bounds. Appel creates a dialog for one call,
 * fills it from the caller's variables, runs it modally or through an installed responder, and
 * writes the variables back only after acceptance and a check of the values.
 * CaseConcordanceZeroClick depends on the mode and ratio that Appel stores in the dialog, so these
 * must be set before it runs. The responder is shared by all calls until it is replaced.
 */
#include "app/graph/ficheaxe.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph/uniteedit.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <cmath>
#include <stdexcept>

namespace {
QString Tr(const std::string& t) {
    return QString::fromStdString(i18n::_(t));
}
// The edit's value, refused with the edit's own message when the axis cannot hold it (not cut).
double ValeurAxe(TbsSkinUniteEdit* e, const std::string& champ) {
    const double v = e->Value();
    // The finiteness test turns away NaN and infinities; the limit itself is allowed, with either
    // sign.
    if (std::isfinite(v) && std::abs(v) <= kBorneAxe) return v;
    std::string m = i18n::_("Le champ %s n'est pas valide");
    const size_t k = m.find("%s");
    // The field name goes in place of the marker in the translated text; a translation without the
    // marker is used as it is.
    if (k != std::string::npos) m.replace(k, 2, champ);
    throw std::invalid_argument(m);
}

std::function<int(TFicheAxe&)>& Repondeur() {
    // Created on the first call and returned by reference, so InstalleRepondeur can assign to the
    // same object that Appel reads.
    static std::function<int(TFicheAxe&)> r;
    return r;
}
} // namespace

TFicheAxe::TFicheAxe(QWidget* parent) : TFicheBaseSkin(parent) {
    setObjectName("FicheAxe");
    setWindowFlag(Qt::Tool);
    setModal(true);
    // The layout and the widgets are children of the dialog, so Qt deletes them with it and no
    // member needs a delete.
    auto* g = new QGridLayout(this);
    bsSkinStdLabelMin = new QLabel(Tr("Minimum"), this);
    bsSkinStdLabelMin->setObjectName("bsSkinStdLabelMin");
    bsSkinStdLabel2 = new QLabel(Tr("Maximum"), this);
    bsSkinStdLabel2->setObjectName("bsSkinStdLabel2");
    bsSkinEditMin = new TbsSkinUniteEdit(this);
    bsSkinEditMin->setObjectName("bsSkinEditMin");
    bsSkinEditMin->SetNomDuChampPourErreur(i18n::_("Minimum"));
    bsSkinEditMax = new TbsSkinUniteEdit(this);
    bsSkinEditMax->setObjectName("bsSkinEditMax");
    bsSkinEditMax->SetNomDuChampPourErreur(i18n::_("Maximum"));
    CaseConcordanceZero = new QCheckBox(Tr("Concordance des zéros"), this);
    CaseConcordanceZero->setObjectName("CaseConcordanceZero");
    bsSkinCheckRadioBoxEchelleLog = new QCheckBox(Tr("Echelle logarithmique"), this);
    bsSkinCheckRadioBoxEchelleLog->setObjectName("bsSkinCheckRadioBoxEchelleLog");
    BoutonValider = new QPushButton(Tr("OK"), this);
    BoutonValider->setObjectName("BoutonValider");
    BoutonAnnuler = new QPushButton(Tr("Annuler"), this);
    BoutonAnnuler->setObjectName("BoutonAnnuler");
    g->addWidget(bsSkinStdLabelMin, 0, 0);
    g->addWidget(bsSkinEditMin, 0, 1);
    g->addWidget(bsSkinStdLabel2, 1, 0);
    g->addWidget(bsSkinEditMax, 1, 1);
    g->addWidget(CaseConcordanceZero, 2, 0, 1, 2);
    g->addWidget(bsSkinCheckRadioBoxEchelleLog, 3, 0, 1, 2);
    auto* b = new QHBoxLayout;
    b->addWidget(BoutonValider);
    b->addWidget(BoutonAnnuler);
    g->addLayout(b, 4, 0, 1, 2);
    BoutonValider->setDefault(true);
    resize(234, 151);
    connect(BoutonValider, &QPushButton::clicked, this, &QDialog::accept);
    connect(BoutonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    // The clicked signal is not emitted by setChecked, so ticking the box from code does not run
    // the handler; Appel calls it directly.
    connect(CaseConcordanceZero, &QCheckBox::clicked, this, [this] { CaseConcordanceZeroClick(); });
    connect(bsSkinCheckRadioBoxEchelleLog, &QCheckBox::clicked, this, [this] { CaseConcordanceZeroClick(); });
}

TFicheAxe::~TFicheAxe() {
    // The edits still exist here, as Qt deletes child widgets later, in the base class destructor.
    bsSkinEditMin->Clear();
    bsSkinEditMax->Clear();
}

double TFicheAxe::Min() { return bsSkinEditMin->Value(); }
void TFicheAxe::SetMin(double v) { bsSkinEditMin->SetValue(v); }
double TFicheAxe::Max() { return bsSkinEditMax->Value(); }
void TFicheAxe::SetMax(double v) { bsSkinEditMax->SetValue(v); }
void TFicheAxe::SetTitre(const std::string& t) { setWindowTitle(QString::fromStdString(t)); }

void TFicheAxe::InstalleRepondeur(std::function<int(TFicheAxe&)> repondeur) {
    Repondeur() = std::move(repondeur);
}

void TFicheAxe::CaseConcordanceZeroClick() {
    if (fMode != TB_MinMaxConcordanceZero) return;
    const bool coche = CaseConcordanceZero->isChecked();
    // With the box ticked, a ratio of 0 locks the minimum and an infinite ratio locks the maximum;
    // a locked bound is set to 0. With any other ratio, or the box unticked, both stay editable.
    const bool min = fparam != 0 || !coche;
    const bool max = !(std::isinf(fparam) && coche);
    bsSkinEditMin->setEnabled(min);
    bsSkinEditMax->setEnabled(max);
    if (!min) SetMin(0);
    if (!max) SetMax(0);
}

void TFicheAxe::Appel(const std::string&, double& aMin, double& aMax, double& Param, TTypeDeBoite aMode,
                      bool& aConcordanceZero, const std::string& aTitre, bool& aAbscissechecked,
                      IUnites* aManagerUnite, const TGUID& aIDFUnite, bool aAbscisse) {
    TFicheAxe f;
    for (TbsSkinUniteEdit* e : {f.bsSkinEditMin, f.bsSkinEditMax}) {
        e->SetManagerUnite(aManagerUnite);
        e->GestionArrondie = ArrondieGraphe();
        e->SetIDFUnite(aIDFUnite);
    }
    f.bsSkinCheckRadioBoxEchelleLog->setVisible(aAbscisse);
    // For an ordinate the box is hidden and unticked, so accepting the dialog sets
    // aAbscissechecked to false.
    f.bsSkinCheckRadioBoxEchelleLog->setChecked(aAbscisse && aAbscissechecked);
    f.SetMin(aMin);
    f.SetMax(aMax);
    f.SetTitre(i18n::_(aTitre));
    f.fMode = aMode;
    f.fparam = Param;
    f.CaseConcordanceZero->setVisible(aMode == TB_MinMaxConcordanceZero);
    f.CaseConcordanceZero->setChecked(aConcordanceZero);
    // In the offset and amplitude modes a single value is edited, in the minimum field, under a
    // label changed below.
    const bool deux = aMode == TB_MinMax || aMode == TB_MinMaxConcordanceZero;
    f.bsSkinStdLabel2->setVisible(deux);
    f.bsSkinEditMax->setVisible(deux);
    // Has to follow the setting of the bounds, mode, ratio and box: it reads the last three and
    // may replace a bound by 0.
    if (aMode == TB_MinMaxConcordanceZero) f.CaseConcordanceZeroClick();
    if (aMode == TB_Offset) f.bsSkinStdLabelMin->setText(QString::fromStdString(MsgOffset()));
    if (aMode == TB_Ampli) f.bsSkinStdLabelMin->setText(QString::fromStdString(MsgAmpli()));
    const int resultat = Repondeur() ? Repondeur()(f) : f.exec();
    // Any result other than Accepted leaves all the caller's variables as they were.
    if (resultat != QDialog::Accepted) return;
    // Both read before anything is written back: an invalid text changes nothing.
    const double mn = ValeurAxe(f.bsSkinEditMin, i18n::_("Minimum"));
    // A hidden maximum is neither read nor checked; the caller gets its own value back.
    const double mx = deux ? ValeurAxe(f.bsSkinEditMax, i18n::_("Maximum")) : aMax;
    aMin = mn;
    aMax = mx;
    aConcordanceZero = f.CaseConcordanceZero->isChecked();
    aAbscissechecked = f.bsSkinCheckRadioBoxEchelleLog->isChecked();
}
