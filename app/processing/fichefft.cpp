/*
 * Runs the window that turns a range of a source curve into its spectrum. FLimiteDebutReel and
 * FLimiteFinReel hold the range as abscissas and link the selection drawn on the graph, the saved
 * settings and the calculation; LimitesVersSelection converts them into point indexes on the
 * source. PreEffectuerCalcul checks the range and provides a destination curve, then Calcul runs
 * the transform, trims the result and has it placed. AncienTypeFFT remembers the last spectrum
 * type, so a change of type gets a curve of its own. The functions at the end let the rest of the
 * program trigger a recalculation or pass on a moved selection.
 */
#include "app/graph/nomcourbe.h"
#include "app/processing/fichefft.h"

#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/erreursapplication.h"
#include "app/main/gestionfiche.h"
#include "app/main/skin.h"
#include "app/widgets/texteqt.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/program/configurations.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/edition.h"
#include "shared/fourier.h"
#include "shared/safecall.h"
#include "shared/traitement.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// GetData and SetData must use the same tag, otherwise settings written by one would not be found
// by the other.
constexpr const char* kTagData = "DATA-FFT";
const TGUID kClasseTraitementFFT = TFctGuid::StringToGuidSecurise("{E351A3D1-5FAB-4F58-98B2-CC51C7FB985D}");

} // namespace

// ---------------------------------------------------------------------------------------------
// Saved settings

const TClasseInfo& TDataPourFFT::StaticClassInfo() {
    using D = TDataPourFFT;
    using P = TProp<D>;
    // The range is saved twice, as point indexes and as abscissas. RestaureParametres takes the
    // abscissas back into the window and recomputes the indexes from them when needed.
    static const TClasseInfo info("TDataPourFFT", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<D>,
                                  {
                                      P::Entier("TypeSpectre", &D::TypeSpectre),
                                      P::Entier("FenetrePonderation", &D::FenetrePonderation),
                                      P::Booleen("LogY", &D::LogY),
                                      P::Entier("SelectionPeriodes", &D::SelectionPeriodes),
                                      P::Booleen("Recalcul", &D::Recalcul),
                                      P::Entier("DebutSelection", &D::DebutSelection),
                                      P::Entier("FinSelection", &D::FinSelection),
                                      P::Reel("DebutSelectionReel", &D::DebutSelectionReel),
                                      P::Reel("FinSelectionReel", &D::FinSelectionReel),
                                      P::Entier("Niveau", &D::Niveau),
                                      P::Entier("PlageSpectre", &D::PlageSpectre),
                                  });
    return info;
}

const TClasseInfo& TMemorisationFicheFFT::StaticClassInfo() {
    using M = TMemorisationFicheFFT;
    // Adds the state of the advanced panel to the values already saved by the parent class.
    static const TClasseInfo info("TMemorisationFicheFFT", &TMemorisationTraitement::StaticClassInfo(),
                                  FabriqueDe<M>, {TProp<M>::Booleen("ModeAvancee", &M::ModeAvancee)});
    return info;
}

namespace {
// These two objects register the classes at program start, so they can be created from their saved
// names.
const TEnregistreClasse enregistreDataFFT(TDataPourFFT::StaticClassInfo());
const TEnregistreClasse enregistreMemoireFFT(TMemorisationFicheFFT::StaticClassInfo());
} // namespace

TDataPourFFT::TDataPourFFT() : TClassSauvegarde(CreateSpeed) {}

// Packs the settings into XML text by way of a temporary object. The index range is read from the
// curve's current selection, so LimitesVersSelection has to run first for it to match the
// abscissas. Without a curve the indexes keep their default values.
std::string TDataPourFFT::GetData(int32_t aTypeSpectre, int32_t aFenetrePonderation, bool aLogY, bool aRecalcul,
                                  int32_t aSelectionPeriode, double aDebutSelectionReel, double aFinSelectionReel,
                                  int32_t aNiveau, ICourbe2D* aCourbe2D, int32_t aPlageSpectre) {
    TDataPourFFT d;
    d.TypeSpectre = aTypeSpectre;
    d.FenetrePonderation = aFenetrePonderation;
    d.LogY = aLogY;
    d.Recalcul = aRecalcul;
    d.SelectionPeriodes = aSelectionPeriode;
    if (aCourbe2D) {
        OleCheck(aCourbe2D->Get_DebutSelection(&d.DebutSelection));
        OleCheck(aCourbe2D->Get_FinSelection(&d.FinSelection));
    }
    d.DebutSelectionReel = aDebutSelectionReel;
    d.FinSelectionReel = aFinSelectionReel;
    d.Niveau = aNiveau;
    d.PlageSpectre = aPlageSpectre;
    return d.GetDataXML(kTagData);
}

