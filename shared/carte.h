// Card driver roots (libKaltoQ7.so, libKaltoPCI.so, export Fct_Create): the card, its inputs with
// their ranges and gains, its outputs, timers and logic ports, its acquisition engine and the sink of
// its acquisition events; and the Q7 box.
//
// Slots follow the interfaces in order. Items (inputs, outputs, ranges, gains, ports, timers, the
// engine) count no references: they live as long as the card, and an interface handed out for one
// stays valid only while the card exists.
#pragma once

#include "shared/elementbase.h"
#include "shared/safearray.h"

#include <cstdint>
#include <string>

struct IEdition;

// Card information record, returned by value (a copy: changing it leaves the card unchanged).
struct TInfos {
    std::string Nom;
    std::string Constructeur;
    std::string NumSerie;
    std::string VersionFirmware;
    std::string DateEtalonnage;
    int32_t NombreEntree = 0;
    int32_t NombreSortie = 0;
    int32_t NombreLogique = 0;
    int32_t NombreTimmer = 0;
    int32_t NombreCan = 0;
    int32_t NombreDac = 0;
    int32_t NbPointMaxParVoie = 0;
    int32_t NbPointMaxTotal = 0;
    WordBool SynchroExterne2Front = WB_FALSE;
    WordBool ModeDifferentielDispo = WB_FALSE;
    int32_t NombreBlocLogiqueUtilisable = 0;
    WordBool TrigPremiereVoie = WB_FALSE;
    WordBool PreTrig = WB_FALSE;
    WordBool FrontIndifferent = WB_FALSE;
    WordBool SynchroDispo = WB_FALSE;
};

// Trigger of an acquisition. Entree: input number, -1 none. Niveau: in the input's physical unit.
// Sens: 1 rising, -1 the other direction (inputs 0 to 7), 2 or -2 external, 3 either edge on a card
// whose TInfos.FrontIndifferent is true; any other value: no trigger. PreTrigger: percentage of the
// points kept before the trigger.
struct TDeclanchement {
    int32_t Entree = 0;
    double Niveau = 0;
    int32_t Sens = 0;
    int32_t PreTrigger = 0;
};

// One value per analog input of the channel list, in list order.
struct TTab8Double {
    double Valeurs[8] = {};
};

// Channel numbers of the acquisition order: 0 to 7 analog inputs, 16 and 17 analog outputs.
inline constexpr int32_t NB_PLACES_ORDRE_VOIE = 10;
inline constexpr int32_t VOIE_SORTIE_0 = 16;
inline constexpr int32_t VOIE_SORTIE_1 = 17;

// One range of an input.
struct ICalibres : IUnknown {
    PIROX_IID("{CE94EFF5-5CC9-4042-ADDA-DFD0D45B42EE}")
    virtual HRESULT Get_Nom(std::string* out) noexcept = 0;
    virtual HRESULT Get_MinAnalogique(double* out) noexcept = 0;
    virtual HRESULT Get_MaxAnalogique(double* out) noexcept = 0;
    virtual HRESULT Get_MinNumerique(int32_t* out) noexcept = 0;
    virtual HRESULT Get_MaxNumerique(int32_t* out) noexcept = 0;
    virtual HRESULT Get_Actif(WordBool* out) noexcept = 0;
    virtual HRESULT Set_Actif(WordBool actif) noexcept = 0;
};

// One gain of an input (information for the caller: no conversion uses it).
struct IGains : IUnknown {
    PIROX_IID("{827E971C-AD1B-4C5E-A91A-2696DAD8D6FD}")
    virtual HRESULT Get_Nom(std::string* out) noexcept = 0;
    virtual HRESULT Get_Valeur(double* out) noexcept = 0;
    virtual HRESULT Get_Actif(WordBool* out) noexcept = 0;
    virtual HRESULT Set_Actif(WordBool actif) noexcept = 0;
};

