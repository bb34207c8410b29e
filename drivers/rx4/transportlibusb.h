// The RX4 box on libusb-1.0. With no box, or no USB access at all, every operation fails quietly.
#pragma once

#include "drivers/rx4/transportrx4.h"

struct libusb_context;
struct libusb_device_handle;

class TTransportLibUSB final : public ITransportRX4, public IPresenceUSB {
public:
    TTransportLibUSB();
    ~TTransportLibUSB() override;

    bool Ouvrir() override;
    void Fermer() override;
    bool EstOuvert() const override { return fPoignee != nullptr; }
    int RequeteVendeur(bool entree, uint8_t requete, uint16_t valeur, uint16_t index, void* donnees,
                       uint16_t longueur) override;
    int TransfertBulk(uint8_t pipe, void* donnees, int longueur) override;

    // Its own look at the bus, for a program without plug detection.
    bool Peripherique_Present(uint32_t vendeur, uint32_t produit) override;
    void Enumeration() override {}

private:
    void Perdu(int erreur);
    libusb_context* fContexte = nullptr;
    libusb_device_handle* fPoignee = nullptr;
    bool fInterfacePrise = false;
};
