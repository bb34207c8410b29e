/*
 * Checks the conversion of GUIDs to and from their braced text. Reading never fails: a text it
 * cannot accept gives the null GUID, which the tests then look for. Writing is compared with a
 * printf reference over edge, single-digit and pseudo-random values, and each text is read back to
 * its GUID.
 */
#include "core/base/texte/fctguid.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr TGUID kIUnknown = GuidLiteral("{00000004-0000-0000-C000-000000000046}");

TEST(StringToGuidSecurise, ReadsTheBracedFormAndNeverFails) {
    struct Cas {
        const char* texte;
        bool nul;
    };
    // Both braces, the dashes, the length and every digit are required. Lower-case digits and
    // white space around the text are accepted, as the last two cases show.
    const Cas cas[] = {
        {"", true},
        {"pas un guid", true},
        {"{00000004-0000-0000-C000-000000000046", true},
        {"00000004-0000-0000-C000-000000000046", true},
        {"{00000004-0000-0000-C000-00000000004G}", true},
        {"{00000004-0000-0000-C000+000000000046}", true},
        {"{00000004-0000-0000-C000-0000000000460}", true},
        {"{00000000-0000-0000-0000-000000000000}", true},
        {"{00000004-0000-0000-C000-000000000046}", false},
        {"{00000004-0000-0000-c000-000000000046}", false},
        {" {00000004-0000-0000-C000-000000000046}\r", false},
    };
    for (const auto& c : cas) {
        TGUID g = TFctGuid::StringToGuidSecurise(c.texte);
        if (c.nul)
            EXPECT_TRUE(TFctGuid::GuidisNull(g)) << c.texte;
        else
            EXPECT_EQ(g, kIUnknown) << c.texte;
    }
}

TEST(StringGuidisNull, NullTextAndOneDigitChanged) {
    EXPECT_TRUE(TFctGuid::StringGuidisNull("{00000000-0000-0000-0000-000000000000}"));
    EXPECT_FALSE(TFctGuid::StringGuidisNull("{00000000-0000-0000-0000-000000000001}"));
    EXPECT_FALSE(TFctGuid::StringGuidisNull("{10000000-0000-0000-0000-000000000000}"));
    // A text that is not a GUID counts as null too, so a true result does not prove that the text
    // was the zero GUID.
    EXPECT_TRUE(TFctGuid::StringGuidisNull("texte"));
    EXPECT_TRUE(TFctGuid::StringGuidisNull(""));
}

TEST(GuidTexte, RoundTripAndComparison) {
    EXPECT_EQ(GUIDToString(kIUnknown), "{00000004-0000-0000-C000-000000000046}");
    const TGUID seconde = GuidLiteral("{69405710-DA29-48F9-BF51-15267642CEF1}");
    EXPECT_EQ(GUIDToString(seconde), "{69405710-DA29-48F9-BF51-15267642CEF1}");
    EXPECT_EQ(TFctGuid::StringToGuidSecurise("{69405710-da29-48f9-bf51-15267642cef1}"), seconde);
    EXPECT_TRUE(TFctGuid::GuidIdentique(seconde, seconde));
    EXPECT_FALSE(TFctGuid::GuidIdentique(seconde, kIUnknown));
    EXPECT_TRUE(TFctGuid::GuidisNull(GUID_NULL));
}

TEST(GuidTexte, NewIdentifiersAreDistinctAndReadBack) {
    std::set<std::string> vus;
    for (int i = 0; i < 200; ++i) {
        TGUID g = CreeGuid();
        std::string t = GUIDToString(g);
        // 32 digits, 4 dashes and 2 braces.
        EXPECT_EQ(t.size(), 38u);
        // Index 15 follows "{", eight digits, a dash, four digits and a dash: it is the version
        // digit, 4 for a random UUID.
        EXPECT_EQ(t[15], '4');
        EXPECT_EQ(TFctGuid::StringToGuidSecurise(t), g);
        vus.insert(t);
    }
    EXPECT_EQ(vus.size(), 200u);
}

// The former printf formatting, kept as the reference of the text.
std::string TexteReference(const TGUID& g) {
    // 38 characters and the final zero take 39 bytes, so nothing is cut.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.D1, g.D2, g.D3,
                  g.D4[0], g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
    return buf;
}

TEST(GuidTexte, EdgeAndRandomIdentifiersMatchThePrintfText) {
    std::vector<TGUID> guids;
    TGUID g;
    // Order matters: the checks after the loop take the null GUID at index 0 and the all-ones one
    // at index 1.
    guids.push_back(g); // null
    g.D1 = 0xFFFFFFFFu;
    g.D2 = 0xFFFF;
    g.D3 = 0xFFFF;
    for (auto& o : g.D4) o = 0xFF;
    guids.push_back(g);
    // One nibble set at a time: each digit lands at its own place.
    for (int bit = 0; bit < 128; bit += 4) {
        TGUID u;
        if (bit < 32)
            u.D1 = 0xAu << bit;
        else if (bit < 48)
            u.D2 = static_cast<uint16_t>(0xBu << (bit - 32));
        else if (bit < 64)
            u.D3 = static_cast<uint16_t>(0xCu << (bit - 48));
        else
            u.D4[(bit - 64) / 8] = static_cast<uint8_t>(0xDu << ((bit - 64) % 8));
        guids.push_back(u);
    }
    guids.push_back(kIUnknown);
    guids.push_back(GuidLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"));
    // The fixed seed gives the same values on each run, so a failure can be reproduced.
    std::mt19937_64 gen(31);
    for (int i = 0; i < 2000; ++i) {
        TGUID r;
        uint64_t a = gen(), b = gen();
        // The first draw fills D1 from its upper 32 bits, then D2 and D3 from the two lower
        // halves; the second gives one byte to each D4 entry.
        r.D1 = static_cast<uint32_t>(a >> 32);
        r.D2 = static_cast<uint16_t>(a >> 16);
        r.D3 = static_cast<uint16_t>(a);
        for (int k = 0; k < 8; ++k) r.D4[k] = static_cast<uint8_t>(b >> (8 * k));
        guids.push_back(r);
    }
    for (const TGUID& x : guids) {
        const std::string t = GUIDToString(x);
        ASSERT_EQ(t, TexteReference(x));
        ASSERT_EQ(t.size(), 38u);
        EXPECT_EQ(TFctGuid::StringToGuidSecurise(t), x.IsNull() ? GUID_NULL : x) << t;
    }
    EXPECT_EQ(GUIDToString(guids[0]), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(GUIDToString(guids[1]), "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
}

} // namespace
