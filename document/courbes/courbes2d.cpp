/*
 * Keeps a document's list of 2-D curves: creates, copies, removes, names, finds and colours them,
 * and writes and reads the list as XML. The interface methods run their work inside SafeCall and
 * mostly hand over to a few internal methods, with name and index searches at the centre. A curve
 * is told apart by its IDF, or by its Y name plus a number when several share that name. Names may
 * hold references to curves, so changes of index end in a pass that sets those names again.
 * Reading replaces the list, unless an import is under way, which adds to it and renews clashing
 * IDFs.
 */
#include "document/courbes/courbes2d.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/xml/erreurxml.h"
#include "document/base/nomsvalides.h"
#include "document/base/fluxxml.h"
#include "document/base/proprietes.h"
#include "document/base/routinesdocument.h"
#include "document/gestionnaires.h"
#include "shared/affichages.h"

#include <algorithm>
#include <array>

using i18n::_;
using namespace melvane;

namespace {
// CouleurAuto goes round this table with a modulo of 10, so the size here and the modulo there
// must change together.
constexpr std::array<TColor, 10> CouleursAuto = {0x00FF0000, 0x000000FF, 0x00FF00FF, 0x00008000, 0x00800080,
                                                 0x00000080, 0x00800000, 0x00008080, 0x00808000, 0x00808080};

// A null out means the caller does not want the result. Both parameters deduce the same T, so the
// value must already have the exact type of the target, which is why booleans go through
// ToWordBool first.
template <class T> void Sortie(T* out, T v) {
    if (out) *out = std::move(v);
}

bool Hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// "X" or "Y" (either case) followed by a braced GUID: 39 characters at p.
bool ReferenceEn(std::string_view s, size_t p) {
    // The length is tested first, so every index up to p + 38 below stays inside s.
    if (p + 39 > s.size()) return false;
    char l = s[p];
    if (!(l == 'X' || l == 'Y' || l == 'x' || l == 'y')) return false;
    if (s[p + 1] != '{' || s[p + 38] != '}') return false;
    // The 36 characters between the braces are groups of 8, 4, 4, 4 and 12 hexadecimal digits,
    // which puts the hyphens at 8, 13, 18 and 23.
    for (size_t i = 0; i < 36; ++i) {
        char c = s[p + 2 + i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!Hex(c)) {
            return false;
        }
    }
    return true;
}

// First pair of references in a row: position, or npos.
size_t ChercheDoubleReference(std::string_view s) {
    // A pair is two references of 39 characters with nothing between them, hence 78; a text
    // shorter than that never enters the loop.
    for (size_t p = 0; p + 78 <= s.size(); ++p)
        if (ReferenceEn(s, p) && ReferenceEn(s, p + 39)) return p;
    return std::string_view::npos;
}
} // namespace

// The letter is used when the list is written, while SetData searches for a literal "C" when
// reading it back: changing one without the other makes saved lists unreadable.
TCourbes2D::TCourbes2D(IEdition* parent) : TManagerBase(parent) { fLettrePourFichier = "C"; }

TCourbes2D::~TCourbes2D() = default;

// Does nothing without a parent, so a detached manager can still change its list. A failure
// reported by the parent becomes an exception through OleCheck.
void TCourbes2D::Avertir(int32_t type, const std::string& parametre3) {
    if (FParent) OleCheck(FParent->Avertir(0, 0, parametre3, type));
}

// The parent is dropped before the curves are cleaned, so nothing done from here on can send a
// notice to it through Avertir.
void TCourbes2D::DoCleanBeforeDestroy() {
    FParent = nullptr;
    for (auto& c : FListe)
        if (c) OleCheck(c->CleanBeforeDestroy());
}

// ---- making and removing curves

int32_t TCourbes2D::AjouteElement() {
    // The new curve goes to the end of the list, so its index is the last one. No notice is sent:
    // the callers do so once the curve is filled in.
    FListe.push_back(ComPtr<TCourbe2D>(new TCourbe2D(this, FParent, 0)));
    return NbElement() - 1;
}

