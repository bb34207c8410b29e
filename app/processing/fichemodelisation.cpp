/*
 * Drives the fitting of a model to a curve: the window gathers the model type, option, formula,
 * error margins, selected range and starting parameters, hands them to the engine
 * FClass_Modelisateur and shows what comes back. EffectuerCalcul() takes over the formula and
 * margins, then LancerCalcul() chooses between a first fit and a refit, with FPremierModele as the
 * switch. The engine holds the current parameters; the table rows are an editable view, rebuilt by
 * StringToParametreIHM() and read by ParametreIHMToString(). Model, parameters, limits and source
 * mark travel as one string when a source is stored or restored.
 */
#include "app/processing/fichemodelisation.h"

#include "app/graph/servicesgraphe.h"
#include "app/graph/uniteedit.h"
#include "shared/unites.h"
#include "app/main/gestionfiche.h"
#include "app/main/managerplandetravail.h"
#include "app/main/menuprincipal.h"
#include "app/processing/arretcalcul.h"
#include "app/processing/fichecalcul.h"
#include "app/processing/ficheequadiff.h"
#include "app/main/questionneur.h"
#include "app/widgets/collage.h"
#include "app/widgets/texteqt.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "core/base/texte/lignes.h"
#include "core/program/configurations.h"
#include "shared/arrondie.h"
#include "shared/fonctioncalcul.h"
#include "shared/safecall.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

std::string S(const QString& s) {
    return s.toStdString();
}

// Gives "0" when the rounding service is absent or fails, and for infinite or NaN values, so a
// result field does not show such values as text.
std::string Notation(double v) {
    std::string t;
    IArrondie* a = ArrondieGraphe();
    if (!a || !std::isfinite(v) || (a->Notation(v, &t)) != S_OK) return "0";
    return t;
}

std::string NotationHybride(double v) {
    std::string t;
    IArrondie* a = ArrondieGraphe();
    // A failure here falls back to Notation(), which has its own fallback, so the caller gets a
    // text in either case.
    if (!a || (a->NotationHybride(v, 2, -3, 4, WB_FALSE, 0, WB_TRUE, &t)) != S_OK) return Notation(v);
    return t;
}

// Wraps engine calls that return text through a pointer. An error result goes to OleCheck() before
// the string is used, so callers can nest the call in an expression.
std::string Texte(const std::function<HRESULT(std::string*)>& appel) {
    std::string s;
    OleCheck(appel(&s));
    return s;
}

// Program-wide guard of the option timer.
bool& OptionEnCours() {
    // The flag is static, hence shared by all windows of this class and not kept per window.
    static bool b = false;
    return b;
}

const TGUID kUniteNulle{};

} // namespace

