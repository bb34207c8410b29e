/*
 * Keeps the unit catalogue in three lists and turns values and powers of ten into unit text.
 * InfoFichier gives the lists their folder and extensions, so it has to come before Lire, which
 * reads them, joins the factory list with the maker-user list and sorts. Look-ups search the
 * maker-user list, then the user list. The text methods pick a power of ten and its prefix index,
 * then let AjoutePrefixePuissance choose between a prefix symbol and a written power. The kilogram
 * units are stored under the gram's symbol, so their powers are shifted by three, and from 10^3 up
 * they switch to tonnes.
 */
#include "document/unites/unites.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "document/gestionnaires.h"
#include "document/unites/prefixes.h"
#include "shared/arrondie.h"
#include "shared/traitement.h"

#include <charconv>
#include <cmath>

using namespace melvane;

namespace {
// A null `out` is accepted and the value dropped. Both arguments must deduce the same T, which is
// why callers wrap literals and table texts in std::string(...).
template <class T> void Sortie(T* out, T v) {
    if (out) *out = std::move(v);
}
// Comes before any direct use of TablePrefixes: a negative index cast to size_t would read far
// outside the table. It raises an error, so call it inside a SafeCall block, as the public methods
// are noexcept.
void VerifiePrefixe(int32_t prefixe) {
    if (!PrefixeValide(prefixe)) LeveErreurType<ENumPointIncorrect>();
}
// Complete symbols compared with the letters a to z in upper case.
int CompareSymboles(const TUnite& a, const TUnite& b) { return MajusculesAscii(a.SymboleComplet()).compare(MajusculesAscii(b.SymboleComplet())); }
// Units whose stored symbol stands for a thousandth of the unit. Text built from that symbol needs
// three more powers of ten.
bool EstKilogramme(const TGUID& g) { return g == IDF_UniteKilogramme || g == IDF_UniteKilogrammeParMetreCube; }

// A prefix index meant for the kilogram, moved to the gram's table (its stored symbol).
int32_t IndexDeplaceKilogramme(int32_t a) {
    // The step is one place except around 8, 9, 11 and 12, which stay as they are: 6 gives 7, but
    // 7 gives 10 and 10 gives 13. 20 gives 21, past the 21 prefixes a unit has flags for, so the
    // result must be checked again before it indexes a table. 65535, meaning no prefix, passes
    // through unchanged.
    if ((a >= 0 && a <= 6) || (a >= 13 && a <= 20)) return a + 1;
    if (a == 7) return 10;
    if (a == 10) return 13;
    return a;
}

// The rounding service is fetched through the global treatment object at each call. An absent
// object and an absent service end in the same translated error, so callers can use the reference
// without a test.
IArrondie& Arrondie() {
    auto* t = static_cast<ITraitement*>(TraitementGlobal());
    IArrondie* a = nullptr;
    if (t) OleCheck(t->CoArrondie(&a));
    if (!a) LeveErreurNiveau1(i18n::_("Le service de mise en forme des nombres est absent"));
    return *a;
}

// The identifier of a unit's text, the last one read kept: a column's values all name one unit.
TGUID GuidUnite(const std::string& idf) {
    // One pair per thread, so formatting on several threads needs no lock. The text is stored
    // after the parse: should the parse throw, the old text and the old identifier still belong
    // together.
    thread_local std::string dernier;
    thread_local TGUID guid = GUID_NULL;
    if (idf != dernier) {
        guid = TFctGuid::StringToGuidSecurise(idf);
        dernier = idf;
    }
    return guid;
}

// Tonne texts of the kilogram-based units.
const char* SymboleTonne(const TGUID& g) {
    // One tonne is 10^3 kg, so callers ask for these texts only from exponent 3 up and must then
    // take the factor out of the power. Null means the unit has no tonne form.
    if (g == IDF_UniteKilogramme) return "T";
    if (g == IDF_UniteKilogrammeParMetreCube) return "T/m³";
    return nullptr;
}
} // namespace

