// Units of measure: the unit, the catalogue, and the fixed unit identifiers of the system.
#pragma once

#include "shared/elementbase.h"

// Fixed unit identifiers (the maker's unit files define these units; everything refers to them by value).
inline constexpr TGUID IDF_UniteSansUnite = GuidLiteral("{00000000-0000-0000-0000-000000000000}");
inline constexpr TGUID IDF_UniteSeconde = GuidLiteral("{69405710-DA29-48F9-BF51-15267642CEF1}");
inline constexpr TGUID IDF_UniteHertz = GuidLiteral("{0B40F490-1268-4841-8022-0945716C5EA8}");
inline constexpr TGUID IDF_UniteVolt = GuidLiteral("{BE8C061A-92EB-4234-8DAD-CA2018A2143C}");
inline constexpr TGUID IDF_UniteOhm = GuidLiteral("{395567C6-09D3-43F5-95E1-36A19F1C2A00}");
inline constexpr TGUID IDF_UniteConductance = GuidLiteral("{291BC8D9-EBAE-4B73-BBD4-F722872A7313}");
inline constexpr TGUID IDF_UniteConductivite = GuidLiteral("{C509ABE9-9D5D-406B-956D-A994167E17D7}");
inline constexpr TGUID IDF_UniteKilogramme = GuidLiteral("{901934CE-3A00-40B8-8046-E558478AD36B}");
inline constexpr TGUID IDF_UniteKilogrammeParMetreCube = GuidLiteral("{D13B7C8F-1D1F-44D0-948D-18618791D8A1}");
inline constexpr TGUID IDF_UniteConcentration = GuidLiteral("{EBC5E215-731A-4B1F-BD6F-132F3E2D6D34}");
inline constexpr TGUID IDF_UniteTemperature = GuidLiteral("{696C1371-FC65-4F17-9DA3-A221BEF7EF85}");
inline constexpr TGUID IDF_UniteCO2Dissous = GuidLiteral("{A2AE7860-7E41-11DD-AD8B-0800200C9A66}");

// Prefix indexes: 0 yocto .. 10 no prefix .. 20 yotta.
inline constexpr int32_t PREFIXE_AUCUN = 10;
inline constexpr int32_t NB_PREFIXES = 21;

struct IUnite : IElementBase {
    PIROX_IID("{87667035-2755-4AC7-9949-E7E9D5B6F354}")
    virtual HRESULT Get_Nom(std::string* out) noexcept = 0;
    virtual HRESULT Set_Nom(const std::string& nom) noexcept = 0;
    virtual HRESULT Get_Symbole(std::string* out) noexcept = 0;
    virtual HRESULT Set_Symbole(const std::string& symbole) noexcept = 0;
    virtual HRESULT Get_Decriptif(std::string* out) noexcept = 0;
    virtual HRESULT Set_Decriptif(const std::string& texte) noexcept = 0;
    virtual HRESULT Get_PrefixeAutorise(int32_t prefixe, WordBool* out) noexcept = 0;
    virtual HRESULT Set_PrefixeAutorise(int32_t prefixe, WordBool autorise) noexcept = 0;
    // Back to the factory definition (its maker-user file deleted), then the catalogue is sorted.
    virtual HRESULT RetablirUsine() noexcept = 0;
    virtual HRESULT Get_Info(WordBool avecNoms, std::string* out) noexcept = 0;
    virtual HRESULT IndexPrefixeAutorise(int32_t position, int32_t* out) noexcept = 0;
    virtual HRESULT RangPrefixeAutorise(int32_t prefixe, int32_t* out) noexcept = 0;
    virtual HRESULT Get_IDFNul(WordBool* out) noexcept = 0;
    // Leaves *out as it was when the unit belongs to no list.
    virtual HRESULT Get_IndexListe(int32_t* out) noexcept = 0;
    virtual HRESULT NomFichier(std::string* out) noexcept = 0;
    virtual HRESULT VersionFichier(int32_t* out) noexcept = 0;
    virtual HRESULT Get_SymboleComplet(std::string* out) noexcept = 0;
};

