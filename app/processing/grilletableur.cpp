/*
 * Spreadsheet-like table view whose model keeps the row and column counts and the last headers,
 * and reads or writes cells through the grid's callbacks. Typing happens in an in-place editor or
 * in an outside formula field; FColEdition and FLigneEdition remember the cell the formula belongs
 * to. While a text starting with '=' is typed, clicks insert column references and the cells it
 * names are framed in colour. Dragging from a cell corner extends a series or copies a block
 * downwards. Cached text widths, header sizes and patterns, and drawing in short pieces, keep
 * refreshes cheap.
 */
#include "app/processing/grilletableur.h"
#include "app/widgets/textenombre.h"

#include "core/base/texte/flottant.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

// Frame colours handed out in turn to the references found in a formula; the seventh reference
// takes red again.
const QColor TGrilleTableur::kCouleurs[6] = {QColor(255, 0, 0),   QColor(0, 0, 255), QColor(0, 255, 0),
                                             QColor(128, 0, 128), QColor(0, 128, 0), QColor(128, 0, 0)};

// Widths of texts already measured in the same font, kept by their bytes: each refresh measures the
// shown cells again, most of them unchanged. A text's width is that of its widest line.
class TLargeursTextes {
public:
    // Starts a pass in the font `police`; the widths of another font are dropped.
    void Police(const QString& police) {
        if (police == fPolice) return;
        fPolice = police;
        fLargeurs.clear();
    }
    // `fm` must hold the metrics of the font last given to Police: the cache is searched by text
    // alone, so other metrics would get back widths of the wrong font.
    int Largeur(const QFontMetrics& fm, const std::string& t) {
        const auto it = fLargeurs.find(t);
        if (it != fLargeurs.end()) return it->second;
        // The whole cache is emptied at 8192 texts, which bounds its memory; texts still on screen
        // are measured again at the next refresh.
        if (fLargeurs.size() >= kMaximum) fLargeurs.clear();
        int l = 0;
        for (const QString& ligne : QString::fromStdString(t).split('\n'))
            l = std::max(l, fm.horizontalAdvance(ligne));
        fLargeurs.emplace(t, l);
        return l;
    }

private:
    static constexpr size_t kMaximum = 8192;
    QString fPolice;
    std::unordered_map<std::string, int> fLargeurs;
};

namespace {
// The two patterns that find a column's name in a formula, whole or indexed, compiled once per name:
// the formula field asks for them at each move of the current cell.
struct TMotifsNom {
    // In both patterns group 1 is the sign before the reference and group 2 the reference itself,
    // the part that gets replaced. In `indexee`, group 3 is the text between the brackets.
    QRegularExpression colonneEntiere, indexee;
};
// The reference returned points into the static hash, and a later insertion or the clearing at
// 1024 names can invalidate it, so it must be copied before the next call.
const TMotifsNom& MotifsNom(const QString& nom) {
    static QHash<QString, TMotifsNom> motifs;
    if (const auto it = motifs.constFind(nom); it != motifs.constEnd()) return *it;
    if (motifs.size() >= 1024) motifs.clear();
    // Escaped so that a name holding signs such as '(' or '+' is matched literally. The patterns'
    // extended mode would also ignore its blanks if they were left bare.
    const QString n = QRegularExpression::escape(nom);
    // A name counts only after '=', an operator or a parenthesis, and before an operator, a
    // parenthesis or the end: for a column V, "=V*2" matches but "=VO2" does not.
    return *motifs.insert(
        nom, {QRegularExpression(
                  QStringLiteral("(?i)(?x)(?s)(?m)([-=+*/()]\\s*)(%1)(\\s*([-+*/()]|\\Z))").arg(n)),
              QRegularExpression(
                  QStringLiteral("(?i)(?x)(?s)(?m)([-=+/*()]\\s*)(%1\\[(.+?)\\])(\\s*([-+*/()]|\\Z))").arg(n))});
}

// The grid's headers. A section's size from its contents depends only on its text and on what the
// header draws it with, the same for all its sections (the model gives no other role): each text is
// measured once, where the view's own headers measure their sections again at each change of the
// sizes or of the data. The sizes are shared by the grids drawn alike, so that a new window finds
// the texts an earlier one measured.
class TEnteteTableur : public QHeaderView {
public:
    TEnteteTableur(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
        // As the view's own header.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    QSize sectionSizeFromContents(int section) const override {
        if (!model()) return QHeaderView::sectionSizeFromContents(section);
        // Polishing can change the font under a style sheet, so it has to come before font() goes
        // into the key.
        ensurePolished();
        const QString texte = model()->headerData(section, orientation(), Qt::DisplayRole).toString();
        const int dpi = logicalDpiX();
        // The style changes before the header is told (a window under a style sheet receiving it).
        if (fDessin.isEmpty() || dpi != fDpi || style() != fStyle) {
            // The orientation, the resolution, the font, the style and the style sheets in effect.
            fDpi = dpi;
            fStyle = style();
            fDessin = QString::number(static_cast<int>(orientation())) + QChar('\n') + QString::number(dpi) +
                      QChar('\n') + font().key() + QChar('\n') + style()->name() + QChar('\n') +
                      QString::fromLatin1(style()->metaObject()->className());
            // A style sheet set on a parent widget also applies to this header, so the sheets of
            // the whole parent chain are part of the key.
            for (const QWidget* w = this; w; w = w->parentWidget()) fDessin += QChar('\n') + w->styleSheet();
            fDessin += QChar('\n') + qApp->styleSheet();
        }
        QHash<QString, QSize>& tailles = Tailles(fDessin);
        if (const auto it = tailles.constFind(texte); it != tailles.constEnd()) return *it;
        const QSize taille = QHeaderView::sectionSizeFromContents(section);
        tailles.insert(texte, taille);
        return taille;
    }
    // The key is dropped before the base class reacts, because the base may ask for section sizes
    // at once and would otherwise find those of the former font or style.
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) fDessin.clear();
        QHeaderView::changeEvent(e);
    }

private:
    // Both levels are emptied whole when full: 64 drawing keys, and 4096 texts under one key. A
    // key already present never causes the outer clearing, so looking up a known table does not
    // lose the others.
    static QHash<QString, QSize>& Tailles(const QString& dessin) {
        static QHash<QString, QHash<QString, QSize>> tailles;
        if (tailles.size() >= 64 && !tailles.contains(dessin)) tailles.clear();
        QHash<QString, QSize>& t = tailles[dessin];
        if (t.size() >= 4096) t.clear();
        return t;
    }
    mutable QString fDessin;
    mutable int fDpi = 0;
    // Only its address is compared with style(); it is never dereferenced, and the header does not
    // own it.
    mutable const QStyle* fStyle = nullptr;
};

// The raster engine hands a fill of more than about a hundred spans (a line is one span a pixel) to
// its thread pool, which costs more than the fill itself on a busy machine: long lines and tall
// fills are drawn in pieces of this many pixels.
constexpr int kBande = 64;

