/*
 * Turns requests in seconds, volts and channel numbers into accesses to the box's registers, and
 * the words of its FIFO into numbered samples. Settings are read back through FRX4 when needed;
 * the object itself keeps the packet size, the channel order, the reading position and the last
 * reading error. An acquisition is prepared, then started, which empties the FIFO and restarts the
 * numbering, then read point by point through a wait that refills TBufferRX4. An output gets its
 * period, mode and waveform first and is started separately. Register 36 holds the start bits of
 * both directions and of the timer, so it is changed by reading, altering and rewriting it.
 */
#include "drivers/rx4/moteurregistrekaltorx4.h"

#include "drivers/rx4/horlogerx4.h"
#include "drivers/rx4/protocolerx4.h"
#include "shared/runtime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// The default branch serves TG_10v as well as the gains without a slot of their own, so the result
// stays within 0 to 3 whatever the argument and can index the calibration tables.
int EmplacementGainRX4(TTypeGain g) {
    switch (g) {
    case TG_5v: return 1;
    case TG_1v: return 2;
    case TG_02v: return 3;
    default: return 0;
    }
}

// Tab is not wiped: with both bounds at 0, Present is false for every index and the old words are
// out of reach. Without aViderFifo, words still waiting in the box would be numbered from 0.
void TBufferRX4::Clear(bool aViderFifo) {
    Niveau = 0;
    NiveauDebutTab = 0;
    if (aViderFifo) FRX4.ViderFifo();
}

// Makes at most one FIFO read per call, so a distant index needs repeated calls. An index below
// Niveau returns at once, even if its block has been replaced: the buffer only moves forward.
void TBufferRX4::Remplir(int64_t Index) {
    if (Index < Niveau) return;
    const int n = FRX4.LireFifo(Tab.data());
    // An empty read keeps the last block available.
    if (n <= 0) return;
    // The old level must be saved before it grows. With Niveau at 256, a read of 128 words makes
    // the block cover samples 256 to 383.
    NiveauDebutTab = Niveau;
    Niveau += n;
}

// A raw word may itself be 0xFFFF, so Present, not the value, tells whether the sample is held.
uint16_t TBufferRX4::ValeurPoint(int64_t Index) {
    Remplir(Index);
    if (!Present(Index)) return 0xFFFF;
    return Tab[static_cast<std::size_t>(Index - NiveauDebutTab)];
}

// FRX4 has to exist before the buffer, which keeps a reference to it. In the order table -1 marks
// an unused place.
TMoteurRegistreKaltoRX4::TMoteurRegistreKaltoRX4() {
    FRX4 = std::make_unique<TRX4_DirectSansDLL>();
    FRX4->Reset();
    FTaillePaquet = 256;
    IndexLecture = 0;
    FBufferRX4 = std::make_unique<TBufferRX4>(*FRX4);
    FTableauOrdreVoie.fill(-1);
}

TMoteurRegistreKaltoRX4::~TMoteurRegistreKaltoRX4() {
    // The buffer goes first because it refers to the object held by FRX4.
    FBufferRX4.reset();
    FRX4.reset();
}

// Uses the driver's clock when there is a driver; otherwise one real clock shared by all engines,
// so that delays still work without a box.
THorlogeQ7& TMoteurRegistreKaltoRX4::Horloge() {
    static THorlogeReelleRX4 reelle;
    return FRX4->Driver() ? FRX4->Driver()->Horloge() : reelle;
}

// Spreads a value over consecutive byte registers, low byte first. Writing 0x2ABCD on 18 bits at
// address 9 puts 0xCD in 9, 0xAB in 10 and 0x02 in 11. Bits above aNombreBit are dropped, so -1 on
// 18 bits becomes 0x3FFFF.
void TMoteurRegistreKaltoRX4::EcrireRegistre(uint8_t aADRBase, uint8_t aNombreBit, int64_t aValeur) {
    // Shifting a 64-bit value by 64 is undefined in C++, hence the separate case for a full mask.
    const uint64_t masque = aNombreBit >= 64 ? ~0ull : ((1ull << aNombreBit) - 1);
    const uint64_t v = static_cast<uint64_t>(aValeur) & masque;
    const int octets = (aNombreBit + 7) / 8;
    for (int k = 0; k < octets; ++k)
        FRX4->EcrireRegistre(static_cast<uint8_t>(aADRBase + k), static_cast<uint8_t>(v >> (8 * k)));
}

