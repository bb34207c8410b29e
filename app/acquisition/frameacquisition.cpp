/*
 * Builds the acquisition panel and keeps its inputs, timing, abscissa and trigger choices
 * consistent with each other and with the card. A user action passes the EvenementsActifs guard,
 * updates the controls, then usually goes through ActualiseLesCourbes, which hands the whole setup
 * to the acquisition manager and refreshes names, hints and the trigger list. Points, period and
 * total duration form a trio in which one is computed from the others. The Tag members hold input
 * numbers, not list positions, so a choice survives the refilling of a list. While
 * GestionIHMActive is false no input counts as active, and Chargement holds back the page-change
 * work.
 */
#include "app/acquisition/frameacquisition.h"

#include "app/capteurs/fichecapteur.h"
#include "app/main/erreursapplication.h"

#include "app/acquisition/fichenomentreesclavier.h"
#include "app/acquisition/hoteacquisition.h"
#include "app/acquisition/outilscarte.h"
#include "app/acquisition/parametreacquisition.h"
#include "app/graph/fichelettregrecque.h"
#include "app/graph/ficheproprietecourbe.h"
#include "app/graph/tempsedit.h"
#include "app/graph/uniteedit.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "core/base/texte/lignes.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/gestionmanager.h"
#include "shared/capteurs.h"
#include "shared/courbes.h"
#include "shared/safearray.h"
#include "shared/unites.h"

#include "app/main/questionneur.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCompleter>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

using R = TConfiguration_Fonction_Reseau;

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }
// Tests the widget's own hidden state. isVisible would also be false for a box on a page that is
// not in front, or before the window is shown.
bool Affiche(const QWidget* w) { return w && !w->isHidden(); }

// The library ends some texts with CR alone.
std::vector<std::string> Lignes(const std::string& texte) { return LignesTexte(texte); }

// A card's longest period, exact (65.536 s for the Q7 box).
std::string TexteTeMaximum(double secondes) { return FloatToStr(secondes) + " s"; }

// The text with each marker replaced in turn by the next value.
QString Remplit(std::string texte, const std::string& marque, std::initializer_list<std::string> valeurs) {
    // The search resumes after the value just inserted, so a marker inside a value is left as it
    // is. Values in excess are dropped, and markers in excess stay in the text.
    size_t pos = 0;
    for (const std::string& v : valeurs) {
        pos = texte.find(marque, pos);
        if (pos == std::string::npos) break;
        texte.replace(pos, marque.size(), v);
        pos += v.size();
    }
    return QString::fromStdString(texte);
}

// The factory unit "Litre" (L), the abscissa of a titration.
constexpr const char* kIDFUniteLitre = "{CD467925-0F2C-4E8E-8DA1-41236D6D1DCA}";

// Shared by every panel: no trio computation runs inside another.
bool gTrioEnCours = false;

} // namespace

// Construit comes first because everything after it works on the widgets it creates. Chargement is
// left true on return, so until it is cleared a page change just records its index in prec.
TFrameAcquisition::TFrameAcquisition(QWidget* parent) : QWidget(parent) {
    Construit();
    GestionIHMActive = true;
    Ena = {true, true, true, true};
    GestionTroisParametre_ModeTe = true;
    FrameActive = true;
    Chargement = true;
    // The period that goes with the initial texts of the other two fields: 5 ms over 100 points is
    // 50 µs. With a card in use the trio computation below replaces it.
    TeTemporelle = 5e-5;
    for (QPushButton* b : PanelEA) b->setEnabled(true);
    const bool diff = outilscarte::Drapeau(&R::FModedifferentiel);
    LabelDiff->setVisible(diff);
    for (QCheckBox* c : CaseDiffs) c->setVisible(diff);
    GereTrioPourCalculTeOuTempsTotal(nullptr);
    MemoriseTrio();
    // A tab can be hidden, so the panel opens on the first one that is visible.
    for (int i = 0; i < PageControl_Cadencement->count(); ++i)
        if (PageControl_Cadencement->isTabVisible(i)) {
            PageControl_Cadencement->setCurrentIndex(i);
            break;
        }
}

TFrameAcquisition::~TFrameAcquisition() = default;

