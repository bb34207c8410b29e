/*
 * Gives access to one graph comment in two ways: through the interface accessors and through a
 * table of named properties used for saving. Both work on the same fields, so a value loaded by
 * the table is at once visible to the accessors. Lit and Ecrit carry the plain accessors; the font
 * and the graph identifier need conversions of their own. The setters store what they receive
 * without checking ranges.
 */
#include "document/commentaires/commentaire.h"

#include "document/base/proprietes.h"

namespace {
// A null output pointer is accepted and nothing is written. The copy runs inside SafeCall because
// copying a string can throw and the accessors are noexcept.
template <class T> HRESULT Lit(T* out, const T& v) {
    return SafeCall([&] {
        if (out) *out = v;
    });
}
// The field and the value share one type T, so a setter whose types differ must convert first, as
// Set_AvecFond does.
template <class T> HRESULT Ecrit(T& champ, const T& v) {
    return SafeCall([&] { champ = v; });
}
} // namespace

HRESULT TCommentaire::Get_Texte(std::string* out) noexcept { return Lit(out, FTexte); }
HRESULT TCommentaire::Set_Texte(const std::string& v) noexcept { return Ecrit(FTexte, v); }
// Each call builds a new wrapper around the address of the comment's own font, not around a copy
// of it.
HRESULT TCommentaire::Get_Police(IPolice** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] {
        ComOut(out, ComPtr<IPolice>(new TPoliceLiee(static_cast<ICommentaire*>(this), &FPolice)));
    });
}
// Copies the settings into the comment's font; the caller's object does not become part of the
// comment.
HRESULT TCommentaire::Set_Police(IPolice* v) noexcept {
    return SafeCall([&] { FPolice.CopieDe(v); });
}
// Text form of the field that Get_IDFGraphiqueGuid returns as a GUID; setting either form changes
// both.
HRESULT TCommentaire::Get_IDFGraphique(std::string* out) noexcept { return Lit(out, GUIDToString(FIDFGraphique)); }
HRESULT TCommentaire::Set_IDFGraphique(const std::string& v) noexcept {
    return SafeCall([&] { FIDFGraphique = TFctGuid::StringToGuidSecurise(v); });
}
HRESULT TCommentaire::Get_X(double* out) noexcept { return Lit(out, FX); }
HRESULT TCommentaire::Set_X(double v) noexcept { return Ecrit(FX, v); }
HRESULT TCommentaire::Get_Y(double* out) noexcept { return Lit(out, FY); }
HRESULT TCommentaire::Set_Y(double v) noexcept { return Ecrit(FY, v); }
HRESULT TCommentaire::Get_CouleurFond(TColor* out) noexcept { return Lit(out, FCouleurFond); }
HRESULT TCommentaire::Set_CouleurFond(TColor v) noexcept { return Ecrit(FCouleurFond, v); }
// The text colour has no field of its own: it lives in the font, so Set_Police can change it too.
HRESULT TCommentaire::Get_CouleurPolice(TColor* out) noexcept { return Lit(out, FPolice.Couleur); }
HRESULT TCommentaire::Set_CouleurPolice(TColor v) noexcept { return Ecrit(FPolice.Couleur, v); }
HRESULT TCommentaire::Get_XDepart(int32_t* out) noexcept { return Lit(out, FXDepart); }
HRESULT TCommentaire::Set_XDepart(int32_t v) noexcept { return Ecrit(FXDepart, v); }
HRESULT TCommentaire::Get_YDepart(int32_t* out) noexcept { return Lit(out, FYDepart); }
HRESULT TCommentaire::Set_YDepart(int32_t v) noexcept { return Ecrit(FYDepart, v); }
HRESULT TCommentaire::Get_XFin(int32_t* out) noexcept { return Lit(out, FXFin); }
HRESULT TCommentaire::Set_XFin(int32_t v) noexcept { return Ecrit(FXFin, v); }
HRESULT TCommentaire::Get_YFin(int32_t* out) noexcept { return Lit(out, FYFin); }
HRESULT TCommentaire::Set_YFin(int32_t v) noexcept { return Ecrit(FYFin, v); }
HRESULT TCommentaire::Get_AvecFond(WordBool* out) noexcept { return Lit(out, ToWordBool(FAvecFond)); }
// Any non-zero value counts as true.
HRESULT TCommentaire::Set_AvecFond(WordBool v) noexcept { return Ecrit(FAvecFond, v != 0); }
HRESULT TCommentaire::Get_TypeCommentaire(int32_t* out) noexcept { return Lit(out, FTypeCommentaire); }
HRESULT TCommentaire::Set_TypeCommentaire(int32_t v) noexcept { return Ecrit(FTypeCommentaire, v); }
HRESULT TCommentaire::Get_IDFGraphiqueGuid(TGUID* out) noexcept { return Lit(out, FIDFGraphique); }
HRESULT TCommentaire::Set_IDFGraphiqueGuid(TGUID v) noexcept { return Ecrit(FIDFGraphique, v); }
HRESULT TCommentaire::Get_Alignement(int32_t* out) noexcept { return Lit(out, FAlignement); }
HRESULT TCommentaire::Set_Alignement(int32_t v) noexcept { return Ecrit(FAlignement, v); }

