// FTDI access of a real Q7 box through libftdi1.
#pragma once

#include "drivers/usb/peripheriqueftdi.h"

#include <cstdint>
#include <deque>
#include <memory>

struct ftdi_context;

class TPeripheriqueLibFTDI final : public IPeripheriqueFTDI {
public:
    // nullptr when libftdi1 or libusb cannot be initialised (the "library" does not load).
    static std::unique_ptr<TPeripheriqueLibFTDI> Charger();
    ~TPeripheriqueLibFTDI() override;

    FT_STATUS Open(int index) override;
    FT_STATUS OpenEx(const char* description, uint32_t flags) override;
    FT_STATUS Close() override;
    FT_STATUS Read(uint8_t* buffer, uint32_t n, uint32_t* lus) override;
    FT_STATUS Write(const uint8_t* buffer, uint32_t n, uint32_t* ecrits) override;
    FT_STATUS SetBaudRate(uint32_t baud) override;
    FT_STATUS SetDataCharacteristics(uint8_t bits, uint8_t stop, uint8_t parite) override;
    FT_STATUS SetFlowControl(uint16_t flux, uint8_t xon, uint8_t xoff) override;
    FT_STATUS SetRts() override;
    FT_STATUS SetChars(uint8_t evenement, uint8_t evenementActif, uint8_t erreur,
                       uint8_t erreurActif) override;
    FT_STATUS Purge(uint32_t masque) override;
    FT_STATUS SetTimeouts(uint32_t lectureMs, uint32_t ecritureMs) override;
    FT_STATUS GetQueueStatus(uint32_t* enAttente) override;
    FT_STATUS CyclePort() override;
    FT_STATUS EE_Program(const TProgrammeEEPROMFTDI& programme) override;
    FT_STATUS SetLatencyTimer(uint8_t ms) override;

private:
    explicit TPeripheriqueLibFTDI(ftdi_context* contexte) : fContexte(contexte) {}
    // Moves what the chip holds into fRecu; false on a USB failure.
    bool Relever();

    ftdi_context* fContexte;
    bool fOuvert = false;
    uint32_t fDelaiLectureMs = 100;
    // libftdi has no queue-status call: bytes fetched from the chip wait here.
    std::deque<uint8_t> fRecu;
};
