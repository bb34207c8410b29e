// Edits of the instrument windows for numbers typed by the user: digits, backspace and Enter only,
// and with decimals the decimal separator ("." and "," become the current one). Enter runs OnEntree.
#pragma once

#include <QLineEdit>

#include <functional>

class QGridLayout;
class TbsSkinTempsEdit;

class TEditNombreInstrument : public QLineEdit {
public:
    explicit TEditNombreInstrument(bool decimales, QWidget* parent = nullptr);

    // Whether the key's character is accepted (turned into the decimal separator when it is one).
    bool FiltreTouche(QChar& c) const;

    std::function<void()> OnEntree;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool FDecimales;
};

// The kinetics page of the instrument frames ("TS_Cinetique"): "Temps total" and "Intervalle" with
// their time edits on the first two rows of the page's grid, returned for the rows a frame adds.
QGridLayout* PageCinetique(QWidget* parent, QWidget*& page, TbsSkinTempsEdit*& total, TbsSkinTempsEdit*& intervalle);