// Unpacks the text made by GetData. Every output is assigned, so values the caller put in them
// beforehand do not survive; with an empty text they receive the defaults of TDataPourFFT.
void TDataPourFFT::SetData(const std::string& Value, int32_t& aTypeSpectre, int32_t& aFenetrePonderation,
                           bool& aLogY, bool& aRecalcul, int32_t& aSelectionPeriode, int32_t& aDebutSelection,
                           int32_t& aFinSelection, double& aDebutSelectionReel, double& aFinSelectionReel,
                           int32_t& aNiveau, int32_t& aPlageSpectre) {
    TDataPourFFT d;
    if (!Value.empty()) d.SetDataXML(kTagData, Value);
    aTypeSpectre = d.TypeSpectre;
    aFenetrePonderation = d.FenetrePonderation;
    aLogY = d.LogY;
    aRecalcul = d.Recalcul;
    aSelectionPeriode = d.SelectionPeriodes;
    aDebutSelection = d.DebutSelection;
    aFinSelection = d.FinSelection;
    aDebutSelectionReel = d.DebutSelectionReel;
    aFinSelectionReel = d.FinSelectionReel;
    aNiveau = d.Niveau;
    aPlageSpectre = d.PlageSpectre;
}

// Gives the name of a result curve for a spectrum type; type 0 and unknown codes are named as an
// amplitude spectrum.
std::string NomSpectre(int32_t aType) {
    switch (aType) {
    case 1: return MsgNomSPuissance();
    case 2: return MsgNomSArgument();
    case 3: return MsgNomSSinus();
    case 4: return MsgNomSCosinus();
    default: return MsgNomSAmplitude();
    }
}

// ---------------------------------------------------------------------------------------------
// The window

