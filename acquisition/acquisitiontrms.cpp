/*
 * Measures alternating signals block by block and reduces each block to one value per input.
 * AcquerirUnBloc is the centre: it lends the arrays to the card, runs one block, and has
 * ValeurEfficaceBloc find the whole periods with ZonePeriodes and reduce them with MoyenneEtRMS
 * before sound level, power and energy are derived. Deroule repeats this to build curves, and
 * Start_PointUnique does it once for a single measurement. Energy, previous block time and last
 * message pumping are static, so they outlive each object and the first two must be cleared by
 * AcquerirUnBloc(true) before a run.
 */
#include "acquisition/acquisitiontrms.h"

#include "acquisition/smp.h"
#include "acquisition/surnevo.h"
#include "acquisition/textesacquisition.h"

#include "shared/runtime.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace textesacquisition;

namespace {
ComPtr<ICourbe1D> VarY(ICourbe2D* c) {
    ComPtr<ICourbe1D> v;
    OleCheck(c->Get_Y(v.Put()));
    return v;
}
} // namespace

// Both ends of the range are included: the values 3 and 4 give a mean of 3.5 and an RMS of about
// 3.54. Nothing is filtered out, so a NaN in the range makes both results NaN.
void TAcquisitionTRMS::MoyenneEtRMS(const double* valeurs, int32_t premier, int32_t dernier, double& rms,
                                    double& moyenne) {
    const int32_t n = dernier - premier + 1;
    if (!valeurs || n <= 0 || premier < 0) {
        rms = moyenne = 1E300;
        return;
    }
    double somme = 0, carres = 0;
    for (int32_t i = premier; i <= dernier; ++i) {
        somme += valeurs[i];
        carres += valeurs[i] * valeurs[i];
    }
    moyenne = somme / n;
    rms = std::sqrt(carres / n);
}

// Looks for crossings in one direction, so that two successive ones are a full period apart. If
// they fall at samples 10, 210, 410 and 610, debut is 10, fin is 610 and three periods are
// counted.
bool TAcquisitionTRMS::ZonePeriodes(const double* valeurs, int32_t premier, int32_t dernier,
                                    double hysteresisMin, int32_t& debut, int32_t& fin) {
    debut = fin = -1;
    if (!valeurs || premier < 0 || dernier <= premier) return false;
    double mini = std::numeric_limits<double>::infinity(), maxi = -mini, somme = 0;
    int32_t n = 0;
    for (int32_t i = premier; i <= dernier; ++i) {
        if (!std::isfinite(valeurs[i])) continue;
        mini = std::min(mini, valeurs[i]);
        maxi = std::max(maxi, valeurs[i]);
        somme += valeurs[i];
        ++n;
    }
    if (n == 0) return false;
    const double m = somme / n;
    // The hysteresis is the largest of the three terms: a wave from -10 to 10 around 0 with
    // hysteresisMin = 0 gets 0.01 * 20 = 0.2.
    const double h = std::max({hysteresisMin, 0.01 * (maxi - mini), 0.01 * std::fabs(m)});
    int32_t i = premier;
    while (i <= dernier && !std::isfinite(valeurs[i]))
        ++i;
    if (i > dernier) return false;
    // The first finite sample chooses the direction. If it is below the mean, rising crossings of
    // m - h are sought, otherwise falling crossings of m + h.
    const bool montant = valeurs[i] < m;
    const double niveau = montant ? m - h : m + h;
    int32_t periodes = 0;
    for (int32_t k = i + 1; k <= dernier; ++k) {
        const double a = valeurs[k - 1], b = valeurs[k];
        if (!std::isfinite(a) || !std::isfinite(b)) continue;
        if (!(montant ? (a < niveau && b >= niveau) : (a > niveau && b <= niveau))) continue;
        // The first crossing opens the span without completing a period.
        if (debut < 0) {
            debut = fin = k;
            continue;
        }
        // Chatter around the level within two samples is one crossing.
        if (k - fin <= 2) continue;
        fin = k;
        ++periodes;
    }
    // A single crossing bounds no period, and a steady signal has none at all. Both end here, and
    // ValeurEfficaceBloc then returns NaN.
    if (periodes == 0) {
        debut = fin = -1;
        return false;
    }
    return true;
}

