/*
 * Turns acquisition settings into calls on the card's engine: sample period, point count, channel
 * order, trigger, and the samples of the two analog outputs. Timing goes to the engine before the
 * output signals are built, because the signal code reads the period, and for the nerve study also
 * the point count, back from the engine. Curves come from the acquisition manager, which the
 * global hub holds; without it the signal steps return with nothing built. Card calls go through
 * OleCheck. Ordinary runs, the generator, the set-point frame, the nerve study and the
 * stepper-motor module each have their own entry method.
 */
#include "app/main/preparationcarte.h"

#include "app/acquisition/frameemission.h"
#include "app/acquisition/hoteacquisition.h"
#include "app/acquisition/ecrituresortie.h"
#include "app/acquisition/parametreetudenerf.h"
#include "app/acquisition/parametrekordavi.h"
#include "app/acquisition/parametreacquisition.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/configurations.h"
#include "core/program/gestionmanager.h"
#include "core/program/routines/routinescourbes.h"
#include "shared/carte_homr.h"
#include "shared/courbes.h"
#include "shared/safearray.h"
#include "shared/traitement.h"
#include "shared/traitementcourbes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3. Tick and point counts
// below depend on this rounding.
int32_t Proche(double v) { return static_cast<int32_t>(std::lround(v)); }

TInfos InfosDe(ICarte* carte) {
    TInfos i;
    OleCheck(carte->Infos(&i));
    return i;
}

// Never returns null: a card that yields no engine raises an error here, so callers use the result
// without a test.
ComPtr<IAcquisition> MoteurDe(ICarte* carte) {
    ComPtr<IAcquisition> a;
    OleCheck(carte->Acquisition(a.Put()));
    if (!a) LeveErreurNiveau1(i18n::_("La carte n'a pas de moteur d'acquisition"));
    return a;
}

// Unlike MoteurDe, this can return null when the card yields no output n; callers must test the
// result.
ComPtr<ISorties> SortieDe(ICarte* carte, int32_t n) {
    ComPtr<ISorties> s;
    OleCheck(carte->Sorties(n, s.Put()));
    return s;
}

// Borrowed pointer: the hub keeps the reference, so callers must not release it. Null when there
// is no hub or no manager.
IManagerAcquisition* Manager() {
    TGestionManager* hub = GetGestionManager();
    return hub ? hub->FManagerAcquisition.Get() : nullptr;
}

// A missing configuration reads as false. So without one PreparationAcquisition and GestionSortie
// do nothing, while PrePreparationAcquisition, which stops on a true flag, goes on.
bool Drapeau(bool TConfiguration_Fonction_Reseau::*champ) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    return r && r->*champ;
}

// Writes indices 0 to size - 1 without resizing the curve, so the curve must already have been
// prepared with that many points. An empty vector writes nothing.
void Ecrit(ICourbe1D* v, const std::vector<double>& valeurs) {
    for (size_t i = 0; i < valeurs.size(); ++i) OleCheck(v->Set_Valeur(valeurs[i], static_cast<int32_t>(i)));
}

} // namespace

// Aims at 4096 samples per period, then rounds the sample period to whole ticks and recomputes the
// count from it. At 50 Hz, 0.02 s / 4096 is 24.4 ticks, so 24: Te is 4.8 µs and Points 4167. At 1
// kHz one tick is the floor, which gives 5000 points. The frequency is a divisor and must be above
// zero.
TCadenceSortie CadenceSortiePermanente(double frequence) {
    TCadenceSortie r;
    r.Permanent = true;
    const int32_t ticks = std::max(1, Proche(1.0 / frequence / 4096 / TickSortie));
    r.Te = ticks * TickSortie;
    r.Points = Proche(1.0 / frequence / r.Te);
    r.Periodes = 1;
    return r;
}

