// Printing on the real main window, to PDF files read back with pdfinfo and pdftotext: the graphs
// placed in proportion to the work plan, the sheets and their numbers, long notes over several pages,
// the header, the boxes' rules, copies and orientation, the job title, the vectors picture, the
// spreadsheet's question, no printer, and the clipboard left alone.
#include "app/main/ficheimpression.h"
#include "app/main/fichefeuilledenote.h"
#include "app/main/fichegraphique.h"
#include "app/main/gestionfiche.h"
#include "app/main/managerplandetravail.h"
#include "app/main/menuprincipal.h"
#include "app/processing/fichecalcul.h"
#include "tests/app/panneau_environnement.h"
#include "core/program/document/fichierdocument.h"
#include "core/program/nomsprocessus.h"
#include "tests/core/demarrage_processus.h"
#include "tests/app/pdf_geometrie.h"
#include "core/base/langue/i18n.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {
using namespace std::chrono_literals;

// The fixture swaps the printer hooks of TImprimantes for ones that name a single made-up printer
// and send its output to a PDF in a temporary folder. A test runs a print command, sets the modal
// print window from a callback, then reads the PDF back as a page count, text or an image. The
// hooks and the kept header are static, so each test must start from known values and leave none
// behind.
class Impression : public PanneauFenetre {
protected:
    // A skip returns at once, before the base set-up and before plan is filled. GoogleTest still
    // calls TearDown after a skipped SetUp, so TearDown must not use plan.
    void SetUp() override {
        if (access("/usr/bin/pdftotext", X_OK) != 0) GTEST_SKIP() << "pdftotext absent (poppler-utils)";
        PanneauFenetre::SetUp();
        // Messages recorded during the base set-up are dropped, so that a test can count only its
        // own.
        Vus.clear();
        fiche->CreationPlanDeTravail();
        fiche->resize(1000, 760);
        fiche->show();
        // The pending resize and show events are handled here, so that sizes read later from the
        // work plan come from the 1000×760 window.
        QCoreApplication::processEvents();
        plan = fiche->ManagerPlanDeTravail();
        ASSERT_NE(plan, nullptr);
        // The list and the default must give the same name. With an empty list the print command
        // shows a warning and no window, so this entry lets the tests run on a machine without a
        // printer.
        TImprimantes::Liste = [] { return QStringList{"Imprimante PDF"}; };
        TImprimantes::ParDefaut = [] { return QStringLiteral("Imprimante PDF"); };
        // The lambda captures this and reads pdf when it is called, so it must not outlive the
        // fixture. It leaves copies and orientation alone: those come from the print window.
        TImprimantes::Prepare = [this](QPrinter& p, const QString&) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(pdf));
        };
        // The header is kept in a static between prints. Without this line, text typed in an
        // earlier test would fill the next test's header.
        TFicheImpression::EnteteConservee.clear();
    }
    // Hooks set by a test may capture its local variables by reference, and SourceTableur may
    // point to an object on its stack. Both are dangling once the body has ended, so they are
    // cleared first, before the rest of the teardown runs.
    void TearDown() override {
        TImprimantes::Liste = {};
        TImprimantes::ParDefaut = {};
        TImprimantes::Prepare = {};
        TImprimantes::Proprietes = {};
        TFicheImpression::SourceTableur = nullptr;
        TFicheImpression::EnteteConservee.clear();
        GestionFiche().Init();
        PanneauFenetre::TearDown();
    }
    // Runs the print command; `regle` sets the window shown and closes it (or prints).
    bool Pendant(const std::function<void()>& commande, const std::function<void(TFicheImpression&)>& regle) {
        // The result tells whether the window appeared. The tests without a printer or without a
        // visible sheet rely on false, and the others assert true before they read what the
        // callback collected.
        return PendantFenetreModale<TFicheImpression>(commande, regle);
    }
    // Runs a tool in the temporary folder, with a minute to finish. A non-zero exit is a non-fatal
    // failure, so the output is still returned and the caller's own checks go on.
    std::string Commande(const std::string& programme, const std::vector<std::string>& arguments) {
        TProcessusTest p(programme, arguments, {}, tmp.Chemin());
        EXPECT_EQ(p.Attend(60s), 0) << p.Sortie();
        return p.Sortie();
    }
    // Takes the number after "Pages:", six characters long, and std::stoi skips the blanks
    // between. A line "Pages:   3" gives 3. A missing label gives -1, which fails the comparison
    // without throwing.
    int Pages() {
        const std::string info = Commande("/usr/bin/pdfinfo", {pdf});
        const size_t p = info.find("Pages:");
        return p == std::string::npos ? -1 : std::stoi(info.substr(p + 6));
    }
    // Converts the current PDF afresh at each call and overwrites texte.txt, so the text is that
    // of the last print. The layout option keeps words of one printed line together. pdftotext
    // ends each page with a form feed, which the three-sheet test uses to split the pages.
    std::string Texte() {
        Commande("/usr/bin/pdftotext", {"-layout", pdf, tmp / "texte.txt"});
        std::ifstream f(tmp / "texte.txt");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Windows already open are counted, so only the missing ones are added. The two rectangles
    // differ in position and size, so a graph drawn in the other's place or with its size would
    // show up in the proportions.
    void DeuxGraphes() {
        while (plan->NombreFicheGraphiqueVisible() < 2) fiche->MenuPrincipal()->Action("NouvelleFenetre1")->trigger();
        plan->FicheGraphiqueVisible(0)->setGeometry(0, 0, 400, 300);
        plan->FicheGraphiqueVisible(1)->setGeometry(200, 150, 300, 200);
    }
    // Two graphs, a notes sheet holding `notes` and the calculation sheet shown holding `lignes`;
    // null when a sheet is missing.
    TFicheCalcul* TroisFeuilles(const QString& notes, const QString& lignes) {
        DeuxGraphes();
        fiche->MenuPrincipal()->Action("Feuilledenotes1")->trigger();
        // The notes window is fetched by its number, 4. A null pointer passes through both casts
        // unchanged, so one test below covers a missing notes window as well as a missing or
        // differently typed calculation sheet.
        auto* n = static_cast<TFicheFeuilleDeNote*>(GestionFiche().Existante(4));
        auto* c = dynamic_cast<TFicheCalcul*>(plan->FournirFicheCalcul());
        if (n == nullptr || c == nullptr) return nullptr;
        n->EditeurNotes->setPlainText(notes);
        c->SetVisible(true);
        c->bsSkinRichEditLigneCalcul->setPlainText(lignes);
        return c;
    }
    TManagerPlanDeTravail* plan = nullptr;
    TDossierTemporaire tmp;
    // The path is built from tmp, and members are initialised in the order of their declaration,
    // so tmp must stay declared above.
    std::string pdf = tmp / "sortie.pdf";
};

