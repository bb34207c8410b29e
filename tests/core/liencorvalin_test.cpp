// The companion program link on a real document: the number texts, the exact bytes of a curve's
// frame, the column naming with its program-wide counter, the refusals (companion absent, silent,
// of another user, curve too long), and how the companion is found in the system settings and
// started.
#include "core/base/texte/fctguid.h"
#include "core/program/canalinstance.h"
#include "core/program/chargeinterface.h"
#include "core/program/corvalin/liencorvalin.h"
#include "demarrage_processus.h"
#include "document_charge.h"
#include "faux_corvalin.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/safecall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

using namespace std::chrono_literals;

namespace {
// Identifiers that SymboleUnite, called without a document, turns into V, Hz and S, as the first
// test checks.
const char* Volt = "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}";
const char* Hertz = "{0B40F490-1268-4841-8022-0945716C5EA8}";
const char* Seconde = "{69405710-DA29-48F9-BF51-15267642CEF1}";

// Fixture built on the document of DocumentCharge. The temporary folder holds the companion's
// socket, so a test decides by itself whether something listens there: a TFauxCorvalin, a socket
// it opens by hand, or nothing.
class LienCorvalin : public DocumentCharge {
protected:
    // Adds a curve whose abscissa is named t. The number of values of an axis is set before they
    // are written by index. Empty vectors leave a curve without points, the case the export must
    // skip.
    void Cree(const std::string& nomY, const std::string& uniteY, const std::string& uniteX, std::vector<double> x,
              std::vector<double> y) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2DEx(nomY, "t", uniteY, uniteX, static_cast<int32_t>(std::max(x.size(), y.size())),
                                            WB_FALSE, WB_TRUE, c.Put()));
        ComPtr<ICourbe1D> vx, vy;
        OleCheck(c->Get_X(vx.Put()));
        OleCheck(c->Get_Y(vy.Put()));
        OleCheck(vx->Set_NbData(static_cast<int32_t>(x.size())));
        OleCheck(vy->Set_NbData(static_cast<int32_t>(y.size())));
        for (size_t i = 0; i < x.size(); ++i) OleCheck(vx->Set_Valeur(x[i], static_cast<int32_t>(i)));
        for (size_t i = 0; i < y.size(); ++i) OleCheck(vy->Set_Valeur(y[i], static_cast<int32_t>(i)));
    }
    // Exports with the same arguments in every test. The names list and the units list pair up by
    // position, the first cut by CR LF and the second by CR: an abscissa in volts takes CH, one in
    // hertz the second name, and other units give a name that starts with T.
    void Exporte(TLienCorvalin& lien) {
        lien.ExporteVersCorvalin(edition.Get(), "PiroScope", 3, "T", "CH\r\nFr\xC3\xA9q", std::string(Volt) + "\r" + Hertz);
    }
    // The text lines of a frame, up to its first zero byte.
    static std::vector<std::string> Lignes(const std::string& trame) {
        std::vector<std::string> r;
        const std::string texte = trame.substr(0, trame.find('\0'));
        for (size_t p = 0; p < texte.size();) {
            // When no CR LF is left, f is npos, substr takes the rest of the text and the loop
            // ends. A final CR LF adds no empty entry: "a\r\nb\r\n" gives two lines.
            const size_t f = texte.find("\r\n", p);
            r.push_back(texte.substr(p, f - p));
            p = f == std::string::npos ? texte.size() : f + 2;
        }
        return r;
    }

    TDossierTemporaire dossier;
};

// Runs f and returns the text of its exception, or an empty text when nothing was thrown, so
// comparing with "" checks that no error was reported.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}
} // namespace

TEST(LienCorvalinTextes, ValeursEnTexteEtSymboles) {
    const std::pair<double, const char*> cas[] = {
        {1234.56, " 1.2346E+0003"}, {-0.5, "-5.0000E-0001"}, {0.0, " 0.0000E+0000"}, {-0.0, " 0.0000E+0000"},
        {1e-300, " 1.0000E-0300"},  {-1.7976931348623157e308, "-1.7977E+0308"}, {99999.5, " 1.0000E+0005"},
        {NAN, "          Nan"},     {INFINITY, "         +Inf"}, {-INFINITY, "         -Inf"},
    };
    // The width stays 13: a sign or a blank, four decimals and a four-digit exponent. 99999.5 is
    // 9.99995E4, whose rounding carries to 1.0000E+0005; minus zero loses its sign; NaN and the
    // infinities are padded on the left.
    for (auto [v, attendu] : cas) {
        EXPECT_EQ(ValeurEnTexte(v), attendu) << v;
        EXPECT_EQ(ValeurEnTexte(v).size(), 13u);
    }
    // Without the document's unit lists, the fixed table.
    const std::pair<const char*, const char*> symboles[] = {
        {Volt, "V"}, {Seconde, "S"}, {"{566FDDC9-57E6-49C4-B922-EC769D1BD5EE}", "dB"}, {Hertz, "Hz"}, {"", ""}, {"x", ""}};
    for (auto [idf, s] : symboles) EXPECT_EQ(SymboleUnite(nullptr, idf), s) << idf;
}

