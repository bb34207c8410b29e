// Paste in the program's text boxes: the clipboard's text taken whatever its kind (plain, rich, with
// NUL characters, large), nothing done without a text (nothing copied, a picture), through every way
// a box pastes (its routine, Qt's own paste, the keys) and in every kind of box.
#include "app/widgets/collage.h"
#include "tests/app/application_test.h"
#include "tests/app/presse_papiers_essai.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Checks that a paste takes the clipboard's text or leaves the box untouched. The first test hands
// hand-made QMimeData straight to TexteACollerDe, without the clipboard; the second fills the
// clipboard, then crosses each kind of contents with each box and way of pasting, writable and
// read-only. Both run with the filter from InstalleCollageLignes in place, which the fixture owns
// for the length of one test. In the second, a box goes through preparation, paste, comparison and
// undo, in that order, since the undo checks count on a history that starts empty.
class Collage : public ::testing::Test {
protected:
    void SetUp() override { filtre.reset(InstalleCollageLignes(*AssureApplication())); }
    // The clipboard outlives a test, so it is emptied here, or the next test would start with the
    // last contents put in it.
    void TearDown() override {
        filtre.reset();
        QGuiApplication::clipboard()->clear();
    }
    // As the program installs it.
    std::unique_ptr<QObject> filtre;
};

TEST_F(Collage, TexteDesDonnees) {
    // No data at all is accepted and gives no text, like data without any.
    EXPECT_FALSE(TexteACollerDe(nullptr));
    const struct {
        const char* nom;
        std::function<void(QMimeData&)> remplit;
        std::optional<QString> attendu;
    } cas[] = {
        {"rien", [](QMimeData&) {}, std::nullopt},
        {"image", [](QMimeData& d) { d.setImageData(QImage(4, 4, QImage::Format_RGB32)); }, std::nullopt},
        // As Qt gives them: their names.
        {"fichiers", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/tmp/releve.txt")}); },
         QStringLiteral("file:///tmp/releve.txt")},
        {"texte vide", [](QMimeData& d) { d.setText(QString()); }, std::nullopt},
        {"NUL seuls", [](QMimeData& d) { d.setText(QString(3, QChar(u'\0'))); }, std::nullopt},
        {"texte", [](QMimeData& d) { d.setText("a = 2"); }, QStringLiteral("a = 2")},
        {"texte et riche",
         [](QMimeData& d) {
             // With both forms present the plain one wins: "brut" is expected, not the "riche" of
             // the HTML.
             d.setText("brut");
             d.setHtml("<b>riche</b>");
         },
         QStringLiteral("brut")},
        {"riche seul, image et tableau",
         [](QMimeData& d) {
             // Rich text alone is reduced to plain: the image leaves nothing between x and y, and
             // each table cell ends up on its own line, hence "xy", "1", "2" and a final line
             // break.
             d.setHtml("<p>x<img src=\"file:///dev/zero\">y</p><table><tr><td>1</td><td>2</td></tr></table>");
         },
         QStringLiteral("xy\n1\n2\n")},
        {"NUL parmi", [](QMimeData& d) { d.setText(QString::fromUtf16(u"a\0b\0", 4)); }, QStringLiteral("ab")},
    };
    for (const auto& c : cas) {
        QMimeData d;
        c.remplit(d);
        const std::optional<QString> t = TexteACollerDe(&d);
        // Presence is compared before the value, so that a missing text and an empty one count as
        // different results.
        EXPECT_EQ(t.has_value(), c.attendu.has_value()) << c.nom;
        if (t && c.attendu) EXPECT_EQ(t->toStdString(), c.attendu->toStdString()) << c.nom;
    }
}

