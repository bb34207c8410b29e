// Sensor definitions and their catalogue.
#pragma once

#include "shared/elementbase.h"

// A definition: what a sensor measures and how its raw value x becomes the quantity.
struct ICapteur : IElementBase {
    PIROX_IID("{1E3C6DE7-60C2-4E44-B11B-0540C9BEDE47}")
    virtual HRESULT Get_Nom(std::string* out) noexcept = 0;
    virtual HRESULT Set_Nom(const std::string& v) noexcept = 0;
    virtual HRESULT Get_Reference(std::string* out) noexcept = 0;
    virtual HRESULT Set_Reference(const std::string& v) noexcept = 0;
    // Hardware identifier reported by a smart sensor (0: none).
    virtual HRESULT Get_IDF(int32_t* out) noexcept = 0;
    virtual HRESULT Set_IDF(int32_t v) noexcept = 0;
    virtual HRESULT Get_NomCourbe(std::string* out) noexcept = 0;
    virtual HRESULT Set_NomCourbe(const std::string& v) noexcept = 0;
    // Braced GUID text of the curve's unit.
    virtual HRESULT Get_UniteCourbe(std::string* out) noexcept = 0;
    virtual HRESULT Set_UniteCourbe(const std::string& v) noexcept = 0;
    virtual HRESULT Get_EchelleMin(double* out) noexcept = 0;
    virtual HRESULT Set_EchelleMin(double v) noexcept = 0;
    virtual HRESULT Get_EchelleMax(double* out) noexcept = 0;
    virtual HRESULT Set_EchelleMax(double v) noexcept = 0;
    virtual HRESULT Get_Etalonnable(WordBool* out) noexcept = 0;
    virtual HRESULT Set_Etalonnable(WordBool v) noexcept = 0;
    virtual HRESULT Get_NomOcxEtalonnage(std::string* out) noexcept = 0;
    virtual HRESULT Set_NomOcxEtalonnage(const std::string& v) noexcept = 0;
    virtual HRESULT Get_virtuel(WordBool* out) noexcept = 0;
    virtual HRESULT Set_virtuel(WordBool v) noexcept = 0;
    virtual HRESULT Get_Lineaire(WordBool* out) noexcept = 0;
    virtual HRESULT Set_Lineaire(WordBool v) noexcept = 0;
    virtual HRESULT Get_Carte(int32_t* out) noexcept = 0;
    virtual HRESULT Set_Carte(int32_t v) noexcept = 0;
    virtual HRESULT Get_ErreurLSB(double* out) noexcept = 0;
    virtual HRESULT Set_ErreurLSB(double v) noexcept = 0;
    virtual HRESULT Get_MultiplePrivilegie(int32_t* out) noexcept = 0;
    virtual HRESULT Set_MultiplePrivilegie(int32_t v) noexcept = 0;
    virtual HRESULT Get_CoeefFiltre(std::string* out) noexcept = 0;
    virtual HRESULT Set_CoeefFiltre(const std::string& v) noexcept = 0;
    virtual HRESULT Get_Formule(std::string* out) noexcept = 0;
    virtual HRESULT Set_Formule(const std::string& v) noexcept = 0;
    // A linear sensor answers "(x-Décalage)/Ampli" and ignores what is set.
    virtual HRESULT Get_Formuleinverse(std::string* out) noexcept = 0;
    virtual HRESULT Set_Formuleinverse(const std::string& v) noexcept = 0;
    virtual HRESULT RetablirUsine() noexcept = 0;
    virtual HRESULT Get_NbCoeff(int32_t* out) noexcept = 0;
    virtual HRESULT ViderCoeff() noexcept = 0;
    virtual HRESULT AjouteCoeff(const std::string& nom, double valeur) noexcept = 0;
    // An index outside the collection leaves both outputs as they were.
    virtual HRESULT Get_Coeff(int32_t index, std::string* nom, double* valeur) noexcept = 0;
    virtual HRESULT Get_ListeCoeff(std::string* out) noexcept = 0;
    virtual HRESULT AjouteCoeffInverse(const std::string& nom, double valeur) noexcept = 0;
    virtual HRESULT Get_CoeffInverse(int32_t index, std::string* nom, double* valeur) noexcept = 0;
    virtual HRESULT Get_ListeCoeffInverse(std::string* out) noexcept = 0;
    virtual HRESULT Get_NbCoeffInverse(int32_t* out) noexcept = 0;
    virtual HRESULT ViderCoeffInverse() noexcept = 0;
    virtual HRESULT NomFichier(std::string* out) noexcept = 0;
    virtual HRESULT VersionFichier(int32_t* out) noexcept = 0;
    virtual HRESULT Get_IntituleMenu(std::string* out) noexcept = 0;
    virtual HRESULT Set_IntituleMenu(const std::string& v) noexcept = 0;
    // The element identifier keeps its GUID overloads beside the hardware identifier.
    using IElementBase::Get_IDF;
    using IElementBase::Set_IDF;
};

