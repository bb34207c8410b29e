// Shaped windows: a picture shown over its whole window, the window clipped to a region mask (a
// list of rectangles in the Windows region description) and dragged by the picture.
#pragma once

#include <QByteArray>
#include <QLabel>
#include <QPixmap>
#include <QRegion>

#include <cstdint>
#include <stdexcept>
#include <vector>

// A region mask and its stream: a signed 32-bit little-endian count N, then N bytes of region
// description (a 32-byte header: header size 32, kind 1, rectangle count, rectangle bytes, bounding
// rectangle; then 16 bytes per rectangle: left, top, right, bottom, right and bottom exclusive).
class TPlasmaRegion {
public:
    // The region from a description; bytes that do not describe one leave no region.
    void SetRegionByData(const QByteArray& donnees);
    // A copy of the region; an empty one leaves no region.
    void SetRegion(const QRegion& region);
    bool Vide() const { return FDonnees.isEmpty(); }
    QRegion Region() const { return FRegion; }
    // The description (empty without a region).
    const QByteArray& Donnees() const { return FDonnees; }

    // The stream of the "Data" property. Reading a count of 0 or less leaves no region; a stream
    // shorter than its count raises "Error Loading Mask".
    QByteArray Ecrire() const;
    void Lire(const QByteArray& flux);

    // The rectangles of a valid description (an empty list otherwise).
    static std::vector<QRect> Rectangles(const QByteArray& donnees);
    static QByteArray Description(const std::vector<QRect>& rectangles);

private:
    QRegion FRegion;
    QByteArray FDonnees;
};

// The picture control of a shaped window: dropped on a window (a top-level widget), it takes its
// whole client area, sizes the window to the picture, removes the window's frame and shapes it to
// the mask.
class TPlasmaForm : public QLabel {
    Q_OBJECT
public:
    // Raises "Please Drop on a Form" when the parent is not a window.
    explicit TPlasmaForm(QWidget* fenetre);

    TPlasmaRegion& Mask() { return FMask; }
    // Makes a non-empty region the mask and applies it; an empty one only applies the current mask.
    void SetMask(const TPlasmaRegion& masque);
    bool Moveable = true;

    void SetPicture(const QPixmap& image);
    // The whole file is one region description; raises "Error Loading Mask" when it cannot be read
    // (the previous mask stays).
    void LoadMaskFromFile(const QString& fichier);
    // A Qt resource ":/<name>"; raises "Error Loading Mask form resource" when there is none.
    void LoadMaskFromResource(const QString& nom);
    // The picture of a Qt resource ":/<name>"; none: an empty picture.
    void LoadBitmapFromResource(const QString& nom);
    // The parent window's shape set to the mask (the ordinary rectangle without one).
    void AppliquerMasque();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QWidget* FFenetre;
    TPlasmaRegion FMask;
    int FMoveX = 0, FMoveY = 0;
};
