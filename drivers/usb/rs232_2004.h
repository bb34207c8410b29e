// Serial port component: a port opened with a parameter set and a flow-control preset, a reception
// ring fed by polling reads, text-line reads with several line-end rules, byte and 16/32-bit integer
// reads, byte and line writes, and the DTR, RTS and DSR modem lines. Characters are bytes.
//
// Linux: termios on the port's device, the modem lines through the open port's ioctl. Every wait is
// a poll of at most 10 ms on the caller's thread that tests Escape (a silent stop, code -4).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct termios;

enum class TypeParite { None, Odd, Even, Mark, Space, Sans, Impair, Pair };
enum class TypeBitDeStop { Un, UnEtDemi, Deux };
enum class TypeControleFlux { Dtr_Dsr, Rts_Cts, Xon_Xoff, Tous, Aucun, Personnalise };
enum class TypeDTR { Actif, Inactif, GereLeFlux };
enum class TypeXonXoff { Gerer, NonGerer };

// One flag for every component of the library: some parameter changed since the last opening.
bool ParametreSerieModifie();
void MarqueParametreSerieModifie(bool modifie = true);

// The serial devices of the machine, in port order: USB adapters ("ttyUSB", "ttyACM") first, then
// the built-in ports ("ttyS"), each kind in number order; only entries of the tty class folder
// that stand for a device. Paths are "/dev/<name>".
std::vector<std::string> ListePortsSerie(const std::string& dossierClasseTty = "/sys/class/tty");
// Device of a port number: the path set here for that number, else entry n of ListePortsSerie
// (empty when there is none: the port does not open). An empty path restores the default.
std::string CheminPortSerie(int port);
void DefinirCheminPortSerie(int port, const std::string& chemin);

// Where the component's and the meter's message boxes go (standard error unless set).
void DefinirAfficheurMessagesSerie(std::function<void(const std::string&)> afficheur);
void AfficheMessageSerie(const std::string& texte);

class TEmission {
public:
    TEmission();
    TypeXonXoff Dsr() const { return fDsr; }
    TypeXonXoff Cts() const { return fCts; }
    TypeXonXoff XonXoff() const { return fXonXoff; }
    void SetDsr(TypeXonXoff v);
    void SetCts(TypeXonXoff v);
    void SetXonXoff(TypeXonXoff v);

private:
    TypeXonXoff fDsr = TypeXonXoff::Gerer;
    TypeXonXoff fCts = TypeXonXoff::NonGerer;
    TypeXonXoff fXonXoff = TypeXonXoff::NonGerer;
};

class TReception {
public:
    TypeDTR Dtr() const { return fDtr; }
    TypeDTR Rts() const { return fRts; }
    TypeXonXoff XonXoff() const { return fXonXoff; }
    void SetDtr(TypeDTR v);
    void SetRts(TypeDTR v);
    void SetXonXoff(TypeXonXoff v);

private:
    TypeDTR fDtr = TypeDTR::GereLeFlux;
    TypeDTR fRts = TypeDTR::Inactif;
    TypeXonXoff fXonXoff = TypeXonXoff::NonGerer;
};

class TGestionDuFlux {
public:
    TypeControleFlux TypeDeControle() const { return fTypeDeControle; }
    // A kind other than Personnalise sets the six line settings of its preset.
    void SetTypeDeControle(TypeControleFlux v);
    TEmission Emission;
    TReception Reception;

private:
    TypeControleFlux fTypeDeControle = TypeControleFlux::Personnalise;
};

class TParametre {
public:
    int Port() const { return fPort; }
    int Vitesse() const { return fVitesse; }
    TypeParite Parite() const { return fParite; }
    int NbreBit() const { return fNbreBit; }
    TypeBitDeStop BitDeStop() const { return fBitDeStop; }
    bool GestionParite() const { return fGestionParite; }
    bool RemplacementErreur() const { return fRemplacementErreur; }
    void SetPort(int v);
    void SetVitesse(int v);
    void SetParite(TypeParite v);
    // Limited to 4..8.
    void SetNbreBit(int v);
    void SetBitDeStop(TypeBitDeStop v);
    void SetGestionParite(bool v);
    void SetRemplacementErreur(bool v);
    TGestionDuFlux GestionDuFlux;

private:
    int fPort = 1;
    int fVitesse = 9600;
    TypeParite fParite = TypeParite::Impair;
    int fNbreBit = 8;
    TypeBitDeStop fBitDeStop = TypeBitDeStop::Un;
    bool fGestionParite = false;
    bool fRemplacementErreur = false;
};

// The system settings of a parameter set, over the terminal's present ones (raw bytes, reads that
// return at once). False for what no port here takes (4 data bits, a speed the system lacks).
bool ReglagesSerie(const TParametre& p, struct termios& t);

class TRS232_2004 {
public:
    explicit TRS232_2004(void* aOwner = nullptr);
    ~TRS232_2004();
    TRS232_2004(const TRS232_2004&) = delete;
    TRS232_2004& operator=(const TRS232_2004&) = delete;

    std::string Name;