// An analog input. The sample arrays are held, not copied (the document's curves own them).
struct IEntrees : IUnknown {
    PIROX_IID("{C63A3323-CD7D-45B7-94CC-124CBA77FB34}")
    virtual HRESULT Get_Nom(std::string* out) noexcept = 0;
    virtual HRESULT Set_Nom(const std::string& nom) noexcept = 0;
    virtual HRESULT Get_DataX(PSafeArray* out) noexcept = 0;
    virtual HRESULT Set_DataX(PSafeArray data) noexcept = 0;
    virtual HRESULT Get_DataY(PSafeArray* out) noexcept = 0;
    virtual HRESULT Set_DataY(PSafeArray data) noexcept = 0;
    // Identifier of the plugged sensor.
    virtual HRESULT Get_idFCapteur(int32_t* out) noexcept = 0;
    virtual HRESULT Get_NomDefaut(std::string* out) noexcept = 0;
    virtual HRESULT Get_NombreCalibre(int32_t* out) noexcept = 0;
    virtual HRESULT Get_NombreGain(int32_t* out) noexcept = 0;
    // Current value, converted, and current raw value.
    virtual HRESULT Get_ValeurReel(double* out) noexcept = 0;
    virtual HRESULT Get_ValeurEntier(int32_t* out) noexcept = 0;
    // Direct formula (volts to quantity) and its coefficients, one "name=value" a line.
    virtual HRESULT Get_Formule(std::string* out) noexcept = 0;
    virtual HRESULT Set_Formule(const std::string& formule) noexcept = 0;
    virtual HRESULT Get_ListeCoeff(std::string* out) noexcept = 0;
    // Also prepares the direct evaluator; its failure is this call's.
    virtual HRESULT Set_ListeCoeff(const std::string& liste) noexcept = 0;
    virtual HRESULT PrepareCalculateur() noexcept = 0;
    // Volts to quantity; the value unchanged without formula or evaluator.
    virtual HRESULT Convertir(double valeur, double* out) noexcept = 0;
    virtual HRESULT Get_FormuleInverse(std::string* out) noexcept = 0;
    virtual HRESULT Set_FormuleInverse(const std::string& formule) noexcept = 0;
    virtual HRESULT Get_ListeCoeffInverse(std::string* out) noexcept = 0;
    // Stores only (no preparation).
    virtual HRESULT Set_ListeCoeffInverse(const std::string& liste) noexcept = 0;
    virtual HRESULT PrepareCalculateurInverse() noexcept = 0;
    virtual HRESULT ConvertirInverse(double valeur, double* out) noexcept = 0;
    // Raw <-> volts through the active range, clamped to its ends.
    virtual HRESULT NumeriqueToAnalogique(int32_t valeur, double* out) noexcept = 0;
    virtual HRESULT AnalogiqueToNumerique(double valeur, int32_t* out) noexcept = 0;
    virtual HRESULT Get_Unite(std::string* out) noexcept = 0;
    virtual HRESULT Set_Unite(const std::string& unite) noexcept = 0;
    // Nothing for an empty slot.
    virtual HRESULT Gains(int32_t index, IGains** out) noexcept = 0;
    virtual HRESULT Calibres(int32_t index, ICalibres** out) noexcept = 0;
    virtual HRESULT Get_IndexGainActif(int32_t* out) noexcept = 0;
    virtual HRESULT Set_IndexGainActif(int32_t index) noexcept = 0;
    virtual HRESULT Get_IndexCalibreActif(int32_t* out) noexcept = 0;
    virtual HRESULT Set_IndexCalibreActif(int32_t index) noexcept = 0;
    virtual HRESULT GainActif(IGains** out) noexcept = 0;
    virtual HRESULT CalibreActif(ICalibres** out) noexcept = 0;
    virtual HRESULT Get_NumeroEntree(int32_t* out) noexcept = 0;
};

