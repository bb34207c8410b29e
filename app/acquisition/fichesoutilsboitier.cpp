/*
 * Registers four tool windows under fixed numbers, each with a function that creates it on demand;
 * a number already registered is left alone, so the call can be repeated.
 */
#include "app/acquisition/fichesoutilsboitier.h"

#include "app/acquisition/fichechronometre.h"
#include "app/acquisition/fichelogique.h"
#include "app/acquisition/fichemarqueuracquisition.h"
#include "app/main/gestionfiche.h"

namespace {
template <class F> void Enregistre(int n) {
    if (!TGestionFiche::ClasseEnregistree(n)) TGestionFiche::EnregistreClasse(n, [] { return new F(); });
}
} // namespace

void EnregistreFichesOutilsBoitier() {
    Enregistre<TFicheMarqueurAcquisition>(9);
    Enregistre<TFicheChronometre>(14);
    Enregistre<TFicheLogique>(23);
    Enregistre<TFicheTimer>(24);
}
