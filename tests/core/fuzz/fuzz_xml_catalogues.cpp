// Fuzz target: unit and sensor catalogues, one definition file per unit or sensor in a folder, read
// by the document library's managers as at start.
#include "shared/capteurs.h"
#include "shared/edition.h"
#include "shared/safecall.h"
#include "shared/unites.h"
#include "tests/core/fuzz/rappel_refus.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" void Fct_Create(IUnknown** out);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    namespace fs = std::filesystem;
    static const fs::path dossier = fs::temp_directory_path() / ("pirox-fuzz-catalogues-" + std::to_string(getpid()));
    static const bool cree = [] {
        for (const char* d : {"Unites/PUZ", "Unites/MUZ", "Unites/PUU", "Capteurs/PCZ", "Capteurs/MCZ", "Capteurs/PCU"})
            fs::create_directories(dossier / d);
        return true;
    }();
    (void)cree;
    // The same bytes as every kind of list file the managers read.
    for (const char* nom : {"Unites/PUZ/u.PUZ", "Unites/MUZ/u.MUZ", "Unites/PUU/u.PUU", "Capteurs/PCZ/c.PCZ",
                            "Capteurs/MCZ/c.MCZ", "Capteurs/PCU/c.PCU"}) {
        FILE* f = std::fopen((dossier / nom).c_str(), "wb");
        if (!f) return 0;
        std::fwrite(donnees, 1, taille, f);
        std::fclose(f);
    }
    IUnknown* brut = nullptr;
    Fct_Create(&brut);
    if (!brut) return 0;
    ComPtr<IEdition> e = ComPtr<IUnknown>::Attach(brut).As<IEdition>();
    ComPtr<TRappelRefus> rappel(new TRappelRefus);
    e->Init(nullptr, rappel.Get());
    ComPtr<IUnites> unites;
    if (Succeeded(e->Unites(unites.Put())) && unites) {
        unites->InfoFichier((dossier / "Unites").string() + "/");
        unites->Lire();
    }
    ComPtr<ICapteurs> capteurs;
    if (Succeeded(e->Capteurs(capteurs.Put())) && capteurs) {
        capteurs->InfoFichier((dossier / "Capteurs").string() + "/");
        capteurs->Lire();
    }
    unites = nullptr;
    capteurs = nullptr;
    e->CleanBeforeNil();
    return 0;
}
