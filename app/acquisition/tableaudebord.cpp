/*
 * Reads the active inputs of the acquisition card on a timer and shows each in its own row of a
 * small tool window, of which gTableau holds the current one. Button states, captions and readings
 * come through the replaceable functions of Environnement, while MiseEnPage decides which rows are
 * shown. Each tick stops the timer, reads, converts and displays, then either restarts the timer
 * or closes the window. An acquisition requested meanwhile is only recorded in static flags: the
 * next tick closes the window and its destructor posts the start.
 */
#include "app/acquisition/tableaudebord.h"

#include "app/acquisition/frameacquisition.h"
#include "app/acquisition/mesureentrees.h"
#include "app/acquisition/outilscarte.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/controleacquisition.h"
#include "app/main/fichemainbase.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "core/program/cartes.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/acquisition.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Unit identifiers for the KRZ and CO2 readings of TimerEntreesTimer; the unit of the input's
// ordinate, when there is one, replaces them.
constexpr const char* UniteConductance = "{291BC8D9-EBAE-4B73-BBD4-F722872A7313}";
constexpr const char* UniteConductivite = "{C509ABE9-9D5D-406B-956D-A994167E17D7}";
constexpr const char* UniteCO2 = "{A2AE7860-7E41-11DD-AD8B-0800200C9A66}";

// Set by the constructor and cleared as soon as a closing is accepted, so it can be null while the
// object still exists.
TFicheTableauDeBord* gTableau = nullptr;
// Where it was last closed, to open it there again.
QPoint gPosition(-1, -1);

// Gives an empty pointer when there is no manager, no curve identifier for the input or no curve
// collection; a failing call throws through OleCheck.
ComPtr<ICourbe2D> CourbeEntree(int i) {
    ComPtr<ICourbe2D> c;
    IManagerAcquisition* m = outilscarte::Manager();
    if (!m) return c;
    std::string idf;
    OleCheck(m->IDFCourbe(i, &idf));
    if (idf.empty()) return c;
    if (ComPtr<ICourbes2D> cs = ManagerCourbes())
        OleCheck(cs->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(idf), c.Put()));
    return c;
}

// Passes an empty curve on as an empty ordinate, so callers chain it with CourbeEntree and test
// only the final result.
ComPtr<ICourbe1D> Ordonnee(const ComPtr<ICourbe2D>& c) {
    ComPtr<ICourbe1D> y;
    if (c) OleCheck(c->Get_Y(y.Put()));
    return y;
}

std::string Rogne(const std::string& s) {
    return QString::fromStdString(s).trimmed().toStdString();
}

// Looked up again at each call, since the main window or its panel may not exist yet.
TFrameAcquisition* Panneau() {
    TFicheMainBase* f = TFicheMainBase::Instance();
    return f && f->ControleAcquisition() ? f->ControleAcquisition()->FrameAcquisition() : nullptr;
}

} // namespace

TFrameTableauDeBord::TFrameTableauDeBord(QWidget* parent) : QWidget(parent) {
    resize(239, 53);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    AfficheurDigitalAutoSize1 = new TAfficheurDigitalAutoSize(this);
    l->addWidget(AfficheurDigitalAutoSize1);
    // Starting colour, kept until MiseEnPage finds a curve for the input and takes its colour.
    AfficheurDigitalAutoSize1->AfficheurDigital()->SetCouleurDigit(RGBCouleur(128, 0, 0));
}

// Built from the defaults at the first call, then returned by reference: assigning to it changes
// what every later call uses.
TFicheTableauDeBord::TEnvironnement& TFicheTableauDeBord::Environnement() {
    static TEnvironnement e = EnvironnementParDefaut();
    return e;
}

