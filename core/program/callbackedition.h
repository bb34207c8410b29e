// The program's document callback: every notification of the libraries and windows comes here,
// deferrable ones wait in a queue while the program is busy outside an acquisition, and questions
// to the user are shown through the main window's boxes.
#pragma once

#include <functional>

#include "core/program/bouclemessageattente.h"
#include "core/program/hotecallback.h"
#include "shared/edition.h"

class TCallBackEdition : public TExceptionCOM, public ICallBackEdition {
public:
    PIROX_COM_OBJECT(ICallBackEdition)

    TCallBackEdition() : BoucleMessageAttente(this) {}

    // The program's own entry (TCallBackEdition.Avertir of the windows; a C++ name of its own, the
    // interface's Avertir having the same arguments): a failure comes back as an exception.
    void AvertirProgramme(int32_t Parametre1, int32_t Parametre2, const std::string& Parametre3,
                          int32_t TypeDuMessage);

    HRESULT Avertir(int32_t parametre1, int32_t parametre2, const std::string& parametre3,
                    int32_t typeDuMessage) noexcept override;
    HRESULT OnQuestionReponse(int32_t genre, int32_t typeDialogue, int32_t boutons, const std::string& texte,
                              int32_t* reponse, WordBool* accepte, std::string* valeur,
                              int32_t* reserve) noexcept override;
    HRESULT Test() noexcept override;

    // The main window (not owned); without one nothing is dispatched nor shown.
    void SetHote(THoteCallBack* hote) { FHote = hote; }
    THoteCallBack* Hote() const { return FHote; }
    void AfficheErreur(const std::string& message);

    TBoucleMessageAttente BoucleMessageAttente;

    // Runs a call made on another thread (an instrument driver's worker) on the window thread and
    // answers true; false when the caller is already there. Nothing set: calls run where they come.
    using TExecuteurFilPrincipal = bool (*)(const std::function<void()>& appel);
    static TExecuteurFilPrincipal& ExecuteurFilPrincipal();

private:
    THoteCallBack* FHote = nullptr;
};
