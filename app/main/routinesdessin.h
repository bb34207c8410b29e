// Drawing routines for arrows and emphasised texts, and tab activation helpers.
#pragma once

#include <QString>

class QPainter;
class QTabWidget;
class QWidget;

// Two strokes from the tip (x, y); angle 0 points right, 90 up, 180 left, -90 down. Other angles
// draw nothing.
void DessinePointeFleche(QPainter& canvas, int x, int y, int angle, int taille);
void DessineFlecheVerticale(QPainter& canvas, int x, int y1, int y2, int taille);
void DessineFlecheHorizontale(QPainter& canvas, int x1, int x2, int y, int taille);
// Text with its top-left corner at (x, y); each "#" toggles italic + underline (navy with the colour
// flag). The painter's font and pen are restored afterwards.
void DessineTexteBalise(QPainter& canvas, int x, int y, const QString& texte, bool couleur);

// Makes active the n-th (from 0) page whose tab is visible; nothing when there is none.
void ActiveOngletVisibleNumero(QTabWidget* pages, int n);
void ActiveOngletVisible(QTabWidget* pages);
// When forced or when the page's tab is visible, shows the tab and makes the page active.
void ActiveOnglet(QTabWidget* pages, QWidget* page, bool force);
