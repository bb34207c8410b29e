#include "core/program/instances/broadcast.h"
#include "core/program/instances/courbespirox.h"
#include "core/program/instances/receptioninstance.h"
#include "shared/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {
TCourbe_Pirox_1D Variable(const std::string& nom, const std::string& unite, TData valeurs) {
    TCourbe_Pirox_1D v;
    NomCourbeVersTableau(nom, v.Nom);
    v.Unite = unite;
    v.Data = std::move(valeurs);
    return v;
}

TCourbes_Pirox DeuxCourbes() {
    return {{Variable("t", "s", {0, 0.5, 1}), Variable("Uc", "V", {1.5, -2})},
            {Variable("x", "m", {1, 2, 3}), Variable("θ", "°C", {NAN, 1e300})}};
}

class TDossier {
public:
    TDossier() {
        std::string modele = (fs::temp_directory_path() / "pirox-instances-XXXXXX").string();
        chemin_ = mkdtemp(modele.data());
    }
    ~TDossier() {
        std::error_code ec;
        fs::remove_all(chemin_, ec);
    }
    const std::string& Chemin() const { return chemin_; }

private:
    std::string chemin_;
};

// The program's side of the reception, recording what it is asked to do.
class TCibleTest : public ICibleReception {
public:
    bool fenetre = true;
    std::string video;
    int32_t genre = 5;
    std::vector<std::string> appels;
    TCourbes_Pirox courbes;

    bool FenetrePrincipaleExiste() override { return fenetre; }
    void AmeneAuPremierPlan() override { appels.push_back("premier plan"); }
    void AfficheMessage(const std::string& t) override { appels.push_back("message " + t); }
    std::string FichierVideoCourant() override { return video; }
    void FermeVideo() override { appels.push_back("ferme video"); }
    void OuvreVideo(const std::string& f) override { appels.push_back("video " + f); }
    void OuvreDocument(const std::string& f) override { appels.push_back("document " + f); }
    int32_t GenreCarteCourant() override { return genre; }
    void ChangeCarte(int32_t g) override {
        appels.push_back("carte " + std::to_string(g) + (PretCarte().Pretee ? " pretee" : ""));
        genre = PretCarte().Pretee ? 0 : g;
    }
    void QuitteModeAcquisition() override { appels.push_back("quitte acquisition"); }
    void AfficheTexteStatut() override { appels.push_back("statut " + TexteCartePretee()); }
    void CreeCourbes(const TCourbes_Pirox& c) override {
        appels.push_back("courbes " + std::to_string(c.size()));
        courbes = c;
    }
    void MAJClientExportPirox(const std::string& l) override { appels.push_back("export " + l); }
};

void ExpectMemesCourbes(const TCourbes_Pirox& a, const TCourbes_Pirox& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        for (auto [u, v] : {std::pair{&a[i].X, &b[i].X}, std::pair{&a[i].Y, &b[i].Y}}) {
            EXPECT_EQ(NomCourbeVersTexte(u->Nom), NomCourbeVersTexte(v->Nom));
            EXPECT_EQ(u->Unite, v->Unite);
            ASSERT_EQ(u->Data.size(), v->Data.size());
            for (size_t k = 0; k < u->Data.size(); ++k)
                EXPECT_EQ(std::bit_cast<uint64_t>(u->Data[k]), std::bit_cast<uint64_t>(v->Data[k]));
        }
    }
}
} // namespace

TEST(InstancesBlocCourbes, TailleEtAllerRetour) {
    const TCourbes_Pirox courbes = DeuxCourbes();
    EXPECT_EQ(TailleCourbes(courbes), 572u);
    const std::string bloc = CompacteCourbes(courbes);
    ASSERT_EQ(bloc.size(), 572u);
    // Layout of the first abscissa: UTF-16 name, unit with its length byte, count.
    EXPECT_EQ(bloc.substr(0, 4), std::string("t\0\0\0", 4));
    EXPECT_EQ(bloc.substr(80, 3), std::string("\x01s\0", 3));
    EXPECT_EQ(bloc.substr(119, 4), std::string("\x03\0\0\0", 4));
    TCourbes_Pirox lues;
    ASSERT_TRUE(DecompacteCourbes(bloc.data(), bloc.size(), lues));
    ExpectMemesCourbes(lues, courbes);
    EXPECT_EQ(CompacteCourbes({}), "");
    ASSERT_TRUE(DecompacteCourbes(nullptr, 0, lues));
    EXPECT_TRUE(lues.empty());
}