// Most connections use clicked, activated or textEdited, which Qt emits for user actions but not
// for setChecked, setCurrentIndex or setText, so code may set those controls without running the
// handlers. QSpinBox::valueChanged and QTabWidget::currentChanged also fire on changes made by
// code: those handlers rely on EvenementsActifs, Chargement or a QSignalBlocker in the caller.
void TFrameAcquisition::Construit() {
    auto* racine = new QVBoxLayout(this);
    // The parameter panel is narrow: its groups take its whole width.
    racine->setContentsMargins(0, 0, 0, 0);
    PanelAcquisition = new QGroupBox(Tr("Acquisition"), this);
    racine->addWidget(PanelAcquisition);
    auto* v = new QVBoxLayout(PanelAcquisition);
    v->setContentsMargins(4, v->contentsMargins().top(), 4, v->contentsMargins().bottom());

    PanelEntree = new QGroupBox(Tr("Entrées Analogiques"), PanelAcquisition);
    auto* ge = new QGridLayout(PanelEntree);
    for (int i = 0; i < 8; ++i) {
        auto* b = new QPushButton(QString::number(i + 1), PanelEntree);
        b->setCheckable(true);
        b->setObjectName(QString("PanelEA%1").arg(i));
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        PanelEA[static_cast<size_t>(i)] = b;
        // Two columns of four: input index 5 goes to row 1, column 1, beside input index 1, its
        // partner in differential mode.
        ge->addWidget(b, i % 4, i / 4);
        connect(b, &QPushButton::clicked, this, [this, i] {
            if (!EvenementsActifs()) return;
            // The button has already toggled when clicked arrives, so PanelVoieclik sees the new
            // state and BoutonDown below limits the recalibration to an input that has just become
            // active.
            PanelVoieclik(i);
            Modifie();
            if (BoutonDown(i)) HoteAcquisition().ModifierCalibrageAuto();
        });
    }
    LabelDiff = new QLabel(Tr("Mode différentiel"), PanelEntree);
    ge->addWidget(LabelDiff, 4, 0, 1, 2);
    auto* diffs = new QHBoxLayout;
    for (int p = 0; p < 4; ++p) {
        auto* c = new QCheckBox(PanelEntree);
        c->setToolTip(Tr("Mode différentiel"));
        CaseDiffs[static_cast<size_t>(p)] = c;
        diffs->addWidget(c);
        // Box p covers the pair of inputs p and p + 4. When the other boxes are hidden, the first
        // one stands for all the pairs (see CaseDiff).
        connect(c, &QCheckBox::clicked, this, [this, p] { GestionIHM_CaseDiff(p); });
    }
    ge->addLayout(diffs, 5, 0, 1, 2);
    CaseAjout = new QCheckBox(Tr("Ajouter les courbes"), PanelEntree);
    CaseAjout->setObjectName("CaseAjout");
    ge->addWidget(CaseAjout, 6, 0, 1, 2);
    connect(CaseAjout, &QCheckBox::clicked, this, [this] {
        if (EvenementsActifs()) Modifie();
    });
    bsSkinPopupMenu_Entree = new QMenu(this);
    ENTREE1 = bsSkinPopupMenu_Entree->addAction(Tr("ENTREE"));
    ENTREE1->setEnabled(false);
    SeparateurCalibre = bsSkinPopupMenu_Entree->addSeparator();
    // A QActionGroup is exclusive by default: ticking one range unticks the others, which
    // SelectionCalibreEntree counts on.
    auto* groupeCalibre = new QActionGroup(bsSkinPopupMenu_Entree);
    const char* calibres[] = {"-10/+10", "-5/+5", "-1 / +1", "-0.2 / +0.2"};
    for (size_t k = 0; k < ItemsCalibre.size(); ++k) {
        QAction* a = bsSkinPopupMenu_Entree->addAction(QString::fromUtf8(calibres[k]));
        a->setCheckable(true);
        groupeCalibre->addAction(a);
        ItemsCalibre[k] = a;
        connect(a, &QAction::triggered, this, [this] { SelectionCalibreEntree(); });
    }
    bsSkinPopupMenu_Entree->addSeparator();
    Propritdelacourbe1 = bsSkinPopupMenu_Entree->addAction(Tr("Propriétés de la courbe"));
    // The curve window on the input's curve, or on the input as a virtual XY input when it is the XY
    // or the instrumented abscissa.
    connect(Propritdelacourbe1, &QAction::triggered, this, [this] {
        // Set by GestionPopupEntree when the menu was opened, -1 while no input has been chosen.
        const int32_t n = TagMenuEntree;
        TFicheProprieteCourbe* f = TFicheProprieteCourbe::Instance();
        if (!f || n < 0) return;
        const bool abscisseXY = IsModeXYSelectionne() && TagAbscisse == n;
        const bool abscisseInstrumentee = IsModePAPSelectionne() && CaseAbscisseInstrumente->isChecked() &&
                                          TagAbscisseInstrumente == n;
        if (abscisseXY || abscisseInstrumentee) {
            f->EntreeVirtuelPourXy(n);
        } else if (IManagerAcquisition* m = outilscarte::Manager()) {
            std::string idf;
            OleCheck(m->IDFCourbe(n, &idf));
            f->AfficheProporieteDe(idf);
        }
        Selectunite();
    });
    SeparateurCapteur = bsSkinPopupMenu_Entree->addSeparator();
    CapteurUtilisateur1 = bsSkinPopupMenu_Entree->addMenu(Tr("Capteur Utilisateur"));
    Aucun1 = CapteurUtilisateur1->addAction(Tr("Aucun"));
    Aucun1->setCheckable(true);
    connect(Aucun1, &QAction::triggered, this, [this] { ChoixCapteurUser(Aucun1); });
    CrerCapteurutilisateur1 = CapteurUtilisateur1->addAction(Tr("Créer Capteur utilisateur"));
    connect(CrerCapteurutilisateur1, &QAction::triggered, this, [] { ExecuteRapporte([] { CreerCapteurUtilisateur(); }); });
    connect(bsSkinPopupMenu_Entree, &QMenu::aboutToShow, this, [this] { bsSkinPopupMenu_EntreePopup(); });
    for (int i = 0; i < 8; ++i)
        connect(PanelEA[static_cast<size_t>(i)], &QWidget::customContextMenuRequested, this, [this, i](const QPoint& pos) {
            if (!outilscarte::Carte() || i >= outilscarte::NombreEntree()) return;
            // Must run before popup: it records the input in TagMenuEntree and rebuilds the sensor
            // list, and showing the menu then triggers bsSkinPopupMenu_EntreePopup, which reads
            // both.
            GestionPopupEntree(i);
            bsSkinPopupMenu_Entree->popup(PanelEA[static_cast<size_t>(i)]->mapToGlobal(pos));
        });
    v->addWidget(PanelEntree);

    PanelCadencement = new QGroupBox(Tr("Acquisition"), PanelAcquisition);
    auto* vc = new QVBoxLayout(PanelCadencement);
    // Its pages have the group's whole width.
    vc->setContentsMargins(0, vc->contentsMargins().top(), 0, vc->contentsMargins().bottom());
    PageControl_Cadencement = new QTabWidget(PanelCadencement);
    PageControl_Cadencement->setObjectName("PageControl_Cadencement");
    vc->addWidget(PageControl_Cadencement);
    v->addWidget(PanelCadencement);

    // Time page.
    TS_Temporelle = new QWidget;
    auto* gt = new QGridLayout(TS_Temporelle);
    LabelTotal = new QLabel(Tr("Total"), TS_Temporelle);
    EditDureeTotal = new TbsSkinTempsEdit(TS_Temporelle);
    EditDureeTotal->setObjectName("EditDureeTotal");
    EditDureeTotal->setText("5 ms");
    EditDureeTotal->SeparationValeurUnite("5 ms");
    LabelPoints = new QLabel(Tr("Points"), TS_Temporelle);
    EditNbPoint = new QLineEdit("100", TS_Temporelle);
    EditNbPoint->setObjectName("EditNbPoint");
    LabelTe = new QLabel(Tr("Te"), TS_Temporelle);
    bsSkinTempsEditTe = new TbsSkinTempsEdit(TS_Temporelle);
    bsSkinTempsEditTe->setObjectName("bsSkinTempsEditTe");
    bsSkinTempsEditTe->setText("100 µs");
    bsSkinTempsEditTe->SeparationValeurUnite(QString::fromUtf8("100 µs"));
    // An empty period has to be accepted here, since leaving it blank is how the automatic timed
    // run is chosen.
    bsSkinTempsEditTe->SetVideValide(true);
    LabelNbPeriode = new QLabel(Tr("Nb. périodes"), TS_Temporelle);
    SpinEditNbPeriode = new QSpinBox(TS_Temporelle);
    SpinEditNbPeriode->setRange(1, 100);
    SpinEditNbPeriode->setValue(3);
    SpinEditNbPeriode->setToolTip(Tr("Max : 100 périodes"));
    CasePeriodique = new QCheckBox(Tr(" Périodique"), TS_Temporelle);
    CasePeriodique->setObjectName("CasePeriodique");
    CasePermanant = new QCheckBox(Tr(" Mode permanent"), TS_Temporelle);
    CaseWattmetre = new QCheckBox(Tr(" Wattmètre"), TS_Temporelle);
    CaseJouleMetre = new QCheckBox(Tr(" Joulemètre"), TS_Temporelle);
    // Hidden until DetermineEtatCasePermanant shows them. Other code reads their shown state as a
    // condition, so they must not start displayed.
    CaseWattmetre->hide();
    CaseJouleMetre->hide();
    gt->addWidget(LabelTotal, 0, 0);
    gt->addWidget(EditDureeTotal, 0, 1);
    gt->addWidget(LabelPoints, 1, 0);
    gt->addWidget(EditNbPoint, 1, 1);
    gt->addWidget(LabelTe, 2, 0);
    gt->addWidget(bsSkinTempsEditTe, 2, 1);
    gt->addWidget(LabelNbPeriode, 3, 0);
    gt->addWidget(SpinEditNbPeriode, 3, 1);
    gt->addWidget(CasePeriodique, 4, 0, 1, 2);
    gt->addWidget(CasePermanant, 5, 0, 1, 2);
    gt->addWidget(CaseWattmetre, 6, 0);
    gt->addWidget(CaseJouleMetre, 6, 1);
    PageControl_Cadencement->addTab(TS_Temporelle, Tr("Temporelle"));
    // Leaving the duration recomputes the period from it, and makes the duration the field that
    // leads from then on.
    EditDureeTotal->OnExit = [this] {
        if (EvenementsActifs() && ControleSaisie(EditDureeTotal)) GereTrioPourCalculTe(EditDureeTotal);
    };
    // Leaving the period does the reverse: the total duration is recomputed and the period leads.
    // A refused text stops here, ControleSaisie having put the former one back.
    bsSkinTempsEditTe->OnExit = [this] {
        if (!EvenementsActifs() || !ControleSaisie(bsSkinTempsEditTe)) return;
        HoteAcquisition().VerifSiSortieDispo();
        GereTrioPourCalculTempsTotal(bsSkinTempsEditTe);
        ComboBoxSynchroChangeEx(nullptr, false);
    };
    connect(EditNbPoint, &QLineEdit::editingFinished, this, [this] {
        if (!EvenementsActifs() || !ControleSaisie(EditNbPoint)) return;
        // The points lead neither way: the last edited of duration and period is kept and the
        // other one is recomputed.
        GereTrioPourCalculTeOuTempsTotal(EditNbPoint);
        HoteAcquisition().VerifSiSortieDispo();
        ComboBoxSynchroChangeEx(nullptr, false);
    });
    connect(EditNbPoint, &QLineEdit::textEdited, this, [this] {
        if (!EvenementsActifs()) return;
        // Digits only.
        QString t = EditNbPoint->text();
        t.remove(QRegularExpression("[^0-9]"));
        // setText does not emit textEdited, so this correction does not call the handler again.
        if (t != EditNbPoint->text()) EditNbPoint->setText(t);
        GereCasePermanent();
        GESTION_IHM_OngletTemporelle();
    });
    // Typing in the duration or the period: the permanent box (and, for the period, the Time page's
    // controls) follow at once.
    connect(EditDureeTotal, &QLineEdit::textEdited, this, [this] {
        if (EvenementsActifs()) GereCasePermanent();
    });
    connect(bsSkinTempsEditTe, &QLineEdit::textEdited, this, [this] {
        if (!EvenementsActifs()) return;
        GereCasePermanent();
        GESTION_IHM_OngletTemporelle();
    });
    connect(SpinEditNbPeriode, &QSpinBox::valueChanged, this, [this] {
        if (EvenementsActifs()) Modifie();
    });
    connect(CasePeriodique, &QCheckBox::clicked, this, [this] {
        if (!EvenementsActifs()) return;
        HoteAcquisition().VerifSiSortieDispo();
        // The permanent box and the enabled fields both depend on the periodic box, so they are
        // brought into line before the document is marked as modified.
        ModifPanelSynchroVisible();
        GESTION_IHM_OngletTemporelle();
        GereCasePermanent();
        Modifie();
    });
    connect(CasePermanant, &QCheckBox::clicked, this, [this] {
        if (EvenementsActifs()) Modifie();
    });
    for (QCheckBox* c : {CaseWattmetre, CaseJouleMetre})
        connect(c, &QCheckBox::clicked, this, [this, c] {
            if (EvenementsActifs()) GestionWattmetreJoulMetre(c);
        });

    // Step-by-step page.
    TS_PasAPas = new QWidget;
    auto* gp = new QGridLayout(TS_PasAPas);
    gp->setContentsMargins(2, gp->contentsMargins().top(), 2, gp->contentsMargins().bottom());
    CaseAbscisseClavier = new QCheckBox(Tr("Abscisse Clavier"), TS_PasAPas);
    CaseAbscisseClavier->setObjectName("CaseAbscisseClavier");
    CaseAbscisseInstrumente = new QCheckBox(Tr("Abscisse Instrumentée"), TS_PasAPas);
    CaseAbscisseInstrumente->setObjectName("CaseAbscisseInstrumente");
    // The keyboard and instrumented boxes are opposites: one of them is ticked from the start, and
    // each click handler below sets the other to the contrary.
    CaseAbscisseClavier->setChecked(true);
    EditNomAbscisse = new QLineEdit(TS_PasAPas);
    EditNomAbscisse->setObjectName("EditNomAbscisse");
    EditNomAbscisse->setToolTip(Tr("Modifier le nom de la courbe sélectionnée"));
    EditUniteAbscisse = new QComboBox(TS_PasAPas);
    EditUniteAbscisse->setObjectName("EditUniteAbscisse");
    // As narrow as the page; its list shows the units whole.
    EditUniteAbscisse->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    EditUniteAbscisse->setMinimumContentsLength(6);
    ComboBoxAbscisseInstrumente = new QComboBox(TS_PasAPas);
    ComboBoxAbscisseInstrumente->setObjectName("ComboBoxAbscisseInstrumente");
    ComboBoxAbscisseInstrumente->setToolTip(Tr("Choix de l'abscisse instrumentée"));
    bsSkinCheckRadioBoxEntreeClavier = new QCheckBox(Tr("Ordonnée Clavier"), TS_PasAPas);
    bsSkinCheckRadioBoxEntreeClavier->setObjectName("bsSkinCheckRadioBoxEntreeClavier");
    bsSkinTrackEditNbClavier = new QSpinBox(TS_PasAPas);
    bsSkinTrackEditNbClavier->setObjectName("bsSkinTrackEditNbClavier");
    bsSkinTrackEditNbClavier->setRange(0, 8);
    bsSkinButtonRenommerClavier = new QPushButton(Tr("Définir les ordonnées clavier"), TS_PasAPas);
    CaseTitrage = new QCheckBox(Tr("Titrage"), TS_PasAPas);
    gp->addWidget(CaseAbscisseClavier, 0, 0, 1, 2);
    gp->addWidget(new QLabel(Tr("Nom"), TS_PasAPas), 1, 0);
    gp->addWidget(EditNomAbscisse, 1, 1);
    gp->addWidget(new QLabel(Tr("Unité "), TS_PasAPas), 2, 0);
    gp->addWidget(EditUniteAbscisse, 2, 1);
    gp->addWidget(CaseTitrage, 3, 0, 1, 2);
    gp->addWidget(CaseAbscisseInstrumente, 4, 0, 1, 2);
    gp->addWidget(new QLabel(Tr("Entrée"), TS_PasAPas), 5, 0);
    gp->addWidget(ComboBoxAbscisseInstrumente, 5, 1);
    gp->addWidget(bsSkinCheckRadioBoxEntreeClavier, 6, 0, 1, 2);
    // The count's label above its box, with the page's whole width.
    gp->addWidget(new QLabel(Tr("Nombre d'ordonnée(s)"), TS_PasAPas), 7, 0, 1, 2);
    gp->addWidget(bsSkinTrackEditNbClavier, 8, 1);
    gp->addWidget(bsSkinButtonRenommerClavier, 9, 0, 1, 2);
    PageControl_Cadencement->addTab(TS_PasAPas, Tr("Pas à pas"));
    connect(CaseAbscisseClavier, &QCheckBox::clicked, this, [this] {
        CaseAbscisseInstrumente->setChecked(!CaseAbscisseClavier->isChecked());
        Gestion_IHM(CaseAbscisseClavier);
    });
    connect(CaseAbscisseInstrumente, &QCheckBox::clicked, this, [this] {
        CaseAbscisseClavier->setChecked(!CaseAbscisseInstrumente->isChecked());
        Gestion_IHM(CaseAbscisseInstrumente);
    });
    connect(ComboBoxAbscisseInstrumente, &QComboBox::activated, this, [this] { ComboBoxAbscisseInstrumenteChange(); });
    connect(EditNomAbscisse, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field loses the focus, which happens while the
        // window closes.
        if (!EvenementsActifs() || HoteAcquisition().FermetureEnCours()) return;
        ActualiseLesCourbes(false);
        HoteAcquisition().Avertir(0, 0, 0, std::string());
    });
    connect(EditNomAbscisse, &QLineEdit::textEdited, this, [this] {
        if (EvenementsActifs()) Modifie();
    });
    EditUniteAbscisse->setEditable(true);
    // Typed text must never become an item, because an item's position in this list is the index
    // of the unit in the unit manager. The built-in completer is removed since
    // EditUniteAbscisseChange does the completion.
    EditUniteAbscisse->setInsertPolicy(QComboBox::NoInsert);
    EditUniteAbscisse->setCompleter(nullptr);
    connect(EditUniteAbscisse->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& t) { EditUniteAbscisseChange(t); });
    // Typed text that names a unit (its name or symbol) chooses it, as a chosen item does; any other
    // gives way to the unit in force.
    // A text that names no unit (a symbol with a prefix, "mL") is refused with the forms taken: the
    // unit in force before the typing stays, never a unit the type-ahead met on the way.
    connect(EditUniteAbscisse->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // The text of the unit in force: an editable combo box's current text is the typed one.
        auto enVigueur = [this] { return EditUniteAbscisse->itemText(EditUniteAbscisse->currentIndex()); };
        const QString tape = EditUniteAbscisse->lineEdit()->text();
        // -1 when the text is neither a listed name nor a listed symbol. An empty text is not
        // refused: it falls through and the name of the unit in force is written back.
        const int nommee = IndexUniteNommee(tape);
        if (nommee < 0 && !tape.trimmed().isEmpty()) {
            // The type-ahead may already have moved the selection while typing, so the position
            // noted before the first such move is restored.
            if (fUniteTapee && fIndexAvantSaisie >= 0 && fIndexAvantSaisie < EditUniteAbscisse->count()) {
                const QSignalBlocker b(EditUniteAbscisse);
                EditUniteAbscisse->setCurrentIndex(fIndexAvantSaisie);
            }
            fUniteTapee = false;
            EditUniteAbscisse->hidePopup();
            EditUniteAbscisse->lineEdit()->setText(enVigueur());
            TQuestionneur::Informe(TTypeDialogue::Avertissement, MessageUniteRefusee(tape));
            return;
        }
        // Comparing positions is not enough: after "lit" the type-ahead has already selected the
        // unit, and nommee equals the current index although the user changed it. fUniteTapee
        // keeps that fact.
        const bool change = fUniteTapee || (nommee >= 0 && nommee != EditUniteAbscisse->currentIndex());
        fUniteTapee = false;
        if (nommee >= 0) {
            const QSignalBlocker b(EditUniteAbscisse);
            EditUniteAbscisse->setCurrentIndex(nommee);
        }
        if (EditUniteAbscisse->currentIndex() >= 0) EditUniteAbscisse->lineEdit()->setText(enVigueur());
        if (change) UniteAbscisseChoisie();
    });
    connect(EditUniteAbscisse, &QComboBox::activated, this, [this] {
        // A choice in the list ends the typing in progress, so the editingFinished that follows
        // does not announce the change again.
        fUniteTapee = false;
        UniteAbscisseChoisie();
    });
    connect(bsSkinCheckRadioBoxEntreeClavier, &QCheckBox::clicked, this, [this] {
        if (!EvenementsActifs()) return;
        OrdonneesClavierIHM();
        Modifie();
    });
    connect(bsSkinButtonRenommerClavier, &QPushButton::clicked, this, [this] { bsSkinButtonRenommerClavierClick(); });
    // Also fires when OrdonneesClavierIHM changes the minimum or the value, so ticking or
    // unticking the ordinate box reaches the curves through here.
    connect(bsSkinTrackEditNbClavier, &QSpinBox::valueChanged, this, [this] {
        if (!EvenementsActifs()) return;
        Modifie();
        ActualiseLesCourbes(false);
    });
    connect(CaseTitrage, &QCheckBox::clicked, this, [this] {
        if (EvenementsActifs()) CaseTitrageClick();
    });

    // XY page.
    TS_XY = new QWidget;
    auto* gx = new QGridLayout(TS_XY);
    bsSkinComboBoxAbscisse = new QComboBox(TS_XY);
    bsSkinComboBoxAbscisse->setObjectName("bsSkinComboBoxAbscisse");
    bsSkinComboBoxReference = new QComboBox(TS_XY);
    bsSkinComboBoxReference->setObjectName("bsSkinComboBoxReference");
    bsSkinEditVariation = new TbsSkinUniteEdit(TS_XY);
    bsSkinEditVariation->setObjectName("bsSkinEditVariation");
    bsSkinEditVariation->setText("1");
    bsSkinEditVariation->SetNomDuChampPourErreur(i18n::_("Variation"));
    gx->addWidget(new QLabel(Tr("Paramètres de variation :"), TS_XY), 0, 0, 1, 2);
    gx->addWidget(new QLabel(Tr("Abscisse"), TS_XY), 1, 0);
    gx->addWidget(bsSkinComboBoxAbscisse, 1, 1);
    gx->addWidget(new QLabel(Tr("Référence"), TS_XY), 2, 0);
    gx->addWidget(bsSkinComboBoxReference, 2, 1);
    gx->addWidget(new QLabel(Tr("Variation"), TS_XY), 3, 0);
    gx->addWidget(bsSkinEditVariation, 3, 1);
    PageControl_Cadencement->addTab(TS_XY, Tr("XY"));
    connect(bsSkinComboBoxAbscisse, &QComboBox::activated, this, [this] { bsSkinComboBoxAbscisseChange(); });
    connect(bsSkinComboBoxReference, &QComboBox::activated, this, [this] { bsSkinComboBoxReferenceChange(); });
    connect(PageControl_Cadencement, &QTabWidget::currentChanged, this, [this](int index) {
        // While events are off or loading goes on, the page is accepted without questions and
        // becomes the one to come back to.
        if (!EvenementsActifs() || Chargement) {
            prec = index;
            return;
        }
        // Refused or cancelled changes go back to the previous page.
        if (!ChoisirPage(PageControl_Cadencement->widget(index))) {
            const QSignalBlocker b(PageControl_Cadencement);
            PageControl_Cadencement->setCurrentIndex(prec);
        }
    });

    // Trigger panel.
    PanelSynchro = new QGroupBox(Tr("Déclenchement"), PanelAcquisition);
    auto* gs = new QGridLayout(PanelSynchro);
    ComboBoxSynchro = new QComboBox(PanelSynchro);
    ComboBoxSynchro->setObjectName("ComboBoxSynchro");
    ComboBoxSynchro->setToolTip(Tr("Choix du type de déclenchement"));
    ComboBoxSens = new QComboBox(PanelSynchro);
    ComboBoxSens->setObjectName("ComboBoxSens");
    LabelSens = new QLabel(Tr("Sens"), PanelSynchro);
    bsSkinEditSeuilSynchro = new TbsSkinUniteEdit(PanelSynchro);
    bsSkinEditSeuilSynchro->setObjectName("bsSkinEditSeuilSynchro");
    bsSkinEditSeuilSynchro->setText("0");
    bsSkinEditSeuilSynchro->SetNomDuChampPourErreur(i18n::_("Seuil"));
    LabelSeuil = new QLabel(Tr("Seuil"), PanelSynchro);
    bsSkinComboBoxPreTrig = new QComboBox(PanelSynchro);
    bsSkinComboBoxPreTrig->setObjectName("bsSkinComboBoxPreTrig");
    bsSkinComboBoxPreTrig->setToolTip(Tr("Choix du pré-trigger"));
    for (const char* t : {"0 %", "25 %", "50 %", "75 %", "100 %"}) bsSkinComboBoxPreTrig->addItem(t);
    LabelPreTrig = new QLabel(Tr("Pré-Trig"), PanelSynchro);
    gs->addWidget(new QLabel(Tr("Source"), PanelSynchro), 0, 0);
    gs->addWidget(ComboBoxSynchro, 0, 1);
    gs->addWidget(LabelSens, 1, 0);
    gs->addWidget(ComboBoxSens, 1, 1);
    gs->addWidget(LabelSeuil, 2, 0);
    gs->addWidget(bsSkinEditSeuilSynchro, 2, 1);
    gs->addWidget(LabelPreTrig, 3, 0);
    gs->addWidget(bsSkinComboBoxPreTrig, 3, 1);
    v->addWidget(PanelSynchro);
    // The order matters: DeclanchementRegle reads 0 as rising and 1 as falling. InitCarte adds a
    // third entry for the cards that have it.
    ComboBoxSens->addItems({Tr("Montant"), Tr("Descendant")});
    connect(ComboBoxSynchro, &QComboBox::activated, this, [this] {
        if (!EvenementsActifs()) return;
        ComboBoxSynchroChange(ComboBoxSynchro);
        Modifie();
    });
    connect(bsSkinComboBoxPreTrig, &QComboBox::activated, this, [this] {
        if (!EvenementsActifs()) return;
        ComboBoxSynchroChange(bsSkinComboBoxPreTrig);
        Modifie();
    });
    connect(ComboBoxSens, &QComboBox::activated, this, [this] {
        if (EvenementsActifs()) Modifie();
    });
    connect(bsSkinEditSeuilSynchro, &QLineEdit::textEdited, this, [this] {
        if (EvenementsActifs()) Modifie();
    });
    v->addStretch();
}

