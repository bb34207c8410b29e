/*
 * Holds the settings of the next acquisition behind HRESULT getters and setters, and searches for
 * the highest frequency present on the inputs. The accessors read or write plain fields inside
 * SafeCall, so a raise, such as the one for a bad connector or pair index, comes back as a failing
 * result. RechercheFrequenceMax works through the same fields: it swaps the inputs' arrays, sets
 * the point count and sampling time of each trial and lets mesure do the run. The channel list
 * decides which inputs take part, and fRunEnCours keeps a second run from starting over the first.
 */
#include "drivers/framework/acquisition.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "drivers/framework/entree.h"
#include "drivers/framework/recherchezoneperiodes.h"
#include "shared/runtime.h"
#include "shared/safearray.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
// The message must contain "%d", in its translation too: replace throws std::out_of_range when
// find gives npos.
[[noreturn]] void IndexHorsBornes(std::string m, int32_t index) {
    m.replace(m.find("%d"), 2, std::to_string(index));
    LeveErreurNiveau1(m);
}
} // namespace

// Tries the periods in the order given and returns at the first convincing one, so that order
// decides which band is searched first. FNombreDePoint and FDureeEchantillion keep the values of
// the last trial on return.
double TAcquisition::RechercheFrequenceMax(TEntrees& entrees, const std::vector<double>& periodes,
                                          const std::function<double()>& dureeMinimale,
                                          const std::function<void()>& mesure, double amplitudeMin) {
    constexpr int32_t kPoints = 100;
    struct TCourbe {
        TEntree* entree;
        PSafeArray ancienX, ancienY;
        std::unique_ptr<TSafeArrayDouble> x, y;
    };
    std::vector<TCourbe> courbes;
    const TOrdreVoie& ordre = OrdreVoie();
    // Saves the arrays of all curves before any is swapped: a channel listed twice then records
    // the caller's arrays both times, not a trial array. Places without a channel in 0..7, or
    // without an input, give no curve.
    for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p) {
        const int32_t c = ordre.Voie(p);
        TEntree* e = c >= 0 && c < 8 ? entrees.Item(c) : nullptr;
        if (!e) continue;
        courbes.push_back({e, e->FDataX, e->FDataY, std::make_unique<TSafeArrayDouble>(kPoints),
                           std::make_unique<TSafeArrayDouble>(kPoints)});
    }
    // The caller's arrays come back whatever happens: the trial arrays die here.
    struct TRestauration {
        // Declared after courbes and so destroyed before it: the inputs get their old arrays back
        // while the trial arrays still exist, on return as on a raise.
        std::vector<TCourbe>& c;
        TAcquisition& a;
        bool permanent;
        ~TRestauration() {
            for (auto& k : c) {
                k.entree->FDataX = k.ancienX;
                k.entree->FDataY = k.ancienY;
            }
            a.FModePermanant = permanent;
        }
    } restauration{courbes, *this, FModePermanant};
    FModePermanant = false;
    for (auto& k : courbes) {
        k.entree->FDataX = k.x.get();
        k.entree->FDataY = k.y.get();
    }
    // Runs one acquisition into the trial arrays, then measures each curve. The results are copies
    // in the order of courbes, so the second run may overwrite the arrays of the first.
    auto mesurer = [&] {
        mesure();
        std::vector<TMesuresCourbe> r;
        for (auto& k : courbes)
            r.push_back(MesuresCourbe(k.x->Data(), k.y->Data(), kPoints));
        return r;
    };
    const std::string horsLimite = i18n::_("Signal hors limite ou non périodique");
    try {
        const double minimum = dureeMinimale();
        for (double periode : periodes) {
            FNombreDePoint = kPoints;
            FDureeEchantillion = std::max(periode, minimum);
            // The sampling time is in microseconds. At 1000 us, 100 points last 0.1 s: fBas = 2e6
            // / 100000 = 20 Hz, two signal periods in the window, and fHaut = 200 Hz, five points
            // per signal period.
            const double fBas = 2e6 / (kPoints * FDureeEchantillion), fHaut = 10 * fBas;
            const std::vector<TMesuresCourbe> m1 = mesurer();
            // A zero frequency on every curve spares the second run. With no curve at all none_of
            // is true as well, so each period is passed over and the search ends in the error.
            if (std::none_of(m1.begin(), m1.end(), [](const TMesuresCourbe& m) { return m.Frequence != 0; }))
                continue;
            const std::vector<TMesuresCourbe> m2 = mesurer();
            double resultat = 0;
            for (size_t k = 0; k < m1.size(); ++k) {
                const double f1 = m1[k].Frequence, f2 = m2[k].Frequence;
                const double a1 = m1[k].Maximum - m1[k].Minimum, a2 = m2[k].Maximum - m2[k].Minimum;
                // Five percent of the mean swing: swings of 4.0 and 4.2 allow the minima, and
                // likewise the maxima, to differ by 0.205 between the runs. This catches a
                // drifting level that frequency and swing alone would miss.
                const double tolerance = 0.05 * (a1 + a2) / 2;
                // The tests on f2 and a2 come first because both are divisors further on. Runs at
                // 95 and 100 Hz differ by 0.05 and pass, giving 97.5 Hz. A curve that fails is
                // left out by itself; the highest mean among the others is kept.
                if (f2 != 0 && a2 > amplitudeMin && std::fabs(1 - f1 / f2) < 0.1 && std::fabs(1 - a1 / a2) < 0.1 &&
                    std::fabs(m1[k].Minimum - m2[k].Minimum) <= tolerance &&
                    std::fabs(m1[k].Maximum - m2[k].Maximum) <= tolerance)
                    resultat = std::max(resultat, (f1 + f2) / 2);
            }
            // A frequency outside the band of this sampling time is not accepted; the next period
            // is tried instead.
            if (resultat != 0 && resultat >= fBas && resultat <= fHaut) return resultat;
        }
    } catch (const EArretUtilisateur&) {
        // Must stay ahead of the general handler, which would turn the user's stop into a signal
        // error.
        throw;
    } catch (const EOleSysError& e) {
        // A stop may also arrive as a system error carrying CODE_ARRET, and it has to reach the
        // caller unchanged too.
        if (e.ErrorCode == CODE_ARRET) throw;
        LeveErreurNiveau3(horsLimite);
    } catch (...) {
        LeveErreurNiveau3(horsLimite);
    }
    LeveErreurNiveau3(horsLimite);
}

