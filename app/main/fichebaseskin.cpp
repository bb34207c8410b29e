#include "app/main/fichebaseskin.h"

#include "app/main/cadreserveur.h"
#include "app/main/langue/traducteurfiches.h"
#include "core/program/plandetravail/donneesplandetravail.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// The program's main window (the first visible one), other than that window.
QWidget* FenetrePrincipale(const QWidget* sauf = nullptr) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != sauf && w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

// The margins of frame c around window g; nothing when the frame does not hold the window or is
// far wider than a window manager's frame.
std::optional<QMargins> MargesAutour(const QRect& c, const QRect& g) {
    if (!c.contains(g)) return std::nullopt;
    const QMargins m(g.left() - c.left(), g.top() - c.top(), c.right() - g.right(), c.bottom() - g.bottom());
    constexpr int plausible = 100;
    if (m.left() > plausible || m.top() > plausible || m.right() > plausible || m.bottom() > plausible)
        return std::nullopt;
    return m;
}

// The margins of a window's frame in Qt's copy; nothing while the window manager has not framed it
// yet, or while the frame it reports does not hold the window (read as the frame was being made).
std::optional<QMargins> MargesCadre(const QWidget& f) {
    const QRect c = f.frameGeometry(), g = f.geometry();
    if (c == g) return std::nullopt;
    const std::optional<QMargins> m = MargesAutour(c, g);
    // The window at the frame's corner, the frame larger: read while the window was being put in
    // its frame (a request made with these margins would put the window where its frame should be).
    if (m && m->left() == 0 && m->top() == 0) return std::nullopt;
    return m;
}

// The margins the window manager last gave a framed tool window.
std::optional<QMargins>& MargesOutils() {
    static std::optional<QMargins> m;
    return m;
}

// The frame's margins around a window: its own once it has been framed, else those of the tool
// windows framed before it, else those the window manager gave the main window (none without a
// window manager).
QMargins Bordure(const QWidget& f) {
    const Qt::WindowType type = f.windowType();
    if ((f.windowFlags() & Qt::FramelessWindowHint) || type == Qt::SplashScreen || type == Qt::Popup ||
        type == Qt::ToolTip)
        return {};
    if (const std::optional<QMargins> m = MargesCadre(f)) return *m;
    if (MargesOutils()) return *MargesOutils();
    const QWidget* principale = FenetrePrincipale(&f);
    if (!principale) return {};
    return MargesCadre(*principale).value_or(QMargins());
}

// Room the title bar's buttons and icon take beside the title.
constexpr int LargeurBoutonsTitre = 120;

// The largest size of the window itself whose frame fits the screen's available area.
QSize TailleMaximale(const QWidget& f) {
    const QRect zone = TEnvironnementFenetres::ZoneEcran();
    const QMargins b = Bordure(f);
    return {std::max(1, zone.width() - b.left() - b.right()),
            std::max(1, zone.height() - b.top() - b.bottom())};
}

// Group boxes at least as wide as their title (the style places it with a margin on each side),
// but those whose width their window imposes (property "LargeurImposee").
void ElargitGroupes(QWidget& f) {
    for (QGroupBox* g : f.findChildren<QGroupBox*>()) {
        if (g->title().isEmpty() || g->property("LargeurImposee").toBool()) continue;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (g->isFlat()) opt.features |= QStyleOptionFrame::Flat;
        // Read from the left edge whatever the direction: from the right, a right-to-left title's
        // place is its margin.
        const QRect titre = QStyle::visualRect(
            opt.direction, opt.rect, g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g));
        const int besoin = titre.right() + 1 + std::max(titre.left(), 0);
        if (g->minimumWidth() < besoin) g->setMinimumWidth(besoin);
    }
}

// A row of buttons only (spacers allowed): kept below the scroll area.
bool RangeeDeBoutons(QLayoutItem* item) {
    if (!item) return false;
    if (QWidget* w = item->widget())
        return qobject_cast<QDialogButtonBox*>(w) || qobject_cast<QAbstractButton*>(w);
    QLayout* l = item->layout();
    if (!l) return false;
    bool bouton = false;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* e = l->itemAt(i);
        if (e->spacerItem()) continue;
        if (!RangeeDeBoutons(e)) return false;
        bouton = true;
    }
    return bouton;
}

