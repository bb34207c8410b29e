#include "app/main/scriptplacement.h"

#include "app/main/cadreserveur.h"
#include "app/main/fichebaseskin.h"
#include "app/main/fichemainbase.h"
#include "app/main/menuprincipal.h"
#include "app/main/scriptpanneau.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <vector>

#include <xcb/xcb.h>

namespace {

QString Nom(const QObject* o) {
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

QString SansMnemonique(QString t) {
    t.replace("&&", QChar(1));
    t.remove('&');
    t.replace(QChar(1), '&');
    return t;
}

int LargeurTexte(const QFontMetrics& fm, const QString& t) {
    int l = 0;
    for (const QString& ligne : t.split('\n'))
        l = std::max(l, fm.horizontalAdvance(ligne));
    return l;
}

// The part of r (in w's coordinates) that w's parents leave visible. A scrolled area's view stops
// the search unless dansDefilement: its content is reached by scrolling. defile tells whether one
// was met.
QRect PartVisible(const QWidget* w, QRect r, bool dansDefilement, bool* defile = nullptr) {
    if (defile) *defile = false;
    for (const QWidget* p = w->isWindow() ? nullptr : w->parentWidget(); p; p = p->parentWidget()) {
        const auto* zone = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
        const bool vue = zone && zone->viewport() == p;
        if (vue && defile) *defile = true;
        if (vue && !dansDefilement) break;
        r &= QRect(w->mapFrom(p, QPoint(0, 0)), p->size());
        if (p->isWindow()) break;
    }
    return r;
}

// The windows the user sees, the main one aside (menus and tool tips too).
std::vector<QWidget*> FenetresVisibles(const QWidget* principale) {
    std::vector<QWidget*> r;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == principale || !w->isVisible()) continue;
        const Qt::WindowType t = w->windowType();
        if (t == Qt::Popup || t == Qt::ToolTip || t == Qt::Desktop) continue;
        r.push_back(w);
    }
    return r;
}

// The window's frame once Qt's copy and the display server agree (2 s at most): the server lags
// behind the requests in flight, and Qt's copy lags behind the window manager for a while after it
// framed or moved the window (the frame's place taken for the window's, or the size of the frame in
// the making). Still apart, the server's.
QRect CadreAffiche(QWidget* fenetre) {
    // A skinned window that has settled its frame checked it with the server: the server's at once.
    const QVariant attente = fenetre->property("CadreEnAttente");
    QDeadlineTimer fin(attente.isValid() && !attente.toBool() ? 0 : 2000);
    for (;;) {
        const std::optional<TCadreServeur> serveur = CadreServeur(*fenetre);
        const QRect qt = fenetre->frameGeometry();
        if (!serveur || serveur->Cadre == qt) return qt;
        if (fin.hasExpired()) return serveur->Cadre;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

struct TCoupe {
    int Besoin = 0;
    int Place = 0;
};

// The width the text of that control needs and the room it has; nothing when it has no text.
std::optional<TCoupe> Mesure(QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    QStyle* s = w->style();
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull()) return {};
        const int m = l->margin();
        int retrait = l->indent();
        if (retrait < 0) retrait = l->frameWidth() > 0 ? fm.horizontalAdvance('x') / 2 : 0;
        const QRect cr = l->contentsRect().adjusted(m, m, -m, -m).adjusted(0, 0, -retrait, 0);
        const QRect part = PartVisible(l, cr, false);
        const bool riche = l->textFormat() == Qt::RichText ||
                           (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        if (l->wordWrap()) {
            // Wrapped: cut when its lines need more height than it has.
            const int h = l->heightForWidth(l->width());
            if (h <= l->height()) return {};
            return TCoupe{h, part.height()};
        }
        int besoin = 0;
        if (riche) {
            QTextDocument d;
            d.setDefaultFont(l->font());
            d.setDocumentMargin(0);
            d.setHtml(l->text());
            besoin = static_cast<int>(std::ceil(d.idealWidth()));
        } else {
            besoin = LargeurTexte(fm, l->buddy() ? SansMnemonique(l->text()) : l->text());
        }
        return TCoupe{besoin, part.width()};
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        const QString t = SansMnemonique(b->text());
        if (t.isEmpty()) return {};
        int besoin = LargeurTexte(fm, t);
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        if (!b->icon().isNull()) besoin += b->iconSize().width() + 4;
        QRect cr;
        if (qobject_cast<QCheckBox*>(b)) {
            cr = s->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
        } else if (qobject_cast<QRadioButton*>(b)) {
            cr = s->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
        } else if (auto* p = qobject_cast<QPushButton*>(b)) {
            if (p->isFlat()) opt.features |= QStyleOptionButton::Flat;
            if (p->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
            if (p->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
            if (p->menu()) opt.features |= QStyleOptionButton::HasMenu;
            cr = s->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        } else if (auto* o = qobject_cast<QToolButton*>(b)) {
            if (o->toolButtonStyle() == Qt::ToolButtonIconOnly) return {};
            if (o->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) besoin = LargeurTexte(fm, t);
            const int cadre = s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, o);
            cr = o->rect().adjusted(cadre, cadre, -cadre, -cadre);
        } else {
            cr = b->contentsRect();
        }
        return TCoupe{besoin, PartVisible(b, cr, false).width()};
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->title().isEmpty()) return {};
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable()) {
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
            opt.state |= g->isChecked() ? QStyle::State_On : QStyle::State_Off;
        }
        if (g->isFlat()) opt.features |= QStyleOptionFrame::Flat;
        const QRect titre = s->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        const int besoin = std::max(titre.width(), LargeurTexte(fm, SansMnemonique(g->title())));
        return TCoupe{besoin, PartVisible(g, titre & g->rect(), false).width()};
    }
    return {};
}

