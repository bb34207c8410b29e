// The notes sheet: its rich text saved in a document and read back, older documents, bad Base64,
// the default font, the status bar, "Nouveau", find and replace, the ruler, the file import and the
// print job; on the real main window, opened from "&Edition" and back after a save and a reopen.
#include "app/main/fichefeuilledenote.h"
#include "app/main/gestionfiche.h"
#include "app/main/menuprincipal.h"
#include "app/main/questionneur.h"
#include "app/main/richedit.h"
#include "core/base/texte/base64crc.h"
#include "core/base/texte/rtf.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/document/fichierdocument.h"
#include "tests/app/application_test.h"
#include "tests/app/pages_aide_test.h"
#include "tests/app/presse_papiers_essai.h"
#include "tests/app/panneau_environnement.h"
#include "tests/core/demarrage_processus.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QSpinBox>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>

namespace {

// Drives the notes sheet on its own, without the main window. Each question the sheet asks goes
// through the installed responder, which logs its text in Vus and takes its answer from Reponses,
// so a test queues its answers before the gesture and reads Vus after it.
class FeuilleDeNote : public ::testing::Test {
protected:
    void SetUp() override {
        AssureApplication();
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue, const std::string& texte, uint32_t) {
            Vus.push_back(texte);
            // With nothing queued the answer is Yes, so a test that leaves Reponses empty confirms
            // whatever is asked. The replace-all case counts on it.
            if (Reponses.empty()) return reponse::Oui;
            const int32_t r = Reponses.front();
            Reponses.pop_front();
            return r;
        });
        f = std::make_unique<TFicheFeuilleDeNote>();
    }
    void TearDown() override {
        // The sheet goes first, while the responder that captures this test is still installed.
        // The hooks are static and outlive the test, so they are emptied before the next one can
        // call a lambda whose captures are gone.
        f.reset();
        TQuestionneur::InstalleRepondeur({});
        TFicheFeuilleDeNote::ChoixFichier = {};
    }
    // Saved under the tag in a file of the test's folder, read back into a new window.
    std::unique_ptr<TFicheFeuilleDeNote> SauveEtRelit(TFicheFeuilleDeNote& source, std::string* texteDocument = nullptr) {
        const std::string fichier = tmp / "notes.pxd";
        source.Ecrire(fichier, TFicheFeuilleDeNote::NomBloc, true);
        std::string texte;
        uint64_t taille = 0;
        bool bom = false;
        EXPECT_TRUE(fichierblocs::LitTexte(fichier, texte, taille, bom));
        if (texteDocument) *texteDocument = texte;
        auto relue = std::make_unique<TFicheFeuilleDeNote>();
        relue->Lire(texte, TFicheFeuilleDeNote::NomBloc);
        return relue;
    }
    QString Texte() { return f->EditeurNotes->toPlainText(); }
    // Without fin this places a bare caret. With it the anchor stays at position and the caret
    // goes to fin, so Curseur(0, 5) selects the first five characters.
    void Curseur(int position, int fin = -1) {
        QTextCursor c = f->EditeurNotes->textCursor();
        c.setPosition(position);
        if (fin >= 0) c.setPosition(fin, QTextCursor::KeepAnchor);
        f->EditeurNotes->setTextCursor(c);
    }
    std::unique_ptr<TFicheFeuilleDeNote> f;
    std::vector<std::string> Vus;
    std::deque<int32_t> Reponses;
    TDossierTemporaire tmp;
};

