/*
 * Checks, launches and reads acquisitions of the PCI card through its engine, turning the words
 * received into values in the inputs' arrays. PreparerInterne passes the settings to the engine;
 * StartInterne then launches it, lets Tour read one sweep at a time and stops the engine whatever
 * the outcome. The step-by-step path goes through PreparerModeFast and StartModeFast, then one
 * Acquerir1PointFast per point. Words arrive in the order of the occupied places of OrdreVoie, so
 * the loops must skip empty places in the same way. A stop by the user travels as an exception up
 * to Tour, which turns it into arretUser and a false result.
 */
#include "drivers/pci/acquisition_pci.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "drivers/framework/recherchezoneperiodes.h"
#include "drivers/pci/carte_pci.h"
#include "shared/runtime.h"
#include "shared/safearray.h"

#include <algorithm>
#include <chrono>
#include <cmath>

using i18n::_;

namespace {
// Channels 0 to 7 are inputs; -1 is an empty place and PCI_VOIE_SORTIE the output.
bool EstEntree(int32_t c) {
    return c >= 0 && c < 8;
}

// Replaces the first mark only, so nested calls fill repeated marks from left to right: the inner
// call takes the first %d, the outer one the second.
std::string Remplace(std::string texte, const char* marque, const std::string& valeur) {
    const size_t p = texte.find(marque);
    if (p != std::string::npos) texte.replace(p, std::char_traits<char>::length(marque), valeur);
    return texte;
}

// A ratio whose reading is 0 gives the conductimeter's "no value".
double Rapport(double a, double b) {
    if (b == 0) return 1e30;
    const double r = a / b;
    // A NaN or an overflowing quotient gives the same 1e30 as a zero divisor.
    return std::isfinite(r) ? r : 1e30;
}

[[noreturn]] void ArretUtilisateur() {
    throw EArretUtilisateur(_("Arrêt par l'utilisateur"));
}
} // namespace

TAcquisition_PCI::TAcquisition_PCI(TCarte_PCI* aParent) : TAcquisition(aParent), FCartePCI(aParent) {}

TAcquisition_PCI::~TAcquisition_PCI() = default;

// The engine must exist: the pointer is dereferenced without a test.
TMoteurKaltoPCI& TAcquisition_PCI::Moteur() const {
    return *FCartePCI->MoteurKaltoPCI;
}

void TAcquisition_PCI::AttendreRelachement(bool (*enfonce)()) {
    // Bounded: a key held for good does not block the card.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (enfonce() && std::chrono::steady_clock::now() < fin)
        PiroxTraiterMessages();
}

void TAcquisition_PCI::VerifierPoints(int32_t n, bool pourUnRun) const {
    const TInfos& i = FCartePCI->FInfo;
    // At least 1, so that a run with the output alone doesn't divide by zero. With a total of 1000
    // points and 4 inputs, each input may have at most 250.
    const int32_t entrees = std::max(OrdreVoie().NombreEntreeAnalogique(), 1);
    const int32_t maximum = std::min(i.NbPointMaxParVoie, i.NbPointMaxTotal / entrees);
    // A preparation accepts 0 points, a run needs at least 1.
    if (n < (pourUnRun ? 1 : 0) || n > maximum)
        LeveErreurNiveau3(
            Remplace(Remplace(_("Nombre de points impossible : %d (de 1 à %d)"), "%d", std::to_string(n)),
                     "%d", std::to_string(maximum)));
}

