/*
 * Hosts a 2D graph frame in a work window and turns curves dragged onto its panes into displays on
 * the graph. An event filter on the panes receives the drags; a drop is mapped to an axis by pane
 * and position, its abscissa is chosen or completed from what that axis already shows, then the
 * frame adds the display and redraws. Curves and displays are looked up by GUID in shared
 * managers, and the graph's own GUID, taken from the frame's sheet, keys the display calls. Most
 * of the remaining methods forward to the frame, some with the axis flag inverted.
 */
#include "app/main/fichegraphique.h"

#include "app/graph/framegraphique2d.h"
#include "app/graph/feuillegraphique.h"
#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/framelistecourbes.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "shared/affichages.h"
#include "shared/courbes.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QDropEvent>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <exception>

namespace {

// Tested while a drag hovers over a pane and again in the drop handler, where a kind outside the
// set adds nothing but the graph is still redrawn.
constexpr TEnsembleOnClickSur KindsAcceptes = EnsembleOnClickSur({OCS_Courbe, OCS_Abscisse, OCS_Representation});

// Null when there is no curve manager. The helpers below accept a null curve or variable, so calls
// can be chained without a test at each step.
ComPtr<ICourbe2D> Courbe(const TGUID& idf) {
    ComPtr<ICourbe2D> c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes()) OleCheck(m->RechercherCourbeParIDF(idf, c.Put()));
    return c;
}

ComPtr<ICourbe1D> Variable(ICourbe2D* c, bool abscisse) {
    ComPtr<ICourbe1D> v;
    if (c) OleCheck(abscisse ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
    return v;
}

int32_t NbData(ICourbe1D* v) {
    int32_t n = 0;
    if (v) OleCheck(v->Get_NbData(&n));
    return n;
}

// A null curve counts as having no X of its own.
bool AvecX(ICourbe2D* c) {
    WordBool b = WB_FALSE;
    if (c) OleCheck(c->Get_AvecX(&b));
    return b != WB_FALSE;
}

TGUID Guid(IAffichage* a, HRESULT (IAffichage::*lire)(TGUID*)) {
    TGUID g{};
    OleCheck((a->*lire)(&g));
    return g;
}

} // namespace

TFicheGraphique::TFicheGraphique(QWidget* parent) : TFicheBaseSkinPlanDeTravail(parent) {
    auto* contenu = new QWidget;
    auto* disposition = new QVBoxLayout(contenu);
    disposition->setContentsMargins(0, 0, 0, 0);
    FrameGraphique2D1 = new TFrameGraphique2D(contenu);
    disposition->addWidget(FrameGraphique2D1);
    // Takes the focus after a drop so that the frame can take it back; out of sight.
    Edit1 = new QLineEdit(contenu);
    // Edit1 is not added to the layout, so nothing moves it back into view from this position.
    Edit1->setGeometry(-20, -20, 1, 1);
    setWidget(contenu);
    // Drags over the graph reach the panes, not this window, so each pane must accept drops itself
    // and hand its events to eventFilter.
    for (TImageFlicker* f : {FrameGraphique2D1->ImageFlickerGauche, FrameGraphique2D1->ImageFlickerDroite,
                             FrameGraphique2D1->ImageFlickerBas, FrameGraphique2D1->ImageFlickerCentre}) {
        f->setAcceptDrops(true);
        f->installEventFilter(this);
    }
    // A popup on the top band brings the window to the front as well.
    FrameGraphique2D1->ImageFlickerHaut->installEventFilter(this);
    Capturedecran1 = FrameGraphique2D1->PopupMenuGeneral->addAction(QString::fromStdString(i18n::_("Copie graphique de la fenêtre")));
    Capturedecran1->setObjectName("Capturedecran1");
    connect(Capturedecran1, &QAction::triggered, this, [this] { Capturedecran1Click(); });
    // Evaluated at each opening of the menu, because an acquisition can start or stop between two
    // openings.
    connect(FrameGraphique2D1->PopupMenuCourbe, &QMenu::aboutToShow, this,
            [this] { PopupMenuCourbePopup(); });
}

TFicheGraphique::~TFicheGraphique() = default;

// The display manager is told after the base class has changed the visibility. The frame's sheet
// must exist by then, since IDFGraphique reads the GUID from it.
void TFicheGraphique::SetVisible(bool aValeur) {
    TFicheBaseSkinPlanDeTravail::SetVisible(aValeur);
    if (ComPtr<IAffichages> a = ManagerAffichages()) {
        const TGUID g = IDFGraphique();
        OleCheck(aValeur ? a->ActiveGraphique(g) : a->DesactiveGraphique(g));
    }
}

