// Frame-exact reading of a video file or a still picture (.jpg, .jpeg, .bmp shown as 1000 identical
// frames), with the picture's placement in a control of a given size. Decoding goes through FFmpeg:
// a frame is grabbed by seeking to the key frame before it and decoding forward, and a grabbed frame
// identical to the previous one (CRC-32 of its pixels) is skipped in the direction of the last step.
// A frame that does not decode is marked unreadable rather than shown as another one; frames the
// container leaves out (outside its edit list) are not counted.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "video/image24.h"

enum class TPlayerSate { STOPED, PLAYED, PAUSED };

struct TRectImage {
    int Gauche = 0;
    int Haut = 0;
    int Largeur = 0;
    int Hauteur = 0;
};

class TPlayerVideo {
public:
    TPlayerVideo();
    ~TPlayerVideo();
    TPlayerVideo(const TPlayerVideo&) = delete;
    TPlayerVideo& operator=(const TPlayerVideo&) = delete;

    // Closes the current media, then opens the named file (nothing for an empty name). Raises
    // "File not found: " + name for a missing file, refuses anything but a regular file, and a
    // video with no readable frame ("Impossible de lire: <name>" and the reason on the next line);
    // Escape during the opening stops it silently (code -4). The player stays closed then.
    void SetFileName(const std::string& nom);

    // How the window waits for a video of 16 MiB or more being opened: `travail` (which opens it) is run as
    // the waiting chooses, typically on a thread of its own while the window shows its progress, and `annule`
    // set stops it. Unset, the opening runs in place. Shared by every player.
    using TAttenteOuverture = std::function<void(const std::string& nom, const std::function<void()>& travail,
                                                 std::atomic<bool>& annule)>;
    static void DefinirAttenteOuverture(TAttenteOuverture attente);
    static TAttenteOuverture AttenteOuvertureDefinie();
    const std::string& FileName() const { return fFileName; }
    void CloseMedia();

    bool Open() const { return fOpen; }
    bool ModeJPEG() const { return fModeJPEG; }
    // The decoder is ready (a video is open).
    bool Initialized() const;
    int64_t FrameCount() const;
    int64_t StartFrame() const { return 0; }
    int64_t StopFrame() const { return FrameCount() - 1; }
    int64_t Position() const;
    void SetPosition(int64_t n);
    double TimePerFrame() const { return fTimePerFrame; }
    void SetTimePerFrame(double t) { fTimePerFrame = t; }
    // Time of frame n in seconds from the first frame: its presentation time stamp in the media
    // (n × TimePerFrame in picture mode).
    double TempsImage(int64_t n) const;
    // The intervals between frames differ (a variable rate, dropped frames): their smallest and
    // largest, in seconds.
    bool TempsIrreguliers(double& aMin, double& aMax) const;
    // The current frame could not be decoded: no picture is shown for it (Frame() is black).
    bool ImageIllisible() const { return fIllisible; }

    bool NextFrame();
    void PrecFrame();
    void FirstFrame();
    void LastFrame();
    int Sens() const { return fSens; }

    // Grabs the current frame; false when it moved on past a duplicate frame.
    bool LoadFrameActu();
    // The last grabbed frame (the picture in picture mode); empty before the first grab.
    const TImage24& Frame() const { return fBitmap; }
    // Number of frames grabbed from the file since creation.
    int64_t NombreChargements() const { return fNombreChargements; }

    TPlayerSate PlayState() const { return fPlayState; }
    void Play() { SetPlayState(TPlayerSate::PLAYED); }
    void Pause() { SetPlayState(TPlayerSate::PAUSED); }
    void Stop() { SetPlayState(TPlayerSate::STOPED); }
    void SetPlayState(TPlayerSate etat);

    // Placement in the control.
    void TailleControle(int largeur, int hauteur);
    int LargeurControle() const { return fLargeurControle; }
    int HauteurControle() const { return fHauteurControle; }
    bool Stretch() const { return fStretch; }
    void SetStretch(bool s);
    int WidthVideo() const { return fOpen ? fVideoWidth : fLargeurControle; }
    int HeightVideo() const { return fOpen ? fVideoHeight : fHauteurControle; }
    int WidthApercuVideo() const { return fLargeurApercu; }
    int HeightApercuVideo() const { return fHauteurApercu; }
    int DecalageImageX() const { return (fLargeurControle - fLargeurApercu) / 2; }
    int DecalageImageY() const { return (fHauteurControle - fHauteurApercu) / 2; }
    TRectImage RectImage() const;
    void XYPlayerToXYVideo(double x, double y, double& xVideo, double& yVideo) const;
    void XYPlayerToXYVideo(int x, int y, int& xVideo, int& yVideo) const;
    void XYVideoTOXYPlayer(double x, double y, double& xControle, double& yControle) const;
    void XYVideoTOXYPlayer(int x, int y, int& xControle, int& yControle) const;

    // Called when the control must repaint (a seek that showed a new frame).
    std::function<void()> OnRepaint;

private:
    struct TDecodeur;
    struct TOuverture {
        int Largeur = 0, Hauteur = 0;
        int64_t Nombre = 0;
        double TempsParImage = 0;
        std::vector<double> Temps;
        TImage24 Image;
    };
    static std::unique_ptr<TDecodeur> OuvreDecodeur(const std::string& nom, const std::atomic<bool>& annule,
                                                    TOuverture& r);

    void OuvrirImage(const std::string& nom);
    void OuvrirVideo(const std::string& nom);
    void AjusteTaille();
    bool ChargeFrame(int64_t n);
    void MarqueIllisible();

    std::unique_ptr<TDecodeur> fDecodeur;
    std::string fFileName;
    bool fOpen = false;
    bool fModeJPEG = false;
    int fVideoWidth = 0;
    int fVideoHeight = 0;
    double fTimePerFrame = 0;
    int64_t fNombreFrame = 0;
    std::vector<double> fTemps;
    bool fIllisible = false;
    int64_t fPosition = 0;
    int64_t fPositionModeJPEG = 0;
    int fSens = 1;
    uint32_t fLastCRC = 0;
    uint32_t fNewCRC = 0;
    bool fCrcConnu = false;
    TImage24 fBitmap;
    int64_t fNombreChargements = 0;
    TPlayerSate fPlayState = TPlayerSate::STOPED;
    int fLargeurControle = 0;
    int fHauteurControle = 0;
    int fLargeurApercu = 0;
    int fHauteurApercu = 0;
    bool fStretch = true;
};
