/*
 * Lays out a colour map, its axis strips, legends and read-out by hand in a black panel, with a
 * 3-D view stacked over the same area. A curve dropped on either view becomes the source through
 * the base class, which is then asked to run the processing. Calcul hands the source's attached
 * 3-D curve first to the plotter, then to the 3-D grid. A resize of the panel places the parts at
 * once but leaves the recalculation to a short single-shot timer.
 */
#include "app/processing/fiche3dbase.h"

#include "app/graph/imageflicker.h"
#include "app/graph3d/graph3d.h"
#include "app/main/framelistecourbes.h"
#include "app/widgets/texteqt.h"
#include "core/base/langue/i18n.h"

#include <QBoxLayout>
#include <QDropEvent>
#include <QResizeEvent>

#include <algorithm>

namespace {

// Tested while the drag moves and again at the drop, so both answers agree.
constexpr TEnsembleOnClickSur kSources = EnsembleOnClickSur({OCS_Courbe, OCS_Representation});
// Heights of the title row, the X strip and the read-out row; widths of the Y strip and Z scale.
constexpr int kHautTitre = 24, kHautAxeX = 41, kHautBas = 44, kLargeAxeY = 97, kLargeAxeZ = 105;

} // namespace

TFiche3DBase::TFiche3DBase(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString());
    NePasCreerLaCourbe = true;
    FSource2Active = false;
    FMemorisationTraitement->SetNomDefautNouveau(i18n::_("Representation 3D "));
    // The curve is dropped on the drawing itself: the panels and "Calcul" of the base stay hidden.
    for (QWidget* w : {static_cast<QWidget*>(LabelSource), static_cast<QWidget*>(bsSkinPanelSource),
                       static_cast<QWidget*>(LabelDestination), static_cast<QWidget*>(bsSkinPanelDestination),
                       static_cast<QWidget*>(BoutonCalcul)})
        w->hide();
    // With the base's panels hidden, the specific zone takes the spare room; a main layout that is
    // not a box layout is left as it is.
    if (auto* principal = qobject_cast<QBoxLayout*>(layout())) principal->setStretchFactor(ZoneSpecifique, 1);

    BarreOutils = new QWidget(ZoneSpecifique);
    auto* barre = new QHBoxLayout(BarreOutils);
    barre->setContentsMargins(0, 0, 0, 0);
    LayoutSpecifique->addWidget(BarreOutils);
    PanelFond = new QWidget(ZoneSpecifique);
    PanelFond->setObjectName("PanelFond");
    PanelFond->setAutoFillBackground(true);
    QPalette pal = PanelFond->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    PanelFond->setPalette(pal);
    // Black under any skin: its legends are drawn on it.
    PanelFond->setStyleSheet("QWidget#PanelFond { background-color: black; }");
    PanelFond->setMinimumSize(560, 360);
    LayoutSpecifique->addWidget(PanelFond, 1);
    // Set before the children below exist: Qt holds back the resize events of a hidden widget
    // until it is shown, so the filter does not reach Dispose while they are still null.
    PanelFond->installEventFilter(this);

    // The surfaces and labels are plain children of PanelFond, without a layout: their places and
    // sizes come from Dispose alone, so a new one must be added there too.
    auto surface = [this](const char* nom) {
        auto* f = new TImageFlicker(PanelFond);
        f->setObjectName(nom);
        return f;
    };
    ImageFlickerSpectrogramme = surface("ImageFlickerSpectrogramme");
    ImageFlickerSpectrogramme->setCursor(Qt::CrossCursor);
    ImageFlickerSpectrogramme->setAcceptDrops(true);
    ImageFlickerSpectrogramme->installEventFilter(this);
    ImageFlickerAxeX = surface("ImageFlickerAxeX");
    ImageFlickerAxeY = surface("ImageFlickerAxeY");
    ImageFlickerAxeZ = surface("ImageFlickerAxeZ");
    ImageFlickerBasGauche = surface("ImageFlickerBasGauche");
    auto label = [this](const char* nom) {
        auto* l = new QLabel(PanelFond);
        l->setObjectName(nom);
        l->setStyleSheet("color: white; background-color: black");
        return l;
    };
    LabelTitre = label("LabelTitre");
    LabelTitre->setAlignment(Qt::AlignCenter);
    LabelLegendeX = label("LabelLegendeX");
    LabelLegendeY = label("LabelLegendeY");
    LabelLegendeZ = label("LabelLegendeZ");
    LabelReticuleX = label("LabelReticuleX");
    LabelReticuleY = label("LabelReticuleY");
    LabelReticuleZ = label("LabelReticuleZ");
    for (QLabel* l : {LabelReticuleX, LabelReticuleY, LabelReticuleZ}) {
        l->setStyleSheet("color: rgb(111, 142, 196); background-color: black");
        l->hide();
    }
    Graph3D = new TGraph3D(PanelFond);
    Graph3D->setObjectName("Graph3D");
    Graph3D->setAcceptDrops(true);
    Graph3D->installEventFilter(this);
    Graph3D->hide();
    bsSkinSpeedButton2D3D = new QPushButton(Q(i18n::_("2D / 3D")), PanelFond);
    bsSkinSpeedButton2D3D->setObjectName("bsSkinSpeedButton2D3D");
    Buttonmoins = new QPushButton("-", PanelFond);
    Buttonmoins->setObjectName("Buttonmoins");
    Buttonplus = new QPushButton("+", PanelFond);
    Buttonplus->setObjectName("Buttonplus");
    Buttonmoins->hide();
    Buttonplus->hide();
    connect(bsSkinSpeedButton2D3D, &QPushButton::clicked, this,
            [this] { ExecuteAction([this] { Bascule2D3D(); }); });
    connect(Buttonmoins, &QPushButton::clicked, this, [this] { Graph3D->ZoomOut(); });
    connect(Buttonplus, &QPushButton::clicked, this, [this] { Graph3D->ZoomIn(); });

    // Created stopped. Once started it ticks every 40 ms, about 25 times a second, so the first
    // angle grows by about 0.75 a second (25 x 0.03).
    Timer = new QTimer(this);
    Timer->setInterval(40);
    connect(Timer, &QTimer::timeout, this, [this] {
        Graph3D->Rotate(0.03f, 0);
        Graph3D->Render();
    });
    // Starting a running timer begins its 25 ms again, so a stream of resize events ends in one
    // recalculation, 25 ms after the last.
    TimerRepaintResize = new QTimer(this);
    TimerRepaintResize->setInterval(25);
    TimerRepaintResize->setSingleShot(true);
    connect(TimerRepaintResize, &QTimer::timeout, this,
            [this] { ExecuteAction([this] { RedessineApresRedimension(); }); });

    fTraceur_C3D = std::make_unique<TTraceur_C3D>();
    resize(820, 520);
}

