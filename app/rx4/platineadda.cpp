/*
 * Runs conversions as a small state machine: a start empties the document's curves, then steps set
 * the DAC, read the comparator back and record a point until the result is known. Control goes
 * from SetMachineConvertion to NextSequence, whose loop calls Etape, and SetValeurCNA does the
 * writing and measuring for both algorithms. Two counters are shared: fcompteurCycleComplet
 * indexes the measured points and fCompteurPointOK the results. During step-by-step and automatic
 * lessons the curves' arrays stay locked and are written directly, so OuvertureData and
 * FermetureData must stay paired and the counters must still be valid at closing. Pauses pump
 * events, so a click can change the mode or state in mid-run, and the code checks the state again
 * after them.
 */
#include "app/graph/nomcourbe.h"
#include "app/rx4/platineadda.h"

#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/fctguid.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/configurations.h"
#include "drivers/rx4/horlogerx4.h"
#include "drivers/rx4/moteurregistrekaltorx4.h"
#include "shared/runtime.h"
#include "shared/safecall.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kUniteVolt = "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}";
constexpr const char* kSansUnite = "{00000000-0000-0000-0000-000000000000}";

std::unique_ptr<TPlatineADDA>& Instance() {
    static std::unique_ptr<TPlatineADDA> p;
    return p;
}

THorlogeReelleRX4& HorlogeReelle() {
    static THorlogeReelleRX4 h;
    return h;
}

} // namespace

// The configuration is tested on each call, so a board already made is also withheld when the flag
// is off. PlatineADDAExistante skips that test.
TPlatineADDA* PlatineADDA() {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    if (!r || !r->FDEFINE_VORSA) return nullptr;
    if (!Instance()) Instance() = std::make_unique<TPlatineADDA>();
    return Instance().get();
}

TPlatineADDA* PlatineADDAExistante() { return Instance().get(); }

void LiberePlatineADDA() { Instance().reset(); }

TPlatineADDA::TPlatineADDA() : fMoteur(std::make_unique<TMoteurRegistreKaltoRX4>()) { InitValeur(); }

TPlatineADDA::~TPlatineADDA() {
    fFrameCNA = nullptr;
    fFrameCAN = nullptr;
    // The document keeps its arrays: they are only unlocked.
    for (PSafeArray& a : fVerrous)
        if (a) {
            a->Unlock();
            a = nullptr;
        }
}

void TPlatineADDA::Avertir(int32_t p1, int32_t p2, const std::string& p3, int32_t type) {
    if (Environnement.Avertir) Environnement.Avertir(p1, p2, p3, type);
}

void TPlatineADDA::Inactif() {
    if (Environnement.TraitementInactif) Environnement.TraitementInactif();
}

// Events handled here can call back into the board, for example to ask for a stop, so a caller
// must read the mode and state again afterwards.
void TPlatineADDA::Pompe() {
    if (Environnement.TraiterMessages)
        Environnement.TraiterMessages();
    else
        PiroxTraiterMessages();
}

// A driver exception counts as an absent box, so callers may test this outside a try block.
bool TPlatineADDA::BoitierPresent() {
    try {
        return fMoteur->RX4().Present();
    } catch (const std::exception&) {
        return false;
    }
}

// Puts the lesson settings and the counter back to their defaults, but leaves fValeurCNA, the
// curves and their locks alone. The state is assigned directly, so none of the closing work of
// SetMachineConvertion takes place.
void TPlatineADDA::InitValeur() {
    fcompteurCycleComplet = 0;
    fModeDacSeul = false;
    FMachineConvertion = MC_Idle;
    // Through ValeurSA1 this gives 4762 x 5.25 / 10000 = 2.50 on DAC 0.
    fValeurSA1Numerique = 4762;
    FVitesse = 50;
    fPresent = false;
    fMode4Bit = false;
    fComparateur = false;
    FModePermanent = false;
    FMode = TM_Automatique;
    FAlgorithme = TA_Approximation;
    FTypeSortie = TSP_Constante;
    // The panels are told below: the next reading compares with these values.
    fMemPresent = fPresent;
    fMemComparateur = fComparateur;
    fMemMode4Bit = fMode4Bit;
    if (fFrameCNA) {
        fFrameCNA->MAJValeurCNA();
        fFrameCNA->MAJPresent();
        fFrameCNA->MAJMode4Bit();
        fFrameCNA->MAJModeEtAlgorithme();
    }
    if (fFrameCAN) {
        fFrameCAN->MAJPresent();
        fFrameCAN->MAJModeEtAlgorithme();
        fFrameCAN->MAJComparateur();
        fFrameCAN->MAJVitesse();
        fFrameCAN->MAJMachineEtat();
        fFrameCAN->MAJSortie();
    }
}

