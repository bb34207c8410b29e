/*
 * Drives the Kalto-Q7 box: identifies the card, loads its calibration, converts between raw codes
 * and physical values, and turns an acquisition request into order strings. SystemePresentEx comes
 * first, because the card type and gains it stores in the shared states decide the limits and
 * conversions used later. PreparerAcquisition then checks the request, builds fRegistreQ7 and
 * sends it, and Start picks its command from the fTypeAcquisition set during that build. Text
 * commands go through fQ7, and sampling periods are in microseconds.
 */
#include "drivers/usb/moteurkaltoq7.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "drivers/usb/horlogeq7.h"
#include "drivers/usb/liaisonftdi.h"
#include "drivers/usb/versionfirmware.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

using i18n::_;

namespace {
// A quiet NaN, returned for a channel number outside 0 to 7; it must be tested with isnan, since
// it compares unequal even to itself.
const double kNaN = std::bit_cast<double>(0xFFF8000000000000ull);

bool CommencePar(const std::string& s, const char* prefixe) { return s.rfind(prefixe, 0) == 0; }
bool ModelePlus() { return CommencePar(EtatLiaisonQ7().TypeCarteQ7, "Q7+"); }
bool VoieValide(int voie) { return voie >= 0 && voie < 8; }

// Round to nearest, halves to even.
double Arrondi(double x) { return std::nearbyint(x); }
// NaN and infinities give 0, and other values are clamped to the int range before the cast,
// because converting an out-of-range double is undefined.
int ArrondiEntier(double x) {
    double r = Arrondi(x);
    if (!std::isfinite(r)) return 0;
    return static_cast<int>(std::clamp(r, -2147483648.0, 2147483647.0));
}

// Keeps what follows the first '=', turns 0xFF bytes into spaces and trims both ends: "N= 12 "
// gives "12". Text of blanks alone gives an empty string.
std::string Nettoyer(std::string texte) {
    size_t egal = texte.find('=');
    if (egal != std::string::npos) texte.erase(0, egal + 1);
    for (char& c : texte)
        if (static_cast<unsigned char>(c) == 0xFF) c = ' ';
    size_t d = texte.find_first_not_of(" \t\r\n");
    if (d == std::string::npos) return {};
    size_t f = texte.find_last_not_of(" \t\r\n");
    return texte.substr(d, f - d + 1);
}

// Fifteen digits are 60 bits, so the value stays positive in an int64_t. "1F" gives 1 * 16 + 15 =
// 31; on failure valeur is left untouched.
bool LireHex(const std::string& texte, int64_t& valeur) {
    if (texte.empty() || texte.size() > 15) return false;
    int64_t v = 0;
    for (char c : texte) {
        int h = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (h < 0) return false;
        v = v * 16 + h;
    }
    valeur = v;
    return true;
}
} // namespace

TEtatMoteurQ7& EtatMoteurQ7() {
    static TEtatMoteurQ7 etat;
    return etat;
}

TMoteurKaltoQ7::TMoteurKaltoQ7(void* AParent) : FParent(AParent) {
    fIndexKRZ = -1;
    fQ7 = std::make_unique<TQ7_Ex>();
    // fQ7 must exist before this line, because the order memory keeps its raw pointer; the
    // destructor releases the two in the opposite order for the same reason.
    MemorisationDesOrdres = std::make_unique<TMemorisationDesOrdres>(fQ7.get());
    for (size_t s = 0; s < 4; ++s) fCapteurs[s] = &fCapteursPropres[s];
}

TMoteurKaltoQ7::~TMoteurKaltoQ7() {
    MemorisationDesOrdres.reset();
    fQ7.reset();
}

void TMoteurKaltoQ7::DefinirCapteur(int slot, ICapteurSlotQ7* capteur) {
    if (slot < 0 || slot > 3) return;
    // A null sensor puts the slot back on the engine's own one. Only the address is kept, so a
    // sensor passed in must outlive its use here.
    fCapteurs[static_cast<size_t>(slot)] = capteur ? capteur : &fCapteursPropres[static_cast<size_t>(slot)];
}

// ---------------------------------------------------------------- calibration and identity

double TMoteurKaltoQ7::MinVolts(int voie) {
    // The range of channels 0 to 2 depends on TypeCarteQ7, so DeduireTypeCarte must have run for
    // the limits to fit the connected card.
    static const double plus[8] = {-11, -11, -11, -0.1, 0, 0, 0, 0};
    static const double autre[8] = {-25, -25, -25, -0.1, 0, 0, 0, 0};
    if (!VoieValide(voie)) return kNaN;
    return ModelePlus() ? plus[voie] : autre[voie];
}