TEST_F(LienCorvalin, TrameExacteDUneCourbe) {
    // The fake companion listens on the file Corvalin in the folder while the link asks
    // CheminSocket for its path, so the test also fixes how that path is built from the folder.
    TFauxCorvalin compagnon(dossier / "Corvalin");
    TLienCorvalin lien(TLienCorvalin::CheminSocket(dossier.Chemin()));
    Cree("U", Volt, Seconde, {0, 0.001, 0.002}, {1.5, NAN, -INFINITY});
    Exporte(lien);
    const auto trames = compagnon.Trames();
    ASSERT_EQ(trames.size(), 1u);
    EXPECT_EQ(trames[0].first, 9);
    // The frame has a fixed size whatever the length of its text; the last check of this test
    // covers the zeros that fill it.
    ASSERT_EQ(trames[0].second.size(), 1000000u);
    // The document has its own unit lists, so the expected symbols are asked of it instead of
    // being written as V and S.
    const std::string s = SymboleUnite(edition.Get(), Seconde), v = SymboleUnite(edition.Get(), Volt);
    const std::string texte = "/DATA_TXT/\r\nPiroScope\r\n[TU_0(" + s + ") 3 ]\r\nTU_0\tU\r\n" + s + "\t" + v +
                              "\r\n 0.0000E+0000\t 1.5000E+0000\r\n 1.0000E-0003\t          Nan\r\n"
                              " 2.0000E-0003\t         -Inf\r\n";
    EXPECT_EQ(trames[0].second.substr(0, texte.size()), texte);
    EXPECT_EQ(trames[0].second.find_first_not_of('\0', texte.size()), std::string::npos) << "zeros after the text";
}

TEST_F(LienCorvalin, NommageDesColonnesEtCompteur) {
    TFauxCorvalin compagnon(dossier / "Corvalin");
    TLienCorvalin lien(TLienCorvalin::CheminSocket(dossier.Chemin()));
    // One export per case, in order: the counter runs across exports (-1: as the last one left it).
    struct Cas {
        std::vector<std::tuple<std::string, std::string, std::vector<double>>> courbes; // name, abscissa unit, x
        int32_t compteur;
        std::vector<std::string> attendus; // the column names line of each curve sent
        int32_t compteurApres;
    };
    // The abscissa name is T, at most eight bytes of the curve's name, then _ and the counter, all
    // cut to twelve bytes: T + ABCDEFGH + _100 is thirteen bytes and loses its last 0. The
    // ordinate name drops its spaces and is cut to twelve bytes too. Accented letters leave as one
    // byte, \xE9 for the two of UTF-8.
    const Cas cas[] = {
        // Twice the same name: the index number follows the ordinate's name.
        {{{"EA0", Seconde, {0, 1}}, {"EA0", Seconde, {0, 1}}}, -1, {"TEA0_0\tEA01", "TEA0_1\tEA02"}, 2},
        // Volts and hertz take the listed names; a curve without points is skipped and not counted.
        {{{"U", Volt, {0, 1}}, {"F", Hertz, {0, 1}}, {"vide", Volt, {}}}, -1, {"CH_2\tU", "Fr\xE9q_3\tF"}, 4},
        // Twelve bytes at most: the counter's last digits go.
        {{{"ABCDEFGHIJKLMNO", Seconde, {0}}}, 100, {"TABCDEFGH_10\tABCDEFGHIJKL"}, 101},
        {{{"E A 0", Seconde, {0}}}, -1, {"TE A 0_101\tEA0"}, 102},
        {{{"Fr\xC3\xA9quence", "", {0}}}, -1, {"TFr\xE9quenc_10\tFr\xE9quence"}, 103},
    };
    // Trames() keeps the frames of the earlier exports, so vues marks where those of the current
    // case begin.
    size_t vues = 0;
    for (const Cas& c : cas) {
        OleCheck(courbes->Vider());
        for (const auto& [nom, unite, x] : c.courbes) Cree(nom, Volt, unite, x, std::vector<double>(x.size(), 1));
        if (c.compteur >= 0) lien.Compteur = c.compteur;
        Exporte(lien);
        const auto trames = compagnon.Trames();
        ASSERT_EQ(trames.size(), vues + c.attendus.size());
        for (size_t k = 0; k < c.attendus.size(); ++k) {
            const std::vector<std::string> l = Lignes(trames[vues + k].second);
            // The column names are the fourth line, after the /DATA_TXT/ mark, the program's name
            // and the bracketed heading; the check keeps l[3] within the vector.
            ASSERT_GE(l.size(), 4u);
            EXPECT_EQ(l[3], c.attendus[k]);
        }
        vues = trames.size();
        EXPECT_EQ(lien.Compteur, c.compteurApres);
    }
}

