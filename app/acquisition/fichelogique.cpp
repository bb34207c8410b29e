/*
 * Drives two card windows: one for the logic lines of ports B and C, one for the timer/counter.
 * Both ask a replaceable provider for the card at each use instead of keeping it. In the first,
 * user clicks send directions and values to the card, while a 100 ms poll brings port B's values
 * back to the boxes. In the second, Start sends the settings and launches the measurement, then a
 * poll waits for the result, which ResultatTimer converts for display. Logic calls do nothing
 * without a suitable card; timer calls raise an error.
 */
#include "app/acquisition/fichelogique.h"

#include "app/graph/tempsedit.h"
#include "app/main/erreursapplication.h"
#include "app/main/fichemainbase.h"
#include "app/main/questionneur.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/flottant.h"
#include "core/program/cartes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Default provider of both windows; it runs again at each request, so the card is looked up
// afresh.
ComPtr<ICarte> CarteProgramme() { return ComPtr<ICarte>(GetInstanceCarte()); }

// The bits of the boxes from..from+n-1 (box from+k gives 2^k).
int32_t Bits(const std::array<QCheckBox*, 8>& cases, size_t de, size_t n) {
    // Counts from the first box of the range, not from box 0: with boxes 5 and 7 ticked, de = 4
    // and n = 4 give 2 + 8 = 10.
    int32_t v = 0;
    for (size_t k = 0; k < n; ++k)
        if (cases[de + k]->isChecked()) v |= 1 << k;
    return v;
}

void Coche(const std::array<QCheckBox*, 8>& cases, size_t de, size_t n, int32_t v) {
    // The inverse of Bits: 10 written from box 4 ticks boxes 5 and 7 and clears 4 and 6.
    // setChecked does not emit clicked, so showing a value read from the card does not write it
    // back.
    for (size_t k = 0; k < n; ++k) cases[de + k]->setChecked((v >> k) & 1);
}

} // namespace

// ---- logic lines

