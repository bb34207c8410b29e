/*
 * Plays the box's side of each vendor request and bulk transfer from state held in memory. Control
 * requests fill the two RAMs; releasing the CPU reset compares them with the expected images and
 * starts the loader or the firmware. The firmware then gates the EEPROM and FPGA requests, and a
 * configured FPGA gates the registers and the samples. Nothing runs in the background: samples and
 * timer results are worked out from the clock when a request asks for them. Unplugging, replugging
 * and re-enumeration each raise fGeneration, which closes the host's handle until it calls Ouvrir
 * again.
 */
#include "sim/rx4/boitierrx4simule.h"

#include "drivers/rx4/protocolerx4.h"
#include "shared/identifiants_materiel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The FIFO holds at most this many words; beyond, the box drops samples (a host far too slow).
constexpr std::size_t kCapaciteFifo = 1u << 20;
// Time the box stays off the bus when its firmware re-enumerates it (µs).
constexpr uint64_t kDureeReenumeration = 300'000;
constexpr uint8_t kVersionFPGA = (1 << 5) | 3;  // "1.3"
constexpr uint8_t kTypeFPGA = 4;

// Gain slot of the calibration for a gain ordinal (10 V, 5 V, 1 V, 0.2 V; others use the first).
int Emplacement(int ordinal) {
    switch (ordinal) {
    case 4: return 1;
    case 5: return 2;
    case 2: return 3;
    default: return 0;
    }
}

} // namespace

// A configured box starts with firmware and FPGA already flagged as running, without any load. The
// serial number goes into the physical record before that record is copied to the EEPROM, so both
// hold it. EEPROM bytes outside the record stay at 0xFF.
TBoitierRX4Simule::TBoitierRX4Simule(THorlogeQ7& horloge, bool configure)
    : fHorloge(horloge), fProduit(configure ? materiel::RX4_ID_PRODUIT : materiel::RX4_ID_PRODUIT_VIERGE),
      fEeprom(rx4::TAILLE_EEPROM, 0xFF) {
    fFirmware = configure;
    fMemoireIntacte = configure;
    fFPGAConfigure = configure;
    CalibrageTheoriqueRX4(fPhysique);
    DefinirNumeroSerieRX4(fPhysique, "RX4-0001");
    EcrireCalibrageEeprom(fPhysique);
    fRegistres[118] = kVersionFPGA;
    fRegistres[119] = kTypeFPGA;
}

// Copies the raw bytes of the structure, so its memory layout is the EEPROM format. The physical
// calibration is left alone, which lets a test make the stored record differ from how the
// converters behave.
void TBoitierRX4Simule::EcrireCalibrageEeprom(const TCalibrageRX4& c) {
    std::memcpy(fEeprom.data() + rx4::ADR_CALIBRAGE, &c, sizeof c);
}

void TBoitierRX4Simule::DefinirImages(std::vector<uint8_t> chargeur, const TImageIntelHex& firmware,
                                      std::size_t tailleBitstream) {
    fChargeurAttendu = std::move(chargeur);
    fFirmwareAttendu.clear();
    // Each segment's bytes are copied, so the caller's image need not outlive this call.
    for (const TSegmentFirmware& s : firmware.Segments)
        fFirmwareAttendu.emplace_back(s.Adresse, std::vector<uint8_t>(firmware.Donnees(s), firmware.Donnees(s) + s.Longueur));
    fTailleBitstream = tailleBitstream;
    // A box that comes configured holds that firmware already.
    if (fFirmware)
        for (const auto& [adresse, octets] : fFirmwareAttendu)
            for (std::size_t k = 0; k < octets.size(); ++k) {
                // Low addresses fall in the internal RAM, the rest in the external one. CPUCS
                // compares with the same split, and both must change together.
                const uint32_t a = adresse + static_cast<uint32_t>(k);
                (a < rx4::FIN_RAM_INTERNE ? fRamInterne[a] : fRamExterne[a & 0xFFFF]) = octets[k];
            }
}

// Does nothing if already unplugged, so the generation and the callback move once per real change.
// The callback comes last and therefore sees the final state.
void TBoitierRX4Simule::Debrancher() {
    if (!fBranche) return;
    fBranche = false;
    // fOuvert stays set, but EstOuvert now fails because the handle belongs to the previous
    // generation.
    ++fGeneration;
    // Power is gone: nothing stays loaded.
    fChargeur = fFirmware = fFPGAConfigure = fProgrammation = fConversion = false;
    fCPUEnReset = false;
    fProduit = materiel::RX4_ID_PRODUIT_VIERGE;
    fFifo.clear();
    fRegistres.fill(0);
    // The version and type registers are constants of the FPGA, put back after the general clear.
    fRegistres[118] = kVersionFPGA;
    fRegistres[119] = kTypeFPGA;
    if (fRappel) fRappel();
}

