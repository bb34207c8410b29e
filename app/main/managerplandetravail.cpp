/*
 * Keeps the work area's windows: a fixed set is built once by the constructor, and opening or
 * closing one changes its visibility, tab and contents rather than creating or destroying it. A
 * window's index in FlisteFiche is its identity, shared by FTypes and by the link between tabs and
 * windows. Changes of state and place made by the plan run under flags, so that the signals they
 * cause are not taken for the user's. Saving turns the windows into parameters; after a read,
 * MAJApresLecture rebuilds, scales and bounds them in that order. The last part sets the graphs'
 * ranges from the acquisition settings.
 */
#include "app/main/managerplandetravail.h"

#include "app/main/dispositionsmosaique.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/servicesgraphe.h"
#include "app/processing/fichetableur.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/program/dispatch/dispatcheurnotifications.h"
#include "shared/affichages.h"
#include "shared/courbes.h"

#include <QMdiArea>
#include <QPointer>
#include <QRectF>
#include <QTabBar>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Sees a window's change of state before the window itself handles it.
class TFiltreEtats : public QObject {
public:
    explicit TFiltreEtats(std::function<void(QObject*, bool)> avant) : FAvant(std::move(avant)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        // The event carries the old state; the new one is read from the window itself in
        // EtatChange, so the two together tell a maximise from a restore.
        if (e->type() == QEvent::WindowStateChange)
            FAvant(o, (static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMaximized) != 0);
        // False lets the event go on to the window; true would keep it from handling its own
        // change of state.
        return false;
    }

private:
    std::function<void(QObject*, bool)> FAvant;
};

std::array<TManagerPlanDeTravail::TFabrique, NombreTypesFenetre>& Fabriques() {
    // Built on the first call, so a factory registered during static initialisation finds the
    // array ready whatever the order of the source files.
    static std::array<TManagerPlanDeTravail::TFabrique, NombreTypesFenetre> f;
    return f;
}

} // namespace

void TManagerPlanDeTravail::RafraichirTableur() {
    // The spreadsheet comes from a registered factory: it may be absent or of another class, and
    // the cast then gives null and nothing is refreshed.
    if (auto* t = dynamic_cast<TFicheTableur*>(FournirTableur())) t->Rafraichir();
}

// Hands back the factory it replaces, so a caller can put the earlier one back. The constructor
// reads the factories once: a registration made later does not change a plan already built. A type
// out of range is ignored and gives an empty function.
TManagerPlanDeTravail::TFabrique TManagerPlanDeTravail::EnregistreFabrique(TTypeFenetre aType, TFabrique fabrique) {
    if (aType < 0 || aType >= NombreTypesFenetre) return {};
    return std::exchange(Fabriques()[static_cast<size_t>(aType)], std::move(fabrique));
}

bool TManagerPlanDeTravail::FabriqueEnregistree(TTypeFenetre aType) {
    // The range is tested first because the type is used as an array index; an empty function
    // counts as not registered.
    return aType >= 0 && aType < NombreTypesFenetre && Fabriques()[static_cast<size_t>(aType)];
}

TManagerPlanDeTravail::TManagerPlanDeTravail(const TEnvironnement& environnement) : FEnv(environnement) {
    // While this is true FenetreDispo answers yes whatever the number of graphs shown.
    FChargement = true;
    const QSize fond = TailleFond();
    FAncienHauteurFond = fond.height();
    FAncienLargeurFond = fond.width();
    TFrameGraphique2D::ModifierPrecision(TailleBord());
    FFiltreEtats = std::make_unique<TFiltreEtats>([this](QObject* o, bool etaitMaximise) {
        // A window being added is not in FlisteFiche yet, so the state changes of its first
        // showing give -1 here and are ignored.
        const int i = IndexDe(qobject_cast<QWidget*>(o));
        if (i >= 0) EtatChange(FlisteFiche[static_cast<size_t>(i)], etaitMaximise);
    });
    // FlisteFiche and FTypes must grow together: index i in one describes index i in the other. A
    // factory that returns null adds nothing to either.
    auto ajoute = [this](TFicheBaseSkinPlanDeTravail* f, TTypeFenetre t) {
        if (!f) return;
        f->installEventFilter(FFiltreEtats.get());
        if (FEnv.Fond) FEnv.Fond->addSubWindow(f);
        // The Qt window is shown once, then put aside through the form's own SetVisible. From then
        // on the plan asks GetVisible, not Qt's isVisible, whether a window is open.
        f->show();
        f->SetVisible(false);
        FlisteFiche.push_back(f);
        FTypes.push_back(t);
        if (FEnv.Avancement) FEnv.Avancement();
    };
    // The number from 1 to 4 is for the title; FournirGraphique counts the same graphs from 0 to
    // 3.
    for (int i = 1; i <= 4; ++i) {
        auto* g = new TFicheGraphique;
        g->setWindowTitle(QString::fromStdString(MsgFenetreNumero() + std::to_string(i)));
        g->FrameGraphique2D1->SetFenetreMouvante(FEnv.FenetreGraphiqueMouvante);
        g->OnFerme = [this] { CommuniqueListeIDFGraphique(); };
        // A graph shown for a run's curves takes the run's range as the graphs already shown have it.
        g->CalibrageMesure = [this](TFicheGraphique& graphe) { CalibrageAutoDe(1, &graphe); };
        if (FEnv.AcquisitionEnCours) g->AcquisitionEnCours = FEnv.AcquisitionEnCours;
        ajoute(g, TF_Graphique);
    }
    for (TTypeFenetre t : {TF_Calcul, TF_Tableur, TF_Afficheur, TF_Avance}) {
        if (t == TF_Avance && !FEnv.AvecAvance) continue;
        // A type without a factory simply gets no window, and FournirFiche later returns null for
        // it, which callers have to expect.
        if (const TFabrique& fabrique = Fabriques()[static_cast<size_t>(t)]) ajoute(fabrique(), t);
    }
    // These hooks are shared by the whole program and capture this plan; the destructor empties
    // them so that they are not called on a dead object.
    TEnvironnementFenetres::RetireOnglet = [this](QWidget* w) { ActualiserClasseur(w); };
    TEnvironnementFenetres::SelectionneOnglet = [this](QWidget* w) { SelectionnerFenetre(w); };
    // The tab follows the active window, also when a click lands in one of its controls.
    if (FEnv.Fond)
        QObject::connect(
            FEnv.Fond, &QMdiArea::subWindowActivated, FFiltreEtats.get(), [this](QMdiSubWindow* w) {
                // Qt also sends this signal with null when no window is active any more. A window
                // that the plan holds as hidden is ignored too, since it has no business moving
                // the tab selection.
                if (w && IndexDe(w) >= 0 && FlisteFiche[static_cast<size_t>(IndexDe(w))]->GetVisible())
                    SelectionnerFenetre(w);
            });
    CommuniqueListeIDFGraphique();
    FLeftMain = FWidthMain = FTopMain = FHeightMain = 0;
    FChargement = false;
    // Comes last because it walks the graphs, which have to exist by then.
    GereOption();
}

