/*
 * Simulates a PCI acquisition card through its configuration registers and DMA buffers.
 * EcrireConfiguration stores each register and, on a start bit, has Demarrer decode them into
 * fRun; Interroger then moves time on and calls Produire, which writes the samples due into the
 * buffer whose physical address the registers give. The settings must be written before the start,
 * because a run keeps the copy made by Demarrer; only the buffer addresses are read again at each
 * call. Time comes from MaintenantNs, either simulated or real, and the samples are computed from
 * Signaux at their own instants, not at the moment of the call.
 */
#include "sim/pci/cartepcisimulee.h"

#include "drivers/pci/calculateurs.h"
#include "drivers/pci/portmax7032.h"
#include "shared/identifiants_materiel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {
constexpr uint32_t kMarque = 0x100000;
constexpr uint32_t kAdresseDMA = 0x10000000;
constexpr uint32_t kPasDMA = 0x00100000;
// Ranges of the inputs by code: ±10, ±5, ±2.5, ±1 V over 0..4095.
constexpr double kCalibres[4] = {10.0, 5.0, 2.5, 1.0};

// Bit of the sensor code that address a puts on connector k's answer line, and that line.
constexpr int kBitCode[8][4] = {{5, 6, 6, 5}, {7, 4, 4, 7}, {1, 2, 2, 1}, {3, 0, 0, 3},
                                {2, 1, 1, 2}, {0, 3, 3, 0}, {6, 5, 5, 6}, {4, 7, 7, 4}};
constexpr int kLigne[4] = {2, 3, 1, 0};

uint64_t HorlogeReelleNs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

TCartePCISimulee::TCartePCISimulee(THorloge horloge) : fHorloge(horloge) {
    for (auto& s : Signaux)
        s = TSourceSignal::FaitContinu(0);
}

void TCartePCISimulee::ProfilParDefaut() {
    Signaux[0] = TSourceSignal::FaitSinus(5.0, 50.0);
    Signaux[1] = TSourceSignal::FaitCarre(3.0, 10.0);
    Signaux[2] = TSourceSignal::FaitRampe(4.0, 1.0);
    Signaux[3] = TSourceSignal::FaitSortie();
    for (size_t i = 4; i < 8; ++i)
        Signaux[i] = TSourceSignal::FaitContinu(0);
}

// Only the Simulee mode uses the counter that Interroger advances; the other modes read the real
// clock.
uint64_t TCartePCISimulee::MaintenantNs() const {
    return fHorloge == Simulee ? fMaintenantNs : HorlogeReelleNs();
}

uint64_t TCartePCISimulee::MicroSecondes() {
    return MaintenantNs() / 1000;
}

// Drivers, registrations and DMA buffers draw their handles from one counter, so a handle of one
// kind does not equal one of another.
int32_t TCartePCISimulee::OuvrirPilote() {
    ++fPilotesOuverts;
    return static_cast<int32_t>(fProchainHandle++);
}

void TCartePCISimulee::FermerPilote(int32_t) {
    --fPilotesOuverts;
}

uint32_t TCartePCISimulee::Version(int32_t) {
    return VersionPilote;
}

std::vector<TEmplacementPCI> TCartePCISimulee::Scanner(int32_t, uint16_t vendeur, uint16_t peripherique) {
    std::vector<TEmplacementPCI> r;
    if (vendeur != materiel::PCI_ID_VENDEUR || peripherique != materiel::PCI_ID_PERIPHERIQUE) return r;
    // Card k gets 4 + k as its second field: two cards give 4 and 5.
    for (int32_t k = 0; k < NombreCartes; ++k)
        r.push_back({0, static_cast<uint32_t>(4 + k), 0});
    return r;
}

std::vector<TRessourcePCI> TCartePCISimulee::Ressources(int32_t, const TEmplacementPCI&) {
    return {{TRessourcePCI::Memoire, false}, {TRessourcePCI::Interruption, false}};
}

