/*
 * Converts between RTF text and the content of a Qt text editor, in both directions. Loading
 * parses the text into paragraphs and styled fragments, then replays them through a cursor; saving
 * walks the editor's blocks and fragments to rebuild the same structure. The small helpers come in
 * opposite pairs for alignment, character style and lengths, so a change to one needs the matching
 * change in the other.
 */
#include "app/main/richedit.h"

#include "core/base/texte/rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

#include <cmath>

namespace {

Qt::Alignment VersQt(TAlignementRtf a) {
    switch (a) {
    case TAlignementRtf::Centre: return Qt::AlignHCenter;
    case TAlignementRtf::Droite: return Qt::AlignRight;
    case TAlignementRtf::Justifie: return Qt::AlignJustify;
    case TAlignementRtf::Gauche: break;
    }
    return Qt::AlignLeft;
}

// Alignment is a set of flags that may also hold vertical bits, so bits are tested instead of
// comparing values; no match means left.
TAlignementRtf DepuisQt(Qt::Alignment a) {
    if (a & Qt::AlignHCenter) return TAlignementRtf::Centre;
    if (a & Qt::AlignRight) return TAlignementRtf::Droite;
    if (a & Qt::AlignJustify) return TAlignementRtf::Justifie;
    return TAlignementRtf::Gauche;
}

// Sizes are in half-points: 23 becomes 11.5 points. The colour holds red in its low byte, so
// 0x0000FF is pure red; a negative value leaves the foreground unset and the editor's own colour
// applies.
QTextCharFormat Format(const TStyleRtf& s) {
    QTextCharFormat f;
    f.setFontFamilies({QString::fromStdString(s.Police)});
    f.setFontPointSize(s.DemiPoints / 2.0);
    f.setFontWeight(s.Gras ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.Italique);
    f.setFontUnderline(s.Souligne);
    f.setFontStrikeOut(s.Barre);
    if (s.Couleur >= 0)
        f.setForeground(QColor(static_cast<int>(s.Couleur & 0xFF), static_cast<int>((s.Couleur >> 8) & 0xFF),
                               static_cast<int>((s.Couleur >> 16) & 0xFF)));
    return f;
}

// Family and size missing from the format come from the document's default font. Weights from bold
// upwards all become bold, and 11.5 points goes back to 23 half-points.
TStyleRtf Style(const QTextCharFormat& f, const QFont& defaut) {
    TStyleRtf s;
    const QStringList familles = f.fontFamilies().toStringList();
    s.Police = (familles.isEmpty() ? defaut.family() : familles.front()).toStdString();
    const double points = f.fontPointSize() > 0 ? f.fontPointSize() : defaut.pointSizeF();
    if (points > 0) s.DemiPoints = static_cast<int32_t>(std::lround(points * 2));
    s.Gras = f.fontWeight() >= QFont::Bold;
    s.Italique = f.fontItalic();
    s.Souligne = f.fontUnderline();
    s.Barre = f.fontStrikeOut();
    // Without an explicit brush, Couleur keeps its initial value, so the default text colour is
    // not recorded as a chosen one.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
        const QColor c = f.foreground().color();
        s.Couleur = (static_cast<int64_t>(c.blue()) << 16) | (c.green() << 8) | c.red();
    }
    return s;
}

// Twips to the editor's pixels and back (4/3 pixels per point, 20 twips per point).
qreal Pixels(int32_t twips) { return twips / 15.0; }
// Rounding undoes the division in Pixels: 720 twips are 48 pixels, and 48 gives 720 again.
int32_t Twips(qreal pixels) { return static_cast<int32_t>(std::lround(pixels * 15.0)); }

} // namespace

void RichEditDepuisTexte(QTextEdit& edit, const std::string& texte) {
    const TDocumentRtf d = LitRtf(texte);
    edit.clear();
    QTextCursor curseur(edit.document());
    // One edit block: the editor lays the text out once, at the end.
    curseur.beginEditBlock();
    // A cleared document still has one empty block. The first paragraph formats that block;
    // inserting another would leave a blank line at the top.
    bool premier = true;
    QTextList* liste = nullptr;
    for (const TParagrapheRtf& p : d.Paragraphes) {
        QTextBlockFormat bloc;
        bloc.setAlignment(VersQt(p.Alignement));
        bloc.setTextIndent(Pixels(p.RetraitPremiereLigne));
        bloc.setLeftMargin(Pixels(p.RetraitGauche));
        bloc.setRightMargin(Pixels(p.RetraitDroit));
        if (premier)
            curseur.setBlockFormat(bloc);
        else
            curseur.insertBlock(bloc);
        premier = false;
        if (p.Puce) {
            // Consecutive bulleted paragraphs share one list.
            if (liste)
                liste->add(curseur.block());
            else {
                QTextListFormat f;
                f.setStyle(QTextListFormat::ListDisc);
                f.setIndent(1);
                liste = curseur.createList(f);
            }
        } else {
            // A plain paragraph ends the list, so a later bullet starts a new one.
            liste = nullptr;
        }
        for (const TFragmentRtf& f : p.Fragments) {
            QString t = QString::fromStdString(f.Texte);
            // insertText would start a new block at a newline; the line separator keeps the break
            // inside the paragraph. RichEditVersTexte makes the reverse change.
            t.replace(QChar('\n'), QChar::LineSeparator);
            curseur.insertText(t, Format(f.Style));
        }
    }
    curseur.endEditBlock();
    // Loading is not an edit the user can undo.
    edit.document()->clearUndoRedoStacks();
    edit.document()->setModified(false);
}

std::string RichEditVersTexte(const QTextEdit& edit) {
    TDocumentRtf d;
    const QTextDocument* doc = edit.document();
    const QFont defaut = doc->defaultFont();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        TParagrapheRtf p;
        const QTextBlockFormat bloc = b.blockFormat();
        p.Alignement = DepuisQt(bloc.alignment());
        p.RetraitPremiereLigne = Twips(bloc.textIndent());
        p.RetraitGauche = Twips(bloc.leftMargin());
        p.RetraitDroit = Twips(bloc.rightMargin());
        p.Puce = b.textList() != nullptr;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (!fr.isValid()) continue;
            QString t = fr.text();
            t.replace(QChar::LineSeparator, QChar('\n'));
            TFragmentRtf f{t.toStdString(), Style(fr.charFormat(), defaut)};
            // Qt can split text on properties that TStyleRtf does not hold; neighbours with equal
            // styles are joined to avoid needless fragments.
            if (!p.Fragments.empty() && p.Fragments.back().Style == f.Style)
                p.Fragments.back().Texte += f.Texte;
            else
                p.Fragments.push_back(std::move(f));
        }
        d.Paragraphes.push_back(std::move(p));
    }
    // An empty edit still holds one empty block.
    if (d.Paragraphes.size() == 1 && d.Paragraphes[0].Fragments.empty()) d.Paragraphes.clear();
    return EcritRtf(d);
}