TFicheTableauDeBord::TEnvironnement TFicheTableauDeBord::EnvironnementParDefaut() {
    TEnvironnement d;
    {
        d.AvecPanneau = [] { return Panneau() != nullptr; };
        d.BoutonDown = [](int i) {
            TFrameAcquisition* p = Panneau();
            return p && p->BoutonDown(i);
        };
        // Gives eight entries in input order, empty where there is no button, so that the index
        // stays the input number. The "(+)" mark is dropped: "A(+)" becomes "A".
        d.NomsBoutons = [] {
            std::vector<std::string> noms;
            TFrameAcquisition* p = Panneau();
            for (int i = 0; i < 8; ++i) {
                QPushButton* b = p ? p->NumeroToBouton(i) : nullptr;
                noms.push_back(b ? b->text().remove("(+)").toStdString() : std::string());
            }
            return noms;
        };
        d.DemarreAcquisition = [](bool trms) {
            TFicheMainBase* f = TFicheMainBase::Instance();
            if (f && f->ControleAcquisition())
                f->Execute([f, trms] { f->ControleAcquisition()->ActionAcquisition(trms); });
        };
        // There is a single memory slot, so calls must alternate, true then false. Two holds in a
        // row would memorise the already disabled state, and the release would then leave
        // detection off.
        d.SuspendDetection = [](bool suspendre) {
            static bool memoire = false;
            TFicheMainBase* f = TFicheMainBase::Instance();
            if (!f) return;
            if (suspendre) {
                memoire = f->FDetectionAutoriser;
                f->FDetectionAutoriser = false;
            } else {
                f->FDetectionAutoriser = memoire;
            }
        };
        d.Lecture = [](int32_t entree, bool configurer, double periode, int32_t nombre) {
            return MesureMoyenneEntree(outilscarte::Carte(), entree, configurer, periode, nombre);
        };
        // Here configurer comes after the period and the count, whereas Lecture takes it right
        // after the input.
        d.LecturePaire = [](int32_t plus, int32_t moins, double periode, int32_t nombre, bool configurer,
                            double& m1, double& m2) {
            MesureMoyenneEntreeEx(outilscarte::Carte(), plus, moins, periode, nombre, configurer, m1, m2);
        };
    }
    return d;
}

TFicheTableauDeBord* TFicheTableauDeBord::Instance() {
    return gTableau;
}

// The constructor registers the window in gTableau and may close it before returning, which clears
// gTableau again; comparing with t afterwards tells whether the window survived.
TFicheTableauDeBord* TFicheTableauDeBord::Ouvre() {
    if (!gTableau) {
        auto* t = new TFicheTableauDeBord(TFicheMainBase::Instance());
        // Nothing to show: closed at once.
        if (gTableau != t) return nullptr;
        // A negative x means that no place was saved, as with the initial (-1, -1).
        if (gPosition.x() >= 0) t->move(gPosition);
        t->show();
    }
    gTableau->raise();
    return gTableau;
}

TFicheTableauDeBord::TFicheTableauDeBord(QWidget* parent) : TFicheBaseSkin(parent) {
    setObjectName("FicheTableauDeBord");
    setWindowTitle(QString::fromStdString(i18n::_("Tableau de bord")));
    setWindowFlag(Qt::Tool);
    // These flags are static and outlive the window; a closing request left by the previous
    // dashboard would otherwise close this one at its first tick.
    DemandeFermeture = FermetureAutorisee = AcquisitionDemandee = AcquisitionDemandeeTRMS = false;
    // Must precede ActualiserLesEntrees: its possible close() clears this pointer, which is how
    // the end of the constructor and Ouvre learn of it.
    gTableau = this;
    resize(210, 80);
    for (size_t i = 0; i < 8; ++i) {
        ListeFrameTDB[i] = new TFrameTableauDeBord(this);
        ListeFrameTDB[i]->setObjectName(QString("FrameTBD%1").arg(i));
        ListeFrameTDB[i]->move(0, static_cast<int>(i) * ListeFrameTDB[i]->height());
        ListeFrameTDB[i]->hide();
    }
    TimerEntrees.setInterval(1000);
    connect(&TimerEntrees, &QTimer::timeout, this, [this] { TimerEntreesTimer(); });
    ActualiserLesEntrees();
    First = true;
    if (gTableau == this) TimerEntrees.start();
}

TFicheTableauDeBord::~TFicheTableauDeBord() {
    TimerEntrees.stop();
    if (gTableau == this) gTableau = nullptr;
    // Covers a window destroyed while still shown, without passing through closeEvent.
    if (isVisible()) gPosition = pos();
    if (AcquisitionDemandee) {
        AcquisitionDemandee = false;
        // Copied because the static flag may be reset by a new dashboard before the posted call
        // runs.
        const bool trms = AcquisitionDemandeeTRMS;
        // Started once the dashboard is gone, from the event loop.
        if (Environnement().DemarreAcquisition)
            QTimer::singleShot(0, qApp,
                               [trms] { TFicheTableauDeBord::Environnement().DemarreAcquisition(trms); });
    }
}

