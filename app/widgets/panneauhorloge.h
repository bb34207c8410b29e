// A black panel of six seven-segment digits in three pairs (hours, minutes, seconds) with two colons,
// laid out to fill the panel: the chronometer window's display and the main window's mini-chronometer.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

class TDigit7Segment;

class TPanneauHorloge : public QWidget {
    Q_OBJECT
public:
    explicit TPanneauHorloge(QWidget* parent = nullptr);

    // Shows a time in seconds: tens of hours (unbounded, last figure shown), hours, minutes, seconds.
    void Affiche(uint64_t secondes);
    // The digits shown, left to right.
    std::array<int, 6> Chiffres() const;
    // Digits of the larger fitting size, centred vertically, the free width in four equal gaps with
    // the colons' dots in the inner two.
    void Dispose();

    std::array<TDigit7Segment*, 6> Digits{};
    // Dots 1 and 3 form the left colon, 2 and 4 the right one; 1 and 2 are the upper dots.
    std::array<QWidget*, 4> Points{};

protected:
    void resizeEvent(QResizeEvent* e) override;
};
