/*
 * Builds the widget's picture from stacked 32-bit images: the background and the visible layers
 * merge into a composite, which is saved as memory before the default layer goes on top, then
 * copied to the last trace. The direct drawing stays in its own image and is laid over that trace
 * only when the screen is composed or read. Repaint requests join their zones in one region, which
 * a 20 ms single-shot timer turns into an update. Pixels are compared and copied as raw values, so
 * Transparent is a marker here, not an alpha.
 */
#include "app/graph/imageflicker.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstring>

TImageFlicker::TImageFlicker(QWidget* parent) : QWidget(parent) {
    FAffiche.fill(true);
    // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
    // exposed region itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Slots used throughout: 0 last trace, 1 composite, 2 background, 3 memory, 4 default layer.
    for (QImage& i : FImages) i = NouvelleImage();
    // A new QImage has undefined pixels: the default layer counts as drawn on everywhere, so that
    // its first clearing fills it whole.
    FZoneDefaut = FImages[4].rect();
    FEcran = QImage(FImages[0].size(), QImage::Format_RGB32);
    FMinuterie = new QTimer(this);
    FMinuterie->setSingleShot(true);
    FMinuterie->setInterval(20);
    connect(FMinuterie, &QTimer::timeout, this, [this] {
        // Done before the zone is taken, because the drawing may add its own zone through
        // DemandeAffichage. That call can also restart the timer, and the stop below saves a
        // needless second turn.
        LanceDessinDiffere(true);
        FMinuterie->stop();
        const QRegion zone = FZoneDemandee;
        FZoneDemandee = QRegion();
        if (!zone.isEmpty()) update(zone);
    });
}

TImageFlicker::~TImageFlicker() {
    DessinDiffere = {};
    FinPeintreDirect();
}

// The flag stops re-entry: the callback draws through PeintreDirect, which can come back here by
// way of AssureDirect. It is reset on an exception too, or kept-back drawings would never run
// again.
void TImageFlicker::LanceDessinDiffere(bool dessine) const {
    if (!DessinDiffere || FDansDiffere) return;
    FDansDiffere = true;
    try {
        DessinDiffere(dessine);
    } catch (...) {
        FDansDiffere = false;
        throw;
    }
    FDansDiffere = false;
}

void TImageFlicker::FinPeintreDirect() {
    FPeintreDirect.reset();
}

// Kept-back drawing is forgotten, not drawn, since its target is about to be emptied. The fill is
// skipped when nothing was drawn, which also covers an image not made yet.
void TImageFlicker::VideDirect() {
    LanceDessinDiffere(false);
    FinPeintreDirect();
    if (!FDirectVide) {
        Remplit(FDirect, Transparent);
        FDirectVide = true;
    }
}