// The factory passed to the base makes its memory a TMemorisationFicheModelisation, which is what
// the static cast in MemoireModelisation() relies on. The controls are created before the set-up
// calls at the end, because those calls read and write them.
TFicheModelisation::TFicheModelisation(QWidget* parent)
    : TFicheTraitementBase(parent, [] { return std::make_unique<TMemorisationFicheModelisation>(); }) {
    // While this is set, ComboBoxModeleUserChange() returns at once, so filling the controls does
    // not make the engine parse a half-built formula.
    CreationEnCours = true;
    setWindowTitle(Q(i18n::_("Modélisation")));
    LabelSource->setText(Q(i18n::_("Courbe à modéliser")));
    LabelDestination->setText(Q(i18n::_("Courbe modèle")));
    BoutonCalcul->setText(Q(i18n::_("Calculer le modèle")));
    if (ITraitement* t = TraitementGraphe()) OleCheck(t->CoModelisateur(FClass_Modelisateur.Put()));
    if (!FClass_Modelisateur) LeverAvertissement(i18n::_("Le service de traitement des courbes est absent"));

    QVBoxLayout* l = LayoutSpecifique;
    auto* ligneModele = new QHBoxLayout;
    auto* labelModeles = new QLabel(Q(i18n::_("Modèles :")), ZoneSpecifique);
    labelModeles->setToolTip(Q(i18n::_("Choix du modèle à utiliser")));
    ImageModele = new QLabel(ZoneSpecifique);
    ImageModele->setFixedSize(32, 32);
    bsSkinButtonNomModele = new QPushButton(ZoneSpecifique);
    bsSkinButtonNomModele->setObjectName("bsSkinButtonNomModele");
    bsSkinButtonNomModele->setToolTip(Q(i18n::_("Choix du modèle à utiliser")));
    ligneModele->addWidget(labelModeles);
    ligneModele->addWidget(ImageModele);
    ligneModele->addWidget(bsSkinButtonNomModele, 1);
    l->addLayout(ligneModele);

    auto* ligneFormule = new QHBoxLayout;
    LabelFormuleUser = new QLabel(Q(i18n::_("Formule")), ZoneSpecifique);
    ComboBoxModeleUser = new QComboBox(ZoneSpecifique);
    ComboBoxModeleUser->setObjectName("ComboBoxModeleUser");
    ComboBoxModeleUser->setEditable(true);
    // Qt must not add typed text to the list by itself: MemoriseFormuleUser() adds a formula when
    // it is used in a calculation, and skips duplicates.
    ComboBoxModeleUser->setInsertPolicy(QComboBox::NoInsert);
    // Key presses in the open list go to its view, not to the combo box, so the filter that
    // handles Delete is put there.
    ComboBoxModeleUser->view()->installEventFilter(this);
    ligneFormule->addWidget(LabelFormuleUser);
    ligneFormule->addWidget(ComboBoxModeleUser, 1);
    l->addLayout(ligneFormule);

    auto* ligneOption = new QHBoxLayout;
    bsSkinLabel1 = new QLabel(Q(i18n::_("Options")), ZoneSpecifique);
    bsSkinSpinEditOption = new QSpinBox(ZoneSpecifique);
    bsSkinSpinEditOption->setRange(1, 8);
    bsSkinSpinEditOption->setValue(1);
    ligneOption->addWidget(bsSkinLabel1);
    ligneOption->addWidget(bsSkinSpinEditOption);
    ligneOption->addStretch(1);
    l->addLayout(ligneOption);

    bsSkinGroupBox1 = new QGroupBox(Q(i18n::_("Coefficient : ")), ZoneSpecifique);
    auto* lg = new QVBoxLayout(bsSkinGroupBox1);
    auto* entetes = new QHBoxLayout;
    entetes->addWidget(new QLabel(Q(i18n::_("Nom")), bsSkinGroupBox1));
    entetes->addWidget(new QLabel(Q(i18n::_("Actif")), bsSkinGroupBox1));
    entetes->addWidget(new QLabel(Q(i18n::_("Valeur")), bsSkinGroupBox1), 1);
    bsSkinStdLabelIncertitude = new QLabel(Q(i18n::_("Incertitude")), bsSkinGroupBox1);
    entetes->addWidget(bsSkinStdLabelIncertitude);
    lg->addLayout(entetes);
    auto* defilement = new QScrollArea(bsSkinGroupBox1);
    defilement->setWidgetResizable(true);
    defilement->setMinimumHeight(120);
    bsSkinScrollBox = new QWidget;
    auto* lf = new QVBoxLayout(bsSkinScrollBox);
    lf->setContentsMargins(0, 0, 0, 0);
    // The stretch stays last in the layout: rows are inserted at their index before it and so
    // gather at the top.
    lf->addStretch(1);
    defilement->setWidget(bsSkinScrollBox);
    lg->addWidget(defilement);
    l->addWidget(bsSkinGroupBox1);

    // Builds one labelled error field and returns both widgets through the reference parameters,
    // which are the window's own members. The unit starts out empty and is set from the source's
    // variables in BoutonCalculValide().
    auto erreur = [this, l](const char* nom, QLabel*& label, TbsSkinUniteEdit*& edit) {
        auto* ligne = new QHBoxLayout;
        label = new QLabel(Q(i18n::_(nom)), ZoneSpecifique);
        edit = new TbsSkinUniteEdit(ZoneSpecifique);
        edit->SetManagerUnite(ManagerUnites().Get());
        edit->GestionArrondie = ArrondieGraphe();
        edit->SetNomDuChampPourErreur(i18n::_(nom));
        edit->SetIDFUnite(kUniteNulle);
        edit->setText("0");
        ligne->addWidget(label);
        ligne->addWidget(edit, 1);
        l->addLayout(ligne);
    };
    erreur(N_("Erreur en X"), bsSkinLabelErreurX, bsSkinEditErreurX);
    erreur(N_("Erreur en Y"), bsSkinLabelErreurY, bsSkinEditErreurY);
    bsSkinEditErreurX->setObjectName("bsSkinEditErreurX");
    bsSkinEditErreurY->setObjectName("bsSkinEditErreurY");

    LabelEcartType = new QLabel(ZoneSpecifique);
    LabelCoefficientCorrelation = new QLabel(ZoneSpecifique);
    bsSkinLabelCm = new QLabel(ZoneSpecifique);
    l->addWidget(LabelEcartType);
    l->addWidget(LabelCoefficientCorrelation);
    l->addWidget(bsSkinLabelCm);
    bsSkinMemoFormule = new TEditeurTexteBrut(ZoneSpecifique);
    bsSkinMemoFormule->setReadOnly(true);
    bsSkinMemoFormule->setMaximumHeight(50);
    bsSkinMemoFormuleAvecValeur = new TEditeurTexteBrut(ZoneSpecifique);
    bsSkinMemoFormuleAvecValeur->setReadOnly(true);
    bsSkinMemoFormuleAvecValeur->setMaximumHeight(50);
    l->addWidget(bsSkinMemoFormule);
    l->addWidget(bsSkinMemoFormuleAvecValeur);

    auto* boutons = new QHBoxLayout;
    bsSkinButtonAvance = new QPushButton(">>", ZoneSpecifique);
    bsSkinButtonEstimer = new QPushButton(Q(i18n::_("Estimer une valeur")), ZoneSpecifique);
    bsSkinButtonEstimer->setToolTip(bsSkinButtonEstimer->text());
    bsSkinButtonEstimer->setEnabled(false);
    bsSkinButton1 = new QPushButton(Q(i18n::_("Nouveau Modèle")), ZoneSpecifique);
    bsSkinButton1->setToolTip(Q(i18n::_("Créer un nouveau modèle")));
    BoutonCopiePressePapier = new QPushButton(Q(i18n::_("Copier le résultat vers le presse-papier")), ZoneSpecifique);
    for (QPushButton* b : {bsSkinButtonAvance, bsSkinButtonEstimer, bsSkinButton1, BoutonCopiePressePapier})
        boutons->addWidget(b);
    l->addLayout(boutons);

    TimerOption = new QTimer(this);
    TimerOption->setInterval(100);
    // Single shot with a 100 ms delay: each change of the option restarts the wait, so a quick run
    // of changes leads to one calculation.
    TimerOption->setSingleShot(true);
    FicheSelectionModele = new TFicheSelectionModele(this);

    connect(bsSkinButtonNomModele, &QPushButton::clicked, this,
            [this] { ExecuteAction([this] { bsSkinButtonNomModeleClick(); }); });
    connect(bsSkinSpinEditOption, &QSpinBox::valueChanged, this, [this] { bsSkinSpinEditOptionChange(); });
    connect(TimerOption, &QTimer::timeout, this, [this] { ExecuteAction([this] { TimerOptionTimer(); }); });
    // A formula is taken when chosen in the list or when its typing ends.
    connect(ComboBoxModeleUser, &QComboBox::activated, this,
            [this] { ExecuteAction([this] { ComboBoxModeleUserChange(); }); });
    connect(ComboBoxModeleUser->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { ExecuteAction([this] { ComboBoxModeleUserChange(); }); });
    connect(bsSkinButtonAvance, &QPushButton::clicked, this, [this] { bsSkinButtonAvanceClick(); });
    connect(bsSkinButtonEstimer, &QPushButton::clicked, this,
            [this] { ExecuteAction([this] { bsSkinButtonEstimerClick(); }); });
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { ExecuteAction([this] { bsSkinButton1Click(); }); });
    connect(BoutonCopiePressePapier, &QPushButton::clicked, this, [this] { BoutonCopiePressePapierClick(); });

    // The history of user formulas.
    if (TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau()) {
        QSignalBlocker b(ComboBoxModeleUser);
        for (const std::string& f : LignesTexte(r->GetValueString(Fct_ListeModeleUser)))
            if (!f.empty()) ComboBoxModeleUser->addItem(Q(RemplaceLettresGrecquesCodees(f)));
        // Qt selects the first item when an empty box is filled. Selection and text are cleared so
        // that an old formula does not look chosen.
        ComboBoxModeleUser->setCurrentIndex(-1);
        ComboBoxModeleUser->setEditText(QString());
    }
    HelpContext = 1100;
    Memoire().SetNomDefautNouveau(i18n::_("Modèle de "));
    Memoire().StyleDefault = 0;
    ModeAvancee = false;
    LabelEcartType->setText(Q(i18n::_("Ecart Type =")));
    LabelCoefficientCorrelation->setText(Q(i18n::_("Coefficient de Corrélation =")));
    const TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    bsSkinButtonEstimer->setVisible(r && r->FModelisation_Estimation);
    // The base's set-up ran before this class existed.
    InitFiche();
    InitTraitement();
    MAJFicheEnFonctionDuModele();
    AjustementModeSimpleOuAvance();
    CreationEnCours = false;
}

// The timer is stopped and the link with the graph is cut while the window is still whole. Cutting
// the link also clears the selection marks left on the source curve.
TFicheModelisation::~TFicheModelisation() {
    TimerOption->stop();
    DesactiveLiaisonSurGraphique();
    bsSkinEditErreurX->Clear();
    bsSkinEditErreurY->Clear();
}

TMemorisationFicheModelisation& TFicheModelisation::MemoireModelisation() const {
    return static_cast<TMemorisationFicheModelisation&>(Memoire());
}

// Type 0 means that no model is chosen, and it is also the answer when there is no engine, so
// callers can treat both cases alike.
int32_t TFicheModelisation::TypeModele() const {
    int32_t t = 0;
    if (FClass_Modelisateur) OleCheck(FClass_Modelisateur->Get_TypeModele(&t));
    return t;
}

// The box shows Greek letters as such, while the engine and the saved history use their coded
// form. Reading the formula through this method keeps the two forms apart.
std::string TFicheModelisation::FormuleCombo() const {
    return CodeLettresGrecques(S(ComboBoxModeleUser->currentText()));
}

