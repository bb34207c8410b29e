// The tangent tool: the tangent at the curve point under the mouse follows it across the plotting
// pane; a left click makes it a document curve over the abscissa range the graph shows (of the class
// kClasseTangente, which the automatic scale leaves out), placed on the graph, and offers its slope
// and intercept as constants.
#pragma once

#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/outilsdebase.h"

#include "shared/guid.h"

#include <exception>
#include <string>

// Class of the tangent curves: drawn, never taken into the automatic scale.
inline constexpr TGUID kClasseTangente = {0x5b8e2c41, 0x7d3a, 0x4f69, {0x9c, 0x15, 0x2e, 0x84, 0xb7, 0x60, 0xd3, 0x1a}};

class TTangente : public TOutilsDeBase {
public:
    explicit TTangente(TFeuilleGraphique* f);
    void Init() override;
    void SourisMove(int X, int Y) override;
    void SourisDown(Qt::MouseButton Button, int X, int Y) override;

    // Makes the tangent shown a document curve (nothing without a tangent); false when refused.
    bool CreeCourbeTangente();

    bool TangenteValide = false;
    // Why the tangent could not be found at the last move (reported by the click); null when it was.
    std::exception_ptr EchecTangente;
    TInfoCourbeSurvole InfoCourbeSurvole;
    double Ampli = 0;
    double Offset = 0;

private:
    // The tangent at the point nearest the mouse, drawn.
    void CherchePente(int X, int Y);
};

// Text of a number in a formula: the system's form with "." as separator.
std::string NombreFormule(double v);
// Text of a number in a formula with 15 significant digits, "." as separator.
std::string NombreFormule15(double v);
// The name a formula uses for the abscissa of a display (its abscissa curve's variable, "_X" added
// for an X variable), empty when that curve is missing.
std::string NomAbscisseFormule(IAffichage* a);
// Whether the document accepts that name as a variable of a formula and the formula built on it
// compiles; when not, the user is told why.
bool NomFormuleValide(const std::string& nom, const std::string& formule);
