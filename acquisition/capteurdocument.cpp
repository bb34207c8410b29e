/*
 * Looks up a sensor definition in the document's catalogue and copies it into a plain value that
 * needs no COM reference afterwards. Each search fetches the catalogue anew, finds one ICapteur
 * and hands it to Instantane, which does the copying. No document and no match both give an empty
 * result, while a failing COM call throws through OleCheck.
 */
#include "acquisition/capteurdocument.h"

#include "core/base/texte/fctguid.h"
#include "shared/capteurs.h"

namespace capteurdocument {
namespace {
// Stays empty without a document, so callers test the pointer before they use it.
ComPtr<ICapteurs> Catalogue(IEdition* edition) {
    ComPtr<ICapteurs> c;
    if (edition) OleCheck(edition->Capteurs(c.Put()));
    return c;
}

// The getter comes in as a member pointer, so every text property goes through the same error
// check.
std::string Texte(ICapteur* c, HRESULT (ICapteur::*lire)(std::string*) noexcept) {
    std::string s;
    OleCheck((c->*lire)(&s));
    return s;
}

std::optional<TCapteurDocument> Instantane(ICapteur* c) {
    if (!c) return std::nullopt;
    TCapteurDocument d;
    TGUID g;
    // The cast picks the element's Get_IDF, which yields a GUID; the Get_IDF called on ICapteur
    // further down yields the integer hardware number.
    OleCheck(static_cast<IElementBase*>(c)->Get_IDF(&g));
    d.IDF = g;
    d.IDFTexte = GUIDToString(g);
    WordBool v = WB_FALSE;
    OleCheck(c->Get_virtuel(&v));
    d.Virtuel = v != 0;
    int32_t id = 0;
    OleCheck(c->Get_IDF(&id));
    d.IdMateriel = id;
    d.NomCourbe = Texte(c, &ICapteur::Get_NomCourbe);
    d.UniteCourbe = Texte(c, &ICapteur::Get_UniteCourbe);
    d.Formule = Texte(c, &ICapteur::Get_Formule);
    d.ListeCoeff = Texte(c, &ICapteur::Get_ListeCoeff);
    d.FormuleInverse = Texte(c, &ICapteur::Get_Formuleinverse);
    d.ListeCoeffInverse = Texte(c, &ICapteur::Get_ListeCoeffInverse);
    OleCheck(c->Get_EchelleMin(&d.EchelleMin));
    OleCheck(c->Get_EchelleMax(&d.EchelleMax));
    OleCheck(c->Get_ErreurLSB(&d.ErreurLSB));
    d.CoeefFiltre = Texte(c, &ICapteur::Get_CoeefFiltre);
    return d;
}
} // namespace

std::optional<TCapteurDocument> Materiel(IEdition* edition, int32_t idMateriel) {
    ComPtr<ICapteurs> cat = Catalogue(edition);
    if (!cat || idMateriel == 0) return std::nullopt;
    ComPtr<ICapteur> c;
    OleCheck(cat->RetrouveCapteurMateriel(idMateriel, WB_FALSE, c.Put()));
    return Instantane(c.Get());
}

std::optional<TCapteurDocument> Utilisateur(IEdition* edition, int32_t k) {
    ComPtr<ICapteurs> cat = Catalogue(edition);
    if (!cat || k < 0) return std::nullopt;
    int32_t nb = 0;
    OleCheck(cat->Get_NbCapteurListe(2, &nb));
    // Positions run from 0 to nb - 1: with 3 definitions, k = 3 gives an empty result instead of a
    // failing call.
    if (k >= nb) return std::nullopt;
    ComPtr<ICapteur> c;
    OleCheck(cat->Get_CapteurListe(k, 2, -1, c.Put()));
    return Instantane(c.Get());
}

std::optional<TCapteurDocument> ParIDF(IEdition* edition, const std::string& idf) {
    TGUID g;
    // Malformed text and the null GUID end here, before the catalogue is asked for.
    if (!TryStringToGUID(idf, g) || g.IsNull()) return std::nullopt;
    ComPtr<ICapteurs> cat = Catalogue(edition);
    if (!cat) return std::nullopt;
    ComPtr<ICapteur> c;
    OleCheck(cat->RetrouveCapteurEx(g, c.Put()));
    return Instantane(c.Get());
}

int32_t IndexUtilisateur(IEdition* edition, const TGUID& idf) {
    ComPtr<ICapteurs> cat = Catalogue(edition);
    if (!cat) return -1;
    int32_t i = -1;
    OleCheck(cat->IndexCapteur(idf, &i));
    return i;
}
} // namespace capteurdocument
