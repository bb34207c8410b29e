// Smart-sensor bus of the Q7 engine: identification, addressed frames, enumeration, segments,
// values and the conversion of a sensor's raw value with its segment coefficients.
#include "drivers/usb/moteurkaltoq7.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "drivers/usb/horlogeq7.h"
#include "drivers/usb/liaisonftdi.h"

#include <bit>
#include <cmath>
#include <cstring>

using i18n::_;

namespace {
// Quiet NaN given as a bit pattern: the conversions return it when a slot or a coefficient set
// does not exist, so callers must test with isnan, since a NaN equals nothing, itself included.
const double kNaN = std::bit_cast<double>(0xFFF8000000000000ull);

bool SlotValide(int slot) { return slot >= 0 && slot < 4; }

// Payload length in bytes for each command, -1 for one the bus code refuses to send. Command 3
// takes 66: a 2-byte word choosing the segment, then its 64 bytes.
int LongueurCommande(int commande) {
    switch (commande) {
    case 1:
    case 2:
    case 9: return 0;
    case 3: return 66;
    case 4:
    case 5:
    case 10: return 2;
    case 17: return 1;
    default: return -1;
    }
}

// Strict parse: one foreign character or an empty text fails and leaves valeur untouched. The
// 15-digit limit keeps the result within 60 bits, so the signed 64-bit sum cannot overflow.
bool LireHexTexte(const std::string& texte, int64_t& valeur) {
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

// Status pair of a slot ("00": the slot did not answer).
std::string Statut(const std::string& reponse, int slot) {
    // A reply too short to hold the pair counts as a slot that did not answer.
    size_t p = static_cast<size_t>(2 * slot);
    return p + 2 <= reponse.size() ? reponse.substr(p, 2) : std::string("00");
}

// A slot's data: its pair in each group of 8 characters from the 17th character on.
std::string DonneesSlot(const std::string& reponse, int slot) {
    // The replies interleave the four slots. Slot 1 of a 32-character reply owns the pairs at 18
    // and 26, so its data is 4 characters long; an incomplete last group is dropped.
    std::string d;
    for (size_t g = 16; g + static_cast<size_t>(2 * slot) + 2 <= reponse.size(); g += 8)
        d += reponse.substr(g + static_cast<size_t>(2 * slot), 2);
    return d;
}

// Scope guard for the library-wide flag: the destructor clears it on every way out of IDFCapteur,
// early returns and exceptions included. Otherwise later calls would answer 0 forever.
class TGardeIdentification {
public:
    TGardeIdentification() { EtatMoteurQ7().IdentificationEnCours = true; }
    ~TGardeIdentification() { EtatMoteurQ7().IdentificationEnCours = false; }
};
} // namespace

// The copy through memcpy allows offsets that are not multiples of 4, such as 19 or 29. An offset
// whose four bytes would leave the segment gives 0.
float SingleSegment(const std::array<uint8_t, 64>& segment, int offset) {
    float f = 0;
    if (offset >= 0 && offset + 4 <= 64) std::memcpy(&f, segment.data() + offset, 4);
    return f;
}

void DefinirSingleSegment(std::array<uint8_t, 64>& segment, int offset, float valeur) {
    if (offset >= 0 && offset + 4 <= 64) std::memcpy(segment.data() + offset, &valeur, 4);
}

// An invalid slot, -1 included, yields the all-sensors address. A valid slot yields its last
// enumerated serial number, which is "00000000" while no sensor is known there.
std::string TMoteurKaltoQ7::ADR_Cpt(int slot) const {
    if (!SlotValide(slot)) return "FFFFFFFF";
    return HexQ7(static_cast<uint32_t>(FNumeroSerieCapteur[static_cast<size_t>(slot)]), 8);
}

int TMoteurKaltoQ7::NumeroCapteurToNumeroSerie(int slot) const {
    return SlotValide(slot) ? FNumeroSerieCapteur[static_cast<size_t>(slot)] : 0;
}

// Builds the frame, pads the payload and sorts the reply. An empty result covers an unknown
// command, a slot without serial number, a failed exchange and an ambiguous answer alike.
std::string TMoteurKaltoQ7::CommandeCapteur(int slot, int commande, const std::string& donnees) {
    int longueur = LongueurCommande(commande);
    if (longueur < 0) return {};
    std::string adresse = ADR_Cpt(slot);
    // Nothing is sent to a slot without serial number, so an enumeration must have found the
    // sensor before any addressed command works.
    if (adresse == "00000000") return {};
    // The broadcast enumeration, for example, gives "5FFFFFFFF0100": address, command 1, payload
    // length 0.
    std::string trame = "5" + adresse + HexQ7(commande, 2) + HexQ7(longueur, 2);
    std::string charge = donnees.substr(0, static_cast<size_t>(2 * longueur));
    // The payload always has exactly the announced length: longer data was cut just above, shorter
    // data is filled with zeros.
    charge.resize(static_cast<size_t>(2 * longueur), '0');
    std::string reponse;
    bool ok = fQ7->Capteur(trame, charge, reponse);
    std::string resultat;
    if (ok && commande == 1) {
        LireEnumeration(reponse, slot);
        resultat = reponse;
    } else if (ok) {
        // Other commands accept a reply only when exactly one slot answered. Its data is read at
        // the position of the slot that answered, which is not checked against the slot asked for.
        int repondants = 0, repondant = -1;
        for (int s = 0; s < 4; ++s)
            if (Statut(reponse, s) != "00") {
                ++repondants;
                repondant = s;
            }
        if (repondants == 1) resultat = DonneesSlot(reponse, repondant);
    }
    // The wait follows command 5 even when the exchange failed, so back-to-back potentiometer
    // settings stay at least 100 ms apart.
    if (commande == 5) HorlogeQ7().AttendreMs(100);
    return resultat;
}

void TMoteurKaltoQ7::LireEnumeration(const std::string& reponse, int slotAdresse) {
    // A slot that is silent or whose data is not exactly 4 bytes keeps 0 here, and the second loop
    // then stores that 0 as its serial number.
    std::array<int, 4> serie{};
    for (int s = 0; s < 4; ++s) {
        if (Statut(reponse, s) == "00") continue;
        std::string d = DonneesSlot(reponse, s);
        int64_t v = 0;
        if (d.size() != 8) continue;
        // The first pair is the lowest byte.
        std::string inverse = d.substr(6, 2) + d.substr(4, 2) + d.substr(2, 2) + d.substr(0, 2);
        // Data "78563412" is turned into "12345678" before parsing. The cast through uint32_t
        // keeps the bit pattern of numbers above 7FFFFFFF, which are stored as negative ints.
        if (LireHexTexte(inverse, v)) serie[static_cast<size_t>(s)] = static_cast<int>(static_cast<uint32_t>(v));
    }
    for (int s = 0; s < 4; ++s) {
        // Only the addressed sensor answers an addressed enumeration: the other slots keep theirs.
        if (slotAdresse >= 0 && s != slotAdresse) continue;
        size_t i = static_cast<size_t>(s);
        // An unchanged serial number skips the reload, which saves two segment reads for each
        // slot.
        if (serie[i] == FNumeroSerieCapteur[i]) continue;
        // The number must be stored before ChargeSegment, whose frames take their address from it.
        // The mode is set afterwards because it comes from byte 35 of the segment B just loaded.
        FNumeroSerieCapteur[i] = serie[i];
        ChargeSegment(s);
        fCapteurs[i]->Set_ModeAcq(fSegmentB_Capteur[i][35]);
        fCapteurs[i]->Set_NS(serie[i]);
    }
}

void TMoteurKaltoQ7::CPT_RunEnumeration(bool) { CommandeCapteur(-1, 1, ""); }

// Decodes into a local array first, so a short or malformed reply leaves the previous copy of the
// segment in place.
void TMoteurKaltoQ7::LireSegmentB(int slot) {
    if (!SlotValide(slot)) return;
    std::string r = CommandeCapteur(slot, 4, "BFAC");
    std::array<uint8_t, 64> seg;
    if (r.size() == 128 && DecoderHexQ7(r, 0, 64, seg.data())) fSegmentB_Capteur[static_cast<size_t>(slot)] = seg;
}

void TMoteurKaltoQ7::LireSegmentC(int slot) {
    if (!SlotValide(slot)) return;
    std::string r = CommandeCapteur(slot, 4, "CDEF");
    std::array<uint8_t, 64> seg;
    if (r.size() == 128 && DecoderHexQ7(r, 0, 64, seg.data())) fSegmentC_Capteur[static_cast<size_t>(slot)] = seg;
}

void TMoteurKaltoQ7::ChargeSegment(int slot) {
    LireSegmentB(slot);
    LireSegmentC(slot);
}

namespace {
std::string HexSegment(const std::array<uint8_t, 64>& seg) {
    std::string s;
    for (uint8_t b : seg) s += HexQ7(b, 2);
    return s;
}
} // namespace

// Sends the copy in memory as it stands: 4 characters of segment word plus 128 of data fill the 66
// bytes of command 3. Nothing is read back, unlike WriteSegmentB.
void TMoteurKaltoQ7::WriteSegmentC(int slot) {
    if (!SlotValide(slot)) return;
    CommandeCapteur(slot, 3, "CDEF" + HexSegment(fSegmentC_Capteur[static_cast<size_t>(slot)]));
}

void TMoteurKaltoQ7::WriteSegmentB(int slot) {
    if (!SlotValide(slot)) return;
    // This text is taken before the enumeration below, which may reload fSegmentB_Capteur. The
    // comparison is therefore made with what was really sent.
    std::string ecrit = HexSegment(fSegmentB_Capteur[static_cast<size_t>(slot)]);
    CommandeCapteur(slot, 3, "BFAC" + ecrit);
    HorlogeQ7().AttendreMs(500);
    CommandeCapteur(slot, 1, "");
    std::string relu = CommandeCapteur(slot, 4, "BFAC");
    // The comparison is on text, and an empty reply raises the error as well.
    if (relu != ecrit) LeveErreurNiveau1(_("Erreur d'écriture du segment B"));
}

// The leading "0" makes an empty reply read as 0, so a result of 0 may also mean that no sensor
// answered. With aDiv4, 1000 becomes 250.
int TMoteurKaltoQ7::CPT_ValeurVoie(int slot, bool aDiv4) {
    if (!SlotValide(slot)) return 0;
    int64_t v = 0;
    if (!LireHexTexte("0" + CommandeCapteur(slot, 9, ""), v)) return 0;
    return static_cast<int>(aDiv4 ? v / 4 : v);
}

int TMoteurKaltoQ7::CPT_Acquisition1Point_Num(int slot) {
    std::string r = SlotValide(slot) ? CommandeCapteur(slot, 9, "") : std::string();
    int64_t v = 0;
    if (!LireHexTexte("0" + r, v))
        LeveErreurNiveau1(_("Réponse incorrecte du boîtier : ") +
                          (r.empty() ? _("aucune réponse du capteur") : "« " + r + " »"));
    return static_cast<int>(v);
}

double TMoteurKaltoQ7::CPT_Acquisition1Point_Ana(int slot) {
    return CPT_NumToAna(slot, false, CPT_Acquisition1Point_Num(slot));
}

void TMoteurKaltoQ7::CPT_ModeAcq(int slot, int code) {
    if (SlotValide(slot)) CommandeCapteur(slot, 17, HexQ7(code & 0xFF, 2));
}

void TMoteurKaltoQ7::CPT_ControlePWM(int slot, int valeur) {
    if (SlotValide(slot)) CommandeCapteur(slot, 10, HexQ7(valeur & 0xFFFF, 4));
}

// The value is clamped to 0..63, while the potentiometer number only keeps its low byte.
void TMoteurKaltoQ7::CPT_POTARControle(int slot, int potentiometre, int valeur) {
    if (SlotValide(slot))
        CommandeCapteur(slot, 5, HexQ7(potentiometre & 0xFF, 2) + HexQ7(std::clamp(valeur, 0, 63), 2));
}

// Maps an acquisition mode to a coefficient set. Identifiers are 768 + 256 x mode + type: 1338 is
// type 58 in mode 2, which uses set 2 / 2 = 1, and 1833 is type 41 in mode 4, which uses set (4 -
// 2) / 2 = 1. Other identifiers use the mode itself.
int TMoteurKaltoQ7::IndexCoefficient(int slot, int mode) const {
    int m = mode;
    int idf = SlotValide(slot) ? EtatMoteurQ7().IdentifiantsCapteurs[static_cast<size_t>(4 + slot)] : -1;
    switch (idf) {
    case 826:
    case 1338:
    case 829:
    case 1341:
    case 824:
    case 1592:
    case 823:
    case 1335: m = m / 2; break;
    case 1321:
    case 1833: m = (m - 2) / 2; break;
    default: break;
    }
    return m;
}

// Computes raw x gain + offset, from segment B for the factory coefficients and from segment C
// otherwise. With gain 0.5 and offset -1, raw 100 gives 49.
double TMoteurKaltoQ7::CPT_NumToAnaEx(double raw, int slot, bool factory, int mode) {
    if (!SlotValide(slot)) return kNaN;
    int m = IndexCoefficient(slot, mode);
    size_t s = static_cast<size_t>(slot);
    // A coefficient set outside the 64-byte segment has no coefficients.
    if (factory) {
        // Testing the offset is enough, since the gain lies 17 bytes lower. Sets 0 to 6 pass here,
        // and 0 to 7 in segment C.
        if (m < 0 || 36 + 4 * m + 4 > 64) return kNaN;
        return raw * static_cast<double>(SingleSegment(fSegmentB_Capteur[s], 19 + 4 * m)) +
               SingleSegment(fSegmentB_Capteur[s], 36 + 4 * m);
    }
    if (m < 0 || 29 + 4 * m + 4 > 64) return kNaN;
    return raw * static_cast<double>(SingleSegment(fSegmentC_Capteur[s], 12 + 4 * m)) +
           SingleSegment(fSegmentC_Capteur[s], 29 + 4 * m);
}

double TMoteurKaltoQ7::CPT_NumToAna(int slot, bool factory, int raw) {
    if (!SlotValide(slot)) return kNaN;
    return CPT_NumToAnaEx(raw, slot, factory, fCapteurs[static_cast<size_t>(slot)]->Get_ModeAcq());
}

// Inverse of the segment C conversion in the slot's current mode: with gain 0.01 and offset 1, a
// value of 3 gives 200.
int TMoteurKaltoQ7::CPT_AnaToNum(int slot, double valeur) {
    if (!SlotValide(slot)) return 0;
    int m = IndexCoefficient(slot, fCapteurs[static_cast<size_t>(slot)]->Get_ModeAcq());
    if (m < 0 || 29 + 4 * m + 4 > 64) return 0;
    size_t s = static_cast<size_t>(slot);
    double gain = SingleSegment(fSegmentC_Capteur[s], 12 + 4 * m);
    double offset = SingleSegment(fSegmentC_Capteur[s], 29 + 4 * m);
    double r = std::nearbyint((valeur - offset) / gain);
    // A zero gain makes the quotient infinite or NaN and ends here as 0. The clamp then keeps the
    // cast within int, where it is defined.
    if (!std::isfinite(r)) return 0;
    return static_cast<int>(std::clamp(r, -2147483648.0, 2147483647.0));
}

// Takes a channel number 4-7, not a slot. Only the gain is read, so only its four bytes are
// bounded.
bool TMoteurKaltoQ7::AmpliNegatif(int aIndex) {
    if (aIndex < 4 || aIndex > 7) return false;
    int slot = aIndex - 4;
    int m = IndexCoefficient(slot, fCapteurs[static_cast<size_t>(slot)]->Get_ModeAcq());
    if (m < 0 || 12 + 4 * m + 4 > 64) return false;
    return SingleSegment(fSegmentC_Capteur[static_cast<size_t>(slot)], 12 + 4 * m) < 0;
}

// Only channel 0 queries the box and refreshes all slots; channels 1-7 answer from the stored
// identifiers, so a caller must ask for channel 0 first to see a sensor change.
int TMoteurKaltoQ7::IDFCapteur(int aNumeroVoie) {
    TEtatMoteurQ7& m = EtatMoteurQ7();
    if (aNumeroVoie < 0 || aNumeroVoie > 7) return 0;
    size_t voie = static_cast<size_t>(aNumeroVoie);
    // A call made while an identification runs answers 0. This test precedes the guard, whose
    // destructor would otherwise clear the flag of the outer call.
    if (m.IdentificationEnCours) return 0;
    // No command is sent to the box during a run: the last known identifiers serve.
    if (fAcquisitionEnCours) return m.IdentifiantsCapteurs[voie];
    TGardeIdentification garde;
    if (!EtatLiaisonQ7().LiaisonOuverte || FileReceptionFTDI() != FT_OK) {
        m.IdentifiantsCapteurs.fill(-1);
        return 0;
    }
    if (aNumeroVoie != 0) return m.IdentifiantsCapteurs[voie];
    for (size_t i = 0; i < 4; ++i) m.IdentifiantsCapteurs[i] = 0;
    bool ok = false;
    std::string r;
    fQ7->SynchoAvecReponse(ok, "J", r, Q7_ATTENTE, 16);
    std::array<int, 4> types{};
    bool lu = ok && r.size() == 16;
    for (int s = 0; lu && s < 4; ++s) {
        int64_t v = 0;
        lu = LireHexTexte(r.substr(static_cast<size_t>(4 * s), 4), v);
        // Each slot has four hex digits with the type above the low six bits: "0E80" is 3712, and
        // 3712 / 64 = 58.
        types[static_cast<size_t>(s)] = static_cast<int>(v / 64);
    }
    // After a failed or unreadable reply, inputs 4-7 keep their former identifiers.
    if (!lu) {
        fQ7->ViderOut();
        return m.IdentifiantsCapteurs[voie];
    }
    bool change = false;
    for (size_t s = 0; s < 4; ++s) {
        int entree = m.IdentifiantsCapteurs[4 + s];
        // Signed remainder: an empty slot's -1 stays -1.
        if (types[s] != 0 && types[s] != entree % 256) change = true;
        // Forgetting the number of an empty slot makes the same sensor, once plugged back in, look
        // new to LireEnumeration, which then reloads its segments.
        if (types[s] == 0) FNumeroSerieCapteur[s] = 0;
    }
    if (change) {
        HorlogeQ7().AttendreMs(500);
        CPT_RunEnumeration();
    }
    // Reset first, so that a removed conductimeter leaves no stale index; with two present, the
    // higher slot wins.
    fIndexKRZ = -1;
    for (size_t s = 0; s < 4; ++s) {
        int& entree = m.IdentifiantsCapteurs[4 + s];
        if (types[s] == 0) {
            entree = -1;
            continue;
        }
        // Must follow the enumeration, which may have changed the slot's mode. Type 58 in mode 2
        // gives 768 + 512 + 58 = 1338.
        entree = 768 + 256 * fCapteurs[s]->Get_ModeAcq() + types[s];
        // Both values are type 33, in mode 0 (801) and mode 1 (1057).
        if (entree == 801 || entree == 1057) {
            fIndexKRZ = 4 + static_cast<int>(s);
            ModeKRZConductance = entree == 801 ? 0 : 1;
            Reglages.k_KRZ = SingleSegment(fSegmentC_Capteur[s], 24);
            if (CoefficientKRZ) CoefficientKRZ(Reglages.k_KRZ);
        }
    }
    if (LibelleConsole) {
        for (int s = 0; s < 4; ++s) {
            std::string n = std::to_string(s + 1);
            int t = types[static_cast<size_t>(s)];
            LibelleConsole(s, t == 0 ? "Capteur " + n
                                     : "Capteur " + n + " :" + std::to_string(t) + "   /   " +
                                           std::to_string(m.IdentifiantsCapteurs[static_cast<size_t>(4 + s)]));
        }
    }
    // Only channel 0 gets this far and its entry was set to 0 above, so the useful result is in
    // IdentifiantsCapteurs.
    return m.IdentifiantsCapteurs[voie];
}
