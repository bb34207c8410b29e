/*
 * Converts between real values and pixels for a graph's three scales, and sets their ranges
 * together. ModifPlage is the central step: it reads the size of the plotting area, adjusts the
 * ranges when the frame is orthonormal, then writes the three scales. The conversions afterwards
 * rely on what it wrote, so it has to run again after a change of size or range. Ordinates are
 * given the pixel range H to 0, which puts larger values higher on the screen.
 */
#include "app/graph/ensembleadaptation.h"

#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"

#include <cmath>

// In these readers, 1 is the real side of the scale and 2 the pixel side, in the order
// DefinirPlages takes them.
double Min1(IAdaptationReelToReel* a) {
    double v = 0;
    OleCheck(a->Get_Min1(&v));
    return v;
}
double Max1(IAdaptationReelToReel* a) {
    double v = 0;
    OleCheck(a->Get_Max1(&v));
    return v;
}
double Min2(IAdaptationReelToReel* a) {
    double v = 0;
    OleCheck(a->Get_Min2(&v));
    return v;
}
double Max2(IAdaptationReelToReel* a) {
    double v = 0;
    OleCheck(a->Get_Max2(&v));
    return v;
}
bool EchelleLog(IAdaptationReelToReel* a) {
    int16_t v = 0;
    OleCheck(a->Get_EchelleLog(&v));
    return v != 0;
}

TEnsembleAdaptation::TEnsembleAdaptation(IAdaptationReelToReel* aAbscisse, IAdaptationReelToReel* aOrdonneePrincipale,
                                         IAdaptationReelToReel* aOrdonneeSecondaire) {
    Abscisse = aAbscisse ? ComPtr<IAdaptationReelToReel>(aAbscisse) : NouvelleAdaptation();
    OrdonneePrincipale = aOrdonneePrincipale ? ComPtr<IAdaptationReelToReel>(aOrdonneePrincipale) : NouvelleAdaptation();
    OrdonneeSecondaire = aOrdonneeSecondaire ? ComPtr<IAdaptationReelToReel>(aOrdonneeSecondaire) : NouvelleAdaptation();
}

int TEnsembleAdaptation::LargeurCentre() const {
    return fEnsembleFlicker && fEnsembleFlicker->Centre ? fEnsembleFlicker->Centre->width() : FLargeur;
}

int TEnsembleAdaptation::HauteurCentre() const {
    return fEnsembleFlicker && fEnsembleFlicker->Centre ? fEnsembleFlicker->Centre->height() : FHauteur;
}

void TEnsembleAdaptation::ModifPlage(double xmin, double xmax, double y1min, double y1max, double y2min, double y2max,
                                     TPrioriteOrthonorme priorite) {
    const double W = LargeurCentre(), H = HauteurCentre();
    // Replaces a range by one of half-width demi around the same middle.
    auto Centre = [](double& mn, double& mx, double demi) {
        const double m = (mn + mx) / 2;
        mn = m - demi;
        mx = m + demi;
    };
    // A logarithmic abscissa has no constant number of units per pixel, so the orthonormal rule is
    // left out for it.
    if (FRepereOrthonorme && !EchelleLog(Abscisse.Get())) {
        // The wider range in real units leads: x 0..10 with y 0..20 makes the main ordinate lead.
        // The secondary one is not a candidate.
        if (priorite == PO_Maximum)
            priorite = (y1max - y1min) >= (xmax - xmin) ? PO_OrdonneePrincipale : PO_Abscisse;
        double a = 0;
        if (priorite == PO_Abscisse) {
            OleCheck(Abscisse->CalculerAmpli(xmin, xmax, 0, W, &a));
            if (a != 0) {
                // Real units per pixel; the absolute value is needed because the ordinates' pixels
                // run downwards, which makes their slope negative.
                const double u = 1 / std::fabs(a);
                // With W = 200, H = 100 and x 0..10, the slope is 20 and u = 0.05, so the
                // half-height is 2.5 and y 0..20 becomes 7.5..12.5.
                Centre(y1min, y1max, u * H / 2);
                // Equal units per pixel and a shared zero together leave one possibility: the same
                // range on both ordinates.
                if (FConcordanceZEro) {
                    y2min = y1min;
                    y2max = y1max;
                } else
                    Centre(y2min, y2max, u * H / 2);
            }
        } else if (priorite == PO_OrdonneePrincipale) {
            OleCheck(OrdonneePrincipale->CalculerAmpli(y1min, y1max, H, 0, &a));
            if (a != 0) {
                const double u = 1 / std::fabs(a);
                // With H = 100, W = 200 and y 0..10, u = 0.1 and the half-width is 10, so x 0..4
                // becomes -8..12.
                Centre(xmin, xmax, u * W / 2);
                if (FConcordanceZEro) {
                    y2min = y1min;
                    y2max = y1max;
                } else
                    Centre(y2min, y2max, u * H / 2);
            }
        } else if (priorite == PO_OrdonneeSecondaire) {
            OleCheck(OrdonneeSecondaire->CalculerAmpli(y2min, y2max, H, 0, &a));
            if (a != 0) {
                const double u = 1 / std::fabs(a);
                Centre(xmin, xmax, u * W / 2);
                if (FConcordanceZEro) {
                    // Here the secondary ordinate leads, so the main one takes its range.
                    y1min = y2min;
                    y1max = y2max;
                } else
                    Centre(y1min, y1max, u * H / 2);
            }
        }
    }
    OleCheck(Abscisse->DefinirPlages(xmin, xmax, 0, W));
    OleCheck(OrdonneePrincipale->DefinirPlages(y1min, y1max, H, 0));
    OleCheck(OrdonneeSecondaire->DefinirPlages(y2min, y2max, H, 0));
}

int32_t TEnsembleAdaptation::AbscisseReelToPixel(double Value) const {
    double r = 0;
    if (Abscisse->Adapter(Value, &r) != S_OK) return 2147483647;
    return PixelBorne(r);
}

double TEnsembleAdaptation::AbscissePixelToReel(int32_t Value) const {
    double r = 0;
    OleCheck(Abscisse->AdapterInverse(Value, &r));
    return r;
}

int32_t TEnsembleAdaptation::OrdonneeReelToPixel(double Value, bool principale) const {
    double r = 0;
    OleCheck((principale ? OrdonneePrincipale : OrdonneeSecondaire)->Adapter(Value, &r));
    // True for NaN alone, which has no pixel; it is caught before the conversion to an integer.
    if (r != r) return 2147483647;
    return PixelBorne(r);
}

double TEnsembleAdaptation::OrdonneePixelToReel(int32_t Value, bool principale) const {
    double r = 0;
    OleCheck((principale ? OrdonneePrincipale : OrdonneeSecondaire)->AdapterInverse(Value, &r));
    return r;
}
