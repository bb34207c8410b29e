// Start-up of the windowed program as a new user meets it, on a virtual display (Xvfb) of
// 1280 x 720, 1920 x 1080 and 2560 x 1440: time from the process start to the main window's first
// complete paint (dated by the program's capture hook, PIROX_CAPTURE) and the process's peak memory
// (counter "pic_Mo"). Goal: under 1.5 s and 300 MB at each size; "pixels_M" shows the screen area
// the figures grow with; the last line starts without the simulated box (PIROX_BOITIER_SIMULE=0), to
// be read beside the first one (goal with the box on: at most 0.5 s); "cpu_peinture_s" is the
// program's own processor time until that paint and
// "cpu_s" for the whole run, closing included (a busy machine stretches the wall time, not these). Each start has fresh settings folders (a first start).
#include <QImageReader>
#include <QString>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int64_t Maintenant() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// An X server of that screen size for the time of one benchmark.
class TServeurX {
public:
    TServeurX(int largeur, int hauteur) {
        int tube[2];
        if (pipe(tube) != 0) return;
        FPid = fork();
        if (FPid == 0) {
            close(tube[0]);
            const std::string fd = std::to_string(tube[1]);
            const std::string ecran = std::to_string(largeur) + "x" + std::to_string(hauteur) + "x24";
            const int nul = open("/dev/null", O_WRONLY);
            dup2(nul, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", ecran.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(tube[1]);
        // The server writes its display number once it accepts connections.
        pollfd p{tube[0], POLLIN, 0};
        std::string numero;
        char c;
        while (poll(&p, 1, 10000) > 0 && read(tube[0], &c, 1) == 1 && c != '\n') numero += c;
        close(tube[0]);
        if (!numero.empty()) FAffichage = ":" + numero;
    }
    ~TServeurX() {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }
    const std::string& Affichage() const { return FAffichage; }

private:
    pid_t FPid = -1;
    std::string FAffichage;
};

struct TMesure {
    double secondes = -1;
    double picMo = 0;
    double cpu = 0;
    double cpuPeinture = 0;
    std::string erreur;
};

TMesure Demarre(const std::string& affichage, bool boitierSimule = true) {
    TMesure m;
    char modele[] = "/tmp/bench_demarrage_XXXXXX";
    if (!mkdtemp(modele)) {
        m.erreur = "dossier temporaire";
        return m;
    }
    const fs::path tmp = modele;
    fs::create_directories(tmp / "run");
    fs::permissions(tmp / "run", fs::perms::owner_all);
    const std::string png = (tmp / "capture.png").string();
    std::vector<std::string> env = {"QT_QPA_PLATFORM=xcb",
                                    "DISPLAY=" + affichage,
                                    "XDG_RUNTIME_DIR=" + (tmp / "run").string(),
                                    "XDG_CONFIG_HOME=" + (tmp / "config").string(),
                                    "XDG_DATA_HOME=" + (tmp / "data").string(),
                                    "XDG_CACHE_HOME=" + (tmp / "cache").string(),
                                    "HOME=" + tmp.string(),
                                    "PIROX_CAPTURE=" + png};
    if (!boitierSimule) env.push_back("PIROX_BOITIER_SIMULE=0");
    if (const char* p = std::getenv("PATH")) env.push_back(std::string("PATH=") + p);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string programme = PIROX_BUILD_DIR "/bin/pirox";

    const int64_t debut = Maintenant();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(tmp.c_str()) != 0) _exit(126);
        const int nul = open("/dev/null", O_WRONLY);
        dup2(nul, 1);
        dup2(nul, 2);
        char* argv[] = {const_cast<char*>(programme.c_str()), nullptr};
        execve(programme.c_str(), argv, envp.data());
        _exit(127);
    }
    int statut = 0;
    rusage usage{};
    // The program closes itself after the capture; a hang ends the measure after a minute.
    const int64_t limite = debut + 60'000'000'000;
    pid_t fini = 0;
    while ((fini = wait4(pid, &statut, WNOHANG, &usage)) == 0 && Maintenant() < limite) usleep(5000);
    if (fini == 0) {
        kill(pid, SIGKILL);
        wait4(pid, &statut, 0, &usage);
        m.erreur = "le programme ne s'est pas fermé";
    }
    m.picMo = static_cast<double>(usage.ru_maxrss) / 1024.0;
    m.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    QImageReader lecteur(QString::fromStdString(png));
    const QString peinture = lecteur.text("peinture");
    if (peinture.isEmpty()) {
        if (m.erreur.empty()) m.erreur = "pas de capture (sortie " + std::to_string(WEXITSTATUS(statut)) + ")";
    } else {
        m.secondes = static_cast<double>(peinture.toLongLong() - debut) / 1e9;
        m.cpuPeinture = static_cast<double>(lecteur.text("cpu").toLongLong()) / 1e9;
    }
    std::error_code ec;
    fs::remove_all(tmp, ec);
    return m;
}

void BM_DemarragePremierePeinture(benchmark::State& state) {
    const int largeur = static_cast<int>(state.range(0)), hauteur = static_cast<int>(state.range(1));
    const bool boitier = state.range(2) != 0;
    TServeurX serveur(largeur, hauteur);
    if (serveur.Affichage().empty()) {
        state.SkipWithError("Xvfb n'a pas démarré");
        return;
    }
    double pic = 0, pire = 0, cpu = 0, cpuPeinture = 0;
    int n = 0;
    for (auto _ : state) {
        const TMesure m = Demarre(serveur.Affichage(), boitier);
        if (!m.erreur.empty()) {
            state.SkipWithError(m.erreur.c_str());
            return;
        }
        state.SetIterationTime(m.secondes);
        pic = std::max(pic, m.picMo);
        pire = std::max(pire, m.secondes);
        cpu += m.cpu;
        cpuPeinture += m.cpuPeinture;
        ++n;
    }
    state.counters["pic_Mo"] = pic;
    state.counters["pire_s"] = pire;
    // The program's own processor time (the whole run, its closing included).
    state.counters["cpu_s"] = n ? cpu / n : 0;
    // Its processor time until the first complete paint.
    state.counters["cpu_peinture_s"] = n ? cpuPeinture / n : 0;
    state.counters["pixels_M"] = largeur * static_cast<double>(hauteur) / 1e6;
}

BENCHMARK(BM_DemarragePremierePeinture)
    ->ArgNames({"largeur", "hauteur", "boitier_simule"})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 1})
    ->Args({2560, 1440, 1})
    // The simulated box on and off at the same size: the box's part of the first paint (goal: at most
    // 0.5 s with the box on).
    ->Args({1280, 720, 0})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
