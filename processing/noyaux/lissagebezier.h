// Smoothing of a point sequence by Bézier segments.
#pragma once

// Cuts the n points into segments of taille points sharing their end points and replaces each by
// the Bézier curve its points control; q output points (both coordinates smoothed).
void LissageBezier(int n, const double* X, const double* Y, int q, double* sortieX, double* sortieY,
                   int taille);

// passes (at most 11) rounds of LissageBezier with q = n and segments of 19 points, each round
// smoothing the previous one's result. The inputs are left untouched; with 0 passes nothing is
// written.
void LissagesBezierRepetes(int n, const double* X, const double* Y, int passes, double* sortieX,
                           double* sortieY);
