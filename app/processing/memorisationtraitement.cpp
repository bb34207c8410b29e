/*
 * Remembers, for each combination of source curve, abscissa curve and supplement text, the second
 * source, result curve and parameter text of a processing, and creates or updates that result. The
 * history is four parallel string lists in which one index is one entry, and an entry being
 * written moves to index 0. Changing the source, its abscissa or the supplement changes the key
 * and looks the result up again. ValidationDuTraitement then makes or refreshes the result curve
 * and records it under that key. Other methods build names, find the graph that shows the source
 * and set its axes.
 */
#include "app/processing/memorisationtraitement.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/servicesgraphe.h"
#include "app/processing/plantraitement.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/lignes.h"
#include "shared/affichages.h"
#include "shared/safecall.h"

#include <algorithm>
#include <cmath>

namespace {

const std::string kCRLF = "\r\n";
// Stands for a line break inside one entry of FListeData, so that an entry of several lines still
// takes a single line when Joindre writes the list.
const std::string kSep = "¤";

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. An empty search text would match at every position and the loop would not
// end, hence the early return.
std::string Remplace(std::string t, const std::string& de, const std::string& par) {
    if (de.empty()) return t;
    for (size_t p = t.find(de); p != std::string::npos; p = t.find(de, p + par.size()))
        t.replace(p, de.size(), par);
    return t;
}

// Gives an empty pointer for a null identifier or when there is no curve manager. Var, Texte and
// IDFDe accept an empty pointer in turn, so they can be chained without a test at each step.
ComPtr<ICourbe2D> CourbeParIDF(const TGUID& g) {
    ComPtr<ICourbe2D> c;
    if (g.IsNull()) return c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes()) OleCheck(m->RechercherCourbeParIDF(g, c.Put()));
    return c;
}

ComPtr<ICourbe1D> Var(const ComPtr<ICourbe2D>& c, bool x) {
    ComPtr<ICourbe1D> v;
    if (c) OleCheck(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
    return v;
}

std::string Texte(HRESULT (ICourbe1D::*f)(std::string*), const ComPtr<ICourbe1D>& v) {
    std::string t;
    if (v) OleCheck(((*v).*f)(&t));
    return t;
}

// Combined with CourbeParIDF this is an existence test: the identifier of a curve that is not
// found comes back null.
TGUID IDFDe(const ComPtr<ICourbe2D>& c) {
    TGUID g{};
    if (c) OleCheck(c->Get_IDF(&g));
    return g;
}

} // namespace

const TClasseInfo& TMemorisationTraitement::StaticClassInfo() {
    using M = TMemorisationTraitement;
    using P = TProp<M>;
    auto texte = [](const char* nom, std::string (M::*lire)() const, void (M::*ecrire)(std::string)) {
        return P::Acces(nom, tkWString, "WideString", lire, ecrire);
    };
    // Built on the first call, so the registration below can ask for it during static
    // initialisation.
    static const TClasseInfo info(
        "TMemorisationTraitement", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<M>,
        {
            texte("ListeDataText", &M::ListeDataText, &M::SetListeDataText),
            texte("ListeSourceYXText", &M::ListeSourceYXText, &M::SetListeSourceYXText),
            texte("ListeSource2YXText", &M::ListeSource2YXText, &M::SetListeSource2YXText),
            texte("ListeDestinationText", &M::ListeDestinationText, &M::SetListeDestinationText),
            texte("SourceText", &M::SourceText, &M::SetSourceText),
            texte("SourceXText", &M::SourceXText, &M::SetSourceXText),
            texte("Source2Text", &M::Source2Text, &M::SetSource2Text),
            texte("Source2XText", &M::Source2XText, &M::SetSource2XText),
            texte("DestinationText", &M::DestinationText, &M::SetDestinationText),
            P::Booleen("Source_IsX", &M::FSource_IsX),
            P::Booleen("SourceX_IsY", &M::FSourceX_IsY),
            P::Booleen("Source2_IsX", &M::FSource2_IsX),
            P::Booleen("Source2X_IsY", &M::FSource2X_IsY),
        });
    return info;
}

