/*
 * Computes the spectrum of one curve and writes it into another. The source is read into arrays,
 * the samples to transform are chosen, CalculSpectre fills both axes, and the destination is
 * resized before it is written. aSelectionFFT equal to 1 keeps whole periods at the frequency
 * FreqFct returns; otherwise the caller's two bounds choose the points.
 */
#include "processing/fourier/class_fft.h"

#include "core/base/erreurs/erreurs.h"
#include "processing/courbes/accescourbe.h"
#include "processing/courbes/detectioncourbes.h"
#include "processing/fourier/fastfourier.h"
#include "processing/mesures/mesureauto.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace acces_courbe;

void TClass_FFT::Execute(ICourbe2D* aCourbeSource, ICourbe2D* aCourbeDestination, int atypeSpectre,
                         int aFenetrePonderation, int aSelectionFFT, int& aPointDebut, int& aPointFin,
                         int aNiveauValidite, double& aDeltaSelection, double& aTempsTotalSelection) {
    Requise(aCourbeSource);
    Requise(aCourbeDestination);
    const int n = NbPoints(aCourbeSource);
    std::vector<double> X = Lire(Abscisse(aCourbeSource).Get(), n);
    std::vector<double> Y = Lire(Ordonnee(aCourbeSource).Get(), n);
    std::vector<double> x, y;
    int N;
    if (aSelectionFFT == 1) {
        const double f = TTMesureAuto::FreqFct(aCourbeSource, false);
        int32_t debut = 0, fin = 0;
        OleCheck(aCourbeSource->Get_DebutSelection(&debut));
        OleCheck(aCourbeSource->Get_FinSelection(&fin));
        // In this mode the bounds are outputs, set from the curve's own selection; they do not
        // choose the samples.
        aPointDebut = debut;
        aPointFin = fin;
        if (n >= 2 && AbscissesUniformes(X.data(), 0, n - 1)) {
            // Equally spaced: the samples of the whole periods as they are, line k at k/(N·Te).
            const int k = EchantillonsPeriodesEntieres(n, X.data(), Y.data(), f);
            N = EchantillonsSpectre(n, X.data(), Y.data(), 0, k - 1, x, y);
            // k steps after the first abscissa, so one step past the last sample kept: with X[0] =
            // 0, a 1 ms step and k = 800 this is 0.8 s.
            aTempsTotalSelection = X[0] + k * (X[static_cast<size_t>(n - 1)] - X[0]) / (n - 1);
        } else {
            std::vector<double> PX(static_cast<size_t>(n)), PY(PX.size());
            const int k = ExtrairePeriodes(n, X.data(), Y.data(), false, f, PX.data(), PY.data());
            N = EchantillonsSpectre(k, PX.data(), PY.data(), -1, -1, x, y);
            aTempsTotalSelection = x[static_cast<size_t>(N - 1)];
        }
        aDeltaSelection = 0;
    } else {
        // In this branch the two time outputs keep the values the caller passed in.
        N = EchantillonsSpectre(n, X.data(), Y.data(), aPointDebut, aPointFin, x, y);
    }
    // A single point gives two equal samples: no time step, hence no frequency axis.
    const double dt = x[1] - x[0];
    std::vector<double> SX(static_cast<size_t>(N)), SY(SX.size());
    CalculSpectre(N, y.data(), dt, atypeSpectre, aFenetrePonderation, aNiveauValidite, SX.data(), SY.data());
    Dimensionner(aCourbeDestination, N);
    ComPtr<ICourbe1D> dy = Ordonnee(aCourbeDestination);
    Ecrire(Abscisse(aCourbeDestination).Get(), SX.data(), N);
    Ecrire(dy.Get(), SY.data(), N);
    // Starts below any finite value because the raw real part can be negative on every line.
    double plusGrand = -HUGE_VAL;
    for (double v : SY)
        if (v > plusGrand) plusGrand = v;
    OleCheck(dy->Set_LSB(plusGrand / 100));
}