void TCourbes2D::SupprimeElement(int32_t index) {
    // An index of -1 from a failed search ends here, so removing an unknown curve is a silent
    // no-op.
    if (index < 0 || index >= NbElement()) return;
    TCourbe2D* c = Element(index);
    // Name and identifier are copied now because they are still needed after the curve has left
    // the list.
    const std::string nom = c->Y()->Nom();
    const TGUID idf = c->IDF();
    const std::string idText = GUIDToString(idf);
    // The displays let go of the curve while it is still whole, before it is cleaned and taken
    // out.
    if (FParent) {
        ComPtr<IAffichages> affichages;
        OleCheck(FParent->Affichages(affichages.Put()));
        if (affichages) OleCheck(affichages->RetirerCourbe(idf));
    }
    OleCheck(c->CleanBeforeDestroy());
    TManagerBase::SupprimeElement(index);
    // Must follow the removal: the count of curves with this name then leaves out the removed one,
    // and a sole survivor gets index 1 again.
    MAJIndex(nom);
    Avertir(3, idText);
    Avertir(5, "");
}

void TCourbes2D::ViderListe() {
    // Puts the colour cycle back to its start; SetData, which must keep the position it has read,
    // saves and restores it around this call.
    CouleurAuto(true);
    TManagerBase::ViderListe();
}

// A reset returns the first colour without using it up: the index becomes -1 and the next plain
// call gives entry 0 again. After entry 9, (9 + 1) % 10 returns to 0.
TColor TCourbes2D::CouleurAuto(bool reset) {
    if (reset) {
        FIndexCouleur = -1;
        return CouleursAuto[0];
    }
    FIndexCouleur = (FIndexCouleur + 1) % 10;
    // The index can come from a saved document and be negative: from -5, (-5 + 1) % 10 is -4 in
    // C++, which would index outside the table.
    if (FIndexCouleur < 0) FIndexCouleur = 0;
    return CouleursAuto[static_cast<size_t>(FIndexCouleur)];
}

// Trims the caller's string in place and reports a bad name by throwing, not by a result; an empty
// or blank name is refused.
void TCourbes2D::ValideNomEx(std::string& nom, bool) {
    nom = Trim(nom);
    if (nom.empty() || !CaracteresNomAdmis(nom, true)) LeveErreurType<ENomInvalide>();
}

ComPtr<TCourbe2D> TCourbes2D::CreerCourbe2D(const std::string& nomDemande, int32_t nbData) {
    // Point count and name are both checked before AjouteElement, so a refused request leaves the
    // list as it was.
    VerifieNombrePoints(nbData);
    std::string nom = Trim(nomDemande);
    bool valide = false;
    // The converted name serves only for the check; SetNom gets the name as asked, references
    // included. A reference that cannot be resolved gives the empty default, which ValideNomEx
    // refuses.
    std::string simple = Conversion(nom, valide, false, "");
    ValideNomEx(simple, false);
    ComPtr<TCourbe2D> c(Element(AjouteElement()));
    TCourbe1D* x = c->X();
    x->SetCourbeX(true);
    // Messages are held back while name, size and colour are set, then the earlier state is
    // restored instead of simply forced on. One notice at the end stands for the whole creation.
    bool actif = x->ActiveMessage();
    x->SetActiveMessage(false);
    x->SetNom(nom + "_X");
    x->SetNbData(nbData);
    x->SetActiveMessage(actif);
    TCourbe1D* y = c->Y();
    actif = y->ActiveMessage();
    y->SetActiveMessage(false);
    y->SetNom(nom);
    y->SetNbData(nbData);
    y->SetCouleur(CouleurAuto(false));
    y->SetActiveMessage(actif);
    Avertir(5, "");
    return c;
}