bool TFrameAcquisition::EvenementsActifs() const { return GestionIHMActive; }

void TFrameAcquisition::Modifie() { HoteAcquisition().DocumentModifie(); }

// Resets the choices tied to a card. For abscissa and reference, -1 means no input. For the
// trigger, -2 means none, -1 the external source, and 0 or more an input number.
void TFrameAcquisition::Clear() {
    // With 0 here, the next valid duration differs from the one remembered and
    // SignaleChangementDuree asks for a calibration.
    MemTotal = 0;
    Ena = {true, true, true, true};
    for (QComboBox* c : {bsSkinComboBoxAbscisse, bsSkinComboBoxReference, ComboBoxAbscisseInstrumente}) c->clear();
    TagAbscisse = TagReference = TagAbscisseInstrumente = -1;
    TagSynchro = -2;
}

void TFrameAcquisition::InitialisationAffichage() {
    ComboBoxSens->setCurrentIndex(0);
    PanelEntree->show();
    PanelCadencement->show();
    PanelSynchro->show();
    TagCasePermanant = 0;
    TagAbscisse = TagReference = -1;
    TagSynchro = -2;
    // Runs after TagSynchro is reset, so the rebuilt list shows "none" selected.
    RemplirTypeDeclanchement();
    TagAbscisseInstrumente = -1;
    if (!Chargement) GereTrioPourCalculTeOuTempsTotal(nullptr);
    ModifPanelSynchroVisible();
}

// Adapts the panel to the card in use: directions, differential boxes, button layout and input
// names. Does nothing without a card or while the panel is not active.
void TFrameAcquisition::InitCarte() {
    if (!FrameActive || !outilscarte::Carte()) return;
    const TInfos infos = *outilscarte::Infos();
    // The direction is kept by its text, since the third entry may disappear with the new card. If
    // the text is no longer offered, the first entry is taken.
    const QString avant = ComboBoxSens->currentText();
    ComboBoxSens->clear();
    ComboBoxSens->addItems({Tr("Montant"), Tr("Descendant")});
    if (infos.FrontIndifferent) ComboBoxSens->addItem(Tr("Indépendant"));
    const int i = ComboBoxSens->findText(avant);
    ComboBoxSens->setCurrentIndex(i >= 0 ? i : 0);
    GEstionSiCaseDiffOuPas();
    Ena = {true, true, true, true};
    GestionBoutonEntree();
    DetermineEtatCasePermanant();
    // The panel has eight buttons, whatever number the card reports.
    for (int32_t n = 0; n < infos.NombreEntree && n < 8; ++n)
        if (ComPtr<IEntrees> e = outilscarte::Entree(n)) {
            std::string nom;
            OleCheck(e->Get_Nom(&nom));
            PanelEA[static_cast<size_t>(n)]->setText(QString::fromStdString(nom));
        }
    RemplirTypeDeclanchement();
}

// Lays the buttons out again for the card. With eight inputs there are two columns. With four, the
// first four buttons take the whole width and the others are hidden.
void TFrameAcquisition::GestionBoutonEntree() {
    const int32_t n = outilscarte::NombreEntree();
    auto* grille = static_cast<QGridLayout*>(PanelEntree->layout());
    const bool q7b = TIndexCarteEstQ7B();
    for (int i = 0; i < 8; ++i) {
        QPushButton* b = PanelEA[static_cast<size_t>(i)];
        grille->removeWidget(b);
        if (q7b) {
            // One column of the last four inputs.
            if (i < 4) {
                b->hide();
                // A hidden button left down would still count as an active input in BoutonDown,
                // and so in the mask sent to the manager.
                b->setChecked(false);
            } else {
                b->setVisible(true);
                // Inputs 4 to 7 go to rows 0 to 3 and take both columns.
                grille->addWidget(b, i - 4, 0, 1, 2);
            }
        } else if (i < 4) {
            b->show();
            grille->addWidget(b, i, 0, 1, n == 8 ? 1 : 2);
        } else {
            b->setVisible(n > 4);
            grille->addWidget(b, i - 4, 1);
        }
    }
}

QPushButton* TFrameAcquisition::NumeroToBouton(int32_t Numero) const {
    return Numero >= 0 && Numero < 8 ? PanelEA[static_cast<size_t>(Numero)] : nullptr;
}

int32_t TFrameAcquisition::BoutonToNumero(const QObject* Bouton) const {
    for (int i = 0; i < 8; ++i)
        if (PanelEA[static_cast<size_t>(i)] == Bouton) return i;
    return -1;
}

// Tells whether input i counts as active. In a differential pair the first input stands for both:
// with pair 0 ticked and buttons 0 and 4 down, input 0 is active and input 4 is not. All the
// counts, masks and list positions rest on this test.
bool TFrameAcquisition::BoutonDown(int32_t i) const {
    if (!GestionIHMActive || i < 0 || i > 7) return false;
    const bool bas = PanelEA[static_cast<size_t>(i)]->isChecked();
    if (i < 4) return bas;
    return bas && !CaseDiff(i % 4)->isChecked();
}

int32_t TFrameAcquisition::NbVoieActive() const {
    int32_t n = 0;
    for (int i = 0; i < 8; ++i) n += BoutonDown(i) ? 1 : 0;
    return n;
}

// One bit per active input, input 0 in the lowest: inputs 0 and 2 give 1 + 4 = 5. During the nerve
// study the buttons are ignored and the bits come from the sensors plugged in.
uint8_t TFrameAcquisition::ByteVoieActive() const {
    if (HoteAcquisition().EtudeDesNerfActif()) {
        uint8_t r = 0;
        const int32_t n = outilscarte::NombreEntree();
        for (int32_t i = 0; i < n && i < 8; ++i) {
            const int32_t id = outilscarte::IDFCapteur(i);
            if (id == 298 || id == 1592) r = static_cast<uint8_t>(r | (1u << i));
        }
        return r;
    }
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (BoutonDown(i)) r = static_cast<uint8_t>(r | (1u << i));
    return r;
}

// One line per active input, in increasing input order. The lists filled from this text depend on
// that order, because IndexToNumeroVoie counts the active inputs in the same way.
std::string TFrameAcquisition::NomDesEntreeActive(bool AvecNumeroVoie) const {
    IManagerAcquisition* m = outilscarte::Manager();
    if (!m || !outilscarte::Carte()) return {};
    std::string texte;
    OleCheck(m->FournirNomCourbeLieeEntree_Ex(WB_FALSE, WB_FALSE, &texte));
    const std::vector<std::string> lignes = Lignes(texte);
    const int32_t nbEntrees = outilscarte::NombreEntree();
    std::string r;
    for (int32_t i = 0; i < 8; ++i) {
        // The manager's text has one line per input, active or not, so it is indexed by input
        // number. An input without a line is left out.
        if (!BoutonDown(i) || i >= static_cast<int32_t>(lignes.size())) continue;
        std::string defaut;
        if (i < nbEntrees)
            if (ComPtr<IEntrees> e = outilscarte::Entree(i)) OleCheck(e->Get_NomDefaut(&defaut));
        // The default name of a differential pair holds both numbers: for input 1 the test is "EA"
        // + "1" + "5", and "EA15" becomes "EA15_D".
        if (defaut == "EA" + std::to_string(i) + std::to_string(i + 4)) defaut += "_D";
        std::string ligne = lignes[static_cast<size_t>(i)];
        // The default name is added when the curve has another name, so that the user can still
        // tell which input it is.
        if (AvecNumeroVoie && ligne != defaut) ligne += " (" + defaut + ")";
        r += ligne + "\r\n";
    }
    return r;
}

// From a position among the active inputs to an input number. With inputs 0, 2 and 5 active,
// position 1 gives 2, and position 3 gives -1.
int32_t TFrameAcquisition::IndexToNumeroVoie(int32_t aIndex) const {
    if (aIndex < 0) return -1;
    int32_t k = 0;
    for (int32_t i = 0; i < 8; ++i)
        if (BoutonDown(i)) {
            if (k == aIndex) return i;
            ++k;
        }
    return -1;
}

// The inverse of IndexToNumeroVoie: with inputs 0, 2 and 5 active, input 5 gives 2. An inactive
// input gives -1, as does a number outside 0 to 7.
int32_t TFrameAcquisition::NumeroVoieToIndex(int32_t aNumeroVoie) const {
    if (aNumeroVoie < 0 || aNumeroVoie > 7 || !BoutonDown(aNumeroVoie)) return -1;
    int32_t k = 0;
    for (int32_t i = 0; i < aNumeroVoie; ++i) k += BoutonDown(i) ? 1 : 0;
    return k;
}

// Etat true makes the input usable, false locks it. An input the card does not have is locked
// whatever Etat says.
void TFrameAcquisition::ModifierBlocageVoie(int32_t Numero, bool Etat) {
    if (!outilscarte::Carte() || Numero < 0 || Numero > 7) return;
    const bool utilisable = Etat && Numero < outilscarte::NombreEntree();
    // Released before being disabled, so a locked input does not stay active. Passing false for
    // Etat keeps ModifierActiviteVoie from calling back here.
    if (!utilisable) ModifierActiviteVoie(Numero, false, true);
    PanelEA[static_cast<size_t>(Numero)]->setEnabled(utilisable);
}

// Sets a button by code. setChecked does not emit clicked, so PanelVoieclik does not run and the
// caller has to refresh the curves.
void TFrameAcquisition::ModifierActiviteVoie(int32_t Numero, bool Etat, bool aModificationEtat) {
    QPushButton* b = NumeroToBouton(Numero);
    if (!b) return;
    // With aModificationEtat an input being activated is unlocked first. Without it, an input can
    // be put down and stay locked, as the wattmeter needs.
    if (aModificationEtat && Etat) ModifierBlocageVoie(Numero, true);
    if (b->isChecked() != Etat) {
        b->setChecked(Etat);
        HoteAcquisition().MAJTableauDeBord();
    }
}

void TFrameAcquisition::ModifierEtatVoie(int32_t Numero, bool EtatBlocage, bool a, bool Etat) {
    ModifierBlocageVoie(Numero, EtatBlocage);
    ModifierActiviteVoie(Numero, Etat, true);
    // Ena holds, for each pair, whether its differential box may be used. It is keyed by Numero %
    // 4, so inputs 1 and 5 write the same entry and the last call wins.
    Ena[static_cast<size_t>(Numero % 4)] = EtatBlocage && !a;
    if (Affiche(CaseDiffs[1])) {
        CaseDiffs[static_cast<size_t>(Numero % 4)]->setEnabled(Ena[static_cast<size_t>(Numero % 4)]);
    } else {
        // When a single box is shown it governs the four pairs, so one unavailable pair is enough
        // to disable it.
        CaseDiffs[0]->setEnabled(Ena[0] && Ena[1] && Ena[2] && Ena[3]);
    }
    // A box that can no longer be clicked must not stay ticked, or its pair would remain
    // differential with no way for the user to undo it.
    for (QCheckBox* c : CaseDiffs)
        if (!c->isEnabled() && c->isChecked()) c->setChecked(false);
}

// The box that governs input i: that of its pair when it is shown, otherwise the first one.
QCheckBox* TFrameAcquisition::CaseDiff(int32_t i) const {
    QCheckBox* c = CaseDiffs[static_cast<size_t>(i % 4)];
    return Affiche(c) ? c : CaseDiffs[0];
}

