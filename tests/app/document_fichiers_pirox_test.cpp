// The real program under Xvfb opening files no window should hang on: a 64 GiB sparse document
// whose curve announces a 16 GB column and whose user sensors and units lie after the hole, a 2 GiB
// text file without a byte-order mark, a document cut to its first 3 bytes. Each is read on its own
// thread while the window answers (a ping while the read is held under way), then opened or refused
// with its message, the memory staying far below the files' sizes; Escape stops a read and leaves the
// document as it was; "Enregistrer" never writes over the 3-byte file. A document reached through a
// chain of links is saved into the file the links name, the links kept.
#include "tests/app/programme_scripte.h"

#include "core/base/xml/fichierblocs.h"
#include "core/program/document/fichierdocument.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class DocumentFichiersPirox : public TProgrammeScripte {
protected:
    void TearDown() override {
        // The large files are sparse; none is left behind.
        for (const std::string& f : grands_) fs::remove(f);
    }
    // A sparse file: these bytes at its start, those at its end, a hole of that size between.
    std::string Creux(const std::string& nom, const std::string& debut, const std::string& fin, uint64_t taille) {
        const std::string chemin = tmp / nom;
        grands_.push_back(chemin);
        const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::pwrite(fd, debut.data(), debut.size(), 0), static_cast<ssize_t>(debut.size()));
        EXPECT_EQ(::pwrite(fd, fin.data(), fin.size(), static_cast<off_t>(taille - fin.size())),
                  static_cast<ssize_t>(fin.size()));
        ::close(fd);
        return chemin;
    }
    std::vector<std::string> grands_;
};

std::string Utf16(const std::string& texte, bool marque) {
    std::string o = marque ? std::string("\xFF\xFE") : std::string();
    fichierblocs::AjouteUtf16LE(o, texte);
    return o;
}

} // namespace

