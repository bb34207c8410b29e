// The true-RMS run: the card records blocks of 800 samples on every input, each block gives one
// point per channel (the RMS value over its whole periods, a sound level in dB, the power and
// energy of the wattmeter); also single true-RMS measurements for the step-by-step mode.
#pragma once

#include "acquisition/courselongue.h"

#include <array>
#include <memory>

class TAcquisitionTRMS : public TCourseLongue {
public:
    static constexpr int32_t TAILLE_BLOC = 800;

    static void Execute(TSurnevo& parent, double aQualite, double aTempsMax, int32_t aVoieDeclenchement,
                        double aNiveauDeclanchemant, int32_t aTypeDeclanchemant);
    // One true-RMS value of every analog input of the card's list, in list order (NaN past them).
    static void Start_PointUnique(TSurnevo& parent, TTab8Double& aTab8Double);
    // Mean and RMS of valeurs[premier..dernier]; both 1E300 when the range is empty.
    static void MoyenneEtRMS(const double* valeurs, int32_t premier, int32_t dernier, double& rms,
                             double& moyenne);
    // Whole periods of valeurs[premier..dernier]: the span from the first to the last crossing of
    // the mean, with a hysteresis of at least hysteresisMin, 1 % of the range and 1 % of |mean|.
    static bool ZonePeriodes(const double* valeurs, int32_t premier, int32_t dernier, double hysteresisMin,
                             int32_t& debut, int32_t& fin);

private:
    TAcquisitionTRMS(TSurnevo& parent, double aQualite, double aTempsMax, int32_t aVoieDeclenchement,
                     double aNiveauDeclanchemant, int32_t aTypeDeclanchemant);
    void Deroule() override;
    void RegleCarte(double periode);
    void PrepareSon();
    void PrepareDeclenchement();
    void AttendreDeclenchement();
    void AcquerirUnBloc(bool raz);
    double ValeurEfficaceBloc(int32_t c);
    void CalculerLSBAnalogique();
    void CalculerBande(int32_t c, double x, double& bas, double& haut);
    void FinSpecifique() override;

    int64_t ValeurAbscisseZero = 0;
    bool CPT_DUMI[8] = {};
    std::array<std::unique_ptr<TSafeArrayDouble>, NB_VOIES> TAB_PSAX, TAB_PSAY;
    double Tab_LSBAnalogique[NB_VOIES] = {};
    bool fEvenementStartCoupe = false;

    static inline double sEnergie = 0;
    static inline double sTempsBlocPrec = 0;
    static inline int64_t sDernierePompe = 0;
    static inline bool sPointUniqueEnCours = false;
};