// Decides which boxes exist for the card: the first when the mode is allowed and available, the
// other three when NombreCan is above 1. CaseDiff adapts to the result.
void TFrameAcquisition::GEstionSiCaseDiffOuPas() {
    auto infos = outilscarte::Infos();
    if (!infos) return;
    const bool permis = outilscarte::Drapeau(&R::FModedifferentiel);
    CaseDiffs[0]->setVisible(permis && infos->ModeDifferentielDispo);
    LabelDiff->setVisible(Affiche(CaseDiffs[0]));
    for (int p = 1; p < 4; ++p) CaseDiffs[static_cast<size_t>(p)]->setVisible(permis && infos->NombreCan > 1);
}

void TFrameAcquisition::CliqueEntree(int32_t n) {
    // click() toggles the button and emits clicked, so this takes the same path as the user's
    // mouse. Qt ignores it on a disabled button.
    if (QPushButton* b = NumeroToBouton(n)) b->click();
}

// What follows a change of button n: its differential partner, the curves, the timing, then the
// dashboard.
void TFrameAcquisition::PanelVoieclik(int32_t n) {
    if (CaseDiff(n)->isChecked()) {
        // The partner is four places away in either direction: 1 gives 5, and 6 gives 2. It copies
        // the state the clicked button has just taken.
        const int32_t partenaire = (n + 4) % 8;
        PanelEA[static_cast<size_t>(partenaire)]->setChecked(PanelEA[static_cast<size_t>(n)]->isChecked());
    }
    ActualiseLesCourbes(false);
    // The number of active inputs enters both the maximum number of points and the period
    // computation. The null sender leaves the choice of leading field untouched.
    GereTrioPourCalculTe(nullptr);
    HoteAcquisition().MAJTableauDeBord();
}

// Sends the mode of the four pairs to the acquisition. In a ticked pair, one button down is enough
// to put both down.
void TFrameAcquisition::GestionIHM_CaseDiff(int32_t p) {
    if (!EvenementsActifs()) return;
    ComPtr<IAcquisition> acq = outilscarte::Acquisition();
    for (int q = 0; q < 4; ++q) {
        const bool coche = CaseDiffs[static_cast<size_t>(q)]->isChecked();
        if (acq) OleCheck(acq->Set_ModeDifferentiel(q, ToWordBool(coche)));
        QPushButton* a = PanelEA[static_cast<size_t>(q)];
        QPushButton* b = PanelEA[static_cast<size_t>(q + 4)];
        if (coche && (a->isChecked() || b->isChecked())) {
            a->setChecked(true);
            b->setChecked(true);
        }
    }
    // Unticking releases both inputs of the pair: they were tied together, and the user chooses
    // again which ones to use.
    if (!CaseDiffs[static_cast<size_t>(p)]->isChecked()) {
        PanelEA[static_cast<size_t>(p)]->setChecked(false);
        PanelEA[static_cast<size_t>(p + 4)]->setChecked(false);
    }
    Modifie();
    ActualiseLesCourbes(false);
    ActualiseLesCourbes(false);
}

// The central refresh: nearly every change of setup ends here. aForce lets it run while a document
// is being read, but neither during closing nor while the panel is inactive.
void TFrameAcquisition::ActualiseLesCourbes(bool aForce) {
    THoteAcquisition& hote = HoteAcquisition();
    if (!GestionIHMActive || hote.FermetureEnCours() || (hote.LectureEnCours() && !aForce)) return;
    // Done before the call below, which passes the positions of the abscissa and reference lists:
    // they must match the inputs active now.
    if (!Chargement && !hote.InitEnCours()) RemplirCombosVoies();
    IManagerAcquisition* m = outilscarte::Manager();
    if (m) {
        // Adding instead of replacing is also forced when a card is selected but not present.
        const bool ajout = CaseAjout->isChecked() || (outilscarte::Carte() && !outilscarte::Presente());
        OleCheck(m->ParametreAcquisition(ByteVoieActive(), TypeCadencementActuel(false), NbEntreesClavierActives(),
                                         bsSkinComboBoxAbscisse->currentIndex(),
                                         bsSkinComboBoxReference->currentIndex(), WB_FALSE,
                                         EditNomAbscisse->text().toStdString(), IDFUniteAbscisse(),
                                         GetIndexAbscisseInstrumente(), ajout, ByteSAActive()));
        // The names are read back after the setup is applied, as it may have changed the curves
        // tied to the inputs.
        if (outilscarte::Presente()) {
            std::string texte;
            OleCheck(m->FournirNomCourbeLieeEntree_Ex(WB_TRUE, WB_FALSE, &texte));
            const std::vector<std::string> lignes = Lignes(texte);
            const int32_t n = outilscarte::NombreEntree();
            for (int32_t i = 0; i < n && i < 8 && i < static_cast<int32_t>(lignes.size()); ++i)
                PanelEA[static_cast<size_t>(i)]->setText(QString::fromStdString(lignes[static_cast<size_t>(i)]));
        }
    }
    ActualiserHint();
    // Comes after the manager has the new setup, because the trigger list takes its names from
    // there.
    RemplirTypeDeclanchement();
    hote.Avertir(5, 0, 0, std::string());
}

// Shows the ranges accepted for the points and the period. Both depend on the number of active
// inputs or on the card, hence the call after each change of setup.
void TFrameAcquisition::ActualiserHint() {
    if (!outilscarte::Carte()) return;
    const int32_t max = outilscarte::NombrePointsMax(NbVoieActive(), NbSortieActive());
    EditNbPoint->setToolTip(Remplit(MsgIntervalleEntiers(), "%d", {"10", std::to_string(max)}));
    double mini = 0;
    if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) OleCheck(a->Get_DureeEchantillonnageMin(&mini));
    const double maxi = TeMaximumCarte(outilscarte::Cadencement().get());
    std::string plage = MsgPlageTe();
    // A card that cannot reach the panel's own maximum gets the text with a limit to fill in.
    if (maxi < TeMaximumPanneau) {
        plage = MsgPlageTeMax();
        if (const size_t p = plage.find("%s"); p != std::string::npos)
            plage.replace(p, 2, TexteTeMaximum(maxi));
    }
    bsSkinTempsEditTe->setToolTip(Remplit(plage, "%2.3f", {QString::number(mini, 'f', 3).toStdString()}));
}

void TFrameAcquisition::LireParametreAcquisition() {
    ComPtr<IAcquisition> a = outilscarte::Acquisition();
    if (!a) return;
    int32_t n = 0;
    double te = 0;
    OleCheck(a->Get_NombreDePoint(&n));
    OleCheck(a->Get_DureeEchantillonnage(&te));
    EditNbPoint->setText(QString::number(n));
    // The acquisition gives the period in microseconds and the edit takes seconds: 50 becomes
    // 0.00005.
    bsSkinTempsEditTe->SetValue(te / 1e6);
    // Brings the third value of the trio and the dependent controls into line with what was just
    // read.
    GereTrioPourCalculTeOuTempsTotal(nullptr);
}

// Returns the duration in seconds. When the field is empty or unreadable valide is false and the
// result is NaN, so callers must test valide before comparing.
double TFrameAcquisition::DureeSaisie(bool& valide) const {
    valide = EditDureeTotal->Valide() && !EditDureeTotal->text().trimmed().isEmpty();
    return valide ? EditDureeTotal->Value() : NaNPirox;
}

void TFrameAcquisition::SignaleChangementDuree() {
    bool valide = false;
    const double d = DureeSaisie(valide);
    // MemTotal is the last duration announced. The margin of 1e-9 s keeps rounding in the edit
    // from causing a calibration.
    if (valide && std::fabs(d - MemTotal) > 1e-9) {
        HoteAcquisition().ModifierCalibrageAuto();
        MemTotal = d;
    }
    // Sent whether or not the duration changed.
    HoteAcquisition().Avertir(0, 0, 0, std::string());
}

namespace {
// A refusal's message is showing: the edits' exits it causes are not checked again.
bool gControleEnCours = false;
// The longest period the card in use runs, s.
double TeMaximum() {
    auto c = outilscarte::Cadencement();
    return TeMaximumCarte(c.get());
}
} // namespace

// Keeps the three texts as the last accepted ones. ControleSaisie puts them back on a refusal, so
// this must run after each computation that rewrites the fields.
void TFrameAcquisition::MemoriseTrio() {
    MemoPoints = EditNbPoint->text();
    MemoTotal = EditDureeTotal->text();
    MemoTe = bsSkinTempsEditTe->text();
}

// Checks one field of the trio against the card's limits. A refused value is replaced by the last
// accepted text, the user is told the range, and the result is false. Without a card there is no
// limit to check against.
bool TFrameAcquisition::ControleSaisie(QLineEdit* aChamp) {
    if (gControleEnCours || !outilscarte::Carte()) return true;
    // With no active input the limit is that of a single one, so the field can be filled in before
    // any input is chosen.
    const int32_t maxPoints = outilscarte::NombrePointsMax(std::max(NbVoieActive(), 1), NbSortieActive());
    double teMin = 1e-6;
    if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) {
        double mini = 0;
        // The card gives its shortest period in microseconds. 1 µs is used when there is none or
        // the value makes no sense.
        if (Succeeded(a->Get_DureeEchantillonnageMin(&mini)) && std::isfinite(mini) && mini > 0) teMin = mini * 1e-6;
    }
    bool pointsLus = false;
    const int32_t points = EditNbPoint->text().trimmed().toInt(&pointsLus);
    const bool pointsValides = pointsLus && points >= 10 && points <= maxPoints;
    // The text typed: a duration edit's exit may have put an unreadable text away already.
    QString brut = aChamp->text();
    if (auto* temps = qobject_cast<TbsSkinTempsEdit*>(aChamp)) {
        // TexteSaisi gives back the text as it was typed when the field itself has been emptied.
        if (brut.trimmed().isEmpty()) brut = temps->TexteSaisi();
        temps->SeparationValeurUnite(brut);
    }
    std::string nom, bas, haut;
    QString* memo = nullptr;
    bool accepte = true;
    auto duree = [](double s) { return DureeEnTexteUniteAdaptee(true, s); };
    if (aChamp == EditNbPoint) {
        nom = i18n::_("Points");
        bas = "10";
        haut = std::to_string(maxPoints);
        memo = &MemoPoints;
        // Empty is accepted: that chooses the automatic timed run.
        accepte = EditNbPoint->text().trimmed().isEmpty() || pointsValides;
    } else if (aChamp == bsSkinTempsEditTe) {
        nom = i18n::_("Te");
        bas = duree(teMin);
        haut = TeMaximum() < TeMaximumPanneau ? TexteTeMaximum(TeMaximum()) : "1440 min";
        memo = &MemoTe;
        // Empty: the automatic timed run. The shown texts are rounded: a period shown at the shortest
        // one is taken, and one shown at the longest (65.536 s shows as 66 s) is the longest.
        const double maxi = TeMaximum();
        const bool lisible = !bsSkinTempsEditTe->TexteValeur().trimmed().isEmpty() && bsSkinTempsEditTe->Valide();
        if (lisible && bsSkinTempsEditTe->Value() > maxi && bsSkinTempsEditTe->Value() <= maxi * 1.01 &&
            maxi < TeMaximumPanneau)
            bsSkinTempsEditTe->SetValue(maxi);
        // The lower margin of 0.1 % makes up for rounding: with a shortest period of 1 µs, 0.999
        // µs still passes.
        accepte = brut.trimmed().isEmpty() || (lisible && bsSkinTempsEditTe->Value() >= teMin * (1 - 1e-3) &&
                                               bsSkinTempsEditTe->Value() <= maxi * (1 + 1e-9));
    } else if (aChamp == EditDureeTotal) {
        nom = i18n::_("Total");
        // The bounds are the number of points times the shortest and longest periods: 100 points
        // at 1 µs give at least 100 µs. When the points cannot be used, the smallest and largest
        // counts allowed give the widest range.
        const double mini = (pointsValides ? points : 10) * teMin;
        const double maxi = (pointsValides ? points : maxPoints) * TeMaximum();
        bas = duree(mini);
        haut = duree(maxi);
        memo = &MemoTotal;
        bool valide = false;
        double d = DureeSaisie(valide);
        // A shown duration rounded above the longest is the longest.
        if (valide && d > maxi && d <= maxi * 1.01) {
            EditDureeTotal->SetValue(maxi);
            d = maxi;
        }
        // An empty duration is refused here, unlike empty points or an empty period.
        accepte = valide && d >= mini * (1 - 1e-3) && d <= maxi;
    } else {
        return true;
    }
    if (accepte) return true;
    ++NombreRefus;
    // The message box takes the focus from the field, which would check it again and open a second
    // message. The guard's destructor lifts the flag on every way out.
    gControleEnCours = true;
    struct Fin {
        ~Fin() { gControleEnCours = false; }
    } fin;
    if (auto* temps = qobject_cast<TbsSkinTempsEdit*>(aChamp)) {
        // The value and unit are parsed from the former text before it is displayed again, so the
        // edit's value and its text agree.
        temps->SeparationValeurUnite(*memo);
        temps->setText(temps->TexteAffiche());
    } else {
        aChamp->setText(*memo);
    }
    std::string m = i18n::_("Le champ \"%s\" doit être compris entre %s et %s.");
    // Each value takes the first marker left. A translation must keep the three markers: replace
    // throws when find fails.
    for (const std::string& v : {nom, bas, haut}) m.replace(m.find("%s"), 2, v);
    TQuestionneur::Informe(TTypeDialogue::Avertissement, m);
    return false;
}

// Called for the fields together, it stops at the first refusal, so the user gets one message at a
// time.
bool TFrameAcquisition::ControleSaisies() {
    // The fields the run's timing reads: all three for a timed run, the duration for the automatic
    // and true-RMS ones.
    const int32_t type = TypeCadencementActuel(false);
    if (type == 2 && (!ControleSaisie(EditNbPoint) || !ControleSaisie(bsSkinTempsEditTe))) return false;
    if ((type == 2 || type == 5 || type == 6) && !ControleSaisie(EditDureeTotal)) return false;
    return true;
}

