/*
 * Keeps a list of the USB and PCI devices present with one flag per card kind, and finds plugs and
 * unplugs by comparing those flags with the ones of the last announcement. Udev events and the
 * simulated box's callback both lead to SignalerChangement, whose timer merges a burst into one
 * ChangementPeripheriques; that call enumerates again and then runs the handlers. Simulated
 * devices go through AjouterPeripherique like the real ones, so they raise the same flags.
 * Detection starts inactive, and nothing is announced before SetActif(true).
 */
#include "app/main/detectionusb.h"

#include "core/program/cartes.h"
#include "core/program/configurationfonctionlocal.h"
#include "core/program/configurations.h"
#include "shared/carte.h"
#include "shared/identifiants_materiel.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include <dlfcn.h>
#include <libudev.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// Udev gives null for an attribute the device lacks, and a std::string must not be built from
// null. The empty text leaves the identifier without digits, which IdentifiantDepuisTexte reads as
// 0.
const char* Texte(const char* t) { return t ? t : ""; }

// Attribute values such as "04b4" or "0x10ee" as the four digits of an identifier text.
std::string Chiffres(const char* t) {
    std::string s = Texte(t);
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = s.substr(2);
    return s;
}

// Present USB and PCI devices from udev, with identifier texts built as the system's own.
class TEnumerateurUdev final : public IEnumerateurPeripheriques {
public:
    explicit TEnumerateurUdev(udev* u) : fUdev(u) {}
    std::vector<TPeripheriqueListe> Enumerer() override {
        std::vector<TPeripheriqueListe> r;
        if (!fUdev) return r;
        // The type filter keeps whole USB devices and leaves out their interfaces, which udev
        // lists as entries of their own. No name attribute is read for PCI, so Nom stays empty
        // there.
        Parcourir(r, "usb", "usb_device", "idVendor", "idProduct", "product", "USB\\VID_", "&PID_");
        Parcourir(r, "pci", nullptr, "vendor", "device", nullptr, "PCI\\VEN_", "&DEV_");
        return r;
    }

private:
    void Parcourir(std::vector<TPeripheriqueListe>& r, const char* sousSysteme, const char* type, const char* attVendeur,
                   const char* attProduit, const char* attNom, const char* prefixe, const char* milieu) {
        udev_enumerate* e = udev_enumerate_new(fUdev);
        if (!e) return;
        udev_enumerate_add_match_subsystem(e, sousSysteme);
        if (type) udev_enumerate_add_match_property(e, "DEVTYPE", type);
        udev_enumerate_scan_devices(e);
        for (udev_list_entry* l = udev_enumerate_get_list_entry(e); l; l = udev_list_entry_get_next(l)) {
            udev_device* d = udev_device_new_from_syspath(fUdev, udev_list_entry_get_name(l));
            // A device unplugged since the scan can no longer be opened and is left out.
            if (!d) continue;
            TPeripheriqueListe p;
            p.Nom = attNom ? Texte(udev_device_get_sysattr_value(d, attNom)) : std::string();
            p.IdentifiantMateriel = std::string(prefixe) + Chiffres(udev_device_get_sysattr_value(d, attVendeur)) + milieu +
                                    Chiffres(udev_device_get_sysattr_value(d, attProduit));
            r.push_back(std::move(p));
            udev_device_unref(d);
        }
        udev_enumerate_unref(e);
    }
    // Borrowed from TDetectionUSB, which must destroy this enumerator before releasing the
    // context.
    udev* fUdev;
};

// Time a burst of device events is given to end before its one announcement.
constexpr int kRegroupementMs = 20;

} // namespace

// The text is put in capitals first, so the token must be given in capitals. For
// "PCI\VEN_10ee&DEV_0007" and "VEN_", the digits 1, 0, E, E take v through 1, 16, 270 and 4334,
// which is 0x10EE. A result of 0 may mean real zeros as well as a failure.
uint32_t IdentifiantDepuisTexte(const std::string& texte, const std::string& jeton) {
    std::string t;
    for (char c : texte) t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (t.find_first_not_of(' ') == std::string::npos) return 0;
    const std::size_t p = t.find(jeton);
    // Four characters must follow the token, otherwise the loop below would read past the end of
    // the text.
    if (p == std::string::npos || p + jeton.size() + 4 > t.size()) return 0;
    uint32_t v = 0;
    for (std::size_t k = p + jeton.size(); k < p + jeton.size() + 4; ++k) {
        const char c = t[k];
        if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
        v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'A' + 10);
    }
    return v;
}

