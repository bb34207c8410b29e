// In a right-to-left layout (Arabic) the spreadsheet's negative values keep their minus at the left
// of their digits, in plain cells and in the current one, checked on the rendered grid.
#include "tests/app/glyphes_nombre.h"
#include "tests/app/tableur_environnement.h"

#include <sstream>

namespace {

class TableurDroiteAGauche : public EnvironnementTableur {
protected:
    void TearDown() override {
        QApplication::setLayoutDirection(Qt::LeftToRight);
        EnvironnementTableur::TearDown();
    }
};

TEST_F(TableurDroiteAGauche, NegativeValuesKeepTheirMinusLeft) {
    ComPtr<ICourbe2D> v = Courbe("V", {-3.355, -12.5, 7, -0.25}, {-3.355, -12.5, 7, -0.25}, kVolt);
    fiche->SetListeCourbe(Y(v));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    TGrilleTableur* g = fiche->StringGridTableur;
    g->SetCourante(0, 3);
    QApplication::processEvents();
    ASSERT_EQ(g->layoutDirection(), Qt::RightToLeft);
    const QImage image = g->viewport()->grab().toImage();
    for (int ligne : {0, 1, 3}) {
        const QRect r = g->visualRect(g->Modele().index(ligne, 0)).adjusted(3, 3, -3, -3);
        ASSERT_FALSE(r.isEmpty());
        const QColor fond = image.pixelColor(r.topLeft());
        auto encre = [&](QRgb c) { return std::abs(qGray(c) - qGray(fond.rgb())) > 100; };
        const std::vector<TGlyphe> glyphes = Glyphes(image, r, encre);
        std::ostringstream o;
        for (const TGlyphe& e : glyphes) o << "[" << e.gauche << " " << e.Largeur() << "x" << e.Hauteur() << "]";
        EXPECT_TRUE(MoinsDevantChiffres(glyphes))
            << ligne << " " << g->model()->data(g->model()->index(ligne, 0)).toString().toStdString() << " " << o.str();
    }
}

} // namespace
