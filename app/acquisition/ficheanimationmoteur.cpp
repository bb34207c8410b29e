/*
 * Draws one of sixteen motor pictures into an image the window owns and copies that image onto a
 * child surface when it paints. Etat picks the state, fits the image to the surface, redraws and
 * asks for a repaint; a resize comes back through it. The last valid state is a file-wide
 * variable, so it outlives a window.
 */
#include "app/acquisition/ficheanimationmoteur.h"

#include "app/acquisition/ficherotationlibre.h"
#include "app/acquisition/platinehomr.h"
#include "app/main/gestionfiche.h"
#include "app/main/menuprincipal.h"
#include "app/rx4/ficheetudenand.h"
#include "core/base/langue/i18n.h"

#include <QCloseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
int gDernierEtat = 0;

// The drawing surface: the picture as it was drawn, never its background under it.
class TSurfaceMoteur : public QWidget {
public:
    TSurfaceMoteur(const QImage& image, QWidget* parent) : QWidget(parent), fImage(image) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setObjectName("ImageFlicker1");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, fImage);
    }

private:
    // Refers to the window's own image, so the picture Etat puts there appears at the next paint
    // without being handed over.
    const QImage& fImage;
};
} // namespace

TFicheAnimationMoteur::TFicheAnimationMoteur(QWidget* parent) : TFicheBaseSkin(parent) {
    setObjectName("FicheAnimationMoteur");
    setWindowTitle(QString::fromStdString(i18n::_("Animation du Moteur")));
    setWindowFlag(Qt::Tool);
    CacherALaFermeture = true;
    resize(299, 311);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    ImageFlicker1 = new TSurfaceMoteur(fImage, this);
    l->addWidget(ImageFlicker1);
}

int TFicheAnimationMoteur::DernierEtat() { return gDernierEtat; }

void TFicheAnimationMoteur::Etat(int i) {
    if (i < 0 || i > 15)
        i = gDernierEtat;
    else
        gDernierEtat = i;
    // At least 1 x 1, because a QPainter cannot open on an empty image.
    const QSize t = ImageFlicker1->size().expandedTo(QSize(1, 1));
    if (fImage.size() != t) fImage = QImage(t, QImage::Format_RGB32);
    QPainter p(&fImage);
    DessineMoteur(p, QRectF(0, 0, t.width(), t.height()), i);
    p.end();
    ImageFlicker1->update();
}

void TFicheAnimationMoteur::resizeEvent(QResizeEvent* e) {
    TFicheBaseSkin::resizeEvent(e);
    // The layout has sized the surface by now.
    ImageFlicker1->resize(contentsRect().size());
    // -1 is outside 0..15, so the last state is redrawn at the new size and stays recorded.
    Etat(-1);
}

void TFicheAnimationMoteur::closeEvent(QCloseEvent* e) {
    TFicheBaseSkin::closeEvent(e);
    hide();
}

// Each entry is tested first, so a second call registers nothing twice.
void EnregistreFichesModuleMoteur() {
    if (!TGestionFiche::ClasseEnregistree(28)) TGestionFiche::EnregistreClasse(28, [] { return new TFicheRotationLibre; });
    if (!TGestionFiche::ClasseEnregistree(29))
        TGestionFiche::EnregistreClasse(29, [] { return new TFicheAnimationMoteur; });
    if (!TMenuPrincipal::ActionEnregistree("EtudedelaporteNAND1"))
        TMenuPrincipal::EnregistreAction("EtudedelaporteNAND1", [] { TFicheEtudeNAND::EtudeNAND(); });
}
