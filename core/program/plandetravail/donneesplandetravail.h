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
    // A window's geometry read from a document, brought inside a zone of that size (at least
    // TailleMinimale wide and high where the zone allows it): no overflow, no window larger than the
    // zone or out of it.
    static constexpr int32_t TailleMinimale = 20;
    static void BorneRectangle(int32_t& left, int32_t& top, int32_t& width, int32_t& height, int32_t largeurZone,
                               int32_t hauteurZone);
    // A background size read from a document, sensible or replaced by the given one.
    static bool TailleFondValide(int32_t largeur, int32_t hauteur);

    int32_t FAncienHauteurFond = 0, FAncienLargeurFond = 0;
    TCollectionPDT FParametres;
    int32_t FLeftMain = 0, FWidthMain = 0, FTopMain = 0, FHeightMain = 0;
    bool FBoiteParametreFerme = false;
    bool FMaximiser = true;
    int32_t fMemFenetreSelectionnee = -1;
};
