/*
 * Lets the user set the digital-to-analogue converter's byte in four linked ways: eight clickable
 * bit LEDs, a decimal box, a hexadecimal field and a slider. ActionFiche sends a change from one
 * of them to the TPlatineADDA, and MAJValeurCNA brings the board's value back to all of them, with
 * fMAJ blocking the echo. LEDs and slider work on the full byte, while the two number fields use
 * the board's value for the current 4-bit or 8-bit mode.
 */
#include "app/rx4/framecna.h"

#include "app/widgets/vrled.h"
#include "core/base/langue/i18n.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// The number a hex text denotes (empty counts as 0).
int ValeurHex(const QString& t) {
    // Gives -1 for text that is not hexadecimal, which callers tell apart from a valid value by
    // its sign: "1F" gives 31, "G" gives -1.
    bool ok = false;
    const int v = t.isEmpty() ? 0 : t.toInt(&ok, 16);
    return t.isEmpty() || ok ? v : -1;
}
} // namespace

TFrameCNA::TFrameCNA(QWidget* parent, TPlatineADDA* platine) : QFrame(parent), fPlatine(platine) {
    setObjectName("FrameCNA");
    auto* fond = new QVBoxLayout(this);
    fond->setContentsMargins(0, 0, 0, 0);
    PanalFond = new QFrame(this);
    PanalFond->setObjectName("PanalFond");
    fond->addWidget(PanalFond);
    auto* l = new QVBoxLayout(PanalFond);
    PanelCNA = new QGroupBox(Tr("Convertisseur Numérique Analogique"), PanalFond);
    PanelCNA->setObjectName("PanelCNA");
    l->addWidget(PanelCNA);
    l->addStretch(1);
    auto* g = new QGridLayout(PanelCNA);
    // Bit 7 goes to column 0 and bit 0 to column 7, so the row reads like a written binary number,
    // while VrLed stays indexed by bit.
    for (int i = 7; i >= 0; --i) {
        auto* led = new TVrLed(QString::number(i), PanelCNA);
        led->setObjectName(QString("VrLed%1").arg(i));
        led->SetCouleur(QColor(255, 0, 0));
        led->setAutoFillBackground(true);
        QPalette p = led->palette();
        p.setColor(QPalette::Window, Qt::black);
        p.setColor(QPalette::WindowText, Qt::white);
        led->setPalette(p);
        VrLed[static_cast<size_t>(i)] = led;
        g->addWidget(led, 0, 7 - i);
        connect(led, &QAbstractButton::clicked, this, [this, led] { ActionFiche(led); });
    }
    bsSkinStdLabel1 = new QLabel(Tr("Valeur décimale"), PanelCNA);
    bsSkinStdLabel1->setObjectName("bsSkinStdLabel1");
    bsSkinStdLabel1Hex = new QLabel(Tr("Valeur Hexadécimale"), PanelCNA);
    bsSkinStdLabel1Hex->setObjectName("bsSkinStdLabel1Hex");
    bsSkinNumericValeurCNA = new QSpinBox(PanelCNA);
    bsSkinNumericValeurCNA->setObjectName("bsSkinNumericValeurCNA");
    bsSkinNumericValeurCNA->setRange(0, 255);
    bsSkinNumericValeurHex = new QLineEdit("00", PanelCNA);
    bsSkinNumericValeurHex->setObjectName("bsSkinNumericValeurHex");
    bsSkinNumericValeurHex->installEventFilter(this);
    bsSkinTrackBarValeurCNA = new QSlider(Qt::Horizontal, PanelCNA);
    bsSkinTrackBarValeurCNA->setObjectName("bsSkinTrackBarValeurCNA");
    bsSkinTrackBarValeurCNA->setRange(0, 255);
    g->addWidget(bsSkinStdLabel1, 1, 0, 1, 4);
    g->addWidget(bsSkinNumericValeurCNA, 1, 4, 1, 4);
    g->addWidget(bsSkinStdLabel1Hex, 2, 0, 1, 4);
    g->addWidget(bsSkinNumericValeurHex, 2, 4, 1, 4);
    g->addWidget(bsSkinTrackBarValeurCNA, 3, 0, 1, 8);
    connect(bsSkinNumericValeurCNA, &QSpinBox::valueChanged, this, [this] { ActionFiche(bsSkinNumericValeurCNA); });
    connect(bsSkinNumericValeurHex, &QLineEdit::textChanged, this, [this] { ActionFiche(bsSkinNumericValeurHex); });
    connect(bsSkinTrackBarValeurCNA, &QSlider::valueChanged, this, [this] { ActionFiche(bsSkinTrackBarValeurCNA); });
    MAJMode4Bit();
    MajActivation();
}