TCadenceSortie CadenceSortieUtilisateur(double xMin, double xMax, int32_t nbPoints, bool courbeDeSortie,
                                        bool permanent) {
    TCadenceSortie r;
    r.Permanent = permanent;
    // Intervals, not points, limited to 1 to 16384; the lower bound keeps a one-point curve from
    // dividing by zero.
    const int32_t m = std::max(1, std::min(nbPoints - 1, 16384));
    const int32_t ticks = std::max(1, Proche((xMax - xMin) / m / TickSortie));
    r.Te = ticks * TickSortie;
    // The + 1 counts both ends of the span. For 0.01 s over 20001 points, m is 16384 and Te rounds
    // to 3 ticks (0.6 µs), which gives 16668 points; the output's own curve keeps its 20001.
    r.Points = courbeDeSortie ? nbPoints : Proche((xMax - xMin) / r.Te) + 1;
    r.Periodes = 1;
    return r;
}

// Each waveform yields g between 0 and 1, which is then scaled to bas..haut. Sample i sits at i /
// c of the whole span, so the first value is not repeated at the end and X stops at (c - 1) * te.
// A count of zero or less gives empty vectors.
TSignalSortie SignalSortie(TTypeSortie type, int32_t c, int32_t b, double bas, double haut, int32_t rapportCyclique,
                           double te) {
    TSignalSortie s;
    if (c <= 0) return s;
    if (b < 1) b = 1;
    s.X.resize(static_cast<size_t>(c));
    s.Y.resize(static_cast<size_t>(c));
    // Whole samples per period. With more periods than samples the division gives 0, and the floor
    // of 1 keeps the i % p below from dividing by zero.
    int32_t p = c / b;
    if (p < 2) p = 1;
    // High samples per period, from the duty cycle in percent. With c = 1000, b = 4 and 50 %, p is
    // 250 and w is 125. A duty cycle of 0 still gives one high sample.
    int32_t w = std::max(1, Proche(rapportCyclique / 100.0 * p));
    if (w < 2) w = 1;
    bool haute = false;
    for (int32_t i = 0; i < c; ++i) {
        const double phase = b * 2 * std::numbers::pi * i / c;
        double g;
        switch (type) {
        case TS_Sinus: g = (std::sin(phase) + 1) / 2; break;
        case TS_Carre: {
            const int32_t k = i % p;
            // High from the first sample of each period for w samples, then low.
            if (k == 0) haute = true;
            // With p = 250 and w = 125 the level drops at k = 125 and stays low up to 249. At 100
            // %, w equals p, so no k inside the period is a multiple of w and the level never
            // drops.
            if (k != 0 && k % w == 0) haute = false;
            g = haute ? 1 : 0;
            break;
        }
        // Restarts every p whole samples but divides by the exact period, so it stops short of
        // haut: with 250 samples per period the last g is 249 / 250 = 0.996.
        case TS_Rampe: g = (i % p) / (static_cast<double>(c) / b); break;
        // A constant sits at bas; haut plays no part in it.
        case TS_Constante: g = 0; break;
        // The arcsine of the sine is a triangle from -pi/2 to pi/2. It starts at mid-height, peaks
        // after a quarter period and reaches bas at three quarters.
        case TS_Triangle: g = std::asin(std::sin(phase)) / std::numbers::pi + 0.5; break;
        default: g = 1; break;
        }
        s.Y[static_cast<size_t>(i)] = bas + g * (haut - bas);
        s.X[static_cast<size_t>(i)] = i * te;
    }
    return s;
}

bool TPreparationCarte::SortieActiveEtOk(const TParametreAcquisition& p, int32_t n) {
    return HoteAcquisition().SortieActiveEtOk(p, n);
}