// The source or its limits may have changed while the window was hidden, so the model's controls,
// the index range and the graph's selection are rebuilt at each showing. RestoreSelection() comes
// first because it puts the limits in order before they are passed to the graph.
void TFicheModelisation::showEvent(QShowEvent* e) {
    TFicheTraitementBase::showEvent(e);
    ExecuteAction([this] {
        MAJFicheEnFonctionDuModele();
        RestoreSelection();
        ActiveSelectionSurGraphe();
        AjustementModeSimpleOuAvance();
    });
}

void TFicheModelisation::closeEvent(QCloseEvent* e) {
    TFicheTraitementBase::closeEvent(e);
    DesactiveLiaisonSurGraphique();
    AvertirGraphe(0, 0, "", 4);
}

void TFicheModelisation::ActiveSelectionSurGraphe() {
    bool principale = false;
    const TGUID g = Memoire().FounirIDFGraphique(principale);
    FActivateurDeSelection.ActiveSelection(g, Memoire().Source(), FLimiteDebutReel, FLimiteFinReel, false);
}

void TFicheModelisation::AjustementModeSimpleOuAvance() {
    bsSkinButtonAvance->setText(ModeAvancee ? "<<" : ">>");
    bsSkinMemoFormule->setVisible(ModeAvancee);
    bsSkinMemoFormuleAvecValeur->setVisible(ModeAvancee);
    adjustSize();
}

void TFicheModelisation::bsSkinButtonAvanceClick() {
    if (!active) return;
    ModeAvancee = !ModeAvancee;
    AjustementModeSimpleOuAvance();
}

void TFicheModelisation::ChargeImageModele(int32_t t) {
    ImageModele->setVisible(t != 0);
    // The type indexes a table, so values outside it give -1 instead of reading beyond its end.
    const int image = t >= 0 && t < NbModelesCatalogue ? IndexImageModeles[static_cast<size_t>(t)] : -1;
    ImageModele->setProperty("IndexImage", image);
    // The leading colons reach the free function; the plain name would mean the label member.
    ImageModele->setPixmap(::ImageModele(image));
    bsSkinButtonNomModele->setText(NomModeleAffiche(FClass_Modelisateur.Get(), t));
}

// Brings the controls in line with the engine's model type. The source and the option are given to
// the engine before its formula is asked for. Type 18 is the user's own formula, and types 3, 16
// and 17 show the option box. The method needs FClass_Modelisateur to exist, since it calls it
// without a test.
void TFicheModelisation::MAJFicheEnFonctionDuModele() {
    const int32_t t = TypeModele();
    ComboBoxModeleUser->setVisible(t == 18);
    LabelFormuleUser->setVisible(t == 18);
    ChargeImageModele(t);
    OleCheck(FClass_Modelisateur->Set_CourbeSource(Memoire().FournirSource().Get()));
    OleCheck(FClass_Modelisateur->Set_Options(bsSkinSpinEditOption->value()));
    const std::string formule =
        RemplaceLettresGrecquesCodees(Texte([&](std::string* s) { return FClass_Modelisateur->FournirFormuleEx(WB_FALSE, 2, s); }));
    bsSkinMemoFormule->setPlainText(Q(formule));
    // This can only switch the button off: it stays enabled if it already was and there is a
    // formula. Enabling it is left to LancerCalcul() after a valid fit.
    bsSkinButtonEstimer->setEnabled(!formule.empty() && bsSkinButtonEstimer->isEnabled());
    const bool option = t == 3 || t == 16 || t == 17;
    bsSkinLabel1->setVisible(option);
    bsSkinSpinEditOption->setVisible(option);
    bsSkinLabel1->setText(Q(i18n::_(t == 3 ? "Degré du polynôme" : "Nb. harmonique")));
    {
        // Lowering the maximum can change the value: a degree of 8 becomes 4 when the model moves
        // to harmonics. Without the blocker that change would start the option timer and with it a
        // calculation.
        QSignalBlocker b(bsSkinSpinEditOption);
        bsSkinSpinEditOption->setMaximum(t == 3 ? 8 : 4);
    }
    if (t == 18) ComboBoxModeleUserChange();
}

void TFicheModelisation::bsSkinButtonNomModeleClick() {
    if (!active) return;
    FicheSelectionModele->Execute();
    OleCheck(FClass_Modelisateur->Set_TypeModele(FicheSelectionModele->FitChoix));
    LabelCoefficientCorrelation->setVisible(FicheSelectionModele->FitChoix != 19);
    // Forgetting the last formula makes ComboBoxModeleUserChange() parse the text again, even if
    // it is the same. Otherwise it would return early and the parameters emptied just below would
    // not be rebuilt.
    AncienneFormuleUser.clear();
    OleCheck(FClass_Modelisateur->Set_CollectionParametreString(""));
    FPremierModele = true;
    ViderFrames();
    bsSkinMemoFormuleAvecValeur->clear();
    MAJFicheEnFonctionDuModele();
    MAJFiche();
}

void TFicheModelisation::ViderFrames() {
    // The list holds plain pointers to the rows, so it is cleared right after the deletion.
    // Deleting a widget also takes it out of its Qt layout.
    for (TFrameModelisation* f : FListeFrameParametres) delete f;
    FListeFrameParametres.clear();
}

// Rebuilds the table from the engine's parameter string; an empty string gives no rows.
// aSuiteACalcul says whether the engine holds valid quality figures: if so they are read and
// shown, otherwise their labels are cleared so that no figures of an earlier fit remain beside new
// values. Uncertainties appear only if an error in X or Y is not zero, apart from the word shown
// for held parameters.
void TFicheModelisation::StringToParametreIHM(const std::string& aCollectionParametreString, bool aSuiteACalcul) {
    TCollectionParametre c;
    if (!aCollectionParametreString.empty())
        TConversionCollectionParametre::StringToCollection(aCollectionParametreString, c);
    ViderFrames();
    double dx = 0, dy = 0;
    OleCheck(FClass_Modelisateur->Get_DeltaX(&dx));
    OleCheck(FClass_Modelisateur->Get_DeltaY(&dy));
    const bool incertitude = dx != 0 || dy != 0;
    auto* layout = static_cast<QVBoxLayout*>(bsSkinScrollBox->layout());
    for (int i = 0; i < c.Count(); ++i) {
        const TParametre* p = c.Parametre(i);
        auto* f = new TFrameModelisation(bsSkinScrollBox);
        f->setObjectName("Frame" + QString::number(i));
        layout->insertWidget(i, f);
        FListeFrameParametres.push_back(f);
        f->bsSkinLabelNom->setText(Q(RemplaceLettresGrecquesCodees(p->Nom)));
        f->bsSkinCheckRadioBoxActif->setChecked(p->Actif);
        // The full value is kept beside its rounded text. ParametreIHMToString() compares the two
        // to tell an untouched field from an edited one.
        f->V = p->ValeurFinal;
        const std::string v = Notation(f->V);
        f->bsSkinSpinEditValeur->setText(Q(v));
        // A held parameter says so, with or without uncertainties.
        f->bsSkinLabelValeur->setText(Q(p->Actif ? "± " + NotationHybride(p->Precision) : i18n::_("fixé")));
        f->bsSkinLabelValeur->setVisible(incertitude || !p->Actif);
    }
    bsSkinLabelCm->setVisible(incertitude);
    bsSkinStdLabelIncertitude->setVisible(incertitude);
    if (aSuiteACalcul) {
        double e = 0, r = 0, cm = 0;
        OleCheck(FClass_Modelisateur->Get_EcartType(&e));
        OleCheck(FClass_Modelisateur->Get_Correlation(&r));
        OleCheck(FClass_Modelisateur->Critere_CM(&cm));
        LabelEcartType->setText(Q(i18n::_("Ecart Type =") + " " + Notation(e)));
        LabelCoefficientCorrelation->setText(Q(i18n::_("Coefficient de Corrélation =") + " " + Notation(r)));
        bsSkinMemoFormuleAvecValeur->setPlainText(
            Q(RemplaceLettresGrecquesCodees(Texte([&](std::string* s) { return FClass_Modelisateur->FournirFormuleEx(WB_FALSE, 4, s); }))));
        bsSkinLabelCm->setText(Q("Cm = " + NotationHybride(cm)));
    } else {
        LabelEcartType->clear();
        LabelCoefficientCorrelation->clear();
        bsSkinMemoFormuleAvecValeur->clear();
        bsSkinLabelCm->clear();
    }
    bsSkinMemoFormuleAvecValeur->moveCursor(QTextCursor::Start);
    bsSkinMemoFormuleAvecValeur->setReadOnly(true);
}

