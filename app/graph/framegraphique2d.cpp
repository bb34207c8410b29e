/*
 * Holds one graph on screen: a central drawing surface, four strips around it for axes and curve
 * names, and the menus that act on it. The constructor builds surfaces and menus, then init
 * creates the sheet (FeuilleGraphique), which does the drawing and owns the tools, and ties both
 * sides together. User input arrives through eventFilter, installed on the five surfaces, and the
 * rest of the program through TraiterMessage; both end in calls on the sheet. Curves are redrawn
 * at once by TraceCourbe or later through DemandeTraceCourbe, which sets a flag read by the
 * central surface's hook. Resize must follow whatever changes the strips, above all the secondary
 * ordinate appearing or going.
 */
#include "app/graph/framegraphique2d.h"

#include "app/graph/choixmosaique.h"
#include "app/graph/ficheaxe.h"
#include "app/graph/ficheproprietecourbe.h"
#include "app/graph/gestioncourbes.h"
#include "app/graph/imageflicker.h"
#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/loupe.h"
#include "app/graph/methodetangente.h"
#include "app/graph/pointeur.h"
#include "app/graph/reticule.h"
#include "app/graph/selection.h"
#include "app/graph/tangente.h"
#include "app/graph/traceurcommentaire.h"
#include "app/graph/traceurfleche.h"
#include "app/graph/traceurmarqueuracquisition.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph/traceurcourbe.h"
#include "app/main/erreursapplication.h"
#include "app/main/gestionfiche.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "shared/affichages.h"
#include "shared/courbes.h"
#include "shared/marqueurs.h"
#include "shared/unites.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
// Strip sizes follow the fonts drawn in them: never below the sizes the layout rule gives at the
// usual screen resolution, larger when the fonts are.
int HauteurTexte(int points) {
    return QFontMetrics(PoliceGraphe("Verdana", points)).height();
}
// Width of the ordinate strips, shared by all the frames; 0 means not measured yet.
int gLargeurCote = 0;
// Set by Resize when the settings ask for it and not cleared afterwards; it makes the bottom strip
// taller in all the frames.
bool gSpectro = false;
int LargeurCoteDefaut() {
    // Room for a sign and two characters plus 10 pixels, never under 30: a text 18 pixels wide
    // gives 28 and so 30, one of 25 gives 35.
    return std::max(30, QFontMetrics(PoliceGraphe("Verdana", 7)).horizontalAdvance("-XX") + 10);
}
int HauteurHaut() {
    // A text 13 pixels high gives 19 and so the minimum of 20; one of 16 gives 22.
    return std::max(20, HauteurTexte(8) + 6);
}
int HauteurBas() {
    // With a text 11 pixels high, the strip is 20 (19 raised to the minimum) or, in the taller
    // form, 30 (29 raised).
    return std::max(gSpectro ? 30 : 20, HauteurTexte(7) + (gSpectro ? 18 : 8));
}
// These values are both the kind passed to AxeMouseMove and the index of each strip's drag state
// in FGlisse.
enum { AxeBas, AxeGauche, AxeDroite };

QString Tr(const char* t) {
    return QString::fromStdString(i18n::_(t));
}

// The object name identifies an entry whatever the language, while its text is translated.
QAction* Separateur(QMenu* m, const char* nom) {
    QAction* a = m->addSeparator();
    a->setObjectName(nom);
    return a;
}

QAction* Item(QMenu* m, const char* nom, const char* texte) {
    QAction* a = m->addAction(Tr(texte));
    a->setObjectName(nom);
    return a;
}

// The first item of a tool's menu: its name, without action.
QAction* Titre(QMenu* m, const char* nom, const char* texte) {
    QAction* a = Item(m, nom, texte);
    QFont gras = a->font();
    gras.setBold(true);
    a->setFont(gras);
    return a;
}

// In Qt a submenu and its entry in the parent menu are two objects, so each gets a name:
// "Retirer2" for the menu, "Retirer2Item" for the entry. Hiding or disabling the entry goes
// through menuAction().
QMenu* SousMenu(QMenu* m, const char* nom, const char* texte) {
    QMenu* s = m->addMenu(Tr(texte));
    s->setObjectName(nom);
    s->menuAction()->setObjectName(QString(nom) + "Item");
    return s;
}

// Null without an open document or when the call does not return S_OK, so callers test the result
// before use.
ComPtr<IMarqueurs> ManagerMarqueurs() {
    ComPtr<IMarqueurs> m;
    // A document library without markers leaves the submenu empty.
    if (IEdition* e = EditionGraphe())
        if (e->Marqueurs(m.Put()) != S_OK) m = nullptr;
    return m;
}
} // namespace

// Sizes the ordinate strips for labels of the given number of characters: 4 measures "-XXXX" and
// adds 10 pixels. A negative number counts as zero and leaves room for the sign alone. The width
// is shared, and a frame takes it into account at its next Resize.
void TFrameGraphique2D::ModifierPrecision(int aValeurPrecision) {
    const QFontMetrics m(PoliceGraphe("Verdana", 7));
    gLargeurCote = m.horizontalAdvance("-" + QString(std::max(0, aValeurPrecision), 'X')) + 10;
}

void TFrameGraphique2D::LargeurCoteInitiale() {
    gLargeurCote = LargeurCoteDefaut();
}

int TFrameGraphique2D::LargeurCote() {
    // Measured at first use rather than at program start, because Qt cannot give font metrics
    // before the application object exists.
    if (gLargeurCote == 0) gLargeurCote = LargeurCoteDefaut();
    return gLargeurCote;
}

// The order matters: the surfaces first, then the menus, then init, whose sheet receives both. The
// event filter is in place before the sheet exists, which is why eventFilter begins by testing for
// it.
TFrameGraphique2D::TFrameGraphique2D(QWidget* parent) : QWidget(parent) {
    // Tells Qt not to erase the background before painting; the five surfaces placed by Resize
    // tile the whole frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Axes and curves read from left to right in every language, Arabic included.
    setLayoutDirection(Qt::LeftToRight);
    ImageFlickerGauche = new TImageFlicker(this);
    ImageFlickerDroite = new TImageFlicker(this);
    ImageFlickerBas = new TImageFlicker(this);
    ImageFlickerHaut = new TImageFlicker(this);
    ImageFlickerCentre = new TImageFlicker(this);
    ImageFlickerCentre->SetNombreCalque(4);
    // Carries out the drawing that DemandeTraceCourbe only noted. TraceCourbe clears the flag, so
    // several requests made in between cost a single drawing.
    ImageFlickerCentre->AvantLecture = [this] {
        if (FTraceCourbeDemande) TraceCourbe();
    };
    // The sheet is tested because this hook is set before init creates it.
    ImageFlickerCentre->DessinDiffere = [this](bool dessine) {
        if (FeuilleGraphique) FeuilleGraphique->TraceurCourbe()->TraitsDifferes(dessine);
    };
    PopupMenuGeneral = new QMenu(this);
    PopupMenuCourbe = new QMenu(this);
    PopupMenuOrdPlus = new QMenu(this);
    // Many entries are shown or hidden according to settings; collapsing keeps separators from
    // ending up doubled or left at the edge of the menu.
    PopupMenuGeneral->setSeparatorsCollapsible(true);
    CreeMenus();
    CreePoints();
    for (TImageFlicker* f : {ImageFlickerGauche, ImageFlickerDroite, ImageFlickerBas, ImageFlickerHaut, ImageFlickerCentre}) {
        // Routes the events of every surface to this frame's eventFilter, and mouse tracking makes
        // moves arrive even with no button down.
        f->installEventFilter(this);
        f->setMouseTracking(true);
    }
    init();
}

// The surfaces are child widgets and are destroyed by QWidget after this body, when the sheet no
// longer exists. Their hooks are therefore removed first, so that none can reach it.
TFrameGraphique2D::~TFrameGraphique2D() {
    ImageFlickerCentre->AvantLecture = {};
    ImageFlickerCentre->DessinDiffere = {};
    // The document may already be gone when the program ends.
    try {
        // The curves are emptied only while a document is open, and any exception is stopped here,
        // since one leaving a destructor would end the program.
        if (FeuilleGraphique && EditionGraphe()) FeuilleGraphique->FGestionCourbes->ViderLesCourbes();
    } catch (...) {
    }
    // Destroyed explicitly at this point, while the surfaces and menus it was given still exist.
    FeuilleGraphique.reset();
}

