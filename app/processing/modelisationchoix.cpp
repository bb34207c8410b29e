/*
 * Builds the parameter row and the two dialogs that surround model fitting. The choice dialog asks
 * the graph's processing service for a modeller, which supplies the model names, then adds one row
 * per authorised model in display order. A click on a row's button or picture stores that model's
 * number in the dialog's FitChoix and closes it, so callers read FitChoix once Execute returns.
 * The estimate dialog evaluates the fitted model again on key releases in its x field and writes y
 * as rounded text. The model pictures are drawn by code from small shape functions.
 */
#include "app/processing/modelisationchoix.h"

#include "app/graph/servicesgraphe.h"
#include "app/processing/modelisationdonnees.h"
#include "app/widgets/texteqt.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "shared/arrondie.h"
#include "shared/safecall.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPolygonF>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// A static inside the function exists from the first call, whatever the initialisation order of
// other globals. While the function object is empty, Execute shows the real dialog.
std::function<void(TFicheSelectionModele&)>& Repondeur() {
    static std::function<void(TFicheSelectionModele&)> r;
    return r;
}
} // namespace

void TEditDecimal::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    // Arrows, backspace, return and Ctrl or Alt shortcuts skip the filter, so that moving,
    // deleting and copying go on working; only a single printable character is filtered.
    if (t.size() != 1 || e->modifiers() & (Qt::ControlModifier | Qt::AltModifier) || !t[0].isPrint()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    QChar c = t[0];
    if (!FiltreToucheDecimale(c)) return;
    // The event is rebuilt because the filter may have changed the character: with "," as decimal
    // separator, a typed "." is inserted as ",". The line edit inserts the event's text, so the
    // unchanged key code does no harm.
    QKeyEvent filtre(e->type(), e->key(), e->modifiers(), QString(c));
    QLineEdit::keyPressEvent(&filtre);
}

// Only the value field has a stretch factor, so it takes the spare width, while the minimum widths
// of the two labels help successive rows line up.
TFrameModelisation::TFrameModelisation(QWidget* parent) : QWidget(parent) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(2, 1, 2, 1);
    bsSkinLabelNom = new QLabel(this);
    bsSkinLabelNom->setMinimumWidth(60);
    bsSkinCheckRadioBoxActif = new QCheckBox(this);
    bsSkinSpinEditValeur = new TEditDecimal(this);
    bsSkinSpinEditValeur->setText("0");
    bsSkinLabelValeur = new QLabel(this);
    bsSkinLabelValeur->setMinimumWidth(80);
    l->addWidget(bsSkinLabelNom);
    l->addWidget(bsSkinCheckRadioBoxActif);
    l->addWidget(bsSkinSpinEditValeur, 1);
    l->addWidget(bsSkinLabelValeur);
}

QString NomModeleAffiche(IModelisateur* m, int genre) {
    std::string nom;
    if (m) OleCheck(m->FournirNomFormule(genre, &nom));
    // Greek codes become letters before the translation is looked up, so the catalogue's entries
    // must be written with the letters.
    return Q(i18n::_(RemplaceLettresGrecquesCodees(nom)));
}

