/*
 * Turns the settings of a run into card parameters, then into register words. Calcul normalizes
 * the request, counts the channels, and calls the three Determine steps, each of which uses
 * results of the one before. The index corrections come from one table of sixteen cases, read
 * through TCalculateurIndex by both Calcul and AnneauPCI, so the two agree on where words lie in
 * the buffer. TCalculateurRegisteConfig keeps no link to these parameters: its caller passes them
 * in, and it only packs bits.
 */
#include "drivers/pci/calculateurs.h"

#include "drivers/framework/carte.h"
#include "drivers/framework/ordrevoie.h"

#include <algorithm>
#include <cmath>

// One value for the whole library, handed out as a writable reference: a new delay counts from the
// next Calcul, not for parameters already computed.
int64_t& TemporisationMultiplexeurPCI() {
    static int64_t t = 0;
    return t;
}

namespace {
// a × n + b.
struct TAffine {
    int32_t a, b;
    int32_t operator()(int32_t n) const { return a * n + b; }
};
// One case of the pipeline. The three affine fields are evaluated on the channel count: with two
// channels and the output (row 9), Premier is 2 × 2 + 1 = 5, FuturIndexCan 3 × 2 + 1 = 7 and
// FauxFin 2 - 1 = 1.
struct TLigneIndex {
    bool Alternance;
    int32_t Decalage;
    TAffine FuturIndexCan, FauxFin, Premier;
};
// Rows by V (nbvoie ≠ 1), M (NMoyenne ≠ 1), S (threshold), O (output in the order), in that bit order.
constexpr TLigneIndex kTable[16] = {
    {false, 0, {0, 0}, {0, 0}, {0, 1}},  {false, 0, {0, 4}, {0, 0}, {0, 4}},
    {false, 0, {0, 1}, {0, 0}, {0, 1}},  {false, 0, {0, 1}, {0, 0}, {0, 1}},
    {false, 0, {0, 0}, {0, 1}, {0, 0}},  {false, 1, {0, 3}, {0, 1}, {0, 2}},
    {false, 0, {0, 0}, {0, 1}, {0, 0}},  {false, 0, {0, 0}, {0, 1}, {0, 0}},
    {false, 0, {0, 1}, {1, -1}, {0, 1}}, {false, 1, {3, 1}, {1, -1}, {2, 1}},
    {false, 0, {0, 1}, {1, -1}, {0, 1}}, {false, 0, {0, 0}, {0, 0}, {0, 1}},
    {true, 1, {1, -1}, {0, 1}, {0, 0}},  {false, 0, {0, 0}, {0, 0}, {2, 0}},
    {true, 1, {1, -1}, {0, 1}, {0, 0}},  {false, 0, {0, 0}, {0, 0}, {0, 0}},
};

// Picks the row for a configuration, or null for an output-only run, which the callers turn into 0
// or false.
const TLigneIndex* Ligne(int32_t IndexSortie, int32_t IndexVoieSortie, int32_t NMoyenne, int32_t nbvoie,
                         bool SortieSeule, bool SynchroSeuil) {
    if (SortieSeule) return nullptr;
    const int v = nbvoie != 1, m = NMoyenne != 1, s = SynchroSeuil,
              o = IndexSortie >= 0 && IndexVoieSortie < 0;
    // The weights must follow the row order of kTable: channels and output without averaging or
    // threshold give 8 + 1 = 9.
    return &kTable[v * 8 + m * 4 + s * 2 + o];
}

bool EstEntree(int32_t c) {
    return c >= 0 && c < 8;
}
} // namespace

