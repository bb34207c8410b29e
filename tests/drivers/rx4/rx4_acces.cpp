// The RX4 access layer on the simulated box: calibration record, transfer size, users of the box,
// faults of the link.
#include "banc_rx4.h"

#include "drivers/rx4/rx4.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace banc_rx4;

namespace {

TCalibrageRX4 Lire(TBancRX4& banc, bool modeEx) {
    auto driver = banc.Driver();
    driver->ModeEx = modeEx;
    TCalibrageRX4 client{};
    driver->Present();
    driver->RecupereCalibration(&client);
    return client;
}

} // namespace

TEST(RX4Calibrage, NumeroSerieDecideDuRecord) {
    TCalibrageRX4 theorique{};
    CalibrageTheoriqueRX4(theorique);
    EXPECT_FLOAT_EQ(theorique.Ampli_EA[2][1], static_cast<float>(2 * 5.12 / 4095));
    EXPECT_FLOAT_EQ(theorique.Offset_EA[7][3], -0.2048f);
    EXPECT_FLOAT_EQ(theorique.Ampli_SA[1], 4095.0f / 20);
    EXPECT_FLOAT_EQ(theorique.Offset_SA[0], 2047.5f);

    const struct {
        const char* serie;
        bool modeEx;
        bool commeLu;
    } cas[] = {
        {"RX4-0042", false, true}, {"RX", false, true},   {"AB12", false, false},
        {"", false, false},        {"rx4", false, false}, {"AB12", true, true},
    };
    for (const auto& c : cas) {
        TBancRX4 banc(true);
        TCalibrageRX4 lu = banc.boitier.CalibragePhysique();
        DefinirNumeroSerieRX4(lu, c.serie);
        lu.Ampli_EA[1][2] = 0.000123f;
        lu.DateEtalonnage = 45000.5;
        DefinirNumeroSerieRX4(lu, c.serie);
        banc.boitier.EcrireCalibrageEeprom(lu);
        const TCalibrageRX4 r = Lire(banc, c.modeEx);
        if (c.commeLu) {
            EXPECT_EQ(std::memcmp(&r, &lu, sizeof r), 0) << c.serie;
        } else {
            EXPECT_EQ(NumeroSerieRX4(r), "") << c.serie;
            EXPECT_FLOAT_EQ(r.Ampli_EA[1][2], theorique.Ampli_EA[1][2]) << c.serie;
            EXPECT_DOUBLE_EQ(r.DateEtalonnage, 45000.5) << c.serie;  // kept as read
        }
    }
    // ModeEx on an EEPROM full of 0xFF: used as read.
    {
        TBancRX4 banc(true);
        std::fill(banc.boitier.Eeprom().begin(), banc.boitier.Eeprom().end(), 0xFF);
        const TCalibrageRX4 r = Lire(banc, true);
        const auto* o = reinterpret_cast<const uint8_t*>(&r);
        EXPECT_TRUE(std::all_of(o, o + sizeof r, [](uint8_t x) { return x == 0xFF; }));
        const TCalibrageRX4 sansEx = Lire(banc, false);
        EXPECT_EQ(NumeroSerieRX4(sansEx), "");
        EXPECT_FLOAT_EQ(sansEx.Offset_SA[1], 2047.5f);
    }
    // An EEPROM that cannot be read, or no box: the theoretical record.
    {
        TBancRX4 banc(true);
        banc.boitier.DefinirFautes(FRX4_EepromIllisible);
        EXPECT_FLOAT_EQ(Lire(banc, false).Ampli_EA[0][0], theorique.Ampli_EA[0][0]);
        banc.boitier.Debrancher();
        const TCalibrageRX4 r = Lire(banc, false);
        EXPECT_EQ(NumeroSerieRX4(r), "");
        EXPECT_FLOAT_EQ(r.Offset_EADiff[3][2], -1.024f);
    }
}

TEST(RX4Calibrage, EcritureAvecGardeEtRelecture) {
    TBancRX4 banc(true);
    auto driver = banc.Driver();
    TCalibrageRX4 nouveau = banc.boitier.CalibragePhysique();
    DefinirNumeroSerieRX4(nouveau, "RX4-7777");
    nouveau.Offset_EA[3][0] = -10.2f;
    EXPECT_TRUE(driver->WriteCalibration(nouveau));
    TCalibrageRX4 relu{};
    driver->RecupereCalibration(&relu);
    EXPECT_EQ(NumeroSerieRX4(relu), "RX4-7777");
    EXPECT_FLOAT_EQ(relu.Offset_EA[3][0], -10.2f);
    // The read-back fails: the write is not reported as done.
    banc.boitier.DefinirFautes(FRX4_EepromIllisible);
    EXPECT_FALSE(driver->WriteCalibration(nouveau));
}

TEST(RX4Acces, TailleDeTransfertEtSonBit) {
    const struct {
        int demande;
        int accorde;
        bool bit3;
    } cas[] = {{0, 1, true}, {1, 1, true}, {15, 15, true}, {16, 16, false}, {255, 255, false}, {500, 256, false}};
    TBancRX4 banc(true);
    auto driver = banc.Driver();
    for (const auto& c : cas) {
        EXPECT_EQ(driver->TailleTransfertFifo(c.demande), c.accorde) << c.demande;
        EXPECT_EQ((banc.boitier.Registre(rx4::REG_CONTROLE_ACCES) & 8) != 0, c.bit3) << c.demande;
    }
}