    // Opening and closing.
    bool Ouvre();
    void Ferme();
    bool ReInit();
    void Vider();
    void ViderMax();
    // Only what was received: the ring and the system's input queue (what is being sent goes on).
    void ViderReception();
    bool PortSerieVide();
    bool PortSerieOuvert() const { return FPortSerieOuvert; }

    // Ring filling.
    void RemplirTampon(bool Mini, bool NbEssaisMax);
    void RemplirTamponCourt(unsigned size);

    // Reading.
    uint8_t LireByte();
    char LireChar() { return static_cast<char>(LireByte()); }
    std::string LireLigne();
    std::string LireLigneStandart();
    std::string LireUneSeuleLigne(unsigned tailleMax);
    std::string LireUneLigneSansRemplissage();
    // A line with its standard line end, of at most tailleMax characters (the pause, then short
    // fills as they come): Complete puts it in `ligne`, its line end consumed. Incomplete: no line
    // end came before the wait ended; what came stays in the ring for the next call and is copied
    // to `ligne`. TropLongue: more than tailleMax characters with no line end; they are dropped up
    // to the line end, within twice the ring's block of bytes.
    enum class TLigne { Complete, Incomplete, TropLongue };
    TLigne LireLigneBornee(unsigned tailleMax, std::string& ligne);
    bool LireUnchar(uint8_t& c);
    bool LireUnShort(uint8_t& c) { return LireUnchar(c); }
    bool LireUnByte(uint8_t& c) { return LireUnchar(c); }
    bool LireUncharSP(uint8_t& c);
    bool LireUnByteSP(uint8_t& c) { return LireUncharSP(c); }
    bool LireUnWord(uint16_t& w);
    bool LireUnWordSP(uint16_t& w);
    bool LireUnWordSP_LSBFirst(uint16_t& w);
    bool LireUnSmallInt(int16_t& v);
    bool LireUnDWORD(uint32_t& v);

    // Writing.
    bool EcrireByte(uint8_t b);
    bool EcrireChar(char c) { return EcrireByte(static_cast<uint8_t>(c)); }
    bool EcrireLigne(const std::string& texte);

    // Modem lines (nothing while closed).
    void EcrireDTR(bool etat);
    void EcrireRTS(bool etat);
    bool lireDSR();
    // The modem control and status lines as TIOCMGET gives them; where the device has no modem
    // lines (a pseudo-terminal), the DTR and RTS levels last asked for. 0 while closed.
    int LignesModem();

    // Properties.
    const std::string& FinDeLigne() const { return FFinDeLigne; }
    void SetFinDeLigne(const std::string& v) { FFinDeLigne = v; }
    int TimeOutLecture() const { return FTimeOutLecture; }
    void SetTimeOutLecture(int v);
    int PauseLecture() const { return FPauseLecture; }
    void SetPauseLecture(int v);
    int PauseEcriture() const { return FPauseEcriture; }
    void SetPauseEcriture(int v);
    unsigned Buffer() const { return FBuffer; }
    // Limited to 100..30720; ignored while the port is open.
    void SetBuffer(unsigned v);
    bool PauseLectureActif() const { return FPauseLectureActif; }
    void SetPauseLectureActif(bool v) { FPauseLectureActif = v; }
    bool PauseEcritureActif() const { return FPauseEcritureActif; }
    void SetPauseEcritureActif(bool v) { FPauseEcritureActif = v; }
    bool GestionCurseur() const { return FGestionCurseur; }
    void SetGestionCurseur(bool v) { FGestionCurseur = v; }
    TParametre& Parametre() { return FParametre; }
    unsigned ResteTampon() const { return fResteTampon; }

private:
    enum class Fin { Composant, Standard };
    std::string LectureLigne(Fin fin, int remplissage, unsigned taille);
    bool FinDeLigneSuivante(Fin fin);
    size_t LirePort(uint8_t* dest, size_t max);
    size_t Ajoute(size_t max);
    uint8_t Octet(size_t decalage) const;
    uint8_t Prend();
    void Attente(int ms);
    bool AttenteDonnee(int ms);
    bool Configure();
    void PurgePort();
    void FermePort();
    void ChangeLigne(int ligne, bool etat);
    // Two bytes read by `lire`, the most significant first or last; false when the second failed.
    bool LireMot(bool (TRS232_2004::*lire)(uint8_t&), bool fortDabord, uint16_t& w);

    int HandlePortSerie = -1;
    unsigned IndiceTampon = 0;
    bool FPortSerieVide = true;
    bool FPortSerieOuvert = false;
    std::string FFinDeLigne;
    int FTimeOutLecture = 75;
    int FPauseLecture = 32;
    int FPauseEcriture = 32;
    unsigned FBuffer = 1000;
    bool FPauseLectureActif = true;
    bool FPauseEcritureActif = true;
    std::vector<uint8_t> Tampon;
    bool FGestionCurseur = true;
    TParametre FParametre;
    unsigned fResteTampon = 0;
    int fLignesDemandees = 0; // DTR and RTS as last asked for
    bool fLignesModemAbsentes = false;
};