// The check comes before the flag is set. If it raises, the object was never built, its destructor
// does not run, and the flag of the run in progress stays true.
TAcquisition::TRunEnCours::TRunEnCours(TAcquisition& a) : fAcquisition(a) {
    a.RefuserPendantUneCourse();
    a.fRunEnCours = true;
}

void TAcquisition::RefuserPendantUneCourse() const {
    if (fRunEnCours) LeveErreurNiveau3(i18n::_("Une acquisition est déjà en cours"));
}

// Both lists exist from the start, so OrdreVoie() and OrdreVoie_MemPourFast() can return
// references without a null test.
TAcquisition::TAcquisition(TCarte* aParent)
    : FParent(aParent), FOrdreVoie(std::make_unique<TOrdreVoie>(aParent)),
      FOrdreVoie_MemPourFast(std::make_unique<TOrdreVoie>(aParent)) {}

// A null list is ignored, which keeps FOrdreVoie non-null. A real one destroys the list it
// replaces, so references taken earlier from OrdreVoie() must not be kept across this call.
void TAcquisition::AssigneOrdreVoie(std::unique_ptr<TOrdreVoie> aOrdreVoie) {
    if (aOrdreVoie) FOrdreVoie = std::move(aOrdreVoie);
}

// Negative values are refused before the cast, which would turn -1 into a huge size_t.
size_t TAcquisition::IndexConnecteur(int32_t index) {
    if (index < 0 || index >= NB_CONNECTEURS) IndexHorsBornes(i18n::_("Connecteur %d inexistant (0 à 3)"), index);
    return static_cast<size_t>(index);
}

