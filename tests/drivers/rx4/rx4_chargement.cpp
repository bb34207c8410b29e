// Loading the RX4 box: Intel HEX parsing, the checked images, the order of the requests, and the
// guarantees that hold when a step fails.
#include "banc_rx4.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace banc_rx4;

namespace {

// One sent request reduced to the fields the order test compares. The data bytes are left out, so
// two writes to the same address with the same length look alike here. For a bulk block, Requete
// holds the pipe, while Valeur and Index are 0.
struct TAttendu {
    bool Bulk;
    uint8_t Requete;
    uint16_t Valeur;
    uint16_t Index;
    uint32_t Longueur;
};

// Keeps the journal's order and drops what Envoi turns down, so an empty result is how the tests
// below state that nothing was sent to the box.
std::vector<TAttendu> Envois(const TBoitierRX4Simule& b) {
    std::vector<TAttendu> r;
    for (const auto& q : b.Journal())
        if (Envoi(q)) r.push_back({q.Bulk, q.Requete, q.Valeur, q.Index, q.Longueur});
    return r;
}

// Forwards to the simulated box, with a way to refuse opening and to raise on one request.
class TTransportPiege final : public ITransportRX4 {
public:
    // Holds a reference without owning it: the simulated box must outlive this object, so the
    // tests declare the bench first.
    explicit TTransportPiege(ITransportRX4& b) : fB(b) {}
    // The refusal is tested first, so the simulated box never sees the attempt and stays closed.
    bool Ouvrir() override { return !RefuseOuverture && fB.Ouvrir(); }
    void Fermer() override { fB.Fermer(); }
    bool EstOuvert() const override { return fB.EstOuvert(); }
    int RequeteVendeur(bool entree, uint8_t requete, uint16_t valeur, uint16_t index, void* donnees,
                       uint16_t longueur) override {
        // The loader is recognised by request, address 0 and exact length together. The length is
        // needed because a firmware segment can also be written at internal address 0, such as the
        // 48-byte one in the order test. Raising here, before forwarding, keeps the write out of
        // the box's journal.
        if (requete == rx4::REQ_RAM_INTERNE && valeur == 0 && longueur == TAILLE_CHARGEUR_RX4 && LeveSurChargeur)
            throw std::runtime_error("transfert interrompu");
        return fB.RequeteVendeur(entree, requete, valeur, index, donnees, longueur);
    }
    int TransfertBulk(uint8_t pipe, void* donnees, int longueur) override {
        // Reads on other pipes still pass. As above, the block that raises is never journalled.
        if (pipe == rx4::PIPE_ECRITURE && LeveSurBulk) throw std::runtime_error("transfert interrompu");
        return fB.TransfertBulk(pipe, donnees, longueur);
    }
    bool RefuseOuverture = false;
    bool LeveSurChargeur = false;
    bool LeveSurBulk = false;

private:
    ITransportRX4& fB;
};

} // namespace

TEST(RX4IntelHex, SegmentsFusionnesEtFinDeTexte) {
    // The records at 0x0000 and 0x0010 touch and merge into one 32-byte segment. The gap from 0x20
    // to 0x2F starts a second one at 0x30. The type 4 record carries a zero upper address, so it
    // moves nothing.
    TImageIntelHex image;
    const std::string texte = Ligne(0, 0x0000, Octets(16, 1)) + Ligne(0, 0x0010, Octets(16, 2)) +
                              Ligne(0, 0x0030, Octets(16, 3)) + Ligne(4, 0, {0, 0}) + Ligne(1, 0, {});
    // With an end record the result is the number of data bytes, here 3 x 16 = 48.
    EXPECT_EQ(AnalyseIntelHex(texte, image), 48);
    ASSERT_EQ(image.Segments.size(), 2u);
    EXPECT_EQ(image.Segments[0].Adresse, 0u);
    EXPECT_EQ(image.Segments[0].Longueur, 32u);
    EXPECT_EQ(image.Segments[1].Adresse, 0x30u);
    EXPECT_EQ(image.Segments[1].Longueur, 16u);
    // Tampon is indexed by device address, not packed: 0x10 is the first byte of the second
    // record, and 0x3F = 0x30 + 15 is the last byte of the third.
    EXPECT_EQ(image.Tampon[0x10], Octets(16, 2)[0]);
    EXPECT_EQ(image.Tampon[0x3F], Octets(16, 3)[15]);

    // Without an end record: 0, but the data is in place all the same.
    TImageIntelHex sansFin;
    // A result of 0 therefore does not mean an empty image; Total and Segments still describe what
    // was read.
    EXPECT_EQ(AnalyseIntelHex(Ligne(0, 0x0100, Octets(8, 4)), sansFin), 0);
    ASSERT_EQ(sansFin.Segments.size(), 1u);
    EXPECT_EQ(sansFin.Total, 8u);
    EXPECT_EQ(sansFin.Tampon[0x107], Octets(8, 4)[7]);

    // Runs longer than 1024 bytes are cut into segments of at most 1024.
    std::string long_;
    // 128 adjoining records of 16 bytes form one run of 2048 bytes, which the cut turns into two
    // segments of 1024.
    for (uint32_t a = 0; a < 2048; a += 16) long_ += Ligne(0, a, Octets(16, a));
    TImageIntelHex decoupe;
    AnalyseIntelHex(long_ + Ligne(1, 0, {}), decoupe);
    ASSERT_EQ(decoupe.Segments.size(), 2u);
    EXPECT_EQ(decoupe.Segments[0].Longueur, 1024u);
    EXPECT_EQ(decoupe.Segments[1].Adresse, 1024u);
}

