/*
 * Measures a curve dropped on a small window (minimum, maximum, mean, period, rms and so on) and
 * manages four such windows. ParametreMesureAuto.IDF says which curve a window follows. Values
 * come by two paths that meet in ActualiserAffichage: a full calculation by the library, over a
 * selection or not, and running values fed by NouveauPoint during an acquisition. The live path
 * relies on FCourbeLive, FDernierPoint and FNombre, which a full calculation resets. The manager
 * passes events to its windows, saves them in numbered blocks and reads these back once the curves
 * exist.
 */
#include "app/acquisition/mesureautomatique.h"

#include "app/acquisition/outilscarte.h"
#include "app/graph/fichelettregrecque.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/erreursapplication.h"
#include "app/main/framelistecourbes.h"
#include "app/processing/gestionobjetcom.h"
#include "app/widgets/texteqt.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/affichages.h"
#include "shared/courbes.h"
#include "shared/safecall.h"
#include "shared/traitementcourbes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* UniteFrequence = "{0B40F490-1268-4841-8022-0945716C5EA8}";

// Gives an empty pointer for a null curve, so callers test the result instead of the curve.
ComPtr<ICourbe1D> Variable(ICourbe2D* c, bool x) {
    ComPtr<ICourbe1D> v;
    if (c) OleCheck(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
    return v;
}

std::string NomAvecIndex(ICourbe2D* c) {
    std::string n;
    if (ComPtr<ICourbe1D> y = Variable(c, false)) OleCheck(y->Get_NomAvecIndex(&n));
    return n;
}

int32_t NbData(ICourbe2D* c) {
    int32_t n = 0;
    if (c) OleCheck(c->NbData(&n));
    return n;
}

// Texts that differ are compared again as parsed identifiers, so two spellings of one identifier
// still match.
bool MemeGuid(const std::string& a, const std::string& b) {
    if (a == b) return true;
    return TFctGuid::GuidIdentique(TFctGuid::StringToGuidSecurise(a), TFctGuid::StringToGuidSecurise(b));
}

} // namespace

const TClasseInfo& TParametreMesureAuto::StaticClassInfo() {
    using P = TProp<TParametreMesureAuto>;
    // The curve's identifier is the sole property saved; measured values are worked out again
    // after loading.
    static const TClasseInfo info("TParametreMesureAuto", &TClassSauvegarde::StaticClassInfo(),
                                  FabriqueDe<TParametreMesureAuto>,
                                  {P::ChaineLarge("IDF", &TParametreMesureAuto::IDF)});
    return info;
}

const TClasseInfo& TManagerMesureAuto::StaticClassInfo() {
    static const TClasseInfo info("TManagerMesureAuto", &TClassSauvegarde::StaticClassInfo(), nullptr, {});
    return info;
}

// ----- Window ----------------------------------------------------------------------------------

