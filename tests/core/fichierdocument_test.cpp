// The native document file: saving through a new file that replaces the old one only when complete,
// reading UTF-16 and older ANSI documents, and the checks of a document's recorded card and sensors.
#include "core/program/document/fichierdocument.h"

#include "core/base/xml/fichierblocs.h"
#include "core/base/xml/sortiexml.h"
#include "shared/ecriturefichier.h"
#include "shared/safecall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace fichierdocument;

namespace {

// Checks that saving a document replaces it whole or leaves it as it was, and that reading, block
// control and the card check give fixed results. The fixture gives each test a fresh folder and
// one document name in it. Most tests save through Enregistre with a writer built by Ecrit, then
// compare the text read back by Texte and the folder's listing from Contenu, which would show a
// forgotten temporary or ".bak" file. The tests of interrupted saves do the save in a child
// process, so that a kill ends the child and the parent can inspect the disk.
class FichierDocument : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        // The folder is emptied first, since an earlier run with the same id may have been stopped
        // before TearDown.
        dossier = fs::temp_directory_path() / ("pirox-doc-" + std::to_string(::getpid()));
        fs::remove_all(dossier);
        fs::create_directories(dossier);
        nom = (dossier / "mesures.pirox").string();
    }
    void TearDown() override {
        // A test may end while the folder is still read-only, and its entries could not be deleted
        // then.
        fs::permissions(dossier, fs::perms::owner_all);
        fs::remove_all(dossier);
    }
    std::vector<std::string> Contenu() const {
        std::vector<std::string> r;
        for (auto& e : fs::directory_iterator(dossier)) r.push_back(e.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted to be comparable with a
        // literal list.
        std::sort(r.begin(), r.end());
        return r;
    }
    // Reads the document back and checks on the way that it was not taken for an ANSI one. A
    // failed read is reported here and gives whatever text Lit left, so callers only compare the
    // result.
    std::string Texte() const {
        std::string t;
        bool ansi = false;
        EXPECT_TRUE(Lit(nom, t, ansi));
        EXPECT_FALSE(ansi);
        return t;
    }
    // Builds a writer for Enregistre, which calls it with the name of the file to fill. The text
    // is captured by copy, because the argument is often a temporary. The first call passes true
    // to begin the file and the second passes false to add to it, so "x" gives
    // <BLOC-A>x</BLOC-A><BLOC-B/>.
    static std::function<void(const std::string&)> Ecrit(const std::string& t) {
        return [t](const std::string& f) {
            fichierblocs::EcritFichier(f, {"<BLOC-A>" + t + "</BLOC-A>"}, true);
            fichierblocs::EcritFichier(f, {"<BLOC-B/>"}, false);
        };
    }

    fs::path dossier;
    std::string nom;
};

} // namespace

