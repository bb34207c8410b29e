// An arrow or straight line between two points of a graph, in curve units.
#pragma once

#include "document/base/elementbase.h"
#include "shared/commentaires.h"

// The look and the two end points of one line are public fields, which the list TFleches reaches
// directly: it compares FIDFGraphique to find the arrows of one graph. Users of IFleche go through
// the getters and setters.
class TFleche : public TElementBase<IFleche> {
public:
    PIROX_COM_OBJECT(IFleche, IElementBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    HRESULT Get_Couleur(TColor* out) noexcept override;
    HRESULT Set_Couleur(TColor v) noexcept override;
    HRESULT Get_Epaisseur(int32_t* out) noexcept override;
    HRESULT Set_Epaisseur(int32_t v) noexcept override;
    HRESULT Get_X1(double* out) noexcept override;
    HRESULT Set_X1(double v) noexcept override;
    HRESULT Get_Y1(double* out) noexcept override;
    HRESULT Set_Y1(double v) noexcept override;
    HRESULT Get_X2(double* out) noexcept override;
    HRESULT Set_X2(double v) noexcept override;
    HRESULT Get_Y2(double* out) noexcept override;
    HRESULT Set_Y2(double v) noexcept override;
    HRESULT Get_IDFGraphique(TGUID* out) noexcept override;
    HRESULT Set_IDFGraphique(TGUID v) noexcept override;
    HRESULT Get_FlecheDouble(WordBool* out) noexcept override;
    HRESULT Set_FlecheDouble(WordBool v) noexcept override;
    HRESULT Get_Style(int32_t* out) noexcept override;
    HRESULT Set_Style(int32_t v) noexcept override;
    HRESULT Get_Droite(WordBool* out) noexcept override;
    HRESULT Set_Droite(WordBool v) noexcept override;
    // The slope and the intercept, plain or logarithmic, have getters but no setters: they follow
    // from the two end points, so moving a point is the way to change them.
    HRESULT Get_Pente(double* out) noexcept override;
    HRESULT Get_OrdonneeOrigine(double* out) noexcept override;
    HRESULT Get_PenteLog(double* out) noexcept override;
    HRESULT Get_OrdonneeOrigineLog(double* out) noexcept override;

    // Slope and intercept with the abscissa taken through u.
    void Droite(bool logarithmique, double& pente, double& origine) const;

    // Both ends start at (0, 0), so the abscissas of a new arrow differ by 0 until its points are
    // set.
    double FX1 = 0, FY1 = 0, FX2 = 0, FY2 = 0;
    TColor FCouleur = 5517840;
    int32_t FEpaisseur = 0;
    // GUID_NULL until a graph is set, so a new arrow matches no graph that has a real identifier.
    TGUID FIDFGraphique = GUID_NULL;
    int32_t FStyle = 0;
    bool FFlecheDouble = false;
    bool FDroite = false;
};