TFicheFFT::TFicheFFT(QWidget* parent)
    : TFicheTraitementBase(parent, [] { return std::make_unique<TMemorisationFicheFFT>(); }) {
    setWindowTitle(Q(i18n::_("Analyse de Fourier")));
    bsSkinGroupBoxAvance = new QGroupBox(Q(i18n::_("Avancé")), ZoneSpecifique);
    bsSkinGroupBoxAvance->setObjectName("bsSkinGroupBoxAvance");
    // The group's check box serves as a fold button: ticked shows the content, unticked hides it.
    bsSkinGroupBoxAvance->setCheckable(true);
    LayoutSpecifique->addWidget(bsSkinGroupBoxAvance);
    auto* l = new QVBoxLayout(bsSkinGroupBoxAvance);

    RGSpecType = new QGroupBox(Q(i18n::_("Type de Spectre")), bsSkinGroupBoxAvance);
    RGSpecType->setObjectName("RGSpecType");
    GroupeType = new QButtonGroup(this);
    auto* lt = new QVBoxLayout(RGSpecType);
    const char* types[] = {"Amplitude", "Puissance", "Argument", "Série Sinus", "Série Cosinus"};
    for (int i = 0; i < 5; ++i) {
        BoutonsType[static_cast<size_t>(i)] = new QRadioButton(Q(i18n::_(types[i])), RGSpecType);
        BoutonsType[static_cast<size_t>(i)]->setObjectName(QString("RGSpecType%1").arg(i));
        // The button id is the spectrum type, from 0 to 4. NomSpectre, the unit choice in Calcul
        // and the transform itself all receive it, so the order of the texts above must not
        // change.
        GroupeType->addButton(BoutonsType[static_cast<size_t>(i)], i);
        lt->addWidget(BoutonsType[static_cast<size_t>(i)]);
    }
    BoutonsType[0]->setChecked(true);
    l->addWidget(RGSpecType);

    // Adds a row with a label, a widget and optionally a text after it. The labels are returned
    // through references to members because some of them have to be hidden separately.
    auto ligne = [&](QLabel*& label, const char* texte, QWidget* w, QLabel** apres = nullptr,
                     const char* texteApres = nullptr) {
        auto* h = new QHBoxLayout;
        label = new QLabel(Q(i18n::_(texte)), bsSkinGroupBoxAvance);
        h->addWidget(label);
        h->addWidget(w, 1);
        if (apres) {
            *apres = new QLabel(texteApres, bsSkinGroupBoxAvance);
            h->addWidget(*apres);
        }
        l->addLayout(h);
    };
    CBoxWind = new QComboBox(bsSkinGroupBoxAvance);
    CBoxWind->setObjectName("CBoxWind");
    for (const char* t : {"Aucune", "Triangle", "von Hann", "Gauss", "Hamming", "Blackman", "Blackman-Harris",
                          "Blackman-Nuttall"})
        CBoxWind->addItem(t);
    // The names were added untranslated above and are translated in place; their positions, which
    // are saved and passed to the transform, do not change.
    TraduireItemsComboBox(*CBoxWind);
    CBoxWind->setCurrentIndex(0);
    ligne(LabelFenetre, N_("Fenêtre de pondération :"), CBoxWind);
    bsSkinSpinEditNiveauValidite = new QSpinBox(bsSkinGroupBoxAvance);
    bsSkinSpinEditNiveauValidite->setObjectName("bsSkinSpinEditNiveauValidite");
    bsSkinSpinEditNiveauValidite->setRange(0, 80);
    bsSkinSpinEditNiveauValidite->setValue(1);
    ligne(LabelNiveau, N_("Niveau de validité :"), bsSkinSpinEditNiveauValidite, &LabelPourcent, "%");
    CBoxSelection = new QComboBox(bsSkinGroupBoxAvance);
    CBoxSelection->setObjectName("CBoxSelection");
    // Position 0 is manual and 1 automatic; Calcul and CBoxSelectionChange test the number, not
    // the text.
    CBoxSelection->addItem(Q(i18n::_("Manuelle")));
    CBoxSelection->addItem(Q(i18n::_("Automatique")));
    CBoxSelection->setCurrentIndex(1);
    ligne(LabelSelection, N_("Sélection de périodes"), CBoxSelection);
    CaseRecalcul = new QCheckBox(Q(i18n::_("Re calcul si F10")), bsSkinGroupBoxAvance);
    CaseRecalcul->setObjectName("CaseRecalcul");
    l->addWidget(CaseRecalcul);
    CheckBoxCalibrageAuto = new QCheckBox(Q(i18n::_("Calibrage Automatique")), bsSkinGroupBoxAvance);
    CheckBoxCalibrageAuto->setObjectName("CheckBoxCalibrageAuto");
    CheckBoxCalibrageAuto->setChecked(true);
    l->addWidget(CheckBoxCalibrageAuto);
    BoutonNouvelleCourbe = new QPushButton(Q(i18n::_("Nouvelle Courbe")), bsSkinGroupBoxAvance);
    BoutonNouvelleCourbe->setObjectName("BoutonNouvelleCourbe");
    l->addWidget(BoutonNouvelleCourbe);
    bsSkinComboBoxTailleCalibrage = new QComboBox(bsSkinGroupBoxAvance);
    bsSkinComboBoxTailleCalibrage->setObjectName("bsSkinComboBoxTailleCalibrage");
    // Positions 0 to 3 are exponents: Calcul divides the number of points by 1, 2, 4 or 8.
    // Position 4 leaves the size to AjusteTailleAuto. N_ marks the texts for translation and the
    // loop translates them.
    for (const char* t : {N_("0 à Fe"), N_("0 à Fe/2"), N_("0 à Fe/4"), N_("0 à Fe/8"), N_("Auto")})
        bsSkinComboBoxTailleCalibrage->addItem(Q(i18n::_(t)));
    bsSkinComboBoxTailleCalibrage->setCurrentIndex(4);
    ligne(LabelResultatSur, N_("Résultat sur"), bsSkinComboBoxTailleCalibrage);
    bsSkinStdLabelDeltaF = new QLabel(Q(i18n::_("Delta-F : ")), bsSkinGroupBoxAvance);
    bsSkinStdLabelDeltaF->setObjectName("bsSkinStdLabelDeltaF");
    l->addWidget(bsSkinStdLabelDeltaF);

    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    // The advanced controls stay hidden when the configuration is missing as well as when the
    // function is off. They keep their initial values, which the calculation still reads.
    FAvance = r && r->GetValueBoolean(Fct_FFT_Avancee);
    if (!FAvance) {
        // The remaining controls move up in the layout by themselves.
        for (QWidget* w : std::initializer_list<QWidget*>{RGSpecType, LabelFenetre, CBoxWind, LabelNiveau,
                                                          bsSkinSpinEditNiveauValidite, LabelPourcent})
            w->hide();
    }

    TMemorisationTraitement& m = Memoire();
    // The default name is that of the amplitude spectrum, the type ticked at the start.
    m.SetNomDefautNouveau(MsgNomSAmplitude());
    m.FNomFixe = true;
    m.FXSpecifique = true;
    m.class_traitement = kClasseTraitementFFT;
    // The destination needs a name that depends on the spectrum type, so PreEffectuerCalcul
    // creates it here instead of the base class.
    NePasCreerLaCourbe = true;

    connect(bsSkinGroupBoxAvance, &QGroupBox::toggled, this, [this] { bsSkinGroupBoxAvanceChangeRollState(); });
    connect(CBoxSelection, &QComboBox::currentIndexChanged, this,
            [this] { ExecuteAction([this] { CBoxSelectionChange(); }); });
    connect(BoutonNouvelleCourbe, &QPushButton::clicked, this,
            [this] { ExecuteAction([this] { BoutonNouvelleCourbeClick(); }); });

    // The base's set-up ran before this class existed.
    InitFiche();
    InitTraitement();
    {
        // Blocked so that the handler does not run from setChecked; the explicit call that follows
        // applies the folding once, even if the box was already clear.
        QSignalBlocker b(bsSkinGroupBoxAvance);
        bsSkinGroupBoxAvance->setChecked(false);
    }
    bsSkinGroupBoxAvanceChangeRollState();
    // Until this point MAJFiche stops after the base part, because the initialisation above can
    // reach it while the panel is not ready.
    FCreation = false;
}