// Puts the window's content in a scroll area, its bottom row of buttons staying below it.
void EnveloppeDefilement(QWidget& f) {
    auto* zone = new QScrollArea(&f);
    zone->setObjectName("ZoneDefilement");
    zone->setFrameShape(QFrame::NoFrame);
    zone->setWidgetResizable(true);
    auto* contenu = new QWidget;
    contenu->setObjectName("ContenuDefilement");
    QLayout* ancien = f.layout();
    QLayoutItem* boutons = nullptr;
    QMargins marges;
    if (ancien) {
        marges = ancien->contentsMargins();
        auto* boite = qobject_cast<QBoxLayout*>(ancien);
        if (boite && boite->direction() == QBoxLayout::TopToBottom && boite->count() > 1 &&
            RangeeDeBoutons(boite->itemAt(boite->count() - 1)))
            boutons = boite->takeAt(boite->count() - 1);
    }
    const QSize taille = f.size();
    // The other controls (placed by hand, or hidden) go with the content too.
    std::vector<QWidget*> autres;
    for (QWidget* w : f.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == zone || w->isWindow() || qobject_cast<QSizeGrip*>(w)) continue;
        if (boutons &&
            ((boutons->widget() == w) || (boutons->layout() && boutons->layout()->indexOf(w) >= 0)))
            continue;
        autres.push_back(w);
    }
    if (ancien) {
        contenu->setLayout(ancien);
    } else {
        contenu->setMinimumSize(taille);
        contenu->resize(taille);
    }
    for (QWidget* w : autres) {
        if (w->parentWidget() == contenu) continue;
        const bool cache = w->isHidden();
        const QRect g = w->geometry();
        w->setParent(contenu);
        w->setGeometry(g);
        if (!cache) w->show();
    }
    zone->setWidget(contenu);
    auto* racine = new QVBoxLayout(&f);
    racine->setContentsMargins(0, 0, 0, boutons ? marges.bottom() : 0);
    racine->addWidget(zone, 1);
    if (boutons) {
        if (QLayout* l = boutons->layout()) {
            l->setParent(nullptr);
            l->setContentsMargins(marges.left(), 0, marges.right(), 0);
            racine->addLayout(l);
        } else {
            racine->addWidget(boutons->widget());
            delete boutons;
        }
    }
}

} // namespace

QSize TEnvironnementFenetres::Ecran() {
    if (TailleEcran) return TailleEcran();
    return ZoneEcran().size();
}