// The index is a picture number, not a model number: callers go through IndexImageModeles first.
// The range test must stay ahead of the table access below.
QPixmap ImageModele(int index, int taille) {
    if (index < 0 || index >= NbImagesModeles) return {};
    // Each picture's shape over [0, 1], scaled to the square; the user model shows "f(x)".
    static const std::function<double(double)> formes[NbImagesModeles] = {
        [](double x) { return x; },                                                   // 0 linear
        [](double x) { return 4 * (x - 0.5) * (x - 0.5); },                           // 1 parabola
        [](double x) { return 0.5 + 12 * (x - 0.2) * (x - 0.5) * (x - 0.8); },        // 2 polynomial
        [](double x) { return std::pow(x, 2.5); },                                    // 3 power
        [](double x) { return x > 0 ? std::exp(-0.3 / x) : 0; },                      // 4 exp in 1/X
        [](double x) { return 0.9 + 0.25 * std::log(std::max(x, 0.02)); },           // 5 logarithm
        [](double x) { return 0.5 + 0.45 * std::sin(2 * M_PI * x); },                 // 6 sine
        [](double x) { return 0.5 + 0.45 * std::exp(-2.5 * x) * std::cos(4 * M_PI * x); }, // 7 damped cosine
        [](double x) {                                                                // 8 series
            // Odd harmonics 1, 3 and 5 of a square wave, two periods wide. At x = 1/8 the sum is 1
            // - 1/3 + 1/5 = 0.867, which gives 0.5 + 0.45 * 0.867 = 0.89, still inside the square.
            double v = 0;
            for (int k = 1; k <= 5; k += 2) v += std::sin(4 * M_PI * k * x) / k;
            return 0.5 + 0.45 * v;
        },
        {},                                                                           // 9 user model
        [](double x) { return (std::exp(3 * x) - 1) / (std::exp(3.0) - 1); },        // 10 exp in X
        {},                                                                           // 11 unused
        [](double x) { return 0.9 * (1 - std::exp(-5 * x)); },                       // 12 rise
        [](double x) { return 0.9 * std::exp(-5 * x) + 0.05; },                      // 13 decay
        [](double x) { return 0.5 + 0.45 * std::exp(-2.5 * x) * std::sin(4 * M_PI * x); }, // 14 damped sine
        [](double x) { return 0.3 + 0.6 * x; },                                       // 15 affine
        [](double x) { return 0.5 + 0.45 * std::cos(2 * M_PI * x); },                 // 16 cosine
        [](double) { return 0.6; },                                                   // 17 constant
    };
    QPixmap p(taille, taille);
    p.fill(Qt::white);
    QPainter d(&p);
    d.setRenderHint(QPainter::Antialiasing);
    // A 3 pixel margin on each side: with taille 32 the shape covers 26 pixels, from 3 to 29.
    const double m = 3, l = taille - 2 * m;
    d.setPen(QPen(Qt::gray, 1));
    d.drawLine(QPointF(m, m), QPointF(m, taille - m));
    d.drawLine(QPointF(m, taille - m), QPointF(taille - m, taille - m));
    d.setPen(QPen(QColor(0, 0, 160), 1.5));
    // An empty function tests false, so pictures 9 and 11 have no curve; 9 then gets its text and
    // 11 keeps its bare axes.
    if (const auto& f = formes[static_cast<size_t>(index)]) {
        QPolygonF courbe;
        for (int i = 0; i <= 40; ++i) {
            const double x = i / 40.0;
            // Screen y grows downwards, hence the subtraction. The clamp is needed because some
            // shapes leave [0, 1]: the polynomial at x = 0 is 0.5 - 0.96 = -0.46 and is drawn on
            // the axis.
            courbe << QPointF(m + x * l, taille - m - std::clamp(f(x), 0.0, 1.0) * l);
        }
        d.drawPolyline(courbe);
    } else if (index == 9) {
        QFont police = d.font();
        police.setPixelSize(std::max(taille / 3, 6));
        police.setItalic(true);
        d.setFont(police);
        d.drawText(QRectF(0, 0, taille, taille), Qt::AlignCenter, "f(x)");
    }
    return p;
}

// fit indexes IndexImageModeles directly, so it must lie between 0 and 19. The row is a child of
// fiche.Contenu, which must therefore exist already.
TFrameChoixModele::TFrameChoixModele(TFicheSelectionModele& fiche, int fit, const QString& nom)
    : QWidget(fiche.Contenu), Fit(fit), FFiche(fiche) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(2, 1, 2, 1);
    img1 = new QLabel(this);
    img1->setFixedSize(32, 32);
    img1->setProperty("IndexImage", IndexImageModeles[static_cast<size_t>(fit)]);
    img1->setPixmap(ImageModele(IndexImageModeles[static_cast<size_t>(fit)]));
    // A QLabel has no clicked signal; the filter lets the row see the mouse release on its
    // picture.
    img1->installEventFilter(this);
    BoutonChoix = new QPushButton(nom, this);
    l->addWidget(img1);
    l->addWidget(BoutonChoix, 1);
    connect(BoutonChoix, &QPushButton::clicked, this, [this] { BoutonChoixClick(); });
}

