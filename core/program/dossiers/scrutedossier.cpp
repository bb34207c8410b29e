/*
 * Walks a folder tree and reports what it finds through callbacks. execute resets the results and
 * calls Scrute, which lists one folder, reports the files fitting each mask, then reports each
 * subfolder and calls itself on it. The current file, folder and level are kept in fields that the
 * getters read, so a handler sees the values of the entry being reported. Stop is tested between
 * entries and unwinds every level.
 */
#include "core/program/dossiers/scrutedossier.h"

#include "shared/runtime.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <vector>

namespace {
struct TEntree {
    std::string nom;
    bool dossier = false;     // a real folder (scanned)
    bool lienDossier = false; // a link to a folder: reported, never entered (no loops)
};

// Entries of a folder other than "." and "..", in name order (readdir's order varies between runs).
std::vector<TEntree> Entrees(const std::string& dossier) {
    std::vector<TEntree> r;
    // A folder that cannot be opened counts as empty. The listing is finished and closed before
    // any event, so recursion holds no folder open and handlers may change its contents.
    DIR* d = opendir(dossier.empty() ? "/" : dossier.c_str());
    if (!d) return r;
    while (dirent* e = readdir(d)) {
        const std::string nom = e->d_name;
        if (nom == "." || nom == "..") continue;
        TEntree entree{nom};
        struct stat st {};
        const std::string chemin = dossier + "/" + nom;
        // lstat does not follow links, which is what tells a real folder from a link to one. An
        // entry that cannot be examined stays an ordinary file.
        if (lstat(chemin.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                entree.dossier = true;
            else if (S_ISLNK(st.st_mode) && stat(chemin.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                entree.lienDossier = true;
        }
        r.push_back(std::move(entree));
    }
    closedir(d);
    std::sort(r.begin(), r.end(), [](const TEntree& a, const TEntree& b) { return a.nom < b.nom; });
    return r;
}

std::vector<std::string> Masques(const std::string& filtre) {
    std::vector<std::string> r;
    size_t debut = 0;
    for (;;) {
        const size_t fin = filtre.find(';', debut);
        std::string m = filtre.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut);
        m.erase(0, m.find_first_not_of(' '));
        m.erase(m.find_last_not_of(' ') + 1);
        // fnmatch would want a dot in the name for "*.*", hence "*". For example " *.txt ; ;*.*"
        // gives "*.txt" and "*"; an empty filter gives no mask, so no file is reported but
        // subfolders still are.
        if (!m.empty()) r.push_back(m == "*.*" ? "*" : m);
        if (fin == std::string::npos) break;
        debut = fin + 1;
    }
    return r;
}

// Year since 1980, month and day fill the high 16 bits; hour, minute and half-seconds the low
// ones. 15 March 2024 14:30:20 gives 0x586F and 0x73CA, so 0x586F73CA. Dates before 1980 give 0,
// meaning no date.
int32_t DatePackee(time_t t) {
    tm l{};
    if (!localtime_r(&t, &l) || l.tm_year < 80) return 0;
    const uint32_t date = (static_cast<uint32_t>(l.tm_year - 80) << 9) | ((l.tm_mon + 1) << 5) | l.tm_mday;
    const uint32_t heure = (l.tm_hour << 11) | (l.tm_min << 5) | (l.tm_sec / 2);
    return static_cast<int32_t>((date << 16) | heure);
}

std::string SansSeparateurFinal(std::string dossier) {
    while (dossier.size() > 1 && (dossier.back() == '/' || dossier.back() == '\\'))
        dossier.pop_back();
    return dossier;
}
} // namespace

void TScruteDossier::execute() {
    if (OnExecute) OnExecute(*this);
    // Cleared after OnExecute, so only a Stop set from here on ends the scan. OnFinExecute is
    // called after a stopped scan too.
    Stop = false;
    NomFichierComplet.clear();
    NomDuDossier.clear();
    TailleDuFichier = 0;
    DateHeureDuFichier = 0;
    Scrute(Dossier, 0);
    if (OnFinExecute) OnFinExecute(*this);
}

void TScruteDossier::Scrute(const std::string& dossierDonne, int32_t niveau) {
    // With MaxPenetration 0 the start folder's subfolders are still reported, but not entered.
    if (MaxPenetration >= 0 && niveau > MaxPenetration) return;
    ValeurDePenetration = niveau;
    // This copy is needed: the recursive call passes NomDuDossier by reference, and the loop below
    // overwrites that field.
    std::string dossier = SansSeparateurFinal(dossierDonne);
    const std::string prefixe = dossier == "/" ? "" : dossier;
    const std::vector<TEntree> entrees = Entrees(dossier);

    // Files come out grouped by mask, so a name that fits two masks is reported once for each.
    for (const std::string& masque : Masques(Filtre)) {
        for (const TEntree& e : entrees) {
            if (Stop) break;
            if (fnmatch(masque.c_str(), e.nom.c_str(), FNM_CASEFOLD) != 0) continue;
            PiroxTraiterMessages();
            if (e.dossier || e.lienDossier || !OnFichier) continue;
            NomFichierComplet = prefixe + "/" + e.nom;
            struct stat st {};
            if (stat(NomFichierComplet.c_str(), &st) == 0) {
                // Sizes beyond what 32 bits hold are reported as INT32_MAX.
                TailleDuFichier = static_cast<int32_t>(std::min<long long>(st.st_size, INT32_MAX));
                DateHeureDuFichier = DatePackee(st.st_mtime);
            } else {
                TailleDuFichier = 0;
                DateHeureDuFichier = 0;
            }
            OnFichier(*this, NomFichierComplet);
        }
    }

    for (const TEntree& e : entrees) {
        if (Stop) break;
        if (!e.dossier && !e.lienDossier) continue;
        NomDuDossier = prefixe + "/" + e.nom;
        if (OnDossier) OnDossier(*this, NomDuDossier);
        // Stop is tested again because OnDossier may just have set it.
        if (SousDossier && !Stop && e.dossier) Scrute(NomDuDossier, niveau + 1);
        PiroxTraiterMessages();
    }
}

std::string TScruteDossier::GetNomFichierSimple() const {
    const size_t p = NomFichierComplet.find_last_of('/');
    return p == std::string::npos ? NomFichierComplet : NomFichierComplet.substr(p + 1);
}

std::string TScruteDossier::GetCheminFichier() const {
    const size_t p = NomFichierComplet.find_last_of('/');
    return p == std::string::npos ? std::string() : NomFichierComplet.substr(0, p + 1);
}

double TScruteDossier::GetDateHeureFichier() const {
    // Unsigned, because years from 2044 set the top bit and a signed shift would spread it.
    const uint32_t v = static_cast<uint32_t>(DateHeureDuFichier);
    if (v == 0) return 0;
    tm l{};
    l.tm_year = static_cast<int>((v >> 25) & 0x7F) + 80;
    l.tm_mon = static_cast<int>((v >> 21) & 0x0F) - 1;
    l.tm_mday = static_cast<int>((v >> 16) & 0x1F);
    l.tm_hour = static_cast<int>((v >> 11) & 0x1F);
    l.tm_min = static_cast<int>((v >> 5) & 0x3F);
    l.tm_sec = static_cast<int>((v & 0x1F) * 2);
    // Days from 30 December 1899 to the date, counted in UTC so that no time-zone shift applies.
    tm jour = l;
    jour.tm_hour = jour.tm_min = jour.tm_sec = 0;
    // For 15 March 2024 this is 19797 days, and 45366 once the offset is added; 14:30:20 adds
    // about 0.604.
    const time_t jours = timegm(&jour) / 86400;
    constexpr double Decalage1899 = 25569; // 1 January 1970
    return static_cast<double>(jours) + Decalage1899 +
           (l.tm_hour * 3600 + l.tm_min * 60 + l.tm_sec) / 86400.0;
}
