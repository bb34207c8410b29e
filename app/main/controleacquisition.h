// The acquisition side of the main window: the settings record, the acquisition panel and the
// output frame docked beside the work plan, the card preparation, the start of every timing type
// with the window disabled meanwhile, the program's own stop path, and the card changes.
#pragma once

#include "app/acquisition/hoteacquisition.h"
#include "app/main/preparationcarte.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QPushButton;
class QDockWidget;
class QStackedWidget;
class TChangementCarte;
class TFicheMainBase;
class TFrameAcquisition;
class TFrameEmission;
class TFrameStimulationNerf;
class TFrameConsigneMoteur;
class TFrameKORDAVI;
class TParametreAcquisition;

// A block read with values out of range: its line of the reading report, then one "   - " line per
// correction ("\r\n" between corrections); empty without corrections.
std::string LigneCorrigee(const std::string& ligne, const std::string& corrections);

// The runs of the acquisition library, one per timing type (tests put their own).
class TLancementAcquisition {
public:
    virtual ~TLancementAcquisition() = default;
    virtual void AutoSet();
    virtual int32_t Start();
    virtual void StartEvenementiel(int32_t abscisse, int32_t reference, double variation);
    virtual void StartMoindrePoint(double tolerance, double duree, int32_t entree, double niveau, int32_t sens);
    virtual void StartTRMS(double tolerance, double duree, int32_t entree, double niveau, int32_t type);
    virtual void PasAPas(int32_t nbClavier, const std::string& unites, int32_t abscisseInstrumentee, bool titrage,
                         const std::string& uniteAbscisse, const std::string& nomAbscisse);
};

// Asks the run in progress to stop, as Escape does; any window may call it.
void DemandeArretAcquisition();

class TControleAcquisition : public QObject, public THoteAcquisition {
    Q_OBJECT
public:
    explicit TControleAcquisition(TFicheMainBase& fiche);
    ~TControleAcquisition() override;

    TParametreAcquisition& Parametre() { return *fParametre; }
    TFrameAcquisition* FrameAcquisition() const { return fFrameAcquisition; }
    TFrameEmission* FrameEmission() const { return fFrameEmission; }
    // The nerve stimulation frame (editions with the nerve study only).
    TFrameStimulationNerf* FrameStimulationNerf() const { return fFrameStimulationNerf; }
    // The brake set-point frame (motor edition only).
    TFrameConsigneMoteur* FrameConsigneMoteur() const { return fFrameConsigneMoteur; }
    // The stepper-motor module frame (its edition only).
    TFrameKORDAVI* FrameKORDAVI() const { return fFrameKORDAVI; }
    // The module prepared for a run (board given the motor states when it is one).
    void PreparationAcquisitionKORDAVI();
    // Idle: the board's switches shown in the module frame (its commands disabled without a board).
    void LitEtatModuleMoteur();
    TChangementCarte& Carte() { return *fCarte; }
    TPreparationCarte& Preparation() { return fPreparation; }
    void SetLancement(std::unique_ptr<TLancementAcquisition> l) { fLancement = std::move(l); }

    // Starting.
    void ActionAcquisition(bool aForceTRMS);
    void ActionAcquisition_Ex(bool aForceTRMS);
    void PreActionAcquisition(bool aForceTRMS);
    void InActionAcquisition(bool aForceTRMS);
    void PostActionAcquisition();
    // The card programmed from the panel (outputs only for an emission).
    void PreparationAcquisition(bool SortieSeul);
    // The graphs following the acquisition take the panel's duration.
    void ModifierCalibrageAuto() override;
    void MAJTableauDeBord() override;
    // "Tableau de bord" enabled only with the panel, a present card, an active input (input 3 alone
    // does not count in frequency-meter mode) and true RMS off.
    void MAJMenuTableauDeBord();

    // Document.
    void Ecrire(const std::string& aNomFichier);
    // Reads the settings block (absent: nothing); the text of a failure, empty when read. With
    // inhibeEntrees (a document of another card) no input is made active.
    std::string Lire(const std::string& texte, bool inhibeEntrees = false);
    void Nouveau();
    // The edition's own blocks: written after the settings, read (failure lines returned), reset.
    void SaveSpecifique(const std::string& aNomFichier);
    std::string OpenSpecifique(const std::string& texte);
    void InitSpecifique();
    // After a document is read: the set-point frame prepares its outputs.
    void AfterOpen();
    // Points of the torque law dragged in a graph.
    void DeplaceLesPointLoiCouple(const std::string& texte);

