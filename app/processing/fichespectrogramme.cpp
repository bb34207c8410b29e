/*
 * Slides a window of N points along the source, transforms each position and stores the spectra as
 * the rows of the 3-D curve attached to that source. The window sizes on offer depend on the
 * number of source points, so the lists are refilled whenever a source is dropped or read, and
 * Calcul takes N back from the combo box. Loading and resizing call only the base class's Calcul,
 * so they run no transform.
 */
#include "app/processing/fichespectrogramme.h"

#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph3d/graph3d.h"
#include "app/processing/arretcalcul.h"
#include "app/widgets/texteqt.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "shared/fourier.h"
#include "shared/safearray.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <cstring>

namespace {

// The values of a variable (empty without one).
std::vector<double> Valeurs(const ComPtr<ICourbe1D>& v) {
    std::vector<double> r;
    PSafeArray a = nullptr;
    if (!v) return r;
    OleCheck(v->Get_Data(&a));
    if (!a) return r;
    // The lock covers the copy. The vector returned is independent of the curve, so later writes
    // to the curve do not reach it.
    const TSafeArrayLock verrou(a);
    r.assign(a->Data(), a->Data() + a->Size());
    return r;
}

// The variable's array, of n values at least (nullptr when it cannot be had).
double* Tableau(const ComPtr<ICourbe1D>& v, size_t n) {
    PSafeArray a = nullptr;
    OleCheck(v->Get_Data(&a));
    // The pointer leads into the variable's own array, not to a copy, so writing through it fills
    // the curve. Callers ask for it again at each window instead of keeping it across a transform.
    return a && a->Size() >= n ? a->Data() : nullptr;
}

} // namespace

std::vector<int32_t> TaillesFenetreSpectrogramme(int32_t n) {
    std::vector<int32_t> r;
    // For n = 1000 the limit is 250, which gives 16, 32, 64 and 128. Below 68 points the list is
    // empty, since 67 / 4 is 16 and 16 < 16 fails.
    for (int32_t t = 16; t < n / 4 && t <= (1 << 24); t *= 2)
        r.push_back(t);
    return r;
}

TFicheSpectrogramme::TFicheSpectrogramme(QWidget* parent) : TFiche3DBase(parent) {
    setWindowTitle(Q(i18n::_("Spectrogramme / FFT 3D")));
    FMemorisationTraitement->SetNomDefautNouveau(i18n::_("Spectrogramme de "));
    TTraceur_C3D& t = *fTraceur_C3D;
    t.DecritAxes(i18n::_("Spectrogramme / FFT 3D"), {i18n::_("Temps"), "{69405710-DA29-48F9-BF51-15267642CEF1}", 3},
                 {i18n::_("Fréquence"), "{0B40F490-1268-4841-8022-0945716C5EA8}", 2},
                 {i18n::_("Amplitude"), "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}", 2});
    t.CouleurRepresentation = CR_Spectre;
    t.Wavelength = false;
    t.ReticuleActif = false;

    auto* barre = static_cast<QHBoxLayout*>(BarreOutils->layout());
    barre->addWidget(new QLabel(Q(i18n::_("Taille de la fenêtre FFT")), BarreOutils));
    bsSkinComboBoxFenetre = new QComboBox(BarreOutils);
    bsSkinComboBoxFenetre->setObjectName("bsSkinComboBoxFenetre");
    barre->addWidget(bsSkinComboBoxFenetre);
    barre->addWidget(new QLabel(Q(i18n::_("Résultat FFT sur")), BarreOutils));
    bsSkinComboBoxResultatSur = new QComboBox(BarreOutils);
    bsSkinComboBoxResultatSur->setObjectName("bsSkinComboBoxResultatSur");
    barre->addWidget(bsSkinComboBoxResultatSur);
    bsSkinSpeedButtonCalcul = new QPushButton(Q(i18n::_("Re-lancer le calcul")), BarreOutils);
    bsSkinSpeedButtonCalcul->setObjectName("bsSkinSpeedButtonCalcul");
    barre->addWidget(bsSkinSpeedButtonCalcul);
    CheckBoxRotation = new QCheckBox(Q(i18n::_("Rotation")), BarreOutils);
    CheckBoxRotation->setObjectName("CheckBoxRotation");
    // Stays hidden until showEvent or Bascule2D3D finds the 3-D view on screen.
    CheckBoxRotation->hide();
    barre->addWidget(CheckBoxRotation);
    bsSkinGauge = new QProgressBar(BarreOutils);
    bsSkinGauge->setObjectName("bsSkinGauge");
    bsSkinGauge->hide();
    barre->addWidget(bsSkinGauge, 1);
    barre->addStretch();
    connect(bsSkinSpeedButtonCalcul, &QPushButton::clicked, this, [this] { Relance(); });
    // Qt sends activated for a choice by the user only, so the setCurrentIndex calls in
    // RemplitListes start no calculation.
    connect(bsSkinComboBoxFenetre, &QComboBox::activated, this, [this] { Relance(); });
    connect(bsSkinComboBoxResultatSur, &QComboBox::activated, this, [this] { Relance(); });
    connect(CheckBoxRotation, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            Timer->start();
        else
            Timer->stop();
    });
    // Flips the box instead of touching the timer, so a double click and a click on the box go
    // through the same handler and the box shows the true state.
    Graph3D->OnDoubleClic = [this] { CheckBoxRotation->setChecked(!CheckBoxRotation->isChecked()); };
    ImageFlickerAxeZ->setToolTip(Q(i18n::_("Double cliquer pour changer la couleur de reprensentation")));
    Graph3D->setToolTip(Q(i18n::_("Double cliquer pour lancer ou arreter la rotation")));
    RemplitListes();
    LieTraceur();
}