int64_t TMoteurRegistreKaltoRX4::LireRegistre(uint8_t aADRBase, uint8_t aNombreBit) {
    const int octets = (aNombreBit + 7) / 8;
    uint64_t v = 0;
    // Goes from the highest address down, so that the first byte read ends up on top: 0x02, 0xAB,
    // 0xCD give back 0x2ABCD. The mask below then removes the unused bits of the top byte.
    for (int k = octets - 1; k >= 0; --k) v = (v << 8) | FRX4->LireRegistre(static_cast<uint8_t>(aADRBase + k));
    const uint64_t masque = aNombreBit >= 64 ? ~0ull : ((1ull << aNombreBit) - 1);
    return static_cast<int64_t>(v & masque);
}

// Inputs.

void TMoteurRegistreKaltoRX4::ProgrammeVoieActive(uint8_t aVoieActive) {
    // The order table depends on registers 0 and 12, so it is recomputed after a write to either
    // of them.
    EcrireRegistre(0, 8, aVoieActive);
    CalculOrdreVoie();
}

void TMoteurRegistreKaltoRX4::ProgrammeVoieActive(bool EA0, bool EA1, bool EA2, bool EA3, bool EA4, bool EA5, bool EA6,
                                                  bool EA7) {
    ProgrammeVoieActive(TTabVoieActive{EA0, EA1, EA2, EA3, EA4, EA5, EA6, EA7});
}

void TMoteurRegistreKaltoRX4::ProgrammeVoieActive(const TTabVoieActive& aTab) {
    uint8_t b = 0;
    // Bit i stands for channel i: channels 0 and 2 give 0x05.
    for (int i = 0; i < 8; ++i)
        if (aTab[static_cast<std::size_t>(i)]) b = static_cast<uint8_t>(b | (1 << i));
    ProgrammeVoieActive(b);
}

uint8_t TMoteurRegistreKaltoRX4::LireVoieActive() { return static_cast<uint8_t>(LireRegistre(0, 8)); }

int TMoteurRegistreKaltoRX4::NbVoieActive() {
    int n = 0;
    // b & (b - 1) clears the lowest set bit, so the loop turns once per active channel: 0x91 takes
    // three turns. Both channels of a differential pair count if both are active.
    for (uint8_t b = LireVoieActive(); b; b = static_cast<uint8_t>(b & (b - 1))) ++n;
    return n;
}

void TMoteurRegistreKaltoRX4::ProgrammeCANDifferentiel(uint8_t aCANDifferentiel) {
    EcrireRegistre(12, 8, aCANDifferentiel);
    CalculOrdreVoie();
}

void TMoteurRegistreKaltoRX4::ProgrammeCANDifferentiel(bool CAN0, bool CAN1, bool CAN2, bool CAN3) {
    ProgrammeCANDifferentiel(TTabCanDifferentiel{CAN0, CAN1, CAN2, CAN3});
}

void TMoteurRegistreKaltoRX4::ProgrammeCANDifferentiel(const TTabCanDifferentiel& aTab) {
    uint8_t b = 0;
    for (int i = 0; i < 4; ++i)
        if (aTab[static_cast<std::size_t>(i)]) b = static_cast<uint8_t>(b | (1 << i));
    ProgrammeCANDifferentiel(b);
}

void TMoteurRegistreKaltoRX4::ProgrammeVoieGain(int64_t aVoieGain) {
    EcrireRegistre(1, 24, aVoieGain);
    // Each gain change blocks the caller for 50 ms on the engine's clock, so gains are better
    // written together than one by one.
    Horloge().AttendreMs(50);
}

void TMoteurRegistreKaltoRX4::ProgrammeVoieGain(TTypeGain EA0, TTypeGain EA1, TTypeGain EA2, TTypeGain EA3, TTypeGain EA4,
                                                TTypeGain EA5, TTypeGain EA6, TTypeGain EA7) {
    ProgrammeVoieGain(TTabTypeGain{EA0, EA1, EA2, EA3, EA4, EA5, EA6, EA7});
}

void TMoteurRegistreKaltoRX4::ProgrammeVoieGain(const TTabTypeGain& aTab) {
    int64_t v = 0;
    // Three bits per channel, channel 0 lowest. TG_5v, whose value is 4, on channel 2 contributes
    // 4 << 6 = 256.
    for (int i = 0; i < 8; ++i) v |= static_cast<int64_t>(aTab[static_cast<std::size_t>(i)] & 7) << (3 * i);
    ProgrammeVoieGain(v);
}

