// A small rich-text (RTF) reader and writer: paragraphs of styled runs, enough for the notes sheet,
// the instruction files and the rich edits of the windows. Unknown control words are ignored, so
// files written by other editors read as their text with the styles known here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TStyleRtf {
    std::string Police = "Arial";
    int32_t DemiPoints = 24; // font size in half-points (\fs)
    bool Gras = false, Italique = false, Souligne = false, Barre = false;
    int64_t Couleur = -1;    // 0x00BBGGRR, -1 for the automatic colour
    bool operator==(const TStyleRtf&) const = default;
};

struct TFragmentRtf {
    std::string Texte; // UTF-8; "\t" a tab, "\n" a line break inside the paragraph
    TStyleRtf Style;
    bool operator==(const TFragmentRtf&) const = default;
};

enum class TAlignementRtf { Gauche, Centre, Droite, Justifie };

struct TParagrapheRtf {
    TAlignementRtf Alignement = TAlignementRtf::Gauche;
    std::vector<TFragmentRtf> Fragments;
    // Indents in twips: the first line's offset from the left indent (\fi), left (\li), right (\ri).
    int32_t RetraitPremiereLigne = 0, RetraitGauche = 0, RetraitDroit = 0;
    bool Puce = false; // a bulleted paragraph
    bool operator==(const TParagrapheRtf&) const = default;
};

struct TDocumentRtf {
    std::vector<TParagrapheRtf> Paragraphes;
    bool operator==(const TDocumentRtf&) const = default;
    // The text alone, paragraphs ended by "\n".
    std::string TexteBrut() const;
};

// True when the text starts as a rich text ("{\rtf", leading blanks allowed).
bool EstRtf(const std::string& texte);
// Reads a rich text; a text that is not one is taken as plain lines (CR, LF or CR LF). Non-ASCII
// bytes outside escapes are read as UTF-8 when the whole text is valid UTF-8, else as Windows-1252.
// Unbalanced braces and truncated escapes end the reading with what was read so far.
TDocumentRtf LitRtf(const std::string& texte);
// Writes pure ASCII rich text: Windows-1252 characters as \'hh, the others as \uN with "?" fallback.
std::string EcritRtf(const TDocumentRtf& document);
