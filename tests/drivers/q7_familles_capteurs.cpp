// The smart-sensor families of the simulated box as the Q7 card sees them: each reports its type
// and its plugged mode as the identifier 768 + 256 x mode + type, and a mode the host sets reaches
// the sensor and changes the identifier the card reports next.
#include "q7_banc_carte.h"

#include "drivers/usb/capteurq7.h"

using FamillesCapteursQ7 = BancCarteQ7;

namespace {
int32_t Identifiant(TCarte_Q7& carte, int32_t entree) {
    IEntrees* e = nullptr;
    int32_t idf = 0;
    OleCheck(carte.Entrees(0, &e));
    OleCheck(e->Get_idFCapteur(&idf)); // input 0 runs the identification
    OleCheck(carte.Entrees(entree, &e));
    OleCheck(e->Get_idFCapteur(&idf));
    return idf;
}
} // namespace

TEST_F(FamillesCapteursQ7, IdentifiantParFamilleEtMode) {
    struct Cas {
        int32_t genre;
        int mode; // plugged mode, -1: the default
        int32_t idf;
        int autre;  // the second mode the host sets
        int32_t idfAutre;
    };
    // The identifiers the sensor detection and the mode choices know these sensors by.
    const Cas cas[] = {
        {CS_GRUMAX, -1, 831, 1, 1087}, {CS_Conductance, -1, 801, 1, 1057}, {CS_HAVRIM, -1, 824, 3, 1592},
        {CS_NOSK, -1, 829, 2, 1341},   {CS_KIVO, -1, 820, 1, 1076},        {CS_DUMI, -1, 811, 1, 1067},
        {CS_DUMI, 3, 1579, 2, 1323},   {CS_VIRELMO, -1, 808, 1, 1064},     {CS_BOLRIN, -1, 823, 2, 1335},
        {CS_FROV, -1, 816, 1, 1072},   {CS_MOLK, -1, 804, 1, 1060},        {CS_PAVRI, -1, 1321, 4, 1833},
        {CS_PAVRI, 4, 1833, 2, 1321},  {CS_GRUMA, -1, 826, 2, 1338},       {CS_MIRVO, -1, 812, 0, 812},
        {CS_VUDEX, -1, 827, 0, 827},   {CS_CompteGouttes, -1, 806, 0, 806}, {CS_PAVRI, 1, 1321, 4, 1833},
        {CS_Conductance, 1, 1057, 0, 801}, {CS_Conductivite, -1, 1057, 0, 801}, {CS_Conductivite, 0, 801, 1, 1057},
    };
    uint32_t serie = 0x00AB0000;
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.genre) + " mode " + std::to_string(c.mode));
        BrancherCarte(TModeleQ7Simule::ParDefaut());
        boite->Capteur(1) = TCapteurSimule::ParGenre(c.genre, ++serie, 0, c.mode);
        ASSERT_TRUE(Present());
        EXPECT_EQ(Identifiant(*carte, 5), c.idf);
        ICapteur_Q7* capteur = nullptr;
        OleCheck(carte->Capteurs(1, &capteur));
        OleCheck(capteur->Set_ModeAcq(c.autre));
        EXPECT_EQ(boite->Capteur(1).Mode, c.autre);
        EXPECT_EQ(Identifiant(*carte, 5), c.idfAutre);
        // The other slots stay empty.
        EXPECT_EQ(Identifiant(*carte, 4), -1);
    }
}

TEST_F(FamillesCapteursQ7, GenreInconnuLaisseLeSlotVide) {
    for (int32_t genre : {int32_t{CS_Aucun}, int32_t{-3}, int32_t{999}}) {
        const TCapteurSimule c = TCapteurSimule::ParGenre(genre, 1, 0);
        EXPECT_FALSE(c.Present) << genre;
    }
    // Every kind of the script names makes its sensor.
    for (const TNomCapteurSimule& n : kNomsCapteursSimules)
        EXPECT_EQ(TCapteurSimule::ParGenre(n.Genre, 1, 1e-3).Present, n.Genre != CS_Aucun) << n.Nom;
}
