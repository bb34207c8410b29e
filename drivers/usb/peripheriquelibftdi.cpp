/*
 * Carries out the D2XX-style operations on a real FTDI chip through libftdi1, turning the
 * library's negative results into FT_ statuses. Received bytes pass through the queue fRecu:
 * Relever moves what the chip delivers into it, Read takes from its front and GetQueueStatus
 * reports its size. A device must be opened first, by index or by description, since the other
 * device operations answer FT_INVALID_HANDLE while fOuvert is false. Opening, closing and purging
 * reception empty the queue, so old bytes do not reach a later exchange.
 */
#include "drivers/usb/peripheriquelibftdi.h"

#include "shared/identifiants_materiel.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ftdi.h>
#include <libusb.h>
#include <string>

namespace {
FT_STATUS StatutUSB(int r) { return r < 0 ? FT_IO_ERROR : FT_OK; }
} // namespace

// Returns null when libftdi cannot create its context; otherwise the new object owns the context
// and its destructor frees it.
std::unique_ptr<TPeripheriqueLibFTDI> TPeripheriqueLibFTDI::Charger() {
    ftdi_context* c = ftdi_new();
    if (!c) return nullptr;
    return std::unique_ptr<TPeripheriqueLibFTDI>(new TPeripheriqueLibFTDI(c));
}

// The device is closed before the context that holds its handle is freed.
TPeripheriqueLibFTDI::~TPeripheriqueLibFTDI() {
    if (fOuvert) ftdi_usb_close(fContexte);
    ftdi_free(fContexte);
}

// The index counts only devices with the Q7 vendor and product identifiers. A device already open
// is closed first, and any failure to open is reported as FT_DEVICE_NOT_FOUND.
FT_STATUS TPeripheriqueLibFTDI::Open(int index) {
    if (fOuvert) Close();
    int r = ftdi_usb_open_desc_index(fContexte, materiel::Q7_ID_VENDEUR, materiel::Q7_ID_PRODUIT,
                                     nullptr, nullptr, static_cast<unsigned>(index));
    if (r < 0) return FT_DEVICE_NOT_FOUND;
    fOuvert = true;
    fRecu.clear();
    return FT_OK;
}

FT_STATUS TPeripheriqueLibFTDI::OpenEx(const char* description, uint32_t flags) {
    if (flags != FT_OPEN_BY_DESCRIPTION || !description) return FT_INVALID_PARAMETER;
    if (fOuvert) Close();
    // D2XX opens by description whatever the identifiers: look through every FTDI device.
    ftdi_device_list* liste = nullptr;
    if (ftdi_usb_find_all(fContexte, &liste, 0, 0) < 0) return FT_DEVICE_NOT_FOUND;
    FT_STATUS statut = FT_DEVICE_NOT_FOUND;
    for (ftdi_device_list* d = liste; d; d = d->next) {
        char produit[128] = {};
        // A device whose strings cannot be read is skipped, so it does not stop the search for the
        // others.
        if (ftdi_usb_get_strings(fContexte, d->dev, nullptr, 0, produit, sizeof produit, nullptr, 0) <
            0)
            continue;
        if (std::strcmp(produit, description) != 0) continue;
        if (ftdi_usb_open_dev(fContexte, d->dev) == 0) {
            fOuvert = true;
            fRecu.clear();
            statut = FT_OK;
        }
        // The first device with the right description ends the search even if it could not be
        // opened; the status then stays FT_DEVICE_NOT_FOUND.
        break;
    }
    // Freed only now, because the entries hold the device references used for opening.
    ftdi_list_free(&liste);
    return statut;
}

FT_STATUS TPeripheriqueLibFTDI::Close() {
    if (!fOuvert) return FT_INVALID_HANDLE;
    // The state changes before the library call, so the object counts as closed even when that
    // call reports an error.
    fOuvert = false;
    fRecu.clear();
    return StatutUSB(ftdi_usb_close(fContexte));
}

// Appends at most 4096 bytes for each call. Receiving none is a success; only a negative result
// fails.
bool TPeripheriqueLibFTDI::Relever() {
    uint8_t tampon[4096];
    int r = ftdi_read_data(fContexte, tampon, sizeof tampon);
    if (r < 0) return false;
    fRecu.insert(fRecu.end(), tampon, tampon + r);
    return true;
}

