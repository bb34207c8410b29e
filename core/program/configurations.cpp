/*
 * Builds the program's two configuration layers and keeps them, with the values derived from them,
 * in one process-wide state. Initialisation loads the local layer first, because it decides
 * whether the shared options come from this computer or from a teacher's folder, then loads the
 * shared layer, applies folders and overrides, and refreshes the cached flags. The accessors
 * return what that pass stored. The last part handles the options password: it is kept as an
 * Argon2 hash, and a value in the older reversible form is converted at the first successful
 * check.
 */
#include "core/program/configurations.h"

#include "core/base/fichiers/fichierentree.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/general.h"
#include "core/base/xml/classsauvegarde.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/cartes.h"
#include "core/program/repertoireprive.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <memory>
#include <sodium.h>

using i18n::_;
namespace fs = std::filesystem;

namespace {
// The layers are null before initialisation and after LibereConfigurations; the derived texts and
// numbers outlive them until the next initialisation.
struct TEtatConfigurations {
    std::unique_ptr<TConfiguration_Fonction_Local> local;
    std::unique_ptr<TConfiguration_Fonction_Reseau> reseau;
    std::unique_ptr<TNomsProcessus> noms;
    std::string suffixe, filtreDocument, filtreOuverture, filtreTexte, skins = "XP Bleu";
    int32_t couleurVersion = 0, topVersion = 0, leftVersion = 0, topInfo = 0, leftInfo = 0;
    bool phCO2 = false;
    bool initEnCours = true;
    std::function<void(const std::string&)> afficheur;
};

TEtatConfigurations& Etat() {
    // Built at the first call, so it can be used from other modules' static initialisation
    // whatever their order.
    static TEtatConfigurations e;
    return e;
}

int32_t EntierOuZero(TConfiguration_Fonction& c, int32_t cle) {
    try {
        return c.GetValueInteger(cle);
    } catch (const std::exception&) {
        return 0;
    }
}

bool BooleenOuFaux(TConfiguration_Fonction& c, int32_t cle) {
    try {
        return c.GetValueBoolean(cle);
    } catch (const std::exception&) {
        return false;
    }
}

// Whole content of a file; empty when it is missing or unreadable.
std::string ContenuOuVide(const std::string& chemin) {
    try {
        std::string octets;
        if (fichierblocs::LitFichier(chemin, octets)) return octets;
    } catch (const std::exception&) {
    }
    return {};
}

// Generator of the old scrambled password: 32-bit linear congruential, whole state set by seeding.
class TGenerateur {
public:
    void Graine(uint32_t g) { etat_ = g; }
    // The unsigned product wraps modulo 2^32, and the sequence relies on it.
    void Tire() { etat_ = etat_ * 134775813u + 1u; }
    uint32_t TireSous(uint32_t n) {
        Tire();
        // Takes the high half of the 64-bit product, which scales the state to 0..n-1: state
        // 0x80000000 with n = 30 gives 15. Without the widening the high half would be lost.
        return static_cast<uint32_t>((static_cast<uint64_t>(etat_) * n) >> 32);
    }

private:
    uint32_t etat_ = 0;
};

std::string Hexa(uint32_t v, int chiffres) {
    static constexpr char c[] = "0123456789ABCDEF";
    // Fixed width, filled from the right: 0x1F on 4 digits gives "001F", and digits beyond the
    // width are dropped.
    std::string s(static_cast<size_t>(chiffres), '0');
    for (int k = chiffres - 1; k >= 0; --k, v >>= 4)
        s[static_cast<size_t>(k)] = c[v & 0xF];
    return s;
}

int ValeurHexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Code points of a UTF-8 text (an invalid byte counts as itself).
std::vector<uint32_t> CodesDe(const std::string& s) {
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The length comes from the lead byte's high bits, 110 for two bytes, 1110 for three,
        // 11110 for four. 0 marks a byte that cannot start a character.
        int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + static_cast<size_t>(n) > s.size()) {
            codes.push_back(b);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: for C3 A9 the mask is 0x1F, giving 3, then (3
        // << 6) | 0x29 = 0xE9.
        uint32_t c = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        codes.push_back(c);
        i += static_cast<size_t>(n);
    }
    return codes;
}

// Two bytes at most, enough for codes below 0x800; the caller passes the XOR of two bytes, so at
// most 0xFF.
void AjouteUtf8(std::string& s, uint32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool EstHache(const std::string& valeur) {
    // The older form starts with four hexadecimal digits, so "$" is enough to tell them apart.
    return valeur.rfind("$argon2", 0) == 0;
}
} // namespace

std::string FichierDeclarations(const TNomsProcessus& noms, const std::string& suffixe) {
    const std::string ecrit = noms.RepertoireOptions + noms.NomBase + suffixe;
    std::error_code e;
    // A declarations file in the options folder takes precedence over the one supplied with the
    // defaults.
    if (fs::is_regular_file(ecrit, e)) return ecrit;
    return noms.RepertoireOptionsDefaut + noms.NomBase + suffixe;
}

void SemeOptionsParDefaut(const TNomsProcessus& noms) {
    std::error_code e;
    fs::create_directories(noms.RepertoireOptions, e);
    for (const char* suffixe : {".opt", ".chr"}) {
        const std::string source = noms.RepertoireOptionsDefaut + noms.NomBase + suffixe;
        const std::string cible = noms.RepertoireOptions + noms.NomBase + suffixe;
        // Existing options are left as they are. Errors go into e and are not reported, so a
        // failed copy simply leaves the file absent.
        if (fs::exists(cible, e) || !fs::is_regular_file(source, e)) continue;
        fs::copy_file(source, cible, fs::copy_options::skip_existing, e);
    }
}

std::string LitReglage(const TNomsProcessus& noms, const std::string& cle, const std::string& defaut) {
    std::string contenu;
    fichierentree::LitFichier(noms.RepertoireOptions + "pirox.conf", contenu, uint64_t{1} << 20);
    std::istringstream f(contenu);
    std::string ligne;
    while (std::getline(f, ligne)) {
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        const size_t egal = ligne.find('=');
        // The whole text before the first "=" must equal the key, spaces and case included. The
        // first matching line wins, and the value may itself contain "=".
        if (egal != std::string::npos && ligne.compare(0, egal, cle) == 0) return ligne.substr(egal + 1);
    }
    return defaut;
}

void SetAfficheurMessagesConfigurations(std::function<void(const std::string&)> afficheur) {
    Etat().afficheur = std::move(afficheur);
}

void AfficheMessageConfigurations(const std::string& texte) {
    if (Etat().afficheur)
        Etat().afficheur(texte);
    else
        std::fprintf(stderr, "%s\n", texte.c_str());
}

void InitialiseConfigurations() {
    InitialiseConfigurations(Noms());
}

void InitialiseConfigurations(const TNomsProcessus& noms) {
    TEtatConfigurations& s = Etat();
    // The old layers go first, so that options saved as the local one is freed are on disk before
    // the new one reads them.
    LibereConfigurations();
    s.noms = std::make_unique<TNomsProcessus>(noms);
    TClassSauvegarde::SetCleIntegrite(
        LitReglage(noms, "CleIntegrite", std::string(TClassSauvegarde::CleIntegriteParDefaut)));
    // Must precede the layers, which are given the very files it may create.
    SemeOptionsParDefaut(noms);

    s.local = std::make_unique<TConfiguration_Fonction_Local>(noms.NomBase, noms.FichierChr,
                                                              FichierDeclarations(noms, ".cfl"));
    s.local->ChargementNomDLLForce();

    std::string fichierOption = noms.FichierOpt;
    bool prof = false;
    if (BooleenOuFaux(*s.local, FctL_OptionsProf)) {
        std::string partage = s.local->GetValueString(FctL_RepertoirePartage);
        // The base name is appended directly, so the folder needs its final slash; an empty folder
        // is left empty.
        if (!partage.empty() && partage.back() != '/') partage += '/';
        // A missing, unreadable or empty file gives the same empty text, and this computer's own
        // options are then used.
        const std::string contenu = ContenuOuVide(partage + noms.NomBase + ".opt");
        if (!contenu.empty()) {
            const std::string copie = noms.FichierOpt + "_Prof";
            std::ofstream f(copie, std::ios::binary | std::ios::trunc);
            f.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
            // Closing flushes the last bytes, so the test below also catches a write that fails at
            // that point. A partial copy is then not used.
            f.close();
            if (f) {
                fichierOption = copie;
                prof = true;
            }
        }
        if (!prof) AfficheMessageConfigurations(MsgImpossibleRecupererOptionsServeur());
    }

    s.reseau = std::make_unique<TConfiguration_Fonction_Reseau>(noms.NomApplication, fichierOption,
                                                                FichierDeclarations(noms, ".cfg"));
    s.reseau->FSaveOnDestroy = false;
    s.reseau->ChargementOPT_Prof = prof;
    TConfiguration_Fonction_Reseau& r = *s.reseau;

    s.couleurVersion = EntierOuZero(r, Fct_CouleurVersion);
    s.topVersion = EntierOuZero(r, Fct_TopVersion);
    s.leftVersion = EntierOuZero(r, Fct_LeftVersion);
    s.topInfo = EntierOuZero(r, Fct_TopInfoSplach);
    s.leftInfo = EntierOuZero(r, Fct_LeftInfoSplach);
    s.phCO2 = BooleenOuFaux(r, Fct_Conversion_pH_CO2);

    r.SetValueDefaut(Fct_CheminTravail, noms.RepertoireTravail);
    r.SetValueDefaut(Fct_CheminImages, noms.RepertoireVideo);
    if (prof) {
        // The network's options are data only: this computer's folders and options password stay.
        TConfiguration_Fonction_Reseau propre(noms.NomApplication, noms.FichierOpt, FichierDeclarations(noms, ".cfg"));
        // This second layer exists to read this computer's own .opt file, so it must not save
        // anything when it goes out of scope.
        propre.FSaveOnDestroy = false;
        // Same defaults as for r, so that a folder the user has not set still yields the local one
        // when copied below.
        propre.SetValueDefaut(Fct_CheminTravail, noms.RepertoireTravail);
        propre.SetValueDefaut(Fct_CheminImages, noms.RepertoireVideo);
        for (TTypeFonction k : {Fct_CheminTravail, Fct_CheminImages, Fct_MotDePasse, Fct_ActiveMotDePasse})
            r.SetValue(k, propre.GetValueVar(k));
    }
    // Comes after the defaults and the copied values, so the cached flags reflect the final state.
    r.MAJ();

    // Without a free choice of card, the kind fixed by the edition replaces the user's. A key that
    // is undeclared or unreadable reads as false, then 0, which means no card.
    if (!BooleenOuFaux(r, Fct_Carte_Choix))
        s.local->SetValue(FctL_TypeCarte, EntierOuZero(r, Fct_Carte_Force));

    s.suffixe = "." + r.GetValueString(Fct_ExtFichier);
    // Label and pattern are separated by "|": with an extension "abc" the text ends in
    // "(*.abc)|*.abc". The two longer filters append further pairs in the same way.
    s.filtreDocument = _("Fichiers") + " " + noms.NomApplication + " (*" + s.suffixe + ")|*" + s.suffixe;
    s.filtreOuverture = s.filtreDocument + "|" + _("Fichiers") + " Pirox-CE (*.kce)|*.kce" + "|" +
                        _("Fichiers") + " Pirox-CE GPS (*.kcegps)|*.kcegps";
    s.filtreTexte = MsgFiltreFichiersTexteTxtCsv() + "|" + s.filtreDocument;

    // The list is kept with one CR between names: "A;B" becomes A, CR, B.
    std::string skins = r.GetValueString(Fct_SkinValide);
    for (char& c : skins)
        if (c == ';') c = '\r';
    s.skins = skins.empty() ? std::string("XP Bleu") : skins;
}

// Pointers returned earlier by the two layer accessors are invalid after this call, and the
// accessors return nullptr until the next initialisation.
void LibereConfigurations() {
    TEtatConfigurations& s = Etat();
    s.reseau.reset();
    s.local.reset();
}

TConfiguration_Fonction_Reseau* Configuration_Fonction_Reseau() {
    return Etat().reseau.get();
}

TConfiguration_Fonction_Local* Configuration_Fonction_Local() {
    return Etat().local.get();
}

const TNomsProcessus& NomsConfigurations() {
    // Before the first initialisation the process's default names are given.
    return Etat().noms ? *Etat().noms : Noms();
}

const std::string& SuffixeDocument() {
    return Etat().suffixe;
}
const std::string& FiltreDocument() {
    return Etat().filtreDocument;
}
const std::string& FiltreOuverture() {
    return Etat().filtreOuverture;
}
const std::string& FiltreTexte() {
    return Etat().filtreTexte;
}
const std::string& SkinsValides() {
    return Etat().skins;
}
int32_t CouleurVersion() {
    return Etat().couleurVersion;
}
int32_t TopVersion() {
    return Etat().topVersion;
}
int32_t LeftVersion() {
    return Etat().leftVersion;
}
int32_t TopInfoSplach() {
    return Etat().topInfo;
}
int32_t LeftInfoSplach() {
    return Etat().leftInfo;
}
bool ConversionPhCO2() {
    return Etat().phCO2;
}

void SetInitialisationEnCours(bool enCours) {
    Etat().initEnCours = enCours;
}

bool DetectionCapteurAutorisee() {
    TEtatConfigurations& s = Etat();
    if (s.reseau && s.reseau->FDetectionCapteur) return true;
    // With the ZELK card, detection is allowed even when the option is off, but not before
    // SetInitialisationEnCours(false), since the flag starts as true.
    return s.local && s.local->TypeCarte() == IC_KaltoZELK && !s.initEnCours;
}

// Produces four digits of seed, k + 10 filler bytes, the masked password, then m + 10 filler
// bytes, two digits per byte. With k = m = 0 and "ab" that is 4 + 20 + 4 + 20 = 48 digits.
// DechiffreMotDePasse repeats the same draws from the seed, so their number and order must stay
// identical in both.
std::string ChiffreMotDePasse(const std::string& aMotDePasse) {
    TGenerateur g;
    const auto horloge = std::chrono::steady_clock::now().time_since_epoch().count() ^
                         std::chrono::system_clock::now().time_since_epoch().count();
    g.Graine(static_cast<uint32_t>(horloge) ^ static_cast<uint32_t>(static_cast<uint64_t>(horloge) >> 32));
    g.Tire();
    // Gives 0 to 65534, which fits the four digits written at the head.
    const uint32_t graine = g.TireSous(65535);
    g.Graine(graine);
    g.Tire();
    const uint32_t k = g.TireSous(30);
    const uint32_t m = g.TireSous(30);
    std::string s = Hexa(graine, 4);
    for (uint32_t i = 0; i < k + 10; ++i)
        s += Hexa(g.TireSous(256), 2);
    // One byte per character, the low eight bits of its code point: é (0xE9) takes two digits
    // here, although it has two bytes in UTF-8.
    for (uint32_t c : CodesDe(aMotDePasse))
        s += Hexa((c & 0xFF) ^ g.TireSous(256), 2);
    for (uint32_t i = 0; i < m + 10; ++i)
        s += Hexa(g.TireSous(256), 2);
    return s;
}

std::string DechiffreMotDePasse(const std::string& aTexte) {
    uint32_t graine = 0;
    for (size_t i = 0; i < 4; ++i) {
        // A missing character counts as invalid, so a text shorter than four digits raises the
        // conversion error.
        const int v = i < aTexte.size() ? ValeurHexa(aTexte[i]) : -1;
        if (v < 0)
            throw EConvertError(
                RemplaceS(_("« %s » n'est pas une valeur entière correcte"), aTexte.substr(0, 4)));
        graine = graine * 16 + static_cast<uint32_t>(v);
    }
    TGenerateur g;
    g.Graine(graine);
    g.Tire();
    // The front filler length is drawn before the rear one, as when writing.
    const size_t a = g.TireSous(30) + 10;
    const size_t b = g.TireSous(30) + 10;
    const size_t debut = 2 * a + 4; // character 2a + 5, counted from 1
    std::string data;
    // The strict test leaves data empty when no password digits remain and keeps the unsigned
    // subtraction from wrapping. For 48 digits with a = b = 10, debut is 24, 48 exceeds 44, and
    // four digits are taken.
    if (aTexte.size() > debut + 2 * b) data = aTexte.substr(debut, aTexte.size() - debut - 2 * b);
    // One draw for each front filler byte, so that the mask is in step with the first password
    // byte.
    for (size_t i = 0; i < a; ++i)
        g.Tire();
    std::string r;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const int h = ValeurHexa(data[i]), l = ValeurHexa(data[i + 1]);
        if (h < 0 || l < 0)
            throw EConvertError(
                RemplaceS(_("« %s » n'est pas une valeur entière correcte"), data.substr(i, 2)));
        AjouteUtf8(r, static_cast<uint32_t>(h * 16 + l) ^ g.TireSous(256));
    }
    return r;
}