// All three lists get the address of the same read-only flag, so a later Set_LectureSeulement
// reaches them without another call.
TUnites::TUnites(IEdition* parent) : FParent(parent) {
    FListeUniteTavomirelUsine = ComPtr<TMiniManagerUnites>(new TMiniManagerUnites(this, parent, &fLectureSeulement));
    FListeUniteTavomirelUser = ComPtr<TMiniManagerUnites>(new TMiniManagerUnites(this, parent, &fLectureSeulement));
    FListeUniteUser = ComPtr<TMiniManagerUnites>(new TMiniManagerUnites(this, parent, &fLectureSeulement));
}

TUnites::~TUnites() = default;

// The factory list has no number here. 0 gives null too, although Get_NbUniteListe takes 0 as the
// sum of both lists.
TMiniManagerUnites* TUnites::Liste(int32_t numero) const {
    if (numero == 1) return FListeUniteTavomirelUser.Get();
    if (numero == 2) return FListeUniteUser.Get();
    return nullptr;
}

// An unknown identifier falls back to the unit with the null identifier in the maker-user list, so
// a non-null result doesn't prove that `idf` exists; IndexCombine tells that with -1. The factory
// list is not searched.
TUnite* TUnites::Retrouve(const TGUID& idf) const {
    if (TUnite* u = FListeUniteTavomirelUser->Element(FListeUniteTavomirelUser->IndexIDFElement(idf))) return u;
    if (TUnite* u = FListeUniteUser->Element(FListeUniteUser->IndexIDFElement(idf))) return u;
    return FListeUniteTavomirelUser->Element(FListeUniteTavomirelUser->IndexIDFElement(GUID_NULL));
}

// Raises the error only when the null-identifier unit is missing as well; otherwise an unknown
// identifier yields that unit.
TUnite& TUnites::UniteTrouvee(const TGUID& idf) const {
    TUnite* u = Retrouve(idf);
    if (!u) LeveErreurType<EDonneesInexistantes>();
    return *u;
}

// Numbers the two lists as one, maker-user units first. With 40 units there, the user unit at
// index 2 gets 42. Get_IDFUnite does the reverse and must keep the same order.
int32_t TUnites::IndexCombine(const TGUID& idf) const {
    int32_t i = FListeUniteTavomirelUser->IndexIDFElement(idf);
    if (i >= 0) return i;
    i = FListeUniteUser->IndexIDFElement(idf);
    if (i >= 0) return i + FListeUniteTavomirelUser->NbElement();
    return -1;
}

// With sorting switched off this does nothing, even when called through Trier. The factory list
// keeps its order.
void TUnites::TrierListes() {
    if (!FTrieActif) return;
    FListeUniteTavomirelUser->Trier(CompareSymboles);
    FListeUniteUser->Trier(CompareSymboles);
}

ComPtr<TUnite> TUnites::NouvelleUnite(TMiniManagerUnites& liste) {
    return ComPtr<TUnite>(liste.Element(liste.AjouteElement()));
}