TDetectionUSB::TDetectionUSB(QObject* parent, std::unique_ptr<IEnumerateurPeripheriques> enumerateur)
    : QObject(parent), fEnumerateur(std::move(enumerateur)) {
    fRegroupement = new QTimer(this);
    fRegroupement->setSingleShot(true);
    fRegroupement->setInterval(kRegroupementMs);
    connect(fRegroupement, &QTimer::timeout, this, [this] { ChangementPeripheriques(); });
    // With a given enumerator there is no udev monitor: changes then arrive only through
    // Recherche, SignalerChangement or the simulated box.
    if (!fEnumerateur) {
        fUdev = udev_new();
        fEnumerateur = std::make_unique<TEnumerateurUdev>(fUdev);
        if (fUdev) fMoniteur = udev_monitor_new_from_netlink(fUdev, "udev");
        if (fMoniteur) {
            // The filters are set before receiving starts, so events of other subsystems don't
            // wake the notifier.
            udev_monitor_filter_add_match_subsystem_devtype(fMoniteur, "usb", "usb_device");
            udev_monitor_filter_add_match_subsystem_devtype(fMoniteur, "pci", nullptr);
            if (udev_monitor_enable_receiving(fMoniteur) == 0) {
                fNotifieur = new QSocketNotifier(udev_monitor_get_fd(fMoniteur), QSocketNotifier::Read, this);
                connect(fNotifieur, &QSocketNotifier::activated, this, [this] { LitMoniteur(); });
            }
        }
    }
    // The devices present at creation raise nothing.
    Enumeration();
    fFlag_Prec = fFlag;
}

// The order matters: the simulated library loses its callback to this object first, the notifier
// goes before the monitor whose descriptor it watches, and the enumerator goes before the udev
// context it borrows.
TDetectionUSB::~TDetectionUSB() {
    SuitBoitierSimule(std::string());
    delete fNotifieur;
    fEnumerateur.reset();
    if (fMoniteur) udev_monitor_unref(fMoniteur);
    if (fUdev) udev_unref(fUdev);
}

// The Q7 identifiers are shared by two kinds, so only the exact description separates them, and
// any other description gives 0. The other kinds are decided by their identifiers alone.
int32_t TDetectionUSB::TypeDepuisUSB(uint16_t vendeur, uint16_t produit, const std::string& description) {
    if (vendeur == materiel::Q7_ID_VENDEUR && (produit == materiel::Q7_ID_PRODUIT || produit == materiel::Q7B_ID_PRODUIT)) {
        if (description == materiel::Q7B_DESCRIPTION) return IC_KaltoQ7B;
        if (description == materiel::Q7_DESCRIPTION) return IC_KaltoQ7;
        return 0;
    }
    if (vendeur == materiel::RX4_ID_VENDEUR &&
        (produit == materiel::RX4_ID_PRODUIT || produit == materiel::RX4_ID_PRODUIT_VIERGE))
        return IC_KaltoRX4;
    if (vendeur == materiel::PCI_ID_VENDEUR && produit == materiel::PCI_ID_PERIPHERIQUE) return IC_KaltoPCI;
    return 0;
}

void TDetectionUSB::ViderPeripheriques() {
    fListe.clear();
    fFlag.fill(false);
}

void TDetectionUSB::AjouterPeripherique(const std::string& aNom, uint32_t aVID, uint32_t aPID) {
    fListe.push_back({aVID, aPID, aNom});
    const int32_t type = TypeDepuisUSB(static_cast<uint16_t>(aVID), static_cast<uint16_t>(aPID), aNom);
    // TypeDepuisUSB got identifiers cut to 16 bits, so the full values are tested here: 0x104B4
    // would otherwise pass for 0x04B4. Such a device stays in the list but raises no flag.
    if (type > 0 && type < 8 && aVID <= 0xFFFF && aPID <= 0xFFFF) fFlag[static_cast<std::size_t>(type)] = true;
}