// Sets up the ports and DAC 0 again after the box was absent. The flag is cleared first: if a
// write throws, the handler in LectureEtatVorsa raises it again and the next reading retries.
void TPlatineADDA::MajCarte() {
    fForceMAJCarte = false;
    fMoteur->Port_B_Output(true, true);
    // 48 is 0x30, bits 4 and 5, the two bits that the presence test in LectureEtatVorsa drives
    // with i * 16.
    fMoteur->SetPort_C_Output(48);
    fMoteur->SetDAC_Reel(0, ValeurSA1());
}

// Refreshes presence, 4-bit mode and comparator, then tells the panels what changed. The fast
// form, used by SetValeurCNA at each step, skips the presence test and relies on the last
// fPresent.
void TPlatineADDA::LectureEtatVorsa(bool aFast) {
    try {
        if (!BoitierPresent()) {
            InitValeur();
        } else {
            if (fForceMAJCarte) MajCarte();
            if (!aFast) {
                // The values 0, 16, 32 and 48 are written to port C in turn and bit 2 is read back
                // with weights 1, 2, 4 and 8. The board is present when the bit is low for the
                // first and high for the other three: 0 + 2 + 4 + 8 = 14.
                int somme = 0;
                for (int i = 0; i < 4; ++i) {
                    fMoteur->SetPort_C(static_cast<uint8_t>(i * 16));
                    somme += (fMoteur->Port_C() >> 2 & 1) << i;
                }
                fPresent = somme == 14;
            }
            if (fPresent) {
                // Bit 0 is active low for the 4-bit mode and bit 1 is the comparator: a reading of
                // 2 means 4-bit with the comparator on, 3 means 8-bit with it on.
                const uint8_t c = fMoteur->Port_C();
                fMode4Bit = !(c & 1);
                fComparateur = c & 2;
            } else {
                // InitValeur also aligns the fMem values and tells the panels itself, so the
                // comparisons below find no difference in this case.
                InitValeur();
                fForceMAJCarte = true;
            }
        }
    } catch (const std::exception&) {
        // The box left while it was read: as absent.
        InitValeur();
        fForceMAJCarte = true;
    }
    if (fPresent != fMemPresent) {
        if (fFrameCNA) fFrameCNA->MAJPresent();
        if (fFrameCAN) fFrameCAN->MAJPresent();
    }
    if (fComparateur != fMemComparateur && fFrameCAN) fFrameCAN->MAJComparateur();
    if (fMode4Bit != fMemMode4Bit) {
        // Stored before the value is set again, because SetValeurCNA makes a fast reading that
        // would otherwise see the same change and tell the panel twice.
        fMemMode4Bit = fMode4Bit;
        // Entering 4-bit mode rounds the value down to a multiple of 16: 200 becomes 200 / 16 =
        // 12, then 12 x 16 = 192. Leaving it keeps the value.
        SetValeurCNAModeActu(ValeurCNAModeActu());
        if (fFrameCNA) fFrameCNA->MAJMode4Bit();
    }
    fMemPresent = fPresent;
    fMemComparateur = fComparateur;
    fMemMode4Bit = fMode4Bit;
}

