/*
 * Draws arrows and marked-up text with a caller's painter, and picks tabs of a tab widget. Both
 * arrow functions draw a shaft and hand its far end to the tip function, which knows four
 * directions. The tab functions do nothing on a null widget, and they separate a tab's rank among
 * the visible ones from its real index.
 */
#include "app/main/routinesdessin.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTabWidget>

void DessinePointeFleche(QPainter& canvas, int x, int y, int angle, int taille) {
    int ax, ay, bx, by;
    switch (angle) {
    case 0:
        // The strokes run back from the tip: with the tip at (10, 10) and taille 4 they end at (6,
        // 6) and (6, 14).
        ax = x - taille, ay = y - taille, bx = x - taille, by = y + taille;
        break;
    case 90:
        ax = x + taille, ay = y + taille, bx = x - taille, by = y + taille;
        break;
    case 180:
        ax = x + taille, ay = y - taille, bx = x + taille, by = y + taille;
        break;
    case -90:
        ax = x + taille, ay = y - taille, bx = x - taille, by = y - taille;
        break;
    default:
        return;
    }
    canvas.drawLine(x, y, ax, ay);
    canvas.drawLine(x, y, bx, by);
}

void DessineFlecheVerticale(QPainter& canvas, int x, int y1, int y2, int taille) {
    canvas.drawLine(x, y1, x, y2);
    DessinePointeFleche(canvas, x, y2, y2 < y1 ? 90 : -90, taille);
}

void DessineFlecheHorizontale(QPainter& canvas, int x1, int x2, int y, int taille) {
    canvas.drawLine(x1, y, x2, y);
    DessinePointeFleche(canvas, x2, y, x2 < x1 ? 180 : 0, taille);
}

void DessineTexteBalise(QPainter& canvas, int x, int y, const QString& texte, bool couleur) {
    const QFont policeInitiale = canvas.font();
    const QPen styloInitial = canvas.pen();
    bool emphase = false;
    qreal position = x;
    const QStringList parties = texte.split(QLatin1Char('#'));
    for (qsizetype i = 0; i < parties.size(); ++i) {
        // Toggled before empty parts are skipped, so "a##b" toggles twice and leaves b plain, and
        // a leading "#" still counts.
        if (i > 0) emphase = !emphase;
        const QString& partie = parties[i];
        if (partie.isEmpty()) continue;
        QFont police = policeInitiale;
        if (emphase) {
            police.setItalic(true);
            police.setUnderline(true);
        }
        canvas.setFont(police);
        QPen stylo = styloInitial;
        if (couleur) stylo.setColor(emphase ? QColor(0, 0, 128) : styloInitial.color());
        canvas.setPen(stylo);
        const QFontMetricsF mesure(police);
        // drawText places the baseline, so the ascent is added to keep y as the top of the text.
        canvas.drawText(QPointF(position, y + mesure.ascent()), partie);
        position += mesure.horizontalAdvance(partie);
    }
    canvas.setFont(policeInitiale);
    canvas.setPen(styloInitial);
}

void ActiveOngletVisibleNumero(QTabWidget* pages, int n) {
    if (!pages) return;
    int rang = 0;
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i)) continue;
        if (rang == n) {
            pages->setCurrentIndex(i);
            return;
        }
        ++rang;
    }
}

void ActiveOngletVisible(QTabWidget* pages) { ActiveOngletVisibleNumero(pages, 0); }

void ActiveOnglet(QTabWidget* pages, QWidget* page, bool force) {
    if (!pages || !page) return;
    const int index = pages->indexOf(page);
    if (index < 0) return;
    if (force || pages->isTabVisible(index)) {
        // A forced page may have a hidden tab, which is shown before the page becomes current.
        pages->setTabVisible(index, true);
        pages->setCurrentIndex(index);
    }
}