double TMoteurKaltoQ7::MaxVolts(int voie) {
    static const double plus[8] = {11, 11, 11, 0.1, 1024, 1024, 1024, 1024};
    static const double autre[8] = {25, 25, 25, 0.1, 1024, 1024, 1024, 1024};
    if (!VoieValide(voie)) return kNaN;
    return ModelePlus() ? plus[voie] : autre[voie];
}

void TMoteurKaltoQ7::CalibrationParDefaut() {
    TEtatMoteurQ7& m = EtatMoteurQ7();
    for (int i = 0; i < 8; ++i) {
        // Draws a straight line from raw 0 at MinVolts to MaxBrut at MaxVolts, so the offset comes
        // out as the minimum, -25 for channel 0 on a card that is not a Q7+.
        double g = (MaxVolts(i) - MinVolts(i)) / (MaxBrut(i) - 0);
        m.Gain[static_cast<size_t>(i)] = g;
        m.Offset[static_cast<size_t>(i)] = MaxVolts(i) - MaxBrut(i) * g;
    }
    m.GainDAC = 380.93023255813955;
    m.OffsetDAC = 2047.5;
    // This asks the box with a command, so even the default calibration causes traffic on the
    // link; without an answer the text is "---".
    m.VersionFirmware = VersionFirmware();
}

std::string TMoteurKaltoQ7::DeduireTypeCarte(const std::string& numeroSerie) {
    std::string t;
    if (CommencePar(numeroSerie, "Q7B"))
        t = "Q7B";
    else if (CommencePar(numeroSerie, "Q7-6+"))
        t = "Q7+6MHz";
    else if (CommencePar(numeroSerie, "Q7-0.5+"))
        t = "Q7+500kHz";
    else if (CommencePar(numeroSerie, "Q7-2+"))
        t = "Q7+2MHz";
    else if (CommencePar(numeroSerie, "Q7-"))
        t = "Q7-";
    else
        t = "---";
    // Stored for the whole driver: voltage limits, minimum periods and calibration checks read the
    // type from here.
    EtatLiaisonQ7().TypeCarteQ7 = t;
    return t;
}

void TMoteurKaltoQ7::ChargerCalibration() {
    TEtatMoteurQ7& m = EtatMoteurQ7();
    // Fills the eight channels first: the record covers channels 0 to 3 only, so 4 to 7 keep these
    // values.
    CalibrationParDefaut();
    TCalibrageQ7 c;
    fQ7->ReadCalibration(c);
    std::string type = DeduireTypeCarte(c.TexteNumeroSerie());
    bool invalide = !(CommencePar(type, "Q7-") || CommencePar(type, "Q7B") || CommencePar(type, "Q7+"));
    double ampli[4], offset[4];
    for (int i = 0; i < 4; ++i) {
        ampli[i] = c.AmpliCan[i];
        offset[i] = c.OffsetCan[i];
    }
    // Both comparisons are false for NaN, so a NaN coefficient counts as out of range.
    auto dans = [](double v, double a, double b) { return v >= a && v <= b; };
    // In Q7B mode the input coefficients are taken without range checks; only the DAC pair is
    // still tested below.
    if (!invalide && !EtatLiaisonQ7().ModeQ7B) {
        if (CommencePar(type, "Q7+")) {
            bool lu = false;
            double version = LireVersionFirmware(m.VersionFirmware, lu);
            if (!lu)
                LeveErreurNiveau1(_("Version du firmware illisible : ") + m.VersionFirmware);
            if (version < 3.0) {
                invalide = !(dans(ampli[0], 0.01, 0.02) && dans(offset[0], -30, -20));
            } else {
                for (int i = 0; i < 3; ++i) {
                    // A record made for the +-25 V scale is brought to the +-10 V scale.
                    if (dans(offset[i], -30, -20)) {
                        // A gain of 0.0125 becomes 0.005 and an offset of -25 becomes -10, which
                        // both fall inside the ranges tested next.
                        ampli[i] /= 2.5;
                        offset[i] /= 2.5;
                    }
                    invalide = invalide || !(dans(ampli[i], 0.004, 0.008) && dans(offset[i], -12, -8));
                }
            }
        } else {
            for (int i = 0; i < 3; ++i)
                invalide = invalide || !(dans(ampli[i], 0.01, 0.02) && dans(offset[i], -30, -20));
        }
        invalide = invalide || !(dans(ampli[3], 0.00004, 0.0001) && dans(offset[3], -0.2, 0));
    }
    // The DAC pair is judged apart: when it alone is out of range, its defaults are used and the
    // input gains of the record are kept.
    bool dacInvalide = true;
    if (!invalide) dacInvalide = !(dans(c.AmpliDac, 300, 400) && dans(c.OffsetDac, 2000, 2100));
    if (invalide) {
        // Computed again because the card type may have changed since the first call, and with it
        // the limits of channels 0 to 2.
        CalibrationParDefaut();
        return;
    }
    for (size_t i = 0; i < 4; ++i) {
        m.Gain[i] = ampli[i];
        m.Offset[i] = offset[i];
    }
    m.GainDAC = dacInvalide ? 380.93023255813955 : c.AmpliDac;
    m.OffsetDAC = dacInvalide ? 2047.5 : c.OffsetDac;
}

