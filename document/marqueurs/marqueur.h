// One acquisition marker: a named instant, with the graphs on which it is hidden.
#pragma once

#include "document/base/elementbase.h"
#include "shared/marqueurs.h"

#include <vector>

// TMarqueurs reads and writes the public fields directly, so the meaning of FTemps and
// FDerniereAcquisition is shared by both classes.
class TMarqueur : public TElementBase<IMarqueur> {
public:
    PIROX_COM_OBJECT(IMarqueur, IElementBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    TMarqueur();

    HRESULT Get_Nom(std::string* out) noexcept override;
    HRESULT Set_Nom(const std::string& v) noexcept override;
    HRESULT Get_Temps(double* out) noexcept override;
    HRESULT Set_Temps(double v) noexcept override;
    HRESULT Get_Description(std::string* out) noexcept override;
    HRESULT Set_Description(const std::string& v) noexcept override;
    HRESULT AfficheSurGraphique(const std::string& idfGraphique, WordBool* out) noexcept override;
    HRESULT Set_AfficheSurGraphique(const std::string& idfGraphique, WordBool affiche) noexcept override;
    HRESULT EffacerTemps() noexcept override;
    HRESULT Get_DerniereAcquisition(WordBool* out) noexcept override;
    HRESULT Set_DerniereAcquisition(WordBool v) noexcept override;

    bool Affiche(const std::string& idfGraphique) const;
    std::string TempsText() const;
    void SetTempsText(const std::string& texte);
    std::string AfficheSurGraphiqueText() const;
    void SetAfficheSurGraphiqueText(const std::string& texte);

    std::string FNom;
    // Not finite while the marker has no instant; test it with std::isfinite, since a NaN never
    // equals itself.
    double FTemps;
    std::string FDescription;
    // Graphs on which the marker is hidden, not those that show it.
    std::vector<std::string> FListeAfficheSurGraphique;
    // Set when MarqueurLibre hands the marker out and cleared by InitDerniereAcquisition; it
    // selects the markers that EffacerDerniereAcquisition empties.
    bool FDerniereAcquisition = false;
};