TEST_F(Impression, GraphsPlacedInProportionToTheWorkPlan) {
    DeuxGraphes();
    // The viewport's size is the whole that the windows' positions and sizes are fractions of. It
    // is read before printing and serves for both orientations.
    const QSize fond = plan->FicheGraphiqueVisible(0)->mdiArea()->viewport()->size();
    QGuiApplication::clipboard()->setText("avant");
    // Portrait must be ticked again when the second window opens, although the first pass left it
    // that way too. Landscape comes second, so its larger width and smaller height are checked on
    // a PDF that replaces the portrait one.
    for (const bool paysage : {false, true}) {
        std::vector<QRect> places;
        int nb = 0;
        ASSERT_TRUE(Pendant([] { ImprimerPlanDeTravail(false); }, [&](TFicheImpression& f) {
            EXPECT_TRUE(f.RadioPortrait->isChecked());
            EXPECT_TRUE(f.CaseGraphique->isChecked());
            EXPECT_FALSE(f.CaseGraphique->isEnabled());
            EXPECT_FALSE(f.CasePlanDeTravail->isChecked());
            EXPECT_EQ(f.SpinNbCopie->minimum(), 1);
            EXPECT_EQ(f.SpinNbCopie->maximum(), 50);
            if (paysage) f.RadioPaysage->setChecked(true);
            f.BoutonImprimer->click();
            // The window's fields are copied inside the callback, after the click, because f is
            // only a reference to the window that the command opened.
            places = f.GraphesPlaces;
            nb = f.NBFeuille;
        }));
        EXPECT_EQ(nb, 1);
        EXPECT_EQ(Pages(), 1);
        const std::string t = Texte();
        EXPECT_NE(t.find("1/1"), std::string::npos) << t;
        ASSERT_EQ(places.size(), 2u);
        // The band: the page inside 10 mm margins, 270 or 180 mm high less the title and footer.
        const int largeur = static_cast<int>((paysage ? 277 : 190) * 96 / 25.4);
        // Lengths are in pixels at 96 per inch, with the width cut down and the height rounded.
        // Portrait: 190 mm gives 718 and 270 mm gives 1020, so the band is 1020 - 22 - 20 = 978.
        // Landscape: 277 mm gives 1046 and 180 mm gives 680, so the band is 638.
        const int bande = static_cast<int>(std::nearbyint((paysage ? 180 : 270) * 96 / 25.4)) - 22 - 20;
        const int W = largeur - 20;
        int H = bande - 20;
        // In portrait the graphs share only half of the height, while the width stays whole. H
        // goes from 958 to 479 there, and stays 618 in landscape. A window half as high as the
        // viewport is thus expected at about 240 pixels in portrait and 309 in landscape.
        if (!paysage) H = static_cast<int>(std::nearbyint(H / 2.0));
        auto r = [](double v) { return static_cast<int>(std::nearbyint(v)); };
        EXPECT_NEAR(places[0].width(), r(400.0 / fond.width() * W), 2) << paysage;
        EXPECT_NEAR(places[0].height(), r(300.0 / fond.height() * H), 2) << paysage;
        // The first window sits at the work plan's origin, so only the fixed 20 pixels above the
        // graphs remain. The second window's y adds the same 20 after scaling, and its x has no
        // such offset.
        EXPECT_EQ(places[0].topLeft(), QPoint(0, 20));
        EXPECT_NEAR(places[1].x(), r(200.0 / fond.width() * W), 2);
        EXPECT_NEAR(places[1].y(), r(150.0 / fond.height() * H + 20), 2);
    }
    // Printing never touches the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "avant");
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(Vus.empty()) << Vus.front();
}

