#include "app/widgets/collage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace {

// Characters that are no text of their own: NUL, and the place of a picture in a rich text.
void RetireNonTexte(QString& t) {
    t.remove(QChar(u'\0'));
    t.remove(QChar::ObjectReplacementCharacter);
}

template <class TEditeur>
bool ModifiableParLUtilisateur(const TEditeur* e) {
    return e && e->isEnabled() && !e->isReadOnly();
}

// The text at the caret, over the selection, in one undo step.
void InsereAuCurseur(QTextCursor& c, const QString& texte) {
    c.beginEditBlock();
    c.insertText(texte);
    c.endEditBlock();
}

} // namespace

std::optional<QString> TexteACollerDe(const QMimeData* donnees) {
    if (!donnees) return std::nullopt;
    QString t;
    if (donnees->hasText()) {
        t = donnees->text();
    } else if (donnees->hasHtml()) {
        // The parser alone: nothing the text names (a picture, a style sheet) is loaded.
        t = QTextDocumentFragment::fromHtml(donnees->html()).toPlainText();
    }
    RetireNonTexte(t);
    if (t.isEmpty()) return std::nullopt;
    return t;
}

std::optional<QString> TexteACollerPressePapiers() {
    QClipboard* pp = QGuiApplication::clipboard();
    return pp ? TexteACollerDe(pp->mimeData(QClipboard::Clipboard)) : std::nullopt;
}

bool PressePapiersAvecTexte() {
    QClipboard* pp = QGuiApplication::clipboard();
    const QMimeData* d = pp ? pp->mimeData(QClipboard::Clipboard) : nullptr;
    return d && (d->hasText() || d->hasHtml());
}

bool ColleTexte(QPlainTextEdit* e) {
    if (!ModifiableParLUtilisateur(e)) return false;
    const std::optional<QString> t = TexteACollerPressePapiers();
    if (!t) return false;
    QTextCursor c = e->textCursor();
    InsereAuCurseur(c, *t);
    e->setTextCursor(c);
    e->ensureCursorVisible();
    return true;
}

bool ColleTexte(QTextEdit* e) {
    if (!ModifiableParLUtilisateur(e)) return false;
    const std::optional<QString> t = TexteACollerPressePapiers();
    if (!t) return false;
    QTextCursor c = e->textCursor();
    InsereAuCurseur(c, *t);
    e->setTextCursor(c);
    e->ensureCursorVisible();
    return true;
}

bool ColleTexte(QLineEdit* e) {
    if (!ModifiableParLUtilisateur(e)) return false;
    const std::optional<QString> t = TexteACollerPressePapiers();
    if (!t) return false;
    // As the box's own paste: its length limit, its validator and its undo step.
    e->insert(*t);
    return true;
}

bool TEditeurTexteBrut::canInsertFromMimeData(const QMimeData* source) const {
    return TexteACollerDe(source).has_value();
}

void TEditeurTexteBrut::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly()) return;
    if (const std::optional<QString> t = TexteACollerDe(source)) {
        QTextCursor c = textCursor();
        InsereAuCurseur(c, *t);
        setTextCursor(c);
        ensureCursorVisible();
    }
}

bool TEditeurTexteRiche::canInsertFromMimeData(const QMimeData* source) const {
    return TexteACollerDe(source).has_value();
}

void TEditeurTexteRiche::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly()) return;
    if (const std::optional<QString> t = TexteACollerDe(source)) {
        QTextCursor c = textCursor();
        InsereAuCurseur(c, *t);
        setTextCursor(c);
        ensureCursorVisible();
    }
}
