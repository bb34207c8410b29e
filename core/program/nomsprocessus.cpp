/*
 * Derives the program's names and folders from three inputs: the executable's path, the command
 * line and the environment. Forme does this by text work alone, without touching the disk, so
 * given inputs give the same result. InitialiseNoms, or the first call of Noms, gathers the real
 * inputs and keeps the result in gNoms. Folders are created only by CreeRepertoiresEcriture, and
 * TCheminsAide builds the help paths from names already formed.
 */
#include "core/program/nomsprocessus.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/program/repertoireprive.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <unistd.h>

using i18n::_;

namespace {
std::string Variable(const char* nom) {
    const char* v = std::getenv(nom);
    return v ? std::string(v) : std::string();
}

// The XDG rule: an unset, empty or relative value takes the default.
std::string RepertoireXdg(const std::string& valeur, const std::string& home, const char* defaut) {
    if (!valeur.empty() && valeur[0] == '/') return valeur;
    return home + defaut;
}

std::string AvecBarre(std::string chemin) {
    // An empty path becomes "/", so back() is never called on an empty string.
    if (chemin.empty() || chemin.back() != '/') chemin += '/';
    return chemin;
}

std::string SansBarreFinale(std::string chemin) {
    // A lone "/" stays, since stripping it would turn the root into an empty path.
    while (chemin.size() > 1 && chemin.back() == '/')
        chemin.pop_back();
    return chemin;
}

std::string Supprime(std::string texte, char c) {
    std::erase(texte, c);
    return texte;
}

// No lock guards this pointer, so it has to be set before several threads call Noms().
std::unique_ptr<TNomsProcessus> gNoms;
} // namespace

TEnvironnement TEnvironnement::DuProcessus() {
    TEnvironnement e;
    e.Uid = static_cast<unsigned>(getuid());
    e.Home = Variable("HOME");
    // A missing or relative HOME falls back on the user's entry in the password database. If that
    // has none either, Home keeps the value it had.
    if (e.Home.empty() || e.Home[0] != '/') {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) e.Home = pw->pw_dir;
    }
    e.XdgConfigHome = Variable("XDG_CONFIG_HOME");
    e.XdgDataHome = Variable("XDG_DATA_HOME");
    e.XdgRuntimeDir = Variable("XDG_RUNTIME_DIR");
    e.TmpDir = Variable("TMPDIR");
    return e;
}

TNomsProcessus TNomsProcessus::Forme(const std::string& cheminExe, const TLigneCommande& ligne,
                                     const TEnvironnement& env) {
    TNomsProcessus n;
    const size_t barre = cheminExe.rfind('/');
    const std::string dossierExe = barre == std::string::npos ? std::string(".") : cheminExe.substr(0, barre);
    std::string fichier = barre == std::string::npos ? cheminExe : cheminExe.substr(barre + 1);
    // Only the last suffix goes: "pirox.bin" gives "pirox" and "a.b.c" gives "a.b". A dot in first
    // place is part of the name, so ".pirox" stays whole.
    if (const size_t point = fichier.rfind('.'); point != std::string::npos && point > 0)
        fichier.erase(point);

    n.NomApplication = ligne.NomFNL.empty() ? fichier : ligne.NomFNL;
    n.NomBase = Supprime(Supprime(n.NomApplication, ' '), '-');
    n.NomMutex = n.NomBase + "Mutex";
    n.RacineRegistre = "\\software\\TAVOMIREL\\" + n.NomApplication;

    // An executable directly under the root, such as "/pirox", leaves an empty folder text here,
    // which stands for "/".
    n.RepertoireExe = AvecBarre(dossierExe.empty() ? std::string("/") : dossierExe);
    // <prefix>/bin/ -> <prefix>/
    const std::string exe = SansBarreFinale(n.RepertoireExe);
    // For "/usr/bin/pirox", exe is "/usr/bin", the slash is at 4 and the prefix "/usr", hence
    // "/usr/share/pirox/". For "/bin" the slash is at 0 and the prefix empty, hence
    // "/share/pirox/". A folder without a slash, such as ".", goes up through "./..".
    const size_t b = exe.rfind('/');
    const std::string prefixe =
        (b == std::string::npos) ? exe + "/.." : (b == 0 ? std::string() : exe.substr(0, b));
    n.RepertoireObjetCOM = prefixe + "/lib/pirox/ObjetCOM/";
    n.RepertoireData = prefixe + "/share/pirox/";
    n.RepertoireOptionsDefaut = n.RepertoireData + "Options/";
    n.RepertoireSkin = n.RepertoireData + "Skin/";

    // The defaults start with "/", so the home folder loses its own final one: "/home/a/" gives
    // "/home/a/.config/pirox/".
    const std::string home = SansBarreFinale(env.Home);
    n.RepertoireOptions =
        AvecBarre(SansBarreFinale(RepertoireXdg(env.XdgConfigHome, home, "/.config"))) + "pirox/";
    n.RepertoireDataUtilisateur =
        AvecBarre(SansBarreFinale(RepertoireXdg(env.XdgDataHome, home, "/.local/share"))) + "pirox/";
    n.RepertoireTravail = n.RepertoireDataUtilisateur + "Travail/";
    n.RepertoireVideo = n.RepertoireDataUtilisateur + "Videos/";

    // A runtime folder "/run/user/1000" gives "/run/user/1000/pirox/". Otherwise the user number
    // goes into the name, as in "/tmp/pirox-1000/", because users can share the temporary folder.
    if (!env.XdgRuntimeDir.empty() && env.XdgRuntimeDir[0] == '/')
        n.RepertoirePrive = AvecBarre(SansBarreFinale(env.XdgRuntimeDir)) + "pirox/";
    else {
        const std::string tmp =
            (!env.TmpDir.empty() && env.TmpDir[0] == '/') ? env.TmpDir : std::string("/tmp");
        n.RepertoirePrive = AvecBarre(SansBarreFinale(tmp)) + "pirox-" + std::to_string(env.Uid) + "/";
    }

    // The base name keeps the files of differently named applications apart in one folder:
    // "Mon-App 2" gives "MonApp2.cfg". Names that differ only by blanks or "-" share their files.
    const std::string racine = n.RepertoireOptions + n.NomBase;
    n.FichierCfg = racine + ".cfg";
    n.FichierCfl = racine + ".cfl";
    n.FichierOpt = racine + ".opt";
    n.FichierChr = racine + ".chr";
    n.FichierLng = racine + ".lng";
    return n;
}

