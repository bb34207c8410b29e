/*
 * Holds one curve as an array of doubles with its names, unit, look and sensor range, and tells
 * the document when they change. Values are edited by ranges, and NaN marks an empty point.
 * Renaming goes through the parent collection, which turns complex names into simple ones and
 * numbers those that are alike, and is then passed on to the calculation sheet and the table.
 * Loading takes the values out of the XML element, lets the properties set the size, then fills
 * the array. The interface methods at the end wrap the C++ ones in SafeCall.
 */
#include "document/courbes/courbe1d.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/base64crc.h"
#include "document/base/fctsafearrayofdouble.h"
#include "document/base/fluxxml.h"
#include "document/base/proprietes.h"
#include "document/base/routinesdocument.h"
#include "shared/colonneslues.h"
#include "shared/feuillecalcul.h"
#include "shared/tableur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

using i18n::_;
using namespace melvane;

namespace {
constexpr int64_t NbDataMax = NbDataMaximum;

// Lets a caller pass null for a result it does not want; the value is moved, so long texts are not
// copied twice.
template <class T> void Sortie(T* out, T v) {
    if (out) *out = std::move(v);
}
} // namespace

// The sensor range starts as NaN, so a curve that was never given one reads as NaN and not as 0.
TCourbe1D::TCourbe1D(ICourbes2D* parentCourbes2D, IEdition* parentEdition, int32_t styleCourbe)
    : FStyle(styleCourbe), FLSB(NaNPirox), FMinPlageCapteur(NaNPirox), FMaxPlageCapteur(NaNPirox),
      FParentCourbes2D(parentCourbes2D), FParentEdition(parentEdition) {}

TCourbe1D::~TCourbe1D() = default;

// Once the parents are cleared, Avertir returns at once and the naming methods take their path
// without a collection, so nothing calls back into the document while the curve goes away.
void TCourbe1D::DoCleanBeforeDestroy() {
    FParentCourbes2D = nullptr;
    FParentEdition = nullptr;
}

// The kinds sent by this class are 1 for a name or unit, 2 for colour or style and 4 for a value.
void TCourbe1D::Avertir(int32_t type) {
    if (!FActiveMessage || !FParentEdition) return;
    // The identifier is turned into text again only when it has changed, as Assigner can do;
    // setting values one by one would otherwise format it for each point.
    if (fIDFClasseTexte.empty() || !(fIDFClasseFormate == FIDFClasse)) {
        fIDFClasseTexte = GUIDToString(FIDFClasse);
        fIDFClasseFormate = FIDFClasse;
    }
    OleCheck(FParentEdition->Avertir(0, 0, fIDFClasseTexte, type));
}

// ---- size and values

void TCourbe1D::SetNbData(int64_t n) {
    // The count is taken on 64 bits so that sums such as index + 1 reach this test without
    // overflowing. A negative count becomes 0, and one above the maximum is refused before memory
    // is asked for.
    if (n < 0) n = 0;
    if (n > NbDataMax) PlusDeMemoire();
    try {
        if (!FData) {
            FData = TFctSafeArrayOfDouble::CreatePSA(n);
        } else if (!TFctSafeArrayOfDouble::RedimPSA(FData.get(), n)) {
            PlusDeMemoire();
        }
    } catch (const std::bad_alloc&) {
        PlusDeMemoire();
    }
    // A resize that ends at another length is reported as lack of memory too, so the callers below
    // can write up to n without testing again. No notification is sent for a change of size.
    if (FData->Length() != n) PlusDeMemoire();
}

