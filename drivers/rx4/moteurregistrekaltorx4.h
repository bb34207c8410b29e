// The RX4 box's features as operations on its register file and its sample FIFO: channels, gains and
// differential pairs, timing, trigger, converters, direct readings, DAC values and waveforms, ports,
// timer, FPGA identification, and the conversions between raw values and volts.
#pragma once

#include "drivers/rx4/rx4.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// The values are the gain codes themselves: ProgrammeVoieGain writes them as three bits per
// channel. Reordering the names would change the gains programmed in the box.
enum TTypeGain { TG_10v, TG_2v, TG_02v, TG_GND1, TG_5v, TG_1v, TG_01v, TG_GND2 };
enum TTypeTrig { TT_Aucun, TT_Externe, TT_Seuil };
// TP_Souple sets a bit in the trigger register although its value here is 0; ProgrammeTriger
// compares by name.
enum TTypePreTrig { TP_Souple, TP_Rigide };
enum TModeTimer { MT_Chronometre, MT_Compteur };

using TTabVoieActive = std::array<bool, 8>;
using TTabCanDifferentiel = std::array<bool, 4>;
using TTabTypeGain = std::array<TTypeGain, 8>;
using TFifoRX4 = std::array<uint16_t, 256>;

// The calibration slot of a gain (10 V, 5 V, 1 V, 0.2 V; every other gain uses the first).
int EmplacementGainRX4(TTypeGain g);

// The last FIFO block read, with the sample indexes it covers.
class TBufferRX4 {
public:
    // The reference is kept, not owned, so the TRX4 must outlive the buffer.
    explicit TBufferRX4(TRX4& rx4) : FRX4(rx4) {}
    void Clear(bool aViderFifo);
    void Remplir(int64_t Index);
    // The raw word of a sample, 0xFFFF when it is not (or no longer) held.
    uint16_t ValeurPoint(int64_t Index);
    // The block covers NiveauDebutTab up to, but not including, Niveau; after Clear both are 0 and
    // nothing is present.
    bool Present(int64_t Index) const { return Index >= NiveauDebutTab && Index < Niveau; }

    // Only the first Niveau - NiveauDebutTab words belong to the current block; the rest are left
    // over from earlier ones.
    TFifoRX4 Tab{};
    // Counts the words received since the last Clear, and so is also the index of the next one to
    // come.
    int64_t Niveau = 0;
    int64_t NiveauDebutTab = 0;

private:
    TRX4& FRX4;
};

// Why the last wait for samples ended without them.
enum TErreurLectureRX4 { EL_Aucune, EL_ArretUtilisateur, EL_Delai, EL_BoitierAbsent };

// Owns the link to the box and the sample buffer built on it. It takes no lock of its own, and
// many settings are a read followed by a write of the same register, so calls from several threads
// must be serialised by the caller.
class TMoteurRegistreKaltoRX4 {
public:
    TMoteurRegistreKaltoRX4();
    ~TMoteurRegistreKaltoRX4();
    // A copy could not share the two owned objects, and the buffer refers to one particular TRX4.
    TMoteurRegistreKaltoRX4(const TMoteurRegistreKaltoRX4&) = delete;
    TMoteurRegistreKaltoRX4& operator=(const TMoteurRegistreKaltoRX4&) = delete;

    // Writing registers 0 or 12 directly, here or by EcrireRegistre, bypasses the recomputation of
    // the channel order, and TableauOrdreVoie then no longer matches the box.
    TRX4& RX4() { return *FRX4; }

    void EcrireRegistre(uint8_t aADRBase, uint8_t aNombreBit, int64_t aValeur);
    int64_t LireRegistre(uint8_t aADRBase, uint8_t aNombreBit);
    // Acts on FRX4 only: the packet size, the channel order and the reading position held here
    // keep their values.
    void Reset() { FRX4->Reset(); }
    static uint8_t BoolToByte(bool b) { return b ? 1 : 0; }
    static bool ByteToBool(uint8_t b) { return b != 0; }

