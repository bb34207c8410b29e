// Comments and arrows of the graphs.
#pragma once

#include "shared/elementbase.h"

// A text font, bound to the object that owns it (changes apply to that object's font).
struct IPolice : IUnknown {
    PIROX_IID("{8D2A4C61-7E39-4B0F-92D5-1F6E3A8B0C47}")
    virtual HRESULT Get_Nom(std::string* out) noexcept = 0;
    virtual HRESULT Set_Nom(const std::string& v) noexcept = 0;
    // Size in points.
    virtual HRESULT Get_Taille(int32_t* out) noexcept = 0;
    virtual HRESULT Set_Taille(int32_t v) noexcept = 0;
    virtual HRESULT Get_Couleur(TColor* out) noexcept = 0;
    virtual HRESULT Set_Couleur(TColor v) noexcept = 0;
    // Bit 0 bold, 1 italic, 2 underline, 3 struck out.
    virtual HRESULT Get_Style(int32_t* out) noexcept = 0;
    virtual HRESULT Set_Style(int32_t v) noexcept = 0;
    virtual HRESULT Get_Charset(int32_t* out) noexcept = 0;
    virtual HRESULT Set_Charset(int32_t v) noexcept = 0;
};

struct ICommentaire : IElementBase {
    PIROX_IID("{2B7E91D4-05C8-4A3F-8E16-C9D04F27A6B3}")
    virtual HRESULT Get_Texte(std::string* out) noexcept = 0;
    virtual HRESULT Set_Texte(const std::string& v) noexcept = 0;
    // The comment's own font; the setter copies the attributes of the font given.
    virtual HRESULT Get_Police(IPolice** out) noexcept = 0;
    virtual HRESULT Set_Police(IPolice* v) noexcept = 0;
    // Braced GUID text; a text that is not a GUID gives the null GUID.
    virtual HRESULT Get_IDFGraphique(std::string* out) noexcept = 0;
    virtual HRESULT Set_IDFGraphique(const std::string& v) noexcept = 0;
    virtual HRESULT Get_X(double* out) noexcept = 0;
    virtual HRESULT Set_X(double v) noexcept = 0;
    virtual HRESULT Get_Y(double* out) noexcept = 0;
    virtual HRESULT Set_Y(double v) noexcept = 0;
    virtual HRESULT Get_CouleurFond(TColor* out) noexcept = 0;
    virtual HRESULT Set_CouleurFond(TColor v) noexcept = 0;
    virtual HRESULT Get_CouleurPolice(TColor* out) noexcept = 0;
    virtual HRESULT Set_CouleurPolice(TColor v) noexcept = 0;
    virtual HRESULT Get_XDepart(int32_t* out) noexcept = 0;
    virtual HRESULT Set_XDepart(int32_t v) noexcept = 0;
    virtual HRESULT Get_YDepart(int32_t* out) noexcept = 0;
    virtual HRESULT Set_YDepart(int32_t v) noexcept = 0;
    virtual HRESULT Get_XFin(int32_t* out) noexcept = 0;
    virtual HRESULT Set_XFin(int32_t v) noexcept = 0;
    virtual HRESULT Get_YFin(int32_t* out) noexcept = 0;
    virtual HRESULT Set_YFin(int32_t v) noexcept = 0;
    virtual HRESULT Get_AvecFond(WordBool* out) noexcept = 0;
    virtual HRESULT Set_AvecFond(WordBool v) noexcept = 0;
    virtual HRESULT Get_TypeCommentaire(int32_t* out) noexcept = 0;
    virtual HRESULT Set_TypeCommentaire(int32_t v) noexcept = 0;
    virtual HRESULT Get_IDFGraphiqueGuid(TGUID* out) noexcept = 0;
    virtual HRESULT Set_IDFGraphiqueGuid(TGUID v) noexcept = 0;
    virtual HRESULT Get_Alignement(int32_t* out) noexcept = 0;
    virtual HRESULT Set_Alignement(int32_t v) noexcept = 0;
};

struct ICommentaires : IManagerBase {
    PIROX_IID("{CE1D7858-3B9E-455E-AC81-C61199206453}")
    virtual HRESULT SupprimerCommentairesGraphique(TGUID idfGraphique) noexcept = 0;
    virtual HRESULT Get_Commentaire(int32_t index, ICommentaire** out) noexcept = 0;
    // Replaces "#old#" by "#new#" in every comment text.
    virtual HRESULT RenommerVariable(const std::string& ancien, const std::string& nouveau) noexcept = 0;
};

struct IFleche : IElementBase {
    PIROX_IID("{A4F05C2E-6D91-4B83-B07A-3E28C1D95F60}")
    virtual HRESULT Get_Couleur(TColor* out) noexcept = 0;
    virtual HRESULT Set_Couleur(TColor v) noexcept = 0;
    virtual HRESULT Get_Epaisseur(int32_t* out) noexcept = 0;
    virtual HRESULT Set_Epaisseur(int32_t v) noexcept = 0;
    virtual HRESULT Get_X1(double* out) noexcept = 0;
    virtual HRESULT Set_X1(double v) noexcept = 0;
    virtual HRESULT Get_Y1(double* out) noexcept = 0;
    virtual HRESULT Set_Y1(double v) noexcept = 0;
    virtual HRESULT Get_X2(double* out) noexcept = 0;
    virtual HRESULT Set_X2(double v) noexcept = 0;
    virtual HRESULT Get_Y2(double* out) noexcept = 0;
    virtual HRESULT Set_Y2(double v) noexcept = 0;
    virtual HRESULT Get_IDFGraphique(TGUID* out) noexcept = 0;
    virtual HRESULT Set_IDFGraphique(TGUID v) noexcept = 0;
    virtual HRESULT Get_FlecheDouble(WordBool* out) noexcept = 0;
    virtual HRESULT Set_FlecheDouble(WordBool v) noexcept = 0;
    virtual HRESULT Get_Style(int32_t* out) noexcept = 0;
    virtual HRESULT Set_Style(int32_t v) noexcept = 0;
    virtual HRESULT Get_Droite(WordBool* out) noexcept = 0;
    virtual HRESULT Set_Droite(WordBool v) noexcept = 0;
    // Slope and intercept of the line; a vertical line has slope NaN and its abscissa as intercept.
    virtual HRESULT Get_Pente(double* out) noexcept = 0;
    virtual HRESULT Get_OrdonneeOrigine(double* out) noexcept = 0;
    // The same against the decimal logarithm of the abscissa (NaN for a non-positive abscissa).
    virtual HRESULT Get_PenteLog(double* out) noexcept = 0;
    virtual HRESULT Get_OrdonneeOrigineLog(double* out) noexcept = 0;
};

struct IFleches : IManagerBase {
    PIROX_IID("{966AB9B5-7CE5-44AC-97A3-B6767F6D37A1}")
    virtual HRESULT SupprimerFlechesGraphique(TGUID idfGraphique) noexcept = 0;
    virtual HRESULT Get_Fleche(int32_t index, IFleche** out) noexcept = 0;
};
