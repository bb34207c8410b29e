// The real side of the RX4 link: with no box here (and maybe no USB access at all), everything
// reports the box absent and nothing raises; the shipped udev rule grants both identifier pairs.
#include "../../chemins_construction.h"
#include "drivers/rx4/accesdriverrx4.h"
#include "drivers/rx4/horlogerx4.h"
#include "drivers/rx4/transportlibusb.h"
#include "shared/identifiants_materiel.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

TEST(RX4LibUSB, SansBoitierToutEchoueSansErreur) {
    TTransportLibUSB lien;
    // Both the search and the opening answer false, so a caller needs no exception handling to
    // find out that no box is plugged in.
    EXPECT_FALSE(lien.Peripherique_Present(materiel::RX4_ID_VENDEUR, materiel::RX4_ID_PRODUIT));
    EXPECT_FALSE(lien.Ouvrir());
    EXPECT_FALSE(lien.EstOuvert());
    uint8_t o[2] = {0, 0};
    // On a closed link both kinds of transfer return 0 bytes, not a negative error code.
    EXPECT_EQ(lien.RequeteVendeur(true, 0xD8, 0, 2, o, 2), 0);
    EXPECT_EQ(lien.TransfertBulk(0x86, o, 2), 0);

    TDossierTemporaire d;
    THorlogeReelleRX4 horloge;
    TReglagesRX4 r;
    r.DossierImages = d / "images";
    r.DossierVerrous = d / "verrous";
    TRX4_Driver driver(lien, lien, horloge, r);
    EXPECT_FALSE(driver.Present());
    // Absence is not a failure: the reason stays empty, unlike the refused images, which leave a
    // text.
    EXPECT_TRUE(driver.Raison().empty());
    EXPECT_EQ(driver.LireRegistre(118), 0);
    TCalibrageRX4 c{};
    driver.RecupereCalibration(&c);
    // The record was zeroed, so this value comes from the driver's default calibration: 2047.5 is
    // the middle of 0 to 4095.
    EXPECT_FLOAT_EQ(c.Offset_SA[0], 2047.5f);
}

TEST(RX4LibUSB, LaRegleUdevPorteLesDeuxIdentifiants) {
    std::ifstream f(std::string(CheminConstruction()) + "/share/pirox/udev/60-pirox-kalto.rules");
    ASSERT_TRUE(f) << "règle udev non générée";
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string regle = ss.str();
    // The box changes identifiers during loading, so a rule with one pair alone would lose access
    // before or after the change.
    for (uint16_t produit : {materiel::RX4_ID_PRODUIT_VIERGE, materiel::RX4_ID_PRODUIT}) {
        char ligne[128];
        // Four lower-case hexadecimal digits with leading zeros; the generated rule must use
        // exactly this form to be found.
        std::snprintf(ligne, sizeof ligne, "ATTR{idVendor}==\"%04x\", ATTR{idProduct}==\"%04x\"", materiel::RX4_ID_VENDEUR,
                      produit);
        EXPECT_NE(regle.find(ligne), std::string::npos) << ligne;
    }
}
