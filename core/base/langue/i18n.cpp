/*
 * Keeps the current language, translates French texts through its catalogue and stores the choice
 * in a small ini file. One state holds the catalogues, the other the language code, the file path
 * and the forms handler. The first language query or non-empty text triggers a single load of the
 * .lng file: NomIni reads the code from it and CodeLangue passes it on to UtiliseLangue, which
 * picks the catalogue. AppliqueLangue goes the other way, setting the code, saving it to the file
 * and, with hot swap on, calling RetraduitFiches.
 */
#include "core/base/langue/i18n.h"

#include "core/base/fichiers/fichierentree.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/cataloguemo.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Translation layer of this module. Held on the heap and never freed, so that texts asked for
// while the module's statics are destroyed still work.
struct TEtatTraduction {
    // Guards the members below. It is not recursive, so no function may call another one that
    // locks it while holding it.
    std::mutex verrou;
    std::string langue = "fr";
    // Null when the language has no catalogue; texts then come back in French as given.
    std::shared_ptr<const TCatalogueMO> catalogue;
    // Also keeps a null entry for a language whose catalogue could not be loaded, so that the disk
    // is not tried again at each switch.
    std::map<std::string, std::shared_ptr<const TCatalogueMO>> lus;
    std::string dossier;
    // Tells a folder not yet searched for from one searched for and not found, since both leave
    // dossier empty.
    bool dossierConnu = false;
};

// Lets LibereEtatsLangue reach the state without creating it; if it was never asked for, the
// pointer is null and the delete does nothing.
TEtatTraduction* gTraduction = nullptr;

TEtatTraduction& Traduction() {
    static auto* etat = gTraduction = new TEtatTraduction;
    return *etat;
}

// Language state of this module.
struct TEtatLangue {
    // Zero means that no language has been chosen; the switches on the code then fall to French.
    std::atomic<int> code{0};
    // Guards fichier alone; the code and the handler pointer are atomic.
    std::mutex verrou;
    std::string fichier;
    std::atomic<TPasseFiches*> passe{nullptr};
};

TEtatLangue* gEtatLangue = nullptr;

TEtatLangue& EtatLangue() {
    static auto* etat = gEtatLangue = new TEtatLangue;
    return *etat;
}

// Freed after every static destructor of the module (at the end of the program, or when a library
// is unloaded, which would otherwise leave its language state behind at each reload).
__attribute__((destructor)) void LibereEtatsLangue() {
    delete gTraduction;
    gTraduction = nullptr;
    delete gEtatLangue;
    gEtatLangue = nullptr;
}

// Full path of the module this code is linked into: the library, or the program itself.
std::string CheminModule() {
    Dl_info info{};
    link_map* lien = nullptr;
    // The address of this very function identifies the module. The main program has an empty name
    // in the link map, hence the fallback to /proc/self/exe.
    if (dladdr1(reinterpret_cast<void*>(&CheminModule), &info, reinterpret_cast<void**>(&lien),
                RTLD_DL_LINKMAP) != 0 &&
        lien != nullptr && lien->l_name != nullptr && lien->l_name[0] != '\0')
        return lien->l_name;
    std::error_code erreur;
    fs::path exe = fs::read_symlink("/proc/self/exe", erreur);
    return erreur ? std::string() : exe.string();
}

// Names the program even when this code sits in a library: the .lng file goes with the executable,
// while catalogues are searched for from the module.
std::string CheminExecutable() {
    std::error_code erreur;
    fs::path exe = fs::read_symlink("/proc/self/exe", erreur);
    return erreur ? std::string() : exe.string();
}

std::string TrouveDossierCatalogues() {
    std::string module = CheminModule();
    if (module.empty()) return {};
    std::error_code erreur;
    // Links are resolved first, so that the climb starts from where the module really is.
    fs::path dossier = fs::weakly_canonical(fs::path(module), erreur).parent_path();
    if (erreur) dossier = fs::path(module).parent_path();
    // bin/ and tests/ sit one level below the prefix, lib/pirox/ObjetCOM/ three.
    for (int niveau = 0; niveau < 5 && !dossier.empty(); ++niveau) {
        fs::path candidat = dossier / "share" / "pirox" / "locale";
        if (fs::is_directory(candidat, erreur)) return candidat.string();
        // The root is its own parent, so the climb stops there.
        if (dossier == dossier.parent_path()) break;
        dossier = dossier.parent_path();
    }
    return {};
}

