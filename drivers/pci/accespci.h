// Access to the PCI card: the kernel driver's operations behind one interface (version, card count,
// opening and locking a card, 32-bit configuration registers, DMA buffers, and a poll that the wait
// loops call while the card fills memory), and the thin functions and DMA channel the card engine
// uses. The only backend here is the simulated card; nothing reports an error: failures are false or 0.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Slot of a card on the bus.
struct TEmplacementPCI {
    uint32_t Bus = 0;
    uint32_t Slot = 0;
    uint32_t Fonction = 0;
};

// One item of a card's resource list.
struct TRessourcePCI {
    enum TGenre { Memoire, Interruption };
    TGenre Genre = Memoire;
    bool Partagee = false;
};

// A DMA lock: the request (size in bytes) and the driver's answer.
struct TDMAPCI {
    uint32_t Taille = 0;
    uint32_t Handle = 0;
    void* AdresseUtilisateur = nullptr;
    // Physical address of each page; a contiguous buffer has exactly one.
    std::vector<uint32_t> Pages;
};

class IAccesPCI {
public:
    virtual ~IAccesPCI() = default;
    // Kernel driver handle, -1 when it cannot be opened.
    virtual int32_t OuvrirPilote() = 0;
    virtual void FermerPilote(int32_t handle) = 0;
    virtual uint32_t Version(int32_t handle) = 0;
    virtual std::vector<TEmplacementPCI> Scanner(int32_t handle, uint16_t vendeur, uint16_t peripherique) = 0;
    virtual std::vector<TRessourcePCI> Ressources(int32_t handle, const TEmplacementPCI& e) = 0;
    // Locks the card with its resources; 0 on failure.
    virtual uint32_t Enregistrer(int32_t handle, const TEmplacementPCI& e,
                                 const std::vector<TRessourcePCI>& r) = 0;
    virtual void Desenregistrer(int32_t handle, uint32_t enregistrement) = 0;
    virtual void DesactiverInterruption(int32_t handle, uint32_t enregistrement) = 0;
    virtual uint32_t LireConfiguration(const TEmplacementPCI& e, uint32_t offset) = 0;
    virtual void EcrireConfiguration(const TEmplacementPCI& e, uint32_t offset, uint32_t valeur) = 0;
    // Allocates and locks dma.Taille bytes; false (Handle 0) when refused.
    virtual bool VerrouillerDMA(int32_t handle, TDMAPCI& dma) = 0;
    virtual void DeverrouillerDMA(int32_t handle, TDMAPCI& dma) = 0;
    // Lets the card do what is due by now (called by every wait loop).
    virtual void Interroger() = 0;
    // The card's clock, in microseconds (deadlines of the waits).
    virtual uint64_t MicroSecondes() = 0;
};

// The backend of the process; without one, no kernel driver can be opened.
void DefinirAccesPCI(std::shared_ptr<IAccesPCI> acces);
std::shared_ptr<IAccesPCI> AccesPCI();

// One opened card.
struct TCarteAccesPCI {
    int32_t HandlePilote = -1;
    TEmplacementPCI Emplacement;
    std::vector<TRessourcePCI> Description;
    uint32_t Enregistrement = 0;
    bool InterruptionActive = false;
    std::shared_ptr<IAccesPCI> Acces;
};

// Opens the kernel driver and keeps it open when its version is 900 or more.
bool VerifierPilote(int32_t& handle);
void FermerPilote(int32_t& handle);
int32_t CompterCartes(uint16_t vendeur, uint16_t peripherique);
// Opens card number index and locks its resources; on any failure nothing stays open.
bool OuvrirCarte(TCarteAccesPCI*& carte, uint16_t vendeur, uint16_t peripherique, bool interruptionsPartagees,
                 uint32_t index);
void FermerCarte(TCarteAccesPCI*& carte);
void EcrireRegistre(TCarteAccesPCI* carte, uint32_t offset, uint32_t valeur);
uint32_t LireRegistre(TCarteAccesPCI* carte, uint32_t offset);

// A DMA buffer of 32-bit words the card fills or reads.
class TCannalDMA {
public:
    explicit TCannalDMA(int32_t HW);
    TCannalDMA(const TCannalDMA&) = delete;
    TCannalDMA& operator=(const TCannalDMA&) = delete;
    ~TCannalDMA();

    // Taille words; a buffer already held is freed first. False for 0 words or a buffer that is not
    // physically contiguous (nothing stays locked then).
    bool Allocation(uint32_t Taille);
    void Desallocation();

    uint32_t FTaille = 0;
    uint32_t* FUserAddr = nullptr;
    uint32_t FPhysicalAddr = 0;
    TDMAPCI DMAWindriver;
    int32_t FHandleWindriver = -1;

private:
    std::shared_ptr<IAccesPCI> fAcces;
};
