/*
 * Shows a live spectrum: a 50 ms timer calls Rafraichir, which has Traceur draw, and Traceur gets
 * its samples through the Lecteur callback, Lire, which runs the driver call on a worker thread
 * with a time limit. Geler, the show and hide events and a failed reading all act on that timer,
 * which is meant to run while the window is visible and not frozen. Traceur's arrays are the
 * shared state: Exporter copies its current index range from them into the document once the
 * picture is frozen.
 */
#include "app/instruments/fichespectretempsreel.h"

#include "app/graph/servicesgraphe.h"
#include "app/instruments/frameacquisitionspec.h"
#include "app/main/dialoguefichier.h"
#include "app/main/erreursapplication.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "drivers/serie/appelpilote.h"
#include "drivers/serie/gestionpiloteappareilserie.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/safecall.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Both identifiers serve the plotter's axes and the exported curve, so the two agree on their
// units.
constexpr const char* UniteLongueurOnde = "{68EA46E0-24D3-4B85-8A00-D44E1824ECB0}";
constexpr const char* UniteNulle = "{00000000-0000-0000-0000-000000000000}";

// What one reading brings back from the driver's worker thread.
struct TLecture {
    // Sized in advance for the largest spectrum, because the driver writes through bare pointers.
    // Lu stays false when no instrument is present or the reading gives nothing.
    std::vector<double> Y = std::vector<double>(NbPointsSpectreMax, 0.0);
    std::vector<double> X = std::vector<double>(NbPointsSpectreMax, 0.0);
    int32_t Temps = 0, Points = 0;
    WordBool Saturation = 0;
    bool Lu = false;
};

QPushButton* Bouton(QWidget* parent, const char* texte, const char* nom, bool basculant = false) {
    auto* b = new QPushButton(Tr(texte), parent);
    b->setObjectName(nom);
    b->setAutoDefault(false);
    b->setCheckable(basculant);
    return b;
}
} // namespace

