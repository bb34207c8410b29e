// The spreadsheet printed to a PDF file: empty columns skipped, NaN tails left blank, the title,
// page header text and footer, and the page count of the same layout; the texts read back with
// pdftotext.
#include "app/main/ficheimpression.h"
#include "tests/app/application_test.h"
#include "tests/app/tableur_environnement.h"
#include "tests/core/demarrage_processus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
using namespace std::chrono_literals;

// Fills the sheet with curves, prints it into a PDF either by a direct ImprimerGrille call or from
// the print window, then hands the file to Texte and searches the text that comes back.
// NbPageImpression gives the page count that the printed result must match, and form feeds in the
// extracted text mark the pages. The PDF and the extracted text both live in tmp, and each call to
// Texte overwrites the text left by the one before.
class TableurImpression : public EnvironnementTableur {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so the base fixture is not set up, and GoogleTest
        // then leaves out the test body.
        if (access("/usr/bin/pdftotext", X_OK) != 0) GTEST_SKIP() << "pdftotext absent (poppler-utils)";
        EnvironnementTableur::SetUp();
    }
    // The PDF's text, page by page (form feeds between pages).
    std::string Texte(const std::string& pdf) {
        // With -layout the cells of one printed row stay on one text line. The row search and the
        // side by side check of the headings depend on it.
        TProcessusTest p("/usr/bin/pdftotext", {"-layout", pdf, tmp / "texte.txt"}, {}, tmp.Chemin());
        // A non-fatal check, because the ASSERT macros cannot be used in a function that returns a
        // value; the process output goes into the failure message.
        EXPECT_EQ(p.Attend(60s), 0) << p.Sortie();
        std::ifstream f(tmp / "texte.txt");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    TDossierTemporaire tmp;
};

TEST_F(TableurImpression, TableauEnPdf) {
    std::vector<double> x(12), ya(12, NAN), yb(12);
    for (int i = 0; i < 12; ++i) {
        x[static_cast<size_t>(i)] = i;
        yb[static_cast<size_t>(i)] = 100 + i;
        if (i < 6) ya[static_cast<size_t>(i)] = i + 1;
    }
    // Alpha now holds 1 to 6 in its first six rows and NaN in the next four. Its abscissas are cut
    // to the same ten points just below.
    ya.resize(10); // 10 points, the last 4 NaN
    std::vector<double> xa(x.begin(), x.begin() + 10);
    auto a = Courbe("Alpha", xa, ya);
    auto b = Courbe("Beta", x, yb);
    // The blank line between the two entries is an empty column, so Beta sits in column 2 and the
    // printout has a gap to skip.
    fiche->SetListeCourbe(Y(a) + "\r\n\r\n" + Y(b));
    fiche->SetAffichageUnite(false);
    fiche->ChaineEntete = "Classe de 1re S";
    const std::string pdf = tmp / "tableur.pdf";
    const int pages = fiche->ImprimerGrille(1, true, QString::fromStdString(pdf));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(fiche->NbPageImpression(), pages);
    const std::string t = Texte(pdf);
    EXPECT_NE(t.find("Tableur PIROX"), std::string::npos) << t;
    EXPECT_NE(t.find("Classe de 1re S"), std::string::npos) << t;
    EXPECT_NE(t.find("Points"), std::string::npos) << t;
    // The date's month in the program's language (French here), whatever the system's.
    EXPECT_NE(t.find(QLocale(QLocale::French).toString(QDate::currentDate(), "d-MMM-yyyy").toStdString()),
              std::string::npos)
        << t;
    // Both columns side by side, the empty one skipped.
    const size_t alpha = t.find("Alpha"), beta = t.find("Beta");
    // Both positions must exist before they are subtracted, since npos would make the substring
    // meaningless.
    ASSERT_NE(alpha, std::string::npos);
    ASSERT_NE(beta, std::string::npos);
    const std::string entete = t.substr(alpha, beta - alpha);
    EXPECT_EQ(entete.find('\n'), std::string::npos) << t;
    // Rows numbered to the longest column; the NaN tail printed blank.
    auto ligne = [&t](const std::string& debut) {
        // The space added after the label keeps "n° 1" from matching "n° 12". The loop then passes
        // over matches that do not follow a blank or a line break, and an unknown row gives an
        // empty string.
        size_t p = t.find(debut + " ");
        while (p != std::string::npos && p > 0 && t[p - 1] != ' ' && t[p - 1] != '\n') p = t.find(debut + " ", p + 1);
        return p == std::string::npos ? std::string() : t.substr(p, t.find('\n', p) - p);
    };
    EXPECT_NE(ligne("n° 3").find('3'), std::string::npos);
    std::istringstream trois(ligne("n° 3"));
    std::string n, numero, va, vb;
    // Split on blanks, the line gives "n°", "3", then the two values. Row 3 is index 2, so Alpha
    // shows 2 + 1 = 3 and Beta 100 + 2 = 102.
    trois >> n >> numero >> va >> vb;
    EXPECT_EQ(va, "3") << t;
    EXPECT_EQ(vb, "102") << t;
    std::istringstream huit(ligne("n° 8"));
    // A failed extraction leaves its string as it was, so without these resets vb would still hold
    // 102. Row 8 is index 7, where Alpha is NaN: the first value read is Beta's 100 + 7 = 107 and
    // nothing follows it.
    va.clear();
    vb.clear();
    huit >> n >> numero >> va >> vb;
    EXPECT_EQ(va, "107") << t;
    EXPECT_EQ(vb, "") << t;
    EXPECT_FALSE(ligne("n° 12").empty()) << t;
    EXPECT_TRUE(ligne("n° 13").empty()) << t;
}