bool TCalculateurIndex::AlternanceAcquisition(int32_t IndexSortie, int32_t IndexVoieSortie, int32_t NMoyenne,
                                              int32_t nbvoie, bool SortieSeule, bool SynchroSeuil) {
    const TLigneIndex* l = Ligne(IndexSortie, IndexVoieSortie, NMoyenne, nbvoie, SortieSeule, SynchroSeuil);
    return l && l->Alternance;
}
int32_t TCalculateurIndex::DecalageAcquisitionPermanente(int32_t IndexSortie, int32_t IndexVoieSortie,
                                                         int32_t NMoyenne, int32_t nbvoie, bool SortieSeule,
                                                         bool SynchroSeuil) {
    const TLigneIndex* l = Ligne(IndexSortie, IndexVoieSortie, NMoyenne, nbvoie, SortieSeule, SynchroSeuil);
    return l ? l->Decalage : 0;
}
int32_t TCalculateurIndex::FuturIndexCan(int32_t IndexSortie, int32_t IndexVoieSortie, int32_t NMoyenne,
                                         int32_t nbvoie, bool SortieSeule, bool SynchroSeuil) {
    const TLigneIndex* l = Ligne(IndexSortie, IndexVoieSortie, NMoyenne, nbvoie, SortieSeule, SynchroSeuil);
    return l ? l->FuturIndexCan(nbvoie) : 0;
}
int32_t TCalculateurIndex::IndexFauxEnPermanentFin(int32_t IndexSortie, int32_t IndexVoieSortie,
                                                   int32_t NMoyenne, int32_t nbvoie, bool SortieSeule,
                                                   bool SynchroSeuil) {
    const TLigneIndex* l = Ligne(IndexSortie, IndexVoieSortie, NMoyenne, nbvoie, SortieSeule, SynchroSeuil);
    return l ? l->FauxFin(nbvoie) : 0;
}
int32_t TCalculateurIndex::PremierIndexCan(int32_t IndexSortie, int32_t IndexVoieSortie, int32_t NMoyenne,
                                           int32_t nbvoie, bool SortieSeule, bool SynchroSeuil) {
    const TLigneIndex* l = Ligne(IndexSortie, IndexVoieSortie, NMoyenne, nbvoie, SortieSeule, SynchroSeuil);
    return l ? l->Premier(nbvoie) : 0;
}
int32_t TCalculateurIndex::FuturDecalageAcquisition(int32_t IndexSortie, int32_t IndexVoieSortie,
                                                    int32_t NMoyenne, int32_t nbvoie, bool SortieSeule,
                                                    bool SynchroSeuil) {
    const int32_t d = 2 * DecalageAcquisitionPermanente(IndexSortie, IndexVoieSortie, NMoyenne, nbvoie,
                                                        SortieSeule, SynchroSeuil);
    // Twice the shift, brought back to 0 once it passes the last channel: a shift of 1 gives 0
    // with two channels and 2 with three.
    return d > nbvoie - 1 ? 0 : d;
}

int32_t TCalculateurParametreAcquisition::PremierIndexCan() const {
    return TCalculateurIndex::PremierIndexCan(FIndexSortie, FIndexVoieSortie, FNMoyenne, FNbVoie,
                                              FSortieSeule, FSynchroSeuil);
}