bool TMoteurKaltoQ7::SystemePresentEx(bool aQ7_et_Q7B) {
    DefinirBoitierMuet(false);
    TEtatMoteurQ7& m = EtatMoteurQ7();
    TEtatLiaisonQ7& l = EtatLiaisonQ7();
    // A newly opened link may lead to another box, so the flag forces identification and
    // calibration to be done again.
    if (!fQ7->DriverOK()) {
        OuvrirLiaisonQ7();
        m.ReinitNecessaire = true;
        if (!l.LiaisonOuverte) return false;
    }
    if (FileReceptionFTDI() != FT_OK) {
        m.ReinitNecessaire = true;
        fQ7->Reset();
    }
    // When no reinitialisation is due, the box is taken as present on the queue status alone, with
    // no command sent to it.
    bool present = true;
    if (m.ReinitNecessaire) {
        ChargerCalibration();
        present = fQ7->Present();
    }
    if (present && m.ReinitNecessaire) {
        TCalibrageQ7 c;
        fQ7->ReadCalibration(c);
        std::string type = DeduireTypeCarte(c.TexteNumeroSerie());
        // Without aQ7_et_Q7B the serial number must fit the current mode: "Q7B" in Q7B mode, "Q7-"
        // or "Q7+" otherwise. The undetermined type "---" is refused in both.
        if (!aQ7_et_Q7B) {
            if (l.ModeQ7B)
                present = CommencePar(type, "Q7B");
            else
                present = CommencePar(type, "Q7-") || CommencePar(type, "Q7+");
        }
        if (present) ChargerCalibration();
    }
    // A failure leaves the flag up, so the next call goes through the full identification again.
    m.ReinitNecessaire = !present;
    return present;
}

std::string TMoteurKaltoQ7::ReponseTexte(const std::string& commande) {
    bool ok = false;
    std::string r;
    fQ7->SynchoAvecReponse(ok, commande, r, Q7_ATTENTE, -1);
    // The three identity readers catch this and return "---", so their callers get a text and not
    // an exception.
    if (!ok) throw EOleSysError(_("Pas de réponse du boîtier"), CODE_ERREUR);
    return r;
}

std::string TMoteurKaltoQ7::NumSerie() {
    try {
        std::string s = Nettoyer(ReponseTexte("2"));
        // Reading the serial number also updates the shared card type; when the box does not
        // answer, the previous type stays.
        DeduireTypeCarte(s);
        return s;
    } catch (...) {
        return "---";
    }
}

std::string TMoteurKaltoQ7::DateEtalonnage() {
    try {
        return Nettoyer(ReponseTexte("3"));
    } catch (...) {
        return "---";
    }
}

std::string TMoteurKaltoQ7::VersionFirmware() {
    try {
        std::string r = ReponseTexte("W");
        // The first nine characters of the answer are dropped; an answer of nine or fewer gives an
        // empty version.
        return r.size() > 9 ? r.substr(9) : std::string();
    } catch (...) {
        return "---";
    }
}

// ---------------------------------------------------------------- conversions

double TMoteurKaltoQ7::AmpliCAN(int voie) const {
    return VoieValide(voie) ? EtatMoteurQ7().Gain[static_cast<size_t>(voie)] : kNaN;
}
double TMoteurKaltoQ7::OffsetCAN(int voie) const {
    return VoieValide(voie) ? EtatMoteurQ7().Offset[static_cast<size_t>(voie)] : kNaN;
}
double TMoteurKaltoQ7::AmpliDAC() const { return EtatMoteurQ7().GainDAC; }
double TMoteurKaltoQ7::OffsetDAC() const { return EtatMoteurQ7().OffsetDAC; }

