// The box functions the register engine calls, with the box's calibration record. The pointers of the
// maker's support library are bound in-process to one driver shared by the whole program.
#pragma once

#include "drivers/rx4/accesdriverrx4.h"

#include <functional>
#include <memory>
#include <string>

// Makes the program's shared driver (by default on libusb with the installation's images); tests and
// the program's simulated box install their own. An empty function restores the default.
using TFabriqueDriverRX4 = std::function<std::unique_ptr<TRX4_Driver>()>;
void DefinirFabriqueDriverRX4(TFabriqueDriverRX4 fabrique);
// The shared driver, nullptr while none is bound.
TRX4_Driver* DriverRX4Partage();

class TRX4 {
public:
    TRX4();
    virtual ~TRX4();
    TRX4(const TRX4&) = delete;
    TRX4& operator=(const TRX4&) = delete;

    // Binds the box functions; an error raises only when asked to. The support library "RX4.DLL"
    // is not used on this system: binding it always fails.
    virtual bool ChargementDLL(bool aGenereException);
    virtual void LiberationDLL();
    bool VerifieChargement(bool aGenereException);
    const std::string& NomDLL() const { return fNomDLL; }

    bool Present();
    void Reset();
    void RecupereCalibration();
    uint8_t LireRegistre(uint8_t adresse);
    void EcrireRegistre(uint8_t adresse, uint8_t valeur);
    void EcrireFifo(const uint16_t* mots, int nombre);
    int LireFifo(uint16_t* bloc);
    void ViderFifo();
    int TailleTransfertFifo(int taille);

    const TCalibrageRX4& CalibrageRX4() const { return fCalibrageRX4; }
    // The driver the functions are bound to (nullptr while unbound).
    TRX4_Driver* Driver() const { return fDriver; }

protected:
    // Called by the constructors of the bindings (a virtual call from TRX4's own would not reach them).
    void Initialiser();
    TRX4_Driver* fDriver = nullptr;
    uintptr_t HandleDLL = 0;
    std::string fNomDLL = "RX4.DLL";
    TCalibrageRX4 fCalibrageRX4{};
};

class TRX4_DirectSansDLL : public TRX4 {
public:
    TRX4_DirectSansDLL() { Initialiser(); }
    ~TRX4_DirectSansDLL() override { LiberationDLL(); }
    bool ChargementDLL(bool aGenereException) override;
    void LiberationDLL() override;
};
