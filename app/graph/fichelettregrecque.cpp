/*
 * Offers Greek letters to text fields and converts texts that hold codes of the older font. One
 * window, kept in gFiche, serves the program: AffecteMenuLettresGrecques hooks fields to its edit
 * popup, and opening that popup makes the field the target in ControleActif. EnvoieLettre then
 * sends that target the letter of a double-clicked cell as a key press, while CommandeSaisie runs
 * the popup's commands. The text conversion uses its own table and does not need the window.
 */
#include "app/graph/fichelettregrecque.h"
#include "app/widgets/collage.h"

#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {
// In alphabet order, with the same index as CodeLettreGrecque. N_ marks the names for translation,
// and i18n::_ translates them when the grid is filled.
const char* const Noms[24] = {N_("Alpha"), N_("Bêta"),    N_("Gamma"), N_("Delta"), N_("Epsilon"), N_("Dzêta"),   N_("Kta"),  N_("Thêta"),
                              N_("Iota"),  N_("Kappa"),   N_("Lambda"), N_("Mu"),   N_("Nu"),      N_("Xi"),      N_("Omicron"), N_("Pi"),
                              N_("Rhô"),   N_("Sigma"),   N_("Tau"),   N_("Upsilon"), N_("Phi"),   N_("Khi"),     N_("Psi"),  N_("Oméga")};

// Codes of the older Greek font that convert, capitals first.
struct TConversion {
    unsigned char code;
    char16_t lettre;
};
// Several codes may give one letter, as 213 and 240 both give Φ, so the conversion cannot be
// undone. An added code must lie from 128 to 255 and its letter from U+0080 to U+07FF: both then
// take two bytes in UTF-8, which the replacement in place relies on.
const TConversion Conversions[] = {
    {192, u'Δ'}, {213, u'Φ'}, {165, u'Γ'}, {240, u'Φ'}, {194, u'Λ'}, {195, u'Π'}, {211, u'Θ'}, {200, u'Σ'},
    {172, u'Ζ'}, {210, u'Ω'}, {203, u'Ξ'}, {212, u'Ψ'}, {229, u'α'}, {241, u'β'}, {235, u'χ'}, {228, u'δ'},
    {227, u'ε'}, {174, u'φ'}, {243, u'γ'}, {250, u'η'}, {236, u'ι'}, {169, u'φ'}, {255, u'κ'}, {248, u'λ'},
    {223, u'π'}, {177, u'θ'}, {171, u'ρ'}, {182, u'σ'}, {187, u'τ'}, {242, u'υ'}, {216, u'ζ'}, {214, u'ω'},
    {191, u'ξ'}, {193, u'ψ'}, {215, u'ζ'}};

// Null until the first request and again after FicheLettreGrecque(true).
TFicheLettreGrecque* gFiche = nullptr;

// A missing property counts as 0, the same as a tag set to 0.
int Tag(QObject* o) {
    const QVariant v = o->property("tag");
    return v.isValid() ? v.toInt() : 0;
}
} // namespace

// Past index 16 (rho) one code is skipped, the final sigma among the small letters and an
// unassigned code among the capitals. Small sigma, n = 17, gives 0x03B1 + 17 + 1 = 0x03C3. The
// index is not checked: callers must stay within 0 to 23.
char16_t CodeLettreGrecque(int n, bool majuscule) {
    const int base = majuscule ? 0x0391 : 0x03B1;
    return static_cast<char16_t>(base + n + (n > 16 ? 1 : 0));
}

const char* NomLettreGrecque(int n) {
    return n >= 0 && n < 24 ? Noms[n] : "";
}

void ConvertitLettresGrecquesEnPlace(std::string& texte) {
    // Every code converted (from 165 up) and every Greek letter take two bytes in UTF-8: each
    // character is replaced where it stands, the text neither copied nor moved.
    static const std::array<char16_t, 256> lettres = [] {
        // Indexed by code and built once, on the first call; 0 means that the code stays as it is.
        std::array<char16_t, 256> t{};
        // The first entry of a code holds, as the search in the table's order found it.
        for (auto it = std::rbegin(Conversions); it != std::rend(Conversions); ++it) t[it->code] = it->lettre;
        return t;
    }();
    char* const fin = texte.data() + texte.size();
    for (char* c = texte.data(); c + 1 < fin; ++c) {
        // ASCII eight bytes at a time.
        for (uint64_t w; c + 8 <= fin; c += 8) {
            // The copy avoids a misaligned read. The mask tests the high bit of the eight bytes,
            // which is set in at least one as soon as the block holds a non-ASCII character.
            std::memcpy(&w, c, 8);
            if (w & 0x8080808080808080u) break;
        }
        // The jump above can end on the last byte or past it, where no two-byte character can
        // start.
        if (c + 1 >= fin) break;
        const auto b = static_cast<unsigned char>(*c);
        // In UTF-8 these two lead bytes cover U+0080 to U+00FF. Greek letters start with 0xCE or
        // 0xCF, so converting a text a second time changes nothing.
        if (b != 0xC2 && b != 0xC3) continue;
        const auto suite = static_cast<unsigned char>(c[1]);
        // A lead byte without a continuation byte is malformed text and is left untouched.
        if ((suite & 0xC0) != 0x80) continue;
        // Joins the bits of the two bytes: C3 A5 gives 3 * 64 + 37 = 229, whose letter α, U+03B1,
        // is written back as CE B1.
        const unsigned code = ((b & 0x1Fu) << 6) | (suite & 0x3Fu);
        if (const char16_t l = lettres[code & 0xFF]) {
            c[0] = static_cast<char>(0xC0 | (l >> 6));
            c[1] = static_cast<char>(0x80 | (l & 0x3F));
        }
        // Together with the loop's own step this passes both bytes of the character.
        ++c;
    }
}