TEST(InstancesBlocCourbes, NomsDeQuaranteCaracteres) {
    const std::string quarante(40, 'N');
    TNom t;
    NomCourbeVersTableau(quarante, t);
    EXPECT_NE(t[39], 0); // no terminating zero
    EXPECT_EQ(NomCourbeVersTexte(t), quarante);
    NomCourbeVersTableau(quarante + "XYZ", t);
    EXPECT_EQ(NomCourbeVersTexte(t), quarante);
    NomCourbeVersTableau("Δt₁", t);
    EXPECT_EQ(NomCourbeVersTexte(t), "Δt₁");
    EXPECT_EQ(t[3], 0);
}

TEST(InstancesBlocCourbes, BlocMalformeRejeteEntier) {
    const std::string bloc = CompacteCourbes(DeuxCourbes());
    TCourbes_Pirox lues = DeuxCourbes();
    // Every truncation, and bytes left over after whole curves.
    for (size_t n = 1; n < bloc.size(); ++n) {
        if (n == 286) continue; // exactly the first curve: a sound block of one curve
        EXPECT_FALSE(DecompacteCourbes(bloc.data(), n, lues)) << n;
        EXPECT_TRUE(lues.empty());
    }
    const std::string plus = bloc + std::string(10, '\0');
    EXPECT_FALSE(DecompacteCourbes(plus.data(), plus.size(), lues));

    std::string unite = bloc;
    unite[80] = 39; // unit longer than its 38 bytes
    EXPECT_FALSE(DecompacteCourbes(unite.data(), unite.size(), lues));

    std::string compte = bloc;
    compte.replace(119, 4, std::string("\xff\xff\xff\x7f", 4)); // a count far past the end
    EXPECT_FALSE(DecompacteCourbes(compte.data(), compte.size(), lues));
}

TEST(InstancesReception, Textes) {
    TDossier d;
    const std::string document = d.Chemin() + "/essai.PXD";
    const std::string video = d.Chemin() + "/chute.avi";
    std::ofstream(document) << "x";
    std::ofstream(video) << "x";
    TCibleTest cible;
    TTypesFichiersRecus types;
    types.Documents = {".pxd"};
    TReceptionInstance r(cible, types);

    r.RecoitTexte("xxx Bonjour");
    r.RecoitTexte(document);
    r.RecoitTexte("xVIDEOx" + video);
    cible.video = video;
    r.RecoitTexte("xCLOSE_VIDEOx" + d.Chemin() + "/CHUTE.AVI"); // compared in upper case
    r.RecoitTexte("xCLOSE_VIDEOx/autre.avi");
    EXPECT_EQ(cible.appels,
              (std::vector<std::string>{"premier plan", "message xxx Bonjour", "premier plan",
                                        "document " + document, "premier plan", "video " + video,
                                        "premier plan", "ferme video", "premier plan"}));

    // Only an existing regular file of the expected kind is opened.
    cible.appels.clear();
    r.RecoitTexte(d.Chemin() + "/absent.pxd");
    r.RecoitTexte(d.Chemin());
    r.RecoitTexte(video);                // a video is no document
    r.RecoitTexte("xVIDEOx" + document); // nor a document a video
    r.RecoitTexte("essai.pxd");          // a relative name means nothing to this process
    for (const std::string& a : cible.appels) {
        EXPECT_EQ(a.find("document"), std::string::npos) << a;
        EXPECT_EQ(a.find("video "), std::string::npos) << a;
    }
    EXPECT_EQ(cible.appels[1], "message Le fichier " + d.Chemin() + "/absent.pxd n'existe pas");
    EXPECT_EQ(cible.appels[5], "message L'extension du fichier n'est pas correcte");

    // Without the main window, texts are dropped.
    cible.appels.clear();
    cible.fenetre = false;
    r.RecoitTexte(document);
    EXPECT_TRUE(cible.appels.empty());
}