TEST_F(Impression, GraphsNotesAndCalculationSheetNumberedWithTitleAndHeader) {
    DeuxGraphes();
    fiche->MenuPrincipal()->Action("Feuilledenotes1")->trigger();
    auto* n = static_cast<TFicheFeuilleDeNote*>(GestionFiche().Existante(4));
    ASSERT_NE(n, nullptr);
    n->EditeurNotes->setPlainText("Observation du condensateur");
    // The calculation sheet exists only where its factory is registered. The test therefore
    // accepts either three sheets or two, and the checks further down follow the number that the
    // window reports.
    if (auto* c = plan->FournirFicheCalcul()) c->SetVisible(true);
    int nb = 0;
    ASSERT_TRUE(Pendant([] { ImprimerPlanDeTravail(false); }, [&](TFicheImpression& f) {
        f.CaseFeuilleDeNote->setChecked(true);
        // In Qt setChecked emits toggled but not clicked, so the handler is called by hand to
        // apply the rules between the boxes, as a user's click would.
        f.CasePlanDeTravailClick(f.CaseFeuilleDeNote);
        if (f.CaseFDC->isEnabled()) {
            f.CaseFDC->setChecked(true);
            f.CasePlanDeTravailClick(f.CaseFDC);
        }
        f.EditeurNotes->setPlainText("TP de physique\nGroupe 3");
        f.BoutonImprimer->click();
        nb = f.NBFeuille;
    }));
    const std::string t = Texte();
    if (nb == 3) {
        EXPECT_EQ(Pages(), 3);
        for (const char* l : {"1/3", "2/3", "3/3", "Feuille de calcul :"}) EXPECT_NE(t.find(l), std::string::npos) << l << t;
    } else {
        ASSERT_EQ(nb, 2);
        EXPECT_EQ(Pages(), 2);
        for (const char* l : {"1/2", "2/2"}) EXPECT_NE(t.find(l), std::string::npos) << l << t;
    }
    for (const char* l : {"Observation du condensateur", "Feuille de note :", "TP de physique", "Groupe 3"})
        EXPECT_NE(t.find(l), std::string::npos) << l << t;
    // The title line: program, file (none yet), "  -  ", date and time (the text tool keeps one blank).
    EXPECT_NE(t.find(NomApplication() + " - "), std::string::npos) << t;
    // The header is kept for the next print, and not saved with the document.
    EXPECT_NE(TFicheImpression::EnteteConservee.find("Groupe 3"), std::string::npos);
    // Nothing is printed this time: the second window is opened only to see that its header is
    // already filled in with both lines.
    ASSERT_TRUE(Pendant([] { ImprimerPlanDeTravail(false); }, [&](TFicheImpression& f) {
        EXPECT_EQ(f.EditeurNotes->toPlainText(), "TP de physique\nGroupe 3");
    }));
    const std::string doc = tmp / "doc.pirox";
    ASSERT_TRUE(fiche->Save(doc, true));
    std::string texte;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(doc, texte, ansi));
    // The document is saved after the header was typed and kept, then read back as text, so a
    // header written into it would be found.
    EXPECT_EQ(texte.find("TP de physique"), std::string::npos);
}

