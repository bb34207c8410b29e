// Link to the companion curve-processing program: each curve with points goes to it as one text
// frame over its local socket in the private folder, and the program is started from the folder it
// registered in the installation's system settings.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct IEdition;

inline constexpr int32_t TypeDonneesCorvalin = 9;
inline constexpr size_t CapaciteTransfert = 1000000;
inline constexpr int32_t NbMaxValeursCorvalin = 10000;
inline constexpr size_t TailleNomColonne = 12;

// One column of the curve being sent: texts in Windows-1252, at most 12 bytes.
struct TColonneTransfert {
    std::string Nom, Unite;
    std::vector<double> Valeurs;
};

// A value as 13 characters: " 1.2346E+0003", "-5.0000E-0001"; "Nan", "+Inf", "-Inf" right-aligned.
std::string ValeurEnTexte(double valeur);
// Symbol of a unit: the document's unit lists first, then the volt, second, decibel and hertz.
std::string SymboleUnite(IEdition* document, const std::string& identifiantUnite);
// The bytes sent for one curve: its text lines, then zeros up to CapaciteTransfert. A line that
// does not fit, and every later one, is dropped; the last two bytes always stay zero.
std::string TexteCourbeCorvalin(const std::string& nomLogicielAnsi, const TColonneTransfert& x,
                                const TColonneTransfert& y, int32_t nbPoints);

class TLienCorvalin {
public:
    // The companion's socket in the private folder.
    static std::string CheminSocket(const std::string& repertoirePrive);
    explicit TLienCorvalin(std::string cheminSocket);

    // Longest wait for the companion's acknowledgement of one curve.
    std::chrono::milliseconds DelaiReponse{5000};
    // Abscissa naming counter: one more per curve sent, for the life of the program.
    int32_t Compteur = 0;

    // True when the companion listens on its socket and runs as our user.
    bool RechercheFenetreCorvalin() const;
    // Sends the document's curves that have points. Raises "Corvalin n'est pas lancé." at the first
    // one when the companion does not run, an error naming it when it does not answer in time, and,
    // after the others went, a warning naming the curves refused for having too many points.
    void ExporteVersCorvalin(IEdition* document, const std::string& nomLogiciel, int mode, const std::string& prefixe,
                             const std::string& listeNoms, const std::string& listeUnites);

    // The companion's folder: value "Chemin" of the section "Software/Tavomirel/Corvalin2003/Systeme"
    // of the system settings file (empty when there is none).
    static std::string DossierCorvalin(const std::string& fichierSysteme);
    // Starts the file "Corvalin" of that folder when the path is absolute and names a regular
    // executable file; true when started. Nothing else is tried.
    static bool LanceCorvalin(const std::string& dossier);
    // "Executer Corvalin": starts the companion only when it does not run; true when started.
    bool ExecuterCorvalin(const std::string& dossier) const { return !RechercheFenetreCorvalin() && LanceCorvalin(dossier); }

private:
    void EnvoieCourbeCorvalin(const std::string& nomLogicielAnsi, const TColonneTransfert& x,
                              const TColonneTransfert& y, int32_t nbPoints);
    std::string chemin_;
};
