/*
 * Draws vertical marker lines, each with a label centred at the top, on layer 3 of the graph's
 * central image. The full pass clears that layer, has the video marker drawn, then draws the
 * document's markers with a single painter. A marker added alone goes through TraceMarqueur, which
 * draws over what the layer already holds and can repeat the drawing on the screen image. Both
 * routes turn a time into a column through FAdaptation, so they depend on its current scale.
 */
#include "app/graph/traceurmarqueuracquisition.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "core/base/langue/i18n.h"
#include "shared/marqueurs.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {
// Gives null when there is no edition or when the call does not return S_OK, so callers test the
// result before using it.
ComPtr<IMarqueurs> Marqueurs() {
    ComPtr<IMarqueurs> m;
    if (IEdition* e = EditionGraphe())
        if (e->Marqueurs(m.Put()) != S_OK) m = nullptr;
    return m;
}
const QColor kPourpre(128, 0, 128);
} // namespace

void TTraceurMarqueurVideo::Trace() {
    const std::function<bool()>& active = CaptureVideoActiveGraphe();
    if (!active || !active()) return;
    const double t = TempsVideoGraphe();
    // t != t holds only for NaN, here a video without a usable time.
    if (!ReglagesGraphe().CaptureVideo || t != t) return;
    FFeuilleGraphique->TraceurMarqueurAcquisition()->TraceMarqueur(t, i18n::_("Vidéo"), QColor(255, 0, 0), false);
}

TTraceurMarqueurAcquisition::TTraceurMarqueurAcquisition(TFeuilleGraphique* f)
    : TOutilsDeBase(f), fTraceurMarqueurVideo(std::make_unique<TTraceurMarqueurVideo>(f)) {}

TTraceurMarqueurAcquisition::~TTraceurMarqueurAcquisition() = default;

void TTraceurMarqueurAcquisition::TraceLesMarqueurAcquisition() {
    const TReglagesGraphe& r = ReglagesGraphe();
    if (!r.MarqueurAcquisition && !r.CaptureVideo) return;
    TImageFlicker* c = FFeuilleGraphique->FImageFlicker.Centre;
    if (!c) return;
    // The clearing comes before the video marker and before the second test of the settings, so
    // old acquisition markers go even when only video capture is on.
    c->EffaceCalque(3);
    // Drawn before the painter below is opened, because TraceMarqueur opens its own on this same
    // image and Qt allows one active painter per image.
    if (r.CaptureVideo) fTraceurMarqueurVideo->Trace();
    if (!r.MarqueurAcquisition) return;
    ComPtr<IMarqueurs> m = Marqueurs();
    QImage* calque = c->GetCalque(3);
    if (!m || !calque) return;
    int32_t n = 0;
    OleCheck(m->Get_NbElement(&n));
    if (n <= 0) return;
    // One painter and font for the pass; only the markers whose line or label reaches the layer.
    // The pass draws in one opaque colour without antialiasing: a column's line is drawn once.
    const QFont police = PoliceGraphe("Verdana", 8);
    const QFontMetrics mesure(police);
    const int h = mesure.height(), largeur = calque->width(), hauteur = c->height();
    const int64_t maxCar = std::max(1, mesure.maxWidth());
    const std::string graphe = FFeuilleGraphique->GetIDFText();
    std::vector<bool> colonnes(static_cast<size_t>(std::max(0, largeur)), false);
    QPainter p(calque);
    p.setBrush(Qt::white);
    p.setFont(police);
    const QPen trait(kPourpre, 1, Qt::DashDotLine), texte(kPourpre);
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<IMarqueur> mq;
        OleCheck(m->Get_Marqueur(i, mq.Put()));
        if (!mq) continue;
        double t = NaNGraphe();
        OleCheck(mq->Get_Temps(&t));
        if (t != t) continue;
        WordBool affiche = WB_FALSE;
        OleCheck(mq->AfficheSurGraphique(graphe, &affiche));
        if (affiche == WB_FALSE) continue;
        const int col = FFeuilleGraphique->FAdaptation->AbscisseReelToPixel(t);
        std::string nom;
        OleCheck(mq->Get_Nom(&nom));
        // The label's width is bounded by its length before it is measured.
        const int64_t borne = static_cast<int64_t>(nom.size()) * maxCar / 2 + 2;
        // A name has at least as many bytes as displayed UTF-16 units, so bytes times the widest
        // character bounds the width, and half of it bounds each side. With 10 bytes and 12 pixels
        // the bound is 62: column -70 is skipped, column -60 goes on to be measured. The sums are
        // done in 64 bits.
        if (col + borne < 0 || col - borne > largeur) continue;
        // The range test protects the index into colonnes. A column outside the layer gets no
        // line, yet its label may still reach in and is handled below.
        if (col >= 0 && col < largeur && !colonnes[static_cast<size_t>(col)]) {
            colonnes[static_cast<size_t>(col)] = true;
            p.setPen(trait);
            p.drawLine(col, h, col, hauteur);
        }
        const QString etiquette = QString::fromStdString(nom);
        const int w = mesure.horizontalAdvance(etiquette);
        if (col - w / 2 - 2 > largeur || col - w / 2 + w + 2 < 0) continue;
        p.setPen(texte);
        p.drawText(col - w / 2, mesure.ascent(), etiquette);
    }
}

