// The PCI access layer over the simulated card: driver version, opening and locking a card, DMA
// buffers; the digital ports' control word and reads; the sensor identification; the presence cache.
#include "pci_banc.h"

#include "shared/identifiants_materiel.h"

namespace {
using materiel::PCI_ID_PERIPHERIQUE;
using materiel::PCI_ID_VENDEUR;

// The limit is tested from both sides: 899 is refused, 900 and 1200 pass. After a refusal the
// handle must read -1 and no driver may stay open.
TEST_F(BancPCI, VersionDuPiloteRefuseeSous900) {
    for (const auto& [version, accepte] : {std::pair{899u, false}, {900u, true}, {1200u, true}}) {
        sim->VersionPilote = version;
        int32_t h = -1;
        EXPECT_EQ(VerifierPilote(h), accepte) << version;
        EXPECT_EQ(h != -1, accepte) << version;
        EXPECT_EQ(sim->PilotesOuverts(), accepte ? 1 : 0) << version;
        // Also called after a refusal, with h already at -1, so closing has to accept a handle
        // that was not opened.
        FermerPilote(h);
        EXPECT_EQ(h, -1);
        EXPECT_EQ(sim->PilotesOuverts(), 0);
        // CompterCartes is given no handle and must leave no driver open behind it; a refused
        // version counts as 0 cards.
        EXPECT_EQ(CompterCartes(PCI_ID_VENDEUR, PCI_ID_PERIPHERIQUE), accepte ? 1 : 0) << version;
        EXPECT_EQ(sim->PilotesOuverts(), 0);
    }
}

// One card is simulated, so index 1 fails and index 0 opens. A failed opening must undo its own
// steps: pointer still null, driver closed, nothing registered.
TEST_F(BancPCI, OuvrirUneCarteAbsenteNeLaisseRienOuvert) {
    TCarteAccesPCI* c = nullptr;
    EXPECT_FALSE(OuvrirCarte(c, PCI_ID_VENDEUR, PCI_ID_PERIPHERIQUE, false, 1));
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(sim->PilotesOuverts(), 0);
    EXPECT_EQ(sim->Enregistrements(), 0);
    // Index 0 exists, so this refusal comes from the device identifier alone.
    EXPECT_FALSE(OuvrirCarte(c, PCI_ID_VENDEUR, 0x1234, false, 0));
    EXPECT_EQ(sim->PilotesOuverts(), 0);

    ASSERT_TRUE(OuvrirCarte(c, PCI_ID_VENDEUR, PCI_ID_PERIPHERIQUE, false, 0));
    EXPECT_EQ(sim->Enregistrements(), 1);
    // The interrupt is removed from what is locked.
    for (const TRessourcePCI& r : c->Description)
        EXPECT_NE(r.Genre, TRessourcePCI::Interruption);
    EcrireRegistre(c, 0x80, 0x1234);
    EXPECT_EQ(LireRegistre(c, 0x80), 0x1234u);
    // The pointer comes back null, so the closed card cannot be reached through c, and both the
    // registration and the driver are given back.
    FermerCarte(c);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(sim->Enregistrements(), 0);
    EXPECT_EQ(sim->PilotesOuverts(), 0);
}

TEST_F(BancPCI, AllocationDMA) {
    TCannalDMA dma(1);
    EXPECT_FALSE(dma.Allocation(0));
    EXPECT_EQ(sim->DMAVerrouilles(), 0);

    // A buffer scattered in physical memory is refused: the object keeps a single physical address
    // for it. Nothing may stay locked, and size and pointer must read as empty.
    sim->DMANonContigu = true;
    EXPECT_FALSE(dma.Allocation(1000));
    EXPECT_EQ(sim->DMAVerrouilles(), 0);
    EXPECT_EQ(dma.FTaille, 0u);
    EXPECT_EQ(dma.FUserAddr, nullptr);

    sim->DMANonContigu = false;
    ASSERT_TRUE(dma.Allocation(1000));
    const uint32_t premiere = dma.FPhysicalAddr;
    EXPECT_EQ(dma.FTaille, 1000u);
    ASSERT_NE(dma.FUserAddr, nullptr);
    // Index 999 is the far end of the 1000 asked for, to show that the memory is usable up to
    // there.
    dma.FUserAddr[999] = 7;
    // A second allocation frees the first.
    ASSERT_TRUE(dma.Allocation(2000));
    EXPECT_EQ(sim->DMAVerrouilles(), 1);
    // The address changes with the new buffer, so a copy taken earlier, such as premiere, is
    // stale.
    EXPECT_NE(dma.FPhysicalAddr, premiere);
    dma.Desallocation();
    EXPECT_EQ(sim->DMAVerrouilles(), 0);
    EXPECT_EQ(dma.FPhysicalAddr, 0u);
}

// Opens the card directly, without the card object made by Creer, and puts the port object on it.
// If the opening fails, the ASSERT skips the test body, but googletest still runs TearDown.
class PortsPCI : public BancPCI {
protected:
    void SetUp() override {
        BancPCI::SetUp();
        ASSERT_TRUE(OuvrirCarte(c, PCI_ID_VENDEUR, PCI_ID_PERIPHERIQUE, false, 0));
        ports = std::make_unique<TPortMax7032>(c);
    }
    void TearDown() override {
        // The port object was built on c, so it goes before the card is closed; the base fixture,
        // which supplies the simulated card, is torn down last.
        ports.reset();
        FermerCarte(c);
        BancPCI::TearDown();
    }
    // back() needs at least one recorded write. Building the ports makes two, but EffacerEcritures
    // empties the record.
    uint32_t DernierControle() const { return Ecrits(REG_PCI_CONTROLE).back(); }
    TCarteAccesPCI* c = nullptr;
    std::unique_ptr<TPortMax7032> ports;
};

// Bits 16-19 carry the low half of the selected port, 20-23 its high half, 24 and 25 their output
// directions; bit 26 selects port C and bit 27 the FIFO source. Ports B and C keep separate values
// and directions, so bit 24, set for B, is gone once C is selected.
TEST_F(PortsPCI, MotDePortDuRegistreDeControle) {
    // Creation: port C, then port B selected, all zero.
    EXPECT_EQ(Ecrits(REG_PCI_CONTROLE), (std::vector<uint32_t>{1u << 26, 0}));
    // The cases run in sequence on one port object and each expected word includes what the
    // earlier ones left, so their order matters.
    struct Cas {
        const char* nom;
        std::function<void(TPortMax7032&)> action;
        uint32_t mot;
    };
    const Cas cas[] = {
        {"B bas 5", [](TPortMax7032& p) { p.SetPortB_LSB(5); }, 5u << 16},
        {"B haut 20 -> 15", [](TPortMax7032& p) { p.SetPortB_MSB(20); }, 5u << 16 | 15u << 20},
        {"B bas en sortie", [](TPortMax7032& p) { p.SetPortB_LSB_Output(true); },
         5u << 16 | 15u << 20 | 1u << 24},
        {"C entier 0xA3", [](TPortMax7032& p) { p.SetPortC(0xA3); }, 3u << 16 | 0xAu << 20 | 1u << 26},
        {"C haut en sortie", [](TPortMax7032& p) { p.SetPortC_MSB_Output(true); },
         3u << 16 | 0xAu << 20 | 1u << 25 | 1u << 26},
        {"source FIFO", [](TPortMax7032& p) { p.SetSourceFIFO(true); },
         3u << 16 | 0xAu << 20 | 1u << 25 | 1u << 26 | 1u << 27},
        {"acquisition ajoutée",
         [](TPortMax7032& p) {
             // Setting the field writes nothing; its bits go out with the next control word. Going
             // back to B also brings back 5 and 15, set before C was used.
             p.RegistreAcquis = 0x10000001;
             p.SetPortB_Output(true);
         },
         0x10000001u + (5u << 16 | 15u << 20 | 3u << 24 | 1u << 27)},
    };
    for (const Cas& k : cas) {
        k.action(*ports);
        EXPECT_EQ(DernierControle(), k.mot) << k.nom;
    }
    // A half port holds 4 bits: 20 is limited to 15 in the stored value too, not cut to its low
    // bits, which would give 4.
    EXPECT_EQ(ports->FPortB_MSB, 15);
}

TEST_F(PortsPCI, LirePortCSelectionneAvantDeLire) {
    sim->EntreePortC = 0x09;
    // Leaves B selected, so that the read of C below has to switch.
    ports->SetPortB(0x21);
    sim->EffacerEcritures();
    EXPECT_EQ(ports->PortC_LSB(), 9);
    // Port C is selected (bit 26) before the input register is read.
    ASSERT_EQ(sim->Ecritures().size(), 1u);
    EXPECT_EQ(sim->Ecritures()[0].first, REG_PCI_CONTROLE);
    EXPECT_TRUE(sim->Ecritures()[0].second & 1u << 26);
    // Already selected: no new write.
    EXPECT_EQ(ports->PortC_MSB(), 0);
    EXPECT_EQ(sim->Ecritures().size(), 1u);
    // Back to B.
    sim->EntreePortB = 0x5C;
    EXPECT_EQ(ports->PortB(), 0x5C);
    EXPECT_FALSE(sim->Ecritures().back().second & 1u << 26);
}

// Port 4 is B whole, 0 its low half and 1 its high half. Direction 1 means output; 2 is read back
// as 0.
TEST_F(PortsPCI, PortsNumerotesBitsEtSens) {
    ports->ProgrammerSensPort(4, 1);
    EXPECT_EQ(ports->LireSensPort(4), 1);
    EXPECT_EQ(ports->LireSensPort(0), 1);
    ports->ProgrammerSensPort(1, 2);
    EXPECT_EQ(ports->LireSensPort(1), 0);
    // The whole port counts as output only while both halves are: turning the high half round is
    // enough to lose it.
    EXPECT_EQ(ports->LireSensPort(4), 0);
    ports->ProgrammerSensPort(1, 1);
    ports->EcrirePort(4, 0x81);
    EXPECT_EQ(sim->SortiePortB(), 0x81);
    EXPECT_EQ(ports->LireBit(4, 7), 1);
    EXPECT_EQ(ports->LireBit(4, 6), 0);
    // From 0x81, setting bit 6 gives 0xC1 and clearing bit 0 gives 0xC0; the other bits must
    // survive. The high half then reads 0xC.
    ports->EcrireBit(4, 6, 1);
    ports->EcrireBit(4, 0, 0);
    EXPECT_EQ(sim->SortiePortB(), 0xC0);
    EXPECT_EQ(ports->LirePort(1), 0xC);
    // Numbers beyond 5 are port C whole, below 0 the low half of B.
    ports->ProgrammerSensPort(9, 1);
    EXPECT_EQ(ports->LireSensPort(5), 1);
    EXPECT_EQ(ports->LirePort(-3), 0);
}

// Code of connector k as the identification reads it, from the card's answer table.
TEST_F(BancPCI, IdentificationDesCapteurs) {
    Creer();
    struct Cas {
        std::array<int32_t, 4> codes;
        // Connector k fills entries k and k + 4: its code plus 256, then plus 512. Code 5 on
        // connector 1 gives 261 and 517; code 0 stays 0 in both.
        TypeTableauIDFCapteur attendu;
    };
    const Cas cas[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {{0, 5, 0, 0}, {0, 261, 0, 0, 0, 517, 0, 0}},
        {{9, 0, 0, 0}, {265, 0, 0, 0, 521, 0, 0, 0}},
        {{1, 2, 4, 8}, {257, 258, 260, 264, 513, 514, 516, 520}},
        {{0x80, 0x40, 0x20, 0x10}, {384, 320, 288, 272, 640, 576, 544, 528}},
        {{255, 0, 171, 0}, {511, 0, 427, 0, 767, 0, 683, 0}},
    };
    for (const Cas& k : cas) {
        // The codes change under the same card object, so the identification has to be read from
        // the card again for each case.
        sim->CodesCapteurs = k.codes;
        TypeTableauIDFCapteur lu{};
        carte->Bora->lireLesValeurIDF(lu);
        EXPECT_EQ(lu, k.attendu) << k.codes[0] << " " << k.codes[1] << " " << k.codes[2] << " " << k.codes[3];
        for (int32_t i = 0; i < 8; ++i) {
            int32_t id = -1;
            OleCheck(Entree(i)->Get_idFCapteur(&id));
            EXPECT_EQ(id, k.attendu[static_cast<size_t>(i)]);
        }
    }
}

TEST_F(BancPCI, PresenceEvalueeUneFois) {
    Creer();
    EXPECT_TRUE(Present());
    // A card gone is not seen again until the card object is made anew.
    sim->NombreCartes = 0;
    EXPECT_TRUE(Present());
    Creer();
    EXPECT_FALSE(Present());
    EXPECT_EQ(sim->Enregistrements(), 0);
    sim->NombreCartes = 1;
    // The card is back, but a driver below 900 makes it absent all the same.
    sim->VersionPilote = 899;
    Creer();
    EXPECT_FALSE(Present());
    int32_t brut = -1;
    // With no card the calls still succeed and give 0; starting from -1 shows that the result was
    // really written.
    OleCheck(Entree(0)->Get_ValeurEntier(&brut));
    EXPECT_EQ(brut, 0);
    ILogiques* l = nullptr;
    OleCheck(carte->Logiques(0, &l));
    // The write is accepted but not kept: the value reads back as 0, not 5.
    OleCheck(l->Set_Valeur(5));
    int32_t v = -1;
    OleCheck(l->Get_Valeur(&v));
    EXPECT_EQ(v, 0);
}

TEST_F(BancPCI, AllocationRefuseeCarteAbsente) {
    sim->RefuserDMA = true;
    std::vector<std::string> messages;
    AvertissementPCI() = [&](const std::string& t) { messages.push_back(t); };
    Creer();
    // The handler refers to the local messages, so it is removed before that vector goes away. The
    // second Creer then has nobody to tell, and its message has to wait.
    AvertissementPCI() = nullptr;
    EXPECT_FALSE(Present());
    EXPECT_EQ(messages, std::vector<std::string>{"Erreur d'allocation : Pas assez de mémoire RAM"});
    EXPECT_EQ(sim->DMAVerrouilles(), 0);
    EXPECT_EQ(sim->Enregistrements(), 0);
    // Made before it has a document, the card shows the message once it gets one.
    Creer();
    ComPtr<TDocumentPCI> doc = TExceptionCOM::Create<TDocumentPCI>();
    OleCheck(carte->InitG(doc.Get(), nullptr, 0));
    EXPECT_EQ(doc->Questions, std::vector<std::string>{"Erreur d'allocation : Pas assez de mémoire RAM"});
    // The pending message is shown once: a second InitG adds no question.
    OleCheck(carte->InitG(doc.Get(), nullptr, 0));
    EXPECT_EQ(doc->Questions.size(), 1u);
    OleCheck(carte->CleanBeforeNil());
}
} // namespace
