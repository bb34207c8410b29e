// Kinds shared by the acquisition record, the panels and the card preparation.
#pragma once

#include <cstdint>

enum TTypeSortie : int32_t {
    TS_Sinus = 0,
    TS_Carre = 1,
    TS_Rampe = 2,
    TS_Constante = 3,
    TS_Triangle = 4,
    TS_Utilisateur = 5,
};

enum TTypeDeclanchement : int32_t {
    TD_Aucun = 0,
    TD_Externe_Rising = 1,
    TD_FrontMontant = 2,
    TD_FrontDescendant = 3,
    TD_Externe_Falling = 4,
    TD_FrontIndifferent = 5,
};
