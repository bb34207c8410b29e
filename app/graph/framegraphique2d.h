// The visual frame of one 2-D graph: five panes around and inside the plotting area, the graph
// sheet, the reactions to the document's notifications (live drawing of new points during an
// acquisition included), the pointer gestures on the panes and the graph's popup menus.
#pragma once

#include "app/graph/feuillegraphique.h"

#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class TMonHint;
struct IAffichage;
class QTimer;
class TImageFlicker;

class TFrameGraphique2D : public QWidget {
    Q_OBJECT
public:
    explicit TFrameGraphique2D(QWidget* parent = nullptr);
    ~TFrameGraphique2D() override;

    void Redim() { Resize(); }
    void Resize();
    // Side panes as wide as "-" and aValeurPrecision "X" in the small graduation font, plus 10.
    static void ModifierPrecision(int aValeurPrecision);
    static int LargeurCote();
    // Back to the width of the start (30 pixels, or more with larger fonts).
    static void LargeurCoteInitiale();
    void ModifierPrecisionEtDisposer(int aValeurPrecision) {
        ModifierPrecision(aValeurPrecision);
        Resize();
    }

    // Document notification (type, P1, P2, P3); codes outside the graph's table are ignored.
    void TraiterMessage(int TypeDuMessage, int Parametre1, int Parametre2, const std::string& Parametre3);

    void TraceCourbe();
    // Values changed: the curves are drawn again once, when the screen is next painted or read
    // (a fit reports every step, an acquisition many points between two paints).
    void DemandeTraceCourbe();
    bool TraceCourbeEnAttente() const { return FTraceCourbeDemande; }
    void TraceNomCourbe();
    void TraceTotal();
    void TraceUnDernierPointCourbe(const std::string& aIdfcourbe2D, int N, bool EffaceOk);
    void TraceMarqueur();

    void AjouteAffichage(const std::string& aCourbe2D, bool aOrdonneePrincipale, const std::string& aIDFAbscisse,
                         bool aIDFY_IsX, bool aIDFX_IsY, bool CalibreApresAjout);
    void RetireAffichage(const std::string& aCourbe2D);
    void ViderLesCourbes();
    void Clear();
    void AbscisseDifferente(const std::string& aIDFAbscisse, bool aIDF_IsX);
    void RetireAbscisseDifferente();

    void AffectePlage(double XMin, double XMax, double Y1Min, double Y1Max, double Y2Min, double Y2Max, bool Y2Actif,
                      bool AppelantLoupe);
    void RecuperePlage(double& XMin, double& XMax, double& Y1Min, double& Y1Max, double& Y2Min, double& Y2Max,
                       bool& Y2Actif);
    void CalibrageGlobal(bool aMargeX) { FeuilleGraphique->CalibrageGlobal(true, false, aMargeX, false); }
    void CalibrageX(const std::string& Tempo, bool AvecPlageCapteur) { FeuilleGraphique->CalibrageX(Tempo, AvecPlageCapteur); }
    void CalibrageCourbe(const std::string& Tempo, bool aUniquementAugmentation) {
        FeuilleGraphique->CalibrageCourbe(Tempo, aUniquementAugmentation);
    }
    void CalibreSurPlage(const std::string& Tempo, bool aOrdonneePrincipale, bool aOrdonneeSecondaire, bool aAbcisse,
                         bool aForceSiAucuneCourbe) {
        FeuilleGraphique->CalibragePlageCapteur(Tempo, aOrdonneePrincipale, aOrdonneeSecondaire, aAbcisse,
                                                aForceSiAucuneCourbe);
    }
    void CalibragePlageCapteur(bool aCalibreX) { FeuilleGraphique->CalibragePlageCapteur("", true, true, aCalibreX, true); }
    void CalibragePlageCapteurUnAxe(bool AxePrincipale, bool aCalibreX) {
        FeuilleGraphique->CalibragePlageCapteur("", AxePrincipale, !AxePrincipale, aCalibreX, true);
    }
    void CalibrageAbscisse() { FeuilleGraphique->CalibrageAbscisse(false, false, false, false); }
    void CalibrageDeuxOrdonnees() { FeuilleGraphique->CalibrageOrdonnee(); }
    void CalibrageOrdonneePrincipale() { FeuilleGraphique->CalibrageOrdonneePrincipale(); }
    void CalibrageOrdonneeSecondaire() { FeuilleGraphique->CalibrageOrdonneeSecondaire(); }
    void AugmenterCalibrageOrdonnees(const std::string& c) { FeuilleGraphique->AugmenterCalibrageOrdonnees(c); }
    void AugmenterCalibrageAbscisse(const std::string& c) { FeuilleGraphique->AugmenterCalibrageAbscisse(c); }
    void DesactiverLesOutils() { FeuilleGraphique->DesactiverLesOutils(); }
    // The selection tool on that curve (GUID text), its ends given or cleared; whether it is on; off.
    void ActiveSelection(const std::string& aIDFCourbe, double aXDebut, double aXFin, bool AvecInitDebutEtFin);
    bool SelectionActive() const;
    void DesactiveSelection();