// The timers stop first because their slots use the view and the processing. The plotter goes
// while the controls it was tied to still exist: Qt deletes the child widgets only in the base
// destructors, after this body.
TFiche3DBase::~TFiche3DBase() {
    Timer->stop();
    TimerRepaintResize->stop();
    fTraceur_C3D.reset();
}

// The controls are placed before the plotter receives them, so it finds them at their real sizes.
// Legends and read-outs are passed in the order Z, Y, X; all are QLabel pointers, so a swap would
// compile without a word.
void TFiche3DBase::LieTraceur() {
    Dispose();
    fTraceur_C3D->LiaisonIHM(ImageFlickerSpectrogramme, ImageFlickerAxeX, LabelLegendeZ, LabelLegendeY,
                             LabelLegendeX, LabelReticuleZ, LabelReticuleY, LabelReticuleX, LabelTitre,
                             ImageFlickerBasGauche, ImageFlickerAxeZ, ImageFlickerAxeY);
}

// The map takes what the fixed strips leave. With a panel of 820 x 520 and nothing kept at the
// right, it is 820 - 97 - 105 = 618 wide and 520 - 24 - 41 - 44 = 411 high, at (97, 24). The Z
// scale then starts at 715, the X strip at 435 and the bottom row at 476.
void TFiche3DBase::Dispose() {
    const int W = PanelFond->width(), H = PanelFond->height();
    const int droite = LargeurDroite();
    // The floor of 20 keeps sizes positive in a very small panel; the parts then run past its
    // edge.
    const int largeur = std::max(20, W - droite - kLargeAxeY - kLargeAxeZ);
    const int hauteur = std::max(20, H - kHautTitre - kHautAxeX - kHautBas);
    fZoneCarte = QRect(kLargeAxeY, kHautTitre, largeur, hauteur);
    LabelTitre->setGeometry(0, 2, W - droite, 20);
    LabelLegendeY->setGeometry(2, 2, kLargeAxeY + 60, 20);
    // QRect::right() and bottom() give the last pixel inside, hence the + 1 to start just after
    // the map.
    LabelLegendeZ->setGeometry(fZoneCarte.right() + 1, 2, kLargeAxeZ, 20);
    ImageFlickerSpectrogramme->setGeometry(fZoneCarte);
    ImageFlickerAxeY->setGeometry(0, kHautTitre, kLargeAxeY, hauteur);
    ImageFlickerAxeZ->setGeometry(fZoneCarte.right() + 1, kHautTitre, kLargeAxeZ, hauteur);
    ImageFlickerAxeX->setGeometry(kLargeAxeY, fZoneCarte.bottom() + 1, largeur, kHautAxeX);
    ImageFlickerBasGauche->setGeometry(0, fZoneCarte.bottom() + 1, kLargeAxeY, kHautAxeX);
    const int bas = fZoneCarte.bottom() + 1 + kHautAxeX;
    LabelLegendeX->setGeometry(fZoneCarte.right() - 150, bas, 150 + kLargeAxeZ, 20);
    // The read-outs share what remains after the first 120 pixels: for 820, 700 / 3 = 233 each,
    // starting at 120, 353 and 586.
    const int tiers = std::max(60, (W - droite - 120) / 3);
    LabelReticuleX->setGeometry(120, bas + 22, tiers, 20);
    LabelReticuleY->setGeometry(120 + tiers, bas + 22, tiers, 20);
    LabelReticuleZ->setGeometry(120 + 2 * tiers, bas + 22, tiers, 20);
    bsSkinSpeedButton2D3D->setGeometry(4, bas + 4, 80, 24);
    // Wide enough for their sign inside the skin's padding.
    Buttonmoins->setGeometry(4, bas + 4 - 28, 30, 24);
    Buttonplus->setGeometry(38, bas + 4 - 28, 30, 24);
    // The 3-D view covers the map and its three strips but stops above the bottom row, so the "2D
    // / 3D" button stays within reach. The zoom buttons lie inside its area and must be raised
    // after it.
    Graph3D->setGeometry(0, kHautTitre, W - droite, hauteur + kHautAxeX);
    for (TImageFlicker* f : {ImageFlickerSpectrogramme, ImageFlickerAxeX, ImageFlickerAxeY, ImageFlickerAxeZ,
                             ImageFlickerBasGauche})
        f->Dimensionne();
    Graph3D->raise();
    Buttonmoins->raise();
    Buttonplus->raise();
}

