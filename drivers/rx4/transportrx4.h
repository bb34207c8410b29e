// The link to one RX4 box: vendor control requests and bulk transfers, and opening it again after the
// box left the bus and came back under its other identifiers. Two sides: libusb for a real box,
// the simulated box of sim/ for the tests and for a program without a box.
#pragma once

#include <cstdint>

class ITransportRX4 {
public:
    virtual ~ITransportRX4() = default;
    // Opens the box under either of its identifier pairs; false when none is there or it cannot be
    // opened. Never raises.
    virtual bool Ouvrir() = 0;
    virtual void Fermer() = 0;
    virtual bool EstOuvert() const = 0;
    // Vendor request on endpoint 0 (entree: from the box). Bytes moved; 0 when the request failed.
    virtual int RequeteVendeur(bool entree, uint8_t requete, uint16_t valeur, uint16_t index, void* donnees,
                               uint16_t longueur) = 0;
    // Bulk transfer on a pipe (0x86 in, 0x02 out). Bytes moved; 0 when it failed.
    virtual int TransfertBulk(uint8_t pipe, void* donnees, int longueur) = 0;
};

// Whether a device of the given identifiers is on the bus (the plug detection of the program, the
// transport's own look at the bus, or the simulated box).
class IPresenceUSB {
public:
    virtual ~IPresenceUSB() = default;
    virtual bool Peripherique_Present(uint32_t vendeur, uint32_t produit) = 0;
    // Looks at the bus again now.
    virtual void Enumeration() = 0;
};