TFicheSpectrogramme::~TFicheSpectrogramme() = default;

void TFicheSpectrogramme::RemplitListes() {
    bsSkinComboBoxFenetre->clear();
    const std::vector<int32_t> tailles =
        TaillesFenetreSpectrogramme(NbDataCourbe(FMemorisationTraitement->FournirSource()));
    for (int32_t t : tailles)
        bsSkinComboBoxFenetre->addItem(QString::number(t));
    // Starts on the middle size: with 16, 32, 64 and 128 the index is 2, that is 64. An empty list
    // gets -1, and TailleFenetre then falls back to 8.
    bsSkinComboBoxFenetre->setCurrentIndex(tailles.empty() ? -1 : static_cast<int>(tailles.size() / 2));
    bsSkinComboBoxResultatSur->clear();
    for (const char* t : {"0 à Fe/2", "0 à Fe/4", "0 à Fe/8", N_("0 à Fe/16"), N_("0 à Fe/32"), N_("0 à Fe/64")})
        bsSkinComboBoxResultatSur->addItem(Q(i18n::_(t)));
    bsSkinComboBoxResultatSur->setCurrentIndex(0);
}

// An empty list gives an empty text, which toInt refuses. A text such as 48 also ends in 8,
// because 48 & 47 is 32 and not zero.
int32_t TFicheSpectrogramme::TailleFenetre() const {
    bool ok = false;
    const int v = bsSkinComboBoxFenetre->currentText().toInt(&ok);
    // Sizes are powers of two of the transform; anything else counts as unreadable.
    if (!ok || v < 2 || (v & (v - 1)) != 0) return 8;
    return v;
}

void TFicheSpectrogramme::PanelSourceDragDrop(const TInfoDragDrop& aInfo) {
    TFiche3DBase::PanelSourceDragDrop(aInfo);
    RemplitListes();
}

void TFicheSpectrogramme::DeposeSurVue(const TInfoDragDrop& aInfo) {
    // The drop refills the size list first, so the calculation starts from a window size that
    // suits the new source.
    PanelSourceDragDrop(aInfo);
    EffectuerCalcul();
}

