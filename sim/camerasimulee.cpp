/*
 * Produces a generated test picture through the camera interface, with frame times computed from a
 * frame index instead of measured. Ouvre checks the request, then stores the clock, size and rate
 * and builds fresh settings; Demarre restarts the time origin and the index for a new reading. Lit
 * turns the index into an instant, waits for it on the shared clock, draws with Motif and advances
 * the index.
 */
#include "sim/camerasimulee.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <linux/videodev2.h>

namespace {

// Its own settings (picture settings only).
std::vector<TControleCamera> ControlesSimules() {
    std::vector<TControleCamera> c(3);
    c[0].Id = V4L2_CID_BRIGHTNESS;
    c[0].Nom = "Luminosité";
    c[0].Maximum = 255;
    c[0].Defaut = c[0].Valeur = 128;
    c[1].Id = V4L2_CID_CONTRAST;
    c[1].Nom = "Contraste";
    c[1].Maximum = 255;
    c[1].Defaut = c[1].Valeur = 128;
    c[2].Id = V4L2_CID_POWER_LINE_FREQUENCY;
    c[2].Nom = "Fréquence du secteur";
    c[2].Type = TControleCamera::TType::Menu;
    c[2].Maximum = 2;
    c[2].Defaut = c[2].Valeur = 1;
    c[2].Choix = {{0, "Désactivée"}, {1, "50 Hz"}, {2, "60 Hz"}};
    return c;
}

} // namespace

TCameraSimulee::TCameraSimulee(const std::string& aMode) {
    FAbsente = aMode == "absente";
    FOccupee = aMode == "occupee";
    // The prefix is 8 characters long, so "simulee:2.5" gives 2.5; text that is not a number gives
    // 0, which means no time limit.
    if (aMode.rfind("simulee:", 0) == 0) FDuree = std::atof(aMode.c_str() + 8);
    if (aMode == "lente") FRalenti = 2;
}

bool TCameraSimulee::ModeConnu(const std::string& aMode) {
    return aMode == "simulee" || aMode == "absente" || aMode == "occupee" || aMode == "lente" ||
           aMode.rfind("simulee:", 0) == 0;
}

bool TCameraSimulee::Ouvre(const TParametresCamera& p, std::shared_ptr<THorlogeCapture> aHorloge) {
    // Tested before any member changes, so a refused opening leaves the earlier state as it was.
    if (FAbsente || FOccupee || !aHorloge || p.Largeur <= 0 || p.Hauteur <= 0 || p.Largeur > 4096 ||
        p.Hauteur > 4096)
        return false;
    std::lock_guard<std::mutex> v(FVerrou);
    FHorloge = std::move(aHorloge);
    FLargeur = p.Largeur;
    FHauteur = p.Hauteur;
    // Lit divides by this rate, so it must stay above zero.
    FFPS = p.FPS > 0 ? p.FPS : 15;
    FControles = ControlesSimules();
    FOuverte = true;
    FDebut = FHorloge->Maintenant();
    FImage = 0;
    return true;
}

void TCameraSimulee::Ferme() {
    std::lock_guard<std::mutex> v(FVerrou);
    FOuverte = false;
    FControles.clear();
}

std::string TCameraSimulee::Nom() const {
    return FOuverte ? "Caméra simulée" : std::string();
}

void TCameraSimulee::Demarre() {
    FDebut = FHorloge->Maintenant();
    FImage = 0;
}

void TCameraSimulee::Motif(TImage24& aImage, int aLargeur, int aHauteur, int64_t k) {
    if (aImage.Largeur != aLargeur || aImage.Hauteur != aHauteur) {
        aImage.Largeur = aLargeur;
        aImage.Hauteur = aHauteur;
        // Rows take 3 bytes per pixel, rounded up to a multiple of 32: a width of 100 needs 300
        // bytes and gets 320.
        aImage.Pas = (3 * aLargeur + 31) & ~31;
        aImage.Pixels.assign(static_cast<size_t>(aImage.Pas) * static_cast<size_t>(aHauteur), 0);
    }
    // Eight colour bars, a white square crossing them and a grey ramp moving with the frames.
    static const uint8_t barres[8][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                         {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};
    const int cote = std::max(4, aHauteur / 6);
    // The square moves 4 pixels a frame and wraps: at 640x480 its side is 80, the range 560, so it
    // restarts every 140 frames. The max avoids a modulo by zero on narrow pictures.
    const int x0 = static_cast<int>((k * 4) % std::max(1, aLargeur - cote));
    const int y0 = aHauteur / 3;
    for (int y = 0; y < aHauteur; ++y) {
        uint8_t* l = aImage.Ligne(y);
        for (int x = 0; x < aLargeur; ++x) {
            uint8_t* px = l + 3 * x;
            if (y >= aHauteur * 3 / 4) {
                const auto g = static_cast<uint8_t>((x + k * 3) & 0xFF);
                px[0] = px[1] = px[2] = g;
            } else if (x >= x0 && x < x0 + cote && y >= y0 && y < y0 + cote) {
                px[0] = px[1] = px[2] = 255;
            } else {
                // The integer division maps x to 0..7; at width 640 each bar is 80 pixels wide.
                std::memcpy(px, barres[(x * 8) / aLargeur], 3);
            }
        }
    }
}

TLectureCamera TCameraSimulee::Lit(TImageCamera& aImage, const std::atomic<bool>& aArret) {
    if (!FOuverte) return TLectureCamera::Fin;
    const int64_t k = FImage;
    // Computed from the index, so rounding never accumulates: frame 3 at 15 frames a second with
    // FRalenti 2 falls at 400 ms.
    const auto depuisDebut = std::chrono::nanoseconds(k * FRalenti * 1000000000LL / FFPS);
    // The 1 ns tolerance absorbs the truncation above: 333333333 ns still reaches a limit of
    // 0.3333333333 s.
    if (FDuree > 0 && std::chrono::duration<double>(depuisDebut).count() >= FDuree - 1e-9)
        return TLectureCamera::Fin;
    const auto instant = FDebut + depuisDebut;
    // Frame k is taken at its time and handed out once that time is past (the first one at once).
    if (k > 0) FHorloge->AttendJusqua(instant + std::chrono::nanoseconds(1), aArret);
    aImage.Instant = instant;
    // Counted in announced periods, so "lente" yields 0, 2, 4 while the time base stays 1/FFPS.
    aImage.Pts = k * FRalenti;
    aImage.BaseNum = 1;
    aImage.BaseDen = FFPS;
    aImage.Paquet.clear();
    Motif(aImage.Image, FLargeur, FHauteur, k);
    ++FImage;
    return TLectureCamera::Image;
}

std::vector<TControleCamera> TCameraSimulee::Controles(TBoiteDeDialogue aType) const {
    std::lock_guard<std::mutex> v(FVerrou);
    std::vector<TControleCamera> r;
    if (aType != TBoiteDeDialogue::BD_SourceVideo) return r;
    return FControles;
}

bool TCameraSimulee::SetControle(uint32_t aId, int32_t aValeur) {
    std::lock_guard<std::mutex> v(FVerrou);
    for (TControleCamera& c : FControles)
        if (c.Id == aId) {
            // Out of range is refused, not clamped, and the old value stays: 256 for the
            // brightness returns false.
            if (aValeur < c.Minimum || aValeur > c.Maximum) return false;
            c.Valeur = aValeur;
            return true;
        }
    return false;
}