const TClasseInfo& TCommentaire::StaticClassInfo() {
    using P = TPropDoc<TCommentaire>;
    using C = TCommentaire;
    // Filled in by hand because the font is an object and not a simple value. Lire returns the
    // address of the comment's own FPolice, so whoever uses the property works on that object
    // directly.
    TPropInfo police;
    police.Nom = "Police";
    police.Kind = tkClass;
    police.NomType = "TFont";
    police.Lire = [](TPersistent& o) { return TValeurPropriete(static_cast<TPersistent*>(&static_cast<C&>(o).FPolice)); };
    // Builds an integer property from a name and a member pointer. Values travel as 64 bits and
    // are cut to 32 on the way in.
    auto entier = [](const char* nom, int32_t C::*champ) {
        return P::Entier(nom, [champ](C& c) { return int64_t{c.*champ}; },
                         [champ](C& c, int64_t v) { c.*champ = static_cast<int32_t>(v); });
    };
    // Built on the first call and kept. The property names are part of the saved form, so renaming
    // one would lose that value in existing documents. Colours pass through int32_t, so one with
    // its top bit set is written as a negative number.
    static const TClasseInfo info(
        "TCommentaire", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Booleen("AvecFond", [](C& c) { return c.FAvecFond; }, [](C& c, bool b) { c.FAvecFond = b; }),
            entier("XDepart", &C::FXDepart),
            entier("YDepart", &C::FYDepart),
            entier("XFin", &C::FXFin),
            entier("YFin", &C::FYFin),
            P::Texte("IDFGraphique", [](C& c) { return GUIDToString(c.FIDFGraphique); },
                     [](C& c, const std::string& s) { c.FIDFGraphique = TFctGuid::StringToGuidSecurise(s); }),
            police,
            entier("Position", &C::FPosition),
            P::Entier("CouleurFond", [](C& c) { return int64_t{static_cast<int32_t>(c.FCouleurFond)}; },
                      [](C& c, int64_t v) { c.FCouleurFond = static_cast<TColor>(v); }, "TColor"),
            P::Texte("Texte", [](C& c) { return c.FTexte; }, [](C& c, const std::string& s) { c.FTexte = s; }),
            P::Reel("X", [](C& c) { return c.FX; }, [](C& c, double v) { c.FX = v; }),
            P::Reel("Y", [](C& c) { return c.FY; }, [](C& c, double v) { c.FY = v; }),
            entier("TypeCommentaire", &C::FTypeCommentaire),
            P::Entier("Alignement", [](C& c) { return int64_t{c.FAlignement}; },
                      [](C& c, int64_t v) { c.FAlignement = static_cast<int32_t>(v); }, "TAlignment"),
        });
    return info;
}
