/*
 * Builds the main menu bar from one static table and keeps each item's visibility and enabled
 * state in step with what the program can run. The constructor creates menus and actions in table
 * order, then MAJDisponibilite compares the items with the local actions, the shared registered
 * actions and the window registries. AppliqueOptions adds the configuration's wishes, which are
 * remembered so that both passes agree on visibility. A click goes through Executeur, when set, to
 * TraiterAction, which takes the first handler found. Untranslated captions serve as menu keys;
 * translation happens only as a text is handed to Qt.
 */
#include "app/main/menuprincipal.h"

#include "app/main/fichebaseskin.h"
#include "app/main/gestionfiche.h"
#include "app/main/managerplandetravail.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionreseau.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// These untranslated strings are both captions and FMenus keys, so the keys stay the same whatever
// the display language.
constexpr const char* Fichier = N_("&Fichier");
constexpr const char* Traitements = N_("&Traitements");
// The part before the last "|" must equal the parent's constant exactly, "&" included, because the
// constructor looks the parent up under it. The final blank of Signaux belongs to its key too,
// although ParChemin ignores it.
constexpr const char* Calculs = "&Traitements|Calculs spécifiques";
constexpr const char* Signaux = "&Traitements|Selection des signaux ";
constexpr const char* Edition = N_("&Edition");
constexpr const char* Outils = N_("&Outils");
constexpr const char* Executer = N_("E&xécuter");
constexpr const char* Fenetres = N_("Fenêtres");
constexpr const char* Aide = N_("Aide");

// Built on the first call, so an action can be registered from another file's static initialiser
// whatever the initialisation order. The map is shared by all TMenuPrincipal objects.
std::map<std::string, std::function<void()>>& ActionsEnregistrees() {
    static std::map<std::string, std::function<void()>> a;
    return a;
}

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// A caption compared without its "&" and outer blanks.
QString Nettoye(QString t) { return t.remove('&').trimmed(); }

} // namespace