// The code becomes a folder name in UtiliseLangue, so only letters and "_" pass: "pt_BR" is
// accepted, "pt-BR" is not.
bool CodeLangueValide(std::string_view code) {
    if (code.empty() || code.size() > 16) return false;
    for (char c : code)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return false;
    return true;
}

// Reads the language file beside the executable once, before the first text or language query.
std::once_flag gChargementModule;
thread_local bool tChargementEnCours = false;

void AssureChargementModule() {
    // NomIni, called during the load, comes back here on the same thread; entering call_once again
    // on the same flag would deadlock. Other threads do not see this flag and wait in call_once
    // until the load is done.
    if (tChargementEnCours) return;
    std::call_once(gChargementModule, [] {
        tChargementEnCours = true;
        std::string exe = CheminExecutable();
        if (!exe.empty()) {
            try {
                // "/opt/x/bin/app" gives "/opt/x/bin/app.lng". NomIni keeps the path even if the
                // file does not exist, so that SauveLangue can create it later.
                TI18N::NomIni(fs::path(exe).replace_extension(".lng").string());
            } catch (...) {
                // A language file that cannot be read leaves the language unchanged.
            }
        }
        tChargementEnCours = false;
    });
}

std::string Minuscules(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

std::string_view SansBlancs(std::string_view s) {
    const char* blancs = " \t\r\n";
    auto debut = s.find_first_not_of(blancs);
    if (debut == std::string_view::npos) return {};
    auto fin = s.find_last_not_of(blancs);
    return s.substr(debut, fin - debut + 1);
}

// Integer value of an ini entry: decimal, or hexadecimal after "0x" or "$"; anything else is 0.
int EntierIni(std::string_view texte) {
    texte = SansBlancs(texte);
    if (texte.size() >= 2 && texte.front() == '"' && texte.back() == '"')
        texte = texte.substr(1, texte.size() - 2);
    bool negatif = false;
    if (!texte.empty() && (texte[0] == '-' || texte[0] == '+')) {
        negatif = texte[0] == '-';
        texte.remove_prefix(1);
    }
    int base = 10;
    if (texte.size() > 2 && texte[0] == '0' && (texte[1] == 'x' || texte[1] == 'X')) {
        base = 16;
        texte.remove_prefix(2);
    } else if (texte.size() > 1 && texte[0] == '$') {
        base = 16;
        texte.remove_prefix(1);
    }
    if (texte.empty()) return 0;
    long long valeur = 0;
    for (char c : texte) {
        int chiffre;
        if (c >= '0' && c <= '9')
            chiffre = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            chiffre = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            chiffre = c - 'A' + 10;
        else
            return 0;
        valeur = valeur * base + chiffre;
        // Tested after each digit, so the next multiplication cannot overflow a long long however
        // long the text is.
        if (valeur > (long long)UINT32_MAX) return 0;
    }
    if (negatif) valeur = -valeur;
    // Decimal values must fit a 32-bit integer; hexadecimal ones are its 32 bits.
    if (base == 16 && !negatif) return static_cast<int32_t>(static_cast<uint32_t>(valeur));
    // "0xFFFFFFFF" has already returned -1 above, whereas decimal "4294967295" is out of range and
    // gives 0.
    if (valeur < INT32_MIN || valeur > INT32_MAX) return 0;
    return static_cast<int>(valeur);
}

// In lower case because EstSection and the key test lower what they read; the "[Enregistrement]"
// and "Valeur" that SauveLangue writes match them that way.
constexpr const char* kSection = "enregistrement";
constexpr const char* kCle = "valeur";
// A larger file is refused by LitLignes: reading it gives code 0, and SauveLangue raises an error
// rather than replace it.
constexpr std::uintmax_t kTailleMaxFichierLangue = 1024 * 1024;

bool LitLignes(const std::string& chemin, std::vector<std::string>& lignes, bool& crlf) {
    lignes.clear();
    crlf = false;
    std::string contenu;
    if (fichierentree::LitFichier(chemin, contenu, kTailleMaxFichierLangue) != fichierentree::TRefus::Aucun)
        return false;
    // Left in place, the mark would hide a "[" at the start of the first line from EstSection.
    if (contenu.compare(0, 3, "\xEF\xBB\xBF") == 0) contenu.erase(0, 3);
    crlf = contenu.find("\r\n") != std::string::npos;
    std::size_t debut = 0;
    // A final line break adds no empty line: "a\nb\n" gives two lines.
    while (debut < contenu.size()) {
        std::size_t fin = contenu.find('\n', debut);
        if (fin == std::string::npos) fin = contenu.size();
        std::string ligne = contenu.substr(debut, fin - debut);
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        lignes.push_back(std::move(ligne));
        debut = fin + 1;
    }
    return true;
}

// Whether a line opens a section, and the section's name in lower case.
bool EstSection(std::string_view ligne, std::string& nom) {
    ligne = SansBlancs(ligne);
    if (ligne.size() < 2 || ligne.front() != '[') return false;
    auto fin = ligne.find(']');
    if (fin == std::string_view::npos) return false;
    nom = Minuscules(SansBlancs(ligne.substr(1, fin - 1)));
    return true;
}

// The key must be passed in lower case, as only the line's side is lowered. The value is a view
// into the line, with its blanks kept.
bool EstCle(std::string_view ligne, std::string_view cle, std::string_view* valeur) {
    auto egal = ligne.find('=');
    if (egal == std::string_view::npos) return false;
    if (Minuscules(SansBlancs(ligne.substr(0, egal))) != cle) return false;
    if (valeur) *valeur = ligne.substr(egal + 1);
    return true;
}

[[noreturn]] void EchecEcriture(const std::string& chemin) {
    // The path is put in after translation, so that the text looked up is the same for every file.
    std::string message = i18n::_("Impossible d'écrire le fichier %s");
    auto position = message.find("%s");
    if (position != std::string::npos) message.replace(position, 2, chemin);
    LeveErreurNiveau1(message);
}

// Replaces the file in one step: a failure leaves the previous file intact.
void EcritFichier(const std::string& chemin, const std::string& contenu) {
    fs::path cible(chemin);
    std::error_code erreur;
    if (cible.has_parent_path()) fs::create_directories(cible.parent_path(), erreur);
    // The temporary file sits in the target's folder because rename cannot cross file systems; the
    // process number keeps two programs from sharing one.
    std::string temporaire = chemin + ".~" + std::to_string(::getpid());
    int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = fd >= 0;
    std::size_t ecrit = 0;
    while (ok && ecrit < contenu.size()) {
        ssize_t n = ::write(fd, contenu.data() + ecrit, contenu.size() - ecrit);
        // A call interrupted by a signal is simply repeated; a partial write moves ecrit forward
        // and the loop sends the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            ecrit += std::size_t(n);
    }
    if (fd >= 0) {
        // The bytes must reach the disk before the rename, or a crash could leave the final name
        // on incomplete content.
        if (ok && ::fsync(fd) != 0) ok = false;
        if (::close(fd) != 0) ok = false;
    }
    if (ok && std::rename(temporaire.c_str(), chemin.c_str()) != 0) ok = false;
    if (!ok) {
        if (fd >= 0) ::unlink(temporaire.c_str());
        EchecEcriture(chemin);
    }
}
} // namespace

