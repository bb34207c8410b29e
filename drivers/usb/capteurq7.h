// One smart-sensor slot of the Q7 box as the card hands it out: its acquisition mode, its bus serial
// number, the readings and record writes that go through the engine's sensor bus, and the
// calibration scripts it runs step by step. The engine reads the mode and sets the serial number
// through ICapteurSlotQ7.
#pragma once

#include "drivers/framework/interfaceobjectsanscompteur2.h"
#include "drivers/usb/capteurslotq7.h"
#include "drivers/usb/etalonnagecapteurq7.h"
#include "shared/carte.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCarte_Q7;
class TMoteurKaltoQ7;

// The sensor's two 64-byte records, as its memory holds them (little-endian, packed).
#pragma pack(push, 1)
struct TSegmentB {
    uint32_t NumeroSerie;
    uint8_t Config_I2C;
    uint8_t NB_Potar;
    uint8_t dummy1;
    uint16_t Timmer_Usine;
    uint16_t dummy2;
    uint8_t Potar_Usine[8];
    float Ampli_Voie_Usine[4];
    uint8_t Mode_Acq_Init;
    float Offset_Voie_Usine[4];
    uint8_t Dispo[12];
};
struct TSegmentC {
    uint16_t Timmer_User;
    uint16_t dummy2;
    uint8_t Potar_User[8];
    float Ampli_Voie_User[4];
    uint8_t Flag_Programmation;
    float Offset_Voie_User[4];
    uint8_t Dispo[19];
};
#pragma pack(pop)
static_assert(sizeof(TSegmentB) == 64 && sizeof(TSegmentC) == 64, "the sensor's records are 64 bytes");

struct TConstanteCalcul {
    std::string Nom; // upper case
    double Valeur = 0;
};
using TTabConstanteCalcul = std::vector<TConstanteCalcul>;
using TabKIVOQ7 = std::array<double, 64>;

// The reference meter a step of kind TR_HIOKI reads: opened on a port number for one successive
// approximation, read, closed.
class IMultimetreEtalonnageQ7 {
public:
    virtual ~IMultimetreEtalonnageQ7() = default;
    virtual void Ouvrir(int numeroPort) = 0;
    virtual double LireValeur() = 0;
    virtual void Fermer() = 0;
};

// The reference meter on its serial port (the default of the sensors' steps).
std::unique_ptr<IMultimetreEtalonnageQ7> MultimetreHiokiQ7();

class TCapteurQ7 : public TInterface_Object_SansCompteur2, public ICapteur_Q7 {
public:
    PIROX_OBJET_SANS_COMPTEUR(ICapteur_Q7)

    TCapteurQ7(TCarte_Q7* aParent, int aIndex);
    // Forgets the serial number (on every card reset).
    void Reset() { fNS = 0; }

    // What the engine sees of the slot.
    ICapteurSlotQ7& Slot() { return fSlot; }

    HRESULT Get_ReglageAmpliUser(int32_t voie, int32_t* out) noexcept override;
    HRESULT Get_ReglageOffsetUser(int32_t voie, int32_t* out) noexcept override;
    HRESULT Get_ModeAcqToByte(int32_t voie, int32_t* out) noexcept override;
    HRESULT Get_ModeAcq(int32_t* out) noexcept override;
    HRESULT Set_ModeAcq(int32_t mode) noexcept override;
    HRESULT Get_ValeurEntier(int32_t* out) noexcept override;
    HRESULT Get_ValeurReel(double* out) noexcept override;
    HRESULT Get_NS(int32_t* out) noexcept override;
    HRESULT Set_NS(int32_t valeur) noexcept override;
    HRESULT Etalonnage(int32_t voie, double gain, double offset) noexcept override;
    HRESULT EnvoieModeAcq() noexcept override;
    HRESULT PasseValeur(int32_t index, double valeur) noexcept override;
    HRESULT ValideEtape(int32_t index) noexcept override;
    HRESULT Etalonne() noexcept override;
    HRESULT ChargeFichierEtalonnage(const std::string& nomFichier) noexcept override;
    HRESULT ValeurAnalogiqueEtalonnage(int32_t mode, double* out) noexcept override;
    HRESULT ChargeDataEtalonnage(const std::string& xml) noexcept override;
    HRESULT InitReglageUsine(int32_t masquePotentiometres) noexcept override;
    HRESULT ProgrammeSegmentB(int32_t numeroSerie, WordBool f1, WordBool f2, WordBool f3, WordBool f4, WordBool f5,
                              WordBool f6) noexcept override;
    HRESULT RecupereValeur(int32_t index, double* out) noexcept override;
    HRESULT InitConstante() noexcept override;
    HRESULT PasseConstante(const std::string& nom, double valeur) noexcept override;

