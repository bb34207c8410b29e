/*
 * Manages the named constants of a document in four parallel lists, where one index gives the
 * name, value, identifier and unit of a constant. The list of names decides how many constants
 * there are; the other lists may be shorter after a load, so readers check their length and
 * writers pad them first. Names are matched without regard to case, values are kept as text and
 * turned into numbers on reading. A change ends in Avertir39, and a rename is also passed on to
 * the calculation sheet, the table and the comments.
 */
#include "document/constantes/constantes.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/texte/lignes.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "document/base/proprietes.h"
#include "document/gestionnaires.h"
#include "shared/commentaires.h"
#include "shared/feuillecalcul.h"
#include "shared/runtime.h"
#include "shared/safearray.h"
#include "shared/tableur.h"

#include <algorithm>

namespace {

// Text stored for a constant without a unit, so that a unit entry is not left empty.
const std::string kGuidNul = "{00000000-0000-0000-0000-000000000000}";

// Letter case ignored, as the names of formulas: ASCII letters, and the accented and Greek ones
// through their own case pairs. Compared code point by code point, without copies: lists of
// constants are searched by name on every addition.
char32_t LettrePliee(const std::string& s, size_t& i) {
    // Reads one character at i and moves i past it, by two bytes for a two-byte UTF-8 sequence and
    // by one otherwise. A truncated sequence is taken byte by byte, so i advances on each call and
    // the loop in MemeNom ends.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = c;
    if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
        cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
        i += 2;
    } else {
        ++i;
    }
    // The capital lies 32 below the small letter in the three ranges: é (0xE9) becomes É (0xC9)
    // and α (0x3B1) becomes Α (0x391). The division sign 0xF7 is left out because it would become
    // the multiplication sign, and the final sigma 0x3C2 because no letter lies 32 below it.
    if (cp >= 'a' && cp <= 'z')
        cp -= 32;
    else if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
        cp -= 0x20; // Latin-1 letters
    else if (cp >= 0x3B1 && cp <= 0x3C9 && cp != 0x3C2)
        cp -= 0x20; // Greek letters
    return cp;
}

// Ignores the case of ASCII letters only. It serves as the quick first test of MemeNom and
// compares identifiers, whose hexadecimal digits may come in either case.
bool MemeTexteASCII(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

bool MemeNom(const std::string& a, const std::string& b) {
    // Different lengths can be refused at once: the case pairs handled by LettrePliee take the
    // same number of bytes, one for ASCII and two for the accented and Greek letters.
    if (a.size() != b.size()) return false;
    if (MemeTexteASCII(a, b)) return true;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (LettrePliee(a, i) != LettrePliee(b, j)) return false;
    // Both texts must be used up, otherwise one name could pass as the beginning of the other.
    return i == a.size() && j == b.size();
}

std::vector<std::string> Lignes(const std::string& texte) { return LignesTexte(texte); }

// The last line gets its line break too, so two entries "a" and "b" give "a", break, "b", break,
// and an empty list gives an empty text.
std::string Texte(const std::vector<std::string>& lignes) {
    std::string r;
    for (const auto& l : lignes)
        r += l + "\r\n";
    return r;
}

// Uses the decimal separator of the machine, the same one that SetListeValeurText puts into loaded
// values.
std::string ValeurEnTexte(double v) {
    return FloatToStr(v, PiroxSeparateurDecimal());
}

const std::u32string& CaracteresAutorises() {
    // Decoded once, on the first call, into code points so that NomValide can look up a whole
    // character. The literal holds one-byte and two-byte characters only; a character of three
    // bytes added to it would be decoded wrongly by this loop.
    static const std::u32string c = [] {
        const std::string t =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 &#%_~|µçÇéèàâêôùïîûëïÈÉÀÙÔÊÂÛÎÏË"
            "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψω";
        std::u32string r;
        for (size_t i = 0; i < t.size();) {
            unsigned char c = static_cast<unsigned char>(t[i]);
            if (c < 0x80) {
                r += c;
                ++i;
            } else {
                r += static_cast<char32_t>(((c & 0x1Fu) << 6) |
                                           (static_cast<unsigned char>(t[i + 1]) & 0x3Fu));
                i += 2;
            }
        }
        return r;
    }();
    return c;
}

bool NomValide(const std::string& nom) {
    // Spaces around the name are skipped for the test only; the name itself is not changed. A name
    // that is empty or made of spaces is refused.
    size_t a = 0, b = nom.size();
    while (a < b && nom[a] == ' ')
        ++a;
    while (b > a && nom[b - 1] == ' ')
        --b;
    if (a == b) return false;
    const std::u32string& permis = CaracteresAutorises();
    for (size_t i = a; i < b;) {
        unsigned char c = static_cast<unsigned char>(nom[i]);
        char32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < b &&
                   (static_cast<unsigned char>(nom[i + 1]) & 0xC0) == 0x80) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(nom[i + 1]) & 0x3Fu);
            n = 2;
        } else {
            // Sequences of three bytes or more, stray continuation bytes and a sequence cut off at
            // the end are refused here; the euro sign, for example, starts with 0xE2 and fails the
            // two-byte test.
            return false;
        }
        if (permis.find(cp) == std::u32string::npos) return false;
        i += n;
    }
    return true;
}

} // namespace

