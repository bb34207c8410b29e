// The calculation functions' catalogue read from a data folder of the test: entries sorted, argument
// lines, "&lt;"/"&gt;" turned back, the kinds' lists, titles, line breaks, the rich-text and HTML
// pages with "{", "\" and Arabic letters, a missing, malformed or oversized file; the shipped list
// against the formula language's table.
#include "../chemins_construction.h"
#include "app/processing/aidefonctioncalcul.h"
#include "app/processing/ficheassistantfeuillecalcul.h"
#include "core/base/xml/textexml.h"
#include "processing/formules/langageformules.h"
#include "tests/app/application_test.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// One catalogue is filled and saved, a second one reads the file, so the expectations below cover
// writing and reading together. The last part opens the list window on the same file.
TEST(AideFonctionCalcul, LectureTriListesEtPages) {
    TDossierTemporaire tmp;
    const std::string fichier = tmp / "AideFeuilleDeCalcul.alt";
    {
        TAideFonctionCalcul a;
        // An argument line holds name, value type, description, optional or not, and default,
        // separated by "¤"; several arguments are separated by line ends. "x¤5¤valeur¤True¤0" is
        // thus an optional x whose default is 0.
        auto ajoute = [&a](const char* nom, int type, const char* arguments, const char* description) {
            TTypeDescriptionFonction* f = a.Ajoute();
            f->Nom = nom;
            f->TypeFonction = type;
            f->SetArguments(arguments);
            f->Description = description;
        };
        ajoute("sin", TF_FonctionTrigo, "x¤1¤angle¤False¤", "Sinus#BR#en radians");
        ajoute("Repeter", TF_DirectiveCompilation, "n¤2¤nombre¤False¤", "");
        ajoute("+", TF_Operateur, "a¤5¤¤False¤\r\nb¤5¤¤False¤", "");
        // Gathers the characters the pages must treat specially: an escaped "<", braces, a
        // backslash and Arabic letters.
        ajoute("[ ]", TF_Crochets, "a¤3¤¤False¤\r\nb¤2¤¤False¤", "a &lt; b {x} \\ قيمة");
        ajoute("Abs", TF_FonctionBase, "x¤5¤valeur¤True¤0", "");
        ajoute(".x", TF_FonctionIntegreeCourbe, "C¤3¤¤False¤", "");
        a.EnregistrerFichier(fichier);
    }
    TAideFonctionCalcul a;
    EXPECT_EQ(a.LireFichier(fichier), "");
    // The entries were added out of order; the positions used below hold only after this sort.
    a.TrierFonction();
    ASSERT_EQ(a.Nombre(), 6);
    std::vector<std::string> noms = a.ChaineListeFonction(-1);
    // Names are ordered as if in capitals: "[" (91) comes after the "S" of "sin" (83), while a
    // comparison in small letters, with "s" at 115, would put it first. The value -1 asks for
    // every kind.
    EXPECT_EQ(noms, (std::vector<std::string>{"+", ".x", "Abs", "Repeter", "sin", "[ ]"}));
    // The list of a tab merges kinds: brackets join the operators, and ".x" joins the functions on
    // curves. NbFonction does not merge, so it counts one operator where this list has two names.
    EXPECT_EQ(a.ChaineListeFonction(TF_Operateur), (std::vector<std::string>{"+", "[ ]"}));
    EXPECT_EQ(a.ChaineListeFonction(TF_FonctionSurCourbe), (std::vector<std::string>{".x"}));
    EXPECT_EQ(a.NbFonction(TF_Operateur), 1);
    EXPECT_EQ(a.NbFonction(-1), 6);
    EXPECT_EQ(a.Fonction(TF_Crochets, 0)->Nom, "[ ]");
    // The index counts within one kind. With a single bracket entry, index 1 is past the end and
    // gives a null pointer.
    EXPECT_EQ(a.Fonction(TF_Crochets, 1), nullptr);

    const TTypeDescriptionFonction* sinus = a.Fonction(TF_FonctionTrigo, 0);
    ASSERT_TRUE(sinus);
    EXPECT_EQ(sinus->Titre(), "sin(x)");
    ASSERT_EQ(sinus->TableauArgument.size(), 1u);
    EXPECT_EQ(sinus->TableauArgument[0].TypeValeur, TV_Reel);
    EXPECT_FALSE(sinus->TableauArgument[0].Facultatif);
    EXPECT_EQ(sinus->TableauArgument[0].ValeurParDefaut, "");
    // The "#BR#" of the description becomes a paragraph mark in rich text and a "<br>" in HTML.
    EXPECT_NE(sinus->ChainePourRichEdit().find("Sinus\\par en radians"), std::string::npos);
    EXPECT_NE(sinus->ChainePourHtml().find("Sinus<br>en radians"), std::string::npos);
    // The title's form follows the kind: a directive has its argument after a space, an operator
    // stands between its two, a curve member follows the curve's name, and brackets enclose the
    // second argument.
    EXPECT_EQ(a.Fonction(TF_DirectiveCompilation, 0)->Titre(), "Repeter n");
    EXPECT_EQ(a.Fonction(TF_Operateur, 0)->Titre(), "a + b");
    EXPECT_EQ(a.Fonction(TF_FonctionIntegreeCourbe, 0)->Titre(), "C.x");
    const TTypeDescriptionFonction* crochets = a.Fonction(TF_Crochets, 0);
    EXPECT_EQ(crochets->Titre(), "a[b]");
    EXPECT_EQ(crochets->Description, "a < b {x} \\ قيمة");
    const std::string rtf = crochets->ChainePourRichEdit();
    // Rich text needs a backslash before braces and backslashes. Other letters are written by
    // their decimal code: the first Arabic one is U+0642, so 1602, and the "?" is what a reader
    // without Unicode shows.
    EXPECT_NE(rtf.find("a < b \\{x\\} \\\\ \\u1602?"), std::string::npos) << rtf;
    const std::string html = crochets->ChainePourHtml();
    // In HTML only the "<" of this text has to be escaped again; braces, backslash and Arabic
    // letters go through unchanged.
    EXPECT_NE(html.find("a &lt; b {x} \\ قيمة"), std::string::npos) << html;
    const TTypeDescriptionFonction* abs = a.Fonction(TF_FonctionBase, 0);
    EXPECT_TRUE(abs->TableauArgument[0].Facultatif);
    EXPECT_EQ(abs->TableauArgument[0].ValeurParDefaut, "0");
    // The line is written back with a line end that the text given to SetArguments did not have.
    EXPECT_EQ(abs->Arguments(), "x¤5¤valeur¤True¤0\r\n");
    EXPECT_NE(abs->ChainePourRichEdit().find("facultatif est 0"), std::string::npos);

    // The list window on that file: empty kinds hidden, merged tabs, the clicked name's page.
    AssureApplication();
    TFicheAssistantFeuilleCalcul f(nullptr, fichier);
    f.Prepare();
    // The TF_ values serve directly as tab indexes.
    EXPECT_FALSE(f.PageControlFonction->isTabVisible(TF_Aucun));
    EXPECT_FALSE(f.PageControlFonction->isTabVisible(TF_Constante));
    EXPECT_TRUE(f.PageControlFonction->isTabVisible(TF_Operateur));
    // Prepare leaves a tab that has entries selected, with the page of its entry already shown
    // although no row was clicked.
    EXPECT_EQ(f.PageControlFonction->currentIndex(), TF_DirectiveCompilation);
    EXPECT_EQ(f.ListBoxFonction->count(), 1);
    EXPECT_NE(f.RichEdit1->toPlainText().toStdString().find("Repeter n"), std::string::npos);
    f.PageControlFonction->setCurrentIndex(TF_Operateur);
    ASSERT_EQ(f.ListBoxFonction->count(), 2);
    // Row 1 is the bracket entry, listed after "+" in the merged tab.
    f.ListBoxFonction->setCurrentRow(1);
    EXPECT_NE(f.RichEdit1->toPlainText().toStdString().find("a[b]"), std::string::npos);
    // Read back as plain text, the rich-text escapes are gone and the description is whole again.
    EXPECT_NE(f.RichEdit1->toPlainText().toStdString().find("a < b {x} \\ قيمة"), std::string::npos)
        << f.RichEdit1->toPlainText().toStdString();
    // Tab 8 comes after those of the kinds and lists all the entries.
    f.PageControlFonction->setCurrentIndex(8);
    EXPECT_EQ(f.ListBoxFonction->count(), 6);
}

