// The operations of the FTDI chip that the Q7 link uses, with the D2XX statuses and values. Two
// backends implement it: libftdi1 for a real box (TPeripheriqueLibFTDI) and the simulated box
// (sim/boitierq7simule.h), which plugs in here so that the driver above runs unchanged.
#pragma once

#include <cstdint>
#include <string>

using FT_STATUS = uint32_t;

inline constexpr FT_STATUS FT_OK = 0;
inline constexpr FT_STATUS FT_INVALID_HANDLE = 1;
inline constexpr FT_STATUS FT_DEVICE_NOT_FOUND = 2;
inline constexpr FT_STATUS FT_DEVICE_NOT_OPENED = 3;
inline constexpr FT_STATUS FT_IO_ERROR = 4;
inline constexpr FT_STATUS FT_INSUFFICIENT_RESOURCES = 5;
inline constexpr FT_STATUS FT_INVALID_PARAMETER = 6;
inline constexpr FT_STATUS FT_EEPROM_WRITE_FAILED = 12;
inline constexpr FT_STATUS FT_OTHER_ERROR = 18;

inline constexpr uint32_t FT_OPEN_BY_DESCRIPTION = 2;
inline constexpr uint8_t FT_BITS_8 = 8;
inline constexpr uint8_t FT_STOP_BITS_1 = 0;
inline constexpr uint8_t FT_PARITY_NONE = 0;
inline constexpr uint16_t FT_FLOW_RTS_CTS = 0x0100;
inline constexpr uint32_t FT_PURGE_RX = 1;
inline constexpr uint32_t FT_PURGE_TX = 2;

// What FT_EE_Program writes into the chip's EEPROM (the fields the card object fills).
struct TProgrammeEEPROMFTDI {
    uint32_t Signature1 = 0;
    uint32_t Signature2 = 0xFFFFFFFFu;
    uint32_t Version = 0;
    uint16_t VendorId = 0;
    uint16_t ProductId = 0;
    std::string Manufacturer;
    std::string ManufacturerId;
    std::string Description;
    std::string SerialNumber;
    uint16_t MaxPower = 500;
    bool PnP = true;
    bool SelfPowered = false;
    bool RemoteWakeup = false;
    bool Rev4 = true;
    bool IsoIn = false;
    bool IsoOut = false;
    bool PullDownEnable = true;
    bool SerNumEnable = true;
    bool USBVersionEnable = true;
    uint16_t USBVersion = 0x0110;
};

// One FTDI access (a loaded library and the device it opens). Single-threaded.
class IPeripheriqueFTDI {
public:
    virtual ~IPeripheriqueFTDI() = default;
    virtual FT_STATUS Open(int index) = 0;
    virtual FT_STATUS OpenEx(const char* description, uint32_t flags) = 0;
    virtual FT_STATUS Close() = 0;
    // Returns within the read time-out with the bytes that came (possibly fewer than asked).
    virtual FT_STATUS Read(uint8_t* buffer, uint32_t n, uint32_t* lus) = 0;
    virtual FT_STATUS Write(const uint8_t* buffer, uint32_t n, uint32_t* ecrits) = 0;
    virtual FT_STATUS SetBaudRate(uint32_t baud) = 0;
    virtual FT_STATUS SetDataCharacteristics(uint8_t bits, uint8_t stop, uint8_t parite) = 0;
    virtual FT_STATUS SetFlowControl(uint16_t flux, uint8_t xon, uint8_t xoff) = 0;
    virtual FT_STATUS SetRts() = 0;
    virtual FT_STATUS SetChars(uint8_t evenement, uint8_t evenementActif, uint8_t erreur,
                               uint8_t erreurActif) = 0;
    virtual FT_STATUS Purge(uint32_t masque) = 0;
    virtual FT_STATUS SetTimeouts(uint32_t lectureMs, uint32_t ecritureMs) = 0;
    virtual FT_STATUS GetQueueStatus(uint32_t* enAttente) = 0;
    virtual FT_STATUS CyclePort() = 0;
    virtual FT_STATUS EE_Program(const TProgrammeEEPROMFTDI& programme) = 0;
    virtual FT_STATUS SetLatencyTimer(uint8_t ms) = 0;
};