double TMoteurKaltoQ7::CAN_NumeriqueToAnalogique(int aValeur, int aNumeroVoie) {
    if (!VoieValide(aNumeroVoie)) return kNaN;
    int n = std::clamp(aValeur, 0, MaxBrut(aNumeroVoie));
    double v;
    if (aNumeroVoie >= 4) {
        // Channels 4 to 7 are sensor slots 0 to 3. Their result gets no MinVolts and MaxVolts
        // clamp, unlike the analog channels below.
        v = CPT_NumToAna(aNumeroVoie - 4, false, n);
        size_t s = static_cast<size_t>(aNumeroVoie - 4);
        if (Reglages.fModeCO2[s]) v -= Reglages.fDecalage_CO2[s];
    } else {
        const TEtatMoteurQ7& m = EtatMoteurQ7();
        v = n * m.Gain[static_cast<size_t>(aNumeroVoie)] + m.Offset[static_cast<size_t>(aNumeroVoie)];
        v = std::clamp(v, MinVolts(aNumeroVoie), MaxVolts(aNumeroVoie));
    }
    return v;
}

// Gathers the coefficients of CAN_NumeriqueToAnalogique for one channel, so that samples can be
// converted without calling it for each. They are a snapshot: a new calibration, sensor or CO2
// setting needs a new call.
TConversionPlaceQ7 TMoteurKaltoQ7::ConversionPlace(int voie) {
    TConversionPlaceQ7 c;
    if (!VoieValide(voie)) {
        c.Ignorer = true;
        return c;
    }
    c.MaxBrut = MaxBrut(voie);
    if (voie < 4) {
        c.Gain = EtatMoteurQ7().Gain[static_cast<size_t>(voie)];
        c.Offset = EtatMoteurQ7().Offset[static_cast<size_t>(voie)];
        c.Min = MinVolts(voie);
        c.Max = MaxVolts(voie);
        return c;
    }
    // A sensor: the user coefficients of its current set, less the CO2 offset in CO2 mode.
    int slot = voie - 4;
    size_t s = static_cast<size_t>(slot);
    // The difference between raw 1 and raw 0 is the slope, which holds only for a linear
    // conversion: 3.5 and 3 give a gain of 0.5 and an offset of 3.
    c.Gain = CPT_NumToAna(slot, false, 1) - CPT_NumToAna(slot, false, 0);
    c.Offset = CPT_NumToAna(slot, false, 0);
    if (Reglages.fModeCO2[s]) c.Offset -= Reglages.fDecalage_CO2[s];
    return c;
}

int TMoteurKaltoQ7::CAN_AnalogiqueToNumerique(int aNumeroVoie, double aValeur) {
    if (!VoieValide(aNumeroVoie)) return 0;
    if (aNumeroVoie >= 4) {
        size_t s = static_cast<size_t>(aNumeroVoie - 4);
        // The CO2 offset is added back first, the reverse of its subtraction in
        // CAN_NumeriqueToAnalogique.
        if (Reglages.fModeCO2[s]) aValeur += Reglages.fDecalage_CO2[s];
        return CPT_AnaToNum(aNumeroVoie - 4, aValeur);
    }
    const TEtatMoteurQ7& m = EtatMoteurQ7();
    double r = Arrondi((aValeur - m.Offset[static_cast<size_t>(aNumeroVoie)]) /
                       m.Gain[static_cast<size_t>(aNumeroVoie)]);
    // Tested before the clamp, which would let NaN through to an undefined cast; infinities do end
    // at the bounds.
    if (std::isnan(r)) return 0;
    return static_cast<int>(std::clamp(r, 0.0, static_cast<double>(MaxBrut(aNumeroVoie))));
}

int TMoteurKaltoQ7::DAC_AnalogiqueToNumerique(double aValeur) const {
    // With the default pair, 0 V gives 2047.5, rounded to the even 2048, and 10 V gives about
    // 5857, clamped to 4095.
    double r = Arrondi(aValeur * EtatMoteurQ7().GainDAC + EtatMoteurQ7().OffsetDAC);
    if (std::isnan(r)) return 0;
    return static_cast<int>(std::clamp(r, 0.0, 4095.0));
}

double TMoteurKaltoQ7::DAC_NumeriqueToAnalogique(int aValeur) const {
    return (aValeur - EtatMoteurQ7().OffsetDAC) / EtatMoteurQ7().GainDAC;
}

// ---------------------------------------------------------------- acquisition orders

std::array<int, 5> TMoteurKaltoQ7::CodesVoies(const TListeVoiesQ7& liste) {
    // Code 15 marks a free place. Analog channels take 0, 2, 4 or 6 and the output takes 8, in
    // list order, up to five places.
    std::array<int, 5> codes{15, 15, 15, 15, 15};
    size_t n = 0;
    for (int v : liste) {
        if (n >= 5) break;
        if (v >= 0 && v <= 3)
            codes[n++] = 2 * v;
        else if (v == Q7_VOIE_SORTIE)
            codes[n++] = 8;
    }
    for (int v : liste)
        if (v >= 4 && v <= 7) codes[0] |= 1 << v;
    return codes;
}

