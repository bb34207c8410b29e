/*
 * Finds instrument drivers in a folder, loads them as shared libraries and offers them by index,
 * optionally filtered by category. ChargerLesDLLAppareils checks the folder and each candidate,
 * then CreateEx loads the library, checks its version and obtains its instrument object. An entry
 * owns its instance and, when it loaded the library itself, the loading too. Teardown order
 * matters throughout: references into a library have to go before the library is unloaded.
 */
#include "drivers/serie/dllappareil.h"

#include "core/base/texte/general.h"
#include "core/base/texte/utf8.h"
#include "core/program/chargeinterface.h"
#include "core/program/nomsprocessus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {
// A null object or a failing getter gives an empty string, so callers need no error path.
std::string Texte(IAppareilSerie* a, HRESULT (IAppareilSerie::*getter)(std::string*) noexcept) {
    std::string s;
    if (!a || Failed((a->*getter)(&s))) return std::string();
    return s;
}

// Capitals of ASCII and Latin-1 letters ("Spectrophotomètre" = "SPECTROPHOTOMÈTRE").
std::string Majuscules(const std::string& s) {
    // Works on code points because an accented letter takes several bytes in UTF-8: è (0xE8)
    // becomes È (0xC8). 0xF7 is the division sign, which the subtraction would turn into a
    // multiplication sign.
    std::u32string u = VersCodePoints(s);
    for (char32_t& c : u)
        if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 0x20;
    return VersUtf8(u);
}

bool FinitParSo(const std::string& nom) {
    // The name must be longer than the suffix, so a file called just ".so" is refused, as is
    // "libx.so.1"; "X.SO" passes.
    return nom.size() > 3 && Majuscules(nom.substr(nom.size() - 3)) == ".SO";
}

std::string CheminReel(const std::string& chemin) {
    // With a null buffer realpath allocates the result, which is freed here after copying. A
    // missing file or dangling link gives an empty string.
    char* r = realpath(chemin.c_str(), nullptr);
    if (!r) return std::string();
    std::string s(r);
    std::free(r);
    return s;
}

std::vector<std::string> Lignes(const std::string& texte) {
    std::vector<std::string> r;
    size_t debut = 0;
    // Either break character ends a line and empty pieces are dropped, so "A\r\nB" gives A,
    // nothing, then B. Lines come out in capitals, ready for the comparison in Accepte.
    while (debut <= texte.size()) {
        size_t fin = texte.find_first_of("\r\n", debut);
        if (fin == std::string::npos) fin = texte.size();
        std::string ligne = texte.substr(debut, fin - debut);
        if (!ligne.empty()) r.push_back(Majuscules(ligne));
        debut = fin + 1;
    }
    return r;
}
} // namespace

TDLLAppareil::TDLLAppareil(const std::string& aNomFichier) : FNomFichier(aNomFichier) {}

// Wraps an instrument that already exists; no library is loaded for it, so the version is a fixed
// placeholder.
TDLLAppareil::TDLLAppareil(const ComPtr<IAppareilSerie>& instance) : FInstance(instance) {
    FVersion = "0.0.0.0";
    FIDF = Texte(instance.Get(), &IAppareilSerie::Get_IDF);
}

TDLLAppareil::~TDLLAppareil() {
    FInstance = nullptr;
    // A call cut short by its deadline may still be running in the library's code, so unloading
    // waits for it, for as long as it takes.
    Occupation->AttendreLibre();
    if (charge_) CoChargeInterface::Decharge(FNomFichier);
}

