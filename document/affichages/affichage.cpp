/*
 * Holds the settings of one displayed curve and exposes them twice: as interface properties and as
 * a table of named properties for saving. Both routes read and write the same fields. Identifiers
 * pass through TIdfAffichage, whose two setters keep text and parsed value in step. The interface
 * works with the parsed value and the property table with the text.
 */
#include "document/affichages/affichage.h"

#include "document/base/proprietes.h"

namespace {
const std::string GuidNulTexte = "{00000000-0000-0000-0000-000000000000}";

// Common body of the getters. A null out pointer is accepted: nothing is written and the call does
// not fail for it. The value is computed by the caller, before SafeCall is entered.
template <class T> HRESULT Donne(T* out, T v) {
    return SafeCall([&] {
        if (out) *out = v;
    });
}
} // namespace

// Keeps the text exactly as given, so a saved identifier is written back in the form in which it
// was read, even if GUIDToString would spell it differently.
void TIdfAffichage::Set(const std::string& t) {
    Texte = t;
    Valeur = TFctGuid::StringToGuidSecurise(t);
}
// Rebuilds the text from the value; otherwise the old identifier would still be saved after a
// change through the interface.
void TIdfAffichage::Set(const TGUID& g) {
    Valeur = g;
    Texte = GUIDToString(g);
}

// Goes through Set so that an identifier nobody assigns still has a full GUID text to save instead
// of an empty string.
TAffichage::TAffichage() {
    FIDFGraphique.Set(GuidNulTexte);
    FIDFCourbe2D.Set(GuidNulTexte);
    FIDFAbscisee.Set(GuidNulTexte);
}

HRESULT TAffichage::Get_IDFCourbe2D(TGUID* out) noexcept { return Donne(out, Courbe()); }
HRESULT TAffichage::Set_IDFCourbe2D(TGUID v) noexcept {
    return SafeCall([&] { FIDFCourbe2D.Set(v); });
}
HRESULT TAffichage::Get_OrdonneePrincipale(WordBool* out) noexcept {
    return Donne(out, ToWordBool(FOrdonneePrincipale));
}
HRESULT TAffichage::Set_OrdonneePrincipale(WordBool v) noexcept {
    // Any non-zero WordBool counts as true. Only a bool is stored, so the getter returns the form
    // made by ToWordBool and not necessarily the number passed in.
    return SafeCall([&] { FOrdonneePrincipale = v != 0; });
}
HRESULT TAffichage::Get_IDFGraphique(TGUID* out) noexcept { return Donne(out, Graphique()); }
HRESULT TAffichage::Set_IDFGraphique(TGUID v) noexcept {
    return SafeCall([&] { FIDFGraphique.Set(v); });
}
HRESULT TAffichage::Get_PrefixeUnite(int32_t* out) noexcept { return Donne(out, FPrefixeUnite); }
HRESULT TAffichage::Set_PrefixeUnite(int32_t v) noexcept {
    return SafeCall([&] { FPrefixeUnite = v; });
}
HRESULT TAffichage::Get_IDFAbscisee(TGUID* out) noexcept { return Donne(out, Abscisse()); }
HRESULT TAffichage::Set_IDFAbscisee(TGUID v) noexcept {
    return SafeCall([&] { FIDFAbscisee.Set(v); });
}
HRESULT TAffichage::Get_IDFCourbe2D_IsX(WordBool* out) noexcept { return Donne(out, ToWordBool(FIDFCourbe2D_IsX)); }
HRESULT TAffichage::Set_IDFCourbe2D_IsX(WordBool v) noexcept {
    return SafeCall([&] { FIDFCourbe2D_IsX = v != 0; });
}
HRESULT TAffichage::Get_IDFAbscisee_IsY(WordBool* out) noexcept { return Donne(out, ToWordBool(FIDFAbscisee_IsY)); }
HRESULT TAffichage::Set_IDFAbscisee_IsY(WordBool v) noexcept {
    return SafeCall([&] { FIDFAbscisee_IsY = v != 0; });
}

// Describes the class for saving, with the parent class's description linked in. The accessors act
// on the fields directly, and the identifiers use the text form of Set. FParent is not listed: the
// owner is given by Init and is not part of the saved data.
const TClasseInfo& TAffichage::StaticClassInfo() {
    using P = TPropDoc<TAffichage>;
    using C = TAffichage;
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The quoted names are separate from the C++ field names: renaming a field does
    // not alter them.
    static const TClasseInfo info(
        "TAffichage", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte("IDF", [](C& c) { return c.GetIDFText(); }, [](C& c, const std::string& s) { c.SetIDFText(s); }),
            P::Texte("IDFCourbe2D", [](C& c) { return c.FIDFCourbe2D.Texte; },
                     [](C& c, const std::string& s) { c.FIDFCourbe2D.Set(s); }),
            P::Texte("IDFAbscisee", [](C& c) { return c.FIDFAbscisee.Texte; },
                     [](C& c, const std::string& s) { c.FIDFAbscisee.Set(s); }),
            P::Texte("IDFGraphique", [](C& c) { return c.FIDFGraphique.Texte; },
                     [](C& c, const std::string& s) { c.FIDFGraphique.Set(s); }),
            P::Booleen("OrdonneePrincipale", [](C& c) { return c.FOrdonneePrincipale; },
                       [](C& c, bool b) { c.FOrdonneePrincipale = b; }),
            P::Entier("PrefixeUnite", [](C& c) { return int64_t{c.FPrefixeUnite}; },
                      [](C& c, int64_t v) { c.FPrefixeUnite = static_cast<int32_t>(v); }),
            P::Booleen("IDFCourbe2D_IsX", [](C& c) { return c.FIDFCourbe2D_IsX; },
                       [](C& c, bool b) { c.FIDFCourbe2D_IsX = b; }),
            P::Booleen("IDFAbscisee_IsY", [](C& c) { return c.FIDFAbscisee_IsY; },
                       [](C& c, bool b) { c.FIDFAbscisee_IsY = b; }),
        });
    return info;
}
