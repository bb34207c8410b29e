/*
 * Smooths a flow meter's reading through a ten-place ring and adjusts its zero in three script
 * steps. ValeurLue passes the base reading to EntreeAnneau, so each call moves the ring on; the
 * windows share that ring until ViderAnneau clears it.
 */
#include "app/capteurs/ficheetalonnagevudex_q7.h"

#include "core/base/langue/i18n.h"
#include "shared/safecall.h"

#include <array>

namespace {
// The ten latest readings of every flow-meter window, and the next place to write.
std::array<double, 10> gAnneau{};
size_t gPosition = 0;
} // namespace

double TFicheEtalonnageVUDEX_Q7::EntreeAnneau(double aValeur) {
    gAnneau[gPosition] = aValeur;
    gPosition = (gPosition + 1) % gAnneau.size();
    double somme = 0;
    for (double v : gAnneau) somme += v;
    // Divides by ten even before ten readings have come in: after ViderAnneau, a first reading of
    // 5 gives 0.5, while a first reading of 2 gives 0.2, shown as 0.
    const double moyenne = somme / static_cast<double>(gAnneau.size());
    return moyenne >= -0.3 && moyenne <= 0.3 ? 0.0 : moyenne;
}

void TFicheEtalonnageVUDEX_Q7::ViderAnneau() {
    gAnneau.fill(0);
    gPosition = 0;
}

TFicheEtalonnageVUDEX_Q7::TFicheEtalonnageVUDEX_Q7(QWidget* aOwner, int32_t aNumVoie)
    : TFicheEtalonnageBaseCPT_Q7(aOwner, aNumVoie) {
    NomFichierBase = "VUDEX-Q7";
    Legende = QString::fromStdString(i18n::_("Réglage du zéro"));
    Initialise(Fct_Afficher_Etalonnage_VUDEXQ7);
}

double TFicheEtalonnageVUDEX_Q7::ValeurLue() { return EntreeAnneau(TFicheEtalonnageBaseCPT_Q7::ValeurLue()); }

bool TFicheEtalonnageVUDEX_Q7::Etapes(ICapteur_Q7& aCapteur) {
    for (int32_t etape : {0, 1, 2}) OleCheck(aCapteur.ValideEtape(etape));
    OleCheck(aCapteur.Etalonne());
    return true;
}
