// Damaged copies of a real saved document, and files that are no documents, opened through "Ouvrir"
// over an open document: each gets its exact message (or none), keeps what can be read, never loses
// the document in memory when refused, never hangs, and a damaged document is never replaced
// silently. Geometries and acquisition settings out of range are brought back within limits.
#include "tests/app/panneau_environnement.h"
#include "core/base/langue/messages.h"

#include "app/acquisition/mesureautomatique.h"
#include "app/graph/feuillegraphique.h"
#include "app/graph/framegraphique2d.h"
#include "app/main/fichegraphique.h"
#include "app/main/fichebaseskin.h"
#include "app/main/gestionfiche.h"
#include "app/main/managerplandetravail.h"
#include "core/base/texte/pagecode.h"
#include "core/base/xml/fichierblocs.h"

#include <QAction>
#include <QMdiArea>
#include <QFontMetrics>
#include <QLabel>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ends the test program when an open does not come back (a hang is a failure, never a wait).
class TChienDeGarde {
public:
    // Starts a thread that waits for the destructor's signal while the guarded call runs on the
    // caller's thread. The description is copied into the thread, so a temporary string may be
    // passed.
    explicit TChienDeGarde(const std::string& quoi, int secondes = 60) {
        fil_ = std::thread([this, quoi, secondes] {
            std::unique_lock<std::mutex> l(m_);
            // The condition is checked before waiting and after each wake-up: a guard released
            // before the thread got this far is not missed, and a spurious wake-up does not end
            // the wait. False means that the time ran out with fini_ still unset.
            if (!cv_.wait_for(l, std::chrono::seconds(secondes), [this] { return fini_; })) {
                std::fprintf(stderr, "%s: still running after %d s\n", quoi.c_str(), secondes);
                // The guarded thread is stuck and cannot unwind, so the process ends at once,
                // without destructors or exit handlers.
                std::_Exit(1);
            }
        });
    }
    // Sets the flag under the mutex, wakes the thread and joins it. Without the join, the thread
    // could still use the mutex and condition after they are destroyed, and destroying a joinable
    // std::thread terminates the program.
    ~TChienDeGarde() {
        {
            std::lock_guard<std::mutex> l(m_);
            fini_ = true;
        }
        cv_.notify_all();
        fil_.join();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    // Read and written under m_.
    bool fini_ = false;
    std::thread fil_;
};

// Saves one reference document and keeps it twice, as raw bytes and as decoded text. Tests cut or
// alter one of the two, write the result to a new file and open it with Ouvre over a second,
// intact document, whose survival shows whether a refusal lost anything.
class DocumentEndommage : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Going on would use a
        // window that may not have been made.
        if (HasFatalFailure()) return;
        fiche->resize(1200, 900);
        fiche->CreationPlanDeTravail();
        // Replaces the save dialog, which would otherwise wait for a user. The handler is static
        // and holds this, so TearDown has to remove it before the fixture goes.
        TDialoguesFichier::Enregistrer = [this](const std::string&, const std::string&) { return NomDialogue; };
        // The reference document: two curves of 1000 points, the window layout, the settings.
        Entrees({0, 1});
        PointsEtTe("500", "2 ms");
        CreeCourbe("U", 1000, 1.0);
        CreeCourbe("I", 1000, 0.5);
        // An automatic-measurement window on "U".
        ComPtr<ICourbe2D> u;
        OleCheck(fiche->GestionManager()->FManagerCourbe2D()->RechercherCourbe("U", u.Put()));
        ASSERT_TRUE(u);
        TGUID g{};
        // The measurement window is tied to the curve by its identifier, not by its name. The text
        // form is kept to check that the tie comes back after reading.
        OleCheck(u->Get_IDF(&g));
        IDFU = GUIDToString(g);
        ManagerMesureAuto().AjouterMesureAuto()->DeposeCourbe(IDFU);
        original = Chemin("mesures" + SuffixeDocument());
        ASSERT_TRUE(fiche->Save(original, true));
        // The bytes include the byte-order mark and serve for cuts at a given place in the file.
        // The text decoded below serves for changes to tags and values.
        octets = Octets(original);
        bool ansi = false;
        ASSERT_TRUE(fichierdocument::Lit(original, texte, ansi));
        // The previous document, open when each variant is tried.
        fiche->Init(true, false);
        // A single curve, with a name the reference document does not use: finding exactly "P"
        // after an open proves that the previous document is still the one in memory.
        CreeCourbe("P", 3, 2.0);
        precedent = Chemin("precedent" + SuffixeDocument());
        ASSERT_TRUE(fiche->Save(precedent, true));
    }
    void TearDown() override {
        TDialoguesFichier::Enregistrer = {};
        PanneauFenetre::TearDown();
    }

    // Creates the curve with n points, then fills its ordinates with facteur * sin(i * 0.01). "P",
    // with 3 points and a factor of 2, gets 0, then about 0.02 and 0.04.
    void CreeCourbe(const std::string& nom, int32_t n, double facteur) {
        ComPtr<ICourbe2D> c;
        OleCheck(fiche->GestionManager()->FManagerCourbe2D()->CreationCourbe2D(nom, n, c.Put()));
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        for (int32_t i = 0; i < n; ++i) OleCheck(y->Set_Valeur(facteur * std::sin(i * 0.01), i));
        fiche->RejoueMessagesDifferes();
    }
    // Returns the names of the ordinates, sorted so that the comparisons do not depend on the
    // manager's order.
    std::vector<std::string> Courbes() {
        std::vector<std::string> r;
        ComPtr<ICourbes2D> cs = fiche->GestionManager()->FManagerCourbe2D();
        int32_t n = 0;
        OleCheck(cs->Get_NbElement(&n));
        for (int32_t i = 0; i < n; ++i) {
            ComPtr<ICourbe2D> c;
            OleCheck(cs->Get_Courbe(i, c.Put()));
            ComPtr<ICourbe1D> y;
            OleCheck(c->Get_Y(y.Put()));
            std::string nom;
            OleCheck(y->Get_Nom(&nom));
            r.push_back(nom);
        }
        std::sort(r.begin(), r.end());
        return r;
    }
    // Gives -1 when no curve has that name, which keeps a lost curve apart from a curve without
    // points.
    int32_t NbPointsDe(const std::string& nom) {
        ComPtr<ICourbe2D> c;
        OleCheck(fiche->GestionManager()->FManagerCourbe2D()->RechercherCourbe(nom, c.Put()));
        if (!c) return -1;
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        int32_t n = 0;
        OleCheck(y->Get_NbData(&n));
        return n;
    }
    // Opens the previous document, then the variant, as the user does with "Ouvrir" (no prompt:
    // the previous document is saved).
    std::string Ouvre(const std::string& nom) {
        Vus.clear();
        // Reopened before each variant, so that a case does not inherit the state left by the one
        // before. It must open without a message, or the messages gathered below would not be the
        // variant's own.
        EXPECT_TRUE(fiche->Open(precedent));
        EXPECT_TRUE(Vus.empty()) << Vus.front();
        Vus.clear();
        {
            // A named pipe is refused before anything is read from it: its guard is short.
            struct stat st {};
            // stat follows links, so a link to a pipe counts as a pipe. When stat fails, as on an
            // absent file or a link loop, the long guard is used.
            const bool tube = ::stat(nom.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
            TChienDeGarde garde(nom, tube ? 10 : 60);
            // The result of Open is not used: the callers judge by the messages, the curves, the
            // name and the title.
            fiche->Execute([&] { fiche->Open(nom); });
        }
        std::string r;
        // Joins the messages with " | ", so a second, unexpected message makes an exact comparison
        // fail.
        for (const std::string& v : Vus) r += (r.empty() ? "" : " | ") + v;
        return r;
    }
    // Writes the bytes as they are, in binary and without adding a mark, for variants whose
    // encoding or length is itself the damage.
    static void Ecrit(const std::string& nom, const std::string& contenu) {
        std::ofstream f(nom, std::ios::binary | std::ios::trunc);
        f.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
    }
    // The document's text changed, written back as UTF-16 with its mark.
    std::string Variante(const std::string& nom, const std::string& t) {
        const std::string chemin = Chemin(nom + SuffixeDocument());
        fichierblocs::EcritFichier(chemin, {t}, true);
        return chemin;
    }
    // The byte offset of a text position in the UTF-16 file (the text is plain ASCII before it).
    static size_t Octet(size_t position) { return 2 + 2 * position; }
    // Fails the test when the pattern is missing, but still returns npos: the caller goes on with
    // that value.
    size_t Position(const std::string& motif, size_t depuis = 0) const {
        const size_t p = texte.find(motif, depuis);
        EXPECT_NE(p, std::string::npos) << motif;
        return p;
    }

    // original and precedent are paths. texte is the decoded reference document and octets its raw
    // content. NomDialogue is what the replaced save dialog answers, and IDFU the identifier of
    // curve "U" as text.
    std::string original, precedent, texte, octets, NomDialogue, IDFU;
};