int TMoteurKaltoQ7::NombreVoiesActives(const std::array<int, 5>& codes) {
    // Sensors add nothing beside an analog channel, and a list of sensors alone counts as one,
    // because its first code is no longer 15.
    return static_cast<int>(std::count_if(codes.begin(), codes.end(), [](int c) { return c != 15; }));
}

namespace {
bool CapteurEchantillonne(const std::array<int, 5>& codes) {
    // Only the first code carries the sensor flags, but 15 has bits 0-3 only.
    return std::any_of(codes.begin(), codes.end(), [](int c) { return (c & 0xF0) != 0; });
}
} // namespace

double TMoteurKaltoQ7::LireDureeMinimale(const TListeVoiesQ7& liste) const {
    auto codes = CodesVoies(liste);
    if (CapteurEchantillonne(codes)) return 100;
    int n = NombreVoiesActives(codes);
    const std::string& t = EtatLiaisonQ7().TypeCarteQ7;
    if (t == "Q7+6MHz") {
        double r = 0;
        // Later tests override earlier ones: one channel goes from 0.5 to 0.1 and is then raised
        // to 0.167, three give 0.5 and four give 1.0.
        if (n == 4) r = 1.0;
        if (n < 4) r = 0.5;
        if (n <= 1) r = 0.1;
        if (r <= 0.167) r = 0.167;
        return r;
    }
    if (t == "Q7+500kHz") return 2.0;
    if (t == "Q7+2MHz") {
        // Four places give 2.0 and so a minimum of 1.0; three give 1.5 and so 0.5.
        double r = 0.5 * n;
        return r >= 2.0 ? 1.0 : 0.5;
    }
    return std::max(10.0 * n, 10.0);
}

double TMoteurKaltoQ7::DureeTeMin(int NbVoie, int NbSortie) const {
    // Works from counts instead of a list. On the Q7+ cards an output brings the slower rule of 10
    // µs per place, so two inputs and one output need 30.
    int m = NbVoie + NbSortie;
    const std::string& t = EtatLiaisonQ7().TypeCarteQ7;
    if (t == "Q7+6MHz") {
        if (m == 1) return 0.167;
        if (NbSortie > 0) return 10.0 * m;
        return NbVoie == 4 ? 1.0 : 0.5;
    }
    if (t == "Q7+500kHz") return NbSortie > 0 ? 10.0 * m : 2.0;
    if (t == "Q7+2MHz") {
        if (NbSortie > 0) return 10.0 * m;
        return NbVoie == 4 ? 1.0 : 0.5;
    }
    return 10.0 * m;
}

TTypeAcquisition TMoteurKaltoQ7::GenreAcquisition(const TListeVoiesQ7& liste, bool aModePermanent, double aTe) {
    const auto codes = CodesVoies(liste);
    if (aModePermanent) return TA_Continue;
    if (CapteurEchantillonne(codes)) return aTe < 1000 ? TA_Medium : TA_Slow;
    // The class depends on the period per active place: 20 µs over four channels is 5, hence
    // TA_HightFast, while 100 µs over two is 50, hence TA_Fast. The max avoids a division by zero
    // for an empty list.
    const double parVoie = aTe / std::max(NombreVoiesActives(codes), 1);
    if (parVoie < 10) return TA_HightFast;
    if (parVoie >= 1000) return TA_Slow;
    // The skip of a fast run is two hex digits: a longer period is timed as a slow run (whole
    // milliseconds, the grid the periods above 1 ms are on anyway).
    return Arrondi((aTe - 10) / 10) > 0xFF ? TA_Slow : TA_Fast;
}

int TMoteurKaltoQ7::NombrePointsMax(const TListeVoiesQ7& liste, bool aModePermanent, double aTe) {
    const TTypeAcquisition genre = GenreAcquisition(liste, aModePermanent, aTe);
    const bool enMemoire = genre == TA_HightFast || genre == TA_Fast || genre == TA_Medium;
    // Runs not held in the box's memory are bounded only by the four hex digits of the point
    // count.
    if (!enMemoire) return 0xFFFF;
    // Each selected sensor counts as a place here, unlike in NombreVoiesActives, so two sensors
    // halve the number of points.
    const auto places = std::count_if(liste.begin(), liste.end(),
                                      [](int v) { return VoieValide(v) || v == Q7_VOIE_SORTIE; });
    return std::min(ArrondiEntier(static_cast<double>(Q7_MEMOIRE_POINTS) / std::max<long>(places, 1)),
                    Q7_MEMOIRE_POINTS);
}

