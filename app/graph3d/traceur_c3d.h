// Colour map of a 3-D curve with its X, Y and Z axis strips, title and legends, the read-out that
// follows the mouse over the map and the two cut lines. It owns no control: the window hands it its
// drawing surfaces and labels.
#pragma once

#include "app/widgets/couleurs.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class TImageFlicker;

// Colour scale of the 3-D views (the mode of CouleurEchelle).
enum TCouleurRepresentation { CR_Spectre = 0, CR_Degrade = 1, CR_Variation = 2 };

// Texts of the 3-D views: a value with its unit (hybrid notation), the number alone when the unit
// is unknown.
std::string TexteValeur3D(const std::string& unite, int32_t precision, bool zeros, double valeur);
// Graduation rounding of the processing library (type 0 up, 1 down, 2 nearest).
double AuQuart3D(double valeur, int32_t type);

class TTraceur_C3D : public QObject {
    Q_OBJECT
public:
    explicit TTraceur_C3D(QObject* parent = nullptr);
    ~TTraceur_C3D() override;

    void LiaisonIHM(TImageFlicker* aFlicker_Spectrogramme, TImageFlicker* aFlicker_AxeX,
                    QLabel* aLabelLegendeZ, QLabel* aLabelLegendeY, QLabel* aLabelLegendeX,
                    QLabel* aLabelReticuleZ, QLabel* aLabelReticuleY, QLabel* aLabelReticuleX,
                    QLabel* aLabelTitre, TImageFlicker* aFlicker_AxeBasGauche, TImageFlicker* aFlicker_AxeZ,
                    TImageFlicker* aFlicker_AxeY);

    void Trace(bool AvecRecalcul);
    void TraceSpectrogramme(bool AvecRecalcul);
    void TraceAxeX();
    void TraceAxeY();
    void TraceAxeZ();
    void TraceAxeBasGauche();

    void Reticule(int aX, int aY);
    void ReticuleOff() { Reticule(-1, -1); }
    void ReticuleX(int aValue);
    void ReticuleY(int aValue);
    void ReticuleZ(double aValue);
    void ReticuleCoupe(int X, int Y);
    void ReticuleCoupeOff();
    void InitZ();

    // The map's mouse, as its hooks see it (also called by the cut plots with the left button down).
    void SourisDeplacee(int X, int Y, bool boutonGauche);
    void SourisEnfoncee(int X, int Y);
    void SourisSortie();
    // The window's own handlers of the map, run after the plotter's.
    std::function<void(int, int, bool)> fMem_Flicker_Spectrogramme_MouseMove;
    std::function<void()> fMem_Flicker_Spectrogramme_MouseLeave;
    std::function<void(int, int)> fMem_Flicker_Spectrogramme_MouseDown;

    // Conversions between pixels and values (the curve's scales, or the defaults without data).
    double PixelVersValeur(bool axeY, int pixel) const;
    int ValeurVersPixel(bool axeY, double valeur) const;
    double ValeurDeNormalise(double position) const;
    double NormaliseDeValeur(double valeur) const;
    bool AvecDonnees() const;
    void EchellesParDefaut();

    ICourbe3D* C3D() const { return fC3D.Get(); }
    TImageFlicker* CarteFlicker() const { return fFlicker_Spectrogramme; }
    void SetC3D(ICourbe3D* v);
    // The curve kept without drawing (the window draws later).
    void SetC3DSansTrace(ICourbe3D* v) { fC3D = ComPtr<ICourbe3D>(v); }

    // An axis: its legend (its cross-hair text is the legend and the value), its unit's identifier
    // and its precision.
    struct TAxe {
        std::string Legende, Unite;
        int Precision;
    };
    void DecritAxes(const std::string& titre, const TAxe& x, const TAxe& y, const TAxe& z);

    int PrecisionX = -1, PrecisionY = -1, PrecisionZ = -1;
    std::string Titre, Legende_X, Legende_Y, Legende_Z;
    std::string Reticule_X, Reticule_Y, Reticule_Z;
    std::string Unite_X, Unite_Y, Unite_Z;
    TCouleurRepresentation CouleurRepresentation = CR_Spectre;
    TNomVariationCouleurRepresentation NomVariationCouleurRepresentation = NV_BlancBleuNoirMultiple;
    TCouleur Degrade_C1 = RGBCouleur(255, 255, 255);
    TCouleur Degrade_C2 = RGBCouleur(0, 0, 0);
    bool Wavelength = false;
    bool ReticuleActif = true;
    int Reticule_TCX() const { return fReticule_TCX; }
    int Reticule_TCY() const { return fReticule_TCY; }
    bool ReticuleOn() const { return fReticuleOn; }

    // The colour of a normalised value on the current scale.
    TCouleur CouleurDe(double position) const;
    // Times the colour map was filled again (it is kept while the image, size and colours stay).
    int NombreRemplissages() const { return fNombreRemplissages; }

    static constexpr TCouleur CouleurReticule = RGBCouleur(111, 142, 196);
    static constexpr TCouleur CouleurCoupeHorizontale = RGBCouleur(255, 164, 164);
    static constexpr TCouleur CouleurCoupeVerticale = RGBCouleur(125, 255, 125);

    double Xa = 1, Xb = 0, Ya = 1, Yb = 0, Za = 1, Zb = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The value text of an axis (0 X, 1 Y, 2 Z).
    QString TexteAxe(int axe, double valeur) const;
    void Evenement(QEvent* e);
    void RemplitCarte(QImage& fond);

    TImageFlicker* fFlicker_Spectrogramme = nullptr;
    TImageFlicker* fFlicker_AxeX = nullptr;
    TImageFlicker* fFlicker_AxeY = nullptr;
    TImageFlicker* fFlicker_AxeZ = nullptr;
    TImageFlicker* fFlicker_AxeBasGauche = nullptr;
    QLabel* fLabelReticuleX = nullptr;
    QLabel* fLabelReticuleY = nullptr;
    QLabel* fLabelReticuleZ = nullptr;
    QLabel* fLabelLegendeX = nullptr;
    QLabel* fLabelLegendeY = nullptr;
    QLabel* fLabelLegendeZ = nullptr;
    QLabel* fLabelTitre = nullptr;
    ComPtr<ICourbe3D> fC3D;
    bool fReticuleOn = false;
    int fReticule_TCX = -1, fReticule_TCY = -1;

    // The colour map kept with what it was made from.
    struct TCleCarte {
        const void* Courbe = nullptr;
        uint64_t Generation = 0;
        int Largeur = 0, Hauteur = 0;
        int Mode = -1;
        TCouleur C1 = 0, C2 = 0;
        int Palette = -1;
        bool operator==(const TCleCarte&) const = default;
    };
    QImage fCarte;
    TCleCarte fCleCarte;
    uint64_t fGeneration = 0;
    int fNombreRemplissages = 0;
};