TFicheMesureAutomatique::TFicheMesureAutomatique(QWidget* parent) : TFicheBaseSkin(parent) {
    setObjectName("FicheMesureAutomatique");
    setWindowTitle(Q(MsgMesuresAutomatiques()));
    setWindowFlag(Qt::Tool);
    SkinOutils = true;
    CacherALaFermeture = true;
    auto* grille = new QGridLayout(this);
    grille->setContentsMargins(6, 6, 6, 6);
    grille->setVerticalSpacing(3);
    PanelSource = new QFrame(this);
    PanelSource->setObjectName("PanelSource");
    PanelSource->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelSource->setToolTip(Q(i18n::_("Glisser ici la courbe à mesurer")));
    PanelSource->setAcceptDrops(true);
    PanelSource->installEventFilter(this);
    auto* ls = new QVBoxLayout(PanelSource);
    ls->setContentsMargins(3, 3, 3, 3);
    LabelSource = new QLabel(Q(i18n::_("Glisser la courbe source ici...")), PanelSource);
    LabelSource->setObjectName("LabelSource");
    LabelSource->setAcceptDrops(true);
    LabelSource->installEventFilter(this);
    ls->addWidget(LabelSource);
    grille->addWidget(PanelSource, 0, 0, 1, 2);
    // Each entry refers to the member pointer itself, so the loop below both creates the edit and
    // fills the member. The order also fixes the indexes in Labels, on which FormeReduite relies:
    // 4 to 7 are the rows it hides.
    struct Ligne {
        QLineEdit*& edit;
        const char *nom, *label, *hint;
    } lignes[] = {
        {EditMini, "EditMini", N_("Valeur Mini :"), N_("Valeur minimum du signal")},
        {EditMaxi, "EditMaxi", N_("Valeur Maxi :"), N_("Valeur maximum du signal")},
        {EditAmplitude, "EditAmplitude", N_("Valeur Maxi - Mini :"), N_("Valeur crête à crête du signal")},
        {EditMoyenneTotale, "EditMoyenneTotale", N_("Valeur Moyenne :"), N_("Valeur moyenne du signal")},
        {EditMoyen, "EditMoyen", N_("Décalage signal  :"), N_("Moyenne de la sélection")},
        {EditOrdonnee, "EditOrdonnee", N_("Période :"), N_("Période du signal")},
        {EditFrequence, "EditFrequence", N_("Fréquence (Hz) :"), N_("Fréquence du signal")},
        {EditEfficace, "EditEfficace", N_("Valeur Efficace :"), N_("Valeur efficace du signal")},
    };
    int rang = 1;
    for (Ligne& l : lignes) {
        auto* label = new QLabel(Q(i18n::_(l.label)), this);
        l.edit = new QLineEdit(this);
        l.edit->setObjectName(l.nom);
        l.edit->setReadOnly(true);
        l.edit->setFixedWidth(81);
        l.edit->setToolTip(Q(i18n::_(l.hint)));
        Labels[static_cast<size_t>(rang - 1)] = label;
        grille->addWidget(label, rang, 0);
        grille->addWidget(l.edit, rang, 1);
        ++rang;
    }
    CaseSelectionManuelle = new QCheckBox(Q(i18n::_("Sélection Manuelle (1 période)")), this);
    CaseSelectionManuelle->setObjectName("CaseSelectionManuelle");
    grille->addWidget(CaseSelectionManuelle, rang, 0, 1, 2);
    // Room left over goes below the rows, which keep their places.
    grille->setRowStretch(rang + 1, 1);
    // clicked answers the user alone; setChecked called from code does not run the handler.
    connect(CaseSelectionManuelle, &QCheckBox::clicked, this, [this] { CaseSelectionManuelleClick(); });
    resize(212, 245);
    if (outilscarte::Drapeau(&TConfiguration_Fonction_Reseau::FMesureAutoReduit)) FormeReduite();
    FMinuterie.setSingleShot(true);
    connect(&FMinuterie, &QTimer::timeout, this, [this] { AfficheMaintenant(); });
    // Must come after the rows are built, since it writes into all eight edits.
    InitialiserFiche();
    FSelectionAuto = true;
}

TFicheMesureAutomatique::~TFicheMesureAutomatique() {
    FMinuterie.stop();
}

void TFicheMesureAutomatique::FormeReduite() {
    // Only the curve panel and the rows min, max, peak-to-peak and mean stay within the window.
    for (size_t i = 4; i < 8; ++i)
        Labels[i]->hide();
    for (QLineEdit* e : {EditMoyen, EditOrdonnee, EditFrequence, EditEfficace})
        e->hide();
    CaseSelectionManuelle->hide();
    FReduite = true;
    // Forces the layout to be worked out now; otherwise the geometry read on the next line would
    // not yet reflect the hidden rows.
    layout()->activate();
    // bottom() is the last pixel inside the edit, hence the + 1, and 10 pixels of margin follow: a
    // bottom of 130 gives a height of 141.
    setFixedHeight(EditMoyenneTotale->geometry().bottom() + 1 + 10);
}

// The cache is keyed on the text, so code that assigns ParametreMesureAuto.IDF has nothing to
// invalidate here.
const TGUID& TFicheMesureAutomatique::GuidCourbe() const {
    // Asked at every point of an acquisition: the text is read once.
    if (FTexteGuid != ParametreMesureAuto.IDF) {
        FGuid = TFctGuid::StringToGuidSecurise(ParametreMesureAuto.IDF);
        FTexteGuid = ParametreMesureAuto.IDF;
    }
    return FGuid;
}

bool TFicheMesureAutomatique::AUneCourbe() const {
    return !GuidCourbe().IsNull();
}

// Searches the curve manager at each call and may return an empty pointer, which callers must
// test. The live path keeps the result in FCourbeLive to avoid a search per point.
ComPtr<ICourbe2D> TFicheMesureAutomatique::Courbe() const {
    ComPtr<ICourbe2D> c;
    if (!AUneCourbe()) return c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes())
        OleCheck(m->RechercherCourbeParIDF(GuidCourbe(), c.Put()));
    return c;
}

