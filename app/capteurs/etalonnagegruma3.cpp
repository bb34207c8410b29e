/*
 * Shows a running average of the sensor's input and writes no calibration. Each timer tick stops
 * the timer, takes one reading, displays it and lets pending messages run before the timer is
 * restarted with a delay shortened by the time spent. Because those messages can include a request
 * to close, MesureEnCours makes done() postpone it until the tick unwinds.
 */
#include "app/capteurs/etalonnagegruma3.h"

#include "app/acquisition/outilscarte.h"
#include "app/capteurs/gestionetalonnage.h"
#include "app/capteurs/utilitairesentrees.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/program/cartes.h"
#include "shared/runtime.h"

#include <QElapsedTimer>

#include <algorithm>

// A 30 ms reading gives 220 ms of wait and a 400 ms one gives 50. The result stays between 50 and
// 250, so slow readings still leave the event loop some time.
int TFicheEtalonnageGRUMA3::IntervalleApresLecture(int64_t aDureeMs) {
    return 250 - static_cast<int>(std::clamp<int64_t>(aDureeMs, 0, 200));
}

TFicheEtalonnageGRUMA3::TFicheEtalonnageGRUMA3(QWidget* aOwner, int32_t aNumVoie)
    : TFicheBaseEtalonnage(aOwner, aNumVoie) {
    NomFichierBase = "GRUMA3";
    HelpContext = 6200;
    AfficheurDigital1->SetPrecision(0.01);
}

void TFicheEtalonnageGRUMA3::FormActivate() {
    TFicheBaseEtalonnage::FormActivate();
    setWindowTitle(QString::fromStdString(i18n::_("CO2 en %")));
    ChargerFichierRTF(NomFichierE1());
}

void TFicheEtalonnageGRUMA3::Timer1Timer() {
    TFicheBaseEtalonnage::Timer1Timer();
    // Refuses a nested tick: messages handled during a reading could otherwise start a second one
    // on the same input.
    if (!isVisible() || MesureEnCours) return;
    Timer1.stop();
    MesureEnCours = true;
    QElapsedTimer chrono;
    chrono.start();
    // The ending lives in a destructor so that it also runs when the reading throws; otherwise the
    // flag would stay set and the timer stopped.
    struct TFin {
        TFicheEtalonnageGRUMA3& f;
        QElapsedTimer& chrono;
        ~TFin() {
            // Must come before done(), which would postpone the closing again if the flag were
            // still set.
            f.MesureEnCours = false;
            if (f.fFermetureDemandee) {
                // The close asked during the reading happens now that it is over.
                f.done(f.fResultat);
                return;
            }
            f.Timer1.setInterval(IntervalleApresLecture(chrono.elapsed()));
            // A window hidden in the meantime is not polled again.
            if (f.isVisible()) f.Timer1.start();
        }
    } fin{*this, chrono};
    const int32_t entree = EntreeSelectionnee();
    // The channel setup is renewed at every reading on the cards that lose it.
    const bool configurer = First || TIndexCarteEstPCI() || TIndexCarteEstRX4() || TIndexCarteEstZELK() ||
                            TIndexCarteEstQ7OuQ7B();
    const double v = Mesure ? Mesure(entree, configurer)
                            : MesureMoyenneEntree(outilscarte::Carte(), entree, configurer, 1.0, 16);
    AfficheurDigital1->SetValeur(v);
    // Reached after a successful reading, so a first reading that throws leaves the channel setup
    // to be asked again.
    First = false;
    PiroxTraiterMessages();
}

// The result code is kept so that the postponed closing ends with the value first asked for.
void TFicheEtalonnageGRUMA3::done(int r) {
    if (MesureEnCours) {
        fFermetureDemandee = true;
        fResultat = r;
        return;
    }
    TFicheBaseEtalonnage::done(r);
}

void TFicheEtalonnageGRUMA3::FormClose() {
    Timer1.stop();
    TFicheBaseEtalonnage::FormClose();
}

void EnregistreFicheEtalonnageGRUMA3() {
    TGestionEtalonnage::EnregistreClasse(
        {TFicheEtalonnageGRUMA3::NomClasse,
         [](QWidget* o, int32_t n) -> TFicheBaseEtalonnage* { return new TFicheEtalonnageGRUMA3(o, n); }});
}
