// What the notification dispatcher needs of the program's windows. The main window, its work plan
// and its frames implement these; windows that do not exist yet are simply absent (nullptr, false).
#pragma once

#include "shared/guid.h"

#include <cstdint>
#include <string>
#include <vector>

struct IAffichages;

// A graph window of the work plan.
class IGrapheNotifie {
public:
    virtual ~IGrapheNotifie() = default;
    virtual TGUID IDFGraphique() = 0;
    virtual void TraiterMessage(int32_t typeDuMessage, int32_t parametre1, int32_t parametre2,
                                const std::string& parametre3) = 0;
    virtual void AugmenterCalibrageOrdonnees(const std::string& courbe) = 0;
    virtual void AugmenterCalibrageAbscisse(const std::string& courbe) = 0;
    // Calibrates one ordinate (main or secondary) on the range of its sensors.
    virtual void CalibragePlageCapteurUnAxe(bool secondaire) = 0;
    // Calibrates the whole graph on its sensors; plageDuCapteur: on the sensor's own range.
    virtual void CalibragePlageCapteur(bool plageDuCapteur) = 0;
    virtual void CalibreCourbeApresGlisser(const TGUID& courbe) = 0;
    virtual void AjouteAffichage(const TGUID& courbe, const TGUID& abscisse, bool secondaire,
                                 bool calibrerApresAjout) = 0;
    virtual void TraceCourbe() = 0;
    // The acquisition markers drawn again (a marker added, renamed or deleted).
    virtual void TraceLesMarqueurAcquisition() {}
    // The graph draws its curves against an abscissa of the curve's name and unit, or shows none.
    virtual bool AccepteAbscisseDe(const TGUID& /*courbe*/) { return true; }
};

// A displays window.
class IAfficheurNotifie {
public:
    virtual ~IAfficheurNotifie() = default;
    virtual void RafraichirNomCouleurUnite() = 0;
    virtual void ActualiserValeurs(int32_t point, bool afficher, const std::string& courbe) = 0;
    virtual void VerifierCourbeValide() = 0;
};

// One visible window of the work plan: a graph, a displays window, or another kind (both null).
struct TFenetreVisible {
    IGrapheNotifie* Graphe = nullptr;
    IAfficheurNotifie* Afficheur = nullptr;
};

class IPlanDeTravailNotifie {
public:
    virtual ~IPlanDeTravailNotifie() = default;
    // Visible windows in the work plan's order.
    virtual std::vector<TFenetreVisible> FenetresVisibles() = 0;
    // Graph window number n (1 to 4) of the work plan, shown or not; nullptr when there is none.
    virtual IGrapheNotifie* Graphique(int numero) = 0;
    // A new graph window, or nullptr when none could be made.
    virtual IGrapheNotifie* AjouteFenetreGraphique() = 0;
    // The displays window of the work plan, nullptr when there is none.
    virtual IAfficheurNotifie* FenetreAfficheur() = 0;
    virtual bool AFenetreTableur() = 0;
    virtual void RafraichirTableur() = 0;
    virtual void ModifierCalibrageAuto(int32_t compteur) = 0;
    virtual void ModifierCalibrageAuto_Scope(const std::string& valeur) = 0;
    virtual void ModifierCalibrageAuto_Chim(double valeur) = 0;
    virtual void ModifierCalibrageAuto_Spec(const std::string& valeur) = 0;
    virtual void FermerFenetreVide() = 0;
    virtual void MaximiserToutesLesFenetres() = 0;
    virtual void RestorerToutesLesFenetres() = 0;
    virtual void MosaiqueAuto() = 0;
    virtual void MosaiqueAutoSiUtile() = 0;
    // The advanced window runs the video-capture processing.
    virtual bool CaptureVideoOuverte() = 0;
    virtual void ActionCaptureVideo(bool demarrer) = 0;
};

// The main window, its frames and the single-instance windows.
class IProgrammeNotifie {
public:
    virtual ~IProgrammeNotifie() = default;
    virtual IPlanDeTravailNotifie* PlanDeTravail() = 0;
    virtual IAffichages* Affichages() = 0;
    virtual void TraiteMessagesEnAttente() = 0;
    // The card's sampling period in microseconds (0 without a card).
    virtual double DureeEchantillonnage() = 0;
    virtual uint64_t TickCount() = 0;

    // Acquisition and emission frames.
    virtual bool AFrameAcquisition() = 0;
    virtual bool AFrameEmission() = 0;
    virtual int32_t TypeCadencementActuel() = 0;
    virtual bool ModeXYActif() = 0;
    virtual bool IsModeXYSelectionne() = 0;
    virtual void LireParametreAcquisition() = 0;
    virtual void Selectunite() = 0;
    virtual void MAJ_CourbeEmise() = 0;
    virtual void RafraichirPopupSortie() = 0;

    // Main window.
    virtual void TraiterAction(const std::string& action) = 0;
    virtual void MAJ_Selection() = 0;
    virtual void AfficheStatut(const std::string& texte) = 0;
    // The acquisition gauge: its value, and its visibility when changerVisibilite.
    virtual void AfficheJauge(int32_t valeur, bool changerVisibilite, bool visible) = 0;
    virtual bool DetectionAutorisee() = 0;
    virtual bool FermetureEnCours() = 0;
    virtual void LanceMosaiqueAuto() = 0;
    virtual void DemarreMiniChronometre() = 0;
    virtual bool TableauDeBordExiste() = 0;
    virtual void DemandeMAJTableauDeBord() = 0;
    virtual void MAJTableauDeBord() = 0;
    virtual bool LanceCalculAuto() = 0;

    // Windows of their own.
    virtual void AfficheDetectionCapteur(const std::string& capteurs) = 0;
    virtual void AfficheProprieteDe(const std::string& courbe) = 0;
    virtual void DeplaceLesPointLoiCouple(const std::string& points) = 0;
    virtual bool ChronometreActif() = 0;
    virtual void TickChronometre() = 0;
    virtual bool AnimationMoteurVisible() = 0;
    virtual void AnimationMoteurEtatSuivant() = 0;
    virtual void ExecuterCalcul() = 0;
    virtual void AfficheResultatLigne(int32_t ligne, const std::string& texte) = 0;
    virtual void CalculAutomatiqueFFT() = 0;
    virtual void RafraichirListeCourbes() = 0;

    // Single-instance windows and automatic measures.
    virtual void CourbeModifier(const std::string& courbe) = 0;
    virtual void VerifCourbe(const std::string& courbe) = 0;
    virtual void VerifieNomCourbe() = 0;
    virtual void AffichageModifie(bool acquisition, int32_t point, bool afficher) = 0;
    // A new point of a curve during a card's acquisition, for the automatic measures that follow it.
    virtual void NouveauPointMesuresAuto(int32_t /*point*/, const std::string& /*courbe*/) {}
    virtual void VerifieCourbe() = 0;

    // Document services.
    virtual void TableurMAJ() = 0;
    virtual void MoteurCalculNbPointDefaut(int32_t n) = 0;
};