size_t TAcquisition::IndexPaire(int32_t index) {
    if (index < 0 || index >= NB_PAIRES_DIFFERENTIELLES)
        IndexHorsBornes(i18n::_("Paire différentielle %d inexistante (0 à 7)"), index);
    return static_cast<size_t>(index);
}

HRESULT TAcquisition::Get_NombreDePoint(int32_t* out) noexcept { return SafeCall([&] { *out = FNombreDePoint; }); }
HRESULT TAcquisition::Set_NombreDePoint(int32_t valeur) noexcept { return SafeCall([&] { FNombreDePoint = valeur; }); }

HRESULT TAcquisition::Get_NombreDeMoyenne(int32_t* out) noexcept {
    return SafeCall([&] { *out = FNombreDeMoyenne; });
}

// Values below 2 are stored as 1, meaning no averaging: 0 and -5 both read back as 1.
HRESULT TAcquisition::Set_NombreDeMoyenne(int32_t valeur) noexcept {
    return SafeCall([&] { FNombreDeMoyenne = valeur < 2 ? 1 : valeur; });
}

HRESULT TAcquisition::Get_DureeEchantillonnage(double* out) noexcept {
    return SafeCall([&] { *out = FDureeEchantillion; });
}

// In microseconds, the unit in which RechercheFrequenceMax computes its band; the value is stored
// as given.
HRESULT TAcquisition::Set_DureeEchantillonnage(double valeur) noexcept {
    return SafeCall([&] { FDureeEchantillion = valeur; });
}

HRESULT TAcquisition::Get_TemporisationMultiplexeur(int32_t* out) noexcept {
    return SafeCall([&] { *out = FTemporisationMultiplexeur; });
}

HRESULT TAcquisition::Set_TemporisationMultiplexeur(int32_t valeur) noexcept {
    return SafeCall([&] { FTemporisationMultiplexeur = valeur; });
}

HRESULT TAcquisition::Get_ModePermanent(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FModePermanant); });
}

// Any non-zero value counts as true, here and in the other flag setters.
HRESULT TAcquisition::Set_ModePermanent(WordBool valeur) noexcept {
    return SafeCall([&] { FModePermanant = valeur != 0; });
}

HRESULT TAcquisition::Get_AutoSetPermanent(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FAutoSetPermanant); });
}

HRESULT TAcquisition::Set_AutoSetPermanent(WordBool valeur) noexcept {
    return SafeCall([&] { FAutoSetPermanant = valeur != 0; });
}

HRESULT TAcquisition::Get_AutoSetPrecision(double* out) noexcept {
    return SafeCall([&] { *out = FAutoSetPrecision; });
}

HRESULT TAcquisition::Set_AutoSetPrecision(double valeur) noexcept {
    return SafeCall([&] { FAutoSetPrecision = valeur; });
}

HRESULT TAcquisition::Get_AutoSetNbPeriode(int32_t* out) noexcept {
    return SafeCall([&] { *out = FAutoSetNbPeriode; });
}

HRESULT TAcquisition::Set_AutoSetNbPeriode(int32_t valeur) noexcept {
    return SafeCall([&] { FAutoSetNbPeriode = valeur; });
}

HRESULT TAcquisition::Get_ModeDifferentiel(int32_t index, WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FModeDifferentiel[IndexPaire(index)]); });
}

// IndexPaire raises before the array is touched, so a bad index changes no setting.
HRESULT TAcquisition::Set_ModeDifferentiel(int32_t index, WordBool valeur) noexcept {
    return SafeCall([&] { FModeDifferentiel[IndexPaire(index)] = valeur != 0; });
}

HRESULT TAcquisition::Get_AcquisitionNumerique(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FAcquisitionNumerique); });
}

HRESULT TAcquisition::Set_AcquisitionNumerique(WordBool valeur) noexcept {
    return SafeCall([&] { FAcquisitionNumerique = valeur != 0; });
}

