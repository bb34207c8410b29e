// From the acquisition settings to the card's parameters and register values: the parameters of a
// run (timing, FIFO, transfer sizes, ring bounds of the repeating mode), the index corrections of the
// card's sampling pipeline, the register values, and the shortest sampling period.
#pragma once

#include "shared/carte.h"

#include <cstdint>

class TCarte;
class TOrdreVoie;

inline constexpr int32_t PCI_VOIE_SORTIE = 16;
inline constexpr uint32_t PCI_TAILLE_DMA_CAN = 81000;
inline constexpr uint32_t PCI_TAILLE_DMA_DAC = 17000;
// Longest sampling period (µs): the card's time base counts 125 ns steps on 40 bits.
inline constexpr double PCI_TE_MAXIMUM = 137438953472.0;

// Multiplexer delay of the library, in ns (0 until set).
int64_t& TemporisationMultiplexeurPCI();

// Pure functions of the pipeline (all 0 or false when SortieSeule).
class TCalculateurIndex {
public:
    static bool AlternanceAcquisition(int32_t IndexSortie, int32_t IndexVoieSortie, int32_t NMoyenne,
                                      int32_t nbvoie, bool SortieSeule, bool SynchroSeuil);
    static int32_t DecalageAcquisitionPermanente(int32_t IndexSortie, int32_t IndexVoieSortie,
                                                 int32_t NMoyenne, int32_t nbvoie, bool SortieSeule,
                                                 bool SynchroSeuil);
    static int32_t FuturIndexCan(int32_t IndexSortie, int32_t IndexVoieSortie, int32_t NMoyenne,
                                 int32_t nbvoie, bool SortieSeule, bool SynchroSeuil);
    static int32_t IndexFauxEnPermanentFin(int32_t IndexSortie, int32_t IndexVoieSortie, int32_t NMoyenne,
                                           int32_t nbvoie, bool SortieSeule, bool SynchroSeuil);
    static int32_t PremierIndexCan(int32_t IndexSortie, int32_t IndexVoieSortie, int32_t NMoyenne,
                                   int32_t nbvoie, bool SortieSeule, bool SynchroSeuil);
    static int32_t FuturDecalageAcquisition(int32_t IndexSortie, int32_t IndexVoieSortie, int32_t NMoyenne,
                                            int32_t nbvoie, bool SortieSeule, bool SynchroSeuil);
};

class TCalculateurParametreAcquisition {
public:
    // aCarte gives the active range of each input (range 0 without a card).
    explicit TCalculateurParametreAcquisition(TCarte* aCarte = nullptr) : FParent(aCarte) {}

    void Calcul(int32_t aPoints, int32_t aMoy, double aDuree, bool aSortieSeule, int32_t aNbRepSa,
                const TOrdreVoie& aOrdreVoie, const TDeclanchement& aDeclanchement, bool aModeDiff,
                bool aModePermanent, bool aForceModePermanent, bool xy);
    void DetermineTailleFifoCan();
    void DetermineNombreDePointTransfert();
    void DetermineModeContinuOuRecouvrement();

    // Bound of the ring in repeating mode and where reading restarts after it.
    int32_t BorneAnneau() const {
        return FNbPointTotal - FIndexFauxEnPermanentFin - FDecalageAcquisitionPermanente;
    }
    int32_t RetourAnneau() const { return FFuturIndexCan - FFuturDecalageAcquisition; }
    int32_t PremierIndexCan() const;

    TCarte* FParent;
    bool FModePermanentParCarte = false;
    bool FModeContinu = false;
    bool FAlternanceAcquisition = false;
    uint8_t FNbVoie = 0;
    uint32_t FGain = 0;
    int32_t FNbPointTotal = 0;
    int32_t FNbCycleEntreDeuxVoie = 0;
    int32_t FNbPointTransfert = 0;
    int32_t FNbPointDansUnTransfertFifo = 0;
    int64_t FBaseTemps = 0;
    int64_t FDureeEchantillion = 0;
    int32_t FDecalageAcquisitionPermanente = 0;
    int32_t FNbPointFauxEnPermanent = 0;
    int32_t FIndexFauxEnPermanentFin = 0;
    bool FSynchroExt = false;
    bool FModeDiff = false;
    bool FSynchroSeuil = false;
    bool FSortieSeule = false;
    bool FPremiereAcquisition = false;
    int32_t FNMoyenne = 1;
    int32_t FIndexVoieSortie = -1;
    int32_t FIndexSortie = -1;
    int32_t FNb_Points = 0;
    int32_t FTailleFifoDac = 1;
    int32_t FTailleFifoCan = 0;
    int32_t FFuturIndexCan = 0;
    int32_t FDecIndexDac = 0;
    int32_t FFuturDecalageAcquisition = 0;
    bool fxy = false;

private:
    bool SortieSansVoie() const { return FIndexSortie >= 0 && FIndexVoieSortie < 0; }
};

class TCalculateurRegisteConfig {
public:
    explicit TCalculateurRegisteConfig(TCarte* aCarte = nullptr) : FParent(aCarte) {}

    void CalculValeurRegistreDMA(uint32_t aTailleFifoCan, uint32_t aTailleFifoDac,
                                 uint32_t aDMACan_PhysicalAddr, uint32_t aDMADac_PhysicalAddr,
                                 bool aModeContinu);
    void CalculValeurRegistreAcquis(int64_t aBaseTemps, uint32_t aGain, uint32_t aNbPointTransfert,
                                    uint8_t aNbVoie, uint32_t aNbCycleEntreDeuxVoie, int32_t aIndexSortie,
                                    bool aModePermanentParCarte, uint32_t aTailleFifoCan, int32_t aNMoyenne,
                                    bool aSynchroExt, bool aSynchroSeuil, bool aModeDiff,
                                    const TOrdreVoie& aOrdreVoie);
    void CalculValeurRegistreSynchro(bool aSynchroExt, bool aSynchroSeuil,
                                     const TDeclanchement& aDeclanchement);
    // A decreasing sensor on input n (its inverse conversion gives less for 20 than for 10).
    bool AmpliNegatif(int32_t aNumeroVoie) const;

    uint32_t FRegistreDCRCan = 0;
    uint32_t FRegistreTARDac = 0;
    uint32_t FRegistreAcquis = 0;
    uint32_t FRegistreSynchro = 0;
    uint32_t FRegistreDCRDac = 0;
    uint32_t FRegistreOrdreVoies = 0;
    uint32_t FRegistreTARCan = 0;
    uint32_t FRegistreBaseTemps = 0;
    uint32_t FRegistreFifo = 0;
    uint32_t FRegistrePointGain = 0;
    TCarte* FParent;
};

// Shortest sampling period (µs) for so many inputs and outputs and that averaging, with the delay
// as set (ns).
double LireDureeMinimalePCI(int32_t NbVoies, int32_t NbSorties, int32_t NMoy, int64_t temporisation);

// Where a run's words go in the acquisition buffer: the first word, and in repeating mode the bound
// of the ring and the word that follows it; from the card's settings as its registers give them.
struct TAnneauPCI {
    int32_t Premier = 0;
    int32_t Borne = 0;
    int32_t Retour = 0;
};
TAnneauPCI AnneauPCI(int32_t nbvoie, int32_t nmoyenne, bool seuil, bool sortie, int32_t nbPointTotal);
