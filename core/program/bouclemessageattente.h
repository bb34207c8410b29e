// Queue of deferred notifications: each code at most once, in the order of its first arrival, with
// the texts received for it joined by "¤".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TCallBackEdition;

class TBoucleMessageAttente {
public:
    // Rounds of one replay: notifications sent while replaying are replayed too, up to this many
    // rounds; what is left waits for the next replay.
    static constexpr int ToursMax = 16;

    explicit TBoucleMessageAttente(TCallBackEdition* Parent) : FParent(Parent) {}

    void AjouteMSG(int32_t TypeDuMessage, const std::string& aParam3);
    // Replays every waiting notification as (0, 0, "EXECUTE" + its texts, its code). An entry is
    // taken off the queue before it is sent: one that fails is dropped, its error shown once.
    void Exexute();

    std::vector<int32_t> Tampon;
    std::vector<std::string> ListeParam3;

private:
    TCallBackEdition* FParent;
};
