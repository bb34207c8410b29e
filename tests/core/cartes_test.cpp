// Card kinds: the allowed list, positions, driver paths, and changing the kind with the fixture
// drivers (the PCI card created once and kept, the Q7 driver loaded and released each time).
#include "core/program/cartes.h"
#include "tests/core/hub_environnement.h"

namespace {

using Lignes = std::vector<std::string>;

class Cartes : public EnvironnementHub {};

TEST_F(Cartes, ListeAutorisee) {
    ChargeCartesAutorisees("KaltoQ7;kaltopci;Rien");
    EXPECT_EQ(ListeCartesAutorisees(), "Kalto-PCI\rKalto-Q7");
    EXPECT_EQ(PositionCarteAutorisee(IC_KaltoQ7), 1);
    EXPECT_EQ(PositionCarteAutorisee(IC_KaltoPCI), 0);
    EXPECT_EQ(PositionCarteAutorisee(IC_KaltoRX4), -1);
    EXPECT_EQ(PositionCarteAutorisee(99), -1);
    EXPECT_EQ(CarteAutoriseeALaPosition(1), IC_KaltoQ7);
    EXPECT_EQ(CarteAutoriseeALaPosition(2), IC_Aucune);
    EXPECT_EQ(CarteAutoriseeALaPosition(-1), IC_Aucune);

    ChargeCartesAutorisees(" KaltoQ7B ; KaltoQ7_Plus;KaltoQ7BT");
    EXPECT_EQ(ListeCartesAutorisees(), "Kalto-BT\rKalto-Q7-B\rKalto-Q7+");
    ChargeCartesAutorisees("");
    EXPECT_EQ(ListeCartesAutorisees(), "Aucune");
    EXPECT_EQ(CarteAutoriseeALaPosition(0), IC_Aucune);
}

TEST_F(Cartes, TableDesGenres) {
    const struct {
        int32_t genre;
        const char *valeur, *affichage, *fichier;
    } table[] = {
        {0, "IC_Aucune", "Aucune", ""},
        {1, "IC_KaltoPCI", "Kalto-PCI", "libKaltoPCI.so"},
        {2, "IC_KaltoZELK", "Kalto-ZELK", "libKaltoZELK.so"},
        {3, "IC_KaltoHOMR", "Kalto-HOMR", "libKaltoHOMR.so"},
        {4, "IC_KaltoRX4", "Kalto-RX4", "libKaltoRX4.so"},
        {5, "IC_KaltoQ7", "Kalto-Q7", "libKaltoQ7.so"},
        {6, "IC_KaltoQ7BT", "Kalto-BT", "libKaltoQ7BT.so"},
        {7, "IC_KaltoQ7B", "Kalto-Q7-B", "libKaltoQ7.so"},
        {8, "IC_KaltoQ7_Plus", "Kalto-Q7+", "libKaltoQ7.so"},
        {9, "IC_Aucune", "Aucune", ""},
    };
    InitialiseConfigurations(Noms());
    for (const auto& t : table) {
        EXPECT_EQ(NomValeurCarte(t.genre), t.valeur);
        EXPECT_EQ(NomAffichageCarte(t.genre), t.affichage);
        EXPECT_EQ(FichierDriverCarte(t.genre), t.fichier);
        EXPECT_EQ(CheminDriverCarte(t.genre), Noms().RepertoireObjetCOM + t.fichier);
    }
}

TEST_F(Cartes, ChangementsQ7PCI) {
    Configure();
    hub_ = std::make_unique<TGestionManager>();
    Journal();
    const Lignes sansCarte = {"Dorvane ChangementCarte aucune", "Surnevo ChangementCarte aucune"};
    const Lignes avecCarte = {"Dorvane ChangementCarte carte", "Surnevo ChangementCarte carte"};
    auto Plus = [](Lignes a, const Lignes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Lignes chargeQ7 =
        Plus({"Q7 charge", "Q7 create", "Q7 Mode_Q7B 0", "Q7 InitG edition traitement"}, avecCarte);
    const Lignes libereQ7 = Plus(sansCarte, {"Q7 CleanBeforeNil", "Q7 detruit", "Q7 decharge"});

    ChangeCarte(IC_KaltoQ7);
    EXPECT_EQ(Journal(), chargeQ7);
    EXPECT_TRUE(TIndexCarteEstQ7());
    EXPECT_TRUE(TIndexCarteEstQ7OuQ7B());
    ASSERT_NE(GetInstanceCarte(), nullptr);

    ChangeCarte(IC_KaltoPCI);
    EXPECT_EQ(Journal(),
              Plus(Plus(libereQ7, {"PCI charge", "PCI create", "PCI InitG edition traitement"}), avecCarte));
    ICarte* pci = GetInstanceCarte();
    EXPECT_TRUE(TIndexCarteEstPCI());

    ChangeCarte(IC_KaltoQ7);
    EXPECT_EQ(Journal(), Plus(sansCarte, chargeQ7)); // the PCI card is neither cleaned nor unloaded

    ChangeCarte(IC_KaltoPCI);
    EXPECT_EQ(Journal(), Plus(Plus(libereQ7, {"PCI InitG edition traitement"}), avecCarte));
    EXPECT_EQ(GetInstanceCarte(), pci); // the same card, created once

    // Kind 7: the same driver file in its B mode.
    ChangeCarte(IC_KaltoQ7B);
    EXPECT_EQ(Journal(),
              Plus(sansCarte, Plus({"Q7 charge", "Q7 create", "Q7 Mode_Q7B 1", "Q7 InitG edition traitement"},
                                   avecCarte)));
    EXPECT_TRUE(TIndexCarteEstQ7B());
    EXPECT_TRUE(TIndexCarteEstQ7OuQ7B());

    // No card: released, and both libraries told there is none.
    ChangeCarte(IC_Aucune);
    EXPECT_EQ(Journal(), Plus(libereQ7, sansCarte));
    EXPECT_EQ(GetInstanceCarte(), nullptr);
    EXPECT_EQ(IndexCarteCourante(), IC_Aucune);

    // While the card is lent, any kind leaves the program without a card.
    SetCartePretee(true);
    ChangeCarte(IC_KaltoQ7);
    EXPECT_EQ(GetInstanceCarte(), nullptr);
    EXPECT_EQ(IndexCarteCourante(), IC_Aucune);
    EXPECT_EQ(Journal(), sansCarte);
    SetCartePretee(false);

    // The end: the kept PCI card cleaned and released, every library unloaded.
    hub_.reset();
    const Lignes fin = Journal();
    auto Position = [&](const std::string& l) { return std::find(fin.begin(), fin.end(), l) - fin.begin(); };
    EXPECT_LT(Position("PCI CleanBeforeNil"), Position("PCI detruit"));
    EXPECT_LT(Position("PCI detruit"), Position("PCI decharge"));
    EXPECT_LT(Position("PCI decharge"), static_cast<long>(fin.size()));
}

TEST_F(Cartes, EchecDeChargement) {
    Configure();
    hub_ = std::make_unique<TGestionManager>();
    ChangeCarte(IC_KaltoQ7);
    Journal();
    // RX4: no driver here. The Q7 card is released first; the kind stays the one requested.
    EXPECT_THROW(ChangeCarte(IC_KaltoRX4), EOleSysError);
    EXPECT_EQ(GetInstanceCarte(), nullptr);
    EXPECT_EQ(IndexCarteCourante(), IC_KaltoRX4);
    const Lignes j = Journal();
    EXPECT_NE(std::find(j.begin(), j.end(), "Q7 decharge"), j.end());
    ChangeCarte(IC_Aucune);
}

} // namespace