// Computes the period from the duration and the number of points. When they cannot give one, the
// period is emptied and the host is told so through CadencementPanneau(false).
void TFrameAcquisition::GereTrioPourCalculTe(QObject* Sender) {
    // Set ahead of the early return, so the user's choice of leading field is kept even when
    // nothing can be computed yet.
    if (Sender == EditDureeTotal) GestionTroisParametre_ModeTe = true;
    THoteAcquisition& hote = HoteAcquisition();
    // The computation sets edits and calls the host, either of which can lead back here. The flag
    // cuts that loop.
    if (!outilscarte::Carte() || hote.FermetureEnCours() || gTrioEnCours) return;
    gTrioEnCours = true;
    // The destructor covers every return below: the flag is lifted and the texts then in the
    // fields become the ones to go back to.
    struct Fin {
        TFrameAcquisition* f;
        ~Fin() {
            gTrioEnCours = false;
            f->MemoriseTrio();
        }
    } fin{this};
    bool valide = false;
    double duree = DureeSaisie(valide);
    // When the duration leads it cannot be missing or zero, so 0.1 s is put in its place.
    if (GestionTroisParametre_ModeTe && (!valide || duree == 0)) {
        duree = 0.1;
        valide = true;
        EditDureeTotal->SetValue(duree);
    }
    const bool lent = hote.AcquisitionTRMSActif() || hote.WattJouleActif();
    // True-RMS and wattmeter or joulemeter runs last 5 s at least: 2 s is raised to 5 s and
    // announced.
    if (lent && valide && duree < 5) {
        duree = 5;
        EditDureeTotal->SetValue(duree);
        SignaleChangementDuree();
    }
    ComboBoxSynchroChangeEx(nullptr, false);
    // The automatic timed mode needs no period; it is chosen by leaving the points empty.
    if (TypeCadencementActuel(false) == 5 && EditNbPoint->text().trimmed().isEmpty()) {
        SignaleChangementDuree();
        return;
    }
    if (lent) SignaleChangementDuree();
    bool ok = false;
    int32_t points = EditNbPoint->text().trimmed().toInt(&ok);
    const int32_t max = outilscarte::NombrePointsMax(NbVoieActive(), NbSortieActive());
    // The same limits as in ControleSaisie. They are tested again because this is also called
    // after a change of inputs, which can lower the maximum without any typing.
    const bool trio = valide && ok && points >= 10 && points <= max;
    if (!trio) {
        bsSkinTempsEditTe->clear();
        // NaN marks the absence of a usable period, so a stale one is not taken for the current
        // setup.
        TeTemporelle = NaNPirox;
        hote.CadencementPanneau(false);
        return;
    }
    auto carte = outilscarte::Cadencement();
    bool realisable = true;
    const double te =
        CalculeTeCadencement(carte.get(), NbVoieActive(), NbSortieActive(), points, duree, true, realisable, false);
    bsSkinTempsEditTe->SetValue(te);
    TeTemporelle = te;
    // Announced once the period is in its field, followed by the controls whose state depends on
    // it being filled in.
    SignaleChangementDuree();
    GereCasePermanent();
    GESTION_IHM_OngletTemporelle();
    ActualiserHint();
    hote.CadencementPanneau(true);
}

// Computes the total duration from the period and the points, the reverse of GereTrioPourCalculTe.
void TFrameAcquisition::GereTrioPourCalculTempsTotal(QObject* Sender) {
    if (Sender == bsSkinTempsEditTe) GestionTroisParametre_ModeTe = false;
    THoteAcquisition& hote = HoteAcquisition();
    struct Fin {
        TFrameAcquisition* f;
        ~Fin() { f->MemoriseTrio(); }
    } fin{this};
    // An empty period means the automatic run, where the duration is the user's own: it is left
    // untouched.
    if (!outilscarte::Carte() || hote.FermetureEnCours() || bsSkinTempsEditTe->text().trimmed().isEmpty() ||
        !bsSkinTempsEditTe->Valide())
        return;
    bool ok = false;
    int32_t points = EditNbPoint->text().trimmed().toInt(&ok);
    // Points missing or out of the card's range: no period until they are mended.
    if (!ok || points < 10 || points > outilscarte::NombrePointsMax(NbVoieActive(), NbSortieActive())) {
        TeTemporelle = NaNPirox;
        hote.CadencementPanneau(false);
        return;
    }
    double te = bsSkinTempsEditTe->Value();
    bool valide = false;
    // Taken before the field is rewritten, to know below whether the duration really changed.
    const double avant = DureeSaisie(valide);
    auto carte = outilscarte::Cadencement();
    const double duree = CalculeDureeCadencement(carte.get(), NbVoieActive(), NbSortieActive(), te, points);
    EditNbPoint->setText(QString::number(points));
    bsSkinTempsEditTe->SetValue(te);
    EditDureeTotal->SetValue(duree);
    // A duration that was unreadable before also counts as a change.
    if (!valide || std::fabs(avant - duree) > 1e-12) hote.ModifierCalibrageAuto();
    TeTemporelle = te;
    GereCasePermanent();
    GESTION_IHM_OngletTemporelle();
    ComboBoxSynchroChangeEx(nullptr, false);
    hote.CadencementPanneau(true);
    hote.Avertir(0, 0, 0, std::string());
}

// Recomputes whichever value follows, according to the field the user edited last. The null passed
// on keeps that choice as it is.
void TFrameAcquisition::GereTrioPourCalculTeOuTempsTotal(QObject*) {
    if (!GestionIHMActive) return;
    if (GestionTroisParametre_ModeTe)
        GereTrioPourCalculTe(nullptr);
    else
        GereTrioPourCalculTempsTotal(nullptr);
    GereCasePermanent();
    GESTION_IHM_OngletTemporelle();
    ComboBoxSynchroChangeEx(nullptr, false);
    MemoriseTrio();
}

// The timed run with a set period: both points and period filled in, not periodic. Emptying either
// one turns it into the automatic run below.
bool TFrameAcquisition::IsModeTemporelAvanceSelectionne() const {
    return PageControl_Cadencement->currentWidget() == TS_Temporelle && outilscarte::Drapeau(&R::FAcq_Temporel) &&
           !EditNbPoint->text().trimmed().isEmpty() && !bsSkinTempsEditTe->text().trimmed().isEmpty() &&
           !CasePeriodique->isChecked();
}
bool TFrameAcquisition::IsModeXYSelectionne() const {
    // A hidden tab can still be the current widget, so its visibility is tested too. ModeXYActif
    // leaves that test out.
    return PageControl_Cadencement->isTabVisible(PageControl_Cadencement->indexOf(TS_XY)) &&
           PageControl_Cadencement->currentWidget() == TS_XY;
}
bool TFrameAcquisition::IsModePAPSelectionne() const {
    return PageControl_Cadencement->isTabVisible(PageControl_Cadencement->indexOf(TS_PasAPas)) &&
           PageControl_Cadencement->currentWidget() == TS_PasAPas;
}
bool TFrameAcquisition::IsModePeriodiqueSimpleSelectionne() const {
    return PageControl_Cadencement->currentWidget() == TS_Temporelle && CasePeriodique->isChecked();
}
// The counterpart of the set-period run: points or period left empty, and no true-RMS run in
// progress.
bool TFrameAcquisition::IsModeTemporelLentSelectionne() const {
    return PageControl_Cadencement->currentWidget() == TS_Temporelle && outilscarte::Drapeau(&R::FAcq_Temporel) &&
           (EditNbPoint->text().trimmed().isEmpty() || bsSkinTempsEditTe->text().trimmed().isEmpty()) &&
           !CasePeriodique->isChecked() && !HoteAcquisition().AcquisitionTRMSActif();
}
bool TFrameAcquisition::IsModeTemporelTRMSSelectionne() const {
    return !outilscarte::Drapeau(&R::FDEFINE_GKORDAVI) && PageControl_Cadencement->currentWidget() == TS_Temporelle &&
           HoteAcquisition().AcquisitionTRMSActif() && outilscarte::Drapeau(&R::FAcq_Temporel_TRMS);
}
bool TFrameAcquisition::IsModeTemporelWattJouleSelectionne() const {
    return PageControl_Cadencement->currentWidget() == TS_Temporelle && HoteAcquisition().WattJouleActif();
}
bool TFrameAcquisition::ModeXYActif() const { return PageControl_Cadencement->currentWidget() == TS_XY; }

// The run type as sent to the manager: 0 periodic, 2 timed with a set period, 3 step by step, 4
// XY, 5 automatic timed, 6 true RMS, 7 when none applies. It is deduced from the page and its
// fields at each call, so it follows a change at once. The tests go in order and the first that
// holds wins.
int32_t TFrameAcquisition::TypeCadencementActuel(bool aForceTRMS) const {
    if (aForceTRMS) return 6;
    if (IsModeTemporelAvanceSelectionne()) return 2;
    if (IsModeXYSelectionne()) return 4;
    if (IsModePAPSelectionne()) return 3;
    if (IsModePeriodiqueSimpleSelectionne()) return 0;
    if (IsModeTemporelLentSelectionne()) return 5;
    if (IsModeTemporelTRMSSelectionne()) return 6;
    return 7;
}

// The first run type the configuration allows, in order of preference, with the same codes as
// TypeCadencementActuel and 7 when there is none.
int32_t TFrameAcquisition::PremierCadencementPossible() const {
    if (outilscarte::Drapeau(&R::FAcq_Temporel)) return 2;
    if (outilscarte::Drapeau(&R::FAcq_Temporel_Periodique)) return 0;
    if (outilscarte::Drapeau(&R::FAcq_PasAPas_Normal)) return 3;
    if (outilscarte::Drapeau(&R::FAcq_XY)) return 4;
    return 7;
}

// Goes to a page and applies the change, or returns false with the former page back in place or
// the new one not taken. It serves both the tab signal, where the tab has already moved, and calls
// from code, where it has not.
bool TFrameAcquisition::ChoisirPage(QWidget* page) {
    const int index = PageControl_Cadencement->indexOf(page);
    if (index < 0) return false;
    if (GestionIHMActive) {
        if (outilscarte::Drapeau(&R::FDEFINE_Carte)) {
            WordBool presente = WB_FALSE;
            IManagerAcquisition* m = outilscarte::Manager();
            if (m) OleCheck(m->Get_CartePresente(&presente));
            // Where the configuration has a card, changing page needs one that is selected and
            // present.
            if (!outilscarte::Carte() || !presente) return false;
        }
    }
    const int precedente = prec;
    {
        // Moved before the question is asked, because the run type given to AvertissementSuppr is
        // deduced from the current page. The signal is blocked so as not to come back here.
        const QSignalBlocker b(PageControl_Cadencement);
        PageControl_Cadencement->setCurrentIndex(index);
    }
    if (!GestionIHMActive || Chargement) {
        prec = index;
        return true;
    }
    IManagerAcquisition* m = outilscarte::Manager();
    if (m) {
        // The manager must know whether curves are added before it says if any would be lost.
        OleCheck(m->Set_AjouteCourbe(ToWordBool(CaseAjout->isChecked())));
        WordBool perte = WB_FALSE;
        OleCheck(m->AvertissementSuppr(TypeCadencementActuel(false), &perte));
        if (perte) {
            const std::string texte =
                i18n::_("Attention : le changement de protocole d'acquisition entraîne la destruction") + "\r\n" +
                i18n::_("des courbes liées aux entrées analogiques actives. Pour éviter cela, il est") + "\r\n" +
                i18n::_("nécessaire de valider l'option \"Ajouter les courbes\" avant de changer de protocole.") +
                "\r\n" + i18n::_("Continuer et perdre les précédentes données acquises ?");
            if (TQuestionneur::Demande(TTypeDialogue::Avertissement, texte, boutons::Oui | boutons::Non) !=
                reponse::Oui) {
                const QSignalBlocker b(PageControl_Cadencement);
                PageControl_Cadencement->setCurrentIndex(precedente);
                return false;
            }
        }
    }
    // Updated once the user has agreed, since until then it is the page to return to.
    prec = index;
    PageControl_CadencementChange();
    return true;
}

void TFrameAcquisition::PageControl_CadencementChange() {
    if (!GestionIHMActive || Chargement) return;
    THoteAcquisition& hote = HoteAcquisition();
    // First, so that the manager has the new run type before outputs, boxes and trigger are worked
    // out again.
    ActualiseLesCourbes(false);
    hote.VerifSiSortieDispo();
    QWidget* page = PageControl_Cadencement->currentWidget();
    hote.PageXYChoisie(page == TS_XY);
    DetermineEtatCasePermanant();
    if (page == TS_Temporelle && !CasePeriodique->isChecked()) {
        hote.ModifierCalibrageAuto();
        hote.Avertir(0, 0, 0, std::string());
    }
    // Off the step-by-step page the keyboard ordinates are not used, but their box and count stay as
    // the user set them for the next visit.
    if (page != TS_PasAPas)
        bsSkinButtonRenommerClavier->setEnabled(false);
    else
        OrdonneesClavierIHM();
    ModifPanelSynchroVisible();
}

// Applies the state of the ordinate box to the count and the button, keeping at least one ordinate
// while it is ticked.
void TFrameAcquisition::OrdonneesClavierIHM() {
    const bool coche = bsSkinCheckRadioBoxEntreeClavier->isChecked();
    bsSkinTrackEditNbClavier->setEnabled(coche);
    bsSkinButtonRenommerClavier->setEnabled(coche);
    // Raising the minimum to 1 lifts a count of 0 to 1 by itself. On unticking it must drop to 0
    // first, otherwise the 0 set below would be held at 1.
    bsSkinTrackEditNbClavier->setMinimum(coche ? 1 : 0);
    if (!coche) bsSkinTrackEditNbClavier->setValue(0);
}