void TFicheMesureAutomatique::Notifie(int32_t type) {
    AvertirGraphe(0, 0, std::string(), type);
}

// Computes the measures and, if asked, shows them. n matters only in real time, where it is the
// index of the latest point; a null curve leaves everything as it was.
void TFicheMesureAutomatique::ActualiserAffichage(ICourbe2D* c, bool TempsReel, int32_t n,
                                                  bool AfficheValeur) {
    if (!c) return;
    FPeriode = FFrequence = FEfficace = FMoyenne = NaN;
    if (TempsReel) {
        // Running values from the points not yet taken (a NaN point is passed over); n = 0 or a
        // point before the last one taken starts again.
        if (n <= 0 || n < FDernierPoint) {
            FDernierPoint = -1;
            FNombre = 0;
            FMin = FMax = FMoy = NaN;
        }
        const ComPtr<ICourbe1D> y = Variable(c, false);
        int32_t total = 0;
        if (y) OleCheck(y->Get_NbData(&total));
        // The curve may hold fewer points than n announces. With 9 taken last, n = 12 and 12
        // points present, fin is 11: points 10 and 11 are taken now and 12 at a later call.
        // Calling again with the same n adds nothing twice.
        const int32_t fin = std::min(n, total - 1);
        for (int32_t i = FDernierPoint + 1; i <= fin; ++i) {
            double v = NaN;
            OleCheck(y->Get_Valeur(i, &v));
            // Recorded before the NaN test, so a NaN point is passed once and not read again.
            FDernierPoint = i;
            if (std::isnan(v)) continue;
            ++FNombre;
            if (FNombre == 1) {
                FMin = FMax = FMoy = v;
            } else {
                if (v < FMin) FMin = v;
                if (v > FMax) FMax = v;
                // Running mean without keeping a sum, over valid points only. For 2, 4 and 9: 2,
                // then 4/2 + 2*1/2 = 3, then 9/3 + 3*2/3 = 5.
                FMoy = v / FNombre + FMoy * (FNombre - 1) / FNombre;
            }
        }
    } else {
        // Ends the live state. With FNombre at 0, the next valid live point replaces the minimum,
        // maximum and mean computed here instead of being merged with them.
        FCourbeLive = nullptr;
        FDernierPoint = -1;
        FNombre = 0;
        IMesuresAutomatiques* m = GestionObjetCOM() ? GestionObjetCOM()->fMesuresAutomatiques.Get() : nullptr;
        if (m) {
            // The last argument is true when the selection is manual.
            OleCheck(m->CalculTout(c, &FMin, &FMax, &FMoy, &FPeriode, &FFrequence, &FEfficace, &FMoyenne,
                                   ToWordBool(!FSelectionAuto)));
        } else {
            FMin = FMax = FMoy = NaN;
        }
    }
    FAmplitude = FMax - FMin;
    // Without a frequency the period, rms value and offset are blanked too, and real time does not
    // compute these four at all.
    if (std::isnan(FFrequence) || TempsReel) FPeriode = FFrequence = FEfficace = FMoyenne = NaN;
    if (!AfficheValeur) return;
    if (TempsReel) {
        // Limits how often the edits are rewritten during an acquisition. A point that comes too
        // early arms the timer for the time left (with an interval of 100 ms and 30 ms elapsed, 70
        // ms), so the last values are shown even if no further point arrives.
        if (FDernierAffichage.isValid() && FDernierAffichage.elapsed() < IntervalleAffichage) {
            if (!FMinuterie.isActive())
                FMinuterie.start(static_cast<int>(IntervalleAffichage - FDernierAffichage.elapsed()));
            return;
        }
    } else {
        // Read after the calculation, and noted before the curve's selection may be reset to -1
        // just below. The curve thus keeps it only while this window is active or the manual box
        // is ticked.
        int32_t d = -1, f = -1;
        OleCheck(c->Get_DebutSelection(&d));
        OleCheck(c->Get_FinSelection(&f));
        FDebutSelection = d;
        FFinSelection = f;
        if (!FActive && !CaseSelectionManuelle->isChecked()) {
            OleCheck(c->Set_DebutSelection(-1));
            OleCheck(c->Set_FinSelection(-1));
        }
    }
    AfficheValeurs(c);
}

