// The work plan: the document windows inside the main window's client area (four graph windows, the
// calculation sheet, the spreadsheet, the displays and, with video capture, the advanced window).
// They are made once, shown and hidden, one tab each in the main window's tab strip, tiled, scaled
// with the background, and saved with the document as the block "BLOC-FENETRES".
#pragma once

#include "app/main/fichebaseskin.h"
#include "app/main/fichegraphique.h"
#include "core/program/dispatch/fenetresnotifiees.h"
#include "core/program/plandetravail/donneesplandetravail.h"
#include "core/program/plandetravail/liaisonclasseurfenetre.h"

#include <QRect>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QMdiArea;
class QTabBar;
class TFrameGraphique2D;

// What the automatic abscissa reads of the main window's acquisition panel.
class IPanneauAcquisitionPlan {
public:
    virtual ~IPanneauAcquisitionPlan() = default;
    virtual bool ModeXY() = 0;
    // Rank of the XY abscissa among the active inputs, 1 for the first (0: none chosen).
    virtual int IndexAbscisseXY() = 0;
    // Total duration of a run, in seconds.
    virtual double DureeTotale() = 0;
    // The trigger panel and its pre-trigger choice are shown.
    virtual bool PreTriggerVisible() = 0;
    // Trigger source (0: none) and pre-trigger choice (quarters of the run before the trigger).
    virtual int SourceDeclenchement() = 0;
    virtual int IndexPreTrigger() = 0;
};

// What the work plan and the main window ask of the advanced window (the synchronised video capture).
class IFicheAvancePlan {
public:
    virtual ~IFicheAvancePlan() = default;
    // Shown with the video capture.
    virtual bool CaptureVideoActive() = 0;
    // Before a run: a timed one (of that total duration in seconds) is prepared for recording; any
    // other forgets an earlier preparation.
    virtual void PrepareCaptureVideo(bool aTemporelle, double aDureeTotale) = 0;
    // The run's start (a prepared recording starts) or end (the recording stops).
    virtual void ActionCaptureVideo(bool aDemarrer) = 0;
    virtual bool CameraConnectee() = 0;
    virtual void DeconnecteCamera() = 0;
    // The recording kept beside the document (false when the copy failed), and read back.
    virtual bool EnregistrementFichier(const std::string& aNomDocument) = 0;
    virtual void LireFichier(const std::string& aNomDocument) = 0;
};

class TManagerPlanDeTravail : public TDonneesPlanDeTravail, public IPlanDeTravailNotifie {
public:
    using TFabrique = std::function<TFicheBaseSkinPlanDeTravail*()>;
    // The window class of a kind other than the graphs (the window issues register theirs); a kind
    // without class has no window in the plan. Gives back the class registered before.
    static TFabrique EnregistreFabrique(TTypeFenetre aType, TFabrique fabrique);
    static bool FabriqueEnregistree(TTypeFenetre aType);

    struct TEnvironnement {
        QMdiArea* Fond = nullptr;           // the client area (its viewport is the background)
        QTabBar* ClasseurFenetre = nullptr; // one tab per visible window
        TLiaisonClasseurFenetre* Liaison = nullptr;
        bool AvecAvance = false;            // video capture configured
        bool FenetreGraphiqueMouvante = false;
        // One step of the splash screen after each window.
        std::function<void()> Avancement;
        // The main window is reading a document (range changes wait).
        std::function<bool()> LectureEnCours;
        // The parameter panel rolled up (read at save, applied after read).
        std::function<bool()> BoiteParametreFermee;
        std::function<void(bool)> SetBoiteParametreFermee;
        // The main window's geometry, stored at save time.
        std::function<QRect()> GeometriePrincipale;
        // The edition drives a card; the acquisition service's identifiers of the curves linked to
        // inputs, and the names of the active inputs (one a line); the acquisition panel (nullptr
        // when the main window has none).
        std::function<bool()> AvecCarte;
        std::function<std::string()> CourbesLieesAuxEntrees;
        std::function<std::string()> NomsEntreesActives;
        std::function<IPanneauAcquisitionPlan*()> PanneauAcquisition;
        // An acquisition runs (the graphs' curve menus follow it).
        std::function<bool()> AcquisitionEnCours;
    };

