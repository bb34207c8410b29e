// The unit catalogue: the maker's factory list, the maker-user list (1) and the user list (2).
#pragma once

#include "document/unites/minimanagerunites.h"

// List numbers in the interface are 1 and 2; the factory list is reached only through ListeUsine.
// Indexes are positions, so sorting, adding or deleting units changes them, and identifiers are
// what callers should keep.
class TUnites : public TInterface_ObjectSauvegarde, public IUnites {
public:
    using TInterface_ObjectSauvegarde::Lire;
    PIROX_COM_OBJECT(IUnites)

    explicit TUnites(IEdition* parent);
    ~TUnites() override;

    HRESULT InfoFichier(const std::string& dossier) noexcept override;
    HRESULT NouvelleUniteUser(IUnite** out) noexcept override;
    HRESULT SupprimeUniteUser(TGUID idf) noexcept override;
    HRESULT EcrireUnite(TGUID idf) noexcept override;
    HRESULT Lire() noexcept override;
    HRESULT RetablirUniteUsine(TGUID idf) noexcept override;
    HRESULT Get_UniteListe(int32_t index, int32_t liste, IUnite** out) noexcept override;
    HRESULT RetrouveUnite(TGUID idf, IUnite** out) noexcept override;
    // `liste` 0 counts both editable lists together, and an unknown number gives 0.
    HRESULT Get_NbUniteListe(int32_t liste, int32_t* out) noexcept override;
    HRESULT Trier() noexcept override;
    HRESULT Get_ListeNoms(int32_t liste, std::string* out) noexcept override;
    HRESULT IndexPrefixeAutoriseUnite(TGUID idf, int32_t position, int32_t* out) noexcept override;
    HRESULT RangPrefixeAutoriseUnite(TGUID idf, int32_t prefixe, int32_t* out) noexcept override;
    HRESULT Get_ListeSymboles(std::string* out) noexcept override;
    HRESULT Get_InfoUnite(TGUID idf, WordBool avecNoms, std::string* out) noexcept override;
    HRESULT IndexPrefixe(int32_t puissance, int32_t* out) noexcept override;
    HRESULT Get_NomPrefixe(int32_t prefixe, std::string* out) noexcept override;
    HRESULT Get_SymbolePrefixe(int32_t prefixe, std::string* out) noexcept override;
    HRESULT Get_FacteurPrefixe(int32_t prefixe, int32_t* out) noexcept override;
    // `indexCombine` runs through list 1 and then on into list 2, as returned by
    // RetrouveIndexUnite.
    HRESULT Get_IDFUnite(int32_t indexCombine, std::string* out) noexcept override;
    HRESULT RetrouveIndexUniteText(const std::string& idf, int32_t* out) noexcept override;
    HRESULT RetrouveIndexUnite(TGUID idf, int32_t* out) noexcept override;
    HRESULT CleanBeforeDestroy() noexcept override;
    HRESULT Get_Liste(int32_t liste, std::string* out) noexcept override;
    HRESULT TextePrefixe(TGUID idf, int32_t prefixe, std::string* out) noexcept override;
    // `guids` holds one identifier per line, null ones being skipped. No lines at all gives the
    // index of 10^0.
    HRESULT PrefixeCommun(const std::string& guids, int32_t puissance, int32_t* out) noexcept override;
    HRESULT FormatValeur(double valeur, const std::string& idfUnite, WordBool hybride,
                         std::string* out) noexcept override;
    HRESULT FormatValeurEx(double valeur, const std::string& idfUnite, int32_t precision, WordBool hybride,
                           WordBool avecZero, std::string* out) noexcept override;
    // The two texts are meant to be joined as they are: the unit text brings its own leading
    // blank, or starts with "E" when it continues the number.
    HRESULT FormatValeurIDF(double valeur, const std::string& idfUnite, std::string* texteValeur,
                            std::string* texteUnite, WordBool hybride, int32_t precision,
                            WordBool avecZero) noexcept override;
    HRESULT TexteUnitePuissance(TGUID idf, int32_t puissance, std::string* out) noexcept override;
    // `puissance` receives the exponent the text stands for, 0 for absolute values from 1 to
    // 10000.
    HRESULT TexteUniteValeur(const std::string& idfUnite, double valeur, std::string* texte,
                             int32_t* puissance) noexcept override;
    // `puissance` is read only, in spite of the pointer; null counts as 0.
    HRESULT SymbolePourIDF(TGUID idf, int32_t* puissance, std::string* out) noexcept override;
    HRESULT Set_LectureSeulement(WordBool v) noexcept override;
    HRESULT Get_LectureSeulement(WordBool* out) noexcept override;
    HRESULT ChargeFichier(const std::string& nomFichier) noexcept override;
    HRESULT SauveFichierUser(const std::string& nomFichier) noexcept override;

    // Class operations.
    TMiniManagerUnites& ListeUsine() { return *FListeUniteTavomirelUsine; }
    TMiniManagerUnites& ListeTavomirelUser() { return *FListeUniteTavomirelUser; }
    TMiniManagerUnites& ListeUser() { return *FListeUniteUser; }
    // List 1 or 2; null for any other number.
    TMiniManagerUnites* Liste(int32_t numero) const;
    // The pointer belongs to the list, so don't keep it across a deletion or a new reading.
    TUnite* Retrouve(const TGUID& idf) const;
    // Gives -1 for an unknown identifier, with no fallback to the null unit.
    int32_t IndexCombine(const TGUID& idf) const;
    void TrierListes();
    bool TrieActif() const { return FTrieActif; }
    // Only sets the switch: after turning sorting on, call TrierListes to put the lists in order.
    void SetTrieActif(bool b) { FTrieActif = b; }
    // A new unit appended to a list (user list by default).
    ComPtr<TUnite> NouvelleUnite(TMiniManagerUnites& liste);

    // Prefix symbol of index a for unit U, or the power-of-ten text of b (65535: no prefix).
    std::string TextePrefixePuissance(const TGUID& unite, int32_t a, int32_t b) const;
    // Reads the lists; the texts name the files skipped.
    std::vector<std::string> LireListes();
    void Retablir(const TGUID& idf);

private:
    // For callers that need a unit to go on: it raises an error where Retrouve returns null.
    TUnite& UniteTrouvee(const TGUID& idf) const;
    // Appends TextePrefixePuissance's text; `u` is the unit of `unite` when `trouvee`, else it is
    // looked up only if a prefix must be checked.
    void AjoutePrefixePuissance(std::string& out, const TUnite* u, bool trouvee, const TGUID& unite, int32_t a,
                                int32_t puissance32) const;

    // Before the lists, which keep its address.
    WordBool fLectureSeulement = WB_FALSE;
    // Read by TrierListes, and so by Trier. ChargeFichier sorts the user list without looking at
    // it.
    bool FTrieActif = true;
    ComPtr<TMiniManagerUnites> FListeUniteTavomirelUsine;
    ComPtr<TMiniManagerUnites> FListeUniteTavomirelUser;
    ComPtr<TMiniManagerUnites> FListeUniteUser;
    // A plain pointer that holds no reference; CleanBeforeDestroy sets it to null before it cleans
    // the lists.
    IEdition* FParent;
};