int TMoteurRegistreKaltoRX4::LectureDirecteVoie(int aVoie) {
    // Each channel has a 16-bit register from address 83 on, so channel 3 is read at 89. The
    // 12-bit reading lies in the upper bits, hence the shift. The channel number is not checked
    // here and must be 0 to 7.
    return static_cast<int>(LireRegistre(static_cast<uint8_t>(83 + 2 * aVoie), 16) >> 4);
}

// Rebuilds the list of channels from the registers. Channels i and i + 4 form a pair, and a pair
// is in conflict when both are active without being differential.
void TMoteurRegistreKaltoRX4::CalculOrdreVoie() {
    const uint8_t actives = static_cast<uint8_t>(LireRegistre(0, 8));
    const uint8_t diff = static_cast<uint8_t>(LireRegistre(12, 8));
    FTableauOrdreVoie.fill(-1);
    bool conflit = false;
    // A single pair in conflict changes the order for all: every active channel is then listed by
    // rising number, so 0, 1 and 4 give 0, 1, 4. Without conflict each pair gives at most one
    // channel, in pair order, so 1 and 4 give 4, 1.
    for (int i = 0; i < 4; ++i)
        conflit = conflit || ((actives >> i & 1) && (actives >> (i + 4) & 1) && !(diff >> i & 1));
    std::size_t r = 0;
    for (int i = 0; i < (conflit ? 8 : 4); ++i) {
        if (conflit) {
            if (actives >> i & 1) FTableauOrdreVoie[r++] = i;
        } else if (actives >> i & 1) {
            // In a differential pair with both channels active, the low one stands for the pair
            // and the upper one is not listed.
            FTableauOrdreVoie[r++] = i;
        } else if (actives >> (i + 4) & 1) {
            FTableauOrdreVoie[r++] = i + 4;
        }
    }
}

// Timing and size.

void TMoteurRegistreKaltoRX4::SetTe(double aTe) { SetNBSkip(static_cast<int64_t>(std::nearbyint(aTe / 1e-7)) - 1); }

// Rounds the count per channel up so that the words of all channels fill whole packets. For N =
// 1000, three channels and packets of 255: 3000 words need 12 packets, 3060 words, hence 1020
// points. The channels and the packet size must be set beforehand.
void TMoteurRegistreKaltoRX4::SetNBPoint(int64_t N) {
    const int64_t d = std::max(NbVoieActive(), 1);
    const int64_t p = std::max<int64_t>(FTaillePaquet, 1);
    const int64_t q = (N * d + p - 1) / p;
    EcrireRegistre(9, 18, (q * p + d - 1) / d);
}

void TMoteurRegistreKaltoRX4::SetTaillePaquet(int aTaille) {
    // What is kept is the size TailleTransfertFifo returns for the request, not the request
    // itself; a negative answer becomes 0, which SetNBPoint then treats as 1.
    FTaillePaquet = static_cast<uint16_t>(std::max(0, FRX4->TailleTransfertFifo(aTaille)));
}

// Any aTailleSeg but -1 is taken as it is. Otherwise the packet holds about 25 ms of samples, as a
// multiple of the channel count: three channels at 1 ms give 3 * 0.025 / 0.001 = 75.
int TMoteurRegistreKaltoRX4::CalculTaillePaquet(int n, int aTailleSeg, double Te) {
    if (aTailleSeg != -1) return aTailleSeg;
    const int d = std::max(n, 1);
    const double brut = Te > 0 ? std::nearbyint(d * 0.025 / Te) : 256.0;
    // The clamp is done on the double, before the conversion, since a very short period could
    // exceed the range of an int.
    int x = static_cast<int>(std::clamp(brut, static_cast<double>(d), 256.0));
    x = (x + d - 1) / d * d;
    // Rounding up can pass the limit: 256 with three channels becomes 258, which is brought back
    // to 255.
    if (x > 256) x -= d;
    return x;
}

// Applies the same conflict rule as CalculOrdreVoie, but to its arguments, without touching the
// box. One such pair imposes 2 µs; otherwise 100 ns, or 200 ns when an output runs and all four
// pairs are in use.
double TMoteurRegistreKaltoRX4::LireTeMin(bool aSortieActive, uint8_t aVoieActive, uint8_t aCANDifferentiel) {
    int positions = 0;
    for (int i = 0; i < 4; ++i) {
        const bool a = aVoieActive >> i & 1, b = aVoieActive >> (i + 4) & 1;
        if (a && b && !(aCANDifferentiel >> i & 1)) return 2e-6;
        if (a || b) ++positions;
    }
    return aSortieActive && positions > 3 ? 2e-7 : 1e-7;
}