TEST_F(FichierDocument, SaveCreatesThenReplacesLeavingNothingElse) {
    Enregistre(nom, Ecrit("premier"));
    EXPECT_EQ(Texte(), "<BLOC-A>premier</BLOC-A><BLOC-B/>");
    EXPECT_EQ(Contenu(), std::vector<std::string>{"mesures.pirox"});
    // Saving puts a new file in place of the old one, so the mode has to be carried over. Group
    // read without read for others is set explicitly, to have a known mode to compare with.
    fs::permissions(nom, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The accented letter also checks that text outside ASCII survives the round trip.
    Enregistre(nom, Ecrit("second é"));
    EXPECT_EQ(Texte(), "<BLOC-A>second é</BLOC-A><BLOC-B/>");
    EXPECT_EQ(Contenu(), std::vector<std::string>{"mesures.pirox"});
    // The file keeps its permissions.
    EXPECT_EQ(fs::status(nom).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FichierDocument, FailedSaveLeavesThePreviousDocument) {
    Enregistre(nom, Ecrit("bon"));
    try {
        // The writer fails after its first block, when a partly filled file already exists, so the
        // test covers the removal of that file as well as the report of the error.
        Enregistre(nom, [](const std::string& f) {
            fichierblocs::EcritFichier(f, {"<BLOC-A>moitié"}, true);
            throw std::runtime_error("disque plein");
        });
        FAIL() << "no error";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode, CODE_ERREUR);
        // The text of the writer's exception does not reach the message: a runtime_error saying
        // the disk is full is not taken as proof of a system failure.
        EXPECT_STREQ(e.what(), "Erreur lors de l'enregistrement.");
    }
    EXPECT_EQ(Texte(), "<BLOC-A>bon</BLOC-A><BLOC-B/>");
    EXPECT_EQ(Contenu(), std::vector<std::string>{"mesures.pirox"});
}

// A failed save names its cause, the failed system call's or the last failed write's, after the
// message callers know; a failure the system did not cause keeps the message alone.
TEST_F(FichierDocument, FailedSaveNamesItsCause) {
    const std::string message = "Erreur lors de l'enregistrement.";
    // Writes that reach a device with no room, as on a full disk.
    static int plein = -1;
    // Linux fails each write to this device with ENOSPC, which gives the error of a full disk
    // without filling one. The variable is static so that the lambda below can use it without a
    // capture.
    plein = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (plein < 0) GTEST_SKIP() << "no /dev/full";
    // Ignores the descriptor it is given and sends the bytes to the full device, so the failure
    // carries a genuine errno.
    const TPiroxEcritureHook disquePlein = [](int, const void* o, unsigned long n) -> long {
        return static_cast<long>(::write(plein, o, n));
    };
    struct TCas {
        const char* quoi;
        std::string fichier;
        TPiroxEcritureHook ecriture;
        std::function<void(const std::string&)> ecrire;
        std::string attendu;
    } cas[] = {
        {"blocks on a full disk", nom, disquePlein, Ecrit("x"), message + " Cause : plus de place sur le disque."},
        {"streamed on a full disk", nom, disquePlein,
         [](const std::string& f) {
             // This case writes 1 << 20 = 1048576 characters through the stream class, a different
             // route to the disk from the block writer's, and the same cause is expected.
             TSortieXML s(f, true);
             s.Texte() = std::string(1 << 20, 'x');
             s.Termine();
         },
         message + " Cause : plus de place sur le disque."},
        // The write's failure reported by another error, as a library's call hands it back.
        {"told by another error", nom, disquePlein,
         [](const std::string& f) {
             try {
                 fichierblocs::EcritFichier(f, {"<BLOC-A>"}, true);
             } catch (const std::exception& e) {
                 throw std::runtime_error(e.what());
             }
         },
         message + " Cause : plus de place sur le disque."},
        {"folder absent", (dossier / "absent" / "x.pirox").string(), nullptr, Ecrit("x"),
         message + " Cause : dossier inexistant."},
        {"writer's own failure", nom, nullptr,
         [](const std::string& f) {
             fichierblocs::EcritFichier(f, {"<BLOC-A>"}, true);
             throw std::runtime_error("refus");
         },
         message},
    };
    // Saved before the first hook is installed, otherwise this write would fail too. It is the
    // document that must survive all the cases.
    Enregistre(nom, Ecrit("bon"));
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // The last two cases pass a null hook, so their failures come from the folder and from the
        // writer, not from the writes.
        PiroxSetEcritureHook(c.ecriture);
        try {
            Enregistre(c.fichier, c.ecrire);
            // ADD_FAILURE lets the function go on to the line that removes the hook. FAIL would
            // return at once and leave the failing writes installed for the tests that follow.
            ADD_FAILURE() << "no error";
        } catch (const EOleSysError& e) {
            EXPECT_EQ(e.ErrorCode, CODE_ERREUR);
            EXPECT_EQ(std::string(e.what()), c.attendu);
        }
        // Removed before the next case and before the checks, whatever the outcome of the save.
        PiroxSetEcritureHook(nullptr);
        EXPECT_EQ(Texte(), "<BLOC-A>bon</BLOC-A><BLOC-B/>");
        EXPECT_EQ(Contenu(), std::vector<std::string>{"mesures.pirox"});
    }
    ::close(plein);
}

TEST_F(FichierDocument, SaveIntoReadOnlyFolderFailsCleanly) {
    // Root is not held back by the folder's mode, so the save would succeed and the test would
    // prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    Enregistre(nom, Ecrit("bon"));
    // Only the folder loses its write permission, not the file. That is enough to refuse the save,
    // because replacing the document needs a new entry in its folder.
    fs::permissions(dossier, fs::perms::owner_read | fs::perms::owner_exec);
    try {
        Enregistre(nom, Ecrit("nouveau"));
        ADD_FAILURE() << "no error";
    } catch (const EOleSysError& e) {
        EXPECT_STREQ(e.what(), "Erreur lors de l'enregistrement. Cause : accès refusé.");
    }
    fs::permissions(dossier, fs::perms::owner_all);
    EXPECT_EQ(Texte(), "<BLOC-A>bon</BLOC-A><BLOC-B/>");
    EXPECT_EQ(Contenu(), std::vector<std::string>{"mesures.pirox"});
}

TEST_F(FichierDocument, OlderAnsiDocumentsAreConverted) {
    // The single byte E9 is é in the ANSI code page. Followed by "<" it cannot be UTF-8, so the
    // reader has to convert it.
    std::ofstream(nom, std::ios::binary) << "<BLOC-A>caf\xe9</BLOC-A>";
    std::string t;
    bool ansi = false;
    // The function passed last is run for an ANSI document. The "+" it adds shows in the expected
    // text that it was called.
    ASSERT_TRUE(Lit(nom, t, ansi, [](std::string& s) { s += "+"; }));
    EXPECT_TRUE(ansi);
    EXPECT_EQ(t, "<BLOC-A>café</BLOC-A>+");
    // A missing file makes Lit return false, without an exception.
    EXPECT_FALSE(Lit((dossier / "absent.pirox").string(), t, ansi));
}