void TFicheMesureAutomatique::AfficheMaintenant() {
    FMinuterie.stop();
    // Shows the fields as they stand now, including points taken since the timer was armed.
    if (const ComPtr<ICourbe2D> c = FCourbeLive ? FCourbeLive : Courbe()) AfficheValeurs(c.Get());
}

// Restarting the clock here makes any display, timed or not, count for the interval between live
// ones.
void TFicheMesureAutomatique::AfficheValeurs(ICourbe2D* c) {
    FDernierAffichage.restart();
    ++FNombreAffichages;
    IEdition* edition = EditionGraphe();
    std::string uniteY, uniteX;
    if (ComPtr<ICourbe1D> y = Variable(c, false)) OleCheck(y->Get_Unite(&uniteY));
    if (ComPtr<ICourbe1D> x = Variable(c, true)) OleCheck(x->Get_Unite(&uniteX));
    auto regle = [&](QLineEdit* e, double v, const std::string& unite) {
        // An unavailable measure is greyed and shown as dashes, so a NaN never reaches the
        // formatting.
        if (std::isnan(v)) {
            e->setEnabled(false);
            e->setAlignment(Qt::AlignCenter);
            e->setText("---");
        } else {
            e->setEnabled(true);
            e->setAlignment(Qt::AlignLeft);
            // Without the edition service the bare number is shown, with no unit.
            e->setText(Q(edition ? ValeurAvecUniteEnTexte(*edition, unite, true, v) : std::to_string(v)));
        }
    };
    regle(EditMini, FMin, uniteY);
    regle(EditMaxi, FMax, uniteY);
    regle(EditMoyenneTotale, FMoy, uniteY);
    regle(EditMoyen, FMoyenne, uniteY);
    regle(EditFrequence, FFrequence, UniteFrequence);
    // The period is measured along X and takes its unit; the frequency has its own, and the other
    // measures use the unit of Y.
    regle(EditOrdonnee, FPeriode, uniteX);
    regle(EditEfficace, FEfficace, uniteY);
    regle(EditAmplitude, FAmplitude, uniteY);
    // Long values widen the eight edits alike, never below 81 pixels.
    int w = 81;
    // The width follows the longest text plus 10 pixels: one of 95 pixels sets all eight edits to
    // 105. They narrow again when the texts shorten.
    const QFontMetrics fm(EditMini->font());
    for (QLineEdit* e : {EditMini, EditMaxi, EditMoyenneTotale, EditMoyen, EditFrequence, EditOrdonnee,
                         EditEfficace, EditAmplitude})
        w = std::max(w, fm.horizontalAdvance(e->text()) + 10);
    // One edit is enough for the test, since the eight get the same width.
    if (EditMini->width() != w)
        for (QLineEdit* e : {EditMini, EditMaxi, EditMoyenneTotale, EditMoyen, EditFrequence, EditOrdonnee,
                             EditEfficace, EditAmplitude})
            e->setFixedWidth(w);
}

// In real time the curve found is kept for the next calls. Otherwise MAJ_Selection ends the work
// by calculating again over the right selection.
void TFicheMesureAutomatique::AffichageModifie(bool TempsReel, int32_t n, bool AfficheValeur) {
    const ComPtr<ICourbe2D> c = TempsReel && FCourbeLive ? FCourbeLive : Courbe();
    if (TempsReel) FCourbeLive = c;
    ActualiserAffichage(c.Get(), TempsReel, n, AfficheValeur);
    if (!TempsReel) {
        Notifie(2);
        MAJ_Selection();
    }
}

void TFicheMesureAutomatique::NouveauPoint(const std::string& aIDFCourbe, int32_t n) {
    NouveauPoint(TFctGuid::StringToGuidSecurise(aIDFCourbe), n);
}

void TFicheMesureAutomatique::NouveauPoint(const TGUID& aIDFCourbe, int32_t n) {
    // The null test is needed because a window without a curve also has a null identifier, and the
    // two would compare equal.
    if (aIDFCourbe.IsNull() || aIDFCourbe != GuidCourbe()) return;
    // Found once, then reused for each point until a full calculation, a new curve or
    // VerifieCourbeEx drops it.
    if (!FCourbeLive) FCourbeLive = Courbe();
    ActualiserAffichage(FCourbeLive.Get(), true, n, true);
}

