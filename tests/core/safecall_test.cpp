/*
 * Checks how failures cross a COM boundary. TTest raises a different exception inside SafeCall
 * depending on the code it receives, and the caller gets an HRESULT back. OleCheck then turns that
 * result into an exception again, or PiroxGetErrorInfo reads the recorded description. The last
 * tests cover interface queries with reference counting, and the parsing of GUID literals.
 */
#include "shared/unknown.h"

#include <gtest/gtest.h>

namespace {

struct ITest : IUnknown {
    PIROX_IID("{11111111-2222-3333-4444-555555555555}")
    virtual HRESULT Echoue(HRESULT code, const char* texte) noexcept = 0;
    virtual HRESULT Reussit(int* out) noexcept = 0;
};

// TTest does not list this interface, so a query for it on a TTest must give an empty pointer.
struct IAutre : IUnknown {
    PIROX_IID("{11111111-2222-3333-4444-555555555556}")
};

class TTest : public TExceptionCOM, public ITest {
public:
    PIROX_COM_OBJECT(ITest)
    HRESULT Echoue(HRESULT code, const char* texte) noexcept override {
        return SafeCall([&] {
            // The trigger is offset from CODE_ARRET so that CODE_ARRET itself still reaches the
            // last branch, as an ordinary EOleSysError with a text.
            if (code == CODE_ARRET + 100) throw EArretUtilisateur();
            if (code == 0) throw std::runtime_error(texte);
            // A thrown int does not derive from std::exception, so it has no what(): the caller
            // sees E_UNEXPECTED with an empty description.
            if (code == 1) throw 42;
            if (code == 2) throw EAbort();
            throw EOleSysError(texte, code);
        });
    }
    HRESULT Reussit(int* out) noexcept override {
        return SafeCall([&] { *out = 7; });
    }
    static inline int detruits = 0;
    ~TTest() override { ++detruits; }
};

TEST(Boundary, EachCodeCrossesWithItsText) {
    ComPtr<ITest> t = TExceptionCOM::Create<TTest>();
    struct Cas {
        HRESULT code;
        const char* texte;
    } cas[] = {{-1, "La valeur est trop grande"}, {-2, "Avertissement"}, {-3, "Erreur grave"}, {-4, "Arrêt"}};
    for (const auto& c : cas) {
        HRESULT hr = t->Echoue(c.code, c.texte);
        EXPECT_EQ(hr, c.code);
        try {
            // OleCheck receives the code alone; the text compared below comes from what the failed
            // call recorded.
            OleCheck(hr);
            FAIL() << "no exception";
        } catch (const EOleSysError& e) {
            EXPECT_EQ(e.ErrorCode, c.code);
            EXPECT_STREQ(e.what(), c.texte);
        }
    }
}

TEST(Boundary, OtherFailuresBecomeUnexpected) {
    ComPtr<ITest> t = TExceptionCOM::Create<TTest>();
    EXPECT_EQ(t->Echoue(0, "Test"), E_UNEXPECTED);
    TErrorInfo info;
    ASSERT_TRUE(PiroxGetErrorInfo(&info));
    EXPECT_EQ(info.Description, "Test");

    EXPECT_EQ(t->Echoue(1, ""), E_UNEXPECTED);
    ASSERT_TRUE(PiroxGetErrorInfo(&info));
    EXPECT_EQ(info.Description, "");

    EXPECT_EQ(t->Echoue(2, ""), E_ABORT_SILENT);
    PiroxGetErrorInfo(nullptr);
    // A positive code is not a failure code: it travels as E_UNEXPECTED.
    EXPECT_EQ(t->Echoue(5, "x"), E_UNEXPECTED);
    PiroxGetErrorInfo(nullptr);
}

TEST(Boundary, UserStopCrossesAsMinusFour) {
    ComPtr<ITest> t = TExceptionCOM::Create<TTest>();
    EXPECT_EQ(t->Echoue(CODE_ARRET + 100, ""), CODE_ARRET);
    try {
        OleCheck(CODE_ARRET);
    } catch (const EOleSysError& e) {
        EXPECT_STREQ(e.what(), "Arrêt par l'utilisateur");
        EXPECT_TRUE(EstArretSilencieux(e.ErrorCode, e.what()));
    }
}

TEST(Boundary, SuccessLeavesNoErrorInformation) {
    ComPtr<ITest> t = TExceptionCOM::Create<TTest>();
    int v = 0;
    EXPECT_EQ(t->Reussit(&v), S_OK);
    EXPECT_EQ(v, 7);
    EXPECT_FALSE(PiroxGetErrorInfo(nullptr));
}

TEST(Interfaces, QueryInterfaceAndCounting) {
    // The counter is static and shared by every TTest, so objects destroyed in earlier tests have
    // already raised it.
    TTest::detruits = 0;
    {
        ComPtr<ITest> t = TExceptionCOM::Create<TTest>();
        ComPtr<IUnknown> u = t.As<IUnknown>();
        EXPECT_TRUE(u);
        EXPECT_FALSE(t.As<IAutre>());
        ComPtr<ITest> t2 = u.As<ITest>();
        EXPECT_EQ(t2.Get(), t.Get());
    }
    // Three pointers held the same object: 0 here would mean a lost release, 2 a double
    // destruction.
    EXPECT_EQ(TTest::detruits, 1);
}

TEST(Guid, LiteralParsing) {
    // The constexpr variable forces the parsing at compile time; the bad literal further down is
    // parsed at run time, where it can throw.
    constexpr TGUID g = GuidLiteral("{5B5C9CC7-F618-4FA5-8BDD-3BAD203935D4}");
    EXPECT_EQ(g.D1, 0x5B5C9CC7u);
    EXPECT_EQ(g.D2, 0xF618);
    EXPECT_EQ(g.D4[7], 0xD4);
    EXPECT_THROW(GuidLiteral("5B5C9CC7-F618-4FA5-8BDD-3BAD203935D4"), std::invalid_argument);
    EXPECT_TRUE(GUID_NULL.IsNull());
}

} // namespace