TEST(InstancesReception, PretDeLaCarteEtCourbes) {
    PretCarte() = TPretCarte{};
    TCibleTest cible;
    TReceptionInstance r(cible, {});
    EXPECT_FALSE(r.RecoitDonnees(std::string("\x09Vid", 4), TypePretCarte)); // shorter than announced
    EXPECT_FALSE(PretCarte().Pretee);
    EXPECT_TRUE(r.RecoitDonnees(std::string("\x06Vid\xe9o!", 7), TypePretCarte));
    EXPECT_TRUE(PretCarte().Pretee);
    EXPECT_EQ(PretCarte().NomEmprunteur, "Vidéo!");
    EXPECT_EQ(TexteCartePretee(), "Carte bloquée par Vidéo!");
    EXPECT_FALSE(r.RecoitDonnees(std::string("\x01X", 2), TypePretCarte)); // already lent
    EXPECT_TRUE(r.RecoitDonnees(std::string("\x06Vid\xe9o!", 7), TypeRetourCarte));
    EXPECT_FALSE(PretCarte().Pretee);
    EXPECT_FALSE(r.RecoitDonnees(std::string("\x01X", 2), TypeRetourCarte)); // not lent
    EXPECT_EQ(cible.appels, (std::vector<std::string>{"carte 5 pretee", "quitte acquisition", "carte 5",
                                                      "quitte acquisition", "statut "}));
    EXPECT_EQ(cible.genre, 5);

    cible.appels.clear();
    const std::string bloc = CompacteCourbes(DeuxCourbes());
    EXPECT_TRUE(r.RecoitDonnees(bloc, TypeBlocCourbes));
    ExpectMemesCourbes(cible.courbes, DeuxCourbes());
    EXPECT_FALSE(r.RecoitDonnees(bloc.substr(0, 300), TypeBlocCourbes));
    EXPECT_EQ(cible.appels, std::vector<std::string>{"courbes 2"});
    PretCarte() = TPretCarte{};
}

namespace {
// A second running program: its component lives on its own thread, as in another process.
class TAutreInstance {
public:
    TAutreInstance(const std::string& dossier, const std::string& nom) {
        fil_ = std::thread([this, dossier, nom] {
            TBroadCast b(dossier);
            b.SetNomApplication(nom);
            TCibleTest cible;
            TTypesFichiersRecus types;
            types.Documents = {".pxd"};
            TReceptionInstance reception(cible, types);
            b.OnMAJListeClient = [&](TBroadCast&, const std::string& l) {
                std::lock_guard v(m_);
                liste_ = l;
            };
            b.OnReceiveString = [&](TBroadCast&, const std::string& de, int32_t, const std::string& t) {
                reception.RecoitTexte(t);
                std::lock_guard v(m_);
                recus_.push_back(de + ": " + t);
            };
            b.OnReceiveData = [&](TBroadCast&, const std::string& de, int32_t, const std::string& d,
                                  int32_t type) {
                const bool ok = reception.RecoitDonnees(d, type);
                std::lock_guard v(m_);
                recus_.push_back(de + ": bloc " + std::to_string(type) + (ok ? " accepte" : " refuse"));
                courbes_ = cible.courbes;
            };
            b.Loaded();
            {
                std::lock_guard v(m_);
                handle_ = b.Handle();
            }
            pret_ = true;
            while (!fin_) {
                pollfd pf{b.Descripteur(), POLLIN, 0};
                poll(&pf, 1, 10);
                b.Traite();
            }
            std::lock_guard v(m_);
            appels_ = cible.appels;
        });
        while (!pret_)
            std::this_thread::sleep_for(1ms);
    }
    ~TAutreInstance() { Arrete(); }
    void Arrete() {
        fin_ = true;
        if (fil_.joinable()) fil_.join();
    }
    std::string Liste() {
        std::lock_guard v(m_);
        return liste_;
    }
    std::vector<std::string> Recus() {
        std::lock_guard v(m_);
        return recus_;
    }
    TCourbes_Pirox Courbes() {
        std::lock_guard v(m_);
        return courbes_;
    }
    std::vector<std::string> Appels() {
        std::lock_guard v(m_);
        return appels_;
    }
    int32_t Handle() {
        std::lock_guard v(m_);
        return handle_;
    }

private:
    std::thread fil_;
    std::atomic<bool> pret_{false}, fin_{false};
    std::mutex m_;
    std::string liste_;
    std::vector<std::string> recus_, appels_;
    TCourbes_Pirox courbes_;
    int32_t handle_ = 0;
};

// The deadline only turns a hang into a failure: a loaded machine may take seconds.
template <class F> bool Attend(F condition, std::chrono::milliseconds delai = 60000ms) {
    const auto limite = std::chrono::steady_clock::now() + delai;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limite) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

void Sert(TBroadCast& b, std::chrono::milliseconds duree) {
    const auto limite = std::chrono::steady_clock::now() + duree;
    while (std::chrono::steady_clock::now() < limite) {
        pollfd pf{b.Descripteur(), POLLIN, 0};
        poll(&pf, 1, 5);
        b.Traite();
    }
}
} // namespace

