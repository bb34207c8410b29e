// The FTDI link: port set-up, reopen-and-retry, opening by description, loading and unloading.
#include "../chemins_construction.h"
#include "q7_banc.h"

#include "drivers/usb/peripheriquelibftdi.h"
#include "shared/identifiants_materiel.h"

#include <fstream>
#include <sstream>

namespace {
// The exact trace of one opening. Tests compare it as a whole with the box's journal, so a new,
// dropped or moved port setting in the opening code has to be repeated here.
const std::vector<std::string> kOuverture = {
    "OpenEx Kalto-Q7",
    "SetBaudRate 1250000",
    "SetDataCharacteristics 8 0 0",
    "SetFlowControl 0x0100 0x11 0x13",
    "SetChars 0 0 0 0",
    "SetTimeouts 100 1000",
    "SetLatencyTimer 2",
    "SetRts",
    "Purge 1",
    "Purge 2",
};
} // namespace

using LiaisonQ7 = BancQ7;

TEST_F(LiaisonQ7, OuvertureRegleLePortDansLOrdre) {
    ASSERT_TRUE(OuvrirLiaisonQ7());
    EXPECT_EQ(boite->Journal(), kOuverture);
    EXPECT_TRUE(EtatLiaisonQ7().LiaisonOuverte);
    EXPECT_TRUE(EtatLiaisonQ7().BibliothequeFTDIChargee);
}

// An opening on an already open link closes it first, then goes through the full port set-up
// again. The library itself stays loaded, hence a single load counted for two openings.
TEST_F(LiaisonQ7, OuvrirDeuxFoisFermeDAbord) {
    ASSERT_TRUE(OuvrirLiaisonQ7());
    boite->EffacerJournal();
    ASSERT_TRUE(OuvrirLiaisonQ7());
    std::vector<std::string> attendu = {"Close"};
    attendu.insert(attendu.end(), kOuverture.begin(), kOuverture.end());
    EXPECT_EQ(boite->Journal(), attendu);
    EXPECT_EQ(chargements, 1);
}

struct CasStatut {
    FT_STATUS statut;
    // Serves as both counts, since a reopening goes with one more write: 1 means two writes, one
    // close and one open; 0 means a single write and an untouched link.
    int reouvertures;
};

class RepriseEcriture : public BancQ7, public ::testing::WithParamInterface<CasStatut> {};

// With a fault that outlasts the retry, the write must give up after its second attempt, return 0
// bytes and leave the last status in StatutES for the caller to read.
TEST_P(RepriseEcriture, UneSeuleReouvertureEtUnSeulNouvelEssaiPourLesStatuts1Et4) {
    const CasStatut cas = GetParam();
    ASSERT_TRUE(OuvrirLiaisonQ7());
    boite->EffacerJournal();
    TFauteQ7 f;
    f.Genre = TGenreFauteQ7::StatutEcriture;
    f.Statut = cas.statut;
    f.Nombre = 5; // refuses every attempt: never a third one
    boite->ProgrammerFaute(f);
    // EcrireFTDI takes its bytes from this shared buffer and gets just their number, so the buffer
    // is filled before the call.
    EtatLiaisonQ7().BufferSortie[0] = '8';
    int ecrits = EcrireFTDI(1);
    EXPECT_EQ(ecrits, 0);
    EXPECT_EQ(EtatLiaisonQ7().StatutES, cas.statut);
    EXPECT_EQ(JournalDe("Write").size(), static_cast<size_t>(1 + cas.reouvertures));
    EXPECT_EQ(JournalDe("OpenEx").size(), static_cast<size_t>(cas.reouvertures));
    EXPECT_EQ(JournalDe("Close").size(), static_cast<size_t>(cas.reouvertures));
    if (cas.reouvertures) {
        // The reopen sets the whole port up again, in the same order.
        std::vector<std::string> attendu = {"Write 1 statut " + std::to_string(cas.statut), "Close"};
        attendu.insert(attendu.end(), kOuverture.begin(), kOuverture.end());
        attendu.push_back("Write 1 statut " + std::to_string(cas.statut));
        EXPECT_EQ(boite->Journal(), attendu);
    }
}

// The statuses 2 and 3 lie between the two that reopen, so a range test in place of the two exact
// values would fail here.
INSTANTIATE_TEST_SUITE_P(Statuts, RepriseEcriture,
                         ::testing::Values(CasStatut{FT_INVALID_HANDLE, 1}, CasStatut{FT_IO_ERROR, 1},
                                           CasStatut{FT_DEVICE_NOT_FOUND, 0},
                                           CasStatut{FT_DEVICE_NOT_OPENED, 0},
                                           CasStatut{FT_INSUFFICIENT_RESOURCES, 0},
                                           CasStatut{FT_OTHER_ERROR, 0}));

