// The six configuration orders of an acquisition, remembered by letter and sent to the box.
#pragma once

#include <string>
#include <vector>

class TQ7;

// The six order strings last built, in this order.
struct TRegistreQ7 {
    std::string CommandeTiming;
    std::string CommandeTimingSkip;
    std::string CommandeOrdreVoie;
    std::string CommandeSynchro;
    std::string CommandeNe;
    std::string CommandePretrig;
};

class TMemorisationDesOrdres {
public:
    explicit TMemorisationDesOrdres(TQ7* q7) : fQ7(q7) {}
    // Records the value under its letter, then sends the order; false when its answer did not come.
    bool ExecuteOrdre(char lettre, const std::string& valeur);
    // "N", "V", "P", "R", "E", "O" in this order, every one each time; false when one failed.
    bool ExecuteLesOrdres(const TRegistreQ7& registre);
    void RAZ();
    // Last value recorded under a letter (empty when none).
    std::string Valeur(char lettre) const;

    std::vector<std::string> ListeCommande;
    std::vector<std::string> ListeValeur;

private:
    TQ7* fQ7;
};
