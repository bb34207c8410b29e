/*
 * Follows one TAccesPorts through closed, open and revoked: access throws EOleSysError before
 * Ouvre and after Revoque, and in between a register reads 0 until written, then its last value.
 */
#include "core/base/ports/accesports.h"

#include "shared/safecall.h"

#include <gtest/gtest.h>

TEST(AccesPorts, GrantsTheEightModemRegistersAndRemembersWrites) {
    TAccesPorts ports;
    EXPECT_FALSE(ports.EstOuvert());
    EXPECT_THROW(ports.Ecrit(0x3FC, 1), EOleSysError);

    ports.Ouvre();
    for (uint16_t p : TAccesPorts::PortsModem) {
        EXPECT_TRUE(ports.EstAutorise(p)) << p;
        EXPECT_EQ(ports.Lit(p), 0);
    }
    ports.Ecrit(0x2EC, 0x0B);
    EXPECT_EQ(ports.Lit(0x2EC), 0x0B);
    ports.Ouvre(); // a second opening keeps the values
    EXPECT_EQ(ports.Lit(0x2EC), 0x0B);

    // Caught by hand to check the code and the message; FAIL covers the case where nothing is
    // thrown.
    try {
        ports.Ecrit(0x3F8, 1); // data register of COM1: never granted
        FAIL();
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode, CODE_ERREUR);
        EXPECT_STREQ(e.what(), "Accès au port 0x3F8 refusé");
    }

    ports.Revoque();
    EXPECT_FALSE(ports.EstAutorise(0x3FC));
    EXPECT_THROW(ports.Lit(0x3FC), EOleSysError);
}
