/*
 * Copies, publishes and exposes the font of a comment. TPolice holds the values and describes them
 * for saving, while TPoliceLiee keeps none of its own: its getters and setters work straight on
 * the TPolice it points to, so a change made through the interface is at once a change of the
 * owner's font. Both ways of writing the style keep only its four low bits.
 */
#include "document/commentaires/police.h"

#include "document/base/proprietes.h"

namespace {
// A null out pointer is accepted and nothing is written; SafeCall keeps exceptions, such as a
// failed string copy, from leaving the noexcept getters.
template <class T> HRESULT Lit(T* out, const T& v) {
    return SafeCall([&] {
        if (out) *out = v;
    });
}
template <class T> HRESULT Ecrit(T& champ, const T& v) {
    return SafeCall([&] { champ = v; });
}
} // namespace

void TPolice::CopieDe(IPolice* source) {
    if (!source) return;
    // The source is read whole into a temporary first: if one getter fails, OleCheck throws and
    // the present font keeps all its old values instead of a mixture.
    TPolice p;
    OleCheck(source->Get_Nom(&p.Nom));
    OleCheck(source->Get_Taille(&p.Taille));
    OleCheck(source->Get_Couleur(&p.Couleur));
    OleCheck(source->Get_Style(&p.Style));
    OleCheck(source->Get_Charset(&p.Charset));
    Nom = p.Nom;
    Taille = p.Taille;
    Couleur = p.Couleur;
    Style = p.Style;
    Charset = p.Charset;
}

const TClasseInfo& TPolice::StaticClassInfo() {
    using P = TPropDoc<TPolice>;
    using C = TPolice;
    // Style is described by hand because it is a set of named flags. Four flags give the range 0
    // to 15, that is 1 + 2 + 4 + 8.
    TPropInfo style;
    style.Nom = "Style";
    style.Kind = tkSet;
    style.NomType = "TFontStyles";
    style.Identifiants = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
    style.Min = 0;
    style.Max = 15;
    style.Lire = [](TPersistent& o) { return TValeurPropriete(int64_t{static_cast<C&>(o).Style}); };
    style.Ecrire = [](TPersistent& o, const TValeurPropriete& v) {
        // Bits above the four flags are dropped: 18 is stored as 2.
        static_cast<C&>(o).Style = static_cast<int32_t>(std::get<int64_t>(v) & 15);
    };
    // The published names differ from the fields: Color, Name and Size stand for Couleur, Nom and
    // Taille.
    static const TClasseInfo info(
        "TFont", &TPersistent::StaticClassInfo(), nullptr,
        {
            P::Entier("Charset", [](C& c) { return int64_t{c.Charset}; },
                      [](C& c, int64_t v) { c.Charset = static_cast<int32_t>(v); }, "TFontCharset", 0, 255),
            P::Entier("Color", [](C& c) { return int64_t{static_cast<int32_t>(c.Couleur)}; },
                      [](C& c, int64_t v) { c.Couleur = static_cast<TColor>(v); }, "TColor"),
            P::Texte("Name", [](C& c) { return c.Nom; }, [](C& c, const std::string& s) { c.Nom = s; }),
            P::Entier("Size", [](C& c) { return int64_t{c.Taille}; },
                      [](C& c, int64_t v) { c.Taille = static_cast<int32_t>(v); }),
            style,
        });
    return info;
}

HRESULT TPoliceLiee::Get_Nom(std::string* out) noexcept { return Lit(out, FPolice->Nom); }
HRESULT TPoliceLiee::Set_Nom(const std::string& v) noexcept { return Ecrit(FPolice->Nom, v); }
HRESULT TPoliceLiee::Get_Taille(int32_t* out) noexcept { return Lit(out, FPolice->Taille); }
HRESULT TPoliceLiee::Set_Taille(int32_t v) noexcept { return Ecrit(FPolice->Taille, v); }
HRESULT TPoliceLiee::Get_Couleur(TColor* out) noexcept { return Lit(out, FPolice->Couleur); }
HRESULT TPoliceLiee::Set_Couleur(TColor v) noexcept { return Ecrit(FPolice->Couleur, v); }
HRESULT TPoliceLiee::Get_Style(int32_t* out) noexcept { return Lit(out, FPolice->Style); }
// Same mask as the published property, so a style set here stays in the range 0 to 15.
HRESULT TPoliceLiee::Set_Style(int32_t v) noexcept { return Ecrit(FPolice->Style, v & 15); }
HRESULT TPoliceLiee::Get_Charset(int32_t* out) noexcept { return Lit(out, FPolice->Charset); }
HRESULT TPoliceLiee::Set_Charset(int32_t v) noexcept { return Ecrit(FPolice->Charset, v); }
