// Automatic pointing of a coloured moving object: a background pass builds a virtual background of
// the scene without the object, then a detection pass compares each frame with it, keeps the
// object's colour, takes the largest blob, refines its centre with the magic wand and checks it
// against the detection zone. Positions are reported in video pixels, NaN when nothing valid.
// Frames that do not decode, and frames that repeat the previous one (within the detector's
// threshold), give no position.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/base/xml/classsauvegarde.h"
#include "video/fctdetectionavi.h"

class TPlayerVideo;

class TDetecteurMouvement : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TDetecteurMouvement();

    // Saved under "DETECTION_AVI", in this order.
    int32_t CouleurObjet = 0;
    int32_t X1Zone = 0, X2Zone = 0, Y1Zone = 0, Y2Zone = 0;
    int32_t PremiereImage = 0, DerniereImage = 0;
    bool ZoneDetectPoint1OK = false;
    bool ZoneDetectPoint2OK = false;
    bool ObjetDetectionOK = false;
    int32_t WidthZoneDetection = 0, HeightZoneDetection = 0;
    bool PointValide = false;
    int32_t PremierFrame = 0;

    bool ZoneDetectionOK() const { return ZoneDetectPoint1OK && ZoneDetectPoint2OK; }
    bool ModeFond = false;
    bool StopDetection = false;

    void Affecte_PlayerVideo(TPlayerVideo* player);
    void Init(int largeur, int hauteur);
    void DefinirPoint1ZoneDetection(int x, int y);
    void DefinirPoint2ZoneDetection(int x, int y);
    void DefinirCouleurObjet(int x, int y);
    void CaptureFrame(TImage24& image);
    void DetermineFond();
    void DetermineMouvemant();
    void TraitementDetection(double& x, double& y);
    // aImage repeats aPrecedente: no channel of any pixel differs by more than aSeuil.
    static bool Repetition(const TImage24& aImage, const TImage24& aPrecedente, int aSeuil);

    std::string TexteXml();
    void LitTexteXml(const std::string& texte);

    const TImage24& FrameActuel() const { return fFrameActuel; }
    const TImage24& FrameFond() const { return fFrameFond; }
    const TImage24& ResultatMotionDetector() const { return fResultat; }
    TDifferenceImage& DifferenceImage() { return fDifferenceImage; }

    // Position found on the frame shown (NaN, NaN when none).
    std::function<void(double x, double y)> OnMotionDetected;
    // Lets the window handle its events between frames.
    std::function<void()> OnPompe;
    // The previews changed ("Zone mobile": the painted result, "Fond virtuel": the background).
    std::function<void()> OnApercus;
    // A valid centre to mark on the video (video pixels).
    std::function<void(double x, double y)> OnAfficheBarycentre;
    // The frame with the object's outline, to show after the object was clicked.
    std::function<void(const TImage24& image)> OnSelectionObjet;

private:
    void Pompe() {
        if (OnPompe) OnPompe();
    }
    void MouvementDetecter(double& x, double& y);
    // The frame shown is to be passed over: unreadable, or a repeat of the last frame taken.
    bool ImageAPasser();

    TPlayerVideo* fPlayerVideo = nullptr;
    TDifferenceImage fDifferenceImage;
    TImage24 fFrameActuel, fFrameFond, fResultat;
    TBitmapScanLine fFrameActuelScanLine, fFrameFondScanLine, fResultatScanLine;
    TGrille fPonderationFond;
    // Work buffers of the centre's refinement, kept from frame to frame.
    tbool2darray fMasque;
    TGrille fGrilleBaguette;
    // The last frame taken by the pass, against which a repeat is known.
    TImage24 fPrecedente;
    bool fPrecedenteValide = false;
};