std::string HacheMotDePasse(const std::string& aMotDePasse) {
    // sodium_init returns 1 when already initialised, so a negative result is the failure.
    if (sodium_init() < 0) LeveErreurNiveau1(_("Impossible de protéger le mot de passe"));
    char hache[crypto_pwhash_STRBYTES];
    // The result holds a fresh random salt and its cost settings: hashing the same password twice
    // gives different texts, which must be checked with crypto_pwhash_str_verify rather than
    // compared.
    if (crypto_pwhash_str(hache, aMotDePasse.data(), aMotDePasse.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        LeveErreurNiveau1(_("Impossible de protéger le mot de passe"));
    return hache;
}

// Does nothing without a shared layer. It sets the value but does not call SaveOption, which is
// left to the caller.
void EnregistreMotDePasseOptions(const std::string& aMotDePasse) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    if (!r) return;
    r->SetValue(Fct_MotDePasse, HacheMotDePasse(aMotDePasse));
}

bool VerifieMotDePasseOptions(const std::string& aSaisi) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    if (!r) return false;
    const std::string stocke = r->GetValueString(Fct_MotDePasse);
    // With no password stored, an empty entry is the one that passes.
    if (stocke.empty()) return aSaisi.empty();
    if (EstHache(stocke)) {
        if (sodium_init() < 0) return false;
        return crypto_pwhash_str_verify(stocke.c_str(), aSaisi.data(), aSaisi.size()) == 0;
    }
    std::string ancien;
    try {
        ancien = DechiffreMotDePasse(stocke);
    } catch (const std::exception&) {
        return false;
    }
    // sodium_memcmp needs equal lengths, hence the size test first; its duration does not depend
    // on where the bytes differ.
    if (ancien.size() != aSaisi.size() || sodium_memcmp(ancien.data(), aSaisi.data(), ancien.size()) != 0) {
        sodium_memzero(ancien.data(), ancien.size());
        return false;
    }
    // Wipes the recovered password from memory before the string is freed, as on the refusal path
    // above.
    sodium_memzero(ancien.data(), ancien.size());
    // The entry is now known to be right, so its hash replaces the old form and the next check
    // takes the hash branch.
    r->SetValue(Fct_MotDePasse, HacheMotDePasse(aSaisi));
    // With a teacher's options the layer was loaded from the "_Prof" copy, so the conversion stays
    // in memory.
    if (!r->ChargementOPT_Prof) r->SaveOption();
    return true;
}
