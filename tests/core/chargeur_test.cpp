/*
 * Runs a loader of shared libraries against small fixture libraries from the build folder:
 * loading, lookup by name, creating objects through exported functions, exact error texts and
 * unloading order. The first four tests each own a loader, and the last goes through the
 * process-wide one. Fixtures announce their unloading through a callback that appends to a global
 * list, so a test of the order clears that list and hands the callback to each library after
 * loading it.
 */
#include "../chemins_construction.h"
#include "core/program/chargeinterface.h"
#include "tests/core/demarrage_processus.h"
#include "tests/core/fixtures/fixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fstream>

namespace {
// The trailing slash is needed: file names are appended directly to this folder.
const std::string kDossier = std::string(CheminConstruction()) + "/tests/fixtures/core/";
std::string Fixture(const std::string& nom) {
    return kDossier + "libfixture_" + nom + ".so";
}

std::vector<std::string> gDecharges;
// Called while a library is going away, so the name is copied into a string rather than kept as a
// pointer.
extern "C" void NoteDechargement(const char* nom) {
    gDecharges.emplace_back(nom);
}

// Gives the loaded fixture our unload journal.
void Journal(TChargement_Interface& c, const std::string& nom) {
    const int i = c.IndexDLL(Fixture(nom));
    // A failed ASSERT leaves this helper only; the calling test carries on.
    ASSERT_GE(i, 0);
    // Handles and names share the same index in the loader's lists.
    auto f = reinterpret_cast<void (*)(TJournalFixture)>(
        dlsym(c.Tab_HandleDLL()[static_cast<size_t>(i)], "FixtureJournal"));
    ASSERT_NE(f, nullptr);
    f(&NoteDechargement);
}

// Asks the library which application handle it was given. The result -2 means it lacks the query
// function, which stays distinct from the -1 expected of a library that was never given a handle.
// The library must already be loaded, because the index is used as it comes.
intptr_t HandleRecu(TChargement_Interface& c, const std::string& nom) {
    const int i = c.IndexDLL(Fixture(nom));
    auto f =
        reinterpret_cast<intptr_t (*)()>(dlsym(c.Tab_HandleDLL()[static_cast<size_t>(i)], "FixtureHandle"));
    return f ? f() : -2;
}

// An object without IFixture gives an empty string, so the comparison with a name fails normally.
std::string NomDe(const ComPtr<IUnknown>& u) {
    ComPtr<IFixture> f = u.As<IFixture>();
    std::string nom;
    if (f) f->Get_Nom(&nom);
    return nom;
}

// Returns the text of the EOleSysError raised by the action, after checking its code. Another
// exception type passes through and fails the test, and the marker text shows that nothing was
// raised.
std::string Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode, CODE_ERREUR);
        return e.what();
    }
    return "(rien levé)";
}

TEST(Chargeur, ChargeUneFoisQuelleQueSoitLaCasse) {
    TChargement_Interface c;
    c.HandleApplication = 0x5A5A;
    c.Charge(Fixture("complete"), "Fct_Create", false);
    // The whole path is upper-cased, folder included. Where file names are case-sensitive no such
    // file exists, so the second Charge can succeed only by matching the entry already held.
    std::string majuscules = Fixture("complete");
    for (char& ch : majuscules)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    c.Charge(majuscules, "Fct_Create", false);
    ASSERT_EQ(c.Tab_NomDLL().size(), 1u);
    // The spelling of the first load is the one kept.
    EXPECT_EQ(c.Tab_NomDLL()[0], Fixture("complete"));
    EXPECT_EQ(HandleRecu(c, "complete"), 0x5A5A);

    // Found by either case, by the remembered function or by another export.
    ComPtr<IUnknown> a, b, d;
    c.Create(a.Put(), majuscules, "");
    c.Create(b.Put(), "", "");
    c.Create(d.Put(), Fixture("complete"), "Autre_Create");
    EXPECT_EQ(NomDe(a), "complete");
    EXPECT_EQ(NomDe(b), "complete");
    EXPECT_EQ(NomDe(d), "complete");

    // A blank name does nothing; creating from a library never loaded leaves the out-parameter alone.
    c.Charge("  \t", "Fct_Create", false);
    EXPECT_EQ(c.Tab_NomDLL().size(), 1u);
    // A recognisable non-null value that is never dereferenced: even a write of null by Create
    // would show.
    IUnknown* temoin = reinterpret_cast<IUnknown*>(0x1);
    c.Create(&temoin, Fixture("sans_handle"), "");
    EXPECT_EQ(temoin, reinterpret_cast<IUnknown*>(0x1));
    a = nullptr;
    b = nullptr;
    d = nullptr;
}

