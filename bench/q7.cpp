// Decoding a framed Q7 stream of 16-bit samples into volts: at least 50 million samples a second
// on one core, so that the host never limits a 1.25 Mbaud link.
#include "drivers/usb/decodeurfluxq7.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// Builds one frame in memory, then times only its decoding into one array of doubles per input.
// The frame is ':', the samples as two bytes each, low byte first, then '@', line feed and
// carriage return, which explains the 4 extra bytes reserved. The rate counts samples over all
// inputs.
static void BM_DecodageFluxQ7(benchmark::State& state) {
    const size_t places = static_cast<size_t>(state.range(0));
    const size_t points = 1 << 20;
    std::vector<TConversionPlaceQ7> conv;
    for (size_t p = 0; p < places; ++p) {
        TConversionPlaceQ7 c;
        // For the first input, Gain × 4095 + Offset is 22 - 11 = 11, the value of Max.
        c.Gain = 22.0 / 4095 * (1 + 0.01 * static_cast<double>(p));
        c.Offset = -11.0;
        c.Min = -11;
        c.Max = 11;
        conv.push_back(c);
    }
    TDecodeurFluxQ7 d(conv);
    std::vector<uint8_t> trame;
    trame.reserve(points * places * 2 + 4);
    trame.push_back(':');
    std::mt19937 alea(12);
    for (size_t i = 0; i < points * places; ++i) {
        // Values reach 4199, past 4095, so some samples convert beyond Max: 4199 gives about
        // 11.56.
        uint16_t brut = static_cast<uint16_t>(alea() % 4200);
        trame.push_back(static_cast<uint8_t>(brut & 0xFF));
        trame.push_back(static_cast<uint8_t>(brut >> 8));
    }
    trame.insert(trame.end(), {'@', '\n', '\r'});
    std::vector<std::vector<double>> sorties(places, std::vector<double>(points));
    std::vector<double*> ptr;
    for (auto& s : sorties) ptr.push_back(s.data());
    for (auto _ : state) {
        long n = d.DecoderTrame(trame.data(), trame.size(), ptr.data());
        benchmark::DoNotOptimize(n);
        // Makes the compiler treat the output arrays as read, since n alone does not cover them.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(points * places));
}
BENCHMARK(BM_DecodageFluxQ7)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);