// An analog output and the curve it emits during an acquisition (arrays held, not copied).
struct ISorties : IUnknown {
    PIROX_IID("{66CD3AFD-EC3B-4101-B6FB-6305EB2D2821}")
    virtual HRESULT Get_Nom(std::string* out) noexcept = 0;
    virtual HRESULT Set_Nom(const std::string& nom) noexcept = 0;
    virtual HRESULT Get_DataX(PSafeArray* out) noexcept = 0;
    virtual HRESULT Set_DataX(PSafeArray data) noexcept = 0;
    virtual HRESULT Get_DataY(PSafeArray* out) noexcept = 0;
    virtual HRESULT Set_DataY(PSafeArray data) noexcept = 0;
    virtual HRESULT Get_MinAnalogique(double* out) noexcept = 0;
    virtual HRESULT Get_MaxAnalogique(double* out) noexcept = 0;
    virtual HRESULT Get_MinNumerique(int32_t* out) noexcept = 0;
    virtual HRESULT Get_MaxNumerique(int32_t* out) noexcept = 0;
    // Write a voltage, or a raw value, now.
    virtual HRESULT Set_ValeurReel(double valeur) noexcept = 0;
    virtual HRESULT Set_ValeurEntier(int32_t valeur) noexcept = 0;
    // Raw <-> volts, clamped, then through the external amplifier (AmpliSup, OffsetSup).
    virtual HRESULT NumeriqueToAnalogique(int32_t valeur, double* out) noexcept = 0;
    virtual HRESULT AnalogiqueToNumerique(double valeur, int32_t* out) noexcept = 0;
    virtual HRESULT Get_AmpliSup(double* out) noexcept = 0;
    virtual HRESULT Set_AmpliSup(double valeur) noexcept = 0;
    virtual HRESULT Get_OffsetSup(double* out) noexcept = 0;
    virtual HRESULT Set_OffsetSup(double valeur) noexcept = 0;
    virtual HRESULT Get_ModePermanent(WordBool* out) noexcept = 0;
    virtual HRESULT Set_ModePermanent(WordBool valeur) noexcept = 0;
    // Loads the curve and its period into the hardware.
    virtual HRESULT Charge() noexcept = 0;
    virtual HRESULT Get_Active(WordBool* out) noexcept = 0;
    virtual HRESULT Set_Active(WordBool valeur) noexcept = 0;
    virtual HRESULT Get_ModePermanentDispo(WordBool* out) noexcept = 0;
    // Sample period of the emitted curve, in seconds.
    virtual HRESULT Get_Te(double* out) noexcept = 0;
    virtual HRESULT Set_Te(double valeur) noexcept = 0;
    virtual HRESULT TouteSortieOFF() noexcept = 0;
    virtual HRESULT TouteSortieON() noexcept = 0;
    virtual HRESULT Get_Start(WordBool* out) noexcept = 0;
    virtual HRESULT Set_Start(WordBool valeur) noexcept = 0;
};

// A timer. Get_EnCours true means "result ready"; Get_Resultat gives seconds or a count.
struct ITimers : IUnknown {
    PIROX_IID("{A5193ACD-0322-4548-B99A-A8E854CCE882}")
    virtual HRESULT Get_Mode(int32_t* out) noexcept = 0;
    virtual HRESULT Set_Mode(int32_t mode) noexcept = 0;
    virtual HRESULT Depart() noexcept = 0;
    virtual HRESULT Arret() noexcept = 0;
    virtual HRESULT Get_EnCours(WordBool* out) noexcept = 0;
    virtual HRESULT Get_Hysteresis(double* out) noexcept = 0;
    virtual HRESULT Set_Hysteresis(double valeur) noexcept = 0;
    virtual HRESULT Get_Resultat(double* out) noexcept = 0;
    virtual HRESULT RAZ() noexcept = 0;
    virtual HRESULT Get_FrontMontant(WordBool* out) noexcept = 0;
    virtual HRESULT Set_FrontMontant(WordBool valeur) noexcept = 0;
    virtual HRESULT Get_FrontDescendant(WordBool* out) noexcept = 0;
    virtual HRESULT Set_FrontDescendant(WordBool valeur) noexcept = 0;
    virtual HRESULT Get_TempsComptage(double* out) noexcept = 0;
    virtual HRESULT Set_TempsComptage(double valeur) noexcept = 0;
};

// A logic port. Directions: 1 output, any other value input.
struct ILogiques : IUnknown {
    PIROX_IID("{3222EE9E-3C9C-49AD-9B98-EC9B5CB8CCB2}")
    virtual HRESULT Get_Nom(std::string* out) noexcept = 0;
    virtual HRESULT Set_Nom(const std::string& nom) noexcept = 0;
    virtual HRESULT Get_NombreDeBit(int32_t* out) noexcept = 0;
    virtual HRESULT Get_DirectionPossible(int32_t* out) noexcept = 0;
    virtual HRESULT Get_Direction(int32_t* out) noexcept = 0;
    virtual HRESULT Set_Direction(int32_t direction) noexcept = 0;
    virtual HRESULT Get_Valeur(int32_t* out) noexcept = 0;
    virtual HRESULT Set_Valeur(int32_t valeur) noexcept = 0;
    virtual HRESULT Get_DirectionBitABit(int32_t* out) noexcept = 0;
    virtual HRESULT Set_DirectionBitABit(int32_t masque) noexcept = 0;
};

