/*
 * Reads two kinds of INI file: recorded curves into TCourbes_CE and the settings of a practical
 * session into TTravauxPratique. Both take their bytes from LitFichierCE and look up keys through
 * TLecteurIni, and content that cannot be accepted raises EFichierCE. For curves, LireGeneral must
 * run before LireCourbe, because it sets the Active flags that decide which sections are read.
 * Each curve's values are stored as hexadecimal chunks, which LireCourbe sorts and joins before
 * DecodeValeurs turns them into doubles. CoordonneeGPS stands apart and converts a coordinate's
 * text.
 */
#include "core/program/fichiersce/courbesce.h"

#include "core/base/fichiers/fichierentree.h"
#include "core/base/fichiers/lecteurini.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/pagecode.h"
#include "core/program/repertoireprive.h"
#include "shared/safearray.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace {

constexpr TColor CouleursCourbes[4] = {0xFF0000, 0x0000FF, 0x008000, 0x800080};
constexpr TColor CouleursCapteurs[4] = {0xFF0000, 0x0000FF, 0x008000, 0xFF00FF};

std::string Cle(const char* motif, int a) { return motif + std::to_string(a); }

// The result is a view into the caller's text, so it must not outlive it.
std::string_view Rogne(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

int Hexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int32_t Entier32(const TLecteurIni& ini, std::string_view s, std::string_view cle, int32_t defaut) {
    const int64_t v = ini.LitEntier(s, cle, defaut);
    // Out of range gives the default rather than a truncated number: 4294967296 would otherwise
    // become 0.
    return v < INT32_MIN || v > INT32_MAX ? defaut : static_cast<int32_t>(v);
}

// "DataY<r>_<c>" or "DataX<r>_<c>": the axis ('X' or 'Y'), recording and chunk.
bool CleDeBloc(std::string_view cle, char& axe, int64_t& r, int64_t& c) {
    // The shortest key is "DataY0_0", 8 characters, so the fixed positions read below exist.
    if (cle.size() < 8) return false;
    for (size_t i = 0; i < 4; ++i)
        if ((cle[i] | 0x20) != "data"[i]) return false;
    axe = static_cast<char>(cle[4] & ~0x20);
    if (axe != 'X' && axe != 'Y') return false;
    const std::string_view reste = cle.substr(5);
    const size_t sep = reste.find('_');
    if (sep == std::string_view::npos || sep == 0 || sep + 1 == reste.size()) return false;
    const auto lit = [](std::string_view t, int64_t& v) {
        // The whole field must be digits: "DataY2_15" gives Y, 2 and 15, while "DataY2_1a", a
        // negative number or one too big for 64 bits is refused.
        const auto [fin, e] = std::from_chars(t.data(), t.data() + t.size(), v);
        return e == std::errc() && fin == t.data() + t.size() && v >= 0;
    };
    return lit(reste.substr(0, sep), r) && lit(reste.substr(sep + 1), c);
}

} // namespace

// Text that is not valid UTF-8 is replaced by an empty string, not converted.
std::string TexteUtf8CE(std::string_view octets) { return Utf8Valide(octets) ? std::string(octets) : std::string(); }

std::string GuidCE(std::string_view texte) {
    texte = Rogne(texte);
    if (texte.empty()) return GuidNul;
    TGUID g;
    if (!TryStringToGUID(texte, g))
        throw EFichierCE(RemplaceS(i18n::_("« %s » n'est pas un identifiant valide."), std::string(texte)));
    // Written back from the parsed value, so every spelling the parser accepts ends up in one
    // form.
    return GUIDToString(g);
}

std::string LitFichierCE(const std::string& nomFichier) {
    std::string octets, message;
    if (fichierentree::LitFichier(nomFichier, octets, TailleMaxFichierCE, &message) != fichierentree::TRefus::Aucun)
        throw EFichierCE(message);
    return octets;
}

TCourbes_CE::TCourbes_CE() {
    for (size_t i = 0; i < C.size(); ++i) C[i].Couleur = CouleursCourbes[i];
}

