/*
 * Calibrates both axes of an accelerometer from the voltages read while it rests on each of four
 * faces. Each tick averages the two wires of the differential pair, recognises the face from the
 * two means and waits for several steady readings in a row before recording the voltage of the
 * axis concerned. When the fourth face is recorded, the slope and offset of each axis are computed
 * without a click and written to two sensors, one per axis. The recognition state belongs to the
 * file rather than to a window, so it outlives a closing until OublieFacePrecedente resets it.
 */
#include "app/capteurs/etalonnageaccelerometre.h"

#include "app/acquisition/outilscarte.h"
#include "app/main/erreursapplication.h"
#include "app/capteurs/gestionetalonnage.h"
#include "app/capteurs/utilitairesentrees.h"
#include "app/main/questionneur.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/program/gestionmanager.h"
#include "shared/safecall.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Face recognition of the unit: kept from one opening to the next.
TFaceAccelerometre gFacePrecedente = FaceYHaut;
// Number of steady readings in a row on the same unrecorded face.
int32_t gNombreStable = 0;
// Shared by all windows of this class: one measurement at a time.
bool gMesureEnCours = false;

bool Dans(double v, double bas, double haut) { return v >= bas && v <= haut; }

// Indexed by the face value, so the order must follow the enumeration.
const char* const kNomsFaces[4] = {N_("Y haut"), N_("Y bas"), N_("X haut"), N_("X bas")};

} // namespace

// Both means must lie in the face's windows, bounds included. X = 2.80 with Y = 2.53 is Y haut; X
// = 2.80 with Y = 2.83 is no face, since 2.83 falls between the two Y windows. The windows do not
// overlap as pairs, so at most one face matches and the order of the tests does not matter.
TFaceAccelerometre TFicheEtalonnageAccelerometre::Face(double X, double Y) {
    if (Dans(X, 2.7362, 2.8562) && Dans(Y, 2.4709, 2.5909)) return FaceYHaut;
    if (Dans(X, 2.7362, 2.8562) && Dans(Y, 2.92, 3.28)) return FaceYBas;
    if (Dans(X, 2.3736, 2.4936) && Dans(Y, 2.74, 2.92)) return FaceXHaut;
    if (Dans(X, 3.06035, 3.18035) && Dans(Y, 2.74, 2.92)) return FaceXBas;
    return FaceAucune;
}

// Restores the starting values of the recognition state, including Y haut as the previous face.
void TFicheEtalonnageAccelerometre::OublieFacePrecedente() {
    gFacePrecedente = FaceYHaut;
    gNombreStable = 0;
    gMesureEnCours = false;
}

TMesureDeuxVoies TFicheEtalonnageAccelerometre::MesureDeuxVoiesAccelerometre(int32_t aEntreeP, int32_t aEntreeM,
                                                                             bool aPreparer, int32_t aNombrePoints,
                                                                             double aPeriode) {
    TMesureDeuxVoies r;
    ICarte* carte = outilscarte::Carte();
    // Returns the default result when nothing can be measured; refusing a count of zero also
    // protects the divisions below.
    if (!carte || !outilscarte::Presente() || aNombrePoints <= 0) return r;
    ComPtr<IAcquisition> a;
    OleCheck(carte->Acquisition(a.Put()));
    if (!a) return r;
    // Built before the channel list is emptied, because it is given the current order.
    TRestaureOrdre garde(*a, OrdreVoies(*a));
    OleCheck(a->OrdreVoie_Vide());
    OleCheck(a->OrdreVoie_Ajoute(aEntreeP));
    OleCheck(a->OrdreVoie_Ajoute(aEntreeM));
    // With aPreparer false the settings and the preparation are skipped, so the fast mode must
    // have been prepared earlier.
    if (aPreparer) {
        OleCheck(a->Set_DureeEchantillonnage(aPeriode));
        OleCheck(a->Set_ModePermanent(WB_TRUE));
        OleCheck(a->Set_NombreDePoint(10));
        TDeclanchement d;
        d.Entree = -1;
        OleCheck(a->Set_Declanchement(d));
        OleCheck(a->PreparerModeFast());
    }
    THorsCapteur horsCapteur(carte);
    OleCheck(a->StartModeFast());
    // The extremes start at the wrong ends, so the first value between -11 and 11 replaces both.
    double somme[2] = {0, 0}, bas[2] = {11, 11}, haut[2] = {-11, -11};
    for (int32_t i = 0; i < aNombrePoints; ++i) {
        TTab8Double t;
        int32_t n = 0;
        OleCheck(a->Acquerir1PointFast(&t, &n));
        // The values come in the order of the channel list: P, then M.
        for (size_t k = 0; k < 2; ++k) {
            const double v = t.Valeurs[k];
            somme[k] += v;
            bas[k] = std::min(bas[k], v);
            haut[k] = std::max(haut[k], v);
        }
    }
    OleCheck(a->Stop());
    r.MoyenneP = somme[0] / aNombrePoints;
    r.MoyenneM = somme[1] / aNombrePoints;
    // The spread is highest minus lowest, not a deviation from the mean: a single stray point is
    // enough to make the reading count as moving.
    r.EcartP = haut[0] - bas[0];
    r.EcartM = haut[1] - bas[1];
    return r;
}