// Acquisition.

void TMoteurRegistreKaltoRX4::PreparerAcquisition(double aTe, int64_t aNbpoint, const TTabVoieActive& aTabVoieActive,
                                                  const TTabCanDifferentiel& aTabCanDifferentiel,
                                                  const TTabTypeGain& aTabTypeGain, int aTailleSeg) {
    PiroxDebutTravail();
    // Writes the settings without touching the start bits. The order matters at the end: the
    // packet size depends on the channels and the period, and the point count on the packet size.
    SetTe(aTe);
    ProgrammeVoieActive(aTabVoieActive);
    TTabTypeGain gains = aTabTypeGain;
    // The upper channel of a differential pair is given the gain of the lower one, whatever the
    // caller asked for it.
    for (std::size_t i = 0; i < 4; ++i)
        if (aTabCanDifferentiel[i]) gains[i + 4] = gains[i];
    ProgrammeVoieGain(gains);
    ProgrammeCANDifferentiel(aTabCanDifferentiel);
    // Te() is read back, so the computation uses the period as rounded to the box's 100 ns steps.
    SetTaillePaquet(CalculTaillePaquet(NbVoieActive(), aTailleSeg, Te()));
    SetNBPoint(aNbpoint);
}

void TMoteurRegistreKaltoRX4::ProgrammeTriger(TTypeTrig aTypeTrig, TTypePreTrig aTypePreTrig, bool aFrontMontant,
                                              uint8_t aNumeroVoie, uint16_t aSeuil, uint8_t aHysteresis, int aPreTrig) {
    // Bits 0 and 1 hold the source, bit 2 the rising edge, bit 3 the TP_Souple mode and bits 4 to
    // 6 the channel. A threshold on the rising edge of channel 3 in TP_Souple gives 2 + 4 + 8 + 48
    // = 62.
    int v = aTypeTrig == TT_Externe ? 1 : aTypeTrig == TT_Seuil ? 2 : 0;
    if (aFrontMontant) v += 4;
    if (aTypePreTrig == TP_Souple) v += 8;
    v += (aNumeroVoie & 7) * 16;
    EcrireRegistre(29, 8, v);
    EcrireRegistre(35, 8, aHysteresis);
    EcrireRegistre(30, 12, aSeuil);
    EcrireRegistre(32, 18, aPreTrig);
}

void TMoteurRegistreKaltoRX4::StopAcquisitionEmission(bool aADC, bool aDac0, bool aDac1) {
    // A false argument means "leave as it is", not "keep running": only the converters named are
    // cleared.
    int r = static_cast<int>(LireRegistre(36, 8));
    if (aADC) r &= ~1;
    if (aDac0) r &= ~2;
    if (aDac1) r &= ~4;
    EcrireRegistre(36, 8, r);
}

void TMoteurRegistreKaltoRX4::StartAcquisitionEmission(bool aADC, bool aDac0, bool aDac1) {
    // Stopping comes first, then emptying the FIFO, then starting, so that sample 0 belongs to the
    // new run. The reading position is reset even when only outputs are started.
    StopAcquisitionEmission(aADC, aDac0, aDac1);
    InitLectureDesPoint();
    int r = static_cast<int>(LireRegistre(36, 8));
    if (aADC) r |= 1;
    if (aDac0) r |= 2;
    if (aDac1) r |= 4;
    // One write raises all the requested bits together, instead of starting the converters one
    // after the other.
    EcrireRegistre(36, 8, r);
}

void TMoteurRegistreKaltoRX4::SetBit36(int bit, bool v) {
    int r = static_cast<int>(LireRegistre(36, 8));
    // The other bits are rewritten as read, so starting one function leaves the others as they
    // were.
    r = v ? (r | (1 << bit)) : (r & ~(1 << bit));
    EcrireRegistre(36, 8, r);
}

void TMoteurRegistreKaltoRX4::SetStartCAN(bool v) {
    // Emptying comes before the start bit; done after, it could discard the first samples of the
    // run.
    if (v) InitLectureDesPoint();
    SetBit36(0, v);
}

// True only when both outputs are started; with one bit alone, 0x02 for example, it is false.
bool TMoteurRegistreKaltoRX4::StartDAC() { return (LireRegistre(36, 8) & 6) == 6; }