// Inputs 3 and 7 are left out while the frequency meter mode is on; an input whose sensor
// identifier is 265 or 806 is left out in any mode.
bool TFicheTableauDeBord::EntreeExclue(int i) const {
    if (i == 3 || i == 7) {
        WordBool mode = WB_FALSE;
        if (const ComPtr<IAcquisition> a = outilscarte::Acquisition())
            OleCheck(a->Get_ModeFrequencemetre(&mode));
        if (mode) return true;
    }
    const int32_t capteur = outilscarte::IDFCapteur(i);
    return capteur == 265 || capteur == 806;
}

// The button is tested first, so the acquisition and the sensor are only queried for inputs whose
// button is down.
bool TFicheTableauDeBord::EntreeAffichable(int i) const {
    return Environnement().BoutonDown && Environnement().BoutonDown(i) && !EntreeExclue(i);
}

int TFicheTableauDeBord::NombreEntreesAffichables() const {
    int n = 0;
    for (int i = 0; i < 8; ++i)
        n += EntreeAffichable(i) ? 1 : 0;
    return n;
}

int TFicheTableauDeBord::NombreFramesVisibles() const {
    int n = 0;
    // isVisibleTo counts rows that would show with the window, so the count is also right before
    // the window itself is shown, as in the constructor.
    for (const TFrameTableauDeBord* f : ListeFrameTDB)
        n += f->isVisibleTo(this) ? 1 : 0;
    return n;
}

// Gives the row position of input i: with inputs 0, 2 and 5 shown, input 5 has two rows before it
// and goes in the third place.
int TFicheTableauDeBord::NombreFramesVisiblesAvant(int i) const {
    int n = 0;
    for (int k = 0; k < i; ++k)
        n += ListeFrameTDB[static_cast<size_t>(k)]->isVisibleTo(this) ? 1 : 0;
    return n;
}

void TFicheTableauDeBord::ActualiserLesEntrees() {
    // While this is set, a tick skips its readings; the local object clears it on every way out,
    // exceptions included.
    MAJ_EnCours = true;
    struct Fin {
        bool& b;
        ~Fin() { b = false; }
    } fin{MAJ_EnCours};
    if (!Environnement().AvecPanneau || !Environnement().AvecPanneau()) return;
    if (NombreEntreesAffichables() == 0) {
        // Must come before close(): otherwise closeEvent would put the closing off if a tick were
        // reading at that moment.
        FermetureAutorisee = true;
        close();
        return;
    }
    MiseEnPage();
}

// Shows or hides one input after another and changes the window height in proportion, so that rows
// keep their height. From 80 pixels, the first row leaves 80, the second gives 80 / 1 * 2 = 160,
// the third 160 / 2 * 3 = 240; hiding one then gives 240 / 3 * 2 = 160.
void TFicheTableauDeBord::MiseEnPage() {
    static bool enCours = false;
    // A call arriving while the layout is under way is dropped, as it would count rows that are
    // only partly updated.
    if (enCours) return;
    enCours = true;
    struct Fin {
        bool& b;
        ~Fin() { b = false; }
    } fin{enCours};
    const int nombre = std::min(outilscarte::NombreEntree(), 8);
    for (int i = 0; i < nombre; ++i) {
        TFrameTableauDeBord* f = ListeFrameTDB[static_cast<size_t>(i)];
        // Counted before this input changes, so it includes the input's own row if that was
        // visible.
        const int a = NombreFramesVisibles();
        const bool visible = f->isVisibleTo(this);
        if (!EntreeAffichable(i)) {
            f->hide();
            // The last visible row is hidden without resizing, which would bring the height to 0.
            if (visible && a > 1)
                resize(width(),
                       static_cast<int>(std::nearbyint(height() / static_cast<double>(a) * (a - 1))));
            continue;
        }
        f->show();
        if (!visible && a > 0)
            resize(width(), static_cast<int>(std::nearbyint(height() / static_cast<double>(a) * (a + 1))));
        if (const ComPtr<ICourbe1D> y = Ordonnee(CourbeEntree(i))) {
            TColor c = 0;
            OleCheck(y->Get_Couleur(&c));
            f->AfficheurDigitalAutoSize1->AfficheurDigital()->SetCouleurDigit(c);
        }
    }
    // Needed besides resizeEvent, because showing the first row changes no size and so triggers no
    // placement.
    PlaceFrames();
}