TFicheEtalonnageAccelerometre::TFicheEtalonnageAccelerometre(QWidget* aOwner, int32_t aNumVoie)
    : TFicheBaseEtalonnage(aOwner, aNumVoie) {
    NomFichierBase = "Accelerometre";
    Label1->setText(Tr("Positionner le balancier du Accelerometre \r\nverticalement tête vers le bas, et le \r\nmaintenir "
                       "immobile (correspond à la \r\nposition 0°). Cliquer sur Suivant.")
                        .remove('\r'));
    Label2->setText(Tr("Positionner le balancier du Accelerometre à 90° à \r\ndroite et le maintenir immobile (correspond "
                       "à\r\nla position 90°). Cliquer sur Terminer.")
                        .remove('\r'));
    Label1->hide();
    Label2->show();
    bsSkinButton1->setText(Tr("Terminer"));
    // Removes the click connections already made to this window, so that only the handler
    // connected next runs.
    disconnect(bsSkinButton1, &QPushButton::clicked, this, nullptr);
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { bsSkinButton1Click(); }); });

    auto* faces = new QGridLayout;
    auto bouton = [this](const char* nom, TFaceAccelerometre f) {
        auto* b = new QToolButton(this);
        b->setObjectName(nom);
        b->setText(Tr(kNomsFaces[f]));
        b->setCheckable(true);
        connect(b, &QToolButton::clicked, this, [this, f] { FaceClick(f); });
        // MarqueFace reaches the buttons through this table, so all four must be created before it
        // is first called.
        BoutonsFaces[f] = b;
        return b;
    };
    SpeedButtonYHaut = bouton("SpeedButtonYHaut", FaceYHaut);
    SpeedButtonYBas = bouton("SpeedButtonYBas", FaceYBas);
    SpeedButtonXhaut = bouton("SpeedButtonXhaut", FaceXHaut);
    SpeedButtonXbas = bouton("SpeedButtonXbas", FaceXBas);
    faces->addWidget(SpeedButtonYHaut, 0, 1);
    faces->addWidget(SpeedButtonXbas, 1, 0);
    faces->addWidget(SpeedButtonXhaut, 1, 2);
    faces->addWidget(SpeedButtonYBas, 2, 1);
    LabelTimming = new QLabel(this);
    LabelTimming->setObjectName("LabelTimming");
    LabelTimming->setAlignment(Qt::AlignCenter);
    auto* v = static_cast<QVBoxLayout*>(layout());
    v->insertLayout(1, faces);
    v->insertWidget(2, LabelTimming);
}