// Prepares a whole run. Without a card, the choice of adding or replacing curves is still passed
// to the manager. Output channels enter the order list before the inputs, and SortieSeul leaves
// the inputs out. The settings are not const because GestionSortie may rewrite an output's type
// and amplitudes.
void TPreparationCarte::PreparationAcquisition(ICarte* carte, TParametreAcquisition& p, bool SortieSeul) {
    IManagerAcquisition* m = Manager();
    if (!Drapeau(&TConfiguration_Fonction_Reseau::FDEFINE_Carte)) return;
    if (!carte) {
        if (m) OleCheck(m->Set_AjouteCourbe(ToWordBool(p.AjouterLesCourbes)));
        return;
    }
    ComPtr<IAcquisition> a = MoteurDe(carte);
    const TInfos infos = InfosDe(carte);
    // The period first: it decides how many points the card can hold.
    const double te = p.TeEnMicroSeconde();
    OleCheck(a->Set_DureeEchantillonnage(te));
    OleCheck(a->Set_NombreDePoint(p.Nbpoint()));
    OleCheck(a->OrdreVoie_Vide());
    // One permanent output is enough to keep both out of the channel list and to skip their
    // signals here; MAJGBF is the path that builds and loads them.
    const bool permanent = p.SortiePermanent || p.SortiePermanent2;
    if (!permanent) {
        if (SortieActiveEtOk(p, 0)) OleCheck(a->OrdreVoie_Ajoute(VOIE_SORTIE_0));
        if (SortieActiveEtOk(p, 1)) OleCheck(a->OrdreVoie_Ajoute(VOIE_SORTIE_1));
    }
    if (!SortieSeul)
        for (int32_t i = 0; i < infos.NombreEntree; ++i)
            if (p.VoieActive(i)) OleCheck(a->OrdreVoie_Ajoute(i));
    // Asked of the engine once the list is filled; with zero inputs the trigger below gets no
    // channel.
    int32_t entrees = 0;
    OleCheck(a->Get_OrdreVoie_NombreEntreeAnalogique(&entrees));
    // Must follow Set_DureeEchantillonnage: for a non-permanent waveform GestionSortie takes the
    // output period from the engine.
    if (!permanent && FrameEmission) {
        for (int32_t n = 0; n < 2; ++n)
            if (SortieActiveEtOk(p, n)) GestionSortie(carte, p, n);
        if (m) OleCheck(m->Set_AjouteCourbe(ToWordBool(p.AjouterLesCourbes)));
    }
    if (m) OleCheck(m->Set_AjouteCourbe(ToWordBool(p.AjouterLesCourbes)));
    if (infos.ModeDifferentielDispo)
        for (int32_t paire = 0; paire < infos.NombreCan; ++paire)
            OleCheck(a->Set_ModeDifferentiel(paire, ToWordBool((p.ModeDifferentiel >> paire) & 1)));
    OleCheck(a->Set_ModePermanent(ToWordBool(p.ModePermanent)));
    OleCheck(a->Set_AutoSetPrecision(TParametreAcquisition::QualiteAutoset()));
    OleCheck(a->Set_AutoSetNbPeriode(p.NbPeriodesCadencementPeriodiqueSimple));

    // Read, changed and written back, so that fields not set here keep the engine's values.
    TDeclanchement d;
    OleCheck(a->Get_Declanchement(&d));
    d.PreTrigger = p.PreTrig;
    // Sens is 1 or -1 for a rising or falling edge on a channel, 2 or -2 for the external ones, 3
    // for either edge and 0 for none.
    switch (p.TypeDeclanchement) {
    case TD_Aucun: d.Sens = 0; break;
    case TD_FrontMontant: d.Sens = 1; break;
    case TD_FrontDescendant: d.Sens = -1; break;
    case TD_Externe_Rising: d.Sens = 2; break;
    case TD_Externe_Falling: d.Sens = -2; break;
    case TD_FrontIndifferent: d.Sens = 3; break;
    }
    WordBool frequencemetre = WB_FALSE;
    OleCheck(a->Get_ModeFrequencemetre(&frequencemetre));
    const bool front = p.TypeDeclanchement == TD_FrontMontant || p.TypeDeclanchement == TD_FrontDescendant ||
                       p.TypeDeclanchement == TD_FrontIndifferent;
    // In frequency-meter mode, with trigger channel 3 and timing type 2, rising and falling are
    // swapped. The test on Sens leaves external and either-edge triggers as they are.
    if (frequencemetre && (d.Sens == 1 || d.Sens == -1) && p.NumeroVoieDeclanchement == 3 && p.TypeCadencement() == 2)
        d.Sens = -d.Sens;
    // External triggers have no channel: Entree is -1 and Sens alone describes them. The threshold
    // is then left as the engine had it.
    d.Entree = front && entrees > 0 ? p.NumeroVoieDeclanchement : -1;
    if (d.Entree != -1) d.Niveau = p.SeuilDeclanchement;
    OleCheck(a->Set_Declanchement(d));
    // Every run has a bounded wait for its next sample, from its own timing.
    if (ComPtr<ICarte_Q7> q7 = ComPtr<ICarte>(carte).As<ICarte_Q7>())
        OleCheck(q7->Set_TimeOutAcquisition(DelaiAcquisitionSecondes(te)));
}