static TEnregistreClasse enregistreMemorisationTraitement(TMemorisationTraitement::StaticClassInfo());

TMemorisationTraitement::TMemorisationTraitement() : TClassSauvegarde(CreateSpeed) {}

std::string TMemorisationTraitement::GUIDToTexte(const TGUID& g) {
    return GUIDToString(g);
}
TGUID TMemorisationTraitement::TexteToGUID(const std::string& t) {
    return TFctGuid::StringToGuidSecurise(t);
}

// Every entry ends with a line break, the last one included, so empty entries keep their line and
// the lists stay aligned: "a" and "" give "a\r\n\r\n".
std::string TMemorisationTraitement::Joindre(const std::vector<std::string>& l) {
    std::string r;
    for (const std::string& s : l)
        r += s + kCRLF;
    return r;
}

std::vector<std::string> TMemorisationTraitement::Couper(const std::string& t) {
    return LignesTexte(t);
}

// "[" and "]" of the text are escaped first, so that the "[" → "<" of the reading restores only
// what "<" and ">" became; older documents (no escapes) read as before.
std::string TMemorisationTraitement::EncodeDonnees(const std::string& t) {
    std::string r = Remplace(t, "[", "&#91;");
    r = Remplace(r, "]", "&#93;");
    r = Remplace(r, "<", "[");
    return Remplace(r, ">", "]");
}

// Undoes EncodeDonnees with the escapes restored last; restored first, their brackets would turn
// into "<" and ">". For example "t[1]<5" is written "t&#91;1&#93;[5" and reads back as "t[1]<5".
std::string TMemorisationTraitement::DecodeDonnees(const std::string& t) {
    std::string r = Remplace(t, "[", "<");
    r = Remplace(r, "]", ">");
    r = Remplace(r, "&#91;", "[");
    return Remplace(r, "&#93;", "]");
}

std::string TMemorisationTraitement::ListeDataText() const {
    return EncodeDonnees(Joindre(FListeData));
}

void TMemorisationTraitement::SetListeDataText(std::string t) {
    FListeData = Couper(DecodeDonnees(t));
}
void TMemorisationTraitement::SetListeSourceYXText(std::string t) {
    FListeSourceYX = Couper(t);
}
void TMemorisationTraitement::SetListeSource2YXText(std::string t) {
    FListeSource2YX = Couper(t);
}
void TMemorisationTraitement::SetListeDestinationText(std::string t) {
    FListeDestination = Couper(t);
}

// The parallel lists of a loaded document are brought to the key list's length, so that no step
// reads or writes past one of them.
void TMemorisationTraitement::PadDonnees() {
    // Lists are only lengthened, with empty strings; a list longer than the key list keeps its
    // extra entries.
    if (FListeData.size() < FListeSourceYX.size()) FListeData.resize(FListeSourceYX.size());
    if (FListeSource2YX.size() < FListeSourceYX.size()) FListeSource2YX.resize(FListeSourceYX.size());
    if (FListeDestination.size() < FListeSourceYX.size()) FListeDestination.resize(FListeSourceYX.size());
}

// The key has the form source-abscissa/supplement. Identifiers hold no "/", so the first one ends
// the curve pair even if the supplement contains others; IndexSourceSansSupplement relies on this.
std::string TMemorisationTraitement::CleSource() const {
    return GUIDToTexte(FSource) + "-" + GUIDToTexte(FSourceX) + "/" + FSupplement;
}

std::string TMemorisationTraitement::CleSource2() const {
    return GUIDToTexte(FSource2) + "/" + GUIDToTexte(FSource2X);
}

// The first match wins if a key occurs twice. The index is valid for FListeSourceYX only: until
// PadDonnees has run, the other lists may be shorter and need their own bound check.
int TMemorisationTraitement::IndexCle() const {
    const std::string cle = CleSource();
    for (size_t i = 0; i < FListeSourceYX.size(); ++i)
        if (FListeSourceYX[i] == cle) return static_cast<int>(i);
    return -1;
}