// Selects the group of checks made after opening a variant: the name, the curves, the right to
// overwrite and, for two of the three, the title.
enum class TIssue {
    Refuse,       // message, the previous document still there with its name
    Lu,           // read whole, no message
    LectureSeule  // read with the damaged blocks listed, " (Lecture seule)"
};

} // namespace

// Builds the variants from the same untouched reference, with the message and outcome expected of
// each, then opens them one after the other in a single loop. The messages are compared whole, so
// a block missing from the list, or listed twice, fails the case.
TEST_F(DocumentEndommage, EveryDamagedVariantGetsItsMessageAndLosesNothing) {
    // The two curves and the curves of the two active inputs.
    const std::vector<std::string> deux = {"EA1", "EA2", "I", "U"};
    const std::string compte = "<C Nb=\"4\">";
    const std::string courbes = "1:Impossible de lire:\r\nLes courbes\r\n";
    // The curves lost, the automatic-measurement window on "U" cannot be restored either.
    const std::string sansCourbes = courbes + "Les mesures automatiques\r\n";
    // Where the truncations fall: inside the curves block, which holds most of the file.
    const size_t finCourbes = Position("</BLOC-COURBES>");
    // The cut at 50 % is expected to lose the curves, which holds if their block ends in the
    // second half of the file.
    ASSERT_GT(Octet(finCourbes), octets.size() / 2);
    const size_t debutFenetres = Position("<BLOC-FENETRES "), finFenetres = Position("</BLOC-FENETRES>");
    // 9 is the length of "<DONNEES>": this is the position of the first character of the values,
    // and taking 9 off again gives the tag itself.
    const size_t donnees = Position("<DONNEES>") + 9;
    std::string sansBom = octets.substr(2);
    std::string utf16be = "\xFE\xFF";
    // Starts after the two bytes of the mark and swaps each pair: the same text with the bytes of
    // its characters in the other order, under the matching mark.
    for (size_t k = 2; k + 1 < octets.size(); k += 2) {
        utf16be += octets[k + 1];
        utf16be += octets[k];
    }
    // A fixed seed gives the same bytes on each run, so a failure can be reproduced.
    std::mt19937 alea(27);
    std::string hasard(1 << 20, '\0');
    for (char& c : hasard) c = static_cast<char>(alea() & 0xFF);
    // Changes the first occurrence in a copy. A missing pattern fails the test: otherwise the
    // variant would be the intact document and would test nothing.
    auto remplace = [&](std::string t, const std::string& de, const std::string& par) {
        const size_t p = t.find(de);
        EXPECT_NE(p, std::string::npos) << de;
        if (p != std::string::npos) t.replace(p, de.size(), par);
        return t;
    };
    std::string profond = texte;
    {
        std::string imbrique;
        for (int k = 0; k < 100000; ++k) imbrique += "<N>";
        for (int k = 0; k < 100000; ++k) imbrique += "</N>";
        // The nesting is balanced and goes in just before the first "<DONNEES>". What is tested is
        // its depth, which a reader calling itself once per level might not survive.
        profond.insert(donnees - 9, imbrique);
    }
    // Every block present listed once, in the order of the failure list.
    std::string tousEndommages = "1:Impossible de lire:\r\n";
    // Pairs a block's tag with its line in the message. The order matters, since the expected text
    // is built by walking through this list. Some blocks have no wording of their own and appear
    // under their tag.
    const std::vector<std::pair<std::string, std::string>> blocs{
        {"CapteurUser_Fichier", "Les capteurs utilisateur\r\n"},
        {"BLOC-COURBES", "Les courbes\r\n"},
        {"BLOC-ACQUISTION", "Les liaisons courbes/entrées\r\n"},
        {"BLOC-CONSTANTE", "Les constantes\r\n"},
        {"BLOC-FORMULETABLEUR", "Les formules du tableur\r\n"},
        {"BLOC-MARQUEURACQUISITION", "BLOC-MARQUEURACQUISITION\r\n"},
        {"BLOC-FORMULE FEUILLE CALCUL", "BLOC-FORMULE FEUILLE CALCUL\r\n"},
        {"BLOC-FLECHES", "Les flêches\r\n"},
        {"BLOC-COMMENTAIRES", "Les commentaires\r\n"},
        {"BLOC-AFFICHAGES", "Les affichages\r\n"},
        {"BLOC-GREC FICHE", "La fiche lettres grecques\r\n"},
        {"BLOC-FENETRES", "Les fenêtres\r\n"},
        {"BLOC-MANAGER MESURES AUTO", "Les mesures automatiques\r\n"},
        {"BLOC-REGLAGE ACQUISITON", MsgLeReglageDesAcquistions() + "\r\n"},
        {"BLOC-PIROX", "BLOC-PIROX\r\n"},
        {"UniteUser_Fichier", "Les unités utilisateur\r\n"}};
    // The space after the tag ends the name, so a longer name with the same beginning does not
    // match. Blocks absent from the reference document add no line.
    for (const auto& [tag, ligne] : blocs)
        if (texte.find("<" + tag + " ") != std::string::npos) tousEndommages += ligne;
    // The failure line of the listed block a cut at this byte falls in (none between blocks).
    auto blocCoupe = [&](size_t octet) {
        // Compares the cut with the first and last bytes of each block. The closing tag takes the
        // tag's length plus 3, for "</" and ">": 13 characters for BLOC-PIROX. The bounds are
        // strict, because a cut exactly at either end leaves the block wholly absent or wholly
        // there.
        for (const auto& [tag, ligne] : blocs) {
            const size_t d = texte.find("<" + tag + " ");
            if (d == std::string::npos) continue;
            const size_t f = texte.find("</" + tag + ">", d);
            if (Octet(d) < octet && octet < Octet(f + tag.size() + 3)) return "1:Impossible de lire:\r\n" + ligne;
        }
        return std::string();
    };
    // Turns the closing tags into opening ones, so no block has an end. The search can resume at
    // the same place, as the slash there is gone.
    std::string sansFermetures = texte;
    for (size_t p = sansFermetures.find("</"); p != std::string::npos; p = sansFermetures.find("</", p))
        sansFermetures.replace(p, 2, "<");
    std::string retourne = octets;
    // Inverts the low byte of 20 characters and leaves the high one: "0" (0x30) becomes U+00CF.
    // The length, the tags and the encoding stay valid, and only the values are damaged.
    for (size_t k = Octet(donnees); k < Octet(donnees) + 40; k += 2) retourne[k] = static_cast<char>(~retourne[k]);

    const std::string dossier = Chemin("dossier" + SuffixeDocument());
    std::filesystem::create_directory(dossier);
    const std::string tube = Chemin("tube" + SuffixeDocument());
    // A pipe without a writer blocks a plain open for reading, so a reader that did not check the
    // file's type first would hang here.
    ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
    const std::string boucle = Chemin("boucle" + SuffixeDocument());
    // The two links point to each other. The first can be created before its target exists.
    std::filesystem::create_symlink(Chemin("boucle2" + SuffixeDocument()), boucle);
    std::filesystem::create_symlink(boucle, Chemin("boucle2" + SuffixeDocument()));
    const std::string zero = Chemin("zero" + SuffixeDocument());
    // Reading this one never reaches an end, and it has no size that would give it away.
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string creux = Chemin("creux" + SuffixeDocument());
    {
        const int fd = ::open(creux.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Gives the file a length of 2 147 483 648 bytes without writing any. The cast comes
        // before the shift because the result does not fit in a 32-bit int.
        ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
        ::close(fd);
    }
    auto fichier = [&](const std::string& nom, const std::string& contenu) {
        const std::string chemin = Chemin(nom + SuffixeDocument());
        Ecrit(chemin, contenu);
        return chemin;
    };
    // Clears the lowest bit of the length so that the cut falls between two UTF-16 characters:
    // 1001 bytes become 1000. Half a character at the end would be a second kind of damage.
    auto tronque = [&](const std::string& nom, double fraction) {
        return fichier(nom, octets.substr(0, static_cast<size_t>(static_cast<double>(octets.size()) * fraction) & ~size_t{1}));
    };
    auto illisible = [](const std::string& chemin) { return "1:Le fichier " + chemin + " n'est pas un document lisible."; };
    auto trop = [&](const std::string& nom) {
        return "1:Le fichier " + Chemin(nom + SuffixeDocument()) +
               " est endommagé : il est trop court pour contenir un document.";
    };
    // The display list's count, whatever it is, replaced.
    auto nbAffichages = [&](const std::string& nb) {
        // Replaces what stands between the quotes, up to the next one, so the number of displays
        // in the reference document need not be known.
        std::string t = texte;
        const std::string o = "<AFFICHAGE Nb=\"";
        const size_t p = t.find(o);
        EXPECT_NE(p, std::string::npos);
        if (p != std::string::npos) t.replace(p + o.size(), t.find('"', p + o.size()) - p - o.size(), nb);
        return t;
    };
    // Blocks the reference document has none of, appended: a registry window's two blocks, the user
    // sensors and units.
    const std::string ficheDerivee = "<BLOC-DERIVEE FICHE TYPE=\"TParametreFiche\"><VISIBLE>False";
    // Left without its closing tag on purpose. One case appends it like this, the other adds a
    // stray closing tag and then the end of the block.
    const std::string derivee = "<BLOC-DERIVEE TYPE=\"TParametreDerivee\"><PAS>3</PAS>";
    const std::string affichages = "1:Impossible de lire:\r\nLes affichages\r\n";

    // For a refusal, an empty message stands for the usual "not a readable document" text, filled
    // in after the table is built. For the two other outcomes it means that nothing is shown.
    struct Cas {
        const char* quoi;
        std::string chemin;
        std::string message; // the exact messages shown, joined by " | "
        TIssue issue;
        std::vector<std::string> courbes;
    };
    // The derivative window, made by the registry here, fails to read whatever it is given: a window
    // whose block was found damaged is still listed once.
    struct TFicheEchec : TFicheBaseSkin {
        void Lire(const std::string&, const std::string&) override { throw std::runtime_error("bloc abîmé"); }
    };
    // Found by its block name, so the test does not depend on the order of the table of windows.
    int indexDerivee = -1;
    for (int n = 0; n < TGestionFiche::NombreFiches; ++n)
        if (std::string(TGestionFiche::Table()[static_cast<size_t>(n)].NomBlocENR) == "BLOC-DERIVEE") indexDerivee = n;
    ASSERT_GE(indexDerivee, 0);
    // Registering a class returns the factory it replaces, kept here and put back by the
    // destructor. That also happens when an ASSERT leaves the test early, so later tests get the
    // real window.
    struct TRestaure {
        int n;
        TGestionFiche::TFabrique ancienne;
        ~TRestaure() {
            GestionFiche().Init();
            TGestionFiche::EnregistreClasse(n, ancienne);
        }
    } restaure{indexDerivee, TGestionFiche::EnregistreClasse(indexDerivee, [] { return new TFicheEchec; })};
    // Lengths given by hand go with their text: 15 is "</BLOC-COURBES>", so that cut falls right
    // after the curves. 11 and 16 count the NUL characters too (9 + 2 and 15 + 1), because a
    // std::string built from a literal without a length would stop at the first NUL.
    std::vector<Cas> cas = {
        {"intact", original, "", TIssue::Lu, deux},
        {"truncated at 10 %", tronque("t10", 0.1), courbes, TIssue::LectureSeule, {}},
        {"truncated at 50 %", tronque("t50", 0.5), courbes, TIssue::LectureSeule, {}},
        {"truncated inside the window layout", fichier("tfen", octets.substr(0, Octet((debutFenetres + finFenetres) / 2))),
         "1:Impossible de lire:\r\nLes fenêtres\r\n", TIssue::LectureSeule, deux},
        {"truncated just after the curves", fichier("tcourbes", octets.substr(0, Octet(finCourbes + 15))), "", TIssue::Lu,
         deux},
        {"one byte", fichier("un", octets.substr(0, 1)), "", TIssue::Refuse, {}},
        // Too short to hold a document: damaged, refused, so that nothing is ever saved over it.
        {"only the byte-order mark", fichier("bom", octets.substr(0, 2)), trop("bom"), TIssue::Refuse, {}},
        {"its first 3 bytes", fichier("trois", octets.substr(0, 3)), trop("trois"), TIssue::Refuse, {}},
        {"empty file", fichier("vide", ""), trop("vide"), TIssue::Refuse, {}},
        {"blank text", Variante("blanc", " \r\n "), trop("blanc"), TIssue::Refuse, {}},
        {"flipped bytes in the values", fichier("retourne", retourne), sansCourbes, TIssue::LectureSeule, {}},
        {"damaged byte-order mark", fichier("bomabime", "\xFF\xFF" + sansBom), "", TIssue::Refuse, {}},
        {"no byte-order mark", fichier("sansbom", sansBom), "", TIssue::Refuse, {}},
        {"UTF-16BE", fichier("be", utf16be), "", TIssue::Refuse, {}},
        {"UTF-8 without mark", fichier("utf8", texte), "", TIssue::Lu, deux},
        {"UTF-8 with mark", fichier("utf8bom", "\xEF\xBB\xBF" + texte), "", TIssue::Lu, deux},
        {"Windows-1252", fichier("ansi", Utf8VersAnsi(texte)), "", TIssue::Lu, deux},
        {"UTF-8 truncated at 50 %", fichier("utf8t50", texte.substr(0, texte.size() / 2)), courbes,
         TIssue::LectureSeule, {}},
        {"Windows-1252 truncated at 50 %", fichier("ansit50", Utf8VersAnsi(texte).substr(0, texte.size() / 2)), courbes,
         TIssue::LectureSeule, {}},
        {"negative count", Variante("negatif", remplace(texte, compte, "<C Nb=\"-2\">")), sansCourbes,
         TIssue::LectureSeule, {}},
        {"huge count", Variante("enorme", remplace(texte, compte, "<C Nb=\"2000000000\">")), sansCourbes,
         TIssue::LectureSeule, {}},
        {"huge point count", Variante("points", remplace(texte, "<NBDATA>1000</NBDATA>", "<NBDATA>2147483647</NBDATA>")),
         sansCourbes, TIssue::LectureSeule, {}},
        {"100 000 nested tags", Variante("profond", profond), sansCourbes, TIssue::LectureSeule, {}},
        {"curves block not closed", Variante("ouvert", remplace(texte, "</BLOC-COURBES>", "")), sansCourbes,
         TIssue::LectureSeule, {}},
        {"inner tag not closed", Variante("interieur", remplace(texte, "</DONNEES>", "")), sansCourbes, TIssue::LectureSeule, {}},
        {"no closing tag at all", Variante("fermetures", sansFermetures), tousEndommages, TIssue::LectureSeule, {}},
        {"NUL characters in the curves", Variante("nul", remplace(texte, "<DONNEES>", std::string("<DONNEES>\0\0", 11))),
         sansCourbes, TIssue::LectureSeule, {}},
        {"NUL characters between blocks", Variante("nulentre", remplace(texte, "</BLOC-COURBES>", std::string("</BLOC-COURBES>\0", 16))),
         "", TIssue::Lu, deux},
        {"duplicated content", Variante("double", texte + texte), "", TIssue::Lu, deux},
        {"display count above its elements", Variante("nbaffichages", nbAffichages("2000000000")), affichages,
         TIssue::LectureSeule, deux},
        {"negative display count", Variante("affichagesnegatif", nbAffichages("-1")), affichages, TIssue::LectureSeule,
         deux},
        {"a window's block not closed", Variante("derivee", texte + derivee), "1:Impossible de lire:\r\nLa fiche dérivée\r\n",
         TIssue::LectureSeule, deux},
        {"both blocks of a window damaged, listed once",
         Variante("derivees", texte + ficheDerivee + "</BLOC-DERIVEE FICHE>" + derivee + "</PAS></BLOC-DERIVEE>"),
         "1:Impossible de lire:\r\nLa fiche dérivée\r\n", TIssue::LectureSeule, deux},
        {"user sensors not closed", Variante("capteurs", remplace(texte, "</CapteurUser_Fichier>", "")),
         "1:Impossible de lire:\r\nLes capteurs utilisateur\r\n", TIssue::LectureSeule, deux},
        {"user units with an inner tag not closed",
         Variante("unites", remplace(texte, "</UniteUser_Fichier>", "<UNT0></UniteUser_Fichier>")),
         "1:Impossible de lire:\r\nLes unités utilisateur\r\n", TIssue::LectureSeule, deux},
        {"1 MiB of random bytes", fichier("hasard", hasard), "", TIssue::Refuse, {}},
        {"a web page", Variante("page", "<html><body>Mesures</body></html>"), "", TIssue::Refuse, {}},
        {"a directory", dossier, "1:" + dossier + " est un dossier et non un fichier.", TIssue::Refuse, {}},
        {"a named pipe", tube, "1:" + tube + " est un tube nommé et non un fichier.", TIssue::Refuse, {}},
        {"a symbolic-link loop", boucle, "1:" + boucle + " est un lien symbolique qui boucle.", TIssue::Refuse, {}},
        {"a link to /dev/zero", zero, "1:" + zero + " est un périphérique et non un fichier.", TIssue::Refuse, {}},
        // No size limit: its NULs are read (the hole skipped) and it is no document.
        {"a sparse 2 GiB file", creux, "", TIssue::Refuse, {}},
        {"absent", Chemin("absent" + SuffixeDocument()), "0:Le fichier " + Chemin("absent" + SuffixeDocument()) + " n'existe pas",
         TIssue::Refuse, {}},
    };
    // The truncation at 90 % falls in the curves block or in a block after it.
    const size_t coupe90 = static_cast<size_t>(static_cast<double>(octets.size()) * 0.9) & ~size_t{1};
    // What this cut hits depends on the size of the blocks after the curves, so its message is
    // worked out from their positions.
    const std::string message90 = blocCoupe(coupe90);
    // An empty message means that the cut fell between two listed blocks: what remains is whole
    // and is read normally. The curves are expected unless the cut comes before their closing tag.
    cas.push_back({"truncated at 90 %", tronque("t90", 0.9), message90,
                   message90.empty() ? TIssue::Lu : TIssue::LectureSeule,
                   coupe90 < Octet(finCourbes) ? std::vector<std::string>{} : deux});
    for (Cas& c : cas) {
        // Done once the paths are known, since the message quotes the file's own.
        if (c.issue == TIssue::Refuse && c.message.empty()) c.message = illisible(c.chemin);
    }
    ASSERT_GE(cas.size(), 30u);

    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        const std::string vu = Ouvre(c.chemin);
        EXPECT_EQ(vu, c.message);
        const std::string titre = fiche->windowTitle().toStdString();
        switch (c.issue) {
        // A refusal must leave the previous document as it was: its name, its curve, its title and
        // the right to save over it without a question.
        case TIssue::Refuse:
            EXPECT_EQ(fiche->NomFichier, precedent);
            EXPECT_EQ(Courbes(), std::vector<std::string>{"P"});
            EXPECT_TRUE(fiche->fEcrasementOk);
            EXPECT_EQ(titre, NomApplication() + " - " + precedent);
            break;
        case TIssue::Lu:
            EXPECT_EQ(fiche->NomFichier, c.chemin);
            EXPECT_EQ(Courbes(), c.courbes);
            EXPECT_TRUE(fiche->fEcrasementOk);
            break;
        // What could be read is shown, but the right to overwrite is withdrawn: saving this
        // partial content over the file would lose what was not read.
        case TIssue::LectureSeule:
            EXPECT_EQ(fiche->NomFichier, c.chemin);
            EXPECT_EQ(Courbes(), c.courbes);
            EXPECT_FALSE(fiche->fEcrasementOk);
            EXPECT_EQ(titre, NomApplication() + " - " + c.chemin + " (Lecture seule)");
            break;
        }
        // The names alone would also match curves brought back empty or cut short, so the number
        // of points is checked too.
        if (c.issue == TIssue::Lu && !c.courbes.empty()) {
            EXPECT_EQ(NbPointsDe("U"), 1000);
            EXPECT_EQ(NbPointsDe("I"), 1000);
        }
    }
}

