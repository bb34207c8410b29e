/*
 * Shows oxygen readings, refreshed by the timer of the base window. The PAVRI window also looks
 * after a temperature input: as long as none is remembered, or the remembered one no longer holds
 * a temperature sensor, each completed tick searches the inputs again and sets up the one found.
 * The number -1 stands for no temperature input and also hides the temperature row. VOLZ and VOLZX
 * just display the selected input.
 */
#include "app/capteurs/etalonnage_oxygene.h"

#include "app/acquisition/outilscarte.h"
#include "app/capteurs/etalonnage_calcules.h"
#include "app/capteurs/utilitairesentrees.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "core/program/cartes.h"
#include "shared/safecall.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace etalonnagecalcule;

namespace {

constexpr const char* kUniteO2Milli = "{414DC6E1-054A-48A6-AA4F-221D712E47E5}";

// One oxygen tick at a time in the whole program.
bool gTicPAVRI = false;

// Used both to search for a temperature sensor and to check that the remembered input still holds
// one.
bool CapteurTemperature(int32_t id) { return id == 257 || id == 42; }

void StopMoteur() {
    if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) OleCheck(a->Stop());
}

} // namespace

// ---- PAVRI

TFicheEtalonnagePAVRI::TFicheEtalonnagePAVRI(QWidget* aOwner, int32_t aNumVoie)
    : TFicheBaseEtalonnage(aOwner, aNumVoie) {
    setObjectName("FicheEtalonnagePAVRI");
    setWindowTitle(QTexte(i18n::_("Taux d'Oxygène")));
    HelpContext = 9200;
    Paneltemp = new QLabel(this);
    Paneltemp->setObjectName("Paneltemp");
    Paneltemp->hide();
    LabelTemperature = new QLabel(QTexte(i18n::_("Température : ")), this);
    LabelTemperature->setObjectName("LabelTemperature");
    EditTemperature = new QLineEdit(this);
    EditTemperature->setObjectName("EditTemperature");
    EditTemperature->setReadOnly(true);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(LabelTemperature);
    ligne->addWidget(EditTemperature);
    auto* v = qobject_cast<QVBoxLayout*>(layout());
    // The temperature row goes just below the display; this relies on the base window having a
    // QVBoxLayout.
    v->insertLayout(v->indexOf(AfficheurDigital1) + 1, ligne);
    // Must follow the creation of the label and the edit box, since the setter changes their
    // visibility.
    SetNumVoieST2(-1);
}

void TFicheEtalonnagePAVRI::SetNumVoieST2(int32_t v) {
    fNumVoieST2 = v;
    LabelTemperature->setVisible(v != -1);
    EditTemperature->setVisible(v != -1);
}

// Without a sensor the unit stays empty, which differs from the constant, so the answer is false.
bool TFicheEtalonnagePAVRI::UniteMilli() const {
    std::string unite;
    if (Capteur) OleCheck(Capteur->Get_UniteCourbe(&unite));
    return unite == kUniteO2Milli;
}

void TFicheEtalonnagePAVRI::FormActivate() {
    TFicheBaseEtalonnage::FormActivate();
    if (UniteMilli()) AfficheTitreAfficheur(-3);
    setWindowTitle(QTexte(i18n::_("O2")));
}

void TFicheEtalonnagePAVRI::Timer1Timer() {
    if (TIndexCarteEstPCI()) StopMoteur();
    TFicheBaseEtalonnage::Timer1Timer();
    if (!isVisible() || gTicPAVRI) return;
    gTicPAVRI = true;
    // The destructor lowers the flag on every way out, an exception included; left raised, it
    // would block the ticks of all PAVRI windows.
    struct Fin {
        ~Fin() { gTicPAVRI = false; }
    } fin;
    const int32_t entree = EntreeSelectionnee();
    const bool milli = UniteMilli();
    double valeur = 0;
    if (TIndexCarteEstZELK()) {
        valeur = ValeurReel(entree);
    } else {
        // On cards other than ZELK the value comes from the partner input of the pair. A partner
        // reading of 2 gives 2 * 8.4 = 16.8, or in the milli unit 2 * 0.004 = 0.008, which the
        // next step turns into 8.0.
        valeur = ValeurReel(EntreeDiffPartenaire(entree)) * (milli ? 0.004 : 8.4);
    }
    if (milli) valeur *= 1000.0;
    Paneltemp->setText(QString::fromStdString(FloatToStrFixed(valeur, 3, 1)));
    AfficheurDigital1->SetValeur(valeur);
    // The identifier is read again at each tick because the sensor may have been unplugged or
    // replaced since it was found.
    if (fNumVoieST2 != -1 && CapteurTemperature(IDFMateriel(fNumVoieST2))) {
        LabelTemperature->show();
        EditTemperature->show();
        EditTemperature->setText(QString::fromStdString(FloatToStrFixed(ValeurReel(fNumVoieST2), 3, 1)));
    } else {
        // The search only chooses and prepares the input; the temperature itself appears at the
        // next tick.
        RechercheTemperature();
    }
}

