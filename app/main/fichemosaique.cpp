/*
 * Tiles the visible work-plan windows after a layout chosen on a small preview. Proposer sets the
 * plan and calls Afficher, which offers the layouts for the window count and selects one;
 * SelectionneDisposition then places the zones and titles them. The titles are the shared state: a
 * drag between two zones passes through AccepteDepot and Depose, which swap titles and leave the
 * zones in place. "OK" matches titles with window captions, gives each match the work-area
 * rectangle computed from its zone, then remembers the layout and the order.
 */
#include "app/main/fichemosaique.h"

#include "app/graph/choixmosaique.h"
#include "app/main/dispositionsmosaique.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/managerplandetravail.h"
#include "core/base/langue/i18n.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// The format name tells a dragged zone from other dragged content.
constexpr const char* TypeZone = "application/x-pirox-zone-mosaique";
// The preview's place in its group box.
constexpr int GaucheApercu = 8, HautApercu = 20;

// The picture of a layout for n windows, drawn from its zones.
QPixmap ImageDisposition(int disposition, int n) {
    // The same size as the buttons' icon size, so the picture needs no rescaling.
    QPixmap p(36, 24);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setPen(QColor(0x20, 0x20, 0x20));
    g.setBrush(QColor(0xC8, 0xD8, 0xF0));
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height,
    // so both are cut by one: a zone 36 wide at x 0 is drawn 35 wide and its outline ends on pixel
    // 35, inside the picture.
    for (const QRect& z : mosaique::ZonesPixels(disposition, n, QSize(36, 24))) g.drawRect(z.adjusted(0, 0, -1, -1));
    return p;
}

} // namespace

TZoneApercu::TZoneApercu(TFicheMosaique& fiche, int index, QWidget* parent)
    : QGroupBox(parent), FFiche(fiche), FIndex(index) {
    setObjectName(QString("Panel%1").arg(index + 1));
    setAcceptDrops(true);
    // Its zone's width, which the windows' bounds are read from, even where its title is wider.
    setProperty("LargeurImposee", true);
    // The inner panel stands for its zone.
    auto* interieur = new QWidget(this);
    // Both markers take the same number: index 0 gives "Panel11", index 2 gives "Panel33".
    interieur->setObjectName(QString("Panel%1%1").arg(index + 1));
    interieur->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(interieur);
    setAutoFillBackground(true);
}

void TZoneApercu::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) FDepart = e->position().toPoint();
    QGroupBox::mousePressEvent(e);
}

// The drag starts once the pointer is far enough from FDepart, counted as horizontal plus vertical
// travel (6 right and 5 down make 11), so a slightly shaky click moves nothing.
void TZoneApercu::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) ||
        (e->position().toPoint() - FDepart).manhattanLength() < QApplication::startDragDistance()) {
        QGroupBox::mouseMoveEvent(e);
        return;
    }
    // The QDrag takes ownership of the data, and exec returns only when the drag is over. The
    // payload is the zone's index as decimal text, "3" for index 3.
    auto* donnees = new QMimeData;
    donnees->setData(TypeZone, QByteArray::number(FIndex));
    auto* d = new QDrag(this);
    d->setMimeData(donnees);
    d->exec(Qt::MoveAction);
}

namespace {
// Gives -1 for foreign content or an unreadable number; AccepteDepot refuses negative indexes, so
// the event handlers need no test of their own.
int SourceDe(const QMimeData* m) {
    if (!m || !m->hasFormat(TypeZone)) return -1;
    bool ok = false;
    const int i = m->data(TypeZone).toInt(&ok);
    return ok ? i : -1;
}
} // namespace

