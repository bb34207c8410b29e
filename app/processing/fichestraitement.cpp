/*
 * Fills the window registry with one factory per processing window, each under a fixed number. The
 * numbers are the keys by which windows are asked for, so they must stay unique and agree with the
 * code that opens them. Modelling, Fourier and spreadsheet windows are added by functions of their
 * own.
 */
#include "app/processing/fichestraitement.h"

#include "app/main/gestionfiche.h"
#include "app/processing/fichecalculdroite.h"
#include "app/processing/fichecinetiquespectrale.h"
#include "app/processing/fichedebittocyclerespiratoire.h"
#include "app/processing/fichedebittovolume.h"
#include "app/processing/fichederivee.h"
#include "app/processing/fichederiveeseconde.h"
#include "app/processing/fichedetecteurcrete.h"
#include "app/processing/fichefiltrage.h"
#include "app/processing/fichefrequencecaridiaque.h"
#include "app/processing/ficheintegrale.h"
#include "app/processing/ficheintensiterespiratoire.h"
#include "app/processing/ficheinterpolation.h"
#include "app/processing/fichelissage.h"
#include "app/processing/fichemodelisation.h"
#include "app/processing/fichespectrogramme.h"
#include "app/processing/fichesynthese.h"
#include "app/processing/ficheo2consomme.h"
#include "app/processing/ficheo2cumul.h"
#include "app/processing/fichestatistique.h"
#include "app/processing/fichetableur.h"
#include "app/processing/fichevecteurs.h"
#include "app/processing/fichevo2cumul.h"
#include "app/processing/fichevo2max.h"
#include "app/processing/fichevolumeaircumul.h"

namespace {
// The factory captures nothing and builds a new F, without a parent, each time it is called.
template <class F> void Enregistre(int n) {
    TGestionFiche::EnregistreClasse(n, [] { return new F(); });
}
} // namespace

void EnregistreFichesTraitement() {
    static bool fait = false;
    if (fait) return;
    // Set before the registrations, so a call made while they run returns at once.
    fait = true;
    // Gaps in the numbering are not all free: EnregistreFichesFourier takes 32 to 37.
    Enregistre<TFicheDerivee>(6);
    Enregistre<TFicheCalculDroite>(7);
    Enregistre<TFicheIntegrale>(8);
    Enregistre<TFicheStatistique>(10);
    Enregistre<TFicheFrequenceCaridiaque>(11);
    Enregistre<TFicheDebitToVolume>(12);
    Enregistre<TFicheDebitToCycleRespiratoire>(13);
    Enregistre<TFicheLissage>(16);
    Enregistre<TFicheVolumeAirCumul>(17);
    Enregistre<TFicheO2Cumul>(18);
    Enregistre<TFicheVO2Cumul>(19);
    Enregistre<TFicheVO2Max>(20);
    Enregistre<TFicheDetecteurCrete>(21);
    Enregistre<TFicheO2Consomme>(25);
    Enregistre<TFicheFiltrage>(26);
    Enregistre<TFicheIntensiteRespiratoire>(27);
    Enregistre<TFicheDeriveeSeconde>(30);
    Enregistre<TFicheVecteurs>(31);
    Enregistre<TFicheInterpolation>(40);
    Enregistre<TFicheSpectrogramme>(43);
    Enregistre<TFicheCinetiqueSpectrale>(44);
    // These three keep their numbers next to their own windows; a new number here must be checked
    // against theirs too.
    EnregistreFichesModelisation();
    EnregistreFichesFourier();
    EnregistreFichesTableur();
}
