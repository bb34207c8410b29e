// Filtering one sample at a time with the coefficients of a designed filter, and filtering a whole
// sampled signal with it.
#pragma once

#include "processing/filtres/calculfiltre.h"

#include <string>

class TClass_FiltreTempsReel {
public:
    TClass_FiltreTempsReel();

    // The coefficient text in use, values separated by CR.
    const std::string& Get_ProprieteDuFiltre() const { return FProprieteDuFiltre; }
    // Takes a coefficient text of the filter design (empty: the filter that changes nothing). A text
    // with an odd number of values is refused and the filter keeps its coefficients. The histories
    // are kept.
    void Set_ProprieteDuFiltre(const std::string& texte);
    void Reset() { InitSurConstante(0); }
    double FiltrePointAcquis(double aValeur) {
        // Histories newest first from FPosition, each value written twice so that the last 11 are
        // always contiguous (no shifting).
        FPosition = FPosition == 0 ? kHistoire - 1 : FPosition - 1;
        VE[FPosition] = VE[FPosition + kHistoire] = aValeur;
        const double* e = VE + FPosition;
        const double* s = VS + FPosition; // s[j]: output j samples ago
        // Independent partial sums, and the previous output added last: the recursion's dependency
        // chain from one sample to the next is then one product and one sum.
        double a0 = 0, a1 = 0, b = 0;
        int j = 0;
        for (; j + 1 < FOrdreNumerateur; j += 2) {
            a0 += FCoeefA[j] * e[j];
            a1 += FCoeefA[j + 1] * e[j + 1];
        }
        if (j < FOrdreNumerateur) a0 += FCoeefA[j] * e[j];
        for (j = FOrdreDenominateur - 1; j >= 2; --j)
            b += FCoeefB[j] * s[j];
        double y = (a0 + a1) + b;
        if (FOrdreDenominateur > 1) y += FCoeefB[1] * s[1];
        VS[FPosition] = VS[FPosition + kHistoire] = y;
        return y;
    }
    // Every input and output history value := aValeur.
    void InitSurConstante(double aValeur);

    int OrdreNumerateur() const { return FOrdreNumerateur; }
    int OrdreDenominateur() const { return FOrdreDenominateur; }

private:
    std::string FProprieteDuFiltre;
    TypeTableCoeff FCoeefA{};
    TypeTableCoeff FCoeefB{};
    static constexpr int kHistoire = 11;
    double VE[2 * kHistoire]{};
    double VS[2 * kHistoire]{};
    int FPosition = 0;
    int FOrdreNumerateur = 0;
    int FOrdreDenominateur = 0;
};

// A coefficient value as the texts hold it: "NAN" (exactly) and any text that does not convert give
// NaN; "," and "." both mark the decimals.
double ValeurCoefficient(const std::string& ligne);

// Filters n samples taken at abscissas X: they are first resampled on n equally spaced abscissas from
// X[0] to X[n-1] (sortieX, sortieY), the filter designed for Fe = 1/step settles on the first value,
// then each resampled value is replaced by the filter's output. Nothing happens below 2 points.
void FiltrerTableau(int n, const double* X, const double* Y, double aFc, double aLargeurBande,
                    int aTypeDeFenetre, int aTypeDeFiltre, int aOrdre, double* sortieX, double* sortieY);

// Names of the response types (0 .. 3) and families (0 .. 2); empty for other indexes.
std::string NomTypeDeFiltre(int index);
std::string NomTypeDeFenetre(int index);
// The names, each followed by CR.
std::string ListeTypeDeFiltre();
std::string ListeTypeDeFenetre();

// The sample-by-sample filter handed out by the processing root.
class TFiltreTempsReel : public TExceptionCOM, public IFiltreTempsReel {
public:
    PIROX_COM_OBJECT(IFiltreTempsReel)
    HRESULT Get_ProprieteDuFiltre(std::string* out) noexcept override;
    HRESULT Set_ProprieteDuFiltre(const std::string& texte) noexcept override;
    HRESULT Reset() noexcept override;
    HRESULT FiltrePointAcquis(double aValeur, double* out) noexcept override;
    HRESULT InitSurConstante(double aValeur) noexcept override;

private:
    TClass_FiltreTempsReel FFiltre;
};

// Whole-curve filtering and the names of the families and types, handed out by the processing root.
class TFiltrePostAcquisition : public TExceptionCOM, public IFiltrePostAcquisition {
public:
    PIROX_COM_OBJECT(IFiltrePostAcquisition)
    HRESULT FiltrerCourbe(ICourbe2D* aSource, ICourbe2D* aDestination, double aFc, double aLargeurBande,
                          int32_t aTypeDeFenetre, int32_t aTypeDeFiltre, int32_t aOrdre) noexcept override;
    HRESULT NomTypeDeFiltre(int32_t index, std::string* out) noexcept override;
    HRESULT NomTypeDeFenetre(int32_t index, std::string* out) noexcept override;
    HRESULT ListeTypeDeFiltre(std::string* out) noexcept override;
    HRESULT ListeTypeDeFenetre(std::string* out) noexcept override;
};