void TFicheSpectrogramme::Lire(const std::string& aTexte, const std::string& aTag) {
    TFiche3DBase::Lire(aTexte, aTag);
    RemplitListes();
    // The spectra were saved with the source: shown again as they are.
    TFiche3DBase::Calcul();
}

void TFicheSpectrogramme::RedessineApresRedimension() {
    // The spectra do not depend on the window's size: they are only drawn again.
    TFiche3DBase::Calcul();
}

void TFicheSpectrogramme::Bascule2D3D() {
    TFiche3DBase::Bascule2D3D();
    CheckBoxRotation->setVisible(Vue3DVisible());
}

void TFicheSpectrogramme::showEvent(QShowEvent* e) {
    TFiche3DBase::showEvent(e);
    CheckBoxRotation->setVisible(Vue3DVisible());
}

void TFicheSpectrogramme::Relance() {
    ExecuteAction([this] {
        EffectuerCalcul();
        // The 3-D view is rebuilt and rendered only when it is the one on screen.
        if (Vue3DVisible()) {
            Calcul3D();
            Graph3D->Render();
        }
    });
}

void TFicheSpectrogramme::Calcul() {
    TFiche3DBase::Calcul();
    const ComPtr<ICourbe2D> direct = FMemorisationTraitement->GetSourceDirect();
    if (!direct) return;
    // The destructor hides the gauge on every way out: the early return, an error thrown by a
    // check, Escape or the normal end.
    struct TJauge {
        QProgressBar* j;
        ~TJauge() { j->hide(); }
    } jauge{bsSkinGauge};
    bsSkinGauge->setValue(0);
    bsSkinGauge->show();
    ComPtr<ICourbe3D> c3d;
    OleCheck(direct->Get_C3D(c3d.Put()));
    // A source without an attached 3-D curve gets one of 1 by 1, which is resized below once the
    // number of windows and lines is known.
    if (!c3d) {
        OleCheck(direct->CreationCourbe3D(1, 1));
        OleCheck(direct->Get_C3D(c3d.Put()));
    }
    if (!c3d) LeverAvertissement(i18n::_("Opération impossible à effectuer"));
    auto montre = [this, &c3d] {
        fTraceur_C3D->SetC3D(c3d.Get());
        Calcul3D();
    };
    const int32_t N = TailleFenetre();
    // Successive windows overlap by seven eighths: N = 64 moves on by 8 points. The fallback size
    // of 8 moves on by 1.
    const int32_t pas = N < 16 ? 1 : N / 8;
    // The index doubles as a shift below, so the entries of the list must keep their order. No
    // selection (-1) counts as the first entry.
    const int k = std::clamp(bsSkinComboBoxResultatSur->currentIndex(), 0, 5);
    ComPtr<ICourbe2D> spectre = CourbeDeTravail();
    const TLiberationCourbe liberationSpectre(spectre);
    const ComPtr<ICourbe2D> source = FMemorisationTraitement->FournirSource();
    const std::vector<double> sx = Valeurs(VariableTraitement(source, true));
    const std::vector<double> sy = Valeurs(VariableTraitement(source, false));
    const int32_t n = static_cast<int32_t>(std::min(sx.size(), sy.size()));
    // With fewer points than one window the 3-D curve is emptied and shown, so the spectra of an
    // earlier calculation do not stay on screen.
    if (n < N) {
        OleCheck(c3d->Set_NbData(0, 0));
        montre();
        return;
    }
    // Each window's points go into a curve of their own: the transform reads only them.
    ComPtr<ICourbe2D> fenetre = CourbeDeTravail();
    const TLiberationCourbe liberationFenetre(fenetre);
    const ComPtr<ICourbe1D> fx = VariableTraitement(fenetre, true), fy = VariableTraitement(fenetre, false);
    // The window curve must hold N values before the first transform, otherwise Tableau returns
    // nullptr and the calculation stops with a warning.
    OleCheck(fx->Set_NbData(N));
    OleCheck(fy->Set_NbData(N));
    ITraitement* traitement = TraitementGraphe();
    if (!traitement) LeverAvertissement(i18n::_("Le service de traitement des courbes est absent"));
    ComPtr<IFFT> fft;
    OleCheck(traitement->CoFFT(fft.Put()));
    const ComPtr<ICourbe1D> spx = VariableTraitement(spectre, true), spy = VariableTraitement(spectre, false);
    // Copies N source points from debut into the window curve and transforms them. The bounds a
    // and b are passed by address, so they are set afresh to 0 and N - 1 at each call.
    auto transforme = [&](int32_t debut, int32_t niveau) {
        double* x = Tableau(fx, static_cast<size_t>(N));
        double* y = Tableau(fy, static_cast<size_t>(N));
        if (!x || !y) LeverAvertissement(i18n::_("Opération impossible à effectuer"));
        std::memcpy(x, sx.data() + debut, sizeof(double) * static_cast<size_t>(N));
        std::memcpy(y, sy.data() + debut, sizeof(double) * static_cast<size_t>(N));
        int32_t a = 0, b = N - 1;
        double delta = 0, total = 0;
        OleCheck(fft->Execute(fenetre.Get(), spectre.Get(), 0, 4, 0, &a, &b, niveau, &delta, &total));
    };
    // This first run serves to learn how many lines a spectrum has, as the 3-D curve must be sized
    // before any row is written.
    transforme(0, 0);
    const int32_t lignes = NbDataCourbe(spectre);
    // Each entry of the list halves the range: of 64 lines, index 0 keeps 32, index 2 keeps 8 and
    // index 5 keeps 1.
    const int32_t m = lignes >> (k + 1);
    // Rounded up, yet the last window still fits. For n = 1001, N = 64 and a step of 8, 937 / 8
    // gives 118 windows; the last starts at 936 and ends before 1000.
    const int32_t w = (n - N) / pas + ((n - N) % pas != 0 ? 1 : 0);
    OleCheck(c3d->Set_NbData(w, m));
    // A row's time is that of the first point of its window, not of its middle.
    for (int32_t i = 0; i < w; ++i)
        OleCheck(c3d->Set_ValeurX(i, sx[static_cast<size_t>(i) * static_cast<size_t>(pas)]));
    // The lower bound of 1 avoids a range of 0 to 0, which Qt draws as a busy indicator.
    bsSkinGauge->setRange(0, std::max(1, w));
    // Last percentage shown; -1 makes the first window count as a change. With 400 windows the
    // gauge then moves, and Escape is looked at, about once every four windows.
    int affiche = -1;
    TArretCalcul arret;
    for (int32_t i = 0; i < w; ++i) {
        transforme(i * pas, 1);
        const double* z = Tableau(spy, static_cast<size_t>(m));
        if (!z) LeverAvertissement(i18n::_("Opération impossible à effectuer"));
        for (int32_t j = 0; j < m; ++j)
            OleCheck(c3d->Set_ValeurZ(i, j, z[j]));
        // The gauge moves by hundredths: its repaints do not slow the work.
        if (const int pourcent = static_cast<int>(int64_t{i + 1} * 100 / w); pourcent != affiche) {
            affiche = pourcent;
            bsSkinGauge->setValue(i + 1);
            // Escape: the spectra of the windows done so far are kept.
            if (i + 1 < w && arret.Demande()) {
                // Cuts off the rows that were not reached, so only computed spectra are shown.
                OleCheck(c3d->Set_NbData(i + 1, m));
                break;
            }
        }
    }
    // One frequency axis serves all the rows; it is read from the last transform run.
    const double* f = Tableau(spx, static_cast<size_t>(m));
    if (!f) LeverAvertissement(i18n::_("Opération impossible à effectuer"));
    for (int32_t j = 0; j < m; ++j)
        OleCheck(c3d->Set_ValeurY(j, f[j]));
    montre();
}