void TBoitierRX4Simule::Rebrancher() {
    if (fBranche) return;
    fBranche = true;
    ++fGeneration;
    if (fRappel) fRappel();
}

// Being plugged in is not enough: during a re-enumeration the box stays hidden until
// fVisibleApres, and can be neither found nor opened.
bool TBoitierRX4Simule::Visible() const { return fBranche && fHorloge.MicroSecondes() >= fVisibleApres; }

bool TBoitierRX4Simule::Peripherique_Present(uint32_t vendeur, uint32_t produit) {
    return Visible() && vendeur == materiel::RX4_ID_VENDEUR && produit == fProduit;
}

bool TBoitierRX4Simule::Ouvrir() {
    if (!Visible()) return false;
    fOuvert = true;
    fGenerationOuverte = fGeneration;
    return true;
}

double TBoitierRX4Simule::Secondes() const { return static_cast<double>(fHorloge.MicroSecondes()) * 1e-6; }

void TBoitierRX4Simule::Noter(const TRequeteRX4Simulee& r) {
    if (fJournalActif) fJournal.push_back(r);
}

// Joins consecutive registers with the lowest address as the low byte: 0x10, 0x27, 0x00 from base
// 9 give 0x002710, or 10000.
uint64_t TBoitierRX4Simule::Registre(uint8_t base, int octets) const {
    uint64_t v = 0;
    for (int k = octets - 1; k >= 0; --k) v = (v << 8) | fRegistres[static_cast<uint8_t>(base + k)];
    return v;
}

// Without a conflict, ranks go pair by pair: inputs 1 and 4 active (0x12) give 4 then 1, since
// pair 0 comes first. If both inputs of a pair are active and the pair is not differential, ranks
// follow input numbers: 0x13 gives 0, 1, 4. A differential pair takes one rank, under its lower
// input.
std::array<int, 8> TBoitierRX4Simule::Ordre() const {
    std::array<int, 8> ordre;
    ordre.fill(-1);
    const uint8_t actives = fRegistres[0], diff = fRegistres[12];
    bool conflit = false;
    for (int i = 0; i < 4; ++i)
        if ((actives >> i & 1) && (actives >> (i + 4) & 1) && !(diff >> i & 1)) conflit = true;
    int r = 0;
    if (conflit) {
        for (int i = 0; i < 8; ++i)
            if (actives >> i & 1) ordre[static_cast<std::size_t>(r++)] = i;
    } else {
        for (int i = 0; i < 4; ++i) {
            if (actives >> i & 1)
                ordre[static_cast<std::size_t>(r++)] = i;
            else if (actives >> (i + 4) & 1)
                ordre[static_cast<std::size_t>(r++)] = i + 4;
        }
    }
    return ordre;
}

// Ampli_SA is in codes per volt and Offset_SA in codes, hence the division. The input records used
// in Code work the other way round, in volts per code and volts.
double TBoitierRX4Simule::SortieSA1() const {
    return (static_cast<double>(Registre(100, 2) & 0xFFF) - fPhysique.Offset_SA[0]) / fPhysique.Ampli_SA[0];
}

double TBoitierRX4Simule::TensionEchelle() const {
    const uint8_t sorties = fRegistres[61];
    // Register 61 enables each half of the port and register 63 holds the value; a half that is
    // not driven counts as 0. With both driven, 0x80 gives 128 * 5.1 / 255 = 2.56 V.
    int v = ((sorties & 1) ? fRegistres[63] & 0x0F : 0) | ((sorties & 2) ? fRegistres[63] & 0xF0 : 0);
    if (fPlatine.Mode4Bit) v &= 0xF0;
    return v * 5.1 / 255.0;
}

double TBoitierRX4Simule::EntreeComparateur() const {
    return std::isnan(fPlatine.Entree) ? SortieSA1() : fPlatine.Entree;
}