ComPtr<TCourbe2D> TCourbes2D::CreerCourbe2DEx(const std::string& nomYDemande, const std::string& nomXDemande,
                                              const std::string& uniteY, const std::string& uniteX, int32_t nbData,
                                              bool acquise, bool avecX) {
    VerifieNombrePoints(nbData);
    std::string nomX = nomXDemande;
    // The X name is checked as it stands, without Conversion: only the Y name may contain
    // references here.
    ValideNomEx(nomX, true);
    std::string nomY = Trim(nomYDemande);
    bool valide = false;
    std::string simple = Conversion(nomY, valide, false, "");
    ValideNomEx(simple, false);
    ComPtr<TCourbe2D> c(Element(AjouteElement()));
    c->SetAvecX(avecX);
    c->SetAcquise(acquise);
    TCourbe1D* x = c->X();
    x->SetCourbeX(true);
    bool actif = x->ActiveMessage();
    x->SetActiveMessage(false);
    x->SetNom(nomX);
    x->SetUnite(uniteX);
    x->SetNbData(nbData);
    x->SetActiveMessage(actif);
    TCourbe1D* y = c->Y();
    // Only acquired curves take the manager's default style; others keep the style they were built
    // with.
    if (acquise) y->SetStyle(fStyleDefaut);
    actif = y->ActiveMessage();
    y->SetActiveMessage(false);
    y->SetNom(nomY);
    y->SetUnite(uniteY);
    y->SetNbData(nbData);
    y->SetCouleur(CouleurAuto(false));
    y->SetActiveMessage(actif);
    Avertir(5, "");
    return c;
}

// ---- names

int32_t TCourbes2D::NBCourbeAvecUnNom(const std::string& nom) const {
    int32_t n = 0;
    for (const auto& c : FListe)
        if (EgalSansCasse(c->Y()->Nom(), nom)) ++n;
    return n;
}

// One above the highest index in use, so gaps are not filled: indexes 1 and 3 give 4, and a name
// not yet used gives 1.
int32_t TCourbes2D::ProchainIndex(const std::string& nom) const {
    int32_t m = 0;
    for (const auto& c : FListe)
        if (EgalSansCasse(c->Y()->Nom(), nom)) m = std::max(m, c->Y()->NumeroIndex());
    return m + 1;
}

// Walks from the end, so among equal X names the most recently added curve wins. For a Y name, an
// exact match with the index wins at once, otherwise the highest index does: with "F" at 1 and 2,
// "F{1}" finds the first and "F" the second. Returns -1 when nothing matches.
int32_t TCourbes2D::RechercherCourbeIndex(const std::string& nom, bool nomAbscisse) const {
    int32_t meilleur = -1, meilleurIndex = -1;
    for (int32_t i = NbElement() - 1; i >= 0; --i) {
        const TCourbe2D* c = FListe[static_cast<size_t>(i)].Get();
        if (nomAbscisse) {
            if (EgalSansCasse(c->X()->Nom(), nom)) return i;
            continue;
        }
        const std::string& simple = c->Y()->Nom();
        const bool memeNom = EgalSansCasse(simple, nom);
        // The test is strict, so if two curves had the same index, the one nearer the end of the
        // list would be kept.
        if (memeNom && c->Y()->NumeroIndex() > meilleurIndex) {
            meilleur = i;
            meilleurIndex = c->Y()->NumeroIndex();
        }
        // The name with its index is the name, or the name followed by "{n}": no other name can be
        // it, and its uniqueness, which counts every curve, is not asked.
        if (!memeNom && (nom.size() <= simple.size() || nom.back() != '}')) continue;
        // Reached with an equal name or a longer one ending in a brace; an empty nom never gets as
        // far as nom.back(), because the size test stops it first.
        if (EgalSansCasse(c->Y()->NomAvecIndex(), nom)) return i;
    }
    return meilleur;
}

void TCourbes2D::SupprimerCourbeNom(const std::string& nom) { SupprimeElement(RechercherCourbeIndex(nom, false)); }

// Looks the curve up by its IDF, not by its address, so another object carrying the same IDF is
// found too. A null pointer gives -1.
int32_t TCourbes2D::RechercherCourbe(ICourbe2D* courbe) const {
    if (!courbe) return -1;
    TGUID g;
    OleCheck(courbe->Get_IDF(&g));
    return IndexIDFElement(g);
}

TCourbe2D* TCourbes2D::CourbeValide(ICourbe2D* courbe) const { return Element(RechercherCourbe(courbe)); }

void TCourbes2D::MAJIndex(const std::string& nom) {
    // A name held by one curve needs no number to tell it apart: if "F" with index 1 is removed,
    // the remaining index 2 becomes 1. With two or more holders the indexes stay untouched.
    if (NBCourbeAvecUnNom(nom) == 1) {
        int32_t i = RechercherCourbeIndex(nom, false);
        if (i >= 0) Element(i)->Y()->SetNumeroIndex(1);
    }
    MAJComplexes();
}

