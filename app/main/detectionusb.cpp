#include "app/main/detectionusb.h"

#include "core/program/cartes.h"
#include "core/program/configurationfonctionlocal.h"
#include "core/program/configurations.h"
#include "shared/carte.h"
#include "shared/identifiants_materiel.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <dlfcn.h>
#include <libudev.h>

#include <cstdlib>
#include <map>

namespace {
uint16_t Hexa(const char* t) { return t ? static_cast<uint16_t>(std::strtoul(t, nullptr, 16)) : 0; }
const char* Texte(const char* t) { return t ? t : ""; }
} // namespace

TDetectionUSB::TDetectionUSB(QObject* parent) : QObject(parent) {
    fUdev = udev_new();
    if (!fUdev) return;
    fMoniteur = udev_monitor_new_from_netlink(fUdev, "udev");
    if (fMoniteur) {
        udev_monitor_filter_add_match_subsystem_devtype(fMoniteur, "usb", "usb_device");
        if (udev_monitor_enable_receiving(fMoniteur) == 0) {
            fNotifieur = new QSocketNotifier(udev_monitor_get_fd(fMoniteur), QSocketNotifier::Read, this);
            connect(fNotifieur, &QSocketNotifier::activated, this, [this] { LitMoniteur(); });
        }
    }
    Enumere();
}

TDetectionUSB::~TDetectionUSB() {
    SuitBoitierSimule(std::string());
    delete fNotifieur;
    if (fMoniteur) udev_monitor_unref(fMoniteur);
    if (fUdev) udev_unref(fUdev);
}

int32_t TDetectionUSB::TypeDepuisUSB(uint16_t vendeur, uint16_t produit, const std::string& description) {
    if (vendeur == materiel::Q7_ID_VENDEUR && (produit == materiel::Q7_ID_PRODUIT || produit == materiel::Q7B_ID_PRODUIT)) {
        if (description == materiel::Q7B_DESCRIPTION) return IC_KaltoQ7B;
        if (description == materiel::Q7_DESCRIPTION) return IC_KaltoQ7;
        return 0;
    }
    if (vendeur == materiel::RX4_ID_VENDEUR &&
        (produit == materiel::RX4_ID_PRODUIT || produit == materiel::RX4_ID_PRODUIT_VIERGE))
        return IC_KaltoRX4;
    return 0;
}

void TDetectionUSB::Enumere() {
    if (!fUdev) return;
    udev_enumerate* e = udev_enumerate_new(fUdev);
    if (!e) return;
    udev_enumerate_add_match_subsystem(e, "usb");
    udev_enumerate_add_match_property(e, "DEVTYPE", "usb_device");
    udev_enumerate_scan_devices(e);
    for (udev_list_entry* l = udev_enumerate_get_list_entry(e); l; l = udev_list_entry_get_next(l)) {
        const char* chemin = udev_list_entry_get_name(l);
        udev_device* d = udev_device_new_from_syspath(fUdev, chemin);
        if (!d) continue;
        const int32_t type = TypeDepuisUSB(Hexa(udev_device_get_sysattr_value(d, "idVendor")),
                                           Hexa(udev_device_get_sysattr_value(d, "idProduct")),
                                           Texte(udev_device_get_sysattr_value(d, "product")));
        if (type) fReels[chemin] = type;
        udev_device_unref(d);
    }
    udev_enumerate_unref(e);
}

void TDetectionUSB::LitMoniteur() {
    udev_device* d = udev_monitor_receive_device(fMoniteur);
    if (!d) return;
    const std::string action = Texte(udev_device_get_action(d));
    const std::string chemin = Texte(udev_device_get_syspath(d));
    if (action == "add") {
        const int32_t type = TypeDepuisUSB(Hexa(udev_device_get_sysattr_value(d, "idVendor")),
                                           Hexa(udev_device_get_sysattr_value(d, "idProduct")),
                                           Texte(udev_device_get_sysattr_value(d, "product")));
        if (type) {
            fReels[chemin] = type;
            emit Evenement(type, true);
        }
    } else if (action == "remove") {
        // The attributes are gone with the device: the path tells which one it was.
        auto it = fReels.find(chemin);
        if (it != fReels.end()) {
            const int32_t type = it->second;
            fReels.erase(it);
            emit Evenement(type, false);
        }
    }
    udev_device_unref(d);
}

std::set<int32_t> TDetectionUSB::TypesVus() const {
    std::set<int32_t> r;
    for (const auto& [chemin, type] : fReels) r.insert(type);
    if (fBoitier && fBoitier(BS_Etat, nullptr, nullptr) == 1) r.insert(fPCISuivie ? IC_KaltoPCI : IC_KaltoQ7);
    // The simulated PCI card stands in for a card that is configured, while the simulated devices
    // are allowed: it counts as present before its library is loaded.
    const char* simule = std::getenv("PIROX_BOITIER_SIMULE");
    TConfiguration_Fonction_Local* l = Configuration_Fonction_Local();
    if (l && l->TypeCarte() == IC_KaltoPCI && !(simule && std::string(simule) == "0")) r.insert(IC_KaltoPCI);
    return r;
}

void TDetectionUSB::RappelSimule(int32_t branche, void* contexte) {
    auto* self = static_cast<TDetectionUSB*>(contexte);
    // Told from inside the driver: the event is handled once the driver's call is over.
    QMetaObject::invokeMethod(self, [self, branche] { emit self->Evenement(IC_KaltoQ7, branche != 0); },
                              Qt::QueuedConnection);
}

void TDetectionUSB::SuitBoitierSimule(const std::string& cheminDriver) {
    if (fBoitier) fBoitier(BS_Rappel, nullptr, nullptr);
    fBoitier = nullptr;
    if (fBibliotheque) dlclose(fBibliotheque);
    fBibliotheque = nullptr;
    fPCISuivie = false;
    if (cheminDriver.empty()) return;
    // Only a library the program has loaded already.
    fBibliotheque = dlopen(cheminDriver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_LOCAL);
    if (!fBibliotheque) return;
    fBoitier = reinterpret_cast<TFct_BoitierSimule>(dlsym(fBibliotheque, "Fct_BoitierSimule"));
    if (fBoitier) fBoitier(BS_Rappel, &TDetectionUSB::RappelSimule, this);
    fPCISuivie = IndexCarteCourante() == IC_KaltoPCI;
}

int32_t TDetectionUSB::BoitierSimule(int32_t action, void* contexte) {
    return fBoitier ? fBoitier(action, nullptr, contexte) : -1;
}