// Recomputes the fields from the request, in an order that matters: the channel count and output
// place feed the index corrections, and these feed the transfer sizes. FIndexVoieSortie and
// FSortieSeule are read as they stand, not set from the arguments.
void TCalculateurParametreAcquisition::Calcul(int32_t aPoints, int32_t aMoy, double aDuree, bool aSortieSeule,
                                              int32_t aNbRepSa, const TOrdreVoie& aOrdreVoie,
                                              const TDeclanchement& aDeclanchement, bool aModeDiff,
                                              bool aModePermanent, bool aForceModePermanent, bool xy) {
    FModePermanentParCarte = aModePermanent;
    // Repetition by the card is kept only for an output-only request of at least 10000 µs with a
    // negative repetition count. Forcing skips this test but does not turn the mode on when
    // aModePermanent is false.
    if ((aDuree < 10000 || !aSortieSeule || aNbRepSa >= 0) && !aForceModePermanent)
        FModePermanentParCarte = false;
    FPremiereAcquisition = true;
    FModeDiff = aModeDiff;

    const int32_t sens = aDeclanchement.Sens;
    FSynchroExt = sens == 2 || sens == -2;
    FSynchroSeuil = sens == 1 || (sens == -1 && EstEntree(aDeclanchement.Entree));

    FNMoyenne = std::clamp(aMoy, 1, 100);
    FNb_Points = aPoints;

    // The driver refuses such periods before; here a period that is not a number is the shortest and
    // none goes past the 40-bit time base.
    const double demande = std::isnan(aDuree) ? 0.0 : aDuree * 1000.0;
    // From µs to whole ns. The clamp comes before the conversion to an integer, which would be
    // undefined for a value too large for 64 bits.
    const double ns = std::nearbyint(std::clamp(demande, 0.0, PCI_TE_MAXIMUM * 1000.0));
    FDureeEchantillion = ns <= 500 ? 500 : static_cast<int64_t>(ns);
    // The time base holds the number of 125 ns steps less one: 100 µs gives 799, the 500 ns floor
    // gives 3, and the longest period gives 2^40 - 1, the last value that fits 40 bits.
    FBaseTemps = static_cast<int64_t>(std::nearbyint(static_cast<double>(FDureeEchantillion - 125) / 125.0));

    FGain = 0;
    // Two bits of range per input, in the order of the places and not by input number, from bit 14
    // down. Ranges 1 then 3 give 16384 + 12288 = 28672. Eight inputs fill the 16 bits; further
    // ones add nothing.
    int decalage = 14;
    int32_t entrees = 0;
    for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p) {
        const int32_t c = aOrdreVoie.Voie(p);
        if (!EstEntree(c)) continue;
        ++entrees;
        int32_t calibre = 0;
        if (FParent && FParent->FEntrees)
            if (TEntree* e = FParent->FEntrees->Item(c); e && e->LesCalibres())
                calibre = std::clamp(e->LesCalibres()->FIndexActif, 0, 3);
        if (decalage >= 0) FGain += static_cast<uint32_t>(calibre) << decalage;
        decalage -= 2;
    }

    FIndexSortie = -1;
    FDecIndexDac = 0;
    FNbVoie = static_cast<uint8_t>(entrees);
    // A single input sharing the order with the output counts as two channels, so the table rows
    // for several channels apply.
    if (entrees == 1 && aOrdreVoie.NombreTotal() == 2 && aOrdreVoie.NombreSortieAnalogique() == 1)
        FNbVoie = 2;
    for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p)
        if (aOrdreVoie.Voie(p) == PCI_VOIE_SORTIE) FIndexSortie = p;
    // Without inputs the count is still 1, because the FIFO and transfer computations divide by
    // it.
    if (entrees == 0) {
        FNbVoie = 1;
        FDecIndexDac = 1;
    }

    int64_t T = TemporisationMultiplexeurPCI();
    // A delay under 1000 ns, including the initial 0, is replaced by 2500 ns.
    if (T < 1000) T = 2500;
    // Slow runs get 15000 ns per channel instead of the set delay, provided the period is at least
    // 200 µs and twice the time this takes. Eight channels without averaging need 15000 × 8 × 2 =
    // 240000 ns, so 200 µs is not enough for them.
    if (FDureeEchantillion >= 200000 && FDureeEchantillion >= ((FNMoyenne - 1) * 500 + 15000) * FNbVoie * 2)
        T = 15000;
    // Averaging time and delay in cycles of 31.25 ns, one cycle taken off each. At 2500 ns this
    // gives -1 + 79 = 78 without averaging, and 15 + 79 = 94 when averaging two readings.
    FNbCycleEntreDeuxVoie = static_cast<int32_t>(
        std::nearbyint(((FNMoyenne - 1) * 500 - 31.25) / 31.25 + (static_cast<double>(T) - 31.25) / 31.25));

    const bool O = SortieSansVoie(), V = FNbVoie != 1, M = FNMoyenne != 1, S = FSynchroSeuil;
    // With the output in the order, the card does not repeat by itself when two or more of several
    // channels, averaging and threshold are combined, unless forced. These are rows 7, 11, 13 and
    // 15.
    if (!aForceModePermanent && ((S && V && O) || (M && V && O) || (M && !V && O && S)))
        FModePermanentParCarte = false;

    FAlternanceAcquisition = TCalculateurIndex::AlternanceAcquisition(
        FIndexSortie, FIndexVoieSortie, FNMoyenne, FNbVoie, FSortieSeule, FSynchroSeuil);
    FFuturDecalageAcquisition = TCalculateurIndex::FuturDecalageAcquisition(
        FIndexSortie, FIndexVoieSortie, FNMoyenne, FNbVoie, FSortieSeule, FSynchroSeuil);
    FFuturIndexCan = TCalculateurIndex::FuturIndexCan(FIndexSortie, FIndexVoieSortie, FNMoyenne, FNbVoie,
                                                      FSortieSeule, FSynchroSeuil);
    fxy = xy;

    // Keep this order: the transfer count needs the points per FIFO transfer and FFuturIndexCan,
    // and the choice of buffer mode needs the transfer count.
    DetermineTailleFifoCan();
    FTailleFifoDac = 1;
    DetermineNombreDePointTransfert();
    DetermineModeContinuOuRecouvrement();

    // Moves the ring shift on by one step, or back to 0 at the end of the scan. With two channels
    // and the output it starts at 1 × (2 + 1 - 2) = 1 and becomes 2. AnneauPCI repeats this
    // computation, so change both together.
    if (FModePermanentParCarte) {
        const int32_t f = O && !FAlternanceAcquisition ? 1 : 0;
        if (FDecalageAcquisitionPermanente < FNbVoie + f - 1 && FPremiereAcquisition)
            FDecalageAcquisitionPermanente += TCalculateurIndex::DecalageAcquisitionPermanente(
                FIndexSortie, FIndexVoieSortie, FNMoyenne, FNbVoie, FSortieSeule, FSynchroSeuil);
        else
            FDecalageAcquisitionPermanente = 0;
    }
}

