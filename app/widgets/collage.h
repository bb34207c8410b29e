// Paste in the program's text boxes: what the clipboard holds is taken when it is text and nothing
// else is done otherwise (nothing there, a picture). A rich text gives its plain text, its pictures
// and links never loaded; NUL characters are left out.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextEdit>

#include <optional>

class QLineEdit;
class QMimeData;

// The text to paste from these data: their plain text, else the text of their rich text; none when
// they hold no text or an empty one.
std::optional<QString> TexteACollerDe(const QMimeData* donnees);
// The same from the clipboard (none when it has nothing, or no owner answers).
std::optional<QString> TexteACollerPressePapiers();

// The clipboard's text at the caret of the box, over its selection, in one undo step. False, the box
// unchanged, when the clipboard holds no text or the box is read-only or disabled.
bool ColleTexte(QPlainTextEdit* e);
bool ColleTexte(QTextEdit* e);
bool ColleTexte(QLineEdit* e);

// The paste keys (Ctrl+V, Shift+Insert) of every line box of the application go through ColleTexte;
// the filter that does it (the application's child).
QObject* InstalleCollageLignes(QObject& application);

// Text boxes whose every paste (keys, Qt's own popup, a dropped text, paste()) goes through
// TexteACollerDe: the pasted text takes the format at the caret. Qt's own insertion is never
// reached: this Qt's reads the first of the data's formats without looking whether there is one, and
// the X11 clipboard that no one holds has none. Every editable text box of the program is one of these.
class TEditeurTexteBrut : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

class TEditeurTexteRiche : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
