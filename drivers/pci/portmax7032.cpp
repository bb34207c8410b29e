/*
 * Keeps a shadow of two digital ports and sends it to the card as one word for the port named by
 * PortActuel. Setters change the shadow, select their port and write the word; reads select the
 * port, then replace both halves of its shadow with the input register's value. A read therefore
 * changes what the next word for that port carries. The numbered calls clamp their arguments and
 * dispatch to these methods.
 */
#include "drivers/pci/portmax7032.h"

#include <algorithm>

// Port B comes last so that the card and PortActuel agree on 0, which Selectionne relies on when
// it skips a write.
TPortMax7032::TPortMax7032(TCarteAccesPCI* H) : Carte(H) {
    PortActuel = 1;
    EcrireMotPort();
    PortActuel = 0;
    EcrireMotPort();
}

// Only the selected port's halves and directions enter the word. Port B holding 0xA5, both halves
// outputs and FSourceFIFO false, gives 5 << 16, 10 << 20 and bits 24 and 25: 0x03A50000.
void TPortMax7032::EcrireMotPort() {
    const bool c = PortActuel == 1;
    const uint32_t bas = c ? FPortC_LSB : FPortB_LSB;
    const uint32_t haut = c ? FPortC_MSB : FPortB_MSB;
    const bool sortieBas = c ? FPortC_LSB_Output : FPortB_LSB_Output;
    const bool sortieHaut = c ? FPortC_MSB_Output : FPortB_MSB_Output;
    MasqueRegistre = (bas & 0xF) << 16 | (haut & 0xF) << 20 | (sortieBas ? 1u << 24 : 0) |
                     (sortieHaut ? 1u << 25 : 0) | (c ? 1u << 26 : 0) | (FSourceFIFO ? 1u << 27 : 0);
    // The sum equals an OR only while RegistreAcquis has bits 16 to 27 clear; a shared bit would
    // carry.
    EcrireRegistre(Carte, REG_PCI_CONTROLE, RegistreAcquis + MasqueRegistre);
}

void TPortMax7032::Selectionne(uint8_t p) {
    // Setters bypass this test because they must write even when their port is already selected.
    if (PortActuel == p) return;
    PortActuel = p;
    EcrireMotPort();
}

void TPortMax7032::LireEntree() {
    const uint32_t v = LireRegistre(Carte, REG_PCI_PORT_ENTREE);
    uint8_t& bas = PortActuel == 1 ? FPortC_LSB : FPortB_LSB;
    uint8_t& haut = PortActuel == 1 ? FPortC_MSB : FPortB_MSB;
    bas = static_cast<uint8_t>(v & 0xF);
    haut = static_cast<uint8_t>(v >> 4 & 0xF);
}

uint8_t TPortMax7032::PortB_LSB() {
    Selectionne(0);
    LireEntree();
    return FPortB_LSB;
}
uint8_t TPortMax7032::PortB_MSB() {
    Selectionne(0);
    LireEntree();
    return FPortB_MSB;
}
uint8_t TPortMax7032::PortC_LSB() {
    Selectionne(1);
    LireEntree();
    return FPortC_LSB;
}
uint8_t TPortMax7032::PortC_MSB() {
    Selectionne(1);
    LireEntree();
    return FPortC_MSB;
}
uint8_t TPortMax7032::PortB() {
    // This call refreshes both halves, so the nibbles joined below come from one register read: 10
    // and 5 give 165.
    PortB_LSB();
    return static_cast<uint8_t>(FPortB_MSB * 16 + FPortB_LSB);
}
uint8_t TPortMax7032::PortC() {
    PortC_LSB();
    return static_cast<uint8_t>(FPortC_MSB * 16 + FPortC_LSB);
}

namespace {
// Saturates instead of masking: 18 becomes 15, not 2.
uint8_t Demi(uint8_t v) {
    return std::min<uint8_t>(v, 15);
}
} // namespace

void TPortMax7032::SetPortB_LSB(uint8_t v) {
    FPortB_LSB = Demi(v);
    PortActuel = 0;
    EcrireMotPort();
}
void TPortMax7032::SetPortB_MSB(uint8_t v) {
    FPortB_MSB = Demi(v);
    PortActuel = 0;
    EcrireMotPort();
}
void TPortMax7032::SetPortC_LSB(uint8_t v) {
    FPortC_LSB = Demi(v);
    PortActuel = 1;
    EcrireMotPort();
}
void TPortMax7032::SetPortC_MSB(uint8_t v) {
    FPortC_MSB = Demi(v);
    PortActuel = 1;
    EcrireMotPort();
}
void TPortMax7032::SetPortB(uint8_t v) {
    PortActuel = 0;
    FPortB_LSB = v & 0xF;
    FPortB_MSB = v >> 4;
    EcrireMotPort();
}
void TPortMax7032::SetPortC(uint8_t v) {
    PortActuel = 1;
    FPortC_LSB = v & 0xF;
    FPortC_MSB = v >> 4;
    EcrireMotPort();
}

