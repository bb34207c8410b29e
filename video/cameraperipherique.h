// The camera device: /dev/video<n> opened through FFmpeg's "video4linux2" demuxer at the rate, size
// and pixel format asked (MJPEG first), its packets handed out as they come with the picture decoded,
// and its V4L2 controls listed and changed by kind of settings dialog. Another demuxer and path (a
// recorded stream) go through the same calls.
#pragma once

#include "video/camera.h"

#include <map>

class TCameraPeripherique final : public ICameraCapture {
public:
    // The device /dev/video<aDeviceIndex>.
    explicit TCameraPeripherique(int32_t aDeviceIndex);
    // A stream read by the demuxer aFormat from aChemin.
    TCameraPeripherique(std::string aFormat, std::string aChemin);
    ~TCameraPeripherique() override;
    TCameraPeripherique(const TCameraPeripherique&) = delete;
    TCameraPeripherique& operator=(const TCameraPeripherique&) = delete;

    bool Present() const override;
    bool Ouvre(const TParametresCamera& aParametres, std::shared_ptr<THorlogeCapture> aHorloge) override;
    void Ferme() override;
    std::string Nom() const override { return FNom; }
    int Largeur() const override;
    int Hauteur() const override;
    std::pair<int32_t, int32_t> Cadence() const override;
    bool CompresseMJPEG() const override;
    void Demarre() override {}
    TLectureCamera Lit(TImageCamera& aImage, const std::atomic<bool>& aArret) override;
    std::vector<TControleCamera> Controles(TBoiteDeDialogue aType) const override;
    bool SetControle(uint32_t aId, int32_t aValeur) override;

    // The options the demuxer was opened with (device, rate, size, format).
    const std::map<std::string, std::string>& OptionsOuverture() const { return FOptions; }

private:
    struct TDonnees;
    std::unique_ptr<TDonnees> d;
    std::string FFormat, FChemin, FNom;
    std::map<std::string, std::string> FOptions;
    std::shared_ptr<THorlogeCapture> FHorloge;
};