bool TFicheGraphique::EstPanneauDepot(const QObject* o) const {
    const TFrameGraphique2D* f = FrameGraphique2D1;
    return o == f->ImageFlickerGauche || o == f->ImageFlickerDroite || o == f->ImageFlickerBas ||
           o == f->ImageFlickerCentre;
}

// X is in the pane's own coordinates. The bottom and right panes are settled before X counts; past
// that, a drop within the last 50 pixels of the centre pane's width goes to the secondary axis.
// With a centre 600 wide, X = 551 gives OrdonneeSecondaire and X = 550 still gives Centre.
TFicheGraphique::TZoneDepot TFicheGraphique::ZoneDepot(const QObject* pane, int X) const {
    const TFrameGraphique2D* f = FrameGraphique2D1;
    if (pane == f->ImageFlickerBas) return TZoneDepot::Abscisse;
    if (pane == f->ImageFlickerDroite) return TZoneDepot::OrdonneeSecondaire;
    if (!EstPanneauDepot(pane)) return TZoneDepot::Aucune;
    if (X > f->ImageFlickerCentre->width() - 50) return TZoneDepot::OrdonneeSecondaire;
    if (pane == f->ImageFlickerCentre) return TZoneDepot::Centre;
    return TZoneDepot::OrdonneePrincipale;
}

void TFicheGraphique::Capturedecran1Click() {
    if (FrameGraphique2D1->FeuilleGraphique) FrameGraphique2D1->CG_CopierLaFenetreClick();
}

void TFicheGraphique::PopupMenuCourbePopup() {
    // The AcquisitionEnCours hook, when set, takes precedence over the graph settings.
    const bool acquisition = AcquisitionEnCours ? AcquisitionEnCours() : ReglagesGraphe().AcquisitionEnCours;
    FrameGraphique2D1->Proprits2->setEnabled(!acquisition);
}

// The frame sees the key first, and the base class receives it in all cases.
void TFicheGraphique::keyPressEvent(QKeyEvent* e) {
    FrameGraphique2D1->ActiveFormKeyDown(e->key(), e->modifiers());
    TFicheBaseSkinPlanDeTravail::keyPressEvent(e);
}

void TFicheGraphique::wheelEvent(QWheelEvent* e) {
    // The wheel anywhere on the window zooms the graph, as it does over the plot area.
    if (FrameGraphique2D1->FeuilleGraphique) {
        bool traite = false;
        FrameGraphique2D1->FeuilleGraphique->GestionWheel(e->angleDelta().y(), traite);
    }
    // Accepted even without a sheet, so that the wheel does not pass on to the parent widget.
    e->accept();
}

// Returning true keeps the event from the pane; returning false or the base result lets it
// continue.
bool TFicheGraphique::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::ContextMenu &&
        (o == FrameGraphique2D1->ImageFlickerCentre || o == FrameGraphique2D1->ImageFlickerHaut)) {
        raise();
        // The frame opens its own popup next.
        return false;
    }
    if (!EstPanneauDepot(o)) return TFicheBaseSkinPlanDeTravail::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt's drag-enter and drag-move events both derive from QDropEvent, so one cast serves
        // both.
        auto* d = static_cast<QDropEvent*>(e);
        if (DragCourbeAccepte(d->mimeData(), KindsAcceptes))
            d->acceptProposedAction();
        else
            d->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        TInfoDragDrop info;
        InfoDragDrop(d->mimeData(), info);
        const QPoint p = d->position().toPoint();
        d->acceptProposedAction();
        Graphique2D1DragDrop(o, info, p.x(), p.y());
        return true;
    }
    default: break;
    }
    return TFicheBaseSkinPlanDeTravail::eventFilter(o, e);
}