void TFicheMesureAutomatique::InitialiserFiche() {
    LabelSource->setText(Q(MsgGlisserUneCourbeIci()));
    PanelSource->setToolTip(Q(i18n::_("Glisser ici la courbe à mesurer")));
    for (QLineEdit* e : {EditMini, EditMaxi, EditAmplitude, EditMoyenneTotale, EditMoyen, EditOrdonnee,
                         EditFrequence, EditEfficace}) {
        e->setText("---");
        e->setAlignment(Qt::AlignCenter);
    }
    ParametreMesureAuto.IDF = "{00000000-0000-0000-0000-000000000000}";
    // Goes with the identifier: a pointer left here would keep the former curve in use for live
    // display.
    FCourbeLive = nullptr;
    FDernierPoint = -1;
    FNombre = 0;
    const QSignalBlocker bloque(CaseSelectionManuelle);
    CaseSelectionManuelle->setChecked(false);
}

// Carries the selection onto the curve and recalculates. In manual mode the bounds come from the
// selection drawn on the graph, and in automatic mode that drawing is removed and the calculation
// starts with no selection set.
void TFicheMesureAutomatique::MAJ_Selection() {
    if (!AUneCourbe()) return;
    const ComPtr<ICourbe2D> c = Courbe();
    if (!c) return;
    if (CaseSelectionManuelle->isChecked()) {
        const double xd = FActivateurDeSelection.XDebutReel(), xf = FActivateurDeSelection.XFinReel();
        // Without two bounds there is nothing to convert, and the curve's present selection stays.
        if (std::isnan(xd) || std::isnan(xf)) return;
        int32_t d = 0, f = 0;
        OleCheck(c->IndexPourX(xd, 1, &d));
        OleCheck(c->IndexPourX(xf, 0, &f));
        const int32_t dernier = std::max(NbData(c.Get()) - 1, 0);
        // Bounds may lie outside the curve or be reversed. On 400 points, indexes 480 and 120
        // become 399 and 120, and the selection is stored as 120 to 399. An empty curve gives 0
        // and 0.
        d = std::clamp(d, 0, dernier);
        f = std::clamp(f, 0, dernier);
        OleCheck(c->Set_DebutSelection(std::min(d, f)));
        OleCheck(c->Set_FinSelection(std::max(d, f)));
        Notifie(6);
        ActualiserAffichage(c.Get(), false, -1, true);
    } else {
        OleCheck(c->Set_DebutSelection(-1));
        OleCheck(c->Set_FinSelection(-1));
        FActivateurDeSelection.DesActiveSelection();
        FSelectionAuto = true;
        ActualiserAffichage(c.Get(), false, -1, true);
        // Read again because ActualiserAffichage resets the curve's selection to -1 when this
        // window is not active; the members then match what the curve holds.
        OleCheck(c->Get_DebutSelection(&FDebutSelection));
        OleCheck(c->Get_FinSelection(&FFinSelection));
        Notifie(6);
    }
}

// Brings the drawn selection into line with the manual box. FSelectionAuto still holds the
// previous state on entry, which tells a change of mode from a repeated call; aForce treats an
// unchanged manual mode as a change.
void TFicheMesureAutomatique::AfficheLaSelection(bool aForce) {
    if (!AUneCourbe()) return;
    const ComPtr<ICourbe2D> c = Courbe();
    ComPtr<IAffichage> affichage;
    if (ComPtr<IAffichages> a = ManagerAffichages())
        OleCheck(a->Get_AffichageCourbe(TFctGuid::StringToGuidSecurise(ParametreMesureAuto.IDF), 0,
                                        affichage.Put()));
    if (affichage) {
        const bool t = CaseSelectionManuelle->isChecked();
        const bool ancien = FSelectionAuto;
        FSelectionAuto = !t;
        if (t && (aForce || ancien) && c) {
            auto abscisse = [&](int32_t i) {
                // Stays NaN for an index of -1, so a missing selection gives bounds without a
                // value.
                double v = NaN;
                if (ComPtr<ICourbe1D> x = Variable(c.Get(), true); x && i >= 0)
                    OleCheck(x->Get_Valeur(i, &v));
                return v;
            };
            FDebutSelection_Reel = abscisse(FDebutSelection);
            FFinSelection_Reel = abscisse(FFinSelection);
            TGUID g{};
            OleCheck(affichage->Get_IDFGraphique(&g));
            // A selection already active on this graph is left alone, since activating it again
            // would replace the user's bounds with the stored ones.
            if (!FActivateurDeSelection.Actif(g))
                FActivateurDeSelection.ActiveSelection(
                    g, TFctGuid::StringToGuidSecurise(ParametreMesureAuto.IDF), FDebutSelection_Reel,
                    FFinSelection_Reel, false);
        } else if (!t && !ancien) {
            FActivateurDeSelection.DesActiveSelection();
        } else if (t && c) {
            // Manual mode was already on: the curve holds the current bounds, and they are taken
            // before being written back below.
            OleCheck(c->Get_DebutSelection(&FDebutSelection));
            OleCheck(c->Get_FinSelection(&FFinSelection));
        }
    }
    if (c) {
        OleCheck(c->Set_DebutSelection(FDebutSelection));
        OleCheck(c->Set_FinSelection(FFinSelection));
    }
    Notifie(2);
    MAJ_Selection();
}

