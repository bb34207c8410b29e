// Acquisition markers: named instants marked during an acquisition, drawn by the graphs.
#pragma once

#include "shared/elementbase.h"

struct IMarqueur : IElementBase {
    PIROX_IID("{5E0C7A31-8B2F-4D16-A9E4-70C3B1D2F845}")
    virtual HRESULT Get_Nom(std::string* out) noexcept = 0;
    virtual HRESULT Set_Nom(const std::string& v) noexcept = 0;
    // Seconds since the start of the acquisition; NaN for a free marker.
    virtual HRESULT Get_Temps(double* out) noexcept = 0;
    virtual HRESULT Set_Temps(double v) noexcept = 0;
    virtual HRESULT Get_Description(std::string* out) noexcept = 0;
    virtual HRESULT Set_Description(const std::string& v) noexcept = 0;
    // True unless the marker is hidden on that graph (identifiers compared without regard to case).
    virtual HRESULT AfficheSurGraphique(const std::string& idfGraphique, WordBool* out) noexcept = 0;
    virtual HRESULT Set_AfficheSurGraphique(const std::string& idfGraphique, WordBool affiche) noexcept = 0;
    virtual HRESULT EffacerTemps() noexcept = 0;
    virtual HRESULT Get_DerniereAcquisition(WordBool* out) noexcept = 0;
    virtual HRESULT Set_DerniereAcquisition(WordBool v) noexcept = 0;
};

struct IMarqueurs : IManagerBase {
    PIROX_IID("{138C80BC-C7D1-42C2-98BF-2168A207FE86}")
    virtual HRESULT Get_Marqueur(int32_t index, IMarqueur** out) noexcept = 0;
    // The first free marker, or a new one; flagged for the last acquisition.
    virtual HRESULT MarqueurLibre(IMarqueur** out) noexcept = 0;
    // The marker before the first free one (the last when none is free); none when the first is free.
    virtual HRESULT DernierMarqueur(IMarqueur** out) noexcept = 0;
    // Frees the markers flagged for the last acquisition.
    virtual HRESULT EffacerDerniereAcquisition() noexcept = 0;
    // Clears every marker's last-acquisition flag.
    virtual HRESULT InitDerniereAcquisition() noexcept = 0;
    virtual HRESULT RechercherMarqueur(TGUID idf, IMarqueur** out) noexcept = 0;
};
