// The acquisition panel docked beside the main window's work plan: active inputs, differential
// pairs, timing pages (time, step by step, XY), trigger, and the wattmeter, joulemeter and titration
// options. Every change goes at once to the acquisition library so that the curves follow.
#pragma once

#include "app/acquisition/typesacquisition.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TbsSkinTempsEdit;
class TbsSkinUniteEdit;
class TParametreAcquisition;

class TFrameAcquisition : public QWidget {
    Q_OBJECT
public:
    explicit TFrameAcquisition(QWidget* parent = nullptr);
    ~TFrameAcquisition() override;

    void Clear();
    void InitialisationAffichage();
    void InitCarte();

    // Inputs.
    QPushButton* NumeroToBouton(int32_t Numero) const;
    int32_t BoutonToNumero(const QObject* Bouton) const;
    bool BoutonDown(int32_t i) const;
    int32_t NbVoieActive() const;
    uint8_t ByteVoieActive() const;
    std::string NomDesEntreeActive(bool AvecNumeroVoie) const;
    int32_t IndexToNumeroVoie(int32_t aIndex) const;
    int32_t NumeroVoieToIndex(int32_t aNumeroVoie) const;
    void ModifierBlocageVoie(int32_t Numero, bool Etat);
    void ModifierActiviteVoie(int32_t Numero, bool Etat, bool aModificationEtat);
    void ModifierEtatVoie(int32_t Numero, bool EtatBlocage, bool a, bool Etat);
    QCheckBox* CaseDiff(int32_t i) const;
    void GEstionSiCaseDiffOuPas();
    // A click on input button n, as the mouse would give it.
    void CliqueEntree(int32_t n);
    // Input pop-up menu: prepared for input n, then shown.
    void GestionPopupEntree(int32_t n);
    void bsSkinPopupMenu_EntreePopup();
    void SelectionCalibreEntree();
    void ChoixCapteurUser(QAction* item);
    // Unit combo typing: the typed text picks the first unit beginning with it.
    void EditUniteAbscisseChange(const QString& tape);
    // The abscissa unit chosen in the combo: the curves bound again.
    void UniteAbscisseChoisie();
    // The unit the text names (its name, any case, or its symbol), -1 for none.
    int IndexUniteNommee(const QString& texte) const;
    // The unit whose symbol is the text, exactly; -1 for none.
    int IndexUniteSymbole(const QString& texte) const;
    // The refusal of a typed text that names no unit, with the forms the field takes.
    std::string MessageUniteRefusee(const QString& texte) const;

    // Curves.
    void ActualiseLesCourbes(bool aForce);
    void ActualiserHint();
    void LireParametreAcquisition();

    // Timing.
    void GereTrioPourCalculTe(QObject* Sender);
    void GereTrioPourCalculTempsTotal(QObject* Sender);
    void GereTrioPourCalculTeOuTempsTotal(QObject* Sender);
    // A value typed in the points, duration or period edit, checked against its range (points 10 to
    // the card's maximum per channel, period the card's shortest to 1440 min, duration the points
    // times those periods; an empty points or period edit asks for the automatic timed run). Out of
    // range or unreadable: the message names the field and its limits, the edit gets back the value
    // it had before, and the result is false. Without a card nothing is checked.
    bool ControleSaisie(QLineEdit* aChamp);
    // The three edits of the Time page, before a run: false after the first refusal.
    bool ControleSaisies();
    // Refusals of ControleSaisie so far: a run whose start made a field refuse its value (F9 pressed
    // in it) does not start.
    int32_t NombreRefus = 0;
    // The trio's texts as last accepted: what a refused value gives back.
    void MemoriseTrio();
    QString MemoPoints, MemoTotal, MemoTe;
    int32_t TypeCadencementActuel(bool aForceTRMS) const;
    int32_t PremierCadencementPossible() const;
    bool IsModeTemporelAvanceSelectionne() const;
    bool IsModeTemporelLentSelectionne() const;
    bool IsModeTemporelTRMSSelectionne() const;
    bool IsModeTemporelWattJouleSelectionne() const;
    bool IsModePAPSelectionne() const;
    bool IsModeXYSelectionne() const;
    bool IsModePeriodiqueSimpleSelectionne() const;
    bool ModeXYActif() const;
    // Shows a timing page (as the user would click its tab); false when the change is refused.
    bool ChoisirPage(QWidget* page);
    void PageControl_CadencementChange();
    void GESTION_IHM_OngletTemporelle();
    void GereCasePermanent();
    void DetermineEtatCasePermanant();
    void ModeTemporelleRefresh();

    // Trigger, XY, step by step, special modes.
    TTypeDeclanchement DeclanchemantSelectionne() const;
    // The trigger set in the panel, also while the panel is hidden (none then applies to a run).
    TTypeDeclanchement DeclanchementRegle() const;
    void SetDeclanchemantSelectionne(TTypeDeclanchement t);
    void RemplirTypeDeclanchement();
    int32_t VoieToIndexSynchro(int32_t n) const;
    int32_t IndexSynchroToVoie(int32_t i) const;
    int32_t NbSourcesFixes() const;
    void ComboBoxSynchroChange(QObject* Sender);
    void ComboBoxSynchroChangeEx(QObject* Sender, bool ModifTag);
    void ModifPanelSynchroVisible();
    void Selectunite();
    void RemplirListeAbscissePasApas();
    // The XY and instrumented-abscissa lists refilled from the active inputs, each on its tag's input.
    void RemplirCombosVoies();
    int32_t GetIndexAbscisseInstrumente() const;
    void Gestion_IHM(QObject* Sender);
    void ChargeUnite();
    int32_t NbEntreesClavierActives() const;
    void GestionWattmetreJoulMetre(QObject* Sender);
    void CaseTitrageClick();
    std::string IDFUniteAbscisse() const;

