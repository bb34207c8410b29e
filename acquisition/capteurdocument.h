// What the acquisition library reads of the document's sensor definitions: a snapshot of one
// definition, found by hardware identifier, by position in the user list or by identifier.
#pragma once

#include "shared/edition.h"
#include "shared/guid.h"

#include <cstdint>
#include <optional>
#include <string>

struct TCapteurDocument {
    TGUID IDF;
    std::string IDFTexte;
    bool Virtuel = false;
    int32_t IdMateriel = 0;
    std::string NomCourbe;
    std::string UniteCourbe;
    std::string Formule, ListeCoeff, FormuleInverse, ListeCoeffInverse;
    double EchelleMin = 0, EchelleMax = 0;
    // Tolerance of the point-by-point runs, in converter steps, and the smoothing filter's text.
    double ErreurLSB = 0;
    std::string CoeefFiltre;
};

namespace capteurdocument {
// The definition bearing that hardware identifier (none for 0).
std::optional<TCapteurDocument> Materiel(IEdition* edition, int32_t idMateriel);
// Definition k of the user list.
std::optional<TCapteurDocument> Utilisateur(IEdition* edition, int32_t k);
// The definition with that identifier text (maker-user list first, then the user list).
std::optional<TCapteurDocument> ParIDF(IEdition* edition, const std::string& idf);
// Position of that identifier in the user list, -1 when absent.
int32_t IndexUtilisateur(IEdition* edition, const TGUID& idf);
} // namespace capteurdocument