    std::string Get_DataXML();
    void Set_DataXML(const std::string& texte);
    void EcrireFichier(const std::string& aNomFichier, const std::string& aTag, bool aRewrite);
    void LireFichier(const std::string& aNomFichier, const std::string& aTag);
    std::string Get_IDF() const;
    void Set_IDF(const std::string& t);

    bool FenetreMouvante() const { return FeuilleGraphique->FenetreMouvante; }
    void SetFenetreMouvante(bool v);

    // Shows the optional items of the menus as the graph settings' function keys allow (aActif false
    // hides them).
    void GereFonctionDispo(bool aActif);
    // Visibility of the calibration items of the general menu.
    bool CalibragePossibleEnX() const;
    bool CalibragePossibleEnY1() const;
    bool CalibragePossibleEnY2() const;
    bool CalibragePossibleEnY1Y2() const;
    bool CalibragePossibleParPlage() const;
    void SetCalibragePossibleEnX(bool v);
    void SetCalibragePossibleEnY1(bool v);
    void SetCalibragePossibleEnY2(bool v);
    void SetCalibragePossibleEnY1Y2(bool v);
    void SetCalibragePossibleParPlage(bool v);
    // What the configuration allowed at the last GereFonctionDispo, for the tools' items.
    bool TangenteDispo() const { return FTangenteDispo; }
    bool DroiteDispo() const { return FDroiteDispo; }
    bool MethodeTangenteDispo() const { return FMethodeTangenteDispo; }

    // Run before the general menu shows: check marks, enabled items, the acquisition markers.
    void PopupMenuGeneralPopup();
    // The lines of that menu one column of the graph's screen holds.
    int LignesMenuALEcran(QMenu& menu) const;
    void Marqueurdacquisition1Click(QAction* item);
    // An item of an overflow submenu: its curve becomes the selection, then the submenu's command.
    void GererPopupPlus(QAction* item);
    // Handlers the graph window forwards its items to.
    void Afficherlescourbeavecleursabscisses1Click() { RetireAbscisseDifferente(); }
    void Passersurlautreordonne1Click() { FeuilleGraphique->ModifierOrdonneeCourbeSelectionnee(); }
    void CG_CopierLaFenetreClick();
    // Double clicks on the axis panes: the axis settings dialog of the abscissa, of the main ordinate
    // (left) or of the secondary ordinate (right), then its values applied.
    void ImageFlickerBasDblClick();
    void ImageFlickerGaucheDblClick(bool droite);
    // Modelling points (notifications 31, 32, 34): shown by count for this graph; placed from the
    // 8-line text (graph, "True" for the main ordinate, then Y and X of each point) and read back.
    void SetPointModelisationVisible(int V, const std::string& aIDFGraphique);
    void SetPositionModelisationVisible(const std::string& aText);
    std::string GetPositionModelisationVisible();
    // Torque-law points of the motor edition (notifications 42, 45): count and curve, then the
    // 20-line text of their Y and X; the text read back is empty when the curve is not on this graph.
    void SetPointLoiCoupleVisible(int V, const std::string& aIDFCourbe);
    void SetPositionLoiCoupleVisible(const std::string& aText);
    std::string GetPositionLoiCoupleVisible();
    void ReplacePointLoiCouple();
    // Run whenever the grid and axes are drawn again: the torque-law points follow.
    void AxeModifier();
    TMonHint* QuelMonHint(int V) const;
    // The V-th torque-law point from the left (points in use first).
    TMonHint* MonHintAGauche(int V) const;
    // The position text shared by every frame is emptied (a frame's start).
    static void ViderPositionLoiCouple();
    // Key handler of the graph window: a key has no action on a graph.
    void ActiveFormKeyDown(int Key, Qt::KeyboardModifiers Shift);
    // Keys received (for the tests).
    int NombreTouches() const { return FNombreTouches; }

