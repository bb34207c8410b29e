// The bulk decoder of sample streams gives the engine's conversion, sample for sample.
#include "q7_banc.h"

#include "drivers/usb/decodeurfluxq7.h"

using DecodeurQ7 = BancQ7;

// Decodes one stream both ways, in bulk through the decoder and value by value through the engine,
// and asks for equal doubles. The two sensor segments set here belong to slot 2, which is input 6
// in the channel list, so a decoder that left out the sensor stage would differ there.
TEST_F(DecodeurQ7, MemesValeursQueLeMoteur) {
    for (const char* modele : {"Q7-", "Q7+2MHz"}) {
        SCOPED_TRACE(modele);
        Brancher(TModeleQ7Simule::Preset(modele));
        EtatMoteurQ7() = TEtatMoteurQ7{};
        TMoteurKaltoQ7 m;
        ASSERT_TRUE(m.SystemePresentEx(false));
        DefinirSingleSegment(m.fSegmentC_Capteur[2], 12, 0.37f);
        DefinirSingleSegment(m.fSegmentC_Capteur[2], 29, -4.0f);
        const std::vector<int> voies = {16, 0, 3, 6};
        std::vector<TConversionPlaceQ7> places;
        for (int v : voies) places.push_back(m.ConversionPlace(v));
        TDecodeurFluxQ7 d(places);
        // Every raw value, and beyond the converter.
        const size_t n = 4200;
        std::vector<uint8_t> flux;
        for (size_t i = 0; i < n; ++i)
            for (size_t p = 0; p < voies.size(); ++p) {
                // Channels are shifted by 977 so that a word taken for its neighbour shows up. At
                // i = 0, channel place 1 gets 977 = 0x3D1, sent as D1 then 03. Over the 4200
                // points a channel still meets each raw value once, 4096 to 4199 included.
                int brut = static_cast<int>((i + 977 * p) % n);
                flux.push_back(static_cast<uint8_t>(brut & 0xFF));
                flux.push_back(static_cast<uint8_t>(brut >> 8));
            }
        std::vector<std::vector<double>> sorties(voies.size(), std::vector<double>(n, -999));
        std::vector<double*> ptr;
        for (auto& s : sorties) ptr.push_back(s.data());
        d.Decoder(flux.data(), n, ptr.data());
        for (size_t p = 1; p < voies.size(); ++p)
            for (size_t i = 0; i < n; ++i) {
                int brut = static_cast<int>((i + 977 * p) % n);
                ASSERT_DOUBLE_EQ(sorties[p][i], m.CAN_NumeriqueToAnalogique(brut, voies[p])) << p << " " << brut;
            }
        // The output's place is left alone.
        EXPECT_EQ(sorties[0][0], -999);
    }
}

TEST_F(DecodeurQ7, TrameEntiere) {
    TDecodeurFluxQ7 d({TConversionPlaceQ7{}, TConversionPlaceQ7{}});
    // Two points of two channels, low byte first, between ":" and the three closing bytes: a gets
    // 1 and 3, b gets 2 and 4. Default places leave the raw value unchanged.
    const uint8_t bonne[] = {':', 1, 0, 2, 0, 3, 0, 4, 0, '@', '\n', '\r'};
    double a[2] = {}, b[2] = {};
    double* s[] = {a, b};
    EXPECT_EQ(d.DecoderTrame(bonne, sizeof bonne, s), 2);
    EXPECT_EQ(a[1], 3);
    EXPECT_EQ(b[1], 4);
    // Three words cannot fill whole points of two channels, so the frame is refused.
    const uint8_t impaire[] = {':', 1, 0, 2, 0, 3, 0, '@', '\n', '\r'};
    EXPECT_EQ(d.DecoderTrame(impaire, sizeof impaire, s), -1);
    // The final "\r" is missing.
    const uint8_t sansFin[] = {':', 1, 0, 2, 0, '@', '\n'};
    EXPECT_EQ(d.DecoderTrame(sansFin, sizeof sansFin, s), -1);
}
