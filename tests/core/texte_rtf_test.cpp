// The small rich-text reader and writer: files as a rich edit writes them, round trips, plain text,
// Unicode escapes and damaged input.
#include "core/base/texte/rtf.h"

#include <gtest/gtest.h>

namespace {

// Sizes are in half-points, as in the \fs control word: 28 means 14 points.
TStyleRtf Style(const std::string& police, int demiPoints) {
    TStyleRtf s;
    s.Police = police;
    s.DemiPoints = demiPoints;
    return s;
}

} // namespace

TEST(Rtf, ReadsARichEditFile) {
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
        "{\\f1\\froman\\fprq2\\fcharset0 Times New Roman;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\f0\\fs28 Mesure de \\b U\\b0  \\'e0 t = 0\\par\r\n"
        "\\pard\\qc\\cf1\\i\\f1 Centr\\'e9\\i0\\cf0\\par\r\n}\r\n";
    const TDocumentRtf d = LitRtf(rtf);
    ASSERT_EQ(d.Paragraphes.size(), 2u);
    const auto& p0 = d.Paragraphes[0];
    EXPECT_EQ(p0.Alignement, TAlignementRtf::Gauche);
    // The toggles \b and \b0 cut the paragraph into three fragments, each with one style
    // throughout.
    ASSERT_EQ(p0.Fragments.size(), 3u);
    TStyleRtf arial = Style("Arial", 28), gras = arial;
    gras.Gras = true;
    EXPECT_EQ(p0.Fragments[0], (TFragmentRtf{"Mesure de ", arial}));
    EXPECT_EQ(p0.Fragments[1], (TFragmentRtf{"U", gras}));
    // The first space after \b0 only ends the control word; the second belongs to the text. \'e0
    // is "à" in Windows-1252.
    EXPECT_EQ(p0.Fragments[2], (TFragmentRtf{" à t = 0", arial}));
    const auto& p1 = d.Paragraphes[1];
    EXPECT_EQ(p1.Alignement, TAlignementRtf::Centre);
    TStyleRtf rouge = Style("Times New Roman", 28);
    rouge.Italique = true;
    // Red sits in the low byte, so \red255\green0\blue0 reads as 0x0000FF. The \cf1 index points
    // to it because the empty entry before the first ";" of the table is number 0.
    rouge.Couleur = 0x0000FF;
    // \pard resets the paragraph but not the characters, so \fs28 still applies. \i0 and \cf0 come
    // after the last letter and leave no empty fragment behind.
    ASSERT_EQ(p1.Fragments.size(), 1u);
    EXPECT_EQ(p1.Fragments[0], (TFragmentRtf{"Centré", rouge}));
    EXPECT_EQ(d.TexteBrut(), "Mesure de U à t = 0\nCentré\n");
}

TEST(Rtf, WritesAsciiThatReadsBackIdentically) {
    TStyleRtf a = Style("Arial", 20), b = Style("DejaVu Sans", 36);
    b.Gras = b.Souligne = b.Barre = true;
    b.Couleur = 0x00336699;
    TStyleRtf c = a;
    c.Italique = true;
    c.Couleur = 0x00FF0000;
    // From the simplest to the fullest: no paragraph at all, one without fragments, then texts
    // holding braces, a backslash, a tab, a line break and a character beyond 16 bits.
    const TDocumentRtf docs[] = {
        {},
        {{{TAlignementRtf::Gauche, {}}}},
        {{{TAlignementRtf::Droite, {{"ΔU = 5 V ± 2 %", a}, {" {x} \\ y", b}}},
          {TAlignementRtf::Justifie, {{"a\tb\nc €", c}, {"😀 ok", a}}},
          {TAlignementRtf::Centre, {}}}},
    };
    for (const TDocumentRtf& d : docs) {
        const std::string rtf = EcritRtf(d);
        // The loop variable is unsigned so that bytes from 0x80 up compare as large values and not
        // as negative ones.
        for (unsigned char ch : rtf) ASSERT_LT(ch, 0x80u) << rtf;
        EXPECT_TRUE(EstRtf(rtf));
        EXPECT_EQ(LitRtf(rtf), d) << rtf;
        // Writing again must give the same bytes, so a load and save cycle does not alter a file.
        EXPECT_EQ(EcritRtf(LitRtf(rtf)), rtf);
    }
}

TEST(Rtf, PlainTextIsReadAsLines) {
    const TDocumentRtf d = LitRtf("ligne 1\r\nligne 2\nligne 3\r\n");
    ASSERT_EQ(d.Paragraphes.size(), 3u);
    EXPECT_EQ(d.TexteBrut(), "ligne 1\nligne 2\nligne 3\n");
    // Windows-1252 bytes outside UTF-8.
    EXPECT_EQ(LitRtf("caf\xe9").TexteBrut(), "café\n");
    // The header must open the text, with nothing but white space before it; elsewhere "{\rtf1" is
    // ordinary text.
    EXPECT_FALSE(EstRtf("texte {\\rtf1}"));
    EXPECT_TRUE(EstRtf("  \r\n{\\rtf1 x}"));
}

