// Sampling period Te, number of points N and total duration T = N x Te of a time-based acquisition,
// kept within the limits of the card in use: its minimum period, its memory (per channel and in
// total) and the timer grid of its kind and model.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// How the card in use is timed, for the rules that depend on it.
enum class TGenreCadencement {
    Autre,  // any card without a grid of its own
    PCI,    // the PCI card
    RX4,    // the RX4 box
    Q7OuQ7B // a Q7 box, in Q7 or Q7B mode
};

// What the sampling routines read of the card in use; the program adapts its card interface to it.
class TCarteCadencement {
public:
    virtual ~TCarteCadencement() = default;
    virtual TGenreCadencement Genre() const = 0;
    virtual int32_t NbPointMaxParVoie() const = 0;
    virtual int32_t NbPointMaxTotal() const = 0;
    // Minimum periods in microseconds: for the channels set now, and for so many channels.
    virtual double DureeEchantillonnageMin() const = 0;
    virtual double DureeTeMin(int32_t entrees, int32_t sorties) const = 0;
    // Model text of a Q7 box ("Q7+6MHz", "Q7+500kHz", "Q7+2MHz", ...), empty otherwise.
    virtual std::string DonneTypeCarte() const = 0;
    // Stands for the card object itself: the cached capacity is read again when it changes.
    virtual const void* Identite() const { return this; }
};

// What the routines change or say outside themselves; each hook may stay empty.
struct TEnvironnementCadencement {
    // The edition drives a card (the shared layer's card flag): the kind and model grids apply.
    bool CarteDefinie = true;
    // The main window's output button shown or hidden.
    std::function<void(bool visible)> BoutonEmissionVisible;
    // New hint of the acquisition panel's points field.
    std::function<void(const std::string& texte)> IndiceNbPoints;
    // A warning box with an OK button.
    std::function<void(const std::string& texte)> Avertissement;
};

TEnvironnementCadencement& EnvironnementCadencement();

// Process-wide values: total point capacity (2147483647 while unknown) and the adjust-points flag.
constexpr int32_t CapaciteTotaleInconnue = 2147483647;
int32_t CapaciteTotale();
// Forgets the capacity read from the previous card (on every change of card).
void OublieCapaciteTotale();
bool AjustePointsMemorise();
// Start-of-run state of both values (for tests and a restart of the core).
void ReinitialiseCadencement();

int32_t NombrePointsMaxParVoie(const TCarteCadencement* carte, int32_t entrees, int32_t sorties);

// Longest sampling period, in seconds, that the card in use runs and the panel offers: a day at most;
// the Q7 box's timer counts 65536 ms at most.
constexpr double TeMaximumPanneau = 1440 * 60.0;
constexpr double TeMaximumQ7 = 65.536;
double TeMaximumCarte(const TCarteCadencement* carte);

double ArrondiTe(bool fin, double periode, double borneInf);

void AjustePointsEtDuree(int32_t limite, int32_t& echantillons, double& duree, bool ajuste, double te);

// Te for N points over T; N and T are written back as adjusted. Without a card, Te = T / N.
double CalculeTeCadencement(const TCarteCadencement* carte, int32_t entrees, int32_t sorties, int32_t& n,
                            double& t, bool ajustePoints, bool& realisable, bool message);

// T for N points of period Te; Te and N are written back as the card allows. Without a card, 0.
double CalculeDureeCadencement(const TCarteCadencement* carte, int32_t entrees, int32_t sorties, double& te,
                               int32_t& n);
