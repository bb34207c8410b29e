/*
 * Builds the nerve stimulation panel and keeps its controls and the TParametreEtudeNerf record in
 * step. While the host says the nerve-study mode is on, a change to a pulse or to the duration
 * copies the controls into the record, then asks the host to prepare the card and the curve. The
 * duration takes a longer path, because it first sets points, duration and period on the
 * acquisition panel. Two flags hold the handlers back: fChargement while the controls are being
 * filled from the record, and EditionEnCours while a duration is being typed.
 */
#include "app/acquisition/framestimulationnerf.h"

#include "app/acquisition/frameacquisition.h"
#include "app/acquisition/hoteacquisition.h"
#include "app/acquisition/outilscarte.h"
#include "app/graph/tempsedit.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/program/cartes.h"
#include "shared/acquisition.h"
#include "shared/safecall.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Keyboard tracking is off so that valueChanged comes once the entry is finished, not at each
// digit; each of those signals can make the host prepare the card again.
QDoubleSpinBox* Decimal(QWidget* parent, const char* nom, double mini, double maxi, double pas, int decimales) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(nom);
    s->setRange(mini, maxi);
    s->setSingleStep(pas);
    s->setDecimals(decimales);
    s->setKeyboardTracking(false);
    return s;
}

// "Label" [field] "unit" on one row of a grid.
void Ligne(QGridLayout* g, int rang, const char* titre, QWidget* champ, const char* unite) {
    g->addWidget(new QLabel(Tr(titre)), rang, 0);
    g->addWidget(champ, rang, 1);
    g->addWidget(new QLabel(Tr(unite)), rang, 2);
}
} // namespace