void TCourbe1D::Reserve(int64_t n) {
    // A request that is not above the present size, or is over the limit, is ignored without an
    // error: reserving is only a help for later growth.
    if (n <= NbData() || n > NbDataMax) return;
    if (!FData) SetNbData(0);
    try {
        FData->Reserve(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        PlusDeMemoire();
    }
}

void TCourbe1D::SetValeur(double v, int32_t index) {
    if (index < 0) LeveErreurType<ENumPointIncorrect>();
    const size_t i = static_cast<size_t>(index);
    // Appending one value (the usual growth) goes straight to the array.
    if (!FData || i >= FData->Size()) {
        bool fait = false;
        try {
            // With 10 values, index 10 grows the array by one here. Index 15, or a curve without
            // an array yet, leaves fait false and goes through SetNbData, in the first case with
            // 16.
            fait = FData && i == FData->Size() && FData->Redim(i + 1);
        } catch (const std::bad_alloc&) {
            PlusDeMemoire();
        }
        if (!fait) SetNbData(int64_t{index} + 1);
    }
    (*FData)[i] = v;
    // FActiveMessage is tested before the call as well, which spares it for each point while
    // messages are off.
    if (FActiveMessage) Avertir(4);
}

void TCourbe1D::SetCouleur(TColor c) {
    FCouleur = c;
    Avertir(2);
}

void TCourbe1D::SetStyle(int32_t s) {
    FStyle = s;
    Avertir(2);
}

void TCourbe1D::SetUnite(const std::string& u) {
    // An unchanged unit sends no message, unlike a colour or style, which notifies even when the
    // same value is set again.
    if (u == FUnite) return;
    FUnite = u;
    Avertir(1);
}

void TCourbe1D::CalculeStatistiques() {
    // The four results are computed together on demand; the fields only keep the last ones and are
    // not updated when a value changes.
    TFctSafeArrayOfDouble::CalculerMiniMaxi(FData.get(), FDataMin, FDataMax, FDataMoy, FDataEff);
}

// ---- names

std::string TCourbe1D::NomAvecIndex() const {
    // A curve without a collection counts as unique. When another curve has the same name, the
    // number is added in braces: "U" with number 2 becomes "U{2}".
    bool unique = true;
    if (FParentCourbes2D) {
        WordBool u = 0;
        OleCheck(FParentCourbes2D->NomUnique(FNom, &u));
        unique = u != 0;
    }
    if (unique) return FNom;
    return FNom + "{" + std::to_string(FNumeroIndex) + "}";
}

void TCourbe1D::SetNomComplexe(const std::string& nom) {
    // The complex name is kept even if the collection refuses it; FNom changes only when the name
    // is valid. The simple name goes through a local text because FNom is also an input of the
    // call.
    FNomComplexe = nom;
    if (!FParentCourbes2D) return;
    WordBool valide = 0;
    OleCheck(FParentCourbes2D->NomComplexValide(nom, &valide));
    if (valide) {
        std::string simple;
        OleCheck(FParentCourbes2D->NomComplexToNomSimple(nom, FNom, &simple));
        FNom = simple;
    }
}

void TCourbe1D::SetNom(const std::string& nomDemande) {
    // Taken before anything changes: the sheet and the table know the curve by this name,
    // including the number in braces if it had one.
    const std::string ancien = NomAvecIndex();
    const std::string nom = Trim(nomDemande);
    if (nom == FNom) return;
    // The requested name is the present complex name, perhaps in another case. The simple name is
    // worked out again from it, but no new number is given and no message is sent.
    if (EgalSansCasse(nom, FNomComplexe)) {
        SetNomComplexe(nom);
        return;
    }
    const std::string nomAvant = FNom;
    std::string simple = nom;
    if (FParentCourbes2D) {
        OleCheck(FParentCourbes2D->NomComplexToNomSimple(nom, "", &simple));
        WordBool ok = 0;
        // Called before the fields are written, so an error raised here leaves the curve with its
        // old name and number.
        OleCheck(FParentCourbes2D->ValideNom(simple, ToWordBool(FCourbeX), &ok));
        int32_t numero = 1;
        OleCheck(FParentCourbes2D->ProchainNumeroIndex(simple, &numero));
        FNumeroIndex = numero;
    }
    SetNomComplexe(nom);
    // Without a collection SetNomComplexe cannot derive a simple name, so the trimmed name is used
    // as it is.
    if (!FParentCourbes2D) FNom = simple;
    const std::string nouveau = NomAvecIndex();
    // Called after FNom has changed, so the collection looks at the old name when this curve no
    // longer bears it.
    if (FParentCourbes2D) OleCheck(FParentCourbes2D->MAJIndexNom(nomAvant));
    // With messages off, neither the sheet and the table nor the listeners learn of the new name.
    if (!FActiveMessage) return;
    // Only curves that are not abscissas are renamed in the sheet and the table.
    if (!FCourbeX && FParentEdition) {
        ComPtr<IFeuilleCalcul> feuille;
        OleCheck(FParentEdition->FeuilleCalcul(feuille.Put()));
        if (feuille) OleCheck(feuille->RenommerVariable(ancien, nouveau));
        ComPtr<ITableur> tableur;
        OleCheck(FParentEdition->Tableur(tableur.Put()));
        if (tableur) OleCheck(tableur->RenommerVariable(ancien, nouveau, WB_FALSE));
        if (FParentCourbes2D) OleCheck(FParentCourbes2D->MAJNomsComplexes());
    }
    Avertir(1);
}

// ---- range editing

std::string TCourbe1D::CopierTexte(int32_t debut, int32_t fin, bool nanVide) const {
    // Both bounds are included. With 3 points, copying 1 to 4 gives the values 1 and 2, then two
    // empty lines.
    if (debut < 0) debut = 0;
    // Past NbData the copy writes empty lines, up to the size limit.
    if (fin >= debut) VerifieNombrePoints(int64_t{fin} - debut + 1);
    std::string r;
    const int32_t n = NbData();
    if (fin >= debut) {
        const int64_t valeurs = std::max<int64_t>(0, std::min<int64_t>(fin, int64_t{n} - 1) - debut + 1);
        // Room for one line break per line and about 24 characters per value; an estimate that
        // avoids growing the text many times.
        r.reserve(static_cast<size_t>((int64_t{fin} - debut + 1) * 2 + valeurs * 24));
    }
    // The counter has 64 bits, so it can pass a fin equal to the largest 32-bit integer and the
    // loop ends.
    for (int64_t i = debut; i <= fin; ++i) {
        if (i < n) {
            double v = (*FData)[static_cast<size_t>(i)];
            // With nanVide, NaN and infinite values give an empty line; without it they are
            // written out as text.
            if (!(nanVide && EstNanOuInfini(v))) r += FloatToStrExact(v);
        }
        r += "\r\n";
    }
    return r;
}

void TCourbe1D::CollerTexte(int32_t debut, int32_t fin, const std::string& texte, bool remplir) {
    if (texte.empty()) return;
    if (debut < 0) LeveErreurType<ENumPointIncorrect>();
    std::string t = texte;
    // Tabs count as line breaks, so a row of cells is pasted as a column of values.
    for (char& c : t)
        if (c == '\t') c = '\n';
    std::vector<std::string> lignes = DecoupeLignes(t);
    // At least one line is needed, since the last loop takes a remainder by the number of lines.
    if (lignes.empty()) lignes.emplace_back();
    const int64_t c = static_cast<int64_t>(lignes.size());
    const int64_t nb = int64_t{fin} - debut + 1;
    int64_t n = remplir ? nb : NbValeursACopier(c, nb);
    if (n <= 0) return;
    // Pasting beyond the end lengthens the curve; it never shortens it.
    if (NbData() < debut + n) SetNbData(debut + n);
    std::vector<double> valeurs(static_cast<size_t>(c));
    for (int64_t k = 0; k < c; ++k) valeurs[static_cast<size_t>(k)] = StrToFloatSecurise(lignes[static_cast<size_t>(k)]);
    double* v = FData->Data();
    // The lines are repeated when there are fewer of them than places: two values a and b pasted
    // with remplir over 5 points give a, b, a, b, a. Each line was converted once, before the
    // loop.
    for (int64_t q = 0; q < n; ++q) v[debut + q] = valeurs[static_cast<size_t>(q % c)];
}

void TCourbe1D::Inserer(int32_t index, int32_t nombre) {
    const int32_t n = NbData();
    // An index equal to the size is accepted and inserts after the last point.
    if (index < 0 || nombre < 0 || index > n) LeveErreurType<ENumPointIncorrect>();
    if (nombre == 0) return;
    SetNbData(int64_t{n} + nombre);
    double* v = FData->Data();
    // The tail moves up before the gap is filled, and memmove is needed because both ranges may
    // overlap. Inserting 2 points at 1 in 1, 2, 3 gives 1, NaN, NaN, 2, 3. The data pointer is
    // taken after the resize, which may move the array.
    std::memmove(v + index + nombre, v + index, sizeof(double) * static_cast<size_t>(n - index));
    for (int32_t i = 0; i < nombre; ++i) v[index + i] = NaNPirox;
}

void TCourbe1D::Supprimer(int32_t index, int32_t nombre) {
    if (index < 0 || nombre < 0) LeveErreurType<ENumPointIncorrect>();
    const int32_t n = NbData();
    if (index > n) return;
    // A count running past the end is cut to the points that exist; an index past the end was
    // already ignored above.
    const int32_t k = std::min(nombre, n - index);
    if (k == 0) return;
    double* v = FData->Data();
    // The tail must move down before the array is shortened, or its last values would be lost.
    // Removing 2 points at 1 from 1, 2, 3, 4 leaves 1, 4.
    std::memmove(v + index, v + index + k, sizeof(double) * static_cast<size_t>(n - index - k));
    SetNbData(n - k);
}

void TCourbe1D::EffacerPoints(int32_t index, int32_t nombre) {
    if (index < 0 || nombre < 0) LeveErreurType<ENumPointIncorrect>();
    const int64_t n = NbData();
    // Worked out on 64 bits, because index + nombre can exceed a 32-bit integer.
    const int64_t fin = std::min<int64_t>(int64_t{index} + nombre - 1, n - 1);
    for (int64_t i = index; i <= fin; ++i) (*FData)[static_cast<size_t>(i)] = NaNPirox;
    // Erased points at the end are cut off, those inside stay as NaN. From 1, 2, 3, 4, erasing 2
    // points at 2 leaves two points, while erasing 1 point at 1 leaves 1, NaN, 3, 4. If no finite
    // value remains, DernierNonNan gives -1 and the size becomes 0.
    if (n > 0) SetNbData(int64_t{DernierNonNan()} + 1);
}

void TCourbe1D::RemplirDepuis(double pas, int32_t nombre, int32_t debut) {
    if (nombre < 0) return;
    if (debut < 0) LeveErreurType<ENumPointIncorrect>();
    // The curve ends with the filled range: points that lay after it are cut off.
    SetNbData(int64_t{debut} + nombre);
    // The first value is base + pas, so this base makes a fresh series start at 0: a step of 0.5
    // gives 0, 0.5, 1. When the point before debut is finite the series continues from it, so
    // after 3 come 3.5 and 4.
    double base = -pas;
    if (debut > 0 && std::isfinite((*FData)[static_cast<size_t>(debut - 1)])) base = (*FData)[static_cast<size_t>(debut - 1)];
    double* v = FData->Data();
    // Each value comes from a product and not from adding the step again and again, so rounding
    // errors do not pile up.
    for (int64_t i = debut; i < int64_t{debut} + nombre; ++i) v[i] = pas * static_cast<double>(i - debut + 1) + base;
}

int32_t TCourbe1D::DernierNonNan() const {
    // Infinite values are skipped like NaN, here and in CompteNonNan; -1 means that no finite
    // value exists.
    for (int32_t i = NbData() - 1; i >= 0; --i)
        if (std::isfinite((*FData)[static_cast<size_t>(i)])) return i;
    return -1;
}

int32_t TCourbe1D::CompteNonNan() const {
    int32_t c = 0;
    const int32_t n = NbData();
    for (int32_t i = 0; i < n; ++i)
        if (std::isfinite((*FData)[static_cast<size_t>(i)])) ++c;
    return c;
}

uint32_t TCourbe1D::CRC() const {
    // An empty curve has no data to read and returns the starting value of the sum.
    if (NbData() == 0) return 0xFFFFFFFFu;
    return Crc32MiseAJour(0xFFFFFFFFu, FData->Data(), sizeof(double) * FData->Size());
}

// ---- hexadecimal text of the values

std::string TCourbe1D::DonneesEnTexte() const {
    static const char hex[] = "0123456789ABCDEF";
    const size_t n = FData ? FData->Size() : 0;
    // Each double takes 16 digits, the bits of its representation with the highest first: 1.0 is
    // written 3FF0000000000000. Nothing is rounded, so reading back gives the same bits, even for
    // NaN.
    std::string s(n * 16, '0');
    char* p = s.data();
    for (size_t i = 0; i < n; ++i) {
        uint64_t b;
        std::memcpy(&b, FData->Data() + i, 8);
        // Digits are filled from the right, as each turn takes the lowest four bits.
        for (int k = 15; k >= 0; --k) {
            p[k] = hex[b & 0xF];
            b >>= 4;
        }
        p += 16;
    }
    return s;
}

namespace {
// Digit values of the hexadecimal characters; 0x10 marks every other character.
constexpr std::array<uint8_t, 256> TableChiffres() {
    std::array<uint8_t, 256> t{};
    for (unsigned c = 0; c < 256; ++c) {
        if (c >= '0' && c <= '9')
            t[c] = static_cast<uint8_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            t[c] = static_cast<uint8_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            t[c] = static_cast<uint8_t>(c - 'a' + 10);
        else
            t[c] = 0x10;
    }
    return t;
}
constexpr std::array<uint8_t, 256> ValeurChiffre = TableChiffres();
} // namespace

void TCourbe1D::DonneesDepuisTexte(std::string_view texte) {
    // Fills the points that exist and does not resize, so the count must be set first. Text beyond
    // that count is ignored.
    const size_t n = FData ? FData->Size() : 0;
    double* v = n ? FData->Data() : nullptr;
    if (colonneslues::EstJeton(texte)) {
        // Values the document reader decoded already.
        const std::unique_ptr<TSafeArrayDouble> c = colonneslues::Prend(texte);
        const size_t m = c ? c->Size() : 0;
        // What the column holds is copied even when it is too short; the error comes afterwards,
        // as it does for the text below.
        if (m) std::memcpy(v, c->Data(), std::min(n, m) * sizeof(double));
        if (m < n) throw std::runtime_error("'' n'est pas une valeur hexadécimale correcte");
        return;
    }
    // The values the text holds whole; the first short one fails after them.
    const size_t entieres = std::min(n, texte.size() / 16);
    const auto* p = reinterpret_cast<const unsigned char*>(texte.data());
    for (size_t i = 0; i < entieres; ++i, p += 16) {
        uint64_t b = 0;
        unsigned mauvais = 0;
        for (int k = 0; k < 16; ++k) {
            const uint8_t d = ValeurChiffre[p[k]];
            // The digits are gathered with OR and tested once after the 16 characters. Valid
            // digits stay below 0x10, so that bit is set only if at least one character was wrong.
            mauvais |= d;
            b = (b << 4) | (d & 0xFu);
        }
        if (mauvais & 0x10)
            throw std::runtime_error("'" + std::string(reinterpret_cast<const char*>(p), 16) +
                                     "' n'est pas une valeur hexadécimale correcte");
        std::memcpy(v + i, &b, 8);
    }
    // With 3 points and 40 characters, two values are stored and the error quotes the 8 characters
    // left over.
    if (entieres < n)
        throw std::runtime_error("'" + std::string(texte.substr(16 * entieres)) +
                                 "' n'est pas une valeur hexadécimale correcte");
}

// ---- interface

HRESULT TCourbe1D::Get_Nom(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FNom); });
}
HRESULT TCourbe1D::Set_Nom(const std::string& nom) noexcept {
    return SafeCall([&] { SetNom(nom); });
}
HRESULT TCourbe1D::Get_Data(PSafeArray* out) noexcept {
    // Hands out the curve's own array and not a copy; it is null as long as no size was set. The
    // curve still owns it, so the caller must not free it.
    return SafeCall([&] { Sortie(out, FData.get()); });
}
HRESULT TCourbe1D::Get_NbData(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, NbData()); });
}
HRESULT TCourbe1D::Set_NbData(int32_t nb) noexcept {
    return SafeCall([&] { SetNbData(nb); });
}
HRESULT TCourbe1D::Get_Valeur(int32_t index, double* out) noexcept {
    return SafeCall([&] { Sortie(out, Valeur(index)); });
}
HRESULT TCourbe1D::Set_Valeur(double valeur, int32_t index) noexcept {
    return SafeCall([&] { SetValeur(valeur, index); });
}
HRESULT TCourbe1D::Get_Style(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, FStyle); });
}
HRESULT TCourbe1D::Set_Style(int32_t style) noexcept {
    return SafeCall([&] { SetStyle(style); });
}
HRESULT TCourbe1D::Get_Couleur(TColor* out) noexcept {
    return SafeCall([&] { Sortie(out, FCouleur); });
}
HRESULT TCourbe1D::Set_Couleur(TColor couleur) noexcept {
    return SafeCall([&] { SetCouleur(couleur); });
}
HRESULT TCourbe1D::Get_Etat(uint16_t* out) noexcept {
    return SafeCall([&] { Sortie(out, FEtat); });
}
HRESULT TCourbe1D::Set_Etat(uint16_t etat) noexcept {
    return SafeCall([&] { FEtat = etat; });
}
HRESULT TCourbe1D::Get_DataMin(double* out) noexcept {
    return SafeCall([&] {
        // Both limits are computed again from the array at each reading, so changes of values need
        // no bookkeeping.
        TFctSafeArrayOfDouble::MiniMaxi(FData.get(), FDataMin, FDataMax);
        Sortie(out, FDataMin);
    });
}
HRESULT TCourbe1D::Get_DataMax(double* out) noexcept {
    return SafeCall([&] {
        TFctSafeArrayOfDouble::MiniMaxi(FData.get(), FDataMin, FDataMax);
        Sortie(out, FDataMax);
    });
}
HRESULT TCourbe1D::Get_DataMoy(double* out) noexcept {
    return SafeCall([&] {
        CalculeStatistiques();
        Sortie(out, FDataMoy);
    });
}
HRESULT TCourbe1D::Get_DataEff(double* out) noexcept {
    return SafeCall([&] {
        CalculeStatistiques();
        Sortie(out, FDataEff);
    });
}
HRESULT TCourbe1D::Get_Formule(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FFormule); });
}
HRESULT TCourbe1D::Set_Formule(const std::string& formule) noexcept {
    return SafeCall([&] { FFormule = formule; });
}
HRESULT TCourbe1D::Get_NumeroIndex(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, FNumeroIndex); });
}
HRESULT TCourbe1D::Set_NumeroIndex(int32_t numero) noexcept {
    return SafeCall([&] { FNumeroIndex = numero; });
}
HRESULT TCourbe1D::Get_NomAvecIndex(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, NomAvecIndex()); });
}
HRESULT TCourbe1D::Get_Unite(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FUnite); });
}
HRESULT TCourbe1D::Set_Unite(const std::string& unite) noexcept {
    return SafeCall([&] { SetUnite(unite); });
}
HRESULT TCourbe1D::Get_PrefixeUnite(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, PrefixeUnite()); });
}
HRESULT TCourbe1D::Set_PrefixeUnite(int32_t prefixe) noexcept {
    return SafeCall([&] { SetPrefixeUnite(prefixe); });
}
HRESULT TCourbe1D::Copier(int32_t debut, int32_t fin, WordBool nanVide, std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, CopierTexte(debut, fin, nanVide != 0)); });
}
HRESULT TCourbe1D::Coller(int32_t debut, int32_t fin, const std::string& texte, WordBool remplir) noexcept {
    return SafeCall([&] { CollerTexte(debut, fin, texte, remplir != 0); });
}
HRESULT TCourbe1D::Couper(int32_t debut, int32_t fin, std::string* out) noexcept {
    return SafeCall([&] {
        // The text is taken before the points are erased. NaN is written out here, not left blank.
        std::string t = CopierTexte(debut, fin, false);
        // The bounds become a start and a count: from -2 to 3 gives start 0 and 4 points.
        // EffacerPoints also cuts the end of the curve, so it may get shorter.
        EffacerPoints(std::max(debut, 0), std::max(fin - std::max(debut, 0) + 1, 0));
        Sortie(out, std::move(t));
    });
}
HRESULT TCourbe1D::InsererPoints(int32_t index, int32_t nombre) noexcept {
    return SafeCall([&] { Inserer(index, nombre); });
}
HRESULT TCourbe1D::SupprimerPoints(int32_t index, int32_t nombre) noexcept {
    return SafeCall([&] { Supprimer(index, nombre); });
}
HRESULT TCourbe1D::Get_ActiveMessage(WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, ToWordBool(FActiveMessage)); });
}
HRESULT TCourbe1D::Set_ActiveMessage(WordBool actif) noexcept {
    return SafeCall([&] { FActiveMessage = actif != 0; });
}
HRESULT TCourbe1D::Assigner(ICourbe1D* source, WordBool identite) noexcept {
    return SafeCall([&] {
        if (!source) LeveErreurType<EPasDeCourbe>();
        std::string s;
        int32_t i = 0;
        double d = 0;
        OleCheck(source->Get_Nom(&s));
        // SetNom asks the collection for a new number and stores the name as the complex name too.
        // The source's own number and complex name must therefore be copied after it, or they
        // would be overwritten.
        SetNom(s);
        OleCheck(source->Get_NumeroIndex(&i));
        FNumeroIndex = i;
        OleCheck(source->Get_NomComplexe(&s));
        SetNomComplexe(s);
        OleCheck(source->Get_Unite(&s));
        SetUnite(s);
        int32_t nb = 0;
        OleCheck(source->Get_NbData(&nb));
        SetNbData(nb);
        TColor c = 0;
        OleCheck(source->Get_Couleur(&c));
        SetCouleur(c);
        OleCheck(source->Get_Style(&i));
        SetStyle(i);
        uint16_t etat = 0;
        OleCheck(source->Get_Etat(&etat));
        FEtat = etat;
        OleCheck(source->Get_Formule(&s));
        FFormule = s;
        OleCheck(source->Get_PrefixeUnite(&i));
        SetPrefixeUnite(i);
        OleCheck(source->Get_LSB(&d));
        FLSB = d;
        OleCheck(source->Get_MinPlageCapteur(&d));
        FMinPlageCapteur = d;
        OleCheck(source->Get_MaxPlageCapteur(&d));
        FMaxPlageCapteur = d;
        // The identifier is copied only on request; otherwise the two curves stay distinct for the
        // listeners of Avertir.
        if (identite) OleCheck(source->Get_IDF(&FIDFClasse));
        // The count is read again just before the array, as the setters above may have sent
        // messages in between.
        OleCheck(source->Get_NbData(&nb));
        SetNbData(nb);
        PSafeArray donnees = nullptr;
        OleCheck(source->Get_Data(&donnees));
        if (donnees && nb > 0) {
            // Never copies more than the source array holds or the count just set here; memmove
            // also allows the source to be this curve.
            const size_t k = std::min<size_t>(donnees->Size(), static_cast<size_t>(nb));
            std::memmove(FData->Data(), donnees->Data(), k * sizeof(double));
        }
    });
}
HRESULT TCourbe1D::Effacer(int32_t index, int32_t nombre) noexcept {
    return SafeCall([&] { EffacerPoints(index, nombre); });
}
HRESULT TCourbe1D::RemplirAvecPas(double pas, int32_t nombre) noexcept {
    return SafeCall([&] { RemplirDepuis(pas, nombre, 0); });
}
HRESULT TCourbe1D::Get_LSB(double* out) noexcept {
    return SafeCall([&] { Sortie(out, LSB()); });
}
HRESULT TCourbe1D::Set_LSB(double lsb) noexcept {
    return SafeCall([&] { FLSB = lsb; });
}
HRESULT TCourbe1D::NomUnique(WordBool* out) noexcept {
    return SafeCall([&] {
        WordBool u = WB_TRUE;
        // A curve without a collection is reported as unique, as in NomAvecIndex.
        if (FParentCourbes2D) OleCheck(FParentCourbes2D->NomUnique(FNom, &u));
        Sortie(out, u);
    });
}
HRESULT TCourbe1D::Get_MinPlageCapteur(double* out) noexcept {
    return SafeCall([&] { Sortie(out, FMinPlageCapteur); });
}
HRESULT TCourbe1D::Set_MinPlageCapteur(double v) noexcept {
    return SafeCall([&] { FMinPlageCapteur = v; });
}
HRESULT TCourbe1D::Get_MaxPlageCapteur(double* out) noexcept {
    return SafeCall([&] { Sortie(out, FMaxPlageCapteur); });
}
HRESULT TCourbe1D::Set_MaxPlageCapteur(double v) noexcept {
    return SafeCall([&] { FMaxPlageCapteur = v; });
}
HRESULT TCourbe1D::NbDataSansNan(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, CompteNonNan()); });
}
HRESULT TCourbe1D::RemplirAvecPasDepuis(double pas, int32_t nombre, int32_t debut) noexcept {
    return SafeCall([&] { RemplirDepuis(pas, nombre, debut); });
}
HRESULT TCourbe1D::DernierPointNonNan(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, DernierNonNan()); });
}
HRESULT TCourbe1D::IndexPointNonNan(int32_t rang, int32_t* out) noexcept {
    return SafeCall([&] {
        const int32_t n = NbData();
        int32_t r = 0;
        if (n > 0) {
            // The rank starts at 0. In NaN, 5, NaN, 7, rank 0 gives index 1 and rank 1 gives 3. A
            // rank too high gives the last index, here 3, and an empty curve gives 0.
            r = n - 1;
            int32_t vu = 0;
            for (int32_t i = 0; i < n; ++i) {
                if (std::isfinite((*FData)[static_cast<size_t>(i)])) {
                    if (vu == rang) {
                        r = i;
                        break;
                    }
                    ++vu;
                }
            }
        }
        Sortie(out, r);
    });
}
HRESULT TCourbe1D::CopierDonnees(ICourbe1D* modele) noexcept {
    return SafeCall([&] {
        if (!modele) return;
        int32_t nbModele = 0, finiesModele = 0;
        OleCheck(modele->Get_NbData(&nbModele));
        OleCheck(modele->NbDataSansNan(&finiesModele));
        const int32_t nb = NbData();
        // The values can be spread only if there are exactly as many as the model has finite
        // points; otherwise the curve is left unchanged, without an error.
        if (nb != finiesModele || nbModele < finiesModele) return;
        std::vector<double> p(static_cast<size_t>(nbModele));
        for (int32_t i = 0; i < nbModele; ++i) OleCheck(modele->Get_Valeur(i, &p[static_cast<size_t>(i)]));
        // The old values are copied out because the resize and the loop below overwrite them.
        std::vector<double> anciens(FData ? FData->Data() : nullptr, FData ? FData->Data() + nb : nullptr);
        SetNbData(nbModele);
        double* v = FData->Data();
        int32_t k = nb - 1;
        // Goes from the end, giving one old value to each finite point of the model. The values
        // 10, 20 with the model 1, NaN, 3 become 10, NaN, 20.
        for (int32_t i = nbModele - 1; i >= 0; --i) {
            if (std::isfinite(p[static_cast<size_t>(i)]) && k >= 0)
                v[i] = anciens[static_cast<size_t>(k--)];
            else
                v[i] = NaNPirox;
        }
    });
}
HRESULT TCourbe1D::Get_CourbeX(WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, ToWordBool(FCourbeX)); });
}
HRESULT TCourbe1D::Set_CourbeX(WordBool courbeX) noexcept {
    return SafeCall([&] { FCourbeX = courbeX != 0; });
}
HRESULT TCourbe1D::Get_MultiplePriviligie(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, FMultiplePriviligie); });
}
HRESULT TCourbe1D::Set_MultiplePriviligie(int32_t v) noexcept {
    return SafeCall([&] { FMultiplePriviligie = v; });
}
HRESULT TCourbe1D::CalculCRC(uint32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, CRC()); });
}
HRESULT TCourbe1D::Get_PrecisionPourTableur(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, fPrecisionTableur); });
}
HRESULT TCourbe1D::Set_PrecisionPourTableur(int32_t v) noexcept {
    return SafeCall([&] { fPrecisionTableur = v; });
}
HRESULT TCourbe1D::MAJNomComplexe() noexcept {
    return SafeCall([&] {
        // Derives the simple name again from the stored complex one, for when the collection's
        // answer has changed. An empty complex name is skipped, so FNom is kept.
        if (!FNomComplexe.empty()) SetNomComplexe(FNomComplexe);
    });
}
HRESULT TCourbe1D::Get_NomComplexe(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FNomComplexe); });
}
HRESULT TCourbe1D::Set_NomComplexe(const std::string& nom) noexcept {
    return SafeCall([&] { SetNomComplexe(nom); });
}
HRESULT TCourbe1D::Get_NomSimpleEnrichi(std::string* out) noexcept {
    return SafeCall([&] {
        std::string r = FNom;
        if (FParentCourbes2D) OleCheck(FParentCourbes2D->NomComplexToNomSimple_Enrichissment(FNomComplexe, FNom, &r));
        Sortie(out, std::move(r));
    });
}
HRESULT TCourbe1D::Get_NomSimpleEnrichiAvecIndex(std::string* out) noexcept {
    return SafeCall([&] {
        std::string r = FNom;
        if (FParentCourbes2D) OleCheck(FParentCourbes2D->NomComplexToNomSimple_Enrichissment(FNomComplexe, FNom, &r));
        // NomAvecIndex differs from FNom only when the name is not unique, so the number is added
        // in the same cases as for the plain name.
        if (NomAvecIndex() != FNom) r += "{" + std::to_string(FNumeroIndex) + "}";
        Sortie(out, std::move(r));
    });
}

