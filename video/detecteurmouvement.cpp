/*
 * Runs two passes over the player's video to find a coloured object on its frames. After Init,
 * DetermineFond averages the still pixels into fFrameFond; DetermineMouvemant then goes back to
 * the same first frame and compares the frames it takes with that background. Both copy a frame
 * into fFrameActuel, let ImageAPasser sort out the ones to skip, run DetectMotion and pass its
 * grid to MouvementDetecter, which ModeFond steers to one job or the other. The object's colour
 * must be set before the second pass.
 */
#include "video/detecteurmouvement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "video/playervideo.h"

const TClasseInfo& TDetecteurMouvement::StaticClassInfo() {
    using D = TDetecteurMouvement;
    using P = TProp<D>;
    static const TClasseInfo info("TDetecteurMouvement", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<D>,
                                  {
                                      P::Champ("CouleurObjet", tkInteger, "TColor", &D::CouleurObjet),
                                      P::Entier("X1Zone", &D::X1Zone),
                                      P::Entier("X2Zone", &D::X2Zone),
                                      P::Entier("Y1Zone", &D::Y1Zone),
                                      P::Entier("Y2Zone", &D::Y2Zone),
                                      P::Entier("PremiereImage", &D::PremiereImage),
                                      P::Entier("DerniereImage", &D::DerniereImage),
                                      P::Booleen("ZoneDetectPoint1OK", &D::ZoneDetectPoint1OK),
                                      P::Booleen("ZoneDetectPoint2OK", &D::ZoneDetectPoint2OK),
                                      P::Booleen("ObjetDetectionOK", &D::ObjetDetectionOK),
                                      P::Entier("WidthZoneDetection", &D::WidthZoneDetection),
                                      P::Entier("HeightZoneDetection", &D::HeightZoneDetection),
                                      P::Booleen("PointValide", &D::PointValide),
                                      P::Entier("PremierFrame", &D::PremierFrame),
                                  });
    return info;
}

static TEnregistreClasse enregistreDetecteurMouvement(TDetecteurMouvement::StaticClassInfo());

// 160 becomes an inner threshold of 256 - 160 = 96: a channel difference of 97 counts as motion,
// 96 does not.
TDetecteurMouvement::TDetecteurMouvement() : TClassSauvegarde(CreateSpeed) { fDifferenceImage.SetSensibility(160); }

void TDetecteurMouvement::Affecte_PlayerVideo(TPlayerVideo* player) {
    fPlayerVideo = player;
    if (player) {
        WidthZoneDetection = player->WidthApercuVideo();
        HeightZoneDetection = player->HeightApercuVideo();
    }
}

void TDetecteurMouvement::Init(int largeur, int hauteur) {
    // The virtual background starts black.
    fFrameActuel.Redimensionne(largeur, hauteur);
    fFrameFond.Redimensionne(largeur, hauteur);
    fResultat.Redimensionne(largeur, hauteur);
    // Rows are read after the resize, since they address the images' own pixels; resizing an image
    // elsewhere would call for reading them again.
    fFrameActuelScanLine = LireLignes(fFrameActuel);
    fFrameFondScanLine = LireLignes(fFrameFond);
    fResultatScanLine = LireLignes(fResultat);
    fPonderationFond.Redimensionne(hauteur, largeur);
    // Makes the next DetectMotion store its frame as the reference; DetermineFond counts on this
    // and does no reset itself.
    fDifferenceImage.Reset();
}

void TDetecteurMouvement::DefinirPoint1ZoneDetection(int x, int y) {
    X1Zone = x;
    Y1Zone = y;
    ZoneDetectPoint1OK = true;
}

// Give point 1 first, as the corners are sorted here. With (300, 40) then (100, 200), x is swapped
// to 100..300 and y stays 40..200, the order the zone test needs.
void TDetecteurMouvement::DefinirPoint2ZoneDetection(int x, int y) {
    X2Zone = x;
    Y2Zone = y;
    if (X1Zone > X2Zone) std::swap(X1Zone, X2Zone);
    if (Y1Zone > Y2Zone) std::swap(Y1Zone, Y2Zone);
    ZoneDetectPoint2OK = true;
}

void TDetecteurMouvement::CaptureFrame(TImage24& image) {
    if (!fPlayerVideo) return;
    const TImage24& frame = fPlayerVideo->Frame();
    const int hauteur = std::min(frame.Hauteur, image.Hauteur);
    const size_t octets = 3 * static_cast<size_t>(std::min(frame.Largeur, image.Largeur));
    for (int y = 0; y < hauteur; ++y) std::memcpy(image.Ligne(y), frame.Ligne(y), octets);
}

void TDetecteurMouvement::DefinirCouleurObjet(int x, int y) {
    CaptureFrame(fFrameActuel);
    CouleurObjet = static_cast<int32_t>(::CouleurObjet(fFrameActuel, x, y, 0.75));
    if (OnSelectionObjet) OnSelectionObjet(fFrameActuel);
    ObjetDetectionOK = true;
}

bool TDetecteurMouvement::Repetition(const TImage24& aImage, const TImage24& aPrecedente, int aSeuil) {
    if (aImage.Largeur != aPrecedente.Largeur || aImage.Hauteur != aPrecedente.Hauteur) return false;
    const size_t octets = 3 * static_cast<size_t>(aImage.Largeur);
    for (int y = 0; y < aImage.Hauteur; ++y) {
        const uint8_t* a = aImage.Ligne(y);
        const uint8_t* b = aPrecedente.Ligne(y);
        for (size_t i = 0; i < octets; ++i)
            if (std::abs(int{a[i]} - int{b[i]}) > aSeuil) return false;
    }
    return true;
}

