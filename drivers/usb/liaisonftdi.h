// The FTDI link to the Q7 box: the library-wide link state that the whole driver library shares,
// and the thin routines over the FTDI access (loading, opening by description with the port set-up,
// block reads and writes on two fixed buffers, a read-ahead of what the chip holds, one
// reopen-and-retry after a failing write).
#pragma once

#include "drivers/usb/peripheriqueftdi.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

inline constexpr size_t TAILLE_BUFFER_FTDI = 65536;

struct TEtatLiaisonQ7 {
    // The loaded FTDI access ("the library"); empty while not loaded.
    std::shared_ptr<IPeripheriqueFTDI> Bibliotheque;
    bool BibliothequeFTDIChargee = false;
    bool LiaisonOuverte = false;
    bool ModeQ7B = false;
    std::string TypeCarteQ7;
    std::array<uint8_t, TAILLE_BUFFER_FTDI> BufferEntree{};
    std::array<uint8_t, TAILLE_BUFFER_FTDI> BufferSortie{};
    // Bytes the chip handed over in one block read and not yet read (from Debut to Fin of Avance).
    std::array<uint8_t, TAILLE_BUFFER_FTDI> Avance{};
    uint32_t DebutAvance = 0, FinAvance = 0;
    uint32_t NbOctetsRecus = 0;
    FT_STATUS StatutES = FT_OK;
    TProgrammeEEPROMFTDI ProgrammeEEPROM;
};

TEtatLiaisonQ7& EtatLiaisonQ7();

// Where the FTDI access comes from when the link loads it: libftdi1 unless another source (a
// simulated box) was installed. The source answers nullptr when nothing can be loaded.
using TFabriqueFTDI = std::function<std::shared_ptr<IPeripheriqueFTDI>()>;
void DefinirFabriqueFTDI(TFabriqueFTDI fabrique);
bool FabriqueFTDIDefinie();
// A second access to the chip, apart from the link's (service opens must not close the link).
std::shared_ptr<IPeripheriqueFTDI> NouvelAccesFTDI();

// Port settings of the box (fixed).
inline constexpr uint32_t Q7_BAUD = 1250000;
inline constexpr uint32_t Q7_DELAI_LECTURE_MS = 100;
inline constexpr uint32_t Q7_DELAI_ECRITURE_MS = 1000;
inline constexpr uint8_t Q7_LATENCE_MS = 2;
// Latency timer set when the link opens (Q7_LATENCE_MS unless changed: the update tool uses 100 ms).
void DefinirLatenceQ7(uint8_t ms);

bool ChargerFTDI(bool decharger);
bool OuvrirLiaisonQ7();
void LibererFTDI();
FT_STATUS OuvrirPremierFTDI();
FT_STATUS OuvrirFTDIParDescription(const std::string& description);
FT_STATUS FermerFTDI();
// Reads n bytes into BufferEntree: first those already taken from the chip, then from the chip.
int LireFTDI(int n);
// Bytes already taken from the chip and not yet read.
uint32_t OctetsEnAvanceFTDI();
// Takes every byte the chip holds (NbOctetsRecus, from the last FileReceptionFTDI), or `attendus`
// bytes when more are due (waiting for them within the read time-out), in one read, so that the
// next reads need no call on the chip.
void RemplirAvanceFTDI(uint32_t attendus = 0);
int EcrireFTDI(int n);
FT_STATUS FileReceptionFTDI();
FT_STATUS PurgerReceptionFTDI();
FT_STATUS PurgerEmissionFTDI();
FT_STATUS CyclerPortFTDI();
FT_STATUS ProgrammerEEPROMFTDI();
