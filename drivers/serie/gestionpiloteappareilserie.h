// The driver of one instrument role: the drivers of its categories, the current one, its presence
// test and the automatic search over drivers and ports. TGestionPiloteScope also hands the current
// driver the oscilloscope edition's curve manager.
//
// Driver calls that may wait run through TAppelPilote (deadline, Escape); a driver still inside a
// call cut short is not called again (its presence then reads false).
#pragma once

#include "drivers/serie/dllappareil.h"
#include "drivers/serie/portscom.h"
#include "shared/appareilserie.h"

#include <string>
#include <vector>

class TGestionPiloteAppareilSerie {
public:
    TGestionPiloteAppareilSerie(const std::string& aCategoriePiloteOK, bool aNomComplet,
                                TGestionDLLAppareil* aGestionDLLAppareil);
    virtual ~TGestionPiloteAppareilSerie();
    TGestionPiloteAppareilSerie(const TGestionPiloteAppareilSerie&) = delete;
    TGestionPiloteAppareilSerie& operator=(const TGestionPiloteAppareilSerie&) = delete;

    void ChargeListePiloteAppareilSerie();
    // The names, one a line.
    std::string FournirListeNomPilote() const;
    // Makes the driver of that index current; false (none current) outside the list.
    virtual bool ChargePilote(int aIndex);
    virtual void DeChargePilote();
    // The presence test (bounded by DelaisPilote().Presence); sets Ok.
    bool present();
    // Tries each driver on each port of the table (a USB driver once per port, at least once, without
    // a port); the first answer wins. aIndexPort is -1 for a USB driver.
    bool AutoDetect(int& aIndexAppareilSerie, int& aIndexPort, const TPortCom_Dispo& aPortCom_Dispo);

    // The current driver is a USB one (false without a driver or when it is busy).
    bool EstUSB();
    // The current driver's entry (nullptr when none).
    TDLLAppareil* Entree() const { return entree_; }
    // No call of the current driver is still running.
    bool Libre() const;

    std::vector<std::string> ListePiloteAppareilSerie;
    TGestionDLLAppareil* FGestionDLLAppareil = nullptr;
    bool Ok = false;
    int FNbPilote = 0;
    int IndexChargement = -1;
    std::string FCategoriePiloteOK;
    bool fNomComplet = false;
    ComPtr<IAppareilSerie> AppareilSerie;

private:
    TDLLAppareil* entree_ = nullptr;
};

class TGestionPiloteScope : public TGestionPiloteAppareilSerie {
public:
    // aManagerCourbe: the oscilloscope edition's curve manager (may be empty).
    TGestionPiloteScope(const std::string& aCategoriePiloteOK, bool aNomComplet,
                        TGestionDLLAppareil* aGestionDLLAppareil, const ComPtr<IUnknown>& aManagerCourbe);
    ~TGestionPiloteScope() override;
    bool ChargePilote(int aIndex) override;
    void DeChargePilote() override;

    ComPtr<IUnknown> ManagerCourbe;
};