// Turns the rows back into a parameter string. If V is 1.23456 and Notation() shows it as 1.235,
// an untouched field returns 1.23456, while 1.3 typed over it returns 1.3. This keeps a refit from
// losing digits to the display. Text that is no number stops the conversion after the user has
// been told.
std::string TFicheModelisation::ParametreIHMToString() {
    TCollectionParametre c;
    std::string invalide;
    for (TFrameModelisation* f : FListeFrameParametres) {
        TParametre* p = c.AjouteParametre();
        p->Nom = CodeLettresGrecques(S(f->bsSkinLabelNom->text()));
        p->Actif = f->bsSkinCheckRadioBoxActif->isChecked();
        const std::string texte = S(f->bsSkinSpinEditValeur->text());
        if (!std::isnan(f->V) && Notation(f->V) == texte) {
            p->ValeurInitial = f->V;
        } else if (double v = 0; TexteVersFlottant(texte, v)) {
            p->ValeurInitial = v;
        } else {
            p->ValeurInitial = 0;
            // Only the first bad field is named, so several errors give one message.
            if (invalide.empty()) invalide = S(f->bsSkinLabelNom->text());
        }
    }
    if (!invalide.empty()) {
        std::string m = i18n::_("Le champ %s n'est pas valide");
        if (const size_t k = m.find("%s"); k != std::string::npos) m.replace(k, 2, invalide);
        TQuestionneur::Informe(TTypeDialogue::Avertissement, m);
        LeveArret();
    }
    return TConversionCollectionParametre::CollectionToString(c);
}

// Turns the real limits into point indexes. The end comes before the start in the last two
// parameters, so callers must keep that order. Without a source the four outputs are left
// untouched, which is why callers set them to 0 first. The method also has effects: it may swap
// the stored limits, and it writes the selection on the source curve when there is a direct one.
void TFicheModelisation::CalculIndexSelection(int32_t& aDebutAffichage, int32_t& aFinAffichage, int32_t& aFin,
                                              int32_t& aDebut) {
    ComPtr<ICourbe2D> source = Memoire().FournirSource();
    if (!source) return;
    // A selection may be drawn from right to left: limits of 8 and 2 become 2 and 8. A NaN limit
    // is no limit, and nothing is swapped then.
    if (!std::isnan(FLimiteDebutReel) && !std::isnan(FLimiteFinReel) && FLimiteDebutReel > FLimiteFinReel)
        std::swap(FLimiteDebutReel, FLimiteFinReel);
    const int32_t n = NbDataCourbe(source);
    aDebut = 0;
    aFin = n - 1;
    if (!std::isnan(FLimiteDebutReel)) OleCheck(source->IndexPourX(FLimiteDebutReel, 1, &aDebut));
    if (!std::isnan(FLimiteFinReel)) OleCheck(source->IndexPourX(FLimiteFinReel, 0, &aFin));
    // With no limits, 100 points give 0 to 99. An empty curve would give an end of -1, and the
    // clamp makes it 0.
    aDebut = std::clamp(aDebut, 0, std::max(0, n - 1));
    aFin = std::clamp(aFin, 0, std::max(0, n - 1));
    ComPtr<ICourbe2D> direct = Memoire().GetSourceDirect();
    if (!direct) {
        aDebutAffichage = aDebut;
        aFinAffichage = aFin;
        return;
    }
    OleCheck(direct->Set_DebutSelectionReel(FLimiteDebutReel));
    OleCheck(direct->Set_FinSelectionReel(FLimiteFinReel));
    // The display indexes refer to the points of the direct curve, so they are looked up and
    // clamped on their own and may differ from aDebut and aFin, which index the curve being
    // fitted.
    const ComPtr<ICourbe1D> y = VariableTraitement(direct, Memoire().FSource_IsX);
    OleCheck(y->IndexPointNonNan(aDebut, &aDebutAffichage));
    OleCheck(y->IndexPointNonNan(aFin, &aFinAffichage));
    int32_t ny = 0;
    OleCheck(y->Get_NbData(&ny));
    aDebutAffichage = std::clamp(aDebutAffichage, 0, std::max(0, ny - 1));
    aFinAffichage = std::clamp(aFinAffichage, 0, std::max(0, ny - 1));
    if (aDebutAffichage > aFinAffichage) std::swap(aDebutAffichage, aFinAffichage);
    OleCheck(direct->Set_DebutSelection(aDebutAffichage));
    OleCheck(direct->Set_FinSelection(aFinAffichage));
}

// Computes the quality figures for parameters already in the engine, without a new fit. The model
// type and parameters must have been set before the call. The result tells StringToParametreIHM()
// whether figures can be shown.
bool TFicheModelisation::RecalculeQualite() {
    try {
        TMemorisationTraitement& m = Memoire();
        ComPtr<ICourbe2D> source = m.FournirSource();
        if (!source || TypeModele() == 0) return false;
        int32_t da = 0, fa = 0, debut = 0, fin = 0;
        CalculIndexSelection(da, fa, fin, debut);
        // The next calculation compares the engine's range with the window's: it is given back.
        int32_t debutAvant = 0, finAvant = 0;
        OleCheck(FClass_Modelisateur->Get_NumPointDebut(&debutAvant));
        OleCheck(FClass_Modelisateur->Get_NumPointFin(&finAvant));
        struct TRend {
            IModelisateur& m;
            int32_t d, f;
            // The destructor gives the range back on each way out, a failed call included. The
            // results are not checked here, because an exception leaving a destructor would end
            // the program.
            ~TRend() {
                m.Set_NumPointDebut(d);
                m.Set_NumPointFin(f);
            }
        } rend{*FClass_Modelisateur.Get(), debutAvant, finAvant};
        OleCheck(FClass_Modelisateur->Set_NumPointDebut(debut));
        OleCheck(FClass_Modelisateur->Set_NumPointFin(fin));
        // The error margins kept on the source curve are given to the engine first, since the
        // figures are to be computed with them. StringToParametreIHM() then reads the same margins
        // back to decide on the uncertainty column.
        if (ComPtr<ICourbe2D> direct = m.GetSourceDirect()) {
            double dx = 0, dy = 0;
            OleCheck(direct->Get_Modelisation_ErreurX(&dx));
            OleCheck(direct->Get_Modelisation_ErreurY(&dy));
            OleCheck(FClass_Modelisateur->Set_DeltaX(dx));
            OleCheck(FClass_Modelisateur->Set_DeltaY(dy));
        }
        WordBool valide = WB_FALSE;
        OleCheck(FClass_Modelisateur->CalculerQualite(source.Get(), &valide));
        return valide != 0;
    } catch (const std::exception&) {
        // The parameters are still shown, without their figures.
        return false;
    }
}