TEST_F(FeuilleDeNote, RichTextSavedInTheDocumentAndReadBackEqual) {
    // Styles b and c are copies of a with some fields changed, so the first paragraph changes
    // style between fragments and a run lost or merged shows up in the comparison.
    TStyleRtf a;
    a.Police = "DejaVu Sans";
    a.DemiPoints = 20;
    TStyleRtf b = a;
    b.Police = "DejaVu Serif";
    b.DemiPoints = 32;
    b.Gras = b.Italique = true;
    b.Couleur = 0x000000FF;
    TStyleRtf c = a;
    c.Souligne = c.Barre = true;
    c.Couleur = 0x00008000;
    TDocumentRtf doc{{{TAlignementRtf::Gauche, {{"Mesure\tde ", a}, {"U", b}, {" = 5 V", c}}},
                      {TAlignementRtf::Centre, {{"Prix : 3 € é α", a}}},
                      {TAlignementRtf::Droite, {{"droite", b}}}}};
    TParagrapheRtf puce{TAlignementRtf::Gauche, {{"point un", a}}};
    puce.Puce = true;
    // The first-line indent counts from the left indent: -360 on 720 starts the first line at 360,
    // to the left of the lines that follow. The bullet paragraphs need this negative value to
    // survive the round trip.
    puce.RetraitPremiereLigne = -360;
    puce.RetraitGauche = 720;
    doc.Paragraphes.push_back(puce);
    // The second item reuses the same paragraph, so it keeps the bullet and both indents and
    // differs only in its text and style.
    puce.Fragments = {{"point deux", c}};
    doc.Paragraphes.push_back(puce);
    TParagrapheRtf retraits{TAlignementRtf::Gauche, {{"retraits", a}}};
    retraits.RetraitPremiereLigne = 300;
    retraits.RetraitGauche = 450;
    retraits.RetraitDroit = 600;
    doc.Paragraphes.push_back(retraits);
    f->SetTexte(EcritRtf(doc));
    // The comparison is made on the parsed documents, not on the rich text itself, since two
    // different RTF strings can describe the same content.
    ASSERT_EQ(LitRtf(f->GetTexte()), doc) << f->GetTexte();
    // Blocks count from 0, so number 3 is "point un", after the three aligned paragraphs. The
    // bullet has to be a real list of the editor, not a character put in the text.
    EXPECT_EQ(f->EditeurNotes->document()->findBlockByNumber(3).textList() != nullptr, true);
    std::string texte;
    auto relue = SauveEtRelit(*f, &texte);
    EXPECT_EQ(LitRtf(relue->GetTexte()), doc);
    // Notes read back are not an edit: "Retour" cannot take them away.
    EXPECT_FALSE(relue->EditeurNotes->document()->isUndoAvailable());
    EXPECT_FALSE(relue->EditeurNotes->document()->isModified());
    // Stored as the Base64 of the Windows-1252 rich text, the plain text empty.
    TParametreFeuilleDeNote p;
    // The parameters are read straight from the saved text, without a sheet, to see which of the
    // two fields holds the notes. Their block name is the sheet's own with PARAMETRES added.
    p.SetDataXML(std::string(TFicheFeuilleDeNote::NomBloc) + "PARAMETRES", texte);
    EXPECT_TRUE(p.Texte.empty());
    const std::string octets = Base64DecodeChaine(p.TexteEncode);
    EXPECT_TRUE(EstRtf(octets));
    // All bytes stay within ASCII, so é, € and α have to be written as RTF escapes. α could not be
    // a plain byte anyway, as Windows-1252 has no code for it.
    for (unsigned char ch : octets) EXPECT_LT(ch, 0x80u);
    EXPECT_NE(texte.find("BLOC-FEUILLE DE NOTE FICHE"), std::string::npos);
}