// Groups whole scans in one FIFO transfer until they span 50 µs or reach 10 words. Three channels
// at 10 µs go 3, 6, 9, 12, then back to 9, which makes three points per transfer.
void TCalculateurParametreAcquisition::DetermineTailleFifoCan() {
    int32_t taille = FNbVoie;
    int64_t e = FDureeEchantillion;
    while (e < 50000 && taille < 10) {
        taille += FNbVoie;
        e += FDureeEchantillion;
    }
    if (taille > 10) taille -= FNbVoie;
    // With the output or in repeating mode, each transfer carries exactly one scan.
    if (FIndexSortie >= 0 || FModePermanentParCarte) taille = FNbVoie;
    FTailleFifoCan = taille;
    FNbPointDansUnTransfertFifo = taille / FNbVoie;
}

void TCalculateurParametreAcquisition::DetermineNombreDePointTransfert() {
    FIndexFauxEnPermanentFin = TCalculateurIndex::IndexFauxEnPermanentFin(
        FIndexSortie, FIndexVoieSortie, FNMoyenne, FNbVoie, FSortieSeule, FSynchroSeuil);
    // Points lost to the pipeline, added to those requested so that enough real ones remain: (7 +
    // 1) / 2 = 4 for two channels with the output.
    FNbPointFauxEnPermanent = (FFuturIndexCan + FIndexFauxEnPermanentFin) / FNbVoie;
    FDecalageAcquisitionPermanente = 0;
    if (FModePermanentParCarte) {
        const int32_t f = SortieSansVoie() && !FAlternanceAcquisition ? 1 : 0;
        FDecalageAcquisitionPermanente =
            TCalculateurIndex::DecalageAcquisitionPermanente(FIndexSortie, FIndexVoieSortie, FNMoyenne,
                                                             FNbVoie, FSortieSeule, FSynchroSeuil) *
            (FNbVoie + f - 2);
        FNbPointTransfert = FNb_Points + FNbPointFauxEnPermanent;
    } else {
        const int32_t n = FIndexSortie >= 0 ? FNb_Points + 3 : FNb_Points;
        // Whole transfers only, with a margin of three: 100 points by groups of 3 give (33 + 3) ×
        // 3 = 108. With the output the groups are of one point, and 100 gives 103 + 3 = 106.
        FNbPointTransfert = (n / FNbPointDansUnTransfertFifo + 3) * FNbPointDansUnTransfertFifo;
    }
}

// Continuous mode needs the whole run to be strictly smaller than the DMA buffer: eight channels
// fit with 10124 points (80992 words) but not with 10125. Otherwise the total is just one FIFO
// transfer. The product is made on 64 bits so that it cannot overflow before the test.
void TCalculateurParametreAcquisition::DetermineModeContinuOuRecouvrement() {
    const int64_t total = static_cast<int64_t>(FNbVoie) * FNbPointTransfert;
    FModeContinu = total < static_cast<int64_t>(PCI_TAILLE_DMA_CAN);
    FNbPointTotal = FModeContinu ? static_cast<int32_t>(total) : FTailleFifoCan;
}

