/*
 * Checks a reference-counted collector that owns plain objects and components and frees them last
 * first, and a helper that gathers exceptions while they are being handled. The test objects write
 * their name to a global journal when destroyed, and some then throw, so order and failures can
 * both be read back. Failures come out in two ways: LibereCollecteur raises them grouped in one
 * exception, while a release by the smart pointer passes the text to the report function installed
 * by the test class.
 */
#include "core/base/collecteur/garbagecollector.h"

#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gJournal; // order of destruction
// Texts received by the report function, one entry per call.
std::vector<std::string> gRapports;

// Not a component, so the collector holds it in a numbered slot instead of owning it as a
// TComponent.
struct TObjet {
    explicit TObjet(std::string n, bool echoue = false) : nom(std::move(n)), echoue(echoue) {}
    // Destructors are noexcept by default, and without noexcept(false) the throw would end the
    // program. The name is recorded first, so a failing object still counts as destroyed.
    ~TObjet() noexcept(false) {
        gJournal.push_back(nom);
        if (echoue) throw std::runtime_error("échec de " + nom);
    }
    std::string nom;
    bool echoue;
};

class TComposantTest : public TComponent {
public:
    explicit TComposantTest(std::string n, TComponent* owner = nullptr) : TComponent(owner), nom(std::move(n)) {}
    ~TComposantTest() override { gJournal.push_back(nom); }
    std::string nom;
};

class Collecteur : public ::testing::Test {
protected:
    void SetUp() override {
        gJournal.clear();
        gRapports.clear();
        SetRapportErreurDestruction([](const std::string& m) { gRapports.push_back(m); });
    }
    // The report function is shared by the process, so it is removed after each test.
    void TearDown() override { SetRapportErreurDestruction(nullptr); }
};

TEST_F(Collecteur, FreedSlotIsReusedAndEachObjectFreedOnce) {
    ComPtr<IGarbageCollector> gc = CreeGarbageCollector();
    TObjet *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    // New stores the object in the variable and returns the collector, which allows the chain.
    gc->New(a, new TObjet("1"))->New(b, new TObjet("2"))->New(c, new TObjet("3"));
    ASSERT_NE(b, nullptr);
    // Dispose frees at once and also clears the caller's variable.
    gc->Dispose(b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(gJournal, std::vector<std::string>{"2"});
    gc->New(d, new TObjet("4"));
    auto* impl = dynamic_cast<TGarbageCollector*>(gc.Get());
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->NombreEmplacements(), 3u); // the fourth went into the second's slot
    EXPECT_EQ(impl->NombreEmplacementsLibres(), 0u);
    LibereCollecteur(gc);
    EXPECT_EQ(gc, nullptr);
    // Last slot first: 3, then 4 (in slot 2), then 1.
    EXPECT_EQ(gJournal, (std::vector<std::string>{"2", "3", "4", "1"}));
    EXPECT_TRUE(gRapports.empty());
}

TEST_F(Collecteur, ObjectsFirstThenComponentsLastFirst) {
    ComPtr<IGarbageCollector> gc = CreeGarbageCollector();
    // Two ways to the same owner: k1 names the collector in its constructor, k2 is handed over by
    // New.
    auto* k1 = new TComposantTest("k1", gc->Safe());
    TComposantTest* k2 = nullptr;
    gc->New(k2, new TComposantTest("k2"));
    TObjet* o = nullptr;
    gc->New(o, new TObjet("o"));
    EXPECT_EQ(k1->Owner(), gc->Safe());
    EXPECT_EQ(k2->Owner(), gc->Safe());
    gc = nullptr; // last reference: the cleanup runs in the release
    EXPECT_EQ(gJournal, (std::vector<std::string>{"o", "k2", "k1"}));
}

TEST_F(Collecteur, ComponentAlreadyOwnedChangesNothing) {
    ComPtr<IGarbageCollector> gc = CreeGarbageCollector();
    auto* k = new TComposantTest("k", gc->Safe());
    // Guarding a component the collector already owns must not register it again, or it would be
    // counted twice.
    gc->Guard(k);
    gc->Guard(k);
    EXPECT_EQ(gc->Safe()->ComponentCount(), 1);
    // A component owned elsewhere moves to the collector.
    TComposantTest autre("autre");
    auto* k2 = new TComposantTest("k2", &autre);
    gc->Guard(k2);
    EXPECT_EQ(autre.ComponentCount(), 0);
    EXPECT_EQ(gc->Safe()->ComponentCount(), 2);
    gc->Dispose(k2);
    EXPECT_EQ(gc->Safe()->ComponentCount(), 1);
    LibereCollecteur(gc);
    // k2 went at Dispose and k with the collector. The stack component is destroyed after this
    // check, so its name is absent.
    EXPECT_EQ(gJournal, (std::vector<std::string>{"k2", "k"}));
}

