/*
 * Manages the displays that tie curves to graphs: an ordered, reference-counted list in which each
 * entry names a curve, an abscissa, a graph and a side. Queries walk that list in order, so a
 * position n depends on insertion order. New curves enter through PlaceCourbe, which picks a graph
 * from the work plan and the active list, then has Place append the display. Set_ListeGraphiques
 * must fill the plan before graphs are activated, since it empties the active list. Loading goes
 * through SetDataXML, which checks the announced count before SetData rebuilds the list.
 */
#include "document/affichages/affichages.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/chaine.h"
#include "core/base/xml/erreurxml.h"
#include "document/base/proprietes.h"
#include "document/gestionnaires.h"
#include "shared/courbes.h"

#include <algorithm>
#include <cmath>
#include <limits>

using i18n::_;
using namespace melvane;

namespace {
// Joins the fields in Get_ListeAffichageText and splits the text given to PlaceCourbe, so both
// sides must keep the same sign. It is a string because the sign takes more than one byte in
// UTF-8.
const std::string Separateur = "¤";

// OR_Indifferant falls to the default branch and accepts both sides, which lets one loop serve the
// total count and the counts by side.
bool Cote(const TAffichage& a, TOptionRecherche option) {
    switch (option) {
    case TOptionRecherche::OR_Principale: return a.FOrdonneePrincipale;
    case TOptionRecherche::OR_Secondaire: return !a.FOrdonneePrincipale;
    default: return true;
    }
}

// A null display leaves out untouched, so callers set it to null first; "not found" is then a null
// pointer rather than an error.
HRESULT SortieAffichage(IAffichage** out, TAffichage* a) {
    return SafeCall([&] {
        if (a) ComOut(out, ComPtr<IAffichage>(a));
    });
}

bool Fini(double v) { return std::isfinite(v); }

// The sensor range of a curve's Y variable, when both bounds are finite.
bool PlageCapteur(ICourbe2D* courbe, double& mini, double& maxi) {
    ComPtr<ICourbe1D> y;
    OleCheck(courbe->Get_Y(y.Put()));
    if (!y) return false;
    OleCheck(y->Get_MinPlageCapteur(&mini));
    OleCheck(y->Get_MaxPlageCapteur(&maxi));
    // Both outputs may already be overwritten when this returns false, so callers must use them
    // only on true. A NaN or infinite bound would spoil the width arithmetic in PlaceCourbe.
    return Fini(mini) && Fini(maxi);
}

// A decimal integer, possibly signed; anything else fails with the run time's conversion message.
int32_t EntierStrict(const std::string& texte) {
    const std::string t = Trim(texte);
    // Eleven characters hold the longest int32 text, "-2147483648", and keep std::stoll far from
    // overflow. "99999999999" also passes here and is then refused by the range test below.
    bool ok = !t.empty() && t.size() <= 11;
    size_t debut = (ok && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    // A lone sign is refused here: for "+", debut is 1 and equals the size.
    ok = ok && debut < t.size();
    for (size_t i = debut; ok && i < t.size(); ++i) ok = t[i] >= '0' && t[i] <= '9';
    long long v = ok ? std::stoll(t) : 0;
    if (!ok || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        std::string m = _("« %s » n'est pas une valeur entière correcte");
        // The message quotes the text as received, before trimming. Translations of this message
        // must keep the "%s", because replace needs a valid position.
        m.replace(m.find("%s"), 2, texte);
        throw EConvertError(m);
    }
    return static_cast<int32_t>(v);
}
} // namespace

// The same stem is written out in NombreListe and SetData when they look for the numbered
// elements, so a change here must be made there too.
TAffichages::TAffichages(IEdition* parent) : TManagerBase(parent) { fLettrePourFichier = "AFFICHAGE"; }

TAffichages::~TAffichages() = default;

void TAffichages::DoCleanBeforeDestroy() {
    // Displays are reference-counted and may be held elsewhere after the manager goes, so their
    // link back is cut while the list can still be walked.
    for (auto& a : FListe) a->FParent = nullptr;
    TManagerBase::DoCleanBeforeDestroy();
}

void TAffichages::Notifie() {
    // Without a parent the change passes silently; with one, a failure code from it becomes an
    // exception in the caller.
    if (FParent) OleCheck(FParent->Avertir(0, 0, "", 1));
}

// The result can be null, with no parent or no curve collection for instance, so each caller tests
// it before use.
ComPtr<ICourbe2D> TAffichages::Courbe2D(const TGUID& idf) const {
    ComPtr<ICourbe2D> c;
    if (!FParent) return c;
    ComPtr<ICourbes2D> courbes;
    OleCheck(FParent->Courbes(courbes.Put()));
    if (courbes) OleCheck(courbes->RechercherCourbeParIDF(idf, c.Put()));
    return c;
}

// Appends a display that has only been through Init and returns its index. Nothing is notified,
// unlike on removal, and SetData relies on the index to fill the new entry.
int32_t TAffichages::AjouteElement() {
    ComPtr<TAffichage> a(new TAffichage());
    a->Init(this);
    FListe.push_back(a);
    return NbElement() - 1;
}

void TAffichages::SupprimeElement(int32_t index) {
    // An index outside the list is ignored without error or notification.
    if (index < 0 || index >= NbElement()) return;
    // The link is cut before the base removes the entry, while the list still gives access to the
    // display.
    FListe[static_cast<size_t>(index)]->FParent = nullptr;
    TManagerBase::SupprimeElement(index);
    Notifie();
}

int32_t TAffichages::NbAffichage(const TGUID& graphique, TOptionRecherche option) const {
    int32_t n = 0;
    for (const auto& a : FListe)
        if (a->Graphique() == graphique && Cote(*a, option)) ++n;
    return n;
}

// Counts matches from 0 in list order; n is decremented only when graph and side both match,
// thanks to the short-circuit. With sides principal, secondary, principal on one graph, n = 1 on
// OR_Principale gives the third display. The pointer is borrowed from the list and must not be
// kept across a removal.
TAffichage* TAffichages::AffichageGraphique(const TGUID& graphique, int32_t n, TOptionRecherche option) const {
    if (n < 0) return nullptr;
    for (const auto& a : FListe)
        if (a->Graphique() == graphique && Cote(*a, option) && n-- == 0) return a.Get();
    return nullptr;
}

// Matches the drawn curve only; a display that uses this curve just as its abscissa is not
// counted.
TAffichage* TAffichages::AffichageCourbe(const TGUID& courbe, int32_t n) const {
    if (n < 0) return nullptr;
    for (const auto& a : FListe)
        if (a->Courbe() == courbe && n-- == 0) return a.Get();
    return nullptr;
}

bool TAffichages::GraphiqueActif(const TGUID& graphique) const {
    // The active list holds text, so each entry is converted and the comparison is made on
    // identifiers rather than on spelling.
    return std::any_of(FListeGraphiqueActif.begin(), FListeGraphiqueActif.end(),
                       [&](const std::string& g) { return TFctGuid::StringToGuidSecurise(g) == graphique; });
}

bool TAffichages::GraphiqueActif(const std::string& graphique) const {
    return GraphiqueActif(TFctGuid::StringToGuidSecurise(graphique));
}

// Ranks the active graphs by their place in the work plan, not by activation. With a plan A, B, C
// and C activated before A, k = 0 gives A, k = 1 gives C and k = 2 gives GUID_NULL. An active
// graph absent from the plan is never returned, although nbGraphiqueActif counts it.
TGUID TAffichages::listeGraphiqueActif(int32_t k) const {
    for (const std::string& entree : FTableauIdfGraphique) {
        if (Trim(entree).empty() || !GraphiqueActif(entree)) continue;
        if (k-- == 0) return TFctGuid::StringToGuidSecurise(entree);
    }
    return GUID_NULL;
}

// Uses activation order, unlike listeGraphiqueActif: the back of the list is the graph activated
// last. An empty list raises an error instead of giving a null identifier.
TGUID TAffichages::DernierGraphiqueActifAjoute() const {
    if (FListeGraphiqueActif.empty()) LeveErreurNiveau1(_("Aucun graphique n'est affiché"));
    return TFctGuid::StringToGuidSecurise(FListeGraphiqueActif.back());
}

std::string TAffichages::UnTypeDeCapteurSurGraphique2D(const TGUID& graphique, bool aOrdonnePrincipale,
                                                      bool aTravailSurClass, const std::string& aTexteVierge,
                                                      const std::string& aTexteMultiple) const {
    // The blank text doubles as the "nothing found yet" state. PlaceCourbe uses this by passing
    // the wanted type as blank text: an empty side then answers with that very type and counts as
    // a match.
    std::string resultat = aTexteVierge;
    const TOptionRecherche cote = aOrdonnePrincipale ? TOptionRecherche::OR_Principale : TOptionRecherche::OR_Secondaire;
    for (const auto& a : FListe) {
        if (!(a->Graphique() == graphique) || !Cote(*a, cote)) continue;
        // A display whose curve is gone says nothing about the graph.
        ComPtr<ICourbe2D> c = Courbe2D(a->Courbe());
        if (!c) continue;
        std::string texte;
        if (aTravailSurClass) {
            TGUID classe;
            OleCheck(c->Get_ClassDeCourbe(&classe));
            texte = GUIDToString(classe);
        } else {
            OleCheck(c->Get_IDFCapteur(&texte));
        }
        // A curve without a sensor text is passed over, so it neither sets the type nor makes the
        // graph multiple.
        if (texte.empty()) continue;
        if (resultat == aTexteVierge) {
            resultat = texte;
        } else if (resultat != texte) {
            // One differing type settles the answer: types A, A, B give A, A, then the multiple
            // text, and the rest of the list no longer matters.
            resultat = aTexteMultiple;
            break;
        }
    }
    return resultat;
}

std::string TAffichages::UniteAbscisse(const TGUID& courbe, const TGUID& abscisse, bool abscisseIsY) const {
    // A null abscissa means the curve supplies its own variable; abscisseIsY then chooses between
    // the Y and the X of whichever curve was retained.
    ComPtr<ICourbe2D> c = Courbe2D(abscisse.IsNull() ? courbe : abscisse);
    if (!c) return {};
    ComPtr<ICourbe1D> v;
    OleCheck(abscisseIsY ? c->Get_Y(v.Put()) : c->Get_X(v.Put()));
    std::string unite;
    if (v) OleCheck(v->Get_Unite(&unite));
    return Trim(unite);
}

bool TAffichages::AbscisseConvient(const TGUID& graphique, bool principale, const std::string& unite) const {
    // The first display of the side stands for the whole side; later ones are not examined.
    TAffichage* a = AffichageGraphique(graphique, 0, principale ? TOptionRecherche::OR_Principale
                                                                : TOptionRecherche::OR_Secondaire);
    if (unite.empty() || !a) return true;
    // An abscissa equal to the curve means the curve is drawn against its own X. Otherwise the
    // abscissa is another curve and its Y variable supplies the unit, hence !propre as the last
    // argument.
    const bool propre = a->Abscisse() == a->Courbe();
    const std::string uniteGraphique = UniteAbscisse(propre ? a->Courbe() : a->Abscisse(), TGUID{}, !propre);
    if (uniteGraphique.empty()) return true;
    const TGUID x = TFctGuid::StringToGuidSecurise(unite), y = TFctGuid::StringToGuidSecurise(uniteGraphique);
    // Units can be identifiers or free text. When both convert to non-null identifiers these
    // decide, otherwise the trimmed texts must be identical.
    if (!x.IsNull() && !y.IsNull()) return x == y;
    return unite == uniteGraphique;
}

bool TAffichages::ActiveUnGraphique() {
    if (!FParent) return false;
    // Notification 35 asks the parent for a graph. Only S_OK counts as agreement; any other code
    // gives false and raises nothing, unlike Notifie.
    return FParent->Avertir(0, 0, "", 35) == S_OK;
}

bool TAffichages::CaracteristiqueAbscisseSelongraphique2D(const TGUID& graphique, std::string& nom,
                                                         std::string& unite, std::string& idfAbscisse) const {
    // The first display on either side speaks for the graph. When there is no display, curve or
    // variable, the method returns false before writing to any of the three strings.
    TAffichage* a = AffichageGraphique(graphique, 0, TOptionRecherche::OR_Indifferant);
    if (!a) return false;
    const bool propre = a->Abscisse() == a->Courbe();
    ComPtr<ICourbe2D> c = Courbe2D(propre ? a->Courbe() : a->Abscisse());
    if (!c) return false;
    ComPtr<ICourbe1D> v;
    OleCheck(propre ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
    if (!v) return false;
    OleCheck(v->Get_Nom(&nom));
    OleCheck(v->Get_Unite(&unite));
    // The null identifier tells the caller that the curve is drawn against its own X.
    idfAbscisse = propre ? GUIDToString(GUID_NULL) : GUIDToString(a->Abscisse());
    return true;
}

// ---- IAffichages

HRESULT TAffichages::RechercherAffichage(TGUID idfGraphique, TGUID idfCourbe, TGUID* out) noexcept {
    return SafeCall([&] {
        // GUID_NULL is the answer when the pair is not displayed; if it is displayed several
        // times, the first in the list wins.
        TGUID r = GUID_NULL;
        for (const auto& a : FListe)
            if (a->Graphique() == idfGraphique && a->Courbe() == idfCourbe) {
                r = a->IDF();
                break;
            }
        if (out) *out = r;
    });
}

HRESULT TAffichages::Get_Affichage(int32_t index, IAffichage** out) noexcept {
    if (out) *out = nullptr;
    return SortieAffichage(out, Element(index));
}

HRESULT TAffichages::Get_AffichageParIDF(TGUID idf, IAffichage** out) noexcept {
    if (out) *out = nullptr;
    return SortieAffichage(out, Element(IndexIDFElement(idf)));
}

HRESULT TAffichages::Get_AffichageGraphique(TGUID idfGraphique, int32_t n, IAffichage** out) noexcept {
    if (out) *out = nullptr;
    return SortieAffichage(out, AffichageGraphique(idfGraphique, n, TOptionRecherche::OR_Indifferant));
}

HRESULT TAffichages::Get_AffichageGraphiquePrincipale(TGUID idfGraphique, int32_t n, IAffichage** out) noexcept {
    if (out) *out = nullptr;
    return SortieAffichage(out, AffichageGraphique(idfGraphique, n, TOptionRecherche::OR_Principale));
}

HRESULT TAffichages::Get_AffichageGraphiqueSecondaire(TGUID idfGraphique, int32_t n, IAffichage** out) noexcept {
    if (out) *out = nullptr;
    return SortieAffichage(out, AffichageGraphique(idfGraphique, n, TOptionRecherche::OR_Secondaire));
}

HRESULT TAffichages::Get_AffichageCourbe(TGUID idfCourbe, int32_t n, IAffichage** out) noexcept {
    if (out) *out = nullptr;
    return SortieAffichage(out, AffichageCourbe(idfCourbe, n));
}

HRESULT TAffichages::NbAffichageOrdonneePrincipale(TGUID idfGraphique, int32_t* out) noexcept {
    return SafeCall([&] {
        if (out) *out = NbAffichage(idfGraphique, TOptionRecherche::OR_Principale);
    });
}

HRESULT TAffichages::NbAffichageOrdonneeSecondaire(TGUID idfGraphique, int32_t* out) noexcept {
    return SafeCall([&] {
        if (out) *out = NbAffichage(idfGraphique, TOptionRecherche::OR_Secondaire);
    });
}

HRESULT TAffichages::NbAffichage(TGUID idfGraphique, int32_t* out) noexcept {
    return SafeCall([&] {
        if (out) *out = NbAffichage(idfGraphique, TOptionRecherche::OR_Indifferant);
    });
}

HRESULT TAffichages::RetirerGraphique(TGUID idfGraphique) noexcept {
    return SafeCall([&] {
        const int32_t n = NbAffichage(idfGraphique, TOptionRecherche::OR_Indifferant);
        // Going from the last match down keeps the remaining ranks valid: with three displays,
        // removing rank 2 leaves ranks 0 and 1 where they were. Counting upwards would skip
        // entries.
        for (int32_t k = n - 1; k >= 0; --k) {
            TAffichage* a = AffichageGraphique(idfGraphique, k, TOptionRecherche::OR_Indifferant);
            if (a) SupprimeParIDF(a->IDF());
        }
        // A graph that showed nothing leaves the document as it was.
        if (n > 0) Notifie();
    });
}

HRESULT TAffichages::RetirerCourbe(TGUID idfCourbe) noexcept {
    return SafeCall([&] {
        for (int32_t i = NbElement() - 1; i >= 0; --i) {
            TAffichage* a = FListe[static_cast<size_t>(i)].Get();
            // A curve may also serve as the abscissa of others, and those displays go with it
            // because they would lose their horizontal variable.
            if (a->Courbe() == idfCourbe || a->Abscisse() == idfCourbe) {
                a->FParent = nullptr;
                // Erasing directly rather than through SupprimeElement gives one notification at
                // the end instead of one per display. The descending index keeps the positions
                // still to visit unchanged.
                FListe.erase(FListe.begin() + i);
            }
        }
        Notifie();
    });
}

HRESULT TAffichages::AbscisseDifferente(TGUID idfGraphique, TGUID idfAbscisse, WordBool x) noexcept {
    return SafeCall([&] {
        for (int32_t i = NbElement() - 1; i >= 0; --i) {
            TAffichage* a = FListe[static_cast<size_t>(i)].Get();
            // Both sides of the graph take the new abscissa, since the side is not tested.
            if (!(a->Graphique() == idfGraphique)) continue;
            a->FIDFAbscisee.Set(idfAbscisse);
            // The flag is the inverse of the argument: x = 0 selects the Y variable of the
            // abscissa curve, any other value its X.
            a->FIDFAbscisee_IsY = x == 0;
        }
        Notifie();
    });
}

// The identifier argument is ignored and the displays of all graphs are covered. Each line holds
// the display's text, curve, abscissa and two 0/1 flags.
HRESULT TAffichages::Get_ListeAffichageText(TGUID, std::string* out) noexcept {
    if (out) out->clear();
    return SafeCall([&] {
        std::vector<std::string> cles;
        std::string texte;
        for (const auto& a : FListe) {
            // Skips the plain case, a curve drawn against its own X with neither flag set, so that
            // only special pairings are listed.
            if (a->Abscisse() == a->Courbe() && !a->FIDFCourbe2D_IsX && !a->FIDFAbscisee_IsY) continue;
            const std::string cle = GUIDToString(a->Courbe()) + Separateur + GUIDToString(a->Abscisse()) + Separateur +
                                    (a->FIDFCourbe2D_IsX ? "1" : "0") + Separateur + (a->FIDFAbscisee_IsY ? "1" : "0");
            // The same pairing on several graphs gives one line, carrying the text of the first
            // display that has it.
            if (std::find(cles.begin(), cles.end(), cle) != cles.end()) continue;
            cles.push_back(cle);
            texte += a->GetIDFText() + Separateur + cle + "\r\n";
        }
        if (out) *out = std::move(texte);
    });
}

HRESULT TAffichages::RetireAbscisseDifferente(TGUID idfGraphique) noexcept {
    return SafeCall([&] {
        // These references keep the old displays alive after removal, because their fields are
        // read again to build the replacements.
        std::vector<ComPtr<TAffichage>> collectes;
        for (int32_t i = NbElement() - 1; i >= 0; --i)
            if (FListe[static_cast<size_t>(i)]->Graphique() == idfGraphique)
                collectes.insert(collectes.begin(), FListe[static_cast<size_t>(i)]);
        for (auto it = collectes.rbegin(); it != collectes.rend(); ++it) SupprimeParIDF((*it)->IDF());
        bool echec = false;
        for (const auto& ancien : collectes) {
            try {
                // The curve becomes its own abscissa with both flags cleared, while graph, side
                // and prefix are kept. Replacements go to the end of the list in their former
                // relative order.
                Place(ancien->Courbe(), ancien->Courbe(), ancien->Graphique(), ancien->FOrdonneePrincipale,
                      ancien->FPrefixeUnite, false, false);
            } catch (...) {
                // One failure does not stop the loop: the remaining curves are still put back
                // before the error is raised.
                echec = true;
            }
        }
        if (echec) LeveErreurNiveau3(_("Certaines courbes ont dû être retirés (abscisse différente)"));
        Notifie();
    });
}

HRESULT TAffichages::TypeCapteurGraphique(TGUID idfGraphique, std::string* out) noexcept {
    if (out) out->clear();
    return SafeCall([&] {
        // Only the principal side is examined, by sensor and not by class. An inactive graph is
        // reported as such even if it still has displays.
        std::string r = GraphiqueActif(idfGraphique)
                            ? UnTypeDeCapteurSurGraphique2D(idfGraphique, true, false, "VIERGE", "MULTIPLE")
                            : std::string("INACTIF");
        if (out) *out = std::move(r);
    });
}

HRESULT TAffichages::DesactiveGraphique(TGUID idfGraphique) noexcept {
    return SafeCall([&] {
        // Only the active list changes; the graph keeps its displays and its place in the work
        // plan.
        std::erase_if(FListeGraphiqueActif,
                      [&](const std::string& g) { return TFctGuid::StringToGuidSecurise(g) == idfGraphique; });
    });
}

HRESULT TAffichages::ActiveGraphique(TGUID idfGraphique) noexcept {
    return SafeCall([&] {
        // Each graph appears at most once. Activating one that is already active does not move it
        // to the back, so DernierGraphiqueActifAjoute keeps its answer.
        if (!GraphiqueActif(idfGraphique)) FListeGraphiqueActif.push_back(GUIDToString(idfGraphique));
    });
}

// Takes one graph per line, with CRLF or LF endings. A blank line in the middle keeps its slot
// empty, while a final line break adds none: "A\r\nB\r\n" fills two slots.
HRESULT TAffichages::Set_ListeGraphiques(const std::string& texte) noexcept {
    return SafeCall([&] {
        std::vector<std::string> lignes;
        size_t debut = 0;
        while (debut < texte.size()) {
            size_t fin = texte.find('\n', debut);
            if (fin == std::string::npos) fin = texte.size();
            std::string ligne = texte.substr(debut, fin - debut);
            if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
            lignes.push_back(Trim(ligne));
            debut = fin + 1;
        }
        // The size is checked before anything is cleared, so a text with nine lines is refused and
        // the previous plan and active list stay as they were.
        if (lignes.size() > FTableauIdfGraphique.size())
            LeveErreurNiveau1(_("Le plan de travail ne peut pas avoir plus de 8 graphiques"));
        FListeGraphiqueActif.clear();
        FTableauIdfGraphique.fill(std::string());
        for (size_t i = 0; i < lignes.size(); ++i) FTableauIdfGraphique[i] = lignes[i];
    });
}

// ---- Placing a curve

TAffichage* TAffichages::Place(const TGUID& courbe, const TGUID& abscisse, const TGUID& graphique, bool principale,
                               int32_t prefixe, bool courbeIsX, bool abscisseIsY) {
    // Neither the graph nor a duplicate is checked: placing the same curve twice gives two
    // displays. Notification is left to the caller.
    ComPtr<TAffichage> a(new TAffichage());
    a->Init(this);
    a->FIDFCourbe2D.Set(courbe);
    a->FIDFGraphique.Set(graphique);
    a->FOrdonneePrincipale = principale;
    a->FPrefixeUnite = prefixe;
    a->FIDFAbscisee.Set(abscisse);
    a->FIDFCourbe2D_IsX = courbeIsX;
    a->FIDFAbscisee_IsY = abscisseIsY;
    // The list takes its own reference, which keeps the returned raw pointer valid once the local
    // one is released.
    FListe.push_back(a);
    return a.Get();
}

// The displays of the reference are taken before any is made, so that placing the reference curve
// beside itself ends (one new display per display it had).
TAffichage* TAffichages::PlaceAupresDe(const TGUID& courbe, const TGUID& abscisse, const TGUID& reference,
                                       bool courbeIsX, bool abscisseIsY) {
    std::vector<ComPtr<TAffichage>> modeles;
    for (const auto& a : FListe)
        if (a->Courbe() == reference) modeles.push_back(a);
    TAffichage* resultat = nullptr;
    for (const auto& d : modeles) {
        // A reference drawn against its own X lets the new curve use the requested abscissa;
        // otherwise the reference's abscissa wins, so that both curves share the same axis.
        const TGUID abs = d->Abscisse() == d->Courbe() ? abscisse : d->Abscisse();
        resultat = Place(courbe, abs, d->Graphique(), d->FOrdonneePrincipale, 0, courbeIsX, abscisseIsY);
    }
    // Null when the reference has no display; otherwise the last one made, even if the curve was
    // placed on several graphs.
    return resultat;
}

// The mode sets both the meaning of texte and the search: 0 takes the first active graph, 1 looks
// for a free side, 2 follows a reference curve, 3 and 4 match a sensor or a class, and 7 names the
// graph. An unknown mode, or a search that places nothing, leaves out null without raising an
// error.
HRESULT TAffichages::PlaceCourbe(TGUID idfCourbe, TGUID idfAbscisse, int32_t mode, const std::string& texte,
                                 WordBool ordonneeSecondairePossible, WordBool surSecondaire, WordBool courbeIsX,
                                 WordBool abscisseIsY, IAffichage** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] {
        const bool flag1 = ordonneeSecondairePossible != 0, flag2 = surSecondaire != 0;
        const bool fx = courbeIsX != 0, fy = abscisseIsY != 0;
        TAffichage* resultat = nullptr;
        // Asks for a graph and then takes the one activated last, so the parent must have
        // activated it by the time the call returns. If no graph is active even then,
        // DernierGraphiqueActifAjoute raises an error.
        auto surNouveau = [&] {
            ActiveUnGraphique();
            return Place(idfCourbe, idfAbscisse, DernierGraphiqueActifAjoute(), !flag2, 0, fx, fy);
        };
        switch (mode) {
        case 0:
            if (FListeGraphiqueActif.empty()) ActiveUnGraphique();
            resultat = Place(idfCourbe, idfAbscisse, PremierGraphiqueActif(), !flag2, 0, fx, fy);
            break;
        case 1: {
            const TGUID reference = TFctGuid::StringToGuidSecurise(texte);
            // The reference is used only if it is displayed at least once; otherwise the search
            // for a free side takes over.
            if (!Trim(texte).empty() && AffichageCourbe(reference, 0)) {
                resultat = PlaceAupresDe(idfCourbe, idfAbscisse, reference, fx, fy);
                break;
            }
            for (int32_t k = 0; k < nbGraphiqueActif() && !resultat; ++k) {
                const TGUID g = listeGraphiqueActif(k);
                const int32_t nbP = NbAffichage(g, TOptionRecherche::OR_Principale);
                const int32_t nbS = NbAffichage(g, TOptionRecherche::OR_Secondaire);
                // surSecondaire takes precedence and needs only an empty secondary side. Without
                // it, an empty principal side is preferred, and the secondary serves if allowed:
                // two principal curves, no secondary one and flag1 set put the curve on the
                // secondary side.
                if (flag2) {
                    if (nbS == 0) resultat = Place(idfCourbe, idfAbscisse, g, false, 0, fx, fy);
                } else if (nbP == 0) {
                    resultat = Place(idfCourbe, idfAbscisse, g, true, 0, fx, fy);
                } else if (flag1 && nbS == 0) {
                    resultat = Place(idfCourbe, idfAbscisse, g, false, 0, fx, fy);
                }
            }
            if (!resultat) resultat = surNouveau();
            break;
        }
        case 2:
            resultat = PlaceAupresDe(idfCourbe, idfAbscisse, TFctGuid::StringToGuidSecurise(texte), fx, fy);
            break;
        case 3:
        case 4: {
            // The first part is the wanted type, the second a reference curve. Types are compared
            // as text, so in mode 4 the first part must be written the way GUIDToString writes a
            // class.
            const std::string s = TChaine::Partie(texte, 1, Separateur);
            const std::string r = TChaine::Partie(texte, 2, Separateur);
            const TGUID reference = TFctGuid::StringToGuidSecurise(r);
            if (!r.empty() && AffichageCourbe(reference, 0)) {
                resultat = PlaceAupresDe(idfCourbe, idfAbscisse, reference, fx, fy);
                break;
            }
            const bool parClasse = mode == 4;
            // The new curve's width, when its sensor range is finite.
            double largeur = 0;
            bool largeurConnue = false;
            if (ComPtr<ICourbe2D> c = Courbe2D(idfCourbe)) {
                double mini, maxi;
                if (PlageCapteur(c.Get(), mini, maxi)) {
                    largeur = maxi - mini;
                    largeurConnue = true;
                }
            }
            const std::string unite = UniteAbscisse(idfCourbe, idfAbscisse, fy);
            bool memeAbscisse = false;
            for (int32_t k = 0; k < nbGraphiqueActif() && !resultat; ++k) {
                const TGUID g = listeGraphiqueActif(k);
                // A side whose curves are drawn against another abscissa unit does not match.
                const bool abscisseP = AbscisseConvient(g, true, unite);
                const bool abscisseS = AbscisseConvient(g, false, unite);
                const int32_t nbP = NbAffichage(g, TOptionRecherche::OR_Principale);
                const int32_t nbS = NbAffichage(g, TOptionRecherche::OR_Secondaire);
                // Becomes true as soon as one visited graph is empty or has a side with a suitable
                // abscissa. The count tests are needed because AbscisseConvient also accepts a
                // side without displays.
                memeAbscisse = memeAbscisse || (nbP == 0 && nbS == 0) || (nbP > 0 && abscisseP) || (nbS > 0 && abscisseS);
                // The type s is passed as the blank text, so an empty side matches; a side with
                // mixed types gives an empty text, which differs from any non-empty s.
                const bool principaleOk = abscisseP && UnTypeDeCapteurSurGraphique2D(g, true, parClasse, s, "") == s;
                const bool secondaireOk = abscisseS && UnTypeDeCapteurSurGraphique2D(g, false, parClasse, s, "") == s;
                bool convient = flag2 ? secondaireOk : (principaleOk || (flag1 && secondaireOk));
                // A matching type is not enough: very different scales would flatten one of the
                // curves. The principal curves supply the comparison, whichever side matched.
                if (convient && NbAffichage(g, TOptionRecherche::OR_Principale) > 0) {
                    double haut = -std::numeric_limits<double>::infinity();
                    double bas = std::numeric_limits<double>::infinity();
                    bool plage = false;
                    for (const auto& a : FListe) {
                        if (!(a->Graphique() == g) || !a->FOrdonneePrincipale) continue;
                        ComPtr<ICourbe2D> c = Courbe2D(a->Courbe());
                        double mini, maxi;
                        if (!c || !PlageCapteur(c.Get(), mini, maxi)) continue;
                        haut = std::max(haut, maxi);
                        bas = std::min(bas, mini);
                        plage = true;
                    }
                    const double etendue = plage ? haut - bas : 0.0;
                    // Refuses a ratio above 100 in either direction. Against an extent of 1000, a
                    // width of 5 fails since 500 < 1000, while 20 passes since 2000 is not below
                    // it. An unknown width or a zero extent skips the test.
                    if (largeurConnue && etendue != 0 && (100 * largeur < etendue || 100 * etendue < largeur))
                        convient = false;
                }
                if (!convient) continue;
                // The principal side wins when both match; the secondary is used on request, or
                // when it alone matched and is allowed.
                const bool secondaire = flag2 || (flag1 && !principaleOk);
                resultat = Place(idfCourbe, idfAbscisse, g, !secondaire, 0, fx, fy);
            }
            // With a reference, a graph showing curves of the same abscissa (or none) that does not
            // suit keeps the curve off the graphs; with no such graph left, a new one is made.
            if (!resultat && !(mode == 3 && !r.empty() && memeAbscisse)) resultat = surNouveau();
            break;
        }
        case 7: {
            // The graph is named outright and need not be active or in the plan. Both parts are
            // converted before Place is called, so a malformed prefix adds no display; an empty
            // one means 0.
            const TGUID g = StringToGuidStrict(TChaine::Partie(texte, 1, Separateur));
            const std::string p = TChaine::Partie(texte, 2, Separateur);
            const int32_t prefixe = p.empty() ? 0 : EntierStrict(p);
            resultat = Place(idfCourbe, idfAbscisse, g, !flag2, prefixe, fx, fy);
            break;
        }
        default: break;
        }
        if (resultat) ComOut(out, ComPtr<IAffichage>(resultat));
    });
}