TConstantes::TConstantes(IEdition* parent) : TManagerSimple<IConstantes>(parent) {}

void TConstantes::Avertir39() {
    // A manager without a parent document has nobody to tell and changes its lists silently.
    if (FParent) FParent->Avertir(0, 0, "", 39);
}

// Gives the first constant whose name matches without regard to case, or -1, which the other
// methods accept as an index out of range.
int32_t TConstantes::Index(const std::string& nom) const {
    for (size_t i = 0; i < fListeNomConstante.size(); ++i)
        if (MemeNom(fListeNomConstante[i], nom)) return static_cast<int32_t>(i);
    return -1;
}

double TConstantes::ListeValeurIndex(int32_t index) const {
    // NaN stands for no value, both for a bad index and for a name whose value is missing from a
    // shorter list. An unknown name therefore reads as NaN in Get_ValeurParNom, since Index
    // returns -1.
    if (!Dedans(index) || static_cast<size_t>(index) >= fListeValeurConstante.size()) return NaNPirox;
    return StrToFloatSecurise(fListeValeurConstante[static_cast<size_t>(index)]);
}

// Adding a name that exists already replaces its value and keeps its identifier and unit;
// otherwise the constant is appended to all four lists.
void TConstantes::Ajoute(const std::string& nom, double valeur) {
    const int32_t i = Index(nom);
    if (i >= 0 && static_cast<size_t>(i) < fListeValeurConstante.size()) {
        fListeValeurConstante[static_cast<size_t>(i)] = ValeurEnTexte(valeur);
    } else {
        // Damaged lists are brought to the length of the names before a constant is appended.
        fListeValeurConstante.resize(fListeNomConstante.size(), "NAN");
        // This pads with empty texts, which the loop below turns into fresh identifiers. With 3
        // names and 1 identifier, the two missing ones are created here, so the identifier
        // appended afterwards lands at index 3 like its name.
        fListeIDFConstante.resize(fListeNomConstante.size());
        fListeUniteConstante.resize(fListeNomConstante.size(), kGuidNul);
        for (auto& idf : fListeIDFConstante)
            if (idf.empty()) idf = GUIDToString(CreeGuid());
        // The name was there but had no value; the padding has just made room for it at index i.
        if (i >= 0) {
            fListeValeurConstante[static_cast<size_t>(i)] = ValeurEnTexte(valeur);
        } else {
            fListeNomConstante.push_back(nom);
            fListeValeurConstante.push_back(ValeurEnTexte(valeur));
            fListeIDFConstante.push_back(GUIDToString(CreeGuid()));
            fListeUniteConstante.push_back(kGuidNul);
        }
    }
    Avertir39();
}

HRESULT TConstantes::Supprime(int32_t index) noexcept {
    return SafeCall([&] {
        if (!Dedans(index)) return;
        auto efface = [&](std::vector<std::string>& l) {
            // Each list is tested against its own length, because a list shorter than the names
            // may have no entry at this index.
            if (static_cast<size_t>(index) < l.size()) l.erase(l.begin() + index);
        };
        efface(fListeNomConstante);
        efface(fListeValeurConstante);
        efface(fListeIDFConstante);
        efface(fListeUniteConstante);
        Avertir39();
    });
}

HRESULT TConstantes::Vider() noexcept {
    return SafeCall([&] {
        fListeNomConstante.clear();
        fListeValeurConstante.clear();
        fListeIDFConstante.clear();
        fListeUniteConstante.clear();
        // One notification covers the emptying of the four lists.
        Avertir39();
    });
}

HRESULT TConstantes::Get_NbConstante(int32_t* out) noexcept {
    return SafeCall([&] { *out = NbreDeConstante(); });
}