QRect TEnvironnementFenetres::ZoneEcran() {
    if (TailleEcran) return {QPoint(0, 0), TailleEcran()};
    const QWidget* principale = FenetrePrincipale();
    if (QScreen* s =
            principale && principale->screen() ? principale->screen() : QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return {0, 0, 1024, 768};
}

namespace {

// Where a window's frame (now there) goes: centred on the main window (or the screen), or where it
// is, inside the available area; a window larger than the area keeps its top left corner in it.
QPoint CoinCadre(const QWidget& f, bool centrer, const QRect& cadre) {
    const QRect zone = TEnvironnementFenetres::ZoneEcran();
    QPoint coin = cadre.topLeft();
    if (centrer) {
        const QWidget* principale = FenetrePrincipale(&f);
        const QPoint centre = principale ? principale->frameGeometry().center() : zone.center();
        coin = centre - QPoint(cadre.width() / 2, cadre.height() / 2);
    }
    coin.setX(std::max(zone.left(), std::min(coin.x(), zone.left() + zone.width() - cadre.width())));
    coin.setY(std::max(zone.top(), std::min(coin.y(), zone.top() + zone.height() - cadre.height())));
    return coin;
}

} // namespace

void PlaceFenetre(QWidget& f, bool centrer) {
    const QSize taille = f.size().boundedTo(TailleMaximale(f)).expandedTo(f.minimumSize());
    if (taille != f.size()) f.resize(taille);
    const QRect cadre(f.frameGeometry().topLeft(), f.size().grownBy(Bordure(f)));
    const QPoint coin = CoinCadre(f, centrer, cadre);
    if (coin != f.frameGeometry().topLeft()) f.move(coin);
}

TFicheBaseSkin::TFicheBaseSkin(QWidget* parent)
    : QDialog(parent,
              Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    FSuivi.setInterval(50);
    connect(&FSuivi, &QTimer::timeout, this, &TFicheBaseSkin::Encadree);
    Clear();
}

TFicheBaseSkin::~TFicheBaseSkin() = default;

void TFicheBaseSkin::Clear() {
    const QSize ecran = TEnvironnementFenetres::Ecran();
    move((ecran.width() - width()) / 2, (ecran.height() - height()) / 2);
}

void TFicheBaseSkin::Prepare() {
    if (FPrete) return;
    // The controls exist once the descendants' constructors have run: skin and translate them now.
    FPrete = true;
    const auto& feuille =
        SkinOutils ? TEnvironnementFenetres::FeuilleOutils : TEnvironnementFenetres::FeuilleDialogue;
    if (feuille) setStyleSheet(feuille());
    TTraducteurFiches::Instance().TraduitComposant(this);
}

void TFicheBaseSkin::Place(bool centrer) {
    // Its own moves and sizes below are not someone else's.
    const QScopedValueRollback<bool> recentrage(FRecentrage, true);
    // Wide enough for its title (bold) beside the title bar's buttons, within the screen.
    const QString titre = QString(windowTitle()).remove(QStringLiteral("[*]"));
    if (!titre.isEmpty()) {
        QFont gras = font();
        gras.setBold(true);
        const int besoin = std::min(QFontMetrics(gras).horizontalAdvance(titre) + LargeurBoutonsTitre,
                                    TailleMaximale(*this).width());
        // Kept when the window adjusts its size to its content later on.
        if (maximumWidth() < besoin) setMaximumWidth(besoin);
        if (minimumWidth() < besoin) setMinimumWidth(besoin);
        if (width() < besoin) resize(besoin, height());
    }
    if (!FDefilement) {
        // Content that cannot shrink to the screen scrolls.
        const QSize besoin = layout() ? layout()->totalMinimumSize() : size();
        const QSize max = TailleMaximale(*this);
        if (besoin.width() > max.width() || besoin.height() > max.height()) {
            FDefilement = true;
            EnveloppeDefilement(*this);
            if (layout()) layout()->activate();
        }
    }
    PlaceFenetre(*this, centrer);
    if (centrer) FResteCentree = true;
    else ResteCentree();
    FCoinCentre = geometry().topLeft();
}

void TFicheBaseSkin::setVisible(bool visible) {
    if (visible && !isVisible()) {
        // Placed once its controls are laid out, before it appears.
        Prepare();
        ensurePolished();
        ElargitGroupes(*this);
        if (layout()) layout()->activate();
        if (!testAttribute(Qt::WA_Resized)) adjustSize();
        // Centred the first time, and again while it stays where it was centred: its content may
        // have another height this time.
        FCentree = !FPlacee || ResteCentree();
        Place(FCentree);
        FPlacee = true;
        QDialog::setVisible(true);
        SuitCadre();
        // Again once the descendants' own show handlers have changed their controls (centred again
        // if they changed its size).
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) Place(FCentree);
        });
        return;
    }
    QDialog::setVisible(visible);
}

void TFicheBaseSkin::showEvent(QShowEvent* e) {
    Prepare();
    QDialog::showEvent(e);
}

void TFicheBaseSkin::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    const bool encadree = FEncadree;
    Encadree();
    // Moved elsewhere once framed (by the user, the window manager or its own code)?
    if (encadree && !FRecentrage) ResteCentree();
}

void TFicheBaseSkin::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Its own code changed its size after it was centred (content adjusted on activation, on a
    // refresh): centred again with the new size. A size the user gives it moves nothing.
    if (FRecentrage || !isVisible() || e->spontaneous() || isMaximized() || isFullScreen() || !ResteCentree())
        return;
    Place(true);
    // Followed until the window manager has put it there.
    if (!FSuivi.isActive()) {
        FCentree = true;
        SuitCadre();
    }
}