TFrameStimulationNerf::TFrameStimulationNerf(QWidget* parent)
    : QWidget(parent), fParametreEtudeNerf(std::make_unique<TParametreEtudeNerf>()) {
    setObjectName("FrameStimulationNerf");
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    bsSkinGroupBox1 = new QGroupBox(Tr("Stimulation d'un nerf"), this);
    racine->addWidget(bsSkinGroupBox1);
    auto* v = new QVBoxLayout(bsSkinGroupBox1);

    bsSkinGroupBoxAcquisition = new QGroupBox(Tr("Acquisition"), bsSkinGroupBox1);
    auto* ga = new QGridLayout(bsSkinGroupBoxAcquisition);
    bsSkinSpinEditDureeTotal = new QSpinBox(bsSkinGroupBoxAcquisition);
    bsSkinSpinEditDureeTotal->setObjectName("bsSkinSpinEditDureeTotal");
    bsSkinSpinEditDureeTotal->setRange(10, 100);
    bsSkinSpinEditDureeTotal->setSingleStep(10);
    bsSkinSpinEditDureeTotal->setKeyboardTracking(false);
    Ligne(ga, 0, N_("Durée"), bsSkinSpinEditDureeTotal, "en ms");
    bsSkinCheckRadioBoxAjouterLesCourbes = new QCheckBox(Tr("Ajouter les courbes"), bsSkinGroupBoxAcquisition);
    bsSkinCheckRadioBoxAjouterLesCourbes->setObjectName("bsSkinCheckRadioBoxAjouterLesCourbes");
    ga->addWidget(bsSkinCheckRadioBoxAjouterLesCourbes, 1, 0, 1, 3);
    EditFocus = new QLineEdit(bsSkinGroupBoxAcquisition);
    EditFocus->setObjectName("EditFocus");
    EditFocus->setFixedSize(1, 1);
    ga->addWidget(EditFocus, 2, 0);
    v->addWidget(bsSkinGroupBoxAcquisition);

    bsSkinGroupBoxStimu1 = new QGroupBox(Tr("Première stimulation"), bsSkinGroupBox1);
    auto* g1 = new QGridLayout(bsSkinGroupBoxStimu1);
    bsSkinSpinEditDelaiStimu1 = Decimal(bsSkinGroupBoxStimu1, "bsSkinSpinEditDelaiStimu1", 0, 100, 0.1, 1);
    // The minimum of 0 holds only until bsSkinSpinEditDureeTotalChange raises it to one sample
    // period, or 0.1 ms at least.
    bsSkinSpinEditDureeStimu1 = Decimal(bsSkinGroupBoxStimu1, "bsSkinSpinEditDureeStimu1", 0, 100, 0.1, 1);
    bsSkinSpinEditAmplitudeStimu1 = Decimal(bsSkinGroupBoxStimu1, "bsSkinSpinEditAmplitudeStimu1", 0, 10, 0.01, 2);
    Ligne(g1, 0, N_("Délai"), bsSkinSpinEditDelaiStimu1, "en ms");
    Ligne(g1, 1, "Durée", bsSkinSpinEditDureeStimu1, "en ms");
    Ligne(g1, 2, "Amplitude", bsSkinSpinEditAmplitudeStimu1, "en volt");
    bsSkinButton1 = new QPushButton(Tr("Mémoriser"), bsSkinGroupBoxStimu1);
    bsSkinButton1->setObjectName("bsSkinButton1");
    g1->addWidget(bsSkinButton1, 3, 0, 1, 3);
    v->addWidget(bsSkinGroupBoxStimu1);

    bsSkinGroupBoxStimu2 = new QGroupBox(Tr("Deuxième stimulation"), bsSkinGroupBox1);
    bsSkinGroupBoxStimu2->setObjectName("bsSkinGroupBoxStimu2");
    // An unticked group box disables its fields but keeps their values, so the second pulse comes
    // back as it was when ticked again.
    bsSkinGroupBoxStimu2->setCheckable(true);
    bsSkinGroupBoxStimu2->setChecked(false);
    auto* g2 = new QGridLayout(bsSkinGroupBoxStimu2);
    bsSkinSpinEditIntervalleStimu2 = Decimal(bsSkinGroupBoxStimu2, "bsSkinSpinEditIntervalleStimu2", 0.1, 100, 0.1, 1);
    bsSkinSpinEditDureeStimu2 = Decimal(bsSkinGroupBoxStimu2, "bsSkinSpinEditDureeStimu2", 0.1, 100, 0.1, 1);
    bsSkinSpinEditAmplitudeStimu2 = Decimal(bsSkinGroupBoxStimu2, "bsSkinSpinEditAmplitudeStimu2", 0, 10, 0.01, 2);
    Ligne(g2, 0, "Intervalle", bsSkinSpinEditIntervalleStimu2, "en ms");
    Ligne(g2, 1, "Durée", bsSkinSpinEditDureeStimu2, "en ms");
    Ligne(g2, 2, "Amplitude", bsSkinSpinEditAmplitudeStimu2, "en volt");
    v->addWidget(bsSkinGroupBoxStimu2);
    racine->addStretch(1);

    for (QDoubleSpinBox* s : {bsSkinSpinEditDelaiStimu1, bsSkinSpinEditDureeStimu1, bsSkinSpinEditAmplitudeStimu1,
                              bsSkinSpinEditIntervalleStimu2, bsSkinSpinEditDureeStimu2,
                              bsSkinSpinEditAmplitudeStimu2}) {
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { bsSkinSpinEditDelaiStimu1Change(); });
        // eventFilter casts the objects it watches to QDoubleSpinBox, the duration field excepted,
        // so install it only on fields of that type.
        s->installEventFilter(this);
    }
    connect(bsSkinGroupBoxStimu2, &QGroupBox::toggled, this, [this] { bsSkinSpinEditDelaiStimu1Change(); });
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { bsSkinButton1Click(); });
    connect(bsSkinSpinEditDureeTotal, &QSpinBox::valueChanged, this, [this] { bsSkinSpinEditDureeTotalChange(); });
    // Both signals are needed: valueChanged serves the arrows, while editingFinished ends a typed
    // entry, including one whose value needs no rounding.
    connect(bsSkinSpinEditDureeTotal, &QSpinBox::editingFinished, this, [this] { SortieDureeTotal(); });
    bsSkinSpinEditDureeTotal->installEventFilter(this);
    Init();
}