void TFicheModelisation::RestoreSelection() {
    int32_t a = 0, b = 0, c = 0, d = 0;
    CalculIndexSelection(a, b, c, d);
}

void TFicheModelisation::MAJ_Selection() {
    const double debut = FActivateurDeSelection.XDebutReel(), fin = FActivateurDeSelection.XFinReel();
    // Half a selection is ignored: both ends must be known before the stored limits are replaced.
    if (std::isnan(debut) || std::isnan(fin)) return;
    FLimiteDebutReel = debut;
    FLimiteFinReel = fin;
    if (ComPtr<ICourbe2D> direct = Memoire().GetSourceDirect()) {
        OleCheck(direct->Set_DebutSelectionReel(debut));
        OleCheck(direct->Set_FinSelectionReel(fin));
    }
    AvertirGraphe(0, 0, "", 6);
}

// Ends the selection on the graph, then resets the source's marks: -1 for the indexes and NaN for
// the real limits. It works on the memory's current source, so it has to run before that source is
// replaced.
void TFicheModelisation::DesactiveLiaisonSurGraphique() {
    FActivateurDeSelection.DesActiveSelection();
    if (ComPtr<ICourbe2D> direct = Memoire().GetSourceDirect()) {
        OleCheck(direct->Set_DebutSelection(-1));
        OleCheck(direct->Set_FinSelection(-1));
        OleCheck(direct->Set_DebutSelectionReel(std::numeric_limits<double>::quiet_NaN()));
        OleCheck(direct->Set_FinSelectionReel(std::numeric_limits<double>::quiet_NaN()));
    }
}

void TFicheModelisation::VerifieCourbe(const std::string& aIDF) {
    TFicheTraitementBase::VerifieCourbe(aIDF);
    // When the checked curve turns out to be gone, the selection on the graph must end with it.
    if (!Memoire().FournirSource()) DesactiveLiaisonSurGraphique();
}

void TFicheModelisation::FicheToMemorisation() {
    FOption = bsSkinSpinEditOption->value();
    MemoireModelisation().ModeAvancee = ModeAvancee;
}

void TFicheModelisation::MemorisationToFiche() {
    // Writing a restored option must not look like a user's change, which would start the timer
    // and a calculation.
    QSignalBlocker b(bsSkinSpinEditOption);
    bsSkinSpinEditOption->setValue(FOption);
}