    // Outputs.
    int32_t NbSortieActive() const;
    int32_t ByteSAActive() const;
    bool SortieDispo() const;
    bool SortieDispoUniquementGBF() const;

    // The record the panel reads into (the main window's; may stay null in tests of the panel).
    TParametreAcquisition* Parametre = nullptr;

    bool GestionIHMActive = true;
    bool Chargement = true;
    bool FrameActive = true;
    bool GestionTroisParametre_ModeTe = true;
    double TeTemporelle = 5e-5;
    double MemTotal = 0;
    int32_t prec = 0;
    std::array<bool, 4> Ena{true, true, true, true};
    // Channel combos keep an input number (-1 none); the trigger source -1 external, -2 none.
    int32_t TagSynchro = -2;
    int32_t TagAbscisse = -1;
    int32_t TagReference = -1;
    int32_t TagAbscisseInstrumente = -1;
    int32_t TagCasePermanant = 0;

    QGroupBox* PanelAcquisition = nullptr;
    QGroupBox* PanelEntree = nullptr;
    QGroupBox* PanelCadencement = nullptr;
    QGroupBox* PanelSynchro = nullptr;
    std::array<QPushButton*, 8> PanelEA{};
    QLabel* LabelDiff = nullptr;
    std::array<QCheckBox*, 4> CaseDiffs{};
    QCheckBox* CaseAjout = nullptr;
    QMenu* bsSkinPopupMenu_Entree = nullptr;
    QAction* ENTREE1 = nullptr;
    QAction* SeparateurCalibre = nullptr;
    std::array<QAction*, 4> ItemsCalibre{};  // N10101, N551, N25251, N111
    QAction* Propritdelacourbe1 = nullptr;
    QAction* SeparateurCapteur = nullptr;
    QMenu* CapteurUtilisateur1 = nullptr;
    QAction* Aucun1 = nullptr;
    QAction* CrerCapteurutilisateur1 = nullptr;
    // Input the menu was opened on (-1 none).
    int32_t TagMenuEntree = -1;
    // Re-entry guard of the unit combo's type-ahead.
    bool ModifOk = true;
    // A typed beginning chose another unit, not yet applied.
    bool fUniteTapee = false;
    // The unit in force before the typing began (restored when the typed text names none).
    int fIndexAvantSaisie = -1;

    QTabWidget* PageControl_Cadencement = nullptr;
    QWidget* TS_Temporelle = nullptr;
    QWidget* TS_PasAPas = nullptr;
    QWidget* TS_XY = nullptr;
    TbsSkinTempsEdit* EditDureeTotal = nullptr;
    QLineEdit* EditNbPoint = nullptr;
    TbsSkinTempsEdit* bsSkinTempsEditTe = nullptr;
    QSpinBox* SpinEditNbPeriode = nullptr;
    QLabel* LabelPoints = nullptr;
    QLabel* LabelTe = nullptr;
    QLabel* LabelTotal = nullptr;
    QLabel* LabelNbPeriode = nullptr;
    QCheckBox* CasePeriodique = nullptr;
    QCheckBox* CasePermanant = nullptr;
    QCheckBox* CaseWattmetre = nullptr;
    QCheckBox* CaseJouleMetre = nullptr;

    QComboBox* ComboBoxSynchro = nullptr;
    QComboBox* ComboBoxSens = nullptr;
    QLabel* LabelSens = nullptr;
    TbsSkinUniteEdit* bsSkinEditSeuilSynchro = nullptr;
    QLabel* LabelSeuil = nullptr;
    QComboBox* bsSkinComboBoxPreTrig = nullptr;
    QLabel* LabelPreTrig = nullptr;

    QComboBox* bsSkinComboBoxAbscisse = nullptr;
    QComboBox* bsSkinComboBoxReference = nullptr;
    TbsSkinUniteEdit* bsSkinEditVariation = nullptr;

    QCheckBox* CaseAbscisseClavier = nullptr;
    QCheckBox* CaseAbscisseInstrumente = nullptr;
    QLineEdit* EditNomAbscisse = nullptr;
    QComboBox* EditUniteAbscisse = nullptr;
    QComboBox* ComboBoxAbscisseInstrumente = nullptr;
    QCheckBox* bsSkinCheckRadioBoxEntreeClavier = nullptr;
    QSpinBox* bsSkinTrackEditNbClavier = nullptr;
    QPushButton* bsSkinButtonRenommerClavier = nullptr;
    QCheckBox* CaseTitrage = nullptr;

private:
    void Construit();
    void GestionBoutonEntree();
    void PanelVoieclik(int32_t n);
    void GestionIHM_CaseDiff(int32_t p);
    void SignaleChangementDuree();
    void RemplirComboVoies(QComboBox* combo, int32_t& tag, const std::string& liste, bool auMoinsPremier);
    void bsSkinComboBoxAbscisseChange();
    void bsSkinComboBoxReferenceChange();
    void ComboBoxAbscisseInstrumenteChange();
    // The keyboard-ordinate count and button follow the box "Ordonnée Clavier".
    void OrdonneesClavierIHM();
    // "Définir les ordonnées clavier": the keyboard-ordinate curves being prepared, named one by one.
    void bsSkinButtonRenommerClavierClick();
    void Modifie();
    bool EvenementsActifs() const;
    double DureeSaisie(bool& valide) const;

    int32_t fNbSourcesFixes = 2;
    std::string fNomAbscisseTitrage;
    int32_t fIndexUniteTitrage = 0;
    bool fTrioEnCours = false;
};