TEST_F(Impression, LongNotesContinueOnFurtherPages) {
    fiche->MenuPrincipal()->Action("Feuilledenotes1")->trigger();
    auto* n = static_cast<TFicheFeuilleDeNote*>(GestionFiche().Existante(4));
    ASSERT_NE(n, nullptr);
    QString longue;
    for (int i = 1; i <= 150; ++i) longue += QString("Ligne de notes %1\n").arg(i);
    n->EditeurNotes->setPlainText(longue);
    int nb = 0;
    ASSERT_TRUE(Pendant([] { ImprimerPlanDeTravail(false); }, [&](TFicheImpression& f) {
        f.CaseFeuilleDeNote->setChecked(true);
        f.CasePlanDeTravailClick(f.CaseFeuilleDeNote);
        f.BoutonImprimer->click();
        nb = f.NBFeuille;
    }));
    ASSERT_GE(nb, 3);
    EXPECT_EQ(Pages(), nb);
    const std::string t = Texte();
    // Among the numbers 1 to 150, "75" and "150" each match one line only, whereas "1" would also
    // match 10 or 100. Finding both shows that neither the middle nor the end of the notes is lost
    // at a page break.
    EXPECT_NE(t.find("Ligne de notes 150"), std::string::npos);
    EXPECT_NE(t.find("Ligne de notes 75"), std::string::npos);
    const std::string dernier = std::to_string(nb) + "/" + std::to_string(nb);
    EXPECT_NE(t.find(dernier), std::string::npos) << t;
}

TEST_F(Impression, HeaderOfTenLinesBoxesRulesCopiesAndOrientation) {
    ASSERT_TRUE(Pendant([] { ImprimerPlanDeTravail(false); }, [&](TFicheImpression& f) {
        // Ten lines; an eleventh is refused.
        QTextCursor c(f.EditeurNotes->document());
        // The tenth line gets no line feed. With one, the document would hold an empty eleventh
        // block and the count below would not be 10.
        for (int i = 1; i <= 10; ++i) c.insertText(QString("l%1%2").arg(i).arg(i < 10 ? "\n" : ""));
        EXPECT_EQ(f.EditeurNotes->document()->blockCount(), 10);
        c.movePosition(QTextCursor::End);
        f.EditeurNotes->setTextCursor(c);
        f.EditeurNotes->textCursor().insertText("\nl11");
        EXPECT_EQ(f.EditeurNotes->document()->blockCount(), 10);
        EXPECT_FALSE(f.EditeurNotes->toPlainText().contains("l11"));
        // The work-plan box unticks and disables the notes and the calculation sheet.
        f.CaseFeuilleDeNote->setChecked(true);
        f.CasePlanDeTravailClick(f.CaseFeuilleDeNote);
        f.CasePlanDeTravail->setChecked(true);
        f.CasePlanDeTravailClick(f.CasePlanDeTravail);
        EXPECT_FALSE(f.CaseFeuilleDeNote->isChecked());
        EXPECT_FALSE(f.CaseFeuilleDeNote->isEnabled());
        EXPECT_FALSE(f.CaseFDC->isChecked());
        EXPECT_FALSE(f.CaseFDC->isEnabled());
        // Unticked: the graphs again; the last box ticked cannot be unticked.
        f.CaseGraphique->setChecked(false);
        // The graphs box was unticked without its handler, so no box is ticked when the handler
        // runs for the work plan. The handler must then tick the graphs again and give the notes
        // back.
        f.CasePlanDeTravail->setChecked(false);
        f.CasePlanDeTravailClick(f.CasePlanDeTravail);
        EXPECT_TRUE(f.CaseGraphique->isChecked());
        EXPECT_TRUE(f.CaseFeuilleDeNote->isEnabled());
        f.CaseFeuilleDeNote->setChecked(true);
        f.CasePlanDeTravailClick(f.CaseFeuilleDeNote);
        f.CaseGraphique->setChecked(false);
        f.CasePlanDeTravailClick(f.CaseGraphique);
        // With the graphs unticked, the notes are the only choice left and their box is locked.
        // Unticking it from code gets past the lock, so the handler has to tick it again, and the
        // next lines check this.
        EXPECT_FALSE(f.CaseFeuilleDeNote->isEnabled());
        f.CaseFeuilleDeNote->setChecked(false);
        f.CasePlanDeTravailClick(f.CaseFeuilleDeNote);
        EXPECT_TRUE(f.CaseFeuilleDeNote->isChecked());
        // "Propriétés..." reads the copies and the orientation back.
        int copiesVues = 0;
        // The hook stands in for the printer's own dialog. It sees the 3 copies set in the window,
        // then changes the printer to 7 copies and landscape. Returning true tells the window to
        // take these values.
        TImprimantes::Proprietes = [&](QPrinter& p) {
            copiesVues = p.copyCount();
            p.setCopyCount(7);
            p.setPageOrientation(QPageLayout::Landscape);
            return true;
        };
        f.SpinNbCopie->setValue(3);
        f.BoutonProprietes->click();
        EXPECT_EQ(copiesVues, 3);
        EXPECT_EQ(f.SpinNbCopie->value(), 7);
        EXPECT_TRUE(f.RadioPaysage->isChecked());
        // The spin box holds its value within 1 to 50, so 60 becomes 50.
        f.SpinNbCopie->setValue(60);
        EXPECT_EQ(f.SpinNbCopie->value(), 50);
    }));
}