// Row order is item order, and a menu is created at its first row, so a submenu's first row must
// come after a row of its parent, as Calcul1 comes before Vecteurs2. Each Champ must be unique,
// since it keys FActions. Window number 0 is valid (CapteursUtilisateurs1), hence -1 for "no
// window" and the ">= 0" tests elsewhere.
const std::vector<TElementMenu>& TMenuPrincipal::Table() {
    static const std::vector<TElementMenu> t = {
        {"Nouveau1", Fichier, N_("Nouveau")},
        {"Ouvrir1", Fichier, N_("&Ouvrir...")},
        {"Enregistrer1", Fichier, N_("Enregistrer...")},
        {"Enregistrersous1", Fichier, N_("Enregistrer &sous...")},
        {"Imprimer1", Fichier, N_("Imprimer")},
        {"ImportationRseau1", Fichier, N_("Importation Réseau")},
        {"Import1", Fichier, N_("Importation"), -1, false, Fct_Importation},
        {"Export1", Fichier, N_("Exportation"), -1, false, Fct_Exportation},
        {"ExportPirox1", Fichier, N_("Export Pirox")},
        {"Quitter1", Fichier, N_("&Quitter")},
        {"Calcul1", Traitements, N_("Feuille de Calculs"), -1, false, Fct_Feuilledecalcul, TF_Calcul},
        {"Tableur1", Traitements, N_("Tableur"), -1, false, Fct_Tableur, TF_Tableur},
        {"Modlisation1", Traitements, N_("Modélisation"), 22, false, Fct_Modelisation},
        {"Dtecteurdecrte1", Traitements, N_("Détecteur de crête"), 21, false, Fct_DetecteurCrete},
        {"Filtrage1", Traitements, N_("Filtrage"), 26},
        {"Vecteurs2", Calculs, N_("Vecteurs"), 31, false, Fct_Vecteurs},
        {"Lissage1", Calculs, N_("Lissage"), 16, false, Fct_Lissage},
        {"FFT1", Calculs, N_("Analyse de Fourier"), 32, false, Fct_FFT},
        {"FFT3D1", Calculs, N_("FFT 3D"), 43, false, Fct_FFT3D},
        {"Synthese1", Calculs, N_("Synthèse harmonique"), -1, false, Fct_Synthese},
        {"Statistique1", Calculs, N_("Statistiques"), 10, false, Fct_Statistique},
        {"Derivee1", Calculs, N_("Dérivée"), 6, false, Fct_Derivee},
        {"Deriveeseconde", Calculs, N_("Dérivée seconde"), 30, false, Fct_Deriveeseconde},
        {"Integrale1", Calculs, N_("Intégrale"), 8, false, Fct_Integrale},
        {"FrquenceCardiaque1", Calculs, N_("Fréquence cardiaque"), 11, false, Fct_Frequencecardiaque},
        {"DbitVolume1", Calculs, N_("Débit -> Volume"), 12, false, Fct_ConversionDebitenvolume},
        {"DbitCyclerespiratoire1", Calculs, N_("Fréquence respiratoire"), 13, false, Fct_Debitcyclerespiratoire},
        {"VolumeVolumedaircumul1", Calculs, N_("Volume d'air cumulé"), 17, false, Fct_Volumedaircummule},
        {"O1", Calculs, N_("O2 cumulé"), 18, false, Fct_O2cummule},
        {"O2VolumeVO2cumul1", Calculs, N_("VO2 cumulé"), 19, false, Fct_VO2cumule},
        {"VO2cumulconsomationdO21", Calculs, N_("Consommation moyenne d'O2"), 25, false, Fct_O2Consomme},
        {"CalculdeVoMax1", Calculs, N_("VO2 Max"), 20, false, Fct_VO2Max},
        {"O2VolumeMasseIntensitrespiratoire1", Calculs, N_("Intensité respiratoire"), 27, false,
         Fct_Intensiterespiratoire},
        {"CalculdepuissanceexerciceStep1", Calculs, N_("Calcul de puissance exercice Step")},
        {"EquaDiff", Calculs, N_("Equations différentielles"), 38, false, Fct_Equationdifferentiel},
        {"Interpolation1", Calculs, N_("Interpolation"), 40, false, Fct_Interpolation},
        {"ConcentrationDeduite", Calculs, N_("Concentration déduite"), 47, false, Fct_ConcentrationDeduite},
        {"Impulsionnerveuse1", Traitements, N_("Etude des nerfs"), -1, false, Fct_Etudedesnerf},
        {"Rotationlibredumoteur1", Traitements, N_("Rotation libre du moteur"), 28, true},
        {"Rotationdumoteur1", Signaux, N_("Rotation du moteur")},
        {"EtudedelaBascule1", Signaux, N_("Etude de la bascule")},
        {"Etudedutransitr1", Signaux, N_("Etude du transistor")},
        {"EtudedelaporteNAND1", Traitements, N_("Etude de la porte NAND")},
        {"CalculDroite1", Traitements, N_("Calcul d'une Droite"), 7, false, Fct_CalculDroite},
        {"MenuExterne", Traitements, N_("Fonction Externe")},
        {"CintiqueSpectrale1", Traitements, N_("Cinétique spectrale"), 44},
        {"MenuSpectrographie", Traitements, N_("Spectrographie"), 46, true},
        {"Feuilledenotes1", Edition, N_("Feuille de notes"), 4},
        {"AVI1", Edition, N_("Analyse de séquences vidéos"), 15, false, Fct_AVI},
        {"Marqueurdaquisition1", Edition, N_("Marqueurs d'acquisition"), 9, true, Fct_MarqueurAcquisition},
        {"CapteursUtilisateurs1", Edition, N_("Capteurs utilisateurs"), 0, true},
        {"MesureAuto1", Outils, N_("Mesures Automatiques"), -1, false, Fct_MesureAutomatique},
        {"CopieGraphique1", Outils, N_("Copie Graphique")},
        {"Options1", Outils, N_("Options")},
        {"Chronomtre1", Outils, N_("Chronomètre"), 14, false, Fct_Chronometre},
        {"TableauDeBord1", Outils, N_("Tableau de bord")},
        {"AcquisitionEntre1", Executer, N_("Acquisition des entrées")},
        {"EmissionSortieAnalogique1", Executer, N_("Emission sortie analogique")},
        {"ExecuterCalcul1", Executer, N_("Calculs")},
        {"Testlogique1", Executer, N_("Logique"), 23},
        {"timer1", Executer, N_("Timer"), 24},
        {"ExecuterCorvalin", Executer, N_("Executer Corvalin")},
        {"ExporterVersCorvalin", Executer, N_("Exporter vers Corvalin")},
        {"Modefrquencemtre1", Executer, N_("Mode fréquencemètre")},
        {"AcquisitionTRMS1", Executer, N_("Acquisition TRMS")},
        {"WattJoule1", Executer, N_("Watt / Joule")},
        {"CapturevideoLogiciel", Executer, N_("Capture vidéo")},
        {"Afficheurs1", Fenetres, N_("Afficheurs"), -1, false, Fct_Afficheurs, TF_Afficheur},
        {"NouvelleFenetre1", Fenetres, N_("Nouvelle fenêtre")},
        {"Mosaique1", Fenetres, N_("Mosaïque Auto")},
        {"ChoixMosaique", Fenetres, N_("Mosaïque"), 1, true},
        {"Animationdumoteur1", Fenetres, N_("Animation du moteur"), 29},
        {"CaptureVideo1", Fenetres, N_("Capture vidéo synchronisée")},
        {"AidedePirox1", Aide, N_("Aide de Pirox")},
        {"Aproposde1", Aide, N_("A propos de ...")},
    };
    return t;
}

