/*
 * Calibrates one sensor of the box by running the steps of a loaded calibration, then programs the
 * result into the sensor. Each step measures, evaluates a formula or searches for a potentiometer
 * or PWM code, and leaves its result where later formulas can read it. Trial coefficients gather
 * in fSegmentC_Temporaire, partly mirrored in the engine's copy of segment C, while potentiometer
 * and PWM codes go to the sensor at once. A calibration is therefore loaded first, its steps are
 * run in order, and Etalonne comes last to write the segment. Acquisition modes borrowed for a
 * step are put back even when it fails.
 */
#include "drivers/usb/capteurq7.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "drivers/usb/carte_q7.h"
#include "drivers/usb/horlogeq7.h"
#include "drivers/usb/interfacehioki.h"
#include "shared/fonctioncalcul.h"
#include "shared/traitement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

using i18n::_;

namespace {
// A quiet NaN stands for "no value": it is the starting result of a formula, so ExecuteEtape
// refuses the step if the evaluation leaves it unchanged.
const double kNaN = std::bit_cast<double>(0xFFF8000000000000ull);

// Turns a caller's input number into an array index, raising an error outside 0 to 3. The methods
// using it are noexcept, so it has to be called inside their SafeCall.
size_t IndexVoie(int32_t voie) {
    if (voie < 0 || voie > 3) LeveErreurNiveau1(i18n::_("Voie de capteur inexistante (0 à 3)"));
    return static_cast<size_t>(voie);
}

// The mutex and the factory below are function-local statics, built at first use, so they can be
// used whatever order the program's other statics are initialised in.
std::mutex& VerrouFabrique() {
    static std::mutex m;
    return m;
}
TCapteurQ7::TFabriqueMultimetre& Fabrique() {
    static TCapteurQ7::TFabriqueMultimetre f;
    return f;
}

// Changes ASCII letters only, whatever the locale; the bytes of accented UTF-8 letters pass
// through untouched.
std::string Majuscules(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The first "acq_pwm(" followed by an optional "$", decimal digits and ")" (case ignored): its
// position, length and PWM value. False when there is none.
bool TrouveAcqPWM(const std::string& texte, size_t& position, size_t& longueur, int& valeur) {
    // Lowercasing byte by byte keeps the length, so positions found in this copy are valid in the
    // original text.
    const std::string minuscules = [&] {
        std::string m = texte;
        for (char& c : m)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return m;
    }();
    size_t p = 0;
    while ((p = minuscules.find("acq_pwm(", p)) != std::string::npos) {
        size_t q = p + 8;
        // The "$" selects base 16 for the digits that follow: acq_pwm($100) gives 256 where
        // acq_pwm(100) gives 100.
        bool hexa = q < texte.size() && texte[q] == '$';
        if (hexa) ++q;
        size_t debut = q;
        while (q < texte.size() && texte[q] >= '0' && texte[q] <= '9') ++q;
        if (q < texte.size() && texte[q] == ')') {
            std::string chiffres = texte.substr(debut, q - debut);
            // Empty parentheses mean 0. Cutting the text to nine digits keeps stol within a 64-bit
            // long; the test below then refuses anything longer, leading zeros included.
            long v = chiffres.empty() ? 0 : std::stol(chiffres.substr(0, 9), nullptr, hexa ? 16 : 10);
            if (v < 0 || v > 65535 || chiffres.size() > 9)
                LeveErreurNiveau1(_("Valeur de acq_pwm hors limites (0 à 65535) : ") + chiffres);
            position = p;
            // The length runs through the closing parenthesis, so that the caller can replace the
            // whole call: acq_pwm(100) at p gives 8 + 3 + 1 = 12.
            longueur = q + 1 - p;
            valeur = static_cast<int>(v);
            return true;
        }
        // This occurrence does not have the expected form: the search resumes after its opening
        // parenthesis, which guarantees progress.
        p += 8;
    }
    return false;
}
} // namespace

namespace {
// Adapts the meter's serial interface to the small open, read and close contract that ReglageSAR
// uses, so that another meter can be put in its place through the factory.
class TMultimetreHiokiQ7 final : public IMultimetreEtalonnageQ7 {
public:
    void Ouvrir(int numeroPort) override {
        fHioki.SetGenereExceptionOuverture(true);
        fHioki.SetNumPort(numeroPort);
    }
    double LireValeur() override { return fHioki.LireValeurHioki(); }
    void Fermer() override { fHioki.Ferme(); }

private:
    TInterfaceHioki fHioki;
};
} // namespace

std::unique_ptr<IMultimetreEtalonnageQ7> MultimetreHiokiQ7() {
    return std::make_unique<TMultimetreHiokiQ7>();
}

// Replaces how ReglageSAR obtains its meter, from its next search on. An empty function brings
// back the default, MultimetreHiokiQ7.
void TCapteurQ7::DefinirFabriqueMultimetre(TFabriqueMultimetre fabrique) {
    std::lock_guard<std::mutex> l(VerrouFabrique());
    Fabrique() = std::move(fabrique);
}

TCapteurQ7::TCapteurQ7(TCarte_Q7* aParent, int aIndex) : FParent(aParent), index_Capteur(aIndex) {}

TMoteurKaltoQ7& TCapteurQ7::Moteur() const {
    return FParent->Moteur();
}

// Returns the engine's own array, not a copy: writing to it changes what the next WriteSegmentC
// sends, but nothing reaches the sensor before that call. index_Capteur is not checked here and
// must be a valid slot.
std::array<uint8_t, 64>& TCapteurQ7::SegmentCMoteur() const {
    return Moteur().fSegmentC_Capteur[static_cast<size_t>(index_Capteur)];
}

std::array<uint8_t, 64>& TCapteurQ7::SegmentBMoteur() const {
    return Moteur().fSegmentB_Capteur[static_cast<size_t>(index_Capteur)];
}

void TCapteurQ7::Attendre(int ms) {
    // The test matters before the cast: a negative delay converted to uint64_t would become an
    // enormous wait. The wait goes through the driver's clock, so an installed clock decides how
    // it passes.
    if (ms > 0) HorlogeQ7().AttendreMs(static_cast<uint64_t>(ms));
}

HRESULT TCapteurQ7::Get_ReglageAmpliUser(int32_t voie, int32_t* out) noexcept {
    return SafeCall([&] { *out = fReglageAmpliUser[IndexVoie(voie)]; });
}

HRESULT TCapteurQ7::Get_ReglageOffsetUser(int32_t voie, int32_t* out) noexcept {
    return SafeCall([&] { *out = fReglageOffsetUser[IndexVoie(voie)]; });
}

HRESULT TCapteurQ7::Get_ModeAcqToByte(int32_t voie, int32_t* out) noexcept {
    return SafeCall([&] { *out = fModeAcqToByte[IndexVoie(voie)]; });
}

HRESULT TCapteurQ7::Get_ModeAcq(int32_t* out) noexcept {
    return SafeCall([&] { *out = FModeAcq; });
}

HRESULT TCapteurQ7::Set_ModeAcq(int32_t mode) noexcept {
    return SafeCall([&] {
        // FModeAcq is the mode that the temporary changes elsewhere in this class return to. It is
        // stored before the exchange, so it keeps the new value even if sending it fails.
        FModeAcq = mode;
        HorlogeQ7().AttendreMs(200);
        Moteur().CPT_ModeAcq(index_Capteur, FModeAcq);
    });
}

HRESULT TCapteurQ7::Get_ValeurEntier(int32_t* out) noexcept {
    return SafeCall([&] { *out = Moteur().CPT_ValeurVoie(index_Capteur, true); });
}

HRESULT TCapteurQ7::Get_ValeurReel(double* out) noexcept {
    return SafeCall([&] {
        TMoteurKaltoQ7& m = Moteur();
        *out = m.CPT_NumToAna(index_Capteur, false, m.CPT_ValeurVoie(index_Capteur, true));
    });
}

HRESULT TCapteurQ7::Get_NS(int32_t* out) noexcept {
    return SafeCall([&] { *out = fNS; });
}
HRESULT TCapteurQ7::Set_NS(int32_t valeur) noexcept {
    return SafeCall([&] { fNS = valeur; });
}

// Guards the coefficients before they reach a segment: a formula dividing by zero gives an
// infinity or a NaN. The second argument names the coefficient in the message.
void TCapteurQ7::CoefficientFini(double v, const std::string& quoi) {
    if (!std::isfinite(v))
        LeveErreurNiveau1(_("Étalonnage refusé : ") + quoi +
                          _(" n'est pas un nombre fini (lectures égales ou division par zéro) ; rien n'est "
                            "écrit dans le capteur"));
}

HRESULT TCapteurQ7::Etalonnage(int32_t voie, double gain, double offset) noexcept {
    return SafeCall([&] {
        size_t v = IndexVoie(voie);
        // Both values are checked before either is stored, so a refused offset does not leave a
        // new gain behind in the engine's segment.
        CoefficientFini(gain, _("le gain"));
        CoefficientFini(offset, _("le décalage"));
        TMoteurKaltoQ7& m = Moteur();
        auto& segment = SegmentCMoteur();
        // In segment C the four gains take bytes 12 to 27 and the four offsets bytes 29 to 44,
        // each a 4-byte float; input 2 has its gain at 20 and its offset at 37.
        // fSegmentC_Temporaire is not updated here, so a later Etalonne writes its own values over
        // these unless a calibration file is loaded in between.
        DefinirSingleSegment(segment, 12 + 4 * static_cast<int>(v), static_cast<float>(gain));
        DefinirSingleSegment(segment, 29 + 4 * static_cast<int>(v), static_cast<float>(offset));
        m.WriteSegmentC(index_Capteur);
    });
}

HRESULT TCapteurQ7::EnvoieModeAcq() noexcept {
    return SafeCall([&] { Moteur().CPT_ModeAcq(index_Capteur, FModeAcq); });
}

HRESULT TCapteurQ7::PasseValeur(int32_t index, double valeur) noexcept {
    return SafeCall([&] {
        // An index outside 0 to 7 is ignored without an error. These values are the ones formulas
        // read as TEMP0 to TEMP7.
        if (index >= 0 && index < 8) fTabValeurTempo[static_cast<size_t>(index)] = valeur;
    });
}

HRESULT TCapteurQ7::RecupereValeur(int32_t index, double* out) noexcept {
    return SafeCall([&] {
        // For an index outside 0 to 7 the call still succeeds and leaves *out as the caller set
        // it.
        if (index >= 0 && index < 8) *out = fTabValeurTempo[static_cast<size_t>(index)];
    });
}

HRESULT TCapteurQ7::InitConstante() noexcept {
    return SafeCall([&] { fTabConstanteCalcul.clear(); });
}

HRESULT TCapteurQ7::PasseConstante(const std::string& nom, double valeur) noexcept {
    return SafeCall([&] {
        // Names are stored in capitals so that "k" and "K" are one constant; passing a name again
        // replaces its value instead of adding a second entry.
        std::string n = Majuscules(nom);
        for (TConstanteCalcul& c : fTabConstanteCalcul)
            if (c.Nom == n) {
                c.Valeur = valeur;
                return;
            }
        fTabConstanteCalcul.push_back({n, valeur});
    });
}

HRESULT TCapteurQ7::ChargeFichierEtalonnage(const std::string& nomFichier) noexcept {
    return SafeCall([&] {
        // The file is read first, so a failure there leaves the working segment alone. The copy
        // then makes the steps start from the engine's segment C, and whatever they do not set
        // goes back unchanged when Etalonne writes all 64 bytes.
        FEtalonnageCPT_Q7.LireFichier(nomFichier);
        std::memcpy(&fSegmentC_Temporaire, SegmentCMoteur().data(), 64);
    });
}

HRESULT TCapteurQ7::ChargeDataEtalonnage(const std::string& xml) noexcept {
    return SafeCall([&] { FEtalonnageCPT_Q7.ChargeData(xml); });
}

HRESULT TCapteurQ7::Etalonne() noexcept {
    return SafeCall([&] {
        // All eight coefficients are checked before the copy, so a bad one leaves both the
        // engine's segment and the sensor as they were.
        for (int v = 0; v < 4; ++v) {
            CoefficientFini(fSegmentC_Temporaire.Ampli_Voie_User[v], _("le gain"));
            CoefficientFini(fSegmentC_Temporaire.Offset_Voie_User[v], _("le décalage"));
        }
        std::memcpy(SegmentCMoteur().data(), &fSegmentC_Temporaire, 64);
        Moteur().WriteSegmentC(index_Capteur);
    });
}

// ---------------------------------------------------------------- measurements

double TCapteurQ7::MoyenneBrute(int n) {
    // Averages n readings and divides by 4 as well, the scale MesureAnalogiqueUsine also applies
    // with its 20 for five readings: five readings adding up to 10240 give 512. n must be above
    // zero, since 0 would give 0/0.
    double somme = 0;
    for (int k = 0; k < n; ++k) somme += Moteur().CPT_ValeurVoie(index_Capteur, false);
    return somme / (4.0 * n);
}

double TCapteurQ7::MesureAnalogiqueUsine(int mode) {
    double somme = 0;
    for (int k = 0; k < 5; ++k) somme += Moteur().CPT_ValeurVoie(index_Capteur, false);
    return Moteur().CPT_NumToAnaEx(somme / 20.0, index_Capteur, true, mode);
}

HRESULT TCapteurQ7::ValeurAnalogiqueEtalonnage(int32_t mode, double* out) noexcept {
    return SafeCall([&] {
        TMoteurKaltoQ7& m = Moteur();
        try {
            // The mode is borrowed for this measurement: FModeAcq does not change, and it is sent
            // again on success and on failure alike. The catch covers the mode change too, as it
            // may have taken effect before failing.
            m.CPT_ModeAcq(index_Capteur, mode);
            *out = MesureAnalogiqueUsine(mode);
        } catch (...) {
            m.CPT_ModeAcq(index_Capteur, FModeAcq);
            throw;
        }
        m.CPT_ModeAcq(index_Capteur, FModeAcq);
    });
}

// Evaluates a step's formula after measuring the acq_pwm calls it contains and binding the working
// values to variables. The evaluation can drive the hardware: each acq_pwm(n) moves the PWM and
// costs two waits of 4 s. ReglageSAR evaluates the formula again at each trial code, so these
// waits add up there.
double TCapteurQ7::EvalueFormuleEtape(const TEtape_EtalonnageCapteurQ7& etape) {
    ITraitement* traitement = FParent ? FParent->FTraitement.Get() : nullptr;
    if (!traitement) LeveErreurNiveau1(_("Calcul impossible : la bibliothèque de traitement n'est pas chargée"));
    ComPtr<IFonctionCalcul> f;
    OleCheck(traitement->CoFonctionCalcul(f.Put()));
    std::string texte = etape.FormuleMath;
    // Formulas may be typed with a decimal comma; the replacement applies to every comma in the
    // text.
    std::replace(texte.begin(), texte.end(), ',', '.');
    // Each acq_pwm(n) is measured in its own pass, first to last, and named Val1, Val2...
    std::vector<double> mesures;
    size_t position = 0, longueur = 0;
    int pwm = 0;
    // Each pass replaces the first call left with its variable name, so the loop ends when none
    // remains: "acq_pwm(0)-acq_pwm(100)" becomes "Val1-acq_pwm(100)", then "Val1-Val2".
    while (TrouveAcqPWM(texte, position, longueur, pwm)) {
        mesures.push_back(0);
        texte.replace(position, longueur, "Val" + std::to_string(mesures.size()));
        Moteur().CPT_ControlePWM(index_Capteur, pwm);
        Attendre(4000);
        mesures.back() = MoyenneBrute50();
        // Puts the PWM back to the working value and lets it settle, so that the next acq_pwm or
        // the step's own measurement does not start from the test level.
        Moteur().CPT_ControlePWM(index_Capteur, fSegmentC_Temporaire.Timmer_User);
        Attendre(4000);
    }
    OleCheck(f->Set_Formule(texte));
    for (size_t k = 0; k < mesures.size(); ++k) OleCheck(f->AffecteVariable("Val" + std::to_string(k + 1), mesures[k]));
    for (const TConstanteCalcul& c : fTabConstanteCalcul) OleCheck(f->AffecteVariable(c.Nom, c.Valeur));
    for (size_t k = 0; k < 8; ++k) OleCheck(f->AffecteVariable("TEMP" + std::to_string(k), fTabValeurTempo[k]));
    for (size_t k = 0; k < 8; ++k) OleCheck(f->AffecteVariable("ECH" + std::to_string(k), fTabValeurAcquise[k]));
    // PWM, POT, A and B come from the working segment, so a formula sees what earlier steps
    // stored. During a search they keep the values from before it, because ReglageSAR stores its
    // code at the end.
    OleCheck(f->AffecteVariable("PWM", fSegmentC_Temporaire.Timmer_User));
    for (size_t k = 0; k < 8; ++k)
        OleCheck(f->AffecteVariable("POT" + std::to_string(k), fSegmentC_Temporaire.Potar_User[k]));
    for (size_t k = 0; k < 4; ++k) {
        OleCheck(f->AffecteVariable("A" + std::to_string(k), fSegmentC_Temporaire.Ampli_Voie_User[k]));
        OleCheck(f->AffecteVariable("B" + std::to_string(k), fSegmentC_Temporaire.Offset_Voie_User[k]));
    }
    double r = kNaN;
    OleCheck(f->Convertir(0, &r));
    return r;
}

// ---------------------------------------------------------------- steps

void TCapteurQ7::Applique(int potentiometre, int code) {
    // Sends a trial code without recording it in fSegmentC_Temporaire, unlike
    // AppliquePotentiometre, which does both.
    if (potentiometre == PR_PWM)
        Moteur().CPT_ControlePWM(index_Capteur, code);
    else
        Moteur().CPT_POTARControle(index_Capteur, potentiometre, code);
}

void TCapteurQ7::AppliquePotentiometre(int potentiometre, double valeur) {
    // Rounding and clamping come before the cast because converting an out-of-range double to int
    // is undefined: 70.2 becomes 63 for a potentiometer and -3 becomes 0. Clamping does not remove
    // a NaN, so callers must refuse it first, as ExecuteEtape does.
    double arrondi = std::nearbyint(valeur);
    if (potentiometre == PR_PWM) {
        int code = static_cast<int>(std::clamp(arrondi, 0.0, 65535.0));
        fSegmentC_Temporaire.Timmer_User = static_cast<uint16_t>(code);
        Moteur().CPT_ControlePWM(index_Capteur, code);
    } else if (potentiometre >= 0 && potentiometre < 8) {
        int code = static_cast<int>(std::clamp(arrondi, 0.0, 63.0));
        fSegmentC_Temporaire.Potar_User[potentiometre] = static_cast<uint8_t>(code);
        Moteur().CPT_POTARControle(index_Capteur, potentiometre, code);
    }
}

HRESULT TCapteurQ7::ValideEtape(int32_t index) noexcept {
    return SafeCall([&] {
        const TEtape_EtalonnageCapteurQ7& etape = FEtalonnageCPT_Q7.Etape(index);
        // A step either keeps the current mode or names its own, in an enumeration one above the
        // engine's mode numbers, hence the -1.
        int modeEtape = etape.ModeAcq == MA_Defaut ? FModeAcq : static_cast<int>(etape.ModeAcq) - 1;
        bool change = modeEtape != FModeAcq;
        if (change) Moteur().CPT_ModeAcq(index_Capteur, modeEtape);
        try {
            ExecuteEtape(etape, modeEtape);
        } catch (...) {
            // FModeAcq still holds the mode from before the step, so sending it undoes the change
            // before the error goes on to the caller.
            if (change) Moteur().CPT_ModeAcq(index_Capteur, FModeAcq);
            throw;
        }
        if (change) Moteur().CPT_ModeAcq(index_Capteur, FModeAcq);
    });
}

void TCapteurQ7::ExecuteEtape(const TEtape_EtalonnageCapteurQ7& etape, int modeEtape) {
    switch (etape.TypeEtape) {
    case TE_Calcul: {
        double v = EvalueFormuleEtape(etape);
        if (std::isnan(v)) LeveErreurNiveau1("VALEUR NAN !!!");
        // The target decides where the result goes. Potentiometers and PWM act on the sensor at
        // once; gains and offsets go into both the working and the engine's segment, which reach
        // the sensor at the next WriteSegmentC; TEMP values are kept for later formulas.
        int cible = etape.CibleResultat;
        if (cible >= CR_Pot0 && cible <= CR_Pot7) {
            AppliquePotentiometre(cible - CR_Pot0, v);
        } else if (cible == CR_PWM) {
            AppliquePotentiometre(PR_PWM, v);
        } else if (cible >= CR_A0 && cible <= CR_A3) {
            CoefficientFini(v, _("le gain"));
            int voie = cible - CR_A0;
            fSegmentC_Temporaire.Ampli_Voie_User[voie] = static_cast<float>(v);
            DefinirSingleSegment(SegmentCMoteur(), 12 + 4 * voie, static_cast<float>(v));
        } else if (cible >= CR_B0 && cible <= CR_B3) {
            CoefficientFini(v, _("le décalage"));
            int voie = cible - CR_B0;
            fSegmentC_Temporaire.Offset_Voie_User[voie] = static_cast<float>(v);
            DefinirSingleSegment(SegmentCMoteur(), 29 + 4 * voie, static_cast<float>(v));
        } else if (cible >= CR_Temp0 && cible <= CR_Temp7) {
            fTabValeurTempo[static_cast<size_t>(cible - CR_Temp0)] = v;
        }
        Attendre(etape.TempsEtablissement);
        break;
    }
    case TE_ControleSAR:
        Attendre(10);
        ReglageSAR(etape, modeEtape);
        break;
    case TE_ControleDirect:
        if (etape.PotentiometreARegler != PR_AUCUN) {
            double v = EvalueFormuleEtape(etape);
            if (std::isnan(v)) LeveErreurNiveau1("VALEUR NAN !!!");
            AppliquePotentiometre(etape.PotentiometreARegler, v);
        }
        Attendre(etape.TempsEtablissement);
        break;
    case TE_Acquisition: {
        // The settling time comes before the measurement here, whereas the calculation and direct
        // steps wait after acting, to leave the sensor settled for the next step.
        Attendre(etape.TempsEtablissement);
        double v = etape.TypeReglage == TR_Numerique ? MoyenneBrute50() : MesureAnalogiqueUsine(modeEtape);
        int cible = etape.CibleResultat;
        if (cible >= CR_Ech0 && cible <= CR_Ech7) fTabValeurAcquise[static_cast<size_t>(cible - CR_Ech0)] = v;
        break;
    }
    case TE_ZeroKIVO:
        // The zero is searched with potentiometer 7 at code 32, then its 64 codes are swept at
        // that zero. The sweep ends with the potentiometer at 63, and its table is what
        // TE_GainKIVO works from, so this step has to come first.
        Moteur().CPT_POTARControle(index_Capteur, 7, 32);
        Attendre(10);
        ReglageSAR(etape, modeEtape);
        BalayageZeroKIVO();
        break;
    case TE_GainKIVO:
        Attendre(10);
        BalayageGainKIVO();
        break;
    }
}

double TCapteurQ7::MesureReglage(const TEtape_EtalonnageCapteurQ7& etape, int modeEtape,
                                 IMultimetreEtalonnageQ7* multimetre) {
    // The meter must be non-null for TR_HIOKI and is unused otherwise. TR_KIVO has no single
    // reading: ReglageSAR hands it to ReglageGainKIVO before getting here.
    switch (etape.TypeReglage) {
    case TR_Numerique: return MoyenneBrute50();
    case TR_Analogique: return MesureAnalogiqueUsine(modeEtape);
    case TR_HIOKI: return multimetre->LireValeur();
    case TR_Dumi: return MesureNiveauSonore(modeEtape);
    case TR_KIVO: break;
    }
    return kNaN;
}

// Finds by successive approximation the code whose reading meets the step's formula, trying bits
// from the highest down. It then tries one neighbouring code and keeps whichever suits TypeSAR,
// and records the code in the working segment.
void TCapteurQ7::ReglageSAR(const TEtape_EtalonnageCapteurQ7& etape, int modeEtape) {
    if (etape.TypeReglage == TR_KIVO) {
        ReglageGainKIVO(etape);
        return;
    }
    if (etape.PotentiometreARegler == PR_AUCUN)
        LeveErreurNiveau1(_("Fichier d'étalonnage refusé : ") +
                          _("réglage par approximations successives sans potentiomètre ni PWM"));
    if (etape.TypeReglage == TR_Dumi) VerifieNiveauSonorePossible();
    std::unique_ptr<IMultimetreEtalonnageQ7> multimetre;
    if (etape.TypeReglage == TR_HIOKI) {
        TFabriqueMultimetre fabrique;
        {
            std::lock_guard<std::mutex> l(VerrouFabrique());
            // The factory is copied under the lock and called outside it, so a slow factory, or
            // one that calls DefinirFabriqueMultimetre, does not block on this mutex.
            fabrique = Fabrique();
        }
        multimetre = fabrique ? fabrique() : MultimetreHiokiQ7();
        if (!multimetre)
            LeveErreurNiveau1(_("Impossible d'initialiser la communication avec le Hioki sur ce port"));
        multimetre->Ouvrir(1);
    }
    // Closes the meter on every way out from here on, errors included. A failure to close is
    // swallowed because an exception leaving a destructor would end the program.
    struct TFerme {
        IMultimetreEtalonnageQ7* m;
        ~TFerme() {
            if (m) try {
                    m->Fermer();
                } catch (...) {
                }
        }
    } ferme{multimetre.get()};

    const int p = etape.PotentiometreARegler;
    const bool montant = etape.ReglageSensMontant;
    const int bits = p == PR_PWM ? 16 : 6;
    // Reading minus target: negative means the reading is still too low. The target is evaluated
    // anew each time, since its formula may itself measure.
    auto ecart = [&] {
        double cible = EvalueFormuleEtape(etape);
        return MesureReglage(etape, modeEtape, multimetre.get()) - cible;
    };
    int c = 0;
    double d = 0;
    for (int i = bits - 1; i >= 0; --i) {
        c += 1 << i;
        // The previous bit is judged here, one pass late, while the next one is being set. With a
        // rising adjustment, if code 32 read too high, the second trial is 32 + 16 - 32 = 16; if
        // it read too low, the trial is 48.
        if (i < bits - 1 && ((d < 0) != montant)) c &= ~(1 << (i + 1));
        Applique(p, c);
        // The first bit makes the largest jump and gets the full settling time, the second half of
        // it and the others a third.
        Attendre(etape.TempsEtablissement / std::min(std::max(bits - i, 1), 3));
        d = ecart();
    }
    const int c0 = c;
    // The last bit has been set but not judged. The neighbour lies on the side that brings the
    // reading towards the target, so the two codes normally straddle it.
    c = ((d < 0) != montant) ? c - 1 : c + 1;
    Applique(p, c);
    Attendre(etape.TempsEtablissement / 3);
    const double d2 = ecart();
    bool retour = false;
    // Decides whether to return to c0. With d = -2 and d2 = 1, TS_PlusPres keeps the neighbour as
    // the nearer, while TS_Inferieure returns because d2 is above the target. With d = 2 and d2 =
    // -1, TS_Superieur returns because d2 is not above it.
    switch (etape.TypeSAR) {
    case TS_PlusPres: retour = std::fabs(d2) > std::fabs(d); break;
    case TS_Inferieure: retour = (std::fabs(d2) > std::fabs(d) && d <= 0) || d2 > 0; break;
    case TS_Superieur: retour = (std::fabs(d2) > std::fabs(d) && d > 0) || d2 <= 0; break;
    }
    if (retour) {
        c = c0;
        Applique(p, c);
    }
    // Measures once more at the code finally kept and publishes the value as the constant DUMI for
    // the formulas of later steps. No meter is needed, as this branch runs for TR_Dumi alone.
    if (etape.TypeReglage == TR_Dumi) OleCheck(PasseConstante("DUMI", MesureReglage(etape, modeEtape, nullptr)));
    if (p == PR_PWM)
        fSegmentC_Temporaire.Timmer_User = static_cast<uint16_t>(std::clamp(c, 0, 65535));
    else if (p >= 0 && p < 8)
        fSegmentC_Temporaire.Potar_User[p] = static_cast<uint8_t>(std::clamp(c, 0, 63));
}

void TCapteurQ7::ReglageGainKIVO(const TEtape_EtalonnageCapteurQ7& etape) {
    // The target is a difference of raw readings: the drop expected when the PWM goes from its
    // present level to 0xFFFE. Codes 35 to 38 of potentiometer 7 are all read at the first level,
    // then all at the second, so the 4 s PWM settling is paid once.
    const double cible = EvalueFormuleEtape(etape);
    std::array<double, 4> premiere{}, seconde{};
    for (int k = 0; k < 4; ++k) {
        Moteur().CPT_POTARControle(index_Capteur, 7, 35 + k);
        premiere[static_cast<size_t>(k)] = MoyenneBrute50();
    }
    Moteur().CPT_ControlePWM(index_Capteur, 0xFFFE);
    Attendre(4000);
    for (int k = 0; k < 4; ++k) {
        Moteur().CPT_POTARControle(index_Capteur, 7, 35 + k);
        Attendre(etape.TempsEtablissement);
        seconde[static_cast<size_t>(k)] = MoyenneBrute50();
    }
    int choisi = 0;
    // A positive error means the difference falls short of the target. For a target of 100 and
    // differences 90, 97, 104 and 112, the errors are 10, 3, -4 and -12: TS_PlusPres and
    // TS_Inferieure choose code 36, TS_Superieur code 37. The second half of each test lets a code
    // on the wanted side replace one on the wrong side even when it is farther away.
    double meilleur = cible - (premiere[0] - seconde[0]);
    for (size_t k = 1; k < 4; ++k) {
        double erreur = cible - (premiere[k] - seconde[k]);
        bool prend = false;
        switch (etape.TypeSAR) {
        case TS_PlusPres: prend = std::fabs(erreur) < std::fabs(meilleur); break;
        case TS_Inferieure:
            prend = (std::fabs(erreur) < std::fabs(meilleur) && erreur > 0) || (meilleur < 0 && erreur > 0);
            break;
        case TS_Superieur:
            prend = (std::fabs(erreur) < std::fabs(meilleur) && erreur < 0) || (meilleur > 0 && erreur < 0);
            break;
        }
        if (prend) {
            choisi = static_cast<int>(k);
            meilleur = erreur;
        }
    }
    fSegmentC_Temporaire.Potar_User[7] = static_cast<uint8_t>(35 + choisi);
    Moteur().CPT_POTARControle(index_Capteur, 7, 35 + choisi);
    Attendre(etape.TempsEtablissement);
}

void TCapteurQ7::BalayageZeroKIVO() {
    for (int code = 0; code < 64; ++code) {
        Moteur().CPT_POTARControle(index_Capteur, 7, code);
        Mesure_pH7_KIVO[static_cast<size_t>(code)] = MoyenneBrute(10);
    }
}

void TCapteurQ7::BalayageGainKIVO() {
    // TEMP7 must hold the pH of the second buffer, and the pH 7 table must already have been
    // filled by BalayageZeroKIVO.
    const double x = fTabValeurTempo[7];
    // A second buffer at pH 7 gives no slope at all.
    if (!std::isfinite(x) || x == 7.0)
        LeveErreurNiveau1(_("Étalonnage refusé : la seconde solution tampon doit avoir un pH différent de 7 "
                            "(TEMP7) ; rien n'est écrit dans le capteur"));
    for (int code = 0; code < 64; ++code) {
        Moteur().CPT_POTARControle(index_Capteur, 7, code);
        Mesure_pHx_KIVO[static_cast<size_t>(code)] = MoyenneBrute(10);
    }
    // The field ecart has two meanings: the width of the pH range for encadre, its overlap with 0
    // to 14 for recouvre. A code of -1 means nothing has been found yet.
    struct TChoix {
        int code = -1;
        double ecart = 0, a = 0, b = 0;
    } encadre, recouvre;
    for (int code = 0; code < 64; ++code) {
        const double n7 = Mesure_pH7_KIVO[static_cast<size_t>(code)];
        const double nx = Mesure_pHx_KIVO[static_cast<size_t>(code)];
        // Draws a line through both buffers: n0 is the reading extrapolated to pH 0, a the pH per
        // raw step, b the pH at raw 0. With x = 4, n7 = 512 and nx = 302, n0 = 512 - 7 × 210 / 3 =
        // 22, a = 7 / 490 ≈ 0.0143 and b ≈ -0.31.
        const double n0 = n7 - 7 * (n7 - nx) / (7 - x);
        const double a = 7 / (n7 - n0);
        const double b = -n0 * a;
        // Equal readings in both buffers: this code has no slope.
        if (!std::isfinite(a) || !std::isfinite(b)) continue;
        // The pH range spanned by 1024 raw steps. In the same example it runs from about -0.31 to
        // 14.31, so the code covers 0 to 14. Among such codes the narrowest range wins, as it
        // gives the finest pH step.
        const double bas = b, haut = b + 1024 * a;
        if (bas < 0 && haut > 14) {
            if (encadre.code < 0 || haut - bas < encadre.ecart) encadre = {code, haut - bas, a, b};
        } else {
            // For a code that does not cover the whole scale, the part of 0 to 14 it reaches: a
            // range from -1 to 12 counts 12. The largest is kept as a fallback, used when no code
            // covers everything.
            double r = std::min(haut, 14.0) - std::max(bas, 0.0);
            if (recouvre.code < 0 || r > recouvre.ecart) recouvre = {code, r, a, b};
        }
    }
    const TChoix& choix = encadre.code >= 0 ? encadre : recouvre;
    if (choix.code < 0)
        LeveErreurNiveau1(_("Étalonnage refusé : la sonde donne la même lecture dans les deux solutions "
                            "tampons ; rien n'est écrit dans le capteur"));
    fSegmentC_Temporaire.Ampli_Voie_User[0] = static_cast<float>(choix.a);
    fSegmentC_Temporaire.Offset_Voie_User[0] = static_cast<float>(choix.b);
    fSegmentC_Temporaire.Potar_User[7] = static_cast<uint8_t>(choix.code);
    DefinirSingleSegment(SegmentCMoteur(), 12, static_cast<float>(choix.a));
    DefinirSingleSegment(SegmentCMoteur(), 29, static_cast<float>(choix.b));
    // Byte 4 + 7 is potentiometer 7 in segment C. The engine's copy is kept equal to the working
    // one, and the code is sent below because the sweep left the potentiometer at 63.
    SegmentCMoteur()[4 + 7] = static_cast<uint8_t>(choix.code);
    Moteur().CPT_POTARControle(index_Capteur, 7, choix.code);
}

// ---------------------------------------------------------------- factory programming

HRESULT TCapteurQ7::InitReglageUsine(int32_t masquePotentiometres) noexcept {
    return SafeCall([&] {
        // Starts a factory adjustment from neutral values: gain 1, offset 0 and the PWM at
        // mid-scale, which is stored but not sent here. Potentiometers outside the mask keep 255
        // and are not driven; a mask of 0x81 sets 0 and 7 to code 32.
        fSegmentB_Temporaire.Timmer_Usine = 0x8000;
        std::memset(fSegmentB_Temporaire.Potar_Usine, 255, 8);
        for (int v = 0; v < 4; ++v) {
            fSegmentB_Temporaire.Ampli_Voie_Usine[v] = 1.0f;
            fSegmentB_Temporaire.Offset_Voie_Usine[v] = 0.0f;
        }
        for (int p = 0; p < 8; ++p)
            if (masquePotentiometres & (1 << p)) {
                fSegmentB_Temporaire.Potar_Usine[p] = 32;
                Moteur().CPT_POTARControle(index_Capteur, p, 32);
            }
        fSegmentC_Temporaire.Timmer_User = 0x8000;
        std::memcpy(fSegmentC_Temporaire.Potar_User, fSegmentB_Temporaire.Potar_Usine, 8);
        for (int v = 0; v < 4; ++v) {
            fSegmentC_Temporaire.Ampli_Voie_User[v] = 1.0f;
            fSegmentC_Temporaire.Offset_Voie_User[v] = 0.0f;
        }
    });
}

HRESULT TCapteurQ7::ProgrammeSegmentB(int32_t numeroSerie, WordBool f1, WordBool f2, WordBool f3, WordBool f4,
                                      WordBool f5, WordBool f6) noexcept {
    return SafeCall([&] {
        // Checked before anything is modified, so a refused coefficient leaves both segments as
        // they were.
        for (int v = 0; v < 4; ++v) {
            CoefficientFini(fSegmentC_Temporaire.Ampli_Voie_User[v], _("le gain"));
            CoefficientFini(fSegmentC_Temporaire.Offset_Voie_User[v], _("le décalage"));
        }
        const int mode = FModeAcq;
        TSegmentB& b = fSegmentB_Temporaire;
        b.NumeroSerie = static_cast<uint32_t>(numeroSerie);
        // The flags are packed in an order of their own: f1, f2 and f3 are bits 0 to 2 of the
        // first byte, but f6, f4 and f5 are bits 0 to 2 of the second. With f4 and f6 set,
        // Mode_Acq_Init is 3.
        b.Config_I2C = static_cast<uint8_t>((f1 ? 1 : 0) | (f2 ? 2 : 0) | (f3 ? 4 : 0));
        b.Mode_Acq_Init = static_cast<uint8_t>((f6 ? 1 : 0) | (f4 ? 2 : 0) | (f5 ? 4 : 0));
        fSegmentC_Temporaire.Flag_Programmation = 0;
        // The user settings reached by the steps become the factory settings, so both segments
        // leave here with the same PWM, potentiometers, gains and offsets.
        b.Timmer_Usine = fSegmentC_Temporaire.Timmer_User;
        std::memcpy(b.Potar_Usine, fSegmentC_Temporaire.Potar_User, 8);
        for (int v = 0; v < 4; ++v) {
            b.Ampli_Voie_Usine[v] = fSegmentC_Temporaire.Ampli_Voie_User[v];
            b.Offset_Voie_Usine[v] = fSegmentC_Temporaire.Offset_Voie_User[v];
        }
        // The engine's arrays are filled first because WriteSegmentC and WriteSegmentB take the
        // slot number, not the data. The 100 ms pause separates the two writes.
        std::memcpy(SegmentBMoteur().data(), &fSegmentB_Temporaire, 64);
        std::memcpy(SegmentCMoteur().data(), &fSegmentC_Temporaire, 64);
        Moteur().WriteSegmentC(index_Capteur);
        Attendre(100);
        Moteur().WriteSegmentB(index_Capteur);
        // Sends the acquisition mode again once the segments are written. OleCheck turns a failed
        // HRESULT back into an error, which would otherwise be lost here.
        OleCheck(Set_ModeAcq(mode));
    });
}
