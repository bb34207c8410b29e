// Scans a folder for files matching masks, depth first into its subfolders, raising an event for each
// file and each subfolder. Pending window events are processed as it goes, so a handler of another
// event may set Stop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TScruteDossier {
public:
    using TScruteEvent = std::function<void(TScruteDossier& sender, const std::string& nom)>;
    using TNotifyEvent = std::function<void(TScruteDossier& sender)>;

    std::string Dossier = "/";
    // Masks separated by ";", matched without regard to case; "*.*" matches every name.
    std::string Filtre = "*.*";
    bool SousDossier = true;
    // Deepest level scanned (the start folder is level 0); negative: no limit.
    int32_t MaxPenetration = 10000;
    TScruteEvent OnFichier, OnDossier;
    TNotifyEvent OnExecute, OnFinExecute;
    bool Stop = false;

    void execute();

    int32_t GetPenetration() const { return ValeurDePenetration; }
    const std::string& GetNomFichier() const { return NomFichierComplet; }
    std::string GetNomFichierSimple() const;
    // The folder part of the last file, with its trailing "/".
    std::string GetCheminFichier() const;
    const std::string& GetDossier() const { return NomDuDossier; }
    int32_t GetTailleFichier() const { return TailleDuFichier; }
    // Packed date and time (DOS form) of the last file, and the same as a date-time value (days
    // since 30 December 1899, local time).
    int32_t GetDateHeurePackee() const { return DateHeureDuFichier; }
    double GetDateHeureFichier() const;

private:
    void Scrute(const std::string& dossier, int32_t niveau);

    std::string NomFichierComplet;
    std::string NomDuDossier;
    int32_t TailleDuFichier = 0;
    int32_t DateHeureDuFichier = 0;
    int32_t ValeurDePenetration = 0;
};
