/*
 * Runs a sheet of formula lines through one calculation engine and keeps one result text per line.
 * Calculer walks the lines with RunBloc, which handles repeated blocks, while CalculerDepuis goes
 * straight down from an index; both work inside Passe, which holds back the document's notices so
 * that SignaleExecute can group them. EvalueLigne cuts the comment, splits name from formula and
 * calls the engine; an ordinary failure becomes the line's result, whereas a stop ends the run.
 * fLigne and fResultat share their indexes but not their size: results grow as lines are
 * evaluated, and changing a line leaves its old result in place.
 */
#include "document/tableur/feuillecalcul.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/general.h"
#include "document/base/outils.h"
#include "document/base/proprietes.h"
#include "document/base/routinesdocument.h"
#include "document/edition.h"
#include "document/gestionnaires.h"
#include "document/tableur/outilstableur.h"
#include "shared/runtime.h"
#include "shared/traitement.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Null when there is no processing root or it does not offer ITraitement. The sheet can still be
// built and edited then; EvalueLigne deals with the absent engine line by line.
ComPtr<IMoteurCalcul> MoteurDuTraitement() {
    IUnknown* racine = TraitementGlobal();
    ComPtr<ITraitement> traitement =
        racine ? ComPtr<IUnknown>(racine).As<ITraitement>() : ComPtr<ITraitement>();
    ComPtr<IMoteurCalcul> m;
    if (traitement) OleCheck(traitement->CoMoteurCalcul(m.Put()));
    return m;
}

// A translation of the message has to keep "%d", the place where the index goes.
[[noreturn]] void HorsLimites(int32_t index) {
    std::string m = i18n::_("Index de liste hors limites (%d)");
    m.replace(m.find("%d"), 2, std::to_string(index));
    throw std::out_of_range(m);
}

// The trim comes before the cut, so a line holding only a comment becomes empty, but blanks before
// a trailing comment stay: "k = 2 // x" gives "k = 2 ".
std::string SansCommentaire(const std::string& ligne) {
    std::string t = melvane::Trim(ligne);
    const size_t c = t.find("//");
    if (c != std::string::npos) t.erase(c);
    return t;
}

bool CommencePar(const std::string& s, const char* debut) {
    return s.rfind(debut, 0) == 0;
}

} // namespace

TFeuilleCalcul::TFeuilleCalcul(IEdition* parent) : TFeuilleCalcul(parent, MoteurDuTraitement()) {}

TFeuilleCalcul::TFeuilleCalcul(IEdition* parent, ComPtr<IMoteurCalcul> moteur)
    : TManagerSimple<IFeuilleCalcul>(parent), FMoteurCalcul(std::move(moteur)) {}

void TFeuilleCalcul::DoCleanBeforeDestroy() {
    TManagerSimple<IFeuilleCalcul>::DoCleanBeforeDestroy();
    FMoteurCalcul = nullptr;
}

// The capitals step leaves accented letters as they are, hence the replacements after it: "répéter
// 3" becomes "RéPéTER 3", then "REPETER 3".
std::string TFeuilleCalcul::FormeMotCle(const std::string& ligne) {
    std::string t = melvane::MajusculesAscii(melvane::Trim(ligne));
    for (const char* accent : {"é", "è", "ê"})
        t = melvane::RemplaceTout(t, accent, "E");
    return melvane::RemplaceTout(t, "à", "A");
}

// "k = 2" gives the name "k" and the formula " 2", its leading blank kept. In "a==b" the first
// sign is passed over for what follows it, the second for what precedes it. With no assignment, as
// in "f(x=1)", the name is empty and the formula is the whole text.
void TFeuilleCalcul::DecoupeAffectation(const std::string& texte, std::string& nom, std::string& formule) {
    int profondeur = 0;
    for (size_t i = 0; i < texte.size(); ++i) {
        const char c = texte[i];
        if (c == '(') ++profondeur;
        // A stray ")" must not take the depth below zero, or a later "(" would only bring it back
        // to zero and an "=" inside it would count as an assignment.
        if (c == ')' && profondeur > 0) --profondeur;
        if (c != '=' || profondeur > 0) continue;
        const char avant = i > 0 ? texte[i - 1] : '\0';
        const char apres = i + 1 < texte.size() ? texte[i + 1] : '\0';
        if (avant == '<' || avant == '>' || avant == '=' || apres == '=') continue;
        // Trimmed, so that the result reads "k = 2" rather than "k  = 2".
        nom = melvane::Trim(std::string_view(texte).substr(0, i));
        formule = texte.substr(i + 1);
        return;
    }
    nom.clear();
    formule = texte;
}