// Erases the same index from the four lists, which keeps the following entries aligned. Each
// length is tested separately because a loaded list can be shorter than the keys.
void TMemorisationTraitement::SupprimeEntree(size_t i) {
    auto efface = [i](std::vector<std::string>& l) {
        if (i < l.size()) l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
    };
    efface(FListeSourceYX);
    efface(FListeSource2YX);
    efface(FListeDestination);
    efface(FListeData);
}

// Looks up the result recorded under the current key. This is not a pure read: an entry whose
// result curve has disappeared is erased, parameters included, which shifts the indexes after it.
// A null identifier means no entry, no recorded result or a deleted one.
TGUID TMemorisationTraitement::RechercheDestination() {
    const int i = IndexCle();
    if (i < 0) return {};
    const TGUID enregistree = static_cast<size_t>(i) < FListeDestination.size()
                                  ? TexteToGUID(FListeDestination[static_cast<size_t>(i)])
                                  : TGUID{};
    // An entry that never had a result (a window that makes none) keeps its parameters; only a
    // result deleted since goes with its entry.
    if (enregistree.IsNull()) return {};
    const TGUID r = IDFDe(CourbeParIDF(enregistree));
    if (r.IsNull()) SupprimeEntree(static_cast<size_t>(i));
    return r;
}

// Starts by clearing the second source, so nothing from the previous key survives when there is no
// entry. Identifiers whose curve no longer exists come back null.
void TMemorisationTraitement::RestaureSource2() {
    const int i = IndexCle();
    FSource2 = FSource2X = TGUID{};
    if (i < 0 || static_cast<size_t>(i) >= FListeSource2YX.size()) return;
    const std::string& e = FListeSource2YX[static_cast<size_t>(i)];
    const size_t p = e.find('/');
    // Without a "/", p is npos and the whole entry is taken as the second source, with an empty
    // abscissa text.
    const std::string g = e.substr(0, p), gx = p == std::string::npos ? std::string() : e.substr(p + 1);
    FSource2 = IDFDe(CourbeParIDF(TexteToGUID(g)));
    FSource2X = IDFDe(CourbeParIDF(TexteToGUID(gx)));
}

// Both lookups use FSourceX and FSupplement as they stand at this moment. RestaureSource2 comes
// second, so an entry just erased by RechercheDestination no longer supplies a second source. The
// setters for the abscissa and the supplement refresh the result but leave the second source
// alone.
void TMemorisationTraitement::SetSource(const TGUID& g) {
    FSource = g;
    FDestination = RechercheDestination();
    RestaureSource2();
}

void TMemorisationTraitement::SetSourceX(const TGUID& g) {
    FSourceX = g;
    FDestination = RechercheDestination();
}

void TMemorisationTraitement::SetSupplement(const std::string& s) {
    FSupplement = s;
    FDestination = RechercheDestination();
}

// If the key already has an entry, the new result is written into it at once; otherwise only the
// field changes until MemoriseHistorique creates the entry. The text "---" tells
// MiseAJourHistorique to keep the stored parameters.
void TMemorisationTraitement::SetDestination(const TGUID& g) {
    const int i = IndexCle();
    FDestination = g;
    if (i >= 0) MiseAJourHistorique(g, i, "---");
}

void TMemorisationTraitement::MiseAJourHistorique(const TGUID& aGuid, int i, const std::string& aData) {
    if (i < 0) return;
    PadDonnees();
    const auto n = static_cast<size_t>(i);
    if (n >= FListeSourceYX.size()) return;
    FListeDestination[n] = GUIDToTexte(aGuid);
    if (aData != "---") FListeData[n] = Remplace(aData, kCRLF, kSep);
    // The entry changes places with the first one, and the order of the rest is untouched: with
    // entries A, B, C and n = 2 the result is C, B, A. The four swaps belong together, since
    // skipping one would attach a result or parameters to another key.
    std::swap(FListeSourceYX[n], FListeSourceYX[0]);
    std::swap(FListeSource2YX[n], FListeSource2YX[0]);
    std::swap(FListeDestination[n], FListeDestination[0]);
    std::swap(FListeData[n], FListeData[0]);
}