TFicheLogique::TFicheLogique(QWidget* parent)
    : TFicheBaseSkin(parent), FournisseurCarte(CarteProgramme), ModeAvance([] { return TFicheMainBase::ModeExpert; }) {
    setObjectName("FicheLogique");
    setProperty("ContexteAide", 8170);
    setWindowTitle(Tr("Entrée/Sortie Logique"));
    auto* v = new QVBoxLayout(this);
    GroupBoxPortB = new QGroupBox(Tr("Port B"), this);
    auto* gb = new QVBoxLayout(GroupBoxPortB);
    auto* valeurB = new QGroupBox(Tr("Valeur"), GroupBoxPortB);
    auto* hb = new QHBoxLayout(valeurB);
    for (size_t i = 0; i < 8; ++i) {
        CasePortBBit[i] = new QCheckBox(QString(" %1").arg(i), valeurB);
        CasePortBBit[i]->setObjectName(QString("CasePortBBit%1").arg(i));
        hb->addWidget(CasePortBBit[i]);
        // Connected to clicked rather than toggled, so only the user's action reaches the card,
        // not a box set by the program.
        connect(CasePortBBit[i], &QCheckBox::clicked, this, [this] { CasePortBClick(); });
    }
    gb->addWidget(valeurB);
    auto* sens = new QHBoxLayout;
    auto paire = [&](QRadioButton*& sortie, QRadioButton*& entree, const char* texteSortie, const char* texteEntree,
                     const char* nomSortie, const char* nomEntree) {
        // Each pair has its own group box: radio buttons exclude each other among siblings, so the
        // two halves of the port keep separate directions.
        auto* g = new QGroupBox(Tr("Sens"), GroupBoxPortB);
        auto* l = new QVBoxLayout(g);
        sortie = new QRadioButton(Tr(texteSortie), g);
        sortie->setObjectName(nomSortie);
        entree = new QRadioButton(Tr(texteEntree), g);
        entree->setObjectName(nomEntree);
        entree->setChecked(true);
        l->addWidget(sortie);
        l->addWidget(entree);
        sens->addWidget(g);
        for (QRadioButton* r : {sortie, entree})
            connect(r, &QRadioButton::clicked, this, [this] { CaseSensPortBClick(); });
    };
    paire(CaseSensPortBBit03, CasePortBBit03Entree, N_(" Bits 0 à 3 en Sortie"), N_(" Bits 0 à 3 en Entrée"),
          "CaseSensPortBBit03", "CasePortBBit03Entree");
    paire(CaseSensPortBBit47, CasePortBBit47Entree, N_(" Bits 4 à 7 en Sortie"), N_(" Bits 4 à 7 en Entrée"),
          "CaseSensPortBBit47", "CasePortBBit47Entree");
    gb->addLayout(sens);
    v->addWidget(GroupBoxPortB);

    GroupBoxPortC = new QGroupBox(Tr("Port C"), this);
    GroupBoxPortC->setObjectName("GroupBoxPortC");
    auto* gc = new QVBoxLayout(GroupBoxPortC);
    auto* valeurC = new QGroupBox(Tr("Valeur"), GroupBoxPortC);
    auto* hc = new QHBoxLayout(valeurC);
    auto* sensC = new QGroupBox(Tr("Sens"), GroupBoxPortC);
    auto* gsc = new QGridLayout(sensC);
    for (size_t i = 0; i < 8; ++i) {
        CasePortCBit[i] = new QCheckBox(QString(" %1").arg(i), valeurC);
        CasePortCBit[i]->setObjectName(QString("CasePortCBit%1").arg(i));
        hc->addWidget(CasePortCBit[i]);
        connect(CasePortCBit[i], &QCheckBox::clicked, this, [this] { CasePortCClick(); });
        CaseSensPortCBit[i] = new QCheckBox(Tr(N_(" Bit %1 en sortie")).arg(i), sensC);
        CaseSensPortCBit[i]->setObjectName(QString("CaseSensPortCBit%1").arg(i));
        gsc->addWidget(CaseSensPortCBit[i], static_cast<int>(i % 4), static_cast<int>(i / 4));
        connect(CaseSensPortCBit[i], &QCheckBox::clicked, this, [this] { CaseSensPortCClick(); });
    }
    gc->addWidget(valeurC);
    gc->addWidget(sensC);
    v->addWidget(GroupBoxPortC);
    v->addStretch(1);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Both halves start as inputs, so their value boxes are greyed from the outset; the next line
    // does the same for port C.
    EtatBoutonsPortB();
    for (size_t i = 0; i < 8; ++i) CasePortCBit[i]->setEnabled(false);
    resize(420, 237);
}

// Gives the card only if it is present, its Infos call succeeds and it reports at least one logic
// block. In the other cases the pointer is null, which the callers take as "do nothing".
ComPtr<ICarte> TFicheLogique::CarteLogique() const {
    ComPtr<ICarte> c = FournisseurCarte ? FournisseurCarte() : ComPtr<ICarte>();
    if (!c) return {};
    WordBool present = WB_FALSE;
    if (Failed(c->Present(&present)) || !present) return {};
    TInfos infos;
    if (Failed(c->Infos(&infos)) || infos.NombreLogique <= 0) return {};
    return c;
}

// Blocks 0 and 1 are bits 0-3 and 4-7 of port B, and block 2 is the whole of port C. Null without
// a suitable card, so the result must be tested; a failed Logiques call goes through OleCheck
// instead.
ComPtr<ILogiques> TFicheLogique::Bloc(int32_t index) const {
    ComPtr<ICarte> c = CarteLogique();
    ComPtr<ILogiques> l;
    if (c) OleCheck(c->Logiques(index, l.Put()));
    return l;
}

bool TFicheLogique::PortCUtilisable() const {
    ComPtr<ICarte> c = CarteLogique();
    TInfos infos;
    // Port C is block index 2, so at least three blocks must be usable.
    return c && Succeeded(c->Infos(&infos)) && infos.NombreBlocLogiqueUtilisable > 2;
}