TFrameStimulationNerf::~TFrameStimulationNerf() = default;

void TFrameStimulationNerf::Init() {
    fParametreEtudeNerf->InitValeur();
    ParametreToIHTM();
    EditionEnCours = false;
}

// Returns true only when the key was replaced, which stops the original from reaching the field as
// well.
bool TFrameStimulationNerf::eventFilter(QObject* objet, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (objet == bsSkinSpinEditDureeTotal) {
            // Typing suspends the duration's rule until the field is left (Enter applies it at once).
            if (!k->text().isEmpty() && k->text()[0].isDigit()) EditionEnCours = true;
        } else if (k->text() == "," || k->text() == ".") {
            // Either key gives the current decimal separator.
            const QString sep = static_cast<QDoubleSpinBox*>(objet)->locale().decimalPoint();
            // The replacement goes through this same filter, but its text now equals the
            // separator, so it is not replaced again. With a comma locale, "." becomes "," and ","
            // passes untouched.
            if (k->text() != sep) {
                QKeyEvent remplace(QEvent::KeyPress, k->key(), k->modifiers(), sep);
                QCoreApplication::sendEvent(objet, &remplace);
                return true;
            }
        }
    }
    return QWidget::eventFilter(objet, e);
}

// The second pulse's values are copied even when it is switched off; DeuxiemeStimu alone tells
// whether it counts.
void TFrameStimulationNerf::IHTMToParametre() {
    TParametreEtudeNerf& p = *fParametreEtudeNerf;
    p.TempsTotal = bsSkinSpinEditDureeTotal->value();
    p.AjouterLesCourbes = bsSkinCheckRadioBoxAjouterLesCourbes->isChecked();
    p.DelaiStimu1 = bsSkinSpinEditDelaiStimu1->value();
    p.DureeStimu1 = bsSkinSpinEditDureeStimu1->value();
    p.AmplitudeStimu1 = bsSkinSpinEditAmplitudeStimu1->value();
    p.DeuxiemeStimu = bsSkinGroupBoxStimu2->isChecked();
    p.IntervalleStimu2 = bsSkinSpinEditIntervalleStimu2->value();
    p.DureeStimu2 = bsSkinSpinEditDureeStimu2->value();
    p.AmplitudeStimu2 = bsSkinSpinEditAmplitudeStimu2->value();
}

void TFrameStimulationNerf::ParametreToIHTM() {
    const TParametreEtudeNerf& p = *fParametreEtudeNerf;
    // Without this flag the first setValue could fire a handler that runs IHTMToParametre,
    // overwriting the rest of p with controls not yet filled.
    fChargement = true;
    // The spin box takes whole numbers from 10 to 100: 49.6 shows as 50 and 150 as 100.
    bsSkinSpinEditDureeTotal->setValue(static_cast<int>(std::lround(p.TempsTotal)));
    bsSkinCheckRadioBoxAjouterLesCourbes->setChecked(p.AjouterLesCourbes);
    // The pulse fields round to their decimals, so an amplitude of 0.123 V shows as 0.12, and the
    // next IHTMToParametre puts 0.12 in the record.
    bsSkinSpinEditDelaiStimu1->setValue(p.DelaiStimu1);
    bsSkinSpinEditDureeStimu1->setValue(p.DureeStimu1);
    bsSkinSpinEditAmplitudeStimu1->setValue(p.AmplitudeStimu1);
    bsSkinGroupBoxStimu2->setChecked(p.DeuxiemeStimu);
    bsSkinSpinEditIntervalleStimu2->setValue(p.IntervalleStimu2);
    bsSkinSpinEditDureeStimu2->setValue(p.DureeStimu2);
    bsSkinSpinEditAmplitudeStimu2->setValue(p.AmplitudeStimu2);
    fChargement = false;
}