// ---- XML

namespace {
// The count a display list's text announces (-1 without one: nothing is read), and how many of its
// elements the text holds, counted up to that count (each opens with "<AFFICHAGE" and a digit).
struct TNombreListe {
    int64_t Annonce = -1;
    int64_t Presents = 0;
    bool Lisible = true; // a count of digits only
};
TNombreListe NombreListe(std::string_view valeur) {
    TNombreListe r;
    // The count is the text between the first two quotes. If the quotes are missing or enclose
    // nothing, Annonce stays at -1, which SetData takes as "leave the list alone".
    const size_t q1 = valeur.find('"');
    const size_t q2 = q1 == std::string_view::npos ? q1 : valeur.find('"', q1 + 1);
    if (q2 == std::string_view::npos) return r;
    const std::string texteNb = Trim(std::string(valeur.substr(q1 + 1, q2 - q1 - 1)));
    if (texteNb.empty()) return r;
    // Nine digits at most keep the count within int32. A sign is not a digit, so "-1" is
    // unreadable and gives 0 with Lisible false.
    r.Lisible = texteNb.size() <= 9;
    for (char ch : texteNb) r.Lisible = r.Lisible && ch >= '0' && ch <= '9';
    r.Annonce = r.Lisible ? std::stoll(texteNb) : 0;
    for (size_t p = valeur.find("<AFFICHAGE"); p != std::string_view::npos && r.Presents < r.Annonce;
         p = valeur.find("<AFFICHAGE", p + 10))
        if (p + 10 < valeur.size() && valeur[p + 10] >= '0' && valeur[p + 10] <= '9') ++r.Presents;
    return r;
}
} // namespace

