// The calibration window's reading labels hold the longest reading, not only the "---" they start with.
#include "app/capteurs/ficheetalonnage.h"
#include "tests/app/application_test.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Shows a real calibration window, writes texts made by the window's own TexteLecture into its two
// value labels, and compares each label's width with the text's advance in that label's font.
TEST(EtalonnageLecture, ReadingLabelsHoldTheLongestReading) {
    AssureApplication();
    TFicheEtalonnage fiche(nullptr);
    fiche.show();
    QApplication::processEvents();
    for (const char* nom : {"LabelValeur1", "LabelValeur2"}) {
        QLabel* label = fiche.findChild<QLabel*>(nom);
        ASSERT_NE(label, nullptr) << nom;
        for (double v : {2000.0, -1234.5, -0.00012, -1.5e300}) {
            const QString texte = QString::fromStdString(TFicheEtalonnage::TexteLecture(v));
            label->setText(texte);
            // Layout changes requested by setText are handled with the events, so the width is
            // read after them.
            QApplication::processEvents();
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(texte))
                << nom << " " << texte.toStdString();
        }
    }
}

} // namespace