TEST(RX4Acces, PannesDuLien) {
    {
        TBancRX4 banc(true);
        auto driver = banc.Driver();
        driver->EcrireRegistre(63, 0x5A);
        EXPECT_EQ(driver->LireRegistre(63), 0x5A);
        banc.boitier.DefinirFautes(FRX4_TransfertCourt);
        EXPECT_FALSE(driver->Present());  // status word cut short
        EXPECT_EQ(driver->LireRegistre(63), 0);
        banc.boitier.DefinirFautes(FRX4_TransfertEchoue);
        EXPECT_FALSE(driver->Present());
        EXPECT_EQ(driver->LireRegistre(63), 0);
        uint16_t bloc[256];
        EXPECT_EQ(driver->LireFifo(bloc), 0);
        banc.boitier.DefinirFautes(0);
        EXPECT_EQ(driver->LireRegistre(63), 0x5A);
    }
    {
        TBancRX4 banc(true);
        auto driver = banc.Driver();
        EXPECT_TRUE(driver->PresentProgramme());
        banc.boitier.Debrancher();
        EXPECT_FALSE(driver->PresentProgramme());
        EXPECT_FALSE(driver->Present());
        EXPECT_TRUE(driver->Raison().empty());  // simply absent
        EXPECT_EQ(driver->LireRegistre(118), 0);
        // Plugged again: loaded again (power was lost), then usable.
        banc.boitier.Rebrancher();
        EXPECT_TRUE(driver->Present()) << driver->Raison();
        EXPECT_EQ(driver->LireRegistre(118), (1 << 5) | 3);
    }
}

TEST(RX4Utilisateurs, SeulLeDernierEfface) {
    TBancRX4 banc(true);
    auto premier = banc.Driver();
    auto second = banc.Driver();
    ASSERT_TRUE(premier->Present());
    premier.reset();
    EXPECT_TRUE(banc.boitier.FPGAConfigure());
    second.reset();
    EXPECT_FALSE(banc.boitier.FPGAConfigure());
    EXPECT_EQ(banc.boitier.Registre(rx4::REG_CONTROLE_ACCES) & 1, 1);
}

TEST(RX4Utilisateurs, UnUtilisateurTueNeComptePas) {
    TBancRX4 banc(true);
    const std::string dossier = banc.Reglages().DossierVerrous;
    int tube[2];
    ASSERT_EQ(pipe(tube), 0);
    const pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
        TVerrouUtilisateursRX4 verrou(dossier);
        const char ok = verrou.Prendre() ? '1' : '0';
        (void)!write(tube[1], &ok, 1);
        raise(SIGKILL);  // dies holding its lock, leaving its file behind
        _exit(0);
    }
    close(tube[1]);
    char ok = 0;
    ASSERT_EQ(read(tube[0], &ok, 1), 1);
    close(tube[0]);
    EXPECT_EQ(ok, '1');
    int statut = 0;
    waitpid(enfant, &statut, 0);
    ASSERT_TRUE(WIFSIGNALED(statut));

    auto driver = banc.Driver();
    ASSERT_TRUE(driver->Present());
    driver.reset();
    EXPECT_FALSE(banc.boitier.FPGAConfigure());
    // The dead user's file is gone too.
    EXPECT_TRUE(std::filesystem::is_empty(dossier));
}

TEST(RX4Utilisateurs, DossierOuvertAuxAutresRefuse) {
    TDossierTemporaire d;
    const std::string dossier = d / "verrous";
    ASSERT_EQ(mkdir(dossier.c_str(), 0777), 0);
    chmod(dossier.c_str(), 0777);
    TVerrouUtilisateursRX4 verrou(dossier);
    EXPECT_FALSE(verrou.Prendre());
    EXPECT_FALSE(verrou.Rendre());
}

TEST(RX4Liaison, LiaisonEnProcessusSeulement) {
    // The maker's support library is never loaded here.
    TRX4 sansBibliotheque;
    EXPECT_FALSE(sansBibliotheque.ChargementDLL(false));
    std::string message;
    try {
        sansBibliotheque.ChargementDLL(true);
    } catch (const std::exception& e) {
        message = e.what();
    }
    EXPECT_NE(message.find("Erreur lors du chargement de RX4.DLL"), std::string::npos) << message;
    message.clear();
    try {
        sansBibliotheque.LireRegistre(0);
    } catch (const std::exception& e) {
        message = e.what();
    }
    EXPECT_NE(message.find("RX4.DLL n'est pas chargé"), std::string::npos) << message;

    // The in-process binding: one driver shared, the box's record read at creation.
    TBancRX4 banc(true);
    int crees = 0;
    DefinirFabriqueDriverRX4([&] {
        ++crees;
        return banc.Driver();
    });
    {
        TRX4_DirectSansDLL a;
        TRX4_DirectSansDLL b;
        EXPECT_EQ(crees, 1);
        EXPECT_EQ(a.Driver(), b.Driver());
        EXPECT_EQ(NumeroSerieRX4(a.CalibrageRX4()), "RX4-0001");
        EXPECT_TRUE(a.Present());
        a.EcrireRegistre(64, 0x21);
        EXPECT_EQ(b.LireRegistre(64), 0x21);
    }
    EXPECT_EQ(DriverRX4Partage(), nullptr);
    DefinirFabriqueDriverRX4({});
}
