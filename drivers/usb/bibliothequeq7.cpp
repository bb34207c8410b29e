// Entry of libKaltoQ7.so: Fct_Create builds the card. When nothing else chose where the box is
// reached, a real box through libftdi1 is used when one is plugged, else the simulated box (the
// program's default box), so that a machine without a box still runs whole acquisitions; like a real
// box it serves one program at a time. Setting PIROX_BOITIER_SIMULE=0 in the environment turns the
// simulated box off.
#include "drivers/usb/carte_q7.h"
#include "drivers/usb/liaisonftdi.h"
#include "drivers/usb/peripheriquelibftdi.h"
#include "shared/identifiants_materiel.h"
#include "sim/boitierq7simule.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Whether the library reaches the simulated box (no real box was found).
std::atomic<bool> gSimuleUtilise{false};
TRappelBranchementSimule gRappel = nullptr;
void* gContexte = nullptr;

bool BoitierSimuleAutorise() {
    const char* v = std::getenv("PIROX_BOITIER_SIMULE");
    return !(v && std::strcmp(v, "0") == 0);
}

// The lock file that makes the simulated box one device for all the user's programs, as a plugged box
// is: "$XDG_CACHE_HOME/pirox/boitier-q7-simule.verrou" (~/.cache by default). Empty when the folder
// cannot be made: the box is then only this process's.
std::string FichierVerrouBoitierSimule() {
    std::string dossier;
    if (const char* c = std::getenv("XDG_CACHE_HOME"); c && c[0] == '/') {
        dossier = c;
    } else {
        const char* h = std::getenv("HOME");
        std::string home = h && h[0] == '/' ? h : "";
        if (home.empty())
            if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
        if (home.empty()) return {};
        dossier = home + "/.cache";
    }
    ::mkdir(dossier.c_str(), 0700);
    dossier += "/pirox";
    ::mkdir(dossier.c_str(), 0700);
    struct stat st {};
    if (::lstat(dossier.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
    return dossier + "/boitier-q7-simule.verrou";
}

THorlogeSimulee& HorlogeBoitierSimule() {
    // Paced by the real clock, as the driver's own clock is outside the tests.
    static THorlogeSimulee horloge(true);
    return horloge;
}

// The driver's clock beside the simulated box: the real one, but the time the box takes to make an
// answer ready passes in the box's own time instead of putting the caller (the window's thread) to
// sleep.
class THorlogePiloteBoitierSimule final : public THorlogeQ7 {
public:
    explicit THorlogePiloteBoitierSimule(THorlogeQ7& reelle) : fReelle(reelle) {}
    uint64_t MicroSecondes() override { return fReelle.MicroSecondes(); }
    void Attendre(uint64_t microSecondes) override { fReelle.Attendre(microSecondes); }
    void Ceder() override { fReelle.Ceder(); }
    void AttendrePreparation(uint64_t microSecondes) override {
        HorlogeBoitierSimule().AttendrePreparation(microSecondes);
    }

private:
    THorlogeQ7& fReelle;
};

std::shared_ptr<IPeripheriqueFTDI> BoitierSimuleParDefaut() {
    THorlogeSimulee& horloge = HorlogeBoitierSimule();
    static std::shared_ptr<TBoitierQ7Simule> boite = [&horloge] {
        auto b = std::make_shared<TBoitierQ7Simule>(horloge, TModeleQ7Simule::ParDefaut());
        // Held by one program at a time: another one finds it busy until it is released.
        b->FichierVerrou = FichierVerrouBoitierSimule();
        // Its records serve only the tests; living as long as the program, it keeps the latest.
        b->Retenues = TBoitierQ7Simule::kRetenuesProgramme;
        // A simulated unplug or replug is told to the program as a USB event would be.
        b->SurBranchement = [](bool branche) {
            if (gRappel) gRappel(branche ? 1 : 0, gContexte);
        };
        return b;
    }();
    return boite;
}

std::shared_ptr<IPeripheriqueFTDI> PeripheriqueParDefaut() {
    std::shared_ptr<IPeripheriqueFTDI> reel(TPeripheriqueLibFTDI::Charger());
    if (reel) {
        for (const char* d : {materiel::Q7_DESCRIPTION, materiel::Q7B_DESCRIPTION}) {
            if (reel->OpenEx(d, FT_OPEN_BY_DESCRIPTION) == FT_OK) {
                reel->Close();
                return reel;
            }
        }
    }
    if (!BoitierSimuleAutorise()) return reel;
    gSimuleUtilise = true;
    // Once, at the first opening (no run is under way then), unless a clock was installed already.
    static std::once_flag horlogePilote;
    std::call_once(horlogePilote, [] {
        if (!HorlogeQ7Reelle()) return;
        static THorlogePiloteBoitierSimule h(HorlogeQ7());
        DefinirHorlogeQ7(&h);
    });
    return BoitierSimuleParDefaut();
}
} // namespace

extern "C" __attribute__((visibility("default"))) int32_t Fct_BoitierSimule(int32_t action,
                                                                              TRappelBranchementSimule rappel,
                                                                              void* contexte) {
    if (action == BS_Rappel) {
        gRappel = rappel;
        gContexte = contexte;
        return 0;
    }
    if (!gSimuleUtilise) return -1;
    auto boite = std::static_pointer_cast<TBoitierQ7Simule>(BoitierSimuleParDefaut());
    if (action == BS_Debrancher) boite->Debrancher();
    if (action == BS_Rebrancher) boite->Rebrancher();
    if (action == BS_ValeurDAC) return boite->ValeurDAC();
    if (action == BS_EchantillonsSortie) {
        const std::vector<uint16_t>& e = boite->EchantillonsSortie();
        if (auto* d = static_cast<TEchantillonsSortieSimule*>(contexte); d && d->Valeurs)
            for (size_t i = 0; i < e.size() && i < static_cast<size_t>(std::max(0, d->Capacite)); ++i)
                d->Valeurs[i] = e[i];
        return static_cast<int32_t>(e.size());
    }
    if (action == BS_Faute && contexte) {
        const auto& d = *static_cast<const TDemandeFauteSimule*>(contexte);
        TFauteQ7 f;
        if (!d.Genre || !FauteQ7ParNom(d.Genre, f.Genre)) return -2;
        f.Points = d.Points;
        f.Nombre = d.Nombre;
        f.Octet = d.Commande;
        f.ApresPoints = std::max(d.Apres, 0);
        if (f.Nombre == 0)
            boite->EffacerFautes(f.Genre);
        else
            boite->ProgrammerFaute(f);
    }
    if (action == BS_ModeCapteur) {
        const auto* d = static_cast<const TDemandeCapteurSimule*>(contexte);
        if (!d || d->Slot < 0 || d->Slot > 3) return -2;
        const TCapteurSimule& c = boite->Capteur(d->Slot);
        return c.Present ? c.Mode : -2;
    }
    if (action == BS_Capteur && contexte) {
        const auto& d = *static_cast<const TDemandeCapteurSimule*>(contexte);
        if (d.Slot < 0 || d.Slot > 3) return -1;
        // A new serial number at each plug, so that the card reads the new sensor's records and mode
        // even when no detection saw the slot empty in between.
        static uint32_t branchements = 0;
        const uint32_t serie = 0x00C0FFE0u + static_cast<uint32_t>(d.Slot) + 4 * (++branchements % 0x100000u);
        boite->Capteur(d.Slot) = TCapteurSimule::ParGenre(d.Genre, serie, d.Grandeur, d.Mode);
    }
    return boite->Branche() ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) void Fct_Create(IUnknown** out) {
    if (!out) return;
    *out = nullptr;
    try {
        if (!FabriqueFTDIDefinie()) DefinirFabriqueFTDI(PeripheriqueParDefaut);
        ComPtr<TCarte_Q7> carte = TCarte::Creer<TCarte_Q7>();
        *out = static_cast<ICarte_Q7*>(carte.Detach());
    } catch (...) {
        *out = nullptr;
    }
}