    // First show and idle.
    void PremierAffichage();
    // The card engine's sampling period, µs (0 without card).
    double DureeEchantillonnage() const;
    void SurveilleEtatCarte();
    bool CartePresente() const;
    // Status text between runs.
    std::string TexteStatusBarre() const;
    void AfficheTexteRepos();

    // Window parts the card change touches.
    void MenuLogique(bool visible);
    void MenusModes(bool carte);
    bool ModePASAPASSansCarte() const;
    void SetModePASAPASSansCarte(bool v);
    // Options applied after a card change (the main window's whole application).
    void AppliqueOptions();
    // The handlers of "Acquisition TRMS" (and "Watt / Joule") and "Mode fréquencemètre".
    void AcquisitionTRMS1Click();
    void Modefrquencemtre1Click();
    void SurBranchement(int32_t type, bool branche);

    // THoteAcquisition
    bool LectureEnCours() const override;
    bool InitEnCours() const override;
    bool FermetureEnCours() const override;
    bool AcquisitionEnCours() const override;
    void DocumentModifie() override;
    bool ModeFrequencemetre() const override;
    void SetModeFrequencemetre(bool v) override;
    bool AcquisitionTRMSActif() const override;
    bool WattJouleActif() const override;
    bool DetectionAutorisee() const override;
    bool AvecFrameEmission() const override { return fFrameEmission != nullptr; }
    bool OngletSortieDisponnible() const override;
    void VerifSiSortieDispo() override;
    void MAJGBF() override;
    void EmettreSorties() override;
    void SortieActiveChange() override;
    void PageXYChoisie(bool xy) override;
    void TrioRecalcule() override;
    void Avertir(int32_t type, int32_t parametre1, int32_t parametre2, const std::string& texte) override;
    void LanceAcquisition() override;
    void ArreteAcquisition() override;
    void RendFocus() override;
    // Nerve study: "Etude des nerfs" visible and checked; visible and enabled; enabled by the sensor
    // detection when a nerve sensor is found.
    bool EtudeDesNerfActif() const override;
    bool EtudeDesNerfPossible() const;
    void SetEtudeDesNerfPossible(bool possible);
    void ModeEtudeDesNerf(bool actif) override;
    std::string DataTextEtudeNerf() override;
    void SetDataTextEtudeNerf(const std::string& texte) override;
    void PreparationAcquisitionEtudeDesNerf(bool nouvelleSortie) override;
    void PrePreparationAcquisition() override;
    void CadencementPanneau(bool valide) override;

    // Actions of the menu "Exécuter".
    QAction* ActionAcquisitionEntrees = nullptr;
    QAction* Modefrquencemtre1 = nullptr;
    QAction* AcquisitionTRMS1 = nullptr;
    QAction* WattJoule1 = nullptr;
    QAction* Logique1 = nullptr;
    QAction* Impulsionnerveuse1 = nullptr;
    QDockWidget* Panneau = nullptr;
    // The panel's root (the dock when there is one), deleted with the controller.
    QPointer<QWidget> fRacine;
    // "Paramétrage de l'émission": shown while the outputs can be used in the current timing.
    QPushButton* BoutonEmission = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void CreeMenus();
    void CreePanneau();
    void VerifieCapteurs(int32_t type);
    // The document's acquisition markers at the start of a run.
    void MarqueursEnDebutDAcquisition();

    TFicheMainBase& fFiche;
    std::unique_ptr<TParametreAcquisition> fParametre;
    TFrameAcquisition* fFrameAcquisition = nullptr;
    TFrameEmission* fFrameEmission = nullptr;
    TFrameStimulationNerf* fFrameStimulationNerf = nullptr;
    TFrameConsigneMoteur* fFrameConsigneMoteur = nullptr;
    TFrameKORDAVI* fFrameKORDAVI = nullptr;
    QPushButton* fBoutonAcquisition = nullptr;
    QStackedWidget* fPages = nullptr;
    TPreparationCarte fPreparation;
    std::unique_ptr<TLancementAcquisition> fLancement;
    std::unique_ptr<TChangementCarte> fCarte;
    bool fPremierAffichage = true;
    bool fTRMSPrecedent = false;
    bool fWattPrecedent = false;
    QString fTextePoints, fTexteTe;
    bool fPermanentActif = true, fPeriodiqueActif = true;
    bool fDebrancheEnCours = false;
    bool fStopMAJGBF = false;
    std::function<void()> fQuitteEmission;
};