TEST(RX4IntelHex, LignesRefusees) {
    const std::string bonne = Ligne(0, 0x0000, Octets(4, 1));
    // The checksums of the first two texts add up (0x02 + 0x0A + 0xF4 = 0x100, and 0x04 + 0x0A +
    // 0xF2 = 0x100), so the type or the blanks must be what gets them refused. Each text follows a
    // valid record, which shows that a good start does not save the rest.
    const struct {
        const char* nom;
        std::string texte;
    } cas[] = {
        {"type hexadécimal", ":020000" "0A" "0000F4\n"},
        {"champs séparés par des blancs", ": 04 0000 00 01020304 F2\n"},
        {"ligne coupée", ":0400000001\n"},
        {"donnée non hexadécimale", ":0400000001GG0304F2\n"},
    };
    for (const auto& c : cas) {
        TImageIntelHex image;
        EXPECT_THROW(AnalyseIntelHex(bonne + c.texte, image), EConversionIntelHex) << c.nom;
    }
}

TEST(RX4Chargement, OrdreDesRequetesPuisCalibrage) {
    TBancRX4 banc;
    auto driver = banc.Driver();
    // Present does the loading itself: creating the driver is not enough, and the journal examined
    // below is filled by this call.
    ASSERT_TRUE(driver->Present()) << driver->Raison();
    EXPECT_EQ(banc.boitier.ProduitVu(), materiel::RX4_ID_PRODUIT);
    EXPECT_TRUE(banc.boitier.FPGAConfigure());
    EXPECT_EQ(banc.boitier.OctetsBitstream(), kTailleBitstream);

    using namespace rx4;
    // The order matters as much as the content. The external segment goes out while the loader
    // runs, and the internal segments only after the next write to ADR_CPUCS. The bulk blocks are
    // full at 512 bytes except the last: 512 + 512 + 276 = 1300 bytes of bitstream.
    const std::vector<TAttendu> attendu = {
        {false, REQ_RAM_INTERNE, ADR_CPUCS, 0, 1},                         // 8051 held
        {false, REQ_RAM_INTERNE, 0, 0, 3456},                              // loader at 0
        {false, REQ_RAM_INTERNE, ADR_CPUCS, 0, 1},                         // loader runs
        {false, REQ_RAM_EXTERNE, 0x8000, 0, 48},                           // external segment
        {false, REQ_RAM_INTERNE, ADR_CPUCS, 0, 1},                         // reset
        {false, REQ_RAM_INTERNE, 0x0000, 0, 48},                           // internal segments
        {false, REQ_RAM_INTERNE, 0x0100, 0, 32},
        {false, REQ_RAM_INTERNE, 0x3FF0, 0, 32},                           // crosses 0x4000, whole
        {false, REQ_RAM_INTERNE, ADR_CPUCS, 0, 1},                         // reset sequence
        {false, REQ_RAM_INTERNE, ADR_CPUCS, 0, 1},
        {false, REQ_RAM_INTERNE, ADR_CPUCS, 0, 1},
        {false, REQ_FPGA, 1, IDX_FPGA_PROGRAMMATION, 0},                   // FPGA begin
        {true, PIPE_ECRITURE, 0, 0, 512},
        {true, PIPE_ECRITURE, 0, 0, 512},
        {true, PIPE_ECRITURE, 0, 0, 276},
        {false, REQ_FPGA, 0, IDX_FPGA_PROGRAMMATION, 0},                   // FPGA end
    };
    const auto envois = Envois(banc.boitier);
    // Must stop the test on a mismatch, since the loop indexes both lists with the same k.
    ASSERT_EQ(envois.size(), attendu.size());
    for (std::size_t k = 0; k < attendu.size(); ++k) {
        EXPECT_EQ(envois[k].Bulk, attendu[k].Bulk) << k;
        EXPECT_EQ(envois[k].Requete, attendu[k].Requete) << k;
        EXPECT_EQ(envois[k].Valeur, attendu[k].Valeur) << k;
        EXPECT_EQ(envois[k].Index, attendu[k].Index) << k;
        EXPECT_EQ(envois[k].Longueur, attendu[k].Longueur) << k;
    }
    // After the FPGA, the 379-byte calibration record is read.
    bool calibrageLu = false, apresFPGA = false;
    // A calibration read that came earlier does not count: the flag is raised by the outgoing
    // REQ_FPGA with value 0, which ends programming, whereas the one that begins it carries 1.
    for (const auto& q : banc.boitier.Journal()) {
        if (!q.Bulk && q.Requete == REQ_FPGA && !q.Entree && q.Index == IDX_FPGA_PROGRAMMATION && q.Valeur == 0) apresFPGA = true;
        if (apresFPGA && !q.Bulk && q.Entree && q.Requete == REQ_EEPROM && q.Valeur == ADR_CALIBRAGE && q.Longueur == 379)
            calibrageLu = true;
    }
    EXPECT_TRUE(calibrageLu);

    // A configured box is not loaded again.
    banc.boitier.ViderJournal();
    EXPECT_TRUE(driver->Present());
    EXPECT_TRUE(Envois(banc.boitier).empty());
}

