// A sensor definition: name, reference, hardware identifier, curve name and unit, scale, formula and
// inverse formula with their named coefficients, flags.
#pragma once

#include "core/base/xml/collection.h"
#include "document/base/elementbase.h"
#include "shared/capteurs.h"
#include "shared/edition.h"

// Keeps the definition in plain fields and offers them through HRESULT accessors for interface
// clients, through direct getters for C++ callers, and through the property table for persistence.
// The direct getters report failures by exception, as they do not pass through SafeCall. A sensor
// works without parents, except for RetablirUsine, which needs the catalogue.
class TCapteur : public TElementBase<ICapteur> {
public:
    PIROX_COM_OBJECT(ICapteur, IElementBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    TCapteur(ICapteurs* parentCapteurs, IEdition* parentEdition);
    TCapteur();
    ~TCapteur() override;

    using TElementBase<ICapteur>::Get_IDF;
    using TElementBase<ICapteur>::Set_IDF;

    HRESULT Get_Nom(std::string* out) noexcept override;
    // Also asks the catalogue, if there is one, to sort itself, so the position of this sensor in
    // it may change.
    HRESULT Set_Nom(const std::string& v) noexcept override;
    HRESULT Get_Reference(std::string* out) noexcept override;
    HRESULT Set_Reference(const std::string& v) noexcept override;
    // Without the using declarations above, this int32_t overload would hide the Get_IDF and
    // Set_IDF inherited from the base class.
    HRESULT Get_IDF(int32_t* out) noexcept override;
    HRESULT Set_IDF(int32_t v) noexcept override;
    HRESULT Get_NomCourbe(std::string* out) noexcept override;
    HRESULT Set_NomCourbe(const std::string& v) noexcept override;
    HRESULT Get_UniteCourbe(std::string* out) noexcept override;
    HRESULT Set_UniteCourbe(const std::string& v) noexcept override;
    HRESULT Get_EchelleMin(double* out) noexcept override;
    HRESULT Set_EchelleMin(double v) noexcept override;
    HRESULT Get_EchelleMax(double* out) noexcept override;
    HRESULT Set_EchelleMax(double v) noexcept override;
    HRESULT Get_Etalonnable(WordBool* out) noexcept override;
    HRESULT Set_Etalonnable(WordBool v) noexcept override;
    HRESULT Get_NomOcxEtalonnage(std::string* out) noexcept override;
    HRESULT Set_NomOcxEtalonnage(const std::string& v) noexcept override;
    HRESULT Get_virtuel(WordBool* out) noexcept override;
    HRESULT Set_virtuel(WordBool v) noexcept override;
    HRESULT Get_Lineaire(WordBool* out) noexcept override;
    HRESULT Set_Lineaire(WordBool v) noexcept override;
    HRESULT Get_Carte(int32_t* out) noexcept override;
    HRESULT Set_Carte(int32_t v) noexcept override;
    HRESULT Get_ErreurLSB(double* out) noexcept override;
    HRESULT Set_ErreurLSB(double v) noexcept override;
    HRESULT Get_MultiplePrivilegie(int32_t* out) noexcept override;
    HRESULT Set_MultiplePrivilegie(int32_t v) noexcept override;
    HRESULT Get_CoeefFiltre(std::string* out) noexcept override;
    HRESULT Set_CoeefFiltre(const std::string& v) noexcept override;
    HRESULT Get_Formule(std::string* out) noexcept override;
    HRESULT Set_Formule(const std::string& v) noexcept override;
    HRESULT Get_Formuleinverse(std::string* out) noexcept override;
    // Has no effect while the sensor is linear.
    HRESULT Set_Formuleinverse(const std::string& v) noexcept override;
    HRESULT RetablirUsine() noexcept override;
    HRESULT Get_NbCoeff(int32_t* out) noexcept override;
    HRESULT ViderCoeff() noexcept override;
    HRESULT AjouteCoeff(const std::string& nom, double valeur) noexcept override;
    // Either pointer may be null, and both outputs stay untouched for an index outside 0 to
    // NbCoeff - 1.
    HRESULT Get_Coeff(int32_t index, std::string* nom, double* valeur) noexcept override;
    HRESULT Get_ListeCoeff(std::string* out) noexcept override;
    HRESULT AjouteCoeffInverse(const std::string& nom, double valeur) noexcept override;
    HRESULT Get_CoeffInverse(int32_t index, std::string* nom, double* valeur) noexcept override;
    HRESULT Get_ListeCoeffInverse(std::string* out) noexcept override;
    HRESULT Get_NbCoeffInverse(int32_t* out) noexcept override;
    HRESULT ViderCoeffInverse() noexcept override;
    HRESULT NomFichier(std::string* out) noexcept override;
    HRESULT VersionFichier(int32_t* out) noexcept override;
    HRESULT Get_IntituleMenu(std::string* out) noexcept override;
    HRESULT Set_IntituleMenu(const std::string& v) noexcept override;

    // The name translated through the library's catalogue.
    std::string Nom() const;
    // Falls back to the stored text when its translation holds a character that a name may not
    // contain.
    std::string NomCourbe() const;
    const std::string& Reference() const { return FReference; }
    // The integer that the interface calls IDF, distinct from the GUID that identifies the
    // definition to its catalogue.
    int32_t IDFHard() const { return FIDFHard; }
    int32_t Carte() const { return FCarte; }
    bool Virtuel() const { return Fvirtuel; }
    int32_t Version() const { return FVersion; }
    std::string FormuleInverse() const;

    // Fills this object from the file and remembers the path for NomFichierLu.
    void LireFichier(const std::string& chemin, const std::string& tag);
    const std::string& NomFichierLu() const { return FNomFichier; }
    // Changes the remembered path only; no file is read.
    void SetNomFichierLu(const std::string& chemin) { FNomFichier = chemin; }
    // Replaces both parents at once. A null catalogue is accepted and turns off the sort that
    // follows a rename.
    void SetParents(ICapteurs* capteurs, IEdition* edition);
    // Copies another definition through its XML (tag "CAPTEUR").
    void Assign_Ex(TCapteur& autre) { SetDataXML("CAPTEUR", autre.GetDataXML("CAPTEUR")); }

protected:
    void DoCleanBeforeDestroy() override;

private:
    // Static and given their collection, these two helpers serve the direct and the inverse
    // coefficients alike.
    static std::string ListeCoeff(const TCollection& c);
    static void LitCoeff(const TCollection& c, int32_t index, std::string* nom, double* valeur);

    // Counted references, dropped in DoCleanBeforeDestroy; waiting for the destructor would not
    // do, since a cycle with the catalogue would keep it from running.
    ComPtr<ICapteurs> FParentCapteurs;
    ComPtr<IEdition> FParentEdition;
    std::string FNom;
    int32_t FVersion = 0;
    // Not part of the property table, unlike FVersion.
    std::string FNomFichier;
    double FEchelleMin = 0, FEchelleMax = 0;
    std::string FNomOcxEtalonnage;
    std::string FUniteCourbe;
    std::string FFormule;
    std::string FIntituleMenu;
    // Kept while FLineaire is set, although FormuleInverse() then returns the fixed formula.
    std::string FFormuleInverse;
    std::string FReference;
    // Stored untranslated, as FNom is; the getters translate.
    std::string FNomCourbe;
    int32_t FIDFHard = 0;
    // The items must be TCoeffFormule, and their position is the index used by Get_Coeff.
    TCollection FCollectionCoeff;
    TCollection FCollectionCoeffInverse;
    bool FEtalonnable = false, Fvirtuel = false, FLineaire = false;
    int32_t FCarte = 0;
    // The only number here that does not start at zero: a definition that never sets ErreurLSB
    // keeps 1.5.
    double FErreurLSB = 1.5;
    int32_t FMultiplePrivilegie = 0;
    std::string FCoeefFiltre;
};
