// What the work plan saves as the document block "BLOC-FENETRES": the selected tab, the main
// window's geometry and background size at save time, and one item per window. The window side
// (app/main) fills it before writing and applies it after reading.
#pragma once

#include "core/base/xml/classsauvegarde.h"
#include "core/program/plandetravail/collectionitempdt.h"

#include <cstdint>

class TDonneesPlanDeTravail : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    static constexpr const char* Tag = "BLOC-FENETRES";

    // Visible windows allowed of a kind; the spreadsheet and displays follow the edition.
    static int NombreMaxFenetres(TTypeFenetre aType);
    static void InitNombreMaxFenetres(bool tableur, bool afficheur);

    // A saved coordinate brought to the current background: valeur * actuel / ancien, to the nearest
    // integer, halves to even.
    static int32_t Echelle(int32_t valeur, int32_t actuel, int32_t ancien);

    int32_t FAncienHauteurFond = 0, FAncienLargeurFond = 0;
    TCollectionPDT FParametres;
    int32_t FLeftMain = 0, FWidthMain = 0, FTopMain = 0, FHeightMain = 0;
    bool FBoiteParametreFerme = false;
    bool FMaximiser = true;
    int32_t fMemFenetreSelectionnee = -1;
};
