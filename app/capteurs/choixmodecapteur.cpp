/*
 * Finds which mode question a sensor's hardware identifier calls for, and hands the question to
 * the registered handler, if there is one.
 */
#include "app/capteurs/choixmodecapteur.h"

bool ChoixModeCapteur(TChoixMode choix, int32_t entree, bool marque) {
    return TChoixModeCapteur::Choix && TChoixModeCapteur::Choix(choix, entree, marque);
}

bool FamilleModeCapteur(int32_t id, TChoixMode& famille) {
    struct TLigne {
        TChoixMode Famille;
        int32_t Ids[4];
    };
    static constexpr TLigne table[] = {
        {TChoixMode::GRUMAX, {831, 1087}},        {TChoixMode::KRZ, {801, 1057}},
        {TChoixMode::ECG, {824, 1592}},           {TChoixMode::NOSK05_5, {829, 1341}},
        {TChoixMode::KIVO, {820, 1076}},          {TChoixMode::DUMI, {811, 1067, 1323, 1579}},
        {TChoixMode::VIRELMO, {808, 1064}},       {TChoixMode::Bolrin, {823, 1335}},
        {TChoixMode::Frov, {816, 1072}},          {TChoixMode::MOLK, {804, 1060}},
        {TChoixMode::Pavri, {1321, 1833}},
    };
    // Rows with fewer than four identifiers are filled with zeros, so 0 would match the first row;
    // by contrast, 1323 correctly finds DUMI.
    if (id == 0) return false;
    for (const TLigne& l : table)
        for (int32_t i : l.Ids)
            if (i == id) {
                famille = l.Famille;
                return true;
            }
    return false;
}