// The acquisition engine of a card: settings of the next acquisition and the operations that run it.
// Periods in microseconds; frequencies in hertz.
struct IAcquisition : IUnknown {
    PIROX_IID("{6ED22DF5-8875-4BEB-B044-4419EFC2E276}")
    virtual HRESULT Get_NombreDePoint(int32_t* out) noexcept = 0;
    virtual HRESULT Set_NombreDePoint(int32_t valeur) noexcept = 0;
    virtual HRESULT Get_NombreDeMoyenne(int32_t* out) noexcept = 0;
    // Values below 2 are stored as 1.
    virtual HRESULT Set_NombreDeMoyenne(int32_t valeur) noexcept = 0;
    virtual HRESULT Get_DureeEchantillonnage(double* out) noexcept = 0;
    virtual HRESULT Set_DureeEchantillonnage(double valeur) noexcept = 0;
    // Runs the prepared acquisition; the number of points acquired.
    virtual HRESULT Start(int32_t* out) noexcept = 0;
    virtual HRESULT Stop() noexcept = 0;
    // Programs the hardware from the settings.
    virtual HRESULT Preparer() noexcept = 0;
    virtual HRESULT Get_TemporisationMultiplexeur(int32_t* out) noexcept = 0;
    virtual HRESULT Set_TemporisationMultiplexeur(int32_t valeur) noexcept = 0;
    // Highest frequency found on the active inputs.
    virtual HRESULT FrequenceMax(double* out) noexcept = 0;
    virtual HRESULT Get_ModePermanent(WordBool* out) noexcept = 0;
    virtual HRESULT Set_ModePermanent(WordBool valeur) noexcept = 0;
    virtual HRESULT Get_AutoSetPermanent(WordBool* out) noexcept = 0;
    virtual HRESULT Set_AutoSetPermanent(WordBool valeur) noexcept = 0;
    // Chooses period and points from the signal.
    virtual HRESULT AutoSet() noexcept = 0;
    virtual HRESULT Get_AutoSetPrecision(double* out) noexcept = 0;
    virtual HRESULT Set_AutoSetPrecision(double valeur) noexcept = 0;
    virtual HRESULT Get_AutoSetNbPeriode(int32_t* out) noexcept = 0;
    virtual HRESULT Set_AutoSetNbPeriode(int32_t valeur) noexcept = 0;
    // Differential flag of input pair 0 to 7.
    virtual HRESULT Get_ModeDifferentiel(int32_t index, WordBool* out) noexcept = 0;
    virtual HRESULT Set_ModeDifferentiel(int32_t index, WordBool valeur) noexcept = 0;
    // One value per active input, as text lines: converted, or raw.
    virtual HRESULT Acquerir1PointReel(std::string* out) noexcept = 0;
    virtual HRESULT Acquerir1PointEntier(std::string* out) noexcept = 0;
    virtual HRESULT StartPointAPoint() noexcept = 0;
    // Shortest period for the current channels, or for the given counts.
    virtual HRESULT Get_DureeEchantillonnageMin(double* out) noexcept = 0;
    virtual HRESULT DureeTeMin(int32_t nbVoies, int32_t nbSorties, double* out) noexcept = 0;
    virtual HRESULT RAZ() noexcept = 0;
    // Keep raw converter values instead of converted ones.
    virtual HRESULT Get_AcquisitionNumerique(WordBool* out) noexcept = 0;
    virtual HRESULT Set_AcquisitionNumerique(WordBool valeur) noexcept = 0;
    // One sweep in fast mode, in channel-list order; nbEntrees: the number of active inputs.
    virtual HRESULT Acquerir1PointFast(TTab8Double* valeurs, int32_t* nbEntrees) noexcept = 0;
    virtual HRESULT StartModeFast() noexcept = 0;
    virtual HRESULT PreparerModeFast() noexcept = 0;
    // Reserved slots; every driver of the system answers them with success and does nothing.
    virtual HRESULT NonImplemente1() noexcept = 0;
    virtual HRESULT NonImplemente2(int32_t valeur) noexcept = 0;
    // Sensor connector 0 to 3 (input n and input n + 4): conductimeter mode and cell constant,
    // CO2 mode and offset.
    virtual HRESULT Get_ModeKRZ(int32_t index, WordBool* out) noexcept = 0;
    virtual HRESULT Set_ModeKRZ(int32_t index, WordBool valeur) noexcept = 0;
    virtual HRESULT Get_k_KRZ(int32_t index, double* out) noexcept = 0;
    virtual HRESULT Set_k_KRZ(int32_t index, double valeur) noexcept = 0;
    virtual HRESULT Get_ModeCO2(int32_t index, WordBool* out) noexcept = 0;
    virtual HRESULT Set_ModeCO2(int32_t index, WordBool valeur) noexcept = 0;
    virtual HRESULT Get_Decalage_CO2(int32_t index, double* out) noexcept = 0;
    virtual HRESULT Set_Decalage_CO2(int32_t index, double valeur) noexcept = 0;
    virtual HRESULT Get_Declanchement(TDeclanchement* out) noexcept = 0;
    virtual HRESULT Set_Declanchement(TDeclanchement declanchement) noexcept = 0;
    // Channel order of the next acquisition (at most 10 places; a full list ignores additions).
    virtual HRESULT OrdreVoie_Vide() noexcept = 0;
    virtual HRESULT Get_OrdreVoie_NombreTotal(int32_t* out) noexcept = 0;
    virtual HRESULT Get_OrdreVoie_NombreEntreeAnalogique(int32_t* out) noexcept = 0;
    virtual HRESULT Get_OrdreVoie_NombreSortieAnalogique(int32_t* out) noexcept = 0;
    // Channel at place 0 to 9 (-1 for a free place).
    virtual HRESULT Get_OrdreVoie_Liste(int32_t index, int32_t* out) noexcept = 0;
    virtual HRESULT OrdreVoie_Ajoute(int32_t voie) noexcept = 0;
    // Fails with the message "test" (exercises the caller's error path).
    virtual HRESULT TestException() noexcept = 0;
    virtual HRESULT Set_ModeFrequencemetre(WordBool valeur) noexcept = 0;
    virtual HRESULT Get_ModeFrequencemetre(WordBool* out) noexcept = 0;
    // Whether the driver announces the start of an acquisition to the document.
    virtual HRESULT Set_EtatEventStart(WordBool valeur) noexcept = 0;
};

