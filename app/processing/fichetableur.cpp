/*
 * Runs the spreadsheet window, a grid whose columns show the abscissas or ordinates of the
 * document's curves, with a toolbar, a formula field and a popup menu. The grid gets headers,
 * texts and fingerprints through callbacks and hands typed text back, while FManagerTableur maps a
 * column number to an entry, "X" or "Y" followed by a curve's GUID. An edit writes the curve or
 * the document's table, has the affected rows computed, sends message 4 and refreshes the grid.
 * Painting reads a per-column cache opened by DebutPeinture, and code that changes columns or
 * lengths closes it first with FinPeinture.
 */
#include "app/processing/fichetableur.h"

#include "app/graph/ficheproprietecourbe.h"
#include "app/main/framelistecourbes.h"
#include "app/main/listedetailcourbe.h"
#include "app/widgets/calculatrice.h"
#include "app/widgets/rangeescontroles.h"

#include "app/graph/servicesgraphe.h"
#include "app/main/erreursapplication.h"
#include "core/base/erreurs/erreurs.h"
#include "app/main/framelistecourbes.h"
#include "app/main/gestionfiche.h"
#include "app/main/managerplandetravail.h"
#include "app/main/questionneur.h"
#include "app/processing/gestionobjetcom.h"
#include "app/processing/fichetricourbe.h"
#include "app/processing/valeurstableur.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "shared/constantes.h"
#include "shared/arrondie.h"
#include "shared/moteurcalcul.h"
#include "shared/runtime.h"
#include "shared/safecall.h"
#include "shared/tableur.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>

namespace {
// Set by the constructor and cleared by the destructor, so it is null while no window exists.
TFicheTableur* gInstance = nullptr;

// Only the first "%s" is replaced, and a text without one comes back unchanged: "Bad value %s"
// with "1,2,3" gives "Bad value 1,2,3".
std::string Remplace(std::string texte, const std::string& valeur) {
    if (const size_t p = texte.find("%s"); p != std::string::npos) texte.replace(p, 2, valeur);
    return texte;
}
} // namespace

TFicheTableur* TFicheTableur::Instance() {
    return gInstance;
}