void TFicheEtalonnagePAVRI::RechercheTemperature() {
    int32_t trouvee = -1;
    const int32_t n = outilscarte::NombreEntree();
    // The loop stops at the first match, so the lowest input number wins when several temperature
    // sensors are present. With no input at all the result stays -1.
    for (int32_t i = 0; i < n && trouvee == -1; ++i)
        if (CapteurTemperature(IDFMateriel(i))) trouvee = i;
    SetNumVoieST2(trouvee);
    if (trouvee != -1) {
        ComPtr<ICapteur> s = CapteurDeLEntree(trouvee, true);
        ComPtr<IEntrees> e = outilscarte::Entree(trouvee);
        // Both the sensor and the input are needed for the copy. The sensor's six texts are all
        // read before the first write to the input.
        if (s && e) {
            std::string formule, coeff, inverse, coeffInverse, nom, unite;
            OleCheck(s->Get_Formule(&formule));
            OleCheck(s->Get_ListeCoeff(&coeff));
            OleCheck(s->Get_Formuleinverse(&inverse));
            OleCheck(s->Get_ListeCoeffInverse(&coeffInverse));
            OleCheck(s->Get_NomCourbe(&nom));
            OleCheck(s->Get_UniteCourbe(&unite));
            OleCheck(e->Set_IndexCalibreActif(1));
            OleCheck(e->Set_Formule(formule));
            OleCheck(e->Set_ListeCoeff(coeff));
            OleCheck(e->Set_FormuleInverse(inverse));
            OleCheck(e->Set_ListeCoeffInverse(coeffInverse));
            OleCheck(e->Set_Nom(nom));
            OleCheck(e->Set_Unite(unite));
        }
    }
    const bool trouve = trouvee != -1;
    // The window comes to the front only when the sensor appears or disappears. Without the
    // comparison it would do so at every tick while no sensor is found.
    if (trouve != AncienSTTrouve) raise();
    AncienSTTrouve = trouve;
}

void TFicheEtalonnagePAVRI::FormClose() {
    TFicheBaseEtalonnage::FormClose();
    // The timer stops before the acquisition, so that no further tick reads the inputs once the
    // engine has been stopped.
    Timer1.stop();
    StopMoteur();
}

// ---- VOLZ, VOLZX

TFicheEtalonnageVOLZ::TFicheEtalonnageVOLZ(QWidget* aOwner, int32_t aNumVoie) : TFicheBaseEtalonnage(aOwner, aNumVoie) {
    setObjectName("FicheEtalonnageVOLZ");
    setWindowTitle(QTexte(i18n::_("Taux d'O2 en %O2")));
    NomFichierBase = "VOLZ";
    HelpContext = 9200;
    Label1->setText(QTexte(i18n::_("Placer la sonde à l'air libre et ajuster\r\nle gain pour avoir une valeur affichée\r\nde 20.9%.")));
}

void TFicheEtalonnageVOLZ::FormActivate() {
    TFicheBaseEtalonnage::FormActivate();
    ChargerFichierRTF(NomFichierE1());
}

void TFicheEtalonnageVOLZ::Timer1Timer() {
    TFicheBaseEtalonnage::Timer1Timer();
    // The base tick may have closed the window, so the input is read only if it is still visible.
    if (isVisible()) AfficheurDigital1->SetValeur(ValeurReel(EntreeSelectionnee()));
}

TFicheEtalonnageVOLZX::TFicheEtalonnageVOLZX(QWidget* aOwner, int32_t aNumVoie)
    : TFicheBaseEtalonnage(aOwner, aNumVoie) {
    setObjectName("FicheEtalonnageVOLZX");
    setWindowTitle("FicheEtalonnageVOLZX");
    HelpContext = 9200;
}

void TFicheEtalonnageVOLZX::Timer1Timer() {
    TFicheBaseEtalonnage::Timer1Timer();
    // Same reading as VOLZ, with the same visibility test after the base tick.
    if (isVisible()) AfficheurDigital1->SetValeur(ValeurReel(EntreeSelectionnee()));
}