TEST_F(DocumentEndommage, ATruncatedDocumentIsNeverReplacedSilently) {
    const std::string moitie = Chemin("moitie" + SuffixeDocument());
    // The division is done before the mask, so this is half the size, rounded down to an even
    // number of bytes.
    Ecrit(moitie, octets.substr(0, octets.size() / 2 & ~size_t{1}));
    const std::string avant = Octets(moitie);
    EXPECT_EQ(Ouvre(moitie), "1:Impossible de lire:\r\nLes courbes\r\n");
    EXPECT_EQ(fiche->windowTitle().toStdString(), NomApplication() + " - " + moitie + " (Lecture seule)");
    // Ctrl+S: the save dialog, filled with the name; the original name asks first, and "Non" keeps it.
    QAction* enregistrer = nullptr;
    // Found by its shortcut, so the test follows the path of Ctrl+S without relying on the menu's
    // wording. If several actions had the shortcut, the last would be taken.
    for (QAction* a : fiche->findChildren<QAction*>())
        if (a->shortcut() == QKeySequence(QKeySequence::Save)) enregistrer = a;
    ASSERT_NE(enregistrer, nullptr);
    int dialogues = 0;
    // Answers with the damaged file's own name, the one choice that would overwrite it, and checks
    // that this name was offered.
    TDialoguesFichier::Enregistrer = [&](const std::string&, const std::string& nom) {
        ++dialogues;
        EXPECT_EQ(nom, moitie);
        return moitie;
    };
    Vus.clear();
    Reponses = {reponse::Non};
    enregistrer->trigger();
    EXPECT_EQ(dialogues, 1);
    ASSERT_FALSE(Vus.empty());
    EXPECT_EQ(Vus.front(), "3:Le fichier existe déjà, voulez vous l'écraser");
    // Compared byte by byte: after "Non", the file must not have been rewritten, even with similar
    // content.
    EXPECT_EQ(Octets(moitie), avant);
    // "Oui": the user chose to replace it.
    Vus.clear();
    Reponses = {reponse::Oui};
    enregistrer->trigger();
    EXPECT_EQ(dialogues, 2);
    EXPECT_NE(Octets(moitie), avant);
    // The file now holds what is in memory, so saving again no longer needs a question.
    EXPECT_TRUE(fiche->fEcrasementOk);
}