// Clears the selection on the graph and on the source curve, which outlive this window.
TFicheFFT::~TFicheFFT() {
    DesactiveLiaisonSurGraphique();
}

// QButtonGroup returns -1 when no button is ticked; this is read as type 0, amplitude.
int32_t TFicheFFT::TypeSpectre() const {
    return std::max(0, GroupeType->checkedId());
}

// Folds or unfolds the panel by showing or hiding its direct child widgets, then fits the window
// to what remains.
void TFicheFFT::bsSkinGroupBoxAvanceChangeRollState() {
    const bool deroule = bsSkinGroupBoxAvance->isChecked();
    // children() also lists the layout, which is not a widget; the cast skips it.
    for (QObject* o : bsSkinGroupBoxAvance->children())
        if (auto* w = qobject_cast<QWidget*>(o)) w->setVisible(deroule);
    // The loop has just shown every child widget, so the controls reserved for the advanced
    // function must be hidden again.
    if (deroule && !FAvance)
        for (QWidget* w : std::initializer_list<QWidget*>{RGSpecType, LabelFenetre, CBoxWind, LabelNiveau,
                                                          bsSkinSpinEditNiveauValidite, LabelPourcent})
            w->hide();
    adjustSize();
}

void TFicheFFT::MAJFiche() {
    TFicheTraitementBase::MAJFiche();
    // Covers calls made while the constructor is still running.
    if (FCreation) return;
    // Only a false ModeAvancee changes the box; otherwise it stays as the user left it and the
    // folding is simply reapplied.
    if (!MemoireFFT().ModeAvancee) {
        QSignalBlocker b(bsSkinGroupBoxAvance);
        bsSkinGroupBoxAvance->setChecked(false);
    }
    bsSkinGroupBoxAvanceChangeRollState();
}

// Restores the link with the graph each time the window appears. The limits go to the source
// curve, then to the graph selection, and the widgets are reloaded from the saved data.
// CBoxSelectionChange comes last because RestaureParametres blocks the signal that would otherwise
// call it.
void TFicheFFT::showEvent(QShowEvent* e) {
    TFicheTraitementBase::showEvent(e);
    ExecuteAction([this] {
        LimitesVersSelection();
        ActiveSelectionSurGraphe();
        RestaureParametres();
        CBoxSelectionChange();
    });
}

void TFicheFFT::changeEvent(QEvent* e) {
    TFicheTraitementBase::changeEvent(e);
    // ActivationChange is sent both on gaining and on losing activation; the selection mode is
    // reapplied only on gaining it.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        ExecuteAction([this] { CBoxSelectionChange(); });
}

// Takes the selection off the graph before asking for the refresh, so the refreshed graph no
// longer shows it.
void TFicheFFT::closeEvent(QCloseEvent* e) {
    TFicheTraitementBase::closeEvent(e);
    DesactiveLiaisonSurGraphique();
    AvertirGraphe(0, 0, "", 6);
}

// Starts the selection on the graph that the settings designate, for the source curve and with the
// current limits.
void TFicheFFT::ActiveSelectionSurGraphe() {
    bool principale = false;
    const TGUID g = Memoire().FounirIDFGraphique(principale);
    FActivateurDeSelection.ActiveSelection(g, Memoire().Source(), FLimiteDebutReel, FLimiteFinReel, false);
}

// The mask is off for automatic selection, position 1, and on otherwise.
void TFicheFFT::CBoxSelectionChange() {
    FActivateurDeSelection.SetMasque(CBoxSelection->currentIndex() != 1);
}

// Undoes what ActiveSelectionSurGraphe and LimitesVersSelection put in place: the selection on the
// graph is stopped and both indexes of the source go back to -1. If the source is gone, only the
// first part applies.
void TFicheFFT::DesactiveLiaisonSurGraphique() {
    FActivateurDeSelection.DesActiveSelection();
    if (ComPtr<ICourbe2D> direct = Memoire().GetSourceDirect()) {
        OleCheck(direct->Set_DebutSelection(-1));
        OleCheck(direct->Set_FinSelection(-1));
    }
}

// After the base has dealt with the curve concerned, a missing source means the selection has
// nothing left to refer to.
void TFicheFFT::VerifieCourbe(const std::string& aIDF) {
    TFicheTraitementBase::VerifieCourbe(aIDF);
    if (!Memoire().FournirSource()) DesactiveLiaisonSurGraphique();
}