// ---- XML

const TClasseInfo& TCourbe1D::StaticClassInfo() {
    using P = TPropDoc<TCourbe1D>;
    using C = TCourbe1D;
    // The order matters where setters depend on each other: NbData sizes the array that Donnees
    // fills, and Nom draws a new number that NumeroIndex then replaces with the saved one. Colour,
    // style, unit and name go through setters that may notify.
    static const TClasseInfo info(
        "TCourbe1D", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte("IDFText", [](C& c) { return c.GetIDFText(); }, [](C& c, const std::string& s) { c.SetIDFText(s); }),
            P::Texte("Formule", [](C& c) { return c.FFormule; }, [](C& c, const std::string& s) { c.FFormule = s; }),
            P::Booleen("CourbeX", [](C& c) { return c.FCourbeX; }, [](C& c, bool b) { c.FCourbeX = b; }),
            P::Entier("NbData", [](C& c) { return int64_t{c.NbData()}; }, [](C& c, int64_t n) { c.SetNbDataLu(n); }),
            P::Texte("Donnees", [](C& c) { return c.DonneesEnTexte(); },
                     [](C& c, const std::string& s) { c.DonneesDepuisTexte(s); }),
            P::Entier("Couleur", [](C& c) { return int64_t{static_cast<int32_t>(c.FCouleur)}; },
                      [](C& c, int64_t v) { c.SetCouleur(static_cast<TColor>(v)); }, "TColor"),
            P::Entier("MultiplePriviligie", [](C& c) { return int64_t{c.FMultiplePriviligie}; },
                      [](C& c, int64_t v) { c.FMultiplePriviligie = static_cast<int32_t>(v); }),
            P::Texte("Nom", [](C& c) { return c.FNom; }, [](C& c, const std::string& s) { c.SetNom(s); }),
            P::Texte("NomComplexe", [](C& c) { return c.FNomComplexe; },
                     [](C& c, const std::string& s) { c.SetNomComplexe(s); }),
            P::Texte("Unite", [](C& c) { return c.FUnite; }, [](C& c, const std::string& s) { c.SetUnite(s); }),
            P::Entier("PrefixeUnite", [](C& c) { return int64_t{c.PrefixeUnite()}; },
                      [](C& c, int64_t v) { c.SetPrefixeUnite(static_cast<int32_t>(v)); }),
            P::Reel("MinPlageCapteur", [](C& c) { return c.FMinPlageCapteur; }, [](C& c, double v) { c.FMinPlageCapteur = v; }),
            P::Reel("MaxPlageCapteur", [](C& c) { return c.FMaxPlageCapteur; }, [](C& c, double v) { c.FMaxPlageCapteur = v; }),
            P::Entier("PrecisionPourTableur", [](C& c) { return int64_t{c.fPrecisionTableur}; },
                      [](C& c, int64_t v) { c.fPrecisionTableur = static_cast<int32_t>(v); }),
            P::Booleen("ActiveMessage", [](C& c) { return c.FActiveMessage; }, [](C& c, bool b) { c.FActiveMessage = b; }),
            P::Entier("Style", [](C& c) { return int64_t{c.FStyle}; }, [](C& c, int64_t v) { c.SetStyle(static_cast<int32_t>(v)); }),
            P::Entier("Etat", [](C& c) { return int64_t{c.FEtat}; }, [](C& c, int64_t v) { c.FEtat = static_cast<uint16_t>(v); },
                      "Word", 0, 65535),
            P::Entier("NumeroIndex", [](C& c) { return int64_t{c.FNumeroIndex}; },
                      [](C& c, int64_t v) { c.FNumeroIndex = static_cast<int32_t>(v); }),
            P::Reel("LSB", [](C& c) { return c.LSB(); }, [](C& c, double v) { c.FLSB = v; }),
        });
    // Registers, once, a writer that appends the digits straight to the output and spares the
    // separate text built by DonneesEnTexte. A curve without an array writes nothing.
    static const bool flux = EnregistreFlux<C>(info, "Donnees", [](C& c, std::string& s) {
        if (c.FData) TSortieXML::AjouteHexa(s, c.FData->Data(), c.FData->Size());
    });
    (void)flux;
    return info;
}