TManagerPlanDeTravail::~TManagerPlanDeTravail() {
    TEnvironnementFenetres::RetireOnglet = {};
    TEnvironnementFenetres::SelectionneOnglet = {};
    // The filter goes before the deletions, so that a state change during the teardown does not
    // come back into EtatChange.
    for (TFicheBaseSkinPlanDeTravail* f : FlisteFiche) f->removeEventFilter(FFiltreEtats.get());
    FParametres.Clear();
    // The windows were handed to the work area but are deleted here, so the plan must be destroyed
    // while that area still exists; Qt would otherwise have deleted them first.
    for (TFicheBaseSkinPlanDeTravail* f : FlisteFiche) delete f;
    FlisteFiche.clear();
}

QSize TManagerPlanDeTravail::TailleFond() const {
    // The default QSize has both sides at -1, so isEmpty is true for it and a test for a positive
    // size fails: this is how callers recognise an unknown background.
    if (!FEnv.Fond) return {};
    // Before its first layout (neither shown nor sized by anyone) the background only has Qt's
    // default size: scaling from it would blow every window up.
    if (!FEnv.Fond->isVisible() && !FEnv.Fond->testAttribute(Qt::WA_Resized)) return {};
    // The viewport is preferred because the windows' coordinates are relative to it, not to the
    // frame around it.
    return FEnv.Fond->viewport() ? FEnv.Fond->viewport()->size() : FEnv.Fond->size();
}

// Compares addresses only, so it accepts null or a window foreign to the plan and answers -1 for
// them.
int TManagerPlanDeTravail::IndexDe(const QWidget* f) const {
    for (size_t i = 0; i < FlisteFiche.size(); ++i)
        if (FlisteFiche[i] == f) return static_cast<int>(i);
    return -1;
}

TTypeFenetre TManagerPlanDeTravail::TypeDe(const TFicheBaseSkinPlanDeTravail* f) const {
    const int i = IndexDe(f);
    // A window outside the list is reported as a graph. Code that casts according to this answer
    // must therefore pass a window of the plan.
    return i < 0 ? TF_Graphique : FTypes[static_cast<size_t>(i)];
}

// Counts hidden windows as well as shown ones. The counter advances only on a matching type: with
// TF_Graphique and 2, it passes graphs 0 and 1 and returns the third.
TFicheBaseSkinPlanDeTravail* TManagerPlanDeTravail::FournirFiche(TTypeFenetre aTypeFenetre, int Index) const {
    int vu = 0;
    for (size_t i = 0; i < FlisteFiche.size(); ++i)
        if (FTypes[i] == aTypeFenetre && vu++ == Index) return FlisteFiche[i];
    return nullptr;
}

TFicheGraphique* TManagerPlanDeTravail::FournirGraphique(int aIndex) const {
    return static_cast<TFicheGraphique*>(FournirFiche(TF_Graphique, aIndex));
}

int TManagerPlanDeTravail::NombreFicheVisible() const {
    int n = 0;
    for (TFicheBaseSkinPlanDeTravail* f : FlisteFiche)
        if (f->GetVisible()) ++n;
    return n;
}

int TManagerPlanDeTravail::NombreFicheVisible(TTypeFenetre aTypeFenetre) const {
    int n = 0;
    for (size_t i = 0; i < FlisteFiche.size(); ++i)
        if (FTypes[i] == aTypeFenetre && FlisteFiche[i]->GetVisible()) ++n;
    return n;
}

// Here the index runs over the shown windows only, so the same number may mean another window once
// one has been opened or closed.
TFicheBaseSkinPlanDeTravail* TManagerPlanDeTravail::FicheVisible(int aIndex) const {
    int vu = 0;
    for (TFicheBaseSkinPlanDeTravail* f : FlisteFiche)
        if (f->GetVisible() && vu++ == aIndex) return f;
    return nullptr;
}

TFicheGraphique* TManagerPlanDeTravail::FicheGraphiqueVisible(int aIndex) const {
    int vu = 0;
    for (size_t i = 0; i < FlisteFiche.size(); ++i)
        if (FTypes[i] == TF_Graphique && FlisteFiche[i]->GetVisible() && vu++ == aIndex)
            return static_cast<TFicheGraphique*>(FlisteFiche[i]);
    return nullptr;
}

// Gives the lowest hidden graph: with graphs 0 and 2 shown, it is 1. The value 3 is returned
// without a test, so the caller must first know that there is room, as AjouterFenetre does.
int TManagerPlanDeTravail::IndiceMinFicheGraphiqueInvisible() const {
    for (int i = 0; i < 3; ++i)
        if (TFicheGraphique* g = FournirGraphique(i); g && !g->GetVisible()) return i;
    return 3;
}

TFrameGraphique2D* TManagerPlanDeTravail::RechercheGraphique2D(const std::string& aIDF) const {
    for (int i = 0; i < 4; ++i)
        if (TFicheGraphique* g = FournirGraphique(i); g && g->FrameGraphique2D1->Get_IDF() == aIDF)
            return g->FrameGraphique2D1;
    return nullptr;
}

bool TManagerPlanDeTravail::FenetreDispo() const { return FChargement || NombreFicheGraphiqueVisible() < 4; }