// Creates the sheet and connects it to what the constructor has prepared: menus, surfaces, then
// the callbacks through which the sheet reports its changes. Resize comes last because it sizes
// and draws everything that was connected before.
void TFrameGraphique2D::init() {
    FeuilleGraphique = std::make_unique<TFeuilleGraphique>(this);
    FeuilleGraphique->PopupMenuGeneral = PopupMenuGeneral;
    LieMenusOutils();
    ImageFlickerCentre->PopupMenu = PopupMenuGeneral;
    FeuilleGraphique->AffecteImageFlicker(ImageFlickerBas, ImageFlickerHaut, ImageFlickerDroite, ImageFlickerGauche,
                                          ImageFlickerCentre);
    FeuilleGraphique->FAdaptation->ModifPlage(0, 0.001, -10, 10, -10, 10, PO_OrdonneePrincipale);
    FeuilleGraphique->FGestionCurseur = std::make_unique<TGestionCurseur>(0);
    // The right strip has a width only while the secondary ordinate is active, so a change of that
    // axis calls for a new layout.
    FeuilleGraphique->OnChangementAxeDroite = [this] { Resize(); };
    FeuilleGraphique->OnAxeModifier = [this] { AxeModifier(); };
    ViderPositionLoiCouple();
    GereFonctionDispo(true);
    // Surfaces of a window hidden at start get their images, then their drawing, at its show.
    for (TImageFlicker* f : {ImageFlickerBas, ImageFlickerHaut, ImageFlickerDroite, ImageFlickerGauche, ImageFlickerCentre})
        f->OnAllocationDifferee = [this] { Resize(); };
    Resize();
}

void TFrameGraphique2D::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Resize();
}

// Places the strips around the centre, then lets the sheet adapt. In a frame of 800 by 600 with
// side strips of 40, top and bottom of 20 and the secondary ordinate active, the centre lies at
// (40, 20) and measures 720 by 560; without that ordinate R is 0 and the centre becomes 760 wide.
void TFrameGraphique2D::Resize() {
    // Qt may send a resize event while there is no sheet.
    if (!FeuilleGraphique) return;
    const int W = width(), H = height();
    const int S = LargeurCote();
    // Must come before HauteurBas is called, since it reads this flag.
    if (ReglagesGraphe().DefineSpec) gSpectro = true;
    const int B = HauteurBas(), T = HauteurHaut();
    const int R = FeuilleGraphique->FOrdonneeSecondaireActive ? S : 0;
    // A frame smaller than its strips would give negative sizes; they are brought to 0.
    // Dimensionne comes after setGeometry so that the surface works with its new size.
    auto Place = [](TImageFlicker* f, int x, int y, int w, int h) {
        f->setGeometry(x, y, std::max(0, w), std::max(0, h));
        f->Dimensionne();
    };
    Place(ImageFlickerBas, 0, H - B, W, B);
    Place(ImageFlickerDroite, W - R, 0, R, H - B);
    Place(ImageFlickerGauche, 0, 0, S, H - B);
    Place(ImageFlickerHaut, S, 0, W - S - R, T);
    Place(ImageFlickerCentre, S, T, W - S - R, H - T - B);
    // Called once all the surfaces have their final geometry.
    FeuilleGraphique->Resize(PO_OrdonneePrincipale, true);
}

// Entry point for the program's numbered messages. The meaning of P1, P2 and P3 depends on the
// number: P3 is mostly an identifier or a keyword, and P1 and P2 are values or sets of bits.
// Unknown numbers are ignored, as is everything that arrives while there is no sheet.
void TFrameGraphique2D::TraiterMessage(int Type, int P1, int P2, const std::string& P3) {
    if (!FeuilleGraphique) return;
    TFeuilleGraphique& f = *FeuilleGraphique;
    switch (Type) {
    case 0: f.RafraichirSimple(true); break;
    case 1: TraceNomCourbe(); break;
    // The deferred form of message 4: the drawing waits until the central surface needs it.
    case 2: DemandeTraceCourbe(); break;
    case 4: TraceCourbe(); break;
    case 3:
        // The check comes first because it may switch the right axis off; curves, grid and layout
        // are then redone without it.
        VerifieOrdonneeSecondaire();
        TraceCourbe();
        f.TraceGrille(false);
        Resize();
        break;
    case 6:
        TraceCourbe();
        if (f.Selection()->Actif()) {
            f.Selection()->Trace();
            // While an acquisition is running, only the selection is drawn here and the default
            // layer is left alone.
            if (!AcquisitionEnCoursGraphe()) ImageFlickerCentre->TraceCalqueDefaut();
        }
        break;
    case 15:
        // With an identifier in P3 only that curve is calibrated, otherwise the whole graph is.
        if (!P3.empty())
            f.CalibrageCourbe(P3, true);
        else
            f.CalibrageGlobal(true, false, P1 == 1, false);
        break;
    // Only the lowest bit of P2 is read; it is the erase flag of the last-point drawing.
    case 17: TraceUnDernierPointCourbe(P3, P1, (P2 & 1) != 0); break;
    case 38:
        if (ReglagesGraphe().MarqueurAcquisition) f.TraceurMarqueurAcquisition()->TraceLeDernierMarqueurAcquisition();
        break;
    case 31: SetPointModelisationVisible(P1, P3); break;
    case 32: SetPointModelisationVisible(0, P3); break;
    case 34: SetPositionModelisationVisible(P3); break;
    case 42:
        if (ReglagesGraphe().DefineMoteur) SetPointLoiCoupleVisible(P1, P3);
        break;
    case 45:
        if (ReglagesGraphe().DefineMoteur) SetPositionLoiCoupleVisible(P3);
        break;
    case 39:
        ImageFlickerCentre->Trace(true);
        break;
    case 40:
        // P3 is first compared with two keywords and is otherwise taken as what to calibrate on.
        // With "MANU", P1 is a power of ten for the upper end of the abscissa: 3 gives 1000 and -3
        // gives 0.001.
        if (P3 == "MANU") {
            f.SetMaxAbscisse(std::pow(10.0, P1));
            f.RafraichirSimple(true);
        } else if (P3 == "PASAPAS") {
            f.CalibrageAbscisse(P1 == 555, true, true, true);
        } else {
            f.CalibrageX(P3, (P1 & 1) != 0);
        }
        break;
    // P1 packs four options, one per bit: 5 (1 + 4) sets the first and the third and leaves the
    // other two off.
    case 46: CalibreSurPlage(P3, (P1 & 1) != 0, (P1 & 2) != 0, (P1 & 4) != 0, (P1 & 8) != 0); break;
    case 54: TraceMarqueur(); break;
    case 57: f.Calibrage(false, true, true, false, true, false, false, false); break;
    case 60:
        // Acts only if P3 is this sheet's own identifier. The maximum arrives as a fraction
        // because P1 and P2 are integers: 5 and 2 give 2.5. A zero P2 is ignored, which avoids the
        // division.
        if (TFctGuid::StringToGuidSecurise(P3) == f.IDF() && P2 != 0) f.SetMaxAbscisse(double(P1) / double(P2));
        break;
    default: break;
    }
}

// The pending request is cleared before drawing, as this drawing satisfies it. Code that needs the
// curves up to date immediately calls this; code that changes them repeatedly should go through
// DemandeTraceCourbe.
void TFrameGraphique2D::TraceCourbe() {
    FTraceCourbeDemande = false;
    if (!FeuilleGraphique) return;
    FeuilleGraphique->TraceLesCourbes(std::string());
    FeuilleGraphique->Actualise();
}

// Draws nothing itself: it raises the flag and asks the central surface for a display, whose
// AvantLecture hook then calls TraceCourbe.
void TFrameGraphique2D::DemandeTraceCourbe() {
    FTraceCourbeDemande = true;
    ImageFlickerCentre->DemandeAffichage();
}

void TFrameGraphique2D::TraceNomCourbe() {
    if (FeuilleGraphique) FeuilleGraphique->TraceNomCourbe();
}

void TFrameGraphique2D::TraceTotal() {
    // A complete redraw includes the curves, so a request still waiting for them is dropped.
    FTraceCourbeDemande = false;
    if (!FeuilleGraphique) return;
    FeuilleGraphique->TraceTotal();
    FeuilleGraphique->Actualise();
}

void TFrameGraphique2D::TraceUnDernierPointCourbe(const std::string& c, int N, bool EffaceOk) {
    if (FeuilleGraphique) FeuilleGraphique->TracerDernierPoint(c, N, EffaceOk);
}

void TFrameGraphique2D::TraceMarqueur() {
    // Does nothing when acquisition markers are switched off in the settings.
    if (!FeuilleGraphique || !ReglagesGraphe().MarqueurAcquisition) return;
    FeuilleGraphique->TraceLesMarqueurAcquisition();
    FeuilleGraphique->TraceMarquerPasAPas();
    ImageFlickerCentre->Trace(true);
}