void TTraceurMarqueurAcquisition::TraceLeDernierMarqueurAcquisition() {
    if (!ReglagesGraphe().MarqueurAcquisition) return;
    ComPtr<IMarqueurs> m = Marqueurs();
    if (!m) return;
    ComPtr<IMarqueur> mq;
    OleCheck(m->DernierMarqueur(mq.Put()));
    if (mq) TraceUnMarqueur(mq.Get(), true);
}

// Applies to one marker the same conditions as the full pass: shown on this graph and a time that
// is not NaN.
void TTraceurMarqueurAcquisition::TraceUnMarqueur(IMarqueur* m, bool aDirect) {
    if (!ReglagesGraphe().MarqueurAcquisition) return;
    WordBool affiche = WB_FALSE;
    OleCheck(m->AfficheSurGraphique(FFeuilleGraphique->GetIDFText(), &affiche));
    double t = NaNGraphe();
    OleCheck(m->Get_Temps(&t));
    if (affiche == WB_FALSE || t != t) return;
    std::string nom;
    OleCheck(m->Get_Nom(&nom));
    TraceMarqueur(t, nom, kPourpre, aDirect);
}

void TTraceurMarqueurAcquisition::TraceMarqueur(double temps, const std::string& nom, const QColor& couleur,
                                                bool aDirect) {
    TImageFlicker* c = FFeuilleGraphique->FImageFlicker.Centre;
    QImage* calque = c ? c->GetCalque(3) : nullptr;
    if (!calque) return;
    const int col = FFeuilleGraphique->FAdaptation->AbscisseReelToPixel(temps);
    const QFont police = PoliceGraphe("Verdana", 8);
    const QFontMetrics mesure(police);
    const QString texte = QString::fromStdString(nom);
    const int w = mesure.horizontalAdvance(texte), h = mesure.height();
    // The same drawing serves both images. The line starts at h, under the label, so it does not
    // cross the text.
    auto Dessine = [&](QImage& image) {
        QPainter p(&image);
        p.setBrush(Qt::white);
        p.setPen(QPen(couleur, 1, Qt::DashDotLine));
        p.drawLine(col, h, col, c->height());
        p.setFont(police);
        p.setPen(couleur);
        p.drawText(col - w / 2, mesure.ascent(), texte);
    };
    Dessine(*calque);
    if (aDirect) {
        Dessine(c->CanvasDirect());
        // The rectangle spans the label plus one pixel on each side, over the full height so that
        // it includes the line: column 100 and width 40 give columns 79 to 120.
        c->DemandeAffichage(QRect(col - w / 2 - 1, 0, w + 2, c->height()));
    }
}
