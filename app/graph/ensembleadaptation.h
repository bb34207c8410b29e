// The five panes of a graph by role, and its three scales (abscissa, main and secondary ordinate)
// with the orthonormal frame and the zero concordance of the ordinates.
#pragma once

#include "shared/adaptationreeltoreel.h"
#include "shared/safecall.h"

#include <cstdint>

class TImageFlicker;

class TEnsembleFlicker {
public:
    TEnsembleFlicker(TImageFlicker* aGauche = nullptr, TImageFlicker* aDroite = nullptr,
                     TImageFlicker* aBas = nullptr, TImageFlicker* aHaut = nullptr,
                     TImageFlicker* aCentre = nullptr) {
        Affecte(aGauche, aDroite, aBas, aHaut, aCentre);
    }
    void Affecte(TImageFlicker* aGauche, TImageFlicker* aDroite, TImageFlicker* aBas, TImageFlicker* aHaut,
                 TImageFlicker* aCentre) {
        Gauche = aGauche;
        Droite = aDroite;
        Bas = aBas;
        Haut = aHaut;
        Centre = aCentre;
    }
    TImageFlicker* Gauche = nullptr;
    TImageFlicker* Droite = nullptr;
    TImageFlicker* Bas = nullptr;
    TImageFlicker* Haut = nullptr;
    TImageFlicker* Centre = nullptr;
};

enum TPrioriteOrthonorme { PO_Abscisse, PO_OrdonneePrincipale, PO_OrdonneeSecondaire, PO_Maximum };

class TEnsembleAdaptation {
public:
    // A null scale is asked of the processing root.
    TEnsembleAdaptation(IAdaptationReelToReel* aAbscisse = nullptr,
                        IAdaptationReelToReel* aOrdonneePrincipale = nullptr,
                        IAdaptationReelToReel* aOrdonneeSecondaire = nullptr);

    void ModifPlage(double aXReelmin, double aXReelmax, double aY1Reelmin, double aY1Reelmax, double aY2Reelmin,
                    double aY2Reelmax, TPrioriteOrthonorme aPrioriteOrthonorme);
    // Failures give 2147483647 (off the plotting area).
    int32_t AbscisseReelToPixel(double Value) const;
    double AbscissePixelToReel(int32_t Value) const;
    // Failures are passed on.
    int32_t OrdonneeReelToPixel(double Value, bool OrdonnePrincipale) const;
    double OrdonneePixelToReel(int32_t Value, bool OrdonnePrincipale) const;

    // Size of the plotting area: the centre pane's, or the one given for work without panes.
    int LargeurCentre() const;
    int HauteurCentre() const;
    void SetTailleSansPanneau(int w, int h) {
        FLargeur = w;
        FHauteur = h;
    }

    ComPtr<IAdaptationReelToReel> Abscisse;
    ComPtr<IAdaptationReelToReel> OrdonneePrincipale;
    ComPtr<IAdaptationReelToReel> OrdonneeSecondaire;
    TEnsembleFlicker* fEnsembleFlicker = nullptr;
    bool FRepereOrthonorme = false;
    bool FConcordanceZEro = false;

private:
    int FLargeur = 100, FHauteur = 100;
};

// Readers of a scale's ranges.
double Min1(IAdaptationReelToReel* a);
double Max1(IAdaptationReelToReel* a);
double Min2(IAdaptationReelToReel* a);
double Max2(IAdaptationReelToReel* a);
bool EchelleLog(IAdaptationReelToReel* a);