// Each box, each way it pastes, each kind of contents: the text inserted at the caret over the
// selection in one undo step, or the box left as it was, its undo history too.
TEST_F(Collage, ChaqueBoiteColleLeTexteOuRien) {
    // The box made by cree has no parent: the caller owns it and must delete it.
    struct Boite {
        const char* nom;
        std::function<QWidget*()> cree;
        std::function<void(QWidget*)> colle;
    };
    // sendEvent delivers the key before returning and goes through the application's event
    // filters, so the result can be read right after. It doesn't take ownership, which lets the
    // event live on the stack.
    auto touches = [](QWidget* w) {
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
        QCoreApplication::sendEvent(w, &appui);
    };
    auto majInser = [](QWidget* w) {
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
        QCoreApplication::sendEvent(w, &appui);
    };
    // Qt's paste() isn't virtual: called through the base pointer, it reaches a house class only
    // by the virtual functions it calls itself.
    const Boite boites[] = {
        {"brut, routine", [] { return new QPlainTextEdit; },
         [](QWidget* w) { ColleTexte(static_cast<QPlainTextEdit*>(w)); }},
        {"brut de la maison, paste()", [] { return new TEditeurTexteBrut; },
         [](QWidget* w) { static_cast<QPlainTextEdit*>(w)->paste(); }},
        {"brut de la maison, Ctrl+V", [] { return new TEditeurTexteBrut; }, touches},
        {"brut de la maison, Maj+Inser", [] { return new TEditeurTexteBrut; }, majInser},
        {"riche, routine", [] { return new QTextEdit; }, [](QWidget* w) { ColleTexte(static_cast<QTextEdit*>(w)); }},
        {"riche de la maison, paste()", [] { return new TEditeurTexteRiche; },
         [](QWidget* w) { static_cast<QTextEdit*>(w)->paste(); }},
        {"riche de la maison, Ctrl+V", [] { return new TEditeurTexteRiche; }, touches},
        {"ligne, routine", [] { return new QLineEdit; }, [](QWidget* w) { ColleTexte(static_cast<QLineEdit*>(w)); }},
        {"ligne, Ctrl+V", [] { return new QLineEdit; }, touches},
        {"ligne, Maj+Inser", [] { return new QLineEdit; }, majInser},
    };
    // The two editors don't derive from each other, so the order of the casts is free. The last
    // cast is unchecked: a new kind of box in the table needs its own branch here and in the
    // helpers below.
    auto texte = [](QWidget* w) {
        if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
        if (auto* r = qobject_cast<QTextEdit*>(w)) return r->toPlainText();
        return static_cast<QLineEdit*>(w)->text();
    };
    auto annulable = [](QWidget* w) {
        if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->document()->isUndoAvailable();
        if (auto* r = qobject_cast<QTextEdit*>(w)) return r->document()->isUndoAvailable();
        return static_cast<QLineEdit*>(w)->isUndoAvailable();
    };
    auto annule = [](QWidget* w) {
        if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->undo();
        if (auto* r = qobject_cast<QTextEdit*>(w)) return r->undo();
        static_cast<QLineEdit*>(w)->undo();
    };
    // "avant" typed, "[sel]" selected at the end: the paste replaces the selection.
    auto prepare = [](QWidget* w, bool lectureSeule) {
        if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            // Setting the whole text also clears the undo history, so any step found later comes
            // from the paste.
            p->setPlainText("avant[sel]");
            QTextCursor c = p->textCursor();
            // Position 5 is the end of "avant"; moving to the end with the anchor kept selects
            // characters 5 to 10, "[sel]".
            c.setPosition(5);
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            p->setTextCursor(c);
            p->setReadOnly(lectureSeule);
        } else if (auto* r = qobject_cast<QTextEdit*>(w)) {
            r->setPlainText("avant[sel]");
            QTextCursor c = r->textCursor();
            c.setPosition(5);
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            r->setTextCursor(c);
            r->setReadOnly(lectureSeule);
        } else {
            auto* l = static_cast<QLineEdit*>(w);
            l->setText("avant[sel]");
            // Here the arguments are a start and a length, not two positions.
            l->setSelection(5, 5);
            l->setReadOnly(lectureSeule);
        }
    };
    for (const TContenuPressePapiers& contenu : ContenusPressePapiers()) {
        // Filled once per kind, as pasting doesn't use up the clipboard.
        contenu.Remplit();
        for (const Boite& b : boites) {
            for (const bool lectureSeule : {false, true}) {
                SCOPED_TRACE(contenu.Nom + " / " + b.nom + (lectureSeule ? " / lecture seule" : ""));
                // A new box for each combination, so no text, history or read-only state carries
                // over.
                std::unique_ptr<QWidget> w(b.cree());
                prepare(w.get(), lectureSeule);
                w->setFocus();
                b.colle(w.get());
                QString attendu = "avant[sel]";
                // A null Colle marks contents without text to paste.
                if (!contenu.Colle.isNull() && !lectureSeule) {
                    attendu = "avant" + contenu.Colle;
                    // A line box keeps its length limit and its single line, as its own paste does.
                    if (auto* l = qobject_cast<QLineEdit*>(w.get())) {
                        // The reference starts from "avant" alone, as the selection is gone when
                        // the text goes in, so both have the same room. With Qt's default limit of
                        // 32767, 32762 characters of a longer text fit.
                        QLineEdit reference;
                        reference.setText("avant");
                        reference.insert(contenu.Colle);
                        attendu = reference.text();
                        EXPECT_LE(attendu.size(), l->maxLength());
                    }
                }
                const QString obtenu = texte(w.get());
                // Size first, then a plain comparison showing 40 characters at most, so that a
                // failure on a large text doesn't flood the output.
                EXPECT_EQ(obtenu.size(), attendu.size());
                EXPECT_TRUE(obtenu == attendu) << obtenu.left(40).toStdString();
                // Unchanged text isn't enough: replacing the selection by itself would look the
                // same but leave an undo step.
                if (attendu == "avant[sel]") {
                    EXPECT_FALSE(annulable(w.get()));
                } else {
                    // One undo step brings the box back.
                    annule(w.get());
                    EXPECT_EQ(texte(w.get()).toStdString(), "avant[sel]");
                }
            }
        }
    }
}

} // namespace