TEST(RX4Chargement, BoitierDejaConfigureNonRecharge) {
    // The argument makes the bench start with a box that is already configured.
    TBancRX4 banc(true);
    auto driver = banc.Driver();
    EXPECT_TRUE(driver->Present());
    // The register is answered (32 + 3 = 35) although no image was sent in this test.
    EXPECT_EQ(driver->LireRegistre(118), (1 << 5) | 3);
    EXPECT_TRUE(Envois(banc.boitier).empty());
}

TEST(RX4Chargement, ImagesAbsentesOuAltereesRienEnvoye) {
    // Each case damages the installed files in one way and names a fragment that the driver's
    // reason must contain, so a refusal for some other cause fails the test.
    const struct {
        const char* nom;
        std::function<void(TBancRX4&)> alterer;
        const char* raison;
    } cas[] = {
        {"aucune image installée", [](TBancRX4& b) { std::filesystem::remove_all(b.dossierImages); }, "non installées"},
        {"bitstream altéré",
         [](TBancRX4& b) {
             auto v = b.bitstream;
             // One flipped bit leaves the size right, so the digest is what has to reveal the
             // change.
             v[100] ^= 1;
             Ecrire(b.dossierImages + "/DPS", v);
         },
         "SHA-256"},
        {"firmware raccourci",
         [](TBancRX4& b) {
             // Dropping two characters changes the digest as well; expecting "Taille" pins the
             // size as the reason reported.
             const std::string t = b.texteFirmware.substr(0, b.texteFirmware.size() - 2);
             Ecrire(b.dossierImages + "/DPC", std::vector<uint8_t>(t.begin(), t.end()));
         },
         "Taille"},
        {"chargeur absent du manifeste",
         [](TBancRX4& b) {
             // Opening the stream empties the existing manifest, which then holds a single line
             // for DPC and no entry for the loader.
             std::ofstream m(b.dossierImages + "/MANIFESTE");
             m << "DPC 1 00\n";
         },
         "manifeste"},
    };
    for (const auto& c : cas) {
        TBancRX4 banc;
        // Done before the driver exists, so it cannot have read the intact images.
        c.alterer(banc);
        auto driver = banc.Driver();
        EXPECT_FALSE(driver->Present()) << c.nom;
        EXPECT_NE(driver->Raison().find(c.raison), std::string::npos) << c.nom << ": " << driver->Raison();
        // Asked again: still absent, still nothing sent.
        EXPECT_EQ(driver->LireRegistre(0), 0) << c.nom;
        // Checked after both queries, so neither the first attempt nor the repeated one may have
        // sent anything, even for images that were themselves intact.
        EXPECT_TRUE(Envois(banc.boitier).empty()) << c.nom;
        EXPECT_FALSE(banc.boitier.FirmwareEnMarche()) << c.nom;
    }
}