// Returns null on any failure, exceptions included. The half-built entry is then destroyed and
// unloads the library if it had been loaded.
std::unique_ptr<TDLLAppareil> TDLLAppareil::CreateEx(const std::string& aNomFichier, const std::string& aVersionMin,
                                                     const std::string& aNomFctAppel) {
    auto e = std::make_unique<TDLLAppareil>(aNomFichier);
    try {
        TChargement_Interface* c = CoChargeInterface::Chargement();
        // A library loaded by another owner is left to it.
        if (!c || c->IndexDLL(aNomFichier) >= 0) return nullptr;
        CoChargeInterface::Charge(aNomFichier, aNomFctAppel, false);
        // Set only once the loading has succeeded, and before the later checks, so that their
        // early returns unload the library.
        e->charge_ = true;
        const int index = c ? c->IndexDLL(aNomFichier) : -1;
        if (index < 0) return nullptr;
        auto version = reinterpret_cast<TFct_Version>(dlsym(c->Tab_HandleDLL()[static_cast<size_t>(index)], "Fct_Version"));
        if (!version) return nullptr;
        const char* v = version();
        e->FVersion = v ? v : "";
        std::string message = "Version du pilote %s inférieure à %s";
        // Fills only the first %s with the file name; the second stays in the text passed to the
        // version check.
        message.replace(message.find("%s"), 2, aNomFichier);
        VerifieVersionMinimale(e->FVersion, aVersionMin, message);
        IUnknown* racine = nullptr;
        CoChargeInterface::Create(&racine, aNomFichier, aNomFctAppel);
        // Takes over the reference from Create without adding one. Being declared after the entry,
        // it is also released before the entry can unload the library.
        ComPtr<IUnknown> r = ComPtr<IUnknown>::Attach(racine);
        e->FInstance = r.As<IAppareilSerie>();
        if (!e->FInstance) return nullptr;
        e->FIDF = Texte(e->FInstance.Get(), &IAppareilSerie::Get_IDF);
        return e;
    } catch (...) {
        return nullptr;
    }
}

std::string TDLLAppareil::NomCourAppareil() const {
    if (!FInstance) return std::string();
    return Texte(FInstance.Get(), &IAppareilSerie::Get_NomMarque) + " " +
           Texte(FInstance.Get(), &IAppareilSerie::Get_NomModele);
}

std::string TDLLAppareil::NomCompletAppareil() const {
    if (!FInstance) return std::string();
    return Texte(FInstance.Get(), &IAppareilSerie::Get_NomType) + " " + NomCourAppareil();
}

std::string TDLLAppareil::Categorie() const {
    // Without an instance the pointer is null and Texte returns an empty string.
    return Texte(FInstance.Get(), &IAppareilSerie::Get_Categorie);
}

std::string TGestionDLLAppareil::CheminPiloteInstallation() {
    std::string com = Noms().RepertoireObjetCOM;
    // <prefix>/lib/pirox/ObjetCOM/ -> <prefix>/lib/pirox/Pilotes/
    while (!com.empty() && com.back() == '/')
        com.pop_back();
    // The trailing slashes had to go first, otherwise this would find the last one and give
    // .../ObjetCOM/Pilotes/ instead of a sibling folder.
    const size_t p = com.rfind('/');
    return (p == std::string::npos ? std::string() : com.substr(0, p + 1)) + "Pilotes/";
}

TGestionDLLAppareil::TGestionDLLAppareil(const std::string& aNomFctAppel, const std::string& aCheminPilote)
    : fCheminPilote(aCheminPilote.empty() ? CheminPiloteInstallation() : aCheminPilote),
      FNomFctAppel(aNomFctAppel) {
    if (!fCheminPilote.empty() && fCheminPilote.back() != '/') fCheminPilote += '/';
}

TGestionDLLAppareil::~TGestionDLLAppareil() {
    // Last found, first unloaded.
    while (!FListeDLLAppareil.empty())
        FListeDLLAppareil.pop_back();
}

void TGestionDLLAppareil::Refuser(const std::string& chemin, const std::string& raison) {
    refus_.push_back(chemin + " : " + raison);
    std::fprintf(stderr, "pirox: pilote refusé, %s : %s\n", chemin.c_str(), raison.c_str());
}