void TDetectionUSB::Enumeration() { Enumere(true); }

void TDetectionUSB::Enumere(bool relireSysteme) {
    ViderPeripheriques();
    // The first reading always asks the system, even when the caller wants the kept list, because
    // there is none yet.
    if (relireSysteme || !fSystemeLu) {
        fSysteme = fEnumerateur->Enumerer();
        fSystemeLu = true;
    }
    for (const TPeripheriqueListe& p : fSysteme) {
        uint32_t pid = IdentifiantDepuisTexte(p.IdentifiantMateriel, "PID_");
        // The USB tokens are tried first; the 0 they give on a PCI text leads to the PCI tokens.
        if (pid == 0) pid = IdentifiantDepuisTexte(p.IdentifiantMateriel, "DEV_");
        uint32_t vid = IdentifiantDepuisTexte(p.IdentifiantMateriel, "VID_");
        if (vid == 0) vid = IdentifiantDepuisTexte(p.IdentifiantMateriel, "VEN_");
        AjouterPeripherique(p.Nom, vid, pid);
    }
    // The simulated box of the card library, as the device of its kind.
    if (fBoitier && fBoitier(BS_Etat, nullptr, nullptr) == 1) {
        if (fPCISuivie)
            AjouterPeripherique("Kalto-PCI", materiel::PCI_ID_VENDEUR, materiel::PCI_ID_PERIPHERIQUE);
        else
            AjouterPeripherique(materiel::Q7_DESCRIPTION, materiel::Q7_ID_VENDEUR, materiel::Q7_ID_PRODUIT);
    }
    if (fSourceSimulee)
        for (const TPeripherique& p : fSourceSimulee()) AjouterPeripherique(p.Nom, p.VendorID, p.ProductID);
}

void TDetectionUSB::Recherche() { ChangementPeripheriques(); }

void TDetectionUSB::ChangementPeripheriques() {
    // A change that comes while inactive is dropped, but fFlag_Prec keeps its old state, so the
    // next announcement still reports a kind that differs by then.
    if (!fActif) return;
    fFlag_Changement = true;
    Enumeration();
    ChangementDetecte();
}

void TDetectionUSB::ChangementDetecte() {
    if (OnUSBEvent) OnUSBEvent(this);
    // The handlers may enumerate again (a card changed): the comparison is made on this state.
    const std::array<bool, 8> maintenant = fFlag, avant = fFlag_Prec;
    // Stored before the handlers run: an announcement started from inside one of them compares
    // with this state and doesn't repeat the same changes.
    fFlag_Prec = maintenant;
    for (int32_t i = 1; i < 8; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (maintenant[k] == avant[k]) continue;
        if (On_Event) On_Event(this, i, maintenant[k]);
        emit Evenement(i, maintenant[k]);
        const auto& evenement = maintenant[k] ? OnPlug_Event[k] : OnUnPlug_Event[k];
        if (evenement) evenement(this);
    }
}

// Starting a running timer restarts its interval: signals at 0, 10 and 25 ms give one
// announcement, about 45 ms after the first.
void TDetectionUSB::SignalerChangement() { fRegroupement->start(); }

void TDetectionUSB::TraiteChangementEnAttente() {
    if (!fRegroupement || !fRegroupement->isActive()) return;
    // Stopped first, so the timer doesn't announce the same change a second time.
    fRegroupement->stop();
    ChangementPeripheriques();
}

void TDetectionUSB::LitMoniteur() {
    // One device event of a burst: read it, the enumeration tells the rest.
    if (udev_device* d = udev_monitor_receive_device(fMoniteur)) udev_device_unref(d);
    // Each activation reads one event; if more are waiting, the notifier fires again and the timer
    // restarts.
    SignalerChangement();
}

