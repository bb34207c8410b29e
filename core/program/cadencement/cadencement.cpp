/*
 * Fits a sampling period, a point count and a duration to each other and to a card's limits. One
 * path starts from points and duration and finds the period (CalculeTeCadencement); the other
 * starts from period and points and finds the duration (CalculeDureeCadencement). Both work in
 * whole nanoseconds for rounding, apply the grid of the card's kind or model, then cap the period.
 * The total capacity and the adjust-points flag are process-wide and survive between calls, so an
 * earlier call can influence a later one.
 */
#include "core/program/cadencement/cadencement.h"

#include "core/base/langue/messages.h"
#include "core/base/texte/general.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {
int32_t gCapaciteTotale = CapaciteTotaleInconnue;
// Identity of the card that gCapaciteTotale was read from; it is only compared, never
// dereferenced.
const void* gCarteCapacite = nullptr;
bool gAjustePoints = true;

constexpr const char* ModeleQ7_6MHz = "Q7+6MHz";
constexpr const char* ModeleQ7_500kHz = "Q7+500kHz";
constexpr const char* ModeleQ7_2MHz = "Q7+2MHz";

// Nearest integer, halves to even (the default rounding mode); bounded so that no value overflows.
int64_t Proche(double x) {
    if (std::isnan(x)) return 0;
    x = std::clamp(x, -9.0e18, 9.0e18);
    return static_cast<int64_t>(std::nearbyint(x));
}

// Smallest multiple of k not below v, and at least k.
int64_t MultipleSuperieur(int64_t v, int64_t k) {
    // Also covers zero and negative values, which give k. Above k it rounds up: 1201 with k = 100
    // gives 1300.
    if (v <= k) return k;
    return (v / k + (v % k != 0 ? 1 : 0)) * k;
}

int64_t MultipleInferieur(int64_t v, int64_t k) {
    return (v / k) * k;
}

bool EstQ7(const TCarteCadencement& carte) {
    return carte.Genre() == TGenreCadencement::Q7OuQ7B;
}

bool EstQ7Modele(const TCarteCadencement& carte, const char* modele) {
    return EstQ7(carte) && carte.DonneTypeCarte() == modele;
}

bool RX4A200ns(const TCarteCadencement& carte, double m) {
    // The minimum is converted from microseconds to seconds in floating point, so it is compared
    // with a 1 ns tolerance.
    return carte.Genre() == TGenreCadencement::RX4 && std::fabs(m - 200e-9) <= 1e-9;
}

// A period that fell off every grid becomes the card's smallest period, never 0 (the callers divide
// by it).
double PeriodePositive(double te, double m) {
    if (te > 0) return te;
    if (m > 0) return m;
    return 1e-9;
}

void LitCapacite(const TCarteCadencement& carte) {
    // A different card makes the cached capacity unknown, so the old card's value is not used for
    // the new one.
    if (carte.Identite() != gCarteCapacite) {
        gCarteCapacite = carte.Identite();
        gCapaciteTotale = CapaciteTotaleInconnue;
    }
}

// Fills the successive "%s" and "%d" of a message text.
std::string Formate(std::string texte, std::initializer_list<std::string> valeurs) {
    size_t depart = 0;
    for (const std::string& v : valeurs) {
        size_t p = depart;
        while ((p = texte.find('%', p)) != std::string::npos) {
            if (p + 1 < texte.size() && (texte[p + 1] == 's' || texte[p + 1] == 'd')) break;
            ++p;
        }
        if (p == std::string::npos) break;
        texte.replace(p, 2, v);
        // Continue after the inserted text, so a "%s" inside a value is not taken for a marker.
        depart = p + v.size();
    }
    return texte;
}

std::string TexteDuree(double secondes) {
    return DureeEnTexteUniteAdaptee(false, secondes, true);
}

