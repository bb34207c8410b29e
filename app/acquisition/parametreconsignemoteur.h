// The brake set-point of the motor edition: an initial value, up to 8 intermediate points (time in
// percent of the acquisition, value in percent) and a final value, joined by straight lines; its
// output samples, the torque-law points shown in the graphs and the points dragged there.
#pragma once

#include "core/base/xml/classsauvegarde.h"
#include "core/base/xml/collection.h"

#include <cstdint>
#include <string>
#include <vector>

class TParametreEtapeConsigneMoteur : public TCollectionItem {
    PIROX_CLASSE_PERSISTANTE
public:
    double Abscisse = 10;
    double Valeur = 50;
};

class TCollectionEtapeConsigneMoteur : public TCollection {
    PIROX_CLASSE_PERSISTANTE
public:
    TCollectionEtapeConsigneMoteur();
};

// One straight segment of the profile.
struct TParametreDetailEtapeConsigneMoteur {
    double Duree = 0;     // percent of the duration
    double Variation = 0; // change of the set-point over the segment
    int32_t DureeEnPoint = 0;
    int32_t Fin = 0; // index of the segment's last sample
    double Increment = 0;
};

class TParametreConsigneMoteur : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    static constexpr const char* Tag = "BLOC-CONSIGNE FREIN";
    static constexpr int NombreMaxEtapes = 8;
    // Ordinate unit of the output curve.
    static constexpr const char* UniteConsigne = "{7E59E629-5C51-4BD8-9CDA-B185FF7E902F}";

    TParametreConsigneMoteur();
    void InitValeur();

    int NombreEtapes() const { return ListeEtape.Count(); }
    TParametreEtapeConsigneMoteur& Etape(int i) const { return *ListeEtape.Item<TParametreEtapeConsigneMoteur>(i); }
    // A point halfway between the last one (or the start) and the end; false when 8 exist.
    bool AjouteUneEtape();
    // The last point removed; false when there is none.
    bool SupprimeUneEtape();

    // The segments over n samples (n >= 2), and the n samples (X every te seconds).
    std::vector<TParametreDetailEtapeConsigneMoteur> Segments(int32_t n) const;
    void Echantillons(int32_t n, double te, std::vector<double>& x, std::vector<double>& y) const;
    // The ten torque-law points over a duration d (s) of n samples: value then time, one a line.
    std::string TexteLoiCouple(double d, int32_t n) const;
    // The points dragged in a graph (text of TexteLoiCouple) over a duration d (s); a text that cannot
    // be read raises its message and changes nothing.
    void DeplaceLesPointLoiCouple(const std::string& aTexte, double d);

    // Settings read from a document brought into their ranges: every value and time 0 to 100 % (a
    // missing one its default), at most 8 points. One line "%s : %s remplacé par %s" per change;
    // empty when all was valid.
    std::string CorrigeLecture();
    // The corrections of the last read.
    std::string CorrectionsLecture;
    void AfterSet() override;

    TCollectionEtapeConsigneMoteur ListeEtape;
    double ValeurInitiale = 0;
    double ValeurFinale = 100;
};