// Runs one calculation from checks to display. A first fit sends the engine the source, range,
// option and formula; a later one sends the table's values and refines them, or just evaluates
// them when SansOptimisation is true. Formula, range and stored limits are settled before the
// first branch. On success the fitted parameters are stored for the source; on failure the table
// shows the starting values without figures.
void TFicheModelisation::LancerCalcul(bool SansOptimisation) {
    // Clearing active makes the handlers that test it return while a fit runs. The destructor
    // restores the flag and the cursor on each return and each exception below.
    struct Restauration {
        TFicheModelisation& f;
        explicit Restauration(TFicheModelisation& fiche) : f(fiche) {
            f.active = false;
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        ~Restauration() {
            f.active = true;
            QApplication::restoreOverrideCursor();
        }
    } restauration(*this);
    TMemorisationTraitement& m = Memoire();
    const TMemorisationTraitement::TSourceRetenue retenue(m);
    if (!m.FournirSource()) return;
    const int32_t type = TypeModele();
    if (type == 18) MemoriseFormuleUser();
    FLimiteDebutReel = FActivateurDeSelection.XDebutReel();
    FLimiteFinReel = FActivateurDeSelection.XFinReel();
    int32_t da = 0, fa = 0, s = 0, e = 0;
    CalculIndexSelection(da, fa, e, s);
    // A range of one point is refused: start and end both 5 give 0. Two neighbouring points, such
    // as 5 and 6, pass.
    if (std::abs(e - s) < 1) LeverAvertissement(i18n::_("Il n'y a pas assez de point"));
    FicheToMemorisation();
    // The result stays provisional until Garde() is called further down, so the returns and
    // exceptions in between leave without keeping it.
    TResultatProvisoire provisoire(m);
    NouvelleCourbe = m.ValidationDuTraitement(GetDataTraitementSpecifique(), true);
    // For a user formula the table's values are the starting point even of a first fit, so they
    // are sent now, before the branches. An invalid field stops the calculation here.
    if (type == 18) OleCheck(FClass_Modelisateur->Set_CollectionParametreString(ParametreIHMToString()));
    const uint32_t ancien = FCRC_Data;
    FCRC_Data = m.CRC_Source();
    ComPtr<ICourbe2D> source = m.FournirSource();
    if (!source || type == 0) return;
    // A source whose mark has changed makes the old parameters a poor start, so a first fit is
    // forced. A former mark of 0xFFFFFFFF has the same effect.
    if (FCRC_Data != ancien || ancien == 0xFFFFFFFFu) FPremierModele = true;
    int32_t debut = 0, fin = 0;
    OleCheck(FClass_Modelisateur->Get_NumPointDebut(&debut));
    OleCheck(FClass_Modelisateur->Get_NumPointFin(&fin));
    // If the engine last worked on 0 to 99 and the selection now gives 10 to 99, a built-in model
    // starts afresh. A user formula does not restart for this reason: it keeps its parameters and
    // takes the new range in the other branch.
    const bool plageChangee = debut != s || fin != e;
    if (plageChangee && type != 18) FPremierModele = true;
    ComPtr<ICourbe2D> destination = m.FournirDestination();
    OleCheck(FClass_Modelisateur->Set_CourbeCible(destination.Get()));
    WordBool valide = WB_FALSE;
    ++NbCalculs;
    DernierCalculArrete = false;
    // During the fit Escape stops it and every other input waits; the messages after it are answered.
    std::optional<TArretCalcul> arret(std::in_place);
    if (FPremierModele) {
        OleCheck(FClass_Modelisateur->Set_CourbeSource(source.Get()));
        OleCheck(FClass_Modelisateur->Set_NumPointDebut(s));
        OleCheck(FClass_Modelisateur->Set_NumPointFin(e));
        OleCheck(FClass_Modelisateur->Set_Options(FOption));
        OleCheck(FClass_Modelisateur->Set_FormuleUser(type == 18 ? FormuleCombo() : std::string()));
        try {
            OleCheck(FClass_Modelisateur->CalculerPremiereModelisation(&valide));
        } catch (const std::exception& ex) {
            DernierCalculArrete = arret->Arrete();
            arret.reset();
            // The destination is tidied before the message is shown. The return comes before
            // Garde(), so this result is not kept.
            FinCalcul(false);
            TQuestionneur::Informe(TTypeDialogue::Information, ex.what());
            return;
        }
    } else {
        if (plageChangee && type == 18) {
            OleCheck(FClass_Modelisateur->Set_NumPointDebut(s));
            OleCheck(FClass_Modelisateur->Set_NumPointFin(e));
        }
        if (!SansOptimisation) {
            std::string p;
            try {
                // The user has already been told about an invalid field, so the exception just
                // ends the calculation.
                p = ParametreIHMToString();
            } catch (const std::exception&) {
                return;
            }
            OleCheck(FClass_Modelisateur->Set_CollectionParametreString(p));
        }
        if (SansOptimisation)
            OleCheck(FClass_Modelisateur->CalculSansOptimisation(source.Get(), &valide));
        else
            OleCheck(FClass_Modelisateur->RecalculerModele(source.Get(), &valide));
    }
    DernierCalculArrete = arret->Arrete();
    arret.reset();
    if (ComPtr<ICourbe2D> direct = m.GetSourceDirect()) {
        double dx = 0, dy = 0;
        OleCheck(FClass_Modelisateur->Get_DeltaX(&dx));
        OleCheck(FClass_Modelisateur->Get_DeltaY(&dy));
        // The margins are copied to the source curve, where RecalculeQualite() finds them when the
        // parameters are shown again later.
        OleCheck(direct->Set_Modelisation_ErreurX(dx));
        OleCheck(direct->Set_Modelisation_ErreurY(dy));
    }
    provisoire.Garde();
    FinCalcul(valide != 0);
    if (!valide) {
        // With the engine's reason when it gives one.
        std::string texte = i18n::_("La modélisation n'a pas pu converger");
        const std::string raison = Texte([&](std::string* t) { return FClass_Modelisateur->Get_MessageModele(t); });
        if (!raison.empty()) texte += "\r\n" + raison;
        TQuestionneur::Informe(TTypeDialogue::Information, texte);
    }
    const TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    if (r && r->FModelisation_Estimation) bsSkinButtonEstimer->setEnabled(valide != 0);
    // After a failure: the starting values, without quality figures.
    StringToParametreIHM(Texte([&](std::string* t) { return FClass_Modelisateur->Get_CollectionParametreString(t); }),
                         valide != 0);
    // From now on a calculation refines the shown parameters, until a change of model, option,
    // formula, source or range asks for a first fit again.
    FPremierModele = false;
    if (!valide) return;
    // The fitted parameters are those kept for this source (and saved with the document).
    m.ValidationDuTraitement(GetDataTraitementSpecifique(), false);
    AvertirGraphe(0, 0, "", 4);
}

// Finishes the destination after a fit. After a failure it counts the finite values: a curve with
// none is removed, while a partly filled one stays.
void TFicheModelisation::FinCalcul(bool valide) {
    TMemorisationTraitement& m = Memoire();
    ComPtr<ICourbe2D> d = m.FournirDestination();
    if (!m.FXSpecifique && !m.PropreX() && d)
        OleCheck(VariableTraitement(d, false)->CopierDonnees(VariableTraitement(d, true).Get()));
    if (valide) return;
    int32_t finies = 0;
    if (d) OleCheck(VariableTraitement(d, false)->NbDataSansNan(&finies));
    if (finies == 0) m.SupprimeDestination();
    AvertirGraphe(0, 0, "", 5);
}

void TFicheModelisation::Calcul() {
    LancerCalcul(false);
}

// Takes over what may still be pending in the fields before the fit: a formula whose typing has
// not ended, then the error margins. The margins must reach the engine before LancerCalcul(),
// which copies them to the source curve.
void TFicheModelisation::EffectuerCalcul() {
    if (!active) return;
    if (ComboBoxModeleUser->isVisible() || TypeModele() == 18) ComboBoxModeleUserChange();
    double dx = 0, dy = 0;
    // isHidden() is true only for a field hidden on purpose. isVisible() would also be false while
    // the window itself is not shown, and the margin would then be lost.
    if (!bsSkinEditErreurX->isHidden()) dx = bsSkinEditErreurX->Value();
    if (!bsSkinEditErreurY->isHidden()) dy = bsSkinEditErreurY->Value();
    OleCheck(FClass_Modelisateur->Set_DeltaX(dx));
    OleCheck(FClass_Modelisateur->Set_DeltaY(dy));
    LancerCalcul(false);
    // The fitted parameters are remembered so that the next change of formula can carry over the
    // values of names that remain.
    prec = Texte([&](std::string* t) { return FClass_Modelisateur->Get_CollectionParametreString(t); });
    AvertirGraphe(0, 0, "", 6);
}

// Parses the user's formula and rebuilds the parameter list from the names it uses. A separate
// calculation object does the parsing, so a faulty formula is found before the engine receives it.
// Names that also stood in the previous formula keep their values, and new ones start at 0. A
// formula equal to the last accepted one leaves the table alone.
void TFicheModelisation::ComboBoxModeleUserChange() {
    if (CreationEnCours) return;
    // Set before the comparison, so even an unchanged formula gets a first fit at the next
    // calculation. LancerCalcul() sends the table's values beforehand, so typed starting values
    // still count.
    FPremierModele = true;
    ComPtr<IFonctionCalcul> fonction;
    ITraitement* t = TraitementGraphe();
    if (!t) return;
    OleCheck(t->CoFonctionCalcul(fonction.Put()));
    ComPtr<ICourbe2D> source = Memoire().FournirSource();
    std::string nx, ny;
    if (source) {
        OleCheck(VariableTraitement(source, true)->Get_Nom(&nx));
        OleCheck(VariableTraitement(source, false)->Get_Nom(&ny));
    }
    try {
        // The names of the X and Y variables are given before the formula, and the names read from
        // FournirVariable() after it become the parameters.
        OleCheck(fonction->Set_NomDesX(nx));
        OleCheck(fonction->Set_NomDesY(ny));
        OleCheck(fonction->Set_Formule(FormuleCombo()));
        // The comparison uses the formula as the object gives it back, not the typed text, so
        // AncienneFormuleUser must hold that same form.
        const std::string lue = Texte([&](std::string* s) { return fonction->Get_Formule(s); });
        if (lue == AncienneFormuleUser) return;
        OleCheck(FClass_Modelisateur->Set_FormuleUser(FormuleCombo()));
        OleCheck(FClass_Modelisateur->Set_CollectionParametreString(""));
        TCollectionParametre nouvelle;
        std::vector<std::string> vus;
        for (const std::string& nom : LignesTexte(Texte([&](std::string* s) { return fonction->FournirVariable(s); }))) {
            std::string n = nom;
            while (!n.empty() && (n.back() == '\r' || n.back() == '\n')) n.pop_back();
            // Empty lines and repeated names are skipped: lines a, b, a give the two parameters a
            // and b in the order of their first use.
            if (n.empty() || std::find(vus.begin(), vus.end(), n) != vus.end()) continue;
            vus.push_back(n);
            TParametre* p = nouvelle.AjouteParametre();
            p->Nom = n;
            p->ValeurInitial = 0;
            p->Actif = true;
        }
        // The values of the parameters kept.
        TCollectionParametre precedente;
        if (!prec.empty()) TConversionCollectionParametre::StringToCollection(prec, precedente);
        for (int i = 0; i < nouvelle.Count(); ++i) {
            TParametre* p = nouvelle.Parametre(i);
            for (int k = 0; k < precedente.Count(); ++k) {
                const TParametre* a = precedente.Parametre(k);
                // Going from a formula in a and b to one in A and c, A takes over the value of a
                // because case is ignored, and c stays at 0.
                if (QString::compare(Q(a->Nom), Q(p->Nom), Qt::CaseInsensitive) == 0) {
                    p->ValeurInitial = a->ValeurInitial;
                    p->ValeurFinal = a->ValeurFinal;
                    break;
                }
            }
        }
        OleCheck(FClass_Modelisateur->Set_CollectionParametreString(
            TConversionCollectionParametre::CollectionToString(nouvelle)));
        StringToParametreIHM(Texte([&](std::string* s) { return FClass_Modelisateur->Get_CollectionParametreString(s); }),
                             false);
        // Recorded last, so a formula that failed on the way is not taken as known and is parsed
        // again at the next attempt.
        AncienneFormuleUser = lue;
    } catch (...) {
        // The table is reloaded from the engine before the error goes on, so the rows show what
        // the engine now holds.
        StringToParametreIHM(Texte([&](std::string* s) { return FClass_Modelisateur->Get_CollectionParametreString(s); }),
                             false);
        throw;
    }
}

void TFicheModelisation::MemoriseFormuleUser() {
    const QString texte = ComboBoxModeleUser->currentText();
    if (texte.isEmpty()) return;
    // Case is ignored: "A*x" is not added when "a*x" is already in the list. Nothing is saved in
    // that case.
    for (int i = 0; i < ComboBoxModeleUser->count(); ++i)
        if (QString::compare(ComboBoxModeleUser->itemText(i), texte, Qt::CaseInsensitive) == 0) return;
    {
        QSignalBlocker b(ComboBoxModeleUser);
        ComboBoxModeleUser->addItem(texte);
        ComboBoxModeleUser->setCurrentIndex(ComboBoxModeleUser->count() - 1);
    }
    EnregistreHistorique();
}

// Writes the whole list again, one formula per line in coded Greek letters, the form the
// constructor decodes when it fills the box. The order of the list is kept.
void TFicheModelisation::EnregistreHistorique() {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    if (!r) return;
    std::string liste;
    for (int i = 0; i < ComboBoxModeleUser->count(); ++i)
        liste += CodeLettresGrecques(S(ComboBoxModeleUser->itemText(i))) + "\r\n";
    r->SetValue(Fct_ListeModeleUser, liste);
    r->SaveOption();
}

void TFicheModelisation::SupprimeFormuleHistorique(int index) {
    // The view gives row -1 when no item is current, and such a request is ignored.
    if (index < 0 || index >= ComboBoxModeleUser->count()) return;
    {
        QSignalBlocker b(ComboBoxModeleUser);
        // Removing an item can make Qt change the edited text, so the text being typed is saved
        // and put back.
        const QString texte = ComboBoxModeleUser->currentText();
        ComboBoxModeleUser->removeItem(index);
        ComboBoxModeleUser->setEditText(texte);
    }
    EnregistreHistorique();
}

bool TFicheModelisation::eventFilter(QObject* o, QEvent* e) {
    if (o == ComboBoxModeleUser->view() && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        SupprimeFormuleHistorique(ComboBoxModeleUser->view()->currentIndex().row());
        // Returning true consumes the key, so the view does not handle Delete as well.
        return true;
    }
    return TFicheTraitementBase::eventFilter(o, e);
}

void TFicheModelisation::bsSkinSpinEditOptionChange() {
    TimerOption->start();
}

void TFicheModelisation::TimerOptionTimer() {
    TimerOption->stop();
    // A tick that arrives while an option calculation is still running, for example from a message
    // box, is dropped and not put off.
    if (OptionEnCours()) return;
    OptionEnCours() = true;
    struct Liberation {
        ~Liberation() { OptionEnCours() = false; }
    } liberation;
    FPremierModele = true;
    // The option changes the number of parameters, so the old rows go before the new fit fills the
    // table.
    ViderFrames();
    MAJFicheEnFonctionDuModele();
    LancerCalcul(false);
}

void TFicheModelisation::bsSkinButtonEstimerClick() {
    if (!active) return;
    TFicheEstimerValeurModele::Execute(FClass_Modelisateur.Get(), this);
}

void TFicheModelisation::bsSkinButton1Click() {
    if (!active) return;
    if (TQuestionneur::Demande(TTypeDialogue::Information,
                               i18n::_("A la prochaine modélisation une autre courbe \"Modèle\" sera créée"),
                               boutons::OK | boutons::Annuler) == reponse::OK)
        Memoire().SetDestination(TGUID{});
}

// Copies the shown, rounded texts and not the full values. Two parameters give the lines "a = 2"
// and "b = 1", then a line with "//" and the title, then the formula.
void TFicheModelisation::BoutonCopiePressePapierClick() {
    if (!active) return;
    QString t;
    for (TFrameModelisation* f : FListeFrameParametres)
        t += f->bsSkinLabelNom->text() + " = " + f->bsSkinSpinEditValeur->text() + "\r\n";
    t += "//" + Q(i18n::_("Modèle")) + "\r\n" + bsSkinMemoFormule->toPlainText();
    QApplication::clipboard()->setText(t);
}

// The parameters come from the engine, not from the table, so values typed but not yet used in a
// calculation are not part of the stored data.
std::string TFicheModelisation::GetDataTraitementSpecifique() {
    TCollectionParametre c;
    const std::string p = Texte([&](std::string* s) { return FClass_Modelisateur->Get_CollectionParametreString(s); });
    if (!p.empty()) TConversionCollectionParametre::StringToCollection(p, c);
    return TDataPourModelisation::GetData(TypeModele(), FOption, c, Memoire().GetSourceDirect().Get(), FLimiteDebutReel,
                                          FLimiteFinReel, FCRC_Data, ModeAvancee, FormuleCombo());
}

// Restores a stored model in a fixed order: decode the string, give the engine its type, formula
// and parameters, then rebuild the table and the other controls. The quality figures are
// recomputed and not stored, so RecalculeQualite() may run only after the engine has been filled.
void TFicheModelisation::SetDataTraitementSpecifique(const std::string& aData) {
    TFicheTraitementBase::SetDataTraitementSpecifique(aData);
    // Restored parameters count as a finished fit, so the next calculation can refine them instead
    // of starting afresh.
    FPremierModele = false;
    TCollectionParametre c;
    int32_t type = 0;
    std::string formule = FormuleCombo();
    TDataPourModelisation::SetData(aData, type, FOption, c, FDebutSelection, FFinSelection, FLimiteDebutReel,
                                   FLimiteFinReel, FCRC_Data, ModeAvancee, formule);
    std::string parametres = TConversionCollectionParametre::CollectionToString(c);
    // A model that is not allowed becomes type 0, and its parameters are dropped too, since they
    // would have no model to belong to.
    if (!ModeleAutorise(type)) {
        type = 0;
        parametres.clear();
    }
    if (type == 18) {
        QSignalBlocker b(ComboBoxModeleUser);
        ComboBoxModeleUser->setEditText(Q(RemplaceLettresGrecquesCodees(formule)));
    }
    OleCheck(FClass_Modelisateur->Set_TypeModele(type));
    OleCheck(FClass_Modelisateur->Set_FormuleUser(formule));
    OleCheck(FClass_Modelisateur->Set_CollectionParametreString(parametres));
    AncienneFormuleUser.clear();
    StringToParametreIHM(parametres, !parametres.empty() && RecalculeQualite());
    MemorisationToFiche();
    AjustementModeSimpleOuAvance();
    {
        // The formula read back is the one whose parameters are shown.
        const bool c18 = CreationEnCours;
        CreationEnCours = true;
        MAJFicheEnFonctionDuModele();
        CreationEnCours = c18;
    }
    // Records the formula in the form read back from the calculation object.
    // ComboBoxModeleUserChange() then finds it unchanged and keeps the restored parameters. If
    // this fails the record stays empty and the formula is simply parsed again.
    if (type == 18) {
        ComPtr<IFonctionCalcul> f;
        if (ITraitement* t = TraitementGraphe(); t && S_OK == (t->CoFonctionCalcul(f.Put())) &&
                                                  S_OK == (f->Set_Formule(formule)))
            OleCheck(f->Get_Formule(&AncienneFormuleUser));
    }
    LabelCoefficientCorrelation->setVisible(type != 19);
}

// Returns the window to no model, option 1 and no selection. NaN limits make
// CalculIndexSelection() take the whole curve.
void TFicheModelisation::InitDataTraitementSpecifique() {
    if (!FClass_Modelisateur) return;
    OleCheck(FClass_Modelisateur->Set_TypeModele(0));
    FOption = 1;
    FPremierModele = true;
    FDebutSelection = FFinSelection = -1;
    FLimiteDebutReel = FLimiteFinReel = std::numeric_limits<double>::quiet_NaN();
}

void TFicheModelisation::InitDataFicheSpecifique() {
    if (FClass_Modelisateur) bsSkinButtonEstimer->setEnabled(false);
}

// Changes the source by drag and drop. The old link is cut first, while the memory still points to
// the old curve; done after the base call, the reset would hit the new one. The data kept for the
// new source is then decoded into the window and the engine, and the selection is restored before
// the figures are computed.
void TFicheModelisation::PanelSourceDragDrop(const TInfoDragDrop& aInfo) {
    DesactiveLiaisonSurGraphique();
    TFicheTraitementBase::PanelSourceDragDrop(aInfo);
    TCollectionParametre c;
    int32_t type = 0;
    std::string formule = FormuleCombo();
    TDataPourModelisation::SetData(Memoire().GetData(), type, FOption, c, FDebutSelection, FFinSelection,
                                   FLimiteDebutReel, FLimiteFinReel, FCRC_Data, ModeAvancee, formule);
    // A mark of 0xFFFFFFFF after decoding asks for a first fit; with another mark the decoded
    // parameters serve as the starting point.
    FPremierModele = FCRC_Data == 0xFFFFFFFFu;
    const std::string parametres = TConversionCollectionParametre::CollectionToString(c);
    OleCheck(FClass_Modelisateur->Set_TypeModele(type));
    OleCheck(FClass_Modelisateur->Set_FormuleUser(formule));
    OleCheck(FClass_Modelisateur->Set_CollectionParametreString(parametres));
    RestoreSelection();
    ActiveSelectionSurGraphe();
    StringToParametreIHM(parametres, !Memoire().GetData().empty() && RecalculeQualite());
    MemorisationToFiche();
    MAJFicheEnFonctionDuModele();
    MAJFiche();
}

void TFicheModelisation::Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) {
    // The spin box and display mode are copied to the stored fields first, so that what is written
    // matches what is on screen.
    FicheToMemorisation();
    TFicheTraitementBase::Ecrire(aNomfichier, aTag, aRewrite);
}