HRESULT TUnites::NouvelleUniteUser(IUnite** out) noexcept {
    // Cleared before the work starts, so that the caller finds null after a failure.
    if (out) *out = nullptr;
    return SafeCall([&] { ComOut(out, ComPtr<IUnite>(NouvelleUnite(*FListeUniteUser).Get())); });
}
HRESULT TUnites::Get_UniteListe(int32_t index, int32_t liste, IUnite** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] {
        // An unknown list number is no error: `out` stays null and the call succeeds.
        if (TMiniManagerUnites* l = Liste(liste)) ComOut(out, ComPtr<IUnite>(l->Element(index)));
    });
}
HRESULT TUnites::RetrouveUnite(TGUID idf, IUnite** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] { ComOut(out, ComPtr<IUnite>(Retrouve(idf))); });
}
HRESULT TUnites::Get_NbUniteListe(int32_t liste, int32_t* out) noexcept {
    return SafeCall([&] {
        int32_t n = 0;
        if (liste == 0)
            n = FListeUniteTavomirelUser->NbElement() + FListeUniteUser->NbElement();
        else if (TMiniManagerUnites* l = Liste(liste))
            n = l->NbElement();
        Sortie(out, n);
    });
}
HRESULT TUnites::Trier() noexcept {
    return SafeCall([&] { TrierListes(); });
}
HRESULT TUnites::Get_ListeNoms(int32_t liste, std::string* out) noexcept {
    return SafeCall([&] {
        std::string r;
        if (TMiniManagerUnites* l = Liste(liste))
            for (const auto& u : l->Liste()) r += u->Nom() + "\r\n";
        Sortie(out, std::move(r));
    });
}
HRESULT TUnites::IndexPrefixeAutoriseUnite(TGUID idf, int32_t position, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, UniteTrouvee(idf).IndexPrefixe(position)); });
}
HRESULT TUnites::RangPrefixeAutoriseUnite(TGUID idf, int32_t prefixe, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, UniteTrouvee(idf).RangPrefixe(prefixe)); });
}
HRESULT TUnites::Get_ListeSymboles(std::string* out) noexcept {
    return SafeCall([&] {
        std::string r;
        for (const auto* l : {FListeUniteTavomirelUser.Get(), FListeUniteUser.Get()})
            for (const auto& u : l->Liste()) r += u->SymboleComplet() + "\r\n";
        Sortie(out, std::move(r));
    });
}
HRESULT TUnites::Get_InfoUnite(TGUID idf, WordBool avecNoms, std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, UniteTrouvee(idf).Info(avecNoms != 0)); });
}
HRESULT TUnites::IndexPrefixe(int32_t puissance, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, IndexPrefixePuissance(puissance)); });
}
HRESULT TUnites::Get_NomPrefixe(int32_t prefixe, std::string* out) noexcept {
    return SafeCall([&] {
        VerifiePrefixe(prefixe);
        Sortie(out, std::string(TablePrefixes[static_cast<size_t>(prefixe)].Nom));
    });
}
HRESULT TUnites::Get_SymbolePrefixe(int32_t prefixe, std::string* out) noexcept {
    return SafeCall([&] {
        VerifiePrefixe(prefixe);
        Sortie(out, std::string(TablePrefixes[static_cast<size_t>(prefixe)].Symbole));
    });
}
HRESULT TUnites::Get_FacteurPrefixe(int32_t prefixe, int32_t* out) noexcept {
    return SafeCall([&] {
        VerifiePrefixe(prefixe);
        Sortie(out, TablePrefixes[static_cast<size_t>(prefixe)].Facteur);
    });
}
HRESULT TUnites::Get_IDFUnite(int32_t indexCombine, std::string* out) noexcept {
    return SafeCall([&] {
        const int32_t n1 = FListeUniteTavomirelUser->NbElement();
        // The reverse of IndexCombine: with 40 units in the first list, 42 reads index 2 of the
        // user list. An index with no unit gives the text of the null identifier.
        const TUnite* u = indexCombine < n1 ? FListeUniteTavomirelUser->Element(indexCombine)
                                            : FListeUniteUser->Element(indexCombine - n1);
        Sortie(out, GUIDToString(u ? u->IDF() : GUID_NULL));
    });
}
HRESULT TUnites::RetrouveIndexUniteText(const std::string& idf, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, IndexCombine(TFctGuid::StringToGuidSecurise(idf))); });
}
HRESULT TUnites::RetrouveIndexUnite(TGUID idf, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, IndexCombine(idf)); });
}
HRESULT TUnites::CleanBeforeDestroy() noexcept {
    return SafeCall([&] {
        FParent = nullptr;
        OleCheck(FListeUniteTavomirelUsine->CleanBeforeDestroy());
        OleCheck(FListeUniteTavomirelUser->CleanBeforeDestroy());
        OleCheck(FListeUniteUser->CleanBeforeDestroy());
    });
}
HRESULT TUnites::Get_Liste(int32_t liste, std::string* out) noexcept {
    return SafeCall([&] {
        std::string r;
        if (TMiniManagerUnites* l = Liste(liste))
            for (const auto& u : l->Liste()) r += "-  " + u->SymboleComplet() + "\r\n";
        Sortie(out, std::move(r));
    });
}

std::string TUnites::TextePrefixePuissance(const TGUID& unite, int32_t a, int32_t puissance32) const {
    std::string t;
    AjoutePrefixePuissance(t, nullptr, false, unite, a, puissance32);
    return t;
}