// A scroll bar drawn band by band along its length (the same pixels). A vertical one draws each band
// on an image of its own, whose edges keep every line short; a horizontal one, whose lines the
// band's image would cut differently, draws them on one image under each band's clip. Hovered or
// pressed, it is drawn whole, as the plain scroll bar does.
class TBarreDefilement : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* e) override {
        if (underMouse() || isSliderDown()) return QScrollBar::paintEvent(e);
        QStyleOptionSlider o;
        initStyleOption(&o);
        o.subControls = QStyle::SC_All;
        o.activeSubControls = QStyle::SC_None;
        const qreal dpr = devicePixelRatio();
        // Turns widget coordinates into device pixels, rounded outwards to whole ones: at a ratio
        // of 1.5, a band starting at 64 and 64 long starts at pixel 96 and is 96 long.
        auto pixels = [dpr](const QRect& r) {
            return QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toAlignedRect();
        };
        const bool verticale = orientation() == Qt::Vertical;
        // A vertical bar needs an image one band high, used again for each band; a horizontal one
        // needs an image of the whole bar, since its bands stay side by side.
        QImage image(pixels(verticale ? QRect(0, 0, width(), kBande) : rect()).size(),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        const int longueur = verticale ? height() : width();
        std::vector<QRect> bandes;
        QPainter p(this);
        for (int debut = 0; debut < longueur; debut += kBande) {
            const int n = std::min(kBande, longueur - debut);
            const QRect bande = verticale ? QRect(0, debut, width(), n) : QRect(debut, 0, n, height());
            if (!e->region().intersects(bande)) continue;
            // The reused vertical image must lose the former band's pixels, or they would show
            // through the next one. On the horizontal image the clip confines each drawing to its
            // own band instead.
            if (verticale)
                image.fill(Qt::transparent);
            else
                image.paintEngine()->setSystemClip(QRegion(pixels(bande)));
            QPainter b(&image);
            // As a painter begun on the widget.
            b.setPen(QPen(palette().brush(foregroundRole()), 1));
            b.setBackground(palette().brush(backgroundRole()));
            b.setFont(font());
            // Moves the bar up so that the band begins at the top of the image: for the band
            // starting at 128, row 128 of the bar is drawn on row 0.
            if (verticale) b.translate(0, -debut);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &o, &b, this);
            // An image takes one painter at a time, so this one is closed before the next turn of
            // the loop opens another, and before the image is copied to the widget.
            b.end();
            if (verticale)
                p.drawImage(bande.topLeft(), image, QRectF(QPointF(0, 0), QSizeF(bande.size()) * dpr));
            else
                bandes.push_back(bande);
        }
        if (verticale) return;
        // The last band's clip would otherwise stay on the image's paint engine; it is lifted once
        // the bands are painted, and they are then copied to the widget.
        image.paintEngine()->setSystemClip(QRegion());
        for (const QRect& bande : bandes)
            p.drawImage(bande.topLeft(), image, pixels(bande));
    }
};

// The in-place editor: a plain line edit the grid keeps track of.
class TDelegueTableur : public QStyledItemDelegate {
public:
    explicit TDelegueTableur(QObject* parent, std::function<void(QLineEdit*)> cree)
        : QStyledItemDelegate(parent), FCree(std::move(cree)) {}
    // The callback receives the editor while it is still empty; the view fills it afterwards
    // through setEditorData.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        FCree(e);
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // Filled only while empty: the view calls this again when data changes under an open
        // editor, and the text being typed would be overwritten.
        if (auto* e = qobject_cast<QLineEdit*>(editor); e && e->text().isEmpty())
            e->setText(index.data(Qt::EditRole).toString());
    }
    // A plain cell (neither selected nor current) is drawn as the style draws it, with its text laid
    // out once instead of three times: nothing for an empty one, its text when it fits. Any other
    // cell goes through the style.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        constexpr QStyle::State autres = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing;
        if (option.state & autres || option.features & QStyleOptionViewItem::WrapText)
            return QStyledItemDelegate::paint(p, option, index);
        const QString texte = index.data(Qt::DisplayRole).toString();
        if (texte.isEmpty()) return;
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        // The same side margin the style leaves around an item's text: the focus frame's margin
        // plus one pixel.
        const int marge = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        const QRect r = option.rect.adjusted(marge, 0, -marge, 0);
        const Qt::Alignment alignement = Qt::AlignRight | Qt::AlignVCenter;
        QTextOption o;
        o.setWrapMode(QTextOption::ManualWrap);
        o.setTextDirection(TexteNombre(texte) ? Qt::LeftToRight : option.direction);
        o.setAlignment(QStyle::visualAlignment(option.direction, alignement));
        QTextLayout mise(texte, option.font);
        mise.setTextOption(o);
        // The glyphs shaped for the layout are kept for the drawing.
        mise.setCacheEnabled(true);
        mise.beginLayout();
        QTextLine ligne = mise.createLine();
        if (ligne.isValid()) {
            ligne.setLineWidth(r.width());
            ligne.setPosition(QPointF(0, 0));
        }
        // Asking for a second line tells whether the first took the whole text; if a second
        // exists, the style draws the cell.
        const bool seule = ligne.isValid() && !mise.createLine().isValid();
        mise.endLayout();
        // Elided or on several lines: the style's own way.
        if (!seule || ligne.naturalTextWidth() > r.width()) return QStyledItemDelegate::paint(p, option, index);
        // Only the top of this rectangle is used. The line already spans the full width of `r` and
        // carries the horizontal alignment, so adding the rectangle's left edge would shift the
        // text twice.
        const QRect place =
            QStyle::alignedRect(Qt::LayoutDirectionAuto, alignement, mise.boundingRect().size().toSize(), r);
        QPalette::ColorGroup groupe = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (groupe == QPalette::Normal && !(option.state & QStyle::State_Active)) groupe = QPalette::Inactive;
        // The painter goes on to other cells, so the pen is put back after the drawing.
        const QPen stylo = p->pen();
        p->setPen(option.palette.color(groupe, QPalette::Text));
        mise.draw(p, QPointF(r.x(), place.top()));
        p->setPen(stylo);
    }

protected:
    // A number keeps its sign at the left in a right-to-left grid.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->direction == Qt::RightToLeft && TexteNombre(option->text)) {
            // The alignment is resolved for right-to-left before the direction is switched. In the
            // other order, a number would land on the opposite side of the column from the other
            // cells.
            option->displayAlignment = QStyle::visualAlignment(Qt::RightToLeft, option->displayAlignment);
            option->direction = Qt::LeftToRight;
        }
    }

private:
    std::function<void(QLineEdit*)> FCree;
};

} // namespace

// ---- Model

TModeleTableur::TModeleTableur(TGrilleTableur& grille) : QAbstractTableModel(&grille), FGrille(grille) {}

// A valid parent is a cell, and the cells of a flat table have no children, hence 0.
int TModeleTableur::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FLignes;
}