void TAcquisition_PCI::VerifierDemande(bool pourUnRun) const {
    const TOrdreVoie& ordre = OrdreVoie();
    if (ordre.NombreTotal() == 0) LeveErreurNiveau3(_("Aucune voie d'acquisition sélectionnée"));
    const double te = FDureeEchantillion;
    const double minimal = Moteur().LireDureeMinimale(ordre.NombreEntreeAnalogique(),
                                                      ordre.NombreSortieAnalogique(), FNombreDeMoyenne);
    // NaN has to be named here because it compares false with everything. Zero and negative
    // periods pass this test on purpose and get the "invalid" message of the next one, as does an
    // infinite period.
    if (std::isnan(te) || (te > 0 && te < minimal))
        LeveErreurNiveau3(Remplace(_("Acquisition trop rapide. Te minimum de %d µs"), "%d",
                                   FloatToStr(minimal, PiroxSeparateurDecimal())));
    if (!(te > 0) || std::isinf(te))
        LeveErreurNiveau3(
            Remplace(_("Période d'échantillonnage invalide : %s"), "%s",
                     std::isinf(te) ? (te > 0 ? "+∞ µs" : "-∞ µs") : FloatToStrGeneral(te, 15) + " µs"));
    if (te > PCI_TE_MAXIMUM)
        LeveErreurNiveau3(Remplace(_("Période d'échantillonnage trop grande. Te maximum de %d µs"), "%d",
                                   std::to_string(static_cast<long long>(PCI_TE_MAXIMUM))));
    VerifierPoints(FNombreDePoint, pourUnRun);
}

// Tour writes through raw pointers with no bounds test, so both arrays of each selected input must
// hold the whole run before it starts.
void TAcquisition_PCI::VerifierTableaux() const {
    const int32_t n = FNombreDePoint;
    const TOrdreVoie& ordre = OrdreVoie();
    for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p) {
        const int32_t c = ordre.Voie(p);
        if (EstEntree(c)) {
            TEntree* e = FCartePCI->FEntrees->Item(c);
            if (!e || !e->FDataX || !e->FDataY || e->FDataX->Length() < n || e->FDataY->Length() < n)
                LeveErreurNiveau1(
                    Remplace(Remplace(_("Les tableaux de l'entrée %s ne peuvent pas recevoir %d points"),
                                      "%s", e ? e->FNom : std::to_string(c)),
                             "%d", std::to_string(n)));
        } else if (c == PCI_VOIE_SORTIE) {
            TSortie* s = FCartePCI->FSorties->Item(0);
            // The output needs no more points than its DMA buffer takes, even when the run is
            // longer.
            const int32_t m = std::min<int32_t>(n, PCI_TAILLE_DMA_DAC);
            if (!s || !s->FDataY || s->FDataY->Length() < m)
                LeveErreurNiveau1(
                    Remplace(Remplace(_("La courbe de la sortie %s n'a pas les %d points à émettre"), "%s",
                                      s ? s->FNom : "SA0"),
                             "%d", std::to_string(m)));
        }
    }
}

void TAcquisition_PCI::PreparerInterne(bool force) {
    PiroxDebutTravail();
    // An impossible request is refused before anything reaches the card (the step-by-step mode
    // prepares it with no point: a start of that is refused).
    VerifierDemande(false);
    // Nothing to run: the card is left as it is, and a start of it is refused.
    if (!force && FNombreDePoint == 0) return;
    // A repeating ring needs two sweeps at least: the step-by-step and XY runs ask for no point.
    const int32_t points = force ? std::max(FNombreDePoint, 2) : FNombreDePoint;
    Moteur().PreparerAcquisition(points, 1, FDureeEchantillion, FModeDifferentiel[0], OrdreVoie(),
                                 FDeclanchement, FModePermanant, force, false);
}

HRESULT TAcquisition_PCI::Preparer() noexcept {
    return SafeCall([&] {
        // Tested before the engine's settings change. FrequenceMaxInterne calls PreparerInterne
        // directly, without this test, because it prepares from within its own run.
        RefuserPendantUneCourse();
        PreparerInterne(false);
    });
}