TEST_F(FeuilleDeNote, OlderDocumentsAndBadBase64) {
    // Written by an older version: only Texte.
    const std::string rtf = EcritRtf({{{TAlignementRtf::Gauche, {{"ancienne note é", TStyleRtf{}}}}}});
    TParametreFeuilleDeNote ancien;
    ancien.Texte = rtf;
    const std::string fichier = tmp / "ancien.pxd";
    ancien.Ecrire(fichier, "BLOC-FEUILLE DE NOTEPARAMETRES", true);
    std::string texte;
    uint64_t taille = 0;
    bool bom = false;
    ASSERT_TRUE(fichierblocs::LitTexte(fichier, texte, taille, bom));
    f->Lire(texte, TFicheFeuilleDeNote::NomBloc);
    EXPECT_EQ(Texte(), "ancienne note é");
    // Reading alone already moves the old text into TexteEncode and empties Texte, before any
    // save.
    EXPECT_TRUE(f->ParametreFeuilleDeNote.Texte.empty());
    EXPECT_EQ(LitRtf(Base64DecodeChaine(f->ParametreFeuilleDeNote.TexteEncode)), LitRtf(rtf));
    // Saved again: in TexteEncode.
    std::string nouveau;
    auto relue = SauveEtRelit(*f, &nouveau);
    TParametreFeuilleDeNote p;
    p.SetDataXML("BLOC-FEUILLE DE NOTEPARAMETRES", nouveau);
    EXPECT_TRUE(p.Texte.empty());
    EXPECT_FALSE(p.TexteEncode.empty());
    EXPECT_EQ(relue->EditeurNotes->toPlainText(), "ancienne note é");
    // Bad Base64: empty notes, no message.
    TParametreFeuilleDeNote mauvais;
    // The spaces and the exclamation mark are outside the Base64 alphabet. The window still shows
    // "ancienne note é" at this point, so the empty text expected below also proves that
    // unreadable notes replace the previous ones instead of leaving them in view.
    mauvais.TexteEncode = "pas du base64 !";
    mauvais.Ecrire(fichier, "BLOC-FEUILLE DE NOTEPARAMETRES", true);
    ASSERT_TRUE(fichierblocs::LitTexte(fichier, texte, taille, bom));
    f->Lire(texte, TFicheFeuilleDeNote::NomBloc);
    EXPECT_TRUE(Texte().isEmpty());
    EXPECT_TRUE(Vus.empty());
}

TEST_F(FeuilleDeNote, DefaultFontStatusBarAndNew) {
    f->show();
    QCoreApplication::processEvents();
    const QTextCharFormat fmt = f->EditeurNotes->currentCharFormat();
    EXPECT_EQ(fmt.fontFamilies().toStringList().value(0), "Verdana");
    EXPECT_EQ(fmt.fontPointSize(), 8);
    EXPECT_EQ(fmt.foreground().color(), QColor(Qt::black));
    EXPECT_EQ(f->ComboBoxFonte->currentText(), "Verdana");
    EXPECT_EQ(f->EditTailleFonte->value(), 8);
    EXPECT_EQ(f->PanelCouleur->currentData().value<QColor>(), QColor(Qt::black));
    // Line and column count from 1 and are padded with spaces.
    EXPECT_EQ(f->SectionPosition->text(), "Ligne:   1 Col:   1");
    EXPECT_EQ(f->SectionModifie->text(), "");
    EXPECT_EQ(f->SectionPosition->width(), 120);
    f->EditeurNotes->insertPlainText("abc\nde");
    EXPECT_EQ(f->SectionModifie->text(), "Modifié");
    EXPECT_EQ(f->SectionPosition->text(), "Ligne:   2 Col:   3");
    // The text typed has the default font.
    EXPECT_EQ(LitRtf(f->GetTexte()).Paragraphes.at(0).Fragments.at(0).Style.Police, "Verdana");
    // "Nouveau": asked; No and Cancel keep everything, Yes clears.
    for (int32_t r : {reponse::Non, reponse::Annuler, reponse::Oui}) {
        // One answer per click. Yes comes last because it empties the sheet, and the three entries
        // expected in Vus show that each click asked its question.
        Reponses = {r};
        f->BoutonNouveau->click();
    }
    EXPECT_EQ(Vus, (std::vector<std::string>{"Tout supprimer", "Tout supprimer", "Tout supprimer"}));
    EXPECT_TRUE(Texte().isEmpty());
    // The insertion above had set "Modifié"; clearing through "Nouveau" removes the mark as well
    // as the text.
    EXPECT_EQ(f->SectionModifie->text(), "");
    f->hide();
}

