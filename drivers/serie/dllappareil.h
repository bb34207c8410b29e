// Instrument driver libraries of the drivers folder: each kept library is a TDLLAppareil owning the
// loaded library and its root interface; TGestionDLLAppareil scans the folder once and serves them by
// category.
//
// Only the installation's own drivers folder is read. Its real path is taken with realpath; a folder
// or a file writable by group or others, and a link leading outside the folder, are refused (written
// to the error output, never loaded). A library that fails in any other way (version below the
// minimum, no "Fct_Create" or "Fct_Version", a failing creation, not a library) is left out silently.
#pragma once

#include "drivers/serie/appelpilote.h"
#include "shared/appareilserie.h"

#include <memory>
#include <string>
#include <vector>

class TDLLAppareil {
public:
    // Stores the path; nothing loaded yet.
    explicit TDLLAppareil(const std::string& aNomFichier);
    // An entry around a driver object already in the process (no library to unload).
    explicit TDLLAppareil(const ComPtr<IAppareilSerie>& instance);
    TDLLAppareil(const TDLLAppareil&) = delete;
    TDLLAppareil& operator=(const TDLLAppareil&) = delete;
    // Releases the driver, waits for a call still running inside it, then unloads the library.
    ~TDLLAppareil();

    // A loaded entry, or nullptr (see the header comment).
    static std::unique_ptr<TDLLAppareil> CreateEx(const std::string& aNomFichier, const std::string& aVersionMin,
                                                  const std::string& aNomFctAppel);

    // Brand + " " + model; type + " " + brand + " " + model. Empty without a driver.
    std::string NomCourAppareil() const;
    std::string NomCompletAppareil() const;
    // The driver's category ("" when it fails to answer).
    std::string Categorie() const;

    ComPtr<IAppareilSerie> FInstance;
    std::string FNomFichier;
    std::string FVersion;
    std::string FIDF;
    // Calls running on worker threads (shared with them).
    std::shared_ptr<TOccupationPilote> Occupation = std::make_shared<TOccupationPilote>();

private:
    bool charge_ = false;
};

class TGestionDLLAppareil {
public:
    // The drivers folder of the installation ("lib/pirox/Pilotes/" beside the program's libraries).
    static std::string CheminPiloteInstallation();

    // aCheminPilote: the folder to scan (tests); empty: the installation's.
    explicit TGestionDLLAppareil(const std::string& aNomFctAppel = "Fct_Create",
                                 const std::string& aCheminPilote = std::string());
    TGestionDLLAppareil(const TGestionDLLAppareil&) = delete;
    TGestionDLLAppareil& operator=(const TGestionDLLAppareil&) = delete;
    ~TGestionDLLAppareil();

    // Loads every acceptable "*.so" of the folder, in name order.
    void ChargerLesDLLAppareils(const std::string& aVersionMin);
    // Appends an entry built by the caller (an in-process driver).
    void Ajouter(std::unique_ptr<TDLLAppareil> entree);

    int Nombre() const { return static_cast<int>(FListeDLLAppareil.size()); }
    TDLLAppareil* DLLAppareil(int aIndex) const;
    // Rank aIndex among the entries whose category is one of the lines (letter case ignored); every
    // entry when the text is empty.
    TDLLAppareil* DLLAppareil_Ex(int aIndex, const std::string& aListeCategoriePiloteOK) const;
    int NombreAppareil(const std::string& aListeCategoriePiloteOK) const;

    // Files refused for their permissions or their place, with the reason (also written to stderr).
    const std::vector<std::string>& Refus() const { return refus_; }
    const std::string& CheminPilote() const { return fCheminPilote; }

private:
    void Refuser(const std::string& chemin, const std::string& raison);
    bool Accepte(const TDLLAppareil& e, const std::vector<std::string>& categories) const;

    std::vector<std::unique_ptr<TDLLAppareil>> FListeDLLAppareil;
    std::string fCheminPilote;
    std::string FNomFctAppel;
    std::vector<std::string> refus_;
};