// Puts a curve on this sheet: checks its identifier, leaves if it is already displayed here,
// records its place, activates the secondary ordinate if asked for, then calibrates if requested.
// Unlike the message handlers it does not test the sheet, so it needs init to have run.
void TFrameGraphique2D::AjouteAffichage(const std::string& aCourbe2D, bool aOrdonneePrincipale,
                                        const std::string& aIDFAbscisse, bool aIDFY_IsX, bool aIDFX_IsY,
                                        bool CalibreApresAjout) {
    TGUID courbe{};
    if (!TryStringToGUID(aCourbe2D, courbe))
    {
        std::string m = i18n::_("\"%s\" n'est pas un identifiant de courbe valide");
        // The placeholder is looked for after translation, because a translation may move it; if
        // one leaves it out, the message is used without the identifier.
        const size_t k = m.find("%s");
        if (k != std::string::npos) m.replace(k, 2, aCourbe2D);
        throw std::invalid_argument(m);
    }
    TFeuilleGraphique& f = *FeuilleGraphique;
    if (ComPtr<IAffichages> aff = ManagerAffichages()) {
        TGUID id{};
        OleCheck(aff->RechercherAffichage(f.IDF(), courbe, &id));
        // A non-null answer means that the curve already has a display on this sheet. A second
        // request is silently ignored, without calibration or layout.
        if (!id.IsNull()) return;
    }
    const TGUID abscisse = TFctGuid::StringToGuidSecurise(aIDFAbscisse);
    // The place is written as text: the sheet's identifier, the sign "¤", then 0. The flag for the
    // secondary axis is the opposite of aOrdonneePrincipale.
    MemoriseEmplacementCourbe(courbe, abscisse, 7, GUIDToString(f.IDF()) + "¤" + "0", std::string(), true,
                              !aOrdonneePrincipale, false, false, false, false, aIDFY_IsX, aIDFX_IsY);
    // The "or" keeps an already active right axis: adding a curve to the principal ordinate must
    // not switch it off for the others.
    f.SetOrdonneeSecondaireActive(f.FOrdonneeSecondaireActive || !aOrdonneePrincipale);
    if (CalibreApresAjout) {
        ComPtr<ICourbe2D> c;
        if (ComPtr<ICourbes2D> m = ManagerCourbes()) m->RechercherCourbeParIDF(courbe, c.Put());
        f.CalibreCourbeApresGlisser(c.Get(), aOrdonneePrincipale, true);
    }
    // The right strip may just have appeared, which narrows the centre.
    Resize();
    // An abscissa identifier equal to the curve's own means that the curve is drawn against its
    // own abscissa, the same test as in PopupMenuGeneralPopup. Message 5 goes out only when the
    // two differ.
    if (abscisse != courbe) AvertirGraphe(0, 0, std::string(), 5);
}

void TFrameGraphique2D::RetireAffichage(const std::string& aCourbe2D) {
    FeuilleGraphique->FGestionCourbes->RetireCourbe(aCourbe2D);
}

void TFrameGraphique2D::ViderLesCourbes() {
    FeuilleGraphique->ViderLesCourbes();
}

void TFrameGraphique2D::Clear() {
    FeuilleGraphique->Clear();
    Resize();
}

void TFrameGraphique2D::AbscisseDifferente(const std::string& aIDFAbscisse, bool aIDF_IsX) {
    FeuilleGraphique->AbscisseDifferente(aIDFAbscisse, aIDF_IsX);
    TraceTotal();
}

// A failure in the sheet is set aside rather than thrown at once, so that calibration, drawing and
// message 5 still take place and the screen matches the sheet's state. The error is then passed on
// to the caller.
void TFrameGraphique2D::RetireAbscisseDifferente() {
    std::exception_ptr erreur;
    try {
        FeuilleGraphique->RetireAbscisseDifferente();
    } catch (...) {
        erreur = std::current_exception();
    }
    FeuilleGraphique->CalibrageGlobal(true, false, false, false);
    TraceTotal();
    AvertirGraphe(0, 0, std::string(), 5);
    if (erreur) std::rethrow_exception(erreur);
}

void TFrameGraphique2D::AffectePlage(double XMin, double XMax, double Y1Min, double Y1Max, double Y2Min, double Y2Max,
                                     bool Y2Actif, bool AppelantLoupe) {
    FeuilleGraphique->AffectePlage(XMin, XMax, Y1Min, Y1Max, Y2Min, Y2Max, Y2Actif, AppelantLoupe);
}

// Gives back the limits in the order in which AffectePlage takes them, so that a range can be
// saved and put back later. The secondary limits are filled in even when Y2Actif comes back false.
void TFrameGraphique2D::RecuperePlage(double& XMin, double& XMax, double& Y1Min, double& Y1Max, double& Y2Min,
                                      double& Y2Max, bool& Y2Actif) {
    TFeuilleGraphique& f = *FeuilleGraphique;
    XMin = f.MinAbscisse();
    XMax = f.MaxAbscisse();
    Y1Min = f.MinOrdonneePrincipale();
    Y1Max = f.MaxOrdonneePrincipale();
    Y2Min = f.MinOrdonneeSecondaire();
    Y2Max = f.MaxOrdonneeSecondaire();
    Y2Actif = f.GetOrdonneeSecondaireActive();
}

std::string TFrameGraphique2D::Get_DataXML() {
    return FeuilleGraphique->GetDataXML("Graph");
}

void TFrameGraphique2D::Set_DataXML(const std::string& texte) {
    // The tag must be the one used by Get_DataXML, or the text it produced would not be found
    // again.
    FeuilleGraphique->SetDataXML("Graph", texte);
    TraceTotal();
}

void TFrameGraphique2D::EcrireFichier(const std::string& aNomFichier, const std::string& aTag, bool aRewrite) {
    FeuilleGraphique->Ecrire(aNomFichier, aTag, aRewrite);
}

void TFrameGraphique2D::LireFichier(const std::string& aNomFichier, const std::string& aTag) {
    FeuilleGraphique->Lire(aNomFichier, aTag);
}

std::string TFrameGraphique2D::Get_IDF() const {
    return FeuilleGraphique->GetIDFText();
}

void TFrameGraphique2D::Set_IDF(const std::string& t) {
    FeuilleGraphique->SetIDFText(t);
}

