/*
 * Passes orders from the program's service window to the box through an engine it borrows but does
 * not own. Calls that talk to the box go through MoteurLibre, which refuses once the engine is
 * gone or while a run is under way. In the other direction, the engine's LibelleConsole hook
 * forwards slot labels to the program's callback. Detacher cuts both links and must run before the
 * engine is freed.
 */
#include "drivers/usb/consoleq7.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "drivers/usb/moteurkaltoq7.h"

#include <cctype>

using i18n::_;

namespace {
std::string Remplace(std::string texte, const std::string& valeur) {
    const size_t p = texte.find("%s");
    if (p != std::string::npos) texte.replace(p, 2, valeur);
    return texte;
}

// An empty range counts as hexadecimal, so callers check the length themselves.
bool Hexadecimal(const std::string& texte, size_t debut = 0) {
    for (size_t i = debut; i < texte.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(texte[i]))) return false;
    return true;
}
} // namespace

TConsoleQ7::TConsoleQ7(TMoteurKaltoQ7& moteur) : fMoteur(&moteur) {
    // The hook captures this, so it must be cleared before the object dies. fRappel is read at
    // each call, so the program may set or change it later.
    fMoteur->LibelleConsole = [this](int slot, const std::string& libelle) {
        if (fRappel) fRappel(slot, libelle.c_str(), fContexte);
    };
}

TConsoleQ7::~TConsoleQ7() {
    if (fMoteur) fMoteur->LibelleConsole = nullptr;
}

void TConsoleQ7::Detacher() {
    if (!fMoteur) return;
    fMoteur->LibelleConsole = nullptr;
    fMoteur = nullptr;
    // The program releases its reference from there: this object may go with it.
    const ComPtr<IConsoleQ7> garde(this);
    // Copied and cleared before the call, so that a callback coming back into this object finds it
    // already detached and is not told twice.
    const TRappelConsoleQ7 rappel = fRappel;
    void* contexte = fContexte;
    fRappel = nullptr;
    fContexte = nullptr;
    if (rappel) rappel(-1, "", contexte);
}

TMoteurKaltoQ7& TConsoleQ7::MoteurLibre() const {
    if (!fMoteur || !fMoteur->fQ7) LeveErreurNiveau2(_("La console n'est plus reliée au boîtier"));
    // Any order in the middle of a run would mix with its samples.
    if (fMoteur->fAcquisitionEnCours)
        LeveErreurNiveau2(_("Une acquisition est en cours : la console n'envoie rien au boîtier"));
    return *fMoteur;
}

HRESULT TConsoleQ7::Present(WordBool* out) noexcept {
    return SafeCall([&] {
        // Set before MoteurLibre can raise, so a failed call still leaves false.
        if (out) *out = WB_FALSE;
        const bool p = MoteurLibre().fQ7->Present();
        if (out) *out = ToWordBool(p);
    });
}

HRESULT TConsoleQ7::ResetLiaison() noexcept {
    return SafeCall([&] { MoteurLibre().fQ7->Reset(); });
}

HRESULT TConsoleQ7::CommunicationCapteur(const std::string& ordre, const std::string& donnees,
                                         std::string* reponse) noexcept {
    return SafeCall([&] {
        if (reponse) reponse->clear();
        TMoteurKaltoQ7& m = MoteurLibre();
        // '5' and twelve hex digits, the last two giving the payload's byte count: an ending of 04
        // asks for 8 digits in donnees. With the digits checked first, stoul cannot throw.
        if (ordre.size() != 13 || ordre[0] != '5' || !Hexadecimal(ordre, 1))
            LeveErreurNiveau2(Remplace(_("Trame capteur incorrecte : %s"), ordre));
        // The payload is the frame's length in bytes, two hex digits each.
        const unsigned long longueur = std::stoul(ordre.substr(11, 2), nullptr, 16);
        if (donnees.size() != 2 * longueur || !Hexadecimal(donnees))
            LeveErreurNiveau2(Remplace(_("Données de la trame capteur incorrectes : %s"), donnees));
        std::string r;
        if (m.fQ7->Capteur(ordre, donnees, r) && reponse) *reponse = r;
    });
}

HRESULT TConsoleQ7::OrdreAvecReponse(const std::string& ordre, std::string* reponse, WordBool* ok) noexcept {
    return SafeCall([&] {
        if (reponse) reponse->clear();
        if (ok) *ok = WB_FALSE;
        TMoteurKaltoQ7& m = MoteurLibre();
        // One to 16 visible ASCII characters; a space, a control character or a byte above 126
        // makes the order invalid.
        bool valide = !ordre.empty() && ordre.size() <= 16;
        for (char c : ordre)
            valide = valide && c > ' ' && c < 127;
        if (!valide) LeveErreurNiveau2(Remplace(_("Ordre du boîtier incorrect : %s"), ordre));
        bool recu = false;
        std::string r;
        m.fQ7->SynchoAvecReponse(recu, ordre, r, Q7_ATTENTE, -1);
        if (reponse) *reponse = r;
        if (ok) *ok = ToWordBool(recu);
    });
}

HRESULT TConsoleQ7::RechargeSegments() noexcept {
    return SafeCall([&] {
        TMoteurKaltoQ7& m = MoteurLibre();
        for (int s = 0; s < 4; ++s)
            m.ChargeSegment(s);
    });
}

HRESULT TConsoleQ7::AcquisitionEnCours(WordBool* out) noexcept {
    // MoteurLibre is not used here, as it would raise during a run; after detachment the answer is
    // false.
    if (!out) return E_POINTER;
    *out = ToWordBool(fMoteur && fMoteur->fAcquisitionEnCours);
    return S_OK;
}

HRESULT TConsoleQ7::Set_Rappel(TRappelConsoleQ7 rappel, void* contexte) noexcept {
    fRappel = rappel;
    fContexte = contexte;
    return S_OK;
}

HRESULT TConsoleQ7::Get_Active(WordBool* out) noexcept {
    if (!out) return E_POINTER;
    *out = ToWordBool(fMoteur != nullptr);
    return S_OK;
}
