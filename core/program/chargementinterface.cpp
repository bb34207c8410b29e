/*
 * Loads shared libraries with dlopen and records them in three parallel vectors: name, handle and
 * creation function. Charge appends one entry to each, Create picks an entry by name, or the last
 * one, and has its function fill the caller's interface pointer. Unloading goes through
 * DechargeIndex, which closes the handle and erases the same position in the three vectors, so an
 * index found by IndexDLL is valid for all of them. Objects obtained from a library must be
 * released before it is unloaded, because their code lives in it.
 */
#include "core/program/chargementinterface.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/program/repertoireprive.h"

#include <dlfcn.h>
#include <sys/stat.h>

using i18n::_;

namespace {
bool EstBlanc(const std::string& s) {
    for (unsigned char c : s)
        if (c > ' ') return false;
    return true;
}

// Folds the letters a to z alone; accented UTF-8 bytes must match exactly.
bool EgalSansCasse(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

bool FichierExiste(const std::string& chemin) {
    struct stat st {};
    return stat(chemin.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

[[noreturn]] void ErreurFonction(const std::string& fonction, const std::string& dll) {
    std::string texte = _("Erreur de Chargement de la fonction %s \r\n dans la DLL \r\n%s");
    // Both values in turn, so that a "%s" inside the first is left alone.
    const size_t p1 = texte.find("%s");
    if (p1 != std::string::npos) {
        texte.replace(p1, 2, fonction);
        // The search resumes after the inserted function name: with p1 = 10 and a name of 6
        // characters, it starts at 16.
        const size_t p2 = texte.find("%s", p1 + fonction.size());
        if (p2 != std::string::npos) texte.replace(p2, 2, dll);
    }
    LeveErreurNiveau1(texte);
}
} // namespace

TChargement_Interface::~TChargement_Interface() {
    DechargeAll();
}

int TChargement_Interface::IndexDLL(const std::string& aNomDLL) const {
    for (size_t i = 0; i < tabNomDLL_.size(); ++i)
        if (EgalSansCasse(tabNomDLL_[i], aNomDLL)) return static_cast<int>(i);
    return -1;
}

void TChargement_Interface::Charge(const std::string& aNomDLL, const std::string& aNomFonction,
                                   bool aMultipleFonction) {
    if (EstBlanc(aNomDLL)) return;
    // There is no use count: a second Charge keeps the first entry with its creation function, and
    // one Decharge unloads the library whatever the number of Charge calls.
    if (IndexDLL(aNomDLL) >= 0) return;
    if (!FichierExiste(aNomDLL)) LeveErreurNiveau1(RemplaceS(_("Erreur DLL %s inexistante"), aNomDLL));
    // A name without "/" would be searched along the library path, not in the folder just checked.
    const std::string chemin = aNomDLL.find('/') == std::string::npos ? "./" + aNomDLL : aNomDLL;
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's names out of the lookups of others, so several can export the same Fct_Create.
    void* handle = dlopen(chemin.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) LeveErreurNiveau1(RemplaceS(_("Erreur de Chargement de la DLL \r\n%s"), aNomDLL));

    TFct_Create creation = nullptr;
    // A missing symbol is stored as nullptr without an error; Create raises it if that function is
    // then asked for.
    if (!aMultipleFonction) creation = reinterpret_cast<TFct_Create>(dlsym(handle, aNomFonction.c_str()));
    if (auto setHandle = reinterpret_cast<TFct_SetHandleEXE>(dlsym(handle, "SetHandleEXE"))) {
        try {
            setHandle(HandleApplication);
        } catch (...) {
            // The library may refuse the handle: it still loads.
        }
    }
    try {
        tabNomDLL_.push_back(aNomDLL);
        tabHandleDLL_.push_back(handle);
        tabFctCreationInterface_.push_back(creation);
    } catch (...) {
        // The creation function is pushed last, so its vector still has the old count whichever
        // push failed. With two libraries loaded, sizes 3, 3, 2 go back to 2, 2, 2 before the
        // handle is closed.
        tabNomDLL_.resize(tabFctCreationInterface_.size());
        tabHandleDLL_.resize(tabFctCreationInterface_.size());
        dlclose(handle);
        throw;
    }
}

void TChargement_Interface::Create(IUnknown** aPtr_IInterface, const std::string& aNomDLL,
                                   const std::string& aNomFct) {
    if (tabNomDLL_.empty()) return;
    const int index = aNomDLL.empty() ? static_cast<int>(tabNomDLL_.size()) - 1 : IndexDLL(aNomDLL);
    if (index < 0) return;
    const std::string& dll = tabNomDLL_[static_cast<size_t>(index)];
    TFct_Create creation = aNomFct.empty() ? tabFctCreationInterface_[static_cast<size_t>(index)]
                                           : reinterpret_cast<TFct_Create>(dlsym(
                                                 tabHandleDLL_[static_cast<size_t>(index)], aNomFct.c_str()));
    if (!creation || !aPtr_IInterface) ErreurFonction(aNomFct, dll);
    try {
        creation(aPtr_IInterface);
    } catch (...) {
        ErreurFonction(aNomFct, dll);
    }
}

void TChargement_Interface::DechargeIndex(int index) {
    if (index < 0 || index >= static_cast<int>(tabNomDLL_.size())) return;
    const auto i = static_cast<size_t>(index);
    dlclose(tabHandleDLL_[i]);
    tabNomDLL_.erase(tabNomDLL_.begin() + index);
    tabHandleDLL_.erase(tabHandleDLL_.begin() + index);
    tabFctCreationInterface_.erase(tabFctCreationInterface_.begin() + index);
}

void TChargement_Interface::Decharge(const std::string& aNomDLL) {
    DechargeIndex(IndexDLL(aNomDLL));
}

void TChargement_Interface::DechargeLast() {
    DechargeIndex(static_cast<int>(tabNomDLL_.size()) - 1);
}

void TChargement_Interface::DechargeAll() {
    while (!tabNomDLL_.empty())
        DechargeLast();
}