// Sets up the drop counters, indexed by place and not by channel. The previous level is set to the
// opposite of the present one and the count to -1, so the first reading at an unchanged level
// brings the count to 0. A raw value of 100 is level 0 and stores 1; a raw value of 3500 is level
// 1 and stores 0.
void TAcquisition_PCI::PreparerCompteGouttes() {
    const TOrdreVoie& ordre = OrdreVoie();
    for (int32_t p = 0; p < 8; ++p) {
        const size_t k = static_cast<size_t>(p);
        GLAv[k] = false;
        Cpt_GLAv[k] = -1;
        EtatPrec_GLAv[k] = 0;
        const int32_t c = ordre.Voie(p);
        TEntree* e = EstEntree(c) ? FCartePCI->FEntrees->Item(c) : nullptr;
        if (!e) continue;
        int32_t id = 0, brut = 0;
        OleCheck(e->Get_idFCapteur(&id));
        GLAv[k] = id == PCI_ID_COMPTE_GOUTTES;
        OleCheck(e->Get_ValeurEntier(&brut));
        EtatPrec_GLAv[k] = brut / 3000 == 0 ? 1 : 0;
    }
}

HRESULT TAcquisition_PCI::PreparerModeFast() noexcept {
    return SafeCall([&] {
        RefuserPendantUneCourse();
        PiroxDebutTravail();
        PreparerCompteGouttes();
        PreparerInterne(true);
    });
}

// Lists the occupied places in reading order and locks the arrays of their inputs. The data
// pointers hold only while the locks in verrous live, so the caller must drop them together. The
// output gets a place with a null Entree.
std::vector<TAcquisition_PCI::TPlace>
TAcquisition_PCI::Places(std::vector<std::unique_ptr<TSafeArrayLock>>& verrous) const {
    std::vector<TPlace> places;
    const TOrdreVoie& ordre = OrdreVoie();
    for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p) {
        const int32_t c = ordre.Voie(p);
        if (c == -1) continue;
        TPlace pl;
        pl.Voie = c;
        if (EstEntree(c)) {
            pl.Entree = FCartePCI->FEntrees->Item(c);
            if (pl.Entree) {
                verrous.push_back(std::make_unique<TSafeArrayLock>(pl.Entree->FDataX));
                verrous.push_back(std::make_unique<TSafeArrayLock>(pl.Entree->FDataY));
                pl.X = pl.Entree->FDataX ? pl.Entree->FDataX->Data() : nullptr;
                pl.Y = pl.Entree->FDataY ? pl.Entree->FDataY->Data() : nullptr;
            }
        }
        places.push_back(pl);
    }
    return places;
}

void TAcquisition_PCI::ChargeDac() {
    const TOrdreVoie& ordre = OrdreVoie();
    bool sortie = false;
    for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p)
        if (ordre.Voie(p) == PCI_VOIE_SORTIE) sortie = true;
    TSortie* s = FCartePCI->FSorties->Item(0);
    // Nothing is written unless the output is among the selected channels and has a curve.
    if (!sortie || !s || !s->FDataY) return;
    TMoteurKaltoPCI& m = Moteur();
    TSafeArrayLock verrou(s->FDataY);
    const double* y = s->FDataY->Data();
    // 2048 is the middle of the 0 to 4095 range. This first word keeps it when a threshold start
    // has too few points to reach word 0.
    m.EcrireMotDac(0, 2048);
    const int32_t sens = FDeclanchement.Sens;
    const bool seuil = sens == 1 || (sens == -1 && EstEntree(FDeclanchement.Entree));
    int32_t decalage = 0;
    // A threshold start drops the first points of the curve. With -3, points 1 and 2 are skipped
    // and point 3 goes to word 0; with -2, point 2 goes to word 0. Without a threshold, point 1
    // goes to word 1.
    if (seuil) decalage = FNombreDeMoyenne == 1 && ordre.NombreEntreeAnalogique() == 1 ? -3 : -2;
    const int32_t n =
        std::min<int32_t>({static_cast<int32_t>(PCI_TAILLE_DMA_DAC), FNombreDePoint, s->FDataY->Length()});
    for (int32_t k = 1; k <= n; ++k) {
        int32_t brut = 2048;
        OleCheck(s->AnalogiqueToNumerique(y[k - 1], &brut));
        // Negative indexes are the dropped points. The clamp keeps a curve that exceeds the
        // output's range at its nearest limit instead of letting the number wrap.
        if (k + decalage >= 0) m.EcrireMotDac(k + decalage, static_cast<uint32_t>(std::clamp(brut, 0, 4095)));
    }
    // Without a threshold the loop starts at word 1, so word 0 takes the same value rather than
    // the mid-range one.
    if (!seuil && m.PtrTabDac) m.PtrTabDac[0] = m.PtrTabDac[1];
}