void TMoteurRegistreKaltoRX4::SetStartDAC(bool v) {
    int r = static_cast<int>(LireRegistre(36, 8));
    r = v ? (r | 6) : (r & ~6);
    EcrireRegistre(36, 8, r);
}

// The buffer's numbering and IndexLecture must return to 0 together, or the next LireUnPoint would
// ask for an index of the previous run.
void TMoteurRegistreKaltoRX4::InitLectureDesPoint() {
    FBufferRX4->Clear(true);
    IndexLecture = 0;
    fErreurLecture = EL_Aucune;
}

// This is not a mere test: it may read the FIFO, and the new block then replaces the one held.
bool TMoteurRegistreKaltoRX4::PointsPresent(int64_t Index) {
    FBufferRX4->Remplir(Index);
    return FBufferRX4->Present(Index);
}

// Returns at once if the sample is held; otherwise polls until it comes or one of three causes
// ends the wait, kept in fErreurLecture. An index older than the current block cannot come back,
// so samples have to be asked for in rising order.
bool TMoteurRegistreKaltoRX4::AttenteReceptionDesPoints(int64_t Index, bool aProcessMessage) {
    if (aProcessMessage) PiroxTraiterMessages();
    if (PointsPresent(Index)) return true;
    THorlogeQ7& horloge = Horloge();
    // A packet's worth of samples may take a while to come at slow rates: the deadline counts from
    // the last sample that arrived, beyond that time.
    const double te = std::max(Te(), 1e-7);
    // One packet's duration in ms, capped at one hour. With 256 samples at 1 ms and the default
    // 2000 ms, the whole delay is about 2256 ms.
    const uint64_t paquet = static_cast<uint64_t>(std::min(3.6e6, FTaillePaquet * te * 1000.0));
    const uint64_t delai = DelaiSansEchantillonMs + paquet;
    uint64_t limite = horloge.Millisecondes() + delai;
    int64_t niveau = FBufferRX4->Niveau;
    for (int passe = 0;; ++passe) {
        if (aProcessMessage) PiroxTraiterMessages();
        if (PointsPresent(Index)) return true;
        // Escape is looked at only from the 101st pass on, so a short wait ends without it.
        if (passe >= 100 && PiroxEscapeEnfonce()) {
            fErreurLecture = EL_ArretUtilisateur;
            return false;
        }
        // Any progress renews the deadline, even if Index itself is still far off; only a silence
        // of the full delay ends the wait.
        if (FBufferRX4->Niveau != niveau) {
            niveau = FBufferRX4->Niveau;
            limite = horloge.Millisecondes() + delai;
        }
        TRX4_Driver* driver = FRX4->Driver();
        // Tested after the points, so a sample that has already arrived is returned even if the
        // box has just gone.
        if (!driver || !driver->PresentProgramme()) {
            fErreurLecture = EL_BoitierAbsent;
            return false;
        }
        if (horloge.Millisecondes() >= limite) {
            fErreurLecture = EL_Delai;
            return false;
        }
        horloge.Ceder();
    }
}

bool TMoteurRegistreKaltoRX4::LireUnPoint(uint16_t* aData, int aNumeroVoie) {
    // The position moves on even after a failed wait, so the next call asks for the following
    // sample. *aData holds a sample only when the result is true.
    const bool arrive = AttenteReceptionDesPoints(IndexLecture, ProcessMessages);
    if (arrive) *aData = FBufferRX4->ValeurPoint(IndexLecture);
    ++IndexLecture;
    // A sample is 12 bits in the upper part of the word: 0xABC0 becomes 0xABC. In frequency mode
    // channel 3 uses the whole word and is left unshifted.
    if (!(ModeFrequence && aNumeroVoie == 3)) *aData = static_cast<uint16_t>(*aData >> 4);
    return arrive;
}

// Reads a chosen index and leaves IndexLecture alone. It still moves the shared buffer forward, so
// a jump ahead can make the samples LireUnPoint would ask for next unavailable.
bool TMoteurRegistreKaltoRX4::LireUnPointEx(int64_t aNumeroPoint, uint16_t* aData, int aNumeroVoie) {
    const bool arrive = AttenteReceptionDesPoints(aNumeroPoint, ProcessMessages);
    if (arrive) *aData = FBufferRX4->ValeurPoint(aNumeroPoint);
    if (!(ModeFrequence && aNumeroVoie == 3)) *aData = static_cast<uint16_t>(*aData >> 4);
    return arrive;
}