    // Inputs.
    void ProgrammeVoieActive(uint8_t aVoieActive);
    void ProgrammeVoieActive(bool EA0, bool EA1, bool EA2, bool EA3, bool EA4, bool EA5, bool EA6, bool EA7);
    void ProgrammeVoieActive(const TTabVoieActive& aTab);
    uint8_t LireVoieActive();
    int NbVoieActive();
    void ProgrammeCANDifferentiel(uint8_t aCANDifferentiel);
    void ProgrammeCANDifferentiel(bool CAN0, bool CAN1, bool CAN2, bool CAN3);
    void ProgrammeCANDifferentiel(const TTabCanDifferentiel& aTab);
    void ProgrammeVoieGain(int64_t aVoieGain);
    void ProgrammeVoieGain(TTypeGain EA0, TTypeGain EA1, TTypeGain EA2, TTypeGain EA3, TTypeGain EA4, TTypeGain EA5,
                           TTypeGain EA6, TTypeGain EA7);
    void ProgrammeVoieGain(const TTabTypeGain& aTab);
    int LectureDirecteVoie(int aVoie);
    // Channel numbers in order, ended by -1 when fewer than eight are listed.
    const std::array<int, 8>& TableauOrdreVoie() const { return FTableauOrdreVoie; }

    // Timing and size.
    int64_t NBSkip() { return LireRegistre(4, 40); }
    void SetNBSkip(int64_t v) { EcrireRegistre(4, 40, v); }
    // The register holds the number of 100 ns steps minus one: 9 means 1 µs. SetTe does the
    // reverse, rounding to the nearest step.
    double Te() { return static_cast<double>(NBSkip() + 1) * 1e-7; }
    void SetTe(double aTe);
    int64_t NBPoint() { return LireRegistre(9, 18); }
    // Uses the channel count and packet size in force at the call, so changing either afterwards
    // calls for setting the points again.
    void SetNBPoint(int64_t N);
    uint16_t TaillePaquet() const { return FTaillePaquet; }
    void SetTaillePaquet(int aTaille);
    static int CalculTaillePaquet(int n, int aTailleSeg, double Te);
    static double LireTeMin(bool aSortieActive, uint8_t aVoieActive, uint8_t aCANDifferentiel);

    // Acquisition.
    void PreparerAcquisition(double aTe, int64_t aNbpoint, const TTabVoieActive& aTabVoieActive,
                             const TTabCanDifferentiel& aTabCanDifferentiel, const TTabTypeGain& aTabTypeGain,
                             int aTailleSeg);
    void ProgrammeTriger(TTypeTrig aTypeTrig, TTypePreTrig aTypePreTrig, bool aFrontMontant, uint8_t aNumeroVoie,
                         uint16_t aSeuil, uint8_t aHysteresis, int aPreTrig);
    void StartAcquisitionEmission(bool aADC, bool aDac0, bool aDac1);
    void StopAcquisitionEmission(bool aADC, bool aDac0, bool aDac1);
    bool StartCAN() { return Bit36(0); }
    void SetStartCAN(bool v);
    // Mind the numbering: bit 1 is the output with index 0 elsewhere, and bit 2 the one with index
    // 1. StartDAC1 therefore goes with DAC0, and StartDAC2 with DAC1.
    bool StartDAC1() { return Bit36(1); }
    void SetStartDAC1(bool v) { SetBit36(1, v); }
    bool StartDAC2() { return Bit36(2); }
    void SetStartDAC2(bool v) { SetBit36(2, v); }
    bool StartDAC();
    void SetStartDAC(bool v);
    bool StartTimer() { return Bit36(3); }
    void SetStartTimer(bool v) { SetBit36(3, v); }
    bool LectureDirecte() { return Bit36(4); }
    void SetLectureDirecte(bool v) { SetBit36(4, v); }
    bool LatchLectureDirecte() { return Bit36(5); }
    void SetLatchLectureDirecte(bool v) { SetBit36(5, v); }
    // Bit 7; bit 6 between this and the direct-reading bits is the one RAZTimer pulses.
    bool ModePermanent() { return Bit36(7); }
    void SetModePermanent(bool v) { SetBit36(7, v); }
    void InitLectureDesPoint();
    bool PointsPresent(int64_t Index);
    // Waits for sample Index; false when Escape, the deadline or the box's absence ended the wait.
    bool AttenteReceptionDesPoints(int64_t Index, bool aProcessMessage);
    bool LireUnPoint(uint16_t* aData, int aNumeroVoie);
    bool LireUnPointEx(int64_t aNumeroPoint, uint16_t* aData, int aNumeroVoie);
    int VoieActiveDirecte() { return static_cast<int>(LireRegistre(115, 8)); }
    void SetVoieActiveDirecte(int v) { EcrireRegistre(115, 8, v); }
    double DecalageSynchroAnalogique();
    // The register counts steps of 12.5 ns: 80 means 1 µs.
    double DecalageSynchroExterne() { return static_cast<double>(LireRegistre(111, 32)) * 12.5e-9; }
    // Kept until InitLectureDesPoint clears it, so a later wait that succeeds does not erase it.
    TErreurLectureRX4 ErreurLecture() const { return fErreurLecture; }
    // The French text of the last failed wait (empty when none).
    std::string MessageErreurLecture() const;