std::vector<double> TCourbes_CE::DecodeValeurs(std::string_view hexa, const std::string& ou) {
    // 16 digits make one value; a shorter remainder is dropped, so 40 digits give 2 values.
    const size_t n = hexa.size() / 16;
    std::vector<double> r(n);
    for (size_t i = 0; i < n; ++i) {
        uint64_t bits = 0;
        const char* p = hexa.data() + 16 * i;
        for (int k = 0; k < 16; ++k) {
            const int h = Hexa(p[k]);
            if (h < 0)
                throw EFichierCE(RemplaceS(
                    i18n::_("Valeurs illisibles dans la section %s : ce ne sont pas des chiffres hexadécimaux."), ou));
            // The first digit is the highest, so "3FF0000000000000" gives 1.0 whatever the
            // machine's byte order.
            bits = (bits << 4) | static_cast<uint64_t>(h);
        }
        // Copies the bit pattern as it is; a cast would convert the integer's value instead.
        std::memcpy(&r[i], &bits, sizeof bits);
    }
    return r;
}

// "/" separates the recordings and ";" the times within one: "10;20/30" gives {10, 20} and {30}.
// The result has one list more than there are "/", so an empty text gives one empty list and
// positions still match the recordings.
std::vector<std::vector<uint32_t>> TCourbes_CE::LireMarqueurs(const std::string& texte) {
    std::vector<std::vector<uint32_t>> r;
    std::string_view reste(texte);
    for (bool fin = false; !fin;) {
        const size_t barre = reste.find('/');
        const std::string_view liste = reste.substr(0, barre);
        fin = barre == std::string_view::npos;
        // The view moves to the next recording before this one is parsed, so leaving the inner
        // loop early loses nothing of the following ones.
        if (!fin) reste.remove_prefix(barre + 1);
        std::vector<uint32_t>& temps = r.emplace_back();
        std::string_view champs = liste;
        for (bool dernier = false; !dernier;) {
            const size_t pv = champs.find(';');
            const std::string_view champ = Rogne(champs.substr(0, pv));
            dernier = pv == std::string_view::npos;
            if (!dernier) champs.remove_prefix(pv + 1);
            // An empty field ends this recording's list: "5;" gives {5}, and so does "5;;7".
            if (champ.empty()) break;
            uint32_t v = 0;
            const auto [p, e] = std::from_chars(champ.data(), champ.data() + champ.size(), v);
            // Anything left after the number, a minus sign or a value beyond 32 bits is an error,
            // not a skipped marker.
            if (e != std::errc() || p != champ.data() + champ.size())
                throw EFichierCE(RemplaceS(i18n::_("« %s » n'est pas une valeur entière correcte"), std::string(champ)));
            temps.push_back(v);
        }
    }
    return r;
}

void TCourbes_CE::LireGeneral(const TLecteurIni& ini) {
    Version = ini.LitTexte("General", "Version", "0");
    // The key must stay spelt this way: under another name it would not be found and the curve
    // would read as inactive.
    for (int j = 0; j < 4; ++j) C[static_cast<size_t>(j)].Active = ini.LitBooleen("General", Cle("Courbe_Acvite_", j), false);
    TabMarqueurAcquisition = LireMarqueurs(ini.LitTexte("General", "Marqueur"));
}