bool TFicheBaseSkin::ResteCentree() {
    // Moved elsewhere by anyone, it keeps its place from then on. The window itself is followed, not
    // its frame: the window manager's report of the frame around it may come later than its place.
    // While its frame settles, the window manager moves it, nobody else.
    if (FResteCentree && !FSuivi.isActive() && geometry().topLeft() != FCoinCentre) FResteCentree = false;
    return FResteCentree;
}

void TFicheBaseSkin::SuitCadre() {
    FEncadree = false;
    FStable = 0;
    FReprises = 0;
    FDernierCadre = FDerniereFenetre = QRect();
    FFinSuivi = QDeadlineTimer(3000);
    setProperty("CadreEnAttente", true);
    FSuivi.start();
}

void TFicheBaseSkin::FinSuivi() {
    FSuivi.stop();
    FEncadree = true;
    FCentree = false;
    setProperty("CadreEnAttente", false);
    if (FResteCentree) FCoinCentre = geometry().topLeft();
}

void TFicheBaseSkin::Encadree() {
    // Sized and placed as it showed with a guess of its frame, and the window manager may answer a
    // request made then in its own way, or late: until the display server has held its frame still
    // for a moment where it belongs, a window centred as it showed is centred again, another one is
    // brought inside the area, one larger than the area made smaller. Qt's copy of the frame is not
    // enough: it can lag behind, or miss the frame altogether. Without a window manager nothing
    // frames it: it gives up after 3 s.
    if (!FSuivi.isActive() || FRecentrage) return;
    if (!isVisible() || isMaximized() || isFullScreen() || FFinSuivi.hasExpired()) return FinSuivi();
    const std::optional<TCadreServeur> serveur = CadreServeur(*this);
    if (!serveur) return FinSuivi();
    if (!serveur->Encadree) {
        FStable = 0;
        return;
    }
    if (serveur->Cadre != FDernierCadre || serveur->Fenetre != FDerniereFenetre) {
        FDernierCadre = serveur->Cadre;
        FDerniereFenetre = serveur->Fenetre;
        FStable = 0;
        return;
    }
    // The same three times running: the window manager has answered.
    if (++FStable < 2) return;
    const QRect cadre = serveur->Cadre;
    const std::optional<QMargins> marges = MargesAutour(cadre, serveur->Fenetre);
    if (!marges) return FinSuivi();
    MargesOutils() = marges;
    const QRect zone = TEnvironnementFenetres::ZoneEcran();
    const bool grand = cadre.width() > zone.width() || cadre.height() > zone.height();
    const QPoint coin = CoinCadre(*this, FCentree, cadre);
    if (!grand && coin == cadre.topLeft()) return FinSuivi();
    // Bounded: a window manager that never puts it there leaves it where it puts it.
    if (++FReprises > 5) return FinSuivi();
    FStable = 0;
    FDernierCadre = QRect();
    if (grand) {
        Place(FCentree);
        return;
    }
    // The window itself is asked for where the server's frame puts it: Qt's copy of the frame may
    // be wrong.
    const QScopedValueRollback<bool> recentrage(FRecentrage, true);
    setGeometry(QRect(coin + QPoint(marges->left(), marges->top()), size()));
}

// Showing, moving or closing a window changes nothing of the document: what a window changes in it
// marks it modified where the change is made.
void TFicheBaseSkin::closeEvent(QCloseEvent* e) {
    QDialog::closeEvent(e);
    if (e->isAccepted() && !CacherALaFermeture) deleteLater();
}

void TFicheBaseSkin::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // Framed without moving where the window asked to be: known by the time it is activated.
    if (e->type() == QEvent::ActivationChange) Encadree();
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && RedimensionnementAuto) {
        int bas = 0;
        for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(this)) bas = std::max(bas, w->geometry().bottom() + 1);
        resize(width(), std::min(bas + 10, TailleMaximale(*this).height()));
    }
}

