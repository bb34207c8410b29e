/*
 * Finds the serial ports, numbers them and keeps the program-wide table. PortsSysteme gathers the
 * devices, ListerPortsCOM numbers them by position and publishes the paths to the drivers, and
 * EnumererPortsCOMDepuis parses the resulting lines back into the globals. The order PortsSysteme
 * returns therefore decides each COM number. The globals are replaced together, and nothing here
 * locks them.
 */
#include "drivers/serie/portscom.h"

#include "core/program/nomsprocessus.h"
#include "shared/appareilserie.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>

int32_t NbPortCOM = 0;
TPortCom_Dispo PortCom_Dispo;
// Entry i names the port whose number is PortCom_Dispo[i]; both vectors keep the same length,
// NbPortCOM.
std::vector<std::string> NomPortCOM;
std::string TextePortCOM;

TContextePortsCOM& ContextePortsCOM() {
    static TContextePortsCOM c;
    return c;
}

namespace {
// A larger file is ignored whole, whereas the limit below counts accepted paths only and stops the
// reading there.
constexpr size_t TailleMaxFichierPorts = 64 * 1024;
constexpr size_t NbMaxPortsSupplementaires = 64;

// Rank of a tty family in the table, -1 for a name that is no serial port.
int Famille(const std::string& nom, long& numero) {
    static const char* const familles[] = {"ttyS", "ttyUSB", "ttyACM"};
    for (int f = 0; f < 3; ++f) {
        const std::string p = familles[f];
        // At least one digit must follow the prefix and nothing else: "ttyS12" gives family 0 and
        // number 12, while "ttyS" and "ttySAC0" are rejected.
        if (nom.size() > p.size() && nom.compare(0, p.size(), p) == 0 &&
            std::all_of(nom.begin() + static_cast<long>(p.size()), nom.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            numero = std::strtol(nom.c_str() + p.size(), nullptr, 10);
            return f;
        }
    }
    return -1;
}

bool Existe(const std::string& chemin) {
    struct stat st {};
    return stat(chemin.c_str(), &st) == 0;
}

std::string PremiereLigne(const std::string& chemin) {
    std::ifstream f(chemin);
    std::string ligne;
    if (f) std::getline(f, ligne);
    while (!ligne.empty() && (ligne.back() == '\r' || ligne.back() == ' ')) ligne.pop_back();
    return ligne.substr(0, 200);
}

// A real device: a "device" link, and for a serial-core port a known UART type (ttyS0..31 are listed
// with type 0 when nothing is there).
bool AvecPeripherique(const std::string& dossier) {
    if (!Existe(dossier + "/device")) return false;
    if (Existe(dossier + "/type")) return PremiereLigne(dossier + "/type") != "0";
    // Without a type file, the device link alone is enough.
    return true;
}

std::string CheminFichierSupplementaires() {
    const auto& c = ContextePortsCOM();
    return c.FichierSupplementaires.empty() ? Noms().RepertoireOptions + "ports-serie.txt" : c.FichierSupplementaires;
}
} // namespace

std::vector<TPortSysteme> PortsSysteme() {
    const auto& c = ContextePortsCOM();
    struct TTrouve {
        int famille;
        long numero;
        std::string nom;
    };
    std::vector<TTrouve> trouves;
    if (DIR* d = opendir(c.RacineSys.c_str())) {
        while (dirent* e = readdir(d)) {
            long numero = 0;
            const std::string nom = e->d_name;
            const int f = Famille(nom, numero);
            if (f >= 0 && AvecPeripherique(c.RacineSys + "/" + nom)) trouves.push_back({f, numero, nom});
        }
        closedir(d);
    }
    // readdir gives no useful order, and comparing numbers rather than text puts ttyUSB2 before
    // ttyUSB10.
    std::sort(trouves.begin(), trouves.end(), [](const TTrouve& a, const TTrouve& b) {
        return a.famille != b.famille ? a.famille < b.famille : a.numero < b.numero;
    });
    std::vector<TPortSysteme> ports;
    for (const auto& t : trouves) {
        const std::string base = c.RacineSys + "/" + t.nom + "/device/";
        std::string produit = PremiereLigne(base + "interface");
        // The parent's product text is only a fallback; with neither text the bare tty name is
        // shown.
        if (produit.empty()) produit = PremiereLigne(base + "../product");
        ports.push_back({c.RacineDev + "/" + t.nom, produit.empty() ? t.nom : t.nom + " (" + produit + ")"});
    }

    // Additional paths: character devices only, bounded file.
    const std::string fichier = CheminFichierSupplementaires();
    struct stat st {};
    // Requiring a regular file keeps the read from blocking on a pipe.
    if (stat(fichier.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= TailleMaxFichierPorts) {
        std::ifstream f(fichier);
        std::string ligne;
        size_t n = 0;
        while (n < NbMaxPortsSupplementaires && std::getline(f, ligne)) {
            while (!ligne.empty() && (ligne.back() == '\r' || ligne.back() == ' ')) ligne.pop_back();
            struct stat sp {};
            if (ligne.empty() || ligne[0] != '/' || stat(ligne.c_str(), &sp) != 0 || !S_ISCHR(sp.st_mode)) continue;
            ports.push_back({ligne, ligne});
            ++n;
        }
    }
    return ports;
}

std::optional<std::vector<std::string>> ListerPortsCOM() {
    const auto ports = PortsSysteme();
    // Leaves the published mapping alone, just as EnumererPortsCOMDepuis then leaves the table, so
    // the two still agree.
    if (ports.empty()) return std::nullopt;
    std::vector<std::string> lignes;
    std::vector<int32_t> numeros;
    std::vector<const char*> chemins;
    for (size_t i = 0; i < ports.size(); ++i) {
        const int32_t n = static_cast<int32_t>(i + 1);
        lignes.push_back("COM" + std::to_string(n) + ": = " + ports[i].NomConvivial);
        numeros.push_back(n);
        // These pointers refer to strings inside ports, which must stay unchanged until the
        // publishing call below.
        chemins.push_back(ports[i].Chemin.c_str());
    }
    PiroxSetPortsCOM(numeros.data(), chemins.data(), static_cast<int32_t>(numeros.size()));
    return lignes;
}

// Parses into local vectors first, so the globals change only once every line has been read.
// "COM12: = ttyUSB0" gives number 12 and name "ttyUSB0".
void EnumererPortsCOMDepuis(const std::optional<std::vector<std::string>>& lignes) {
    if (!lignes) return;
    TPortCom_Dispo numeros;
    std::vector<std::string> noms;
    for (const std::string& ligne : *lignes) {
        if (ligne.compare(0, 3, "COM") != 0) continue;
        const size_t deuxPoints = ligne.find(':', 3);
        const std::string chiffres = ligne.substr(3, deuxPoints == std::string::npos ? std::string::npos : deuxPoints - 3);
        // Nine digits at most, so the largest value, 999999999, fits an int32_t.
        if (chiffres.empty() || chiffres.size() > 9 ||
            !std::all_of(chiffres.begin(), chiffres.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::string nom;
        // Cuts at the first equals sign, so a later one stays in the name; without one the name is
        // empty.
        const size_t egal = ligne.find('=');
        if (egal != std::string::npos) nom = ligne.substr(egal + 1);
        const size_t d = nom.find_first_not_of(" \t");
        nom = d == std::string::npos ? std::string() : nom.substr(d);
        while (!nom.empty() && (nom.back() == ' ' || nom.back() == '\t')) nom.pop_back();
        numeros.push_back(static_cast<int32_t>(std::stol(chiffres)));
        // Added even when empty, to keep the names aligned with the numbers.
        noms.push_back(nom);
    }
    PortCom_Dispo = numeros;
    NomPortCOM = noms;
    NbPortCOM = static_cast<int32_t>(numeros.size());
    TextePortCOM.clear();
    for (size_t i = 0; i < numeros.size(); ++i) {
        if (i > 0) TextePortCOM += '\r';
        TextePortCOM += "COM" + std::to_string(numeros[i]);
    }
}

void EnumererPortsCOM() {
    EnumererPortsCOMDepuis(ListerPortsCOM());
}

// Also withdraws the mapping from the drivers. An enumeration that finds no port does not empty
// the table; this does.
void ViderPortsCOM() {
    NbPortCOM = 0;
    PortCom_Dispo.clear();
    NomPortCOM.clear();
    TextePortCOM.clear();
    PiroxSetPortsCOM(nullptr, nullptr, 0);
}