void TPortMax7032::SetPortB_LSB_Output(bool v) {
    FPortB_LSB_Output = v;
    PortActuel = 0;
    EcrireMotPort();
}
void TPortMax7032::SetPortB_MSB_Output(bool v) {
    FPortB_MSB_Output = v;
    PortActuel = 0;
    EcrireMotPort();
}
void TPortMax7032::SetPortC_LSB_Output(bool v) {
    FPortC_LSB_Output = v;
    PortActuel = 1;
    EcrireMotPort();
}
void TPortMax7032::SetPortC_MSB_Output(bool v) {
    FPortC_MSB_Output = v;
    PortActuel = 1;
    EcrireMotPort();
}
void TPortMax7032::SetPortB_Output(bool v) {
    FPortB_LSB_Output = FPortB_MSB_Output = v;
    PortActuel = 0;
    EcrireMotPort();
}
void TPortMax7032::SetPortC_Output(bool v) {
    FPortC_LSB_Output = FPortC_MSB_Output = v;
    PortActuel = 1;
    EcrireMotPort();
}

void TPortMax7032::SetSourceFIFO(bool v) {
    FSourceFIFO = v;
    // PortActuel is left alone, so the bit goes out with the port last selected.
    EcrireMotPort();
}

namespace {
int32_t Numero(int32_t n) {
    return std::clamp(n, 0, 5);
}
} // namespace

int32_t TPortMax7032::LirePort(int32_t n) {
    switch (Numero(n)) {
    case 0:
        return PortB_LSB();
    case 1:
        return PortB_MSB();
    case 2:
        return PortC_LSB();
    case 3:
        return PortC_MSB();
    case 4:
        return PortB();
    default:
        return PortC();
    }
}

void TPortMax7032::EcrirePort(int32_t n, int32_t valeur) {
    // Clamped before the cast, which would turn 300 into 44.
    const uint8_t v = static_cast<uint8_t>(std::clamp(valeur, 0, 255));
    switch (Numero(n)) {
    case 0:
        SetPortB_LSB(v);
        break;
    case 1:
        SetPortB_MSB(v);
        break;
    case 2:
        SetPortC_LSB(v);
        break;
    case 3:
        SetPortC_MSB(v);
        break;
    case 4:
        SetPortB(v);
        break;
    default:
        SetPortC(v);
        break;
    }
}

int32_t TPortMax7032::LireBit(int32_t n, int32_t bit) {
    if (bit < 0 || bit > 7) return 0;
    // A half port returns at most 15, so its bits 4 to 7 read as 0.
    return LirePort(n) >> bit & 1;
}

void TPortMax7032::EcrireBit(int32_t n, int32_t bit, int32_t etat) {
    if (bit < 0 || bit > 7) return;
    // Reading 5 and setting bit 1 writes back 7. Only the lowest bit of etat counts.
    int32_t v = LirePort(n) & ~(1 << bit);
    v |= (etat & 1) << bit;
    EcrirePort(n, v);
}

// Answers from the shadow; a whole port gives 1 only when both halves are outputs.
int32_t TPortMax7032::LireSensPort(int32_t n) {
    switch (Numero(n)) {
    case 0:
        return FPortB_LSB_Output ? 1 : 0;
    case 1:
        return FPortB_MSB_Output ? 1 : 0;
    case 2:
        return FPortC_LSB_Output ? 1 : 0;
    case 3:
        return FPortC_MSB_Output ? 1 : 0;
    case 4:
        return PortB_Output() ? 1 : 0;
    default:
        return PortC_Output() ? 1 : 0;
    }
}

void TPortMax7032::ProgrammerSensPort(int32_t n, int32_t sens) {
    // Any value other than 1 makes an input.
    const bool sortie = sens == 1;
    switch (Numero(n)) {
    case 0:
        SetPortB_LSB_Output(sortie);
        break;
    case 1:
        SetPortB_MSB_Output(sortie);
        break;
    case 2:
        SetPortC_LSB_Output(sortie);
        break;
    case 3:
        SetPortC_MSB_Output(sortie);
        break;
    case 4:
        SetPortB_Output(sortie);
        break;
    default:
        SetPortC_Output(sortie);
        break;
    }
}