// Qt sends the later moves and the drop only to a widget that accepted the entry, so the test is
// already made here.
void TZoneApercu::dragEnterEvent(QDragEnterEvent* e) {
    if (FFiche.AccepteDepot(SourceDe(e->mimeData()), FIndex))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TZoneApercu::dragMoveEvent(QDragMoveEvent* e) {
    if (FFiche.AccepteDepot(SourceDe(e->mimeData()), FIndex))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TZoneApercu::dropEvent(QDropEvent* e) {
    if (FFiche.Depose(SourceDe(e->mimeData()), FIndex))
        e->acceptProposedAction();
    else
        e->ignore();
}

TFicheMosaique::TFicheMosaique(QWidget* parent) : TFicheBaseSkin(parent) {
    setObjectName("FicheMosaique");
    setWindowTitle(Tr("Mosaïque"));
    setProperty("ContexteAide", 2100);
    CacherALaFermeture = true;
    auto* principal = new QVBoxLayout(this);
    GroupeDisposition = new QGroupBox(Tr("Disposition"), this);
    auto* boutons = new QHBoxLayout(GroupeDisposition);
    for (int i = 0; i < 12; ++i) {
        auto* b = new QToolButton(GroupeDisposition);
        b->setObjectName(QString("Bouton%1").arg(i + 1));
        b->setIconSize(QSize(36, 24));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        // Connected to clicked and not toggled: SelectionneDisposition checks the button itself,
        // which emits toggled but not clicked, so it is not called a second time.
        connect(b, &QToolButton::clicked, this, [this, i] { SelectionneDisposition(i + 1); });
        boutons->addWidget(b);
        Boutons[static_cast<size_t>(i)] = b;
    }
    boutons->addStretch(1);
    principal->addWidget(GroupeDisposition);
    GroupeAffectation = new QGroupBox(Tr("Affectation des fenêtres"), this);
    GroupeAffectation->setMinimumSize(GaucheApercu * 2 + mosaique::LargeurApercu, HautApercu + 8 + mosaique::HauteurApercu);
    PanelFond = new QLabel(GroupeAffectation);
    PanelFond->setObjectName("PanelFond");
    PanelFond->setGeometry(GaucheApercu, HautApercu, mosaique::LargeurApercu, mosaique::HauteurApercu);
    PanelFond->setAutoFillBackground(true);
    PanelFond->setStyleSheet("background: #808080;");
    for (int i = 0; i < 8; ++i) {
        // Siblings of PanelFond created after it, hence stacked above it; their geometry is
        // therefore in the group's coordinates.
        Panels[static_cast<size_t>(i)] = new TZoneApercu(*this, i, GroupeAffectation);
        Panels[static_cast<size_t>(i)]->hide();
    }
    principal->addWidget(GroupeAffectation, 1);
    auto* bas = new QHBoxLayout;
    bas->addStretch(1);
    BoutonOK = new QPushButton(Tr("OK"), this);
    BoutonOK->setObjectName("BoutonOK");
    BoutonAnnuler = new QPushButton(Tr("Annuler"), this);
    BoutonAnnuler->setObjectName("BoutonAnnuler");
    bas->addWidget(BoutonOK);
    bas->addWidget(BoutonAnnuler);
    principal->addLayout(bas);
    connect(BoutonOK, &QPushButton::clicked, this, [this] {
        BoutonOKClick();
        accept();
    });
    connect(BoutonAnnuler, &QPushButton::clicked, this, [this] { reject(); });
}

TFicheMosaique::~TFicheMosaique() = default;

// Null when no plan was set and there is no main window; the callers test for it.
TManagerPlanDeTravail* TFicheMosaique::LePlan() const {
    if (Plan) return Plan;
    TFicheMainBase* f = TFicheMainBase::Instance();
    return f ? f->ManagerPlanDeTravail() : nullptr;
}

void TFicheMosaique::Afficher(int aNbFenetres) {
    NbFenetres = aNbFenetres;
    for (QToolButton* b : Boutons) b->hide();
    const std::vector<int> offertes = mosaique::DispositionsOffertes(NbFenetres);
    for (size_t k = 0; k < offertes.size(); ++k) {
        // offertes[k] is the layout's number from 1, so layout 3 uses Boutons[2]; k is only its
        // rank among the layouts offered.
        QToolButton* b = Boutons[static_cast<size_t>(offertes[k] - 1)];
        b->setIcon(ImageDisposition(offertes[k], NbFenetres));
        b->setProperty("Image", mosaique::NumeroImage(NbFenetres, static_cast<int>(k)));
        b->show();
    }
    // AncienNbFenetres starts at -1, so nothing is restored before a first "OK".
    if (NbFenetres == AncienNbFenetres)
        RestaureDisposition();
    else
        SelectionneDisposition(1);
}

void TFicheMosaique::AffichePanneaux(bool aVisible) {
    for (TZoneApercu* p : Panels) p->setTitle("-");
    if (!aVisible) {
        for (TZoneApercu* p : Panels) p->hide();
        return;
    }
    TManagerPlanDeTravail* plan = LePlan();
    // The preview has eight zones: with ten windows, the first eight are titled and shown.
    for (int k = 0; k < std::min(NbFenetres, 8); ++k) {
        TFicheBaseSkinPlanDeTravail* f = plan ? plan->FicheVisible(k) : nullptr;
        Panels[static_cast<size_t>(k)]->setTitle(f ? f->windowTitle() : QString("-"));
        Panels[static_cast<size_t>(k)]->show();
    }
}

// Hiding first resets the titles and removes zones left from a layout with more of them. Choosing
// a layout therefore also drops any swap made by dragging.
void TFicheMosaique::SelectionneDisposition(int L) {
    AffichePanneaux(false);
    MosaiqueSelectionnee = L;
    const std::vector<QRect> zones =
        mosaique::ZonesPixels(L, NbFenetres, QSize(mosaique::LargeurApercu, mosaique::HauteurApercu));
    // ZonesPixels counts from the preview's corner, the panels from the group's: a zone at (0, 0)
    // is placed at (8, 20).
    for (size_t k = 0; k < zones.size() && k < Panels.size(); ++k)
        Panels[k]->setGeometry(zones[k].translated(PanelFond->pos()));
    if (L >= 1 && L <= 12) Boutons[static_cast<size_t>(L - 1)]->setChecked(true);
    AffichePanneaux(true);
}

// The range test must precede the array access. Comparing titles also refuses two zones that both
// show "-".
bool TFicheMosaique::AccepteDepot(int source, int cible) const {
    if (source < 0 || source >= 8 || cible < 0 || cible >= 8 || source == cible) return false;
    return Panels[static_cast<size_t>(source)]->title() != Panels[static_cast<size_t>(cible)]->title();
}

bool TFicheMosaique::Depose(int source, int cible) {
    if (!AccepteDepot(source, cible)) return false;
    TZoneApercu* a = Panels[static_cast<size_t>(source)];
    TZoneApercu* b = Panels[static_cast<size_t>(cible)];
    const QString t = a->title();
    a->setTitle(b->title());
    b->setTitle(t);
    a->update();
    b->update();
    return true;
}

void TFicheMosaique::BoutonOKClick() {
    TManagerPlanDeTravail* plan = LePlan();
    if (!plan) return;
    // A pending automatic tiling is done with first, so that it never undoes the user's choice.
    plan->MosaiqueAutoSiUtile();
    plan->RestorerToutesLesFenetres();
    const QSize apercu = PanelFond->size();
    const QSize fond = TailleFond();
    // The windows by caption first: placing one changes no other's.
    std::vector<TFicheBaseSkinPlanDeTravail*> visibles;
    for (int k = 0; k < plan->NombreFicheVisible(); ++k) visibles.push_back(plan->FicheVisible(k));
    for (int k = 0; k < NbFenetres && k < 8; ++k) {
        const QString titre = Panels[static_cast<size_t>(k)]->title();
        // The zone bearing that title (the last one).
        const TZoneApercu* zone = nullptr;
        // isVisibleTo looks at the zone's own state within the group, so the search works even if
        // the dialog is not on screen, and hidden zones are left out.
        for (TZoneApercu* p : Panels)
            if (p->isVisibleTo(GroupeAffectation) && p->title() == titre) zone = p;
        if (!zone || fond.isEmpty()) continue;
        // Takes the preview's offset off again, the reverse of SelectionneDisposition: (8, 20)
        // becomes (0, 0).
        const QRect r = mosaique::PositionFenetre(zone->geometry().translated(-PanelFond->pos()), apercu, fond);
        for (TFicheBaseSkinPlanDeTravail* f : visibles)
            if (f->windowTitle() == titre) f->setGeometry(r);
    }
    MemoriseDisposition();
}

// An empty size means there is no main window or work area, and BoutonOKClick then places nothing.
// The viewport is preferred because it excludes the area's frame and scroll bars.
QSize TFicheMosaique::TailleFond() {
    TFicheMainBase* f = TFicheMainBase::Instance();
    QMdiArea* zone = f ? f->ZoneTravail() : nullptr;
    if (!zone) return {};
    return zone->viewport() ? zone->viewport()->size() : zone->size();
}

void TFicheMosaique::MemoriseDisposition() {
    AncienNbFenetres = NbFenetres;
    AncienneDisposition = MosaiqueSelectionnee;
    AncienOrdreDisposition.clear();
    for (int k = 0; k < NbFenetres && k < 8; ++k) AncienOrdreDisposition << Panels[static_cast<size_t>(k)]->title();
}

// The layout must be selected first, since that titles the zones in the plan's order; the
// remembered titles are then written over them.
void TFicheMosaique::RestaureDisposition() {
    SelectionneDisposition(AncienneDisposition >= 1 && AncienneDisposition <= 12 ? AncienneDisposition : 1);
    for (int k = 0; k < NbFenetres && k < 8 && k < AncienOrdreDisposition.size(); ++k)
        Panels[static_cast<size_t>(k)]->setTitle(AncienOrdreDisposition[k]);
}

void TFicheMosaique::Proposer(TManagerPlanDeTravail& plan) {
    const int n = plan.NombreFicheVisible();
    if (n < 1) return;
    // The cast relies on number 1 being registered with this class, as EnregistreFicheMosaique
    // does. Plan is set before Afficher, which reads the captions from it.
    auto* f = static_cast<TFicheMosaique*>(GestionFiche().FicheParIndex(1));
    if (!f) return;
    f->Plan = &plan;
    f->Afficher(n);
    f->exec();
}

void EnregistreFicheMosaique() {
    ChoixMosaiqueDisponible() = true;
    // Tested first so that a second call does not register the number twice.
    if (!TGestionFiche::ClasseEnregistree(1)) TGestionFiche::EnregistreClasse(1, [] { return new TFicheMosaique; });
}