// Writes the DAC, reads the comparator's answer and records one point at the current counter. The
// flag drops nested calls, which come from a panel's edit or from the mode change in
// LectureEtatVorsa.
void TPlatineADDA::SetValeurCNA(int v) {
    if (fEcritureCNA) return;
    fEcritureCNA = true;
    // On each way out, exceptions included, the flag is released and the panel shows the value
    // really held, which also corrects an edit that was clamped.
    struct TFin {
        TPlatineADDA& p;
        ~TFin() {
            p.fEcritureCNA = false;
            if (p.fFrameCNA) p.fFrameCNA->MAJValeurCNA();
        }
    } fin{*this};
    // An unchanged value records no point. Callers that need a fresh measurement of the same value
    // first set fValeurCNA to -1.
    if (v == fValeurCNA) return;
    fValeurCNA = std::clamp(v, 0, 255);
    if (!BoitierPresent()) return;
    // In 4-bit mode the low four bits never reach the port: 0xC8 goes out as 0xC0.
    fMoteur->SetPort_B(static_cast<uint8_t>(fMode4Bit ? (fValeurCNA & 0xF0) : fValeurCNA));
    // Must come after the write and before the measurement, so that the recorded comparator
    // answers the new value. If the box has gone, it also resets the counter, which is why n is
    // read afterwards.
    LectureEtatVorsa(true);
    const int32_t n = fcompteurCycleComplet;
    MesureEtEnregistre(n);
    // Curve 2 is left out: FinSequence records and announces the result. In DAC-only mode just EA0
    // is measured.
    const bool mesurees[4] = {true, !fModeDacSeul, false, !fModeDacSeul};
    // Nothing is announced at n = 0; point 0 is announced together with point 1.
    if (n == 1)
        for (int i : {0, 1, 3})
            if (mesurees[i]) Avertir(0, i == 0 ? 1 : 0, fListeGuid[static_cast<size_t>(i)], 17);
    if (n > 0)
        for (int i : {0, 1, 3})
            if (mesurees[i]) Avertir(n, 0, fListeGuid[static_cast<size_t>(i)], 17);
    ++fcompteurCycleComplet;
    Inactif();
}

// Reads both inputs under one latch and stores point n, through the locked arrays when they are
// open, otherwise through Set_Point. A curve whose pointers are null is skipped.
void TPlatineADDA::MesureEtEnregistre(int32_t n) {
    fMoteur->SetLatchLectureDirecte(true);
    const int r0 = fMoteur->LectureDirecteVoie(0);
    const int r1 = fMoteur->LectureDirecteVoie(1);
    fMoteur->SetLatchLectureDirecte(false);
    const double y[4] = {fMoteur->EA_BinToVolt(r0, 0, TG_10v, false), fMoteur->EA_BinToVolt(r1, 1, TG_10v, false), 0,
                         fComparateur ? 1.0 : 0.0};
    const int courbes[3] = {0, 1, 3};
    if (fAvecOuvertureDesDatas) {
        // Past the arrays' size nothing is written (a new lesson starts before that).
        if (n < 0 || n >= TailleCourbes) return;
        for (int i : courbes) {
            if (i != 0 && fModeDacSeul) continue;
            const auto k = static_cast<size_t>(i);
            if (!fListePtrX[k] || !fListePtrY[k]) continue;
            fListePtrX[k][n] = n;
            fListePtrY[k][n] = y[i];
        }
        return;
    }
    for (int i : courbes) {
        if (i != 0 && fModeDacSeul) continue;
        if (ComPtr<ICourbe2D> c = GetByIndex(i)) OleCheck(c->Set_Point(n, y[i], n, WB_FALSE));
    }
    // Reached with the arrays closed, which is how manual mode works, since OuvertureData refuses
    // to open them there.
    if (FMode == TM_Manuelle) Avertir(0, 0, std::string(), 4);
}

// The ramp climbs from 0 to full scale, 255 or 15 increments; the successive approximations take
// one step per bit, 8 or 4.
int TPlatineADDA::NombreDePas() const {
    if (FAlgorithme == TA_SimpleRampe) return fMode4Bit ? 15 : 255;
    return fMode4Bit ? 4 : 8;
}

