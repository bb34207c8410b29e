// Formula clipboard of the spreadsheet: the placements of a copied block, pasted onto another block
// (tiled when the target is a multiple of it). Formula texts are pasted unchanged.
#pragma once

#include "document/tableur/collectionpositionformule.h"

#include <string>
#include <vector>

class TProprieteCopier {
public:
    std::vector<std::string> ListeIDFCourbe;
    int32_t DebutCopier = 0;
    int32_t FinCopier = 0;
    TCollectionPositionFormule MemoirePositionFormule;

    void Copier(const TCollectionPositionFormule& aSource, const std::string& aListeIDFCourbe,
                int32_t aDebutCopier, int32_t aFinCopier);
    void Coller(TCollectionPositionFormule& aCible, const std::string& aListeIDFCourbe, int32_t aDebutColler,
                int32_t aFinColler, bool aForceHauteur) const;
    static void Effacer(TCollectionPositionFormule& aSource, const std::string& aListeIDFCourbe,
                        int32_t aDebut, int32_t aFin);

private:
    // Whether the copied rows of the column bear one formula throughout (given; empty for none).
    bool FormuleUnique(const std::string& source, std::string& formule) const;
};