// Stops the tools before the mode changes. The cursor is set on the surface and also given to the
// cursor manager as its default, so that both agree.
void TFrameGraphique2D::SetFenetreMouvante(bool v) {
    FeuilleGraphique->DesactiverLesOutils();
    FeuilleGraphique->FenetreMouvante = v;
    ImageFlickerCentre->setCursor(v ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (FeuilleGraphique->FGestionCurseur) FeuilleGraphique->FGestionCurseur->CurseurDefaut(v ? -21 : 0);
}

// A press in the top strip decides what the context menu event will open. It looks for a curve
// name under X, then for a "+" mark, and sets the strip's menu together with PopupCourbeAuto or
// PopupOrdPlusAuto. Both flags are worked out afresh at every press, so one that hits neither
// opens no menu, even though the strip still holds the previous one. If both are found, the "+"
// menu wins because it is set last.
void TFrameGraphique2D::HautMouseDown(int X) {
    TFeuilleGraphique& f = *FeuilleGraphique;
    ComPtr<ICourbe2D> c = f.SelectionneCourbe(X);
    PopupCourbeAuto = false;
    if (c) {
        ImageFlickerHaut->PopupMenu = PopupMenuCourbe;
        std::string nom, capteur;
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        if (y) OleCheck(y->Get_Nom(&nom));
        NomCourbe->setText(QString::fromStdString(nom));
        OleCheck(c->Get_IDFCapteur(&capteur));
        // The range commands of the curve menu follow the visibility of the general menu's range
        // command, which acts as the setting.
        const bool parPlage = CalibrageParPlage1->isVisible();
        const bool avecCapteur = !capteur.empty() && !TFctGuid::StringToGuidSecurise(capteur).IsNull();
        // At most one of the two range commands is shown: the sensor's if the curve names a sensor
        // with a non-null identifier, the card's if not, and neither when range calibration is
        // off. The card's visibility is derived from the sensor's, so this line must come first.
        CalibrersurlaplageCapteur->setVisible(avecCapteur && parPlage);
        Calibrersurlaplagedelacarte1->setVisible(!CalibrersurlaplageCapteur->isVisible() && parPlage);
        PopupCourbeAuto = true;
        TGUID idc{};
        OleCheck(c->Get_IDF(&idc));
        // Tells the rest of the program which curve has just been selected, as message 6.
        AvertirGraphe(0, 0, GUIDToString(idc), 6);
    }
    const TListeEmplacementCourbe& l = f.TraceurCourbe()->ListeEmplacementCourbe();
    // The secondary ordinate is searched first; the principal one only if nothing was found there.
    ListePlus = l.RetrouvePlusSecondaire(X);
    if (ListePlus.empty()) ListePlus = l.RetrouvePlusPrincipale(X);
    PopupOrdPlusAuto = !ListePlus.empty();
    if (PopupOrdPlusAuto) {
        RemplitPopupPlus();
        ImageFlickerHaut->PopupMenu = PopupMenuOrdPlus;
    }
}

// Creates the entries of the three menus of the sheet and connects them. It runs before the sheet
// exists, so nothing here may touch the sheet directly: each connection fetches it when the entry
// is chosen.
void TFrameGraphique2D::CreeMenus() {
    QMenu* g = PopupMenuGeneral;
    CalibrageGlobal1 = Item(g, "CalibrageGlobal1", "Calibrage");
    CalibrerOrdonneprincipale1 = Item(g, "CalibrerOrdonneprincipale1", "Calibrer ordonnée principale");
    CalibrerOrdonneSecondaire1 = Item(g, "CalibrerOrdonneSecondaire1", "Calibrer ordonnée secondaire");
    // A single "&" would mark a keyboard shortcut in Qt; doubled, it is displayed as "(1 & 2)".
    caliberlesordonnes1 = Item(g, "caliberlesordonnes1", "Calibrer les ordonnées (1 && 2)");
    Clibrerabscisse1 = Item(g, "Clibrerabscisse1", "Calibrer abscisse");
    CalibrageParPlage1 = Item(g, "CalibrageParPlage1", "Calibrage par plage");
    AnnulerCalibrage1 = Item(g, "AnnulerCalibrage1", "Annuler calibrage");
    N7 = Separateur(g, "N7");
    R_Reticule = Item(g, "R_Reticule", "Réticule");
    P_Pointeur = Item(g, "P_Pointeur", "Pointeur");
    L_Loupe = Item(g, "L_Loupe", "Loupe +");
    L_LoupeMoins = Item(g, "L_LoupeMoins", "Loupe -");
    N16 = Separateur(g, "N16");
    Repreothonom1 = Item(g, "Repreothonom1", "Repère orthonormé");
    Repreothonom1->setCheckable(true);
    N8 = Separateur(g, "N8");
    F_Fleche = Item(g, "F_Fleche", "Créer Flèche");
    D_Droite = Item(g, "D_Droite", "Créer Droite");
    Cr_Commentaire = Item(g, "Cr_Commentaire", "Créer Commentaire");
    CG_CopieGraphique = SousMenu(g, "CG_CopieGraphique", "Copie Graphique");
    CG_CopierLaFenetre = Item(CG_CopieGraphique, "CG_CopierLaFenetre", "Copier la fenêtre");
    CG_CopierUneSelection = Item(CG_CopieGraphique, "CG_CopierUneSelection", "Copier Une Sélection");
    N9 = Separateur(g, "N9");
    T_Tangente = Item(g, "T_Tangente", "Tangente");
    M_MethodeDesTangente = Item(g, "M_MethodeDesTangente", "Méthode des tangentes");
    N2 = Separateur(g, "N2");
    Vider1 = Item(g, "Vider1", "Retirer toutes les courbes");
    Afficherlescourbeavecleursabscisses1 =
        Item(g, "Afficherlescourbeavecleursabscisses1", "Afficher les courbes avec leurs abscisses");
    N15 = Separateur(g, "N15");
    NouvelleFentre1 = Item(g, "NouvelleFentre1", "Nouvelle Fenêtre");
    MosaqueUtilisateur1 = Item(g, "MosaqueUtilisateur1", "Mosaïque");
    // The entry stays in the menu but disabled, with a tip giving the reason; the tip shows
    // because tool tips are turned on for this menu below.
    if (!ChoixMosaiqueDisponible()) {
        MosaqueUtilisateur1->setEnabled(false);
        MosaqueUtilisateur1->setToolTip(Tr("Pas encore disponible dans cette version"));
        MosaqueUtilisateur1->setStatusTip(MosaqueUtilisateur1->toolTip());
    }
    g->setToolTipsVisible(true);
    N19 = Separateur(g, "N19");
    Marqueurdacquisition1 = SousMenu(g, "Marqueurdacquisition1", "Marqueurs d'acquisition");

    // Reads the pointer at each call. Capturing the sheet itself would keep a null pointer, since
    // init creates it later.
    auto F = [this] { return FeuilleGraphique.get(); };
    connect(CalibrageGlobal1, &QAction::triggered, this, [this] { CalibrageGlobal(false); });
    connect(CalibrerOrdonneprincipale1, &QAction::triggered, this,
            [F] { F()->CalibrageOrdonneePrincipale(); });
    connect(CalibrerOrdonneSecondaire1, &QAction::triggered, this,
            [F] { F()->CalibrageOrdonneeSecondaire(); });
    connect(caliberlesordonnes1, &QAction::triggered, this, [F] { F()->CalibrageOrdonnee(); });
    connect(Clibrerabscisse1, &QAction::triggered, this,
            [F] { F()->CalibrageAbscisse(false, false, false, false); });
    connect(CalibrageParPlage1, &QAction::triggered, this,
            [F] { F()->CalibragePlageCapteur(std::string(), true, true, false, true); });
    connect(AnnulerCalibrage1, &QAction::triggered, this, [F] { F()->AnnulerCalibrage(); });
    connect(Repreothonom1, &QAction::triggered, this, [this] { Repreothonom1Click(); });
    connect(CG_CopierLaFenetre, &QAction::triggered, this, [this] { CG_CopierLaFenetreClick(); });
    connect(CG_CopierUneSelection, &QAction::triggered, this, [F] {
        // The copy tool may be absent, in which case the command does nothing.
        if (TCopieGraphique* c = F()->CopieGraphique()) c->Execute(true);
    });
    connect(R_Reticule, &QAction::triggered, this, [F] { F()->Reticule()->Execute(true); });
    connect(P_Pointeur, &QAction::triggered, this, [F] { F()->Pointeur()->Execute(true); });
    connect(Cr_Commentaire, &QAction::triggered, this, [F] { F()->TraceurCommentaire()->CreerCommentaire(); });
    connect(M_MethodeDesTangente, &QAction::triggered, this, [F] { F()->MethodeTangente()->Execute(true); });
    connect(T_Tangente, &QAction::triggered, this, [F] { F()->Tangente()->Execute(true); });
    // Arrows and straight lines are drawn by the same tool. The mode has to be set before Execute,
    // as the tool keeps the one last used.
    connect(F_Fleche, &QAction::triggered, this, [F] {
        F()->TraceurFleche()->SetModeDroite(false);
        F()->TraceurFleche()->Execute(true);
    });
    connect(D_Droite, &QAction::triggered, this, [F] {
        F()->TraceurFleche()->SetModeDroite(true);
        F()->TraceurFleche()->Execute(true);
    });
    connect(L_Loupe, &QAction::triggered, this, [F] { F()->Loupe()->Execute(true); });
    connect(L_LoupeMoins, &QAction::triggered, this,
            [F] { F()->Loupe()->LoupeMoins(F()->GetOrdonneeSecondaireActive()); });
    connect(Vider1, &QAction::triggered, this, [this] { Vider1Click(); });
    connect(Afficherlescourbeavecleursabscisses1, &QAction::triggered, this,
            [this] { Afficherlescourbeavecleursabscisses1Click(); });
    connect(NouvelleFentre1, &QAction::triggered, this, [] { AvertirGraphe(0, 0, std::string(), 35); });
    connect(MosaqueUtilisateur1, &QAction::triggered, this, [] { AvertirGraphe(0, 0, std::string(), 36); });
    connect(PopupMenuGeneral, &QMenu::aboutToShow, this, [this] { PopupMenuGeneralPopup(); });
    // One connection serves every marker item.
    connect(Marqueurdacquisition1, &QMenu::triggered, this, [this](QAction* a) { Marqueurdacquisition1Click(a); });

    QMenu* c = PopupMenuCourbe;
    // Created without a text: HautMouseDown writes the name of the curve pressed into it.
    NomCourbe = c->addAction(QString());
    NomCourbe->setObjectName("NomCourbe");
    QFont gras = NomCourbe->font();
    gras.setBold(true);
    NomCourbe->setFont(gras);
    N4 = Separateur(c, "N4");
    Retirer1 = Item(c, "Retirer1", "Retirer");
    Calibrer1 = Item(c, "Calibrer1", "Calibrer");
    CalibrersurlaplageCapteur = Item(c, "CalibrersurlaplageCapteur", "Calibrer sur la plage capteur");
    Calibrersurlaplagedelacarte1 =
        Item(c, "Calibrersurlaplagedelacarte1", "Calibrer sur la plage de la carte");
    Proprits2 = Item(c, "Proprits2", "Propriétés");
    // Out of sight in a program without the curve properties window.
    Proprits2->setVisible(TGestionFiche::ClasseEnregistree(2));
    // The sheet's properties command: the curve properties window on the selected display.
    connect(Proprits2, &QAction::triggered, this, [this] {
        // Works from the selected display, whether it was chosen by a press on the curve's name or
        // by GererPopupPlus, which triggers this same action. No selection means nothing to open.
        const ComPtr<IAffichage> a = FeuilleGraphique->GestionCourbes()->GetAffichageSelectionne();
        if (!a) return;
        TGUID g{};
        OleCheck(a->Get_IDF(&g));
        if (TFicheProprieteCourbe* f = TFicheProprieteCourbe::Instance()) f->AfficheProporieteDeAffichage(g);
    });
    Passersurlautreordonne1 = Item(c, "Passersurlautreordonne1", "Passer sur l'autre ordonnée");
    connect(Retirer1, &QAction::triggered, this, [this] { Retirer1Click(); });
    connect(Calibrer1, &QAction::triggered, this, [F] { F()->CalibreCourbeSelectionne(); });
    connect(CalibrersurlaplageCapteur, &QAction::triggered, this,
            [F] { F()->CalibrePlageCapteurCourbeSelectionne(); });
    connect(Calibrersurlaplagedelacarte1, &QAction::triggered, this, [F] { F()->CalibrePlageCarte(); });
    connect(Passersurlautreordonne1, &QAction::triggered, this, [this] { Passersurlautreordonne1Click(); });

    CreeMenusOutils();

    QMenu* p = PopupMenuOrdPlus;
    // The "+" menu is arranged by command, each one a submenu listing curves. The lists are empty
    // here, and RemplitPopupPlus fills them at every press on a "+".
    Retirer2 = SousMenu(p, "Retirer2", "Retirer");
    Calibrer2 = SousMenu(p, "Calibrer2", "Calibrer");
    Prop2 = SousMenu(p, "Prop2", "Propriétés");
    // Like the curve menu's properties item, out of sight while there is no properties window.
    Prop2->menuAction()->setVisible(Proprits2->isVisible());
    Passersurlautreordonnee2 = SousMenu(p, "Passersurlautreordonnee2", "Passer sur l'autre ordonnée");
}

// Builds the context menus belonging to the tools and connects their entries. The tools do not
// exist yet, so they are reached through lambdas when an entry is used; LieMenusOutils later gives
// them their menus.
void TFrameGraphique2D::CreeMenusOutils() {
    auto F = [this] { return FeuilleGraphique.get(); };
    // Created as children of the frame, so Qt frees these menus along with it.
    auto Menu = [this](const char* nom) {
        QMenu* m = new QMenu(this);
        m->setObjectName(nom);
        m->setToolTipsVisible(true);
        return m;
    };

    PopupMenuReticule = Menu("PopupMenuReticule");
    {
        QMenu* m = PopupMenuReticule;
        auto r = [F] { return F()->Reticule(); };
        Titre(m, "Rticule1", " RETICULE");
        Separateur(m, "N1");
        R_Libre = Item(m, "R_Libre", "Libre");
        R_LieUneCourbe = SousMenu(m, "R_LieUneCourbe", "Lié à la courbe ...");
        Separateur(m, "N14");
        R_NouvelleOrigine = Item(m, "R_NouvelleOrigine", "Nouvelle origine");
        R_Absolue = Item(m, "R_Absolue", "Absolue");
        R_Relatif = Item(m, "R_Relatif", "Relatif");
        R_Fixe = Item(m, "R_Fixe", "Fixe");
        Separateur(m, "N20");
        R_MesureX = Item(m, "R_MesureX", "Mesurer l'abscisse");
        R_MesureY = Item(m, "R_MesureY", "Mesurer l'ordonnée");
        R_MesureXY = Item(m, "R_MesureXY", "Mesurer abscisse et ordonnée");
        Separateur(m, "N3");
        R_Termine = Item(m, "R_Termine", "Terminer");
        connect(m, &QMenu::aboutToShow, this, [r] { r()->GestionOnPopup(); });
        // The cross-hair stays where the menu opened until one of its items or a press.
        auto Lie = [this, r](QAction* a, std::function<void()> action) {
            // The flag is lowered before the action, so the command already runs with the
            // cross-hair free to move. An entry connected without Lie would leave it held in
            // place.
            connect(a, &QAction::triggered, this, [r, action] {
                r()->PopupVisible = false;
                action();
            });
        };
        Lie(R_Libre, [r] { r()->ModeLibre(); });
        Lie(R_NouvelleOrigine, [r] { r()->ChangementOrigine(); });
        Lie(R_Absolue, [r] { r()->OrigineAbsolue(); });
        Lie(R_Relatif, [r] { r()->OrigineRelatif(); });
        Lie(R_Fixe, [r] { r()->ChangementFixe(); });
        // The three measures are carried out by the sheet, unlike the other entries, which address
        // the cross-hair directly.
        Lie(R_MesureX, [F] { F()->MesureAvecReticule(true, false); });
        Lie(R_MesureY, [F] { F()->MesureAvecReticule(false, true); });
        Lie(R_MesureXY, [F] { F()->MesureAvecReticule(true, true); });
        Lie(R_Termine, [r] { r()->Execute(false); });
    }
    PopupMenuFleche = Menu("PopupMenuFleche");
    PopupMenuDroite = Menu("PopupMenuDroite");
    PopupMenuCommentaire = Menu("PopupMenuCommentaire");
    PopupMenuMethodeTangente = Menu("PopupMenuMethodeTangente");
    PopupMenuTangente = Menu("PopupMenuTangente");
    {
        QMenu* m = PopupMenuFleche;
        auto fl = [F] { return F()->TraceurFleche(); };
        // Every item of a menu first puts the tool in that menu's mode.
        auto Lie = [this, fl](QAction* a, bool droite, std::function<void(TTraceurFleche*)> action) {
            // Both menus share one tool, so an entry could otherwise act on the kind of object
            // handled last: an entry of the line menu passes true, one of the arrow menu false.
            connect(a, &QAction::triggered, this, [fl, droite, action] {
                fl()->SetModeDroite(droite);
                action(fl());
            });
        };
        Titre(m, "FLECHE2", "FLECHE");
        Separateur(m, "N5");
        F_Couleur = Item(m, "F_Couleur", "Couleur");
        F_UnePointe = Item(m, "F_UnePointe", "Une pointe");
        F_DeuxPointes = Item(m, "F_DeuxPointes", "Deux pointes");
        F_UnePointe->setCheckable(true);
        F_DeuxPointes->setCheckable(true);
        Separateur(m, "N10");
        F_Supprimer = Item(m, "F_Supprimer", "Supprimer");
        Separateur(m, "N13");
        F_Terminer = Item(m, "F_Terminer", "Terminer");
        Lie(F_Couleur, false, [](TTraceurFleche* t) { t->ModifCouleur(); });
        Lie(F_UnePointe, false, [](TTraceurFleche* t) { t->DeuxPointes(false); });
        Lie(F_DeuxPointes, false, [](TTraceurFleche* t) { t->DeuxPointes(true); });
        Lie(F_Supprimer, false, [](TTraceurFleche* t) { t->SupprimerFleche(); });
        Lie(F_Terminer, false, [](TTraceurFleche* t) { t->Execute(false); });
        connect(m, &QMenu::aboutToShow, this, [fl] { fl()->GestionOnPopup(); });
        // The variable moves on to the next menu. The connections already made are unaffected, as
        // they were attached to the menu it pointed to at the time and do not capture it.
        m = PopupMenuDroite;
        Titre(m, "MenuItem8", "DROITE");
        Separateur(m, "MenuItem9");
        D_Couleur = Item(m, "D_Couleur", "Couleur");
        D_Equation = Item(m, "D_Equation", "Equation");
        D_AjoutConstante = Item(m, "D_AjoutConstante", "Ajouter aux Constantes");
        Separateur(m, "MenuItem13");
        D_Supprimer = Item(m, "D_Supprimer", "Supprimer");
        Separateur(m, "MenuItem15");
        D_Terminer = Item(m, "D_Terminer", "Terminer");
        Lie(D_Couleur, true, [](TTraceurFleche* t) { t->ModifCouleur(); });
        Lie(D_AjoutConstante, true, [](TTraceurFleche* t) { t->AjoutConstante(); });
        Lie(D_Supprimer, true, [](TTraceurFleche* t) { t->SupprimerFleche(); });
        Lie(D_Terminer, true, [](TTraceurFleche* t) { t->Execute(false); });
        connect(m, &QMenu::aboutToShow, this, [fl] { fl()->GestionOnPopup(); });
        m = PopupMenuTangente;
        Titre(m, "MenuItem1", " TANGENTE");
        Separateur(m, "MenuItem2");
        T_Termine = Item(m, "T_Termine", "Terminer");
        connect(T_Termine, &QAction::triggered, this, [F] { F()->Tangente()->Execute(false); });
        m = PopupMenuCommentaire;
        auto co = [F] { return F()->TraceurCommentaire(); };
        Titre(m, "Commentaire2", "COMMENTAIRE");
        Separateur(m, "N6");
        Cr_Propriete = Item(m, "Cr_Propriete", "Propriétés");
        Cr_Supprimer = Item(m, "Cr_Supprimer", "Supprimer");
        Separateur(m, "N21");
        Cr_Terminer = Item(m, "Cr_Terminer", "Terminer");
        connect(Cr_Propriete, &QAction::triggered, this, [co] { co()->AfficherProprietesCommentaire(); });
        connect(Cr_Supprimer, &QAction::triggered, this, [co] { co()->SupprimeCommentaire(); });
        connect(Cr_Terminer, &QAction::triggered, this, [co] { co()->Execute(false); });
        connect(m, &QMenu::aboutToShow, this, [co] { co()->GestionOnPopup(); });
    }
    {
        QMenu* m = PopupMenuMethodeTangente;
        Titre(m, "Mthodedestangentes2", "METHODE DES TANGENTES");
        Separateur(m, "N11");
        M_Termine = Item(m, "M_Termine", "Terminer");
        connect(M_Termine, &QAction::triggered, this, [F] { F()->MethodeTangente()->Execute(false); });
    }

    PopupMenuLoupe = Menu("PopupMenuLoupe");
    Titre(PopupMenuLoupe, "MenuItem3", " LOUPE");
    Separateur(PopupMenuLoupe, "MenuItem4");
    L_LoupeMoins2 = Item(PopupMenuLoupe, "L_LoupeMoins2", "Annuler dernière loupe");
    Separateur(PopupMenuLoupe, "N12");
    L_Termine = Item(PopupMenuLoupe, "L_Termine", "Terminer");
    connect(PopupMenuLoupe, &QMenu::aboutToShow, this, [F] { F()->Loupe()->GestionOnPopup(); });
    connect(L_LoupeMoins2, &QAction::triggered, this,
            [F] { F()->Loupe()->LoupeMoins(F()->GetOrdonneeSecondaireActive()); });
    connect(L_Termine, &QAction::triggered, this, [F] { F()->Loupe()->Execute(false); });

    PopupMenuSelection = Menu("PopupMenuSelection");
    Titre(PopupMenuSelection, "SELECTION1", "SELECTION");
    Separateur(PopupMenuSelection, "N18");
    S_Totalite = Item(PopupMenuSelection, "S_Totalite", "Totalité");
    // The selection is widened first, then message 58 is sent, and the central surface is redrawn
    // last, so that whoever answers the message already finds the whole curve selected.
    connect(S_Totalite, &QAction::triggered, this, [this, F] {
        F()->Selection()->Totalite();
        // The processing windows read the whole curve again.
        AvertirGraphe(0, 0, std::string(), 58);
        ImageFlickerCentre->TraceMemoire();
    });

    PopupMenuPointeur = Menu("PopupMenuPointeur");
    Titre(PopupMenuPointeur, "MenuItem5", " Pointeur");
    Separateur(PopupMenuPointeur, "MenuItem6");
    P_Termine = Item(PopupMenuPointeur, "P_Termine", "Terminer");
    connect(P_Termine, &QAction::triggered, this, [F] { F()->Pointeur()->Execute(false); });
}

// Gives each tool its menu and the entries it handles itself. It needs the menus from CreeMenus
// and the tools of a new sheet, hence its place in init right after the sheet is created. The
// entries remain owned by the menus; the tools receive plain pointers, so no entry may be deleted
// while the sheet lives.
void TFrameGraphique2D::LieMenusOutils() {
    TFeuilleGraphique& f = *FeuilleGraphique;
    TReticule* r = f.Reticule();
    r->SetPopupSpecialise(PopupMenuReticule);
    r->ItemNouvelleOrigine = R_NouvelleOrigine;
    r->MenuLieUneCourbe = R_LieUneCourbe;
    r->ItemLibre = R_Libre;
    f.Loupe()->SetPopupSpecialise(PopupMenuLoupe);
    f.Loupe()->ItemLoupeMoins = L_LoupeMoins2;
    f.Selection()->SetPopupSpecialise(PopupMenuSelection);
    f.Pointeur()->SetPopupSpecialise(PopupMenuPointeur);
    f.Tangente()->SetPopupSpecialise(PopupMenuTangente);
    TTraceurFleche* fl = f.TraceurFleche();
    fl->MenuFleche = PopupMenuFleche;
    fl->MenuDroite = PopupMenuDroite;
    fl->ItemCouleurFleche = F_Couleur;
    fl->ItemUnePointe = F_UnePointe;
    fl->ItemDeuxPointes = F_DeuxPointes;
    fl->ItemSupprimerFleche = F_Supprimer;
    fl->ItemCouleurDroite = D_Couleur;
    fl->ItemEquation = D_Equation;
    fl->ItemAjoutConstante = D_AjoutConstante;
    fl->ItemSupprimerDroite = D_Supprimer;
    // Applies the current mode again now that both menus are assigned, so that the mode is taken
    // into account with them in place.
    fl->SetModeDroite(fl->ModeDroite());
    f.MethodeTangente()->SetPopupSpecialise(PopupMenuMethodeTangente);
    TTraceurCommentaire* co = f.TraceurCommentaire();
    co->SetPopupSpecialise(PopupMenuCommentaire);
    co->ItemProprietes = Cr_Propriete;
    co->ItemSupprimer = Cr_Supprimer;
}

// Fills the four submenus with the curves of ListePlus, each entry carrying its position in that
// list. The four lists are identical; what an entry does depends on the submenu it sits in.
void TFrameGraphique2D::RemplitPopupPlus() {
    ComPtr<ICourbes2D> m = ManagerCourbes();
    std::vector<QString> noms;
    for (const std::string& idf : ListePlus) {
        std::string nom;
        ComPtr<ICourbe2D> c;
        if (m && m->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(idf), c.Put()) == S_OK && c) {
            ComPtr<ICourbe1D> y;
            OleCheck(c->Get_Y(y.Put()));
            if (y) OleCheck(y->Get_NomAvecIndex(&nom));
        }
        // Added even when the curve was not found, with an empty name, because the position in
        // this list must remain the position in ListePlus.
        noms.push_back(QString::fromStdString(nom));
    }
    for (QMenu* s : {Retirer2, Calibrer2, Prop2, Passersurlautreordonnee2}) {
        // Clearing deletes the entries of the previous press, and their connections go with them.
        s->clear();
        for (size_t i = 0; i < noms.size(); ++i) {
            QAction* a = s->addAction(noms[i]);
            a->setData(static_cast<int>(i));
            connect(a, &QAction::triggered, this, [this, a] { GererPopupPlus(a); });
        }
    }
}

