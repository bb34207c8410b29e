// Seven-segment figures: one character (TDigit7Segment), a panel of six of them with a decimal
// point, an exponent and a line of information text (TAfficheurDigital), and a black holder that
// keeps such a panel as large as fits, centred (TAfficheurDigitalAutoSize). The formatting of a
// value into the six positions is a plain function (FormateAfficheur) read without pixels.
// The displays paint their own colours: a skin's style sheet around them, or a disabled window
// (a run disables the work area), changes neither their background nor their texts.
#pragma once

#include "app/widgets/couleurs.h"

#include <QColor>
#include <QFrame>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

class QLabel;

// Segments A (top) to G (middle) as bits 0 to 6.
uint8_t SegmentsAllumes(int valeur);

// Power of ten of a precision (0.1 gives -1, 0.5 gives 0, 5 gives 1, 0 gives -7).
int BitTruncPrecision(double precision);

// A value formatted into the six positions: each character ('0'-'9', '-', 'E', or ' ' for nothing),
// the number of positions right of the point (the exponent counted), the exponent letter's position
// (0 when none) and the exponent's sign.
struct TMotifAfficheur {
    std::array<char, 6> Caracteres{' ', ' ', ' ', ' ', ' ', ' '};
    int NbreDecimal = 0;
    int DigitExposant = 0;
    bool SignePuissanceNegatif = false;
    // integer part "/" fraction "/" exponent part, padded with blanks in front.
    std::string Motif;
    std::string Texte() const { return std::string(Caracteres.begin(), Caracteres.end()); }
};
TMotifAfficheur FormateAfficheur(double valeur, double precision);

class TDigit7Segment : public QWidget {
    Q_OBJECT
public:
    explicit TDigit7Segment(QWidget* parent = nullptr);

    static double DonneRapportLargeurHauteur() { return 1.9714285714285715 / 3.3714285714285714; }

    TCouleur CouleurFond() const { return FCouleurFond; }
    TCouleur CouleurDigit() const { return FCouleurDigit; }
    TCouleur CouleurDigitEteint() const { return FCouleurDigitEteint; }
    bool CouleurAutomatique() const { return FCouleurAutomatique; }
    int Valeur() const { return FValeur; }
    bool EffetOmbre() const { return FEffetOmbre; }
    void SetCouleurFond(TCouleur c);
    void SetCouleurDigit(TCouleur c);
    void SetCouleurDigitEteint(TCouleur c);
    void SetCouleurAutomatique(bool v);
    // A digit 0-9 or a character code.
    void SetValeur(int v);
    void SetEffetOmbre(bool v);
    void SetDeltaOmbreFonce(int v);
    void SetDeltaOmbreClair(int v);
    void SetHauteurOmbre(int v);
    // Geometry follows a new height (the width from it), or a new width (the height from it).
    void SetHauteur(int h);
    void SetLargeur(int w);

    int LongueurDigit() const { return FLongueur; }
    int EpaisseurDigit() const { return FEpaisseur; }
    int EspaceDigit() const { return FEspace; }
    int BordDigit() const { return FBord; }
    bool Allume(char segment) const;
    // Origin of a segment, and a point at its middle (on the row drawn in the plain lit colour).
    QPoint OrigineSegment(char segment) const;
    QPoint CentreSegment(char segment) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void CalculerGeometrie(bool depuisHauteur);
    void DeriveCouleurs();
    void DessinerSegment(QPainter& p, char segment, bool allume) const;

    uint8_t FDigits = 0;
    int FLongueur = 0, FEpaisseur = 0, FEspace = 0, FBord = 0;
    TCouleur FCouleurFond = RGBCouleur(0, 0, 0);
    TCouleur FCouleurDigit = RGBCouleur(0, 255, 0);
    TCouleur FCouleurDigitEteint = 0;
    bool FCouleurAutomatique = true;
    int FValeur = 0;
    bool FEffetOmbre = true;
    int FHauteurOmbre = 50, FDeltaOmbreFonce = 170, FDeltaOmbreClair = 170;
};

class TAfficheurDigital : public QFrame {
    Q_OBJECT
public:
    explicit TAfficheurDigital(QWidget* parent = nullptr);

    static constexpr int Bordure = 1;

    TCouleur CouleurFond() const;
    TCouleur CouleurDigit() const;
    TCouleur CouleurDigitEteint() const;
    bool CouleurAutomatique() const { return FCouleurAutomatique; }
    void SetCouleurFond(TCouleur c);
    void SetCouleurDigit(TCouleur c);
    void SetCouleurDigitEteint(TCouleur c);
    void SetCouleurAutomatique(bool v);

    double Valeur() const { return FValeur; }
    double Precision() const { return FPrecision; }
    void SetValeur(double v);
    void SetPrecision(double p);
    bool EspacePoint() const { return FEspacePoint; }
    void SetEspacePoint(bool v);
    std::string Texte() const;
    void SetTexte(const std::string& t);
    bool TailleTexteAutomatique() const { return FTailleTexteAutomatique; }
    void SetTailleTexteAutomatique(bool v);
    int TailleTexte() const;
    void SetTailleTexte(int taille);

    void SetHauteur(int h);
    // Searches the height that gives this width.
    void SetLargeur(int w);
    // The largest display within L x H.
    void LargeurHauteur(int L, int H);
    // The width a display of height H would take with the present figures.
    int LargeurPourHauteur(int H) const;

    const TMotifAfficheur& Motif() const { return FMotif; }
    // The six characters as shown ("------" before any value).
    std::string Caracteres() const;
    TDigit7Segment* Digit(int position) const { return TableauAfficheur[static_cast<size_t>(position - 1)]; }
    QWidget* PanelFond = nullptr;
    QLabel* PanelInfo = nullptr;
    QWidget* PanelPoint = nullptr;
    QWidget* PanelMoins = nullptr;

signals:
    void Clic();
    void DoubleClic();
    void TailleChangee();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    struct TGeometrie;
    TGeometrie Calcule(int H) const;
    void Affiche();
    void redimensionne();
    void RecolorePanneaux();

    std::array<TDigit7Segment*, 6> TableauAfficheur{};
    TMotifAfficheur FMotif;
    bool FValeurDonnee = false;
    double FValeur = 0, FPrecision = 0;
    bool FEspacePoint = false;
    bool FCouleurAutomatique = true;
    bool FTailleTexteAutomatique = true;
    TCouleur FCouleurFond = RGBCouleur(0, 0, 0), FCouleurDigitEteint = 0;
    int FHauteurInfo = 0;
};

class TAfficheurDigitalAutoSize : public QWidget {
    Q_OBJECT
public:
    explicit TAfficheurDigitalAutoSize(QWidget* parent = nullptr);
    TAfficheurDigital* AfficheurDigital() const { return FAfficheur; }
    void Ajuste();
    // The colour around the display (black at first).
    void SetCouleurFond(const QColor& c);
    QColor CouleurFond() const { return FFond; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    TAfficheurDigital* FAfficheur;
    QColor FFond = Qt::black;
};