// Timer grid of the Q7 box models, on a period that went through the general rounding.
double GrilleQ7(const TCarteCadencement& carte, double te, double m) {
    const std::string modele = carte.DonneTypeCarte();
    if (modele == ModeleQ7_6MHz) {
        const double ns = te * 1e9;
        // Keeps a period lying exactly on a range limit inside it despite the floating-point
        // conversion to nanoseconds.
        constexpr double eps = 1e-6;
        bool dansGrille = false;
        double r = te;
        struct TPlage {
            double debut, fin, origine, pas;
        };
        static const TPlage plages[] = {{100, 500, 167, 24},
                                        {500, 1000, 500, 100},
                                        {1000, 10000, 1000, 1000},
                                        {10000, 1e6, 10000, 10000},
                                        {1e6, INFINITY, 1e6, 1e6}};
        // A later range that also holds overrides an earlier one.
        for (const TPlage& p : plages) {
            if (ns >= p.debut - eps && ns <= p.fin + eps) {
                // Nearest grid point counted from the range's origin: 300 ns is 133 above 167, or
                // 5.54 steps of 24, so 6 steps give 311 ns. At 500 ns the second range also
                // matches and gives 500.
                r = (p.origine + p.pas * static_cast<double>(Proche((ns - p.origine) / p.pas))) * 1e-9;
                dansGrille = true;
            }
        }
        // Below 100 ns no range matches, and the card's minimum is used instead.
        return dansGrille ? PeriodePositive(r, m) : PeriodePositive(0, m);
    }
    if (modele == ModeleQ7_500kHz) {
        const int64_t u = Proche(te * 1e6);
        if (u <= 0) return PeriodePositive(0, m);
        // Whole microseconds up to 10, then multiples of 10 rounded up: 13 becomes 20.
        return static_cast<double>(u <= 10 ? u : MultipleSuperieur(u, 10)) * 1e-6;
    }
    if (modele == ModeleQ7_2MHz) return static_cast<double>(MultipleSuperieur(Proche(te * 1e9), 100)) * 1e-9;
    return static_cast<double>(MultipleSuperieur(Proche(te * 1e6), 10)) * 1e-6;
}
} // namespace

TEnvironnementCadencement& EnvironnementCadencement() {
    static TEnvironnementCadencement environnement;
    return environnement;
}

int32_t CapaciteTotale() {
    return gCapaciteTotale;
}

void OublieCapaciteTotale() {
    gCapaciteTotale = CapaciteTotaleInconnue;
    gCarteCapacite = nullptr;
}

bool AjustePointsMemorise() {
    return gAjustePoints;
}

void ReinitialiseCadencement() {
    OublieCapaciteTotale();
    gAjustePoints = true;
}

int32_t NombrePointsMaxParVoie(const TCarteCadencement* carte, int32_t entrees, int32_t sorties) {
    if (!carte) return 10000;
    const int32_t i = std::max(entrees, 1);
    int64_t voies = static_cast<int64_t>(i) + std::max(sorties, 0);
    const TGenreCadencement genre = carte->Genre();
    // On these two kinds the outputs take no share of the memory; it is divided among the inputs
    // only.
    if (EnvironnementCadencement().CarteDefinie &&
        (genre == TGenreCadencement::PCI || genre == TGenreCadencement::RX4))
        voies = i;
    LitCapacite(*carte);
    // Read from the card only while unknown; later calls reuse the value until the card changes or
    // it is forgotten.
    if (gCapaciteTotale == CapaciteTotaleInconnue) gCapaciteTotale = carte->NbPointMaxTotal();
    // The PCI card's memory is shared out in whole points (its driver refuses one more).
    const int64_t parVoie = EnvironnementCadencement().CarteDefinie && genre == TGenreCadencement::PCI
                                ? gCapaciteTotale / voies
                                : Proche(static_cast<double>(gCapaciteTotale) / static_cast<double>(voies));
    return static_cast<int32_t>(std::min<int64_t>(parVoie, carte->NbPointMaxParVoie()));
}

double TeMaximumCarte(const TCarteCadencement* carte) {
    if (carte && EnvironnementCadencement().CarteDefinie && EstQ7(*carte)) return TeMaximumQ7;
    return TeMaximumPanneau;
}

namespace {
// A period past the card's longest becomes the longest on the whole-second grid of the long periods.
double PlafondTe(const TCarteCadencement& carte, double te) {
    const double maxi = TeMaximumCarte(&carte);
    if (te <= maxi) return te;
    // The Q7 limit of 65.536 s gives 65 s; the one-day limit is already whole.
    return maxi >= 1 ? std::floor(maxi) : maxi;
}
} // namespace

