// The ordered channel list of the next acquisition: 10 places, -1 marking a free one. Channels 0 to 7
// are the analog inputs, 16 and 17 the analog outputs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class TCarte;

class TOrdreVoie {
public:
    static constexpr int32_t NB_PLACES = 10;

    explicit TOrdreVoie(TCarte* aParent = nullptr);
    TOrdreVoie(const TOrdreVoie&) = delete;
    TOrdreVoie& operator=(const TOrdreVoie&) = delete;
    virtual ~TOrdreVoie() = default;

    // Every place free.
    virtual void Vide();
    // The channel in the first free place; a full list stays unchanged.
    virtual void Ajoute(int32_t aIndex);

    int32_t NombreTotal() const noexcept;
    int32_t NombreEntreeAnalogique() const noexcept;
    int32_t NombreSortieAnalogique() const noexcept;
    // Channel at place n; -1 for a free place or a place outside 0..9.
    int32_t Voie(int32_t n) const noexcept;

    TCarte* FParent;

protected:
    std::array<int32_t, NB_PLACES> FOrdre;
};
