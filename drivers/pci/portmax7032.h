// The card's two 8-bit digital ports B and C, each in two 4-bit halves whose direction is set half by
// half: a shadow of their values and directions, written to the control register (bits 16 to 27,
// with the acquisition bits added) and read back through the port input register with the port
// selected. Also the six numbered ports of the card engine: 0 low half of B, 1 high half of B, 2 low
// half of C, 3 high half of C, 4 the whole of B, 5 the whole of C.
#pragma once

#include "drivers/pci/accespci.h"

#include <cstdint>

inline constexpr uint32_t REG_PCI_COMMANDE = 0x04;
inline constexpr uint32_t REG_PCI_LATENCE = 0x0C;
inline constexpr uint32_t REG_PCI_PORT_ENTREE = 0x40;
inline constexpr uint32_t REG_PCI_TAR_DAC = 0x48;
inline constexpr uint32_t REG_PCI_DCR_DAC = 0x4C;
inline constexpr uint32_t REG_PCI_TAR_CAN = 0x50;
inline constexpr uint32_t REG_PCI_DCR_CAN = 0x54;
inline constexpr uint32_t REG_PCI_BASE_TEMPS = 0x80;
inline constexpr uint32_t REG_PCI_POINT_GAIN = 0x84;
inline constexpr uint32_t REG_PCI_CONTROLE = 0x88;
inline constexpr uint32_t REG_PCI_FIFO = 0x8C;
inline constexpr uint32_t REG_PCI_SYNCHRO = 0x90;
inline constexpr uint32_t REG_PCI_ORDRE_VOIES = 0x94;

class TPortMax7032 {
public:
    // Clears the shadow, writes the port word with port C selected, then with port B.
    explicit TPortMax7032(TCarteAccesPCI* H);

    uint8_t PortB_LSB();
    uint8_t PortB_MSB();
    uint8_t PortC_LSB();
    uint8_t PortC_MSB();
    uint8_t PortB();
    uint8_t PortC();
    void SetPortB_LSB(uint8_t v);
    void SetPortB_MSB(uint8_t v);
    void SetPortC_LSB(uint8_t v);
    void SetPortC_MSB(uint8_t v);
    void SetPortB(uint8_t v);
    void SetPortC(uint8_t v);

    bool PortB_LSB_Output() const { return FPortB_LSB_Output; }
    bool PortB_MSB_Output() const { return FPortB_MSB_Output; }
    bool PortC_LSB_Output() const { return FPortC_LSB_Output; }
    bool PortC_MSB_Output() const { return FPortC_MSB_Output; }
    bool PortB_Output() const { return FPortB_LSB_Output && FPortB_MSB_Output; }
    bool PortC_Output() const { return FPortC_LSB_Output && FPortC_MSB_Output; }
    void SetPortB_LSB_Output(bool v);
    void SetPortB_MSB_Output(bool v);
    void SetPortC_LSB_Output(bool v);
    void SetPortC_MSB_Output(bool v);
    void SetPortB_Output(bool v);
    void SetPortC_Output(bool v);

    bool SourceFIFO() const { return FSourceFIFO; }
    void SetSourceFIFO(bool v);

    // The port word of the selected port (bits 16 to 27), as last computed.
    uint32_t MotPort() const { return MasqueRegistre; }
    // Computes the port word and writes it with the acquisition bits to the control register.
    void EcrireMotPort();

    // Numbered ports (number clamped to 0..5).
    int32_t LirePort(int32_t n);
    void EcrirePort(int32_t n, int32_t valeur);
    int32_t LireBit(int32_t n, int32_t bit);
    void EcrireBit(int32_t n, int32_t bit, int32_t etat);
    int32_t LireSensPort(int32_t n);
    void ProgrammerSensPort(int32_t n, int32_t sens);

    TCarteAccesPCI* Carte;
    uint8_t FPortB_LSB = 0, FPortB_MSB = 0, FPortC_LSB = 0, FPortC_MSB = 0;
    bool FPortB_LSB_Output = false, FPortB_MSB_Output = false, FPortC_LSB_Output = false,
         FPortC_MSB_Output = false;
    bool FSourceFIFO = false;
    uint8_t PortActuel = 0;
    uint32_t MasqueRegistre = 0;
    uint32_t RegistreAcquis = 0;

private:
    // Selects port p (0 B, 1 C) for reading, writing the port word when it changes.
    void Selectionne(uint8_t p);
    // Reads both halves of the selected port into its shadow.
    void LireEntree();
};
