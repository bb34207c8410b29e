/*
 * Stores an arrow between two points of a graph and works out the line through them. The accessors
 * and the saved property table share the same fields. Slope and intercept are not stored: the four
 * reading methods call Droite each time, so they follow a change of either end at once. The
 * logarithmic forms use the base 10 logarithm of the abscissas and leave the ordinates as they
 * are.
 */
#include "document/commentaires/fleche.h"

#include "document/base/proprietes.h"
#include "shared/safearray.h"

#include <cmath>

namespace {
// A null output pointer is accepted and nothing is written.
template <class T> HRESULT Lit(T* out, const T& v) {
    return SafeCall([&] {
        if (out) *out = v;
    });
}
// Expects the value already in the field's type, hence the "v != 0" in the setters of flags.
template <class T> HRESULT Ecrit(T& champ, const T& v) {
    return SafeCall([&] { champ = v; });
}
} // namespace

HRESULT TFleche::Get_Couleur(TColor* out) noexcept { return Lit(out, FCouleur); }
HRESULT TFleche::Set_Couleur(TColor v) noexcept { return Ecrit(FCouleur, v); }
HRESULT TFleche::Get_Epaisseur(int32_t* out) noexcept { return Lit(out, FEpaisseur); }
HRESULT TFleche::Set_Epaisseur(int32_t v) noexcept { return Ecrit(FEpaisseur, v); }
HRESULT TFleche::Get_X1(double* out) noexcept { return Lit(out, FX1); }
HRESULT TFleche::Set_X1(double v) noexcept { return Ecrit(FX1, v); }
HRESULT TFleche::Get_Y1(double* out) noexcept { return Lit(out, FY1); }
HRESULT TFleche::Set_Y1(double v) noexcept { return Ecrit(FY1, v); }
HRESULT TFleche::Get_X2(double* out) noexcept { return Lit(out, FX2); }
HRESULT TFleche::Set_X2(double v) noexcept { return Ecrit(FX2, v); }
HRESULT TFleche::Get_Y2(double* out) noexcept { return Lit(out, FY2); }
HRESULT TFleche::Set_Y2(double v) noexcept { return Ecrit(FY2, v); }
HRESULT TFleche::Get_IDFGraphique(TGUID* out) noexcept { return Lit(out, FIDFGraphique); }
HRESULT TFleche::Set_IDFGraphique(TGUID v) noexcept { return Ecrit(FIDFGraphique, v); }
HRESULT TFleche::Get_FlecheDouble(WordBool* out) noexcept { return Lit(out, ToWordBool(FFlecheDouble)); }
HRESULT TFleche::Set_FlecheDouble(WordBool v) noexcept { return Ecrit(FFlecheDouble, v != 0); }
HRESULT TFleche::Get_Style(int32_t* out) noexcept { return Lit(out, FStyle); }
HRESULT TFleche::Set_Style(int32_t v) noexcept { return Ecrit(FStyle, v); }
HRESULT TFleche::Get_Droite(WordBool* out) noexcept { return Lit(out, ToWordBool(FDroite)); }
HRESULT TFleche::Set_Droite(WordBool v) noexcept { return Ecrit(FDroite, v != 0); }

// Gives the slope and intercept of the line through both ends. From (1, 2) to (3, 6) the slope is
// 4 / 2 = 2 and the intercept 2 - 2 * 1 = 0. In logarithmic mode, abscissas 1 and 100 become 0 and
// 2, so ordinates 0 and 4 give slope 2 and intercept 0.
void TFleche::Droite(bool logarithmique, double& pente, double& origine) const {
    // A non-positive abscissa has no logarithm: NaN, never a value from log10 of it.
    auto u = [&](double x) { return !logarithmique ? x : (x > 0 ? std::log10(x) : NaNPirox); };
    const double u1 = u(FX1), u2 = u(FX2);
    // Equal abscissas have no slope, so NaN is set here instead of dividing by zero.
    pente = (std::isnan(u1) || std::isnan(u2) || u2 == u1) ? NaNPirox : (FY2 - FY1) / (u2 - u1);
    // Without a finite slope, origine holds the abscissa of the first end, not an intercept, and
    // not its logarithm either. Callers must look at the slope to know which one they have.
    origine = std::isfinite(pente) ? FY1 - pente * u1 : FX1;
}

// Droite fills both results and only the slope is kept; NaN marks a vertical line.
HRESULT TFleche::Get_Pente(double* out) noexcept {
    return SafeCall([&] {
        double p, o;
        Droite(false, p, o);
        if (out) *out = p;
    });
}
// For a vertical line this is X1, so it must be read together with Get_Pente.
HRESULT TFleche::Get_OrdonneeOrigine(double* out) noexcept {
    return SafeCall([&] {
        double p, o;
        Droite(false, p, o);
        if (out) *out = o;
    });
}
// NaN also when either abscissa is zero or negative.
HRESULT TFleche::Get_PenteLog(double* out) noexcept {
    return SafeCall([&] {
        double p, o;
        Droite(true, p, o);
        if (out) *out = p;
    });
}
// Falls back to X1 as it stands when Get_PenteLog gives NaN.
HRESULT TFleche::Get_OrdonneeOrigineLog(double* out) noexcept {
    return SafeCall([&] {
        double p, o;
        Droite(true, p, o);
        if (out) *out = o;
    });
}

// A graph identifier that is not a GUID gives the null graph for that arrow alone; the others load.
const TClasseInfo& TFleche::StaticClassInfo() {
    using P = TPropDoc<TFleche>;
    using C = TFleche;
    // Captures the member pointer by value, since the property outlives this call.
    auto reel = [](const char* nom, double C::*champ) {
        return P::Reel(nom, [champ](C& c) { return c.*champ; }, [champ](C& c, double v) { c.*champ = v; });
    };
    // Built once, on the first call. The names belong to the saved form and must stay the same for
    // existing documents to load. "Droite" here is the stored flag, not the line calculation of
    // the same name.
    static const TClasseInfo info(
        "TFleche", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte("IDFText", [](C& c) { return c.GetIDFText(); }, [](C& c, const std::string& s) { c.SetIDFText(s); }),
            P::Entier("CouleurInteger", [](C& c) { return int64_t{static_cast<int32_t>(c.FCouleur)}; },
                      [](C& c, int64_t v) { c.FCouleur = static_cast<TColor>(v); }),
            P::Entier("Epaisseur", [](C& c) { return int64_t{c.FEpaisseur}; },
                      [](C& c, int64_t v) { c.FEpaisseur = static_cast<int32_t>(v); }),
            P::Texte("IDFGraphiqueText", [](C& c) { return GUIDToString(c.FIDFGraphique); },
                     [](C& c, const std::string& s) { c.FIDFGraphique = TFctGuid::StringToGuidSecurise(s); }),
            reel("X1", &C::FX1),
            reel("X2", &C::FX2),
            reel("Y1", &C::FY1),
            reel("Y2", &C::FY2),
            P::Booleen("Droite", [](C& c) { return c.FDroite; }, [](C& c, bool b) { c.FDroite = b; }),
            P::Booleen("FlecheDouble", [](C& c) { return c.FFlecheDouble; }, [](C& c, bool b) { c.FFlecheDouble = b; }),
            P::Entier("Style", [](C& c) { return int64_t{c.FStyle}; },
                      [](C& c, int64_t v) { c.FStyle = static_cast<int32_t>(v); }, "TPenStyle"),
        });
    return info;
}
