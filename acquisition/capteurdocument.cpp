#include "acquisition/capteurdocument.h"

#include "core/base/texte/fctguid.h"
#include "shared/capteurs.h"

namespace capteurdocument {
namespace {
ComPtr<ICapteurs> Catalogue(IEdition* edition) {
    ComPtr<ICapteurs> c;
    if (edition) OleCheck(edition->Capteurs(c.Put()));
    return c;
}

TCapteurDocument Instantane(ICapteur* c) {
    TCapteurDocument d;
    OleCheck(c->Get_IDF(&d.IDF));
    d.IDFTexte = GUIDToString(d.IDF);
    OleCheck(c->Get_EchelleMin(&d.EchelleMin));
    OleCheck(c->Get_EchelleMax(&d.EchelleMax));
    return d;
}
} // namespace

// The document's catalogue answers only by identifier so far: lookups by hardware identifier and
// by user-list position find nothing until it offers them.
std::optional<TCapteurDocument> Materiel(IEdition*, int32_t) { return std::nullopt; }

std::optional<TCapteurDocument> Utilisateur(IEdition*, int32_t) { return std::nullopt; }

std::optional<TCapteurDocument> ParIDF(IEdition* edition, const std::string& idf) {
    TGUID g;
    if (!TryStringToGUID(idf, g) || g.IsNull()) return std::nullopt;
    ComPtr<ICapteurs> cat = Catalogue(edition);
    if (!cat) return std::nullopt;
    ComPtr<ICapteur> c;
    OleCheck(cat->RetrouveCapteurEx(g, c.Put()));
    if (!c) return std::nullopt;
    return Instantane(c.Get());
}

int32_t IndexUtilisateur(IEdition*, const TGUID&) { return -1; }
} // namespace capteurdocument