// Below the type's limit, a hidden window of the set is taken and shown, given a tab and brought
// to the front. At the limit, a graph reports the error, while another type brings its existing
// window forward. The calculation sheet then returns null although it was brought forward, which
// lets ParametreToFiche count a second one as ignored. With aVisible false the window gets no tab.
TFicheBaseSkinPlanDeTravail* TManagerPlanDeTravail::AjouterFenetre(TTypeFenetre aTypeFenetre, bool aVisible) {
    FMosaiqueAutoSiUtile = true;
    if (aTypeFenetre < 0 || aTypeFenetre >= NombreTypesFenetre) return nullptr;
    if (NombreFicheVisible(aTypeFenetre) < NombreMaxFenetres(aTypeFenetre)) {
        TFicheBaseSkinPlanDeTravail* f = aTypeFenetre == TF_Graphique
                                             ? FournirGraphique(IndiceMinFicheGraphiqueInvisible())
                                             : FournirFiche(aTypeFenetre, 0);
        if (!f) return nullptr;
        // Read before the new window is shown, so the answer describes the work area as it was and
        // not the effect of the opening.
        bool maximise = false;
        for (TFicheBaseSkinPlanDeTravail* v : FlisteFiche)
            if (v->GetVisible() && v->isMaximized()) maximise = true;
        const bool nouveau = !f->GetVisible();
        f->SetVisible(aVisible);
        // Decided only when the graph passes from hidden to shown; asking again for one already
        // open leaves its mark as it was.
        if (aTypeFenetre == TF_Graphique && aVisible && nouveau)
            static_cast<TFicheGraphique*>(f)->PourLaMesure =
                FEnv.AcquisitionEnCours && FEnv.AcquisitionEnCours();
        if (aVisible) {
            if (FEnv.ClasseurFenetre && FEnv.Liaison && FEnv.Liaison->Fen2Tab(IndexDe(f)) < 0) {
                // addTab appends, so the count before the call is the index the tab will have:
                // with two tabs, the new one is number 2. The link is recorded first because
                // addTab may signal a change of current tab, and whoever listens then finds it.
                const int tab = FEnv.ClasseurFenetre->count();
                FEnv.Liaison->Ajoute(tab, IndexDe(f));
                FEnv.ClasseurFenetre->addTab(f->windowTitle());
            }
            // Has to precede the maximising, since GardeDansFond leaves a maximised window alone.
            GardeDansFond(f);
            // The work area keeps its maximised state: the new window takes it.
            if (maximise) ChangeEtat(f, true);
            MettreEnAvant(f);
        }
        return f;
    }
    if (aTypeFenetre == TF_Graphique) LeveErreurNiveau3(MsgNombreFenetresLimite() + "4");
    TFicheBaseSkinPlanDeTravail* f = FournirFiche(aTypeFenetre, 0);
    if (f) MettreEnAvant(f);
    return aTypeFenetre == TF_Calcul ? nullptr : f;
}

namespace {

// Marks a change of state made by the plan itself for as long as it runs.
class TGardeEtat {
public:
    // Keeps the earlier value instead of assuming false, so guards can nest: AppliqueDisposition
    // sets the flag, ChangeEtat sets it again for each window, and the end of the inner guard
    // leaves it true for the outer one.
    explicit TGardeEtat(bool& b) : FDrapeau(b), FAvant(b) { b = true; }
    ~TGardeEtat() { FDrapeau = FAvant; }
    TGardeEtat(const TGardeEtat&) = delete;
    TGardeEtat& operator=(const TGardeEtat&) = delete;

private:
    bool& FDrapeau;
    bool FAvant;
};

} // namespace

// Does nothing if the window is already in the state asked for. FEtatEnCours makes
// AccepteSignalEtat refuse the signals caused meanwhile, but the event filter still calls
// EtatChange, which keeps the normal places. StopEventSize gets its earlier value back, as a
// caller may have set it already.
void TManagerPlanDeTravail::ChangeEtat(TFicheBaseSkinPlanDeTravail* f, bool maximise) {
    if (f->isMaximized() == maximise) return;
    TGardeEtat garde(FEtatEnCours);
    const bool arret = f->StopEventSize;
    f->StopEventSize = true;
    if (maximise)
        f->showMaximized();
    else
        f->showNormal();
    f->StopEventSize = arret;
}

// A hidden window is left out because it is parked outside on purpose, and a maximised one because
// its size belongs to the work area.
void TManagerPlanDeTravail::GardeDansFond(TFicheBaseSkinPlanDeTravail* f) {
    if (!f || !f->GetVisible() || f->isMaximized()) return;
    const QSize fond = TailleFond();
    if (!TailleFondValide(fond.width(), fond.height())) return;
    const QRect r = f->geometry();
    int32_t left = r.left(), top = r.top(), width = r.width(), height = r.height();
    BorneRectangle(left, top, width, height, fond.width(), fond.height());
    const QRect dedans(left, top, width, height);
    // A rectangle already inside is not set again, which spares the window a useless change of
    // geometry.
    if (dedans == r) return;
    const bool arret = f->StopEventSize;
    f->StopEventSize = true;
    f->setGeometry(dedans);
    f->StopEventSize = arret;
}

// Activating a window can pass the maximised state from one to another, hence the guard over the
// whole method.
void TManagerPlanDeTravail::MettreEnAvant(TFicheBaseSkinPlanDeTravail* f) {
    if (!f || !f->GetVisible()) return;
    TGardeEtat garde(FEtatEnCours);
    GardeDansFond(f);
    f->raise();
    if (FEnv.Fond) FEnv.Fond->setActiveSubWindow(f);
    // Called explicitly because Qt sends no activation signal for a window that was already the
    // active one.
    SelectionnerFenetre(f);
}

// Null when nothing is active or when the active window is not of the plan. The window returned
// may be one the plan has hidden, so callers check GetVisible as well.
TFicheBaseSkinPlanDeTravail* TManagerPlanDeTravail::FicheActive() const {
    QMdiSubWindow* active = FEnv.Fond ? FEnv.Fond->activeSubWindow() : nullptr;
    const int i = IndexDe(active);
    return i < 0 ? nullptr : FlisteFiche[static_cast<size_t>(i)];
}

// Changes made by the plan are refused and a maximise is accepted. A restore is refused while the
// active window is maximised: when the state passes from A to B, A's restore does not mean that
// the user left the maximised mode.
bool TManagerPlanDeTravail::AccepteSignalEtat(bool maximise) const {
    if (FEtatEnCours) return false;
    if (maximise) return true;
    TFicheBaseSkinPlanDeTravail* active = FicheActive();
    return !(active && active->GetVisible() && active->isMaximized());
}

// The tab goes first, while its link still exists. The window is then restored with
// FPlacesParLePlan set, so that EtatChange forgets its remembered place rather than planning a
// move for a window about to be hidden. A graph also loses its contents; the other types keep
// theirs.
void TManagerPlanDeTravail::Ferme(TFicheBaseSkinPlanDeTravail* f) {
    ActualiserClasseur(f);
    {
        TGardeEtat places(FPlacesParLePlan);
        ChangeEtat(f, false);
    }
    f->SetVisible(false);
    if (TypeDe(f) == TF_Graphique) static_cast<TFicheGraphique*>(f)->FrameGraphique2D1->Clear();
}