TEST(RX4Chargement, PeripheriqueQuiNeSOuvrePasNeRecoitRien) {
    TBancRX4 banc;
    TTransportPiege piege(banc.boitier);
    piege.RefuseOuverture = true;
    auto driver = banc.Driver(piege);
    // The loading steps are called directly, without Present in front of them, so each has to cope
    // with a closed device by itself, and without raising.
    driver->ChargerFirmware(banc.firmware, banc.chargeur);
    driver->ChargerFPGA(banc.bitstream);
    EXPECT_FALSE(driver->Present());
    EXPECT_TRUE(Envois(banc.boitier).empty());
}

TEST(RX4Chargement, ProcesseurLibereEtProgrammationTermineeApresUneErreur) {
    TBancRX4 banc;
    TTransportPiege piege(banc.boitier);
    auto driver = banc.Driver(piege);
    // Opened by hand because the steps below are called directly rather than through Present.
    ASSERT_TRUE(piege.Ouvrir());

    piege.LeveSurChargeur = true;
    // The exception must reach the caller, and the processor must be released on the way out.
    EXPECT_THROW(driver->ChargerChargeur(banc.chargeur), std::runtime_error);
    auto envois = Envois(banc.boitier);
    ASSERT_EQ(envois.size(), 2u);  // CPU held, then released although the loader never went out
    EXPECT_EQ(envois.back().Valeur, rx4::ADR_CPUCS);
    // Releasing the processor with no loader in memory does not count as a running loader.
    EXPECT_FALSE(banc.boitier.ChargeurEnMarche());

    banc.boitier.ViderJournal();
    // The loader trap stays armed, which has no effect here: ChargerFPGA sends REQ_FPGA and bulk
    // blocks, not internal RAM writes.
    piege.LeveSurBulk = true;
    EXPECT_THROW(driver->ChargerFPGA(banc.bitstream), std::runtime_error);
    envois = Envois(banc.boitier);
    ASSERT_EQ(envois.size(), 2u);  // begin, then end of programming
    // Value 1 begins programming and 0 ends it. Without the second request the box would be left
    // in the middle of programming.
    EXPECT_EQ(envois.front().Valeur, 1);
    EXPECT_EQ(envois.back().Requete, rx4::REQ_FPGA);
    EXPECT_EQ(envois.back().Valeur, 0);
}

TEST(RX4Chargement, AttentesBorneesQuandLeBoitierNeSuitPas) {
    // A firmware the box does not run: it never comes back under its own identifiers.
    {
        TBancRX4 banc;
        TImageIntelHex autre;
        AnalyseIntelHex(Ligne(0, 0x0000, Octets(16, 99)) + Ligne(1, 0, {}), autre);
        // The simulated box now recognises another program, while the installed images are
        // unchanged. The driver's files pass their checks and are sent, but the box does not take
        // them for its firmware.
        banc.boitier.DefinirImages(banc.chargeur, autre, banc.bitstream.size());
        auto driver = banc.Driver();
        const uint64_t debut = banc.horloge.Millisecondes();
        EXPECT_FALSE(driver->Present());
        const uint64_t duree = banc.horloge.Millisecondes() - debut;
        // The wait is measured on the bench's clock. It must last at least 5 s, and the 2 s above
        // that leave room for the other pauses of the loading.
        EXPECT_GE(duree, 5000u);
        EXPECT_LT(duree, 7000u);
        EXPECT_NE(driver->Raison().find("firmware"), std::string::npos);
    }
    // An FPGA that never configures.
    {
        TBancRX4 banc;
        banc.boitier.DefinirFautes(FRX4_FPGANonConfigurable);
        auto driver = banc.Driver();
        EXPECT_FALSE(driver->Present());
        // The firmware has started in this case, so the reason must name the later step.
        EXPECT_NE(driver->Raison().find("FPGA"), std::string::npos);
    }
}
