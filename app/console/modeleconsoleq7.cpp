/*
 * Converts the console's text boxes to and from two 64-byte segments, and turns the console's
 * actions into frames and orders for the box. On writing, an editor becomes a segment, then
 * hexadecimal text, then the data of a command sent through fStubCarte; on reading, the reply goes
 * back the same way. The file functions store that same hexadecimal text, so a file and a sensor
 * share one layout. Boxes are parsed and refused by exceptions while a frame is being built, hence
 * before that frame is sent. The fixed sequences bypass frames and pass order strings to the
 * card's interface.
 */
#include "app/console/modeleconsoleq7.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/fichiers/fichierentree.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "shared/consoleq7.h"
#include "shared/runtime.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using i18n::_;

namespace consoleq7 {
namespace {

// The text with each "%s" replaced by the next value.
std::string Remplace(std::string texte, std::initializer_list<std::string> valeurs) {
    size_t p = 0;
    for (const std::string& v : valeurs) {
        p = texte.find("%s", p);
        if (p == std::string::npos) break;
        texte.replace(p, 2, v);
        // Resuming after the inserted value keeps a "%s" inside it, as in a file name, from being
        // taken for the next placeholder.
        p += v.size();
    }
    return texte;
}

// Why a file could not be written, in French.
std::string Raison(int erreur) {
    switch (erreur) {
    case EACCES:
    case EPERM:
        return _("accès refusé");
    case ENOSPC:
        return _("plus de place sur le disque");
    case EROFS:
        return _("support en lecture seule");
    // The file being opened is created if needed, so a missing path component can only be the
    // folder.
    case ENOENT:
    case ENOTDIR:
        return _("dossier inexistant");
    default:
        return _("erreur système ") + std::to_string(erreur);
    }
}

std::string SansBlancs(const std::string& t) {
    const size_t d = t.find_first_not_of(" \t");
    if (d == std::string::npos) return {};
    return t.substr(d, t.find_last_not_of(" \t") - d + 1);
}

// A hexadecimal box of at most `chiffres` digits.
uint32_t LitHex(const std::string& texte, int chiffres, const std::string& champ) {
    const std::string t = SansBlancs(texte);
    // An empty box is refused, not read as zero. Callers ask for 8 digits at most, so the 32-bit
    // value cannot overflow.
    bool ok = !t.empty() && t.size() <= static_cast<size_t>(chiffres);
    uint32_t v = 0;
    for (char c : t) {
        ok = ok && std::isxdigit(static_cast<unsigned char>(c));
        if (!ok) break;
        v = v * 16 + static_cast<uint32_t>(
                         std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
    }
    if (!ok)
        LeveErreurNiveau2(Remplace(_("Valeur hexadécimale incorrecte pour %s : \"%s\" (%s chiffres au plus)"),
                                   {champ, texte, std::to_string(chiffres)}));
    return v;
}

// Upper case, padded with zeros on the left; digits beyond the requested count are lost from the
// top, so 0x1AB on 2 digits gives "AB".
std::string Hex(uint32_t v, int chiffres) {
    static const char kChiffres[] = "0123456789ABCDEF";
    std::string r(static_cast<size_t>(chiffres), '0');
    for (int i = chiffres - 1; i >= 0; --i, v >>= 4)
        r[static_cast<size_t>(i)] = kChiffres[v & 0xF];
    return r;
}

// Low byte first: 0x1234 is stored as 34 then 12. LitMot16 must keep the same order.
void Mot16(TSegmentConsole& s, size_t o, uint32_t v) {
    s[o] = static_cast<uint8_t>(v & 0xFF);
    s[o + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
uint32_t LitMot16(const TSegmentConsole& s, size_t o) {
    return s[o] | (static_cast<uint32_t>(s[o + 1]) << 8);
}

// The copy goes byte by byte because the offsets used, such as 19 or 29, are not aligned for a
// float. The bytes keep the machine's own order.
void Single(TSegmentConsole& s, size_t o, float v) {
    std::memcpy(s.data() + o, &v, 4);
}
float LitSingle(const TSegmentConsole& s, size_t o) {
    float v = 0;
    std::memcpy(&v, s.data() + o, 4);
    return v;
}

// Packs four boxes into bits 0, 1, 2 and 7; bits 3 to 6 stay zero. EditeurUsine tests the same
// masks, so both sides must change together.
uint8_t Bits(bool b0, bool b1, bool b2, bool b7) {
    return static_cast<uint8_t>((b0 ? 1 : 0) | (b1 ? 2 : 0) | (b2 ? 4 : 0) | (b7 ? 0x80 : 0));
}

// Writes two blocks of four 4-byte floats, 16 bytes each, starting at the two given offsets. A box
// that does not parse raises an error naming the segment, the letter and the index.
void Coefficients(TSegmentConsole& s, size_t gains, size_t offsets, const std::array<std::string, 4>& a,
                  const std::array<std::string, 4>& b, const std::string& segment) {
    for (size_t i = 0; i < 4; ++i) {
        Single(s, gains + 4 * i, LitReel(a[i], segment + " A N°" + std::to_string(i)));
        Single(s, offsets + 4 * i, LitReel(b[i], segment + " B N°" + std::to_string(i)));
    }
}

} // namespace

// Accepts exactly "NAN" in capitals as a special value, giving the quiet NaN with its sign bit
// set. TexteReel shows every NaN as "NAN", so a different NaN pattern read from a segment is
// written back as this one.
float LitReel(const std::string& texte, const std::string& champ) {
    const std::string t = SansBlancs(texte);
    if (t == "NAN") return std::bit_cast<float>(0xFFC00000u);
    double v = 0;
    // The limit is the largest finite float, so the narrowing below cannot overflow. Written as a
    // negated "<=", the test also refuses a NaN, for which any comparison is false.
    if (!TexteVersFlottant(t, v) || !(std::fabs(v) <= 3.4028234663852886e38))
        LeveErreurNiveau2(Remplace(_("Nombre décimal incorrect pour %s : \"%s\""), {champ, texte}));
    return static_cast<float>(v);
}

// Looks for the shortest text that reads back as the same float, trying precision 6, 7 and 8 in
// turn. Nine significant digits are enough to tell any two floats apart, so the last resort needs
// no check.
std::string TexteReel(float valeur) {
    if (std::isnan(valeur)) return "NAN";
    for (int p = 6; p < 9; ++p) {
        const std::string t = FloatToStrGeneral(valeur, p);
        double relu = 0;
        if (TexteVersFlottant(t, relu) && static_cast<float>(relu) == valeur) return t;
    }
    return FloatToStrGeneral(valeur, 9);
}

// Layout: serial number in 0 to 3, flags in 4, "Nb Potar" in 5, PWM in 7 and 8, potentiometers in
// 11 to 18, A in 19 to 34, flags in 35, B in 36 to 51. The other bytes have no box and are written
// as zero. EditeurUsine must mirror any change.
TSegmentConsole SegmentUsine(const TEditeurUsine& e) {
    TSegmentConsole s{};
    // The serial number is stored low byte first: "12345678" gives the bytes 78 56 34 12.
    const uint32_t ns = LitHex(e.NumeroSerie, 8, _("le numéro de série"));
    for (size_t i = 0; i < 4; ++i)
        s[i] = static_cast<uint8_t>(ns >> (8 * i));
    s[4] = Bits(e.I2CPresent, e.OutPCAPresente, e.DeuxPCA, e.NonProgConfig);
    s[5] = static_cast<uint8_t>(LitHex(e.NbPotar, 2, "\"Nb Potar\""));
    Mot16(s, 7, LitHex(e.PWM, 4, "\"PWM Usine\""));
    for (size_t i = 0; i < 8; ++i)
        s[11 + i] = static_cast<uint8_t>(LitHex(e.Potar[i], 2, "\"Potar Usine\" N°" + std::to_string(i)));
    s[35] = Bits(e.EntreeA3Defaut, e.Sortie0, e.Sortie1, e.NonProgMode);
    Coefficients(s, 19, 36, e.A, e.B, "\"Ax+B Voie Usine\"");
    return s;
}

// Layout: PWM in 0 and 1, potentiometers in 4 to 11, A in 12 to 27, the flag in bit 7 of 28, B in
// 29 to 44. The remaining bytes are zero, and EditeurUser reads the same offsets.
TSegmentConsole SegmentUser(const TEditeurUser& e) {
    TSegmentConsole s{};
    Mot16(s, 0, LitHex(e.PWM, 4, "\"PWM User\""));
    for (size_t i = 0; i < 8; ++i)
        s[4 + i] = static_cast<uint8_t>(LitHex(e.Potar[i], 2, "\"Potar User\" N°" + std::to_string(i)));
    s[28] = e.NonProg ? 0x80 : 0;
    Coefficients(s, 12, 29, e.A, e.B, "\"Ax+B Voie User\"");
    return s;
}

TEditeurUsine EditeurUsine(const TSegmentConsole& s) {
    TEditeurUsine e;
    e.NumeroSerie = Hex(s[0] | (static_cast<uint32_t>(s[1]) << 8) | (static_cast<uint32_t>(s[2]) << 16) |
                            (static_cast<uint32_t>(s[3]) << 24),
                        8);
    e.I2CPresent = s[4] & 1;
    e.OutPCAPresente = s[4] & 2;
    e.DeuxPCA = s[4] & 4;
    e.NonProgConfig = s[4] & 0x80;
    e.NbPotar = Hex(s[5], 2);
    e.PWM = Hex(LitMot16(s, 7), 4);
    for (size_t i = 0; i < 8; ++i)
        e.Potar[i] = Hex(s[11 + i], 2);
    e.EntreeA3Defaut = s[35] & 1;
    e.Sortie0 = s[35] & 2;
    e.Sortie1 = s[35] & 4;
    e.NonProgMode = s[35] & 0x80;
    for (size_t i = 0; i < 4; ++i) {
        e.A[i] = TexteReel(LitSingle(s, 19 + 4 * i));
        e.B[i] = TexteReel(LitSingle(s, 36 + 4 * i));
    }
    return e;
}

TEditeurUser EditeurUser(const TSegmentConsole& s) {
    TEditeurUser e;
    e.PWM = Hex(LitMot16(s, 0), 4);
    for (size_t i = 0; i < 8; ++i)
        e.Potar[i] = Hex(s[4 + i], 2);
    e.NonProg = s[28] & 0x80;
    for (size_t i = 0; i < 4; ++i) {
        e.A[i] = TexteReel(LitSingle(s, 12 + 4 * i));
        e.B[i] = TexteReel(LitSingle(s, 29 + 4 * i));
    }
    return e;
}

std::string SegmentEnHex(const TSegmentConsole& s) {
    std::string r;
    r.reserve(128);
    for (uint8_t o : s)
        r += Hex(o, 2);
    return r;
}

// Takes exactly 128 digits and decodes into a local copy, so the caller's segment is untouched
// when the result is false. Lire relies on this refusal to recognise a reply that holds no record.
bool SegmentDepuisHex(const std::string& texte, TSegmentConsole& s) {
    if (texte.size() != 128) return false;
    TSegmentConsole r{};
    for (size_t i = 0; i < 64; ++i) {
        const char h = texte[2 * i], l = texte[2 * i + 1];
        // Both characters are checked first because stoul alone would accept a sign or a leading
        // blank, as in "+5".
        if (!std::isxdigit(static_cast<unsigned char>(h)) || !std::isxdigit(static_cast<unsigned char>(l)))
            return false;
        r[i] = static_cast<uint8_t>(std::stoul(texte.substr(2 * i, 2), nullptr, 16));
    }
    s = r;
    return true;
}

// Writes a temporary file, then renames it over the target, so a failure on the way leaves the
// previous file intact. The text is 256 digits, the Usine segment first.
void EnregistreFichier(const std::string& nom, const TSegmentConsole& usine, const TSegmentConsole& user) {
    const std::string texte = SegmentEnHex(usine) + SegmentEnHex(user);
    struct stat st {};
    const std::string impossible = _("Impossible d'enregistrer le fichier %s : %s");
    // The rename would otherwise put an ordinary file in place of a special one, such as a device
    // or a pipe.
    if (::stat(nom.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        LeveErreurNiveau1(Remplace(impossible, {nom, _("ce n'est pas un fichier")}));
    // The temporary name sits in the target's own folder, since a rename cannot cross file
    // systems.
    std::string modele = nom + ".XXXXXX";
    const int fd = ::mkstemp(modele.data());
    if (fd < 0) LeveErreurNiveau1(Remplace(impossible, {nom, Raison(errno)}));
    // mkstemp makes it private: the file keeps the permissions an ordinary new file gets.
    const mode_t masque = ::umask(0);
    ::umask(masque);
    ::fchmod(fd, 0666 & ~masque);
    size_t ecrit = 0;
    bool ok = true;
    while (ok && ecrit < texte.size()) {
        // A write may take only part of the text, so the loop resumes at the first byte not yet
        // written; an interrupted call is simply retried.
        const ssize_t n = ::write(fd, texte.data() + ecrit, texte.size() - ecrit);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) ecrit += static_cast<size_t>(n);
    }
    // Kept now because the close below may overwrite errno.
    const int erreur = ok ? 0 : errno;
    // The data must reach the disk before the rename, or a power cut could leave the final name on
    // an incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // The close comes first in the expression so that the descriptor is released even after a
    // failed write.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(modele.c_str(), nom.c_str()) != 0) ok = false;
    if (!ok) {
        // Read before unlink, which can change errno.
        const int e = erreur ? erreur : errno;
        ::unlink(modele.c_str());
        LeveErreurNiveau1(Remplace(impossible, {nom, Raison(e)}));
    }
}

void ChargeFichier(const std::string& nom, TSegmentConsole& usine, TSegmentConsole& user) {
    std::string texte;
    try {
        fichierentree::TFichierEntree f(nom);
        texte = f.LitTout(4096);
    } catch (const fichierentree::EFichierEntree& e) {
        LeveErreurNiveau1(e.what());
    }
    TSegmentConsole b{}, c{};
    // The length is strict: even a final newline, making 257 characters, has the file refused.
    if (texte.size() != 256)
        LeveErreurNiveau2(
            Remplace(_("%s n'est pas une configuration de capteur Q7 : 256 caractères attendus, %s trouvés"),
                     {nom, std::to_string(texte.size())}));
    if (!SegmentDepuisHex(texte.substr(0, 128), b) || !SegmentDepuisHex(texte.substr(128), c))
        LeveErreurNiveau2(
            Remplace(_("%s n'est pas une configuration de capteur Q7 : caractère non hexadécimal"), {nom}));
    // Assigned only once both halves are decoded, so a bad file never leaves one new record beside
    // an old one.
    usine = b;
    user = c;
}

// Drops the separators, then cuts or pads on the right to two digits per byte: "1,2 3" for 2 bytes
// becomes "1230". A lone "5" for 1 byte therefore becomes "50", not "05". Characters beyond the
// size are cut before the check and raise no error.
std::string DonneesGo(const std::string& donnees, int taille) {
    std::string r;
    for (char c : donnees)
        if (c != ' ' && c != ',' && c != '.' && c != ';' && c != '\t') r += c;
    const size_t n = 2 * static_cast<size_t>(std::max(taille, 0));
    r.resize(std::min(r.size(), n));
    r.append(n - r.size(), '0');
    for (char& c : r) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            LeveErreurNiveau2(Remplace(_("Données non hexadécimales : \"%s\""), {donnees}));
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return r;
}

std::string TrameGo(const std::array<std::string, 4>& adresse, const std::string& commande,
                    const std::string& taille) {
    // Builds 13 characters: "5", eight address digits, two for the command, two for the size. Go
    // reads the size back at position 11, so this layout must not shift.
    std::string r = "5";
    for (size_t i = 0; i < 4; ++i)
        r += Hex(LitHex(adresse[i], 2, Remplace(_("l'octet %s de l'adresse"), {std::to_string(i + 1)})), 2);
    r += Hex(LitHex(commande, 2, _("la commande")), 2);
    r += Hex(LitHex(taille, 2, _("la taille")), 2);
    return r;
}

// Normalises to eight capital digits, so "1a2b" becomes "00001A2B"; Ecrire's comparison with
// "FFFFFFFF" depends on it.
std::string Adresse(const std::string& texte, const std::string& champ) {
    return Hex(LitHex(texte, 8, champ), 8);
}

// Splits a reply into four columns: characters 0 to 7 hold the echoes, 8 to 15 the sizes, two per
// column. A reply too short leaves the missing parts empty.
TReponseConsole DecoupeReponse(const std::string& reponse) {
    TReponseConsole r;
    auto part = [&](size_t debut) {
        return debut < reponse.size() ? reponse.substr(debut, 2) : std::string();
    };
    for (size_t i = 0; i < 4; ++i) {
        r.Echo[i] = part(2 * i);
        r.Taille[i] = part(8 + 2 * i);
    }
    // Data bytes are interleaved by column: after the first 16 characters, "AABBCCDD11223344"
    // gives column 0 "AA 11 ". An incomplete last group of eight is ignored.
    for (size_t g = 16; g + 8 <= reponse.size(); g += 8)
        for (size_t i = 0; i < 4; ++i)
            r.Donnees[i] += reponse.substr(g + 2 * i, 2) + " ";
    return r;
}

// Sequence sends these strings in the listed order. The lists are static, so the returned
// reference stays valid.
const std::vector<std::string>& OrdresSequence(TSequenceConsole s) {
    static const std::vector<std::string> kFast{"V000F0F0F0F", "PFF38",    "R00", "O0032",
                                                "N0064",       "E2028000", "F"};
    static const std::vector<std::string> kMedium{"V10F0020406", "P0000", "N0030", "E0000000", "Q"};
    static const std::vector<std::string> kSlow{"L10000001C", "VF00F0F0F0F", "P0001",
                                                "N0004",      "E0000000",    "G"};
    switch (s) {
    case TSequenceConsole::Fast:
        return kFast;
    case TSequenceConsole::Medium:
        return kMedium;
    case TSequenceConsole::Slow:
        break;
    }
    return kSlow;
}

} // namespace consoleq7

using namespace consoleq7;

// Raises an error when the link is gone, so callers can use the reference without testing it.
IConsoleQ7& TModeleConsoleQ7::Lien() const {
    if (!fStubCarte.fQ7) LeveErreurNiveau2(_("La console n'est plus reliée au boîtier"));
    return *fStubCarte.fQ7;
}

std::string TModeleConsoleQ7::Present() {
    return fStubCarte.present() ? "OK" : "HS";
}

TReponseConsole TModeleConsoleQ7::Go(const std::array<std::string, 4>& adresse, const std::string& commande,
                                     const std::string& taille, const std::string& donnees) {
    // The frame and data are built before the reset, so a mistyped box raises its error without
    // disturbing the box.
    const std::string trame = TrameGo(adresse, commande, taille);
    const std::string d = DonneesGo(donnees, static_cast<int>(std::stoul(trame.substr(11, 2), nullptr, 16)));
    fStubCarte.reset();
    return DecoupeReponse(fStubCarte.CommunicationCapteur(trame, d));
}

TReponseConsole TModeleConsoleQ7::Enumeration() {
    fStubCarte.reset();
    // Address FFFFFFFF reaches every sensor, with command 01 and size 00, hence no data; each
    // sensor's answer is then read from its own column.
    return DecoupeReponse(fStubCarte.CommunicationCapteur("5FFFFFFFF0100", ""));
}

// Expects an address already normalised to eight digits. Address "00001A2B", command 4 and size 2
// give "500001A2B0402". Unlike Go, it sends without a reset.
std::string TModeleConsoleQ7::Commande(const std::string& adresse, int commande, int taille,
                                       const std::string& donnees) {
    static const char kChiffres[] = "0123456789ABCDEF";
    std::string t = "5" + adresse;
    t += kChiffres[(commande >> 4) & 0xF];
    t += kChiffres[commande & 0xF];
    t += kChiffres[(taille >> 4) & 0xF];
    t += kChiffres[taille & 0xF];
    return TStubCarte::ExtraireReponse(fStubCarte.CommunicationCapteur(t, DonneesGo(donnees, taille)));
}

bool TModeleConsoleQ7::Ecrire(const std::string& adresse, const TEditeurUsine& usine,
                              const TEditeurUser& user) {
    const std::string a = consoleq7::Adresse(adresse, "\"NS Cible Ecriture\"");
    // Both records are built before anything is sent.
    const TSegmentConsole b = SegmentUsine(usine), c = SegmentUser(user);
    // With no Confirme callback the answer counts as no, so a write to all sensors cannot go out
    // unconfirmed. False means declined; errors are raised.
    if (a == "FFFFFFFF" &&
        !(Confirme && Confirme(_("L'adresse FFFFFFFF écrit ces deux segments dans TOUS les capteurs branchés "
                                 "sur le boîtier. Continuer ?"))))
        return false;
    // Size 0x42 is 66 bytes: the two-byte prefix that selects the record, then its 64 bytes.
    Commande(a, 0x03, 0x42, "BFAC" + SegmentEnHex(b));
    Commande(a, 0x03, 0x42, "CDEF" + SegmentEnHex(c));
    // Comes after both writes, so that the reload covers the two new records.
    OleCheck(Lien().RechargeSegments());
    return true;
}

std::pair<bool, bool> TModeleConsoleQ7::Lire(const std::string& adresse, TEditeurUsine& usine,
                                             TEditeurUser& user) {
    const std::string a = consoleq7::Adresse(adresse, "\"NS Cible Lecture\"");
    std::pair<bool, bool> lus{false, false};
    TSegmentConsole s{};
    // Each record is handled separately: one that does not decode leaves its editor as it was, and
    // the returned pair tells which were filled.
    if (SegmentDepuisHex(Commande(a, 0x04, 0x02, "BFAC"), s)) {
        usine = EditeurUsine(s);
        lus.first = true;
    }
    if (SegmentDepuisHex(Commande(a, 0x04, 0x02, "CDEF"), s)) {
        user = EditeurUser(s);
        lus.second = true;
    }
    return lus;
}

std::string TModeleConsoleQ7::Acquisition1Point(const std::string& adresse) {
    // Any failure, a bad address included, ends as an empty text instead of an error.
    try {
        const std::string r = Commande(consoleq7::Adresse(adresse, "\"NS Cible\""), 0x09, 0x00, "");
        if (r.empty() || r.size() > 8) return {};
        for (char c : r)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        // The reply is read as one hexadecimal number and divided by 4, remainder dropped: "0FA3"
        // is 4003 and gives "1000".
        return std::to_string(std::stoul(r, nullptr, 16) / 4);
    } catch (...) {
        return {};
    }
}

void TModeleConsoleQ7::ModeAcquisition(const std::string& adresse, const std::string& donnees) {
    Commande(consoleq7::Adresse(adresse, "\"NS Cible\""), 0x11, 1, donnees);
}

void TModeleConsoleQ7::PotarControle(const std::string& adresse, const std::string& donnees) {
    Commande(consoleq7::Adresse(adresse, "\"NS Cible\""), 0x05, 2, donnees);
    // The wait is optional: without the callback the method returns at once.
    if (Attente) Attente(100);
}

void TModeleConsoleQ7::PWM(const std::string& adresse, const std::string& donnees) {
    Commande(consoleq7::Adresse(adresse, "\"NS Cible\""), 0x0A, 2, donnees);
    if (Attente) Attente(100);
}

bool TModeleConsoleQ7::AcquisitionEnCours() {
    // The program's own acquisition is enough to answer yes; otherwise the card is asked, and with
    // no link the answer is no.
    if (AcquisitionProgramme && AcquisitionProgramme()) return true;
    WordBool carte = WB_FALSE;
    if (fStubCarte.fQ7) OleCheck(fStubCarte.fQ7->AcquisitionEnCours(&carte));
    return carte != 0;
}

void TModeleConsoleQ7::Ordre(const std::string& ordre) {
    std::string r;
    WordBool ok = WB_FALSE;
    OleCheck(Lien().OrdreAvecReponse(ordre, &r, &ok));
}

void TModeleConsoleQ7::Sequence(TSequenceConsole s, const std::string& adresseCible) {
    // Checked before anything is sent, so a refused sequence has no effect on the box.
    if (AcquisitionEnCours())
        LeveErreurNiveau2(
            _("Une acquisition est en cours : les séquences \"Acq Fast\", \"Acq Medium\" et \"Acq Slow\" "
              "sont refusées jusqu'à sa fin"));
    // Only Medium uses the target address, so a wrong "NS Cible" does not stop the other two. Its
    // command must precede the orders.
    if (s == TSequenceConsole::Medium)
        Commande(consoleq7::Adresse(adresseCible, "\"NS Cible\""), 0x02, 0, "");
    for (const std::string& o : OrdresSequence(s))
        Ordre(o);
}