// Adds the dropped curve to the axis under the pointer, or makes it the abscissa when dropped on
// the bottom pane. An exception is held until the redraw and the focus changes are done, then
// rethrown to the caller, so a failed drop still leaves the graph redrawn.
void TFicheGraphique::Graphique2D1DragDrop(QObject* Sender, const TInfoDragDrop& info, int X, int Y) {
    const std::string idf1 = GUIDToString(info.IDF1), idf2 = GUIDToString(info.IDF2);
    const bool gere = DansEnsemble(KindsAcceptes, info.OnClickSur);
    const TZoneDepot zone = ZoneDepot(Sender, X);
    std::exception_ptr erreur;
    try {
        if (gere && zone == TZoneDepot::Abscisse) {
            if (info.OnClickSur == OCS_Courbe || info.OnClickSur == OCS_Abscisse)
                FrameGraphique2D1->AbscisseDifferente(idf1, info.OnClickSur == OCS_Abscisse);
        } else if (gere && zone != TZoneDepot::Aucune) {
            // A drop in the centre counts as the principal axis, like one on the left pane.
            const bool principale = zone != TZoneDepot::OrdonneeSecondaire;
            // Equal GUIDs mean the curve is to be drawn against its own X, which must therefore
            // have as many points as its Y before the display is added.
            if (info.IDF2 == info.IDF1) RemplissageAutoDesX(idf1, !principale);
            int32_t n = 0;
            if (ComPtr<IAffichages> a = ManagerAffichages()) {
                const TGUID g = IDFGraphique();
                OleCheck(principale ? a->NbAffichageOrdonneePrincipale(g, &n) : a->NbAffichageOrdonneeSecondaire(g, &n));
            }
            // Counted before the addition: only the first display on an axis asks for calibration,
            // so later curves do not change the scale already in place.
            const bool premier = n == 0;
            const TGUID commune = AbscisseCommune(principale);
            const ComPtr<ICourbe2D> c = Courbe(info.IDF1);
            // The dragged abscissa is kept when the curve has its own X, when the axis offers no
            // common abscissa, or when a whole representation was dragged. Otherwise the curve
            // joins the axis's common abscissa.
            if (AvecX(c.Get()) || commune.IsNull() || info.OnClickSur == OCS_Representation)
                FrameGraphique2D1->AjouteAffichage(idf1, principale, idf2, info.IDF1_IsX, info.IDF2_IsY, premier);
            else
                FrameGraphique2D1->AjouteAffichage(idf1, principale, GUIDToString(commune), info.IDF1_IsX,
                                                   AbscisseYPresente(), premier);
            if (info.IDF1_IsX && info.IDF2_IsY) AvertirGraphe(0, 0, std::string(), 5);
        }
    } catch (...) {
        erreur = std::current_exception();
    }
    (void)Y;
    FrameGraphique2D1->TraceCourbe();
    // Qt sends no focus event to a widget that already has the focus, hence the detour through
    // Edit1 before the frame takes it.
    Edit1->setFocus();
    raise();
    FrameGraphique2D1->setFocus();
    if (Sender == FrameGraphique2D1->ImageFlickerBas) AvertirGraphe(0, 0, std::string(), 5);
    if (erreur) std::rethrow_exception(erreur);
}

// Brings the curve's X to the length of its Y. Without a reference, X is continued in steps of 1;
// with one, X is assigned from the X of the first display on the target axis, then cut or
// extended. For 100 ordinates and a reference of 80 points ending in steps of 0.5, the last 20
// values are requested from index 80 with step 0.5.
void TFicheGraphique::RemplissageAutoDesX(const std::string& IDFy, bool referenceSecondaire) {
    const ComPtr<ICourbe2D> c = Courbe(TFctGuid::StringToGuidSecurise(IDFy));
    if (!c || !AvecX(c.Get())) return;
    const ComPtr<ICourbe1D> x = Variable(c.Get(), true), y = Variable(c.Get(), false);
    const int32_t nY = NbData(y.Get());
    int32_t nX = NbData(x.Get());
    // Surplus abscissas are cut; the lengths are then equal and the next test returns.
    if (nY < nX) {
        OleCheck(x->Set_NbData(nY));
        nX = nY;
    }
    if (nX >= nY) return;
    ComPtr<ICourbe1D> refX;
    if (ComPtr<IAffichages> a = ManagerAffichages()) {
        ComPtr<IAffichage> ref;
        const TGUID g = IDFGraphique();
        OleCheck(referenceSecondaire ? a->Get_AffichageGraphiqueSecondaire(g, 0, ref.Put())
                                     : a->Get_AffichageGraphiquePrincipale(g, 0, ref.Put()));
        if (ref) refX = Variable(Courbe(Guid(ref.Get(), &IAffichage::Get_IDFCourbe2D)).Get(), true);
    }
    double pas = 1.0;
    const int32_t nRef = NbData(refX.Get());
    // The step is the reference's last interval. With two points or fewer, or when the difference
    // is NaN or infinite, it stays at 1.
    if (refX && nRef > 2) {
        double a = 0, b = 0;
        OleCheck(refX->Get_Valeur(nRef - 1, &a));
        OleCheck(refX->Get_Valeur(nRef - 2, &b));
        if (std::isfinite(a - b)) pas = a - b;
    }
    if (!refX) {
        // Starting from -1 makes an X without valid values fill from index 0. If Y has 100 points
        // and the last valid X is at index 54, 45 values are requested from index 55, covering any
        // trailing NaN.
        int32_t dernier = -1;
        OleCheck(x->DernierPointNonNan(&dernier));
        const int32_t debut = dernier + 1;
        OleCheck(x->RemplirAvecPasDepuis(pas, nY - debut, debut));
    } else {
        OleCheck(x->Assigner(refX.Get(), WB_FALSE));
        // A reference longer than the ordinate is cut to it, so that no value stands without its pair.
        if (nRef >= nY)
            OleCheck(x->Set_NbData(nY));
        else
            OleCheck(x->RemplirAvecPasDepuis(pas, nY - nRef, nRef));
    }
}

