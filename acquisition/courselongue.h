// Frame shared by the long runs (point by point, true RMS): the channels of the run (inputs of the
// card's list, then the computed power and energy), the curves written through direct pointers,
// tolerances, the point messages, the marker and lengthening keys, and the end of a run.
#pragma once

#include "shared/carte.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/safearray.h"
#include "shared/traitement.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

class TSurnevo;

class TCourseLongue {
public:
    static constexpr int32_t NB_VOIES = 16;
    // Curves are sized once to this many values; the run stops before the last one.
    static constexpr int32_t TAILLE_COURBE = 100000;
    static constexpr int32_t NB_POINT_MAX = 99999;
    static constexpr int32_t CANAL_PUISSANCE = 8;
    static constexpr int32_t CANAL_ENERGIE = 9;

    virtual ~TCourseLongue();
    TCourseLongue(const TCourseLongue&) = delete;
    TCourseLongue& operator=(const TCourseLongue&) = delete;

    // The user stop, inside the library or from the card (code -4).
    static bool EstArretUtilisateur(std::exception_ptr e);

protected:
    TCourseLongue(TSurnevo& parent, double qualite, double tempsMax, int32_t voieDeclenchement,
                  double niveauDeclenchement, int32_t typeDeclenchement);

    void AttendreF10Relache();
    // NbVoie, ListeIndice and the positions of the wattmeter's inputs, power and energy.
    void PrepareVoies();
    // Each position's curve emptied, sized, locked and reached through direct pointers.
    void PrepareCourbes();
    // Tab_ErreurLSB from the sensors of the curves.
    void PrepareTolerances();
    void StockePoint(int32_t p, double x, double y);
    void AvertirPoint(int32_t p);
    // First point of every channel at abscissa 0, with its messages.
    void PremierPoint();
    void AttendreF10PendantDepart();
    // Marker key, Escape, lengthening key: the start of each cycle.
    void EtapesDuCycle();
    bool Fini() const;
    // End of the run in every case: curves cut to their points, card stopped, messages, period
    // given back. A user stop ends normally; any other error goes on to the caller.
    void Terminer(std::exception_ptr erreur);
    virtual void FinSpecifique() {}
    // The run itself, then its end whatever happened.
    virtual void Deroule() = 0;
    void DerouleEtTermine();

    void Avertir(int32_t p1, int32_t p2, const std::string& p3, int32_t type);
    ComPtr<IEntrees> Entree(int32_t canal) const;
    bool EstQ7() const;
    bool EstRX4() const;
    std::string NomCarte() const;

    TSurnevo& FParent;
    ComPtr<ICarte> FCarte;
    ComPtr<IAcquisition> FAcq;
    ComPtr<IEdition> FEdition;
    ComPtr<ITraitement> FTraitement;
    double fQualite;
    double fTempsMax;
    double TotalDepart;
    int32_t fVoieDeclenchement;
    double fNiveauDeclanchemant;
    int32_t fTypeDeclanchemant;
    bool Wattmetre_Actif = false, Joulemetre_Actif = false, Frequence_Actif = false;
    int32_t ListeIndice[NB_VOIES];
    int32_t Index_Courbe_Watt = -1, Index_Courbe_Joule = -1;
    int32_t Index_Wattmetre_U = -1, Index_Wattmetre_I = -1;
    int32_t Index_Frequence = -1;
    int32_t NbVoie = 0;
    // Analog inputs of the card's list (the first positions).
    int32_t NbAnalogique = 0;
    double Tab_ValeurEntree[NB_VOIES];
    int32_t Tab_NBPointValide[NB_VOIES] = {};
    double Tab_ErreurLSB[NB_VOIES] = {};
    double ValeurAbscisse = 0;
    double MemoriseValeurTe = 0;
    bool TeMemorise = false;
    double Niveau1V = 0, Niveau2V = 0;
    bool Niveau1 = false, Niveau2 = false;
    int64_t AbscissePrec = 0;

private:
    std::vector<PSafeArray> fVerrous;
    std::vector<std::string> fIDF;
    bool fCourbesPreparees = false;
};
