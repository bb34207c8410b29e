// The settings of the stepper-motor module edition: how the motor is driven (automatic stepping in a
// mode and a direction, or a typed sequence of coil states), how many steps or how long to record, and
// which of the board's signals are recorded (a 16-bit channel word).
#pragma once

#include "core/base/xml/classsauvegarde.h"

#include <cstdint>
#include <string>

enum TCommandeMoteur : int32_t { CM_Automatique, CM_Sequence };
enum TModeAutomatique : int32_t { MA_BiPhase, MA_DemiPas, MA_MonoPhase };
enum TSensRotation : int32_t { SR_Horaire, SR_AntiHoraire };

class TParametreKORDAVI : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    static constexpr const char* Tag = "BLOC-REGLAGE ACQUISITON KORDAVI";

    TParametreKORDAVI();
    // Defaults (the recording-time item is kept).
    void InitValeur();

    // Bit set = signal recorded (bit 10 never).
    uint16_t VoieActive() const;
    // The typed sequence as states: each integer line (";" also separates) gives its four lowest bits
    // as one upper-case hexadecimal digit; other lines are skipped.
    std::string FournirSequence() const;
    int32_t NombreDePasAcquis() const;
    // The states sent to the board: the automatic mode's (read backwards anti-clockwise) or the typed ones.
    std::string SequenceMoteur() const;
    // Signal sets: 0 motor rotation, 1 flip-flop, 2 transistor, anything else none.
    void ActiveSignaux(int jeu);

    // Settings read from a document brought into their ranges: steps 4 to 600, speed 30 to 600 steps
    // a minute, an enumeration or a recording-time item out of range its default, a typed-sequence
    // command with no state the automatic command. One line "%s : %s remplacé par %s" per change;
    // empty when all was valid.
    std::string CorrigeLecture();
    // The corrections of the last read.
    std::string CorrectionsLecture;
    void AfterSet() override;

    int32_t IndexTempsAcquisition = 0;
    TCommandeMoteur CommandeMoteur = CM_Automatique;
    TModeAutomatique ModeAutomatique = MA_BiPhase;
    TSensRotation SensRotation = SR_Horaire;
    int32_t NombrePas = 48;
    int32_t NombrePasMinute = 120;
    bool SignauxUBobine1 = false, SignauxUBobine2 = false, SignauxUBobine3 = false, SignauxUBobine4 = false;
    bool SignauxUCommande1 = false, SignauxUCommande2 = false, SignauxUCommande3 = false,
         SignauxUCommande4 = false;
    bool SignauxUD1 = false, SignauxUD2 = false, SignauxUCLR = false, SignauxUInverseur = false;
    bool SignauxUHorloge = false, SignauxUVitesse = false, SignauxVCE = false;
    std::string Sequence;
    bool AjouterLesCourbes = false;
};
