// The simulated PCI acquisition card, below the access layer: its configuration registers, its two
// digital ports with the sensor connectors' identification, the DMA buffers it fills with sample words
// (and reads the output's words from), and signals on its eight inputs. When polled it writes every
// word due by its clock: simulated time (advancing at each poll, for tests), real time (the program),
// or at once (the benchmark). Word placement in the buffer follows the card's index table, decoded
// from its registers. Faults: driver version, absent card, DMA refused or not contiguous, samples
// that stop.
#pragma once

#include "drivers/pci/accespci.h"
#include "drivers/pci/calculateurs.h"
#include "sim/sourcesignal.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TCartePCISimulee final : public IAccesPCI {
public:
    enum THorloge { Simulee, Reelle, Immediate };

    explicit TCartePCISimulee(THorloge horloge = Simulee);

    // The program's default signals: EA0 a 50 Hz sine of 5 V, EA1 a 10 Hz square of 3 V, EA2 a 1 Hz
    // ramp of 4 V, EA3 the output looped back; EA4 to EA7 at 0 V.
    void ProfilParDefaut();

    // IAccesPCI
    int32_t OuvrirPilote() override;
    void FermerPilote(int32_t handle) override;
    uint32_t Version(int32_t handle) override;
    std::vector<TEmplacementPCI> Scanner(int32_t handle, uint16_t vendeur, uint16_t peripherique) override;
    std::vector<TRessourcePCI> Ressources(int32_t handle, const TEmplacementPCI& e) override;
    uint32_t Enregistrer(int32_t handle, const TEmplacementPCI& e,
                         const std::vector<TRessourcePCI>& r) override;
    void Desenregistrer(int32_t handle, uint32_t enregistrement) override;
    void DesactiverInterruption(int32_t handle, uint32_t enregistrement) override;
    uint32_t LireConfiguration(const TEmplacementPCI& e, uint32_t offset) override;
    void EcrireConfiguration(const TEmplacementPCI& e, uint32_t offset, uint32_t valeur) override;
    bool VerrouillerDMA(int32_t handle, TDMAPCI& dma) override;
    void DeverrouillerDMA(int32_t handle, TDMAPCI& dma) override;
    void Interroger() override;
    uint64_t MicroSecondes() override;

    // Settings and faults.
    uint32_t VersionPilote = 900;
    int32_t NombreCartes = 1;
    bool RefuserDMA = false;
    // The driver's registration of the card fails (its answer is 0).
    bool RefuserEnregistrement = false;
    bool DMANonContigu = false;
    // Words written per run before the card falls silent (-1: never).
    int64_t SilenceApresMots = -1;
    // Seconds after a start at which the external trigger comes (none: never).
    std::optional<double> DeclenchementExterne;
    std::array<TSourceSignal, 8> Signaux;
    // Sensor code of each connector (0: none; 9: drop counter).
    std::array<int32_t, 4> CodesCapteurs{};
    // Levels the outside world puts on ports B and C (inputs only).
    uint8_t EntreePortB = 0;
    uint8_t EntreePortC = 0;

    // What the driver did: the register writes (offset, value), and the same with their instants.
    struct TEcritureDatee {
        uint64_t InstantNs;
        uint32_t Offset;
        uint32_t Valeur;
    };
    const std::vector<std::pair<uint32_t, uint32_t>>& Ecritures() const { return fEcritures; }
    const std::vector<TEcritureDatee>& EcrituresDatees() const { return fEcrituresDatees; }
    void EffacerEcritures() {
        fEcritures.clear();
        fEcrituresDatees.clear();
    }
    // Starts the card refused because its registers asked what it cannot do (the reason, each).
    const std::vector<std::string>& Violations() const { return fViolations; }
    int32_t PilotesOuverts() const { return fPilotesOuverts; }
    int32_t Enregistrements() const { return fEnregistrements; }
    int32_t DMAVerrouilles() const { return static_cast<int32_t>(fDMA.size()); }
    uint32_t Registre(uint32_t offset) const;
    bool EnMarche() const { return fEnMarche; }
    // Raw value the output converter holds now.
    int32_t ValeurDAC() const { return fDAC; }
    // Port values as the outside world sees them (outputs as driven).
    uint8_t SortiePortB() const;
    // Words written in the current run.
    int64_t MotsEcrits() const { return fMotsEcrits; }
    // Moves the simulated clock on (tests).
    void Avancer(uint64_t microSecondes) { fMaintenantNs += microSecondes * 1000; }

private:
    struct TBuffer {
        std::vector<uint32_t> Mots;
        uint32_t Physique = 0;
    };
    uint64_t MaintenantNs() const;
    void Demarrer(bool seuil);
    void Produire();
    // Input voltage of a channel at t seconds (differential pairs subtracted).
    double Tension(int32_t voie, double t) const;
    int32_t Brut(int32_t voie, int32_t calibre, double t) const;
    uint32_t* Buffer(uint32_t physique, uint32_t& taille);
    uint8_t LirePortSelectionne() const;
    bool Declenche(double t);

    // Settings of the run being made, as the registers gave them at its start.
    struct TReglagesRun {
        int32_t NbVoie = 1;
        int32_t Cycles = 0;
        bool Diff = false;
        bool Sortie = false;
        bool Anneau = false;
        uint64_t TeNs = 500;
        int32_t NMoy = 1;
        uint32_t Gain = 0;
        uint32_t Ordre = 0;
        int64_t TotalMots = 0;
        TAnneauPCI Placement;
        uint32_t Synchro = 0;
    };

    THorloge fHorloge;
    TReglagesRun fRun;
    uint64_t fMaintenantNs = 10'000'000'000ull;
    std::map<uint32_t, uint32_t> fRegistres;
    std::vector<std::pair<uint32_t, uint32_t>> fEcritures;
    std::vector<TEcritureDatee> fEcrituresDatees;
    std::vector<std::string> fViolations;
    std::map<uint32_t, TBuffer> fDMA;
    uint32_t fProchainHandle = 1;
    int32_t fPilotesOuverts = 0;
    int32_t fEnregistrements = 0;
    // Port shadow: values and output flags of each half (B low, B high, C low, C high).
    std::array<uint8_t, 4> fPorts{};
    std::array<bool, 4> fSorties{};
    uint8_t fPortSelectionne = 0;
    // The run.
    bool fEnMarche = false;
    bool fArme = false;
    bool fDeclenche = false;
    bool fSeuilPret = false;
    uint64_t fDebutNs = 0;
    uint64_t fOrigineNs = 0;
    int64_t fMotsEcrits = 0;
    int64_t fProchainMot = 0;
    int32_t fDAC = 2048;
    uint32_t fAcquis = 0;
};