TFicheTableur::TFicheTableur(QWidget* parent)
    : TFicheBaseSkinPlanDeTravail(parent), FManagerTableur(std::make_unique<TManagerTableur>()) {
    // The window built last becomes the instance, which is why the destructor compares before it
    // clears the pointer.
    gInstance = this;
    TFicheImpression::SourceTableur = this;
    setWindowTitle(QString::fromStdString(MsgTableur()));
    setObjectName("FicheTableur");
    setProperty("ContexteAide", 1300);
    auto* contenu = new QWidget;
    auto* vertical = new QVBoxLayout(contenu);
    vertical->setContentsMargins(2, 2, 2, 2);
    vertical->setSpacing(2);
    auto* barre = new QWidget;
    // The buttons go to a second row rather than cut their texts in a narrow window.
    auto* horizontal = new TRangeesControles(barre);
    horizontal->setContentsMargins(0, 0, 0, 0);
    horizontal->setSpacing(2);
    // Buttons join the row in the order of these calls, so moving a call moves the button. The
    // third argument makes the button a toggle that keeps its state.
    auto bouton = [&](const QString& texte, const QString& bulle, bool bascule) {
        auto* b = new QToolButton;
        b->setText(texte);
        b->setToolTip(bulle);
        b->setCheckable(bascule);
        b->setAutoRaise(true);
        // Never narrower than its text.
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        horizontal->addWidget(b);
        return b;
    };
    QToolButton* imprimer = bouton(QString::fromStdString(i18n::_("Imprimer")),
                                   QString::fromStdString(i18n::_("Imprimer la grille")), false);
    imprimer->setObjectName("BoutonImprimerGrille");
    connect(imprimer, &QToolButton::clicked, this, [this] { GererMenu("Imprimer"); });
    for (const char* c : {"Copier", "Couper", "Coller"}) {
        QToolButton* b =
            bouton(QString::fromStdString(i18n::_(c)), QString::fromStdString(i18n::_(c)), false);
        const std::string commande = c;
        connect(b, &QToolButton::clicked, this, [this, commande] { GererMenu(commande); });
    }
    // "Nouvelle": a new curve named in the curve properties window, added as the last column when
    // accepted, removed from the document when not.
    QToolButton* nouvelle =
        bouton(QString::fromStdString(i18n::_("Nouvelle")), QString::fromStdString(i18n::_("Nouvelle courbe")), false);
    nouvelle->setObjectName("Nouvelle2");
    connect(nouvelle, &QToolButton::clicked, this, [this] {
        Action([this] {
            TFicheProprieteCourbe* f = TFicheProprieteCourbe::Instance();
            if (!f) return;
            const bool accepte = f->NouvelleCourbe();
            // Read before the branch because both outcomes need it: acceptance shows this curve,
            // refusal looks it up to delete it.
            const TGUID g = f->CourbeSelectionnee();
            if (accepte) {
                FManagerTableur->AjouteAffichage("Y" + GUIDToString(g), FManagerTableur->LargeurMinimum());
                Rafraichir();
                return;
            }
            ComPtr<ICourbe2D> c;
            const ComPtr<ICourbes2D> m = ManagerCourbes();
            if (m && m->RechercherCourbeParIDF(g, c.Put()) == S_OK && c) OleCheck(m->SupprimerCourbe(c.Get()));
            if (TFrameListeCourbes* l = TFrameListeCourbes::Principale()) l->fListeDetailCourbe->Rafraichir();
        });
    });
    bsSkinSpeedButtonAfficheValeur =
        bouton("3.48", QString::fromStdString(i18n::_("Affichage des Valeurs")), true);
    bsSkinSpeedButtonAfficheFormule =
        bouton("Fx", QString::fromStdString(i18n::_("Affichage des formules")), true);
    auto* groupe = new QButtonGroup(this);
    groupe->addButton(bsSkinSpeedButtonAfficheValeur);
    groupe->addButton(bsSkinSpeedButtonAfficheFormule);
    // One of the two buttons is always checked, so AfficheFormules has to read only the formula
    // button.
    groupe->setExclusive(true);
    bsSkinSpeedButtonAfficheValeur->setChecked(true);
    // buttonClicked comes from a click and not from setChecked, so neither the line above nor
    // Clear causes a refresh through this connection.
    connect(groupe, &QButtonGroup::buttonClicked, this, [this] { Rafraichir(); });
    BoutonUnite = bouton(QString::fromStdString(i18n::_("Unités")),
                         QString::fromStdString(i18n::_("Afficher les unités")), true);
    // Checked before the signal is connected: SetAffichageUnite would refresh through
    // StringGridTableur, which is created further down.
    BoutonUnite->setChecked(true);
    connect(BoutonUnite, &QToolButton::toggled, this, [this](bool v) { SetAffichageUnite(v); });
    QToolButton* calculatrice = bouton("=", QString::fromStdString(i18n::_("Calculatrice")), false);
    calculatrice->setObjectName("BoutonCalculatrice");
    connect(calculatrice, &QToolButton::clicked, this, [this] {
        double v = 0;
        // A cancelled calculator leaves the formula field and the cells as they were. A result
        // follows the path of typed text: it fills the field, then ValiderSaisie writes it to the
        // selection.
        if (!TFicheCalculatrice::Execute(this, v)) return;
        bsSkinEditFormule->setText(QString::fromStdString(FloatToStr(v)));
        StringGridTableur->RaffraichirIllumination();
        ValiderSaisie();
    });
    // The formula field with its label, taking what their row leaves.
    auto* formule = new QWidget;
    formule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* ligneFormule = new QHBoxLayout(formule);
    ligneFormule->setContentsMargins(0, 0, 0, 0);
    ligneFormule->setSpacing(2);
    ligneFormule->addWidget(new QLabel("fx"));
    bsSkinEditFormule = new QLineEdit;
    bsSkinEditFormule->setObjectName("bsSkinEditFormule");
    bsSkinEditFormule->setProperty("ContexteAide", 1400);
    bsSkinEditFormule->setToolTip(QString::fromStdString(i18n::_("Champ de formule")));
    bsSkinEditFormule->setAcceptDrops(true);
    ligneFormule->addWidget(bsSkinEditFormule, 1);
    horizontal->addWidget(formule);
    vertical->addWidget(barre);

    StringGridTableur = new TGrilleTableur;
    StringGridTableur->setObjectName("StringGridTableur");
    StringGridTableur->SetEditFormule(bsSkinEditFormule);
    StringGridTableur->setAcceptDrops(true);
    StringGridTableur->viewport()->setAcceptDrops(true);
    // Qt delivers the mouse and drag events of a scroll area to its viewport, so the filter goes
    // there and not on the grid itself.
    StringGridTableur->viewport()->installEventFilter(this);
    bsSkinEditFormule->installEventFilter(this);
    vertical->addWidget(StringGridTableur, 1);
    setWidget(contenu);

    TGrilleTableur& g = *StringGridTableur;
    g.OnGetEnteteColonne = [this](int c) { return EnteteColonne(c); };
    g.OnGetTexteCellule = [this](int c, int r) { return TexteCellule(c, r); };
    g.OnGetValue = [this](int c, int r, bool u) { return ValeurCaseEnEdition(c, r, u); };
    // Action reports a failure and returns, so the grid is resized whether or not the value was
    // taken.
    g.OnSetValue = [this](int c, int r, bool rafraichir, const std::string& t) {
        Action([&] { ModifierUneData(c, r, rafraichir, t); });
        Redimensionne();
    };
    g.OnDemandeCalcul = [this](int c, int premier, int dernier) {
        Action([&] {
            OleCheck(Tableur()->CalculerPlage(FManagerTableur->FournirAffichage(c) + "\r", premier, dernier));
            Avertir4();
        });
    };
    g.OnDemandeCopier = [this](const TSelectionTableur& s) { Action([&] { Copier(s); }); };
    g.OnDemandeCouper = [this] { GererMenu("Couper"); };
    g.OnDemandeColler = [this] { GererMenu("Coller"); };
    g.OnDemandeCollerValeurEtFormule = [this](const TSelectionTableur& s, bool force) {
        Action([&] { Coller(s, force); });
    };
    // The test looks at the current column, Col(), and not at column c: an empty header there
    // means that it has no curve yet. In that case a name equal to "VAR" in any case is inserted
    // as "Var{1}".
    g.OnGetTexteInsertionFormuleEvent = [this](int c) {
        const std::string nom = FournirNomCourbe(c);
        if (QString::fromStdString(nom).toUpper() == "VAR" &&
            EnteteColonne(StringGridTableur->Col()).first.empty())
            return std::string("Var{1}");
        return nom;
    };
    g.OnHauteurColonne = [this](int c) {
        ComPtr<ICourbe1D> v = Colonne(c).Variable;
        // Starting from -1 gives a height of 0 to a column without a curve. With the last non-NaN
        // point at index 4, the height is 5.
        int32_t d = -1;
        if (v) OleCheck(v->DernierPointNonNan(&d));
        return d + 1;
    };
    // The order of the columns belongs to the manager: the move is recorded there, then the grid
    // is read again from it.
    g.OnColumnMoved = [this](int de, int vers) {
        FManagerTableur->DeplaceAffichage(de, vers);
        Rafraichir();
    };
    g.OnEmpreinteColonne = [this](int c, int haut, int fin) { return EmpreinteColonne(c, haut, fin); };
    g.OnDebutPeinture = [this] { DebutPeinture(); };
    g.OnFinPeinture = [this] { FinPeinture(); };
    FManagerTableur->OnInsertion = [this](int c) { StringGridTableur->EspaceLargeurColonne(c); };
    // The grid creates its cell editor when editing starts, so the drop filter has to be put on
    // each new editor.
    g.OnCreationEditeur = [this](QLineEdit* e) {
        e->setAcceptDrops(true);
        e->installEventFilter(this);
    };
    // Scrolling changes the first visible row or column, from which Redimensionne works out how
    // far the model must extend past the view.
    connect(g.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Redimensionne(); });
    connect(g.horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { Redimensionne(); });
    connect(bsSkinEditFormule, &QLineEdit::returnPressed, this,
            [this] { Action([this] { ValiderSaisie(); }); });

    // The grid's popup menu.
    PopupMenu = new QMenu(this);
    for (const char* c : {"Copier", "Couper", "Coller", N_("Coller les valeurs")})
        AjouteCommande(QString::fromStdString(i18n::_(c)), nullptr, PopupMenu);
    // Hides the entry added last by the loop above, so nothing may be added to the menu between
    // the two.
    PopupMenu->actions().back()->setVisible(false);
    PopupMenu->addSeparator();
    for (const char* c :
         {N_("Insérer cellule(s)"), N_("Insérer ligne(s)"), N_("Supprimer cellule(s)"), N_("Supprimer ligne(s)")})
        AjouteCommande(QString::fromStdString(i18n::_(c)), nullptr, PopupMenu);
    PopupMenu->addSeparator();
    MenuPrecision = PopupMenu->addMenu(QString::fromStdString(i18n::_("Précision")));
    auto* precisions = new QActionGroup(MenuPrecision);
    // The entries are -1, the default, then 1 to 9 digits. Zero is skipped because it is not a
    // precision that can be chosen.
    for (int p = -1; p <= 9; ++p) {
        if (p == 0) continue;
        QAction* a =
            MenuPrecision->addAction(p < 0 ? QString::fromStdString(i18n::_("Défaut")) : QString::number(p));
        a->setCheckable(true);
        a->setData(p);
        precisions->addAction(a);
        connect(a, &QAction::triggered, this, [this, p] { Action([&] { ChoixPrecision(p); }); });
    }
    PopupMenu->addSeparator();
    for (const char* c :
         {"Trier", "Remplir avec une rampe", N_("Retirer Courbe"), N_("Tout enlever"), "Imprimer", "Aide"})
        AjouteCommande(QString::fromStdString(i18n::_(c)), nullptr, PopupMenu);
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] {
        // The same number means decimals when TypeNotation is not 0 and significant digits when it
        // is 0, so the title is set each time the menu opens.
        MenuPrecision->setTitle(QString::fromStdString(ReglagesGraphe().TypeNotation != 0
                                                           ? i18n::_("Nb. de chiffres après la virgule")
                                                           : i18n::_("Nb. de chiffres significatifs")));
        const TColonne c = Colonne(StringGridTableur->Col());
        MenuPrecision->setEnabled(c.Variable != nullptr);
        // A stored precision outside 1 to 9 counts as the default: 3 checks "3", while 0, 12 or -1
        // check the first entry.
        for (QAction* a : MenuPrecision->actions())
            a->setChecked(c.Variable && (a->data().toInt() == c.Precision ||
                                         (a->data().toInt() == -1 && (c.Precision < 1 || c.Precision > 9))));
        for (QAction* a : PopupMenu->actions())
            if (a->data().toString() == "Coller")
                a->setEnabled(QGuiApplication::clipboard()->mimeData() &&
                              QGuiApplication::clipboard()->mimeData()->hasText());
    });
    StringGridTableur->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StringGridTableur, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu->popup(StringGridTableur->viewport()->mapToGlobal(p)); });
    resize(640, 400);
    // One row and two columns, a starting size until Redimensionne computes the real one.
    StringGridTableur->Modele().Dimensions(1, 2);
}

