/*
 * These windows show a live reading while the user adjusts the sensor by hand, and the code here
 * computes and stores no coefficient. The colorimeter window reads its input directly on each
 * timer tick and leaves when another sensor is found there. The two other windows share an
 * averaged tick that stops the timer, measures, displays, then rearms the timer with a delay drawn
 * from the time spent. While a measurement runs, a request to close is only noted, and the tick
 * carries it out afterwards.
 */
#include "app/capteurs/etalonnage_lectures.h"

#include "app/acquisition/outilscarte.h"
#include "app/capteurs/choixmodecapteur.h"
#include "app/capteurs/etalonnage_calcules.h"
#include "app/capteurs/etatetalonnage.h"
#include "app/capteurs/utilitairesentrees.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "shared/safecall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace etalonnagecalcule;

namespace {

// The range test comes before the cast: an input of -1 gives false instead of becoming a huge
// index into the table.
bool FlagVIRELMO(int32_t entree) {
    return entree >= 0 && entree < 8 && ModeEtalonnageVIRELMO[static_cast<size_t>(entree)];
}

} // namespace

// ---- COLOR

TFicheEtalonnageCOLOR::TFicheEtalonnageCOLOR(QWidget* aOwner, int32_t aNumVoie)
    : TFicheBaseEtalonnage(aOwner, aNumVoie) {
    setObjectName("FicheEtalonnageCOLOR");
    setWindowTitle(QTexte(i18n::_("Transmittance en %T")));
    NomFichierBase = "COLOR";
    HelpContext = 9400;
    AfficheurDigital1->SetPrecision(1);
    bsSkinButton2->hide();
}

void TFicheEtalonnageCOLOR::FormActivate() {
    TFicheBaseEtalonnage::FormActivate();
    ChargerFichierRTF(NomFichierE1());
}

void TFicheEtalonnageCOLOR::Timer1Timer() {
    const int32_t entree = EntreeSelectionnee();
    if (AvecCarte() && Capteur && IDFMateriel(entree) != IDFMateriel(*Capteur)) {
        // The smart sensor goes back through its mode choice.
        if (FlagVIRELMO(entree)) ChoixModeCapteur(TChoixMode::VIRELMO, entree, false);
        close();
        return;
    }
    AfficheurDigital1->SetValeur(ValeurReel(entree));
}

void TFicheEtalonnageCOLOR::FormClose() {
    TFicheBaseEtalonnage::FormClose();
    const int32_t entree = EntreeSelectionnee();
    if (!FlagVIRELMO(entree)) return;
    // The flag is lowered first, so a second close of the window returns above without addressing
    // the sensor again.
    ModeEtalonnageVIRELMO[static_cast<size_t>(entree)] = false;
    if (ComPtr<ICapteur_Q7> c = CapteurQ7DeLEntree(entree)) OleCheck(c->Set_ModeAcq(1));
}

// ---- Averaged readings

void TFicheEtalonnageMoyenne::Timer1Timer() {
    TFicheBaseEtalonnage::Timer1Timer();
    // The base tick may have closed the window, hence the visibility test after it; MesureEnCours
    // turns away a tick that arrives during a reading.
    if (!isVisible() || MesureEnCours) return;
    Timer1.stop();
    MesureEnCours = true;
    QElapsedTimer duree;
    duree.start();
    // This pointer becomes null if the window is destroyed while the reading runs; no member may
    // be touched before it has been tested.
    QPointer<TFicheEtalonnageMoyenne> moi(this);
    double moyenne = 0;
    try {
        moyenne = MesureMoyenneEntree(outilscarte::Carte(), EntreeSelectionnee(), ConfigurerLecture(First), 1.0, 16);
    } catch (...) {
        MesureEnCours = false;
        throw;
    }
    if (!moi) return;
    MesureEnCours = false;
    AfficheurDigital1->SetValeur(Valeur(moyenne));
    First = false;
    // Pending events run here with MesureEnCours already false, so a close asked at this point
    // goes straight through done(). The window may be gone afterwards, which is why moi is tested
    // again.
    QCoreApplication::processEvents();
    if (!moi) return;
    if (fFermetureDemandee) {
        done(fResultat);
        return;
    }
    Timer1.setInterval(IntervalleSuivant(duree.elapsed()));
    // A window hidden during the events above must not start its timer again.
    if (isVisible()) Timer1.start();
}

void TFicheEtalonnageMoyenne::done(int r) {
    // The reading below this call is still using the card: the window closes once it has ended.
    if (MesureEnCours) {
        fFermetureDemandee = true;
        fResultat = r;
        return;
    }
    Timer1.stop();
    TFicheBaseEtalonnage::done(r);
}

TFicheEtalonnageVUDEX::TFicheEtalonnageVUDEX(QWidget* aOwner, int32_t aNumVoie)
    : TFicheEtalonnageMoyenne(aOwner, aNumVoie) {
    setObjectName("FicheEtalonnageVUDEX");
    setWindowTitle(QString::fromStdString(MsgDebitEnLitresParSeconde()));
    NomFichierBase = "VUDEX3";
    HelpContext = 6200;
    Label1->setText(QTexte(i18n::_("Ne pas souffler dans le débitmètre\r\net tourner le bouton du zéro pour\r\nobtenir la valeur zéro.")));
}

void TFicheEtalonnageVUDEX::FormActivate() {
    TFicheEtalonnageMoyenne::FormActivate();
    setWindowTitle(QString::fromStdString(MsgDebitEnLitresParSeconde()));
    ChargerFichierRTF(NomFichierE1());
}

TFicheEtalonnageWENSAL::TFicheEtalonnageWENSAL(QWidget* aOwner, int32_t aNumVoie)
    : TFicheEtalonnageMoyenne(aOwner, aNumVoie) {
    setObjectName("FicheEtalonnageWENSAL");
    setWindowTitle(QTexte(i18n::_("Etalonnage WENSAL")));
    NomFichierBase = "BOLRIN3";
}

// Recognises one sensor model by its identifier. Without a sensor the answer is false, so Valeur
// leaves the mean unscaled.
bool TFicheEtalonnageWENSAL::Milli() const {
    if (!Capteur) return false;
    TGUID g{};
    OleCheck(Capteur->Get_IDF(&g));
    return g == TFctGuid::StringToGuidSecurise("{7ECFDC26-ECE7-452D-81F0-9D59866B0250}");
}

void TFicheEtalonnageWENSAL::FormActivate() {
    TFicheEtalonnageMoyenne::FormActivate();
    setWindowTitle(QTexte(i18n::_("Ethanol")));
    if (Milli()) {
        // The -3 prefix in the title goes with the factor 1000 in Valeur: change both together.
        AfficheTitreAfficheur(-3);
        AfficheurDigital1->SetPrecision(0.0001);
        ChargerFichierRTF(NomFichierE1());
        return;
    }
    // Instructions only.
    AfficheurDigital1->SetPrecision(1);
    AfficheurDigital1->hide();
    ChargerFichierRTF(NomFichierE2());
    bsSkinButton1->hide();
    bsSkinExPanel1->resize(215, 190);
    resize(235, 270);
    AlignerAfficheur();
    // Centring comes last because it depends on the final size.
    Centre(*this);
}

// For the recognised model a mean of 0.0005 is shown as 0.5; for another it stays 0.0005.
double TFicheEtalonnageWENSAL::Valeur(double moyenne) const { return Milli() ? moyenne * 1000.0 : moyenne; }