int TModeleTableur::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FColonnes;
}

QVariant TModeleTableur::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole && FGrille.OnGetTexteCellule)
        return QString::fromStdString(FGrille.OnGetTexteCellule(index.column(), index.row()));
    // With true as third argument the callback gives the text to edit, which may be a formula
    // starting with '='; EtendSerie asks with false to read the plain number.
    if (role == Qt::EditRole && FGrille.OnGetValue)
        return QString::fromStdString(FGrille.OnGetValue(index.column(), index.row(), true));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// Refuses writes while Clear runs, when fInitEnCours is set. No dataChanged is emitted here: after
// an edit, closeEditor refreshes the whole grid, since a new value may change other cells too.
bool TModeleTableur::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || FGrille.fInitEnCours || !FGrille.OnSetValue) return false;
    FGrille.OnSetValue(index.column(), index.row(), true, value.toString().toStdString());
    return true;
}

QVariant TModeleTableur::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // Rows are numbered from 1, the same numbering as the absolute index of a formula: "[3]"
    // stands for row 2 of the model.
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    if (!FGrille.OnGetEnteteColonne) return {};
    const auto [nom, unite] = FGrille.OnGetEnteteColonne(section);
    return QString::fromStdString(nom) + "\n" + QString::fromStdString(unite);
}

Qt::ItemFlags TModeleTableur::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// Negative row counts become 0 and there is always at least one column. Each change is announced
// by its begin and end calls, without which the attached view would keep stale indexes: going from
// 10 to 13 rows inserts rows 10 to 12.
void TModeleTableur::Dimensions(int lignes, int colonnes) {
    lignes = std::max(lignes, 0);
    colonnes = std::max(colonnes, 1);
    if (lignes > FLignes) {
        beginInsertRows({}, FLignes, lignes - 1);
        FLignes = lignes;
        endInsertRows();
    } else if (lignes < FLignes) {
        beginRemoveRows({}, lignes, FLignes - 1);
        FLignes = lignes;
        endRemoveRows();
    }
    if (colonnes > FColonnes) {
        beginInsertColumns({}, FColonnes, colonnes - 1);
        FColonnes = colonnes;
        endInsertColumns();
    } else if (colonnes < FColonnes) {
        beginRemoveColumns({}, colonnes, FColonnes - 1);
        FColonnes = colonnes;
        endRemoveColumns();
    }
}

void TModeleTableur::ToutRafraichir() {
    // Without rows or columns there is no valid index to announce, so the signal is skipped.
    if (FLignes > 0 && FColonnes > 0) emit dataChanged(index(0, 0), index(FLignes - 1, FColonnes - 1));
    std::vector<QString> entetes(static_cast<size_t>(std::max(FColonnes, 0)));
    for (int c = 0; c < FColonnes; ++c)
        entetes[static_cast<size_t>(c)] = headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // Header texts equal to the last announced ones are not announced again, as the announcement
    // would make the view work out its sections afresh; a plain repaint is enough.
    if (entetes == FEntetes) {
        // Drawn again all the same, as an announcement would have it.
        FGrille.horizontalHeader()->viewport()->update();
        return;
    }
    FEntetes = std::move(entetes);
    emit headerDataChanged(Qt::Horizontal, 0, FColonnes - 1);
}

// ---- Grid

TGrilleTableur::TGrilleTableur(QWidget* parent) : QTableView(parent), FModele(new TModeleTableur(*this)) {
    setHorizontalHeader(new TEnteteTableur(Qt::Horizontal, this));
    setVerticalHeader(new TEnteteTableur(Qt::Vertical, this));
    setModel(FModele);
    setItemDelegate(new TDelegueTableur(this, [this](QLineEdit* e) {
        connect(e, &QLineEdit::textEdited, this, [this](const QString& t) {
            // The formula field mirrors the cell being typed.
            if (FEditFormule) {
                // textEdited comes from the user's typing and not from setText, so this copy does
                // not come back through EditionFormuleChangee.
                FEditFormule->setText(t);
                FEditFormule->setCursorPosition(static_cast<int>(t.size()));
            }
            RaffraichirIllumination();
        });
        if (OnCreationEditeur) OnCreationEditeur(e);
    }));
    // A single block of cells, so the one rectangle that Selection returns describes it in full.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(true);
    // Wrapping must stay off for the delegate's quick drawing, which hands cells with WrapText to
    // the style.
    setWordWrap(false);
    horizontalHeader()->setDefaultSectionSize(65);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Rows share one fixed height; LignesVisibles relies on it when it divides the viewport's
    // height by the default size.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(std::max(15, fontMetrics().height() + 2));
    // The grid lines are drawn by paintEvent, in pieces.
    setGridStyle(Qt::NoPen);
    // Scroll bars drawn in bands, reconnected to the view as its own were.
    auto* verticale = new TBarreDefilement(Qt::Vertical);
    setVerticalScrollBar(verticale);
    // The unique connection prevents a double call when setVerticalScrollBar has already made the
    // same link.
    connect(verticale, &QScrollBar::actionTriggered, this, &TGrilleTableur::verticalScrollbarAction,
            Qt::UniqueConnection);
    connect(verticale, &QScrollBar::valueChanged, this, &TGrilleTableur::verticalScrollbarValueChanged,
            Qt::UniqueConnection);
    auto* horizontale = new TBarreDefilement(Qt::Horizontal);
    setHorizontalScrollBar(horizontale);
    connect(horizontale, &QScrollBar::actionTriggered, this, &TGrilleTableur::horizontalScrollbarAction,
            Qt::UniqueConnection);
    connect(horizontale, &QScrollBar::valueChanged, this, &TGrilleTableur::horizontalScrollbarValueChanged,
            Qt::UniqueConnection);
    // A click on a column's header selects its filled rows only.
    disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, nullptr);
    disconnect(horizontalHeader(), &QHeaderView::sectionEntered, this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int c) { SelectionneColonne(c); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int de, int vers) {
        // The model moves the column; the header goes back to its plain order.
        horizontalHeader()->blockSignals(true);
        // Signals are blocked because this second move would otherwise call the handler again.
        // Dragging column 1 to place 4 moves the section back from 4 to 1, then reports (1, 4) to
        // the callback.
        horizontalHeader()->moveSection(vers, de);
        horizontalHeader()->blockSignals(false);
        if (OnColumnMoved) OnColumnMoved(de, vers);
    });
    // mouseMoveEvent changes the cursor near the selection's corner, which needs move events while
    // no button is held.
    viewport()->setMouseTracking(true);
}

TGrilleTableur::~TGrilleTableur() = default;

void TGrilleTableur::SetEditFormule(QLineEdit* e) {
    FEditFormule = e;
    if (!e) return;
    // The filter watches the field's focus, so that mousePressEvent can know a click has just
    // taken the focus from it.
    e->installEventFilter(this);
    connect(e, &QLineEdit::textEdited, this, &TGrilleTableur::EditionFormuleChangee);
}

