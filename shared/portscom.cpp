// The program's COM number -> device path table, one per process, read by the instrument drivers.
#include "shared/appareilserie.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {
// Both entry points hold this lock from start to end, so a lookup made while the table is being
// replaced waits, then reads the complete new one.
std::mutex gVerrou;
std::map<int32_t, std::string>& Table() {
    static std::map<int32_t, std::string> t;
    return t;
}
} // namespace

extern "C" bool PiroxCheminPortCOM(int32_t numero, char* chemin, int32_t taille) {
    std::lock_guard<std::mutex> verrou(gVerrou);
    const auto it = Table().find(numero);
    if (it == Table().end() || !chemin || taille <= 0) return false;
    // The terminating zero needs room too: a path of 12 characters fits a buffer of 13 bytes and
    // is refused at 12, with nothing written.
    if (it->second.size() >= static_cast<size_t>(taille)) return false;
    std::memcpy(chemin, it->second.c_str(), it->second.size() + 1);
    return true;
}

extern "C" void PiroxSetPortsCOM(const int32_t* numeros, const char* const* chemins, int32_t nombre) {
    std::lock_guard<std::mutex> verrou(gVerrou);
    Table().clear();
    for (int32_t i = 0; i < nombre; ++i)
        if (numeros && chemins && chemins[i]) Table()[numeros[i]] = chemins[i];
}