// Abscissa that a curve without its own X should share on that axis; null means none, and the drop
// then keeps the dragged one. The principal axis gives the first display's abscissa, or the first
// display's curve as soon as one abscissa is null. The secondary axis is stricter: its displays
// must each use their own X, with identical names and units, so "s" beside "min" gives null.
TGUID TFicheGraphique::AbscisseCommune(bool aPrincipale) {
    TGUID resultat{};
    ComPtr<IAffichages> a = ManagerAffichages();
    if (!a) return resultat;
    const TGUID g = IDFGraphique();
    int32_t n = 0;
    OleCheck(aPrincipale ? a->NbAffichageOrdonneePrincipale(g, &n) : a->NbAffichageOrdonneeSecondaire(g, &n));
    TGUID a0{}, courbe0{};
    std::string unite0, nom0;
    bool toutesPropres = true, memeX = true, toutesDefinies = true;
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<IAffichage> d;
        OleCheck(aPrincipale ? a->Get_AffichageGraphiquePrincipale(g, i, d.Put())
                             : a->Get_AffichageGraphiqueSecondaire(g, i, d.Put()));
        if (!d) continue;
        const TGUID abscisse = Guid(d.Get(), &IAffichage::Get_IDFAbscisee);
        const TGUID courbe = Guid(d.Get(), &IAffichage::Get_IDFCourbe2D);
        std::string unite, nom;
        // A curve without an X variable leaves both strings empty, so two such curves count as
        // matching.
        if (const ComPtr<ICourbe1D> x = Variable(Courbe(courbe).Get(), true)) {
            OleCheck(x->Get_Unite(&unite));
            OleCheck(x->Get_Nom(&nom));
        }
        if (i == 0) {
            a0 = abscisse;
            courbe0 = courbe;
            unite0 = unite;
            nom0 = nom;
        }
        if (abscisse != courbe) toutesPropres = false;
        if (unite != unite0 || nom != nom0) memeX = false;
        if (abscisse.IsNull()) toutesDefinies = false;
    }
    if (aPrincipale) {
        resultat = (n == 0 || toutesDefinies) ? a0 : courbe0;
    } else if (memeX && toutesPropres && n > 0) {
        resultat = courbe0;
    }
    return resultat;
}

// The manager must not be null. Null displays are skipped, so a position in the result may differ
// from the manager's index.
std::vector<ComPtr<IAffichage>> TFicheGraphique::Affichages(IAffichages* a) {
    std::vector<ComPtr<IAffichage>> r;
    const TGUID g = IDFGraphique();
    int32_t n = 0;
    OleCheck(a->NbAffichage(g, &n));
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<IAffichage> d;
        OleCheck(a->Get_AffichageGraphique(g, i, d.Put()));
        if (d) r.push_back(std::move(d));
    }
    return r;
}

// Tells the drop handler whether a display already uses some curve's Y as its abscissa; the answer
// goes with the common abscissa to AjouteAffichage.
bool TFicheGraphique::AbscisseYPresente() {
    ComPtr<IAffichages> a = ManagerAffichages();
    if (!a) return false;
    for (const ComPtr<IAffichage>& d : Affichages(a.Get())) {
        WordBool y = WB_FALSE;
        OleCheck(d->Get_IDFAbscisee_IsY(&y));
        if (y) return true;
    }
    return false;
}

void TFicheGraphique::closeEvent(QCloseEvent* e) {
    TFicheBaseSkinPlanDeTravail::closeEvent(e);
    FrameGraphique2D1->Clear();
    // Called last, once the graph has been cleared.
    if (OnFerme) OnFerme();
}

TGUID TFicheGraphique::IDFGraphique() { return FrameGraphique2D1->FeuilleGraphique->IDF(); }