TAcquisitionTRMS::TAcquisitionTRMS(TSurnevo& parent, double aQualite, double aTempsMax,
                                   int32_t aVoieDeclenchement, double aNiveauDeclanchemant,
                                   int32_t aTypeDeclanchemant)
    : TCourseLongue(parent, aQualite, aTempsMax, aVoieDeclenchement, aNiveauDeclanchemant,
                    aTypeDeclanchemant) {
    for (size_t i = 0; i < NB_VOIES; ++i) {
        TAB_PSAX[i] = std::make_unique<TSafeArrayDouble>(TAILLE_BLOC);
        TAB_PSAY[i] = std::make_unique<TSafeArrayDouble>(TAILLE_BLOC);
    }
}

void TAcquisitionTRMS::Execute(TSurnevo& parent, double aQualite, double aTempsMax,
                               int32_t aVoieDeclenchement, double aNiveauDeclanchemant,
                               int32_t aTypeDeclanchemant) {
    TAcquisitionTRMS course(parent, aQualite, aTempsMax, aVoieDeclenchement, aNiveauDeclanchemant,
                            aTypeDeclanchemant);
    course.DerouleEtTermine();
}

// Prepares separate blocks instead of continuous reading, with no trigger direction since
// AttendreDeclenchement does the waiting. At a period of 100 microseconds, 800 samples last 80 ms,
// which holds four periods of a 50 Hz wave.
void TAcquisitionTRMS::RegleCarte(double periode) {
    OleCheck(FAcq->Set_DureeEchantillonnage(periode));
    OleCheck(FAcq->Set_ModePermanent(WB_FALSE));
    OleCheck(FAcq->Set_NombreDePoint(TAILLE_BLOC));
    OleCheck(FAcq->Set_Declanchement(CreerDeclanchement(-1, 0, 0, 0.0)));
    OleCheck(FAcq->Preparer());
}

// The flags are indexed by channel number, not by list position. AcquerirUnBloc converts to
// decibels the channels flagged here.
void TAcquisitionTRMS::PrepareSon() {
    for (int32_t p = 0; p < NbAnalogique; ++p) {
        const int32_t c = ListeIndice[p];
        if (c < 0 || c > 7) continue;
        int32_t id = 0;
        if (ComPtr<IEntrees> e = Entree(c)) OleCheck(e->Get_idFCapteur(&id));
        CPT_DUMI[c] = EstCapteurSon(id);
    }
}

void TAcquisitionTRMS::Deroule() {
    AttendreF10Relache();
    PrepareVoies();
    RegleCarte(EstRX4() ? 115.0 : 100.0);
    PrepareCourbes();
    PrepareSon();
    for (int32_t p = 0; p < NbAnalogique; ++p) {
        const int32_t c = ListeIndice[p];
        if (c < 0 || c > 7 || !CPT_DUMI[c]) continue;
        ComPtr<ICourbe1D> y = VarY(FParent.Tab_C[static_cast<size_t>(c)].Get());
        OleCheck(y->Set_Unite(UNITE_DECIBEL));
        OleCheck(y->Set_MinPlageCapteur(40.0));
        OleCheck(y->Set_MaxPlageCapteur(110.0));
    }
    PrepareTolerances();
    PrepareDeclenchement();
    // Zero means that the run's clock has not started: AcquerirUnBloc then keeps the abscissa and
    // dt at 0, so blocks read while waiting add no energy.
    ValeurAbscisseZero = 0;
    AcquerirUnBloc(true);
    AcquerirUnBloc(false);
    AttendreDeclenchement();

    ValeurAbscisse = 0;
    OleCheck(FAcq->Set_EtatEventStart(WB_FALSE));
    // Noted once the event has been switched off, so that FinSpecifique switches it on again just
    // when this run turned it off.
    fEvenementStartCoupe = true;
    Avertir(0, 0, "", 53);
    AbscissePrec = SMP::MyGetTickCount();
    // From here on the blocks are timed against this origin, taken after the trigger has fired.
    ValeurAbscisseZero = SMP::MyGetTickCount();
    PremierPoint();
    AttendreF10PendantDepart();
    for (;;) {
        EtapesDuCycle();
        AcquerirUnBloc(false);
        for (int32_t p = 0; p < NbVoie; ++p)
            StockePoint(p, ValeurAbscisse, Tab_ValeurEntree[ListeIndice[p]]);
        // A second loop, so that notifications begin when all channels have stored their point for
        // this block.
        for (int32_t p = 0; p < NbVoie; ++p)
            AvertirPoint(p);
        if (Fini()) break;
    }
}