// The source is asked again at each call and nothing is cached, so a run always works on the
// current one.
ComPtr<ICourbe3D> TFiche3DBase::Courbe3DSource() const {
    ComPtr<ICourbe3D> c;
    if (ComPtr<ICourbe2D> s = FMemorisationTraitement->GetSourceDirect()) OleCheck(s->Get_C3D(c.Put()));
    return c;
}

// Without a source both receive null. Each temporary pointer lives only until its call ends, so a
// callee that keeps the curve needs its own reference.
void TFiche3DBase::Calcul() {
    fTraceur_C3D->SetC3D(Courbe3DSource().Get());
    Calcul3D();
}

void TFiche3DBase::Calcul3D() {
    Graph3D->CalculGrille(Courbe3DSource().Get());
    Graph3D->Render();
}

// isHidden() tells whether the view itself was hidden; isVisible() would also be false while the
// window is not on screen, and the toggle would then go wrong.
bool TFiche3DBase::Vue3DVisible() const {
    return !Graph3D->isHidden();
}

void TFiche3DBase::Bascule2D3D() {
    Graph3D->setVisible(!Vue3DVisible());
    const bool vue3D = Vue3DVisible();
    // The X legend sits in the bottom row, which the 3-D view does not cover, so it has to be
    // hidden explicitly.
    LabelLegendeX->setVisible(!vue3D);
    Buttonmoins->setVisible(vue3D);
    Buttonplus->setVisible(vue3D);
    if (vue3D) {
        Graph3D->raise();
        Buttonmoins->raise();
        Buttonplus->raise();
    }
    Calcul3D();
}

// The base must handle the drop first: the title copies the destination text as it stands
// afterwards, and the run needs the new source.
void TFiche3DBase::DeposeSurVue(const TInfoDragDrop& aInfo) {
    PanelSourceDragDrop(aInfo);
    LabelTitre->setText(PanelDestination->text());
    EffectuerCalcul();
}

// Dispose is virtual and reads LargeurDroite, so the base constructor could not place the parts
// for a derived window; they are placed here at the latest.
void TFiche3DBase::showEvent(QShowEvent* e) {
    TFicheTraitementBase::showEvent(e);
    Dispose();
    Graph3D->SetActive(true);
}

// The resize returns false so that the panel still handles it; drag events return true and go no
// further.
bool TFiche3DBase::eventFilter(QObject* o, QEvent* e) {
    if (o == PanelFond && e->type() == QEvent::Resize) {
        Dispose();
        TimerRepaintResize->start();
        return false;
    }
    if (o == ImageFlickerSpectrogramme || o == Graph3D) {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt's drag-enter and drag-move events derive from QDropEvent, so one cast serves them
            // all.
            auto* d = static_cast<QDropEvent*>(e);
            if (DragCourbeAccepte(d->mimeData(), kSources))
                d->acceptProposedAction();
            else
                d->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            if (!DragCourbeAccepte(d->mimeData(), kSources)) {
                d->ignore();
                return true;
            }
            d->acceptProposedAction();
            TInfoDragDrop info;
            InfoDragDrop(d->mimeData(), info);
            ExecuteAction([this, info] { DeposeSurVue(info); });
            return true;
        }
        default:
            break;
        }
    }
    return TFicheTraitementBase::eventFilter(o, e);
}