QImage TImageFlicker::NouvelleImage() const {
    QImage i(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    return i;
}

void TImageFlicker::Remplit(QImage& image, uint32_t valeur) {
    // 32-bit images: the raw value is written as it is, the whole image in one call.
    image.fill(valeur);
}

// Both images must have 4 bytes per pixel. Only the common top-left part is copied; the rest of
// the target keeps its pixels.
void TImageFlicker::Copie(const QImage& source, QImage& cible) {
    const int w = std::min(source.width(), cible.width());
    const int h = std::min(source.height(), cible.height());
    for (int y = 0; y < h; ++y)
        std::memcpy(cible.scanLine(y), source.constScanLine(y), static_cast<size_t>(w) * 4);
}

void TImageFlicker::Copie(const QImage& source, QImage& cible, const QRect& zone) {
    // An empty intersection has its bottom above its top, so the loop does not run.
    const QRect z = zone & source.rect() & cible.rect();
    for (int y = z.top(); y <= z.bottom(); ++y)
        std::memcpy(reinterpret_cast<uint32_t*>(cible.scanLine(y)) + z.left(),
                    reinterpret_cast<const uint32_t*>(source.constScanLine(y)) + z.left(),
                    static_cast<size_t>(z.width()) * 4);
}

void TImageFlicker::Superpose(const QImage& source, QImage& cible, const QRect& zone) {
    const QRect z = zone & source.rect() & cible.rect();
    const int w = z.width();
    for (int y = z.top(); y <= z.bottom(); ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(source.constScanLine(y)) + z.left();
        auto* c = reinterpret_cast<uint32_t*>(cible.scanLine(y)) + z.left();
        // A row of the layer left empty is only read; the others are written whole (a transparent
        // pixel writes back the target's own), both loops running on several pixels at a time.
        uint32_t trace = 0;
        // The result stays 0 only if the whole row equals the marker: a red pixel 0x00FF0000 gives
        // 0x20FF0000, and one such pixel is enough to have the row written.
        for (int x = 0; x < w; ++x)
            trace |= s[x] ^ Transparent;
        if (trace == 0) continue;
        for (int x = 0; x < w; ++x)
            c[x] = s[x] != Transparent ? s[x] : c[x];
    }
}

void TImageFlicker::Superpose(const QImage& source, QImage& cible) {
    Superpose(source, cible, source.rect());
}

// Shrinking drops the last layers with their drawings. The display flags are not touched, so a
// layer added again finds its former one.
void TImageFlicker::SetNombreCalque(int valeur) {
    valeur = std::clamp(valeur, 0, NombreCalqueMax);
    const int n = NombreCalque();
    if (valeur == n) return;
    if (valeur < n) {
        FCalques.resize(static_cast<size_t>(valeur));
        return;
    }
    // A layer's image is made at its first use.
    FCalques.resize(static_cast<size_t>(valeur));
}

bool TImageFlicker::AlaTaille(const QImage& image) const { return image.size() == FImages[0].size(); }

// A layer of another size is replaced by an empty one. The pointer must not be kept across
// SetNombreCalque, which may move or destroy the images.
QImage* TImageFlicker::GetCalque(int index) {
    if (index < 0 || index >= NombreCalque()) return nullptr;
    QImage& c = FCalques[static_cast<size_t>(index)];
    if (!AlaTaille(c)) {
        c = QImage(FImages[0].size(), QImage::Format_ARGB32_Premultiplied);
        Remplit(c, Transparent);
    }
    return &c;
}

void TImageFlicker::EffaceCalque(int index) {
    // A layer never drawn on is empty already.
    if (index >= 0 && index < NombreCalque() && AlaTaille(FCalques[static_cast<size_t>(index)]))
        Remplit(FCalques[static_cast<size_t>(index)], Transparent);
}

bool TImageFlicker::GetCalqueAffiche(int index) const {
    if (index < 0 || index >= NombreCalque()) return false;
    return FAffiche[static_cast<size_t>(index)];
}

// Takes effect at the next FusionDesCalques; the composite already built does not change.
void TImageFlicker::SetCalqueAffiche(int index, bool valeur) {
    if (index < 0 || index >= NombreCalque()) return;
    FAffiche[static_cast<size_t>(index)] = valeur;
}

void TImageFlicker::EffaceFond() {
    Remplit(FImages[2], Blanc);
}

// The caller must stay inside the zone it gives: pixels drawn outside would be neither shown by
// the quick trace nor cleared afterwards.
QImage& TImageFlicker::Canvas(const QRegion& zone) {
    FZoneDefaut |= zone & FImages[4].rect();
    return FImages[4];
}

void TImageFlicker::EffaceCalqueDefaut() {
    QImage& d = FImages[4];
    if (FZoneDefaut.isEmpty()) return;
    if (FZoneDefaut == QRegion(d.rect())) {
        Remplit(d, Transparent);
    } else {
        for (const QRect& r : FZoneDefaut)
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::fill_n(reinterpret_cast<uint32_t*>(d.scanLine(y)) + r.left(), r.width(), Transparent);
    }
    FZoneDefaut = QRegion();
}

void TImageFlicker::FusionDesCalques() {
    FSuperpositionConnue = false;
    ++FNombreFusions;
    Copie(FImages[2], FImages[1]);
    for (int k = 0; k < NombreCalque(); ++k)
        if (FAffiche[static_cast<size_t>(k)] && AlaTaille(FCalques[static_cast<size_t>(k)]))
            Superpose(FCalques[static_cast<size_t>(k)], FImages[1]);
    // Saved before the default layer is added, so the memory holds the background and layers alone
    // and a tool's drawing can later be replaced without a new merge.
    Memorise();
    Superpose(FImages[4], FImages[1]);
}

void TImageFlicker::Trace(bool aAvecFusion) {
    FSuperpositionConnue = false;
    if (aAvecFusion) FusionDesCalques();
    Copie(FImages[1], FImages[0]);
    VideDirect();
    DemandeAffichage();
    // Cleared last, once the merge has read it: a drawing on the default layer serves for one
    // trace.
    EffaceCalqueDefaut();
}

// Unlike Trace, keeps both the direct drawing and the content of the default layer.
void TImageFlicker::TraceSansPerte() {
    FSuperpositionConnue = false;
    Copie(FImages[1], FImages[0]);
    DemandeAffichage();
}

void TImageFlicker::ReTrace() {
    VideDirect();
    DemandeAffichage();
}

void TImageFlicker::Memorise() {
    FSuperpositionConnue = false;
    Copie(FImages[1], FImages[3]);
}

void TImageFlicker::AppliqueMemoire() {
    FSuperpositionConnue = false;
    Copie(FImages[3], FImages[1]);
}

void TImageFlicker::TraceMemoire() {
    AppliqueMemoire();
    // No merge here: it would rebuild the composite and overwrite the memory just restored.
    Trace(false);
}

void TImageFlicker::TraceCalqueDefaut() {
    // Taken now because EffaceCalqueDefaut empties FZoneDefaut, while the next call needs this
    // zone to erase the drawing.
    const QRegion dessin = FZoneDefaut;
    const bool tout = AlaTaille(FImages[1]) && AlaTaille(FImages[3]) && AlaTaille(FImages[4]);
    if (FSuperpositionConnue && tout) {
        // Only where the last drawing lay and where the new one lies.
        const QRegion zone = FZoneSuperposee | dessin;
        // With the old drawing at x 10 to 20 and the new one at 40 to 50, both zones are redone:
        // the memory wipes the first, the overlay shows the second. The rest of the trace already
        // equals the memory.
        for (const QRect& r : zone) {
            Copie(FImages[3], FImages[1], r);
            Superpose(FImages[4], FImages[1], r);
            Copie(FImages[1], FImages[0], r);
        }
        DemandeAffichage(zone);
        EffaceCalqueDefaut();
    } else {
        AppliqueMemoire();
        Superpose(FImages[4], FImages[1]);
        FSuperpositionConnue = false;
        Copie(FImages[1], FImages[0]);
        DemandeAffichage();
        EffaceCalqueDefaut();
    }
    FZoneSuperposee = dessin;
    // From here the trace differs from the memory only inside FZoneSuperposee, provided the sizes
    // match. Whatever else changes these images must reset the flag.
    FSuperpositionConnue = tout;
}

void TImageFlicker::AssureDirect() {
    if (AlaTaille(FDirect)) return;
    LanceDessinDiffere(false);
    // The painter has to be closed before the image it draws on is replaced.
    FinPeintreDirect();
    FDirect = QImage(FImages[0].size(), QImage::Format_ARGB32_Premultiplied);
    Remplit(FDirect, Transparent);
}

QImage& TImageFlicker::CanvasDirect() {
    // Kept-back drawing goes in first, so that what the caller draws next lies over it.
    LanceDessinDiffere(true);
    FinPeintreDirect();
    AssureDirect();
    FDirectVide = false;
    FDirectSansZone = true;
    return FDirect;
}

// Does not run the kept-back drawing, since that drawing itself comes through here.
QPainter& TImageFlicker::PeintreDirect() {
    AssureDirect();
    FDirectVide = false;
    if (!FPeintreDirect) FPeintreDirect = std::make_unique<QPainter>(&FDirect);
    return *FPeintreDirect;
}

void TImageFlicker::DemandeAffichage() {
    DemandeAffichage(rect());
}

void TImageFlicker::DemandeAffichage(const QRect& zone) {
    DemandeAffichage(QRegion(zone));
}

void TImageFlicker::DemandeAffichage(const QRegion& zone) {
    // A direct drawing done without a zone may lie anywhere: the whole screen is repainted for it.
    if (FDirectSansZone) {
        FDirectSansZone = false;
        // The whole surface replaces the zones gathered so far, as it contains them all.
        FZoneDemandee = rect();
    } else {
        const QRegion z = zone & rect();
        if (z.isEmpty()) return;
        FZoneDemandee |= z;
        // The many small zones of an acquisition's points make one.
        if (FZoneDemandee.rectCount() > 16) FZoneDemandee = FZoneDemandee.boundingRect();
    }
    // During an acquisition every new point asks: about 50 repaints a second at most.
    if (!FMinuterie->isActive()) FMinuterie->start();
}

void TImageFlicker::DemandeTour() {
    // A running timer is left alone: restarting it at each request would put off the repaint as
    // long as requests came less than 20 ms apart.
    if (!FMinuterie->isActive()) FMinuterie->start();
}

QImage TImageFlicker::ImageAffichee() const {
    if (AvantLecture) AvantLecture();
    LanceDessinDiffere(true);
    QImage i = FImages[0].copy();
    if (!FDirectVide) Superpose(FDirect, i);
    return i;
}

bool TImageFlicker::Differe() const {
    // Inside a window hidden on purpose (the work plan's windows put aside at start): nothing is
    // allocated before it shows.
    for (const QWidget* w = this; w; w = w->parentWidget())
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return true;
    return false;
}

void TImageFlicker::Dimensionne() {
    if (Differe()) {
        FAllocationDifferee = true;
        return;
    }
    const int w = std::max(1, width()), h = std::max(1, height());
    // At an unchanged size everything is kept, the layers and the direct drawing included.
    if (FImages[0].width() == w && FImages[0].height() == h) return;
    for (QImage& i : FImages) {
        QImage n(w, h, QImage::Format_ARGB32_Premultiplied);
        Remplit(n, Blanc);
        // The old picture stays in the top-left corner and any added area is white until the next
        // trace.
        Copie(i, n);
        i = std::move(n);
    }
    // The layers and the direct drawing are made again at their first use.
    for (QImage& c : FCalques) c = QImage();
    FSuperpositionConnue = false;
    // The loop above filled the default layer with white too, so it is marked as drawn everywhere
    // and then cleared whole.
    FZoneDefaut = FImages[4].rect();
    EffaceCalqueDefaut();
    LanceDessinDiffere(false);
    FinPeintreDirect();
    FDirect = QImage();
    FDirectVide = true;
    FEcran = QImage(w, h, QImage::Format_RGB32);
}

void TImageFlicker::Compose(const QRect& zone) {
    ComposeDans(zone, FEcran);
}

void TImageFlicker::ComposeDans(const QRect& zone, QImage& ecran) const {
    // Without a direct drawing its image may not exist.
    const QRect z = zone & ecran.rect() & FImages[0].rect() & (FDirectVide ? FImages[0].rect() : FDirect.rect());
    for (int y = z.top(); y <= z.bottom(); ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(FImages[0].constScanLine(y));
        auto* e = reinterpret_cast<uint32_t*>(ecran.scanLine(y));
        // Layers hold raw 32-bit values: shown without their top byte.
        if (FDirectVide) {
            // Blanc, 0x00FFFFFF, becomes opaque white 0xFFFFFFFF.
            for (int x = z.left(); x <= z.right(); ++x) e[x] = 0xFF000000u | s[x];
        } else {
            const auto* d = reinterpret_cast<const uint32_t*>(FDirect.constScanLine(y));
            // The marker is tested on the raw value, before the top byte is forced; afterwards it
            // would look like plain black.
            for (int x = z.left(); x <= z.right(); ++x) e[x] = 0xFF000000u | (d[x] != Transparent ? d[x] : s[x]);
        }
    }
}

QImage TImageFlicker::ImageEcran() const {
    if (AvantLecture) AvantLecture();
    LanceDessinDiffere(true);
    QImage i(FImages[0].size(), QImage::Format_RGB32);
    i.fill(Qt::white);
    ComposeDans(i.rect(), i);
    return i;
}

void TImageFlicker::paintEvent(QPaintEvent* e) {
    ++FNombrePeintures;
    // Both callbacks run before composing, so what they draw is part of this paint.
    if (AvantLecture) AvantLecture();
    LanceDessinDiffere(true);
    // Composed into an image kept from one paint to the next: a repaint during an acquisition
    // allocates nothing and touches only the part that changed.
    QPainter p(this);
    for (const QRect& zone : e->region()) {
        Compose(zone);
        p.drawImage(zone.topLeft(), FEcran, zone);
    }
}

void TImageFlicker::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Dimensionne();
}

void TImageFlicker::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!FAllocationDifferee) return;
    // Reset before Dimensionne, which sets it again if the images still have to wait.
    FAllocationDifferee = false;
    Dimensionne();
    if (OnAllocationDifferee) OnAllocationDifferee();
}

void TImageFlicker::enterEvent(QEnterEvent* e) {
    FFocused = true;
    if (OnMouseEnter) OnMouseEnter();
    QWidget::enterEvent(e);
}

void TImageFlicker::leaveEvent(QEvent* e) {
    FFocused = false;
    if (OnMouseLeave) OnMouseLeave();
    QWidget::leaveEvent(e);
}
