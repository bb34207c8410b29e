// Weighted general linear least squares on a basis of functions, for the kinds that are linear in
// their parameters directly or after a change of variables.
#pragma once

#include "processing/modelisation/listemodeles.h"
#include "processing/modelisation/supportfit.h"

#include <string>
#include <vector>

class TCollectionParametre;

class TModele {
public:
    int GenreFit = 3;
    bool OkModele = false;
    std::string Formule;
    int NbTermes = 0;
    ColonneReelleMaxCoeff TCoeff{};
    double EcartType = 0;
    double Correlation = 0;
    double DeltaY = 0;
    double DeltaX = 0;
    double Mul = 1;
    double ChiCarre = 0;
    double Frequence = 0;
    double Multiplieur = 1;
    MatriceCarreMaxCoeff Covar{};
    int FNumPointDebut = 0;
    int FNumPointFin = 0;
    int FNumPointTotal = 0;
    // Uncertainty of every source point (entries of the fit range set).
    std::vector<double> Deviation;

    // One fit of the source over [debut, fin] into the target; the parameters found are appended to
    // the collection. nTotal: source points that receive the model (all when negative or larger).
    static TResultatFit Execute(const TCourbeFit& source, TCourbeFit& cible, double deltaY, double deltaX,
                                TCollectionParametre& parametres, int genre, int m, int nTotal, int fin,
                                int debut);

    // Model value at x (in scaled units for the sinusoidal kinds); NaN where the model is undefined.
    double ValeurModele(double x) const;

    void CalculerModeleLin(const TCourbeFit& source, TCourbeFit& cible);
    void MajParametre(TCollectionParametre& parametres);

    // Frequency of a curve from the extremum and the inflection of a fourth-degree polynomial model;
    // with fraction ≠ 0, a fraction of the curve's span when they are not found.
    static double EstimeFrequence(const TCourbeFit& courbe, double fraction);

private:
    bool Sinusoidal() const { return GenreFit == 12 || GenreFit == 13 || GenreFit == 16 || GenreFit == 17; }
    int NbFonctionsBase() const;
    void Base(double x, double* f) const;
    void ValeursDepart(const TCourbeFit& source, double frequence);
    bool FitLineaire(const std::vector<double>& X, const std::vector<double>& Y, int debut, int fin,
                     TCourbeFit& cible);
};