    // Outputs.
    int DAC(int aIndex);
    void SetDAC(int aIndex, int aValeur);
    int DAC0() { return DAC(0); }
    void SetDAC0(int v) { SetDAC(0, v); }
    int DAC1() { return DAC(1); }
    void SetDAC1(int v) { SetDAC(1, v); }
    double DAC_Reel(int aIndex);
    void SetDAC_Reel(int aIndex, double aVolts);
    double SA_BinToVolt(int aValueBin, int aNumeroSA) const;
    int SA_VoltToBin(double aValueVolt, int aNumeroSA) const;
    void PreparerEmmision(double aTe, int aIndexDac, int aNbpoint, const void* aPtr, bool aTableauReel, bool aPermanent);
    void RemplirDAC(int aIndexDac, int aNbpoint, const void* aPtr, bool aTableauReel);
    void ProgrammeRemplissageDAC(int aIndexDac, int aNbpoint);
    void ProgrammeTeDAC(int aIndexDac, double aTe);
    void ProgrammeModeDAC(int aIndexDac, bool aPermanent);
    // Reads bit 1 of the register, whereas SetDAC_Remplissage writes bit 0.
    bool DAC_Remplissage_Actif() { return LireRegistre(69, 8) & 2; }
    void SetDAC_Remplissage(bool ouvert);
    int64_t DAC_Remplissage_ADR_Debut() { return LireRegistre(70, 18); }
    void SetDAC_Remplissage_ADR_Debut(int64_t v) { EcrireRegistre(70, 18, v); }
    int64_t DAC_Remplissage_ADR_Fin() { return LireRegistre(73, 18); }
    // The end address is inclusive: 100 points from address 0 end at 99.
    void SetDAC_Remplissage_ADR_Fin(int64_t v) { EcrireRegistre(73, 18, v); }

