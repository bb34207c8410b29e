// The program's main window: the document (new, open, save), the hub of the service libraries, the
// dispatch of document notifications to the windows, the close query, idle work and error reports.
#pragma once

#include "app/main/controleacquisition.h"
#include "app/main/erreursapplication.h"
#include "core/program/dispatch/dispatcheurnotifications.h"
#include "core/program/document/fichierdocument.h"
#include "core/program/gestionmanager.h"
#include "core/program/hotecallback.h"
#include "core/program/nomsprocessus.h"
#include "core/program/parametrediverspirox.h"
#include "core/program/parametrefenetre.h"
#include "core/program/plandetravail/liaisonclasseurfenetre.h"

#include <QMainWindow>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QFileDialog;
class QProgressBar;
class QTimer;
class TPanneauHorloge;
class QMdiArea;
class QMenu;
class QTabBar;
class TBroadCast;
class TFrameListeCourbes;
class TMenuPrincipal;
class TTraducteurSkin;
class TManagerPlanDeTravail;

// File dialogs of the main window (tests install their own answers).
struct TDialoguesFichier {
    // The name chosen in the save dialog (empty: cancelled).
    static inline std::function<std::string(const std::string& dossier, const std::string& nom)> Enregistrer;
    // The name chosen in the open dialog (empty: cancelled).
    static inline std::function<std::string(const std::string& dossier)> Ouvrir;
    // The types of a dialog from a filter "description|patterns|description|patterns...": one
    // entry per description, the patterns added in brackets only when it does not show them.
    static QStringList Types(const std::string& filtre);
    // The name with the suffix (".pirox") when its file name has no extension at all.
    static std::string AvecSuffixe(const std::string& nom, const std::string& suffixe);
    // The program's own open or save dialog, in the program's language (the standard buttons too).
    static std::unique_ptr<QFileDialog> Cree(QWidget* parent, bool ouvrir, const std::string& dossier,
                                             const std::string& filtre);
};

class TFicheMainBase : public QMainWindow, public THoteCallBack, public IProgrammeNotifie, public IHoteInactif {
    Q_OBJECT
public:
    // Creates the hub (the service libraries) and everything the window holds; the hub's failure
    // propagates.
    TFicheMainBase();
    ~TFicheMainBase() override;

    static TFicheMainBase* Instance();

    // Document (new, open, save).
    bool Save(const std::string& aNomFichier, bool aEcrasementOk);
    bool Open(const std::string& aNomFichier);
    void Init(bool aTotalite, bool Msg);
    // The menu "Nouveau": the reset with every sensor look-up held off meanwhile.
    void Nouveau();
    bool VerificationEnregistrement();
    std::string CheminDeTravail() const;
    // Runs a user action: an error is reported by the application handler.
    void Execute(const std::function<void()>& action);

    void Activer(bool Etat);
    // The main menu (its table of items).
    TMenuPrincipal* MenuPrincipal() const { return FMenuPrincipal; }
    // Applies the options to the window: (false, true) at creation, (true, false) at first show,
    // (false, false) after a card change and after the options window.
    void RepercuteOptionSurPirox(bool aInit, bool aNouveau);
    // "Options": behind the options password when the configuration asks for one.
    void ActionFicheOptions();
    // "Copie Graphique": the whole screen (the main window where the platform cannot grab it).
    void CopieEcranPressePapier();
    // The shared option file (unless the local options keep it on the network), and the local one;
    // their errors are ignored.
    void SaveOPT(const std::string& aAncienNomConfig = std::string());
    void SaveOPTLocal();
    // "Capture vidéo": the synchronised capture disconnected, else the running capture program
    // brought to front, else the capture program of the installation started.
    void CaptureVideoLogiciel();
    // The capture program's absolute path: "../CaptureVideo/CaptureVideo" from the program's folder.
    std::string ProgrammeCaptureVideo;
    // The component of the messages between the maker's running programs (set by the program).
    static inline TBroadCast* BroadCast = nullptr;
    // "Export Pirox": one item per running instance of the list (one line each, the instance's
    // name its third word), the submenu disabled without any; an item sends the document's curves.
    void MAJClientExportPirox(const std::string& listeClient);
    void ViderMenuExportPirox();
    void ExporterversPiroxClick(const std::string& nomInstance);
    // "Exporter vers Corvalin": the companion link's export with this window's arguments.
    virtual void ExportVersCorvalin();
    // The skin texts of Qt's own buttons and dialogs ("key=text" lines), replaced by the translated
    // ones at every change of language.
    QStringList ResStrings;
    void I18NChangeLangueEvent();
    // Switches the interface language at once (the debug panel's "fr", "en", "ar").
    void ChangeLangue(int code);
    // The debug panel (debug switch only): "1" an integer division error, "2" a test curve, "fr",
    // "en", "ar" the language at once.
    QWidget* PanneauDebug = nullptr;
    void CreePanneauDebug();
    void CreeDonneesTest();
    // Hidden expert flag (Ctrl+Shift+F8).
    static inline bool ModeExpert = false;
    // Before the first show: the work plan with one graph window, then the configured skin.
    void CreationPlanDeTravail();
    // Dresses the program's windows in the configured skin (the first valid one when it is gone).
    void ChargerSkin();
    const QString& FeuilleSkinCourante() const { return FFeuilleSkin; }
    const QString& FeuilleSkinDialogue() const { return FFeuilleDialogue; }
    const QString& FeuilleSkinOutils() const { return FFeuilleOutils; }
    TManagerPlanDeTravail* ManagerPlanDeTravail() const { return FManagerPlanDeTravail.get(); }
    QMdiArea* ZoneTravail() const { return FZoneTravail; }
    QTabBar* ClasseurFenetre = nullptr;
    // The parameter panel "Paramètres": the curve list, then the edition's frames.
    QWidget* PanneauParametre = nullptr;
    TFrameListeCourbes* FrameListeCourbes1 = nullptr;
    // The mini-chronometer at the right end of the menu bar, with its box "Décompte": the time since
    // the acquisition started, or, ticked, the time left of its total duration (never below zero).
    QWidget* PanneauMiniChronometre = nullptr;
    TPanneauHorloge* MiniChronometre = nullptr;
    QCheckBox* CaseDecompte = nullptr;
    QTimer* TimerMiniChronometre = nullptr;
    // The acquisition gauge of the status bar, hidden until an edition's run shows it.
    QProgressBar* bsSkinGaugeAcquisition = nullptr;
    void TimerMiniChronometreTimer();
    // Start at now, end at 0, shown again ("Nouveau").
    void RelanceMiniChronometre();
    TLiaisonClasseurFenetre fLiaisonClasseurFenetre;
    TGestionManager* GestionManager() const { return FHub.get(); }
    TDispatcheurNotifications& Dispatcheur() { return *FDispatcheur; }
    // The acquisition side (null in an edition without card).
    TControleAcquisition* ControleAcquisition() const { return FControleAcquisition.get(); }