// The pointer aims into the static table and is not the caller's to delete; an unknown name gives
// nullptr.
const TElementMenu* TMenuPrincipal::Element(const std::string& champ) {
    for (const TElementMenu& e : Table())
        if (champ == e.Champ) return &e;
    return nullptr;
}

// Registering a name again replaces its former action. Menus already built are not told: they
// notice at their next MAJDisponibilite, for instance when one of their menus is about to show.
void TMenuPrincipal::EnregistreAction(const std::string& champ, std::function<void()> action) {
    if (action)
        ActionsEnregistrees()[champ] = std::move(action);
    else
        ActionsEnregistrees().erase(champ);
}

bool TMenuPrincipal::ActionEnregistree(const std::string& champ) { return ActionsEnregistrees().count(champ) > 0; }

// The window becomes the QObject parent and so deletes this object with itself.
TMenuPrincipal::TMenuPrincipal(QMainWindow& fenetre) : QObject(&fenetre), FFenetre(fenetre) {
    QMenuBar* barre = fenetre.menuBar();
    // Returns the menu of a path, creating it on first request. For "&Traitements|Calculs
    // spécifiques" the parent key is "&Traitements" and the new caption is "Calculs spécifiques".
    auto menu = [&](const std::string& chemin) {
        auto it = FMenus.find(chemin);
        if (it != FMenus.end()) return it->second;
        const size_t barreV = chemin.rfind('|');
        QMenu* m = nullptr;
        if (barreV == std::string::npos) {
            m = barre->addMenu(Tr(chemin.c_str()));
        } else {
            // at() throws std::out_of_range when the parent has not been created yet, so a
            // misplaced table row stops the construction.
            QMenu* parent = FMenus.at(chemin.substr(0, barreV));
            m = parent->addMenu(Tr(chemin.substr(barreV + 1).c_str()));
        }
        // QMenu does not show its actions' tooltips by default; without this the hint on
        // unavailable items would not appear on hover.
        m->setToolTipsVisible(true);
        // Rechecking at each opening picks up actions and window classes registered since the last
        // pass.
        connect(m, &QMenu::aboutToShow, this, [this] { MAJDisponibilite(); });
        FMenus[chemin] = m;
        return m;
    };
    for (const TElementMenu& e : Table()) {
        QMenu* m = menu(e.Menu);
        QAction* a = nullptr;
        if (std::string(e.Champ) == "ExportPirox1" || std::string(e.Champ) == "MenuExterne") {
            // The running instances (the external functions) are its items.
            QMenu* sous = m->addMenu(Tr(e.Titre));
            FMenus[std::string(e.Menu) + "|" + e.Titre] = sous;
            // The action that opens the submenu stands for the item in FActions. It gets no click
            // handler, and its non-null menu() makes MAJDisponibilite skip it.
            a = sous->menuAction();
        } else {
            a = m->addAction(Tr(e.Titre));
            const std::string champ = e.Champ;
            // Executeur is read at click time, so it may be set after the menu is built.
            connect(a, &QAction::triggered, this, [this, champ] {
                if (Executeur)
                    Executeur([this, champ] { TraiterAction(champ); });
                else
                    TraiterAction(champ);
            });
        }
        a->setObjectName(e.Champ);
        FActions[e.Champ] = a;
    }
    // These at() calls rely on the table: removing or renaming one of these rows makes the
    // constructor throw.
    FActions.at("Nouveau1")->setShortcut(QKeySequence::New);
    FActions.at("Ouvrir1")->setShortcut(QKeySequence::Open);
    FActions.at("Enregistrer1")->setShortcut(QKeySequence::Save);
    FActions.at("Enregistrersous1")->setShortcut(QKeySequence::SaveAs);
    FActions.at("Quitter1")->setShortcut(QKeySequence::Quit);
    FActions.at("AcquisitionEntre1")->setShortcut(QKeySequence(Qt::Key_F9));
    for (const char* c : {"Impulsionnerveuse1", "Modefrquencemtre1", "AcquisitionTRMS1", "WattJoule1"})
        FActions.at(c)->setCheckable(true);
    // Separators as the menus group their items.
    FMenus.at(Fichier)->insertSeparator(FActions.at("Imprimer1"));
    // insertSeparator places the line before the given action, so these names are the first items
    // of their groups.
    FMenus.at(Fichier)->insertSeparator(FActions.at("Quitter1"));
    FMenus.at(Outils)->insertSeparator(FActions.at("Options1"));
    FMenus.at(Executer)->insertSeparator(FActions.at("Modefrquencemtre1"));
    FMenus.at(Fenetres)->insertSeparator(FActions.at("Animationdumoteur1"));
    FActions.at("ImportationRseau1")->setVisible(false);
    FActions.at("MenuExterne")->setVisible(false);
    // Runs after the loop because it looks up every table row in FActions with at().
    MAJDisponibilite();
}