TEST_F(FichierDocument, SaveThroughALinkWritesTheFileItNamesAndKeepsTheLink) {
    // Each link, relative or absolute, chained or naming no file yet: the file it names ends up
    // holding the new version, the link stays a link, and nothing else is left in either folder.
    const fs::path ailleurs = dossier / "ailleurs";
    fs::create_directories(ailleurs);
    const std::string cible = (ailleurs / "vrai.pirox").string();
    struct Cas {
        const char* quoi;
        std::vector<std::pair<std::string, std::string>> liens; // link, what it holds (first one opened)
        // When false, the last link names a file that does not exist, and the save has to create
        // it there without replacing the link.
        bool cibleExiste;
    };
    const std::vector<Cas> cas = {
        {"absolute link", {{"lien.pirox", cible}}, true},
        {"relative link", {{"lien.pirox", "ailleurs/vrai.pirox"}}, true},
        {"link to a link", {{"lien.pirox", "lien2.pirox"}, {"lien2.pirox", cible}}, true},
        {"dangling link", {{"lien.pirox", "ailleurs/vrai.pirox"}}, false},
        {"link to a dangling link", {{"lien.pirox", "lien2.pirox"}, {"lien2.pirox", cible}}, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // Each case starts from an empty tree, since the links and the target of the previous one
        // would change the counts below.
        fs::remove_all(dossier);
        fs::create_directories(ailleurs);
        if (c.cibleExiste) Enregistre(cible, Ecrit("ancien"));
        for (const auto& [lien, vers] : c.liens) fs::create_symlink(vers, dossier / lien);
        const std::string lien = (dossier / c.liens.front().first).string();
        // An absolute last link gives its own text. A relative one is resolved from the folder
        // that holds the link: "ailleurs/vrai.pirox" becomes that path under dossier, not under
        // the current directory.
        EXPECT_EQ(CibleLiens(lien), fs::path(c.liens.back().second).is_absolute()
                                        ? cible
                                        : (dossier / c.liens.back().second).string());
        const TIdentiteFichier id = Enregistre(lien, Ecrit("nouveau"));
        for (const auto& [l, vers] : c.liens) {
            EXPECT_TRUE(fs::is_symlink(dossier / l)) << l;
            // The text of each link is compared too, because a link rewritten to another path
            // would still be a link.
            EXPECT_EQ(fs::read_symlink(dossier / l).string(), vers);
        }
        std::string t;
        bool ansi = false;
        ASSERT_TRUE(Lit(cible, t, ansi));
        EXPECT_EQ(t, "<BLOC-A>nouveau</BLOC-A><BLOC-B/>");
        // The identity returned by the save must match the one obtained through the link, or the
        // next save would take the file for one changed by another program.
        EXPECT_TRUE(id == TIdentiteFichier::DuNom(lien));
        // The target must be alone in its folder: the temporary file and the ".bak" are gone from
        // there too.
        EXPECT_EQ(std::distance(fs::directory_iterator(ailleurs), fs::directory_iterator()), 1);
        // The folder holds the links and the subfolder "ailleurs", hence the 1 added: two chained
        // links make 3 entries.
        EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(dossier), fs::directory_iterator())),
                  c.liens.size() + 1);
    }
    // A loop of links is refused, nothing written.
    fs::remove_all(dossier);
    fs::create_directories(dossier);
    fs::create_symlink("b.pirox", dossier / "a.pirox");
    fs::create_symlink("a.pirox", dossier / "b.pirox");
    EXPECT_THROW(Enregistre((dossier / "a.pirox").string(), Ecrit("x")), EOleSysError);
    EXPECT_EQ(Contenu(), (std::vector<std::string>{"a.pirox", "b.pirox"}));
}

