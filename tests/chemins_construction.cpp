#include "chemins_construction.h"

#include <mutex>
#include <set>
#include <string>

namespace {

const char* Garde(std::string chemin) {
    static std::mutex verrou;
    static std::set<std::string> gardes;
    std::lock_guard<std::mutex> garde(verrou);
    return gardes.insert(std::move(chemin)).first->c_str();
}

}  // namespace

const char* CheminConstruction(const char* suffixe) {
    return Garde(std::string(PIROX_BUILD_DIR) + suffixe);
}

const char* CheminSource(const char* suffixe) {
    return Garde(std::string(PIROX_SOURCE_DIR) + suffixe);
}