void TUnites::AjoutePrefixePuissance(std::string& out, const TUnite* u, bool trouvee, const TGUID& unite, int32_t a,
                                     int32_t puissance32) const {
    // In 64 bits: any 32-bit power, the smallest included, has its text.
    int64_t b = puissance32;
    // Power and index move together to the gram's scale: 10^0 kg becomes b = 3, so a refused
    // prefix is written "1E3 " before the gram's symbol.
    if (EstKilogramme(unite)) {
        b += 3;
        if (PrefixeValide(a)) a = IndexDeplaceKilogramme(a);
    }
    const bool neg = b < 0;
    const int64_t c = neg ? -b : b;
    // 10^b as "1", zeros and a multiple of three: for a negative power the multiple is rounded up, so
    // that 10^-2 reads "10E-3", never "100E-3".
    const int64_t m = neg ? (c + 2) / 3 * 3 : c - c % 3;
    // The zeros left over, from 0 to 2: 10^5 gives m = 3 and r = 2, thus "100E3 "; 10^-2 gives m =
    // 3 and r = 1, thus "10E-3 ".
    const int64_t r = neg ? m - c : c % 3;
    auto puissance = [&](bool blancSansExposant) {
        out += '1';
        out.append(static_cast<size_t>(r), '0');
        if (m > 0) {
            out += neg ? "E-" : "E";
            char chiffres[24];
            out.append(chiffres, std::to_chars(chiffres, chiffres + sizeof chiffres, m).ptr);
        }
        if (m > 0 || blancSansExposant) out += ' ';
    };
    // Tested after the kilogram shift, which can push the index out of range. On this path 10^0 is
    // written as "1", and a power without exponent gets no trailing blank: 10^2 gives "100".
    if (!PrefixeValide(a)) return puissance(false);
    // The search waits until here because texts without a prefix don't need the unit.
    if (!trouvee) u = Retrouve(unite);
    if (u && u->PrefixeAutorise(a)) {
        out += TablePrefixes[static_cast<size_t>(a)].Symbole;
        return;
    }
    // 10^0 has no text.
    if (b != 0) puissance(true);
}

HRESULT TUnites::TextePrefixe(TGUID idf, int32_t prefixe, std::string* out) noexcept {
    return SafeCall([&] {
        VerifiePrefixe(prefixe);
        // The prefix's own factor is the power, so a prefix the unit refuses still yields text of
        // the same size: a factor of 6 becomes "1E6 ".
        Sortie(out, TextePrefixePuissance(idf, prefixe, TablePrefixes[static_cast<size_t>(prefixe)].Facteur));
    });
}

HRESULT TUnites::PrefixeCommun(const std::string& guids, int32_t puissance, int32_t* out) noexcept {
    return SafeCall([&] {
        std::vector<std::string> lignes;
        size_t d = 0;
        while (d < guids.size()) {
            size_t f = guids.find('\n', d);
            if (f == std::string::npos) f = guids.size();
            std::string l = guids.substr(d, f - d);
            // Lines may end in "\r\n" or "\n"; the carriage return must go before the text is
            // parsed as an identifier.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lignes.push_back(l);
            d = f + 1;
        }
        int32_t b = std::clamp(puissance, -24, 24);
        if (lignes.empty()) b = 0;
        // The walk starts towards zero and may go past it: from 6 it tries 6, 3, 0, -3 and so on,
        // from -6 it tries -6, -3, 0, 3. A start at 0 goes up.
        const int32_t pas = b < 1 ? 3 : -3;
        for (const auto& l : lignes) {
            const TGUID g = TFctGuid::StringToGuidSecurise(l);
            if (g.IsNull()) continue;
            const TUnite* u = Retrouve(g);
            // `b` carries over from one line to the next, so a later unit starts from the power
            // the earlier ones reached. Once it leaves -24..24 no further unit moves it.
            while (b >= -24 && b <= 24) {
                if (u && u->PrefixeAutorise(IndexPrefixePuissance(b))) break;
                b += pas;
            }
        }
        // A walk that ran out of range, such as one ending at -27, falls back to the index of
        // 10^0.
        Sortie(out, IndexPrefixePuissance(b >= -24 && b <= 24 ? b : 0));
    });
}