TEST_F(Collecteur, FailuresAreGatheredAndRaisedOnce) {
    ComPtr<IGarbageCollector> gc = CreeGarbageCollector();
    TObjet *a = nullptr, *b = nullptr, *c = nullptr;
    gc->New(a, new TObjet("a", true))->New(b, new TObjet("b"))->New(c, new TObjet("c", true));
    try {
        LibereCollecteur(gc);
        FAIL() << "no error";
    } catch (const EErreursRegroupees& e) {
        // Messages follow the order of destruction, each ended by a line break: c, the last slot,
        // comes before a.
        EXPECT_EQ(std::string(e.what()), "échec de c\r\néchec de a\r\n");
    }
    // b lies between two failing objects and is freed all the same: one failure does not stop the
    // cleanup.
    EXPECT_EQ(gJournal, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(gc, nullptr);
}

TEST_F(Collecteur, FailuresInTheLastReleaseAreReported) {
    {
        // The last reference goes in the smart pointer's destructor, where an exception could not
        // be let out, so the error is reported instead of thrown.
        ComPtr<IGarbageCollector> gc = CreeGarbageCollector();
        TObjet* a = nullptr;
        gc->New(a, new TObjet("a", true));
    }
    ASSERT_EQ(gRapports.size(), 1u);
    EXPECT_EQ(gRapports[0], "échec de a\r\n");
}

TEST_F(Collecteur, OtherReferencesKeepTheObjects) {
    ComPtr<IGarbageCollector> gc = CreeGarbageCollector();
    ComPtr<IGarbageCollector> autre = gc;
    TObjet* a = nullptr;
    gc->New(a, new TObjet("a"));
    // Drops one of two references; the cleanup waits for the other.
    LibereCollecteur(gc);
    EXPECT_TRUE(gJournal.empty());
    autre = nullptr;
    EXPECT_EQ(gJournal, std::vector<std::string>{"a"});
}

TEST_F(Collecteur, FreedDirectlyWhileReferencedIsRefused) {
    ComPtr<IGarbageCollector> gc = CreeGarbageCollector();
    try {
        // A direct Free is refused with an exception while a reference is held.
        TComponent::Free(gc->Safe());
        FAIL() << "freed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "TGarbageCollector not freed correctly");
    }
    TObjet* a = nullptr;
    gc->New(a, new TObjet("a")); // still alive and usable
    LibereCollecteur(gc);
    EXPECT_EQ(gJournal, std::vector<std::string>{"a"});
}

TEST_F(Collecteur, ReferencedComponentSurvivesTheCleanupUntilItsLastReference) {
    ComPtr<IGarbageCollector> gc = CreeGarbageCollector();
    ComPtr<IGarbageCollector> interieur = CreeGarbageCollector();
    // The inner collector is now owned as a component by the outer one, while the test still holds
    // a reference to it.
    gc->Guard(dynamic_cast<TComponent*>(interieur.Get()));
    TObjet* a = nullptr;
    interieur->New(a, new TObjet("interieur"));
    try {
        LibereCollecteur(gc);
        FAIL();
    } catch (const EErreursRegroupees& e) {
        // The inner collector's refusal to be freed is gathered like any other failure.
        EXPECT_EQ(std::string(e.what()), "TGarbageCollector not freed correctly\r\n");
    }
    EXPECT_TRUE(gJournal.empty());
    // The last reference finally frees the inner collector, and its object with it.
    interieur = nullptr;
    EXPECT_EQ(gJournal, std::vector<std::string>{"interieur"});
}

TEST_F(Collecteur, DisposeOfAnUnknownObjectFreesIt) {
    ComPtr<IGarbageCollector> gc = CreeGarbageCollector();
    auto* x = new TObjet("x");
    gc->Dispose(x);
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(gJournal, std::vector<std::string>{"x"});
    TObjet* nul = nullptr;
    // Disposing of a null pointer does nothing.
    gc->Dispose(nul);
    LibereCollecteur(gc);
}

TEST(ExceptionSafe, SavesOnlyWhileHandling) {
    ComPtr<IExceptionSafe> es = CreeExceptionSafe();
    es->SaveException(); // nothing being handled
    EXPECT_NO_THROW(es->Leve());
    try {
        throw std::runtime_error("un");
    } catch (...) {
        es->SaveException();
    }
    try {
        throw 3;
    } catch (...) {
        es->SaveException(); // not of the exception family
    }
    // The thrown int left no trace, and the first message was kept.
    EXPECT_EQ(es->Messages(), "un\r\n");
    EXPECT_THROW(es->Leve(), EErreursRegroupees);
}

} // namespace
