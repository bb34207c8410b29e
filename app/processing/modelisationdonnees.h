// What the modelling window keeps and offers: the models of the current edition and their order in
// the choice dialog, the settings saved per source curve ("DATA-MODELISATION"), the window's
// processing memory, and the key filter of its decimal fields.
#pragma once

#include "app/processing/memorisationtraitement.h"
#include "core/base/numerique/parametre.h"

#include <QChar>

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

inline constexpr int NbModelesCatalogue = 20;
inline constexpr std::array<int, NbModelesCatalogue> OrdreAffichageModeles = {0,  19, 1,  2,  3,  4,  5,
                                                                              6,  7,  8,  9,  10, 11, 12,
                                                                              13, 14, 15, 16, 17, 18};
// Picture of each model in the choice dialog (-1: none).
inline constexpr std::array<int, NbModelesCatalogue> IndexImageModeles = {-1, 0,  15, 2, 1, 3, 10, 4, 12, 13,
                                                                          5,  5,  6,  16, 14, 7, 8, 8, 9, 17};

using TEnsembleModeles = std::bitset<256>;
// The models offered; filled by InitModelesAutorises.
TEnsembleModeles& ModelesAutorises();
bool ModeleAutorise(int32_t typeModele);
// From the edition flags.
void InitModelesAutorises(bool pro, bool qxl, bool bio);
// From the network configuration (the smallest set without one).
void InitModelesAutorises();

// Settings of the modelling window for one source curve.
class TDataPourModelisation : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    explicit TDataPourModelisation(TCollectionParametre* collection = nullptr);

    int32_t TypeModele = 0;
    int32_t Option = 1;
    bool PremierModele = true;
    TCollectionParametre* CollectionParametre = nullptr;
    int32_t DebutSelection = -1, FinSelection = -1;
    double DebutSelectionReel = 0, FinSelectionReel = 0;
    uint32_t CRC_Data = 0xFFFFFFFFu;
    bool ModeAvancee = false;
    std::string FormuleUser;

    static std::string GetData(int32_t aTypeModele, int32_t aOption, TCollectionParametre& aCollectionParametre,
                               ICourbe2D* aCourbe2D, double aDebutSelectionReel, double aFinSelectionReel,
                               uint32_t aCRC_Data, bool aModeAvancee, const std::string& aFormuleUser);
    static void SetData(const std::string& Value, int32_t& aTypeModele, int32_t& aOption,
                        TCollectionParametre& aCollectionParametre, int32_t& aDebutSelection,
                        int32_t& aFinSelection, double& aDebutSelectionReel, double& aFinSelectionReel,
                        uint32_t& aCRC_Data, bool& aModeAvancee, std::string& aFormuleUser);
};

// The modelling window's memory: sorted source, the layout flag, older Greek codes read as today's.
class TMemorisationFicheModelisation : public TMemorisationTraitement {
    PIROX_CLASSE_PERSISTANTE
public:
    TMemorisationFicheModelisation();
    std::string GetData() override;
    bool ModeAvancee = false;
};

// Decimal fields: digits, sign, exponent, blank, separators, backspace and return pass; "." and ","
// become the program's decimal separator. False when the key is dropped.
bool FiltreToucheDecimale(QChar& c);
