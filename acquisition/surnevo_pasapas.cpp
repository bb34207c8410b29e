// Step-by-step mode: one point at a time on every input and keyboard curve, at a typed or measured
// abscissa, each input smoothed by its own filter, averaged or measured as a true-RMS value; earlier
// steps rewritten in place; live values and earlier steps for the program's window.
#include "acquisition/acquisitiontrms.h"
#include "acquisition/courselongue.h"
#include "acquisition/surnevo.h"
#include "acquisition/textesacquisition.h"

#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "shared/runtime.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace textesacquisition;

namespace {
int32_t NbPoints(ICourbe2D* c) {
    int32_t n = 0;
    OleCheck(c->NbData(&n));
    return n;
}

// Counts the Y column alone. The write index and the look-back on typed values start from this
// count, whereas step numbers come from NbPoints.
int32_t NbPointsY(ICourbe2D* c) {
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    int32_t n = 0;
    OleCheck(y->Get_NbData(&n));
    return n;
}

// Callers pass a count plus an offset, so an index outside the column is an ordinary case and
// gives a missing value: on an empty curve, offset -1 asks for index -1 and gets NaN.
double ValeurA(ICourbe2D* c, bool x, int32_t i) {
    ComPtr<ICourbe1D> v;
    OleCheck(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
    int32_t n = 0;
    OleCheck(v->Get_NbData(&n));
    if (i < 0 || i >= n) return NaNPirox;
    double r = NaNPirox;
    OleCheck(v->Get_Valeur(i, &r));
    return r;
}

// A typed number; anything else is a missing value.
double Nombre(const std::string& texte) {
    const std::string t = Trim(texte);
    if (t.empty()) return NaNPirox;
    return StrToFloatSecurise(t);
}

std::string TexteValeur(double v) {
    return std::isnan(v) ? "---" : FloatToStr(v);
}
} // namespace

HRESULT TSurnevo::PreparePasAPas(int32_t nbClavier, const std::string& nomAbscisse,
                                 const std::string& uniteAbscisse,
                                 int32_t indexAbscisseInstrumente) noexcept {
    return SafeCall([&] {
        // Refusing comes before any change, so a call made during a run leaves that run's filters,
        // flags and curves as they are.
        if (FEnAcquisition) RefusAcquisitionEnCours();
        for (const ComPtr<IFiltreTempsReel>& f : Tab_FiltrePasAPas)
            if (f) OleCheck(f->Reset());
        FEnAcquisition = true;
        FEmpecheDetectionCapteur = true;
        // Loops over the keyboard curves run up to this member without checking it again, hence
        // the bounds here: 12 becomes 8 and -1 becomes 0.
        FNbClavier = std::clamp(nbClavier, 0, 8);
        ComPtr<IAcquisition> a = Acq();
        int32_t nb = 0;
        if (a) OleCheck(a->Get_OrdreVoie_NombreEntreeAnalogique(&nb));
        // Typed values alone are enough for a run: with two keyboard curves and no active channel
        // the mode starts, and only the absence of both is refused. This throw lies outside the
        // try below, so it lowers both flags itself.
        if (nb < 1 && FNbClavier == 0) {
            FEnAcquisition = false;
            FEmpecheDetectionCapteur = false;
            throw EOleSysError(_("Aucune voie active"), CODE_INFORMATION);
        }
        // Captured before the curves are set up, and kept in a local until the start has
        // succeeded; TerminePasApas needs it to undo a run that counts as not started.
        auto etat = std::make_unique<TEtatAvantCourse>(MemoriseAvantCourse());
        try {
            GardeDocument([&] {
                ParametreAcquistion_Ex(VoiesEntreeDeLaListe(), TC_PasAPas, FNbClavier, -1, -1, FAjouteCourbe,
                                       nomAbscisse, uniteAbscisse, true, true, indexAbscisseInstrumente, false);
                // The box is prepared only when it has channels to read; a keyboard-only run goes
                // past this block.
                if (a && nb >= 1) {
                    OleCheck(a->Set_DureeEchantillonnage(10000.0));
                    OleCheck(a->Set_NombreDePoint(0));
                    OleCheck(a->Preparer());
                }
            });
        } catch (...) {
            // A mode that did not start is not under way: its window will not end it.
            for (auto& c : Tab_C)
                c = nullptr;
            for (auto& c : Tab_CourbeClavier)
                c = nullptr;
            DetacheTableauxEntrees();
            FEnAcquisition = false;
            FEmpecheDetectionCapteur = false;
            throw;
        }
        // Reached only after a successful preparation. TerminePasApas reads these three members
        // together to decide whether the run is kept, so they must all describe the same run.
        fEtatPasAPas = std::move(etat);
        fPasEnregistres = 0;
        fPasAPasEnFaute = false;
    });
}

// Fills the array by position in the channel order, not by channel number, and returns how many
// positions count: 0 without an acquisition object. A position that nothing fills stays NaN. Raw
// or true-RMS readings come first, then conductimeter positions are overwritten with their ratio.
// Both recording and live display go through here.
int32_t TSurnevo::ValeursPasAPas(bool trms, TTab8Double& valeurs) {
    for (double& v : valeurs.Valeurs)
        v = NaNPirox;
    ComPtr<IAcquisition> a = Acq();
    if (!a) return 0;
    int32_t nb = 0;
    OleCheck(a->Get_OrdreVoie_NombreEntreeAnalogique(&nb));
    nb = std::clamp(nb, 0, 8);
    std::vector<int32_t> voies(static_cast<size_t>(nb), -1);
    for (int32_t p = 0; p < nb; ++p)
        OleCheck(a->Get_OrdreVoie_Liste(p, &voies[static_cast<size_t>(p)]));
    if (trms) {
        TAcquisitionTRMS::Start_PointUnique(*this, valeurs);
    } else {
        for (int32_t p = 0; p < nb; ++p)
            if (ComPtr<IEntrees> e = Entree(voies[static_cast<size_t>(p)]))
                OleCheck(e->Get_ValeurReel(&valeurs.Valeurs[p]));
    }
    const bool krz = std::any_of(FModeKRZ.begin(), FModeKRZ.end(), [](bool b) { return b; });
    if (EstQ7()) {
        // Conductimeter on a smart sensor: the ratio of its two factory measurements.
        ComPtr<ICarte_Q7> q7 = FCarte.As<ICarte_Q7>();
        for (int32_t p = 0; q7 && p < nb; ++p) {
            const int32_t n = voies[static_cast<size_t>(p)];
            // Channels 4 to 7 stand for sensors 0 to 3, so channel 5 asks for sensor 1; other
            // channels keep the reading taken above.
            if (n <= 3 || n > 7) continue;
            const int32_t s = n - 4;
            WordBool modeKRZ = WB_FALSE;
            OleCheck(a->Get_ModeKRZ(s, &modeKRZ));
            if (!modeKRZ) continue;
            ComPtr<ICapteur_Q7> capteur;
            OleCheck(q7->Capteurs(s, capteur.Put()));
            if (!capteur) continue;
            double v1 = NaNPirox, v0 = NaNPirox;
            OleCheck(capteur->ValeurAnalogiqueEtalonnage(1, &v1));
            OleCheck(capteur->ValeurAnalogiqueEtalonnage(0, &v0));
            double v = v1 / v0;
            int32_t mode = 0;
            OleCheck(capteur->Get_ModeAcq(&mode));
            // The factor applies in this mode alone. With measurements 0.5 and 2 the ratio is
            // 0.25; a factor of 4 makes it 1, and in another mode 0.25 is stored.
            if (mode == 1) {
                double k = 0;
                OleCheck(a->Get_k_KRZ(0, &k));
                v *= k;
            }
            valeurs.Valeurs[p] = v;
        }
    } else if (krz) {
        // Conductimeter: the ratio of the second input of a sensor channel to its first.
        std::map<int32_t, double> premiere, seconde;
        // Both readings of each sensor channel are gathered before any is replaced, because the
        // two inputs may come in either order in the list and each result needs the pair as it was
        // read.
        for (int32_t p = 0; p < nb; ++p) {
            const int32_t n = voies[static_cast<size_t>(p)];
            const int32_t s = CanalCapteur(n);
            if (s < 0) continue;
            (EstSecondeEntree(n) ? seconde : premiere)[s] = valeurs.Valeurs[p];
        }
        for (int32_t p = 0; p < nb; ++p) {
            const int32_t n = voies[static_cast<size_t>(p)];
            const int32_t s = CanalCapteur(n);
            if (s < 0 || s >= NB_CANAUX_CAPTEUR || !FModeKRZ[static_cast<size_t>(s)]) continue;
            // With one input of the pair inactive there is no ratio to form, and the position
            // keeps its plain reading.
            if (!premiere.count(s) || !seconde.count(s)) continue;
            const double rapport = seconde[s] / premiere[s];
            // Both places of the pair are replaced. With 2 on the first input, 0.5 on the second
            // and a factor of 4, the first place receives 0.25 and the second 1.
            if (EstSecondeEntree(n)) {
                double k = 0;
                OleCheck(a->Get_k_KRZ(s, &k));
                valeurs.Valeurs[p] = k * rapport;
            } else {
                valeurs.Valeurs[p] = rapport;
            }
        }
    }
    return nb;
}

// The place is a position in the channel order, as in ValeursPasAPas. Recording and live display
// share these filters, so each live reading also moves on the state that the next recorded step
// starts from. True-RMS values bypass them.
double TSurnevo::FiltrePasAPas(int32_t place, double valeur) {
    if (fPasAPas_TRMS) return valeur;
    const ComPtr<IFiltreTempsReel>& f = Tab_FiltrePasAPas[static_cast<size_t>(place)];
    if (!f) return valeur;
    // The filter follows every reading; its result is kept only with averaging on.
    double filtree = valeur;
    OleCheck(f->FiltrePointAcquis(valeur, &filtree));
    return fPasAPas_Moyenne ? filtree : valeur;
}

// Measures first, then writes one point per curve, so a failed measurement leaves the curves
// untouched. An offset of 0 adds a step and -1 rewrites the last one. Returns the step's index, or
// -1 when no curve took a point.
int32_t TSurnevo::AcquerirPasAPasPrec(bool trms, const std::string& valeursClavier,
                                      const std::string& abscisse, bool trieAuto, int32_t prec) {
    const std::vector<std::string> clavier = LignesDe(valeursClavier);
    TTab8Double valeurs;
    int32_t nb = 0;
    try {
        nb = ValeursPasAPas(trms, valeurs);
    } catch (...) {
        // The step records nothing; the user's stop is no fault of the box.
        if (!TCourseLongue::EstArretUtilisateur(std::current_exception())) fPasAPasEnFaute = true;
        throw;
    }
    std::vector<int32_t> voies(static_cast<size_t>(nb), -1);
    if (ComPtr<IAcquisition> a = Acq())
        for (int32_t p = 0; p < nb; ++p)
            OleCheck(a->Get_OrdreVoie_Liste(p, &voies[static_cast<size_t>(p)]));
    const int32_t placeAbscisse = NumeroVoieToIndex(FNumeroVoie_AbscisseInstrumente);
    // A measured abscissa is the unfiltered reading; smoothing is applied only to the ordinates
    // written below. Without such a channel the typed text is used, and an empty one gives NaN.
    const double x =
        (placeAbscisse >= 0 && placeAbscisse < 8) ? valeurs.Valeurs[placeAbscisse] : Nombre(abscisse);

    // The longest curve gives the step's index, and it has to be counted before the writes
    // lengthen the curves. With 4 points, offset 0 returns 4 and offset -1 returns 3.
    int32_t n = 0;
    for (int32_t p = 0; p < nb; ++p) {
        const int32_t v = voies[static_cast<size_t>(p)];
        if (p == placeAbscisse || v < 0 || v >= NB_VOIES || !Tab_C[static_cast<size_t>(v)]) continue;
        n = std::max(n, NbPoints(Tab_C[static_cast<size_t>(v)].Get()));
    }
    for (int32_t k = 0; k < FNbClavier; ++k)
        if (const ComPtr<ICourbe2D>& c = Tab_CourbeClavier[static_cast<size_t>(k)])
            n = std::max(n, NbPoints(c.Get()));

    bool ecrit = false;
    auto ecrire = [&](ICourbe2D* c, double y) {
        // Each curve is indexed from its own length: with 4 values, offset 0 gives index 4, just
        // past the end, -1 gives 3, and -5 gives -1, which is skipped.
        const int32_t index = NbPointsY(c) + prec;
        // An offset before the first step has no point to rewrite.
        if (index < 0) return;
        OleCheck(c->Set_Point(x, y, index, ToWordBool(trieAuto)));
        ecrit = true;
    };
    for (int32_t p = 0; p < nb; ++p) {
        const int32_t v = voies[static_cast<size_t>(p)];
        if (v < 0 || v >= NB_VOIES || !Tab_C[static_cast<size_t>(v)]) continue;
        ecrire(Tab_C[static_cast<size_t>(v)].Get(), FiltrePasAPas(p, valeurs.Valeurs[p]));
    }
    for (int32_t k = 0; k < FNbClavier; ++k) {
        const ComPtr<ICourbe2D>& c = Tab_CourbeClavier[static_cast<size_t>(k)];
        if (!c) continue;
        // A keyboard curve with no typed line still gets a point, a missing value, so that it
        // keeps step with the others: two lines for three curves leave NaN in the third.
        ecrire(c.Get(),
               static_cast<size_t>(k) < clavier.size() ? Nombre(clavier[static_cast<size_t>(k)]) : NaNPirox);
    }
    return ecrit ? n + prec : -1;
}

HRESULT TSurnevo::SuivantPasAPas(const std::string& valeursClavier, const std::string& abscisse,
                                 WordBool trieAuto, int32_t* out) noexcept {
    return SafeCall([&] {
        *out = AcquerirPasAPasPrec(fPasAPas_TRMS, valeursClavier, abscisse, trieAuto != 0, 0);
        // Only a step that reached a curve counts towards the two that TerminePasApas requires
        // after a fault.
        if (*out >= 0) ++fPasEnregistres;
    });
}

// Rewriting adds nothing to the step count, but a measurement that fails here marks the run as
// faulty just as a new step does.
HRESULT TSurnevo::PrecedantPasAPas(const std::string& valeursClavier, const std::string& abscisse,
                                   WordBool trieAuto, int32_t prec) noexcept {
    return SafeCall(
        [&] { AcquerirPasAPasPrec(fPasAPas_TRMS, valeursClavier, abscisse, trieAuto != 0, prec); });
}

// Closes the run and decides whether it stands. One step and a box fault restore the earlier
// state; two steps with a fault, or one step without, are kept. Moving the saved state out first
// means a second call has nothing to restore.
HRESULT TSurnevo::TerminePasApas() noexcept {
    return SafeCall([&] {
        const std::unique_ptr<TEtatAvantCourse> etat = std::move(fEtatPasAPas);
        const bool rienEnregistre = etat && fPasAPasEnFaute && fPasEnregistres < 2;
        fPasAPasEnFaute = false;
        fPasEnregistres = 0;
        for (auto& c : Tab_C)
            c = nullptr;
        FEnAcquisition = false;
        FEmpecheDetectionCapteur = false;
        DetacheTableauxEntrees();
        // The result of the stop is held back and checked last, so that a failing stop cannot
        // prevent the restoration below.
        HRESULT arret = S_OK;
        if (ComPtr<IAcquisition> a = Acq()) arret = a->Stop();
        if (rienEnregistre) {
            // Fewer than two steps and a step the box failed: the run counts as not started.
            RetablitAvantCourse(*etat);
            throw EOleSysError(_("Une mesure du boîtier d'acquisition a échoué pendant le pas à pas. Aucun point "
                                 "n'a été enregistré."),
                               CODE_INFORMATION);
        }
        OleCheck(arret);
    });
}

// Takes a fresh measurement for display, writing to no curve. Values are listed by rising channel
// number, each ended by a CR, with "---" for a missing one.
HRESULT TSurnevo::ValeurEntreePasAPas(WordBool trms, std::string* out) noexcept {
    return SafeCall([&] {
        PiroxTraiterMessages();
        TTab8Double valeurs;
        const int32_t nb = ValeursPasAPas(trms != 0, valeurs);
        ComPtr<IAcquisition> a = Acq();
        std::map<int32_t, double> parEntree;
        // Without an acquisition object the count is 0, so the pointer is not used. The map
        // reorders the values: channels listed as 5 then 2 come out as 2 then 5, while the filter
        // is still chosen by position.
        for (int32_t p = 0; p < nb; ++p) {
            int32_t v = -1;
            OleCheck(a->Get_OrdreVoie_Liste(p, &v));
            parEntree[v] = FiltrePasAPas(p, valeurs.Valeurs[p]);
        }
        std::string t;
        for (const auto& [entree, valeur] : parEntree)
            t += TexteValeur(valeur) + "\r";
        *out = t;
    });
}

// Reads an earlier step back as text, the offset counting from the end: -1 is the last step. The
// abscissa comes from a single reference curve, the first keyboard curve or else the first channel
// that has one.
HRESULT TSurnevo::ValeurPrecedantPasAPas(std::string* clavier, std::string* abscisse,
                                         int32_t offset) noexcept {
    return SafeCall([&] {
        ComPtr<ICourbe2D> reference;
        if (FNbClavier > 0) reference = Tab_CourbeClavier[0];
        if (!reference) {
            for (int32_t v : OrdreVoie())
                if (v >= 0 && v < NB_VOIES && Tab_C[static_cast<size_t>(v)]) {
                    reference = Tab_C[static_cast<size_t>(v)];
                    break;
                }
        }
        if (!reference) throw EOleSysError(_("Aucune courbe pas à pas"), CODE_INFORMATION);
        ComPtr<ICourbe1D> x;
        OleCheck(reference->Get_X(x.Put()));
        int32_t n = 0;
        OleCheck(x->Get_NbData(&n));
        *abscisse = FloatToStr(ValeurA(reference.Get(), true, n + offset));
        std::string t;
        // A keyboard curve that is absent still yields a line, so line k belongs to curve k, the
        // same pairing AcquerirPasAPasPrec uses when it cuts the typed text.
        for (int32_t k = 0; k < FNbClavier; ++k) {
            const ComPtr<ICourbe2D>& c = Tab_CourbeClavier[static_cast<size_t>(k)];
            const double v = c ? ValeurA(c.Get(), false, NbPointsY(c.Get()) + offset) : NaNPirox;
            t += FloatToStr(v) + "\r\n";
        }
        *clavier = t;
    });
}

// Gives the length of the shortest curve, the number of steps present on all of them: 5, 5 and 4
// points give 4. With no curve at all the starting value of 1000000 is returned.
HRESULT TSurnevo::NbDataActuPasAPas(int32_t* out) noexcept {
    return SafeCall([&] {
        int32_t n = 1000000;
        for (int32_t k = 0; k < FNbClavier; ++k)
            if (const ComPtr<ICourbe2D>& c = Tab_CourbeClavier[static_cast<size_t>(k)])
                n = std::min(n, NbPoints(c.Get()));
        ComPtr<IAcquisition> a = Acq();
        int32_t nb = 0;
        if (a) OleCheck(a->Get_OrdreVoie_NombreEntreeAnalogique(&nb));
        for (int32_t p = 0; p < std::min(nb, 8); ++p) {
            int32_t v = -1;
            OleCheck(a->Get_OrdreVoie_Liste(p, &v));
            if (v >= 0 && v < NB_VOIES && Tab_C[static_cast<size_t>(v)])
                n = std::min(n, NbPoints(Tab_C[static_cast<size_t>(v)].Get()));
        }
        *out = n;
    });
}
