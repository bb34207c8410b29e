// The real program under Xvfb on a machine without a print queue: the printer choice offers the PDF
// file alone; the main window's "Imprimer" prints the graphs and the notes, the spreadsheet's
// "Imprimer" its grid, each to the PDF file whose name the file dialog gives; the files are read back
// with poppler's tools.
#include "tests/app/programme_scripte.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {
using namespace std::chrono_literals;

class ImpressionPirox : public TProgrammeScripte {};

// The text of a PDF file (pdftotext -layout).
std::string TextePdf(TDossierTemporaire& tmp, const std::string& pdf) {
    const std::string txt = pdf + ".txt";
    TProcessusTest p("/usr/bin/pdftotext", {"-layout", pdf, txt}, {}, tmp.Chemin());
    EXPECT_EQ(p.Attend(60s), 0) << p.Sortie();
    return LitFichierTest(txt);
}

// The page count pdfinfo reads (0 when it does not take the file for a PDF).
int PagesPdf(TDossierTemporaire& tmp, const std::string& pdf) {
    const std::string info = pdf + ".info";
    TProcessusTest p("/bin/sh", {"-c", "/usr/bin/pdfinfo \"$0\" > \"$1\"", pdf, info}, {}, tmp.Chemin());
    if (p.Attend(60s) != 0) return 0;
    const std::string t = LitFichierTest(info);
    const size_t k = t.find("Pages:");
    return k == std::string::npos ? 0 : std::atoi(t.c_str() + k + 6);
}

TEST_F(ImpressionPirox, SansFileDImpressionLeFichierPdfRecoitGraphesNotesEtTableur) {
    for (const char* outil : {"/usr/bin/pdftotext", "/usr/bin/pdfinfo", "/usr/bin/pdfimages"})
        if (access(outil, X_OK) != 0) GTEST_SKIP() << outil << " absent (poppler-utils)";
    // The tests' machine has no print queue; a CUPS server of the machine is not asked.
    const std::string doc = tmp / "pendule.pirox", plan = tmp / "plan.pdf", grille = tmp / "grille.pdf";
    const std::string r = Lance("entrees 0\npoints 50\nte 1 ms\nacquisition\n"
                                "enregistre " + doc + "\n"
                                "notes Mesures du pendule simple\n"
                                "menu Fichier|Imprimer\n"
                                "valeur ComboBoxChoixImprimante\n"
                                "controle bsSkinCheckRadioBoxFeuilledeNote 1\n"
                                "reponse texte " + plan + "\n"
                                "controle BoutonImprimer\n"
                                "menu Traitements|Tableur\n"
                                "tableur 1 0 =" + kCourbeEntree0 + "*0+1234.5\n"
                                "tableur precision 1 5\n"
                                "tableur rapport\n"
                                "clic BoutonImprimerGrille\n"
                                "reponse texte " + grille + "\n"
                                "controle BoutonImprimer\n"
                                "controle BoutonQuitter\n"
                                "quitte\n",
                                180s, {{"LANG", "fr_FR.UTF-8"}, {"CUPS_SERVER", tmp / "pas-de-cups"}},
                                "1024x768x24");
    EXPECT_EQ(r.find("absent"), std::string::npos) << r;
    EXPECT_EQ(r.find("Aucune imprimante"), std::string::npos) << r;
    // The PDF file is the printer chosen; its name is asked as a file's is, once per print.
    EXPECT_NE(r.find("valeur ComboBoxChoixImprimante Fichier PDF\n"), std::string::npos) << r;
    EXPECT_EQ(LignesDebutant(r, "dialogue Imprimer dans un fichier PDF").size(), 2u) << r;

    // Graphs and notes: two sheets, the title line with the document's name, the graph's picture.
    ASSERT_TRUE(std::filesystem::exists(plan)) << r;
    EXPECT_EQ(PagesPdf(tmp, plan), 2) << r;
    const std::string t = TextePdf(tmp, plan);
    for (const char* l : {"pendule", "1/2", "2/2", "Feuille de note :", "Mesures du pendule simple"})
        EXPECT_NE(t.find(l), std::string::npos) << l << "\n" << t;
    {
        TProcessusTest p("/usr/bin/pdfimages", {"-png", plan, tmp / "image"}, {}, tmp.Chemin());
        ASSERT_EQ(p.Attend(60s), 0) << p.Sortie();
        // The graph: a picture with its axes and curve drawn, not a blank one.
        int sombres = 0;
        for (const auto& e : std::filesystem::directory_iterator(tmp.Chemin())) {
            if (e.path().filename().string().rfind("image", 0) != 0) continue;
            const QImage i(QString::fromStdString(e.path().string()));
            for (int y = 0; y < i.height(); ++y)
                for (int x = 0; x < i.width(); ++x)
                    if (qGray(i.pixel(x, y)) < 100) ++sombres;
        }
        EXPECT_GT(sombres, 100) << "no graph drawn in the PDF";
    }

    // The spreadsheet's grid: its values and the row numbers.
    ASSERT_TRUE(std::filesystem::exists(grille)) << r;
    EXPECT_GE(PagesPdf(tmp, grille), 1) << r;
    const std::string g = TextePdf(tmp, grille);
    EXPECT_TRUE(g.find("1234.5") != std::string::npos || g.find("1234,5") != std::string::npos) << g;
    EXPECT_NE(g.find("n° 50"), std::string::npos) << g;
}

} // namespace