void TFicheTableauDeBord::PlaceFrames() {
    const int n = NombreFramesVisibles();
    if (n == 0) return;
    // Whole pixels: 160 for three rows gives 53 each and leaves one pixel at the bottom. The test
    // above avoids a division by zero.
    const int h = height() / n;
    for (int i = 0; i < 8; ++i) {
        TFrameTableauDeBord* f = ListeFrameTDB[static_cast<size_t>(i)];
        if (f->isVisibleTo(this)) f->setGeometry(0, NombreFramesVisiblesAvant(i) * h, width(), h);
    }
}

void TFicheTableauDeBord::resizeEvent(QResizeEvent* e) {
    TFicheBaseSkin::resizeEvent(e);
    PlaceFrames();
}

std::vector<std::string> TFicheTableauDeBord::NomsEntrees() const {
    return Environnement().NomsBoutons ? Environnement().NomsBoutons() : std::vector<std::string>(8);
}

// The CO2 mode belongs to a differential pair, so both of its inputs give the same answer: true
// when the mode is on and at least one of them carries sensor 304 or 1076.
bool TFicheTableauDeBord::EntreeEnModeCO2(int i) const {
    const int c = IndexEntreeDiff(i);
    IManagerAcquisition* m = outilscarte::Manager();
    WordBool co2 = WB_FALSE;
    if (!m) return false;
    OleCheck(m->Get_ModeCO2(c, &co2));
    if (!co2) return false;
    const int nombre = outilscarte::NombreEntree();
    for (int e : {EntreeDiffPlus(c), EntreeDiffMoins(c)}) {
        // The pair may reach past the inputs that the card has.
        if (e >= nombre) continue;
        const int32_t capteur = outilscarte::IDFCapteur(e);
        if (capteur == 304 || capteur == 1076) return true;
    }
    return false;
}

// One reading cycle. The timer is stopped during it, so readings never overlap, and the pause of
// one second runs from the end of a cycle: with 300 ms of reading, ticks come about every 1.3 s.
void TFicheTableauDeBord::TimerEntreesTimer() {
    TimerEntrees.stop();
    if (Environnement().SuspendDetection) Environnement().SuspendDetection(true);
    // Declared outside the try, so its destructor runs after the catch: it sees a closing request
    // made there, leaves the timer stopped in that case, and gives detection back before close().
    struct Fin {
        TFicheTableauDeBord& t;
        ~Fin() {
            if (!DemandeFermeture) t.TimerEntrees.start();
            if (TFicheTableauDeBord::Environnement().SuspendDetection)
                TFicheTableauDeBord::Environnement().SuspendDetection(false);
        }
    };
    bool fermer = false;
    LectureEnCours = true;
    {
        Fin fin{*this};
        try {
            ICarte* carte = outilscarte::Carte();
            if (!carte || !outilscarte::Presente()) {
                DemandeFermeture = true;
            } else if (!MAJ_EnCours && !EtalonnageEnCours) {
                const TIndexCarte type = IndexCarteCourante();
                const bool pci = type == IC_KaltoPCI;
                const bool q7 = type == IC_KaltoQ7 || type == IC_KaltoQ7B;
                const std::vector<std::string> noms = NomsEntrees();
                IEdition* edition = EditionGraphe();
                const ComPtr<IAcquisition> acq = outilscarte::Acquisition();
                for (int i = 0; i < 8; ++i) {
                    if (!EntreeAffichable(i)) continue;
                    const int c = IndexEntreeDiff(i);
                    WordBool krz = WB_FALSE;
                    // Without an acquisition object krz stays false, so the KRZ branch below can
                    // use acq without testing it.
                    if (acq) OleCheck(acq->Get_ModeKRZ(c, &krz));
                    double valeur = 0;
                    std::string unite;
                    if (krz) {
                        double m1 = 0, m2 = 0;
                        Environnement().LecturePaire(EntreeDiffPlus(c), EntreeDiffMoins(c), 5.0, 16,
                                                     pci || type == IC_KaltoRX4 || q7, m1, m2);
                        // Replaces a null or undefined mean by a tiny positive value, so that NaN
                        // does not reach the display.
                        if (m2 == 0 || std::isnan(m2)) m2 = 1e-10;
                        // The two inputs of a KRZ pair show the same measurement in two forms: the
                        // plus input gives m2, the other k times m2. With k = 2 and m2 = 0.003
                        // they show 0.003 and 0.006.
                        if (i == EntreeDiffPlus(c)) {
                            valeur = m2;
                            unite = UniteConductance;
                        } else {
                            double k = 1;
                            OleCheck(acq->Get_k_KRZ(c, &k));
                            valeur = k * m2;
                            unite = UniteConductivite;
                        }
                    } else {
                        const bool configurer =
                            First || pci || type == IC_KaltoRX4 || type == IC_KaltoZELK || q7;
                        // PCI cards average 8 readings, the others take a single one.
                        valeur = Environnement().Lecture(i, configurer, 100.0, pci ? 8 : 1);
                        if (EntreeEnModeCO2(i)) {
                            unite = UniteCO2;
                        } else if (const ComPtr<IEntrees> e = outilscarte::Entree(i)) {
                            OleCheck(e->Get_Unite(&unite));
                        }
                    }
                    // Comes last so that the ordinate's unit wins over the one chosen above.
                    if (const ComPtr<ICourbe1D> y = Ordonnee(CourbeEntree(i))) OleCheck(y->Get_Unite(&unite));
                    std::string texteValeur, texteUnite;
                    if (edition) {
                        ValeurEtUniteEnTexte(*edition, unite, texteValeur, texteUnite, true, valeur);
                    } else {
                        // Without an edition object the raw value is shown, and the empty unit
                        // text leaves the header as the caption alone.
                        texteValeur = std::to_string(valeur);
                    }
                    First = false;
                    std::string entete =
                        static_cast<size_t>(i) < noms.size() ? noms[static_cast<size_t>(i)] : std::string();
                    if (!Rogne(texteUnite).empty()) entete += " " + MsgEn() + " " + Rogne(texteUnite);
                    ListeEnteteTDB[static_cast<size_t>(i)] = entete;
                    QString t = QString::fromStdString(texteValeur).trimmed();
                    // The number is taken back from the formatted text so that it agrees with the
                    // unit text from the same call; "12,5" is read as 12.5. If the conversion
                    // gives NaN, the unformatted value is used.
                    t.replace(',', '.');
                    const double lu = StrToFloatSecurise(t.toStdString());
                    ListeValeurTDB[static_cast<size_t>(i)] = std::isnan(lu) ? valeur : lu;
                }
                ++NombreLectures;
            }
            // Runs even when the readings were skipped, and then shows the last stored values
            // again.
            for (size_t i = 0; i < 8; ++i) {
                TAfficheurDigital* a = ListeFrameTDB[i]->AfficheurDigitalAutoSize1->AfficheurDigital();
                if (a->Texte() != ListeEnteteTDB[i]) a->SetTexte(ListeEnteteTDB[i]);
                a->SetValeur(ListeValeurTDB[i]);
            }
        } catch (const std::exception&) {
            // A card that does not answer closes the dashboard.
            DemandeFermeture = true;
        }
        fermer = DemandeFermeture;
    }
    LectureEnCours = false;
    if (fermer) {
        FermetureAutorisee = true;
        close();
    }
}

