// The engine of the PCI card: opens the card through the access layer, holds its two DMA buffers,
// programs its registers from the calculators, starts and stops sampling, hands out the sample words
// one by one as the card writes them, and offers the digital ports, direct access (every input
// converted continuously for single readings) and the point-by-point acquisition.
#pragma once

#include "drivers/pci/accespci.h"
#include "drivers/pci/calculateurs.h"
#include "drivers/pci/portmax7032.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class TCarte;
class TOrdreVoie;

// The card stopped writing samples during a run: a failure of the run, its points kept.
class EFluxInterrompuPCI : public std::runtime_error {
public:
    EFluxInterrompuPCI();
};

// Longest wait for a trigger, in µs of the card's clock (0: until Escape); set only by tests.
void DefinirEcheanceDeclenchementPCI(uint64_t microSecondes);

class TMoteurKaltoPCI {
public:
    explicit TMoteurKaltoPCI(TCarte* aParent);
    TMoteurKaltoPCI(const TMoteurKaltoPCI&) = delete;
    TMoteurKaltoPCI& operator=(const TMoteurKaltoPCI&) = delete;
    // Stops the card, frees its buffers, releases it and the kernel driver.
    ~TMoteurKaltoPCI();

    // Whether the card is there (opened at the first call); aInit forgets the answer.
    bool SystemePresent(bool aInit);
    void reset();
    // Refuses a threshold trigger on another input than the one the card watches, and a period
    // below the shortest, before any timing register is written.
    void PreparerAcquisition(int32_t aPoints, int32_t aMoy, double aDuree, bool aModeDiff,
                             const TOrdreVoie& aOrdreVoie, TDeclanchement aDeclanchement, bool aModePermanent,
                             bool aForceModePermanent, bool xy);
    void LancerAcquisition();
    void StopperAcquisition();
    void InitLectureDesPoints();
    int32_t LireUnPoint(bool& OK, bool RAZ, bool MessageStart);
    // Waits for word Index of the acquisition buffer; false when Escape stopped the wait. A run whose
    // words stop coming raises EFluxInterrompuPCI after its deadline.
    bool AttenteReceptionDesPointsBis(int32_t Index);
    int32_t ValeurVoie(int32_t i);
    void CommuteAccesDirect(const std::array<bool, 8>& entrees);
    void CommuteAcquisitionXY(double Te, bool AvecSynchroExt, const TOrdreVoie& aOrdreVoie);
    void AnnuleAccesDirect();
    int64_t LireTempo() const;
    void EcrireTempo(int64_t Tempo_ns);
    double LireDureeMinimale(int32_t NbVoies, int32_t NbSorties, int32_t NMoy) const;
    int32_t GetNbCycleEntreDeuxVoie() const { return CalculateurParametreAcquisition.FNbCycleEntreDeuxVoie; }

    int32_t LirePort(int32_t n);
    void EcrirePort(int32_t n, int32_t valeur);
    int32_t LireBit(int32_t n, int32_t bit);
    void EcrireBit(int32_t n, int32_t bit, int32_t etat);
    int32_t LireSensPort(int32_t n);
    void ProgrammerSensPort(int32_t n, int32_t sens);

    // The card samples: a run, direct access or the point-by-point acquisition.
    bool Echantillonne() const { return AcquisitionEnCours || AccesDirect || AccesDirectXY; }
    bool CarteOuverte() const { return Carte != nullptr; }
    // Raw word n of the acquisition buffer (0 outside it or without a card).
    uint32_t Mot(int32_t n) const;
    // Marks word n as not received.
    void MarquerNonRecu(int32_t n);
    // Writes the output's words (raw values; outside the buffer ignored).
    void EcrireMotDac(int32_t n, uint32_t valeur);
    void RemplirDac(uint32_t valeur);

    // Message shown to the user (the allocation failure).
    std::function<void(const std::string&)> Avertissement;

    TCarte* FPArent;
    TCarteAccesPCI* Carte = nullptr;
    int32_t HandleWindriver = -1;
    std::unique_ptr<TPortMax7032> PortLogique;
    std::unique_ptr<TCannalDMA> DMACan, DMADac;
    int32_t IndexCan = 0;
    int32_t ITest = 0;
    bool SecondeAcquisition = false;
    bool FProcessMessages = false;
    bool AcquisitionEnCours = false;
    bool Stop = false;
    bool AccesDirect = false;
    bool AccesDirectXY = false;
    bool ModeDifferentiel = false;
    uint32_t* PtrTabCan = nullptr;
    uint32_t* PtrTabDac = nullptr;
    TCalculateurRegisteConfig CalculateurRegisteConfig;
    TCalculateurParametreAcquisition CalculateurParametreAcquisition;

private:
    void EcrireRegistresDMA();
    void Ecrire(uint32_t offset, uint32_t valeur) { EcrireRegistre(Carte, offset, valeur); }
    uint32_t MotPort() const { return PortLogique ? PortLogique->MasqueRegistre : 0; }
    bool RepetitionParCarte() const { return CalculateurParametreAcquisition.FModePermanentParCarte; }
    uint64_t Maintenant() const;
    // Deadline of the wait for the next word (µs), from the period and the FIFO size.
    uint64_t DelaiMotsUs() const;

    int32_t fCompteurPoint = 0;
    bool fMessageStart = false;
    // Words received since the start; the first one of a run with a trigger has no deadline.
    bool fAttenteDeclenchement = false;
    uint64_t fDernierMotUs = 0;
};