// An existing key is updated in place and brought to the front; a new key is inserted at index 0
// of all four lists, which shifts the older entries together.
void TMemorisationTraitement::MemoriseHistorique(const std::string& aData) {
    const int i = IndexCle();
    if (i >= 0) {
        MiseAJourHistorique(FDestination, i, aData);
        return;
    }
    PadDonnees();
    FListeSourceYX.insert(FListeSourceYX.begin(), CleSource());
    FListeSource2YX.insert(FListeSource2YX.begin(), CleSource2());
    FListeDestination.insert(FListeDestination.begin(), GUIDToTexte(FDestination));
    FListeData.insert(FListeData.begin(), Remplace(aData, kCRLF, kSep));
}

// Returns true when there was no usable result curve, even if AvecCourbe is false and none is
// created.
bool TMemorisationTraitement::ValidationDuTraitement(const std::string& aData, bool AvecCourbe) {
    // Decided before the curve is made, because CreationDestination changes FDestination. A
    // non-null identifier whose curve has been deleted also counts as having no result.
    const bool creer = FDestination.IsNull() || !FournirDestination();
    if (AvecCourbe) {
        if (creer)
            CreationDestination();
        else
            MiseAJourDestination();
    }
    // Must follow the creation, since the entry records the identifier that FDestination received
    // there.
    MemoriseHistorique(aData);
    return creer;
}

// Creates a result with as many points as the combined source and places it in a graph. Without a
// source nothing is created and FDestination is left as it was.
void TMemorisationTraitement::CreationDestination() {
    ComPtr<ICourbe2D> source = FournirSource();
    if (!source) return;
    int32_t n = 0;
    OleCheck(source->NbData(&n));
    const ComPtr<ICourbe1D> sy = Var(source, false), sx = Var(source, true);
    ComPtr<ICourbe2D> c;
    OleCheck(ManagerCourbes()->CreationCourbe2DEx(
        FuturNomDestination(true), Texte(&ICourbe1D::Get_Nom, sx),
        CopierUnite ? Texte(&ICourbe1D::Get_Unite, sy) : GUIDToTexte(TGUID{}),
        Texte(&ICourbe1D::Get_Unite, sx), n, WB_FALSE, WB_TRUE, c.Put()));
    FDestination = IDFDe(c);
    OleCheck(c->Set_ClassDeCourbe(class_traitement));
    if (StyleDefault != -1) OleCheck(Var(c, false)->Set_Style(StyleDefault));

    bool p = false;
    const TGUID g = FounirIDFGraphique(p);
    // FSurAxeDroit rules out the main axis. Otherwise the result takes the source's axis, or the
    // other one with FSurAxeOppose: a source on the main axis (p true) with FSurAxeOppose set puts
    // the result on the secondary axis. If the source is in no graph, p stays false.
    FCourbeSurAxePrincipale = !FSurAxeDroit && (p != FSurAxeOppose);
    if (fNouvelleFenetre) {
        MemoriseEmplacementCourbe(FDestination, FDestination, 1, "¤0", "", false, !FCourbeSurAxePrincipale,
                                  false, false, false, false, false, false);
        // If the result is still in no graph after the new window request, it goes into the
        // source's graph. There f is overwritten with the source's own axis, and keeps
        // FCourbeSurAxePrincipale only when no graph is found.
        if (RechercheIDFGraphique(FDestination).IsNull()) {
            bool f = FCourbeSurAxePrincipale;
            const TGUID g2 = FounirIDFGraphique(f);
            MemoriseEmplacementCourbe(FDestination, FDestination, 7, GUIDToTexte(g2) + "¤" + "0", "", true,
                                      !f, false, false, false, false, false, false);
        }
    } else if (!FNePASAfficher) {
        MemoriseEmplacementCourbe(FDestination, FDestination, 7, GUIDToTexte(g) + "¤0", "", true,
                                  !FCourbeSurAxePrincipale, false, false, false, false, false, false);
    }
    if (!g.IsNull())
        if (TFrameGraphique2D* f = RechercheGraphique2DTraitement(GUIDToTexte(g)))
            f->CalibrageOrdonneeSecondaire();
}