// Works in order: find the user curve, choose the timing, get the output curve from the manager,
// then fill it by resampling or from SignalSortie. It returns without effect when the output is
// not usable or when the manager, the hub or the output is missing.
void TPreparationCarte::GestionSortie(ICarte* carte, TParametreAcquisition& p, int32_t n) {
    if (!Drapeau(&TConfiguration_Fonction_Reseau::FDEFINE_Carte) || !carte || !SortieActiveEtOk(p, n)) return;
    IManagerAcquisition* m = Manager();
    TGestionManager* hub = GetGestionManager();
    ComPtr<ISorties> sortie = SortieDe(carte, n);
    if (!m || !hub || !sortie) return;
    ComPtr<IAcquisition> a = MoteurDe(carte);

    ComPtr<ICourbe2D> utilisateur;
    bool courbeDeSortie = false;
    if (FrameEmission) {
        const std::string idf = FrameEmission->IDFCourbeUtilisateur(n);
        if (!TFctGuid::StringGuidisNull(idf)) {
            OleCheck(hub->FManagerCourbe2D()->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(idf),
                                                                     utilisateur.Put()));
            if (utilisateur) {
                TGUID propre{}, sienne{};
                OleCheck(m->IDF_CourbeSortie(n, &propre));
                OleCheck(utilisateur->Get_IDF(&sienne));
                // True when the curve the user selected is this output's own curve, recognised by
                // its identifier; CadenceSortieUtilisateur then keeps its point count.
                courbeDeSortie = propre == sienne;
            }
        }
    }
    int32_t nbUtilisateur = 0;
    bool avecX = false;
    double xMin = 0, xMax = 0;
    if (utilisateur) {
        OleCheck(utilisateur->NbData(&nbUtilisateur));
        WordBool x = WB_FALSE;
        OleCheck(utilisateur->Get_AvecX(&x));
        avecX = x != WB_FALSE;
        if (avecX) {
            ComPtr<ICourbe1D> vx;
            OleCheck(utilisateur->Get_X(vx.Put()));
            OleCheck(vx->Get_DataMin(&xMin));
            OleCheck(vx->Get_DataMax(&xMax));
        }
    }

    TCadenceSortie cadence;
    const TTypeSortie type = p.SortieTypeN(n);
    // A user curve sets the timing only if it has points and its own abscissa. Otherwise it is
    // spread over the permanent or the run timing chosen below.
    if (type == TS_Utilisateur && utilisateur && nbUtilisateur > 0 && avecX) {
        cadence = CadenceSortieUtilisateur(xMin, xMax, nbUtilisateur, courbeDeSortie, p.SortiePermanentN(n));
    } else if (p.SortiePermanentN(n)) {
        cadence = CadenceSortiePermanente(p.SortieFrequenceN(n));
    } else {
        cadence.Permanent = false;
        cadence.Points = p.Nbpoint();
        cadence.Periodes = p.SortieNbPeriodesN(n);
        double te = 0;
        // The period comes from the engine rather than from the settings, so the output follows
        // what the card kept. The engine counts in µs and the output in seconds: 50 becomes 5e-5.
        OleCheck(a->Get_DureeEchantillonnage(&te));
        cadence.Te = te * 1e-6;
    }
    OleCheck(sortie->Set_ModePermanent(ToWordBool(cadence.Permanent)));
    OleCheck(sortie->Set_Te(cadence.Te));

    ComPtr<ICourbe2D> courbe;
    OleCheck(m->PrepareSortie(n, cadence.Points, courbe.Put()));
    if (!courbe) return;
    ComPtr<ICourbe1D> vy, vx;
    OleCheck(courbe->Get_Y(vy.Put()));
    OleCheck(courbe->Get_X(vx.Put()));
    // The ±10 range is a starting value; the limits read from the output then replace it, both on
    // the curve and for the clamping below.
    double mini = -10, maxi = 10;
    OleCheck(vy->Set_MinPlageCapteur(-10));
    OleCheck(vy->Set_MaxPlageCapteur(10));
    OleCheck(sortie->Get_MinAnalogique(&mini));
    OleCheck(sortie->Get_MaxAnalogique(&maxi));
    OleCheck(vy->Set_MinPlageCapteur(mini));
    OleCheck(vy->Set_MaxPlageCapteur(maxi));
    // One step of the range cut into 4095: for -10 to 10 that is about 0.00488.
    OleCheck(vy->Set_LSB((maxi - mini) / 4095));

    if (type == TS_Utilisateur) {
        if (!utilisateur) {
            // With no curve to emit, the settings themselves become a constant at 0, and the code
            // below builds that signal.
            p.SetSortieTypeN(n, TS_Constante);
            p.SetSortieAmplitudeMinN(n, 0);
            p.SetSortieAmplitudeMaxN(n, 0);
        } else if (nbUtilisateur == 0) {
            LeveErreurNiveau1(i18n::_("Emission Impossible : La courbe sélectionnée est vide"));
        } else {
            ComPtr<ITraitementCourbe2D> traitement;
            OleCheck(hub->FTraitement->CoTraitementCourbe2D(traitement.Put()));
            ReechantillonneCourbe(*hub->Edition(), *traitement.Get(), DureeTotale, 0, cadence.Points, *courbe.Get(),
                                  *utilisateur.Get());
            HoteAcquisition().Avertir(6, 0, 0, std::string());
            // The resampled curve is already complete; going on would overwrite it with a
            // generated waveform.
            return;
        }
    }
    // Amplitudes are cut to the output's range: -12 to 12 on a ±10 output becomes -10 to 10.
    const double bas = std::max(p.SortieAmplitudeMinN(n), mini);
    const double haut = std::min(p.SortieAmplitudeMaxN(n), maxi);
    const TSignalSortie s = SignalSortie(p.SortieTypeN(n), cadence.Points, cadence.Periodes, bas, haut,
                                         p.SortieRapportCycliqueN(n), cadence.Te);
    Ecrit(vx.Get(), s.X);
    Ecrit(vy.Get(), s.Y);
    HoteAcquisition().Avertir(6, 0, 0, std::string());
}