TFicheSpectreTempsReel::TFicheSpectreTempsReel(QWidget* parent) : TFicheBaseSkin(parent) {
    setObjectName("FicheSpectreTempsReel");
    setWindowTitle(Tr("Spectrographie"));
    resize(900, 620);
    auto* v = new QVBoxLayout(this);
    LabelLegendeY = new QLabel(this);
    LabelLegendeY->setObjectName("LabelLegendeY");
    v->addWidget(LabelLegendeY);
    ImageSpectre = new TImageSpectre(this);
    ImageSpectre->setObjectName("ImageSpectre");
    ImageSpectre->setMinimumSize(400, 250);
    v->addWidget(ImageSpectre, 1);
    auto* legendes = new QHBoxLayout;
    LabelReticuleX = new QLabel(this);
    LabelReticuleX->setObjectName("LabelReticuleX");
    LabelReticuleY = new QLabel(this);
    LabelReticuleY->setObjectName("LabelReticuleY");
    LabelLegendeX = new QLabel(this);
    LabelLegendeX->setObjectName("LabelLegendeX");
    legendes->addWidget(LabelReticuleX);
    legendes->addWidget(LabelReticuleY);
    legendes->addStretch(1);
    legendes->addWidget(LabelLegendeX);
    v->addLayout(legendes);
    ImageBande = new TImageSpectre(this);
    ImageBande->setObjectName("ImageBande");
    ImageBande->setFixedHeight(40);
    v->addWidget(ImageBande);

    auto* reglages = new QHBoxLayout;
    reglages->addWidget(new QLabel(Tr("Temps d'intégration"), this));
    SpinTempsIntegration = new QSpinBox(this);
    SpinTempsIntegration->setObjectName("SpinTempsIntegration");
    // Range and value are set before valueChanged is connected, so the plotter first hears of the
    // starting 100 in showEvent.
    SpinTempsIntegration->setRange(6, 2000);
    SpinTempsIntegration->setValue(100);
    reglages->addWidget(SpinTempsIntegration);
    CaseAuto = new QCheckBox(Tr(" Auto"), this);
    CaseAuto->setObjectName("CaseAuto");
    reglages->addWidget(CaseAuto);
    LabelSaturation = new QLabel(Tr("Saturation"), this);
    LabelSaturation->setObjectName("LabelSaturation");
    // Its own background too: red text on a skin's beige is not readable.
    LabelSaturation->setStyleSheet("color: #B00000; background-color: #FFFFFF;");
    LabelSaturation->hide();
    reglages->addWidget(LabelSaturation);
    reglages->addStretch(1);
    v->addLayout(reglages);

    auto* boutons = new QHBoxLayout;
    BoutonCalibrer = Bouton(this, N_("Calibrer sur le spectre"), "BoutonCalibrer");
    BoutonPleineEchelle = Bouton(this, N_("Pleine échelle"), "BoutonPleineEchelle");
    BoutonReticule = Bouton(this, "Réticule", "BoutonReticule", true);
    BoutonGel = Bouton(this, N_("Geler"), "BoutonGel", true);
    BoutonExporter = Bouton(this, N_("Exporter le spectre dans Pirox"), "BoutonExporter");
    BoutonExporter->setEnabled(false);
    BoutonCorrection = Bouton(this, N_("Correction"), "BoutonCorrection");
    BoutonVisionHumaine = Bouton(this, N_("Vision humaine"), "BoutonVisionHumaine", true);
    for (QPushButton* b : {BoutonCalibrer, BoutonPleineEchelle, BoutonReticule, BoutonGel, BoutonExporter,
                           BoutonCorrection, BoutonVisionHumaine})
        boutons->addWidget(b);
    v->addLayout(boutons);

    GroupePhotometrie = new QGroupBox(Tr("Photométrie"), this);
    auto* gp = new QGridLayout(GroupePhotometrie);
    gp->addWidget(new QLineEdit(GroupePhotometrie), 0, 0);
    gp->addWidget(new QPushButton(Tr("Etalonner"), GroupePhotometrie), 0, 1);
    gp->addWidget(new QLineEdit(GroupePhotometrie), 1, 0);
    gp->addWidget(new QPushButton(Tr("Set Ampli"), GroupePhotometrie), 1, 1);
    gp->addWidget(new QLabel(GroupePhotometrie), 2, 0, 1, 2);
    GroupePhotometrie->hide();
    v->addWidget(GroupePhotometrie);

    Traceur.FLegende_X = i18n::_("Longueur d'onde");
    Traceur.FLegende_Y = i18n::_("Irradiance relative (U.A.)");
    Traceur.FReticule_X = Traceur.FLegende_X + " %s";
    Traceur.FReticule_Y = Traceur.FLegende_Y + " %s";
    Traceur.FUnite_X = UniteLongueurOnde;
    Traceur.FUnite_Y = UniteNulle;
    Traceur.FPrecisionX = 0;
    Traceur.FPrecisionY = 1;
    Traceur.fReticuleActif = false;
    Traceur.fMesureActive = true;
    // The callback captures this and so must not outlive the window; the destructor empties it.
    Traceur.Lecteur = [this](double* y, double* x, int32_t& t, int32_t& n, bool g, int16_t& s) {
        return Lire(y, x, t, n, g, s);
    };
    Traceur.LiaisonIHM(ImageSpectre, ImageBande, LabelLegendeY, LabelLegendeX, LabelReticuleY, LabelReticuleX);

    Minuterie.setInterval(50);
    connect(&Minuterie, &QTimer::timeout, this, [this] { Rafraichir(); });
    MinuterieRedimensionnement.setSingleShot(true);
    // Each size change restarts this single shot, so dragging the window's edge redraws once, 25
    // ms after the last change, not at every step.
    MinuterieRedimensionnement.setInterval(25);
    connect(&MinuterieRedimensionnement, &QTimer::timeout, this, [this] {
        ExecuteRapporte([this] {
            const bool lecture = Traceur.fMesureActive;
            // Measuring is switched off for the redraw and TFin puts the former value back, even
            // on an exception: a frozen spectrum stays frozen and a running one goes on.
            Traceur.fMesureActive = false;
            struct TFin {
                TTraceur_STR& t;
                bool l;
                ~TFin() { t.fMesureActive = l; }
            } fin{Traceur, lecture};
            Traceur.TraceFond();
            Traceur.TraceSpectrographie();
        });
    });
    ImageSpectre->SurRedimensionnement = [this] { MinuterieRedimensionnement.start(); };
    connect(SpinTempsIntegration, &QSpinBox::valueChanged, this, [this](int n) { Traceur.TempsIntegration(n); });
    connect(CaseAuto, &QCheckBox::clicked, this, [this] { GainAuto(); });
    connect(BoutonCalibrer, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { Traceur.Calibration(); }); });
    connect(BoutonPleineEchelle, &QPushButton::clicked, this,
            [this] { ExecuteRapporte([this] { Traceur.PleineEchelle(); }); });
    connect(BoutonReticule, &QPushButton::toggled, this, [this](bool on) {
        Traceur.fReticuleActif = on;
        if (!on) Traceur.ReticuleOff();
    });
    connect(BoutonGel, &QPushButton::toggled, this, [this](bool gele) { Geler(gele); });
    connect(BoutonExporter, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { Exporter(); }); });
    connect(BoutonCorrection, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { Correction(); }); });
    connect(BoutonVisionHumaine, &QPushButton::toggled, this, [this](bool on) {
        ExecuteRapporte([this, on] { Traceur.SetSensbiliteOeilHumainActif(on); });
    });
}

