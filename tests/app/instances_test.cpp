// Instance messages served by the Qt event loop: another program sends a document, a loan of the
// card and curves, and the main window acts on them.
#include "app/main/broadcastqt.h"

#include "tests/app/application_test.h"
#include "tests/attente_evenements.h"
#include "tests/core/connexion_locale.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Serves events until the condition holds (a generous "does not hang" bound).
bool TraiteJusqua(const std::function<bool()>& condition) {
    return ServirJusqua(condition);
}

// The identity frame of a peer: magic, kind, size, then the sender's handle and its name.
std::string TrameIdentite(const std::string& nom, uint32_t handle) {
    const uint32_t type = static_cast<uint32_t>(TBroadCast::TypeIdentite);
    const uint32_t taille = static_cast<uint32_t>(4 + nom.size());
    std::string trame = "PXM1";
    for (uint32_t v : {type, taille, handle})
        for (int i = 0; i < 4; ++i) trame += static_cast<char>((v >> (8 * i)) & 0xFF);
    return trame + nom;
}
} // namespace

TEST(InstancesQt, LaFenetreAgitSurCeQuElleRecoit) {
    AssureApplication();
    std::string modele = (fs::temp_directory_path() / "pirox-instances-qt-XXXXXX").string();
    const std::string dossier = mkdtemp(modele.data());
    const std::string prive = dossier + "/prive";
    const std::string document = dossier + "/mesure.kce";
    std::ofstream(document) << "x";

    QMainWindow fenetre;
    fenetre.statusBar();
    TCibleReceptionQt cible(&fenetre);
    std::vector<int32_t> cartes;
    int genre = 5;
    cible.GenreCarte = [&] { return genre; };
    cible.ChangerCarte = [&](int32_t g) { cartes.push_back(PretCarte().Pretee ? -g : g); };
    TCourbes_Pirox courbesRecues;
    cible.CreerCourbes = [&](const TCourbes_Pirox& c) { courbesRecues = c; };
    TReceptionInstance reception(cible, {});

    TBroadCast pirox(prive);
    pirox.SetNomApplication("Pirox");
    RelieReception(pirox, reception);
    pirox.Loaded();
    TBroadCastQt service(pirox);

    // The other program sends from its own thread, as another process would.
    std::atomic<bool> fini{false};
    std::thread autre([&] {
        TBroadCast video(prive);
        video.SetNomApplication("Capture");
        video.Loaded();
        const auto limite = std::chrono::steady_clock::now() + 3s;
        while (video.IndexClient("pirox") < 0 && std::chrono::steady_clock::now() < limite) {
            std::this_thread::sleep_for(10ms);
            video.Traite();
        }
        video.Send_String(document, "Pirox");
        video.Send_Custum(std::string("\x07"
                                      "Capture",
                                      8),
                          TypePretCarte, "Pirox");
        TCourbes_Pirox c(1);
        NomCourbeVersTableau("t", c[0].X.Nom);
        NomCourbeVersTableau("E", c[0].Y.Nom);
        c[0].X.Unite = "s";
        c[0].Y.Unite = "V";
        c[0].X.Data = {0, 1};
        c[0].Y.Data = {2, 3};
        video.Send_Custum(CompacteCourbes(c), TypeBlocCourbes, "Pirox");
        fini = true;
    });
    ASSERT_TRUE(TraiteJusqua([&] { return fini.load(); }));
    autre.join();
    EXPECT_TRUE(TraiteJusqua([&] { return pirox.NombreClients() == 0; }));

    EXPECT_EQ(fenetre.property("DocumentRecu").toString().toStdString(), document);
    EXPECT_EQ(cartes, std::vector<int32_t>{-5});
    EXPECT_EQ(TexteCartePretee(), "Carte bloquée par Capture");
    ASSERT_EQ(courbesRecues.size(), 1u);
    EXPECT_EQ(NomCourbeVersTexte(courbesRecues[0].Y.Nom), "E");
    EXPECT_EQ(courbesRecues[0].Y.Data, (TData{2, 3}));
    // The other program has ended: the export list is empty again.
    EXPECT_EQ(fenetre.property(ProprieteListeClients).toString(), QString());
    PretCarte() = TPretCarte{};
    std::error_code ec;
    fs::remove_all(dossier, ec);
}

// A sender whose connection is accepted before its bytes arrive: those bytes do not make the
// listening socket readable, yet the frame is handled without any other connection. Accepted by
// the event loop's service, or by the component's own turns at its start while it waits for the
// others' identities, before the event loop takes it over (the program lost curves sent at its
// start that way).
TEST(InstancesQt, TrameArriveeApresLaConnexion) {
    AssureApplication();
    for (const bool accepteeParLeService : {true, false}) {
        SCOPED_TRACE(accepteeParLeService ? "acceptée par le service" : "acceptée avant le service");
        std::string modele = (fs::temp_directory_path() / "pirox-instances-lente-XXXXXX").string();
        const std::string dossier = mkdtemp(modele.data());
        TBroadCast pirox(dossier + "/prive");
        pirox.SetNomApplication("Pirox");
        pirox.Loaded();
        std::unique_ptr<TBroadCastQt> service;
        if (accepteeParLeService) service = std::make_unique<TBroadCastQt>(pirox);

        const int fd = Connecte(TBroadCast::CheminSocket(dossier + "/prive", pirox.Handle()));
        ASSERT_GE(fd, 0);
        if (accepteeParLeService) {
            ASSERT_TRUE(TraiteJusqua([&] { return pirox.EnAttente() > 0; }));
        } else {
            pirox.Traite();
            ASSERT_EQ(pirox.EnAttente(), 1u);
            service = std::make_unique<TBroadCastQt>(pirox);
        }

        const std::string trame = TrameIdentite("Lent", 4242 * 256);
        ASSERT_EQ(write(fd, trame.data(), trame.size()), static_cast<ssize_t>(trame.size()));
        EXPECT_TRUE(TraiteJusqua([&] { return pirox.IndexClient("Lent") >= 0; })) << pirox.ListeClient();
        close(fd);
        service.reset();
        std::error_code ec;
        fs::remove_all(dossier, ec);
    }
}