// Signals are rebuilt first, then the outputs are switched off, loaded and flagged one by one, and
// started together at the end. Without generateur they stay off. A card whose output 0 has no
// permanent mode stops after the rebuild.
void TPreparationCarte::MAJGBF(ICarte* carte, TParametreAcquisition& p, bool generateur) {
    if (!carte) return;
    const TInfos infos = InfosDe(carte);
    if (infos.NombreSortie < 1) return;
    for (int32_t n = 0; n < 2; ++n)
        if (SortieActiveEtOk(p, n)) GestionSortie(carte, p, n);
    ComPtr<ISorties> s0 = SortieDe(carte, 0);
    WordBool dispo = WB_FALSE;
    if (s0) OleCheck(s0->Get_ModePermanentDispo(&dispo));
    if (!dispo) return;
    OleCheck(s0->TouteSortieOFF());
    for (int32_t n = 0; n < infos.NombreSortie && n < 2; ++n) {
        ComPtr<ISorties> s = SortieDe(carte, n);
        if (!s) continue;
        if (SortieActiveEtOk(p, n)) OleCheck(s->Charge());
        // Also called for unused outputs, so that a flag left from earlier settings is cleared.
        OleCheck(s->Set_Active(ToWordBool(p.SortieActiveN(n))));
    }
    if (generateur) OleCheck(s0->TouteSortieON());
}