void TAcquisitionTRMS::FinSpecifique() {
    if (fEvenementStartCoupe && FAcq) OleCheck(FAcq->Set_EtatEventStart(WB_TRUE));
    fEvenementStartCoupe = false;
}

// Types other than 1 and 2 become 0, an immediate start. With a level of 2.0 and a band of 1.9 to
// 2.1, type 1 arms below 1.8 and fires above 2.0; type 2 arms above 2.2 and fires below 2.0.
void TAcquisitionTRMS::PrepareDeclenchement() {
    Niveau1 = false;
    const int32_t t = fTypeDeclanchemant;
    if (t != 1 && t != 2) {
        fTypeDeclanchemant = 0;
        return;
    }
    bool present = false;
    for (int32_t p = 0; p < NbAnalogique; ++p)
        present = present || ListeIndice[p] == fVoieDeclenchement;
    // A trigger input outside the run cannot fire: the run starts at once.
    if (!present) {
        fTypeDeclanchemant = 0;
        return;
    }
    double bas = 0, haut = 0;
    CalculerBande(fVoieDeclenchement, fNiveauDeclanchemant, bas, haut);
    if (t == 1) {
        Niveau1V = bas - (haut - fNiveauDeclanchemant);
        Niveau2V = fNiveauDeclanchemant;
    } else {
        Niveau2V = fNiveauDeclanchemant + (haut - bas);
        Niveau1V = fNiveauDeclanchemant;
    }
}

void TAcquisitionTRMS::AttendreDeclenchement() {
    const int32_t t = fTypeDeclanchemant;
    if (t != 1 && t != 2) return;
    Niveau2 = false;
    while (!Niveau2) {
        AcquerirUnBloc(true);
        AcquerirUnBloc(false);
        const double v = Tab_ValeurEntree[fVoieDeclenchement];
        // A block without a whole period gives NaN, which neither arms nor fires the trigger.
        // Niveau1 stays set from one block to the next, so arming and firing may be far apart.
        if (!std::isnan(v)) {
            Niveau1 = Niveau1 || (t == 1 && v < Niveau1V) || (t == 2 && v > Niveau2V);
            Niveau2 = Niveau1 && ((t == 1 && v > Niveau2V) || (t == 2 && v < Niveau1V));
        }
        SMP::VerifieArretUtilisateur();
    }
}

// Takes a channel number, not a list position. An absent input gets a band of zero width;
// otherwise the bounds are x moved by Tab_ErreurLSB converter steps in the analog quantity, then
// converted back.
void TAcquisitionTRMS::CalculerBande(int32_t c, double x, double& bas, double& haut) {
    ComPtr<IEntrees> e = Entree(c);
    if (!e) {
        bas = haut = x;
        return;
    }
    double xa = 0;
    OleCheck(e->ConvertirInverse(x, &xa));
    double a0 = 0, a1 = 0;
    OleCheck(e->NumeriqueToAnalogique(1, &a1));
    OleCheck(e->NumeriqueToAnalogique(0, &a0));
    double pas = std::fabs(a1 - a0);
    if (Frequence_Actif && c == 3) {
        // The floor of 1 keeps the reciprocal away from a division by zero when the frequency
        // reads 0. For 1000 the step is about 0.02.
        const double xp = xa > 1 ? xa : 1.0;
        pas = std::fabs(xp - 1 / (1 / xp - 1E-8)) * 2;
    }
    OleCheck(e->Convertir(xa - Tab_ErreurLSB[c] * pas, &bas));
    OleCheck(e->Convertir(xa + Tab_ErreurLSB[c] * pas, &haut));
}

