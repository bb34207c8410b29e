// A digital display of one quantity of the document, live: the ordinate or the abscissa column of a
// curve, or a constant, shown as a seven-segment number or as a needle meter. The numbers it shows
// (value, precision, prefix, texts, meter range) are kept in TDataPourAfficheur, read by the tests.
#pragma once

#include "app/widgets/couleurs.h"
#include "shared/guid.h"

#include <QDialog>
#include <QWidget>

#include <array>

#include <cstdint>
#include <limits>
#include <string>

class QMenu;
class QAction;
class QLineEdit;
class QSlider;
class QLabel;
class QFrame;
class TAfficheurAiguille;
class TAfficheurDigitalAutoSize;
struct ICourbe2D;

// Stored in documents: names and order fixed.
enum TTypeAfficheur : int32_t { TA_Digital, TA_Analogique, TA_BareGraph };
enum TTypeData : int32_t { TD_CourbeY, TD_CourbeX, TD_Constante };

inline constexpr const char* GuidNulTexte = "{00000000-0000-0000-0000-000000000000}";
// The conductimeter's sensors and units.
inline constexpr const char* CapteurConductance = "{28747614-E49F-47FA-A822-BB31601CA792}";
inline constexpr const char* CapteurConductivite = "{7DBE644C-36B6-453F-940D-266938EA9C40}";
inline constexpr const char* UniteConductance = "{291BC8D9-EBAE-4B73-BBD4-F722872A7313}";
inline constexpr const char* UniteConductivite = "{C509ABE9-9D5D-406B-956D-A994167E17D7}";

struct TDataPourAfficheur {
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    bool fValide = false;
    double fValeur_Marqueur = NaN;
    double fValeur_Data = 0;
    double fValeur_reel = 0;
    double fValeur_Relative = 0;
    std::string FIDFGrandeurAffiche = GuidNulTexte;
    int32_t FLiaisonEntree = -1;
    int32_t IndexCst = -1;
    TTypeData FTypeData = TD_CourbeY;
    TTypeAfficheur FTypeAfficheur = TA_Digital;
    int32_t FNumeroMarqueur = -1;
    bool fPlageManuelle = false;
    double fPrecision = 0.01;
    double fFacteur = 1;
    int32_t fPowerFacteur = 0;
    std::string FGuidUnite;
    std::string fUniteString;
    std::string fTexteAfficheurSansUnite;
    std::string fTexteAfficheur_Marqueur;
    std::string fTexteAfficheurDigit;
    std::string fTexteAfficheurAiguille;
    std::string FNom;
    double Maxi_PourPrecision = 1, Mini_PourPrecision = 0;
    double Maxi_PourAfficheur = 1, Mini_PourAfficheur = 0;
    TCouleur fCouleur = 0;
};

// The digits text and the meter caption from a name, a unit text and a marker text.
struct TTextesAfficheur {
    std::string Digit, Aiguille;
};
TTextesAfficheur TextesAfficheur(const std::string& nom, const std::string& unite,
                                 const std::string& marqueur);

// The SI prefix's power (fPowerFacteur) for the value x: 0 from 1 to 10000, the needle form's range
// above 10000, the present power when x is within the precision, else x's own. A display that a run
// feeds gets its input's scale (the larger bound of the input's range, finite and above 0; NaN for
// the others): the scale decides the prefix the same way, so that every value of a run, and the one
// shown after it, has one unit.
int32_t PuissanceAfficheur(double x, double precision, int32_t actuelle, bool aiguille, double maxiAfficheur,
                           double echelleEntree);

class TFrameDigit : public QWidget {
    Q_OBJECT
public:
    explicit TFrameDigit(QWidget* parent = nullptr);
    ~TFrameDigit() override;

    void LieeData(const TGUID& idf, TTypeData aTypeData);
    void SetIDFGrandeurAffiche(const std::string& idf);
    std::string GetIDFGrandeurAffiche();
    void SetTypeAfficheur(TTypeAfficheur t);
    TTypeAfficheur GetTypeAfficheur() const { return FData.FTypeAfficheur; }
    void SetAfficheX(bool v);
    bool GetAfficheX() const { return FData.FTypeData == TD_CourbeX; }
    void SetTypeData(TTypeData t) { FData.FTypeData = t; }
    TTypeData GetTypeData() const { return FData.FTypeData; }
    void SetNumeroMarqueur(int32_t n) { FData.FNumeroMarqueur = n; }
    int32_t GetNumeroMarqueur() const { return FData.FNumeroMarqueur; }
    void SetPlageManuelle(bool v) { FData.fPlageManuelle = v; }
    bool GetPlageManuelle() const { return FData.fPlageManuelle; }