// An exponential scale: speed 100 gives 0 ms, speed 50 gives (1.732 - 1) / 2 x 1500 = 549 ms, and
// speed 0 gives 1500 ms.
int TPlatineADDA::DureePause(int vitesse) {
    const double v = (100 - vitesse) / 100.0;
    return static_cast<int>(std::lround((std::pow(3.0, v) - 1.0) / 2.0 * 1500.0));
}

// The one path that opens and closes a lesson along with the state. Setting the current state
// again does nothing. Leaving idle prepares the lesson before the state changes, and MC_Debut goes
// straight on to the first step.
void TPlatineADDA::SetMachineConvertion(TMachineConvertion v) {
    if (v == FMachineConvertion) return;
    if (v == MC_Idle) {
        // Must precede the counter's reset below, since closing trims the measured curves to that
        // counter.
        FermetureData();
        Avertir(0, 0, std::string(), 4);
        try {
            if (BoitierPresent()) fMoteur->SetLectureDirecte(false);
        } catch (const std::exception&) {
        }
        fcompteurCycleComplet = 0;
    }
    if (FMachineConvertion == MC_Idle) {
        // The state is still idle while InitSequenceComplete runs; without this flag it would
        // close the arrays it has just opened.
        fDepart = true;
        InitSequenceComplete();
        fDepart = false;
    }
    if (v == MC_Debut) {
        // Assigned without a write to the board, so the first step starts from 0 and adds no point
        // of its own.
        fValeurCNA = 0;
        FNumeroDeCycle = 0;
    }
    FMachineConvertion = v;
    if (fFrameCAN) fFrameCAN->MAJMachineEtat();
    if (Environnement.ChangementEtat) Environnement.ChangementEtat(v);
    // From idle this runs the loop and, in automatic mode, returns when the run is over. From
    // inside the loop it merely asks for another turn.
    if (v == MC_Debut) NextSequence();
}

// In step-by-step mode the first call starts and makes step 1, and later calls make one step. In
// automatic mode a second call, arriving through the pumped events, requests a stop that the loop
// carries out. Manual mode ignores it.
void TPlatineADDA::StartStopNextSequence() {
    if (FMode == TM_PasAPas) {
        if (FMachineConvertion == MC_Idle)
            SetMachineConvertion(MC_Debut);
        else
            NextSequence();
    } else if (FMode == TM_Automatique) {
        SetMachineConvertion(FMachineConvertion == MC_Idle ? MC_Debut : MC_FinSouhaite);
    }
}

void TPlatineADDA::NextSequence() {
    // The automatic mode runs its steps and its repeated conversions in this loop, never nested.
    if (fBoucle) {
        // The outer loop takes up the request once the current step returns, so a permanent run
        // does not deepen the stack.
        fSuite = true;
        return;
    }
    fBoucle = true;
    struct TFin {
        bool& b;
        ~TFin() { b = false; }
    } fin{fBoucle};
    fSuite = true;
    while (fSuite) {
        fSuite = false;
        Etape();
        // A stop requested during the step or its pause is completed here, without recording a
        // result.
        if (FMachineConvertion == MC_FinSouhaite) FinSequence();
    }
}

// Makes step k, counted from 1. The comparator tested here is the answer to the previous step's
// value, hence k > 1: at step 1 it still belongs to an earlier conversion.
void TPlatineADDA::Etape() {
    if (FMachineConvertion == MC_Idle || FMachineConvertion == MC_FinSouhaite) return;
    if (FMachineConvertion == MC_Debut || FMachineConvertion == MC_Fin) SetMachineConvertion(MC_EnCours);
    const int k = ++FNumeroDeCycle;
    if (FMode == TM_Manuelle) return;
    const int n = NombreDePas();
    if (FAlgorithme == TA_SimpleRampe) {
        if (n < k) {
            FinSequence();
            return;
        }
        if (fComparateur && k > 1) {
            const int v = fValeurCNA;
            // Once the comparator has tripped, the ramp holds its value until the last step; -1
            // forces SetValeurCNA to measure the same value again.
            fValeurCNA = -1;
            SetValeurCNA(v);
        } else {
            SetValeurCNAModeActu(ValeurCNAModeActu() + 1);
        }
    } else {
        int v = fValeurCNA;
        // Bits are tried from the top: k = 1 sets 128, k = 2 sets 64, and so on down to 1 at k =
        // 8, or 16 at k = 4 in 4-bit mode.
        if (k <= n) v |= 1 << (8 - k);
        // The comparator says the previous trial was too high, so its bit is removed. With 128
        // tried and the comparator on, step 2 gives (128 + 64) ^ 128 = 64.
        if (fComparateur && k > 1) v ^= 1 << (9 - k);
        SetValeurCNA(v);
        // Step n + 1 tries no new bit; it only settles the last one.
        if (k >= n + 1) {
            FinSequence();
            return;
        }
    }
    if (FMode == TM_Automatique && FMachineConvertion == MC_EnCours) {
        PauseSequence();
        fSuite = true;
    }
}

