// USB plug detection: identifiers read from the system's texts, the device list, the kinds announced
// per plug and unplug, on a fake enumerator and on udev's; the simulated RX4 box seen as an RX4.
#include "app/main/detectionusb.h"
#include "application_test.h"
#include "core/program/cartes.h"
#include "drivers/rx4/accesdriverrx4.h"
#include "shared/identifiants_materiel.h"
#include "sim/horlogesimulee.h"
#include "sim/rx4/boitierrx4simule.h"
#include "tests/attente_evenements.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

namespace {

// Hands out the list it was given by reference, so a test plugs or unplugs a device by assigning
// to that list and the detection sees it at its next enumeration. The list must outlive the
// detection that owns this object.
class TFauxEnumerateur final : public IEnumerateurPeripheriques {
public:
    explicit TFauxEnumerateur(std::vector<TPeripheriqueListe>& liste) : fListe(liste) {}
    std::vector<TPeripheriqueListe> Enumerer() override { return fListe; }

private:
    std::vector<TPeripheriqueListe>& fListe;
};

// Same vendor and product as kQ7B: only the name and the end of the text tell the two apart, so
// identifiers alone cannot give the kind.
const TPeripheriqueListe kQ7{"Kalto-Q7", "USB\\VID_0403&PID_6001\\A1"};
const TPeripheriqueListe kQ7B{"Kalto-Q7-B", "USB\\VID_0403&PID_6001"};
const TPeripheriqueListe kRX4{"RX4", "USB\\VID_04B4&PID_1004"};
const TPeripheriqueListe kPCI{"Carte PCI", "PCI\\VEN_10EE&DEV_0007&SUBSYS_00000000"};
// Belongs to no kind. It stays in the list across plug and unplug, to show that a device without a
// kind adds no event of its own.
const TPeripheriqueListe kSouris{"Souris", "USB\\VID_046D&PID_C077"};

// The detection on a fake list, recording what it announces.
struct TBancDetection {
    TBancDetection() {
        AssureApplication();
        detection = std::make_unique<TDetectionUSB>(nullptr, std::make_unique<TFauxEnumerateur>(liste));
        Brancher();
    }
    // Devices are in the list before the detection is created. The handlers are attached after
    // that, so the journal starts with what happens once the bench is built.
    explicit TBancDetection(std::vector<TPeripheriqueListe> auDepart) : liste(std::move(auDepart)) {
        AssureApplication();
        detection = std::make_unique<TDetectionUSB>(nullptr, std::make_unique<TFauxEnumerateur>(liste));
        Brancher();
    }
    // The handlers capture this: the bench must stay at the address where it was built for as long
    // as the detection may call them.
    void Brancher() {
        detection->OnUSBEvent = [this](TDetectionUSB*) { journal.push_back("changement"); };
        detection->On_Event = [this](TDetectionUSB*, int32_t k, bool b) {
            journal.push_back("On_Event " + std::to_string(k) + (b ? " branché" : " débranché"));
        };
        // The kind is the index into both event arrays and slot 0 is left alone. The tests below
        // use 1 for the PCI card, 4 for the RX4, 5 for the Q7 and 7 for the Q7-B.
        for (int k = 1; k < 8; ++k) {
            detection->OnPlug_Event[static_cast<std::size_t>(k)] = [this, k](TDetectionUSB*) {
                journal.push_back("Plug " + std::to_string(k));
            };
            detection->OnUnPlug_Event[static_cast<std::size_t>(k)] = [this, k](TDetectionUSB*) {
                journal.push_back("UnPlug " + std::to_string(k));
            };
        }
    }
    // Declared before the detection, whose enumerator refers to it: members are destroyed in
    // reverse order, so the list goes after the detection.
    std::vector<TPeripheriqueListe> liste;
    std::unique_ptr<TDetectionUSB> detection;
    std::vector<std::string> journal;
};

} // namespace