// List 1: the maker's units as the user sees them; list 2: the user's own units. A combined index
// counts list 1 first, then list 2.
// Files: a folder D holds the factory list D/PUZ, the maker-user list D/MUZ and the user list D/PUU, one
// UTF-16 XML file per unit. In read-only mode no file is written, deleted or renamed.
struct IUnites : IUnknown {
    PIROX_IID("{8A92C4AE-7873-42E0-80D8-C7554E83B902}")
    virtual HRESULT InfoFichier(const std::string& dossier) noexcept = 0;
    virtual HRESULT NouvelleUniteUser(IUnite** out) noexcept = 0;
    virtual HRESULT SupprimeUniteUser(TGUID idf) noexcept = 0;
    virtual HRESULT Get_UniteListe(int32_t index, int32_t liste, IUnite** out) noexcept = 0;
    virtual HRESULT RetrouveUnite(TGUID idf, IUnite** out) noexcept = 0;
    virtual HRESULT Get_NbUniteListe(int32_t liste, int32_t* out) noexcept = 0;
    virtual HRESULT EcrireUnite(TGUID idf) noexcept = 0;
    // Reads and merges the three lists. An unreadable file is skipped; the others load, then a warning
    // (code -2) names the skipped files.
    virtual HRESULT Lire() noexcept = 0;
    virtual HRESULT RetablirUniteUsine(TGUID idf) noexcept = 0;
    virtual HRESULT Trier() noexcept = 0;
    virtual HRESULT Get_ListeNoms(int32_t liste, std::string* out) noexcept = 0;
    virtual HRESULT IndexPrefixeAutoriseUnite(TGUID idf, int32_t position, int32_t* out) noexcept = 0;
    virtual HRESULT RangPrefixeAutoriseUnite(TGUID idf, int32_t prefixe, int32_t* out) noexcept = 0;
    virtual HRESULT Get_ListeSymboles(std::string* out) noexcept = 0;
    virtual HRESULT Get_InfoUnite(TGUID idf, WordBool avecNoms, std::string* out) noexcept = 0;
    // Prefix symbol, or power-of-ten text when the unit does not allow the prefix.
    virtual HRESULT TextePrefixe(TGUID idf, int32_t prefixe, std::string* out) noexcept = 0;
    // guids: one braced GUID text a line.
    virtual HRESULT PrefixeCommun(const std::string& guids, int32_t puissance, int32_t* out) noexcept = 0;
    virtual HRESULT IndexPrefixe(int32_t puissance, int32_t* out) noexcept = 0;
    virtual HRESULT Get_NomPrefixe(int32_t prefixe, std::string* out) noexcept = 0;
    virtual HRESULT Get_SymbolePrefixe(int32_t prefixe, std::string* out) noexcept = 0;
    virtual HRESULT Get_FacteurPrefixe(int32_t prefixe, int32_t* out) noexcept = 0;
    virtual HRESULT Get_IDFUnite(int32_t indexCombine, std::string* out) noexcept = 0;
    virtual HRESULT RetrouveIndexUniteText(const std::string& idf, int32_t* out) noexcept = 0;
    virtual HRESULT RetrouveIndexUnite(TGUID idf, int32_t* out) noexcept = 0;
    virtual HRESULT CleanBeforeDestroy() noexcept = 0;
    virtual HRESULT Get_Liste(int32_t liste, std::string* out) noexcept = 0;
    // Values with their unit as text; they need the processing root given to the document's Init.
    virtual HRESULT FormatValeur(double valeur, const std::string& idfUnite, WordBool hybride,
                                 std::string* out) noexcept = 0;
    virtual HRESULT FormatValeurEx(double valeur, const std::string& idfUnite, int32_t precision, WordBool hybride,
                                   WordBool avecZero, std::string* out) noexcept = 0;
    virtual HRESULT FormatValeurIDF(double valeur, const std::string& idfUnite, std::string* texteValeur,
                                    std::string* texteUnite, WordBool hybride, int32_t precision,
                                    WordBool avecZero) noexcept = 0;
    virtual HRESULT TexteUnitePuissance(TGUID idf, int32_t puissance, std::string* out) noexcept = 0;
    virtual HRESULT TexteUniteValeur(const std::string& idfUnite, double valeur, std::string* texte,
                                     int32_t* puissance) noexcept = 0;
    virtual HRESULT SymbolePourIDF(TGUID idf, int32_t* puissance, std::string* out) noexcept = 0;
    virtual HRESULT Set_LectureSeulement(WordBool v) noexcept = 0;
    virtual HRESULT Get_LectureSeulement(WordBool* out) noexcept = 0;
    // Imports the user units carried by a document file; appends them to one.
    virtual HRESULT ChargeFichier(const std::string& nomFichier) noexcept = 0;
    virtual HRESULT SauveFichierUser(const std::string& nomFichier) noexcept = 0;
};
