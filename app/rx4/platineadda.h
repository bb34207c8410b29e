// The converter study board on the RX4 box: an R-2R ladder on port B, a comparator read on port C and
// the inputs EA0 and EA1. It runs the lessons (the DAC set by hand, the simple ramp and the successive
// approximations, by hand, step by step or automatic) and records four document curves against the step
// counter. Its two panels follow it through the observer interfaces below, so it runs without them.
#pragma once

#include "shared/courbes.h"
#include "shared/unknown.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class THorlogeQ7;
class TMoteurRegistreKaltoRX4;

enum TMachineConvertion { MC_Idle, MC_Debut, MC_EnCours, MC_Fin, MC_FinSouhaite };
enum TMode { TM_Manuelle, TM_PasAPas, TM_Automatique };
enum TAlgorithme { TA_SimpleRampe, TA_Approximation };
enum TTypeSortie_VORSA { TSP_Constante, TSP_Sinus, TSP_Triangle };

// The DAC panel as the board sees it.
class IVueCNA {
public:
    virtual ~IVueCNA() = default;
    virtual void MAJValeurCNA() = 0;
    virtual void MAJPresent() = 0;
    virtual void MAJMode4Bit() = 0;
    virtual void MAJModeEtAlgorithme() = 0;
    virtual void TitrePanneau(const std::string& titre) = 0;
};

// The ADC panel as the board sees it.
class IVueCAN {
public:
    virtual ~IVueCAN() = default;
    virtual void MAJPresent() = 0;
    virtual void MAJModeEtAlgorithme() = 0;
    virtual void MAJComparateur() = 0;
    virtual void MAJVitesse() = 0;
    virtual void MAJMachineEtat() = 0;
    virtual void MAJSortie() = 0;
};

// What the board asks of the program: the document's curves, its notifications, one pass of its idle
// work, event pumping during pauses, the status bar and the clock of the pauses. Each may stay empty.
struct TEnvironnementPlatine {
    std::function<ComPtr<ICourbes2D>()> Courbes;
    std::function<void(int32_t, int32_t, const std::string&, int32_t)> Avertir;
    std::function<void()> TraitementInactif;
    std::function<void()> TraiterMessages;
    std::function<void(const std::string&)> AfficheStatut;
    // Told of every change of the conversion machine's state.
    std::function<void(TMachineConvertion)> ChangementEtat;
    THorlogeQ7* Horloge = nullptr;
};

class TPlatineADDA {
public:
    // Points each measured curve holds while the data is open.
    static constexpr int32_t kTailleCourbes = 100000;

    TPlatineADDA();
    ~TPlatineADDA();
    TPlatineADDA(const TPlatineADDA&) = delete;
    TPlatineADDA& operator=(const TPlatineADDA&) = delete;

    TEnvironnementPlatine Environnement;
    TMoteurRegistreKaltoRX4& MoteurRegistreKaltoRX4() { return *fMoteur; }

    void InitValeur();
    void LectureEtatVorsa(bool aFast);
    void MajCarte();
    void ForcemajCarte() { fForceMAJCarte = true; }
    void CreationDesCourbe();
    // After the document changed (a document read): each curve the board lost is found again by its
    // name, or made again; true when one was made.
    bool RetrouveLesCourbes();
    void InitSequenceComplete();
    void StartStopNextSequence();
    void NextSequence();
    void PauseSequence();
    void FinSequence();
    void NextSA();
    void OuvertureData();
    void FermetureData();
    int NombreDePas() const;
    // The pause between automatic steps at this speed (ms).
    static int DureePause(int vitesse);