// Refreshes units and the abscissa name from the sources; the values and the name of the ordinate
// are not touched here.
void TMemorisationTraitement::MiseAJourDestination() {
    ComPtr<ICourbe2D> d = FournirDestination();
    if (!d) return;
    // The unit read on the source's own variable: no combined (possibly sorted) copy of the source.
    if (CopierUnite)
        if (ComPtr<ICourbe2D> s = GetSourceDirect())
            OleCheck(Var(d, false)->Set_Unite(Texte(&ICourbe1D::Get_Unite, Var(s, FSource_IsX))));
    if (ComPtr<ICourbe2D> sx = FournirSourceX()) {
        // The two flags have opposite senses: the abscissa source normally supplies its X
        // variable, and its Y variable when FSourceX_IsY is set.
        const ComPtr<ICourbe1D> ax = Var(sx, !FSourceX_IsY), dx = Var(d, true);
        OleCheck(dx->Set_Unite(Texte(&ICourbe1D::Get_Unite, ax)));
        OleCheck(dx->Set_Nom(Texte(&ICourbe1D::Get_Nom, ax)));
    }
}

// Gives the ordinate of one curve against the abscissa of another as a single curve, sorted if
// fTrier is set, or an empty pointer if either curve is missing. The existence tests come before
// the retained copy, so a deleted source is not served from it.
ComPtr<ICourbe2D> TMemorisationTraitement::FournirSource() const {
    ComPtr<ICourbe2D> r;
    if (FSource.IsNull() || FSourceX.IsNull()) return r;
    if (!CourbeParIDF(FSource) || !CourbeParIDF(FSourceX)) return r;
    const std::string y = GUIDToTexte(FSource), x = GUIDToTexte(FSourceX);
    std::string cle;
    if (fRetenue > 0) {
        // Everything that selects the combined curve is in this key: both identifiers and the
        // three flags. The values are not, so while fRetenue is positive the same curve object is
        // returned whatever happens to the source's data.
        cle = y + x + (FSource_IsX ? "1" : "0") + (FSourceX_IsY ? "1" : "0") + (fTrier ? "1" : "0");
        if (fSourceRetenue && cle == fCleRetenue) return fSourceRetenue;
    }
    OleCheck(ManagerCourbes()->RechercherCourbeParIDFXYEx(y, x, ToWordBool(FSource_IsX), ToWordBool(FSourceX_IsY),
                                                          ToWordBool(fTrier), r.Put()));
    if (fRetenue > 0) {
        fSourceRetenue = r;
        fCleRetenue = std::move(cle);
    }
    return r;
}

// Returns the source curve itself when combining would change nothing, and falls back on
// FournirSource otherwise. That requires one curve for both roles, its usual X and Y, equal
// lengths, finite values and, if fTrier is set, strictly increasing abscissas.
ComPtr<ICourbe2D> TMemorisationTraitement::SourceEnPlace() const {
    // A result written over its own source needs the copy.
    if (FSource.IsNull() || !(FSource == FSourceX) || FSource_IsX || FSourceX_IsY || FDestination == FSource)
        return FournirSource();
    ComPtr<ICourbe2D> c = CourbeParIDF(FSource);
    if (!c) return FournirSource();
    const ComPtr<ICourbe1D> vx = Var(c, true), vy = Var(c, false);
    int32_t n = 0, nx = 0, ny = 0;
    OleCheck(c->NbData(&n));
    if (vx) OleCheck(vx->Get_NbData(&nx));
    if (vy) OleCheck(vy->Get_NbData(&ny));
    PSafeArray ax = nullptr, ay = nullptr;
    if (vx) OleCheck(vx->Get_Data(&ax));
    if (vy) OleCheck(vy->Get_Data(&ay));
    // Ensures at least one point and arrays long enough for the scan, which reads index 0 before
    // the loop.
    if (n < 1 || nx != n || ny != n || !ax || !ay || ax->Length() < n || ay->Length() < n) return FournirSource();
    const TSafeArrayLock verrouX(ax), verrouY(ay);
    const double* x = ax->Data();
    const double* y = ay->Data();
    // The scan stops at the first point that fails. With fTrier, abscissas 1, 2, 3 pass, while 1,
    // 2, 2 fail because equal neighbours are not strictly increasing.
    bool combinee = std::isfinite(x[0]) && std::isfinite(y[0]);
    for (int32_t i = 1; combinee && i < n; ++i)
        combinee = std::isfinite(x[i]) && std::isfinite(y[i]) && (!fTrier || x[i] > x[i - 1]);
    return combinee ? c : FournirSource();
}

