#include "processing/formules/decoupeformule.h"

#include "core/base/texte/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(FormuleDecoupe, ExemplesDuDecoupage) {
    struct {
        const char* formule;
        const char* jetons;
    } const cas[] = {
        {"", ""},
        {"    ", ""},
        {"sin(x)", "sin\r(\rx\r)"},
        {"U[n+1] + V", "U[n+1]\r+\rV"},
        {"2*U", "2\r*\rU"},
        {"a<=b", "a\r<\r=\rb"},
        {"1e-3", "1e\r-\r3"},
        {"2,5*ma courbe", "2,5\r*\rma courbe"},
        {"'l''eau'+1", "'l''eau'\r+\r1"},
        {"Δt*2", "Δt\r*\r2"},
        {"aςb", "a\rς\rb"}, // the final sigma is not a name character
        {"U{2}[i-1]*-3", "U{2}[i-1]\r*-\r3"},
        {"max(a;b)", "max\r(\ra\r;\rb\r)"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(DecoupeFormule(c.formule), c.jetons) << c.formule;
}

TEST(FormuleDecoupe, CaracteresDeNom) {
    // 141 characters: the point, the comma, the blank, the braces, accents and 48 Greek letters.
    EXPECT_EQ(VersCodePoints(kCaracteresNom).size(), 141u);
}

} // namespace