TEST(Rtf, UnicodeEscapesSkipTheirFallback) {
    struct Cas {
        std::string rtf, texte;
    } cas[] = {
        {"{\\rtf1 \\u8364?\\par}", "€\n"},
        {"{\\rtf1\\uc2 \\u916\\'44\\'44 x\\par}", "Δ x\n"},
        {"{\\rtf1 \\u-3913?\\par}", "\xEF\x82\xB7\n"},           // negative: 65536 - 3913
        {"{\\rtf1 \\u-10179?\\u-8704?\\par}", "😀\n"},         // surrogate pair
        {"{\\rtf1 a\\~b\\_c\\{d\\}\\\\\\tab e\\line f\\par}", "a\xC2\xA0" "b-c{d}\\\te\nf\n"},
        {"{\\rtf1 {\\*\\unknowndest caché}vu\\par}", "vu\n"},
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt lien}}\\par}", "lien\n"},
        {"{\\rtf1 brut \xc3\xa9t\xc3\xa9\\par}", "brut été\n"},
    };
    for (const Cas& c : cas) EXPECT_EQ(LitRtf(c.rtf).TexteBrut(), c.texte) << c.rtf;
}

TEST(Rtf, DamagedInputEndsWithWhatWasRead) {
    // Cut escapes, unbalanced braces, numbers too large for 32 bits and bad hexadecimal digits:
    // the readable "abc" must come through each of them.
    const std::string cas[] = {
        "{\\rtf1 abc \\'e",   "{\\rtf1 abc \\",      "{\\rtf1 abc }}}} def", "{\\rtf1 {{{{ abc",
        "{\\rtf1 \\fs999999999999 abc", "{\\rtf1 \\u99999999999 ?abc", "{\\rtf1 \\'zz abc",
    };
    for (const std::string& t : cas) {
        const TDocumentRtf d = LitRtf(t);
        EXPECT_NE(d.TexteBrut().find("abc"), std::string::npos) << t;
    }
    std::string profond = "{\\rtf1 ";
    // At 200,000 nested groups, a reader that called itself for each brace could exhaust the
    // stack.
    profond.append(200000, '{');
    profond += "x";
    EXPECT_EQ(LitRtf(profond).TexteBrut(), "x\n");
}

TEST(Rtf, IndentsAndBulletsReadAndWritten) {
    // As a rich edit writes them: the bullet's text and its list description, then the indents.
    const std::string source =
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
        "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720\\f0\\fs20 "
        "un\\par\r\n"
        "{\\pntext\\f1\\'B7\\tab}deux\\par\r\n"
        "\\pard\\li1440\\ri567\\qr trois\\par\r\n"
        "\\pard\\fi99999 quatre\\par}";
    const TDocumentRtf d = LitRtf(source);
    ASSERT_EQ(d.Paragraphes.size(), 4u);
    const struct {
        int32_t fi, li, ri;
        bool puce;
        TAlignementRtf a;
        const char* texte;
    } attendus[] = {{-360, 720, 0, true, TAlignementRtf::Gauche, "un"},
                    {-360, 720, 0, true, TAlignementRtf::Gauche, "deux"},
                    {0, 1440, 567, false, TAlignementRtf::Droite, "trois"},
                    {31680, 0, 0, false, TAlignementRtf::Gauche, "quatre"}};
    for (size_t k = 0; k < 4; ++k) {
        const TParagrapheRtf& p = d.Paragraphes[k];
        SCOPED_TRACE(attendus[k].texte);
        EXPECT_EQ(p.RetraitPremiereLigne, attendus[k].fi);
        EXPECT_EQ(p.RetraitGauche, attendus[k].li);
        EXPECT_EQ(p.RetraitDroit, attendus[k].ri);
        EXPECT_EQ(p.Puce, attendus[k].puce);
        EXPECT_EQ(p.Alignement, attendus[k].a);
        // The bullet character and its tab are not part of the text: they survive only as the Puce
        // flag.
        ASSERT_EQ(p.Fragments.size(), 1u);
        EXPECT_EQ(p.Fragments[0].Texte, attendus[k].texte);
    }
    // Written back: the same paragraphs, in ASCII.
    const std::string rtf = EcritRtf(d);
    for (unsigned char ch : rtf) ASSERT_LT(ch, 0x80u) << rtf;
    EXPECT_EQ(LitRtf(rtf), d) << rtf;
    EXPECT_EQ(LitRtf(rtf).TexteBrut(), "un\ndeux\ntrois\nquatre\n");
}