double ArrondiTe(bool fin, double periode, double borneInf) {
    // The negated test also catches NaN, so the conversion below starts from at least 1 ns.
    if (!(periode >= 1e-9)) periode = 1e-9;
    int64_t t = Proche(periode * 1e9);
    // Each decade of three digits rounds to its own unit: 2.7 ms becomes 3 ms, 45.3 µs becomes 45
    // µs. Exactly 1 s, 1 ms or 1 µs needs no rounding.
    if (t > 1'000'000'000)
        t = 1'000'000'000 * Proche(static_cast<double>(t) / 1e9);
    else if (t > 1'000'000)
        t = 1'000'000 * Proche(static_cast<double>(t) / 1e6);
    else if (t > 1000)
        t = 1000 * Proche(static_cast<double>(t) / 1e3);
    else if (t < 1000 && fin)
        t = 100 * Proche(static_cast<double>(t) / 100);
    const double r = static_cast<double>(t) / 1e9;
    return borneInf > r ? borneInf : r;
}

// The count is in samples on entry, one more than the intervals, and in intervals on return. The
// period te must not be zero. With adjustment, 0.5 s at 1 ms asks for 501 samples; a limit of 200
// cuts them to 201, so the duration becomes 0.2 s and the count 200.
void AjustePointsEtDuree(int32_t limite, int32_t& echantillons, double& duree, bool ajuste, double te) {
    if (ajuste) {
        int64_t k = Proche(duree / te) + 1;
        k = std::min<int64_t>(k, static_cast<int64_t>(limite) + 1);
        // Applied after the limit, so at least 10 intervals remain even when the limit is lower.
        k = std::max<int64_t>(k, 11);
        echantillons = static_cast<int32_t>(std::min<int64_t>(k, INT32_MAX));
    }
    duree = te * static_cast<double>(echantillons - 1);
    echantillons -= 1;
}

double CalculeTeCadencement(const TCarteCadencement* carte, int32_t entrees, int32_t sorties, int32_t& n,
                            double& t, bool ajustePoints, bool& realisable, bool message) {
    // Only a call without message stores the flag. A call with message ignores its own argument
    // and uses the stored choice.
    if (!message) gAjustePoints = ajustePoints;
    if (!carte) {
        realisable = true;
        // Without a card n and t are left as given; the divisor is at least 1.
        return t / static_cast<double>(std::max(n, 1));
    }
    const TEnvironnementCadencement& env = EnvironnementCadencement();
    const int32_t i = std::max(entrees, 1);
    const int32_t limite = NombrePointsMaxParVoie(carte, i, sorties);

    double m;
    const TGenreCadencement genre = carte->Genre();
    if (genre == TGenreCadencement::RX4) {
        m = carte->DureeEchantillonnageMin();
    } else if (genre == TGenreCadencement::Q7OuQ7B) {
        m = carte->DureeEchantillonnageMin();
        // With an output in use, a Q7 minimum below 100 µs is doubled.
        if (sorties >= 1 && m < 100) m *= 2;
    } else {
        m = carte->DureeTeMin(i, sorties);
    }
    // From microseconds to the seconds used by every period below.
    m *= 1e-6;

    const int32_t points = std::max(std::min(n, limite), 10);
    int32_t echantillons = points + 1;
    // The lower bound is only a hundredth of the minimum, so a period that is too short stays
    // visible to the feasibility test below.
    double te = ArrondiTe(false, t / points, m / 100);

    // Compared in whole nanoseconds, so that floating-point noise does not reject a period equal
    // to the minimum.
    realisable = Proche(te * 1e9) >= Proche(m * 1e9);
    // The Q7+6MHz model skips this rounding because its own grid runs in steps of 24 ns, which
    // multiples of 100 ns would spoil.
    if (realisable && !EstQ7Modele(*carte, ModeleQ7_6MHz)) te = ArrondiTe(true, te, m);
    if (env.CarteDefinie && RX4A200ns(*carte, m))
        te = static_cast<double>(MultipleSuperieur(Proche(te * 1e9), 200)) * 1e-9;
    if (env.CarteDefinie && EstQ7(*carte)) te = GrilleQ7(*carte, te, m);
    // The cap comes last because the grids above can round the period upwards.
    te = PlafondTe(*carte, PeriodePositive(te, m));

    if (!realisable && message) {
        const double teGarde = te;
        const double dureeDonnee = t;
        // Start again from the card's minimum; the requested period is kept only for the warning
        // text.
        te = ArrondiTe(true, m, m);
        te = PeriodePositive(te, m);
        AjustePointsEtDuree(limite, echantillons, t, gAjustePoints, te);
        std::string texte = Formate(MsgAcquisitionTropRapideTe(), {TexteDuree(teGarde)}) + "\r\n";
        // Both values count intervals here, since AjustePointsEtDuree has removed the extra
        // sample.
        if (echantillons != points)
            texte += Formate(MsgNombrePointsPasseAutomatiquement(),
                             {std::to_string(points), std::to_string(echantillons)}) +
                     "\r\n";
        const std::string ancienne = TexteDuree(dureeDonnee), nouvelle = TexteDuree(t);
        // The texts are compared rather than the numbers, so a change too small to be displayed is
        // not announced.
        if (ancienne != nouvelle) texte += Formate(MsgTempsTotalPasseAutomatiquement(), {ancienne, nouvelle});
        if (env.Avertissement) env.Avertissement(texte);
    } else {
        AjustePointsEtDuree(limite, echantillons, t, gAjustePoints, te);
    }
    n = echantillons;
    return te;
}

double CalculeDureeCadencement(const TCarteCadencement* carte, int32_t entrees, int32_t sorties, double& te,
                               int32_t& n) {
    if (!carte) return 0;
    const TEnvironnementCadencement& env = EnvironnementCadencement();
    const int32_t i = std::max(entrees, 1);
    // Here the total memory is divided among the inputs alone, then bounded by the per-channel
    // limit.
    const int32_t p = static_cast<int32_t>(std::min<int64_t>(
        Proche(static_cast<double>(carte->NbPointMaxTotal()) / i), carte->NbPointMaxParVoie()));
    const double m = carte->DureeTeMin(i, sorties) * 1e-6;

    // From here to the end k counts samples, one more than the intervals: at least 11.
    int32_t k = std::max(std::min(n, p), 10) + 1;

    if (std::isnan(te) || te < m) te = m;
    // At most a day, unless the card's own minimum is longer.
    if (te > 86400) te = 86400 < m ? m : 86400;

    if (env.CarteDefinie && RX4A200ns(*carte, m))
        te = static_cast<double>(MultipleSuperieur(Proche(te * 1e9), 200)) * 1e-9;

    const bool q76MHz = EstQ7Modele(*carte, ModeleQ7_6MHz);
    if (env.CarteDefinie && EstQ7(*carte)) {
        LitCapacite(*carte);
        if (env.BoutonEmissionVisible) env.BoutonEmissionVisible(true);
        gCapaciteTotale = carte->NbPointMaxTotal();
        const int64_t v = Proche(te * 1e9);
        int64_t c = MultipleSuperieur(v, 100);
        // Below 10 µs the output button is hidden and the points are bounded by the total
        // capacity, replacing the per-input bound computed above.
        if (v < 10000) {
            if (env.BoutonEmissionVisible) env.BoutonEmissionVisible(false);
            gCapaciteTotale = carte->NbPointMaxTotal();
            k = std::max(std::min(n, gCapaciteTotale), 10) + 1;
            if (env.IndiceNbPoints)
                env.IndiceNbPoints(Formate(MsgIntervalleEntiers(), {"10", std::to_string(gCapaciteTotale)}));
        }
        // Rounded down on the 24 ns grid that starts at 167: 300 ns holds 5 whole steps above it
        // and gives 287. It replaces the multiple of 100 chosen above.
        if (q76MHz && v < 500) c = 167 + 24 * ((v - 167) / 24);
        te = static_cast<double>(c) * 1e-9;
    }

    int64_t t = Proche(te * 1e9);
    if (t < 1000) {
        // Rounded down to 100 ns, except on the Q7+6MHz model, whose 24 ns grid value would be
        // lost.
        if (!q76MHz) t = MultipleInferieur(t, 100);
    } else if (t > 1000 && t < 1'000'000) {
        t = 1000 * Proche(static_cast<double>(t) / 1e3);
    } else if (t > 1'000'000 && t < 1'000'000'000) {
        t = 1'000'000 * Proche(static_cast<double>(t) / 1e6);
    } else if (t > 1'000'000'000) {
        t = 1'000'000'000 * Proche(static_cast<double>(t) / 1e9);
    }
    te = PlafondTe(*carte, PeriodePositive(static_cast<double>(t) / 1e9, m));
    // Back from samples to intervals, so the duration returned matches the period and count
    // written back.
    n = k - 1;
    return n * te;
}