// Call it on the frame as captured: DetectMotion smooths fFrameActuel in place, and a smoothed
// image would not compare with the raw fPrecedente.
bool TDetecteurMouvement::ImageAPasser() {
    if (fPlayerVideo->ImageIllisible()) return true;
    // Gives back the engine's inner threshold, 96 by default. Slow changes add up against the last
    // frame taken: after two steps of 60 the difference is 120 and the frame is taken.
    const int seuil = 256 - fDifferenceImage.Sensibility();
    if (fPrecedenteValide && Repetition(fFrameActuel, fPrecedente, seuil)) return true;
    fPrecedente = fFrameActuel;
    fPrecedenteValide = true;
    return false;
}

void TDetecteurMouvement::DetermineFond() {
    if (!fPlayerVideo || fFrameActuel.Vide()) return;
    PremierFrame = static_cast<int32_t>(fPlayerVideo->Position());
    ModeFond = true;
    Pompe();
    // The background starts on the first readable frame.
    fPrecedenteValide = false;
    while (fPlayerVideo->ImageIllisible() && !StopDetection && fPlayerVideo->NextFrame())
        Pompe();
    if (fPlayerVideo->ImageIllisible()) return;
    CaptureFrame(fFrameActuel);
    // Called for its effect: with fPrecedenteValide false and a readable frame, it records the
    // frame as the first one taken.
    ImageAPasser();
    fDifferenceImage.DetectMotion(fFrameActuelScanLine, true);
    while (!StopDetection && fPlayerVideo->NextFrame()) {
        Pompe();
        // Pompe may run a handler that sets StopDetection. No method here clears the flag, so the
        // caller must before a new pass.
        if (StopDetection) break;
        CaptureFrame(fFrameActuel);
        if (ImageAPasser()) continue;
        fDifferenceImage.DetectMotion(fFrameActuelScanLine, true);
        double x, y;
        MouvementDetecter(x, y);
        Pompe();
    }
}

void TDetecteurMouvement::DetermineMouvemant() {
    if (!fPlayerVideo || fFrameActuel.Vide()) return;
    fPlayerVideo->SetPosition(PremierFrame);
    ModeFond = false;
    fDifferenceImage.Reset();
    // The reset makes the virtual background the reference; passing false afterwards keeps it
    // fixed, where the first pass replaced it at each frame taken.
    fDifferenceImage.DetectMotion(fFrameFondScanLine, false);
    fPrecedenteValide = false;
    do {
        if (StopDetection) break;
        CaptureFrame(fFrameActuel);
        Pompe();
        // In a do-while, continue goes to the condition, so a skipped frame still advances the
        // video.
        if (ImageAPasser()) continue;
        fDifferenceImage.DetectMotion(fFrameActuelScanLine, false);
        double x, y;
        MouvementDetecter(x, y);
        if (OnMotionDetected) OnMotionDetected(x, y);
        Pompe();
    } while (!StopDetection && fPlayerVideo->NextFrame());
}

void TDetecteurMouvement::MouvementDetecter(double& x, double& y) {
    if (ModeFond) {
        MoyenneFond(fFrameActuelScanLine, fFrameFondScanLine, fDifferenceImage.GrilleDetection(), 3, fPonderationFond);
        PeindreGrille(fDifferenceImage.GrilleDetection(), fResultatScanLine);
        x = y = std::numeric_limits<double>::quiet_NaN();
        if (OnApercus) OnApercus();
        return;
    }
    TraitementDetection(x, y);
    if (PointValide) {
        if (OnApercus) OnApercus();
        if (OnAfficheBarycentre) OnAfficheBarycentre(x, y);
    }
}

void TDetecteurMouvement::TraitementDetection(double& x, double& y) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TGrille& grille = fDifferenceImage.GrilleDetection();
    // A cell deep inside a moving area sums to 138, one on its straight edge 82, the one just
    // outside 56, a lone one 6. Taking off 70 drops specks and brings the outline back to the
    // edge.
    DilaterGrille(grille, 4);
    Seuiller(grille, 70, true);
    MasqueCouleur(grille, fFrameActuelScanLine, static_cast<uint32_t>(CouleurObjet), 112);
    // Painted before GarderPlusGrandeZone flattens the grid to 0 and 1 and loses the graded
    // values.
    PeindreGrille(grille, fResultatScanLine);
    if (GarderPlusGrandeZone(grille) == 0) {
        PointValide = false;
        x = y = nan;
        return;
    }
    Barycentre(grille, x, y);
    fMasque.Redimensionne(fFrameActuel.Hauteur, fFrameActuel.Largeur);
    // 0.75 gives a limit of 112.5 per channel, which for whole differences equals the 112 given to
    // MasqueCouleur.
    RemplissageBaguetteMagique(fFrameActuel, static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(y)),
                               fMasque, 0.75, static_cast<uint32_t>(CouleurObjet));
    MasqueVersGrille(fMasque, fGrilleBaguette);
    double x2, y2;
    Barycentre(fGrilleBaguette, x2, y2);
    // The refined centre must be close: from (100, 50), (104, 53) is 5 away and taken, (106, 58)
    // is 10 away and refused.
    if (std::hypot(x - x2, y - y2) < 10) {
        x = x2;
        y = y2;
    }
    PointValide = !ZoneDetectionOK() || (X1Zone <= x && x <= X2Zone && Y1Zone <= y && y <= Y2Zone);
    if (!PointValide) x = y = nan;
}

std::string TDetecteurMouvement::TexteXml() { return GetDataXML("DETECTION_AVI"); }

void TDetecteurMouvement::LitTexteXml(const std::string& texte) {
    if (!texte.empty()) SetDataXML("DETECTION_AVI", texte);
}