// A read the engine reports as not done counts as a stop by the user, so callers never get a value
// from a failed read.
int32_t TAcquisition_PCI::LirePoint() {
    bool ok = false;
    const int32_t brut = Moteur().LireUnPoint(ok, false, false);
    if (!ok) ArretUtilisateur();
    return brut;
}

// Pairs input k with input k + 4 and replaces their readings by the ratio and by the ratio times
// the factor of connector k. Readings of 2 and 6 with a factor of 10 become 3 and 30. The vector
// must hold one value per occupied place, the output included.
void TAcquisition_PCI::Conductimetre(std::vector<double>& y) const {
    if (std::none_of(fModeKRZ.begin(), fModeKRZ.end(), [](bool b) { return b; })) return;
    const TOrdreVoie& ordre = OrdreVoie();
    for (int32_t k = 0; k < NB_CONNECTEURS; ++k) {
        if (!fModeKRZ[static_cast<size_t>(k)]) continue;
        int32_t p1 = -1, p2 = -1;
        for (int32_t p = 0, q = 0; p < TOrdreVoie::NB_PLACES; ++p) {
            const int32_t c = ordre.Voie(p);
            // An empty place has no value in y, so q must not advance. With channel 0, an empty
            // place, then channel 4, p1 is 0 and p2 is 1.
            if (c == -1) continue;
            if (c == k) p1 = q;
            if (c == k + 4) p2 = q;
            ++q;
        }
        // When one input of the pair isn't selected, the other keeps its own reading.
        if (p1 < 0 || p2 < 0) continue;
        const double r = Rapport(y[static_cast<size_t>(p2)], y[static_cast<size_t>(p1)]);
        y[static_cast<size_t>(p1)] = r;
        y[static_cast<size_t>(p2)] = r * fk_KRZ[static_cast<size_t>(k)];
    }
}