TEST_F(DocumentEndommage, DamagedAutomaticMeasurementsAreListedAndNothingTakenFromThem) {
    // Window 0 is looked up once and the reference used through all the opens below, so the test
    // follows the same object as documents come and go.
    TFicheMesureAutomatique& mesure = *ManagerMesureAuto().Fiche(0);
    // The intact document first: the window comes back visible and tied to "U". Without this, the
    // checks that it stays empty and hidden could pass for a window that is never restored.
    EXPECT_EQ(Ouvre(original), "");
    EXPECT_EQ(mesure.IDF(), IDFU);
    EXPECT_TRUE(mesure.isVisible());
    const std::string ligne = "1:Impossible de lire:\r\nLes mesures automatiques\r\n";
    struct Cas {
        const char* quoi;
        std::string de, par;
    };
    // The first two cases remove a closing tag, of the block or of a window inside it. The third
    // adds one that closes nothing.
    for (const Cas& c : {Cas{"block not closed", "</BLOC-MANAGER MESURES AUTO>", ""},
                         Cas{"a window's block not closed", "</MESURE AUTO 0 PARAMETRES>", ""},
                         Cas{"a stray closing tag inside", "</BLOC-MANAGER MESURES AUTO>", "</N></BLOC-MANAGER MESURES AUTO>"}}) {
        SCOPED_TRACE(c.quoi);
        std::string t = texte;
        const size_t p = t.find(c.de);
        ASSERT_NE(p, std::string::npos);
        t.replace(p, c.de.size(), c.par);
        const std::string chemin = Variante(std::string("mesures-") + c.quoi, t);
        EXPECT_EQ(Ouvre(chemin), ligne);
        // The damage stays within its block: the curves are read in full, though the file is no
        // longer overwritten without a question.
        EXPECT_EQ(Courbes(), (std::vector<std::string>{"EA1", "EA2", "I", "U"}));
        EXPECT_FALSE(fiche->fEcrasementOk);
        // The window's tags still inside an unclosed block are not read.
        EXPECT_FALSE(mesure.AUneCourbe());
        EXPECT_FALSE(mesure.isVisible());
    }
}

