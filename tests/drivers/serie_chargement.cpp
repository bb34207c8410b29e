// Loading of the instrument driver libraries from a drivers folder.
#include "core/program/chargeinterface.h"
#include "serie_banc.h"

#include <unistd.h>

namespace {
// The index passed to DLLAppareil_Ex counts within the category, so the loop bound must come from
// the same category. An empty one selects every entry.
std::vector<std::string> Marques(const TGestionDLLAppareil& g, const std::string& categories) {
    std::vector<std::string> r;
    for (int i = 0; i < g.NombreAppareil(categories); ++i)
        r.push_back(g.DLLAppareil_Ex(i, categories)->NomCourAppareil());
    return r;
}
} // namespace

using ChargementPilotes = BancPilotesSerie;

// The first library fails on its third part, 0 against 1. A version equal to the minimum is
// accepted, and 5.1 passes with only two parts because its second already exceeds 0.
TEST_F(ChargementPilotes, VersionsComparedPartByPartAgainstTheMinimum) {
    Ajouter("a_trop_vieux", "version=5.0.0.9\nmarque=A\nmodele=0");
    Ajouter("b_recent", "version=5.0.10.0\nmarque=B\nmodele=1");
    Ajouter("c_minimum", "version=5.0.1.0\nmarque=C\nmodele=2");
    Ajouter("d_court", "version=5.1\nmarque=D\nmodele=3");
    TGestionDLLAppareil g("Fct_Create", dossier_);
    g.ChargerLesDLLAppareils("5.0.1.0");
    EXPECT_EQ(Marques(g, ""), (std::vector<std::string>{"B 1", "C 2", "D 3"}));
    ASSERT_NE(g.DLLAppareil(0), nullptr);
    EXPECT_EQ(g.DLLAppareil(0)->FVersion, "5.0.10.0");
    EXPECT_EQ(g.DLLAppareil(0)->FIDF, "{00000000-0000-0000-0000-000000000001}");
    // Index 3 is one past the end; like -1, it gives null instead of raising.
    EXPECT_EQ(g.DLLAppareil(3), nullptr);
    EXPECT_EQ(g.DLLAppareil(-1), nullptr);
    // A library that is too old is left out without being reported as a refusal.
    EXPECT_TRUE(g.Refus().empty());
}

TEST_F(ChargementPilotes, FaultyLibrariesAreSkippedSilently) {
    Ajouter("a_sans_create", "version=5.0.1.0", "PiloteEssaiSansCreate");
    Ajouter("b_sans_version", "version=5.0.1.0", "PiloteEssaiSansVersion");
    // This setting makes the library's creation function raise, after it has been loaded and has
    // logged its call.
    Ajouter("c_create_leve", "version=5.0.1.0\nechec=create");
    std::ofstream(dossier_ + "/libd_texte.so") << "pas une bibliothèque";
    // Not writable by others, so its content is what keeps it out rather than its permissions.
    chmod((dossier_ + "/libd_texte.so").c_str(), 0644);
    Ajouter("e_bon", "version=5.0.1.0\nmarque=E\nmodele=5");
    Ajouter("f_autre_extension", "version=5.0.1.0");
    // A working driver apart from its extension.
    std::filesystem::rename(dossier_ + "/libf_autre_extension.so", dossier_ + "/libf_autre_extension.dll");
    TGestionDLLAppareil g("Fct_Create", dossier_);
    g.ChargerLesDLLAppareils("5.0.1.0");
    EXPECT_EQ(Marques(g, ""), (std::vector<std::string>{"E 5"}));
    // The throwing creation ran, and its library is unloaded again.
    const auto journal = Journal();
    // The two calls are those of c_create_leve and e_bon.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Fct_Create"), 2);
    // An index of -1 means the library is not among the loaded ones.
    EXPECT_EQ(CoChargeInterface::Chargement()->IndexDLL(dossier_ + "/libc_create_leve.so"), -1);
    EXPECT_TRUE(g.Refus().empty());
}

