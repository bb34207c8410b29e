// The constant properties window: a document constant's name, unit and value, checked whole and
// applied together on OK.
#pragma once

#include "app/main/fichebaseskin.h"

#include <string>

class QLineEdit;
class QPushButton;
class TComboBoxUnite;

class TFicheProprieteConstante : public TFicheBaseSkin {
    Q_OBJECT
public:
    TFicheProprieteConstante();

    // The registry's window (made on first use); nullptr when its class is not registered.
    static TFicheProprieteConstante* Instance();

    // Shows the constant of that identifier modally; nothing for an unknown one.
    void AfficheProporieteDe(const std::string& aIDFConstante);
    // The preparation alone; false when the constant does not exist.
    bool Prepare(const std::string& aIDFConstante);
    // Applies the three fields; false (nothing changed, the reason shown) when one is refused.
    bool Valide();

    QLineEdit* EditNom = nullptr;
    TComboBoxUnite* EditUnite = nullptr;
    QLineEdit* EditValeur = nullptr;
    QPushButton* BoutonOK = nullptr;
    QPushButton* BoutonAnnuler = nullptr;
    int32_t FIndexConstanteSelectionnee = -1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};