// Lighter than Ferme: tabs are removed and windows hidden, but nothing is restored or emptied.
// Clear does those two steps around this call.
void TManagerPlanDeTravail::MasqueToutesLesFenetres() {
    FMosaiqueAutoSiUtile = false;
    for (TFicheBaseSkinPlanDeTravail* f : FlisteFiche)
        if (f->GetVisible()) {
            ActualiserClasseur(f);
            f->SetVisible(false);
        }
}

// The work area shows one maximised window, its active one: maximising the others in turn would
// only hand the state from one to the next.
void TManagerPlanDeTravail::MaximiserToutesLesFenetres() {
    if (FEtatEnCours) return;
    TFicheBaseSkinPlanDeTravail* f = FicheActive();
    // The active window may be missing or hidden; the first one shown then takes its place.
    if (!f || !f->GetVisible()) f = FicheVisible(0);
    if (f) ChangeEtat(f, true);
}

void TManagerPlanDeTravail::RestorerToutesLesFenetres() {
    if (FEtatEnCours) return;
    Restaure();
}

// Works without testing FEtatEnCours, because AppliqueDisposition calls it with that flag already
// set and RestorerToutesLesFenetres would return at once. The remembered places are dropped along
// the way.
void TManagerPlanDeTravail::Restaure() {
    TGardeEtat places(FPlacesParLePlan);
    for (TFicheBaseSkinPlanDeTravail* f : FlisteFiche)
        if (f->GetVisible()) ChangeEtat(f, false);
}

// Remembers a window's normal place when it is maximised and puts it back when it is restored.
// Other transitions, such as a minimise from the normal state, change nothing.
void TManagerPlanDeTravail::EtatChange(TFicheBaseSkinPlanDeTravail* f, bool etaitMaximise) {
    const bool maximise = f->isMaximized();
    if (!etaitMaximise && maximise) {
        // Seen before the work area maximises it: its place is still the normal one (the later
        // changes of the same maximise keep the first).
        if (f->GetVisible()) FPlacesNormales.emplace(f, f->geometry());
        return;
    }
    if (!etaitMaximise || maximise) return;
    auto it = FPlacesNormales.find(f);
    if (it == FPlacesNormales.end()) return;
    // The plan is about to place or hide the window itself: putting the old place back later would
    // undo its work.
    if (FPlacesParLePlan) {
        FPlacesNormales.erase(it);
        return;
    }
    const QRect place = it->second;
    // Erased at once so that the next maximise records a fresh place; emplace would otherwise keep
    // this old one.
    FPlacesNormales.erase(it);
    // Once the work area has restored it.
    QPointer<TFicheBaseSkinPlanDeTravail> fiche(f);
    QTimer::singleShot(0, f, [fiche, place] {
        // Tested again because the window may have been hidden or maximised between the event and
        // this later turn of the loop.
        if (fiche && fiche->GetVisible() && !fiche->isMaximized()) fiche->setGeometry(place);
    });
}

void TManagerPlanDeTravail::AppliquerRatioAuxFenetres() {
    // A maximised window changes the work area's size a little (its buttons go to the menu bar): the
    // others are scaled once it is restored, from the size they were placed in.
    for (TFicheBaseSkinPlanDeTravail* f : FlisteFiche)
        if (f->GetVisible() && f->isMaximized()) return;
    const QSize fond = TailleFond();
    // A background not laid out yet (zero size) would collapse every window: nothing is scaled then.
    if (FAncienHauteurFond != 0 && FAncienLargeurFond != 0 && fond.width() > 0 && fond.height() > 0) {
        for (TFicheBaseSkinPlanDeTravail* f : FlisteFiche) {
            if (!f->GetVisible() || f->isMaximized()) continue;
            const QRect r = f->geometry();
            f->setGeometry(Echelle(r.left(), fond.width(), FAncienLargeurFond),
                           Echelle(r.top(), fond.height(), FAncienHauteurFond),
                           Echelle(r.width(), fond.width(), FAncienLargeurFond),
                           Echelle(r.height(), fond.height(), FAncienHauteurFond));
        }
    }
    // A usable size becomes the new reference, while an unusable one keeps the last. The early
    // return for a maximised window also leaves the reference alone, so the next call scales over
    // the whole difference.
    if (fond.width() > 0 && fond.height() > 0) {
        FAncienHauteurFond = fond.height();
        FAncienLargeurFond = fond.width();
    }
}

// Gives the layout number for n windows: 4 windows take layout 5 and 5 windows take layout 4. Two
// windows depend on whether the video capture is open. Zero, for no window or more than eight,
// means that nothing is to be arranged.
int TManagerPlanDeTravail::DispositionAuto(int n) const {
    switch (n) {
    case 1:
    case 3:
    case 7: return 1;
    case 2: return const_cast<TManagerPlanDeTravail*>(this)->CaptureVideoOuverte() ? 1 : 2;
    case 4: return 5;
    case 5: return 4;
    case 6: return 6;
    case 8: return 1;
    default: return 0;
    }
}

void TManagerPlanDeTravail::AppliqueDisposition(int disposition) {
    const int n = NombreFicheVisible();
    // Placed as the mosaic window places them, from its preview's zones.
    const QSize apercu(mosaique::LargeurApercu, mosaique::HauteurApercu);
    const std::vector<QRect> zones = mosaique::ZonesPixels(disposition, n, apercu);
    // This test and the next come before any change, so a layout without zones or an unknown
    // background leaves the windows as they were, maximised ones included.
    if (zones.empty()) return;
    const QSize fond = TailleFond();
    if (fond.isEmpty()) return;
    TGardeEtat garde(FEtatEnCours);
    // The windows must be back to normal before they receive a geometry of their own.
    Restaure();
    // Bounded by both counts: extra zones stay empty and extra windows keep their place.
    for (int k = 0; k < n && k < static_cast<int>(zones.size()); ++k)
        FicheVisible(k)->setGeometry(mosaique::PositionFenetre(zones[static_cast<size_t>(k)], apercu, fond));
}