namespace {
std::string AvecValeur(std::string texte, const char* marque, const std::string& valeur) {
    const size_t p = texte.find(marque);
    // Replaces the first mark only and assumes that it is two characters long; nested calls thus
    // fill successive "%d" marks from left to right.
    if (p != std::string::npos) texte.replace(p, 2, valeur);
    return texte;
}

std::string TexteDuree(double te) {
    if (std::isinf(te)) return te > 0 ? "+∞ µs" : "-∞ µs";
    return FloatToStrGeneral(te, 15) + " µs";
}
} // namespace

void TMoteurKaltoQ7::VerifierDemande(const TListeVoiesQ7& liste, bool aModePermanent, int aNombreDePoint,
                                     double aTe, bool aPourUnRun) const {
    if (std::none_of(liste.begin(), liste.end(), [](int v) { return VoieValide(v) || v == Q7_VOIE_SORTIE; }))
        LeveErreurNiveau3(_("Aucune voie d'acquisition sélectionnée"));
    const double minimal = LireDureeMinimale(liste);
    // NaN needs its own test because comparisons with it are false. Zero and negative periods pass
    // here and are caught by the next check, which reports them as invalid rather than too fast.
    if (std::isnan(aTe) || (aTe > 0 && aTe < minimal))
        LeveErreurNiveau3(AvecValeur(_("Acquisition trop rapide. Te minimum de %d µs"), "%d",
                                     std::to_string(ArrondiEntier(minimal))));
    if (!(aTe > 0) || std::isinf(aTe))
        LeveErreurNiveau3(AvecValeur(_("Période d'échantillonnage invalide : %s"), "%s", TexteDuree(aTe)));
    if (aTe > Q7_TE_MAXIMUM)
        LeveErreurNiveau3(AvecValeur(_("Période d'échantillonnage trop grande. Te maximum de %d µs"), "%d",
                                     std::to_string(static_cast<long long>(Q7_TE_MAXIMUM))));
    // A point-by-point run has no number of points of its own.
    if (aModePermanent) return;
    const int maximum = NombrePointsMax(liste, aModePermanent, aTe);
    // Zero points are accepted when only preparing, and refused when aPourUnRun is set.
    if (aNombreDePoint < (aPourUnRun ? 1 : 0) || aNombreDePoint > maximum)
        LeveErreurNiveau3(AvecValeur(AvecValeur(_("Nombre de points impossible : %d (de 1 à %d)"), "%d",
                                                std::to_string(aNombreDePoint)),
                                     "%d", std::to_string(maximum)));
}

void TMoteurKaltoQ7::ConstruireRegistre(const TListeVoiesQ7& liste, TTypeTrig aTypeTrig,
                                        bool aFrontIndifferent, bool aModePermanent, int aNombreDePoint,
                                        int aPreTrig, double aSeuil, bool aFrontMontant, int aVoieTrig,
                                        double aTe) {
    auto codes = CodesVoies(liste);
    int n = NombreVoiesActives(codes);
    fTypeAcquisition = GenreAcquisition(liste, aModePermanent, aTe);
    if (aModePermanent) {
        // FTeReel keeps its previous value.
    } else if (CapteurEchantillonne(codes)) {
        FTeReel = 20;
    } else {
        // Time between two successive conversions: 100 µs over four places gives 25.
        FTeReel = aTe / n;
    }
    TRegistreQ7& r = fRegistreQ7;
    switch (fTypeAcquisition) {
    // Sent in nanoseconds: 20 µs gives 20000, or 4E20. With at most five places below 10 µs each,
    // the value stays under 50000 and fits four digits.
    case TA_HightFast: r.CommandeTiming = HexQ7(ArrondiEntier(aTe * 1000), 4); break;
    // The timing is fixed for a fast run and the period travels in the skip: 100 µs gives (100 -
    // 10) / 10 = 9, sent as "09".
    case TA_Fast: r.CommandeTiming = "FF38"; break;
    // Counted in steps of 20 µs above 100, so 200 µs gives 5; the slow runs below count
    // milliseconds less one, so 5000 µs gives 4.
    case TA_Medium: r.CommandeTiming = HexQ7(ArrondiEntier((aTe - 100) / 20), 4); break;
    case TA_Slow:
    case TA_Continue: r.CommandeTiming = HexQ7(ArrondiEntier((aTe - 1000) / 1000), 4); break;
    }
    r.CommandeTimingSkip = fTypeAcquisition == TA_Fast ? HexQ7(ArrondiEntier((aTe - 10) / 10), 2) : "00";
    r.CommandeOrdreVoie.clear();
    for (int c : codes) r.CommandeOrdreVoie += HexQ7(c, 2);
    switch (aTypeTrig) {
    case TT_Seuil: {
        // A channel with negative gain turns the signal over, so the requested edge is swapped: a
        // rising edge is "2" normally and "3" on such a channel.
        std::string front = aFrontIndifferent ? "4" : (aFrontMontant != AmpliNegatif(aVoieTrig) ? "2" : "3");
        // Analog channels 0 to 3 give the even digits 0 to 6 and sensors 4 to 7 the odd digits 1
        // to 7. The order is seven characters long in the three trigger cases.
        int chiffre = aVoieTrig <= 3 ? 2 * aVoieTrig : 2 * aVoieTrig - 7;
        r.CommandeSynchro = front + "01" + HexQ7(CAN_AnalogiqueToNumerique(aVoieTrig, aSeuil), 3) +
                            std::to_string(chiffre);
        break;
    }
    case TT_Externe: r.CommandeSynchro = "102000" + HexQ7(codes[0] & 7, 1); break;
    default: r.CommandeSynchro = "0000000"; break;
    }
    r.CommandeNe = HexQ7(aNombreDePoint, 4);
    double pre = 0;
    if (aTypeTrig != TT_Aucun) {
        // The 64-bit product cannot overflow. For 1000 points and 10 % this gives 101, or 102 for
        // a threshold on a single channel, and the result is held between 1 and 999.
        pre = static_cast<double>(static_cast<int64_t>(aNombreDePoint) * aPreTrig) / 100.0 + 1;
        if (aTypeTrig == TT_Seuil && (n == 1 || fTypeAcquisition != TA_Fast)) pre += 1;
        pre = std::min(std::max(pre, 1.0), static_cast<double>(aNombreDePoint - 1));
    }
    r.CommandePretrig = HexQ7(ArrondiEntier(pre), 4);
}

