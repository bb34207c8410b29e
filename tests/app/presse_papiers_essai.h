// The kinds of clipboard contents a paste meets, each with the text it must paste (null: nothing).
#pragma once

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>

#include <functional>
#include <string>
#include <vector>

struct TContenuPressePapiers {
    std::string Nom;
    std::function<void()> Remplit;
    QString Colle;
};

// Lines of two numbers, as a data file copied whole, to about that many characters.
inline QString GrandTexteEssai(int caracteres) {
    const QString ligne = QStringLiteral("12.5\t7.25\n");
    QString t;
    t.reserve(caracteres);
    while (t.size() + ligne.size() <= caracteres) t += ligne;
    return t;
}

// Nothing (the clipboard let go), a picture, an empty text, a rich text alone naming a picture that
// cannot be read (a device that never ends), a text with NUL characters, a large text.
inline std::vector<TContenuPressePapiers> ContenusPressePapiers(int grand = 1'000'000) {
    QClipboard* pp = QGuiApplication::clipboard();
    const QString texteGrand = GrandTexteEssai(grand);
    return {
        {"vide", [pp] { pp->clear(); }, QString()},
        {"image",
         [pp] {
             QImage i(32, 24, QImage::Format_RGB32);
             i.fill(Qt::red);
             pp->setImage(i);
         },
         QString()},
        {"texte vide", [pp] { pp->setText(QString()); }, QString()},
        {"riche",
         [pp] {
             auto* d = new QMimeData;
             d->setHtml("<p><b>Mesure</b> <i>riche</i></p><img src=\"file:///dev/zero\" width=\"900\">"
                        "<p>fin</p>");
             pp->setMimeData(d);
         },
         QStringLiteral("Mesure riche\nfin")},
        {"nul", [pp] { pp->setText(QString::fromUtf16(u"1\0\t2\n3\t\0004\n", 10)); }, QStringLiteral("1\t2\n3\t4\n")},
        {"grand", [pp, texteGrand] { pp->setText(texteGrand); }, texteGrand},
    };
}