// Hands each Y its own complex name again. The text is the same but the curves it refers to may
// have changed name or index, so a shortcut for unchanged text in SetNomComplexe would defeat this
// pass.
void TCourbes2D::MAJComplexes() {
    for (auto& c : FListe) {
        TCourbe1D* y = c->Y();
        if (!y->NomComplexe().empty()) y->SetNomComplexe(y->NomComplexe());
    }
}

std::string TCourbes2D::ConvertirXYGuid2NomCourbe(std::string_view valeur) {
    // Expects exactly one pair of 78 characters. The curve is taken from the first reference
    // alone: its letter is at 0 and its braced GUID fills 1 to 38. An empty result tells
    // Conversion that the reference leads nowhere.
    if (valeur.size() != 78) return {};
    const TGUID g = TFctGuid::StringToGuidSecurise(valeur.substr(1, 38));
    if (g.IsNull()) return {};
    const TCourbe2D* c = Element(IndexIDFElement(g));
    if (!c) return {};
    return valeur[0] == 'Y' ? c->Y()->NomAvecIndex() : c->X()->Nom();
}

// Replaces each pair of references by the curve's name, between "#" signs if enrichir is set: "2*"
// followed by a pair for F gives "2*F" or "2*#F#". One unresolved pair clears valide and returns
// defaut in place of the whole text. A blank text also clears valide, but is itself returned.
std::string TCourbes2D::Conversion(const std::string& texte, bool& valide, bool enrichir, const std::string& defaut) {
    valide = !Trim(texte).empty();
    std::string r = texte;
    // Each turn replaces at least the pair found; a name never holds a GUID (no "-"), so this ends.
    for (size_t p = ChercheDoubleReference(r); p != std::string::npos; p = ChercheDoubleReference(r)) {
        const std::string trouve = r.substr(p, 78);
        std::string nom = ConvertirXYGuid2NomCourbe(trouve);
        valide = valide && !nom.empty();
        if (!valide) return defaut;
        if (enrichir) nom = "#" + nom + "#";
        r = RemplaceTout(std::move(r), trouve, nom);
    }
    return r;
}

std::string TCourbes2D::ListeAbscisses(bool toutAfficher) const {
    std::string r;
    // A flag is needed instead of the position, since the first curves may be skipped as masked
    // and the text must not start with a line break.
    bool premier = true;
    for (const auto& c : FListe) {
        if (!toutAfficher && c->MasquerX()) continue;
        if (!premier) r += "\r\n";
        premier = false;
        r += c->X()->Nom() + "  (de " + c->Y()->NomAvecIndex() + ")";
    }
    return r;
}

// ---- interface

