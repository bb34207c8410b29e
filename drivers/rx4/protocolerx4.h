// The RX4 box's USB requests, pipes and fixed addresses: one place for the access layer and the
// simulated box.
#pragma once

#include <cstdint>

namespace rx4 {

// Vendor requests.
inline constexpr uint8_t REQ_RAM_INTERNE = 0xA0;  // controller memory, answered by the silicon
inline constexpr uint8_t REQ_RAM_EXTERNE = 0xA3;  // external memory, answered by the loader only
inline constexpr uint8_t REQ_REGISTRE = 0xB0;     // registers and FIFO control
inline constexpr uint8_t REQ_EEPROM = 0xC4;
inline constexpr uint8_t REQ_FPGA = 0xD8;         // FPGA control and status, transfer size

// wIndex of REQ_REGISTRE beyond the register file.
inline constexpr uint16_t IDX_VIDER_FIFO_1 = 0x102;
inline constexpr uint16_t IDX_FIFO = 0x106;  // out: empties the FIFO; in: its level (2 bytes)

// wIndex of REQ_FPGA.
inline constexpr uint16_t IDX_FPGA_PROGRAMMATION = 0;  // wValue 1 begins, 0 ends
inline constexpr uint16_t IDX_FPGA_RESET = 1;
inline constexpr uint16_t IDX_FPGA_STATUT = 2;  // in, 2 bytes: 1 configured, 0 not
inline constexpr uint16_t IDX_FPGA_FLAG_AB = 5;
inline constexpr uint16_t IDX_TAILLE_TRANSFERT = 0x103;

// Bulk pipes.
inline constexpr uint8_t PIPE_LECTURE = 0x86;
inline constexpr uint8_t PIPE_ECRITURE = 0x02;

// The controller's CPU control register: 1 holds the 8051 in reset, 0 lets it run.
inline constexpr uint16_t ADR_CPUCS = 0xE600;
// Internal memory ends here; segments from it on go to external memory through the loader.
inline constexpr uint32_t FIN_RAM_INTERNE = 0x4000;

inline constexpr uint16_t ADR_CALIBRAGE = 0x1E00;
inline constexpr uint32_t TAILLE_EEPROM = 0x2000;

// One FIFO block.
inline constexpr int MOTS_FIFO = 256;
// Words of the DAC waveform memory.
inline constexpr uint32_t MOTS_MEMOIRE_DAC = 262144;

// Registers of the access layer (the engine's map leaves them out).
inline constexpr uint8_t REG_CONTROLE_ACCES = 99;
inline constexpr uint8_t REG_ACCES_104 = 104;
inline constexpr uint8_t REG_ACCES_105 = 105;

} // namespace rx4