// Reads one sweep into the arrays and says whether it ran to its end. The variable points follows
// the last complete point, so the events and the caller get the right count after a stop too.
bool TAcquisition_PCI::Tour(bool events, int32_t& points) {
    TMoteurKaltoPCI& m = Moteur();
    arretUser = false;
    points = 0;
    std::vector<std::unique_ptr<TSafeArrayLock>> verrous;
    const std::vector<TPlace> places = Places(verrous);
    // Running average: the new value weighs Coeff and the stored one the rest. With Coeff at 0.25,
    // a reading of 8 over a stored 4 gives 2 + 3 = 5.
    const double w = 1 - Coeff;
    const TOrdreVoie& ordre = OrdreVoie();
    const bool sortieSeule = ordre.NombreTotal() == 1 && ordre.Voie(0) == PCI_VOIE_SORTIE;
    const bool entreeEtSortie = ordre.NombreTotal() == 2 && ordre.NombreEntreeAnalogique() == 1 &&
                                ordre.NombreSortieAnalogique() == 1;
    // Seconds between two neighbouring places, in cycles of 31.25 ns: 30 cycles give 32 × 31.25 ns
    // = 1 µs.
    const double espacement = (m.GetNbCycleEntreDeuxVoie() + 2) * 31.25e-9;
    const double te = FDureeEchantillion;
    std::vector<double> y(places.size());
    try {
        bool ok = false;
        // The second argument is true once after each launch, before the first point, and false
        // for the points themselves.
        m.LireUnPoint(ok, true, fEtatEventStart);
        for (int32_t r = 0; r < FNombreDePoint; ++r) {
            for (size_t j = 0; j < places.size(); ++j) {
                const TPlace& pl = places[j];
                y[j] = 0;
                if (pl.Voie == PCI_VOIE_SORTIE) {
                    // With the output alone, one word per point is still read and dropped; it
                    // keeps the loop in step with the card.
                    if (sortieSeule) LirePoint();
                    continue;
                }
                if (!pl.Entree) continue;
                double p = pl.Y ? w * pl.Y[r] : 0;
                // An array holding NaN or infinity would give NaN even with a weight of 0; the old
                // value then counts as 0.
                if (std::isnan(p)) p = 0;
                const int32_t brut = LirePoint();
                // One input with the output brings two words per point; the second is dropped, or
                // the next point would read it.
                if (entreeEtSortie) LirePoint();
                double v = brut;
                // In numeric mode the raw count is stored, without calibration or sensor
                // conversion.
                if (!FAcquisitionNumerique) {
                    OleCheck(pl.Entree->NumeriqueToAnalogique(brut, &v));
                    double g = 0;
                    OleCheck(pl.Entree->Convertir(v, &g));
                    v = g;
                }
                y[j] = Coeff * v + p;
            }
            // Works on the whole row, so it has to wait until each place has been read, and comes
            // before the values are stored.
            Conductimetre(y);
            // The period is in microseconds, the time axis in seconds: point 100 at 50 µs is at
            // 0.005 s. Each later place is shifted by the spacing, as the inputs are not read at
            // the same instant.
            const double tr = r * te * 1e-6;
            for (size_t j = 0; j < places.size(); ++j) {
                const TPlace& pl = places[j];
                if (!pl.Entree) continue;
                if (pl.X) pl.X[r] = tr + static_cast<double>(j) * espacement;
                if (pl.Y) pl.Y[r] = y[j];
            }
            points = r + 1;
            // What is done between points depends on the time available: the marker key from 10 ms
            // per point, the Escape key from 1 ms, the new-point event from 200 µs. Faster runs
            // look at Escape only after the last point.
            if (events && te >= 10000 && PiroxMarqueurEnfonce()) {
                OleCheck(FParent->MarqueurAcquisitionEvent());
                AttendreRelachement(PiroxMarqueurEnfonce);
            }
            if (events && te >= 200) {
                if (te >= 1000 && PiroxEscapeEnfonce()) ArretUtilisateur();
                OleCheck(FParent->NouveauPointAcquisEvent(r));
            }
        }
        if (PiroxEscapeEnfonce()) ArretUtilisateur();
        // Weight of the next sweep. StartInterne sets it to 1, so the first sweep replaces what
        // the arrays held and later ones are averaged in.
        Coeff = 1.0 / std::max(FNombreDeMoyenne, 1);
        // The arrays are the program's again: the end of the run resizes them.
        verrous.clear();
        if (events) OleCheck(FParent->AcquisitionTermineEvent(points));
        return true;
    } catch (const EArretUtilisateur&) {
    } catch (const EOleSysError& e) {
        // An event handler may answer with CODE_ARRET: this is a stop, handled like the Escape
        // key. Other errors are announced and passed on.
        if (e.ErrorCode != CODE_ARRET) {
            // The result of this event isn't checked, so the first error is the one that reaches
            // the caller.
            if (events) FParent->ErreurAcquisitionEvent(points);
            throw;
        }
    } catch (...) {
        if (events) FParent->ErreurAcquisitionEvent(points);
        throw;
    }
    // The locks go before the end event, as on the normal path, so that a handler finds the arrays
    // free.
    verrous.clear();
    arretUser = true;
    if (events) OleCheck(FParent->AcquisitionTermineEvent(points));
    return false;
}