HRESULT TUnites::FormatValeurIDF(double valeur, const std::string& idfUnite, std::string* texteValeur,
                                 std::string* texteUnite, WordBool hybride, int32_t precision,
                                 WordBool avecZero) noexcept {
    return SafeCall([&] {
        // Values that are not finite return before any unit work, and texteUnite is left
        // untouched.
        if (std::isnan(valeur)) return Sortie(texteValeur, std::string("?"));
        if (std::isinf(valeur)) return Sortie(texteValeur, std::string(valeur > 0 ? "+INF" : "-INF"));
        IArrondie& a = Arrondie();
        int32_t p = 0;
        OleCheck(hybride ? a.QuelPuissanceAutoriseModeHybide(valeur, &p) : a.QuelPuissance(valeur, &p));
        // The service counts the other way: p = -6 stands for a display in millions, d = 6.
        int32_t d = -p;
        const TUnite& u = UniteTrouvee(GuidUnite(idfUnite));
        std::string unite;
        const char* tonne = d >= 3 ? SymboleTonne(u.IDF()) : nullptr;
        if (tonne) {
            unite = ' ';
            unite += tonne;
            // Held at 3 because the unit text is now the plain tonne. With a larger exponent the
            // number would no longer match it.
            d = 3;
        } else {
            // " " and the prefix, or the power "E6 " and a second blank.
            unite = ' ';
            AjoutePrefixePuissance(unite, &u, true, u.IDF(), IndexPrefixePuissance(d, 65535), d);
            // The number already stands in front, so the leading " 1" goes: " 1E6 " becomes "E6 ",
            // and 5 million reads "5E6" followed by two blanks and the symbol. A text such as "
            // 100E3 " doesn't match and stays whole. The size test guards the two index reads.
            if (unite.size() > 2 && unite[1] == '1' && unite[2] == 'E') {
                unite.erase(0, 2);
                unite += ' ';
            }
            unite += u.Symbole();
        }
        std::string texte;
        OleCheck(a.NotationEx(valeur, d, 0, 0, precision, avecZero, &texte));
        // Decided on the rounded text, not on the value, so a small number that rounds to "0" also
        // loses its prefix, power or tonne.
        if (texte == "0") {
            unite = ' ';
            unite += u.Symbole();
        }
        Sortie(texteValeur, std::move(texte));
        Sortie(texteUnite, std::move(unite));
    });
}

HRESULT TUnites::FormatValeur(double valeur, const std::string& idfUnite, WordBool hybride,
                              std::string* out) noexcept {
    return FormatValeurEx(valeur, idfUnite, -1, hybride, WB_FALSE, out);
}

HRESULT TUnites::FormatValeurEx(double valeur, const std::string& idfUnite, int32_t precision, WordBool hybride,
                                WordBool avecZero, std::string* out) noexcept {
    std::string v, u;
    HRESULT hr = FormatValeurIDF(valeur, idfUnite, &v, &u, hybride, precision, avecZero);
    // `out` is written only on success. For a value that isn't finite `u` is still empty, and the
    // result is just "?", "+INF" or "-INF".
    if (hr == S_OK && out) {
        v += u;
        *out = std::move(v);
    }
    return hr;
}