// The notes are saved with the document: what the user types, formats, clears or replaces in them
// changes it; the notes read from a document or shown with their default font do not.
TEST_F(FeuilleDeNote, OnlyTheUsersEditsChangeTheDocument) {
    int modifs = 0;
    // The hook is static and captures a local counter, so it has to be emptied before the test
    // returns.
    TEnvironnementFenetres::DocumentModifie = [&] { ++modifs; };
    f->show();
    QCoreApplication::processEvents();
    f->SetTexte(EcritRtf(TDocumentRtf{{{TAlignementRtf::Gauche, {{"Mesures", TStyleRtf{}}}}}}));
    // Loading by SetTexte, saving, reading into a second window and showing that window are all
    // done by the program, and the counter must still be 0 after them.
    auto relue = SauveEtRelit(*f);
    relue->show();
    QCoreApplication::processEvents();
    relue->hide();
    EXPECT_EQ(modifs, 0);
    struct TCas {
        const char* nom;
        std::function<void()> geste;
    };
    // The cases run in order on the same sheet and build on each other: "a" typed at the start
    // gives "aMesures", the first three characters turn bold, "Mes" becomes "Nos", and clearing
    // comes last as it leaves nothing to edit.
    const TCas cas[] = {
        {"typed", [&] {
             f->EditeurNotes->setFocus();
             QKeyEvent appui(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
             QCoreApplication::sendEvent(f->EditeurNotes, &appui);
         }},
        {"bold", [&] {
             Curseur(0, 3);
             f->BoutonGras->click();
         }},
        {"replaced", [&] {
             Reponses = {reponse::Oui};
             f->Remplacer("Mes", "Nos", false, false, false);
         }},
        {"cleared", [&] {
             Reponses = {reponse::Oui};
             f->BoutonNouveau->click();
         }},
    };
    for (const TCas& c : cas) {
        modifs = 0;
        Curseur(0);
        c.geste();
        EXPECT_GT(modifs, 0) << c.nom;
    }
    EXPECT_TRUE(Texte().isEmpty());
    f->hide();
    TEnvironnementFenetres::DocumentModifie = {};
}

// Position holds the outcome of the last search: where the match starts, the end of the new text
// after a replacement, or -1 when the search failed or was aborted.
TEST_F(FeuilleDeNote, FindAndReplace) {
    f->EditeurNotes->setPlainText("un chat, un chien, un chat");
    // Blank search, and "Continuer" before any search: nothing.
    Curseur(0);
    f->Continuer();
    f->Rechercher("   ", false, false);
    EXPECT_TRUE(Vus.empty());
    EXPECT_FALSE(f->EditeurNotes->textCursor().hasSelection());
    // From the cursor, then after the selection.
    Curseur(5);
    f->Rechercher("chat", false, false);
    // From caret 5 the "chat" at 3 is already behind, so the one at 22 is found. "Continuer" then
    // starts after that selection, meets the end of the text and does not wrap round to the first.
    EXPECT_EQ(f->Position, 22);
    EXPECT_EQ(f->EditeurNotes->textCursor().selectedText(), "chat");
    f->Continuer();
    EXPECT_EQ(f->Position, -1);
    EXPECT_EQ(Vus, (std::vector<std::string>{"Chaîne non trouvée"}));
    EXPECT_FALSE(f->EditeurNotes->textCursor().hasSelection());
    // The search starts at the end of a selection, here 5, so the "un" at 0 is passed over and the
    // one at 9 is found.
    Curseur(0, 5);
    f->Rechercher("un", false, false);
    EXPECT_EQ(f->Position, 9);
    // Case and whole word.
    Curseur(0);
    // The last argument makes the case count, so "UN" does not match "un".
    f->Rechercher("UN", false, true);
    EXPECT_EQ(f->Position, -1);
    Curseur(0);
    // The second argument asks for whole words, and "cha" occurs only inside "chat".
    f->Rechercher("cha", true, false);
    EXPECT_EQ(f->Position, -1);
    // Replace: No leaves it, Yes replaces, Abort clears the selection.
    Vus.clear();
    Curseur(0);
    Reponses = {reponse::Non};
    f->Remplacer("chat", "chaton", false, false, false);
    EXPECT_EQ(Texte(), "un chat, un chien, un chat");
    Reponses = {reponse::Oui};
    // "Continuer" repeats the last command with its replacement text. It goes on from the match
    // just refused at 3, so the one at 22 is replaced.
    f->Continuer();
    EXPECT_EQ(Texte(), "un chat, un chien, un chaton");
    // 22 + 6: Position is now just after "chaton", the place from which a following search goes
    // on.
    EXPECT_EQ(f->Position, 28);
    EXPECT_TRUE(f->EditeurNotes->document()->isModified());
    Curseur(0);
    Reponses = {reponse::Abandonner};
    f->Remplacer("un", "deux", false, false, false);
    EXPECT_EQ(f->Position, -1);
    EXPECT_FALSE(f->EditeurNotes->textCursor().hasSelection());
    // Replace all, the replacement holding the text: each search starts after it, so it ends.
    Vus.clear();
    Curseur(0);
    Reponses = {};
    f->Remplacer("un", "un un", false, false, true);
    EXPECT_EQ(Texte(), "un un chat, un un chien, un un chaton");
    EXPECT_EQ(Vus.back(), "Chaîne non trouvée");
    // Replacing all still asks before each replacement, once for each of the three "un" of the
    // text.
    EXPECT_EQ(std::count(Vus.begin(), Vus.end(), "Confirmer le remplacement"), 3);
    // Replace all ended by Abort.
    Curseur(0);
    // The first "chat" is replaced; the second match is the start of "chaton", since whole words
    // are not asked for, and Abort leaves it as it was. The first replacement is kept.
    Reponses = {reponse::Oui, reponse::Abandonner};
    f->Remplacer("chat", "CHAT", false, true, true);
    EXPECT_EQ(Texte(), "un un CHAT, un un chien, un un chaton");
    EXPECT_EQ(f->Position, -1);
}

// Files dropped on the sheet are accepted and left aside: the notes keep their text; a dragged text
// still goes into the editor.
TEST_F(FeuilleDeNote, DroppedFilesLeaveTheNotesUnchanged) {
    f->show();
    f->EditeurNotes->setPlainText("Mesures du jour");
    f->EditeurNotes->document()->setModified(false);
    const QString fichier = QString::fromStdString(tmp / "releve.txt");
    std::ofstream(fichier.toStdString()) << "contenu du fichier";
    // When the dragged data holds both files and a text, the files decide: the text, here the
    // file's path, must not be inserted either.
    const struct {
        bool fichiers, texte;
        QString attendu;
    } cas[] = {
        {true, false, "Mesures du jour"},
        {true, true, "Mesures du jour"},
        {false, true, "Mesures du jourAjout"},
    };
    for (const auto& c : cas) {
        f->EditeurNotes->setPlainText("Mesures du jour");
        // The flag is cleared before the drop so that its value afterwards tells only what the
        // drop did.
        f->EditeurNotes->document()->setModified(false);
        QMimeData donnees;
        if (c.fichiers) donnees.setUrls({QUrl::fromLocalFile(fichier)});
        if (c.texte) donnees.setText(c.fichiers ? fichier : QStringLiteral("Ajout"));
        QWidget* cible = f->EditeurNotes->viewport();
        const QRect fin = f->EditeurNotes->cursorRect(QTextCursor(f->EditeurNotes->document()->lastBlock()));
        // A point at the right edge, level with the last line, falls behind its last character,
        // which is why the dropped text is expected at the very end.
        const QPoint point(cible->width() - 5, fin.center().y());
        QDragEnterEvent entree(point, Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(cible, &entree);
        EXPECT_TRUE(entree.isAccepted()) << c.fichiers;
        QDropEvent depot(QPointF(point), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(cible, &depot);
        EXPECT_EQ(Texte(), c.attendu) << c.fichiers << c.texte;
        // Only the drop without files edits the notes, so it alone may mark them as modified.
        EXPECT_EQ(f->EditeurNotes->document()->isModified(), !c.fichiers);
    }
    // On the window itself, outside the editor.
    f->EditeurNotes->setPlainText("Mesures du jour");
    QMimeData donnees;
    donnees.setUrls({QUrl::fromLocalFile(fichier)});
    QDropEvent depot(QPointF(1, 1), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.get(), &depot);
    EXPECT_EQ(Texte(), "Mesures du jour");
}

TEST_F(FeuilleDeNote, RulerFollowsTheIndents) {
    f->resize(640, 480);
    f->show();
    QCoreApplication::processEvents();
    f->EditeurNotes->setPlainText("paragraphe");
    QTextCursor c = f->EditeurNotes->textCursor();
    QTextBlockFormat b;
    // First line at 30 points, the others at 18 points, 12 points from the right: pixels × 4/3.
    b.setLeftMargin(18 * 4 / 3.0);
    // Qt's text indent is relative to the left margin: 18 + 12 puts the first line at 30 points.
    b.setTextIndent(12 * 4 / 3.0);
    b.setRightMargin(12 * 4 / 3.0);
    c.setBlockFormat(b);
    f->EditeurNotes->setTextCursor(c);
    // Places the three markers from the format of the caret's paragraph: the first line at 30 ×
    // 4/3 + 2 = 42, the others at 18 × 4/3 + 2 = 26.
    f->MAJSelection();
    const int largeur = f->PanelRegle->contentsRect().width();
    EXPECT_EQ(f->LabelPremiereLigne->x(), 30 * 4 / 3 + 2);
    EXPECT_EQ(f->LabelParagraphe->x(), 18 * 4 / 3 + 2);
    // (12 + 6) × 4/3 + 6 = 30, so the marker stands 30 pixels from the right end of the ruler.
    EXPECT_EQ(f->LabelMarqueurDroite->x(), static_cast<int>(largeur - (12 + 6) * 4 / 3.0 - 6));
    // The first-line marker released at 70: (70 + 5 − 6) × 3/4 = 51 points.
    f->FDragOfs = 5;
    f->LabelPremiereLigne->move(70, 0);
    f->RegleRelachee(f->LabelPremiereLigne);
    const QTextBlockFormat apres = f->EditeurNotes->textCursor().blockFormat();
    const int premiere = static_cast<int>((70 + 5 - 6) / (4 / 3.0));
    // With the paragraph marker at 26: (26 + 5 − 6) × 3/4 = 18.75, cut to 18, and 18 − 51 = −33.
    // The text indent becomes 44 pixels and the left margin 68 − 44 = 24, that is 18 points as
    // before: moving the first line leaves the other lines in place.
    const int gauche = static_cast<int>((f->LabelParagraphe->x() + 5 - 6) / (4 / 3.0)) - premiere;
    EXPECT_EQ(premiere, 51);
    EXPECT_DOUBLE_EQ(apres.leftMargin() + apres.textIndent(), premiere * 4 / 3.0);
    EXPECT_DOUBLE_EQ(-apres.textIndent(), gauche * 4 / 3.0);
    // The right marker.
    f->LabelMarqueurDroite->move(largeur - 60, 9);
    f->RegleRelachee(f->LabelMarqueurDroite);
    // The ruler's width cancels out: 5 + 60 − 2 = 63 pixels, × 3/4 = 47.25, cut to 47 points, less
    // 12 gives a right margin of 35 points.
    EXPECT_DOUBLE_EQ(f->EditeurNotes->textCursor().blockFormat().rightMargin(),
                     (static_cast<int>((largeur + 5 - (largeur - 60) - 2) / (4 / 3.0)) - 12) * 4 / 3.0);
    f->hide();
}

TEST_F(FeuilleDeNote, ImportedFilesBoundedAndPrintJob) {
    const std::string rtf = tmp / "a.rtf", txt = tmp / "b.txt", gros = tmp / "gros.txt";
    std::ofstream(rtf) << EcritRtf({{{TAlignementRtf::Gauche, {{"importé", TStyleRtf{}}}}}});
    // The é are single Windows-1252 bytes, not valid UTF-8, and the line ends in CR LF. The import
    // has to give "été" and a plain line break.
    std::ofstream(txt) << "ligne \xE9t\xE9\r\nsuite";
    {
        std::ofstream g(gros, std::ios::binary);
        // Seeking to the limit and writing one byte makes a file just one byte too large, without
        // writing the bytes before it. The enclosing scope closes it before the import looks at
        // its size.
        g.seekp(TFicheFeuilleDeNote::TailleMaxFichier);
        g.put('x');
    }
    f->EditeurNotes->setPlainText("avant");
    std::string choisi;
    // The hook reads choisi by reference, so each key press imports the file chosen just before
    // it.
    TFicheFeuilleDeNote::ChoixFichier = [&] { return choisi; };
    auto touche = [&] {
        // Ctrl+Alt+F12 in the editor is what starts the import.
        QKeyEvent e(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier);
        QApplication::sendEvent(f->EditeurNotes, &e);
    };
    // A file over the limit, a folder and a missing file each give exactly one message and leave
    // the notes as they were.
    for (const std::string& refuse : {gros, tmp.Chemin(), tmp / "absent.rtf"}) {
        Vus.clear();
        choisi = refuse;
        touche();
        EXPECT_EQ(Vus.size(), 1u) << refuse;
        EXPECT_EQ(Texte(), "avant");
    }
    choisi = "";
    touche();
    EXPECT_EQ(Texte(), "avant");
    choisi = rtf;
    touche();
    EXPECT_EQ(Texte(), "importé");
    // Imported notes replace the text but do not count as modified.
    EXPECT_FALSE(f->EditeurNotes->document()->isModified());
    choisi = txt;
    touche();
    EXPECT_EQ(Texte(), "ligne été\nsuite");
    // Printed to a PDF file with its job title.
    QPrinter p(QPrinter::HighResolution);
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(tmp / "direct.pdf"));
    f->ImprimeSur(p);
    EXPECT_EQ(p.docName(), "Impression de la feuille de notes");
    // Stands in for the print dialog: it sends the job to a PDF file and returns true as if the
    // user had accepted. TearDown does not reset this hook, so it is emptied right after the
    // click.
    TFicheFeuilleDeNote::DialogueImpression = [&](QPrinter& q) {
        q.setOutputFormat(QPrinter::PdfFormat);
        q.setOutputFileName(QString::fromStdString(tmp / "notes.pdf"));
        return true;
    };
    f->BoutonImprimer->click();
    TFicheFeuilleDeNote::DialogueImpression = {};
    std::ifstream pdf(tmp / "notes.pdf", std::ios::binary);
    std::string contenu((std::istreambuf_iterator<char>(pdf)), {});
    EXPECT_EQ(contenu.rfind("%PDF", 0), 0u);
}

// These tests reach the sheet as the user does, through the main window's menu, and find it in
// GestionFiche() instead of building it.
class FeuilleDeNoteFenetre : public PanneauFenetre {
protected:
    void TearDown() override {
        GestionFiche().Init();
        PanneauFenetre::TearDown();
    }
};

TEST_F(FeuilleDeNoteFenetre, OpenedFromTheMenuAndBackAfterSaveAndReopen) {
    QAction* item = fiche->MenuPrincipal()->Action("Feuilledenotes1");
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    // 4 is the sheet's number in the manager. The cast is unchecked, so the number and the class
    // have to agree.
    auto* n = static_cast<TFicheFeuilleDeNote*>(GestionFiche().Existante(4));
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->isVisible());
    n->EditeurNotes->insertPlainText("Notes de la séance");
    n->move(120, 90);
    // The position is read back instead of taking 120, 90 for granted, as the window system may
    // have adjusted the move.
    const QPoint place = n->pos();
    TDossierTemporaire d;
    const std::string doc = d / "seance.pirox";
    ASSERT_TRUE(fiche->Save(doc, true));
    // After this the manager has no sheet 4 any more, so n must not be used until it is fetched
    // again once the document is open.
    fiche->Init(true, false);
    EXPECT_EQ(GestionFiche().Existante(4), nullptr);
    Vus.clear();
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_TRUE(Vus.empty()) << Vus.front();
    n = static_cast<TFicheFeuilleDeNote*>(GestionFiche().Existante(4));
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->EditeurNotes->toPlainText(), "Notes de la séance");
    // At its place (kept within the screen: its top; its left as far as its width allows).
    EXPECT_EQ(n->y(), place.y());
    EXPECT_LE(n->x(), place.x());
    n->hide();
}