void TFeuilleCalcul::Avertir(int32_t p1, const std::string& texte, int32_t type) {
    if (FParent) OleCheck(FParent->Avertir(p1, 0, texte, type));
}

TEdition* TFeuilleCalcul::EditionParente() const {
    return dynamic_cast<TEdition*>(FParent);
}

// During a pass, a notice falling less than 50 ms after the end of the last one is only marked as
// pending, and Passe sends it at the end. If the last redraw ended at 30 ms, a line finishing at
// 60 ms is held and one finishing at 80 ms is told. Outside a pass nothing is put off.
void TFeuilleCalcul::SignaleExecute(bool maintenant) {
    const unsigned long long t = PiroxMicroSecondes();
    if (!maintenant && FEnPasse && FSignale && t - FDernierExecute < kIntervalleSignal) {
        FExecuteEnAttente = true;
        return;
    }
    // The state is settled before the calls below, since either can throw.
    FExecuteEnAttente = false;
    FSignale = true;
    FDernierExecute = t;
    // The constants and curves the lines changed first, then the redraw of the curves.
    if (TEdition* e = EditionParente()) OleCheck(e->LacheAvis());
    Avertir(0, "EXECUTE", 4);
    // Counted from the end of the redraws: however long they take, the lines get their 50 ms.
    FDernierExecute = PiroxMicroSecondes();
}

template <class F> void TFeuilleCalcul::Passe(F&& passe) {
    // The notices of the constants and curves the lines change go with the "EXECUTE" notices.
    TEdition* edition = EditionParente();
    // Ends the holding on every way out, exceptions included, and after the last SignaleExecute,
    // because the object is destroyed when the function is left.
    struct Retenue {
        TEdition* e;
        ~Retenue() {
            if (e) e->FinRetenue();
        }
    } retenue{edition};
    if (edition) edition->RetientAvis();
    FEnPasse = true;
    FExecuteEnAttente = false;
    FSignale = false;
    // Either an "EXECUTE" was put off, or the document still holds notices of its own.
    auto enAttente = [&] { return FExecuteEnAttente || (edition && edition->AvisEnAttente()); };
    try {
        passe();
    } catch (...) {
        // A stop or an error still lets the program see what the lines already run changed.
        FEnPasse = false;
        // A failure while telling the program is dropped, so that the error which ended the pass
        // is the one thrown again.
        if (enAttente()) {
            try {
                SignaleExecute(true);
            } catch (...) {
            }
        }
        throw;
    }
    FEnPasse = false;
    if (enAttente()) SignaleExecute(true);
}

// The index must not be negative. The list only grows here, and skipped lines get empty results.
void TFeuilleCalcul::SetResultat(int32_t index, const std::string& texte) {
    if (fResultat.size() <= static_cast<size_t>(index)) fResultat.resize(static_cast<size_t>(index) + 1);
    fResultat[static_cast<size_t>(index)] = texte;
}

void TFeuilleCalcul::EvalueLigne(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= fLigne.size()) return;
    const std::string t = SansCommentaire(fLigne[static_cast<size_t>(index)]);
    if (t.empty()) {
        // A blank or comment line gets a single blank as result, and no notice is sent for it.
        SetResultat(index, " ");
        return;
    }
    std::string nom, formule;
    DecoupeAffectation(t, nom, formule);
    std::string resultat;
    try {
        // Raised inside the try, so that the handlers below treat it like a failure of the engine.
        if (!FMoteurCalcul)
            LeveErreurNiveau1(i18n::_(
                "Les formules ne peuvent pas être calculées : la bibliothèque de traitement est absente"));
        OleCheck(FMoteurCalcul->CalculAvecAffectation(nom, formule, &resultat));
    } catch (const EOleSysError& e) {
        // A stop asked by the user ends the run; any other failure is this line's result.
        if (e.ErrorCode == CODE_ARRET) throw;
        resultat = e.what();
    } catch (const EArretUtilisateur&) {
        throw;
    } catch (const std::exception& e) {
        resultat = e.what();
    }
    PublieResultat(index, resultat);
}