// Turns an entry of the "+" menu into the matching command of the curve menu. It selects the curve
// and its display exactly as if the name had been pressed, then runs the same handlers, so both
// menus behave alike.
void TFrameGraphique2D::GererPopupPlus(QAction* item) {
    const int i = item->data().toInt();
    // The entry's number is checked against the present list, which is rebuilt at each press in
    // the top strip.
    if (i < 0 || static_cast<size_t>(i) >= ListePlus.size()) return;
    TFeuilleGraphique& f = *FeuilleGraphique;
    TGestionCourbes& g = *f.GestionCourbes();
    const TGUID idf = TFctGuid::StringToGuidSecurise(ListePlus[static_cast<size_t>(i)]);
    ComPtr<ICourbe2D> c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes())
        if (m->RechercherCourbeParIDF(idf, c.Put()) != S_OK) c = nullptr;
    g.SetCourbeSelectionne(c.Get());
    // The commands act on the display of the chosen curve, not on one selected before.
    g.SetAffichageSelectionne(c ? g.AffichageDe(idf).Get() : nullptr);
    // An action added by its text has the menu as parent, and the parent is what tells the four
    // commands apart.
    QMenu* s = qobject_cast<QMenu*>(item->parent());
    if (s == Retirer2)
        Retirer1Click();
    else if (s == Calibrer2)
        f.CalibreCourbeSelectionne();
    else if (s == Passersurlautreordonnee2)
        Passersurlautreordonne1Click();
    else if (s == Prop2)
        Proprits2->trigger();
}