std::string TMoteurRegistreKaltoRX4::MessageErreurLecture() const {
    switch (fErreurLecture) {
    case EL_ArretUtilisateur: return "Arrêt par l'utilisateur";
    case EL_Delai: return "Le boîtier RX4 n'envoie plus de mesures";
    case EL_BoitierAbsent: return "Le boîtier RX4 n'est plus connecté";
    default: return std::string();
    }
}

// Places the trigger threshold between two readings by linear interpolation: a threshold of 2048
// between 2000 and 2100 gives -48 / 100 = -0.48. Equal readings would divide by zero and give 0.
double TMoteurRegistreKaltoRX4::DecalageSynchroAnalogique() {
    const double s = static_cast<double>(LireRegistre(30, 12));
    const double b = static_cast<double>(LireRegistre(107, 16) >> 4);
    const double c = static_cast<double>(LireRegistre(109, 16) >> 4);
    if (b == c) return 0;
    return -(s - b) / (c - b);
}

// Outputs.

int TMoteurRegistreKaltoRX4::DAC(int aIndex) {
    if (aIndex == 0) return static_cast<int>(LireRegistre(100, 12));
    if (aIndex == 1) return static_cast<int>(LireRegistre(102, 12));
    return 0;
}

void TMoteurRegistreKaltoRX4::SetDAC(int aIndex, int aValeur) {
    if (aIndex == 0) EcrireRegistre(100, 12, aValeur);
    else if (aIndex == 1) EcrireRegistre(102, 12, aValeur);
}

double TMoteurRegistreKaltoRX4::DAC_Reel(int aIndex) {
    if (aIndex != 0 && aIndex != 1) return 0;
    const TCalibrageRX4& c = FRX4->CalibrageRX4();
    return (DAC(aIndex) - c.Offset_SA[aIndex]) / c.Ampli_SA[aIndex];
}

void TMoteurRegistreKaltoRX4::SetDAC_Reel(int aIndex, double aVolts) {
    // The index is checked here because SA_VoltToBin takes any number other than 1 as output 0.
    if (aIndex != 0 && aIndex != 1) return;
    SetDAC(aIndex, SA_VoltToBin(aVolts, aIndex));
}

double TMoteurRegistreKaltoRX4::SA_BinToVolt(int aValueBin, int aNumeroSA) const {
    const TCalibrageRX4& c = FRX4->CalibrageRX4();
    const std::size_t n = aNumeroSA == 1 ? 1 : 0;
    // The calibration is undone first, then the extra gain and offset are applied. With offset
    // 2048, 200 steps per volt, AmpliSupSA 2 and OffsetSupSA 0.5, the value 2248 gives 1 * 2 + 0.5
    // = 2.5 V.
    return ((aValueBin - c.Offset_SA[n]) / c.Ampli_SA[n]) * AmpliSupSA + OffsetSupSA;
}

int TMoteurRegistreKaltoRX4::SA_VoltToBin(double aValueVolt, int aNumeroSA) const {
    const TCalibrageRX4& c = FRX4->CalibrageRX4();
    const std::size_t n = aNumeroSA == 1 ? 1 : 0;
    const double brut = ((aValueVolt - OffsetSupSA) / AmpliSupSA) * c.Ampli_SA[n] + c.Offset_SA[n];
    // NaN passes through the clamp and has no defined conversion to int, so it is caught before.
    // Values out of range end at 0 or 4095.
    if (std::isnan(brut)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(brut, 0.0, 4095.0)));
}

void TMoteurRegistreKaltoRX4::PreparerEmmision(double aTe, int aIndexDac, int aNbpoint, const void* aPtr,
                                               bool aTableauReel, bool aPermanent) {
    // The period and the waveform each stop the output while they are written and put its start
    // bit back, so an output that was stopped is still stopped afterwards.
    ProgrammeTeDAC(aIndexDac, aTe);
    ProgrammeModeDAC(aIndexDac, aPermanent);
    RemplirDAC(aIndexDac, aNbpoint, aPtr, aTableauReel);
}

