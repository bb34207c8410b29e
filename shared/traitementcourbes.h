// Operations on whole document curves (derivation, integration, smoothing, interpolation, filters,
// detection, differential equations) and the automatic measurements of a curve, both handed out by
// the processing root.
#pragma once

#include "shared/courbes.h"

// Every operation reads a source curve and writes a destination curve chosen by the caller (the
// source itself for some). A missing curve fails with "Pas de courbe à traiter".
struct ITraitementCourbe2D : IUnknown {
    // ComPtr::As passes this identifier to QueryInterface, so it stands for the exact table of
    // methods below. Callers in other libraries reach each method by its position in that table:
    // inserting, removing or reordering one, or changing its arguments, breaks every caller that
    // is not rebuilt with it.
    PIROX_IID("{4B2FC46F-56BF-4E0B-8066-D9A396068FF9}")
    virtual HRESULT Statistique(ICourbe2D* source, ICourbe2D* destination, int32_t type,
                                int32_t nbParBloc) noexcept = 0;
    virtual HRESULT Deriver(ICourbe2D* source, ICourbe2D* destination, int32_t lissage) noexcept = 0;
    virtual HRESULT Integrer(ICourbe2D* source, ICourbe2D* destination) noexcept = 0;
    // Gives one number instead of a curve. The return value is taken by the status, so the
    // integral comes back through out, to be read only once OleCheck has accepted the status.
    virtual HRESULT IntegrerEntreBornes(ICourbe2D* source, double borne1, double borne2,
                                        double* out) noexcept = 0;
    // Takes a single curve and no destination, with the index range ahead of the curve. The last
    // argument is named as unused but is still part of the call, so callers must supply a value.
    virtual HRESULT ValidationDonnees(int32_t premier, int32_t dernier, ICourbe2D* courbe,
                                      double inutilise) noexcept = 0;
    // The unused integer stands just before index and has the same type. A call with the two
    // exchanged still compiles, so check the order at each call site.
    virtual HRESULT DeriveePoint(ICourbe2D* source, int32_t inutilise, int32_t index,
                                 double* out) noexcept = 0;
    virtual HRESULT DeriveeSeconde(ICourbe2D* source, ICourbe2D* destination, int32_t inutilise) noexcept = 0;
    virtual HRESULT BCubicSpline(ICourbe2D* source, ICourbe2D* destination) noexcept = 0;
    virtual HRESULT NCubicSpline(ICourbe2D* source, ICourbe2D* destination) noexcept = 0;
    virtual HRESULT Lissage_BezierEx(ICourbe2D* source, ICourbe2D* destination) noexcept = 0;
    virtual HRESULT ValidationUniqueTrie(ICourbe2D* source, ICourbe2D* destination) noexcept = 0;
    virtual HRESULT Bezier(ICourbe2D* source, ICourbe2D* destination, int32_t taille) noexcept = 0;
    virtual HRESULT PasseBas1(ICourbe2D* source, ICourbe2D* destination, double frequence) noexcept = 0;
    virtual HRESULT PasseBas2(ICourbe2D* source, ICourbe2D* destination, double frequence) noexcept = 0;
    virtual HRESULT PasseHaut1(ICourbe2D* source, ICourbe2D* destination, double frequence) noexcept = 0;
    // The low frequency comes before the high one; both are plain doubles, so the compiler cannot
    // catch an inversion.
    virtual HRESULT PasseBande1(ICourbe2D* source, ICourbe2D* destination, double frequenceBasse,
                                double frequenceHaute) noexcept = 0;
    virtual HRESULT CompressionParAngle(ICourbe2D* source, ICourbe2D* destination, int32_t inutilise1,
                                        int32_t inutilise2) noexcept = 0;
    virtual HRESULT InterpolationSegmentSouple(ICourbe2D* source, ICourbe2D* destination) noexcept = 0;
    virtual HRESULT InterpolationSegment(ICourbe2D* source, ICourbe2D* destination, int32_t nbPoints,
                                         int32_t passes) noexcept = 0;
    // Same first four arguments as InterpolationSegment, followed by a first and a last index.
    virtual HRESULT InterpolationSegmentEx(ICourbe2D* source, ICourbe2D* destination, int32_t nbPoints,
                                           int32_t passes, int32_t premier, int32_t dernier) noexcept = 0;
    virtual HRESULT SuperLissage(ICourbe2D* source, ICourbe2D* destination, int32_t niveau) noexcept = 0;
    // Two numbers describe the line: with a slope of 2 and an intercept of 1, the tangent passes
    // through 7 at abscissa 3. The flag comes after both result pointers, unlike the usual layout
    // where results close the list.
    virtual HRESULT Tangente(ICourbe2D* source, int32_t index, double* pente, double* ordonneeOrigine,
                             WordBool logarithmique) noexcept = 0;
    virtual HRESULT ExtrairePeriode(ICourbe2D* source, ICourbe2D* destination, WordBool unePeriode,
                                    double frequence) noexcept = 0;
    // The three differential equation methods take no source curve. Their input is the interval,
    // the number of points and the coefficients, and they have two curves to fill, the solution
    // and its derivative.
    virtual HRESULT EquaDiffOrdre0(int32_t selecteur, int32_t typeSecondMembre, ICourbe2D* solution,
                                   ICourbe2D* derivee, double debut, double fin, int32_t nbPoints, double k0,
                                   double k1, double amplitude, double frequence, double phase) noexcept = 0;
    // A first-order equation needs one starting value, y0, to have a single solution. The leading
    // integer is unused here, whereas the second-order method reads its equation type from that
    // place.
    virtual HRESULT EquaDiffOrdre1(int32_t inutilise, int32_t typeSecondMembre, ICourbe2D* solution,
                                   ICourbe2D* derivee, double debut, double fin, int32_t nbPoints, double y0,
                                   double a, double b, double amplitude, double frequence,
                                   double phase) noexcept = 0;
    // A second-order equation needs two starting conditions, the value y0 and the slope yp0. The
    // nine doubles from y0 to phase convert silently into one another, so their order deserves
    // care.
    virtual HRESULT EquaDiffOrdre2(int32_t typeEquation, int32_t typeSecondMembre, ICourbe2D* solution,
                                   ICourbe2D* derivee, double debut, double fin, int32_t nbPoints, double y0,
                                   double yp0, double seuil, double a, double b, double c, double mu,
                                   double amplitude, double frequence, double phase) noexcept = 0;
    // Takes the two columns separately, ordinate first, so they need not belong to the same 2D
    // curve. Exchanging them compiles but asks for the inverse slope: for y = 2x, 0.5 instead of
    // 2.
    virtual HRESULT DeriverEx(ICourbe1D* ordonnee, ICourbe1D* abscisse, ICourbe2D* destination,
                              int32_t lissage) noexcept = 0;
    virtual HRESULT DeriverSecondeEx(ICourbe1D* ordonnee, ICourbe1D* abscisse, ICourbe2D* destination,
                                     int32_t lissage) noexcept = 0;
    // Unlike Integrer and IntegrerEntreBornes, which each give one kind of result, this has both a
    // destination curve and a number in out.
    virtual HRESULT IntegrerEx(ICourbe1D* ordonnee, ICourbe1D* abscisse, ICourbe2D* destination,
                               double borne1, double borne2, double* out) noexcept = 0;
    virtual HRESULT CreteMaxi(ICourbe2D* source, ICourbe2D* destination, double seuil) noexcept = 0;
    virtual HRESULT CreteMini(ICourbe2D* source, ICourbe2D* destination, double seuil) noexcept = 0;
    // The two flags are separate arguments, so rising and falling crossings can be requested
    // independently of each other.
    virtual HRESULT Seuil(ICourbe1D* ordonnee, ICourbe1D* abscisse, ICourbe2D* destination, double niveau,
                          WordBool montant, WordBool descendant) noexcept = 0;
    virtual HRESULT SeuilOnlyX(ICourbe1D* ordonnee, ICourbe1D* abscisse, ICourbe2D* destination,
                               double niveau, WordBool montant, WordBool descendant) noexcept = 0;
    virtual HRESULT DebitToVolume(ICourbe2D* source, ICourbe2D* destination,
                                  double limiteDerive) noexcept = 0;
};