TEST(InstancesBroadcast, DeuxInstancesSeTrouventEtEchangent) {
    TDossier d;
    const std::string prive = d.Chemin() + "/prive";
    TAutreInstance b(prive, "PiroxB");

    TBroadCast a(prive);
    a.SetNomApplication("PiroxA");
    std::vector<std::string> listes;
    a.OnMAJListeClient = [&](TBroadCast&, const std::string& l) { listes.push_back(l); };
    const auto debut = std::chrono::steady_clock::now();
    a.Loaded();
    ASSERT_TRUE(Attend([&] {
        Sert(a, 5ms);
        return a.IndexClient("PIROXB") == 0 && b.Liste().find("PiroxA") != std::string::npos;
    }));
    // Usually well within half a second; recorded, not asserted (timings belong to benchmarks).
    ::testing::Test::RecordProperty("ms_pour_se_trouver",
                                    static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                         std::chrono::steady_clock::now() - debut)
                                                         .count()));
    EXPECT_EQ(a.ListeClient(), "0 : PiroxB / " + std::to_string(b.Handle()) + "\r");
    EXPECT_EQ(b.Liste(), "0 : PiroxA / " + std::to_string(a.Handle()) + "\r");
    EXPECT_EQ(a.Identite(), "PiroxA / " + std::to_string(a.Handle()));
    EXPECT_EQ(a.HandleClient(0), b.Handle());
    EXPECT_EQ(a.HandleClient(7), a.Handle());
    EXPECT_EQ(fs::status(prive).permissions() & fs::perms::all, fs::perms::owner_all);

    // A document path, a text, a curve block, a malformed block and a card loan.
    const std::string document = d.Chemin() + "/mesure.pxd";
    std::ofstream(document) << "x";
    EXPECT_EQ(a.Send_String(document, "PiroxB"), 0);
    EXPECT_EQ(a.Send_String("xxx Bonjour", 0), 0);
    const std::string bloc = CompacteCourbes(DeuxCourbes());
    a.Send_Custum(bloc, TypeBlocCourbes, "PiroxB");
    a.Send_Custum(bloc.data(), 300, 0, TypeBlocCourbes);
    a.Send_Custum(std::string("\x06PiroxA", 7), TypePretCarte, "piroxb");
    EXPECT_EQ(a.Send_String("personne", "Inconnu"), 0); // a name not in the list sends nothing
    ASSERT_TRUE(Attend([&] { return b.Recus().size() == 5; }));
    EXPECT_EQ(b.Recus(), (std::vector<std::string>{"PiroxA: " + document, "PiroxA: xxx Bonjour",
                                                   "PiroxA: bloc 0 accepte", "PiroxA: bloc 0 refuse",
                                                   "PiroxA: bloc 1 accepte"}));
    ExpectMemesCourbes(b.Courbes(), DeuxCourbes());

    // Renaming: the others drop the old name and add the new one.
    a.SetNomApplication("PiroxA2");
    ASSERT_TRUE(Attend([&] { return b.Liste() == "0 : PiroxA2 / " + std::to_string(a.Handle()) + "\r"; }));

    // When the other ends, it leaves the list.
    b.Arrete();
    Sert(a, 50ms);
    EXPECT_EQ(a.NombreClients(), 0);
    EXPECT_EQ(listes.back(), "");
    const auto appels = b.Appels();
    EXPECT_NE(std::find(appels.begin(), appels.end(), "document " + document), appels.end());
    EXPECT_NE(std::find(appels.begin(), appels.end(), "message xxx Bonjour"), appels.end());
    EXPECT_NE(std::find(appels.begin(), appels.end(), "carte 5 pretee"), appels.end());
    PretCarte() = TPretCarte{};
}

