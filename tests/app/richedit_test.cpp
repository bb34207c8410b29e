// Rich edits loaded from rich text and saved back.
#include "app/main/richedit.h"
#include "core/base/texte/rtf.h"
#include "tests/app/application_test.h"

#include <QTextEdit>

#include <gtest/gtest.h>

TEST(RichEdit, LoadsAndSavesTheSameRichText) {
    AssureApplication();
    TStyleRtf a;
    a.Police = "DejaVu Sans";
    a.DemiPoints = 28;
    TStyleRtf b = a;
    b.Gras = b.Italique = b.Souligne = true;
    b.Couleur = 0x000000FF;
    // Each paragraph tests something different: three runs with a style change in the middle, a
    // line break inside a single run, and no run at all.
    const TDocumentRtf doc{{{TAlignementRtf::Gauche, {{"Mesure de ", a}, {"U", b}, {" : 5 V", a}}},
                            {TAlignementRtf::Centre, {{"ligne\ncoupée", a}}},
                            {TAlignementRtf::Droite, {}}}};
    QTextEdit edit;
    RichEditDepuisTexte(edit, EcritRtf(doc));
    // The inner line break and the paragraph ends both read as a newline here; the last newline
    // only separates the empty third paragraph. The comparison of whole documents below is what
    // tells them apart.
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf8("Mesure de U : 5 V\nligne\ncoupée\n"));
    EXPECT_EQ(LitRtf(RichEditVersTexte(edit)), doc);
}

TEST(RichEdit, PlainTextAndEmptyEdit) {
    AssureApplication();
    QTextEdit edit;
    RichEditDepuisTexte(edit, "un\r\ndeux");
    EXPECT_EQ(edit.toPlainText(), "un\ndeux");
    EXPECT_EQ(LitRtf(RichEditVersTexte(edit)).TexteBrut(), "un\ndeux\n");
    RichEditDepuisTexte(edit, "");
    // Loading an empty text replaces the previous content, and saving gives no paragraph, although
    // a QTextEdit's document still holds one empty block.
    EXPECT_TRUE(LitRtf(RichEditVersTexte(edit)).Paragraphes.empty());
}