    // Where the reference meter comes from (MultimetreHiokiQ7 unless another is given; empty:
    // back to it).
    using TFabriqueMultimetre = std::function<std::unique_ptr<IMultimetreEtalonnageQ7>()>;
    static void DefinirFabriqueMultimetre(TFabriqueMultimetre fabrique);

    TCarte_Q7* FParent;
    int FModeAcq = 0;
    int fNS = 0;
    TTabConstanteCalcul fTabConstanteCalcul;
    TEtalonnageCapteurQ7 FEtalonnageCPT_Q7;
    TSegmentC fSegmentC_Temporaire{};
    TSegmentB fSegmentB_Temporaire{};
    TabKIVOQ7 Mesure_pH7_KIVO{};
    TabKIVOQ7 Mesure_pHx_KIVO{};
    std::array<double, 8> fTabValeurTempo{};
    std::array<double, 8> fTabValeurAcquise{};
    std::array<int, 4> fReglageAmpliUser{};
    std::array<int, 4> fReglageOffsetUser{};
    std::array<int, 4> fModeAcqToByte{};
    int index_Capteur;

    // Measurements of the calibration steps (raw readings of the sensor bus, undivided).
    double MoyenneBrute(int n);
    double MoyenneBrute50() { return MoyenneBrute(50); }
    double MesureAnalogiqueUsine(int mode);
    double EvalueFormuleEtape(const TEtape_EtalonnageCapteurQ7& etape);
    // RMS value around 1 kHz of the sensor's input (sound-level sensors).
    double MesureNiveauSonore(int modeEtape);
    void VerifieNiveauSonorePossible() const;

private:
    class TSlot final : public ICapteurSlotQ7 {
    public:
        explicit TSlot(TCapteurQ7& c) : c_(c) {}
        int Get_ModeAcq() override { return c_.FModeAcq; }
        void Set_ModeAcq(int mode) override { c_.FModeAcq = mode; }
        void Set_NS(int numeroSerie) override { c_.fNS = numeroSerie; }

    private:
        TCapteurQ7& c_;
    };
    TMoteurKaltoQ7& Moteur() const;
    std::array<uint8_t, 64>& SegmentCMoteur() const;
    std::array<uint8_t, 64>& SegmentBMoteur() const;
    void Attendre(int ms);
    void ExecuteEtape(const TEtape_EtalonnageCapteurQ7& etape, int modeEtape);
    // Sets a potentiometer (0..63) or the PWM value (0..65535), and keeps it in the working record.
    void AppliquePotentiometre(int potentiometre, double valeur);
    void Applique(int potentiometre, int code);
    double MesureReglage(const TEtape_EtalonnageCapteurQ7& etape, int modeEtape, IMultimetreEtalonnageQ7* meter);
    void ReglageSAR(const TEtape_EtalonnageCapteurQ7& etape, int modeEtape);
    void ReglageGainKIVO(const TEtape_EtalonnageCapteurQ7& etape);
    void BalayageZeroKIVO();
    void BalayageGainKIVO();
    void CoefficientFini(double v, const std::string& quoi);
    TSlot fSlot{*this};
};
