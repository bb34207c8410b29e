// Engine of one Q7 card: owns the link to the box, knows its calibration and model, converts raw
// values to volts and back, turns an acquisition request into the box's six orders, starts and
// stops the box, offers its service commands and drives its smart-sensor bus.
#pragma once

#include "drivers/usb/capteurslotq7.h"
#include "drivers/usb/decodeurfluxq7.h"
#include "drivers/usb/memorisationdesordres.h"
#include "drivers/usb/q7_ex.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

enum TTypeAcquisition { TA_HightFast = 0, TA_Fast = 1, TA_Medium = 2, TA_Slow = 3, TA_Continue = 4 };
enum TTypeTrig { TT_Aucun = 0, TT_Seuil = 1, TT_Externe = 2 };

// Channel list of the engine: nine framework channel numbers (inputs 0-7, output 16); unused
// places hold a number outside 0..16 (128).
using TListeVoiesQ7 = std::array<int, 9>;
inline constexpr int Q7_VOIE_SORTIE = 16;
inline constexpr int Q7_VOIE_INUTILISEE = 128;
// The box's memory, in words (the points of all places of a run held in memory).
inline constexpr int Q7_MEMOIRE_POINTS = 32000;
// Longest period of the box (µs): the timing field of a slow run is four hex digits of ms.
inline constexpr double Q7_TE_MAXIMUM = 65536000.0;

// Library-wide engine state, shared by every engine of the library.
struct TEtatMoteurQ7 {
    std::array<double, 8> Gain{};
    std::array<double, 8> Offset{};
    double GainDAC = 380.93023255813955;
    double OffsetDAC = 2047.5;
    std::string VersionFirmware;
    // Starts true: the first presence test loads calibration and identity even when the link was
    // already open (the engine opens it when created).
    bool ReinitNecessaire = true;
    // Sensor identifier of each input (0 for 0-3; 768 + 256 x mode + type or -1 for 4-7).
    std::array<int, 8> IdentifiantsCapteurs{0, 0, 0, 0, -1, -1, -1, -1};
    bool IdentificationEnCours = false;
};
TEtatMoteurQ7& EtatMoteurQ7();

// Settings of the card's acquisition object that the conversions read (per sensor slot).
struct TReglagesCapteursQ7 {
    std::array<bool, 4> fModeCO2{};
    std::array<double, 4> fDecalage_CO2{};
    double k_KRZ = 1.0;
};

class TMoteurKaltoQ7 {
public:
    explicit TMoteurKaltoQ7(void* AParent = nullptr);
    ~TMoteurKaltoQ7();
    TMoteurKaltoQ7(const TMoteurKaltoQ7&) = delete;
    TMoteurKaltoQ7& operator=(const TMoteurKaltoQ7&) = delete;

    // Presence and identity.
    bool SystemePresentEx(bool aQ7_et_Q7B);
    void ChargerCalibration();
    void CalibrationParDefaut();
    static std::string DeduireTypeCarte(const std::string& numeroSerie);
    std::string NumSerie();
    std::string DateEtalonnage();
    std::string VersionFirmware();

    // Conversions.
    double AmpliCAN(int voie) const;
    double OffsetCAN(int voie) const;
    double AmpliDAC() const;
    double OffsetDAC() const;
    double CAN_NumeriqueToAnalogique(int aValeur, int aNumeroVoie);
    int CAN_AnalogiqueToNumerique(int aNumeroVoie, double aValeur);
    int DAC_AnalogiqueToNumerique(double aValeur) const;
    double DAC_NumeriqueToAnalogique(int aValeur) const;
    // Volt range of an input for the current model.
    static double MinVolts(int voie);
    static double MaxVolts(int voie);
    static int MaxBrut(int voie) { return voie < 4 ? 4095 : 1023; }
    // The conversion of one place of the channel list (channel 0-7, or 16 the output) for the
    // bulk decoder: the same values as CAN_NumeriqueToAnalogique.
    TConversionPlaceQ7 ConversionPlace(int voie);