void TFicheLogique::Configure() {
    ComPtr<ICarte> c = CarteLogique();
    TInfos infos;
    // Port C is shown only when the card has three blocks and advanced mode is on. The tests are
    // chained so that infos is read only after a successful call.
    const bool avecC = c && Succeeded(c->Infos(&infos)) && infos.NombreLogique >= 3 && ModeAvance && ModeAvance();
    GroupBoxPortC->setVisible(avecC);
    resize(width(), avecC ? 420 : 237);
    GroupBoxPortB->setEnabled(c != nullptr);
    GroupBoxPortC->setEnabled(c != nullptr);
}

void TFicheLogique::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    // Done at each showing, so a card or a mode changed in the meantime is taken into account
    // before polling starts.
    Configure();
    Timer1->start();
}

void TFicheLogique::closeEvent(QCloseEvent* e) {
    Timer1->stop();
    TFicheBaseSkin::closeEvent(e);
}

void TFicheLogique::EtatBoutonsPortB() {
    // Only an output half can be ticked by the user. The boxes of an input half are disabled but
    // still show the values read.
    for (size_t i = 0; i < 8; ++i)
        CasePortBBit[i]->setEnabled(i < 4 ? CaseSensPortBBit03->isChecked() : CaseSensPortBBit47->isChecked());
}

void TFicheLogique::CaseSensPortBClick() {
    if (StopEvent2) return;
    StopEvent2 = true;
    EtatBoutonsPortB();
    StopEvent2 = false;
    ValiderSensPortB();
}

void TFicheLogique::ValiderSensPortB() {
    ComPtr<ILogiques> b0 = Bloc(0), b1 = Bloc(1);
    if (!b0 || !b1) return;
    OleCheck(b0->Set_Direction(CaseSensPortBBit03->isChecked() ? 1 : 0));
    OleCheck(b1->Set_Direction(CaseSensPortBBit47->isChecked() ? 1 : 0));
    // The boxes first take the values read from the card, and these are then written back. Writing
    // first would send whatever the boxes last showed to lines that have just become outputs.
    ValiderDataPortBRead();
    ValiderDataPortBWrite();
}

void TFicheLogique::ValiderDataPortBWrite() {
    // StopEvent is set while the poll fills the boxes; nothing is written to the card during that
    // time.
    if (StopEvent) return;
    ComPtr<ILogiques> b0 = Bloc(0), b1 = Bloc(1);
    if (!b0 || !b1) return;
    OleCheck(b0->Set_Valeur(Bits(CasePortBBit, 0, 4)));
    // Block 1 has its own bits 0-3, so box 4 is sent as 1 and box 7 as 8.
    OleCheck(b1->Set_Valeur(Bits(CasePortBBit, 4, 4)));
}

void TFicheLogique::ValiderDataPortBRead() {
    ComPtr<ILogiques> b0 = Bloc(0), b1 = Bloc(1);
    if (!b0 || !b1) return;
    int32_t v0 = 0, v1 = 0;
    OleCheck(b0->Get_Valeur(&v0));
    OleCheck(b1->Get_Valeur(&v1));
    Coche(CasePortBBit, 0, 4, v0);
    Coche(CasePortBBit, 4, 4, v1);
}

void TFicheLogique::CasePortBClick() { ValiderDataPortBWrite(); }

void TFicheLogique::Timer1Timer() {
    // Skips a tick that arrives during a read or while the window is hidden. StopEvent is cleared
    // even after a failed read, because the exception is caught before that line; otherwise
    // polling and writing would stay blocked.
    if (StopEvent || !isVisible()) return;
    StopEvent = true;
    try {
        ValiderDataPortBRead();
    } catch (const std::exception&) {
        // A card that stopped answering: the next poll tries again.
    }
    StopEvent = false;
}

void TFicheLogique::CaseSensPortCClick() {
    // A value can be set only on a line configured as an output, here line by line rather than by
    // halves as on port B.
    for (size_t i = 0; i < 8; ++i) CasePortCBit[i]->setEnabled(CaseSensPortCBit[i]->isChecked());
    ValiderSensPortC();
}

void TFicheLogique::ValiderSensPortC() {
    if (!PortCUtilisable()) return;
    ComPtr<ILogiques> b2 = Bloc(2);
    if (!b2) return;
    OleCheck(b2->Set_DirectionBitABit(Bits(CaseSensPortCBit, 0, 8)));
    ValiderDataPortCRead();
    ValiderDataPortCWrite();
}

