// Registry of the managers the document root creates in Init. Each manager registers its maker from its
// own source file, so the root creates whatever managers the library holds, in the fixed order below.
#pragma once

#include "shared/edition.h"

#include <cstdint>

enum class TGestionnaire : int32_t {
    Courbes2D,
    Fleches,
    Commentaires,
    Affichages,
    Marqueurs,
    Constantes,
    Tableur,
    FeuilleCalcul,
    Capteurs,
    Unites,
};
inline constexpr int32_t NbGestionnaires = 10;

// Makes a manager with the root as parent; the result holds one reference.
using TFabriqueGestionnaire = IUnknown* (*)(IEdition* racine);

// iid: the manager's interface, handed out by the root's getter. avecTraitement: made only when Init
// got a processing root.
void EnregistreGestionnaire(TGestionnaire genre, const TGUID& iid, TFabriqueGestionnaire fabrique,
                            bool avecTraitement = false);

// Registers a manager when the library loads:
// static const TEnregistreGestionnaire r(TGestionnaire::Constantes, IConstantes::IID, &Fabrique);
struct TEnregistreGestionnaire {
    TEnregistreGestionnaire(TGestionnaire genre, const TGUID& iid, TFabriqueGestionnaire fabrique,
                            bool avecTraitement = false) {
        EnregistreGestionnaire(genre, iid, fabrique, avecTraitement);
    }
};

// The library-wide processing root given to Init (null without one).
IUnknown* TraitementGlobal();