TFicheTableur::~TFicheTableur() {
    // Closes the arrays opened for painting while the manager and the curves are still there.
    FinPeinture();
    // The grid goes first, while this window can still answer it, then the rest.
    TGrilleTableur* grille = StringGridTableur;
    // Cleared before the deletion because eventFilter and EnteteColonne test this pointer: a call
    // made while the grid is being destroyed then returns early.
    StringGridTableur = nullptr;
    delete grille;
    delete widget();
    if (gInstance == this) gInstance = nullptr;
    if (TFicheImpression::SourceTableur == this) TFicheImpression::SourceTableur = nullptr;
}

void TFicheTableur::AjouteCommande(const QString& texte, QWidget*, QMenu* menu) {
    QAction* a = menu->addAction(texte);
    // The French caption names the command whatever the language.
    const QString cle = a->text();
    a->setData(cle);
    connect(a, &QAction::triggered, this, [this, a] { GererMenu(a->data().toString().toStdString()); });
}

// Runs a user action and turns any exception into a reported error, so that none travels through
// Qt's event handling. The caller is not told about the failure: code placed after Action runs in
// both cases.
void TFicheTableur::Action(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        RapporteErreur(AnalyseErreur(e), false, {});
    } catch (...) {
        RapporteErreur(AnalyseErreurInconnue(), false, {});
    }
}

// Raises an information message when no document is open, so callers need no test of their own for
// that case.
ComPtr<ITableur> TFicheTableur::Tableur() {
    ComPtr<ITableur> t;
    IEdition* e = EditionGraphe();
    if (!e) LeverInformation(MsgTableur());
    OleCheck(e->Tableur(t.Put()));
    return t;
}

void TFicheTableur::Avertir4() {
    AvertirGraphe(0, 0, std::string(), 4);
}

// Answers from the cache while the grid paints and looks the curve up otherwise. A column past the
// cached ones takes the slow path even during painting. The result is a copy, so it stays usable
// after FinPeinture empties the cache.
TFicheTableur::TColonne TFicheTableur::Colonne(int colonne) const {
    if (FPeinture && colonne >= 0 && static_cast<size_t>(colonne) < FCache.size())
        return FCache[static_cast<size_t>(colonne)];
    TColonne c;
    c.Entree = FManagerTableur->FournirAffichage(colonne);
    c.Courbe = FManagerTableur->CourbeIndex(colonne, &c.X, &c.Variable);
    if (!c.Courbe || !c.Variable) {
        // A curve without its variable counts as an empty column, so callers have to test Variable
        // alone. The entry stays filled in.
        c.Variable = nullptr;
        return c;
    }
    OleCheck(c.Variable->Get_Unite(&c.Unite));
    OleCheck(c.Variable->Get_PrecisionPourTableur(&c.Precision));
    c.PrecisionAffichee = PrecisionAffichee(c.Variable.Get(), c.Precision, c.Unite);
    return c;
}

// A precision of 1 to 9 chosen for the column wins. Otherwise PrecisionTemps may give one,
// starting from the general setting, decimals or significant digits according to the notation.
// When it gives nothing above 0, the stored value goes back unchanged, so -1 stays -1.
int32_t TFicheTableur::PrecisionAffichee(ICourbe1D* variable, int32_t precision, const std::string& unite) {
    if (precision >= 1 && precision <= 9) return precision;
    int32_t defaut = 0;
    if (IArrondie* a = ArrondieGraphe()) {
        int32_t type = 0, chiffres = 0, decimales = 0, seuilMin = 0, seuilMax = 0;
        int16_t zero = 0;
        OleCheck(a->RecupereParametreNotation(&type, &zero, &chiffres, &decimales, &seuilMin, &seuilMax));
        defaut = ReglagesGraphe().TypeNotation != 0 ? decimales : chiffres;
    }
    const int32_t temps = PrecisionTemps(variable, unite, ReglagesGraphe().TypeNotation, defaut);
    return temps > 0 ? temps : precision;
}

void TFicheTableur::DebutPeinture() {
    // A second call during painting keeps the cache already open. The calls are not counted, so
    // the first FinPeinture closes it for everyone.
    if (FPeinture) return;
    FCache.clear();
    // Each column's curve looked up once, for its entry and its arrays.
    for (int i = 0; i < FManagerTableur->LargeurMinimum(); ++i) {
        FCache.push_back(Colonne(i));
        FManagerTableur->OuvreData(i, FCache.back().Courbe);
    }
    // These bounds mean that nothing is known yet about the zero threshold: no absolute value is
    // at or below -1, and no finite one reaches infinity.
    FZeroMax = -1;
    FNonZeroMin = INFINITY;
    FReglagesLus = false;
    // From here on Colonne, TexteCellule and EmpreinteColonne read FCache, so every column must
    // already be in it.
    FPeinture = true;
}

// Does nothing outside painting, so any code about to change a column or a length can call it
// without knowing the state. Later reads look up the curves again.
void TFicheTableur::FinPeinture() {
    if (!FPeinture) return;
    FManagerTableur->FermeData(-1);
    FCache.clear();
    FPeinture = false;
}

