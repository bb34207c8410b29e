/*
 * Switches a pair of inputs between two plain signals, U and I, and a conductance and conductivity
 * mode, and finds the cell constant for the latter. The chosen button sets the channel's mode and
 * renames and rescales the pair's two curves. In the second mode a timer keeps measuring, and the
 * latest mean, held in V, is what the constant is computed from. The constant is sent to the
 * acquisition manager only in FormClose, and only if the conductance mode was chosen and the
 * sensor is still there. NumeroCanal, refreshed by Canal, names the channel throughout.
 */
#include "app/capteurs/etalonnage_krz.h"

#include "app/acquisition/frameacquisition.h"
#include "app/acquisition/outilscarte.h"
#include "app/capteurs/etalonnage_calcules.h"
#include "app/main/erreursapplication.h"
#include "app/capteurs/utilitairesentrees.h"
#include "app/main/controleacquisition.h"
#include "app/main/fichemainbase.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "core/program/gestionmanager.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

using namespace etalonnagecalcule;

namespace {

// The ordinate of the document curve of that identifier: name, unit, sensor range, and the
// preferred multiple when given.
void RegleOrdonnee(const std::string& idf, const std::string& nom, const char* unite, double min, double max,
                   bool multiple) {
    TGestionManager* g = GetGestionManager();
    ComPtr<ICourbes2D> courbes = g ? g->FManagerCourbe2D() : ComPtr<ICourbes2D>();
    // An empty identifier is what IDFCourbe returns when it has no curve to name, so such a call
    // ends here without effect.
    if (!courbes || idf.empty()) return;
    ComPtr<ICourbe2D> c;
    OleCheck(courbes->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(idf), c.Put()));
    if (!c) return;
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    if (!y) return;
    OleCheck(y->Set_Nom(nom));
    OleCheck(y->Set_Unite(unite));
    OleCheck(y->Set_MinPlageCapteur(min));
    OleCheck(y->Set_MaxPlageCapteur(max));
    // Written only on request; otherwise the ordinate keeps the multiple it had.
    if (multiple) OleCheck(y->Set_MultiplePriviligie(-3));
}

void ActualisePanneau() {
    if (TFicheMainBase* m = TFicheMainBase::Instance())
        if (TControleAcquisition* c = m->ControleAcquisition())
            if (TFrameAcquisition* f = c->FrameAcquisition()) f->ActualiseLesCourbes(false);
}

// The mode is held in two places, the manager and the running acquisition, and both are set so
// that they agree. Either one may be absent and is then skipped.
void ModeKRZ(int32_t canal, bool actif) {
    if (IManagerAcquisition* m = outilscarte::Manager()) OleCheck(m->Set_ModeKRZ(canal, ToWordBool(actif)));
    if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) OleCheck(a->Set_ModeKRZ(canal, ToWordBool(actif)));
}

// Reads the manager's copy alone; without a manager the mode counts as inactive.
bool ModeKRZActif(int32_t canal) {
    WordBool actif = WB_FALSE;
    if (IManagerAcquisition* m = outilscarte::Manager()) OleCheck(m->Get_ModeKRZ(canal, &actif));
    return actif != WB_FALSE;
}

std::string IDFCourbe(int32_t entree) {
    std::string idf;
    if (IManagerAcquisition* m = outilscarte::Manager())
        if (entree >= 0) OleCheck(m->IDFCourbe(entree, &idf));
    return idf;
}

} // namespace