// Sink of the acquisition events, implemented by the acquisition library; called synchronously from
// within the engine's operations.
struct IAcquisitionEvents : IUnknown {
    PIROX_IID("{ABD0D946-929B-461B-B7FC-87D07EEC561D}")
    virtual HRESULT OnAcquisitionStart() noexcept = 0;
    virtual HRESULT OnAcquisitionTermine(int32_t nbPoints) noexcept = 0;
    virtual HRESULT OnNouveauPointAcquis(int32_t numero) noexcept = 0;
    virtual HRESULT OnErreurAcquisition(int32_t code) noexcept = 0;
    virtual HRESULT OnNouveauCapteur() noexcept = 0;
    virtual HRESULT OnStopUtilisateur(int32_t valeur) noexcept = 0;
    virtual HRESULT OnMarqueurAcquisition() noexcept = 0;
    virtual HRESULT OnBoucleAcquisition(int32_t tour) noexcept = 0;
};

struct ICarte : IUnknown {
    PIROX_IID("{C7088C41-40CB-42B1-B0F9-C1716D388B5D}")
    virtual HRESULT Infos(TInfos* out) noexcept = 0;
    virtual HRESULT Present(WordBool* out) noexcept = 0;
    virtual HRESULT Reset() noexcept = 0;
    // Entrees, Sorties, Logiques, Timers: slots 0 to 15; nothing for an empty slot or another index.
    virtual HRESULT Entrees(int32_t index, IEntrees** out) noexcept = 0;
    virtual HRESULT Sorties(int32_t index, ISorties** out) noexcept = 0;
    virtual HRESULT Logiques(int32_t index, ILogiques** out) noexcept = 0;
    virtual HRESULT Timers(int32_t index, ITimers** out) noexcept = 0;
    virtual HRESULT Acquisition(IAcquisition** out) noexcept = 0;
    virtual HRESULT OffsetCAN(int32_t index, double* out) noexcept = 0;
    virtual HRESULT AmpliCAN(int32_t index, double* out) noexcept = 0;
    virtual HRESULT OffsetDAC(int32_t index, double* out) noexcept = 0;
    virtual HRESULT AmpliDAC(int32_t index, double* out) noexcept = 0;
    virtual HRESULT Get_ValeurReelHorsCapteur(WordBool* out) noexcept = 0;
    virtual HRESULT Set_ValeurReelHorsCapteur(WordBool valeur) noexcept = 0;
    // Holds the sink; null detaches it.
    virtual HRESULT Set_Events(IAcquisitionEvents* events) noexcept = 0;
    // Keeps the document root and the processing root (traitement queried as ITraitement, a failed
    // query fails the call); the integer is ignored, the program passes 0.
    virtual HRESULT InitG(IEdition* edition, IUnknown* traitement, int32_t reserve) noexcept = 0;
    // Releases the two roots; called before the program drops the card.
    virtual HRESULT CleanBeforeNil() noexcept = 0;
};

