// Update: rewrites the Q7 box's firmware with the image joined to this executable. "force" as the
// first argument updates even a box whose version is not older. PIROX_MISEAJOUR_SIMULE
// ("<model>:<firmware>[:<fault>]", or "absent") runs it on the simulated box instead of a real one.
#include "drivers/usb/liaisonftdi.h"
#include "drivers/usb/peripheriquelibftdi.h"
#include "sim/boitierq7simule.h"
#include "tools/update/miseajour.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {
std::vector<std::string> Champs(const std::string& texte) {
    std::vector<std::string> r(1);
    for (char c : texte) {
        if (c == ':')
            r.emplace_back();
        else
            r.back() += c;
    }
    return r;
}

// The simulated box the test environment asks for; false when the text does not describe one.
bool InstallerBoitierSimule(const std::string& description) {
    static THorlogeSimulee horloge(true);
    const std::vector<std::string> champs = Champs(description);
    std::shared_ptr<TBoitierQ7Simule> boite;
    if (champs[0] == "absent") {
        boite = std::make_shared<TBoitierQ7Simule>(horloge);
        boite->Debrancher();
    } else {
        if (champs.size() < 2) return false;
        boite = std::make_shared<TBoitierQ7Simule>(horloge, TModeleQ7Simule::Preset(champs[0], champs[1]));
        if (champs.size() > 2) {
            TFauteQ7 faute;
            if (!FauteQ7ParNom(champs[2], faute.Genre)) return false;
            faute.Nombre = -1;
            boite->ProgrammerFaute(faute);
        }
    }
    DefinirFabriqueFTDI([boite] { return std::shared_ptr<IPeripheriqueFTDI>(boite); });
    return true;
}
} // namespace

int main(int argc, char** argv) {
    if (const char* simule = std::getenv("PIROX_MISEAJOUR_SIMULE"); simule && *simule) {
        if (!InstallerBoitierSimule(simule)) {
            std::cout << "Boitier simule inconnu : " << simule << std::endl;
            return 1;
        }
    } else {
        DefinirFabriqueFTDI([] { return std::shared_ptr<IPeripheriqueFTDI>(TPeripheriqueLibFTDI::Charger()); });
    }
    return ProgrammeMiseAJour(argc, argv, "/proc/self/exe", std::cout, std::cin);
}
