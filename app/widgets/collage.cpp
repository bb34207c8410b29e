#include "app/widgets/collage.h"

#include "core/base/langue/i18n.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <memory>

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

// Texts from this size on take a moment to go in (and the box's own handlers after them).
constexpr qsizetype kGrandCollage = 1'000'000;

// The text at the caret, over the selection, in one undo step; a large one behind a progress window
// shown until the box has taken it.
void InsereAuCurseur(QWidget* boite, QTextCursor& c, const QString& texte) {
    std::unique_ptr<QProgressDialog> progression;
    if (texte.size() >= kGrandCollage && boite->isVisible()) {
        const QString titre = QString::fromStdString(i18n::_("Collage du texte"));
        progression = std::make_unique<QProgressDialog>(titre, QString(), 0, 0, boite->window());
        progression->setObjectName("CollageTexte");
        progression->setWindowTitle(titre);
        progression->setWindowModality(Qt::WindowModal);
        progression->setMinimumDuration(0);
        progression->show();
        // Drawn before the work holds the window.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    c.beginEditBlock();
    c.insertText(texte);
    c.endEditBlock();
}

// The text, if any, at the box's caret, the caret after it in view.
template <class TEditeur>
bool InsereTexte(TEditeur* e, const std::optional<QString>& texte) {
    if (!texte) return false;
    QTextCursor c = e->textCursor();
    InsereAuCurseur(e, c, *texte);
    e->setTextCursor(c);
    e->ensureCursorVisible();
    return true;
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

bool ColleTexte(QPlainTextEdit* e) {
    return ModifiableParLUtilisateur(e) && InsereTexte(e, TexteACollerPressePapiers());
}

bool ColleTexte(QTextEdit* e) {
    return ModifiableParLUtilisateur(e) && InsereTexte(e, TexteACollerPressePapiers());
}

bool ColleTexte(QLineEdit* e) {
    if (!ModifiableParLUtilisateur(e)) return false;
    const std::optional<QString> t = TexteACollerPressePapiers();
    if (!t) return false;
    // As the box's own paste: its length limit, its validator and its undo step.
    e->insert(*t);
    return true;
}

namespace {
class TFiltreCollageLignes : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* ligne = qobject_cast<QLineEdit*>(o);
        if (!ligne) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (!k->matches(QKeySequence::Paste) && !(k->key() == Qt::Key_Insert && k->modifiers() == Qt::ShiftModifier))
            return false;
        ColleTexte(ligne);
        return true;
    }
};
} // namespace

QObject* InstalleCollageLignes(QObject& application) {
    auto* filtre = new TFiltreCollageLignes(&application);
    application.installEventFilter(filtre);
    return filtre;
}

bool TEditeurTexteBrut::canInsertFromMimeData(const QMimeData* source) const {
    return TexteACollerDe(source).has_value();
}

void TEditeurTexteBrut::insertFromMimeData(const QMimeData* source) {
    if (!isReadOnly()) InsereTexte(this, TexteACollerDe(source));
}

bool TEditeurTexteRiche::canInsertFromMimeData(const QMimeData* source) const {
    return TexteACollerDe(source).has_value();
}

void TEditeurTexteRiche::insertFromMimeData(const QMimeData* source) {
    if (!isReadOnly()) InsereTexte(this, TexteACollerDe(source));
}