void TCalculateurRegisteConfig::CalculValeurRegistreDMA(uint32_t aTailleFifoCan, uint32_t aTailleFifoDac,
                                                        uint32_t aDMACan_PhysicalAddr,
                                                        uint32_t aDMADac_PhysicalAddr, bool aModeContinu) {
    FRegistreTARCan = aDMACan_PhysicalAddr;
    FRegistreTARDac = aDMADac_PhysicalAddr;
    // The FIFO size starts at bit 8 and bit 3 marks continuous mode: 9 words in continuous mode
    // give 0x978.
    FRegistreDCRCan = aTailleFifoCan * 256 + 0x70 + (aModeContinu ? 8 : 0);
    FRegistreDCRDac = aTailleFifoDac * 256 + 0xC0 + (aModeContinu ? 8 : 0);
}

void TCalculateurRegisteConfig::CalculValeurRegistreAcquis(
    int64_t aBaseTemps, uint32_t aGain, uint32_t aNbPointTransfert, uint8_t aNbVoie,
    uint32_t aNbCycleEntreDeuxVoie, int32_t aIndexSortie, bool aModePermanentParCarte,
    uint32_t aTailleFifoCan, int32_t aNMoyenne, bool, bool, bool aModeDiff, const TOrdreVoie& aOrdreVoie) {
    FRegistreBaseTemps = static_cast<uint32_t>(static_cast<uint64_t>(aBaseTemps) & 0xFFFFFFFFu);
    // The range bits take the upper half. The point count is added below, so it must stay under
    // 65536 or it would carry into them.
    FRegistrePointGain = aGain * 65536u + aNbPointTransfert;
    // Channels less one from bit 1, cycles from bit 4: two channels and 78 cycles give 2 + 1248 =
    // 1250. Eight channels at most fit below the cycles.
    FRegistreAcquis = (static_cast<uint32_t>(aNbVoie) - 1) * 2 + aNbCycleEntreDeuxVoie * 16;
    if (aModeDiff) FRegistreAcquis |= 1u << 27;
    if (aNbVoie != 0) FRegistreAcquis |= 1u << 28;
    if (aIndexSortie >= 0) FRegistreAcquis |= 1u << 29;
    if (aModePermanentParCarte) FRegistreAcquis |= 1u << 30;
    // Bits 32 to 39 of the time base go in the low byte, since FRegistreBaseTemps holds only the
    // lower 32. Averaging less one follows from bit 8 and the FIFO size from bit 16.
    FRegistreFifo = static_cast<uint32_t>(static_cast<uint64_t>(aBaseTemps) >> 32 & 0xFF) +
                    static_cast<uint32_t>(aNMoyenne - 1) * 256 + aTailleFifoCan * 65536u;
    uint32_t ordre = 0;
    int32_t entrees = 0;
    for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p) {
        const int32_t c = aOrdreVoie.Voie(p);
        if (!EstEntree(c)) continue;
        ++entrees;
        // Each input enters at the top and pushes the earlier ones down, so after the final shift
        // the first input is in the lowest four bits. Inputs 2 then 5 give 0x52000000, then 0x52.
        ordre = ordre >> 4 | static_cast<uint32_t>(c) << 28;
    }
    const int32_t decalage = 4 * (8 - std::min(entrees, 8));
    // With no input the shift would be 32, which is undefined on a 32-bit word, hence the explicit
    // 0.
    FRegistreOrdreVoies = decalage >= 32 ? 0 : ordre >> decalage;
}

// A missing input or a failed conversion counts as not decreasing.
bool TCalculateurRegisteConfig::AmpliNegatif(int32_t aNumeroVoie) const {
    if (!EstEntree(aNumeroVoie) || !FParent || !FParent->FEntrees) return false;
    TEntree* e = FParent->FEntrees->Item(aNumeroVoie);
    if (!e) return false;
    double a = 0, b = 0;
    if (Failed(e->ConvertirInverse(20, &a)) || Failed(e->ConvertirInverse(10, &b))) return false;
    return a < b;
}