void TFicheEtalonnageAccelerometre::showEvent(QShowEvent* e) {
    // Once the coefficients have been accepted, showing the window again must not erase the
    // recorded faces. Before that, each showing starts from four unrecorded faces.
    if (!fFinie) {
        for (TFaceAccelerometre f : {FaceYHaut, FaceYBas, FaceXHaut, FaceXBas}) MarqueFace(f, false);
        CalibrationOK = false;
        bsSkinButton1->setEnabled(false);
    }
    TFicheBaseEtalonnage::showEvent(e);
}

void TFicheEtalonnageAccelerometre::FormActivate() {
    TFicheBaseEtalonnage::FormActivate();
    ChargerFichierRTF(NomFichierE1());
}

// The default case also catches FaceAucune, so callers must rule it out first, as MarqueFace and
// MesureFace do.
bool& TFicheEtalonnageAccelerometre::Enregistree(TFaceAccelerometre f) {
    switch (f) {
    case FaceYHaut: return YHautCalibrer;
    case FaceYBas: return YBasCalibrer;
    case FaceXHaut: return XHautCalibrer;
    default: return XBasCalibrer;
    }
}

void TFicheEtalonnageAccelerometre::MarqueFace(TFaceAccelerometre f, bool aEnregistree) {
    if (f >= FaceAucune) return;
    Enregistree(f) = aEnregistree;
    BoutonsFaces[f]->setChecked(aEnregistree);
}

// A click can only cancel a face: the button, which had just toggled itself, is unchecked and the
// face has to be measured again. It never marks a face as recorded.
void TFicheEtalonnageAccelerometre::FaceClick(TFaceAccelerometre aFace) { MarqueFace(aFace, false); }

void TFicheEtalonnageAccelerometre::Timer1Timer() {
    TFicheBaseEtalonnage::Timer1Timer();
    if (!isVisible() || fFinie || gMesureEnCours) return;
    MesureFace();
}

void TFicheEtalonnageAccelerometre::MesureFace() {
    gMesureEnCours = true;
    // Lowers the flag on every way out, an exception included; otherwise no window could measure
    // again.
    struct TFin {
        ~TFin() { gMesureEnCours = false; }
    } fin;
    const int32_t entree = EntreeSelectionnee();
    const int32_t paire = IndexEntreeDiff(entree);
    if (ComPtr<IEntrees> e = outilscarte::Entree(entree)) OleCheck(e->Set_IndexCalibreActif(1));
    TMesureDeuxVoies m;
    {
        THorsCapteur horsCapteur(outilscarte::Carte());
        const int32_t p = EntreeDiffPlus(paire), moins = EntreeDiffMoins(paire);
        // Mesure, when set, replaces the measurement on the card; otherwise 128 points are
        // averaged on each wire.
        m = Mesure ? Mesure(p, moins) : MesureDeuxVoiesAccelerometre(p, moins, true, 128, 5);
    }
    const double X = m.MoyenneP, Y = m.MoyenneM;
    MinX = std::min(MinX, X);
    MaxX = std::max(MaxX, X);
    MinY = std::min(MinY, Y);
    MaxY = std::max(MaxY, Y);
    const bool immobile = m.EcartP < 0.02 && m.EcartM < 0.02;
    const TFaceAccelerometre face = Face(X, Y);
    // A steady reading counts only if it shows the same known face as the reading before it.
    const bool stable = immobile && face == gFacePrecedente && face != FaceAucune;
    if (!stable) {
        LabelTimming->setText(Tr("Poser le capteur sur une face"));
        gNombreStable = 0;
    } else if (!Enregistree(face)) {
        LabelTimming->setText(Tr("Rester immobile"));
        ++gNombreStable;
    } else {
        LabelTimming->setText(Tr("Changer de Face"));
        gNombreStable = 0;
    }
    // Updated after the comparison, even for a moving or unknown position; done earlier, the
    // comparison would always succeed.
    gFacePrecedente = face;
    // The third steady reading in a row records the face. Coming from another face takes four
    // ticks, because the first one only changes the previous face.
    if (gNombreStable <= 2) return;
    gNombreStable = 0;
    switch (face) {
    // Each face sets one end of one axis; the other mean served only to recognise the face.
    case FaceYHaut: VYHaut = Y; break;
    case FaceYBas: VYBas = Y; break;
    case FaceXHaut: VXHaut = X; break;
    default: VXBas = X; break;
    }
    MarqueFace(face, true);
    CalibrationOK = YHautCalibrer && YBasCalibrer && XHautCalibrer && XBasCalibrer;
    // Runs inside the measurement, so gMesureEnCours is still raised and ticks arriving while its
    // message is open return at once.
    if (CalibrationOK) bsSkinButton1Click();
}

