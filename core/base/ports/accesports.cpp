/*
 * Keeps a map from register to last value written, under one mutex. The presence of a key is the
 * grant itself, so checking, reading and writing all come down to a lookup.
 */
#include "core/base/ports/accesports.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"

#include <cstdio>

namespace {
[[noreturn]] void RefusePort(uint16_t port) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(port));
    // A translation has to keep the "%s": without it find gives npos and replace throws
    // std::out_of_range.
    std::string texte = i18n::_("Accès au port %s refusé");
    texte.replace(texte.find("%s"), 2, hex);
    LeveErreurNiveau1(texte);
}
} // namespace

TAccesPorts& TAccesPorts::Instance() {
    static TAccesPorts instance;
    return instance;
}

void TAccesPorts::Ouvre() {
    std::lock_guard<std::mutex> l(fVerrou);
    // Going on here would reset to 0 the values written since the first opening.
    if (fOuvert) return;
    fOuvert = true;
    for (uint16_t p : PortsModem) fValeurs[p] = 0;
}

void TAccesPorts::Revoque() {
    std::lock_guard<std::mutex> l(fVerrou);
    fOuvert = false;
    fValeurs.clear();
}

bool TAccesPorts::EstOuvert() const {
    std::lock_guard<std::mutex> l(fVerrou);
    return fOuvert;
}

bool TAccesPorts::EstAutorise(uint16_t port) const {
    std::lock_guard<std::mutex> l(fVerrou);
    return fValeurs.count(port) != 0;
}

void TAccesPorts::Ecrit(uint16_t port, uint8_t valeur) {
    std::lock_guard<std::mutex> l(fVerrou);
    auto it = fValeurs.find(port);
    // RefusePort does not return, so the end iterator is not dereferenced below.
    if (it == fValeurs.end()) RefusePort(port);
    it->second = valeur;
}

uint8_t TAccesPorts::Lit(uint16_t port) const {
    std::lock_guard<std::mutex> l(fVerrou);
    auto it = fValeurs.find(port);
    if (it == fValeurs.end()) RefusePort(port);
    return it->second;
}
