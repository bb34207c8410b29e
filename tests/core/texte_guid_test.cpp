#include "core/base/texte/fctguid.h"

#include <gtest/gtest.h>
#include <set>

namespace {

constexpr TGUID kIUnknown = GuidLiteral("{00000004-0000-0000-C000-000000000046}");

TEST(StringToGuidSecurise, ReadsTheBracedFormAndNeverFails) {
    struct Cas {
        const char* texte;
        bool nul;
    };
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
        EXPECT_EQ(t.size(), 38u);
        EXPECT_EQ(t[15], '4');
        EXPECT_EQ(TFctGuid::StringToGuidSecurise(t), g);
        vus.insert(t);
    }
    EXPECT_EQ(vus.size(), 200u);
}

} // namespace
