// The service console's sensor messages: hand-made bus frames passed to the box's console link and
// the answer cut with the console's own rule for several answering slots.
#pragma once

#include <string>

struct IConsoleQ7;

class TStubCarte {
public:
    // The box's console link; the window sets it and drops it, the object neither holds nor frees it.
    IConsoleQ7* fQ7 = nullptr;

    // Frame text (13 characters "5" + address + command + length) and payload as hex text; the
    // answer text.
    std::string CommunicationCapteur(const std::string& ordre, const std::string& donnees);
    // Data of the highest answering slot (status other than "00"); empty when none answers.
    static std::string ExtraireReponse(const std::string& reponse);
    bool present();
    void reset();

private:
    IConsoleQ7& Lien() const;
};
