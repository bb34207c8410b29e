// A simulated RX4 box on the simulated clock, with synthetic images (loader, firmware, bitstream) and
// their manifest installed in a folder of the test's own, and the access layer on it.
#pragma once

#include "drivers/rx4/accesdriverrx4.h"
#include "drivers/rx4/protocolerx4.h"
#include "sim/horlogesimulee.h"
#include "shared/identifiants_materiel.h"
#include "sim/rx4/boitierrx4simule.h"
#include "tests/core/demarrage_processus.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace banc_rx4 {

// One Intel HEX record with its checksum.
inline std::string Ligne(int type, uint32_t adresse, const std::vector<uint8_t>& donnees) {
    unsigned somme = static_cast<unsigned>(donnees.size()) + (adresse >> 8 & 0xFF) + (adresse & 0xFF) + static_cast<unsigned>(type);
    char tete[16];
    std::snprintf(tete, sizeof tete, ":%02X%04X%02X", static_cast<unsigned>(donnees.size()), adresse & 0xFFFF, type);
    std::string l = tete;
    for (uint8_t o : donnees) {
        char h[3];
        std::snprintf(h, sizeof h, "%02X", o);
        l += h;
        somme += o;
    }
    char c[3];
    std::snprintf(c, sizeof c, "%02X", (0x100 - (somme & 0xFF)) & 0xFF);
    return l + c + "\r\n";
}

inline std::vector<uint8_t> Octets(std::size_t n, uint32_t graine) {
    std::vector<uint8_t> v(n);
    for (auto& o : v) {
        graine = graine * 1103515245u + 12345u;
        o = static_cast<uint8_t>(graine >> 16);
    }
    return v;
}

// The synthetic firmware: internal code in two runs (0x0000-0x002F, then 0x0100), one run that
// crosses into external memory at 0x3FF0, and external data at 0x8000 written by the loader.
inline std::string TexteFirmware() {
    std::string t;
    uint32_t graine = 7;
    auto bloc = [&](uint32_t adresse, int lignes) {
        for (int k = 0; k < lignes; ++k) t += Ligne(0, adresse + 16u * static_cast<uint32_t>(k), Octets(16, graine++));
    };
    bloc(0x8000, 3);
    bloc(0x0000, 3);
    bloc(0x0100, 2);
    bloc(0x3FF0, 2);
    t += Ligne(1, 0, {});
    return t;
}

inline void Ecrire(const std::string& chemin, const std::vector<uint8_t>& octets) {
    std::ofstream f(chemin, std::ios::binary);
    f.write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
}

constexpr std::size_t kTailleBitstream = 1300;  // two whole 512-byte chunks and one of 276

class TBancRX4 {
public:
    explicit TBancRX4(bool configure = false, bool images = true) : boitier(horloge, configure) {
        dossierImages = dossier / "images";
        std::filesystem::create_directories(dossierImages);
        chargeur = Octets(TAILLE_CHARGEUR_RX4, 3);
        texteFirmware = TexteFirmware();
        bitstream = Octets(kTailleBitstream, 11);
        AnalyseIntelHex(texteFirmware, firmware);
        boitier.DefinirImages(chargeur, firmware, bitstream.size());
        if (images) Installer();
    }

    void Installer() {
        const std::vector<uint8_t> texte(texteFirmware.begin(), texteFirmware.end());
        Ecrire(dossierImages + "/" + NOM_IMAGE_CHARGEUR_RX4, chargeur);
        Ecrire(dossierImages + "/" + NOM_IMAGE_FIRMWARE_RX4, texte);
        Ecrire(dossierImages + "/" + NOM_IMAGE_FPGA_RX4, bitstream);
        std::ofstream m(dossierImages + "/" + NOM_MANIFESTE_RX4);
        m << "# synthetic images of the tests\n";
        m << NOM_IMAGE_CHARGEUR_RX4 << ' ' << chargeur.size() << ' ' << Sha256Hexa(chargeur) << '\n';
        m << NOM_IMAGE_FIRMWARE_RX4 << ' ' << texte.size() << ' ' << Sha256Hexa(texte) << '\n';
        m << NOM_IMAGE_FPGA_RX4 << ' ' << bitstream.size() << ' ' << Sha256Hexa(bitstream) << '\n';
    }

    TReglagesRX4 Reglages() const {
        TReglagesRX4 r;
        r.DossierImages = dossierImages;
        r.DossierVerrous = dossier / "verrous";
        return r;
    }

    std::unique_ptr<TRX4_Driver> Driver() { return std::make_unique<TRX4_Driver>(boitier, boitier, horloge, Reglages()); }
    std::unique_ptr<TRX4_Driver> Driver(ITransportRX4& transport) {
        return std::make_unique<TRX4_Driver>(transport, boitier, horloge, Reglages());
    }

    THorlogeSimulee horloge;
    TDossierTemporaire dossier;
    std::string dossierImages;
    std::vector<uint8_t> chargeur;
    std::string texteFirmware;
    std::vector<uint8_t> bitstream;
    TImageIntelHex firmware;
    TBoitierRX4Simule boitier;
};

// True for the requests that send something to the box's memories or its FPGA.
inline bool Envoi(const TRequeteRX4Simulee& r) {
    if (r.Bulk) return !r.Entree;
    return !r.Entree && (r.Requete == rx4::REQ_RAM_INTERNE || r.Requete == rx4::REQ_RAM_EXTERNE ||
                         (r.Requete == rx4::REQ_FPGA && r.Index == rx4::IDX_FPGA_PROGRAMMATION));
}

} // namespace banc_rx4