// Opens the naming window on the keyboard curves the manager has prepared. The abscissa must be
// defined first: a name in keyboard mode, an input in instrumented mode.
void TFrameAcquisition::bsSkinButtonRenommerClavierClick() {
    if (!outilscarte::Drapeau(&R::FDEFINE_Carte)) return;
    if (CaseAbscisseClavier->isChecked() && EditNomAbscisse->text().trimmed().isEmpty()) {
        TQuestionneur::Informe(TTypeDialogue::Information, i18n::_("Le nom de l'abscisse doit préalablement être renseigné"));
        return;
    }
    if (CaseAbscisseInstrumente->isChecked() &&
        (ComboBoxAbscisseInstrumente->count() == 0 || ComboBoxAbscisseInstrumente->currentIndex() < 0)) {
        TQuestionneur::Informe(TTypeDialogue::Information,
                               i18n::_("l'abscisse instrumentée doit préalablement être renseignée"));
        return;
    }
    IManagerAcquisition* m = outilscarte::Manager();
    TGestionManager* hub = GetGestionManager();
    if (!m || !hub) return;
    std::string noms;
    OleCheck(m->FournirNomClavierPreparation(&noms));
    ComPtr<ICourbes2D> courbes = hub->FManagerCourbe2D();
    std::vector<std::string> idf;
    // The manager gives names while the window wants identifiers, so each curve is looked up by
    // its name.
    for (const std::string& nom : Lignes(noms)) {
        if (nom.empty() || !courbes) continue;
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->RechercherCourbe(nom, c.Put()));
        // A name without its curve is left out rather than shown empty.
        if (!c) continue;
        TGUID id{};
        OleCheck(c->Get_IDF(&id));
        idf.push_back(GUIDToString(id));
    }
    TFicheNomEntreesClavier fiche(this);
    AffecteMenuLettresGrecques(&fiche);
    fiche.Execute(idf);
}

void TFrameAcquisition::GESTION_IHM_OngletTemporelle() {
    THoteAcquisition& hote = HoteAcquisition();
    // P is the periodic run, which needs none of the three fields. S is a run that takes the
    // duration alone: true RMS, or one with the wattmeter or joulemeter boxes shown.
    const bool P = CasePeriodique->isChecked();
    const bool S = (hote.AcquisitionTRMSActif() || Affiche(CaseWattmetre) || Affiche(CaseJouleMetre)) && !P;
    EditNbPoint->setEnabled(!P && !S);
    bsSkinTempsEditTe->setEnabled(!P && !S);
    EditDureeTotal->setEnabled(!P);
    // The edits' own states: the panel greyed during a run must not stay on the labels after it.
    LabelPoints->setEnabled(!P && !S && !EditNbPoint->text().isEmpty());
    LabelTe->setEnabled(!P && !S && !bsSkinTempsEditTe->text().isEmpty());
    LabelTotal->setEnabled(!P);
    LabelNbPeriode->setEnabled(P);
    SpinEditNbPeriode->setEnabled(P);
}

// The permanent mode needs points and a period, or a periodic run. When it becomes unavailable the
// tick is kept in TagCasePermanant and comes back with it.
void TFrameAcquisition::GereCasePermanent() {
    const bool actif = (!EditNbPoint->text().trimmed().isEmpty() && !bsSkinTempsEditTe->text().trimmed().isEmpty()) ||
                       CasePeriodique->isChecked();
    // Without this return, a second call while the box is disabled would store its cleared tick
    // over the user's.
    if (actif == CasePermanant->isEnabled()) return;
    if (!actif) {
        TagCasePermanant = CasePermanant->isChecked() ? 1 : 0;
        CasePermanant->setChecked(false);
        CasePermanant->setEnabled(false);
    } else {
        CasePermanant->setEnabled(true);
        CasePermanant->setChecked(TagCasePermanant == 1);
    }
}

// Shows the wattmeter and joulemeter boxes when they apply. This precedes
// GestionWattmetreJoulMetre, which ignores a box that is hidden.
void TFrameAcquisition::DetermineEtatCasePermanant() {
    const bool visible = IsModeTemporelWattJouleSelectionne() && TIndexCarteEstQ7();
    CaseWattmetre->setVisible(visible);
    CaseJouleMetre->setVisible(visible);
    GestionWattmetreJoulMetre(nullptr);
    GereCasePermanent();
}

// Brings the Time page back into line after a change of the kind of run, raising the duration
// where that kind needs more.
void TFrameAcquisition::ModeTemporelleRefresh() {
    if (!GestionIHMActive) return;
    THoteAcquisition& hote = HoteAcquisition();
    RemplirTypeDeclanchement();
    DetermineEtatCasePermanant();
    hote.VerifSiSortieDispo();
    RemplirTypeDeclanchement();
    bool valide = false;
    const double d = DureeSaisie(valide);
    const int32_t type = TypeCadencementActuel(false);
    // The automatic run lasts at least 1 s, and the true-RMS or wattmeter kind 5 s: a field left
    // at 5 ms becomes 1 s or 5 s.
    if (type == 5 && (EditDureeTotal->text().trimmed().isEmpty() || (valide && d < 1))) EditDureeTotal->SetValue(1);
    if ((type == 6 || IsModeTemporelWattJouleSelectionne()) &&
        (EditDureeTotal->text().trimmed().isEmpty() || (valide && d < 5)))
        EditDureeTotal->SetValue(5);
    // Passing the duration field as sender makes the duration lead from now on.
    GereTrioPourCalculTe(EditDureeTotal);
    ActualiserHint();
}

// ----- Trigger -----

TTypeDeclanchement TFrameAcquisition::DeclanchemantSelectionne() const {
    return PanelSynchro->isHidden() ? TD_Aucun : DeclanchementRegle();
}

TTypeDeclanchement TFrameAcquisition::DeclanchementRegle() const {
    if (TagSynchro == -2) return TD_Aucun;
    const int sens = ComboBoxSens->currentIndex();
    // The external source has two directions. Any other entry counts as no trigger.
    if (TagSynchro == -1) return sens == 0 ? TD_Externe_Rising : sens == 1 ? TD_Externe_Falling : TD_Aucun;
    return sens == 0 ? TD_FrontMontant : sens == 1 ? TD_FrontDescendant : TD_FrontIndifferent;
}

// The inverse of DeclanchementRegle: restores the source and direction from a stored type. The
// input number comes from Parametre when there is one.
void TFrameAcquisition::SetDeclanchemantSelectionne(TTypeDeclanchement t) {
    const int32_t voie = Parametre ? Parametre->NumeroVoieDeclanchement : TagSynchro;
    switch (t) {
    case TD_Aucun: TagSynchro = -2; break;
    case TD_Externe_Rising:
    case TD_Externe_Falling:
        TagSynchro = -1;
        ComboBoxSens->setCurrentIndex(t == TD_Externe_Rising ? 0 : 1);
        break;
    case TD_FrontMontant:
    case TD_FrontDescendant:
    case TD_FrontIndifferent:
        TagSynchro = voie;
        // A stored setting can need the third direction although the current list has two. Without
        // the entry, index 2 would select nothing.
        if (t == TD_FrontIndifferent && ComboBoxSens->count() < 3) ComboBoxSens->addItem(Tr("Indépendant"));
        ComboBoxSens->setCurrentIndex(t == TD_FrontMontant ? 0 : t == TD_FrontDescendant ? 1 : 2);
        break;
    }
    Selectunite();
}

int32_t TFrameAcquisition::NbSourcesFixes() const { return fNbSourcesFixes; }

// The position in the trigger list for a source: -2 gives 0 and -1 gives 1, then come the active
// inputs. With inputs 0 and 2 active and two fixed sources, input 2 is at 1 + 2 = 3. An inactive
// input gives -1.
int32_t TFrameAcquisition::VoieToIndexSynchro(int32_t n) const {
    if (n < 0) return n + 2;
    const int32_t i = NumeroVoieToIndex(n);
    return i < 0 ? -1 : i + fNbSourcesFixes;
}

int32_t TFrameAcquisition::IndexSynchroToVoie(int32_t i) const {
    // The reverse reading: position 0 is -2 and position 1 is -1 while both fixed sources are
    // listed. fNbSourcesFixes must be the one the list was filled with.
    if (i < fNbSourcesFixes) return i - 2;
    return IndexToNumeroVoie(i - fNbSourcesFixes);
}

// Rebuilds the trigger list: none, the external source where allowed, then the active inputs.
// TagSynchro is not changed, so a source missing for now is selected again when it returns.
void TFrameAcquisition::RemplirTypeDeclanchement() {
    const bool externe = !IsModeTemporelTRMSSelectionne() && !ModeXYActif();
    fNbSourcesFixes = externe ? 2 : 1;
    QStringList items{QString::fromStdString(MsgAucune())};
    if (externe) items << QString::fromStdString(MsgExterne());
    const std::vector<std::string> entrees = Lignes(NomDesEntreeActive(true));
    auto infos = outilscarte::Infos();
    for (size_t k = 0; k < entrees.size(); ++k) {
        items << QString::fromStdString(entrees[k]);
        // Some cards trigger on the first active input alone, so the others are not offered.
        if (infos && infos->TrigPremiereVoie) break;
    }
    const QSignalBlocker b(ComboBoxSynchro);
    ComboBoxSynchro->clear();
    ComboBoxSynchro->addItems(items);
    const int32_t index = VoieToIndexSynchro(TagSynchro);
    // A fixed source is held within those listed: with the external one absent, -1 would give
    // position 1, the first input, and is shown as 0 instead. An input no longer active leaves the
    // list without a selection.
    ComboBoxSynchro->setCurrentIndex(TagSynchro < 0 ? std::max(0, std::min(index, fNbSourcesFixes - 1)) : index);
}

void TFrameAcquisition::ComboBoxSynchroChange(QObject* Sender) { ComboBoxSynchroChangeEx(Sender, true); }

// Shows the trigger controls that suit the source and run type. ModifTag false refreshes them
// without taking the source from the list, which may be momentarily out of step with TagSynchro.
void TFrameAcquisition::ComboBoxSynchroChangeEx(QObject* Sender, bool ModifTag) {
    if (PanelSynchro->isHidden()) return;
    if (ModifTag && ComboBoxSynchro->currentIndex() >= 0)
        TagSynchro = IndexSynchroToVoie(ComboBoxSynchro->currentIndex());
    const TTypeDeclanchement t = DeclanchemantSelectionne();
    // The threshold has a meaning only for a trigger on an input's level.
    const bool analogique = t == TD_FrontMontant || t == TD_FrontDescendant || t == TD_FrontIndifferent;
    bsSkinEditSeuilSynchro->setVisible(analogique);
    LabelSeuil->setVisible(analogique);
    const int32_t type = TypeCadencementActuel(false);
    auto infos = outilscarte::Infos();
    TConfiguration_Fonction_Reseau* r = outilscarte::Config();
    // The pre-trigger needs the configuration and the card to offer it, a trigger source, and a
    // run that is neither XY, automatic nor true RMS.
    const bool pretrig = r && r->GetValueBoolean(Fct_PreTriger) && infos && infos->PreTrig && type != 4 &&
                         type != 5 && type != 6 && t != TD_Aucun;
    bsSkinComboBoxPreTrig->setVisible(pretrig);
    LabelPreTrig->setVisible(pretrig);
    const bool externe = t == TD_Externe_Rising || t == TD_Externe_Falling;
    // An input has a direction on any card, the external source on the RX4 alone, and an XY run
    // shows none.
    const bool sens = (analogique || (TIndexCarteEstRX4() && externe)) && type != 4;
    ComboBoxSens->setVisible(sens);
    LabelSens->setVisible(sens);
    Selectunite();
    if (Sender == bsSkinComboBoxPreTrig) HoteAcquisition().ModifierCalibrageAuto();
}

// The trigger panel is hidden for the motor, in step by step, and while an output emits in
// non-permanent mode. Hiding it also makes DeclanchemantSelectionne return no trigger.
void TFrameAcquisition::ModifPanelSynchroVisible() {
    const bool moteur = outilscarte::Drapeau(&R::FDEFINE_MOTEUR);
    const bool pap = PageControl_Cadencement->currentWidget() == TS_PasAPas;
    bool cache = moteur || pap;
    THoteAcquisition& hote = HoteAcquisition();
    if (!cache && hote.AvecFrameEmission() && hote.OngletSortieDisponnible() && Parametre) {
        const bool emet = (Parametre->SortieActive && !Parametre->SortiePermanent) ||
                          (Parametre->SortieActive2 && !Parametre->SortiePermanent2);
        cache = emet;
    }
    PanelSynchro->setVisible(!cache);
}

namespace {
// Finds the unit to show for an input: that of its curve's Y variable, else in XY the X variable
// of the first curve found, else the input's own. The result is empty when none of these exists.
std::string UniteCourbe(int32_t voie, bool reference, bool xy) {
    IManagerAcquisition* m = outilscarte::Manager();
    TGestionManager* hub = GetGestionManager();
    if (!m || !hub || !outilscarte::Carte()) return {};
    ComPtr<ICourbe1D> var;
    if (voie >= 0) {
        std::string idf;
        OleCheck(m->IDFCourbe(voie, &idf));
        ComPtr<ICourbe2D> c;
        if (!TFctGuid::StringGuidisNull(idf))
            OleCheck(hub->FManagerCourbe2D()->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(idf), c.Put()));
        if (c) OleCheck(c->Get_Y(var.Put()));
    }
    // In XY the abscissa input has no curve of its own, and its variable is the X shared by the
    // others. Any curve that is found gives it.
    if (!var && xy && (!reference || voie >= 0)) {
        std::string idfs;
        OleCheck(m->FournirIDFCourbeLieeEntree(&idfs));
        for (const std::string& l : Lignes(idfs)) {
            ComPtr<ICourbe2D> c;
            if (!TFctGuid::StringGuidisNull(l))
                OleCheck(hub->FManagerCourbe2D()->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(l), c.Put()));
            if (c) {
                OleCheck(c->Get_X(var.Put()));
                break;
            }
        }
    }
    std::string unite;
    if (var) {
        OleCheck(var->Get_Unite(&unite));
    } else if (voie >= 0) {
        if (ComPtr<IEntrees> e = outilscarte::Entree(voie)) OleCheck(e->Get_Unite(&unite));
    }
    return unite;
}
} // namespace