// Opens one cache for the whole refresh, so the callbacks made by the grid share a single lookup
// per column. FChangeesSeulement, set by ValiderSaisie for an entry on a whole column, selects the
// lighter update. The cache is closed before an exception goes on, since it would otherwise serve
// old values.
void TFicheTableur::MiseAJourGrille() {
    DebutPeinture();
    try {
        if (FChangeesSeulement)
            StringGridTableur->MiseAJourTableau();
        else
            StringGridTableur->MiseAJourTotaleTableau();
    } catch (...) {
        FinPeinture();
        throw;
    }
    FinPeinture();
}

// ---- What the cells show

std::pair<std::string, std::string> TFicheTableur::EnteteColonne(int colonne) const {
    if (!StringGridTableur) return {};
    const TColonne c = Colonne(colonne);
    if (!c.Variable) return {};
    std::string nom;
    // Abscissas of several curves may have the same name, so the name of the ordinate is added:
    // "t" for the curve "U1" reads "t (U1)".
    if (c.X) {
        const ComPtr<ICourbe2D>& courbe = c.Courbe;
        ComPtr<ICourbe1D> y;
        OleCheck(courbe->Get_Y(y.Put()));
        std::string nomY;
        OleCheck(y->Get_NomAvecIndex(&nomY));
        OleCheck(c.Variable->Get_Nom(&nom));
        nom += " (" + nomY + ")";
    } else {
        OleCheck(c.Variable->Get_NomAvecIndex(&nom));
    }
    std::string unite;
    if (!c.Unite.empty()) {
        ComPtr<IUnites> u = ManagerUnites();
        ComPtr<IUnite> un;
        // An unknown unit is not an error here: the header is returned with an empty unit.
        if (u && !Failed(u->RetrouveUnite(TFctGuid::StringToGuidSecurise(c.Unite), un.Put())) && un)
            OleCheck(un->Get_SymboleComplet(&unite));
    }
    return {nom, unite};
}

std::string TFicheTableur::Convertir_Ex(const ComPtr<ICourbe1D>& variable, bool tousChiffres, bool avecUnite,
                                        double valeur) {
    int32_t precision = -1;
    std::string unite;
    if (variable) {
        OleCheck(variable->Get_PrecisionPourTableur(&precision));
        OleCheck(variable->Get_Unite(&unite));
    }
    // The value -2 asks for every digit, whatever the precision of the column. A NaN gets no unit
    // on the next line.
    precision = tousChiffres ? -2 : PrecisionAffichee(variable.Get(), precision, unite);
    return TexteValeurTableur(valeur, precision, avecUnite && variable && !std::isnan(valeur), unite);
}

std::string TFicheTableur::ValeurOuFormule(const std::string& entree, int index, bool avecUnite,
                                           bool tousChiffres, bool formule, double valeur,
                                           const ComPtr<ICourbe1D>& variable) {
    // The formula is looked for before the length is checked, so it shows even in a row past the
    // last value. Then come an empty text past the end, the error text of a NaN cell, and last the
    // value.
    if (formule) {
        std::string f;
        OleCheck(Tableur()->Get_FormuleCellule(entree, index, &f));
        if (!f.empty()) return "=" + f;
    }
    // Stays 0 without a variable, so such a cell gives an empty text.
    int32_t n = 0;
    if (variable) OleCheck(variable->Get_NbData(&n));
    if (index >= n) return {};
    if (std::isnan(valeur))
        if (std::string erreur = ErreurCellule(entree, index); !erreur.empty()) return erreur;
    return Convertir_Ex(variable, tousChiffres, avecUnite, valeur);
}

std::string TFicheTableur::TexteCellule(int colonne, int index) {
    // While the grid paints, the column's cached entry is read in place.
    TColonne hors;
    const bool cache = FPeinture && colonne >= 0 && static_cast<size_t>(colonne) < FCache.size();
    if (!cache) hors = Colonne(colonne);
    // A reference, so that painting a cell does not copy the strings of the cached entry. The
    // local copy above must live as long as it does.
    const TColonne& c = cache ? FCache[static_cast<size_t>(colonne)] : hors;
    if (!c.Variable) return {};
    // In formula mode a cell without a formula falls through and shows its value.
    if (AfficheFormules()) {
        std::string f;
        OleCheck(Tableur()->Get_FormuleCellule(c.Entree, index, &f));
        if (!f.empty()) return "=" + f;
    }
    double v = NaNGraphe();
    int32_t n = 0;
    // The pointer is null when the column's array is not open. The length and the value are then
    // asked of the curve, cell by cell.
    if (const double* d = FManagerTableur->Valeurs(colonne, c.X, n)) {
        if (index >= n) return {};
        v = d[index];
    } else {
        OleCheck(c.Variable->Get_NbData(&n));
        if (index >= n) return {};
        OleCheck(c.Variable->Get_Valeur(index, &v));
    }
    if (std::isnan(v))
        if (std::string erreur = ErreurCellule(c.Entree, index); !erreur.empty()) return erreur;
    const int32_t precision = c.PrecisionAffichee;
    return TexteValeur(v, precision, FAffichageUnite && !std::isnan(v), c.Unite);
}

std::string TFicheTableur::ErreurCellule(const std::string& entree, int index) {
    const ComPtr<ITableurLecteurs> l = Tableur().As<ITableurLecteurs>();
    std::string erreur;
    // A table without this interface gives an empty error text, and callers then show the NaN as a
    // plain value.
    if (l) OleCheck(l->Get_ErreurCellule(entree, index, &erreur));
    return erreur;
}