void TCourbes_CE::LireCourbe(const TLecteurIni& ini, int j) {
    TCourbe_CE& c = C[static_cast<size_t>(j)];
    c.Enregistrements.clear();
    // An inactive curve loses its recordings but keeps its other fields as they were.
    if (!c.Active) return;
    const std::string s = Cle("Courbe_", j);
    c.Nom = TexteUtf8CE(ini.LitBrut(s, "Nom"));
    c.Unite = TexteUtf8CE(ini.LitBrut(s, "Unite"));
    c.IDFCapteur = Entier32(ini, s, "IDFCapteur", 0);
    c.Couleur = static_cast<TColor>(Entier32(ini, s, "Couleur", 0)) & 0x00FFFFFFu;
    c.DeltaMin = ini.LitReel(s, "DeltaMin", 0);
    c.Guid_Unite = GuidCE(ini.LitBrut(s, "Guid_Unite", GuidNul));
    c.Ampli_Unite = ini.LitReel(s, "Ampli_Unite", 0);
    // Zero, infinity and NaN are replaced by 1, so the factor is always finite and non-zero.
    if (c.Ampli_Unite == 0 || !std::isfinite(c.Ampli_Unite)) c.Ampli_Unite = 1;
    const int64_t nb = ini.LitEntier(s, "NbCourbe", 0);
    // Checked before the resize below, so that a damaged count cannot ask for a huge allocation. A
    // negative count is taken as 0.
    if (nb > NbMaxEnregistrementsCE)
        throw EFichierCE(RemplaceS(i18n::_("Trop d'enregistrements dans la section %s : le fichier est endommagé."), s));
    const int n = static_cast<int>(std::max<int64_t>(0, nb));
    c.Enregistrements.resize(static_cast<size_t>(n));
    std::vector<int64_t> nbBlocs(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        TEnregistrement_CE& e = c.Enregistrements[static_cast<size_t>(k)];
        e.fMin_Y = ini.LitReel(s, Cle("MinY_", k), 0);
        e.fMax_Y = ini.LitReel(s, Cle("MaxY_", k), 10);
        e.fMin_X = ini.LitReel(s, Cle("MinX_", k), 0);
        e.fMax_X = ini.LitReel(s, Cle("MaxX_", k), 1);
        e.fProlonge = ini.LitBooleen(s, Cle("Prolonge_", k), false);
        const int64_t points = std::max<int64_t>(0, ini.LitEntier(s, Cle("NbDataCourbe_", k), 0));
        // A chunk stands for 16 points, the last one possibly fewer: 40 points make 2 + 1 = 3
        // chunks. Adding 15 before dividing could overflow on a huge count.
        nbBlocs[static_cast<size_t>(k)] = points / 16 + (points % 16 ? 1 : 0);
    }
    // The chunks present, by axis and recording; absent ones are empty.
    std::map<std::pair<int, int>, std::map<int64_t, std::string_view>> blocs;
    for (const auto& [cle, valeur] : ini.Cles(s)) {
        char axe;
        int64_t r, b;
        // The order of these tests matters: r and b are only set once CleDeBloc succeeds, and r
        // must be below n before it indexes nbBlocs. Chunks beyond the announced counts are
        // ignored.
        if (!CleDeBloc(cle, axe, r, b) || r >= n || b >= nbBlocs[static_cast<size_t>(r)]) continue;
        // emplace keeps the first chunk met when two keys give the same number, as "DataY0_1" and
        // "DataY0_01" do.
        blocs[{axe == 'X' ? 0 : 1, static_cast<int>(r)}].emplace(b, valeur);
    }
    std::string hexa;
    for (const auto& [axeEnr, morceaux] : blocs) {
        hexa.clear();
        size_t taille = 0;
        for (const auto& m : morceaux) taille += m.second.size();
        hexa.reserve(taille);
        // The map is ordered by number, so chunk 2 comes before chunk 10 whatever their order in
        // the file. Joining before decoding lets a value run across two chunks.
        for (const auto& m : morceaux) hexa += m.second;
        TEnregistrement_CE& e = c.Enregistrements[static_cast<size_t>(axeEnr.second)];
        // After a gap the later chunks close up: without chunk 1, the values of chunk 2 directly
        // follow those of chunk 0. The flag is what tells that positions no longer match.
        if (static_cast<int64_t>(morceaux.size()) < nbBlocs[static_cast<size_t>(axeEnr.second)]) e.BlocsManquants = true;
        (axeEnr.first == 0 ? e.fTabDataX : e.fTabDataY) = DecodeValeurs(hexa, s);
    }
}

void TCourbes_CE::Lire(const std::string& nomFichier) {
    // A file that cannot be read raises here, before any field changes. An error in a later
    // section leaves what was already read in place.
    const TLecteurIni ini(LitFichierCE(nomFichier));
    LireGeneral(ini);
    for (int j = 0; j < 4; ++j) LireCourbe(ini, j);
}

TTravauxPratique::TTravauxPratique() {
    // The same -1 that LireTP uses for a missing key.
    fCapteurReference.fill(-1);
    fFenetre.fill(-1);
    fAfficheur.fill(-1);
    CapteurActif.fill(true);
    for (size_t i = 0; i < 4; ++i) CapteurCouleur[i] = CouleursCapteurs[i];
    for (size_t i = 0; i < VoieNom.size(); ++i) VoieNom[i] = "EA" + std::to_string(i);
}

void TTravauxPratique::LireTP(const std::string& nomFichier, bool forceActif) {
    // The file is read before the other overload resets the object, so a refused file leaves it
    // untouched.
    LireTP(TLecteurIni(LitFichierCE(nomFichier)), forceActif);
}

