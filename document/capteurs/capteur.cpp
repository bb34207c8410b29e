/*
 * Holds one sensor definition and gives access to it in two ways, through interface accessors and
 * through a table of named properties. Each accessor is noexcept and runs its body inside
 * SafeCall, whose HRESULT it returns. Both ways reach the same fields, but the side effects and
 * conditions of the setters, such as sorting the parent catalogue after a rename, do not apply to
 * the table, which writes the fields directly. Names are stored as given and translated when read.
 * Direct and inverse coefficients live in two collections served by the same helpers.
 */
#include "document/capteurs/capteur.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "shared/runtime.h"
#include "document/base/listefichiers.h"
#include "document/base/nomsvalides.h"
#include "document/base/proprietes.h"
#include "document/capteurs/coeffformule.h"

namespace {
// A null pointer means that the caller does not want this value, which is then dropped.
template <class T> void Sortie(T* out, T v) {
    if (out) *out = std::move(v);
}
// Undoes x = Ampli * y + Décalage: with Ampli 2 and Décalage 1, an x of 7 gives back 3.
const char* const FormuleInverseLineaire = "(x-Décalage)/Ampli";
} // namespace

// Ajoute, LitCoeff and ListeCoeff treat the items as TCoeffFormule, so both collections must be
// built on that class.
TCapteur::TCapteur(ICapteurs* parentCapteurs, IEdition* parentEdition)
    : FParentCapteurs(parentCapteurs), FParentEdition(parentEdition),
      FCollectionCoeff(TCoeffFormule::StaticClassInfo()), FCollectionCoeffInverse(TCoeffFormule::StaticClassInfo()) {}

// Without parents, Set_Nom skips the sort and RetablirUsine raises an error until SetParents
// supplies a catalogue.
TCapteur::TCapteur() : TCapteur(nullptr, nullptr) {}

TCapteur::~TCapteur() = default;

void TCapteur::SetParents(ICapteurs* capteurs, IEdition* edition) {
    FParentCapteurs = capteurs;
    FParentEdition = edition;
}

// Both parents go: a definition that kept its catalogue would keep the catalogue alive.
void TCapteur::DoCleanBeforeDestroy() {
    FParentEdition = nullptr;
    FParentCapteurs = nullptr;
}

void TCapteur::LireFichier(const std::string& chemin, const std::string& tag) {
    // The path is recorded before the read, so it is already in place while LitDefinition fills
    // the object.
    FNomFichier = chemin;
    listefichiers::LitDefinition(*this, chemin, tag);
}

// Translates at each call and leaves FNom as it was given; an empty name skips the lookup.
std::string TCapteur::Nom() const { return FNom.empty() ? FNom : i18n::_(FNom); }
// The curve name's translation where it can be a name: an Arabic one gives way to the French text.
std::string TCapteur::NomCourbe() const {
    if (FNomCourbe.empty()) return FNomCourbe;
    std::string t = i18n::_(FNomCourbe);
    // Braces are refused here. Only the translation is tested: the fallback is returned as stored.
    return CaracteresNomAdmis(t, false) ? t : FNomCourbe;
}
// While FLineaire is set the fixed formula hides FFormuleInverse, which keeps its text and shows
// again once the flag is cleared.
std::string TCapteur::FormuleInverse() const { return FLineaire ? FormuleInverseLineaire : FFormuleInverse; }

std::string TCapteur::ListeCoeff(const TCollection& c) {
    std::string r;
    for (int i = 0; i < c.Count(); ++i) {
        const auto* k = c.Item<TCoeffFormule>(i);
        // A coefficient Ampli of 2.5 gives "Ampli=2,5" and CR LF when the decimal separator is a
        // comma.
        r += k->Nom + "=" + FloatToStrGeneral(k->Valeur, 15, PiroxSeparateurDecimal()) + "\r\n";
    }
    return r;
}

