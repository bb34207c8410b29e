/*
 * Runs the motor freely through PlatineHOMR. The slider position is turned by Skip into the value
 * the board takes, and the board is then asked which speed that value gives, for the display.
 * Start puts the slider at its minimum before the motor turns and frees the slider and the plus
 * and minus buttons. Stop locks them again. The main window is disabled while this window is shown
 * and enabled again at closing, which also stops a running motor.
 */
#include "app/acquisition/ficherotationlibre.h"

#include "app/acquisition/platinehomr.h"
#include "app/main/erreursapplication.h"
#include "app/main/fichemainbase.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "shared/safecall.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>

TFicheRotationLibre::TFicheRotationLibre(QWidget* parent) : TFicheBaseSkin(parent) {
    setObjectName("FicheRotationLibre");
    setWindowTitle(QString::fromStdString(i18n::_("Rotation libre du moteur")));
    resize(450, 217);
    auto* g = new QGridLayout(this);
    AfficheurDigitalAutoSize1 = new TAfficheurDigital(this);
    AfficheurDigitalAutoSize1->setObjectName("AfficheurDigitalAutoSize1");
    AfficheurDigitalAutoSize1->SetTexte(i18n::_("Vitesse en tours par minute"));
    AfficheurDigitalAutoSize1->SetPrecision(1);
    AfficheurDigitalAutoSize1->SetValeur(0);
    bsSkinTrackBarSkip = new QSlider(Qt::Vertical, this);
    bsSkinTrackBarSkip->setObjectName("bsSkinTrackBarSkip");
    bsSkinTrackBarSkip->setRange(10, 256);
    bsSkinTrackBarSkip->setValue(10);
    // The slider and the buttons beside it stay locked until Start: they have a meaning only while
    // the motor turns.
    bsSkinTrackBarSkip->setEnabled(false);
    bsSkinButtonStart = new QPushButton(QString::fromStdString(i18n::_("Démarrage")), this);
    bsSkinButtonStart->setObjectName("bsSkinButtonStart");
    bsSkinButtonStop = new QPushButton(QString::fromStdString(i18n::_("Stop")), this);
    bsSkinButtonStop->setObjectName("bsSkinButtonStop");
    bsSkinButtonStop->setEnabled(false);
    bsSkinButtonMoins = new QPushButton("-", this);
    bsSkinButtonMoins->setObjectName("bsSkinButtonMoins");
    bsSkinButtonMoins->setEnabled(false);
    bsSkinButtonPlus = new QPushButton("+", this);
    bsSkinButtonPlus->setObjectName("bsSkinButtonPlus");
    bsSkinButtonPlus->setEnabled(false);
    // Kept hidden: this text is the first argument of DemarrerRotationLibre, 4500 unless code
    // changes it.
    bsSkinEdit1 = new QLineEdit("4500", this);
    bsSkinEdit1->setObjectName("bsSkinEdit1");
    bsSkinEdit1->hide();
    g->addWidget(AfficheurDigitalAutoSize1, 0, 0, 4, 1);
    g->addWidget(bsSkinButtonPlus, 0, 1);
    g->addWidget(bsSkinTrackBarSkip, 1, 1, 2, 1);
    g->addWidget(bsSkinButtonMoins, 3, 1);
    g->addWidget(bsSkinButtonStart, 0, 2);
    g->addWidget(bsSkinButtonStop, 1, 2);
    g->setColumnStretch(0, 1);
    connect(bsSkinButtonStart, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { bsSkinButtonStartClick(); }); });
    connect(bsSkinButtonStop, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { bsSkinButtonStopClick(); }); });
    connect(bsSkinButtonPlus, &QPushButton::clicked, this,
            [this] { ExecuteRapporte([this] { bsSkinButtonPlusClick(bsSkinButtonPlus); }); });
    connect(bsSkinButtonMoins, &QPushButton::clicked, this,
            [this] { ExecuteRapporte([this] { bsSkinButtonPlusClick(bsSkinButtonMoins); }); });
    connect(bsSkinTrackBarSkip, &QSlider::valueChanged, this,
            [this] { ExecuteRapporte([this] { bsSkinTrackBarSkipChange(); }); });
}

// The slider is inverted so that moving it up lowers the value sent: at 100 the board gets 256 -
// 100 + 21 = 177.
int TFicheRotationLibre::Skip() const { return bsSkinTrackBarSkip->maximum() - bsSkinTrackBarSkip->value() + 21; }

void TFicheRotationLibre::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    if (TFicheMainBase* m = TFicheMainBase::Instance()) {
        // Keeps the message in place before the main window is disabled, so that closeEvent can
        // put it back.
        Mem_StatusBarCaption = m->statusBar()->currentMessage();
        m->Activer(false);
    }
}

void TFicheRotationLibre::bsSkinButtonStartClick() {
    bsSkinButtonStart->setEnabled(false);
    bsSkinButtonStop->setEnabled(true);
    // The slider's change runs its handling when the value moves.
    bsSkinTrackBarSkip->setValue(bsSkinTrackBarSkip->minimum());
    // Read after the slider has gone to its minimum, so a start uses 256 - 10 + 21 = 267.
    const int s = Skip();
    const int v = bsSkinEdit1->text().toInt();
    OleCheck(PlatineHOMR()->DemarrerRotationLibre(v, s));
    bsSkinTrackBarSkip->setEnabled(true);
    bsSkinButtonPlus->setEnabled(true);
    bsSkinButtonMoins->setEnabled(true);
    // Called by hand because setValue emits nothing when the slider already stood at its minimum,
    // and the display would stay at 0.
    bsSkinTrackBarSkipChange();
}

void TFicheRotationLibre::bsSkinButtonStopClick() {
    OleCheck(PlatineHOMR()->ArreterRotationLibre());
    bsSkinButtonStart->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{bsSkinButtonStop, bsSkinTrackBarSkip, bsSkinButtonPlus,
                                                      bsSkinButtonMoins})
        w->setEnabled(false);
    bsSkinTrackBarSkip->setValue(bsSkinTrackBarSkip->minimum());
    // Must come last: if the slider moved just above, its change handler has written a speed on
    // the display.
    AfficheurDigitalAutoSize1->SetValeur(0);
}

void TFicheRotationLibre::bsSkinTrackBarSkipChange() {
    int32_t vitesse = 0;
    OleCheck(PlatineHOMR()->VitesseRotation(Skip(), &vitesse));
    AfficheurDigitalAutoSize1->SetValeur(vitesse);
}

// Any sender other than the plus button counts as minus.
void TFicheRotationLibre::bsSkinButtonPlusClick(QObject* Sender) {
    // Clamped to the range by the slider; its change runs its handling when it moved.
    bsSkinTrackBarSkip->setValue(bsSkinTrackBarSkip->value() + (Sender == bsSkinButtonPlus ? 1 : -1));
    bsSkinTrackBarSkipChange();
}

void TFicheRotationLibre::closeEvent(QCloseEvent* e) {
    if (TFicheMainBase* m = TFicheMainBase::Instance()) {
        m->Activer(true);
        m->AfficheStatut(Mem_StatusBarCaption.toStdString());
    }
    // The Stop button is enabled from Start to Stop, so its state tells whether the motor runs.
    // The call is wrapped here as it is for the buttons.
    if (bsSkinButtonStop->isEnabled()) ExecuteRapporte([this] { bsSkinButtonStopClick(); });
    TFicheBaseSkin::closeEvent(e);
}