// Minimum, maximum, means, period, frequency and RMS value of a curve's ordinates.
struct IMesuresAutomatiques : IUnknown {
    // A distinct interface with its own identifier; the processing root creates it through
    // CoMesuresAutomatiques, not from an ITraitementCourbe2D.
    PIROX_IID("{F54A04AF-C853-45DB-A988-F12E96AF2D19}")
    virtual HRESULT EffFct(ICourbe2D* courbe, double* out) noexcept = 0;
    virtual HRESULT FreqFct(ICourbe2D* courbe, double* out) noexcept = 0;
    virtual HRESULT MaxFct(ICourbe2D* courbe, double* out) noexcept = 0;
    virtual HRESULT MinFct(ICourbe2D* courbe, double* out) noexcept = 0;
    virtual HRESULT MoyFct(ICourbe2D* courbe, double* out) noexcept = 0;
    // Period and frequency are reciprocal by definition: 0.02 s corresponds to 50 Hz.
    virtual HRESULT PeriodeFct(ICourbe2D* courbe, double* out) noexcept = 0;
    virtual HRESULT MoyTotalite(ICourbe2D* courbe, double* out) noexcept = 0;
    // Gathers in one call the results that otherwise take one call each. The seven result pointers
    // share one type, so only their order tells them apart: minimum, maximum, mean, period,
    // frequency, RMS value, then the mean over the selection.
    virtual HRESULT CalculTout(ICourbe2D* courbe, double* aMin, double* aMax, double* aMoy, double* aPeriode,
                               double* aFrequence, double* aValeurEff, double* aMoySelection,
                               WordBool aSelectionManuelle) noexcept = 0;
};