// Typing in the field with no in-place editor open ties the formula to the current cell. With an
// editor open, edit() has already recorded the cell, which must not change.
void TGrilleTableur::EditionFormuleChangee(const QString&) {
    if (!EnEdition()) {
        FColEdition = Col();
        FLigneEdition = Row();
    }
    RaffraichirIllumination();
}

// Gives the bounding rectangle of the selected ranges, both ends included. With nothing selected
// it is the current cell, or cell (0, 0) when there is no current one.
TSelectionTableur TGrilleTableur::Selection() const {
    const QItemSelection s = selectionModel()->selection();
    if (s.isEmpty()) return {Col(), Row(), Col(), Row()};
    TSelectionTableur r{INT32_MAX, INT32_MAX, -1, -1};
    for (const QItemSelectionRange& p : s) {
        r.Gauche = std::min(r.Gauche, p.left());
        r.Haut = std::min(r.Haut, p.top());
        r.Droite = std::max(r.Droite, p.right());
        r.Bas = std::max(r.Bas, p.bottom());
    }
    return r;
}

// The table grows when the rectangle goes beyond it, since an index outside the model would be
// invalid. The current cell becomes the top left corner without touching the selection, then the
// rectangle replaces the former selection.
void TGrilleTableur::SetSelection(const TSelectionTableur& s) {
    const int n = FModele->rowCount();
    if (s.Bas >= n) FModele->Dimensions(s.Bas + 1, FModele->columnCount());
    if (s.Droite >= FModele->columnCount()) FModele->Dimensions(FModele->rowCount(), s.Droite + 1);
    const QModelIndex a = FModele->index(s.Haut, s.Gauche), b = FModele->index(s.Bas, s.Droite);
    selectionModel()->setCurrentIndex(a, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect);
    viewport()->update();
}

// Without a current cell the index gives -1, which is raised to 0 here and in Row, so callers
// always get a usable number.
int TGrilleTableur::Col() const {
    return std::max(currentIndex().column(), 0);
}

int TGrilleTableur::Row() const {
    return std::max(currentIndex().row(), 0);
}

// Grows the table to reach the cell, which is how Enter on the last row adds a new one.
void TGrilleTableur::SetCourante(int colonne, int ligne) {
    if (ligne >= FModele->rowCount()) FModele->Dimensions(ligne + 1, FModele->columnCount());
    if (colonne >= FModele->columnCount()) FModele->Dimensions(FModele->rowCount(), colonne + 1);
    setCurrentIndex(FModele->index(ligne, colonne));
}

bool TGrilleTableur::EnEdition() const {
    return state() == QAbstractItemView::EditingState && EditeurEnPlace();
}

