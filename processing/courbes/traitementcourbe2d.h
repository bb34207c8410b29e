// Operations on whole document curves, handed out by the processing root and used by the formula
// functions that work on curves.
#pragma once

#include "shared/traitementcourbes.h"

// Declares the COM methods that differentiate, integrate, smooth, filter, interpolate and search
// curves, together with three that generate solutions of differential equations. Inputs and
// outputs are both interface pointers supplied by the caller: a curve result goes into a
// destination argument, a single number through a double pointer, and the HRESULT is left to tell
// success from failure. The class adds no field of its own, so nothing declared here carries from
// one call to the next. Every operation is noexcept, so a body must turn a C++ exception into an
// HRESULT before returning; one that escaped would terminate the program.
class TTraitementCourbe2D : public TExceptionCOM, public ITraitementCourbe2D {
public:
    PIROX_COM_OBJECT(ITraitementCourbe2D)

    HRESULT Statistique(ICourbe2D* source, ICourbe2D* destination, int32_t type,
                        int32_t nbParBloc) noexcept override;
    HRESULT Deriver(ICourbe2D* source, ICourbe2D* destination, int32_t lissage) noexcept override;
    HRESULT Integrer(ICourbe2D* source, ICourbe2D* destination) noexcept override;
    // Unlike Integrer there is no destination curve: the integral comes back as one double through
    // out.
    HRESULT IntegrerEntreBornes(ICourbe2D* source, double borne1, double borne2,
                                double* out) noexcept override;
    // The two integers come before the curve here, the reverse of the usual order in this class.
    // With neither a destination nor an out pointer, a caller has just the HRESULT and the curve
    // itself to look at.
    HRESULT ValidationDonnees(int32_t premier, int32_t dernier, ICourbe2D* courbe,
                              double inutilise) noexcept override;
    // The unused integer sits between source and index and has the same type, so an index passed
    // one place too early still compiles. The slot has to stay because an override must match the
    // interface's signature.
    HRESULT DeriveePoint(ICourbe2D* source, int32_t inutilise, int32_t index, double* out) noexcept override;
    HRESULT DeriveeSeconde(ICourbe2D* source, ICourbe2D* destination, int32_t inutilise) noexcept override;
    HRESULT BCubicSpline(ICourbe2D* source, ICourbe2D* destination) noexcept override;
    HRESULT NCubicSpline(ICourbe2D* source, ICourbe2D* destination) noexcept override;
    HRESULT Lissage_BezierEx(ICourbe2D* source, ICourbe2D* destination) noexcept override;
    HRESULT ValidationUniqueTrie(ICourbe2D* source, ICourbe2D* destination) noexcept override;
    HRESULT Bezier(ICourbe2D* source, ICourbe2D* destination, int32_t taille) noexcept override;
    HRESULT PasseBas1(ICourbe2D* source, ICourbe2D* destination, double frequence) noexcept override;
    HRESULT PasseBas2(ICourbe2D* source, ICourbe2D* destination, double frequence) noexcept override;
    HRESULT PasseHaut1(ICourbe2D* source, ICourbe2D* destination, double frequence) noexcept override;
    HRESULT PasseBande1(ICourbe2D* source, ICourbe2D* destination, double frequenceBasse,
                        double frequenceHaute) noexcept override;
    HRESULT CompressionParAngle(ICourbe2D* source, ICourbe2D* destination, int32_t inutilise1,
                                int32_t inutilise2) noexcept override;
    HRESULT InterpolationSegmentSouple(ICourbe2D* source, ICourbe2D* destination) noexcept override;
    HRESULT InterpolationSegment(ICourbe2D* source, ICourbe2D* destination, int32_t nbPoints,
                                 int32_t passes) noexcept override;
    HRESULT InterpolationSegmentEx(ICourbe2D* source, ICourbe2D* destination, int32_t nbPoints,
                                   int32_t passes, int32_t premier, int32_t dernier) noexcept override;
    HRESULT SuperLissage(ICourbe2D* source, ICourbe2D* destination, int32_t niveau) noexcept override;
    // Two numbers come back instead of a curve, the slope and the intercept, so both pointers
    // belong to the caller.
    HRESULT Tangente(ICourbe2D* source, int32_t index, double* pente, double* ordonneeOrigine,
                     WordBool logarithmique) noexcept override;
    HRESULT ExtrairePeriode(ICourbe2D* source, ICourbe2D* destination, WordBool unePeriode,
                            double frequence) noexcept override;
    // No source curve is taken: the solution and its derivative are two separate output curves
    // built from the numeric arguments. The long run of doubles is purely positional, so
    // exchanging two of them compiles without a warning.
    HRESULT EquaDiffOrdre0(int32_t selecteur, int32_t typeSecondMembre, ICourbe2D* solution,
                           ICourbe2D* derivee, double debut, double fin, int32_t nbPoints, double k0,
                           double k1, double amplitude, double frequence, double phase) noexcept override;
    HRESULT EquaDiffOrdre1(int32_t inutilise, int32_t typeSecondMembre, ICourbe2D* solution,
                           ICourbe2D* derivee, double debut, double fin, int32_t nbPoints, double y0,
                           double a, double b, double amplitude, double frequence,
                           double phase) noexcept override;
    // Compared with EquaDiffOrdre1 this takes a second initial value, yp0, since a second-order
    // equation needs both the value and the slope at the start.
    HRESULT EquaDiffOrdre2(int32_t typeEquation, int32_t typeSecondMembre, ICourbe2D* solution,
                           ICourbe2D* derivee, double debut, double fin, int32_t nbPoints, double y0,
                           double yp0, double seuil, double a, double b, double c, double mu,
                           double amplitude, double frequence, double phase) noexcept override;
    // The Ex variants take the axes as two one-dimensional curves, ordinate first. Both have the
    // same type, so passing the abscissa first compiles and silently exchanges the axes.
    HRESULT DeriverEx(ICourbe1D* ordonnee, ICourbe1D* abscisse, ICourbe2D* destination,
                      int32_t lissage) noexcept override;
    HRESULT DeriverSecondeEx(ICourbe1D* ordonnee, ICourbe1D* abscisse, ICourbe2D* destination,
                             int32_t lissage) noexcept override;
    // Fills a curve and also returns a number through out, where Integrer and IntegrerEntreBornes
    // each give one of the two.
    HRESULT IntegrerEx(ICourbe1D* ordonnee, ICourbe1D* abscisse, ICourbe2D* destination, double borne1,
                       double borne2, double* out) noexcept override;
    HRESULT CreteMaxi(ICourbe2D* source, ICourbe2D* destination, double seuil) noexcept override;
    HRESULT CreteMini(ICourbe2D* source, ICourbe2D* destination, double seuil) noexcept override;
    // The two direction flags are independent arguments, so a caller can ask for rising crossings,
    // falling crossings or both in one call.
    HRESULT Seuil(ICourbe1D* ordonnee, ICourbe1D* abscisse, ICourbe2D* destination, double niveau,
                  WordBool montant, WordBool descendant) noexcept override;
    HRESULT SeuilOnlyX(ICourbe1D* ordonnee, ICourbe1D* abscisse, ICourbe2D* destination, double niveau,
                       WordBool montant, WordBool descendant) noexcept override;
    HRESULT DebitToVolume(ICourbe2D* source, ICourbe2D* destination, double limiteDerive) noexcept override;
};
