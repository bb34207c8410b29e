// The maker's interfaces as the system sees them: the devices present (udev's enumeration, or a
// given enumerator), the kinds plugged now, and every plug or unplug announced per kind when the
// devices change. Simulated boxes report themselves as plugged devices of their kind. The RX4 box's
// access layer asks it whether its box is on the bus.
#pragma once

#include "drivers/rx4/transportrx4.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;
struct udev;
struct udev_monitor;

// Kinds of the maker's interfaces, in the order their changes are announced (the card kinds' numbers).
enum TCarteTavomirel : int32_t { CT_Aucune, CT_PCI, CT_ZELK, CT_HOMR, CT_RX4, CT_Q7, CT_Q7_BT, CT_Q7_B };

// One present device.
struct TPeripherique {
    uint32_t VendorID = 0;
    uint32_t ProductID = 0;
    std::string Nom;
};

// A device as the system lists it: its description and its hardware identifier text
// ("USB\VID_04B4&PID_1004", "PCI\VEN_10EE&DEV_0007").
struct TPeripheriqueListe {
    std::string Nom;
    std::string IdentifiantMateriel;
};

class IEnumerateurPeripheriques {
public:
    virtual ~IEnumerateurPeripheriques() = default;
    virtual std::vector<TPeripheriqueListe> Enumerer() = 0;
};

// The four hexadecimal digits after a token ("VID_", "PID_", "VEN_", "DEV_") of an identifier text;
// 0 when the text is empty, has no token or the digits are not hexadecimal.
uint32_t IdentifiantDepuisTexte(const std::string& texte, const std::string& jeton);

class TDetectionUSB : public QObject, public IPresenceUSB {
    Q_OBJECT
public:
    // Without an enumerator, udev's (USB and PCI devices) with its monitor.
    explicit TDetectionUSB(QObject* parent = nullptr, std::unique_ptr<IEnumerateurPeripheriques> enumerateur = nullptr);
    ~TDetectionUSB() override;

    // Rebuilds the list from the devices present now (no announcement).
    void Enumeration() override;
    // A device change now: when active, a new enumeration and its announcement.
    void Recherche();
    int NB_Peripherique() const { return static_cast<int>(fListe.size()); }
    bool Peripherique_Present(uint32_t aVID, uint32_t aPID) override;
    bool Fabricant_Present(uint32_t aVID) const;
    bool Produit_Present(uint32_t aPID) const;
    // One line per device: "name  VID=$xxxx  PID=$xxxx" and CR LF.
    std::string Liste_Peripherique() const;
    const std::vector<TPeripherique>& Peripheriques() const { return fListe; }
    bool Flag_Changement() const { return fFlag_Changement; }
    void Clear_Flag_Changement() { fFlag_Changement = false; }
    // Inactive (at creation), device changes are ignored: the list keeps its last state.
    bool Actif() const { return fActif; }
    void SetActif(bool actif) { fActif = actif; }

    // Kinds present at the last enumeration.
    bool Carte_Presente(int32_t aIndex) const;
    // Told at each announcement; then, per kind changed, On_Event and the kind's plug or unplug event.
    std::function<void(TDetectionUSB*)> OnUSBEvent;
    std::function<void(TDetectionUSB*, int32_t, bool)> On_Event;
    std::array<std::function<void(TDetectionUSB*)>, 8> OnPlug_Event;
    std::array<std::function<void(TDetectionUSB*)>, 8> OnUnPlug_Event;

    // The card kinds (TIndexCarte values) seen plugged now.
    std::set<int32_t> TypesVus() const;
    bool Vu(int32_t type) const { return TypesVus().count(type) != 0; }

    // The kind of a device from its identifiers and description, 0 when it is none of ours.
    static int32_t TypeDepuisUSB(uint16_t vendeur, uint16_t produit, const std::string& description);

    // The simulated box of the driver library loaded from that file: listed as a plugged device of
    // its kind while plugged, its plug changes announced. An empty name forgets it.
    void SuitBoitierSimule(const std::string& cheminDriver);
    // Acts on the simulated box being followed (BS_Etat, BS_Debrancher, BS_Rebrancher of shared/carte.h);
    // -1 when there is none.
    int32_t BoitierSimule(int32_t action, void* contexte = nullptr);
    // Other simulated devices (the simulated RX4 box), listed with the real ones; their owner calls
    // SignalerChangement when they change. An empty function forgets them.
    void DefinirSourceSimulee(std::function<std::vector<TPeripherique>()> source) { fSourceSimulee = std::move(source); }
    // Devices changed: the announcement follows once the burst is over.
    void SignalerChangement();
    // A change signalled and not yet announced is announced now (a caller that must know the
    // devices present at once, such as the end of a failed run).
    void TraiteChangementEnAttente();

signals:
    // On_Event as a signal: a kind plugged or unplugged.
    void Evenement(int32_t type, bool branche);

private:
    void ChangementPeripheriques();
    // With relireSysteme false, the system's devices of the last reading are kept (their changes
    // come through the monitor): only the simulated ones are listed again.
    void Enumere(bool relireSysteme);
    void AjouterPeripherique(const std::string& aNom, uint32_t aVID, uint32_t aPID);
    void ViderPeripheriques();
    void ChangementDetecte();
    void LitMoniteur();
    static void RappelSimule(int32_t branche, void* contexte);

    std::unique_ptr<IEnumerateurPeripheriques> fEnumerateur;
    udev* fUdev = nullptr;
    udev_monitor* fMoniteur = nullptr;
    QSocketNotifier* fNotifieur = nullptr;
    QTimer* fRegroupement = nullptr;
    std::vector<TPeripherique> fListe;
    // The system's devices at the last reading.
    std::vector<TPeripheriqueListe> fSysteme;
    bool fSystemeLu = false;
    bool fFlag_Changement = false;
    bool fActif = false;
    std::array<bool, 8> fFlag{};
    // Kinds at the last announcement: an explicit enumeration in between hides no change.
    std::array<bool, 8> fFlag_Prec{};
    std::function<std::vector<TPeripherique>()> fSourceSimulee;
    void* fBibliotheque = nullptr;
    // The library followed is the PCI card's (its simulated card is a PCI card, not a Q7 box).
    bool fPCISuivie = false;
    int32_t (*fBoitier)(int32_t, void (*)(int32_t, void*), void*) = nullptr;
};