TFrameCNA::~TFrameCNA() {
    // The board must not keep a pointer to a destroyed frame, but a different frame registered in
    // the meantime is left in place.
    if (TPlatineADDA* p = fPlatine ? fPlatine : PlatineADDAExistante(); p && p->FrameCNA() == this) p->SetFrameCNA(nullptr);
}

TPlatineADDA* TFrameCNA::Platine() const { return fPlatine ? fPlatine : PlatineADDA(); }

TVrLed* TFrameCNA::LedDuBit(int i) const { return i >= 0 && i < 8 ? VrLed[static_cast<size_t>(i)] : nullptr; }

int TFrameCNA::BitDeLed(QObject* controle) const {
    for (int i = 0; i < 8; ++i)
        if (VrLed[static_cast<size_t>(i)] == controle) return i;
    return -1;
}

// Decides on a key's text: digits, capitals A to F, backspace and Enter pass, as does an empty
// text. Lower-case letters are refused, and so is a text longer than one character.
bool TFrameCNA::ToucheHexAdmise(const QString& texte) {
    if (texte.size() != 1) return texte.isEmpty();
    const QChar c = texte.at(0);
    return c == '\b' || c == '\r' || c == '\n' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool TFrameCNA::eventFilter(QObject* o, QEvent* e) {
    if (o == bsSkinNumericValeurHex && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Keys without text (arrows, Delete) are not characters: they pass.
        if (!ToucheHexAdmise(k->text())) return true;
    }
    return QFrame::eventFilter(o, e);
}

void TFrameCNA::MAJValeurCNA() {
    TPlatineADDA* p = Platine();
    if (!p) return;
    fMAJ = true;
    const int v = p->ValeurCNA();
    const int actu = p->ValeurCNAModeActu();
    // The shift binds tighter than the mask, so this tests bit i: a value of 5 lights LEDs 0 and
    // 2.
    for (int i = 0; i < 8; ++i) VrLed[static_cast<size_t>(i)]->SetActive(v >> i & 1);
    if (bsSkinNumericValeurCNA->value() != actu) bsSkinNumericValeurCNA->setValue(actu);
    // Numbers are compared, not texts, so a field where the user typed "A" is not rewritten as
    // "0A" under the cursor when the board already holds 10.
    if (ValeurHex(bsSkinNumericValeurHex->text()) != actu)
        bsSkinNumericValeurHex->setText(QString("%1").arg(actu, 2, 16, QChar('0')).toUpper());
    if (bsSkinTrackBarValeurCNA->value() != v) bsSkinTrackBarValeurCNA->setValue(v);
    fMAJ = false;
}

// In 4-bit mode the upper half of the byte is what remains: LEDs 0 to 3 disappear and LEDs 4 to 7
// are relabelled 0 to 3. Their bit numbers in the code do not change.
void TFrameCNA::MAJMode4Bit() {
    const bool quatre = Platine() && Platine()->Mode4Bit();
    for (int i = 0; i < 4; ++i) VrLed[static_cast<size_t>(i)]->setVisible(!quatre);
    for (int i = 4; i < 8; ++i) VrLed[static_cast<size_t>(i)]->setText(QString::number(quatre ? i - 4 : i));
}

void TFrameCNA::MajActivation() {
    TPlatineADDA* p = Platine();
    // Setting the value by hand is possible with a present board in manual mode; in the other
    // modes the panel is greyed out.
    PanelCNA->setEnabled(p && p->Present() && p->Mode() == TM_Manuelle);
}

void TFrameCNA::TitrePanneau(const std::string& titre) { PanelCNA->setTitle(QString::fromStdString(titre)); }

void TFrameCNA::ActionFiche(QObject* Sender) {
    TPlatineADDA* p = Platine();
    if (fMAJ || !p) return;
    if (Sender == bsSkinNumericValeurHex) {
        const int v = ValeurHex(bsSkinNumericValeurHex->text());
        // Unreadable text is ignored and leaves the board's value alone, whereas an emptied field
        // counts as 0 and is sent.
        if (v >= 0) p->SetValeurCNAModeActu(v);
    } else if (const int bit = BitDeLed(Sender); bit >= 0) {
        // A click flips its bit and keeps the rest: with 5 on the board, LED 2 gives 5 ^ 4 = 1,
        // and a second click restores 5.
        p->SetValeurCNA(p->ValeurCNA() ^ (1 << bit));
    } else if (Sender == bsSkinNumericValeurCNA) {
        p->SetValeurCNAModeActu(bsSkinNumericValeurCNA->value());
    } else if (Sender == bsSkinTrackBarValeurCNA) {
        p->SetValeurCNA(bsSkinTrackBarValeurCNA->value());
    }
}