void TManagerPlanDeTravail::MosaiqueAuto() {
    FMosaiqueAutoSiUtile = false;
    const int disposition = DispositionAuto(NombreFicheVisible());
    if (disposition > 0) AppliqueDisposition(disposition);
}

// The flag is raised by AjouterFenetre and FermerFenetreVideResultat and lowered by MosaiqueAuto,
// so several openings in a row need a single arrangement. Hiding all the windows also lowers it.
void TManagerPlanDeTravail::MosaiqueAutoSiUtile() {
    if (FMosaiqueAutoSiUtile) MosaiqueAuto();
}

bool TManagerPlanDeTravail::FermerFenetreVideResultat() {
    FMosaiqueAutoSiUtile = true;
    // With one window or none, nothing is closed and the answer is still true; beyond that, true
    // means that at least one empty graph was closed.
    if (NombreFicheVisible() <= 1) return true;
    return FermerGraphesVides({});
}

bool TManagerPlanDeTravail::FermerGraphesVides(const std::vector<TFicheBaseSkinPlanDeTravail*>& gardees) {
    // The windows to close are collected first, so that closing one does not move the walk.
    std::vector<TFicheGraphique*> vides;
    ComPtr<IAffichages> a = ManagerAffichages();
    for (int k = 0; TFicheBaseSkinPlanDeTravail* f = FicheVisible(k); ++k) {
        if (TypeDe(f) != TF_Graphique || std::find(gardees.begin(), gardees.end(), f) != gardees.end()) continue;
        auto* g = static_cast<TFicheGraphique*>(f);
        // Stays at 0 when there is no display manager, so the graphs not listed in gardees then
        // count as empty.
        int32_t n = 0;
        if (a) OleCheck(a->NbAffichage(g->IDFGraphique(), &n));
        if (n == 0) vides.push_back(g);
    }
    for (TFicheGraphique* g : vides) Ferme(g);
    if (!vides.empty()) CommuniqueListeIDFGraphique();
    return !vides.empty();
}

std::vector<TFicheBaseSkinPlanDeTravail*> TManagerPlanDeTravail::FichesVisibles() const {
    std::vector<TFicheBaseSkinPlanDeTravail*> r;
    for (int k = 0; TFicheBaseSkinPlanDeTravail* f = FicheVisible(k); ++k) r.push_back(f);
    return r;
}

// Goes from window to tab: it selects the tab and remembers it, without raising the window.
// MettreEnAvantFenetreSelectionnee goes the other way, from the current tab to the window. A
// window without a tab leaves the selection as it is.
void TManagerPlanDeTravail::SelectionnerFenetre(QWidget* aFenetre) {
    if (!FEnv.ClasseurFenetre || !FEnv.Liaison) return;
    const int tab = FEnv.Liaison->Fen2Tab(IndexDe(aFenetre));
    if (tab < 0) return;
    FEnv.ClasseurFenetre->setCurrentIndex(tab);
    fMemFenetreSelectionnee = tab;
}

void TManagerPlanDeTravail::MettreEnAvantFenetreSelectionnee() {
    if (!FEnv.ClasseurFenetre || !FEnv.Liaison || !FEnv.Fond) return;
    const int tab = FEnv.ClasseurFenetre->currentIndex();
    if (tab < 0) return;
    const int i = FEnv.Liaison->Tab2Fen(tab);
    if (i < 0 || i >= static_cast<int>(FlisteFiche.size())) return;
    TGardeEtat garde(FEtatEnCours);
    GardeDansFond(FlisteFiche[static_cast<size_t>(i)]);
    FlisteFiche[static_cast<size_t>(i)]->raise();
    FEnv.Fond->setActiveSubWindow(FlisteFiche[static_cast<size_t>(i)]);
    fMemFenetreSelectionnee = tab;
}

void TManagerPlanDeTravail::MettreEnAvantFenetreMem() {
    if (!FEnv.ClasseurFenetre || fMemFenetreSelectionnee < 0) return;
    // The remembered number may come from a document or from a time with more tabs, so it is
    // checked against the present count.
    if (fMemFenetreSelectionnee >= FEnv.ClasseurFenetre->count()) return;
    FEnv.ClasseurFenetre->setCurrentIndex(fMemFenetreSelectionnee);
    MettreEnAvantFenetreSelectionnee();
}

void TManagerPlanDeTravail::ActualiserClasseur(QWidget* aFenetre) {
    if (!FEnv.ClasseurFenetre || !FEnv.Liaison) return;
    const int i = IndexDe(aFenetre);
    // The tab number is read before the link is removed, as it could not be found afterwards. The
    // link goes before the tab because removeTab may signal a change of current tab, and a
    // listener should not meet the old link.
    const int tab = FEnv.Liaison->Fen2Tab(i);
    FEnv.Liaison->Supprime(i);
    if (tab >= 0 && tab < FEnv.ClasseurFenetre->count()) FEnv.ClasseurFenetre->removeTab(tab);
}

// Moves the spreadsheet one full screen away and keeps its position for FinaliseApresSkin. The two
// calls go in pairs: the second writes back whatever position was last kept.
void TManagerPlanDeTravail::PrepareAvantSkin() {
    TFicheBaseSkinPlanDeTravail* t = FournirTableur();
    if (!t) return;
    FPosTabMemL = t->x();
    FPosTabMemT = t->y();
    const QSize ecran = TEnvironnementFenetres::Ecran();
    t->move(t->x() + ecran.width(), t->y() + ecran.height());
}

void TManagerPlanDeTravail::FinaliseApresSkin() {
    if (TFicheBaseSkinPlanDeTravail* t = FournirTableur()) t->move(FPosTabMemL, FPosTabMemT);
}

void TManagerPlanDeTravail::GereOption() {
    TFrameGraphique2D::ModifierPrecision(TailleBord());
    ChargeFonctionsGraphe();
    for (int i = 0; i < 4; ++i)
        if (TFicheGraphique* g = FournirGraphique(i)) {
            g->FrameGraphique2D1->Resize();
            g->FrameGraphique2D1->GereFonctionDispo(true);
        }
}

void TManagerPlanDeTravail::ModifierCalibragePossible() {
    for (int i = 0; i < 4; ++i)
        if (TFicheGraphique* g = FournirGraphique(i)) {
            TFrameGraphique2D* f = g->FrameGraphique2D1;
            f->SetCalibragePossibleEnX(false);
            f->SetCalibragePossibleEnY1(false);
            f->SetCalibragePossibleEnY2(false);
            f->SetCalibragePossibleEnY1Y2(false);
            f->SetCalibragePossibleParPlage(false);
        }
}

