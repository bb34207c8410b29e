// One curve drawn on one graph window: the curve, its abscissa, the ordinate side and the unit prefix.
#pragma once

#include "document/base/elementbase.h"
#include "shared/affichages.h"

// A curve or graph identifier: the text saved with the display (kept as read) and its value, parsed
// once when set, so that look-ups compare values.
struct TIdfAffichage {
    std::string Texte;
    TGUID Valeur{};
    void Set(const std::string& t);
    void Set(const TGUID& g);
};

class TAffichage : public TElementBase<IAffichage> {
public:
    PIROX_COM_OBJECT(IAffichage, IElementBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    TAffichage();

    // The owning manager; plain, not counted: the manager holds its displays.
    void Init(IAffichages* parent) { FParent = parent; }

    HRESULT Get_IDFCourbe2D(TGUID* out) noexcept override;
    HRESULT Set_IDFCourbe2D(TGUID v) noexcept override;
    HRESULT Get_OrdonneePrincipale(WordBool* out) noexcept override;
    HRESULT Set_OrdonneePrincipale(WordBool v) noexcept override;
    HRESULT Get_IDFGraphique(TGUID* out) noexcept override;
    HRESULT Set_IDFGraphique(TGUID v) noexcept override;
    HRESULT Get_PrefixeUnite(int32_t* out) noexcept override;
    HRESULT Set_PrefixeUnite(int32_t v) noexcept override;
    HRESULT Get_IDFAbscisee(TGUID* out) noexcept override;
    HRESULT Set_IDFAbscisee(TGUID v) noexcept override;
    HRESULT Get_IDFCourbe2D_IsX(WordBool* out) noexcept override;
    HRESULT Set_IDFCourbe2D_IsX(WordBool v) noexcept override;
    HRESULT Get_IDFAbscisee_IsY(WordBool* out) noexcept override;
    HRESULT Set_IDFAbscisee_IsY(WordBool v) noexcept override;

    TGUID Courbe() const { return FIDFCourbe2D.Valeur; }
    TGUID Abscisse() const { return FIDFAbscisee.Valeur; }
    TGUID Graphique() const { return FIDFGraphique.Valeur; }

    bool FOrdonneePrincipale = false;
    int32_t FPrefixeUnite = 0;
    TIdfAffichage FIDFGraphique;
    TIdfAffichage FIDFCourbe2D;
    TIdfAffichage FIDFAbscisee;
    IAffichages* FParent = nullptr;
    bool FIDFCourbe2D_IsX = false;
    bool FIDFAbscisee_IsY = false;

protected:
    void DoCleanBeforeDestroy() override { FParent = nullptr; }
};
