#include "processing/courbes/unitesresultat.h"

#include "core/base/texte/fctguid.h"
#include "processing/racine/etattraitement.h"
#include "shared/edition.h"
#include "shared/safecall.h"
#include "shared/unites.h"

#include <exception>

namespace unites_resultat {
namespace {

ComPtr<IUnites> Catalogue() {
    IEdition* e = etat_traitement::Edition();
    ComPtr<IUnites> u;
    if (!e || e->Unites(u.Put()) != S_OK) return nullptr;
    return u;
}

// The unit of that identifier; nullptr for none or one the catalogue does not hold.
ComPtr<IUnite> Unite(IUnites* catalogue, const std::string& idf) {
    if (!catalogue || SansUnite(idf)) return nullptr;
    const TGUID g = TFctGuid::StringToGuidSecurise(idf);
    ComPtr<IUnite> u;
    if (catalogue->RetrouveUnite(g, u.Put()) != S_OK || !u) return nullptr;
    TGUID trouve{};
    OleCheck(u->Get_IDF(&trouve));
    return trouve == g ? u : nullptr;
}

std::string SymboleDe(IUnite* u) {
    std::string s;
    if (u) OleCheck(u->Get_SymboleComplet(&s));
    return s;
}

bool FinitPar(const std::string& s, const std::string& fin) {
    return s.size() > fin.size() && s.compare(s.size() - fin.size(), fin.size(), fin) == 0;
}

// The catalogue's unit of that symbol, made when there is none (its prefixes those of `modele`).
std::string UnitePourSymbole(IUnites* catalogue, const std::string& symbole, IUnite* modele) {
    for (int32_t liste : {1, 2}) {
        int32_t n = 0;
        OleCheck(catalogue->Get_NbUniteListe(liste, &n));
        for (int32_t i = 0; i < n; ++i) {
            ComPtr<IUnite> u;
            OleCheck(catalogue->Get_UniteListe(i, liste, u.Put()));
            if (u && SymboleDe(u.Get()) == symbole) {
                TGUID g{};
                OleCheck(u->Get_IDF(&g));
                return GUIDToString(g);
            }
        }
    }
    ComPtr<IUnite> u;
    OleCheck(catalogue->NouvelleUniteUser(u.Put()));
    OleCheck(u->Set_Nom(symbole));
    OleCheck(u->Set_Symbole(symbole));
    for (int32_t p = 0; modele && p < NB_PREFIXES; ++p) {
        WordBool autorise = WB_FALSE;
        OleCheck(modele->Get_PrefixeAutorise(p, &autorise));
        OleCheck(u->Set_PrefixeAutorise(p, autorise));
    }
    // A user unit of this session: the documents that use it carry it with them.
    TGUID g{};
    OleCheck(u->Get_IDF(&g));
    return GUIDToString(g);
}

} // namespace


bool SansUnite(const std::string& idf) {
    return idf.empty() || TFctGuid::StringToGuidSecurise(idf).IsNull();
}

std::string Symbole(const std::string& idf) {
    try {
        const ComPtr<IUnites> c = Catalogue();
        return SymboleDe(Unite(c.Get(), idf).Get());
    } catch (const std::exception&) {
        return {};
    }
}

std::string Quotient(const std::string& numerateur, const std::string& denominateur) {
    // A unit is told when it can be; its failure never fails the result it goes with.
    try {
        return QuotientCatalogue(numerateur, denominateur);
    } catch (const std::exception&) {
        return {};
    }
}

std::string QuotientCatalogue(const std::string& numerateur, const std::string& denominateur) {
    const ComPtr<IUnites> c = Catalogue();
    if (!c) return {};
    const ComPtr<IUnite> n = Unite(c.Get(), numerateur), d = Unite(c.Get(), denominateur);
    const std::string sn = SymboleDe(n.Get()), sd = SymboleDe(d.Get());
    if (sd.empty()) return n ? numerateur : std::string();
    if (sn == sd) return {};
    std::string s;
    if (FinitPar(sn, "/" + sd))
        s = sn + "²";
    else if (FinitPar(sn, "/" + sd + "²"))
        s = sn.substr(0, sn.size() - std::string("²").size()) + "³";
    else if (sd.find_first_of("/. ") != std::string::npos)
        s = (sn.empty() ? "1" : sn) + "/(" + sd + ")";
    else
        s = (sn.empty() ? "1" : sn) + "/" + sd;
    return UnitePourSymbole(c.Get(), s, n.Get());
}

} // namespace unites_resultat