void TManagerPlanDeTravail::ModifierDeplacementGraphique(bool aPermis) {
    FEnv.FenetreGraphiqueMouvante = aPermis;
    for (int i = 0; i < 4; ++i)
        if (TFicheGraphique* g = FournirGraphique(i)) g->FrameGraphique2D1->SetFenetreMouvante(aPermis);
}

void TManagerPlanDeTravail::CalibrageGlobal() {
    for (int i = 0; i < 4; ++i)
        if (TFicheGraphique* g = FournirGraphique(i)) g->FrameGraphique2D1->FeuilleGraphique->CalibrageGlobal(true, false, false, false);
}

// Reads each graph's range, lets the caller change the abscissa and first ordinate limits, then
// writes it back with the second ordinate untouched. It concerns only graphs whose abscissa is in
// automatic mode, even for a change of ordinate. Nothing moves while a document is being read, so
// its own ranges survive.
void TManagerPlanDeTravail::ModifiePlagesAuto(
    const std::function<void(double&, double&, double&, double&)>& modifie) {
    if (FEnv.LectureEnCours && FEnv.LectureEnCours()) return;
    for (int i = 0; i < 4; ++i) {
        TFicheGraphique* g = FournirGraphique(i);
        if (!g || !g->FrameGraphique2D1->FeuilleGraphique->CalibrageAutoAbscisse()) continue;
        double xmin, xmax, y1min, y1max, y2min, y2max;
        bool y2 = false;
        g->FrameGraphique2D1->RecuperePlage(xmin, xmax, y1min, y1max, y2min, y2max, y2);
        modifie(xmin, xmax, y1min, y1max);
        g->FrameGraphique2D1->AffectePlage(xmin, xmax, y1min, y1max, y2min, y2max, y2, false);
    }
}

void TManagerPlanDeTravail::Abscisse(double min, double max) {
    ModifiePlagesAuto([&](double& xmin, double& xmax, double&, double&) {
        xmin = min;
        xmax = max;
    });
}

void TManagerPlanDeTravail::ModifierCalibrage_X(double aValeur) {
    // A value that is not a number leaves the ranges alone; any other gives an abscissa from 0 to
    // that value.
    if (!std::isnan(aValeur)) Abscisse(0, aValeur);
}

void TManagerPlanDeTravail::ModifierCalibrageAuto_Chim(double valeur) { ModifierCalibrage_X(valeur); }

// The first character chooses the axis, the next two are skipped unread and the numbers follow. So
// "T1=5" sets the abscissa from 0 to 5, "X1=-2/8" sets it from -2 to 8, and the same with Y sets
// the first ordinate. A missing slash or an unreadable number changes nothing.
void TManagerPlanDeTravail::ModifierCalibrageAuto_Scope(const std::string& valeur) {
    if (valeur.size() < 3) return;
    const std::string reste = valeur.substr(3);
    const auto nombre = [](const std::string& t) { return TDispatcheurNotifications::LitNombre(t); };
    if (valeur[0] == 'T') {
        const double v = nombre(reste);
        if (!std::isnan(v)) Abscisse(0, v);
    } else if (valeur[0] == 'X' || valeur[0] == 'Y') {
        const size_t barre = reste.find('/');
        if (barre == std::string::npos) return;
        const double mn = nombre(reste.substr(0, barre)), mx = nombre(reste.substr(barre + 1));
        if (std::isnan(mn) || std::isnan(mx)) return;
        if (valeur[0] == 'X') {
            Abscisse(mn, mx);
            return;
        }
        ModifiePlagesAuto([&](double&, double&, double& y1min, double& y1max) {
            y1min = mn;
            y1max = mx;
        });
    }
}

void TManagerPlanDeTravail::ModifierCalibrageAuto_Spec(const std::string& valeur) {
    const std::string s = "¤";
    const size_t k = valeur.find(s);
    if (k == std::string::npos) return;
    // The sign takes two bytes in UTF-8, hence s.size() rather than 1. In "400¤800¤x" the first is
    // at 3 and the second at 8, so the maximum starts at 5 and is 8 - 3 - 2 = 3 bytes long: "800".
    // Without a second sign it runs to the end.
    const size_t k2 = valeur.find(s, k + s.size());
    const double mn = TDispatcheurNotifications::LitNombre(valeur.substr(0, k));
    const double mx = TDispatcheurNotifications::LitNombre(
        valeur.substr(k + s.size(), k2 == std::string::npos ? std::string::npos : k2 - k - s.size()));
    if (!std::isnan(mn) && !std::isnan(mx)) Abscisse(mn, mx);
}

namespace {
// Cuts at either line-end character and drops empty lines, so a CR LF pair makes one cut:
// "A\r\n\r\nB" gives A and B. An index into the result therefore counts non-empty lines only.
std::vector<std::string> Lignes(const std::string& t) {
    std::vector<std::string> r;
    std::string l;
    for (char c : t) {
        if (c == '\r' || c == '\n') {
            if (!l.empty()) r.push_back(l);
            l.clear();
        } else {
            l += c;
        }
    }
    if (!l.empty()) r.push_back(l);
    return r;
}
} // namespace

void TManagerPlanDeTravail::ModifierCalibrageAuto(int32_t aNombre) {
    CalibrageAutoDe(aNombre, nullptr);
}