void TFrameGraphique2D::Retirer1Click() {
    FeuilleGraphique->RetireCourbeSelectionne();
    // The curve removed may have been the last one on the secondary ordinate, which changes the
    // strips.
    Resize();
}

// Switches the secondary ordinate off once no display uses it any more; it never switches it on.
// Without a displays manager the count stays 0 and the axis goes too.
void TFrameGraphique2D::VerifieOrdonneeSecondaire() {
    TFeuilleGraphique& f = *FeuilleGraphique;
    if (!f.FOrdonneeSecondaireActive) return;
    int32_t n = 0;
    if (ComPtr<IAffichages> aff = ManagerAffichages())
        OleCheck(aff->NbAffichageOrdonneeSecondaire(f.IDF(), &n));
    if (n == 0) f.SetOrdonneeSecondaireActive(false);
}

void TFrameGraphique2D::Vider1Click() {
    ViderLesCourbes();
    // The grid and the layout are redone only if the axis was active and has actually gone;
    // otherwise the strips have not changed.
    if (FeuilleGraphique->FOrdonneeSecondaireActive) {
        VerifieOrdonneeSecondaire();
        if (!FeuilleGraphique->FOrdonneeSecondaireActive) {
            FeuilleGraphique->TraceGrille(false);
            Resize();
        }
    }
}

// The axis with the wider range is the one passed to Resize. Ordinates from -15 to 15 and
// abscissas from 0 to 10 give 30 against 10, so the principal ordinate is passed; with equal
// ranges it is the abscissa.
void TFrameGraphique2D::Repreothonom1Click() {
    TFeuilleGraphique& f = *FeuilleGraphique;
    f.SetRepereOrthonorme(!f.GetRepereOrthonorme());
    const double y = std::abs(f.MaxOrdonneePrincipale() - f.MinOrdonneePrincipale());
    const double x = std::abs(f.MaxAbscisse() - f.MinAbscisse());
    f.Resize(y > x ? PO_OrdonneePrincipale : PO_Abscisse, true);
}