// Runs sweeps until the first one ends, or in permanent mode until the user stops. Both checks
// come before the output and the launch, so a refused request starts nothing.
int32_t TAcquisition_PCI::StartInterne() {
    TMoteurKaltoPCI& m = Moteur();
    VerifierDemande(true);
    VerifierTableaux();
    Coeff = 1.0;
    // Fills the output buffer with mid-range first; ChargeDac then overwrites the start, and words
    // past the curve stay at 2048.
    m.RemplirDac(2048);
    int32_t points = 0;
    try {
        ChargeDac();
        for (int32_t j = 0;; ++j) {
            // Sent from the second sweep on, with the number of sweeps already done.
            if (j > 0) OleCheck(FParent->BoucleAcquisitionEvent(j));
            m.LancerAcquisition();
            if (!Tour(true, points) || !FModePermanant) break;
        }
    } catch (...) {
        m.StopperAcquisition();
        throw;
    }
    m.StopperAcquisition();
    return points;
}

HRESULT TAcquisition_PCI::Start(int32_t* out) noexcept {
    return SafeCall([&] {
        *out = 0;
        // Marks the run for as long as the call lasts; its destructor also runs when StartInterne
        // throws.
        TRunEnCours garde(*this);
        *out = StartInterne();
    });
}

HRESULT TAcquisition_PCI::Stop() noexcept {
    return SafeCall([&] { Moteur().StopperAcquisition(); });
}

HRESULT TAcquisition_PCI::Set_TemporisationMultiplexeur(int32_t valeur) noexcept {
    return SafeCall([&] {
        // The base class goes first: if it refuses the value, OleCheck throws and the engine keeps
        // its old setting.
        OleCheck(TAcquisition::Set_TemporisationMultiplexeur(valeur));
        Moteur().EcrireTempo(valeur);
    });
}

HRESULT TAcquisition_PCI::Get_ModeDifferentiel(int32_t, WordBool* out) noexcept {
    // The index is ignored: one differential setting, element 0, serves the whole card.
    return SafeCall([&] { *out = ToWordBool(FModeDifferentiel[0]); });
}

HRESULT TAcquisition_PCI::Set_ModeDifferentiel(int32_t index, WordBool valeur) noexcept {
    return SafeCall([&] {
        OleCheck(TAcquisition::Set_ModeDifferentiel(index, valeur));
        // Other indexes are passed to the base class but never reach the engine. A change of
        // element 0 also has the ranges of inputs 0 to 3 brought into line with the new mode.
        if (index != 0) return;
        Moteur().ModeDifferentiel = valeur != 0;
        for (int32_t n = 0; n < 4; ++n)
            FCartePCI->AssureCoheranceCalibrePourModeDiff(n, -1);
    });
}

// Waits for two fresh sweeps and returns the second, as raw values separated by carriage returns.
// With 2 inputs, words 1 to 4 are awaited and words 3 and 4 returned.
HRESULT TAcquisition_PCI::Acquerir1PointEntier(std::string* out) noexcept {
    return SafeCall([&] {
        TMoteurKaltoPCI& m = Moteur();
        const int32_t n = OrdreVoie().NombreEntreeAnalogique();
        m.MarquerNonRecu(2 * n);
        m.FProcessMessages = !m.AccesDirect && !m.AccesDirectXY;
        if (!m.AttenteReceptionDesPointsBis(2 * n)) ArretUtilisateur();
        std::string r;
        for (int32_t k = n + 1; k <= 2 * n; ++k) {
            if (!r.empty()) r += '\r';
            // The low 20 bits hold the reading; the upper bits are masked off.
            r += std::to_string(m.Mot(k) & 0xFFFFF);
        }
        *out = r;
    });
}