// Decides for each graph whether its abscissa follows the acquisition, then gives it the range of
// the run. With seul set, the other graphs are left alone; null means the four of them. Without a
// card, or during a read, neither the mode nor the range changes.
void TManagerPlanDeTravail::CalibrageAutoDe(int32_t aNombre, const TFicheGraphique* seul) {
    if (!FEnv.AvecCarte || !FEnv.AvecCarte()) return;
    if (FEnv.LectureEnCours && FEnv.LectureEnCours()) return;
    IPanneauAcquisitionPlan* panneau = FEnv.PanneauAcquisition ? FEnv.PanneauAcquisition() : nullptr;
    const std::string liees = FEnv.CourbesLieesAuxEntrees ? FEnv.CourbesLieesAuxEntrees() : std::string();
    const std::vector<std::string> entrees = Lignes(FEnv.NomsEntreesActives ? FEnv.NomsEntreesActives() : std::string());
    ComPtr<IAffichages> affichages = ManagerAffichages();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    for (int i = 0; i < 4; ++i) {
        TFicheGraphique* g = FournirGraphique(i);
        if (!g || (seul && g != seul)) continue;
        TFeuilleGraphique& f = *g->FrameGraphique2D1->FeuilleGraphique;
        const TGUID idf = g->IDFGraphique();
        std::vector<ComPtr<IAffichage>> ds;
        if (affichages) {
            int32_t n = 0;
            OleCheck(affichages->NbAffichage(idf, &n));
            for (int32_t k = 0; k < n; ++k) {
                ComPtr<IAffichage> d;
                OleCheck(affichages->Get_AffichageGraphique(idf, k, d.Put()));
                if (d) ds.push_back(d);
            }
        }
        // A graph with nothing drawn counts as acquired, so it is ready with the right range
        // before the first curve arrives. Otherwise one curve linked to an input is enough.
        bool acquise = ds.empty();
        for (const ComPtr<IAffichage>& d : ds) {
            TGUID c{};
            OleCheck(d->Get_IDFCourbe2D(&c));
            if (!c.IsNull() && liees.find(GUIDToString(c)) != std::string::npos) acquise = true;
        }
        bool xy = false;
        if (panneau && panneau->ModeXY() && ds.size() == 1 && courbes) {
            // The panel counts the inputs from 1, so the value 1 means entrees[0]; a value outside
            // the list leaves xy false. The graph matches when its single curve's abscissa bears
            // the name of that input.
            const int index = panneau->IndexAbscisseXY();
            if (index >= 1 && index <= static_cast<int>(entrees.size())) {
                TGUID c{};
                OleCheck(ds[0]->Get_IDFCourbe2D(&c));
                ComPtr<ICourbe2D> courbe;
                OleCheck(courbes->RechercherCourbeParIDF(c, courbe.Put()));
                ComPtr<ICourbe1D> x;
                if (courbe) OleCheck(courbe->Get_X(x.Put()));
                std::string nom;
                if (x) OleCheck(x->Get_Nom(&nom));
                xy = x && nom == entrees[static_cast<size_t>(index - 1)];
            }
        }
        // The mode is set even when there is no panel to give a range: it is what
        // ModifiePlagesAuto tests later to choose its graphs.
        f.SetCalibrageAutoAbscisse(acquise && (xy || f.FAbscisseTemporel));
        if (!f.CalibrageAutoAbscisse() || !panneau) continue;
        bool propre = true;
        if (!ds.empty()) {
            TGUID a{}, c{};
            OleCheck(ds[0]->Get_IDFAbscisee(&a));
            OleCheck(ds[0]->Get_IDFCourbe2D(&c));
            // Equal identifiers mean that the curve is drawn against its own abscissa. Otherwise
            // the first display uses another variable and the run's duration would not suit its
            // axis; the range is then left alone.
            propre = a == c;
        }
        if (!propre) continue;
        const double max = panneau->DureeTotale() * aNombre;
        // Each pre-trigger step moves the start back by a quarter of the duration. For a duration
        // of 2, one run and index 1, min is 2 * -0.25 = -0.5 and the range written below goes from
        // -0.5 to 1.5: it is shifted but still 2 wide.
        double min = 0;
        try {
            if (panneau->PreTriggerVisible() && panneau->SourceDeclenchement() >= 1)
                min = max * (-panneau->IndexPreTrigger() * 0.25);
        } catch (...) {
            // If the panel fails to give its trigger settings, the range simply starts at 0.
            min = 0;
        }
        if (!std::isfinite(max) || !std::isfinite(min)) continue;
        double xmin, xmax, y1min, y1max, y2min, y2max;
        bool y2 = false;
        // Read first so that the ordinate limits can be written back unchanged with the new
        // abscissa.
        g->FrameGraphique2D1->RecuperePlage(xmin, xmax, y1min, y1max, y2min, y2max, y2);
        g->FrameGraphique2D1->AffectePlage(min, max + min, y1min, y1max, y2min, y2max, y2, false);
    }
}

// Sends the identifiers of the graphs, hidden ones included, one per line, so the display manager
// knows the ones a curve can belong to.
void TManagerPlanDeTravail::CommuniqueListeIDFGraphique() {
    std::string liste;
    for (int i = 0; i < 4; ++i)
        if (TFicheGraphique* g = FournirGraphique(i)) liste += g->FrameGraphique2D1->Get_IDF() + "\r\n";
    if (ComPtr<IAffichages> a = ManagerAffichages()) OleCheck(a->Set_ListeGraphiques(liste));
    for (int i = 0; i < 4; ++i)
        if (TFicheGraphique* g = FournirGraphique(i)) g->SetVisible(g->GetVisible());
}

// Rebuilds the saved description from nothing. Shown graphs and other sheets come first in list
// order, and hidden ones of these types are not written.
void TManagerPlanDeTravail::FicheToParametre() {
    FParametres.Clear();
    auto ajoute = [this](TTypeFenetre t, TFicheBaseSkinPlanDeTravail* f, bool visible) {
        TCollectionItemPDT* item = FParametres.Ajoute();
        item->FTypeFen = t;
        item->fVisible = visible;
        // An absent window still leaves an item with its type and visibility, so the end of the
        // list keeps its two entries.
        if (!f) return;
        // A hidden window is parked off screen: its place is the one it opens at.
        const QRect r =
            f->GetVisible() ? f->geometry() : QRect(f->FInitLeft, f->FInitTop, f->FInitWidth, f->FInitHeight);
        item->FWitdth = r.width();
        item->FHeight = r.height();
        item->FTop = r.top();
        item->FLeft = r.left();
        item->FCaption = f->windowTitle().toStdString();
        item->FData = t == TF_Graphique ? static_cast<TFicheGraphique*>(f)->FrameGraphique2D1->Get_DataXML()
                                        : f->DonneesPlan();
    };
    for (size_t i = 0; i < FlisteFiche.size(); ++i) {
        const TTypeFenetre t = FTypes[i];
        if (t == TF_Tableur || t == TF_Afficheur || !FlisteFiche[i]->GetVisible()) continue;
        ajoute(t, FlisteFiche[i], true);
    }
    // The spreadsheet and the displays always close the list, shown or not (absent: not shown).
    for (TTypeFenetre t : {TF_Tableur, TF_Afficheur}) {
        TFicheBaseSkinPlanDeTravail* f = FournirFiche(t, 0);
        ajoute(t, f, f && f->GetVisible());
    }
    if (FEnv.BoiteParametreFermee) FBoiteParametreFerme = FEnv.BoiteParametreFermee();
    FMaximiser = true;
    const QRect g = FEnv.GeometriePrincipale ? FEnv.GeometriePrincipale() : QRect();
    FTopMain = g.top();
    FLeftMain = g.left();
    FWidthMain = g.width();
    FHeightMain = g.height();
}

