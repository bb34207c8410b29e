// Runs: the timed run and its events, the outputs-only run, the automatic setting, the event-driven
// XY run, and the curves emitted by the outputs.
#include "acquisition/surnevo.h"
#include "acquisition/textesacquisition.h"

#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "shared/marqueurs.h"
#include "shared/runtime.h"

#include <chrono>
#include <cmath>

using namespace textesacquisition;

namespace {
// Milliseconds of a steady clock with an arbitrary origin: just the difference between two
// readings has a meaning, and a change of the system time does not disturb it.
uint64_t Millisecondes() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The X or the Y variable of a curve. The returned pointer holds its own reference, so it can
// outlive the local that supplied the curve.
ComPtr<ICourbe1D> Var(ICourbe2D* c, bool x) {
    ComPtr<ICourbe1D> v;
    OleCheck(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
    return v;
}

int32_t NbData(ICourbe1D* v) {
    int32_t n = 0;
    OleCheck(v->Get_NbData(&n));
    return n;
}

std::string IDFTexte(ICourbe2D* c) {
    TGUID g;
    OleCheck(c->Get_IDF(&g));
    return GUIDToString(g);
}

// Does not return, so callers need no exit path after it. CODE_INFORMATION goes with the message
// as the error code.
[[noreturn]] void Refus(const std::string& texte) { throw EOleSysError(texte, CODE_INFORMATION); }
} // namespace

// ---- helpers of a run

std::string TSurnevo::IDFCourbeDeLaVoie(int32_t voie) const {
    // Channels 0 to 15 are inputs and 16 upwards are outputs: 18 reads FlisteIDFSortie[2]. An
    // output past the end of the list gives an empty text rather than an error.
    if (voie > 15) {
        const size_t l = static_cast<size_t>(voie - 16);
        return l < FlisteIDFSortie.size() ? FlisteIDFSortie[l] : std::string();
    }
    if (voie >= 0 && Tab_C[static_cast<size_t>(voie)]) return IDFTexte(Tab_C[static_cast<size_t>(voie)].Get());
    return {};
}

ComPtr<ICourbe2D> TSurnevo::CourbeDeLaVoie(int32_t voie) const {
    // An output curve is looked up in the document by its identifier at each call, whereas an
    // input curve comes from Tab_C, which is emptied at the end of a run.
    if (voie > 15) return CourbeParTexte(IDFCourbeDeLaVoie(voie));
    if (voie >= 0 && voie < NB_VOIES) return Tab_C[static_cast<size_t>(voie)];
    return nullptr;
}

// The arrays handed to the card are locked for the run: nothing else may move them meanwhile.
void TSurnevo::Verrouille() {
    // Starting from an empty list lets this be called again without locking the same arrays twice.
    Deverrouille();
    for (const ComPtr<ICourbe2D>& c : Tab_C) {
        if (!c) continue;
        for (bool x : {true, false}) {
            PSafeArray a = nullptr;
            OleCheck(Var(c.Get(), x)->Get_Data(&a));
            if (!a) continue;
            a->Lock();
            fTableauxVerrouilles.push_back(a);
        }
    }
}

// The list holds plain pointers, so the curves that own the arrays must still be alive here. That
// is why the ends of runs call this before they empty Tab_C.
void TSurnevo::Deverrouille() {
    for (PSafeArray a : fTableauxVerrouilles) a->Unlock();
    fTableauxVerrouilles.clear();
}

// Copies the settings of the sensor channels to the acquisition object. Acq() is not tested here:
// the callers have already checked that it exists.
void TSurnevo::AppliqueModesCapteurs() {
    ComPtr<IAcquisition> a = Acq();
    for (int32_t k = 0; k < NB_CANAUX_CAPTEUR; ++k) {
        const size_t i = static_cast<size_t>(k);
        OleCheck(a->Set_ModeKRZ(k, ToWordBool(FModeKRZ[i])));
        OleCheck(a->Set_ModeCO2(k, ToWordBool(FModeCO2[i])));
        OleCheck(a->Set_Decalage_CO2(k, FDecalage_CO2[i]));
    }
}

void TSurnevo::CalibrationAbscisse() {
    // Set when AutoSet launched the run. The message then carries the identifiers of the bound
    // curves, each ended by a carriage return, so Tab_C must still be filled.
    if (!FCalibreAutoEnX) return;
    std::string t;
    for (const ComPtr<ICourbe2D>& c : Tab_C)
        if (c) t += IDFTexte(c.Get()) + "\r";
    Avertir(0, 0, t, 40);
}

// ---- timed run

HRESULT TSurnevo::Start(int32_t* out) noexcept {
    return SafeCall([&] {
        *out = 0;
        *out = Start_Ex(false, false);
    });
}

HRESULT TSurnevo::SartOnlySA() noexcept {
    return SafeCall([&] { Start_Ex(false, true); });
}

// Common body of the timed and outputs-only runs: binds the curves, hands the output arrays to the
// card, locks everything and starts. Gives 0 when there is no acquisition object.
int32_t TSurnevo::Start_Ex(bool calibreAutoEnX, bool aOnlySA) {
    FCalibreAutoEnX = calibreAutoEnX;
    if (FEnAcquisition) RefusAcquisitionEnCours();
    ComPtr<IAcquisition> a = Acq();
    if (!a) return 0;
    FEnAcquisition = true;
    FEmpecheDetectionCapteur = true;
    // Keeps the output curves referenced until fin has unlocked their arrays.
    std::vector<ComPtr<ICourbe2D>> sorties;
    // Shared by the normal and the failed end. Unlocking comes first, while Tab_C still keeps the
    // curves alive.
    auto fin = [&] {
        Deverrouille();
        for (auto& c : Tab_C) c = nullptr;
        fVoiesRun.clear();
        fIDFRun.clear();
        DetacheTableauxEntrees();
        FEnAcquisition = false;
        FEmpecheDetectionCapteur = false;
    };
    int32_t resultat = 0;
    // The inner catch cleans up and then throws again, so GardeDocument sees the failure once the
    // arrays are unlocked and can put the document back.
    GardeDocument([&] {
        try {
            int32_t total = 0;
            OleCheck(a->Get_OrdreVoie_NombreTotal(&total));
            if (total == 0) Refus(aOnlySA ? _("Aucune sortie en service") : _("Aucune voie active"));
            ParametreAcquistion_Ex(VoiesEntreeDeLaListe(), TC_TemporelAvance, 0, -1, -1, FAjouteCourbe, "", "", true,
                                   true, -1, true);
            // Each output of the list emits the curve its line names now, whatever happened to it since
            // it was prepared.
            for (int32_t v : OrdreVoie()) {
                // Inputs were bound by the call above; what follows concerns the outputs, whose
                // index is the channel less 16.
                if (v < 16) continue;
                ComPtr<ISorties> s;
                OleCheck(FCarte->Sorties(v - 16, s.Put()));
                if (!s) continue;
                ComPtr<ICourbe2D> c = CourbeDeLaVoie(v);
                PSafeArray dx = nullptr, dy = nullptr;
                if (c) {
                    OleCheck(Var(c.Get(), true)->Get_Data(&dx));
                    OleCheck(Var(c.Get(), false)->Get_Data(&dy));
                    sorties.push_back(c);
                }
                // Without a curve both pointers are still null and are sent all the same, so the
                // output does not keep the arrays of an earlier preparation.
                OleCheck(s->Set_DataX(dx));
                OleCheck(s->Set_DataY(dy));
            }
            try {
                OleCheck(a->Preparer());
            } catch (const std::exception& e) {
                // Turns whatever the preparation raised into an information message: the text is
                // kept, the original type and code are not.
                Refus(e.what());
            }
            AppliqueModesCapteurs();
            // Origin of the times given to the markers placed during this run.
            FTempsDebutAcquisition = Millisecondes();
            // Read after the binding, because the identifiers of the inputs come from Tab_C. With
            // the list 0, 2, 16 they are those of Tab_C[0], Tab_C[2] and the first output line.
            fVoiesRun = OrdreVoie();
            fIDFRun.clear();
            for (int32_t v : fVoiesRun) fIDFRun.push_back(IDFCourbeDeLaVoie(v));
            // Must come before the output arrays are locked: it begins by releasing all the
            // recorded locks and would undo theirs.
            Verrouille();
            for (const ComPtr<ICourbe2D>& c : sorties)
                for (bool x : {true, false}) {
                    PSafeArray t = nullptr;
                    OleCheck(Var(c.Get(), x)->Get_Data(&t));
                    if (t) {
                        t->Lock();
                        fTableauxVerrouilles.push_back(t);
                    }
                }
            // The clean-up follows directly, so the run has to be over when this call returns; the
            // card's events are handled while it lasts.
            OleCheck(a->Start(&resultat));
            // Has to precede fin, which empties the Tab_C this reads.
            CalibrationAbscisse();
            fin();
        } catch (...) {
            fin();
            throw;
        }
    });
    return resultat;
}

HRESULT TSurnevo::AutoSet() noexcept {
    return SafeCall([&] {
        if (FEnAcquisition) RefusAcquisitionEnCours();
        ComPtr<IAcquisition> a = Acq();
        if (!a) return;
        FEnAcquisition = true;
        FEmpecheDetectionCapteur = true;
        // Mutes the start, point, end and marker handlers while the card looks for its settings,
        // so that its trial measurements do not reach the document.
        FActiveEvent = false;
        auto fin = [&] {
            FActiveEvent = true;
            FEnAcquisition = false;
            FEmpecheDetectionCapteur = false;
        };
        try {
            int32_t nb = 0;
            // Analog inputs alone count here: a list made of outputs is refused.
            OleCheck(a->Get_OrdreVoie_NombreEntreeAnalogique(&nb));
            if (nb == 0) Refus(_("Aucune voie active"));
            OleCheck(a->AutoSet());
            Avertir(0, 0, "", 9);
            // Start_Ex refuses to run while this flag is set, and its events must get through, so
            // both are reset first. Sensor searches stay held off in between.
            FEnAcquisition = false;
            FActiveEvent = true;
            Start_Ex(true, false);
        } catch (...) {
            fin();
            throw;
        }
        // Also needed after a successful run: Start_Ex can return early, without clearing the hold
        // on sensor searches.
        fin();
    });
}

// ---- events

void TSurnevo::EvenementStart() {
    if (FActiveEvent) Avertir(0, 0, "", 53);
}

void TSurnevo::EvenementNouveauPoint(int32_t numero) {
    if (!FActiveEvent) return;
    // Outside a run prepared by Start_Ex there is no stored channel list, so it is rebuilt from
    // the card at the event.
    if (!FEnAcquisition || fVoiesRun.empty()) {
        fVoiesRun = OrdreVoie();
        fIDFRun.clear();
        for (int32_t v : fVoiesRun) fIDFRun.push_back(IDFCourbeDeLaVoie(v));
    }
    // Points count from 0, so number 31 means 32 stored. With two channels or more that reaches
    // kPointsGarde and drops the saved document; with a single channel the copy is kept.
    NotePointsStockes(numero + 1, fVoiesRun.size() >= 2);
    const size_t n = fVoiesRun.size();
    // One message per channel. The flag is 1 just for the last channel of the first point: three
    // channels give 0, 0, 1 at point 0, then 0 throughout.
    for (size_t p = 0; p < n; ++p)
        Avertir(numero, (p + 1 == n && numero == 0) ? 1 : 0, fIDFRun[p], 17);
}

void TSurnevo::EvenementTermine(int32_t nbPoints) {
    if (!FActiveEvent) return;
    NotePointsStockes(nbPoints);
    // Tells GardeDocument how many points remain if the run turns out to have failed.
    NotePointsConserves(nbPoints);
    // The arrays are resized here: the card has finished writing.
    Deverrouille();
    // A negative count is treated as no point at all.
    const int32_t n = std::max(nbPoints, 0);
    for (int32_t v : OrdreVoie()) {
        ComPtr<ICourbe2D> c = CourbeDeLaVoie(v);
        if (!c) continue;
        for (bool x : {true, false}) {
            ComPtr<ICourbe1D> var = Var(c.Get(), x);
            // Trims to the points really received: 1000 reserved and 400 received leaves 400. A
            // variable that was empty stays empty instead of being grown.
            if (NbData(var.Get()) > 0) OleCheck(var->Set_NbData(n));
        }
    }
    Avertir(nbPoints, 0, "", 55);
    Avertir(0, 0, "", 4);
}

void TSurnevo::EvenementBoucle(int32_t numeroBoucle) {
    // After an automatic setting the abscissa message goes out at the first loop, without waiting
    // for the run to end.
    if (numeroBoucle == 1) CalibrationAbscisse();
    // Remembered because the arrays must be unlocked for the resizing below, and locked again just
    // if they were locked on entry.
    const bool verrouille = !fTableauxVerrouilles.empty();
    Deverrouille();
    for (const ComPtr<ICourbe2D>& c : Tab_C) {
        if (!c) continue;
        ComPtr<ICourbe1D> x = Var(c.Get(), true);
        // The size is read before the reset to 0, which would lose it. The count of X ends as it
        // was, and Y is left alone.
        const int32_t n = NbData(x.Get());
        OleCheck(x->Set_NbData(0));
        OleCheck(x->Set_NbData(n));
    }
    if (verrouille) Verrouille();
}

void TSurnevo::EvenementMarqueur() {
    if (!FActiveEvent || !FEdition) return;
    ComPtr<IMarqueurs> marqueurs;
    OleCheck(FEdition->Marqueurs(marqueurs.Put()));
    if (marqueurs) {
        ComPtr<IMarqueur> m;
        OleCheck(marqueurs->MarqueurLibre(m.Put()));
        // Time since the start of the run in seconds: 2500 ms gives 2.5. With no free marker
        // nothing is placed, yet the message below still goes out.
        if (m) OleCheck(m->Set_Temps(static_cast<double>(Millisecondes() - FTempsDebutAcquisition) / 1000.0));
    }
    Avertir(0, 0, "", 38);
}

void TSurnevo::EvenementErreur(int32_t) {
    // FActiveEvent is not consulted, so an error during the automatic setting is shown too. The
    // answers are required by the call and then ignored.
    if (!FEdition) return;
    int32_t reponse = 0, reserve = 0;
    WordBool accepte = WB_FALSE;
    std::string valeur;
    // An error box with its OK button.
    OleCheck(FEdition->QuestionReponse(0, 1, 1 << 2, _("Une erreur s'est produite pendant l'acquisition"), &reponse,
                                       &accepte, &valeur, &reserve));
}

// ---- event-driven XY run

HRESULT TSurnevo::StartEvenementiel(int32_t aAbscisse, int32_t aReference, double aDelta) noexcept {
    // Reads the inputs one point at a time and stores a point when the reference input has moved
    // by at least aDelta. The X of the recorded curves receives the abscissa input.
    return SafeCall([&] {
        if (FEnAcquisition) RefusAcquisitionEnCours();
        FNumeroEntreeAbscisse = aAbscisse;
        FNumeroEntreeEvenementiel = aReference;
        FDeltaEvenementiel = aDelta;
        ComPtr<IAcquisition> a = Acq();
        if (!a) return;
        double teSauve = 0;
        // Saved because the run imposes its own sampling duration; fin puts this one back.
        OleCheck(a->Get_DureeEchantillonnage(&teSauve));
        int32_t nbAnalogiques = 0;
        OleCheck(a->Get_OrdreVoie_NombreEntreeAnalogique(&nbAnalogiques));
        if (nbAnalogiques < 2) Refus(_("Il doit y avoir au moins deux voies actives"));
        if (aAbscisse == -1) {
            // A missing choice, marked by -1, also empties the card's channel list before the
            // refusal.
            OleCheck(a->OrdreVoie_Vide());
            Refus(_("L'abscisse n'a pas été précisée"));
        }
        if (aReference == -1) {
            OleCheck(a->OrdreVoie_Vide());
            Refus(_("L'entrée de référence n'a pas été précisée"));
        }
        // A rank past the active inputs would read nothing at all.
        if (aAbscisse < 0 || aAbscisse >= nbAnalogiques || aReference < 0 || aReference >= nbAnalogiques ||
            std::isnan(aDelta))
            Refus(RemplaceS(_("Rang d'entrée incorrect pour l'acquisition sur événement (0 à %s)"),
                            std::to_string(nbAnalogiques - 1)));
        FEmpecheDetectionCapteur = true;
        FEnAcquisition = true;

        std::vector<int32_t> positions;   // places of the recorded channels in the list
        std::vector<ComPtr<ICourbe2D>> courbes;
        int32_t nbEnregistres = 0;
        // Trims the curves to nbEnregistres, stops the card and restores its sampling duration.
        // `normal` decides whether the end message is sent.
        auto fin = [&](bool normal) {
            Deverrouille();
            Tab_PtrCX.fill(nullptr);
            Tab_PtrCY.fill(nullptr);
            std::exception_ptr erreur;
            try {
                for (const ComPtr<ICourbe2D>& c : courbes)
                    for (bool x : {false, true}) OleCheck(Var(c.Get(), x)->Set_NbData(nbEnregistres));
                OleCheck(a->Stop());
                OleCheck(a->Set_DureeEchantillonnage(teSauve));
            } catch (...) {
                // Held back so that the curves and flags below are released whatever failed, then
                // thrown again at the very end.
                erreur = std::current_exception();
            }
            for (auto& c : Tab_C) c = nullptr;
            DetacheTableauxEntrees();
            FEnAcquisition = false;
            FEmpecheDetectionCapteur = false;
            if (normal) Avertir(0, 0, "", 4);
            if (erreur) std::rethrow_exception(erreur);
        };
        GardeDocument([&] {
            try {
                const int32_t masque = VoiesEntreeDeLaListe();
                ParametreAcquistion_Ex(masque, TC_XY, 0, aAbscisse, aReference, FAjouteCourbe, "", "", true, true, -1,
                                       false);
                OleCheck(a->Set_DureeEchantillonnage(100.0));
                TDeclanchement d;
                // The trigger is read here and then removed from the card, because the reading
                // loop below watches the level itself.
                OleCheck(a->Get_Declanchement(&d));
                const std::vector<int32_t> voies = OrdreVoie();
                int32_t placeDeclenchement = -1;
                double niveau = 0;
                if (d.Entree != -1) {
                    niveau = d.Niveau;
                    // The trigger input is compared both as a rank and as a channel number; the
                    // first place matching either is kept. Without a match the run waits for no
                    // trigger.
                    const int32_t parRang = RangVersEntree(masque, d.Entree);
                    for (size_t p = 0; p < voies.size(); ++p)
                        if (voies[p] == parRang || voies[p] == d.Entree) {
                            placeDeclenchement = static_cast<int32_t>(p);
                            break;
                        }
                }
                OleCheck(a->Set_Declanchement(TDeclanchement{-1, 0.0, 0, 0}));
                AppliqueModesCapteurs();
                OleCheck(a->PreparerModeFast());

                const int32_t entreeAbscisse = FIndexPourXY;
                for (size_t p = 0; p < voies.size(); ++p) {
                    const int32_t v = voies[p];
                    // The abscissa input gets no curve of its own: its values become the X of the
                    // others.
                    if (v < 0 || v > 15 || v == entreeAbscisse) continue;
                    ComPtr<ICourbe2D> c = Tab_C[static_cast<size_t>(v)];
                    if (!c) continue;
                    for (bool x : {false, true}) {
                        ComPtr<ICourbe1D> var = Var(c.Get(), x);
                        OleCheck(var->Set_NbData(0));
                        // Full size reserved in advance: the loop writes through raw pointers and
                        // cannot grow the arrays. fin cuts them back.
                        OleCheck(var->Set_NbData(NB_POINTS_EVENEMENTIEL));
                    }
                    // Filled together with courbes, so index k designates the same input in
                    // positions, courbes, px, py and idf.
                    positions.push_back(static_cast<int32_t>(p));
                    courbes.push_back(c);
                }
                std::vector<double*> py, px;
                std::vector<std::string> idf;
                for (const ComPtr<ICourbe2D>& c : courbes) {
                    PSafeArray ax = nullptr, ay = nullptr;
                    OleCheck(Var(c.Get(), true)->Get_Data(&ax));
                    OleCheck(Var(c.Get(), false)->Get_Data(&ay));
                    // Locked before its address is taken, and after all the resizing, since the
                    // raw pointers are used until the end of the run.
                    ax->Lock();
                    fTableauxVerrouilles.push_back(ax);
                    ay->Lock();
                    fTableauxVerrouilles.push_back(ay);
                    px.push_back(ax->Data());
                    py.push_back(ay->Data());
                    idf.push_back(IDFTexte(c.Get()));
                }
                for (size_t k = 0; k < positions.size(); ++k) {
                    Tab_PtrCX[static_cast<size_t>(positions[k])] = px[k];
                    Tab_PtrCY[static_cast<size_t>(positions[k])] = py[k];
                }
                // Ranks among the inputs of the list, in channel order.
                std::vector<std::pair<int32_t, size_t>> parVoie;
                for (size_t p = 0; p < voies.size(); ++p)
                    if (voies[p] >= 0 && voies[p] <= 15) parVoie.push_back({voies[p], p});
                // Sorting by channel while keeping the place: for the list 5, 2 this gives (2,
                // place 1), (5, place 0), so rank 0 means channel 2, read at place 1.
                std::sort(parVoie.begin(), parVoie.end());

                // Declared outside the loop: in permanent mode the trigger is awaited for the
                // first pass, not for the following ones.
                bool premiereLecture = true, etatInitial = false, declenche = placeDeclenchement < 0;
                for (;;) {
                    double derniere = 0.0;
                    OleCheck(a->StartPointAPoint());
                    // Each pass rewrites the curves from their first point, so a stop after 40
                    // points of a later pass keeps those 40.
                    nbEnregistres = 0;
                    for (int32_t point = 0; point < NB_POINTS_EVENEMENTIEL; ++point) {
                        TTab8Double lecture;
                        for (;;) {
                            int32_t nb = 0;
                            OleCheck(a->Acquerir1PointFast(&lecture, &nb));
                            // A reading holds eight values; a place beyond them gives NaN instead
                            // of reading past the array.
                            auto valeur = [&](size_t p) { return p < 8 ? lecture.Valeurs[p] : NaNPirox; };
                            if (placeDeclenchement >= 0) {
                                const bool dessus = valeur(static_cast<size_t>(placeDeclenchement)) > niveau;
                                // The first reading fixes the starting side and a crossing either
                                // way triggers. With a level of 2.0, readings 1.5 then 2.1
                                // trigger, and so do 3.0 then 1.8.
                                if (premiereLecture) etatInitial = dessus;
                                if (dessus != etatInitial) declenche = true;
                            }
                            premiereLecture = false;
                            const double ref = valeur(parVoie[static_cast<size_t>(aReference)].second);
                            // The tolerance absorbs rounding: from 0.2 to 0.3 with a step of 0.1,
                            // the computed difference falls just under 0.1 and is still accepted.
                            // A NaN step was refused earlier, as no comparison with it would hold.
                            const bool accepte = std::fabs(ref - derniere) >= aDelta - 1e-7;
                            if (accepte) derniere = ref;
                            // Tested at each reading, not at each stored point: a reference that
                            // no longer moves, or a trigger that does not come, would otherwise
                            // keep the loop going without end.
                            if (PiroxEscapeEnfonce()) throw EArretUtilisateur(_("Arrêt par l'utilisateur"));
                            // The first point is taken even without a sufficient change, and then
                            // leaves derniere as it was. With a step of 0.5 and a first reference
                            // of 0.3, the next point comes once the reference reaches 0.5, not
                            // 0.8.
                            if ((accepte || point == 0) && declenche) break;
                        }
                        auto valeur = [&](size_t p) { return p < 8 ? lecture.Valeurs[p] : NaNPirox; };
                        const double abscisse = valeur(parVoie[static_cast<size_t>(aAbscisse)].second);
                        for (size_t k = 0; k < positions.size(); ++k) {
                            py[k][point] = valeur(static_cast<size_t>(positions[k]));
                            px[k][point] = abscisse;
                            Avertir(point, (k + 1 == positions.size() && point == 0) ? 1 : 0, idf[k], 17);
                        }
                        // Updated once all the curves have received the point, so that an
                        // interruption keeps complete points.
                        nbEnregistres = point + 1;
                        NotePointsStockes(nbEnregistres);
                    }
                    Avertir(0, 0, "", 4);
                    WordBool permanent = WB_FALSE;
                    OleCheck(a->Get_ModePermanent(&permanent));
                    // In permanent mode the next pass starts again at point 0, over the same
                    // arrays.
                    if (!permanent) break;
                }
                fin(true);
            } catch (const EArretUtilisateur&) {
                // Stopped for a box pulled out: a failure, with the points read so far.
                if (!PiroxArretDebranchement()) {
                    // A stop asked for by the user is a normal end: the points read are kept and
                    // no error goes up.
                    fin(true);
                    return;
                }
                // Noted before the exception leaves, because GardeDocument relies on this count to
                // decide whether the run counts as started.
                NotePointsConserves(nbEnregistres);
                fin(false);
                throw;
            } catch (const EOleSysError& e) {
                // The user's stop can also arrive as a general error, recognised by its code and
                // its text together. A box pulled out is excluded and remains a failure.
                const bool arret = e.ErrorCode == CODE_ARRET && std::string(e.what()) == _("Arrêt par l'utilisateur") &&
                                   !PiroxArretDebranchement();
                // Taken while the exception is being handled and before fin, which may raise an
                // error of its own.
                const std::exception_ptr erreur = AvecPointsConserves(std::current_exception(), nbEnregistres);
                NotePointsConserves(nbEnregistres);
                fin(arret);
                if (!arret) std::rethrow_exception(erreur);
            } catch (...) {
                try {
                    // An error during the clean-up is dropped here so that the caller receives the
                    // original one.
                    fin(false);
                } catch (...) {
                }
                throw;
            }
        });
    });
}

// ---- output curves

ComPtr<ICourbe2D> TSurnevo::PrepareSortie_Ex(int32_t index, int32_t nombreDePoint, bool etudeNerf) {
    // Outputs are numbered from 0 here, unlike the channel list, where they start at 16.
    if (index < 0 || index >= static_cast<int32_t>(FlisteIDFSortie.size()))
        Refus(RemplaceS(_("Sortie inexistante : %s"), std::to_string(index)));
    if (nombreDePoint < 0) Refus(RemplaceS(_("Nombre de points incorrect : %s"), std::to_string(nombreDePoint)));
    // A reference into the list: assigning it further down changes the stored line itself.
    std::string& ligne = FlisteIDFSortie[static_cast<size_t>(index)];
    TGUID g;
    // A malformed identifier is an error, whereas a well-formed one that matches no curve leads to
    // the creation of a new curve.
    if (!TryStringToGUID(ligne, g)) throw EConvertError(RemplaceS(_("Identifiant de courbe incorrect : %s"), ligne));
    ComPtr<ICourbe2D> c = CourbeParTexte(ligne);
    if (c) {
        OleCheck(Var(c.Get(), true)->Set_NbData(nombreDePoint));
        OleCheck(Var(c.Get(), false)->Set_NbData(nombreDePoint));
    } else {
        ComPtr<ICourbes2D> courbes = Courbes();
        if (!courbes) Refus(_("Aucun document ouvert"));
        // The name carries the output number counted from 1: index 0 gives the suffix 1.
        OleCheck(courbes->CreationCourbe2DEx(TxtSA() + std::to_string(index + 1), TxtTemps(), UNITE_VOLT, UNITE_TEMPS,
                                             nombreDePoint, WB_FALSE, WB_TRUE, c.Put()));
        OleCheck(c->Set_Acquise(WB_TRUE));
        if (etudeNerf) FEdition->Avertir(0, 0, IDFTexte(c.Get()), 24);
        // Records the new curve, so that the next call resizes it instead of creating another, and
        // Start_Ex finds it for this output.
        ligne = IDFTexte(c.Get());
    }
    if (FCarte) {
        ComPtr<ISorties> s;
        OleCheck(FCarte->Sorties(index, s.Put()));
        if (s) {
            PSafeArray dx = nullptr, dy = nullptr;
            // Fetched after the resizing or creation, so that the output receives the current
            // arrays. Without a card the curve is prepared all the same.
            OleCheck(Var(c.Get(), true)->Get_Data(&dx));
            OleCheck(Var(c.Get(), false)->Get_Data(&dy));
            OleCheck(s->Set_DataX(dx));
            OleCheck(s->Set_DataY(dy));
        }
    }
    return c;
}

HRESULT TSurnevo::PrepareSortie(int32_t index, int32_t nombreDePoint, ICourbe2D** out) noexcept {
    // Cleared before anything can fail, so the caller does not read a stale pointer after an
    // error.
    if (out) *out = nullptr;
    return SafeCall([&] { ComOut(out, PrepareSortie_Ex(index, nombreDePoint, false)); });
}

HRESULT TSurnevo::PrepareSortieNerf(int32_t index, int32_t nombreDePoint, bool raz, ICourbe2D** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] {
        // The line stops naming the previous curve, which is therefore neither resized nor handed
        // to the output. An index out of range is left for PrepareSortie_Ex to refuse.
        if (raz && index >= 0 && index < static_cast<int32_t>(FlisteIDFSortie.size()))
            FlisteIDFSortie[static_cast<size_t>(index)] = IDF_NUL;
        ComOut(out, PrepareSortie_Ex(index, nombreDePoint, true));
    });
}