// Closes nothing itself: the next tick sees DemandeFermeture, and the destructor then looks at
// AcquisitionDemandee. The latest call wins, so one with aDemarrer false cancels an earlier start.
void TFicheTableauDeBord::DemandeMAJTableauDeBord(bool aDemarrer, bool aForceTRMS) {
    AcquisitionDemandee = aDemarrer;
    AcquisitionDemandeeTRMS = aForceTRMS;
    DemandeFermeture = true;
}

void TFicheTableauDeBord::closeEvent(QCloseEvent* e) {
    // The user's close, or one asked while the inputs are read, takes effect at the next tick; the
    // program's own (the main window closing) at once, so that the windows close together.
    if (!FermetureAutorisee && (e->spontaneous() || LectureEnCours)) {
        DemandeFermeture = true;
        e->ignore();
        return;
    }
    TimerEntrees.stop();
    if (isVisible()) gPosition = pos();
    // From here Instance() gives null, so an acquisition asked for before the object is destroyed
    // is no longer held back.
    if (gTableau == this) gTableau = nullptr;
    CacherALaFermeture = false;
    TFicheBaseSkin::closeEvent(e);
}

bool TableauDeBordOuvert() {
    return TFicheTableauDeBord::Instance() != nullptr;
}

// True tells the caller not to start now, since the destructor will post the start with the
// recorded aForceTRMS; false leaves the start to the caller.
bool TableauDeBordRetientAcquisition(bool aForceTRMS) {
    TFicheTableauDeBord* t = TFicheTableauDeBord::Instance();
    if (!t) return false;
    t->DemandeMAJTableauDeBord(true, aForceTRMS);
    return true;
}

void ActualiseTableauDeBord() {
    if (TFicheTableauDeBord* t = TFicheTableauDeBord::Instance()) t->ActualiserLesEntrees();
}
