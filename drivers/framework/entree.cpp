/*
 * Implements one input: its names and unit, its data arrays, its ranges and gains, and the
 * formulas that turn volts into a physical quantity and back. A raw value becomes volts through
 * the active range, then a quantity through Convertir, which needs a formula and an evaluator
 * prepared beforehand. Evaluators are requested from the card's processing library on first need,
 * and without one the value passes through unchanged. The HRESULT methods serve outside callers,
 * while the Vers... methods give the same results but raise on failure.
 */
#include "drivers/framework/entree.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/general.h"
#include "drivers/framework/carte.h"
#include "shared/traitement.h"

namespace {
// The cast matters where char is signed: bytes of accented letters would be negative there and
// count as blanks. Tabs and other control characters do count.
bool Blanc(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Trims a view and copies only what is left, so the result does not depend on the source text.
// Blanks inside are kept: " a b " gives "a b".
std::string SansBlancsAutour(std::string_view t) {
    while (!t.empty() && Blanc(t.front())) t.remove_prefix(1);
    while (!t.empty() && Blanc(t.back())) t.remove_suffix(1);
    return std::string(t);
}
} // namespace

TEntree::TEntree(TCarte* aParent) : FParent(aParent) {}

void TEntree::Init(int32_t aNumeroEntree, const std::string& aNom, const std::string& aNomDefaut,
                   const std::string& aUnite) {
    FNumeroEntree = aNumeroEntree;
    FNom = aNom;
    FNomDefaut = aNomDefaut;
    FUnite = aUnite;
}

// Takes ownership and frees the former collection. A null one is allowed: the count and the active
// index then read 0 and the conversions fail.
void TEntree::AssigneCalibres(std::unique_ptr<TCalibres> aCalibres) { FCalibres = std::move(aCalibres); }
void TEntree::AssigneGains(std::unique_ptr<TGains> aGains) { FGains = std::move(aGains); }

// Treats a missing collection and a collection without an active range alike, with an error that
// names the input.
TCalibre& TEntree::CalibreActifOuErreur() const {
    TCalibre* c = FCalibres ? FCalibres->Actif() : nullptr;
    if (!c) {
        std::string m = i18n::_("L'entrée %s n'a pas de calibre actif");
        m.replace(m.find("%s"), 2, FNom);
        LeveErreurNiveau1(m);
    }
    return *c;
}

// Calls the HRESULT method and turns its failure back into an exception, as do the two methods
// below.
double TEntree::VersAnalogique(int32_t n) {
    double r = 0;
    OleCheck(NumeriqueToAnalogique(n, &r));
    return r;
}

int32_t TEntree::VersNumerique(double x) {
    int32_t r = 0;
    OleCheck(AnalogiqueToNumerique(x, &r));
    return r;
}

double TEntree::VersGrandeur(double volts) {
    double r = 0;
    OleCheck(Convertir(volts, &r));
    return r;
}

// The flag records that a request was made, not that it succeeded: a refusal is not repeated at
// each preparation. FTraitement must therefore be in place before the first one; only
// TCarte::CleanBeforeNil clears the flag.
IFonctionCalcul* TEntree::Calculateur(ComPtr<IFonctionCalcul>& calculateur, bool& demande) {
    if (demande) return calculateur.Get();
    demande = true;
    calculateur = nullptr;
    try {
        ITraitement* traitement = FParent ? FParent->FTraitement.Get() : nullptr;
        if (traitement) {
            ComPtr<IFonctionCalcul> nouveau;
            if (Succeeded(traitement->CoFonctionCalcul(nouveau.Put()))) calculateur = nouveau;
        }
    } catch (...) {
        calculateur = nullptr;
    }
    // A refused request leaves its error information behind: it is no failure of ours.
    PiroxSetErrorInfo(nullptr);
    return calculateur.Get();
}

// Serves both directions, each with its own formula, list, evaluator and flag. An empty formula or
// a missing evaluator is no error: the method returns and Conversion passes values through.
void TEntree::Prepare(const std::string& formule, const std::string& liste, ComPtr<IFonctionCalcul>& calculateur,
                      bool& demande) {
    if (formule.empty()) return;
    IFonctionCalcul* f = Calculateur(calculateur, demande);
    if (!f) return;
    // The formula goes in before its variables are assigned.
    OleCheck(f->Set_Formule(formule));
    size_t debut = 0;
    while (debut < liste.size()) {
        size_t fin = liste.find_first_of("\r\n", debut);
        if (fin == std::string::npos) fin = liste.size();
        // A view into liste, without a copy. For "a=1.5\r\n\r\nb = 2" the lines are "a=1.5", an
        // empty one that is skipped, and "b = 2", which assigns 2 to b.
        const std::string_view ligne(liste.data() + debut, fin - debut);
        debut = fin;
        // Steps over one line end, be it CR, LF or CR LF. At least one character is consumed
        // unless the text is finished, so the loop always advances.
        if (debut < liste.size() && liste[debut] == '\r') ++debut;
        if (debut < liste.size() && liste[debut] == '\n') ++debut;
        if (SansBlancsAutour(ligne).empty()) continue;
        // Splits at the first equals sign. A line without one is taken whole as the name, with an
        // empty text for the value.
        const size_t egal = ligne.find('=');
        const std::string nom = SansBlancsAutour(egal == std::string_view::npos ? ligne : ligne.substr(0, egal));
        const std::string_view texte = egal == std::string_view::npos ? std::string_view() : ligne.substr(egal + 1);
        const double valeur = StrToFloatPointOuVirgule(texte);
        OleCheck(f->AffecteVariable(nom, valeur));
    }
}

// Without a formula or an evaluator the value comes back as it went in, so an input with no
// formula reads in volts.
double TEntree::Conversion(const std::string& formule, IFonctionCalcul* calculateur, double valeur) {
    if (formule.empty() || !calculateur) return valeur;
    double r = 0;
    OleCheck(calculateur->Convertir(valeur, &r));
    return r;
}

HRESULT TEntree::Get_Nom(std::string* out) noexcept { return SafeCall([&] { *out = FNom; }); }
HRESULT TEntree::Set_Nom(const std::string& nom) noexcept { return SafeCall([&] { FNom = nom; }); }
HRESULT TEntree::Get_DataX(PSafeArray* out) noexcept { return SafeCall([&] { *out = FDataX; }); }
// Keeps the pointer it is given. TAcquisition::RechercheFrequenceMax replaces both arrays for the
// time of its trials, then puts these back.
HRESULT TEntree::Set_DataX(PSafeArray data) noexcept { return SafeCall([&] { FDataX = data; }); }
HRESULT TEntree::Get_DataY(PSafeArray* out) noexcept { return SafeCall([&] { *out = FDataY; }); }
HRESULT TEntree::Set_DataY(PSafeArray data) noexcept { return SafeCall([&] { FDataY = data; }); }
HRESULT TEntree::Get_NomDefaut(std::string* out) noexcept { return SafeCall([&] { *out = FNomDefaut; }); }

HRESULT TEntree::Get_NombreCalibre(int32_t* out) noexcept {
    return SafeCall([&] { *out = FCalibres ? FCalibres->Count() : 0; });
}

HRESULT TEntree::Get_NombreGain(int32_t* out) noexcept {
    return SafeCall([&] { *out = FGains ? FGains->Count() : 0; });
}

HRESULT TEntree::Get_Formule(std::string* out) noexcept { return SafeCall([&] { *out = FFormule; }); }
// Stores the text only: the evaluator keeps its former formula until PrepareCalculateur runs,
// directly or through Set_ListeCoeff. Set the formula first, then the list.
HRESULT TEntree::Set_Formule(const std::string& formule) noexcept { return SafeCall([&] { FFormule = formule; }); }
HRESULT TEntree::Get_ListeCoeff(std::string* out) noexcept { return SafeCall([&] { *out = FListeCoeff; }); }

// The list is stored before the preparation, so it stays in place even when a failure is reported.
HRESULT TEntree::Set_ListeCoeff(const std::string& liste) noexcept {
    return SafeCall([&] {
        FListeCoeff = liste;
        OleCheck(PrepareCalculateur());
    });
}

HRESULT TEntree::PrepareCalculateur() noexcept {
    return SafeCall([&] { Prepare(FFormule, FListeCoeff, FCalculateur, FCalculateurOK); });
}

HRESULT TEntree::Convertir(double valeur, double* out) noexcept {
    return SafeCall([&] { *out = Conversion(FFormule, FCalculateur.Get(), valeur); });
}

HRESULT TEntree::Get_FormuleInverse(std::string* out) noexcept { return SafeCall([&] { *out = FFormuleInverse; }); }

HRESULT TEntree::Set_FormuleInverse(const std::string& formule) noexcept {
    return SafeCall([&] { FFormuleInverse = formule; });
}

HRESULT TEntree::Get_ListeCoeffInverse(std::string* out) noexcept {
    return SafeCall([&] { *out = FListeCoeffInverse; });
}

// Unlike Set_ListeCoeff, only stores the list: PrepareCalculateurInverse must be called afterwards
// for it to take effect.
HRESULT TEntree::Set_ListeCoeffInverse(const std::string& liste) noexcept {
    return SafeCall([&] { FListeCoeffInverse = liste; });
}

HRESULT TEntree::PrepareCalculateurInverse() noexcept {
    return SafeCall(
        [&] { Prepare(FFormuleInverse, FListeCoeffInverse, FCalculateurInverse, FCalculateurInverseOK); });
}

HRESULT TEntree::ConvertirInverse(double valeur, double* out) noexcept {
    return SafeCall([&] { *out = Conversion(FFormuleInverse, FCalculateurInverse.Get(), valeur); });
}

// Fails when no range is active; otherwise a raw value beyond the range gives the voltage of its
// nearer end.
HRESULT TEntree::NumeriqueToAnalogique(int32_t valeur, double* out) noexcept {
    return SafeCall([&] { *out = CalibreActifOuErreur().NumeriqueToAnalogique(valeur); });
}

HRESULT TEntree::AnalogiqueToNumerique(double valeur, int32_t* out) noexcept {
    return SafeCall([&] { *out = CalibreActifOuErreur().AnalogiqueToNumerique(valeur); });
}

HRESULT TEntree::Get_Unite(std::string* out) noexcept { return SafeCall([&] { *out = FUnite; }); }
HRESULT TEntree::Set_Unite(const std::string& unite) noexcept { return SafeCall([&] { FUnite = unite; }); }

HRESULT TEntree::Gains(int32_t index, IGains** out) noexcept {
    return SafeCall([&] { *out = FGains ? static_cast<IGains*>(FGains->Item(index)) : nullptr; });
}

HRESULT TEntree::Calibres(int32_t index, ICalibres** out) noexcept {
    return SafeCall([&] { *out = FCalibres ? static_cast<ICalibres*>(FCalibres->Item(index)) : nullptr; });
}

// 0 also stands for an input without gains; Get_NombreGain tells the two cases apart.
HRESULT TEntree::Get_IndexGainActif(int32_t* out) noexcept {
    return SafeCall([&] { *out = FGains ? FGains->FIndexActif : 0; });
}

// Without a collection the call succeeds and the index is dropped. With one, the index is stored
// without a range check here.
HRESULT TEntree::Set_IndexGainActif(int32_t index) noexcept {
    return SafeCall([&] {
        if (FGains) FGains->FIndexActif = index;
    });
}

HRESULT TEntree::Get_IndexCalibreActif(int32_t* out) noexcept {
    return SafeCall([&] { *out = FCalibres ? FCalibres->FIndexActif : 0; });
}

HRESULT TEntree::Set_IndexCalibreActif(int32_t index) noexcept {
    return SafeCall([&] {
        if (FCalibres) FCalibres->FIndexActif = index;
    });
}

HRESULT TEntree::GainActif(IGains** out) noexcept {
    return SafeCall([&] { *out = FGains ? static_cast<IGains*>(FGains->Actif()) : nullptr; });
}

// Gives null when no range is active, where the conversions raise through CalibreActifOuErreur.
HRESULT TEntree::CalibreActif(ICalibres** out) noexcept {
    return SafeCall([&] { *out = FCalibres ? static_cast<ICalibres*>(FCalibres->Actif()) : nullptr; });
}

HRESULT TEntree::Get_NumeroEntree(int32_t* out) noexcept { return SafeCall([&] { *out = FNumeroEntree; }); }