FT_STATUS TPeripheriqueLibFTDI::Read(uint8_t* buffer, uint32_t n, uint32_t* lus) {
    *lus = 0;
    if (!fOuvert) return FT_INVALID_HANDLE;
    auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(fDelaiLectureMs);
    // The chip is polled at least once when the queue is short, even with a zero time-out. A
    // time-out is no error: if 10 of 16 bytes came, the result is FT_OK with 10 in lus.
    while (fRecu.size() < n) {
        if (!Relever()) return FT_IO_ERROR;
        if (fRecu.size() >= n || std::chrono::steady_clock::now() >= fin) break;
    }
    // Bytes beyond the n requested stay queued for the next Read.
    uint32_t k = static_cast<uint32_t>(std::min<size_t>(n, fRecu.size()));
    for (uint32_t i = 0; i < k; ++i) {
        buffer[i] = fRecu.front();
        fRecu.pop_front();
    }
    *lus = k;
    return FT_OK;
}

// FT_OK does not prove that all n bytes left: the caller must compare ecrits with n.
FT_STATUS TPeripheriqueLibFTDI::Write(const uint8_t* buffer, uint32_t n, uint32_t* ecrits) {
    *ecrits = 0;
    if (!fOuvert) return FT_INVALID_HANDLE;
    int r = ftdi_write_data(fContexte, buffer, static_cast<int>(n));
    if (r < 0) return FT_IO_ERROR;
    *ecrits = static_cast<uint32_t>(r);
    return FT_OK;
}

FT_STATUS TPeripheriqueLibFTDI::SetBaudRate(uint32_t baud) {
    if (!fOuvert) return FT_INVALID_HANDLE;
    return StatutUSB(ftdi_set_baudrate(fContexte, static_cast<int>(baud)));
}

// Any width other than 7 means 8 bits, and any non-zero stop value means 2 stop bits. Parity is
// cast directly, as D2XX and libftdi number the parities alike.
FT_STATUS TPeripheriqueLibFTDI::SetDataCharacteristics(uint8_t bits, uint8_t stop, uint8_t parite) {
    if (!fOuvert) return FT_INVALID_HANDLE;
    return StatutUSB(ftdi_set_line_property(fContexte, bits == 7 ? BITS_7 : BITS_8,
                                            stop == 0 ? STOP_BIT_1 : STOP_BIT_2,
                                            static_cast<ftdi_parity_type>(parite)));
}

FT_STATUS TPeripheriqueLibFTDI::SetFlowControl(uint16_t flux, uint8_t xon, uint8_t xoff) {
    if (!fOuvert) return FT_INVALID_HANDLE;
    if (flux == FT_FLOW_RTS_CTS) return StatutUSB(ftdi_setflowctrl(fContexte, SIO_RTS_CTS_HS));
    // 0x0400 is the D2XX value for XON/XOFF, the only mode that uses the two characters. Any other
    // unlisted value turns flow control off.
    if (flux == 0x0400) return StatutUSB(ftdi_setflowctrl_xonxoff(fContexte, xon, xoff));
    return StatutUSB(ftdi_setflowctrl(fContexte, SIO_DISABLE_FLOW_CTRL));
}

FT_STATUS TPeripheriqueLibFTDI::SetRts() {
    if (!fOuvert) return FT_INVALID_HANDLE;
    return StatutUSB(ftdi_setrts(fContexte, 1));
}

FT_STATUS TPeripheriqueLibFTDI::SetChars(uint8_t evenement, uint8_t evenementActif, uint8_t erreur,
                                         uint8_t erreurActif) {
    if (!fOuvert) return FT_INVALID_HANDLE;
    int r = ftdi_set_event_char(fContexte, evenement, evenementActif);
    // The error character is set only if the event character was accepted, so the first failure is
    // the one reported.
    if (r >= 0) r = ftdi_set_error_char(fContexte, erreur, erreurActif);
    return StatutUSB(r);
}

FT_STATUS TPeripheriqueLibFTDI::Purge(uint32_t masque) {
    if (!fOuvert) return FT_INVALID_HANDLE;
    int r = 0;
    if (masque & FT_PURGE_RX) {
        // Purging the chip alone would leave the bytes already moved into the queue, and the next
        // Read would return them.
        fRecu.clear();
        r = ftdi_tciflush(fContexte);
    }
    if (r >= 0 && (masque & FT_PURGE_TX)) r = ftdi_tcoflush(fContexte);
    return StatutUSB(r);
}

