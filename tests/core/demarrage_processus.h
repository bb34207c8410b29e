// Real processes for the start-up tests: launched with their own environment, their output read
// line by line, waited for or killed. Each one leads its own process group so that killing it also
// ends what it started (xvfb-run leaves the program and Xvfb behind otherwise).
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

class TProcessusTest {
public:
    using Duree = std::chrono::milliseconds;

    // Starts the program with these arguments, the environment of the tests overridden by
    // environnement, in the folder dossier (the current one when empty).
    TProcessusTest(const std::string& programme, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environnement, const std::string& dossier = {}) {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            const size_t egal = v.find('=');
            if (egal != std::string::npos) env[v.substr(0, egal)] = v.substr(egal + 1);
        }
        // No desktop bus: libdbus would try to start one for the display (a fork of the whole program)
        // and the buffers it keeps make every leak check at exit symbolize all the program's libraries.
        env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
        for (const auto& [k, v] : environnement)
            env[k] = v;
        // A program given a home of its own keeps its caches (the simulated box's lock among them)
        // there, not in the tests' cache folder.
        if (environnement.count("HOME") && !environnement.count("XDG_CACHE_HOME"))
            env["XDG_CACHE_HOME"] = environnement.at("HOME") + "/.cache";
        std::vector<std::string> envTextes;
        for (const auto& [k, v] : env)
            envTextes.push_back(k + "=" + v);
        std::vector<std::string> argTextes{programme};
        argTextes.insert(argTextes.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv, envp;
        for (auto& a : argTextes)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : envTextes)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        int tube[2];
        if (pipe2(tube, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            // Outside the terminal's foreground group a read from it would stop the program.
            const int rien = open("/dev/null", O_RDONLY);
            if (rien >= 0) dup2(rien, 0);
            dup2(tube[1], 1);
            dup2(tube[1], 2);
            if (!dossier.empty() && chdir(dossier.c_str()) != 0) _exit(126);
            execve(programme.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        // Set on both sides: whichever runs first, the group exists before any kill.
        if (pid_ > 0) setpgid(pid_, pid_);
        close(tube[1]);
        sortie_ = tube[0];
        fcntl(sortie_, F_SETFL, O_NONBLOCK);
    }
    TProcessusTest(const TProcessusTest&) = delete;
    TProcessusTest& operator=(const TProcessusTest&) = delete;
    ~TProcessusTest() {
        Tue();
        if (sortie_ >= 0) close(sortie_);
    }

    bool Lance() const { return pid_ > 0; }

    // Exit code once ended within the delay; -1 when still running, 128 + signal when killed.
    int Attend(Duree delai) {
        const auto limite = std::chrono::steady_clock::now() + delai;
        for (;;) {
            Lit(0);
            if (fini_) return code_;
            int statut = 0;
            const pid_t r = waitpid(pid_, &statut, WNOHANG);
            if (r == pid_) {
                fini_ = true;
                code_ = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
                Lit(0);
                return code_;
            }
            if (std::chrono::steady_clock::now() >= limite) return -1;
            std::this_thread::sleep_for(Duree(20));
        }
    }

    // Kills the whole group, including what is left of it once the program itself has ended.
    void Tue() {
        if (pid_ <= 0) return;
        if (!groupeTue_) {
            kill(-pid_, SIGKILL);
            groupeTue_ = true;
        }
        if (!fini_) Attend(Duree(10000));
    }

    pid_t Pid() const { return pid_; }

    // Waits for a line of output beginning with this text; returns it (empty when none came).
    std::string AttendLigne(const std::string& debut, Duree delai) {
        return AttendLigneSi([&debut](const std::string& ligne) { return ligne.rfind(debut, 0) == 0; }, delai);
    }

    // Waits for a line of output the test accepts, not returned before; returns it (empty when none came).
    std::string AttendLigneSi(const std::function<bool(const std::string&)>& accepte, Duree delai) {
        const auto limite = std::chrono::steady_clock::now() + delai;
        for (;;) {
            size_t p = 0;
            while (p < texte_.size()) {
                const size_t fin = texte_.find('\n', p);
                if (fin == std::string::npos) break;
                const std::string ligne = texte_.substr(p, fin - p);
                if (accepte(ligne) && lues_.count(p) == 0) {
                    lues_[p] = true;
                    return ligne;
                }
                p = fin + 1;
            }
            const auto reste = std::chrono::duration_cast<Duree>(limite - std::chrono::steady_clock::now());
            if (reste.count() <= 0) return {};
            Lit(static_cast<int>(std::min<long long>(reste.count(), 100)));
        }
    }

    const std::string& Sortie() {
        Lit(0);
        return texte_;
    }

private:
    void Lit(int attenteMs) {
        if (sortie_ < 0) return;
        pollfd pf{sortie_, POLLIN, 0};
        if (attenteMs > 0) poll(&pf, 1, attenteMs);
        char tampon[4096];
        for (;;) {
            const ssize_t n = read(sortie_, tampon, sizeof(tampon));
            if (n > 0)
                texte_.append(tampon, static_cast<size_t>(n));
            else
                break;
        }
    }

    pid_t pid_ = -1;
    int sortie_ = -1;
    bool fini_ = false;
    bool groupeTue_ = false;
    int code_ = -1;
    std::string texte_;
    std::map<size_t, bool> lues_;
};

// A fresh folder removed with its content at the end of the test.
class TDossierTemporaire {
public:
    TDossierTemporaire() {
        char modele[] = "/tmp/pirox-test-XXXXXX";
        if (mkdtemp(modele)) chemin_ = modele;
    }
    ~TDossierTemporaire() {
        std::error_code erreur;
        if (!chemin_.empty()) std::filesystem::remove_all(chemin_, erreur);
    }
    const std::string& Chemin() const { return chemin_; }
    std::string operator/(const std::string& nom) const { return chemin_ + "/" + nom; }

private:
    std::string chemin_;
};

// Waits until a path exists (a socket being bound by another process).
inline bool AttendFichier(const std::string& chemin, std::chrono::milliseconds delai) {
    const auto limite = std::chrono::steady_clock::now() + delai;
    struct stat st {};
    while (stat(chemin.c_str(), &st) != 0) {
        if (std::chrono::steady_clock::now() >= limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A virtual X display of the test's own: Xvfb chooses a free display number itself (-displayfd), so
// tests running at the same time, in this run or in another one on the machine, never share one.
// Without GLX the server starts in half the processor time (it loads no OpenGL driver); the 3-D views
// need it.
class TAffichageVirtuel {
public:
    enum class GL { Sans, Avec };

    static bool Installe() { return access("/usr/bin/Xvfb", X_OK) == 0; }

    explicit TAffichageVirtuel(const std::string& ecran = "1280x1024x24", GL gl = GL::Sans)
        : xvfb_("/usr/bin/Xvfb", Arguments(ecran, gl), {}), gl_(gl) {
        // The number is written once the server accepts clients.
        const std::string numero = xvfb_.AttendLigneSi(
            [](const std::string& ligne) {
                return !ligne.empty() && ligne.find_first_not_of("0123456789") == std::string::npos;
            },
            std::chrono::seconds(60));
        if (!numero.empty()) display_ = ":" + numero;
    }
    TAffichageVirtuel(const TAffichageVirtuel&) = delete;
    TAffichageVirtuel& operator=(const TAffichageVirtuel&) = delete;
    // Ended as asked, so that the server removes its lock and socket.
    ~TAffichageVirtuel() {
        if (xvfb_.Lance() && kill(xvfb_.Pid(), SIGTERM) == 0) xvfb_.Attend(TProcessusTest::Duree(10000));
    }

    // ":N", empty when the server did not start.
    const std::string& Display() const { return display_; }
    // Started and still serving.
    bool EnMarche() { return !display_.empty() && xvfb_.Attend(TProcessusTest::Duree(0)) == -1; }
    const std::string& Sortie() { return xvfb_.Sortie(); }
    GL OpenGL() const { return gl_; }

private:
    static std::vector<std::string> Arguments(const std::string& ecran, GL gl) {
        std::vector<std::string> a{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", ecran};
        if (gl == GL::Sans) a.insert(a.end(), {"-extension", "GLX"});
        return a;
    }

    TProcessusTest xvfb_;
    GL gl_;
    std::string display_;
};
