/*
 * Runs the mechanics vector window and its scale dialog on top of one shared parameter object,
 * which holds the curves, the current point, the display switches and the animation flag. The
 * point spin box is the hub: hovering, pressing and the animation timer change its value, and its
 * signal passes the index to the parameters and refreshes the value labels. Curve changes arrive
 * through the overrides of the base window, which resize the spin box's range to the number of
 * points. The drawing surface must be handed to the parameters before the first update and
 * withdrawn before the widgets are destroyed.
 */
#include "app/processing/fichevecteurs.h"

#include "app/graph/imageflicker.h"
#include "app/main/ficheimpression.h"
#include "app/main/gestionfiche.h"
#include "app/processing/gestionobjetcom.h"
#include "app/widgets/texteqt.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/general.h"
#include "shared/arrondie.h"
#include "shared/safearray.h"
#include "shared/safecall.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

QString T(const char* s) {
    return Q(i18n::_(s));
}

// Function-local static, so the responder exists from its first use whatever the initialisation
// order of other files. One responder serves every scale dialog.
TFicheEchellesVecteur::TRepondeur& RepondeurEchelles() {
    static TFicheEchellesVecteur::TRepondeur r;
    return r;
}

using Paires = std::initializer_list<std::pair<QLabel*, QLabel*>>;

// NaN stands for "no value" and shows as a dash. The rounding service is tried first; if it is
// absent or does not return S_OK, six significant digits are used, so 3.14159265 gives 3.14159.
QString TexteValeur(double v) {
    if (std::isnan(v)) return "-";
    std::string t;
    if (TGestionObjetCOM* g = GestionObjetCOM(); g && g->fArrondie && g->fArrondie->Notation(v, &t) == S_OK)
        return Q(t);
    return QString::number(v, 'g', 6);
}

} // namespace

// Exponential scale, so that equal slider moves change the speed by similar ratios. Position 1000
// gives exp(0) * 10 - 9 = 1 ms, position 500 gives about 10.05 * 10 - 9, rounded to 91 ms, and
// position 1 gives 996 ms. Subtracting 9 brings the fast end down to exactly 1.
int IntervalleAnimationVecteurs(int aPosition) {
    return static_cast<int>(
        std::nearbyint(std::exp((1000 - aPosition) * (std::log(101.0) - std::log(1.0)) / 1000) * 10 - 9));
}

// ---------------------------------------------------------------------------------------------
// Scale dialog