// A rename posts a closing then an identity. When the closing's connection was accepted before its
// bytes arrived, the identity must still come after it, or the renamed program leaves the list.
TEST(InstancesBroadcast, UnRenommageSurvitAUneFermetureRetardee) {
    TDossier d;
    const std::string prive = d.Chemin() + "/prive";
    TBroadCast b(prive);
    b.SetNomApplication("B");
    b.Loaded();
    std::vector<std::string> listes;
    b.OnMAJListeClient = [&](TBroadCast&, const std::string& l) { listes.push_back(l); };
    const std::string socketB = TBroadCast::CheminSocket(prive, b.Handle());
    // Another program's frames, written by hand: its handle, then the name or nothing. Each is whole
    // before b turns: no wait is needed.
    const int32_t autre = b.Handle() ^ 0x40;
    const auto corps = [&](const std::string& reste) {
        std::string c;
        for (int i = 0; i < 4; ++i)
            c += static_cast<char>((static_cast<uint32_t>(autre) >> (8 * i)) & 0xFF);
        return c + reste;
    };
    ASSERT_EQ(TCanalInstance::Poster(socketB, TBroadCast::TypeIdentite, corps("A")),
              TCanalInstance::TEnvoi::Transmis);
    b.Traite();
    const std::string avecA = "0 : A / " + std::to_string(autre) + "\r";
    const std::string avecA2 = "0 : A2 / " + std::to_string(autre) + "\r";
    ASSERT_EQ(b.ListeClient(), avecA);

    // The closing's connection is accepted with nothing to read yet; then its frame and the new
    // identity are written.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::memcpy(adresse.sun_path, socketB.data(), socketB.size());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)), 0);
    b.Traite();
    ASSERT_EQ(b.EnAttente(), 1u);
    const std::string c = corps("");
    std::string fermeture = "PXM1";
    for (uint32_t v : {static_cast<uint32_t>(TBroadCast::TypeFermeture), static_cast<uint32_t>(c.size())})
        for (int i = 0; i < 4; ++i)
            fermeture += static_cast<char>((v >> (8 * i)) & 0xFF);
    fermeture += c;
    ASSERT_EQ(send(fd, fermeture.data(), fermeture.size(), MSG_NOSIGNAL), static_cast<ssize_t>(fermeture.size()));
    ASSERT_EQ(TCanalInstance::Poster(socketB, TBroadCast::TypeIdentite, corps("A2")),
              TCanalInstance::TEnvoi::Transmis);
    // Both are there to read; a turn whose budget runs out leaves the rest to the next one.
    for (int tour = 0; tour < 100 && (tour == 0 || b.EnAttente() > 0); ++tour)
        b.Traite();
    close(fd);
    EXPECT_EQ(b.EnAttente(), 0u);
    EXPECT_EQ(b.ListeClient(), avecA2);
    EXPECT_EQ(listes, (std::vector<std::string>{avecA, "", avecA2}));
}

TEST(InstancesBroadcast, InvisibleEtInconnus) {
    TDossier d;
    const std::string prive = d.Chemin() + "/prive";
    TBroadCast a(prive);
    a.SetNomApplication("A");
    a.SetVisible(false);
    a.Loaded();
    std::vector<std::string> textes;
    a.OnReceiveString = [&](TBroadCast&, const std::string& de, int32_t, const std::string& t) {
        textes.push_back(de + ":" + t);
    };
    TBroadCast c(prive);
    c.SetNomApplication("C");
    c.Loaded();
    Sert(a, 30ms);
    EXPECT_EQ(c.IndexClient("A"), -1); // an invisible component is not heard of
    EXPECT_EQ(a.IndexClient("C"), 0);  // but still hears of the others

    // Texts from a program not in the list are dropped while AcceptOnlyVisible is on.
    const std::string etranger = std::string("\x01\x00\x00\x00", 4) + "intrus";
    TCanalInstance::Poster(TBroadCast::CheminSocket(prive, a.Handle()), TCanalInstance::TypeTexte,
                           etranger + '\0');
    Sert(a, 30ms);
    EXPECT_TRUE(textes.empty());
    a.AcceptOnlyVisible = false;
    TCanalInstance::Poster(TBroadCast::CheminSocket(prive, a.Handle()), TCanalInstance::TypeTexte,
                           etranger + '\0');
    // A frame too short to name its sender is ignored.
    TCanalInstance::Poster(TBroadCast::CheminSocket(prive, a.Handle()), TCanalInstance::TypeTexte, "ab");
    Sert(a, 30ms);
    EXPECT_EQ(textes, std::vector<std::string>{":intrus"});
}