uint32_t TCartePCISimulee::Enregistrer(int32_t, const TEmplacementPCI&, const std::vector<TRessourcePCI>&) {
    if (RefuserEnregistrement) return 0;
    ++fEnregistrements;
    return fProchainHandle++;
}

void TCartePCISimulee::Desenregistrer(int32_t, uint32_t) {
    --fEnregistrements;
}

void TCartePCISimulee::DesactiverInterruption(int32_t, uint32_t) {}

bool TCartePCISimulee::VerrouillerDMA(int32_t, TDMAPCI& dma) {
    if (RefuserDMA || dma.Taille == 0) return false;
    const uint32_t h = fProchainHandle++;
    TBuffer& b = fDMA[h];
    // Bytes are rounded up to whole 32-bit words: 10 bytes give 3 words.
    b.Mots.assign((dma.Taille + 3) / 4, 2048);
    // Each buffer gets its own made-up address from its handle: handle 3 gives 0x10300000.
    b.Physique = kAdresseDMA + h * kPasDMA;
    dma.Handle = h;
    // The memory stays owned by fDMA; this pointer is dead once DeverrouillerDMA erases the entry.
    dma.AdresseUtilisateur = b.Mots.data();
    dma.Pages = {b.Physique};
    if (DMANonContigu) dma.Pages.push_back(b.Physique + 4096);
    return true;
}

void TCartePCISimulee::DeverrouillerDMA(int32_t, TDMAPCI& dma) {
    fDMA.erase(dma.Handle);
    dma.Handle = 0;
}

// Only the exact start address of a buffer is found; an address inside one gives null. The size
// returned is in words, not bytes.
uint32_t* TCartePCISimulee::Buffer(uint32_t physique, uint32_t& taille) {
    for (auto& [h, b] : fDMA)
        if (b.Physique == physique) {
            taille = static_cast<uint32_t>(b.Mots.size());
            return b.Mots.data();
        }
    taille = 0;
    return nullptr;
}

uint32_t TCartePCISimulee::Registre(uint32_t offset) const {
    auto it = fRegistres.find(offset);
    return it == fRegistres.end() ? 0 : it->second;
}

// Each half of the port shows what was written when it is an output, and the outside level when it
// is an input. With the low half driven to 5 and EntreePortB at 0xA0, the result is 0xA5.
uint8_t TCartePCISimulee::SortiePortB() const {
    const uint8_t bas = fSorties[0] ? fPorts[0] : (EntreePortB & 0xF);
    const uint8_t haut = fSorties[1] ? fPorts[1] : (EntreePortB >> 4);
    return static_cast<uint8_t>(haut << 4 | bas);
}

uint8_t TCartePCISimulee::LirePortSelectionne() const {
    if (fPortSelectionne == 0) return SortiePortB();
    const uint8_t bas = fSorties[2] ? fPorts[2] : (EntreePortC & 0xF);
    uint8_t haut = EntreePortC >> 4;
    if (fSorties[3]) {
        haut = fPorts[3];
    } else {
        // The connectors answer on the high half to the address put on the low half.
        const int a = bas & 7;
        haut = 0;
        for (int k = 0; k < 4; ++k)
            if (CodesCapteurs[static_cast<size_t>(k)] >> kBitCode[a][k] & 1)
                haut |= static_cast<uint8_t>(1 << kLigne[k]);
    }
    return static_cast<uint8_t>(haut << 4 | bas);
}

// The input port is worked out at each read from the present levels; other offsets return the last
// value written, or 0.
uint32_t TCartePCISimulee::LireConfiguration(const TEmplacementPCI&, uint32_t offset) {
    if (offset == REG_PCI_PORT_ENTREE) return LirePortSelectionne();
    return Registre(offset);
}