// "Aide" opens the sheet's help page (context 6300) or says it is missing.
TEST_F(FeuilleDeNoteFenetre, HelpItemOpensItsPage) {
    TPagesAideOuvertes pagesAide;
    std::vector<std::string>& ouvertes = pagesAide.pages;
    fiche->MenuPrincipal()->Action("Feuilledenotes1")->trigger();
    auto* n = static_cast<TFicheFeuilleDeNote*>(GestionFiche().Existante(4));
    ASSERT_NE(n, nullptr);
    auto* aide = n->findChild<QAction*>("ActionAide");
    ASSERT_NE(aide, nullptr);
    EXPECT_EQ(aide->text(), "Aide");
    TDossierTemporaire d;
    // The trailing slash is needed, as the page's path is made by simply adding "6300.html" to the
    // folder.
    const std::string dossier = d / "aide/";
    std::filesystem::create_directories(dossier);
    fiche->CheminsAide.DossierAideHTML = dossier;
    Vus.clear();
    aide->trigger();
    EXPECT_TRUE(ouvertes.empty());
    ASSERT_EQ(Vus.size(), 1u);
    EXPECT_NE(Vus[0].find("La page d'aide 6300 est introuvable."), std::string::npos) << Vus[0];
    // The temporary stream is closed at the end of the statement, so the page is on disk before
    // the item is triggered again.
    std::ofstream(dossier + "6300.html") << "<html></html>";
    Vus.clear();
    aide->trigger();
    EXPECT_TRUE(Vus.empty());
    EXPECT_EQ(ouvertes, (std::vector<std::string>{dossier + "6300.html"}));
    fiche->CheminsAide.DossierAideHTML.clear();
    n->hide();
}

