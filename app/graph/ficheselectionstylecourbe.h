// The curve style choice: ten frames, one per drawing style (its picture and its name), a click on
// either choosing it.
#pragma once

#include "app/main/fichebaseskin.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;

inline constexpr int NombreStylesCourbe = 10;
// The translated name of a drawing style (0 to 9); empty for any other.
std::string NomStyleCourbe(int32_t aStyle);
// The picture of a drawing style, drawn with the curve tracer's marks (the main window's list of
// style pictures); a blank picture for any other style.
const QImage& ImageStyleAffichage(int32_t aStyle);

class TFrameChoixStyleAffichage : public QWidget {
    Q_OBJECT
public:
    TFrameChoixStyleAffichage(int32_t aStyle, QWidget* parent = nullptr);
    int32_t Style;
    QLabel* Image;
    QPushButton* Bouton;

signals:
    void Choisi(int32_t aStyle);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

class TFicheSelectionStyleCourbe : public TFicheBaseSkin {
    Q_OBJECT
public:
    TFicheSelectionStyleCourbe();
    // Shows the window modally; true with the style clicked in aStyle.
    static bool ChoisirUnStyle(int32_t& aStyle);

    std::array<TFrameChoixStyleAffichage*, NombreStylesCourbe> Frames{};
    int32_t StyleChoix = -1;
};
