// "Chronomètre": a stopwatch on six seven-segment digits (hours, minutes, seconds) that the user
// starts, stops and resets, or starts together with an acquisition. Its elapsed time is saved with
// the window's position in the document.
#pragma once

#include "app/main/fichebaseskin.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QPushButton;
class QTimer;
class TDigit7Segment;
class TPanneauHorloge;

class TFicheChronometre : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheChronometre(QWidget* parent = nullptr);

    void Clear() override;
    // The position block with the elapsed time (ms, decimal text) as its data.
    void Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) override;
    // Raises when the saved time is not a whole number of milliseconds.
    void Lire(const std::string& aTexte, const std::string& aTag) override;

    // Shows a time in milliseconds.
    void Maj(uint64_t aMs);
    void tmr1Timer();
    // The acquisition started with the chronometer found no active input: stopped and reset.
    void TraiterAucuneVoieActive();
    // "Départ" / "Stop"; parUtilisateur: a click, which also stops a running acquisition.
    void BoutonGoClick(bool parUtilisateur);
    void BoutonGoAvecAcquisitionClick();
    // "Mise à zéro".
    void bsSkinButton1Click();
    // Lays the digits out in the panel (also done at every resize of it).
    void pnl1Resize();

    bool EnMarche() const;
    // Time accumulated, the current run included (ms).
    uint64_t Ecoule() const;
    // The digits shown, left to right.
    std::array<int, 6> Chiffres() const;

    // System tick count in ms (tests put their own clock).
    std::function<uint64_t()> TickCount;

    TPanneauHorloge* pnl1 = nullptr;
    std::array<TDigit7Segment*, 6> Digit7Segment{};
    std::array<QWidget*, 4> Shape{};
    QPushButton* bsSkinButton1 = nullptr;
    QPushButton* BoutonGo = nullptr;
    QPushButton* BoutonGoAvecAcquisition = nullptr;
    QTimer* tmr1 = nullptr;

    uint64_t Debut = 0;
    uint64_t Actu = 0;
    bool FLancementAcquisitionEtChronometre = false;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Demarre();
};