std::string TFrameStimulationNerf::GetDataText() {
    // The controls are read first because changes made outside the nerve-study mode have not
    // reached the record yet.
    IHTMToParametre();
    return fParametreEtudeNerf->GetDataText();
}

void TFrameStimulationNerf::SetDataText(const std::string& aTexte) {
    fParametreEtudeNerf->SetDataText(aTexte);
    // The controls are filled silently, so loading a text prepares nothing; applying it takes a
    // separate call to bsSkinSpinEditDureeTotalChange.
    ParametreToIHTM();
}

void TFrameStimulationNerf::bsSkinSpinEditDelaiStimu1Change() {
    if (fChargement || !HoteAcquisition().EtudeDesNerfActif()) return;
    IHTMToParametre();
    // With false the host is not asked for a new stimulation curve; only bsSkinButton1Click passes
    // true.
    HoteAcquisition().PreparationAcquisitionEtudeDesNerf(false);
}

void TFrameStimulationNerf::bsSkinButton1Click() {
    if (!HoteAcquisition().EtudeDesNerfActif()) return;
    IHTMToParametre();
    HoteAcquisition().PreparationAcquisitionEtudeDesNerf(true);
}

void TFrameStimulationNerf::SortieDureeTotal() {
    // Cleared before setValue, whose valueChanged would otherwise be ignored by
    // bsSkinSpinEditDureeTotalChange.
    EditionEnCours = false;
    // Integer division rounds down: 47 / 10 * 10 gives 40. The setValue that follows applies it
    // through valueChanged; a typed 50 is already right and sends no signal, hence the direct
    // call.
    const int v = std::clamp(bsSkinSpinEditDureeTotal->value() / 10 * 10, 10, 100);
    if (v != bsSkinSpinEditDureeTotal->value())
        bsSkinSpinEditDureeTotal->setValue(v);
    else
        bsSkinSpinEditDureeTotalChange();
}

// Without an acquisition panel the points and period are left alone, but the record and the host
// are still brought up to date.
void TFrameStimulationNerf::bsSkinSpinEditDureeTotalChange() {
    if (EditionEnCours || fChargement || !HoteAcquisition().EtudeDesNerfActif()) return;
    TFrameAcquisition* f = FrameAcquisition;
    const double total = bsSkinSpinEditDureeTotal->value();
    if (f) {
        f->EditNbPoint->setText(TIndexCarteEstQ7OuQ7B() ? "100" : "1000");
        f->bsSkinTempsEditTe->SetValue(1e-6);
        // This frame counts in milliseconds and the panel in seconds: 50 becomes 0.05.
        f->EditDureeTotal->SetValue(total / 1000);
        // The period must be read after this call, not before, when the field still holds the 1e-6
        // just written.
        f->GereTrioPourCalculTe(nullptr);
        // The first pulse lasts at least one sample.
        const double te = f->bsSkinTempsEditTe->Valide() ? f->bsSkinTempsEditTe->Value() * 1000 : 0;
        // For 50 ms over 1000 points the period is 0.05 ms and the minimum stays 0.1; over 100
        // points it is 0.5 ms and becomes the minimum. If the current value is lower, raising it
        // fires the pulse handler, which prepares once before the end of this method.
        bsSkinSpinEditDureeStimu1->setMinimum(std::isfinite(te) && te > 0.1 ? te : 0.1);
        if (IManagerAcquisition* m = outilscarte::Manager())
            OleCheck(m->ParametreAcquisition(f->ByteVoieActive(), 2, 0, 0, 0, WB_FALSE, std::string(), std::string(),
                                             -1, f->CaseAjout->isChecked(), f->ByteSAActive()));
    }
    // Copied last, so that the record receives a first pulse already lengthened by the new
    // minimum.
    IHTMToParametre();
    HoteAcquisition().PreparationAcquisitionEtudeDesNerf(false);
}
