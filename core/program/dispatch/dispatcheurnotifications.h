// The program's dispatcher of document notifications: every visible graph first, then, code by
// code and in a fixed order, the windows that follow the document.
#pragma once

#include "core/program/dispatch/fenetresnotifiees.h"

#include <chrono>
#include <cstdint>
#include <string>

class TConfiguration_Fonction_Reseau;

// The edition flags the dispatcher reads.
struct TEditionDispatch {
    bool Carte = false, FeuilleCalcul = false, FFT = false, Chim = false, Scope = false, Spec = false;
    bool Gkordavi = false, Vorsa = false, MiniChronometre = false, CaptureVideo = false;

    static TEditionDispatch Depuis(const TConfiguration_Fonction_Reseau& configuration);
};

class TDispatcheurNotifications {
public:
    TDispatcheurNotifications(IProgrammeNotifie& programme, const TEditionDispatch& edition)
        : FProgramme(programme), FEdition(edition) {}

    void SetEdition(const TEditionDispatch& edition) { FEdition = edition; }

    // A failing step ends the dispatch: its exception goes back to the sender.
    void Distribue(int32_t parametre1, int32_t parametre2, const std::string& parametre3,
                   int32_t typeDuMessage);

    // Refresh step of a code-17 notification for a sampling period in microseconds.
    static int32_t PasRafraichissement(double periode);
    // A number typed with "," or "." as decimal separator; empty, "NAN" or unreadable give NaN.
    static double LitNombre(const std::string& texte);

    int32_t CompteurFinAcquisition() const { return FCompteurFin; }
    int32_t DernierPointAnime() const { return FDernierPointAnime; }
    // The main window's mini-chronometer fields.
    uint64_t DebutMiniChronometre = 0;
    int32_t PasPourMiniChronometre = 0;
    int32_t FinMiniChronometre = 0;

private:
    void Code17Carte(int32_t parametre1, int32_t parametre2, const std::string& parametre3, int32_t n);
    void Code17Edition(int32_t parametre1, const std::string& parametre3, bool actualiserAfficheurs);
    void Code48(int32_t parametre1, int32_t parametre2, const std::string& parametre3);
    void Code24(int32_t parametre1, int32_t parametre2, const std::string& parametre3, bool secondaire);
    void AgrandirCalibrage(IGrapheNotifie& graphe, const std::string& courbe);

    IProgrammeNotifie& FProgramme;
    TEditionDispatch FEdition;
    int32_t FCompteurFin = 0;
    int32_t FDernierPointAnime = 0;
    bool FDetectionEnCours = false;
    // When the waiting events were last served after a calculation sheet's result.
    std::chrono::steady_clock::time_point FDernierServiceFeuille{};
};
