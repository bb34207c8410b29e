// The model of one 2-D graph: identity, the three ranges and how they change, the secondary
// ordinate's options, the tools and the routing of the mouse to them, the drawing of the panes, the
// calibration of the axes on the curves, and its saving as the element "Graph".
#pragma once

#include "app/graph/ensembleadaptation.h"
#include "app/graph/outilsdebase.h"
#include "core/base/xml/classsauvegarde.h"
#include "shared/guid.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The scales hold no bound beyond this (processing/echelle): the widest an axis takes.
constexpr double kBorneAxe = 1e100;

class QMenu;
class QWidget;
class TTraceurCourbe;
class TTraceurGrille;
class TGestionCourbes;
struct ICourbe2D;
struct IAffichage;

enum TModeTemporel { MT_Seconde, MT_Minute, MT_Heure, MT_Jour, MT_Annee, MT_Siecle };
enum TAspectGrilleDroite { AG_Reduite, AG_ZeroComplet, AG_Complet };
enum TConcordanceGrilleDroite { CG_Aucune, CG_Zero, CG_Echelle };

// Saved ranges (six bounds), newest last.
struct TPlageXY {
    double XMin, XMax, Y1Min, Y1Max, Y2Min, Y2Max;
};
class TMemorisationLoupe {
public:
    void Memorise(const TPlageXY& p) { FPile.push_back(p); }
    bool Recupere(TPlageXY& p) {
        if (FPile.empty()) return false;
        p = FPile.back();
        FPile.pop_back();
        return true;
    }
    void Memorise(double aXMin, double aXmax, double aYMin1, double aYmax1, double aYMin2, double aYmax2) {
        Memorise(TPlageXY{aXMin, aXmax, aYMin1, aYmax1, aYMin2, aYmax2});
    }
    bool Recupere(double& aXMin, double& aXmax, double& aYMin1, double& aYmax1, double& aYMin2, double& aYmax2) {
        TPlageXY p{};
        if (!Recupere(p)) return false;
        aXMin = p.XMin, aXmax = p.XMax, aYMin1 = p.Y1Min, aYmax1 = p.Y1Max, aYMin2 = p.Y2Min, aYmax2 = p.Y2Max;
        return true;
    }
    bool loupeMoinsDispo() const { return !FPile.empty(); }
    void Clear() { FPile.clear(); }
    size_t Nombre() const { return FPile.size(); }

private:
    std::vector<TPlageXY> FPile;
};