// An identifier is the four hexadecimal digits after its token, found whatever the case. A missing
// token, a bad digit or too few digits give 0 and not a partial value: VID_12G4 and VID_12 both
// give 0, not 0x12.
TEST(DetectionUSB, IdentifiantsLusDansLesTextes) {
    const struct {
        const char* texte;
        const char* jeton;
        uint32_t attendu;
    } cas[] = {
        {"USB\\VID_04B4&PID_1004", "VID_", 0x04B4}, {"USB\\VID_04B4&PID_1004", "PID_", 0x1004},
        {"usb\\vid_04b4&pid_10a4", "PID_", 0x10A4}, {"PCI\\VEN_10EE&DEV_0007&SUBSYS_1", "VEN_", 0x10EE},
        {"PCI\\VEN_10EE&DEV_0007&SUBSYS_1", "DEV_", 0x0007}, {"", "VID_", 0},
        {"    ", "VID_", 0}, {"USB\\ROOT_HUB20", "VID_", 0},
        {"USB\\VID_12G4&PID_0001", "VID_", 0}, {"USB\\VID_12", "VID_", 0},
        {"USB\\VID_0403&PID_0000", "DEV_", 0},
    };
    for (const auto& c : cas) EXPECT_EQ(IdentifiantDepuisTexte(c.texte, c.jeton), c.attendu) << c.texte << " " << c.jeton;

    // PID_ followed by zeros: the fallback on DEV_ finds nothing, the product is 0 and takes no kind.
    TBancDetection banc({{"Q7 sans produit", "USB\\VID_0403&PID_0000"}, kRX4, kPCI});
    ASSERT_EQ(banc.detection->NB_Peripherique(), 3);
    EXPECT_EQ(banc.detection->Peripheriques()[0].ProductID, 0u);
    EXPECT_EQ(banc.detection->Peripheriques()[2].VendorID, 0x10EEu);
    EXPECT_EQ(banc.detection->Peripheriques()[2].ProductID, 7u);
    // One line per device in list order, lower-case hexadecimal on four digits, with a line end
    // after the last one too. PCI's VEN_ and DEV_ fill the same VID and PID columns.
    EXPECT_EQ(banc.detection->Liste_Peripherique(),
              "Q7 sans produit  VID=$0403  PID=$0000\r\nRX4  VID=$04b4  PID=$1004\r\nCarte PCI  VID=$10ee  PID=$0007\r\n");
    EXPECT_TRUE(banc.detection->Peripherique_Present(0x04B4, 0x1004));
    // The vendor is there but with another product: the pair has to match on one device.
    EXPECT_FALSE(banc.detection->Peripherique_Present(0x04B4, 0x8613));
    EXPECT_TRUE(banc.detection->Fabricant_Present(0x10EE));
    EXPECT_TRUE(banc.detection->Produit_Present(0x1004));
    EXPECT_FALSE(banc.detection->Produit_Present(0x6001));
    // Present at creation: seen, and nothing announced.
    EXPECT_TRUE(banc.detection->Carte_Presente(CT_RX4));
    EXPECT_TRUE(banc.detection->Carte_Presente(CT_PCI));
    // Vendor 0403 is in the list, but with product 0 it does not count as a Q7.
    EXPECT_FALSE(banc.detection->Carte_Presente(CT_Q7));
    // The first search after activation reports a change even though the list is the same as at
    // creation. No kind differs, so no plug event follows, and the flag stays up until it is
    // cleared.
    banc.detection->SetActif(true);
    banc.detection->Recherche();
    EXPECT_EQ(banc.journal, (std::vector<std::string>{"changement"}));
    EXPECT_TRUE(banc.detection->Flag_Changement());
    banc.detection->Clear_Flag_Changement();
    EXPECT_FALSE(banc.detection->Flag_Changement());

    TBancDetection vide;
    EXPECT_EQ(vide.detection->Liste_Peripherique(), "");
}