void TFicheModelisation::MettreAJourNotation() {
    TFicheTraitementBase::MettreAJourNotation();
    // The number format has changed, so the table and figures are written again from the engine's
    // values, not from the old rounded texts.
    StringToParametreIHM(Texte([&](std::string* s) { return FClass_Modelisateur->Get_CollectionParametreString(s); }),
                         true);
}

// Besides giving the answer, this keeps two things current: the model button follows the presence
// of a source, and the error fields take the units of its X and Y. It therefore has to run when
// the source changes, even if the result is not needed.
bool TFicheModelisation::BoutonCalculValide() {
    ComPtr<ICourbe2D> s = Memoire().FournirSource();
    if (bsSkinButtonNomModele) bsSkinButtonNomModele->setEnabled(s != nullptr);
    if (!FClass_Modelisateur) return false;
    const bool r = TFicheTraitementBase::BoutonCalculValide() && TypeModele() != 0;
    TGUID ux{}, uy{};
    if (s) {
        ux = TFctGuid::StringToGuidSecurise(Texte([&](std::string* t) { return VariableTraitement(s, true)->Get_Unite(t); }));
        uy = TFctGuid::StringToGuidSecurise(Texte([&](std::string* t) { return VariableTraitement(s, false)->Get_Unite(t); }));
    }
    bsSkinEditErreurX->SetIDFUnite(ux);
    bsSkinEditErreurY->SetIDFUnite(uy);
    return r;
}

