// Modelling service of the processing library: fits a model kind of the catalogue (or the user's
// formula) to a document curve and draws the model into a target curve.
#pragma once

#include "shared/courbes.h"

// Booleans are 16-bit (0 false, -1 true). A failed modelling is not an error: valid is false and
// the target is emptied. A kind whose estimate fails twice fails with "Impossible de trouver une
// estimation".
struct IModelisateur : IUnknown {
    PIROX_IID("{F3E53BA6-AF32-4A9F-9D27-50A45BD7286F}")
    virtual HRESULT Get_NumPointDebut(int32_t* out) noexcept = 0;
    virtual HRESULT Set_NumPointDebut(int32_t v) noexcept = 0;
    virtual HRESULT Get_NumPointFin(int32_t* out) noexcept = 0;
    virtual HRESULT Set_NumPointFin(int32_t v) noexcept = 0;
    // The parameters as object XML with the root "DATA".
    virtual HRESULT Get_CollectionParametreString(std::string* out) noexcept = 0;
    virtual HRESULT Set_CollectionParametreString(const std::string& texte) noexcept = 0;
    virtual HRESULT CalculerPremiereModelisation(WordBool* valide) noexcept = 0;
    // Non-linear fit from the current parameters; a given curve becomes the source.
    virtual HRESULT RecalculerModele(ICourbe2D* courbe, WordBool* valide) noexcept = 0;
    // The model drawn with the parameters' given values; always valid.
    virtual HRESULT CalculSansOptimisation(ICourbe2D* courbe, WordBool* valide) noexcept = 0;
    virtual HRESULT FournirCoefficientsEtFormule(WordBool notation, std::string* out) noexcept = 0;
    virtual HRESULT EstimerValeur(double x, double* out) noexcept = 0;
    virtual HRESULT Get_CalculUniquementSurPlage(WordBool* out) noexcept = 0;
    virtual HRESULT Set_CalculUniquementSurPlage(WordBool v) noexcept = 0;
    virtual HRESULT Get_MessageActif(WordBool* out) noexcept = 0;
    virtual HRESULT Set_MessageActif(WordBool v) noexcept = 0;
    virtual HRESULT Get_FormuleUser(std::string* out) noexcept = 0;
    virtual HRESULT Set_FormuleUser(const std::string& formule) noexcept = 0;
    virtual HRESULT Get_EcartType(double* out) noexcept = 0;
    virtual HRESULT Get_Correlation(double* out) noexcept = 0;
    // Forms 0 to 6 of the model's formula; avecY prefixes forms 2 to 4 with the ordinate's name.
    virtual HRESULT FournirFormuleEx(WordBool avecY, int32_t forme, std::string* out) noexcept = 0;
    virtual HRESULT Get_Options(int32_t* out) noexcept = 0;
    virtual HRESULT Set_Options(int32_t v) noexcept = 0;
    virtual HRESULT Get_TypeModele(int32_t* out) noexcept = 0;
    virtual HRESULT Set_TypeModele(int32_t v) noexcept = 0;
    virtual HRESULT Get_CourbeSource(ICourbe2D** out) noexcept = 0;
    virtual HRESULT Set_CourbeSource(ICourbe2D* courbe) noexcept = 0;
    virtual HRESULT Get_CourbeCible(ICourbe2D** out) noexcept = 0;
    virtual HRESULT Set_CourbeCible(ICourbe2D* courbe) noexcept = 0;
    virtual HRESULT FournirNomFormule(int32_t genre, std::string* out) noexcept = 0;
    // ValeurFinal of the named parameter (letters compared without case); 0 when none matches.
    virtual HRESULT ExtraireParametre(const std::string& nom, double* out) noexcept = 0;
    virtual HRESULT Get_DeltaX(double* out) noexcept = 0;
    virtual HRESULT Get_DeltaY(double* out) noexcept = 0;
    virtual HRESULT Set_DeltaX(double v) noexcept = 0;
    virtual HRESULT Set_DeltaY(double v) noexcept = 0;
    virtual HRESULT Critere_CM(double* out) noexcept = 0;
    // Most steps of a non-linear fit (1000 by default); a fit not converged by then is not valid.
    virtual HRESULT Get_IterationsMax(int32_t* out) noexcept = 0;
    virtual HRESULT Set_IterationsMax(int32_t v) noexcept = 0;
    // Why the last fit is not valid when the engine tells it ("Le modèle n'a pas convergé en %d
    // itérations"); empty otherwise.
    virtual HRESULT Get_MessageModele(std::string* out) noexcept = 0;
    // Standard deviation, correlation and criterion of the parameters' final values recomputed on the
    // given curve (which becomes the source) over the range, as the fit reported them; nothing is
    // fitted and the target is not touched. Valid when the model is defined on the range.
    virtual HRESULT CalculerQualite(ICourbe2D* courbe, WordBool* valide) noexcept = 0;
};
