// The Q7 box's service console as the driver library offers it to the program, whose window drives
// it: raw sensor-bus frames, box orders with their answer, the reload of the sensors' records, and
// the labels of the four sensor slots. ICarte_Q7.Console hands a new console to the opener the
// program gave the card; the card drops it when it goes, after which every call fails.
#pragma once

#include "shared/carte.h"

#include <cstdint>
#include <string>

extern "C" {
// Told each sensor label (slot 0 to 3, the text), and slot -1 (no text) when the card that served the
// console is going: the program closes the window and releases the console at once.
typedef void (*TRappelConsoleQ7)(int32_t slot, const char* libelle, void* contexte);
}

struct IConsoleQ7 : IUnknown {
    PIROX_IID("{E27FC77B-EAD5-4294-803F-626E553E88B3}")
    // Presence test of the box ("I"); the link opened first when it is not.
    virtual HRESULT Present(WordBool* out) noexcept = 0;
    // Closes and reopens the link, then tests the presence.
    virtual HRESULT ResetLiaison() noexcept = 0;
    // One sensor-bus frame: "5" + address (8 hex digits) + command (2) + length (2), and the payload
    // as hexadecimal text (two digits a byte); the framed answer's text.
    virtual HRESULT CommunicationCapteur(const std::string& ordre, const std::string& donnees,
                                         std::string* reponse) noexcept = 0;
    // One box order with a variable answer; *ok false when the answer did not come.
    virtual HRESULT OrdreAvecReponse(const std::string& ordre, std::string* reponse,
                                     WordBool* ok) noexcept = 0;
    // Reads both records of the sensors in the four slots again.
    virtual HRESULT RechargeSegments() noexcept = 0;
    // Whether the card runs an acquisition (the console then sends nothing).
    virtual HRESULT AcquisitionEnCours(WordBool* out) noexcept = 0;
    // The labels' function, with its context; null forgets it.
    virtual HRESULT Set_Rappel(TRappelConsoleQ7 rappel, void* contexte) noexcept = 0;
    // Whether the card that serves the console still exists.
    virtual HRESULT Get_Active(WordBool* out) noexcept = 0;
};

extern "C" {
// Opens the program's console window over the console given (the window takes its own reference).
typedef void (*TOuvreurConsoleQ7)(IConsoleQ7* console, void* contexte);
}

// Offered by the Q7 card beside ICarte_Q7: where ICarte_Q7.Console sends its console. Without an
// opener, ICarte_Q7.Console fails with "La console de service du boîtier n'est pas disponible".
struct IOuvertureConsoleQ7 : IUnknown {
    PIROX_IID("{DB1B9B86-1E71-4657-A0E9-BD5AA08DC919}")
    virtual HRESULT Set_OuvreurConsole(TOuvreurConsoleQ7 ouvreur, void* contexte) noexcept = 0;
};