void TFicheLogique::ValiderDataPortCWrite() {
    if (StopEvent || !PortCUtilisable()) return;
    if (ComPtr<ILogiques> b2 = Bloc(2)) OleCheck(b2->Set_Valeur(Bits(CasePortCBit, 0, 8)));
}

void TFicheLogique::ValiderDataPortCRead() {
    if (!PortCUtilisable()) return;
    ComPtr<ILogiques> b2 = Bloc(2);
    if (!b2) return;
    int32_t v = 0;
    OleCheck(b2->Get_Valeur(&v));
    Coche(CasePortCBit, 0, 8, v);
}

void TFicheLogique::CasePortCClick() { ValiderDataPortCWrite(); }

void TFicheLogique::Clear() {
    TFicheBaseSkin::Clear();
    // Checking the input button unchecks its partner. As setChecked emits no clicked, the value
    // boxes have to be greyed explicitly below, and these changes are not sent to the card.
    CasePortBBit03Entree->setChecked(true);
    CasePortBBit47Entree->setChecked(true);
    for (QCheckBox* c : CaseSensPortCBit) c->setChecked(false);
    EtatBoutonsPortB();
    for (QCheckBox* c : CasePortCBit) c->setEnabled(false);
}

// ---- timer / counter

double DelaiAntiRebond(int index) {
    // In seconds, in the order of the entries of bsSkinComboBoxHysteresis, so both lists must
    // change together: index 1, "100 ns", gives 1e-7. The first entry and the blank last one give
    // 0, as does an index out of range such as -1 for no selection.
    static const double delais[] = {0, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 0.1, 0};
    return index >= 0 && index < 9 ? delais[index] : 0;
}

double ResultatTimer(double brut, bool compteur, bool enFrequence, bool premierMontant, bool premierDescendant,
                     double tempsComptage) {
    // Without the frequency option the card's figure is returned as it is, whatever the mode.
    if (!enFrequence) return brut;
    if (compteur) {
        double r = brut / tempsComptage;
        // A signal has two edges per period, so counting both doubles the count: 2000 edges in 2 s
        // make 1000 per second, hence 500 Hz.
        if (premierMontant && premierDescendant) r /= 2;
        return r;
    }
    double r = brut;
    // A zero or negative duration is left unconverted, which avoids a division by zero.
    if (r > 0) r = 1 / r;
    // Here the flags say whether the start and the stop are on a rising edge. If they differ, only
    // half a period of a symmetrical signal was timed: 0.0005 s gives 2000, halved to 1000 Hz. If
    // they are equal, the duration is a full period.
    if (premierMontant != premierDescendant) r /= 2;
    return r;
}