// One refusal, then success: the caller sees 1 byte written and FT_OK, with no trace of the first
// failure in the status.
TEST_F(LiaisonQ7, LaReprisePasseQuandLeSecondEssaiReussit) {
    ASSERT_TRUE(OuvrirLiaisonQ7());
    TFauteQ7 f;
    f.Genre = TGenreFauteQ7::StatutEcriture;
    f.Statut = FT_IO_ERROR;
    boite->ProgrammerFaute(f);
    EtatLiaisonQ7().BufferSortie[0] = '8';
    EXPECT_EQ(EcrireFTDI(1), 1);
    EXPECT_EQ(EtatLiaisonQ7().StatutES, FT_OK);
}

TEST_F(LiaisonQ7, LeModeQ7BChoisitLaDescription) {
    // A "Kalto-Q7" box is not found in Q7B mode...
    EtatLiaisonQ7().ModeQ7B = true;
    EXPECT_FALSE(OuvrirLiaisonQ7());
    EXPECT_EQ(JournalDe("OpenEx"), std::vector<std::string>{"OpenEx Kalto-Q7-B"});
    // ...and a "Kalto-Q7-B" box is not found outside it.
    Brancher(TModeleQ7Simule::Preset("Q7B"));
    EtatLiaisonQ7().ModeQ7B = false;
    EXPECT_FALSE(OuvrirLiaisonQ7());
    EtatLiaisonQ7().ModeQ7B = true;
    EXPECT_TRUE(OuvrirLiaisonQ7());
}

TEST_F(LiaisonQ7, DechargerPuisRouvrirRechargeLaBibliotheque) {
    ASSERT_TRUE(OuvrirLiaisonQ7());
    // The link is closed before the library goes. The next opening then has to load it again,
    // which brings the count to 2.
    FermerFTDI();
    LibererFTDI();
    EXPECT_FALSE(EtatLiaisonQ7().BibliothequeFTDIChargee);
    EXPECT_FALSE(EtatLiaisonQ7().LiaisonOuverte);
    EXPECT_TRUE(OuvrirLiaisonQ7());
    EXPECT_EQ(chargements, 2);
}

TEST_F(LiaisonQ7, SansBibliothequeRienNeSOuvre) {
    // A factory that returns a null pointer stands for a library that cannot be loaded. Opening
    // reports false and a later write returns 0 with FT_INVALID_HANDLE, without a crash on the
    // absent device.
    DefinirFabriqueFTDI([] { return std::shared_ptr<IPeripheriqueFTDI>(); });
    EXPECT_FALSE(OuvrirLiaisonQ7());
    EXPECT_FALSE(EtatLiaisonQ7().LiaisonOuverte);
    EXPECT_EQ(EcrireFTDI(1), 0);
    EXPECT_EQ(EtatLiaisonQ7().StatutES, FT_INVALID_HANDLE);
}

TEST_F(LiaisonQ7, LaDescriptionEstCoupeeA49Caracteres) {
    // Loads the library without opening the link, so the journal holds the one OpenEx made
    // directly below, with no port set-up after it.
    ASSERT_TRUE(ChargerFTDI(false));
    boite->EffacerJournal();
    OuvrirFTDIParDescription(std::string(60, 'x'));
    EXPECT_EQ(JournalDe("OpenEx"), std::vector<std::string>{"OpenEx " + std::string(49, 'x')});
}

TEST(LiaisonQ7Reelle, SansBoitierBrancheLOuvertureEchoueProprement) {
    // libftdi1 for real: no box is plugged here (and libusb may not even start).
    LibererFTDI();
    // A null factory goes back to the real library. These tests have no fixture, so they unload
    // what an earlier test left before the change, and unload again at the end for the next one.
    DefinirFabriqueFTDI(nullptr);
    EXPECT_FALSE(OuvrirLiaisonQ7());
    EXPECT_FALSE(EtatLiaisonQ7().LiaisonOuverte);
    LibererFTDI();
}

TEST(LiaisonQ7Reelle, LaRegleUdevPorteLesIdentifiantsDeLEnTete) {
    std::ifstream f(std::string(CheminConstruction()) + "/share/pirox/udev/60-pirox-kalto.rules");
    ASSERT_TRUE(f) << "règle udev non générée";
    std::stringstream ss;
    ss << f.rdbuf();
    std::string regle = ss.str();
    // Four hexadecimal digits and the closing zero.
    char vid[5], pid[5];
    std::snprintf(vid, sizeof vid, "%04x", materiel::Q7_ID_VENDEUR);
    std::snprintf(pid, sizeof pid, "%04x", materiel::Q7_ID_PRODUIT);
    EXPECT_NE(regle.find(std::string("ATTR{idVendor}==\"") + vid + "\""), std::string::npos);
    EXPECT_NE(regle.find(std::string("ATTR{idProduct}==\"") + pid + "\""), std::string::npos);
    EXPECT_NE(regle.find(std::string("ATTR{product}==\"") + materiel::Q7_DESCRIPTION + "\""), std::string::npos);
    EXPECT_NE(regle.find(std::string("ATTR{product}==\"") + materiel::Q7B_DESCRIPTION + "\""), std::string::npos);
    // An "@" still in the rule would be a template mark that the build did not replace.
    EXPECT_EQ(regle.find("@"), std::string::npos);
}