    TImageFlicker* ImageFlickerGauche;
    TImageFlicker* ImageFlickerDroite;
    TImageFlicker* ImageFlickerBas;
    TImageFlicker* ImageFlickerHaut;
    TImageFlicker* ImageFlickerCentre;
    QMenu* PopupMenuGeneral;
    QMenu* PopupMenuCourbe;
    QMenu* PopupMenuOrdPlus;
    // Menus of the tools, each shown while its tool is active.
    QMenu* PopupMenuReticule;
    QMenu* PopupMenuFleche;
    QMenu* PopupMenuDroite;
    QMenu* PopupMenuCommentaire;
    QMenu* PopupMenuMethodeTangente;
    QMenu* PopupMenuTangente;
    QMenu* PopupMenuLoupe;
    QMenu* PopupMenuSelection;
    QMenu* PopupMenuPointeur;
    QAction* R_Libre;
    QMenu* R_LieUneCourbe;
    QAction* R_NouvelleOrigine;
    QAction* R_Absolue;
    QAction* R_Relatif;
    QAction* R_Fixe;
    QAction* R_MesureX;
    QAction* R_MesureY;
    QAction* R_MesureXY;
    QAction* R_Termine;
    QAction* L_LoupeMoins2;
    QAction* L_Termine;
    QAction* S_Totalite;
    QAction* P_Termine;
    // General menu.
    QAction* CalibrageGlobal1;
    QAction* CalibrerOrdonneprincipale1;
    QAction* CalibrerOrdonneSecondaire1;
    QAction* caliberlesordonnes1;
    QAction* Clibrerabscisse1;
    QAction* CalibrageParPlage1;
    QAction* AnnulerCalibrage1;
    QAction* N7;
    QAction* R_Reticule;
    QAction* P_Pointeur;
    QAction* L_Loupe;
    QAction* L_LoupeMoins;
    QAction* N16;
    QAction* Repreothonom1;
    QAction* N8;
    QAction* F_Fleche;
    QAction* D_Droite;
    QAction* Cr_Commentaire;
    QMenu* CG_CopieGraphique;
    QAction* CG_CopierLaFenetre;
    QAction* CG_CopierUneSelection;
    QAction* N9;
    QAction* T_Tangente;
    QAction *F_Couleur = nullptr, *F_UnePointe = nullptr, *F_DeuxPointes = nullptr, *F_Supprimer = nullptr,
            *F_Terminer = nullptr;
    QAction *D_Couleur = nullptr, *D_Equation = nullptr, *D_AjoutConstante = nullptr, *D_Supprimer = nullptr,
            *D_Terminer = nullptr;
    QAction* T_Termine = nullptr;
    QAction* M_Termine = nullptr;
    QAction *Cr_Propriete = nullptr, *Cr_Supprimer = nullptr, *Cr_Terminer = nullptr;
    QAction* M_MethodeDesTangente;
    QAction* N2;
    QAction* Vider1;
    QAction* Afficherlescourbeavecleursabscisses1;
    QAction* N15;
    QAction* NouvelleFentre1;
    QAction* MosaqueUtilisateur1;
    QAction* N19;
    QMenu* Marqueurdacquisition1;
    // Curve menu of the name band.
    QAction* NomCourbe;
    QAction* N4;
    QAction* Retirer1;
    QAction* Calibrer1;
    QAction* CalibrersurlaplageCapteur;
    QAction* Calibrersurlaplagedelacarte1;
    // Opens the curve properties window; out of sight while the program has none. The graph window
    // enables it.
    QAction* Proprits2;
    QAction* Passersurlautreordonne1;
    // Overflow menu: one item per curve of ListePlus in each submenu.
    QMenu* Retirer2;
    QMenu* Calibrer2;
    QMenu* Prop2;
    QMenu* Passersurlautreordonnee2;
    TMonHint* P1Model;
    TMonHint* P2Model;
    TMonHint* P3Model;
    std::array<TMonHint*, 10> Etape{};
    std::unique_ptr<TFeuilleGraphique> FeuilleGraphique;
    std::vector<std::string> ListePlus;
    // Which popup of the top pane opens by itself after a press there.
    bool PopupCourbeAuto = false, PopupOrdPlusAuto = false;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void init();
    void CreeMenus();
    void CreeMenusOutils();
    // Gives each tool of the sheet its menu.
    void LieMenusOutils();
    void CreePoints();
    void PointDeplace(TMonHint* m);
    void PointRelache(TMonHint* m);
    ComPtr<IAffichage> AffichageLoiCouple() const;
    void RemplitPopupPlus();
    void Vider1Click();
    void Repreothonom1Click();
    void Retirer1Click();
    // Turns the secondary ordinate off when the document shows nothing on it any more.
    void VerifieOrdonneeSecondaire();
    void HautMouseDown(int X);
    void AxeMouseMove(int kind, Qt::MouseButtons boutons, int coord);
    struct TGlisseAxe {
        bool EnCours = false;
        int Precedent = 0;
        bool Cote = false;
    };
    TGlisseAxe FGlisse[3];
    bool FTangenteDispo = true, FDroiteDispo = true, FMethodeTangenteDispo = true;
    int FNombreTouches = 0;
    bool FTraceCourbeDemande = false;
};
