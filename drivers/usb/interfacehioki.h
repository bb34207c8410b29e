// The reference multimeter of the smart-sensor calibration, driven by its text commands over the
// serial component: measuring function, sampling rate, range and range mode, and the reading.
//
// Use: TInterfaceHioki m; m.SetGenereExceptionOuverture(true); m.SetNumPort(1);
//      m.SetTypeSignal(TS_TensionDC); double v = m.LireValeurHioki(); m.Ferme();
// Errors are raised as EOleSysError with a French message (code -3); Escape stops silently (-4).
// An answer is taken only from a whole line (CR, LF or both) of at most 50 characters; a line cut
// short, a line too long, the meter's overload value (9.9E+37), its error answers (NAN, ERROR) and
// an answer that is not of the kind the question asks for (an unknown function word among them) are
// each refused with their own message, and so is an answer followed by another line: the answer of an
// earlier question come late. A range answer is taken only when it is one of the function's ranges.
#pragma once

#include "drivers/usb/rs232_2004.h"

#include <string>
#include <vector>

enum TTypeSignal {
    TS_TensionDC,
    TS_TensionAC,
    TS_CourantDC,
    TS_CourantAC,
    TS_Resistance,
    TS_LPResistance,
    TS_FResistance,
    TS_LPRFesistance,
    TS_ClampDC,
    TS_ClampAC,
    TS_Frequency,
    TS_Continuity,
    TS_Diode
};
enum TTypeEchantillonage { TE_FAST, TE_MEDIUM, TE_SLOW };
enum TModeCalibre { TMC_Auto, TMC_Manuel };

// The meter's name of a function ("VOLTAGE:DC" ...); empty outside the enumeration.
std::string NomFonctionHioki(TTypeSignal signal);
// The meter's fixed ranges of a function, smallest first; empty for a function without ranges.
std::vector<double> CalibresHioki(TTypeSignal signal);

class TInterfaceHioki {
public:
    TInterfaceHioki();
    ~TInterfaceHioki();
    TInterfaceHioki(const TInterfaceHioki&) = delete;
    TInterfaceHioki& operator=(const TInterfaceHioki&) = delete;

    // The reading in the meter's present function; raises when the meter gives no number.
    double LireValeurHioki();
    void Ferme();

    bool GenereExceptionOuverture() const { return fGenereExceptionOuverture; }
    void SetGenereExceptionOuverture(bool v) { fGenereExceptionOuverture = v; }
    // Opens the port of that number (again when it differs or is closed). A failure raises with
    // GenereExceptionOuverture, else shows a message; the port stays closed.
    void SetNumPort(int port);

    TTypeSignal TypeSignal();
    void SetTypeSignal(TTypeSignal signal);
    TTypeEchantillonage Echantillonage();
    void SetEchantillonage(TTypeEchantillonage e);
    double Calibre();
    // Limited to -20..+20, sent with 3 significant digits.
    void SetCalibre(double calibre);
    TModeCalibre ModeCalibre();
    void SetModeCalibre(TModeCalibre mode);

    TRS232_2004& RS232() { return *fRS232; }
    bool debug = false;
    // How long a line after an answer is waited for (ms; -1: the port's read time-out).
    int AttenteLigneSuivante = -1;

private:
    struct TReponse {
        enum { Rien, Ligne, Incomplete } Etat = Rien;
        std::string Texte;
    };
    TReponse LireReponse();
    [[noreturn]] void LeveSansReponse(const TReponse& derniere);
    void VerifieSeule(const std::string& question, const std::string& reponse);
    std::string Question(const std::string& commande);
    void Envoie(const std::string& commande);

    TRS232_2004* fRS232;
    bool fGenereExceptionOuverture = false;
};