    // Acquisition orders.
    static std::array<int, 5> CodesVoies(const TListeVoiesQ7& liste);
    static int NombreVoiesActives(const std::array<int, 5>& codes);
    double LireDureeMinimale(const TListeVoiesQ7& liste) const;
    double DureeTeMin(int NbVoie, int NbSortie) const;
    // Kind of run the orders ask for a channel list and a period (µs).
    static TTypeAcquisition GenreAcquisition(const TListeVoiesQ7& liste, bool aModePermanent, double aTe);
    // Largest number of points of such a run: the memory shared by its places for the kinds held in
    // the box's memory, the four hex digits of "N" for streamed and permanent runs.
    static int NombrePointsMax(const TListeVoiesQ7& liste, bool aModePermanent, double aTe);
    // Refuses, before anything is sent, a request the box cannot run, each with its own message (the
    // number of points of a timed run only; a preparation without a run may ask for no point).
    void VerifierDemande(const TListeVoiesQ7& liste, bool aModePermanent, int aNombreDePoint, double aTe,
                         bool aPourUnRun = true) const;
    void ConstruireRegistre(const TListeVoiesQ7& liste, TTypeTrig aTypeTrig, bool aFrontIndifferent,
                            bool aModePermanent, int aNombreDePoint, int aPreTrig, double aSeuil,
                            bool aFrontMontant, int aVoieTrig, double aTe);
    // Raises "Acquisition trop rapide. Te minimum de %d µs" below the lowest period. Answers whether
    // every order was acknowledged.
    bool PreparerAcquisition(const TListeVoiesQ7& liste, TTypeTrig aTypeTrig, bool aFrontIndifferent,
                             bool aModePermanent, int aNombreDePoint, int aPreTrig, double aSeuil,
                             bool aFrontMontant, int aVoieTrig, double aTe);
    bool Start();
    void StopperAcquisition();
    bool SynchronisationFinAcquisition();
    bool ChargeDac(const double* echantillons, int aNb);
    bool StartPointApoint();
    char TexteStart() const;

    // Service commands.
    int ValeurVoie(int code);
    void ValeurDAC(int aValeur);
    void ReglageZeroDAc(int aValeur);
    bool EtatRAM();
    bool AlimSurcharge();
    bool EtatSynchro();
    void ModeVeille();
    void Reset();
    void RAZ();
    void AcquisitionCapteur() {}
    void CPT_RepriseReglageUsine() {}

    // Smart-sensor bus.
    int IDFCapteur(int aNumeroVoie);
    void CPT_RunEnumeration(bool aValide = true);
    std::string ADR_Cpt(int slot) const;
    int NumeroCapteurToNumeroSerie(int slot) const;
    void ChargeSegment(int slot);
    void LireSegmentB(int slot);
    void LireSegmentC(int slot);
    void WriteSegmentC(int slot);
    void WriteSegmentB(int slot);
    int CPT_ValeurVoie(int slot, bool aDiv4);
    int CPT_Acquisition1Point_Num(int slot);
    double CPT_Acquisition1Point_Ana(int slot);
    void CPT_ModeAcq(int slot, int code);
    void CPT_ControlePWM(int slot, int valeur);
    void CPT_POTARControle(int slot, int potentiometre, int valeur);
    // raw may be a mean of readings, hence a Double.
    double CPT_NumToAnaEx(double raw, int slot, bool factory, int mode);
    double CPT_NumToAna(int slot, bool factory, int raw);
    int CPT_AnaToNum(int slot, double valeur);
    bool AmpliNegatif(int aIndex);
    // One addressed frame (slot -1: all sensors); the answering slot's data, or the enumeration.
    std::string CommandeCapteur(int slot, int commande, const std::string& donnees);
    // Coefficient set of a slot's conversion for a mode.
    int IndexCoefficient(int slot, int mode) const;

    // The sensor objects of the four slots (the engine's own until the card gives its own).
    void DefinirCapteur(int slot, ICapteurSlotQ7* capteur);
    ICapteurSlotQ7& CapteurSlot(int slot) const { return *fCapteurs[static_cast<size_t>(slot)]; }
    // Labels of the service console's four sensor lines, when a console is open.
    std::function<void(int slot, const std::string& libelle)> LibelleConsole;
    // Told the cell coefficient of a conductimeter found by the identification: the card's
    // acquisition settings take it as their k_KRZ[0].
    std::function<void(double k)> CoefficientKRZ;

    void* FParent;
    TRegistreQ7 fRegistreQ7;
    std::unique_ptr<TQ7_Ex> fQ7;
    std::unique_ptr<TMemorisationDesOrdres> MemorisationDesOrdres;
    double FTeReel = 0;
    std::array<int, 4> FNumeroSerieCapteur{};
    bool fAcquisitionEnCours = false;
    int fIndexKRZ = -1;
    int ModeKRZConductance = 0;
    TTypeAcquisition fTypeAcquisition = TA_Slow;
    std::array<std::array<uint8_t, 64>, 4> fSegmentB_Capteur{};
    std::array<std::array<uint8_t, 64>, 4> fSegmentC_Capteur{};
    TReglagesCapteursQ7 Reglages;

private:
    void LireEnumeration(const std::string& reponse, int slotAdresse);
    std::string ReponseTexte(const std::string& commande);
    std::array<TCapteurSlotQ7, 4> fCapteursPropres;
    std::array<ICapteurSlotQ7*, 4> fCapteurs{};
};

// A single-precision float of a sensor segment (little-endian, not aligned).
float SingleSegment(const std::array<uint8_t, 64>& segment, int offset);
void DefinirSingleSegment(std::array<uint8_t, 64>& segment, int offset, float valeur);