void TCartePCISimulee::EcrireConfiguration(const TEmplacementPCI&, uint32_t offset, uint32_t valeur) {
    fEcritures.emplace_back(offset, valeur);
    fEcrituresDatees.push_back({MaintenantNs(), offset, valeur});
    fRegistres[offset] = valeur;
    if (offset == REG_PCI_CONTROLE) {
        // Bit 26 chooses the port and the other port keeps its state. 0x05A30000 selects port C,
        // puts 3 on its low half as an output and stores 0xA for its high half, left as an input.
        fPortSelectionne = valeur >> 26 & 1;
        const size_t d = fPortSelectionne * 2;
        fPorts[d] = valeur >> 16 & 0xF;
        fPorts[d + 1] = valeur >> 20 & 0xF;
        fSorties[d] = valeur >> 24 & 1;
        fSorties[d + 1] = valeur >> 25 & 1;
        // A stop returns before fAcquis is replaced, so the last acquisition settings survive it.
        if (valeur & 1u << 31) {
            fEnMarche = false;
            return;
        }
        // Kept because a threshold start comes later, from the synchro register, and needs these
        // settings with bit 28 set. A start during a run is ignored.
        fAcquis = valeur;
        if ((valeur & 1) && !fEnMarche) Demarrer(false);
    } else if (offset == REG_PCI_SYNCHRO) {
        if ((valeur & 1u << 30) && !fEnMarche && (fAcquis & 1u << 28)) Demarrer(true);
    }
}

void TCartePCISimulee::Demarrer(bool seuil) {
    TReglagesRun r;
    r.NbVoie = static_cast<int32_t>(fAcquis >> 1 & 7) + 1;
    r.Cycles = static_cast<int32_t>(fAcquis >> 4 & 0xFFF);
    r.Diff = fAcquis >> 27 & 1;
    r.Sortie = fAcquis >> 29 & 1;
    r.Anneau = fAcquis >> 30 & 1;
    const uint32_t fifo = Registre(REG_PCI_FIFO);
    // The low byte of the FIFO register extends the time base to 40 bits. The period is (base + 1)
    // × 125 ns, so a base of 3 gives 500 ns, the shortest one accepted.
    const uint64_t base = Registre(REG_PCI_BASE_TEMPS) + (static_cast<uint64_t>(fifo & 0xFF) << 32);
    r.TeNs = (base + 1) * 125;
    r.NMoy = static_cast<int32_t>(fifo >> 8 & 0xFF) + 1;
    const uint32_t pg = Registre(REG_PCI_POINT_GAIN);
    r.Gain = pg >> 16;
    r.Ordre = Registre(REG_PCI_ORDRE_VOIES);
    r.Synchro = Registre(REG_PCI_SYNCHRO);
    const bool continu = Registre(REG_PCI_DCR_CAN) & 8;
    const int32_t total =
        continu ? r.NbVoie * static_cast<int32_t>(pg & 0xFFFF) : static_cast<int32_t>(fifo >> 16);
    // The card's limits: a period of 500 ns at least, a point to transfer, the words within the
    // acquisition buffer. A start beyond them is refused: no word is written.
    std::string violation;
    if (r.TeNs < 500)
        violation = "période sous 500 ns";
    else if ((pg & 0xFFFF) == 0)
        violation = "aucun point à transférer";
    else if (continu && static_cast<uint64_t>(r.NbVoie) * (pg & 0xFFFF) >= PCI_TAILLE_DMA_CAN)
        violation = "mots au-delà du buffer d'acquisition";
    // A refusal leaves fRun and the running flag as they were and only records its reason.
    if (!violation.empty()) {
        fViolations.push_back(violation);
        return;
    }
    r.Placement = AnneauPCI(r.NbVoie, r.NMoy, seuil, r.Sortie, total);
    // -1 marks a ring, which has no last word; otherwise 4 channels of 1000 points make 4000
    // words.
    r.TotalMots = r.Anneau ? -1 : static_cast<int64_t>(r.NbVoie) * (pg & 0xFFFF);
    fRun = r;
    fEnMarche = true;
    fMotsEcrits = 0;
    fProchainMot = 0;
    fDebutNs = MaintenantNs();
    // The origin is the instant of word 0; Produire moves it to the trigger when there is one.
    fOrigineNs = fDebutNs;
    fSeuilPret = false;
    fDeclenche = !seuil && !(r.Synchro & 1u << 29);
    fArme = !fDeclenche;
}