TEST(AideFonctionCalcul, FichierAbsentMalformeOuTropGrand) {
    TDossierTemporaire tmp;
    TAideFonctionCalcul a;
    // An empty path and a missing file both give the empty string, as a successful reading does;
    // only the count tells them apart.
    EXPECT_EQ(a.LireFichier(""), "");
    EXPECT_EQ(a.LireFichier(tmp / "absent.alt"), "");
    EXPECT_EQ(a.Nombre(), 0);
    const std::string malforme = tmp / "malforme.alt";
    // The file stops inside an entry that already has the start of a name: that entry must not be
    // kept.
    std::ofstream(malforme) << "<AIDE_CALCUL><ListeFonction><TypeDescriptionFonction><Nom>x";
    a.LireFichier(malforme);
    EXPECT_EQ(a.Nombre(), 0);
    const std::string gros = tmp / "gros.alt";
    {
        // The inner block closes the stream, so the whole size is on disk before the file is read.
        std::ofstream f(gros);
        // One byte over the limit. Unlike a missing file, this one is refused with a message that
        // names it.
        f << std::string(TAideFonctionCalcul::TailleMax + 1, ' ');
    }
    EXPECT_EQ(a.LireFichier(gros), "Le fichier " + gros + " n'est pas valide");
    EXPECT_EQ(a.Nombre(), 0);
    // Without catalogue every kind is hidden and "Tout" is empty.
    AssureApplication();
    TFicheAssistantFeuilleCalcul f(nullptr, tmp / "absent.alt");
    f.Prepare();
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(f.PageControlFonction->isTabVisible(i)) << i;
    EXPECT_EQ(f.ListBoxFonction->count(), 0);
}