// Events are pumped even when the pause is 0 ms, otherwise a run at full speed could not be
// stopped. The wait then goes on in slices of at most 10 ms.
void TPlatineADDA::PauseSequence() {
    Pompe();
    if (FMode != TM_Automatique) return;
    const int ms = DureePause(FVitesse);
    if (ms <= 0) return;
    THorlogeQ7& h = Environnement.Horloge ? *Environnement.Horloge : HorlogeReelle();
    const uint64_t fin = h.MicroSecondes() + static_cast<uint64_t>(ms) * 1000u;
    // A stop asked meanwhile ends the wait.
    while (h.MicroSecondes() < fin && FMachineConvertion != MC_FinSouhaite && FMachineConvertion != MC_Idle) {
        Pompe();
        h.Attendre(std::min<uint64_t>(10000, fin - h.MicroSecondes()));
    }
}

// With 100000 points and the 8-bit ramp, 255 + 2 places are needed, so the curves count as full
// from 99744 points on.
bool TPlatineADDA::CourbesPleines() const {
    // Room left for one more whole conversion and its result.
    return fcompteurCycleComplet + NombreDePas() + 2 > TailleCourbes || fCompteurPointOK + 1 >= TailleCourbes;
}

// Closes one conversion: moves the output SA1 on, records the result, then goes idle or starts the
// next one. Step-by-step mode always goes on, so the call that ends a conversion also makes the
// first step of the following one.
void TPlatineADDA::FinSequence() {
    NextSA();
    if (FMachineConvertion != MC_FinSouhaite) {
        const int32_t i = fCompteurPointOK;
        if (fAvecOuvertureDesDatas) {
            if (i < TailleCourbes && fListePtrX[2] && fListePtrY[2]) {
                // Results have their own index but share the abscissa of the measured curves; this
                // one falls just after the last measured point.
                fListePtrX[2][i] = fcompteurCycleComplet;
                fListePtrY[2][i] = ValeurCNAVolTheorique();
            }
        } else if (ComPtr<ICourbe2D> c = GetByIndex(2)) {
            OleCheck(c->Set_Point(fcompteurCycleComplet, ValeurCNAVolTheorique(), i, WB_FALSE));
        }
        ++fCompteurPointOK;
        Avertir(i, 0, fListeGuid[2], 17);
        // A stop asked while the result was being shown holds.
        if (FMachineConvertion != MC_FinSouhaite) SetMachineConvertion(MC_Fin);
    }
    if (FMachineConvertion == MC_FinSouhaite || (!ModePermanent() && FMode != TM_PasAPas)) {
        SetMachineConvertion(MC_Idle);
        return;
    }
    if (FMode == TM_Automatique) PauseSequence();
    // Stopped or changed during the pause.
    if (FMachineConvertion != MC_Fin) {
        if (FMachineConvertion == MC_FinSouhaite) SetMachineConvertion(MC_Idle);
        return;
    }
    if (fAvecOuvertureDesDatas && CourbesPleines()) {
        // The curves never grow past their size: this lesson's data is closed and a new one starts.
        InitSequenceComplete();
        if (Environnement.AfficheStatut)
            Environnement.AfficheStatut(i18n::_("Courbes pleines : une nouvelle série de conversions commence"));
    }
    SetMachineConvertion(MC_Debut);
}