HRESULT TConstantes::Get_ValeurParNom(const std::string& nom, double* out) noexcept {
    return SafeCall([&] { *out = ListeValeurIndex(Index(nom)); });
}

HRESULT TConstantes::AjouteConstante(const std::string& nom, double valeur) noexcept {
    return SafeCall([&] { Ajoute(nom, valeur); });
}

HRESULT TConstantes::Get_Nom(int32_t index, std::string* out) noexcept {
    // An index out of range gives an empty name and no error.
    return SafeCall(
        [&] { *out = Dedans(index) ? fListeNomConstante[static_cast<size_t>(index)] : std::string(); });
}

HRESULT TConstantes::Renommer(int32_t index, const std::string& nouveauNom) noexcept {
    return SafeCall([&] {
        std::string ancien;
        if (Dedans(index)) {
            // The old name is kept before it is overwritten, because the sheet, the table and the
            // comments need it to find what to rename.
            ancien = fListeNomConstante[static_cast<size_t>(index)];
            fListeNomConstante[static_cast<size_t>(index)] = nouveauNom;
            Avertir39();
        }
        if (!FParent) LeveErreurType<EOperation>();
        ComPtr<IFeuilleCalcul> feuille;
        OleCheck(FParent->FeuilleCalcul(feuille.Put()));
        // Without a calculation sheet (a document without processing root) the rename cannot be passed on.
        if (!feuille) LeveErreurType<EOperation>();
        OleCheck(feuille->RenommerVariable(ancien, nouveauNom));
        ComPtr<ITableur> tableur;
        OleCheck(FParent->Tableur(tableur.Put()));
        // The table and the comments are optional, unlike the sheet. The last argument is WB_TRUE
        // for a constant, whereas TCourbe1D::SetNom passes WB_FALSE for a curve.
        if (tableur) OleCheck(tableur->RenommerVariable(ancien, nouveauNom, WB_TRUE));
        ComPtr<ICommentaires> commentaires;
        OleCheck(FParent->Commentaires(commentaires.Put()));
        if (commentaires) OleCheck(commentaires->RenommerVariable(ancien, nouveauNom));
    });
}

HRESULT TConstantes::ListeValeur(int32_t index, double* out) noexcept {
    return SafeCall([&] { *out = ListeValeurIndex(index); });
}

HRESULT TConstantes::Existe(const std::string& nom, WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(Index(nom) >= 0); });
}

HRESULT TConstantes::IndexConstante(const std::string& nom, int32_t* out) noexcept {
    return SafeCall([&] { *out = Index(nom); });
}

HRESULT TConstantes::IndexParIDF(const std::string& idf, int32_t* out) noexcept {
    return SafeCall([&] {
        *out = -1;
        // Bounded by both lists, so the index found belongs to a constant that has a name. The
        // result stays -1 without a match.
        for (size_t i = 0; i < fListeIDFConstante.size() && i < fListeNomConstante.size(); ++i)
            if (MemeTexteASCII(fListeIDFConstante[i], idf)) {
                *out = static_cast<int32_t>(i);
                return;
            }
    });
}

HRESULT TConstantes::Get_IDF(int32_t index, std::string* out) noexcept {
    return SafeCall([&] {
        *out = Dedans(index) && static_cast<size_t>(index) < fListeIDFConstante.size()
                   ? fListeIDFConstante[static_cast<size_t>(index)]
                   : std::string();
    });
}

HRESULT TConstantes::Get_Unite(int32_t index, std::string* out) noexcept {
    return SafeCall([&] {
        // An index out of range gives an empty text, while a constant whose unit is missing gives
        // the null identifier; a caller can tell the two apart.
        if (!Dedans(index))
            *out = std::string();
        else if (static_cast<size_t>(index) < fListeUniteConstante.size())
            *out = fListeUniteConstante[static_cast<size_t>(index)];
        else
            *out = kGuidNul;
    });
}

HRESULT TConstantes::Set_Unite(int32_t index, const std::string& unite) noexcept {
    return SafeCall([&] {
        if (!Dedans(index)) return;
        // The list is brought to the length of the names before the write, since the index was
        // only checked against the names.
        if (fListeUniteConstante.size() < fListeNomConstante.size())
            fListeUniteConstante.resize(fListeNomConstante.size(), kGuidNul);
        fListeUniteConstante[static_cast<size_t>(index)] = unite.empty() ? kGuidNul : unite;
        Avertir39();
    });
}