// Both report success and do nothing.
HRESULT TAcquisition::NonImplemente1() noexcept { return S_OK; }
HRESULT TAcquisition::NonImplemente2(int32_t) noexcept { return S_OK; }

HRESULT TAcquisition::Get_ModeKRZ(int32_t index, WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(fModeKRZ[IndexConnecteur(index)]); });
}

HRESULT TAcquisition::Set_ModeKRZ(int32_t index, WordBool valeur) noexcept {
    return SafeCall([&] { fModeKRZ[IndexConnecteur(index)] = valeur != 0; });
}

HRESULT TAcquisition::Get_k_KRZ(int32_t index, double* out) noexcept {
    return SafeCall([&] { *out = fk_KRZ[IndexConnecteur(index)]; });
}

HRESULT TAcquisition::Set_k_KRZ(int32_t index, double valeur) noexcept {
    return SafeCall([&] { fk_KRZ[IndexConnecteur(index)] = valeur; });
}

HRESULT TAcquisition::Get_ModeCO2(int32_t index, WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(fModeCO2[IndexConnecteur(index)]); });
}

HRESULT TAcquisition::Set_ModeCO2(int32_t index, WordBool valeur) noexcept {
    return SafeCall([&] { fModeCO2[IndexConnecteur(index)] = valeur != 0; });
}

HRESULT TAcquisition::Get_Decalage_CO2(int32_t index, double* out) noexcept {
    return SafeCall([&] { *out = fDecalage_CO2[IndexConnecteur(index)]; });
}

HRESULT TAcquisition::Set_Decalage_CO2(int32_t index, double valeur) noexcept {
    return SafeCall([&] { fDecalage_CO2[IndexConnecteur(index)] = valeur; });
}

HRESULT TAcquisition::Get_Declanchement(TDeclanchement* out) noexcept {
    return SafeCall([&] { *out = FDeclanchement; });
}

HRESULT TAcquisition::Set_Declanchement(TDeclanchement declanchement) noexcept {
    return SafeCall([&] { FDeclanchement = declanchement; });
}

// The OrdreVoie_ methods act on the current FOrdreVoie, the driver's own once AssigneOrdreVoie has
// been called, and leave FOrdreVoie_MemPourFast alone.
HRESULT TAcquisition::OrdreVoie_Vide() noexcept { return SafeCall([&] { FOrdreVoie->Vide(); }); }

HRESULT TAcquisition::Get_OrdreVoie_NombreTotal(int32_t* out) noexcept {
    return SafeCall([&] { *out = FOrdreVoie->NombreTotal(); });
}

HRESULT TAcquisition::Get_OrdreVoie_NombreEntreeAnalogique(int32_t* out) noexcept {
    return SafeCall([&] { *out = FOrdreVoie->NombreEntreeAnalogique(); });
}

HRESULT TAcquisition::Get_OrdreVoie_NombreSortieAnalogique(int32_t* out) noexcept {
    return SafeCall([&] { *out = FOrdreVoie->NombreSortieAnalogique(); });
}

HRESULT TAcquisition::Get_OrdreVoie_Liste(int32_t index, int32_t* out) noexcept {
    return SafeCall([&] { *out = FOrdreVoie->Voie(index); });
}

HRESULT TAcquisition::OrdreVoie_Ajoute(int32_t voie) noexcept { return SafeCall([&] { FOrdreVoie->Ajoute(voie); }); }

// Raises inside SafeCall on purpose: the caller sees how a C++ exception comes out as a result
// code, and no setting changes.
HRESULT TAcquisition::TestException() noexcept { return SafeCall([] { throw std::runtime_error("test"); }); }

HRESULT TAcquisition::Set_ModeFrequencemetre(WordBool valeur) noexcept {
    return SafeCall([&] { fModeFrequencemetre = valeur != 0; });
}

HRESULT TAcquisition::Get_ModeFrequencemetre(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(fModeFrequencemetre); });
}

HRESULT TAcquisition::Set_EtatEventStart(WordBool valeur) noexcept {
    return SafeCall([&] { fEtatEventStart = valeur != 0; });
}