void TCourbe1D::SetNbDataLu(int64_t n) {
    // While an element is loaded, the count it announces is limited to the values it really holds:
    // 1000 announced with 160 digits gives 10, and the cut is noted for SetDataXML to report.
    // Outside a load the limit is -1 and does not apply.
    if (fNbDataMaxLu >= 0 && n > fNbDataMaxLu) {
        fNbDataTronque = true;
        n = fNbDataMaxLu;
    }
    // The decoded column becomes the curve's values as it is: nothing filled, nothing copied.
    // (an array is only held across calls under a lock, so an unlocked one may be replaced).
    if (fColonneLue && n >= 0 && n <= NbDataMax && (!FData || !FData->Locked())) {
        FData = std::move(fColonneLue);
        FData->Redim(static_cast<size_t>(n));
        return;
    }
    SetNbData(n);
}

void TCourbe1D::SetDataXML(const std::string& tag, std::string_view texte) {
    const size_t d = texte.find("<" + tag);
    const std::string fermante = "</" + tag + ">";
    const size_t f = texte.find(fermante);
    // An element that is missing or not closed leaves the curve unchanged, without an error.
    if (d == std::string_view::npos || f == std::string_view::npos || f < d) return;
    const std::string_view element = texte.substr(d, f + fermante.size() - d);
    std::string_view hex;
    std::string reste;
    const size_t a = element.find("<DONNEES>");
    const size_t b = element.find("</DONNEES>");
    if (a != std::string_view::npos && b != std::string_view::npos && a < b) {
        // The digits are cut out so that the XML reader does not have to carry them; 9 and 10 are
        // the lengths of the opening and closing tags.
        hex = element.substr(a + 9, b - a - 9);
        reste.reserve(element.size() - hex.size());
        reste.append(element.substr(0, a));
        reste.append(element.substr(b + 10));
    } else {
        reste = std::string(element);
    }
    fNbDataMaxLu = static_cast<int64_t>(hex.size() / 16);
    fNbDataTronque = false;
    fColonneLue.reset();
    // The text may be a token for a column decoded earlier. The limit then comes from the length
    // of that column, not from the length of the token.
    if (colonneslues::EstJeton(hex)) {
        fColonneLue = colonneslues::Prend(hex);
        fNbDataMaxLu = fColonneLue ? static_cast<int64_t>(fColonneLue->Size()) : 0;
        if (!fColonneLue) hex = {};
    }
    try {
        LoadFromXML(tag, reste);
    } catch (...) {
        // The load state is put back before the error goes on, otherwise the next count set on
        // this curve would be cut to a limit that belongs to this element.
        fNbDataMaxLu = -1;
        fColonneLue.reset();
        throw;
    }
    fNbDataMaxLu = -1;
    if (fColonneLue) {
        // No count in the element: the values the curve already has are taken from the column.
        const std::unique_ptr<TSafeArrayDouble> c = std::move(fColonneLue);
        const size_t n = FData ? FData->Size() : 0;
        if (n) std::memcpy(FData->Data(), c->Data(), std::min(n, c->Size()) * sizeof(double));
        if (c->Size() < n) throw std::runtime_error("'' n'est pas une valeur hexadécimale correcte");
    } else if (!colonneslues::EstJeton(hex)) {
        DonneesDepuisTexte(hex);
    }
    // A token is not made of digits, so it is cleared and cannot appear in the message below.
    if (colonneslues::EstJeton(hex)) hex = {};
    // The error for a count that was too large comes last, once the values present are in place.
    // With 5 announced and 70 digits, 4 values are kept and the message quotes the last 6
    // characters.
    if (fNbDataTronque) {
        fNbDataTronque = false;
        throw std::runtime_error("'" + std::string(hex.substr(hex.size() - hex.size() % 16)) +
                                 "' n'est pas une valeur hexadécimale correcte");
    }
    // Reached only when the whole element was read without an error.
    AfterSet();
}
