// The curve set of a graph: draws all its displays in one pass, draws new points during an
// acquisition, keeps the selected curve, and computes the bounds of the automatic calibration.
#pragma once

#include "app/graph/outilsdebase.h"
#include "app/graph/traceurcourbe.h"

#include <cmath>
#include <string>

class TGestionCourbes : public TOutilsDeBase {
public:
    explicit TGestionCourbes(TFeuilleGraphique* f);

    void TraceLesCourbes(bool UniquementNom, const std::string& ListecourbeNonRafraichit);
    void TraceLesDernierPoint(const std::string& aIDF, int N);
    void TraceNomAbscisse(const std::string& aTexte);

    void CalibrageGlobal(double& aXMin, double& aXMax, double& aYMin, double& aYMax, double& aY2Min, double& aY2Max,
                         bool AvecPlageCapteur, bool UniquementAugmentation, bool UniquementAugmentationX,
                         bool ForcePlageCapteur, bool aAbscisse = true, bool aPrincipale = true,
                         bool aSecondaire = true);
    void CalibreCourbeSelectionne(double& aXMin, double& aXMax, double& aYMin, double& aYMax);
    // aMini, aMaxi: the variable's least and greatest values when the caller has just read them (NaN:
    // read here).
    static double DeltaMinimumPourCalibrage(ICourbe1D* aCourbe1D, double aMini = NAN, double aMaxi = NAN);
    static void AppliqueDeltaMinimumPourCalibrage(ICourbe1D* aCourbe1D, double& aYmin, double& AYmax,
                                                  double aMini = NAN, double aMaxi = NAN);

    bool CourbePresente(const std::string& aIDFCourbe2D);
    bool CourbeSurOrdonnePrincipale(const std::string& aIDF);
    void RetireCourbe(const std::string& aIDFCourbe2D);
    void RetireCourbeSelectionne();
    void ViderLesCourbes();
    void AbscisseDifferente(const std::string& aIDFAbscisse, bool aIDF_ISx);
    void RetireAbscisseDifferente();

    ComPtr<ICourbe2D> GetCourbeSelectionne() const;
    void SetCourbeSelectionne(ICourbe2D* Value);
    ComPtr<IAffichage> GetAffichageSelectionne() const;
    void SetAffichageSelectionne(IAffichage* Value);
    // The display of a curve on this graph (nullptr when none).
    ComPtr<IAffichage> AffichageDe(const TGUID& courbe) const;

    TGUID fCourbeSelectionne{};
    TGUID fAffichageSelectionne{};
    TTab_AffichageSimple Tab_AffichageSimple;
    TParametreTrace fParametreAffichage;

    // Forgets what the new points of an acquisition were found to need (their display and
    // record); done whenever the displays or their records may have changed.
    void OublieDerniersPoints();

private:
    void AnalyseAbscisses(TTab_AffichageSimple& tab, TParametreTrace& p, bool marquerHomonymes);
    // What a curve's new points are drawn with, found once per curve between two full redraws:
    // the record of the last full redraw (Index), one of its own (Index -2), or no display on
    // this graph (Index -1).
    struct TDernierPoint {
        std::string Courbe;
        int Index = -1;
        TAffichageSimple Propre;
    };
    std::vector<TDernierPoint> FDerniersPoints;
    TGUID FDerniersPointsGraphe{};
    int32_t FDerniersPointsNombre = -1;
};