void TMoteurRegistreKaltoRX4::ProgrammeRemplissageDAC(int aIndexDac, int aNbpoint) {
    const int64_t n = std::clamp<int64_t>(aNbpoint, 0, rx4::MOTS_MEMOIRE_DAC);
    // Output 0 fills the memory from the bottom and the other from the top: 100 points take the
    // first or the last 100 addresses. The two waveforms stay apart only while their lengths add
    // up to no more than MOTS_MEMOIRE_DAC.
    if (aIndexDac == 0) {
        SetDAC_Remplissage_ADR_Debut(0);
        SetDAC_Remplissage_ADR_Fin(n - 1);
        EcrireRegistre(13, 18, n);
    } else {
        SetDAC_Remplissage_ADR_Debut(rx4::MOTS_MEMOIRE_DAC - n);
        SetDAC_Remplissage_ADR_Fin(rx4::MOTS_MEMOIRE_DAC - 1);
        EcrireRegistre(16, 18, n);
    }
}

void TMoteurRegistreKaltoRX4::SetDAC_Remplissage(bool ouvert) {
    int r = static_cast<int>(LireRegistre(69, 8));
    r = ouvert ? (r | 1) : (r & ~1);
    EcrireRegistre(69, 8, r);
}

// aPtr must point to at least aNbpoint doubles when aTableauReel is true, and to as many 16-bit
// words otherwise. The output is stopped during the filling.
void TMoteurRegistreKaltoRX4::RemplirDAC(int aIndexDac, int aNbpoint, const void* aPtr, bool aTableauReel) {
    const int bit = aIndexDac == 0 ? 1 : 2;
    const bool demarre = Bit36(bit);
    SetBit36(bit, false);
    // The destructor puts the start bit back on every way out, including an exception from a
    // register or FIFO write.
    struct TRestaure {
        TMoteurRegistreKaltoRX4& m;
        int bit;
        bool v;
        ~TRestaure() { m.SetBit36(bit, v); }
    } restaure{*this, bit, demarre};
    // The waveform memory holds at most this many points.
    const int n = std::clamp<int>(aNbpoint, 0, static_cast<int>(rx4::MOTS_MEMOIRE_DAC));
    ProgrammeRemplissageDAC(aIndexDac, n);
    // Filling is opened after the address range is set and closed after the last word is sent.
    SetDAC_Remplissage(true);
    std::array<uint16_t, rx4::MOTS_FIFO> bloc{};
    int dans = 0;
    for (int k = 0; k < n; ++k) {
        // Volts go through the calibration of this output; raw words are taken as they are, and
        // the mask below keeps 12 bits of either.
        const int brut = aTableauReel ? SA_VoltToBin(static_cast<const double*>(aPtr)[k], aIndexDac)
                                      : static_cast<const uint16_t*>(aPtr)[k];
        bloc[static_cast<std::size_t>(dans++)] = static_cast<uint16_t>(brut & 0xFFF);
        if (dans == rx4::MOTS_FIFO) {
            FRX4->EcrireFifo(bloc.data(), dans);
            dans = 0;
        }
    }
    // The last block is usually incomplete and is sent with its own length; nothing is sent when
    // the points ended on a full block.
    if (dans > 0) FRX4->EcrireFifo(bloc.data(), dans);
    SetDAC_Remplissage(false);
}

void TMoteurRegistreKaltoRX4::ProgrammeTeDAC(int aIndexDac, double aTe) {
    // The period counts in steps of 200 ns, stored minus one: 1 ms gives 5000 - 1 = 4999, and the
    // 200 ns minimum gives 0.
    const double t = std::max(aTe, 2e-7);
    const int bit = aIndexDac == 0 ? 1 : 2;
    const bool demarre = Bit36(bit);
    SetBit36(bit, false);
    EcrireRegistre(aIndexDac == 0 ? 19 : 24, 40, static_cast<int64_t>(std::nearbyint(t * 5000000.0)) - 1);
    SetBit36(bit, demarre);
}

void TMoteurRegistreKaltoRX4::ProgrammeModeDAC(int aIndexDac, bool aPermanent) {
    int r = static_cast<int>(LireRegistre(76, 8));
    const int bit = 1 << (aIndexDac == 0 ? 0 : 1);
    // The register's bit has the opposite sense: clear for permanent, set otherwise. The other
    // output's bit is kept.
    r = aPermanent ? (r & ~bit) : (r | bit);
    EcrireRegistre(76, 8, r);
}

// Ports and timer.

void TMoteurRegistreKaltoRX4::SetPort_B_Low_Output(bool v) {
    int r = static_cast<int>(LireRegistre(61, 8));
    EcrireRegistre(61, 8, v ? (r | 1) : (r & ~1));
}

void TMoteurRegistreKaltoRX4::SetPort_B_High_Output(bool v) {
    int r = static_cast<int>(LireRegistre(61, 8));
    EcrireRegistre(61, 8, v ? (r | 2) : (r & ~2));
}