void TAffichages::SetDataXML(const std::string& tag, std::string_view texte) {
    // A list whose count its text cannot hold (negative, unreadable, above its elements) is damaged:
    // nothing of it is read.
    const size_t d = texte.find("<" + tag);
    const size_t f = d == std::string_view::npos ? d : texte.find("</" + tag + ">", d);
    const std::string_view ouvrante = "<LISTEAFFICHAGETEXT>";
    const size_t a = f == std::string_view::npos ? f : texte.find(ouvrante, d);
    const size_t b = a == std::string_view::npos ? a : texte.find("</LISTEAFFICHAGETEXT>", a);
    // The list must close before the end of this block; one found further on belongs to another
    // part of the text and is not checked here.
    if (b != std::string_view::npos && b < f) {
        const TNombreListe n = NombreListe(texte.substr(a + ouvrante.size(), b - a - ouvrante.size()));
        // The check comes before the base reads anything, so a damaged text raises the error with
        // the current displays intact. A missing count gives 0 < -1, which is false, and passes.
        if (!n.Lisible || n.Presents < n.Annonce)
            throw EErreurXML(i18n::_("Texte XML endommagé : nombre d'affichages invalide."));
    }
    TManagerBase::SetDataXML(tag, texte);
}

void TAffichages::SetData(const std::string& valeur) {
    const TNombreListe n = NombreListe(valeur);
    // Returns before the clearing loop, so a text without a count keeps the existing displays,
    // whereas a count of 0 removes them all.
    if (n.Annonce < 0) return;
    // Never more than the elements the text holds.
    const int64_t nb = std::min(n.Annonce, n.Presents);
    for (int32_t i = NbElement() - 1; i >= 0; --i) SupprimeElement(i);
    for (int64_t i = 0; i < nb; ++i) {
        // The element's own tag, not a longer one that starts the same ("AFFICHAGE1" / "AFFICHAGE10").
        const std::string tag = "AFFICHAGE" + std::to_string(i);
        // The search restarts from the beginning for each number, so the list follows the
        // numbering even if the elements are stored in another order.
        size_t d = valeur.find("<" + tag);
        while (d != std::string::npos && d + 1 + tag.size() < valeur.size() &&
               valeur[d + 1 + tag.size()] >= '0' && valeur[d + 1 + tag.size()] <= '9')
            d = valeur.find("<" + tag, d + 1);
        TAffichage* a = Element(AjouteElement());
        // An element whose number is absent still gets a display, left as Init made it, so later
        // ones keep their index.
        if (d != std::string::npos) a->SetDataXML(tag, std::string_view(valeur).substr(d));
    }
}

const TClasseInfo& TAffichages::StaticClassInfo() {
    using P = TPropDoc<TAffichages>;
    using C = TAffichages;
    // Built once, on the first call. The property goes through GetData and SetData, not
    // Get_ListeAffichageText, and its name in capitals is the tag SetDataXML searches for, so the
    // two must change together.
    static const TClasseInfo info(
        "TAffichages", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte("ListeAffichageText", [](C& c) { return c.GetData(); },
                     [](C& c, const std::string& s) { c.SetData(s); }, true),
        });
    return info;
}

namespace {
// Detach hands the only reference to the caller, who must release it.
IUnknown* FabriqueAffichages(IEdition* racine) { return ComPtr<IAffichages>(new TAffichages(racine)).Detach(); }
// Registration happens in this object's constructor, during static initialisation, so no explicit
// call is needed.
const TEnregistreGestionnaire enregistrement(TGestionnaire::Affichages, IAffichages::IID, &FabriqueAffichages);
} // namespace
