// USB and PCI identifiers of the maker's interfaces, and the Q7 write-guard code: one place for the
// drivers, the detection layer, the simulators and the shipped udev rule (generated from this file).
// The values are placeholders a deployment may change here, and only here.
#pragma once

#include <cstdint>

namespace materiel {

// Q7 box (FTDI chip). The link opens by description; the identifiers serve detection and udev.
inline constexpr uint16_t Q7_ID_VENDEUR = 0x0403;
inline constexpr uint16_t Q7_ID_PRODUIT = 0x6001;
inline constexpr uint16_t Q7B_ID_PRODUIT = 0x6001;
inline constexpr const char* Q7_DESCRIPTION = "Kalto-Q7";
inline constexpr const char* Q7B_DESCRIPTION = "Kalto-Q7-B";

// Code the box expects after "X", "H" and "Y" before it touches its flash or calibration memory.
// Not a secret: it only guards against a stray order.
inline constexpr const char* Q7_CODE_PROTECTION_ECRITURE = "4E54";

// RX4 box (Cypress EZ-USB): before and after its firmware is loaded.
inline constexpr uint16_t RX4_ID_VENDEUR = 0x04B4;
inline constexpr uint16_t RX4_ID_PRODUIT_VIERGE = 0x8613;
inline constexpr uint16_t RX4_ID_PRODUIT = 0x1004;
// wIndex the box expects with an EEPROM write: guards its calibration record against a stray request.
inline constexpr uint16_t RX4_GARDE_EEPROM = 0x5258;

// PCI card.
inline constexpr uint16_t PCI_ID_VENDEUR = 0x10EE;
inline constexpr uint16_t PCI_ID_PERIPHERIQUE = 0x0007;

} // namespace materiel
