#include "app/main/fichemainbase.h"

#include "app/main/crochetsqt.h"
#include "app/main/finprogramme.h"

#include "app/main/aidecontexte.h"
#include "app/rx4/platineprogramme.h"

#include "app/capteurs/ficheetalonnagebasecpt_q7.h"
#include "app/capteurs/fichecapteur.h"
#include "app/capteurs/fichedetectioncapteur.h"

#include "app/instruments/instrumentsedition.h"

#include "app/acquisition/fichechronometre.h"
#include "app/acquisition/ficheanimationmoteur.h"
#include "app/acquisition/fichesoutilsboitier.h"
#include "app/acquisition/framekordavi.h"
#include "app/widgets/panneauhorloge.h"

#include "app/acquisition/frameacquisition.h"
#include "app/acquisition/outilscarte.h"
#include "app/acquisition/parametreacquisition.h"
#include "app/acquisition/parametreconsignemoteur.h"
#include "app/acquisition/parametrekordavi.h"
#include "app/graph/tempsedit.h"
#include "app/acquisition/frameemission.h"
#include "app/graph/fichelettregrecque.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/ficheproprietecourbe.h"
#include "app/main/fichebaseskin.h"
#include "app/main/ficheoption.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/demarrage.h"
#include "app/main/framelistecourbes.h"
#include "app/main/fichefeuilledenote.h"
#include "app/main/ficheimport.h"
#include "app/main/ficheimpression.h"
#include "app/main/fichemosaique.h"
#include "app/main/gestionfiche.h"
#include "app/main/icone.h"
#include "app/main/listedetailcourbe.h"
#include "app/main/managerplandetravail.h"
#include "app/main/menuprincipal.h"
#include "app/main/questionneur.h"
#include "app/main/skin.h"
#include "app/main/textesskin.h"
#include "app/main/travailfond.h"
#include "app/processing/fichecalcul.h"
#include "app/graph/ficheproprietecourbe.h"
#include "app/processing/fichefft.h"
#include "app/processing/fichemodelisation.h"
#include "app/acquisition/ficheafficheur.h"
#include "app/acquisition/mesureautomatique.h"
#include "app/acquisition/tableaudebord.h"
#include "app/processing/fichestraitement.h"
#include "app/processing/gestionobjetcom.h"
#include "app/video/ficheavi.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionlocal.h"
#include "core/program/configurations.h"
#include "core/base/fichiers/fichierentree.h"
#include "core/program/document/fichierdocument.h"
#include "core/program/document/lecturedocument.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/fichiersce/importce.h"
#include "core/program/lignecommande.h"
#include "core/program/nomsprocessus.h"
#include "core/program/repertoireprive.h"
#include "shared/acquisition.h"
#include "shared/affichages.h"
#include "shared/capteurs.h"
#include "shared/unites.h"
#include "shared/safecall.h"
#include "shared/tableur.h"
#include "shared/moteurcalcul.h"
#include "shared/traitement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMdiArea>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
void DefinitAcquisitionPourProprietes(TFicheMainBase& fiche);
} // namespace