TEST_F(DocumentFichiersPirox, GrandsFichiersLusSansBloquerLaFenetreEtFichierCourtRefuse) {
    // A recorded document, with the curve of the simulated box's input.
    const std::string ref = tmp / "mesure.pirox";
    const std::string premier = Lance("entrees 0\npoints 20\nte 1 ms\nacquisition\nenregistre " + ref + "\nquitte\n");
    std::string texte;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(ref, texte, ansi)) << premier;
    ASSERT_NE(texte.find("<UniteUser_Fichier "), std::string::npos);
    ASSERT_NE(texte.find("<CapteurUser_Fichier "), std::string::npos);

    // Its curve announcing 2 000 000 000 values (16 GB), its values a 64 GiB hole, the rest of the
    // document (the user sensors and units among it) after the hole.
    const size_t nb = texte.find("<NBDATA>"), finNb = texte.find("</NBDATA>", nb);
    ASSERT_NE(finNb, std::string::npos);
    std::string tete = texte.substr(0, nb) + "<NBDATA>2000000000";
    const size_t donnees = texte.find("<DONNEES>", finNb), finDonnees = texte.find("</DONNEES>", donnees);
    ASSERT_NE(finDonnees, std::string::npos);
    tete += texte.substr(finNb, donnees + 9 - finNb);
    const std::string creux =
        Creux("creux.pirox", Utf16(tete, true), Utf16(texte.substr(finDonnees), false), uint64_t{64} << 30);
    // 2 GiB of text without a mark: lines at its start and at its end, a hole between.
    std::string lignes;
    while (lignes.size() < (size_t{8} << 20)) lignes += "Mesures du 12 mars, groupe B : 1,25 V ; 3,5 mA\r\n";
    const std::string texte2g = Creux("texte.pirox", lignes, lignes.substr(0, 1 << 20), uint64_t{2} << 30);
    // The first 3 bytes of the document.
    const std::string trois = tmp / "trois.pirox";
    {
        std::ofstream f(trois, std::ios::binary);
        f.write(LitFichierTest(ref).data(), 3);
    }
    // A chain of links to a copy of the document in another folder.
    fs::create_directories(tmp / "classe");
    const std::string vrai = tmp / "classe/vrai.pirox", lien = tmp / "lien.pirox", lien2 = tmp / "lien2.pirox";
    fs::copy_file(ref, vrai);
    fs::create_symlink("lien2.pirox", lien);
    fs::create_symlink(vrai, lien2);
    const std::string octetsVrai = LitFichierTest(vrai);
    // Another copy's version of the document.
    const std::string sienne = tmp / "sienne.pirox", ailleurs = tmp / "ailleurs.pirox";
    fichierblocs::EcritFichier(sienne, {texte + "\r\n"}, true);

    const std::string rapport = Lance(
        // The 3-byte file refused as damaged over the open document, then "Enregistrer".
        "ouvre " + ref + "\nouvre " + trois + "\nping\nmenu Fichier|Enregistrer...\nattends menus 60\n"
        // Each large file read on its own thread, held there while the window answers a ping.
        "lecture retiens\nouvre fond " + creux + "\nlecture attends\nping\nlecture lache\nattends menus 600\nping\n"
        "lecture retiens\nouvre fond " + texte2g + "\nlecture attends\nping\nlecture lache\nattends menus 600\nping\n"
        // Escape on the progress window of a read under way: the document stays as it was.
        "ouvre " + ref + "\nlecture retiens\nouvre fond " + lien + "\nlecture echap\nlecture lache\n"
        "attends menus 600\nping\nmemoire\n"
        // Through the links: saved into the file they name.
        "ouvre " + lien + "\nping\nentrees 0 1\nacquisition\nenregistre " + lien + "\nping\n"
        // Another copy's save over the open document: asked before it is replaced; "Oui" replaces it,
        // "Non" leaves it and saves elsewhere through the dialog.
        "ouvre " + ref + "\nremplace " + ref + " " + sienne + "\nreponse oui\nmenu Fichier|Enregistrer...\n"
        "attends menus 60\nremplace " + ref + " " + sienne + "\nreponse non\nmenu Fichier|Enregistrer...\nfichier " +
        ailleurs + "\nattends menus 60\nping\nquitte\n");
    SCOPED_TRACE(rapport);
    const std::vector<std::string> pings = LignesDebutant(rapport, "ping ");
    ASSERT_EQ(pings.size(), 9u);
    // Whether a read was under way, and the document the caption names.
    auto ping = [&](size_t k, bool lecture, const std::string& document) {
        const std::string debut = std::string("ping lecture ") + (lecture ? "1" : "0") + " | ";
        const std::string fin = " - " + document;
        return pings[k].rfind(debut, 0) == 0 && pings[k].size() >= fin.size() &&
               pings[k].compare(pings[k].size() - fin.size(), fin.size(), fin) == 0;
    };
    // Refused, the document before it kept.
    EXPECT_TRUE(ping(0, false, ref)) << pings[0];
    EXPECT_NE(rapport.find("message Le fichier " + trois +
                           " est endommagé : il est trop court pour contenir un document.\n"),
              std::string::npos);
    EXPECT_EQ(LitFichierTest(trois), LitFichierTest(ref).substr(0, 3));
    // The window answered while the read was held under way.
    EXPECT_TRUE(ping(1, true, ref)) << pings[1];
    // The sparse document: opened with its curves listed damaged (its sensors and units read after
    // the hole), or refused for want of memory.
    const bool ouvert = ping(2, false, creux + " (Lecture seule)");
    EXPECT_TRUE(ouvert || ping(2, false, ref)) << pings[2];
    RecordProperty("document_creux", ouvert ? "ouvert" : "refuse");
    if (ouvert) {
        EXPECT_NE(rapport.find("message Impossible de lire:\r\nLes courbes\r\n"), std::string::npos);
    } else {
        EXPECT_NE(rapport.find("message Mémoire insuffisante pour ouvrir le document " + creux), std::string::npos);
    }
    // The text file refused as no document, the one before kept.
    const std::string avant = ouvert ? creux + " (Lecture seule)" : ref;
    EXPECT_TRUE(ping(3, true, avant)) << pings[3];
    EXPECT_NE(rapport.find("message Le fichier " + texte2g + " n'est pas un document lisible.\n"), std::string::npos);
    EXPECT_TRUE(ping(4, false, avant)) << pings[4];
    // Escape: the read stopped, nothing said, the document before it kept.
    EXPECT_NE(rapport.find("lecture echap retenue\n"), std::string::npos);
    EXPECT_TRUE(ping(5, false, ref)) << pings[5];
    // Far below the 2 GiB and 64 GiB files and the 16 GB column.
    const std::string memoire = DerniereLigne(rapport, "memoire ");
    ASSERT_FALSE(memoire.empty());
    EXPECT_LT(std::stol(memoire.substr(8)), 1500);
    // Saved through the links: both kept, the file they name holding the new version.
    EXPECT_TRUE(ping(6, false, lien)) << pings[6];
    EXPECT_TRUE(ping(7, false, lien)) << pings[7];
    EXPECT_TRUE(fs::is_symlink(lien));
    EXPECT_TRUE(fs::is_symlink(lien2));
    EXPECT_EQ(fs::read_symlink(lien).string(), "lien2.pirox");
    EXPECT_NE(LitFichierTest(vrai), octetsVrai);
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "classe"), fs::directory_iterator()), 1);
    std::string relu;
    ASSERT_TRUE(fichierdocument::Lit(vrai, relu, ansi));
    EXPECT_NE(relu.find("EA2"), std::string::npos);
    // The other copy's save: asked about twice; replaced the first time, kept the second, the
    // document then saved under the name chosen.
    const std::string question = "message Le fichier " + ref +
                                 " a été modifié par un autre programme depuis qu'il a été ouvert ou enregistré "
                                 "ici. Voulez-vous le remplacer ? (« Non » : l'enregistrer sous un autre nom)";
    EXPECT_EQ(LignesDebutant(rapport, question).size(), 2u);
    // Saved: over the document before the 3-byte file, through the links, after "Oui", elsewhere.
    EXPECT_EQ(LignesDebutant(rapport, "message Fichier enregistré avec succès.").size(), 4u);
    EXPECT_EQ(LitFichierTest(ref), LitFichierTest(sienne));
    EXPECT_TRUE(ping(8, false, ailleurs)) << pings[8];
    ASSERT_TRUE(fichierdocument::Lit(ailleurs, relu, ansi));
    EXPECT_NE(relu.find("<BLOC-COURBES "), std::string::npos);
    EXPECT_EQ(rapport.find("fichier : aucun dialogue"), std::string::npos);
}