TEST_F(DocumentEndommage, OutOfRangeGeometriesAreClamped) {
    // Within the work plan's saved background or the screen, whichever is larger.
    const QRect fond(QPoint(0, 0), TEnvironnementFenetres::Ecran());
    struct Cas {
        const char* quoi;
        const char* valeur;
    };
    // Both ends of the 32-bit range, a value far larger than a screen, and a text that is no
    // integer.
    for (const Cas& c : {Cas{"largest integer", "2147483647"}, Cas{"huge", "99999999"}, Cas{"negative", "-2147483648"},
                         Cas{"NaN text", "NaN"}}) {
        SCOPED_TRACE(c.quoi);
        std::string t = texte;
        const size_t debut = t.find("<BLOC-FENETRES ");
        // The tags as they are spelt in the document: a corrected spelling would match nothing and
        // leave the geometry unchanged.
        for (const char* balise : {"WITDTH", "HEIGHT", "LEFT", "TOP", "ANCIENHAUTEURFOND", "ANCIENLARGEURFOND"}) {
            const std::string o = std::string("<") + balise + ">", f = std::string("</") + balise + ">";
            // The end of the block is searched again on each pass, because the replacements change
            // the text's length and move it.
            for (size_t p = t.find(o, debut); p != std::string::npos && p < t.find("</BLOC-FENETRES>"); p = t.find(o, p + 1)) {
                const size_t fin = t.find(f, p);
                t.replace(p + o.size(), fin - p - o.size(), c.valeur);
            }
        }
        const std::string chemin = Variante(std::string("geometrie-") + c.quoi, t);
        const std::string vu = Ouvre(chemin);
        // Correcting the geometry silently and listing the windows as damaged are both accepted.
        // What counts is where the windows end up.
        EXPECT_TRUE(vu.empty() || vu == "1:Impossible de lire:\r\nLes fenêtres\r\n") << vu;
        EXPECT_EQ(Courbes(), (std::vector<std::string>{"EA1", "EA2", "I", "U"}));
        TManagerPlanDeTravail& plan = *fiche->ManagerPlanDeTravail();
        // Without a visible graph the loop below would check nothing and the test would pass.
        ASSERT_GE(plan.NombreFicheGraphiqueVisible(), 1);
        for (int i = 0; i < plan.NombreFicheGraphiqueVisible(); ++i) {
            const QRect g = plan.FournirGraphique(i)->geometry();
            EXPECT_TRUE(fond.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        }
    }
}

TEST_F(DocumentEndommage, OutOfRangeSettingsAreCorrectedOnceAndF9RunsNormally) {
    std::string t = texte;
    const size_t debut = t.find("<BLOC-REGLAGE ACQUISITON ");
    ASSERT_NE(debut, std::string::npos);
    // Searches from the start of the settings block, so that a tag of the same name earlier in the
    // document is left alone. The ASSERT leaves the lambda only, not the test.
    auto remplace = [&](const char* balise, const std::string& valeur) {
        const std::string o = std::string("<") + balise + ">", f = std::string("</") + balise + ">";
        const size_t p = t.find(o, debut);
        ASSERT_NE(p, std::string::npos) << balise;
        t.replace(p + o.size(), t.find(f, p) - p - o.size(), valeur);
    };
    remplace("NBPOINTSCADENCEMENTTEMPORELLE", "2147483647");
    remplace("TEMPSTOTALCADENCEMENTTEMPORELLE", "1.7E298");
    remplace("TECADENCEMENTPERIODIQUEAVANCEE", "-5");
    remplace("TYPECADENCEMENT", "99");
    remplace("NUMEROVOIEDECLANCHEMENT", "1000");
    const std::string chemin = Variante("reglages", t);
    const std::string vu = Ouvre(chemin);
    // Brought into range, and the settings listed among the damaged parts, one line per change.
    EXPECT_EQ(vu.rfind("1:Impossible de lire:\r\n" + MsgLeReglageDesAcquistions() + "\r\n   - ", 0), 0u) << vu;
    // No separator, so a single message: the corrections are lines of the damaged-parts list and
    // not boxes of their own.
    EXPECT_EQ(vu.find(" | "), std::string::npos) << vu;
    // The text after "remplacé par" is left out of the check where the limit is not fixed here.
    // The cadence type and the trigger input have exact replacements, 2 and 0.
    EXPECT_NE(vu.find("   - Nombre de points : 2147483647 remplacé par "), std::string::npos) << vu;
    EXPECT_NE(vu.find("   - Durée totale : 1"), std::string::npos) << vu;
    EXPECT_NE(vu.find("   - Te : -5 remplacé par "), std::string::npos) << vu;
    EXPECT_NE(vu.find("   - Type de cadencement : 99 remplacé par 2\r\n"), std::string::npos) << vu;
    EXPECT_NE(vu.find("   - Entrée de déclenchement : 1000 remplacé par 0\r\n"), std::string::npos) << vu;
    TParametreAcquisition& p = controle->Parametre();
    EXPECT_GE(p.NbPointsCadencementTemporelle, 10);
    EXPECT_LT(p.NbPointsCadencementTemporelle, 2147483647);
    // The limit on the duration follows the corrected number of points: 100 points would allow at
    // most 8 640 000.
    EXPECT_LE(p.TempsTotalCadencementTemporelle, p.NbPointsCadencementTemporelle * 86400.0);
    EXPECT_GT(p.TeCadencementPeriodiqueAvancee, 0);
    // Read with damaged parts: the file is not replaced without a question.
    EXPECT_FALSE(fiche->fEcrasementOk);
    // F9: a normal run on the simulated box.
    Entrees({0});
    PointsEtTe("100", "1 ms");
    Vus.clear();
    {
        // A duration or point count left out of range could make the acquisition run on without
        // end, so it is guarded like the opens.
        TChienDeGarde garde("F9");
        controle->ActionAcquisition(false);
    }
    EXPECT_EQ(NbPoints(IDFCourbe(0)), 100);
    EXPECT_FALSE(fiche->AcqusitionEnCours);
}

// A graph's ordinate bounds as saved: beyond 2^53 they are kept; what the axis field refuses is
// brought into a drawable range and listed under the windows among the damaged parts.
TEST_F(DocumentEndommage, AxisBoundsKeptOrBroughtIntoRangeAndListed) {
    // garde tells whether the bounds come back as written or are replaced and listed.
    struct Cas {
        const char* quoi;
        const char* min;
        const char* max;
        bool garde;
    };
    for (const Cas& c : {Cas{"beyond 2^53", "5.9E23", "6.1E23", true}, Cas{"beyond the field", "-1E308", "1E308", false},
                         Cas{"not a number", "NAN", "NAN", false}, Cas{"equal", "4", "4", false}}) {
        SCOPED_TRACE(c.quoi);
        std::string t = texte;
        for (const auto& [balise, valeur] : {std::pair{"MINORDONNEEPRINCIPALE", c.min}, std::pair{"MAXORDONNEEPRINCIPALE", c.max}}) {
            // The graph's own text is held in the layout's block, written as it is or escaped.
            std::string o = std::string("<") + balise + ">", f = std::string("</") + balise + ">";
            // Tries the plain tag first, then the escaped form. The closing tag has to be switched
            // with it, or the length to replace would be wrong.
            if (t.find(o) == std::string::npos) {
                o = std::string("&lt;") + balise + "&gt;";
                f = std::string("&lt;/") + balise + "&gt;";
            }
            const size_t p = t.find(o);
            ASSERT_NE(p, std::string::npos) << balise;
            // Changes the first occurrence only, so one bound of one graph is altered by each of
            // the two passes.
            t.replace(p + o.size(), t.find(f, p) - p - o.size(), valeur);
        }
        const std::string vu = Ouvre(Variante(std::string("bornes-") + c.quoi, t));
        EXPECT_EQ(Courbes(), (std::vector<std::string>{"EA1", "EA2", "I", "U"}));
        TFicheGraphique* g = fiche->ManagerPlanDeTravail()->FournirGraphique(0);
        ASSERT_NE(g, nullptr);
        const TFeuilleGraphique& feuille = *g->FrameGraphique2D1->FeuilleGraphique;
        const double mn = feuille.MinOrdonneePrincipale(), mx = feuille.MaxOrdonneePrincipale();
        if (c.garde) {
            // 5.9E23 is far above 2^53 (about 9.0E15), where a double no longer holds every
            // integer, yet it is a valid bound and must raise no message.
            EXPECT_EQ(vu, "");
            EXPECT_DOUBLE_EQ(mn, 5.9e23);
            EXPECT_DOUBLE_EQ(mx, 6.1e23);
        } else {
            // rfind starting at 0 tests for a prefix. The rest of the line gives the bounds and is
            // left unchecked.
            EXPECT_EQ(vu.rfind("1:Impossible de lire:\r\nLes fenêtres\r\n   - Ordonnée principale : [", 0), 0u) << vu;
            EXPECT_FALSE(fiche->fEcrasementOk);
            // An axis needs two finite bounds in strict order: this is what rules out both NAN and
            // the equal pair 4 and 4.
            EXPECT_TRUE(std::isfinite(mn) && std::isfinite(mx) && mn < mx) << mn << " " << mx;
            EXPECT_LE(std::fabs(mn), kBorneAxe);
            EXPECT_LE(std::fabs(mx), kBorneAxe);
        }
    }
}

TEST_F(DocumentEndommage, ThreeDamagedBlocksAreListedOnThreeLines) {
    std::string t = texte;
    for (const char* tag : {"BLOC-CONSTANTE", "BLOC-COMMENTAIRES", "BLOC-AFFICHAGES"}) {
        const std::string fermante = std::string("</") + tag + ">";
        const size_t p = t.find(fermante);
        ASSERT_NE(p, std::string::npos) << tag;
        // With its closing tag gone, each block runs into what follows it. The other two, and the
        // blocks between them, must still be told apart.
        t.erase(p, fermante.size());
    }
    const std::string vu = Ouvre(Variante("trois", t));
    // Kept without the "1:" in front, which belongs to the recorded messages and not to the text
    // shown to the user.
    const std::string liste =
        "Impossible de lire:\r\nLes constantes\r\nLes commentaires\r\nLes affichages\r\n";
    EXPECT_EQ(vu, "1:" + liste);
    // Shown in a label: the title and one line per item.
    QLabel etiquette(QString::fromStdString(liste).trimmed());
    const int interligne = QFontMetrics(etiquette.font()).lineSpacing();
    // Four lines of text, the title and three blocks, with 2 pixels of tolerance. The label's text
    // is trimmed, because the line end after the last item would add a fifth line and break the
    // upper limit.
    EXPECT_GE(etiquette.sizeHint().height(), 4 * interligne - 2);
    EXPECT_LT(etiquette.sizeHint().height(), 5 * interligne);
}