namespace {
std::atomic<int> gTours{0};
void CompteTour() { ++gTours; }
} // namespace

// The identity request of the start waits for the answers only: one turn when no other program runs,
// up to the turn of the last answer otherwise, and the whole 10 turns of 10 ms for a program that
// never answers (an invisible one).
TEST(InstancesBroadcast, IdentityRequestWaitsOnlyForTheAnswers) {
    TDossier d;
    const std::string prive = d.Chemin() + "/prive";
    PiroxSetPumpHook(&CompteTour);
    struct Fin {
        ~Fin() { PiroxSetPumpHook(nullptr); }
    } fin;
    {
        TBroadCast seul(prive);
        gTours = 0;
        seul.Loaded();
        EXPECT_EQ(gTours, 1);
    }
    {
        TAutreInstance b(prive, "PiroxB");
        TBroadCast a(prive);
        int tourDeLaReponse = -1;
        a.OnMAJListeClient = [&](TBroadCast&, const std::string&) {
            if (tourDeLaReponse < 0) tourDeLaReponse = gTours;
        };
        gTours = 0;
        a.Loaded();
        if (tourDeLaReponse >= 0) {
            EXPECT_EQ(gTours, tourDeLaReponse + 1);
            EXPECT_EQ(a.IndexClient("PIROXB"), 0);
        } else {
            // A machine so loaded that the answer came after the wait: the whole wait was made.
            EXPECT_EQ(gTours, 10);
        }
    }
    {
        TBroadCast invisible(prive);
        invisible.SetNomApplication("I");
        invisible.SetVisible(false);
        invisible.Loaded();
        TBroadCast c(prive);
        gTours = 0;
        c.Loaded();
        EXPECT_EQ(gTours, 10);
        EXPECT_EQ(c.IndexClient("I"), -1);
    }
}

TEST(InstancesBroadcast, ConnexionDUnAutreUtilisateurRefusee) {
    if (geteuid() != 0) GTEST_SKIP() << "changer d'utilisateur demande les droits root";
    TDossier d;
    const std::string prive = d.Chemin() + "/prive";
    TBroadCast a(prive);
    a.Loaded();
    // Even with the folder opened to all, the peer's user is checked.
    chmod(d.Chemin().c_str(), 0777);
    chmod(prive.c_str(), 0777);
    const std::string cheminSocket = TBroadCast::CheminSocket(prive, a.Handle());
    chmod(cheminSocket.c_str(), 0777);
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        // Raw bytes: our own sender would refuse to talk to a peer of another user.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un adresse{};
        adresse.sun_family = AF_UNIX;
        std::memcpy(adresse.sun_path, cheminSocket.data(), cheminSocket.size());
        if (connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)) != 0) _exit(4);
        const std::string corps = std::string("\x01\x00\x00\x00", 4) + "Intrus";
        std::string trame = "PXM1";
        trame += std::string("\xfe\xff\xff\xff", 4); // identity
        trame += static_cast<char>(corps.size());
        trame += std::string(3, '\0');
        trame += corps;
        // The receiver may close before reading (a refused peer): the write may fail.
        send(fd, trame.data(), trame.size(), MSG_NOSIGNAL);
        close(fd);
        _exit(0);
    }
    int statut = 0;
    const auto limite = std::chrono::steady_clock::now() + 60s;
    while (waitpid(pid, &statut, WNOHANG) == 0 && std::chrono::steady_clock::now() < limite)
        Sert(a, 20ms);
    Sert(a, 50ms);
    EXPECT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 0);
    EXPECT_EQ(a.NombreClients(), 0);
    chmod(prive.c_str(), 0700);
}