TEST(Chargeur, MessagesExacts) {
    TChargement_Interface c;
    TDossierTemporaire tmp;
    const std::string absent = tmp / "libAbsente.so";
    EXPECT_EQ(Message([&] { c.Charge(absent, "Fct_Create", false); }),
              "Erreur DLL " + absent + " inexistante");

    // Not a library at all, and a library whose references cannot be resolved.
    const std::string texte = tmp / "libTexte.so";
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // Charge reads it.
    std::ofstream(texte) << "pas une bibliothèque\n";
    EXPECT_EQ(Message([&] { c.Charge(texte, "Fct_Create", false); }),
              "Erreur de Chargement de la DLL \r\n" + texte);
    EXPECT_EQ(Message([&] { c.Charge(Fixture("non_resolue"), "Fct_Create", false); }),
              "Erreur de Chargement de la DLL \r\n" + Fixture("non_resolue"));
    EXPECT_TRUE(c.Tab_NomDLL().empty()) << "un échec ne change pas les listes";

    // The missing export is reported at Create, with the name given to Create (empty here).
    c.Charge(Fixture("sans_create"), "Fct_Create", false);
    ASSERT_EQ(c.Tab_NomDLL().size(), 1u);
    ComPtr<IUnknown> u;
    EXPECT_EQ(Message([&] { c.Create(u.Put(), Fixture("sans_create"), ""); }),
              "Erreur de Chargement de la fonction  \r\n dans la DLL \r\n" + Fixture("sans_create"));
    // An empty library name means the last one loaded, and the message still gives its full path.
    EXPECT_EQ(Message([&] { c.Create(u.Put(), "", "Introuvable"); }),
              "Erreur de Chargement de la fonction Introuvable \r\n dans la DLL \r\n" +
                  Fixture("sans_create"));
    // Loaded without remembering a function: only a named export creates.
    c.Charge(Fixture("complete"), "Fct_Create", true);
    EXPECT_EQ(Message([&] { c.Create(u.Put(), Fixture("complete"), ""); }),
              "Erreur de Chargement de la fonction  \r\n dans la DLL \r\n" + Fixture("complete"));
    c.Create(u.Put(), Fixture("complete"), "Fct_Create");
    EXPECT_EQ(NomDe(u), "complete");
    // Emptied here so that finding u empty after the failed creation below proves something.
    u = nullptr;

    // A creation function that fails gives the same message.
    c.Charge(Fixture("create_echoue"), "Fct_Create", false);
    EXPECT_EQ(Message([&] { c.Create(u.Put(), "", ""); }),
              "Erreur de Chargement de la fonction  \r\n dans la DLL \r\n" + Fixture("create_echoue"));
    EXPECT_FALSE(u);
    // sans_create, complete and create_echoue: a failed creation does not remove its library from
    // the list.
    EXPECT_EQ(c.Tab_NomDLL().size(), 3u);
}