// The state of the panel must be recorded before the base call, which does the writing.
void TFicheFFT::Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) {
    MemoireFFT().ModeAvancee = bsSkinGroupBoxAvance->isChecked();
    TFicheTraitementBase::Ecrire(aNomfichier, aTag, aRewrite);
}

// Collects the settings from the widgets and the two limits. The logarithmic option has no widget
// here and is saved as false.
std::string TFicheFFT::GetDataTraitementSpecifique() {
    return TDataPourFFT::GetData(TypeSpectre(), CBoxWind->currentIndex(), false, CaseRecalcul->isChecked(),
                                 CBoxSelection->currentIndex(), FLimiteDebutReel, FLimiteFinReel,
                                 bsSkinSpinEditNiveauValidite->value(), Memoire().FournirSource().Get(),
                                 bsSkinComboBoxTailleCalibrage->currentIndex());
}

// The widgets are reloaded after the base call because RestaureParametres reads them back from
// Memoire.
void TFicheFFT::SetDataTraitementSpecifique(const std::string& aData) {
    TFicheTraitementBase::SetDataTraitementSpecifique(aData);
    RestaureParametres();
}

// Puts the saved data into the widgets and the two limit members. Any limits not yet saved are
// replaced, so callers that need the newer ones must store them first.
void TFicheFFT::RestaureParametres() {
    int32_t type = 0, fenetre = 0, selection = 1, debut = -1, fin = -1, niveau = 1, plage = 4;
    bool logY = false, recalcul = true;
    TDataPourFFT::SetData(Memoire().Data(), type, fenetre, logY, recalcul, selection, debut, fin, FLimiteDebutReel,
                          FLimiteFinReel, niveau, plage);
    // Blocks the combos so that loading is not taken for a user's choice. As a result the
    // selection mode is not applied here, and callers that need it call CBoxSelectionChange
    // afterwards.
    const QSignalBlocker b1(CBoxSelection), b2(CBoxWind), b3(bsSkinComboBoxTailleCalibrage);
    // An unknown type leaves the ticked button as it is, whereas the combos take the nearest valid
    // position: with eight windows listed, a saved 12 becomes 7.
    if (type >= 0 && type < 5) BoutonsType[static_cast<size_t>(type)]->setChecked(true);
    CBoxWind->setCurrentIndex(std::clamp(fenetre, 0, CBoxWind->count() - 1));
    CBoxSelection->setCurrentIndex(std::clamp(selection, 0, 1));
    bsSkinComboBoxTailleCalibrage->setCurrentIndex(std::clamp(plage, 0, 4));
    CaseRecalcul->setChecked(recalcul);
    bsSkinSpinEditNiveauValidite->setValue(niveau);
    MAJDeltaF();
}

void TFicheFFT::PanelSourceDragDrop(const TInfoDragDrop& aInfo) {
    // Must precede the base call: once the dropped curve is the source, the selection left on the
    // former one could no longer be reached from here.
    DesactiveLiaisonSurGraphique();
    TFicheTraitementBase::PanelSourceDragDrop(aInfo);
    // Loads the limits saved for the new source, which the next two calls turn into indexes and
    // into a selection on the graph.
    RestaureParametres();
    LimitesVersSelection();
    ActiveSelectionSurGraphe();
    RestaureParametres();
    CBoxSelectionChange();
}

namespace {

// Point indexes of the source for the two abscissas (NaN: the ends), in increasing order.
std::pair<int32_t, int32_t> IndexLimites(const ComPtr<ICourbe2D>& s, double& debut, double& fin) {
    // The limits are references, so the exchange also corrects the caller's values: 8 and 2 come
    // back as 2 and 8. If either one is NaN there is no order to restore.
    if (!std::isnan(debut) && !std::isnan(fin) && debut > fin) std::swap(debut, fin);
    const int32_t n = NbDataCourbe(s);
    // Starts from the whole curve: with 100 points and both limits NaN the result is 0 and 99.
    int32_t a = 0, b = n - 1;
    if (!std::isnan(debut)) OleCheck(s->IndexPourX(debut, 1, &a));
    if (!std::isnan(fin)) OleCheck(s->IndexPourX(fin, 0, &b));
    // For an empty curve b starts at -1 and dernier is 0, so both indexes end at 0 and the
    // callers' test on the length refuses the range.
    const int32_t dernier = std::max(0, n - 1);
    a = std::clamp(a, 0, dernier);
    b = std::clamp(b, 0, dernier);
    // The two searches are made separately and can cross when both limits fall between the same
    // two points.
    if (a > b) std::swap(a, b);
    return {a, b};
}

} // namespace

