// What the document callback needs of the main window: the dispatch of a notification, whether an
// acquisition runs, the skinned message and input boxes, and showing an error. The main window
// installs its own; tests install a scripted one.
#pragma once

#include <cstdint>
#include <string>

class THoteCallBack {
public:
    virtual ~THoteCallBack() = default;
    // Handles one notification at once (the dispatch table of the main window).
    virtual void Distribue(int32_t parametre1, int32_t parametre2, const std::string& parametre3,
                           int32_t typeDuMessage) = 0;
    virtual bool AcquisitionEnCours() = 0;
    // Message box: dialog type 0 warning, 1 error, 2 information, 3 confirmation, 4 custom; boutons,
    // the bit set of TBoutonMessage; the answer is the standard modal result (1 OK, 2 Cancel, 3 Abort,
    // 4 Retry, 5 Ignore, 6 Yes, 7 No, 8 Close, 9 Help, 10 Try again, 11 Continue, 12 All, 13 No to all,
    // 14 Yes to all).
    virtual int32_t MessageDlg(const std::string& texte, int32_t typeDialogue, uint32_t boutons) = 0;
    // Input box starting empty: true when confirmed, the text typed in valeur.
    virtual bool InputQuery(const std::string& titre, const std::string& invite, std::string& valeur) = 0;
    // An error met outside any caller (replay of queued notifications).
    virtual void AfficheErreur(const std::string& message) = 0;
    // A plain message ("Test").
    virtual void AfficheMessage(const std::string& texte) = 0;
};

// Bits of the buttons of a message box, in the order of the callback's bit set.
enum TBoutonMessage : uint32_t {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
    mbClose = 1u << 11,
};
inline constexpr uint32_t MasqueBoutonsMessage = (1u << 12) - 1;
