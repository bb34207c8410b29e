// The graph's selection tool: two abscissas that bound a range of one curve, switched on by the
// processing windows that work on part of a curve; the user places or drags the two limits, and
// each change is told to the program (notification 58).
#pragma once

#include "app/graph/outilsdebase.h"
#include "shared/courbes.h"
#include "shared/guid.h"

#include <string>

class TSelection : public TOutilsDeBase {
public:
    explicit TSelection(TFeuilleGraphique* f);

    void Execute(bool Etat) override;
    void SourisUp(Qt::MouseButton Button, int X, int Y) override;
    void SourisMove(int X, int Y) override;
    void SourisDown(Qt::MouseButton Button, int X, int Y) override;
    // Draws the two limits as red dotted lines across the plotting area.
    void Trace();
    // The curve of that GUID text becomes the selected one, the ends take the given abscissas (both
    // cleared with AvecInitDebutEtFin), and the tool switches on. A text that is no GUID raises.
    void ActiveSelection(const std::string& aIDFCourbe, double aXDebut, double aXFin,
                         bool AvecInitDebutEtFin);
    void DesactiveSelection() { Execute(false); }
    // No limit: the whole curve.
    void Totalite() { Init2(); }

    ComPtr<ICourbe2D> CourbeLiee() const;
    void SetCourbeLiee(ICourbe2D* c);

    TGUID fCourbeLiee{};
    double XLimiteDebutReel;
    double XLimiteFinReel;
    bool XLimiteDebutAccroche = false;
    bool XLimiteFinAccroche = false;

private:
    void Fin() { Init2(); }
    void Init2();
};
