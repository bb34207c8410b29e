// Displays: which curve is drawn on which graph window, against which abscissa and on which ordinate
// axis; the manager also keeps the work plan's graphs and those currently shown, and places new curves.
#pragma once

#include "shared/elementbase.h"

struct IAffichage : IElementBase {
    PIROX_IID("{6F1E0B52-3C7A-4D89-9E41-2B5D8C7A1F03}")
    virtual HRESULT Get_IDFCourbe2D(TGUID* out) noexcept = 0;
    virtual HRESULT Set_IDFCourbe2D(TGUID v) noexcept = 0;
    virtual HRESULT Get_OrdonneePrincipale(WordBool* out) noexcept = 0;
    virtual HRESULT Set_OrdonneePrincipale(WordBool v) noexcept = 0;
    virtual HRESULT Get_IDFGraphique(TGUID* out) noexcept = 0;
    virtual HRESULT Set_IDFGraphique(TGUID v) noexcept = 0;
    virtual HRESULT Get_PrefixeUnite(int32_t* out) noexcept = 0;
    virtual HRESULT Set_PrefixeUnite(int32_t v) noexcept = 0;
    virtual HRESULT Get_IDFAbscisee(TGUID* out) noexcept = 0;
    virtual HRESULT Set_IDFAbscisee(TGUID v) noexcept = 0;
    virtual HRESULT Get_IDFCourbe2D_IsX(WordBool* out) noexcept = 0;
    virtual HRESULT Set_IDFCourbe2D_IsX(WordBool v) noexcept = 0;
    virtual HRESULT Get_IDFAbscisee_IsY(WordBool* out) noexcept = 0;
    virtual HRESULT Set_IDFAbscisee_IsY(WordBool v) noexcept = 0;
};

struct IAffichages : IManagerBase {
    PIROX_IID("{1288A854-9BD8-47E5-9582-5E887AD307B5}")
    // The first display of that curve on that graph (graph first); the null GUID when none.
    virtual HRESULT RechercherAffichage(TGUID idfGraphique, TGUID idfCourbe, TGUID* out) noexcept = 0;
    virtual HRESULT Get_Affichage(int32_t index, IAffichage** out) noexcept = 0;
    virtual HRESULT Get_AffichageParIDF(TGUID idf, IAffichage** out) noexcept = 0;
    // The n-th display (from 0, list order) of the graph: all, main ordinate only, secondary only.
    virtual HRESULT Get_AffichageGraphique(TGUID idfGraphique, int32_t n, IAffichage** out) noexcept = 0;
    virtual HRESULT Get_AffichageGraphiquePrincipale(TGUID idfGraphique, int32_t n, IAffichage** out) noexcept = 0;
    virtual HRESULT Get_AffichageGraphiqueSecondaire(TGUID idfGraphique, int32_t n, IAffichage** out) noexcept = 0;
    // The n-th display of the curve.
    virtual HRESULT Get_AffichageCourbe(TGUID idfCourbe, int32_t n, IAffichage** out) noexcept = 0;
    virtual HRESULT NbAffichageOrdonneePrincipale(TGUID idfGraphique, int32_t* out) noexcept = 0;
    virtual HRESULT NbAffichageOrdonneeSecondaire(TGUID idfGraphique, int32_t* out) noexcept = 0;
    virtual HRESULT NbAffichage(TGUID idfGraphique, int32_t* out) noexcept = 0;
    virtual HRESULT RetirerGraphique(TGUID idfGraphique) noexcept = 0;
    // Removes every display of the curve, or using it as abscissa.
    virtual HRESULT RetirerCourbe(TGUID idfCourbe) noexcept = 0;
    // Every curve of the graph against the abscissa (its X variable when x, else its Y).
    virtual HRESULT AbscisseDifferente(TGUID idfGraphique, TGUID idfAbscisse, WordBool x) noexcept = 0;
    // One line per distinct (curve, abscissa, flags) drawn against another abscissa:
    // "display¤curve¤abscissa¤X flag¤Y flag" + CR LF. The GUID is not used.
    virtual HRESULT Get_ListeAffichageText(TGUID inutilise, std::string* out) noexcept = 0;
    virtual HRESULT RetireAbscisseDifferente(TGUID idfGraphique) noexcept = 0;
    // Sensor common to the main-ordinate curves: "VIERGE" none, "MULTIPLE" several, "INACTIF" graph hidden.
    virtual HRESULT TypeCapteurGraphique(TGUID idfGraphique, std::string* out) noexcept = 0;
    virtual HRESULT DesactiveGraphique(TGUID idfGraphique) noexcept = 0;
    virtual HRESULT ActiveGraphique(TGUID idfGraphique) noexcept = 0;
    // The work plan's graph identifiers, one a line, at most 8.
    virtual HRESULT Set_ListeGraphiques(const std::string& texte) noexcept = 0;
    // mode 0 first graph shown, 1 beside a reference or on a free side, 2 beside every display of a
    // reference, 3 with the same sensor, 4 with the same curve class, 7 on a named graph ("graph¤prefix").
    // ordonneeSecondairePossible: the secondary ordinate may be used; surSecondaire: it is used.
    virtual HRESULT PlaceCourbe(TGUID idfCourbe, TGUID idfAbscisse, int32_t mode, const std::string& texte,
                                WordBool ordonneeSecondairePossible, WordBool surSecondaire, WordBool courbeIsX,
                                WordBool abscisseIsY, IAffichage** out) noexcept = 0;
};
