/*
 * Shapes a window to a list of rectangles and lets the user drag it by its picture. TPlasmaRegion
 * converts between the byte description, the stream that prefixes it with a length, and a QRegion,
 * keeping the bytes and the region in step. TPlasmaForm loads such a mask or a picture from a file
 * or resource and applies it to the parent window, which it resizes and moves directly.
 */
#include "app/widgets/plasmaform.h"

#include <QFile>
#include <QMouseEvent>

#include <cstring>

namespace {

constexpr int TailleEntete = 32;
// More rectangles than any screen could need: a damaged count is refused before allocating.
constexpr int32_t RectanglesMax = 1 << 20;

// Starts from the highest byte, so bytes 20 00 00 00 in hexadecimal give 32. The caller must have
// checked that four bytes are present at p.
int32_t Lit32(const QByteArray& o, qsizetype p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(o[p + i]);
    return static_cast<int32_t>(v);
}

void Ecrit32(QByteArray& o, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) o.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

} // namespace

std::vector<QRect> TPlasmaRegion::Rectangles(const QByteArray& d) {
    if (d.size() < TailleEntete) return {};
    const int32_t entete = Lit32(d, 0), type = Lit32(d, 4), nombre = Lit32(d, 8);
    if (entete != TailleEntete || type != 1 || nombre < 0 || nombre > RectanglesMax) return {};
    // Checked before any rectangle is read: two rectangles need 32 + 32 = 64 bytes. Extra bytes at
    // the end are accepted.
    if (d.size() < TailleEntete + 16 * static_cast<qsizetype>(nombre)) return {};
    std::vector<QRect> r;
    r.reserve(static_cast<size_t>(nombre));
    for (int32_t i = 0; i < nombre; ++i) {
        const qsizetype p = TailleEntete + 16 * static_cast<qsizetype>(i);
        const int32_t g = Lit32(d, p), h = Lit32(d, p + 4), dr = Lit32(d, p + 8), b = Lit32(d, p + 12);
        // Right and bottom are outside the rectangle; an empty or reversed one adds nothing.
        if (dr > g && b > h) r.emplace_back(g, h, dr - g, b - h);
    }
    return r;
}

QByteArray TPlasmaRegion::Description(const std::vector<QRect>& rectangles) {
    QRect borne;
    for (const QRect& r : rectangles) borne = borne.united(r);
    QByteArray d;
    Ecrit32(d, TailleEntete);
    Ecrit32(d, 1);
    Ecrit32(d, static_cast<int32_t>(rectangles.size()));
    Ecrit32(d, static_cast<int32_t>(16 * rectangles.size()));
    // QRect::right() is the last column inside, so left plus width is written to get the exclusive
    // edge: a QRect(10, 5, 20, 8) gives 10, 5, 30, 13.
    for (int32_t v : {borne.left(), borne.top(), borne.left() + borne.width(), borne.top() + borne.height()})
        Ecrit32(d, v);
    for (const QRect& r : rectangles)
        for (int32_t v : {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}) Ecrit32(d, v);
    return d;
}

void TPlasmaRegion::SetRegionByData(const QByteArray& donnees) {
    const std::vector<QRect> rectangles = Rectangles(donnees);
    FRegion = QRegion();
    FDonnees.clear();
    // Both fields are empty at this point, which keeps Vide, a test of the bytes alone, in
    // agreement with the region.
    if (rectangles.empty()) return;
    for (const QRect& r : rectangles) FRegion += r;
    FDonnees = donnees;
}

void TPlasmaRegion::SetRegion(const QRegion& region) {
    std::vector<QRect> rectangles(region.begin(), region.end());
    FRegion = region;
    FDonnees = rectangles.empty() ? QByteArray() : Description(rectangles);
}

QByteArray TPlasmaRegion::Ecrire() const {
    QByteArray flux;
    Ecrit32(flux, static_cast<int32_t>(FDonnees.size()));
    flux.append(FDonnees);
    return flux;
}

