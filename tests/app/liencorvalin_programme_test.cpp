// The companion link as the program installs it: "Exporter vers Corvalin" sends the document's
// curves to the companion listening on its socket, and "Executer Corvalin" starts the companion
// that the system settings file registers, only when it does not run already.
#include "../chemins_construction.h"
#include "app/main/exportinstance.h"
#include "app/main/menuprincipal.h"
#include "core/program/chargeinterface.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/safecall.h"
#include "tests/app/application_test.h"
#include "tests/core/demarrage_processus.h"
#include "tests/core/faux_corvalin.h"

#include <QMainWindow>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {
using namespace std::chrono_literals;
const char* CheminMelvaneProgramme = CheminConstruction("/lib/pirox/ObjetCOM/libMelvane.so");
} // namespace

TEST(LienCorvalinProgramme, ExportEtLancementParLeMenu) {
    AssureApplication();
    TDossierTemporaire dossier;
    const std::string marque = dossier / "lance";
    std::filesystem::create_directories(dossier / "corvalin");
    std::ofstream(dossier / "corvalin/Corvalin") << "#!/bin/sh\ntouch " << marque << "\n";
    chmod((dossier / "corvalin/Corvalin").c_str(), 0700);
    // The registered path is a folder and ends with a slash; the executable named Corvalin lies in
    // it. The folder is in lower case, which keeps it apart from the "Corvalin" entry the fake
    // companion uses in the same directory.
    std::ofstream(dossier / "systeme.ini") << "[Software/Tavomirel/Corvalin2003/Systeme]\nChemin=" << dossier.Chemin()
                                           << "/corvalin/\n";
    InstalleLienCorvalin(dossier.Chemin(), dossier / "systeme.ini");
    // Undoes the program-wide registrations on every way out of the test, a failed ASSERT
    // included. It is declared before the window and the menu, so it is destroyed after them.
    struct Retire {
        ~Retire() {
            EnregistreExporteVersCorvalin({});
            TMenuPrincipal::EnregistreAction("ExecuterCorvalin", {});
        }
    } retire;
    QMainWindow fenetre;
    TMenuPrincipal menu(fenetre);
    menu.MAJDisponibilite();
    ASSERT_TRUE(menu.Action("ExporterVersCorvalin")->isEnabled());
    ASSERT_TRUE(menu.Action("ExecuterCorvalin")->isEnabled());

    CoChargeInterface::Charge(CheminMelvaneProgramme);
    IUnknown* brut = nullptr;
    CoChargeInterface::Create(&brut, CheminMelvaneProgramme);
    ASSERT_NE(brut, nullptr);
    // Attach takes over the reference that Create returned, then As asks the same object for its
    // IEdition interface.
    ComPtr<IEdition> edition = ComPtr<IUnknown>::Attach(brut).As<IEdition>();
    OleCheck(edition->Init(nullptr, nullptr));
    {
        // The collection and the curve live in this block only, so they are released before the
        // document is cleaned and its library unloaded.
        ComPtr<ICourbes2D> courbes;
        OleCheck(edition->Courbes(courbes.Put()));
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2D("U", 2, c.Put()));
    }
    {
        // The companion listens until the end of this block; the first "ExecuterCorvalin" finds it
        // running, the one after the block does not.
        TFauxCorvalin compagnon(dossier / "Corvalin");
        ExporteVersCorvalin()(edition.Get(), "PiroScope", 3, "T", "CH\r\nFréq", "");
        const auto trames = compagnon.Trames();
        ASSERT_EQ(trames.size(), 1u);
        // The 22 characters are the 10 of /DATA_TXT/, a line end of 2, the 9 of PiroScope and the
        // carriage return that follows it.
        EXPECT_EQ(trames[0].second.substr(0, 22), "/DATA_TXT/\r\nPiroScope\r");
        // Running already: nothing is started.
        menu.TraiterAction("ExecuterCorvalin");
    }
    struct stat st {};
    EXPECT_NE(stat(marque.c_str(), &st), 0);
    menu.TraiterAction("ExecuterCorvalin");
    // The script runs in a process of its own, so its file appears some time after the action
    // returns: wait for it, 60 s at most.
    EXPECT_TRUE(AttendFichier(marque, 60000ms));
    OleCheck(edition->CleanBeforeNil());
    // The last reference must go before the library is unloaded, since releasing it runs code of
    // that library.
    edition = nullptr;
    CoChargeInterface::Decharge(CheminMelvaneProgramme);
}