// One smart-sensor slot of the Q7 box (0 to 3), reached through ICarte_Q7::Capteurs; it lives as long
// as the card. Channels 0 to 3 are the sensor's own measuring channels.
struct ICapteur_Q7 : IUnknown {
    PIROX_IID("{8F964A8B-64BF-4575-B089-C41A9128E0F6}")
    virtual HRESULT Get_ReglageAmpliUser(int32_t voie, int32_t* out) noexcept = 0;
    virtual HRESULT Get_ReglageOffsetUser(int32_t voie, int32_t* out) noexcept = 0;
    virtual HRESULT Get_ModeAcqToByte(int32_t voie, int32_t* out) noexcept = 0;
    // Acquisition mode 0 to 7; setting it sends it to the sensor.
    virtual HRESULT Get_ModeAcq(int32_t* out) noexcept = 0;
    virtual HRESULT Set_ModeAcq(int32_t mode) noexcept = 0;
    // Current reading: raw (10 bits), and converted with the user coefficients.
    virtual HRESULT Get_ValeurEntier(int32_t* out) noexcept = 0;
    virtual HRESULT Get_ValeurReel(double* out) noexcept = 0;
    // Bus serial number (0 when no sensor was found in the slot).
    virtual HRESULT Get_NS(int32_t* out) noexcept = 0;
    virtual HRESULT Set_NS(int32_t valeur) noexcept = 0;
    // Writes gain and offset of a channel into the sensor's user record.
    virtual HRESULT Etalonnage(int32_t voie, double gain, double offset) noexcept = 0;
    // Sends the current acquisition mode to the sensor.
    virtual HRESULT EnvoieModeAcq() noexcept = 0;
    // Reference value 0 to 7 of the calibration formulas (other indexes ignored).
    virtual HRESULT PasseValeur(int32_t index, double valeur) noexcept = 0;
    // Runs one step of the loaded calibration script.
    virtual HRESULT ValideEtape(int32_t index) noexcept = 0;
    // Sends the working user record to the sensor.
    virtual HRESULT Etalonne() noexcept = 0;
    // Loads a calibration script from a file (then the working user record from the sensor's), or
    // from XML text; a script that cannot be read whole is refused and the previous one kept.
    virtual HRESULT ChargeFichierEtalonnage(const std::string& nomFichier) noexcept = 0;
    // Value measured in a mode with the factory coefficients; the mode in use is sent back after.
    virtual HRESULT ValeurAnalogiqueEtalonnage(int32_t mode, double* out) noexcept = 0;
    virtual HRESULT ChargeDataEtalonnage(const std::string& xml) noexcept = 0;
    // Factory programming: initial settings (mask of the potentiometers to centre), then the
    // factory record with its flags.
    virtual HRESULT InitReglageUsine(int32_t masquePotentiometres) noexcept = 0;
    virtual HRESULT ProgrammeSegmentB(int32_t numeroSerie, WordBool f1, WordBool f2, WordBool f3, WordBool f4,
                                      WordBool f5, WordBool f6) noexcept = 0;
    // Reference value 0 to 7 (other indexes leave *out as it was).
    virtual HRESULT RecupereValeur(int32_t index, double* out) noexcept = 0;
    // Named constants of the calibration formulas (names in upper case).
    virtual HRESULT InitConstante() noexcept = 0;
    virtual HRESULT PasseConstante(const std::string& nom, double valeur) noexcept = 0;
};

// The box's 128-byte calibration record (layout in drivers/usb/calibrageq7.h).
struct TCalibrageQ7;