    // aPointActu: the point to show, -1 for the last one.
    void Rafraichir(int32_t aPointActu);
    void RafraichirNomCouleurUnite() { Rafraichir(-1); }
    void VerificationRafraichir(const std::string& aIDFCourbe, int32_t aPointActu);
    void VerifierCourbeValide();
    void DetermineValidite();
    void Clear();
    void ClearData();
    void SetCouleur(TCouleur c);
    // Opens the meter properties dialog on this frame's meter (the double click and "Propriétés").
    void ProprietesAiguille();
    // The meter's range as the user typed it, in the displayed unit (divided by the prefix factor).
    void AppliquePlageManuelle(double minAffiche, double maxAffiche);
    // After a read: the quantity's range taken back from the meter's (manual range).
    void RetrouvePlageManuelle();

    const TDataPourAfficheur& Data() const { return FData; }
    bool ModeKRZ = false;
    bool FPremierSetCouleur = true;
    TCouleur FCouleurDefaut = 0;
    TAfficheurDigitalAutoSize* AfficheurDigitalAutoSize1 = nullptr;
    TAfficheurAiguille* VrAngularMeter1 = nullptr;
    QMenu* bsSkinPopupMenu1 = nullptr;
    // The popup menu's items, set up as when it opens.
    void PreparePopup();
    QAction* ItemNumerique = nullptr;
    QAction* ItemAnalogique = nullptr;
    QAction* ItemAbscisse = nullptr;
    QAction* ItemProprietes = nullptr;
    QMenu* MenuMarqueur = nullptr;
    bool MarqueurActivable = false;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void RecupereNomCouleurUnite();
    void RechercheMinMax_PourPrecision(ICourbe2D* c);
    void RechercheMinMax_PourAfficheur(ICourbe2D* c);
    void DetermineValeurData(ICourbe2D* c, int32_t aPointActu);
    void DetermineValeurMarqueur(ICourbe2D* c);
    void MAJ_MinMaxAfficheurAnalogique();
    void MontreControles();

    TDataPourAfficheur FData;
    // The scale of the acquisition input whose curve is shown (NaN when none).
    double FEchelleEntree = TDataPourAfficheur::NaN;
};

// The meter properties dialog: zone sizes and colours and the range, on a preview meter.
class TFicheConfigurationAfficheur : public QDialog {
    Q_OBJECT
public:
    explicit TFicheConfigurationAfficheur(QWidget* parent = nullptr);
    // The one dialog of the program, made on first use.
    static TFicheConfigurationAfficheur& Instance();
    static void Libere();
    // Fills the dialog from the meter and the bounds; on OK the meter takes the zones and colours,
    // the bounds the preview's range, and aPlageManuelle becomes true. True on OK.
    bool Execute(TAfficheurAiguille& jauge, double& aBorneMin, double& aBorneMax, bool& aPlageManuelle);
    // Prepares the dialog without showing it (Execute's first part); Valide does what OK does.
    void Prepare(const TAfficheurAiguille& jauge, double aBorneMin, double aBorneMax);
    void Valide(TAfficheurAiguille& jauge, double& aBorneMin, double& aBorneMax, bool& aPlageManuelle) const;
    // Reads an edit as Enter would (minimum edit or maximum edit).
    void LitEdit(bool maximum);

    double BorneMin = 0, BorneMax = 0;
    TAfficheurAiguille* A3nalogGaugeTest = nullptr;
    QLineEdit* EditMin = nullptr;
    QLineEdit* EditMax = nullptr;
    QSlider* TrackBar1 = nullptr;
    QSlider* TrackBar3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    std::array<QFrame*, 3> PanelCouleur{};
    std::array<TCouleur, 3> Couleurs{};

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void TrackBarChange();
    void ChoisitCouleur(int zone);
};
