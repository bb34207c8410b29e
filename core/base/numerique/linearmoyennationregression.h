// Incremental straight-line fit by averaged chord slopes: each new sample adds the slopes and
// intercepts of the chords from (a sampling of) the earlier samples to itself, and the fit is the
// running average of all of them. Used by the point-by-point acquisition and the line-fit window.
#pragma once

#include <cstdint>
#include <vector>

class TLinearMoyennationRegression {
public:
    // Samples the fit is sized for; more are accepted (the arrays grow).
    static constexpr int32_t kNbPointPrevu = 10000;

    TLinearMoyennationRegression();

    // Forgets every sample and every running sum.
    void Init();
    // Adds (x, y) and gives the slope a, the intercept b and r, the mean perpendicular distance of
    // the samples to y = a·x + b. A NaN y adds nothing and gives the current averages with r = 1.
    void Calcul(double& a, double& b, double x, double y, double& r);

    int32_t NbPoint() const { return static_cast<int32_t>(fX.size()); }

private:
    std::vector<double> fX, fY;
    double SommeA = 0;
    double SommeB = 0;
    double SommeR = 0;
    // 64-bit: the weights grow as the square of the sample count.
    int64_t NBSommeA = 0;
    int64_t NBSommeB = 0;
};
