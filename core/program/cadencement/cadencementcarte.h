// The sampling routines' view of a card driver's card.
#pragma once

#include "core/program/cadencement/cadencement.h"
#include "shared/carte.h"

// Timing family of a card kind (the TIndexCarte values): 1 PCI, 4 RX4, 5 and 7 Q7 or Q7B.
TGenreCadencement GenreCadencement(int32_t indexCarte);

class TCadencementCarte : public TCarteCadencement {
public:
    // The card stays owned by the caller; indexCarte is the current card kind.
    TCadencementCarte(ICarte& carte, int32_t indexCarte);

    TGenreCadencement Genre() const override { return genre_; }
    int32_t NbPointMaxParVoie() const override;
    int32_t NbPointMaxTotal() const override;
    double DureeEchantillonnageMin() const override;
    double DureeTeMin(int32_t entrees, int32_t sorties) const override;
    std::string DonneTypeCarte() const override;
    const void* Identite() const override { return &carte_; }

private:
    ComPtr<IAcquisition> Acquisition() const;

    ICarte& carte_;
    TGenreCadencement genre_;
};