// Hashes what the texts of rows haut to fin - 1 depend on: settings, entry, unit, precision and
// values. Anything new that changes a cell's text must be mixed in here too, or two different
// contents would give the same fingerprint. The result 0 is kept for formula mode, where no
// fingerprint is computed.
uint64_t TFicheTableur::EmpreinteColonne(int colonne, int haut, int fin) {
    if (AfficheFormules()) return 0;
    constexpr auto Melange = &TGrilleTableur::Melange;
    // Outside painting the settings may have changed since the last call.
    if (!FPeinture) {
        FZeroMax = -1;
        FNonZeroMin = INFINITY;
    }
    TColonne hors;
    const bool cache = FPeinture && colonne >= 0 && static_cast<size_t>(colonne) < FCache.size();
    if (!cache) hors = Colonne(colonne);
    const TColonne& c = cache ? FCache[static_cast<size_t>(colonne)] : hors;
    // The settings every value's text reads, read once while the grid paints; the zero threshold,
    // which cannot be read back, through the values it turns into 0.
    if (!FPeinture || !FReglagesLus) {
        uint64_t r = Melange(static_cast<uint64_t>(ReglagesGraphe().TypeNotation),
                             static_cast<uint64_t>(static_cast<unsigned char>(PiroxSeparateurDecimal())));
        r = Melange(r, std::hash<std::string>{}(MsgPlusInfinie() + '\n' + MsgMoinsInfinie()));
        if (IArrondie* a = ArrondieGraphe()) {
            int32_t type = 0, chiffres = 0, decimales = 0, seuilMin = 0, seuilMax = 0;
            int16_t zero = 0;
            OleCheck(a->RecupereParametreNotation(&type, &zero, &chiffres, &decimales, &seuilMin, &seuilMax));
            for (const int32_t v : {type, static_cast<int32_t>(zero), chiffres, decimales, seuilMin, seuilMax})
                r = Melange(r, static_cast<uint32_t>(v));
            r = Melange(r, reinterpret_cast<uintptr_t>(a));
        }
        // The addresses of the rounding object and of the unit manager are mixed in, so replacing
        // either one changes the fingerprint.
        FReglages = Melange(r, reinterpret_cast<uintptr_t>(ManagerUnites().Get()));
        // The settings hash is reused only within one painting. Outside it the flag stays false
        // and the next call reads them again.
        FReglagesLus = FPeinture;
    }
    uint64_t h = FReglages;
    if (!c.Variable) return Melange(h, 1);
    h = Melange(h, std::hash<std::string>{}(c.Entree));
    h = Melange(h, std::hash<std::string>{}(c.Unite));
    // Packs three facts in one number, the two low bits being the abscissa flag and the unit flag.
    // Precision 3 on an abscissa with units gives 3 * 4 + 2 + 1 = 15. The cast through uint32_t
    // keeps a precision of -1 from filling the upper half with sign bits.
    h = Melange(h, static_cast<uint64_t>(static_cast<uint32_t>(c.PrecisionAffichee)) << 2 | (c.X ? 2u : 0u) |
                       (FAffichageUnite ? 1u : 0u));
    int32_t n = 0;
    const double* d = FManagerTableur->Valeurs(colonne, c.X, n);
    if (!d) OleCheck(c.Variable->Get_NbData(&n));
    // The end is exclusive and cut to the length of the column: rows 10 to 40 of a column of 25
    // values hash 15 rows. A column that ends above haut hashes none, and the count becomes 0.
    const int dernier = std::min(fin, n);
    h = Melange(h, static_cast<uint64_t>(std::max(dernier - haut, 0)));
    for (int r = haut; r < dernier; ++r) {
        double v = 0;
        if (d)
            v = d[r];
        else
            OleCheck(c.Variable->Get_Valeur(r, &v));
        // The bits are hashed and not the number, so a NaN gives a stable result. The second part
        // tells whether the value is shown as "0", which can change with the threshold while the
        // value stays the same.
        h = Melange(Melange(h, std::bit_cast<uint64_t>(v)), MontreZero(v) ? 1 : 0);
        // The text of a NaN cell is its error message, which can change while the value remains
        // NaN.
        if (std::isnan(v)) h = Melange(h, std::hash<std::string>{}(ErreurCellule(c.Entree, r)));
    }
    // A real hash of 0 becomes 1, because 0 already stands for "no fingerprint".
    return h == 0 ? 1 : h;
}

// Tells whether a nonzero value reads "0" under the threshold, and learns that threshold from two
// bounds. If 1e-13 reads "0" and 1e-9 does not, then 5e-14 and 2e-9 are answered at once, and only
// a value between the bounds, such as 1e-11, is converted. Zero, infinities and NaN return false
// without a conversion.
bool TFicheTableur::MontreZero(double v) {
    const double a = std::fabs(v);
    if (a == 0 || !std::isfinite(a)) return false;
    if (a <= FZeroMax) return true;
    if (a >= FNonZeroMin) return false;
    // Every digit asked for: only a value under the threshold reads "0".
    std::string t;
    IArrondie* arrondie = ArrondieGraphe();
    // When the conversion is unavailable or fails, the answer is false and neither bound moves.
    if (!arrondie || Failed(arrondie->Notation_AvecPrecision(a, -2, 0, &t))) return false;
    const bool zero = t == "0";
    if (zero)
        FZeroMax = a;
    else
        FNonZeroMin = a;
    return zero;
}

// With FGardeTextes on, each text is kept under the bits of its value, then told apart by
// precision, unit flag and unit. The notation settings are not part of the key, so kept texts hold
// only while those settings do not change. NaN values bypass the store.
std::string TFicheTableur::TexteValeur(double valeur, int32_t precision, bool avecUnite, const std::string& unite) {
    if (!FGardeTextes || std::isnan(valeur)) return TexteValeurTableur(valeur, precision, avecUnite, unite);
    std::vector<TTexteValeur>& textes = FTextesValeurs[std::bit_cast<uint64_t>(valeur)];
    for (const TTexteValeur& t : textes)
        if (t.Precision == precision && t.AvecUnite == avecUnite && t.Unite == unite) return t.Texte;
    std::string texte = TexteValeurTableur(valeur, precision, avecUnite, unite);
    textes.push_back({precision, avecUnite, unite, texte});
    return texte;
}

// Gives the text to edit: the formula if there is one, otherwise the value with every digit, so
// that confirming it unchanged does not round the stored number. The unit needs both the caller's
// request and the display setting.
std::string TFicheTableur::ValeurCaseEnEdition(int colonne, int index, bool avecUnite) {
    const TColonne c = Colonne(colonne);
    if (!c.Variable) return {};
    double v = NaNGraphe();
    int32_t n = 0;
    OleCheck(c.Variable->Get_NbData(&n));
    if (index >= 0 && index < n) OleCheck(c.Variable->Get_Valeur(index, &v));
    return ValeurOuFormule(c.Entree, index, avecUnite && FAffichageUnite, true, true, v, c.Variable);
}

std::string TFicheTableur::FournirNomCourbe(int colonne) const {
    return FManagerTableur->FournirNomFormule(colonne);
}

bool TFicheTableur::AfficheFormules() const {
    return bsSkinSpeedButtonAfficheFormule->isChecked();
}

void TFicheTableur::SetAffichageUnite(bool v) {
    FAffichageUnite = v;
    if (BoutonUnite->isChecked() != v) {
        // Without the blocker, setChecked would emit toggled and call this method a second time.
        const QSignalBlocker b(BoutonUnite);
        BoutonUnite->setChecked(v);
    }
    Rafraichir();
}

void TFicheTableur::ChoixPrecision(int precision) {
    const TColonne c = Colonne(StringGridTableur->Col());
    if (!c.Variable) return;
    // Anything outside 1 to 9 is stored as -1, the default.
    OleCheck(c.Variable->Set_PrecisionPourTableur(precision < 1 || precision > 9 ? -1 : precision));
    Rafraichir();
}

// ---- Entry