// Computes SA1 from the point counter, with a period of 200 points when fast and 4000 otherwise.
// The sine spans 1000 to 9000; the triangle, whose b stays within -0.5 and 0.5, spans 3000 to
// 7000. A constant output is left as it was set.
void TPlatineADDA::NextSA() {
    const double m = fSortieRapide ? 200.0 : 4000.0;
    const double x = 2.0 * M_PI * fcompteurCycleComplet / m;
    const TTypeSortie_VORSA t = TypeSortie();
    double b = 0;
    if (t == TSP_Sinus) b = std::sin(x);
    if (t == TSP_Triangle) b = std::asin(std::sin(x)) / M_PI;
    if (t != TSP_Constante) SetValeurSA1Numerique(static_cast<int>(std::lround(b * 4000.0 + 5000.0)));
}

// The value is kept and shown even when the box is away or the write fails; MajCarte writes the
// value held at that time when the board is set up again.
void TPlatineADDA::SetValeurSA1Numerique(int v) {
    fValeurSA1Numerique = v;
    try {
        if (fPresent && BoitierPresent()) fMoteur->SetDAC_Reel(0, ValeurSA1());
    } catch (const std::exception&) {
    }
    if (fFrameCAN) fFrameCAN->MAJSortie();
}

// Starts a lesson from empty curves: closes the arrays, empties them, opens them at full size,
// starts the box's direct reading and records point 0. The counters are zeroed before the closing,
// which then trims to nothing.
void TPlatineADDA::InitSequenceComplete() {
    // A curve the document lost (a document opened, a curve deleted) is found again by its name.
    RetrouveLesCourbes();
    fCompteurPointOK = 0;
    fcompteurCycleComplet = 0;
    FNumeroDeCycle = 0;
    FermetureData();
    for (int i = 0; i < 4; ++i)
        if (ComPtr<ICourbe2D> c = GetByIndex(i)) {
            ComPtr<ICourbe1D> x, y;
            OleCheck(c->Get_X(x.Put()));
            OleCheck(c->Get_Y(y.Put()));
            if (x) OleCheck(x->Set_NbData(0));
            if (y) OleCheck(y->Set_NbData(0));
        }
    Avertir(0, 0, std::string(), 4);
    Inactif();
    OuvertureData();
    try {
        if (BoitierPresent()) {
            fMoteur->SetVoieActiveDirecte(3);
            fMoteur->SetLectureDirecte(true);
            fMoteur->StartAcquisitionEmission(true, false, false);
        }
    } catch (const std::exception&) {
    }
    NextSA();
    // -1 differs from any valid value, so 0 is really written and measured even if the DAC was
    // already at 0.
    fValeurCNA = -1;
    SetValeurCNA(0);
    // Idle, the curves keep their points only: a save never writes the unused part of the arrays.
    if (FMachineConvertion == MC_Idle && !fDepart) FermetureData();
}

// Grows the curves to TailleCourbes and locks their arrays so that points can be written through
// plain pointers. The arrays belong to the document; the board holds a lock, not a copy.
void TPlatineADDA::OuvertureData() {
    if (FMode == TM_Manuelle || fAvecOuvertureDesDatas) return;
    // Set before the work, so that if a call below throws, FermetureData still releases the locks
    // already taken.
    fAvecOuvertureDesDatas = true;
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<size_t>(i);
        fListePtrX[k] = fListePtrY[k] = nullptr;
        ComPtr<ICourbe2D> c = GetByIndex(i);
        if (!c) continue;
        ComPtr<ICourbe1D> v[2];
        OleCheck(c->Get_X(v[0].Put()));
        OleCheck(c->Get_Y(v[1].Put()));
        for (int j = 0; j < 2; ++j) {
            if (!v[j]) continue;
            OleCheck(v[j]->Set_NbData(TailleCourbes));
            PSafeArray a = nullptr;
            OleCheck(v[j]->Get_Data(&a));
            // An array that is missing or too short leaves its pointer null, and the writers then
            // skip that curve.
            if (!a || a->Length() < TailleCourbes) continue;
            a->Lock();
            // Two slots per curve, X then Y: the Y array of curve 2 is in slot 2 x 2 + 1 = 5.
            fVerrous[k * 2 + static_cast<size_t>(j)] = a;
            (j == 0 ? fListePtrX : fListePtrY)[k] = a->Data();
        }
    }
}

