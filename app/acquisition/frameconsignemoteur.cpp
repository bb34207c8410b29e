/*
 * Shows the brake set-point profile as a list of points, in percent and in time, and turns it into
 * the samples of output 0. An edit changes the parameter object first, then the labels, then marks
 * the document as modified and ends in GestionSortie, which rewrites the output and tells the host
 * to redraw the draggable points. Point count, period and duration are read from the acquisition
 * panel at each use, so nothing here keeps a copy of them. The list of row widgets mirrors the
 * steps of the profile, index for index.
 */
#include "app/acquisition/frameconsignemoteur.h"

#include "app/acquisition/ecrituresortie.h"
#include "app/acquisition/frameacquisition.h"
#include "app/acquisition/hoteacquisition.h"
#include "app/acquisition/outilscarte.h"
#include "app/graph/tempsedit.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "shared/acquisition.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {
// fromStdString decodes UTF-8, so both the literals and their translations have to be in that
// encoding.
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }
} // namespace

// A row holds no value of its own: AfficheUneEtape writes both labels from the profile step that
// has the same index.
TFrameEtapeConsigneMoteur::TFrameEtapeConsigneMoteur(QWidget* parent) : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(2, 1, 2, 1);
    h->addWidget(new QLabel(Tr("Abscisse"), this));
    bsSkinAbscisse = new QLabel(this);
    bsSkinAbscisse->setObjectName("bsSkinAbscisse");
    h->addWidget(bsSkinAbscisse, 1);
    h->addWidget(new QLabel(Tr("Valeur"), this));
    bsSkinEditValeur = new QLabel(this);
    bsSkinEditValeur->setObjectName("bsSkinEditValeur");
    h->addWidget(bsSkinEditValeur, 1);
}

TFrameConsigneMoteur::TFrameConsigneMoteur(QWidget* parent)
    : QWidget(parent), fParametreConsigneMoteur(std::make_unique<TParametreConsigneMoteur>()) {
    chargement = true;
    setObjectName("FrameConsigneMoteur");
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    auto* groupe = new QGroupBox(Tr("Consigne du frein"), this);
    racine->addWidget(groupe);
    auto* v = new QVBoxLayout(groupe);
    auto* etapes = new QGroupBox(Tr("Etapes de la consigne"), groupe);
    v->addWidget(etapes);
    auto* ve = new QVBoxLayout(etapes);
    bsSkinSpeedButtonAjouteEtape = new QPushButton(Tr("Ajouter un point de définition"), etapes);
    bsSkinSpeedButtonAjouteEtape->setObjectName("bsSkinSpeedButtonAjouteEtape");
    bsSkinSpeedButtonSupprimeEtape = new QPushButton(Tr("Supprimer le dernier point"), etapes);
    bsSkinSpeedButtonSupprimeEtape->setObjectName("bsSkinSpeedButtonSupprimeEtape");
    ve->addWidget(bsSkinSpeedButtonAjouteEtape);
    ve->addWidget(bsSkinSpeedButtonSupprimeEtape);
    auto* ligneInit = new QHBoxLayout;
    ligneInit->addWidget(new QLabel(Tr("Valeur Initiale"), etapes));
    bsSkinEditValeurInitiale = new QLabel(etapes);
    bsSkinEditValeurInitiale->setObjectName("bsSkinEditValeurInitiale");
    ligneInit->addWidget(bsSkinEditValeurInitiale, 1);
    ve->addLayout(ligneInit);
    bsSkinScrollBox = new QScrollArea(etapes);
    bsSkinScrollBox->setObjectName("bsSkinScrollBox");
    bsSkinScrollBox->setWidgetResizable(true);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    PanelFrame = new QWidget;
    PanelFrame->setObjectName("PanelFrame");
    auto* vp = new QVBoxLayout(PanelFrame);
    vp->setContentsMargins(0, 0, 0, 0);
    vp->setSpacing(0);
    // The stretch stays the last item of the layout: rows are inserted before it and so remain
    // packed at the top.
    vp->addStretch(1);
    bsSkinScrollBox->setWidget(PanelFrame);
    ve->addWidget(bsSkinScrollBox, 1);
    auto* ligneFin = new QHBoxLayout;
    ligneFin->addWidget(new QLabel(Tr("Valeur finale"), etapes));
    bsSkinEditValeurFinale = new QLabel(etapes);
    bsSkinEditValeurFinale->setObjectName("bsSkinEditValeurFinale");
    ligneFin->addWidget(bsSkinEditValeurFinale, 1);
    ve->addLayout(ligneFin);
    connect(bsSkinSpeedButtonAjouteEtape, &QPushButton::clicked, this, [this] { AjouteUneEtape(); });
    connect(bsSkinSpeedButtonSupprimeEtape, &QPushButton::clicked, this, [this] { SupprimeUneEtape(); });
    // Has to come last, since it writes into the labels built above. FrameAcquisition is still
    // null here, so times are computed with the fallback timing.
    ParametreToIHTM();
}