TMenuPrincipal::~TMenuPrincipal() = default;

// Unlike EnregistreAction, this refreshes the items at once, so the item's shortcut need not wait
// for a menu to open.
void TMenuPrincipal::DefinitAction(const std::string& champ, std::function<void()> action) {
    if (action)
        FActionsLocales[champ] = std::move(action);
    else
        FActionsLocales.erase(champ);
    MAJDisponibilite();
}

QAction* TMenuPrincipal::Action(const std::string& champ) const {
    auto it = FActions.find(champ);
    return it == FActions.end() ? nullptr : it->second;
}

// The path must be the untranslated key, with its "&" and blanks; ParChemin is the lookup by
// displayed captions.
QMenu* TMenuPrincipal::Menu(const std::string& chemin) const {
    auto it = FMenus.find(chemin);
    return it == FMenus.end() ? nullptr : it->second;
}

// Walks the live menu bar one level at a time. For "Outils|Copie Graphique" the first level finds
// the "&Outils" action, whose menu supplies the actions searched for the second. The captions
// compared are the translated ones, and hidden items are found too.
QAction* TMenuPrincipal::ParChemin(const std::string& chemin) const {
    const QStringList niveaux = QString::fromStdString(chemin).split('|');
    QList<QAction*> actions = FFenetre.menuBar()->actions();
    QAction* trouve = nullptr;
    for (const QString& niveau : niveaux) {
        trouve = nullptr;
        const QString voulu = Nettoye(niveau);
        for (QAction* a : actions)
            if (!a->isSeparator() && Nettoye(a->text()) == voulu) {
                trouve = a;
                break;
            }
        if (!trouve) return nullptr;
        // A plain item has no menu, so any further level searches an empty list and the result is
        // nullptr.
        actions = trouve->menu() ? trouve->menu()->actions() : QList<QAction*>();
    }
    return trouve;
}

