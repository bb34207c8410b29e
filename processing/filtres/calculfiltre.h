// Design of a recursive digital filter from a classical analog prototype (bilinear transform with
// pre-warping at the cut-off or centre frequency).
#pragma once

#include "shared/filtres.h"

#include <string>

using TypeTableCoeff = double[11];

// Families and response types.
enum : int { FiltreButterworth = 0, FiltreBessel = 1, FiltreTchebycheff = 2 };
enum : int { FiltrePasseHaut = 0, FiltrePasseBas = 1, FiltrePasseBande = 2, FiltreRejecteur = 3 };

class TClass_CalculFiltre {
public:
    TClass_CalculFiltre();

    int Get_TypeDeFenetre() const { return FTypeDeFenetre; }
    void Set_TypeDeFenetre(int v) { FTypeDeFenetre = v; }
    int Get_TypeDeFiltre() const { return FTypeDeFiltre; }
    void Set_TypeDeFiltre(int v) { FTypeDeFiltre = v; }
    double Get_Fe() const { return FFe; }
    void Set_Fe(double v) { FFe = v; }
    double Get_Fc() const { return FFc; }
    void Set_Fc(double v) { FFc = v; }
    double Get_LargeurBande() const { return FLargeurBande; }
    void Set_LargeurBande(double v) { FLargeurBande = v; }
    // The order used: 1 .. 6, and 1 .. 3 for the band types.
    int Get_Ordre() const;
    void Set_Ordre(int v) { FOrdre = v; }

    // Designs the filter from the settings and returns its coefficient text. A filter that cannot be
    // designed (frequencies out of range, unknown family or type) raises a clear message.
    std::string Calcul();
    std::string CalculEx(int aTypeDeFenetre, int aTypeDeFiltre, double aFe, double aFc, double aLargeurBande,
                         int aOrdre);
    // Coefficient text of the filter that changes nothing.
    static std::string CoeefAucunFiltre();

    // Coefficients of the last design: y[t] = sum A[i]·x[t-i] + sum over i >= 1 of B[i]·y[t-i].
    const TypeTableCoeff& CoeffA() const { return FCoeffA; }
    const TypeTableCoeff& CoeffB() const { return FCoeffB; }
    // Number of coefficients beyond the first (n, or 2n for the band types).
    int NombreCoefficients() const;

private:
    TypeTableCoeff FCoeffA{};
    TypeTableCoeff FCoeffB{};
    double FFc = 0;
    double FFe = 0;
    double FLargeurBande = 0;
    int FOrdre = 1;
    int FTypeDeFenetre = FiltreButterworth;
    int FTypeDeFiltre = FiltrePasseBas;
};

// A number as the coefficient texts write it: general format, 15 significant digits, the user's
// decimal separator, "NAN", "INF" and "-INF" for the special values.
std::string TexteCoefficient(double v);

// The design service handed out by the processing root; it owns one TClass_CalculFiltre.
class TCalculFiltre : public TExceptionCOM, public ICalculFiltre {
public:
    PIROX_COM_OBJECT(ICalculFiltre)
    HRESULT Get_TypeDeFenetre(int32_t* out) noexcept override;
    HRESULT Set_TypeDeFenetre(int32_t v) noexcept override;
    HRESULT Get_TypeDeFiltre(int32_t* out) noexcept override;
    HRESULT Set_TypeDeFiltre(int32_t v) noexcept override;
    HRESULT Get_Fe(double* out) noexcept override;
    HRESULT Set_Fe(double v) noexcept override;
    HRESULT Get_Fc(double* out) noexcept override;
    HRESULT Set_Fc(double v) noexcept override;
    HRESULT Get_LargeurBande(double* out) noexcept override;
    HRESULT Set_LargeurBande(double v) noexcept override;
    HRESULT Get_Ordre(int32_t* out) noexcept override;
    HRESULT Set_Ordre(int32_t v) noexcept override;
    HRESULT Calcul(std::string* out) noexcept override;
    HRESULT CalculEx(int32_t aTypeDeFenetre, int32_t aTypeDeFiltre, double aFe, double aFc, double aLargeurBande,
                     int32_t aOrdre, std::string* out) noexcept override;
    HRESULT CoeefAucunFiltre(std::string* out) noexcept override;

private:
    TClass_CalculFiltre FCalcul;
};