// Starts from a fresh object, so nothing of an earlier template survives. With forceActif, the
// file's "Actif_" keys are ignored and all four sensors are active.
void TTravauxPratique::LireTP(const TLecteurIni& ini, bool forceActif) {
    *this = TTravauxPratique();
    Nom = TexteUtf8CE(ini.LitBrut("Description", "Nom"));
    Description = TexteUtf8CE(ini.LitBrut("Description", "Description"));
    NbPoint = Entier32(ini, "Acquisition", "NbPoint", 100);
    Te = ini.LitReel("Acquisition", "Te", 100);
    UniteTe = Entier32(ini, "Acquisition", "UniteTe", 0);
    SensTrig = Entier32(ini, "Acquisition", "SensTrig", 0);
    VoieTrig = Entier32(ini, "Acquisition", "VoieTrig", 0);
    SeuilTrig = ini.LitReel("Acquisition", "SeuilTrig", 0);
    ModePASAS = ini.LitBooleen("PASAPAS", "Actif", false);
    NomAbscisse = TexteUtf8CE(ini.LitBrut("PASAPAS", "NomAbscisse", "X"));
    UniteAbscisse = TexteUtf8CE(ini.LitBrut("PASAPAS", "UniteAbscisse"));
    GuidAbscisse = ini.LitTexte("PASAPAS", "GuidAbscisse");
    PlageAbscisse = ini.LitReel("PASAPAS", "PlageAbscisse", 10);
    facteurAbscisse = ini.LitReel("PASAPAS", "FacteurAbscisse", 1);
    for (int i = 0; i < 4; ++i) {
        const size_t u = static_cast<size_t>(i);
        fCapteurReference[u] = Entier32(ini, "Capteurs", Cle("Reference_", i), -1);
        CapteurOptionnele[u] = ini.LitBooleen("Capteurs", Cle("Optionnel_", i), false);
        // The template's colours are written in hexadecimal without a prefix.
        int64_t couleur = 0;
        // The "$" marks the number as hexadecimal for the converter. If the text does not convert,
        // the colour set by the constructor stays.
        if (TLecteurIni::EntierDepuisTexte("$" + std::string(ini.LitBrut("Capteurs", Cle("Couleur_", i))), couleur))
            CapteurCouleur[u] = static_cast<TColor>(couleur) & 0x00FFFFFFu;
        CapteurActif[u] = forceActif || ini.LitBooleen("Capteurs", Cle("Actif_", i), true);
        fFenetre[u] = Entier32(ini, "Affichage", Cle("Fenetre_", i), -1);
        fAfficheur[u] = Entier32(ini, "Affichage", Cle("Afficheur_", i), -1);
    }
    // The size of VoieActive bounds both arrays, so VoieNom must be at least as long.
    for (int i = 0; i < static_cast<int>(VoieActive.size()); ++i) {
        VoieActive[static_cast<size_t>(i)] = ini.LitBooleen("Entree", Cle("Active_", i), false);
        VoieNom[static_cast<size_t>(i)] = TexteUtf8CE(ini.LitBrut("Entree", Cle("Nom_", i), "EA" + std::to_string(i)));
    }
}

// Expects degrees, the degree sign, decimal minutes and a final hemisphere letter: "2° 30 W" loses
// its blanks, then gives -(2 + 30/60) = -2.5. Text that does not fit gives NaNPirox.
double CoordonneeGPS(const std::string& texte) {
    std::string t;
    for (char c : texte)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') t += c;
    constexpr double nan = NaNPirox;
    // The degree sign takes two bytes in UTF-8, so the minutes start at p plus its size, not p +
    // 1.
    static const std::string degre = "\xC2\xB0";
    if (t.empty()) return nan;
    const char hemisphere = t.back();
    t.pop_back();
    const size_t p = t.find(degre);
    if (p == std::string::npos) return nan;
    int64_t degres = 0;
    double minutes = 0;
    if (!TLecteurIni::EntierDepuisTexte(t.substr(0, p), degres) || !TLecteurIni::ReelDepuisTexte(t.substr(p + degre.size()), minutes))
        return nan;
    const double v = static_cast<double>(degres) + minutes / 60;
    // Only a capital N or E gives a positive result; any other last character changes the sign.
    return hemisphere == 'N' || hemisphere == 'E' ? v : -v;
}