// Sample time-out of a run at a period te (µs): a few periods plus the link's latency, never less
// than a second.
inline int32_t DelaiAcquisitionSecondes(double te) {
    const double s = 4 * te * 1e-6 + 0.1;
    if (!(s < 86400.0 * 4)) return 86400 * 4;
    return s < 1 ? 1 : static_cast<int32_t>(s + 0.999999);
}

// The Q7 box (kinds Q7, Q7B and Q7 Plus). The program calls Mode_Q7B right after loading.
struct ICarte_Q7 : ICarte {
    PIROX_IID("{923DD2A4-AD3D-41F9-9A31-DE24B02982D5}")
    // Longest wait for the next sample of a run once its samples flow, in seconds (the wait for the
    // trigger is not cut); 0 or less: the card's own bound from the run's timing.
    virtual HRESULT Set_TimeOutAcquisition(int32_t secondes) noexcept = 0;
    // Smart-sensor slot 0 to 3; another index fails.
    virtual HRESULT Capteurs(int32_t index, ICapteur_Q7** out) noexcept = 0;
    // Asks the box to enumerate the plugged sensors.
    virtual HRESULT Enumeration() noexcept = 0;
    // Opens the box's service window (not modal).
    virtual HRESULT Console() noexcept = 0;
    virtual HRESULT EtatSynchro(WordBool* out) noexcept = 0;
    virtual HRESULT EtatRAM(WordBool* out) noexcept = 0;
    // Puts the box to sleep.
    virtual HRESULT ModeVeille() noexcept = 0;
    // Output zero adjustment.
    virtual HRESULT CtrlSA2(int32_t valeur) noexcept = 0;
    virtual HRESULT ReadCalibration(TCalibrageQ7* calibrage) noexcept = 0;
    virtual HRESULT WriteCalibration(const TCalibrageQ7* calibrage) noexcept = 0;
    virtual HRESULT StartCalib() noexcept = 0;
    // Service operations on the box's USB chip: program a blank chip, is the chip blank, does the
    // box's link open.
    virtual HRESULT ProgFTDIVierge() noexcept = 0;
    virtual HRESULT FTDIVierge(WordBool* out) noexcept = 0;
    virtual HRESULT FTDINonVierge(WordBool* out) noexcept = 0;
    // Power overload state.
    virtual HRESULT AlimSurcharge(WordBool* out) noexcept = 0;
    // Raw value of a converter channel code of the box.
    virtual HRESULT LireVoieAdrCpt(int32_t voie, int32_t* out) noexcept = 0;
    // Fails with the message "test" (exercises the caller's error path).
    virtual HRESULT TestExcept() noexcept = 0;
    // The presence test no longer checks the firmware version.
    virtual HRESULT DesactiveTestFirmware() noexcept = 0;
    virtual HRESULT Q7B(WordBool* out) noexcept = 0;
    // Model text: "Q7B", "Q7+6MHz", "Q7+500kHz", "Q7+2MHz", "Q7-" or "---".
    virtual HRESULT DonneTypeCarte(std::string* out) noexcept = 0;
    // Q7B behaviour on or off; reloads the range tables.
    virtual HRESULT Mode_Q7B(WordBool actif) noexcept = 0;
    // Presence test accepting a Q7 or a Q7B whatever the mode.
    virtual HRESULT Present_Q7OuQ7B(WordBool* out) noexcept = 0;
};