// Gives the two value fields the unit of the input they refer to: the reference input for the
// variation, the trigger input for the threshold. Call it after a change of range, sensor or
// source.
void TFrameAcquisition::Selectunite() {
    TGestionManager* hub = GetGestionManager();
    if (!hub || !outilscarte::Carte()) return;
    ComPtr<IUnites> unites = hub->FManagerUnite();
    if (ModeXYActif()) {
        bsSkinEditVariation->SetManagerUnite(unites.Get());
        bsSkinEditVariation->SetIDFUnite(TFctGuid::StringToGuidSecurise(UniteCourbe(TagReference, true, true)));
    }
    if (TagSynchro >= 0) {
        bsSkinEditSeuilSynchro->SetManagerUnite(unites.Get());
        bsSkinEditSeuilSynchro->SetIDFUnite(
            TFctGuid::StringToGuidSecurise(UniteCourbe(TagSynchro, false, ModeXYActif())));
    }
}

// Fills a list with the active inputs and finds the former choice again by its input number. If
// input 2 was chosen and input 0 is switched off, the position goes from 1 to 0 and the tag stays
// 2.
void TFrameAcquisition::RemplirComboVoies(QComboBox* combo, int32_t& tag, const std::string& liste,
                                          bool auMoinsPremier) {
    QStringList items;
    for (const std::string& l : Lignes(liste)) items << QString::fromStdString(l);
    QStringList actuels;
    for (int i = 0; i < combo->count(); ++i) actuels << combo->itemText(i);
    const QSignalBlocker b(combo);
    // An unchanged list is not rebuilt.
    if (items != actuels) {
        combo->clear();
        combo->addItems(items);
    }
    int index = NumeroVoieToIndex(tag);
    if (index < 0 && auMoinsPremier && combo->count() > 0) index = 0;
    combo->setCurrentIndex(index);
    // The tag is read back from the selection, so it never names an input that has become
    // inactive: it becomes -1, or the first active input when auMoinsPremier is set.
    tag = combo->currentIndex() < 0 ? -1 : IndexToNumeroVoie(combo->currentIndex());
}

void TFrameAcquisition::bsSkinComboBoxAbscisseChange() {
    if (!EvenementsActifs()) return;
    TagAbscisse = IndexToNumeroVoie(bsSkinComboBoxAbscisse->currentIndex());
    THoteAcquisition& hote = HoteAcquisition();
    if (!hote.InitEnCours()) ActualiseLesCourbes(false);
    hote.Avertir(0, 0, 0, std::string());
    // While a document is being read, its own settings must be neither recalibrated nor marked as
    // modified.
    if (!hote.LectureEnCours()) {
        hote.CalibrageGlobal();
        Modifie();
    }
}

void TFrameAcquisition::bsSkinComboBoxReferenceChange() {
    if (!EvenementsActifs()) return;
    TagReference = IndexToNumeroVoie(bsSkinComboBoxReference->currentIndex());
    Selectunite();
    Modifie();
}

// The three lists get the same text. They must be refilled together whenever the active inputs
// change, since positions are counted among those.
void TFrameAcquisition::RemplirCombosVoies() {
    const std::string noms = NomDesEntreeActive(true);
    RemplirComboVoies(bsSkinComboBoxAbscisse, TagAbscisse, noms, true);
    RemplirComboVoies(bsSkinComboBoxReference, TagReference, noms, true);
    RemplirListeAbscissePasApas();
}

void TFrameAcquisition::RemplirListeAbscissePasApas() {
    // An instrumented abscissa is always an input: the first active one when none is chosen yet.
    RemplirComboVoies(ComboBoxAbscisseInstrumente, TagAbscisseInstrumente, NomDesEntreeActive(true),
                      CaseAbscisseInstrumente->isChecked());
}

void TFrameAcquisition::ComboBoxAbscisseInstrumenteChange() {
    if (!EvenementsActifs()) return;
    TagAbscisseInstrumente = IndexToNumeroVoie(ComboBoxAbscisseInstrumente->currentIndex());
    ActualiseLesCourbes(false);
    if (PageControl_Cadencement->currentWidget() == TS_PasAPas)
        HoteAcquisition().Avertir(40, 555, 0, "PASAPAS");
    Modifie();
}

// Despite its name, this gives an input number and not a list position. With a keyboard abscissa
// it is -1.
int32_t TFrameAcquisition::GetIndexAbscisseInstrumente() const {
    if (!GestionIHMActive) return 0;
    return CaseAbscisseInstrumente->isChecked() ? TagAbscisseInstrumente : -1;
}

// The keyboard fields and the instrumented list exclude each other. The states are set even when
// events are off, so that a loaded setup shows properly; the curves wait for the guard.
void TFrameAcquisition::Gestion_IHM(QObject*) {
    const bool K = CaseAbscisseClavier->isChecked();
    EditNomAbscisse->setEnabled(K);
    // In titration the unit is imposed, so it stays locked.
    EditUniteAbscisse->setEnabled(K && !CaseTitrage->isChecked());
    CaseTitrage->setEnabled(K && outilscarte::Drapeau(&R::FAcq_PasAPas_Titrage));
    ComboBoxAbscisseInstrumente->setEnabled(!K);
    if (!EvenementsActifs()) return;
    if (!HoteAcquisition().LectureEnCours()) {
        ActualiseLesCourbes(false);
        HoteAcquisition().Avertir(0, 0, 0, std::string());
    }
}

// Reloads the unit names. Their order must stay that of the unit manager, because IDFUniteAbscisse
// and IndexUniteSymbole use a position in this list as the manager's index.
void TFrameAcquisition::ChargeUnite() {
    TGestionManager* hub = GetGestionManager();
    if (!hub) return;
    ComPtr<IUnites> unites = hub->FManagerUnite();
    std::string l1, l2;
    OleCheck(unites->Get_ListeNoms(1, &l1));
    OleCheck(unites->Get_ListeNoms(2, &l2));
    const int avant = EditUniteAbscisse->currentIndex();
    const QSignalBlocker b(EditUniteAbscisse);
    EditUniteAbscisse->clear();
    for (const std::string& l : Lignes(l1 + l2)) EditUniteAbscisse->addItem(QString::fromStdString(l));
    // Keeps the former position within the new list. With an empty list the result is min(0, -1) =
    // -1, no selection.
    EditUniteAbscisse->setCurrentIndex(std::min(std::max(avant, 0), EditUniteAbscisse->count() - 1));
}

// The identifier of the chosen unit, or the null GUID as text when there is no selection or the
// manager refuses the index.
std::string TFrameAcquisition::IDFUniteAbscisse() const {
    TGestionManager* hub = GetGestionManager();
    const int index = EditUniteAbscisse->currentIndex();
    if (!hub || index < 0) return GUIDToString(GUID_NULL);
    std::string idf;
    if (Failed(hub->FManagerUnite()->Get_IDFUnite(index, &idf))) return GUIDToString(GUID_NULL);
    return idf;
}

// The count applies to a step-by-step run with the box ticked. Elsewhere it is 0, although the box
// and its count keep the user's setting.
int32_t TFrameAcquisition::NbEntreesClavierActives() const {
    return TypeCadencementActuel(false) == 3 && bsSkinCheckRadioBoxEntreeClavier->isChecked()
               ? bsSkinTrackEditNbClavier->value()
               : 0;
}

// Applies the wattmeter and joulemeter boxes. On a Q7 card, input 2 and the current input are then
// taken over: put down and locked, and given back when both boxes are off.
void TFrameAcquisition::GestionWattmetreJoulMetre(QObject*) {
    THoteAcquisition& hote = HoteAcquisition();
    if (hote.InitEnCours()) return;
    const bool W = CaseWattmetre->isChecked() && Affiche(CaseWattmetre) && CaseWattmetre->isEnabled();
    const bool J = CaseJouleMetre->isChecked() && Affiche(CaseJouleMetre) && CaseJouleMetre->isEnabled();
    if (Parametre) {
        Parametre->Wattmetre = W;
        Parametre->JouleMetre = J;
    }
    IManagerAcquisition* m = outilscarte::Manager();
    if (!m) return;
    WordBool w0 = WB_FALSE, j0 = WB_FALSE;
    // The former states are read before being overwritten: comparing P with M tells a switch-on or
    // a switch-off from a plain refresh.
    OleCheck(m->Get_Wattmetre(&w0));
    OleCheck(m->Get_Joulemetre(&j0));
    OleCheck(m->Set_Wattmetre(ToWordBool(W)));
    OleCheck(m->Set_Joulemetre(ToWordBool(J)));
    const bool M = W || J;
    const bool P = w0 || j0;
    // Static, so it lasts between calls and is common to all panels. It remembers which input was
    // taken, since the sensor may have been moved by the time it has to be released.
    static int32_t courantMemorise = -1;
    int32_t courant = 3;
    // The loop goes down without stopping, so with matching sensors on inputs 4 and 6 the result
    // is 4. Input 3 is used when there is none.
    if (TIndexCarteEstQ7() && outilscarte::Presente())
        for (int32_t e = 7; e >= 4; --e) {
            const int32_t id = outilscarte::IDFCapteur(e);
            if (id == 829 || id == 1341) courant = e;
        }
    bool calibrage = false;
    if (TIndexCarteEstQ7()) {
        ModifierBlocageVoie(2, !M);
        ModifierBlocageVoie(courant, !M);
        if (M) {
            // The false keeps the lock set just above, while the button still goes down.
            ModifierActiviteVoie(2, true, false);
            ModifierActiviteVoie(courant, true, false);
            // A calibration is wanted when the mode comes on, not at each refresh while it stays
            // on.
            calibrage = !P;
        } else if (P) {
            ActualiseLesCourbes(false);
            ModifierActiviteVoie(2, false, false);
            if (courantMemorise >= 0) ModifierActiviteVoie(courantMemorise, false, false);
        }
    }
    courantMemorise = courant;
    ActualiseLesCourbes(false);
    if (calibrage) hote.ModifierCalibrageAuto();
}

// Titration imposes the abscissa's name and its litre unit, and gives back the former ones when
// unticked. An unsuitable or misplaced sensor brings a warning, but the mode stays on.
void TFrameAcquisition::CaseTitrageClick() {
    if (HoteAcquisition().InitEnCours() || CaseTitrage->isHidden()) return;
    if (CaseTitrage->isChecked()) {
        static const int32_t ids[] = {260, 304, 52, 820, 1076, 288, 544, 801, 1057};
        int32_t entree = -1;
        const int32_t n = outilscarte::NombreEntree();
        // The search stops at the first input whose sensor identifier is in the table.
        for (int32_t i = 0; i < n && entree < 0; ++i)
            for (int32_t id : ids)
                if (outilscarte::IDFCapteur(i) == id) {
                    entree = i;
                    break;
                }
        if (entree < 0) {
            TQuestionneur::Informe(
                TTypeDialogue::Avertissement,
                i18n::_("Attention, le mode Titrage est prévu pour fonctionner avec un pH-mètre ou un conductimètre. ") +
                    "\r\n" +
                    i18n::_("Sans ce type d'appareil , l'utilisation de ce mode peut retourner des résultats "
                            "incohérents."));
        } else if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) {
            int32_t total = 0, premiere = -1;
            OleCheck(a->Get_OrdreVoie_NombreTotal(&total));
            // The sensor's input has to be the first in the acquisition order, which is not
            // necessarily input 0.
            if (total > 0) OleCheck(a->Get_OrdreVoie_Liste(0, &premiere));
            if (total > 0 && premiere != entree)
                TQuestionneur::Informe(TTypeDialogue::Avertissement,
                                       i18n::_("Attention, pour utiliser le mode Titrage, il est") + "\r\n" +
                                           i18n::_("nécessaire de connecter le pH-mètre ou un conductimètre sur "
                                                   "la première des voies."));
        }
        // Saved before they are overwritten. The unticking branch reads these two members.
        fNomAbscisseTitrage = EditNomAbscisse->text().toStdString();
        fIndexUniteTitrage = EditUniteAbscisse->currentIndex();
        EditNomAbscisse->setText(Tr("Volume"));
        // The combo lists unit names: the litre is found by its identifier.
        int l = EditUniteAbscisse->findText("L");
        // The list shows names, so looking for "L" normally fails and the unit manager is asked
        // with the identifier. If that fails too, the unit is left as it was, though still locked.
        if (TGestionManager* hub = GetGestionManager(); hub && l < 0) {
            int32_t index = -1;
            if (!Failed(hub->FManagerUnite()->RetrouveIndexUniteText(kIDFUniteLitre, &index))) l = index;
        }
        if (l >= 0 && l < EditUniteAbscisse->count()) EditUniteAbscisse->setCurrentIndex(l);
        EditUniteAbscisse->setEnabled(false);
        HoteAcquisition().ModifierCalibrage_X(0.02);
    } else {
        EditNomAbscisse->setText(QString::fromStdString(fNomAbscisseTitrage));
        EditUniteAbscisse->setCurrentIndex(fIndexUniteTitrage);
        EditUniteAbscisse->setEnabled(true);
    }
    Modifie();
}

// ----- Outputs -----

int32_t TFrameAcquisition::NbSortieActive() const {
    int32_t n = outilscarte::Drapeau(&R::FDEFINE_MOTEUR) ? 1 : 0;
    if (HoteAcquisition().AvecFrameEmission() && Parametre) {
        n += Parametre->SortieActive ? 1 : 0;
        n += Parametre->SortieActive2 ? 1 : 0;
    }
    return n;
}

// One bit per output that will emit with the run: 1 for the first, 2 for the second, 3 for both. A
// permanent output runs apart from the acquisition, and a single one makes the result 0.
int32_t TFrameAcquisition::ByteSAActive() const {
    if (!outilscarte::Carte() || !Parametre) return 0;
    if (Parametre->SortiePermanent || Parametre->SortiePermanent2) return 0;
    THoteAcquisition& hote = HoteAcquisition();
    int32_t r = 0;
    if (hote.SortieActiveEtOk(*Parametre, 0)) r |= 1;
    if (hote.SortieActiveEtOk(*Parametre, 1)) r |= 2;
    return r;
}

// The outputs are offered with a timed run that has a set period, once loading is over.
bool TFrameAcquisition::SortieDispo() const {
    if (Chargement || PageControl_Cadencement->currentWidget() != TS_Temporelle || !IsModeTemporelAvanceSelectionne())
        return false;
    return outilscarte::Drapeau(&R::FModuleSortie);
}