namespace i18n {
std::string _(std::string_view texteFrancais) {
    if (texteFrancais.empty()) return {};
    AssureChargementModule();
    std::shared_ptr<const TCatalogueMO> catalogue;
    {
        auto& etat = Traduction();
        std::lock_guard<std::mutex> garde(etat.verrou);
        // The shared copy keeps the catalogue alive during the lookup, outside the lock, even if
        // another thread changes language meanwhile.
        catalogue = etat.catalogue;
    }
    if (catalogue) {
        const std::string* traduction = catalogue->Cherche(texteFrancais);
        // An entry left untranslated has an empty text and falls back to the French.
        if (traduction && !traduction->empty()) return *traduction;
    }
    return std::string(texteFrancais);
}

void UtiliseLangue(std::string_view code) {
    auto& etat = Traduction();
    std::string langue = CodeLangueValide(code) ? Minuscules(code) : std::string("fr");
    std::lock_guard<std::mutex> garde(etat.verrou);
    etat.langue = langue;
    auto deja = etat.lus.find(langue);
    if (deja != etat.lus.end()) {
        etat.catalogue = deja->second;
        return;
    }
    if (!etat.dossierConnu) {
        etat.dossier = TrouveDossierCatalogues();
        etat.dossierConnu = true;
    }
    std::shared_ptr<TCatalogueMO> catalogue;
    if (!etat.dossier.empty()) {
        auto lu = std::make_shared<TCatalogueMO>();
        if (lu->Charge((fs::path(etat.dossier) / langue / "LC_MESSAGES" / "pirox.mo").string()))
            catalogue = std::move(lu);
    }
    // Copied into the cache first, because the next line moves the pointer away.
    etat.lus[langue] = catalogue;
    etat.catalogue = std::move(catalogue);
}

std::string LangueUtilisee() {
    auto& etat = Traduction();
    std::lock_guard<std::mutex> garde(etat.verrou);
    return etat.langue;
}

std::string DossierCatalogues() {
    auto& etat = Traduction();
    std::lock_guard<std::mutex> garde(etat.verrou);
    if (!etat.dossierConnu) {
        etat.dossier = TrouveDossierCatalogues();
        etat.dossierConnu = true;
    }
    return etat.dossier;
}

void DefinirDossierCatalogues(const std::string& dossier) {
    std::string langue;
    {
        auto& etat = Traduction();
        std::lock_guard<std::mutex> garde(etat.verrou);
        etat.dossier = dossier;
        etat.dossierConnu = true;
        // These catalogues came from the former folder; the current language is read again from
        // the new one below.
        etat.lus.clear();
        etat.catalogue.reset();
        langue = etat.langue;
    }
    // Called once the lock is released, since UtiliseLangue takes it itself.
    UtiliseLangue(langue);
}
} // namespace i18n

