// The step-by-step acquisition window: live values of the active inputs, typed keyboard ordinates and
// typed abscissa, one point recorded on "Acquérir" or Enter, earlier points retaken, true-RMS and
// averaging options, the titration assistant's proposed volume, and the DUMI sensor's range switch.
// The acquisition library records the points; the window is modal and lives for one run.
#pragma once

#include "app/main/fichebaseskin.h"
#include "core/program/assistanttitrage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;
class TFrameAcquisition;
class TFrameEntreePasAPas;

class TFicheAcquisitionPasAPas : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheAcquisitionPasAPas(QWidget* parent = nullptr);
    ~TFicheAcquisitionPasAPas() override;

    // Checks the panel's step-by-step settings, opens the window modally and ends the mode. The panel
    // may be null (no check).
    static void Execute(TFrameAcquisition* aPanneau, int32_t aNbClavier, const std::string& aUniteEntreesClavier,
                        const std::string& aNomAbscisse, const std::string& aUniteAbscisse, bool aTitrage,
                        int32_t aIndexAbscisseInstrumente);
    // The checks alone; the message shown, empty when the window may open.
    static std::string Verifie(TFrameAcquisition* aPanneau, int32_t aNbClavier);

    // Starts the mode in the acquisition library and builds the rows (the window is not shown).
    void Prepare(int32_t aNbClavier, const std::string& aUniteEntreesClavier, const std::string& aNomAbscisse,
                 const std::string& aUniteAbscisse, bool aTitrage, int32_t aIndexAbscisseInstrumente);
    // Ends the mode in the acquisition library (once).
    void Termine();
    // The step requests (record, next, previous) carried out by every such window so far, failed ones
    // included.
    static int DemandesTraitees();

    void CreationDesFrames(const std::string& aUniteEntreesClavier, const std::string& aNomAbscisse,
                           const std::string& aUniteAbscisse, int32_t aIndexAbscisseInstrumente);
    TFrameEntreePasAPas* CreationFrame(const std::string& aNom, const std::string& aUnite, bool aReadOnly, bool x,
                                       bool aIsDUmiQ7Haut, bool aIsDUmiQ7Bas, int32_t aIndexDUMIQ7);
    void RaffraichirApercu();
    // The timer's refresh of the live values: a failure blanks them and is reported once, until a
    // refresh works again.
    void Apercu();
    // Shows the live values (one line per input, "---" for none).
    void AfficheApercu(const std::string& valeurs);
    void ActionAcquerir();
    void ActionSuivantOuPrec(int32_t aPas);
    void Suivant();
    void ValideBoutonAcquerir();
    void setmarqueur(double avalue, int32_t n);
    void MettreAjourUnite();
    void AppliquerModeAcqDUMIQ7();
    void MAJ_LargeurFrame();
    // One timer tick: the pending request, or the live values every 500 ms.
    void Tick();

    const std::vector<TFrameEntreePasAPas*>& Lignes() const { return FListeFrameEntree; }
    TAssistantTitrage& AssistantTitrage() { return *fAssistantTitrage; }

    bool Demande_Suivant = false;
    bool Demande_Prec = false;
    bool Demande_Acq = false;
    bool fTitrage = false;
    int32_t FNbClavier = 0;
    std::string NomClavier;
    std::string NomEntree;
    int32_t PointPAPenCours = 0;
    int32_t FIndexRelatif = 0;
    int32_t IPrecAbscisse = 0;
    bool IsAbscisseInstrumentee = false;

    QWidget* bsSkinPanelEntree;
    QPushButton* bsSkinButtonAcquerir;
    QPushButton* BoutonPrecedent;
    QPushButton* bsSkinButtonSuivant;
    QLabel* bsSkinLabelPoint;
    QCheckBox* bsSkinCheckTrie;
    QCheckBox* bsSkinCheckRadioBoxTRMS;
    QCheckBox* bsSkinCheckRadioBoxMoyenne;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MAJBoutonsNavigation();
    void ViderLignesEditables();
    void ProposeAbscisse(double dernier);
    void CaseTRMSClick();
    void EnableChoixUnite(bool actif);
    std::vector<TFrameEntreePasAPas*> LignesEditables() const;
    // Runs a window action, reporting its error as the application does.
    void Action(const std::function<void()>& action);

    std::unique_ptr<TAssistantTitrage> fAssistantTitrage;
    std::vector<TFrameEntreePasAPas*> FListeFrameEntree;
    std::vector<std::string> fUnitesEntrees;
    int32_t fCompteurTick = 0;
    bool fTickEnCours = false;
    bool fApercuEnPanne = false;
    bool fPrepare = false;
    bool fTermine = false;
};