namespace {

TFicheMainBase* gFiche = nullptr;
constexpr int NombreFichiersRecents = 8;
// Blocks the document library writes for the user sensors and units a document carries.
const std::string TagCapteursUtilisateur = "CapteurUser_Fichier";
const std::string TagUnitesUtilisateur = "UniteUser_Fichier";

std::string Majuscules(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Extension(const std::string& nom) {
    const std::string e = fs::path(nom).extension().string();
    return e;
}

QSettings Reglages() {
    return QSettings(QString::fromStdString(NomsConfigurations().RepertoireOptions + "fichiers-recents.ini"),
                     QSettings::IniFormat);
}

} // namespace

TFicheMainBase* TFicheMainBase::Instance() { return gFiche; }

TFicheMainBase::TFicheMainBase() {
    gFiche = this;
    setWindowTitle(QString::fromStdString(NomApplication()));
    auto* exterieur = new QWidget(this);
    auto* vertical = new QVBoxLayout(exterieur);
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->setSpacing(0);
    // The icon bar's panel above the work area; its buttons are placed by the bar.
    auto* panneauIcones = new QWidget(exterieur);
    panneauIcones->setObjectName("PanneauIcones");
    panneauIcones->setFixedHeight(TIcone::HauteurBouton);
    vertical->addWidget(panneauIcones);
    auto* centre = new QWidget(exterieur);
    vertical->addWidget(centre, 1);
    auto* horizontal = new QHBoxLayout(centre);
    horizontal->setContentsMargins(0, 0, 0, 0);
    horizontal->setSpacing(2);
    PanneauParametre = new QWidget(centre);
    // At least 250 pixels, and as wide as its buttons' texts need in the language and skin in force.
    PanneauParametre->setMinimumWidth(250);
    PanneauParametre->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* parametres = new QVBoxLayout(PanneauParametre);
    parametres->setContentsMargins(0, 0, 0, 0);
    FrameListeCourbes1 = new TFrameListeCourbes(PanneauParametre);
    TFrameListeCourbes::SetPrincipale(FrameListeCourbes1);
    FrameListeCourbes1->setObjectName("FrameListeCourbes");
    FrameListeCourbes1->setProperty("ContexteAide", 8200);
    parametres->addWidget(FrameListeCourbes1);
    horizontal->addWidget(PanneauParametre);
    auto* travail = new QVBoxLayout;
    travail->setContentsMargins(0, 0, 0, 0);
    travail->setSpacing(0);
    ClasseurFenetre = new QTabBar(centre);
    ClasseurFenetre->setExpanding(false);
    travail->addWidget(ClasseurFenetre);
    FZoneTravail = new QMdiArea(centre);
    FZoneTravail->setFrameShape(QFrame::NoFrame);
    FZoneTravail->viewport()->installEventFilter(this);
    travail->addWidget(FZoneTravail, 1);
    horizontal->addLayout(travail, 1);
    setCentralWidget(exterieur);
    // Every window of the program (the work plan's title bars too) shows the program's icon.
    QApplication::setWindowIcon(IconeProgramme());
    bsSkinGaugeAcquisition = new QProgressBar(statusBar());
    bsSkinGaugeAcquisition->setObjectName("bsSkinGaugeAcquisition");
    bsSkinGaugeAcquisition->setRange(0, 100);
    bsSkinGaugeAcquisition->setValue(0);
    bsSkinGaugeAcquisition->setVisible(false);
    // No taller than a line of the status bar, which keeps its height with or without it.
    bsSkinGaugeAcquisition->setMaximumHeight(statusBar()->fontMetrics().height());
    statusBar()->addPermanentWidget(bsSkinGaugeAcquisition);
    connect(ClasseurFenetre, &QTabBar::currentChanged, this, [this](int) {
        if (FManagerPlanDeTravail && !fFermetureEnCours) FManagerPlanDeTravail->MettreEnAvantFenetreSelectionnee();
    });
    // A click on the tab already selected brings its window up too.
    connect(ClasseurFenetre, &QTabBar::tabBarClicked, this, [this](int tab) {
        if (FManagerPlanDeTravail && !fFermetureEnCours && tab >= 0 && tab == ClasseurFenetre->currentIndex())
            FManagerPlanDeTravail->MettreEnAvantFenetreSelectionnee();
    });
    TEnvironnementFenetres::Notifie = [this](int32_t code, const std::string& texte) {
        // Maximise and restore go through the work plan once: what it or the work area changes
        // meanwhile is not reported again.
        if ((code == 28 || code == 29) && FManagerPlanDeTravail && !FManagerPlanDeTravail->AccepteSignalEtat(code == 28))
            return;
        Execute([&] { Distribue(0, 0, texte, code); });
    };
    TEnvironnementFenetres::MAJFenetreDispo = [this] {
        if (!FManagerPlanDeTravail || !FMenuPrincipal) return;
        const bool dispo = FManagerPlanDeTravail->FenetreDispo();
        if (QAction* a = FMenuPrincipal->Action("NouvelleFenetre1")) a->setEnabled(dispo);
        // The graphs' own "Nouvelle Fenêtre" follows the same rule.
        for (int i = 0; i < 4; ++i)
            if (TFicheGraphique* g = FManagerPlanDeTravail->FournirGraphique(i))
                g->FrameGraphique2D1->NouvelleFentre1->setEnabled(dispo);
    };
    TEnvironnementFenetres::DocumentModifie = [this] {
        if (!fLectureEnCours && !fInitEnCours) fSauvegardeOk = false;
    };
    TEnvironnementFenetres::FeuilleDialogue = [this] { return FFeuilleDialogue; };
    TEnvironnementFenetres::FeuilleOutils = [this] { return FFeuilleOutils; };

    TConfiguration_Fonction_Reseau* reseau = Configuration_Fonction_Reseau();
    FDispatcheur = std::make_unique<TDispatcheurNotifications>(
        *this, reseau ? TEditionDispatch::Depuis(*reseau) : TEditionDispatch{});
    SetHoteCallBack(this);
    FHub = std::make_unique<TGestionManager>();
    const TConfiguration_Fonction_Local* local = Configuration_Fonction_Local();
    CheminsAide = TCheminsAide::Forme(NomsConfigurations(), local ? local->Repertoire_Data() : std::string(),
                                      TI18N::ExtLangue());
    ProgrammeCaptureVideo = std::filesystem::weakly_canonical(std::filesystem::path(NomsConfigurations().RepertoireExe) /
                                                              ".." / "CaptureVideo" / "CaptureVideo")
                                .string();
    const std::string donnees = NomsConfigurations().RepertoireData;
    // The user's sensors (and the maker's as the user changed them) are written in the user's data.
    FHub->Init(donnees + "Capteurs/", donnees + "Unites/", NomsConfigurations().RepertoireDataUtilisateur + "Capteurs/");
    // The libraries name their curves and write their messages in the program's language.
    if (FHub->FEdition && FHub->FTraitement) {
        const std::string langue = i18n::LangueUtilisee();
        FHub->ChargeLangue(langue == "en"   ? TI18N::CodeAnglais
                           : langue == "es" ? TI18N::CodeEspagnol
                           : langue == "ar" ? TI18N::CodeArabe
                                            : TI18N::CodeFrancais);
    }
    ChargeReglagesGraphe();
    CreationGestionObjetCOM(FHub->FTraitement.Get());
    EnregistreFichesTraitement();
    EnregistreFichesVideo();
    EnregistreAfficheurs();
    EnregistreFichesImportExport();
    EnregistreFichesProprietes();
    EnregistreFichesOutilsBoitier();
    EnregistreFichesEtalonnageCPT_Q7();
    EnregistreFichesModuleMoteur();
    EnregistreFicheCapteur();
    DefinitAcquisitionPourProprietes(*this);

    CreeMenus();
    // F1: the menus, the icon bar and whatever has no context of its own.
    setProperty("ContexteAide", 3000);
    InstalleAideF1(this);
    {
        PanneauMiniChronometre = new QWidget(menuBar());
        PanneauMiniChronometre->setObjectName("PanneauMiniChronometre");
        auto* h = new QHBoxLayout(PanneauMiniChronometre);
        h->setContentsMargins(0, 0, 5, 0);
        h->setSpacing(5);
        CaseDecompte = new QCheckBox(QString::fromStdString(i18n::_("Décompte")), PanneauMiniChronometre);
        CaseDecompte->setObjectName("CaseDecompte");
        CaseDecompte->setChecked(true);
        MiniChronometre = new TPanneauHorloge(PanneauMiniChronometre);
        MiniChronometre->setObjectName("MiniChronometre");
        // Digits tall enough to be read at a glance.
        MiniChronometre->setFixedSize(150, 28);
        h->addWidget(CaseDecompte);
        h->addWidget(MiniChronometre);
        menuBar()->setCornerWidget(PanneauMiniChronometre, Qt::TopRightCorner);
        TimerMiniChronometre = new QTimer(this);
        TimerMiniChronometre->setInterval(100);
        connect(TimerMiniChronometre, &QTimer::timeout, this, [this] { TimerMiniChronometreTimer(); });
        connect(CaseDecompte, &QCheckBox::toggled, this, [this] { TimerMiniChronometreTimer(); });
    }
    {
        std::string choix;
        try {
            if (reseau) choix = reseau->GetValueString(Fct_ChoixIcones);
        } catch (const std::exception&) {
        }
        new TIcone(choix, panneauIcones, [this](const std::string& champ) { return FMenuPrincipal->Action(champ); });
    }
    // Qt's own buttons and dialogs speak with the skin texts of the language in force at the start.
    ResStrings = TextesSkinInitiaux();
    FTraducteurSkin = std::make_unique<TTraducteurSkin>();
    FTraducteurSkin->Charge(QString::fromStdString(TexteRessourcesSkin()).split("\r\n"));
    QCoreApplication::installTranslator(FTraducteurSkin.get());
    if (ModeDebug()) CreePanneauDebug();
    if (reseau && reseau->FDEFINE_Carte) FControleAcquisition = std::make_unique<TControleAcquisition>(*this);
    CreeInstrumentsEdition(*this);
    InstallePlatineADDA(*this);
    FichiersRecents = Reglages().value("Fichiers").toStringList();
    MAJMenuRecents();
    RepercuteOptionSurPirox(false, true);

    FInactif = std::make_unique<TTravailInactif>(*this, this);
    FInactif->Branche();
    FRefusVeille = std::make_unique<TRefusVeille>();
    fSauvegardeOk = true;
}

TFicheMainBase::~TFicheMainBase() {
    LiberePlatineProgramme();
    if (FTraducteurSkin) QCoreApplication::removeTranslator(FTraducteurSkin.get());
    LibereInstrumentsEdition();
    FInactif.reset();
    LibereGestionFiche();
    LibereManagerMesureAuto();
    FManagerPlanDeTravail.reset();
    FicheLettreGrecque(true);
    FicheDetectionCapteur(true);
    TEnvironnementFenetres::Notifie = {};
    TEnvironnementFenetres::MAJFenetreDispo = {};
    QApplication::setWindowIcon(QIcon());
    TEnvironnementFenetres::DocumentModifie = {};
    TEnvironnementFenetres::FeuilleDialogue = {};
    TEnvironnementFenetres::FeuilleOutils = {};
    if (TFrameListeCourbes::Principale() == FrameListeCourbes1) TFrameListeCourbes::SetPrincipale(nullptr);
    AcquisitionPourProprietes() = TAcquisitionPourProprietes{};
    FControleAcquisition.reset();
    LibereGestionObjetCOM();
    FHub.reset();
    SetHoteCallBack(nullptr);
    if (gFiche == this) gFiche = nullptr;
}

namespace {

// The curve properties window's view of the card and of the acquisition panel.
void DefinitAcquisitionPourProprietes(TFicheMainBase& fiche) {
    const auto panneau = [&fiche]() -> TFrameAcquisition* {
        TControleAcquisition* c = fiche.ControleAcquisition();
        return c ? c->FrameAcquisition() : nullptr;
    };
    TAcquisitionPourProprietes& a = AcquisitionPourProprietes();
    a.CarteConfiguree = [&fiche] { return fiche.ControleAcquisition() && outilscarte::Carte(); };
    a.CartePresente = [] { return outilscarte::Presente(); };
    a.AvecFrameAcquisition = [panneau] { return panneau() != nullptr; };
    a.ModeXYActif = [panneau] { return panneau() && panneau()->ModeXYActif(); };
    a.ModePAPSelectionne = [panneau] { return panneau() && panneau()->IsModePAPSelectionne(); };
    a.IDFCourbesEntrees = [] {
        std::vector<std::string> r;
        IManagerAcquisition* m = outilscarte::Manager();
        for (int32_t i = 0; m && i < outilscarte::NombreEntree(); ++i) {
            std::string idf;
            if (Failed(m->IDFCourbe(i, &idf))) idf.clear();
            r.push_back(idf);
        }
        return r;
    };
    const auto lit = [](HRESULT (IManagerAcquisition::*f)(int32_t, std::string*)) {
        return [f](int32_t i) {
            std::string s;
            if (IManagerAcquisition* m = outilscarte::Manager())
                if (Failed((m->*f)(i, &s))) s.clear();
            return s;
        };
    };
    a.NomPourXY = lit(&IManagerAcquisition::Get_NomPourXY);
    a.UnitePourXY = lit(&IManagerAcquisition::Get_UnitePourXY);
    a.SetNomPourXY = [](int32_t i, const std::string& s) {
        if (IManagerAcquisition* m = outilscarte::Manager()) OleCheck(m->Set_NomPourXY(i, s));
    };
    a.SetUnitePourXY = [](int32_t i, const std::string& s) {
        if (IManagerAcquisition* m = outilscarte::Manager()) OleCheck(m->Set_UnitePourXY(i, s));
    };
    a.NomEntree = [](int32_t i) {
        std::string s;
        if (const ComPtr<IEntrees> e = outilscarte::Entree(i)) OleCheck(e->Get_Nom(&s));
        return s;
    };
    a.UniteEntree = [](int32_t i) {
        std::string s;
        if (const ComPtr<IEntrees> e = outilscarte::Entree(i)) OleCheck(e->Get_Unite(&s));
        return s;
    };
    a.ActualiseLesCourbes = [panneau] {
        if (TFrameAcquisition* f = panneau()) f->ActualiseLesCourbes(false);
    };
}

} // namespace

QStringList TDialoguesFichier::Types(const std::string& filtre) {
    const QStringList morceaux = QString::fromStdString(filtre).split('|');
    QStringList types;
    for (qsizetype k = 0; k + 1 < morceaux.size(); k += 2) {
        const QString& description = morceaux[k];
        const QString motifs = QString(morceaux[k + 1]).replace(';', ' ');
        types << (description.contains(motifs) ? description : description + " (" + motifs + ")");
    }
    return types;
}

std::unique_ptr<QFileDialog> TDialoguesFichier::Cree(QWidget* parent, bool ouvrir, const std::string& dossier,
                                                     const std::string& filtre) {
    // Qt's own dialog, which speaks the language of the translations loaded for the program.
    auto d = std::make_unique<QFileDialog>(parent);
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(ouvrir ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    d->setFileMode(ouvrir ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!ouvrir) d->setOption(QFileDialog::DontConfirmOverwrite);
    const QString chemin = QString::fromStdString(dossier);
    if (QFileInfo(chemin).isDir())
        d->setDirectory(chemin);
    else if (!chemin.isEmpty())
        d->selectFile(chemin);
    d->setNameFilters(Types(filtre));
    // The title of the skin's button text, without its accelerator.
    d->setWindowTitle(QCoreApplication::translate("QFileDialog", ouvrir ? "Open" : "Save").remove('&'));
    return d;
}

std::string TDialoguesFichier::AvecSuffixe(const std::string& nom, const std::string& suffixe) {
    if (nom.empty() || QFileInfo(QString::fromStdString(nom)).fileName().contains('.')) return nom;
    return nom + suffixe;
}

void TFicheMainBase::CreeMenus() {
    EnregistreFicheOption();
    FMenuPrincipal = new TMenuPrincipal(*this);
    TMenuPrincipal& m = *FMenuPrincipal;
    m.Executeur = [this](const std::function<void()>& f) { Execute(f); };
    m.DefinitAction("Nouveau1", [this] { Nouveau(); });
    m.DefinitAction("Ouvrir1", [this] { Open(std::string()); });
    m.DefinitAction("Enregistrer1", [this] { Save(NomFichier, fEcrasementOk); });
    m.DefinitAction("Enregistrersous1", [this] { Save(std::string(), false); });
    m.DefinitAction("Quitter1", [this] { close(); });
    m.DefinitAction("NouvelleFenetre1", [this] {
        if (FManagerPlanDeTravail) FManagerPlanDeTravail->AjouterFenetre(TF_Graphique, true);
    });
    // In the study-board edition the two tiling items do nothing.
    auto platine = [] {
        TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
        return r && r->FDEFINE_VORSA;
    };
    m.DefinitAction("Mosaique1", [this, platine] {
        if (FManagerPlanDeTravail && !platine()) FManagerPlanDeTravail->MosaiqueAuto();
    });
    EnregistreFicheMosaique();
    EnregistreFicheFeuilleDeNote();
    m.DefinitAction("Imprimer1", [] { ImprimerPlanDeTravail(false); });
    m.DefinitAction("ChoixMosaique", [this, platine] {
        if (FManagerPlanDeTravail && !platine()) TFicheMosaique::Proposer(*FManagerPlanDeTravail);
    });
    m.DefinitAction("CopieGraphique1", [this] { CopieEcranPressePapier(); });
    m.DefinitAction("Options1", [this] { ActionFicheOptions(); });
    m.DefinitAction("CapturevideoLogiciel", [this] { CaptureVideoLogiciel(); });
    m.DefinitAction("AidedePirox1", [this] { AfficheAide(100); });
    m.DefinitAction("Aproposde1", [] {
        // Freed once closed, unless it was there before (the start or the closing).
        const bool deja = FicheSplachScreenExistante() != nullptr;
        FicheSplachScreen()->APropos();
        if (!deja) FicheSplachScreen(true);
    });
    // Shown, on top, active and with its tab, as the work plan adds its windows.
    m.MontreFenetrePlan = [this](int type) {
        if (FManagerPlanDeTravail) FManagerPlanDeTravail->AjouterFenetre(static_cast<TTypeFenetre>(type), true);
    };
    // The recent files close the menu "&Fichier".
    FMenuRecents = m.Menu("&Fichier")->addMenu(QString::fromStdString(i18n::_("Fichiers récents")));
    // No other instance known yet.
    ViderMenuExportPirox();
}

void TFicheMainBase::AjouteFichierRecent(const std::string& nom) {
    if (nom.empty()) return;
    const QString q = QString::fromStdString(nom);
    FichiersRecents.removeAll(q);
    FichiersRecents.prepend(q);
    while (FichiersRecents.size() > NombreFichiersRecents) FichiersRecents.removeLast();
    Reglages().setValue("Fichiers", FichiersRecents);
    MAJMenuRecents();
}

void TFicheMainBase::MAJMenuRecents() {
    if (!FMenuRecents) return;
    FMenuRecents->clear();
    for (const QString& f : FichiersRecents) {
        QAction* a = FMenuRecents->addAction(f);
        connect(a, &QAction::triggered, this, [this, f] { Execute([this, f] { Open(f.toStdString()); }); });
    }
    FMenuRecents->setEnabled(!FichiersRecents.isEmpty());
}

void TFicheMainBase::MAJTitre() {
    std::string titre = NomApplication();
    if (!NomFichier.empty()) {
        titre += " - " + NomFichier;
        if (!fEcrasementOk) titre += MsgLectureSeule();
    }
    setWindowTitle(QString::fromStdString(titre));
}

void TFicheMainBase::DemarreMiniChronometre() {
    TimerMiniChronometre->start();
    TimerMiniChronometreTimer();
}

void TFicheMainBase::TimerMiniChronometreTimer() {
    if (!FDispatcheur || !MiniChronometre) return;
    const TDispatcheurNotifications& d = *FDispatcheur;
    const uint64_t maintenant = TickCount();
    // The difference read as signed: a start taken just before a wrap of the count still works.
    const auto ecart = static_cast<int64_t>(maintenant - d.DebutMiniChronometre);
    const uint64_t ecoule = ecart > 0 ? static_cast<uint64_t>(ecart) / 1000 : 0;
    uint64_t valeur = ecoule;
    if (CaseDecompte->isChecked()) {
        const uint64_t fin = d.FinMiniChronometre > 0 ? static_cast<uint64_t>(d.FinMiniChronometre) / 1000 : 0;
        valeur = fin > ecoule ? fin - ecoule : 0;
    }
    MiniChronometre->Affiche(valeur);
}

void TFicheMainBase::RelanceMiniChronometre() {
    if (!FDispatcheur || !CaseDecompte) return;
    FDispatcheur->DebutMiniChronometre = TickCount();
    FDispatcheur->FinMiniChronometre = 0;
    TimerMiniChronometreTimer();
    CaseDecompte->setChecked(true);
}

bool TFicheMainBase::ChronometreActif() {
    auto* c = dynamic_cast<TFicheChronometre*>(GestionFiche().Existante(14));
    return c && c->EnMarche();
}

void TFicheMainBase::TickChronometre() {
    if (auto* c = dynamic_cast<TFicheChronometre*>(GestionFiche().Existante(14))) c->tmr1Timer();
}

bool TFicheMainBase::EstNatif(const std::string& nom) const { return Extension(nom) == SuffixeDocument(); }

void TFicheMainBase::Execute(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
        RapporteErreur(AnalyseErreur(e), r && r->FMinichronometre, [] {
            if (auto* c = dynamic_cast<TFicheChronometre*>(GestionFiche().Existante(14))) c->TraiterAucuneVoieActive();
        });
    } catch (...) {
        RapporteErreur(AnalyseErreurInconnue(), false, {});
    }
}

std::string TFicheMainBase::CheminDeTravail() const {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    const std::string travail = r ? r->GetValueString(Fct_CheminTravail) : std::string();
    return fichierdocument::CheminDeTravail(NomFichier, travail, NomsConfigurations().RepertoireExe);
}

void TFicheMainBase::EcritDocument(const std::string& fichier) {
    FHub->Ecrire(fichier);
    if (FManagerPlanDeTravail) FManagerPlanDeTravail->Ecrire(fichier, TManagerPlanDeTravail::Tag, false);
    if (TFicheLettreGrecque* grec = FicheLettreGrecqueCreee())
        EcrirePositionFiche(*grec, FParametreFicheGrecque, fichier, TagFicheGrecque, false);
    else {
        FParametreFicheGrecque.Init();
        FParametreFicheGrecque.Ecrire(fichier, std::string(TagFicheGrecque) + " FICHE", false);
    }
    GestionFiche().Ecrire(fichier);
    // Written even without a measure window: an empty block then.
    if (TManagerMesureAuto* m = ManagerMesureAutoExistant())
        m->Ecrire(fichier, TManagerMesureAuto::Tag, false);
    else
        fichierblocs::EcritFichier(fichier,
                                   {std::string("<") + TManagerMesureAuto::Tag + " Version=\"1\">\r\n</" +
                                    TManagerMesureAuto::Tag + ">\r\n"},
                                   false);
    if (FControleAcquisition) FControleAcquisition->Ecrire(fichier);
    // The user's own sensors and units travel with the document, so that another computer reads it.
    if (ComPtr<ICapteurs> capteurs = FHub->FManagerCapteur()) OleCheck(capteurs->SauveFichierUser(fichier));
    if (ComPtr<IUnites> unites = FHub->FManagerUnite()) OleCheck(unites->SauveFichierUser(fichier));
    FParametreDiversPirox.Ecrire(fichier, TParametreDiversPirox::Tag, false);
}

bool TFicheMainBase::Save(const std::string& aNomFichier, bool aEcrasementOk) {
    if (!aNomFichier.empty() && aEcrasementOk) {
        NomFichier = aNomFichier;
    } else {
        std::string choisi;
        // A file of the sibling program is never written: the native name beside it is proposed.
        std::string propose = aNomFichier;
        const std::string ext = Majuscules(Extension(propose));
        if (ext == ".KCE" || ext == ".KCEGPS") propose = propose.substr(0, propose.size() - ext.size()) + SuffixeDocument();
        if (TDialoguesFichier::Enregistrer) {
            choisi = TDialoguesFichier::Enregistrer(CheminDeTravail(), propose);
        } else {
            const QString dossier = QString::fromStdString(propose.empty() ? CheminDeTravail() : propose);
            std::unique_ptr<QFileDialog> d = TDialoguesFichier::Cree(this, false, dossier.toStdString(), FiltreDocument());
            d->setDefaultSuffix(QString::fromStdString(SuffixeDocument()).mid(1));
            if (d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty())
                choisi = d->selectedFiles().first().toStdString();
        }
        if (choisi.empty()) return false;
        // A name typed without extension gets the document's, as the dialog gives it.
        choisi = TDialoguesFichier::AvecSuffixe(choisi, SuffixeDocument());
        NomFichier = choisi;
    }
    if (!EstNatif(NomFichier)) LeveErreurNiveau1(MsgExtensionFichierPasCorrecte());
    std::error_code ec;
    // Another existing file chosen in the dialog is never replaced without asking.
    // A read-only document's own file is never replaced without asking either.
    const bool demande =
        (aNomFichier.empty() || (!aEcrasementOk && (NomFichier != aNomFichier || !fEcrasementOk))) &&
        fs::exists(NomFichier, ec);
    if (demande && TQuestionneur::Demande(TTypeDialogue::Confirmation, MsgFichierExisteEcraser(),
                                          boutons::Oui | boutons::Non) != reponse::Oui)
        return false;
    // Over the document's own file, unasked: another program (another copy of this one) may have
    // changed it since it was read or saved here, and its work would be lost without a word.
    const bool propre = !demande && FIdentiteDocument.Existe && FCheminIdentite == NomFichier;
    int32_t choix = reponse::Oui;
    try {
        FIdentiteDocument = fichierdocument::Enregistre(
            NomFichier, [this](const std::string& t) { EcritDocument(t); }, propre ? &FIdentiteDocument : nullptr,
            [&] {
                choix = TQuestionneur::Demande(
                    TTypeDialogue::Avertissement,
                    RemplaceS(i18n::_("Le fichier %s a été modifié par un autre programme depuis qu'il a été ouvert "
                                      "ou enregistré ici. Voulez-vous le remplacer ? (« Non » : l'enregistrer sous "
                                      "un autre nom)"),
                              NomFichier),
                    boutons::Oui | boutons::Non | boutons::Annuler);
                return choix == reponse::Oui;
            });
        FCheminIdentite = NomFichier;
    } catch (const fichierdocument::EFichierModifie&) {
        // Left as the other program made it: saved elsewhere, or not at all.
        return choix == reponse::Non && Save(NomFichier, false);
    } catch (const EArretUtilisateur&) {
        fSauvegardeOk = false;
        throw;
    } catch (const std::exception& e) {
        // The document stays unsaved, so that closing still asks. The save's message names its cause.
        fSauvegardeOk = false;
        const std::string message = e.what();
        TQuestionneur::Informe(TTypeDialogue::Erreur, message.rfind(MsgErreurLorsDeEnregistrement(), 0) == 0
                                                          ? message
                                                          : MsgErreurLorsDeEnregistrement());
        return false;
    }
    fSauvegardeOk = true;
    fEcrasementOk = true;
    AjouteFichierRecent(NomFichier);
    MAJTitre();
    // The capture's recording is kept beside the saved document; a failed or cancelled copy leaves
    // the earlier one and is said, and the next save copies again.
    if (IFicheAvancePlan* avance = FManagerPlanDeTravail ? FManagerPlanDeTravail->FicheAvancePlan() : nullptr) {
        bool copie = false;
        try {
            copie = avance->EnregistrementFichier(NomFichier);
        } catch (const std::exception&) {
        }
        if (!copie) TQuestionneur::Informe(TTypeDialogue::Erreur, MsgErreurLorsCopieFichierVideo());
    }
    TQuestionneur::Informe(TTypeDialogue::Information, MsgFichierEnregistreAvecSucces());
    return true;
}

bool TFicheMainBase::VerificationEnregistrement() {
    if (ModeSuperviseur()) return true;
    const std::string texte = NomFichier.empty()
                                  ? MsgVoulezVousEnregistrerTravailPrecedent()
                                  : MsgVoulezVousEnregistrerFichier() + " " + NomFichier + " ?";
    switch (TQuestionneur::Demande(TTypeDialogue::Avertissement, texte,
                                   boutons::Oui | boutons::Non | boutons::Annuler)) {
    case reponse::Oui: return Save(NomFichier, false);
    case reponse::Non: return true;
    default: return false;
    }
}

std::vector<fichierdocument::TBlocDocument> TFicheMainBase::BlocsDocument() const {
    // In the order of the failure list; the user sensors and units, whose read failures are ignored,
    // are listed when their block is damaged.
    std::vector<fichierdocument::TBlocDocument> blocs = {
        {TagCapteursUtilisateur, i18n::_("Les capteurs utilisateur") + "\r\n"},
        {"BLOC-COURBES", MsgLesCourbes() + "\r\n"},
        {TParametreAcquisition::TagManager, MsgLesLiaisonsCourbesEntrees() + "\r\n"},
        {"BLOC-CONSTANTE", MsgLesConstantes() + "\r\n"},
        {"BLOC-FORMULETABLEUR", MsgLesFormulesDuTableur() + "\r\n"},
        {"BLOC-MARQUEURACQUISITION", "BLOC-MARQUEURACQUISITION\r\n"},
        {"BLOC-FORMULE FEUILLE CALCUL", "BLOC-FORMULE FEUILLE CALCUL\r\n"},
        {"BLOC-FLECHES", MsgLesFleches() + "\r\n"},
        {"BLOC-COMMENTAIRES", MsgLesCommentaires() + "\r\n"},
        {"BLOC-AFFICHAGES", MsgLesAffichages() + "\r\n"},
        {std::string(TagFicheGrecque) + " FICHE", MsgLaFicheLettresGrecques() + "\r\n"},
        {TManagerPlanDeTravail::Tag, MsgLesFenetres() + "\r\n"},
    };
    // The registry's windows: each has its window block and its settings block.
    for (const TDataPourFiche& d : TGestionFiche::Table()) {
        if (!d.NomBlocENR || !*d.NomBlocENR) continue;
        const std::string ligne = i18n::_(d.ErreurENR) + "\r\n";
        blocs.push_back({std::string(d.NomBlocENR) + " FICHE", ligne});
        blocs.push_back({d.NomBlocENR, ligne});
    }
    blocs.push_back({TManagerMesureAuto::Tag, MsgLesMesuresAutomatiques() + "\r\n"});
    blocs.push_back({TParametreAcquisition::Tag, MsgLeReglageDesAcquistions() + "\r\n"});
    blocs.push_back({TParametreConsigneMoteur::Tag, i18n::_("La consigne du frein") + "\r\n"});
    blocs.push_back({TParametreKORDAVI::Tag, MsgLeReglageDesAcquistions() + "\r\n"});
    blocs.push_back({TParametreDiversPirox::Tag, std::string(TParametreDiversPirox::Tag) + "\r\n"});
    blocs.push_back({TagUnitesUtilisateur, i18n::_("Les unités utilisateur") + "\r\n"});
    return blocs;
}

namespace {
// A curve file (courbes) or GPS file of the sibling program read into the document: the curves go to
// the work plan's graphs as its template says.
void LitFichierCE(IEdition* document, TManagerPlanDeTravail* plan, const std::string& nom, bool courbes) {
    if (!document) return;
    if (!courbes) {
        LireFichierKCEGPS(*document, nom);
        return;
    }
    if (plan && plan->NombreFicheGraphiqueVisible() == 0) plan->AjouterFenetre(TF_Graphique, true);
    TContexteImportCE contexte;
    contexte.NomTemps = i18n::_("Temps_");
    for (int i = 0; i < 4; ++i)
        if (TFicheGraphique* g = plan ? plan->FournirGraphique(i) : nullptr)
            contexte.IDFGraphiques[static_cast<size_t>(i)] = g->FrameGraphique2D1->Get_IDF();
    contexte.GraphiquesVisibles = [plan] { return plan ? plan->NombreFicheGraphiqueVisible() : 0; };
    contexte.Mosaique = [plan] {
        if (plan) plan->MosaiqueAuto();
    };
    LireFichierKCE(*document, nom, contexte);
}
} // namespace

bool TFicheMainBase::RefuseFichier(const std::string& nom) {
    const fichierentree::TFichierEntree f(nom);
    if (f.Refus() == fichierentree::TRefus::Aucun) return false;
    TQuestionneur::Informe(f.Refus() == fichierentree::TRefus::Absent ? TTypeDialogue::Avertissement
                                                                       : TTypeDialogue::Erreur,
                           f.Message());
    return true;
}

bool TFicheMainBase::Open(const std::string& aNomFichier) {
    // Everything about the file is checked before the document in memory is touched: a refused
    // file leaves the current document, its name, caption and saved state as they were.
    if (!aNomFichier.empty() && RefuseFichier(aNomFichier)) return false;
    if (!fSauvegardeOk && !VerificationEnregistrement()) {
        AjouteFichierRecent(aNomFichier);
        return false;
    }
    std::string nom = aNomFichier;
    if (nom.empty()) {
        if (TDialoguesFichier::Ouvrir)
            nom = TDialoguesFichier::Ouvrir(CheminDeTravail());
        else
        {
            std::unique_ptr<QFileDialog> d = TDialoguesFichier::Cree(this, true, CheminDeTravail(), FiltreOuverture());
            if (d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty())
                nom = d->selectedFiles().first().toStdString();
        }
        if (nom.empty()) return false;
        if (RefuseFichier(nom)) return false;
    }
    const std::string ext = Majuscules(Extension(nom));
    // The sibling program's curve files are read after the reset, by their own reader.
    const bool fichierCE = ext == ".KCE" || ext == ".KCEGPS";
    // The curves' values are decoded into their columns as the file is read; those no curve takes
    // are freed at the end.
    fichierdocument::TColonnesLues colonnes;
    std::string texte;
    fichierdocument::TControleDocument controle;
    // The user sensors and units the document carries (their blocks' text, empty when absent).
    std::string capteursDocument, unitesDocument;
    fichierdocument::TSuiviLecture suivi;
    if (!fichierCE) {
        bool ansi = false;
        bool lu = false;
        const std::vector<fichierdocument::TBlocDocument> blocs = BlocsDocument();
        for (const fichierdocument::TBlocDocument& b : blocs) suivi.Ouvertures.push_back("<" + b.Tag + " ");
        try {
            // The file is read on a thread of its own, the window answering meanwhile: its progress
            // shows after a moment, and Escape stops it with the document in memory untouched.
            TravailEnFond(i18n::_("Ouverture du document"), RemplaceS(i18n::_("Ouverture du document %s"), nom),
                          "OuvertureDocument", suivi.Arret,
                          [&suivi] {
                              const uint64_t t = suivi.Taille;
                              return t == 0 ? 0 : static_cast<int>(1000.0 * static_cast<double>(suivi.Lus) / static_cast<double>(t));
                          },
                          [&] {
                              lu = fichierdocument::LitParColonnes(nom, texte, ansi, ConvertitLettresGrecquesEnPlace,
                                                                   colonnes, {}, &suivi);
                              if (!lu) return;
                              // Damaged blocks are taken out of the text and listed.
                              controle = fichierdocument::ControleBlocs(texte, blocs);
                              capteursDocument = fichierdocument::BlocDuTexte(texte, TagCapteursUtilisateur);
                              unitesDocument = fichierdocument::BlocDuTexte(texte, TagUnitesUtilisateur);
                          });
        } catch (const EArretUtilisateur&) {
            return false;
        } catch (const std::exception& e) {
            TQuestionneur::Informe(TTypeDialogue::Erreur, e.what());
            return false;
        }
        if (!lu) {
            TQuestionneur::Informe(TTypeDialogue::Avertissement, RemplaceS(MsgLeFichierExistePas(), nom));
            return false;
        }
        // A file with no block at all is refused; one too short to hold any is a damaged document.
        if (fichierdocument::TexteVide(texte)) {
            TQuestionneur::Informe(TTypeDialogue::Erreur,
                                   RemplaceS(i18n::_("Le fichier %s est endommagé : il est trop court pour contenir un document."), nom));
            return false;
        }
        if (!controle.Reconnu) {
            TQuestionneur::Informe(TTypeDialogue::Erreur,
                                   RemplaceS(i18n::_("Le fichier %s n'est pas un document lisible."), nom));
            return false;
        }
    }

    NomFichier = nom;
    // No sensor look-up while the document is read: the window's permission and the configuration's
    // detection are off until the end, whatever happens.
    TConfiguration_Fonction_Reseau* reseau = Configuration_Fonction_Reseau();
    struct Restaure {
        TFicheMainBase& f;
        TConfiguration_Fonction_Reseau* r;
        bool detection;
        bool detectionCapteur;
        ~Restaure() {
            f.FDetectionAutoriser = detection;
            if (r) r->FDetectionCapteur = detectionCapteur;
            f.fLectureEnCours = false;
        }
    } restaure{*this, reseau, FDetectionAutoriser, reseau && reseau->FDetectionCapteur};
    FDetectionAutoriser = false;
    if (reseau) reseau->FDetectionCapteur = false;

    Init(false, false);
    AjouteFichierRecent(NomFichier);
    if (fichierCE) {
        // The sibling program's files are only read: the document keeps their name, read-only, so
        // that "Enregistrer" asks for a native file.
        fEcrasementOk = false;
        fLectureEnCours = true;
        std::exception_ptr erreur;
        try {
            LitFichierCE(FHub ? FHub->Edition() : nullptr, FManagerPlanDeTravail.get(), nom, ext == ".KCE");
        } catch (...) {
            erreur = std::current_exception();
        }
        MAJTitre();
        RejoueMessagesDifferes();
        Distribue(0, 0, std::string(), 0);
        // The application handler shows what stopped the reading; the curves read stay.
        if (erreur) std::rethrow_exception(erreur);
        return false;
    }
    fEcrasementOk = EstNatif(NomFichier);
    FIdentiteDocument = suivi.Identite;
    FCheminIdentite = NomFichier;
    const bool inhibeEntrees = VerificationCarteDuDocument(texte);
    fLectureEnCours = true;
    // The user sensors and units of the document join the user's own; a failure loses nothing, and
    // nothing is taken from a damaged block. Their lists read a file: they are given one in memory that
    // holds only their block, already read, rather than the document, which they would walk again up
    // to its end on the window's thread.
    try {
        if (ComPtr<ICapteurs> capteurs = controle.BlocEndommage(TagCapteursUtilisateur) || capteursDocument.empty()
                                             ? ComPtr<ICapteurs>()
                                             : FHub->FManagerCapteur())
            fichierdocument::ChargeCommeFichier(capteursDocument, [&](const std::string& f) { OleCheck(capteurs->ChargeFichier(f)); });
    } catch (const std::exception&) {
    }
    std::string erreurs = controle.Echecs + FHub->Lire(texte);
    if (texte.find(std::string("<") + TagFicheGrecque + " FICHE ") != std::string::npos) {
        try {
            // The window is made only when the document shows it.
            FParametreFicheGrecque.Init();
            FParametreFicheGrecque.SetDataXML(std::string(TagFicheGrecque) + " FICHE", texte);
            if (FParametreFicheGrecque.Visible || FicheLettreGrecqueCreee())
                LirePositionFiche(*FicheLettreGrecque(), FParametreFicheGrecque, texte, TagFicheGrecque, false);
        } catch (const std::exception&) {
            erreurs += MsgLaFicheLettresGrecques() + "\r\n";
        }
    }
    if (FManagerPlanDeTravail) {
        if (texte.find(std::string("<") + TManagerPlanDeTravail::Tag + " ") == std::string::npos) {
            // A document without a window layout shows one graph, as a new document does.
            try {
                FManagerPlanDeTravail->AjouterFenetre(TF_Graphique, true);
                FManagerPlanDeTravail->MosaiqueAuto();
            } catch (const std::exception&) {
            }
        } else {
            try {
                FManagerPlanDeTravail->SetDataXML(TManagerPlanDeTravail::Tag, texte);
                // Axis bounds brought into range are listed under the windows' line.
                const std::string& corrections = FManagerPlanDeTravail->CorrectionsLecture();
                if (!corrections.empty())
                    erreurs += LigneCorrigee(MsgLesFenetres(), corrections);
                else if (FManagerPlanDeTravail->ElementsIgnores() > 0)
                    erreurs += MsgLesFenetres() + "\r\n";
            } catch (const std::exception&) {
                erreurs += MsgLesFenetres() + "\r\n";
            }
        }
    }
    // The synchronised capture reads the recording kept beside the document (a failure is no fault).
    if (IFicheAvancePlan* avance = FManagerPlanDeTravail ? FManagerPlanDeTravail->FicheAvancePlan() : nullptr) {
        try {
            avance->LireFichier(NomFichier);
        } catch (const std::exception&) {
        }
    }
    {
        // A window whose damaged block was listed already is not listed again by its own read.
        std::istringstream fenetres(GestionFiche().Lire(texte));
        for (std::string ligne; std::getline(fenetres, ligne);)
            if (controle.Echecs.find(ligne + "\n") == std::string::npos) erreurs += ligne + "\n";
    }
    // Nothing is taken from a damaged block (an unclosed one still holds its windows' tags); an empty
    // block makes no window.
    if (!controle.BlocEndommage(TManagerMesureAuto::Tag) &&
        (ManagerMesureAutoExistant() || texte.find("<MESURE AUTO ") != std::string::npos))
        erreurs += ManagerMesureAuto().LireDocument(texte);
    if (inhibeEntrees && FHub->FManagerAcquisition) {
        // Recorded with another card: the document's curves are not tied to this card's inputs.
        try {
            OleCheck(FHub->FManagerAcquisition->Clear());
        } catch (const std::exception&) {
        }
    }
    if (FControleAcquisition) {
        erreurs += FControleAcquisition->Lire(texte, inhibeEntrees);
        try {
            FControleAcquisition->AfterOpen();
        } catch (const std::exception&) {
        }
    }
    FParametreDiversPirox.VersionDuDernierFichierLu.clear();
    try {
        FParametreDiversPirox.SetDataXML(TParametreDiversPirox::Tag, texte);
    } catch (const std::exception&) {
    }
    try {
        if (ComPtr<IUnites> unites = controle.BlocEndommage(TagUnitesUtilisateur) || unitesDocument.empty()
                                         ? ComPtr<IUnites>()
                                         : FHub->FManagerUnite())
            fichierdocument::ChargeCommeFichier(unitesDocument, [&](const std::string& f) { OleCheck(unites->ChargeFichier(f)); });
    } catch (const std::exception&) {
    }
    if (!erreurs.empty()) {
        // Read with damaged blocks: the original file is never replaced without a question.
        fEcrasementOk = false;
        TQuestionneur::Informe(TTypeDialogue::Erreur, MsgImpossibleDeLire() + "\r\n" + erreurs);
    }
    DocumentLuPlatine(*this);
    MAJTitre();
    // The notifications queued by the reading belong to it: replayed while it is still under way,
    // they show the document (the curve list among others) and leave it unmodified.
    RejoueMessagesDifferes();
    fSauvegardeOk = true;
    Distribue(0, 0, std::string(), 0);
    return true;
}

bool TFicheMainBase::VerificationCarteDuDocument(const std::string& texte) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    if (!FControleAcquisition || !r || !r->FDEFINE_Carte || r->FDEFINE_GKORDAVI) return false;
    // Only the card's name and the recorded sensors are read from the acquisition library's block.
    TClass_ManagerAcquisition bloc;
    try {
        bloc.SetDataXML(TParametreAcquisition::TagManager, texte);
    } catch (const std::exception&) {
    }
    fichierdocument::TCarteChargee carte;
    carte.Chargee = outilscarte::Carte() != nullptr;
    if (carte.Chargee) {
        carte.Presente = outilscarte::Presente();
        if (const std::optional<TInfos> infos = outilscarte::Infos()) {
            carte.Nom = infos->Nom;
            carte.NombreEntrees = std::min<int32_t>(infos->NombreEntree, 16);
        }
        const TIndexCarte type = IndexCarteCourante();
        carte.NumeroteDepuisUn = type == IC_KaltoQ7 || type == IC_KaltoQ7B || type == IC_KaltoZELK;
        if (type == IC_KaltoQ7 || type == IC_KaltoQ7B)
            carte.PositionsCapteurs = {4, 5, 6, 7};
        else if (type == IC_KaltoRX4)
            carte.PositionsCapteurs = {0, 5, 2, 7};
        const int32_t famille = type == IC_KaltoRX4 ? IC_KaltoPCI : type == IC_KaltoQ7BT ? IC_KaltoQ7 : type;
        ComPtr<ICapteurs> capteurs = FHub->FManagerCapteur();
        carte.CapteurMateriel = [capteurs](int32_t materiel, std::string& nom, std::string& reference) {
            ComPtr<ICapteur> c;
            if (capteurs) OleCheck(capteurs->RetrouveCapteurMateriel(materiel, WB_TRUE, c.Put()));
            if (!c) return false;
            OleCheck(c->Get_Nom(&nom));
            OleCheck(c->Get_Reference(&reference));
            return true;
        };
        carte.CapteurUtilisateur = [capteurs, famille](int32_t numero, std::string& nom) {
            int32_t n = 0;
            if (capteurs) OleCheck(capteurs->Get_NbCapteurListe(2, &n));
            if (!capteurs || numero < 0 || numero >= n) return false;
            ComPtr<ICapteur> c;
            OleCheck(capteurs->Get_CapteurListe(numero, 2, famille, c.Put()));
            if (!c) return false;
            OleCheck(c->Get_Nom(&nom));
            return true;
        };
    }
    fichierdocument::TVerificationCarte v;
    try {
        v = fichierdocument::VerifieCarte(
            carte, bloc.NomCarte, fichierdocument::TCapteursFichier::Depuis(bloc.ListeIDFCapteurTexte()));
    } catch (const std::exception&) {
        return false;
    }
    if (carte.Chargee) {
        TParametreAcquisition& p = FControleAcquisition->Parametre();
        for (size_t i = 0; i < p.TableauCptUser.size(); ++i)
            p.TableauCptUser[i] = i < v.TableauCptUser.size() ? v.TableauCptUser[i] : -1;
        p.NomEntreeEnAbscisseFichier.clear();
    }
    if (!v.Message.empty()) TQuestionneur::Informe(TTypeDialogue::Information, v.Message);
    return v.InhibeEntrees;
}