HRESULT TConstantes::AjouteConstanteUnite(const std::string& nom, const std::string& unite,
                                          double valeur) noexcept {
    return SafeCall([&] {
        Ajoute(nom, valeur);
        // The constant is looked up again by name, which works whether Ajoute replaced or appended
        // it. Ajoute and Set_Unite each notify, so listeners hear of this addition twice.
        OleCheck(Set_Unite(Index(nom), unite));
    });
}

HRESULT TConstantes::ValideNom(const std::string& nom, WordBool* out) noexcept {
    return SafeCall([&] {
        // A refused name comes out as an ENomInvalide error and not as a false result; the output
        // is written only for a valid name.
        if (!NomValide(nom)) LeveErreurType<ENomInvalide>();
        *out = WB_TRUE;
    });
}

// ---- published lists

std::string TConstantes::ListeValeurText() const {
    return Texte(fListeValeurConstante);
}
std::string TConstantes::ListeNomText() const {
    return Texte(fListeNomConstante);
}
std::string TConstantes::ListeUniteText() const {
    return Texte(fListeUniteConstante);
}
std::string TConstantes::ListeIDFText() const {
    return Texte(fListeIDFConstante);
}

void TConstantes::SetListeValeurText(const std::string& texte) {
    // A value written with either separator reads the same on this machine.
    std::string t = texte;
    const char sep = PiroxSeparateurDecimal();
    // With the separator '.', both "1,5" and "1.5" are stored as "1.5".
    for (char& c : t)
        if (c == '.' || c == ',') c = sep;
    fListeValeurConstante = Lignes(t);
    // When the number of values changes, the old identifiers no longer line up, so all are thrown
    // away and new ones are created. SetListeIDFText, called afterwards, puts the saved ones in
    // their place.
    if (fListeIDFConstante.size() != fListeValeurConstante.size())
        fListeIDFConstante.assign(fListeValeurConstante.size(), std::string());
    for (auto& idf : fListeIDFConstante)
        if (idf.empty()) idf = GUIDToString(CreeGuid());
    Avertir39();
}

void TConstantes::SetListeNomText(const std::string& texte) {
    fListeNomConstante = Lignes(texte);
    Avertir39();
}

void TConstantes::SetListeUniteText(const std::string& texte) {
    fListeUniteConstante = Lignes(texte);
    // Padding goes up to the number of names known now, so the names should be set before the
    // units. Empty lines then become the null identifier.
    if (fListeUniteConstante.size() < fListeNomConstante.size())
        fListeUniteConstante.resize(fListeNomConstante.size(), kGuidNul);
    for (auto& u : fListeUniteConstante)
        if (u.empty()) u = kGuidNul;
    Avertir39();
}

void TConstantes::SetListeIDFText(const std::string& texte) {
    fListeIDFConstante = Lignes(texte);
    Avertir39();
}

const TClasseInfo& TConstantes::StaticClassInfo() {
    using P = TPropDoc<TConstantes>;
    using C = TConstantes;
    // Built once, on the first call. The lists are published as four separate texts, and the order
    // matters: the value setter creates identifiers that the identifier setter, listed last,
    // replaces, and the unit setter pads to the names.
    static const TClasseInfo info("TConstantes", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
                                  {
                                      P::Texte(
                                          "ListeValeurText", [](C& c) { return c.ListeValeurText(); },
                                          [](C& c, const std::string& s) { c.SetListeValeurText(s); }),
                                      P::Texte(
                                          "ListeNomText", [](C& c) { return c.ListeNomText(); },
                                          [](C& c, const std::string& s) { c.SetListeNomText(s); }),
                                      P::Texte(
                                          "ListeUniteText", [](C& c) { return c.ListeUniteText(); },
                                          [](C& c, const std::string& s) { c.SetListeUniteText(s); }),
                                      P::Texte(
                                          "ListeIDFText", [](C& c) { return c.ListeIDFText(); },
                                          [](C& c, const std::string& s) { c.SetListeIDFText(s); }),
                                  });
    return info;
}

namespace {
IUnknown* FabriqueConstantes(IEdition* racine) {
    // The temporary ComPtr holds the new object, and Detach passes that reference on to the
    // caller, who has to release it.
    return ComPtr<IConstantes>(new TConstantes(racine)).Detach();
}
// Constructed during static initialisation, which registers the factory without a call from
// elsewhere.
const TEnregistreGestionnaire enregistrement(TGestionnaire::Constantes, IConstantes::IID,
                                             &FabriqueConstantes);
} // namespace