TEST_F(ChargementPilotes, EntriesServedByCategoryIgnoringCase) {
    Ajouter("a", "categorie=Oscilloscope\nmarque=A\nmodele=1");
    Ajouter("b", "categorie=Spectrophotomètre\nmarque=B\nmodele=2\ntype=Spectro");
    Ajouter("c", "categorie=oscilloscope\nmarque=C\nmodele=3");
    TGestionDLLAppareil g("Fct_Create", dossier_);
    g.ChargerLesDLLAppareils("5.0.1.0");
    EXPECT_EQ(g.NombreAppareil(""), 3);
    EXPECT_EQ(g.NombreAppareil("OSCILLOSCOPE"), 2);
    EXPECT_EQ(Marques(g, "OSCILLOSCOPE"), (std::vector<std::string>{"A 1", "C 3"}));
    // Entry 1 of the category is entry 2 of the whole list, as the spectrophotometer between them
    // is not counted.
    EXPECT_EQ(g.DLLAppareil_Ex(1, "Oscilloscope")->NomCourAppareil(), "C 3");
    EXPECT_EQ(g.DLLAppareil_Ex(2, "Oscilloscope"), nullptr);
    EXPECT_EQ(g.DLLAppareil_Ex(-1, ""), nullptr);
    // Several categories may be given, one per line. The È matching è shows that ignoring case
    // also covers accented letters.
    EXPECT_EQ(Marques(g, "SPECTROPHOTOMÈTRE\r\nAutre"), (std::vector<std::string>{"B 2"}));
    // The full name puts the type in front of the short one.
    EXPECT_EQ(g.DLLAppareil_Ex(0, "Spectrophotomètre")->NomCompletAppareil(), "Spectro B 2");
}

TEST_F(ChargementPilotes, WritableFilesFoldersAndEscapingLinksRefused) {
    Ajouter("a_bon", "marque=A\nmodele=1");
    const std::string modifiable = Ajouter("b_modifiable", "marque=B\nmodele=2");
    // 0775 lets the group write, which is enough for a refusal.
    chmod(modifiable.c_str(), 0775);
    // A link to a library outside the folder, and one inside it.
    const std::string dehors = racine_ + "/libdehors.so";
    std::filesystem::copy_file(CheminPiloteEssai(), dehors);
    chmod(dehors.c_str(), 0755);
    std::filesystem::create_symlink(dehors, dossier_ + "/libc_lien_dehors.so");
    std::filesystem::create_symlink(dossier_ + "/liba_bon.so", dossier_ + "/libd_lien_dedans.so");
    {
        // The inner block destroys this manager before the folder's permissions change for the
        // second one.
        TGestionDLLAppareil g("Fct_Create", dossier_);
        g.ChargerLesDLLAppareils("5.0.1.0");
        // The inner link names the same library: loaded once.
        EXPECT_EQ(Marques(g, ""), (std::vector<std::string>{"A 1"}));
        // The duplicate link is not a refusal: only the writable file and the outward link are
        // listed, in the order of their names.
        ASSERT_EQ(g.Refus().size(), 2u);
        EXPECT_NE(g.Refus()[0].find("libb_modifiable.so"), std::string::npos);
        EXPECT_NE(g.Refus()[1].find("libc_lien_dehors.so"), std::string::npos);
    }
    // A folder open to writing rules out everything in it, even a_bon, and is reported once rather
    // than for each library.
    chmod(dossier_.c_str(), 0777);
    TGestionDLLAppareil g("Fct_Create", dossier_);
    g.ChargerLesDLLAppareils("5.0.1.0");
    EXPECT_EQ(g.Nombre(), 0);
    ASSERT_EQ(g.Refus().size(), 1u);
    chmod(dossier_.c_str(), 0755);
}

// A missing folder must not raise: the program simply has no instruments to offer.
TEST_F(ChargementPilotes, MissingFolderGivesAnEmptyList) {
    TGestionDLLAppareil g("Fct_Create", racine_ + "/absent");
    g.ChargerLesDLLAppareils("5.0.1.0");
    EXPECT_EQ(g.Nombre(), 0);
    EXPECT_EQ(g.NombreAppareil(""), 0);
}
