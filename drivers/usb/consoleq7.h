// The console the Q7 card hands to the program's service window: the engine's link and sensor bus
// reached through IConsoleQ7 while the card lives. The card detaches it when its engine goes (card
// released, engine replaced by a firmware update, library unloaded): the window is told to close and
// every later call fails, so nothing reaches a freed engine.
#pragma once

#include "shared/consoleq7.h"
#include "shared/unknown.h"

class TMoteurKaltoQ7;

class TConsoleQ7 : public TExceptionCOM, public IConsoleQ7 {
public:
    PIROX_COM_OBJECT(IConsoleQ7)

    explicit TConsoleQ7(TMoteurKaltoQ7& moteur);
    ~TConsoleQ7() override;

    // The engine goes: the program is told to close its window (slot -1), the engine forgotten.
    void Detacher();

    HRESULT Present(WordBool* out) noexcept override;
    HRESULT ResetLiaison() noexcept override;
    HRESULT CommunicationCapteur(const std::string& ordre, const std::string& donnees,
                                 std::string* reponse) noexcept override;
    HRESULT OrdreAvecReponse(const std::string& ordre, std::string* reponse, WordBool* ok) noexcept override;
    HRESULT RechargeSegments() noexcept override;
    HRESULT AcquisitionEnCours(WordBool* out) noexcept override;
    HRESULT Set_Rappel(TRappelConsoleQ7 rappel, void* contexte) noexcept override;
    HRESULT Get_Active(WordBool* out) noexcept override;

private:
    // The engine, free to talk to the box: raises when the card went or a run is under way.
    TMoteurKaltoQ7& MoteurLibre() const;
    TMoteurKaltoQ7* fMoteur;
    TRappelConsoleQ7 fRappel = nullptr;
    void* fContexte = nullptr;
};