TEST_F(LienCorvalin, RefusEtErreurs) {
    const std::string chemin = TLienCorvalin::CheminSocket(dossier.Chemin());
    TLienCorvalin lien(chemin);
    // An empty document, or one whose curves have no points, sends nothing and reports nothing.
    EXPECT_EQ(Message([&] { Exporte(lien); }), "");
    // Nothing listens yet, and still no error comes: the companion's absence is reported once
    // there is a curve with points to send.
    Cree("vide", Volt, Seconde, {}, {});
    EXPECT_EQ(Message([&] { Exporte(lien); }), "");
    EXPECT_FALSE(lien.RechercheFenetreCorvalin());
    Cree("U", Volt, Seconde, {0}, {1});
    Cree("I", Volt, Seconde, {0}, {1});
    EXPECT_EQ(Message([&] { Exporte(lien); }), "Corvalin n'est pas lancé.");
    // The counter moves before the send fails, hence 1 and not 0; the second curve is not tried,
    // or it would be 2.
    EXPECT_EQ(lien.Compteur, 1) << "stopped at the first curve with points";

    {
        // A curve too long for the companion is refused by name; the others still go.
        TFauxCorvalin compagnon(chemin);
        OleCheck(courbes->Vider());
        // The limit is inclusive: 10001 points are refused and 10000 pass. The long curve is
        // created first, to show that its refusal does not stop the next one.
        Cree("Long", Volt, Seconde, std::vector<double>(10001, 1), std::vector<double>(10001, 2));
        Cree("Court", Volt, Seconde, std::vector<double>(10000, 1), std::vector<double>(10000, 2));
        EXPECT_EQ(Message([&] { Exporte(lien); }),
                  "La courbe Long a plus de 10000 points : elle n'est pas envoyée à Corvalin.");
        const auto trames = compagnon.Trames();
        ASSERT_EQ(trames.size(), 1u);
        const std::vector<std::string> l = Lignes(trames[0].second);
        // The number is still 1, the value left by the failed export above: a curve refused for
        // its length uses up no number.
        EXPECT_EQ(l[3], "TCourt_1\tCourt");
        // Five heading lines, the units line being the fifth, then one line for each of the 10000
        // points.
        EXPECT_EQ(l.size(), 10005u);
    }

    // A companion that takes the frame and never answers: the wait ends with an error naming it.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // The structure starts zeroed, so the path copied without its terminator still ends with a
    // zero byte. The fake companion's block is closed before this point because bind fails on a
    // path that still exists.
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::memcpy(adresse.sun_path, chemin.data(), chemin.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    std::atomic<bool> fin{false};
    // Accepts and drains the frame without replying. The reading matters: a million bytes may not
    // fit in the socket's buffers, and the sender could then block while sending instead of
    // waiting for the answer. The 10 ms polls let the thread notice fin.
    std::thread muet([&] {
        while (!fin) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            const int c = accept(fd, nullptr, nullptr);
            char tampon[65536];
            // With MSG_DONTWAIT, -1 means nothing to read yet and the loop goes on; 0 means the
            // link closed its end.
            while (!fin && recv(c, tampon, sizeof tampon, MSG_DONTWAIT) != 0) {
                pollfd q{c, POLLIN, 0};
                poll(&q, 1, 10);
            }
            close(c);
        }
    });
    lien.DelaiReponse = 200ms;
    OleCheck(courbes->Vider());
    Cree("U", Volt, Seconde, {0}, {1});
    EXPECT_EQ(Message([&] { Exporte(lien); }), "Corvalin ne répond pas.");
    // The thread must be stopped and joined before fd is closed, since it polls and accepts on it.
    fin = true;
    muet.join();
    close(fd);
}

