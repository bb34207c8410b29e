// A unit of measure: name, symbol, description and the SI prefixes allowed in front of its symbol.
#pragma once

#include "document/base/elementbase.h"
#include "shared/edition.h"
#include "shared/unites.h"

#include <array>

class TMiniManagerUnites;

class TUnite : public TElementBase<IUnite> {
public:
    PIROX_COM_OBJECT(IUnite, IElementBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    TUnite(IUnites* parentUnites, IEdition* parentEdition, TMiniManagerUnites* liste);
    TUnite();
    ~TUnite() override;

    HRESULT Get_Nom(std::string* out) noexcept override;
    HRESULT Set_Nom(const std::string& nom) noexcept override;
    HRESULT Get_Symbole(std::string* out) noexcept override;
    HRESULT Set_Symbole(const std::string& symbole) noexcept override;
    HRESULT Get_Decriptif(std::string* out) noexcept override;
    HRESULT Set_Decriptif(const std::string& texte) noexcept override;
    HRESULT Get_PrefixeAutorise(int32_t prefixe, WordBool* out) noexcept override;
    HRESULT Set_PrefixeAutorise(int32_t prefixe, WordBool autorise) noexcept override;
    HRESULT RetablirUsine() noexcept override;
    HRESULT Get_Info(WordBool avecNoms, std::string* out) noexcept override;
    HRESULT IndexPrefixeAutorise(int32_t position, int32_t* out) noexcept override;
    HRESULT RangPrefixeAutorise(int32_t prefixe, int32_t* out) noexcept override;
    HRESULT Get_IDFNul(WordBool* out) noexcept override;
    HRESULT Get_IndexListe(int32_t* out) noexcept override;
    HRESULT NomFichier(std::string* out) noexcept override;
    HRESULT VersionFichier(int32_t* out) noexcept override;
    HRESULT Get_SymboleComplet(std::string* out) noexcept override;

    // The name translated through the library's catalogue; the stored name.
    std::string Nom() const;
    const std::string& NomStocke() const { return FNom; }
    void SetNom(const std::string& nom) { FNom = nom; }
    const std::string& Symbole() const { return FSymbole; }
    void SetSymbole(const std::string& s) { FSymbole = s; }
    std::string Decriptif() const;
    void SetDecriptif(const std::string& d) { FDecriptif = d; }
    int32_t Version() const { return FVersion; }
    void SetVersion(int32_t v) { FVersion = v; }
    // "k" in front for the two kilogram-based units (their stored symbol is a thousand times smaller).
    std::string SymboleComplet() const;
    bool PrefixeAutorise(int32_t prefixe) const;
    void SetPrefixeAutorise(int32_t prefixe, bool autorise);
    std::string Info(bool avecNoms) const;
    int32_t IndexPrefixe(int32_t position) const;
    int32_t RangPrefixe(int32_t prefixe) const;
    // 21 characters, "1" where the prefix is allowed.
    std::string PrefixeAutoriseText() const;
    void SetPrefixeAutoriseText(const std::string& texte);
    void SetListe(TMiniManagerUnites* liste) { FParentObjectList = liste; }
    void SetParents(IUnites* unites, IEdition* edition);
    // Reads a definition file: remembers its path; a file without the tag is refused.
    void LireFichier(const std::string& chemin, const std::string& tag);
    const std::string& NomFichierLu() const { return FNomFichier; }
    void SetNomFichierLu(const std::string& chemin) { FNomFichier = chemin; }
    // Copies another unit through its XML (tag "Bidon").
    void Assign_Ex(TUnite& autre) { SetDataXML("Bidon", autre.GetDataXML("Bidon")); }

protected:
    void DoCleanBeforeDestroy() override;

private:
    ComPtr<IUnites> FParentUnites;
    ComPtr<IEdition> FParentEdition;
    TMiniManagerUnites* FParentObjectList = nullptr;
    std::string FNom;
    int32_t FVersion = 0;
    std::string FNomFichier;
    std::string FDecriptif;
    std::string FSymbole;
    std::array<bool, 21> FPrefixeAutorise{};
};
