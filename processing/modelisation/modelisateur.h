// The modelling service on document curves: keeps the settings of one modelling, chooses the
// fitting route by model kind and produces the result texts.
#pragma once

#include "processing/formules/class_fonctioncalcul.h"
#include "core/base/numerique/parametre.h"
#include "processing/modelisation/supportfit.h"
#include "shared/modelisateur.h"

#include <memory>
#include <string>
#include <vector>

class TModelisateur : public TExceptionCOM, public IModelisateur {
public:
    PIROX_COM_OBJECT(IModelisateur)

    HRESULT Get_NumPointDebut(int32_t* out) noexcept override;
    HRESULT Set_NumPointDebut(int32_t v) noexcept override;
    HRESULT Get_NumPointFin(int32_t* out) noexcept override;
    HRESULT Set_NumPointFin(int32_t v) noexcept override;
    HRESULT Get_CollectionParametreString(std::string* out) noexcept override;
    HRESULT Set_CollectionParametreString(const std::string& texte) noexcept override;
    HRESULT CalculerPremiereModelisation(WordBool* valide) noexcept override;
    HRESULT RecalculerModele(ICourbe2D* courbe, WordBool* valide) noexcept override;
    HRESULT CalculSansOptimisation(ICourbe2D* courbe, WordBool* valide) noexcept override;
    HRESULT FournirCoefficientsEtFormule(WordBool notation, std::string* out) noexcept override;
    HRESULT EstimerValeur(double x, double* out) noexcept override;
    HRESULT Get_CalculUniquementSurPlage(WordBool* out) noexcept override;
    HRESULT Set_CalculUniquementSurPlage(WordBool v) noexcept override;
    HRESULT Get_MessageActif(WordBool* out) noexcept override;
    HRESULT Set_MessageActif(WordBool v) noexcept override;
    HRESULT Get_FormuleUser(std::string* out) noexcept override;
    HRESULT Set_FormuleUser(const std::string& formule) noexcept override;
    HRESULT Get_EcartType(double* out) noexcept override;
    HRESULT Get_Correlation(double* out) noexcept override;
    HRESULT FournirFormuleEx(WordBool avecY, int32_t forme, std::string* out) noexcept override;
    HRESULT Get_Options(int32_t* out) noexcept override;
    HRESULT Set_Options(int32_t v) noexcept override;
    HRESULT Get_TypeModele(int32_t* out) noexcept override;
    HRESULT Set_TypeModele(int32_t v) noexcept override;
    HRESULT Get_CourbeSource(ICourbe2D** out) noexcept override;
    HRESULT Set_CourbeSource(ICourbe2D* courbe) noexcept override;
    HRESULT Get_CourbeCible(ICourbe2D** out) noexcept override;
    HRESULT Set_CourbeCible(ICourbe2D* courbe) noexcept override;
    HRESULT FournirNomFormule(int32_t genre, std::string* out) noexcept override;
    HRESULT ExtraireParametre(const std::string& nom, double* out) noexcept override;
    HRESULT Get_DeltaX(double* out) noexcept override;
    HRESULT Get_DeltaY(double* out) noexcept override;
    HRESULT Set_DeltaX(double v) noexcept override;
    HRESULT Set_DeltaY(double v) noexcept override;
    HRESULT Critere_CM(double* out) noexcept override;
    HRESULT Get_IterationsMax(int32_t* out) noexcept override;
    HRESULT Set_IterationsMax(int32_t v) noexcept override;
    HRESULT Get_MessageModele(std::string* out) noexcept override;
    HRESULT CalculerQualite(ICourbe2D* courbe, WordBool* valide) noexcept override;

    // Text of a formula form (0 to 6).
    std::string FormuleEx(bool avecY, int forme);

private:
    void PrendSource(ICourbe2D* courbe);
    void PreparePlage(int nSource);
    bool PremiereModelisation();
    // The source curve read again (a new one when given), its range kept within it, the model's
    // formula rebuilt and the target's equation cleared.
    void RelitSource(ICourbe2D* courbe);
    // Fit stages: each reads the source, writes the model into the target and keeps the statistics.
    bool ExecuteLineaire();
    bool ExecuteNonLineaire();
    bool Estimer();
    void Garde(const TResultatFit& r);
    void EcritCible(const TCourbeFit& cible);
    void Avertir(int32_t type, const std::string& texte);
    void Termine(bool valide, bool equation);
    struct TParametreModele {
        std::string Nom;
        bool Actif;
    };
    // The parameters of a built-in kind's formula, in order, each once; the one its estimate holds
    // is not active.
    std::vector<TParametreModele> ParametresDuModele();
    // Parameters the fit adjusts: for the first modelling of a built-in kind the active ones of its
    // formula; otherwise the active ones of the list.
    int ParametresAjustes(bool premiere);
    // False, the target emptied and the reason kept, when the range holds fewer points with values
    // than the fit adjusts parameters.
    bool AssezDePoints(bool premiere);
    // A standard deviation a billion times below the swing of the data is rounding noise: 0.
    void ArrondiEcartType();
    std::string FormuleMarquee();
    std::string AvecValeurs(std::string formule, bool notation);

    TCollectionParametre FCollectionParametre;
    bool FPartiel = false;
    int FNumPointTotal = 0;
    int FNbTermes = 0;
    bool FCalculDirect = false;
    std::string FFormule;
    bool FCalculUniquementSurPlage = false;
    bool FMessageActif = true;
    ComPtr<ICourbe2D> FCourbeSource, FCourbeCible;
    std::string FNomDesX, FNomDesY;
    double fDeltaX = 0, fDeltaY = 0;
    double fCM = 0;
    int FNumPointDebut = 0, FNumPointFin = 0;
    int FOptions = 0;
    int FGenreFit = 0;
    // Holds the user's formula.
    TClass_FonctionCalcul FFonctionCalculEstimation;
    // Evaluates the fitted model (kept apart so that the user's formula survives).
    TClass_FonctionCalcul FFonctionValeur;
    double Correlation = 0;
    double EcartType = 0;
    int FIterationsMax = 1000;
    std::string FMessageModele;
    // Points of the source read for the current operation.
    TCourbeFit FSource;
};