void TCapteur::LitCoeff(const TCollection& c, int32_t index, std::string* nom, double* valeur) {
    // An index out of range raises no error and leaves both outputs as they were, so a caller who
    // cannot vouch for the index must initialise them. With 2 coefficients the valid indexes are 0
    // and 1.
    if (index < 0 || index >= c.Count()) return;
    const auto* k = c.Item<TCoeffFormule>(index);
    Sortie(nom, k->Nom);
    Sortie(valeur, k->Valeur);
}

namespace {
// Does not look for an existing coefficient of the same name: adding a name twice makes two items.
void Ajoute(TCollection& c, const std::string& nom, double valeur) {
    auto* k = static_cast<TCoeffFormule*>(c.Add());
    k->Nom = nom;
    k->Valeur = valeur;
}
} // namespace

HRESULT TCapteur::Get_Nom(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, Nom()); });
}
HRESULT TCapteur::Set_Nom(const std::string& v) noexcept {
    return SafeCall([&] {
        FNom = v;
        // The new name is already stored when the sort runs, so an error from Trier does not bring
        // the old one back. The temporary ComPtr holds a reference of its own for the length of
        // the call.
        if (FParentCapteurs) OleCheck(ComPtr<ICapteurs>(FParentCapteurs)->Trier());
    });
}
HRESULT TCapteur::Get_Reference(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FReference); });
}
HRESULT TCapteur::Set_Reference(const std::string& v) noexcept {
    return SafeCall([&] { FReference = v; });
}
HRESULT TCapteur::Get_IDF(int32_t* out) noexcept {
    // This overload deals with the integer FIDFHard, not with the GUID in FIDF that RetablirUsine
    // uses.
    return SafeCall([&] { Sortie(out, FIDFHard); });
}
HRESULT TCapteur::Set_IDF(int32_t v) noexcept {
    return SafeCall([&] { FIDFHard = v; });
}
HRESULT TCapteur::Get_NomCourbe(std::string* out) noexcept {
    // Gives the translated form when it is usable, so the text read may differ from the text last
    // set.
    return SafeCall([&] { Sortie(out, NomCourbe()); });
}
HRESULT TCapteur::Set_NomCourbe(const std::string& v) noexcept {
    return SafeCall([&] { FNomCourbe = v; });
}
HRESULT TCapteur::Get_UniteCourbe(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FUniteCourbe); });
}
HRESULT TCapteur::Set_UniteCourbe(const std::string& v) noexcept {
    return SafeCall([&] { FUniteCourbe = v; });
}
HRESULT TCapteur::Get_EchelleMin(double* out) noexcept {
    return SafeCall([&] { Sortie(out, FEchelleMin); });
}
HRESULT TCapteur::Set_EchelleMin(double v) noexcept {
    return SafeCall([&] { FEchelleMin = v; });
}
HRESULT TCapteur::Get_EchelleMax(double* out) noexcept {
    return SafeCall([&] { Sortie(out, FEchelleMax); });
}
HRESULT TCapteur::Set_EchelleMax(double v) noexcept {
    return SafeCall([&] { FEchelleMax = v; });
}
HRESULT TCapteur::Get_Etalonnable(WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, ToWordBool(FEtalonnable)); });
}
HRESULT TCapteur::Set_Etalonnable(WordBool v) noexcept {
    // Any nonzero WordBool counts as true; the getter converts back with ToWordBool.
    return SafeCall([&] { FEtalonnable = v != 0; });
}
HRESULT TCapteur::Get_NomOcxEtalonnage(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FNomOcxEtalonnage); });
}
HRESULT TCapteur::Set_NomOcxEtalonnage(const std::string& v) noexcept {
    return SafeCall([&] { FNomOcxEtalonnage = v; });
}
HRESULT TCapteur::Get_virtuel(WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, ToWordBool(Fvirtuel)); });
}
HRESULT TCapteur::Set_virtuel(WordBool v) noexcept {
    return SafeCall([&] { Fvirtuel = v != 0; });
}
HRESULT TCapteur::Get_Lineaire(WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, ToWordBool(FLineaire)); });
}
HRESULT TCapteur::Set_Lineaire(WordBool v) noexcept {
    return SafeCall([&] { FLineaire = v != 0; });
}
HRESULT TCapteur::Get_Carte(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, FCarte); });
}
HRESULT TCapteur::Set_Carte(int32_t v) noexcept {
    return SafeCall([&] { FCarte = v; });
}
HRESULT TCapteur::Get_ErreurLSB(double* out) noexcept {
    return SafeCall([&] { Sortie(out, FErreurLSB); });
}
HRESULT TCapteur::Set_ErreurLSB(double v) noexcept {
    return SafeCall([&] { FErreurLSB = v; });
}
HRESULT TCapteur::Get_MultiplePrivilegie(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, FMultiplePrivilegie); });
}
HRESULT TCapteur::Set_MultiplePrivilegie(int32_t v) noexcept {
    return SafeCall([&] { FMultiplePrivilegie = v; });
}
HRESULT TCapteur::Get_CoeefFiltre(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FCoeefFiltre); });
}
HRESULT TCapteur::Set_CoeefFiltre(const std::string& v) noexcept {
    return SafeCall([&] { FCoeefFiltre = v; });
}
HRESULT TCapteur::Get_Formule(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FFormule); });
}
HRESULT TCapteur::Set_Formule(const std::string& v) noexcept {
    return SafeCall([&] { FFormule = v; });
}
HRESULT TCapteur::Get_Formuleinverse(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FormuleInverse()); });
}
HRESULT TCapteur::Set_Formuleinverse(const std::string& v) noexcept {
    return SafeCall([&] {
        // For a linear sensor the text is ignored without an error. To store an inverse formula,
        // clear Lineaire first.
        if (!FLineaire) FFormuleInverse = v;
    });
}
HRESULT TCapteur::RetablirUsine() noexcept {
    return SafeCall([&] {
        // The restoration is the catalogue's work, so a sensor without one cannot go further.
        if (!FParentCapteurs) LeveErreurType<EDonneesInexistantes>();
        // The identifier and the catalogue are copied to locals so that neither call below reads a
        // member of this object. The local ComPtr also keeps the catalogue alive until both calls
        // are done, whatever becomes of FParentCapteurs.
        const TGUID idf = FIDF;
        ComPtr<ICapteurs> parent = FParentCapteurs;
        OleCheck(parent->RetablirCapteurUsine(idf));
        // Runs only when the restoration succeeded, since OleCheck raises on a failing HRESULT.
        OleCheck(parent->Trier());
    });
}
HRESULT TCapteur::Get_NbCoeff(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, int32_t{FCollectionCoeff.Count()}); });
}
HRESULT TCapteur::ViderCoeff() noexcept {
    return SafeCall([&] { FCollectionCoeff.Clear(); });
}
HRESULT TCapteur::AjouteCoeff(const std::string& nom, double valeur) noexcept {
    return SafeCall([&] { Ajoute(FCollectionCoeff, nom, valeur); });
}
HRESULT TCapteur::Get_Coeff(int32_t index, std::string* nom, double* valeur) noexcept {
    return SafeCall([&] { LitCoeff(FCollectionCoeff, index, nom, valeur); });
}
HRESULT TCapteur::Get_ListeCoeff(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, ListeCoeff(FCollectionCoeff)); });
}
HRESULT TCapteur::AjouteCoeffInverse(const std::string& nom, double valeur) noexcept {
    return SafeCall([&] { Ajoute(FCollectionCoeffInverse, nom, valeur); });
}
HRESULT TCapteur::Get_CoeffInverse(int32_t index, std::string* nom, double* valeur) noexcept {
    return SafeCall([&] { LitCoeff(FCollectionCoeffInverse, index, nom, valeur); });
}
HRESULT TCapteur::Get_ListeCoeffInverse(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, ListeCoeff(FCollectionCoeffInverse)); });
}
HRESULT TCapteur::Get_NbCoeffInverse(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, int32_t{FCollectionCoeffInverse.Count()}); });
}
HRESULT TCapteur::ViderCoeffInverse() noexcept {
    return SafeCall([&] { FCollectionCoeffInverse.Clear(); });
}
HRESULT TCapteur::NomFichier(std::string* out) noexcept {
    // Holds the path given to LireFichier or SetNomFichierLu, whichever came last.
    return SafeCall([&] { Sortie(out, FNomFichier); });
}
HRESULT TCapteur::VersionFichier(int32_t* out) noexcept {
    // The accessors offer no way to set this number; it is written through the Version entry of
    // the property table.
    return SafeCall([&] { Sortie(out, FVersion); });
}
HRESULT TCapteur::Get_IntituleMenu(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FIntituleMenu); });
}
HRESULT TCapteur::Set_IntituleMenu(const std::string& v) noexcept {
    return SafeCall([&] { FIntituleMenu = v; });
}