    std::string NomFichier;
    // The file FCheminIdentite as this window last read or saved it: a save over it checks that no
    // other program changed it since.
    fichierdocument::TIdentiteFichier FIdentiteDocument;
    std::string FCheminIdentite;
    bool fSauvegardeOk = true;
    bool fEcrasementOk = false;
    bool fLectureEnCours = false;
    bool fMosaiqueEnCours = false; // an automatic tiling runs
    bool fInitEnCours = false;
    bool fFermetureEnCours = false;
    bool AcqusitionEnCours = false;
    bool fFlag_Acquisition = false;
    bool EtatPourCanClose = true;
    bool FDetectionAutoriser = false;
    // Allows the sensor look-up; with a card, the acquisition service's detection follows.
    void SetDetectionAutoriser(bool Value);
    bool ModePASAPASSansCarte = true;
    bool FLanceCalculAuto = false; // key Fct_LanceCalcul
    TParametreDiversPirox FParametreDiversPirox;
    // The help files, formed at creation for the language in force.
    TCheminsAide CheminsAide;
    // Help at a context number: the page "<n>.html" of the installed HTML help folder; a missing
    // page: "La page d'aide %d est introuvable.". "Aide de Pirox" is context 100.
    // fenetre: the window asking (by default the open modal window, else the active one).
    void AfficheAide(int contexte, QWidget* fenetre = nullptr);
    // After the first show: warns that the help of the language in force is not installed (not in
    // debug mode).
    void LiaisonAide();
    // Where no program can open the page: "Aucun programme ne peut ouvrir la page d'aide %s" with its
    // file. A dialog kept in front that asks for it leaves that layer first, so that the page opens in
    // front of it.
    void OuvrePage(int contexte, QWidget* fenetre);
    // Opens a page (the desktop's browser; replaced by tests).
    static inline std::function<bool(const std::string&)> OuvrePageAide;
    // Position and visibility of the Greek-letter window in the document.
    static constexpr const char* TagFicheGrecque = "BLOC-GREC";
    TParametreFenetre FParametreFicheGrecque;
    QStringList FichiersRecents;

    // THoteCallBack
    void Distribue(int32_t parametre1, int32_t parametre2, const std::string& parametre3,
                   int32_t typeDuMessage) override;
    bool AcquisitionEnCours() override { return AcqusitionEnCours || fFlag_Acquisition; }
    int32_t MessageDlg(const std::string& texte, int32_t typeDialogue, uint32_t boutons) override;
    bool InputQuery(const std::string& titre, const std::string& invite, std::string& valeur) override;
    void AfficheErreur(const std::string& message) override;
    void AfficheMessage(const std::string& texte) override;

