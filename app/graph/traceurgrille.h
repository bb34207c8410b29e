// The frame of a 2-D graph: axis lines and arrowheads on the strips, grid lines and graduation
// labels of the three axes, the power of ten factored out of the labels and the unit shift, the
// offset mode of crowded axes, time and logarithmic abscissas. The computations are plain functions.
#pragma once

#include "app/graph/feuillegraphique.h"
#include "app/graph/outilsdebase.h"

#include <cstdint>
#include <functional>
#include <string>

struct IArrondie;
class TMonHint;
class QPainter;

// One axis's graduations: value of graduation i is F + i * S.
struct TGraduation {
    int64_t N = 0;
    double F = 0;
    double S = 0;
    int64_t Z = 0;
    int64_t C = -1;
};

enum TypeValidation { TV_X, TV_Y1, TV_Y2 };

// Linear axis: at most M intervals, at least Q pixels apart.
TGraduation CalculPasGraduation(double min1, double max1, double min2, double max2, int M, int Q, IArrondie* a);
// Time axis in whole units of U seconds (M = 6, Q = 50).
TGraduation CalculPasGraduationTemps(double min1, double max1, double min2, double max2, double U);
// Engineering exponent of v (multiple of 3, v / 10^p in [1, 1000)).
int32_t PuissanceIngenieur(double v, IArrondie* a);
// The power most graduations vote for (ties: the first seen; 0 without voter).
int32_t PuissanceMajoritaire(bool offset, const TGraduation& g, const std::function<int32_t(double, int32_t)>& validation,
                             IArrondie* a);
// Two neighbouring labels print alike at power P.
bool EtiquettesConfondues(const TGraduation& g, int32_t P, IArrondie* a);
// Index of the central graduation of an axis in offset mode (halves to even).
int64_t IndiceCentral(int64_t N);
// aPower kept, or 0 when the value lies within the thresholds and the unit's prefix power U does not
// keep it (U = -99 when the axis has no common unit).
int32_t ValidationPowerSeuils(double aValue, int32_t aPower, int32_t U, int32_t SeuilMin, int32_t SeuilMax);
// Unit in which a time abscissa of maximum M seconds is labelled.
TModeTemporel ModeTemporelPour(double M);
double SecondesDuMode(TModeTemporel m);
// Text of a label.
std::string NotationEx(IArrondie* a, double v, int32_t p, bool avecPuissance, bool forcePrecision);
std::string TexteGraduation(bool offset, int64_t i, int64_t C, int32_t P, double x, double S,
                            const std::string& central, int64_t Z, IArrondie* a);

// Decades of a logarithmic abscissa from m to M: first decade d0, count n + 1, decade width D in
// pixels, skip k, labelled spacing G, sub-graduations s. Valide is false when a decade is narrower
// than a pixel (nothing is labelled then).
struct TDecadesLog {
    int32_t d0 = 0, n = 0, D = 0, k = 0, G = 0, q = 1, s = 9;
    bool Valide = false;
};
TDecadesLog CalculDecadesLog(double m, double M, int32_t pixelDecade0, int32_t pixelDecade1);

class TTraceurGrille : public TOutilsDeBase {
public:
    explicit TTraceurGrille(TFeuilleGraphique* f);
    ~TTraceurGrille() override;

    void TraceAxe();
    void TraceGrille(bool aY2Actif, bool aSeulementGraduation);
    void TraceExposant(int32_t aPowerX, int32_t aPowerY1, int32_t aPowerY2);
    std::string ListeIDFCourbeY1(bool& AucuneUnite) { return ListeIDFCourbeY(true, AucuneUnite); }
    std::string ListeIDFCourbeY2(bool& AucuneUnite) { return ListeIDFCourbeY(false, AucuneUnite); }
    std::string ListeIDFCourbeX(bool& AucuneUnite);
    int32_t ListeIDFToPower(const std::string& aListeIDF, int32_t aPower, bool aAucuneunite, bool aCalculDeltaPower);
    int32_t ValidationPower(double aValue, int32_t aPower, TypeValidation aTypeValidation);

    TMonHint* fHintX = nullptr;
    TMonHint* FHintY = nullptr;
    TMonHint* FHintY2 = nullptr;
    int32_t fpowerX = 0, fpowerY1 = 0, fpowerY2 = 0;
    int32_t fDeltapowerX = 0, fDeltapowerY1 = 0, fDeltapowerY2 = 0;
    bool fModeOffsetY1 = false, fModeOffsetY2 = false, fModeOffsetX = false;

private:
    std::string ListeIDFCourbeY(bool principale, bool& AucuneUnite);
    void TraceGrilleAbscisse(bool aSeulementGraduation);
    void TraceGrilleAbscisseLog(bool aSeulementGraduation);
    void TraceGrilleOrdonnees(bool aY2Actif, bool aSeulementGraduation);
    void TraceBandeCouleurs();
    int32_t CalculDeltaPower(TypeValidation t, int32_t P, bool offset);
    void PlaceHint(TMonHint* h, const std::string& texte, int x, int y);
};