void TFicheMesureAutomatique::CaseSelectionManuelleClick() {
    // Goes first because it opens or closes the drawn selection whose bounds MAJ_Selection then
    // converts.
    AfficheLaSelection(false);
    MAJ_Selection();
}

// Ignores a notice about a curve that this window does not measure.
void TFicheMesureAutomatique::VerifieCourbe(const std::string& aIDF) {
    if (MemeGuid(aIDF, ParametreMesureAuto.IDF)) VerifieCourbeEx();
}

// Run when curves may have changed: the label takes the current name, or the window is emptied if
// its curve is gone. The live pointer is dropped first so that no vanished curve stays held here.
void TFicheMesureAutomatique::VerifieCourbeEx() {
    FCourbeLive = nullptr;
    if (const ComPtr<ICourbe2D> c = Courbe())
        LabelSource->setText(Q(NomAvecIndex(c.Get())));
    else
        InitialiserFiche();
}

void TFicheMesureAutomatique::Clear() {
    TFicheBaseSkin::Clear();
    InitialiserFiche();
    // A hidden window counts as free for AjouterMesureAuto.
    hide();
}

void TFicheMesureAutomatique::DeposeCourbe(const std::string& aIDF) {
    {
        const QSignalBlocker bloque(CaseSelectionManuelle);
        CaseSelectionManuelle->setChecked(false);
    }
    // Done while the identifier is still the old one, so that the selection is removed from the
    // curve being left.
    CaseSelectionManuelleClick();
    ParametreMesureAuto.IDF = aIDF;
    FCourbeLive = nullptr;
    FDernierPoint = -1;
    const ComPtr<ICourbe2D> c = Courbe();
    setFocus();
    LabelSource->setText(Q(NomAvecIndex(c.Get())));
    ActualiserAffichage(c.Get(), false, -1, true);
    if (c) {
        // Written back because ActualiserAffichage may have cleared it on the curve after noting
        // it in these members.
        OleCheck(c->Set_DebutSelection(FDebutSelection));
        OleCheck(c->Set_FinSelection(FFinSelection));
    }
    Notifie(2);
    MAJ_Selection();
}

bool TFicheMesureAutomatique::eventFilter(QObject* o, QEvent* e) {
    if (o == PanelSource || o == LabelSource) {
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto* d = static_cast<QDragMoveEvent*>(e);
            if (DragCourbeAccepte(d->mimeData(), EnsembleOnClickSur({OCS_Courbe})))
                d->acceptProposedAction();
            else
                d->ignore();
            return true;
        }
        if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            ComPtr<ICourbe2D> c;
            CourbeDragDrop(d->mimeData(), c);
            // A drop that yields no curve is refused but still consumed, and the curve already
            // measured stays.
            if (!c) {
                d->ignore();
                return true;
            }
            d->acceptProposedAction();
            TGUID g{};
            OleCheck(c->Get_IDF(&g));
            DeposeCourbe(GUIDToString(g));
            return true;
        }
    }
    return TFicheBaseSkin::eventFilter(o, e);
}

void TFicheMesureAutomatique::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    const ComPtr<ICourbe2D> c = Courbe();
    // Puts a manual selection back on the curve when the window returns; -1 means that there is
    // none to restore.
    if (c && FDebutSelection != -1 && FFinSelection != -1 && CaseSelectionManuelle->isChecked()) {
        OleCheck(c->Set_DebutSelection(FDebutSelection));
        OleCheck(c->Set_FinSelection(FFinSelection));
        Notifie(2);
        MAJ_Selection();
    }
    // Hidden windows are skipped by the manager's updates, so the values are brought up to date
    // here.
    ActualiserAffichage(c.Get(), false, -1, true);
}

