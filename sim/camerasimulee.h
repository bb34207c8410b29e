// The simulated camera: a moving test pattern at the rate and size asked, paced on the capture's
// clock (frame k of a reading is taken k periods after its start and handed out once that time is
// past; the first at once), with picture settings of its own. Its modes, with fault injection:
// "simulee" (the pattern), "simulee:<seconds>" (a camera that stops that long into each reading),
// "absente" (no camera), "occupee" (a camera that refuses to open), "lente" (a camera that gives its
// frames at half the rate it announces, as a webcam does in dim light).
#pragma once

#include "video/camera.h"

#include <mutex>

class TCameraSimulee final : public ICameraCapture {
public:
    explicit TCameraSimulee(const std::string& aMode = "simulee");
    // A mode this camera knows.
    static bool ModeConnu(const std::string& aMode);

    bool Present() const override { return !FAbsente; }
    bool Ouvre(const TParametresCamera& aParametres, std::shared_ptr<THorlogeCapture> aHorloge) override;
    void Ferme() override;
    std::string Nom() const override;
    int Largeur() const override { return FLargeur; }
    int Hauteur() const override { return FHauteur; }
    std::pair<int32_t, int32_t> Cadence() const override { return {FFPS, 1}; }
    bool CompresseMJPEG() const override { return false; }
    void Demarre() override;
    TLectureCamera Lit(TImageCamera& aImage, const std::atomic<bool>& aArret) override;
    std::vector<TControleCamera> Controles(TBoiteDeDialogue aType) const override;
    bool SetControle(uint32_t aId, int32_t aValeur) override;

    // The pattern of frame k at that size (what Lit hands out).
    static void Motif(TImage24& aImage, int aLargeur, int aHauteur, int64_t aImageNumero);

private:
    bool FAbsente = false, FOccupee = false, FOuverte = false;
    // Seconds into each reading after which no frame comes (0: none).
    double FDuree = 0;
    int FLargeur = 0, FHauteur = 0;
    int32_t FFPS = 15;
    // Periods between two frames given (2 for "lente").
    int FRalenti = 1;
    std::shared_ptr<THorlogeCapture> FHorloge;
    THorlogeCapture::TInstant FDebut{};
    int64_t FImage = 0;
    mutable std::mutex FVerrou;
    std::vector<TControleCamera> FControles;
};