std::string TFicheModelisation::RaisonCalculImpossible() {
    // The base's reasons come first, so a missing source is reported before a missing model.
    if (!TFicheTraitementBase::BoutonCalculValide()) return TFicheTraitementBase::RaisonCalculImpossible();
    if (FClass_Modelisateur && TypeModele() == 0)
        return i18n::_("Le calcul ne peut pas commencer : aucun modèle n'a été choisi. Choisissez-en un avec le "
                       "bouton « Choisir un modèle ».");
    return TFicheTraitementBase::RaisonCalculImpossible();
}

namespace {
TFicheModelisation* FicheModelisationVisible() {
    auto* f = dynamic_cast<TFicheModelisation*>(GestionFiche().Existante(22));
    // A hidden window counts as absent, so selection changes on a graph do not alter its limits.
    // The cast also gives null when the window does not exist.
    return f && f->isVisible() ? f : nullptr;
}
} // namespace

void MAJ_SelectionModelisation() {
    if (TFicheModelisation* f = FicheModelisationVisible()) f->MAJ_Selection();
}

void EnregistreFichesModelisation() {
    // Makes repeated calls harmless: the classes, the factory and the menu action are registered
    // once.
    static bool fait = false;
    if (fait) return;
    fait = true;
    InitModelesAutorises();
    InitEquationsDifferentielles();
    // The number 22 must match the one FicheModelisationVisible() looks up, or the selection would
    // no longer reach the window.
    TGestionFiche::EnregistreClasse(22, [] { return new TFicheModelisation(); });
    TGestionFiche::EnregistreClasse(38, [] { return new TFicheEquaDiff(); });
    TManagerPlanDeTravail::EnregistreFabrique(TF_Calcul, [] { return new TFicheCalcul(); });
    TMenuPrincipal::EnregistreAction("ExecuterCalcul1", [] {
        // The window is looked up each time the action runs, so it may be created or closed after
        // registration; without one the action does nothing.
        if (TFicheCalcul* f = FicheCalculPlan()) f->ExecuterCalcul();
    });
}