std::string ConvertitLettresGrecques(const std::string& texte) {
    std::string s = texte;
    ConvertitLettresGrecquesEnPlace(s);
    return s;
}

TFicheLettreGrecque::TFicheLettreGrecque(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setWindowTitle(QString::fromStdString(i18n::_("Lettres Grecques")));
    resize(220, 284);
    auto* l = new QVBoxLayout(this);
    GrilleLettres = new QTableWidget(this);
    GrilleLettres->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrilleLettres->setFont(QFont("Liberation Sans", 10));
    CheckBoxAffichageSimple = new QCheckBox(QString::fromStdString(i18n::_("Affichage Simplifié")), this);
    l->addWidget(GrilleLettres);
    l->addWidget(CheckBoxAffichageSimple);
    connect(CheckBoxAffichageSimple, &QCheckBox::toggled, this, [this](bool s) { RemplitGrilleLettres(s); });
    connect(GrilleLettres, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { EnvoieLettre(r, c); });
    PopupMenuSaisie = new QMenu(this);
    // A command's number is its position here, separators included: "Supprimer" is 3, "Tout
    // sélectionner" 5 and "Lettres grecques" 7. CommandeSaisie tests these numbers, so a change of
    // order must be made there too.
    const char* commandes[] = {N_("Couper"), N_("Copier"), N_("Coller"), N_("Supprimer"), nullptr,
                               N_("Tout sélectionner"), nullptr, N_("Lettres grecques")};
    int k = 0;
    for (const char* c : commandes) {
        if (!c) {
            PopupMenuSaisie->addSeparator();
        } else {
            const int n = k;
            PopupMenuSaisie->addAction(QString::fromStdString(i18n::_(c)), this, [this, n] { CommandeSaisie(n); });
        }
        ++k;
    }
    // The check box starts unchecked and has sent no signal yet, so the first filling is done by
    // hand.
    RemplitGrilleLettres(false);
}

bool TFicheLettreGrecque::AffichageSimple() const {
    return CheckBoxAffichageSimple->isChecked();
}

// The layout asked for must match the check box, because LettreCellule reads the box to interpret
// a cell. clear() removes the items but keeps the dimensions, hence the counts set in both
// branches.
void TFicheLettreGrecque::RemplitGrilleLettres(bool simple) {
    GrilleLettres->clear();
    if (!simple) {
        GrilleLettres->setColumnCount(3);
        // One row of titles and 24 letters: letter n stands in row n + 1.
        GrilleLettres->setRowCount(25);
        const char* titres[] = {N_("Nom"), N_("Minuscule"), N_("Majuscule")};
        for (int c = 0; c < 3; ++c) {
            GrilleLettres->setColumnWidth(c, 66);
            GrilleLettres->setItem(0, c, new QTableWidgetItem(QString::fromStdString(i18n::_(titres[c]))));
        }
        for (int n = 0; n < 24; ++n) {
            GrilleLettres->setItem(n + 1, 0, new QTableWidgetItem(QString::fromStdString(i18n::_(Noms[n]))));
            GrilleLettres->setItem(n + 1, 1, new QTableWidgetItem(QString(QChar(CodeLettreGrecque(n, false)))));
            GrilleLettres->setItem(n + 1, 2, new QTableWidgetItem(QString(QChar(CodeLettreGrecque(n, true)))));
        }
    } else {
        // Rows 0 to 3 hold the small letters and rows 4 to 7 the capitals. Each half has 28 cells
        // for 24 letters, so its last four stay empty.
        GrilleLettres->setColumnCount(7);
        GrilleLettres->setRowCount(8);
        for (int c = 0; c < 7; ++c) GrilleLettres->setColumnWidth(c, 30);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 7; ++c) {
                const QChar l = LettreCellule(r, c);
                if (!l.isNull()) GrilleLettres->setItem(r, c, new QTableWidgetItem(QString(l)));
            }
    }
}