double TBoitierRX4Simule::Tension(int entree, double t) const {
    // The study board takes over EA0 and EA1 whatever signals were set, and even if their pairs
    // are differential.
    if (fPlatine.Branchee && entree == 0) return TensionEchelle();
    if (fPlatine.Branchee && entree == 1) return EntreeComparateur();
    const double sortie = SortieSA1();
    const double v = fSignaux[static_cast<std::size_t>(entree)].Valeur(t, sortie);
    if (entree < 4 && (fRegistres[12] >> entree & 1))
        return v - fSignaux[static_cast<std::size_t>(entree + 4)].Valeur(t, sortie);
    return v;
}

uint16_t TBoitierRX4Simule::Code(int entree, double t) const {
    // Three gain bits per input, packed across registers 1 to 3: input 5 uses bits 15 to 17.
    const int gain = static_cast<int>(Registre(1, 3) >> (3 * entree) & 7);
    const int g = Emplacement(gain);
    const bool diff = entree < 4 && (fRegistres[12] >> entree & 1);
    // Inputs i and i + 4 share an amplitude, but each has its own offset, and a differential pair
    // has a third one.
    const double ampli = fPhysique.Ampli_EA[entree % 4][g];
    const double offset = diff ? fPhysique.Offset_EADiff[entree][g] : fPhysique.Offset_EA[entree][g];
    const double code = std::nearbyint((Tension(entree, t) - offset) / ampli);
    // Voltages beyond the range saturate at the ends of the 12-bit scale instead of wrapping.
    return static_cast<uint16_t>(std::clamp(code, 0.0, 4095.0));
}

// Brings the FIFO up to date with the clock. fPointsProduits remembers where the last call
// stopped, so calling often or rarely gives the same instants for the points, as long as the
// settings do not change.
void TBoitierRX4Simule::Produire() {
    if (!fConversion || !fFPGAConfigure || (fFautes & FRX4_FifoVide)) return;
    // The register holds the period less one, in units of 100 ns: 9 means 1 µs.
    const double te = static_cast<double>(Registre(4, 5) + 1) * 1e-7;
    const int64_t nbPoint = static_cast<int64_t>(Registre(9, 3) & 0x3FFFF);
    const bool permanent = fRegistres[36] & 0x80;
    const auto ordre = Ordre();
    int rangs = 0;
    while (rangs < 8 && ordre[static_cast<std::size_t>(rangs)] >= 0) ++rangs;
    if (rangs == 0) return;
    const double ecoule = static_cast<double>(fHorloge.MicroSecondes() - fDebutConversion) * 1e-6;
    // The first point is due at the start itself, hence the + 1: at a 1 µs period, 10 µs elapsed
    // make 11 points due. The 1e-9 keeps a quotient such as 9.9999999999 from losing a point.
    int64_t dus = static_cast<int64_t>(std::floor(ecoule / te + 1e-9)) + 1;
    if (!permanent) dus = std::min(dus, nbPoint);
    const double t0 = static_cast<double>(fDebutConversion) * 1e-6;
    for (; fPointsProduits < dus; ++fPointsProduits) {
        // The shortcut is skipped while an unplug is pending, because that needs the samples
        // counted one by one to stop at the exact number. Lost samples still count in fProduits.
        if (fFifo.size() + static_cast<std::size_t>(rangs) > kCapaciteFifo && fDebrancherApres < 0) {
            // Full: the points due are lost without being computed.
            fProduits += (dus - fPointsProduits) * rangs;
            fPointsProduits = dus;
            break;
        }
        const double t = t0 + static_cast<double>(fPointsProduits) * te;
        for (int r = 0; r < rangs; ++r) {
            // The 12-bit code sits in the high bits of the word: 2048 is sent as 0x8000.
            if (fFifo.size() < kCapaciteFifo) fFifo.push_back(static_cast<uint16_t>(Code(ordre[static_cast<std::size_t>(r)], t) << 4));
            ++fProduits;
            // Disarmed first so that it fires once. The return is needed because Debrancher has
            // just emptied the FIFO and cleared the registers this loop relies on.
            if (fDebrancherApres >= 0 && fProduits >= fDebrancherApres) {
                fDebrancherApres = -1;
                Debrancher();
                return;
            }
        }
    }
}