// Writes the range as point indexes on the source curve, where GetData reads them. It can also
// exchange the two limit members if they were in the wrong order.
void TFicheFFT::LimitesVersSelection() {
    ComPtr<ICourbe2D> s = Memoire().FournirSource();
    if (!s) return;
    const auto [a, b] = IndexLimites(s, FLimiteDebutReel, FLimiteFinReel);
    if (ComPtr<ICourbe2D> direct = Memoire().GetSourceDirect()) {
        OleCheck(direct->Set_DebutSelection(a));
        OleCheck(direct->Set_FinSelection(b));
    }
}

// Called when the selection on the graph has moved: the abscissas are taken from it, converted to
// indexes on the source, then the graph is told.
void TFicheFFT::MAJ_Selection() {
    FLimiteDebutReel = FActivateurDeSelection.XDebutReel();
    FLimiteFinReel = FActivateurDeSelection.XFinReel();
    LimitesVersSelection();
    AvertirGraphe(0, 0, "", 6);
}

void TFicheFFT::CalculAutomatique() {
    // Needs the recalculation box and an enabled Calcul button, so it starts nothing that the user
    // could not start by hand.
    if (CaseRecalcul->isChecked() && BoutonCalcul->isEnabled()) EffectuerCalcul();
}

// Prepares the run: checks the range, then provides a destination curve if this is the first
// result or if the spectrum type has changed.
void TFicheFFT::PreEffectuerCalcul() {
    // The range is checked before anything is created or recorded.
    TMemorisationTraitement& m = Memoire();
    if (ComPtr<ICourbe2D> s = m.FournirSource()) {
        // Read from the graph again, because the selection may have moved since the limits were
        // last stored.
        FLimiteDebutReel = FActivateurDeSelection.XDebutReel();
        FLimiteFinReel = FActivateurDeSelection.XFinReel();
        LimitesVersSelection();
        const auto [a, b] = IndexLimites(s, FLimiteDebutReel, FLimiteFinReel);
        // At least two points are required: indexes 4 and 4 are refused, 4 and 5 are accepted.
        if (std::abs(b - a) < 1) LeverAvertissement(MsgPasAssezPoint());
    }
    TFicheTraitementBase::PreEffectuerCalcul();
    const int32_t type = TypeSpectre();
    // A change of type gets a new curve, and the former spectrum stays available under its own
    // name.
    if (type != AncienTypeFFT && !NouvelleCourbe) {
        MAJCourbeResultat(true);
        // Must follow the call above, which compares the types to decide on placing the curve.
        // Updating it here then prevents Calcul from placing the same curve a second time.
        AncienTypeFFT = type;
    }
    if (!NouvelleCourbe) return;
    ComPtr<ICourbe2D> s = m.FournirSource();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!s || !courbes) return;
    std::string nomX, uniteX, uniteY;
    OleCheck(VariableTraitement(s, true)->Get_Nom(&nomX));
    OleCheck(VariableTraitement(s, true)->Get_Unite(&uniteX));
    OleCheck(VariableTraitement(s, false)->Get_Unite(&uniteY));
    ComPtr<ICourbe2D> d;
    // Created with as many points as the source and with the source's abscissa name and unit;
    // MAJCourbeResultat later replaces these two with the frequency.
    OleCheck(courbes->CreationCourbe2DEx(NomSpectre(type), nomX, uniteY, uniteX, NbDataCourbe(s), WB_FALSE, WB_TRUE,
                                         d.Put()));
    TGUID g{};
    OleCheck(d->Get_IDF(&g));
    m.SetDestination(g);
}