void TFicheMainBase::Nouveau() {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    IManagerAcquisition* m = r && r->FDEFINE_Carte && FHub ? FHub->FManagerAcquisition.Get() : nullptr;
    WordBool detectionService = WB_FALSE;
    const bool detectionCapteur = r && r->FDetectionCapteur;
    FDetectionAutoriser = false;
    if (m) {
        OleCheck(m->Get_DetectionCapteurActive(&detectionService));
        OleCheck(m->Set_DetectionCapteurActive(WB_FALSE));
        r->FDetectionCapteur = false;
    }
    struct Fin {
        TFicheMainBase& f;
        TConfiguration_Fonction_Reseau* r;
        IManagerAcquisition* m;
        WordBool service;
        bool capteur;
        ~Fin() {
            if (m) {
                m->Set_DetectionCapteurActive(service);
                r->FDetectionCapteur = capteur;
            }
            f.FDetectionAutoriser = DetectionCapteurAutorisee();
        }
    } fin{*this, r, m, detectionService, detectionCapteur};
    Init(true, false);
}

void TFicheMainBase::Init(bool aTotalite, bool /*Msg*/) {
    fInitEnCours = true;
    fMosaiqueEnCours = false;
    struct Fin {
        TFicheMainBase& f;
        bool detection;
        ~Fin() {
            f.fInitEnCours = false;
            f.FDetectionAutoriser = detection;
        }
    } fin{*this, FDetectionAutoriser};
    RelanceMiniChronometre();
    FDetectionAutoriser = false;
    if (aTotalite) {
        if (!fSauvegardeOk && !VerificationEnregistrement()) return;
        NomFichier.clear();
        fEcrasementOk = false;
        MAJTitre();
    }
    auto garde = [](const std::function<void()>& etape) {
        try {
            etape();
        } catch (const std::exception&) {
        }
    };
    garde([this] {
        if (!FManagerPlanDeTravail) return;
        FManagerPlanDeTravail->Clear();
        ClasseurFenetre->blockSignals(true);
        while (ClasseurFenetre->count() > 0) ClasseurFenetre->removeTab(0);
        ClasseurFenetre->blockSignals(false);
        fLiaisonClasseurFenetre.Clear();
    });
    if (aTotalite)
        garde([this] {
            if (!FManagerPlanDeTravail) return;
            FManagerPlanDeTravail->AjouterFenetre(TF_Graphique, true);
            FManagerPlanDeTravail->MosaiqueAuto();
        });
    garde([] { GestionFiche().Init(); });
    garde([] {
        if (TManagerMesureAuto* m = ManagerMesureAutoExistant()) m->Init();
    });
    if (FControleAcquisition) garde([this] { FControleAcquisition->Nouveau(); });
    garde([this] { AvantNouveauDocumentPlatine(*this); });
    garde([this] { FHub->Clear(); });
    garde([this, aTotalite] { NouveauDocumentPlatine(*this, aTotalite); });
    garde([] {
        if (TFicheLettreGrecque* grec = FicheLettreGrecqueCreee()) grec->hide();
    });
    // A document read with the parameter panel rolled up must not leave the new one without it.
    garde([this] { PanneauParametre->setVisible(true); });
    garde([this] { FParametreDiversPirox.VersionDuDernierFichierLu.clear(); });
    if (aTotalite) garde([this] { Distribue(0, 0, std::string(), 0); });
    // What the reset queued is part of it: replayed now, it leaves the document unmodified.
    RejoueMessagesDifferes();
    fSauvegardeOk = true;
}