void TGestionDLLAppareil::ChargerLesDLLAppareils(const std::string& aVersionMin) {
    // Resolved once, so that the resolved paths of the files can be compared with it. A missing
    // folder is not an error: the list simply stays as it was.
    const std::string dossier = CheminReel(fCheminPilote);
    if (dossier.empty()) return;
    struct stat st {};
    if (stat(dossier.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // Checked before any library is opened, because loading one already runs its code. One write
    // bit for the group or others rejects the whole folder.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        Refuser(dossier, "dossier modifiable par le groupe ou les autres");
        return;
    }
    std::vector<std::string> noms;
    if (DIR* d = opendir(dossier.c_str())) {
        while (dirent* e = readdir(d))
            if (FinitParSo(e->d_name)) noms.emplace_back(e->d_name);
        closedir(d);
    }
    // readdir gives no fixed order; sorting keeps the driver indexes the same from one run to the
    // next for the same files.
    std::sort(noms.begin(), noms.end());
    std::vector<std::string> dejaVus;
    for (const std::string& nom : noms) {
        const std::string chemin = dossier + "/" + nom;
        const std::string reel = CheminReel(chemin);
        if (reel.empty()) continue;
        // The resolved file must lie directly in the folder. For /opt/Pilotes, /opt/Pilotes/a.so
        // passes, while /opt/Pilotes/sub/a.so and /opt/Pilotes2/a.so are refused; the slash in the
        // prefix rules out the last.
        if (reel.compare(0, dossier.size() + 1, dossier + "/") != 0 ||
            reel.find('/', dossier.size() + 1) != std::string::npos) {
            Refuser(chemin, "lien menant hors du dossier des pilotes");
            continue;
        }
        struct stat sf {};
        if (stat(reel.c_str(), &sf) != 0 || !S_ISREG(sf.st_mode)) continue;
        // Tests the file behind a link, not the link itself: mode 0664 is refused, 0644 passes.
        if (sf.st_mode & (S_IWGRP | S_IWOTH)) {
            Refuser(chemin, "fichier modifiable par le groupe ou les autres");
            continue;
        }
        // A link inside the folder names a library already met.
        if (std::find(dejaVus.begin(), dejaVus.end(), reel) != dejaVus.end()) continue;
        // Noted before loading, so a library that fails is not tried again through a second link.
        dejaVus.push_back(reel);
        if (auto entree = TDLLAppareil::CreateEx(reel, aVersionMin, FNomFctAppel))
            FListeDLLAppareil.push_back(std::move(entree));
    }
}

void TGestionDLLAppareil::Ajouter(std::unique_ptr<TDLLAppareil> entree) {
    if (entree) FListeDLLAppareil.push_back(std::move(entree));
}

TDLLAppareil* TGestionDLLAppareil::DLLAppareil(int aIndex) const {
    if (aIndex < 0 || aIndex >= Nombre()) return nullptr;
    // The list keeps ownership; the pointer is valid only while the entry stays in it.
    return FListeDLLAppareil[static_cast<size_t>(aIndex)].get();
}

bool TGestionDLLAppareil::Accepte(const TDLLAppareil& e, const std::vector<std::string>& categories) const {
    // No category means no filter, which is also what a text made only of line breaks gives.
    if (categories.empty()) return true;
    const std::string c = Majuscules(e.Categorie());
    return std::find(categories.begin(), categories.end(), c) != categories.end();
}

TDLLAppareil* TGestionDLLAppareil::DLLAppareil_Ex(int aIndex, const std::string& aListeCategoriePiloteOK) const {
    if (aIndex < 0) return nullptr;
    const auto categories = Lignes(aListeCategoriePiloteOK);
    int rang = 0;
    for (const auto& e : FListeDLLAppareil)
        if (Accepte(*e, categories) && rang++ == aIndex) return e.get();
    return nullptr;
}

// Uses the same filter as DLLAppareil_Ex, so for the same text the valid indexes there run from 0
// to this count minus one.
int TGestionDLLAppareil::NombreAppareil(const std::string& aListeCategoriePiloteOK) const {
    const auto categories = Lignes(aListeCategoriePiloteOK);
    int n = 0;
    for (const auto& e : FListeDLLAppareil)
        if (Accepte(*e, categories)) ++n;
    return n;
}
