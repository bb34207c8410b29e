// The point-by-point run: the card read continuously at 1 ms, each sample smoothed, and a point
// kept on the curves only where a channel leaves the straight line fitted since the last point,
// when a line has absorbed its largest number of samples, or at the end.
#pragma once

#include "acquisition/courselongue.h"
#include "core/base/numerique/linearmoyennationregression.h"
#include "shared/filtres.h"

#include <array>

class TAcquisitionMoindrePoint : public TCourseLongue {
public:
    static void Execute(TSurnevo& parent, double aQualite, double aTempsMax, int32_t aVoieDeclenchement,
                        double aNiveauDeclanchemant, int32_t aTypeDeclanchemant);
    // Most samples one line may absorb for a run of that duration (s).
    static int32_t ValeurMaxNbMesurePour(double tempsMax);

private:
    TAcquisitionMoindrePoint(TSurnevo& parent, double aQualite, double aTempsMax, int32_t aVoieDeclenchement,
                             double aNiveauDeclanchemant, int32_t aTypeDeclanchemant);
    void Deroule() override;
    void PrepareCapteurs();
    void RegleCarte();
    void PrepareFiltres();
    void PrepareDeclenchement();
    void AttendreDeclenchement();
    void UneLecture(bool initFiltres);
    void CalculerBande(int32_t p, double x, double& bas, double& haut);
    void DeciderPoints();
    void Stocker(bool tous);

    bool ZELK = false;
    double MaxCO2 = -100, MinCO2 = 200;
    int32_t indexO2 = -1, indexCO2 = -1, indexLux = -1;
    bool fEthan[8] = {};
    double Tab_PtrSourceX[NB_VOIES] = {}, Tab_PtrSourceY[NB_VOIES] = {};
    std::array<TLinearMoyennationRegression, NB_VOIES> LMR;
    int32_t ValeurMaxNbMesure = 500;
    std::array<ComPtr<IFiltreTempsReel>, NB_VOIES> Tab_Filtre;
    int32_t Tab_NBPointActu[NB_VOIES] = {};
    bool Tab_PointHorsModelisation[NB_VOIES] = {};
    double TabPointX[NB_VOIES] = {}, TabPointY[NB_VOIES] = {};
    int64_t AbscisseDebut = 0;
    int64_t ComptePointAcquis = 0;
    bool fQ7 = false;

    // Kept from run to run: the energy total and the time of one read on a ZELK card (s).
    static inline double sEnergie = 0;
    static inline double sDureeLectureZELK = 4.77859E-5;
};