namespace {
// Shared by the engine setup and the stimulation curve so that both ask for the same number of
// points.
int32_t PointsNerf() { return TIndexCarteEstQ7OuQ7B() ? 101 : 1001; }

} // namespace

void TPreparationCarte::PrePreparationAcquisition(ICarte* carte) {
    if (!carte || Drapeau(&TConfiguration_Fonction_Reseau::FDEFINE_VORSA)) return;
    WordBool present = WB_FALSE;
    // A failed presence call counts as no card and returns quietly, where OleCheck would raise an
    // error.
    if (Failed(carte->Present(&present)) || !present) return;
    ComPtr<IAcquisition> a = MoteurDe(carte);
    OleCheck(a->OrdreVoie_Vide());
    OleCheck(a->OrdreVoie_Ajoute(VOIE_SORTIE_0));
    for (int32_t paire = 0; paire < 4; ++paire) OleCheck(a->Set_ModeDifferentiel(paire, WB_FALSE));
    OleCheck(a->Set_ModePermanent(WB_FALSE));
    OleCheck(a->Set_DureeEchantillonnage(50));
    OleCheck(a->Set_NombreDePoint(100));
}

void TPreparationCarte::PreparationAcquisitionEtudeDesNerf(ICarte* carte, const TParametreEtudeNerf& nerf,
                                                           uint8_t voies, bool nouvelleSortie) {
    if (!carte) return;
    ComPtr<IAcquisition> a = MoteurDe(carte);
    const TInfos infos = InfosDe(carte);
    OleCheck(a->OrdreVoie_Vide());
    OleCheck(a->OrdreVoie_Ajoute(VOIE_SORTIE_0));
    for (int32_t i = 0; i < infos.NombreEntree && i < 8; ++i)
        if ((voies >> i) & 1) OleCheck(a->OrdreVoie_Ajoute(i));
    for (int32_t paire = 0; paire < 4; ++paire) OleCheck(a->Set_ModeDifferentiel(paire, WB_FALSE));
    OleCheck(a->Set_ModePermanent(WB_FALSE));
    // The period first, from the points asked, so that the card keeps them; then from the points kept.
    const int32_t voulus = PointsNerf();
    // TempsTotal is in ms and the engine takes µs, spread over intervals: 20 ms over 1001 points
    // gives 20 µs, over 101 points 200 µs.
    OleCheck(a->Set_DureeEchantillonnage(nerf.TempsTotal * 1000 / (voulus - 1)));
    OleCheck(a->Set_NombreDePoint(voulus));
    int32_t n = voulus;
    OleCheck(a->Get_NombreDePoint(&n));
    // If the card kept another count, the period is stretched to hold the duration: 20 ms with 501
    // points kept gives 40 µs. The n > 1 test avoids a division by zero.
    if (n > 1 && n != voulus) OleCheck(a->Set_DureeEchantillonnage(nerf.TempsTotal * 1000 / (n - 1)));
    TDeclanchement d;
    OleCheck(a->Get_Declanchement(&d));
    d.Entree = -1;
    d.Sens = 0;
    OleCheck(a->Set_Declanchement(d));

    // Must come after the timing, because the stimulation is computed from the engine's point
    // count and period.
    PreparationSortieNerf(carte, nerf, nouvelleSortie);
    double te = 0;
    OleCheck(a->Get_DureeEchantillonnage(&te));
    if (ComPtr<ISorties> s = SortieDe(carte, 0)) {
        OleCheck(s->Set_Te(te * 1e-6));
        OleCheck(s->Set_ModePermanent(WB_FALSE));
        OleCheck(s->Set_Active(WB_TRUE));
        if (TIndexCarteEstRX4()) OleCheck(s->Charge());
    }
    HoteAcquisition().Avertir(6, 0, 0, std::string());
    if (IManagerAcquisition* m = Manager()) OleCheck(m->Set_AjouteCourbe(ToWordBool(nerf.AjouterLesCourbes)));
    if (ComPtr<ICarte_Q7> q7 = ComPtr<ICarte>(carte).As<ICarte_Q7>())
        OleCheck(q7->Set_TimeOutAcquisition(DelaiAcquisitionSecondes(te)));
}