    // Ports and timer.
    uint8_t Port_B() { return static_cast<uint8_t>(LireRegistre(63, 8)); }
    void SetPort_B(uint8_t v) { EcrireRegistre(63, 8, v); }
    uint8_t Port_C() { return static_cast<uint8_t>(LireRegistre(64, 8)); }
    void SetPort_C(uint8_t v) { EcrireRegistre(64, 8, v); }
    uint8_t GetPort_C_Output() { return static_cast<uint8_t>(LireRegistre(62, 8)); }
    void SetPort_C_Output(uint8_t v) { EcrireRegistre(62, 8, v); }
    bool Port_B_Low_Output() { return LireRegistre(61, 8) & 1; }
    void SetPort_B_Low_Output(bool v);
    bool Port_B_High_Output() { return LireRegistre(61, 8) & 2; }
    void SetPort_B_High_Output(bool v);
    // Writes the whole register, both halves at once and the other bits to 0, unlike the two
    // single setters, which keep what they do not change.
    void Port_B_Output(bool aLow, bool aHigh) { EcrireRegistre(61, 8, 2 * aHigh + aLow); }
    void ProgrammeTimer(TModeTimer aModeTimer, bool aFrontMontant, bool aFrontDescendant, int aEntreeTimer);
    void RAZTimer();
    double HysteresisTimer() { return static_cast<double>(LireRegistre(39, 32)) * 1e-8; }
    void SetHysteresisTimer(double s);
    double TempsComptageTimer() { return static_cast<double>(LireRegistre(43, 48)) * 1e-8; }
    void SetTempsComptageTimer(double s);
    int64_t ResultatTimer() { return LireRegistre(77, 48); }
    // The 10 ns factor is applied whatever mode ProgrammeTimer has set; the plain count comes from
    // ResultatTimer.
    double ResultatTempsTimer() { return static_cast<double>(ResultatTimer()) * 1e-8; }
    bool TimerEnCours() { return LireRegistre(37, 8) & 2; }

    // Identification and calibration.
    std::string VersionFPGA();
    int TypeFPGA() { return static_cast<int>(LireRegistre(119, 8)); }
    double EA_BinToVolt(int aValueBin, int aNumeroVoie, TTypeGain aTypeGain, bool aModeDiff) const;
    int EA_VoltToBin(double aValueVolt, int aNumeroVoie, TTypeGain aTypeGain, bool aModeDiff) const;
    // Takes a snapshot for the caller. The volt conversions read FRX4's own calibration, so
    // changing the copy has no effect on them.
    void CopieCalibrage() { fMemCalibrageRX4 = FRX4->CalibrageRX4(); }
    const TCalibrageRX4& MemCalibrageRX4() const { return fMemCalibrageRX4; }
    void SetMemCalibrageRX4(const TCalibrageRX4& c) { fMemCalibrageRX4 = c; }

    // Passed by LireUnPoint and LireUnPointEx to the wait, which then handles pending messages at
    // each pass.
    bool ProcessMessages = false;
    // Changes how channel 3 is read and converted, but writes nothing to the box.
    bool ModeFrequence = false;
    // SA_VoltToBin divides by this gain, so it must not be zero.
    double AmpliSupSA = 1.0;
    double OffsetSupSA = 0.0;
    // Index of the next sample LireUnPoint asks for; it grows by one per call, arrived or not.
    int64_t IndexLecture = 0;
    TBufferRX4& BufferRX4() { return *FBufferRX4; }
    // Longest wait without a new sample beyond one packet's time (ms).
    uint64_t DelaiSansEchantillonMs = 2000;

private:
    // The shift binds tighter than the mask, so this is (register >> bit) & 1. Each call reads the
    // register again.
    bool Bit36(int bit) { return LireRegistre(36, 8) >> bit & 1; }
    void SetBit36(int bit, bool v);
    void CalculOrdreVoie();
    THorlogeQ7& Horloge();

    // Declared before FBufferRX4, which holds a reference to it: members are built in this order
    // and destroyed in reverse.
    std::unique_ptr<TRX4_DirectSansDLL> FRX4;
    uint16_t FTaillePaquet = 256;
    TCalibrageRX4 fMemCalibrageRX4{};
    // All zero here, which would mean channel 0 everywhere; the constructor fills it with -1.
    std::array<int, 8> FTableauOrdreVoie{};
    std::unique_ptr<TBufferRX4> FBufferRX4;
    TErreurLectureRX4 fErreurLecture = EL_Aucune;
};