int TI18N::CodeLangue(int code, bool hotSwap) {
    AssureChargementModule();
    auto& etat = EtatLangue();
    // Zero only asks for the current code. Without hotSwap the new code is recorded but texts keep
    // the former catalogue.
    if (code != 0) {
        etat.code = code;
        if (hotSwap) i18n::UtiliseLangue(CodeGettext(code));
    }
    return etat.code;
}

std::string TI18N::NomIni(const std::string& chemin) {
    AssureChargementModule();
    auto& etat = EtatLangue();
    if (!chemin.empty()) {
        {
            // Held for the assignment only; the same mutex is taken again at the end to copy the
            // path out.
            std::lock_guard<std::mutex> garde(etat.verrou);
            etat.fichier = chemin;
        }
        std::error_code erreur;
        if (fs::exists(chemin, erreur)) {
            int code = LitCodeFichier(chemin);
            // Zero stands for an unreadable file, a missing key or a bad value; the language then
            // stays as it is.
            if (code != 0) CodeLangue(code, true);
        }
    }
    std::lock_guard<std::mutex> garde(etat.verrou);
    return etat.fichier;
}

std::string TI18N::CodeGettext(int code) {
    switch (code) {
    case CodeAnglais:
        return "en";
    case CodeEspagnol:
        return "es";
    case CodeArabe:
        return "ar";
    default:
        return "fr";
    }
}

std::string TI18N::ExtLangue() {
    switch (CodeLangue()) {
    case CodeAnglais:
        return "ENU";
    case CodeEspagnol:
        return "ESP";
    case CodeArabe:
        return "ARA";
    default:
        return "FRA";
    }
}