void TFicheGraphique::TraiterMessage(int32_t type, int32_t p1, int32_t p2, const std::string& p3) {
    FrameGraphique2D1->TraiterMessage(type, p1, p2, p3);
    // The run's engine started: its curves are placed.
    if (type == 53 && PourLaMesure) {
        // Reset before the callback, so that the calibration runs once per request even if the
        // callback causes another message 53. The frame has already handled the message at this
        // point.
        PourLaMesure = false;
        if (CalibrageMesure) CalibrageMesure(*this);
    }
}

void TFicheGraphique::AugmenterCalibrageOrdonnees(const std::string& courbe) {
    FrameGraphique2D1->AugmenterCalibrageOrdonnees(courbe);
}

void TFicheGraphique::AugmenterCalibrageAbscisse(const std::string& courbe) {
    FrameGraphique2D1->AugmenterCalibrageAbscisse(courbe);
}

void TFicheGraphique::CalibragePlageCapteurUnAxe(bool secondaire) {
    // The frame's flag means principal where this one means secondary, hence the negation.
    FrameGraphique2D1->CalibragePlageCapteurUnAxe(!secondaire, false);
}

void TFicheGraphique::CalibragePlageCapteur(bool plageDuCapteur) { FrameGraphique2D1->CalibragePlageCapteur(plageDuCapteur); }

void TFicheGraphique::CalibreCourbeApresGlisser(const TGUID& courbe) {
    // The principal axis is assumed when there is no manager or the curve has no display on this
    // graph.
    bool principale = true;
    if (ComPtr<IAffichages> a = ManagerAffichages()) {
        TGUID id{};
        OleCheck(a->RechercherAffichage(IDFGraphique(), courbe, &id));
        ComPtr<IAffichage> d;
        if (!id.IsNull()) OleCheck(a->Get_AffichageParIDF(id, d.Put()));
        WordBool p = WB_TRUE;
        if (d) OleCheck(d->Get_OrdonneePrincipale(&p));
        principale = p != WB_FALSE;
    }
    FrameGraphique2D1->FeuilleGraphique->CalibreCourbeApresGlisser(Courbe(courbe).Get(), principale, false);
}

void TFicheGraphique::AjouteAffichage(const TGUID& courbe, const TGUID& abscisse, bool secondaire,
                                      bool calibrerApresAjout) {
    FrameGraphique2D1->AjouteAffichage(GUIDToString(courbe), !secondaire, GUIDToString(abscisse), false, false,
                                       calibrerApresAjout);
}

void TFicheGraphique::TraceCourbe() { FrameGraphique2D1->TraceCourbe(); }

void TFicheGraphique::TraceLesMarqueurAcquisition() {
    FrameGraphique2D1->FeuilleGraphique->TraceLesMarqueurAcquisition();
    FrameGraphique2D1->ImageFlickerCentre->Trace(true);
}

// True when the curve's X has the same name and unit as the abscissa of each display, ignoring
// case and surrounding spaces: " Temps" in "S" matches "temps" in "s". AbscisseCommune, by
// contrast, compares them exactly. A curve without X, or a graph without displays, is accepted.
bool TFicheGraphique::AccepteAbscisseDe(const TGUID& courbe) {
    ComPtr<IAffichages> a = ManagerAffichages();
    const ComPtr<ICourbe1D> x = Variable(Courbe(courbe).Get(), true);
    if (!a || !x) return true;
    auto nomUnite = [](ICourbe1D* v) {
        std::string nom, unite;
        OleCheck(v->Get_Nom(&nom));
        OleCheck(v->Get_Unite(&unite));
        return std::pair{QString::fromStdString(nom).trimmed(), QString::fromStdString(unite).trimmed()};
    };
    const auto [nom, unite] = nomUnite(x.Get());
    for (const ComPtr<IAffichage>& d : Affichages(a.Get())) {
        // The variable the display draws along the abscissa: its curve's own, or another curve's.
        const TGUID c = Guid(d.Get(), &IAffichage::Get_IDFCourbe2D);
        const TGUID abscisse = Guid(d.Get(), &IAffichage::Get_IDFAbscisee);
        WordBool y = WB_FALSE;
        OleCheck(d->Get_IDFAbscisee_IsY(&y));
        const bool propre = abscisse.IsNull() || abscisse == c;
        // A display on its own curve uses that curve's X, whatever the IsY flag says. When another
        // curve supplies the abscissa, the flag chooses between that curve's Y and its X.
        const ComPtr<ICourbe1D> v = Variable(Courbe(propre ? c : abscisse).Get(), propre || !y);
        // A display whose abscissa variable cannot be found does not count against the curve.
        if (!v) continue;
        const auto [nomD, uniteD] = nomUnite(v.Get());
        if (nomD.compare(nom, Qt::CaseInsensitive) != 0 || uniteD.compare(unite, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}