HRESULT TUnites::TexteUnitePuissance(TGUID idf, int32_t puissance, std::string* out) noexcept {
    return SafeCall([&] {
        const TUnite* u = Retrouve(idf);
        // Retrouve also returns the null-identifier unit for unknown identifiers; both cases give
        // an empty text and success.
        if (!u || u->IDF().IsNull()) return Sortie(out, std::string());
        int32_t type = 0;
        int16_t z = 0;
        int32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
        OleCheck(Arrondie().RecupereParametreNotation(&type, &z, &c1, &c2, &c3, &c4));
        std::string t;
        // With notation type 0 the prefix symbol is used without asking whether the unit allows
        // it, and no power is ever written. The other types go through the usual check.
        if (type == 0) {
            int32_t a = IndexPrefixePuissance(puissance);
            if (EstKilogramme(u->IDF())) a = IndexDeplaceKilogramme(a);
            if (PrefixeValide(a)) t = TablePrefixes[static_cast<size_t>(a)].Symbole;
        } else {
            t = TextePrefixePuissance(u->IDF(), IndexPrefixePuissance(puissance, 65535), puissance);
        }
        std::string r = t + u->Symbole();
        // Replaces the text built above. 10^p kg is 10^(p-3) tonnes, and the call passes p - 6
        // because AjoutePrefixePuissance adds 3 for kilogram units: for p = 6 it passes 0, which
        // becomes 3, and 10^6 kg is 10^3 T.
        if (puissance >= 3)
            if (const char* tonne = SymboleTonne(u->IDF()))
                r = TextePrefixePuissance(u->IDF(), IndexPrefixePuissance(puissance - 6, 65535), puissance - 6) + tonne;
        Sortie(out, std::move(r));
    });
}

HRESULT TUnites::TexteUniteValeur(const std::string& idfUnite, double valeur, std::string* texte,
                                  int32_t* puissance) noexcept {
    return SafeCall([&] {
        std::string r;
        int32_t e = 0;
        // NaN and infinities are treated as 1, which leads to the plain symbol and exponent 0.
        if (!std::isfinite(valeur)) valeur = 1;
        const TUnite* u = idfUnite.empty() ? nullptr : Retrouve(TFctGuid::StringToGuidSecurise(idfUnite));
        if (u) r = u->Symbole();
        const double x = std::fabs(valeur);
        // In this range the exponent stays 0, so 5000 kg is not turned into tonnes. The kilogram
        // units still need the call with power 0, as their bare symbol is the gram's. Zero takes
        // the other branch.
        if (x >= 1 && x <= 10000) {
            if (u && EstKilogramme(u->IDF())) r = TextePrefixePuissance(u->IDF(), IndexPrefixePuissance(0, 65535), 0) + u->Symbole();
        } else {
            int32_t p = 0;
            // Runs without a unit too, so the caller gets the exponent even when the text stays
            // empty.
            OleCheck(Arrondie().QuelPuissance(valeur, &p));
            e = -p;
            if (u) r = TextePrefixePuissance(u->IDF(), IndexPrefixePuissance(e, 65535), e) + u->Symbole();
        }
        if (u && e >= 3)
            if (const char* tonne = SymboleTonne(u->IDF()))
                r = TextePrefixePuissance(u->IDF(), IndexPrefixePuissance(e - 6, 65535), e - 6) + tonne;
        Sortie(texte, std::move(r));
        Sortie(puissance, e);
    });
}

HRESULT TUnites::SymbolePourIDF(TGUID idf, int32_t* puissance, std::string* out) noexcept {
    return SafeCall([&] {
        const int32_t e = puissance ? *puissance : 0;
        std::string r = TextePrefixePuissance(idf, IndexPrefixePuissance(e, 65535), e);
        // A null identifier adds no symbol and leaves the prefix or power text alone.
        if (!idf.IsNull()) r += UniteTrouvee(idf).Symbole();
        if (e >= 3)
            if (const char* tonne = SymboleTonne(idf))
                r = TextePrefixePuissance(idf, IndexPrefixePuissance(e - 6, 65535), e - 6) + tonne;
        Sortie(out, std::move(r));
    });
}

// Files of the three lists.

HRESULT TUnites::InfoFichier(const std::string& dossier) noexcept {
    return SafeCall([&] {
        std::string d = dossier;
        // SupprimeUniteUser joins folder and file name without a separator, so the slash has to be
        // there. An empty folder stays empty, which that method reads as having no folder.
        if (!d.empty() && d.back() != '/') d += '/';
        FListeUniteTavomirelUsine->InfoFichier(d, "PUZ");
        FListeUniteTavomirelUser->InfoFichier(d, "MUZ");
        FListeUniteUser->InfoFichier(d, "PUU");
    });
}