// Builds the trigger word: upper code from bit 16, lower code in the low half, then flags. A
// failed conversion of the level throws, and FRegistreSynchro keeps its former value.
void TCalculateurRegisteConfig::CalculValeurRegistreSynchro(bool aSynchroExt, bool aSynchroSeuil,
                                                            const TDeclanchement& aDeclanchement) {
    uint32_t v = 0;
    if (aSynchroSeuil) {
        int32_t c = 0;
        TEntree* e = EstEntree(aDeclanchement.Entree) && FParent && FParent->FEntrees
                         ? FParent->FEntrees->Item(aDeclanchement.Entree)
                         : nullptr;
        if (e) {
            double volts = 0;
            OleCheck(e->ConvertirInverse(aDeclanchement.Niveau, &volts));
            c = e->VersNumerique(volts);
        }
        int32_t bas = 0, haut = 0;
        // The level is one edge of a band 20 codes wide. For Sens 1 on an increasing sensor the
        // band lies below it: code 2048 gives 2028 to 2048. A decreasing sensor swaps the cases,
        // as its codes move against the measured value.
        if (AmpliNegatif(aDeclanchement.Entree) == (aDeclanchement.Sens == 1)) {
            bas = c;
            haut = c + 20;
            v |= 1u << 31;
        } else {
            haut = c;
            bas = c - 20;
        }
        // Keeps the band inside the converter's range: a level at code 10 with the band below it
        // gets 1 as its lower edge, not -10.
        haut = std::min(haut, 4094);
        bas = std::max(bas, 1);
        v += static_cast<uint32_t>(std::max(haut, 0)) << 16;
        v |= static_cast<uint32_t>(bas) & 0xFFFF;
        v |= 1u << 30;
    }
    if (aSynchroExt) v |= 1u << 29;
    FRegistreSynchro = v;
}

// A single input needs no multiplexer delay; several each pay it. Two inputs at 2500 ns without
// averaging need 2.5 × 2 = 5 µs, and with ten averaged readings (4.5 + 2.5) × 2 = 14 µs. The
// output raises the cost per reading to 5 µs and the result to at least 10.
double LireDureeMinimalePCI(int32_t NbVoies, int32_t NbSorties, int32_t NMoy, int64_t temporisation) {
    double a = 0;
    if (NbVoies > 0) {
        const double b = NbSorties > 0 ? 5.0 : 0.5;
        if (NbVoies == 1)
            a = NMoy * b;
        else
            a = (b * (NMoy - 1) + static_cast<double>(temporisation) / 1000.0) * NbVoies;
    }
    if (NbSorties > 0) a = std::max(a, 10.0);
    if (a > 10) a = std::nearbyint(a);
    return a == 0 ? 0.5 : a;
}

// Gives the same bounds as BorneAnneau and RetourAnneau after a Calcul in repeating mode, but from
// bare settings. For 100 points on two channels with the output, the total is 104 × 2 = 208 words:
// Premier is 5, Borne 208 - 1 - 2 = 205 and Retour 7. From 5 to 205 there are the 200 words
// requested.
TAnneauPCI AnneauPCI(int32_t nbvoie, int32_t nmoyenne, bool seuil, bool sortie, int32_t nbPointTotal) {
    const int32_t is = sortie ? 0 : -1;
    TAnneauPCI a;
    a.Premier = TCalculateurIndex::PremierIndexCan(is, -1, nmoyenne, nbvoie, false, seuil);
    const int32_t futur = TCalculateurIndex::FuturIndexCan(is, -1, nmoyenne, nbvoie, false, seuil);
    const int32_t fauxFin =
        TCalculateurIndex::IndexFauxEnPermanentFin(is, -1, nmoyenne, nbvoie, false, seuil);
    const int32_t dec =
        TCalculateurIndex::DecalageAcquisitionPermanente(is, -1, nmoyenne, nbvoie, false, seuil);
    const int32_t futurDec =
        TCalculateurIndex::FuturDecalageAcquisition(is, -1, nmoyenne, nbvoie, false, seuil);
    const bool alternance = TCalculateurIndex::AlternanceAcquisition(is, -1, nmoyenne, nbvoie, false, seuil);
    const int32_t f = sortie && !alternance ? 1 : 0;
    int32_t decPerm = dec * (nbvoie + f - 2);
    decPerm = decPerm < nbvoie + f - 1 ? decPerm + dec : 0;
    a.Borne = nbPointTotal - fauxFin - decPerm;
    a.Retour = futur - futurDec;
    return a;
}