TEST(DetectionUSB, BranchementsAnnoncesParGenre) {
    TBancDetection banc;
    banc.detection->SetActif(true);
    // Each kind plugged then unplugged: On_Event first, then the kind's own event.
    const struct {
        TPeripheriqueListe p;
        int genre;
    } genres[] = {{kPCI, CT_PCI}, {kRX4, CT_RX4}, {kQ7, CT_Q7}, {kQ7B, CT_Q7_B}};
    for (const auto& g : genres) {
        const std::string k = std::to_string(g.genre);
        // The mouse is there before and after, so the two lists differ by the tested device alone.
        banc.liste = {kSouris, g.p};
        banc.journal.clear();
        banc.detection->Recherche();
        EXPECT_EQ(banc.journal, (std::vector<std::string>{"changement", "On_Event " + k + " branché", "Plug " + k}));
        EXPECT_TRUE(banc.detection->Carte_Presente(g.genre));
        banc.liste = {kSouris};
        banc.journal.clear();
        banc.detection->Recherche();
        EXPECT_EQ(banc.journal, (std::vector<std::string>{"changement", "On_Event " + k + " débranché", "UnPlug " + k}));
        EXPECT_FALSE(banc.detection->Carte_Presente(g.genre));
    }
    // Several at once: in kind order, the PCI card first, the Q7B last.
    banc.liste = {kQ7B, kQ7, kPCI};
    banc.journal.clear();
    banc.detection->Recherche();
    // The list was filled in the opposite order (7, 5, 1), which shows that the announcements
    // follow the kind numbers and not the enumeration.
    EXPECT_EQ(banc.journal, (std::vector<std::string>{"changement", "On_Event 1 branché", "Plug 1", "On_Event 5 branché",
                                                      "Plug 5", "On_Event 7 branché", "Plug 7"}));
    // An explicit enumeration in between hides no change from the next announcement.
    banc.liste = {kQ7B};
    // Kinds are compared with those last announced, not with those last enumerated: 1, 5 and 7
    // were announced and 7 remains, so 1 and 5 must still be reported as unplugged.
    banc.detection->Enumeration();
    banc.journal.clear();
    banc.detection->Recherche();
    EXPECT_EQ(banc.journal, (std::vector<std::string>{"changement", "On_Event 1 débranché", "UnPlug 1",
                                                      "On_Event 5 débranché", "UnPlug 5"}));
}

TEST(DetectionUSB, RienTantQueInactifPuisToutALaPremiereAnnonce) {
    TBancDetection banc({kQ7});
    // The RX4 comes and goes while the detection is inactive. The final list holds the PCI card
    // alone.
    for (const auto& l : {std::vector<TPeripheriqueListe>{}, {kRX4}, {kRX4, kPCI}, {kPCI}}) {
        banc.liste = l;
        banc.detection->Recherche();
        banc.detection->SignalerChangement();
    }
    // Gives a delayed announcement time to arrive before checking that there was none.
    Servir(100);
    EXPECT_TRUE(banc.journal.empty());
    EXPECT_TRUE(banc.detection->Carte_Presente(CT_Q7));  // the list keeps its last state
    EXPECT_FALSE(banc.detection->Flag_Changement());
    banc.detection->SetActif(true);
    banc.detection->Recherche();
    // The difference between the state at creation (Q7) and now (PCI), and nothing about the RX4
    // seen in between.
    EXPECT_EQ(banc.journal, (std::vector<std::string>{"changement", "On_Event 1 branché", "Plug 1", "On_Event 5 débranché",
                                                      "UnPlug 5"}));
}

TEST(DetectionUSB, UneRafaleDonneUneSeuleAnnonce) {
    TBancDetection banc;
    banc.detection->SetActif(true);
    banc.liste = {kRX4};
    // Six signals before the event loop runs again must be merged into one search.
    for (int i = 0; i < 6; ++i) banc.detection->SignalerChangement();
    // The announcement, then a while for a second one that must not come.
    ServirJusqua([&] { return !banc.journal.empty(); });
    Servir(200);
    EXPECT_EQ(banc.journal, (std::vector<std::string>{"changement", "On_Event 4 branché", "Plug 4"}));
}