std::string TI18N::Langue() {
    switch (CodeLangue()) {
    case CodeAnglais:
        // The language names are themselves translated, so they appear in the language in use.
        return i18n::_("Anglais");
    case CodeEspagnol:
        return i18n::_("Espagnol");
    case CodeArabe:
        return i18n::_("Arabe");
    default:
        return i18n::_("Français");
    }
}

int TI18N::LitCodeFichier(const std::string& chemin) {
    std::vector<std::string> lignes;
    bool crlf = false;
    if (!LitLignes(chemin, lignes, crlf)) return 0;
    bool dansSection = false;
    for (const auto& ligne : lignes) {
        std::string section;
        if (EstSection(ligne, section)) {
            dansSection = section == kSection;
            continue;
        }
        std::string_view valeur;
        // The first matching key decides, even when its value is bad and gives 0.
        if (dansSection && EstCle(ligne, kCle, &valeur)) return EntierIni(valeur);
    }
    return 0;
}

void TI18N::AppliqueLangue(int code) {
    if (code == CodeLangue()) return;
    CodeLangue(code, fHotSwapLanguage);
    // Must follow the change of code, because SauveLangue writes whatever CodeLangue returns.
    SauveLangue();
    if (fHotSwapLanguage) RetraduitFiches();
}

void TI18N::SauveLangue() {
    std::string chemin = NomIni();
    if (chemin.empty()) return;
    std::vector<std::string> lignes;
    bool crlf = false;
    std::error_code erreur;
    // A file that is there but cannot be read is not replaced: its other entries would be lost.
    if (!LitLignes(chemin, lignes, crlf) && fs::exists(fs::symlink_status(chemin, erreur)))
        EchecEcriture(chemin);
    if (!lignes.empty() && lignes.back().empty()) lignes.pop_back();
    std::string entree = "Valeur=" + std::to_string(CodeLangue());

    // Replaces the key where it is, or adds it at the end of its section, or adds the section.
    bool dansSection = false, remplace = false;
    // Position just after the section's last non-blank line, so that a new key goes before the
    // blank lines ahead of the next section. With "[Enregistrement]", "a=1", "", "[x]" it ends at
    // 2, right after "a=1".
    std::size_t finSection = std::string::npos;
    for (std::size_t i = 0; i < lignes.size() && !remplace; ++i) {
        std::string section;
        if (EstSection(lignes[i], section)) {
            // The next header ends the search: only the first section of that name is updated.
            if (dansSection) break;
            dansSection = section == kSection;
            if (dansSection) finSection = i + 1;
            continue;
        }
        if (!dansSection) continue;
        if (EstCle(lignes[i], kCle, nullptr)) {
            lignes[i] = entree;
            remplace = true;
        } else if (!SansBlancs(lignes[i]).empty()) {
            finSection = i + 1;
        }
    }
    if (!remplace) {
        if (finSection != std::string::npos) {
            lignes.insert(lignes.begin() + std::ptrdiff_t(finSection), entree);
        } else {
            lignes.push_back("[Enregistrement]");
            lignes.push_back(entree);
        }
    }
    // One CRLF found on reading is enough for all lines to be written back with CRLF.
    const char* fin = crlf ? "\r\n" : "\n";
    std::string contenu;
    for (const auto& ligne : lignes)
        contenu += ligne + fin;
    EcritFichier(chemin, contenu);
}

void TI18N::TraduitFiches(bool retraduire) {
    // The handler is optional and runs before the event, so listeners are told once the forms have
    // been passed over.
    if (TPasseFiches* passe = PasseFiches()) passe->TraduitFiches(retraduire, fRecensementFicheAuto);
    if (fOnChangeLangueEvent) fOnChangeLangueEvent(this, CodeLangue(), ExtLangue());
}

void TI18N::InstallePasseFiches(TPasseFiches* passe) {
    // Only the pointer is kept and nothing here deletes it: the caller must keep the handler alive
    // while it is installed.
    EtatLangue().passe = passe;
}

TPasseFiches* TI18N::PasseFiches() {
    return EtatLangue().passe;
}