// The base name followed by the first number that no curve's name has taken ("Var1", "Var2" ...), so
// that a formula of one new column can name another.
std::string TFicheTableur::NomNouvelleColonne() {
    ComPtr<ICourbes2D> m = ManagerCourbes();
    const std::string base = MsgVar();
    for (int n = 1;; ++n) {
        const std::string nom = base + std::to_string(n);
        ComPtr<ICourbe2D> c;
        // A name counts as free as soon as the lookup does not return a curve, so without a curve
        // manager the first name is returned at once.
        if (!m || m->RechercherCourbe(nom, c.Put()) != S_OK || !c) return nom;
    }
}

// Creates the curve and shows its ordinate at this column. The curve joins the document at once,
// so a caller whose next step fails must undo it with RetireNouvelleColonne.
void TFicheTableur::NouvelleCourbePourColonne(int colonne) {
    ComPtr<ICourbe2D> c;
    OleCheck(ManagerCourbes()->CreationCourbe2DEx(NomNouvelleColonne(), "X", GUIDToString(TGUID{}),
                                                  GUIDToString(TGUID{}), 0, WB_FALSE, WB_FALSE, c.Put()));
    TGUID g{};
    OleCheck(c->Get_IDF(&g));
    FManagerTableur->AjouteAffichage("Y" + GUIDToString(g), colonne);
    StringGridTableur->Modele().ToutRafraichir();
}

// Creates the curve when the column is empty, then sets its length. The result tells whether the
// column shows an abscissa, not whether anything changed.
bool TFicheTableur::ModifierNBData(int colonne, int32_t nombre, bool agrandirSeulement) {
    bool x = false;
    ComPtr<ICourbe2D> c = FManagerTableur->CourbeIndex(colonne, &x);
    if (!c) {
        NouvelleCourbePourColonne(colonne);
        c = FManagerTableur->CourbeIndex(colonne, &x);
    }
    // The arrays opened for painting must not outlive a change of length.
    FinPeinture();
    TManagerTableur::ModifNBData(c, nombre, agrandirSeulement, x);
    return x;
}

// Enters one text in one cell and returns true when the document changed. The value is read first,
// then the column is created if needed, then ModifierDonnee writes. An unreadable value raises an
// exception before any of that.
bool TFicheTableur::ModifierUneData(int colonne, int index, bool rafraichir, const std::string& brut) {
    const std::string texte = QString::fromStdString(brut).trimmed().toStdString();
    if (index < 0) return false;
    const bool vide = !FManagerTableur->CourbeIndex(colonne);
    // Clearing a cell of an empty column must not create a curve.
    if (vide && texte.empty()) return false;
    // A formula needs at least one character after the sign, so "=" alone is read as a value.
    const bool formule = texte.size() >= 2 && texte[0] == '=';
    // A value is read before anything changes: a bad text leaves the cell and the document alone.
    double valeur = NaNGraphe();
    // An empty text leaves the value at NaN, which is how a cell is erased.
    if (!formule && !texte.empty()) {
        ComPtr<IUnite> unite;
        if (!vide) {
            const TColonne c = Colonne(colonne);
            ComPtr<IUnites> u = ManagerUnites();
            if (u) OleCheck(u->RetrouveUnite(TFctGuid::StringToGuidSecurise(c.Unite), unite.Put()));
        }
        if (!ValeurDepuisTexte(texte, unite.Get(), valeur))
            throw EConvertError(Remplace(MsgValeurIncorrecte(), texte));
    }
    FinPeinture();
    if (!vide) return ModifierDonnee(colonne, index, rafraichir, texte, formule, valeur);
    // A column made for what is typed goes again when that fails: no empty column is left behind.
    NouvelleCourbePourColonne(colonne);
    try {
        return ModifierDonnee(colonne, index, rafraichir, texte, formule, valeur);
    } catch (...) {
        RetireNouvelleColonne(colonne);
        throw;
    }
}

// Undoes NouvelleCourbePourColonne after a failed entry. It is called from catch blocks that throw
// again, so a failure while deleting is dropped to let the first error through. The column leaves
// the display in that case too.
void TFicheTableur::RetireNouvelleColonne(int colonne) {
    const TColonne c = Colonne(colonne);
    if (c.Courbe) {
        try {
            ComPtr<ITableur> t = Tableur();
            int32_t n = 0;
            if (c.Variable) OleCheck(c.Variable->Get_NbData(&n));
            // Formulas are held by the table under the column's entry, so they are emptied while
            // the curve still exists.
            for (int32_t i = 0; t && i < n; ++i)
                OleCheck(t->Set_FormuleCellule(c.Entree, i, ""));
            OleCheck(ManagerCourbes()->SupprimerCourbe(c.Courbe.Get()));
        } catch (const std::exception&) {
            // The error being reported is the one the user must see.
        }
    }
    FManagerTableur->ViderAffichage(colonne);
    StringGridTableur->Modele().ToutRafraichir();
}

bool TFicheTableur::ModifierDonnee(int colonne, int index, bool rafraichir, const std::string& texte,
                                   bool formule, double valeur) {
    const TColonne c = Colonne(colonne);
    if (!c.Variable) return false;
    const ComPtr<ICourbe2D>& courbe = c.Courbe;
    // Writing at index 9 makes the column at least 10 values long. An empty text never lengthens
    // it.
    if (!texte.empty()) TManagerTableur::ModifNBData(courbe, index + 1, true, c.X);
    ComPtr<ITableur> t = Tableur();
    bool change = false;
    if (formule) {
        const std::string f = texte.substr(1);
        std::string actuelle;
        OleCheck(t->Get_FormuleCellule(c.Entree, index, &actuelle));
        // Confirming the same formula again changes nothing and returns false, so the caller
        // triggers no computation.
        if (f != actuelle) {
            OleCheck(t->Set_FormuleCellule(c.Entree, index, f));
            change = true;
        }
    } else {
        int32_t n = 0;
        OleCheck(c.Variable->Get_NbData(&n));
        if (index < n) {
            double ancienne = 0;
            OleCheck(c.Variable->Get_Valeur(index, &ancienne));
            // NaN compares as different from everything, itself included, so it is tested apart:
            // NaN to NaN is no change, NaN to 3 is one, and 3 to 3 is none.
            if (std::isnan(ancienne) != std::isnan(valeur) ||
                (!std::isnan(ancienne) && !std::isnan(valeur) && ancienne != valeur)) {
                OleCheck(c.Variable->Set_Valeur(valeur, index));
                change = true;
            }
        }
        std::string actuelle;
        OleCheck(t->Get_FormuleCellule(c.Entree, index, &actuelle));
        // Replacing a formula by a value counts as a change even when the value equals the result
        // already shown.
        if (!actuelle.empty()) change = true;
        OleCheck(t->Set_FormuleCellule(c.Entree, index, ""));
    }
    // With rafraichir false nothing is computed or announced here: the caller must do both, as
    // ValiderSaisie does for a whole column.
    if (change && rafraichir) {
        OleCheck(t->CalculerPlage(c.Entree + "\r", index, index));
        Avertir4();
    }
    return change;
}

