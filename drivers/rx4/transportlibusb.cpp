/*
 * Carries vendor requests and bulk transfers to the box through one libusb context and at most one
 * open handle. Ouvrir must succeed before a transfer can move anything; without a handle the
 * transfers return 0. When libusb reports the device gone, the handle is closed at once, so a
 * later Ouvrir searches the bus afresh. The presence check needs the context only, not an open
 * box.
 */
#include "drivers/rx4/transportlibusb.h"

#include "shared/identifiants_materiel.h"

#include <libusb-1.0/libusb.h>

#include <initializer_list>

namespace {
// In milliseconds; libusb takes 0 as no time limit, which would let a silent box block the caller
// for good.
constexpr unsigned kDelaiControleMs = 1000;
constexpr unsigned kDelaiBulkMs = 1000;
} // namespace

TTransportLibUSB::TTransportLibUSB() {
    if (libusb_init(&fContexte) != 0) fContexte = nullptr;
}

TTransportLibUSB::~TTransportLibUSB() {
    Fermer();
    if (fContexte) libusb_exit(fContexte);
}

bool TTransportLibUSB::Ouvrir() {
    if (fPoignee) return true;
    if (!fContexte) return false;
    // The usual product identifier is tried first, then the one of a blank controller; the first
    // that opens wins.
    for (uint16_t produit : {materiel::RX4_ID_PRODUIT, materiel::RX4_ID_PRODUIT_VIERGE}) {
        fPoignee = libusb_open_device_with_vid_pid(fContexte, materiel::RX4_ID_VENDEUR, produit);
        if (fPoignee) break;
    }
    if (!fPoignee) return false;
    // The bulk pipes belong to interface 0; a controller without firmware answers control requests only.
    libusb_set_auto_detach_kernel_driver(fPoignee, 1);
    // A failed claim does not fail the opening, since control requests on endpoint 0 need no
    // interface. The result is kept so that Fermer releases only what was claimed.
    fInterfacePrise = libusb_claim_interface(fPoignee, 0) == 0;
    return true;
}

void TTransportLibUSB::Fermer() {
    if (!fPoignee) return;
    if (fInterfacePrise) libusb_release_interface(fPoignee, 0);
    fInterfacePrise = false;
    libusb_close(fPoignee);
    fPoignee = nullptr;
}

void TTransportLibUSB::Perdu(int erreur) {
    // Other errors, such as a stalled request, leave the handle open for the next attempt.
    if (erreur == LIBUSB_ERROR_NO_DEVICE) Fermer();
}

int TTransportLibUSB::RequeteVendeur(bool entree, uint8_t requete, uint16_t valeur, uint16_t index, void* donnees,
                                     uint16_t longueur) {
    if (!fPoignee) return 0;
    // Gives 0xC0 for a request from the box and 0x40 for one to it.
    const uint8_t type = static_cast<uint8_t>(static_cast<int>(LIBUSB_REQUEST_TYPE_VENDOR) |
                                              static_cast<int>(LIBUSB_RECIPIENT_DEVICE) |
                                              static_cast<int>(entree ? LIBUSB_ENDPOINT_IN : LIBUSB_ENDPOINT_OUT));
    const int r = libusb_control_transfer(fPoignee, type, requete, valeur, index, static_cast<unsigned char*>(donnees),
                                          longueur, kDelaiControleMs);
    if (r < 0) {
        Perdu(r);
        return 0;
    }
    return r;
}

int TTransportLibUSB::TransfertBulk(uint8_t pipe, void* donnees, int longueur) {
    if (!fPoignee || longueur <= 0) return 0;
    int transferes = 0;
    const int r = libusb_bulk_transfer(fPoignee, pipe, static_cast<unsigned char*>(donnees), longueur, &transferes,
                                       kDelaiBulkMs);
    // A timeout still reports what had already moved: 512 bytes asked and 128 received before the
    // deadline return 128.
    if (r != 0 && r != LIBUSB_ERROR_TIMEOUT) {
        Perdu(r);
        return 0;
    }
    return transferes;
}

bool TTransportLibUSB::Peripherique_Present(uint32_t vendeur, uint32_t produit) {
    if (!fContexte) return false;
    libusb_device** liste = nullptr;
    // On an error n is negative, so the loop is skipped and the list stays null. Otherwise the
    // list is freed with its device references.
    const ssize_t n = libusb_get_device_list(fContexte, &liste);
    bool trouve = false;
    for (ssize_t i = 0; i < n && !trouve; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(liste[i], &d) == 0 && d.idVendor == vendeur && d.idProduct == produit)
            trouve = true;
    }
    if (liste) libusb_free_device_list(liste, 1);
    return trouve;
}