TFrameConsigneMoteur::~TFrameConsigneMoteur() = default;

// Rounds to one decimal before the conversion: 33.333 gives 333.33, then 333, then "33.3 %".
std::string TFrameConsigneMoteur::ValeurPourcentToString(double v) {
    return FloatToStr(std::round(v * 10) / 10) + " %";
}

// Both outputs are set on every path, even on failure. The result speaks for the point count
// alone: te can still be NaN when it is true, so callers test the period themselves.
bool TFrameConsigneMoteur::TimingPanneau(int32_t& n, double& te) const {
    n = 0;
    te = NaNPirox;
    if (!FrameAcquisition) return false;
    bool ok = false;
    n = FrameAcquisition->EditNbPoint->text().trimmed().toInt(&ok);
    if (!ok) n = 0;
    te = FrameAcquisition->TeTemporelle;
    return ok;
}

// NaN stands for an unknown duration, either without a panel or when its field is not valid.
double TFrameConsigneMoteur::DureePanneau() const {
    if (!FrameAcquisition || !FrameAcquisition->EditDureeTotal->Valide()) return NaNPirox;
    return FrameAcquisition->EditDureeTotal->Value();
}

// Takes v percent of the run n * te, expresses it in periods, rounds to a whole one and converts
// back to time. With v = 33.3, te = 0.01 and n = 200: 0.666 s is 66.6 periods, rounded to 67,
// hence 0.67 s.
std::string TFrameConsigneMoteur::ValeurPourcentToStringTemps(double v) const {
    int32_t n = 0;
    double te = NaNPirox;
    const bool ok = TimingPanneau(n, te);
    // The two fallbacks are independent. With both in use, te = 1 and n = 100, so the percentage
    // itself is shown as a number of seconds: 25 % reads as 25 s.
    if (!std::isfinite(te) || te <= 0) te = 1;
    if (!ok) n = 100;
    return DureeEnTexteDetaille(std::round(v * te * n / 100 / te) * te);
}

// Creates whatever rows are missing up to index i, then fills row i from the profile. The
// insertion index equals the current row count, which places the new row just before the stretch.
void TFrameConsigneMoteur::AfficheUneEtape(int i) {
    while (static_cast<int>(FListeFrameParametres.size()) <= i) {
        auto* f = new TFrameEtapeConsigneMoteur(PanelFrame);
        f->setObjectName(QString("Frame%1").arg(FListeFrameParametres.size()));
        auto* l = static_cast<QVBoxLayout*>(PanelFrame->layout());
        l->insertWidget(static_cast<int>(FListeFrameParametres.size()), f);
        FListeFrameParametres.push_back(f);
    }
    const TParametreEtapeConsigneMoteur& e = fParametreConsigneMoteur->Etape(i);
    TFrameEtapeConsigneMoteur* f = FListeFrameParametres[static_cast<size_t>(i)];
    f->bsSkinEditValeur->setText(QString::fromStdString(ValeurPourcentToString(e.Valeur)));
    f->bsSkinAbscisse->setText(QString::fromStdString(ValeurPourcentToStringTemps(e.Abscisse)));
}

void TFrameConsigneMoteur::ParametreToIHTM() {
    chargement = true;
    const TParametreConsigneMoteur& p = *fParametreConsigneMoteur;
    bsSkinEditValeurInitiale->setText(QString::fromStdString(ValeurPourcentToString(p.ValeurInitiale)));
    bsSkinEditValeurFinale->setText(QString::fromStdString(ValeurPourcentToString(p.ValeurFinale)));
    // Surplus rows go from the end so that the remaining ones keep the index of their step.
    // Deleting a widget also takes it out of its parent and layout.
    while (static_cast<int>(FListeFrameParametres.size()) > p.NombreEtapes()) {
        delete FListeFrameParametres.back();
        FListeFrameParametres.pop_back();
    }
    for (int i = 0; i < p.NombreEtapes(); ++i) AfficheUneEtape(i);
    chargement = false;
}

void TFrameConsigneMoteur::AjouteUneEtape() {
    if (fParametreConsigneMoteur->AjouteUneEtape()) AfficheUneEtape(fParametreConsigneMoteur->NombreEtapes() - 1);
    HoteAcquisition().DocumentModifie();
    GestionSortie(false);
}

void TFrameConsigneMoteur::SupprimeUneEtape() {
    // A removal refreshes the whole frame, because ParametreToIHTM is where surplus rows are
    // destroyed; an addition only needs its own new row.
    if (fParametreConsigneMoteur->SupprimeUneEtape()) ParametreToIHTM();
    HoteAcquisition().DocumentModifie();
    GestionSortie(false);
}

