/*
 * Plays a calibration sensor for tests by logging calls and answering from public fields that the
 * test fills in. Calibration has two stages: ValideEtape queues step numbers in fEtapesPreparees,
 * and Etalonne moves that queue to EtapesEcrites. Refusals are exceptions raised inside SafeCall,
 * which gives the method its HRESULT.
 */
#include "sim/capteurq7scripte.h"

#include "shared/safecall.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

std::string Nombre(double v) {
    char t[64];
    // %g keeps six significant digits, so 0.123456789 is logged as 0.123457.
    std::snprintf(t, sizeof t, "%g", v);
    return t;
}

// Call it only within a SafeCall body: the interface methods are noexcept, and an exception
// escaping one would end the program.
[[noreturn]] void Refuse(const std::string& texte) { throw EOleSysError(texte, CODE_ERREUR); }

} // namespace

std::vector<std::string> TCapteurQ7Scripte::Appels() const {
    std::vector<std::string> r;
    // Each prefix must start the entry: "Etalonn" matches both Etalonne and Etalonnage, but not
    // ChargeFichierEtalonnage.
    for (const std::string& l : Journal)
        if (l.rfind("PasseValeur", 0) == 0 || l.rfind("ValideEtape", 0) == 0 || l.rfind("Etalonn", 0) == 0)
            r.push_back(l);
    return r;
}

HRESULT TCapteurQ7Scripte::Get_ReglageAmpliUser(int32_t, int32_t* out) noexcept {
    *out = 0;
    return S_OK;
}
HRESULT TCapteurQ7Scripte::Get_ReglageOffsetUser(int32_t, int32_t* out) noexcept {
    *out = 0;
    return S_OK;
}
HRESULT TCapteurQ7Scripte::Get_ModeAcqToByte(int32_t, int32_t* out) noexcept {
    *out = ModeAcq;
    return S_OK;
}
HRESULT TCapteurQ7Scripte::Get_ModeAcq(int32_t* out) noexcept {
    *out = ModeAcq;
    return S_OK;
}
HRESULT TCapteurQ7Scripte::Set_ModeAcq(int32_t mode) noexcept {
    Journal.push_back("Set_ModeAcq " + std::to_string(mode));
    ModeAcq = mode;
    return S_OK;
}
HRESULT TCapteurQ7Scripte::Get_ValeurEntier(int32_t* out) noexcept {
    *out = ValeursEntier.empty() ? 0 : ValeursEntier.front();
    // The last value is kept, so {512, 600} reads 512, 600, 600 and so on.
    if (ValeursEntier.size() > 1) ValeursEntier.pop_front();
    return S_OK;
}
HRESULT TCapteurQ7Scripte::Get_ValeurReel(double* out) noexcept {
    *out = ValeurReel;
    return S_OK;
}
HRESULT TCapteurQ7Scripte::Get_NS(int32_t* out) noexcept {
    *out = 1;
    return S_OK;
}

HRESULT TCapteurQ7Scripte::Etalonnage(int32_t voie, double gain, double offset) noexcept {
    return SafeCall([&] {
        // Logged before the check, so a refused call still shows in the journal while GainsEcrits
        // stays unchanged.
        Journal.push_back("Etalonnage " + std::to_string(voie) + " " + Nombre(gain) + " " + Nombre(offset));
        if (!std::isfinite(gain) || !std::isfinite(offset)) Refuse("Etalonnage refusé : coefficient non fini");
        GainsEcrits[voie] = {gain, offset};
    });
}

HRESULT TCapteurQ7Scripte::PasseValeur(int32_t index, double valeur) noexcept {
    Journal.push_back("PasseValeur " + std::to_string(index) + " " + Nombre(valeur));
    if (index >= 0 && index < 8) Reference[index] = valeur;
    return S_OK;
}

HRESULT TCapteurQ7Scripte::RecupereValeur(int32_t index, double* out) noexcept {
    if (index >= 0 && index < 8) *out = Reference[index];
    return S_OK;
}

HRESULT TCapteurQ7Scripte::ValideEtape(int32_t index) noexcept {
    return SafeCall([&] {
        Journal.push_back("ValideEtape " + std::to_string(index));
        // With 8 steps, index 8 is refused. A refused or failing step is logged but never queued,
        // so Etalonne does not count it as written.
        if (index < 0 || index >= NombreEtapes) Refuse("Etape " + std::to_string(index) + " inexistante");
        if (Echecs.count(index)) Refuse("Echec de l'étape " + std::to_string(index));
        fEtapesPreparees.push_back(index);
    });
}

HRESULT TCapteurQ7Scripte::Etalonne() noexcept {
    Journal.push_back("Etalonne");
    ++EcrituresScript;
    // Replaces the previous list: a second Etalonne with no step in between leaves it empty,
    // though EcrituresScript still rises.
    EtapesEcrites = fEtapesPreparees;
    fEtapesPreparees.clear();
    return S_OK;
}

HRESULT TCapteurQ7Scripte::ChargeFichierEtalonnage(const std::string& nomFichier) noexcept {
    return SafeCall([&] {
        Journal.push_back("ChargeFichierEtalonnage " + nomFichier);
        if (!RefusChargement.empty()) Refuse(RefusChargement);
    });
}

HRESULT TCapteurQ7Scripte::ValeurAnalogiqueEtalonnage(int32_t mode, double* out) noexcept {
    // find, unlike operator[], adds no entry for an unlisted mode.
    auto it = ValeursMode.find(mode);
    *out = it == ValeursMode.end() ? 0.0 : it->second;
    return S_OK;
}