bool TFrameChoixModele::eventFilter(QObject* o, QEvent* e) {
    // The picture chooses as the button does.
    if (o == img1 && e->type() == QEvent::MouseButtonRelease) {
        BoutonChoixClick();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

// FitChoix is written before the dialog closes, because closing ends exec() and the caller reads
// the choice next. done() is kept for a dialog that exec() made modal; an answerer may call this
// without any modal loop.
void TFrameChoixModele::BoutonChoixClick() {
    FFiche.FitChoix = Fit;
    FFiche.hide();
    if (FFiche.isModal()) FFiche.done(QDialog::Accepted);
}

TFicheSelectionModele::TFicheSelectionModele(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Q(i18n::_("Sélectionner un modèle...")));
    auto* l = new QVBoxLayout(this);
    bsSkinScrollBox1 = new QScrollArea(this);
    bsSkinScrollBox1->setWidgetResizable(true);
    // Created without a parent because setWidget hands it to the scroll area. Its layout must be
    // in place before RemplitListeModeles adds rows to it.
    Contenu = new QWidget;
    new QVBoxLayout(Contenu);
    bsSkinScrollBox1->setWidget(Contenu);
    l->addWidget(bsSkinScrollBox1);
    RemplitListeModeles();
    // Wide enough for its title beside the title bar's buttons.
    QFont gras = font();
    gras.setBold(true);
    // A bold title 200 pixels wide gives 320; one of 100 gives 220 and falls back to the minimum
    // of 260.
    resize(std::max(260, QFontMetrics(gras).horizontalAdvance(windowTitle()) + 120), 390);
}

// Without a processing service the rows are still built, but with no name from the modeller. Rows
// are appended to Choix and to the layout without clearing them, so the constructor's single call
// is what keeps each model from appearing twice.
void TFicheSelectionModele::RemplitListeModeles() {
    ComPtr<IModelisateur> m;
    if (ITraitement* t = TraitementGraphe()) OleCheck(t->CoModelisateur(m.Put()));
    int top = 0;
    for (int n : OrdreAffichageModeles) {
        if (!ModeleAutorise(n)) continue;
        auto* f = new TFrameChoixModele(*this, n, NomModeleAffiche(m.Get(), n));
        // The object name carries the summed heights of the rows above: with rows 36 high, Dummy0,
        // Dummy36, Dummy72.
        f->setObjectName("Dummy" + QString::number(top));
        top += f->sizeHint().height();
        Contenu->layout()->addWidget(f);
        Choix.push_back(f);
    }
}

// When the user closes the dialog without choosing, FitChoix keeps its value, 0 on a new dialog.
// The sets built by InitModelesAutorises do not contain 0, so callers can tell this from a choice.
void TFicheSelectionModele::Execute() {
    if (Repondeur()) {
        Repondeur()(*this);
        return;
    }
    exec();
}

void TFicheSelectionModele::InstalleRepondeur(std::function<void(TFicheSelectionModele&)> r) {
    Repondeur() = std::move(r);
}

TFicheEstimerValeurModele::TFicheEstimerValeurModele(IModelisateur* aClassModalisateur, QWidget* parent)
    : QDialog(parent), FClassModelisateur(aClassModalisateur) {
    setWindowTitle(Q(i18n::_("Estimer une valeur")));
    auto* l = new QHBoxLayout(this);
    l->addWidget(new QLabel(Q(i18n::_("Valeur de X")), this));
    EditValX = new TEditDecimal(this);
    EditValX->installEventFilter(this);
    l->addWidget(EditValX);
    l->addWidget(new QLabel(">>>", this));
    l->addWidget(new QLabel(Q(i18n::_("Valeur de Y")), this));
    EditValY = new QLineEdit(this);
    EditValY->setReadOnly(true);
    l->addWidget(EditValY);
}

void TFicheEstimerValeurModele::Execute(IModelisateur* aClassModalisateur, QWidget* parent) {
    TFicheEstimerValeurModele f(aClassModalisateur, parent);
    f.exec();
}

bool TFicheEstimerValeurModele::eventFilter(QObject* o, QEvent* e) {
    // The key release comes after the press has changed the text, so the new x is read. The event
    // is still passed on to the base class.
    if (o == EditValX && e->type() == QEvent::KeyRelease) EditValXChange();
    return QDialog::eventFilter(o, e);
}

void TFicheEstimerValeurModele::EditValXChange() {
    double x = 0, y = 0;
    std::string texte;
    IArrondie* a = ArrondieGraphe();
    // The order matters: each test needs what the previous ones obtained, from parsed x to finite
    // y to its text. Any failure empties the y field, so that an old result is not left beside a
    // new x.
    if (!FClassModelisateur || !a || !TexteVersFlottant(EditValX->text().toStdString(), x) ||
        FClassModelisateur->EstimerValeur(x, &y) != S_OK || !std::isfinite(y) || a->Notation(y, &texte) != S_OK) {
        EditValY->clear();
        return;
    }
    EditValY->setText(Q(texte));
}
