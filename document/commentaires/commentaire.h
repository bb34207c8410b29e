// A text comment on a graph, with its font, background and leader line.
#pragma once

#include "document/base/elementbase.h"
#include "document/commentaires/police.h"

// Holds the text, position, font, background and line ends of a comment, and the GUID of the graph
// it belongs to. A new comment has no text and the null graph until the setters or the property
// table fill it. The fields are public because TCommentaires reads and rewrites them directly.
class TCommentaire : public TElementBase<ICommentaire> {
public:
    PIROX_COM_OBJECT(ICommentaire, IElementBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    HRESULT Get_Texte(std::string* out) noexcept override;
    HRESULT Set_Texte(const std::string& v) noexcept override;
    HRESULT Get_Police(IPolice** out) noexcept override;
    HRESULT Set_Police(IPolice* v) noexcept override;
    HRESULT Get_IDFGraphique(std::string* out) noexcept override;
    // Text that is not a GUID gives the null graph.
    HRESULT Set_IDFGraphique(const std::string& v) noexcept override;
    HRESULT Get_X(double* out) noexcept override;
    HRESULT Set_X(double v) noexcept override;
    HRESULT Get_Y(double* out) noexcept override;
    HRESULT Set_Y(double v) noexcept override;
    HRESULT Get_CouleurFond(TColor* out) noexcept override;
    HRESULT Set_CouleurFond(TColor v) noexcept override;
    HRESULT Get_CouleurPolice(TColor* out) noexcept override;
    HRESULT Set_CouleurPolice(TColor v) noexcept override;
    HRESULT Get_XDepart(int32_t* out) noexcept override;
    HRESULT Set_XDepart(int32_t v) noexcept override;
    HRESULT Get_YDepart(int32_t* out) noexcept override;
    HRESULT Set_YDepart(int32_t v) noexcept override;
    HRESULT Get_XFin(int32_t* out) noexcept override;
    HRESULT Set_XFin(int32_t v) noexcept override;
    HRESULT Get_YFin(int32_t* out) noexcept override;
    HRESULT Set_YFin(int32_t v) noexcept override;
    HRESULT Get_AvecFond(WordBool* out) noexcept override;
    HRESULT Set_AvecFond(WordBool v) noexcept override;
    HRESULT Get_TypeCommentaire(int32_t* out) noexcept override;
    HRESULT Set_TypeCommentaire(int32_t v) noexcept override;
    HRESULT Get_IDFGraphiqueGuid(TGUID* out) noexcept override;
    HRESULT Set_IDFGraphiqueGuid(TGUID v) noexcept override;
    HRESULT Get_Alignement(int32_t* out) noexcept override;
    HRESULT Set_Alignement(int32_t v) noexcept override;

    std::string FTexte;
    // Held by value, so the font exists as long as the comment and is never null. It also stores
    // the text colour.
    TPolice FPolice;
    double FX = 0, FY = 0;
    // Has no accessor here; it is read and set through the saved property "Position".
    int32_t FPosition = 0;
    TColor FCouleurFond = 16777215;
    bool FAvecFond = false;
    // Compared by TCommentaires to find the comments to remove with a graph.
    TGUID FIDFGraphique = GUID_NULL;
    int32_t FTypeCommentaire = 1;
    // The two ends of the leader line, in whole numbers, while the comment's own position is in
    // doubles.
    int32_t FXDepart = 0, FYDepart = 0, FXFin = 0, FYFin = 0;
    int32_t FAlignement = 0;
};