// Unlocks first, then cuts each curve to the points really written. The pointers are dropped
// before the resize, which may invalidate them. Calling it again is harmless.
void TPlatineADDA::FermetureData() {
    if (!fAvecOuvertureDesDatas) return;
    for (PSafeArray& a : fVerrous)
        if (a) {
            a->Unlock();
            a = nullptr;
        }
    fListePtrX.fill(nullptr);
    fListePtrY.fill(nullptr);
    fAvecOuvertureDesDatas = false;
    for (int i = 0; i < 4; ++i)
        if (ComPtr<ICourbe2D> c = GetByIndex(i)) {
            // The result curve has one point per conversion, hence its own counter; the minimum
            // guards against a counter beyond the arrays' size.
            const int32_t n = std::min(i == 2 ? fCompteurPointOK : fcompteurCycleComplet, TailleCourbes);
            ComPtr<ICourbe1D> x, y;
            OleCheck(c->Get_X(x.Put()));
            OleCheck(c->Get_Y(y.Put()));
            if (x) OleCheck(x->Set_NbData(n));
            if (y) OleCheck(y->Set_NbData(n));
        }
}

namespace {
// The order is the curve index used throughout: GetByIndex, fListeGuid and the arrays' slots rely
// on it. Names marked N_ are translated when used.
const struct {
    const char* nom;
    const char* unite;
    int32_t style;
    TColor couleur;
} kCourbes[4] = {{"EA0", kUniteVolt, 9, 0xFF0000},
                 {"EA1", kUniteVolt, 9, 0x0000FF},
                 {N_("Résultat du CAN"), kUniteVolt, 1, 0x008000},
                 {"Comparateur", kSansUnite, 9, 0x800000}};
} // namespace

// Makes curve i and keeps its identifier, by which the board finds it from then on. If the
// document returns no curve, the former identifier stays.
void TPlatineADDA::CreeCourbe(ICourbes2D& courbes, int i) {
    const auto k = static_cast<size_t>(i);
    ComPtr<ICourbe2D> c;
    OleCheck(courbes.CreationCourbe2DEx(i18n::_(kCourbes[k].nom), NomCourbeTraduit(N_("Cycle")), kCourbes[k].unite, kSansUnite, 0,
                                        WB_TRUE, WB_TRUE, c.Put()));
    if (!c) return;
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    if (y) {
        OleCheck(y->Set_Style(kCourbes[k].style));
        OleCheck(y->Set_Couleur(kCourbes[k].couleur));
    }
    TGUID idf{};
    OleCheck(c->Get_IDF(&idf));
    fListeGuid[k] = GUIDToString(idf);
}

// Makes four new curves without looking for existing ones; the board follows the new ones from
// here on.
void TPlatineADDA::CreationDesCourbe() {
    ComPtr<ICourbes2D> courbes = Environnement.Courbes ? Environnement.Courbes() : ComPtr<ICourbes2D>();
    if (!courbes) return;
    for (int i = 0; i < 4; ++i) CreeCourbe(*courbes, i);
}

bool TPlatineADDA::RetrouveLesCourbes() {
    ComPtr<ICourbes2D> courbes = Environnement.Courbes ? Environnement.Courbes() : ComPtr<ICourbes2D>();
    if (!courbes) return false;
    bool creees = false;
    for (int i = 0; i < 4; ++i) {
        if (GetByIndex(i)) continue;
        const auto k = static_cast<size_t>(i);
        ComPtr<ICourbe2D> c;
        // The search uses the translated name, just as CreeCourbe gives it.
        if (!Failed(courbes->RechercherCourbe(i18n::_(kCourbes[k].nom), c.Put())) && c) {
            TGUID idf{};
            OleCheck(c->Get_IDF(&idf));
            fListeGuid[k] = GUIDToString(idf);
        } else {
            CreeCourbe(*courbes, i);
            creees = true;
        }
    }
    return creees;
}