void TFrameGraphique2D::CG_CopierLaFenetreClick() {
    if (TCopieGraphique* c = FeuilleGraphique->CopieGraphique()) c->CopierLaFenetreEntiere();
}

void TFrameGraphique2D::ActiveFormKeyDown(int Key, Qt::KeyboardModifiers Shift) {
    (void)Key;
    (void)Shift;
    // Only the number of key presses is kept, not which keys they were.
    ++FNombreTouches;
}

// Applies the settings to the commands that may be absent. With aActif false all four disappear
// whatever the settings say. The results are also kept in fields, so that availability can be
// known without asking the menu.
void TFrameGraphique2D::GereFonctionDispo(bool aActif) {
    const TReglagesGraphe& r = ReglagesGraphe();
    Marqueurdacquisition1->menuAction()->setVisible(aActif && r.FctMarqueurAcquisition);
    FTangenteDispo = aActif && r.FctTangente;
    FDroiteDispo = aActif && r.FctCalculDroiteGraphique;
    FMethodeTangenteDispo = aActif && r.FctMethodedestangentes;
    T_Tangente->setVisible(FTangenteDispo);
    D_Droite->setVisible(FDroiteDispo);
    M_MethodeDesTangente->setVisible(FMethodeTangenteDispo);
    // The separator stays as long as at least one of the two tangent commands below it is visible.
    N2->setVisible(FTangenteDispo || FMethodeTangenteDispo);
}

// The menu entry's visibility is itself the stored setting, read and written by these five pairs
// with no separate field. Hiding an entry for another reason would therefore also change what
// calibration is reported as possible.
bool TFrameGraphique2D::CalibragePossibleEnX() const {
    return Clibrerabscisse1->isVisible();
}
bool TFrameGraphique2D::CalibragePossibleEnY1() const {
    return CalibrerOrdonneprincipale1->isVisible();
}
bool TFrameGraphique2D::CalibragePossibleEnY2() const {
    return CalibrerOrdonneSecondaire1->isVisible();
}
bool TFrameGraphique2D::CalibragePossibleEnY1Y2() const {
    return caliberlesordonnes1->isVisible();
}
bool TFrameGraphique2D::CalibragePossibleParPlage() const {
    return CalibrageParPlage1->isVisible();
}
void TFrameGraphique2D::SetCalibragePossibleEnX(bool v) {
    Clibrerabscisse1->setVisible(v);
}
void TFrameGraphique2D::SetCalibragePossibleEnY1(bool v) {
    CalibrerOrdonneprincipale1->setVisible(v);
}
void TFrameGraphique2D::SetCalibragePossibleEnY2(bool v) {
    CalibrerOrdonneSecondaire1->setVisible(v);
}
void TFrameGraphique2D::SetCalibragePossibleEnY1Y2(bool v) {
    caliberlesordonnes1->setVisible(v);
}
void TFrameGraphique2D::SetCalibragePossibleParPlage(bool v) {
    CalibrageParPlage1->setVisible(v);
}

// Tells how many lines of this menu fit in one column of the screen, at least 1. The menu passed
// is emptied, so the caller has to fill it afterwards. With 1040 usable pixels, a frame of 10 and
// lines of 24, the result is 1030 / 24, that is 42.
int TFrameGraphique2D::LignesMenuALEcran(QMenu& menu) const {
    QScreen* ecran = screen();
    if (!ecran) return 1;
    // The height of a checkable line and the menu's frame, measured on two lines of its own.
    menu.clear();
    menu.ensurePolished();
    QAction* a = menu.addAction(QStringLiteral("M"));
    QAction* b = menu.addAction(QStringLiteral("M"));
    // The lines measured are checkable like the real marker lines, as the check mark can change
    // their height.
    a->setCheckable(true);
    b->setCheckable(true);
    // The distance between the tops of two lines includes any spacing between them, which the
    // height of a single line would miss.
    const int ligne = menu.actionGeometry(b).top() - menu.actionGeometry(a).top();
    const int cadre = menu.sizeHint().height() - 2 * ligne;
    menu.clear();
    // Guards the division below if the menu reports no usable geometry.
    if (ligne <= 0) return 1;
    return std::max(1, (ecran->availableGeometry().height() - cadre) / ligne);
}

// Brings the general menu up to date each time it is about to open, as nothing else keeps its
// check marks and enabled entries in step with the sheet. The markers submenu is rebuilt
// completely at the same time.
void TFrameGraphique2D::PopupMenuGeneralPopup() {
    TFeuilleGraphique& f = *FeuilleGraphique;
    Repreothonom1->setChecked(f.GetRepereOrthonorme());
    // Only the first display of the sheet is examined. With no display at all the value stays
    // true, which disables the command, as there is no abscissa to restore.
    bool propres = true;
    if (ComPtr<IAffichages> aff = ManagerAffichages()) {
        ComPtr<IAffichage> d;
        OleCheck(aff->Get_AffichageGraphique(f.IDF(), 0, d.Put()));
        if (d) {
            TGUID abscisse{}, courbe{};
            OleCheck(d->Get_IDFAbscisee(&abscisse));
            OleCheck(d->Get_IDFCourbe2D(&courbe));
            propres = abscisse == courbe;
        }
    }
    Afficherlescourbeavecleursabscisses1->setEnabled(!propres);
    AnnulerCalibrage1->setEnabled(f.CalibrageAnnulable());
    L_LoupeMoins->setEnabled(f.Loupe()->LoupeMoinsDispo());
    // The tangent method needs a linear abscissa (and its tool).
    M_MethodeDesTangente->setEnabled(!f.GetAbscisseEchelleLog());
    if (!ReglagesGraphe().MarqueurAcquisition) return;
    Marqueurdacquisition1->clear();
    int32_t n = 0;
    ComPtr<IMarqueurs> m = ManagerMarqueurs();
    // Without a markers manager n stays 0, so the loop below does not run and the null pointer is
    // not used.
    if (m) OleCheck(m->Get_NbElement(&n));
    Marqueurdacquisition1->setEnabled(n > 0);
    Marqueurdacquisition1->menuAction()->setEnabled(n > 0);
    const std::string graphe = Get_IDF();
    // As many markers as one column of the screen holds, the last line counting the others (a menu
    // taller than the screen would fold into columns and push that line off it). A menu adds its
    // items in quadratic time: never more than a thousand.
    constexpr int32_t kMaxItems = 1000;
    const int32_t lignes = std::min(LignesMenuALEcran(*Marqueurdacquisition1), kMaxItems);
    // When not everything fits, one line is given up for the count. With 42 lines, 42 markers are
    // all shown, while 50 give 41 markers and a last line announcing 9 others.
    const int32_t montres = n <= lignes ? n : lignes - 1;
    for (int32_t i = 0; i < montres; ++i) {
        ComPtr<IMarqueur> mq;
        OleCheck(m->Get_Marqueur(i, mq.Put()));
        // A missing marker is skipped without renumbering: the data of the entries that follow
        // remains the manager's index, which the click handler uses.
        if (!mq) continue;
        std::string nom;
        WordBool affiche = WB_FALSE;
        OleCheck(mq->Get_Nom(&nom));
        OleCheck(mq->AfficheSurGraphique(graphe, &affiche));
        QAction* a = Marqueurdacquisition1->addAction(QString::fromStdString(nom));
        a->setCheckable(true);
        a->setChecked(affiche != WB_FALSE);
        a->setData(static_cast<int>(i));
    }
    // The markers left out are counted on a last, disabled line.
    if (n > montres) {
        // The number is put in after translation, so each language can place it where it needs to.
        const QString texte =
            Tr("… et %d autre(s) marqueur(s)").replace("%d", QString::number(n - montres));
        QAction* reste = Marqueurdacquisition1->addAction(texte);
        reste->setEnabled(false);
    }
}

void TFrameGraphique2D::Marqueurdacquisition1Click(QAction* item) {
    ComPtr<IMarqueurs> m = ManagerMarqueurs();
    // The entry that counts the remaining markers carries no data, and this test sets it apart
    // from real markers.
    if (!m || !item->data().isValid()) return;
    ComPtr<IMarqueur> mq;
    OleCheck(m->Get_Marqueur(item->data().toInt(), mq.Put()));
    if (!mq) return;
    // Qt switches a checkable action before it emits triggered, so isChecked already gives the new
    // state to store.
    OleCheck(mq->Set_AfficheSurGraphique(Get_IDF(), ToWordBool(item->isChecked())));
    FeuilleGraphique->TraceLesMarqueurAcquisition();
    FeuilleGraphique->TraceMarquerPasAPas();
    ImageFlickerCentre->Trace(true);
}