void TFicheMainBase::Activer(bool Etat) {
    menuBar()->setEnabled(Etat);
    if (TIcone* barre = BarreIcones(); barre && barre->Panneau()) barre->Panneau()->setEnabled(Etat);
    FZoneTravail->setEnabled(Etat);
    PanneauParametre->setEnabled(Etat);
    statusBar()->setFocus();
    EtatPourCanClose = Etat;
}

namespace {
// How long a work asked to stop by a quit has to end before the window closes under it.
constexpr std::chrono::milliseconds kDelaiArretTravail{3000};
// How long the event loops may take to return once the close is accepted.
constexpr std::chrono::milliseconds kDelaiFinBoucles{3000};
// The window no longer serving its events this long while a quit waits: the process ends.
constexpr std::chrono::milliseconds kDelaiSansEvenements{10000};
} // namespace

bool TFicheMainBase::TravailEnCours() const {
    return AcqusitionEnCours || !EtatPourCanClose || PompesEnCours() > 0 || TravailEnFondEnCours();
}

void TFicheMainBase::QuitteApresTravail() {
    // The work stops as on Escape.
    DemandeArretProgramme();
    if (!FAttenteFinTravail) {
        FAttenteFinTravail = new QTimer(this);
        FAttenteFinTravail->setInterval(50);
        connect(FAttenteFinTravail, &QTimer::timeout, this, [this] {
            const bool enCours = TravailEnCours();
            if (enCours && std::chrono::steady_clock::now() < FFinAttenteTravail) {
                finprogramme::Arme(kDelaiSansEvenements);
                return;
            }
            FAttenteFinTravail->stop();
            FFermetureSurTravail = enCours;
            close();
            FFermetureSurTravail = false;
        });
    }
    if (FAttenteFinTravail->isActive()) return;
    FFinAttenteTravail = std::chrono::steady_clock::now() + kDelaiArretTravail;
    FAttenteFinTravail->start();
    finprogramme::Arme(kDelaiSansEvenements);
}