    explicit TManagerPlanDeTravail(const TEnvironnement& environnement);
    ~TManagerPlanDeTravail() override;

    void Clear();
    static constexpr int TailleBord() { return 5; }

    // Access (nullptr when the window does not exist).
    TFicheBaseSkinPlanDeTravail* FournirFiche(TTypeFenetre aTypeFenetre, int Index) const;
    TFicheGraphique* FournirGraphique(int aIndex) const;
    TFicheBaseSkinPlanDeTravail* FournirFicheCalcul() const { return FournirFiche(TF_Calcul, 0); }
    TFicheBaseSkinPlanDeTravail* FournirTableur() const { return FournirFiche(TF_Tableur, 0); }
    TFicheBaseSkinPlanDeTravail* FournirAfficheur() const { return FournirFiche(TF_Afficheur, 0); }
    TFicheBaseSkinPlanDeTravail* FournirFicheAvance() const { return FournirFiche(TF_Avance, 0); }
    IFicheAvancePlan* FicheAvancePlan() const { return dynamic_cast<IFicheAvancePlan*>(FournirFicheAvance()); }
    int NombreFicheVisible() const;
    int NombreFicheVisible(TTypeFenetre aTypeFenetre) const;
    int NombreFicheGraphiqueVisible() const { return NombreFicheVisible(TF_Graphique); }
    TFicheBaseSkinPlanDeTravail* FicheVisible(int aIndex) const;
    TFicheGraphique* FicheGraphiqueVisible(int aIndex) const;
    int IndiceMinFicheGraphiqueInvisible() const;
    TFrameGraphique2D* RechercheGraphique2D(const std::string& aIDF) const;
    bool FenetreDispo() const;
    const std::vector<TFicheBaseSkinPlanDeTravail*>& ListeFiche() const { return FlisteFiche; }
    TTypeFenetre TypeDe(const TFicheBaseSkinPlanDeTravail* f) const;

    // Arrangement.
    TFicheBaseSkinPlanDeTravail* AjouterFenetre(TTypeFenetre aTypeFenetre, bool aVisible);
    void MasqueToutesLesFenetres();
    void AppliquerRatioAuxFenetres();
    // Closes the visible graphs without display; true when one closed (or at most one is visible).
    bool FermerFenetreVideResultat();
    // Closes the visible graphs without display but those kept; true when one closed.
    bool FermerGraphesVides(const std::vector<TFicheBaseSkinPlanDeTravail*>& gardees);
    // The windows shown, in the plan's order.
    std::vector<TFicheBaseSkinPlanDeTravail*> FichesVisibles() const;
    void SelectionnerFenetre(QWidget* aFenetre);
    // The window on top of the work area, active, its tab selected (a hidden one stays hidden).
    void MettreEnAvant(TFicheBaseSkinPlanDeTravail* f);
    // A shown, unmaximised window brought inside the work area (shrunk when larger).
    void GardeDansFond(TFicheBaseSkinPlanDeTravail* f);
    // The work area's active window, when it is one of the plan's.
    TFicheBaseSkinPlanDeTravail* FicheActive() const;
    // Whether a maximise (restore) reported by a window is the user's: not while the plan changes
    // states itself, and not the restore of the window the work area hands its maximised state
    // over from (the work area keeps only its active window maximised).
    bool AccepteSignalEtat(bool maximise) const;
    void MettreEnAvantFenetreSelectionnee();
    void MettreEnAvantFenetreMem();
    void ActualiserClasseur(QWidget* aFenetre);
    void PrepareAvantSkin();
    void FinaliseApresSkin();
    // The tiling layout chosen for n visible windows.
    int DispositionAuto(int n) const;
    void AppliqueDisposition(int disposition);
    bool MosaiqueAutoEnAttente() const { return FMosaiqueAutoSiUtile; }