TFicheTimer::TFicheTimer(QWidget* parent) : TFicheBaseSkin(parent), FournisseurCarte(CarteProgramme) {
    setObjectName("FicheTimer");
    setWindowTitle(Tr("Chronomètre / Compteur"));
    auto* v = new QVBoxLayout(this);
    bsSkinPageControlMode = new QTabWidget(this);
    bsSkinPageControlMode->setObjectName("bsSkinPageControlMode");
    bsSkinPageControlMode->addTab(new QWidget, Tr("Chronomètre"));
    auto* compteur = new QWidget;
    auto* lc = new QVBoxLayout(compteur);
    auto* gt = new QGroupBox(Tr("Temps de comptage"), compteur);
    auto* lt = new QVBoxLayout(gt);
    EditDureeComptage = new TbsSkinTempsEdit(gt);
    EditDureeComptage->setObjectName("EditDureeComptage");
    EditDureeComptage->SetValue(1);
    lt->addWidget(EditDureeComptage);
    lc->addWidget(gt);
    bsSkinPageControlMode->addTab(compteur, Tr("Compteur"));
    v->addWidget(bsSkinPageControlMode);
    auto groupe = [&](QGroupBox*& g, std::array<QRadioButton*, 2>& items, const char* nom, int coche) {
        g = new QGroupBox(this);
        g->setObjectName(nom);
        auto* l = new QVBoxLayout(g);
        for (size_t i = 0; i < 2; ++i) {
            items[i] = new QRadioButton(g);
            items[i]->setObjectName(QString("%1Item%2").arg(nom).arg(i));
            l->addWidget(items[i]);
        }
        items[static_cast<size_t>(coche)]->setChecked(true);
        v->addWidget(g);
    };
    groupe(RadioGroupRising, ItemsRising, "RadioGroupRising", 0);
    // With item 0 above and item 1 here, the stopwatch runs by default from a rising to a falling
    // edge, and the counter counts rising edges only.
    groupe(RadioGroupFalling, ItemsFalling, "RadioGroupFalling", 1);
    auto* b = new QHBoxLayout;
    BoutonStart = new QPushButton(Tr("Départ"), this);
    BoutonStart->setObjectName("BoutonStart");
    BoutonStop = new QPushButton(Tr("Arrete"), this);
    BoutonStop->setObjectName("BoutonStop");
    BoutonStop->setEnabled(false);
    b->addWidget(BoutonStart);
    b->addWidget(BoutonStop);
    v->addLayout(b);
    auto* res = new QGroupBox(Tr("Résultat"), this);
    auto* lr = new QHBoxLayout(res);
    bsSkinStdLabelResultat = new QLabel("---", res);
    bsSkinStdLabelResultat->setObjectName("bsSkinStdLabelResultat");
    bsSkinCheckRadioBoxFreq = new QCheckBox(Tr(" En fréquence"), res);
    bsSkinCheckRadioBoxFreq->setObjectName("bsSkinCheckRadioBoxFreq");
    lr->addWidget(bsSkinStdLabelResultat, 1);
    lr->addWidget(bsSkinCheckRadioBoxFreq);
    v->addWidget(res);
    auto* ar = new QGroupBox(Tr("Anti - Rebond"), this);
    auto* la = new QHBoxLayout(ar);
    bsSkinComboBoxHysteresis = new QComboBox(ar);
    bsSkinComboBoxHysteresis->setObjectName("bsSkinComboBoxHysteresis");
    for (const char* t : {N_("Aucun   :F>10Mhz"), "100 ns  :F<10 Mhz", "1 µs      :F<1 Mhz", "10 µs    :F<100 Khz",
                          "100 µs  :F<10 Khz", "1 ms     :F<1 Khz", "10 ms   :F<100 hz", "100 ms :F<10 hz", ""})
        bsSkinComboBoxHysteresis->addItem(QString::fromUtf8(t));
    bsSkinComboBoxHysteresis->setCurrentIndex(1);
    la->addWidget(bsSkinComboBoxHysteresis);
    v->addWidget(ar);
    TimerAttenteFin = new QTimer(this);
    TimerAttenteFin->setInterval(100);
    // A card failure is reported, the buttons left as they were set.
    connect(TimerAttenteFin, &QTimer::timeout, this, [this] { ExecuteRapporte([this] { TimerAttenteFinTimer(); }); });
    connect(bsSkinPageControlMode, &QTabWidget::currentChanged, this, [this] { bsSkinPageControlModeChange(); });
    connect(BoutonStart, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { BoutonStartClick(); }); });
    connect(BoutonStop, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { BoutonStopClick(); }); });
    // The tabs were added before the signal was connected, so the radio button texts have to be
    // set once by hand.
    bsSkinPageControlModeChange();
}

ComPtr<ITimers> TFicheTimer::Timer0() const {
    ComPtr<ICarte> c = FournisseurCarte ? FournisseurCarte() : ComPtr<ICarte>();
    ComPtr<ITimers> t;
    if (c) OleCheck(c->Timers(0, t.Put()));
    // Raises instead of returning null, so callers can use the timer without a test.
    if (!t) throw std::runtime_error(i18n::_("La carte n'a pas de timer"));
    return t;
}

