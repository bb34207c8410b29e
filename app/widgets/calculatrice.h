// "Calculatrice": a pocket calculator dialog (digits, decimal mark, the four operations chained left
// to right, sign change, clear), used by keys or by mouse; OK gives the number shown.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <map>

class TFicheCalculatrice : public QDialog {
    Q_OBJECT
public:
    explicit TFicheCalculatrice(QWidget* parent = nullptr);
    // One key of the pad: "0".."9", ",", "+", "-", "*", "/", "=", "C", "±", "←".
    void Touche(const QString& t);
    // The number shown (NaN after an error).
    double Valeur() const;
    // Modal; true and the value when the user confirmed. With a test answerer installed, it is called
    // with the shown dialog instead of waiting for the user, and its result is taken.
    static bool Execute(QWidget* parent, double& valeur);
    using TRepondeur = std::function<bool(TFicheCalculatrice&)>;
    static void InstalleRepondeur(TRepondeur r);

    QLineEdit* Affichage;
    std::map<QString, QPushButton*> Boutons;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Calcule();
    double FAccumulateur = 0;
    QString FOperation;
    // The next digit starts a new number.
    bool FNouveauNombre = true;
};