TFicheEchellesVecteur::TFicheEchellesVecteur(QWidget* parent) : TFicheBaseSkin(parent) {
    setWindowTitle(T(N_("Echelles des Vecteurs")));
    resize(251, 218);
    auto* l = new QVBoxLayout(this);
    bsSkinCheckRadioBoxEchellesAuto = new QCheckBox(T(N_("Echelles Automatiques")), this);
    bsSkinCheckRadioBoxEchellesAuto->setObjectName("bsSkinCheckRadioBoxEchellesAuto");
    bsSkinCheckRadioBoxEchellesAuto->setChecked(true);
    l->addWidget(bsSkinCheckRadioBoxEchellesAuto);
    // Builds one framed line "caption, field, unit". The field is taken as a reference to the
    // member pointer, so the call itself fills EditVitesse or EditAcceleration.
    auto groupe = [this, l](const char* titre, const char* nom, QLineEdit*& edit, const char* nomEdit,
                            const char* unite) {
        auto* g = new QGroupBox(T(titre), this);
        g->setObjectName(nom);
        auto* h = new QHBoxLayout(g);
        h->addWidget(new QLabel(T(N_("1 m correspond à")), g));
        edit = new QLineEdit("0", g);
        edit->setObjectName(nomEdit);
        auto* v = new QDoubleValidator(edit);
        // The C locale makes the validator expect a decimal point, which is what QString::number
        // writes into the field in Execute.
        v->setLocale(QLocale::c());
        edit->setValidator(v);
        h->addWidget(edit);
        h->addWidget(new QLabel(Q(unite), g));
        l->addWidget(g);
        return g;
    };
    PanelVitesse = groupe(N_("Vecteur Vitesse"), "PanelVitesse", EditVitesse, "EditVitesse", "m/s");
    PanelAcceleration =
        groupe(N_("Vecteur Accélération"), "PanelAcceleration", EditAcceleration, "EditAcceleration", "m/s²");
    auto* boutons = new QHBoxLayout;
    BoutonValider = new QPushButton(T("OK"), this);
    BoutonValider->setObjectName("BoutonValider");
    BoutonAnnuler = new QPushButton(T("Annuler"), this);
    BoutonAnnuler->setObjectName("BoutonAnnuler");
    boutons->addWidget(BoutonValider);
    boutons->addWidget(BoutonAnnuler);
    l->addLayout(boutons);
    connect(BoutonValider, &QPushButton::clicked, this, &QDialog::accept);
    connect(BoutonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(bsSkinCheckRadioBoxEchellesAuto, &QCheckBox::toggled, this, [this] { EchellesAutoClick(); });
    // The box was checked before its signal was connected, so the panels' first state has to be
    // set by hand.
    EchellesAutoClick();
}

// Manual scales can be edited only while the automatic box is unchecked; the typed values stay in
// the disabled fields.
void TFicheEchellesVecteur::EchellesAutoClick() {
    const bool manuel = !bsSkinCheckRadioBoxEchellesAuto->isChecked();
    PanelVitesse->setEnabled(manuel);
    PanelAcceleration->setEnabled(manuel);
}

// Replaces the previous responder; an empty function brings back the modal dialog in Execute.
void TFicheEchellesVecteur::InstalleRepondeur(TRepondeur r) {
    RepondeurEchelles() = std::move(r);
}

bool TFicheEchellesVecteur::Execute(bool& aEchellesAuto, double& aEchelleVitesse, double& aEchelleAcceleration) {
    TFicheEchellesVecteur f;
    f.bsSkinCheckRadioBoxEchellesAuto->setChecked(aEchellesAuto);
    // setChecked emits toggled only on a change. The box starts checked, so passing true would
    // emit nothing; the direct call covers both cases.
    f.EchellesAutoClick();
    // Fifteen significant digits keep a scale such as 0.1 readable while losing next to nothing
    // when the text is read back on OK.
    f.EditVitesse->setText(QString::number(aEchelleVitesse, 'g', 15));
    f.EditAcceleration->setText(QString::number(aEchelleAcceleration, 'g', 15));
    bool ok = false;
    // With a responder installed the dialog is shown without a modal loop, and the function's
    // return value replaces the user's choice.
    if (RepondeurEchelles()) {
        f.show();
        ok = RepondeurEchelles()(f);
    } else {
        ok = f.exec() == QDialog::Accepted;
    }
    // Leaving here keeps the caller's three variables untouched, which Echelles relies on.
    if (!ok) return false;
    aEchellesAuto = f.bsSkinCheckRadioBoxEchellesAuto->isChecked();
    // An emptied field keeps its former scale.
    const double v = StrToFloatSecurise(f.EditVitesse->text().toStdString());
    const double a = StrToFloatSecurise(f.EditAcceleration->text().toStdString());
    if (std::isfinite(v)) aEchelleVitesse = v;
    if (std::isfinite(a)) aEchelleAcceleration = a;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The window

TFicheVecteurs::TFicheVecteurs(QWidget* parent)
    : TFicheTraitementBase(parent, [] { return std::make_unique<TParametreAffichage>(); }) {
    // The base received a factory for TParametreAffichage, and that is what makes the static_cast
    // in ParametreAffichage() valid. Changing the factory's type means changing that accessor too.
    setObjectName("FicheVecteurs");
    setWindowTitle(T("Tracé de vecteurs en mécanique"));
    setSizeGripEnabled(true);
    FSource2Active = true;
    NePasCreerLaCourbe = true;
    Source2Visible(true);
    LabelSource->setText(T(N_("Déplacement horizontal")));
    LabelSource2->setText(T(N_("Déplacement vertical")));
    // This window produces no destination curve: Calcul is empty and BoutonCalculValide returns
    // false, so the related widgets are hidden.
    LabelDestination->hide();
    bsSkinPanelDestination->hide();
    BoutonCalcul->hide();

    auto* ligne = new QHBoxLayout;
    LayoutSpecifique->addLayout(ligne, 1);
    auto* colonne = new QVBoxLayout;
    ligne->addLayout(colonne);

    GroupeCommandes = new QGroupBox(T(N_(" Propriétés des vecteurs ")), ZoneSpecifique);
    GroupeCommandes->setObjectName("GroupeCommandes");
    auto* g = new QGridLayout(GroupeCommandes);
    auto label = [this](const char* texte, const char* nom) {
        auto* l = new QLabel(T(texte), GroupeCommandes);
        l->setObjectName(nom);
        return l;
    };
    auto valeur = [this](const char* nom) {
        auto* l = new QLabel("-", GroupeCommandes);
        l->setObjectName(nom);
        l->setMinimumWidth(70);
        return l;
    };
    Labelpoint = label("Points", "Labelpoint");
    SpinEditPoint = new QSpinBox(GroupeCommandes);
    SpinEditPoint->setObjectName("SpinEditPoint");
    // An empty range until AjusteCourbe learns the number of points.
    SpinEditPoint->setRange(0, 0);
    g->addWidget(Labelpoint, 0, 0);
    g->addWidget(SpinEditPoint, 0, 1);
    g->addWidget(label("Position", "bsSkinStdLabel1Position"), 1, 0, 1, 2);
    LabelPX = label(N_("X (en m)"), "LabelPX");
    EditX = valeur("EditX");
    LabelPY = label(N_("Y (en m)"), "LabelPY");
    EditY = valeur("EditY");
    LabelPT = label(N_("Temps (en s)"), "LabelPT");
    EditT = valeur("EditT");
    // Running row of the grid, shared by the blocks below; a line inserted in between shifts the
    // following ones by itself.
    int r = 2;
    for (auto [l, e] : Paires{{LabelPX, EditX}, {LabelPY, EditY}, {LabelPT, EditT}}) {
        g->addWidget(l, r, 0);
        g->addWidget(e, r++, 1);
    }
    CaseVitesse = new QCheckBox(T(N_(" Vitesse en m/s")), GroupeCommandes);
    CaseVitesse->setObjectName("CaseVitesse");
    CaseVitesse->setChecked(true);
    g->addWidget(CaseVitesse, r++, 0, 1, 2);
    LabelVx = label(N_("en X"), "LabelVx");
    EditVx = valeur("EditVx");
    LabelVy = label(N_("en Y"), "LabelVy");
    EditVy = valeur("EditVy");
    LabelVNorme = label(N_("Norme"), "LabelVNorme");
    EditVNorme = valeur("EditVNorme");
    for (auto [l, e] : Paires{{LabelVx, EditVx}, {LabelVy, EditVy}, {LabelVNorme, EditVNorme}}) {
        g->addWidget(l, r, 0);
        g->addWidget(e, r++, 1);
    }
    CaseAcceleration = new QCheckBox(T(N_(" Accélération en m/s²")), GroupeCommandes);
    CaseAcceleration->setObjectName("CaseAcceleration");
    CaseAcceleration->setChecked(true);
    g->addWidget(CaseAcceleration, r++, 0, 1, 2);
    LabelAx = label("en X", "LabelAx");
    EditAx = valeur("EditAx");
    LabelAy = label("en Y", "LabelAy");
    EditAy = valeur("EditAy");
    LabelANorma = label("Norme", "LabelANorma");
    EditANorme = valeur("EditANorme");
    for (auto [l, e] : Paires{{LabelAx, EditAx}, {LabelAy, EditAy}, {LabelANorma, EditANorme}}) {
        g->addWidget(l, r, 0);
        g->addWidget(e, r++, 1);
    }
    BoutonEchelles = new QPushButton(T(N_("Echelles")), GroupeCommandes);
    BoutonEchelles->setObjectName("BoutonEchelles");
    g->addWidget(BoutonEchelles, r, 0, 1, 2);
    colonne->addWidget(GroupeCommandes);

    GroupeOptions = new QGroupBox(T("Animation"), ZoneSpecifique);
    GroupeOptions->setObjectName("GroupeOptions");
    auto* o = new QVBoxLayout(GroupeOptions);
    BoutonAnimation = new QPushButton(T("Commencer"), GroupeOptions);
    BoutonAnimation->setObjectName("BoutonAnimation");
    BoutonAnimation->setCheckable(true);
    TrackBarVitesseAnimation = new QSlider(Qt::Horizontal, GroupeOptions);
    TrackBarVitesseAnimation->setObjectName("TrackBarVitesseAnimation");
    TrackBarVitesseAnimation->setRange(1, 1000);
    TrackBarVitesseAnimation->setValue(500);
    o->addWidget(BoutonAnimation);
    o->addWidget(TrackBarVitesseAnimation);
    colonne->addWidget(GroupeOptions);
    colonne->addStretch(1);
    BoutonImprimer = new QPushButton(T("Imprimer"), ZoneSpecifique);
    BoutonImprimer->setObjectName("BoutonImprimer");
    colonne->addWidget(BoutonImprimer);

    bsSkinPanel1 = new QFrame(ZoneSpecifique);
    bsSkinPanel1->setObjectName("bsSkinPanel1");
    auto* p = new QVBoxLayout(bsSkinPanel1);
    p->setContentsMargins(0, 0, 0, 0);
    ImageFlickerGraphique = new TImageFlicker(bsSkinPanel1);
    ImageFlickerGraphique->setObjectName("ImageFlickerGraphique");
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // select points.
    ImageFlickerGraphique->setMouseTracking(true);
    // The surface's resize, mouse and context menu events are handled in eventFilter of this
    // window.
    ImageFlickerGraphique->installEventFilter(this);
    p->addWidget(ImageFlickerGraphique);
    ligne->addWidget(bsSkinPanel1, 1);

    TimerAnimation = new QTimer(this);
    // Starting interval in ms. The slider's value was set before its signal is connected, so this
    // one holds until the slider moves.
    TimerAnimation->setInterval(250);
    PopupVecteur = new QMenu(this);
    PopupVecteur->setObjectName("PopupVecteur");
    SMenuAfficherTous = PopupVecteur->addAction(T(N_("Afficher tous les vecteurs")));
    SMenuEffacerTous = PopupVecteur->addAction(T(N_("Masquer tous les vecteurs")));
    SMenuAfficher1sur3 = PopupVecteur->addAction(T(N_("Afficher 1 vecteur sur 3")));
    PopupVecteur->addSeparator();
    SMenuAnimation = PopupVecteur->addAction(T("Animation"));
    SMenuAnimation->setCheckable(true);
    PopupVecteur->addSeparator();
    EnvoyerVersTableur1 = PopupVecteur->addAction(T(N_("Récupérer les normes")));
    ImageFlickerGraphique->PopupMenu = PopupVecteur;

    setMinimumSize(300, 150);
    resize(624, 509);

    // Every change of the value, by the user or by setValue, comes through here. The signal is
    // synchronous: when setValue returns, the parameters already have the new point.
    connect(SpinEditPoint, &QSpinBox::valueChanged, this, [this](int v) { Action([&] { PointChange(v); }); });
    connect(CaseVitesse, &QCheckBox::toggled, this, [this] { Action([this] { CaseVitesseClick(); }); });
    connect(CaseAcceleration, &QCheckBox::toggled, this, [this] { Action([this] { CaseAccelerationClick(); }); });
    connect(BoutonEchelles, &QPushButton::clicked, this, [this] { Action([this] { Echelles(); }); });
    // Uses clicked, not toggled: BasculeAnimation calls setChecked itself, which emits toggled and
    // would start a second switch. The menu entry uses triggered for the same reason.
    connect(BoutonAnimation, &QPushButton::clicked, this, [this] { Action([this] { BasculeAnimation(); }); });
    connect(SMenuAnimation, &QAction::triggered, this, [this] { Action([this] { BasculeAnimation(); }); });
    connect(TrackBarVitesseAnimation, &QSlider::valueChanged, this, [this](int v) { ChangeVitesseAnimation(v); });
    connect(TimerAnimation, &QTimer::timeout, this, [this] { Action([this] { PasAnimation(); }); });
    connect(BoutonImprimer, &QPushButton::clicked, this, [this] { Action([this] { Imprimer(); }); });
    connect(PopupVecteur, &QMenu::aboutToShow, this, [this] { PreparePopup(); });
    // Chooses the step between displayed vectors: beyond the threshold of 50, "all" becomes 1 in 5
    // and "1 in 3" becomes 1 in 15. PreparePopup writes the same numbers in the menu, so both
    // places must change together.
    auto unSur = [this](int tous, int peu) { return ParametreAffichage().PlusDeNVecteur(50) ? tous : peu; };
    connect(SMenuAfficherTous, &QAction::triggered, this,
            [this, unSur] { Action([&] { ParametreAffichage().MemoriseVecteur(true, unSur(5, 1)); }); });
    connect(SMenuAfficher1sur3, &QAction::triggered, this,
            [this, unSur] { Action([&] { ParametreAffichage().MemoriseVecteur(true, unSur(15, 3)); }); });
    connect(SMenuEffacerTous, &QAction::triggered, this,
            [this] { Action([this] { ParametreAffichage().MemoriseVecteur(false, 1); }); });
    connect(EnvoyerVersTableur1, &QAction::triggered, this,
            [this] { Action([this] { ParametreAffichage().EnvoyerVersTableur(); }); });
    // The drawing's images are made at the first show of the window.
    ImageFlickerGraphique->OnAllocationDifferee = [this] { Action([this] { AjusteDimenssion(); }); };

    // The surface is given first because the update two lines below already works on the
    // parameters.
    ParametreAffichage().SetImageFlickerGraphique(ImageFlickerGraphique);
    InitDataTraitementSpecifique();
    // The qualified name states that this class's version runs, as a virtual call within a
    // constructor would not reach a derived class anyway.
    TFicheVecteurs::MAJFiche();
}

// Runs before the base destructors, so the parameters still exist here and the child widgets, the
// surface among them, are not yet deleted. Detaching now keeps the parameters from holding a
// dangling pointer.
TFicheVecteurs::~TFicheVecteurs() {
    TimerAnimation->stop();
    ParametreAffichage().SetImageFlickerGraphique(nullptr);
}

void TFicheVecteurs::Activer(bool aEtat) {
    GroupeCommandes->setEnabled(aEtat);
    GroupeOptions->setEnabled(aEtat);
}

// The controls are enabled only when both the horizontal and the vertical curve are found; one
// alone gives no trajectory.
void TFicheVecteurs::InitDataTraitementSpecifique() {
    TFicheTraitementBase::InitDataTraitementSpecifique();
    const TMemorisationTraitement& m = Memoire();
    Activer(m.SourceDirect() != nullptr && m.Source2Direct() != nullptr);
}

// Recomputes from the current curves, then fits the spin box to the result. The flag is handed on
// to the parameters; MAJFiche passes true, the other callers false.
void TFicheVecteurs::AjusteCourbe(bool aForceMessage) {
    TParametreAffichage& p = ParametreAffichage();
    p.AjusteCourbe(aForceMessage);
    const int32_t n = p.NombreDePoints();
    SpinEditPoint->setEnabled(n > 0);
    if (n > 0) {
        // Indices start at 0, so 5 points give the range 0 to 4. If the value was 7, Qt brings it
        // down to 4 and the signal runs PointChange.
        SpinEditPoint->setMaximum(n - 1);
    } else {
        SpinEditPoint->setValue(0);
        SpinEditPoint->setMaximum(0);
    }
    // Needed even if the index did not move: no signal is emitted then, yet the curves behind the
    // same index may have changed.
    AfficheInfoPoint();
}

void TFicheVecteurs::AjusteDimenssion() {
    ParametreAffichage().AjusteDimenssion();
}

// Copies the values which the parameters hold for the current point into the labels. It computes
// nothing, so the current point must be set beforehand, as PointChange does.
void TFicheVecteurs::AfficheInfoPoint() {
    const TParametreAffichage& p = ParametreAffichage();
    const std::pair<QLabel*, double> valeurs[] = {
        {EditT, p.PositionT},         {EditX, p.PositionX},
        {EditY, p.PositionY},         {EditVx, p.NormeVitesseX},
        {EditVy, p.NormeVitesseY},    {EditVNorme, p.NormeVitesse},
        {EditAx, p.NormeAccelerationX}, {EditAy, p.NormeAccelerationY},
        {EditANorme, p.NormeAcceleration}};
    for (const auto& [l, v] : valeurs) l->setText(TexteValeur(v));
}

void TFicheVecteurs::MAJFiche() {
    TFicheTraitementBase::MAJFiche();
    AjusteCourbe(true);
}

void TFicheVecteurs::VerifieCourbe(const std::string& aIDF) {
    TFicheTraitementBase::VerifieCourbe(aIDF);
    AjusteCourbe(false);
}

void TFicheVecteurs::VerifieNomCourbe() {
    TFicheTraitementBase::VerifieNomCourbe();
    AjusteCourbe(false);
}

// A hidden window skips the recomputation; showEvent catches up when it appears.
void TFicheVecteurs::CourbeModifier(const std::string& aString) {
    TFicheTraitementBase::CourbeModifier(aString);
    if (isVisible()) AjusteCourbe(false);
}

void TFicheVecteurs::Lire(const std::string& aTexte, const std::string& aTag) {
    TFicheTraitementBase::Lire(aTexte, aTag);
    // The animation flag read was cleared: the timer and the button follow it; the controls take
    // the values read.
    const TParametreAffichage& p = ParametreAffichage();
    // The timer is stopped directly rather than through BasculeAnimation, which would invert the
    // flag just read.
    TimerAnimation->stop();
    BoutonAnimation->setChecked(false);
    // The setters below emit signals on a change, so the point and the two switches reach the
    // parameters again through their usual handlers.
    SpinEditPoint->setValue(p.PointCourant());
    CaseVitesse->setChecked(p.AfficheVecteurVit());
    CaseAcceleration->setChecked(p.AfficheVecteurAcc());
    // Comes after the reading so that the controls are enabled according to the sources just read.
    InitDataTraitementSpecifique();
}

void TFicheVecteurs::showEvent(QShowEvent* e) {
    TFicheTraitementBase::showEvent(e);
    // Brings the window up to date with curve changes ignored while it was hidden, then applies
    // the switches and the point.
    Action([this] {
        AjusteCourbe(false);
        const TParametreAffichage& p = ParametreAffichage();
        CaseVitesse->setChecked(p.AfficheVecteurVit());
        CaseAcceleration->setChecked(p.AfficheVecteurAcc());
        // The handlers are called directly because setChecked is silent when the state is
        // unchanged, and the labels' visibility and the current point must still be applied.
        CaseVitesseClick();
        CaseAccelerationClick();
        PointChange(SpinEditPoint->value());
    });
}

// Returning false lets the surface process the event as well; returning true for the context menu
// ends its handling here. Events of other objects go to the base.
bool TFicheVecteurs::eventFilter(QObject* o, QEvent* e) {
    if (o != ImageFlickerGraphique) return TFicheTraitementBase::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::Resize:
        // The surface's images follow its size first, then the drawing is made again.
        ImageFlickerGraphique->Dimensionne();
        Action([this] { AjusteDimenssion(); });
        return false;
    case QEvent::MouseMove:
        Action([&] { SourisBouge(static_cast<QMouseEvent*>(e)->position().toPoint()); });
        return false;
    case QEvent::MouseButtonPress:
        Action([&] { SourisPresse(static_cast<QMouseEvent*>(e)->position().toPoint()); });
        return false;
    case QEvent::ContextMenu:
        PopupVecteur->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
        return true;
    default: return false;
    }
}

// Hovering makes the point found under the pointer current. A negative index means none was found,
// and the previous point stays. During the animation the timer alone leads the spin box, so the
// mouse is ignored.
void TFicheVecteurs::SourisBouge(const QPoint& p) {
    if (ParametreAffichage().Animation) return;
    const int32_t k = ParametreAffichage().CherchePoint(p.x(), p.y());
    if (k >= 0) SpinEditPoint->setValue(k);
}

void TFicheVecteurs::SourisPresse(const QPoint& p) {
    TParametreAffichage& pa = ParametreAffichage();
    if (pa.Animation) return;
    const int32_t k = pa.CherchePoint(p.x(), p.y());
    // A press far from every point changes nothing.
    if (k < 0) return;
    // Must come before the next line: the signal makes k the current point, and the vector
    // switched afterwards is that of the current point.
    SpinEditPoint->setValue(k);
    pa.ChangeMemorisationVecteurPointCourant();
}

// Values outside the spin box's range are dropped before they reach the parameters. The labels are
// refreshed after the point is set, since they read its values.
void TFicheVecteurs::PointChange(int aValeur) {
    if (aValeur < SpinEditPoint->minimum() || aValeur > SpinEditPoint->maximum()) return;
    ParametreAffichage().SetPointCourant(aValeur);
    AfficheInfoPoint();
}

// Hides the three values along with the vectors; their captions stay in place, as in the
// acceleration handler.
void TFicheVecteurs::CaseVitesseClick() {
    const bool v = CaseVitesse->isChecked();
    ParametreAffichage().SetAfficheVecteurVit(v);
    for (QLabel* l : {EditVx, EditVy, EditVNorme}) l->setVisible(v);
}

void TFicheVecteurs::CaseAccelerationClick() {
    const bool v = CaseAcceleration->isChecked();
    ParametreAffichage().SetAfficheVecteurAcc(v);
    for (QLabel* l : {EditAx, EditAy, EditANorme}) l->setVisible(v);
}

// Texts and states are computed at opening because the number of vectors and the animation may
// have changed since the last time.
void TFicheVecteurs::PreparePopup() {
    const TParametreAffichage& p = ParametreAffichage();
    const bool beaucoup = p.PlusDeNVecteur(50);
    const QString format = T(N_("Afficher %d vecteur sur %d"));
    // Replaces the first "%d" left on each turn, so (1, 15) gives "1 vecteur sur 15". A
    // translation with fewer markers is left without the surplus numbers.
    auto formate = [&](int a, int b) {
        QString s = format;
        for (const int v : {a, b})
            if (const qsizetype i = s.indexOf("%d"); i >= 0) s.replace(i, 2, QString::number(v));
        return s;
    };
    SMenuAfficher1sur3->setText(beaucoup ? formate(1, 15) : formate(1, 3));
    SMenuAfficherTous->setText(beaucoup ? formate(1, 5) : T("Afficher tous les vecteurs"));
    // The set of displayed vectors cannot be changed from the menu during an animation, in line
    // with the mouse handlers.
    for (QAction* a : {SMenuAfficherTous, SMenuEffacerTous, SMenuAfficher1sur3}) a->setEnabled(!p.Animation);
    SMenuAnimation->setChecked(p.Animation);
}

// The flag in the parameters is the reference; timer and button are aligned on it, whichever
// control was used. The menu's check mark follows in PreparePopup.
void TFicheVecteurs::BasculeAnimation() {
    TParametreAffichage& p = ParametreAffichage();
    p.Animation = !p.Animation;
    if (p.Animation)
        TimerAnimation->start();
    else
        TimerAnimation->stop();
    BoutonAnimation->setChecked(p.Animation);
}

// Goes back to 0 after the last point: with a maximum of 4 the values run 3, 4, 0. Drawing and
// labels follow through the spin box's signal.
void TFicheVecteurs::PasAnimation() {
    const int v = SpinEditPoint->value();
    SpinEditPoint->setValue(v == SpinEditPoint->maximum() ? 0 : v + 1);
}

// Works with the timer running or stopped: a running timer takes the new interval, a stopped one
// is not started.
void TFicheVecteurs::ChangeVitesseAnimation(int aPosition) {
    TimerAnimation->setInterval(IntervalleAnimationVecteurs(aPosition));
}

void TFicheVecteurs::Echelles() {
    TParametreAffichage& p = ParametreAffichage();
    bool automatique = p.EchelleVecteurAuto();
    double vitesse = p.EchelleVecteurVit(), acceleration = p.EchelleVecteurAcc();
    // The result needs no test: on cancel the three locals keep the values just read, and the
    // setters write the same ones back.
    TFicheEchellesVecteur::Execute(automatique, vitesse, acceleration);
    p.SetEchelleVecteurAuto(automatique);
    p.SetEchelleVecteurVit(vitesse);
    p.SetEchelleVecteurAcc(acceleration);
    p.Peindre();
}

void TFicheVecteurs::Imprimer() {
    // Lets pending events, repaints included, be handled before the picture is captured.
    QCoreApplication::processEvents();
    ImageFlickerGraphique->Memorise();
    // The layers' top byte is no alpha: the picture printed is the opaque one.
    const QImage& m = ImageFlickerGraphique->BitmapMemoire();
    // The inner QImage merely borrows the surface's pixels; copy() gives the printed picture its
    // own memory, independent of later drawing.
    const QImage opaque = QImage(m.constBits(), m.width(), m.height(), m.bytesPerLine(), QImage::Format_RGB32).copy();
    ImprimerFicheVecteurs(opaque);
}

void TransfertVersFicheVecteurs(const std::string& aCourbeX, const std::string& aCourbeY) {
    // The cast is unchecked: index 31 must remain that of TFicheVecteurs in the window manager.
    auto* f = static_cast<TFicheVecteurs*>(GestionFiche().FicheParIndex(31));
    if (!f) return;
    TMemorisationTraitement& m = f->Memoire();
    m.SetSourceXText(aCourbeX);
    m.SetSourceText(aCourbeX);
    m.SetSource2XText(aCourbeY);
    m.SetSource2Text(aCourbeY);
    m.FSource_IsX = m.FSourceX_IsY = m.FSource2_IsX = m.FSource2X_IsY = false;
    // The sources must be set before this line, which looks both curves up to decide whether the
    // controls are enabled. The window is updated next and shown last.
    f->Activer(m.SourceDirect() != nullptr && m.Source2Direct() != nullptr);
    f->MAJTraitement();
    f->MAJFiche();
    f->show();
    f->raise();
}