// Estimates what one converter step is worth in the sensor's unit, from codes 1023 and 1024.
// ValeurEfficaceBloc uses three such steps as the smallest hysteresis.
void TAcquisitionTRMS::CalculerLSBAnalogique() {
    for (int32_t p = 0; p < NbAnalogique; ++p) {
        const int32_t c = ListeIndice[p];
        if (Frequence_Actif && c == 3) {
            Tab_LSBAnalogique[c] = 100.0;
            continue;
        }
        ComPtr<IEntrees> e = Entree(c);
        if (!e) continue;
        double a = 0, b = 0, v = 0;
        OleCheck(e->NumeriqueToAnalogique(1024, &a));
        OleCheck(e->NumeriqueToAnalogique(1023, &b));
        OleCheck(e->Convertir(std::fabs(a - b), &v));
        Tab_LSBAnalogique[c] = v;
    }
}

double TAcquisitionTRMS::ValeurEfficaceBloc(int32_t c) {
    const double* y = TAB_PSAY[static_cast<size_t>(c)]->Data();
    // The frequency channel already carries a measured quantity, not a wave, so its last sample
    // stands for the block.
    if (Frequence_Actif && c == 3) return y[TAILLE_BLOC - 1];
    int32_t debut = -1, fin = -1;
    if (!ZonePeriodes(y, 0, TAILLE_BLOC - 1, 3 * Tab_LSBAnalogique[c], debut, fin)) return NaNPirox;
    double rms = 0, moyenne = 0;
    MoyenneEtRMS(y, debut, fin, rms, moyenne);
    return rms;
}

void TAcquisitionTRMS::AcquerirUnBloc(bool raz) {
    // Clearing and acquiring are separate calls: with raz set, no block is read and
    // Tab_ValeurEntree keeps its values.
    if (raz) {
        sEnergie = 0;
        sTempsBlocPrec = 0;
        return;
    }
    TInfos infos;
    OleCheck(FCarte->Infos(&infos));
    const int32_t nbEntrees = std::clamp(infos.NombreEntree, 0, 8);
    // The parent's events are silenced during the block, and the earlier state is put back on both
    // the normal and the failing path.
    const bool evenements = FParent.FActiveEvent;
    FParent.FActiveEvent = false;
    // The card writes the block into the object's arrays, and never keeps them after the block.
    try {
        for (int32_t i = 0; i < nbEntrees; ++i) {
            ComPtr<IEntrees> e = Entree(i);
            if (!e) continue;
            OleCheck(e->Set_DataX(TAB_PSAX[static_cast<size_t>(i)].get()));
            OleCheck(e->Set_DataY(TAB_PSAY[static_cast<size_t>(i)].get()));
        }
        int32_t lus = 0;
        OleCheck(FAcq->Start(&lus));
        OleCheck(FAcq->Stop());
    } catch (...) {
        FParent.FActiveEvent = evenements;
        // The arrays belong to this object and are freed with it, so the inputs must let go of
        // them even when the block fails.
        FParent.DetacheTableauxEntrees();
        throw;
    }
    FParent.FActiveEvent = evenements;
    FParent.DetacheTableauxEntrees();

    double valeurs[NB_VOIES];
    std::fill(std::begin(valeurs), std::end(valeurs), NaNPirox);
    for (int32_t p = 0; p < NbAnalogique; ++p) {
        const int32_t c = ListeIndice[p];
        if (c >= 0 && c < nbEntrees) valeurs[p] = ValeurEfficaceBloc(c);
    }
    const int64_t maintenant = SMP::MyGetTickCount();
    // Messages are handled at most once per 50 ms, as the clock counts microseconds. The date is
    // static, so the limit also holds across successive single measurements.
    if (maintenant - sDernierePompe > 50000) {
        PiroxTraiterMessages();
        sDernierePompe = maintenant;
    }
    double dt = 0;
    if (ValeurAbscisseZero != 0) {
        ValeurAbscisse = static_cast<double>(SMP::MyGetTickCount() - ValeurAbscisseZero) * 1E-6;
        // dt runs from the end of the previous block to the end of this one, so the energy also
        // covers the gaps between blocks. U = 12 and I = 0.5 over 0.1 s add 0.6.
        dt = ValeurAbscisse - sTempsBlocPrec;
        sTempsBlocPrec = ValeurAbscisse;
    } else {
        ValeurAbscisse = 0;
    }
    for (int32_t p = 0; p < NbAnalogique; ++p) {
        const int32_t c = ListeIndice[p];
        if (c < 0 || c >= NB_VOIES) continue;
        const bool son = c < 8 && CPT_DUMI[c];
        // Sound level relative to 2E-5 Pa, the usual reference pressure: an RMS value of 0.02
        // gives 20 * log10(1000) = 60 dB. NaN stays NaN.
        Tab_ValeurEntree[c] = son ? 20 * std::log10(valeurs[p] / 2E-5) : valeurs[p];
    }
    const double u = Index_Wattmetre_U >= 0 ? Tab_ValeurEntree[FParent.FIndex_U] : NaNPirox;
    const double i = Index_Wattmetre_I >= 0 ? Tab_ValeurEntree[FParent.FIndex_I] : NaNPirox;
    if (Wattmetre_Actif) Tab_ValeurEntree[CANAL_PUISSANCE] = u * i;
    if (Joulemetre_Actif) {
        double e = dt * u * i;
        if (std::isnan(e)) e = 0;
        sEnergie += e;
        Tab_ValeurEntree[CANAL_ENERGIE] = sEnergie;
    }
}

