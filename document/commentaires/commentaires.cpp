/*
 * Manages the comments of a document: adds them, removes those of a graph, and renames a variable
 * inside their texts. Renaming builds one regular expression from the old name and one replacement
 * from the new, then applies them to each text. The two helpers keep user-typed names from being
 * read as expression syntax.
 */
#include "document/commentaires/commentaires.h"

#include "core/base/texte/expressionreguliere.h"
#include "document/base/proprietes.h"
#include "document/gestionnaires.h"

using namespace melvane;

namespace {
// The name as a literal of the expression: every special character escaped, a run of blanks
// matching any run of blanks.
std::string Litteral(std::string_view nom) {
    std::string r;
    bool blanc = false;
    for (char c : nom) {
        if (c == ' ' || c == '\t') {
            // A run of blanks gives one pattern, as blanc stays set until another character: "a
            // b*" becomes "a\s+b\*".
            if (!blanc) r += "\\s+";
            blanc = true;
            continue;
        }
        blanc = false;
        if (std::string_view("\\^$.|?*+()[]{}#").find(c) != std::string_view::npos) r += '\\';
        r += c;
    }
    return r;
}

// A replacement text taken as it is ($ and backslash have a meaning there).
std::string RemplacementLitteral(std::string_view s) {
    std::string r;
    for (char c : s) {
        // Without the backslash, a new name such as "$1" could be taken for a captured group; it
        // becomes "\$1".
        if (c == '$' || c == '\\') r += '\\';
        r += c;
    }
    return r;
}
} // namespace

TCommentaires::TCommentaires(IEdition* parent) : TManagerBase(parent) { fLettrePourFichier = "M"; }

// The block is written even without comments (documents always carry it).
void TCommentaires::DoWrite(const std::string& nomFichier, const std::string& tag, bool ecraser) {
    Ecrire(nomFichier, tag, ecraser);
}

int32_t TCommentaires::AjouteElement() {
    FListe.push_back(ComPtr<TCommentaire>(new TCommentaire()));
    return NbElement() - 1;
}

HRESULT TCommentaires::SupprimerCommentairesGraphique(TGUID idfGraphique) noexcept {
    return SafeCall([&] {
        // Walked from the end because SupprimeElement shifts the entries after it.
        for (int32_t i = NbElement() - 1; i >= 0; --i)
            if (FListe[static_cast<size_t>(i)]->FIDFGraphique == idfGraphique) SupprimeElement(i);
    });
}

HRESULT TCommentaires::Get_Commentaire(int32_t index, ICommentaire** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] {
        if (TCommentaire* c = Element(index)) ComOut(out, ComPtr<ICommentaire>(c));
    });
}

HRESULT TCommentaires::RenommerVariable(const std::string& ancien, const std::string& nouveau) noexcept {
    return SafeCall([&] {
        // A blank name would give "##" or "#\s+#" and match text that names no variable.
        if (Trim(ancien).empty()) return;
        // The # on both sides make the match cover a whole name: renaming "T" leaves "#T1#" alone.
        // Letter case is ignored.
        TExpressionReguliere e("(?i)#" + Litteral(ancien) + "#");
        const std::string par = RemplacementLitteral("#" + nouveau + "#");
        for (const auto& c : FListe) {
            // A text made only of blanks is emptied on the way, even though nothing is renamed in
            // it.
            if (Trim(c->FTexte).empty()) {
                c->FTexte.clear();
                continue;
            }
            c->FTexte = e.RemplaceTout(c->FTexte, par);
        }
    });
}

const TClasseInfo& TCommentaires::StaticClassInfo() {
    using P = TPropDoc<TCommentaires>;
    using C = TCommentaires;
    static const TClasseInfo info(
        "TCommentaires", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte("LesCommentaires", [](C& c) { return c.GetData(); },
                     [](C& c, const std::string& s) { c.SetData(s); }, true),
        });
    return info;
}

namespace {
IUnknown* FabriqueCommentaires(IEdition* racine) {
    // Detach passes the reference to the caller, so the manager outlives the temporary ComPtr.
    return ComPtr<ICommentaires>(new TCommentaires(racine)).Detach();
}
const TEnregistreGestionnaire enregistrement(TGestionnaire::Commentaires, ICommentaires::IID, &FabriqueCommentaires);
} // namespace