// Lets the user set the limits and scale of the abscissa. The dialog receives the present values
// by reference and changes them in place; they are applied only after it returns, so an exception
// leaves the axis as it was.
void TFrameGraphique2D::ImageFlickerBasDblClick() {
    TFeuilleGraphique& f = *FeuilleGraphique;
    double mn = f.MinAbscisse(), mx = f.MaxAbscisse(), param = 0;
    bool concordance = false, log = f.GetAbscisseEchelleLog();
    TFicheAxe::Appel(std::string(), mn, mx, param, TB_MinMax, concordance, "Abscisse", log, ManagerUnites().Get(),
                     f.UniteX(), true);
    // The scale is set before the limits chosen with it.
    f.SetAbscisseEchelleLog(log);
    f.ModifiePlageAbscisse(mn, mx, false);
    TraceTotal();
}

// Handles both ordinates. The principal one has only limits; the secondary one can also be tied to
// it so that the zeros coincide, and then it is set by a ratio rather than by limits.
void TFrameGraphique2D::ImageFlickerGaucheDblClick(bool droite) {
    TFeuilleGraphique& f = *FeuilleGraphique;
    bool log = false;
    if (!droite) {
        double mn = f.MinOrdonneePrincipale(), mx = f.MaxOrdonneePrincipale(), param = 0;
        bool concordance = false;
        TFicheAxe::Appel(std::string(), mn, mx, param, TB_MinMax, concordance, "Ordonnée principale", log,
                         ManagerUnites().Get(), f.UniteY(), false);
        f.ModifiePlageOrdonneePrincipale(mn, mx, false);
        TraceTotal();
        return;
    }
    double mn = f.MinOrdonneeSecondaire(), mx = f.MaxOrdonneeSecondaire();
    const double m1 = f.MinOrdonneePrincipale(), M1 = f.MaxOrdonneePrincipale();
    // Ratio of the principal limits, which expresses where zero lies on that axis: -10 to 10 gives
    // -1, and 0 to 5 gives 0. An upper limit of 0 has no such ratio and is passed as infinity.
    double param = M1 == 0 ? std::numeric_limits<double>::infinity() : m1 / M1;
    bool concordance = f.GetConcordanceGrilleDroite() == CG_Zero;
    TFicheAxe::Appel(std::string(), mn, mx, param, TB_MinMaxConcordanceZero, concordance, "Ordonnée secondaire", log,
                     ManagerUnites().Get(), f.UniteY2(), false);
    f.SetConcordanceGrilleDroite(concordance ? CG_Zero : CG_Aucune);
    // With the zeros aligned, only the spread of the secondary axis counts, relative to the
    // principal one: -20 to 20 against -10 to 10 gives 40 / 20 = 2. Otherwise the limits typed are
    // used as they are.
    if (concordance)
        f.ModifieAmpliSecondaire(std::fabs(mx - mn) / (M1 - m1));
    else
        f.ModifiePlageOrdonneeSecondaire(mn, mx, false);
    TraceTotal();
}

// Rescales an axis while its strip is dragged. The first move with the left button down only
// records the position and the half that was caught; each later move applies the step made since
// the previous one. Each strip has its own state in FGlisse.
void TFrameGraphique2D::AxeMouseMove(int kind, Qt::MouseButtons boutons, int coord) {
    TGlisseAxe& g = FGlisse[kind];
    const bool gauche = boutons.testFlag(Qt::LeftButton);
    // There is no handling of the release: mouse tracking brings moves without a button, and the
    // first of them ends the drag.
    if (!gauche) {
        g.EnCours = false;
        return;
    }
    TFeuilleGraphique& f = *FeuilleGraphique;
    if (!g.EnCours) {
        // Decides once, at the start, which end of the axis will move. The coordinate is relative
        // to the frame, so the strip before the centre is added: with 40 on the left and a centre
        // of 720, the middle is 400 and a drag begun at 500 is on the right side. For an ordinate
        // the flag is true in the upper half, as y grows downwards.
        if (kind == AxeBas)
            g.Cote = coord > ImageFlickerCentre->width() / 2 + ImageFlickerGauche->width();
        else
            g.Cote = coord < ImageFlickerCentre->height() / 2 + ImageFlickerHaut->height();
    } else if (kind == AxeBas) {
        // A logarithmic axis gets both positions; a linear one needs only their difference, so a
        // move from 410 to 400 passes 10.
        if (f.GetAbscisseEchelleLog())
            f.ModifEchelleXEnpixelLog(g.Precedent, coord, g.Cote);
        else
            f.ModifEchelleXEnpixel(g.Precedent - coord, g.Cote);
    } else {
        // The last argument tells the principal ordinate, on the left, from the secondary one, on
        // the right.
        f.ModifEchelleYEnpixel(g.Precedent - coord, g.Cote, kind == AxeGauche);
    }
    // Kept at every move, so that each call applies only the new step and not the whole distance
    // since the start.
    g.Precedent = coord;
    g.EnCours = true;
}

// Receives the events of the five surfaces before they do. Returning false lets the surface
// process the event as well, as for presses, moves and releases; returning true stops it there, as
// for double clicks on the centre, the wheel and context menus. Whatever is not handled goes to
// the base class.
bool TFrameGraphique2D::eventFilter(QObject* o, QEvent* e) {
    if (!FeuilleGraphique) return QWidget::eventFilter(o, e);
    TFeuilleGraphique& f = *FeuilleGraphique;
    // The cast is valid for mouse events only, so it is made on demand, in the branches that have
    // checked the type.
    const auto souris = [&] { return static_cast<QMouseEvent*>(e); };
    if (o == ImageFlickerCentre) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            const QPoint p = souris()->position().toPoint();
            f.SourisDown(souris()->button(), p.x(), p.y());
            return false;
        }
        case QEvent::MouseMove: {
            const QPoint p = souris()->position().toPoint();
            f.SourisMove(souris()->buttons(), p.x(), p.y());
            return false;
        }
        case QEvent::MouseButtonRelease: {
            const QPoint p = souris()->position().toPoint();
            f.SourisUp(souris()->button(), p.x(), p.y());
            return false;
        }
        case QEvent::MouseButtonDblClick: f.CentreDoubleClick(); return true;
        case QEvent::Wheel: {
            bool traite = false;
            // The wheel is consumed whether or not the sheet reports having used it, so that it
            // does not scroll a window around the graph.
            f.GestionWheel(static_cast<QWheelEvent*>(e)->angleDelta().y(), traite);
            return true;
        }
        case QEvent::ContextMenu:
            // The surface holds the menu in force at that moment, the general one from init until
            // something replaces it.
            if (ImageFlickerCentre->PopupMenu)
                ImageFlickerCentre->PopupMenu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
            return true;
        default: break;
        }
    } else if (o == ImageFlickerHaut) {
        // The press has already gone through HautMouseDown, which chose the menu. Each flag is
        // tested with its own menu, so a menu left over from an earlier press does not open over
        // an empty spot.
        if (e->type() == QEvent::ContextMenu) {
            QMenu* m = ImageFlickerHaut->PopupMenu;
            if (m &&
                ((m == PopupMenuCourbe && PopupCourbeAuto) || (m == PopupMenuOrdPlus && PopupOrdPlusAuto)))
                m->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
            return true;
        }
        if (e->type() == QEvent::MouseButtonPress) {
            HautMouseDown(souris()->position().toPoint().x());
            return false;
        }
        if (e->type() == QEvent::MouseButtonRelease && souris()->button() == Qt::LeftButton) {
            // A click on a curve name links the cross-hair to that curve.
            f.Reticule()->LieCourbe(f.GestionCourbes()->GetCourbeSelectionne().Get());
            return false;
        }
        if (e->type() == QEvent::MouseButtonDblClick) {
            // The press that begins the double click has already selected the curve, so
            // calibration applies to the name pointed at.
            f.CalibreCourbeSelectionne();
            return true;
        }
    } else if (e->type() == QEvent::MouseButtonDblClick &&
               (o == ImageFlickerBas || o == ImageFlickerGauche || o == ImageFlickerDroite)) {
        // The axis settings dialog; a text it cannot read is shown and nothing is applied.
        try {
            if (o == ImageFlickerBas)
                ImageFlickerBasDblClick();
            else
                ImageFlickerGaucheDblClick(o == ImageFlickerDroite);
        } catch (const std::exception& x) {
            // Reported here because an exception must not leave an event handler called by Qt.
            RapporteErreur(AnalyseErreur(x), false, {});
        }
        return true;
    } else if (e->type() == QEvent::MouseMove) {
        // Axis strips: the coordinate in the frame, as the layout rule of the sides counts it.
        const QPoint p = static_cast<QWidget*>(o)->mapTo(this, souris()->position().toPoint());
        // Only the coordinate along the axis is passed on: x for the bottom strip, y for the side
        // ones. The buttons come from the event itself, which lets AxeMouseMove notice that the
        // drag has ended.
        if (o == ImageFlickerBas) AxeMouseMove(AxeBas, souris()->buttons(), p.x());
        if (o == ImageFlickerGauche) AxeMouseMove(AxeGauche, souris()->buttons(), p.y());
        if (o == ImageFlickerDroite) AxeMouseMove(AxeDroite, souris()->buttons(), p.y());
        return false;
    }
    return QWidget::eventFilter(o, e);
}