void Textes(QWidget* fenetre, std::ostream& sortie) {
    const QString nomFenetre = Nom(fenetre);
    // The title beside the title bar's buttons (about 120 pixels of them), in a bold font.
    const QString titre = QString(fenetre->windowTitle()).remove(QStringLiteral("[*]"));
    if (!titre.isEmpty()) {
        QFont gras = fenetre->font();
        gras.setBold(true);
        const int besoin = QFontMetrics(gras).horizontalAdvance(titre) + 120;
        const int largeur = CadreAffiche(fenetre).width();
        if (besoin > largeur)
            sortie << "coupe " << nomFenetre.toStdString() << " titre " << fenetre->metaObject()->className()
                   << ' ' << besoin << ' ' << largeur << ' ' << titre.toStdString() << '\n';
    }
    QList<QWidget*> controles = fenetre->findChildren<QWidget*>();
    controles.prepend(fenetre);
    for (QWidget* w : controles) {
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
        if (w != fenetre && w->window() != fenetre) continue;
        bool defile = false;
        if (PartVisible(w, w->rect(), true, &defile).isEmpty() && defile) continue;
        const std::optional<TCoupe> c = Mesure(w);
        if (!c || c->Besoin <= c->Place) continue;
        QString texte;
        if (auto* l = qobject_cast<QLabel*>(w))
            texte = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            texte = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            texte = g->title();
        texte.replace('\n', ' ');
        sortie << "coupe " << nomFenetre.toStdString() << ' ' << Nom(w).toStdString() << ' '
               << w->metaObject()->className() << ' ' << c->Besoin << ' ' << c->Place << ' '
               << texte.toStdString() << '\n';
    }
}

