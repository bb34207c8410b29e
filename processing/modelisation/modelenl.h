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
    ColonneReelleMaxCoeff MrqminBeta{};
    MatriceCarreMaxCoeff Covar{};
    int NbTermesNL = 0;
    int NbTermesNLTotal = 0;
    int FNumPointDebut = 0;
    int FNumPointFin = 0;
    int FNumPointTotal = 0;
    int ErreurM = 0; // 0: no error, 500: failure
    int NumIteration = 0;
    bool ForcerContinuer = false;
    bool CalculDirect = false;
    bool FitEnErreur = false;
    bool OkModele = false;
    std::string Formule;
    double Lamda = -1;
    double DeltaY = 0;
    double DeltaX = 0;
    double Correlation = 0;
    double ChiCarre = 0;
    double EcartType = 0;
    double ChiOld = 0;
    bool ErrFormule = false;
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
                                const std::function<void(const TCourbeFit&)>& rafraichir = {});
    // Every parameter keeps its given value; the model drawn at the source abscissas. Always valid.
    static TResultatFit CalculSansOptimisation(const TCourbeFit& source, TCourbeFit& cible, double deltaX,
                                               double deltaY, TCollectionParametre& parametres,
                                               const std::string& formule, int genre, int m, int nTotal,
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

private:
    bool EstimationLineaire(const TCourbeFit& source, int genre, int m);
    void EstimationDeuxPoints(const TCourbeFit& source);
    void EstimationExponentielle(const TCourbeFit& source);
    void EstimationSinusAmorti(const TCourbeFit& source);
    void PrepareFonctions();
    void DonneValeurs(TClass_FonctionCalcul& f, int perturbe, double h);
    double Evalue(TClass_FonctionCalcul& f, double x);
    bool Courbure(const TCourbeFit& source, const ColonneReelleMaxCoeff& a, MatriceCarreMaxCoeff& alpha,
                  ColonneReelleMaxCoeff& beta, double& chi2);
    bool Pas(const TCourbeFit& source, MatriceCarreMaxCoeff& alpha);
    void Iterations(const TCourbeFit& source, TCourbeFit& cible);
    void EcritParametres(TCollectionParametre& parametres) const;

    std::unique_ptr<TClass_FonctionCalcul> FonctionCalcul;
    // One function per adjusted position and side of the derivative step.
    std::vector<std::unique_ptr<TClass_FonctionCalcul>> ListeFonctionCalcul;
    // Index of every named table entry among the functions' variables (-1: not in the formula).
    int FIndex[MaxCoeff + 1] = {};
    MatriceCarreMaxCoeff FAlpha{};
    ColonneReelleMaxCoeff FEssai{};
    // Σr² of the last curvature pass.
    double FSommeCarres = 0;
    // χ² of the last trial, accepted or not.
    double FChiEssai = 0;
    // Changes of χ² below this are rounding (a tiny fraction of the data's own Σ(y/σ)²).
    double FPlancher = 0;
};