HRESULT TCourbes2D::CreationCourbe2D(const std::string& nom, int32_t nbData, ICourbe2D** out) noexcept {
    // Clearing out first gives the caller a null pointer, not a leftover value, if the work fails.
    // The work sits in SafeCall because an exception leaving a noexcept method would end the
    // program.
    if (out) *out = nullptr;
    return SafeCall([&] { ComOut(out, ComPtr<ICourbe2D>(CreerCourbe2D(nom, nbData).Get())); });
}
HRESULT TCourbes2D::CreationCourbe2DEx(const std::string& nomY, const std::string& nomX, const std::string& uniteY,
                                       const std::string& uniteX, int32_t nbData, WordBool acquise, WordBool avecX,
                                       ICourbe2D** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] {
        ComOut(out, ComPtr<ICourbe2D>(
                        CreerCourbe2DEx(nomY, nomX, uniteY, uniteX, nbData, acquise != 0, avecX != 0).Get()));
    });
}
HRESULT TCourbes2D::Get_Courbe(int32_t index, ICourbe2D** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] { ComOut(out, ComPtr<ICourbe2D>(Element(index))); });
}
HRESULT TCourbes2D::SupprimerCourbe(ICourbe2D* courbe) noexcept {
    return SafeCall([&] {
        SupprimeElement(RechercherCourbe(courbe));
    });
}
HRESULT TCourbes2D::RechercherCourbe(const std::string& nom, ICourbe2D** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] { ComOut(out, ComPtr<ICourbe2D>(Element(RechercherCourbeIndex(nom, false)))); });
}
HRESULT TCourbes2D::RechercherCourbeParIDF(TGUID idf, ICourbe2D** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] {
        // A null identifier finds nothing and is not an error: out stays null.
        if (idf.IsNull()) return;
        for (auto& c : FListe)
            if (c->IDF() == idf) {
                ComOut(out, ComPtr<ICourbe2D>(c.Get()));
                return;
            }
    });
}
HRESULT TCourbes2D::RechercherCourbeEx(const std::string& nomAbscisse, ICourbe2D** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] { ComOut(out, ComPtr<ICourbe2D>(Element(RechercherCourbeIndex(nomAbscisse, true)))); });
}
HRESULT TCourbes2D::ValideNom(const std::string& nom, WordBool abscisse, WordBool* out) noexcept {
    return SafeCall([&] {
        bool valide = false;
        std::string simple = Conversion(nom, valide, false, "");
        ValideNomEx(simple, abscisse != 0);
        // Only true is ever written: a refused name leaves by the exception of ValideNomEx, with
        // out untouched.
        Sortie(out, WB_TRUE);
    });
}
HRESULT TCourbes2D::ProchainNumeroIndex(const std::string& nom, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, ProchainIndex(nom)); });
}
HRESULT TCourbes2D::ProchainNumeroIndexListe(const std::string& noms, int32_t* out) noexcept {
    return SafeCall([&] {
        // Gives one index free for all the names at once: if F would get 3 and G would get 1, the
        // answer is 3. An empty list gives 1.
        int32_t r = 1;
        for (const auto& l : DecoupeLignes(noms)) r = std::max(r, ProchainIndex(l));
        Sortie(out, r);
    });
}
HRESULT TCourbes2D::NomEnDouble(const std::string& nom, WordBool* out) noexcept {
    // Not the opposite of NomUnique: for a name no curve has, both answer false.
    return SafeCall([&] { Sortie(out, ToWordBool(NBCourbeAvecUnNom(nom) > 1)); });
}
HRESULT TCourbes2D::MAJIndexNom(const std::string& nom) noexcept {
    return SafeCall([&] { MAJIndex(nom); });
}
HRESULT TCourbes2D::NomUnique(const std::string& nom, WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, ToWordBool(NBCourbeAvecUnNom(nom) == 1)); });
}
HRESULT TCourbes2D::Dupliquer(ICourbe2D* source) noexcept {
    return SafeCall([&] {
        if (!source) LeveErreurType<EPasDeCourbe>();
        ComPtr<ICourbe1D> sx, sy;
        OleCheck(source->Get_X(sx.Put()));
        OleCheck(source->Get_Y(sy.Put()));
        std::string nomY, nomX, uniteY, uniteX;
        OleCheck(sy->Get_NomAvecIndex(&nomY));
        OleCheck(sx->Get_Nom(&nomX));
        OleCheck(sy->Get_Unite(&uniteY));
        OleCheck(sx->Get_Unite(&uniteX));
        // The source's name comes with its index, and braces are taken out of the copy's name:
        // "F{2}" becomes "Copie de F_2".
        auto nomCopie = [&](std::string modele) {
            const size_t p = modele.find("%s");
            if (p != std::string::npos) modele.replace(p, 2, nomY);
            return RemplaceTout(RemplaceTout(std::move(modele), "}", ""), "{", "_");
        };
        // A translation whose letters a name cannot hold gives way to the French name.
        std::string nom = nomCopie(_("Copie de %s"));
        if (!CaracteresNomAdmis(nom, false)) nom = nomCopie("Copie de %s");
        ComPtr<TCourbe2D> c(Element(AjouteElement()));
        c->Y()->SetNom(nom);
        c->Y()->SetUnite(uniteY);
        c->X()->SetCourbeX(true);
        c->X()->SetNom(nomX);
        c->X()->SetUnite(uniteX);
        c->Y()->SetCouleur(CouleurAuto(false));
        int32_t nbY = 0, nbX = 0, nb = 0;
        OleCheck(sy->Get_NbData(&nbY));
        OleCheck(sx->Get_NbData(&nbX));
        OleCheck(source->NbData(&nb));
        c->Y()->SetNbData(nbY);
        c->X()->SetNbData(nbX);
        PSafeArray ax = nullptr, ay = nullptr;
        OleCheck(sx->Get_Data(&ax));
        OleCheck(sy->Get_Data(&ay));
        // The pointers are taken after both sizes are set, so that they refer to the arrays at
        // their final length.
        double* x = c->X()->Valeurs();
        double* y = c->Y()->Valeurs();
        // The number of points comes from the source curve as a whole, while the arrays are sized
        // from its X and Y separately; nb must exceed neither.
        for (int32_t i = 0; i < nb; ++i) {
            x[i] = (*ax)[static_cast<size_t>(i)];
            y[i] = (*ay)[static_cast<size_t>(i)];
        }
        Avertir(5, "");
    });
}
HRESULT TCourbes2D::ListeNoms(std::string* out) noexcept {
    return SafeCall([&] {
        std::string r;
        for (size_t i = 0; i < FListe.size(); ++i) {
            if (i > 0) r += "\r\n";
            r += FListe[i]->Y()->NomAvecIndex();
        }
        Sortie(out, std::move(r));
    });
}
HRESULT TCourbes2D::FournirListeAbscisse(WordBool tout, std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, ListeAbscisses(tout != 0)); });
}
HRESULT TCourbes2D::Importer(const std::string& nomFichier, const std::string& tag) noexcept {
    return SafeCall([&] {
        // While this flag is up, SetData adds to the list instead of replacing it and Lire sends a
        // notice. It has to come down on failure too, or the next ordinary read would behave as an
        // import.
        fimport = true;
        try {
            Lire(nomFichier, tag);
        } catch (...) {
            fimport = false;
            throw;
        }
        fimport = false;
    });
}
HRESULT TCourbes2D::NouvelleCourbe2D(ICourbe2D** out) noexcept {
    if (out) *out = nullptr;
    // The curve is not put in FListe: searches, name counts and saving do not see it, and it lives
    // only through the references held on it.
    return SafeCall([&] { ComOut(out, ComPtr<ICourbe2D>(new TCourbe2D(this, FParent, 0))); });
}
HRESULT TCourbes2D::NouvelleCourbe1D(ICourbe1D** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] { ComOut(out, ComPtr<ICourbe1D>(new TCourbe1D(this, FParent, 0))); });
}
HRESULT TCourbes2D::Get_StyleDefaut(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, fStyleDefaut); });
}
HRESULT TCourbes2D::Set_StyleDefaut(int32_t v) noexcept {
    return SafeCall([&] { fStyleDefaut = v; });
}
HRESULT TCourbes2D::GetCouleurAuto(TColor* out) noexcept {
    // Asking for the colour uses it up: each call moves the cycle shared with curve creation on by
    // one.
    return SafeCall([&] { Sortie(out, CouleurAuto(false)); });
}
HRESULT TCourbes2D::NomComplexToNomSimple(const std::string& nomComplexe, const std::string& defaut,
                                          std::string* out) noexcept {
    return SafeCall([&] {
        bool valide = false;
        // The validity flag is dropped, so a caller sees an unresolved reference only by getting
        // defaut back.
        Sortie(out, Conversion(nomComplexe, valide, false, defaut));
    });
}
HRESULT TCourbes2D::NomComplexValide(const std::string& nomComplexe, WordBool* out) noexcept {
    return SafeCall([&] {
        bool valide = false;
        Conversion(nomComplexe, valide, false, "");
        Sortie(out, ToWordBool(valide));
    });
}
HRESULT TCourbes2D::NomComplexConversion(const std::string& nomComplexe, WordBool* valide, WordBool enrichir,
                                         const std::string& defaut, std::string* out) noexcept {
    return SafeCall([&] {
        bool v = false;
        std::string r = Conversion(nomComplexe, v, enrichir != 0, defaut);
        Sortie(valide, ToWordBool(v));
        Sortie(out, std::move(r));
    });
}
HRESULT TCourbes2D::MAJNomsComplexes() noexcept {
    return SafeCall([&] { MAJComplexes(); });
}
HRESULT TCourbes2D::NomComplexToNomSimple_Enrichissment(const std::string& nomComplexe, const std::string& defaut,
                                                        std::string* out) noexcept {
    return SafeCall([&] {
        bool valide = false;
        Sortie(out, Conversion(nomComplexe, valide, true, defaut));
    });
}