// Calculates the spectrum into the destination, reduces it to the requested part, sets its unit
// and updates its display and the Delta-F label. The settings are recorded before the run, and
// again afterwards in automatic mode, where the range can change.
void TFicheFFT::Calcul() {
    TMemorisationTraitement& m = Memoire();
    ComPtr<ICourbe2D> source = m.FournirSource();
    if (!source) return;
    FLimiteDebutReel = FActivateurDeSelection.XDebutReel();
    FLimiteFinReel = FActivateurDeSelection.XFinReel();
    LimitesVersSelection();
    // Not const, because the transform receives the addresses of both indexes and can return
    // another range.
    auto [debut, fin] = IndexLimites(source, FLimiteDebutReel, FLimiteFinReel);
    if (std::abs(fin - debut) < 1) LeverAvertissement(MsgPasAssezPoint());
    MemoireFFT().ModeAvancee = bsSkinGroupBoxAvance->isChecked();
    m.ValidationDuTraitement(GetDataTraitementSpecifique(), false);
    ComPtr<ICourbe2D> d = m.FournirDestination();
    if (!d) return;
    ITraitement* t = TraitementGraphe();
    if (!t) LeverAvertissement(i18n::_("Le service de traitement des courbes est absent"));
    ComPtr<IFFT> fft;
    OleCheck(t->CoFFT(fft.Put()));
    const int32_t type = TypeSpectre();
    double delta = 0, total = 0;
    OleCheck(fft->Execute(source.Get(), d.Get(), type, CBoxWind->currentIndex(), CBoxSelection->currentIndex(),
                          &debut, &fin, bsSkinSpinEditNiveauValidite->value(), &delta, &total));
    const int plage = bsSkinComboBoxTailleCalibrage->currentIndex();
    const ComPtr<ICourbe1D> dx = VariableTraitement(d, true), dy = VariableTraitement(d, false);
    if (plage == 4) {
        AjusteTailleAuto();
    } else {
        int32_t n = 0;
        OleCheck(dy->Get_NbData(&n));
        // X is resized first, then Y takes the size actually obtained, so the two stay equal. With
        // 1024 points, position 2 divides by 4 and leaves 256.
        OleCheck(dx->Set_NbData(n / (1 << std::clamp(plage, 0, 3))));
        int32_t nx = 0;
        OleCheck(dx->Get_NbData(&nx));
        OleCheck(dy->Set_NbData(nx));
    }
    // Type 1 has the power unit and type 2 the argument unit; amplitude, sine and cosine share the
    // volt.
    OleCheck(dy->Set_Unite(type == 1 ? IDFUnitePuissance : type == 2 ? IDFUniteArgument : IDFUniteVolt));
    // In automatic mode the range returned by the transform is put on the source curve. The
    // settings are then recorded a second time, as GetData reads the indexes from there.
    if (CBoxSelection->currentIndex() == 1) {
        if (ComPtr<ICourbe2D> direct = m.GetSourceDirect()) {
            OleCheck(direct->Set_DebutSelection(debut));
            OleCheck(direct->Set_FinSelection(fin));
        }
        m.ValidationDuTraitement(GetDataTraitementSpecifique(), false);
    }
    MAJCourbeResultat(false);
    MAJDeltaF();
    // Updated last, since MAJCourbeResultat needs the previous type to see whether it changed.
    AncienTypeFFT = type;
}

// Registers the curve for display with the spectrum class, so that spectra are placed together.
void TFicheFFT::Place(const ComPtr<ICourbe2D>& c) {
    TGUID g{};
    OleCheck(c->Get_IDF(&g));
    MemoriseEmplacementCourbe(g, g, 4, IDFClasseSpectre, "", false, false, false, false, false, true, false, false);
}

// Gives the destination its frequency axis and spectrum class, and places it on a graph when
// needed. With aCreation a new destination is made first, which leaves the former one untouched
// and no longer linked to this window.
void TFicheFFT::MAJCourbeResultat(bool aCreation) {
    TMemorisationTraitement& m = Memoire();
    if (aCreation) {
        ComPtr<ICourbes2D> courbes = ManagerCourbes();
        ComPtr<ICourbe2D> s = m.FournirSource();
        if (!courbes || !s) return;
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2DEx(NomSpectre(TypeSpectre()), NomCourbeTraduit("Fréquence"), "", IDFUniteFrequence,
                                             NbDataCourbe(s), WB_FALSE, WB_TRUE, c.Put()));
        TGUID g{};
        OleCheck(c->Get_IDF(&g));
        // From here FournirDestination returns the new curve, so the rest of the method works on
        // it.
        m.SetDestination(g);
    }
    ComPtr<ICourbe2D> d = m.FournirDestination();
    if (!d) return;
    const TGUID classe = TFctGuid::StringToGuidSecurise(IDFClasseSpectre);
    const ComPtr<ICourbe1D> dx = VariableTraitement(d, true), dy = VariableTraitement(d, false);
    OleCheck(dx->Set_Nom(NomCourbeTraduit("Fréquence")));
    OleCheck(dx->Set_Unite(IDFUniteFrequence));
    OleCheck(dy->Set_Style(8));
    OleCheck(d->Set_ClassDeCourbe(classe));
    // Prevents a second placement at the end, where a first result can also differ in type from
    // AncienTypeFFT.
    bool place = false;
    if (NouvelleCourbe) {
        OleCheck(dy->Set_LSB(1e-9));
        OleCheck(d->Set_ClassDeCourbe(classe));
        // In the creation call the curve has no result yet; its placement is left to a later step.
        if (!aCreation) {
            Place(d);
            place = true;
        }
        // An existing curve needs no general notice: the other branch names just that curve, and
        // only if automatic calibration is ticked.
        AvertirGraphe(0, 0, "", 50);
    } else if (CheckBoxCalibrageAuto->isChecked()) {
        TGUID g{};
        OleCheck(d->Get_IDF(&g));
        AvertirGraphe(0, 0, GUIDToString(g), 15);
    }
    if (TypeSpectre() != AncienTypeFFT && !place) {
        OleCheck(d->Set_ClassDeCourbe(classe));
        Place(d);
    }
}