// An action makes the item available even when its window is not registered. A row with a registry
// window is judged by that window alone, without looking at its work-plan kind.
bool TMenuPrincipal::Disponible(const TElementMenu& e) const {
    if (FActionsLocales.count(e.Champ) || ActionsEnregistrees().count(e.Champ)) return true;
    if (e.Fenetre >= 0) return TGestionFiche::ClasseEnregistree(e.Fenetre);
    if (e.FenetrePlan >= 0) return TManagerPlanDeTravail::FabriqueEnregistree(static_cast<TTypeFenetre>(e.FenetrePlan));
    return false;
}

// FAbsentes and FIndisponibles record what this method itself hid or disabled, and it undoes only
// that. An item disabled by other code while available therefore stays disabled. Example: while
// window 16 is unregistered, Lissage1 is hidden and disabled; once it is registered, the item
// returns if the options want it, is enabled and loses its hint.
void TMenuPrincipal::MAJDisponibilite() {
    bool sousMenus = false;
    for (const TElementMenu& e : Table()) {
        QAction* a = FActions.at(e.Champ);
        if (a->menu()) continue;
        const bool dispo = Disponible(e);
        // A window this edition does not have: the item is hidden, not greyed.
        const bool absente = !dispo && (e.Fenetre >= 0 || e.FenetrePlan >= 0);
        // operator[] creates a false entry at the first pass, meaning "not hidden by this method".
        bool& cachee = FAbsentes[e.Champ];
        if (absente) {
            if (a->isVisible()) sousMenus = true;
            a->setVisible(false);
            cachee = true;
        } else if (cachee) {
            // Goes back to the last wish of the options, not simply to visible, since the options
            // may have changed while the window was absent.
            a->setVisible(VisibiliteVoulue(e.Champ));
            cachee = false;
            sousMenus = true;
        }
        bool& indispo = FIndisponibles[e.Champ];
        if (!dispo) {
            a->setEnabled(false);
            a->setToolTip(Tr(IndisponibleTexte));
            a->setStatusTip(Tr(IndisponibleTexte));
            indispo = true;
        } else if (indispo) {
            // Its owner decides from now on.
            a->setEnabled(true);
            // With an empty tooltip, QAction falls back to one derived from its caption.
            a->setToolTip(QString());
            a->setStatusTip(QString());
            indispo = false;
        }
    }
    if (sousMenus) MAJVisibiliteSousMenus();
}

// An item the options never decided counts as wanted.
bool TMenuPrincipal::VisibiliteVoulue(const std::string& champ) const {
    auto it = FVisibilitesVoulues.find(champ);
    return it == FVisibilitesVoulues.end() || it->second;
}

// Also returns false when the registry yields no window for a registered class.
bool TMenuPrincipal::OuvreFenetre(int n, bool modal) {
    if (!TGestionFiche::ClasseEnregistree(n)) return false;
    TFicheBaseSkin* f = GestionFiche().FicheParIndex(n);
    if (!f) return false;
    if (modal) {
        // exec() returns only once the dialog is closed, so a modal opening holds the caller until
        // then.
        f->exec();
    } else {
        // show() does nothing for a window that is already open; raise() and activateWindow()
        // bring it forward and ask for the focus.
        f->show();
        f->raise();
        f->activateWindow();
    }
    return true;
}

