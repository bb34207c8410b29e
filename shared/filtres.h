// Recursive digital filters: design, sample-by-sample filtering (acquisition) and whole-curve
// filtering, handed out by the processing root.
#pragma once

#include "shared/courbes.h"

// Families: 0 "Butterworth", 1 "Bessel", 2 "Tchebycheff". Response types: 0 "Passe haut",
// 1 "Passe bas", 2 "Passe bande", 3 "rejecteur".
struct ICalculFiltre : IUnknown {
    PIROX_IID("{946964D6-2970-444A-9102-B0CE9A806714}")
    virtual HRESULT Get_TypeDeFenetre(int32_t* out) noexcept = 0;
    virtual HRESULT Set_TypeDeFenetre(int32_t v) noexcept = 0;
    virtual HRESULT Get_TypeDeFiltre(int32_t* out) noexcept = 0;
    virtual HRESULT Set_TypeDeFiltre(int32_t v) noexcept = 0;
    virtual HRESULT Get_Fe(double* out) noexcept = 0;
    virtual HRESULT Set_Fe(double v) noexcept = 0;
    virtual HRESULT Get_Fc(double* out) noexcept = 0;
    virtual HRESULT Set_Fc(double v) noexcept = 0;
    virtual HRESULT Get_LargeurBande(double* out) noexcept = 0;
    virtual HRESULT Set_LargeurBande(double v) noexcept = 0;
    // The order used (1 .. 6, 1 .. 3 for the band types).
    virtual HRESULT Get_Ordre(int32_t* out) noexcept = 0;
    virtual HRESULT Set_Ordre(int32_t v) noexcept = 0;
    // Coefficient text: 11 pairs (A[i], B[i]), every value followed by "¤", "NAN" past the order.
    virtual HRESULT Calcul(std::string* out) noexcept = 0;
    virtual HRESULT CalculEx(int32_t aTypeDeFenetre, int32_t aTypeDeFiltre, double aFe, double aFc,
                             double aLargeurBande, int32_t aOrdre, std::string* out) noexcept = 0;
    virtual HRESULT CoeefAucunFiltre(std::string* out) noexcept = 0;
};

struct IFiltreTempsReel : IUnknown {
    PIROX_IID("{BC9322F2-742A-4708-8EC7-D04A7B057D22}")
    // The coefficient text in use, values separated by CR.
    virtual HRESULT Get_ProprieteDuFiltre(std::string* out) noexcept = 0;
    // A coefficient text of ICalculFiltre (empty: the filter that changes nothing).
    virtual HRESULT Set_ProprieteDuFiltre(const std::string& texte) noexcept = 0;
    virtual HRESULT Reset() noexcept = 0;
    virtual HRESULT FiltrePointAcquis(double aValeur, double* out) noexcept = 0;
    virtual HRESULT InitSurConstante(double aValeur) noexcept = 0;
};

struct IFiltrePostAcquisition : IUnknown {
    PIROX_IID("{1D901849-E069-48DA-8A45-E4A4BE27568D}")
    virtual HRESULT FiltrerCourbe(ICourbe2D* aSource, ICourbe2D* aDestination, double aFc, double aLargeurBande,
                                  int32_t aTypeDeFenetre, int32_t aTypeDeFiltre, int32_t aOrdre) noexcept = 0;
    virtual HRESULT NomTypeDeFiltre(int32_t index, std::string* out) noexcept = 0;
    virtual HRESULT NomTypeDeFenetre(int32_t index, std::string* out) noexcept = 0;
    // The names, each followed by CR.
    virtual HRESULT ListeTypeDeFiltre(std::string* out) noexcept = 0;
    virtual HRESULT ListeTypeDeFenetre(std::string* out) noexcept = 0;
};