FT_STATUS TPeripheriqueLibFTDI::SetTimeouts(uint32_t lectureMs, uint32_t ecritureMs) {
    if (!fOuvert) return FT_INVALID_HANDLE;
    // The time-out is kept twice: here for the deadline of the loop in Read, and below in the
    // context for each USB transfer.
    fDelaiLectureMs = lectureMs;
    // One USB transfer never waits longer than the whole read.
    fContexte->usb_read_timeout = static_cast<int>(lectureMs);
    fContexte->usb_write_timeout = static_cast<int>(ecritureMs);
    return FT_OK;
}

// Polls the chip once, then counts the whole queue, including bytes left by earlier calls. Nothing
// is consumed.
FT_STATUS TPeripheriqueLibFTDI::GetQueueStatus(uint32_t* enAttente) {
    *enAttente = 0;
    if (!fOuvert) return FT_INVALID_HANDLE;
    if (!Relever()) return FT_IO_ERROR;
    *enAttente = static_cast<uint32_t>(fRecu.size());
    return FT_OK;
}

FT_STATUS TPeripheriqueLibFTDI::CyclePort() {
    if (!fOuvert) return FT_INVALID_HANDLE;
    libusb_device_handle* h = fContexte->usb_dev;
    int r = h ? libusb_reset_device(h) : LIBUSB_ERROR_NO_DEVICE;
    // The device enumerates again: this handle is finished either way.
    Close();
    // LIBUSB_ERROR_NOT_FOUND means that the device must be enumerated again, which is the aim
    // here, so it counts as success. The caller has to open the device again.
    return r == 0 || r == LIBUSB_ERROR_NOT_FOUND ? FT_OK : FT_IO_ERROR;
}

// Prepares the EEPROM image in memory: defaults and strings, then single values, then the build.
// Only ftdi_write_eeprom touches the chip, so a failure before it leaves the stored contents
// unchanged.
FT_STATUS TPeripheriqueLibFTDI::EE_Program(const TProgrammeEEPROMFTDI& p) {
    if (!fOuvert) return FT_INVALID_HANDLE;
    if (ftdi_eeprom_initdefaults(fContexte, const_cast<char*>(p.Manufacturer.c_str()),
                                 const_cast<char*>(p.Description.c_str()),
                                 const_cast<char*>(p.SerialNumber.c_str())) < 0)
        return FT_EEPROM_WRITE_FAILED;
    struct Valeur {
        ftdi_eeprom_value nom;
        int valeur;
    };
    // These values must come after ftdi_eeprom_initdefaults, which would overwrite them with its
    // own defaults.
    const Valeur valeurs[] = {
        {VENDOR_ID, p.VendorId},
        {PRODUCT_ID, p.ProductId},
        {MAX_POWER, p.MaxPower},
        {SELF_POWERED, p.SelfPowered},
        {REMOTE_WAKEUP, p.RemoteWakeup},
        {IN_IS_ISOCHRONOUS, p.IsoIn},
        {OUT_IS_ISOCHRONOUS, p.IsoOut},
        {SUSPEND_PULL_DOWNS, p.PullDownEnable},
        {USE_SERIAL, p.SerNumEnable},
        {USE_USB_VERSION, p.USBVersionEnable},
        {USB_VERSION, p.USBVersion},
    };
    for (const Valeur& v : valeurs)
        if (ftdi_set_eeprom_value(fContexte, v.nom, v.valeur) < 0) return FT_EEPROM_WRITE_FAILED;
    if (ftdi_eeprom_build(fContexte) < 0) return FT_EEPROM_WRITE_FAILED;
    if (ftdi_write_eeprom(fContexte) < 0) return FT_EEPROM_WRITE_FAILED;
    return FT_OK;
}

// libftdi accepts 1 to 255 ms; 0 is refused and comes back as FT_IO_ERROR.
FT_STATUS TPeripheriqueLibFTDI::SetLatencyTimer(uint8_t ms) {
    if (!fOuvert) return FT_INVALID_HANDLE;
    return StatutUSB(ftdi_set_latency_timer(fContexte, ms));
}