TEST_F(LienCorvalin, CompagnonDUnAutreUtilisateurRefuse) {
    if (geteuid() != 0) GTEST_SKIP() << "changer d'utilisateur demande les droits root";
    // The child gives up root before it binds, so the folder must let another user create the
    // socket file.
    chmod(dossier.Chemin().c_str(), 0777);
    const std::string chemin = TLienCorvalin::CheminSocket(dossier.Chemin());
    int tube[2];
    ASSERT_EQ(pipe(tube), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // If the child kept its copy of the write end, its read would never see the end of the
        // pipe and waitpid would hang.
        close(tube[1]);
        // The group goes first: once the user is changed, the process no longer has the right to
        // change its group.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un adresse{};
        adresse.sun_family = AF_UNIX;
        std::memcpy(adresse.sun_path, chemin.data(), chemin.size());
        if (bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || listen(fd, 4) != 0) _exit(4);
        char c;
        // Listens until the test closes the pipe.
        while (read(tube[0], &c, 1) > 0) {
        }
        _exit(0);
    }
    close(tube[0]);
    ASSERT_TRUE(AttendFichier(chemin, 60000ms));
    TLienCorvalin lien(chemin);
    EXPECT_FALSE(lien.RechercheFenetreCorvalin());
    Cree("U", Volt, Seconde, {0}, {1});
    // A companion of another user is reported with the same message as an absent one.
    EXPECT_EQ(Message([&] { Exporte(lien); }), "Corvalin n'est pas lancé.");
    close(tube[1]);
    int statut = 0;
    waitpid(pid, &statut, 0);
    // Codes 3 and 4 mean the child never listened; the refusals above would then have proved
    // nothing.
    EXPECT_EQ(WEXITSTATUS(statut), 0);
}

TEST_F(LienCorvalin, DossierEtLancement) {
    const std::string systeme = dossier / "systeme.ini";
    std::ofstream(systeme) << "[Software/Tavomirel/Corvalin2003/Systeme]\nChemin=" << dossier.Chemin() << "/app/\n";
    EXPECT_EQ(TLienCorvalin::DossierCorvalin(systeme), dossier.Chemin() + "/app/");
    EXPECT_EQ(TLienCorvalin::DossierCorvalin(dossier / "absent.ini"), "");

    std::filesystem::create_directories(dossier / "app");
    std::filesystem::create_directories(dossier / "dossier/Corvalin");
    std::filesystem::create_directories(dossier / "texte");
    // Created without execute permission, unlike app/Corvalin, which gets 0700 below.
    std::ofstream(dossier / "texte/Corvalin") << "#!/bin/sh\n";
    const std::string marque = dossier / "lance";
    std::ofstream(dossier / "app/Corvalin") << "#!/bin/sh\necho \"$0 $#\" > " << marque << "\n";
    chmod((dossier / "app/Corvalin").c_str(), 0700);
    // Refused: a relative folder, no file, a folder, a file that is not executable.
    for (const std::string& refuse : {std::string("app/"), std::string(""), dossier / "absent/", dossier / "dossier/",
                                      dossier / "texte/", std::string("$HOME/")})
        EXPECT_FALSE(TLienCorvalin::LanceCorvalin(refuse)) << refuse;

    {
        // Already running: nothing is started.
        TFauxCorvalin compagnon(dossier / "Corvalin");
        TLienCorvalin lien(dossier / "Corvalin");
        EXPECT_FALSE(lien.ExecuterCorvalin(dossier / "app/"));
    }
    TLienCorvalin lien(dossier / "Corvalin");
    EXPECT_TRUE(lien.ExecuterCorvalin(dossier / "app/"));
    ASSERT_TRUE(AttendFichier(marque, 60000ms));
    std::string ligne;
    // The shell creates the file before echo writes to it, so it can exist and still be empty; the
    // loop retries for about a minute.
    for (int essai = 0; essai < 6000 && ligne.empty(); ++essai) {
        std::getline(std::ifstream(marque), ligne);
        if (ligne.empty()) std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(ligne, dossier / "app/Corvalin 0") << "started by its absolute path, without arguments";
}