// The work plan's picture is scaled into the room under the header, whatever the header's lines and
// letters and the orientation: its top lies under the header's last line, its bottom above the
// sheet's number.
TEST_F(Impression, WorkPlanPictureUnderTheHeaderWhateverItsLines) {
    DeuxGraphes();
    struct Cas {
        const char* Nom;
        QString Entete; // plain text, or HTML when it starts with "<"
        const char* DerniereLigne;
        bool Paysage;
    };
    // The cases are a short header, the ten lines allowed on the lower landscape page, and letters
    // of 30 pixels that make two lines tall. DerniereLigne is a single word because the PDF is
    // searched word by word, and it must stand on the header's last line.
    const Cas cas[] = {
        {"trois lignes", "Lycée Jean Moulin\nClasse de seconde B\nPendule simple", "simple", false},
        {"dix lignes en paysage", "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nDernière", "Dernière", true},
        {"grandes lettres",
         "<p style='font-size:30px'>Lycée Jean Moulin</p><p style='font-size:30px'>Pendule simple</p>", "simple",
         false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        ASSERT_TRUE(Pendant([] { ImprimerPlanDeTravail(false); }, [&](TFicheImpression& f) {
            if (c.Entete.startsWith('<'))
                f.EditeurNotes->setHtml(c.Entete);
            else
                f.EditeurNotes->setPlainText(c.Entete);
            f.CasePlanDeTravail->setChecked(true);
            f.CasePlanDeTravailClick(f.CasePlanDeTravail);
            f.RadioPaysage->setChecked(c.Paysage);
            f.RadioPortrait->setChecked(!c.Paysage);
            f.BoutonImprimer->click();
        }));
        ASSERT_EQ(Pages(), 1);
        const std::vector<TMotPdf> mots = MotsPdf(pdf, 1, tmp.Chemin());
        const double basEntete = BasMotsPdf(mots, c.DerniereLigne);
        // Y0 is the top edge of the "1/1" word, since the picture must end above it. A missing
        // number gives -1, which the check against basEntete then refuses because basEntete is
        // above zero. Positions grow down the page.
        const double basNumero = [&] {
            for (const TMotPdf& m : mots)
                if (m.Texte == "1/1") return m.Y0;
            return -1.0;
        }();
        ASSERT_GT(basEntete, 0) << c.DerniereLigne;
        ASSERT_GT(basNumero, basEntete);
        const QImage page = PagePdf(pdf, 1, tmp.Chemin());
        ASSERT_FALSE(page.isNull());
        // The first picture row under the title line (the header's words never fill a row).
        const int haut = HautImagePdf(page, 20);
        ASSERT_GT(haut, 0);
        EXPECT_GE(haut, basEntete) << "the picture covers the header's last line";
        // The picture ends above the sheet's number.
        int bas = haut;
        while (bas + 1 < page.height() && HautImagePdf(page, bas + 1) == bas + 1) ++bas;
        // The loop above moves bas down as long as the next row is itself a picture row, that is,
        // the search started there returns that same row. It stops at the first other row or at
        // the page's end, so bas is the last row of one unbroken picture.
        EXPECT_LE(bas, basNumero);
    }
}

// The printed title's date is in the program's language, whatever the system's: numbers and order
// of the language's own short format.
TEST_F(Impression, TitleDateInTheProgramsLanguage) {
    // The day is noted before the first print. Each pass accepts it or the day read after
    // printing.
    const QDate jour = QDate::currentDate();
    for (const char* langue : {"fr", "es", "en", "ar"}) {
        SCOPED_TRACE(langue);
        i18n::UtiliseLangue(langue);
        ASSERT_TRUE(Pendant([] { ImprimerPlanDeTravail(false); }, [&](TFicheImpression& f) { f.BoutonImprimer->click(); }));
        i18n::UtiliseLangue("fr");
        // The day may turn while printing; the system's own format where it speaks the language.
        const QLocale code(QString::fromLatin1(langue));
        const QLocale attendue = QLocale::system().language() == code.language() ? QLocale::system() : code;
        const std::string t = Texte();
        const bool trouve = DateImprimee(t, attendue, {jour, QDate::currentDate()});
        EXPECT_TRUE(trouve) << t;
    }
}

TEST_F(Impression, CalculationSheetOnlyJobTitleAndNothingWithoutWindowOrPrinter) {
    // From the calculation sheet: that sheet alone, every box disabled.
    ASSERT_TRUE(Pendant([] { ImprimerPlanDeTravail(true); }, [&](TFicheImpression& f) {
        EXPECT_TRUE(f.CaseFDC->isChecked());
        EXPECT_FALSE(f.CasePlanDeTravail->isChecked());
        EXPECT_FALSE(f.CaseGraphique->isChecked());
        EXPECT_FALSE(f.CaseFeuilleDeNote->isChecked());
        for (QCheckBox* c : {f.CasePlanDeTravail, f.CaseGraphique, f.CaseFDC, f.CaseFeuilleDeNote})
            EXPECT_FALSE(c->isEnabled());
    }));
    // The job title names the document.
    QString titre;
    TImprimantes::Prepare = [&](QPrinter& p, const QString&) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
    };
    // Only the name is set and no such file is needed: the test looks for it in the PDF's title as
    // pdfinfo prints it.
    fiche->NomFichier = "/tmp/seance.pirox";
    ASSERT_TRUE(Pendant([] { ImprimerPlanDeTravail(false); }, [&](TFicheImpression& f) {
        f.BoutonImprimer->click();
    }));
    const std::string info = Commande("/usr/bin/pdfinfo", {pdf});
    EXPECT_NE(info.find("Impression Pirox - /tmp/seance.pirox"), std::string::npos) << info;
    fiche->NomFichier.clear();
    // No printer: the warning, no window.
    TImprimantes::Liste = [] { return QStringList{}; };
    Vus.clear();
    EXPECT_FALSE(Pendant([] { ImprimerPlanDeTravail(false); }, [](TFicheImpression&) {}));
    ASSERT_EQ(Vus.size(), 1u);
    EXPECT_NE(Vus[0].find("Aucune imprimante disponible"), std::string::npos);
    // The work plan shows no window: nothing at all.
    TImprimantes::Liste = [] { return QStringList{"Imprimante PDF"}; };
    // Hiding a window removes it from the visible ones and shifts those after it. Going down from
    // the last index keeps the remaining indexes valid: with three windows it hides 2, 1, then 0.
    // Going up would skip some.
    for (int k = plan->NombreFicheVisible() - 1; k >= 0; --k) plan->FicheVisible(k)->SetVisible(false);
    ASSERT_EQ(plan->NombreFicheVisible(), 0);
    Vus.clear();
    EXPECT_FALSE(Pendant([] { ImprimerPlanDeTravail(false); }, [](TFicheImpression&) {}));
    EXPECT_TRUE(Vus.empty());
}

