// The chip-programming path on a box whose USB chip is blank: found blank, programmed only once the
// user confirms, then the box answers to its description and works.
#include "q7_banc_carte.h"
#include "shared/identifiants_materiel.h"

namespace {
class PuceVierge : public BancCarteQ7 {
protected:
    // A box whose chip was never programmed, and a new card over it.
    void BrancherVierge() {
        Liberer();
        Brancher(TModeleQ7Simule::ParDefaut());
        boite->PuceVierge = true;
        Creer();
    }
};
} // namespace

TEST_F(PuceVierge, ProgrammeeApresConfirmationPuisLeBoitierRepond) {
    BrancherVierge();
    // Not found under its description.
    EXPECT_FALSE(Present());
    WordBool etat = WB_FALSE;
    OleCheck(carte->FTDIVierge(&etat));
    EXPECT_TRUE(etat);

    // Refused by the user: nothing is written.
    std::vector<std::string> questions;
    bool reponse = false;
    DefinirDialoguesQ7({[&](const std::string& texte, const std::string&) {
                            questions.push_back(texte);
                            return reponse;
                        },
                        nullptr});
    OleCheck(carte->ProgFTDIVierge());
    EXPECT_EQ(questions, std::vector<std::string>{"Programmer la puce USB vierge du boîtier ?"});
    EXPECT_TRUE(JournalDe("EE_Program").empty());
    EXPECT_FALSE(boite->ProgrammePuce());

    // Confirmed: the chip gets the box's identity.
    reponse = true;
    OleCheck(carte->ProgFTDIVierge());
    EXPECT_EQ(JournalDe("EE_Program"), std::vector<std::string>{"EE_Program Kalto-Q7"});
    ASSERT_TRUE(boite->ProgrammePuce());
    const TProgrammeEEPROMFTDI& p = *boite->ProgrammePuce();
    EXPECT_EQ(p.VendorId, materiel::Q7_ID_VENDEUR);
    EXPECT_EQ(p.ProductId, materiel::Q7_ID_PRODUIT);
    EXPECT_EQ(p.Description, materiel::Q7_DESCRIPTION);
    EXPECT_FALSE(boite->PuceVierge);
    EXPECT_FALSE(JournalDe("CyclePort").empty());

    // Now the box is found and runs; its chip is no longer blank and is not rewritten.
    EXPECT_TRUE(Present());
    Regler({0}, 50, 100);
    Lier(0, 50);
    int32_t n = 0;
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    EXPECT_EQ(n, 50);
    OleCheck(carte->FTDIVierge(&etat));
    EXPECT_FALSE(etat);
    EXPECT_EQ(carte->ProgFTDIVierge(), CODE_ERREUR);
    EXPECT_EQ(JournalDe("EE_Program").size(), 1u);
}