// As typing the formula into each row from the last up, in one call of the document: a message 4 per
// changed row as it is placed, then the changed rows computed and the first row's message.
void TFicheTableur::FormuleSurColonne(int colonne, int32_t n, const std::string& formule) {
    // The cache is closed before the column may be created or lengthened.
    FinPeinture();
    if (FManagerTableur->CourbeIndex(colonne)) return FormuleSurColonneRemplie(colonne, n, formule);
    NouvelleCourbePourColonne(colonne);
    try {
        FormuleSurColonneRemplie(colonne, n, formule);
    } catch (...) {
        RetireNouvelleColonne(colonne);
        throw;
    }
}

void TFicheTableur::FormuleSurColonneRemplie(int colonne, int32_t n, const std::string& formule) {
    const TColonne c = Colonne(colonne);
    if (!c.Variable) return;
    TManagerTableur::ModifNBData(c.Courbe, n, true, c.X);
    ComPtr<ITableurPlage> t = Tableur().As<ITableurPlage>();
    if (!t) LeverInformation(MsgTableur());
    int32_t premier = -1, dernier = -1;
    // The result is not checked at once: on a failure, premier and dernier can still delimit rows
    // already placed, which have to be computed. Both stay at -1 when no row changed.
    const HRESULT r = t->Set_FormulePlage(c.Entree, 0, n - 1, formule, WB_TRUE, &premier, &dernier);
    const auto calculer = [&] {
        if (premier < 0) return;
        OleCheck(Tableur()->CalculerPlage(c.Entree + "\r", premier, dernier));
        Avertir4();
    };
    try {
        OleCheck(r);
    } catch (...) {
        // The rows already placed are computed before the error is reported.
        try {
            calculer();
        } catch (...) {
        }
        throw;
    }
    calculer();
}

// Writes the formula field to the selection. A negative FNumeroColonneSelectionne means a block of
// cells, where each cell receives the text and is computed on its own. Otherwise a whole column is
// selected, and it is filled first and computed once.
void TFicheTableur::ValiderSaisie() {
    const std::string texte = bsSkinEditFormule->text().toStdString();
    TGrilleTableur& g = *StringGridTableur;
    if (g.FNumeroColonneSelectionne < 0) {
        const TSelectionTableur s = g.Selection();
        for (int c = s.Gauche; c <= s.Droite; ++c)
            for (int r = s.Haut; r <= s.Bas; ++r)
                ModifierUneData(c, r, true, texte);
        // Resized before the selection moves, so that the row below the last one exists.
        Redimensionne();
        // A single cell passes the selection to the row below, ready for the next entry. A block
        // stays selected.
        if (s.Gauche == s.Droite && s.Haut == s.Bas)
            g.SetCourante(s.Gauche, s.Haut + 1);
        else
            g.SetSelection(s);
    } else {
        // Only the column and the columns computed from it change: the others keep their widths.
        struct TGarde {
            bool& b;
            explicit TGarde(bool& b) : b(b) { b = true; }
            ~TGarde() { b = false; }
        } garde(FChangeesSeulement);
        const int c = g.FNumeroColonneSelectionne;
        // A formula takes its number of rows from the calculation engine, and at least one. A
        // plain value or an empty text keeps n at 1, so it goes to the first row only.
        int32_t n = 1;
        if (!texte.empty() && texte[0] == '=') {
            TGestionObjetCOM* o = GestionObjetCOM();
            if (o && o->fMoteurCalcul)
                OleCheck(o->fMoteurCalcul->NbPointEnFonctionFormule(texte.substr(1), &n));
            n = std::max(n, 1);
        }
        const std::string saisie = QString::fromStdString(texte).trimmed().toStdString();
        if (saisie.size() >= 2 && saisie[0] == '=') {
            FormuleSurColonne(c, n, saisie.substr(1));
            Redimensionne();
            g.SelectionneColonne(c);
            MiseAJourGrille();
            return;
        }
        // From the last cell up: the column grows once. Every cell is typed, then the changed rows are
        // computed once; a message 4 per changed cell, the first row's after the computation.
        int32_t premier = -1, dernier = -1;
        const auto calculer = [&] {
            OleCheck(Tableur()->CalculerPlage(FManagerTableur->FournirAffichage(c) + "\r", premier, dernier));
            Avertir4();
        };
        try {
            for (int32_t r = n - 1; r >= 0; --r) {
                if (!ModifierUneData(c, r, false, texte)) continue;
                // The loop goes upward, so premier ends on the lowest changed row while dernier
                // keeps the first one met: changes in rows 4, 2 and 1 give the range 1 to 4. Row 0
                // sends no message here because calculer sends it.
                premier = r;
                if (dernier < 0) dernier = r;
                if (r > 0) Avertir4();
            }
        } catch (...) {
            // The cells already typed are computed before the error is reported.
            if (premier >= 0) {
                try {
                    calculer();
                } catch (...) {
                }
            }
            throw;
        }
        if (premier >= 0) calculer();
        Redimensionne();
        g.SelectionneColonne(c);
        MiseAJourGrille();
        return;
    }
    MiseAJourGrille();
}

// ---- Layout

void TFicheTableur::SetListeCourbe(const std::string& texte) {
    FinPeinture();
    FManagerTableur->SetListeCourbe(texte);
    Rafraichir();
}

bool TFicheTableur::RetireAffichage(const std::string& entree) {
    // Closed before the search, so the cache is gone even when the entry is not found and nothing
    // is refreshed.
    FinPeinture();
    const bool r = FManagerTableur->RetireAffichage(entree);
    if (r) Rafraichir();
    return r;
}

void TFicheTableur::Clear() {
    // Makes Rafraichir return at once, so that nothing repaints a table that is half emptied.
    InitEnCours = true;
    FinPeinture();
    FManagerTableur->Clear();
    if (IEdition* e = EditionGraphe()) {
        ComPtr<IConstantes> k;
        // Clearing the spreadsheet also empties the constants of the document.
        if (!Failed(e->Constantes(k.Put())) && k) OleCheck(k->Vider());
    }
    FAffichageUnite = true;
    {
        // The flag is already set above: the signal would only call SetAffichageUnite again.
        const QSignalBlocker b(BoutonUnite);
        BoutonUnite->setChecked(true);
    }
    bsSkinSpeedButtonAfficheValeur->setChecked(true);
    StringGridTableur->Clear();
    Redimensionne();
    InitEnCours = false;
}

void TFicheTableur::SetVisible(bool aValeur) {
    TFicheBaseSkinPlanDeTravail::SetVisible(aValeur);
    // Reads the curves again, since they may have changed while the window was hidden.
    if (aValeur) Rafraichir();
}

void TFicheTableur::resizeEvent(QResizeEvent* e) {
    TFicheBaseSkinPlanDeTravail::resizeEvent(e);
    Redimensionne();
}