TFicheEtalonnageKRZ::TFicheEtalonnageKRZ(QWidget* aOwner, int32_t aNumVoie) : TFicheBaseEtalonnage(aOwner, aNumVoie) {
    setObjectName("FicheEtalonnageKRZ");
    setWindowTitle("FicheEtalonnageKRZ");
    auto* v = qobject_cast<QVBoxLayout*>(layout());

    bsSkinGroupBoxChoixSignaux = new QGroupBox(QTexte(i18n::_("Choix des Signaux")), this);
    bsSkinGroupBoxChoixSignaux->setObjectName("bsSkinGroupBoxChoixSignaux");
    auto* choix = new QVBoxLayout(bsSkinGroupBoxChoixSignaux);
    BoutonUetI = new QPushButton(QTexte(i18n::_("U et I")), bsSkinGroupBoxChoixSignaux);
    BoutonUetI->setObjectName("BoutonUetI");
    BoutonConduc = new QPushButton(QTexte(i18n::_("Conductance et Conductivité")), bsSkinGroupBoxChoixSignaux);
    BoutonConduc->setObjectName("BoutonConduc");
    choix->addWidget(BoutonUetI);
    choix->addWidget(BoutonConduc);
    v->insertWidget(0, bsSkinGroupBoxChoixSignaux);

    GroupeKRZ = new QGroupBox(QTexte(i18n::_("KRZ2/KRZ3")), this);
    GroupeKRZ->setObjectName("GroupeKRZ");
    auto* g = new QHBoxLayout(GroupeKRZ);
    BoutonKRZ2 = new QRadioButton("KRZ2", GroupeKRZ);
    BoutonKRZ2->setObjectName("GroupeKRZ_0");
    BoutonKRZ3 = new QRadioButton("KRZ3", GroupeKRZ);
    BoutonKRZ3->setObjectName("GroupeKRZ_1");
    BoutonKRZ2->setChecked(true);
    g->addWidget(BoutonKRZ2);
    g->addWidget(BoutonKRZ3);

    bsSkinGroupBoxTampon = new QGroupBox(QTexte(i18n::_("Valeur du tampon en µS/cm")), this);
    bsSkinGroupBoxTampon->setObjectName("bsSkinGroupBoxTampon");
    EditTampon = new QLineEdit(TexteNombre(1413.0, 2), bsSkinGroupBoxTampon);
    EditTampon->setObjectName("EditTampon");
    (new QHBoxLayout(bsSkinGroupBoxTampon))->addWidget(EditTampon);
    bsSkinGroupBoxCoeff = new QGroupBox(QTexte(i18n::_("Coefficient de cellule")), this);
    bsSkinGroupBoxCoeff->setObjectName("bsSkinGroupBoxCoeff");
    EditCoeff = new QLineEdit(TexteNombre(1.0, 2), bsSkinGroupBoxCoeff);
    EditCoeff->setObjectName("EditCoeff");
    (new QHBoxLayout(bsSkinGroupBoxCoeff))->addWidget(EditCoeff);
    // The index is taken once and the three boxes follow it in order, directly below the display.
    const int apresAfficheur = v->indexOf(AfficheurDigital1) + 1;
    v->insertWidget(apresAfficheur, GroupeKRZ);
    v->insertWidget(apresAfficheur + 1, bsSkinGroupBoxTampon);
    v->insertWidget(apresAfficheur + 2, bsSkinGroupBoxCoeff);

    // Only the choice of signals at first.
    for (QWidget* w : {static_cast<QWidget*>(bsSkinLabel1), static_cast<QWidget*>(bsSkinComboBoxListeEntree),
                       static_cast<QWidget*>(AfficheurDigital1), static_cast<QWidget*>(GroupeKRZ),
                       static_cast<QWidget*>(bsSkinGroupBoxTampon), static_cast<QWidget*>(bsSkinGroupBoxCoeff),
                       static_cast<QWidget*>(bsSkinExPanel1), static_cast<QWidget*>(bsSkinButton1)})
        w->hide();
    resize(328, 124);

    connect(BoutonUetI, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { BoutonUetIClick(); }); });
    connect(BoutonConduc, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { BoutonConducClick(); }); });
    // One connection serves both radio buttons: they exclude each other, so the first one toggles
    // whichever is clicked. It is made after the initial setChecked, so the constructor does not
    // trigger GroupeKRZClick.
    connect(BoutonKRZ2, &QRadioButton::toggled, this, [this] { ExecuteRapporte([this] { GroupeKRZClick(); }); });
    AfficheurDigital1->SetPrecision(1);
}

