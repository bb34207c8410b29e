// The maker's interfaces as the system sees them: the kinds plugged now and every plug or unplug,
// from udev's USB events, plus the simulated box of a driver library, which reports itself as a
// plugged Q7 box.
#pragma once

#include <QObject>

#include <cstdint>
#include <set>
#include <string>

class QSocketNotifier;
struct udev;
struct udev_monitor;

class TDetectionUSB : public QObject {
    Q_OBJECT
public:
    explicit TDetectionUSB(QObject* parent = nullptr);
    ~TDetectionUSB() override;

    // The card kinds (TIndexCarte values) seen plugged now.
    std::set<int32_t> TypesVus() const;
    bool Vu(int32_t type) const { return TypesVus().count(type) != 0; }

    // The kind of a USB device from its identifiers and product text, 0 when it is none of ours.
    static int32_t TypeDepuisUSB(uint16_t vendeur, uint16_t produit, const std::string& description);

    // The simulated box of the driver library loaded from that file: its plug changes become
    // events of kind Q7; it counts as seen while plugged. An empty name forgets it.
    void SuitBoitierSimule(const std::string& cheminDriver);
    // Acts on the simulated box being followed (BS_Etat, BS_Debrancher, BS_Rebrancher of shared/carte.h);
    // -1 when there is none.
    int32_t BoitierSimule(int32_t action, void* contexte = nullptr);

signals:
    void Evenement(int32_t type, bool branche);

private:
    void LitMoniteur();
    void Enumere();
    static void RappelSimule(int32_t branche, void* contexte);

    udev* fUdev = nullptr;
    udev_monitor* fMoniteur = nullptr;
    QSocketNotifier* fNotifieur = nullptr;
    // Real devices by their system path.
    std::map<std::string, int32_t> fReels;
    void* fBibliotheque = nullptr;
    // The library followed is the PCI card's (its simulated card is a PCI card, not a Q7 box).
    bool fPCISuivie = false;
    int32_t (*fBoitier)(int32_t, void (*)(int32_t, void*), void*) = nullptr;
};