// Built like the first source, but never sorted and not retained between calls.
ComPtr<ICourbe2D> TMemorisationTraitement::FournirSource2() const {
    ComPtr<ICourbe2D> r;
    if (FSource2.IsNull() || FSource2X.IsNull()) return r;
    if (!CourbeParIDF(FSource2) || !CourbeParIDF(FSource2X)) return r;
    OleCheck(ManagerCourbes()->RechercherCourbeParIDFXYEx(GUIDToTexte(FSource2), GUIDToTexte(FSource2X),
                                                          ToWordBool(FSource2_IsX), ToWordBool(FSource2X_IsY),
                                                          WB_FALSE, r.Put()));
    return r;
}

ComPtr<ICourbe2D> TMemorisationTraitement::FournirSourceX() const {
    return CourbeParIDF(FSourceX);
}
ComPtr<ICourbe2D> TMemorisationTraitement::FournirSource2X() const {
    return CourbeParIDF(FSource2X);
}
ComPtr<ICourbe2D> TMemorisationTraitement::FournirDestination() const {
    return CourbeParIDF(FDestination);
}
ComPtr<ICourbe2D> TMemorisationTraitement::GetSourceDirect() const {
    return CourbeParIDF(FSource);
}
ComPtr<ICourbe2D> TMemorisationTraitement::GetSource2Direct() const {
    return CourbeParIDF(FSource2);
}

// Computed on the combined source, so the flags and sorting that shape it count as well as the raw
// values. The result is 0 when there is no source.
uint32_t TMemorisationTraitement::CRC_Source() const {
    ComPtr<ICourbe2D> s = FournirSource();
    if (!s) return 0;
    uint32_t a = 0, b = 0;
    OleCheck(Var(s, false)->CalculCRC(&a));
    OleCheck(Var(s, true)->CalculCRC(&b));
    return a ^ b;
}

// The history entry keeps the deleted curve's identifier; the next RechercheDestination under that
// key erases it.
void TMemorisationTraitement::SupprimeDestination() {
    if (ComPtr<ICourbe2D> d = FournirDestination()) OleCheck(ManagerCourbes()->SupprimerCourbe(d.Get()));
    FDestination = TGUID{};
}

// Finds the first entry for the current curve pair, whatever its supplement. Written entries move
// to the front, so the most recently written one for the pair is met first.
int TMemorisationTraitement::IndexSourceSansSupplement() {
    // Keys without a supplement part are completed for good, so that IndexCle can also match them:
    // "A-B" becomes "A-B/", the key built with an empty supplement.
    for (std::string& k : FListeSourceYX)
        if (k.find('/') == std::string::npos) k += "/";
    const std::string cle = CleSource();
    const std::string paire = cle.substr(0, cle.find('/'));
    for (size_t i = 0; i < FListeSourceYX.size(); ++i)
        if (FListeSourceYX[i].substr(0, FListeSourceYX[i].find('/')) == paire) return static_cast<int>(i);
    return -1;
}

std::string TMemorisationTraitement::GetData() {
    const int i = IndexSourceSansSupplement();
    if (i < 0 || static_cast<size_t>(i) >= FListeData.size()) return {};
    return Remplace(FListeData[static_cast<size_t>(i)], kSep, kCRLF);
}

// FSupplement and the X/Y flags are kept.
void TMemorisationTraitement::ClearMemorisation() {
    FListeSourceYX.clear();
    FListeSource2YX.clear();
    FListeDestination.clear();
    FListeData.clear();
    FSource = FSource2 = FDestination = FSourceX = FSource2X = TGUID{};
}