bool TMoteurKaltoQ7::PreparerAcquisition(const TListeVoiesQ7& liste, TTypeTrig aTypeTrig,
                                         bool aFrontIndifferent, bool aModePermanent, int aNombreDePoint,
                                         int aPreTrig, double aSeuil, bool aFrontMontant, int aVoieTrig,
                                         double aTe) {
    // The check comes before the build, so a refused request leaves fRegistreQ7 and the box's
    // orders as they were.
    VerifierDemande(liste, aModePermanent, aNombreDePoint, aTe, false);
    ConstruireRegistre(liste, aTypeTrig, aFrontIndifferent, aModePermanent, aNombreDePoint, aPreTrig,
                       aSeuil, aFrontMontant, aVoieTrig, aTe);
    return MemorisationDesOrdres->ExecuteLesOrdres(fRegistreQ7);
}

char TMoteurKaltoQ7::TexteStart() const {
    // Indexed by the value of TTypeAcquisition, so the letters must keep the order of that
    // enumeration.
    static const char lettres[5] = {'C', 'F', 'Q', 'G', 'M'};
    return lettres[fTypeAcquisition];
}

bool TMoteurKaltoQ7::Start() {
    try {
        HorlogeQ7().AttendreMs(1);
        fAcquisitionEnCours = true;
        bool ok = false;
        std::string r;
        switch (fTypeAcquisition) {
        // Sends nothing and reports success; the four other kinds send their start letter here.
        case TA_HightFast: ok = true; break;
        case TA_Fast:
        case TA_Medium: fQ7->SynchoAvecReponseST(std::string(1, TexteStart()), ok, r); break;
        case TA_Slow:
        case TA_Continue: fQ7->SynchoAvecReponse(ok, std::string(1, TexteStart()), r, Q7_ATTENTE, -1); break;
        }
        return ok;
    } catch (...) {
        // Whatever exception interrupts the start reaches the caller as a user stop, with
        // fAcquisitionEnCours still true.
        throw EArretUtilisateur(_("Arrêt par l'utilisateur"));
    }
}

void TMoteurKaltoQ7::StopperAcquisition() {
    fAcquisitionEnCours = false;
    fQ7->EcritureAvecSynchronisation("%", Q7_ATTENTE_ARRET);
    fQ7->Vider();
}

bool TMoteurKaltoQ7::SynchronisationFinAcquisition() {
    // The evaluation stops at the first mark that is missing, which spares the remaining waits.
    return fQ7->Synchronisation("@", Q7_ATTENTE) && fQ7->Synchronisation("\n", Q7_ATTENTE) &&
           fQ7->Synchronisation("\r", Q7_ATTENTE);
}