HRESULT TAcquisition_PCI::Acquerir1PointReel(std::string* out) noexcept {
    return SafeCall([&] {
        TMoteurKaltoPCI& m = Moteur();
        const TOrdreVoie& ordre = OrdreVoie();
        const int32_t n = ordre.NombreEntreeAnalogique();
        m.FProcessMessages = !m.AccesDirect && !m.AccesDirectXY;
        if (!m.AttenteReceptionDesPointsBis(2 * n)) ArretUtilisateur();
        std::string r;
        // Counts inputs only, since the words hold no place for the output here. A missing input
        // still gives 0 and keeps its position in the text.
        int32_t i = 0;
        for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p) {
            const int32_t c = ordre.Voie(p);
            if (!EstEntree(c)) continue;
            TEntree* e = FCartePCI->FEntrees->Item(c);
            double v = 0;
            if (e) {
                OleCheck(e->NumeriqueToAnalogique(static_cast<int32_t>(m.Mot(n + 1 + i) & 0xFFFFF), &v));
                double g = 0;
                OleCheck(e->Convertir(v, &g));
                v = g;
            }
            if (i > 0) r += '\r';
            r += FloatToStr(v, PiroxSeparateurDecimal());
            ++i;
        }
        *out = r;
    });
}

HRESULT TAcquisition_PCI::StartPointAPoint() noexcept {
    return SafeCall([&] {
        // The drop counts begin again at each start.
        PreparerCompteGouttes();
        Moteur().CommuteAcquisitionXY(20000, FDeclanchement.Sens == 1, OrdreVoie());
    });
}

// Expects the ring set up by PreparerModeFast; the opening read must come before the first
// Acquerir1PointFast.
HRESULT TAcquisition_PCI::StartModeFast() noexcept {
    return SafeCall([&] {
        TMoteurKaltoPCI& m = Moteur();
        m.LancerAcquisition();
        bool ok = false;
        m.LireUnPoint(ok, true, false);
    });
}

HRESULT TAcquisition_PCI::Acquerir1PointFast(TTab8Double* valeurs, int32_t* nbEntrees) noexcept {
    return SafeCall([&] {
        const TOrdreVoie& ordre = OrdreVoie();
        *valeurs = TTab8Double{};
        *nbEntrees = ordre.NombreEntreeAnalogique();
        std::vector<double> y;
        for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p) {
            const int32_t c = ordre.Voie(p);
            if (c == -1) continue;
            if (!EstEntree(c)) {
                // The output brings no word but needs an entry, because Conductimetre counts it as
                // an occupied place.
                y.push_back(0);
                continue;
            }
            PiroxTraiterMessages();
            const int32_t brut = LirePoint();
            const size_t k = static_cast<size_t>(p);
            double v = 0;
            TEntree* e = FCartePCI->FEntrees->Item(c);
            if (k < 8 && GLAv[k]) {
                // Integer division makes the level: 2999 gives 0 and 3000 gives 1. Each change, up
                // or down, adds one to the count.
                const int32_t niveau = brut / 3000;
                if (niveau != EtatPrec_GLAv[k]) {
                    ++Cpt_GLAv[k];
                    EtatPrec_GLAv[k] = niveau;
                }
                v = Cpt_GLAv[k];
            } else if (e) {
                OleCheck(e->NumeriqueToAnalogique(brut, &v));
            }
            // The sensor conversion applies to drop counts too, unless the card asks for values
            // without the sensor.
            if (!FCartePCI->FValeurReelHorsCapteur && e) {
                double g = 0;
                OleCheck(e->Convertir(v, &g));
                v = g;
            }
            y.push_back(v);
        }
        Conductimetre(y);
        // j follows the occupied places and q the inputs alone. For input 0, the output, then
        // input 2, the results are y[0] and y[2], packed side by side.
        size_t q = 0, j = 0;
        for (int32_t p = 0; p < TOrdreVoie::NB_PLACES; ++p) {
            const int32_t c = ordre.Voie(p);
            if (c == -1) continue;
            if (EstEntree(c) && q < 8) valeurs->Valeurs[q++] = y[j];
            ++j;
        }
    });
}