// "Coller" by the button, the menu and Ctrl+V: the clipboard's text at the caret in the caret's
// format (a rich text's pictures never read), or the notes untouched and unmodified without a text.
TEST_F(FeuilleDeNote, CollerLeTexteOuRien) {
    QAction* menu = nullptr;
    for (QAction* m : f->Menu->actions())
        if (m->menu())
            for (QAction* a : m->menu()->actions())
                if (a->text() == "Coller") menu = a;
    ASSERT_TRUE(menu);
    QTextEdit* e = f->EditeurNotes;
    const std::pair<const char*, std::function<void()>> chemins[] = {
        {"bouton", [this] { f->BoutonColler->click(); }},
        {"menu", [menu] { menu->trigger(); }},
        {"Ctrl+V", [e] {
             // 0x16 is the control character that goes with Ctrl+V, as a real key press would
             // carry it.
             QKeyEvent appui(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
             QCoreApplication::sendEvent(e, &appui);
         }},
    };
    for (const TContenuPressePapiers& contenu : ContenusPressePapiers(200'000)) {
        // The clipboard is filled once for the three ways, so a paste must leave its contents
        // there for the next.
        contenu.Remplit();
        for (const auto& [nom, colle] : chemins) {
            SCOPED_TRACE(contenu.Nom + " / " + nom);
            // The text ends in bold, so the caret at the end carries that format. Setting the
            // whole text also clears the undo history, which lets the check below tell that a
            // refused paste added no step.
            e->setHtml("<p>Mesures <b>du jour</b></p>");
            e->moveCursor(QTextCursor::End);
            e->document()->setModified(false);
            colle();
            // A null string marks contents without any text to paste, for which nothing may
            // change, not even the undo history.
            if (contenu.Colle.isNull()) {
                EXPECT_EQ(Texte(), "Mesures du jour");
                EXPECT_FALSE(e->document()->isModified());
                EXPECT_FALSE(e->document()->isUndoAvailable());
                continue;
            }
            // Compared inside EXPECT_TRUE with only the first 40 characters shown, so that a
            // failure on a long text does not print all of it.
            EXPECT_TRUE(Texte() == "Mesures du jour" + contenu.Colle) << Texte().left(40).toStdString();
            EXPECT_TRUE(e->document()->isModified());
            // The pasted text is bold as the caret's place, and holds no picture.
            QTextCursor c(e->document());
            // A cursor's character format is that of the character before it, so 15 + 1 reads the
            // first pasted character.
            c.setPosition(QStringLiteral("Mesures du jour").size() + 1);
            EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
            EXPECT_FALSE(e->toHtml().contains("<img"));
        }
    }
}

} // namespace