void EcrirePositionFiche(const QWidget& fiche, TParametreFenetre& p, const std::string& aNomfichier,
                         const std::string& aTag, bool aRewrite) {
    p.Top = fiche.y();
    p.Left = fiche.x();
    p.Height = fiche.height();
    p.Width = fiche.width();
    p.Visible = fiche.isVisible();
    p.Ecrire(aNomfichier, aTag + " FICHE", aRewrite);
}

void LirePositionFiche(QWidget& fiche, TParametreFenetre& p, const std::string& aTexte,
                       const std::string& aTag, bool garderTaille) {
    p.SetDataXML(aTag + " FICHE", aTexte);
    if (p.Valide()) {
        const QSize ecran = TEnvironnementFenetres::Ecran();
        int32_t h = garderTaille ? fiche.height() : p.Height;
        int32_t w = garderTaille ? fiche.width() : p.Width;
        int32_t top = p.Top, left = p.Left;
        // Read from a document: kept on the screen, whatever the numbers.
        TDonneesPlanDeTravail::BorneRectangle(left, top, w, h, ecran.width(), ecran.height());
        fiche.move(left, top);
        fiche.resize(w, h);
    }
    fiche.setVisible(p.Visible);
    if (p.Visible) fiche.raise();
}

void TFicheBaseSkin::Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) {
    EcrirePositionFiche(*this, ParametreFenetre, aNomfichier, aTag, aRewrite);
}

void TFicheBaseSkin::Lire(const std::string& aTexte, const std::string& aTag) {
    // A position read from the document is kept (within the screen), not centred again.
    TParametreFenetre lu;
    lu.SetDataXML(aTag + " FICHE", aTexte);
    if (lu.Valide()) {
        FPlacee = true;
        FResteCentree = false;
    }
    LirePositionFiche(*this, ParametreFenetre, aTexte, aTag, SkinOutils);
}

TFicheBaseSkinPlanDeTravail::TFicheBaseSkinPlanDeTravail(QWidget* parent) : QMdiSubWindow(parent) {
    const QSize ecran = TEnvironnementFenetres::Ecran();
    FInitWidth = ecran.width() / 2;
    FInitHeight = ecran.height() / 2;
    FInitTop = y();
    FInitLeft = x();
    if (TEnvironnementFenetres::FeuilleOutils) setStyleSheet(TEnvironnementFenetres::FeuilleOutils());
}

void TFicheBaseSkinPlanDeTravail::SetVisible(bool aValeur) {
    if (aValeur == FVisible) return;
    FVisible = aValeur;
    if (aValeur) {
        setGeometry(FInitLeft, FInitTop, FInitWidth, FInitHeight);
    } else {
        const QSize ecran = TEnvironnementFenetres::Ecran();
        move(ecran.width() + 500, ecran.height() + 500);
    }
    if (TEnvironnementFenetres::MAJFenetreDispo) TEnvironnementFenetres::MAJFenetreDispo();
}

void TFicheBaseSkinPlanDeTravail::closeEvent(QCloseEvent* e) {
    if (StopEventSize) setWindowState(Qt::WindowNoState);
    if (TEnvironnementFenetres::RetireOnglet) TEnvironnementFenetres::RetireOnglet(this);
    e->ignore();
    SetVisible(false);
}

void TFicheBaseSkinPlanDeTravail::changeEvent(QEvent* e) {
    QMdiSubWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || StopEventSize || !TEnvironnementFenetres::Notifie) return;
    const Qt::WindowStates etat = windowState();
    if (etat & Qt::WindowMinimized) return;
    // The frame sends several state changes for one maximise: report each change of state once.
    const bool maximise = (etat & Qt::WindowMaximized) != 0;
    if (maximise == FMaximiseSignale) return;
    FMaximiseSignale = maximise;
    TEnvironnementFenetres::Notifie(maximise ? 28 : 29, windowTitle().toStdString());
}

void TFicheBaseSkinPlanDeTravail::focusInEvent(QFocusEvent* e) {
    QMdiSubWindow::focusInEvent(e);
    if (TEnvironnementFenetres::SelectionneOnglet) TEnvironnementFenetres::SelectionneOnglet(this);
}