void TNomsProcessus::CreeRepertoiresEcriture() const {
    for (const std::string* r :
         {&RepertoireOptions, &RepertoireDataUtilisateur, &RepertoireTravail, &RepertoireVideo}) {
        // With an error code the call does not throw on a file system error, and a folder that
        // already exists is no error, so this can run at each start.
        std::error_code erreur;
        std::filesystem::create_directories(*r, erreur);
        if (erreur) LeveErreurNiveau1(RemplaceS(_("Impossible de créer le dossier %s"), *r));
    }
}

std::string CheminExecutable() {
    char tampon[PATH_MAX];
    // readlink writes no terminating zero, so the text is built from the returned length. A
    // failure gives an empty path, from which Forme takes "." as the folder.
    const ssize_t n = readlink("/proc/self/exe", tampon, sizeof(tampon) - 1);
    if (n <= 0) return std::string();
    return std::string(tampon, static_cast<size_t>(n));
}

void InitialiseNoms(const std::vector<std::string>& arguments) {
    // This comes first because LigneDeCommande() below reads back what it stores.
    AnalyseLigneDeCommande(arguments);
    gNoms = std::make_unique<TNomsProcessus>(
        TNomsProcessus::Forme(CheminExecutable(), LigneDeCommande(), TEnvironnement::DuProcessus()));
    // The language chosen for this application name, when one was saved.
    TI18N::NomIni(gNoms->FichierLng);
}

const TNomsProcessus& Noms() {
    // InitialiseNoms replaces the object made here, so a reference taken before that call must not
    // be kept.
    if (!gNoms)
        gNoms = std::make_unique<TNomsProcessus>(
            TNomsProcessus::Forme(CheminExecutable(), LigneDeCommande(), TEnvironnement::DuProcessus()));
    return *gNoms;
}

namespace {
std::string DossierHTML(const std::string& fichier) {
    // "Aide pirox_FRA.chm" is looked up as the folder "Aide pirox_FRA/". A missing folder, or an
    // error while testing it, gives an empty text.
    const size_t point = fichier.rfind('.');
    const std::string dossier = (point == std::string::npos ? fichier : fichier.substr(0, point)) + "/";
    std::error_code ec;
    return std::filesystem::is_directory(dossier, ec) ? dossier : std::string();
}
} // namespace

TCheminsAide TCheminsAide::Forme(const TNomsProcessus& noms, const std::string& repertoireData,
                                 const std::string& extLangue) {
    TCheminsAide c;
    // The given data folder serves the spreadsheet help only; the main help stays under the
    // program's own data folder.
    std::string data = repertoireData.empty() ? noms.RepertoireData : repertoireData;
    if (!data.empty() && data.back() != '/') data += '/';
    c.FichierAide = "Aide " + noms.NomBase + "_" + extLangue + ".chm";
    c.CheminAide = noms.RepertoireData + "Aide/" + c.FichierAide;
    c.DossierAideHTML = DossierHTML(c.CheminAide);
    c.AideFeuilleCalcul = data + "AideFeuilleDeCalcul.alt";
    c.DossierAideHTMLFeuilleCalcul = DossierHTML(c.AideFeuilleCalcul);
    return c;
}