// Only a change of the reset bit acts: the host must write 1, then 0, to start what it loaded.
// Entering reset stops both programs.
void TBoitierRX4Simule::CPUCS(uint8_t v) {
    const bool reset = v & 1;
    if (reset == fCPUEnReset) return;
    fCPUEnReset = reset;
    if (reset) {
        fChargeur = fFirmware = false;
        return;
    }
    // Released: the 8051 runs what its memories hold.
    if (!fChargeurAttendu.empty() && std::equal(fChargeurAttendu.begin(), fChargeurAttendu.end(), fRamInterne.begin())) {
        fChargeur = true;
        return;
    }
    // Without a firmware to compare with, the box runs the one it came with, as long as its memory
    // was left alone.
    if (fFirmwareAttendu.empty() && !fMemoireIntacte) return;
    for (const auto& [adresse, octets] : fFirmwareAttendu)
        for (std::size_t k = 0; k < octets.size(); ++k) {
            const uint32_t a = adresse + static_cast<uint32_t>(k);
            const uint8_t tenu = a < rx4::FIN_RAM_INTERNE ? fRamInterne[a] : fRamExterne[a & 0xFFFF];
            // One differing byte and nothing starts: the box then answers only the internal-memory
            // requests.
            if (tenu != octets[k]) return;
        }
    fFirmware = true;
    if (fProduit != materiel::RX4_ID_PRODUIT) {
        // The firmware takes the box off the bus and brings it back under its own identifiers.
        fProduit = materiel::RX4_ID_PRODUIT;
        // The handle used for the load is now stale; the host must wait out the delay, find the
        // new identifiers and open again. The callback runs at the start of that delay, while the
        // box is still hidden. A box already under these identifiers keeps its handle.
        ++fGeneration;
        fVisibleApres = fHorloge.MicroSecondes() + kDureeReenumeration;
        if (fRappel) fRappel();
    }
}

uint8_t TBoitierRX4Simule::LireRegistre(uint8_t a) {
    const uint64_t maintenant = fHorloge.MicroSecondes();
    // Bit 1 is the timer's busy flag, derived from the clock rather than stored.
    if (a == 37) return static_cast<uint8_t>((fRegistres[37] & ~2) | (maintenant < fFinTimer ? 2 : 0));
    if (a == 69) return static_cast<uint8_t>((fRegistres[69] & ~2) | ((fRegistres[69] & 1) ? 2 : 0));
    // The result reads as 0 until the measurement ends, then as six bytes, lowest first.
    if (a >= 77 && a <= 82) {
        const uint64_t r = maintenant < fFinTimer ? 0 : fResultatTimer;
        return static_cast<uint8_t>(r >> (8 * (a - 77)));
    }
    if (a == 64 && fPlatine.Branchee) {
        // The bits the box drives read back as written; the board drives the others.
        const uint8_t masque = fRegistres[62];
        const int choix = fRegistres[64] >> 4 & 3;
        const uint8_t platine = static_cast<uint8_t>((fPlatine.Mode4Bit ? 0 : 1) |
                                                     (TensionEchelle() > EntreeComparateur() ? 2 : 0) |
                                                     ((fPlatine.Motif >> choix & 1) ? 4 : 0));
        return static_cast<uint8_t>((fRegistres[64] & masque) | (platine & ~masque));
    }
    // Two registers per input, low byte first, converted at the moment of the read and independent
    // of the FIFO: register 86 is the high byte of input 1.
    if (a >= 83 && a <= 98) {
        const int entree = (a - 83) / 2;
        const uint16_t mot = static_cast<uint16_t>(Code(entree, Secondes()) << 4);
        return static_cast<uint8_t>((a - 83) % 2 ? mot >> 8 : mot & 0xFF);
    }
    return fRegistres[a];
}

void TBoitierRX4Simule::EcrireRegistre(uint8_t a, uint8_t v) {
    const uint8_t avant = fRegistres[a];
    // These registers ignore host writes.
    if (a == 118 || a == 119 || a == 37) return;
    fRegistres[a] = v;
    if (a == 36) {
        // Only a rising edge starts a run; writing the bit again while set leaves the run and its
        // start time alone. Samples already in the FIFO are kept.
        if ((v & 1) && !(avant & 1)) {
            fConversion = true;
            fDebutConversion = fHorloge.MicroSecondes();
            fPointsProduits = 0;
            fProduits = 0;
        } else if (!(v & 1)) {
            fConversion = false;
        }
        if (v & 0x40) fResultatTimer = 0;
        if ((v & 8) && !(avant & 8)) {
            const uint64_t maintenant = fHorloge.MicroSecondes();
            // Either periods are counted over a window given in 10 ns units, or one period is
            // measured in those units. For a 1 ms signal, a window of 100,000,000 (1 s) gives
            // 1000, while measuring the period gives 100,000 after 1 ms.
            const bool compteur = fRegistres[38] & 1;
            const double comptage = static_cast<double>(Registre(43, 6)) * 1e-8;
            const double duree = compteur ? comptage : fPeriodeTimer;
            fResultatTimer = compteur ? static_cast<uint64_t>(std::floor(comptage / fPeriodeTimer + 1e-9))
                                      : static_cast<uint64_t>(std::llround(fPeriodeTimer / 1e-8));
            fFinTimer = maintenant + static_cast<uint64_t>(std::llround(duree * 1e6));
        }
    } else if (a == 69) {
        // The start address is latched on the rising edge; later bulk writes advance fAdresseDAC.
        // The 18-bit mask matches the 262144 words of the DAC memory.
        if ((v & 1) && !(avant & 1)) fAdresseDAC = static_cast<uint32_t>(Registre(70, 3) & 0x3FFFF);
    }
}