void TFicheMesureAutomatique::Active() {
    // Set before the selection is refreshed, because ActualiserAffichage reads it to decide
    // whether the curve keeps its selection.
    FActive = true;
    AfficheLaSelection(true);
}

void TFicheMesureAutomatique::Desactive() {
    FActive = false;
    // A manual selection stays on the graph when the window loses the focus; an automatic one is
    // removed.
    if (!AUneCourbe() || !FSelectionAuto) return;
    const ComPtr<ICourbe2D> c = Courbe();
    if (!c) return;
    OleCheck(c->Set_DebutSelection(-1));
    OleCheck(c->Set_FinSelection(-1));
    FActivateurDeSelection.DesActiveSelection();
    Notifie(2);
    MAJ_Selection();
}

void TFicheMesureAutomatique::changeEvent(QEvent* e) {
    TFicheBaseSkin::changeEvent(e);
    if (e->type() != QEvent::ActivationChange) return;
    // An exception must not leave a Qt event handler, so a failure here only costs the refresh of
    // the selection.
    try {
        if (isActiveWindow())
            Active();
        else
            Desactive();
    } catch (const std::exception&) {
    }
}

void TFicheMesureAutomatique::closeEvent(QCloseEvent* e) {
    TFicheBaseSkin::closeEvent(e);
    // The drawn selection goes even without a curve; the curve's own is reset only if it can still
    // be found.
    FActivateurDeSelection.DesActiveSelection();
    if (AUneCourbe()) {
        try {
            if (const ComPtr<ICourbe2D> c = Courbe()) {
                OleCheck(c->Set_DebutSelection(-1));
                OleCheck(c->Set_FinSelection(-1));
            }
            Notifie(6);
        } catch (const std::exception&) {
        }
    }
}

std::string TFicheMesureAutomatique::Blocs(const std::string& aTag) {
    // The geometry is taken at the time of saving. For the tag "MESURE AUTO 0" the two blocks are
    // named "MESURE AUTO 0 FICHE" and "MESURE AUTO 0 PARAMETRES".
    ParametreFenetre.Top = y();
    ParametreFenetre.Left = x();
    ParametreFenetre.Height = height();
    ParametreFenetre.Width = width();
    ParametreFenetre.Visible = isVisible();
    return ParametreFenetre.GetDataXML(aTag + " FICHE") +
           ParametreMesureAuto.GetDataXML(aTag + " PARAMETRES");
}

void TFicheMesureAutomatique::Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) {
    fichierblocs::EcritFichier(aNomfichier, {Blocs(aTag)}, aRewrite);
}

void TFicheMesureAutomatique::Lire(const std::string& aTexte, const std::string& aTag) {
    TFicheBaseSkin::Lire(aTexte, aTag);
    // Loads the identifier without looking for the curve; RestaureCourbe must follow, once the
    // document's curves are there.
    ParametreMesureAuto.SetDataXML(aTag + " PARAMETRES", aTexte);
}

bool TFicheMesureAutomatique::RestaureCourbe() {
    // A window saved without a curve is a success; false is kept for a curve that cannot be found.
    if (!AUneCourbe()) return true;
    const ComPtr<ICourbe2D> c = Courbe();
    if (!c) return false;
    LabelSource->setText(Q(NomAvecIndex(c.Get())));
    ActualiserAffichage(c.Get(), false, -1, true);
    PanelSource->setToolTip(LabelSource->text());
    return true;
}

// ----- Manager ---------------------------------------------------------------------------------

TManagerMesureAuto::TManagerMesureAuto() {
    // The windows have no parent widget: the manager owns them and they live as long as it does.
    for (auto& f : ListeMesuresAuto)
        f = std::make_unique<TFicheMesureAutomatique>();
}

TManagerMesureAuto::~TManagerMesureAuto() = default;

// Hands out the first hidden window without clearing it, and throws when all are visible.
TFicheMesureAutomatique* TManagerMesureAuto::AjouterMesureAuto() {
    for (auto& f : ListeMesuresAuto)
        if (!f->isVisible()) {
            f->show();
            f->raise();
            return f.get();
        }
    throw ExceptionTropDeMesuresAutos(MsgMaximumMesuresAutoAtteint());
}

