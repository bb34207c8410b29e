// A signal on an input of a simulated box: DC, sine, square, ramp, seeded noise, or the box's own
// analog output looped back (scaled, as through a load).
#pragma once

#include <cstdint>

class TSourceSignal {
public:
    enum TGenre { Continu, Sinus, Carre, Rampe, Bruit, Sortie, Echelon, SinusEchelon };

    static TSourceSignal FaitContinu(double valeur);
    static TSourceSignal FaitSinus(double amplitude, double frequence, double decalage = 0);
    static TSourceSignal FaitCarre(double amplitude, double frequence, double decalage = 0);
    // From decalage - amplitude to decalage + amplitude over each period.
    static TSourceSignal FaitRampe(double amplitude, double frequence, double decalage = 0);
    // Uniform in [decalage - amplitude, decalage + amplitude], the same for the same seed and time.
    static TSourceSignal FaitBruit(double amplitude, uint32_t graine, double decalage = 0);
    static TSourceSignal FaitSortie(double facteur = 1.0);
    // avant until the instant (s of the box's clock), apres from then on.
    static TSourceSignal FaitEchelon(double avant, double apres, double instant);
    // A sine whose amplitude changes from avant to apres at the instant (s of the box's clock).
    static TSourceSignal FaitSinusEchelon(double avant, double apres, double frequence, double instant);
    // A sine whose phase at t = 0 is given in radians.
    static TSourceSignal FaitSinusPhase(double amplitude, double frequence, double phase, double decalage = 0);

    // Value at t seconds; sortie is the box's output in volts at that time.
    double Valeur(double t, double sortie) const;

    TGenre Genre = Continu;
    double Amplitude = 0;
    double Frequence = 0;
    double Decalage = 0;
    uint32_t Graine = 0;
    double Instant = 0;
    double Phase = 0;
};