// The only export of a driver library: puts the card's ICarte in *out (one reference), or null.
extern "C" {
typedef void (*TFct_CreateCarte)(IUnknown** out);

// Optional export of a driver library that falls back on a simulated box ("Fct_BoitierSimule"):
// BS_Etat answers 1 plugged, 0 unplugged, -1 when the library does not use its simulated box;
// BS_Debrancher and BS_Rebrancher act on the box, then answer as BS_Etat; BS_Rappel registers the
// function told of every plug change (branche 1 or 0), with its context; BS_ValeurDAC answers the raw
// value the box's output converter holds now; BS_Capteur plugs a ready-made smart sensor into a slot
// of the box, or empties the slot (contexte points to a TDemandeCapteurSimule), then answers as BS_Etat;
// BS_ModeCapteur answers the acquisition mode the sensor of a slot holds now (contexte points to a
// TDemandeCapteurSimule, only its Slot read), -2 for an empty slot;
// BS_Faute programs a fault of the box (contexte points to a TDemandeFauteSimule), then answers as
// BS_Etat, or -2 for an unknown fault name; BS_EchantillonsSortie copies the raw output samples the box
// was last loaded with (contexte points to a TEchantillonsSortieSimule) and answers their count.
typedef void (*TRappelBranchementSimule)(int32_t branche, void* contexte);
typedef int32_t (*TFct_BoitierSimule)(int32_t action, TRappelBranchementSimule rappel, void* contexte);
enum : int32_t {
    BS_Etat = 0,
    BS_Debrancher = 1,
    BS_Rebrancher = 2,
    BS_Rappel = 3,
    BS_ValeurDAC = 4,
    BS_Capteur = 5,
    BS_Faute = 6,
    BS_EchantillonsSortie = 7,
    BS_ModeCapteur = 8
};
// Sensor kinds of BS_Capteur: none, drop counter (Grandeur: drops a second), conductimeter reporting
// the conductance or the conductivity (Grandeur: the solution's conductance in siemens); then the
// smart sensors of the Q7 box by family, each reporting type T and identifier 768 + 256 x mode + T
// (their modes in brackets, the first one the default): gaseous CO2 of extended range GRUMAX (T 63,
// modes 0 1), force MOLK (36, 0 1), blood pressure FROV (48, 0 1), colorimeter VIRELMO (40, 0 1),
// sound level DUMI (43, 0 1), ammeter NOSK 0.5/5 A (61, 0 2), ECG HAVRIM (56, 0 3), pH and redox
// KIVO (52, 0 1; Grandeur: the solution's pH), ethanol BOLRIN (55, 0 2), oxygen PAVRI (41, 2 4),
// gaseous CO2 GRUMA (58, 0 2), MIRVO (44, 0), flow meter VUDEX (59, 0).
enum : int32_t {
    CS_Aucun = 0,
    CS_CompteGouttes = 1,
    CS_Conductance = 2,
    CS_Conductivite = 3,
    CS_GRUMAX = 4,
    CS_MOLK = 5,
    CS_FROV = 6,
    CS_VIRELMO = 7,
    CS_DUMI = 8,
    CS_NOSK = 9,
    CS_HAVRIM = 10,
    CS_KIVO = 11,
    CS_BOLRIN = 12,
    CS_PAVRI = 13,
    CS_GRUMA = 14,
    CS_MIRVO = 15,
    CS_VUDEX = 16
};
struct TDemandeFauteSimule {
    const char* Genre; // the fault's name ("FluxInterrompu", "MotPerdu", "OctetPerdu"...)
    int32_t Points;    // stream faults: the point of the run it acts at
    int32_t Nombre;    // times it acts, -1 for good; 0 takes back the faults of that kind
    char Commande;     // the command letter it waits for, 0 for the next one (or the sample stream)
    int32_t Apres;     // stream points the box sends before the fault wakes
};
struct TEchantillonsSortieSimule {
    int32_t* Valeurs;  // Capacite places; the first ones filled
    int32_t Capacite;
};
struct TDemandeCapteurSimule {
    int32_t Slot;  // 0 to 3: inputs 4 to 7
    int32_t Genre; // CS_...
    double Grandeur;
    int32_t Mode = -1; // the sensor's mode when plugged; -1: its kind's default
};
}

// The kinds of BS_Capteur by name, as test scripts write them.
struct TNomCapteurSimule {
    const char* Nom;
    int32_t Genre;
};
inline constexpr TNomCapteurSimule kNomsCapteursSimules[] = {
    {"aucun", CS_Aucun}, {"GLAV", CS_CompteGouttes}, {"KRZ", CS_Conductance}, {"KRZ-conductivite", CS_Conductivite},
    {"GRUMAX", CS_GRUMAX}, {"MOLK", CS_MOLK},  {"FROV", CS_FROV},       {"VIRELMO", CS_VIRELMO},
    {"DUMI", CS_DUMI},     {"NOSK", CS_NOSK},  {"HAVRIM", CS_HAVRIM},   {"KIVO", CS_KIVO},
    {"BOLRIN", CS_BOLRIN}, {"PAVRI", CS_PAVRI}, {"GRUMA", CS_GRUMA},    {"MIRVO", CS_MIRVO},
    {"VUDEX", CS_VUDEX}};
