// The sensor catalogue: factory list, maker-user list (1), user list (2) and, in memory, the virtual
// sensors of the factory list.
#pragma once

#include "document/capteurs/minimanagercapteurs.h"

// Owns the four lists for its whole life, while the document is only pointed to. Callers use the
// interface methods with list numbers and output pointers; code that knows the class can reach the
// lists directly. CleanBeforeDestroy cuts the links back to the document before the object is
// released.
class TCapteurs : public TInterface_ObjectSauvegarde, public ICapteurs {
public:
    using TInterface_ObjectSauvegarde::Lire;
    PIROX_COM_OBJECT(ICapteurs)

    explicit TCapteurs(IEdition* parent);
    ~TCapteurs() override;

    HRESULT InfoFichier(const std::string& dossier) noexcept override;
    HRESULT NouveauCapteurUser(ICapteur** out) noexcept override;
    HRESULT IndexCapteur(TGUID idf, int32_t* out) noexcept override;
    HRESULT SupprimeCapteurUser(TGUID idf) noexcept override;
    HRESULT Get_CapteurListe(int32_t position, int32_t liste, int32_t carte, ICapteur** out) noexcept override;
    HRESULT RetrouveCapteurEx(TGUID idf, ICapteur** out) noexcept override;
    HRESULT Get_NbCapteurListe(int32_t liste, int32_t* out) noexcept override;
    HRESULT EcrireCapteur(TGUID idf) noexcept override;
    HRESULT Lire() noexcept override;
    HRESULT RetablirCapteurUsine(TGUID idf) noexcept override;
    HRESULT FiltreCapteursMateriel(const std::string& identifiants, WordBool garder) noexcept override;
    HRESULT IndexCapteurCarte(int32_t liste, int32_t position, int32_t carte, int32_t* out) noexcept override;
    HRESULT RetrouveCapteurMateriel(int32_t idfMateriel, WordBool usine, ICapteur** out) noexcept override;
    HRESULT Get_ListeNoms(int32_t choix, int32_t carte, std::string* out) noexcept override;
    HRESULT Trier() noexcept override;
    HRESULT CleanBeforeDestroy() noexcept override;
    HRESULT Set_LectureSeulement(WordBool v) noexcept override;
    HRESULT Get_LectureSeulement(WordBool* out) noexcept override;
    HRESULT ChargeFichier(const std::string& nomFichier) noexcept override;
    HRESULT SauveFichierUser(const std::string& nomFichier) noexcept override;
    HRESULT InfoFichierUtilisateur(const std::string& dossier) noexcept override;

    // These four give the live lists, not copies, so changes made through them skip the read-only
    // test and the file removal of SupprimeCapteurUser.
    TMiniManagerCapteurs& ListeUsine() { return *FListeCapteurTavomirelUsine; }
    TMiniManagerCapteurs& ListeTavomirelUser() { return *FListeCapteurTavomirelUser; }
    TMiniManagerCapteurs& ListeUser() { return *FListeCapteurUser; }
    TMiniManagerCapteurs& ListeVirtuel() { return *FListeCapteurVirtuel; }
    // List 1 or 2; null for any other number.
    TMiniManagerCapteurs* Liste(int32_t numero) const;
    // Expects a position counted from 0 within the family, or within the whole list when carte is
    // -1.
    int32_t IndexCarte(int32_t liste, int32_t position, int32_t carte) const;
    // usine chooses between the factory and maker-user lists once the virtual list has given
    // nothing. The pointer still belongs to its list.
    TCapteur* RetrouveMateriel(int32_t idfMateriel, bool usine) const;
    void TrierListes();

private:
    // Returns what the three reads reported as failures, joined in reading order.
    std::vector<std::string> LireListes();

    WordBool fLectureSeulement = WB_FALSE; // before the lists, which keep its address
    ComPtr<TMiniManagerCapteurs> FListeCapteurTavomirelUsine;
    ComPtr<TMiniManagerCapteurs> FListeCapteurTavomirelUser;
    ComPtr<TMiniManagerCapteurs> FListeCapteurUser;
    ComPtr<TMiniManagerCapteurs> FListeCapteurVirtuel;
    // A plain pointer that holds no reference; null after CleanBeforeDestroy.
    IEdition* FParent;
    // While false, TrierListes does nothing; Lire also hands it to the shared reading routine.
    bool FTrieActif = true;
};