bool TDetectionUSB::Peripherique_Present(uint32_t aVID, uint32_t aPID) {
    for (const TPeripherique& p : fListe)
        if (p.VendorID == aVID && p.ProductID == aPID) return true;
    return false;
}

bool TDetectionUSB::Fabricant_Present(uint32_t aVID) const {
    for (const TPeripherique& p : fListe)
        if (p.VendorID == aVID) return true;
    return false;
}

bool TDetectionUSB::Produit_Present(uint32_t aPID) const {
    for (const TPeripherique& p : fListe)
        if (p.ProductID == aPID) return true;
    return false;
}

std::string TDetectionUSB::Liste_Peripherique() const {
    std::string r;
    for (const TPeripherique& p : fListe) {
        char ids[64];
        // The precision of 4 is a minimum: larger identifiers take up to 8 digits each, which
        // makes 32 characters at most and fits the buffer.
        std::snprintf(ids, sizeof ids, "  VID=$%.4x  PID=$%.4x\r\n", p.VendorID, p.ProductID);
        r += p.Nom + ids;
    }
    return r;
}

bool TDetectionUSB::Carte_Presente(int32_t aIndex) const {
    // Slot 0 is never raised, as AjouterPeripherique only accepts kinds 1 to 7.
    return aIndex >= 0 && aIndex < 8 && fFlag[static_cast<std::size_t>(aIndex)];
}

std::set<int32_t> TDetectionUSB::TypesVus() const {
    std::set<int32_t> r;
    for (int32_t i = 1; i < 8; ++i)
        if (fFlag[static_cast<std::size_t>(i)]) r.insert(i);
    // The simulated PCI card stands in for a card that is configured, while the simulated devices
    // are allowed: it counts as present before its library is loaded.
    const char* simule = std::getenv("PIROX_BOITIER_SIMULE");
    TConfiguration_Fonction_Local* l = Configuration_Fonction_Local();
    // Only the value "0" turns this off; an unset variable leaves the simulated card allowed.
    if (l && l->TypeCarte() == IC_KaltoPCI && !(simule && std::string(simule) == "0")) r.insert(IC_KaltoPCI);
    return r;
}

void TDetectionUSB::RappelSimule(int32_t, void* contexte) {
    auto* self = static_cast<TDetectionUSB*>(contexte);
    // Told from inside the driver: the change is handled once the driver's call is over.
    QMetaObject::invokeMethod(self, [self] { self->SignalerChangement(); }, Qt::QueuedConnection);
}

void TDetectionUSB::SuitBoitierSimule(const std::string& cheminDriver) {
    // The callback is withdrawn while the library is still held; after dlclose the function
    // pointer may no longer be valid.
    if (fBoitier) fBoitier(BS_Rappel, nullptr, nullptr);
    fBoitier = nullptr;
    if (fBibliotheque) dlclose(fBibliotheque);
    fBibliotheque = nullptr;
    fPCISuivie = false;
    if (!cheminDriver.empty()) {
        // Only a library the program has loaded already.
        fBibliotheque = dlopen(cheminDriver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_LOCAL);
        if (fBibliotheque) {
            fBoitier = reinterpret_cast<TFct_BoitierSimule>(dlsym(fBibliotheque, "Fct_BoitierSimule"));
            // The library keeps a bare pointer to this object, so it must be withdrawn before the
            // object dies, which the destructor does by following an empty name.
            if (fBoitier) fBoitier(BS_Rappel, &TDetectionUSB::RappelSimule, this);
            fPCISuivie = IndexCarteCourante() == IC_KaltoPCI;
        }
    }
    // The list follows at once, and the box followed from now on is no change of its own. Only the
    // simulated box changed: the system's devices are not read again.
    Enumere(false);
    // Taking the new flags as already announced keeps the followed box from being reported as a
    // plug at the next change.
    fFlag_Prec = fFlag;
}

int32_t TDetectionUSB::BoitierSimule(int32_t action, void* contexte) {
    // No callback is passed here; registering one is left to SuitBoitierSimule.
    return fBoitier ? fBoitier(action, nullptr, contexte) : -1;
}
