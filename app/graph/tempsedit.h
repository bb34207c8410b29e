// Edit of a duration with a time unit from ns to h.
#pragma once

#include <QLineEdit>
#include <functional>
#include <string>

class TbsSkinTempsEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TbsSkinTempsEdit(QWidget* parent = nullptr);

    // Seconds, from the number and unit of the last split; an invalid field raises
    // "Le champ "%s" n'est pas valide".
    double Value() const;
    void SetValue(double v);
    bool Valide() const { return TexteValeurCorrecte() && TexteUniteCorrecte(FTexteUnite); }
    bool VideValide() const { return fVideValide; }
    void SetVideValide(bool v) { fVideValide = v; }
    void SetNomDuChampPourErreur(const std::string& n) { FNomDuChampPourErreur = n; }

    void SeparationValeurUnite(const QString& aTexte);
    bool TexteValeurCorrecte() const;
    static bool TexteUniteCorrecte(const QString& aTemp);
    QString TexteAffiche() const;
    bool FiltreTouche(QChar& c) const;
    void DoExit();
    QString TexteValeur() const { return FTexteValeur; }
    QString TexteUnite() const { return FTexteUnite; }
    // The text as the user typed it, before the last split.
    QString TexteSaisi() const { return FTexteUser; }

    // The owner's exit event (raised on leaving the field and by Enter).
    std::function<void()> OnExit;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QString FTexteValeur, FTexteUnite, FTexteUser;
    std::string FNomDuChampPourErreur;
    bool fVideValide = false;
};