void TFicheMainBase::closeEvent(QCloseEvent* e) {
    if (fFermetureEnCours) {
        e->ignore();
        return;
    }
    // Quitting ends the program, a run or a computation under way too: the work stops first, so that
    // the question about unsaved work comes once the document holds what it did.
    if (TravailEnCours() && !FFermetureSurTravail) {
        QuitteApresTravail();
        e->ignore();
        return;
    }
    if (FAttenteFinTravail) FAttenteFinTravail->stop();
    // A question may be asked now: it waits for the user.
    finprogramme::Desarme();
    if (!fSauvegardeOk) {
        bool accepte = false;
        Execute([&] { accepte = VerificationEnregistrement(); });
        if (!accepte) {
            e->ignore();
            return;
        }
    }
    fLectureEnCours = true;
    fFermetureEnCours = true;
    if (FFermetureSurTravail) {
        // The work still runs under this call: what it uses stays until the process ends.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this) w->hide();
    } else {
        FermeturePlatine();
        LibereGestionFiche();
        LibereManagerMesureAuto();
        FManagerPlanDeTravail.reset();
        FicheLettreGrecque(true);
        FicheDetectionCapteur(true);
    }
    finprogramme::FermetureAcceptee(kDelaiFinBoucles);
    e->accept();
}