// Handlers are tried in the order local action, registered action, registry window, work-plan
// window, and only the first found runs. Calcul1, for example, has Fenetre -1, so without an
// action it reaches MontreFenetrePlan with TF_Calcul. An unknown name is ignored.
void TMenuPrincipal::TraiterAction(const std::string& champ) {
    const TElementMenu* e = Element(champ);
    QAction* a = Action(champ);
    if (!e || !a) return;
    // A hidden or disabled item does nothing, whatever reached it.
    if (!a->isVisible() || !a->isEnabled()) return;
    if (auto it = FActionsLocales.find(champ); it != FActionsLocales.end()) {
        // The copy keeps the function alive while it runs, even if it replaces or removes its own
        // entry through DefinitAction.
        const std::function<void()> f = it->second;
        f();
        return;
    }
    if (auto it = ActionsEnregistrees().find(champ); it != ActionsEnregistrees().end()) {
        // Copied for the same reason: the action may call EnregistreAction on its own name.
        const std::function<void()> f = it->second;
        f();
        return;
    }
    if (e->Fenetre >= 0) {
        OuvreFenetre(e->Fenetre, e->Modal);
        return;
    }
    if (e->FenetrePlan >= 0 && MontreFenetrePlan) MontreFenetrePlan(e->FenetrePlan);
}

// Rebuilds the submenu from scratch, so repeated calls do not pile up items. Without a provider,
// or with an empty list, nothing is added and the result is false.
bool TMenuPrincipal::RemplitMenuExterne() {
    QMenu* m = Action("MenuExterne")->menu();
    if (!m) return false;
    m->clear();
    const QStringList noms = ListeFonctionsExternes ? QString::fromStdString(ListeFonctionsExternes()).split("\r\n")
                                                    : QStringList();
    int montres = 0;
    for (int k = 0; k < static_cast<int>(noms.size()); ++k) {
        const QString& nom = noms[k];
        // Blank names are skipped but k still advances, because OuvreFonctionExterne expects the
        // position in the full list: "A\r\n\r\nB" gives A number 0 and B number 2.
        if (nom.isEmpty()) continue;
        QAction* a = m->addAction(nom);
        connect(a, &QAction::triggered, this, [this, k] {
            const auto ouvre = [k] {
                if (OuvreFonctionExterne) OuvreFonctionExterne(k);
            };
            if (Executeur)
                Executeur(ouvre);
            else
                ouvre();
        });
        ++montres;
    }
    return montres > 0;
}

void TMenuPrincipal::MAJVisibiliteSousMenu(QMenu* sousMenu) {
    if (!sousMenu) return;
    QAction* a = sousMenu->menuAction();
    // Starts hidden, then the first visible item that is not a separator shows it again; an empty
    // menu, or one with only separators, stays hidden.
    a->setVisible(false);
    for (QAction* item : sousMenu->actions())
        if (!item->isSeparator() && item->isVisible()) {
            a->setVisible(true);
            return;
        }
}

// Fichier, Executer and Fenetres are not in this list, so their visibility is never changed here.
void TMenuPrincipal::MAJVisibiliteSousMenus() {
    // The inner submenus first: their state counts for their parent.
    for (const char* c : {Calculs, Signaux, Traitements, Edition, Outils}) MAJVisibiliteSousMenu(Menu(c));
}