// "mot <window> <kind> <control> | <text>" for every text a window shows or offers: its title, its
// visible labels, buttons, group box titles, tabs, list and combo box items, and the items of every
// menu it owns (its menu bar's and its pop-up menus', open or not, submenus too).
void Mots(QWidget* fenetre, std::ostream& sortie) {
    const std::string nomFenetre = Nom(fenetre).toStdString();
    auto mot = [&](const char* genre, const QObject* o, QString t) {
        if (Qt::mightBeRichText(t)) {
            QTextDocument d;
            d.setHtml(t);
            t = d.toPlainText();
        }
        t = SansMnemonique(t).simplified();
        if (!t.isEmpty())
            sortie << "mot " << nomFenetre << ' ' << genre << ' ' << Nom(o).toStdString() << " | " << t.toStdString()
                   << '\n';
    };
    mot("titre", fenetre, QString(fenetre->windowTitle()).remove(QStringLiteral("[*]")));
    for (QWidget* w : fenetre->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != fenetre) continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            mot("etiquette", l, l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            mot("bouton", b, b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            mot("cadre", g, g->title());
        else if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) mot("choix", c, c->itemText(i));
        else if (auto* l = qobject_cast<QListWidget*>(w))
            for (int i = 0; i < l->count(); ++i) mot("liste", l, l->item(i)->text());
        else if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i)) mot("onglet", t, t->tabText(i));
    }
    QList<QMenu*> menus = fenetre->findChildren<QMenu*>();
    if (auto* m = qobject_cast<QMainWindow*>(fenetre))
        for (QAction* a : m->menuBar()->actions())
            if (a->isVisible()) {
                mot("menu", m->menuBar(), a->text());
                if (a->menu() && !menus.contains(a->menu())) menus << a->menu();
            }
    for (int k = 0; k < menus.size(); ++k)
        for (QAction* a : menus[k]->actions()) {
            if (!a->isVisible() || a->isSeparator()) continue;
            mot("menu", menus[k], a->text());
            if (a->menu() && !menus.contains(a->menu())) menus << a->menu();
        }
}

// "placement <window> <frame> zone <available area>".
void EnTetePlacement(const std::string& nom, const QRect& cadre, const QRect& zone, std::ostream& sortie) {
    sortie << "placement " << nom << ' ' << cadre.x() << ' ' << cadre.y() << ' ' << cadre.width() << ' '
           << cadre.height() << " zone " << zone.x() << ' ' << zone.y() << ' ' << zone.width() << ' '
           << zone.height() << '\n';
}

void Placement(QWidget* fenetre, std::ostream& sortie) {
    const QRect cadre = CadreAffiche(fenetre);
    const QRect zone = TEnvironnementFenetres::ZoneEcran();
    const std::string nom = Nom(fenetre).toStdString();
    EnTetePlacement(nom, cadre, zone, sortie);
    const QRect permis = cadre & zone;
    for (QAbstractButton* b : fenetre->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)) continue;
        if (!b->isVisible() || b->window() != fenetre) continue;
        bool defile = false;
        const QRect part = PartVisible(b, b->rect(), true, &defile);
        // Scrolled away, whole or in part: reached by scrolling.
        if (part.isEmpty() && defile) continue;
        // From the window's geometry, which follows the display server's notices (the native
        // window's own position may keep the one it had inside the frame being made).
        const QPoint origine = fenetre->geometry().topLeft();
        const QRect global(origine + b->mapTo(fenetre, part.topLeft()), part.size());
        if (!part.isEmpty() && (part.size() == b->size() || defile) && permis.contains(global)) continue;
        const QRect entier(origine + b->mapTo(fenetre, QPoint(0, 0)), b->size());
        sortie << "hors " << nom << ' ' << Nom(b).toStdString() << ' ' << entier.x() << ' ' << entier.y()
               << ' ' << entier.width() << ' ' << entier.height() << '\n';
    }
}

// The main window's own controls (its panel and bars, the work plan's windows aside): each visible
// one lies whole inside its frame and the available area, or inside a scroll area whose view does.
void PlacementPrincipale(QWidget* fenetre, std::ostream& sortie) {
    // The frame as the window system gives it now (the window's own copy follows its next move).
    const QRect cadre =
        fenetre->windowHandle() ? fenetre->windowHandle()->frameGeometry() : fenetre->frameGeometry();
    const QRect zone = TEnvironnementFenetres::ZoneEcran();
    const std::string nom = Nom(fenetre).toStdString();
    EnTetePlacement(nom, cadre, zone, sortie);
    const QRect permis = cadre & zone;
    for (QWidget* w : fenetre->findChildren<QWidget*>()) {
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) &&
            !qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w) &&
            !qobject_cast<QLabel*>(w) && !qobject_cast<QStatusBar*>(w))
            continue;
        // A pixel's focus holder is no control the user sees.
        if (!w->isVisible() || w->window() != fenetre || w->width() <= 2 || w->height() <= 2) continue;
        // In a scroll area, what must be seen is its view.
        const QWidget* cible = w;
        bool plan = false;
        for (const QWidget* p = w->parentWidget(); p && p != fenetre; p = p->parentWidget()) {
            if (qobject_cast<const QMdiSubWindow*>(p)) plan = true;
            const auto* defilement = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
            if (cible == w && defilement && defilement->viewport() == p) cible = p;
        }
        if (plan) continue;
        const QRect part = PartVisible(cible, cible->rect(), false);
        const QRect global(cible->mapToGlobal(part.topLeft()), part.size());
        if (!part.isEmpty() && part.size() == cible->size() && permis.contains(global)) continue;
        const QRect entier(w->mapToGlobal(QPoint(0, 0)), w->size());
        sortie << "hors " << nom << ' ' << Nom(w).toStdString() << ' ' << entier.x() << ' ' << entier.y()
               << ' ' << entier.width() << ' ' << entier.height() << '\n';
    }
}

