// The document library's blocks in the order the program writes them, each with its manager.
#pragma once

#include "shared/affichages.h"
#include "shared/commentaires.h"
#include "shared/constantes.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/feuillecalcul.h"
#include "shared/marqueurs.h"
#include "shared/safecall.h"
#include "shared/tableur.h"

// Pairs a block's tag with the function that fetches its manager from a given edition. It is a
// plain function pointer, so an entry's lambda cannot capture anything.
struct TBlocLibrairie {
    const char* Tag;
    ComPtr<IUnknown> (*Gestionnaire)(IEdition&);
};

template <class I> ComPtr<IUnknown> Gestionnaire(IEdition& e, HRESULT (IEdition::*g)(I**)) {
    ComPtr<I> m;
    OleCheck((e.*g)(m.Put()));
    return ComPtr<IUnknown>(m);
}

// The order of the rows is the writing order, so a new block must be inserted at its place. Tags
// are matched as text, spaces included.
inline const TBlocLibrairie BlocsEcrits[] = {
    {"BLOC-COURBES", [](IEdition& e) { return Gestionnaire(e, &IEdition::Courbes); }},
    {"BLOC-FLECHES", [](IEdition& e) { return Gestionnaire(e, &IEdition::Fleches); }},
    {"BLOC-COMMENTAIRES", [](IEdition& e) { return Gestionnaire(e, &IEdition::Commentaires); }},
    {"BLOC-AFFICHAGES", [](IEdition& e) { return Gestionnaire(e, &IEdition::Affichages); }},
    {"BLOC-CONSTANTE", [](IEdition& e) { return Gestionnaire(e, &IEdition::Constantes); }},
    {"BLOC-FORMULETABLEUR", [](IEdition& e) { return Gestionnaire(e, &IEdition::Tableur); }},
    {"BLOC-MARQUEURACQUISITION", [](IEdition& e) { return Gestionnaire(e, &IEdition::Marqueurs); }},
    {"BLOC-FORMULE FEUILLE CALCUL", [](IEdition& e) { return Gestionnaire(e, &IEdition::FeuilleCalcul); }},
};
