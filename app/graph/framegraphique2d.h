// The visual frame of one 2-D graph: five panes around and inside the plotting area, the graph
// sheet, the reactions to the document's notifications (live drawing of new points during an
// acquisition included) and the pointer gestures on the panes.
#pragma once

#include "app/graph/feuillegraphique.h"

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QMenu;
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

    std::string Get_DataXML();
    void Set_DataXML(const std::string& texte);
    void EcrireFichier(const std::string& aNomFichier, const std::string& aTag, bool aRewrite);
    void LireFichier(const std::string& aNomFichier, const std::string& aTag);
    std::string Get_IDF() const;
    void Set_IDF(const std::string& t);

    bool FenetreMouvante() const { return FeuilleGraphique->FenetreMouvante; }
    void SetFenetreMouvante(bool v);

    TImageFlicker* ImageFlickerGauche;
    TImageFlicker* ImageFlickerDroite;
    TImageFlicker* ImageFlickerBas;
    TImageFlicker* ImageFlickerHaut;
    TImageFlicker* ImageFlickerCentre;
    QMenu* PopupMenuGeneral;
    QMenu* PopupMenuCourbe;
    QMenu* PopupMenuOrdPlus;
    std::unique_ptr<TFeuilleGraphique> FeuilleGraphique;
    std::vector<std::string> ListePlus;
    // Which popup of the top pane opens by itself after a press there.
    bool PopupCourbeAuto = false, PopupOrdPlusAuto = false;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void init();
    void HautMouseDown(int X);
    void AxeMouseMove(int kind, Qt::MouseButtons boutons, int coord);
    struct TGlisseAxe {
        bool EnCours = false;
        int Precedent = 0;
        bool Cote = false;
    };
    TGlisseAxe FGlisse[3];
};