// A window the window manager frames, not framed yet, or whose frame is still being made (Qt's copy
// of it does not hold the window), or not yet where it was placed (it maps and moves the window a
// little after it shows).
bool PasEnPlace(const QWidget* w) {
    // A skinned window follows its frame with the server itself, and tells while it waits for it to
    // settle.
    const QVariant attente = w->property("CadreEnAttente");
    if (attente.isValid()) return attente.toBool();
    const Qt::WindowType t = w->windowType();
    if ((t != Qt::Window && t != Qt::Dialog) || (w->windowFlags() & Qt::FramelessWindowHint)) return false;
    return w->frameGeometry() == w->geometry() || !w->frameGeometry().contains(w->geometry()) ||
           w->mapToGlobal(QPoint(0, 0)) != w->geometry().topLeft();
}

// The visible window of that object name (or class name) in front of the main window and its
// graphs: the active window, or the modal one while no window has the keyboard.
bool Devant(const QString& nom) {
    const QWidget* active = QApplication::activeWindow();
    const QWidget* w = active ? active : QApplication::activeModalWidget();
    return w && w->isVisible() && Nom(w) == nom;
}

// Each visible group box of the window that frames no visible control.
void CadresVides(QWidget* fenetre, std::ostream& sortie) {
    for (QGroupBox* g : fenetre->findChildren<QGroupBox*>()) {
        if (!g->isVisible() || g->window() != fenetre) continue;
        bool plein = false;
        for (QWidget* c : g->findChildren<QWidget*>())
            plein = plein || c->isVisibleTo(g);
        if (!plein)
            sortie << "cadre vide " << Nom(fenetre).toStdString() << ' ' << Nom(g).toStdString() << " | "
                   << SansMnemonique(g->title()).toStdString() << '\n';
    }
}

// The title the display server holds for the window (_NET_WM_NAME), as the window manager shows it.
std::optional<QString> TitreAffiche(QWidget* fenetre) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return std::nullopt;
    auto atome = [c](const char* nom) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(nom)), nom), nullptr);
        const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    const xcb_atom_t nomFenetre = atome("_NET_WM_NAME"), utf8 = atome("UTF8_STRING");
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, static_cast<xcb_window_t>(fenetre->winId()), nomFenetre, utf8, 0, 4096), nullptr);
    if (!r) return std::nullopt;
    const QString titre = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r)),
                                            xcb_get_property_value_length(r));
    std::free(r);
    return titre;
}

void FermeFenetres(QWidget* principale) {
    // The modal ones first, the innermost first; a bounded number of tries.
    for (int i = 0; i < 20; ++i) {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == principale) break;
        if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
        if (m->isVisible()) m->close();
        if (m->isVisible()) m->hide();
    }
    for (QWidget* w : FenetresVisibles(principale)) {
        QPointer<QWidget> p(w);
        w->close();
        if (p && p->isVisible()) p->hide();
    }
}

} // namespace

