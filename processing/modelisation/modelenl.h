// Levenberg-Marquardt fit of a model given as a formula of X with named parameters, and the
// evaluation of a model without fitting it.
#pragma once

#include "processing/modelisation/listemodeles.h"
#include "processing/modelisation/supportfit.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TClass_FonctionCalcul;
class TCollectionParametre;

class TModeleNL {
public:
    TModeleNL();
    ~TModeleNL();
    TModeleNL(const TModeleNL&) = delete;
    TModeleNL& operator=(const TModeleNL&) = delete;

    TTableVarNL TVarNL{};
    ColonneReelleMaxCoeff TCoeff{};
    MatriceCarreMaxCoeff Covar{};
    int NbTermesNL = 0;
    int NbTermesNLTotal = 0;
    int FNumPointDebut = 0;
    int FNumPointFin = 0;
    int FNumPointTotal = 0;
    int ErreurM = 0; // 0: no error, 500: failure
    // Steps taken by the last fit.
    int NumIteration = 0;
    // Most steps of a fit; a fit still not converged then is not valid.
    int IterationsMax = 1000;
    bool CalculDirect = false;
    bool FitEnErreur = false;
    bool OkModele = false;
    // The fit was stopped by Escape (its coefficients are the best reached).
    bool Interrompu = false;
    std::string Formule;
    double DeltaY = 0;
    double DeltaX = 0;
    double Correlation = 0;
    double ChiCarre = 0;
    double EcartType = 0;
    bool ErrFormule = false;
    // Why the last fit is not valid, when known.
    std::string Message;
    int GenreFit = 18;
    // Degree or number of harmonics of the kind.
    int FOptions = 0;
    // Names of the source's variables, which a user formula may use.
    std::string NomDesX, NomDesY;
    // Uncertainty of every source point (entries of the fit range set).
    std::vector<double> Deviation;
    // Called after every step with the model at the source abscissas (live drawing); may be empty.
    std::function<void(const TCourbeFit&)> Rafraichir;

    static TResultatFit Execute(const TCourbeFit& source, TCourbeFit& cible, double deltaX, double deltaY,
                                TCollectionParametre& parametres, const std::string& formule, int genre,
                                int m, int nTotal, int fin, int debut, const std::string& nomDesX = {},
                                const std::string& nomDesY = {},
                                const std::function<void(const TCourbeFit&)>& rafraichir = {},
                                int iterationsMax = 1000);
    // Every parameter keeps its given value; the model drawn at the source abscissas. Always valid.
    static TResultatFit CalculSansOptimisation(const TCourbeFit& source, TCourbeFit& cible, double deltaX,
                                               double deltaY, TCollectionParametre& parametres,
                                               const std::string& formule, int genre, int m, int nTotal,
                                               int fin, int debut, const std::string& nomDesX = {},
                                               const std::string& nomDesY = {});

    // Standard deviation, correlation and criterion of the parameters' final values on the source, as
    // the fit that gave them reported them; no fitting. Valid when the model is defined on the range.
    static TResultatFit Qualite(const TCourbeFit& source, double deltaX, double deltaY,
                                const TCollectionParametre& parametres, const std::string& formule, int genre,
                                int fin, int debut, const std::string& nomDesX = {},
                                const std::string& nomDesY = {});
    // Starting parameters of a kind from the data, with the model curve they give. Kind 18 takes the
    // collection's starting values and is never valid. For the other kinds the collection is
    // replaced by the estimate; calculDirect tells that it is already the least-squares answer.
    static TResultatFit Estimer(const TCourbeFit& source, TCourbeFit& cible, double deltaX, double deltaY,
                                TCollectionParametre& parametres, int options, const std::string& formule,
                                int genre, int m, int nTotal, int fin, int debut, bool& calculDirect,
                                const std::string& nomDesX = {}, const std::string& nomDesY = {});
    // Fills the variable table from the data by the rule of the kind; false (table values cleared)
    // when the kind has no rule or the rule fails.
    bool ChercherUneEstimation(const TCourbeFit& source);

    // Entry n of the variable table (1 to 9; any other n is ignored).
    void IntroduireCoefficient(int n, const std::string& nom, TypeEtatNL etat, double valeur);
    void DefinirVariables();
    // Fits the source over [FNumPointDebut, FNumPointFin] into the target.
    void CalculerModele(const TCourbeFit& source, TCourbeFit& cible, int nbTermes);
    // Model at the source abscissas (final = false) or over the oversampled range (final = true).
    void CalculerCourbe(const TCourbeFit& source, TCourbeFit& cible, bool final);
    // Model value at x with the current coefficients.
    double Valeur(double x);
    // Covariance (JᵀWJ)⁻¹ of the adjusted parameters at the current coefficients, derivatives by
    // central differences; false (Covar zero) when singular or the model fails.
    bool CalculeCovariance(const TCourbeFit& source);
    // Model over the fit range with the adjusted coefficients a (1 .. NbTermesNL): y[j - debut].
    // False when the formula fails; non-finite values are kept.
    bool EvaluePlage(const TCourbeFit& source, const double* a, double* y);
    // Model over the fit range (as EvaluePlage) and dy[k][j − debut], its derivative with respect to the
    // adjusted parameter of position k + 1, from the formula's own derivative rules; false when the
    // formula has none (dy null: only asks).
    bool DeriveesPlage(const TCourbeFit& source, const double* a, double* y, double* const* dy);
    // Model at n abscissas x with the adjusted coefficients a, infinite values written ±1e90.
    bool EvalueTableau(const double* a, const double* x, double* y, size_t n);

private:
    bool EstimationLineaire(const TCourbeFit& source, int genre, int m);
    void EstimationDeuxPoints(const TCourbeFit& source);
    void EstimationExponentielle(const TCourbeFit& source);
    void EstimationSinusAmorti(const TCourbeFit& source);
    void PrepareFonctions();
    void DonneValeurs(TClass_FonctionCalcul& f, const double* a);
    double Evalue(TClass_FonctionCalcul& f, double x);
    // χ² and Σr² of the coefficients a over the range; false when the model fails there.
    bool Residus(const TCourbeFit& source, const double* a, double& chi2, double& sommeCarres);
    void Iterations(const TCourbeFit& source, TCourbeFit& cible);
    void EcritParametres(TCollectionParametre& parametres) const;

    std::unique_ptr<TClass_FonctionCalcul> FonctionCalcul;
    // Index of every named table entry among the function's variables (-1: not in the formula).
    int FIndex[MaxCoeff + 1] = {};
};