void TAcquisitionTRMS::Start_PointUnique(TSurnevo& parent, TTab8Double& aTab8Double) {
    for (double& v : aTab8Double.Valeurs)
        v = NaNPirox;
    // A measurement asked from inside another one's message pumping is refused at once.
    if (sPointUniqueEnCours || !parent.FCarte) return;
    sPointUniqueEnCours = true;
    // The destructor frees the flag on each way out, early return and exception included;
    // otherwise later measurements would all be refused.
    struct TFin {
        ~TFin() { sPointUniqueEnCours = false; }
    } finOccupe;
    TAcquisitionTRMS m(parent, 1.0, 0.0, -1, 0.0, 0);
    OleCheck(m.FAcq->Get_DureeEchantillonnage(&m.MemoriseValeurTe));
    m.TeMemorise = true;
    OleCheck(m.FAcq->Get_OrdreVoie_NombreEntreeAnalogique(&m.NbAnalogique));
    m.NbAnalogique = std::clamp(m.NbAnalogique, 0, 8);
    // Nothing has to be put back yet, because RegleCarte has not run.
    if (m.NbAnalogique == 0) return;
    std::exception_ptr erreur;
    try {
        for (int32_t p = 0; p < m.NbAnalogique; ++p)
            OleCheck(m.FAcq->Get_OrdreVoie_Liste(p, &m.ListeIndice[p]));
        m.NbVoie = m.NbAnalogique;
        m.Frequence_Actif = parent.fModeFrequence;
        m.RegleCarte(m.EstRX4() ? 121.0 : 100.0);
        m.CalculerLSBAnalogique();
        // This block is read before PrepareSon on purpose: the sound flags are still false, so
        // AcquerirUnBloc leaves plain RMS values. The loop below then applies the decibel
        // conversion once, and for a Q7 alone.
        m.AcquerirUnBloc(false);
        m.PrepareSon();
        const bool q7 = m.EstQ7();
        for (int32_t i = 0; i < m.NbAnalogique; ++i) {
            const int32_t c = m.ListeIndice[i];
            if (c < 0 || c >= NB_VOIES) continue;
            const double v = m.Tab_ValeurEntree[c];
            aTab8Double.Valeurs[i] = (q7 && c < 8 && m.CPT_DUMI[c]) ? 20 * std::log10(v / 2E-5) : v;
        }
    } catch (...) {
        // The error is held back so that the card is still stopped and its sampling period
        // restored. If that fails too, the first error is the one rethrown.
        erreur = std::current_exception();
    }
    try {
        OleCheck(m.FAcq->Stop());
        OleCheck(m.FAcq->Set_DureeEchantillonnage(m.MemoriseValeurTe));
    } catch (...) {
        if (!erreur) erreur = std::current_exception();
    }
    if (erreur) std::rethrow_exception(erreur);
}