// Expects the engine to be timed already. The curve is requested with PointsNerf points, while the
// samples follow the count and period the engine reports. A null card, a missing manager or a
// missing output ends it without effect.
void TPreparationCarte::PreparationSortieNerf(ICarte* carte, const TParametreEtudeNerf& nerf, bool nouvelleSortie) {
    IManagerAcquisition* m = Manager();
    ComPtr<ISorties> sortie = carte ? SortieDe(carte, 0) : ComPtr<ISorties>();
    if (!m || !sortie) return;
    ComPtr<IAcquisition> a = MoteurDe(carte);
    ComPtr<ICourbe2D> courbe;
    OleCheck(m->PrepareSortieNerf(0, PointsNerf(), nouvelleSortie, courbe.Put()));
    double mini = -10, maxi = 10;
    OleCheck(sortie->Get_MinAnalogique(&mini));
    OleCheck(sortie->Get_MaxAnalogique(&maxi));
    if (courbe) {
        ComPtr<ICourbe1D> vy;
        OleCheck(courbe->Get_Y(vy.Put()));
        if (vy) OleCheck(vy->Set_LSB((maxi - mini) / 4095));
    }
    int32_t n = 0;
    double te = 0;
    OleCheck(a->Get_NombreDePoint(&n));
    OleCheck(a->Get_DureeEchantillonnage(&te));
    const TSignalNerf s = SignalNerf(nerf, n, te);
    EcritSortieVerifiee(*sortie, s.X, s.Y);
}

std::string TPreparationCarte::PreparationAcquisitionKORDAVI(ICarte* carte, const TParametreKORDAVI& p, int32_t nb,
                                                             double te) {
    if (!carte) return {};
    ComPtr<IAcquisition> a = MoteurDe(carte);
    const TInfos infos = InfosDe(carte);
    const uint16_t voies = p.VoieActive();
    OleCheck(a->OrdreVoie_Vide());
    // Bit n of the 16-bit mask is input n, so 0x0005 records inputs 0 and 2; bits beyond the
    // card's inputs are ignored.
    for (int32_t i = 0; i < infos.NombreEntree && i < 16; ++i)
        if ((voies >> i) & 1) OleCheck(a->OrdreVoie_Ajoute(i));
    for (int32_t paire = 0; paire < 4; ++paire) OleCheck(a->Set_ModeDifferentiel(paire, WB_FALSE));
    OleCheck(a->Set_ModePermanent(WB_FALSE));
    if (IManagerAcquisition* m = Manager()) OleCheck(m->Set_AjouteCourbe(ToWordBool(p.AjouterLesCourbes)));
    OleCheck(a->Set_DureeEchantillonnage(te));
    OleCheck(a->Set_NombreDePoint(nb));
    const std::string sequence = p.SequenceMoteur();
    // The query gives null on a card without this interface; the sequence is then not sent but
    // still returned.
    if (ComPtr<ICarte_HOMR> platine = ComPtr<ICarte>(carte).As<ICarte_HOMR>())
        OleCheck(platine->ChargeSequence(sequence));
    HoteAcquisition().Avertir(6, 0, 0, std::string());
    HoteAcquisition().ModifierCalibrageAuto();
    return sequence;
}

void TPreparationCarte::SortiesAZero(ICarte* carte, const TParametreAcquisition& p) {
    // A permanent output must go on after a run, so one permanent setting leaves both outputs
    // untouched.
    if (!carte || p.SortiePermanent || p.SortiePermanent2) return;
    for (int32_t n = 0; n < 2; ++n) {
        if (!SortieActiveEtOk(p, n)) continue;
        if (ComPtr<ISorties> s = SortieDe(carte, n)) {
            OleCheck(s->Set_ValeurReel(0));
            OleCheck(s->Set_Start(WB_FALSE));
        }
    }
}