void TFicheMainBase::Distribue(int32_t p1, int32_t p2, const std::string& p3, int32_t type) {
    if (type >= 1 && type <= 5 && !fLectureEnCours && !fInitEnCours) fSauvegardeOk = false;
    FDispatcheur->Distribue(p1, p2, p3, type);
}

int32_t TFicheMainBase::MessageDlg(const std::string& texte, int32_t typeDialogue, uint32_t choix) {
    const TTypeDialogue t = typeDialogue >= 0 && typeDialogue <= 4 ? static_cast<TTypeDialogue>(typeDialogue)
                                                                    : TTypeDialogue::Personnalise;
    return TQuestionneur::Demande(t, texte, choix);
}

bool TFicheMainBase::InputQuery(const std::string& titre, const std::string& invite, std::string& valeur) {
    return TQuestionneur::DemandeTexte(titre, invite, valeur);
}

void TFicheMainBase::AfficheErreur(const std::string& message) {
    TQuestionneur::Informe(TTypeDialogue::Erreur, message);
}

void TFicheMainBase::AfficheMessage(const std::string& texte) {
    TQuestionneur::Informe(TTypeDialogue::Information, texte);
}

IAffichages* TFicheMainBase::Affichages() {
    if (!FHub) return nullptr;
    ComPtr<IAffichages> a = FHub->FManagerAffichage();
    return a.Get(); // the document keeps its manager alive
}