TFicheSpectreTempsReel::~TFicheSpectreTempsReel() {
    // The timer and the callback both lead back into this window, so they are cut before its
    // members are destroyed.
    Minuterie.stop();
    Traceur.Lecteur = {};
}

bool TFicheSpectreTempsReel::Lire(double* y, double* x, int32_t& temps, int32_t& n, bool gainAuto, int16_t& saturation) {
    TGestionPiloteAppareilSerie* g = ContexteSpectro().Gestion;
    const ComPtr<ISpectro> s = SpectroCourant(g);
    if (!s || !g->Entree()) return false;
    // Shared with the worker: if the time limit passes and this method returns, a late driver call
    // still writes into buffers that exist, and the captured s keeps the interface alive. The
    // caller's own y and x are not handed to the worker.
    auto lecture = std::make_shared<TLecture>();
    lecture->Temps = temps;
    lecture->Points = n;
    const TFinAppel fin = TAppelPilote::Executer(
        g->Entree()->Occupation,
        [s, lecture, gainAuto] {
            WordBool present = 0;
            OleCheck(s->Present(&present));
            if (!present) return;
            WordBool ok = 0;
            // -1 is COM's true for a WordBool. Temps and Points go in with the caller's values and
            // may come back changed by the driver.
            OleCheck(s->LireSpectre(lecture->Y.data(), lecture->X.data(), &lecture->Temps, &lecture->Points,
                                    gainAuto ? -1 : 0, &lecture->Saturation, &ok));
            lecture->Lu = ok != 0;
        },
        DelaisPilote().Lecture);
    // The order of the two tests matters: Lu may be read only once the call has ended, since until
    // then the worker may still write it. On false the caller's variables are left untouched.
    if (fin != TFinAppel::Termine || !lecture->Lu) return false;
    // A count of -1 becomes 0 and one above NbPointsSpectreMax becomes that maximum, so the copies
    // stay inside the buffers. The caller's y and x must have room for that many values.
    const int32_t points = std::clamp(lecture->Points, 0, NbPointsSpectreMax);
    std::copy_n(lecture->Y.begin(), points, y);
    std::copy_n(lecture->X.begin(), points, x);
    temps = lecture->Temps;
    n = points;
    saturation = lecture->Saturation;
    return true;
}

void TFicheSpectreTempsReel::Rafraichir() {
    // A tick that comes in during a refresh is counted and dropped, so two drawings never work on
    // the plotter's arrays at once.
    if (EnCours) {
        ++RafraichissementsIgnores;
        return;
    }
    EnCours = true;
    struct TFin {
        bool& e;
        ~TFin() { e = false; }
    } fin{EnCours};
    try {
        Traceur.TraceSpectrographie();
        ++Rafraichissements;
        LabelSaturation->setVisible(Traceur.fSaturation != 0);
        if (CaseAuto->isChecked()) {
            // Shows the time the plotter now uses; without the blocker, valueChanged would send it
            // back to the plotter as if the user had typed it.
            const QSignalBlocker b(SpinTempsIntegration);
            SpinTempsIntegration->setValue(Traceur.FTempsIntegration);
        }
    } catch (const std::exception& e) {
        // An instrument that stops answering: the reading stops, the picture stays.
        Minuterie.stop();
        // Checking the button fires toggled and so Geler(true), which turns measuring off and
        // enables the export. Unchecking it resumes the reading.
        BoutonGel->setChecked(true);
        RapporteErreur(AnalyseErreur(e), false, {});
    }
}

