/*
 * Runs one row that holds a quantity as text in a chosen SI prefix and gives or takes it as a
 * plain number. Initialise comes first: it sets the name, unit, prefix list and range panel, and
 * empties the value. From then on Exposant links the text to the quantity: ValeurSansPrefixe
 * multiplies by that power of ten, AfficheValeurSansPrefixe divides by it, and ComboBoxUniteChange
 * alters both text and Exposant so that the quantity stays the same. The event filter turns keys
 * into signals for the owner, and clicks on the panel into a range switch.
 */
#include "app/acquisition/frameentreepasapas.h"

#include "app/acquisition/outilscarte.h"
#include "app/graph/servicesgraphe.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "shared/arrondie.h"
#include "shared/runtime.h"
#include "shared/unites.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// The position in this table is the prefix index and must match kExposants entry for entry: index
// 7 is "m" here and -3 there.
constexpr const char* kSymboles[21] = {"y", "z", "a", "f", "p", "n", "µ", "m", "c", "d", "",
                                       "da", "h", "k", "M", "G", "T", "P", "E", "Z", "Y"};
constexpr int32_t kExposants[21] = {-24, -21, -18, -15, -12, -9, -6, -3, -2, -1, 0,
                                    1,   2,   3,   6,   9,   12, 15, 18, 21, 24};

// The second number is a mask of prefix indexes, the third the index selected at start, which must
// be one of its bits. 1152 = 1024 + 128 sets bits 10 and 7: the choice is no prefix or "m",
// starting on "m".
constexpr TUniteDetailAvecPrefixe kUnitesAvecPrefixe[] = {
    {"{CD467925-0F2C-4E8E-8DA1-41236D6D1DCA}", 1152, 7},
    {"{7EB917B7-C4B1-47D6-A9FE-5A90BCAEF919}", 5120, 12},
    {"{901934CE-3A00-40B8-8046-E558478AD36B}", 9216, 13},
    {"{68EA46E0-24D3-4B85-8A00-D44E1824ECB0}", 1408, 10},
    {"{EBC5E215-731A-4B1F-BD6F-132F3E2D6D34}", 1216, 10},
};

// Gives null when there is no unit manager, when the GUID text cannot be read or when the unit is
// not found, so callers test the result before asking for a symbol.
ComPtr<IUnite> Unite(const std::string& guid) {
    ComPtr<IUnite> u;
    TGUID idf{};
    ComPtr<IUnites> unites = ManagerUnites();
    if (!unites || !TryStringToGUID(guid, idf)) return u;
    if (Failed(unites->RetrouveUnite(idf, u.Put()))) u = nullptr;
    return u;
}

// With notation, the graph's rounding service writes the number; when that service is absent or
// fails, FloatToStr takes over.
std::string TexteValeur(double v, bool notation) {
    if (notation)
        if (IArrondie* a = ArrondieGraphe()) {
            std::string t;
            if (!Failed(a->Notation(v, &t))) return t;
        }
    return FloatToStr(v);
}

} // namespace