// Finds the editor as the first visible line edit directly under the viewport. The state is tested
// first, as an editor just closed may remain a child until its deferred deletion.
QLineEdit* TGrilleTableur::EditeurEnPlace() const {
    if (state() != QAbstractItemView::EditingState) return nullptr;
    for (QLineEdit* e : viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        if (e->isVisible()) return e;
    return nullptr;
}

// Counts whole rows only: a viewport 200 pixels high with rows of 15 gives 13.
// AjusterLargeurColonne adds one for the row cut at the bottom.
int TGrilleTableur::LignesVisibles() const {
    const int h = verticalHeader()->defaultSectionSize();
    return h > 0 ? std::max(1, viewport()->height() / h) : 1;
}

// Counts columns from the first one shown until their widths fill the viewport, the last one
// possibly cut: with 200 pixels and columns of 65, the sums 65, 130, 195 and 260 give 4.
int TGrilleTableur::ColonnesVisibles() const {
    int n = 0, x = 0;
    for (int c = std::max(columnAt(0), 0); c < FModele->columnCount() && x < viewport()->width(); ++c, ++n)
        x += columnWidth(c);
    return std::max(n, 1);
}

// Measures the shown columns again without consulting their fingerprints, for changes that may
// touch any cell. Columns are only widened, never narrowed.
void TGrilleTableur::MiseAJourTotaleTableau() {
    FModele->ToutRafraichir();
    AjusterLargeurColonne_Tableur(false, &FModele->Entetes());
    viewport()->update();
}

// The lighter refresh: a shown column whose fingerprint, rows and width are the same as last time
// is not measured again.
void TGrilleTableur::MiseAJourTableau() {
    FModele->ToutRafraichir();
    AjusterLargeurColonne_Tableur(true, &FModele->Entetes());
    viewport()->update();
}

namespace {
// One cache serves all the grids, so measuring for a grid with another font or resolution empties
// it.
TLargeursTextes& Largeurs(const QString& police) {
    static TLargeursTextes largeurs;
    largeurs.Police(police);
    return largeurs;
}
} // namespace

// The font's key text is rebuilt only when the font differs from the one last seen. The resolution
// is added at each call, because the same font has other widths in pixels at another resolution.
QString TGrilleTableur::CleePolice() const {
    const QFont police = font();
    if (FCleePolice.isEmpty() || !(police == FPoliceCle)) {
        FPoliceCle = police;
        FCleePolice = police.key();
    }
    return FCleePolice + QChar(' ') + QString::number(logicalDpiX());
}

void TGrilleTableur::AjusterLargeurColonne(int colonne, bool agrandirSeulement) {
    AjusterLargeurColonne(colonne, agrandirSeulement, QFontMetrics(font()), Largeurs(CleePolice()));
}

// Fits a column to its header and to the cells of the rows now shown, plus one for a row cut at
// the bottom. Rows out of sight are not read, so the cost does not grow with the table, and a
// column may widen after scrolling.
void TGrilleTableur::AjusterLargeurColonne(int colonne, bool agrandirSeulement, const QFontMetrics& fm,
                                           TLargeursTextes& largeurs, bool siChangee, uint64_t police,
                                           const std::vector<QString>* entetes) {
    if (colonne < 0 || colonne >= FModele->columnCount()) return;
    const std::string entete =
        (entetes && static_cast<size_t>(colonne) < entetes->size()
             ? (*entetes)[static_cast<size_t>(colonne)]
             : FModele->headerData(colonne, Qt::Horizontal, Qt::DisplayRole).toString())
            .toStdString();
    const int haut = std::max(rowAt(0), 0);
    const int n = std::min(FModele->rowCount(), haut + LignesVisibles() + 1);
    // 0 means that no fingerprint is known, and the column is then measured. Otherwise the
    // callback's value for these rows is mixed with the header and the font, so that a change in
    // one of them leads to a new measure.
    uint64_t empreinte = 0;
    if (OnEmpreinteColonne) {
        if (const uint64_t e = OnEmpreinteColonne(colonne, haut, n); e != 0)
            empreinte = Melange(Melange(e, std::hash<std::string>{}(entete)),
                                police ? police : std::hash<QString>{}(CleePolice()));
    }
    // Room for one record per column; a fresh record has to be filled by a first measure before it
    // can spare a later one.
    if (FMesures.size() < static_cast<size_t>(FModele->columnCount()))
        FMesures.resize(static_cast<size_t>(FModele->columnCount()));
    TMesureColonne& m = FMesures[static_cast<size_t>(colonne)];
    // The same texts measured again would leave a width that only grows where it is.
    if (siChangee && agrandirSeulement && empreinte != 0 && m.Empreinte == empreinte && m.Haut == haut &&
        m.Fin == n && m.Largeur == columnWidth(colonne))
        return;
    int largeur = 0;
    // Stays false when neither the header nor the shown cells have text; the width is then left as
    // it is.
    bool texte = false;
    auto mesure = [&](const std::string& t) {
        if (t.empty()) return;
        texte = true;
        largeur = std::max(largeur, largeurs.Largeur(fm, t));
    };
    mesure(entete);
    // The cells' texts as the model gives them, without going through its variants.
    if (OnGetTexteCellule)
        for (int r = haut; r < n; ++r) mesure(OnGetTexteCellule(colonne, r));
    if (texte) {
        // A widest text of 40 pixels with a focus margin of 2 gives 40 + 5 + 4 + 6 = 55. The
        // column is set to that, or left alone if it is already wider and may only grow.
        const int l = std::max(largeur + 5 + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 6, 10);
        if (!agrandirSeulement || l > columnWidth(colonne)) setColumnWidth(colonne, l);
    }
    // The final width is recorded as well: if the user resizes the column, it no longer agrees,
    // and the next refresh measures the column even though its texts are the same.
    m = {empreinte, haut, n, columnWidth(colonne)};
}

void TGrilleTableur::AjusterLargeurColonne_Tableur(bool changeesSeulement, const std::vector<QString>* entetes) {
    const int debut = std::max(columnAt(0), 0);
    const int fin = std::min(FModele->columnCount(), debut + ColonnesVisibles() + 1);
    const QFontMetrics fm(font());
    const QString cle = CleePolice();
    TLargeursTextes& largeurs = Largeurs(cle);
    // Setting the lowest bit keeps the hash from being 0, which AjusterLargeurColonne takes as
    // "not given" and would answer by working out the font key for each column.
    const uint64_t police = std::hash<QString>{}(cle) | 1;
    for (int c = debut; c < fin; ++c)
        AjusterLargeurColonne(c, true, fm, largeurs, changeesSeulement, police, entetes);
}

// Moves the widths after `colonne` one place to the right. It goes from the end so that each width
// is read before it is overwritten: 50, 60, 70 with colonne 0 become 50, 50, 60.
void TGrilleTableur::EspaceLargeurColonne(int colonne) {
    for (int c = FModele->columnCount() - 1; c > colonne && c > 0; --c)
        setColumnWidth(c, columnWidth(c - 1));
}

// The opposite shift, from the left for the same reason: 50, 60, 70 with colonne 0 become 60, 70
// and the default size, as the last column has no neighbour to copy.
void TGrilleTableur::RetasseLargeurColonne(int colonne) {
    const int n = FModele->columnCount();
    for (int c = std::max(colonne, 0); c < n - 1; ++c)
        setColumnWidth(c, columnWidth(c + 1));
    if (n > 0) setColumnWidth(n - 1, horizontalHeader()->defaultSectionSize());
}

// Shows a cell's editable text in the formula field; a negative column or row stands for the top
// left cell of the selection.
void TGrilleTableur::MAJ_Text_SkinEditFormule(int colonne, int ligne) {
    if (!FEditFormule) return;
    if (colonne < 0 || ligne < 0) {
        const TSelectionTableur s = Selection();
        colonne = s.Gauche;
        ligne = s.Haut;
    }
    const QSignalBlocker b(FEditFormule);
    FEditFormule->setText(OnGetValue ? QString::fromStdString(OnGetValue(colonne, ligne, true)) : QString());
    // The cell shown becomes the formula's own cell, the one from which InsereReference counts its
    // row offsets.
    FColEdition = colonne;
    FLigneEdition = ligne;
    RaffraichirIllumination(colonne, ligne);
}

// Rebuilds the list of references that paintEvent frames. `ligne` is the row the formula belongs
// to: relative indexes start from it, and a whole-column reference is framed on it. Negative
// arguments mean the cell being edited, or else the current one.
void TGrilleTableur::RaffraichirIllumination(int colonne, int ligne) {
    fListeIllumination.clear();
    if (colonne < 0 || ligne < 0) {
        colonne = FColEdition >= 0 ? FColEdition : Col();
        ligne = FLigneEdition >= 0 ? FLigneEdition : Row();
    }
    QString formule;
    // The open editor comes before the formula field, which only mirrors it during in-place
    // typing.
    if (QLineEdit* e = EditeurEnPlace())
        formule = e->text();
    else if (FEditFormule)
        formule = FEditFormule->text();
    formule = formule.trimmed();
    // The list is already empty here, so the repaint removes the frames left by an earlier
    // formula.
    if (formule.isEmpty() || !formule.startsWith('=') || !OnGetTexteInsertionFormuleEvent) {
        viewport()->update();
        return;
    }
    QString travail = formule;
    int couleur = 0, marqueur = 0;
    // Replaces a found reference in the working copy by a numbered mark, so that the next search
    // finds another one and the loops end: "=A+A" becomes "=#0#+A", then "=#0#+#1#".
    auto marque = [&](const QRegularExpressionMatch& m) {
        travail.replace(m.capturedStart(2), m.capturedLength(2), QStringLiteral("#%1#").arg(marqueur++));
    };
    for (int c = 0; c < FModele->columnCount(); ++c) {
        const QString nom = QString::fromStdString(OnGetTexteInsertionFormuleEvent(c)).trimmed();
        // Both patterns match the name itself, case aside: a formula without it needs neither.
        if (nom.isEmpty() || !travail.contains(nom, Qt::CaseInsensitive)) continue;
        // Taken as a copy, since the hash behind MotifsNom may move or drop its entries later.
        const TMotifsNom motifs = MotifsNom(nom);
        const QRegularExpression& colonneEntiere = motifs.colonneEntiere;
        const QRegularExpression& indexee = motifs.indexee;
        for (QRegularExpressionMatch m = colonneEntiere.match(travail); m.hasMatch();
             m = colonneEntiere.match(travail)) {
            fListeIllumination.push_back({m.captured(2).toStdString(), c, ligne, kCouleurs[couleur++ % 6]});
            marque(m);
        }
        for (QRegularExpressionMatch m = indexee.match(travail); m.hasMatch(); m = indexee.match(travail)) {
            QString interieur = m.captured(3);
            static const QRegularExpression blancs(QStringLiteral("\\s"));
            interieur.remove(blancs);
            const QString debut = interieur.left(2).toLower();
            bool ok = false;
            int r = -1;
            // The index is relative after i or n and absolute otherwise. For a formula on model
            // row 4, "[n-1]" gives row 3 and "[i+2]" row 6, while "[3]" gives row 2 wherever the
            // formula is.
            if (interieur.size() >= 3 && (debut == "i+" || debut == "i-" || debut == "n+" || debut == "n-")) {
                const int d = interieur.mid(2).toInt(&ok);
                if (ok) r = ligne + (debut[1] == '+' ? d : -d);
            } else {
                const int k = interieur.toInt(&ok);
                if (ok) r = k - 1;
            }
            // An index that is no number, such as "[n]", gets no frame. It is marked all the same,
            // because the loop would otherwise find it again without end.
            if (ok)
                fListeIllumination.push_back({m.captured(2).toStdString(), c, r, kCouleurs[couleur++ % 6]});
            marque(m);
        }
    }
    viewport()->update();
}

// Resets the view to its first cell without reducing the row and column counts. While fInitEnCours
// is set, setData refuses writes and currentChanged leaves the formula field alone; an open editor
// is dropped without committing its text.
void TGrilleTableur::Clear() {
    fInitEnCours = true;
    if (QLineEdit* e = EditeurEnPlace()) closeEditor(e, QAbstractItemDelegate::RevertModelCache);
    SetCourante(0, 0);
    MiseAJourTotaleTableau();
    if (FEditFormule) {
        const QSignalBlocker b(FEditFormule);
        FEditFormule->clear();
    }
    FNumeroColonneSelectionne = -1;
    FColEdition = FLigneEdition = -1;
    RaffraichirIllumination();
    // Done last, because the refresh above may have widened the shown columns.
    for (int c = 0; c < FModele->columnCount(); ++c)
        setColumnWidth(c, horizontalHeader()->defaultSectionSize());
    fInitEnCours = false;
}

// On a table without rows this asks for row 0, which SetSelection then adds.
void TGrilleTableur::ToutSelectionner() {
    SetSelection({0, 0, FModele->columnCount() - 1, std::max(FModele->rowCount() - 1, 0)});
}

void TGrilleTableur::SelectionneColonne(int colonne) {
    if (FEditFormule) {
        const QSignalBlocker b(FEditFormule);
        FEditFormule->clear();
    }
    // The callback limits the selection to the column's filled rows; when it gives none, or is not
    // set, all the rows are selected.
    int n = OnHauteurColonne ? OnHauteurColonne(colonne) : 0;
    if (n <= 0) n = FModele->rowCount();
    SetSelection({colonne, 0, colonne, std::max(n - 1, 0)});
    // Set after SetSelection, whose change of current cell makes currentChanged put -1 here.
    FNumeroColonneSelectionne = colonne;
    RaffraichirIllumination();
}

// Tests the four corners of the cell with 5 pixels of tolerance on each axis, so a press slightly
// inside a corner can start the drag.
bool TGrilleTableur::CoinProche(const QPoint& p, const QModelIndex& index) const {
    if (!index.isValid()) return false;
    const QRect r = visualRect(index);
    for (const QPoint& coin : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        if (std::abs(p.x() - coin.x()) <= 5 && std::abs(p.y() - coin.y()) <= 5) return true;
    return false;
}

// Writes a reference to the clicked cell into the formula being typed. It returns false when no
// formula is being typed or when the click falls on the formula's own cell, and mousePressEvent
// then handles the click itself.
bool TGrilleTableur::InsereReference(int colonne, int ligne) {
    QLineEdit* cible = nullptr;
    if (QLineEdit* e = EditeurEnPlace(); e && e->text().startsWith('='))
        cible = e;
    else if (FEditFormule && fEditionDepuisEdit && fTexteFormule.startsWith('='))
        cible = FEditFormule;
    if (!cible) return false;
    if (colonne == FColEdition && ligne == FLigneEdition) return false;
    QString ref = OnGetTexteInsertionFormuleEvent
                      ? QString::fromStdString(OnGetTexteInsertionFormuleEvent(colonne))
                      : QString();
    // Another row is written as an offset from the formula's row: with the formula on row 4, a
    // click on row 2 gives the name followed by "[n-2]". On the same row the name alone is enough.
    if (!ref.isEmpty() && ligne != FLigneEdition) {
        const int d = ligne - FLigneEdition;
        ref += QStringLiteral("[n%1%2]").arg(d > 0 ? "+" : "-").arg(std::abs(d));
    }
    QString t = cible->text();
    int debut = cible->cursorPosition(), longueur = 0;
    // For the field, the text, caret and selection are those mousePressEvent saved at the start of
    // the click, before the focus could change them.
    if (cible == FEditFormule) {
        t = fTexteFormule;
        debut = SelectionStartEditFormule;
        longueur = SelectionLengthEditFormule;
    } else if (cible->hasSelectedText()) {
        debut = cible->selectionStart();
        longueur = static_cast<int>(cible->selectedText().size());
    }
    t.replace(debut, longueur, ref);
    int curseur = debut + static_cast<int>(ref.size());
    // The replaced selection may have included the leading '='. It is put back, or the text would
    // no longer be a formula, and the caret moves along by one.
    if (!t.startsWith('=')) {
        t.prepend('=');
        ++curseur;
    }
    cible->setText(t);
    cible->setCursorPosition(curseur);
    cible->setFocus();
    if (cible == FEditFormule) {
        // The saved state follows the insertion, since mouseReleaseEvent puts the caret back at
        // SelectionStartEditFormule and it must fall just after the new reference.
        fTexteFormule = t;
        SelectionStartEditFormule = curseur;
        SelectionLengthEditFormule = 0;
        FEditFormule->setFocus();
    } else if (FEditFormule) {
        // setText on the editor does not emit textEdited, so the mirrored field has to be updated
        // here.
        FEditFormule->setText(t);
        FEditFormule->setCursorPosition(static_cast<int>(t.size()));
    }
    RaffraichirIllumination();
    return true;
}

// Fills downwards only, over the same columns; any other target is ignored. Each column is treated
// apart: numbers alone are continued as a series, while a single row, an empty cell, a formula or
// a text that is no number makes that column a copy.
void TGrilleTableur::EtendSerie(const TSelectionTableur& depart, const TSelectionTableur& fin) {
    if (fin.Gauche != depart.Gauche || fin.Droite != depart.Droite || fin.Bas <= depart.Bas) return;
    for (int c = depart.Gauche; c <= depart.Droite; ++c) {
        bool copie = depart.NbLignes() == 1;
        std::vector<double> v;
        for (int r = depart.Haut; r <= depart.Bas && !copie; ++r) {
            const std::string t = OnGetValue ? OnGetValue(c, r, true) : std::string();
            if (t.empty() || t[0] == '=') copie = true;
            double x = 0;
            const std::string brut = OnGetValue ? OnGetValue(c, r, false) : std::string();
            if (!copie && !TexteVersFlottant(brut, x)) copie = true;
            v.push_back(x);
        }
        const TSelectionTableur colonneDepart{c, depart.Haut, c, depart.Bas},
            colonneFin{c, depart.Haut, c, fin.Bas};
        if (copie) {
            if (OnDemandeCopier) OnDemandeCopier(colonneDepart);
            // The target begins at the first row of the source block, not below it, so the block
            // is pasted over itself as well.
            if (OnDemandeCollerValeurEtFormule) OnDemandeCollerValeurEtFormule(colonneFin, true);
            continue;
        }
        // The step is the mean one between the first and last values: 2, 4, 9 give (9 - 2) / 2 =
        // 3.5, then 12.5 and 16. A single row was sent to the copy above, so the divisor is at
        // least 1.
        const double pas = (v.back() - v.front()) / static_cast<double>(v.size() - 1);
        for (int k = depart.Bas + 1; k <= fin.Bas; ++k)
            if (OnSetValue) OnSetValue(c, k, false, FloatToStr(v.back() + (k - depart.Bas) * pas));
        if (OnDemandeCalcul) OnDemandeCalcul(c, depart.Bas, fin.Bas);
    }
    MiseAJourTotaleTableau();
}

// The order decides what lies on top: the cells first, between the two callbacks, then the grid
// lines, the coloured reference frames and finally the selection's frame with its corner square.
void TGrilleTableur::paintEvent(QPaintEvent* e) {
    if (OnDebutPeinture) OnDebutPeinture();
    QTableView::paintEvent(e);
    if (OnFinPeinture) OnFinPeinture();
    if (showGrid() && gridStyle() == Qt::NoPen) TraceQuadrillage(e->region());
    QPainter p(viewport());
    auto rectangle = [this](const TSelectionTableur& s) {
        return visualRect(FModele->index(s.Haut, s.Gauche))
            .united(visualRect(FModele->index(s.Bas, s.Droite)));
    };
    const bool edition = EnEdition() || (FEditFormule && FEditFormule->hasFocus());
    if (edition)
        for (const TIllumination& i : fListeIllumination) {
            const QRect r = visualRect(FModele->index(i.Ligne, i.Colonne));
            // A reference such as "[n-9]" may point above the first row or past the last one; its
            // index is then invalid, its rectangle empty, and no frame is drawn.
            if (!r.isValid()) continue;
            p.setPen(QPen(i.Couleur, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(1, 1, -1, -1));
        }
    if (hasFocus() && !EnEdition()) {
        // During a drag the black frame stays on the starting block, and the grey one below shows
        // how far the extension reaches.
        const QRect r = rectangle(ModeAutomatique ? LaSelection : Selection());
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's size,
        // hence the -1 on the right and at the bottom.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setBrush(Qt::white);
        p.drawRect(QRect(r.bottomRight() - QPoint(2, 2), QSize(5, 5)));
        if (ModeAutomatique) {
            p.setPen(QPen(Qt::gray, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rectangle(LaSelectionFinal).adjusted(0, 0, -1, -1));
        }
    }
}

// The lines the view draws with a solid grid style, over the same cells, in pieces.
void TGrilleTableur::TraceQuadrillage(const QRegion& region) {
    const QHeaderView* h = horizontalHeader();
    const QHeaderView* v = verticalHeader();
    if (h->count() == 0 || v->count() == 0) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor couleur =
        QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    // Opaque, the lines are filled as rectangles, which the engine never splits over threads;
    // otherwise they are blended in pieces.
    const bool opaque = couleur.alpha() == 255;
    const int piece = opaque ? std::numeric_limits<int>::max() : kBande;
    // Gives the last pixel of the piece that starts at `debut`. With pieces of 64, a line from 0
    // to 149 is cut into 0-63, 64-127 and 128-149; in the opaque case the limit is so large that
    // the line stays whole.
    auto fin = [piece](int debut, int dernier) { return dernier - debut < piece ? dernier : debut + piece - 1; };
    const bool droiteAGauche = isRightToLeft();
    // These limits stop the lines at the last column and the last row, leaving the empty part of
    // the viewport bare.
    const int xMax = h->length() - h->offset() - (droiteAGauche ? 0 : 1);
    const int yMax = v->length() - v->offset() - 1;
    std::vector<QLine> traits;
    for (QRect zone : region) {
        zone.setBottom(std::min(zone.bottom(), yMax));
        if (droiteAGauche)
            zone.setLeft(std::max(zone.left(), viewport()->width() - xMax));
        else
            zone.setRight(std::min(zone.right(), xMax));
        if (!zone.isValid()) continue;
        int gauche = h->visualIndexAt(zone.left()), droite = h->visualIndexAt(zone.right());
        if (droiteAGauche) std::swap(gauche, droite);
        // visualIndexAt gives -1 where no section lies, so the search falls back on the first or
        // last column.
        if (gauche == -1) gauche = 0;
        if (droite == -1) droite = h->count() - 1;
        int bas = v->visualIndexAt(zone.bottom());
        if (bas == -1) bas = v->count() - 1;
        const int haut = v->visualIndexAt(zone.top());
        if (haut == -1 || haut > bas) continue;
        while (bas >= haut && v->isSectionHidden(v->logicalIndex(bas))) --bas;
        for (int i = haut; i <= bas; ++i) {
            const int ligne = v->logicalIndex(i);
            if (v->isSectionHidden(ligne)) continue;
            // The line takes the last pixel row of the cells, inside their own height, so it does
            // not run over the next row.
            const int y = rowViewportPosition(ligne) + rowHeight(ligne) - 1;
            for (int x = zone.left(); x <= zone.right(); x = fin(x, zone.right()) + 1)
                traits.emplace_back(x, y, fin(x, zone.right()), y);
        }
        for (int i = gauche; i <= droite; ++i) {
            const int colonne = h->logicalIndex(i);
            if (h->isSectionHidden(colonne)) continue;
            // A column's line is on its right edge, or on its left edge in a right-to-left grid.
            const int x = columnViewportPosition(colonne) + (droiteAGauche ? 0 : columnWidth(colonne) - 1);
            for (int y = zone.top(); y <= zone.bottom(); y = fin(y, zone.bottom()) + 1)
                traits.emplace_back(x, y, x, fin(y, zone.bottom()));
        }
    }
    QPainter p(viewport());
    if (opaque) {
        // A rectangle made from two points includes both, so a line becomes a fill one pixel
        // thick.
        for (const QLine& t : traits) p.fillRect(QRect(t.p1(), t.p2()), couleur);
        return;
    }
    p.setPen(QPen(couleur, 1, Qt::SolidLine));
    p.drawLines(traits.data(), static_cast<int>(traits.size()));
}

void TGrilleTableur::mousePressEvent(QMouseEvent* e) {
    // The click may already have taken the focus from the field, so the flag left by eventFilter
    // counts as well. It serves for one press and is then cleared.
    fEditionDepuisEdit = FEditFormule && (FEditFormule->hasFocus() || FChampAvaitFocus);
    FChampAvaitFocus = false;
    if (FEditFormule) {
        SelectionStartEditFormule =
            FEditFormule->hasSelectedText() ? FEditFormule->selectionStart() : FEditFormule->cursorPosition();
        SelectionLengthEditFormule = static_cast<int>(FEditFormule->selectedText().size());
        fTexteFormule = FEditFormule->text();
    }
    const QModelIndex index = indexAt(e->position().toPoint());
    // A click that inserts a reference stops here; passed on to the view, it would move the
    // current cell and end the typing.
    if (index.isValid() && InsereReference(index.column(), index.row())) {
        e->accept();
        return;
    }
    if (QLineEdit* ed = EditeurEnPlace(); ed && ed->text().startsWith('=')) {
        // The edited cell itself: editing goes on.
        ed->setFocus();
        e->accept();
        return;
    }
    FNumeroColonneSelectionne = -1;
    // A left press near a corner of the cell under the mouse starts a drag that extends the
    // current selection, instead of making a new one.
    if (e->button() == Qt::LeftButton && !EnEdition() && CoinProche(e->position().toPoint(), index)) {
        ModeAutomatique = true;
        LaSelection = LaSelectionFinal = Selection();
        setFocus();
        e->accept();
        return;
    }
    QTableView::mousePressEvent(e);
}

void TGrilleTableur::mouseMoveEvent(QMouseEvent* e) {
    if (ModeAutomatique) {
        // rowAt gives -1 below the last row, and rows above the block's end do not count, so in
        // both cases the target goes back to the starting block.
        const int r = rowAt(e->position().toPoint().y());
        LaSelectionFinal = LaSelection;
        if (r > LaSelection.Bas) LaSelectionFinal.Bas = r;
        viewport()->update();
        return;
    }
    const TSelectionTableur s = Selection();
    const QPoint coin = visualRect(FModele->index(s.Bas, s.Droite)).bottomRight();
    const QPoint p = e->position().toPoint();
    if (std::abs(p.x() - coin.x()) <= 5 && std::abs(p.y() - coin.y()) <= 5)
        viewport()->setCursor(Qt::SizeAllCursor);
    else
        viewport()->unsetCursor();
    QTableView::mouseMoveEvent(e);
}

void TGrilleTableur::mouseReleaseEvent(QMouseEvent* e) {
    if (ModeAutomatique) {
        ModeAutomatique = false;
        // A drag that ends where it began writes nothing.
        if (!(LaSelectionFinal == LaSelection)) {
            EtendSerie(LaSelection, LaSelectionFinal);
            SetSelection(LaSelectionFinal);
        }
        viewport()->update();
        return;
    }
    QTableView::mouseReleaseEvent(e);
    // The field takes the focus back after the click, so that typing goes on behind the inserted
    // reference.
    if (fEditionDepuisEdit && FEditFormule && FEditFormule->text().startsWith('=')) {
        FEditFormule->setFocus();
        FEditFormule->setCursorPosition(SelectionStartEditFormule);
    }
}

void TGrilleTableur::mouseDoubleClickEvent(QMouseEvent* e) {
    if (FNumeroColonneSelectionne >= 0) return;
    QTableView::mouseDoubleClickEvent(e);
}

bool TGrilleTableur::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool edite = QTableView::edit(index, trigger, event);
    if (edite && state() == QAbstractItemView::EditingState) {
        // Installed after the delegate's filter, so it sees the keys first: Enter commits and moves down.
        if (QLineEdit* e = EditeurEnPlace()) e->installEventFilter(this);
        // Records the cell that owns the formula, from which the row offsets of clicked references
        // are counted until closeEditor resets it.
        FColEdition = index.column();
        FLigneEdition = index.row();
        MemoireCase = index.data(Qt::EditRole).toString();
    }
    return edite;
}

void TGrilleTableur::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    // Reset before the refresh below, so that the formula is no longer tied to the closed cell. A
    // cancelled edit also puts the cell's stored text back into the formula field, which had
    // mirrored the typing.
    FColEdition = FLigneEdition = -1;
    if (hint == QAbstractItemDelegate::RevertModelCache) MAJ_Text_SkinEditFormule();
    MiseAJourTotaleTableau();
}

void TGrilleTableur::currentChanged(const QModelIndex& actuel, const QModelIndex& precedent) {
    QTableView::currentChanged(actuel, precedent);
    if (fInitEnCours || !actuel.isValid()) return;
    FNumeroColonneSelectionne = -1;
    MemoireCase = actuel.data(Qt::EditRole).toString();
    // While the field has the focus a formula may be under way there, so its text is not replaced
    // by that of the new cell.
    if (!(FEditFormule && FEditFormule->hasFocus())) MAJ_Text_SkinEditFormule(actuel.column(), actuel.row());
    viewport()->update();
}

void TGrilleTableur::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier, shift = e->modifiers() & Qt::ShiftModifier;
    // These shortcuts act on the selected cells. While a cell is being edited they are left to the
    // editor and the base class.
    if (!EnEdition()) {
        if ((e->key() == Qt::Key_Insert && ctrl) || e->matches(QKeySequence::Copy)) {
            if (OnDemandeCopier) OnDemandeCopier(Selection());
            return;
        }
        if ((e->key() == Qt::Key_Insert && shift) || e->matches(QKeySequence::Paste)) {
            if (OnDemandeColler) OnDemandeColler();
            return;
        }
        // Delete and Cut go to the same callback.
        if (e->key() == Qt::Key_Delete || e->matches(QKeySequence::Cut)) {
            if (OnDemandeCouper) OnDemandeCouper();
            return;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            SetCourante(Col(), Row() + 1);
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

bool TGrilleTableur::eventFilter(QObject* o, QEvent* e) {
    if (o == FEditFormule && e->type() == QEvent::FocusOut) {
        const auto* f = static_cast<QFocusEvent*>(e);
        // Only a focus lost to the mouse counts: the flag lets the press that follows insert a
        // reference, while leaving with Tab does not.
        FChampAvaitFocus = f->reason() == Qt::MouseFocusReason;
    } else if (o == FEditFormule && e->type() == QEvent::FocusIn) {
        // Coloured frames are drawn while the field has the focus, so gaining it calls for a
        // repaint.
        viewport()->update();
    } else if (auto* ed = qobject_cast<QLineEdit*>(o);
               ed && ed != FEditFormule && e->type() == QEvent::FocusOut &&
               static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason && ed->text().startsWith('=') &&
               QApplication::focusWidget() == this) {
        // A click on the grid while a formula is typed inserts a reference: the editor stays open.
        return true;
    } else if (auto* ed = qobject_cast<QLineEdit*>(o);
               ed && ed != FEditFormule && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter commits the cell, then the next row becomes current.
            const int c = FColEdition, r = FLigneEdition;
            // The cell was copied beforehand because closeEditor resets FColEdition and
            // FLigneEdition to -1. Returning true then keeps the delegate's own filter from
            // handling the same key again.
            commitData(ed);
            closeEditor(ed, QAbstractItemDelegate::NoHint);
            SetCourante(std::max(c, 0), std::max(r, 0) + 1);
            return true;
        }
    }
    return QTableView::eventFilter(o, e);
}