// The timer restarts only for a visible window; one unfrozen while hidden is started by showEvent.
// Export is enabled only while frozen, when no new reading replaces the samples being copied.
void TFicheSpectreTempsReel::Geler(bool gele) {
    Traceur.fMesureActive = !gele;
    if (gele)
        Minuterie.stop();
    else if (isVisible())
        Minuterie.start();
    BoutonExporter->setEnabled(gele);
}

void TFicheSpectreTempsReel::Exporter() {
    if (!BoutonGel->isChecked()) return;
    IEdition* e = EditionGraphe();
    if (!e) return;
    const int32_t debut = Traceur.fIndexDebut, fin = Traceur.fIndexFin;
    // Both ends are included: 100 to 250 gives 151 points. A range such as 0 to -1 gives 0 and
    // creates no curve.
    const int32_t n = fin - debut + 1;
    if (n <= 0) return;
    ICourbes2D* brut = nullptr;
    OleCheck(e->Courbes(&brut));
    // Attach takes over the reference Courbes handed out without adding another, so it is released
    // on every way out, a throwing OleCheck included.
    const ComPtr<ICourbes2D> courbes = ComPtr<ICourbes2D>::Attach(brut);
    ComPtr<ICourbe2D> c;
    OleCheck(courbes->CreationCourbe2DEx("Spectre", "Lo", UniteNulle, UniteLongueurOnde, n, 0, -1, c.Put()));
    ICourbe1D *x = nullptr, *y = nullptr;
    OleCheck(c->Get_X(&x));
    OleCheck(c->Get_Y(&y));
    const ComPtr<ICourbe1D> cx = ComPtr<ICourbe1D>::Attach(x), cy = ComPtr<ICourbe1D>::Attach(y);
    for (int32_t i = 0; i < n; ++i) {
        // Sample debut + i goes to point i: with debut at 100, sample 100 lands on point 0.
        OleCheck(cy->Set_Valeur(Traceur.fDataRelativeIrradianceY_Oeil[static_cast<size_t>(debut + i)], i));
        OleCheck(cx->Set_Valeur(Traceur.fDataRelativeIrradianceX[static_cast<size_t>(debut + i)], i));
    }
    // Sent after the last point is written, so the graph is not told of a half-filled curve.
    AvertirGraphe(0, 0, "", 5);
    AvertirGraphe(0, 0, "", 4);
}

void TFicheSpectreTempsReel::Correction() {
    TDemandeFichier d;
    d.Ouvrir = true;
    d.Titre = i18n::_("Ouverture de fichier Pirox");
    d.Filtre = i18n::_("Tous les fichiers") + "|*.*";
    const std::string fichier = TDialogueFichier::Demande(this, d);
    if (fichier.empty()) return;
    TGestionPiloteAppareilSerie* g = ContexteSpectro().Gestion;
    const ComPtr<ISpectro> s = SpectroCourant(g);
    if (!s || !g->present()) return;
    OleCheck(s->ChargerCorrection(fichier));
    GainAuto();
}

// The time can be typed only with automatic gain off; with it on, Rafraichir writes the spin box
// itself.
void TFicheSpectreTempsReel::GainAuto() {
    Traceur.FGainAuto = CaseAuto->isChecked();
    SpinTempsIntegration->setEnabled(!Traceur.FGainAuto);
    GroupePhotometrie->hide();
}

void TFicheSpectreTempsReel::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    // The plotter gets the spin box's time before the timer starts, so the first reading already
    // uses it.
    Traceur.TempsIntegration(SpinTempsIntegration->value());
    if (!BoutonGel->isChecked()) Minuterie.start();
    GainAuto();
}

void TFicheSpectreTempsReel::hideEvent(QHideEvent* e) {
    TFicheBaseSkin::hideEvent(e);
    Minuterie.stop();
    Traceur.fReticuleActif = false;
    // Unchecking a checked button fires toggled, which calls ReticuleOff.
    BoutonReticule->setChecked(false);
    TGestionPiloteAppareilSerie* g = ContexteSpectro().Gestion;
    if (const ComPtr<ISpectro> s = SpectroCourant(g)) {
        // Stopping the timer only ends our requests, so the instrument is told to stop as well.
        // ExecuteRapporte is there because an exception must not leave a Qt event handler.
        ExecuteRapporte([g, s] {
            if (g->present()) OleCheck(s->ArreterSpectre());
        });
    }
}