TEST_F(Impression, CalculationSheetCommandPrintsThatSheetAlone) {
    TFicheCalcul* c = TroisFeuilles("Observation du condensateur", "tension = 3.5\nenergie = tension*2");
    ASSERT_NE(c, nullptr);
    QAction* menu = nullptr;
    for (QAction* m : c->MenuFiche->actions())
        for (QAction* a : m->menu()->actions())
            if (a->data().toString() == "Imprimer") menu = a;
    ASSERT_NE(menu, nullptr);
    // The window's button and its "Edition" menu item.
    for (const std::function<void()>& commande :
         {std::function<void()>([c] { c->BoutonImprimer->click(); }), std::function<void()>([menu] { menu->trigger(); })}) {
        // The loop prints twice to the same path. Removing the file first keeps the second command
        // from passing on the first one's PDF.
        std::filesystem::remove(pdf);
        int nb = 0;
        // The list starts with a dummy rectangle, so finding it empty afterwards proves that it
        // was copied from the window and that no graph was placed.
        std::vector<QRect> places{QRect(1, 1, 1, 1)};
        ASSERT_TRUE(Pendant(commande, [&](TFicheImpression& f) {
            EXPECT_TRUE(f.CaseFDC->isChecked());
            for (QCheckBox* b : {f.CasePlanDeTravail, f.CaseGraphique, f.CaseFeuilleDeNote}) EXPECT_FALSE(b->isChecked());
            for (QCheckBox* b : {f.CasePlanDeTravail, f.CaseGraphique, f.CaseFDC, f.CaseFeuilleDeNote})
                EXPECT_FALSE(b->isEnabled());
            f.BoutonImprimer->click();
            nb = f.NBFeuille;
            places = f.GraphesPlaces;
        }));
        EXPECT_EQ(nb, 1);
        EXPECT_TRUE(places.empty());
        EXPECT_EQ(Pages(), 1);
        const std::string t = Texte();
        for (const char* l : {"Feuille de calcul :", "tension = 3.5", "energie = tension*2", "1/1"})
            EXPECT_NE(t.find(l), std::string::npos) << l << t;
        for (const char* l : {"Feuille de note :", "Observation du condensateur"})
            EXPECT_EQ(t.find(l), std::string::npos) << l << t;
    }
    EXPECT_TRUE(Vus.empty()) << Vus.front();
}