bool ExecuteLignePlacement(TFicheMainBase& principale, const std::string& action, const std::string& reste,
                           std::ostream& sortie) {
    if (action == "action") {
        TMenuPrincipal* m = principale.MenuPrincipal();
        if (m) m->MAJDisponibilite();
        QAction* a = m ? m->Action(reste) : nullptr;
        if (!a)
            sortie << "action " << reste << " : absent\n";
        else if (!a->isVisible())
            sortie << "action " << reste << " : cachée\n";
        else if (!a->isEnabled())
            sortie << "action " << reste << " : désactivée\n";
        else
            QTimer::singleShot(0, &principale, [a] { a->trigger(); });
        return true;
    }
    if (action == "placement") {
        // Under a window manager, once it has framed and placed the windows (10 s at most).
        static std::optional<QDeadlineTimer> attente;
        if (principale.frameGeometry() != principale.geometry()) {
            const std::vector<QWidget*> fenetres = FenetresVisibles(&principale);
            if (std::any_of(fenetres.begin(), fenetres.end(), PasEnPlace)) {
                if (!attente) attente = QDeadlineTimer(10000);
                if (!attente->hasExpired()) {
                    TScriptPanneau::Rejoue(50);
                    return true;
                }
            }
        }
        attente.reset();
        if (reste == "principale") {
            PlacementPrincipale(&principale, sortie);
            return true;
        }
        for (QWidget* w : FenetresVisibles(&principale))
            Placement(w, sortie);
        return true;
    }
    if (action == "textes") {
        Textes(&principale, sortie);
        for (QWidget* w : FenetresVisibles(&principale))
            Textes(w, sortie);
        return true;
    }
    if (action == "mots") {
        if (reste == "principale")
            Mots(&principale, sortie);
        else
            for (QWidget* w : FenetresVisibles(&principale))
                Mots(w, sortie);
        return true;
    }
    if (action == "cadres") {
        CadresVides(&principale, sortie);
        for (QWidget* w : FenetresVisibles(&principale))
            CadresVides(w, sortie);
        return true;
    }
    if (action == "titres") {
        std::vector<QWidget*> fenetres{&principale};
        for (QWidget* w : FenetresVisibles(&principale))
            fenetres.push_back(w);
        for (QWidget* w : fenetres) {
            const std::optional<QString> t = TitreAffiche(w);
            sortie << "titre " << Nom(w).toStdString() << " | " << w->windowTitle().toStdString() << " | "
                   << (t ? t->toStdString() : std::string("?")) << '\n';
        }
        return true;
    }
    if (action == "devant") {
        // Activation comes from the display server a little after the window shows.
        static std::string ligne;
        static QElapsedTimer depuis;
        std::istringstream in(reste);
        std::string nom;
        int secondes = 10;
        in >> nom >> secondes;
        const bool devant = Devant(QString::fromStdString(nom));
        if (!devant) {
            if (ligne != reste || !depuis.isValid()) {
                ligne = reste;
                depuis.start();
            }
            if (depuis.elapsed() < secondes * 1000LL) {
                TScriptPanneau::Rejoue(50);
                return true;
            }
        }
        ligne.clear();
        depuis.invalidate();
        sortie << "devant " << nom << ' ' << (devant ? 1 : 0) << '\n';
        return true;
    }
    if (action == "fermefenetres") {
        FermeFenetres(&principale);
        return true;
    }
    if (action == "geometrie") {
        QWidget* trouve = nullptr;
        for (QWidget* w : principale.findChildren<QWidget*>(QString::fromStdString(reste)))
            if (w->isVisible()) {
                trouve = w;
                break;
            }
        if (!trouve) {
            sortie << "geometrie " << reste << " : absent\n";
        } else {
            const QRect g(trouve->mapTo(&principale, QPoint(0, 0)), trouve->size());
            sortie << "geometrie " << reste << ' ' << g.x() << ' ' << g.y() << ' ' << g.width() << ' '
                   << g.height() << '\n';
        }
        return true;
    }
    if (action == "repere") {
        sortie << "repere " << reste << '\n';
        return true;
    }
    if (action == "ecran") {
        const QRect zone = TEnvironnementFenetres::ZoneEcran();
        const QRect f = principale.frameGeometry();
        sortie << "ecran " << zone.width() << 'x' << zone.height() << " principale " << f.x() << ' ' << f.y()
               << ' ' << f.width() << ' ' << f.height() << '\n';
        return true;
    }
    return false;
}
