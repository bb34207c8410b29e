/*
 * Builds class descriptions whose property lists begin with the ancestors' entries, and keeps a
 * mutex-guarded map in which GetClass finds by name what RegisterClass stored.
 */
#include "core/base/xml/persistent.h"

#include <map>
#include <mutex>

TClasseInfo::TClasseInfo(std::string nom, const TClasseInfo* parent, TFabrique fabrique,
                         std::vector<TPropInfo> propres)
    : nom_(std::move(nom)), parent_(parent), fabrique_(fabrique), propres_(std::move(propres)) {
    if (parent_) toutes_ = parent_->Proprietes();
    // The pointers aim into propres_, which does not change after this; the class cannot be
    // copied, so they hold as long as the description lives.
    for (const TPropInfo& p : propres_)
        toutes_.push_back(&p);
}

bool TClasseInfo::DeriveDe(const TClasseInfo& ancetre) const {
    for (const TClasseInfo* c = this; c; c = c->parent_)
        if (c == &ancetre) return true;
    return false;
}

std::unique_ptr<TPersistent> TClasseInfo::Creer() const {
    return fabrique_ ? fabrique_() : nullptr;
}

const TClasseInfo& TPersistent::StaticClassInfo() {
    static const TClasseInfo info("TPersistent", nullptr, nullptr, {});
    return info;
}

namespace {
// Class names are compared without regard to ASCII case, as the class library does.
std::string Cle(const std::string& nom) {
    std::string c = nom;
    for (char& ch : c)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return c;
}

struct TRegistre {
    std::mutex verrou;
    std::map<std::string, const TClasseInfo*> classes;
};
TRegistre& Registre() {
    // Made on first use, so static registrations in other units work whatever order the units
    // start in.
    static TRegistre r;
    return r;
}
} // namespace

void RegisterClass(const TClasseInfo& classe) {
    TRegistre& r = Registre();
    std::lock_guard<std::mutex> l(r.verrou);
    // Only the address is kept, so the description must outlive its use here; a later class of the
    // same name replaces the earlier one.
    r.classes[Cle(classe.Nom())] = &classe;
}

const TClasseInfo* GetClass(const std::string& nom) {
    TRegistre& r = Registre();
    std::lock_guard<std::mutex> l(r.verrou);
    auto it = r.classes.find(Cle(nom));
    return it == r.classes.end() ? nullptr : it->second;
}