// Returns the number of bytes moved. 0 covers a refusal, but also an accepted write that carries
// no data, such as a register write.
int TBoitierRX4Simule::Controle(bool entree, uint8_t requete, uint16_t valeur, uint16_t index, uint8_t* donnees,
                                uint16_t longueur) {
    // The silicon answers 0xA0 whatever the 8051 does.
    if (requete == rx4::REQ_RAM_INTERNE) {
        if (entree) return 0;
        if (valeur == rx4::ADR_CPUCS && longueur == 1) {
            CPUCS(donnees[0]);
            return 1;
        }
        if (static_cast<uint32_t>(valeur) + longueur > 0x10000u) return 0;
        // From here on a configured box no longer restarts its built-in firmware by default: CPUCS
        // needs expected images to compare with.
        fMemoireIntacte = false;
        for (uint16_t k = 0; k < longueur; ++k) {
            const uint32_t adresse = static_cast<uint32_t>(valeur) + k;
            (adresse < rx4::FIN_RAM_INTERNE ? fRamInterne[adresse] : fRamExterne[adresse]) = donnees[k];
        }
        return longueur;
    }
    if (requete == rx4::REQ_RAM_EXTERNE) {
        // Only the loader serves this request, so it must be loaded and out of reset first.
        if (entree || !ChargeurEnMarche()) return 0;
        for (uint16_t k = 0; k < longueur; ++k) fRamExterne[(static_cast<uint32_t>(valeur) + k) & 0xFFFF] = donnees[k];
        return longueur;
    }
    // Everything else is answered by the box's firmware.
    if (!FirmwareEnMarche()) return 0;
    if (requete == rx4::REQ_FPGA) {
        if (!entree) {
            // The value 1 opens a programming session and unconfigures the FPGA; any other value
            // closes it.
            if (index == rx4::IDX_FPGA_PROGRAMMATION) {
                if (valeur == 1) {
                    fProgrammation = true;
                    fFPGAConfigure = false;
                    fOctetsBitstream = 0;
                    fConversion = false;
                } else if (fProgrammation) {
                    fProgrammation = false;
                    // Only the byte count is judged, not the content, and it must match exactly.
                    // Without a size from DefinirImages the FPGA cannot be configured this way.
                    fFPGAConfigure = fOctetsBitstream == fTailleBitstream && fTailleBitstream > 0 &&
                                     !(fFautes & FRX4_FPGANonConfigurable);
                }
            } else if (index == rx4::IDX_FPGA_RESET) {
                fConversion = false;
                fFifo.clear();
                for (int a = 0; a < 118; ++a) fRegistres[static_cast<std::size_t>(a)] = 0;
            }
            return 0;
        }
        uint16_t mot = 0;
        if (index == rx4::IDX_FPGA_STATUT)
            mot = fFPGAConfigure ? 1 : 0;
        else if (index == rx4::IDX_TAILLE_TRANSFERT)
            mot = std::min<uint16_t>(valeur, 512);
        else
            return 0;
        if (longueur < 2) return 0;
        donnees[0] = static_cast<uint8_t>(mot);
        donnees[1] = static_cast<uint8_t>(mot >> 8);
        return 2;
    }
    if (requete == rx4::REQ_EEPROM) {
        if (static_cast<uint32_t>(valeur) + longueur > fEeprom.size()) return 0;
        if (entree) {
            if (fFautes & FRX4_EepromIllisible) return 0;
            std::memcpy(donnees, fEeprom.data() + valeur, longueur);
            return longueur;
        }
        // Writes must carry the guard value in the index, or the EEPROM stays unchanged.
        if (index != materiel::RX4_GARDE_EEPROM) return 0;
        std::memcpy(fEeprom.data() + valeur, donnees, longueur);
        return longueur;
    }
    if (requete == rx4::REQ_REGISTRE) {
        if (!fFPGAConfigure) return 0;
        // Points already due are produced before the access, so a write that stops the converters
        // or changes a gain does not affect them, and a level read is current.
        Produire();
        if (index < 256) {
            if (entree) {
                if (longueur < 1) return 0;
                donnees[0] = LireRegistre(static_cast<uint8_t>(index));
                return 1;
            }
            EcrireRegistre(static_cast<uint8_t>(index), static_cast<uint8_t>(valeur));
            return 0;
        }
        if (index == rx4::IDX_VIDER_FIFO_1 || index == rx4::IDX_FIFO) {
            if (!entree) {
                fFifo.clear();
                return 0;
            }
            if (index != rx4::IDX_FIFO || longueur < 2) return 0;
            // The level is sent on 16 bits, so it saturates at 65535 although the FIFO can hold
            // 1,048,576 words.
            const uint16_t niveau = static_cast<uint16_t>(std::min<std::size_t>(fFifo.size(), 0xFFFF));
            donnees[0] = static_cast<uint8_t>(niveau);
            donnees[1] = static_cast<uint8_t>(niveau >> 8);
            return 2;
        }
    }
    return 0;
}