// Expects the parameters and the old background size to be filled already. Windows are placed in
// the coordinates of that old background; the caller scales them afterwards.
void TManagerPlanDeTravail::ParametreToFiche() {
    FElementsIgnores = 0;
    FCorrectionsLecture.clear();
    // Geometries come from the document: they are brought inside the background they were saved
    // with or the screen (a senseless background size replaced by the current one), which the ratio
    // then scales to this one.
    const QSize ecran = TEnvironnementFenetres::Ecran();
    if (!TailleFondValide(FAncienLargeurFond, FAncienHauteurFond)) {
        QSize fond = TailleFond();
        if (!TailleFondValide(fond.width(), fond.height())) fond = TEnvironnementFenetres::Ecran();
        FAncienLargeurFond = fond.width();
        FAncienHauteurFond = fond.height();
    }
    // Starting with no window shown lets the document's graphs take the set again from the first
    // one.
    for (size_t i = FlisteFiche.size(); i-- > 0;)
        if (FlisteFiche[i]->GetVisible()) Ferme(FlisteFiche[i]);
    // Opening each window selects its tab and overwrites this number; it is put back after the
    // loop for MettreEnAvantFenetreMem.
    const int memoire = fMemFenetreSelectionnee;
    for (int k = 0; k < FParametres.Count(); ++k) {
        const TCollectionItemPDT& item = *FParametres.Item(k);
        TFicheBaseSkinPlanDeTravail* f = FournirFiche(item.FTypeFen, 0) ? AjouterFenetre(item.FTypeFen, item.fVisible)
                                                                         : nullptr;
        if (!f) {
            // A window this program does not have (or a second calculation sheet): skipped, reported once.
            if (item.fVisible) ++FElementsIgnores;
            continue;
        }
        int32_t left = item.FLeft, top = item.FTop, width = item.FWitdth, height = item.FHeight;
        // A hidden window saved at its parking place off the background opens where it first would.
        if (!item.fVisible && (left >= FAncienLargeurFond || top >= FAncienHauteurFond)) {
            left = f->FInitLeft;
            top = f->FInitTop;
        }
        // The limit is the larger of the old background and the screen on each side: a background
        // saved 800 wide, read on a screen 1920 wide, gives 1920.
        BorneRectangle(left, top, width, height, std::max(FAncienLargeurFond, ecran.width()),
                       std::max(FAncienHauteurFond, ecran.height()));
        // Kept as the opening place too, since FicheToParametre saves these values for a hidden
        // window instead of its parked geometry.
        f->FInitLeft = left;
        f->FInitTop = top;
        f->FInitWidth = width;
        f->FInitHeight = height;
        f->setGeometry(left, top, width, height);
        f->SetVisible(item.fVisible);
        if (item.FTypeFen == TF_Graphique) {
            TFrameGraphique2D* g = static_cast<TFicheGraphique*>(f)->FrameGraphique2D1;
            g->Set_DataXML(item.FData);
            if (const std::string& c = g->FeuilleGraphique->CorrectionsLecture(); !c.empty())
                FCorrectionsLecture += (FCorrectionsLecture.empty() ? "" : "\r\n") + c;
            g->Redim();
        } else if (item.FTypeFen != TF_Calcul) {
            f->SetDonneesPlan(item.FData);
        }
    }
    fMemFenetreSelectionnee = memoire;
}

// The order matters: windows are rebuilt in the old background's coordinates, scaled to the
// present one, and only then brought inside it. The remembered tab comes last, once the tabs
// exist.
void TManagerPlanDeTravail::MAJApresLecture() {
    ParametreToFiche();
    CommuniqueListeIDFGraphique();
    if (FEnv.SetBoiteParametreFermee) FEnv.SetBoiteParametreFermee(FBoiteParametreFerme);
    AppliquerRatioAuxFenetres();
    for (TFicheBaseSkinPlanDeTravail* f : FlisteFiche)
        GardeDansFond(f);
    MettreEnAvantFenetreMem();
}

void TManagerPlanDeTravail::Clear() {
    // With no remembered tab, a later MettreEnAvantFenetreMem does nothing until a window is
    // selected again. Restaure has to come before the hiding, as it handles only shown windows.
    fMemFenetreSelectionnee = -1;
    Restaure();
    MasqueToutesLesFenetres();
    FBoiteParametreFerme = false;
    for (size_t i = 0; i < FlisteFiche.size(); ++i) {
        if (FTypes[i] == TF_Graphique)
            static_cast<TFicheGraphique*>(FlisteFiche[i])->FrameGraphique2D1->Clear();
        else
            FlisteFiche[i]->Clear();
    }
    CommuniqueListeIDFGraphique();
}

// Each shown window gets an entry, even one that is neither a graph nor a display. A display whose
// class does not offer the notification interface gives a null pointer, so readers test both
// members.
std::vector<TFenetreVisible> TManagerPlanDeTravail::FenetresVisibles() {
    std::vector<TFenetreVisible> r;
    for (size_t i = 0; i < FlisteFiche.size(); ++i) {
        if (!FlisteFiche[i]->GetVisible()) continue;
        TFenetreVisible v;
        if (FTypes[i] == TF_Graphique) v.Graphe = static_cast<TFicheGraphique*>(FlisteFiche[i]);
        if (FTypes[i] == TF_Afficheur) v.Afficheur = dynamic_cast<IAfficheurNotifie*>(FlisteFiche[i]);
        r.push_back(v);
    }
    return r;
}

// Numbered from 1 like the window titles, so 1 is the first graph; a number outside the set gives
// null. The graph may be hidden.
IGrapheNotifie* TManagerPlanDeTravail::Graphique(int numero) { return FournirGraphique(numero - 1); }

IGrapheNotifie* TManagerPlanDeTravail::AjouteFenetreGraphique() {
    // Tested here so that a full work area gives null to the caller instead of the error
    // AjouterFenetre would report.
    if (NombreFicheGraphiqueVisible() >= NombreMaxFenetres(TF_Graphique)) return nullptr;
    return static_cast<TFicheGraphique*>(AjouterFenetre(TF_Graphique, true));
}