// On an RX4 card, covers the cases SortieDispo turns down, except during loading.
bool TFrameAcquisition::SortieDispoUniquementGBF() const {
    return outilscarte::Drapeau(&R::FModuleSortie) && !Chargement && TIndexCarteEstRX4() && !SortieDispo();
}

// Prepares the menu for input n before it opens. The entries chosen later act on the input
// recorded here in TagMenuEntree.
void TFrameAcquisition::GestionPopupEntree(int32_t n) {
    if (!outilscarte::Carte() || n < 0 || n >= outilscarte::NombreEntree()) return;
    TagMenuEntree = n;
    int32_t calibre = -1;
    if (ComPtr<IEntrees> e = outilscarte::Entree(n)) OleCheck(e->Get_IndexCalibreActif(&calibre));
    for (size_t k = 0; k < ItemsCalibre.size(); ++k) ItemsCalibre[k]->setChecked(static_cast<int32_t>(k) == calibre);
    bool courbe = false;
    if (IManagerAcquisition* m = outilscarte::Manager()) {
        std::string idf;
        if (!Failed(m->IDFCourbe(n, &idf))) courbe = !idf.empty() && idf != GUIDToString(GUID_NULL);
    }
    const bool abscisseXY = IsModeXYSelectionne() && TagAbscisse == n;
    const bool abscisseInstrumentee = IsModePAPSelectionne() && CaseAbscisseInstrumente->isChecked() &&
                                      TagAbscisseInstrumente == n;
    // The XY or instrumented abscissa has no curve of its own, yet its properties can be edited as
    // a virtual input.
    Propritdelacourbe1->setEnabled(abscisseXY || abscisseInstrumentee || courbe);
    const int32_t capteur = outilscarte::IDFCapteur(n);
    CapteurUtilisateur1->setEnabled(capteur == 0 || capteur == 830);
    // The user sensors are listed afresh after "Créer Capteur utilisateur".
    const QList<QAction*> items = CapteurUtilisateur1->actions();
    // Removes what follows "Créer", separator included. actions() returned a copy, so removing
    // entries does not disturb the loop.
    for (int k = items.indexOf(CrerCapteurutilisateur1) + 1; k < items.size(); ++k) {
        CapteurUtilisateur1->removeAction(items[k]);
        items[k]->deleteLater();
    }
    // Entry 0 is "Aucun", 1 is "Créer", 2 this separator, and the sensors start at 3.
    // ChoixCapteurUser and bsSkinPopupMenu_EntreePopup count on that offset.
    CapteurUtilisateur1->addSeparator();
    std::string noms;
    if (TGestionManager* hub = GetGestionManager())
        if (ComPtr<ICapteurs> capteurs = hub->FManagerCapteur()) OleCheck(capteurs->Get_ListeNoms(2, -1, &noms));
    for (const std::string& nom : Lignes(noms)) {
        QAction* a = CapteurUtilisateur1->addAction(QString::fromStdString(nom));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] { ChoixCapteurUser(a); });
    }
}

// Finishes the menu as it opens, for the input in TagMenuEntree: title, ranges and ticked sensor.
void TFrameAcquisition::bsSkinPopupMenu_EntreePopup() {
    if (!outilscarte::Carte() || TagMenuEntree < 0) return;
    // The Q7 and Q7B inputs are numbered from 1 in the title, those of other cards from 0.
    const int32_t numero = TagMenuEntree + (TIndexCarteEstQ7() || TIndexCarteEstQ7B() ? 1 : 0);
    ENTREE1->setText(Tr("ENTREE n°") + QString::number(numero));
    const bool rx4 = TIndexCarteEstRX4();
    const bool calibres = TIndexCarteEstPCI() || rx4;
    SeparateurCalibre->setVisible(calibres);
    for (QAction* a : ItemsCalibre) a->setVisible(calibres);
    // The last two ranges depend on the card: the same positions stand for ±1 and ±0.2 on the RX4,
    // and for ±2.5 and ±1 otherwise.
    ItemsCalibre[2]->setText(rx4 ? "-1 / +1" : "-2.5 / +2.5");
    ItemsCalibre[3]->setText(rx4 ? "-0.2 / +0.2" : "-1 / +1");
    // The PCI card names its own ranges.
    if (TIndexCarteEstPCI())
        if (ComPtr<IEntrees> e = outilscarte::Entree(TagMenuEntree)) {
            int32_t n = 0;
            OleCheck(e->Get_NombreCalibre(&n));
            for (int32_t k = 0; k < n && k < static_cast<int32_t>(ItemsCalibre.size()); ++k) {
                ComPtr<ICalibres> c;
                OleCheck(e->Calibres(k, c.Put()));
                std::string nom;
                if (c) OleCheck(c->Get_Nom(&nom));
                if (!nom.empty()) ItemsCalibre[static_cast<size_t>(k)]->setText(QString::fromStdString(nom));
            }
        }
    TConfiguration_Fonction_Reseau* r = outilscarte::Config();
    const bool avecCapteurUser = r && r->GetValueBoolean(Fct_CapteurUser);
    CapteurUtilisateur1->menuAction()->setVisible(avecCapteurUser);
    SeparateurCapteur->setVisible(avecCapteurUser);
    if (!avecCapteurUser) return;
    int32_t index = -1;
    if (IManagerAcquisition* m = outilscarte::Manager()) OleCheck(m->Get_CapteurUtilisateur(TagMenuEntree, &index));
    const QList<QAction*> items = CapteurUtilisateur1->actions();
    for (QAction* a : items) a->setChecked(false);
    if (index < 0)
        Aucun1->setChecked(true);
    else if (index + 3 < items.size())
        items[index + 3]->setChecked(true);
}

void TFrameAcquisition::SelectionCalibreEntree() {
    if (TagMenuEntree < 0) return;
    ComPtr<IEntrees> e = outilscarte::Entree(TagMenuEntree);
    if (!e) return;
    // The position in the menu is the range index given to the input. The group being exclusive,
    // one entry at most is ticked.
    for (size_t k = 0; k < ItemsCalibre.size(); ++k)
        if (ItemsCalibre[k]->isChecked()) OleCheck(e->Set_IndexCalibreActif(static_cast<int32_t>(k)));
    Selectunite();
}

void TFrameAcquisition::ChoixCapteurUser(QAction* item) {
    IManagerAcquisition* m = outilscarte::Manager();
    if (!m || TagMenuEntree < 0) return;
    // The reverse of the menu's offset: entry 3 gives sensor 0, and "Aucun", 0 - 3 = -3, is
    // brought back to -1, meaning no sensor.
    const int32_t index = std::max<int32_t>(static_cast<int32_t>(CapteurUtilisateur1->actions().indexOf(item)) - 3, -1);
    // Only the chosen item stays ticked.
    for (QAction* a : CapteurUtilisateur1->actions()) a->setChecked(a == item);
    OleCheck(m->Set_CapteurUtilisateur(TagMenuEntree, index));
    // Both inputs of a differential pair measure the same sensor, so the partner takes it as well.
    // Choosing none also releases the partner's button.
    const int32_t paire = TagMenuEntree % 4;
    if (CaseDiffs[static_cast<size_t>(paire)]->isChecked()) {
        const int32_t partenaire = TagMenuEntree < 4 ? TagMenuEntree + 4 : TagMenuEntree - 4;
        OleCheck(m->Set_CapteurUtilisateur(partenaire, index));
        if (index < 0) PanelEA[static_cast<size_t>(partenaire)]->setChecked(false);
    }
    ActualiseLesCourbes(false);
}

void TFrameAcquisition::UniteAbscisseChoisie() {
    if (!EvenementsActifs()) return;
    ActualiseLesCourbes(false);
    HoteAcquisition().Avertir(0, 0, 0, std::string());
}

// Names are compared without regard to case and come before symbols. The result is a position in
// the unit list, or -1.
int TFrameAcquisition::IndexUniteNommee(const QString& texte) const {
    const QString t = texte.trimmed();
    if (t.isEmpty()) return -1;
    for (int k = 0; k < EditUniteAbscisse->count(); ++k)
        if (EditUniteAbscisse->itemText(k).compare(t, Qt::CaseInsensitive) == 0) return k;
    return IndexUniteSymbole(t);
}

// Symbols are compared with their case, which distinguishes units ("s" is not "S"). The manager's
// symbols are in the same order as the names in the list, so a position in one serves for the
// other.
int TFrameAcquisition::IndexUniteSymbole(const QString& texte) const {
    const QString t = texte.trimmed();
    TGestionManager* hub = GetGestionManager();
    std::string symboles;
    if (t.isEmpty() || !hub || Failed(hub->FManagerUnite()->Get_ListeSymboles(&symboles))) return -1;
    const std::vector<std::string> liste = Lignes(symboles);
    for (size_t k = 0; k < liste.size() && static_cast<int>(k) < EditUniteAbscisse->count(); ++k)
        if (QString::fromStdString(liste[k]) == t) return static_cast<int>(k);
    return -1;
}

// Builds the refusal message, with an example as close as possible to what was typed.
std::string TFrameAcquisition::MessageUniteRefusee(const QString& texte) const {
    const QString t = texte.trimmed();
    // The example: the unit a prefixed symbol stands for ("mL": the litre), else the unit in force.
    int exemple = -1;
    if (TGestionManager* hub = GetGestionManager()) {
        ComPtr<IUnites> unites = hub->FManagerUnite();
        for (int32_t p = 0; p < NB_PREFIXES && exemple < 0 && unites; ++p) {
            std::string prefixe;
            if (p == PREFIXE_AUCUN || Failed(unites->Get_SymbolePrefixe(p, &prefixe)) || prefixe.empty()) continue;
            const QString q = QString::fromStdString(prefixe);
            // The micro sign typed as "u" too.
            for (const QString& forme : {q, q == QString::fromUtf8("µ") ? QString("u") : QString()})
                if (!forme.isEmpty() && t.size() > forme.size() && t.startsWith(forme) && exemple < 0)
                    exemple = IndexUniteSymbole(t.mid(forme.size()));
        }
    }
    // Without a recognised prefix and symbol, the unit in force is the example. If there is none,
    // the message without an example is used.
    if (exemple < 0) exemple = EditUniteAbscisse->currentIndex();
    std::string nom, symbole;
    if (exemple >= 0 && exemple < EditUniteAbscisse->count()) {
        nom = EditUniteAbscisse->itemText(exemple).toStdString();
        if (TGestionManager* hub = GetGestionManager()) {
            std::string symboles;
            if (!Failed(hub->FManagerUnite()->Get_ListeSymboles(&symboles))) {
                const std::vector<std::string> liste = Lignes(symboles);
                if (static_cast<size_t>(exemple) < liste.size()) symbole = liste[static_cast<size_t>(exemple)];
            }
        }
    }
    std::string m = nom.empty() || symbole.empty()
                        ? i18n::_("Unité « %s » refusée : choisissez une unité de la liste, par son nom ou par son "
                                  "symbole sans préfixe.")
                        : i18n::_("Unité « %s » refusée : choisissez une unité de la liste, par son nom ou par son "
                                  "symbole sans préfixe (par exemple « %s » ou « %s »).");
    size_t p = 0;
    for (const std::string& v : {t.toStdString(), nom, symbole}) {
        // The search resumes after the inserted text, so a "%s" typed by the user is not filled
        // in. The shorter message has one marker and the loop then stops.
        p = m.find("%s", p);
        if (p == std::string::npos) break;
        m.replace(p, 2, v);
        p += v.size();
    }
    return m;
}

// Type-ahead for the unit: looks for the text as a whole name, then as a symbol, then as the
// beginning of a name, and selects the first match. The choice is confirmed later, by
// editingFinished.
void TFrameAcquisition::EditUniteAbscisseChange(const QString& tape) {
    // ModifOk bars the way back in while the field is being rewritten here.
    if (!ModifOk || !isVisible()) return;
    ModifOk = false;
    const QString cherche = tape.toUpper();
    // Noted as long as the typing has not moved the selection, so that a refused text brings back
    // the unit from before the first key.
    if (!fUniteTapee) fIndexAvantSaisie = EditUniteAbscisse->currentIndex();
    // The unit of that very name first (the litre before the litre per minute), then the unit of
    // that very symbol ("L": the litre).
    int trouve = -1;
    for (int k = 0; k < EditUniteAbscisse->count() && trouve < 0 && !cherche.isEmpty(); ++k)
        if (EditUniteAbscisse->itemText(k).toUpper() == cherche) trouve = k;
    if (trouve < 0) trouve = IndexUniteSymbole(tape);
    // True when the match came from the symbol. The text must then stay as typed, instead of being
    // completed with the unit's name.
    const bool symbole = trouve >= 0 && EditUniteAbscisse->itemText(trouve).toUpper() != cherche;
    for (int k = 0; k < EditUniteAbscisse->count() && trouve < 0 && !cherche.isEmpty(); ++k)
        if (EditUniteAbscisse->itemText(k).toUpper().startsWith(cherche)) trouve = k;
    // Records that the selection is about to leave the unit in force, which editingFinished could
    // no longer see by comparing positions.
    if (trouve >= 0 && trouve != EditUniteAbscisse->currentIndex()) fUniteTapee = true;
    if (trouve >= 0 && !symbole && EditUniteAbscisse->itemText(trouve).toUpper() != cherche) {
        {
            const QSignalBlocker b(EditUniteAbscisse);
            EditUniteAbscisse->setCurrentIndex(trouve);
        }
        // The typed beginning stays as typed; the rest of the name is selected.
        EditUniteAbscisse->lineEdit()->setText(EditUniteAbscisse->itemText(trouve));
        EditUniteAbscisse->lineEdit()->setSelection(static_cast<int>(tape.size()),
                                                    static_cast<int>(EditUniteAbscisse->itemText(trouve).size()));
        EditUniteAbscisse->showPopup();
    } else {
        if (trouve >= 0) {
            const QSignalBlocker b(EditUniteAbscisse);
            // On an editable list this also rewrites the text with the item's name, even with
            // signals blocked. That is why a symbol is put back just after.
            EditUniteAbscisse->setCurrentIndex(trouve);
            // A symbol stays as typed, so that the typing goes on after it.
            if (symbole) EditUniteAbscisse->lineEdit()->setText(tape);
        }
        EditUniteAbscisse->hidePopup();
    }
    ModifOk = true;
}