HRESULT TAcquisition_PCI::Get_DureeEchantillonnageMin(double* out) noexcept {
    return SafeCall([&] {
        *out = Moteur().LireDureeMinimale(OrdreVoie().NombreEntreeAnalogique(),
                                          OrdreVoie().NombreSortieAnalogique(), FNombreDeMoyenne);
    });
}

HRESULT TAcquisition_PCI::DureeTeMin(int32_t nbVoies, int32_t nbSorties, double* out) noexcept {
    return SafeCall([&] { *out = Moteur().LireDureeMinimale(nbVoies, nbSorties, 1); });
}

HRESULT TAcquisition_PCI::RAZ() noexcept {
    return S_OK;
}

// Tries sampling periods through real runs to find the highest frequency on the inputs. The local
// structure restores the caller's settings on every exit, including a stop or an error.
double TAcquisition_PCI::FrequenceMaxInterne() {
    // The period and the number of points come back too.
    struct TReglages {
        TAcquisition_PCI& a;
        double te;
        int32_t n;
        ~TReglages() {
            a.FDureeEchantillion = te;
            a.FNombreDePoint = n;
        }
    } reglages{*this, FDureeEchantillion, FNombreDePoint};
    const TOrdreVoie& ordre = OrdreVoie();
    return RechercheFrequenceMax(
        *FCartePCI->FEntrees, {0.5, 2.5, 12.5, 62.5, 312.5, 1562.5, 7812.5},
        [&] { return Moteur().LireDureeMinimale(ordre.NombreEntreeAnalogique(), ordre.NombreSortieAnalogique(), 1); },
        [&] {
            PreparerInterne(false);
            StartInterne();
            // StartInterne returns normally after a stop, so the flag must be turned back into an
            // exception, or the search would go on with a partial run.
            if (arretUser) ArretUtilisateur();
        },
        0);
}

HRESULT TAcquisition_PCI::FrequenceMax(double* out) noexcept {
    return SafeCall([&] {
        TRunEnCours garde(*this);
        *out = FrequenceMaxInterne();
    });
}

// Chooses the period and the number of points from the measured frequency. At 1000 Hz, with a
// precision of 1 and 5 periods, the period is 1e6 / 50000 = 20 µs and the run has 250 points.
HRESULT TAcquisition_PCI::AutoSet() noexcept {
    return SafeCall([&] {
        TRunEnCours garde(*this);
        const double f = FrequenceMaxInterne();
        const TOrdreVoie& ordre = OrdreVoie();
        const double minimum =
            Moteur().LireDureeMinimale(ordre.NombreEntreeAnalogique(), ordre.NombreSortieAnalogique(), 1);
        auto arrondi = [&](double te) {
            te = std::max(te, minimum);
            // Whole microseconds from 1 µs up, 0.5 below: 20.4 becomes 20 and 0.7 becomes 0.5.
            return te >= 1 ? std::nearbyint(te) : 0.5;
        };
        double te = arrondi(1e6 / (f * FAutoSetPrecision * 50));
        double points = std::nearbyint(FAutoSetNbPeriode * 1e6 / (te * f));
        // Past the limit, the period is stretched so the requested periods still fit. At 1000 Hz,
        // 1000 periods at 20 µs would need 50000 points; 16000 points leave 16 per period, so 62.5
        // µs, rounded to 62.
        if (points > 16000) {
            points = 16000;
            te = arrondi(1e6 / ((16000 / std::max(FAutoSetNbPeriode, 1)) * f));
        }
        // Written after FrequenceMaxInterne has returned, since its restoring of the old settings
        // would otherwise undo them.
        FNombreDePoint = static_cast<int32_t>(std::max(points, 1.0));
        FDureeEchantillion = te;
    });
}
