// One video study: origin, scale standard and axis directions set on a video (or a picture with a
// known time step), then the object pointed frame after frame by hand or by the motion detector;
// each position goes in metres into the curves "Mouvement X" and "Mouvement Y" against time. The
// study draws its overlays on the player and saves itself with the document.
#pragma once

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPointF>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/xml/classsauvegarde.h"
#include "shared/courbes.h"
#include "shared/unknown.h"
#include "video/detecteurmouvement.h"

struct IAdaptationReelToReel;
class TPlayerVideo;

enum TStatusSaisie { SS_Idle, SS_Origine, SS_Echelle, SS_Point, SS_ZoneDetection, SS_ObjetDetection };

class TEtudeAVI : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TEtudeAVI();
    ~TEtudeAVI() override;

    // Saved properties (their order is the document's).
    double LongeurEtalon() const { return fLongeurEtalon; }
    void SetLongeurEtalon(double v);
    bool CourbeOK = false;
    bool MvtRelatif = false;
    int32_t XOrigine = 0, YOrigine = 0;
    int32_t X1Echelle = 0, X2Echelle = 0, Y1Echelle = 0, Y2Echelle = 0;
    int32_t IndexPremierPoint = 0;
    int32_t PositionEnCours = 0;
    bool AxeVersLaDroite() const { return fAxeVersLaDroite; }
    void SetAxeVersLaDroite(bool b);
    bool AxeVersLeHaut() const { return fAxeVersLeHaut; }
    void SetAxeVersLeHaut(bool b);
    std::string CourbeX, CourbeY;
    int32_t CouleurOrigine = 0x0000FF;
    int32_t CouleurZoneDetection = 0x800080;
    int32_t CouleurPointExt = 0x008000;
    int32_t CouleurPointInt = 13303754;
    int32_t CouleurPointEnCoursExt = 0x000080;
    int32_t CouleurPointEnCoursInt = 13027327;
    int32_t CouleurEchelle = 16743805;
    bool MasqueOrigine = false, MasqueEchelle = false, MasqueZoneDetection = false, MasquePoint = false;
    bool EchellePoint1OK = false, EchellePoint2OK = false;
    bool OrigineOK = false;
    double ValeurZoom = 4;
    bool ModeRelatif = false, RecupereMvtEnX = false, RecupereMvtEnY = false, RecupereMvtEnXY = false;
    const std::string& NomDuFichier() const { return fNomDuFichier; }
    void SetNomDuFichier(const std::string& nom);
    // Opens a file chosen for study; a file the player refuses raises its message, the study left
    // without a file.
    void OuvrirFichier(const std::string& nom);
    bool ForceEchelleDroit = true;
    std::string TextDetecteurMouvement() const;
    void SetTextDetecteurMouvement(const std::string& texte);
    bool AfficherTousLesPoints = true;

    // A study read from a document whose video is missing: that name.
    const std::string& NomFichierManquant() const { return fNomFichierManquant; }

    void Affecte_PlayerVideo(TPlayerVideo* player);
    TPlayerVideo* PlayerVideo() const { return fPlayerVideo; }
    TDetecteurMouvement& DetecteurMouvement() { return fDetecteurMouvement; }

    // Input modes.
    TStatusSaisie StatusSaisie() const { return fStatusSaisie; }
    void ModeSaisieOrigine();
    void ModeSaisieEchelle();
    void ModeSaisiePoint();
    void ModeSaisieZoneDetection();
    void ModeSaisieObjetDetection();
    void StopModeSaisie();

    // A left click at control coordinates, a mouse move ((-1, -1) repeats the last position).
    void ClickSurDCAPlayer(int x, int y);
    void MoveSurDCAPlayer(int x, int y);
    void AugmenteZoom();
    void DiminueZoom();

    void DefinirOrigine(int x, int y);
    void DefinirPoint1Echelle(int x, int y);
    void DefinirPoint2Echelle(int x, int y);
    bool EchelleOK() const { return EchellePoint1OK && EchellePoint2OK; }
    bool ConversionOK() const { return EchelleOK() && OrigineOK; }
    double XReel(double pixel) const;
    double YReel(double pixel) const;
    int XPixel(double metres) const;
    int YPixel(double metres) const;

    void NouveaupointSurImage(double x, double y);
    void Nouveaupoint(int xVideo, int yVideo, double xm, double ym);
    void CreationDesCourbes();
    ComPtr<ICourbe2D> FournirCourbeX() const;
    ComPtr<ICourbe2D> FournirCourbeY() const;
    void ViderLesCourbes();
    void SupprimerPointEnCours();
    bool PointEnCoursOk() const;
    void DetectionAutomatique();

    // Player shortcuts.
    void Play();
    void Pause();
    void Stop();
    bool NextFrame();
    void PreviousFrame();
    void FirstFrame();
    void LastFrame();

    void Clear();
    void AfterSet() override;

    // Drawing on the player (control coordinates).
    void TraceTotal(QPainter& p);
    // The zoom view around the last mouse position, from the control's picture.
    void TracerZoom(const QImage& controle, QImage& zoom) const;
    // The arrow heads of a scale segment: two strokes at each end, inside and pointing outwards
    // above 30 pixels, outside and pointing inwards at 30 pixels or less.
    static std::vector<QLineF> FlechesEchelle(QPointF a, QPointF b);
    // The first frame whose marker is drawn when not all points are shown.
    int PremierIndexAffiche(int courant) const;
    // Video-pixel marker of a frame ((-1, -1) when none).
    std::pair<int, int> Marqueur(int frame) const;

    // Asks the scale length (true with the text, false when cancelled); the program's input dialog
    // by default.
    std::function<bool(std::string& texte)> DemandeLongueur;
    // The player must repaint.
    std::function<void()> OnInvalide;
    // The "Etalon :" label: shown with its text, or hidden.
    std::function<void(bool visible, const std::string& texte)> OnLabelEtalon;
    // Lets the window handle its events during the detection.
    std::function<void()> OnPompe;

private:
    void CalculerConversion();
    void InitialiserMemoire();
    void Invalide() {
        if (OnInvalide) OnInvalide();
    }
    void Pompe() {
        if (OnPompe) OnPompe();
    }
    void ClickEchelle(int x, int y);
    void ClickPoint(double x, double y);
    void SnapEchelle(int x1, int y1, int& x, int& y) const;
    QPointF VersControle(double x, double y) const;
    void TracerOrigine(QPainter& p);
    void TracerEchelle(QPainter& p);
    void TracerZoneDetection(QPainter& p);
    void TracerPoints(QPainter& p);
    void TracerElastique(QPainter& p);
    int IndexPoint(int frame) const { return frame - IndexPremierPoint; }

    double fLongeurEtalon = 0;
    bool fAxeVersLaDroite = true;
    bool fAxeVersLeHaut = true;
    std::string fNomDuFichier;
    std::string fNomFichierManquant;
    std::vector<int> fMemoireX, fMemoireY;
    double XRef = 0, YRef = 0;
    bool RefValide = false;
    TStatusSaisie fStatusSaisie = SS_Idle;
    ComPtr<IAdaptationReelToReel> fAdaptationX, fAdaptationY;
    TPlayerVideo* fPlayerVideo = nullptr;
    TDetecteurMouvement fDetecteurMouvement;
    int fSourisX = -1, fSourisY = -1;
    struct {
        bool Valide = false;
        int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    } fEchellePrecedente;
};