void TFicheEtalonnageKRZ::FormActivate() {
    TFicheBaseEtalonnage::FormActivate();
    // One tick is run by hand so that a first measurement is there without waiting for the timer.
    Timer1Timer();
    setWindowTitle("KRZ");
    GroupeKRZClick();
}

void TFicheEtalonnageKRZ::Canal() {
    const int32_t entree = EntreeSelectionnee();
    // The index of the pair serves as the channel number for the mode, the curves and the
    // constant.
    NumeroCanal = IndexEntreeDiff(entree);
}

void TFicheEtalonnageKRZ::Timer1Timer() {
    if (AvecCarte() && Capteur && IDFMateriel(EntreeSelectionnee()) != IDFMateriel(*Capteur)) {
        // Set before close, because FormClose uses it to withhold the constant from a sensor that
        // is no longer there.
        fCapteurParti = true;
        close();
        return;
    }
    Timer1.stop();
    QElapsedTimer duree;
    duree.start();
    // Restarts the timer on every way out from here, an exception included. The interval shrinks
    // by the time spent: a measurement of 60 ms is followed by 190 ms, one of 300 ms by 50 ms. A
    // window that is no longer visible does not restart it.
    struct Reprise {
        TFicheEtalonnageKRZ& f;
        QElapsedTimer& d;
        ~Reprise() {
            f.Timer1.setInterval(IntervalleSuivant(d.elapsed()));
            if (f.isVisible()) f.Timer1.start();
        }
    } reprise{*this, duree};
    const int32_t entree = EntreeSelectionnee();
    Canal();
    const int32_t partenaire = EntreeDiffPartenaire(entree);
    double m1 = 0, m2 = 0;
    // First is cleared only after this call has returned, so if the measurement throws, the next
    // one still configures the card as a first reading.
    MesureMoyenneEntreeEx(outilscarte::Carte(), entree, partenaire, 5.0, 16, ConfigurerLecture(First), m1, m2);
    V = m1;
    First = false;
    AfficheurDigital1->SetPrecision(1);
    // Shown in millionths: with a coefficient of 1 a mean of 0.001413 reads 1413. A coefficient
    // that is not a number counts as 1.
    AfficheurDigital1->SetValeur(NombreSaisi(*EditCoeff, 1.0) * V * 1000000.0);
}

void TFicheEtalonnageKRZ::BoutonUetIClick() {
    if (AvecCarte()) {
        Canal();
        const std::string u = IDFCourbe(EntreeDiffPlus(NumeroCanal));
        const std::string i = IDFCourbe(EntreeDiffMoins(NumeroCanal));
        // A channel already in the plain mode has nothing to undo, and the window just closes.
        // Otherwise the ordinates get their names, units and ranges back before the mode is
        // switched off and the panel refreshed.
        if (ModeKRZActif(NumeroCanal)) {
            if (IManagerAcquisition* m = outilscarte::Manager()) OleCheck(m->Set_AjouteCourbe(WB_TRUE));
            RegleOrdonnee(u, "U", "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}", -0.1, 2.0, false);
            RegleOrdonnee(i, "I", "{E315B20B-286F-4C89-8A06-444FA952FD2D}", 0.001, 0.03, false);
            ModeKRZ(NumeroCanal, false);
            ActualisePanneau();
        }
    }
    close();
}