TEST(Chargeur, SetHandleEXE) {
    TChargement_Interface c;
    c.HandleApplication = static_cast<intptr_t>(0x7F00DEAD);
    c.Charge(Fixture("complete"), "Fct_Create", false);
    // Read straight after Charge with no Create between, so it is loading that passes the handle
    // on.
    EXPECT_EQ(HandleRecu(c, "complete"), static_cast<intptr_t>(0x7F00DEAD));
    // Without the export, the library loads normally; a failing one is ignored.
    c.Charge(Fixture("sans_handle"), "Fct_Create", false);
    EXPECT_EQ(HandleRecu(c, "sans_handle"), -1);
    c.Charge(Fixture("handle_echoue"), "Fct_Create", false);
    // The library did receive the value although its function reported failure, and it stays
    // loaded.
    EXPECT_EQ(HandleRecu(c, "handle_echoue"), static_cast<intptr_t>(0x7F00DEAD));
    ASSERT_EQ(c.Tab_NomDLL().size(), 3u);
    ComPtr<IUnknown> u;
    // With three libraries loaded, both empty names select the last one and its remembered
    // function.
    c.Create(u.Put(), "", "");
    EXPECT_EQ(NomDe(u), "handle_echoue");
}

TEST(Chargeur, DechargementEnOrdreInverse) {
    gDecharges.clear();
    {
        TChargement_Interface c;
        for (const char* nom : {"complete", "sans_handle", "sans_create", "handle_echoue"}) {
            c.Charge(Fixture(nom), "Fct_Create", false);
            Journal(c, nom);
        }
        // The name to unload is also matched without regard to case; the next call, for a library
        // never loaded, does nothing.
        c.Decharge(Fixture("SANS_CREATE").replace(0, kDossier.size(), kDossier));
        c.Decharge(kDossier + "libPasChargee.so");
        EXPECT_EQ(gDecharges, std::vector<std::string>{"sans_create"});
        // sans_create is already gone, so the other three follow, last loaded first.
        c.DechargeAll();
        EXPECT_EQ(gDecharges,
                  (std::vector<std::string>{"sans_create", "handle_echoue", "sans_handle", "complete"}));
        EXPECT_TRUE(c.Tab_NomDLL().empty());
        // With nothing loaded, both calls must simply return.
        c.DechargeAll();
        c.DechargeLast();

        c.Charge(Fixture("complete"), "Fct_Create", false);
        c.Charge(Fixture("sans_handle"), "Fct_Create", false);
        // The libraries were loaded anew, so they are given the callback again.
        Journal(c, "complete");
        Journal(c, "sans_handle");
        gDecharges.clear();
        c.DechargeLast();
        EXPECT_EQ(gDecharges, std::vector<std::string>{"sans_handle"});
        // Freeing the loader unloads what is left.
    }
    EXPECT_EQ(gDecharges, (std::vector<std::string>{"sans_handle", "complete"}));
}

TEST(Chargeur, CoChargeInterfaceDuProcessus) {
    gDecharges.clear();
    // The handle is set before Charge because loading is when a library receives it.
    CoChargeInterface::SetHandleApplication(0x42);
    CoChargeInterface::Charge(Fixture("complete"));
    CoChargeInterface::Charge(Fixture("sans_handle"));
    TChargement_Interface* c = CoChargeInterface::Chargement();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(HandleRecu(*c, "complete"), 0x42);
    Journal(*c, "complete");
    Journal(*c, "sans_handle");
    ComPtr<IUnknown> u;
    CoChargeInterface::Create(u.Put(), Fixture("COMPLETE").replace(0, kDossier.size(), kDossier));
    EXPECT_EQ(NomDe(u), "complete");
    // Released before unloading, since the object's code lives in the library.
    u = nullptr;
    CoChargeInterface::DechargeAll();
    EXPECT_EQ(gDecharges, (std::vector<std::string>{"sans_handle", "complete"}));
    // The handle belongs to the whole process, so it is put back to zero for whatever runs next.
    CoChargeInterface::SetHandleApplication(0);
}
} // namespace