    // Graph settings.
    // The options changed: side panes and optional menu items of every graph.
    void GereOption();
    void ModifierDeplacementGraphique(bool aPermis);
    void CalibrageGlobal();
    // Hides the five calibration items of every graph's general menu.
    void ModifierCalibragePossible();
    void ModifierCalibrage_X(double aValeur);
    void CommuniqueListeIDFGraphique();

    void ParametreToFiche();
    void FicheToParametre();
    void MAJApresLecture();
    void BeforeGet() override { FicheToParametre(); }
    void AfterSet() override { MAJApresLecture(); }
    // Items skipped by the last read (their window does not exist here).
    int ElementsIgnores() const { return FElementsIgnores; }
    // The graphs' axis bounds the last read brought into range (their "%s : %s remplacé par %s" lines).
    const std::string& CorrectionsLecture() const { return FCorrectionsLecture; }

    // IPlanDeTravailNotifie
    std::vector<TFenetreVisible> FenetresVisibles() override;
    IGrapheNotifie* Graphique(int numero) override;
    IGrapheNotifie* AjouteFenetreGraphique() override;
    IAfficheurNotifie* FenetreAfficheur() override { return dynamic_cast<IAfficheurNotifie*>(FournirAfficheur()); }
    bool AFenetreTableur() override { return FournirTableur() != nullptr; }
    void RafraichirTableur() override;
    // Sets which graphs follow the acquisition's abscissa, then gives them the run's time range
    // (aNombre durations run so far).
    void ModifierCalibrageAuto(int32_t aNombre) override;
    void ModifierCalibrageAuto_Scope(const std::string& valeur) override;
    void ModifierCalibrageAuto_Chim(double valeur) override;
    void ModifierCalibrageAuto_Spec(const std::string& valeur) override;
    void FermerFenetreVide() override { FermerFenetreVideResultat(); }
    void MaximiserToutesLesFenetres() override;
    void RestorerToutesLesFenetres() override;
    void MosaiqueAuto() override;
    void MosaiqueAutoSiUtile() override;
    bool CaptureVideoOuverte() override {
        IFicheAvancePlan* f = FicheAvancePlan();
        return f && f->CaptureVideoActive();
    }
    void ActionCaptureVideo(bool demarrer) override {
        if (IFicheAvancePlan* f = FicheAvancePlan()) f->ActionCaptureVideo(demarrer);
    }

private:
    int IndexDe(const QWidget* f) const;
    QSize TailleFond() const;
    void Ferme(TFicheBaseSkinPlanDeTravail* f);
    // Maximise, restore and tiling: one at a time, never from inside another.
    bool DebutEtat();
    void ChangeEtat(TFicheBaseSkinPlanDeTravail* f, bool maximise);
    void Restaure();
    bool FEtatEnCours = false;
    // The place each maximised window had, given back when it is restored (the work area would
    // otherwise grow it to its content's smallest size).
    std::map<const QWidget*, QRect> FPlacesNormales;
    std::unique_ptr<QObject> FFiltreEtats;
    // The plan restores windows it places itself (tiling, closing): no place is given back then.
    bool FPlacesParLePlan = false;
    void EtatChange(TFicheBaseSkinPlanDeTravail* f, bool etaitMaximise);
    // ModifierCalibrageAuto on one graph only (every graph when seul is null).
    void CalibrageAutoDe(int32_t aNombre, const TFicheGraphique* seul);
    void Abscisse(double min, double max);
    // The ranges of the graphs whose abscissa follows the acquisition, changed by `modifie`
    // (abscissa bounds, then main ordinate bounds); nothing while a document is read.
    void ModifiePlagesAuto(const std::function<void(double&, double&, double&, double&)>& modifie);

    TEnvironnement FEnv;
    std::vector<TFicheBaseSkinPlanDeTravail*> FlisteFiche;
    std::vector<TTypeFenetre> FTypes;
    int FPosTabMemL = 0, FPosTabMemT = 0;
    bool FMosaiqueAutoSiUtile = false;
    bool FChargement = false;
    int FElementsIgnores = 0;
    std::string FCorrectionsLecture;
};