// The output code spans -10 V at 0 to +10 V at 4095. In a differential run, channels 0 to 3 read
// their signal minus that of the channel four higher.
double TCartePCISimulee::Tension(int32_t voie, double t) const {
    if (voie < 0 || voie > 7) return 0;
    const double sortie = -10.0 + fDAC * 20.0 / 4095.0;
    double v = Signaux[static_cast<size_t>(voie)].Valeur(t, sortie);
    if (fRun.Diff && fEnMarche && voie < 4) v -= Signaux[static_cast<size_t>(voie + 4)].Valeur(t, sortie);
    return v;
}

// The voltage is held within the range before scaling: on ±10 V, 5 V gives 0.75 × 4095, rounded to
// 3071, and 12 V gives 4095.
int32_t TCartePCISimulee::Brut(int32_t voie, int32_t calibre, double t) const {
    const double a = kCalibres[std::clamp(calibre, 0, 3)];
    const double v = std::clamp(Tension(voie, t), -a, a);
    return static_cast<int32_t>(std::nearbyint((v + a) / (2 * a) * 4095.0));
}

// Fires on a crossing, not on a level: the first channel must reach one threshold before the other
// counts. Rising, with 1000 and 3000, the codes 2000, 900, 2500, 3100 arm at 900 and fire at 3100.
// fSeuilPret carries the arming from one call to the next.
bool TCartePCISimulee::Declenche(double t) {
    const uint32_t s = fRun.Synchro;
    const int32_t haut = static_cast<int32_t>(s >> 16 & 0xFFF), bas = static_cast<int32_t>(s & 0xFFFF);
    const int32_t brut =
        Brut(static_cast<int32_t>(fRun.Ordre & 0xF), static_cast<int32_t>(fRun.Gain >> 14 & 3), t);
    if (s & 1u << 31) {
        if (brut >= haut) fSeuilPret = true;
        return fSeuilPret && brut <= bas;
    }
    if (brut <= bas) fSeuilPret = true;
    return fSeuilPret && brut >= haut;
}