// List 1: the maker's sensors as the user sees them; list 2: the user's own sensors. Files: a folder D
// holds D/PCZ (factory), D/MCZ (maker-user) and D/PCU (user). In read-only mode no file is written,
// deleted or renamed. Interface family -1 means every sensor; 2 is read as 0.
struct ICapteurs : IUnknown {
    PIROX_IID("{59D63DA5-3186-43D1-AD88-B027347B6C0D}")
    virtual HRESULT InfoFichier(const std::string& dossier) noexcept = 0;
    virtual HRESULT NouveauCapteurUser(ICapteur** out) noexcept = 0;
    virtual HRESULT IndexCapteur(TGUID idf, int32_t* out) noexcept = 0;
    virtual HRESULT SupprimeCapteurUser(TGUID idf) noexcept = 0;
    virtual HRESULT Get_CapteurListe(int32_t position, int32_t liste, int32_t carte, ICapteur** out) noexcept = 0;
    // The definition with that identifier in list 1, else list 2, else none.
    virtual HRESULT RetrouveCapteurEx(TGUID idf, ICapteur** out) noexcept = 0;
    virtual HRESULT Get_NbCapteurListe(int32_t liste, int32_t* out) noexcept = 0;
    virtual HRESULT EcrireCapteur(TGUID idf) noexcept = 0;
    // An unreadable file is skipped; the others load, then a warning (code -2) names the skipped files.
    virtual HRESULT Lire() noexcept = 0;
    virtual HRESULT RetablirCapteurUsine(TGUID idf) noexcept = 0;
    // identifiants: decimal hardware identifiers one a line; garder: keep only those, else remove them.
    virtual HRESULT FiltreCapteursMateriel(const std::string& identifiants, WordBool garder) noexcept = 0;
    virtual HRESULT IndexCapteurCarte(int32_t liste, int32_t position, int32_t carte, int32_t* out) noexcept = 0;
    virtual HRESULT RetrouveCapteurMateriel(int32_t idfMateriel, WordBool usine, ICapteur** out) noexcept = 0;
    virtual HRESULT Get_ListeNoms(int32_t choix, int32_t carte, std::string* out) noexcept = 0;
    virtual HRESULT Trier() noexcept = 0;
    virtual HRESULT CleanBeforeDestroy() noexcept = 0;
    virtual HRESULT Set_LectureSeulement(WordBool v) noexcept = 0;
    virtual HRESULT Get_LectureSeulement(WordBool* out) noexcept = 0;
    virtual HRESULT ChargeFichier(const std::string& nomFichier) noexcept = 0;
    virtual HRESULT SauveFichierUser(const std::string& nomFichier) noexcept = 0;
    // The folder of what the user writes: D/MCZ (maker-user) and D/PCU (user) move there, D/PCZ stays
    // where InfoFichier put it. Call it after InfoFichier.
    virtual HRESULT InfoFichierUtilisateur(const std::string& dossier) noexcept = 0;
};
