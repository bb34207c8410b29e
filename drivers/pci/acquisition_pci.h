// The acquisition engine of the PCI card: timed runs read point by point from the card engine into
// the caller's arrays (repeated and averaged in permanent mode), with the card's events; the output
// curve loaded into the card; conductimeter and CO2 inputs; the fast mode with its drop counters;
// single readings; the highest signal frequency and automatic ranging.
#pragma once

#include "drivers/framework/acquisition.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TCarte_PCI;
class TEntree;
class TMoteurKaltoPCI;
class TSafeArrayLock;

class TAcquisition_PCI : public TAcquisition {
public:
    explicit TAcquisition_PCI(TCarte_PCI* aParent);
    ~TAcquisition_PCI() override;

    HRESULT Start(int32_t* out) noexcept override;
    HRESULT Stop() noexcept override;
    HRESULT Preparer() noexcept override;
    HRESULT FrequenceMax(double* out) noexcept override;
    HRESULT AutoSet() noexcept override;
    HRESULT Acquerir1PointReel(std::string* out) noexcept override;
    HRESULT Acquerir1PointEntier(std::string* out) noexcept override;
    HRESULT StartPointAPoint() noexcept override;
    HRESULT Get_DureeEchantillonnageMin(double* out) noexcept override;
    HRESULT DureeTeMin(int32_t nbVoies, int32_t nbSorties, double* out) noexcept override;
    HRESULT RAZ() noexcept override;
    HRESULT Acquerir1PointFast(TTab8Double* valeurs, int32_t* nbEntrees) noexcept override;
    HRESULT StartModeFast() noexcept override;
    HRESULT PreparerModeFast() noexcept override;
    HRESULT Set_TemporisationMultiplexeur(int32_t valeur) noexcept override;
    HRESULT Get_ModeDifferentiel(int32_t index, WordBool* out) noexcept override;
    HRESULT Set_ModeDifferentiel(int32_t index, WordBool valeur) noexcept override;

    std::array<bool, 8> GLAv{};
    std::array<int32_t, 8> Cpt_GLAv{};
    std::array<int32_t, 8> EtatPrec_GLAv{};
    double Coeff = 1.0;
    bool arretUser = false;

private:
    // One place of the order during a run.
    struct TPlace {
        int32_t Voie = -1;
        TEntree* Entree = nullptr;
        double* X = nullptr;
        double* Y = nullptr;
    };
    TMoteurKaltoPCI& Moteur() const;
    // Refuses point counts beyond the card's limits (a run needs one point; a preparation none).
    void VerifierPoints(int32_t n, bool pourUnRun) const;
    // Refuses, with the Q7 driver's messages, a run without channel, a period that is not a number,
    // not above 0, infinite, below the card's minimum or beyond its time base, and a point count out of
    // range.
    void VerifierDemande(bool pourUnRun) const;
    // Refuses arrays that cannot take the run's points (the output's: min(N, 17000) values).
    void VerifierTableaux() const;
    void PreparerInterne(bool force);
    void PreparerCompteGouttes();
    std::vector<TPlace> Places(std::vector<std::unique_ptr<TSafeArrayLock>>& verrous) const;
    void ChargeDac();
    // One round; false when it ended early (user stop). Other errors go up after the error event.
    bool Tour(bool events, int32_t& points);
    int32_t StartInterne();
    // The conductimeter ratio on the values of the places.
    void Conductimetre(std::vector<double>& y) const;
    // Raw word of the next place; an interrupted wait is the user stop.
    int32_t LirePoint();
    double FrequenceMaxInterne();
    void AttendreRelachement(bool (*enfonce)());

    TCarte_PCI* FCartePCI;
};