// Shortens the spectrum to its useful part. It looks for the highest peak and the last nonzero
// point in the first half, then keeps about twice the peak's position or up to the last nonzero
// point, whichever is longer.
void TFicheFFT::AjusteTailleAuto() {
    ComPtr<ICourbe2D> d = Memoire().FournirDestination();
    if (!d) return;
    const ComPtr<ICourbe1D> dx = VariableTraitement(d, true), dy = VariableTraitement(d, false);
    int32_t n = 0;
    OleCheck(dy->Get_NbData(&n));
    // Only the first half is examined, because the spectrum of a real signal repeats itself
    // mirrored in the second.
    const int32_t h = n / 2;
    if (h < 1) return;
    auto y = [&dy](int32_t i) {
        double v = 0;
        OleCheck(dy->Get_Valeur(i, &v));
        return v;
    };
    int32_t jmax = h, last = -1;
    double max = y(h);
    // Goes downwards and stops at 1, so a large mean value at index 0 does not count as the peak.
    // Going down also makes the first nonzero value met the last one of the range; the index kept
    // is the one just after it.
    for (int32_t i = h - 1; i >= 1; --i) {
        const double v = y(i);
        if (v > max) {
            jmax = i;
            max = v;
        }
        if (v != 0 && last == -1) last = i + 1;
    }
    // With n = 1000, h is 500. A peak at 50 gives a = 102; if the last nonzero point is 120, last
    // is 121 and 122 points are kept. A peak at 300 would give 602, limited to 500. If the values
    // are all zero, jmax stays at h and 500 points remain.
    const int32_t a = std::min(2 * (jmax + 1), h);
    OleCheck(dy->Set_NbData(std::max(a, last + 1)));
    int32_t ny = 0;
    // Read back so that X gets the size Y really has.
    OleCheck(dy->Get_NbData(&ny));
    OleCheck(dx->Set_NbData(ny));
}

// Shows the frequency step, taken as the abscissa at index 1, since a spectrum starts at frequency
// 0. With fewer than two points or no edition service the label shows its title alone.
void TFicheFFT::MAJDeltaF() {
    std::string texte = i18n::_("Delta-F : ");
    if (ComPtr<ICourbe2D> d = Memoire().FournirDestination()) {
        const ComPtr<ICourbe1D> dx = VariableTraitement(d, true);
        int32_t n = 0;
        OleCheck(dx->Get_NbData(&n));
        IEdition* e = EditionGraphe();
        if (n > 1 && e) {
            double f = 0;
            std::string unite;
            OleCheck(dx->Get_Valeur(1, &f));
            OleCheck(dx->Get_Unite(&unite));
            texte += ValeurAvecUniteEnTexte(*e, unite, false, f);
        }
    }
    bsSkinStdLabelDeltaF->setText(Q(texte));
}

// Calculates into a new curve instead of replacing the last result. If the type has changed,
// PreEffectuerCalcul already creates and places one, so creating it here as well would leave an
// extra curve.
void TFicheFFT::BoutonNouvelleCourbeClick() {
    // Kept in a variable because Calcul updates AncienTypeFFT, after which the comparison would
    // give another answer.
    const bool typeChange = TypeSpectre() != AncienTypeFFT;
    if (!typeChange) MAJCourbeResultat(true);
    EffectuerCalcul();
    if (!typeChange)
        if (ComPtr<ICourbe2D> d = Memoire().FournirDestination()) {
            // With an unchanged type MAJCourbeResultat has no reason to place the curve, so it is
            // done here once the calculation has filled it.
            OleCheck(d->Set_ClassDeCourbe(TFctGuid::StringToGuidSecurise(IDFClasseSpectre)));
            Place(d);
        }
}

// ---------------------------------------------------------------------------------------------

TFicheFFT* FicheFFT() {
    // The number 32 identifies this window in the window manager and is repeated in the two
    // functions below. The cast gives null if the window found is of another type.
    return dynamic_cast<TFicheFFT*>(GestionFiche().FicheParIndex(32));
}

// Entry point for automatic recalculation. It does nothing if the window class is not registered,
// and reports a failure itself, so the caller does not have to handle it.
void CalculAutomatiqueFFT() {
    if (!TGestionFiche::ClasseEnregistree(32)) return;
    TFicheFFT* f = FicheFFT();
    if (!f) return;
    try {
        f->CalculAutomatique();
    } catch (const std::exception& e) {
        RapporteErreur(AnalyseErreur(e), false, {});
    }
}

// Passes a moved selection to the window if it already exists and is visible; a hidden window
// reads the selection again when it calculates.
void MAJ_SelectionFFT() {
    auto* f = dynamic_cast<TFicheFFT*>(GestionFiche().Existante(32));
    if (f && f->isVisible()) f->MAJ_Selection();
}
