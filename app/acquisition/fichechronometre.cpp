/*
 * Measures elapsed time as the sum of the finished runs (Actu) and the current run, counted from
 * the tick value Debut. The timer tmr1 only refreshes the digits, and its being active is what
 * marks the stopwatch as running. BoutonGoClick stops and starts it, BoutonGoAvecAcquisitionClick
 * also launches an acquisition, and a flag remembers that launch so that TraiterAucuneVoieActive
 * can undo it. Saving writes the total in milliseconds; loading restores it with the stopwatch
 * stopped.
 */
#include "app/acquisition/fichechronometre.h"

#include "app/acquisition/hoteacquisition.h"
#include "app/widgets/panneauhorloge.h"
#include "core/base/langue/i18n.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// A steady clock, so changing the system time does not alter a measured run.
uint64_t TickSysteme() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

} // namespace

TFicheChronometre::TFicheChronometre(QWidget* parent) : TFicheBaseSkin(parent), TickCount(TickSysteme) {
    setObjectName("FicheChronometre");
    setWindowTitle(Tr("Chronomètre"));
    auto* v = new QVBoxLayout(this);
    pnl1 = new TPanneauHorloge(this);
    pnl1->setObjectName("pnl1");
    pnl1->setMinimumSize(140, 40);
    Digit7Segment = pnl1->Digits;
    Shape = pnl1->Points;
    v->addWidget(pnl1, 1);
    auto* b = new QHBoxLayout;
    bsSkinButton1 = new QPushButton(Tr("Mise à zéro"), this);
    bsSkinButton1->setObjectName("bsSkinButton1");
    BoutonGo = new QPushButton(Tr("Départ"), this);
    BoutonGo->setObjectName("BoutonGo");
    BoutonGoAvecAcquisition = new QPushButton(Tr("Départ et Acquisition"), this);
    BoutonGoAvecAcquisition->setObjectName("BoutonGoAvecAcquisition");
    for (QPushButton* p : {bsSkinButton1, BoutonGo, BoutonGoAvecAcquisition}) {
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    v->addLayout(b);
    tmr1 = new QTimer(this);
    // The period sets only how often the digits are refreshed. Time comes from TickCount, so late
    // or missed ticks lose nothing.
    tmr1->setInterval(100);
    connect(tmr1, &QTimer::timeout, this, [this] { tmr1Timer(); });
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { bsSkinButton1Click(); });
    connect(BoutonGo, &QPushButton::clicked, this, [this] { BoutonGoClick(true); });
    connect(BoutonGoAvecAcquisition, &QPushButton::clicked, this, [this] { BoutonGoAvecAcquisitionClick(); });
    resize(360, 160);
    Maj(0);
}

bool TFicheChronometre::EnMarche() const { return tmr1->isActive(); }

uint64_t TFicheChronometre::Ecoule() const {
    if (!EnMarche()) return Actu;
    const uint64_t t = TickCount();
    // With Actu 5000, Debut 12000 and a tick of 14500 the result is 5000 + 2500 = 7500 ms. A tick
    // below Debut would wrap round in unsigned arithmetic, so that run then counts for nothing.
    return t >= Debut ? Actu + (t - Debut) : Actu;
}

std::array<int, 6> TFicheChronometre::Chiffres() const { return pnl1->Chiffres(); }

// The division drops the fraction: 7999 ms is shown as 7 seconds.
void TFicheChronometre::Maj(uint64_t aMs) { pnl1->Affiche(aMs / 1000); }

void TFicheChronometre::tmr1Timer() { Maj(Ecoule()); }

void TFicheChronometre::Demarre() {
    // Actu is left alone, so a new start continues from the time already accumulated.
    Debut = TickCount();
    tmr1->start();
    BoutonGoAvecAcquisition->setVisible(false);
    BoutonGo->setText(Tr("Stop"));
}

void TFicheChronometre::BoutonGoClick(bool parUtilisateur) {
    const bool enMarche = EnMarche();
    if (enMarche || !parUtilisateur) {
        // Must come before the timer stops: once it is inactive, Ecoule returns the old Actu and
        // the current run would be lost.
        if (enMarche) Actu = Ecoule();
        tmr1->stop();
        FLancementAcquisitionEtChronometre = false;
        BoutonGoAvecAcquisition->setVisible(true);
        BoutonGo->setText(Tr("Départ"));
        Maj(Actu);
        // A click also ends the acquisition in progress, through the program's stop path.
        if (parUtilisateur) HoteAcquisition().ArreteAcquisition();
    } else {
        Demarre();
    }
    HoteAcquisition().RendFocus();
}

void TFicheChronometre::BoutonGoAvecAcquisitionClick() {
    // Set before the launch, so that TraiterAucuneVoieActive already finds it if it is called
    // while the acquisition is starting. A stopwatch that is already running keeps its current
    // run.
    FLancementAcquisitionEtChronometre = true;
    if (!EnMarche()) Demarre();
    HoteAcquisition().RendFocus();
    HoteAcquisition().LanceAcquisition();
}

void TFicheChronometre::bsSkinButton1Click() {
    Actu = 0;
    // Moving the origin lets a running stopwatch go on counting from zero; a stopped one gets a
    // new origin in Demarre anyway.
    Debut = TickCount();
    Maj(0);
}

void TFicheChronometre::TraiterAucuneVoieActive() {
    // A stopwatch started on its own is not touched. Otherwise it is stopped first, which puts the
    // run into Actu, and then reset to zero.
    if (!FLancementAcquisitionEtChronometre || !EnMarche()) return;
    BoutonGoClick(false);
    bsSkinButton1Click();
}

void TFicheChronometre::Clear() {
    TFicheBaseSkin::Clear();
    Debut = 0;
    Actu = 0;
    tmr1->stop();
    FLancementAcquisitionEtChronometre = false;
    BoutonGoAvecAcquisition->setVisible(true);
    BoutonGo->setText(Tr("Départ"));
    Maj(0);
}

void TFicheChronometre::Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) {
    ParametreFenetre.Data = std::to_string(Ecoule());
    TFicheBaseSkin::Ecrire(aNomfichier, aTag, aRewrite);
}

void TFicheChronometre::Lire(const std::string& aTexte, const std::string& aTag) {
    // Emptied first, so that a time left by an earlier Ecrire is not taken for one read from the
    // document.
    ParametreFenetre.Data.clear();
    TFicheBaseSkin::Lire(aTexte, aTag);
    const std::string& d = ParametreFenetre.Data;
    if (d.empty()) return;
    uint64_t v = 0;
    const auto [fin, err] = std::from_chars(d.data(), d.data() + d.size(), v);
    // The whole text must be digits that fit 64 bits: "12.5" stops at the point and is refused.
    // The check comes before the stopwatch's own state is changed.
    if (err != std::errc() || fin != d.data() + d.size())
        throw std::runtime_error(i18n::_("Le temps du chronomètre n'est pas un nombre entier de millisecondes"));
    tmr1->stop();
    FLancementAcquisitionEtChronometre = false;
    BoutonGoAvecAcquisition->setVisible(true);
    BoutonGo->setText(Tr("Départ"));
    Actu = v;
    Maj(Actu);
}

void TFicheChronometre::closeEvent(QCloseEvent* e) {
    // False stops the run and keeps its time in Actu, without stopping the acquisition or starting
    // a stopped stopwatch.
    BoutonGoClick(false);
    TFicheBaseSkin::closeEvent(e);
}

void TFicheChronometre::pnl1Resize() { pnl1->Dispose(); }