void TMoteurRegistreKaltoRX4::ProgrammeTimer(TModeTimer aModeTimer, bool aFrontMontant, bool aFrontDescendant,
                                             int aEntreeTimer) {
    // Bit 0 selects counting, bits 1 and 2 the edges, and the input number starts at bit 3.
    // Counting rising edges on input 2 gives 1 + 2 + 16 = 19.
    const int v = (aModeTimer == MT_Compteur ? 1 : 0) + 2 * aFrontMontant + 4 * aFrontDescendant + 8 * aEntreeTimer;
    EcrireRegistre(38, 8, v & 0xFF);
}

void TMoteurRegistreKaltoRX4::RAZTimer() {
    const int r = static_cast<int>(LireRegistre(36, 8));
    // The reset is a pulse on bit 6, raised then lowered. Both writes start from the same reading,
    // so the other bits do not change.
    EcrireRegistre(36, 8, r | 0x40);
    EcrireRegistre(36, 8, r & ~0x40);
}

void TMoteurRegistreKaltoRX4::SetHysteresisTimer(double s) {
    // In units of 10 ns: 1 µs is stored as 100. The 32 bits reach about 42.9 s; beyond that the
    // upper bits are lost.
    EcrireRegistre(39, 32, static_cast<int64_t>(std::nearbyint(s / 1e-8)));
}

void TMoteurRegistreKaltoRX4::SetTempsComptageTimer(double s) {
    EcrireRegistre(43, 48, static_cast<int64_t>(std::nearbyint(s / 1e-8)));
}

// Identification and calibration.

std::string TMoteurRegistreKaltoRX4::VersionFPGA() {
    const int v = static_cast<int>(LireRegistre(118, 8));
    // The upper three bits are the major number and the lower five the minor one: 0x45 reads as
    // "2.5".
    return std::to_string(v >> 5 & 7) + "." + std::to_string(v & 31);
}

double TMoteurRegistreKaltoRX4::EA_BinToVolt(int aValueBin, int aNumeroVoie, TTypeGain aTypeGain, bool aModeDiff) const {
    const int voie = std::clamp(aNumeroVoie, 0, 7);
    if (ModeFrequence && voie == 3) {
        if (aValueBin == 0) return std::numeric_limits<double>::quiet_NaN();
        // In frequency mode the value counts 10 ns steps, two fewer than the period: 998 means
        // 1000 steps, 10 µs, hence 100 kHz. The result is in hertz, not volts.
        return 1.0 / ((aValueBin + 2) * 1e-8);
    }
    const TCalibrageRX4& c = FRX4->CalibrageRX4();
    const int g = EmplacementGainRX4(aTypeGain);
    // A differential input is read through its pair's offsets (pairs 0..3).
    const double offset = aModeDiff ? c.Offset_EADiff[voie % 4][g] : c.Offset_EA[voie][g];
    // The slope is shared by channels i and i + 4, the offset is not. With 0.005 V per step and an
    // offset of -10 V, 2048 gives 0.24 V.
    return aValueBin * static_cast<double>(c.Ampli_EA[voie % 4][g]) + offset;
}

int TMoteurRegistreKaltoRX4::EA_VoltToBin(double aValueVolt, int aNumeroVoie, TTypeGain aTypeGain, bool aModeDiff) const {
    const int voie = std::clamp(aNumeroVoie, 0, 7);
    if (ModeFrequence && voie == 3) {
        // Neither zero nor NaN has a period that could be computed, so both give 0 before the
        // division.
        if (aValueVolt == 0 || std::isnan(aValueVolt)) return 0;
        const double brut = std::nearbyint(1.0 / (aValueVolt * 1e-8) - 2);
        return static_cast<int>(std::clamp(brut, 0.0, 1048575.0)) >> 4;
    }
    const TCalibrageRX4& c = FRX4->CalibrageRX4();
    const int g = EmplacementGainRX4(aTypeGain);
    const double offset = aModeDiff ? c.Offset_EADiff[voie % 4][g] : c.Offset_EA[voie][g];
    const double brut = std::nearbyint((aValueVolt - offset) / c.Ampli_EA[voie % 4][g]);
    // NaN is caught before the clamp, as in SA_VoltToBin; other values are limited to the 12-bit
    // range.
    if (std::isnan(brut)) return 0;
    return static_cast<int>(std::clamp(brut, 0.0, 4095.0));
}
