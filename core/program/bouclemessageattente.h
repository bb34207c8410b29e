// Queue of deferred notifications: each code at most once, in the order of its first arrival, with
// the texts received for it joined by "¤".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TCallBackEdition;

class TBoucleMessageAttente {
public:
    explicit TBoucleMessageAttente(TCallBackEdition* Parent) : FParent(Parent) {}

    void AjouteMSG(int32_t TypeDuMessage, const std::string& aParam3);
    // Replays every waiting notification as (0, 0, "EXECUTE" + its texts, its code), then empties
    // the queue (entries queued meanwhile go too). The first failure ends the replay and is raised
    // to the caller, the queue left untouched.
    void Exexute();

    std::vector<int32_t> Tampon;
    std::vector<std::string> ListeParam3;

private:
    TCallBackEdition* FParent;
};
