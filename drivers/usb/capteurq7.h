// One smart-sensor slot of the Q7 box as the card hands it out: its acquisition mode, its bus serial
// number and the readings and record writes that go through the engine's sensor bus. The engine
// reads the mode and sets the serial number through ICapteurSlotQ7.
#pragma once

#include "drivers/framework/interfaceobjectsanscompteur2.h"
#include "drivers/usb/capteurslotq7.h"
#include "shared/carte.h"

#include <array>

class TCarte_Q7;
class TMoteurKaltoQ7;

class TCapteurQ7 : public TInterface_Object_SansCompteur2, public ICapteur_Q7 {
public:
    PIROX_OBJET_SANS_COMPTEUR(ICapteur_Q7)

    TCapteurQ7(TCarte_Q7* aParent, int aIndex);
    // Forgets the serial number (on every card reset).
    void Reset() { fNS = 0; }

    // What the engine sees of the slot.
    ICapteurSlotQ7& Slot() { return fSlot; }

    HRESULT Get_ReglageAmpliUser(int32_t voie, int32_t* out) noexcept override;
    HRESULT Get_ReglageOffsetUser(int32_t voie, int32_t* out) noexcept override;
    HRESULT Get_ModeAcqToByte(int32_t voie, int32_t* out) noexcept override;
    HRESULT Get_ModeAcq(int32_t* out) noexcept override;
    HRESULT Set_ModeAcq(int32_t mode) noexcept override;
    HRESULT Get_ValeurEntier(int32_t* out) noexcept override;
    HRESULT Get_ValeurReel(double* out) noexcept override;
    HRESULT Get_NS(int32_t* out) noexcept override;
    HRESULT Set_NS(int32_t valeur) noexcept override;
    HRESULT Etalonnage(int32_t voie, double gain, double offset) noexcept override;
    HRESULT EnvoieModeAcq() noexcept override;
    HRESULT PasseValeur(int32_t index, double valeur) noexcept override;

    TCarte_Q7* FParent;
    int FModeAcq = 0;
    int fNS = 0;
    std::array<double, 8> fTabValeurTempo{};
    std::array<int, 4> fReglageAmpliUser{};
    std::array<int, 4> fReglageOffsetUser{};
    std::array<int, 4> fModeAcqToByte{};
    int index_Capteur;

private:
    class TSlot final : public ICapteurSlotQ7 {
    public:
        explicit TSlot(TCapteurQ7& c) : c_(c) {}
        int Get_ModeAcq() override { return c_.FModeAcq; }
        void Set_ModeAcq(int mode) override { c_.FModeAcq = mode; }
        void Set_NS(int numeroSerie) override { c_.fNS = numeroSerie; }

    private:
        TCapteurQ7& c_;
    };
    TMoteurKaltoQ7& Moteur() const;
    TSlot fSlot{*this};
};
