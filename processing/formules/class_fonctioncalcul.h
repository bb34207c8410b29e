// Function of X: a formula y = f(X) with named coefficients, recompiled only after a change.
#pragma once

#include "processing/formules/formulecompilee.h"
#include "processing/formules/parser.h"

#include <string>
#include <vector>

struct TVariable {
    TVariable(const std::string& aNom, double aValeur);
    std::string Nom;
    double Valeur;
};

class TClass_FonctionCalcul {
public:
    void SetFormule(const std::string& formule);
    void SetNomDesX(const std::string& nom);
    void SetNomDesY(const std::string& nom);
    const std::string& NomDesX() const { return FNomDesX; }
    const std::string& NomDesY() const { return FNomDesY; }
    const std::string& FormuleOrigine() const { return FFormuleOrigine; }
    const std::string& FormuleEnX() const { return FFormuleEnX; }
    const std::string& FormuleEnNomDeX() const { return FFormuleEnNomDeX; }
    bool VariableValider() const { return FValide; }
    static bool ModeRadian();
    static void SetModeRadian(bool radian);

    // Raises the compilation error of the formula, with its reason and position, whatever the
    // coefficients defined (every name of the formula is taken for one).
    void VerifieFormule() const;

    double Convertir(double x);
    // Convertir of n abscissas at once through the formula compiled once (NaN where it fails).
    void ConvertirTableau(const double* x, double* y, size_t n);
    // The same with dy[k][i], the derivative with respect to the variable of fast index index[k]; false
    // (nothing computed) when the formula has no derivative rule for one of its operations.
    bool ConvertirTableauDerivees(const double* x, double* y, size_t n, const std::vector<int>& index,
                                  double* const* dy);
    std::string FournirVariable() const;
    // Marked form of the formula written with the abscissa's name (or in X).
    std::string FournirFormuleEtVariableMarque(bool enNomDeX = true) const;
    static std::string ConversionXenNomReel(const std::string& formule, const std::string& nomDesX);
    static std::string ConversionNomReelenX(const std::string& formule, const std::string& nomDesX,
                                            const std::string& nomDesY);

    double ValeurVariable(const std::string& nom) const;
    void AffecteVariable(const std::string& nom, double valeur);
    double ValeurVariableRapide(int index);
    void AffecteVariableRapide(int index, double valeur);

private:
    void MiseAJour();
    void Compile();
    int Cherche(const std::string& nomCode) const;

    TMonParser FParser;
    // Built at the first array conversion after every compilation.
    TFormuleCompilee FCompilee;
    bool FCompileeAJour = false;
    std::vector<TVariable> FListeVariables;
    std::vector<double*> FListeVariableRapide;
    bool FValide = false;
    std::string FFormuleParser;
    std::string FNomDesY, FNomDesX;
    std::string FFormuleOrigine, FFormuleEnX, FFormuleEnNomDeX;
};