class TFeuilleGraphique : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    static constexpr int NombreOutils = 12;

    explicit TFeuilleGraphique(QWidget* AOwner = nullptr);
    ~TFeuilleGraphique() override;

    void AffecteImageFlicker(class TImageFlicker* aBas, TImageFlicker* aHaut, TImageFlicker* aDroite,
                             TImageFlicker* aGauche, TImageFlicker* aCentre);
    void Clear();

    // Saved properties.
    std::string GetIDFText() const;
    void SetIDFText(std::string t);
    bool GetAbscisseEchelleLog() const;
    void SetAbscisseEchelleLog(bool v);
    bool GetRepereOrthonorme() const { return FAdaptation->FRepereOrthonorme; }
    void SetRepereOrthonorme(bool v) { FAdaptation->FRepereOrthonorme = v; }
    double MinAbscisse() const;
    double MaxAbscisse() const;
    double MinOrdonneePrincipale() const;
    double MaxOrdonneePrincipale() const;
    double MinOrdonneeSecondaire() const;
    double MaxOrdonneeSecondaire() const;
    void SetMinAbscisse(double v);
    void SetMaxAbscisse(double v);
    void SetMinOrdonneePrincipale(double v);
    void SetMaxOrdonneePrincipale(double v);
    void SetMinOrdonneeSecondaire(double v);
    void SetMaxOrdonneeSecondaire(double v);
    // Reading asks the document how many displays use the secondary ordinate.
    bool GetOrdonneeSecondaireActive();
    bool OrdonneeSecondaireActiveMemorisee() const { return FOrdonneeSecondaireActive; }
    void SetOrdonneeSecondaireActive(bool v);
    TAspectGrilleDroite GetAspectGrilleDroite() const { return FAspectGrilleDroite; }
    void SetAspectGrilleDroite(TAspectGrilleDroite v);
    TConcordanceGrilleDroite GetConcordanceGrilleDroite() const { return FConcordanceGrilleDroite; }
    void SetConcordanceGrilleDroite(TConcordanceGrilleDroite v);
    // Property writers for the serializer (enumerations as integers).
    int32_t AspectEntier() const { return FAspectGrilleDroite; }
    void SetAspectEntier(int32_t v) { SetAspectGrilleDroite(static_cast<TAspectGrilleDroite>(v)); }
    int32_t ConcordanceEntier() const { return FConcordanceGrilleDroite; }
    void SetConcordanceEntier(int32_t v) { SetConcordanceGrilleDroite(static_cast<TConcordanceGrilleDroite>(v)); }
    bool OrdonneeSecondairePropriete() const { return const_cast<TFeuilleGraphique*>(this)->GetOrdonneeSecondaireActive(); }

    void SetDataXML(const std::string& aTag, std::string_view Value) override;
    // The axis bounds the last read brought into range, one line "%s : %s remplacé par %s" each
    // ("\r\n" between lines); empty when all were valid.
    const std::string& CorrectionsLecture() const { return FCorrectionsLecture; }

    // Ranges.
    void ModifiePlageAbscisse(double Min, double Max, bool AppelantLoupe = false);
    void ModifiePlageOrdonneePrincipale(double Min, double Max, bool AppelantLoupe = false);
    void ModifiePlageOrdonneeSecondaire(double Min, double Max, bool AppelantLoupe = false);
    void ModifiePlageOrdonnee1et2(double YMin, double YMax, double Y2Min, double Y2Max, bool AppelantLoupe = false);
    void AffectePlage(double XMin, double XMax, double Y1Min, double Y1Max, double Y2Min, double Y2Max, bool Y2Actif,
                      bool AppelantLoupe);
    void ModifieAmpliSecondaire(double A);
    void ModifieOffsetSecondaire(double A);
    void ChangementDeConcordance();
    void Resize(TPrioriteOrthonorme aPrioriteOrthonorme, bool aAvecActualise);
    void DecalPixel(int X, int Y);
    void DecalPixelLog(int X, int Y);
    void ModifEchelleXEnpixel(int X, bool Droite);
    void ModifEchelleXEnpixelLog(int X1, int X2, bool Droite);
    void ModifEchelleYEnpixel(int Y, bool Haut, bool OrdonnePrincipale);
    bool GestionGlisser(Qt::KeyboardModifiers Shift, Qt::MouseButtons Boutons, int X, int Y);
    void GestionWheel(int WheelDelta, bool& Handled);

    // Drawing.
    void TraceTotal();
    void Actualise();
    void RafraichirSimple(bool aAvecActualise);
    void TraceGrille(bool aSeulementGraduation);
    void TraceLesCourbes(const std::string& ListecourbeNonRafraichit);
    void TraceNomCourbe();
    // Only the band of curve names drawn again (the bold name follows the curve a tool is linked to).
    void TraceBandeNoms();
    void TraceLesMarqueurAcquisition();
    void TraceMarquerPasAPas();
    void TraceOutils();
    void TraceLesFleches();
    void TraceLesCommentaires();
    void TracerDernierPoint(const std::string& aIDFCourbe2D, int N, bool EffaceOk);

    // Mouse routing.
    void SourisMove(Qt::MouseButtons Boutons, int X, int Y);
    void SourisDown(Qt::MouseButton Button, int X, int Y);
    void SourisUp(Qt::MouseButton Button, int X, int Y);
    void CentreDoubleClick();
    bool UnOutilsActif() const;
    bool WheelFenetreBloque() const;
    bool MoveFenetreBloque() const;
    void DesactiverLesOutils();

    // Curves.
    ComPtr<ICourbe2D> SelectionneCourbe(int X);
    void RetireCourbeSelectionne();
    // The selected display goes to the other ordinate; alone there, that ordinate takes its sensor range.
    void ModifierOrdonneeCourbeSelectionnee();
    void ViderLesCourbes();
    void RetireCourbe(const std::string&) {}
    void AbscisseDifferente(const std::string& aIDFAbscisse, bool aIDF_IsX);
    void RetireAbscisseDifferente();
    TGUID UniteX();
    TGUID UniteY();
    TGUID UniteY2();
    bool VerifSiChangementAxeDroite() { return GetOrdonneeSecondaireActive(); }

    // Calibration.
    void Calibrage(bool Abscisse, bool OrdonneePrincipale, bool OrdonneeSecondaire, bool AvecPlageCapteur,
                   bool UniquementAugmentation, bool aMargeX, bool UniquementAugmentationX, bool aForcePlageCapteur);
    void CalibrageGlobal(bool AvecPlageCapteur, bool UniquementAugmentation, bool aMargeX, bool aForcePlageCapteur);
    void CalibrageAbscisse(bool AvecPlageCapteur, bool aMargeX, bool aUniquementAugmentation,
                           bool aUniquementAugmentationX);
    void CalibrageOrdonneePrincipale();
    // aTraceToujours false: the graph is redrawn only when the range moved (the caller has its curves
    // redrawn anyway).
    void CalibrageOrdonneeSecondaire(bool aTraceToujours = true);
    void CalibrageOrdonnee();
    void CalibrageX(const std::string& Tempo, bool AvecPlageCapteur);
    void CalibrageCourbe(const std::string& Tempo, bool aUniquementAugmentation);
    void CalibreCourbeApresGlisser(ICourbe2D* aCourbe2d, bool aOrdonnePrincipale, bool aForcePlageCapteur);
    void CalibreCourbeSelectionne();
    void CalibragePlageCapteur(const std::string& aListeCourbePriseEnCompte, bool aOrdonneePrincipale,
                               bool aOrdonneeSecondaire, bool aCalibreX, bool aForceSiAucuneCourbe);
    void CalibrePlageCapteurCourbeSelectionne();
    void CalibrePlageCarte();
    void CalibrePlageCarteCourbeSelectionne();
    void AugmenterCalibrageAbscisse(const std::string& aIDFCourbe);
    void AugmenterCalibrageOrdonnees(const std::string& aIDFCourbe);
    void AnnulerCalibrage();
    // The six bounds as they stand, and set back all at once.
    TPlageXY Plages() const;
    void RetablitPlages(const TPlageXY& p);
    bool CalibrageAnnulable() const { return FMemorisationCalibrer.Nombre() > 0; }

    // The cross-hair's values become the constants "MesureX" n, "MesureY" n (with "_P", "_S" when the
    // secondary ordinate is on), n the first number none of them uses; then notification 39.
    void MesureAvecReticule(bool X, bool y);

    // Tools of the table, by index.
    TOutilsDeBase* Outil(int i) const { return TabOutils[static_cast<size_t>(i)].get(); }
    TCopieGraphique* CopieGraphique() const;
    TTraceurCourbe* TraceurCourbe() const;
    TTraceurGrille* TraceurGrille() const;
    TGestionCourbes* GestionCourbes() const { return FGestionCourbes.get(); }
    class TSelection* Selection() const;
    class TLoupe* Loupe() const;
    class TPointeur* Pointeur() const;
    class TTangente* Tangente() const;
    class TTraceurFleche* TraceurFleche() const;
    class TTraceurCommentaire* TraceurCommentaire() const;
    class TMethodeTangente* MethodeTangente() const;
    class TReticule* Reticule() const;
    class TTraceurMarqueurAcquisition* TraceurMarqueurAcquisition() const;
    // The pointer or the cross-hair is active and linked to that curve (its name is written in bold).
    bool CourbeEnGras(const TGUID& courbe) const;

    const TGUID& IDF() const { return FIDF; }
    void SetIDF(const TGUID& g) { FIDF = g; }
    bool CalibrageAutoAbscisse() const { return FCalibrageAuto; }
    void SetCalibrageAutoAbscisse(bool v) { FCalibrageAuto = v; }
    void SetMarqueurPasAPas(double v) { FMarqueurPasAPas = v; }
    void SetMarqueurPasAPasNumeroPoint(int v) { FMarqueurPasAPasNumeroPoint = v; }

    // Called by the frame when the secondary ordinate's state changes (layout again).
    std::function<void()> OnChangementAxeDroite;
    // Called after the grid is drawn (the frame's axis change hook).
    std::function<void()> OnAxeModifier;

    bool Chargement = false;
    // Bounds read from a document, applied in pairs (a minimum alone can make no range).
    struct TPlageLue {
        double Min = 0, Max = 0;
        bool AMin = false, AMax = false;
    };
    std::array<TPlageLue, 3> FPlagesLues{};
    std::string FCorrectionsLecture;
    void AppliquePlageLue(int axe);
    std::string ListeCourbeEnCourAcquisition;
    bool FOrdonneeSecondaireActive = false;
    double FMarqueurPasAPas;
    int FMarqueurPasAPasNumeroPoint = 0;
    TGUID FIDF{};
    TAspectGrilleDroite FAspectGrilleDroite = AG_ZeroComplet;
    TConcordanceGrilleDroite FConcordanceGrilleDroite = CG_Aucune;
    bool Efface = true;
    QWidget* FOwner;
    TEnsembleFlicker FImageFlicker;
    std::unique_ptr<TEnsembleAdaptation> FAdaptation;
    bool FAbscisseTemporel = false;
    bool FCalibrageAuto = true;
    TModeTemporel FModeTemporel = MT_Seconde;
    std::unique_ptr<TGestionCurseur> FGestionCurseur;
    QMenu* PopupMenuGeneral = nullptr;
    std::array<std::unique_ptr<TOutilsDeBase>, NombreOutils> TabOutils;
    std::unique_ptr<TGestionCourbes> FGestionCourbes;
    TMemorisationLoupe FMemorisationCalibrer;
    bool FCalibrageTraceSiChangement = false;
    bool FenetreMouvante = false;
    int PosX = 0, PosY = 0;
    // Full redraws done (for the tests of the live drawing).
    int NombreTraceTotal = 0;
    // Drawings of the curves so far (what the tools know of the curves' data is renewed with it).
    int NombreTraceCourbes = 0;
    int fCpt_MesureReticule = 1;

private:
    void ValidationPlageOrdonne(double& Min1, double& Max1, double& Min2, double& Max2, bool ModificationPrincipal);
    void MemoriseBornes();
    TGUID UniteAxe(int axe);
    ComPtr<IAffichage> AffichageDe(const TGUID& courbe);
    bool CourbeListeeAffichee(const std::string& Tempo);
};