// The CR LF pair goes first so that it gives one blank and not two: "1\r\n2" becomes "1 2". The
// text is stored before the notices leave, so a receiver can already read it.
void TFeuilleCalcul::PublieResultat(int32_t index, std::string resultat) {
    resultat = melvane::RemplaceTout(resultat, "\r\n", " ");
    std::replace(resultat.begin(), resultat.end(), '\r', ' ');
    std::replace(resultat.begin(), resultat.end(), '\n', ' ');
    resultat = melvane::RemplaceTout(resultat, "ÿ", " ");
    SetResultat(index, resultat);
    SignaleExecute(false);
    Avertir(index, resultat, 56);
}

// Only blank lines at the end go; a line holding just a comment stays, and so do the results.
void TFeuilleCalcul::RetireLignesVidesFinales() {
    while (!fLigne.empty() && melvane::Trim(fLigne.back()).empty())
        fLigne.pop_back();
}

// Blocks are walked with a stack of open blocks rather than by recursion, so that deep nesting
// cannot exhaust the call stack.
void TFeuilleCalcul::RunBloc() {
    struct TBloc {
        int32_t debut; // the "REPETER" line; -1 for the whole sheet
        int32_t nombre;
        int32_t repetition;
    };
    const int32_t derniere = static_cast<int32_t>(fLigne.size()) - 1;
    auto annonce = [&](const TBloc& b) {
        if (b.debut >= 0)
            Avertir(b.debut, "REPETER : " + std::to_string(b.repetition) + "/" + std::to_string(b.nombre),
                    56);
    };
    // The whole sheet is a block run once, so its end is handled like that of any other block.
    std::vector<TBloc> blocs{{-1, 1, 1}};
    int32_t ligne = 0;
    while (!blocs.empty()) {
        // This reference dies at the push_back below, which may move the blocks; the new block is
        // therefore announced through blocs.back().
        TBloc& b = blocs.back();
        const std::string mot =
            ligne <= derniere ? FormeMotCle(fLigne[static_cast<size_t>(ligne)]) : std::string();
        if (ligne <= derniere && mot == "FIN" && b.debut < 0) {
            // No block to close: the line is an error of its own and the sheet goes on.
            PublieResultat(ligne, i18n::_("FIN sans REPETER correspondant"));
            TestArretEchap();
            ++ligne;
            continue;
        }
        if (ligne > derniere || mot == "FIN") {
            // Tested here too, so that a block with no line to evaluate can still be stopped.
            TestArretEchap();
            if (b.repetition >= b.nombre) {
                blocs.pop_back();
                ++ligne;
            } else {
                ++b.repetition;
                annonce(b);
                ligne = b.debut + 1;
            }
            continue;
        }
        // The count is what follows the seven letters of the keyword, once the comment is cut:
        // "REPETER 3 // x" gives "3".
        if (CommencePar(mot, "REPETER")) {
            const std::string compte = SansCommentaire(mot);
            const int32_t n = tableur::EntierStrict(
                melvane::Trim(compte.size() > 7 ? std::string_view(compte).substr(7) : ""));
            blocs.push_back({ligne, n, 1});
            annonce(blocs.back());
            ++ligne;
            continue;
        }
        EvalueLigne(ligne);
        TestArretEchap();
        ++ligne;
    }
}

// This method and the others like it are noexcept: their work stays inside SafeCall, since an
// exception leaving them would end the program.
HRESULT TFeuilleCalcul::Vider() noexcept {
    return SafeCall([&] {
        fLigne.clear();
        fResultat.clear();
    });
}

HRESULT TFeuilleCalcul::Calculer() noexcept {
    return SafeCall([&] {
        RetireLignesVidesFinales();
        // Done before the pass starts, because RunBloc tests for a stop from its first evaluated
        // line on.
        AttendRelachementEchap();
        Passe([&] { RunBloc(); });
    });
}

HRESULT TFeuilleCalcul::CalculerDepuis(int32_t index) noexcept {
    return SafeCall([&] {
        RetireLignesVidesFinales();
        Passe([&] {
            // A negative index starts at the first line. The size is read again at each turn, as a
            // receiver of the notices may change the lines.
            for (int32_t i = std::max(index, 0); i < static_cast<int32_t>(fLigne.size()); ++i)
                EvalueLigne(i);
        });
    });
}

HRESULT TFeuilleCalcul::Get_NbLigne(int32_t* out) noexcept {
    return SafeCall([&] { *out = static_cast<int32_t>(fLigne.size()); });
}