void TFicheTimer::bsSkinPageControlModeChange() {
    const bool compteur = bsSkinPageControlMode->currentIndex() == 1;
    RadioGroupRising->setTitle(Tr(compteur ? "Compte les fronts montants" : "Déclenche le chronomètre sur..."));
    RadioGroupFalling->setTitle(Tr(compteur ? "Compte les fronts descendant" : "Arrête le chronomètre sur..."));
    // The same buttons serve both modes and only their texts change. The checked item is kept when
    // the tab changes, so its meaning changes with it: item 0 of the second group is "front
    // montant" for the stopwatch and "oui" for the counter.
    for (auto* items : {&ItemsRising, &ItemsFalling}) {
        (*items)[0]->setText(Tr(compteur ? "oui" : "front montant"));
        (*items)[1]->setText(Tr(compteur ? "Non" : "front descendant"));
    }
}

void TFicheTimer::BoutonStartClick() {
    // The buttons are switched before the first card call. If a call fails, Stop stays available
    // and BoutonStopClick brings the window back to its ready state.
    BoutonStart->setEnabled(false);
    BoutonStop->setEnabled(true);
    ComPtr<ITimers> t = Timer0();
    const bool compteur = bsSkinPageControlMode->currentIndex() == 1;
    OleCheck(t->Set_Mode(compteur ? 1 : 0));
    OleCheck(t->Set_Hysteresis(DelaiAntiRebond(bsSkinComboBoxHysteresis->currentIndex())));
    OleCheck(t->Set_FrontMontant(ToWordBool(ItemsRising[0]->isChecked())));
    // The item that means true depends on the mode: for the counter it is item 0, "oui", and for
    // the stopwatch item 1, "front descendant".
    OleCheck(t->Set_FrontDescendant(ToWordBool(compteur ? ItemsFalling[0]->isChecked() : ItemsFalling[1]->isChecked())));
    OleCheck(t->Set_TempsComptage(EditDureeComptage->Value()));
    bsSkinStdLabelResultat->setText(Tr("En Cours..."));
    // Reset and start come after the settings, and the poll begins only once the card has accepted
    // the start.
    OleCheck(t->RAZ());
    OleCheck(t->Depart());
    TimerAttenteFin->start();
}

void TFicheTimer::TimerAttenteFinTimer() {
    ComPtr<ITimers> t;
    try {
        t = Timer0();
    } catch (const std::exception&) {
        // Stopped before the error goes on to be reported; otherwise the same message would come
        // back every 100 ms.
        TimerAttenteFin->stop();
        throw;
    }
    WordBool pret = WB_FALSE;
    OleCheck(t->Get_EnCours(&pret));
    // Going by its use here, a true value means that the result can be read; while it is false,
    // the next tick asks again.
    if (!pret) return;
    TimerAttenteFin->stop();
    OleCheck(t->Arret());
    double brut = 0;
    OleCheck(t->Get_Resultat(&brut));
    // The frequency box is read when the measurement ends, so it can still be ticked while one is
    // running. ItemsFalling[0] is passed in both modes, which is the sense ResultatTimer expects:
    // falling edges counted, or a stop on a rising edge.
    const double r = ResultatTimer(brut, bsSkinPageControlMode->currentIndex() == 1, bsSkinCheckRadioBoxFreq->isChecked(),
                                   ItemsRising[0]->isChecked(), ItemsFalling[0]->isChecked(), EditDureeComptage->Value());
    bsSkinStdLabelResultat->setText(QString::fromStdString(FloatToStr(r)));
    BoutonStart->setEnabled(true);
    BoutonStop->setEnabled(false);
}

void TFicheTimer::BoutonStopClick() {
    // The poll, the label and the buttons are dealt with before the card is called, so the window
    // is ready for a new start even if that call fails.
    TimerAttenteFin->stop();
    bsSkinStdLabelResultat->setText("---");
    BoutonStart->setEnabled(true);
    BoutonStop->setEnabled(false);
    OleCheck(Timer0()->Arret());
}

void TFicheTimer::closeEvent(QCloseEvent* e) {
    // Ends the polling, so that no later tick shows a result or reports an error for a closed
    // window.
    TimerAttenteFin->stop();
    TFicheBaseSkin::closeEvent(e);
}
