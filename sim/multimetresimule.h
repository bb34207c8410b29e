// The device side of the reference multimeter behind a pseudo-terminal: the driver opens the
// terminal's path as its serial port. The meter answers its command lines (function, sampling rate,
// range and range mode per function, reading) on a thread of its own; what it reads is set by the
// test, as one value or as a function of the meter's state. Faults: no answer, a garbled reading,
// a delay before each answer.
//
// Command lines end in LF (a CR before it is dropped); names are compared without regard to case.
// "SENSE:<function>:RANGE <v>" takes the smallest range of the function that holds |v| (the largest
// when none does) and turns the automatic range off; answers to numeric queries are written
// "+1.000000E+01" ("," as the mark when asked).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TMultimetreSimule {
public:
    // Opens the pseudo-terminal and starts answering; raises std::runtime_error when the system
    // gives no pseudo-terminal.
    TMultimetreSimule();
    ~TMultimetreSimule();
    TMultimetreSimule(const TMultimetreSimule&) = delete;
    TMultimetreSimule& operator=(const TMultimetreSimule&) = delete;

    // Path of the terminal's side that the driver opens.
    const std::string& Chemin() const { return fChemin; }
    // Stops the thread and closes the terminal (also done by the destructor); never waits on the host.
    void Ferme();

    // The function names, in the meter's order.
    static const std::vector<std::string>& Fonctions();
    // The ranges of a function, ascending (empty for a function without ranges).
    static std::vector<double> Calibres(const std::string& fonction);

    std::string Fonction() const;
    void DefinitFonction(const std::string& fonction);
    std::string Echantillonnage() const;
    double Calibre(const std::string& fonction) const;
    bool CalibreAuto(const std::string& fonction) const;

    // What "FETCh?" reads: a fixed value, or a function of the present function and range.
    void DefinitLecture(double valeur);
    void DefinitSourceLecture(std::function<double(const std::string& fonction, double calibre)> source);

    // Shape of the answers.
    void DefinitVirguleDecimale(bool virgule);
    void DefinitGuillemetsFonction(bool guillemets);
    // Faults: no answer at all; this text in place of every reading (empty: normal readings);
    // a delay before each answer.
    void DefinitMuet(bool muet);
    void DefinitReponseLecture(const std::string& texte);
    void DefinitDelaiReponse(int ms);
    // The bytes written for an answer, from the question and the answer's text (by default the text
    // and "\r\n"): a line cut short, an endless line, an answer out of step.
    void DefinitFormeReponse(
        std::function<std::string(const std::string& question, const std::string& reponse)> forme);

    // Every command line received, in order, without its line end.
    std::vector<std::string> Commandes() const;
    void EffaceCommandes();
    int NombreLectures() const { return fNombreLectures.load(); }

private:
    void Boucle();
    void Traite(const std::string& ligne);
    void Repond(const std::string& question, const std::string& texte);
    static std::string Nombre(double v, bool virgule);

    int fMaitre = -1;
    int fEsclave = -1; // kept open so that the host's closing never hangs the line up
    std::string fChemin;
    std::thread fFil;
    std::atomic<bool> fArret{false};
    std::atomic<int> fNombreLectures{0};

    mutable std::mutex fVerrou;
    std::string fFonction = "VOLTAGE:DC";
    std::string fEchantillonnage = "MEDIUM";
    std::map<std::string, double> fCalibre;
    std::map<std::string, bool> fAuto;
    double fLecture = 0;
    std::function<double(const std::string&, double)> fSource;
    bool fVirgule = false;
    bool fGuillemets = false;
    bool fMuet = false;
    std::string fReponseLecture;
    int fDelaiMs = 0;
    std::function<std::string(const std::string&, const std::string&)> fForme;
    std::vector<std::string> fCommandes;
    std::string fRecu;
};