void TFicheMainBase::TraiteMessagesEnAttente() { QCoreApplication::processEvents(); }

uint64_t TFicheMainBase::TickCount() {
    static QElapsedTimer depart = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<uint64_t>(depart.elapsed());
}

void TFicheMainBase::TraiterAction(const std::string& action) {
    // The menu item of that name does its own action when the menu has it.
    const QString nom = QString::fromStdString(action);
    for (QAction* a : menuBar()->findChildren<QAction*>())
        if (a->objectName() == nom) {
            if (a->isEnabled()) a->trigger();
            return;
        }
    if (action == "NouvelleFenetre1" && FManagerPlanDeTravail) {
        FManagerPlanDeTravail->AjouterFenetre(TF_Graphique, true);
        FManagerPlanDeTravail->MosaiqueAutoSiUtile();
    }
}

void TFicheMainBase::AfficheStatut(const std::string& texte) {
    // The idle work writes the same text at every pass: an unchanged text must not wake the loop.
    const QString t = QString::fromStdString(texte);
    if (statusBar()->currentMessage() != t) statusBar()->showMessage(t);
}

void TFicheMainBase::CourbeModifier(const std::string& courbe) { GestionFiche().CourbeModifier(courbe); }
void TFicheMainBase::AfficheJauge(int32_t valeur, bool changerVisibilite, bool visible) {
    if (!bsSkinGaugeAcquisition) return;
    bsSkinGaugeAcquisition->setValue(std::clamp(valeur, bsSkinGaugeAcquisition->minimum(), bsSkinGaugeAcquisition->maximum()));
    if (changerVisibilite) bsSkinGaugeAcquisition->setVisible(visible);
}

void TFicheMainBase::MoteurCalculNbPointDefaut(int32_t n) {
    // A run that recorded nothing leaves the count the formulas had.
    if (n <= 0) return;
    ComPtr<IMoteurCalcul> moteur;
    if (TGestionObjetCOM* objets = GestionObjetCOM()) moteur = objets->fMoteurCalcul;
    if (!moteur && FHub && FHub->FTraitement) OleCheck(FHub->FTraitement->CoMoteurCalcul(moteur.Put()));
    if (moteur) OleCheck(moteur->Set_NbPointDefaut(n));
}

bool TFicheMainBase::TableauDeBordExiste() { return TableauDeBordOuvert(); }
void TFicheMainBase::DemandeMAJTableauDeBord() { ActualiseTableauDeBord(); }
void TFicheMainBase::MAJTableauDeBord() { ActualiseTableauDeBord(); }
void TFicheMainBase::AffichageModifie(bool acquisition, int32_t point, bool afficher) {
    if (TManagerMesureAuto* m = ManagerMesureAutoExistant()) m->AffichageModifie(acquisition, point, afficher);
}
void TFicheMainBase::NouveauPointMesuresAuto(int32_t point, const std::string& courbe) {
    if (TManagerMesureAuto* m = ManagerMesureAutoExistant()) m->NouveauPoint(courbe, point);
}
void TFicheMainBase::VerifieCourbe() {
    if (TManagerMesureAuto* m = ManagerMesureAutoExistant()) m->VerifieCourbe();
}
void TFicheMainBase::VerifCourbe(const std::string& courbe) { GestionFiche().VerifCourbe(courbe); }
void TFicheMainBase::VerifieNomCourbe() { GestionFiche().VerifieNomCourbe(); }
void TFicheMainBase::TableurMAJ() {
    // End of an acquisition: the spreadsheet's cell formulas are computed again.
    if (FHub)
        if (ComPtr<ITableur> t = FHub->FManagerFormule()) OleCheck(t->MAJ());
}

void TFicheMainBase::RejoueMessagesDifferes() {
    if (!FHub || !FHub->fManagerMessage) return;
    TCallBackEdition& rappel = *FHub->fManagerMessage;
    try {
        rappel.AvertirProgramme(0, 0, "EXECUTE", 0);
    } catch (const std::exception& e) {
        // Shown once: the same notifications replayed at every idle pass would fail again and
        // again, so they are dropped here.
        rappel.BoucleMessageAttente.Tampon.clear();
        rappel.BoucleMessageAttente.ListeParam3.clear();
        AfficheErreur(e.what());
    }
}

bool TFicheMainBase::AvecCarte() {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    return r && r->FDEFINE_Carte;
}

void TFicheMainBase::AfficheTexteRepos() {
    if (FControleAcquisition) FControleAcquisition->AfficheTexteRepos();
}

bool TFicheMainBase::ModuleMoteur() { return FControleAcquisition && FControleAcquisition->FrameKORDAVI(); }

void TFicheMainBase::LitEtatModuleMoteur() {
    try {
        if (FControleAcquisition) FControleAcquisition->LitEtatModuleMoteur();
    } catch (const std::exception&) {
        // A board that does not answer now is asked again at the next idle moment.
    }
}

void TFicheMainBase::DeplaceLesPointLoiCouple(const std::string& texte) {
    Execute([&] {
        if (FControleAcquisition) FControleAcquisition->DeplaceLesPointLoiCouple(texte);
    });
}

void TFicheMainBase::SetDetectionAutoriser(bool Value) {
    FDetectionAutoriser = Value;
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    if (r && r->FDEFINE_Carte && FHub && FHub->FManagerAcquisition)
        Execute([&] { OleCheck(FHub->FManagerAcquisition->Set_DetectionCapteurActive(Value ? WB_TRUE : WB_FALSE)); });
}

bool TFicheMainBase::DetectionPermise() {
    return FDetectionAutoriser && DetectionCapteurAutorisee();
}

void TFicheMainBase::ChercheCapteur() {
    Execute([this] {
        if (FHub && FHub->FManagerAcquisition) OleCheck(FHub->FManagerAcquisition->ChercheCapteur());
    });
}