void TFrameConsigneMoteur::Clear() {
    // Emptied before GestionSortie runs, so that the next output curve is treated as a first one:
    // its identifier is stored again and the global calibration is redone.
    idfSortie2D.clear();
    fParametreConsigneMoteur->InitValeur();
    ParametreToIHTM();
    GestionSortie(false);
}

void TFrameConsigneMoteur::GestionSortie(bool Definitif) {
    ICarte* carte = outilscarte::Carte();
    if (!carte || !outilscarte::Presente()) return;
    int32_t n = 0;
    double te = NaNPirox;
    // A profile needs at least two points, one for each end, and a known period. Otherwise the
    // output is left as it was.
    if (!TimingPanneau(n, te) || !std::isfinite(te) || n < 2) return;
    IManagerAcquisition* m = outilscarte::Manager();
    ComPtr<IAcquisition> a = outilscarte::Acquisition();
    ComPtr<ISorties> sortie = outilscarte::Sortie(0);
    if (!m || !a || !sortie) return;
    THoteAcquisition& hote = HoteAcquisition();
    // Before a run the caller has already done this preparation; on a plain edit it is done here,
    // ahead of any change to the card.
    if (!Definitif) hote.PrePreparationAcquisition();
    // The acquisition and the output curve receive the same n, which is also the number of samples
    // computed further down.
    OleCheck(a->Set_NombreDePoint(n));
    ComPtr<ICourbe2D> courbe;
    OleCheck(m->PrepareSortie(0, n, courbe.Put()));
    if (!courbe) return;
    ComPtr<ICourbe1D> vy;
    OleCheck(courbe->Get_Y(vy.Put()));
    TGUID guid{};
    OleCheck(courbe->Get_IDF(&guid));
    const std::string idf = GUIDToString(guid);
    std::string unite;
    OleCheck(vy->Get_Unite(&unite));
    if (unite != TParametreConsigneMoteur::UniteConsigne) hote.Avertir(24, 0, 0, idf);
    OleCheck(vy->Set_Unite(TParametreConsigneMoteur::UniteConsigne));
    // The curve carries percentages, hence a range of 0 to 100. With the division by 20 set below,
    // 100 % leaves as 5 V.
    OleCheck(vy->Set_MinPlageCapteur(0));
    OleCheck(vy->Set_MaxPlageCapteur(100));
    // True for the first output after construction or Clear; later calls keep the stored
    // identifier and skip the calibration.
    if (idfSortie2D.empty()) {
        idfSortie2D = idf;
        hote.CalibrageGlobal();
    }
    // The percentages are emitted as volts divided by 20.
    OleCheck(sortie->Set_AmpliSup(20));
    double mini = 0, maxi = 0;
    OleCheck(sortie->Get_MinAnalogique(&mini));
    OleCheck(sortie->Get_MaxAnalogique(&maxi));
    // A 12-bit converter has 4096 codes, so 4095 steps: a range of -10 to 10 gives 20 / 4095,
    // about 0.00488.
    OleCheck(vy->Set_LSB((maxi - mini) / 4095));
    OleCheck(sortie->Set_ModePermanent(WB_FALSE));
    OleCheck(sortie->Set_Active(WB_TRUE));
    // The same period spaces the samples computed by Echantillons, which keeps the profile in step
    // with the run.
    OleCheck(sortie->Set_Te(te));
    std::vector<double> x, y;
    fParametreConsigneMoteur->Echantillons(n, te, x, y);
    EcritSortieVerifiee(*sortie, x, y);
    hote.Avertir(6, 0, 0, std::string());
    // Comes last because the message it sends carries idfSortie2D, which is empty until a first
    // output has been prepared.
    AfficherLesPointLoiCouple();
}

void TFrameConsigneMoteur::AfficherLesPointLoiCouple() {
    int32_t n = 0;
    double te = NaNPirox;
    // The result is not needed: an unreadable count leaves n at 0, which is passed on as such.
    TimingPanneau(n, te);
    THoteAcquisition& hote = HoteAcquisition();
    // The initial and final values are points too but are not counted as steps, hence + 2: three
    // steps make five points.
    hote.Avertir(42, fParametreConsigneMoteur->NombreEtapes() + 2, 0, idfSortie2D);
    hote.Avertir(45, 0, 0, fParametreConsigneMoteur->TexteLoiCouple(DureePanneau(), n));
}

// Same message as for showing the points, with a count of 0.
void TFrameConsigneMoteur::MasqueLesPointLoiCouple() { HoteAcquisition().Avertir(42, 0, 0, idfSortie2D); }

// The duration lets the parameter object relate the dragged points to the profile. GestionSortie
// then sends the resulting points back to the graphs, when the card and the timing allow it.
void TFrameConsigneMoteur::DeplaceLesPointLoiCouple(const std::string& aTexte) {
    fParametreConsigneMoteur->DeplaceLesPointLoiCouple(aTexte, DureePanneau());
    ParametreToIHTM();
    HoteAcquisition().DocumentModifie();
    GestionSortie(false);
}