// The list shipped in the program's data folder holds the formula language's table, field by field.
TEST(AideFonctionCalcul, ListeInstalleeEgaleAuLangageDesFormules) {
    const std::string fichier = CheminConstruction("/share/pirox/AideFeuilleDeCalcul.alt");
    TAideFonctionCalcul a;
    ASSERT_EQ(a.LireFichier(fichier), "");
    a.TrierFonction();
    std::vector<const TElementLangage*> table;
    for (const TElementLangage& e : ElementsLangage()) table.push_back(&e);
    // Pointers are sorted, which leaves the language's table as it is. The comparison ignores
    // ASCII case like the catalogue's order, and the stable sort keeps the table's order between
    // names that differ only by case.
    std::stable_sort(table.begin(), table.end(), [](const TElementLangage* x, const TElementLangage* y) {
        return textexml::MajusculesAscii(x->Nom) < textexml::MajusculesAscii(y->Nom);
    });
    // Must stop the test on a difference: the loop uses the catalogue's positions to index the
    // table.
    ASSERT_EQ(a.Nombre(), static_cast<int>(table.size()));
    for (int i = 0; i < a.Nombre(); ++i) {
        const TTypeDescriptionFonction* f = a.FonctionIndex(i);
        const TElementLangage& e = *table[static_cast<size_t>(i)];
        // Adds the element's name to any failure below, which would otherwise show only the
        // differing values.
        SCOPED_TRACE(e.Nom);
        EXPECT_EQ(f->Nom, e.Nom);
        EXPECT_EQ(f->TypeFonction, e.Type);
        EXPECT_EQ(f->Description, e.Description);
        EXPECT_EQ(f->Resultat, e.Resultat);
        EXPECT_EQ(f->Limite, e.Limite);
        EXPECT_EQ(f->Exemple, e.Exemple);
        EXPECT_EQ(f->Commentaire, e.Commentaire);
        // Stops here too if the counts differ, since both argument lists are read with the same
        // index.
        ASSERT_EQ(f->TableauArgument.size(), e.Arguments.size());
        for (size_t k = 0; k < e.Arguments.size(); ++k) {
            const TArgument& x = f->TableauArgument[k];
            const TArgumentLangage& y = e.Arguments[k];
            EXPECT_EQ(x.Nom, y.Nom);
            EXPECT_EQ(x.Description, y.Description);
            EXPECT_EQ(x.TypeValeur, y.Type);
            EXPECT_EQ(x.Facultatif, y.Facultatif);
            EXPECT_EQ(x.ValeurParDefaut, y.Defaut);
        }
    }
    // The list window on that file: every kind has its tab, the power operator its title.
    AssureApplication();
    TFicheAssistantFeuilleCalcul fiche(nullptr, fichier);
    fiche.Prepare();
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(fiche.PageControlFonction->isTabVisible(i)) << i;
    fiche.PageControlFonction->setCurrentIndex(8);
    EXPECT_EQ(fiche.ListBoxFonction->count(), a.Nombre());
    fiche.PageControlFonction->setCurrentIndex(TF_Operateur);
    // Found by its exact text, so the test does not depend on the row the operator has in the
    // shipped list.
    const QList<QListWidgetItem*> puissance = fiche.ListBoxFonction->findItems("^", Qt::MatchExactly);
    ASSERT_EQ(puissance.size(), 1);
    fiche.ListBoxFonction->setCurrentItem(puissance[0]);
    EXPECT_NE(fiche.RichEdit1->toPlainText().toStdString().find("a ^ b"), std::string::npos);
}

} // namespace