// Forgets a curve, given as text in the form GUIDToTexte writes. Results are not examined here;
// RechercheDestination deals with those that disappear.
void TMemorisationTraitement::VerifieCourbe(const std::string& aIDF) {
    // An empty text is found in every key and would erase the whole history.
    if (aIDF.empty()) return;
    // Runs backwards so that erasing an entry does not make the loop skip the next one.
    for (size_t i = FListeSourceYX.size(); i-- > 0;)
        if (FListeSourceYX[i].find(aIDF) != std::string::npos) SupprimeEntree(i);
    // The entry is still valid for its main source, so only its second source is blanked, in
    // place, which keeps the lists aligned.
    for (std::string& e : FListeSource2YX)
        if (e.find(aIDF) != std::string::npos) e.clear();
    const TGUID g = TexteToGUID(aIDF);
    if (g.IsNull()) return;
    if (g == FSource2) FSource2 = FSource2X = TGUID{};
    if (g == FSource || g == FSourceX) FSource = FSource2 = FDestination = FSourceX = TGUID{};
}

// Compares only the start of the key, so a curve used just as abscissa is not found. The highest
// matching index is returned, or -1.
int TMemorisationTraitement::CourbeModifier(const std::string& aIDF) const {
    for (size_t i = FListeSourceYX.size(); i-- > 0;)
        if (FListeSourceYX[i].compare(0, aIDF.size(), aIDF) == 0) return static_cast<int>(i);
    return -1;
}

// With both flags false, source A and abscissa B give "Y" + A + "X" + B.
std::string TMemorisationTraitement::SourceToXYGuid() const {
    if (FSource.IsNull() || FSourceX.IsNull()) return {};
    return std::string(FSource_IsX ? "X" : "Y") + GUIDToTexte(FSource) + (FSourceX_IsY ? "Y" : "X") +
           GUIDToTexte(FSourceX);
}

// The order of the tests sets the priority: an existing result keeps its own name, then a fixed
// name, then the prefix followed by the identifiers or, for the simple form, by the name the
// manager derives from them. CreationDestination uses the identifier form.
std::string TMemorisationTraitement::FuturNomDestination(bool aNomComplexe) const {
    if (FSource.IsNull() || FSourceX.IsNull()) return GUIDToTexte(TGUID{});
    if (!FDestination.IsNull())
        if (ComPtr<ICourbe2D> d = FournirDestination())
            return Texte(&ICourbe1D::Get_NomAvecIndex, Var(d, false));
    if (FNomFixe) return FNomDefautNouveau;
    if (aNomComplexe) return FNomDefautNouveau + SourceToXYGuid();
    std::string simple;
    OleCheck(ManagerCourbes()->NomComplexToNomSimple(SourceToXYGuid(), "0", &simple));
    return FNomDefautNouveau + simple;
}

std::string TMemorisationTraitement::FournirNomSourceAvecAbscisse() const {
    if (FSource.IsNull() || FSourceX.IsNull()) return GUIDToTexte(TGUID{});
    const ComPtr<ICourbe2D> s = GetSourceDirect();
    std::string r = Texte(&ICourbe1D::Get_NomAvecIndex, Var(s, FSource_IsX));
    // The abscissa is mentioned only when it comes from another curve: U against t gives "U
    // fct(t)".
    if (!(FSourceX == FSource)) {
        const ComPtr<ICourbe2D> sx = FournirSourceX();
        const std::string abscisse = FSourceX_IsY ? Texte(&ICourbe1D::Get_NomAvecIndex, Var(sx, false))
                                                  : Texte(&ICourbe1D::Get_Nom, Var(sx, true));
        std::string fct = i18n::_("fct(%s)");
        // The placeholder is searched for rather than assumed, so a translation without "%s" is
        // used unchanged.
        if (const size_t p = fct.find("%s"); p != std::string::npos) fct.replace(p, 2, abscisse);
        r += "   " + fct;
    }
    return r;
}