TEST_F(FichierDocument, AFileChangedByAnotherProgramIsReplacedOnlyWhenTheUserSaysSo) {
    // The identity of the file as this program last saw it. A later save compares it with the file
    // on disk to detect a change made meanwhile.
    const TIdentiteFichier lu = Enregistre(nom, Ecrit("lu"));
    EXPECT_TRUE(lu == TIdentiteFichier::DuNom(nom));
    // Unchanged: saved without a question, the identity following each save.
    int questions = 0;
    // The comma expression counts the question and then answers it: true means replace. A count of
    // 0 shows that the save went through without asking.
    TIdentiteFichier id = Enregistre(nom, Ecrit("mien 1"), &lu, [&] { return ++questions, true; });
    EXPECT_EQ(questions, 0);
    // The identity must come from the previous save. Passing lu again would raise the question, as
    // that save already put another file under the name.
    id = Enregistre(nom, Ecrit("mien 2"), &id, [&] { return ++questions, true; });
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(Texte(), "<BLOC-A>mien 2</BLOC-A><BLOC-B/>");
    // Each way another program changes it: its own save (a new file, even of the same size and
    // time), a write in place, a file put back in its place.
    struct Cas {
        const char* quoi;
        std::function<void()> change;
    };
    const std::vector<Cas> cas = {
        {"another program's save", [&] { Enregistre(nom, Ecrit("autre 2")); }},
        {"same size and time, another file",
         [&] {
             // Taken before the other save, to put the old access and modification times back
             // afterwards. "autr 2" has the 6 characters of "mien 2", so neither size nor
             // modification time tells the two files apart.
             struct stat st {};
             ::stat(nom.c_str(), &st);
             Enregistre(nom, Ecrit("autr 2"));
             const struct timespec t[2] = {st.st_atim, st.st_mtim};
             ::utimensat(AT_FDCWD, nom.c_str(), t, 0);
         }},
        {"written in place", [&] { fichierblocs::EcritFichier(nom, {"<BLOC-A>autre</BLOC-A>"}, false); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // Gives each case a fresh identity, so that the question can only come from the change
        // made next.
        id = Enregistre(nom, Ecrit("mien 2"));
        c.change();
        const std::string autre = Texte();
        // Without a real change on disk the rest of the case would prove nothing, so the case
        // stops here.
        ASSERT_NE(autre, "<BLOC-A>mien 2</BLOC-A><BLOC-B/>");
        // Not to be replaced: the other program's version stays, nothing left behind.
        questions = 0;
        // A refusal ends the save with an exception of its own type, which callers can tell from a
        // failed write. The assignment to id is not part of this call, so id still describes the
        // file before the change.
        EXPECT_THROW(Enregistre(nom, Ecrit("mien 3"), &id, [&] { return ++questions, false; }), EFichierModifie);
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(Texte(), autre);
        EXPECT_EQ(Contenu(), std::vector<std::string>{"mesures.pirox"});
        // To be replaced.
        id = Enregistre(nom, Ecrit("mien 3"), &id, [&] { return ++questions, true; });
        // The counter was not reset after the refusal: one question for the refused save and one
        // for this one make 2.
        EXPECT_EQ(questions, 2);
        EXPECT_EQ(Texte(), "<BLOC-A>mien 3</BLOC-A><BLOC-B/>");
        EXPECT_TRUE(id == TIdentiteFichier::DuNom(nom));
    }
    // A file deleted meanwhile is simply written again.
    fs::remove(nom);
    questions = 0;
    // The answer would be no, so the save can only succeed if the question is not asked. There is
    // no other version to protect once the file is gone.
    Enregistre(nom, Ecrit("mien 4"), &id, [&] { return ++questions, false; });
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(Texte(), "<BLOC-A>mien 4</BLOC-A><BLOC-B/>");
}

TEST(FichierDocumentChemins, WorkingFolder) {
    const std::string tmp = fs::temp_directory_path().string();
    // The document's own folder is taken when it exists. The next two calls give no document, then
    // a folder that does not exist, and the choice falls to the second argument and finally to the
    // third.
    EXPECT_EQ(CheminDeTravail(tmp + "/doc.pirox", "/nulle/part", "/prog"), tmp);
    EXPECT_EQ(CheminDeTravail("", tmp, "/prog"), tmp);
    EXPECT_EQ(CheminDeTravail("/nulle/part/doc.pirox", "/nulle/part", "/prog"), "/prog");
}

TEST(FichierDocumentCapteurs, RecordedList) {
    struct Cas {
        std::string liste;
        // The identifiers expected from the first slot on. The trailing 0 in the shorter lists
        // checks that a slot with no line stays at zero. In the third list "abc" counts as 0 and
        // the blanks around 7 are dropped.
        std::vector<int32_t> debut;
        // Expected to be set by a value such as 65537, and not by small or negative ones such as 7
        // or -3.
        bool cpt;
    } cas[] = {
        {"", {0, 0}, false},
        {"0\r\n-3\r\n", {0, -3, 0}, false},
        {"1\r\nabc\r\n 7 \r\n65537", {1, 0, 7, 65537, 0}, true},
        {"0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n5", {0}, false}, // the 17th line is not taken
    };
    for (const Cas& c : cas) {
        const TCapteursFichier f = TCapteursFichier::Depuis(c.liste);
        for (size_t i = 0; i < c.debut.size(); ++i) EXPECT_EQ(f.Identifiants[i], c.debut[i]) << c.liste << " " << i;
        EXPECT_EQ(f.CptDansFichier, c.cpt) << c.liste;
    }
}

TEST(FichierDocumentCapteurs, CardAndSensorCheck) {
    TCarteChargee carte;
    carte.Chargee = carte.Presente = true;
    carte.Nom = "Q7";
    carte.NombreEntrees = 2;
    carte.NumeroteDepuisUn = true;
    // Indexes into the recorded identifiers, one per sensor slot. Slot 1 reads index 4, which is
    // the fifth line of the list below.
    carte.PositionsCapteurs = {4, 5, 6, 7};
    // Knows one sensor, 300. A false return means that the sensor is unknown, and the message then
    // shows dashes in its place.
    carte.CapteurMateriel = [](int32_t m, std::string& nom, std::string& ref) {
        if (m != 300) return false;
        nom = "Thermomètre (-20 à 110 °C)";
        ref = "TH-Q7";
        return true;
    };
    carte.CapteurUtilisateur = [](int32_t n, std::string& nom) {
        if (n != 2) return false;
        nom = "Mon capteur";
        return true;
    };
    // The first two lines are the inputs: 65538 is 65536 + 2, user sensor 2, and 65539 is user
    // sensor 3, which the card above does not know. The fifth line, 300, falls in the first sensor
    // slot, and the lines after it are missing and count as 0.
    const TCapteursFichier recorded = TCapteursFichier::Depuis("65538\n65539\n0\n0\n300");

    // Another card: inputs inhibited, sensors not checked.
    TVerificationCarte v = VerifieCarte(carte, "PCI", recorded);
    EXPECT_TRUE(v.InhibeEntrees);
    EXPECT_EQ(v.Message, "Le fichier à été enregistré avec une carte PCI.\r\n"
                         "Pour une relecture a l'identique utiliser le même type de carte");
    // The same card: one line per input and per slot.
    v = VerifieCarte(carte, "Q7", recorded);
    EXPECT_FALSE(v.InhibeEntrees);
    // One entry per input: 2 is the user sensor found, and -1 stands for sensor 3, which was not
    // found.
    EXPECT_EQ(v.TableauCptUser, (std::vector<int32_t>{2, -1}));
    // The part of the sensor's name from the parenthesis on is left out and the reference is put
    // after it: "Thermomètre (-20 à 110 °C)" with "TH-Q7" gives "Thermomètre TH-Q7". The numbers
    // start at 1 because NumeroteDepuisUn is set.
    EXPECT_EQ(v.Message, "Le fichier a été enregistré avec les capteurs suivants:\r\n"
                         "     Entrée 1 : Mon capteur\r\n"
                         "     Entrée 2 : ---\r\n"
                         "    Capteur 1 :Thermomètre TH-Q7\r\n"
                         "    Capteur 2 : --- \r\n"
                         "    Capteur 3 : --- \r\n"
                         "    Capteur 4 : --- \r\n"
                         "Pour une relecture à l'identique connecter les mêmes capteurs au même endroit et cliquer "
                         "sur \"OK\"");
    // No recorded card name, or nothing found: no message.
    EXPECT_TRUE(VerifieCarte(carte, "", recorded).Message.empty());
    EXPECT_TRUE(VerifieCarte(carte, "Q7", TCapteursFichier::Depuis("1\n1")).Message.empty());
    carte.Presente = false;
    // With no card present, a different recorded name no longer inhibits the inputs.
    EXPECT_FALSE(VerifieCarte(carte, "PCI", recorded).InhibeEntrees);
}

namespace {

// What a save killed at a step leaves: the file is the old or the new document, whole.
std::string OctetsDe(const std::string& nom) {
    std::ifstream f(nom, std::ios::binary);
    // Compares what is on disk, encoding included, where Lit would compare decoded text. A file
    // that cannot be opened gives an empty string, which matches neither reference.
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs f in a child process and returns how it ended (the signal that killed it, or 0).
int DansUnFils(const std::function<void()>& f) {
    // The child must leave through _exit on every path. Returning would make it run the remaining
    // tests a second time, beside the parent.
    const pid_t p = ::fork();
    if (p == 0) {
        try {
            f();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int etat = 0;
    ::waitpid(p, &etat, 0);
    // An exit status comes back negative, to keep it apart from signal numbers: 77 gives -77, and
    // an exception in the child gives -3.
    return WIFSIGNALED(etat) ? WTERMSIG(etat) : -WEXITSTATUS(etat);
}

} // namespace

TEST_F(FichierDocument, SaveKilledAtEachStepLeavesTheOldOrTheNewDocument) {
    const std::string ancien(3000, 'a'), nouveau(5000, 'n');
    const auto ecritAncien = Ecrit(ancien);
    Enregistre(nom, ecritAncien);
    // The two references are taken from complete saves, so each later comparison is with what
    // Enregistre itself writes.
    const std::string octetsAnciens = OctetsDe(nom);
    Enregistre(nom, Ecrit(nouveau));
    const std::string octetsNouveaux = OctetsDe(nom);
    struct Cas {
        const char* quoi;
        int etape; // -1: inside the writing of the temporary file
        // Which document must be under the name after the kill. The rename is the turning point:
        // old before it, new from it on.
        bool nouveau;
    };
    const Cas cas[] = {
        {"temporary file written in part", -1, false},
        {"temporary file complete", static_cast<int>(TEtapeEnregistrement::TemporaireComplet), false},
        {".bak linked", static_cast<int>(TEtapeEnregistrement::BakLie), false},
        {"renamed", static_cast<int>(TEtapeEnregistrement::Renomme), true},
        {".bak removed", static_cast<int>(TEtapeEnregistrement::BakSupprime), true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        Enregistre(nom, ecritAncien);
        const int signal = DansUnFils([&] {
            // Set inside the child, so the parent's own saves run without it. SIGKILL cannot be
            // caught, so no destructor or handler tidies up, as when the program is killed from
            // outside.
            EtapeEnregistrement = [&](TEtapeEnregistrement e) {
                if (static_cast<int>(e) == c.etape) ::raise(SIGKILL);
            };
            Enregistre(nom, [&](const std::string& f) {
                // Same content as Ecrit(nouveau) but in pieces, to have a point in the middle
                // where the file holds the opening tag and 1000 of the 5000 characters.
                fichierblocs::EcritFichier(f, {"<BLOC-A>" + nouveau.substr(0, 1000)}, true);
                if (c.etape < 0) ::raise(SIGKILL);
                fichierblocs::EcritFichier(f, {nouveau.substr(1000) + "</BLOC-A>"}, false);
                fichierblocs::EcritFichier(f, {"<BLOC-B/>"}, false);
            });
        });
        EXPECT_EQ(signal, SIGKILL);
        EXPECT_EQ(OctetsDe(nom), c.nouveau ? octetsNouveaux : octetsAnciens);
        // The next save removes what the killed one left (its lock died with it).
        Enregistre(nom, Ecrit(nouveau));
        EXPECT_EQ(OctetsDe(nom), octetsNouveaux);
        // The listing proves that the temporary file, or the ".bak" of the middle steps, was
        // cleared by this save.
        EXPECT_EQ(Contenu(), std::vector<std::string>{"mesures.pirox"});
    }
}

TEST_F(FichierDocument, LeftoversAreRemovedOnlyWhenUnlockedAndOurs) {
    // The names differ in one respect at a time: two have the temporary's prefix and ".$$$"
    // ending, and the third has the prefix but another ending and must be kept.
    const std::string libre = (dossier / "Fichier Temporaire.abc123.$$$").string();
    const std::string verrouille = (dossier / "Fichier Temporaire.def456.$$$").string();
    const std::string autre = (dossier / "Fichier Temporaire.txt").string();
    for (const std::string& f : {libre, verrouille, autre}) std::ofstream(f) << "reste";
    // A save of another instance still holds its file.
    const int fd = ::open(verrouille.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Zeroed fields make the lock cover the whole file from its start, and the process id field
    // has to be 0 for this kind of lock.
    struct flock v {};
    v.l_type = F_WRLCK;
    // An open file description lock conflicts with another opening of the file even in the same
    // process. An ordinary record lock would not, and the cleaning below would not see the file as
    // held.
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &v), 0);
    // A link named like a leftover is not followed.
    const std::string lien = (dossier / "Fichier Temporaire.ghi789.$$$").string();
    const std::string cible = (dossier / "cible.txt").string();
    std::ofstream(cible) << "garde";
    fs::create_symlink(cible, lien);
    // Only the unlocked file counts. The locked one, the one with another ending and the link are
    // left.
    EXPECT_EQ(NettoieTemporaires(dossier.string()), 1);
    EXPECT_FALSE(fs::exists(libre));
    EXPECT_TRUE(fs::exists(verrouille));
    EXPECT_TRUE(fs::exists(autre));
    EXPECT_TRUE(fs::is_symlink(lien));
    EXPECT_EQ(OctetsDe(cible), "garde");
    ::close(fd);
    // Closing the descriptor released the lock, so the same file is now a plain leftover and is
    // removed.
    EXPECT_EQ(NettoieTemporaires(dossier.string()), 1);
    EXPECT_FALSE(fs::exists(verrouille));
}

// A small filesystem of its own (a tmpfs in a private mount namespace): a save that does not fit
// keeps the old document and leaves nothing; a smaller document replaces a larger one that fills
// most of the room, the ".bak" costing no space.
TEST_F(FichierDocument, SaveIntoAFullFilesystem) {
    const std::string monte = (dossier / "petit").string();
    fs::create_directory(monte);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // The mount lives in the child's namespace and goes away with it, so the parent has nothing to
    // unmount.
    const int fin = DansUnFils([&] {
        if (::unshare(CLONE_NEWNS) != 0) {
            // Read before entering the user namespace, because until the maps are written the
            // process sees substitute ids there.
            const uid_t uid = ::geteuid();
            const gid_t gid = ::getegid();
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
            // The kernel refuses an unprivileged write to gid_map until setgroups is denied, so
            // this line has to come first. Each map makes the caller root inside the namespace,
            // which the mount below needs.
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
        // Status 77 tells the parent that the system does not allow such a mount, which skips the
        // test and does not fail it.
        if (::mount("tmpfs", monte.c_str(), "tmpfs", 0, "size=256k") != 0) ::_exit(77);
        const std::string doc = monte + "/mesures.pirox";
        // A failed check in the child would not reach the parent's test result, so the failures
        // are gathered as text and sent through the pipe.
        std::string rapport;
        auto verifie = [&](bool ok, const char* quoi) {
            if (!ok) rapport += std::string(quoi) + "\n";
        };
        // 95 KB of document, then the room filled but for 105 KB.
        const std::string grand(95 * 1024 / 2 - 40, 'g');
        Enregistre(doc, Ecrit(grand));
        const std::string octetsGrand = OctetsDe(doc);
        {
            const std::string bourrage = monte + "/bourrage";
            std::ofstream b(bourrage, std::ios::binary);
            const std::string kilo(1024, 'x');
            // 56 KB of filling beside the 95 KB document leave 256 - 56 - 95 = 105 KB.
            for (int k = 0; k < 56; ++k) b << kilo;
        }
        // Too large to fit: refused, old document intact, nothing else left.
        try {
            // 300 * 1024 characters take about 600 KB, more than the whole filesystem, so the
            // write fails part way.
            Enregistre(doc, Ecrit(std::string(300 * 1024, 'z')));
            verifie(false, "oversized save succeeded");
        } catch (const EOleSysError& e) {
            verifie(std::string(e.what()) == "Erreur lors de l'enregistrement. Cause : plus de place sur le disque.",
                    "message");
        }
        verifie(OctetsDe(doc) == octetsGrand, "old document changed");
        size_t n = 0;
        // Adds 1 for each entry other than the filling. The document alone gives 1.
        for (auto& e : fs::directory_iterator(monte)) n += e.path().filename() != "bourrage";
        verifie(n == 1, "leftover after the failed save");
        // 22 KB replaces 95 KB.
        Enregistre(doc, Ecrit(std::string(22 * 1024 / 2 - 40, 'p')));
        verifie(OctetsDe(doc).size() < 30 * 1024, "small document not written");
        verifie(!fs::exists(doc + ".bak"), ".bak left");
        ::write(pipe[1], rapport.data(), rapport.size());
    });
    ::close(pipe[1]);
    char tampon[512] = {};
    // The parent has closed its own writing end just before. Otherwise, with an empty report, this
    // read would wait for ever for data that nobody sends. The last byte of the buffer stays zero.
    const ssize_t lu = ::read(pipe[0], tampon, sizeof tampon - 1);
    ::close(pipe[0]);
    if (fin == -77) GTEST_SKIP() << "no private tmpfs here";
    EXPECT_EQ(fin, 0);
    EXPECT_EQ(std::string(tampon, lu > 0 ? static_cast<size_t>(lu) : 0), "");
}

TEST_F(FichierDocument, ADocumentInUtf8KeepsItsAccents) {
    // C3 A9 and CE B1 are é and α in UTF-8. Read as ANSI they would give two characters each.
    std::ofstream(nom, std::ios::binary) << "<BLOC-A>caf\xC3\xA9 \xCE\xB1</BLOC-A>";
    std::string t;
    bool ansi = false;
    ASSERT_TRUE(Lit(nom, t, ansi, [](std::string& s) { s += "+"; }));
    // No "+" at the end: the function for ANSI documents was not run.
    EXPECT_EQ(t, "<BLOC-A>café α</BLOC-A>");
    // The same kind of text behind a UTF-8 byte order mark, which must not appear in the text
    // returned.
    std::ofstream(nom, std::ios::binary) << "\xEF\xBB\xBF<BLOC-A>é</BLOC-A>";
    ASSERT_TRUE(Lit(nom, t, ansi));
    EXPECT_EQ(t, "<BLOC-A>é</BLOC-A>");
}

TEST(FichierDocumentBlocs, DamagedBlocksAreTakenOutAndListed) {
    // Each entry pairs a block's tag with the label that goes into the list of failures. A tag may
    // have several words, as "BLOC-B X".
    const std::vector<TBlocDocument> blocs = {{"BLOC-A", "A\r"}, {"BLOC-B X", "B\r\n"}, {"BLOC-C", "C\r"}};
    const std::string a = "<BLOC-A T=\"1\"><L><C0 N=\"2\">x</C0><V/></L></BLOC-A>";
    const std::string b = "<BLOC-B X T=\"2\"><P>1</P></BLOC-B X>";
    const std::string c = "<BLOC-C T=\"3\"></BLOC-C>";
    // Each of the 100000 inner tags is closed, and the block is still expected to be refused, for
    // its depth alone. Going down one call per level could exhaust the stack on such a text.
    std::string profond = "<BLOC-A T=\"1\">";
    for (int k = 0; k < 100000; ++k) profond += "<E>";
    for (int k = 0; k < 100000; ++k) profond += "</E>";
    profond += "</BLOC-A>";
    struct Cas {
        const char* quoi;
        std::string texte;
        bool reconnu;
        std::string echecs;
        std::string reste; // what the readers still see
    };
    // A damaged block with an end tag is cut out whole. Without one there is no end to cut to, so
    // only the opening "<" becomes a space: the first 9 characters from the end, "</BLOC-A>", are
    // missing, and the rest of A stays as plain text. An end tag must repeat all the words of its
    // name, so "</M>" does not close "M A 0". A block with a tag not in the list, such as "BLOC-B
    // X Y", is left unchecked.
    const Cas cas[] = {
        {"whole", a + b + c, true, "", a + b + c},
        {"empty", "", false, "", ""},
        {"no block", "<html><body/></html>", false, "", "<html><body/></html>"},
        {"end of A missing", a.substr(0, a.size() - 9) + b + c, true, "A\r", std::string(" ") + a.substr(1, a.size() - 10) + b + c},
        {"inner tag left open", "<BLOC-A T=\"1\"><L><C0>x</L></BLOC-A>" + c, true, "A\r", c},
        {"inner end without start", "<BLOC-A T=\"1\">x</L></BLOC-A>" + c, true, "A\r", c},
        {"cut inside a tag", "<BLOC-A T=\"1\"><L <C0></BLOC-A>" + c, true, "A\r", c},
        {"NUL character", "<BLOC-A T=\"1\">x" + std::string(1, '\0') + "</BLOC-A>" + c, true, "A\r", c},
        {"100000 nested tags", profond + c, true, "A\r", c},
        {"two damaged", "<BLOC-A T=\"1\"><L></BLOC-A><BLOC-B X T=\"2\"><P></BLOC-B X>" + c, true, "A\rB\r\n", c},
        {"duplicated", a + b + c + a + b + c, true, "", a + b + c + a + b + c},
        {"inner tags named with several words", "<BLOC-A T=\"1\"><M A 0 T=\"x\"><V>1</V></M A 0><N B/></BLOC-A>" + c, true, "",
         "<BLOC-A T=\"1\"><M A 0 T=\"x\"><V>1</V></M A 0><N B/></BLOC-A>" + c},
        {"inner tag of several words closed by its first", "<BLOC-A T=\"1\"><M A 0 T=\"x\"></M></BLOC-A>" + c, true, "A\r", c},
        {"a longer tag is another block", "<BLOC-B X Y T=\"2\"><P></BLOC-B X Y>" + c, true, "", "<BLOC-B X Y T=\"2\"><P></BLOC-B X Y>" + c},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        // ControleBlocs edits the text in place, so it gets a copy.
        std::string t = k.texte;
        const TControleDocument r = ControleBlocs(t, blocs);
        EXPECT_EQ(r.Reconnu, k.reconnu);
        EXPECT_EQ(r.Echecs, k.echecs);
        EXPECT_EQ(t, k.reste);
    }
    EXPECT_TRUE(TexteVide(" \r\n\t"));
    EXPECT_FALSE(TexteVide(" x"));
}

// A large document's save killed at 20 random moments, the same fractions of the save whatever its
// size. PIROX_SAUVEGARDE_TUEE_MO gives the file's size in MB (100 by hand; CI's entry of its own sets a
// smaller one); without it the test is skipped.
TEST_F(FichierDocument, SaveOfALargeDocumentKilledAtRandomMoments) {
    const char* mo = std::getenv("PIROX_SAUVEGARDE_TUEE_MO");
    if (!mo) GTEST_SKIP() << "long run: PIROX_SAUVEGARDE_TUEE_MO=100 (MB)";
    const long taille = std::strtol(mo, nullptr, 10);
    // Text that is not a number gives 0 and is refused here, like a size over 1000.
    ASSERT_TRUE(taille >= 1 && taille <= 1000) << "PIROX_SAUVEGARDE_TUEE_MO=" << mo;
    // Two bytes a character in the file.
    const size_t caracteres = static_cast<size_t>(taille) * 1000 * 1000 / 2;
    // The new document is 7 characters longer, so the two differ in size as well as in content.
    const std::string ancien(caracteres, 'a'), nouveau(caracteres + 7, 'n');
    // Written in 50 pieces whatever the size (1 M characters each at 100 MB).
    const size_t morceau = caracteres / 50;
    // The writer keeps a reference, to avoid copying a text of many megabytes. The string must
    // therefore outlive the save, as ancien and nouveau do.
    auto ecrit = [morceau](const std::string& t) {
        return [&t, morceau](const std::string& f) {
            // Only the first piece begins the file. At 100 MB the old text makes 50 pieces, and
            // the new one a 51st of 7 characters.
            for (size_t p = 0; p < t.size(); p += morceau)
                fichierblocs::EcritFichier(f, {t.substr(p, morceau)}, p == 0);
        };
    };
    Enregistre(nom, ecrit(nouveau));
    const std::string octetsNouveaux = OctetsDe(nom);
    // The old document is saved last, so it is the one in place when the first child starts.
    Enregistre(nom, ecrit(ancien));
    const std::string octetsAnciens = OctetsDe(nom);
    // How long a whole save takes, to draw the moments in.
    const auto t0 = std::chrono::steady_clock::now();
    // Timed while replacing an existing document, the same work as the children's saves.
    Enregistre(nom, ecrit(ancien));
    const auto duree = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    // The fixed seed gives the same series of moments in each run with the same library.
    std::mt19937 alea(20261213);
    // Millionths of the save's length.
    std::uniform_int_distribution<long long> moment(0, 1000000);
    int vieux = 0, neufs = 0;
    for (int k = 0; k < 20; ++k) {
        const pid_t p = ::fork();
        if (p == 0) {
            Enregistre(nom, ecrit(nouveau));
            ::_exit(0);
        }
        // For a save of 800000 us, a draw of 250000 gives a kill after 200000 us.
        const long long us = duree.count() * moment(alea) / 1000000;
        ::usleep(static_cast<useconds_t>(us));
        ::kill(p, SIGKILL);
        // The child may have finished before the signal. Until it is waited for its process id is
        // not reused, so the signal cannot reach another process.
        int etat = 0;
        ::waitpid(p, &etat, 0);
        const std::string c = OctetsDe(nom);
        const bool estNouveau = c == octetsNouveaux;
        // Either document is accepted, since the moment of the kill against the rename is not
        // known. Anything else, even one byte missing, stops the test.
        ASSERT_TRUE(estNouveau || c == octetsAnciens) << "kill " << k << " after " << us << " us";
        (estNouveau ? neufs : vieux)++;
        std::printf("kill %2d at %8lld us of %lld: %s, killed=%d\n", k, us, static_cast<long long>(duree.count()),
                    estNouveau ? "new" : "old", WIFSIGNALED(etat) ? 1 : 0);
        // Puts the old document back for the next round, and has to clear what the killed save
        // left, which the listing then checks.
        Enregistre(nom, ecrit(ancien));
        EXPECT_EQ(Contenu(), std::vector<std::string>{"mesures.pirox"});
    }
    std::printf("save of %zu bytes: %d kills left the old document, %d the new one, none damaged\n",
                octetsNouveaux.size(), vieux, neufs);
}
