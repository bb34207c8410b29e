// The unit a computed result takes from its formula's dimensions, and an integral's, on the real
// document and processing libraries with the document's unit catalogue.
#include "tests/processing/formule_docreel.h"
#include "core/base/texte/fctguid.h"
#include "shared/traitementcourbes.h"
#include "shared/unites.h"
#include "tests/unites_essai.h"

namespace {

class FormuleUnites : public docreel::DocumentReel {
protected:
    void SetUp() override {
        DocumentReel::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        OleCheck(edition->Unites(unites.Put()));
        NouvelleUnite(*unites.Get(), IDF_UniteVolt, "V", {6, 7, 10, 13});
        NouvelleUnite(*unites.Get(), IDF_UniteSeconde, "s", {4, 5, 6, 7, 10});
        OleCheck(courbes->CreationCourbe2DEx("EA1", "temps", GUIDToString(IDF_UniteVolt),
                                             GUIDToString(IDF_UniteSeconde), 0, WB_FALSE, WB_TRUE, ea1.Put()));
        Remplir(Variable(ea1, true), {0, 0.001, 0.002, 0.003, 0.004});
        Remplir(Variable(ea1, false), {0, 1, 2, 3, 4});
    }
    void TearDown() override {
        ea1 = nullptr;
        unites = nullptr;
        DocumentReel::TearDown();
    }
    std::string Symbole(const std::string& idf) {
        if (idf.empty() || TFctGuid::StringToGuidSecurise(idf).IsNull()) return {};
        ComPtr<IUnite> u;
        OleCheck(unites->RetrouveUnite(TFctGuid::StringToGuidSecurise(idf), u.Put()));
        std::string s;
        if (u) OleCheck(u->Get_SymboleComplet(&s));
        return s;
    }
    std::string Unite(const ComPtr<ICourbe1D>& v) {
        std::string u;
        OleCheck(v->Get_Unite(&u));
        return u;
    }
    // A new curve without unit computed by the formula.
    ComPtr<ICourbe2D> Calcule(const std::string& nom, const std::string& formule) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2D(nom, 0, c.Put()));
        OleCheck(moteur->ExecuteCourbe1D(Variable(c, false).Get(), formule));
        return c;
    }

    ComPtr<IUnites> unites;
    ComPtr<ICourbe2D> ea1;
};

// Products and quotients combine units, integer powers raise them, a power of ten an SI prefix names
// moves the prefix, a count keeps the unit, any other number leaves none.
TEST_F(FormuleUnites, LesDimensionsDeLaFormule) {
    struct TCas {
        const char* formule;
        const char* symbole;
    } cas[] = {
        {"EA1*2", "V"},          {"EA1*1000", "mV"},        {"EA1.x*1000", "ms"},     {"EA1*3.7", ""},
        {"EA1*EA1", "V²"},       {"EA1^2", "V²"},           {"EA1/EA1.x", "V/s"},     {"EA1*EA1.x", "V·s"},
        {"integ(EA1)", "V·s"},   {"deriv(EA1)", "V/s"},     {"EA1/1000", "kV"},       {"EA1*1e-3", "kV"},
        {"1000*EA1.x*1000", "µs"}, {"2*EA1*1000", "mV"},    {"EA1/2", "V"},           {"-EA1*1000+1", "mV"},
        {"EA1*20", ""},          {"EA1*EA1*1000", ""},      {"EA1*pi", ""},           {"sqrt(EA1*EA1)", "V"},
        {"sqr(EA1)", "V²"},      {"EA1^-1", "1/V"},         {"1/EA1.x", "1/s"},       {"EA1/EA1.x^2", "V/s²"},
        {"EA1/EA1", ""},         {"EA1+EA1.x", ""},         {"EA1*1000+EA1", ""},     {"sin(EA1)", ""},
        {"EA1*10", "dV"},        {"EA1*1e4", ""},           {"EA1*1e300*1e300", ""},  {"EA1*(1/0)", ""},
        {"EA1*0", ""},           {"EA1^0.5", ""},
    };
    int k = 0;
    for (const TCas& c : cas) {
        const ComPtr<ICourbe2D> r = Calcule("R" + std::to_string(++k), c.formule);
        EXPECT_EQ(Symbole(Unite(Variable(r, false))), c.symbole) << c.formule;
    }
    // A unit made once is found again; a prefix moved back gives the unit read.
    const ComPtr<ICourbe2D> ms = Calcule("Ms", "EA1.x*1000"), ms2 = Calcule("Ms2", "EA1.x*1000");
    EXPECT_EQ(Unite(Variable(ms, false)), Unite(Variable(ms2, false)));
    EXPECT_EQ(Unite(Variable(Calcule("Us", "Ms*1000"), false)), Unite(Variable(Calcule("U2", "1000*EA1.x*1000"), false)));
    EXPECT_EQ(Unite(Variable(Calcule("S", "Ms/1000"), false)), GUIDToString(IDF_UniteSeconde));
    EXPECT_EQ(Unite(Variable(Calcule("V2", "EA1*2"), false)), GUIDToString(IDF_UniteVolt));
    // The values stay what the formula gives.
    EXPECT_EQ(Valeurs(ms, false), (std::vector<double>{0, 1, 2, 3, 4}));
}

// A unit the user chose stays; the integral, through the processing as through a formula, carries the
// ordinate's unit times the abscissa's.
TEST_F(FormuleUnites, UniteChoisieEtIntegrale) {
    ComPtr<ICourbe2D> c;
    OleCheck(courbes->CreationCourbe2D("Choisie", 0, c.Put()));
    OleCheck(Variable(c, false)->Set_Unite(GUIDToString(IDF_UniteVolt)));
    OleCheck(moteur->ExecuteCourbe1D(Variable(c, false).Get(), "EA1*1000"));
    EXPECT_EQ(Unite(Variable(c, false)), GUIDToString(IDF_UniteVolt));

    ComPtr<ITraitementCourbe2D> t;
    OleCheck(traitement->CoTraitementCourbe2D(t.Put()));
    ComPtr<ICourbe2D> i;
    OleCheck(courbes->CreationCourbe2DEx("I", "temps", "", GUIDToString(IDF_UniteSeconde), 0, WB_FALSE, WB_TRUE,
                                         i.Put()));
    OleCheck(t->Integrer(ea1.Get(), i.Get()));
    EXPECT_EQ(Symbole(Unite(Variable(i, false))), "V·s");
    EXPECT_EQ(Unite(Variable(i, false)), Unite(Variable(Calcule("J", "integ(EA1)"), false)));
    // Without a unit on the ordinate, the abscissa's; without one on either, none.
    OleCheck(Variable(ea1, false)->Set_Unite(""));
    OleCheck(t->Integrer(ea1.Get(), i.Get()));
    EXPECT_EQ(Symbole(Unite(Variable(i, false))), "s");
    OleCheck(Variable(ea1, true)->Set_Unite(""));
    OleCheck(t->Integrer(ea1.Get(), i.Get()));
    EXPECT_EQ(Symbole(Unite(Variable(i, false))), "");
}

} // namespace
