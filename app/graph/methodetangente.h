// The tangent method of titrations: the tangent at the point under the mouse, the parallel tangent
// found farther on the curve, the line half-way between them and the equivalence point where it
// crosses the curve; a click makes the three lines curves and offers the point as constants.
#pragma once

#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/outilsdebase.h"

#include <exception>
#include <vector>

class TMonHint;
struct ITraitementCourbe2D;

// The parallel tangent of slope a to the curve (X, Y) for the tangent at i0 of intercept b1: the index
// j of the candidate nearest in abscissa among the derivative's points within 10 % of a (of 1 when a
// is 0), more than 8 indexes away and 0.0005 to 0.01 or 0.5 to 10 away in abscissa; false when none.
// The abscissas are made strictly increasing in a copy first (each one that is not below the next
// moved 1e-6 below it, from the end).
bool RechercheTangenteParallele(ITraitementCourbe2D& traitement, const std::vector<double>& X,
                                const std::vector<double>& Y, int i0, double a, double b1, int& j, double& Offset2,
                                double& Offset3);
// Where the line y = a x + Offset2 crosses the curve walking from i0 toward j (j excluded).
void PointEquivalence(const std::vector<double>& X, const std::vector<double>& Y, int i0, int j, double a,
                      double Offset2, double& x, double& y);

class TMethodeTangente : public TOutilsDeBase {
public:
    explicit TMethodeTangente(TFeuilleGraphique* f);
    void SetActif(bool Value) override;
    void ChangementWin() override;
    void Init() override;
    void SourisMove(int X, int Y) override;
    void SourisDown(Qt::MouseButton Button, int X, int Y) override;

    void ChercheTangente(int X, int Y);
    // Makes the three lines curves of the document, placed on the graph; false when refused.
    bool TracerLesDroitesDefinitives(const TGUID& FIDF);

    bool PointInflectionValide = false;
    // Why the tangent could not be found at the last move (reported by the click, as the tangent
    // tool reports it); null when it was.
    std::exception_ptr EchecTangente;
    TInfoCourbeSurvole InfoCourbeSurvole;
    TMonHint* Hint = nullptr;
    bool fOrdonneePrincipale = true;
    double Ampli = 0, Offset1 = 0, Offset2 = 0, Offset3 = 0;
    double FPointInflectionX = 0, FPointInflectionY = 0;

private:
    void MontreEtiquette();
};
