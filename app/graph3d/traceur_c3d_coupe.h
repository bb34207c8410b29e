// The two cuts of a 3-D curve beside its colour map: the spectrum at one X (Z against the Y axis)
// and the kinetics at one Y (Z against the X axis), each plot showing where the other cut lies. A
// click or a drag in either plot moves the other cut through the map's own mouse handler.
#pragma once

#include "shared/courbes.h"

#include <string>

class QImage;
class TImageFlicker;
class TTraceur_C3D;

class TTraceur_C3D_Coupe {
public:
    // Spectrum plot: x = TCX_Xa Y + TCX_Xb, y = TCX_Ya Z + TCX_Yb; kinetics plot: the same with X.
    double TCX_Xa = 1, TCX_Xb = 0, TCX_Ya = 1, TCX_Yb = 0;
    double TCY_Xa = 1, TCY_Xb = 0, TCY_Ya = 1, TCY_Yb = 0;

    TImageFlicker* ImageFlickerCoupeTCX = nullptr;
    TImageFlicker* ImageFlickerCoupeTCY = nullptr;
    TTraceur_C3D* fTraceur_C3D = nullptr;

    // The last cuts as the curve hands them out (valid until its next cut); nullptr before the first.
    const TMini_C2D* Ptr_Mini_C2D_TCX() const { return fPtr_Mini_C2D_TCX; }
    const TMini_C2D* Ptr_Mini_C2D_TCY() const { return fPtr_Mini_C2D_TCY; }
    double VCoupeX() const { return fVCoupeX; }
    double VCoupeY() const { return fVCoupeY; }
    double VCoupeX_Juste() const { return fVCoupeX_Juste; }
    double VCoupeY_Juste() const { return fVCoupeY_Juste; }

    void CalculCoeefCoupe();
    void EchellesCoupeParDefaut();
    void Fond_TCX();
    void Fond_TCY();
    // The cuts through the map pixel (X, Y), clamped to the map.
    void TraceLesCoupes(int X, int Y);
    // X: a pixel column of the kinetics plot (moves the X cut) or of the spectrum plot (the Y cut).
    void DeplaceCoupeX(int X);
    void DeplaceCoupeY(int X);
    // Forgets the cuts (a new curve).
    void OublieCoupes();
    // The texts last written on the plots ("T = ..." and "Lo = ...").
    std::string TexteTCX, TexteTCY;

private:
    ICourbe3D* Courbe() const;
    void TraceGraduation(QImage& fond, const std::string& unite, int margeBas, int margeGauche,
                         bool horizontal, double b, double a);

    const TMini_C2D* fPtr_Mini_C2D_TCX = nullptr;
    const TMini_C2D* fPtr_Mini_C2D_TCY = nullptr;
    double fVCoupeX = 0, fVCoupeY = 0, fVCoupeX_Juste = 0, fVCoupeY_Juste = 0;
};
