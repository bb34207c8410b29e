// The acquisition engine of the Q7 card: prepares the box, runs timed acquisitions block by block
// while the samples stream in (permanent runs repeat the block), gives every sample its time, writes
// it converted into the caller's arrays and fires the card's events; and the single readings, the
// drop counter and conductimeter, the highest-frequency search and the automatic ranging.
#pragma once

#include "drivers/framework/acquisition.h"
#include "drivers/usb/moteurkaltoq7.h"

#include <array>
#include <cstdint>
#include <vector>

class TCarte_Q7;

class TAcquisition_Q7 : public TAcquisition {
public:
    explicit TAcquisition_Q7(TCarte_Q7* aParent);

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
    HRESULT Set_k_KRZ(int32_t index, double valeur) noexcept override;

    // Requested period x (µs) rounded to what the box can do with the current channel list.
    double ArrondirTe(double x);
    // Time offsets (s) of the places of the channel list for a kind of run and a model text.
    static std::array<double, 10> DecalagesTemps(const TOrdreVoie& ordre, TTypeAcquisition genre,
                                                 const std::string& typeCarte);

    // Longest wait for the next sample at a period te (µs): the delay set for the card, or a few
    // periods and the link's latency, never less than a second.
    static uint64_t DelaiMotsMs(double te);

    std::array<int32_t, 4> Cpt_GLAv{-1, -1, -1, -1};
    std::array<int32_t, 4> EtatPrec_GLAv{};
    int32_t indexsortie = -1;
    bool arretuser = false;
    double II = 1.0;
    double UU = 1.0;
    int32_t NBpoint_Fast = 0;

private:
    TMoteurKaltoQ7& Moteur() const;
    TListeVoiesQ7 RemplirOrdreVoie(const TOrdreVoie& ordre) const;
    void PreparerInterne(int32_t n, const TOrdreVoie& ordre, bool permanent, const TDeclanchement& d,
                         double te);
    int32_t StartInterne();
    bool AcquerirBloc(int32_t& count, int32_t n, bool events);
    // Refuses a run whose arrays cannot take the points it will write.
    void VerifierTableaux() const;
    void TestArretAcquisition(bool force, bool sansTest, bool aOK);
    // The next word of the stream; motsLus words of a point of motsPoint were read before it (0: the
    // point's place unknown). Where pauses are checked (a paced stream), a pause within a point counts
    // as a misaligned one.
    uint16_t LireEchantillon(bool aOK, size_t motsLus = 0, size_t motsPoint = 0, bool pauses = false);
    // The words of one point of a single reading, checked against the stream's framing; a stalled or
    // damaged stream stops the box and puts the output at 0 V.
    std::vector<uint16_t> LirePointUnique(const TOrdreVoie& ordre);
    // Reads the end of a run's stream ("@" LF CR) right after its last point, within the delay.
    void LireFinDeFlux();
    // A paced stream read up to a point's end is watched until it pauses: it then holds whole points
    // only, and for a timed run (restants points still due, -1: a stream without end) at most those
    // and the stream's end. Returns whether the check held (the first `points` vouched for); a single
    // reading (jusquAuVerdict) waits until a misaligned pause is settled one way or the other.
    bool VerifierAlignement(size_t mots, int32_t points, int64_t restants, bool jusquAuVerdict);
    // Starts the stream's check of a run (pointsSurs: what a fault keeps, -1 for single readings).
    void DebutControleFlux(int32_t pointsSurs);
    // One pause of the stream with `reste` bytes past whole points (0: aligned), `total` bytes received
    // since the run began, points of `point` bytes; throws the stream's fault when misaligned pauses
    // cannot be the link's packets. True when the check held: the first `surs` points vouched for.
    bool ObserverPause(uint64_t reste, uint64_t total, uint64_t point, int32_t surs);
    // The points a foreign word at that place of that point leaves: the words before it are whole
    // points when it begins one and no misaligned pause is pending.
    int32_t ConservesEtranger(size_t place, int32_t point) const;
    // After a failure: the box stopped and the output at 0 V, each exchange bounded.
    void ArreterApresEchec();
    // Waits until a key is released (the stop test still ends the wait).
    void AttendreRelachement(bool (*enfonce)());
    // Value of one input place from its raw word: drop counter, conductimeter or volts; without the
    // sensor formula.
    double ValeurPlaceBrute(int32_t entree, int32_t brut, bool& conductimetre);
    int32_t Acquerir1PointEntierBis(std::vector<double>& valeurs, std::vector<int32_t>& entrees,
                                    std::vector<bool>& conductimetres);
    void SynchroniserReglages();
    double FrequenceMaxInterne();
    void AutoSetInterne();

    TCarte_Q7* FCarteQ7;
    uint64_t fDernierTest = 0;
    bool fTestFait = false;
    uint64_t fDernierePompe = 0;
    // Waits for samples (ms, 0: no bound) and whether the run waits for a trigger.
    bool fDeclenchement = false;
    bool fPremierMotRecu = false;
    uint64_t fDelaiPremierMot = 0;
    uint64_t fDelaiMots = 0;
    // The stream's check: misaligned pauses not yet explained by the link's packets, aligned pauses in
    // a row since the last of them, the remainder of the last pause and the points at the last check
    // that held (what a fault keeps).
    int fDesalignes = 0;
    int fAlignesDepuis = 0;
    uint64_t fDernierReste = 0;
    int32_t fPointsSurs = 0;
    // Whether a pause of this run was misaligned: the points vouched for stay those before it.
    bool fDesaligneVu = false;
    // Bytes of the stream read since the run began, and received at the last pause observed.
    uint64_t fOctetsLus = 0;
    uint64_t fTotalPause = 0;
    // Whether the last pause observed held.
    bool fPauseTenue = true;
};