HRESULT TFeuilleCalcul::Get_TouteLesLignes(std::string* out) noexcept {
    return SafeCall([&] { *out = TouteLesLignes(); });
}

HRESULT TFeuilleCalcul::Get_Ligne(int32_t index, std::string* out) noexcept {
    return SafeCall([&] {
        if (index < 0 || static_cast<size_t>(index) >= fLigne.size()) HorsLimites(index);
        *out = fLigne[static_cast<size_t>(index)];
    });
}

HRESULT TFeuilleCalcul::Set_Ligne(int32_t index, const std::string& texte) noexcept {
    return SafeCall([&] {
        // A sheet is typed by hand: an index this far can only be a mistake.
        if (index < 0 || index > 10'000'000) HorsLimites(index);
        // Writing past the end adds empty lines: index 5 on a sheet of two lines makes six, with 2
        // to 4 empty.
        if (fLigne.size() <= static_cast<size_t>(index)) fLigne.resize(static_cast<size_t>(index) + 1);
        fLigne[static_cast<size_t>(index)] = texte;
    });
}

HRESULT TFeuilleCalcul::Get_Resultat(int32_t index, std::string* out) noexcept {
    return SafeCall([&] {
        // Bounded by the results, not the lines: a line never evaluated may have no result yet,
        // and asking for it is an error.
        if (index < 0 || static_cast<size_t>(index) >= fResultat.size()) HorsLimites(index);
        *out = fResultat[static_cast<size_t>(index)];
    });
}

HRESULT TFeuilleCalcul::Get_TousLesResultat(std::string* out) noexcept {
    return SafeCall([&] { *out = TousLesResultat(); });
}

// Called outside a pass, it sends its "EXECUTE" at once. An index outside the sheet gives an empty
// text, not an error; the bounds are checked again after the evaluation, whose notices may have
// led to changes in the lists.
HRESULT TFeuilleCalcul::CalculerLigne(int32_t index, std::string* out) noexcept {
    return SafeCall([&] {
        EvalueLigne(index);
        std::string r;
        if (index >= 0 && static_cast<size_t>(index) < fLigne.size() &&
            static_cast<size_t>(index) < fResultat.size())
            r = fResultat[static_cast<size_t>(index)];
        if (out) *out = r;
    });
}

HRESULT TFeuilleCalcul::RenommerVariable(const std::string& ancien, const std::string& nouveau) noexcept {
    return SafeCall([&] {
        for (auto& l : fLigne)
            l = RenommerVariableDansFormule(l, ancien, nouveau);
    });
}

std::string TFeuilleCalcul::TouteLesLignes() const {
    return tableur::TexteLignes(fLigne);
}
void TFeuilleCalcul::SetTouteLesLignes(const std::string& texte) {
    fLigne = tableur::Lignes(texte);
}
std::string TFeuilleCalcul::TousLesResultat() const {
    return tableur::TexteLignes(fResultat);
}
void TFeuilleCalcul::SetTousLesResultat(const std::string& texte) {
    fResultat = tableur::Lignes(texte);
}

// Built once, at the first call. Lines and results are separate text properties, so setting one
// leaves the other unchanged.
const TClasseInfo& TFeuilleCalcul::StaticClassInfo() {
    using P = TPropDoc<TFeuilleCalcul>;
    using C = TFeuilleCalcul;
    static const TClasseInfo info("TFeuilleCalcul", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
                                  {
                                      P::Texte(
                                          "TouteLesLignes", [](C& c) { return c.TouteLesLignes(); },
                                          [](C& c, const std::string& s) { c.SetTouteLesLignes(s); }),
                                      P::Texte(
                                          "TousLesResultat", [](C& c) { return c.TousLesResultat(); },
                                          [](C& c, const std::string& s) { c.SetTousLesResultat(s); }),
                                  });
    return info;
}

namespace {
// Detach gives up the reference without releasing it: the caller owns it.
IUnknown* FabriqueFeuilleCalcul(IEdition* racine) {
    return ComPtr<IFeuilleCalcul>(new TFeuilleCalcul(racine)).Detach();
}
// Built during static initialisation, which registers the factory without any explicit call.
const TEnregistreGestionnaire enregistrement(TGestionnaire::FeuilleCalcul, IFeuilleCalcul::IID,
                                             &FabriqueFeuilleCalcul, true);
} // namespace