TEST_F(Impression, VectorsPictureScaledIntoTheBand) {
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QRect placee;
    ASSERT_TRUE(Pendant([&] { ImprimerFicheVecteurs(image); }, [&](TFicheImpression& f) {
        EXPECT_FALSE(f.CasePlanDeTravail->isVisibleTo(&f));
        EXPECT_TRUE(f.RadioPaysage->isVisibleTo(&f));
        f.BoutonImprimer->click();
        placee = f.ImagePlacee;
    }));
    // The page's full width between its margins, 190 mm or 718 pixels. The picture is twice as
    // wide as high, so its expected height is 359. Keeping the proportions is checked within 2
    // pixels.
    const int largeur = static_cast<int>(190 * 96 / 25.4);
    EXPECT_NEAR(placee.width(), largeur, 2);
    EXPECT_NEAR(placee.height(), largeur / 2, 2);
    EXPECT_EQ(Pages(), 1);
    // The work plan never holds more than four graph windows: the fifth is refused.
    while (plan->NombreFicheGraphiqueVisible() < 4) fiche->MenuPrincipal()->Action("NouvelleFenetre1")->trigger();
    EXPECT_ANY_THROW(plan->AjouterFenetre(TF_Graphique, true));
}

// The vectors picture is printed whatever the number of graph windows, none to four.
TEST_F(Impression, VectorsPictureBesideAnyNumberOfGraphWindows) {
    QImage image(600, 300, QImage::Format_RGB32);
    image.fill(Qt::blue);
    while (TFicheGraphique* g = plan->FicheGraphiqueVisible(0)) g->SetVisible(false);
    // The count only rises, and each pass keeps the windows of the one before and adds one. All
    // graph windows were hidden first, so the passes cover 0, 1, 2, 3 and 4 windows.
    for (int graphes = 0; graphes <= 4; ++graphes) {
        SCOPED_TRACE(graphes);
        while (plan->NombreFicheGraphiqueVisible() < graphes)
            fiche->MenuPrincipal()->Action("NouvelleFenetre1")->trigger();
        ASSERT_EQ(plan->NombreFicheGraphiqueVisible(), graphes);
        QRect placee;
        ASSERT_TRUE(Pendant([&] { ImprimerFicheVecteurs(image); }, [&](TFicheImpression& f) {
            f.BoutonImprimer->click();
            placee = f.ImagePlacee;
        }));
        EXPECT_NEAR(placee.width(), static_cast<int>(190 * 96 / 25.4), 2);
        EXPECT_EQ(Pages(), 1);
    }
}

// A work plan holding the calculation sheet, as the program with its processing windows has.
class ImpressionFeuilleDeCalcul : public Impression {
protected:
    // The factory has to be registered before the base set-up, because that is where the work plan
    // is created. A factory that the program already has is remembered and left in place.
    void SetUp() override {
        dejaEnregistree = TManagerPlanDeTravail::FabriqueEnregistree(TF_Calcul);
        if (!dejaEnregistree) TManagerPlanDeTravail::EnregistreFabrique(TF_Calcul, [] { return new TFicheCalcul(); });
        Impression::SetUp();
    }
    // The base teardown runs first, while the factory is still there. Only a factory added by this
    // fixture is then replaced by an empty one, so other tests find the registry as it was.
    void TearDown() override {
        Impression::TearDown();
        if (!dejaEnregistree) TManagerPlanDeTravail::EnregistreFabrique(TF_Calcul, {});
    }
    bool dejaEnregistree = true;
};

