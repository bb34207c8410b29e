// Steps shared by the linear and the non-linear fits: uncertainties, linear solver, statistics and
// the model curve that is drawn.
#pragma once

#include "processing/modelisation/listemodeles.h"

#include <functional>
#include <string>
#include <vector>

class TCollectionParametre;

namespace supportfit {

// σ of every point of [debut, fin] (other entries untouched). Without uncertainties (DeltaX + DeltaY
// = 0) a twentieth of the ordinates' swing divided by 3; otherwise DeltaY and the local slope times
// DeltaX, both taken as ±3σ bounds. A σ of 0 (repeated abscissas without DeltaX) falls back to
// DeltaY / 3, then to the smallest non-zero σ of the range (1 when all are zero): no weight is infinite.
void CalculeIncertitudes(const double* X, const double* Y, int debut, int fin, double deltaX, double deltaY,
                         double* sigma);
// Every σ of [debut, fin] that is 0 or not a number takes the smallest positive one (1 when none).
void RemplaceIncertitudesNulles(double* sigma, int debut, int fin);

// Gauss-Jordan elimination with full pivoting on a[1..m][1..m] and b[1..m]: a receives its inverse
// and b the solution. False when the matrix is singular (a zero or NaN pivot, a column used twice).
bool GaussJordan(MatriceCarreMaxCoeff& a, int m, ColonneReelleMaxCoeff& b);

// Residual standard deviation √(Σr²) / degrés; 0 when there is no degree of freedom.
double EcartType(double sommeCarres, int degres);

// Correlation coefficient from χ², the ordinates of [debut, fin] and the mean uncertainty.
double Correlation(double chi2, const double* Y, int debut, int fin, double sigmaMoyen);

// χ² / (N − M) / 3; 0 when N = M.
double Critere(double chi2, int n, int m);

// Precision of every parameter: 2√|Cjj| (at least |value| / 10000) for an adjusted one, by its
// position among the adjusted ones; 0 for a fixed one.
void FixePrecisions(TCollectionParametre& parametres, const MatriceCarreMaxCoeff& covar);

// Points of [debut, fin] (clipped to the n points) whose abscissa and ordinate are both numbers.
int PointsUtilisables(const double* X, const double* Y, int n, int debut, int fin);
// Why `points` points cannot determine `parametres` adjusted parameters (points < parametres).
std::string MessagePointsInsuffisants(int parametres, int points);

// Abscissas of the drawn model curve over [debut, fin] of X (n points): ten points per point below
// 100 points, spread evenly between the smallest and largest valid abscissas. Negative bounds take
// the whole curve; inverted bounds are swapped.
std::vector<double> AbscissesCourbeFinale(const double* X, int nPoints, int debut, int fin);

} // namespace supportfit

// Abscissas and ordinates of a curve taking part in a fit.
struct TCourbeFit {
    std::vector<double> X, Y;
    int Count() const { return static_cast<int>(X.size()); }
    void Redimensionne(int n) {
        X.resize(static_cast<size_t>(n));
        Y.resize(static_cast<size_t>(n));
    }
};

// What a fit hands back, also after a failure.
struct TResultatFit {
    double Critere = 0;
    double EcartType = 0;
    double Correlation = 0;
    bool Valide = false;
    // Why a fit is not valid, when the engine can tell (empty otherwise).
    std::string Message;
};