// ---- XML

const TClasseInfo& TCourbes2D::StaticClassInfo() {
    using P = TPropDoc<TCourbes2D>;
    using C = TCourbes2D;
    static const TClasseInfo info(
        "TCourbes2D", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte("LesCourbes", [](C& c) { return c.GetData(); }, [](C& c, const std::string& s) { c.SetData(s); },
                     true),
            P::Entier("IndexCouleur", [](C& c) { return int64_t{c.FIndexCouleur}; },
                      [](C& c, int64_t v) { c.FIndexCouleur = static_cast<int32_t>(v); }),
        });
    // The list written as TConversionpourXML::From_InterfaceList writes it, each curve in turn.
    static const bool flux = EnregistreFlux<C>(info, "LesCourbes", [](C& c, std::string& s) {
        // With two curves this gives an outer element C whose Nb is 2, holding C0 and C1. SetData
        // depends on this shape: the count is the first quoted text, and the elements are numbered
        // from 0 in order.
        const std::string& lettre = c.fLettrePourFichier;
        s += "<" + lettre + " Nb=\"" + std::to_string(c.FListe.size()) + "\">";
        for (size_t k = 0; k < c.FListe.size(); ++k) {
            AjouteDataXML(*c.FListe[k].Get(), lettre + std::to_string(k), s);
            s += "\r\n";
            TSortieXML::Vide(s);
        }
        s += "</" + lettre + ">";
    });
    (void)flux;
    return info;
}