void TFicheEtalonnageKRZ::BoutonConducClick() {
    Canal();
    ModeKRZ(NumeroCanal, true);
    // Must be set before GroupeKRZClick is called below: the choice box is still visible at that
    // point, and without the flag that method would return before showing the buffer or
    // coefficient box.
    fConductance = true;
    Timer1.start();
    // The buffer and coefficient boxes are left out of this list, as only one of them may show;
    // GroupeKRZClick picks it.
    for (QWidget* w : {static_cast<QWidget*>(bsSkinLabel1), static_cast<QWidget*>(bsSkinComboBoxListeEntree),
                       static_cast<QWidget*>(AfficheurDigital1), static_cast<QWidget*>(GroupeKRZ),
                       static_cast<QWidget*>(bsSkinExPanel1), static_cast<QWidget*>(bsSkinButton1)})
        w->show();
    GroupeKRZClick();
    AfficheurDigital1->SetTexte(MsgConductiviteEnMicroSiemens());
    bsSkinGroupBoxChoixSignaux->hide();
    resize(width(), 400);
    Centre(*this);
    // The mode is read back, so the curves are renamed only if the manager really holds it;
    // without a manager they keep their present names.
    if (ModeKRZActif(NumeroCanal)) {
        RegleOrdonnee(IDFCourbe(EntreeDiffPlus(NumeroCanal)), MsgConductance(), "{291BC8D9-EBAE-4B73-BBD4-F722872A7313}",
                      -0.1, 2.0, true);
        RegleOrdonnee(IDFCourbe(EntreeDiffMoins(NumeroCanal)), MsgConductivite(),
                      "{C509ABE9-9D5D-406B-956D-A994167E17D7}", 0.001, 0.03, true);
    }
    ActualisePanneau();
}

void TFicheEtalonnageKRZ::GroupeKRZClick() {
    const bool krz2 = BoutonKRZ2->isChecked();
    // The instructions follow the chosen model even before the signals are chosen; only the boxes
    // wait for that choice.
    NomFichierBase = krz2 ? "KRZ2" : "KRZ3";
    ChargerFichierRTF(NomFichierE1());
    // Before the choice of signals nothing but the choice shows.
    if (bsSkinGroupBoxChoixSignaux->isVisible() && !fConductance) return;
    bsSkinGroupBoxTampon->setVisible(krz2);
    bsSkinGroupBoxCoeff->setVisible(!krz2);
}

// Fills k and returns true, or leaves the reason in raison and returns false; k is not to be used
// in that case. One model takes the constant as typed, the other derives it from a buffer of known
// conductivity.
bool TFicheEtalonnageKRZ::ConstanteCellule(double& k, std::string& raison) const {
    if (BoutonKRZ3->isChecked()) {
        // Text that is not a number falls back to 1 and is accepted; zero and negative numbers are
        // refused.
        k = NombreSaisi(*EditCoeff, 1.0);
        if (!(k > 0) || !std::isfinite(k)) {
            raison = i18n::_("Le coefficient de cellule doit être un nombre positif.");
            return false;
        }
        return true;
    }
    // The buffer within the sensor's scale (S/m; 1 S/m is 10 000 µS/cm).
    const double saisi = StrToFloatSecurise(EditTampon->text().toStdString());
    if (!ReferenceDansPlage(saisi, 1e4)) {
        raison = MessageReference(i18n::_("Valeur du tampon en µS/cm"), 1e4, "µS/cm");
        return false;
    }
    // From µS/cm to S/cm, to match the conductance in V. A buffer of 1413 gives 0.001413, and with
    // a measured 0.0012 the constant is 1.1775.
    const double tampon = saisi * 0.000001;
    k = tampon / V;
    // The division may come first, since a zero V yields an infinity that is refused here. Written
    // as !(V > 0), the test also catches NaN.
    if (!(V > 0) || !std::isfinite(k) || !(k > 0)) {
        raison = i18n::_("La conductance mesurée est nulle ou négative : vérifier la sonde et la solution tampon.");
        return false;
    }
    return true;
}

void TFicheEtalonnageKRZ::FormClose() {
    TFicheBaseEtalonnage::FormClose();
    if (!AvecCarte()) return;
    // The acquisition is stopped on every close with a card, before it is known whether there is a
    // constant to write.
    if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) OleCheck(a->Stop());
    // Only a conductimeter calibrated in this window gets a constant; a sensor that left gets none.
    if (!fConductance || fCapteurParti) return;
    double k = 1;
    std::string raison;
    // On failure the user is told why and the channel keeps the constant it had; the window closes
    // all the same.
    if (!ConstanteCellule(k, raison)) {
        EtalonnageImpossible(raison);
        return;
    }
    if (IManagerAcquisition* m = outilscarte::Manager()) OleCheck(m->Set_k_KRZ(NumeroCanal, k));
}