// A PDF that cannot be written whole (a full device, a folder that does not exist or that refuses
// the file) is never reported as printed: the message names the file and the cause, the window stays
// open until "Quitter", and the next print to a good file works; the same for the spreadsheet's grid.
TEST_F(ImpressionPirox, PdfNonEcritDitPourquoi) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full absent";
    const std::string plein = tmp / "plein.pdf", manquant = tmp / "manquant/plan.pdf", bon = tmp / "bon.pdf";
    std::filesystem::create_symlink("/dev/full", plein);
    std::vector<std::string> refuses{plein, manquant};
    // A folder without write permission refuses the file, except to the superuser.
    if (geteuid() != 0) {
        std::filesystem::create_directory(tmp / "lecture");
        std::filesystem::permissions(tmp / "lecture", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        refuses.push_back(tmp / "lecture/plan.pdf");
    }
    std::string script = "entrees 0\npoints 50\nte 1 ms\nacquisition\n";
    for (const std::string& f : refuses) script += "imprime " + f + "\n";
    script += "imprime " + bon + "\nmenu Traitements|Tableur\nclic BoutonImprimerGrille\nreponse texte " + plein +
              "\nclic BoutonImprimer\ncontrole BoutonQuitter\nquitte\n";
    const std::string r = Lance(script, 180s, {{"CUPS_SERVER", tmp / "pas-de-cups"}}, "1024x768x24");
    if (geteuid() != 0) std::filesystem::permissions(tmp / "lecture", std::filesystem::perms::owner_all);
    EXPECT_EQ(r.find("absent"), std::string::npos) << r;
    const std::vector<std::string> messages = LignesDebutant(r, "message ");
    ASSERT_EQ(messages.size(), refuses.size() + 1) << r;
    for (size_t k = 0; k < messages.size(); ++k) {
        const std::string& f = k < refuses.size() ? refuses[k] : plein;
        SCOPED_TRACE(f);
        const std::string debut = "message Impossible d'écrire le fichier : " + f + " (";
        EXPECT_EQ(messages[k].rfind(debut, 0), 0u) << messages[k];
        // The cause, as the system words it.
        EXPECT_GT(messages[k].size(), debut.size() + 2) << messages[k];
        EXPECT_EQ(messages[k].back(), ')') << messages[k];
    }
    EXPECT_EQ(LignesDebutant(r, "imprime : non imprimé").size(), refuses.size()) << r;
    EXPECT_EQ(DerniereLigne(r, "imprime "), "imprime 1 feuilles") << r;
    EXPECT_FALSE(std::filesystem::exists(tmp / "manquant")) << r;
    EXPECT_GT(std::filesystem::file_size(bon), 1000u) << r;
}