void TCourbes2D::SetDataXML(const std::string& tag, std::string_view texte) {
    // The closing tag is searched from the opening one on. If either is missing, the manager is
    // left unchanged.
    const size_t d = texte.find("<" + tag);
    const std::string fermante = "</" + tag + ">";
    const size_t f = texte.find(fermante, d == std::string_view::npos ? 0 : d);
    if (d == std::string_view::npos || f == std::string_view::npos) return;
    const std::string_view element = texte.substr(d, f + fermante.size() - d);
    std::string_view liste;
    std::string reste;
    const size_t a = element.find("<LESCOURBES>");
    const size_t b = element.find("</LESCOURBES>");
    if (a != std::string_view::npos && b != std::string_view::npos && a < b) {
        // The markers are 12 and 13 characters long. The list between them is cut out and goes
        // straight to SetData, so the general property reader only gets the small remainder.
        liste = element.substr(a + 12, b - a - 12);
        reste.append(element.substr(0, a));
        reste.append(element.substr(b + 13));
    } else {
        reste = std::string(element);
    }
    // The properties come first because SetData keeps the colour position it finds, and that
    // position is one of them.
    LoadFromXML(tag, reste);
    SetData(liste);
    AfterSet();
}

void TCourbes2D::SetData(std::string_view valeur) {
    const size_t q1 = valeur.find('"');
    const size_t q2 = q1 == std::string_view::npos ? q1 : valeur.find('"', q1 + 1);
    if (q2 == std::string_view::npos) return;
    const std::string texteNb = Trim(valeur.substr(q1 + 1, q2 - q1 - 1));
    if (texteNb.empty()) return;
    int64_t nb = 0;
    {
        // The count is checked in full before the present list is emptied, so a damaged count
        // costs no curve. Eighteen digits always fit in an int64_t, so stoll cannot overflow.
        bool chiffres = true;
        for (char ch : texteNb) chiffres = chiffres && ch >= '0' && ch <= '9';
        // A negative or unreadable count: the list is damaged.
        if (!chiffres || texteNb.size() > 18) throw EErreurXML(i18n::_("Texte XML endommagé : nombre de courbes invalide."));
        nb = std::stoll(texteNb);
    }
    // A count never exceeds the elements the text can hold: each needs its own opening "<C" + number.
    int64_t ouvrantes = 0;
    // The outer element has a space after its C and is not counted. The scan stops once nb
    // openings are seen, since more would change nothing.
    for (size_t p = valeur.find("<C"); p != std::string_view::npos && ouvrantes < nb; p = valeur.find("<C", p + 2))
        if (p + 2 < valeur.size() && valeur[p + 2] >= '0' && valeur[p + 2] <= '9') ++ouvrantes;
    if (ouvrantes < nb) throw EErreurXML(i18n::_("Texte XML endommagé : nombre de courbes invalide."));
    if (!fimport) {
        // ViderListe resets the colour cycle, which would lose the position just read from the
        // document.
        const int32_t position = FIndexCouleur;
        ViderListe();
        FIndexCouleur = position;
    }
    std::vector<TGUID> presents;
    for (const auto& c : FListe) presents.push_back(c->IDF());
    std::vector<std::pair<std::string, std::string>> renommes;
    const size_t premierImporte = FListe.size();
    size_t depuis = 0;
    // Nothing is kept of a list that cannot be read whole.
    struct TAnnule {
        std::vector<ComPtr<TCourbe2D>>& liste;
        size_t garde;
        bool fini = false;
        ~TAnnule() {
            if (fini) return;
            while (liste.size() > garde) {
                liste.back()->CleanBeforeDestroy();
                liste.pop_back();
            }
        }
    } annule{FListe, premierImporte};
    for (int64_t i = 0; i < nb; ++i) {
        const std::string tag = "C" + std::to_string(i);
        ComPtr<TCourbe2D> c(new TCourbe2D(this, FParent, 0));
        // Elements come in order: search from the end of the previous one, else the whole text.
        std::string_view suite = valeur.substr(depuis);
        // Positions found in suite are relative, and base turns them back into positions in
        // valeur: a closing tag at 200 in a suite starting at 500 gives 700. After a fallback to
        // the whole text, base is 0.
        size_t base = depuis;
        if (suite.find("<" + tag + " ") == std::string_view::npos) {
            suite = valeur;
            base = 0;
        }
        c->SetDataXML(tag, suite);
        const size_t fin = suite.find("</" + tag + ">");
        if (fin != std::string_view::npos) depuis = base + fin;
        // Only an import can meet curves already present. The clashing newcomer gets a fresh IDF,
        // and the old and new texts are noted so that references to it can follow. Newcomers join
        // presents as well, so a repeat within the imported list is also caught.
        if (fimport && std::find(presents.begin(), presents.end(), c->IDF()) != presents.end()) {
            const std::string ancien = c->GetIDFText();
            c->Set_IDF(CreeGuid());
            renommes.emplace_back(ancien, c->GetIDFText());
        }
        presents.push_back(c->IDF());
        // The index is computed before the curve joins the list, otherwise it would count itself.
        // With indexes 1 and 2 present it gets 3, whatever number was read.
        c->Y()->SetNumeroIndex(ProchainIndex(c->Y()->Nom()));
        FListe.push_back(c);
    }
    annule.fini = true;
    if (renommes.empty()) return;
    // Done after the reading loop because a curve may refer to one that comes later. Only imported
    // curves are rewritten: those already present mean the curve that kept the old IDF.
    for (size_t k = premierImporte; k < FListe.size(); ++k) {
        for (TCourbe1D* v : {FListe[k]->X(), FListe[k]->Y()}) {
            std::string complexe = v->NomComplexe(), formule = v->Formule();
            for (const auto& [ancien, nouveau] : renommes) {
                complexe = RemplaceTout(std::move(complexe), ancien, nouveau);
                formule = RemplaceTout(std::move(formule), ancien, nouveau);
            }
            if (formule != v->Formule()) OleCheck(v->Set_Formule(formule));
            if (complexe != v->NomComplexe()) v->SetNomComplexe(complexe);
        }
    }
    MAJComplexes();
}

void TCourbes2D::Ecrire(const std::string& nomFichier, const std::string& tag, bool ecraser) {
    EcritDataXML(*this, nomFichier, tag, ecraser);
}

void TCourbes2D::Lire(const std::string& nomFichier, const std::string& tag) {
    TManagerBase::Lire(nomFichier, tag);
    // An ordinary read sends no notice from here.
    if (fimport) Avertir(5, "");
}

namespace {
// Detach gives up the ComPtr's reference without releasing it, so the caller owns the new manager
// and must release it.
IUnknown* FabriqueCourbes2D(IEdition* racine) { return ComPtr<ICourbes2D>(new TCourbes2D(racine)).Detach(); }
// The constructor of this object makes the registration during static initialisation, so the
// factory is known without any call from elsewhere.
const TEnregistreGestionnaire enregistrement(TGestionnaire::Courbes2D, ICourbes2D::IID, &FabriqueCourbes2D);
} // namespace