QChar TFicheLettreGrecque::LettreCellule(int ligne, int colonne) const {
    if (AffichageSimple()) {
        int code;
        if (ligne > 3) {
            code = (ligne - 4) * 7 + colonne + 0x0391;
            // Skips the unassigned code before capital sigma: row 6, column 3 gives 2 * 7 + 3 +
            // 0x0391 = 0x03A2, moved to 0x03A3.
            if (code >= 0x03A2) ++code;
            return code > 0x0390 && code < 0x03AA ? QChar(code) : QChar();
        }
        code = ligne * 7 + colonne + 0x03B1;
        // The same step over the final sigma: row 2, column 3 gives 0x03C2, moved to 0x03C3.
        if (code > 0x03C1) ++code;
        return code > 0x03B0 && code < 0x03CA ? QChar(code) : QChar();
    }
    // In the full layout the title row and the column of names send nothing.
    if (ligne < 1 || ligne > 24 || colonne < 1 || colonne > 2) return QChar();
    int code = (colonne == 1 ? 0x03B0 : 0x0390) + ligne;
    // Row 18 is sigma: 0x03B0 + 18 = 0x03C2, the final form, so one is added from there on.
    if (ligne >= 18) ++code;
    return QChar(code);
}

void TFicheLettreGrecque::EnvoieLettre(int ligne, int colonne) {
    const QChar l = LettreCellule(ligne, colonne);
    // ControleActif is a QPointer and becomes null when the field is destroyed, which the next
    // test covers.
    QWidget* cible = ControleActif;
    if (l.isNull() || !cible) return;
    if (auto* e = qobject_cast<QLineEdit*>(cible); e && e->hasSelectedText()) {
        // The letter goes after the selection instead of replacing it.
        const int fin = e->selectionStart() + static_cast<int>(e->selectedText().size());
        // The end of the selection is computed before this call, which clears it. With "bc"
        // selected in "abcd" it is 1 + 2 = 3, so the letter lands before "d".
        e->deselect();
        e->setCursorPosition(fin);
    }
    cible->setFocus();
    // The key code is 0 and the text alone carries the letter. sendEvent delivers at once, so the
    // event can live on the stack.
    QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(l));
    QApplication::sendEvent(cible, &appui);
    raise();
}

void TFicheLettreGrecque::CommandeSaisie(int commande) {
    QWidget* c = ControleActif;
    // Handled before the target is looked at, so the window opens even without one.
    if (commande == 7) {
        show();
        raise();
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        switch (commande) {
        case 0: e->cut(); break;
        case 1: e->copy(); break;
        case 2: ColleTexte(e); break;
        case 3: e->del(); break;
        case 5: e->selectAll(); break;
        default: break;
        }
    }
}

// The window has no parent to delete it, hence the explicit release. Its deletion also drops the
// popup connections of the fields, which need AffecteMenuLettresGrecques again with the next
// window.
TFicheLettreGrecque* FicheLettreGrecque(bool aLibere) {
    if (aLibere) {
        delete gFiche;
        gFiche = nullptr;
        return nullptr;
    }
    if (!gFiche) gFiche = new TFicheLettreGrecque();
    return gFiche;
}

TFicheLettreGrecque* FicheLettreGrecqueCreee() { return gFiche; }

void AffecteMenuLettresGrecques(QWidget* aComposant) {
    if (!aComposant) return;
    TFicheLettreGrecque* fiche = FicheLettreGrecque();
    for (QObject* o : aComposant->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) continue;
        // A child is taken when its own tag is 2, or when it has tag 0 in a parent with tag 1. A
        // frame of tag 0 inside such a parent is entered, but its own children then need tag 2.
        if (!((Tag(aComposant) == 1 && Tag(w) == 0) || Tag(w) == 2)) continue;
        // Text editors are frames by inheritance; they are excluded here because they are fields
        // to equip, not containers to walk.
        if (qobject_cast<QFrame*>(w) && !qobject_cast<QTextEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w))
            AffecteMenuLettresGrecques(w);
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
            qobject_cast<QComboBox*>(w)) {
            w->setContextMenuPolicy(Qt::CustomContextMenu);
            // With the window as context object the connection ends when it is deleted, so the
            // captured pointer is not used afterwards.
            QObject::connect(w, &QWidget::customContextMenuRequested, fiche, [fiche, w](const QPoint& p) {
                // The target is set before the popup opens, so that the chosen command applies to
                // this field.
                fiche->SetCible(w);
                fiche->PopupMenuSaisie->popup(w->mapToGlobal(p));
            });
            w->setProperty("menuLettresGrecques", true);
        }
    }
}