    // IProgrammeNotifie
    IPlanDeTravailNotifie* PlanDeTravail() override;
    IAffichages* Affichages() override;
    void TraiteMessagesEnAttente() override;
    double DureeEchantillonnage() override;
    uint64_t TickCount() override;
    bool AFrameAcquisition() override { return FControleAcquisition && FControleAcquisition->FrameAcquisition(); }
    bool AFrameEmission() override { return FControleAcquisition && FControleAcquisition->FrameEmission(); }
    int32_t TypeCadencementActuel() override;
    bool ModeXYActif() override;
    bool IsModeXYSelectionne() override;
    void LireParametreAcquisition() override;
    void Selectunite() override;
    void MAJ_CourbeEmise() override;
    void RafraichirPopupSortie() override;
    void TraiterAction(const std::string& action) override;
    void MAJ_Selection() override;
    void AfficheStatut(const std::string& texte) override;
    // The status bar's acquisition gauge (a percentage): its value, and its visibility when asked.
    void AfficheJauge(int32_t valeur, bool changerVisibilite, bool visible) override;
    bool DetectionAutorisee() override { return FDetectionAutoriser; }
    bool FermetureEnCours() override { return fFermetureEnCours; }
    void LanceMosaiqueAuto() override;
    // The mini-chronometer starts with an acquisition (its display ticks every 100 ms).
    void DemarreMiniChronometre() override;
    bool TableauDeBordExiste() override;
    void DemandeMAJTableauDeBord() override;
    void MAJTableauDeBord() override;
    bool LanceCalculAuto() override { return FLanceCalculAuto; }
    // Notification 8: the sensor detection.
    void AfficheDetectionCapteur(const std::string& capteurs) override;
    void AfficheProprieteDe(const std::string& courbe) override;
    // The brake set-point takes the points dragged in a graph.
    void DeplaceLesPointLoiCouple(const std::string& texte) override;
    // The chronometer window exists and runs; its display refreshed.
    bool ChronometreActif() override;
    void TickChronometre() override;
    // The motor module's animation window (29) shown, and its next state from the module's frame.
    bool AnimationMoteurVisible() override;
    void AnimationMoteurEtatSuivant() override;
    void ExecuterCalcul() override;
    void AfficheResultatLigne(int32_t ligne, const std::string& texte) override;
    void CalculAutomatiqueFFT() override;
    void RafraichirListeCourbes() override;
    void CourbeModifier(const std::string& courbe) override;
    void VerifCourbe(const std::string& courbe) override;
    void VerifieNomCourbe() override;
    void AffichageModifie(bool acquisition, int32_t point, bool afficher) override;
    void NouveauPointMesuresAuto(int32_t point, const std::string& courbe) override;
    void VerifieCourbe() override;
    void TableurMAJ() override;
    // The calculation engine's default point count (curves without a source length).
    void MoteurCalculNbPointDefaut(int32_t n) override;

    // IHoteInactif
    bool HubCree() override { return FHub != nullptr; }
    void RejoueMessagesDifferes() override;
    bool AvecCarte() override;
    bool ApplicationActive() override;
    void AfficheTexteRepos() override;
    void VerifieCarte() override {
        if (FControleAcquisition) FControleAcquisition->SurveilleEtatCarte();
    }
    bool CartePresente() override { return FControleAcquisition && FControleAcquisition->CartePresente(); }
    bool DetectionPermise() override;
    void ChercheCapteur() override;
    // The stepper-motor module edition follows its board's switches.
    void LitEtatModuleMoteur() override;
    bool ModuleMoteur() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // A run, a computation or a reading serves the events under the code now running.
    bool TravailEnCours() const;
    // Quitting while work runs: the work is asked to stop, and the window closes once it has ended, or
    // after a bound even when it has not.
    void QuitteApresTravail();
    QTimer* FAttenteFinTravail = nullptr;
    std::chrono::steady_clock::time_point FFinAttenteTravail;
    bool FFermetureSurTravail = false;
    void CreeMenus();
    void AjouteFichierRecent(const std::string& nom);
    void MAJMenuRecents();
    void MAJTitre();
    bool EstNatif(const std::string& nom) const;
    void EcritDocument(const std::string& fichier);
    // The open's check of the card and sensors the document was recorded with: the message shown,
    // true when the inputs are to be inhibited (another card).
    bool VerificationCarteDuDocument(const std::string& texte);
    // The document's blocks and their failure lines.
    std::vector<fichierdocument::TBlocDocument> BlocsDocument() const;
    // Shows why a file of outside input is refused (true) before anything is touched.
    bool RefuseFichier(const std::string& nom);

    std::unique_ptr<TGestionManager> FHub;
    std::unique_ptr<TControleAcquisition> FControleAcquisition;
    std::unique_ptr<TDispatcheurNotifications> FDispatcheur;
    std::unique_ptr<TTravailInactif> FInactif;
    std::unique_ptr<TRefusVeille> FRefusVeille;
    std::unique_ptr<TManagerPlanDeTravail> FManagerPlanDeTravail;
    QMdiArea* FZoneTravail = nullptr;
    QMenu* FMenuRecents = nullptr;
    TMenuPrincipal* FMenuPrincipal = nullptr;
    std::unique_ptr<TTraducteurSkin> FTraducteurSkin;
    bool FPremierAffichage = true;
    QString FFeuilleSkin, FFeuilleDialogue, FFeuilleOutils;
};
