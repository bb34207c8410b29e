#include "core/base/numerique/linearmoyennationregression.h"

#include <cmath>

TLinearMoyennationRegression::TLinearMoyennationRegression() {
    fX.reserve(kNbPointPrevu);
    fY.reserve(kNbPointPrevu);
}

void TLinearMoyennationRegression::Init() {
    fX.clear();
    fY.clear();
    SommeA = SommeB = SommeR = 0;
    NBSommeA = NBSommeB = 0;
}

void TLinearMoyennationRegression::Calcul(double& a, double& b, double x, double y, double& r) {
    if (std::isnan(y)) {
        a = NBSommeA > 0 ? SommeA / static_cast<double>(NBSommeA) : 0.0;
        b = NBSommeB > 0 ? SommeB / static_cast<double>(NBSommeB) : 0.0;
        SommeR = 0;
        r = 1.0;
        return;
    }
    a = b = r = 0;
    fX.push_back(x);
    fY.push_back(y);
    const int64_t n = static_cast<int64_t>(fX.size());
    if (n < 2) return;
    const double xL = x, yL = y;
    // One sample in h takes part, so that a call costs at most about 500 chords.
    const int64_t h = n / 500 + (n % 500 != 0 ? 1 : 0);
    const int64_t g = n / h;
    const double poids = static_cast<double>(h);
    for (int64_t i = 0; i <= g - 2; ++i) {
        const size_t p = static_cast<size_t>(h * i);
        if (fX[p] != xL) SommeA += poids * (yL - fY[p]) / (xL - fX[p]);
    }
    // The weight actually added: g - 1 chords of weight h (the same as h·(g - 2) + 1 when h = 1;
    // for h > 1 that count would leave a straight line with the wrong slope).
    NBSommeA += h * (g - 1);
    a = SommeA / static_cast<double>(NBSommeA);
    for (int64_t i = 0; i <= g - 2; ++i) {
        const size_t p = static_cast<size_t>(h * i);
        if (fX[p] != xL) {
            const double s = (yL - fY[p]) / (xL - fX[p]);
            SommeB += poids * (fY[p] - s * fX[p]);
        }
    }
    NBSommeB = NBSommeA;
    b = SommeB / static_cast<double>(NBSommeB);
    const double norme = std::sqrt(a * a + 1);
    double somme = 0;
    for (int64_t i = 0; i <= g - 1; ++i) {
        const size_t p = static_cast<size_t>(h * i);
        somme += std::fabs(fY[p] - a * fX[p] - b) / norme;
    }
    r = somme / static_cast<double>(g);
}