int TBoitierRX4Simule::RequeteVendeur(bool entree, uint8_t requete, uint16_t valeur, uint16_t index, void* donnees,
                                      uint16_t longueur) {
    TRequeteRX4Simulee r{false, entree, requete, valeur, index, longueur, false};
    int n = 0;
    if (EstOuvert() && fBranche && !(fFautes & FRX4_TransfertEchoue)) {
        n = Controle(entree, requete, valeur, index, static_cast<uint8_t*>(donnees), longueur);
        if (entree && n > 0 && (fFautes & FRX4_TransfertCourt)) --n;
        // Writes are logged as successful once they reach Controle, since its 0 does not tell a
        // refusal from a write without data.
        r.Reussie = entree ? n > 0 : true;
    }
    Noter(r);
    fHorloge.Ceder();
    return n;
}

int TBoitierRX4Simule::TransfertBulk(uint8_t pipe, void* donnees, int longueur) {
    TRequeteRX4Simulee r{true, pipe == rx4::PIPE_LECTURE, pipe, 0, 0, static_cast<uint32_t>(std::max(longueur, 0)), false};
    int n = 0;
    if (EstOuvert() && fBranche && FirmwareEnMarche() && !(fFautes & FRX4_TransfertEchoue) && longueur > 0) {
        if (pipe == rx4::PIPE_ECRITURE) {
            if (fProgrammation) {
                // Bitstream bytes are counted, not kept.
                fOctetsBitstream += static_cast<std::size_t>(longueur);
                n = longueur;
            } else if (fFPGAConfigure && (fRegistres[69] & 1)) {
                const uint32_t fin = static_cast<uint32_t>(Registre(73, 3) & 0x3FFFF);
                const auto* mots = static_cast<const uint8_t*>(donnees);
                // The end address is inclusive. Words beyond it, and a last odd byte, are dropped,
                // yet the whole length is reported as accepted.
                for (int k = 0; k + 1 < longueur && fAdresseDAC <= fin; k += 2)
                    fMemoireDAC[fAdresseDAC++] = static_cast<uint16_t>(mots[k] | (mots[k + 1] << 8));
                n = longueur;
            }
        } else if (pipe == rx4::PIPE_LECTURE && fFPGAConfigure) {
            Produire();
            auto* mots = static_cast<uint8_t*>(donnees);
            // Returns what is there, without waiting: an odd length is rounded down to whole
            // words, and an empty FIFO gives 0, logged as a failure. This is also the outcome when
            // Produire has just unplugged the box.
            const std::size_t nb = std::min<std::size_t>(static_cast<std::size_t>(longueur / 2), fFifo.size());
            for (std::size_t k = 0; k < nb; ++k) {
                mots[2 * k] = static_cast<uint8_t>(fFifo.front());
                mots[2 * k + 1] = static_cast<uint8_t>(fFifo.front() >> 8);
                fFifo.pop_front();
            }
            n = static_cast<int>(2 * nb);
        }
        r.Reussie = n > 0;
    }
    Noter(r);
    fHorloge.Ceder();
    return n;
}