// Keeps the model five rows and five columns beyond both the data and the view. With 3 data
// columns, 6 visible ones and column 2 leftmost, NombreMinCelluleEnLargeur is 7 and the width is
// max(3, 7 + 2) + 5 = 14.
void TFicheTableur::Redimensionne() {
    TGrilleTableur& g = *StringGridTableur;
    NombreMinCelluleEnHauteur = g.LignesVisibles() + 1;
    NombreMinCelluleEnLargeur = g.ColonnesVisibles() + 1;
    // rowAt and columnAt return -1 when nothing lies at that position, which is counted as 0.
    const int haut = std::max(g.rowAt(0), 0), gauche = std::max(g.columnAt(0), 0);
    FinPeinture();
    const int colonnes = std::max(FManagerTableur->LargeurMinimum(), NombreMinCelluleEnLargeur + gauche) + 5;
    const int lignes =
        std::max(static_cast<int>(FManagerTableur->HauteurMinimum()), NombreMinCelluleEnHauteur + haut) + 5;
    // The model is resized only when a size differs, as this runs at each scroll step. Dimensions
    // takes the rows first.
    if (colonnes != g.Modele().columnCount() || lignes != g.Modele().rowCount())
        g.Modele().Dimensions(lignes, colonnes);
}

void TFicheTableur::Rafraichir() {
    if (InitEnCours) return;
    // The size comes first, because Redimensionne closes the painting cache that MiseAJourGrille
    // then opens.
    Redimensionne();
    MiseAJourGrille();
}

void TFicheTableur::RecalculeFormules() {
    OleCheck(Tableur()->MAJ());
    Rafraichir();
}

// ---- Drops

bool TFicheTableur::eventFilter(QObject* o, QEvent* e) {
    if (!StringGridTableur) return TFicheBaseSkinPlanDeTravail::eventFilter(o, e);
    const bool grille = o == StringGridTableur->viewport();
    auto* editeur = qobject_cast<QLineEdit*>(o);
    if (editeur && editeur != bsSkinEditFormule && editeur == StringGridTableur->EditeurEnPlace() &&
        (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove || e->type() == QEvent::Drop)) {
        // The grid's cell editor: the name goes in at its caret and the editing goes on.
        auto* d = static_cast<QDropEvent*>(e);
        if (!DragCourbeAccepte(d->mimeData(), EnsembleOnClickSur({OCS_Courbe, OCS_Abscisse, OCS_Constante}))) {
            d->ignore();
            return true;
        }
        d->acceptProposedAction();
        if (e->type() == QEvent::Drop) DeposeNomSurEditeur(editeur, d->mimeData());
        return true;
    }
    if ((grille || o == bsSkinEditFormule) &&
        (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove)) {
        auto* d = static_cast<QDropEvent*>(e);
        if (DragCourbeAccepte(d->mimeData(), EnsembleOnClickSur({OCS_Courbe, OCS_Abscisse, OCS_Constante}))) {
            d->acceptProposedAction();
            return true;
        }
        d->ignore();
        return true;
    }
    if ((grille || o == bsSkinEditFormule) && e->type() == QEvent::Drop) {
        auto* d = static_cast<QDropEvent*>(e);
        if (!DragCourbeAccepte(d->mimeData(),
                               EnsembleOnClickSur({OCS_Courbe, OCS_Abscisse, OCS_Constante}))) {
            d->ignore();
            return true;
        }
        if (grille) {
            // The position is relative to the viewport, as columnAt expects. A drop to the right
            // of the last column gives -1 and goes to column 0.
            const int c = std::max(StringGridTableur->columnAt(d->position().toPoint().x()), 0);
            Action([&] { DeposeCourbe(d->mimeData(), c); });
        } else {
            std::string nom;
            NomObjetDrag(d->mimeData(), nom);
            if (!nom.empty()) {
                bsSkinEditFormule->insert(QString::fromStdString(nom));
                bsSkinEditFormule->setFocus();
                StringGridTableur->RaffraichirIllumination();
            }
        }
        d->acceptProposedAction();
        return true;
    }
    if (o == bsSkinEditFormule && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // Escape drops what was typed in the field and puts back the content of the current cell.
        StringGridTableur->MAJ_Text_SkinEditFormule(StringGridTableur->Col(), StringGridTableur->Row());
        return true;
    }
    if (o == bsSkinEditFormule && e->type() == QEvent::FocusIn &&
        StringGridTableur->FNumeroColonneSelectionne < 0) {
        const TSelectionTableur s = StringGridTableur->Selection();
        // On entering the field, the current cell becomes the top left one of the selection.
        // NoUpdate moves it without changing the selected block, which ValiderSaisie will fill.
        if (StringGridTableur->Col() != s.Gauche || StringGridTableur->Row() != s.Haut)
            StringGridTableur->selectionModel()->setCurrentIndex(
                StringGridTableur->Modele().index(s.Haut, s.Gauche), QItemSelectionModel::NoUpdate);
    }
    return TFicheBaseSkinPlanDeTravail::eventFilter(o, e);
}

void TFicheTableur::DeposeNomSurEditeur(QLineEdit* editeur, const QMimeData* donnees) {
    std::string nom;
    NomObjetDrag(donnees, nom);
    if (nom.empty()) return;
    // Inserts at the caret and replaces the selected text if there is any.
    editeur->insert(QString::fromStdString(nom));
    editeur->setFocus();
    // The formula field follows the cell as when typing in it.
    bsSkinEditFormule->setText(editeur->text());
    StringGridTableur->RaffraichirIllumination();
}

bool TFicheTableur::DeposeCourbe(const QMimeData* donnees, int colonne) {
    TInfoDragDrop info;
    InfoDragDrop(donnees, info);
    std::string entree;
    // A curve shows its ordinate and an abscissa its own values. A constant can be dragged over
    // the grid too, but it has no column to show, so the drop returns false and changes nothing.
    if (info.OnClickSur == OCS_Courbe)
        entree = "Y" + GUIDToString(info.IDF1);
    else if (info.OnClickSur == OCS_Abscisse)
        entree = "X" + GUIDToString(info.IDF1);
    else
        return false;
    FinPeinture();
    // When the manager does not take the entry, the grid and the current cell are left as they
    // are.
    if (!FManagerTableur->AjouteAffichage(entree, std::max(colonne, 0))) return false;
    Rafraichir();
    // The current cell moves to the dropped column and keeps its row.
    StringGridTableur->SetCourante(std::max(colonne, 0), StringGridTableur->Row());
    StringGridTableur->setFocus();
    return true;
}

// Registers how to build the windows and creates none: each factory makes a new window when its
// manager calls it.
void EnregistreFichesTableur() {
    TManagerPlanDeTravail::EnregistreFabrique(TF_Tableur, [] { return new TFicheTableur; });
    TGestionFiche::EnregistreClasse(41, [] { return new TFicheTriCourbe; });
    TGestionFiche::EnregistreClasse(42, [] { return new TFicheRampe; });
}