void TCartePCISimulee::Produire() {
    if (!fEnMarche) return;
    const uint64_t maintenant = MaintenantNs();
    if (!fDeclenche) {
        if (fRun.Synchro & 1u << 29) {
            if (!DeclenchementExterne) return;
            // The external trigger is in seconds from the start, and its own instant becomes the
            // origin even when this call comes later.
            const uint64_t t = fDebutNs + static_cast<uint64_t>(*DeclenchementExterne * 1e9);
            if (maintenant < t) return;
            fOrigineNs = t;
        } else {
            // The threshold is watched at the sampling period from the start.
            bool vu = false;
            uint64_t t = fOrigineNs;
            for (int k = 0; t <= maintenant && k < 1000000; ++k, t += fRun.TeNs)
                if (Declenche(static_cast<double>(t) * 1e-9)) {
                    vu = true;
                    break;
                }
            if (!vu) {
                // The search resumes here at the next call, so no instant is tested twice.
                fOrigineNs = t;
                return;
            }
            fOrigineNs = t;
        }
        fDeclenche = true;
    }
    uint32_t tailleCan = 0, tailleDac = 0;
    uint32_t* can = Buffer(Registre(REG_PCI_TAR_CAN), tailleCan);
    const uint32_t* dac = Buffer(Registre(REG_PCI_TAR_DAC), tailleDac);
    // Without an acquisition buffer the run stays on, and the next call looks again.
    if (!can) return;
    const int32_t nv = fRun.NbVoie;
    const double espacementNs = (fRun.Cycles + 2) * 31.25;
    const TAnneauPCI& pl = fRun.Placement;
    // The first pass fills Premier to Borne; the later turns fill Retour to Borne.
    const int64_t tete = pl.Borne - pl.Premier, tour = pl.Borne - pl.Retour;
    auto instant = [&](int64_t k) {
        return static_cast<double>(fOrigineNs) +
               static_cast<double>(k / nv) * static_cast<double>(fRun.TeNs) +
               static_cast<double>(k % nv) * espacementNs;
    };
    // Words due by now (all of them at once without pacing).
    int64_t fin = fRun.TotalMots >= 0 ? fRun.TotalMots : INT64_MAX;
    // A ring follows the clock even in Immediate mode, since it has no end to run to.
    if (fHorloge != Immediate || fRun.TotalMots < 0) {
        if (static_cast<double>(maintenant) < instant(fProchainMot)) return;
        const double ecoule = static_cast<double>(maintenant - fOrigineNs);
        const int64_t balayages = static_cast<int64_t>(ecoule / static_cast<double>(fRun.TeNs));
        // The current sweep is counted whole, then trimmed to the words already due. With 4
        // channels 125 ns apart, a 1000 ns period and 2150 ns elapsed, fin goes from 12 down to
        // 10.
        fin = std::min(fin, (balayages + 1) * nv);
        while (fin > fProchainMot && instant(fin - 1) > static_cast<double>(maintenant))
            --fin;
    }
    // A ring long left alone: only its last turns matter.
    if (fRun.Anneau && tour > 0) {
        // A multiple of both the turn and the channel count, so the skip changes neither the ring
        // position nor the channel of the next word. With a turn of 8, 3 channels, a first pass of
        // 10 and 100 words due from 0, 48 are skipped.
        const int64_t periode = tour * nv;
        if (fin - fProchainMot > tete + 2 * periode)
            fProchainMot += (fin - fProchainMot - tete - periode) / periode * periode;
    }
    for (int64_t k = fProchainMot; k < fin; ++k) {
        if (SilenceApresMots >= 0 && fMotsEcrits >= SilenceApresMots) {
            // The words due are used up unwritten, and the return leaves the run marked as on.
            fProchainMot = fin;
            return;
        }
        int64_t pos = pl.Premier + k;
        // With Premier 0, Retour 2 and Borne 10, word 9 goes to 9, word 10 to 2 and word 18 to 2
        // again.
        if (fRun.Anneau && tour > 0 && k >= tete) pos = pl.Retour + (k - tete) % tour;
        const int64_t r = k / nv;
        const int32_t j = static_cast<int32_t>(k % nv);
        // The output changes before the sweep's channels are read, one word per sweep; past the
        // buffer's end the last word holds.
        if (j == 0 && fRun.Sortie && dac && tailleDac > 0)
            fDAC = static_cast<int32_t>(dac[std::min<int64_t>(r, tailleDac - 1)] & 0xFFF);
        if (pos < 0 || pos >= static_cast<int64_t>(tailleCan)) continue;
        const int32_t voie = static_cast<int32_t>(fRun.Ordre >> (4 * j) & 0xF);
        // Ranges are packed from the top, two bits each: a gain of 0x1B00 gives ±10, ±5, ±2.5 and
        // ±1 V to the first four positions.
        const int32_t calibre = j < 8 ? static_cast<int32_t>(fRun.Gain >> (14 - 2 * j) & 3) : 0;
        // A sum, not an average: at most 256 × 4095 = 1048320, which fits in the 20 bits below the
        // mark.
        const uint32_t somme = static_cast<uint32_t>(fRun.NMoy * Brut(voie, calibre, instant(k) * 1e-9));
        can[pos] = (somme & 0xFFFFF) | kMarque;
        ++fMotsEcrits;
    }
    fProchainMot = std::max(fProchainMot, fin);
    // A ring never ends here; it runs until bit 31 is written to the control register.
    if (fRun.TotalMots >= 0 && fProchainMot >= fRun.TotalMots) fEnMarche = false;
}

void TCartePCISimulee::Interroger() {
    if (fHorloge == Simulee) {
        uint64_t pas = 1'000'000;
        // Once triggered, time moves by one sampling period per call, held between 1 µs and 1 ms;
        // otherwise by 1 ms.
        if (fEnMarche && fDeclenche) pas = std::clamp<uint64_t>(fRun.TeNs, 1000, 1'000'000);
        fMaintenantNs += pas;
    } else if (fHorloge == Reelle) {
        std::this_thread::yield();
    }
    Produire();
}