bool TMoteurKaltoQ7::ChargeDac(const double* echantillons, int aNb) {
    std::string texte;
    texte.reserve(static_cast<size_t>(std::max(aNb, 0)) * 4);
    for (int i = 0; i < aNb; ++i) {
        int v = DAC_AnalogiqueToNumerique(echantillons[i]);
        // Low byte first, as four hex characters per sample: 2048 is 0x0800 and goes out as
        // "0008". The count given to EcrireDac is in bytes, two per sample.
        texte += HexQ7(v & 0xFF, 2);
        texte += HexQ7((v >> 8) & 0xFF, 2);
    }
    fQ7->EcritureAvecSynchronisation("K", Q7_ATTENTE);
    if (!fQ7->EcrireDac(texte, 2 * aNb)) return false;
    if (!fQ7->Synchronisation(":", Q7_ATTENTE)) return false;
    return SynchronisationFinAcquisition();
}

bool TMoteurKaltoQ7::StartPointApoint() {
    fQ7->Vider();
    bool ok = false;
    std::string r;
    fQ7->SynchoAvecReponse(ok, "M", r, Q7_ATTENTE, -1);
    // The wait for ":" stands left of &&, so it takes place even when the command's own answer
    // failed.
    ok = fQ7->Synchronisation(":", Q7_ATTENTE) && ok;
    fAcquisitionEnCours = true;
    return ok;
}

// ---------------------------------------------------------------- service commands

int TMoteurKaltoQ7::ValeurVoie(int code) {
    bool ok = false;
    std::string r;
    // The mask keeps the code to one hex digit, so the sensor flags of a first code from
    // CodesVoies are dropped.
    const std::string ordre = "A" + HexQ7(code & 0xF, 1);
    // Eight bytes due within the link's latency: a cut answer is not waited for as long as an echo.
    fQ7->SynchoAvecReponse(ok, ordre, r, Q7_ATTENTE_PRESENCE, 4, true);
    int64_t v = 0;
    if (!ok || !LireHex(r, v)) {
        // Says what came: the answer read, or what arrived of it; a box that let its bound pass or
        // sent nothing does not answer.
        const std::string recu = ok ? r : fQ7->TexteRecuNonLu();
        // Silence is reported at level 3, whereas an answer that came but cannot be read as hex is
        // quoted at level 1.
        if (BoitierMuet() || recu.empty()) LeveErreurNiveau3(_("Le boîtier Kalto-Q7 ne répond pas"));
        LeveErreurNiveau1(_("Réponse incorrecte du boîtier : ") + "« " + recu + " » (" + ordre + ")");
    }
    return static_cast<int>(v);
}

void TMoteurKaltoQ7::ValeurDAC(int aValeur) {
    bool ok = false;
    std::string r;
    // Takes a raw DAC code, not volts. The outcome in ok is not passed on, so the caller learns
    // nothing of a missing answer.
    fQ7->SynchoAvecReponse(ok, "S" + HexQ7(aValeur, 4), r, Q7_ATTENTE, -1);
}

void TMoteurKaltoQ7::ReglageZeroDAc(int aValeur) {
    bool ok = false;
    std::string r;
    fQ7->SynchoAvecReponse(ok, "1" + HexQ7(aValeur, 4), r, Q7_ATTENTE, -1);
}

namespace {
// False covers three cases: no working driver, no answer, or an answer other than "1". Callers
// cannot tell them apart.
bool EtatBinaire(TQ7_Ex& q7, const char* commande) {
    if (!q7.DriverOK()) return false;
    bool ok = false;
    std::string r;
    q7.SynchoAvecReponse(ok, commande, r, Q7_ATTENTE, -1);
    return ok && r == "1";
}
} // namespace

bool TMoteurKaltoQ7::EtatRAM() { return EtatBinaire(*fQ7, "8"); }
bool TMoteurKaltoQ7::AlimSurcharge() { return EtatBinaire(*fQ7, "7"); }
bool TMoteurKaltoQ7::EtatSynchro() { return EtatBinaire(*fQ7, "?"); }

void TMoteurKaltoQ7::ModeVeille() {
    bool ok = false;
    std::string r;
    fQ7->SynchoAvecReponse(ok, "!", r, Q7_ATTENTE, -1);
}

void TMoteurKaltoQ7::Reset() {
    // Forgets the sensors only, by clearing the serial numbers and setting the identifiers of
    // channels 4 to 7 to -1; no command goes to the box and the calibration stays.
    FNumeroSerieCapteur = {0, 0, 0, 0};
    auto& idf = EtatMoteurQ7().IdentifiantsCapteurs;
    for (size_t i = 4; i < 8; ++i) idf[i] = -1;
}

// Empties the remembered orders; fRegistreQ7 and the settings already in the box are unchanged.
void TMoteurKaltoQ7::RAZ() { MemorisationDesOrdres->RAZ(); }
