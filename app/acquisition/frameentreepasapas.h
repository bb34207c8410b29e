// One row of the step-by-step window: the name, the value (live for an input, typed for a keyboard
// ordinate or the abscissa), the unit with its prefix choice for a few units, and the range switch of
// the sound-level sensor DUMI on the Q7 box.
#pragma once

#include <QFrame>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

// A unit offered with a choice of SI prefixes: the mask of the prefixes (bit i = prefix index i) and
// the one selected at start.
struct TUniteDetailAvecPrefixe {
    const char* Guid;
    int32_t IndicePrefixeAutorise;
    int32_t Default;
};

namespace prefixespasapas {
// Symbol and power of ten of prefix index 0 ("y") to 20 ("Y"); index 10 is no prefix.
const char* Symbole(int32_t indice);
int32_t Exposant(int32_t indice);
// Prefix indexes of a mask, from bit 20 down to bit 0.
std::vector<int32_t> Indices(int32_t masque);
// The unit's prefix entry, null when the unit has no prefix choice.
const TUniteDetailAvecPrefixe* Detail(const std::string& guidUnite);
} // namespace prefixespasapas

class TFrameEntreePasAPas : public QFrame {
    Q_OBJECT
public:
    explicit TFrameEntreePasAPas(QWidget* parent = nullptr);

    // Name shortened to fit 79 pixels; unit label or prefix choice; DUMI range panel.
    void Initialise(const std::string& aNom, const std::string& aUnite, bool aReadOnly, bool aAbscisse,
                    bool aIsDUmiQ7Haut, bool aIsDUmiQ7Bas, int32_t aIndexDUMIQ7);
    // The typed text read as a number times 10 to the Exposant; false when unreadable.
    bool ValeurSansPrefixe(double& valeur) const;
    // Shows a value given without prefix (NaN: nothing).
    void AfficheValeurSansPrefixe(double valeur, bool notation);
    void SetTexte(const QString& texte);
    QString Texte() const;
    bool Editable() const;
    // The prefix choice's change handling: the typed value is kept, rewritten in the new prefix.
    void ComboBoxUniteChange();
    // Switches the DUMI range (high <-> low) and sends it to the sensor.
    void BasculeCalibreDUMI();
    void SetUniteTexte(const QString& texte);

    QLabel* bsSkinLabelNom;
    QLineEdit* bsSkinEditValeur;
    QComboBox* ComboBoxUnite;
    QLabel* LabelUnite;
    QFrame* PanelDUMIQ7;
    QLabel* LabelCalibre;
    QLabel* LabelDUMIQ7;

    int32_t Exposant = 0;
    std::vector<int32_t> ListeExposantDispo;
    bool FrameAbbscisse = false;
    bool CalibreDumiHaut = false;
    bool MemCalibreDumiHaut = false;
    int32_t IndexDUMIQ7 = -1;
    // The text no longer fits: the window lays the rows out again.
    std::function<void()> OnLargeur;

signals:
    void ToucheEntree();
    void ToucheRelachee();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void AjusteLargeur();
    int32_t fIndexPrecedent = -1;
};