// Looks the curve up by identifier at each call and keeps no pointer, so a curve deleted from the
// document gives nullptr instead of a stale object.
ComPtr<ICourbe2D> TPlatineADDA::GetByIndex(int i) {
    if (i < 0 || i > 3 || fListeGuid[static_cast<size_t>(i)].empty()) return nullptr;
    ComPtr<ICourbes2D> courbes = Environnement.Courbes ? Environnement.Courbes() : ComPtr<ICourbes2D>();
    if (!courbes) return nullptr;
    ComPtr<ICourbe2D> c;
    if (Failed(courbes->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(fListeGuid[static_cast<size_t>(i)]),
                                               c.Put())))
        return nullptr;
    return c;
}

// The running lesson is closed under the old mode, then the new mode is set before the next lesson
// is prepared, since OuvertureData depends on it. A loop still on the stack finds the idle state
// and ends.
void TPlatineADDA::SetMode(TMode v) {
    if (v != FMode) {
        SetMachineConvertion(MC_Idle);
        FMode = v;
        InitSequenceComplete();
    }
    if (fFrameCNA) fFrameCNA->MAJModeEtAlgorithme();
    if (fFrameCAN) {
        fFrameCAN->MAJModeEtAlgorithme();
        fFrameCAN->MAJSortie();
    }
}

// Choosing the current algorithm again keeps the lesson's points and just refreshes the panel.
void TPlatineADDA::SetAlgorithme(TAlgorithme v) {
    if (v != FAlgorithme) {
        SetMachineConvertion(MC_Idle);
        InitSequenceComplete();
    }
    FAlgorithme = v;
    if (fFrameCAN) fFrameCAN->MAJModeEtAlgorithme();
}

void TPlatineADDA::SetVitesse(int v) {
    // The clamp keeps DureePause between 0 and 1500 ms. A change takes effect from the next pause.
    FVitesse = std::clamp(v, 0, 100);
    if (fFrameCAN) fFrameCAN->MAJVitesse();
}

// This getter writes: outside a permanent automatic run it puts the stored type back to constant,
// so a chosen waveform is lost once read there.
TTypeSortie_VORSA TPlatineADDA::TypeSortie() {
    if (!ModePermanent()) FTypeSortie = TSP_Constante;
    return FTypeSortie;
}

void TPlatineADDA::SetTypeSortie(TTypeSortie_VORSA v) {
    FTypeSortie = v;
    if (fFrameCAN) fFrameCAN->MAJSortie();
}

void TPlatineADDA::SetModePermanent(bool v) {
    FModePermanent = v;
    if (fFrameCAN) fFrameCAN->MAJSortie();
}

void TPlatineADDA::SetSortieRapide(bool v) {
    fSortieRapide = v;
    if (fFrameCAN) fFrameCAN->MAJSortie();
}

void TPlatineADDA::SetModeDacSeul(bool v) {
    fModeDacSeul = v;
    if (fFrameCNA)
        fFrameCNA->TitrePanneau(v ? i18n::_("Convertisseur Numérique Analogique") : i18n::_("Réseau R-2R (C.N.A.)"));
}

// The panel is not owned and must be detached with nullptr, or outlive the board's use of it. A
// new panel receives the whole current state at once.
void TPlatineADDA::SetFrameCNA(IVueCNA* f) {
    fFrameCNA = f;
    if (!f) return;
    f->MAJValeurCNA();
    f->MAJPresent();
    f->MAJMode4Bit();
    f->MAJModeEtAlgorithme();
}

void TPlatineADDA::SetFrameCAN(IVueCAN* f) {
    fFrameCAN = f;
    if (!f) return;
    f->MAJPresent();
    f->MAJModeEtAlgorithme();
    f->MAJComparateur();
    f->MAJVitesse();
    f->MAJMachineEtat();
    f->MAJSortie();
}