// The calculation sheet's mode prints that sheet alone (one page numbered 1/1, neither graphs nor
// notes); the main menu's mode offers it beside the graphs and the notes, printed in that order.
TEST_F(ImpressionFeuilleDeCalcul, SheetOnlyModeAndTheThreeSheetsInOrder) {
    ASSERT_NE(TroisFeuilles("Notes du groupe", "alpha=2\nbeta=alpha*3"), nullptr);
    int nb = 0;
    std::vector<QRect> places{QRect(1, 1, 1, 1)};
    ASSERT_TRUE(Pendant([] { ImprimerPlanDeTravail(true); }, [&](TFicheImpression& f) {
        EXPECT_TRUE(f.CaseFDC->isChecked());
        for (QCheckBox* b : {f.CasePlanDeTravail, f.CaseGraphique, f.CaseFDC, f.CaseFeuilleDeNote})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        f.BoutonImprimer->click();
        nb = f.NBFeuille;
        places = f.GraphesPlaces;
    }));
    EXPECT_EQ(nb, 1);
    EXPECT_TRUE(places.empty());
    EXPECT_EQ(Pages(), 1);
    std::string t = Texte();
    for (const char* l : {"1/1", "Feuille de calcul :", "alpha=2", "beta=alpha*3"})
        EXPECT_NE(t.find(l), std::string::npos) << l << t;
    for (const char* l : {"Feuille de note :", "Notes du groupe"}) EXPECT_EQ(t.find(l), std::string::npos) << l << t;

    ASSERT_TRUE(Pendant([] { ImprimerPlanDeTravail(false); }, [&](TFicheImpression& f) {
        EXPECT_TRUE(f.CaseFDC->isEnabled());
        EXPECT_FALSE(f.CaseFDC->isChecked());
        // The calculation sheet is ticked before the notes, the reverse of the order expected on
        // paper. The pages checked below therefore show that the order does not follow the clicks.
        for (QCheckBox* b : {f.CaseFDC, f.CaseFeuilleDeNote}) {
            b->setChecked(true);
            f.CasePlanDeTravailClick(b);
        }
        f.BoutonImprimer->click();
        nb = f.NBFeuille;
        places = f.GraphesPlaces;
    }));
    EXPECT_EQ(nb, 3);
    EXPECT_EQ(places.size(), 2u);
    EXPECT_EQ(Pages(), 3);
    t = Texte();
    // One sheet per page: graphs, notes, calculation sheet.
    std::vector<std::string> pages;
    // Each form feed closes a page, so "A\fB\f" gives "A" and "B". Whatever follows the last one
    // is left out, which avoids an empty fourth page.
    for (size_t debut = 0, fin; (fin = t.find('\f', debut)) != std::string::npos; debut = fin + 1)
        pages.push_back(t.substr(debut, fin - debut));
    ASSERT_EQ(pages.size(), 3u) << t;
    EXPECT_NE(pages[0].find("1/3"), std::string::npos) << pages[0];
    EXPECT_EQ(pages[0].find("Feuille de"), std::string::npos) << pages[0];
    for (const char* l : {"2/3", "Feuille de note :", "Notes du groupe"})
        EXPECT_NE(pages[1].find(l), std::string::npos) << l << pages[1];
    for (const char* l : {"3/3", "Feuille de calcul :", "beta=alpha*3"})
        EXPECT_NE(pages[2].find(l), std::string::npos) << l << pages[2];
}

class GrilleEssai : public ISourceImpressionTableur {
public:
    int Pages = 2, Imprimees = 0;
    std::string Entete;
    void EnteteImpression(const std::string& t) override { Entete = t; }
    int NombrePages() override { return Pages; }
    // Copies are summed, so one call for two copies and two calls for one copy both give 2.
    void Imprime(QPrinter&, int copies) override { Imprimees += copies; }
};

TEST_F(Impression, SpreadsheetAsksFromThreePages) {
    // French as the program reads it at start, its catalogue's wording of the question.
    i18n::UtiliseLangue("fr");
    GrilleEssai grille;
    // The static now points to a local object, and TearDown sets it back to null after the body
    // ends.
    TFicheImpression::SourceTableur = &grille;
    for (int pages : {2, 3}) {
        for (int32_t r : {reponse::Non, reponse::Oui}) {
            grille.Pages = pages;
            grille.Imprimees = 0;
            Vus.clear();
            // The answer is set anew on each pass. With two pages no question is asked and the
            // answer stays unused, so it must not be left over for the next pass.
            Reponses = {r};
            ASSERT_TRUE(Pendant([] { ImprimerTableur(); }, [&](TFicheImpression& f) {
                EXPECT_FALSE(f.RadioPaysage->isVisibleTo(&f));
                // No orientation to choose: no empty frame either.
                EXPECT_FALSE(f.GroupeOrientation->isVisibleTo(&f));
                EXPECT_FALSE(f.CaseGraphique->isVisibleTo(&f));
                f.EditeurNotes->setPlainText("Classe de seconde");
                f.SpinNbCopie->setValue(2);
                f.BoutonImprimer->click();
            }));
            EXPECT_EQ(grille.Entete, "Classe de seconde");
            // Two pages print at once, whichever answer is waiting. With three, the question comes
            // once: Oui prints the 2 copies and Non prints none.
            if (pages < 3) {
                EXPECT_TRUE(Vus.empty());
                EXPECT_EQ(grille.Imprimees, 2);
            } else {
                ASSERT_EQ(Vus.size(), 1u);
                EXPECT_EQ(Vus[0], "0:Attention, l'impression nécessite 3 pages (par copie).\r\n Voulez-vous continuer ?");
                EXPECT_EQ(grille.Imprimees, r == reponse::Oui ? 2 : 0);
            }
        }
    }
}

} // namespace