void TPlasmaRegion::Lire(const QByteArray& flux) {
    if (flux.size() < 4) throw std::runtime_error("Error Loading Mask");
    const int32_t n = Lit32(flux, 0);
    if (n <= 0) {
        SetRegionByData({});
        return;
    }
    // Raised before anything is changed, so a truncated stream leaves the previous region in
    // place.
    if (flux.size() - 4 < n) throw std::runtime_error("Error Loading Mask");
    SetRegionByData(flux.mid(4, n));
}

TPlasmaForm::TPlasmaForm(QWidget* fenetre) : QLabel(fenetre), FFenetre(fenetre) {
    if (!fenetre || !fenetre->isWindow()) throw std::runtime_error("Please Drop on a Form");
    // Qt hides a visible window when its flags change, so a window already on screen has to be
    // shown again afterwards.
    fenetre->setWindowFlag(Qt::FramelessWindowHint, true);
    setScaledContents(false);
    setGeometry(fenetre->rect());
}

void TPlasmaForm::SetPicture(const QPixmap& image) {
    setPixmap(image);
    // An empty picture clears the label but leaves the window's size as it was.
    if (image.isNull()) return;
    FFenetre->resize(image.size());
    setGeometry(0, 0, image.width(), image.height());
}

void TPlasmaForm::SetMask(const TPlasmaRegion& masque) {
    if (!masque.Vide()) FMask = masque;
    AppliquerMasque();
}

void TPlasmaForm::AppliquerMasque() {
    if (FMask.Vide())
        FFenetre->clearMask();
    else
        FFenetre->setMask(FMask.Region());
    FFenetre->update();
}

void TPlasmaForm::LoadMaskFromFile(const QString& fichier) {
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Error Loading Mask");
    // A mask larger than the biggest region we accept is no mask.
    const QByteArray octets = f.read(TailleEntete + 16 * static_cast<qint64>(RectanglesMax) + 1);
    if (f.error() != QFileDevice::NoError) throw std::runtime_error("Error Loading Mask");
    // Bytes that were read but describe no region raise nothing: the mask becomes empty and the
    // window returns to its rectangle.
    FMask.SetRegionByData(octets);
    AppliquerMasque();
}

void TPlasmaForm::LoadMaskFromResource(const QString& nom) {
    QFile f(":/" + nom);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) throw std::runtime_error("Error Loading Mask form resource");
    FMask.SetRegionByData(f.readAll());
    AppliquerMasque();
}

void TPlasmaForm::LoadBitmapFromResource(const QString& nom) {
    QPixmap image;
    // A resource that exists but cannot be decoded raises; a missing one goes on to SetPicture as
    // an empty picture.
    if (QFile::exists(":/" + nom) && !image.load(":/" + nom))
        throw std::runtime_error("Error Loading Bitmap form resource");
    SetPicture(image);
}

void TPlasmaForm::mousePressEvent(QMouseEvent* e) {
    // The grabbed point, in the picture's coordinates, which mouseMoveEvent tries to keep under
    // the pointer.
    FMoveX = e->position().toPoint().x();
    FMoveY = e->position().toPoint().y();
    QLabel::mousePressEvent(e);
}

void TPlasmaForm::mouseMoveEvent(QMouseEvent* e) {
    if (Moveable && e->buttons() == Qt::LeftButton && e->modifiers() == Qt::NoModifier) {
        const QPoint p = e->position().toPoint();
        // The picture moves with its window, so the pointer's offset from the grabbed point is
        // just what remains to be moved. With the window at x = 100, grabbed at 30 and the pointer
        // now at 42, it goes to 112 and the pointer is over 30 again.
        FFenetre->move(FFenetre->x() + p.x() - FMoveX, FFenetre->y() + p.y() - FMoveY);
        FFenetre->repaint();
    }
    QLabel::mouseMoveEvent(e);
}