bool TFicheMainBase::ApplicationActive() {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

namespace {
// What the work plan reads of the acquisition panel to give the graphs the run's range.
class TPanneauPourPlan final : public IPanneauAcquisitionPlan {
public:
    TFrameAcquisition* Frame = nullptr;
    bool ModeXY() override { return Frame->IsModeXYSelectionne(); }
    int IndexAbscisseXY() override { return Frame->bsSkinComboBoxAbscisse->currentIndex() + 1; }
    double DureeTotale() override {
        TbsSkinTempsEdit* e = Frame->EditDureeTotal;
        return e->Valide() && !e->text().trimmed().isEmpty() ? e->Value() : NaNPirox;
    }
    bool PreTriggerVisible() override {
        return !Frame->PanelSynchro->isHidden() && !Frame->bsSkinComboBoxPreTrig->isHidden();
    }
    int SourceDeclenchement() override { return Frame->ComboBoxSynchro->currentIndex(); }
    int IndexPreTrigger() override { return Frame->bsSkinComboBoxPreTrig->currentIndex(); }
};
} // namespace

void TFicheMainBase::CreationPlanDeTravail() {
    auto splash = [](const std::string& t, bool point) {
        if (TFicheSplachScreenPirox* s = FicheSplachScreenExistante()) point ? s->Point() : s->MAJCommentaire(t);
    };
    splash(i18n::_("Création du plan de travail"), false);
    TManagerPlanDeTravail::TEnvironnement env;
    env.Fond = FZoneTravail;
    env.ClasseurFenetre = ClasseurFenetre;
    env.Liaison = &fLiaisonClasseurFenetre;
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    env.AvecAvance = r && r->Capture_Video();
    env.FenetreGraphiqueMouvante = r && r->GetValueBoolean(Fct_FenetreGraphiqueMouvante);
    env.Avancement = [splash] { splash(std::string(), true); };
    env.LectureEnCours = [this] { return fLectureEnCours; };
    env.BoiteParametreFermee = [this] { return !PanneauParametre->isVisible() && isVisible(); };
    env.SetBoiteParametreFermee = [this](bool ferme) { PanneauParametre->setVisible(!ferme); };
    env.GeometriePrincipale = [this] { return geometry(); };
    env.AvecCarte = [this] { return AvecCarte(); };
    env.AcquisitionEnCours = [this] { return AcquisitionEnCours(); };
    env.CourbesLieesAuxEntrees = [this] {
        std::string t;
        if (FHub && FHub->FManagerAcquisition) OleCheck(FHub->FManagerAcquisition->FournirIDFCourbeLieeEntreeEx(true, &t));
        return t;
    };
    env.NomsEntreesActives = [this] {
        std::string t;
        if (FHub && FHub->FManagerAcquisition) OleCheck(FHub->FManagerAcquisition->FournirNomEntreeActive(&t));
        return t;
    };
    auto panneau = std::make_shared<TPanneauPourPlan>();
    env.PanneauAcquisition = [this, panneau]() -> IPanneauAcquisitionPlan* {
        panneau->Frame = FControleAcquisition ? FControleAcquisition->FrameAcquisition() : nullptr;
        return panneau->Frame ? panneau.get() : nullptr;
    };
    FManagerPlanDeTravail = std::make_unique<TManagerPlanDeTravail>(env);
    FManagerPlanDeTravail->AjouterFenetre(TF_Graphique, true);
    if (TEnvironnementFenetres::MAJFenetreDispo) TEnvironnementFenetres::MAJFenetreDispo();
    splash(std::string(), true);
    splash(i18n::_("Chargement du skin"), false);
    ChargerSkin();
    // The Greek-letter menu for the automatic measures made already; made later, they get it when made.
    if (TManagerMesureAuto* m = ManagerMesureAutoExistant()) m->AppliqueFontGrecque();
    FrameListeCourbes1->fListeDetailCourbe->Resize();
}

void TFicheMainBase::ChargerSkin() {
    const TNomsProcessus& noms = NomsConfigurations();
    TConfiguration_Fonction_Local* local = Configuration_Fonction_Local();
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    TContexteSkin c;
    c.RepertoireSkin =
        local && !local->Repertoire_Skin().empty() ? local->Repertoire_Skin() : noms.RepertoireSkin;
    c.RepertoireExe = noms.RepertoireExe;
    c.NomSkin = r ? r->FNomSkin : std::string();
    c.ListeSkinsValides = SkinsValides();
    c.PremierSkinDeListe = c.ListeSkinsValides.substr(0, c.ListeSkinsValides.find_first_of("\r\n"));
    c.ModeSkin = ModeSkin();
    c.EnregistreNomSkin = [r](const std::string& nom) {
        if (r) r->SetNomSkin(nom);
    };
    const std::string chemin = CheminFichierSkin(c);
    const TFeuillesSkin feuilles = ChargeFeuillesSkin(chemin);
    // Input 3's button wears its own element on the Q7 box, but for the QXL skin.
    if (r && r->FDEFINE_Carte && FControleAcquisition)
        if (TFrameAcquisition* f = FControleAcquisition->FrameAcquisition()) {
            QPushButton* entree3 = f->PanelEA[3];
            entree3->setProperty("elementSkin",
                                 ElementSkinEntree3(local ? local->TypeCarte() : IC_Aucune, ModeSkin(), chemin));
            entree3->style()->unpolish(entree3);
            entree3->style()->polish(entree3);
        }
    FFeuilleSkin = feuilles.Fiche;
    FFeuilleDialogue = feuilles.Dialogue;
    FFeuilleOutils = feuilles.Outils;
    AppliqueSkin(*this, FFeuilleSkin);
    // The work-plan windows are children of this window and follow it; the tool windows that exist
    // take the new skin now.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TFicheBaseSkin*>(w)) AppliqueSkin(*f, f->SkinOutils ? FFeuilleOutils : FFeuilleDialogue);
}

IPlanDeTravailNotifie* TFicheMainBase::PlanDeTravail() { return FManagerPlanDeTravail.get(); }

void TFicheMainBase::LanceMosaiqueAuto() {
    // Not while a document is read, nor from inside a tiling (its windows' moves come back here).
    if (!FManagerPlanDeTravail || fLectureEnCours || fMosaiqueEnCours) return;
    fMosaiqueEnCours = true;
    struct Fin {
        bool& enCours;
        ~Fin() { enCours = false; }
    } fin{fMosaiqueEnCours};
    FManagerPlanDeTravail->MosaiqueAutoSiUtile();
}

void TFicheMainBase::RafraichirListeCourbes() {
    if (FrameListeCourbes1 && !fFermetureEnCours) FrameListeCourbes1->fListeDetailCourbe->Rafraichir();
}

bool TFicheMainBase::eventFilter(QObject* o, QEvent* e) {
    if (FZoneTravail && o == FZoneTravail->viewport() && e->type() == QEvent::Resize && FManagerPlanDeTravail &&
        !fFermetureEnCours)
        FManagerPlanDeTravail->AppliquerRatioAuxFenetres();
    return QMainWindow::eventFilter(o, e);
}

// The acquisition panel's answers to the dispatcher (nothing without the panel).
double TFicheMainBase::DureeEchantillonnage() {
    return FControleAcquisition ? FControleAcquisition->DureeEchantillonnage() : 0;
}
int32_t TFicheMainBase::TypeCadencementActuel() {
    TFrameAcquisition* f = FControleAcquisition ? FControleAcquisition->FrameAcquisition() : nullptr;
    return f ? f->TypeCadencementActuel(false) : 0;
}
bool TFicheMainBase::ModeXYActif() {
    TFrameAcquisition* f = FControleAcquisition ? FControleAcquisition->FrameAcquisition() : nullptr;
    return f && f->ModeXYActif();
}
bool TFicheMainBase::IsModeXYSelectionne() {
    TFrameAcquisition* f = FControleAcquisition ? FControleAcquisition->FrameAcquisition() : nullptr;
    return f && f->IsModeXYSelectionne();
}
void TFicheMainBase::LireParametreAcquisition() {
    if (TFrameAcquisition* f = FControleAcquisition ? FControleAcquisition->FrameAcquisition() : nullptr)
        f->LireParametreAcquisition();
}
void TFicheMainBase::Selectunite() {
    if (TFrameAcquisition* f = FControleAcquisition ? FControleAcquisition->FrameAcquisition() : nullptr) f->Selectunite();
}
void TFicheMainBase::MAJ_CourbeEmise() {
    if (TFrameEmission* f = FControleAcquisition ? FControleAcquisition->FrameEmission() : nullptr) f->MAJ_CourbeEmise();
}
void TFicheMainBase::RafraichirPopupSortie() {
    if (TFrameEmission* f = FControleAcquisition ? FControleAcquisition->FrameEmission() : nullptr)
        f->RafraichirPopupSortie();
}

void TFicheMainBase::AfficheDetectionCapteur(const std::string& capteurs) {
    TFicheDetectionCapteur::Execute(capteurs);
}

void TFicheMainBase::AfficheProprieteDe(const std::string& courbe) {
    if (TFicheProprieteCourbe* f = TFicheProprieteCourbe::Instance()) f->AfficheProporieteDe(courbe);
}

void TFicheMainBase::MAJ_Selection() {
    MAJ_SelectionModelisation();
    MAJ_SelectionFFT();
    if (TManagerMesureAuto* m = ManagerMesureAutoExistant()) m->MAJ_selection();
}

void TFicheMainBase::CalculAutomatiqueFFT() {
    ::CalculAutomatiqueFFT();
}

bool TFicheMainBase::AnimationMoteurVisible() {
    TFicheBaseSkin* f = GestionFiche().Existante(29);
    return f && f->isVisible();
}

void TFicheMainBase::AnimationMoteurEtatSuivant() {
    auto* f = dynamic_cast<TFicheAnimationMoteur*>(GestionFiche().Existante(29));
    if (!f) return;
    TFrameKORDAVI* k = FControleAcquisition ? FControleAcquisition->FrameKORDAVI() : nullptr;
    f->Etat(k ? k->fournirEtatSuivant() : 0);
}

void TFicheMainBase::ExecuterCalcul() {
    if (TFicheCalcul* f = FicheCalculPlan()) f->ExecuterCalcul();
}

void TFicheMainBase::AfficheResultatLigne(int32_t ligne, const std::string& texte) {
    if (TFicheCalcul* f = FicheCalculPlan()) f->AfficheResultatLigne(ligne, texte);
}