    int ValeurCNA() const { return fValeurCNA; }
    void SetValeurCNA(int v);
    int ValeurCNAModeActu() const { return fMode4Bit ? fValeurCNA / 16 : fValeurCNA; }
    void SetValeurCNAModeActu(int v) { SetValeurCNA(fMode4Bit ? v * 16 : v); }
    int ValeurCNAMaxModeActu() const { return fMode4Bit ? 15 : 255; }
    double ValeurCNAVolTheorique() const { return fValeurCNA * 5.1 / 255.0; }
    bool Comparateur() const { return fComparateur; }
    bool Present() const { return fPresent; }
    bool Mode4Bit() const { return fMode4Bit; }
    int Vitesse() const { return FVitesse; }
    void SetVitesse(int v);
    int NumeroDeCycle() const { return FNumeroDeCycle; }
    void SetNumeroDeCycle(int v) { FNumeroDeCycle = v; }
    TAlgorithme Algorithme() const { return FAlgorithme; }
    void SetAlgorithme(TAlgorithme v);
    TMode Mode() const { return FMode; }
    void SetMode(TMode v);
    TMachineConvertion MachineConvertion() const { return FMachineConvertion; }
    void SetMachineConvertion(TMachineConvertion v);
    bool ModePermanent() const { return FModePermanent && FMode == TM_Automatique; }
    void SetModePermanent(bool v);
    TTypeSortie_VORSA TypeSortie();
    void SetTypeSortie(TTypeSortie_VORSA v);
    int ValeurSA1Numerique() const { return fValeurSA1Numerique; }
    void SetValeurSA1Numerique(int v);
    double ValeurSA1() const { return fValeurSA1Numerique * 5.25 / 10000.0; }
    bool SortieRapide() const { return fSortieRapide; }
    void SetSortieRapide(bool v);
    bool ModeDacSeul() const { return fModeDacSeul; }
    void SetModeDacSeul(bool v);
    IVueCNA* FrameCNA() const { return fFrameCNA; }
    void SetFrameCNA(IVueCNA* f);
    IVueCAN* FrameCAN() const { return fFrameCAN; }
    void SetFrameCAN(IVueCAN* f);
    // A conversion runs (the main window counts the board as acquiring).
    bool EnConversion() const { return FMachineConvertion != MC_Idle; }

    // The curve of index 0..3 (EA0, EA1, result, comparator), nullptr when the document lost it.
    ComPtr<ICourbe2D> GetByIndex(int i);
    ComPtr<ICourbe2D> CourbeEA0() { return GetByIndex(0); }
    ComPtr<ICourbe2D> CourbeEA1() { return GetByIndex(1); }
    ComPtr<ICourbe2D> CourbeCAN() { return GetByIndex(2); }
    ComPtr<ICourbe2D> CourbeComparateur() { return GetByIndex(3); }
    const std::array<std::string, 4>& ListeGuid() const { return fListeGuid; }
    int32_t CompteurPointOK() const { return fCompteurPointOK; }
    int32_t CompteurCycleComplet() const { return fcompteurCycleComplet; }
    // The size the curves take while the data is open (the tests make it small).
    int32_t TailleCourbes = kTailleCourbes;

private:
    void MesureEtEnregistre(int32_t n);
    void CreeCourbe(ICourbes2D& courbes, int i);
    // One step of the conversion; the automatic mode asks for the next one through fSuite.
    void Etape();
    bool BoitierPresent();
    void Avertir(int32_t p1, int32_t p2, const std::string& p3, int32_t type);
    void Inactif();
    void Pompe();
    // The permanent run reached the curves' size: a new lesson.
    bool CourbesPleines() const;

    std::unique_ptr<TMoteurRegistreKaltoRX4> fMoteur;
    int fValeurCNA = 0;
    bool fComparateur = false, fPresent = false, fMode4Bit = false;
    int FVitesse = 50;
    int FNumeroDeCycle = 0;
    TAlgorithme FAlgorithme = TA_Approximation;
    TMode FMode = TM_Automatique;
    TTypeSortie_VORSA FTypeSortie = TSP_Constante;
    TMachineConvertion FMachineConvertion = MC_Idle;
    bool FModePermanent = false;
    IVueCNA* fFrameCNA = nullptr;
    IVueCAN* fFrameCAN = nullptr;
    int fValeurSA1Numerique = 4762;
    std::array<std::string, 4> fListeGuid;
    std::array<double*, 4> fListePtrX{}, fListePtrY{};
    std::array<PSafeArray, 8> fVerrous{};
    bool fAvecOuvertureDesDatas = false;
    int32_t fCompteurPointOK = 0;
    int32_t fcompteurCycleComplet = 0;
    bool fSortieRapide = false;
    bool fForceMAJCarte = true;
    bool fModeDacSeul = false;
    bool fEcritureCNA = false;
    bool fMemPresent = false, fMemComparateur = false, fMemMode4Bit = false;
    bool fBoucle = false, fSuite = false;
    // A conversion is leaving the idle state: its lesson keeps the data open.
    bool fDepart = false;
};

// The program's one board (made on first call), nullptr outside the study-board edition.
TPlatineADDA* PlatineADDA();
// The board when it exists (never makes it).
TPlatineADDA* PlatineADDAExistante();
// Frees it (the program's end, and the tests).
void LiberePlatineADDA();