// Looks the sensor up by hardware identifier, writes the line into it, then has it saved. Returns
// false, with nothing written, when the manager or the sensor is not found.
bool TFicheEtalonnageAccelerometre::EcritEtalonnageAxe(int32_t aIdCapteur, double aAmpli, double aDecalage) {
    TGestionManager* g = GetGestionManager();
    ComPtr<ICapteurs> capteurs = g ? g->FManagerCapteur() : ComPtr<ICapteurs>();
    if (!capteurs) return false;
    ComPtr<ICapteur> c;
    OleCheck(capteurs->RetrouveCapteurMateriel(aIdCapteur, WB_FALSE, c.Put()));
    if (!c) return false;
    OleCheck(c->Set_Lineaire(WB_TRUE));
    EcrireEtalonnageLineaire(*c, aAmpli, aDecalage);
    TGUID idf;
    OleCheck(c->Get_IDF(&idf));
    OleCheck(capteurs->EcrireCapteur(idf));
    return true;
}

void TFicheEtalonnageAccelerometre::bsSkinButton1Click() {
    // The line gives +1 on the bas face and -1 on the haut face. With VXBas = 3.08 and VXHaut =
    // 2.44 the slope is 2 / 0.64 = 3.125 and the offset 1 - 9.625 = -8.625; 2.44 then gives 7.625
    // - 8.625 = -1. Y follows the same rule.
    const double ampliX = 2 / (VXBas - VXHaut);
    const double decalageX = 1 - ampliX * VXBas;
    const double ampliY = 2 / (VYBas - VYHaut);
    const double decalageY = 1 - ampliY * VYBas;
    // Equal voltages on two opposite faces give an infinite slope. Both axes are checked before
    // either is written, so one bad axis leaves both sensors unchanged.
    if (!std::isfinite(ampliX) || !std::isfinite(decalageX) || !std::isfinite(ampliY) || !std::isfinite(decalageY)) {
        // The faces are taken again; the sensors keep their calibration.
        for (TFaceAccelerometre f : {FaceYHaut, FaceYBas, FaceXHaut, FaceXBas}) MarqueFace(f, false);
        CalibrationOK = false;
        TQuestionneur::Informe(TTypeDialogue::Erreur,
                               i18n::_("Etalonnage impossible") + "\r\n" +
                                   i18n::_("Les tensions relevées sur les faces ne donnent pas un coefficient fini."));
        return;
    }
    // Raised before the writes, so that later ticks measure nothing more.
    fFinie = true;
    int32_t idX = 0;
    if (Capteur) OleCheck(Capteur->Get_IDF(&idX));
    EcritEtalonnageAxe(idX, ampliX, decalageX);
    // The Y axis is a separate sensor whose hardware identifier is that of X plus 256: 10 for X
    // would mean 266 for Y.
    EcritEtalonnageAxe(idX + 256, ampliY, decalageY);
    close();
}

// Gives the calibration manager the class name and a function that builds the window for an owner
// and an input number; it must run before the manager is asked for this window.
void EnregistreFicheEtalonnageAccelerometre() {
    TGestionEtalonnage::EnregistreClasse(
        {TFicheEtalonnageAccelerometre::NomClasse,
         [](QWidget* o, int32_t n) -> TFicheBaseEtalonnage* { return new TFicheEtalonnageAccelerometre(o, n); }});
}
