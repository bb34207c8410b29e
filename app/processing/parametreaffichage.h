// Mechanics vectors: from the position curves x(t) and y(t) (the memory's two sources), the velocity
// and acceleration at each point, the trajectory in an orthonormal graduated frame, the vectors as
// arrows at the chosen points, the point nearest the mouse, and the norms copied into two new curves.
// It is the vectors window's processing memory and saves the display choices with it.
#pragma once

#include "app/processing/memorisationtraitement.h"

#include <QColor>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <string>
#include <vector>

class QImage;
class QPainter;
class TImageFlicker;

struct TypeTransformation {
    double ampli = 1;
    double offset = 0;
    // Value to pixel (rounded; values beyond the pixel range are held at its edge) and back.
    int Pixel(double v) const;
    double Valeur(double p) const { return (p - offset) / ampli; }
};

struct TypeVecteur {
    int32_t Point = 0;
    double X = 0, Y = 0;
    double NormeX = 0, NormeY = 0;
};

enum TStyeAffichageCourbe { SA_Trait, SA_Point, SA_Croix, SA_Rond, SA_TraitCroix, SA_TraitRond };

class TParametreAffichage : public TMemorisationTraitement {
    PIROX_CLASSE_PERSISTANTE
public:
    TParametreAffichage();
    ~TParametreAffichage() override;
    void InitValeur();
    void AfterSet() override;

    // Saved properties.
    std::string VecteurAfficher() const;
    void SetVecteurAfficher(std::string v);
    bool Animation = false;
    double EchelleVecteurVit() const { return FEchelleVecteurVit; }
    void SetEchelleVecteurVit(double v);
    double EchelleVecteurAcc() const { return FEchelleVecteurAcc; }
    void SetEchelleVecteurAcc(double v);
    int32_t PointCourant() const { return FPointCourant; }
    void SetPointCourant(int32_t v);
    bool AfficheVecteurVit() const { return FAfficheVecteurVit; }
    void SetAfficheVecteurVit(bool v);
    bool AfficheVecteurAcc() const { return FAfficheVecteurAcc; }
    void SetAfficheVecteurAcc(bool v);

    bool EchelleVecteurAuto() const { return FEchelleVecteurAuto; }
    void SetEchelleVecteurAuto(bool v);
    TStyeAffichageCourbe StyleCourbe = SA_TraitRond;
    QColor CouleurCourbe, CouleurVecteurVit, CouleurVecteurAcc, CouleurFond;

    // Values at the current point (NaN without a valid current point).
    double PositionT, PositionX, PositionY, NormeVitesseX, NormeVitesseY, NormeVitesse, NormeAccelerationX,
        NormeAccelerationY, NormeAcceleration;

    TImageFlicker* ImageFlickerGraphique() const { return FImage; }
    void SetImageFlickerGraphique(TImageFlicker* image);
    ComPtr<ICourbe2D> Abscisse, Ordonne;
    ComPtr<ICourbe2D> VX, VY, AX, AY;
    TypeTransformation TX, TY;
    std::vector<bool> TabVecteur;
    int BordGauche = 0, BordBas = 0;
    int DecalageX = 0, DecalageY = 0;
    bool ModeFond = false;

    void AjusteCourbe(bool aForceMessage);
    void AjusteDimenssion();
    void CalculVitesseEtAcc(bool aForceMessage);
    void CalculerLesEchelles();
    void DetermineTransformationXY();
    void PeindreFond();
    void Peindre();
    TypeVecteur DonneVecteurVitesse(int32_t aIndex) const;
    TypeVecteur DonneVecteurAcc(int32_t aIndex) const;
    int32_t CherchePoint(int X, int Y) const;
    int32_t NombreDePoints() const;
    bool CourbesValides() const;
    bool PlusDeNVecteur(int32_t aNb) const { return static_cast<int64_t>(TabVecteur.size()) > aNb; }
    void MemoriseVecteur(bool aValue, int32_t aUnSurN);
    void MemoriseVecteurPointCourant(bool aValue);
    void ChangeMemorisationVecteurPointCourant();
    void EnvoyerVersTableur();

    // Screen position of a point of the trajectory (false when a value is missing).
    bool PositionEcran(int32_t i, QPoint& p) const;
    // The drawing area on screen (right of the left margin, above the bottom margin).
    QRect ZoneDessin() const;
    // Clips the segment to the rectangle (ends moved along it onto the border they cross); false
    // when nothing of it lies inside. aPremiereCoupee: the first end had to be moved.
    static bool LigneClippee(const QRect& r, QPointF& a, QPointF& b, bool* aPremiereCoupee = nullptr);

    // Set after an error of the derivative was shown, cleared by a success (one message per series).
    static inline bool ErreurDejaAffichee = false;
    // Points left out of the last velocity and acceleration computation for want of a time.
    int32_t PointsSansTemps = 0;

private:
    int LargeurImage() const;
    int HauteurImage() const;
    QImage* CanvasCourant() const;
    void CalculeBords();
    void MAJValeursPointCourant();
    double ValeurY(const ComPtr<ICourbe2D>& c, int32_t i) const;
    double ValeurX(const ComPtr<ICourbe2D>& c, int32_t i) const;
    void TraceAxes(QPainter& p);
    void TraceGraduation(QPainter& p, bool axeX);
    void TraceNomsAxes(QPainter& p);
    void TraceTrajectoire(QPainter& p);
    void TraceVecteur(QPainter& p, const TypeVecteur& v, double echelle, const QColor& couleur, bool courant);
    void LibereCourbesTravail();

    TImageFlicker* FImage = nullptr;
    double FEchelleVecteurVit = 50, FEchelleVecteurAcc = 50;
    int32_t FPointCourant = 0;
    bool FAfficheVecteurVit = true, FAfficheVecteurAcc = true;
    bool FEchelleVecteurAuto = true;
};

// Rounds a computed scale: 3 significant digits, and a value above 1 becomes its integer part + 1.
double ArrondiEchelleVecteur(double v);
