/*
 * Polls the card for the states of a NAND gate's two switches and its output, and shows them as
 * LEDs and a word in a modal window. The constructor builds the widgets and connects the timer
 * without starting it; showing or activating the window starts it, and deactivating or closing the
 * window stops it. A tick stops the timer, reads the three states, updates the display and
 * restarts the timer itself. The flag fArret links these paths: a tick that leaves early keeps it
 * set, and activation then no longer restarts the polling until the next show event.
 */
#include "app/rx4/ficheetudenand.h"

#include "app/acquisition/platinehomr.h"
#include "app/main/erreursapplication.h"
#include "app/widgets/vrled.h"
#include "core/base/langue/i18n.h"
#include "core/program/cartes.h"
#include "shared/carte.h"
#include "shared/runtime.h"
#include "shared/safecall.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// The gate's picture, stretched over its place.
class TImageNAND : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        DessinePorteNAND(p, rect());
    }
};
} // namespace

TFicheEtudeNAND::TFicheEtudeNAND(QWidget* parent) : TFicheBaseSkin(parent) {
    setObjectName("FicheEtudeNAND");
    setWindowTitle("NAND");
    auto* g = new QGridLayout(this);
    Image1 = new TImageNAND(this);
    Image1->setObjectName("Image1");
    Image1->setMinimumSize(260, 160);
    bsSkinStdLabel3 = new QLabel(Tr("L'état de la sortie de la porte NAND depend des interrupteurs S1 et S2"), this);
    bsSkinStdLabel3->setObjectName("bsSkinStdLabel3");
    bsSkinStdLabel3->setWordWrap(true);
    VrUserLedS = new TVrLed(QString(), this);
    VrUserLedS->setObjectName("VrUserLedS");
    VrUserLedS->SetCouleur(QColor(0, 200, 0));
    VrUserLedS1 = new TVrLed(QString(), this);
    VrUserLedS1->setObjectName("VrUserLedS1");
    VrUserLedS2 = new TVrLed(QString(), this);
    VrUserLedS2->setObjectName("VrUserLedS2");
    bsSkinStdLabel1 = new QLabel("S1", this);
    bsSkinStdLabel1->setObjectName("bsSkinStdLabel1");
    bsSkinStdLabel4 = new QLabel("S2", this);
    bsSkinStdLabel4->setObjectName("bsSkinStdLabel4");
    bsSkinStdLabel2 = new QLabel(this);
    bsSkinStdLabel2->setObjectName("bsSkinStdLabel2");
    g->addWidget(Image1, 0, 0, 1, 4);
    g->addWidget(bsSkinStdLabel1, 1, 0);
    g->addWidget(VrUserLedS1, 1, 1);
    g->addWidget(bsSkinStdLabel4, 2, 0);
    g->addWidget(VrUserLedS2, 2, 1);
    g->addWidget(VrUserLedS, 1, 2, 2, 1);
    g->addWidget(bsSkinStdLabel2, 1, 3, 2, 1);
    g->addWidget(bsSkinStdLabel3, 3, 0, 1, 4);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    // The tick runs inside ExecuteRapporte because its reads can raise errors, and an exception
    // must not escape into Qt's event loop.
    connect(Timer1, &QTimer::timeout, this, [this] { ExecuteRapporte([this] { Timer1Timer(); }); });
}

void TFicheEtudeNAND::EtudeNAND() {
    TFicheEtudeNAND f;
    f.exec();
}

void TFicheEtudeNAND::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    // A new show event gives the polling a fresh chance, even if an earlier tick had stopped it.
    fArret = false;
    Timer1->start();
}

void TFicheEtudeNAND::closeEvent(QCloseEvent* e) {
    TFicheBaseSkin::closeEvent(e);
    Timer1->stop();
}

void TFicheEtudeNAND::changeEvent(QEvent* e) {
    TFicheBaseSkin::changeEvent(e);
    // The polling runs while the window is active, unless a tick stopped it for good.
    if (e->type() == QEvent::ActivationChange && isVisible()) {
        if (!isActiveWindow())
            Timer1->stop();
        else if (!fArret)
            Timer1->start();
    }
}

void TFicheEtudeNAND::Timer1Timer() {
    // Stopped for the length of the tick, so a slow read cannot pile up further ticks; the period
    // is therefore 100 ms plus the time the tick takes.
    Timer1->stop();
    PiroxTraiterMessages();
    // Each way out below stops the polling for good, but the last.
    fArret = true;
    ICarte* carte = GetInstanceCarte();
    if (!carte) return;
    WordBool present = WB_FALSE;
    OleCheck(carte->Present(&present));
    if (!present) return;
    // A card of another kind ends the tick (and the polling) with the interface error.
    ComPtr<ICarte_HOMR> platine = PlatineHOMR();
    WordBool s = WB_FALSE, s1 = WB_FALSE, s2 = WB_FALSE;
    // The three states are read before a widget changes, so a failing read leaves the previous
    // display whole.
    OleCheck(platine->Get_EtatS(&s));
    OleCheck(platine->Get_EtatS1(&s1));
    OleCheck(platine->Get_EtatS2(&s2));
    VrUserLedS->SetActive(s != WB_FALSE);
    VrUserLedS1->SetActive(s1 != WB_FALSE);
    VrUserLedS2->SetActive(s2 != WB_FALSE);
    bsSkinStdLabel2->setText(s != WB_FALSE ? Tr("Vrai") : Tr("Faux"));
    fArret = false;
    // The window may have been closed while the tick ran; restarting then would keep a hidden
    // window polling.
    if (isVisible()) Timer1->start();
}