void TManagerMesureAuto::MAJ_selection() {
    for (auto& f : ListeMesuresAuto)
        f->MAJ_Selection();
}

void TManagerMesureAuto::Init() {
    for (auto& f : ListeMesuresAuto)
        f->Clear();
}

void TManagerMesureAuto::AffichageModifie(bool aTempsReel, int32_t n, bool aAfficheValeur) {
    for (auto& f : ListeMesuresAuto)
        if (f->isVisible()) f->AffichageModifie(aTempsReel, n, aAfficheValeur);
}

void TManagerMesureAuto::NouveauPoint(const std::string& aIDFCourbe, int32_t n) {
    // The identifier is read once for the four windows.
    const TGUID g = TFctGuid::StringToGuidSecurise(aIDFCourbe);
    for (auto& f : ListeMesuresAuto)
        if (f->isVisible()) f->NouveauPoint(g, n);
}

void TManagerMesureAuto::VerifieCourbe() {
    // Hidden windows are checked too, since one may be shown again with its former identifier.
    for (auto& f : ListeMesuresAuto)
        f->VerifieCourbeEx();
}

void TManagerMesureAuto::AppliqueFontGrecque() {
    for (auto& f : ListeMesuresAuto)
        AffecteMenuLettresGrecques(f.get());
}

void TManagerMesureAuto::Ecrire(const std::string& aNomfichier, const std::string&, bool aRewrite) {
    // The windows' blocks inside the manager's own block.
    std::string texte = "<" + std::string(Tag) + " Version=\"1\">\r\n";
    // The number ties each block to its window; LireDocument builds the same tags, so the two must
    // change together.
    for (size_t i = 0; i < 4; ++i)
        texte += ListeMesuresAuto[i]->Blocs("MESURE AUTO " + std::to_string(i));
    texte += "</" + std::string(Tag) + ">\r\n";
    fichierblocs::EcritFichier(aNomfichier, {texte}, aRewrite);
}

void TManagerMesureAuto::Lire(const std::string& aTexte, const std::string&) {
    // The windows are all tried before the exception is raised, so those that could be read stay
    // loaded.
    const std::string rapport = LireDocument(aTexte);
    if (!rapport.empty()) throw std::runtime_error(MsgLesMesuresAutomatiques());
}

// Reads each window apart, so that one failure does not cost the others. The report holds its
// message once, however many windows failed, and is empty when all went well.
std::string TManagerMesureAuto::LireDocument(const std::string& aTexte) {
    bool echec = false;
    for (size_t i = 0; i < 4; ++i) {
        TFicheMesureAutomatique& f = *ListeMesuresAuto[i];
        const std::string tag = "MESURE AUTO " + std::to_string(i);
        // A window absent from the text keeps its state and is not a failure. The final space fits
        // the names made by Blocs, where the tag is followed by a second word.
        if (aTexte.find("<" + tag + " ") == std::string::npos) continue;
        try {
            f.Lire(aTexte, tag);
            if (!f.RestaureCourbe()) {
                // Its curve is not in the document: this window alone stays empty.
                f.InitialiserFiche();
                f.hide();
                echec = true;
            }
        } catch (const std::exception&) {
            f.InitialiserFiche();
            f.hide();
            echec = true;
        }
    }
    return echec ? MsgLesMesuresAutomatiques() + "\r\n" : std::string();
}

namespace {
std::unique_ptr<TManagerMesureAuto>& InstanceManager() {
    static std::unique_ptr<TManagerMesureAuto> m;
    return m;
}
} // namespace

TManagerMesureAuto& ManagerMesureAuto() {
    if (!InstanceManager()) {
        InstanceManager() = std::make_unique<TManagerMesureAuto>();
        // Made on first use rather than with the main window: its windows get the Greek-letter menu
        // now, as the main window's Greek-font step gives it to the windows that exist.
        InstanceManager()->AppliqueFontGrecque();
    }
    return *InstanceManager();
}

// Null until ManagerMesureAuto has been called, so a caller can reach existing windows without
// creating the four.
TManagerMesureAuto* ManagerMesureAutoExistant() {
    return InstanceManager().get();
}

void LibereManagerMesureAuto() {
    // Call this while the QApplication still exists, since the manager owns widgets. References
    // obtained earlier become invalid, and a later ManagerMesureAuto builds a new manager.
    InstanceManager().reset();
}
