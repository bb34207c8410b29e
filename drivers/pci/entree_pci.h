// The items of the PCI card: inputs read through direct access and named after their differential
// partner, ranges that restart direct access, logic ports on the card's numbered ports, and an output
// that only the acquisitions drive.
#pragma once

#include "drivers/framework/calibre.h"
#include "drivers/framework/entree.h"
#include "drivers/framework/logique.h"
#include "drivers/framework/sortie.h"

class TCarte_PCI;

class TEntree_PCI : public TEntree {
public:
    explicit TEntree_PCI(TCarte_PCI* aParent);
    HRESULT Get_Nom(std::string* out) noexcept override;
    HRESULT Get_NomDefaut(std::string* out) noexcept override;
    HRESULT Get_ValeurEntier(int32_t* out) noexcept override;
    HRESULT Get_ValeurReel(double* out) noexcept override;
    HRESULT Get_idFCapteur(int32_t* out) noexcept override;
    HRESULT Convertir(double valeur, double* out) noexcept override;
    HRESULT ConvertirInverse(double valeur, double* out) noexcept override;
    HRESULT Set_IndexCalibreActif(int32_t index) noexcept override;

private:
    // In CO2 mode, inputs 4 to 7 are shifted by the connector's offset.
    bool DecaleCO2(double& decalage) const;
    std::string NomDifferentiel(const std::string& nom) const;
    TCarte_PCI* FCartePCI;
};

class TCalibre_PCI : public TCalibre {
public:
    explicit TCalibre_PCI(TCarte_PCI* aParent);
    HRESULT Set_Actif(WordBool actif) noexcept override;

private:
    TCarte_PCI* FCartePCI;
};

class TLogique_PCI : public TLogique {
public:
    explicit TLogique_PCI(TCarte_PCI* aParent);
    HRESULT Get_Direction(int32_t* out) noexcept override;
    HRESULT Set_Direction(int32_t direction) noexcept override;
    HRESULT Get_Valeur(int32_t* out) noexcept override;
    HRESULT Set_Valeur(int32_t valeur) noexcept override;
    HRESULT Get_DirectionBitABit(int32_t* out) noexcept override;
    HRESULT Set_DirectionBitABit(int32_t masque) noexcept override;

private:
    TCarte_PCI* FCartePCI;
};

class TSortie_PCI : public TSortie {
public:
    explicit TSortie_PCI(TCarte_PCI* aParent);
    HRESULT Charge() noexcept override;
    HRESULT Set_ValeurEntier(int32_t valeur) noexcept override;
    HRESULT Set_ValeurReel(double valeur) noexcept override;
    HRESULT TouteSortieOFF() noexcept override;
    HRESULT TouteSortieON() noexcept override;
};