// Makes no assumption about the devices of the machine: it compares the detection's answers with
// one another, so it holds with or without an RX4 plugged in.
TEST(DetectionUSB, EnumerationReelleParUdev) {
    AssureApplication();
    TDetectionUSB detection;
    const std::string liste = detection.Liste_Peripherique();
    int lignes = 0;
    // Resumes two characters further on, past the line end just counted.
    for (std::size_t p = liste.find("\r\n"); p != std::string::npos; p = liste.find("\r\n", p + 2)) ++lignes;
    EXPECT_EQ(lignes, detection.NB_Peripherique());
    detection.SetActif(true);
    detection.Recherche();
    EXPECT_TRUE(detection.Flag_Changement());
    EXPECT_EQ(detection.Vu(IC_KaltoRX4), detection.Carte_Presente(CT_RX4));
}

TEST(DetectionUSB, BoitierRX4SimuleVuCommeUnRX4) {
    AssureApplication();
    THorlogeSimulee horloge;
    TBoitierRX4Simule boitier(horloge, true);
    // Stays empty, so an RX4 can come from the simulated source alone.
    std::vector<TPeripheriqueListe> aucun;
    TDetectionUSB detection(nullptr, std::make_unique<TFauxEnumerateur>(aucun));
    std::vector<std::pair<int32_t, bool>> evenements;
    detection.On_Event = [&](TDetectionUSB*, int32_t k, bool b) { evenements.emplace_back(k, b); };
    // Asks the box for both products, factory and programmed, at each call, so the answer follows
    // its present state.
    detection.DefinirSourceSimulee([&] {
        std::vector<TPeripherique> r;
        for (uint32_t produit : {materiel::RX4_ID_PRODUIT_VIERGE, materiel::RX4_ID_PRODUIT})
            if (boitier.Peripherique_Present(materiel::RX4_ID_VENDEUR, produit))
                r.push_back({materiel::RX4_ID_VENDEUR, produit, "RX4 simulé"});
        return r;
    });
    // The box signals its changes itself. The announcements after unplugging and replugging are
    // therefore awaited through the event loop, without a direct search.
    boitier.DefinirRappel([&] { detection.SignalerChangement(); });
    detection.SetActif(true);
    detection.Recherche();
    EXPECT_EQ(evenements, (std::vector<std::pair<int32_t, bool>>{{CT_RX4, true}}));
    EXPECT_TRUE(detection.Peripherique_Present(materiel::RX4_ID_VENDEUR, materiel::RX4_ID_PRODUIT));

    // The access layer asks the detection.
    TDossierTemporaire d;
    TReglagesRX4 r;
    // Keeps the locks in a folder of this test, apart from those of a program in use.
    r.DossierVerrous = d / "verrous";
    TRX4_Driver driver(boitier, detection, horloge, r);
    EXPECT_TRUE(driver.PresentProgramme());
    EXPECT_TRUE(driver.Present());
    boitier.Debrancher();
    ServirJusqua([&] { return evenements.back() == std::make_pair(static_cast<int32_t>(CT_RX4), false); });
    EXPECT_EQ(evenements.back(), std::make_pair(static_cast<int32_t>(CT_RX4), false));
    EXPECT_FALSE(driver.PresentProgramme());
    EXPECT_FALSE(detection.Vu(IC_KaltoRX4));

    // Plugged again, with its factory identifiers: an RX4 all the same.
    boitier.Rebrancher();
    // The last event recorded was the unplug, so this condition needs a new event to become true.
    ServirJusqua([&] { return evenements.back() == std::make_pair(static_cast<int32_t>(CT_RX4), true); });
    EXPECT_EQ(evenements.back(), std::make_pair(static_cast<int32_t>(CT_RX4), true));
    EXPECT_TRUE(detection.Peripherique_Present(materiel::RX4_ID_VENDEUR, materiel::RX4_ID_PRODUIT_VIERGE));
    EXPECT_TRUE(driver.PresentProgramme());
}
