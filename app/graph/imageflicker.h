// Flicker-free layered drawing surface: everything is drawn into off-screen 32-bit images, merged
// into one composite and shown in one block; a transient drawing can be laid over and removed again.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

class TImageFlicker : public QWidget {
    Q_OBJECT
public:
    // Empty pixel of a layer (top byte 0x20, colour 0).
    static constexpr uint32_t Transparent = 0x20000000u;
    static constexpr uint32_t Blanc = 0x00FFFFFFu;
    static constexpr int NombreCalqueMax = 10;

    explicit TImageFlicker(QWidget* parent = nullptr);
    ~TImageFlicker() override;

    int NombreCalque() const { return static_cast<int>(FCalques.size()); }
    // Counts outside 0..10 are clamped.
    void SetNombreCalque(int valeur);
    QImage* GetCalque(int index);
    void EffaceCalque(int index);
    bool GetCalqueAffiche(int index) const;
    void SetCalqueAffiche(int index, bool valeur);
    void EffaceFond();
    void EffaceCalqueDefaut();

    void FusionDesCalques();
    void Trace(bool aAvecFusion);
    void TraceSansPerte();
    void ReTrace();
    void Memorise();
    void AppliqueMemoire();
    void TraceMemoire();
    // Shows the memory with the default layer's drawing over it. The direct drawing (the points of a
    // running acquisition, kept back or drawn) stays over it, whatever the tools draw meanwhile.
    void TraceCalqueDefaut();

    QImage& BitmapDernierTrace() { return Libre(0); }
    QImage& Composite() { return Libre(1); }
    QImage& BitmapFond() { return FImages[2]; }
    QImage& BitmapMemoire() { return Libre(3); }
    QImage& BitmapDefaut() { return Canvas(); }
    // Images drawn on through a painter opened by the caller.
    QImage& CanvasFond() { return FImages[2]; }
    QImage& Canvas() { return Canvas(QRegion(FImages[4].rect())); }
    // The default layer for a drawing that stays inside zone: the next trace of the layer touches
    // only that zone and the one the layer's last trace covered.
    QImage& Canvas(const QRegion& zone);
    // The screen: what is drawn here shows at the next paint and goes at the next trace or repaint
    // of the whole surface (ReTrace); repaints of the screen are coalesced.
    QImage& CanvasDirect();
    // A painter on the screen kept open from one call to the next (new points of an acquisition
    // come by the hundred thousand a second); its caller asks the repaint of the zone it drew in.
    // It is closed before anything else draws there or clears it.
    QPainter& PeintreDirect();
    // Asks for one repaint of the screen (several requests before it runs make one).
    void DemandeAffichage();
    // Asks for a repaint of that part of the screen only, joined with the other requests.
    void DemandeAffichage(const QRect& zone);
    void DemandeAffichage(const QRegion& zone);
    // Asks for a repaint turn only: the drawing kept back by the owner is done then and asks its
    // own zone.
    void DemandeTour();
    // What the screen shows now: the last trace with the direct drawing over it.
    QImage ImageAffichee() const;
    // The same as the screen shows it: opaque colours (the layers' top byte is not alpha).
    QImage ImageEcran() const;
    bool DirectVide() const { return FDirectVide; }

    bool Focused() const { return FFocused; }
    std::function<void()> OnMouseEnter, OnMouseLeave;
    // Run at the show when the images waited for it (their owner draws them then).
    std::function<void()> OnAllocationDifferee;
    // Run before the screen is painted or read (ImageAffichee, ImageEcran): its owner draws what
    // it put off until then.
    std::function<void()> AvantLecture;
    // Direct drawing its owner keeps back until the screen is painted or read, or until something
    // else draws on the direct drawing: drawn then through PeintreDirect (argument true), or
    // forgotten when the direct drawing is cleared or dropped (false).
    std::function<void(bool dessine)> DessinDiffere;
    // Popup menu of the pane (a tool may put its own).
    class QMenu* PopupMenu = nullptr;

    // Follows the control's size (run after every resize); public for layouts done while hidden.
    void Dimensionne();
    // Copy of an image onto another, or overlay skipping the transparent pixels.
    static void Copie(const QImage& source, QImage& cible);
    static void Superpose(const QImage& source, QImage& cible);
    // The same inside a rectangle only.
    static void Copie(const QImage& source, QImage& cible, const QRect& zone);
    static void Superpose(const QImage& source, QImage& cible, const QRect& zone);
    static void Remplit(QImage& image, uint32_t valeur);

    // Number of merges done (for the tests of the live drawing).
    int NombreFusions() const { return FNombreFusions; }
    // Repaints of the screen done (at most one per 20 ms, however many requests).
    int NombrePeintures() const { return FNombrePeintures; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    // An image handed out to be read or drawn on: the last trace of the default layer no longer
    // tells where the trace differs from the memory.
    QImage& Libre(int i) {
        FSuperpositionConnue = false;
        return FImages[static_cast<size_t>(i)];
    }
    // The surface lies in a window hidden on purpose: its images wait for the show.
    bool Differe() const;
    // An image of the surface's current size (layers and the direct drawing are made when used).
    bool AlaTaille(const QImage& image) const;
    void AssureDirect();
    QImage NouvelleImage() const;
    // Puts that part of the last trace, the direct drawing over it, into an opaque image.
    void ComposeDans(const QRect& zone, QImage& ecran) const;
    // Puts that part of the last trace, the direct drawing over it, into the screen image.
    void Compose(const QRect& zone);
    void FinPeintreDirect();
    void VideDirect();
    void LanceDessinDiffere(bool dessine) const;
    mutable bool FDansDiffere = false;
    std::array<QImage, 5> FImages;
    std::vector<QImage> FCalques;
    std::array<bool, NombreCalqueMax> FAffiche{};
    QImage FDirect;
    std::unique_ptr<QPainter> FPeintreDirect;
    // What the screen shows, opaque: composed again only where a paint asks.
    QImage FEcran;
    // Part of the screen to repaint at the next paint request's turn.
    QRegion FZoneDemandee;
    // Where the default layer may hold a drawing.
    QRegion FZoneDefaut;
    // Where the last trace and the composite may differ from the memory (the default layer's
    // drawing at its last trace), when FSuperpositionConnue: everywhere else they equal it.
    QRegion FZoneSuperposee;
    bool FSuperpositionConnue = false;
    // The direct drawing was done without a zone: its next repaint covers everything.
    bool FDirectSansZone = false;
    bool FAllocationDifferee = false;
    bool FDirectVide = true;
    bool FFocused = false;
    int FNombreFusions = 0;
    int FNombrePeintures = 0;
    class QTimer* FMinuterie = nullptr;
};