TEST_F(TableurImpression, PagesComptees) {
    std::vector<double> x(400), y(400);
    for (int i = 0; i < 400; ++i)
        x[static_cast<size_t>(i)] = y[static_cast<size_t>(i)] = i;
    auto a = Courbe("Long", x, y);
    fiche->SetListeCourbe(Y(a));
    // The print window asks its question from three pages on: the count it reads.
    const int pages = fiche->NbPageImpression();
    // Makes sure that 400 rows are enough to reach the question's threshold; the print window test
    // uses the same number of points.
    EXPECT_GE(pages, 3);
    const std::string pdf = tmp / "long.pdf";
    EXPECT_EQ(fiche->ImprimerGrille(1, true, QString::fromStdString(pdf)), pages);
    const std::string t = Texte(pdf);
    // pdftotext ends each page with a form feed, the last one included, so the count is the number
    // of pages with nothing to add.
    EXPECT_EQ(static_cast<int>(std::count(t.begin(), t.end(), '\f')), pages) << t.substr(0, 2000);
    EXPECT_NE(t.find("n° 400"), std::string::npos);
}

// The grid's "Imprimer" opens the print window in its spreadsheet mode (printer, copies and header
// only); from three pages on it asks first; the grid is printed on the chosen printer with each
// header line on its own line, and the window stays open.
TEST_F(TableurImpression, PrintButtonThroughThePrintWindow) {
    const std::string pdf = tmp / "fenetre.pdf";
    // These hooks stand in for the system's printers: one name is listed, it is also the default,
    // and Prepare turns its output into a PDF file.
    TImprimantes::Liste = [] { return QStringList{"Imprimante PDF"}; };
    TImprimantes::ParDefaut = [] { return QStringLiteral("Imprimante PDF"); };
    TImprimantes::Prepare = [&pdf](QPrinter& p, const QString&) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
    };
    // Clears the hooks on every way out, including the early return of a failed ASSERT. Declared
    // after pdf, it is destroyed first, so Prepare is gone while the string it refers to still
    // exists.
    struct Remet {
        ~Remet() {
            TImprimantes::Liste = {};
            TImprimantes::ParDefaut = {};
            TImprimantes::Prepare = {};
        }
    } remet;
    ASSERT_EQ(TFicheImpression::SourceTableur, fiche.get());
    QToolButton* bouton = nullptr;
    for (QToolButton* b : fiche->findChildren<QToolButton*>())
        if (b->toolTip() == "Imprimer la grille") bouton = b;
    ASSERT_NE(bouton, nullptr);
    // The first case answers Non and still expects a printout, so a question asked by mistake
    // would show. The two cases of 400 points differ only in the answer, which alone decides
    // whether a file appears.
    const struct {
        int points;
        int32_t reponse;
        bool question, imprime;
    } cas[] = {
        {12, reponse::Non, false, true},
        {400, reponse::Non, true, false},
        {400, reponse::Oui, true, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.points) + " points, réponse " + std::to_string(c.reponse));
        std::vector<double> x(static_cast<size_t>(c.points));
        for (int i = 0; i < c.points; ++i) x[static_cast<size_t>(i)] = i;
        auto a = Courbe("Serie" + std::to_string(c.points), x, x);
        fiche->SetListeCourbe(Y(a));
        // A file left by the previous case would satisfy the existence check below.
        std::filesystem::remove(pdf);
        Messages.clear();
        // Set before the click, because the question comes up while the modal window is running.
        ReponseQuestion = c.reponse;
        bool resteOuverte = false;
        ASSERT_TRUE(PendantFenetreModale<TFicheImpression>([&] { bouton->click(); }, [&](TFicheImpression& f) {
            // isVisibleTo looks at the hidden state of the widget and its parents up to the
            // window, whether or not the window itself is on screen.
            for (QWidget* w : std::initializer_list<QWidget*>{f.CasePlanDeTravail, f.CaseGraphique, f.CaseFDC,
                                                              f.CaseFeuilleDeNote, f.RadioPaysage, f.RadioPortrait})
                EXPECT_FALSE(w->isVisibleTo(&f)) << w->objectName().toStdString();
            for (QWidget* w : std::initializer_list<QWidget*>{f.ComboBoxChoixImprimante, f.SpinNbCopie,
                                                              f.EditeurNotes, f.BoutonImprimer})
                EXPECT_TRUE(w->isVisibleTo(&f)) << w->objectName().toStdString();
            EXPECT_EQ(f.ComboBoxChoixImprimante->currentText(), "Imprimante PDF");
            f.EditeurNotes->setPlainText("Classe de 1re S\nGroupe B");
            f.BoutonImprimer->click();
            // Noted inside the callback, right after printing: once the click has returned, the
            // window can no longer be asked.
            resteOuverte = QApplication::activeModalWidget() == &f;
        }));
        EXPECT_TRUE(resteOuverte);
        EXPECT_EQ(fiche->ChaineEntete, "Classe de 1re S\nGroupe B");
        if (c.question) {
            ASSERT_EQ(Messages.size(), 1u);
            EXPECT_EQ(Messages[0].Texte, "Attention, l'impression nécessite " + std::to_string(fiche->NbPageImpression()) +
                                             " pages (par copie).\r\n Voulez-vous continuer ?");
        } else {
            EXPECT_TRUE(Messages.empty());
        }
        // Checks both directions: a refused question must leave no file, and an accepted or
        // unasked print must have made one.
        ASSERT_EQ(std::filesystem::exists(pdf), c.imprime);
        if (!c.imprime) continue;
        const std::string t = Texte(pdf);
        EXPECT_EQ(static_cast<int>(std::count(t.begin(), t.end(), '\f')), fiche->NbPageImpression());
        const size_t classe = t.find("Classe de 1re S"), groupe = t.find("Groupe B");
        ASSERT_NE(classe, std::string::npos) << t.substr(0, 2000);
        ASSERT_NE(groupe, std::string::npos) << t.substr(0, 2000);
        // A line break between the two texts shows that the header's own line break was kept in
        // print.
        EXPECT_NE(t.substr(classe, groupe - classe).find('\n'), std::string::npos) << t.substr(0, 2000);
        EXPECT_LT(t.find("Tableur PIROX"), classe);
        EXPECT_NE(t.find("n° " + std::to_string(c.points) + " "), std::string::npos);
    }
}

} // namespace
