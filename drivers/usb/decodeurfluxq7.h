// Bulk decoding of a Q7 sample stream: little-endian 16-bit words, one per place of the channel
// list and point after point, converted to volts with each place's calibration exactly as the
// engine converts one sample (raw clamped to the converter, then gain and offset, then the range).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

struct TConversionPlaceQ7 {
    double Gain = 1;
    double Offset = 0;
    double Min = -std::numeric_limits<double>::infinity();
    double Max = std::numeric_limits<double>::infinity();
    int MaxBrut = 4095;
    // The output's place: its word is in the stream, the host drops it.
    bool Ignorer = false;
};

class TDecodeurFluxQ7 {
public:
    explicit TDecodeurFluxQ7(std::vector<TConversionPlaceQ7> places) : fPlaces(std::move(places)) {}

    size_t NombrePlaces() const { return fPlaces.size(); }

    // nPoints points of words from `mots`; place p's values go to sorties[p][0..nPoints).
    void Decoder(const uint8_t* mots, size_t nPoints, double* const* sorties) const {
        const size_t np = fPlaces.size();
        const size_t pas = 2 * np;
        for (size_t p = 0; p < np; ++p) {
            const TConversionPlaceQ7& c = fPlaces[p];
            if (c.Ignorer) continue;
            const uint8_t* m = mots + 2 * p;
            double* out = sorties[p];
            const unsigned maxBrut = static_cast<unsigned>(c.MaxBrut);
            for (size_t i = 0; i < nPoints; ++i, m += pas) {
                unsigned brut = std::min(static_cast<unsigned>(m[0] | (m[1] << 8)), maxBrut);
                out[i] = std::clamp(brut * c.Gain + c.Offset, c.Min, c.Max);
            }
        }
    }

    // A whole framed stream ":" words "@" LF CR: the number of points, -1 when the framing or the
    // word count is wrong (nothing is written then).
    long DecoderTrame(const uint8_t* trame, size_t taille, double* const* sorties) const {
        const size_t np = fPlaces.size();
        if (np == 0 || taille < 4 || trame[0] != ':' || trame[taille - 3] != '@' || trame[taille - 2] != '\n' ||
            trame[taille - 1] != '\r')
            return -1;
        const size_t octets = taille - 4;
        if (octets % (2 * np) != 0) return -1;
        const size_t n = octets / (2 * np);
        Decoder(trame + 1, n, sorties);
        return static_cast<long>(n);
    }

private:
    std::vector<TConversionPlaceQ7> fPlaces;
};