TOptionsMenu TOptionsMenu::Depuis(TConfiguration_Fonction_Reseau& r, int32_t typeCarte, bool debug, bool expert) {
    TOptionsMenu o;
    // Holds a reference, so the configuration must outlive these options. Keys are read at each
    // call, whereas the other fields are copied now.
    o.Cle = [&r](int k) { return r.GetValueBoolean(static_cast<TTypeFonction>(k)); };
    o.TypeCarte = typeCarte;
    o.Carte = r.FDEFINE_Carte;
    o.Debug = debug;
    o.Expert = expert;
    o.Chim = r.FDEFINE_CHIM;
    o.Scope = r.FDEFINE_SCOPE;
    o.Spec = r.FDEFINE_SPEC;
    o.Gkordavi = r.FDEFINE_GKORDAVI;
    o.ExecuterCorvalin = r.FDEFINE_ExcecuterCorvalin;
    o.ExporterCorvalin = r.FDEFINE_ExporterCorvalin;
    o.PasChoixMosaique = r.FDEFINE_PasChoixMosaique;
    o.CaptureVideo = r.Capture_Video();
    o.ModuleLogique = r.FModuleLogique;
    return o;
}

void TMenuPrincipal::AppliqueOptions(const TOptionsMenu& o) {
    // Records the wish even when the item's window is absent, so that MAJDisponibilite can apply
    // it if the window appears later. Until then the item stays hidden.
    auto montre = [this](const char* champ, bool v) {
        FVisibilitesVoulues[champ] = v;
        if (QAction* a = Action(champ)) a->setVisible(v && !FAbsentes[champ]);
    };
    if (!o.Carte)
        for (const char* c : {"Modefrquencemtre1", "AcquisitionTRMS1", "WattJoule1"}) montre(c, false);
    // Rows without a key are left alone here. Without a Cle function, all rows that have a key are
    // hidden.
    for (const TElementMenu& e : Table())
        if (e.Cle >= 0) montre(e.Champ, o.Cle && o.Cle(e.Cle));
    const int32_t k = o.TypeCarte;
    montre("ImportationRseau1", false);
    // Refills the submenu as a side effect, so the external functions' names are read again each
    // time options are applied.
    montre("MenuExterne", RemplitMenuExterne());
    montre("Filtrage1", o.Debug);
    montre("CapteursUtilisateurs1", o.Cle && o.Cle(Fct_CapteurUser_Menu) &&
                                        (k == IC_KaltoPCI || k == IC_KaltoRX4 || k == IC_KaltoQ7 || k == IC_KaltoQ7B));
    montre("Testlogique1", o.ModuleLogique && (k == IC_KaltoPCI || k == IC_KaltoRX4 || k == IC_KaltoZELK));
    montre("ExportPirox1", o.Chim || o.Scope || o.Spec);
    montre("CintiqueSpectrale1", o.Spec);
    montre("CapturevideoLogiciel", o.CaptureVideo);
    montre("CaptureVideo1", o.CaptureVideo);
    montre("Feuilledenotes1", true);
    montre("timer1", o.Expert);
    montre("ExecuterCorvalin", o.ExecuterCorvalin);
    montre("ExporterVersCorvalin", o.ExporterCorvalin);
    montre("ChoixMosaique", !o.PasChoixMosaique);
    montre("MenuSpectrographie", o.Spec);
    for (const char* c : {"Rotationlibredumoteur1", "Animationdumoteur1", "EtudedelaporteNAND1"}) montre(c, o.Gkordavi);
    for (const char* c : {"Rotationdumoteur1", "EtudedelaBascule1", "Etudedutransitr1"}) montre(c, o.Gkordavi);
    // Must follow the key loop above, which has just set the visibility of Calcul1 that is copied
    // here.
    montre("ExecuterCalcul1", Action("Calcul1")->isVisible());
    // Must come before the two setEnabled(false) calls below, as it may enable an item that has
    // just become available. Later passes leave an available item disabled.
    MAJDisponibilite();
    Action("MenuSpectrographie")->setEnabled(false);
    // The sensor detection enables it when the nerve sensor is found.
    Action("Impulsionnerveuse1")->setEnabled(false);
    // Comes last because it reads the items' final visibility.
    MAJVisibiliteSousMenus();
}