std::vector<std::string> TUnites::LireListes() {
    std::vector<std::string> echecs;
    // The three lists share one folder and differ by extension. Files that can't be read are
    // collected over all lists instead of stopping at the first.
    for (TMiniManagerUnites* l : {FListeUniteUser.Get(), FListeUniteTavomirelUsine.Get(), FListeUniteTavomirelUser.Get()}) {
        auto e = l->read();
        echecs.insert(echecs.end(), e.begin(), e.end());
    }
    // Needs both lists loaded, so it can't move into the loop.
    listefichiers::Fusionne(*FListeUniteTavomirelUsine, *FListeUniteTavomirelUser);
    listefichiers::RenommeTout(*FListeUniteUser);
    return echecs;
}

HRESULT TUnites::Lire() noexcept {
    return SafeCall([&] {
        listefichiers::LitCatalogue(
            FTrieActif, [&] { return LireListes(); }, [&] { TrierListes(); },
            i18n::_("Ces fichiers d'unités sont illisibles et ont été ignorés :"));
    });
}

HRESULT TUnites::EcrireUnite(TGUID idf) noexcept {
    return SafeCall([&] {
        listefichiers::EcritUne(*FListeUniteTavomirelUsine, *FListeUniteTavomirelUser, *FListeUniteUser, idf);
    });
}

void TUnites::Retablir(const TGUID& idf) {
    listefichiers::RetablitUsine(*FListeUniteTavomirelUsine, *FListeUniteTavomirelUser, idf);
}

HRESULT TUnites::RetablirUniteUsine(TGUID idf) noexcept {
    return SafeCall([&] { Retablir(idf); });
}

HRESULT TUnites::SupprimeUniteUser(TGUID idf) noexcept {
    return SafeCall([&] {
        if (!fLectureSeulement && !FListeUniteUser->Repertoire().empty()) {
            // Only the unit's own file: a link of that name goes, never what it points to; a folder stays.
            const std::filesystem::path chemin =
                FListeUniteUser->Repertoire() + GUIDToString(idf) + "." + FListeUniteUser->Extension();
            std::error_code ec;
            const auto type = std::filesystem::symlink_status(chemin, ec).type();
            // Errors go into `ec` and are not reported: if the file can't be deleted, the unit
            // still leaves the list below. The same holds in read-only mode, where the disk isn't
            // touched.
            if (!ec && (type == std::filesystem::file_type::regular || type == std::filesystem::file_type::symlink))
                std::filesystem::remove(chemin, ec);
        }
        FListeUniteUser->SupprimeParIDF(idf);
    });
}

HRESULT TUnites::Set_LectureSeulement(WordBool v) noexcept {
    // Any non-zero value is stored as WB_TRUE.
    return SafeCall([&] { fLectureSeulement = v ? WB_TRUE : WB_FALSE; });
}
HRESULT TUnites::Get_LectureSeulement(WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, fLectureSeulement); });
}

HRESULT TUnites::ChargeFichier(const std::string& nomFichier) noexcept {
    return SafeCall([&] {
        // The file goes through a separate manager with no parents, not straight into the user
        // list.
        ComPtr<TMiniManagerUnites> temporaire(new TMiniManagerUnites(nullptr, nullptr));
        listefichiers::Importe(*temporaire, *FListeUniteUser, nomFichier, "UniteUser_Fichier");
        FListeUniteUser->Trier(CompareSymboles);
    });
}

HRESULT TUnites::SauveFichierUser(const std::string& nomFichier) noexcept {
    // The tag is the one ChargeFichier passes to Importe; change both together.
    return SafeCall([&] { FListeUniteUser->Ecrire(nomFichier, "UniteUser_Fichier", false); });
}

namespace {
// Detach gives up the smart pointer's reference, so the caller of the factory owns the new object.
IUnknown* FabriqueUnites(IEdition* racine) { return ComPtr<IUnites>(new TUnites(racine)).Detach(); }
// Registers the factory while static objects are constructed. Nothing here refers to the variable
// by name, so in a static library the linker must be made to keep this object file.
const TEnregistreGestionnaire enregistrement(TGestionnaire::Unites, IUnites::IID, &FabriqueUnites);
} // namespace