namespace prefixespasapas {
const char* Symbole(int32_t indice) { return indice >= 0 && indice < 21 ? kSymboles[indice] : ""; }
int32_t Exposant(int32_t indice) { return indice >= 0 && indice < 21 ? kExposants[indice] : 0; }
std::vector<int32_t> Indices(int32_t masque) {
    std::vector<int32_t> r;
    // Counting down puts the largest prefix first in the list: 1408 = 1024 + 256 + 128 gives 10,
    // 8, 7.
    for (int32_t i = 20; i >= 0; --i)
        if ((masque >> i) & 1) r.push_back(i);
    return r;
}
const TUniteDetailAvecPrefixe* Detail(const std::string& guidUnite) {
    // GUID letters match in either case. The result points into the static table, so the caller
    // has nothing to free.
    for (const TUniteDetailAvecPrefixe& d : kUnitesAvecPrefixe)
        if (QString::fromStdString(guidUnite).compare(QLatin1String(d.Guid), Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}
} // namespace prefixespasapas

TFrameEntreePasAPas::TFrameEntreePasAPas(QWidget* parent) : QFrame(parent) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    bsSkinLabelNom = new QLabel(this);
    bsSkinLabelNom->setFixedWidth(85);
    bsSkinEditValeur = new QLineEdit(this);
    bsSkinEditValeur->setMaxLength(15);
    QFont police = bsSkinEditValeur->font();
    police.setPointSize(16);
    bsSkinEditValeur->setFont(police);
    bsSkinEditValeur->setMinimumWidth(145);
    ComboBoxUnite = new QComboBox(this);
    ComboBoxUnite->hide();
    LabelUnite = new QLabel(this);
    LabelUnite->setMinimumWidth(40);
    PanelDUMIQ7 = new QFrame(this);
    PanelDUMIQ7->setFrameShape(QFrame::StyledPanel);
    PanelDUMIQ7->setCursor(Qt::PointingHandCursor);
    auto* pl = new QVBoxLayout(PanelDUMIQ7);
    pl->setContentsMargins(2, 2, 2, 2);
    LabelCalibre = new QLabel(Tr("Calibre"), PanelDUMIQ7);
    LabelDUMIQ7 = new QLabel(PanelDUMIQ7);
    pl->addWidget(LabelCalibre);
    pl->addWidget(LabelDUMIQ7);
    PanelDUMIQ7->hide();
    const QString aide = Tr("Cliquer ici pour modifier le calibre à utiliser");
    // The labels cover part of the panel and receive the mouse events there, so the filter goes on
    // all three for a click anywhere in the panel to count.
    for (QWidget* w : std::initializer_list<QWidget*>{PanelDUMIQ7, LabelCalibre, LabelDUMIQ7}) {
        w->setToolTip(aide);
        w->installEventFilter(this);
    }
    l->addWidget(bsSkinLabelNom);
    l->addWidget(bsSkinEditValeur);
    l->addWidget(ComboBoxUnite);
    l->addWidget(LabelUnite);
    l->addWidget(PanelDUMIQ7);
    l->addStretch(1);
    bsSkinEditValeur->installEventFilter(this);
    connect(ComboBoxUnite, &QComboBox::currentIndexChanged, this, [this] { ComboBoxUniteChange(); });
    connect(bsSkinEditValeur, &QLineEdit::textChanged, this, [this] { AjusteLargeur(); });
}

void TFrameEntreePasAPas::Initialise(const std::string& aNom, const std::string& aUnite, bool aReadOnly,
                                     bool aAbscisse, bool aIsDUmiQ7Haut, bool aIsDUmiQ7Bas, int32_t aIndexDUMIQ7) {
    Exposant = 0;
    FrameAbbscisse = aAbscisse;
    // The name loses its last characters until it fits.
    const QFontMetrics m(bsSkinLabelNom->font());
    QString nom = QString::fromStdString(aNom);
    if (m.horizontalAdvance(nom) > 79) {
        while (!nom.isEmpty() && m.horizontalAdvance(nom + "...") > 79) nom.chop(1);
        nom += "...";
    }
    bsSkinLabelNom->setText(nom);
    bsSkinLabelNom->setToolTip(QString::fromStdString(aNom));

    CalibreDumiHaut = MemCalibreDumiHaut = aIsDUmiQ7Haut;
    // The text names what a click will do, hence "Diminuer" while the range is high.
    // MemCalibreDumiHaut keeps the starting range; BasculeCalibreDUMI leaves it alone.
    LabelDUMIQ7->setText(CalibreDumiHaut ? Tr("Diminuer") : Tr("Augmenter"));
    PanelDUMIQ7->setVisible(aIsDUmiQ7Haut || aIsDUmiQ7Bas);
    IndexDUMIQ7 = aIndexDUMIQ7;

    ComPtr<IUnite> unite = Unite(aUnite);
    std::string symboleComplet;
    if (unite && Failed(unite->Get_SymboleComplet(&symboleComplet))) symboleComplet.clear();
    LabelUnite->setText(QString::fromStdString(symboleComplet));
    if (const TUniteDetailAvecPrefixe* d = prefixespasapas::Detail(aUnite)) {
        std::string symbole;
        if (unite && Failed(unite->Get_Symbole(&symbole))) symbole.clear();
        ListeExposantDispo.clear();
        // Adding the first item to an empty combo box selects it and emits currentIndexChanged.
        // Blocking that keeps ComboBoxUniteChange from running on a half-filled list; it is called
        // by hand below.
        const QSignalBlocker bloque(ComboBoxUnite);
        ComboBoxUnite->clear();
        int32_t defaut = 0;
        for (int32_t i : prefixespasapas::Indices(d->IndicePrefixeAutorise)) {
            // Default is a prefix index while the combo box needs a position: with indexes 10 and
            // 7 in the list, Default 7 becomes position 1.
            if (i == d->Default) defaut = static_cast<int32_t>(ListeExposantDispo.size());
            ComboBoxUnite->addItem(QString::fromUtf8(prefixespasapas::Symbole(i)) + QString::fromStdString(symbole));
            ListeExposantDispo.push_back(prefixespasapas::Exposant(i));
        }
        LabelUnite->hide();
        ComboBoxUnite->show();
        // With -1, ComboBoxUniteChange takes the old exponent from Exposant, reset to 0 above, and
        // not from a position in the previous list.
        fIndexPrecedent = -1;
        ComboBoxUnite->setCurrentIndex(defaut);
        ComboBoxUniteChange();
        if (aAbscisse) ComboBoxUniteChange();
    }
    bsSkinEditValeur->clear();
    bsSkinEditValeur->setReadOnly(aReadOnly);
    bsSkinEditValeur->setEnabled(!aReadOnly);
}

bool TFrameEntreePasAPas::Editable() const { return !bsSkinEditValeur->isReadOnly(); }

QString TFrameEntreePasAPas::Texte() const { return bsSkinEditValeur->text(); }

void TFrameEntreePasAPas::SetTexte(const QString& texte) { bsSkinEditValeur->setText(texte); }

void TFrameEntreePasAPas::SetUniteTexte(const QString& texte) { LabelUnite->setText(texte); }

// "1.5" with Exposant 3 gives 1500. When the text cannot be read, valeur is left untouched.
bool TFrameEntreePasAPas::ValeurSansPrefixe(double& valeur) const {
    double v = 0;
    if (!TexteVersFlottant(bsSkinEditValeur->text().toStdString(), v)) return false;
    valeur = v * std::pow(10.0, Exposant);
    return true;
}

// Inverse of ValeurSansPrefixe: 0.25 with Exposant -3 shows 250. The prefix in force must
// therefore be set before the value is shown.
void TFrameEntreePasAPas::AfficheValeurSansPrefixe(double valeur, bool notation) {
    if (std::isnan(valeur)) {
        bsSkinEditValeur->clear();
        return;
    }
    bsSkinEditValeur->setText(QString::fromStdString(TexteValeur(valeur / std::pow(10.0, Exposant), notation)));
}

void TFrameEntreePasAPas::ComboBoxUniteChange() {
    const int32_t nouveau = ComboBoxUnite->currentIndex();
    if (nouveau < 0 || nouveau >= static_cast<int32_t>(ListeExposantDispo.size())) return;
    const int32_t ancienExposant =
        fIndexPrecedent >= 0 && fIndexPrecedent < static_cast<int32_t>(ListeExposantDispo.size())
            ? ListeExposantDispo[static_cast<size_t>(fIndexPrecedent)]
            : Exposant;
    const int32_t nouvelExposant = ListeExposantDispo[static_cast<size_t>(nouveau)];
    fIndexPrecedent = nouveau;
    Exposant = nouvelExposant;
    // Exposant is already updated at this point, so an empty field still takes the new prefix for
    // the next value.
    if (bsSkinEditValeur->text().isEmpty()) return;
    double v = 0;
    if (!TexteVersFlottant(bsSkinEditValeur->text().toStdString(), v)) {
        bsSkinEditValeur->clear();
        return;
    }
    // Every digit kept: the display's rounding would change the quantity typed.
    bsSkinEditValeur->setText(
        QString::fromStdString(TexteValeur(v * std::pow(10.0, ancienExposant - nouvelExposant), false)));
}

void TFrameEntreePasAPas::BasculeCalibreDUMI() {
    CalibreDumiHaut = !CalibreDumiHaut;
    LabelDUMIQ7->setText(CalibreDumiHaut ? Tr("Diminuer") : Tr("Augmenter"));
    // When no sensor is found for IndexDUMIQ7, just the flag and the label change.
    if (ComPtr<ICapteur_Q7> c = outilscarte::CapteurQ7Entree(IndexDUMIQ7)) OleCheck(c->Set_ModeAcq(CalibreDumiHaut ? 1 : 0));
}

// Runs at each text change and can only widen the field: a text 170 pixels wide asks for 190, and
// a shorter text later does not shrink it. The owner is called back just when the minimum width
// has grown.
void TFrameEntreePasAPas::AjusteLargeur() {
    const QFontMetrics m(bsSkinEditValeur->font());
    const int largeur = m.horizontalAdvance(bsSkinEditValeur->text()) + 20;
    if (largeur > bsSkinEditValeur->width() && largeur > bsSkinEditValeur->minimumWidth()) {
        bsSkinEditValeur->setMinimumWidth(std::max(largeur, 145));
        if (OnLargeur) OnLargeur();
    }
}

bool TFrameEntreePasAPas::eventFilter(QObject* o, QEvent* e) {
    if (o == bsSkinEditValeur && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The numeric pad's decimal key comes as one of these two, with the keypad modifier.
        if (k->key() == Qt::Key_Comma || k->key() == Qt::Key_Period) {
            // Either key types the program's decimal separator, whichever was pressed. The key is
            // consumed even in a read-only field, where nothing is inserted.
            if (!bsSkinEditValeur->isReadOnly()) bsSkinEditValeur->insert(QString(QChar(PiroxSeparateurDecimal())));
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            emit ToucheEntree();
            return true;
        }
    } else if (o == bsSkinEditValeur && e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter has already been reported by ToucheEntree on the press, so its release is left
        // out, as is Escape's.
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter && k->key() != Qt::Key_Escape) emit ToucheRelachee();
    } else if (o != bsSkinEditValeur && e->type() == QEvent::MouseButtonRelease) {
        // The objects filtered besides the edit field are the range panel and its two labels.
        // Consuming the release keeps it from passing from a label up to the panel and switching
        // the range twice.
        BasculeCalibreDUMI();
        return true;
    }
    return QFrame::eventFilter(o, e);
}