// The table is a function-local static: it is built at the first call, under the language's
// guarantee of a single initialisation, and later calls return the same object.
const TClasseInfo& TCapteur::StaticClassInfo() {
    using P = TPropDoc<TCapteur>;
    using C = TCapteur;
    using O = TProp<TCapteur>;
    // These four helpers turn a pointer to member into a getter and a setter for fields that are
    // read and written as stored. Entries whose getter translates or computes are spelled out with
    // their own lambdas.
    auto texte = [](const char* nom, std::string C::*champ) {
        return P::Texte(nom, [champ](C& c) { return c.*champ; }, [champ](C& c, const std::string& s) { c.*champ = s; });
    };
    auto reel = [](const char* nom, double C::*champ) {
        return P::Reel(nom, [champ](C& c) { return c.*champ; }, [champ](C& c, double v) { c.*champ = v; });
    };
    auto entier = [](const char* nom, int32_t C::*champ) {
        // The field is widened to int64_t for the property value and narrowed on the way back; the
        // default bounds recorded by Entier are those of int32_t.
        return P::Entier(nom, [champ](C& c) { return int64_t{c.*champ}; },
                         [champ](C& c, int64_t v) { c.*champ = static_cast<int32_t>(v); });
    };
    auto booleen = [](const char* nom, bool C::*champ) {
        return P::Booleen(nom, [champ](C& c) { return c.*champ; }, [champ](C& c, bool v) { c.*champ = v; });
    };
    // The setters here bypass those of the interface: writing Nom does not sort the catalogue, and
    // writing Formuleinverse stores the text even for a linear sensor, so the result does not
    // depend on whether Lineaire is written before or after. The IDF entry is the integer
    // FIDFHard, while the GUID goes through IDFUniqueString as text.
    static const TClasseInfo info(
        "TCapteur", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte("Nom", [](C& c) { return c.Nom(); }, [](C& c, const std::string& s) { c.FNom = s; }),
            texte("NomOcxEtalonnage", &C::FNomOcxEtalonnage),
            texte("Reference", &C::FReference),
            texte("Formule", &C::FFormule),
            P::Texte("Formuleinverse", [](C& c) { return c.FormuleInverse(); },
                     [](C& c, const std::string& s) { c.FFormuleInverse = s; }),
            reel("EchelleMin", &C::FEchelleMin),
            reel("EchelleMax", &C::FEchelleMax),
            P::Texte("NomCourbe", [](C& c) { return c.NomCourbe(); }, [](C& c, const std::string& s) { c.FNomCourbe = s; }),
            texte("UniteCourbe", &C::FUniteCourbe),
            entier("IDF", &C::FIDFHard),
            O::Objet("CollectionCoeff", "TCollection", &C::FCollectionCoeff),
            O::Objet("CollectionCoeffInverse", "TCollection", &C::FCollectionCoeffInverse),
            booleen("Etalonnable", &C::FEtalonnable),
            booleen("Lineaire", &C::FLineaire),
            booleen("virtuel", &C::Fvirtuel),
            entier("Carte", &C::FCarte),
            reel("ErreurLSB", &C::FErreurLSB),
            entier("MultiplePrivilegie", &C::FMultiplePrivilegie),
            texte("CoeefFiltre", &C::FCoeefFiltre),
            entier("Version", &C::FVersion),
            P::Texte("IDFUniqueString", [](C& c) { return c.GetIDFText(); },
                     [](C& c, const std::string& s) { c.SetIDFText(s); }),
            texte("IntituleMenu", &C::FIntituleMenu),
        });
    return info;
}
