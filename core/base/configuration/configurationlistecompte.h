// The list of configuration profiles (accounts) and the current one. Names are stored in upper
// case; the first profile is "DEFAUT", which can be neither renamed nor deleted.
#pragma once

#include "core/base/xml/classsauvegarde.h"

#include <string>
#include <vector>

class TConfiguration_ListeCompte : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    static constexpr const char* CompteDefaut = "DEFAUT";

    std::vector<std::string> FData;
    std::string FCompteActu;

    // Names one per line (CR LF); an empty list first receives "DEFAUT".
    std::string ListeCompteText();
    void SetListeCompteText(std::string texte);
    std::string GetListeCompteTextPublie() const;
    // The current profile; one that is no longer listed selects profile 0 first.
    std::string CompteActu();
    std::string GetCompteActuPublie() const { return FCompteActu; }
    void SetCompteActu(std::string nom) { FCompteActu = std::move(nom); }

    // Trimmed and upper-cased name, or a French error (blank, invalid character, already used).
    std::string ValideNomCompte(const std::string& aNom) const;
    void ValideIndex(int aIndex, bool aSelection);
    void AjouteUnCompte(const std::string& aNom);
    void RenomeUnCompte(int aIndex, const std::string& aNom);
    void SupprimeUnCompte(int aIndex);
    void SelectionneUnCompte(int aIndex);
    // By name: through its position in the list (compared without case).
    void SelectionneUnCompte(const std::string& aNom);
    int IndexCompte(const std::string& aNom) const;
    // Tag suffix of the current profile: empty for "DEFAUT", else its name.
    std::string GetCompteActu_fic();

private:
    void AssureDefaut();
};