std::string TMemorisationTraitement::FournirNomSource2AvecAbscisse() const {
    if (FSource2.IsNull() || FSource2X.IsNull()) return GUIDToTexte(TGUID{});
    std::string r = Texte(&ICourbe1D::Get_NomAvecIndex, Var(GetSource2Direct(), FSource2_IsX));
    if (!(FSource2X == FSource2)) {
        std::string fct = i18n::_("fct(%s)");
        if (const size_t p = fct.find("%s"); p != std::string::npos)
            fct.replace(p, 2, Texte(&ICourbe1D::Get_Nom, Var(FournirSource2X(), false)));
        r += "   " + fct;
    }
    return r;
}

// Goes through the displays of FSource until one has FSourceX as abscissa, and returns its graph.
// The reference argument is written only on a match, so a caller's initial value serves as the
// default. The loop ends when no display is returned for index n.
TGUID TMemorisationTraitement::FounirIDFGraphique(bool& aOrdonnePrincipale) const {
    ComPtr<IAffichages> a = ManagerAffichages();
    if (!a || FSource.IsNull()) return {};
    for (int32_t n = 0;; ++n) {
        ComPtr<IAffichage> af;
        OleCheck(a->Get_AffichageCourbe(FSource, n, af.Put()));
        if (!af) return {};
        TGUID x{};
        OleCheck(af->Get_IDFAbscisee(&x));
        if (x == FSourceX) {
            TGUID g{};
            WordBool p = WB_FALSE;
            OleCheck(af->Get_IDFGraphique(&g));
            OleCheck(af->Get_OrdonneePrincipale(&p));
            aOrdonnePrincipale = p != 0;
            return g;
        }
    }
}

// Looks only at the curve's first display, whatever its abscissa; null means the curve is
// displayed nowhere.
TGUID TMemorisationTraitement::RechercheIDFGraphique(const TGUID& aCourbe) {
    ComPtr<IAffichages> a = ManagerAffichages();
    if (!a || aCourbe.IsNull()) return {};
    ComPtr<IAffichage> af;
    OleCheck(a->Get_AffichageCourbe(aCourbe, 0, af.Put()));
    TGUID g{};
    if (af) OleCheck(af->Get_IDFGraphique(&g));
    return g;
}

// Gives the result's axis the imposed bounds and doubles the range of the other axis upwards,
// which leaves the curves on that axis in the lower half. A range of 2 to 6 becomes 2 to 10. Each
// call doubles the range it finds. The graph is the one showing the source, and the axis is the
// one CreationDestination chose.
void TMemorisationTraitement::CalibreAxe(double ForceBorneMin, double ForceBorneMax) {
    bool p = false;
    const TGUID g = FounirIDFGraphique(p);
    if (g.IsNull()) return;
    TFrameGraphique2D* f = RechercheGraphique2DTraitement(GUIDToTexte(g));
    if (!f) return;
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    if (FCourbeSurAxePrincipale) {
        s.SetMaxOrdonneeSecondaire(s.MinOrdonneeSecondaire() +
                                   2 * (s.MaxOrdonneeSecondaire() - s.MinOrdonneeSecondaire()));
        s.SetMaxOrdonneePrincipale(ForceBorneMax);
        s.SetMinOrdonneePrincipale(ForceBorneMin);
    } else {
        s.SetMaxOrdonneePrincipale(s.MinOrdonneePrincipale() +
                                   2 * (s.MaxOrdonneePrincipale() - s.MinOrdonneePrincipale()));
        s.SetMaxOrdonneeSecondaire(ForceBorneMax);
        s.SetMinOrdonneeSecondaire(ForceBorneMin);
    }
}

// Applies only to results forced onto the secondary axis; the graph is again found through the
// source.
void TMemorisationTraitement::CalibreFenetre() {
    if (!FSurAxeDroit) return;
    bool p = false;
    const TGUID g = FounirIDFGraphique(p);
    if (g.IsNull()) return;
    // The result's change has the curves redrawn: the graph is redrawn here only when its range moves.
    if (TFrameGraphique2D* f = RechercheGraphique2DTraitement(GUIDToTexte(g)))
        f->FeuilleGraphique->CalibrageOrdonneeSecondaire(false);
}
