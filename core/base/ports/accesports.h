// Access to the serial ports' modem registers. Linux gives no direct port I/O to a program, so this
// layer only remembers what was written to each granted register and reads it back.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>

class TAccesPorts {
public:
    // Modem control and modem status registers of COM1 to COM4.
    static constexpr std::array<uint16_t, 8> PortsModem = {0x3FC, 0x2FC, 0x3EC, 0x2EC,
                                                           0x3FE, 0x2FE, 0x3EE, 0x2EE};

    // The process-wide layer (opened by the program at start, revoked at exit).
    static TAccesPorts& Instance();

    // Opens the layer and grants the eight modem registers; a second call changes nothing.
    void Ouvre();
    // Revokes every grant and forgets the values.
    void Revoque();
    bool EstOuvert() const;
    bool EstAutorise(uint16_t port) const;

    // Raises a code -3 error for a register that is not granted.
    void Ecrit(uint16_t port, uint8_t valeur);
    uint8_t Lit(uint16_t port) const;

private:
    mutable std::mutex fVerrou;
    bool fOuvert = false;
    std::map<uint16_t, uint8_t> fValeurs; // granted registers and their last value
};
